// bench_vcScroll.cc -- a table of 10,000 labelled rows in a scrolled
// viewport showing 20 rows, stepped down 200 times by the bound Down key
// (vcWinKey with the viewport's "dy" the row height, then the refresh
// queue), one round trip to the server at the end; against Tk 8.6's
// canvas of 10,000 text items scrolled in wish with "yview scroll 1
// units" and "update idletasks" 200 times, then "winfo pointerxy" (the
// peer's comment below says why it is written so).  Both on one X
// server of their own; each prints its time per step.  Each step
// reframes every row of the table, as the table's layout does.

#include "qxBench.h"
#include "vcBenchUi.h"
#include "vgBenchX.h"

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcTableScroll.h"
#include "vcVScroll.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgRectPkg.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <X11/Xlib.h>

#include <string>

namespace {

constexpr int kRows = 10000;
constexpr int kSteps = 200;
constexpr int kKeyDown = 283;

struct Scene {
    vcBrastile shell{};
    vgDDisplay* d = nullptr;
    vcRegion* table = nullptr;
    vcRegion* view = nullptr;
    vcWindow* window = nullptr;
};

void step(Scene& s) {
    vcWinBeforeBlocking(0);
    vgDFlushDisplay(s.d);
    vgDProcessPending(s.d);
}

Scene& scene() {
    static Scene* s = nullptr;
    if (s != nullptr) return *s;
    s = new Scene;
    vcBenchStartShell("bench_vcScroll", &s->shell);
    vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
    vcWinInit();
    vcBindInit();
    vcCmdInit();
    vcSteelInit();
    vcRubberInit();
    vcButtonInit();
    vcArrowInit();
    vcBorderInit();
    vcLabelInit();
    vcTableInit();
    vcSliderInit();
    vcVScrollInit();
    vcScrollInit();
    int argc = 1;
    s->d = vcWinCreateDisplay(&argc, qxBenchStart("bench_vcScroll"));
    s->shell.display = s->d;
    // The Down key of the facility's script file.
    vscmSexp fn = vscmParseLine("func (s, e) { down (s, e); };", vcFacEnv(vcScrollFacV));
    vcCmd* cmd = vcCmd_Create(vcScrollFacV, fn, "down", nullptr, 0);
    vcBindSet(vcFacBindings(vcScrollFacV), kKeyDown, cmd);
    vcCmdFree(cmd);
    s->table = vcTableCreate("rows", kRows, 1);
    for (int i = 0; i < kRows; i++) {
        std::string text = "entry " + std::to_string(i);
        vcTableAdd(s->table, vcLabelCreate("row", text.c_str()));
    }
    s->view = vcRegionCopy(vcTableScroll("view", s->table, s->table, 20, 20, 20));
    s->window = vcWinCreateRegion(&s->shell, nullptr, s->view,
                                  vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    while (!vcWinEverRefreshed(s->window)) step(*s);
    int step = vcTable_Of(s->table)->scroll->rowStep;
    vscmGcVar value(vscmTypespecConsCopy(qxPositiveIntVT, reinterpret_cast<qxWord*>(&step)));
    vscmGcVar prefs(vscmCons(vscmCons(vscmStringToSymbol("dy"), value), nullptr));
    vcRegionPrefSet(s->view, prefs);
    return *s;
}

void stepsOurs(benchmark::State& state) {
    Scene& s = scene();
    vcScroll* view = reinterpret_cast<vcScroll*>(vcRegionGetData(s.view));
    for (auto _ : state) {
        state.PauseTiming();
        vcScrollScroll(s.view, 0, 1L << 30);     // back to the top
        step(s);
        XSync(s.d->dpy, False);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; i++) {
            vcWinKey(s.window, kKeyDown, view->view.x1 + 5, view->view.y1 + 5);
            vcWinBeforeBlocking(0);
        }
        vgDFlushDisplay(s.d);
        XSync(s.d->dpy, False);
    }
    // The keys must have scrolled: the top row now lies 200 rows up.
    int top = 0, end = 0;
    vcVScrollGet(view->vbar, nullptr, &end, nullptr, &top);
    int rowStep = vcTable_Of(s.table)->scroll->rowStep;
    if (end - top != kSteps * rowStep) state.SkipWithError("the Down key did not scroll");
    state.counters["ms_per_step"] =
        benchmark::Counter(double(kSteps), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

// The Tk peer as a Tcl programmer writes it: the loops in procs (local
// variable slots), each step redrawn with "update idletasks" as ours
// redraws before it would block, and one round trip to the server at the
// end (winfo pointerxy), as ours ends with one XSync.  A full "update" per
// step would wait on the server 200 times where ours does not.
void stepsPeer(benchmark::State& state) {
    vgBenchWish(state, "",
                "# %s\n"
                "canvas .c -height 300 -width 200 -yscrollincrement 15\n"
                "pack .c -fill both -expand 1\n"
                "proc fill {} {\n"
                "    for {set i 0} {$i < 10000} {incr i} { .c create text 5 [expr {$i * 15}]"
                " -anchor nw -text \"entry $i\" }\n"
                "}\n"
                "proc steps {} {\n"
                "    for {set i 0} {$i < 200} {incr i} { .c yview scroll 1 units; update idletasks }\n"
                "}\n"
                "fill\n"
                ".c configure -scrollregion [.c bbox all]\n"
                "update\n"
                "set t0 [clock microseconds]\n"
                "steps\n"
                "winfo pointerxy .\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit 0\n");
    state.counters["ms_per_step"] =
        benchmark::Counter(double(kSteps), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcScroll", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(stepsOurs)->Name("table_scroll_200_steps/ours")->Iterations(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(stepsPeer)->Name("table_scroll_200_steps/peer")->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
