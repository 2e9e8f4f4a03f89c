// bench_vgDraw.cc -- batched drawing through our drawing contexts against
// Xlib used directly and against Tk, on an X server of the benchmark's own
// (the program runs itself again under qxxrun when it finds none):
//
//   segs_vs_xlib_batched: 100,000 random 10-pixel segments through vgDLine,
//     then vgDBufferFlush and XSync, against XDrawSegments in batches of
//     1024 and XSync (the same requests: the cost of our bookkeeping).
//   segs_vs_xlib_each: the same against one XDrawLine per segment, as a
//     plain Xlib program draws (Xlib merges them into PolySegment requests
//     in its own output buffer, so both sides send about as many requests).
//   segs_vs_wish: the same against Tk 8.6's wish drawing the lines on a
//     canvas and running "update" (timed inside wish, from the first line
//     to the end of "update").
//   fill_vs_xlib: 10,000 rectangles through vgDFillRect against
//     XFillRectangle, then XSync.
//   alternate_contexts: the 100,000 segments drawn through two contexts
//     in turn, so that every line sends the other context's batch (no
//     peer; printed with its request count).
// The request counts of each run are reported as the counter "requests";
// x11perf -seg10 is printed first as the server's own ceiling.
//
// Why the peers are these: an Xlib programmer either batches segments into
// XDrawSegments or calls XDrawLine per segment and lets Xlib merge them (no
// XFlush per line), and fills with XFillRectangle, ending with one XSync as
// ours does; a Tk programmer draws lines as canvas items, the loop in a
// proc, and lets "update" draw them.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDWindow.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kSegs = 100000;
const int kRects = 10000;
const int kSize = 600;

// One display and window for every benchmark, two contexts on it, the
// segments in device and in X coordinates.
struct Scene {
    vgDDisplay* d = nullptr;
    vgDWindow* w = nullptr;
    vgDContext* a = nullptr;
    vgDContext* b = nullptr;
    GC gc = nullptr;
    std::vector<XSegment> device, x;
    std::vector<XRectangle> rects;

    Scene() {
        d = vgBenchOpen("bench_vgDraw");
        w = vgBenchSquare(d, kSize);
        a = vgDCreateContext(w);
        b = vgDCreateContext(w);
        vgDColor(a, 1);
        vgDColor(b, 4);
        gc = XCreateGC(d->dpy, w->xid, 0, nullptr);
        XSetForeground(d->dpy, gc, d->colors.pixels[1]);
        uint32_t seed = 20261212;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(range));
        };
        for (int i = 0; i < kSegs; i++) {
            int x1 = 10 + next(kSize - 20), y1 = 10 + next(kSize - 20);
            double t = next(360) * M_PI / 180;
            int x2 = x1 + int(lround(10 * cos(t))), y2 = y1 + int(lround(10 * sin(t)));
            device.push_back({short(x1), short(y1), short(x2), short(y2)});
            x.push_back({short(x1), short(kSize - y1 - 1), short(x2), short(kSize - y2 - 1)});
        }
        for (int i = 0; i < kRects; i++) {
            int x1 = next(kSize - 40), y1 = next(kSize - 40);
            rects.push_back({short(x1), short(y1), (unsigned short)(1 + next(39)),
                             (unsigned short)(1 + next(39))});
        }
        XSync(d->dpy, False);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// Per iteration: draw, then a round trip; the counter "requests" is the
// X requests a run sent, less its round trip.
template <class Draw>
void drawCounted(benchmark::State& state, Draw draw) {
    Scene& s = scene();
    unsigned long start = NextRequest(s.d->dpy);
    int runs = 0;
    for (auto _ : state) {
        draw(s);
        XSync(s.d->dpy, False);
        runs++;
    }
    state.counters["requests"] = double(NextRequest(s.d->dpy) - start - runs) / runs;
}

void BM_SegsOurs(benchmark::State& state) {
    drawCounted(state, [](Scene& s) {
        for (const XSegment& g : s.device) vgDLine(s.a, g.x1, g.y1, g.x2, g.y2);
        vgDBufferFlush();
    });
}

void BM_SegsBatched(benchmark::State& state) {
    drawCounted(state, [](Scene& s) {
        for (size_t i = 0; i < s.x.size(); i += 1024) {
            int n = int(std::min<size_t>(1024, s.x.size() - i));
            XDrawSegments(s.d->dpy, s.w->xid, s.gc, &s.x[i], n);
        }
    });
}

