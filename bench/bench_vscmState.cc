// bench_vscmState.cc -- loading a 10,000-line Kestrelang script from its
// state file (ours) against parsing its source (peer): the state file
// exists to make the second load cheaper than the first.
//
// The script is made once in a scratch directory: a thousand blocks of ten
// lines (a function with a loop, a condition, string, character, whole and
// fractional numbers, a list literal, a struct and a call).  Each side
// opens its file, reads it whole and builds the tree the evaluators run;
// the collection that frees the tree afterwards is not timed.  Target:
// ours at most 0.3 of peer.
//
// Why the peer is this: parsing the source is what a load costs without a
// state file, the case the state file is there to beat.

#include "qxBench.h"
#include "vscmBench.h"

#include "vscmDump.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Fixture {
    std::string dir, source, state;
    long objects = 0;

    Fixture() {
        char tmpl[] = "/tmp/bench_vscmStateXXXXXX";
        dir = mkdtemp(tmpl);
        source = dir + "/big.ks";
        state = dir + "/big." + vscmDumpExtension();
        std::ofstream out(source);
        for (int i = 0; i < 1000; i++) {
            out << "function f" << i << "(a, b) {\n"
                << "    total := 0; name := \"block " << i << " of the script\";\n"
                << "    for (k := 0; k < a + " << i << "; k += 1) total = total + k * 2.5;\n"
                << "    if (total > " << 1000 + i << " && b != 'x') return [total, name, -" << i % 97 << "];\n"
                << "    l := `(alpha beta " << i << " (gamma . delta));\n"
                << "    s := struct { width = " << i * 3 << "; height = 0.75 };\n"
                << "    while (FALSE) { print(l); break; }\n"
                << "    return sprintf(\"%s %d\", name, s.width);\n"
                << "}\n"
                << "result" << i << " := f" << i << "(" << i % 10 << ", 'y');\n";
        }
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Fixture* fixture;

void start() {
    if (!vscmBenchStart()) return;
    fixture = new Fixture();
    vscmFilenameV = vscmMemStoreFilename(fixture->source.c_str());
    vscmLineNumberV = 1;
    vscmSexp tree = vscmParseFile(fixture->source.c_str(), nullptr);
    vscmDumpFile* file;
    if (vscmDumpOpenAndVerify(fixture->state.c_str(), &file, vscmDumpWrite_) != vscmDumpOk) abort();
    vscmDumpWrite("big.ks", tree, file, fixture->state.c_str(), 1);
    vscmGc(0);
}

// The tree of the state file.
vscmSexp readState() {
    vscmDumpFile* file;
    if (vscmDumpOpenAndVerify(fixture->state.c_str(), &file, vscmDumpRead_) != vscmDumpOk) abort();
    vscmSexp tree = nullptr;
    vscmDumpRead(&tree, file, nullptr, fixture->source.c_str(), fixture->state.c_str(), 0);
    return tree;
}

// The tree of the source.
vscmSexp parseSource() {
    vscmFilenameV = vscmMemStoreFilename(fixture->source.c_str());
    vscmLineNumberV = 1;
    return vscmParseFile(fixture->source.c_str(), nullptr);
}

void run(benchmark::State& state, vscmSexp (*load)()) {
    start();
    long forms = 0;
    for (auto _ : state) {
        vscmSexp tree = load();
        forms = vscmVectorLength(tree);
        state.PauseTiming();
        vscmGc(0);
        state.ResumeTiming();
    }
    if (forms != 2001) state.SkipWithError("wrong tree");
    state.counters["bytes"] = double(std::filesystem::file_size(load == readState ? fixture->state : fixture->source));
}

void BM_ours(benchmark::State& state) {
    run(state, readState);
}

void BM_peer(benchmark::State& state) {
    run(state, parseSource);
}

}  // namespace

BENCHMARK(BM_ours)->Name("vscmState_load_10000_lines/ours")->UseRealTime();
BENCHMARK(BM_peer)->Name("vscmState_load_10000_lines/peer")->UseRealTime();
