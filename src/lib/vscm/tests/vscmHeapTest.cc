// Heaps, blocks and the shared free-block list.

#include "vscmTestUtil.h"

#include "qxMem.h"

#include <vector>

namespace {

// A heap of its own on blocks of 4 cells, apart from the interpreter's.
class vscmHeaps : public ::testing::Test {
protected:
    void SetUp() override { vscmTestStart(4, 2); }
    void TearDown() override { vscmTerminate(); }
};

std::vector<vscmSexp> visited;

void visit(vscmSexp cell) {
    visited.push_back(cell);
}

// Allocates one more cell of the same heap for each of the first cells visited.
vscmHeap* growing;

void visitAndGrow(vscmSexp cell) {
    visited.push_back(cell);
    if (visited.size() <= 3) vscmHeapAlloc(growing)->type = vscmTypeNil;
}

// A dead typespec cell whose datum counts its release in vscmTestFreed.
void deadCountedCell(vscmHeap* h) {
    vscmSexp c = vscmHeapAlloc(h);
    c->gc = vscmGcCollected;
    c->type = vscmTypeTypespec;
    c->a.ptr = qxTypeTSCopy(vscmTestCountVT);
    c->b.word = reinterpret_cast<qxWord>(qxMemMalloc(16, "counted"));
    vscm_HeapNoteOwner(h);   // as the cell constructors do
}

}  // namespace

TEST_F(vscmHeaps, BumpAllocationAcrossBlocks) {
    vscmHeap* h = vscmHeapCreate();
    EXPECT_EQ(h->current, nullptr);
    EXPECT_EQ(vscmHeapUsed(h), 0);
    int freeBefore = vscmFreeBlocks();
    int allocatedBefore = vscmAllocatedBlocks();
    vscmDeltaAllocations();

    std::vector<vscmSexp> cells;
    for (int i = 0; i < 10; i++) cells.push_back(vscmHeapAlloc(h));
    // Consecutive within a block, and a new block every 4 cells.
    for (int i = 1; i < 10; i++) {
        if (i % 4 == 0) continue;
        EXPECT_EQ(cells[i], cells[i - 1] + 1) << i;
    }
    EXPECT_EQ(h->blocks, 3);
    EXPECT_EQ(vscmHeapUsed(h), 10);
    // The free blocks were taken first, then new ones made and counted.
    int made = 3 - freeBefore;
    EXPECT_EQ(vscmFreeBlocks(), 0);
    EXPECT_EQ(vscmAllocatedBlocks(), allocatedBefore + made);
    EXPECT_EQ(vscmDeltaAllocations(), made);
    EXPECT_EQ(vscmDeltaAllocations(), 0);   // reset by the call
    for (vscmSexp c : cells) EXPECT_TRUE(vscmSexpInHeap(h, c));

    vscmHeapFreeAll(h);
    EXPECT_EQ(h->current, nullptr);
    EXPECT_EQ(h->blocks, 0);
    EXPECT_EQ(vscmFreeBlocks(), 3);
    for (vscmSexp c : cells) EXPECT_FALSE(vscmSexpInHeap(h, c));
    // The next allocation takes a free block instead of making one.
    vscmHeapAlloc(h);
    EXPECT_EQ(vscmFreeBlocks(), 2);
    EXPECT_EQ(vscmDeltaAllocations(), 0);
    vscmHeapDestroy(h);
    EXPECT_EQ(vscmFreeBlocks(), 3);
}

TEST_F(vscmHeaps, SexpInHeapSeesOnlyAllocatedCells) {
    vscmHeap* h = vscmHeapCreate();
    vscmSexp a = vscmHeapAlloc(h);
    vscmSexp b = vscmHeapAlloc(h);
    a->type = b->type = vscmTypeNil;
    EXPECT_TRUE(vscmSexpInHeap(h, a));
    EXPECT_TRUE(vscmSexpInHeap(h, b));
    EXPECT_FALSE(vscmSexpInHeap(h, b + 1));                 // not yet allocated
    EXPECT_FALSE(vscmSexpInHeap(h, reinterpret_cast<vscmSexp>(reinterpret_cast<char*>(a) + 8)));
    EXPECT_FALSE(vscmSexpInHeap(h, reinterpret_cast<vscmSexp>(h->current)));   // the header
    EXPECT_FALSE(vscmSexpInHeap(vscmStaticHeapV, a));       // another heap
    EXPECT_FALSE(vscmSexpInHeap(h, nullptr));
    vscmCell local;
    EXPECT_FALSE(vscmSexpInHeap(h, &local));
    EXPECT_FALSE(vscmSexpIsValid(a));                        // neither current nor static
    vscmHeapDestroy(h);
}

TEST_F(vscmHeaps, LoopVisitsCellsAllocatedDuringTheLoop) {
    growing = vscmHeapCreate();
    for (int i = 0; i < 4; i++) vscmHeapAlloc(growing)->type = vscmTypeNil;   // one full block
    visited.clear();
    vscmHeapLoop(growing, visitAndGrow);
    EXPECT_EQ(visited.size(), 7u);      // 4 + the 3 the loop added, in a new block
    EXPECT_EQ(vscmHeapUsed(growing), 7);
    for (size_t i = 1; i < visited.size(); i++) EXPECT_NE(visited[i], visited[i - 1]);
    vscmHeapDestroy(growing);
}

