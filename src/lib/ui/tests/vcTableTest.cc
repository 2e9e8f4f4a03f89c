// The table without a display: the model (cells, rows, columns, growth,
// failures), its script interface, and the geometry (fold, distribution,
// placement, hiding, centring, aligned groups) with children of a probe
// facility whose size is given.

#include "vcBorder.h"
#include "vcArrow.h"
#include "vcButton.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcVScroll.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcTableScroll.h"
#include "vcTestUtil.h"
#include "vcWidget.h"
#include "vcZb.h"

#include "vscmEnv.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A probe child: the size its "_Size" reports.
struct Probe {
    // Fields run minimum, ideal, maximum per axis, but vgSizeSet takes ideal first, then minimum,
    // then maximum, so probeSize reorders them.
    int minW, idealW, maxW, minH, idealH, maxH;
};

// The probe facility's data is a pointer to a heap Probe, held under this typespec in the
// callbacks below.
constinit qxTypespec probeTS = {"ProbeVT", &qxPointerNoAllocTB, nullptr, 1};
// A new facility is created in each SetUp, and its callbacks are registered on its environment
// there.
vcFacility* probeFacV;

// Reports the stored Probe as the child's size, ignoring the region and brastile.
void probeSize(Probe* p, vgSize* s, vcRegion*, vcBrastile*) {
    vgSizeSet(s, p->idealW, p->idealH, p->minW, p->minH, p->maxW, p->maxH);
}
// Deletes the Probe that probe() allocated with new.
void probeClose(Probe* p) {
    delete p;
}
const vscmCallbackRec probeRows[] = {
    {vcScriptFn<probeSize>, "_Size", qxVoidVT, 4, {&probeTS, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<probeClose>, "_Close", qxVoidVT, 1, {&probeTS}},
};

// Copies the size to the heap and hands its address to the facility as the region's data word.
vcRegion* probe(const char* name, Probe size) {
    qxWord v = reinterpret_cast<qxWord>(new Probe(size));
    return vcRegionAlloc(name, probeFacV, &v, 0);
}

// Passed to vcRegionTestInit; ColumnAndRowSettings switches its ui field to test the Motif border
// rule.
vcBrastile shellV;

// Returns a data word of 0 for any arguments; ScriptInterface registers it as the border
// facility's "_Create" so a border region can be made from script.
qxWord borderStandIn(vscmSexp, vcRegion*) {
    return 0;
}

// The area of a region as "x1,y1,x2,y2".
std::string area(vcRegion* r) {
    const vgRect* a = vcRegionArea(r);
    return std::to_string(a->x1) + "," + std::to_string(a->y1) + "," + std::to_string(a->x2) +
           "," + std::to_string(a->y2);
}

}  // namespace

// What a table scrolled in a viewport needs.
static void vcScrollTestModules() {
    // Called from SetUp after the table and border modules, so every test can scroll a table in a
    // viewport.
    vcSteelInit();
    vcRubberInit();
    vcButtonInit();
    vcArrowInit();
    vcSliderInit();
    vcVScrollInit();
    vcScrollInit();
}

class vcTableTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcTableInit();
        vcBorderInit();
        vcScrollTestModules();
        probeFacV = vcFacCreate("vcProbe", &probeTS);
        for (const vscmCallbackRec& row : probeRows) vscmRegisterCallback(vcFacEnv(probeFacV), &row);
    }
    void TearDown() override {
        // Each held table is destroyed, and then the test's reference to it is freed.
        for (vcRegion* r : held) vcRegionDestroy(r), vcRegionFree(r);
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A table owned by the test.
    vcRegion* table(int rows, int cols) {
        // vcRegionCopy gives the test its own reference, which TearDown releases.
        held.push_back(vcRegionCopy(vcTableCreate("t", rows, cols)));
        return held.back();
    }
    std::vector<vcRegion*> held;
};

