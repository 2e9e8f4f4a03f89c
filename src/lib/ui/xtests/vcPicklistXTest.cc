// Pick lists on a real X server: labels drawn where the layout puts them
// (a centred exclusive grid, will-scroll columns sharing the extra width),
// the scroll size, keys and clicks typed with xdotool reaching the
// commands, and the pixel-to-user hook.

#include <gtest/gtest.h>

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcColor.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcPickEnum.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcTableScroll.h"
#include "vcXTestUtil.h"
#include "vcVScroll.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

vcBrastile shellV;

// What the notifiers heard, one line each.
std::vector<std::string> heardV;
void onPick(qxWord, qxWord value, qxWord on, qxWord index) {
    char line[64];
    snprintf(line, sizeof line, "idx=%d %s v=%d", int(index), on ? "on" : "off", int(value));
    heardV.push_back(line);
}
void onActivate(qxWord, qxWord value, qxWord index, qxWord) {
    char line[64];
    snprintf(line, sizeof line, "activate idx=%d v=%d", int(index), int(value));
    heardV.push_back(line);
}

constexpr int plain = vcWinNoStatus | vcWinNoMenus | vcWinNoBindings;

struct vcPicklistX : vcUiX {
    std::vector<vcWindow*> windows;

    void SetUp() override {
        start(&shellV, "vcPicklistXTest");
        vcPicklistTestModules();
        vcLabelInit();
        vcPickEnumInit();
        vcColorInit();
        open();
        heardV.clear();
        // The facility's bindings, as its script file makes them.
        const std::pair<int, const char*> keys[] = {
            {280, "left"}, {281, "right"}, {282, "up"}, {283, "down"}, {' ', "space"},
            {291, "set"}, {296, "highlight"}, {303, "dblclick"}};
        qxWord word = 0;
        vscmGetTypespec(vscmParseLine("ReturnBindings;", vcFacEnv(vcPicklistFacV)), &word);
        vcBind* withReturn = reinterpret_cast<vcBind*>(word);
        for (auto [code, name] : keys) {
            bind(vcFacBindings(vcPicklistFacV), code, name);
            bind(withReturn, code, name);
        }
        bind(withReturn, 307, "dblclick");
    }
    void TearDown() override {
        for (vcWindow* w : windows) {
            vcWinDestroy(w, nullptr);
            vcWinFree(w);
        }
        close();
    }
    static void bind(vcBind* table, int code, const char* command) {
        std::string text = std::string(command) + ";";
        vscmSexp fn = vscmParseLine(text.c_str(), vcFacEnv(vcPicklistFacV));
        vcCmd* cmd = vcCmd_Create(vcPicklistFacV, fn, command, nullptr, 0);
        vcBindSet(table, code, cmd);
        vcCmdFree(cmd);
    }
    // A list of the options, filled with n labels "item I" of values I.
    vcRegion* make(std::vector<std::pair<const char*, int>> options, int n) {
        vscmGcVar prefs;
        for (auto [name, value] : options) {
            qxWord v = qxWord(value);
            prefs = vscmCons(vscmCons(vscmStringToSymbol(name), vscmTypespecCons(qxIntVT, &v)), prefs);
        }
        vcRegion* r = vcPicklistCreate("list", 1, 1, prefs);
        for (int i = 0; i < n; i++) {
            std::string label = "item " + std::to_string(i);
            qxWord value = qxWord(i);
            vcPicklistAdd(r, label.c_str(), nullptr, qxIntVT, &value);
        }
        return r;
    }
    // Shows the region in a window of its own.
    vcWindow* show(vcRegion* r) {
        vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, r, plain));
        windows.push_back(w);
        EXPECT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
        return w;
    }
    // Makes the window 400 x 200 and gives the region an area of width x
    // height at its lower left corner, drawn there.
    void place(vcWindow* w, vcRegion* r, int width, int height) {
        xdotool("windowsize --sync " + xid(w) + " 400 200");
        EXPECT_TRUE(pumpUntil([&] { return vcWinDwindow(w)->width == 400; }));
        settle();
        vgRect area = {0, 0, width - 1, height - 1};
        vcRegionReframeVisible(r, &area, &area);
        vcRegionRefresh(r, &area);
        settle();
    }
    void settle() { vcXSettle(d); }
    // The pixel at window point (x, y), y upwards.
    unsigned long pixelAt(vcWindow* w, int x, int y) { return vcXPixelAt(d, vcWinDwindow(w), x, y); }
    unsigned long colour(int index) { return d->colors.pixels[index]; }
    std::string xid(vcWindow* w) { return std::to_string(vcWinDwindow(w)->xid); }
    // Runs xdotool with the arguments; pointer positions are X's (y down).
    static void xdotool(const std::string& args) { vcXdotool(args); }
    // Presses key times in the window and waits for the cursor's row.
    void pressUntilRow(vcWindow* w, vcPicklist* list, const char* key, int times, int row) {
        std::string keys;
        for (int i = 0; i < times; i++) keys += std::string(" ") + key;
        xdotool("key --window " + xid(w) + keys);
        ASSERT_TRUE(pumpUntil([&] { return list->cursorRow == row; }));
        settle();
    }
    // The X point (y down) at the centre of a region's area.
    std::string centreOf(vcWindow* w, vcRegion* region) {
        EXPECT_NE(region, nullptr);
        if (region == nullptr) return "0 0";
        const vgRect* a = vcRegionArea(region);
        int y = vcWinDwindow(w)->height - 1 - (a->y1 + a->y2) / 2;
        return std::to_string((a->x1 + a->x2) / 2) + " " + std::to_string(y);
    }
    void click(vcWindow* w, vcRegion* region) {
        xdotool("mousemove --window " + xid(w) + " " + centreOf(w, region) + " click 1");
    }
    // A list in table mode: n cells, a colour swatch (colour 1 + i) in
    // each cell of the set swatches, a label "item I" in the others.
    vcRegion* table(std::vector<std::pair<const char*, int>> options, int n,
                    std::vector<int> swatches) {
        vcRegion* r = make(options, 0);
        for (int i = 0; i < n; i++) {
            qxWord value = qxWord(i);
            bool swatch = std::find(swatches.begin(), swatches.end(), i) != swatches.end();
            std::string label = "item " + std::to_string(i);
            vcPicklistAdd(r, swatch ? nullptr : label.c_str(),
                          swatch ? vcColorCreate("swatch", 1 + i % 14) : nullptr, qxIntVT, &value);
        }
        EXPECT_EQ(vcPicklist_Of(r)->flags & vcPicklistTextMode, 0);
        return r;
    }
    // The colour of a cell border's fill, just inside its frame.
    unsigned long fillOf(vcWindow* w, vcRegion* border) {
        const vgRect* a = vcRegionArea(border);
        return pixelAt(w, a->x1 + 2, (a->y1 + a->y2) / 2);
    }
    void screenshot(const char* suffix) {
        if (const char* shot = std::getenv("VCPICKLIST_SCREENSHOT")) {
            std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") +
                              shot + suffix;
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    // The X point (y down) at the centre of a cell.
    std::string cellPoint(vcWindow* w, vcPicklist* list, int row, int column) {
        vgRect r;
        EXPECT_TRUE(vcPicklist_CellRect(list, row, column, &r));
        int y = vcWinDwindow(w)->height - 1 - (r.y1 + r.y2) / 2;
        return std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string(y);
    }
};

}  // namespace

