// vcXTestUtil.cc -- the framework's window tests' display, loop and pixels.

#include "vcXTestUtil.h"

#include "vcFac.h"
#include "vcRegionFixture.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgCurses.h"
#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmParse.h"
#include "vscmPrim.h"

#include "qxErrReport.h"
#include "qxTestProbe.h"
#include "qxEx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// One round of the loop's steps.
static void vcXPumpRound(vgDDisplay* d, vcXPump how) {
    // Flushing first sends the queued requests before pending input is read; All also runs timers
    // and other inputs; the before-blocking work then runs what the loop would do before waiting.
    vgDFlushDisplay(d);
    if (how == vcXPump::All) {
        vgDProcessPendingAll(d);
    } else {
        vgDProcessPending(d);
    }
    vcWinBeforeBlocking(0);
}

// done is asked before every round, so a condition already true returns true without a round; the
// deadline is checked only between rounds, so a round running past it still finishes.
bool vcXPumpUntil(vgDDisplay* d, const std::function<bool()>& done, vcXPump how, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // A failure raised in a Tolerant round is disposed of and the loop goes on; the 2 ms rest
        // keeps the loop from spinning on an idle display.
        if (how == vcXPump::Tolerant) {
            qxExTry(qxExAll, [d] { vcXPumpRound(d, vcXPump::Events); }, [] { qxExDispose(); });
            usleep(2000);
        } else {
            vcXPumpRound(d, how);
        }
    }
    return true;
}

// The before-blocking work runs first so its drawing is queued; XSync then waits until the server
// has handled everything flushed.
void vcXSync(vgDDisplay* d) {
    vcWinBeforeBlocking(0);
    vgDFlushDisplay(d);
    XSync(d->dpy, False);
}

// Each of the three rounds makes an XSync round trip and then handles the events that trip brought
// in, so input arriving in response to earlier handling is handled too.
void vcXSettle(vgDDisplay* d, int pauseMicros) {
    for (int i = 0; i < 3; i++) {
        vgDFlushDisplay(d);
        XSync(d->dpy, False);
        vgDProcessPending(d);
        vcWinBeforeBlocking(0);
        if (pauseMicros > 0) usleep(useconds_t(pauseMicros));
    }
}

unsigned long vcXPixelAt(vgDDisplay* d, vgDWindow* w, int x, int y) {
    vgDFlushDisplay(d);
    // X counts y downwards: in a window 100 high, y 0 is read from X row 99.
    XImage* image = XGetImage(d->dpy, w->xid, x, w->height - 1 - y, 1, 1, AllPlanes, ZPixmap);
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p;
}

// With interfaceFirst, indices 16..21 are scanned before 0..15, otherwise 0..15 first; when two
// indices share a pixel value, the scan order decides which is answered.
int vcXColourOf(vgDDisplay* d, unsigned long pixel, bool interfaceFirst) {
    const int firsts[2][2] = {{16, 0}, {0, 16}};
    const int lasts[2][2] = {{21, 15}, {15, 21}};
    int order = interfaceFirst ? 0 : 1;
    for (int pass = 0; pass < 2; pass++) {
        for (int i = firsts[order][pass]; i <= lasts[order][pass]; i++) {
            if (d->colors.pixels[i] == pixel) return i;
        }
    }
    return -1;
}

int vcXInkedCell(vgDDisplay* d, vgDWindow* w, vgCurses* cw, int row, int col) {
    vgDFlushDisplay(d);
    int x = vgCursesColToPix(cw, col), y = vgCursesRowToPix(cw, row);
    // The row and column map to the cell's lower-left point, y upwards, so the cell's top in X
    // rows is height - y - cell_height.
    XImage* img = XGetImage(d->dpy, w->xid, x, w->height - y - int(cw->cell_height), cw->cell_width,
                            cw->cell_height, AllPlanes, ZPixmap);
    // The reference is image row cell_height - 1, the cell's bottom-left pixel.
    unsigned long base = XGetPixel(img, 0, int(cw->cell_height) - 1);
    int n = 0;
    for (int i = 0; i < int(cw->cell_width); i++) {
        for (int j = 0; j < int(cw->cell_height); j++) n += XGetPixel(img, i, j) != base;
    }
    XDestroyImage(img);
    return n;
}

void vcXdotool(const std::string& args) {
    std::string cmd = "xdotool " + args;
    // ASSERT in a void helper fails the test but returns only from this helper; the caller carries
    // on.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void vcXScreenshot(const std::string& path) {
    std::string cmd = "xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- " + path;
    // EXPECT rather than ASSERT: a failed screenshot is reported but the test goes on.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

vcBrastile* vcXProbeShell(const char* prefix) {
    vcBrastile* shell = vcTestProgramShell(prefix);
    // The facility is created and given its file before vcZbFinishInit completes start-up.
    vcFacility* fac = vcFacCreate("probe", vscmVT);
    vcFacKestrelFile(fac, nullptr);
    vcZbFinishInit(shell);
    // Parsed into the facility's environment, so regions of "probe" ask for 120x80 in their size
    // request.
    vscmParseLine("function _Size(d, s, r, z) {"
                  "  vgSize.SetIdealWidth (s, 120); vgSize.SetIdealHeight (s, 80); }",
                  vcFacEnv(fac));
    return shell;
}

std::string vcXProperty(vcWindow* w, const char* property) {
    // xprop is another client, so the queued requests are flushed first.
    vgDFlushDisplay(vcWinDdisplay(w));
    std::string id = std::to_string(vcWinDwindow(w)->xid);
    return qxRunCommand({"/usr/bin/xprop", "-id", id, property}).out;
}

std::string vcXErrorLogs() {
    std::string logs;
    // The directory's order is unspecified, so so is the order of the logs.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().extension() != ".err") continue;
        std::ifstream log(entry.path());
        std::stringstream text;
        text << log.rdbuf();
        logs += "log: " + text.str();
    }
    return logs;
}

void vcUiX::start(vcBrastile* s, const char* program, bool windows) {
    // The static flag runs the failure set-up once per process; argc and argv are static so they
    // outlive the call.
    static bool started;
    if (!started) {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(program), nullptr};
        qxErrInit(&argc, argv);
        qxExInit(&argc, argv);
        started = true;
    }
    program_ = program;
    shell = s;
    vcUi::SetUp();
    vcRegionTestInit(shell);
    if (windows) vcWinInit();
}

void vcUiX::open() {
    int argc = 1;
    std::string name = program_;
    // argv needs a writable char*, so the program name is copied into a local string that lives
    // through the call.
    char* argv[] = {name.data(), nullptr};
    d = vcWinCreateDisplay(&argc, argv);
    shell->display = d;
}

void vcUiX::TearDown() {
    // Windows are destroyed while the display still exists; close then destroys the display.
    vcWinForEachWindow(vcWinDestroy, nullptr);
    close();
}

void vcUiX::close(void (*beforeDestroy)()) {
    vgDFlushDisplay(d);
    vgDProcessPendingAll(d);
    if (beforeDestroy != nullptr) beforeDestroy();
    vgDDestroyDisplay(d);
    vcBrastileV = nullptr;
    vcUi::TearDown();
}

vcWindow* vcUiX::showPlain(vcRegion* root) {
    vcWindow* w = vcWinCreateRegion(shell, nullptr, root, vcXPlain);
    // Waits under the fixture's pump mode; if the first drawing never comes, the test fails but
    // the window is still returned.
    EXPECT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    return w;
}
