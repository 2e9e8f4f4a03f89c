// vscmHeap.cc -- cell heaps: blocks, bump allocation, the shared free-block
// list and the index that tells which block a cell pointer lies in.

#include "vscmHeap.h"

#include "vscmGc.h"

#include "qxMem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <sys/mman.h>

#ifdef QX_SANITIZED
#include <sanitizer/lsan_interface.h>
#endif

vscmHeap* vscmSemiV[2];
vscmHeap* vscmStaticHeapV;
vscmHeap* vscmCurrentHeapV;
int vscmSemiIndexV;
vscmHeap* vscm_TenuredHeapV;
int vscmBlockSizeV = 512;

static vscmBlock* freeHead;         // the free-block list
int vscm_FreeCountV;               // its length, with the blocks reserved
static int freeReserved;            // blocks of the list not carved yet (below)
static int allocatedBlocks;         // blocks in existence
static int deltaBlocks;             // blocks made since vscmDeltaAllocations

// Every block in existence, sorted by address when a lookup needs it, so
// that a cell pointer finds its block by binary search.
static vscmBlock** blockIndex;
static int indexCount;
static int indexCapacity;
static bool indexSorted = true;

/*
 * ----------------------------------------------------------------------
 * The block index
 * ----------------------------------------------------------------------
 */

static bool blockBefore(const vscmBlock* a, const vscmBlock* b) {
    return std::less<const vscmBlock*>()(a, b);
}

