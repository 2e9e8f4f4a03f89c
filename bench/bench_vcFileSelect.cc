// bench_vcFileSelect.cc -- a file selector on a folder of 10,000 files and
// 3 subfolders, from its creation to its first drawing, in zbtest against
// Tk 8.6's wish filling two listboxes from "glob" of the same folder, with
// three entries, and "update".  Each side's time is the median of 5 runs
// less the median of 5 runs that show only an empty window.
//
// The benchmark runs itself again under qxxrun (an X server of its own)
// when QX_BENCH_ON_X is not set.
//
// Why the peer is this: a Tk programmer fills a listbox with one "insert
// end {*}[lsort [glob ...]]" per list (not a Tcl loop per name) and waits
// with "tkwait visibility" and "update" until it is drawn; "glob -types"
// asks the system for the kind of each entry, as our selector does.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kFiles = 10000;
constexpr int kFolders = 3;

// With @N 1 the window holds a selector on @DIR; with 0 an empty region.
// The first drawing ends the run.
const char* const oursScript = R"(
plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;
function _Create(v, r) v;
function _Size(d, s, r, z) { vgSize.SetIdealWidth (s, 400); vgSize.SetIdealHeight (s, 300); }
region := @N == 1 ? vcRegion.Create1 ("selector", vcFileSelect.fac, "@DIR/", nil)
                  : vcRegion.Create ("main", fac, 1);
main := vcWin._Create (zb, nil, region, nil, plain);
vcWin.CallOnRefresh (main, func (w) vcWin.Destroy (w););
)";

const char* const peerScript = R"(
if {@N == 1} {
    label .nl -text Filename
    entry .name
    label .fl -text Filter
    entry .filter
    .filter insert 0 *
    label .pl -text Path
    entry .path
    .path insert 0 @DIR/
    listbox .dirs -yscrollcommand {.dys set}
    scrollbar .dys -command {.dirs yview}
    listbox .files -yscrollcommand {.fys set}
    scrollbar .fys -command {.files yview}
    .dirs insert end <Home> <Up>
    .dirs insert end {*}[lsort [glob -nocomplain -types d -tails -directory @DIR *]]
    .files insert end {*}[lsort [glob -nocomplain -types f -tails -directory @DIR *]]
    grid .nl .name .fl .filter
    grid .pl .path - -
    grid .dirs .dys .files .fys -sticky ns
    focus .name
} else {
    wm geometry . 400x300
}
tkwait visibility .
update
exit 0
)";

std::string withDir(const std::string& text, const std::string& dir) {
    std::string s = text;
    for (size_t at = s.find("@DIR"); at != std::string::npos; at = s.find("@DIR", at)) {
        s.replace(at, 4, dir);
    }
    return s;
}

std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = qxBenchScratchDir("benchFileSelect");
        std::string tree = dir + "/tree";
        mkdir(tree.c_str(), 0755);
        char name[32];
        for (int i = 0; i < kFolders; i++) {
            snprintf(name, sizeof name, "/folder%d", i);
            mkdir((tree + name).c_str(), 0755);
        }
        for (int i = 0; i < kFiles; i++) {
            snprintf(name, sizeof name, "/file%05d.txt", i);
            std::ofstream(tree + name) << "";
        }
        std::ofstream(dir + "/select.ks") << withDir(vcBenchWithN(oursScript, 1), tree);
        std::ofstream(dir + "/none.ks") << withDir(vcBenchWithN(oursScript, 0), tree);
        std::ofstream(dir + "/select.tcl") << withDir(vcBenchWithN(peerScript, 1), tree);
        std::ofstream(dir + "/none.tcl") << withDir(vcBenchWithN(peerScript, 0), tree);
    }
    return dir;
}

void BM_FileSelectOurs(benchmark::State& state) {
    std::string z = vgBenchSelfDir() + "zbtest";
    vcBenchLessBase(state, {z, "-nostate", scratchDir() + "/select.ks"},
                    {z, "-nostate", scratchDir() + "/none.ks"}, scratchDir());
}

void BM_FileSelectPeer(benchmark::State& state) {
    vcBenchLessBase(state, {"/usr/bin/wish8.6", scratchDir() + "/select.tcl"},
                    {"/usr/bin/wish8.6", scratchDir() + "/none.tcl"}, scratchDir());
}

// Runs the benchmark again on an X server of its own.
struct OnX {
    OnX() { vgBenchOnOwnServer("bench_vcFileSelect", vgBenchArgs()); }
} onX;

}  // namespace

BENCHMARK(BM_FileSelectOurs)->Name("fileselect_10000_files_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_FileSelectPeer)->Name("fileselect_10000_files_vs_wish/peer")->Iterations(1)->UseManualTime();
