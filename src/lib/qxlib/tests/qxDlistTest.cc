// Doubly linked lists: cursor, adding and removing, walks, moves, sorting
// and the cell and list pools.

#include "qxDlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// E and V turn a small integer into an element pointer and back, so the lists hold integers in
// place of real pointers and the tests can compare them as numbers.
void* E(intptr_t v) {
    return reinterpret_cast<void*>(v);
}

intptr_t V(void* e) {
    return reinterpret_cast<intptr_t>(e);
}

// Appends each value at the tail, so the list's order is the initializer's order; the caller frees
// the list with qxDlistFreeList.
qxDlistList* make(std::initializer_list<int> values) {
    qxDlistList* l = qxDlistCreate();
    for (int v : values) qxDlistAddTail(l, E(v));
    return l;
}

// The elements from head to tail, after checking every link both ways.
std::vector<int> items(qxDlistList* l) {
    std::vector<int> out;
    // Both sentinels must have open outer links: nothing lies before the head sentinel or after
    // the tail sentinel.
    EXPECT_EQ(l->head.prev, nullptr);
    EXPECT_EQ(l->tail.next, nullptr);
    // The walk starts from the head sentinel, so the first real cell's prev must point at &l->head
    // and not at null.
    qxDlistCell* prev = &l->head;
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        EXPECT_EQ(c->prev, prev);
        out.push_back(int(V(c->element)));
        prev = c;
    }
    // After the walk the tail sentinel must point back at the last cell, or at the head sentinel
    // when the list is empty.
    EXPECT_EQ(l->tail.prev, prev);
    // The stored count must agree with the cells actually walked, so a count that drifts from the
    // links fails here.
    EXPECT_EQ(qxDlistSize(l), int(out.size()));
    return out;
}

typedef std::vector<int> Ints;

// Where a test puts the cursor before an operation.
enum Cursor { ON_NONE, ON_HEAD, ON_TAIL, ON_FIRST, ON_MIDDLE, ON_LAST };

// ON_HEAD and ON_TAIL put the cursor on a sentinel directly, ON_NONE clears it, and ON_MIDDLE
// steps once from the first cell, so in {1, 2, 3} it rests on 2.
void place(qxDlistList* l, Cursor where) {
    switch (where) {
    case ON_NONE: qxDlistSetCurrent(l, nullptr); break;
    case ON_HEAD: qxDlistSetCurrent(l, &l->head); break;
    case ON_TAIL: qxDlistSetCurrent(l, &l->tail); break;
    case ON_FIRST: qxDlistHead(l); break;
    case ON_MIDDLE: qxDlistHead(l), qxDlistNxtElement(l); break;
    case ON_LAST: qxDlistTail(l); break;
    }
}

}  // namespace

