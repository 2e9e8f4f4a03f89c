// bench_vgSeln.cc -- fetching another client's selection, on an X server of
// the benchmark's own (the program runs itself again under qxxrun when it
// finds none).  A forked second connection owns PRIMARY with 1,000 bytes
// and answers every conversion.
//
//   fetch_vs_xlib: 1,000 fetches per iteration through vgDFetchCutBuffer
//     ("paste_from" primaryFirstIgnoreClipboard), against the same
//     conversions in raw Xlib (XConvertSelection, wait for SelectionNotify,
//     XGetWindowProperty); real time.
//   fetch_vs_wish: the same 1,000 fetches against Tk 8.6's wish running
//     "selection get" 1,000 times (timed inside wish, start-up excluded).

#include "qxBench.h"
#include "vgBenchX.h"

#include "vgDDisplay.h"
#include "vgDSeln.h"
#include "vgDWindow.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xatom.h>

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

const int kFetches = 1000;
const size_t kBytes = 1000;

std::string theText() {
    std::string text(kBytes, 'x');
    for (size_t i = 0; i < kBytes; i++) text[i] = char('a' + i % 26);
    return text;
}

/*
 * The owner: a child process with a connection of its own that holds
 * PRIMARY and answers STRING and UTF8_STRING until its server goes away.
 */
int ownerGone(Display*) {
    _exit(0);   // the server went away at the end of the run
}

[[noreturn]] void ownerLoop(int ready) {
    XSetIOErrorHandler(ownerGone);
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) _exit(1);
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, XA_PRIMARY, w, CurrentTime);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    std::string text = theText();
    XSync(dpy, False);
    if (write(ready, "o", 1) != 1) _exit(1);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == SelectionClear) _exit(0);
        if (e.type != SelectionRequest) continue;
        XSelectionRequestEvent* r = &e.xselectionrequest;
        XEvent reply;
        memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r->requestor;
        reply.xselection.selection = r->selection;
        reply.xselection.target = r->target;
        reply.xselection.time = r->time;
        reply.xselection.property = r->property != None ? r->property : r->target;
        if (r->target == XA_STRING || r->target == utf8) {
            XChangeProperty(dpy, r->requestor, reply.xselection.property, r->target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                            int(text.size()));
        } else {
            reply.xselection.property = None;
        }
        XSendEvent(dpy, r->requestor, False, 0, &reply);
        XFlush(dpy);
    }
}

void startOwner() {
    static bool started = false;
    if (started) return;
    started = true;
    int p[2];
    if (pipe(p) != 0) return;
    if (fork() == 0) {
        close(p[0]);
        ownerLoop(p[1]);
    }
    close(p[1]);
    char c;
    if (read(p[0], &c, 1) != 1) fputs("bench_vgSeln: the owner did not start\n", stderr);
    close(p[0]);
}

/*
 * Ours: the device display with one window, fetching.
 */
struct Ours {
    vgDDisplay* d = vgBenchDisplay("bench_vgSeln", [](vgDWindow*, int, int, int, void*, int) {})->display;
};

Ours& ours() {
    static Ours o;
    return o;
}

// 1,000 fetches through the device layer; false when one came back short.
bool oursFetches() {
    vgDDisplay* d = ours().d;
    for (int i = 0; i < kFetches; i++) {
        int length = 0;
        char* text = vgDFetchCutBuffer(d, &length);
        vgDFreeCutBuffer(d, text);
        if (length != int(kBytes)) return false;
    }
    return true;
}

void BM_FetchOurs(benchmark::State& state) {
    startOwner();
    ours();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!oursFetches()) {
            state.SkipWithError("a fetch came back short");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

/*
 * Raw Xlib: the same conversions on a connection of its own.
 */
Bool isNotify(Display*, XEvent* e, XPointer) {
    return e->type == SelectionNotify;
}

void BM_FetchXlib(benchmark::State& state) {
    startOwner();
    static Display* dpy = XOpenDisplay(nullptr);
    static Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFetches; i++) {
            XConvertSelection(dpy, XA_PRIMARY, XA_STRING, XA_PRIMARY, w, CurrentTime);
            XEvent e;
            XIfEvent(dpy, &e, isNotify, nullptr);
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(dpy, w, e.xselection.property, 0, 256, True, XA_STRING, &type,
                               &format, &count, &after, &data);
            if (data != nullptr) XFree(data);
            if (count != kBytes) {
                state.SkipWithError("a conversion came back short");
                return;
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

/*
 * wish: "selection get" 1,000 times, timed by Tcl's clock.
 */
void BM_FetchWish(benchmark::State& state) {
    startOwner();
    const char* script =
        "wm withdraw .\n"
        "set t [clock microseconds]\n"
        "for {set i 0} {$i < 1000} {incr i} {set s [selection get]}\n"
        "puts \"[expr {[clock microseconds] - $t}] [string length $s]\"\n"
        "flush stdout\nexit\n";
    for (auto _ : state) {
        int to, from;
        pid_t pid = vgBenchSpawn({"/usr/bin/wish8.6"}, script, &to, &from);
        if (pid < 0) return;
        std::string seen;
        vgBenchRead(from, &seen, nullptr, 30000);
        close(to);
        close(from);
        waitpid(pid, nullptr, 0);
        long micros = 0, length = 0;
        if (sscanf(seen.c_str(), "%ld %ld", &micros, &length) != 2 || length != long(kBytes)) {
            state.SkipWithError(("wish gave no answer: " + seen).c_str());
            return;
        }
        state.SetIterationTime(double(micros) / 1e6);
    }
}

/*
 * Start-up: the benchmark on a server of its own.
 */
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vgSeln", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_FetchOurs)->Name("fetch_vs_xlib/ours")->Iterations(5)->UseManualTime();
BENCHMARK(BM_FetchXlib)->Name("fetch_vs_xlib/peer")->Iterations(5)->UseManualTime();
BENCHMARK(BM_FetchOurs)->Name("fetch_vs_wish/ours")->Iterations(5)->UseManualTime();
BENCHMARK(BM_FetchWish)->Name("fetch_vs_wish/peer")->Iterations(5)->UseManualTime();
