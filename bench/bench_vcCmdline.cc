// bench_vcCmdline.cc -- entry lines against Tk, on an X server of the
// benchmark's own (the program runs itself again under qxxrun when it
// finds none):
//
//   cmdline_typing: 10,000 letters typed into an entry line 50 columns
//     wide through vcWinKey, as 125 lines of 80 letters (the line emptied
//     after each, as a user enters a command), each letter drawn by the
//     line's "after", against Tk 8.6's entry receiving the same keys with
//     "event generate" and "update idletasks" (timed inside wish).  Lines
//     of ordinary length on both sides: one line of 10,000 letters would
//     time the redrawing of a long text, a case no user types.
//
// Why the peer is this: "event generate" on the entry followed by "update
// idletasks" is how a Tcl program feeds keys to an entry and lets it
// redraw, without a server round trip per key; the loop stands in a proc,
// as a Tcl programmer writes any loop that matters.

#include "qxBench.h"
#include "vcBenchUi.h"
#include "vgBenchX.h"

#include "vcBind.h"
#include "vcCmd.h"
#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgSize.h"

#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <chrono>
#include <cstring>
#include <string>

namespace {

const int kKeys = 10000;
const int kLineLength = 80;   // letters per line; kKeys is a multiple

// An entry line in a framework window of its own display, its letters
// bound to "ins_char" as the facility's script file binds them.
struct Typing {
    vgDDisplay* d = nullptr;
    vcWindow* w = nullptr;
    vcRegion* line = nullptr;
    std::string letters;
    vcBrastile shell{};

    Typing() {
        qxBenchStart("bench_vcCmdline");
        vscm_GcPrefSet("block_size", 256);
        vcBenchStartShell("bench_vcCmdline", &shell);
        vcWinInit();
        vcCmdlineInit();
        int argc = 1;
        d = vcWinCreateDisplay(&argc, qxBenchStart("bench_vcCmdline"));
        shell.display = d;
        vscmSexp fn = vscmCar(vscmEnvlookup(vscmStringToSymbol("ins_char"), vcFacEnv(vcCmdlineFacV)));
        vcCmd* cmd = vcCmd_Create(vcCmdlineFacV, fn, nullptr, nullptr, 0);
        for (int c = 'a'; c <= 'z'; c++) vcBindSet(vcFacBindings(vcCmdlineFacV), c, cmd);
        vcCmdFree(cmd);
        qxWord empty = reinterpret_cast<qxWord>("");
        line = vcRegionCreate("typing", vcCmdlineFacV, qxStringVT, &empty, "width", qxWord(50),
                              "max_width", qxWord(50), "max_size", qxWord(2 * kKeys),
                              "clear_on_entry", qxWord(0), static_cast<const char*>(nullptr));
        w = vcWinCreateRegion(&shell, nullptr, line, vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
        while (!vcWinEverRefreshed(w)) {
            vgDFlushDisplay(d);
            vgDProcessPendingAll(d);
            vcWinBeforeBlocking(0);
        }
        uint32_t seed = 46;
        for (int i = 0; i < kKeys; i++) {
            seed = seed * 1103515245u + 12345u;
            letters += char('a' + (seed >> 8) % 26);
        }
    }
};

Typing& typing() {
    static Typing t;
    return t;
}

void BM_TypingOurs(benchmark::State& state) {
    Typing& t = typing();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kKeys; i++) {
            if (i % kLineLength == 0) vcCmdlineSetDefault(t.line, "");
            vcWinKey(t.w, t.letters[size_t(i)], 5, 5);
        }
        XSync(t.d->dpy, False);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (strlen(vcCmdlineGet(t.line)) != size_t(kLineLength)) state.SkipWithError("letters lost");
}

// The Tk peer: the loop in a proc (local variable slots), as a Tcl
// programmer writes it.
void BM_TypingTk(benchmark::State& state) {
    static const std::string script =
                "wm geometry . 400x40+0+0\n"
                "entry .e -width 50\n"
                "pack .e\n"
                "update\n"
                "focus -force .e\n"
                "update\n"
                "set f [open %s]\n"
                "set data [read $f]\n"
                "close $f\n"
                "proc type {data n} {\n"
                "    set i 0\n"
                "    foreach ch [split $data \"\"] {\n"
                "        if {$i %% $n == 0} { .e delete 0 end }\n"
                "        incr i\n"
                "        event generate .e <KeyPress> -keysym $ch\n"
                "        update idletasks\n"
                "    }\n"
                "}\n"
                "set t0 [clock microseconds]\n"
                "type $data " + std::to_string(kLineLength) + "\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit\n";
    vgBenchWish(state, typing().letters, script.c_str());
}

// Start-up: the benchmark on a server of its own.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcCmdline", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(BM_TypingOurs)->Name("cmdline_typing/ours")->Iterations(3)->UseManualTime();
BENCHMARK(BM_TypingTk)->Name("cmdline_typing/peer")->Iterations(3)->UseManualTime();