TEST_F(vcTableTest, ShapesGrowAsCellsAreFilled) {
    vcRegion* t = table(0, 0);
    int rows = 0, cols = 0;
    vcTableDimensions(t, &rows, &cols);
    // The product packs rows and columns into one number: 11 means a table asked for with 0 by 0
    // still has one row and one column.
    EXPECT_EQ(rows * 10 + cols, 11);
    // Five children into two columns: the third row is made on demand.
    vcRegion* t2 = table(1, 2);
    std::vector<vcRegion*> kids;
    for (int i = 0; i < 5; i++) {
        kids.push_back(probe("p", {1, 1, 1, 1, 1, 1}));
        vcTableAdd(t2, kids.back());
    }
    // Add fills row by row, so the fifth child in two columns opens row 2.
    const int want[5][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    for (int i = 0; i < 5; i++) EXPECT_EQ(vcTableGet(t2, want[i][0], want[i][1]), kids[i]);
    EXPECT_EQ(vcTableGet(t2, 2, 1), nullptr);
    vcTableDimensions(t2, &rows, &cols);
    EXPECT_EQ(rows * 10 + cols, 32);
    // A cell beyond the rows: new rows with the spacing border, centred.
    vcRegion* t3 = table(1, 1);
    vcTableSet(t3, 5, 0, probe("p", {1, 1, 1, 1, 1, 1}));
    vcTable* rec = vcTable_Of(t3);
    // Setting row 5 in a one-row table makes rows 1 to 5, giving 6 in all.
    ASSERT_EQ(rec->rows, 6);
    // Each new row gets the spacing border 1, 3, 101, while row 0 keeps an ideal border of 0.
    EXPECT_EQ(rec->rowLines[5].border.minHeight, 1);
    EXPECT_EQ(rec->rowLines[5].border.idealHeight, 3);
    EXPECT_EQ(rec->rowLines[5].border.maxHeight, 101);
    EXPECT_EQ(rec->rowLines[5].align, vgAlignMiddleCenter);
    EXPECT_EQ(rec->rowLines[0].border.idealHeight, 0);
    // A cell beyond the columns grows both.
    vcTableSet(t3, 1, 3, nullptr);
    EXPECT_EQ(rec->cols, 4);
    EXPECT_EQ(rec->rows, 6);
    EXPECT_EQ(rec->colLines[3].border.idealWidth, 3);
}

TEST_F(vcTableTest, RowsInsertAndDeleteKeepingAtLeastOne) {
    vcRegion* t = table(2, 1);
    vcRegion* a = probe("a", {1, 1, 1, 1, 1, 1});
    vcRegion* b = probe("b", {1, 1, 1, 1, 1, 1});
    vcTableSet(t, 0, 0, a);
    vcTableSet(t, 1, 0, b);
    // Two empty rows go in before row 1, which moves b from row 1 to row 3.
    vcTableInsertRows(t, 1, 2);
    vcTable* rec = vcTable_Of(t);
    EXPECT_EQ(rec->rows, 4);
    EXPECT_EQ(vcTableGet(t, 0, 0), a);
    EXPECT_EQ(vcTableGet(t, 1, 0), nullptr);
    EXPECT_EQ(vcTableGet(t, 2, 0), nullptr);
    EXPECT_EQ(vcTableGet(t, 3, 0), b);
    // After the insert, the next Add position reads row 1, column 0.
    EXPECT_EQ(rec->addRow * 10 + rec->addCol, 10);
    vcTableInsertRows(t, 99, 1);   // beyond the end: appended
    EXPECT_EQ(rec->rows, 5);
    // The extra reference keeps b alive after its row is deleted, so its parent and count can be
    // checked.
    vcRegion* held = vcRegionCopy(b);
    // This removes rows 1 to 3, including b's row 3, and leaves 2 rows.
    vcTableDeleteRows(t, 1, 3);
    EXPECT_EQ(rec->rows, 2);
    EXPECT_EQ(vcTableGet(t, 1, 0), nullptr);
    EXPECT_EQ(vcRegionParent(b), nullptr);   // released with its row
    EXPECT_EQ(b->refCount, 1);
    vcRegionFree(held);
    EXPECT_EQ(rec->spareRows, 3);
    // Deleting every row still leaves one empty row, and the Add position returns to 0, 0.
    vcTableDeleteRows(t, 0, 2);
    EXPECT_EQ(rec->rows, 1);
    EXPECT_EQ(vcTableGet(t, 0, 0), nullptr);
    EXPECT_EQ(rec->addRow * 10 + rec->addCol, 0);
    EXPECT_EQ(vcRegionParent(t) == nullptr, true);
    // Failures change nothing.
    EXPECT_EQ(FailureOf([&] { vcTableInsertRows(t, -1, 1); }), "E0");
    EXPECT_EQ(FailureOf([&] { vcTableDeleteRows(t, -1, 1); }), "E0");
    EXPECT_EQ(FailureOf([&] { vcTableDeleteRows(t, 0, 2); }), "E0");
    vcTableDeleteRows(t, 0, 0);
    EXPECT_EQ(rec->rows, 1);
}

TEST_F(vcTableTest, OutOfRangeAndWrongTypeFailWithoutChanges) {
    vcRegion* t = table(2, 3);
    std::string text;
    // Runs fn, catches any error, and returns its text; disposing the error keeps the next call
    // from seeing it.
    auto failure = [&](auto fn) {
        std::string got;
        qxExTry(qxExAll, [&] { fn(); }, [&] {
            got = qxErrText(qxExErrV);
            qxExDispose();
        });
        return got;
    };
    EXPECT_EQ(failure([&] { vcTableGet(t, 2, 0); }),
              "vcTableGet: row=2,col=0 out of range 2,3 for table t");
    // Set, Col and Row report range errors under vcTableGet's name, and the axis not given shows
    // as 0.
    EXPECT_EQ(failure([&] { vcTableSet(t, -1, 0, nullptr); }),
              "vcTableGet: row=-1,col=0 out of range 2,3 for table t");
    EXPECT_EQ(failure([&] { vcTableSet(t, 0, -5, nullptr); }),
              "vcTableGet: row=0,col=-5 out of range 2,3 for table t");
    EXPECT_EQ(failure([&] { vcTableCol(t, -2, 0, 0, 0, 0, 5); }),
              "vcTableGet: row=0,col=-2 out of range 2,3 for table t");
    // Row -2 fails here, although row -1 is accepted elsewhere, as in ColumnAndRowSettings.
    EXPECT_EQ(failure([&] { vcTableRow(t, -2, 0, 0, 0, 0, 5); }),
              "vcTableGet: row=-2,col=0 out of range 2,3 for table t");
    // Sizes beyond 32 bits or beyond what a table holds.
    EXPECT_EQ(failure([&] { vcTableSet(t, 0x7fffffffL, 0, nullptr); }),
              "vcTableGet: row=2147483647,col=0 out of range 2,3 for table t");
    EXPECT_EQ(failure([&] { vcTableSet(t, 5000, 5000, nullptr); }),
              "vcTableGet: row=5000,col=5000 out of range 2,3 for table t");
    // A huge insert count fails through the same range check.
    EXPECT_EQ(failure([&] { vcTableInsertRows(t, 0, 0x7fffffffL); }).substr(0, 11), "vcTableGet:");
    int rows, cols;
    vcTableDimensions(t, &rows, &cols);
    // 23 means the table is still 2 by 3 after every failure above.
    EXPECT_EQ(rows * 10 + cols, 23);
    // A table operation on a border region names the table's typespec.
    qxWord v = 0;
    vcRegion* b = vcRegionCopy(vcRegionAlloc("edge", vcBorderFacV, &v, 0));
    // The error names the expected typespec, the facility and the region.
    EXPECT_EQ(failure([&] { vcTableAdd(b, nullptr); }),
              "Region data of vcTableVT expected (facility vcBorder, region edge).");
    vcRegionDestroy(b);
    vcRegionFree(b);
    // A table cannot hold its own ancestor.
    vcRegion* inner = vcTableCreate("inner", 1, 1);
    vcTableSet(t, 0, 0, inner);
    // inner is already inside t, so storing t in inner would make t its own ancestor; the call
    // fails and inner's cell stays empty.
    EXPECT_EQ(FailureOf([&] { vcTableSet(inner, 0, 0, t); }), "E1325");
    EXPECT_EQ(vcTableGet(inner, 0, 0), nullptr);
}

TEST_F(vcTableTest, ColumnAndRowSettings) {
    vcRegion* t = table(1, 1);
    vcTable* rec = vcTable_Of(t);
    // Column 0 has no border before it: kind becomes Invisible and the border 0, but the alignment
    // is kept and an alignment pass is marked pending.
    vcTableCol(t, 0, vcTableVisible, 7, 8, 9, vgAlignUpperLeft);
    EXPECT_EQ(rec->colLines[0].align, vgAlignUpperLeft);
    EXPECT_EQ(rec->colLines[0].kind, vcTableInvisible);
    EXPECT_EQ(rec->colLines[0].border.idealWidth, 0);
    EXPECT_TRUE(rec->flagsB & vcTableAlignPending);
    // Setting column 2 grows the table to 3 columns; the border 1, 2, 3 packs to 123.
    vcTableCol(t, 2, vcTableVisible, 1, 2, 3, vgAlignMiddleCenter);   // grows the columns
    EXPECT_EQ(rec->cols, 3);
    EXPECT_EQ(rec->colLines[2].border.minWidth * 100 + rec->colLines[2].border.idealWidth * 10 +
                  rec->colLines[2].border.maxWidth,
              123);
    EXPECT_EQ(rec->colLines[1].border.idealWidth, 3);   // untouched: the spacing
    shellV.ui = vcUiMotif;
    // Row -1 leaves row 0's border at 0.
    vcTableRow(t, -1, vcTableVisible, 1, 2, 3, vgAlignLowerRight);
    EXPECT_EQ(rec->rowLines[0].border.idealHeight, 0);
    // Under Motif a visible row border comes out one more than asked for, 2, 3, 4, while an
    // invisible one keeps the 2 given.
    vcTableRow(t, 1, vcTableVisible, 1, 2, 3, vgAlignMiddleCenter);
    EXPECT_EQ(rec->rowLines[1].border.minHeight * 100 + rec->rowLines[1].border.idealHeight * 10 +
                  rec->rowLines[1].border.maxHeight,
              234);
    vcTableRow(t, 1, vcTableInvisible, 1, 2, 3, vgAlignMiddleCenter);
    EXPECT_EQ(rec->rowLines[1].border.idealHeight, 2);
    // Sets ui back to vcUiOpenLook for the tests after this one.
    shellV.ui = vcUiOpenLook;
}

TEST_F(vcTableTest, ScriptInterface) {
    EXPECT_EQ(Script("t := vcTable.Create (\"grid\", 0, 2);"), "#<vcRegionVT grid>");
    EXPECT_EQ(Script("vcRegion.Data (t, vcTableVT);"), "#<vcTableVT grid>");
    EXPECT_EQ(Script("vcTable.Get (t, 0, 1);"), "nil");
    // s goes into cell (0, 0) by Add and into (3, 1) by Set, which grows the table to 4 rows.
    Script("s := vcTable.Create (\"inner\", 1, 1); vcTable.Add (t, s); vcTable.Set (t, 3, 1, s);");
    EXPECT_EQ(Script("vcTable.Get (t, 3, 1);"), "#<vcRegionVT inner>");
    EXPECT_EQ(Script("r := 0; c := 0; vcTable.Dimensions (t, &r, &c); list (r, c);"),
              "`(#<qxIntVT 4> #<qxIntVT 2>)");
    // Inserting one row makes 5, and deleting row 4 brings it back to 4.
    Script("vcTable.InsertRows (t, 0, 1); vcTable.DeleteRows (t, 4, 1);");
    EXPECT_EQ(Script("vcTable.Dimensions (t, &r, &c); r;"), "#<qxIntVT 4>");
    // vcTest_Chain shows each error number in the chain, joined by commas.
    EXPECT_EQ(Script("vcTable.Get (t, 9, 0);"), "E4209,0");
    EXPECT_EQ(Script("vcTable.Set (t, -1, 0, s);"), "E4209,0");
    EXPECT_EQ(Script("vcTable.Col (t, 1, `Visible, 1, 2, 3, `UpperLeft);"), "nil");
    EXPECT_EQ(Script("vcTable.Row (t, -2, `Visible, 1, 2, 3, `UpperLeft);"), "E4209,0");
    EXPECT_EQ(Script("vcTable.DxDy (t, &r, &c); list (r, c);"), "`(#<qxIntVT 0> #<qxIntVT 0>)");
    // Aligned columns: a list of tables; anything else fails, no group made.
    EXPECT_EQ(Script("vcTable.AlignColumns (list (t, s));"), "nil");
    // A border region, made through a stand-in "_Create" of the facility.
    static const vscmCallbackRec borderCreate = {
        vcScriptFn<borderStandIn>, "_Create", vcBorderVT, 2,
        {vscmVT, vcRegionVT}};
    vscmRegisterCallback(vcFacEnv(vcBorderFacV), &borderCreate);
    Script("edge := vcRegion.Create (\"edge\", vcBorder.fac, 0);");
    qxWord tw = 0;
    // Reads the region pointer out of the script global t, so the test can inspect its table
    // record.
    vscmGetTypespec(Global("t"), &tw);
    vcTableAlignInfo* group = vcTable_Of(reinterpret_cast<vcRegion*>(tw))->group;
    ASSERT_NE(group, nullptr);
    // A border region in the list fails with E1341, and t keeps the group made above.
    EXPECT_EQ(Script("vcTable.AlignColumns (list (t, edge));"), "E1341");
    EXPECT_EQ(vcTable_Of(reinterpret_cast<vcRegion*>(tw))->group, group);
    EXPECT_EQ(Script("vcTable.AlignColumns (list (t, 7));").substr(0, 1), "E");
    // Clearing the globals leaves the interpreter holding none of these regions after the test.
    Script("vcRegion.Destroy (t); vcRegion.Destroy (edge); t = nil; s = nil; edge = nil;");
}

TEST_F(vcTableTest, ScrollPutsTheTableInAViewportOnce) {
    EXPECT_EQ(Script("u := vcTable.Create (\"u\", 1, 1); sv := vcTable.Scroll (\"s\", u, u, 1, 2, 3);"),
              "#<vcRegionVT s>");
    // A table can be scrolled only once; the second call fails.
    EXPECT_EQ(Script("vcTable.Scroll (\"s\", u, u, 1, 2, 3);"), "E4209,0");
    EXPECT_EQ(Script("vcTable.ScrollDefaultHeight (u, 4);"), "nil");
    Script("vcRegion.Destroy (sv); sv = nil; u = nil;");
}

TEST_F(vcTableTest, StoringReplacesAndReleasesChildren) {
    vcRegion* t = table(1, 2);
    vcRegion* a = vcRegionCopy(probe("a", {1, 1, 1, 1, 1, 1}));
    vcTableSet(t, 0, 0, a);
    // One child held by two cells; storing it over itself leaves t as its parent.
    vcTableSet(t, 0, 1, a);   // the same child in two cells
    vcTableSet(t, 0, 0, a);   // stored again over itself
    EXPECT_EQ(vcRegionParent(a), t);
    vcTableSet(t, 0, 0, nullptr);
    // The parent is dropped only once no cell holds the child, and the test's own copy keeps it
    // from being destroyed.
    EXPECT_EQ(vcRegionParent(a), t);   // still held by cell (0, 1)
    vcTableSet(t, 0, 1, nullptr);
    EXPECT_EQ(vcRegionParent(a), nullptr);
    EXPECT_FALSE(vcRegionDestroyed(a));
    vcRegionFree(a);
}

// One axis of three columns of minimum 5, ideal 10, maximum 20, with the
// default spacing borders before columns 1 and 2.
struct Case {
    // 36 is three cell ideals of 10 plus the two spacing borders of 3.
    int delta;          // available width less the ideal (36)
    // Passed as the last argument of vcTableDistribute; nonzero keeps the cells at their minima
    // when space is short.
    int require;
    int cells[3];
    int borders[3];
    // Available width less what was placed: -6 is 11 less the 17 of minima; 138 is 400 less the
    // 262 of maxima.
    int remainder;
};

TEST_F(vcTableTest, DistributionOverOneAxis) {
    const Case cases[] = {
        {0, 0, {10, 10, 10}, {0, 3, 3}, 0},
        {30, 0, {20, 20, 20}, {0, 3, 3}, 0},
        {60, 0, {20, 20, 20}, {0, 18, 18}, 0},
        {-4, 0, {10, 10, 10}, {0, 1, 1}, 0},
        {-10, 0, {8, 8, 8}, {0, 1, 1}, 0},
        {11 - 36, 0, {3, 3, 3}, {0, 1, 1}, -6},
        {11 - 36, 1, {5, 5, 5}, {0, 1, 1}, -6},
        {10, 0, {13, 13, 13}, {0, 3, 3}, 0},
        {400 - 36, 0, {20, 20, 20}, {0, 101, 101}, 138},
        {-1000, 0, {0, 0, 0}, {0, 1, 1}, -981},
    };
    for (const Case& k : cases) {
        vcTableLine lines[3] = {};
        for (int i = 0; i < 3; i++) {
            vgSizeSet(&lines[i].cell, 10, 0, 5, 0, 20, 0);
            if (i > 0) vgSizeSet(&lines[i].border, 3, 0, 1, 0, 101, 0);
        }
        // Totals over the three lines: cell minima 15, ideals 30, maxima 60; border minima 2,
        // ideals 6, maxima 202.
        vcTableAxis tot = {15, 30, 60, 2, 6, 202};
        int rem = vcTableDistribute(lines, 3, 0, &tot, 36 + k.delta, k.require);
        SCOPED_TRACE(k.delta);
        EXPECT_EQ(rem, k.remainder);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(lines[i].cellExtent, k.cells[i]);
            EXPECT_EQ(lines[i].borderExtent, k.borders[i]);
        }
    }
}

