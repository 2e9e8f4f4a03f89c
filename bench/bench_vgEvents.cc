// bench_vgEvents.cc -- the device layer's event loop against the X Toolkit
// and Xlib used directly, on an X server of the benchmark's own (the
// program runs itself again under qxxrun when it finds none):
//
//   keys_vs_xt, keys_vs_xlib: 1,000 key pairs per iteration (100,000 per
//     run of 100 iterations) injected through XTest by a second connection
//     until a counting handler has every press: vgDProcess with an input
//     handler, against XtAppNextEvent + XLookupString, and against
//     XNextEvent + XLookupString.
//   open_vs_wish, open_vs_xlib: opening a window as a process, from its
//     start to its first exposure: vgdrive making a 300x200 window, against
//     Tk 8.6's wish and against a plain Xlib program (peer_xlibWindow).
//
// Why the peers are these: XtAppNextEvent and XNextEvent followed by
// XLookupString are the event loops of an X Toolkit and of a plain Xlib
// program; peer_xlibWindow is the twenty-line Xlib program that opens, maps
// and waits for the first Expose of a window, and the wish script shows one
// window and exits once it is visible.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kPairs = 1000;

/*
 * The injector: a second connection that types through XTest into the
 * window that has the pointer and the focus.
 */
struct Injector {
    Display* dpy = nullptr;
    KeyCode key = 0;
    Injector() {
        dpy = XOpenDisplay(nullptr);
        key = XKeysymToKeycode(dpy, XK_a);
    }
    void aim(Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy, w, &a);
        int x, y;
        Window child;
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), a.width / 2, a.height / 2, &x, &y,
                              &child);
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        XSync(dpy, False);
    }
    void type(int pairs) {
        for (int i = 0; i < pairs; i++) {
            XTestFakeKeyEvent(dpy, key, True, CurrentTime);
            XTestFakeKeyEvent(dpy, key, False, CurrentTime);
        }
        XFlush(dpy);
    }
};

Injector& injector() {
    static Injector i;
    return i;
}

// Maps a window and waits for its first exposure on its own connection.
void waitMapped(Display* dpy, Window w) {
    XMapRaised(dpy, w);
    XEvent e;
    do XWindowEvent(dpy, w, ExposureMask, &e);
    while (e.type != Expose);
}

// The window of a peer: 300x200, keys and exposures, mapped and exposed.
Window peerWindow(Display* dpy) {
    XSetWindowAttributes a;
    a.event_mask = KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask;
    Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 300, 200, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWEventMask, &a);
    waitMapped(dpy, w);
    return w;
}

// A peer's count: 1 for a press of the key "a".
int isKeyA(XEvent* e) {
    if (e->type != KeyPress) return 0;
    char buffer[10];
    KeySym sym;
    return XLookupString(&e->xkey, buffer, sizeof buffer, &sym, nullptr) == 1 && buffer[0] == 'a';
}

/*
 * Ours: the device display with a counting input handler.
 */
long oursCount;
void oursInput(vgDWindow*, int code, int, int, void*, int) {
    if (code == 'a') oursCount++;
}
struct Ours {
    vgDWindow* w = vgBenchDisplay("bench_vgEvents", oursInput);
    vgDDisplay* d = w->display;
};

Ours& ours() {
    static Ours o;
    return o;
}

void BM_KeysOurs(benchmark::State& state) {
    Ours& o = ours();
    injector().aim(o.w->xid);
    for (auto _ : state) {
        oursCount = 0;
        injector().type(kPairs);
        while (oursCount < kPairs) vgDProcess(o.d);
    }
}

/*
 * The X Toolkit: its own application context and window.
 */
struct RawXt {
    XtAppContext app = nullptr;
    Display* dpy = nullptr;
    Window w = 0;
    RawXt() {
        XtToolkitInitialize();
        app = XtCreateApplicationContext();
        int argc = 1;
        char name[] = "rawxt";
        char* argv[] = {name, nullptr};
        dpy = XtOpenDisplay(app, nullptr, "rawxt", "RawXt", nullptr, 0, &argc, argv);
        w = peerWindow(dpy);
    }
};

