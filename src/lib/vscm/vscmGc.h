// vscmGc.h -- the copying collector: roots, relocation hooks, collection,
// purify, purge and the shut-down of the interpreter's memory.
//
// A collection copies every cell reachable from the roots into the other
// semispace and gives the old semispace's blocks to the free-block list.
// The roots are the cells of the static heap (scanned, never moved), the
// native variables registered with vscmGcSave (the root table), the
// variables queued with vscmPurifyObject (the protected list) and the
// shared cells of vscmPrimV.  Collections run only at the permitted points
// (vscmMaybeGc and vscmGc between top-level evaluations), never inside
// allocation: a cell held in a native variable survives allocation, but
// not a call that can reach the evaluator or the collector unless the
// variable is a root:
//
//     vscmSexp list = vscmCons(a, nil);
//     vscmGcGuard guard(&list);            // a root until the end of scope
//     vscmApply(f, list);                  // may collect: list is relocated

#pragma once

#include "vscmCell.h"

#include "qxAssert.h"

// Collections run only while this is set; the recursive evaluator clears it.
extern int vscmSafeToGcV;

// Tuning of the free-block list after a collection (preferences
// "wanted_fctr", "wanted_min", "lattitude_fctr", "lattitude_min").
extern int vscmWantedFctrV;
extern int vscmWantedMinV;
extern int vscmLattitudeFctrV;
extern int vscmLattitudeMinV;
// Blocks in use after the last collection.
extern int vscmGcUsedBlocksV;
// Cells freed by collections, summed while "verbose" is on.
extern long vscmCumulativeGcCountV;
// Collections so far (cells may have moved when it changed).
extern long vscm_GcCollectionsV;
// The "gc_status" switch: every top-level evaluation ends with a collection.
extern int vscmGcStatusFlagV;
// Every permitted collection point collects (environment variable
// QX_VSCM_GCALWAYS set when the collector starts): a missing root shows at
// once instead of at the next full heap.
extern int vscmGcAlwaysV;

/*
 * Roots.
 */
void vscmGcSave(vscmSexp* address);
void vscmGcUnsave(vscmSexp* address);
void vscmPurifyObject(vscmSexp* address);
void vscmUnPurifyObject(vscmSexp* address);

// Releases a registration without throwing; 0 when the address was not saved.
int vscm_GcRelease(vscmSexp* address);

// The addresses rooted by guards, innermost last.  Guards live in scopes,
// so they come and go last in, first out: a stack costs a store and an
// increment, where the registration table above costs a hash lookup.
extern vscmSexp** vscm_GuardStackV;
extern int vscm_GuardCountV;
extern int vscm_GuardCapV;
void vscm_GuardGrow();

inline void vscm_GuardPush(vscmSexp* address) {
    if (__builtin_expect(vscm_GuardCountV == vscm_GuardCapV, 0)) vscm_GuardGrow();
    vscm_GuardStackV[vscm_GuardCountV++] = address;
}

// Ends the guard of address, the innermost one: a guard that ends out of
// order would leave another variable's root behind and drop its own.
inline void vscm_GuardPop([[maybe_unused]] vscmSexp* address) {
    qxAssert(vscm_GuardCountV > 0 && vscm_GuardStackV[vscm_GuardCountV - 1] == address);
    vscm_GuardCountV--;
}

// Ends the innermost n guards at once (the owner pushed them together).
inline void vscm_GuardPopN(int n) {
    qxAssert(n >= 0 && n <= vscm_GuardCountV);
    vscm_GuardCountV -= n;
}

// Keeps a cell variable a root for the guard's lifetime.
struct vscmGcGuard {
    explicit vscmGcGuard(vscmSexp* a) : address(a) { vscm_GuardPush(a); }
    ~vscmGcGuard() { vscm_GuardPop(address); }
    vscmGcGuard(const vscmGcGuard&) = delete;
    vscmGcGuard& operator=(const vscmGcGuard&) = delete;
    vscmSexp* address;
};

// A cell variable that is a root while it is in scope.
struct vscmGcVar {
    vscmSexp v;
    explicit vscmGcVar(vscmSexp x = nullptr) : v(x) { vscm_GuardPush(&v); }
    ~vscmGcVar() { vscm_GuardPop(&v); }
    vscmGcVar(const vscmGcVar&) = delete;
    vscmGcVar& operator=(const vscmGcVar&) = delete;
    vscmGcVar& operator=(vscmSexp x) {
        v = x;
        return *this;
    }
    operator vscmSexp() const { return v; }
    vscmSexp operator->() const { return v; }
};

