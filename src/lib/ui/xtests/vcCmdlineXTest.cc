// Entry lines in windows on a real X server: keys typed with xdotool run
// the editing callbacks (bound here as the facility's script file binds
// them), Return reaches the notifiers and the history, the pending text
// goes to the cut buffer (read back with xprop), the text is drawn at the
// cells the geometry computes, and the line scrolls to keep its cursor.

#include <gtest/gtest.h>

#include "vcBind.h"
#include "vcCmd.h"
#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgCurses.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDInput.h"
#include "vgDWindow.h"
#include "vgSize.h"

#include "vscmEnv.h"
#include "vscmList.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxTestProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

vcBrastile shellV;

std::vector<std::string> returnedV;
void onReturn(qxWord, qxWord, qxWord text, qxWord) {
    returnedV.push_back(reinterpret_cast<const char*>(text));
}

struct vcCmdlineX : vcUiX {
    void SetUp() override {
        start(&shellV, "vcCmdlineXTest");
        pump = vcXPump::All;   // timers too
        vcCmdlineInit();
        open();
        returnedV.clear();
        bindKeys();
    }
    // The keys of the facility's tables, bound to its callbacks.
    void bind(vcBind* table, int code, const char* op) {
        vscmSexp fn = vscmCar(vscmEnvlookup(vscmStringToSymbol(op), vcFacEnv(vcCmdlineFacV)));
        vcCmd* cmd = vcCmd_Create(vcCmdlineFacV, fn, nullptr, nullptr, 0);
        vcBindSet(table, code, cmd);
        vcCmdFree(cmd);
    }
    void bindKeys() {
        for (vcBind* t : {vcFacBindings(vcCmdlineFacV), vcCmdlineReturnBindingsV}) {
            for (int c = 32; c < 127; c++) bind(t, c, "ins_char");
            for (int c = -128; c < 0; c++) bind(t, c, "ins_char");
            bind(t, 8, "del_previous");
            bind(t, 127, "del_previous");
            bind(t, 291, "hstart");
            bind(t, 296, "hcont");
            bind(t, 290, "hend");
        }
        bind(vcCmdlineReturnBindingsV, vgDCodeReturn, "process");
    }
    // A shown window holding an entry line; keys go to it.
    vcWindow* show(vcRegion* line) {
        vcWindow* w = showPlain(line);
        Window xid = vcWinDwindow(w)->xid;
        XSetInputFocus(d->dpy, xid, RevertToParent, CurrentTime);
        xdotool({"mousemove", "--window", std::to_string(xid), "5", "5"});
        vgDFlushDisplay(d);
        return w;
    }
    // The screen into $VCCMDLINE_SCREENSHOT (with the suffix before its
    // extension), when it is set.
    static void screenshot(const std::string& suffix) {
        const char* shot = std::getenv("VCCMDLINE_SCREENSHOT");
        if (shot == nullptr) return;
        std::string path = shot;
        path.insert(path.rfind('.'), suffix);
        vcXScreenshot(path);
    }
    static void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        qxTestProbeResult r = qxRunCommand(args);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // The pixels of one cell of the entry line that differ from its first
    // pixel (0 for an empty cell).
    int inked(vcWindow* w, vgCurses* cw, int col) { return vcXInkedCell(d, vcWinDwindow(w), cw, 0, col); }
};

