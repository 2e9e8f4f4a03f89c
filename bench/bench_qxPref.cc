// Preference databases against a plain reader: loading a 10,000-line ini
// file into 20 databases of 50 options each (qxPrefParse: the ini file
// read into the ini registry, then merged with each option's typespec)
// against std::getline, a split at "." and blank, and assignment into an
// unordered_map of the same lines.
//
// Why the peer is this: a C++ programmer reading such a file writes a
// std::getline loop over an ifstream, splits each line with find and substr
// and stores it in an unordered_map; no typed values, which makes the
// peer's work a floor of ours.

#include "qxBench.h"

#include "qxIni.h"
#include "qxPref.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>

#define BENCH_TOOLS 20
#define BENCH_OPTIONS 50
#define BENCH_LINES 10000

static std::string benchDir;

static void removeDir() {
    std::error_code ec;
    if (!benchDir.empty()) std::filesystem::remove_all(benchDir, ec);
}

static std::string toolName(int t) {
    return "tool" + std::to_string(t);
}

static std::string optionName(int o) {
    return "option_" + std::to_string(o);
}

/*
 * The ini file: lines "toolT.option_O value" in random order, every tenth
 * option of each tool a boolean and every fifth a string, else an integer;
 * one line in fifty a comment, one in a hundred a global line.
 */
static const std::string& iniFile() {
    static std::string path;
    if (!path.empty()) return path;
    char tmpl[] = "/tmp/prefbenchXXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    benchDir = tmpl;
    atexit(removeDir);
    path = benchDir + "/bench.ini";
    std::ofstream out(path);
    std::mt19937 rng(11);
    for (int i = 0; i < BENCH_LINES; i++) {
        int t = int(rng() % BENCH_TOOLS), o = int(rng() % BENCH_OPTIONS);
        unsigned r = rng() % 100;
        if (r < 2) {
            out << "| comment line " << i << "\n";
            continue;
        }
        if (r < 3) out << optionName(o);
        else out << toolName(t) << "." << optionName(o);
        if (o % 10 == 0) out << (r % 2 ? " Yes" : " no");
        else if (o % 5 == 0) out << " some text value " << r;
        else out << " " << rng() % 100000;
        out << "\n";
    }
    return path;
}

// The 20 databases, made once.
static void makeDatabases() {
    static bool made;
    if (made) return;
    made = true;
    for (int t = 0; t < BENCH_TOOLS; t++) {
        qxPrefDB* db = qxPrefCreate(toolName(t).c_str());
        for (int o = 0; o < BENCH_OPTIONS; o++) {
            qxWord zero = 0;
            qxWord text = reinterpret_cast<qxWord>("");
            qxTypespec* ts = o % 10 == 0 ? qxYesNoVT : o % 5 == 0 ? qxStringVT : qxIntVT;
            qxPrefAdd(db, optionName(o).c_str(), ts, nullptr, ts == qxStringVT ? &text : &zero);
        }
    }
}

static void LoadOurs(benchmark::State& state) {
    const std::string& path = iniFile();
    makeDatabases();
    int argc = 0;
    for (auto _ : state) {
        qxPref_IniForget();
        if (qxPrefParse(path.c_str(), &argc, nullptr) != 1) abort();
    }
    benchmark::DoNotOptimize(qxPrefVal(qxPrefCreate("tool3"), "option_7"));
}

static void LoadPeer(benchmark::State& state) {
    const std::string& path = iniFile();
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> values;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '|') continue;
            size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            size_t dot = line.find('.');
            std::string tool = dot < blank ? line.substr(0, dot) : "**global**";
            std::string option = line.substr(dot < blank ? dot + 1 : 0,
                                             blank - (dot < blank ? dot + 1 : 0));
            values[tool + "." + option] = line.substr(blank + 1);
        }
        benchmark::DoNotOptimize(values.size());
    }
}

QX_BENCH_PAIR("PrefLoadIni", LoadOurs, LoadPeer);