/*
 * Collection inside an evaluation.  The recursive evaluator collects at its
 * safe points (the head of each evaluation step) when vscm_GcWantedV is
 * set: by allocation, when taking a block leaves the free-block list at or
 * below the blocks in use after the last collection; by storage outside the
 * blocks (string texts, vector arrays), when the bytes allocated since the
 * last collection outgrow the live heap; and while vscmGcAlwaysV is set,
 * at every step (every 61st in a deep recursion).  The cells an evaluation holds in its native frames are roots
 * through a chain of frames, each a few cell slots at a stable address.
 * A hold (vscm_GcHold) keeps such collections off.  Such a collection may
 * copy only the young cells; it learns of those held by older cells from
 * the write barrier (vscm_GcWrite, vscmCell.h).
 */
extern int vscm_GcWantedV;
extern int vscm_GcHoldV;
extern long vscm_GcBytesV;          // bytes outside the blocks since the last collection
extern long vscm_GcBytesLimitV;     // bytes that bring on a collection

// Counts storage outside the blocks toward the next collection.
inline void vscm_GcCountBytes(size_t bytes) {
    vscm_GcBytesV += long(bytes);
    if (__builtin_expect(vscm_GcBytesV > vscm_GcBytesLimitV, 0)) vscm_GcWantedV = 1;
}

// The state vscmMaybeGc decides by: the free-block list's length (with the
// blocks reserved) and a purify asked for while collections were not
// allowed.
extern int vscm_FreeCountV;
extern int vscm_PurifyPendingV;

// True when vscmMaybeGc would collect now: for callers at every step,
// which then need not call it.
// The request flag is set whenever the free list falls to U or the bytes
// pass their limit, so nothing is due while no flag is set.
inline bool vscm_GcDue() {
    if (__builtin_expect((vscm_GcWantedV | vscmGcAlwaysV | vscm_PurifyPendingV) == 0, 1)) return false;
    return vscmSafeToGcV && (vscmGcAlwaysV || vscm_PurifyPendingV || vscm_GcBytesV > vscm_GcBytesLimitV ||
                             vscm_FreeCountV <= vscmGcUsedBlocksV);
}

// A frame of cell slots that are roots while it is the chain's or below.
struct vscmGcFrame {
    vscmGcFrame* up;
    vscmSexp* slots;
    int count;
};
extern vscmGcFrame* vscm_GcFramesV;

template <int N>
struct vscmGcSlots : vscmGcFrame {
    vscmSexp v[N];
    vscmGcSlots() : vscmGcFrame{vscm_GcFramesV, v, N}, v{} { vscm_GcFramesV = this; }
    ~vscmGcSlots() { vscm_GcFramesV = up; }
    vscmGcSlots(const vscmGcSlots&) = delete;
    vscmGcSlots& operator=(const vscmGcSlots&) = delete;
};

// A collection at a safe point of an evaluation, unless one is held off.
void vscm_GcInEval(int depth);
inline void vscm_GcSafePoint(int depth) {
    if (__builtin_expect(vscm_GcWantedV | vscmGcAlwaysV, 0)) vscm_GcInEval(depth);
}

/*
 * Relocation hooks: a native datum that holds cells has a hook per
 * typespec; during a collection the hook calls relocate on the address of
 * every cell variable inside the datum.
 */
typedef void (*vscmGcRelocateProc)(vscmSexp* address);
typedef void (*vscmGcHookProc)(qxWord datum, qxTypespec* ts, vscmGcRelocateProc relocate);

void vscmMemGcHook(qxTypespec* ts, vscmGcHookProc hook);
void vscmMemGcUnhook(qxTypespec* ts);
void vscmMemRelocateTs(qxTypespec* ts, qxWord* datum);

/*
 * Collection.
 */
int vscmGc(int report);
int vscmMaybeGc(int x);
// vscmMaybeGc inside a run of the frame-stack evaluator: the collection
// may copy the young cells only.
void vscm_GcInRun();
void vscmPurify();
void vscmPurgeMemory();
void vscmTerminate();

// A procedure that vscmTerminate runs first, in the order of registration:
// a module that keeps interpreter state outside the heaps (tables of
// cells, installed procedures) forgets it there.  Registering a procedure
// again does not add it twice.
void vscmAtTerminate(void (*proc)());

// Registers the purge routine and the builtins "gc_status", "memory",
// "purify", "purge", "istype" and "typeof".
void vscmGcInit();

// The free-block list's tuning after a collection that left cellsAfter cells.
void vscm_GcTune(long cellsAfter);
// Reads the collector's tuning preferences.
void vscm_GcReadTuning();
// Preferences of this module with their defaults, and a setting that
// overrides one (for the tests).
qxWord vscm_GcPref(const char* name);
void vscm_GcPrefSet(const char* name, qxWord value);
