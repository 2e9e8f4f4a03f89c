// bench_vgStk.cc -- stroke text and stroke font reading against plain C++
// doing the same work: 100,000 characters of the generated roman font at
// 30 degrees drawn through the glyph tables into a counting line function,
// against the same glyphs placed with sin and cos per point; reading the
// generated kanji font with vgStkReadFile against a plain fscanf loop over
// the same numbers.
//
// Why the peers are these: a C++ programmer places stroke glyphs with sin
// and cos and reads a file of numbers with an fscanf loop into arrays, the
// plain ways of doing the same work without our tables.

#include "qxBench.h"

#include "vgStk.h"
#include "vgStkText.h"

#include "qxEx.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The generated fonts stand beside the benchmark program.
std::string fontPath(const char* name) {
    return qxBenchExeDir() + "/" + name;
}

vgStkFontRec* readFont(const char* name) {
    static vgStkFontRec* fonts[2];
    static std::string names[2];
    for (int i = 0; i < 2; i++) {
        if (names[i] == name) return fonts[i];
        if (names[i].empty()) {
            names[i] = name;
            fonts[i] = vgStkReadFile(fontPath(name).c_str());
            return fonts[i];
        }
    }
    return nullptr;
}

/*
 * Drawing: a line of 1,000 printable characters drawn 100 times.
 */
const int kChars = 1000;
const int kLines = 100;
// The angle is known at run time only, as a caller's would be.
volatile int angleV = 30;
const int kHeight = 24;

struct Counter {
    long segments = 0;
    long sum = 0;
};

// Both sides call it through a pointer, as a device would be called.
__attribute__((noinline)) void countSegment(void* arg, int x0, int y0, int x1, int y1) {
    auto* c = static_cast<Counter*>(arg);
    c->segments++;
    c->sum += x0 + y0 + x1 + y1;
}
vgStkLineProc volatile lineProc = countSegment;

std::string makeLine() {
    std::string text;
    for (int i = 0; i < kChars; i++) text += char(33 + (i * 7) % 94);
    return text;
}

void DrawOurs(benchmark::State& state) {
    vgStkFontRec* font = readFont("roman.stk");
    std::string text = makeLine();
    Counter count;
    vgStkContext* ctx = vgStkCreateContext(lineProc, &count);
    vgStkFont(ctx, font);
    vgStkSize(ctx, kHeight, kHeight);
    vgStkAngle(ctx, angleV);
    for (auto _ : state) {
        for (int l = 0; l < kLines; l++) {
            int x = 100, y = 100 + l;
            vgStkDrawText(ctx, text.c_str(), &x, &y, vgStkJustRaw);
        }
        benchmark::DoNotOptimize(count.sum);
    }
    vgStkDestroyContext(ctx);
    state.SetItemsProcessed(count.segments);
    state.counters["segments/s"] =
        benchmark::Counter(double(count.segments), benchmark::Counter::kIsRate);
}

// The peer: each point rotated and scaled with sin and cos of its own.
void DrawPeer(benchmark::State& state) {
    vgStkFontRec* font = readFont("roman.stk");
    std::string text = makeLine();
    Counter count;
    vgStkLineProc line = lineProc;
    const double s = double(kHeight) / double(font->box.y2 - font->box.y1 + 1);
    const double oy = -font->box.y1;
    const double rad = angleV * M_PI / 180.0;
    for (auto _ : state) {
        for (int l = 0; l < kLines; l++) {
            double px = 100, py = 100 + l;
            for (unsigned char c : text) {
                const vgStkChar& ch = font->chars[c];
                int X = int(px + 0.5), Y = int(py + 0.5), lx = X, ly = Y;
                for (int k = 0; k < ch.count; k++) {
                    uint16_t p = font->points[ch.first + uint32_t(k)];
                    double gx = s * vgStkPointX(p), gy = s * (vgStkPointY(p) + oy);
                    int nx = X + int(gx * std::cos(rad) - gy * std::sin(rad) + 0.5);
                    int ny = Y + int(gx * std::sin(rad) + gy * std::cos(rad) + 0.5);
                    if (vgStkPointDraw(p) && k > 0) line(&count, lx, ly, nx, ny);
                    lx = nx;
                    ly = ny;
                }
                px += ch.width * s * std::cos(rad);
                py += ch.width * s * std::sin(rad);
            }
        }
        benchmark::DoNotOptimize(count.sum);
    }
    state.SetItemsProcessed(count.segments);
    state.counters["segments/s"] =
        benchmark::Counter(double(count.segments), benchmark::Counter::kIsRate);
}

/*
 * Reading the kanji font.
 */
void ReadOurs(benchmark::State& state) {
    std::string path = fontPath("kanji.stk");
    for (auto _ : state) {
        vgStkFontRec* font = vgStkReadFile(path.c_str());
        benchmark::DoNotOptimize(font->points[0]);
        vgStkDestroyFont(font);
    }
}

// The peer: the same numbers read with fscanf into arrays of their own.
void ReadPeer(benchmark::State& state) {
    std::string path = fontPath("kanji.stk");
    for (auto _ : state) {
        FILE* in = fopen(path.c_str(), "r");
        int version, a, b, total, count;
        if (fscanf(in, "%d %d %d %d %d", &version, &a, &b, &total, &count) != 5) abort();
        std::vector<int> counts(static_cast<size_t>(count)), widths(static_cast<size_t>(count));
        std::vector<uint16_t> points(static_cast<size_t>(total));
        int used = 0;
        for (int i = 0; i < count; i++) {
            if (fscanf(in, "%d", &counts[size_t(i)]) != 1) abort();
            if (version == 500 && fscanf(in, "%d", &widths[size_t(i)]) != 1) abort();
            for (int k = 0; k < counts[size_t(i)]; k++) {
                char flag;
                int x, y;
                if (fscanf(in, " %c %d %d", &flag, &x, &y) != 3) abort();
                points[size_t(used++)] = uint16_t((y << 8) | (x << 1) | (flag == 'd'));
            }
        }
        fclose(in);
        benchmark::DoNotOptimize(points.data());
    }
}

}  // namespace

QX_BENCH_PAIR("vgStk/draw", DrawOurs, DrawPeer);
QX_BENCH_PAIR("vgStk/read", ReadOurs, ReadPeer);
