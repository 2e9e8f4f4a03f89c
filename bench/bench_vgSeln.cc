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
// Each side counts ten times its fastest block of 100 fetches (below).
//
// Why the peers are these: XConvertSelection, waiting for SelectionNotify
// and XGetWindowProperty with delete is the whole of a fetch in raw Xlib,
// the least any client does; "selection get" is Tk's own command for it,
// run in a proc. Both take the same owner's answers.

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
    vgDDisplay* d = vgBenchDisplay("bench_vgSeln")->display;
};

Ours& ours() {
    static Ours o;
    return o;
}

/*
 * Every side times its 1,000 fetches as ten blocks of 100 and counts ten
 * times its fastest block: on a busy machine a block that the scheduler
 * held up says nothing about the code.
 */
const int kBlocks = 10;
const int kBlock = kFetches / kBlocks;

// The time of 1,000 fetches from the fastest of ten blocks; -1 when a
// fetch of the block came back short.
template <typename Fetch>
double blockTime(Fetch fetch) {
    double best = -1;
    for (int b = 0; b < kBlocks; b++) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; i++) {
            if (fetch() != kBytes) return -1;
        }
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || t < best) best = t;
    }
    return best * kBlocks;
}

template <typename Fetch>
void fetchBench(benchmark::State& state, Fetch fetch) {
    startOwner();
    for (auto _ : state) {
        double t = blockTime(fetch);
        if (t < 0) {
            state.SkipWithError("a fetch came back short");
            return;
        }
        state.SetIterationTime(t);
    }
}

void BM_FetchOurs(benchmark::State& state) {
    vgDDisplay* d = ours().d;
    fetchBench(state, [d] {
        int length = 0;
        char* text = vgDFetchCutBuffer(d, &length);
        vgDFreeCutBuffer(d, text);
        return size_t(length);
    });
}

/*
 * Raw Xlib: the same conversions on a connection of its own.
 */
Bool isNotify(Display*, XEvent* e, XPointer) {
    return e->type == SelectionNotify;
}

void BM_FetchXlib(benchmark::State& state) {
    static Display* dpy = XOpenDisplay(nullptr);
    static Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    fetchBench(state, [] {
        XConvertSelection(dpy, XA_PRIMARY, XA_STRING, XA_PRIMARY, w, CurrentTime);
        XEvent e;
        XIfEvent(dpy, &e, isNotify, nullptr);
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, w, e.xselection.property, 0, 256, True, XA_STRING, &type, &format,
                           &count, &after, &data);
        if (data != nullptr) XFree(data);
        return size_t(count);
    });
}

/*
 * wish: "selection get" 1,000 times in ten blocks, timed by Tcl's clock;
 * the loops stand in a proc (local variable slots), as a Tcl programmer
 * writes them.
 */
void BM_FetchWish(benchmark::State& state) {
    startOwner();
    const char* script =
        "wm withdraw .\n"
        "proc fetch {} {\n"
        "  set best {}\n"
        "  for {set b 0} {$b < 10} {incr b} {\n"
        "    set t [clock microseconds]\n"
        "    for {set i 0} {$i < 100} {incr i} {set s [selection get]}\n"
        "    set t [expr {[clock microseconds] - $t}]\n"
        "    if {$best eq {} || $t < $best} {set best $t}\n"
        "  }\n"
        "  return \"[expr {$best * 10}] [string length $s]\"\n"
        "}\n"
        "puts [fetch]\n"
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
