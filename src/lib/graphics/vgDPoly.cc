// vgDPoly.cc -- device polygons: the pool, growth, access and drawing in
// one request with the points flipped to X coordinates in place.

#include "vgDPoly.h"

#include "xMsg.h"

#include "qxDlist.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxMsg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(sizeof(vgDPolyPt) == sizeof(XPoint) && offsetof(vgDPolyPt, y) == offsetof(XPoint, y),
              "a point is sent as an XPoint");

static qxDlistList* polyPoolV;   // released polygons, newest first; null before the first

// Frees every pooled polygon and the pool (memory runs short).
static void polyPurge() {
    if (polyPoolV == nullptr) return;
    while (!qxDlistEmpty(polyPoolV)) {
        auto* p = static_cast<vgDPoly*>(qxDlistRemHead(polyPoolV));
        qxMemFree(p->points);
        qxMemFree(p->wide);
        qxMemFlFree(p, sizeof(vgDPoly));
    }
    qxDlistFreeList(polyPoolV);
    polyPoolV = nullptr;
}

/*
 * vgDPolyCreate --
 *     A polygon with no points: the newest of the pool with its own
 *     capacity, else a new one of the capacity asked (20 for 0 or less).
 */
vgDPoly* vgDPolyCreate(int capacity) {
    if (polyPoolV != nullptr && !qxDlistEmpty(polyPoolV)) {
        return static_cast<vgDPoly*>(qxDlistRemHead(polyPoolV));
    }
    auto* p = static_cast<vgDPoly*>(qxMemFlAlloc(sizeof(vgDPoly), "vgDPoly"));
    p->count = 0;
    p->capacity = capacity > 0 ? capacity : 20;
    p->points = static_cast<vgDPolyPt*>(
        qxMemCalloc(static_cast<size_t>(p->capacity), sizeof(vgDPolyPt), "X Polygon"));
    p->wide = nullptr;
    return p;
}

/*
 * vgDPolyDestroy --
 *     Puts the polygon at the head of the pool; the first call makes the
 *     pool and registers its purge routine.
 */
void vgDPolyDestroy(vgDPoly* p) {
    if (p == nullptr) return;
    static bool registered;
    if (!registered) {
        qxAddPurgeRoutine(polyPurge);
        registered = true;
    }
    if (polyPoolV == nullptr) polyPoolV = qxDlistCreate();
    p->count = 0;
    qxMemFree(p->wide);
    p->wide = nullptr;
    qxDlistAddHead(polyPoolV, p);
}

int vgD_PolyPooled() {
    return polyPoolV != nullptr ? qxDlistSize(polyPoolV) : 0;
}

static bool fits16(int v) {
    return v >= INT16_MIN && v <= INT16_MAX;
}

// Keeps every point in full from now on.
static void polyWiden(vgDPoly* p) {
    if (p->wide != nullptr) return;
    p->wide = static_cast<int32_t*>(
        qxMemCalloc(static_cast<size_t>(p->capacity) * 2, sizeof(int32_t), "X Polygon"));
    for (int i = 0; i < p->capacity; i++) {
        p->wide[2 * i] = p->points[i].x;
        p->wide[2 * i + 1] = p->points[i].y;
    }
}

static void polyStore(vgDPoly* p, int i, int x, int y) {
    p->points[i].x = static_cast<int16_t>(static_cast<uint16_t>(x));
    p->points[i].y = static_cast<int16_t>(static_cast<uint16_t>(y));
    if (p->wide == nullptr && (!fits16(x) || !fits16(y))) polyWiden(p);
    if (p->wide != nullptr) {
        p->wide[2 * i] = x;
        p->wide[2 * i + 1] = y;
    }
}

/*
 * vgDPolyPoint --
 *     Appends a point; a full buffer doubles first (the new part zeroed).
 */
