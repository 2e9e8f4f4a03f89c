// bench_vcInput.cc -- input reaching commands, and the output of children
// reaching scripts, on an X server of the benchmark's own (the program runs
// itself again under qxxrun when it finds none):
//
//   keys_vs_tk: 200 keys typed through XTest into a window whose global
//     binding runs a command that prints a line, until every line is read
//     back: zbtest running a script, against Tk 8.6's wish with a binding
//     that prints; both programs stay up across the iterations.
//   lines_vs_tcl: "seq 1 200000" read line by line through a subprocess
//     into a counting script procedure (vcSysProgram with line buffering,
//     in this process), against Tcl 8.6's fileevent and gets on the same
//     program's output (tclsh, up across the iterations).
//
// Why the peers are these: a Tk program reacts to a key with a "bind"
// script that prints, the same work as our binding's command; a Tcl
// programmer reads a child's output event-driven with the channel
// non-blocking and a fileevent handler that drains every whole line with
// gets, the child line-buffered through stdbuf as ours writes to a
// terminal.

#include "qxBench.h"
#include "vcBenchKeys.h"
#include "vcBenchUi.h"
#include "vgBenchX.h"

#include "vcFac.h"
#include "vcSys.h"

#include "vipcEvent.h"
#include "vipcSubp.h"

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmCallback.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kKeys = 200;
const int kLines = 200000;

std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/benchInputXXXXXX";
        dir = mkdtemp(tmpl);
        atexit([] { std::filesystem::remove_all(dir); });
    }
    return dir;
}

void BM_KeysOurs(benchmark::State& state) {
    static vcBenchKeyPeer* peer = [] {
        std::string script = scratchDir() + "/keys.ks";
        std::ofstream(script) <<
            "function _Create(v, r) v;\n"
            "function _Size(d, s, r, z) { vgSize.SetIdealWidth (s, 100); vgSize.SetIdealHeight (s, 100); }\n"
            "plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;\n"
            "vcBind.Set (vcZb.bindings, 'a', vcCmd.Create (fac, func (d, e) printf (\"k\\n\");, \"key\", nil, nil));\n"
            "main := vcWin._Create (zb, nil, vcRegion.Create (\"benchkeys\", fac, 1), nil, plain);\n"
            "vcWin.CallOnRefresh (main, func (w) printf (\"ready\\n\"););\n";
        setenv("WDIR", scratchDir().c_str(), 1);
        setenv("QX_LOGDIR", scratchDir().c_str(), 1);
        return new vcBenchKeyPeer({vgBenchSelfDir() + "zbtest", "-nostate", script}, "", "benchkeys");
    }();
    vcBenchKeyRounds(state, *peer, kKeys);
}

void BM_KeysTk(benchmark::State& state) {
    static vcBenchKeyPeer* peer = new vcBenchKeyPeer({"/usr/bin/wish8.6"},
                                       "wm title . benchkeys-tk\n"
                                       "wm geometry . 100x100+0+0\n"
                                       "bind . <KeyPress-a> {puts k; flush stdout}\n"
                                       "tkwait visibility .\n"
                                       "focus -force .\n"
                                       "puts ready; flush stdout\n",
                                       "benchkeys-tk");
    vcBenchKeyRounds(state, *peer, kKeys);
}

/*
 * Lines of a child into a script procedure: ours in this process, with the
 * inter-tool layer's own loop serving the child's terminal.
 */
struct Lines {
    vscmSexp count = nullptr;   // the script procedure
    Lines() {
        qxBenchStart("bench_vcInput");
        vcBenchStartRegions();
        vcSysInit(vscmRegisterPackage("vcSys"));
        vscmParseLine("n := 0; function count(line) n = n + 1;", nullptr);
        count = vscmSymbolValue(vscmStringToSymbol("count"));
        vscmGcSave(&count);
    }
};

void childEnded(qxWord data, qxWord, qxWord, qxWord) {
    *reinterpret_cast<int*>(data) = 1;
}

void BM_LinesOurs(benchmark::State& state) {
    static Lines lines;
    for (auto _ : state) {
        vscmParseLine("n = 0;", nullptr);
        int done = 0;
        // seq through stdbuf -oL, as on the peer's side: both children
        // write line by line, whatever their output is.
        char* args[] = {const_cast<char*>("-oL"), const_cast<char*>("/usr/bin/seq"),
                        const_cast<char*>("1"), const_cast<char*>("200000"), nullptr};
        vcSys* sys = vcSysProgram("/usr/bin/stdbuf", args, nullptr, vcNotifyKestrelProc(),
                                  reinterpret_cast<qxWord>(lines.count),
                                  qxDummyProcAs<vcNotifyProc>(), 0, childEnded,
                                  reinterpret_cast<qxWord>(&done), nullptr);
        vcSysLineBuffer(sys);
        while (!done) vipcEvSaStep(nullptr);
        if (vscmSexpToInt(vscmParseLine("n;", nullptr)) != kLines) {
            state.SkipWithError("lines were lost");
            return;
        }
    }
}

// The Tcl peer as a Tcl programmer writes an event-driven reader: the
// channel non-blocking and every whole line there is read at each
// readable event; the child line-buffered through stdbuf as ours, whose
// child writes to a terminal.
void BM_LinesTcl(benchmark::State& state) {
    static int to = -1, from = -1;
    static pid_t pid = vgBenchSpawn(
        {"/usr/bin/tclsh8.6"},
        "proc got {f} {\n"
        "    global n\n"
        "    while {[gets $f line] >= 0} { incr n }\n"
        "    if {[eof $f]} { close $f; puts $n; flush stdout }\n"
        "}\n"
        "proc run {} {\n"
        "    set ::n 0\n"
        "    set f [open {|stdbuf -oL seq 1 200000}]\n"
        "    fconfigure $f -blocking 0\n"
        "    fileevent $f readable [list got $f]\n"
        "}\n"
        "fileevent stdin readable { if {[gets stdin l] >= 0} { run } else { exit } }\n"
        "vwait forever\n",
        &to, &from);
    vcBenchEnded(pid);
    if (pid < 0) {
        state.SkipWithError("tclsh did not start");
        return;
    }
    for (auto _ : state) {
        if (write(to, "go\n", 3) != 3) {
            state.SkipWithError("tclsh has gone");
            return;
        }
        std::string seen;
        if (!vgBenchRead(from, &seen, "\n", 20000) || seen != "200000\n") {
            state.SkipWithError("lines were lost");
            return;
        }
    }
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcInput", vgBenchArgs()); }
} startup;

}  // namespace

// keys: 20 rounds of 200 keys; lines: 10 runs of 200,000 lines.
BENCHMARK(BM_KeysOurs)->Name("keys_vs_tk/ours")->Iterations(20)->UseManualTime();
BENCHMARK(BM_KeysTk)->Name("keys_vs_tk/peer")->Iterations(20)->UseManualTime();
BENCHMARK(BM_LinesOurs)->Name("lines_vs_tcl/ours")->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesTcl)->Name("lines_vs_tcl/peer")->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
