// bench_vgText.cc -- device text and polygons against Xlib used directly
// and against Tk, on an X server of the benchmark's own (the program runs
// itself again under qxxrun when it finds none):
//
//   text_replace: 10,000 vgDDrawText of 20-character strings under raster
//     op Replace against XClearArea plus XDrawString of the same boxes.
//   text_xor: the same under Xor against XDrawString alone.
//   text_size: 10,000 vgDTextSize against XTextWidth.
//   poly_fill: 10,000 filled 20-point polygons from the pool against
//     XFillPolygon from a freshly allocated XPoint array with the same flip.
//   text_vs_wish: the 10,000 strings drawn by Tk 8.6's wish on a canvas
//     then "update" (timed inside wish), against our Replace drawing.
//
// Why the peers are these: an Xlib program draws text with XDrawString
// (after XClearArea where the box must be cleared), measures with
// XTextWidth and fills with XFillPolygon, one XSync at the end as ours; a
// Tk programmer draws text as canvas items in a proc and lets "update" draw
// them.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDFont.h"
#include "vgDPoly.h"
#include "vgDWindow.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kTexts = 10000;
const int kPolys = 10000;
const int kW = 300, kH = 200;   // the window of vgBenchDisplay

struct Scene {
    vgDDisplay* d = nullptr;
    vgDWindow* w = nullptr;
    vgDContext* c = nullptr;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    std::vector<std::string> texts;
    std::vector<int> xs, ys;        // device positions of the texts
    std::vector<XPoint> polys;      // kPolys x 20 points, device coordinates

    Scene() {
        w = vgBenchDisplay("bench_vgText");
        d = w->display;
        c = vgDCreateContext(w);
        vgDColor(c, 0);
        font = vgD_FontLoad(d, vgFontMedium);
        gc = XCreateGC(d->dpy, w->xid, 0, nullptr);
        XSetForeground(d->dpy, gc, d->colors.pixels[0]);
        XSetFont(d->dpy, gc, font->fid);
        uint32_t seed = 20261212;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(range));
        };
        for (int i = 0; i < kTexts; i++) {
            std::string t;
            for (int k = 0; k < 20; k++) t += char('a' + next(26));
            texts.push_back(t);
            xs.push_back(next(kW - 150));
            ys.push_back(next(kH - 30));
        }
        for (int i = 0; i < kPolys; i++) {
            int cx = 30 + next(kW - 60), cy = 30 + next(kH - 60);
            for (int k = 0; k < 20; k++) {
                double a = k * 2 * M_PI / 20;
                int r = 5 + next(20);
                polys.push_back({short(cx + lround(r * cos(a))), short(cy + lround(r * sin(a)))});
            }
        }
        XSync(d->dpy, False);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void drawOurs(Scene& s, int op) {
    vgDRasterop(s.c, op);
    for (int i = 0; i < kTexts; i++) vgDDrawText(s.c, s.texts[size_t(i)].c_str(), s.xs[size_t(i)], s.ys[size_t(i)]);
    XSync(s.d->dpy, False);
}

void BM_TextReplaceOurs(benchmark::State& state) {
    for (auto _ : state) drawOurs(scene(), vgRopReplace);
}

void BM_TextReplaceXlib(benchmark::State& state) {
    Scene& s = scene();
    int h = s.font->ascent + s.font->descent;
    for (auto _ : state) {
        for (int i = 0; i < kTexts; i++) {
            const std::string& t = s.texts[size_t(i)];
            int top = kH - s.ys[size_t(i)] - h;
            XClearArea(s.d->dpy, s.w->xid, s.xs[size_t(i)], top,
                       unsigned(XTextWidth(s.font, t.c_str(), int(t.size()))), unsigned(h), False);
            XDrawString(s.d->dpy, s.w->xid, s.gc, s.xs[size_t(i)], kH - s.ys[size_t(i)] - s.font->descent,
                        t.c_str(), int(t.size()));
        }
        XSync(s.d->dpy, False);
    }
}

void BM_TextXorOurs(benchmark::State& state) {
    for (auto _ : state) drawOurs(scene(), vgRopXor);
    vgDRasterop(scene().c, vgRopReplace);
}