TEST_F(vscmHeaps, PurgeVisitsEveryUnallocatedCell) {
    vscmHeap* h = vscmHeapCreate();
    vscmHeapAlloc(h)->type = vscmTypeNil;
    int freeBlocks = vscmFreeBlocks();
    visited.clear();
    vscmPurge(h, visit);
    EXPECT_EQ(visited.size(), size_t(3 + 4 * freeBlocks));
    vscmHeapDestroy(h);
}

TEST_F(vscmHeaps, ResizeFreeList) {
    vscmHeapResizeFreeList(6);
    EXPECT_EQ(vscmFreeBlocks(), 6);
    int allocated = vscmAllocatedBlocks();
    // Dead typespec cells in the free blocks are finalised before the
    // blocks go, whichever blocks are kept.
    vscmHeap* h = vscmHeapCreate();
    vscmTestFreed = 0;
    for (int i = 0; i < 8; i++) deadCountedCell(h);
    vscmHeapDestroy(h);
    EXPECT_EQ(vscmFreeBlocks(), 6);
    vscmHeapResizeFreeList(2);
    EXPECT_EQ(vscmFreeBlocks(), 2);
    EXPECT_EQ(vscmAllocatedBlocks(), allocated - 4);
    EXPECT_EQ(vscmTestFreed, 8);
    vscmHeapResizeFreeList(2);         // already there: nothing
    EXPECT_EQ(vscmFreeBlocks(), 2);
}

// The memory of freed blocks serves the next new blocks: they read as
// zero-filled, and the dead cells of the freed blocks are finalised once.
TEST_F(vscmHeaps, BlocksMadeAgainAfterTheFreeListShrinks) {
    vscmHeapResizeFreeList(0);
    vscmHeap* h = vscmHeapCreate();
    vscmTestFreed = 0;
    for (int i = 0; i < 12; i++) deadCountedCell(h);
    vscmHeapDestroy(h);
    int allocated = vscmAllocatedBlocks();
    vscmHeapResizeFreeList(0);
    EXPECT_EQ(vscmTestFreed, 12);
    EXPECT_EQ(vscmAllocatedBlocks(), allocated - 3);

    h = vscmHeapCreate();
    for (int i = 0; i < 12; i++) {
        vscmSexp c = vscmHeapAlloc(h);
        EXPECT_EQ(c->type, vscmTypeNil) << i;
        c->type = vscmTypeNil;
    }
    visited.clear();
    vscmPurge(h, visit);
    EXPECT_TRUE(visited.empty());   // three full blocks, no free one
    vscmHeapDestroy(h);
    vscmHeapResizeFreeList(0);
    EXPECT_EQ(vscmTestFreed, 12);
}

// Reservations spread over several chunks, carved, cut back and made again
// past the list's end: the counts hold, every cell stays writable, and all
// the blocks go back when the list is emptied.  (A reservation lost or
// counted twice as blocks are carved from older chunks first shows in the
// final count; a chunk freed under a live block, as a fault.)
TEST_F(vscmHeaps, ReservationsOverSeveralChunks) {
    const int inHeaps = vscmAllocatedBlocks() - vscmFreeBlocks();
    const int n = 40000;    // blocks of 4 cells: more than three chunks
    vscmHeapResizeFreeList(n);
    EXPECT_EQ(vscmFreeBlocks(), n);
    EXPECT_EQ(vscmAllocatedBlocks(), inHeaps + n);

    vscmHeap* h = vscmHeapCreate();
    for (int i = 0; i < 4 * (n / 2); i++) vscmHeapAlloc(h)->type = vscmTypeNil;
    EXPECT_EQ(vscmFreeBlocks(), n - n / 2);
    vscmHeapResizeFreeList(100);
    EXPECT_EQ(vscmAllocatedBlocks(), inHeaps + n / 2 + 100);
    vscmHeapResizeFreeList(n);
    for (int i = 0; i < 4 * (n + 50); i++) vscmHeapAlloc(h)->type = vscmTypeNil;
    EXPECT_EQ(h->blocks, n / 2 + n + 50);
    EXPECT_EQ(vscmFreeBlocks(), 0);
    EXPECT_EQ(vscmAllocatedBlocks(), inHeaps + h->blocks);
    EXPECT_EQ(vscmHeapUsed(h), 4L * h->blocks);
    int bad = 0;
    for (vscmBlock* b = h->first; b != nullptr; b = b->next) {
        for (vscmCell* c = vscmBlockCells(b); c < b->bump; c++) bad += c->type != vscmTypeNil || !vscmSexpInHeap(h, c);
    }
    EXPECT_EQ(bad, 0);

    vscmHeapDestroy(h);
    vscmHeapResizeFreeList(0);
    EXPECT_EQ(vscmAllocatedBlocks(), inHeaps);
}
