// bench_ksPeers.cc -- Kestrelang scripts run by ksrun against the same small
// programs in Lua 5.4, Tcl 8.6 and Guile 3.0, each a child
// process timed by wall clock, its peak resident size read from the
// process itself (getrusage of the child).
//
// Programs (bench/ks): a recursive fib(25) and fib(30), a loop of ten
// million additions inside a function, a 100,000-element list built and
// reversed (Lua with arrays, as Lua code would), a 1 MB string joined once
// from 100,000 pieces, a 1 MB string grown by 1,000 appends of 1 KB, the
// word frequency of a 5 MiB text (a table of strings; the benchmark writes
// the text), the collector under churn (a million pairs kept live while
// two million more become garbage), and the loading of a 10,000-line
// script of function definitions.  Each pair "PROGRAM/ours" (ksrun) and "PROGRAM/peer"
// (Tcl 8.6, the bytecode engine that is the bar) is compared by the
// shared main; ksrun with the frame-stack evaluator runs as
// PROGRAM/ours-flat; the other interpreters run as PROGRAM/lua,
// /guile (compiled, its cache warmed first) and /guile-eval (its
// evaluator, on a copy of the program that was never compiled, so that no
// cache serves it).  At exit two tables give the median wall times and
// peak sizes, then ksrun's ratios to each peer.
//
// TinyScheme is no peer here: Debian's build has a fixed cell space that
// the list, join, churn and load programs exhaust (it writes "No memory!"
// and ends with status 0 having printed nothing; load fails between 4,000
// and 6,000 definitions), it has no line reader for words, and where it
// runs it takes seconds to minutes (the loop 73 s), so it measured nothing
// the other peers do not.
//
// The benchmarks ask for real time: the work runs in the children.

#include "qxBench.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef QX_KS_BENCH_DIR
#define QX_KS_BENCH_DIR "bench/ks"
#endif

