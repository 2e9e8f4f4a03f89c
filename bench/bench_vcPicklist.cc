// bench_vcPicklist.cc -- a shown will-scroll pick list filled with 100,000
// labels from Kestrelang and drawn, paged down 1,000 times in its scroll
// region (each page drawn), and every 10th row picked from Kestrelang and
// drawn, against Tk 8.6's listbox doing the same in wish ("insert end",
// "yview scroll 1 pages", "selection set", each followed by "update").  Both run on
// one X server of their own; the pick-list runs print how many labels were
// measured (at most one measurement per label).
//
// Why the peer is this: Tk's listbox is the widget a Tcl programmer uses
// for a long list of labels; "insert end", "yview scroll 1 pages" and
// "selection set" are its own commands for the three jobs, each followed by
// "update" where ours draws each step, loops in procs.

#include "qxBench.h"
#include "vcBenchHolder.h"
#include "vgBenchX.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcScroll.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgRectPkg.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmPrim.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

extern long vcPicklist_MeasuredV;

namespace {

constexpr int kLabels = 100000;

typedef vcBenchHolderScene Scene;

Scene& scene() {
    static Scene* s = nullptr;
    if (s != nullptr) return *s;
    s = new Scene;
    vcBenchHolderStart(s, "bench_vcPicklist");
    vcBenchViewportModules();
    vcPicklistInit();
    vcBenchHolderOpen(s, "bench_vcPicklist", 300, 200);
    return *s;
}

// One step of the loop.
void step(Scene& s) {
    vcBenchHolderStep(s);
}

// A will-scroll list of one column, shown in the holder, bound to "l".
vcRegion* shownList(Scene& s) {
    vscmGcVar prefs;
    qxWord yes = 1, no = 0;
    prefs = vscmCons(vscmCons(vscmStringToSymbol("will_scroll"), vscmTypespecCons(qxIntVT, &yes)),
                     prefs);
    prefs = vscmCons(vscmCons(vscmStringToSymbol("exclusive"), vscmTypespecCons(qxIntVT, &no)),
                     prefs);
    vcRegion* list = vcRegionCopy(vcPicklistCreate("list", 1, 1, prefs));
    vcRegionAddChild(s.holder, list);
    vcRegionReframe(s.holder, vcRegionArea(s.holder));
    qxWord word = reinterpret_cast<qxWord>(list);
    vscmDefvar(vscmStringToSymbol("l"), vscmTypespecConsCopy(vcRegionVT, &word), nullptr);
    return list;
}

void dropList(vcRegion* list) {
    vcRegionDestroy(list);
    vcRegionFree(list);
    vscmParseLine("l = nil;", nullptr);
}

const char* kAdd = "i := 0; while (i < 100000) { vcPicklist.Add (l, sprintf (\"entry %d\", i), i);"
                   " i = i + 1; }";

void addOurs(benchmark::State& state) {
    Scene& s = scene();
    long measured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vcRegion* list = shownList(s);
        step(s);
        long before = vcPicklist_MeasuredV;
        state.ResumeTiming();
        vscmParseLine(kAdd, nullptr);
        step(s);
        state.PauseTiming();
        measured = vcPicklist_MeasuredV - before;
        dropList(list);
        step(s);
        state.ResumeTiming();
    }
    state.counters["measured"] = double(measured);
}

// The timed loops stand in procs, where Tcl compiles variables to local
// slots, as a Tcl programmer writes any loop that matters.
void addPeer(benchmark::State& state) {
    vgBenchWish(state, "",
                "# %s\n"
                "wm geometry . 300x200\n"
                "listbox .l; pack .l -fill both -expand 1; update\n"
                "proc fill {} { for {set i 0} {$i < 100000} {incr i} { .l insert end \"entry $i\" } }\n"
                "set t0 [clock microseconds]\n"
                "fill\n"
                "update\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit 0\n");
}

// 1,000 page-downs of the full list in its scroll region, each drawn.
void pageOurs(benchmark::State& state) {
    Scene& s = scene();
    vscmGcVar prefs;
    qxWord no = 0;
    prefs = vscmCons(vscmCons(vscmStringToSymbol("exclusive"), vscmTypespecCons(qxIntVT, &no)),
                     prefs);
    vcRegion* list = vcRegionCopy(vcPicklistCreate("list", 1, 1, prefs));
    vcRegion* scroll = vcPicklistScroll("scroll", list, 4, 12, 0);
    vcRegionAddChild(s.holder, scroll);
    qxWord word = reinterpret_cast<qxWord>(list);
    vscmDefvar(vscmStringToSymbol("l"), vscmTypespecConsCopy(vcRegionVT, &word), nullptr);
    vscmParseLine(kAdd, nullptr);
    vcRegionReframe(s.holder, vcRegionArea(s.holder));
    step(s);
    for (auto _ : state) {
        state.PauseTiming();
        vcScrollScroll(scroll, 0, 1L << 30);
        step(s);
        state.ResumeTiming();
        for (int i = 0; i < 1000; i++) {
            vcScrollPgdn(scroll);
            step(s);
        }
    }
    // How far the last run went, in rows (the view's top below the list's).
    int pitch = vcPicklist_Pitch(vcPicklist_Of(list));
    state.counters["rows_down"] =
        pitch > 0 ? double(vcRegionArea(list)->y2 - vcRegionVisibleArea(list)->y2) / pitch : 0;
    vcRegionDestroy(scroll);
    vcRegionFree(list);
    vscmParseLine("l = nil;", nullptr);
    step(s);
}

void pagePeer(benchmark::State& state) {
    vgBenchWish(state, "",
                "# %s\n"
                "wm geometry . 300x200\n"
                "listbox .l; pack .l -fill both -expand 1\n"
                "proc fill {} { for {set i 0} {$i < 100000} {incr i} { .l insert end \"entry $i\" } }\n"
                "proc pages {} { for {set i 0} {$i < 1000} {incr i} { .l yview scroll 1 pages; update } }\n"
                "fill\n"
                "update\n"
                "set t0 [clock microseconds]\n"
                "pages\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit 0\n");
}

void pickOurs(benchmark::State& state) {
    Scene& s = scene();
    vcRegion* list = shownList(s);
    vscmParseLine(kAdd, nullptr);
    step(s);
    for (auto _ : state) {
        vscmParseLine("i := 0; while (i < 100000) { vcPicklist.SetPick (l, i); i = i + 10; }",
                      nullptr);
        step(s);
    }
    dropList(list);
    step(s);
}

void pickPeer(benchmark::State& state) {
    vgBenchWish(state, "",
                "# %s\n"
                "wm geometry . 300x200\n"
                "listbox .l -selectmode multiple; pack .l -fill both -expand 1\n"
                "proc fill {} { for {set i 0} {$i < 100000} {incr i} { .l insert end \"entry $i\" } }\n"
                "proc pick {} { for {set i 0} {$i < 100000} {incr i 10} { .l selection set $i } }\n"
                "fill\n"
                "update\n"
                "set t0 [clock microseconds]\n"
                "pick\n"
                "update\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit 0\n");
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcPicklist", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(addOurs)->Name("picklist_add_100000/ours")->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(addPeer)->Name("picklist_add_100000/peer")->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(pageOurs)->Name("picklist_page_1000/ours")->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(pagePeer)->Name("picklist_page_1000/peer")->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(pickOurs)->Name("picklist_pick_every_10th/ours")->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(pickPeer)->Name("picklist_pick_every_10th/peer")->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
