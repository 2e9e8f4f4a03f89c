// bench_vcTxShell.cc -- command shells against Tk, on an X server of the
// benchmark's own (the program runs itself again under qxxrun when it
// finds none):
//
//   txshell_append: 100,000 lines of 80 bytes printed one by one with
//     vcTxShellPrintString into a shown shell keeping 1,000 lines, each
//     drawn before the next, against Tk 8.6's text widget inserting each
//     line at the end, deleting the oldest beyond 1,000, "see end" and
//     "update idletasks"; one round trip to the server at the end on both
//     sides (timed inside wish).
//   txshell_unlimited: the same into a shell with "max_lines" 0; reports
//     the time per line over the first 10,000 lines and over the last
//     10,000 of 100,000 (counters first_us and last_us), which should not
//     grow with the transcript.

#include "qxBench.h"
#include "vcBenchUi.h"
#include "vgBenchX.h"

#include "vcTxShell.h"
#include "vtxBuf.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgSize.h"

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmPrim.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

const int kLines = 100000;

struct Shells {
    vgDDisplay* d = nullptr;
    vcBrastile shell{};
    std::vector<std::string> lines;
    std::string all;

    Shells() {
        qxBenchStart("bench_vcTxShell");
        vscm_GcPrefSet("block_size", 256);
        vcBenchStartShell("bench_vcTxShell", &shell);
        vcWinInit();
        vtxInit();
        vcTxShellInit();
        int argc = 1;
        d = vcWinCreateDisplay(&argc, qxBenchStart("bench_vcTxShell"));
        shell.display = d;
        for (int i = 0; i < kLines; i++) {
            std::string l = "line " + std::to_string(i) + " ";
            while (l.size() < 79) l += char('a' + (l.size() + i) % 26);
            l += '\n';
            lines.push_back(l);
            all += l;
        }
    }
    // A shown shell of 80 x 24 cells keeping maxLines lines.
    std::pair<vcRegion*, vcWindow*> show(int maxLines) {
        qxWord empty = reinterpret_cast<qxWord>("");
        vcRegion* r = vcRegionCreate("bench", vcTxShellFacV, qxStringVT, &empty, "prompt",
                                     reinterpret_cast<qxWord>("> "), "width", qxWord(80), "height",
                                     qxWord(24), "max_lines", qxWord(maxLines),
                                     static_cast<const char*>(nullptr));
        vcWindow* w = vcWinCreateRegion(&shell, nullptr, r, vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
        while (!vcWinEverRefreshed(w)) {
            vgDFlushDisplay(d);
            vgDProcessPendingAll(d);
            vcWinBeforeBlocking(0);
        }
        return {r, w};
    }
    void drawn() {
        vgDFlushDisplay(d);
        XSync(d->dpy, False);
    }
};

Shells& shells() {
    static Shells s;
    return s;
}

// Each line drawn before the next, and one round trip to the server at the
// end, on both sides: ours flushes its drawing per line as Tk's "update
// idletasks" draws per line, and both wait for the server once ("update"
// syncs with it as XSync does).
void BM_AppendOurs(benchmark::State& state) {
    Shells& s = shells();
    for (auto _ : state) {
        auto [r, w] = s.show(1000);
        auto t0 = std::chrono::steady_clock::now();
        for (const std::string& l : s.lines) {
            vcTxShellPrintString(r, l.c_str());
            vgDFlushDisplay(s.d);
        }
        s.drawn();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        vcWinDestroy(w, nullptr);
    }
}

void BM_AppendTk(benchmark::State& state) {
    vgBenchWish(state, shells().all,
                "wm geometry . 700x400+0+0\n"
                "text .t -width 80 -height 24\n"
                "pack .t\n"
                "update\n"
                "set f [open %s]\n"
                "set data [read $f]\n"
                "close $f\n"
                "proc addLines {data} {\n"
                "    foreach line [split [string trimright $data \\n] \\n] {\n"
                "        .t insert end \"$line\\n\"\n"
                "        set n [expr {int([.t index end]) - 1}]\n"
                "        if {$n > 1000} { .t delete 1.0 [expr {$n - 1000}].0 }\n"
                "        .t see end\n"
                "        update idletasks\n"
                "    }\n"
                "}\n"
                "set t0 [clock microseconds]\n"
                "addLines $data\n"
                "update\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit\n");
}

void BM_Unlimited(benchmark::State& state) {
    Shells& s = shells();
    for (auto _ : state) {
        auto [r, w] = s.show(0);
        double first = 0, last = 0;
        auto t0 = std::chrono::steady_clock::now();
        auto mark = t0;
        for (int i = 0; i < kLines; i++) {
            vcTxShellPrintString(r, s.lines[size_t(i)].c_str());
            s.drawn();
            if (i == 9999) {
                auto now = std::chrono::steady_clock::now();
                first = std::chrono::duration<double, std::micro>(now - mark).count() / 10000;
            }
            if (i == kLines - 10001) mark = std::chrono::steady_clock::now();
        }
        auto end = std::chrono::steady_clock::now();
        last = std::chrono::duration<double, std::micro>(end - mark).count() / 10000;
        state.SetIterationTime(std::chrono::duration<double>(end - t0).count());
        state.counters["first_us"] = first;
        state.counters["last_us"] = last;
        vcWinDestroy(w, nullptr);
    }
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcTxShell", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_AppendOurs)->Name("txshell_append/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_AppendTk)->Name("txshell_append/peer")->Iterations(1)->UseManualTime();
BENCHMARK(BM_Unlimited)->Name("txshell_unlimited/ours")->Iterations(1)->UseManualTime();
