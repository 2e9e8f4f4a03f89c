// Scroll bars and scrolling viewports without a display: the bar's fit,
// both looks' geometry and the drag's rounding as tables of cases, and
// the viewport's bars, layout, steps and snapping.

#include "vcBorder.h"
#include "vcArrow.h"
#include "vcButton.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcTestUtil.h"
#include "vcVScroll.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

vcBrastile shellV;

int vcScrollFlag(uint8_t flags, uint8_t bit) {
    return (flags & bit) != 0;
}

std::string text(const vgRect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

// A bar record on its own, for the arithmetic.
vcVScroll numbers(int horiz, int align, int ws, int we, int vs, int ve) {
    vcVScroll v{};
    v.flags = horiz ? vcVScrollHorizontal : 0;
    v.align = align;
    v.wholeStart = ws, v.wholeEnd = we, v.visibleStart = vs, v.visibleEnd = ve;
    return v;
}

}  // namespace

TEST(vcVScrollNumbers, FitKeepsTheAlignedEndAndClampsIntoTheRange) {
    struct {
        int horiz, align, ws, we, vs, ve;
        long n;
        int wantStart, wantEnd;
    } cases[] = {
        {0, vgAlignUpperLeft, 0, 99, 0, 99, 100, 0, 99},        // all visible
        {0, vgAlignUpperLeft, 0, 999, 500, 599, 200, 400, 599}, // vertical upper: the end stays
        {0, vgAlignLowerLeft, 0, 999, 500, 599, 200, 500, 699}, // vertical lower: the start stays
        {0, vgAlignMiddleLeft, 0, 999, 500, 599, 200, 449, 648},// centred
        {1, vgAlignUpperLeft, 0, 999, 500, 599, 200, 500, 699}, // horizontal left: the start stays
        {1, vgAlignUpperRight, 0, 999, 500, 599, 200, 400, 599},
        {0, vgAlignLowerLeft, 0, 999, 900, 999, 200, 800, 999}, // pushed back from the end
        {0, vgAlignUpperLeft, 0, 999, 0, 99, 200, 0, 199},      // pushed back from the start
        {0, vgAlignUpperLeft, 0, 99, 0, 99, 200, -100, 99},     // longer than the range: top kept
        {0, vgAlignLowerLeft, 0, 99, 0, 99, 200, 0, 199},       // ... or bottom kept
        {0, vgAlignUpperLeft, 0, -1, 0, -1, 50, -50, -1},       // empty range
        {0, vgAlignUpperLeft, 0, 99, 0, 99, 0, 100, 99},        // a bar of no length: empty at the end
        {0, vgAlignUpperLeft, INT_MIN, INT_MAX, INT_MAX - 5, INT_MAX, 100, INT_MAX - 99, INT_MAX},
    };
    for (const auto& c : cases) {
        vcVScroll v = numbers(c.horiz, c.align, c.ws, c.we, c.vs, c.ve);
        vcVScroll_FitNumbers(&v, c.n);
        EXPECT_EQ(v.visibleStart, c.wantStart) << c.align << " " << c.vs << " n " << c.n;
        EXPECT_EQ(v.visibleEnd, c.wantEnd) << c.align << " " << c.vs << " n " << c.n;
    }
}

TEST(vcVScrollNumbers, MotifGeometry) {
    struct {
        int horiz, ws, we, vs, ve;
        vgRect area;
        const char *down, *up, *trough, *elevator, *pageUp, *pageDown;
    } cases[] = {
        // All visible: the elevator fills the trough.
        {0, 0, 99, 0, 99, {0, 0, 17, 199}, "5,2,15,12", "5,187,15,197", "5,14,15,185",
         "5,14,15,185", "5,185,15,186", "5,13,15,14"},
        // The lower tenth.
        {0, 0, 999, 0, 99, {0, 0, 17, 199}, "5,2,15,12", "5,187,15,197", "5,14,15,185",
         "5,14,15,31", "5,32,15,185", "5,13,15,14"},
        // A window mapping to under 6 pixels: 6 long, against the trough's end.
        {0, 0, 9999, 0, 9, {0, 0, 17, 199}, "5,2,15,12", "5,187,15,197", "5,14,15,185",
         "5,14,15,19", "5,20,15,185", "5,13,15,14"},
        {0, 0, 9999, 9990, 9999, {0, 0, 17, 199}, "5,2,15,12", "5,187,15,197", "5,14,15,185",
         "5,180,15,185", "5,185,15,186", "5,14,15,179"},
        // A very short bar: arrows of 0.
        {0, 0, 99, 0, 9, {0, 0, 17, 8}, "5,1,15,2", "5,6,15,7", "5,3,15,5", "5,3,15,5",
         "5,5,15,6", "5,2,15,3"},
        // Horizontal: the up (left) arrow at the left end, the start at the left.
        {1, 0, 999, 0, 99, {0, 0, 199, 17}, "187,2,197,12", "2,2,12,12", "14,2,185,12",
         "14,2,31,12", "13,2,14,12", "32,2,185,12"},
    };
    for (const auto& c : cases) {
        vcVScroll v = numbers(c.horiz, vgAlignUpperLeft, c.ws, c.we, c.vs, c.ve);
        vcVScrollMotif m;
        vcVScroll_MotifRects(&v, &c.area, &m);
        std::string at = text(c.area) + " " + std::to_string(c.vs);
        EXPECT_EQ(text(m.down), c.down) << at;
        EXPECT_EQ(text(m.up), c.up) << at;
        EXPECT_EQ(text(m.trough), c.trough) << at;
        EXPECT_EQ(text(m.elevator), c.elevator) << at;
        EXPECT_EQ(text(m.pageUp), c.pageUp) << at;
        EXPECT_EQ(text(m.pageDown), c.pageDown) << at;
    }
}

