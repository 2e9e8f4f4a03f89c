// qxBench.h -- naming convention of our benchmarks.
//
// A comparison is two benchmarks named "NAME/ours" and "NAME/peer"; the
// shared main prints, after the usual table, one line per comparison with
// both times and the ratio ours/peer.

#pragma once

#include <benchmark/benchmark.h>

#define QX_BENCH_PAIR(name, ours, peer)                                    \
    BENCHMARK(ours)->Name(name "/ours");                                   \
    BENCHMARK(peer)->Name(name "/peer")
