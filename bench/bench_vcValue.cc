// bench_vcValue.cc -- value widgets from start to first drawing: zbtest
// showing a window of 500 toggle buttons (every other one set), a radio box
// of 500 choices (one chosen), 200 scale bars set along their range, or 40
// enumeration pickers of 20 values, against Tk 8.6's wish gridding 500
// checkbuttons, 500 radiobuttons, 200 scales, or 40 grids of 20
// radiobuttons without indicators, and then running "update".  Each side's
// time is the median of 5 runs less the median of 5 runs showing a window of
// one label.  (20 scales take less time on either side than the start-up
// varies by.)
//
// The benchmark needs an X server of 3200x2000: it runs itself again under
// qxxrun when QX_BENCH_ON_X is not set.
//
// Why the peer is this: checkbuttons, radiobuttons, scales and radiobuttons
// without indicators (-indicatoron 0) are Tk's own widgets for the same
// values, gridded in a proc and drawn by "update", as ours ends at its
// first drawing.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Our scripts: the body makes the region "top", which a window shows
// until its first drawing.
const char* const oursHead = R"(
plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;
)";
const char* const oursTail = R"(
w := vcWin._Create (zb, nil, top, nil, plain);
vcWin.CallOnRefresh (w, func (win) { vcWin.Destroy (win); });
)";

const char* const oursEmpty = R"(
top := vcLabel.Create ("l", "empty");
)";

const char* const oursToggles = R"(
top := vcTable.Create ("toggles", 25, 20);
i := 0;
while (i < 500) {
    b := vcRegion.Create ("t", vcToggleButton.fac, FALSE, cons (`label, sprintf ("c%d", i)));
    if (i % 2 == 0) vcToggleButton.Set (b);
    vcTable.Add (top, b);
    i = i + 1;
}
)";

const char* const oursRadio = R"(
data := nil;
i := 499;
while (i >= 0) { data = cons (list (sprintf ("c%d", i), i), data); i = i - 1; }
top := vcRegion.Create ("radio", vcRadioBox.fac, 250, cons (`data, data));
)";

const char* const oursScales = R"(
top := vcTable.Create ("bars", 20, 10);
i := 0;
while (i < 200) {
    b := vcRegion.Create ("b", vcScalebar.fac, 0.0);
    vcScalebar.Set (vcRegion.GetData (b), 0.5 * i);
    vcTable.Add (top, b);
    i = i + 1;
}
)";

const char* const oursPickers = R"(
names := nil;
i := 19;
while (i >= 0) { names = cons (sprintf ("v%d", i), names); i = i - 1; }
define_enum ("pickT", names);
top := vcTable.Create ("pickers", 5, 8);
i = 0;
while (i < 40) {
    p := vcRegion.Create ("p", vcPickEnum.fac, convert (pickT, "v0"));
    vcPickEnum.Set (p, convert (pickT, sprintf ("v%d", i % 20)));
    vcTable.Add (top, p);
    i = i + 1;
}
)";

// Tk's scripts: the body fills the main window, which "update" draws.
const char* const peerTail = R"(
update
exit 0
)";

const char* const peerEmpty = R"(
grid [label .l -text empty]
)";

// The Tk windows are built by procs (local variable slots), as a Tcl
// programmer writes any loop that matters; the widgets' variables stay
// global, as Tk has them.
const char* const peerToggles = R"(
proc build {} {
    for {set i 0} {$i < 500} {incr i} {
        checkbutton .c$i -text c$i -variable v$i
        if {$i % 2 == 0} {.c$i select}
        grid .c$i -row [expr {$i / 20}] -column [expr {$i % 20}] -sticky w
    }
}
build
)";

const char* const peerRadio = R"(
proc build {} {
    for {set i 0} {$i < 500} {incr i} {
        radiobutton .r$i -text c$i -variable choice -value $i
        grid .r$i -row $i -column 0 -sticky w
    }
}
build
set choice 250
)";

const char* const peerScales = R"(
proc build {} {
    for {set i 0} {$i < 200} {incr i} {
        scale .s$i -from 0 -to 100 -orient horizontal -length 200
        .s$i set [expr {$i * 0.5}]
        grid .s$i -row [expr {$i / 10}] -column [expr {$i % 10}]
    }
}
build
)";

const char* const peerPickers = R"(
proc build {} {
    for {set p 0} {$p < 40} {incr p} {
        frame .p$p
        for {set i 0} {$i < 20} {incr i} {
            radiobutton .p$p.v$i -text v$i -variable pick$p -value $i -indicatoron 0
            grid .p$p.v$i -row [expr {$i / 4}] -column [expr {$i % 4}] -sticky ew
        }
        set ::pick$p [expr {$p % 20}]
        grid .p$p -row [expr {$p / 8}] -column [expr {$p % 8}]
    }
}
build
)";

// The scratch folder of the run, with every script.
std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = qxBenchScratchDir("benchValue");
        const struct {
            const char* name;
            const char* ours;
            const char* peer;
        } kinds[] = {{"empty", oursEmpty, peerEmpty},       {"toggles", oursToggles, peerToggles},
                     {"radio", oursRadio, peerRadio},       {"scales", oursScales, peerScales},
                     {"pickers", oursPickers, peerPickers}};
        for (const auto& k : kinds) {
            std::ofstream(dir + "/" + k.name + ".ks") << oursHead << k.ours << oursTail;
            std::ofstream(dir + "/" + k.name + ".tcl") << k.peer << peerTail;
        }
    }
    return dir;
}

// One side on one kind: its median less the median of its empty window.
void runKind(benchmark::State& state, bool ours, const char* kind) {
    auto command = [&](const char* name) -> std::vector<std::string> {
        std::string script = scratchDir() + "/" + name;
        if (ours) return {vgBenchSelfDir() + "zbtest", "-nostate", script + ".ks"};
        return {"/usr/bin/wish8.6", script + ".tcl"};
    };
    vcBenchLessBase(state, command(kind), command("empty"), scratchDir());
}

struct OnX {
    OnX() { vgBenchOnOwnServer("bench_vcValue", vgBenchArgs(), "3200x2000x24"); }
} onX;

}  // namespace

#define VALUE_BENCH(kind, label)                                                                  \
    BENCHMARK_CAPTURE(runKind, kind##_ours, true, #kind)                                          \
        ->Name(label "_vs_wish/ours")->Iterations(1)->UseManualTime();                             \
    BENCHMARK_CAPTURE(runKind, kind##_peer, false, #kind)                                         \
        ->Name(label "_vs_wish/peer")->Iterations(1)->UseManualTime()

VALUE_BENCH(toggles, "toggles_500");
VALUE_BENCH(radio, "radio_500");
VALUE_BENCH(scales, "scalebars_200");
VALUE_BENCH(pickers, "pickers_40x20");
