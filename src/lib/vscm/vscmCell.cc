// vscmCell.cc -- cell constructors, the finalisation of the native data a
// cell owns, and the interned table of source file names.

#include "vscmCell.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"

#include <cstring>

vscmFileId vscmFilenameV;
int vscmLineNumberV;
int vscmInitialGcStateV;

/*
 * ----------------------------------------------------------------------
 * Construction
 * ----------------------------------------------------------------------
 */

// Stamps a cell taken from a heap as a fresh one of the type.
static inline __attribute__((always_inline)) vscmSexp stampSexp(vscmHeap* heap, vscmSexp x, int type) {
    if (vscmOwnsData(type)) vscm_HeapNoteOwner(heap);
    x->gc = static_cast<uint8_t>(vscmIsStaticType(type) ? vscmGcStatic : vscmInitialGcStateV);
    x->type = static_cast<uint8_t>(type);
    x->line = vscm_CellLine();
    x->file = vscmFilenameV;
    return x;
}

// The way of a full block, or of a cell whose storage still holds data of
// an earlier cell to clean.
static __attribute__((noinline)) vscmSexp makeSexpSlow(vscmHeap* heap, int type) {
    vscmSexp x = vscmHeapAlloc(heap);
    if (vscm_HeapCellMayOwn(heap->current, x)) vscmMemCleanSexp(x);
    vscm_HeapFindDirty(heap->current);
    return stampSexp(heap, x, type);
}

static inline __attribute__((always_inline)) vscmSexp makeSexp(int type) {
    vscmHeap* heap = vscmIsStaticType(type) ? vscmStaticHeapV : vscmCurrentHeapV;
    vscmBlock* b = heap->current;
    if (__builtin_expect(b != nullptr && b->bump < b->clean, 1)) {
        return stampSexp(heap, b->bump++, type);
    }
    return makeSexpSlow(heap, type);
}

/*
 * vscmMakeSexp --
 *     A fresh cell of the type: from the static heap for the static types,
 *     else from the current heap.
 * Results:
 *     The cell, stamped with the type, the current line and file name and
 *     its collector state; words A and B are the caller's to fill.
 * Side effects:
 *     Releases the native data the reused storage still owned, unless that
 *     old cell was forwarded (its data then belongs to its copy).
 */
vscmSexp vscmMakeSexp(int type) {
    return makeSexp(type);
}

// A cell of the type with both words set.
static vscmSexp makeCell(int type, vscmWord a, vscmWord b) {
    vscmSexp x = vscmMakeSexp(type);
    x->a = a;
    x->b = b;
    return x;
}

vscmSexp vscmCons(vscmSexp car, vscmSexp cdr) {
    vscmSexp x = makeSexp(vscmTypeCons);
    x->a.sexp = car;
    x->b.sexp = cdr;
    return x;
}

/*
 * vscmFlocons --
 *     The flonum of a value.
 * Results:
 *     The shared cell for 0.0 (also for -0.0) and for 1.0 once they exist,
 *     else a new flonum.
 */
vscmSexp vscmFlocons(double value) {
    if (value == 0.0 && vscmPrimV[vscmPrimZero] != nullptr) return vscmPrimV[vscmPrimZero];
    if (value == 1.0 && vscmPrimV[vscmPrimOne] != nullptr) return vscmPrimV[vscmPrimOne];
    vscmSexp x = makeSexp(vscmTypeFlonum);
    x->a.num = value;
    x->b.word = 0;
    return x;
}

/*
 * vscmSymcons --
 *     A new uninterned symbol (a static cell) of the name, not copied.
 * Results:
 *     The symbol, with line 0 and no file name.
 */
vscmSexp vscmSymcons(const char* name, vscmSexp value) {
    vscmSexp x = vscmMakeSexp(vscmTypeSymbol);
    x->line = 0;
    x->file = 0;
    x->a.name = name;
    x->b.sexp = value;
    return x;
}

/*
 * vscmSubrcons --
 *     A new native-procedure cell (static) of the type code: subr_0 to
 *     subr_4, lsubr, special_form or fsubr.
 */
vscmSexp vscmSubrcons(const char* name,     // script name, static
                      int type,             // vscmTypeSubr0 ... vscmTypeFsubr
                      vscmFn fn)            // the native function
{
    vscmWord a, b;
    a.name = name;
    b.fn = fn;
    return makeCell(type, a, b);
}