TEST(qxDlist, AddingPutsTheCellAndMakesItCurrent) {
    // qxDlistAddTail returns the list (checked below), so it cannot be stored as an Add; the
    // lambda in its case drops that result to fit the void signature.
    typedef void (*Add)(qxDlistList*, void*);
    static const struct {
        const char* name;
        Add add;
        Cursor where;
        Ints expect;
    } cases[] = {
        {"AddHead", qxDlistAddHead, ON_MIDDLE, {9, 1, 2, 3}},
        {"AddTail", [](qxDlistList* l, void* e) { qxDlistAddTail(l, e); }, ON_FIRST, {1, 2, 3, 9}},
        {"InsBefore middle", qxDlistInsBefore, ON_MIDDLE, {1, 9, 2, 3}},
        {"InsBefore first", qxDlistInsBefore, ON_FIRST, {9, 1, 2, 3}},
        {"InsAfter middle", qxDlistInsAfter, ON_MIDDLE, {1, 2, 9, 3}},
        {"InsAfter last", qxDlistInsAfter, ON_LAST, {1, 2, 3, 9}},
        // A cursor left on a sentinel or nowhere still gives a sound place.
        {"InsAfter head sentinel", qxDlistInsAfter, ON_HEAD, {9, 1, 2, 3}},
        {"InsBefore head sentinel", qxDlistInsBefore, ON_HEAD, {9, 1, 2, 3}},
        {"InsBefore tail sentinel", qxDlistInsBefore, ON_TAIL, {1, 2, 3, 9}},
        {"InsAfter tail sentinel", qxDlistInsAfter, ON_TAIL, {1, 2, 3, 9}},
        {"InsBefore no cursor", qxDlistInsBefore, ON_NONE, {9, 1, 2, 3}},
        {"InsAfter no cursor", qxDlistInsAfter, ON_NONE, {1, 2, 3, 9}},
    };
    // Each case starts from a fresh {1, 2, 3} and checks both the links and that the cursor is
    // left on the new cell.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxDlistList* l = make({1, 2, 3});
        place(l, c.where);
        c.add(l, E(9));
        EXPECT_EQ(items(l), c.expect);
        EXPECT_EQ(V(qxDlistCurElement(l)), 9);
        qxDlistFreeList(l);
    }
    // On an empty list AddTail(4) leaves the cursor on 4, InsBefore gives {3, 4} with the cursor
    // on 3, and InsAfter then puts 5 between them: {3, 5, 4}.
    qxDlistList* l = qxDlistCreate();
    EXPECT_EQ(qxDlistAddTail(l, E(4)), l);
    qxDlistInsBefore(l, E(3));
    qxDlistInsAfter(l, E(5));
    EXPECT_EQ(items(l), (Ints{3, 5, 4}));
    qxDlistFreeList(l);
}

TEST(qxDlist, RemovingReturnsTheElement) {
    // The list holds 2 twice so that RemTail is seen taking the tail's 2 and not the first 2.
    qxDlistList* l = make({1, 2, 3, 2});
    EXPECT_EQ(V(qxDlistRemHead(l)), 1);
    EXPECT_EQ(V(qxDlistRemTail(l)), 2);
    EXPECT_EQ(items(l), (Ints{2, 3}));
    // DelElement answers 0 when nothing matches and leaves the list unchanged, and 1 when it
    // removed a cell.
    EXPECT_EQ(qxDlistDelElement(l, E(7)), 0);
    EXPECT_EQ(qxDlistDelElement(l, E(3)), 1);
    EXPECT_EQ(items(l), (Ints{2}));
    EXPECT_EQ(V(qxDlistRemHead(l)), 2);
    // On an empty list both removals return null rather than failing.
    EXPECT_EQ(qxDlistRemHead(l), nullptr);
    EXPECT_EQ(qxDlistRemTail(l), nullptr);
    EXPECT_TRUE(qxDlistEmpty(l));

    // DelElement takes the first match from the head.
    qxDlistList* d = make({5, 6, 5});
    EXPECT_EQ(qxDlistDelElement(d, E(5)), 1);
    EXPECT_EQ(items(d), (Ints{6, 5}));
    qxDlistFreeList(d);
    qxDlistFreeList(l);
}

