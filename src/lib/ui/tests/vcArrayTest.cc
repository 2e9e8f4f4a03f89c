// Two-dimensional arrays: growth by rows and by columns with the move
// hook, the fill position, row moves, and positions that must be refused.

#include "vcArray.h"
#include "vcTestUtil.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Every (old, new) pair the hook heard.
struct Moves {
    // Filled in the order the hook was called.
    std::vector<std::pair<void*, void*>> seen;
};

// The hook's data word is the Moves pointer, registered cast to qxWord.
static void recordMove(qxWord data, void* from, void* to) {
    reinterpret_cast<Moves*>(data)->seen.emplace_back(from, to);
}

static int at(vcArray* a, int r, int c) {
    return *static_cast<int*>(vcArrayGet(a, r, c));
}

TEST(vcArray, GrowingByRowsKeepsEntriesAndZeroesTheNewRows) {
    vcArray* a = vcArrayCreate(2, 1, sizeof(int));
    int one = 1, two = 2;
    vcArraySet(a, 0, 0, &one);
    vcArraySet(a, 1, 0, &two);
    // Reaching row 5 of a two-row array grows it to 5 + 1 = 6 rows. The column count is left at 1.
    vcArrayGet(a, 5, 0);
    int rows = -1, columns = -1;
    vcArrayDimensions(a, &rows, &columns);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(at(a, 0, 0), 1);
    EXPECT_EQ(at(a, 1, 0), 2);
    for (int r = 2; r <= 5; r++) EXPECT_EQ(at(a, r, 0), 0) << r;
    vcArrayDestroy(a, qxDummyProcAs<vcArrayFreeProc>());
}

TEST(vcArray, GrowingByColumnsRebuildsTheBlockAndTellsTheHook) {
    vcArray* a = vcArrayCreate(2, 2, sizeof(int));
    // i / 2 and i % 2 fill the array in row order: entry i goes to row i / 2, column i % 2.
    for (int i = 0; i < 4; i++) vcArraySet(a, i / 2, i % 2, &i);
    Moves moves;
    vcArrayMoveNotify(a, recordMove, reinterpret_cast<qxWord>(&moves));
    std::vector<void*> before;
    for (int i = 0; i < 4; i++) before.push_back(vcArrayGet(a, i / 2, i % 2));
    // Reaching column 3 widens every row to 4 columns. Each of the 4 old entries moves, and the
    // hook hears each one in row order with its old and new address. Columns 2 and 3 start as
    // zero.
    vcArrayGet(a, 0, 3);
    int rows, columns;
    vcArrayDimensions(a, &rows, &columns);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 4);
    ASSERT_EQ(moves.seen.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(moves.seen[i].first, before[i]);
        EXPECT_EQ(moves.seen[i].second, vcArrayGet(a, i / 2, i % 2));
        EXPECT_EQ(at(a, i / 2, i % 2), i);
    }
    EXPECT_EQ(at(a, 0, 2), 0);
    EXPECT_EQ(at(a, 1, 3), 0);
    vcArrayDestroy(a, nullptr);
}

TEST(vcArray, DimensionsStoresOnlyThroughTheGivenPointers) {
    vcArray* a = vcArrayCreate(3, 7, 1);
    int columns = 0;
    vcArrayDimensions(a, nullptr, &columns);
    EXPECT_EQ(columns, 7);
    int rows = 0;
    vcArrayDimensions(a, &rows, nullptr);
    EXPECT_EQ(rows, 3);
    vcArrayDestroy(a, nullptr);
}

// The fill position advances before each copy: from (0, 0) the first
// entry goes to column 1, or to row 1 of a one-column array.
TEST(vcArray, AddAdvancesBeforeStoring) {
    vcArray* wide = vcArrayCreate(1, 3, sizeof(int));
    // From (0, 0) the values 1 and 2 go to columns 1 and 2, then the position wraps: 3 goes to (1,
    // 0) and 4 to (1, 1). Cell (0, 0) is never written.
    for (int v = 1; v <= 4; v++) vcArrayAdd(wide, &v);
    EXPECT_EQ(at(wide, 0, 0), 0);
    EXPECT_EQ(at(wide, 0, 1), 1);
    EXPECT_EQ(at(wide, 0, 2), 2);
    EXPECT_EQ(at(wide, 1, 0), 3);
    EXPECT_EQ(at(wide, 1, 1), 4);
    vcArrayDestroy(wide, nullptr);

    // With zero rows and one column, the first advance goes to row 1, so a single Add leaves two
    // rows.
    vcArray* narrow = vcArrayCreate(0, 1, sizeof(int));
    int v = 9;
    vcArrayAdd(narrow, &v);
    int rows;
    vcArrayDimensions(narrow, &rows, nullptr);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(at(narrow, 1, 0), 9);
    vcArrayDestroy(narrow, nullptr);
}

