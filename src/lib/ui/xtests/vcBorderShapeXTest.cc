// Borders that widgets make for their own parts show the shape and colours
// those widgets ask for: the Motif trough frame in its own shades, the
// OpenLook arrow boxes and an adjustable table border square.  Corner
// and side pixels are probed where the regions' areas say.

#include <gtest/gtest.h>

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcVScroll.h"
#include "vcXTestUtil.h"
#include "vcZb.h"

#include "qxDlist.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace {
vcBrastile shellV;
}  // namespace

struct vcBorderShapeX : vcUiX {
    int look = vcUiOpenLook;        // the look the facilities are made under
    vcWindow* w = nullptr;

    void SetUp() override {
        start(&shellV, "vcBorderShapeXTest");
        shellV.ui = look;
        vcViewportTestModules();
        open();
    }
    // A vertical scroll bar's record, in a viewport onto a tall child.
    vcVScroll* scrollBar() {
        vcRegion* view = vcScrollCreate(vcSteelCreate("tall", 100, 300), 10, 10,
                                        vcScrollHorizNever | vcScrollVertAlways,
                                        vgAlignUpperLeft);
        vgSize* size = vgSizeCreate(150, 150, 150, 150, 150, 150);
        vcScrollSetChildSize(view, size);
        vgSizeFree(size);
        w = showPlain(view);
        vcRegionData(view, vcScrollVT);
        vcRegion* bar = reinterpret_cast<vcScroll*>(qxTypeReturnDataV)->vbar;
        vcRegionData(bar, vcVScrollVT);
        return reinterpret_cast<vcVScroll*>(qxTypeReturnDataV);
    }
    int colourAt(int x, int y) { return vcXColourOf(d, vcXPixelAt(d, vcWinDwindow(w), x, y)); }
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
    if (const char* shot = std::getenv("VCBORDER_SCREENSHOT")) vcXScreenshot(shot);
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
    w = showPlain(t);
    vcRegion* slider = vcTable_Of(t)->colLines[1].slider;
    ASSERT_NE(slider, nullptr);
    vcRegion* handle = static_cast<vcRegion*>(slider->children->head.next->element);
    // A rounded outline on the 4-pixel handle has no sides at all.
    EXPECT_EQ(sides(handle), Pair(16, 19));
}
