// Scrolling on a real X server: a one-axis scroll repaints only the
// uncovered strip and a diagonal one everything, an elevator dragged with
// xdotool moves the child by the rounded amount, a click in the page area
// moves a page, a held arrow repeats, and the OpenLook cable shows its
// visible part in colour 19; pixels are probed where the layout says.

#include <gtest/gtest.h>

#include "vcBind.h"
#include "vcBorder.h"
#include "vcArrow.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScript.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcXTestUtil.h"
#include "vcVScroll.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDWindow.h"

#include "vscmParse.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

vcBrastile shellV;
constexpr int plain = vcWinNoStatus | vcWinNoMenus | vcWinNoBindings;

// The rectangles the counted child was asked to draw.
std::vector<vgRect> drawnV;

// A child that paints horizontal bands of colours 1 to 8, 10 pixels each
// from its bottom, and notes each rectangle it is asked to draw.
void bandsRefresh(qxWord, vcEvent* event) {
    vcRegion* r = vcEventRegion(event);
    const vgRect* part = vcEventRect(event);
    drawnV.push_back(*part);
    vgDContext* gc = vcRegionGC(r);
    const vgRect* a = vcRegionArea(r);
    for (int y = part->y1; y <= part->y2; y++) {
        vgRect line = {part->x1, y, part->x2, y};
        vgDColor(gc, 1 + ((y - a->y1) / 10) % 8);
        vgDFillRect(gc, &line);
    }
}
void bandsSize(qxWord value, vgSize* s, vcRegion*, vcBrastile*) {
    int w = int(value >> 16), h = int(value & 0xffff);
    vgSizeSet(s, w, h, w, h, w, h);
}
// A cell 20 wide and 20 high that may grow by the low 8 bits of its data.
void growSize(qxWord value, vgSize* s, vcRegion*, vcBrastile*) {
    vgSizeSet(s, 20, 20, 5, 20, 20 + int(value & 0xff), 20);
}
const vscmCallbackRec growRow = {vcScriptFn<growSize>, "_Size", qxVoidVT, 4,
                                 {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}};

const vscmCallbackRec bandsRows[] = {
    {vcScriptFn<bandsRefresh>, "_Refresh", qxVoidVT, 2, {qxIntVT, vcEventVT}},
    {vcScriptFn<bandsSize>, "_Size", qxVoidVT, 4, {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}},
};

// The facility's script file, read from beside this program.
void loadScript(vcFacility* fac, const char* file) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string path = std::string(exe);
    path = path.substr(0, path.rfind('/') + 1) + file;
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    vscmParseLine(text.str().c_str(), vcFacEnv(fac));
}

}  // namespace

struct vcScrollX : vcUiX {
    vcFacility* bands = nullptr;
    vcWindow* w = nullptr;
    vcRegion* view = nullptr;
    vcScroll* s = nullptr;

    void SetUp() override {
        start(&shellV, "vcScrollXTest");
        pump = vcXPump::All;   // timers too: repeating buttons
        vcViewportTestModules();
        loadScript(vcButtonFacV, "vcButton.ks");
        loadScript(vcSliderFacV, "vcSlider.ks");
        loadScript(vcScrollFacV, "vcScroll.ks");
        bands = vcFacCreate("bands", qxIntVT);
        for (const vscmCallbackRec& row : bandsRows) vscmRegisterCallback(vcFacEnv(bands), &row);
        open();
        drawnV.clear();
    }
    void TearDown() override {
        if (w != nullptr) {
            vcWinDestroy(w, nullptr);
            vcWinFree(w);
        }
        close();
    }
    void settle() { vcXSettle(d); }
    // A window of 150 by 150 showing a banded child of cw by ch.
    void show(int cw, int ch, int flags = 0) {
        qxWord v = (qxWord(cw) << 16) | qxWord(ch);
        vcRegion* child = vcRegionAlloc("bands", bands, &v, 0);
        view = vcScrollCreate(child, 10, 10, flags, vgAlignUpperLeft);
        vgSize* size = vgSizeCreate(150, 150, 150, 150, 150, 150);
        vcScrollSetChildSize(view, size);
        vgSizeFree(size);
        vcRegionData(view, vcScrollVT);
        s = reinterpret_cast<vcScroll*>(qxTypeReturnDataV);
        w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, view, plain));
        ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
        settle();
        drawnV.clear();
    }
    int colourAt(int x, int y) {
        return vcXColourOf(d, vcXPixelAt(d, vcWinDwindow(w), x, y), false);
    }
    // The band colour the child shows at window row y.
    int bandAt(int y) { return 1 + ((y - vcRegionArea(s->child)->y1) / 10) % 8; }
    std::string xid() { return std::to_string(vcWinDwindow(w)->xid); }
    // The X point (y down) of window point (x, y).
    std::string at(int x, int y) {
        return std::to_string(x) + " " + std::to_string(vcWinDwindow(w)->height - 1 - y);
    }
    static void xdotool(const std::string& args) { vcXdotool(args); }
    int visibleStart(vcRegion* bar) {
        int vs = 0;
        vcVScrollGet(bar, nullptr, nullptr, &vs, nullptr);
        return vs;
    }
};

