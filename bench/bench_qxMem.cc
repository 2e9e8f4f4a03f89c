// Tagged allocation, free lists and managed strings against the C library
// and the C++ standard library.
//
// Why the peers are these: malloc and free, strdup and std::string with
// append are what a C or C++ program uses for the same blocks and texts;
// they run with glibc's default tuning, as a program gets them.

#include "qxBench.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const size_t kSizes[] = {16, 24, 40, 64, 96, 128, 160, 32};
static const int kDepth = 64;   // blocks live at once in the churn

/*
 * churn --
 *     kDepth blocks of mixed record sizes allocated, then freed last in,
 *     first out, by the given pair of routines.
 */
template <class Alloc, class Free>
static void churn(benchmark::State& state, Alloc alloc, Free release) {
    void* live[kDepth];
    for (auto _ : state) {
        for (int i = 0; i < kDepth; i++) live[i] = alloc(i);
        benchmark::DoNotOptimize(live);
        for (int i = kDepth; i-- > 0;) release(live[i], i);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}

static void FlChurn(benchmark::State& state) {
    churn(state, [](int i) { return qxMemFlAlloc(kSizes[i & 7], "bench"); },
          [](void* p, int i) { qxMemFlFree(p, kSizes[i & 7]); });
}
static void MallocChurn(benchmark::State& state) {
    churn(state, [](int i) { return malloc(kSizes[i & 7]); }, [](void* p, int) { free(p); });
}
QX_BENCH_PAIR("free list LIFO churn", FlChurn, MallocChurn);

/*
 * Bulk: 100k records allocated, then all freed.
 */
static const int kBulk = 100000;

template <class Alloc, class Free>
static void bulk(benchmark::State& state, Alloc alloc, Free release) {
    std::vector<void*> live(kBulk);
    for (auto _ : state) {
        for (int i = 0; i < kBulk; i++) live[i] = alloc(i);
        benchmark::DoNotOptimize(live.data());
        for (int i = 0; i < kBulk; i++) release(live[i], i);
    }
}

static void FlBulk(benchmark::State& state) {
    bulk(state, [](int i) { return qxMemFlAlloc(kSizes[i & 7], "bench"); },
         [](void* p, int i) { qxMemFlFree(p, kSizes[i & 7]); });
}
static void MallocBulk(benchmark::State& state) {
    bulk(state, [](int i) { return malloc(kSizes[i & 7]); }, [](void* p, int) { free(p); });
}
QX_BENCH_PAIR("free list 100k bulk", FlBulk, MallocBulk);

/*
 * The tagged allocator in fast mode against malloc: the wrapper adds nothing.
 */
static void MemMalloc(benchmark::State& state) {
    churn(state, [](int i) { return qxMemMalloc(kSizes[i & 7] * 3, "bench"); },
          [](void* p, int) { qxMemFree(p); });
}
static void LibcMalloc(benchmark::State& state) {
    churn(state, [](int i) { return malloc(kSizes[i & 7] * 3); }, [](void* p, int) { free(p); });
}
QX_BENCH_PAIR("qxMemMalloc fast mode", MemMalloc, LibcMalloc);

/*
 * Short strings: names, keys and option values.
 */
static const char* const kWords[] = {"w_main", "action_warning", "vcRegionCreate", "x",
                                     "keep_logfiles", "qxinstall", "brastile.ini", "args"};

static void StrCpyShort(benchmark::State& state) {
    churn(state, [](int i) -> void* { return qxStrCpy(kWords[i & 7]); },
          [](void* p, int) { qxStrFree(static_cast<char*>(p)); });
}
static void StrdupShort(benchmark::State& state) {
    churn(state, [](int i) -> void* { return strdup(kWords[i & 7]); },
          [](void* p, int) { free(p); });
}
QX_BENCH_PAIR("qxStrCpy short strings", StrCpyShort, StrdupShort);

/*
 * Building a 64 KB text from short pieces.
 */
static void StrBufAppend(benchmark::State& state) {
    for (auto _ : state) {
        qxStrBuf* buf = qxStrBufCreate(16);
        for (int i = 0; i < 4096; i++) qxStrBufAppend(buf, kWords[i & 7]);
        benchmark::DoNotOptimize(qxStrBufString(buf));
        qxStrBufDestroy(buf);
    }
}
static void StringAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::string s;
        s.reserve(16);
        for (int i = 0; i < 4096; i++) s.append(kWords[i & 7]);
        benchmark::DoNotOptimize(s.data());
    }
}
QX_BENCH_PAIR("qxStrBufAppend", StrBufAppend, StringAppend);