TEST_F(vcCmdlineX, TypedKeysBackSpaceAndReturn) {
    vcRegion* line = vcCmdlineCreate("entry", 64);
    vcCmdline* obj = vcCmdlineData(line);
    vcCmdlineCallOnReturn(line, onReturn, 0);
    vcWindow* w = show(line);
    ASSERT_NE(obj->cells, nullptr);
    EXPECT_EQ(obj->flags & vcCmdlineSuspended, 0);
    xdotool({"type", "abc"});
    ASSERT_TRUE(pumpUntil([&] { return std::string(obj->text) == "abc"; })) << obj->text;
    xdotool({"key", "BackSpace"});
    ASSERT_TRUE(pumpUntil([&] { return std::string(obj->text) == "ab"; })) << obj->text;
    // Drawn after the command where the geometry says: two inked cells,
    // then blank ones.
    vgCurses* cw = obj->cells;
    EXPECT_GT(inked(w, cw, 0), 0);
    EXPECT_GT(inked(w, cw, 1), 0);
    EXPECT_EQ(inked(w, cw, 3), 0);
    screenshot("");
    xdotool({"key", "Return"});
    ASSERT_TRUE(pumpUntil([&] { return !returnedV.empty(); }));
    EXPECT_EQ(returnedV, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(obj->history_used, 3);
    EXPECT_STREQ(obj->history, "ab");
}

// A Latin-1 key (eacute, mapped on a free key code) reaches the binding of
// its signed byte and inserts the byte 0xE9, which is drawn.
TEST_F(vcCmdlineX, ALatin1KeyInsertsItsByte) {
    vcRegion* line = vcCmdlineCreate("entry", 64);
    vcCmdline* obj = vcCmdlineData(line);
    vcWindow* w = show(line);
    qxTestProbeResult map = qxRunCommand(
        {"/bin/sh", "-c",
         "code=$(xmodmap -pke | awk 'NF == 3 { print $2; exit }') && [ -n \"$code\" ] && "
         "xmodmap -e \"keycode $code = eacute Eacute\""});
    ASSERT_EQ(map.status, 0) << map.err;
    xdotool({"type", "e"});
    xdotool({"key", "eacute"});
    ASSERT_TRUE(pumpUntil([&] { return std::string(obj->text) == "e\xE9"; })) << obj->text;
    EXPECT_GT(inked(w, obj->cells, 1), 0);
    EXPECT_EQ(inked(w, obj->cells, 3), 0);   // column 2 holds the cursor
    screenshot("-latin1");
}

// With clear on entry a typed byte replaces the text, which goes to the
// cut buffer; a motion first keeps it.
TEST_F(vcCmdlineX, ThePendingTextGoesToTheCutBuffer) {
    qxWord old = reinterpret_cast<qxWord>("old text");
    vcRegion* line = vcRegionCreate("pending", vcCmdlineFacV, qxStringVT, &old, "clear_on_entry",
                                    qxWord(1), static_cast<const char*>(nullptr));
    vcCmdline* obj = vcCmdlineData(line);
    show(line);
    xdotool({"type", "x"});
    ASSERT_TRUE(pumpUntil([&] { return std::string(obj->text) == "x"; })) << obj->text;
    qxTestProbeResult r = qxRunCommand({"/usr/bin/xprop", "-root", "CUT_BUFFER0"});
    EXPECT_EQ(r.out, "CUT_BUFFER0(STRING) = \"old text\"\n");
    // A motion cancels the replacement.
    vcCmdlineSetDefault(line, "kept");
    obj->flags |= vcCmdlineClearPending;
    vcCmdline_Motion(obj, 0);
    xdotool({"type", "!"});
    ASSERT_TRUE(pumpUntil([&] { return std::string(obj->text) == "kep!t"; })) << obj->text;
}

// Width 25 and the cursor at 30: the line scrolls so that the cursor is in
// the last column; a refresh narrower than 3 pixels draws nothing.
TEST_F(vcCmdlineX, ScrollingAndNarrowRefreshes) {
    qxWord text = reinterpret_cast<qxWord>("0123456789012345678901234567890123456789");
    vcRegion* line = vcRegionCreate("scroll", vcCmdlineFacV, qxStringVT, &text, "clear_on_entry",
                                    qxWord(0), "width", qxWord(25), "max_width", qxWord(25),
                                    static_cast<const char*>(nullptr));
    vcCmdline* obj = vcCmdlineData(line);
    vcWindow* w = show(line);
    ASSERT_EQ(obj->columns, 25);
    vcCmdline_Motion(obj, 2);   // home: nothing scrolled
    vcRegionRefresh(line, vcRegionArea(line));
    EXPECT_EQ(obj->first_visible, 0);
    obj->cursor = 29;
    vcCmdline_Motion(obj, 1);   // forward: 30, drawn by the refresh below
    vcRegionRefresh(line, vcRegionArea(line));
    EXPECT_EQ(obj->first_visible, 6);
    int col, row;
    vgCursesGetxy(obj->cells, &col, &row);
    EXPECT_EQ(col, 24);
    EXPECT_EQ(char(obj->cells->desired.cells[0][0] & 0xFF), '6');
    // A narrow damaged strip: nothing is drawn into it.
    vgRect strip = *vcRegionArea(line);
    strip.x2 = strip.x1 + 1;
    obj->cursor = 0;
    unsigned long before = NextRequest(d->dpy);
    qxWord e = 0;
    vcEvent* event = vcEventCreate(0, 0, -1, nullptr, w, line, &strip);
    e = reinterpret_cast<qxWord>(event);
    qxTypespec* types[2] = {vcCmdlineVT, vcEventVT};
    qxWord words[2] = {vcRegionGetData(line), e};
    ASSERT_TRUE(vcRegion_Call(line, vscmStringToSymbol("_Refresh"), qxVoidVT, 2, types, words));
    vcEventDestroy(event);
    EXPECT_EQ(NextRequest(d->dpy) - before, 0u);
    EXPECT_EQ(obj->first_visible, 6);
}

// The size request: ideal width of "width" columns and one row's height,
// maximum width of max(max_width, width, length + 1) columns, minimum
// width 20 pixels; the window made to it shows "width" columns.
TEST_F(vcCmdlineX, TheSizeRequest) {
    qxWord text = reinterpret_cast<qxWord>("0123456789");
    vcRegion* line = vcRegionCreate("sized", vcCmdlineFacV, qxStringVT, &text, "width", qxWord(12),
                                    "max_width", qxWord(8), "clear_on_entry", qxWord(0),
                                    static_cast<const char*>(nullptr));
    vgSize size{};
    vcRegionSize(line, &size);
    int w12, h1, w12max;
    vgCursesDesiredSize(18, vgCursesSpaced, 12, 1, &w12, &h1);
    vgCursesDesiredSize(18, vgCursesSpaced, 12, 1, &w12max, nullptr);
    EXPECT_EQ(size.idealWidth, w12);
    EXPECT_EQ(size.idealHeight, h1);
    EXPECT_EQ(size.maxWidth, w12max);
    EXPECT_EQ(size.minWidth, 20);
    vcCmdlineSetDefault(line, "a line longer than twelve");
    vcRegionSize(line, &size);
    int w26;
    vgCursesDesiredSize(18, vgCursesSpaced, 26, 1, &w26, nullptr);
    EXPECT_EQ(size.maxWidth, w26);
    shellV.ui = vcUiMotif;
    show(line);
    EXPECT_EQ(vcCmdlineData(line)->columns, 12);
}

// A Return notifier that destroys the entry line while its window stays:
// the command's "after" must not reach the released object.
void destroyLine(qxWord data, qxWord, qxWord, qxWord) {
    vcRegionDestroy(reinterpret_cast<vcRegion*>(data));
}

TEST_F(vcCmdlineX, AReturnNotifierMayDestroyTheLine) {
    vcRegion* line = vcRegionCopy(vcCmdlineCreate("gone", 16));
    vcCmdlineCallOnReturn(line, destroyLine, reinterpret_cast<qxWord>(line));
    vcWindow* w = show(line);
    vcWinKey(w, 'q', 5, 5);
    vcWinKey(w, vgDCodeReturn, 5, 5);
    EXPECT_TRUE(vcRegionDestroyed(line));
    EXPECT_TRUE(vcWinIsAlive(w));
    vcRegionFree(line);
}

// Under the Motif look the focused line's cursor flashes: the timer flips
// the cursor's phase every interval; losing the focus stops it.
TEST_F(vcCmdlineX, TheCursorFlashesUnderMotifWhileFocused) {
    shellV.ui = vcUiMotif;
    qxWord text = reinterpret_cast<qxWord>("flash");
    vcRegion* line = vcRegionCreate("flash", vcCmdlineFacV, qxStringVT, &text, "clear_on_entry",
                                    qxWord(0), "flash_ms", qxWord(30),
                                    static_cast<const char*>(nullptr));
    vcCmdline* obj = vcCmdlineData(line);
    EXPECT_EQ(obj->flash_interval, 30);
    vcWindow* w = show(line);
    EXPECT_EQ(obj->cells->spaced, 1);
    EXPECT_EQ(obj->cells->no_margin, 0);
    vcRegionSetFocus(vcWinRegion(w), line);
    ASSERT_TRUE(pumpUntil([&] { return (obj->flags & vcCmdlineHasFocus) != 0; }));
    screenshot("-motif");
    ASSERT_NE(obj->flash, nullptr);
    int flips = 0;
    uint8_t last = obj->flags & vcCmdlineCursorShown;
    ASSERT_TRUE(pumpUntil([&] {
        uint8_t now = obj->flags & vcCmdlineCursorShown;
        if (now != last) flips++;
        last = now;
        return flips >= 3;
    }));
    vcRegionFocusOut(line, w);
    EXPECT_EQ(obj->flags & vcCmdlineHasFocus, 0);
    EXPECT_EQ(obj->flash, nullptr);
    EXPECT_EQ(obj->flags & vcCmdlineCursorShown, 0);
}

}  // namespace