TEST(vcVScrollNumbers, OpenLookGeometry) {
    struct {
        int horiz, ws, we, vs, ve;
        vgRect cable;
        const char *elevator, *part, *whole;
    } cases[] = {
        // All visible: the elevator's low edge 45 below the cable's top.
        {0, 0, 99, 0, 99, {0, 0, 16, 199}, "0,154,16,199", "7,0,9,198", "7,0,9,199"},
        {0, 0, 999, 0, 99, {0, 0, 16, 199}, "0,0,16,45", "7,0,9,19", "7,0,9,199"},
        {0, 0, 999, 900, 999, {0, 0, 16, 199}, "0,154,16,199", "7,180,9,199", "7,0,9,199"},
        {1, 0, 999, 450, 549, {10, 0, 209, 16}, "87,0,132,16", "100,7,119,9", "10,7,209,9"},
        // An empty range counts as one long.
        {0, 0, -1, 0, -1, {0, 0, 16, 199}, "0,154,16,199", "7,0,9,0", "7,0,9,199"},
    };
    for (const auto& c : cases) {
        vcVScroll v = numbers(c.horiz, vgAlignUpperLeft, c.ws, c.we, c.vs, c.ve);
        vcVScrollOpenLook o;
        vcVScroll_OpenLookRects(&v, &c.cable, &o);
        EXPECT_EQ(text(o.elevator), c.elevator) << c.vs;
        EXPECT_EQ(text(o.visiblePart), c.part) << c.vs;
        EXPECT_EQ(text(o.wholeLine), c.whole) << c.vs;
    }
}

TEST(vcVScrollNumbers, DragRoundsToNearestAndReachesTheFarEndExactly) {
    struct {
        int horiz, ws, we, vs, ve;
        vgRect b, h;
        long want;
    } cases[] = {
        {0, 0, 996, 0, 12, {0, 0, 10, 109}, {0, 100, 10, 109}, 984},   // far end: W - V
        {0, 7, 1003, 7, 19, {0, 0, 10, 109}, {0, 0, 10, 9}, 7},        // near end
        {0, 0, 99, 0, 9, {0, 0, 10, 109}, {0, 50, 10, 59}, 45},        // half of 90
        {0, 0, 99, 0, 9, {0, 0, 10, 109}, {0, 1, 10, 10}, 1},          // 0.9 rounds up
        {1, 0, 2000000, 0, 99, {0, 0, 1000, 9}, {1000, 0, 1000, 9}, 1999901},
        {0, 0, 99, 0, 99, {0, 0, 10, 109}, {0, 50, 10, 59}, 0},        // all visible: stays
        {0, 0, 999, 5, 104, {0, 0, 10, 9}, {0, 0, 10, 9}, 5},          // handle fills: stays
    };
    for (const auto& c : cases) {
        vcVScroll v = numbers(c.horiz, vgAlignUpperLeft, c.ws, c.we, c.vs, c.ve);
        EXPECT_EQ(vcVScroll_DragStart(&v, &c.b, &c.h), c.want) << text(c.h);
    }
}

class vcScrollTest : public vcUi {
protected:
    vcRegion* view = nullptr;
    vcScroll* s = nullptr;

    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcViewportTestModules();
    }
    void TearDown() override {
        if (view != nullptr) {
            vcRegionDestroy(view);
            vcRegionFree(view);
        }
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A viewport around child laid out in w by h.
    void make(vcRegion* child, int flags, int w, int h, int dy = 10) {
        view = vcRegionCopy(vcScrollCreate(child, 10, dy, flags, vgAlignUpperLeft));
        s = vcWidgetRecord(view);
        layout(w, h);
    }
    void layout(int w, int h) {
        vgRect area = {0, 0, w - 1, h - 1};
        vcRegionReframe(view, &area);
    }
    static vcScroll* vcWidgetRecord(vcRegion* r) {
        vcRegionData(r, vcScrollVT);
        return reinterpret_cast<vcScroll*>(qxTypeReturnDataV);
    }
    int visibleStart(vcRegion* bar) {
        int vs = 0;
        vcVScrollGet(bar, nullptr, nullptr, &vs, nullptr);
        return vs;
    }
};

