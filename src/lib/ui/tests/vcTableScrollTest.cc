// Scrolled tables and adjustable borders without a display: the child
// size in rows, the bar procedures stepping and snapping by rows, the
// redistribution of a border drag, and the failures.

#include "vcBorder.h"
#include "vcArrow.h"
#include "vcButton.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScript.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcTableScroll.h"
#include "vcTestUtil.h"
#include "vcVScroll.h"
#include "vcZb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

vcBrastile shellV;

// A cell whose ideal width is the data's upper bits, which may grow by
// its low 8 bits and shrink by 15; 20 high.
void probeSize(qxWord v, vgSize* s, vcRegion*, vcBrastile*) {
    int ideal = int(v >> 8), grow = int(v & 0xff);
    vgSizeSet(s, ideal, 20, ideal - 15, 20, ideal + grow, 20);
}
const vscmCallbackRec probeRow = {vcScriptFn<probeSize>, "_Size", qxVoidVT, 4,
                                  {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}};

}  // namespace

class vcTableScrollTest : public vcUi {
protected:
    vcRegion* top = nullptr;    // what the test destroys at the end
    vcFacility* probe = nullptr;

    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcViewportTestModules();
        probe = vcFacCreate("probe", qxIntVT);
        vscmRegisterCallback(vcFacEnv(probe), &probeRow);
    }
    void TearDown() override {
        if (top != nullptr) {
            vcRegionDestroy(top);
            vcRegionFree(top);
        }
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A table of n rows of 10 by 20 steel cells with row borders of b.
    vcRegion* rows(int n, int b) {
        vcRegion* t = vcTableCreate("t", n, 1);
        for (int i = 0; i < n; i++) vcTableAdd(t, vcSteelCreate("s", 10, 20));
        if (b > 0) vcTableRow(t, -1, vcTableVisible, b, b, b, vgAlignMiddleCenter);
        return t;
    }
    static vcTableScrollRec* rec(vcRegion* t) { return vcTable_Of(t)->scroll; }
    static std::string heights(vcRegion* t) {
        vcTable_ScrollUpdate(vcTable_Of(t));
        const vgSize& s = rec(t)->childSize;
        return std::to_string(s.minHeight) + ":" + std::to_string(s.idealHeight) + ":" +
               std::to_string(s.maxHeight);
    }
};

TEST_F(vcTableScrollTest, TheChildSizeCountsRows) {
    vcRegion* t = rows(3, 3);
    top = vcRegionCopy(vcTableScroll2("sc", t, t, 2, 5, 0));
    // 20 + 23; rows 3 and 4 count as row 2; no maximum rows: 2000.
    EXPECT_EQ(heights(t), "43:112:2000");
    EXPECT_EQ(rec(t)->rowStep, 20);
    EXPECT_EQ(FailureText([&] { vcTableScroll2("again", t, t, 1, 1, 1); }),
              "Table already has a scroll region");
    vcRegionDestroy(top);
    vcRegionFree(top);
    // Rows without extent: 10 pixels each, or the default height set.
    vcRegion* empty = vcTableCreate("e", 3, 1);
    vcTableRow(empty, -1, vcTableInvisible, 0, 0, 0, vgAlignMiddleCenter);
    top = vcRegionCopy(vcTableScroll2("sc", empty, empty, 2, 5, 7));
    EXPECT_EQ(heights(empty), "20:50:70");
    vcTableScrollDefaultHeight(empty, 4);
    EXPECT_EQ(heights(empty), "8:20:28");
    vcRegion* plain = vcRegionCopy(vcTableCreate("p", 1, 1));
    EXPECT_EQ(FailureText([&] { vcTableScrollDefaultHeight(plain, 4); }),
              "vcTableScrollDefaultHeight: Table is not scrolled");
    vcTableEnsureVisible(plain, 0, 0);  // not scrolled: nothing
    vcRegionDestroy(plain);
    vcRegionFree(plain);
}

TEST_F(vcTableScrollTest, BarStepsAndPagesEndWithAWholeRowAtTheTop) {
    vcRegion* t = rows(10, 0);
    top = vcRegionCopy(vcTableScroll2("sc", t, t, 3, 3, 0));
    vgRect area = {0, 0, 99, 59};
    vcRegionReframe(top, &area);
    vcTable* tab = vcTable_Of(t);
    ASSERT_EQ(vcRegionVisibleArea(t)->y2, 59);
    auto rowTop = [&](int i) { return tab->rowLines[i].position + tab->rowLines[i].cellExtent - 1; };
    EXPECT_EQ(rowTop(0), 59);
    vcRegionData(vcScrollVertical(top), vcVScrollVT);
    auto* bar = reinterpret_cast<vcVScroll*>(qxTypeReturnDataV);
    bar->lineDown(bar->lineDownData, nullptr);
    EXPECT_EQ(rowTop(1), 59);
    bar->lineDown(bar->lineDownData, nullptr);
    EXPECT_EQ(rowTop(2), 59);
    bar->lineUp(bar->lineUpData, nullptr);
    EXPECT_EQ(rowTop(1), 59);
    // A page is 45 pixels: row 3's top would come 1 below the view's top
    // (rows 20 high under borders of 3); the snap puts it at the top.
    bar->pageDown(bar->pageDownData, nullptr);
    EXPECT_EQ(rowTop(3), 59);
    for (int i = 0; i < 5; i++) bar->pageDown(bar->pageDownData, nullptr);
    EXPECT_EQ(tab->rowLines[9].position, 0);    // never past the end
    // A cell brought into view from above: its top at the view's top.
    vcTableEnsureVisible(t, 2, 0);
    EXPECT_EQ(rowTop(2), 59);
    EXPECT_FALSE(FailureText([&] { vcTableEnsureVisible(t, 10, 0); }).empty());
}

TEST_F(vcTableScrollTest, ABorderDragMovesOnlyWhatTheNearSideCanTake) {
    vcRegion* t = vcTableCreate("t", 1, 2);
    qxWord left = (20 << 8) | 3, right = (20 << 8) | 50;
    vcTableAdd(t, vcRegionAlloc("a", probe, &left, 0));
    vcTableAdd(t, vcRegionAlloc("b", probe, &right, 0));
    vcTableCol(t, 1, vcTableAdjustable, 4, 4, 4, vgAlignMiddleCenter);
    top = vcRegionCopy(t);
    vgRect area = {0, 0, 43, 19};
    vcRegionReframe(t, &area);
    vcTable* tab = vcTable_Of(t);
    vcRegion* slider = tab->colLines[1].slider;
    ASSERT_NE(slider, nullptr);
    EXPECT_STREQ(vcRegionName(slider), "t-col-slider-1");
    EXPECT_EQ(vcRegionArea(slider)->x1, 20);
    EXPECT_EQ(vcRegionArea(slider)->x2, 23);
    vcSliderMove(slider, 5, 0);     // 5 right; the left column grows by only 3
    EXPECT_EQ(tab->colLines[0].cellExtent, 23);
    EXPECT_EQ(tab->colLines[1].cellExtent, 17);
    EXPECT_EQ(vcRegionArea(slider)->x1, 23);
    vcSliderMove(slider, -30, 0);   // far left: the bounds keep 2 pixels of the left cell
    EXPECT_EQ(tab->colLines[0].cellExtent, 5);
    EXPECT_EQ(tab->colLines[1].cellExtent, 35);
}
