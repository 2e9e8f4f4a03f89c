// bench_vspPlot.cc -- plotting a window into the metafile (vspPlotMeta) when
// its refresh draws 100,000 lines, 10,000 filled polygons and 1,000 stroke
// texts, against two peers side by side in one run: the same window's
// plain refresh on the X server, ending in a round trip (writing records
// to a file should cost no more than sending them to the server), and Tk
// 8.6's canvas holding the same items written as PostScript ("postscript
// -file", the canvas's own plot to a file; the items are made before the
// timing).  All run on an X server of their own.
//
// Why the peers are these: the window's own refresh to the server is the
// work plotting replaces, so writing the same records to a file should cost
// no more; a Tk programmer plots a canvas with its own "postscript -file",
// the items made beforehand in a proc, as our window exists before it is
// plotted.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vcBenchUi.h"
#include "vcRegion.h"
#include "vcViewportInit.h"
#include "vcWin.h"

#include "vgDDisplay.h"
#include "vgUDraw.h"
#include "vgUText.h"
#include "vgUViewport.h"

#include "vspPlot.h"
#include "vspStatus.h"

#include "vscmCallback.h"
#include "vscmParse.h"
#include "vscmPkg.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

vcBrastile shellV;
vgDDisplay* displayV;
vcWindow* windowV;
vcRegion* regionV;

const int kLines = 100000, kPolygons = 10000, kTexts = 1000;
const int kWidth = 10000, kHeight = 5000;   // the user rectangle

// The picture: integers of a fixed pseudo-random sequence, so that both
// sides draw the same items.
struct Picture {
    std::vector<int32_t> lines;      // x1 y1 x2 y2
    std::vector<int32_t> polygons;   // five points each
    std::vector<int32_t> texts;      // x y
};

const Picture& picture() {
    static Picture p;
    if (!p.lines.empty()) return p;
    uint32_t seed = 12345;
    auto next = [&](int limit) {
        seed = seed * 1664525u + 1013904223u;
        return int32_t((seed >> 8) % uint32_t(limit));
    };
    for (int i = 0; i < kLines; i++) {
        for (int k = 0; k < 2; k++) {
            p.lines.push_back(next(kWidth));
            p.lines.push_back(next(kHeight));
        }
    }
    for (int i = 0; i < kPolygons; i++) {
        int32_t x = next(kWidth - 200), y = next(kHeight - 200);
        int32_t xy[] = {x, y, x + 200, y, x + 200, y + 150, x + 100, y + 200, x, y + 150};
        p.polygons.insert(p.polygons.end(), xy, xy + 10);
    }
    for (int i = 0; i < kTexts; i++) {
        p.texts.push_back(next(kWidth - 1000));
        p.texts.push_back(next(kHeight - 100));
    }
    return p;
}

// "bench.Draw (region)": the picture through the region's viewport.
void draw(qxWord* a) {
    vcRegion* region = reinterpret_cast<vcRegion*>(a[0]);
    vgRect user = {0, 0, kWidth, kHeight};
    vgUViewport* v = vcRegionViewport(region, &user, vgUMatchAspectRatio);
    const Picture& p = picture();
    vgUColor(v, 1);
    for (size_t i = 0; i < p.lines.size(); i += 4) {
        vgULine(v, p.lines[i], p.lines[i + 1], p.lines[i + 2], p.lines[i + 3]);
    }
    int fill = vgUFillstyle(v, vgFillSolid);
    for (size_t i = 0; i < p.polygons.size(); i += 10) vgU_Poly(v, &p.polygons[i], 5);
    vgUFillstyle(v, fill);
    vgUStkSize(v, 60, 60);
    for (size_t i = 0; i < p.texts.size(); i += 2) {
        vgUStkDraw(v, "Plotted text", vgAlignLowerLeft, p.texts[i], p.texts[i + 1]);
    }
    qxTypeReturnDataV = 0;
}

const vscmCallbackRec benchCallbacks[] = {{draw, "Draw", qxVoidVT, 1, {vcRegionVT}}};

