// bench_vgUser.cc -- user-space drawing and the metafile, on an X server of
// the benchmark's own (the program runs itself again under qxxrun when it
// finds none):
//
//   line_rotated: 1,000,000 vgULine through a viewport with a rotation of
//     30 degrees pushed, then vgDBufferFlush and XSync, against vgDLine of
//     the same segments with their pixels worked out beforehand (the cost
//     of the transform and the mapping; at most 1.5).
//   meta_write: 1,000,000 "l" records and 10,000 13-point polygons written
//     by a plotting viewport, against plain fprintf loops of the same
//     lines (at most 1.2).
//   meta_read: vgUMetafileRead of that file against an fscanf loop reading
//     the same lines (at most 1.0).
//   script_lines: 100,000 calls of vgU.Line from a Kestrelang loop, then
//     flush and XSync, against Tk 8.6's wish creating the same canvas
//     lines from a Tcl loop and running "update" (timed inside wish;
//     at most 1.0).
//
// Why the peers are these: a C programmer writes such records with fprintf
// and reads them with an fscanf loop into arrays; the line_rotated peer is
// our own device drawing with the pixels worked out beforehand (the price
// of the transform); a Tk programmer draws lines as canvas items from a
// loop in a proc and lets "update" draw them. Each comparison makes its own
// input file before it is timed.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDWindow.h"
#include "vgUDraw.h"
#include "vgUMeta.h"
#include "vgUPkg.h"
#include "vgUViewport.h"
#include "vspHeader.h"

#include "vscmCallback.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmType.h"
#include "vsSearch.h"

#include <chrono>

#include "qxErrReport.h"
#include "qxEx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kLines = 1000000;
const int kPolys = 10000;
const int kSize = 600;

struct Seg {
    int32_t x1, y1, x2, y2;
};

// A window with a viewport over it (ten user units a pixel), the segments
// in user units and, through the rotation, in pixels.
struct Scene {
    vgDDisplay* d = nullptr;
    vgDWindow* w = nullptr;
    vgUViewport* v = nullptr;
    vgUViewport* plainV = nullptr;     // no transform: the script's
    std::vector<Seg> user, pixels;
    std::vector<int32_t> poly;      // 13 points
    std::string dir, meta, plain;

    Scene() {
        std::string self = vgBenchSelfDir() + "bench_vgUser";
        vsSetexedir(self.c_str());
        int sargc = 1;
        vscmInit(&sargc, qxBenchStart("bench_vgUser"));
        d = vgBenchOpen("bench_vgUser");
        w = vgBenchSquare(d, kSize);
        vgRect region = {0, 0, kSize - 1, kSize - 1};
        vgRect tenths = {0, 0, 10 * (kSize - 1), 10 * (kSize - 1)};
        v = vgUCreateViewport(w, &region, &tenths, vgUOneToOne);
        vgUColor(v, 1);
        vgXform* shift = vgXformShift(3000, 0);
        vgXform* rot = vgXformMultFree(vgXformRotate(30), shift);
        uint32_t seed = 20261212;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(range));
        };
        for (int i = 0; i < kLines; i++) {
            Seg s = {next(4000), next(4000), 0, 0};
            s.x2 = s.x1 + next(200) - 100;
            s.y2 = s.y1 + next(200) - 100;
            user.push_back(s);
            Seg p = s;
            vgXformPoint(rot, &p.x1, &p.y1);
            vgXformPoint(rot, &p.x2, &p.y2);
            pixels.push_back({vgU_UxToPx(v, p.x1), vgU_UyToPy(v, p.y1), vgU_UxToPx(v, p.x2),
                              vgU_UyToPy(v, p.y2)});
        }
        plainV = vgUCreateViewport(w, &region, &tenths, vgUOneToOne);
        vgUColor(plainV, 2);
        vgURegisterCallbacks(vscmRegisterPackage("vgU"));
        vscmRegisterType(vgUViewportT, nullptr);
        qxWord word = reinterpret_cast<qxWord>(vgUCopyViewport(plainV));
        vscmRegisterVariable("benchViewport", vgUViewportT, &word, nullptr);
        vgUPushXform(v, rot);
        vgXformFree(rot);
        for (int i = 0; i < 26; i++) poly.push_back(next(5000));
        char tmpl[] = "/tmp/bench_vgUser-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) dir = tmpl;
        meta = dir + "/ours.meta";
        plain = dir + "/plain.meta";
        XSync(d->dpy, False);
    }
    ~Scene() {
        unlink(meta.c_str());
        unlink(plain.c_str());
        rmdir(dir.c_str());
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_LineOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (const Seg& g : s.user) vgULine(s.v, g.x1, g.y1, g.x2, g.y2);
        vgDBufferFlush();
        XSync(s.d->dpy, False);
    }
}

void BM_LinePeer(benchmark::State& state) {
    Scene& s = scene();
    vgDContext* c = vgUGraphicsContext(s.v);
    for (auto _ : state) {
        for (const Seg& g : s.pixels) vgDLine(c, g.x1, g.y1, g.x2, g.y2);
        vgDBufferFlush();
        XSync(s.d->dpy, False);
    }
}

// The metafile of the user lines and polygons, as records of the user
// points as given.
void writeOurs(Scene& s) {
    vgXform* saved = s.v->transform;
    s.v->transform = nullptr;
    vspHeader h{};
    snprintf(h.name, sizeof h.name, "%s", s.meta.c_str());
    h.active = &h.extent;
    vgUSetPlottingOn(s.v);
    vgUMetafileInit(s.v, &h);
    vgUColor(s.v, 1);
    for (const Seg& g : s.user) vgULine(s.v, g.x1, g.y1, g.x2, g.y2);
    for (int i = 0; i < kPolys; i++) vgU_Poly(s.v, s.poly.data(), 13);
    vgUMetafileTerm(s.v);
    vgUSetPlottingOff(s.v);
    s.v->transform = saved;
}