/*
 * vscmInitSubr --
 *     A new native-procedure cell bound as the global value of the
 *     interned symbol of its name (the name is static and not copied).
 */
vscmSexp vscmInitSubr(const char* name, int type, vscmFn fn) {
    vscmSexp cell = vscmSubrcons(name, type, fn);
    vscmStaticStringToSymbol(name)->b.sexp = cell;
    return cell;
}

vscmSexp vscmSpecialcons(const char* name, vscmSpecialForm fn) {
    return vscmInitSubr(name, vscmTypeSpecialForm, vscmFnOf(fn));
}

vscmSexp vscmClosure(vscmSexp env,      // environment of the closure
                     vscmSexp code)     // (parameters . body)
{
    vscmWord a, b;
    a.sexp = env;
    b.sexp = code;
    return makeCell(vscmTypeClosure, a, b);
}

/*
 * vscmEvalMakeAddress --
 *     A new address cell of a location's holder: a pair (the location is
 *     its car) or a symbol (the location is its global value).
 */
vscmSexp vscmEvalMakeAddress(vscmSexp holder) {
    vscmWord a, b;
    a.sexp = holder;
    b.word = 0;
    return makeCell(vscmTypeAddress, a, b);
}

/*
 * vscmSymTableCons --
 *     A new table cell with its own hash table: 11 slots keyed by cell
 *     identity, growing itself; a missing key fetches as null.
 */
