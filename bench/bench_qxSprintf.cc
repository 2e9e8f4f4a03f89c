// bench_qxSprintf.cc -- qxSprintf against the C library's snprintf on the
// formats the system itself uses, and qxSprintfAlloc against asprintf on
// results of 2 KB, 64 KB and 1 MB.
//
// Why the peers are these: snprintf into a stack buffer and asprintf for a
// result of unknown length are the C library's own answers to the same two
// jobs.

#include "qxBench.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Arguments kept opaque, so that no call is folded at compile time.
struct Args {
    const char* tool = "qxlib";
    const char* word = "Warning";
    const char* tag = "qxStringLarge";
    const char* location = "in call to routine qxSprintf()";
    int letter = 'W';
    int number = 1600;
    long bytes = 1234567;
    int percent = 42;
    double m[4] = {1.0, 0.0, 0.0, -1.0};
    long shift[2] = {120, -45};
};

Args* args() {
    static Args a;
    Args* p = &a;
    benchmark::DoNotOptimize(p);
    return p;
}

// One comparison: the same format and arguments through both routines.
#define FORMAT_PAIR(name, format, ...)                                      \
    static void name##Ours(benchmark::State& state) {                       \
        char buffer[512];                                                   \
        Args* a = args();                                                   \
        for (auto _ : state) {                                              \
            qxSprintf(buffer, sizeof buffer, format, __VA_ARGS__);          \
            benchmark::DoNotOptimize(buffer);                               \
        }                                                                   \
    }                                                                       \
    static void name##Peer(benchmark::State& state) {                       \
        char buffer[512];                                                   \
        Args* a = args();                                                   \
        for (auto _ : state) {                                              \
            snprintf(buffer, sizeof buffer, format, __VA_ARGS__);           \
            benchmark::DoNotOptimize(buffer);                               \
        }                                                                   \
    }                                                                       \
    QX_BENCH_PAIR(#name, name##Ours, name##Peer)

// Error headers, terse and verbose.
FORMAT_PAIR(terse, "%s-%c-%d: ", a->tool, a->letter, a->number);
FORMAT_PAIR(verbose, "%s: %s %d: %s: ", a->tool, a->word, a->number, a->location);
// A line of the memory usage report.
FORMAT_PAIR(usage, "%20s:%7ld (%2d%%) ", a->tag, a->bytes, a->percent);
// The error log's name and a layout size.
FORMAT_PAIR(logname, "%s.%s-%d", a->tool, a->word, a->number);
FORMAT_PAIR(size, "%d:%d:%d %d:%d:%d", a->number, a->percent, a->letter, a->number,
            a->percent, a->letter);
// A transform's text form.
FORMAT_PAIR(xform, "[%f %f %f %f] [%ld %ld] rot=%d scale=%f mirror=%d", a->m[0], a->m[1],
            a->m[2], a->m[3], a->shift[0], a->shift[1], a->percent, a->m[0], 0);
// Message texts that take their arguments in another order.
FORMAT_PAIR(pos2, "%2$s %1$s", a->tool, a->word);
FORMAT_PAIR(pos3, "%3$s: %1$s-%2$d", a->tool, a->number, a->location);
FORMAT_PAIR(pos4, "%2$s %1$20s:%3$7ld (%4$2d%%) ", a->tag, a->word, a->bytes, a->percent);

// Two halves of a result of about n bytes.
struct Halves {
    std::string a, b;
    explicit Halves(size_t n) : a(n / 2, 'a'), b(n - n / 2 - 12, 'b') {}
};

const char* const allocFormat = "%s [%d] %s\n";

template <size_t N>
void allocOurs(benchmark::State& state) {
    Halves h(N);
    Args* a = args();
    for (auto _ : state) {
        char* s = qxSprintfAlloc(allocFormat, h.a.c_str(), a->number, h.b.c_str());
        benchmark::DoNotOptimize(s);
        qxStrFree(s);
    }
}

template <size_t N>
void allocPeer(benchmark::State& state) {
    Halves h(N);
    Args* a = args();
    for (auto _ : state) {
        char* s = nullptr;
        if (asprintf(&s, allocFormat, h.a.c_str(), a->number, h.b.c_str()) < 0) abort();
        benchmark::DoNotOptimize(s);
        free(s);
    }
}

}  // namespace

QX_BENCH_PAIR("alloc2K", allocOurs<2048>, allocPeer<2048>);
QX_BENCH_PAIR("alloc64K", allocOurs<65536>, allocPeer<65536>);
QX_BENCH_PAIR("alloc1M", allocOurs<1048576>, allocPeer<1048576>);