TEST_F(vcScrollTest, OffsetMovesOnlyAPartlyVisibleRangeAndTheFitClampsIt) {
    shellV.ui = vcUiMotif;
    vcRegion* bar = vcRegionCopy(vcHVScrollCreate("b", 0, 99, 0, 99, vgAlignUpperLeft, nullptr, 0,
                                                  nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0));
    vgRect area = {0, 0, 17, 199};
    vcVScrollSetVisibleSize(bar, 100);  // as a viewport 100 high sets it
    vcRegionReframe(bar, &area);
    vcVScrollOffset(bar, 30);           // all visible: nothing
    int ws, we, vs, ve;
    vcVScrollGet(bar, &ws, &we, &vs, &ve);
    EXPECT_EQ(vs, 0);
    EXPECT_EQ(ve, 99);
    vcRegionData(bar, vcVScrollVT);
    auto* v = reinterpret_cast<vcVScroll*>(qxTypeReturnDataV);
    EXPECT_EQ(text(*vcRegionArea(v->elevator)), text(v->a));   // the elevator fills the trough
    vcVScrollSet(bar, 0, 999, 0, 199);
    vcVScrollOffset(bar, LONG_MAX);     // clamped to the end by the fit
    vcVScrollGet(bar, nullptr, nullptr, &vs, &ve);
    EXPECT_EQ(ve, 999);
    EXPECT_EQ(vs, 900);
    vgSize size{};
    vcRegionSize(bar, &size);
    EXPECT_EQ(size.idealWidth, 18);
    EXPECT_EQ(size.minHeight, 35);
    EXPECT_EQ(size.idealHeight, 1000);
    EXPECT_EQ(vcVScrollWidth(), 18);
    vcRegionDestroy(bar);
    vcRegionFree(bar);
    shellV.ui = vcUiOpenLook;
    EXPECT_EQ(vcVScrollWidth(), 17);
}

TEST_F(vcScrollTest, ABarShowsOnlyForAChildThatDoesNotFit) {
    struct {
        int ui;
        unsigned childHeight;
        int bar;
        const char* viewRect;
    } cases[] = {
        {vcUiOpenLook, 300, 1, "0,0,182,199"},  // 17 less wide
        {vcUiMotif, 300, 1, "0,0,181,199"},     // 18 less wide
        {vcUiOpenLook, 150, 0, "0,0,199,199"},
    };
    for (const auto& c : cases) {
        shellV.ui = c.ui;
        make(vcSteelCreate("c", 100, c.childHeight), vcScrollHorizNever, 200, 200);
        EXPECT_EQ(text(s->view), c.viewRect) << c.ui << " " << c.childHeight;
        EXPECT_EQ((s->flagsA & vcScrollVActive) != 0, c.bar == 1);
        // X, vcScrollVActive), c.bar);
        EXPECT_EQ(vcRegionIsVisible(s->vbar), c.bar);
        EXPECT_EQ(std::string(vcRegionName(view)), "Scroll_c");
        vcRegionDestroy(view);
        vcRegionFree(view);
        view = nullptr;
    }
}

TEST_F(vcScrollTest, TheSecondPassAddsAVerticalBarOnlyForAMinimumThatNoLongerFits) {
    // 195 high in 200: fits, until the horizontal bar takes 17.
    make(vcSteelCreate("c", 300, 195), 0, 200, 200);
    EXPECT_TRUE(vcScrollFlag(s->flagsA, vcScrollHActive));
    EXPECT_TRUE(vcScrollFlag(s->flagsA, vcScrollVActive));
    EXPECT_EQ(text(s->view), "0,17,182,199");
    vcRegionDestroy(view);
    vcRegionFree(view);
    // A rubber child's minimum (0) fits: no vertical bar from that pass.
    make(vcRubberCreate("c", 300, 195), 0, 200, 200);
    EXPECT_TRUE(vcScrollFlag(s->flagsA, vcScrollHActive));
    EXPECT_FALSE(vcScrollFlag(s->flagsA, vcScrollVActive));
}

TEST_F(vcScrollTest, AlwaysShowsADisabledBarForAChildThatFits) {
    make(vcSteelCreate("c", 50, 50), vcScrollHorizNever | vcScrollVertAlways, 200, 200);
    EXPECT_TRUE(vcScrollFlag(s->flagsA, vcScrollVActive));
    EXPECT_TRUE(vcRegionIsVisible(s->vbar));
    EXPECT_FALSE(vcRegionIsEnabled(s->vbar));
    // Its size reserves the bar's width.
    vgSize size{};
    vcRegionSize(view, &size);
    EXPECT_EQ(size.idealWidth, 50 + 17);
    EXPECT_EQ(size.minHeight, 65);      // the bar's shortest length
}