TEST(qxDlist, DeletingDuringAWalkGoesOnWithTheNextElement) {
    // Forward: deleting b continues with c.
    qxDlistList* l = make({1, 2, 3});
    EXPECT_EQ(V(qxDlistHead(l)), 1);
    EXPECT_EQ(V(qxDlistNxtElement(l)), 2);
    // In a forward walk DelCurrent moves the cursor back to the previous cell (1), so the walk's
    // next step lands on 3 and 2's successor is not skipped.
    qxDlistDelCurrent(l);
    EXPECT_EQ(V(qxDlistCurElement(l)), 1);
    EXPECT_EQ(V(qxDlistNxtElement(l)), 3);
    EXPECT_EQ(items(l), (Ints{1, 3}));
    qxDlistFreeList(l);

    // Backward: deleting b from c continues with a.
    l = make({1, 2, 3});
    EXPECT_EQ(V(qxDlistTail(l)), 3);
    EXPECT_EQ(V(qxDlistPreElement(l)), 2);
    // After a backward step the cursor moves to the following cell (3) instead, so the next
    // PreElement still yields 1; the step taken before a delete decides which way the cursor goes.
    qxDlistDelCurrent(l);
    EXPECT_EQ(V(qxDlistPreElement(l)), 1);
    qxDlistFreeList(l);

    // Deleting the first element leaves the cursor on the head sentinel.
    l = make({1, 2, 3});
    qxDlistHead(l);
    // With no cell before 1, the cursor falls back to the head sentinel, which counts as no
    // current cell for CurElement, CurCell and CurFirst.
    qxDlistDelCurrent(l);
    EXPECT_EQ(qxDlistCurElement(l), nullptr);
    EXPECT_EQ(qxDlistCurCell(l), nullptr);
    EXPECT_FALSE(qxDlistCurFirst(l));
    EXPECT_EQ(qxDlistPreElement(l), nullptr);     // no backward step from there
    EXPECT_EQ(V(qxDlistNxtElement(l)), 2);
    qxDlistFreeList(l);

    // A walk that deletes every element it meets sees each once.
    l = make({1, 2, 3, 4, 5});
    // qxDlistHead in the loop must reset the walk to forward, or each delete would push the cursor
    // toward the tail and skip cells.
    qxDlistTail(l);     // a backward step before the walk must not matter
    Ints seen;
    // Trace: 1 is deleted and the cursor goes to the head sentinel, then 2 is kept, 3 is deleted
    // and the cursor goes to 2, 4 is kept, 5 is deleted and the cursor goes to 4, and the next
    // step ends at the tail.
    for (void* e = qxDlistHead(l); e != nullptr; e = qxDlistNxtElement(l)) {
        seen.push_back(int(V(e)));
        if (V(e) % 2 == 1) qxDlistDelCurrent(l);
    }
    EXPECT_EQ(seen, (Ints{1, 2, 3, 4, 5}));
    EXPECT_EQ(items(l), (Ints{2, 4}));

    // Deleting on a sentinel, with no cursor or in an empty list does nothing.
    qxDlistSetCurrent(l, &l->tail);
    qxDlistDelCurrent(l);
    qxDlistSetCurrent(l, nullptr);
    qxDlistDelCurrent(l);
    EXPECT_EQ(items(l), (Ints{2, 4}));
    qxDlistFreeList(l);
    l = qxDlistCreate();
    qxDlistDelCurrent(l);
    EXPECT_TRUE(qxDlistEmpty(l));
    qxDlistFreeList(l);
}

TEST(qxDlist, CursorStopsAtTheEnds) {
    qxDlistList* l = make({1, 2});
    qxDlistHead(l);
    EXPECT_EQ(V(qxDlistNxtElement(l)), 2);
    // Stepping past the last cell returns null but leaves the cursor on 2, not on the tail
    // sentinel, so a step back is still possible.
    EXPECT_EQ(qxDlistNxtElement(l), nullptr);
    EXPECT_EQ(qxDlistNxtCell(l), nullptr);
    EXPECT_EQ(V(qxDlistCurElement(l)), 2);
    EXPECT_TRUE(qxDlistCurLast(l));
    EXPECT_EQ(V(qxDlistPreCell(l)->element), 1);
    EXPECT_TRUE(qxDlistCurFirst(l));
    // Likewise, stepping back from the first cell returns null and keeps the cursor on 1.
    EXPECT_EQ(qxDlistPreElement(l), nullptr);
    EXPECT_EQ(V(qxDlistCurElement(l)), 1);

    qxDlistList* empty = qxDlistCreate();
    EXPECT_EQ(qxDlistCurElement(empty), nullptr);
    EXPECT_EQ(qxDlistNxtElement(empty), nullptr);
    // In an empty list Head finds no cell, returns null, and leaves the cursor on the head
    // sentinel where it was put.
    qxDlistSetCurrent(empty, &empty->head);
    EXPECT_EQ(qxDlistHead(empty), nullptr);
    EXPECT_EQ(empty->current, &empty->head);    // unchanged
    EXPECT_EQ(qxDlistTail(empty), nullptr);
    EXPECT_FALSE(qxDlistCurFirst(empty));
    EXPECT_FALSE(qxDlistCurLast(empty));
    qxDlistFreeList(empty);
    qxDlistFreeList(l);
}

