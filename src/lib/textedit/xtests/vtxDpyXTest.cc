// Editors in windows on a real X server: rows drawn into the cell window
// (tabs expanded from the horizontal scroll, the line attribute filling
// its row), horizontal follow, vertical scrolling at the end of the text,
// a selection whose anchor is above the window, a line of tabs wider than
// the window, markers in the left border, and the pixels of drawn cells.

#include <gtest/gtest.h>

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxDpy.h"
#include "vtxPub.h"

#include "vcArrow.h"
#include "vcBorder.h"
#include "vcButton.h"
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
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgCurses.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace {

vcBrastile shellV;

struct vtxDpyX : vcUiX {
    void SetUp() override {
        start(&shellV, "vtxDpyXTest");
        pump = vcXPump::All;
        // The scroll bar and its parts.
        for (auto init : {vcTableInit, vcScrollInit, vcVScrollInit, vcButtonInit, vcArrowInit,
                          vcRubberInit, vcSteelInit, vcBorderInit, vcSliderInit}) {
            init();
        }
        vtxInit();
        open();
    }
    // A shown editor window of cols by rows cells holding a text, with a
    // marker column of border pixels at its left.
    vtx* show(const char* text, int cols, int rows, int border = 0) {
        vtx* e = vtxCreate("shown", 0);
        qxWord c = static_cast<qxWord>(cols), h = static_cast<qxWord>(rows);
        qxWord b = static_cast<qxWord>(border);
        vscmGcVar width(vscmTypespecConsCopy(qxPositiveIntVT, &c));
        vscmGcVar height(vscmTypespecConsCopy(qxPositiveIntVT, &h));
        vscmGcVar left(vscmTypespecConsCopy(qxUnsignedIntVT, &b));
        vscmGcVar list(vscmCons(vscmCons(vscmStringToSymbol("height"), height.v), nullptr));
        list = vscmCons(vscmCons(vscmStringToSymbol("width"), width.v), list.v);
        list = vscmCons(vscmCons(vscmStringToSymbol("left_border"), left.v), list.v);
        vcRegionPrefSet(vtxRegion(e), list.v);
        vtxInsertString(e, text);
        vtxBeginningOfBuffer(e);
        window = vcWinCreateRegion(&shellV, nullptr, vtxRegion(e),
                                   vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
        EXPECT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(window) != 0; }));
        EXPECT_EQ(vtx_RegionLaidOut(e), 1);
        return e;
    }
    // The characters of a desired row, and its attribute bytes.
    static std::string row(vtx* e, int r) {
        std::string s;
        for (uint32_t i = 0; i < e->cells->cols; i++) s += char(e->cells->desired.cells[r][i] & 0xFF);
        return s;
    }
    static int attr(vtx* e, int r, int c) { return e->cells->desired.cells[r][c] >> 8; }
    // Pixels of a cell that differ from the cell's first pixel.
    int inked(vtx* e, int r, int c) {
        vtxUpdate(e);
        return vcXInkedCell(d, vcWinDwindow(window), e->cells, r, c);
    }
    // The pixel value at the middle of a cell.
    unsigned long pixel(vtx* e, int r, int c) {
        vtxUpdate(e);
        vgCurses* cw = e->cells;
        int x = vgCursesColToPix(cw, c) + int(cw->cell_width) / 2;
        int y = vgCursesRowToPix(cw, r) + int(cw->cell_height) / 2 - 1;
        return vcXPixelAt(d, vcWinDwindow(window), x, y);
    }
    // The pixel at window point (x, y) of the editor's region, y upwards.
    unsigned long pixelAt(int x, int y) { return vcXPixelAt(d, vcWinDwindow(window), x, y); }
    vcWindow* window = nullptr;
};

// A marker widget: fills its area in the colour index of its data word.
void paintRefresh(qxWord colour, vcEvent* event) {
    vcRegion* r = vcEventRegion(event);
    vgDContext* gc = vcRegionGC(r);
    int old = vgDColor(gc, int(colour));
    vgDFillRect(gc, vcRegionArea(r));
    vgDColor(gc, old);
}
const vscmCallbackRec paintRow = {vcScriptFn<paintRefresh>, "_Refresh", qxVoidVT, 2,
                                  {qxIntVT, vcEventVT}};

}  // namespace

