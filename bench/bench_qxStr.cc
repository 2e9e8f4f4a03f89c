// bench_qxStr.cc -- wildcard matching: qxStrMat against the C library's
// fnmatch (no flags) on the patterns that file selectors and directory
// loops use, over a directory's worth of realistic file names.
//
// Why the peer is this: fnmatch is the C library's wildcard match, the
// routine a directory loop written in C calls per name.

#include "qxBench.h"
#include "qxStr.h"

#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const names[] = {
    "brastile.ks",        "brastile.ini",      "vtxus.ks",          "vscmLib.ks",
    "qxinstall.ks",       "install.log",       "global.zbiff",      "volume1.zbicf",
    "volume2.zbicf",      "volume1.zbiff",     "volume1.chk",       "quillamot.ini",
    "data_01.ks",         "data_02.ks",        "data_12.vmb",       "data_7.ks",
    "data_ab.stl",        "database.ks",       "qxlib.vmb",         "kestrel.vmb",
    "vcore.vmb",          "vipc.vmb",          "vspmsg.vmb",        "helvetica.stk",
    "courier_bold.stk",   "spcurins.ins",      "spcurmet.met",      "spcurpcf.pcf",
    "marsk.plt",          "laser.des",         "README",            "Makefile",
    "core",               "qxinstall-4711.err", "brastile-99.err",  "archive.tar",
    "abc_notes.txt",      "a_big_cat.ks",      "cabinet.zbicf",     "x.c",
    "vcRegion.ks",        "vcMenu.ks",         "vcButton.ks",       "vhHelp.vhb",
    "tutorial_chapter_03_advanced_scripting.ks", "very_long_install_configuration_volume_7.zbicf",
    "setup.sh",           ".profile",
};
const int nameCount = int(sizeof names / sizeof names[0]);

const char* const patterns[] = {"*.ks", "*.zbicf", "data_??.*", "*a*b*c"};

template <int P>
void ours(benchmark::State& state) {
    for (auto _ : state) {
        int hits = 0;
        for (const char* n : names) hits += qxStrMat(patterns[P], n);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * nameCount);
}

template <int P>
void peer(benchmark::State& state) {
    for (auto _ : state) {
        int hits = 0;
        for (const char* n : names) hits += fnmatch(patterns[P], n, 0) == 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * nameCount);
}

// Both sides must answer alike, or the timing compares different work.
const bool agree = [] {
    for (const char* p : patterns)
        for (const char* n : names)
            if (qxStrMat(p, n) != (fnmatch(p, n, 0) == 0)) {
                fprintf(stderr, "bench_qxStr: %s ~ %s differ\n", p, n);
                abort();
            }
    return true;
}();

}  // namespace

QX_BENCH_PAIR("qxStrMat/star_dot_ks", ours<0>, peer<0>);
QX_BENCH_PAIR("qxStrMat/star_dot_zbicf", ours<1>, peer<1>);
QX_BENCH_PAIR("qxStrMat/data_qq_dot_star", ours<2>, peer<2>);
QX_BENCH_PAIR("qxStrMat/star_a_star_b_star_c", ours<3>, peer<3>);