// Deleting row 1 of four and opening two rows at 1, as the callers do.
TEST(vcArray, MoveShiftsRowsAndTellsTheHookOfEachEntry) {
    vcArray* a = vcArrayCreate(4, 2, sizeof(int));
    for (int i = 0; i < 8; i++) vcArraySet(a, i / 2, i % 2, &i);
    Moves moves;
    vcArrayMoveNotify(a, recordMove, reinterpret_cast<qxWord>(&moves));
    // Arguments are (from, to, count): rows 2 and 3 are copied onto rows 1 and 2, giving 0 1 / 4 5
    // / 6 7. That is 2 rows × 2 columns = 4 hook calls.
    vcArrayMove(a, 2, 1, 2);   // delete row 1
    EXPECT_EQ(moves.seen.size(), 4u);
    EXPECT_EQ(moves.seen[0].first, vcArrayGet(a, 2, 0));
    EXPECT_EQ(moves.seen[0].second, vcArrayGet(a, 1, 0));
    std::vector<int> want = {0, 1, 4, 5, 6, 7};
    for (int i = 0; i < 6; i++) EXPECT_EQ(at(a, i / 2, i % 2), want[i]) << i;

    vcArrayMoveNotify(a, qxDummyProcAs<vcArrayMoveProc>(), 0);
    moves.seen.clear();
    // Rows 1 to 3 (4 5 / 6 7 / 6 7, since row 3 was left as it was) are copied to rows 3 to 5.
    // That needs 6 rows: row 3 becomes 4 5, and rows 4 and 5 become 6 7.
    vcArrayMove(a, 1, 3, 3);   // open two rows at 1: the array grows to 6 rows
    int rows;
    vcArrayDimensions(a, &rows, nullptr);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(at(a, 3, 0), 4);
    EXPECT_EQ(at(a, 4, 1), 7);
    EXPECT_EQ(at(a, 5, 0), 6);
    EXPECT_TRUE(moves.seen.empty());
    vcArrayDestroy(a, nullptr);
}

TEST(vcArray, DestroyVisitsEveryEntryRowByRow) {
    // Static, so the lambda passed to vcArrayDestroy can reach it without a capture.
    static std::vector<int> visited;
    visited.clear();
    vcArray* a = vcArrayCreate(2, 2, sizeof(int));
    for (int i = 0; i < 4; i++) vcArraySet(a, i / 2, i % 2, &i);
    // The lambda captures nothing, so it converts to the plain free procedure. It sees the entries
    // in row order: 0, 1, 2, 3.
    vcArrayDestroy(a, [](void* entry) { visited.push_back(*static_cast<int*>(entry)); });
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
}

// A negative position would pass "r < rows" and reach before the block;
// an overflowing size would wrap.  Both are refused and change nothing.
TEST(vcArray, NegativeOrOverflowingRequestsAreRefused) {
    vcArray* a = vcArrayCreate(2, 2, sizeof(int));
    int v = 5;
    vcArraySet(a, 1, 1, &v);
    struct Case {
        const char* what;
        // A plain function pointer: each case's lambda must be captureless.
        void (*op)(vcArray*);
        const char* error;
    } cases[] = {
        {"get row -1", [](vcArray* x) { vcArrayGet(x, -1, 0); }, "E1360"},
        {"get column -1", [](vcArray* x) { vcArrayGet(x, 0, -1); }, "E1360"},
        {"set row -3", [](vcArray* x) { int w = 1; vcArraySet(x, -3, 1, &w); }, "E1360"},
        {"move from -1", [](vcArray* x) { vcArrayMove(x, -1, 0, 1); }, "E1360"},
        {"move to -1", [](vcArray* x) { vcArrayMove(x, 0, -1, 1); }, "E1360"},
        {"move count -1", [](vcArray* x) { vcArrayMove(x, 0, 1, -1); }, "E1361"},
        {"huge row", [](vcArray* x) { vcArrayGet(x, INT32_MAX, 0); }, "E1362"},
        {"huge shape", [](vcArray* x) { vcArrayGet(x, 1 << 30, 1 << 20); }, "E1362"},
    };
    for (const Case& c : cases) {
        // Each refusal is checked by its code. The loop body then confirms that the shape and the
        // entry (1, 1) are unchanged.
        EXPECT_EQ(FailureOf([&] { c.op(a); }), c.error) << c.what;
        int rows, columns;
        vcArrayDimensions(a, &rows, &columns);
        EXPECT_EQ(rows, 2) << c.what;
        EXPECT_EQ(columns, 2) << c.what;
        EXPECT_EQ(at(a, 1, 1), 5) << c.what;
    }
    EXPECT_EQ(FailureOf([] { vcArrayCreate(-1, 2, 4); }), "E1362");
    // 2^30 × 2^30 entries of 8 bytes comes to 2^63 bytes, so the total size would wrap.
    EXPECT_EQ(FailureOf([] { vcArrayCreate(1 << 30, 1 << 30, 8); }), "E1362");
    vcArrayDestroy(a, nullptr);
}