// An exclusive list 100 pixels wider than its content is drawn 50 pixels
// in; a will-scroll list of 3 columns keeps to the left and each column
// becomes 33 pixels wider (the separators move with them).
TEST_F(vcPicklistX, LabelsAreDrawnWhereTheLayoutPutsThem) {
    vcRegion* r = make({{"columns", 3}}, 3);
    vcPicklist* list = vcPicklist_Of(r);
    vcPicklist_Layout(list);
    ASSERT_GT(list->contentWidth, 0);
    vcWindow* w = show(r);
    place(w, r, list->contentWidth + 100, list->contentHeight + 20);
    int middle = (list->contentHeight + 20) / 2;
    // The light border line of cell (0, 0) at x = 50; erased left of it.
    EXPECT_EQ(pixelAt(w, 50, middle), colour(16));
    EXPECT_NE(pixelAt(w, 49, middle), colour(16));
    if (const char* shot = std::getenv("VCPICKLIST_SCREENSHOT")) {
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    vcRegion* s = make({{"columns", 3}, {"will_scroll", 1}}, 3);
    vcPicklist* scrolled = vcPicklist_Of(s);
    vcPicklist_Layout(scrolled);
    vcWindow* ws = show(s);
    place(ws, s, scrolled->contentWidth + 100, scrolled->contentHeight + 20);
    const int32_t* widths = reinterpret_cast<const int32_t*>(scrolled->displayA);
    int right0 = widths[0] + scrolled->hSpace + 33 - 1;
    int left1 = right0 + scrolled->columnGap + 1;
    int line = (right0 + left1) / 2;
    EXPECT_EQ(pixelAt(ws, line, 5), colour(21));
    EXPECT_NE(pixelAt(ws, line - 33, 5), colour(21));
    vgRect cell;
    ASSERT_TRUE(vcPicklist_CellRect(scrolled, 0, 1, &cell));
    EXPECT_EQ(cell.x1, left1);
    EXPECT_EQ(cell.x2 - cell.x1 + 1, widths[1] + scrolled->hSpace + 33);
}

// Labels of any bytes are measured and drawn as text, never as formats.
TEST_F(vcPicklistX, LabelsOfAnyBytes) {
    vcRegion* r = make({{"columns", 2}}, 0);
    const char* labels[] = {"%s%n%x", "\xff\xfe\x01\x7f", "", "%%%%%%%%%%%%%%%%%%%%%%%%%%%"};
    for (const char* label : labels) {
        qxWord value = 1;
        vcPicklistAdd(r, label, nullptr, qxIntVT, &value);
    }
    vcPicklist* list = vcPicklist_Of(r);
    vcWindow* w = show(r);
    const int32_t* widths = reinterpret_cast<const int32_t*>(list->displayA);
    ASSERT_NE(widths, nullptr);
    EXPECT_GT(widths[0], 0);
    EXPECT_EQ(vcPicklist_Cell(list, 1, 0)->width, 0);
    EXPECT_GT(vcPicklist_Cell(list, 1, 1)->width, vcPicklist_Cell(list, 0, 0)->width);
    EXPECT_GT(vcWinDwindow(w)->width, 0);
}

// The size asked of a scroll region: whole rows, 2000 pixels at most when
// max rows is 0, the content width where no width is given.
TEST_F(vcPicklistX, TheScrollSizeCountsRows) {
    vcRegion* r = make({{"columns", 2}, {"will_scroll", 1}}, 9);
    vcPicklist* list = vcPicklist_Of(r);
    list->minRows = 2;
    list->idealRows = 4;
    vgSize size{};
    vcPicklist_ScrollChildSize(list, &size);
    int pitch = vcPicklist_Pitch(list);
    ASSERT_GT(pitch, 0);
    EXPECT_EQ(size.minHeight, 2 * pitch);
    EXPECT_EQ(size.idealHeight, 4 * pitch);
    EXPECT_EQ(size.maxHeight, 2000);
    EXPECT_EQ(size.minWidth, list->contentWidth);
    EXPECT_EQ(size.maxWidth, list->contentWidth);
    list->maxRows = 6;
    list->maxWidth = 5000;
    vcPicklist_ScrollChildSize(list, &size);
    EXPECT_EQ(size.maxHeight, 6 * pitch);
    EXPECT_EQ(size.maxWidth, 5000);
    vcRegionDestroy(r);
}

// Keys typed with xdotool: Down five times then space picks row 5 of a
// multiple-choice list; Right on the last column wraps to column 0 and Up
// on row 0 goes to the last row.
TEST_F(vcPicklistX, KeysMoveTheCursorAndPick) {
    vcRegion* r = make({{"columns", 1}, {"exclusive", 0}, {"enhanced_notify", 1}}, 8);
    vcPicklistNotify(r, onPick, 0);
    vcWindow* w = show(r);
    vcRegionSetFocus(r, r);
    xdotool("mousemove --window " + xid(w) + " 2 2");
    xdotool("key --window " + xid(w) + " Down Down Down Down Down space");
    ASSERT_TRUE(pumpUntil([&] { return !heardV.empty(); }));
    EXPECT_EQ(heardV, std::vector<std::string>{"idx=5 on v=5"});

    vcRegion* g = make({{"columns", 3}, {"exclusive", 0}}, 6);
    vcWindow* wg = show(g);
    vcRegionSetFocus(g, g);
    vcPicklist* grid = vcPicklist_Of(g);
    xdotool("key --window " + xid(wg) + " Right Right Right");
    settle();
    EXPECT_EQ(grid->cursorRow, 0);
    EXPECT_EQ(grid->cursorColumn, 0);
    xdotool("key --window " + xid(wg) + " Up");
    settle();
    EXPECT_EQ(grid->cursorRow, 1);
    xdotool("key --window " + xid(wg) + " Left");
    settle();
    EXPECT_EQ(grid->cursorColumn, 2);
}

// Clicks: a click picks; a double click activates an exclusive list and
// does nothing (beyond its two toggles) on a multiple-choice one.
TEST_F(vcPicklistX, ClicksPickAndDoubleClicksActivate) {
    vcRegion* r = make({{"columns", 2}}, 4);
    vcPicklistNotify(r, onPick, 0);
    vcPicklistActivateNotify(r, onActivate, 0);
    vcWindow* w = show(r);
    vcPicklist* list = vcPicklist_Of(r);
    xdotool("mousemove --window " + xid(w) + " " + cellPoint(w, list, 1, 0) + " click 1");
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() == 1; }));
    EXPECT_EQ(heardV[0], "idx=0 on v=2");
    settle();
    xdotool("mousemove --window " + xid(w) + " " + cellPoint(w, list, 0, 1) +
            " click --repeat 2 --delay 50 1");
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() >= 5; }));
    settle();
    EXPECT_EQ(heardV, (std::vector<std::string>{"idx=0 on v=2", "idx=0 off v=2", "idx=0 on v=1",
                                                "idx=0 on v=1", "activate idx=1 v=1"}));

    heardV.clear();
    vcRegion* m = make({{"columns", 2}, {"exclusive", 0}, {"enhanced_notify", 1}}, 4);
    vcPicklistNotify(m, onPick, 0);
    vcPicklistActivateNotify(m, onActivate, 0);
    vcWindow* wm = show(m);
    xdotool("mousemove --window " + xid(wm) + " " + cellPoint(wm, vcPicklist_Of(m), 1, 1) +
            " click --repeat 2 --delay 50 1");
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() >= 2; }));
    settle();
    EXPECT_EQ(heardV, (std::vector<std::string>{"idx=3 on v=3", "idx=3 off v=3"}));
    vcPicklistSetPick(m, 0);
    settle();
    if (const char* shot = std::getenv("VCPICKLIST_SCREENSHOT")) {
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") +
                          shot + "-picked.png";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

// The pixel-to-user hook names the cell under an event, "-1 -1" between
// cells.
TEST_F(vcPicklistX, ThePixelToUserHookNamesTheCell) {
    vcRegion* r = make({{"columns", 2}, {"exclusive", 0}}, 4);
    vcWindow* w = show(r);
    vcPicklist* list = vcPicklist_Of(r);
    auto hook = reinterpret_cast<vcEventPhysToUserProc>(vcFacPhysToUser(vcPicklistFacV));
    vgRect cell;
    ASSERT_TRUE(vcPicklist_CellRect(list, 1, 1, &cell));
    auto at = [&](int x, int y) {
        vcEvent* e = vcEventCreate(x, y, 291, nullptr, w, r, nullptr);
        char text[32];
        hook(r, e, text, sizeof text);
        vcEventDestroy(e);
        return std::string(text);
    };
    EXPECT_EQ(at((cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2), "1 1");
    EXPECT_EQ(at(cell.x1 - list->columnGap / 2 - 1, (cell.y1 + cell.y2) / 2), "-1 -1");
    EXPECT_EQ(at(cell.x1, cell.y1 - list->rowGap / 2 - 1), "-1 -1");
    // The user-to-pixel hook gives back the cell's centre, a point just
    // outside the region for "-1 -1", and fails on other texts.
    auto back = reinterpret_cast<void (*)(vcRegion*, const char*, int*, int*)>(
        vcFacUserToPhys(vcPicklistFacV));
    int x = 0, y = 0;
    back(r, "1 1", &x, &y);
    EXPECT_EQ(at(x, y), "1 1");
    EXPECT_EQ(x, (cell.x1 + cell.x2) / 2);
    EXPECT_EQ(y, (cell.y1 + cell.y2) / 2);
    back(r, "-1 -1", &x, &y);
    EXPECT_EQ(x, vcRegionArea(r)->x2 + 1);
    EXPECT_EQ(y, vcRegionArea(r)->y2 + 1);
    for (const char* bad : {"1", "1 2 3", "1 x", "1 1 ", ""}) {
        EXPECT_EQ(FailureOf([&] { back(r, bad, &x, &y); }), "E1073") << bad;
    }
    EXPECT_EQ(FailureOf([&] { back(r, "2 0", &x, &y); }), "E1080");
}

// In a scroll region: keys that move the cursor below the view scroll it
// by whole rows until the cell is seen, and the view stays on row
// boundaries after a page down; Up from row 0 brings the last row in.
TEST_F(vcPicklistX, TheCursorIsScrolledIntoView) {
    vcRegion* r = make({{"columns", 1}, {"exclusive", 0}}, 40);
    vcRegion* s = vcPicklistScroll("scroll", r, 3, 5, 0);
    vcPicklist* list = vcPicklist_Of(r);
    EXPECT_EQ(list->scroll, s);
    vcWindow* w = show(s);
    vcRegionSetFocus(r, r);
    int pitch = vcPicklist_Pitch(list);
    ASSERT_GT(pitch, 0);
    // The cell is inside the view, and the view's top is a whole number
    // of rows below the list's top.
    auto seen = [&](int row) {
        vgRect cell;
        if (!vcPicklist_CellRect(list, row, 0, &cell)) return false;
        const vgRect* v = vcRegionVisibleArea(r);
        return cell.y1 >= v->y1 && cell.y2 <= v->y2;
    };
    auto onRows = [&] {
        return (vcRegionArea(r)->y2 - vcRegionVisibleArea(r)->y2) % pitch == 0;
    };
    settle();
    EXPECT_TRUE(seen(0));
    EXPECT_FALSE(seen(12));
    EXPECT_TRUE(onRows());
    pressUntilRow(w, list, "Down", 12, 12);
    EXPECT_TRUE(seen(12));
    EXPECT_FALSE(seen(0));
    EXPECT_TRUE(onRows());
    // The cursor row is the lowest one seen (scrolled no further than needed).
    EXPECT_FALSE(seen(13));
    pressUntilRow(w, list, "Up", 13, 39);
    EXPECT_TRUE(seen(39));
    EXPECT_TRUE(onRows());
    vcScrollPgup(s);
    settle();
    EXPECT_FALSE(seen(39));
    EXPECT_TRUE(onRows());
    // Down from the last row wraps to row 0, which scrolls back up.
    pressUntilRow(w, list, "Down", 1, 0);
    EXPECT_TRUE(seen(0));
    EXPECT_TRUE(onRows());
}

// A list wider than its viewport: Right onto a column beyond the view
// scrolls it sideways until the column is seen, and wrapping brings column
// 0 back.
TEST_F(vcPicklistX, AColumnBeyondTheViewIsScrolledSideways) {
    vcRegion* r = make({{"columns", 6}, {"exclusive", 0}}, 12);
    vscmGcVar options;
    qxWord sometimes = vcScrollSometimes, always = vcScrollAlways;
    options = vscmCons(
        vscmCons(vscmStringToSymbol("horizontal"), vscmTypespecCons(PresenceVT, &sometimes)),
        options);
    options = vscmCons(
        vscmCons(vscmStringToSymbol("vertical"), vscmTypespecCons(PresenceVT, &always)), options);
    vcRegion* s = vcPicklistScroll3("wide", r, 2, 2, 2, 60, 80, 80, options);
    vcPicklist* list = vcPicklist_Of(r);
    vcWindow* w = show(s);
    vcRegionSetFocus(r, r);
    auto seen = [&](int column) {
        vgRect cell;
        if (!vcPicklist_CellRect(list, 0, column, &cell)) return false;
        const vgRect* v = vcRegionVisibleArea(r);
        return cell.x1 >= v->x1 && cell.x2 <= v->x2;
    };
    settle();
    ASSERT_LT(vcRegionVisibleArea(r)->x2 - vcRegionVisibleArea(r)->x1 + 1, list->contentWidth);
    EXPECT_TRUE(seen(0));
    EXPECT_FALSE(seen(5));
    xdotool("key --window " + xid(w) + " Right Right Right Right Right");
    ASSERT_TRUE(pumpUntil([&] { return list->cursorColumn == 5; }));
    settle();
    EXPECT_TRUE(seen(5));
    EXPECT_FALSE(seen(0));
    xdotool("key --window " + xid(w) + " Right");
    ASSERT_TRUE(pumpUntil([&] { return list->cursorColumn == 0; }));
    settle();
    EXPECT_TRUE(seen(0));
}

// Table mode on the screen: a click on a swatch cell picks it and lights
// its border (the pressed fill), the arrow keys move the pick across the
// cells, the hook maps a cell to its border's centre and back.
TEST_F(vcPicklistX, ATableOfCellsIsClickedAndKeyed) {
    vcRegion* r = table({{"columns", 2}, {"enhanced_notify", 1}}, 4, {0, 1, 2, 3});
    vcPicklistNotify(r, onPick, 0);
    vcPicklist* list = vcPicklist_Of(r);
    vcWindow* w = show(r);
    settle();
    vcRegion* cell = vcPicklist_CellBorder(list, 1, 0);
    unsigned long plain = fillOf(w, cell);
    EXPECT_EQ(plain, colour(17));
    // The swatch itself is drawn in its colour.
    vcRegion* swatch = vcPicklist_CellShown(list, 1, 0);
    const vgRect* sa = vcRegionArea(swatch);
    EXPECT_EQ(pixelAt(w, (sa->x1 + sa->x2) / 2, (sa->y1 + sa->y2) / 2), colour(3));
    click(w, swatch);
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() == 1; }));
    EXPECT_EQ(heardV[0], "idx=2 on v=2");
    settle();
    EXPECT_EQ(fillOf(w, cell), colour(18));
    screenshot("-table.png");
    vcRegionSetFocus(r, r);
    xdotool("key --window " + xid(w) + " Right Down");
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() == 5; }));
    EXPECT_EQ(heardV, (std::vector<std::string>{"idx=2 on v=2", "idx=2 off v=2", "idx=3 on v=3",
                                                "idx=3 off v=3", "idx=1 on v=1"}));
    settle();
    EXPECT_EQ(fillOf(w, cell), colour(17));
    EXPECT_EQ(fillOf(w, vcPicklist_CellBorder(list, 0, 1)), colour(18));
    auto hook = reinterpret_cast<vcEventPhysToUserProc>(vcFacPhysToUser(vcPicklistFacV));
    auto back = reinterpret_cast<void (*)(vcRegion*, const char*, int*, int*)>(
        vcFacUserToPhys(vcPicklistFacV));
    int x = 0, y = 0;
    back(r, "1 1", &x, &y);
    const vgRect* a = vcRegionArea(vcPicklist_CellBorder(list, 1, 1));
    EXPECT_EQ(x, (a->x1 + a->x2) / 2);
    EXPECT_EQ(y, (a->y1 + a->y2) / 2);
    vcEvent* e = vcEventCreate(x, y, 291, nullptr, w, r, nullptr);
    char text[32];
    hook(r, e, text, sizeof text);
    vcEventDestroy(e);
    EXPECT_STREQ(text, "1 1");
}