TEST(qxDlist, SearchingAndMovingTheCurrentCell) {
    qxDlistList* l = make({1, 2, 3, 4});
    qxDlistHead(l);
    // A failed search leaves the cursor where it was (on 1); a successful one moves it to the
    // matching cell.
    EXPECT_EQ(qxDlistSearchFor(l, E(9)), 0);
    EXPECT_EQ(V(qxDlistCurElement(l)), 1);
    EXPECT_EQ(qxDlistSearchFor(l, E(3)), 1);
    EXPECT_EQ(V(qxDlistCurElement(l)), 3);
    // MoveCurToHead relinks the current cell at the front and keeps the cursor on it: {1, 2, 3, 4}
    // with the cursor on 3 becomes {3, 1, 2, 4}.
    qxDlistMoveCurToHead(l);
    EXPECT_EQ(items(l), (Ints{3, 1, 2, 4}));
    EXPECT_TRUE(qxDlistCurFirst(l));

    // above returns 1 when the element is greater than the int the key points to; with key 2, the
    // cell found is 3, the list's first cell, and the cursor moves there.
    auto above = [](const void* key, void* e) { return int(V(e) > *static_cast<const int*>(key)); };
    int two = 2, nine = 9;
    EXPECT_EQ(qxDlistSearchForKey(l, &nine, above), 0);
    EXPECT_EQ(qxDlistSearchForKey(l, &two, above), 1);
    EXPECT_EQ(V(qxDlistCurElement(l)), 3);
    qxDlistFreeList(l);
}

TEST(qxDlist, LoopsVisitInOrderAndStopOnZero) {
    qxDlistList* l = make({1, 2, 3});
    // The recorder is static because the loop functions take plain function pointers, and only a
    // capture-free lambda converts to one.
    static Ints seen;
    // Returning 0 stops a loop; the callback returns 0 only for the element equal to limit.
    auto record = [](void* e, qxWord limit) {
        seen.push_back(int(V(e)));
        return int(V(e) != limit);
    };
    seen.clear();
    // Limit 0 never matches, so all three are visited in order and the loop reports 1 for a
    // finished walk.
    EXPECT_EQ(qxDlistLoop(l, record, 0), 1);
    EXPECT_EQ(seen, (Ints{1, 2, 3}));
    seen.clear();
    // The reverse loop starts at the tail: 3 goes on, 2 equals the limit, so it stops after two
    // visits and returns 0.
    EXPECT_EQ(qxDlistReverseLoop(l, record, 2), 0);
    EXPECT_EQ(seen, (Ints{3, 2}));
    seen.clear();
    // Loop2 hands both extra words to every call: 1*10+1, 2*10+1, 3*10+1.
    EXPECT_EQ(qxDlistLoop2(l, [](void* e, qxWord a, qxWord b) {
        seen.push_back(int(V(e) * a + b));
        return 1;
    }, 10, 1), 1);
    EXPECT_EQ(seen, (Ints{11, 21, 31}));
    seen.clear();
    // Loop3 adds the words 1+2+3=6: element 1 gives 7 and goes on, element 2 gives 8 and returns
    // 0, so 3 is never seen.
    EXPECT_EQ(qxDlistLoop3(l, [](void* e, qxWord a, qxWord b, qxWord c) {
        seen.push_back(int(V(e) + a + b + c));
        return int(V(e) < 2);
    }, 1, 2, 3), 0);
    EXPECT_EQ(seen, (Ints{7, 8}));
    qxDlistFreeList(l);
}

