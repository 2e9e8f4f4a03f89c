// bench_vtxFile.cc -- loading and saving a 50 MB file of 1.37 million lines
// with tabs: the editor (vtx_BufCreate, then vtx_FileWrite) against vim in
// Ex mode, ed, and a plain C++ program that reads the lines into a
// std::vector<std::string> and writes them back.
//
// Every side runs as a new process (the editor and the baseline as this
// program run again with VTX_BENCH_SIDE set, which then runs only that
// side), so that each is timed by the wall clock from start to exit and
// its peak resident memory is its own; both are printed at the end.  Each
// side's output is compared with the input once, before timing.

#include "qxBench.h"

#include "vtxBuf.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const long kLines = 1370000;

std::string benchRoot, inPath;

struct Record {
    double seconds = 0;
    int runs = 0;
    long peakKb = 0;
};
std::map<std::string, Record> records;

void report() {
    if (records.empty()) return;
    double ours = records["editor"].runs ? records["editor"].seconds / records["editor"].runs : 0;
    printf("\nvtxFile 50 MB load and save, wall time and peak memory of each child:\n");
    for (const auto& [name, r] : records) {
        if (r.runs == 0) continue;
        double t = r.seconds / r.runs;
        printf("  %-9s %7.3f s  %7.1f MB  editor/this %.3f\n", name.c_str(), t,
               r.peakKb / 1024.0, ours / t);
    }
    std::error_code ec;
    if (!benchRoot.empty()) fs::remove_all(benchRoot, ec);
}

// The input: lines of 0 to 72 characters, about one in six starting with
// tabs, 50 MB in all.
void makeInput() {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr ? tmp : "/tmp") + "/benchvtxXXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) abort();
    benchRoot = tmpl;
    atexit(report);
    inPath = benchRoot + "/in.txt";
    std::string text;
    text.reserve(52 << 20);
    unsigned seed = 48;
    for (long i = 0; i < kLines; i++) {
        seed = seed * 1103515245u + 12345u;
        int length = static_cast<int>((seed >> 16) % 73);
        if ((seed >> 8) % 6 == 0) text += "\t\t";
        for (int c = 0; c < length; c++) text += static_cast<char>(' ' + (c * 7 + i) % 94);
        text += '\n';
    }
    std::ofstream(inPath, std::ios::binary) << text;
}

// Runs the argument vector as a program, with the input on its standard
// input; the wall time.
double runChild(const std::string& side, const std::vector<std::string>& argv,
                const std::string& input) {
    int pipeFd[2] = {-1, -1};
    if (!input.empty() && pipe(pipeFd) != 0) abort();
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) abort();
    if (pid == 0) {
        if (pipeFd[0] >= 0) dup2(pipeFd[0], 0), close(pipeFd[0]), close(pipeFd[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pipeFd[1] >= 0) {
        close(pipeFd[0]);
        if (write(pipeFd[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
            abort();
        }
        close(pipeFd[1]);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed (status %d)\n", side.c_str(), status);
        abort();
    }
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Record& r = records[side];
    r.seconds += took;
    r.runs++;
    r.peakKb = std::max(r.peakKb, usage.ru_maxrss);
    return took;
}

int editorSide(const char* in, const char* out) {
    vtx* e = vtx_BufCreate(in);
    return e != nullptr && vtx_FileWrite(e, out) == 1 ? 0 : 1;
}

int baselineSide(const char* inName, const char* out) {
    std::ifstream in(inName, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::ofstream o(out, std::ios::binary);
    for (const auto& l : lines) o << l << '\n';
    o.close();
    return o.good() ? 0 : 1;
}

// One side as a benchmark: its output checked against the input first.
void side(benchmark::State& state, const std::string& name) {
    if (inPath.empty()) makeInput();
    std::string out = benchRoot + "/" + name + ".out";
    std::vector<std::string> argv;
    std::string input;
    if (name == "editor" || name == "baseline") {
        argv = {"env", "VTX_BENCH_SIDE=" + name, "VTX_BENCH_IN=" + inPath, "VTX_BENCH_OUT=" + out,
                "/proc/self/exe", "--benchmark_filter=^vtxFileSide$"};
        argv[4] = fs::read_symlink("/proc/self/exe").string();
    }
    if (name == "vim") argv = {"vim", "-es", "-u", "NONE", "-i", "NONE", "-n", inPath, "-c",
                               "wq! " + out};
    if (name == "ed") argv = {"ed", "-s", inPath}, input = "w " + out + "\nq\n";
    static std::map<std::string, bool> checked;
    if (!checked[name]) {
        runChild(name, argv, input);
        records.erase(name);
        std::string cmd = "cmp -s '" + inPath + "' '" + out + "'";
        if (system(cmd.c_str()) != 0) state.SkipWithError((name + ": output differs").c_str());
        checked[name] = true;
    }
    for (auto _ : state) state.SetIterationTime(runChild(name, argv, input));
}

void BM_vs_vim_ours(benchmark::State& s) { side(s, "editor"); }
void BM_vs_vim_peer(benchmark::State& s) { side(s, "vim"); }
void BM_vs_ed_ours(benchmark::State& s) { side(s, "editor"); }
void BM_vs_ed_peer(benchmark::State& s) { side(s, "ed"); }
void BM_vs_base_ours(benchmark::State& s) { side(s, "editor"); }
void BM_vs_base_peer(benchmark::State& s) { side(s, "baseline"); }

// In a process started with VTX_BENCH_SIDE, the only benchmark: it runs
// that side and ends the process with its status.
const bool sideRegistered = [] {
    if (getenv("VTX_BENCH_SIDE") == nullptr) return false;
    benchmark::RegisterBenchmark("vtxFileSide", [](benchmark::State&) {
        std::string side = getenv("VTX_BENCH_SIDE");
        const char* in = getenv("VTX_BENCH_IN");
        const char* out = getenv("VTX_BENCH_OUT");
        _exit(side == "editor" ? editorSide(in, out) : baselineSide(in, out));
    });
    return true;
}();

}  // namespace

#define VTX_BENCH(name, fn) \
    BENCHMARK(fn)->Name(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)

VTX_BENCH("vtxFile50M-vim/ours", BM_vs_vim_ours);
VTX_BENCH("vtxFile50M-vim/peer", BM_vs_vim_peer);
VTX_BENCH("vtxFile50M-ed/ours", BM_vs_ed_ours);
VTX_BENCH("vtxFile50M-ed/peer", BM_vs_ed_peer);
VTX_BENCH("vtxFile50M-baseline/ours", BM_vs_base_ours);
VTX_BENCH("vtxFile50M-baseline/peer", BM_vs_base_peer);