vscmSexp vscmSymTableCons() {
    qxSymTable* t = qxSymCreate(11, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    qxSymDynamic(t, 1.0, 2.0);
    vscmWord a, b;
    a.ptr = t;
    b.word = 0;
    return makeCell(vscmTypeTable, a, b);
}

/*
 * vscmSymTableCopy --
 *     A new table cell sharing the hash table of the given one: the
 *     collector's move of a table cell, whose old cell is then forwarded
 *     and never finalised.
 */
vscmSexp vscmSymTableCopy(vscmSexp table) {
    return makeCell(vscmTypeTable, table->a, table->b);
}

/*
 * vscmVectorCons --
 *     A new vector of count elements: the elements of a list (nil beyond
 *     its end) when fromList is set, else count times the value.  A
 *     negative count makes an empty vector.
 * Results:
 *     The vector cell; it owns its element array (tag "Kestrelang vector").
 */
vscmSexp vscmVectorCons(int count, vscmSexp value, int fromList) {
    if (count < 0) count = 0;
    vscmSexp* elems = nullptr;
    if (count > 0) {
        elems = static_cast<vscmSexp*>(qxMemFlAlloc(size_t(count) * sizeof(vscmSexp), "Kestrelang vector"));
        vscm_GcCountBytes(size_t(count) * sizeof(vscmSexp));
    }
    for (int i = 0; i < count; i++) {
        if (!fromList) {
            elems[i] = value;
        } else if (vscmTypeOf(value) == vscmTypeCons) {
            elems[i] = value->a.sexp;
            value = value->b.sexp;
        } else {
            elems[i] = nullptr;
        }
    }
    vscmWord a, b;
    a.ptr = elems;
    b.word = count;
    return makeCell(vscmTypeVector, a, b);
}

/*
 * vscmCallbackCons --
 *     A callback cell (static) of a registration record and its script name.
 */
vscmSexp vscmCallbackCons(const char* name, const vscmCallbackRec* record) {
    vscmWord a, b;
    a.name = name;
    b.ptr = const_cast<vscmCallbackRec*>(record);
    return makeCell(vscmTypeCallback, a, b);
}

vscmSexp vscm_TypespecMake(qxTypespec* ts,      // typespec, retained by the cell
                           qxWord datum)        // value word, owned by the cell
{
    // The text of a string counts toward the next collection.
    size_t bytes = ts->base == &qxStringTB && datum != 0 ? strlen(reinterpret_cast<const char*>(datum)) + 1 : 0;
    return vscm_TypespecMakeSized(ts, datum, bytes);
}

vscmSexp vscm_TypespecMakeSized(qxTypespec* ts, qxWord datum, size_t bytes) {
    vscm_GcCountBytes(bytes);
    vscmWord a, b;
    a.ptr = qxTypeTSCopy(ts);
    b.word = datum;
    return makeCell(vscmTypeTypespec, a, b);
}

/*
 * ----------------------------------------------------------------------
 * Finalisation
 * ----------------------------------------------------------------------
 */

/*
 * vscmTypespecFree --
 *     Releases what a typespec cell owns: the datum, through the free
 *     operation of a kind-2 type base when it is not 0, and the reference
 *     to the typespec.
 */
void vscmTypespecFree(vscmSexp cell) {
    qxTypespec* ts = static_cast<qxTypespec*>(cell->a.ptr);
    qxWord datum = cell->b.word;
    // The entry of a native object in the pointer table, if it is this
    // cell's; a newer wrapper of the object keeps its own.
    if (ts != nullptr && vscmIsPointerLike(ts)) vscm_TypespecForget(cell);
    cell->a.ptr = nullptr;
    cell->b.word = 0;
    if (ts == nullptr) return;
    const qxTypeBase* base = ts->base;
    if (base != nullptr && base->kind == qxTypeKindOwned && datum != 0 && base->freeValue != nullptr) {
        base->freeValue(datum, ts->params);
    }
    qxTypeTSFree(ts);
}

/*
 * vscmMemCleanSexp --
 *     Finalises a dead cell: unless it is forwarded, releases its native
 *     data by type (typespec datum, vector element array, table hash table)
 *     and sets its type code to 0.
 */
void vscmMemCleanSexp(vscmSexp cell) {
    if (cell->gc == vscmGcForwarded) return;
    switch (cell->type) {
    case vscmTypeTypespec:
        vscmTypespecFree(cell);
        break;
    case vscmTypeVector:
        qxMemFlFree(cell->a.ptr, size_t(vscmVectorLength(cell)) * sizeof(vscmSexp));
        cell->a.ptr = nullptr;
        break;
    case vscmTypeTable:
        qxSymDestroy(vscmTableOf(cell), qxSymDummy);
        cell->a.ptr = nullptr;
        break;
    default:
        break;
    }
    cell->type = vscmTypeNil;
}

/*
 * ----------------------------------------------------------------------
 * Source file names
 * ----------------------------------------------------------------------
 */

static qxSymTable* filenameTable;     // name -> index; its keys are owned copies
static const char** filenameTexts;     // index -> the table's copy; [0] unused
static uint32_t filenameCount;         // indices in use, 0 included
static uint32_t filenameCapacity;

void vscm_FilenameTableInit() {
    if (filenameTable != nullptr) return;
    filenameTable = qxSymCreate(61, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn, qxSymStFree);
    qxSymDynamic(filenameTable, 1.0, 2.0);
    filenameCount = 1;
}

void vscm_FilenameTableDestroy() {
    if (filenameTable != nullptr) qxSymDestroy(filenameTable, qxSymDummy);
    filenameTable = nullptr;
    qxMemFree(filenameTexts);
    filenameTexts = nullptr;
    filenameCount = filenameCapacity = 0;
}

/*
 * vscmMemStoreFilename --
 *     Interns a source file name, so that all cells of one file share one
 *     name (and one index).
 * Results:
 *     The name's index; 0 for a null name.
 * Side effects:
 *     Adds an owned copy of a new name to the table.
 */
vscmFileId vscmMemStoreFilename(const char* name) {
    if (name == nullptr) return 0;
    if (filenameTable == nullptr) vscm_FilenameTableInit();
    qxWord index = qxSymFetch(filenameTable, name);
    if (index != 0) return static_cast<vscmFileId>(index);
    if (filenameCount >= filenameCapacity) {
        filenameCapacity = filenameCapacity ? filenameCapacity * 2 : 16;
        filenameTexts = static_cast<const char**>(
            qxMemRealloc(filenameTexts, filenameCapacity * sizeof(const char*), "Kestrel file names"));
    }
    index = filenameCount++;
    char* copy = qxStrCpy(name);
    filenameTexts[index] = copy;
    qxSymStore(filenameTable, copy, index);
    return static_cast<vscmFileId>(index);
}

/*
 * vscmFilenameText --
 *     The interned text of a file-name index; null for 0 and unknown ones.
 */
const char* vscmFilenameText(vscmFileId id) {
    if (id == 0 || id >= filenameCount) return nullptr;
    return filenameTexts[id];
}
