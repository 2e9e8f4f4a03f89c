// bench_qxEx.cc -- protected blocks and throws against plain C++ try blocks
// and throws of a standard exception.
//
// Why the peer is this: a C++ programmer protects a block with try and
// catch (const std::exception&) and fails with throw of a
// std::runtime_error; the peer's bodies are noinline functions so that the
// compiler cannot drop the try block, as it cannot in real code whose
// callee may throw.

#include "qxBench.h"
#include "qxEx.h"
#include "qxStrBuf.h"

#include <stdexcept>

// Set only to make the compiler keep the throwing paths of the bodies.
static volatile bool benchFail;
static volatile bool benchStop;
static volatile int benchSink;

// The body of a block: a small call that could fail.
__attribute__((noinline)) static void ourWork() {
    if (benchFail) qxExThrow2(qxExFailed, "bench", qxErrSevError, "failed");
    benchSink = benchSink + 1;
}

__attribute__((noinline)) static void peerWork() {
    if (benchFail) throw std::runtime_error("failed");
    benchSink = benchSink + 1;
}

static void tryOurs(benchmark::State& state) {
    for (auto _ : state) {
        qxExTry(qxExAll, [] { ourWork(); }, [] { qxExDispose(); });
    }
}

static void tryPeer(benchmark::State& state) {
    for (auto _ : state) {
        try {
            peerWork();
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}

// The smallest body there is: the frame's own cost, a load and three stores.
QX_BENCH_PAIR("ExTryNoThrowTrivialBody", tryOurs, tryPeer);

// A body of the size of a small library call: copy and free a short string.
__attribute__((noinline)) static void smallCall() {
    char* s = qxStrCpy("a short string");
    benchmark::DoNotOptimize(s);
    qxStrFree(s);
}

static void tryCallOurs(benchmark::State& state) {
    for (auto _ : state) {
        qxExTry(qxExAll, [] { smallCall(); }, [] { qxExDispose(); });
    }
}

static void tryCallPeer(benchmark::State& state) {
    for (auto _ : state) {
        try {
            smallCall();
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}

QX_BENCH_PAIR("ExTryNoThrow", tryCallOurs, tryCallPeer);

// A throw from depth calls below the protected block, error included.
__attribute__((noinline)) static void ourDescend(int depth) {
    if (benchStop) return;   // never: keeps the compiler from calling this endless
    if (depth <= 1) qxExThrow2(qxExFailed, "bench", qxErrSevError, "failed");
    ourDescend(depth - 1);
    benchSink = benchSink + 1;   // no tail call: every level is a real frame
}

__attribute__((noinline)) static void peerDescend(int depth) {
    if (benchStop) return;
    if (depth <= 1) throw std::runtime_error("failed");
    peerDescend(depth - 1);
    benchSink = benchSink + 1;
}

template <int Depth>
static void throwOurs(benchmark::State& state) {
    for (auto _ : state) {
        qxExTry(qxExAll, [] { ourDescend(Depth); }, [] { qxExDispose(); });
    }
}

template <int Depth>
static void throwPeer(benchmark::State& state) {
    for (auto _ : state) {
        try {
            peerDescend(Depth);
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}

QX_BENCH_PAIR("ExThrowDepth1", throwOurs<1>, throwPeer<1>);
QX_BENCH_PAIR("ExThrowDepth10", throwOurs<10>, throwPeer<10>);
QX_BENCH_PAIR("ExThrowDepth50", throwOurs<50>, throwPeer<50>);

// A throw that passes 5 protected blocks of another mask on its way out (a
// script "return" passing loops): each block it passes catches and
// rethrows, where C++ passes a non-matching catch clause without stopping.
__attribute__((noinline)) static void ourPassFrames(int frames) {
    if (frames == 0) qxExThrow2(qxExFailed, "bench", qxErrSevError, "failed");
    qxExTry(qxExPreCond, [&] { ourPassFrames(frames - 1); }, [] { qxExDispose(); });
    benchSink = benchSink + 1;
}

__attribute__((noinline)) static void peerPassFrames(int frames) {
    if (frames == 0) throw std::runtime_error("failed");
    try {
        peerPassFrames(frames - 1);
    } catch (const std::logic_error& e) {
        benchmark::DoNotOptimize(e.what());
    }
    benchSink = benchSink + 1;
}

static void passOurs(benchmark::State& state) {
    for (auto _ : state) {
        qxExTry(qxExAll, [] { ourPassFrames(5); }, [] { qxExDispose(); });
    }
}

static void passPeer(benchmark::State& state) {
    for (auto _ : state) {
        try {
            peerPassFrames(5);
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}

QX_BENCH_PAIR("ExThrowPast5Frames", passOurs, passPeer);