// A list on the screen drawing its labels changes to a table when a cell
// with a region of its own is added: the table is laid out and drawn in
// the list's area, the labels become label regions that a click picks.
TEST_F(vcPicklistX, AShownListChangesToATable) {
    vcRegion* r = make({{"columns", 2}, {"enhanced_notify", 1}}, 3);
    vcPicklistNotify(r, onPick, 0);
    vcPicklist* list = vcPicklist_Of(r);
    vcWindow* w = show(r);
    settle();
    qxWord value = 3;
    vcPicklistAdd(r, nullptr, vcColorCreate("swatch", vgColorBlue), qxIntVT, &value);
    vcRegion* swatch = vcPicklist_CellShown(list, 1, 1);
    ASSERT_NE(swatch, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return vcRegionHasBeenReframed(swatch) != 0; }));
    settle();
    const vgRect* a = vcRegionArea(swatch);
    EXPECT_EQ(pixelAt(w, (a->x1 + a->x2) / 2, (a->y1 + a->y2) / 2), colour(vgColorBlue));
    vcRegion* label = vcPicklist_CellShown(list, 0, 1);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(vcRegionHasBeenReframed(label));
    click(w, label);
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() == 1; }));
    EXPECT_EQ(heardV[0], "idx=1 on v=1");
    settle();
    EXPECT_EQ(fillOf(w, vcPicklist_CellBorder(list, 0, 1)), colour(18));
}

