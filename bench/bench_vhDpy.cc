// bench_vhDpy.cc -- the help viewer going through a help file: 200
// "WarpNext" over sections of 100 lines (the first a block title), each
// drawn, against Tk 8.6's wish refilling a disabled text widget with the
// same lines (a tag for the title) and "update", 200 times.  Both run on
// one X server of their own and time themselves.
//
// Why the peer is this: a Tk program shows read-only text in a text widget
// it enables, refills (a tag for the title) and disables again, the loop in
// a proc; "update" per section draws and waits for the server, as ours
// draws and syncs each section.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vh.h"
#include "vhSource.h"

#include "vcFac.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"

#include "vscmPrim.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const int kWarps = 200;
const int kLines = 100;

vcBrastile* shellV;
vhDpy* displayV;
std::string scratchV, sectionV;

void drawn() {
    vcWinBeforeBlocking(0);
    vgDFlushDisplay(shellV->display);
    XSync(shellV->display->dpy, False);
    vgDProcessPending(shellV->display);
}

// The lines of a section: a block title, then text.
std::string sectionLines(int s) {
    std::string text = ".-b-.Section " + std::to_string(s) + " of the bench help\n";
    for (int l = 1; l < kLines; l++) {
        std::string line = "line " + std::to_string(l) + " of section " + std::to_string(s) + " ";
        while (line.size() < 78) line += char('a' + (line.size() * 5 + l) % 26);
        text += line + "\n";
    }
    return text;
}

void startFramework() {
    if (shellV != nullptr) return;
    char tmpl[] = "/tmp/benchHelpXXXXXX";
    scratchV = mkdtemp(tmpl);
    atexit([] { std::filesystem::remove_all(scratchV); });
    setenv("WDIR", scratchV.c_str(), 1);
    setenv("QX_LOGDIR", scratchV.c_str(), 1);
    static std::string self = vgBenchSelfDir() + "bench_vhDpy";
    static char* argv[] = {self.data(), const_cast<char*>("-nostate"), nullptr};
    static int argc = 2;
    shellV = vcZbInit(&argc, argv, nullptr);
    vcZbFinishInit(shellV);
    std::string source = "@chapter Bench help\n";
    for (int s = 0; s <= kWarps; s++) source += "@section S" + std::to_string(s) + "\n" + sectionLines(s);
    sectionV = sectionLines(0);
    FILE* in = fmemopen(source.data(), source.size(), "r");
    quorrDocument* doc = vhFileWriteInit((scratchV + "/bench.vhb").c_str());
    vhSourceProblem problem;
    if (vhSourceCompile(in, doc, &problem) != 0) abort();
    vhFree(doc);
    fclose(in);
    displayV = vhCreateDisplay(nullptr, (scratchV + "/bench").c_str(), "");
    vcWindow* w = vhDpyWindow(displayV);
    for (int i = 0; i < 400 && !vcWinEverRefreshed(w); i++) {
        drawn();
        usleep(5000);
    }
    if (!vcWinEverRefreshed(w)) abort();
}

void BM_Ours(benchmark::State& state) {
    startFramework();
    for (auto _ : state) {
        vhDpyWarpNumber(displayV, 0);
        drawn();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kWarps; i++) {
            vhDpyWarpNext(displayV);
            drawn();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (displayV->current != kWarps) state.SkipWithError("the warps did not reach the end");
    }
}

const char kTk[] =
    "wm geometry . 700x400+0+0\n"
    "text .t -width 85 -height 20 -state disabled\n"
    ".t tag configure title -background gray80\n"
    "pack .t\n"
    "update\n"
    "set f [open %s]\n"
    "set lines [split [string trimright [read $f] \\n] \\n]\n"
    "close $f\n"
    "set title [string range [lindex $lines 0] 5 end]\n"
    "set rest [lrange $lines 1 end]\n"
    "proc sections {title rest} {\n"
    "    for {set i 0} {$i < 200} {incr i} {\n"
    "        .t configure -state normal\n"
    "        .t delete 1.0 end\n"
    "        .t insert end \"$title\\n\" title\n"
    "        foreach line $rest { .t insert end \"$line\\n\" }\n"
    "        .t configure -state disabled\n"
    "        update\n"
    "    }\n"
    "}\n"
    "set t0 [clock microseconds]\n"
    "sections $title $rest\n"
    "puts [expr {[clock microseconds] - $t0}]\n"
    "exit\n";

void BM_Tk(benchmark::State& state) {
    startFramework();
    vgBenchWish(state, sectionV, kTk);
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vhDpy", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_Ours)->Name("vhDpy_warp_next/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_Tk)->Name("vhDpy_warp_next/peer")->Iterations(1)->UseManualTime();
