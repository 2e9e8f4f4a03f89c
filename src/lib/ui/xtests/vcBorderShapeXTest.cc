// Borders that widgets make for their own parts show the shape and colours
// those widgets ask for: the Motif trough frame in its own shades, the
// OpenLook arrow boxes and an adjustable table border square.  Corner
// pixels are probed where the regions' areas say.

#include <gtest/gtest.h>

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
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
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

vcBrastile shellV;
constexpr int plain = vcWinNoStatus | vcWinNoMenus | vcWinNoBindings;

}  // namespace

struct vcBorderShapeX : vcUi {
    vgDDisplay* d = nullptr;
    vcWindow* w = nullptr;
    int look = vcUiOpenLook;        // the look the facilities are made under

    void SetUp() override {
        static bool started;
        if (!started) {
            static int argc = 1;
            static char name[] = "vcBorderShapeXTest";
            static char* argv[] = {name, nullptr};
            qxErrInit(&argc, argv);
            qxExInit(&argc, argv);
            started = true;
        }
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        shellV.ui = look;
        vcWinInit();
        vcBindInit();
        vcCmdInit();
        vcCmdtableInit();
        vcSteelInit();
        vcRubberInit();
        vcButtonInit();
        vcArrowInit();
        vcBorderInit();
        vcTableInit();
        vcSliderInit();
        vcVScrollInit();
        vcScrollInit();
        int argc = 1;
        char name[] = "vcBorderShapeXTest";
        char* argv[] = {name, nullptr};
        d = vcWinCreateDisplay(&argc, argv);
        shellV.display = d;
    }
    void TearDown() override {
        if (w != nullptr) {
            vcWinDestroy(w, nullptr);
            vcWinFree(w);
        }
        vgDFlushDisplay(d);
        vgDProcessPendingAll(d);
        vgDDestroyDisplay(d);
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // Shows region in a window of its own and waits for its first drawing.
    void show(vcRegion* region) {
        w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, region, plain));
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (vcWinEverRefreshed(w) == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "never drawn";
            vgDFlushDisplay(d);
            vgDProcessPendingAll(d);
            vcWinBeforeBlocking(0);
        }
        for (int i = 0; i < 3; i++) {
            vgDFlushDisplay(d);
            XSync(d->dpy, False);
            vgDProcessPending(d);
            vcWinBeforeBlocking(0);
        }
    }
    // A vertical scroll bar's record, in a viewport onto a tall child.
    vcVScroll* scrollBar() {
        vcRegion* view = vcScrollCreate(vcSteelCreate("tall", 100, 300), 10, 10,
                                        vcScrollHorizNever | vcScrollVertAlways,
                                        vgAlignUpperLeft);
        vgSize* size = vgSizeCreate(150, 150, 150, 150, 150, 150);
        vcScrollSetChildSize(view, size);
        vgSizeFree(size);
        show(view);
        vcRegionData(view, vcScrollVT);
        vcRegion* bar = reinterpret_cast<vcScroll*>(qxTypeReturnDataV)->vbar;
        vcRegionData(bar, vcVScrollVT);
        return reinterpret_cast<vcVScroll*>(qxTypeReturnDataV);
    }
    // The colour index at window point (x, y), y growing upwards.
    int colourAt(int x, int y) {
        vgDFlushDisplay(d);
        vgDWindow* dw = vcWinDwindow(w);
        XImage* image = XGetImage(d->dpy, dw->xid, x, dw->height - 1 - y, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        for (int i = 0; i < 22; i++) {
            if (d->colors.pixels[i] == p) return i;
        }
        return -1;
    }
    // The colours of a region's top-left and bottom-right corner pixels.
    std::pair<int, int> corners(vcRegion* region) {
        const vgRect* a = vcRegionArea(region);
        return {colourAt(a->x1, a->y2), colourAt(a->x2, a->y1)};
    }
    // The colours half-way up its left and its right side.
    std::pair<int, int> sides(vcRegion* region) {
        const vgRect* a = vcRegionArea(region);
        int y = (a->y1 + a->y2) / 2;
        return {colourAt(a->x1, y), colourAt(a->x2, y)};
    }
    void screenshot() {
        if (const char* shot = std::getenv("VCBORDER_SCREENSHOT")) {
            std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
};

// Square ends draw every side and corner in the light (left, top) or the
// dark colour (right, bottom); a rounded outline leaves the corners out.
using Pair = std::pair<int, int>;

struct vcBorderShapeMotifX : vcBorderShapeX {
    vcBorderShapeMotifX() { look = vcUiMotif; }
};

TEST_F(vcBorderShapeMotifX, TheTroughFrameTakesItsOwnShades) {
    vcVScroll* bar = scrollBar();
    EXPECT_EQ(corners(bar->frame), Pair(19, 16));   // "highlight" 19, "shadowed" 16
}

TEST_F(vcBorderShapeX, OpenLookArrowBoxesAreSquareAndFilledByTheirArrows) {
    vcVScroll* bar = scrollBar();
    screenshot();
    for (vcRegion* part : {bar->up, bar->middle, bar->down}) {
        EXPECT_EQ(corners(part), Pair(16, 19)) << vcRegionName(part);
        // No spaces: the arrow (or spacer) starts one pixel inside.
        vcRegion* child = static_cast<vcRegion*>(part->children->head.next->element);
        EXPECT_EQ(vcRegionArea(child)->x1, vcRegionArea(part)->x1 + 1) << vcRegionName(part);
    }
}

TEST_F(vcBorderShapeX, AnAdjustableTableBorderHasASquareHandle) {
    vcRegion* t = vcTableCreate("t", 1, 2);
    vcTableAdd(t, vcSteelCreate("a", 20, 20));
    vcTableAdd(t, vcSteelCreate("b", 20, 20));
    vcTableCol(t, 1, vcTableAdjustable, 4, 4, 4, vgAlignMiddleCenter);
    show(t);
    vcRegion* slider = vcTable_Of(t)->colLines[1].slider;
    ASSERT_NE(slider, nullptr);
    vcRegion* handle = static_cast<vcRegion*>(slider->children->head.next->element);
    // A rounded outline on the 4-pixel handle has no sides at all.
    EXPECT_EQ(sides(handle), Pair(16, 19));
}
