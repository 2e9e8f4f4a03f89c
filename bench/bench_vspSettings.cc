// bench_vspSettings.cc -- settings lines: 100,000 lines (scale, rotation,
// corner, fit rectangle and tiling in turn) through vsp_sp_sapopt against
// Tcl 8.6 applying the same lines with a procedure that matches the word
// by unique prefix, checks the numbers and keeps format %.5f texts in an
// array (bench/tcl/vspSettings.tcl).  Both time only the applying.
//
// Why the peer is this: a Tcl programmer applies settings lines with a proc
// per line that matches the keyword by unique prefix, checks the numbers
// with "string is double" and keeps the formatted values in an array
// (bench/tcl/vspSettings.tcl), loops in procs, the same checks our reader
// makes.

#include "qxBench.h"

#include "vsSearch.h"
#include "vspDevInfo.h"
#include "vspPlotDir.h"
#include "vspSettings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kLines = 100000;

const std::vector<std::string>& lines() {
    static std::vector<std::string> v;
    if (!v.empty()) return v;
    char line[128];
    for (int i = 0; i < kLines; i++) {
        int k = i / 5 % 50;
        switch (i % 5) {
        case 0: snprintf(line, sizeof line, "SCALE %d.%d", 1 + k % 9, k); break;
        case 1: snprintf(line, sizeof line, "ro %d", 90 * (k % 4)); break;
        case 2: snprintf(line, sizeof line, "CORNER %d.5 %d", k, -k); break;
        case 3: snprintf(line, sizeof line, "fitrect %d %d.25", 1 + k, 2 + k); break;
        default: snprintf(line, sizeof line, "TILES %d %d", 1 + k % 3, 2 + k % 4); break;
        }
        v.push_back(line);
    }
    return v;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    qxBenchStart("bench_vspSettings");
    std::string dir = qxBenchScratchDir("bench_vspSettings");
    setenv("SYSPLT", dir.c_str(), 1);
    vsSetexedir((qxBenchExeDir() + "/bench_vspSettings").c_str());
    vsp_wrd_open();
    if (!vsp_sp_init()) abort();
    vsp_sp_def_init();
}

void SettingsOurs(benchmark::State& state) {
    setUp();
    const std::vector<std::string>& v = lines();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int n = 0;
        for (const std::string& line : v) n += vsp_sp_sapopt(line.c_str());
        auto t1 = std::chrono::steady_clock::now();
        if (n != kLines) {
            state.SkipWithError("a line was refused");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void SettingsPeer(benchmark::State& state) {
    std::string file = qxBenchScratchDir("bench_vspSettings") + "/lines.txt";
    std::ofstream out(file);
    for (const std::string& line : lines()) out << line << "\n";
    out.close();
    std::string script = std::string(QX_BENCH_SOURCE_DIR) + "/tcl/vspSettings.tcl";
    qxBenchSelfTimed(state, "/usr/bin/tclsh8.6 '" + script + "' '" + file + "'");
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(SettingsOurs)->Name("vsp_sp_sapopt 100,000 lines/ours")->UseManualTime();
BENCHMARK(SettingsPeer)->Name("vsp_sp_sapopt 100,000 lines/peer")->UseManualTime();