// The framework with plotting started in a scratch plot directory and one
// shown 600 x 300 window whose refresh draws the picture.
void start() {
    if (!vcBenchStartWindows("bench_vspPlot", &shellV)) return;
    // What a frame with a status line stands on.
    vcStatusFrameModulesInit();
    static char dir[] = "/tmp/bench_vspPlot-XXXXXX";
    if (mkdtemp(dir) != nullptr) {
        setenv("SYSPLT", dir, 1);
        atexit([] { std::filesystem::remove_all(dir); });
    }
    vspPlotInit(vscmRegisterPackage("vsp"), 0);
    vscmSexp bench = vscmRegisterPackage("bench");
    for (const vscmCallbackRec& row : benchCallbacks) vscmRegisterCallback(bench, &row);
    int argc = 1;
    displayV = vcWinCreateDisplay(&argc, qxBenchStart("bench_vspPlot"));
    shellV.display = displayV;
    vcFacility* fac = vcFacCreate("plotted", qxIntVT);
    vscmParseLine("function _Size(d, s, r, z) {"
                  "  vgSize.SetIdealWidth (s, 600); vgSize.SetIdealHeight (s, 300); }"
                  "function _Refresh(d, e) bench.Draw (vcEvent.Region (e));"
                  "function _PlotInfo(d, info, r, z)"
                  "  vspInfo.Set (info, \"bench.plt\", 1000, 0, 0, 10000, 5000);",
                  vcFacEnv(fac));
    qxWord data = 0;
    regionV = vcRegionAlloc("plotted", fac, &data, 0);
    windowV = vcWinCreateRegion(&shellV, nullptr, regionV, vcWinNoMenus | vcWinNoBindings);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!vcWinEverRefreshed(windowV) && std::chrono::steady_clock::now() < end) {
        vcBenchLoopStep(displayV);
    }
    vspWriteInsFile(windowV);   // the header from the window, once
}

template <typename Step> void timed(benchmark::State& state, Step step) {
    start();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!step()) {
            state.SkipWithError("the step failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

void plotOurs(benchmark::State& state) {
    timed(state, [] { return vspPlotMeta(windowV) == 1; });
}

void refreshPeer(benchmark::State& state) {
    timed(state, [] {
        vgRect all = *vcRegionVisibleArea(regionV);
        vcRegionRefresh(regionV, &all);
        XSync(displayV->dpy, False);
        return true;
    });
}

// The picture as lines for the Tk peer: "l X1 Y1 X2 Y2", "p X Y ..." and
// "t X Y", in user units (the canvas scales them by 0.06).
std::string pictureData() {
    const Picture& p = picture();
    std::string s;
    char line[160];
    for (size_t i = 0; i < p.lines.size(); i += 4) {
        snprintf(line, sizeof line, "l %d %d %d %d\n", p.lines[i], p.lines[i + 1], p.lines[i + 2],
                 p.lines[i + 3]);
        s += line;
    }
    for (size_t i = 0; i < p.polygons.size(); i += 10) {
        s += "p";
        for (int k = 0; k < 10; k++) s += " " + std::to_string(p.polygons[i + k]);
        s += "\n";
    }
    for (size_t i = 0; i < p.texts.size(); i += 2) {
        snprintf(line, sizeof line, "t %d %d\n", p.texts[i], p.texts[i + 1]);
        s += line;
    }
    return s;
}

// The items are made in a proc (local variables compiled to slots); only
// the PostScript written to a file is timed.
const char* kTkPostscript =
    "canvas .c -width 600 -height 300 -background white\n"
    "pack .c\n"
    "proc build {file} {\n"
    "  set f [open $file]\n"
    "  while {[gets $f line] >= 0} {\n"
    "    set xy [lrange $line 1 end]\n"
    "    set c {}\n"
    "    foreach {x y} $xy { lappend c [expr {$x * 0.06}] [expr {300 - $y * 0.06}] }\n"
    "    switch -- [lindex $line 0] {\n"
    "      l { .c create line $c -fill blue }\n"
    "      p { .c create polygon $c -fill blue }\n"
    "      t { .c create text $c -text {Plotted text} -anchor sw -fill blue }\n"
    "    }\n"
    "  }\n"
    "  close $f\n"
    "}\n"
    "build {%s}\n"
    "update\n"
    "set out [file join [file dirname [info script]] plot.ps]\n"
    "set t0 [clock microseconds]\n"
    ".c postscript -file $out\n"
    "puts [expr {[clock microseconds] - $t0}]\n"
    "file delete $out\n"
    "exit 0\n";

void postscriptPeer(benchmark::State& state) {
    vgBenchWish(state, pictureData(), kTkPostscript);
}

// Start-up: the benchmark on a server of its own, where wish runs.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vspPlot", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(plotOurs)->Name("plot_vs_refresh/ours")->Iterations(5)->UseManualTime();
BENCHMARK(refreshPeer)->Name("plot_vs_refresh/peer")->Iterations(5)->UseManualTime();
BENCHMARK(plotOurs)->Name("plot_vs_tk_postscript/ours")->Iterations(5)->UseManualTime();
BENCHMARK(postscriptPeer)->Name("plot_vs_tk_postscript/peer")->Iterations(5)->UseManualTime();
