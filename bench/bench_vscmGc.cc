// bench_vscmGc.cc -- the Kestrelang heap and collector against Lua 5.4's on
// one workload: a live set of a million list cells, churned by replacing
// whole lists while the collector keeps up.
//
// Live set: K lists of N pairs each (K x N = 1,000,000 cells) held in a
// rooted vector.  Churn: R rounds, each replacing one list picked by a
// linear congruential generator with a new list of N pairs; the old list
// becomes garbage.  After each round comes a permitted collection point,
// as after a top-level evaluation.  The peer runs the same program in the
// lua5.4 interpreter, a pair being a two-element table, timed by wall clock.
// (The same churn written as a Kestrelang script, run by ksrun against its
// peers, is the program "churn" of bench_ksPeers.)

#include "qxBench.h"

#include "vscmCell.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int K = 1000;         // lists
const int N = 1000;         // pairs per list
const int R = 10000;        // churn rounds
const long cellsAllocated = long(K) * N + long(R) * N;

// The next index of the generator, 0 .. K-1.
inline int pick(long& seed) {
    seed = (seed * 1103515245 + 12345) % 2147483648L;
    return int(seed % K);
}

vscmSexp build(int n) {
    vscmSexp list = nullptr;
    for (int j = 0; j < n; j++) list = vscmCons(nullptr, list);
    return list;
}

// One run of the workload; returns the cells left in the lists and the
// largest number of blocks in existence seen.
long runOurs(int& peakBlocks) {
    vscmCoreInit();
    vscmGcInit();
    vscmSymInit();
    vscmMemEndStatic();
    vscmGcAlwaysV = 0;
    vscmSexp slots = vscmVectorCons(K, nullptr, 0);
    vscmGcGuard guard(&slots);
    peakBlocks = 0;
    auto point = [&] {
        if (vscmAllocatedBlocks() > peakBlocks) peakBlocks = vscmAllocatedBlocks();
        vscmMaybeGc(0);
    };
    for (int i = 0; i < K; i++) {
        vscmVectorElems(slots)[i] = build(N);
        point();
    }
    long seed = 12345;
    for (int r = 0; r < R; r++) {
        vscmSexp list = build(N);
        vscmVectorElems(slots)[pick(seed)] = list;
        point();
    }
    long cells = 0;
    for (int i = 0; i < K; i++) {
        for (vscmSexp l = vscmVectorElems(slots)[i]; l != nullptr; l = l->b.sexp) cells++;
    }
    if (vscmAllocatedBlocks() > peakBlocks) peakBlocks = vscmAllocatedBlocks();
    return cells;
}

void BM_ours(benchmark::State& state) {
    long cells = 0;
    int peakBlocks = 0;
    for (auto _ : state) {
        cells = runOurs(peakBlocks);
        vscmTerminate();   // as lua5.4 frees its state before it exits
    }
    if (cells != long(K) * N) state.SkipWithError("lost cells");
    state.counters["cells/s"] = benchmark::Counter(double(cellsAllocated) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    size_t blockBytes = sizeof(vscmBlock) + size_t(vscmBlockSizeV) * sizeof(vscmCell);
    state.counters["peak_MB"] = double(peakBlocks) * double(blockBytes) / 1e6;
}

const char* luaProgram =
    "local K, N, R = %d, %d, %d\n"
    "local function build(n)\n"
    "  local l = nil\n"
    "  for j = 1, n do l = {false, l} end\n"
    "  return l\n"
    "end\n"
    "local slots = {}\n"
    "for i = 1, K do slots[i] = build(N) end\n"
    "local seed = 12345\n"
    "for r = 1, R do\n"
    "  seed = (seed * 1103515245 + 12345) %% 2147483648\n"
    "  slots[seed %% K + 1] = build(N)\n"
    "end\n"
    "local cells = 0\n"
    "for i = 1, K do\n"
    "  local l = slots[i]\n"
    "  while l do cells = cells + 1; l = l[2] end\n"
    "end\n"
    "io.write(cells, '\\n')\n";

// Writes the Lua program once; its path, or empty when it cannot be.
std::string luaScript() {
    static std::string path;
    if (!path.empty()) return path;
    char name[] = "/tmp/bench_vscmGcXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return path;
    FILE* f = fdopen(fd, "w");
    fprintf(f, luaProgram, K, N, R);
    fclose(f);
    path = name;
    atexit([] { unlink(path.c_str()); });
    return path;
}

/*
 * runPeer --
 *     Runs lua5.4 on the program and waits for it.  The shared benchmark main
 *     compares CPU times, which do not include a child's: the wait spins, so
 *     that this process's CPU time is the child's wall time.
 * Results:
 *     The count the program printed, or -1; its peak resident size in kB.
 */
long runPeer(const std::string& script, long& maxRssKb) {
    int out[2];
    if (pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execlp("lua5.4", "lua5.4", script.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    }
    char text[64] = "";
    ssize_t n = read(out[0], text, sizeof text - 1);
    close(out[0]);
    if (n > 0) text[n] = '\0';
    maxRssKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return atol(text);
}

void BM_peer(benchmark::State& state) {
    std::string script = luaScript();
    long cells = 0, maxRss = 0;
    for (auto _ : state) cells = runPeer(script, maxRss);
    if (cells != long(K) * N) {
        state.SkipWithError("lua5.4 did not run the program (is the lua5.4 package installed?)");
        return;
    }
    state.counters["cells/s"] = benchmark::Counter(double(cellsAllocated) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = double(maxRss) * 1024.0 / 1e6;
}

}  // namespace

QX_BENCH_PAIR("vscmGc_churn_1M", BM_ours, BM_peer);
