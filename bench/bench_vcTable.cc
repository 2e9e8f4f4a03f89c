// bench_vcTable.cc -- a window of a 100 by 100 table, built by a script and
// shown until its first drawing: zbtest against Tk 8.6's wish gridding
// 10,000 labels a row at a time and waiting until its window is visible
// and drawn.  Each side's time is the
// median of 5 runs less the median of 5 runs showing an empty window.
//
// The cells are labels "0" to "9999" on both sides.  The benchmark needs an
// X server of 3200x2000: it runs itself again under qxxrun when
// QX_BENCH_ON_X is not set.
//
// Why the peer is this: a Tcl programmer builds a table of labels with
// "grid", a row of labels per grid command, in a proc, and waits for it to
// be shown with "tkwait visibility" and "update", as ours ends at its first
// drawing.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const oursScript = R"(
plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;
t := vcTable.Create ("grid", @N, @N);
i := 0;
while (i < @N * @N) { vcTable.Add (t, vcLabel.Create ("c", sprintf ("%d", i))); i = i + 1; }
w := vcWin._Create (zb, nil, t, nil, plain);
vcWin.CallOnRefresh (w, func (win) { vcWin.Destroy (win); });
)";

// The Tk side as a Tcl programmer builds a large grid: the loops in a proc
// (local variable slots), each row gridded by one "grid" command, and the
// program waits until its window is visible and drawn, as ours waits for
// its first drawing.
const char* const peerScript = R"(
proc build {n} {
    for {set r 0} {$r < $n} {incr r} {
        set row {}
        for {set c 0} {$c < $n} {incr c} {
            set i [expr {$r * $n + $c}]
            lappend row [label .l$i -text $i]
        }
        grid {*}$row
    }
}
build @N
tkwait visibility .
update
exit 0
)";

std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = qxBenchScratchDir("benchTable");
        std::ofstream(dir + "/grid.ks") << vcBenchWithN(oursScript, 100);
        std::ofstream(dir + "/empty.ks") << vcBenchWithN(oursScript, 1);
        std::ofstream(dir + "/grid.tcl") << vcBenchWithN(peerScript, 100);
        std::ofstream(dir + "/empty.tcl") << vcBenchWithN(peerScript, 0);
    }
    return dir;
}

void BM_TableOurs(benchmark::State& state) {
    std::string z = vgBenchSelfDir() + "zbtest";
    vcBenchLessBase(state, {z, "-nostate", scratchDir() + "/grid.ks"},
                    {z, "-nostate", scratchDir() + "/empty.ks"}, scratchDir());
}

void BM_TablePeer(benchmark::State& state) {
    vcBenchLessBase(state, {"/usr/bin/wish8.6", scratchDir() + "/grid.tcl"},
                    {"/usr/bin/wish8.6", scratchDir() + "/empty.tcl"}, scratchDir());
}

// Runs the benchmark again on an X server of its own.
struct OnX {
    OnX() { vgBenchOnOwnServer("bench_vcTable", vgBenchArgs(), "3200x2000x24"); }
} onX;

}  // namespace

BENCHMARK(BM_TableOurs)->Name("table_100x100_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_TablePeer)->Name("table_100x100_vs_wish/peer")->Iterations(1)->UseManualTime();
