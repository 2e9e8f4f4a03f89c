// Canvases on a real X server: a canvas's lists draw after the erase; a
// viewport canvas's two point grids in their colours at the pixels the
// user mapping gives, a zero spacing dropping a grid, a view asked outside
// the bounds showing the bounds, and a scroll's step moving the view and
// calling the refresh list.

#include <gtest/gtest.h>

#include "vcCanvas.h"
#include "vcEvent.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcScroll.h"
#include "vcVPCanvas.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcXTestUtil.h"
#include "vcZb.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgDDisplay.h"

#include "vscmPrim.h"

#include <string>

namespace {

vcBrastile shellV;
int refreshedV, reframedV;

void countRefresh(qxWord, qxWord, qxWord, qxWord) { refreshedV++; }
void countReframe(qxWord, qxWord, qxWord, qxWord) { reframedV++; }

// A canvas's refresh callback: a 10 x 10 square of colour 4 at its corner.
void paintSquare(qxWord, qxWord event, qxWord, qxWord) {
    vcRegion* r = vcEventRegion(reinterpret_cast<vcEvent*>(event));
    const vgRect* a = vcRegionArea(r);
    vgRect square = {a->x1, a->y1, a->x1 + 9, a->y1 + 9};
    vgDContext* gc = vcRegionGC(r);
    vgDColor(gc, 4);
    vgDFillRect(gc, &square);
}

std::string text(const vgRect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

}  // namespace

struct vcCanvasX : vcUiX {
    vcWindow* w = nullptr;