TEST_F(vtxDpyX, TabsAndHorizontalFollow) {
    std::string longLine(60, 'z');
    vtx* e = show(("a\tb\n" + longLine).c_str(), 40, 10);
    ASSERT_EQ(e->cols, 40u);
    ASSERT_EQ(e->rows, 10);
    EXPECT_EQ(row(e, 0).substr(0, 10), "a       b ");
    EXPECT_GT(inked(e, 0, 0), 0);
    EXPECT_EQ(inked(e, 0, 4), 0);
    EXPECT_GT(inked(e, 0, 8), 0);
    vtxMove(e, 2, 45);
    EXPECT_EQ(e->hscroll, 16u);
    EXPECT_EQ(row(e, 0).substr(0, 4), "    ");
    vtxMove(e, 2, 0);
    EXPECT_EQ(e->hscroll, 0u);
    e->hscroll = 3;
    vtx_DpyVscroll(e);
    EXPECT_EQ(row(e, 0).substr(0, 7), "     b ");
    if (const char* shot = std::getenv("VTX_SCREENSHOT")) {
        e->hscroll = 0;
        vtx_DpyVscroll(e);
        vtxSetLineAttr(e, 2, vgCursesAttrInverse);
        vtxUpdate(e);
        vgDFlushDisplay(d);
        XSync(d->dpy, False);
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

TEST_F(vtxDpyX, TheLineAttributeFillsItsRow) {
    vtx* e = show("one\nabc\nthree", 10, 5);
    ASSERT_EQ(e->cols, 10u);
    EXPECT_EQ(inked(e, 1, 6), 0);
    vtxSetLineAttr(e, 2, vgCursesAttrInverse);
    EXPECT_EQ(row(e, 1), "abc       ");
    for (int c = 0; c < 10; c++) EXPECT_EQ(attr(e, 1, c), vgCursesAttrInverse) << c;
    EXPECT_EQ(attr(e, 0, 5) & vgCursesAttrInverse, 0);
    EXPECT_NE(pixel(e, 1, 6), pixel(e, 0, 6));   // drawn inverse past the text
    EXPECT_EQ(pixel(e, 2, 6), pixel(e, 0, 6));
}

TEST_F(vtxDpyX, ScrollingStopsAtTheEnd) {
    std::string text;
    for (int i = 1; i <= 12; i++) text += "line " + std::to_string(i) + (i < 12 ? "\n" : "");
    vtx* e = show(text.c_str(), 20, 10);
    vtxGotoTop(e, 10);
    vtxScroll(e, 5);   // two lines below the top: it moves 2
    EXPECT_STREQ(e->top_line->text, "line 12");
    EXPECT_EQ(row(e, 0).substr(0, 7), "line 12");
    EXPECT_EQ(row(e, 1), std::string(20, ' '));
    EXPECT_EQ(e->line_number, 12u);
    vtxScroll(e, 0);
    EXPECT_STREQ(e->top_line->text, "line 12");
    vtxScroll(e, -100);
    EXPECT_STREQ(e->top_line->text, "line 1");
    EXPECT_EQ(e->cursor_row, 9u);
    EXPECT_EQ(e->line_number, 10u);
}

TEST_F(vtxDpyX, ASelectionFromAboveTheWindow) {
    std::string text;
    for (int i = 1; i <= 30; i++) text += "line " + std::to_string(i) + "\n";
    vtx* e = show(text.c_str(), 20, 10);
    vtx_CmdAnch(e);   // anchor at 1:0
    vtxGotoTop(e, 15);
    vtxMove(e, 17, 3);
    vtx_DpySelected(e, 1);
    for (int r = 0; r < 2; r++) {
        for (int c = 0; c < 20; c++) EXPECT_TRUE(e->cells->desired.cells[r][c] & 0x8000) << r << ":" << c;
    }
    EXPECT_TRUE(e->cells->desired.cells[2][2] & 0x8000);
    EXPECT_FALSE(e->cells->desired.cells[2][3] & 0x8000);
    EXPECT_FALSE(e->cells->desired.cells[3][0] & 0x8000);
    vtx_DpySelected(e, 0);
    EXPECT_FALSE(e->cells->desired.cells[0][0] & 0x8000);
}

TEST_F(vtxDpyX, ALineOfTabsWiderThanTheWindow) {
    std::string tabs(200, '\t');
    vtx* e = show((tabs + "x\n\ty").c_str(), 250, 4);
    EXPECT_GE(e->cols, 100u);
    EXPECT_EQ(row(e, 0), std::string(e->cols, ' '));
    vtx_CmdGeol(e);
    EXPECT_EQ(e->cursor_col, 1601);
    EXPECT_GT(e->hscroll, 1350u);
    std::string shown = row(e, 0);
    EXPECT_NE(shown.find('x'), std::string::npos);
    vtx_CmdGbol(e);
    EXPECT_EQ(e->hscroll, 0u);
}

// The facility's coordinate transforms: "line column" to the middle of
// that cell and back, and a text that is not two numbers refused (1073).
TEST_F(vtxDpyX, CoordinateTransformsRoundTrip) {
    std::string text;
    for (int i = 1; i <= 40; i++) text += "line " + std::to_string(i) + "\n";
    vtx* e = show(text.c_str(), 30, 8);
    vtxGotoTop(e, 20);
    vcFacility* fac = vcRegionFac(vtxRegion(e));
    auto toPhys = reinterpret_cast<void (*)(vcRegion*, const char*, int*, int*)>(fac->userToPhys);
    auto toUser = reinterpret_cast<void (*)(vcRegion*, vcEvent*, char*, int)>(fac->physToUser);
    ASSERT_NE(toPhys, nullptr);
    ASSERT_NE(toUser, nullptr);
    int x = 0, y = 0;
    toPhys(vtxRegion(e), "23 4", &x, &y);
    long line = 0, col = 0;
    vtxGetPosition(e, x, y, &line, &col);
    EXPECT_EQ(line, 23);
    EXPECT_EQ(col, 4);
    vcEvent* ev = vcEventCreate(x, y, 0, nullptr, window, vtxRegion(e), nullptr);
    char buffer[32];
    toUser(vtxRegion(e), ev, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "23 4");
    vcEventDestroy(ev);
    for (const char* bad : {"", "23", "23 4 5", "a b", "23,4"}) {
        bool refused = false;
        qxExTry(qxExAll, [&] { toPhys(vtxRegion(e), bad, &x, &y); }, [&] {
            refused = qxExErrV != nullptr && qxExErrV->number == 1073;
            qxErrDestroy(qxExErrV);
            qxExErrV = nullptr;
        });
        EXPECT_TRUE(refused) << bad;
    }
}

// Markers: a reference taken per line, given back when replaced, cleared
// or when the line is freed; numbers outside the text change nothing.
TEST_F(vtxDpyX, LineMarkersHoldAReference) {
    vtx* e = show("one\ntwo\nthree", 20, 5);
    vcRegion* mark = vcRegionCopy(vcRegionAlloc("mark", vcRegionFac(vtxRegion(e)), nullptr, 0));
    int base = mark->refCount;
    vtxSetLineMarker(e, 0, mark);
    vtxSetLineMarker(e, 4, mark);
    EXPECT_EQ(mark->refCount, base);
    vtxSetLineMarker(e, 2, mark);
    vtxSetLineMarker(e, 3, mark);
    EXPECT_EQ(mark->refCount, base + 2);
    vtxClearLineMarker(e, 2);
    EXPECT_EQ(mark->refCount, base + 1);
    vtxDeleteCurrLine(e);   // line 1 has none
    vtxMove(e, 2, 0);       // "three", marked
    vtxDeleteCurrLine(e);
    vtxClear(e);            // the ring and the lines freed: the marked line with them
    EXPECT_EQ(mark->refCount, base);
    vtxSetLineMarker(e, 1, mark);
    vtxClearAllLineMarkers(e);
    EXPECT_EQ(mark->refCount, base);
    vcRegionDestroy(mark);
    vcRegionFree(mark);
}

// A marker drawn in the left border: in the band of its line's row, moving
// with the line when the window scrolls, erased when cleared; the text
// starts right of the border.
TEST_F(vtxDpyX, AMarkerIsDrawnInItsRowOfTheLeftBorder) {
    const int kBorder = 12, kColour = 2;
    vtx* e = show("one\ntwo\nthree\nfour", 20, 5, kBorder);
    ASSERT_EQ(e->left_border, unsigned(kBorder));
    vcFacility* paint = vcFacCreate("paint", qxIntVT);
    vscmRegisterCallback(vcFacEnv(paint), &paintRow);
    qxWord colour = kColour;
    vcRegion* mark = vcRegionCopy(vcRegionAlloc("mark", paint, &colour, 0));
    const vgRect* area = vcRegionArea(vtxRegion(e));
    vgCurses* cw = e->cells;
    ASSERT_GE(vgCursesColToPix(cw, 0), area->x1 + kBorder);
    unsigned long ink = d->colors.pixels[kColour];
    // Whether the band of a row shows the marker's colour, probed at both
    // ends of the band and in its middle.
    auto marked = [&](int row) {
        int y = vgCursesRowToPix(cw, row) + int(cw->cell_height) / 2;
        int n = 0;
        for (int x : {area->x1, area->x1 + kBorder / 2, area->x1 + kBorder - 1}) n += pixelAt(x, y) == ink;
        EXPECT_TRUE(n == 0 || n == 3) << "row " << row << ": a band drawn in part";
        return n == 3;
    };
    // Whether the marker's colour spills right of the band.
    auto spills = [&](int row) {
        int y = vgCursesRowToPix(cw, row) + int(cw->cell_height) / 2;
        return pixelAt(area->x1 + kBorder, y) == ink;
    };
    vtxSetLineMarker(e, 2, mark);
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    EXPECT_FALSE(spills(1));
    vtxScroll(e, 1);   // "two" now on row 0: its marker moves with it
    vtxUpdate(e);
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    vtxClearAllLineMarkers(e);
    EXPECT_FALSE(marked(0));
    vcRegionDestroy(mark);
    vcRegionFree(mark);
}

// The scroll bar: its four values after Scroll (10), counted from the
// bottom in units of the line height, and its line-down and drag
// procedures scrolling the editor.
TEST_F(vtxDpyX, TheScrollBarFollowsTheWindow) {
    std::string text;
    for (int i = 1; i <= 100; i++) text += "line " + std::to_string(i) + (i < 100 ? "\n" : "");
    vtx* e = show(text.c_str(), 20, 10);
    ASSERT_NE(e->scroll_region, nullptr);
    EXPECT_EQ(vcRegionParent(e->scroll_region), vtxRegion(e));
    EXPECT_EQ(e->cols, 20u);
    int w = 0, h = 0;
    vgDFontInfo(d, 18, &w, &h, nullptr, nullptr);
    vtxScroll(e, 10);
    EXPECT_STREQ(e->top_line->text, "line 11");
    int mn = -1, mx = -1, lo = -1, hi = -1;
    vcVScrollGet(e->scroll_region, &mn, &mx, &lo, &hi);
    const vgRect* area = vcRegionVisibleArea(vtxRegion(e));
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 100 * h - 1);
    EXPECT_EQ(lo, 80 * h);
    EXPECT_EQ(hi, 80 * h + area->y2 - area->y1);
    vcVScroll* bar = vcWidgetData<vcVScroll>(e->scroll_region, vcVScrollVT);
    bar->lineDown(bar->lineDownData, nullptr);
    EXPECT_STREQ(e->top_line->text, "line 12");
    vcVScrollGet(e->scroll_region, nullptr, nullptr, &lo, nullptr);
    EXPECT_EQ(lo, 79 * h);
    // A drag to the top: the bar's visible window at the range's end.
    vcVScrollSet(e->scroll_region, 0, mx, mx - (hi - lo), mx);
    bar->drag(bar->dragData, 0, 1);
    EXPECT_STREQ(e->top_line->text, "line 1");
    if (const char* shot = std::getenv("VTX_SCREENSHOT_BAR")) {
        vtxUpdate(e);
        vgDFlushDisplay(d);
        XSync(d->dpy, False);
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

// The bar's page procedures, and "scrollbar" turned off: the bar goes and
// the text takes its width.
TEST_F(vtxDpyX, BarPagesAndTheBarTurnedOff) {
    std::string text;
    for (int i = 1; i <= 50; i++) text += "line " + std::to_string(i) + (i < 50 ? "\n" : "");
    vtx* e = show(text.c_str(), 20, 10);
    ASSERT_NE(e->scroll_region, nullptr);
    vcVScroll* bar = vcWidgetData<vcVScroll>(e->scroll_region, vcVScrollVT);
    bar->pageDown(bar->pageDownData, nullptr);
    EXPECT_STREQ(e->top_line->text, "line 9");
    bar->pageUp(bar->pageUpData, nullptr);
    EXPECT_STREQ(e->top_line->text, "line 1");
    uint32_t cols = e->cols;
    qxWord off = 0;
    vscmGcVar value(vscmTypespecConsCopy(qxOnOffVT, &off));
    vscmGcVar list(vscmCons(vscmCons(vscmStringToSymbol("scrollbar"), value.v), nullptr));
    vcRegionPrefSet(vtxRegion(e), list.v);
    EXPECT_EQ(e->scroll_region, nullptr);
    EXPECT_GT(e->cols, cols);
    vtxScroll(e, 3);   // no bar to set
    EXPECT_STREQ(e->top_line->text, "line 4");
}