TEST(qxDlist, CopyStopsAtTheFirstNullElement) {
    auto twice = [](void* e) { return E(V(e) * 2); };
    // The middle element is a null pointer, so the copy holds only 1's doubled value.
    qxDlistList* l = make({1, 0, 3});
    qxDlistList* c = qxDlistCopy(l, twice);
    EXPECT_EQ(items(c), (Ints{2}));
    // The source's cursor is left on the null cell where copying stopped, the second cell.
    EXPECT_EQ(l->current, l->head.next->next);  // the last cell visited
    qxDlistFreeList(c);
    qxDlistFreeList(l);

    l = make({1, 2, 3});
    c = qxDlistCopy(l, twice);
    EXPECT_EQ(items(c), (Ints{2, 4, 6}));
    qxDlistFreeList(c);
    qxDlistFreeList(l);

    // An empty list copies to an empty list; copy is never called.
    l = qxDlistCreate();
    // For an empty source the copy function must never run; ADD_FAILURE marks the test failed if
    // it does.
    c = qxDlistCopy(l, [](void*) -> void* {
        ADD_FAILURE() << "copy called";
        return nullptr;
    });
    EXPECT_TRUE(qxDlistEmpty(c));
    qxDlistFreeList(c);
    qxDlistFreeList(l);
}