TEST_F(vcScrollX, AOneAxisScrollRepaintsOnlyTheStripADiagonalOneAll) {
    show(300, 300);
    ASSERT_TRUE(s->flagsA & vcScrollVActive);
    ASSERT_TRUE(s->flagsA & vcScrollHActive);
    vgRect v = s->view;
    vcScroll_Down(s, nullptr);      // the child moves up 10: the bottom strip is new
    settle();
    ASSERT_EQ(drawnV.size(), 1u);
    EXPECT_EQ(drawnV[0].y1, v.y1);
    EXPECT_EQ(drawnV[0].y2, v.y1 + 9);
    EXPECT_EQ(drawnV[0].x1, v.x1);
    EXPECT_EQ(drawnV[0].x2, v.x2);
    // The copied pixels match the bands where the child now is.
    for (int y : {v.y1 + 3, v.y1 + 25, v.y2 - 2}) EXPECT_EQ(colourAt(v.x1 + 5, y), bandAt(y)) << y;
    drawnV.clear();
    vcScroll_Right(s, nullptr);     // the child moves left 10: the right strip
    settle();
    ASSERT_EQ(drawnV.size(), 1u);
    EXPECT_EQ(drawnV[0].x1, v.x2 - 9);
    EXPECT_EQ(drawnV[0].x2, v.x2);
    drawnV.clear();
    vcScrollScroll(view, -10, 10);  // both axes: the whole viewport
    settle();
    ASSERT_EQ(drawnV.size(), 1u);
    EXPECT_EQ(drawnV[0].x1, v.x1);
    EXPECT_EQ(drawnV[0].y1, v.y1);
    EXPECT_EQ(drawnV[0].x2, v.x2);
    EXPECT_EQ(drawnV[0].y2, v.y2);
}

TEST_F(vcScrollX, KeysStepTheViewport) {
    show(100, 1000, vcScrollHorizNever);
    int start = visibleStart(s->vbar);
    xdotool("mousemove --window " + xid() + " " + at(20, 20));
    xdotool("key --window " + xid() + " Next Down");
    int page = (s->view.y2 - s->view.y1) / 10 * 9;
    ASSERT_TRUE(pumpUntil([&] { return visibleStart(s->vbar) == start - page - 10; }));
    xdotool("key --window " + xid() + " Prior");
    ASSERT_TRUE(pumpUntil([&] { return visibleStart(s->vbar) == start - 10; }));
}

