// bench_vgGeom.cc -- transforms and arcs against plain C++ doing the same
// work: points through a rotated and scaled transform against a 2x2
// matrix loop with the same truncation and saturation; shift-only
// transforms against integer additions; drawing scopes pushed and popped
// through the free list against new and delete of the same record; arcs
// drawn by the segment generator against polylines of the same segment
// counts computed with cos and sin.
//
// Why the peers are these: a C++ programmer maps points with a 2x2 matrix
// and an offset read at run time (not constants the compiler folds),
// converts with the same saturating truncation, pushes scopes with new and
// delete and draws arcs from cos and sin; each peer does exactly our work
// with nothing of ours in it.

#include "qxBench.h"

#include "vgArc.h"
#include "vgXform.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

/*
 * Points: 10,000 points mapped 1,000 times per iteration (10 million).
 */
const int kPoints = 10000;
const int kRounds = 1000;

struct Pt {
    int32_t x, y;
};

std::vector<Pt> makePoints() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> coord(-30000, 30000);
    std::vector<Pt> pts(kPoints);
    for (Pt& p : pts) p = {coord(rng), coord(rng)};
    return pts;
}

template <class Map>
void mapPoints(benchmark::State& state, Map map) {
    std::vector<Pt> pts = makePoints();
    for (auto _ : state) {
        for (int r = 0; r < kRounds; r++) {
            // The points and the mapping's own data never overlap: both
            // sides' loops may be vectorised.
#pragma GCC ivdep
            for (Pt& p : pts) map(&p.x, &p.y);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints * kRounds);
}

// The peer's conversion: truncation toward zero, saturating, NaN high.
inline int32_t peerSat(double v) {
    if (v >= -2147483648.0 && v <= 2147483647.0) return int32_t(v);
    return v < 0 ? INT32_MIN : INT32_MAX;
}

void MatrixOurs(benchmark::State& state) {
    vgXform* x = vgXformCreate(3, -5, 30, 0, 0.999);
    mapPoints(state, [x](int32_t* px, int32_t* py) { vgXformPoint(x, px, py); });
    vgXformFree(x);
}

void MatrixPeer(benchmark::State& state) {
    vgXform* x = vgXformCreate(3, -5, 30, 0, 0.999);
    const double a = x->a, b = x->b, c = x->c, d = x->d;
    const int32_t tx = x->tx, ty = x->ty;
    vgXformFree(x);
    mapPoints(state, [=](int32_t* px, int32_t* py) {
        double u = *px, v = *py;
        *px = peerSat(a * u + c * v + tx);
        *py = peerSat(b * u + d * v + ty);
    });
}

void ShiftOurs(benchmark::State& state) {
    vgXform* x = vgXformShift(3, -5);
    mapPoints(state, [x](int32_t* px, int32_t* py) { vgXformPoint(x, px, py); });
    vgXformFree(x);
}

// The shift read from a transform at run time, as the matrix peer reads
// its coefficients: a program's shift is data, not a constant the
// compiler folds into the loop.
void ShiftPeer(benchmark::State& state) {
    vgXform* x = vgXformShift(3, -5);
    const uint32_t tx = uint32_t(x->tx), ty = uint32_t(x->ty);
    vgXformFree(x);
    mapPoints(state, [=](int32_t* px, int32_t* py) {
        *px = int32_t(uint32_t(*px) + tx);
        *py = int32_t(uint32_t(*py) + ty);
    });
}

/*
 * Stacks: the life of a drawing scope, one level pushed on a stack of
 * four and popped again, a million times per iteration.
 */
const int kScopes = 1000000;
const int kDepth = 4;

void StackOurs(benchmark::State& state) {
    vgXform* step = vgXformShift(1, 2);
    vgXform* base = nullptr;
    for (int i = 0; i < kDepth; i++) base = vgXformPush(base, step);
    for (auto _ : state) {
        for (int i = 0; i < kScopes; i++) {
            vgXform* top = vgXformPush(base, step);
            benchmark::DoNotOptimize(top->tx);
            benchmark::DoNotOptimize(vgXformPop(top));
        }
    }
    while (base != nullptr) base = vgXformPop(base);
    vgXformFree(step);
    vgXformPurge();
    state.SetItemsProcessed(state.iterations() * kScopes);
}

// The same levels with new and delete: a copy of the step with the
// translations added.
vgXform* peerPush(vgXform* top, const vgXform* step) {
    vgXform* level = new vgXform(*step);
    level->refCount = 1;
    if (top != nullptr) {
        level->tx = int32_t(uint32_t(step->tx) + uint32_t(top->tx));
        level->ty = int32_t(uint32_t(step->ty) + uint32_t(top->ty));
    }
    level->link = top;
    return level;
}

vgXform* peerPop(vgXform* top) {
    vgXform* below = top->link;
    if (--top->refCount == 0) delete top;
    return below;
}

void StackPeer(benchmark::State& state) {
    vgXform* step = vgXformShift(1, 2);
    vgXform* base = nullptr;
    for (int i = 0; i < kDepth; i++) base = peerPush(base, step);
    for (auto _ : state) {
        for (int i = 0; i < kScopes; i++) {
            vgXform* top = peerPush(base, step);
            benchmark::DoNotOptimize(top->tx);
            benchmark::DoNotOptimize(peerPop(top));
        }
    }
    while (base != nullptr) base = peerPop(base);
    vgXformFree(step);
    state.SetItemsProcessed(state.iterations() * kScopes);
}

/*
 * Arcs: 100,000 arcs of radius 20 to 400 on a 1000-unit frame shown at
 * 1000 pixels; both sides draw into a counting line function.
 */
const int kArcs = 100000;

struct ArcSet {
    std::vector<vgArc*> arcs;
    std::vector<int> segments;          // what the generator draws for each
    vgRect user = {0, 0, 1000, 1000}, device = {0, 0, 1000, 1000};
};

struct Count {
    long segments = 0;
    long sum = 0;
};

void countLine(void* data, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Count* c = static_cast<Count*>(data);
    c->segments++;
    c->sum += x1 + y1 + x2 + y2;
}

const ArcSet& arcSet() {
    static ArcSet set = [] {
        ArcSet s;
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> radius(20, 400), angle(0, 359), sweep(30, 330);
        for (int i = 0; i < kArcs; i++) {
            int r = radius(rng), a1 = angle(rng), a2 = a1 + sweep(rng);
            int32_t p[6];
            vgArcCvt3Pts(500, 500, r, a1, a2, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
            vgArc* arc = vgArcCreate(p[0], p[1], p[2], p[3], p[4], p[5]);
            Count c;
            vgArcDraw(arc, &s.user, &s.device, countLine, &c);
            s.arcs.push_back(arc);
            s.segments.push_back(int(c.segments));
        }
        return s;
    }();
    return set;
}

void ArcsOurs(benchmark::State& state) {
    const ArcSet& s = arcSet();
    for (auto _ : state) {
        Count c;
        for (vgArc* arc : s.arcs) vgArcDraw(arc, &s.user, &s.device, countLine, &c);
        benchmark::DoNotOptimize(c.sum);
    }
    state.SetItemsProcessed(state.iterations() * kArcs);
}

// The polyline of each arc from its centre and angles, with as many
// segments as the generator draws.
void ArcsPeer(benchmark::State& state) {
    const ArcSet& s = arcSet();
    struct Poly {
        double cx, cy, r, a1, sweep;
        int n;
    };
    std::vector<Poly> polys;
    for (size_t i = 0; i < s.arcs.size(); i++) {
        const vgArc* a = s.arcs[i];
        double cx = a->cx / 64.0, cy = a->cy / 64.0;
        double a1 = atan2(a->sy - cy, a->sx - cx), a2 = atan2(a->ey - cy, a->ex - cx);
        if (a2 <= a1) a2 += 2 * M_PI;
        polys.push_back({cx, cy, std::hypot(a->sx - cx, a->sy - cy), a1, a2 - a1, s.segments[i]});
    }
    for (auto _ : state) {
        Count c;
        for (const Poly& p : polys) {
            double step = p.sweep / p.n;
            int32_t x = int32_t(lround(p.cx + p.r * cos(p.a1)));
            int32_t y = int32_t(lround(p.cy + p.r * sin(p.a1)));
            for (int k = 1; k <= p.n; k++) {
                double a = p.a1 + k * step;
                int32_t nx = int32_t(lround(p.cx + p.r * cos(a)));
                int32_t ny = int32_t(lround(p.cy + p.r * sin(a)));
                countLine(&c, x, y, nx, ny);
                x = nx, y = ny;
            }
        }
        benchmark::DoNotOptimize(c.sum);
    }
    state.SetItemsProcessed(state.iterations() * kArcs);
}

}  // namespace

QX_BENCH_PAIR("vgXformPoint rotated and scaled 10M", MatrixOurs, MatrixPeer);
QX_BENCH_PAIR("vgXformPoint shift-only 10M", ShiftOurs, ShiftPeer);
QX_BENCH_PAIR("vgXformPush and Pop 1M scopes", StackOurs, StackPeer);
QX_BENCH_PAIR("vgArcDraw 100k arcs", ArcsOurs, ArcsPeer);