TEST(qxDlist, SortOrdersByTheComparator) {
    // The difference is negative when a sorts first, zero when equal and positive otherwise.
    auto sub = [](void* a, void* b) { return int(V(a) - V(b)); };
    static const struct {
        Ints in, out;
    } cases[] = {
        {{3, 1, 2}, {1, 2, 3}},
        {{}, {}},
        {{5}, {5}},
        {{2, 2, 1, 1, 3}, {1, 1, 2, 2, 3}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        qxDlistList* l = qxDlistCreate();
        for (int v : c.in) qxDlistAddTail(l, E(v));
        qxDlistSort(l, sub);
        EXPECT_EQ(items(l), c.out);
        qxDlistFreeList(l);
    }

    // Equal elements: the first half's head is taken only when it comes
    // strictly first, so two equal elements swap.
    qxDlistList* l = make({10, 11});
    // The comparator compares tens only, so 10 and 11 count as equal and the sort puts them in
    // swapped order.
    qxDlistSort(l, [](void* a, void* b) { return int(V(a) / 10 - V(b) / 10); });
    EXPECT_EQ(items(l), (Ints{11, 10}));
    qxDlistFreeList(l);

    // A large shuffled list; the cursor stays on its cell.
    std::vector<int> values(2001);
    for (size_t i = 0; i < values.size(); i++) values[i] = int(i) + 1;
    // A fixed seed keeps the shuffle, and so any failure, the same on every run.
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    l = qxDlistCreate();
    for (int v : values) qxDlistAddTail(l, E(v));
    // The cursor is put on 1000's cell; the sort relinks cells rather than replacing them, so
    // afterwards the same pointer is current and the next step gives 1001.
    qxDlistSearchFor(l, E(1000));
    qxDlistCell* cur = l->current;
    qxDlistSort(l, sub);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(items(l), values);
    EXPECT_EQ(l->current, cur);
    EXPECT_EQ(V(qxDlistNxtElement(l)), 1001);
    qxDlistFreeList(l);
}

TEST(qxDlist, MovingCellsBetweenLists) {
    // In each name the first letter says which end of src the cell leaves and the second which end
    // of dst it joins: "th" takes 3 from src's tail to dst's head.
    typedef void (*Move)(qxDlistList*, qxDlistList*);
    static const struct {
        const char* name;
        Move move;
        Ints src, dst;
    } cases[] = {
        {"hh", qxDlistMovhh, {2, 3}, {1, 7, 8}},
        {"ht", qxDlistMovht, {2, 3}, {7, 8, 1}},
        {"th", qxDlistMovth, {1, 2}, {3, 7, 8}},
        {"tt", qxDlistMovtt, {1, 2}, {7, 8, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxDlistList* src = make({1, 2, 3});
        qxDlistList* dst = make({7, 8});
        // The cursors sit on cells that no move touches (2 in src, 7 in dst), so the checks below
        // prove a move leaves other cursors alone.
        qxDlistSearchFor(src, E(2));
        qxDlistHead(dst);
        c.move(src, dst);
        EXPECT_EQ(items(src), c.src);
        EXPECT_EQ(items(dst), c.dst);
        EXPECT_EQ(V(qxDlistCurElement(src)), 2);
        EXPECT_EQ(V(qxDlistCurElement(dst)), 7);
        // Moving from an empty list does nothing.
        qxDlistList* empty = qxDlistCreate();
        // A move from an empty list leaves dst as it was and src still empty.
        c.move(empty, dst);
        EXPECT_EQ(items(dst), c.dst);
        EXPECT_TRUE(qxDlistEmpty(empty));
        qxDlistFreeList(empty);
        qxDlistFreeList(src);
        qxDlistFreeList(dst);
    }

    // Moving src's current cell takes the cursor off it, never into dst.
    qxDlistList* src = make({1, 2});
    qxDlistList* dst = make({7});
    qxDlistHead(src);
    // src's cursor was on the moved cell 1; it is left on src's head sentinel, so CurElement gives
    // null and the next step gives 2.
    qxDlistMovht(src, dst);
    EXPECT_EQ(qxDlistCurElement(src), nullptr);
    EXPECT_EQ(V(qxDlistNxtElement(src)), 2);
    qxDlistDelCurrent(src);
    EXPECT_EQ(items(src), Ints{});
    EXPECT_EQ(items(dst), (Ints{7, 1}));

    // Rotating within one list.
    qxDlistList* r = make({1, 2, 3});
    // Moving the head to the tail of the same list rotates it: {1, 2, 3} becomes {2, 3, 1}.
    qxDlistMovht(r, r);
    EXPECT_EQ(items(r), (Ints{2, 3, 1}));
    qxDlistFreeList(r);
    qxDlistFreeList(src);
    qxDlistFreeList(dst);
}

TEST(qxDlist, MoveAllEmptiesTheSource) {
    qxDlistList* dst = make({1});
    qxDlistList* src = make({2, 3});
    qxDlistTail(src);
    // src's cells are appended after dst's; dst's cursor stays on 1, where make left it, and src's
    // cursor is cleared.
    qxDlistMoveAll(dst, src);
    EXPECT_EQ(items(dst), (Ints{1, 2, 3}));
    EXPECT_EQ(V(qxDlistCurElement(dst)), 1);
    EXPECT_EQ(qxDlistSize(src), 0);
    EXPECT_EQ(qxDlistCurElement(src), nullptr);
    // qxDlistTail set the backward direction on src, and emptying src leaves that flag clear.
    EXPECT_EQ(src->flags & qxDlistForward, 0);  // the direction stays
    // Moving an empty list and moving a list into itself both leave dst unchanged.
    qxDlistMoveAll(dst, src);
    qxDlistMoveAll(dst, dst);
    EXPECT_EQ(items(dst), (Ints{1, 2, 3}));
    // An emptied src can still take cells and be moved again.
    qxDlistAddTail(src, E(4));
    qxDlistMoveAll(dst, src);
    EXPECT_EQ(items(dst), (Ints{1, 2, 3, 4}));
    qxDlistFreeList(src);
    qxDlistFreeList(dst);
}

TEST(qxDlist, DestroyListFreesEachElementInOrder) {
    qxDlistList* l = make({1, 2, 3});
    static Ints freed;
    freed.clear();
    // The free procedure gets each element from head to tail with the extra word, so 1, 2, 3
    // arrive as 101, 102, 103.
    qxDlistDestroyList(l, [](void* e, qxWord arg) { freed.push_back(int(V(e) + arg)); }, 100);
    EXPECT_EQ(freed, (Ints{101, 102, 103}));
    // The dummy procedure frees nothing.
    qxDlistDestroyList(make({1}), qxDummyProcAs<qxDlistFreeProc>(), 0);
}

TEST(qxDlist, PoolsRecycleCellsAndRecords) {
    // Purging first empties both pools, so the counts start at 0 whatever earlier tests freed.
    qxDlistPurge();
    EXPECT_EQ(qxDlist_PoolCells(), 0);
    EXPECT_EQ(qxDlist_PoolLists(), 0);

    // The first list freed becomes the cell pool with its cells.
    qxDlistList* a = make({1, 2, 3});
    // a's three cells all go to the cell pool.
    qxDlistFreeList(a);
    EXPECT_EQ(qxDlist_PoolCells(), 3);

    // The next one gives its cells in one splice; its record becomes the
    // list pool, and the one after that goes into it.
    qxDlistList* b = make({1, 2});       // takes two pooled cells
    // b takes two of the three pooled cells, leaving one.
    EXPECT_EQ(qxDlist_PoolCells(), 1);
    qxDlistList* c = qxDlistCreate();
    qxDlistFreeList(b);
    // Freeing b returns its two cells, making 3; its record becomes the list pool itself, so the
    // pool holds no lists yet.
    EXPECT_EQ(qxDlist_PoolCells(), 3);
    EXPECT_EQ(qxDlist_PoolLists(), 0);
    qxDlistFreeList(c);
    EXPECT_EQ(qxDlist_PoolLists(), 1);
    // Freeing c puts it in the list pool (1), and one pooled cell is used to hold it there, so the
    // cell count drops from 3 to 2.
    EXPECT_EQ(qxDlist_PoolCells(), 2);   // one held c in the list pool

    // Create hands the pooled record out again, empty and without cursor.
    qxDlistList* d = qxDlistCreate();
    EXPECT_EQ(d, c);
    EXPECT_EQ(qxDlist_PoolLists(), 0);
    // Taking c back out of the list pool frees its holding cell, so the cell count returns to 3.
    EXPECT_EQ(qxDlist_PoolCells(), 3);
    EXPECT_TRUE(qxDlistEmpty(d));
    EXPECT_EQ(d->current, nullptr);
    EXPECT_EQ(qxDlistCurElement(d), nullptr);
    // The reused record is reset to the forward direction, as a new list would be.
    EXPECT_EQ(d->flags & qxDlistForward, qxDlistForward);
    qxDlistAddTail(d, E(5));
    EXPECT_EQ(items(d), (Ints{5}));

    // After a purge the pools come back on demand.
    qxDlistFreeList(d);
    qxDlistPurge();
    EXPECT_EQ(qxDlist_PoolCells(), 0);
    EXPECT_EQ(qxDlist_PoolLists(), 0);
    qxDlistList* e = make({1});
    // After the purge a new cell pool is made on demand, and RemHead returns the cell to it.
    EXPECT_EQ(V(qxDlistRemHead(e)), 1);
    EXPECT_EQ(qxDlist_PoolCells(), 1);
    qxDlistFreeList(e);
    // The final purge leaves the pools empty for any later test.
    qxDlistPurge();
}

TEST(qxDlist, CountHoldsMoreThan32767Elements) {
    qxDlistList* l = qxDlistCreate();
    // 40000 is above 32767, so a count kept in a 16-bit signed field would wrap.
    for (int i = 1; i <= 40000; i++) qxDlistAddTail(l, E(i));
    EXPECT_EQ(qxDlistSize(l), 40000);
    EXPECT_FALSE(qxDlistEmpty(l));
    // ASSERT_EQ stops at the first wrong element instead of reporting up to 40000 failures.
    for (int i = 1; i <= 40000; i++) ASSERT_EQ(V(qxDlistRemHead(l)), i);
    EXPECT_TRUE(qxDlistEmpty(l));
    qxDlistFreeList(l);
}