namespace {

enum Lang { KS, LUA, TCL, SCHEME };

struct Interp {
    const char* side;           // benchmark name's last part
    Lang lang;
    std::vector<std::string> argv;   // the program; the script path follows
};

const char* const sides[] = {"ours", "ours-flat", "peer", "lua", "guile", "guile-eval"};

Interp interp(const std::string& side) {
    // -nostate: no state files beside the benchmark programs.
    if (side == "ours") return {"ours", KS, {qxBenchExeDir() + "/ksrun", "-nostate"}};
    if (side == "ours-flat") {
        return {"ours-flat", KS, {qxBenchExeDir() + "/ksrun", "-nostate", "+kestrel.flat_eval"}};
    }
    if (side == "peer") return {"peer", TCL, {"tclsh8.6"}};
    if (side == "lua") return {"lua", LUA, {"lua5.4"}};
    if (side == "guile") return {"guile", SCHEME, {"guile-3.0", "-q"}};
    return {"guile-eval", SCHEME, {"guile-3.0", "-q", "--no-auto-compile"}};
}

const char* extension(Lang lang) {
    switch (lang) {
    case KS: return "ks";
    case LUA: return "lua";
    case TCL: return "tcl";
    default: return "scm";
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The 10,000-line program of a language: definitions of functions that
// return their argument, then one call.
std::string loadProgram(Lang lang) {
    std::string text;
    char line[160];
    for (int i = 0; i < 10000; i++) {
        switch (lang) {
        case KS: snprintf(line, sizeof line, "function f%d(a) return a;\n", i); break;
        case LUA: snprintf(line, sizeof line, "function f%d(a) return a end\n", i); break;
        case TCL: snprintf(line, sizeof line, "proc f%d {a} { return $a }\n", i); break;
        default: snprintf(line, sizeof line, "(define (f%d a) a)\n", i); break;
        }
        text += line;
    }
    switch (lang) {
    case KS: text += "print(f9999(10000));\n"; break;
    case LUA: text += "print(f9999(10000))\n"; break;
    case TCL: text += "puts [f9999 10000]\n"; break;
    default: text += "(display (f9999 10000)) (newline)\n"; break;
    }
    return text;
}

std::map<std::string, std::string>& answers();

// The text of the word-frequency program: 5 MiB of lines of twelve words
// drawn from 5,000 by a fixed generator; the number of distinct words
// through the out-parameter.
std::string wordText(int* distinct) {
    std::string text;
    std::vector<bool> seen(5000);
    int count = 0;
    unsigned long x = 12345;
    while (text.size() < (size_t(5) << 20)) {
        for (int j = 0; j < 12; j++) {
            x = (x * 1103515245 + 12345) % 2147483648UL;
            int w = int(x / 65536 % 5000);
            if (!seen[w]) {
                seen[w] = true;
                count++;
            }
            if (j > 0) text += ' ';
            text += "w" + std::to_string(w);
        }
        text += '\n';
    }
    *distinct = count;
    return text;
}

// The file of the word-frequency program, written once.
const std::string& wordFile() {
    static std::string path;
    if (path.empty()) {
        int distinct = 0;
        path = "/tmp/bench_ksPeers_" + std::to_string(getpid()) + "_words.txt";
        std::ofstream(path) << wordText(&distinct);
        answers()["words"] = std::to_string(distinct);
    }
    return path;
}

// The first line that sets N for the fib programs.
std::string prelude(Lang lang, int n) {
    switch (lang) {
    case KS: return "N := " + std::to_string(n) + ";\n";
    case LUA: return "N = " + std::to_string(n) + "\n";
    case TCL: return "set N " + std::to_string(n) + "\n";
    default: return "(define N " + std::to_string(n) + ")\n";
    }
}

// Temporary program files, written once and removed at exit.
std::map<std::string, std::string>& scripts() {
    static std::map<std::string, std::string> table;
    return table;
}

std::string script(const std::string& program, Lang lang, bool uncompiled = false) {
    std::string key = program + "." + extension(lang) + (uncompiled ? ".eval" : "");
    auto found = scripts().find(key);
    if (found != scripts().end()) return found->second;
    std::string text;
    if (program == "load") {
        text = loadProgram(lang);
    } else if (program == "words") {
        const std::string& file = wordFile();
        std::string line = lang == KS    ? "TEXT := \"" + file + "\";\n"
                           : lang == LUA ? "TEXT = \"" + file + "\"\n"
                           : lang == TCL ? "set TEXT " + file + "\n"
                                         : "(define TEXT \"" + file + "\")\n";
        text = line + readFile(std::string(QX_KS_BENCH_DIR) + "/words." + extension(lang));
    } else if (program.rfind("fib", 0) == 0) {
        text = prelude(lang, atoi(program.c_str() + 3)) +
               readFile(std::string(QX_KS_BENCH_DIR) + "/fib." + extension(lang));
    } else {
        text = readFile(std::string(QX_KS_BENCH_DIR) + "/" + program + "." + extension(lang));
    }
    std::string path = "/tmp/bench_ksPeers_" + std::to_string(getpid()) + "_" + program +
                       (uncompiled ? "_eval." : ".") + extension(lang);
    std::ofstream(path) << text;
    scripts()[key] = path;
    return path;
}

/*
 * runChild --
 *     Runs an interpreter on a script and waits for it.
 * Results:
 *     Its first line of output; wall seconds and peak resident kilobytes
 *     through the out-parameters; empty when it failed.
 */
std::string runChild(const Interp& in, const std::string& path, double& seconds, long& maxRssKb) {
    int out[2];
    if (pipe(out) != 0) return "";
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // The peers' notes (Guile's compiler) are not ours to show.
        int null = open("/dev/null", O_WRONLY);
        if (in.lang != KS && null >= 0) dup2(null, 2);
        std::vector<char*> args;
        for (const auto& a : in.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(const_cast<char*>(path.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[256] = "";
    ssize_t n = read(out[0], text, sizeof text - 1);
    close(out[0]);
    if (n > 0) text[n] = '\0';
    maxRssKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    std::string line = text;
    return line.substr(0, line.find('\n'));
}

// What each program prints (the word count is set when its text is made).
std::map<std::string, std::string>& answers() {
    static std::map<std::string, std::string> table = {
        {"fib25", "75025"}, {"fib30", "832040"}, {"loop", "49999995000000"}, {"list", "100000"},
        {"join", "1000000"}, {"append", "1000000"}, {"words", ""}, {"churn", "1000000"}, {"load", "10000"}};
    return table;
}

const char* const programs[] = {"fib25", "fib30", "loop", "list", "join", "append", "words", "churn", "load"};

// Times and peaks of every run, by "program/side".
struct Record {
    std::vector<double> seconds;
    long peakKb = 0;
    bool failed = false;
};
std::map<std::string, Record>& records() {
    static std::map<std::string, Record> table;
    return table;
}

void runOne(benchmark::State& state, const std::string& program, const std::string& side) {
    Interp in = interp(side);
    std::string path = script(program, in.lang, side == "guile-eval");
    double seconds = 0;
    long rss = 0;
    if (side == "guile") runChild(in, path, seconds, rss);   // compiles into the cache
    std::string want = answers().at(program);
    Record& rec = records()[program + "/" + side];
    for (auto _ : state) {
        std::string got = runChild(in, path, seconds, rss);
        // Numbers may print as 4.99999e+11 or 499999500000 or 499999500000.0.
        if (got.empty() || atof(got.c_str()) != atof(want.c_str())) {
            rec.failed = true;
            state.SkipWithError((side + " cannot run " + program + " (or its package is missing)").c_str());
            return;
        }
        rec.seconds.push_back(seconds);
        rec.peakKb = std::max(rec.peakKb, rss);
    }
    state.counters["peak_MB"] = double(rec.peakKb) / 1024.0;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The summary tables, printed when the program ends.
void summary() {
    if (records().empty()) return;
    printf("\nKestrelang (ksrun) and its peers: median wall seconds / peak MB\n%-8s", "program");
    for (const char* s : sides) printf(" %16s", s);
    printf("\n");
    for (const char* program : programs) {
        if (records().find(std::string(program) + "/ours") == records().end()) continue;
        printf("%-8s", program);
        for (const char* s : sides) {
            auto r = records().find(std::string(program) + "/" + s);
            char cell[64];
            if (r == records().end() || r->second.seconds.empty()) {
                snprintf(cell, sizeof cell, "%s", r != records().end() && r->second.failed ? "cannot run" : "-");
            } else {
                snprintf(cell, sizeof cell, "%.3fs/%.1fMB", median(r->second.seconds),
                         double(r->second.peakKb) / 1024.0);
            }
            printf(" %16s", cell);
        }
        printf("\n");
    }
    // Ratios: each side's time to Tcl's, and ksrun's time to each peer's.
    auto ratio = [](const std::string& a, const std::string& b, bool memory) {
        auto x = records().find(a), y = records().find(b);
        char cell[32];
        if (x == records().end() || y == records().end() || x->second.seconds.empty() ||
            y->second.seconds.empty()) {
            return std::string(y != records().end() && y->second.failed ? "cannot run" : "-");
        }
        double num = memory ? double(x->second.peakKb) : median(x->second.seconds);
        double den = memory ? double(y->second.peakKb) : median(y->second.seconds);
        snprintf(cell, sizeof cell, "x%.2f", den > 0 ? num / den : 0.0);
        return std::string(cell);
    };
    printf("\nRatios (lower is better for ksrun)\n%-8s %12s %12s %12s %12s %12s %12s\n", "program",
           "ours/tcl", "flat/tcl", "ours/lua", "ours/guile", "ours/g-eval", "MB ours/tcl");
    for (const char* program : programs) {
        std::string p = program;
        if (records().find(p + "/ours") == records().end()) continue;
        printf("%-8s %12s %12s %12s %12s %12s %12s\n", program, ratio(p + "/ours", p + "/peer", false).c_str(),
               ratio(p + "/ours-flat", p + "/peer", false).c_str(), ratio(p + "/ours", p + "/lua", false).c_str(),
               ratio(p + "/ours", p + "/guile", false).c_str(), ratio(p + "/ours", p + "/guile-eval", false).c_str(),
               ratio(p + "/ours", p + "/peer", true).c_str());
    }
    // Said once, since the peer programs list TinyScheme among the
    // packages of the benchmarks (bench_vscmData runs it).
    printf("\nTinyScheme is not a peer here: its fixed cell space runs out on the list, join,\n"
           "churn and load programs (\"No memory!\", nothing printed) and it has no line reader.\n");
    for (const auto& [key, path] : scripts()) unlink(path.c_str());
    if (!answers()["words"].empty()) unlink(wordFile().c_str());
}

int registerAll() {
    // The tables outlive the summary that reads them: made before it is
    // registered, they are destroyed after it has run.
    records();
    scripts();
    answers();
    atexit(summary);
    for (const char* program : programs) {
        for (const char* side : sides) {
            std::string name = std::string("ks_") + program + "/" + side;
            benchmark::RegisterBenchmark(name.c_str(), [program, side](benchmark::State& state) {
                runOne(state, program, side);
            })->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    return 0;
}

const int registered = registerAll();

}  // namespace