// The same records written with fprintf.
bool writePeer(Scene& s) {
    FILE* f = fopen(s.plain.c_str(), "w");
    if (f == nullptr) return false;
    fprintf(f, "Z 0 0 0 0\nC 1\n");
    for (const Seg& g : s.user) fprintf(f, "l %d %d %d %d\n", g.x1, g.y1, g.x2, g.y2);
    for (int i = 0; i < kPolys; i++) {
        fprintf(f, "p %d ", 13);
        for (int k = 0; k < 13; k++) {
            if (k == 6) fputc('\n', f);
            fprintf(f, "%d %d ", s.poly[2 * k], s.poly[2 * k + 1]);
        }
        fputc('\n', f);
    }
    fprintf(f, "E\nX\n");
    return fclose(f) == 0;
}

void BM_WriteOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) writeOurs(s);
}

void BM_WritePeer(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        if (!writePeer(s)) {
            state.SkipWithError("cannot write the plain file");
            return;
        }
    }
}

// Each reader writes its own input first (the benchmarks run in any
// order), outside the timed loop.
void BM_ReadOurs(benchmark::State& state) {
    Scene& s = scene();
    writeOurs(s);
    for (auto _ : state) {
        vgUMetafile* m = vgUMetafileRead(s.meta.c_str());
        if (m == nullptr) {
            state.SkipWithError("cannot read the metafile");
            return;
        }
        benchmark::DoNotOptimize(m->count);
        vgUMetafileDestroy(m);
    }
}

// The same lines read back by fscanf into arrays of the same size.
void BM_ReadPeer(benchmark::State& state) {
    Scene& s = scene();
    if (!writePeer(s)) {
        state.SkipWithError("cannot write the plain file");
        return;
    }
    for (auto _ : state) {
        FILE* f = fopen(s.plain.c_str(), "r");
        if (f == nullptr) {
            state.SkipWithError("cannot read the plain file");
            return;
        }
        std::vector<Seg> lines;
        lines.reserve(kLines);
        std::vector<std::vector<int32_t>> polys;
        char kind;
        int n = 0;
        while (fscanf(f, " %c", &kind) == 1) {
            Seg g;
            if (kind == 'l' && fscanf(f, "%d %d %d %d", &g.x1, &g.y1, &g.x2, &g.y2) == 4) {
                lines.push_back(g);
            } else if (kind == 'p' && fscanf(f, "%d", &n) == 1) {
                std::vector<int32_t> p(size_t(2 * n));
                for (int32_t& x : p) {
                    if (fscanf(f, "%d", &x) != 1) break;
                }
                polys.push_back(std::move(p));
            } else {
                int c;
                while ((c = fgetc(f)) != EOF && c != '\n') {}
            }
        }
        fclose(f);
        benchmark::DoNotOptimize(lines.size() + polys.size());
    }
}

const int kScriptLines = 100000;

void BM_ScriptOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        vscmParseLine("for (i := 0; i < 100000; i += 1)"
                      " vgU.Line(benchViewport, i % 5000, 1000, i % 5000 + 500, 4000);",
                      nullptr);
        vgDBufferFlush();
        XSync(s.d->dpy, False);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// The timed loop stands in a proc, where Tcl compiles variables to local
// slots, as a Tcl programmer writes any loop that matters.
void BM_ScriptWish(benchmark::State& state) {
    Scene& s = scene();
    std::string script = s.dir + "/lines.tcl";
    FILE* f = fopen(script.c_str(), "w");
    if (f == nullptr) {
        state.SkipWithError("no script file");
        return;
    }
    fprintf(f,
            "wm geometry . %dx%d+0+0\n"
            "canvas .c -width %d -height %d -highlightthickness 0\n"
            "pack .c\n"
            "update\n"
            "proc draw {n} {\n"
            "    for {set i 0} {$i < $n} {incr i} {\n"
            "        set x [expr {($i %% 5000) / 10}]\n"
            "        .c create line $x 500 [expr {$x + 50}] 200\n"
            "    }\n"
            "}\n"
            "set t0 [clock microseconds]\n"
            "draw %d\n"
            "update\n"
            "puts [expr {[clock microseconds] - $t0}]\n"
            "exit\n",
            kSize, kSize, kSize, kSize, kScriptLines);
    fclose(f);
    qxBenchSelfTimed(state, "/usr/bin/wish8.6 " + script);
    unlink(script.c_str());
}

/*
 * Start-up: the benchmark on a server of its own.
 */
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vgUser", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_LineOurs)->Name("line_rotated/ours")->UseRealTime();
BENCHMARK(BM_LinePeer)->Name("line_rotated/peer")->UseRealTime();
BENCHMARK(BM_WriteOurs)->Name("meta_write/ours")->UseRealTime();
BENCHMARK(BM_WritePeer)->Name("meta_write/peer")->UseRealTime();
BENCHMARK(BM_ReadOurs)->Name("meta_read/ours")->UseRealTime();
BENCHMARK(BM_ReadPeer)->Name("meta_read/peer")->UseRealTime();
BENCHMARK(BM_ScriptOurs)->Name("script_lines/ours")->Iterations(3)->UseManualTime();
BENCHMARK(BM_ScriptWish)->Name("script_lines/peer")->Iterations(3)->UseManualTime();