TEST_F(vcScrollTest, StepsMoveTheBarAndTheChild) {
    make(vcSteelCreate("c", 100, 1000), vcScrollHorizNever, 100, 101);
    // The top of the child shows first.
    EXPECT_EQ(visibleStart(s->vbar), 899);
    EXPECT_EQ(vcRegionArea(s->child)->y2, 100);
    struct {
        void (*step)(vcScroll*, vcEvent*);
        int start;
    } steps[] = {
        {vcScroll_PageDown, 809},   // (100 / 10) x 9
        {vcScroll_Down, 799},
        {vcScroll_Up, 809},
        {vcScroll_PageUp, 899},
        {vcScroll_PageUp, 899},     // clamped at the top
        {vcScroll_Left, 899},       // no horizontal bar: nothing
    };
    for (const auto& c : steps) {
        c.step(s, nullptr);
        EXPECT_EQ(visibleStart(s->vbar), c.start);
        EXPECT_EQ(vcRegionArea(s->child)->y1, -c.start);
    }
    for (int i = 0; i < 20; i++) vcScroll_PageDown(s, nullptr);
    EXPECT_EQ(visibleStart(s->vbar), 0);
    EXPECT_EQ(vcRegionArea(s->child)->y1, 0);
    // Huge amounts from scripts are clamped by the fit.
    vcScrollScroll(view, LONG_MAX, LONG_MAX);
    EXPECT_EQ(visibleStart(s->vbar), 899);
    vcScrollScroll(view, 0, LONG_MIN);
    EXPECT_EQ(visibleStart(s->vbar), 0);
}

TEST_F(vcScrollTest, SnapYKeepsWholeStepsWithTheRestSharedAtBothEnds) {
    make(vcSteelCreate("c", 50, 500), vcScrollHorizNever, 100, 100, 16);
    EXPECT_EQ(text(s->view), "0,0,82,99");
    qxWord yes = 1;
    vscmGcVar on(vscmTypespecConsCopy(qxTrueFalseVT, &yes));
    vscmGcVar list(vscmCons(vscmCons(vscmStringToSymbol("snap_y"), on), nullptr));
    vcRegionPrefSet(view, list);
    layout(100, 100);
    EXPECT_EQ(text(s->view), "0,2,82,97");
}

TEST_F(vcScrollTest, EmptyAndZeroSizedViewsAreSafe) {
    make(vcSteelCreate("c", 0, 0), 0, 100, 100);
    EXPECT_FALSE(vcScrollFlag(s->flagsA, vcScrollVActive));
    vcScroll_PageDown(s, nullptr);
    layout(1, 1);
    vcScroll_Down(s, nullptr);
    vgRect nothing = {0, 0, -1, -1};
    vcRegionReframe(view, &nothing);
    vcScroll_PageUp(s, nullptr);
    vcRegionDestroy(view);
    vcRegionFree(view);
    make(vcSteelCreate("c", 65535, 65535), 0, 0, 0);
    EXPECT_TRUE(vcScrollFlag(s->flagsA, vcScrollVActive));
    vcScroll_PageUp(s, nullptr);
    EXPECT_EQ(FailureOf([&] { vcScrollScroll(s->child, 1, 1); }), "E1341");
}

TEST_F(vcScrollTest, ScriptCreateTakesStepsAndFurtherPreferences) {
    EXPECT_EQ(Script("v := vcScroll.Create (vcSteel.Create (\"c\", 10, 10), 5, 7,"
                     " list (cons (`vertical, `Always), cons (`show_border, TRUE)));"),
              "#<vcRegionVT Scroll_c>");
    qxWord w = 0;
    vscmGetTypespec(Global("v"), &w);
    view = vcRegionCopy(reinterpret_cast<vcRegion*>(w));
    s = vcWidgetRecord(view);
    EXPECT_EQ(s->dx, 5);
    EXPECT_EQ(s->dy, 7);
    EXPECT_TRUE(vcScrollFlag(s->flagsA, vcScrollVAlways));
    EXPECT_TRUE(vcScrollFlag(s->flagsB, vcScrollShowBorder));
    EXPECT_EQ(s->borderWidth, 1);       // the border facility's width under OpenLook
    // Changed preferences are read again by _Reset; presence is not.
    Script("vcRegion.PrefSet (v, list (cons (`dy, 3), cons (`vertical, `Never)));");
    EXPECT_EQ(s->dy, 3);
    EXPECT_TRUE(vcScrollFlag(s->flagsA, vcScrollVAlways));
    Script("v = nil;");
}