void BM_TextXorXlib(benchmark::State& state) {
    Scene& s = scene();
    XSetFunction(s.d->dpy, s.gc, GXxor);
    for (auto _ : state) {
        for (int i = 0; i < kTexts; i++) {
            const std::string& t = s.texts[size_t(i)];
            XDrawString(s.d->dpy, s.w->xid, s.gc, s.xs[size_t(i)], kH - s.ys[size_t(i)] - s.font->descent,
                        t.c_str(), int(t.size()));
        }
        XSync(s.d->dpy, False);
    }
    XSetFunction(s.d->dpy, s.gc, GXcopy);
}

void BM_SizeOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        long sum = 0;
        for (const std::string& t : s.texts) {
            int w = 0;
            vgDTextSize(s.d, vgFontMedium, t.c_str(), &w, nullptr);
            sum += w;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SizeXlib(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        long sum = 0;
        for (const std::string& t : s.texts) sum += XTextWidth(s.font, t.c_str(), int(t.size()));
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PolyOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (int i = 0; i < kPolys; i++) {
            vgDPoly* p = vgDPolyCreate(20);
            for (int k = 0; k < 20; k++) {
                const XPoint& q = s.polys[size_t(i * 20 + k)];
                vgDPolyPoint(p, q.x, q.y);
            }
            vgDPolyFill(s.c, p);
            vgDPolyDestroy(p);
        }
        XSync(s.d->dpy, False);
    }
}

void BM_PolyXlib(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (int i = 0; i < kPolys; i++) {
            auto* pts = static_cast<XPoint*>(malloc(20 * sizeof(XPoint)));
            for (int k = 0; k < 20; k++) {
                const XPoint& q = s.polys[size_t(i * 20 + k)];
                pts[k].x = q.x;
                pts[k].y = short(kH - q.y - 1);
            }
            XFillPolygon(s.d->dpy, s.w->xid, s.gc, pts, 20, Nonconvex, CoordModeOrigin);
            free(pts);
        }
        XSync(s.d->dpy, False);
    }
}

// The Tk peer: wish reads the strings and times drawing them on a canvas
// to the end of "update".  The loop stands in a proc (local variable
// slots), as a Tcl programmer writes any loop that matters.
void BM_TextWish(benchmark::State& state) {
    Scene& s = scene();
    std::string data;
    for (int i = 0; i < kTexts; i++) {
        data += std::to_string(s.xs[size_t(i)]) + " " + std::to_string(kH - s.ys[size_t(i)]) + " " +
                s.texts[size_t(i)] + "\n";
    }
    static const std::string script =
        "wm geometry . " + std::to_string(kW) + "x" + std::to_string(kH) + "+0+0\n"
        "canvas .c -width " + std::to_string(kW) + " -height " + std::to_string(kH) +
        " -highlightthickness 0\n"
        "pack .c\n"
        "update\n"
        "set f [open %s]\n"
        "set items [read $f]\n"
        "close $f\n"
        "set t0 [clock microseconds]\n"
        "proc show {items} { foreach {x y t} $items {.c create text $x $y -text $t -anchor sw -font fixed} }\n"
        "show $items\n"
        "update\n"
        "puts [expr {[clock microseconds] - $t0}]\n"
        "exit\n";
    vgBenchWish(state, data, script.c_str());
}

void BM_TextOursManual(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        drawOurs(scene(), vgRopReplace);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// Start-up: the benchmark on a server of its own.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vgText", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_TextReplaceOurs)->Name("text_replace/ours")->UseRealTime();
BENCHMARK(BM_TextReplaceXlib)->Name("text_replace/peer")->UseRealTime();
BENCHMARK(BM_TextXorOurs)->Name("text_xor/ours")->UseRealTime();
BENCHMARK(BM_TextXorXlib)->Name("text_xor/peer")->UseRealTime();
BENCHMARK(BM_SizeOurs)->Name("text_size/ours")->UseRealTime();
BENCHMARK(BM_SizeXlib)->Name("text_size/peer")->UseRealTime();
BENCHMARK(BM_PolyOurs)->Name("poly_fill/ours")->UseRealTime();
BENCHMARK(BM_PolyXlib)->Name("poly_fill/peer")->UseRealTime();
BENCHMARK(BM_TextOursManual)->Name("text_vs_wish/ours")->Iterations(3)->UseManualTime();
BENCHMARK(BM_TextWish)->Name("text_vs_wish/peer")->Iterations(3)->UseManualTime();