// The focus cursor of a multiple-choice table frames the cursor's cell
// border 2 pixels out, and is erased again.
TEST_F(vcPicklistX, TheFocusCursorFramesTheCellBorder) {
    vcRegion* r = table({{"columns", 2}, {"exclusive", 0}}, 4, {3});
    vcPicklist* list = vcPicklist_Of(r);
    vcWindow* w = show(r);
    settle();
    list->cursorRow = 1;
    list->cursorColumn = 1;
    const vgRect* b = vcRegionVisibleArea(vcPicklist_CellBorder(list, 1, 1));
    int middle = (b->y1 + b->y2) / 2;
    auto focus = [&](int op) {
        EXPECT_TRUE(vcRegion_CallEvent(r, op, -1, qxTrueFalseVT, -1, -1, nullptr, w, vcRegionArea(r)));
        EXPECT_EQ(qxTypeReturnDataV, 1u);
        vgDFlushDisplay(d);
    };
    EXPECT_NE(pixelAt(w, b->x1 - 2, middle), colour(21));
    focus(vcOpShowFocus);
    EXPECT_EQ(pixelAt(w, b->x1 - 2, middle), colour(21));
    EXPECT_EQ(pixelAt(w, b->x2 + 2, middle), colour(21));
    focus(vcOpUnshowFocus);
    EXPECT_EQ(pixelAt(w, b->x1 - 2, middle), colour(17));
}