// Position of the last block whose address is not above p, or -1.
static int indexFind(const void* p) {
    if (!indexSorted) {
        std::sort(blockIndex, blockIndex + indexCount, blockBefore);
        indexSorted = true;
    }
    int lo = 0, hi = indexCount - 1, found = -1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (!std::less<const void*>()(p, blockIndex[mid])) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

static void indexInsert(vscmBlock* b) {
    if (indexCount == indexCapacity) {
        indexCapacity = indexCapacity ? indexCapacity * 2 : 64;
        blockIndex = static_cast<vscmBlock**>(
            qxMemRealloc(blockIndex, indexCapacity * sizeof(vscmBlock*), "Sexp Block index"));
    }
    if (indexCount > 0 && blockBefore(b, blockIndex[indexCount - 1])) indexSorted = false;
    blockIndex[indexCount++] = b;
}

// Drops the blocks whose size is marked 0 from the index, in one pass.
static void indexRemoveMarked() {
    int kept = 0;
    for (int i = 0; i < indexCount; i++) {
        if (blockIndex[i]->size != 0) blockIndex[kept++] = blockIndex[i];
    }
    indexCount = kept;
}

/*
 * ----------------------------------------------------------------------
 * Blocks
 * ----------------------------------------------------------------------
 */

/*
 * Block memory comes in chunks of many blocks, each one allocation of
 * zero-filled memory: the first on small pages, the later ones, those of a
 * heap that has grown, on huge pages (chunkNew); blocks are carved from the
 * oldest chunk with room (carveReserved), so that only the chunk being
 * carved holds a huge page partly used.
 * Between collections a busy script takes a new block every few hundred
 * cells, in memory never touched before; carved from a chunk, such a block
 * costs no clearing of its own (the system hands the memory over cleared).
 * A block given back leaves a
 * slot in its chunk for the next new block; a chunk whose blocks are all
 * given back is freed.
 *
 * Blocks that fill the free-block list far ahead of need (a large
 * "blocks" preference at start-up) are only reserved: room for them is
 * mapped, without touching it, and counted at the end of the list; such a
 * block is carved, its header written, when the list hands it out.  A large
 * "blocks" preference costs address space, not memory, and a request the
 * system cannot map ends in the memory layer's "Out of memory.".
 */
typedef struct vscmChunk {
    struct vscmChunk* next;     // next chunk in existence
    void* memory;               // the allocation
    size_t mapped;              // its size
    char* carve;                // start of the room never handed out
    char* end;                  // end of that room
    vscmBlock* slots;           // blocks given back, linked by next
    size_t blockSize;           // bytes of each of its blocks
    int live;                   // blocks handed out and not given back
    int reserved;               // blocks of its room counted in the free list
} vscmChunk;

static vscmChunk* chunks;
static const size_t hugePage = size_t(2) << 20;

static size_t blockBytes() {
    return sizeof(vscmBlock) + size_t(vscmBlockSizeV) * sizeof(vscmCell);
}

// The bytes a block of a chunk takes from its room.
static inline size_t blockStep(size_t blockSize) {
    return (blockSize + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}

// The blocks the room of a chunk still holds.
static inline size_t chunkRoom(const vscmChunk* c) {
    return size_t(c->end - c->carve) / blockStep(c->blockSize);
}

/*
 * chunkNew --
 *     A new chunk with room for at least the given number of blocks of the
 *     present size, at the head of the list.  Its room stays untouched
 *     until blocks are carved from it.
 * Side effects:
 *     A mapping the system refuses goes to the memory layer's
 *     out-of-memory handler, which purges and at last ends the program.
 */
static vscmChunk* chunkNew(size_t blocks = 1) {
    size_t room = std::max(hugePage, blockStep(blockBytes()) * std::max<size_t>(blocks, 1));
    room = (room + hugePage - 1) & ~(hugePage - 1);
    vscmChunk* c = static_cast<vscmChunk*>(qxMemFlAlloc(sizeof(vscmChunk), "Sexp Block chunk"));
    // The room starts on a 2 MB boundary (one more of them is taken).  It
    // is mapped, not taken from the allocator: pages never carved stay
    // untouched, and a chunk given back leaves the process at once.
    void* p;
    for (int attempts = 0; (p = mmap(nullptr, room + hugePage, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) == MAP_FAILED;
         attempts++) {
        qxMemOutV(attempts);
    }
    c->memory = p;
    c->mapped = room + hugePage;
#ifdef QX_SANITIZED
    // Cells hold the only pointers to their native data: the leak checker
    // reads the chunk as it reads the allocator's heap.
    __lsan_register_root_region(p, c->mapped);
#endif
    uintptr_t at = (reinterpret_cast<uintptr_t>(c->memory) + hugePage - 1) & ~uintptr_t(hugePage - 1);
    c->carve = reinterpret_cast<char*>(at);
    c->end = c->carve + room;
    // A heap that has outgrown its first chunk is a large one: its further
    // rooms are filled by huge pages, one fault each where 512 small pages
    // would fault one by one (a small program keeps to small pages).
    if (chunks != nullptr) madvise(c->carve, room, MADV_HUGEPAGE);
    c->slots = nullptr;
    c->blockSize = blockBytes();
    c->live = 0;
    c->reserved = 0;
    c->next = chunks;
    chunks = c;
    return c;
}

// Frees a chunk once no block of it is handed out or reserved.
static void chunkFreeIfUnused(vscmChunk* c) {
    if (c->live != 0 || c->reserved != 0) return;
    vscmChunk** at = &chunks;
    while (*at != c) at = &(*at)->next;
    *at = c->next;
#ifdef QX_SANITIZED
    __lsan_unregister_root_region(c->memory, c->mapped);
#endif
    munmap(c->memory, c->mapped);
    qxMemFlFree(c, sizeof(vscmChunk));
}

/*
 * blockCarve --
 *     A zero-filled block of a chunk on no list: a slot given back,
 *     cleared, when there is one, else fresh room (cleared by the system).
 */
static vscmBlock* blockCarve(vscmChunk* c) {
    size_t size = c->blockSize;
    vscmBlock* b;
    if (c->slots != nullptr) {
        b = c->slots;
        c->slots = b->next;
        memset(static_cast<void*>(b), 0, size);
    } else {
        b = reinterpret_cast<vscmBlock*>(c->carve);
        c->carve += blockStep(size);
    }
    c->live++;
    b->next = nullptr;
    b->heap = nullptr;
    b->chunk = c;
    b->size = size;
    b->limit = vscmBlockCells(b) + (size - sizeof(vscmBlock)) / sizeof(vscmCell);
    b->bump = vscmBlockCells(b);
    b->high = b->bump;
    b->owners = 0;
    b->clean = b->limit;
    indexInsert(b);
    return b;
}

/*
 * reserveBlocks --
 *     Counts n more blocks in the free-block list (and in existence)
 *     without making them: spare room of the chunks of the present block
 *     size is reserved first, then a new chunk holds the rest.
 */
static void reserveBlocks(int n) {
    size_t size = blockBytes();
    for (vscmChunk* c = chunks; c != nullptr && n > 0; c = c->next) {
        if (c->blockSize != size || chunkRoom(c) <= size_t(c->reserved)) continue;
        int k = int(std::min(chunkRoom(c) - size_t(c->reserved), size_t(n)));
        c->reserved += k;
        n -= k;
        freeReserved += k;
        vscm_FreeCountV += k;
        allocatedBlocks += k;
        deltaBlocks += k;
    }
    if (n > 0) {
        chunkNew(size_t(n));
        reserveBlocks(n);
    }
}

/*
 * unreserveBlocks --
 *     Takes up to n reserved blocks off the free-block list.
 * Results:
 *     The number taken.
 */
static int unreserveBlocks(int n) {
    int taken = 0;
    for (vscmChunk* c = chunks; c != nullptr && taken < n;) {
        vscmChunk* next = c->next;
        int k = std::min(c->reserved, n - taken);
        c->reserved -= k;
        taken += k;
        chunkFreeIfUnused(c);
        c = next;
    }
    freeReserved -= taken;
    vscm_FreeCountV -= taken;
    allocatedBlocks -= taken;
    return taken;
}

/*
 * Carving order: blocks are carved from the oldest chunk with room, so
 * that the carved part of the heap grows at one end at a time.  A chunk on
 * huge pages holds its memory from the first block carved in a 2 MB page
 * to the end of that page: rooms carved a little in many chunks would hold
 * a huge page each.  Reservations are counts, not places: a block carved
 * from a chunk whose room is all reserved takes its reservation along to
 * the newest chunk with room to spare, and the newest chunks, which hold
 * the reservations, are the first given back when the list shrinks.
 */

// The oldest chunk of the given block size that a block can be carved from
// (a slot given back or room never carved), or null.
static vscmChunk* oldestWithRoom(size_t size) {
    vscmChunk* found = nullptr;
    for (vscmChunk* c = chunks; c != nullptr; c = c->next) {
        if (c->blockSize == size && (c->slots != nullptr || chunkRoom(c) > 0)) found = c;
    }
    return found;
}

// The newest chunk of the given size with room beyond what it has
// reserved, other than the one given, or null.
static vscmChunk* newestWithSpare(size_t size, const vscmChunk* other) {
    for (vscmChunk* c = chunks; c != nullptr; c = c->next) {
        if (c != other && c->blockSize == size && chunkRoom(c) > size_t(c->reserved)) return c;
    }
    return nullptr;
}

/*
 * carveReserved --
 *     Carves a reserved block of the free-block list from the oldest chunk
 *     that can take it; the reservation is that chunk's own, or else the
 *     newest chunk's (which is freed if nothing is left in it).
 */
static vscmBlock* carveReserved() {
    vscmChunk* holder = chunks;
    while (holder->reserved == 0) holder = holder->next;
    vscmChunk* c = oldestWithRoom(holder->blockSize);
    if (c->reserved > 0) holder = c;
    holder->reserved--;
    freeReserved--;
    vscmBlock* b = blockCarve(c);
    if (holder != c) chunkFreeIfUnused(holder);
    return b;
}

/*
 * blockNew --
 *     A new zero-filled block of the present size on no list, from the
 *     oldest chunk that has a slot given back or room; when that room is
 *     all reserved, one reservation moves to a chunk with room to spare,
 *     and with none, a new chunk is made.
 */
static vscmBlock* blockNew() {
    size_t size = blockBytes();
    vscmChunk* c = oldestWithRoom(size);
    if (c != nullptr && c->slots == nullptr && chunkRoom(c) <= size_t(c->reserved)) {
        vscmChunk* spare = newestWithSpare(size, c);
        if (spare != nullptr) {
            c->reserved--;
            spare->reserved++;
        } else {
            c = nullptr;
        }
    }
    if (c == nullptr) c = chunkNew();
    allocatedBlocks++;
    deltaBlocks++;
    return blockCarve(c);
}

/*
 * blocksFree --
 *     Gives a chain of blocks linked by next back to their chunks, dropping
 *     them from the index in one pass; chunks left with no block are freed.
 */
static void blocksFree(vscmBlock* chain) {
    for (vscmBlock* b = chain; b != nullptr; b = b->next) b->size = 0;
    indexRemoveMarked();
    while (chain != nullptr) {
        vscmBlock* next = chain->next;
        vscmChunk* c = chain->chunk;
        allocatedBlocks--;
        chain->next = c->slots;
        c->slots = chain;
        c->live--;
        chunkFreeIfUnused(c);
        chain = next;
    }
}

/*
 * vscmHeapInit --
 *     Records the block size and fills the free-block list.
 * Side effects:
 *     Makes or reserves blocks until the list holds the given number.
 */
void vscmHeapInit(int blockSize,      // cells per block, at least 1
                  int blocks)         // free blocks to start with
{
    // Large string texts come and go with the collections: a script that
    // grows a string makes a slightly larger one each time, which the C
    // library would map afresh (and the system clear page by page) every
    // time, for its threshold follows the largest freed mapping.  Texts up
    // to 32 MB therefore come from the heap, and freed room stays for reuse.
    static bool tuned;
    if (!tuned) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        tuned = true;
    }
    vscmBlockSizeV = blockSize > 0 ? blockSize : 1;
    vscmHeapResizeFreeList(blocks);
}

/*
 * vscmHeapCreate --
 *     Makes an empty heap.
 * Results:
 *     The heap record (fixed-size free lists, tag "Kestrelang Heap").
 */
vscmHeap* vscmHeapCreate() {
    vscmHeap* h = static_cast<vscmHeap*>(qxMemFlAlloc(sizeof(vscmHeap), "Kestrelang Heap"));
    h->current = nullptr;
    h->first = nullptr;
    h->blocks = 0;
    return h;
}

/*
 * vscmHeapDestroy --
 *     Gives the heap's blocks to the free-block list and frees the record.
 */
void vscmHeapDestroy(vscmHeap* heap) {
    if (heap == nullptr) return;
    vscmHeapFreeAll(heap);
    qxMemFlFree(heap, sizeof(vscmHeap));
}

/*
 * vscm_HeapAllocSlow --
 *     Allocation when the heap's current block is full or missing: the head
 *     of the free-block list, or a new block when the list is empty, becomes
 *     the current block, appended to the heap's blocks.
 * Results:
 *     The first cell of that block.
 */
vscmSexp vscm_HeapAllocSlow(vscmHeap* heap) {
    vscmBlock* b = freeHead;
    if (b != nullptr) {
        freeHead = b->next;
        vscm_FreeCountV--;
    } else if (freeReserved > 0) {
        b = carveReserved();
        vscm_FreeCountV--;
    } else {
        b = blockNew();
    }
    b->next = nullptr;
    b->heap = heap;
    if (b->bump > b->high) b->high = b->bump;
    b->bump = vscmBlockCells(b);
    vscm_HeapFindDirty(b);
    if (heap->current == nullptr) {
        heap->first = b;
    } else {
        heap->current->next = b;
    }
    heap->current = b;
    heap->blocks++;
    if (vscm_FreeCountV <= vscmGcUsedBlocksV) vscm_GcWantedV = 1;
    return b->bump++;
}

void vscm_HeapFindDirty(vscmBlock* b) {
    vscmCell* c = b->bump;
    if (b->owners) {
        while (c < b->high && !vscmOwnsData(c->type)) c++;
        // From the first cell: none left that owns data (those that did
        // were finalised as their storage was reused).
        if (c >= b->high && b->bump == vscmBlockCells(b)) b->owners = 0;
    }
    b->clean = b->owners && c < b->high ? c : b->limit;
}

/*
 * vscmHeapFreeAll --
 *     Moves all the heap's blocks to the head of the free-block list; the
 *     heap becomes empty.  The cells keep their contents.
 */
void vscmHeapFreeAll(vscmHeap* heap) {
    if (heap->current == nullptr) return;
    for (vscmBlock* b = heap->first; b != nullptr; b = b->next) b->heap = nullptr;
    heap->current->next = freeHead;
    freeHead = heap->first;
    vscm_FreeCountV += heap->blocks;
    heap->first = heap->current = nullptr;
    heap->blocks = 0;
}

/*
 * vscm_HeapTakeAll --
 *     Appends all of from's blocks, cells unmoved, to to's blocks; from's
 *     last block becomes to's current one (the rest of to's current block
 *     stays unused) and from becomes empty.
 */
void vscm_HeapTakeAll(vscmHeap* to, vscmHeap* from) {
    if (from->current == nullptr) return;
    for (vscmBlock* b = from->first; b != nullptr; b = b->next) b->heap = to;
    if (to->current == nullptr) {
        to->first = from->first;
    } else {
        to->current->next = from->first;
    }
    to->current = from->current;
    to->blocks += from->blocks;
    from->first = from->current = nullptr;
    from->blocks = 0;
}

/*
 * vscmHeapLoop --
 *     Calls proc on every allocated cell of the heap, in allocation order.
 *     The bump pointer and the block list are read again at each step, so
 *     cells and blocks that proc itself allocates in the heap are visited.
 */
void vscmHeapLoop(vscmHeap* heap, void (*proc)(vscmSexp cell)) {
    for (vscmBlock* b = heap->first; b != nullptr; b = b->next) {
        for (vscmCell* c = vscmBlockCells(b); c < b->bump; c++) proc(c);
    }
}

// Calls proc on every cell from c up to the end of block b; with
// usedOnly, only on the cells that own native data up to the end of the
// cells ever allocated in it (the others are still zero: no type, no data,
// not even touched), and not at all in a block where no such cell was
// made.  A walk of a whole block that finalises its cells leaves none that
// owns data (a forwarded cell's data is its copy's).
static void loopCells(vscmCell* c, vscmBlock* b, void (*proc)(vscmSexp cell), bool usedOnly = false) {
    if (!usedOnly) {
        for (; c < b->limit; c++) proc(c);
        return;
    }
    if (!b->owners) return;
    bool whole = c == vscmBlockCells(b);
    vscmCell* end = b->bump > b->high ? b->bump : b->high;
    for (; c < end; c++) {
        if (vscmOwnsData(c->type)) proc(c);
    }
    if (whole && proc == vscmMemCleanSexp) b->owners = 0;
}

/*
 * vscmPurge --
 *     Calls proc on every cell not yet allocated: the rest of the heap's
 *     current block and every cell of the free-block list.
 */
void vscmPurge(vscmHeap* heap, void (*proc)(vscmSexp cell)) {
    if (heap != nullptr && heap->current != nullptr) loopCells(heap->current->bump, heap->current, proc);
    for (vscmBlock* b = freeHead; b != nullptr; b = b->next) loopCells(vscmBlockCells(b), b, proc);
}

/*
 * vscm_PurgeUsed --
 *     vscmPurge for a finalisation: the cells that were never allocated
 *     and those of the types that own no native data hold nothing to
 *     release and are skipped.
 */
void vscm_PurgeUsed(vscmHeap* heap, void (*proc)(vscmSexp cell)) {
    if (heap != nullptr && heap->current != nullptr) loopCells(heap->current->bump, heap->current, proc, true);
    for (vscmBlock* b = freeHead; b != nullptr; b = b->next) loopCells(vscmBlockCells(b), b, proc, true);
}

void vscm_HeapLoopOwners(vscmHeap* heap, void (*proc)(vscmSexp cell)) {
    for (vscmBlock* b = heap->first; b != nullptr; b = b->next) {
        if (!b->owners) continue;
        for (vscmCell* c = vscmBlockCells(b); c < b->bump; c++) proc(c);
    }
}

/*
 * vscmHeapUsed --
 *     Counts the heap's allocated cells.
 */
long vscmHeapUsed(vscmHeap* heap) {
    long n = 0;
    if (heap == nullptr) return 0;
    for (vscmBlock* b = heap->first; b != nullptr; b = b->next) n += b->bump - vscmBlockCells(b);
    return n;
}

// The cells in use: those of the current heap and the tenured ones.
long vscmMemUsed() {
    return vscmHeapUsed(vscmCurrentHeapV) + vscmHeapUsed(vscm_TenuredHeapV);
}

int vscmFreeBlocks() {
    return vscm_FreeCountV;
}

int vscmAllocatedBlocks() {
    return allocatedBlocks;
}

/*
 * vscmDeltaAllocations --
 *     Blocks made since the previous call.
 * Side effects:
 *     Resets the count.
 */
int vscmDeltaAllocations() {
    int n = deltaBlocks;
    deltaBlocks = 0;
    return n;
}

/*
 * vscmSexpInHeap --
 *     Tells whether a pointer is an allocated cell of one of the heap's
 *     blocks.
 * Results:
 *     1 when it is, else 0; nil and pointers into no block give 0.
 */
int vscmSexpInHeap(vscmHeap* heap, vscmSexp cell) {
    if (cell == nullptr || heap == nullptr) return 0;
    int at = indexFind(cell);
    if (at < 0) return 0;
    vscmBlock* b = blockIndex[at];
    if (b->heap != heap || cell < vscmBlockCells(b) || cell >= b->bump) return 0;
    size_t offset = reinterpret_cast<char*>(cell) - reinterpret_cast<char*>(vscmBlockCells(b));
    return offset % sizeof(vscmCell) == 0;
}

/*
 * vscmSexpIsValid --
 *     Tells whether a pointer is an allocated cell of the current heap, of
 *     the static heap or among the tenured cells.
 */
int vscmSexpIsValid(vscmSexp x) {
    return vscmSexpInHeap(vscmCurrentHeapV, x) || vscmSexpInHeap(vscmStaticHeapV, x) ||
           vscmSexpInHeap(vscm_TenuredHeapV, x);
}

static void freePush(vscmBlock* b) {
    b->heap = nullptr;
    b->next = freeHead;
    freeHead = b;
    vscm_FreeCountV++;
}

// Blocks the free-block list grows by at once, made and put at its head;
// more than these are only reserved, behind the blocks it holds.  (A big
// heap grows its list by hundreds of blocks after a collection, many of
// them not needed before the next one or the end of the run: made at once,
// each would cost a page of memory for its header.)
static const int eagerBlocks = 16;

/*
 * vscmHeapResizeFreeList --
 *     Brings the free-block list to the given length.
 * Side effects:
 *     Makes blocks when it is shorter, up to eagerBlocks of them, and
 *     reserves the rest (made when the list hands them out).
 *     When it is longer, reserved blocks go first; then every cell of every
 *     free block is finalised, and blocks are freed from the head until the
 *     given number remain.
 */
static void resizeFreeList(int blocks);

void vscmHeapResizeFreeList(int blocks) {
    resizeFreeList(blocks);
    if (vscm_FreeCountV <= vscmGcUsedBlocksV) vscm_GcWantedV = 1;   // the request a block take would make
}

static void resizeFreeList(int blocks) {
    if (blocks < 0) blocks = 0;
    if (vscm_FreeCountV < blocks) {
        int missing = blocks - vscm_FreeCountV;
        int made = std::min(missing, eagerBlocks);
        reserveBlocks(missing - made);
        for (; made > 0; made--) freePush(blockNew());
    }
    if (vscm_FreeCountV <= blocks) return;
    for (vscmBlock* b = freeHead; b != nullptr; b = b->next) loopCells(vscmBlockCells(b), b, vscmMemCleanSexp, true);
    unreserveBlocks(vscm_FreeCountV - blocks);
    if (vscm_FreeCountV <= blocks) return;
    vscmBlock* chain = freeHead;
    vscmBlock* last = nullptr;
    for (int n = vscm_FreeCountV - blocks; n > 0; n--) last = last == nullptr ? freeHead : last->next;
    freeHead = last->next;
    last->next = nullptr;
    vscm_FreeCountV = blocks;
    blocksFree(chain);
}

/*
 * vscmHeapDestroyFreeList --
 *     Frees every free block; the block index goes when no block is left.
 */
void vscmHeapDestroyFreeList() {
    unreserveBlocks(freeReserved);
    blocksFree(freeHead);
    freeHead = nullptr;
    vscm_FreeCountV = 0;
    vscm_GcWantedV = 1;
    if (allocatedBlocks == 0) {
        qxMemFree(blockIndex);
        blockIndex = nullptr;
        indexCount = indexCapacity = 0;
        indexSorted = true;
        deltaBlocks = 0;
    }
}
