// vscmGc.cc -- the copying collector (Cheney's algorithm over the blocks of
// the two semispaces), its roots and relocation hooks, purify, purge, the
// collector's builtins and the shut-down of the interpreter's memory.

#include "vscmGc.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEval.h"
#include "vscmHeap.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxSym.h"
#include "qxType.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

int vscmSafeToGcV = 1;
int vscmWantedFctrV = 2;
int vscmWantedMinV = 20;
int vscmLattitudeFctrV = 5;
int vscmLattitudeMinV = 3;
int vscmGcUsedBlocksV;
long vscmCumulativeGcCountV;
long vscm_GcCollectionsV;
int vscmGcStatusFlagV;
int vscmGcAlwaysV;
int vscm_GcWantedV;
int vscm_GcHoldV;
long vscm_GcBytesV;
long vscm_GcBytesLimitV = long(2) << 20;
vscmGcFrame* vscm_GcFramesV;

static qxSymTable* rootTable;       // address of a cell variable -> registration count
vscmSexp** vscm_GuardStackV;        // addresses rooted by guards
int vscm_GuardCountV;
int vscm_GuardCapV;
static vscmSexp** protectedList;    // addresses of cell variables; the purify queue
static int protectedCount;
static int protectedCapacity;
static qxSymTable* hookTable;       // typespec -> relocation hook
static int shuttingDown;            // purging is disabled

/*
 * Collections at the safe points inside an evaluation (vscm_GcInEval in
 * the recursive evaluator, vscm_GcInRun at the frame-stack evaluator's
 * steps) may copy only the young cells, those of the current heap: the
 * survivors go to the tenured heap (state vscmGcTenured), which such a
 * collection scans, as it scans the static heap, but does not copy.
 * Long-lived data is thus copied once, not at every collection, and the
 * young heap's blocks are the ones reused.  A full collection copies
 * the tenured cells back into the current semispace, so that between
 * evaluations the heaps are as a plain semispace collector leaves them, and
 * dead tenured cells are reclaimed: every vscmGc, vscmMaybeGc and purify
 * is one, and so is a collection at a safe point once the tenured cells
 * have grown to tenureFactor times the cells live after the last full one,
 * when storage outside the blocks brought it on, or when the last
 * collection found most cells dead (youngOn).
 *
 * A young collection finds the young cells that tenured ones hold without
 * scanning the tenured heap: the write barrier (vscm_GcWrite) remembers
 * each tenured cell written since the last collection, and the tenured
 * cells whose cells lie outside their words (vectors, tables, typespec
 * cells of script values or with a relocation hook) are listed when they
 * are tenured and scanned at every young collection.
 */
static std::vector<vscmSexp> rememberedV;       // tenured cells written since the last collection
static std::vector<vscmSexp> tenuredHoldersV;   // tenured cells holding cells outside their words
static int gcMinor;                 // the collection running copies young cells only
static int gcInEval;                // the collection running is one inside an evaluation
static vscmHeap* gcTo;              // where the copies of the collection running go
static uint8_t gcToState;           // and their collector state
static uint8_t gcKeepFrom;          // cells of this state or above stay (tenured ones when gcMinor)
static long liveAfterFull;          // cells in use after the last full collection
static long tenureFactor = 2;       // the tenured cells' growth that brings on a full one
static long tenuredMoved;           // tenured cells a full collection has kept
static int youngOn = 1;             // collections inside evaluations may be young ones
static int promoteOn;               // young collections tenure the young blocks whole
// The blocks that may be taken between two collections inside an
// evaluation: at least gcYoungRoomBlocks while young collections copy;
// while full ones run, gcFullRoomFactor times the blocks in use, up to
// gcFullRoomBlocks.
static const int gcYoungRoomBlocks = 48;
static const int gcFullRoomBlocks = 64;
static const int gcFullRoomFactor = 8;
int vscm_PurifyPendingV;           // "purify" was asked while collections were not allowed

/*
 * ----------------------------------------------------------------------
 * Preferences
 * ----------------------------------------------------------------------
 */

// The interpreter preferences this module reads, with their defaults.
static struct {
    const char* name;
    qxWord value;
    bool set;           // value set by vscm_GcPrefSet
    qxWord setting;
} gcPrefs[] = {
    {"verbose", 0, false, 0},     {"block_size", 512, false, 0}, {"blocks", 20, false, 0},
    {"wanted_fctr", 2, false, 0}, {"wanted_min", 20, false, 0},  {"lattitude_fctr", 5, false, 0},
    {"lattitude_min", 3, false, 0},
};

/*
 * vscm_GcPref --
 *     The value of one of the collector's preferences: that of the
 *     "kestrel" database once start-up has made it, else the value a test
 *     set, else the default.
 * Results:
 *     Its value word; 0 for a name that is not one of them.
 */
qxWord vscm_GcPref(const char* name) {
    for (auto& p : gcPrefs) {
        if (strcmp(p.name, name) != 0) continue;
        qxWord value;
        if (vscm_PrefFind(name, &value)) return value;
        return p.set ? p.setting : p.value;
    }
    return 0;
}

void vscm_GcPrefSet(const char* name, qxWord value) {
    for (auto& p : gcPrefs) {
        if (strcmp(p.name, name) != 0) continue;
        p.set = true;
        p.setting = value;
    }
}

void vscm_GcReadTuning() {
    vscmWantedFctrV = static_cast<int>(vscm_GcPref("wanted_fctr"));
    vscmWantedMinV = static_cast<int>(vscm_GcPref("wanted_min"));
    vscmLattitudeFctrV = static_cast<int>(vscm_GcPref("lattitude_fctr"));
    vscmLattitudeMinV = static_cast<int>(vscm_GcPref("lattitude_min"));
}

// Seconds of a monotonic clock, to the hundredth.
static double gcSeconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec / 10000000) / 100.0;
}

/*
 * ----------------------------------------------------------------------
 * Roots
 * ----------------------------------------------------------------------
 */