// Rows inserted into and deleted from a table on the screen: an empty row
// takes no room, a cell set in it pushes the rows below down, deleted rows
// close up; a click finds the cell that moved there.
TEST_F(vcPicklistX, TableRowsInsertedAndDeletedAreLaidOutAgain) {
    vcRegion* r = table({{"columns", 1}, {"enhanced_notify", 1}}, 5, {4});
    vcPicklistNotify(r, onPick, 0);
    vcPicklist* list = vcPicklist_Of(r);
    vcWindow* w = show(r);
    settle();
    vcRegion* one = vcPicklist_CellBorder(list, 1, 0);
    int before = vcRegionArea(one)->y2;
    vcPicklistInsertRows(r, 1, 1);
    ASSERT_EQ(vcPicklist_CellBorder(list, 2, 0), one);
    qxWord nine = 9;
    vcPicklistSet(r, "new", nullptr, qxIntVT, &nine, 1, 0);
    EXPECT_TRUE(pumpUntil([&] { return vcRegionArea(one)->y2 < before; }));
    settle();
    vcRegion* added = vcPicklist_CellBorder(list, 1, 0);
    EXPECT_GT(vcRegionArea(added)->y1, vcRegionArea(one)->y2);
    EXPECT_GT(vcRegionArea(vcPicklist_CellBorder(list, 0, 0))->y1, vcRegionArea(added)->y2);
    click(w, one);
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() == 1; }));
    settle();
    click(w, added);
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() == 3; }));
    EXPECT_EQ(heardV, (std::vector<std::string>{"idx=2 on v=1", "idx=2 off v=1", "idx=1 on v=9"}));
    before = vcRegionArea(one)->y2;
    vcPicklistDeleteRows(r, 0, 2);
    ASSERT_EQ(vcPicklist_CellBorder(list, 0, 0), one);
    EXPECT_TRUE(pumpUntil([&] { return vcRegionArea(one)->y2 > before; }));
    settle();
    click(w, vcPicklist_CellBorder(list, 3, 0));
    ASSERT_TRUE(pumpUntil([&] { return heardV.size() == 5; }));
    EXPECT_EQ(heardV[3], "idx=1 off v=9");
    EXPECT_EQ(heardV[4], "idx=3 on v=4");
}

