// bench_vcShell.cc -- a subprocess shell against Tk, on an X server of the
// benchmark's own (the program runs itself again under qxxrun when it
// finds none):
//
//   shell_seq: a shown subprocess shell keeping 1,000 lines runs
//     "seq 1 200000" until its end line is written, each loop step drawing
//     and waiting as the event loop's does; against Tk 8.6 reading the
//     same command through fileevent into a text widget trimmed to 1,000
//     lines, with "see end" and "update idletasks" after each read (timed
//     inside wish).  Ours goes through a pseudo terminal and "/bin/csh",
//     Tk's through a pipe.
//   shell_flood: the same shell runs a command printing 20,000,000 bytes
//     without a line feed; reports the longest loop step after the first
//     (a key waits at most that long for its turn, counter max_step_ms),
//     the steps longer than 0.1 s, and the memory the
//     program holds at the end beyond what it held before (counter
//     held_MB).  No peer: the target is the time itself.

#include "qxBench.h"
#include "vcBenchUi.h"
#include "vgBenchX.h"

#include "vcShell.h"
#include "vcTxShell.h"
#include "vtxBuf.h"

#include "vcFac.h"
#include "vcRegion.h"
#include "vcSys.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"

#include "vscmGc.h"
#include "vscmPkg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

void ended(qxWord data, qxWord, qxWord, qxWord) {
    *reinterpret_cast<int*>(data) = 1;
}

struct Shells {
    vgDDisplay* d = nullptr;
    vcBrastile shell{};

    Shells() {
        vscm_GcPrefSet("block_size", 256);
        vcBenchStartShell("bench_vcShell", &shell);
        vcWinInit();
        vtxInit();
        vcTxShellInit();
        vcSysInit(vscmRegisterPackage("vcSys"));
        vcShellInit();
        int argc = 1;
        d = vcWinCreateDisplay(&argc, qxBenchStart("bench_vcShell"));
        shell.display = d;
    }
    // One loop step as the event loop's: queued drawing, then a wait in
    // the toolkit, which serves the child's terminal and wakes itself.
    void step() {
        vcWinBeforeBlocking(0);
        vgDProcess(d);
    }
    vcWindow* open(const char* text, int* done);
};

// A shown shell of 80 x 24 cells keeping 1,000 lines, running a command;
// *done becomes 1 when the command ends.
vcWindow* Shells::open(const char* text, int* done) {
    qxWord command = reinterpret_cast<qxWord>(text);
    vcRegion* r = vcRegionCreate("bench", vcShellFacV, qxStringVT, &command, "width", qxWord(80),
                                 "height", qxWord(24), "max_lines", qxWord(1000),
                                 static_cast<const char*>(nullptr));
    vcSysCallOnExit(vcShellSys(r), ended, reinterpret_cast<qxWord>(done));
    return vcWinCreateRegion(&shell, nullptr, r, vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
}

Shells& shells() {
    static Shells s;
    return s;
}

void BM_SeqOurs(benchmark::State& state) {
    Shells& s = shells();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int done = 0;
        vcWindow* w = s.open("seq 1 200000", &done);
        while (!done) s.step();
        XSync(s.d->dpy, False);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        vcWinDestroy(w, nullptr);
    }
}

// The program's resident memory now, in MB.
double residentMb() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        fclose(f);
    }
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

void BM_FloodOurs(benchmark::State& state) {
    Shells& s = shells();
    for (auto _ : state) {
        double before = residentMb();
        auto t0 = std::chrono::steady_clock::now();
        int done = 0;
        vcWindow* w = s.open("head -c 20000000 /dev/zero | tr '\\000' a", &done);
        double longest = 0;
        long steps = 0, slow = 0;
        while (!done) {
            auto a = std::chrono::steady_clock::now();
            s.step();
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
            // The first step maps the window and starts the command.
            if (steps++ > 0) longest = std::max(longest, took);
            if (steps > 1 && took > 0.1) slow++;
        }
        XSync(s.d->dpy, False);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.counters["max_step_ms"] = longest * 1000.0;
        state.counters["steps_over_100ms"] = double(slow);
        state.counters["held_MB"] = residentMb() - before;
        vcWinDestroy(w, nullptr);
    }
}

void BM_SeqTk(benchmark::State& state) {
    vgBenchWish(state, "",
                "wm geometry . 700x400+0+0\n"
                "text .t -width 80 -height 24\n"
                "pack .t\n"
                "update\n"
                "proc got {f} {\n"
                "    .t insert end [read $f]\n"
                "    set n [expr {int([.t index end]) - 1}]\n"
                "    if {$n > 1000} { .t delete 1.0 [expr {$n - 1000}].0 }\n"
                "    .t see end\n"
                "    update idletasks\n"
                "    if {[eof $f]} { close $f; set ::done 1 }\n"
                "}\n"
                "set t0 [clock microseconds]\n"
                "set f [open {|seq 1 200000}]\n"
                "fconfigure $f -blocking 0\n"
                "fileevent $f readable [list got $f]\n"
                "vwait ::done\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit\n");
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcShell", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_SeqOurs)->Name("shell_seq/ours")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeqTk)->Name("shell_seq/peer")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodOurs)->Name("shell_flood/ours")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