TEST_F(vcTableTest, LayoutPlacesHidesAndCentresChildren) {
    vcRegion* t = table(1, 3);
    vcRegion* kids[3];
    for (vcRegion*& k : kids) {
        k = probe("p", {5, 10, 20, 4, 6, 8});
        vcTableAdd(t, k);
    }
    vgSize s{};
    vcRegionSize(t, &s);
    // The minimum 17 is the cell minima 15 plus two border minima of 1, and the maximum 262 is 60
    // plus 202.
    EXPECT_EQ(s.minWidth, 17);
    EXPECT_EQ(s.idealWidth, 36);
    EXPECT_EQ(s.maxWidth, 262);
    EXPECT_EQ(s.idealHeight, 6);
    EXPECT_EQ(s.maxHeight, 8);
    // +10: 13, 13, 13 with borders 0, 3, 3 from x = 0.
    vgRect r = {0, 0, 45, 5};
    vcRegionReframe(t, &r);
    EXPECT_EQ(area(kids[0]), "0,0,12,5");
    EXPECT_EQ(area(kids[1]), "16,0,28,5");
    EXPECT_EQ(area(kids[2]), "32,0,44,5");
    int dx = 0, dy = 0;
    vcTableDxDy(t, &dx, &dy);
    EXPECT_EQ(dx * 100 + dy, 1006);
    // Wider and higher than every maximum: the grid is centred.
    r = {0, 0, 399, 19};
    vcRegionReframe(t, &r);
    // The 138 pixels left over are split: 69 before the grid; in height (20 - 8) / 2 = 6 above.
    EXPECT_EQ(vcTable_Of(t)->hRemainder, 138);
    EXPECT_EQ(area(kids[0]), "69,6,88,13");
    // Width 11: spread below the minima, every child shown.
    r = {0, 0, 10, 5};
    vcRegionReframe(t, &r);
    // The 11 pixels give cells of 3 and borders of 1, so the third child starts at 3 + 1 + 3 + 1 =
    // 8.
    EXPECT_EQ(area(kids[2]), "8,0,10,5");
    for (vcRegion* k : kids) EXPECT_TRUE(vcRegionIsVisible(k));
    // Width 14 fits the spread cells; with require_width the minima stay
    // and the third child, partly visible, is hidden.
    r = {0, 0, 13, 5};
    vcRegionReframe(t, &r);
    // 14 less 2 for the borders gives cells of 4: 0-3, 5-8 and 10-13.
    EXPECT_EQ(area(kids[2]), "10,0,13,5");
    EXPECT_TRUE(vcRegionIsVisible(kids[2]));
    // With require_width the cells keep their minimum 5, so the third would span 12-16 in a frame
    // ending at 13, and it is hidden.
    vcTable_Of(t)->flagsB |= vcTableRequireWidth;
    // Marks the layout stale so reframing to the same rectangle lays the table out again.
    vcTable_Of(t)->flagsA |= vcTableLayoutStale;
    vcRegionReframe(t, &r);
    EXPECT_EQ(area(kids[0]), "0,0,4,5");
    EXPECT_EQ(area(kids[1]), "6,0,10,5");
    EXPECT_TRUE(vcRegionIsVisible(kids[0]));
    EXPECT_TRUE(vcRegionIsVisible(kids[1]));
    EXPECT_FALSE(vcRegionIsVisible(kids[2]));
}