// A table in a scroll region: the keys bring the cursor's cell into view.
TEST_F(vcPicklistX, TheTableScrollsTheCursorIntoView) {
    vcRegion* r = table({{"columns", 1}, {"exclusive", 0}}, 30, {0});
    vcRegion* s = vcPicklistScroll("scroll", r, 3, 5, 0);
    vcPicklist* list = vcPicklist_Of(r);
    EXPECT_EQ(list->scroll, s);
    vcWindow* w = show(s);
    vcRegionSetFocus(r, r);
    vcRegion* t = vcPicklist_Table(list);
    auto seen = [&](int row) {
        vgRect a;
        vcRegionOuterArea(vcPicklist_CellBorder(list, row, 0), &a);
        const vgRect* v = vcRegionVisibleArea(t);
        return a.y1 >= v->y1 && a.y2 <= v->y2;
    };
    settle();
    EXPECT_TRUE(seen(0));
    EXPECT_FALSE(seen(12));
    pressUntilRow(w, list, "Down", 12, 12);
    EXPECT_TRUE(seen(12));
    EXPECT_FALSE(seen(0));
    pressUntilRow(w, list, "Up", 13, 29);
    EXPECT_TRUE(seen(29));
    pressUntilRow(w, list, "Down", 1, 0);
    EXPECT_TRUE(seen(0));
}

