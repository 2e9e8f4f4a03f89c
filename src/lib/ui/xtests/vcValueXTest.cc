// Toggle buttons on a real X server: the check box and check mark under
// OpenLook, the box and the diamond under Motif, probed at the pixels
// their line formulas give (centre 8 pixels in, half way up), a value set
// natively showing only after the next redraw, the size of a labelled
// toggle, and toggles as the editors of boolean parameters.

#include <gtest/gtest.h>

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcPicklist.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcVScroll.h"
#include "vcColor.h"
#include "vcPickEnum.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcXTestUtil.h"
#include "vcToggleButton.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgColor.h"
#include "vgDDisplay.h"
#include "vgDFont.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmParse.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxErrReport.h"
#include "qxlib.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace {

vcBrastile shellV;

}  // namespace

struct vcValueX : vcUiX {
    void SetUp() override {
        start(&shellV, "vcValueXTest");
        vcToggleButtonInit();
        open();
    }
    vcWindow* show(vcRegion* root) {
        vcWindow* w = showPlain(root);
        vcXSync(d);
        return w;
    }
    // The colour index (16 to 21 first) of the pixel (x, y), y from the bottom.
    int at(vcWindow* w, int x, int y) { return vcXColourOf(d, vcXPixelAt(d, vcWinDwindow(w), x, y)); }
};

enum { H = 16, B = 17, S = 19, F = 21 };

