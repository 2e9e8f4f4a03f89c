// bench_vcDialog.cc -- a parameter dialog of five string parameters opened
// over a window and closed again once drawn, 100 times in turn: zbtest
// against Tk 8.6's wish building a toplevel of five labelled entries and
// three buttons, waiting until it is visible and destroying it, 100
// times.  Each side's time is the median of 5 runs less the median of 5
// runs that show only the main window.
//
// The benchmark runs itself again under qxxrun (an X server of its own)
// when QX_BENCH_ON_X is not set.

#include "qxBench.h"
#include "vgBenchX.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each dialog's first drawing closes it and opens the next, @N in all.
const char* const oursScript = R"(
plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;
function _Create(v, r) v;
function _Size(d, s, r, z) { vgSize.SetIdealWidth (s, 200); vgSize.SetIdealHeight (s, 40); }
five := vcCmd.Create (fac, func (d, e, a, b, c, x, y) nil;, "five", "Five",
                      list (list ("First", qxStringVT, "Sticky", "one"),
                            list ("Second", qxStringVT, "Sticky", "two"),
                            list ("Third", qxStringVT, "Sticky", "three"),
                            list ("Fourth", qxStringVT, "Sticky", "four"),
                            list ("Fifth", qxStringVT, "Sticky", "five")));
main := vcWin._Create (zb, nil, vcRegion.Create ("main", fac, 1), nil, plain);
left := @N;
function next(w) {
    if (!null (w)) vcWin.Destroy (w);
    if (left == 0) { vcWin.Destroy (main); return nil; }
    left = left - 1;
    vcCmd.run (five, nil, vcEvent.Create (0, 0, 0, nil, main, vcWin.Region (main), nil));
    vcWin.CallOnRefresh (vcDialog.CmdRunning (five), next);
}
vcWin.CallOnRefresh (main, func (w) next (nil););
)";

const char* const peerScript = R"(
wm geometry . 200x40
tkwait visibility .
for {set i 0} {$i < @N} {incr i} {
    toplevel .t
    set r 0
    foreach p {First Second Third Fourth Fifth} v {one two three four five} {
        label .t.l$r -text "$p:"
        entry .t.e$r
        .t.e$r insert 0 $v
        grid .t.l$r -row $r -column 0 -sticky e
        grid .t.e$r -row $r -column 1 -sticky w
        incr r
    }
    frame .t.b
    foreach b {accept apply cancel} t {Accept Apply Cancel} {
        button .t.b.$b -text $t
        pack .t.b.$b -side left
    }
    grid .t.b -row $r -column 0 -columnspan 2
    focus .t.e0
    tkwait visibility .t
    update
    destroy .t
}
exit 0
)";

// The script with each "@N" replaced by n.
std::string withN(const char* text, int n) {
    std::string s = text;
    for (size_t at = s.find("@N"); at != std::string::npos; at = s.find("@N", at)) {
        s.replace(at, 2, std::to_string(n));
    }
    return s;
}

std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/benchDialogXXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir + "/dialogs.ks") << withN(oursScript, 100);
        std::ofstream(dir + "/none.ks") << withN(oursScript, 0);
        std::ofstream(dir + "/dialogs.tcl") << withN(peerScript, 100);
        std::ofstream(dir + "/none.tcl") << withN(peerScript, 0);
        atexit([] { std::filesystem::remove_all(dir); });
    }
    return dir;
}

double runOnce(const std::vector<std::string>& args) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("WDIR", scratchDir().c_str(), 1);
        setenv("QX_LOGDIR", scratchDir().c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median5(const std::vector<std::string>& args) {
    std::vector<double> t;
    for (int i = 0; i < 5; i++) {
        double s = runOnce(args);
        if (s < 0) return -1;
        t.push_back(s);
    }
    std::sort(t.begin(), t.end());
    return t[2];
}

void runBench(benchmark::State& state, const std::vector<std::string>& dialogs,
              const std::vector<std::string>& none) {
    for (auto _ : state) {
        double d = median5(dialogs), e = median5(none);
        if (d < 0 || e < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(std::max(d - e, 1e-6));
    }
}

void BM_DialogOurs(benchmark::State& state) {
    std::string z = qxBenchExeDir() + "/zbtest";
    runBench(state, {z, "-nostate", scratchDir() + "/dialogs.ks"},
             {z, "-nostate", scratchDir() + "/none.ks"});
}

void BM_DialogPeer(benchmark::State& state) {
    runBench(state, {"/usr/bin/wish8.6", scratchDir() + "/dialogs.tcl"},
             {"/usr/bin/wish8.6", scratchDir() + "/none.tcl"});
}

// Runs the benchmark again on an X server of its own.
struct OnX {
    OnX() { vgBenchOnOwnServer("bench_vcDialog", vgBenchArgs()); }
} onX;

}  // namespace

BENCHMARK(BM_DialogOurs)->Name("dialog_open_close_x100_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_DialogPeer)->Name("dialog_open_close_x100_vs_wish/peer")->Iterations(1)->UseManualTime();