// A colour picker: sixteen swatches in a 4 x 4 table, each drawn in its
// colour; the picked one's border is lit; a click picks another colour.
TEST_F(vcPicklistX, AColourPickerIsAGridOfSwatches) {
    qxWord word = vgColorRed;
    vscmDefvar(vscmStringToSymbol("v"), vscmTypespecConsCopy(vgColorVT, &word), nullptr);
    vscmSexp made = vscmParseLine("vcRegion.Create1 (\"colours\", vcPickEnum.fac, v, nil);", nullptr);
    qxWord pw = 0;
    ASSERT_NE(vscmGetTypespec(made, &pw), nullptr);
    auto* picker = vcRegionCopy(reinterpret_cast<vcRegion*>(pw));
    vcWindow* w = show(picker);
    settle();
    ASSERT_TRUE(vcRegionData(picker, vcPickEnumVT));
    vcPicklist* list = vcPicklist_Of(reinterpret_cast<vcPickEnum*>(qxTypeReturnDataV)->picklist);
    ASSERT_EQ(list->rows, 4);
    ASSERT_EQ(list->columns, 4);
    for (int i = 0; i < 16; i++) {
        vcRegion* swatch = vcPicklist_CellShown(list, i / 4, i % 4);
        ASSERT_NE(swatch, nullptr);
        const vgRect* a = vcRegionArea(swatch);
        EXPECT_GT(a->x2, a->x1) << i;
        EXPECT_EQ(pixelAt(w, (a->x1 + a->x2) / 2, (a->y1 + a->y2) / 2), colour(i)) << i;
        EXPECT_EQ(fillOf(w, vcPicklist_CellBorder(list, i / 4, i % 4)),
                  colour(i == vgColorRed ? 18 : 17)) << i;
    }
    screenshot("-colours.png");
    click(w, vcPicklist_CellShown(list, 2, 3));
    ASSERT_TRUE(pumpUntil([&] { return vcPickGet(picker) == 11; }));
    settle();
    EXPECT_EQ(fillOf(w, vcPicklist_CellBorder(list, 2, 3)), colour(18));
    EXPECT_EQ(fillOf(w, vcPicklist_CellBorder(list, 1, 0)), colour(17));
    vcRegionDestroy(picker);
    vcRegionFree(picker);
}

// A colour swatch one pixel high (no height between its edges) is filled
// to its ends: no background corners.
TEST_F(vcPicklistX, AFlatColourSwatchHasNoCorners) {
    vcRegion* s = vcColorCreate("flat", vgColorBlue);
    vcWindow* w = show(s);
    // A square first: its bottom corners are background.
    place(w, s, 16, 16);
    EXPECT_NE(pixelAt(w, 0, 0), colour(vgColorBlue));
    EXPECT_NE(pixelAt(w, 15, 0), colour(vgColorBlue));
    EXPECT_EQ(pixelAt(w, 1, 0), colour(vgColorBlue));
    // The same bottom row as a flat swatch: filled to both ends.
    vgRect flat = {0, 0, 15, 0};
    vcRegionReframeVisible(s, &flat, &flat);
    vcRegionRefresh(s, &flat);
    settle();
    for (int x : {0, 8, 15}) EXPECT_EQ(pixelAt(w, x, 0), colour(vgColorBlue)) << x;
}
