// bench_vcDialog.cc -- a parameter dialog of five string parameters opened
// over a window and closed again once drawn, 100 times in turn: zbtest
// against Tk 8.6's wish building a toplevel of five labelled entries and
// three buttons, waiting until it is visible and destroying it, 100
// times.  Each side's time is the median of 5 runs less the median of 5
// runs that show only the main window.
//
// The benchmark runs itself again under qxxrun (an X server of its own)
// when QX_BENCH_ON_X is not set.
//
// Why the peer is this: a Tcl programmer builds such a dialog as a toplevel
// of labelled entries gridded in two columns with a row of buttons, in a
// proc, waits with "tkwait visibility" and "update" until it is drawn and
// destroys it; the same program's start-up is taken off on both sides by
// the base runs.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Each dialog's first drawing closes it and opens the next, @N in all.
const char* const oursScript = R"(
plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;
function _Create(v, r) v;
function _Size(d, s, r, z) { vgSize.SetIdealWidth (s, 200); vgSize.SetIdealHeight (s, 40); }
five := vcCmd.Create (fac, func (d, e, a, b, c, x, y) nil;, "five", "Five",
                      list (list ("First", qxStringVT, "Sticky", "one"),
                            list ("Second", qxStringVT, "Sticky", "two"),
                            list ("Third", qxStringVT, "Sticky", "three"),
                            list ("Fourth", qxStringVT, "Sticky", "four"),
                            list ("Fifth", qxStringVT, "Sticky", "five")));
main := vcWin._Create (zb, nil, vcRegion.Create ("main", fac, 1), nil, plain);
left := @N;
function next(w) {
    if (!null (w)) vcWin.Destroy (w);
    if (left == 0) { vcWin.Destroy (main); return nil; }
    left = left - 1;
    vcCmd.run (five, nil, vcEvent.Create (0, 0, 0, nil, main, vcWin.Region (main), nil));
    vcWin.CallOnRefresh (vcDialog.CmdRunning (five), next);
}
vcWin.CallOnRefresh (main, func (w) next (nil););
)";

// The dialogs are made by a proc (local variable slots), as a Tcl
// programmer writes any loop that matters.
const char* const peerScript = R"(
proc dialogs {n} {
    for {set i 0} {$i < $n} {incr i} {
        toplevel .t
        set r 0
        foreach p {First Second Third Fourth Fifth} v {one two three four five} {
            label .t.l$r -text "$p:"
            entry .t.e$r
            .t.e$r insert 0 $v
            grid .t.l$r -row $r -column 0 -sticky e
            grid .t.e$r -row $r -column 1 -sticky w
            incr r
        }
        frame .t.b
        foreach b {accept apply cancel} t {Accept Apply Cancel} {
            button .t.b.$b -text $t
            pack .t.b.$b -side left
        }
        grid .t.b -row $r -column 0 -columnspan 2
        focus .t.e0
        tkwait visibility .t
        update
        destroy .t
    }
}
wm geometry . 200x40
tkwait visibility .
dialogs @N
exit 0
)";

std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = qxBenchScratchDir("benchDialog");
        std::ofstream(dir + "/dialogs.ks") << vcBenchWithN(oursScript, 100);
        std::ofstream(dir + "/none.ks") << vcBenchWithN(oursScript, 0);
        std::ofstream(dir + "/dialogs.tcl") << vcBenchWithN(peerScript, 100);
        std::ofstream(dir + "/none.tcl") << vcBenchWithN(peerScript, 0);
    }
    return dir;
}

void BM_DialogOurs(benchmark::State& state) {
    std::string z = vgBenchSelfDir() + "zbtest";
    vcBenchLessBase(state, {z, "-nostate", scratchDir() + "/dialogs.ks"},
                    {z, "-nostate", scratchDir() + "/none.ks"}, scratchDir());
}

void BM_DialogPeer(benchmark::State& state) {
    vcBenchLessBase(state, {"/usr/bin/wish8.6", scratchDir() + "/dialogs.tcl"},
                    {"/usr/bin/wish8.6", scratchDir() + "/none.tcl"}, scratchDir());
}

// Runs the benchmark again on an X server of its own.
struct OnX {
    OnX() { vgBenchOnOwnServer("bench_vcDialog", vgBenchArgs()); }
} onX;

}  // namespace

BENCHMARK(BM_DialogOurs)->Name("dialog_open_close_x100_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_DialogPeer)->Name("dialog_open_close_x100_vs_wish/peer")->Iterations(1)->UseManualTime();
