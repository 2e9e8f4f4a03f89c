// bench_vcStatus.cc -- 10,000 replacements (Clear, then Add) of a
// 40-character status text in one turn of the loop with "immediate" off,
// then the refresh queue and one round trip to the server, against Tk
// 8.6's wish configuring a label's text 10,000 times and then "update".
// The same loop with "immediate" on (every Add drawn and flushed) is
// printed beside.  Both run on an X server of their own.
//
// Why the peer is this: a Tk program shows a status text in a label and
// changes it with "configure -text", the loop in a proc; Tk draws at idle
// time, so one "update" at the end draws the last text, as ours draws once
// from its refresh queue.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vcBenchUi.h"
#include "vcArrow.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcStatus.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xlib.h>

#include <chrono>

namespace {

vcBrastile shellV;
vgDDisplay* displayV;

const char kText[] = "Status: 40 characters of a status line!!";
static_assert(sizeof kText == 41, "a 40-character text");

void start() {
    if (!vcBenchStartShell("bench_vcStatus", &shellV)) return;
    vcWinInit();
    vcButtonInit();
    vcBorderInit();
    vcArrowInit();
    vcStatusInit();
    int argc = 1;
    displayV = vcWinCreateDisplay(&argc, qxBenchStart("bench_vcStatus"));
    shellV.display = displayV;
}

// A shown window holding one static text 50 characters wide.
vcRegion* statusWindow(int immediate) {
    qxWord empty = reinterpret_cast<qxWord>("");
    qxWord width = 50, on = qxWord(immediate);
    vscmGcVar prefs(vscmCons(
        vscmCons(vscmStringToSymbol("width"), vscmTypespecConsCopy(qxUnsignedIntVT, &width)),
        vscmCons(vscmCons(vscmStringToSymbol("immediate"), vscmTypespecConsCopy(qxTrueFalseVT, &on)),
                 nullptr)));
    vcRegion* st = vcRegionCreate1("st", vcStatusFacV, qxStringVT, &empty, prefs);
    vcWindow* w = vcWinCreateRegion(&shellV, nullptr, st,
                                    vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!vcWinEverRefreshed(w) && std::chrono::steady_clock::now() < end) {
        vgDFlushDisplay(displayV);
        vgDProcessPending(displayV);
        vcWinBeforeBlocking(0);
    }
    return st;
}

void replace(benchmark::State& state, int immediate) {
    start();
    vcRegion* st = statusWindow(immediate);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 10000; i++) {
            vcStatusClear(st);
            vcStatusAdd(st, kText);
        }
        vcWinBeforeBlocking(0);
        XSync(displayV->dpy, False);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

void statusOurs(benchmark::State& state) { replace(state, 0); }
void statusImmediate(benchmark::State& state) { replace(state, 1); }

// The data file is not read.
// The timed loop stands in a proc, where Tcl compiles variables to local
// slots, as a Tcl programmer writes any loop that matters.
const char* kTkStatus =
    "# %s\n"
    "label .l -width 50 -anchor w\n"
    "pack .l\n"
    "update\n"
    "proc show {} {\n"
    "    for {set i 0} {$i < 10000} {incr i} { .l configure -text {Status: 40 characters of a status line!!} }\n"
    "}\n"
    "set t0 [clock microseconds]\n"
    "show\n"
    "update\n"
    "puts [expr {[clock microseconds] - $t0}]\n"
    "exit 0\n";

void statusPeer(benchmark::State& state) {
    vgBenchWish(state, "", kTkStatus);
}

// Start-up: the benchmark on a server of its own, where wish runs.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcStatus", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(statusOurs)->Name("status_10000/ours")->Iterations(10)->UseManualTime();
BENCHMARK(statusPeer)->Name("status_10000/peer")->Iterations(10)->UseManualTime();
BENCHMARK(statusImmediate)->Name("status_10000_immediate")->Iterations(10)->UseManualTime();
