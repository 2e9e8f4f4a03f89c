// bench_vcErrList.cc -- an error list on a file of 2,000 errors, from its
// creation (reading the file included) to its first drawing, against Tk
// 8.6 gridding the same 2,000 rows of four labels in a scrolled frame and
// "update" in wish.  A ttk::treeview of the same rows is timed beside, as
// the floor of what a list of rows costs in Tk.  All run on one X server
// of their own.
//
// Why the peers are these: a Tcl programmer shows rows of fields either as
// labels gridded in a frame inside a scrolled canvas, the classic way, or
// as a ttk::treeview, the modern one; both read the file with a gets loop
// in a proc and end with "update", as ours ends with its first drawing.

#include "qxBench.h"
#include "vcBenchHolder.h"
#include "vgBenchX.h"

#include "vcErrList.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcMargin.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgRectPkg.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmPkg.h"

#include "qxErr.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

constexpr int kErrors = 2000;

// The four texts of error i.
struct Row {
    std::string tool, severity, location, message;
};
Row rowOf(int i) {
    return {"vcore", i % 3 == 0 ? "Warning" : "Error", "in call to routine probe" + std::to_string(i) + "()",
            "Unknown command: frob number " + std::to_string(i)};
}

struct Scene : vcBenchHolderScene {
    std::string file;       // the error file, in the error log's form
    std::string tabbed;     // the same rows for Tk, fields split by tabs
};

Scene& scene() {
    static Scene* s = nullptr;
    if (s != nullptr) return *s;
    s = new Scene;
    vcBenchHolderStart(s, "bench_vcErrList");
    vcBenchViewportModules();
    vcLabelInit();
    vcStatusInit();
    vcMarginInit();
    vcPicklistInit();
    vcErrListInit();
    vcBenchHolderOpen(s, "bench_vcErrList", 700, 300);
    char name[] = "/tmp/bench_vcErrList-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    s->file = name;
    FILE* f = fopen(name, "w");
    for (int i = 0; f != nullptr && i < kErrors; i++) {
        Row r = rowOf(i);
        qxErr* e = qxErrCreate(r.location.c_str(), r.tool.c_str(), 1331,
                               qxErrStringToSeverity(r.severity.c_str()), 0, r.message.c_str());
        fprintf(f, "%s\n", qxErrString(e, 3));
        qxErrDestroy(e);
        s->tabbed += r.tool + " 1331\t" + r.severity + "\t" + r.location + "\t" + r.message + "\n";
    }
    if (f != nullptr) fclose(f);
    return *s;
}

void showOurs(benchmark::State& state) {
    Scene& s = scene();
    int rows = 0;
    for (auto _ : state) {
        qxWord name = reinterpret_cast<qxWord>(s.file.c_str());
        vcRegion* r = vcRegionCopy(vcRegionCreate1("errors", vcErrListFacV, qxStringVT, &name, nullptr));
        vcRegionData(r, vcErrListVT);
        auto* el = reinterpret_cast<vcErrList*>(qxTypeReturnDataV);
        vcErrListUpdate(el);
        vcRegionAddChild(s.holder, r);
        vcRegionReframe(s.holder, vcRegionArea(s.holder));
        vcBenchHolderStep(s);
        state.PauseTiming();
        vcPicklistDimensions(el->picklist, &rows, nullptr);
        vcRegionDestroy(r);
        vcRegionFree(r);
        vcBenchHolderStep(s);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void showPeer(benchmark::State& state) {
    vgBenchWish(state, scene().tabbed,
                "set path {%s}\n"
                "wm geometry . 700x300\n"
                "scrollbar .s -command {.c yview}\n"
                "canvas .c -yscrollcommand {.s set}\n"
                "pack .s -side right -fill y; pack .c -side left -fill both -expand 1\n"
                "update\n"
                "proc rows {path} {\n"
                "    set f [open $path]; set i 0\n"
                "    while {[gets $f line] >= 0} {\n"
                "        set c 0\n"
                "        foreach p [split $line \\t] {\n"
                "            grid [label .c.f.l${i}_$c -text $p] -row $i -column $c -sticky w; incr c\n"
                "        }\n"
                "        incr i\n"
                "    }\n"
                "    close $f\n"
                "}\n"
                "set t0 [clock microseconds]\n"
                "frame .c.f; .c create window 0 0 -anchor nw -window .c.f\n"
                "rows $path\n"
                "update\n"
                ".c configure -scrollregion [.c bbox all]\n"
                "update\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit 0\n");
}

void showFloor(benchmark::State& state) {
    vgBenchWish(state, scene().tabbed,
                "set path {%s}\n"
                "wm geometry . 700x300\n"
                "ttk::treeview .t -columns {tool severity location message} -show headings\n"
                "foreach c {tool severity location message} { .t heading $c -text $c }\n"
                "pack .t -fill both -expand 1\n"
                "update\n"
                "proc rows {path} {\n"
                "    set f [open $path]\n"
                "    while {[gets $f line] >= 0} { .t insert {} end -values [split $line \\t] }\n"
                "    close $f\n"
                "}\n"
                "set t0 [clock microseconds]\n"
                "rows $path\n"
                "update\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit 0\n");
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcErrList", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(showOurs)->Name("errlist_show_2000/ours")->Iterations(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(showPeer)->Name("errlist_show_2000/peer")->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(showFloor)->Name("errlist_show_2000/floor")->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
