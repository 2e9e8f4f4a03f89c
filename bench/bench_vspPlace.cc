// bench_vspPlace.cc -- placement transforms: a million best fits
// (vsp_find_best_ctm of random rectangles, then the four corners through
// the matrix) against a plain C++ loop computing the same fit in local
// doubles; ten million points through vsp_transform against an inline
// 2 x 3 multiply.
//
// Why the peers are these: a C++ programmer computes the same fit in local
// doubles and maps points with an inline 2 x 3 multiply, the plain
// arithmetic of our routines without their records.

#include "qxBench.h"

#include "vspPlace.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

const int kPairs = 1024;
const int kFits = 1000000;

struct Pair {
    vspRect target, source;
};

const std::vector<Pair>& pairs() {
    static std::vector<Pair> v;
    if (!v.empty()) return v;
    std::mt19937 rng(75);
    std::uniform_real_distribution<double> pos(-1000, 1000), size(1, 800);
    for (int i = 0; i < kPairs; i++) {
        double x = pos(rng), y = pos(rng), u = pos(rng), w = pos(rng);
        v.push_back({{x, y, x + size(rng), y + size(rng)}, {u, w, u + size(rng), w + size(rng)}});
    }
    return v;
}

// The sum of the placed corners, which both sides must agree on.
double checkOurs, checkPeer;

void FitOurs(benchmark::State& state) {
    const std::vector<Pair>& p = pairs();
    double sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (int i = 0; i < kFits; i++) {
            const Pair& q = p[i & (kPairs - 1)];
            vspMatrix m;
            vsp_find_best_ctm(m, &q.target, &q.source);
            const vspRect& s = q.source;
            vspPoint c[4] = {{s.x0, s.y0, 1}, {s.x1, s.y0, 1}, {s.x0, s.y1, 1}, {s.x1, s.y1, 1}};
            for (vspPoint& pt : c) {
                vsp_transform(&pt, &pt, m);
                sum += pt.x + pt.y;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    checkOurs = sum;
    state.SetItemsProcessed(state.iterations() * kFits);
}

// The same fit in local doubles: a quarter turn when target and source
// lie differently, the uniform scale, the corner moved and centred.
void FitPeer(benchmark::State& state) {
    const std::vector<Pair>& p = pairs();
    double sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (int i = 0; i < kFits; i++) {
            const Pair& q = p[i & (kPairs - 1)];
            const vspRect &t = q.target, &s = q.source;
            double tw = std::fabs(t.x1 - t.x0), th = std::fabs(t.y1 - t.y0);
            double sw = std::fabs(s.x1 - s.x0), sh = std::fabs(s.y1 - s.y0);
            double itw = std::trunc(tw), ith = std::trunc(th), isw = std::trunc(sw), ish = std::trunc(sh);
            bool turn = ith > itw ? ish < isw : (ith < itw ? ish > isw : false);
            // Rotated source: (x, y) -> (-y, x) for a quarter turn.
            double rx0 = turn ? -s.y1 : s.x0, ry0 = turn ? s.x0 : s.y0;
            double rw = turn ? sh : sw, rh = turn ? sw : sh;
            double k = std::fmin(tw / rw, th / rh);
            double ox = t.x0 - rx0 * k + (tw - rw * k) / 2;
            double oy = t.y0 - ry0 * k + (th - rh * k) / 2;
            const double cx[4] = {s.x0, s.x1, s.x0, s.x1}, cy[4] = {s.y0, s.y0, s.y1, s.y1};
            for (int c = 0; c < 4; c++) {
                double x = turn ? -cy[c] : cx[c], y = turn ? cx[c] : cy[c];
                sum += x * k + ox + y * k + oy;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    checkPeer = sum;
    if (checkOurs != 0 && std::fabs(checkOurs - checkPeer) > 1e-6 * std::fabs(checkOurs)) {
        fprintf(stderr, "bench_vspPlace: the peer's fit differs (%g, %g)\n", checkOurs, checkPeer);
        abort();
    }
    state.SetItemsProcessed(state.iterations() * kFits);
}

/*
 * Points: 10,000 points 1,000 times.
 */
const int kPoints = 10000;
const int kRounds = 1000;

std::vector<vspPoint> points() {
    std::mt19937 rng(76);
    std::uniform_real_distribution<double> c(-5000, 5000);
    std::vector<vspPoint> v(kPoints);
    for (vspPoint& p : v) p = {c(rng), c(rng), 1};
    return v;
}

void matrix(vspMatrix m) {
    vspMatrix r, s, t;
    vsp_getrotmat(r, 30);
    vsp_getscalemat(s, 0.5, 0.75);
    vsp_gettransmat(t, 12, -7);
    vsp_concatenate(m, r, s);
    vsp_concatenate(m, m, t);
}

void PointsOurs(benchmark::State& state) {
    std::vector<vspPoint> pts = points(), out(kPoints);
    vspMatrix m;
    matrix(m);
    for (auto _ : state) {
        for (int r = 0; r < kRounds; r++) {
            for (int i = 0; i < kPoints; i++) vsp_transform(&out[i], &pts[i], m);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints * kRounds);
}

void PointsPeer(benchmark::State& state) {
    std::vector<vspPoint> pts = points(), out(kPoints);
    vspMatrix m;
    matrix(m);
    const double a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1], e = m[2][0], f = m[2][1];
    for (auto _ : state) {
        for (int r = 0; r < kRounds; r++) {
            for (int i = 0; i < kPoints; i++) {
                out[i] = {pts[i].x * a + pts[i].y * c + e, pts[i].x * b + pts[i].y * d + f, 1.0};
            }
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints * kRounds);
}

}  // namespace

QX_BENCH_PAIR("vsp_find_best_ctm 1M fits and corners", FitOurs, FitPeer);
QX_BENCH_PAIR("vsp_transform 10M points", PointsOurs, PointsPeer);