// Per iteration: types the pairs into window w and reads events with
// next until every "a" came.
template <class Next>
void keysInto(benchmark::State& state, Window w, Next next) {
    injector().aim(w);
    for (auto _ : state) {
        long count = 0;
        injector().type(kPairs);
        while (count < kPairs) {
            XEvent e;
            next(&e);
            count += isKeyA(&e);
        }
    }
}

void BM_KeysXt(benchmark::State& state) {
    static RawXt x;
    keysInto(state, x.w, [](XEvent* e) { XtAppNextEvent(x.app, e); });
}

/*
 * Xlib: a plain event loop.
 */
struct RawXlib {
    Display* dpy = nullptr;
    Window w = 0;
    RawXlib() {
        dpy = XOpenDisplay(nullptr);
        w = peerWindow(dpy);
    }
};

void BM_KeysXlib(benchmark::State& state) {
    static RawXlib x;
    keysInto(state, x.w, [](XEvent* e) { XNextEvent(x.dpy, e); });
}

/*
 * Opening a window as a process: start to the first line the program
 * prints at its first exposure.
 */
double openWindow(const std::vector<std::string>& args, const std::string& input) {
    int to, from;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = vgBenchSpawn(args, input, &to, &from);
    if (pid < 0) return -1;
    std::string seen;
    double elapsed = -1;
    if (vgBenchRead(from, &seen, "expose", 10000)) {
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(to);
    close(from);
    return elapsed;
}

void openBench(benchmark::State& state, const std::vector<std::string>& args,
               const std::string& input) {
    for (auto _ : state) {
        double t = openWindow(args, input);
        if (t < 0) {
            state.SkipWithError("the program showed no window");
            return;
        }
        state.SetIterationTime(t);
    }
}

void BM_OpenOurs(benchmark::State& state) {
    openBench(state, {vgBenchSelfDir() + "vgdrive"}, "win A 300 200\n");
}

void BM_OpenWish(benchmark::State& state) {
    openBench(state, {"/usr/bin/wish8.6"},
              "wm geometry . 300x200\nbind . <Expose> {puts expose; flush stdout}\n");
}

// The Xlib peer is a program of its own of twenty lines linked with libX11
// alone (peer_xlibWindow.cc), as a plain Xlib program is built.
void BM_OpenXlib(benchmark::State& state) {
    openBench(state, {vgBenchSelfDir() + "peer_xlibWindow"}, "");
}

// Start-up: the benchmark on a server of its own.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vgEvents", vgBenchArgs()); }
} startup;

}  // namespace

// Each comparison is a pair "NAME/ours", "NAME/peer" (see qxBench.h), with
// fixed iteration counts: 100 x 1,000 key pairs, 20 windows opened.
BENCHMARK(BM_KeysOurs)->Name("keys_vs_xt/ours")->Iterations(100);
BENCHMARK(BM_KeysXt)->Name("keys_vs_xt/peer")->Iterations(100);
BENCHMARK(BM_KeysOurs)->Name("keys_vs_xlib/ours")->Iterations(100);
BENCHMARK(BM_KeysXlib)->Name("keys_vs_xlib/peer")->Iterations(100);
BENCHMARK(BM_OpenOurs)->Name("open_vs_wish/ours")->Iterations(20)->UseManualTime();
BENCHMARK(BM_OpenWish)->Name("open_vs_wish/peer")->Iterations(20)->UseManualTime();
BENCHMARK(BM_OpenOurs)->Name("open_vs_xlib/ours")->Iterations(20)->UseManualTime();
BENCHMARK(BM_OpenXlib)->Name("open_vs_xlib/peer")->Iterations(20)->UseManualTime();
