// Tables on a real X server: the size of a window holding a table of
// steel spacers, and the border lines drawn between its columns in both
// looks, probed at the pixels the layout computes.

#include <gtest/gtest.h>

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcScript.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDWindow.h"

#include "vscmPkg.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace {

vcBrastile shellV;

// A widget that fills its area in its colour (the data word) and asks
// for its size (width in the upper 16 bits, height in the lower).
void paintRefresh(qxWord colour, vcEvent* event) {
    vcRegion* r = vcEventRegion(event);
    vgDContext* gc = vcRegionGC(r);
    int old = vgDColor(gc, int(colour >> 24));
    vgDFillRect(gc, vcRegionArea(r));
    vgDColor(gc, old);
}
void paintSize(qxWord value, vgSize* s, vcRegion*, vcBrastile*) {
    int w = int((value >> 12) & 0xfff), h = int(value & 0xfff);
    vgSizeSet(s, w, h, w / 2, h / 2, w * 2, h * 2);
}
const vscmCallbackRec paintRows[] = {
    {vcScriptFn<paintRefresh>, "_Refresh", qxVoidVT, 2, {qxIntVT, vcEventVT}},
    {vcScriptFn<paintSize>, "_Size", qxVoidVT, 4, {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}},
};

struct vcTableX : vcUiX {
    void SetUp() override {
        start(&shellV, "vcTableXTest");
        vcTableInit();
        vcSteelInit();
        open();
    }
    // The colour index shown at window pixel (x, y), y upwards; -1 for none.
    int colourAt(vgDWindow* w, int x, int y) { return vcXColourOf(d, vcXPixelAt(d, w, x, y)); }
    // A shown window of three 10 by 10 steel spacers with visible borders.
    vcWindow* spacerWindow() {
        vcRegion* t = vcTableCreate("t", 1, 3);
        for (int i = 0; i < 3; i++) vcTableAdd(t, vcSteelCreate("s", 10, 10));
        vcTableCol(t, -1, vcTableVisible, 1, 1, 1, vgAlignMiddleCenter);
        vcWindow* w = showPlain(t);
        vgDFlushDisplay(d);
        XSync(d->dpy, False);
        return w;
    }
};

TEST_F(vcTableX, SingleLinesBetweenColumns) {
    vcWindow* w = spacerWindow();
    vgDWindow* dw = vcWinDwindow(w);
    ASSERT_EQ(dw->width, 32);
    ASSERT_EQ(dw->height, 10);
    for (int y : {0, 5, 9}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(colourAt(dw, 10, y), 21);
        EXPECT_EQ(colourAt(dw, 21, y), 21);
        for (int x : {0, 9, 11, 20, 22, 31}) EXPECT_EQ(colourAt(dw, x, y), 17) << x;
    }
}

TEST_F(vcTableX, ANewChildThatFitsTakesItsCellInPlace) {
    vcWindow* w = spacerWindow();
    vcRegion* t = vcWinOwnerRegion(w);
    vcRegion* old = vcRegionCopy(vcTableGet(t, 0, 1));
    vcRegion* fresh = vcSteelCreate("fresh", 6, 6);
    vcTableSet(t, 0, 1, fresh);
    // Placed at once in the old child's cell; the old child is gone.
    EXPECT_EQ(vcRegionArea(fresh)->x1, 11);
    EXPECT_EQ(vcRegionArea(fresh)->x2, 20);
    EXPECT_TRUE(vcRegionIsVisible(fresh));
    EXPECT_EQ(vcRegionParent(old), nullptr);
    vcRegionFree(old);
    // A child too large for its cell lays the table out again: 10 + 1 +
    // 6 + 1 + 40 wide.
    vcRegion* big = vcSteelCreate("big", 40, 10);
    vcTableSet(t, 0, 2, big);
    ASSERT_TRUE(pumpUntil([&] { return vcWinDwindow(w)->width == 58; }));
    ASSERT_TRUE(pumpUntil([&] { return vcRegionArea(big)->x2 == 57; }));
    EXPECT_EQ(vcRegionArea(big)->x1, 18);
}

TEST_F(vcTableX, EtchedPairsUnderTheMotifLook) {
    shellV.ui = vcUiMotif;
    vcWindow* w = spacerWindow();
    vgDWindow* dw = vcWinDwindow(w);
    ASSERT_EQ(dw->width, 34);
    ASSERT_EQ(dw->height, 10);
    for (int y : {0, 5, 9}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(colourAt(dw, 10, y), 19);
        EXPECT_EQ(colourAt(dw, 22, y), 19);
        EXPECT_EQ(colourAt(dw, 11, y), 16);
        EXPECT_EQ(colourAt(dw, 23, y), 16);
        for (int x : {9, 12, 21, 24}) EXPECT_EQ(colourAt(dw, x, y), 17) << x;
    }
    shellV.ui = vcUiOpenLook;
}

TEST_F(vcTableX, ATableOfWidgetsIsCentredAndPainted) {
    vcFacility* paint = vcFacCreate("paint", qxIntVT);
    for (const vscmCallbackRec& row : paintRows) vscmRegisterCallback(vcFacEnv(paint), &row);
    shellV.ui = vcUiMotif;
    vcRegion* t = vcTableCreate("grid", 3, 3);
    const int colours[9] = {4, 2, 1, 14, 5, 3, 12, 10, 9};
    for (int i = 0; i < 9; i++) {
        qxWord v = (qxWord(colours[i]) << 24) | (qxWord(30 + 10 * (i % 3)) << 12) | 20;
        vcTableAdd(t, vcRegionAlloc("cell", paint, &v, 0));
    }
    vcTableCol(t, -1, vcTableVisible, 2, 4, 8, vgAlignMiddleCenter);
    vcTableRow(t, -1, vcTableVisible, 2, 4, 8, vgAlignMiddleCenter);
    vcWindow* w = vcWinCreateRegion(&shellV, nullptr, t, vcWinNoStatus | vcWinNoMenus |
                                                             vcWinNoBindings);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    vgDWindow* dw = vcWinDwindow(w);
    // Ideal: columns 30, 40, 50 and two borders of 5; rows 20 and two of 5.
    ASSERT_EQ(dw->width, 130);
    ASSERT_EQ(dw->height, 70);
    // A larger window: cells and borders reach their maxima (60, 80, 100
    // and 9; 40 and 9 high) and the rest centres the grid.
    XResizeWindow(d->dpy, dw->xid, 300, 160);
    ASSERT_TRUE(pumpUntil([&] { return dw->width == 300 && dw->height == 160; }));
    ASSERT_TRUE(pumpUntil([&] {
        return vcRegionArea(t)->x2 == 299 && vcTable_Of(t)->hRemainder == 300 - 258;
    }));
    vcXSync(d);
    // Remainders: 42 across (21 each side), 160 - 138 = 22 up (11 each).
    // Cell (0, 0) is red from x 21 to 80, its top row at y 160 - 11 - 1.
    EXPECT_EQ(colourAt(dw, 21, 148), 4);
    EXPECT_EQ(colourAt(dw, 80, 109), 4);
    EXPECT_EQ(colourAt(dw, 20, 148), 17);
    // Cell (2, 2): light blue, right of 21 + 60 + 9 + 80 + 9 = 179.
    EXPECT_EQ(colourAt(dw, 179, 11), 9);
    EXPECT_EQ(colourAt(dw, 278, 50), 9);
    if (const char* shot = std::getenv("VCTABLE_SCREENSHOT")) {
        vcXScreenshot(shot);
    }
    shellV.ui = vcUiOpenLook;
}

}  // namespace
