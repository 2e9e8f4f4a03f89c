// Intrusive list primitives.

#include "qxList.h"
#include "qxMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// link comes first, so an Item's address is its node's address; names() and the sort check cast
// between the two on that basis.
struct Item {
    qxListNode link;
    int key;
    char name;
};

// The list as "name" letters, checking the previous pointers on the way.
std::string names(void* list, bool doubly) {
    std::string out;
    qxListNode* prev = nullptr;
    for (Item* i = static_cast<Item*>(list); i; i = reinterpret_cast<Item*>(i->link.next)) {
        // The head's prev must be null, and each later prev must be the node before. A mismatch
        // returns the letters read so far.
        if (doubly && i->link.prev != prev) return "bad prev at " + out;
        out += i->name;
        prev = &i->link;
    }
    return out;
}

// Keys in these tests are small, so the difference cannot overflow. A negative, zero or positive
// result puts a before, level with or after b.
int byKey(void* a, void* b) {
    return static_cast<Item*>(a)->key - static_cast<Item*>(b)->key;
}

}  // namespace

TEST(qxList, SinglyLinked) {
    Item a{{}, 0, 'a'}, b{{}, 0, 'b'}, c{{}, 0, 'c'}, stranger{{}, 0, 'x'};
    void* list = nullptr;
    // A null position inserts at the head and returns the new head: c, then a before it, then b
    // after a gives "abc".
    list = qxListSins(&c, nullptr, list);
    list = qxListSins(&a, nullptr, list);
    list = qxListSins(&b, &a, list);
    EXPECT_EQ(names(list, false), "abc");
    EXPECT_EQ(qxListSize(list), 3);
    EXPECT_EQ(qxListLast(list), &c);
    EXPECT_EQ(qxListPrev(&c, list), &b);
    EXPECT_EQ(qxListPrev(&a, list), nullptr);
    EXPECT_EQ(qxListSdel(&stranger, list), list);   // not in the list: unchanged
    EXPECT_EQ(names(list, false), "abc");
    list = qxListSdel(&a, list);                     // the first: the second leads
    EXPECT_EQ(list, &b);
    // Deleting a node also clears its next pointer.
    EXPECT_EQ(a.link.next, nullptr);
    list = qxListSdel(&c, list);
    EXPECT_EQ(names(list, false), "b");
    EXPECT_EQ(qxListLast(nullptr), nullptr);
    EXPECT_EQ(qxListSize(nullptr), 0);
}

TEST(qxList, DoublyLinked) {
    Item a{{}, 0, 'a'}, b{{}, 0, 'b'}, c{{}, 0, 'c'};
    void* list = nullptr;
    list = qxListDins(&a, nullptr, list);
    // c after a, then b after a, pushes c along: "abc".
    list = qxListDins(&c, &a, list);
    list = qxListDins(&b, &a, list);
    EXPECT_EQ(names(list, true), "abc");
    list = qxListDdel(&c, list);                     // the last: b ends the list
    EXPECT_EQ(b.link.next, nullptr);
    EXPECT_EQ(c.link.next, nullptr);
    EXPECT_EQ(c.link.prev, nullptr);
    list = qxListDdel(&a, list);
    EXPECT_EQ(list, &b);
    EXPECT_EQ(names(list, true), "b");
    list = qxListDdel(&b, list);
    EXPECT_EQ(list, nullptr);
}

TEST(qxList, MergeSortTakesSecondHalfFirstOnTies) {
    // Keys and names; equal keys show which half the sort took first.
    struct Case {
        std::vector<int> keys;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{5}, "a"},
        {{2, 1}, "ba"},
        {{1, 1}, "ba"},
        {{3, 1, 2}, "bca"},
        {{1, 1, 1}, "cba"},         // halves [a b] [c]
        {{4, 3, 2, 1, 0}, "edcba"},
        {{1, 2, 1, 2, 1, 2}, "ecafdb"},
    };
    for (const auto& c : cases) {
        std::vector<Item> items(c.keys.size());
        void* list = nullptr;
        // Counting down and inserting at the head leaves the list in index order, with a first.
        for (size_t i = items.size(); i-- > 0;) {
            items[i].key = c.keys[i];
            items[i].name = char('a' + i);
            list = qxListSins(&items[i], nullptr, list);
        }
        // For {1,2,1,2,1,2} the halves [a b c] and [d e f] sort to "cab" and "efd". Merging takes
        // e before c on the tie of ones, then c and a; f comes before b on a tie, then d before b,
        // giving "ecafdb".
        void* sorted = qxListDsort(list, byKey);
        EXPECT_EQ(names(sorted, true), c.expected) << "case " << c.expected;
        // The result must also be in non-decreasing key order; nodes are passed to byKey as items
        // because link leads each Item.
        for (qxListNode* n = static_cast<qxListNode*>(sorted); n && n->next; n = n->next)
            EXPECT_LE(byKey(n, n->next), 0);
    }
}

static int freed;
// Counts each node handed over before freeing it.
static void countFree(void* node) {
    freed++;
    qxMemFree(node);
}

TEST(qxList, FreeingEveryNode) {
    void* list = nullptr;
    for (int i = 0; i < 4; i++) list = qxListSins(qxMemCalloc(1, sizeof(Item), "node"), nullptr, list);
    freed = 0;
    // Each of the four nodes reaches the callback once.
    qxListFreeGeneral(list, countFree);
    EXPECT_EQ(freed, 4);
    list = nullptr;
    for (int i = 0; i < 4; i++) list = qxListSins(qxMemCalloc(1, sizeof(Item), "node"), nullptr, list);
    qxListFree(list);   // the sanitizer build checks that nothing is left
}
