// bench_qxCvt.cc -- reading numbers: qxCvtUstrtod and the integer and float
// typespecs' parse against the C library's strtod, on the texts that
// preference files, command parameters and circuit values hold.
//
// Why the peer is this: strtod is what a C or C++ programmer calls to read
// a number from text (it skips blanks, takes a sign, a fraction and an
// exponent and stops where the number ends), with no copy of the text and
// no locale set-up per call.

#include "qxBench.h"
#include "qxCvt.h"
#include "qxType.h"

#include <cstdlib>

namespace {

const char* const texts[] = {"2.2k", "10meg", "1.5e-3", "42"};

// Reads every text with read; strtod stops at the prefix, which is the work
// every peer does.
template <double (*Read)(const char*, char**)>
void readAll(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        for (const char* t : texts) {
            char* end;
            sum += Read(t, &end);
            benchmark::DoNotOptimize(end);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Strtod(benchmark::State& state) {
    readAll<strtod>(state);
}

void Ustrtod(benchmark::State& state) {
    readAll<qxCvtUstrtod>(state);
}

// The integer typespec: number, prefix, range check and truncation.
void IntParse(benchmark::State& state) {
    for (auto _ : state) {
        qxWord sum = 0;
        for (const char* t : texts) {
            qxIntTB.fromString(t, qxIntTS.params);
            sum += qxTypeReturnDataV;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The float typespec: as the integer one, plus the boxed double it returns
// (allocated and freed).
void FloatParse(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        for (const char* t : texts) {
            qxFloatTB.fromString(t, qxFloatTS.params);
            double* boxed = reinterpret_cast<double*>(qxTypeReturnDataV);
            sum += *boxed;
            qxTypeFreeDouble(boxed);
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

QX_BENCH_PAIR("qxCvtUstrtod vs strtod", Ustrtod, Strtod);
QX_BENCH_PAIR("qxIntVT parse vs strtod", IntParse, Strtod);
QX_BENCH_PAIR("qxFloatVT parse vs strtod", FloatParse, Strtod);