TEST_F(vcScrollX, MotifElevatorDragPageClickAndRepeatingArrow) {
    shellV.ui = vcUiMotif;
    show(100, 1000, vcScrollHorizNever);
    vcVScroll* bar = nullptr;
    vcRegionData(s->vbar, vcVScrollVT);
    bar = reinterpret_cast<vcVScroll*>(qxTypeReturnDataV);
    vgRect e = *vcRegionArea(bar->elevator);
    vgRect trough = bar->a;
    // Drag the elevator 40 pixels down from its middle.
    int mx = (e.x1 + e.x2) / 2, my = (e.y1 + e.y2) / 2;
    xdotool("mousemove --window " + xid() + " " + at(mx, my) + " mousedown 1");
    xdotool("mousemove --window " + xid() + " " + at(mx, my - 20));
    xdotool("mousemove --window " + xid() + " " + at(mx, my - 40) + " mouseup 1");
    ASSERT_TRUE(pumpUntil([&] { return vcRegionArea(bar->elevator)->y1 == e.y1 - 40; }));
    settle();
    vgRect h = *vcRegionArea(bar->elevator);
    long want = vcVScroll_DragStart(bar, &trough, &h);
    EXPECT_EQ(visibleStart(s->vbar), want);
    EXPECT_EQ(vcRegionArea(s->child)->y1, s->view.y1 - want);
    EXPECT_EQ(colourAt(20, 20), bandAt(20));
    // A click below the elevator: a page down.
    int before = visibleStart(s->vbar);
    int page = (s->view.y2 - s->view.y1) / 10 * 9;
    const vgRect* pd = vcRegionArea(bar->pgdn);
    xdotool("mousemove --window " + xid() + " " + at((pd->x1 + pd->x2) / 2, pd->y1 + 1) +
            " click 1");
    ASSERT_TRUE(pumpUntil([&] { return visibleStart(s->vbar) <= before - page; }));
    settle();
    EXPECT_EQ(visibleStart(s->vbar), std::max(before - page, 0));
    // The up arrow held: it repeats.
    before = visibleStart(s->vbar);
    const vgRect* up = vcRegionArea(bar->up);
    xdotool("mousemove --window " + xid() + " " + at((up->x1 + up->x2) / 2, (up->y1 + up->y2) / 2) +
            " mousedown 1");
    EXPECT_TRUE(pumpUntil([&] { return visibleStart(s->vbar) >= before + 40; }))
        << before << " " << visibleStart(s->vbar);
    xdotool("mouseup 1");
    settle();
    if (const char* shot = std::getenv("VCSCROLL_MOTIF_SCREENSHOT")) {
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    shellV.ui = vcUiOpenLook;
}

TEST_F(vcScrollX, OpenLookCableShowsItsVisiblePartInColour19) {
    show(100, 300, vcScrollHorizNever | vcScrollVertAlways);
    vcRegionData(s->vbar, vcVScrollVT);
    auto* bar = reinterpret_cast<vcVScroll*>(qxTypeReturnDataV);
    // Half visible, scrolled to the bottom: the elevator at the cable's
    // bottom, the visible part's line above it up to the middle.
    vcScrollScroll(view, 0, -1000);
    settle();
    ASSERT_EQ(visibleStart(s->vbar), 0);
    const vgRect* lift = vcRegionArea(bar->slider);
    vgRect a = bar->a;
    ASSERT_GT(a.y2, lift->y2 + 3);
    int x = (a.x1 + a.x2) / 2, y = (lift->y2 + 1 + a.y2) / 2;
    EXPECT_EQ(colourAt(x, y), 19);
    EXPECT_NE(colourAt(a.x2 + 2, y), 19);
    if (const char* shot = std::getenv("VCSCROLL_SCREENSHOT")) {
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

TEST_F(vcScrollX, OpenLookArrowsTakeThePointerAlong) {
    show(100, 300, vcScrollHorizNever);  // a step of 10 moves the elevator some pixels
    vcRegionData(s->vbar, vcVScrollVT);
    auto* bar = reinterpret_cast<vcVScroll*>(qxTypeReturnDataV);
    vcScrollScroll(view, 0, -100000);   // the elevator at the bottom
    settle();
    vgRect before = *vcRegionArea(bar->up);
    int start = visibleStart(s->vbar);
    xdotool("mousemove --window " + xid() + " " +
            at((before.x1 + before.x2) / 2, (before.y1 + before.y2) / 2) + " click 1");
    ASSERT_TRUE(pumpUntil([&] { return visibleStart(s->vbar) > start; }));
    settle();
    const vgRect* now = vcRegionArea(bar->up);
    ASSERT_GT(now->y1, before.y1);      // the arrow went up with the elevator
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    vgDWindow* dw = vcWinDwindow(w);
    ASSERT_TRUE(XQueryPointer(d->dpy, dw->xid, &root, &child, &rx, &ry, &wx, &wy, &mask));
    EXPECT_EQ(wx, (now->x1 + now->x2) / 2);
    EXPECT_EQ(dw->height - 1 - wy, (now->y1 + now->y2) / 2);
}

TEST_F(vcScrollX, AnAdjustableBorderDraggedMovesAsTheRedistributionSays) {
    vcFacility* grow = vcFacCreate("grow", qxIntVT);
    vscmRegisterCallback(vcFacEnv(grow), &growRow);
    vcRegion* t = vcTableCreate("t", 1, 2);
    qxWord left = 3, right = 50;
    vcTableAdd(t, vcRegionAlloc("a", grow, &left, 0));
    vcTableAdd(t, vcRegionAlloc("b", grow, &right, 0));
    vcTableCol(t, 1, vcTableAdjustable, 4, 4, 4, vgAlignMiddleCenter);
    w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, t, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    settle();
    vcTable* tab = vcTable_Of(t);
    vcRegion* slider = tab->colLines[1].slider;
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(vcRegionArea(slider)->x1, 20);
    // Dragged 5 to the right: the left column can grow by only 3.
    xdotool("mousemove --window " + xid() + " " + at(21, 10) + " mousedown 1");
    xdotool("mousemove --window " + xid() + " " + at(24, 10));
    xdotool("mousemove --window " + xid() + " " + at(26, 10) + " mouseup 1");
    ASSERT_TRUE(pumpUntil([&] { return tab->colLines[0].cellExtent == 23; }));
    settle();
    EXPECT_EQ(tab->colLines[1].cellExtent, 17);
    EXPECT_EQ(vcRegionArea(slider)->x1, 23);
    EXPECT_EQ(vcRegionArea(vcTableGet(t, 0, 1))->x1, 27);
}
