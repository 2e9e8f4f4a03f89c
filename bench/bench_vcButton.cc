// bench_vcButton.cc -- a script creating 10,000 push buttons, each with a
// procedure and a label, and destroying them, against Tk 8.6's wish creating and
// destroying 10,000 unmapped button widgets (wish on an X server of its
// own, timed inside its script).
//
// Why the peer is this: a Tcl programmer makes buttons with "button .bN
// -text ... -command ..." in a loop inside a proc (local variable slots)
// and destroys them with "destroy"; neither side shows its buttons (Tk
// makes no X window for a widget no geometry manager placed, ours no window
// for a region outside one), so both time making and freeing labelled
// buttons, not drawing them.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vcBenchUi.h"
#include "vcButton.h"
#include "vcLabel.h"

#include "vscmParse.h"

#include <chrono>

namespace {

void startInterpreter() {
    if (!vcBenchStartRegions()) return;
    vcButtonInit();
    vcLabelInit();
    // Each button shows a label, as Tk's "-text b" does and as a program's
    // buttons do.
    vscmParseLine("function act() nil;"
                  "function button() {"
                  "  b := vcRegion.Create (\"b\", vcButton.fac, act);"
                  "  vcRegion.AddChild (b, vcRegion.Create (\"b\", vcLabel.fac, \"b\"));"
                  "  b;"
                  "}"
                  "function buttons(n) {"
                  "  l := nil;"
                  "  for (i := 0; i < n; i += 1) l = cons (button (), l);"
                  "  for (; l != nil; l = cdr (l)) vcRegion.Destroy (car (l));"
                  "}",
                  nullptr);
}

void buttonsOurs(benchmark::State& state) {
    startInterpreter();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        vscmParseLine("buttons (10000);", nullptr);
        vscmGc(0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// The data file is not read.
// The timed loops stand in procs, where Tcl compiles variables to local
// slots, as a Tcl programmer writes any loop that matters.
const char* kTkButtons =
    "# %s\n"
    "wm withdraw .\n"
    "proc make {} { for {set i 0} {$i < 10000} {incr i} { button .b$i -text b -command {set x 1} } }\n"
    "proc unmake {} { for {set i 0} {$i < 10000} {incr i} { destroy .b$i } }\n"
    "set t0 [clock microseconds]\n"
    "make\n"
    "unmake\n"
    "puts [expr {[clock microseconds] - $t0}]\n"
    "exit 0\n";

void buttonsPeer(benchmark::State& state) {
    vgBenchWish(state, "", kTkButtons);
}

// Start-up: the benchmark on a server of its own, where wish runs.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcButton", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(buttonsOurs)->Name("buttons_10000/ours")->Iterations(10)->UseManualTime();
BENCHMARK(buttonsPeer)->Name("buttons_10000/peer")->Iterations(10)->UseManualTime();