static qxSymTable* roots() {
    if (rootTable == nullptr) {
        rootTable = qxSymCreate(101, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
        qxSymNotFoundValue(rootTable, -1);
        qxSymDynamic(rootTable, 1.0, 2.0);
    }
    return rootTable;
}

/*
 * vscmGcSave --
 *     Registers a native cell variable as a root; each further registration
 *     of the same address counts.
 */
void vscmGcSave(vscmSexp* address) {
    qxSymTable* t = roots();
    qxWord count = qxSymFetch(t, address);
    qxSymStore(t, address, count < 0 ? 1 : count + 1);
}

/*
 * vscm_GcRelease --
 *     Drops one registration of a root.
 * Results:
 *     1, or 0 when the address is not registered.
 */
int vscm_GcRelease(vscmSexp* address) {
    if (rootTable == nullptr) return 0;
    qxWord count = qxSymFetch(rootTable, address);
    if (count < 0) return 0;
    if (count <= 1) {
        qxSymRemove(rootTable, address);
    } else {
        qxSymStore(rootTable, address, count - 1);
    }
    return 1;
}

/*
 * vscmGcUnsave --
 *     Drops one registration of a root; the last one removes it.
 * Side effects:
 *     Message 4413 with the variable's value when the address is not
 *     registered.
 */
void vscmGcUnsave(vscmSexp* address) {
    if (!vscm_GcRelease(address)) vscmErr(*address, KESTREL_NOT_SAVED, vscm_Text(*address));
}

/*
 * vscmPurifyObject --
 *     Queues a cell variable for the next purify (and keeps it a root until
 *     then), unless it holds nil or a static cell.
 */
void vscmPurifyObject(vscmSexp* address) {
    vscmSexp x = *address;
    if (x == nullptr || x->gc == vscmGcStatic) return;
    if (protectedCount == protectedCapacity) {
        protectedCapacity = protectedCapacity ? protectedCapacity * 2 : 16;
        protectedList = static_cast<vscmSexp**>(
            qxMemRealloc(protectedList, protectedCapacity * sizeof(vscmSexp*), "Kestrel protected list"));
    }
    protectedList[protectedCount++] = address;
}

/*
 * vscmUnPurifyObject --
 *     Takes a cell variable off the purify queue.
 */
void vscmUnPurifyObject(vscmSexp* address) {
    int kept = 0;
    for (int i = 0; i < protectedCount; i++) {
        if (protectedList[i] != address) protectedList[kept++] = protectedList[i];
    }
    protectedCount = kept;
}

/*
 * ----------------------------------------------------------------------
 * Relocation hooks
 * ----------------------------------------------------------------------
 */

void vscmMemGcHook(qxTypespec* ts, vscmGcHookProc hook) {
    if (hookTable == nullptr) hookTable = qxSymCreate(11, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    qxSymStore(hookTable, ts, reinterpret_cast<qxWord>(hook));
    // Tenured cells of the type are not listed as holders of cells: the
    // next collection inside an evaluation is a full one.
    if (vscm_TenuredHeapV != nullptr && vscmHeapUsed(vscm_TenuredHeapV) > 0) youngOn = 0;
}

void vscmMemGcUnhook(qxTypespec* ts) {
    if (hookTable != nullptr) qxSymRemove(hookTable, ts);
}

static inline vscmGcHookProc hookOf(const qxTypespec* ts) {
    if (hookTable == nullptr) return nullptr;
    return reinterpret_cast<vscmGcHookProc>(qxSymFetch(hookTable, ts));
}

/*
 * vscm_GcRemember --
 *     The write barrier's slow way: a tenured cell was written; the next
 *     young collection scans it.
 */
void vscm_GcRemember(vscmSexp cell) {
    cell->gc = vscmGcRemembered;
    rememberedV.push_back(cell);
}

// True for a cell whose cells lie outside its two words, which the write
// barrier does not see written.
static bool holdsCellsElsewhere(vscmSexp x) {
    switch (x->type) {
    case vscmTypeVector: case vscmTypeTable:
        return true;
    case vscmTypeTypespec: {
        const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
        return ts != nullptr && (ts == vscmVT || hookOf(ts) != nullptr);
    }
    default:
        return false;
    }
}

// Notes a cell just tenured that the barrier cannot follow.
static inline void noteTenured(vscmSexp x) {
    if (vscmOwnsData(x->type) && holdsCellsElsewhere(x)) tenuredHoldersV.push_back(x);
}

/*
 * ----------------------------------------------------------------------
 * Copy and scan
 * ----------------------------------------------------------------------
 */

/*
 * Native data of dead typespec cells met while copying: their frees run
 * native code (a command, a region) that may drop roots, so they wait
 * until the roots are relocated.
 */
struct GcDeferredFree {
    qxTypespec* ts;
    qxWord datum;
};
static std::vector<GcDeferredFree> gcDeferredV;

/*
 * gcCleanReused --
 *     Finalises the dead cell that a copy reuses; a typespec cell's datum
 *     and typespec reference are kept for gcRunDeferred.
 */
static void gcCleanReused(vscmSexp cell) {
    if (cell->type != vscmTypeTypespec || cell->gc == vscmGcForwarded) {
        vscmMemCleanSexp(cell);
        return;
    }
    qxTypespec* ts = static_cast<qxTypespec*>(cell->a.ptr);
    if (ts != nullptr && vscmIsPointerLike(ts)) vscm_TypespecForget(cell);
    if (ts != nullptr) gcDeferredV.push_back({ts, cell->b.word});
    cell->a.ptr = nullptr;
    cell->b.word = 0;
    cell->type = vscmTypeNil;
}

// Releases the native data kept while copying (see gcCleanReused).
static void gcRunDeferred() {
    std::vector<GcDeferredFree> pending;
    pending.swap(gcDeferredV);
    for (const GcDeferredFree& d : pending) {
        const qxTypeBase* base = d.ts->base;
        if (base != nullptr && base->kind == qxTypeKindOwned && d.datum != 0 &&
            base->freeValue != nullptr) {
            base->freeValue(d.datum, d.ts->params);
        }
        qxTypeTSFree(d.ts);
    }
}

/*
 * gcMove --
 *     Copies a cell of a collected heap into the current heap and leaves a
 *     forwarding address in the old one.
 * Results:
 *     The copy.
 * Side effects:
 *     Message 4401 for a cell whose type code cannot be copied.
 */
static vscmSexp gcMove(vscmSexp x) {
    vscmSexp y;
    switch (x->type) {
    case vscmTypeFlonum:
        if (x->a.num == 0.0 && vscmPrimV[vscmPrimZero] != nullptr) {
            y = vscmPrimV[vscmPrimZero];
            break;
        }
        if (x->a.num == 1.0 && vscmPrimV[vscmPrimOne] != nullptr) {
            y = vscmPrimV[vscmPrimOne];
            break;
        }
        [[fallthrough]];
    case vscmTypeCons: case vscmTypeVector: case vscmTypeAddress: case vscmTypeClosure:
    case vscmTypeComplex: case vscmTypeTypespec: case vscmTypeTable:
        // The copy takes over what the old cell owned: a forwarded cell is
        // never finalised.
    {
        vscmHeap* to = gcTo;
        y = vscmHeapAlloc(to);
        if (vscmOwnsData(x->type)) {
            if (vscm_HeapCellMayOwn(to->current, y)) gcCleanReused(y);
            vscm_HeapNoteOwner(to);
            if (gcMinor && holdsCellsElsewhere(x)) tenuredHoldersV.push_back(y);
        } else if (vscm_HeapCellMayOwn(to->current, y)) {
            gcCleanReused(y);
        }
        y->gc = gcToState;
        y->type = x->type;
        y->line = x->line;
        y->file = x->file;
        y->a = x->a;
        y->b = x->b;
        break;
    }
    case vscmTypeSymbol: case vscmTypeSubr0: case vscmTypeSubr1: case vscmTypeSubr2:
    case vscmTypeSubr3: case vscmTypeSubr4: case vscmTypeLsubr: case vscmTypeSpecialForm:
    case vscmTypeCallback: case vscmTypeFsubr:
        y = vscmMakeSexp(x->type);
        y->line = x->line;
        y->file = x->file;
        y->a = x->a;
        y->b = x->b;
        break;
    default: {
        char type[16], state[16];
        snprintf(type, sizeof type, "%d", x->type);
        snprintf(state, sizeof state, "%d", x->gc);
        vscmErr(nullptr, KESTREL_GC_CANNOT_COPY, type, state);
    }
    }
    if (y->type == vscmTypeTypespec) vscm_TypespecMoved(x, y);   // a wrapper keeps its entry
    tenuredMoved += x->gc >= vscmGcTenured;
    x->gc = vscmGcForwarded;
    x->a.sexp = y;
    return y;
}

// The copy step: nil and static cells stay, forwarded cells give their
// copy; tenured cells stay unless the collection is a full one.
static inline vscmSexp gcCopy(vscmSexp x) {
    if (x == nullptr || x->gc == vscmGcStatic) return x;
    if (x->gc == vscmGcForwarded) return x->a.sexp;
    if (x->gc >= gcKeepFrom) return x;
    return gcMove(x);
}

/*
 * gcRelocate --
 *     Replaces the cell of a root variable by its copy.  A variable seen
 *     twice in one collection (registered twice, or held in two native
 *     data) already holds a cell of the current heap, which stays.
 */
static void gcRelocate(vscmSexp* address) {
    vscmSexp x = *address;
    // (The copies of a young collection are tenured cells, which stay.)
    if (!gcMinor && x != nullptr && x->gc == vscmGcCollected && vscmSexpInHeap(vscmCurrentHeapV, x)) return;
    *address = gcCopy(x);
}

static int gcRelocateTableValue(qxWord* value, const void*, qxWord, qxWord) {
    vscmSexp x = reinterpret_cast<vscmSexp>(*value);
    vscmSexp y = gcCopy(x);
    if (y != x) *value = reinterpret_cast<qxWord>(y);   // a tenured table's entries mostly stay
    return 1;
}

/*
 * gcVisitCell --
 *     Calls slot on the address of every cell variable of a cell: its
 *     words, a vector's elements; a table's values go to tableValue, a
 *     hooked typespec's datum to its hook with hookSlot.
 */
template <class Slot>
static inline __attribute__((always_inline)) void gcVisitCell(vscmSexp x, Slot slot,
                                                               int (*tableValue)(qxWord*, const void*, qxWord, qxWord),
                                                               vscmGcRelocateProc hookSlot) {
    switch (x->type) {
    case vscmTypeCons: case vscmTypeClosure: case vscmTypeComplex:
        slot(&x->a.sexp);
        slot(&x->b.sexp);
        break;
    case vscmTypeSymbol:
        slot(&x->b.sexp);
        break;
    case vscmTypeAddress:
        slot(&x->a.sexp);
        break;
    case vscmTypeVector: {
        vscmSexp* elems = vscmVectorElems(x);
        for (int i = 0, n = vscmVectorLength(x); i < n; i++) slot(&elems[i]);
        break;
    }
    case vscmTypeTable:
        qxSymLoopAddr(vscmTableOf(x), tableValue, 0, 0);
        break;
    case vscmTypeTypespec: {
        qxTypespec* ts = static_cast<qxTypespec*>(x->a.ptr);
        if (ts == vscmVT) {
            slot(&x->b.sexp);
        } else if (vscmGcHookProc hook = hookOf(ts)) {
            hook(x->b.word, ts, hookSlot);
        }
        break;
    }
    default:
        break;
    }
}

/*
 * gcScanCell --
 *     Replaces the cells that a cell of the current heap or the static heap
 *     refers to by their copies.
 */
static inline __attribute__((always_inline)) void gcScanCell(vscmSexp x) {
    gcVisitCell(x, [](vscmSexp* a) { *a = gcCopy(*a); }, gcRelocateTableValue, gcRelocate);
}

/*
 * gcScanHeap --
 *     Scans every allocated cell of a heap, including those that the scan
 *     itself copies into it: the scan ends when it reaches the allocation
 *     pointer.
 */
static void gcScanHeap(vscmHeap* heap) {
    for (vscmBlock* b = heap->first; b != nullptr; b = b->next) {
        for (vscmCell* c = vscmBlockCells(b); c < b->bump; c++) gcScanCell(c);
    }
}

static void gcScan(vscmSexp x) {
    gcScanCell(x);
}

static int gcRelocateRoot(qxWord, const void* key, qxWord, qxWord) {
    gcRelocate(static_cast<vscmSexp*>(const_cast<void*>(key)));
    return 1;
}

/*
 * vscm_GuardGrow --
 *     Makes room on the guard stack for more roots.
 */
void vscm_GuardGrow() {
    int cap = vscm_GuardCapV == 0 ? 256 : 2 * vscm_GuardCapV;
    vscm_GuardStackV = static_cast<vscmSexp**>(
        qxMemRealloc(vscm_GuardStackV, size_t(cap) * sizeof(vscmSexp*), "vscmGuardStack"));
    vscm_GuardCapV = cap;
}

// A heap's blocks form one list ending in its current block, each block
// owned by the heap and its bump pointer within its cells; an empty heap
// has no block at all.
[[maybe_unused]] static bool heapConsistent(const vscmHeap* heap) {
    int blocks = 0;
    const vscmBlock* last = nullptr;
    for (const vscmBlock* b = heap->first; b != nullptr; b = b->next) {
        if (b->heap != heap || b->bump < vscmBlockCells(const_cast<vscmBlock*>(b)) || b->bump > b->limit)
            return false;
        last = b;
        blocks++;
    }
    return blocks == heap->blocks && last == heap->current;
}

// Relocates every root variable: the root table, the guard stack, the
// protected list and the shared cells.
static void gcRelocateRoots() {
    if (rootTable != nullptr) qxSymLoop(rootTable, gcRelocateRoot, 0, 0);
    qxAssert(vscm_GuardCountV >= 0 && vscm_GuardCountV <= vscm_GuardCapV);
    for (int i = 0; i < vscm_GuardCountV; i++) gcRelocate(vscm_GuardStackV[i]);
    for (int i = 0; i < protectedCount; i++) gcRelocate(protectedList[i]);
    for (auto& cell : vscmPrimV) gcRelocate(&cell);
    // Each slot of a frame is a variable of its own, seen once.
    for (vscmGcFrame* f = vscm_GcFramesV; f != nullptr; f = f->up) {
        for (int i = 0; i < f->count; i++) f->slots[i] = gcCopy(f->slots[i]);
    }
}

/*
 * vscmMemRelocateTs --
 *     Relocates a native datum of a typespec as the scan does: a datum of
 *     vscmVT is a cell, replaced by its copy; any other goes to the
 *     typespec's relocation hook, if it has one.  For hooks of containers
 *     of typed values.
 */
void vscmMemRelocateTs(qxTypespec* ts, qxWord* datum) {
    if (ts == vscmVT) {
        gcRelocate(reinterpret_cast<vscmSexp*>(datum));
    } else if (vscmGcHookProc hook = hookOf(ts)) {
        hook(*datum, ts, gcRelocate);
    }
}

/*
 * ----------------------------------------------------------------------
 * Collection
 * ----------------------------------------------------------------------
 */

/*
 * vscm_GcTune --
 *     Resizes the free-block list after a collection when it is far from
 *     wanted_fctr x U + wanted_min blocks, U being the blocks in use (after
 *     a collection inside an evaluation: U + a young room while young
 *     collections copy, a larger least room while full ones run).
 * Side effects:
 *     Records U for vscmMaybeGc.
 */
void vscm_GcTune(long cellsAfter) {
    int used = static_cast<int>((cellsAfter + vscmBlockSizeV - 1) / vscmBlockSizeV);
    vscmGcUsedBlocksV = used;
    int wanted = vscmWantedFctrV * used + vscmWantedMinV;
    int byBytes = wanted;
    bool young = gcInEval && youngOn && !promoteOn;
    if (young) {
        // Young collections that copy cost what lives on, not what is
        // tenured: the young room grows with the heap only by half as much
        // (its blocks stay in the caches and are faulted in once), U
        // blocks being kept for a full collection.  (Where young blocks are
        // tenured whole, the room is as between evaluations.)
        wanted = used + std::max({vscmWantedMinV, gcYoungRoomBlocks, used / 2});
    } else if (gcInEval && !youngOn) {
        // Full collections inside an evaluation copy what is live: the room
        // for new cells is at least gcFullRoomFactor times that, as long as
        // it stays within gcFullRoomBlocks (beyond, its blocks would fall
        // out of the caches between two collections).
        wanted = std::max(wanted, used + std::min(gcFullRoomFactor * used, gcFullRoomBlocks));
    }
    int latitude = vscmLattitudeMinV + (vscmLattitudeFctrV > 0 ? used / vscmLattitudeFctrV : 0);
    // After a young collection the cells in use hold the dead tenured ones
    // too, which the next full collection drops: the list then only grows,
    // rather than being cut and grown again around every full collection.
    if ((abs(vscmFreeBlocks() - wanted) > latitude && !(gcMinor && vscmFreeBlocks() > wanted)) ||
        (young && vscmFreeBlocks() < wanted)) {
        vscmHeapResizeFreeList(wanted);
    }
    // Storage outside the blocks may grow by as much as the heap may
    // between two collections, and by 2 MB at least.
    long blockBytes = long(vscmBlockSizeV) * long(sizeof(vscmCell));
    vscm_GcBytesLimitV = std::max(long(2) << 20, long(std::max(wanted, byBytes)) * blockBytes);
    vscm_GcBytesV = 0;
    vscm_GcWantedV = vscmFreeBlocks() <= used;
}

// Purify's moves, before the collection that ends it.
static void purifySteps();
static void collect(int report);

/*
 * vscmGc --
 *     One collection: every cell reachable from the roots is copied into the
 *     other semispace, which becomes current; the old one's blocks go to the
 *     free-block list.
 * Results:
 *     report.
 * Side effects:
 *     Nothing while collections are not allowed or while the static heap is
 *     current.  Serves a purify asked for meanwhile.  With report set and
 *     "verbose" on, writes message 4402.  Tunes the free-block list.
 */
int vscmGc(int report) {
    if (!vscmSafeToGcV || vscmCurrentHeapV == nullptr || vscmCurrentHeapV == vscmStaticHeapV) return report;
    if (vscm_PurifyPendingV) {
        vscm_PurifyPendingV = 0;
        purifySteps();
    }
    collect(report);
    vscmErrjmpOkV = 1;
    vscmNointerruptV = 0;
    return report;
}

// Finalises a dead cell of the from-space that owns native data.
static void gcReleaseDead(vscmSexp cell) {
    if ((cell->gc == vscmGcCollected || cell->gc >= vscmGcTenured) && vscmOwnsData(cell->type)) {
        vscmMemCleanSexp(cell);
    }
}

/*
 * Where young collections keep finding nearly all young cells alive (a
 * structure being built), copying them buys nearly nothing: it touches as
 * many fresh pages as the young cells fill, and frees the young blocks
 * only to fill them again.  A young collection then tenures the young
 * blocks whole, cells in place, with no copy and no scan (nothing moves,
 * so no reference changes); the few dead cells among them wait for the
 * next full collection, which measures the survival again.  Under
 * vscmGcAlwaysV four in seven such collections copy, so that moving
 * collections keep being exercised: in a pattern of period 7 (promote,
 * copy, promote, copy, copy, promote, copy), not every other one, for a
 * loop whose steps are even in number would then meet the same kind after
 * each of its stores into old cells.
 */
static bool promoteWanted() {
    static unsigned count;
    if (!promoteOn) return false;
    if (!vscmGcAlwaysV) return true;
    count = (count + 1) % 7;
    return (0x25u >> count) & 1u;
}

// Tenures all the cells of a heap, in place.  The cells remembered by the
// barrier held young cells, which are tenured now too.
static void tenureWhole(vscmHeap* from, vscmHeap* tenured) {
    for (vscmBlock* b = from->first; b != nullptr; b = b->next) {
        vscmCell* end = b->bump;
        if (b->owners) {
            for (vscmCell* c = vscmBlockCells(b); c < end; c++) {
                if (c->gc != vscmGcCollected) continue;
                c->gc = vscmGcTenured;
                noteTenured(c);
            }
        } else {
            for (vscmCell* c = vscmBlockCells(b); c < end; c++) {
                if (c->gc == vscmGcCollected) c->gc = vscmGcTenured;
            }
        }
    }
    vscm_HeapTakeAll(tenured, from);
    for (vscmSexp x : rememberedV) x->gc = vscmGcTenured;
    rememberedV.clear();
}

/*
 * gcScanYoungRefs --
 *     The part of a young collection that finds the young cells held by
 *     tenured ones: the cells the barrier remembered, which are scanned
 *     and forgotten, and the tenured cells whose cells lie outside their
 *     words.
 */
static void gcScanYoungRefs() {
    for (size_t i = 0; i < rememberedV.size(); i++) {
        vscmSexp x = rememberedV[i];
        x->gc = vscmGcTenured;
        gcScan(x);
    }
    rememberedV.clear();
    // (The copies made meanwhile join the list; the scan from the mark
    // scans them anyway.)
    for (size_t i = 0, n = tenuredHoldersV.size(); i < n; i++) gcScan(tenuredHoldersV[i]);
}

// Scans the cells of a heap from a block's cell on (Cheney's scan of the
// copies made into it).
static void gcScanFrom(vscmHeap* heap, vscmBlock* b, vscmCell* c) {
    if (b == nullptr) {
        b = heap->first;
        c = b != nullptr ? vscmBlockCells(b) : nullptr;
    }
    for (; b != nullptr; b = b->next, c = b != nullptr ? vscmBlockCells(b) : nullptr) {
        for (; c < b->bump; c++) gcScanCell(c);
    }
}

/*
 * gcCheckTenured --
 *     Under vscmGcAlwaysV, after a young collection: no tenured cell may
 *     hold a cell that is neither tenured nor static (a store the write
 *     barrier missed).  Aborts with the cells named.
 */
static vscmSexp gcCheckHolder;

static void gcCheckCell(vscmSexp* address) {
    vscmSexp x = *address;
    if (x == nullptr || x->gc == vscmGcStatic || x->gc == vscmGcTenured) return;
    fprintf(stderr, "Kestrelang collector: tenured cell %p of type %d holds cell %p of type %d, state %d\n",
            static_cast<void*>(gcCheckHolder), gcCheckHolder->type, static_cast<void*>(x), x->type, x->gc);
    abort();
}

static int gcCheckTableValue(qxWord* value, const void*, qxWord, qxWord) {
    gcCheckCell(reinterpret_cast<vscmSexp*>(value));
    return 1;
}

static void gcCheckTenured(vscmHeap* tenured) {
    for (vscmBlock* b = tenured->first; b != nullptr; b = b->next) {
        for (vscmCell* x = vscmBlockCells(b); x < b->bump; x++) {
            gcCheckHolder = x;
            gcVisitCell(x, gcCheckCell, gcCheckTableValue, gcCheckCell);
        }
    }
}

// A young collection that tenures the young blocks whole (see promoteWanted).
static void promoteYoung(vscmHeap* from, vscmHeap* tenured, int report, vscmFileId file, int line) {
    long cells = vscmMemUsed();
    tenureWhole(from, tenured);
    if (vscmGcAlwaysV) gcCheckTenured(tenured);
    if (report && vscm_GcPref("verbose") != 0) vscm_Note(KESTREL_GC_REPORT, 0.0, cells, cells, vscmFreeBlocks());
    vscmFilenameV = file;
    vscmLineNumberV = line;
    vscm_GcTune(cells);
}

/*
 * collect --
 *     The collection proper (vscmGc once it is allowed).  When storage
 *     outside the blocks brought it on, the dead cells of the from-space
 *     release their native data at once instead of on reuse, so that the
 *     memory is given back while the blocks wait on the free list.
 */
static void collect(int report) {
    vscm_GcCollectionsV++;
    vscmFileId file = vscmFilenameV;
    int line = vscmLineNumberV;
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    bool verbose = vscm_GcPref("verbose") != 0;
    double start = verbose ? gcSeconds() : 0.0;

    vscmHeap* from = vscmCurrentHeapV;
    vscmHeap* tenured = vscm_TenuredHeapV;
    // The cells live in the current semispace (and the tenured heap); the
    // other semispace, where a full collection copies them, is empty.
    qxAssert(from == vscmSemiV[vscmSemiIndexV] && from != tenured);
    qxAssert(vscmSemiV[1 - vscmSemiIndexV]->first == nullptr && vscmSemiV[1 - vscmSemiIndexV]->blocks == 0);
    qxAssert(heapConsistent(from) && (tenured == nullptr || heapConsistent(tenured)));
    long before = vscmMemUsed();
    long tenuredCells = tenured == nullptr ? 0 : vscmHeapUsed(tenured);
    tenuredMoved = 0;
    // (A young collection flips too: the other semispace is empty, and the
    // young cells leave the current one.)
    vscmSemiIndexV = 1 - vscmSemiIndexV;
    vscmCurrentHeapV = vscmSemiV[vscmSemiIndexV];
    if (gcMinor && promoteWanted()) {
        promoteYoung(from, tenured, report, file, line);
        return;
    }
    gcTo = gcMinor ? tenured : vscmCurrentHeapV;
    gcToState = static_cast<uint8_t>(gcMinor ? vscmGcTenured : vscmInitialGcStateV);
    gcKeepFrom = gcMinor ? vscmGcTenured : 0xFF;
    if (!gcMinor) {
        // Every tenured cell is copied or dies.
        rememberedV.clear();
        tenuredHoldersV.clear();
    }
    // Where the copies of a young collection begin.
    vscmBlock* mark = gcMinor ? tenured->current : nullptr;
    vscmCell* markCell = mark != nullptr ? mark->bump : nullptr;
    int errjmpOk = vscmErrjmpOkV;
    int nointerrupt = vscmNointerruptV;
    vscmErrjmpOkV = 0;
    vscmNointerruptV = 1;
    gcScanHeap(vscmStaticHeapV);
    gcRelocateRoots();
    if (gcMinor) {
        gcScanYoungRefs();
        gcScanFrom(tenured, mark, markCell);
    } else {
        gcScanHeap(vscmCurrentHeapV);   // Cheney's scan of the copies
    }
    vscmErrjmpOkV = errjmpOk;
    vscmNointerruptV = nointerrupt;
    qxAssert(gcTo != from && heapConsistent(gcTo));
    double seconds = verbose ? gcSeconds() - start : 0.0;

    if (vscm_GcBytesV > vscm_GcBytesLimitV) {
        vscm_HeapLoopOwners(from, gcReleaseDead);
        if (!gcMinor && tenured != nullptr) vscm_HeapLoopOwners(tenured, gcReleaseDead);
    }
    vscmHeapFreeAll(from);
    if (!gcMinor && tenured != nullptr) vscmHeapFreeAll(tenured);
    if (gcMinor && vscmGcAlwaysV) gcCheckTenured(tenured);
    long after = vscmMemUsed();
    if (!gcMinor) {
        // A full collection that found the tenured cells mostly alive (a
        // growing structure) was mostly wasted: the next one waits longer.
        long tenuredBefore = tenured != nullptr ? tenuredCells : 0;
        if (tenuredBefore > 0) {
            tenureFactor = tenuredMoved * 4 >= tenuredBefore * 3 ? std::min(tenureFactor * 2, long(8)) : 2;
        }
        liveAfterFull = after;
        // Young collections pay while much of what they copy lives on (a
        // growing structure); where most cells die anyway, the tenured
        // cells would mostly be garbage scanned again and again, and full
        // collections, which touch the live cells only, do better.
        youngOn = after * 2 >= before;
        promoteOn = after * 16 >= before * 15;
    } else {
        // Likewise when few young cells live on: what is promoted then is
        // soon garbage too (the frames of a recursion, the values of a
        // table being counted up).
        youngOn = (after - tenuredCells) * 4 >= before - tenuredCells;
        promoteOn = (after - tenuredCells) * 16 >= (before - tenuredCells) * 15;
    }
    // A full collection inside an evaluation whose young collections go on
    // tenures its survivors, which are all alive, where they were copied:
    // else the next young collection would copy them all a second time.
    if (!gcMinor && gcInEval && youngOn && tenured != nullptr) tenureWhole(vscmCurrentHeapV, tenured);
    if (verbose) vscmCumulativeGcCountV += before - after;
    if (report && verbose) vscm_Note(KESTREL_GC_REPORT, seconds, before, after, vscmFreeBlocks());
    vscmFilenameV = file;
    vscmLineNumberV = line;
    vscm_GcTune(after);
    gcRunDeferred();
}

/*
 * youngWanted --
 *     Tells whether the collection due may copy the young cells only.
 *     Storage outside the blocks brings on a full one: the texts of dead
 *     tenured strings are given back only by a full collection.
 */
static bool youngWanted() {
    if (vscm_TenuredHeapV == nullptr) vscm_TenuredHeapV = vscmHeapCreate();
    long floor = long(vscmWantedMinV > 0 ? vscmWantedMinV : 1) * vscmBlockSizeV;
    return youngOn && vscm_GcBytesV <= vscm_GcBytesLimitV &&
           vscmHeapUsed(vscm_TenuredHeapV) <= tenureFactor * std::max(liveAfterFull, floor);
}

// The mode of one collection; it ends with the collection, also when that fails.
struct GcMode {
    explicit GcMode(bool young) {
        gcMinor = young;
        gcInEval = 1;
    }
    ~GcMode() { gcMinor = gcInEval = 0; }
    GcMode(const GcMode&) = delete;
    GcMode& operator=(const GcMode&) = delete;
};

/*
 * vscm_GcInEval --
 *     A collection at a safe point of a running evaluation: the roots
 *     include the evaluation's frames.  Nothing while a hold is in force or
 *     while the static heap is current; a purify waits for a permitted
 *     collection point between evaluations.  depth is the evaluation's.
 */
void vscm_GcInEval(int depth) {
    if (vscm_GcHoldV != 0 || vscmCurrentHeapV == nullptr || vscmCurrentHeapV == vscmStaticHeapV) return;
    // The request may be stale (made while the static heap was current,
    // or the free list was filled since).
    vscm_GcWantedV = vscmFreeBlocks() <= vscmGcUsedBlocksV || vscm_GcBytesV > vscm_GcBytesLimitV;
    if (!vscm_GcWantedV) {
        if (!vscmGcAlwaysV) return;
        // Only vscmGcAlwaysV asks: every step of a shallow evaluation
        // collects; in a deep one, whose every collection walks all its
        // frames, every 61st step does.
        static unsigned skipped;
        if (depth > 64 && ++skipped % 61 != 0) return;
    }
    GcMode mode(youngWanted());
    collect(0);
}

/*
 * vscmMaybeGc --
 *     A permitted collection point: collects when the free-block list is
 *     down to the blocks in use after the last collection (with none yet,
 *     when it is empty), when the bytes of storage outside the blocks
 *     passed their limit, at every call when vscmGcAlwaysV is set, and when a
 *     purify is waiting.
 * Results:
 *     x when collections are not allowed, else 1.
 */
int vscmMaybeGc(int x) {
    if (!vscmSafeToGcV) return x;
    if (!vscm_GcDue()) return 1;
    return vscmGc(1);
}

/*
 * vscm_GcInRun --
 *     vscmMaybeGc at a step of the frame-stack evaluator, where the
 *     collection may be a young one (a purify waiting makes it full).
 */
void vscm_GcInRun() {
    if (!vscmSafeToGcV || !vscm_GcDue()) return;
    if (vscm_PurifyPendingV || vscmCurrentHeapV == nullptr || vscmCurrentHeapV == vscmStaticHeapV) {
        vscmGc(1);
        return;
    }
    GcMode mode(youngWanted());
    collect(1);
    vscmErrjmpOkV = 1;
    vscmNointerruptV = 0;
}

static void purifySteps() {
    vscm_GcCollectionsV++;
    vscmFileId file = vscmFilenameV;
    int line = vscmLineNumberV;
    int errjmpOk = vscmErrjmpOkV;
    vscmHeap* current = vscmCurrentHeapV;
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    vscmCurrentHeapV = vscmStaticHeapV;
    vscmNointerruptV = 1;
    vscmErrjmpOkV = 0;
    vscmInitialGcStateV = vscmGcStatic;
    gcTo = vscmStaticHeapV;
    gcToState = vscmGcStatic;
    gcKeepFrom = 0xFF;

    for (int i = 0; i < protectedCount; i++) gcRelocate(protectedList[i]);
    qxMemFree(protectedList);
    protectedList = nullptr;
    protectedCount = protectedCapacity = 0;
    gcScanHeap(vscmStaticHeapV);

    vscmInitialGcStateV = vscmGcCollected;
    vscmNointerruptV = 0;
    vscmCurrentHeapV = current;
    vscmFilenameV = file;
    vscmLineNumberV = line;
    vscmErrjmpOkV = errjmpOk;
}

/*
 * vscmPurify --
 *     Moves the queued objects, and everything reachable from them and from
 *     the static heap, into the static heap, then collects.
 * Side effects:
 *     While collections are not allowed (a script asked for it) the purify
 *     waits for the next permitted collection point: moving cells under a
 *     running evaluation would leave it holding forwarded cells.
 */
void vscmPurify() {
    if (!vscmSafeToGcV) {
        vscm_PurifyPendingV = 1;
        return;
    }
    if (vscmCurrentHeapV == vscmStaticHeapV) return;   // start-up: every cell is static
    purifySteps();
    vscmGc(1);
}

/*
 * vscmPurgeMemory --
 *     Releases the native data of every dead cell not yet reused: the rest
 *     of the current block and the free-block list.
 * Side effects:
 *     With "verbose" on, writes message 4412 with the time taken.  Nothing
 *     once shut-down has begun.
 */
void vscmPurgeMemory() {
    if (shuttingDown || vscmCurrentHeapV == nullptr) return;
    bool verbose = vscm_GcPref("verbose") != 0;
    double start = verbose ? gcSeconds() : 0.0;
    vscm_PurgeUsed(vscmCurrentHeapV, vscmMemCleanSexp);
    if (verbose) vscm_Note(KESTREL_PURGE_REPORT, gcSeconds() - start);
}

// Releases the datum of a typespec cell that is not forwarded.
static void terminateTypespec(vscmSexp cell) {
    if (cell->type != vscmTypeTypespec || cell->gc == vscmGcForwarded) return;
    vscmTypespecFree(cell);
    cell->type = vscmTypeNil;
}

// The procedures vscmTerminate runs first.
#define GC_TERMINATE_PROCS 16
static void (*terminateProcs[GC_TERMINATE_PROCS])();
static int terminateCount;

void vscmAtTerminate(void (*proc)()) {
    for (int i = 0; i < terminateCount; i++) {
        if (terminateProcs[i] == proc) return;
    }
    if (terminateCount == GC_TERMINATE_PROCS) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmAtTerminate: too many procedures");
    }
    terminateProcs[terminateCount++] = proc;
}

/*
 * vscmTerminate --
 *     Shuts the interpreter's memory down: every cell is finalised, the
 *     heaps, the blocks and the collector's tables are freed, and the
 *     symbol table, the file-name table and the type-code typespecs go.
 *     The procedures registered with vscmAtTerminate run first.  The
 *     interpreter can be started again afterwards.
 */
void vscmTerminate() {
    for (int i = 0; i < terminateCount; i++) terminateProcs[i]();
    shuttingDown = 1;
    vscmHeap* heaps[4] = {vscmSemiV[0], vscmSemiV[1], vscmStaticHeapV, vscm_TenuredHeapV};
    for (vscmHeap* h : heaps) {
        if (h != nullptr) vscmHeapFreeAll(h);
    }
    vscm_PurgeUsed(nullptr, terminateTypespec);
    vscm_PurgeUsed(nullptr, vscmMemCleanSexp);
    for (vscmHeap* h : heaps) vscmHeapDestroy(h);
    vscmSemiV[0] = vscmSemiV[1] = vscmStaticHeapV = vscmCurrentHeapV = vscm_TenuredHeapV = nullptr;
    rememberedV.clear();
    tenuredHoldersV.clear();
    liveAfterFull = 0;
    tenureFactor = 2;
    youngOn = 1;
    promoteOn = 0;
    vscmHeapDestroyFreeList();

    vscm_PointerTableClear();
    vscmEvalTerminate();
    vscm_SymTableDestroy();
    if (hookTable != nullptr) qxSymDestroy(hookTable, qxSymDummy);
    hookTable = nullptr;
    vscm_FilenameTableDestroy();
    if (rootTable != nullptr) qxSymDestroy(rootTable, qxSymDummy);
    rootTable = nullptr;
    if (vscm_GuardCountV == 0) {   // a guard still in scope keeps the stack
        qxMemFree(vscm_GuardStackV);
        vscm_GuardStackV = nullptr;
        vscm_GuardCapV = 0;
    }
    qxMemFree(protectedList);
    protectedList = nullptr;
    protectedCount = protectedCapacity = 0;
    vscm_PrimTerminate();

    vscmSemiIndexV = 0;
    vscmInitialGcStateV = vscmGcCollected;
    vscmGcUsedBlocksV = 0;
    vscmCumulativeGcCountV = 0;
    vscmGcStatusFlagV = 0;
    vscmSafeToGcV = 1;
    vscm_GcHoldV = 0;
    vscm_GcWantedV = 1;   // no free block, none in use: the request stands (the check clears it)
    vscm_GcBytesV = 0;
    vscm_PurifyPendingV = 0;
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    shuttingDown = 0;   // with no heap left, purging has nothing to do
}

/*
 * ----------------------------------------------------------------------
 * Builtins
 * ----------------------------------------------------------------------
 */

/*
 * gcStatus --
 *     "gc_status" (): reports the collect-after-every-evaluation switch and
 *     the heap figures (messages 4403 or 4404, then 4405 to 4408).
 *     "gc_status" (flag): turns the switch on unless flag is FALSE; reports
 *     it only when "verbose" is on.
 * Results:
 *     nil.
 */
static vscmSexp gcStatus(vscmSexp args) {
    if (vscmTypeOf(args) == vscmTypeCons) {
        vscmGcStatusFlagV = args->a.sexp != vscmFalse();
        if (vscm_GcPref("verbose") != 0) vscm_Note(vscmGcStatusFlagV ? KESTREL_GC_STATUS_ON : KESTREL_GC_STATUS_OFF);
        return nullptr;
    }
    vscm_Note(vscmGcStatusFlagV ? KESTREL_GC_STATUS_ON : KESTREL_GC_STATUS_OFF);
    vscm_Note(KESTREL_GC_CELLS, vscmMemUsed(), vscmHeapUsed(vscmStaticHeapV));
    vscm_Note(KESTREL_GC_BLOCKS, vscmAllocatedBlocks(), vscmFreeBlocks());
    vscm_Note(KESTREL_GC_BLOCK_SIZE, vscmBlockSizeV, int(sizeof(vscmCell)));
    vscm_Note(KESTREL_GC_BYTES, long(vscmAllocatedBlocks()) * vscmBlockSizeV * long(sizeof(vscmCell)));
    return nullptr;
}

static FILE* memoryFile;

static void memoryLine(const char* line) {
    fputs(line, memoryFile);
    fputc('\n', memoryFile);
}

/*
 * gcMemory --
 *     "memory" (): the memory layer's usage table, appended to the file
 *     named by QX_MEMFILE or written on standard output.
 * Results:
 *     nil.
 * Side effects:
 *     The file is closed also when printing throws; the exception goes on.
 */
static vscmSexp gcMemory() {
    const char* name = getenv("QX_MEMFILE");
    FILE* file = name != nullptr ? fopen(name, "a") : stdout;
    if (file == nullptr) return nullptr;
    memoryFile = file;
    qxExTry(qxExAll, [&] {
        qxMemPrintUsage(memoryLine);
        fputc('\n', file);
    }, [&] {
        if (file != stdout) fclose(file);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (file != stdout) {
        fclose(file);
    } else {
        fflush(stdout);
    }
    return nullptr;
}

static vscmSexp gcPurify() {
    vscmPurify();
    return nullptr;
}

static vscmSexp gcPurge() {
    vscmPurgeMemory();
    return nullptr;
}

/*
 * vscmGcInit --
 *     Registers the purge routine with the memory layer (once per process),
 *     reads the always-collect switch, and registers the collector's
 *     builtins and "istype" and "typeof".
 */
void vscmGcInit() {
    static bool purgeRegistered;
    if (!purgeRegistered) qxAddPurgeRoutine(vscmPurgeMemory);
    purgeRegistered = true;
    const char* always = getenv("QX_VSCM_GCALWAYS");
    vscmGcAlwaysV = always != nullptr && always[0] != '\0' && strcmp(always, "0") != 0;
    vscmInitSubr("istype", vscmTypeSubr2, vscmFnOf(vscmIstype));
    vscmInitSubr("gc_status", vscmTypeLsubr, vscmFnOf(gcStatus));
    vscmInitSubr("memory", vscmTypeSubr0, vscmFnOf(gcMemory));
    vscmInitSubr("purify", vscmTypeSubr0, vscmFnOf(gcPurify));
    vscmInitSubr("purge", vscmTypeSubr0, vscmFnOf(gcPurge));
    vscmInitSubr("typeof", vscmTypeSubr1, vscmFnOf(vscmTypeof));
}
