// bench_vcStartup.cc -- the framework's whole start-up and shut-down as a
// process: zbtest running an empty script (every facility made and its
// script file loaded, the display opened, the signal pipe armed, shut
// down) against Tk 8.6's wish running a script that exits at once; and
// start-up to the first mapped window: zbtest showing a window whose
// first drawing destroys it, against wish showing one label and exiting
// once its window is visible and drawn.
//
// The benchmark needs an X server: it runs itself again under qxxrun when
// QX_BENCH_ON_X is not set.
//
// Why the peers are these: "exit 0" is the least a wish script does, as the
// empty script is ours; a Tk program that must be seen waits with "tkwait
// visibility ." and lets its label draw with "update", as ours ends at its
// window's first drawing.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// The scratch folder of the run: the empty script and the exiting one.
std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = qxBenchScratchDir("benchStartup");
        std::ofstream(dir + "/empty.ks") << "// nothing\n";
        std::ofstream(dir + "/exit.tcl") << "exit 0\n";
        std::ofstream(dir + "/window.ks")
            << "function _Create(v, r) v;\n"
               "function _Size(d, s, r, z) {\n"
               "    vgSize.SetIdealWidth (s, 60); vgSize.SetIdealHeight (s, 20); }\n"
               "w := vcWin._Create (zb, nil, vcRegion.Create (\"main\", fac, 1), nil,\n"
               "    vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings);\n"
               "vcWin.CallOnRefresh (w, func (x) { vcWin.Destroy (x); });\n";
        // A Tk program that must see its window up waits until "." is
        // visible and then lets the label draw itself, as ours destroys
        // its window only at its first drawing; "after idle exit" would
        // leave before "." is mapped.
        std::ofstream(dir + "/label.tcl")
            << "pack [label .l -text Hello]\ntkwait visibility .\nupdate\nexit\n";
    }
    return dir;
}

void runBench(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        double t = vcBenchRunOnce(args, scratchDir());
        if (t < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(t);
    }
}

void BM_StartOurs(benchmark::State& state) {
    runBench(state, {vgBenchSelfDir() + "zbtest", "-nostate", scratchDir() + "/empty.ks"});
}

void BM_StartWish(benchmark::State& state) {
    runBench(state, {"/usr/bin/wish8.6", scratchDir() + "/exit.tcl"});
}

void BM_MappedOurs(benchmark::State& state) {
    runBench(state, {vgBenchSelfDir() + "zbtest", "-nostate", scratchDir() + "/window.ks"});
}

void BM_MappedWish(benchmark::State& state) {
    runBench(state, {"/usr/bin/wish8.6", scratchDir() + "/label.tcl"});
}

// Start-up: the benchmark on a server of its own.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcStartup", vgBenchArgs()); }
} startup;

}  // namespace

// 20 runs of each program.
BENCHMARK(BM_StartOurs)->Name("startup_vs_wish/ours")->Iterations(20)->UseManualTime();
BENCHMARK(BM_StartWish)->Name("startup_vs_wish/peer")->Iterations(20)->UseManualTime();
BENCHMARK(BM_MappedOurs)->Name("mapped_vs_wish/ours")->Iterations(20)->UseManualTime();
BENCHMARK(BM_MappedWish)->Name("mapped_vs_wish/peer")->Iterations(20)->UseManualTime();