TEST_F(vcValueX, BoxesMarksAndDiamondsLieOnTheirLines) {
    // Probes relative to the centre (8, 8) of an unlabelled toggle.
    struct Probe {
        int dx, dy, colour;
    };
    struct Case {
        const char* name;
        int ui, style, on;
        std::initializer_list<Probe> probes;
    } cases[] = {
        // OpenLook: face x +-4 in Base, left/top edges lit, right/bottom
        // shadowed; the check mark crosses the centre and overhangs the box
        // to the upper right (stroke 10 at x + 6, y + 5 .. + 6).
        {"openlook off", vcUiOpenLook, vcToggleButtonStyleToggle, 0,
         {{0, 0, B}, {-5, 0, H}, {-4, 0, H}, {5, 0, S}, {4, 0, S}, {0, 5, H}, {0, -5, S}}},
        {"openlook on", vcUiOpenLook, vcToggleButtonStyleToggle, 1,
         {{0, 0, F}, {0, -3, F}, {6, 5, F}, {6, 6, F}, {-5, 0, H}, {5, 0, S}}},
        {"openlook radio on", vcUiOpenLook, vcToggleButtonStyleRadio, 1,
         {{0, 0, F}, {6, 5, F}, {-5, 0, H}}},
        // Motif box: three-pixel edges, face in Foreground when pressed.
        {"motif off", vcUiMotif, vcToggleButtonStyleToggle, 0,
         {{0, 0, B}, {-5, 0, H}, {-3, 0, H}, {5, 0, S}, {3, 0, S}, {6, 5, -1}}},
        {"motif on", vcUiMotif, vcToggleButtonStyleToggle, 1,
         {{0, 0, F}, {-5, 0, S}, {-3, 0, S}, {5, 0, H}, {3, 0, H}}},
        // Motif diamond: inside columns x +-2, upper edges meet at (0, 5),
        // lower ones at (0, -5).
        {"motif radio off", vcUiMotif, vcToggleButtonStyleRadio, 0,
         {{-2, 0, B}, {2, 0, B}, {0, 5, H}, {-5, 0, H}, {0, -5, S}, {5, 0, S}}},
        {"motif radio on", vcUiMotif, vcToggleButtonStyleRadio, 1,
         {{-2, 0, F}, {2, 0, F}, {0, 5, S}, {-5, 0, S}, {0, -5, H}, {5, 0, H}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shellV.ui = c.ui;
        vcRegion* t = vcToggleButtonCreate("t", c.style, qxDummyProcAs<vcToggleButtonProc>(), 0, "");
        if (c.on) vcToggleButtonSet(t);
        vcWindow* w = show(t);
        ASSERT_EQ(vcWinDwindow(w)->width, 15);
        ASSERT_EQ(vcWinDwindow(w)->height, 17);
        for (const Probe& p : c.probes) {
            int want = p.colour == -1 ? at(w, 14, 16) : p.colour;
            EXPECT_EQ(at(w, 8 + p.dx, 8 + p.dy), want) << "at " << p.dx << "," << p.dy;
        }
        vcWinDestroy(w, nullptr);
    }
    shellV.ui = vcUiOpenLook;
}

TEST_F(vcValueX, ANativeSetShowsOnlyAfterTheNextRedraw) {
    vcRegion* t = vcToggleButtonCreate("t", vcToggleButtonStyleToggle,
                                       qxDummyProcAs<vcToggleButtonProc>(), 0, "");
    vcWindow* w = show(t);
    ASSERT_EQ(at(w, 8, 8), B);
    vcToggleButtonSet(t);
    EXPECT_EQ(vcToggleButtonValue(t), 1);
    vcXSync(d);
    EXPECT_EQ(at(w, 8, 8), B);
    vcRegionRefresh(t, vcRegionArea(t));
    vcXSync(d);
    EXPECT_EQ(at(w, 8, 8), F);
    vcWinDestroy(w, nullptr);
}

TEST_F(vcValueX, ALabelledToggleIsItsLabelPlus23WideAndEditsBooleans) {
    int w = 0, h = 0;
    vgDTextSize(d, 2, "Install the manuals", &w, &h);
    ASSERT_GT(w, 0);
    vcRegion* t = vcToggleButtonCreate("t", vcToggleButtonStyleToggle,
                                       qxDummyProcAs<vcToggleButtonProc>(), 0,
                                       "Install the manuals");
    vcWindow* win = show(t);
    EXPECT_EQ(vcWinDwindow(win)->width, w + 23);
    EXPECT_EQ(vcWinDwindow(win)->height, 17);
    vcWinDestroy(win, nullptr);
    for (qxTypespec* ts : {qxTrueFalseVT, qxOnOffVT, qxYesNoVT}) {
        EXPECT_EQ(vcCmdTsToFac(ts), vcToggleButtonFacV) << ts->name;
    }
}

TEST_F(vcValueX, AColourSwatchFillsItsAreaAndLeavesTheCornersBackground) {
    vcPickEnumInit();
    vcColorInit();
    vcRegion* s = vcColorCreate("s", vgColorShadowed);
    vcWindow* w = show(s);
    vgDWindow* dw = vcWinDwindow(w);
    ASSERT_EQ(dw->width, 16);
    ASSERT_EQ(dw->height, 16);
    int background = vcRegionGetBackground(s);
    ASSERT_NE(background, S);
    for (int x : {1, 8, 14}) {
        for (int y : {0, 8, 15}) EXPECT_EQ(at(w, x, y), S) << x << "," << y;
    }
    for (int x : {0, 15}) {
        for (int y : {0, 15}) EXPECT_EQ(at(w, x, y), background) << x << "," << y;
    }
    // A swatch one row high has no corners to leave: its ends stay filled.
    vgRect row = {0, 5, 15, 5};
    vcRegionReframe(s, &row);
    vcRegionRefresh(s, &row);
    vcXSync(d);
    EXPECT_EQ(at(w, 0, 5), S);
    EXPECT_EQ(at(w, 15, 5), S);
    EXPECT_EQ(vcCmdTsToFac(vgColorVT), vcPickEnumFacV);
    vcWinDestroy(w, nullptr);
}

// The modules an enumeration picker stands on, and the pick list's press
// binding as its script file makes it.
static void pickerModules() {
    vcPicklistTestModules();
    vcLabelInit();
    vcPickEnumInit();
    vcCmd* cmd = vcCmd_Create(vcPicklistFacV, vscmParseLine("set;", vcFacEnv(vcPicklistFacV)),
                              "set", nullptr, 0);
    vcBindSet(vcFacBindings(vcPicklistFacV), 291, cmd);
    vcCmdFree(cmd);
}

static const char* const sizes[] = {"tiny", "small", "medium", "large", "huge", "vast"};
static const qxTypeEnumParams sizeParams = {6, sizes};
static qxTypespec sizeTS = {"sizeVT", &qxEnumTB, &sizeParams, 1};

// A click (xdotool) at the centre of a cell, computed from the pick list's
// layout, picks that value and reports it once; the picked cell is drawn
// apart from the rest.
TEST_F(vcValueX, AClickOnACellPicksItsValueAndReportsOnce) {
    pickerModules();
    qxWord word = 2;
    vscmDefvar(vscmStringToSymbol("v"), vscmTypespecConsCopy(&sizeTS, &word), nullptr);
    ASSERT_EQ(Script("p := vcRegion.Create1 (\"sizes\", vcPickEnum.fac, v, nil);").substr(0, 1), "#");
    qxWord pw = 0;
    vscmGetTypespec(Global("p"), &pw);
    auto* region = reinterpret_cast<vcRegion*>(pw);
    Script("trace = nil; vcPickEnum.CallOnChange (p, note);");
    vcWindow* w = vcWinCreateRegion(&shellV, nullptr, region,
                                    vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    vcPickEnum* p = nullptr;
    ASSERT_TRUE(vcRegionData(region, vcPickEnumVT));
    p = reinterpret_cast<vcPickEnum*>(qxTypeReturnDataV);
    vcPicklist* list = vcPicklist_Of(p->picklist);
    ASSERT_EQ(list->columns, 6);
    ASSERT_EQ(list->rows, 1);
    int height = vcWinDwindow(w)->height;
    auto rawPixel = [&](int x, int y) {
        XImage* im = XGetImage(d->dpy, vcWinDwindow(w)->xid, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long v = XGetPixel(im, 0, 0);
        XDestroyImage(im);
        return v;
    };
    auto centre = [&](int column, int* x, int* y) {
        vgRect r;
        ASSERT_TRUE(vcPicklist_CellRect(list, 0, column, &r));
        *x = (r.x1 + r.x2) / 2;
        *y = height - 1 - (r.y1 + r.y2) / 2;
    };
    int x2, y2, x4, y4;
    centre(2, &x2, &y2);
    centre(4, &x4, &y4);
    vgDFlushDisplay(d);
    XSync(d->dpy, False);
    // The picked cell (2) and an unpicked one (4) differ at a corner pixel.
    vgRect r2, r4;
    vcPicklist_CellRect(list, 0, 2, &r2);
    vcPicklist_CellRect(list, 0, 4, &r4);
    unsigned long picked = rawPixel(r2.x1 + 1, height - 1 - (r2.y1 + 1));
    unsigned long plain = rawPixel(r4.x1 + 1, height - 1 - (r4.y1 + 1));
    EXPECT_NE(picked, plain);

    std::string cmd = "xdotool mousemove --window " + std::to_string(vcWinDwindow(w)->xid) + " " +
                      std::to_string(x4) + " " + std::to_string(y4) + " click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(pumpUntil([&] { return vcPickGet(region) == 4; }));
    EXPECT_TRUE(pumpUntil([&] {
        return rawPixel(r4.x1 + 1, height - 1 - (r4.y1 + 1)) == picked &&
               rawPixel(r2.x1 + 1, height - 1 - (r2.y1 + 1)) == plain;
    }));
    EXPECT_EQ(Script("length (trace);"), "1");
    EXPECT_EQ(Script("car (trace);"), "#<sizeVT huge>");
    EXPECT_EQ(vcPickGetTS(region, &sizeTS), 4);
    vcWinDestroy(w, nullptr);
}
