// bench_vscmGc.cc -- the Kestrelang heap and collector against Lua 5.4's on
// one workload, each run by its own interpreter from a script: a live set
// of a million list cells, churned by replacing whole lists while the
// collector keeps up.
//
// Live set: K lists of N pairs each (K x N = 1,000,000 cells) held in a
// vector.  Churn: R rounds, each replacing one list picked by a small
// linear congruential generator with a new list of N pairs; the old list
// becomes garbage.  The script ends by counting the pairs left in the
// lists and printing the count.  Ours is the script run by ksrun (the
// interpreter's start-up, the default evaluator, collections as the
// interpreter decides them); the peer is the same program in lua5.4, a
// pair being a two-element table.  Both are whole processes: the time is
// the child's wall time, and the peak resident size comes from the child's
// resource usage.  (A smaller churn is also the program "churn" of
// bench_ksPeers, beside Tcl and Guile.)
//
// Why the peer is this: lua5.4 running a script file is how Lua's users run
// a program, with its collector at its default settings, as ksrun runs ours
// with its own; a pair is a two-element table, the plain Lua way.

#include "qxBench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int K = 1000;         // lists
const int N = 1000;         // pairs per list
const int R = 4000;         // churn rounds
const long cellsAllocated = long(K) * N + long(R) * N;

// The generator stays below 2^53, so both languages' numbers hold it exactly.
const char* ksProgram =
    "function build(n) {\n"
    "    l := nil;\n"
    "    for (j := 0; j < n; j += 1) l = cons(nil, l);\n"
    "    return l;\n"
    "}\n"
    "slots := make_vector(%d, nil);\n"
    "for (i := 0; i < %d; i += 1) vector_set(slots, i, build(%d));\n"
    "seed := 1;\n"
    "for (r := 0; r < %d; r += 1) {\n"
    "    seed = (seed * 75 + 74) %% 65537;\n"
    "    vector_set(slots, seed %% %d, build(%d));\n"
    "}\n"
    "total := 0;\n"
    "for (i = 0; i < %d; i += 1) total += length(vector_ref(slots, i));\n"
    "print(total);\n";

const char* luaProgram =
    "local function build(n)\n"
    "  local l = false\n"
    "  for j = 1, n do l = {false, l} end\n"
    "  return l\n"
    "end\n"
    "local slots = {}\n"
    "for i = 0, %d - 1 do slots[i] = build(%d) end\n"
    "local seed = 1\n"
    "for r = 1, %d do\n"
    "  seed = (seed * 75 + 74) %% 65537\n"
    "  slots[seed %% %d] = build(%d)\n"
    "end\n"
    "local total = 0\n"
    "for i = 0, %d - 1 do\n"
    "  local l = slots[i]\n"
    "  while l do total = total + 1; l = l[2] end\n"
    "end\n"
    "io.write(total, '\\n')\n";

// The scripts' directory, made once and removed at exit.
std::string scriptDir() {
    static std::string dir;
    if (!dir.empty()) return dir;
    char tmpl[] = "/tmp/bench_vscmGcXXXXXX";
    if (mkdtemp(tmpl) == nullptr) return "";
    dir = tmpl;
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    char text[2048];
    snprintf(text, sizeof text, ksProgram, K, K, N, R, K, N, K);
    std::ofstream(dir + "/churn.ks") << text;
    snprintf(text, sizeof text, luaProgram, K, N, R, K, N, K);
    std::ofstream(dir + "/churn.lua") << text;
    return dir;
}

/*
 * runChild --
 *     Runs a program on a script and waits for it.
 * Results:
 *     The count the script printed, or -1 when it did not run to its end;
 *     its wall time in seconds and its peak resident size in kB.
 */
long runChild(const char* program, const std::vector<std::string>& args, double& seconds,
              long& maxRssKb) {
    int out[2];
    if (pipe(out) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program, argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    maxRssKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return long(strtod(text.c_str(), nullptr));
}

void runSide(benchmark::State& state, const char* program, const std::vector<std::string>& args,
             const char* missing) {
    if (scriptDir().empty()) return state.SkipWithError("no scratch directory");
    long cells = 0, maxRss = 0;
    for (auto _ : state) {
        double seconds = 0;
        cells = runChild(program, args, seconds, maxRss);
        if (cells != long(K) * N) break;
        state.SetIterationTime(seconds);
    }
    if (cells != long(K) * N) return state.SkipWithError(missing);
    state.counters["cells/s"] = benchmark::Counter(double(cellsAllocated) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = double(maxRss) * 1024.0 / 1e6;
}

void BM_ours(benchmark::State& state) {
    std::string ksrun = qxBenchExeDir() + "/ksrun";
    runSide(state, ksrun.c_str(), {ksrun, "-nostate", scriptDir() + "/churn.ks"},
            "ksrun did not run the script to its count (is it built beside the benchmark?)");
}

void BM_peer(benchmark::State& state) {
    runSide(state, "lua5.4", {"lua5.4", scriptDir() + "/churn.lua"},
            "lua5.4 did not run the program (is the lua5.4 package installed?)");
}

}  // namespace

BENCHMARK(BM_ours)->Name("vscmGc_churn_1M/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peer)->Name("vscmGc_churn_1M/peer")->UseManualTime()->Unit(benchmark::kMillisecond);