    void SetUp() override {
        start(&shellV, "vcCanvasXTest");
        vcViewportTestModules();
        vcCanvasInit();
        vcVPCanvasInit();
        open();
        refreshedV = reframedV = 0;
    }
    // The basic colour (0 to 15 first) of window pixel (x, y), y upwards.
    int colour(int x, int y) {
        vcXSync(d);
        return vcXColourOf(d, vcXPixelAt(d, vcWinDwindow(w), x, y), false);
    }
    // Whether window pixel (x, y) shows the window's own background.
    bool background(int x, int y) {
        vcXSync(d);
        return vcXPixelAt(d, vcWinDwindow(w), x, y) == d->colors.windowBg;
    }
    // A viewport canvas over bounds = full = (0, 0, 200, 200) at 401 x 401
    // pixels: user v is pixel 2 v.  Further preference pairs may follow.
    vcRegion* square(const char* extra = nullptr, qxWord value = 0) {
        static const vgRect b = {0, 0, 200, 200};
        qxWord nil = 0;
        return vcRegionCreate("grid", vcVPCanvasFacV, vscmVT, &nil, "aspect", qxWord(vcVPOneToOne),
                              "bounds", reinterpret_cast<qxWord>(&b), "full",
                              reinterpret_cast<qxWord>(&b), "width", qxWord(401), "height",
                              qxWord(401), extra, value, nullptr);
    }
};

TEST_F(vcCanvasX, CanvasListsDrawAfterTheErase) {
    qxWord nil = 0;
    vcRegion* c = vcRegionCreate("plain", vcCanvasFacV, vscmVT, &nil, nullptr);
    vcCanvasRefreshProc(c, paintSquare, 0);
    vcCanvasReframeProc(c, countReframe, 0);
    w = showPlain(c);
    EXPECT_TRUE(pumpUntil([&] { return colour(5, 5) == 4; }));
    EXPECT_NE(colour(20, 20), 4);
    EXPECT_GE(reframedV, 1);
}

TEST_F(vcCanvasX, GridsShowInTheirColours) {
    vcRegion* c = square();
    vcVPCanvasRefreshProc(c, countRefresh, 0);
    w = showPlain(c);
    ASSERT_TRUE(pumpUntil([&] { return refreshedV > 0; }));
    EXPECT_EQ(colour(199, 199), 15);   // user (100, 100), shifted by -1
    EXPECT_EQ(colour(21, 21), 7);      // user (10, 10), shifted by +1
    EXPECT_EQ(colour(221, 41), 7);     // user (110, 20)
    EXPECT_TRUE(background(30, 30));   // between them
    EXPECT_TRUE(background(22, 21));
    // On a background of colour 3 the coarse grid stands out whatever
    // the window's background is.
    vcRegionBackground(c, 3, 0);
    vcRegionQueueForRefresh(c);
    ASSERT_TRUE(pumpUntil([&] { return colour(30, 30) == 3; }));
    EXPECT_EQ(colour(199, 199), 15);
    EXPECT_EQ(colour(21, 21), 7);
}

TEST_F(vcCanvasX, ZeroSpacingDropsAGrid) {
    vcRegion* c = square("grid_1_spacing", 0);
    vcVPCanvasRefreshProc(c, countRefresh, 0);
    w = showPlain(c);
    ASSERT_TRUE(pumpUntil([&] { return refreshedV > 0; }));
    vcRegionBackground(c, 3, 0);
    vcRegionQueueForRefresh(c);
    ASSERT_TRUE(pumpUntil([&] { return colour(30, 30) == 3; }));
    EXPECT_EQ(colour(199, 199), 15);
    EXPECT_EQ(colour(21, 21), 3);
    EXPECT_EQ(colour(201, 201), 3);
}

TEST_F(vcCanvasX, AViewOutsideTheBoundsShowsTheBounds) {
    vcRegion* c = square();
    vcVPCanvasRefreshProc(c, countRefresh, 0);
    w = showPlain(c);
    ASSERT_TRUE(pumpUntil([&] { return refreshedV > 0; }));
    // Half the bounds: user 10 is pixel 40, its grid point at 41.
    vgRect half = {0, 0, 100, 100};
    vcVPCanvasSetUserspace(c, &half);
    ASSERT_TRUE(pumpUntil([&] { return colour(41, 41) == 7 && background(61, 61); }));
    EXPECT_TRUE(background(21, 21));
    vgRect far = {500, 500, 600, 600};
    vcVPCanvasSetUserspace(c, &far);
    EXPECT_EQ(text(*vcVPCanvasGetUserspace(c)), "0,0,200,200");
    EXPECT_TRUE(pumpUntil([&] { return colour(21, 21) == 7 && colour(61, 61) == 7; }));
}

TEST_F(vcCanvasX, AScrollStepMovesTheView) {
    static const vgRect bounds = {0, 0, 1000, 1000}, full = {400, 400, 600, 600};
    qxWord nil = 0;
    vcRegion* c = vcRegionCreate("map", vcVPCanvasFacV, vscmVT, &nil, "aspect",
                                 qxWord(vcVPOneToOne), "bounds", reinterpret_cast<qxWord>(&bounds),
                                 "full", reinterpret_cast<qxWord>(&full), "width", qxWord(200),
                                 "height", qxWord(200), nullptr);
    vcVPCanvasRefreshProc(c, countRefresh, 0);
    vcRegion* scroll = vcVPCanvasScroll("view", c, nullptr);
    EXPECT_EQ(std::string(vcRegionName(scroll)), "view");
    w = showPlain(scroll);
    ASSERT_TRUE(pumpUntil([&] { return refreshedV > 0; }));
    vgRect before = *vcVPCanvasGetUserspace(c);
    EXPECT_EQ(text(before), "400,400,600,600");
    // The canvas holds the whole bounds at the scale of the view.
    const vgRect* a = vcRegionArea(c);
    const vgRect* v = vcRegionVisibleArea(c);
    EXPECT_NEAR(double(a->x2) - a->x1, 5.0 * (v->x2 - v->x1), 10.0);
    int shown = refreshedV;
    vcScroll_Down(vcWidgetData<vcScroll>(scroll, vcScrollVT), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return refreshedV > shown; }));
    vgRect after = *vcVPCanvasGetUserspace(c);
    EXPECT_LT(after.y1, before.y1) << text(after);
    EXPECT_NEAR(after.y2 - after.y1, before.y2 - before.y1, 2);
    EXPECT_NEAR(after.x1, before.x1, 3);
}
