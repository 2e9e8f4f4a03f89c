// bench_vcTable.cc -- a window of a 100 by 100 table, built by a script and
// shown until its first drawing: zbtest against Tk 8.6's wish gridding
// 10,000 widgets and then running "update".  Each side's time is the
// median of 5 runs less the median of 5 runs showing an empty window.
//
// The cells are labels "0" to "9999" on both sides.  The benchmark needs an X server of 3200x2000: it runs itself again under
// qxxrun when QX_BENCH_ON_X is not set.

#include "qxBench.h"
#include "vcBenchProc.h"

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

std::string selfDir() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

const char* const oursScript = R"(
plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;
t := vcTable.Create ("grid", @N, @N);
i := 0;
while (i < @N * @N) { vcTable.Add (t, vcLabel.Create ("c", sprintf ("%d", i))); i = i + 1; }
w := vcWin._Create (zb, nil, t, nil, plain);
vcWin.CallOnRefresh (w, func (win) { vcWin.Destroy (win); });
)";

const char* const peerScript = R"(
for {set i 0} {$i < @N * @N} {incr i} {
    label .l$i -text $i
    grid .l$i -row [expr {$i / @N}] -column [expr {$i % @N}]
}
update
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
        char tmpl[] = "/tmp/benchTableXXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir + "/grid.ks") << withN(oursScript, 100);
        std::ofstream(dir + "/empty.ks") << withN(oursScript, 1);
        std::ofstream(dir + "/grid.tcl") << withN(peerScript, 100);
        std::ofstream(dir + "/empty.tcl") << withN(peerScript, 0);
        atexit([] { std::filesystem::remove_all(dir); });
    }
    return dir;
}

void runBench(benchmark::State& state, const std::vector<std::string>& grid,
              const std::vector<std::string>& empty) {
    for (auto _ : state) {
        double g = vcBenchMedian5(grid, scratchDir()), e = vcBenchMedian5(empty, scratchDir());
        if (g < 0 || e < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(std::max(g - e, 1e-6));
    }
}

void BM_TableOurs(benchmark::State& state) {
    std::string z = selfDir() + "zbtest";
    runBench(state, {z, "-nostate", scratchDir() + "/grid.ks"},
             {z, "-nostate", scratchDir() + "/empty.ks"});
}

void BM_TablePeer(benchmark::State& state) {
    runBench(state, {"/usr/bin/wish8.6", scratchDir() + "/grid.tcl"},
             {"/usr/bin/wish8.6", scratchDir() + "/empty.tcl"});
}

struct OnX {
    OnX() {
        if (getenv("QX_BENCH_ON_X") != nullptr) return;
        setenv("QX_BENCH_ON_X", "1", 1);
        std::vector<std::string> run = {selfDir() + "qxxrun", "--screen", "3200x2000x24", "--"};
        FILE* f = fopen("/proc/self/cmdline", "r");
        if (f != nullptr) {
            std::string arg;
            for (int c = fgetc(f); c != EOF; c = fgetc(f)) {
                if (c != 0) {
                    arg += char(c);
                    continue;
                }
                run.push_back(arg);
                arg.clear();
            }
            fclose(f);
        }
        run[4] = selfDir() + "bench_vcTable";
        std::vector<char*> v;
        for (auto& a : run) v.push_back(a.data());
        v.push_back(nullptr);
        execv(v[0], v.data());
        perror("bench_vcTable: qxxrun");
        exit(1);
    }
} onX;

}  // namespace

BENCHMARK(BM_TableOurs)->Name("table_100x100_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_TablePeer)->Name("table_100x100_vs_wish/peer")->Iterations(1)->UseManualTime();
