// bench_vgCurses.cc -- character-cell windows against Xlib used directly,
// on an X server of the benchmark's own (the program runs itself again
// under qxxrun when it finds none):
//
//   cells_refresh: 10,000 refreshes of an 80 x 25 cell window, each after
//     writing a run of 1 to 80 cells at a random place, against
//     XDrawImageString of the same runs at the same pixels.
//
// Why the peer is this: an Xlib program showing a text screen draws each
// changed run with XDrawImageString (text and background in one request) at
// the cell's pixels; Xlib batches the requests in its output buffer; both
// sides end with a round trip.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vgCurses.h"

#include "vcZb.h"


#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDFont.h"
#include "vgDWindow.h"

#include <string>
#include <vector>

namespace {

const int kRuns = 10000;

struct Run {
    int row, col;
    std::string text;
};

struct Scene {
    vgDDisplay* d = nullptr;
    vgDWindow* w = nullptr;
    vgDContext* c = nullptr;
    vgCurses* cells = nullptr;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    std::vector<Run> runs;
    vcBrastile shell{};

    Scene() {
        w = vgBenchDisplay("bench_vgCurses");
        d = w->display;
        shell.display = d;
        vcBrastileV = &shell;
        c = vgDCreateContext(w);
        vgDColor(c, 21);
        vgDBackground(c, 17);
        cells = vgCursesCreate(d, vgFontMedium, 0);
        int width, height;
        vgCursesDesiredSize(vgFontMedium, 0, 80, 25, &width, &height);
        vgRect frame = {0, 0, width - 1, height - 1};
        // The context clipped to the cells' visible part, and the cells to
        // the same, as an entry line clips both to its region's visible area.
        vgDClip(c, &frame, nullptr);
        vgCursesReframe(cells, c, &frame);
        vgCursesClip(cells, &c->clip);
        vgCursesUpdate(cells);
        font = vgD_FontLoad(d, int(vgFontMedium) | int(vgFontFixed));
        gc = XCreateGC(d->dpy, w->xid, 0, nullptr);
        XSetForeground(d->dpy, gc, vgD_Pixel(d, 21));
        XSetBackground(d->dpy, gc, vgD_Pixel(d, 17));
        XSetFont(d->dpy, gc, font->fid);
        uint32_t seed = 20261212;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(range));
        };
        for (int i = 0; i < kRuns; i++) {
            Run r;
            r.row = next(25);
            int length = 1 + next(80);
            r.col = next(81 - length);
            for (int k = 0; k < length; k++) r.text += char('a' + next(26));
            runs.push_back(r);
        }
        XSync(d->dpy, False);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_CellsOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (const Run& r : s.runs) {
            vgCursesMove(s.cells, r.col, r.row);
            vgCursesAddstr(s.cells, r.text.c_str());
            vgCursesUpdate(s.cells);
        }
        XSync(s.d->dpy, False);
    }
}

void BM_CellsXlib(benchmark::State& state) {
    Scene& s = scene();
    int height = s.w->height;
    for (auto _ : state) {
        for (const Run& r : s.runs) {
            int x = vgCursesColToPix(s.cells, r.col);
            int y = height - vgCursesRowToPix(s.cells, r.row) - s.font->descent;
            XDrawImageString(s.d->dpy, s.w->xid, s.gc, x, y, r.text.c_str(), int(r.text.size()));
        }
        XSync(s.d->dpy, False);
    }
}

// Start-up: the benchmark on a server of its own.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vgCurses", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_CellsOurs)->Name("cells_refresh/ours")->UseRealTime();
BENCHMARK(BM_CellsXlib)->Name("cells_refresh/peer")->UseRealTime();