// A competent Xlib program draws line by line and lets Xlib's output
// buffer do the batching; it flushes once, when it is done (here the
// XSync of drawCounted), never per line.
void BM_SegsEach(benchmark::State& state) {
    drawCounted(state, [](Scene& s) {
        for (const XSegment& g : s.x) XDrawLine(s.d->dpy, s.w->xid, s.gc, g.x1, g.y1, g.x2, g.y2);
    });
}

void BM_SegsAlternate(benchmark::State& state) {
    drawCounted(state, [](Scene& s) {
        bool first = true;
        for (const XSegment& g : s.device) {
            vgDLine(first ? s.a : s.b, g.x1, g.y1, g.x2, g.y2);
            first = !first;
        }
        vgDBufferFlush();
    });
}

void BM_FillOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (const XRectangle& r : s.rects) {
            vgRect v = {r.x, kSize - r.y - r.height, r.x + r.width - 1, kSize - r.y - 1};
            vgDFillRect(s.a, &v);
        }
        XSync(s.d->dpy, False);
    }
}

void BM_FillXlib(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (const XRectangle& r : s.rects) {
            XFillRectangle(s.d->dpy, s.w->xid, s.gc, r.x, r.y, r.width, r.height);
        }
        XSync(s.d->dpy, False);
    }
}

// The Tk peer: wish reads the segments, then times drawing them on a
// canvas to the end of "update" and prints the microseconds.  The loop
// stands in a proc, where Tcl compiles its variables to local slots, as
// a Tcl programmer writes any loop that matters.
void BM_SegsWish(benchmark::State& state) {
    Scene& s = scene();
    std::string data;
    for (const XSegment& g : s.x) {
        data += std::to_string(g.x1) + " " + std::to_string(g.y1) + " " + std::to_string(g.x2) +
                " " + std::to_string(g.y2) + "\n";
    }
    static const std::string size = std::to_string(kSize);
    static const std::string script =
        "wm geometry . " + size + "x" + size + "+0+0\n"
        "canvas .c -width " + size + " -height " + size + " -highlightthickness 0\n"
        "pack .c\n"
        "update\n"
        "set f [open %s]\n"
        "set coords [read $f]\n"
        "close $f\n"
        "set t0 [clock microseconds]\n"
        "proc draw {coords} { foreach {a b c d} $coords {.c create line $a $b $c $d} }\n"
        "draw $coords\n"
        "update\n"
        "puts [expr {[clock microseconds] - $t0}]\n"
        "exit\n";
    vgBenchWish(state, data, script.c_str());
}

// Our side of the Tk comparison, timed the same way (wall clock).
void BM_SegsOursManual(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (const XSegment& g : s.device) vgDLine(s.a, g.x1, g.y1, g.x2, g.y2);
        vgDBufferFlush();
        XSync(s.d->dpy, False);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

/*
 * Start-up: the benchmark on a server of its own; x11perf's rate of
 * 10-pixel segments printed first.
 */
struct Startup {
    Startup() {
        if (getenv("QX_BENCH_ON_X") != nullptr) {
            FILE* p = popen("/usr/bin/x11perf -seg10 -repeat 1 -time 1 2>/dev/null | grep -i seg", "r");
            char line[512];
            while (p != nullptr && fgets(line, sizeof line, p) != nullptr) {
                printf("server ceiling (x11perf): %s", line);
            }
            if (p != nullptr) pclose(p);
            return;
        }
        vgBenchOnOwnServer("bench_vgDraw", vgBenchArgs());
    }
} startup;

}  // namespace

BENCHMARK(BM_SegsOurs)->Name("segs_vs_xlib_batched/ours")->UseRealTime();
BENCHMARK(BM_SegsBatched)->Name("segs_vs_xlib_batched/peer")->UseRealTime();
BENCHMARK(BM_SegsOurs)->Name("segs_vs_xlib_each/ours")->UseRealTime();
BENCHMARK(BM_SegsEach)->Name("segs_vs_xlib_each/peer")->UseRealTime();
BENCHMARK(BM_SegsOursManual)->Name("segs_vs_wish/ours")->Iterations(3)->UseManualTime();
BENCHMARK(BM_SegsWish)->Name("segs_vs_wish/peer")->Iterations(3)->UseManualTime();
BENCHMARK(BM_FillOurs)->Name("fill_vs_xlib/ours")->UseRealTime();
BENCHMARK(BM_FillXlib)->Name("fill_vs_xlib/peer")->UseRealTime();
BENCHMARK(BM_SegsAlternate)->Name("alternate_contexts")->UseRealTime();
