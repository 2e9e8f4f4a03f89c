// vscmHeap.h -- cell heaps: fixed-size blocks carved by bump allocation,
// the free-block list shared by all heaps, and the heap counters.
//
// Two semispace heaps take turns as the current heap; a third, the static
// heap, holds cells that never move.  A heap is a list of blocks in
// allocation order, the last of which is being filled.  Blocks travel
// between the heaps and the free-block list and are never cleared: a reused
// block's cells keep their old contents until they are allocated again,
// which is when their native data is released (vscmMakeSexp).

#pragma once

#include "vscmCell.h"

#include <cstddef>

// A block: its header, then the cells.
typedef struct vscmBlock {
    struct vscmBlock* next;     // next block of its heap or of the free list
    struct vscmHeap* heap;      // the heap it belongs to; null on the free list
    struct vscmChunk* chunk;    // the memory it was carved from
    size_t size;                // bytes of the whole block
    vscmCell* limit;            // end of the cell area
    vscmCell* bump;             // next free cell
    vscmCell* high;             // end of the cells ever allocated before this use
    int owners;                 // a cell that owns native data may lie in it
    vscmCell* clean;            // the cells from bump up to here own no native data
} vscmBlock;

// A heap.
typedef struct vscmHeap {
    vscmBlock* current;         // block being filled; null while the heap is empty
    vscmBlock* first;           // blocks in allocation order
    int blocks;                 // their number
} vscmHeap;

// The first cell of a block.
inline vscmCell* vscmBlockCells(vscmBlock* b) {
    return reinterpret_cast<vscmCell*>(b + 1);
}

// Heaps of the interpreter.
extern vscmHeap* vscmSemiV[2];          // the semispaces
extern vscmHeap* vscmStaticHeapV;
extern vscmHeap* vscmCurrentHeapV;      // where new cells of non-static types go
extern int vscmSemiIndexV;              // index of the current semispace
// The cells that survived collections inside evaluations since the last
// full collection (vscmGc.h); null until the first such collection.  They
// are in use as much as those of the current heap.
extern vscmHeap* vscm_TenuredHeapV;

// Cells per block (preference "block_size").
extern int vscmBlockSizeV;

void vscmHeapInit(int blockSize, int blocks);
vscmHeap* vscmHeapCreate();
void vscmHeapDestroy(vscmHeap* heap);
vscmSexp vscm_HeapAllocSlow(vscmHeap* heap);
void vscmHeapFreeAll(vscmHeap* heap);
// Moves all of from's blocks, cells in place, to the end of to's blocks.
void vscm_HeapTakeAll(vscmHeap* to, vscmHeap* from);
void vscmHeapLoop(vscmHeap* heap, void (*proc)(vscmSexp cell));
void vscmPurge(vscmHeap* heap, void (*proc)(vscmSexp cell));
// The same, skipping the cells never allocated (for finalisations).
void vscm_PurgeUsed(vscmHeap* heap, void (*proc)(vscmSexp cell));
// vscmHeapLoop over the blocks that may hold cells owning native data.
void vscm_HeapLoopOwners(vscmHeap* heap, void (*proc)(vscmSexp cell));
long vscmHeapUsed(vscmHeap* heap);
long vscmMemUsed();
int vscmFreeBlocks();
int vscmAllocatedBlocks();
int vscmDeltaAllocations();
int vscmSexpInHeap(vscmHeap* heap, vscmSexp cell);
int vscmSexpIsValid(vscmSexp x);
void vscmHeapResizeFreeList(int blocks);
void vscmHeapDestroyFreeList();

/*
 * vscmHeapAlloc --
 *     One cell of the heap: the bump pointer of its current block, advanced
 *     by one cell; a full or missing block makes room first.
 * Results:
 *     The cell, with whatever the storage held before.
 */
inline vscmSexp vscmHeapAlloc(vscmHeap* heap) {
    vscmBlock* b = heap->current;
    if (__builtin_expect(b != nullptr && b->bump < b->limit, 1)) return b->bump++;
    return vscm_HeapAllocSlow(heap);
}

// Notes that a cell of the heap's current block now owns native data, so
// that the finalising walks look into that block (they skip the others).
inline void vscm_HeapNoteOwner(vscmHeap* heap) {
    heap->current->owners = 1;
}

// True when a cell just taken from the heap's current block may still hold
// an earlier cell that owns native data.  Cells past the block's high mark
// were never allocated and are zero: they are not even read, for a read
// of a page never touched maps the shared zero page, and the write that
// follows then faults a second time.
inline bool vscm_HeapCellMayOwn(const vscmBlock* b, const vscmCell* cell) {
    return cell < b->high && vscmOwnsData(cell->type);
}

// Sets the block's clean mark: the next cell from its bump pointer that may
// own native data, or the block's end.  The cell constructors take cells
// below the mark without looking at them.
void vscm_HeapFindDirty(vscmBlock* b);