void vgDPolyPoint(vgDPoly* p, int x, int y) {
    if (p->count >= p->capacity) {
        int old = p->capacity;
        int grown = old > INT32_MAX / 2 ? INT32_MAX : std::max(old * 2, 1);
        p->points = static_cast<vgDPolyPt*>(
            qxMemRealloc(p->points, static_cast<size_t>(grown) * sizeof(vgDPolyPt), "X Polygon"));
        memset(p->points + old, 0, static_cast<size_t>(grown - old) * sizeof(vgDPolyPt));
        if (p->wide != nullptr) {
            p->wide = static_cast<int32_t*>(qxMemRealloc(
                p->wide, static_cast<size_t>(grown) * 2 * sizeof(int32_t), "X Polygon"));
            memset(p->wide + 2 * old, 0, static_cast<size_t>(grown - old) * 2 * sizeof(int32_t));
        }
        p->capacity = grown;
    }
    polyStore(p, p->count++, x, y);
}

int vgDPolySize(vgDPoly* p) {
    return p->count;
}

// An index outside the buffer: message 1000 of "x".
static void polyCheckIndex(vgDPoly* p, int index) {
    if (index >= 0 && index < p->capacity) return;
    qxMsgFileNamed("x");
    qxExThrowBuild(qxExFailed, nullptr, "x", X_POLY_INDEX, index, static_cast<int>(p->capacity));
}

/*
 * vgDPolyGetPoint, vgDPolySetPoint --
 *     Read or overwrite a stored entry (0 .. capacity - 1); the count stays.
 */
void vgDPolyGetPoint(vgDPoly* p, int index, int* x, int* y) {
    polyCheckIndex(p, index);
    if (x != nullptr) *x = p->points[index].x;
    if (y != nullptr) *y = p->points[index].y;
}

void vgDPolySetPoint(vgDPoly* p, int index, int x, int y) {
    polyCheckIndex(p, index);
    polyStore(p, index, x, y);
}

void vgDPolyReset(vgDPoly* p) {
    p->count = 0;
}

/*
 * ----------------------------------------------------------------------
 * Drawing
 * ----------------------------------------------------------------------
 */

// Flips the points to X coordinates in place: false (and nothing changed)
// when a flipped value would not fit 16 bits.
static bool polyFlip(vgDPoly* p, int height) {
    for (int i = 0; i < p->count; i++) {
        if (!fits16(height - p->points[i].y - 1)) return false;
    }
    for (int i = 0; i < p->count; i++) {
        p->points[i].y = static_cast<int16_t>(height - p->points[i].y - 1);
    }
    return true;
}

// The band around the window that out-of-range polygons are cut to, in X
// coordinates.
struct Band {
    double x1, y1, x2, y2;
};
static Band polyBand(vgDContext* c) {
    return {-double(VGD_GUARD_BAND), -double(VGD_GUARD_BAND),
            std::min(double(c->window->width) + VGD_GUARD_BAND, double(INT16_MAX)),
            std::min(double(c->window->height) + VGD_GUARD_BAND, double(INT16_MAX))};
}

struct Pt {
    double x, y;
};

// The points in full, in X coordinates.
static std::vector<Pt> polyFull(vgDPoly* p, int height) {
    std::vector<Pt> all(static_cast<size_t>(p->count));
    for (int i = 0; i < p->count; i++) {
        double x = p->wide != nullptr ? p->wide[2 * i] : p->points[i].x;
        double y = p->wide != nullptr ? p->wide[2 * i + 1] : p->points[i].y;
        all[static_cast<size_t>(i)] = {x, double(height) - y - 1};
    }
    return all;
}

static XPoint polyRound(Pt q) {
    return {static_cast<short>(std::lround(q.x)), static_cast<short>(std::lround(q.y))};
}