TEST_F(vcTableTest, RequirePreferencesAreReadAtReset) {
    Script("t := vcTable.Create (\"grid\", 1, 1);"
           "vcRegion.PrefSet (t, list (cons (`require_width, TRUE), cons (`erase, FALSE)));");
    qxWord w = 0;
    vscmGetTypespec(Global("t"), &w);
    vcTable* rec = vcTable_Of(reinterpret_cast<vcRegion*>(w));
    EXPECT_TRUE(rec->flagsB & vcTableRequireWidth);
    EXPECT_FALSE(rec->flagsA & vcTableErase);
    EXPECT_FALSE(rec->flagsA & vcTableRequireHeight);
    EXPECT_EQ(Script("vcRegion.PrefChanged (t, \"erase\");"), "FALSE");
    Script("vcRegion.Destroy (t); t = nil;");
}

TEST_F(vcTableTest, AlignedTablesShareColumnExtents) {
    vcRegion* a = table(1, 2);
    vcRegion* b = table(1, 2);
    vcRegion* a0 = probe("a0", {30, 30, 30, 5, 5, 5});
    vcRegion* a1 = probe("a1", {10, 10, 10, 5, 5, 5});
    vcRegion* b0 = probe("b0", {10, 10, 10, 5, 5, 5});
    vcRegion* b1 = probe("b1", {40, 40, 40, 5, 5, 5});
    vcTableAdd(a, a0);
    vcTableAdd(a, a1);
    vcTableAdd(b, b0);
    vcTableAdd(b, b1);
    vcRegion* both[2] = {a, b};
    vcTableAlignColumns(both, 2);
    vgSize sa{}, sb{};
    vcRegionSize(a, &sa);
    vcRegionSize(b, &sb);
    // Shared columns take the wider of each: 30 and 40, plus the border of 3, gives 73 in both
    // tables.
    EXPECT_EQ(sa.idealWidth, 73);
    EXPECT_EQ(sb.idealWidth, 73);
    vgRect r = {0, 0, 72, 4};
    vcRegionReframe(a, &r);
    vcRegionReframe(b, &r);
    // a1 starts after the 30 of column 0 and the 3-pixel border.
    EXPECT_EQ(area(a1), "33,0,72,4");
    EXPECT_EQ(area(b1), "33,0,72,4");
    vcTableAlignRemove(a);
    // After AlignRemove on a, a still reports a group.
    EXPECT_NE(vcTable_Of(a)->group, nullptr);
    // Closing a member dissolves the group.
    vcRegionDestroy(b);
    EXPECT_EQ(vcTable_Of(a)->group, nullptr);
    vcRegionSize(a, &sa);
    // Without the group, a's own widths 30 + 3 + 10 give 43.
    EXPECT_EQ(sa.idealWidth, 43);
}

// A table aligned with a table it holds: sizing the outer one sizes the
// inner one while the group folds, which must not fold the group again.
TEST_F(vcTableTest, AGroupMayHoldItsOwnMember) {
    vcRegion* outer = table(1, 2);
    vcRegion* inner = table(1, 2);
    vcTableAdd(outer, probe("o0", {30, 30, 30, 5, 5, 5}));
    vcTableAdd(outer, inner);
    vcTableAdd(inner, probe("i0", {10, 10, 10, 5, 5, 5}));
    vcTableAdd(inner, probe("i1", {40, 40, 40, 5, 5, 5}));
    vcRegion* both[2] = {outer, inner};
    vcTableAlignColumns(both, 2);
    vgSize so{}, si{};
    // An empty result means sizing either member raised no error.
    EXPECT_EQ(FailureOf([&] { vcRegionSize(outer, &so); }), "");
    EXPECT_EQ(FailureOf([&] { vcRegionSize(inner, &si); }), "");
    // Both lay out the shared columns: the first at least the outer's 30.
    EXPECT_GE(vcTable_Columns(vcTable_Of(inner))[0].cell.idealWidth, 30);
    EXPECT_EQ(so.idealWidth, si.idealWidth);
}