// Cuts a closed polygon to the band, one side at a time.
static std::vector<Pt> polyCutClosed(std::vector<Pt> in, const Band& b) {
    auto side = [&](auto inside, auto cross) {
        std::vector<Pt> out;
        for (size_t i = 0; i < in.size(); i++) {
            Pt a = in[(i + in.size() - 1) % in.size()], q = in[i];
            bool ain = inside(a), qin = inside(q);
            if (qin) {
                if (!ain) out.push_back(cross(a, q));
                out.push_back(q);
            } else if (ain) {
                out.push_back(cross(a, q));
            }
        }
        in = std::move(out);
    };
    auto atX = [](double x) {
        return [x](Pt a, Pt q) { return Pt{x, a.y + (q.y - a.y) * (x - a.x) / (q.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](Pt a, Pt q) { return Pt{a.x + (q.x - a.x) * (y - a.y) / (q.y - a.y), y}; };
    };
    side([&](Pt q) { return q.x >= b.x1; }, atX(b.x1));
    side([&](Pt q) { return q.x <= b.x2; }, atX(b.x2));
    side([&](Pt q) { return q.y >= b.y1; }, atY(b.y1));
    side([&](Pt q) { return q.y <= b.y2; }, atY(b.y2));
    return in;
}

// Cuts the segment a-q to the band (Liang-Barsky); false when it misses.
static bool polyCutSegment(Pt& a, Pt& q, const Band& b) {
    double t0 = 0, t1 = 1, dx = q.x - a.x, dy = q.y - a.y;
    const double pv[4] = {-dx, dx, -dy, dy};
    const double qv[4] = {a.x - b.x1, b.x2 - a.x, a.y - b.y1, b.y2 - a.y};
    for (int k = 0; k < 4; k++) {
        if (pv[k] == 0) {
            if (qv[k] < 0) return false;
            continue;
        }
        double t = qv[k] / pv[k];
        if (pv[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    Pt a2 = {a.x + t0 * dx, a.y + t0 * dy}, q2 = {a.x + t1 * dx, a.y + t1 * dy};
    a = a2;
    q = q2;
    return true;
}

/*
 * vgDPolyFrame --
 *     Draws the points as connected lines, first to last, in one request.
 */
void vgDPolyFrame(vgDContext* c, vgDPoly* p) {
    vgDUpdateFillstyle(c, 0);
    int height = c->window->height;
    if (p->wide == nullptr && polyFlip(p, height)) {
        XDrawLines(c->dpy, c->drawable, c->gc, reinterpret_cast<XPoint*>(p->points), p->count,
                   CoordModeOrigin);
        for (int i = 0; i < p->count; i++) {
            p->points[i].y = static_cast<int16_t>(height - p->points[i].y - 1);
        }
        return;
    }
    // Beyond 16 bits: each run of segments that stays joined inside the
    // band is one polyline.
    std::vector<Pt> all = polyFull(p, height);
    Band band = polyBand(c);
    std::vector<XPoint> run;
    auto send = [&]() {
        if (run.size() >= 2) {
            XDrawLines(c->dpy, c->drawable, c->gc, run.data(), static_cast<int>(run.size()),
                       CoordModeOrigin);
        }
        run.clear();
    };
    if (all.size() == 1) {
        Pt a = all[0], q = all[0];
        if (polyCutSegment(a, q, band)) run = {polyRound(a)};
        send();
        return;
    }
    for (size_t i = 1; i < all.size(); i++) {
        Pt a = all[i - 1], q = all[i];
        if (!polyCutSegment(a, q, band)) {
            send();
            continue;
        }
        XPoint ra = polyRound(a);
        if (run.empty() || run.back().x != ra.x || run.back().y != ra.y) {
            send();
            run.push_back(ra);
        }
        run.push_back(polyRound(q));
        if (q.x != all[i].x || q.y != all[i].y) send();   // left the band
    }
    send();
}

/*
 * vgDPolyFill --
 *     Fills the polygon (Nonconvex) in one request.
 */
void vgDPolyFill(vgDContext* c, vgDPoly* p) {
    vgDUpdateFillstyle(c, 1);
    int height = c->window->height;
    if (p->wide == nullptr && polyFlip(p, height)) {
        XFillPolygon(c->dpy, c->drawable, c->gc, reinterpret_cast<XPoint*>(p->points), p->count,
                     Nonconvex, CoordModeOrigin);
        for (int i = 0; i < p->count; i++) {
            p->points[i].y = static_cast<int16_t>(height - p->points[i].y - 1);
        }
        return;
    }
    std::vector<Pt> cut = polyCutClosed(polyFull(p, height), polyBand(c));
    if (cut.size() < 3) return;
    std::vector<XPoint> xs;
    for (Pt q : cut) xs.push_back(polyRound(q));
    XFillPolygon(c->dpy, c->drawable, c->gc, xs.data(), static_cast<int>(xs.size()), Nonconvex,
                 CoordModeOrigin);
}
