// vgArc.cc -- three-point circular arcs: construction, bounding box,
// angles, distance, and the segment generator that draws them.

#include "vgArc.h"

#include "qxFl.h"
#include "qxMem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Limits of a usable circle, in whole units.
constexpr int32_t arcMaxCentre = 14563;    // |centre| from here on: no circle
constexpr int32_t arcMaxPath = 29127;      // path length from here on: drawn as lines
constexpr int32_t arcMaxReach = 14564;     // start or end this far from the centre: lines
constexpr int64_t arcMaxDevice = 1048576;  // the generator's limit, 1/64 units

// Rounds v / 2^bits half away from zero.
static inline int64_t roundShift(int64_t v, int bits) {
    int64_t half = int64_t(1) << (bits - 1);
    return v >= 0 ? (v + half) >> bits : -((-v + half) >> bits);
}

// A centre value (1/64 units) rounded to whole units.
static inline int64_t wholeOf(int32_t v) {
    return v >= 0 ? (int64_t(v) + 32) / 64 : (int64_t(v) - 32) / 64;
}

static inline int32_t absSat(int64_t v) {
    return vgRectSat(v < 0 ? -v : v);
}

template <class T>
static inline int signOf(T v) {
    return (v > 0) - (v < 0);
}

// The side of the line P1->P3 on which (px, py) lies: -1, 0 or 1.
static int arcSide(int64_t x1, int64_t y1, int64_t x3, int64_t y3, int64_t px, int64_t py) {
    __int128 dy = y3 - y1, dx = x1 - x3;
    return signOf(dy * px + dx * py - (dy * x1 + dx * y1));
}

/*
 * arcCentre --
 *     The centre of the circle through three points, in 1/64 units.
 * Results:
 *     True when found: not for P1 = P2 or P3 = P2, collinear points other
 *     than P1 = P3, or a centre 14563 or more from the origin on an axis.
 */
static bool arcCentre(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                      int32_t* cx, int32_t* cy) {
    if ((x1 == x2 && y1 == y2) || (x3 == x2 && y3 == y2)) return false;
    double a = double(x2) - x1, b = double(y2) - y1, c = double(x3) - x2, d = double(y3) - y2;
    double e = (double(x2) + x1) * a + (double(y2) + y1) * b;
    double f = (double(x3) + x2) * c + (double(y3) + y2) * d;
    double det = 2 * (a * d - c * b);
    if (det != 0) {
        double ux = (d * e - b * f) / det, uy = (a * f - c * e) / det;
        if (!(fabs(ux) < arcMaxCentre && fabs(uy) < arcMaxCentre)) return false;
        *cx = int32_t(std::round(ux * 64));
        *cy = int32_t(std::round(uy * 64));
        return true;
    }
    if (x1 != x3 || y1 != y3) return false;
    *cx = vgRectSat((int64_t(x1) + x2) * 32);
    *cy = vgRectSat((int64_t(y1) + y2) * 32);
    return true;
}

/*
 * vgArcRecreate --
 *     Recomputes an arc record from three points: centre, orientation,
 *     radius, path length and kind.
 */
void vgArcRecreate(vgArc* arc,                 // record to fill
                   int32_t x1, int32_t y1,     // first point
                   int32_t x2, int32_t y2,     // a point on the arc
                   int32_t x3, int32_t y3)     // last point
{
    arc->mx = x2;
    arc->my = y2;
    arc->pathLength = vgRectSat(llabs(int64_t(x1) - x2) + llabs(int64_t(x2) - x3) +
                                llabs(int64_t(y1) - y2) + llabs(int64_t(y2) - y3));
    if (!arcCentre(x1, y1, x2, y2, x3, y3, &arc->cx, &arc->cy)) {
        arc->cx = arc->cy = 0;
        arc->sx = x1, arc->sy = y1, arc->ex = x3, arc->ey = y3;
        arc->radius = 0;
        arc->kind = vgArcLines;
        return;
    }
    int s = arcSide(x1, y1, x3, y3, x2, y2);
    if (s == 1) {
        arc->sx = x1, arc->sy = y1, arc->ex = x3, arc->ey = y3;
    } else {
        arc->sx = x3, arc->sy = y3, arc->ex = x1, arc->ey = y1;
    }
    int64_t rcx = wholeOf(arc->cx), rcy = wholeOf(arc->cy);
    arc->radius = vgRectSat(llabs(x1 - rcx) + llabs(y1 - rcy));
    if (arc->pathLength >= arcMaxPath || llabs(arc->sx - rcx) >= arcMaxReach ||
        llabs(arc->sy - rcy) >= arcMaxReach || llabs(arc->ex - rcx) >= arcMaxReach ||
        llabs(arc->ey - rcy) >= arcMaxReach) {
        arc->kind = vgArcLines;
        return;
    }
    int64_t chord = llabs(int64_t(y3) - y1) + llabs(int64_t(x1) - x3);
    int t = arcSide(x1, y1, x3, y3, rcx, rcy);
    if (t == 0) arc->kind = vgArcHalf;
    else if (t != s) arc->kind = arc->radius <= chord ? vgArcLess : vgArcShallow;
    else arc->kind = arc->radius > chord ? vgArcMoreWide : vgArcMore;
}

/*
 * vgArcCreate --
 *     A new arc through three points; the second is the middle.
 */
vgArc* vgArcCreate(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    vgArc* arc = static_cast<vgArc*>(qxMemMalloc(sizeof(vgArc), "arc"));
    vgArcRecreate(arc, x1, y1, x2, y2, x3, y3);
    return arc;
}

vgArc* vgArcCopy(const vgArc* arc) {
    vgArc* copy = static_cast<vgArc*>(qxMemMalloc(sizeof(vgArc), "arc"));
    *copy = *arc;
    return copy;
}

void vgArcFree(vgArc* arc) {
    qxMemFree(arc);
}

/*
 * vgArcGet3pts --
 *     Start, middle and end.
 */
void vgArcGet3pts(const vgArc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                  int32_t* x3, int32_t* y3) {
    *x1 = arc->sx, *y1 = arc->sy;
    *x2 = arc->mx, *y2 = arc->my;
    *x3 = arc->ex, *y3 = arc->ey;
}

/*
 * vgArcXform --
 *     Maps start, end and middle through a transform and recreates the
 *     arc from them.
 */
void vgArcXform(vgArc* arc, const vgXform* x) {
    int32_t sx = arc->sx, sy = arc->sy, ex = arc->ex, ey = arc->ey, mx = arc->mx, my = arc->my;
    vgXformPoint(x, &sx, &sy);
    vgXformPoint(x, &ex, &ey);
    vgXformPoint(x, &mx, &my);
    vgArcRecreate(arc, sx, sy, mx, my, ex, ey);
}

/*
 * vgArcMbb --
 *     The bounding rectangle: the circle's square for kinds 2 to 4, the
 *     three points for 6 and 7, the chord grown by half its cross extent
 *     for 5 (by a sixteenth for any other value).
 */
void vgArcMbb(const vgArc* arc, vgRect* out) {
    switch (arc->kind) {
    case vgArcMoreWide:
    case vgArcMore:
    case vgArcHalf: {
        int64_t cx = wholeOf(arc->cx), cy = wholeOf(arc->cy);
        *out = {vgRectSat(cx - arc->radius), vgRectSat(cy - arc->radius),
                vgRectSat(cx + arc->radius), vgRectSat(cy + arc->radius)};
        return;
    }
    case vgArcShallow:
    case vgArcLines:
        *out = {std::min({arc->sx, arc->ex, arc->mx}), std::min({arc->sy, arc->ey, arc->my}),
                std::max({arc->sx, arc->ex, arc->mx}), std::max({arc->sy, arc->ey, arc->my})};
        return;
    default: {
        int64_t k = arc->kind == vgArcLess ? 2 : 16;
        int64_t gx = llabs(int64_t(arc->sy) - arc->ey) / k;
        int64_t gy = llabs(int64_t(arc->sx) - arc->ex) / k;
        *out = {vgRectSat(std::min(arc->sx, arc->ex) - gx), vgRectSat(std::min(arc->sy, arc->ey) - gy),
                vgRectSat(std::max(arc->sx, arc->ex) + gx), vgRectSat(std::max(arc->sy, arc->ey) + gy)};
        return;
    }
    }
}

/*
 * vgArcCenter --
 *     The centre in whole units, as doubles.
 */
void vgArcCenter(const vgArc* arc, double* cx, double* cy) {
    *cx = arc->cx / 64.0;
    *cy = arc->cy / 64.0;
}

// a2 raised by the smallest multiple of 360 that makes it at least a1.
static int64_t raiseTo(int64_t a2, int64_t a1) {
    return a2 < a1 ? a2 + (a1 - a2 + 359) / 360 * 360 : a2;
}

// The point at angle a (whole degrees) on the circle.
static void pointAt(int32_t cx, int32_t cy, int32_t r, int64_t a, int32_t* x, int32_t* y) {
    int deg = int(a % 360);
    *x = qxFlRound(cx + double(r) * qxFlCos(deg));
    *y = qxFlRound(cy + double(r) * qxFlSin(deg));
}

/*
 * vgArcCvt3Pts --
 *     Start, middle and end of the arc of radius r from angle a1 counter-
 *     clockwise to a2 (whole degrees).
 */
void vgArcCvt3Pts(int32_t cx, int32_t cy, int32_t r, int32_t a1, int32_t a2, int32_t* x1,
                  int32_t* y1, int32_t* x2, int32_t* y2, int32_t* x3, int32_t* y3) {
    int64_t to = raiseTo(a2, a1);
    pointAt(cx, cy, r, a1, x1, y1);
    pointAt(cx, cy, r, (a1 + to) / 2, x2, y2);
    pointAt(cx, cy, r, to, x3, y3);
}

// The angle of (x, y) about (cx, cy) in whole degrees, 0 to 360.
static int32_t angleOf(double x, double y, double cx, double cy) {
    int32_t a = qxFlRound(atan2(y - cy, x - cx) * 180 / 3.141592654);
    while (a < 0) a += 360;
    return a;
}

/*
 * vgArcCvtAngles --
 *     The rounded centre, the radius of the start point and the angles
 *     of start and end in whole degrees.
 */
void vgArcCvtAngles(const vgArc* arc, int32_t* cx, int32_t* cy, int32_t* r, int32_t* a1,
                    int32_t* a2) {
    int32_t x = int32_t(wholeOf(arc->cx)), y = int32_t(wholeOf(arc->cy));
    *a1 = angleOf(arc->sx, arc->sy, x, y);
    *a2 = angleOf(arc->ex, arc->ey, x, y);
    double dx = double(arc->sx) - x, dy = double(arc->sy) - y;
    *r = qxFlRound(qxFlSqrt(dx * dx + dy * dy));
    *cx = x;
    *cy = y;
}

static double squared(double x1, double y1, double x2, double y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

/*
 * vgArcPtDistance --
 *     The distance of a point from the arc: from the circle when the point
 *     lies within the sweep, else from the nearer end point.
 */
int32_t vgArcPtDistance(const vgArc* arc, int32_t x, int32_t y) {
    int32_t cx, cy, r, a1, a2;
    vgArcCvtAngles(arc, &cx, &cy, &r, &a1, &a2);
    int64_t to = raiseTo(a2, a1);
    int64_t a = raiseTo(angleOf(x, y, cx, cy), a1);
    if (a > to) {
        double d = std::min(squared(x, y, arc->sx, arc->sy), squared(x, y, arc->ex, arc->ey));
        return qxFlRound(qxFlSqrt(d));
    }
    int64_t d = int64_t(qxFlRound(qxFlSqrt(squared(x, y, cx, cy)))) - r;
    return absSat(d);
}

/*
 * ----------------------------------------------------------------------
 * Drawing
 * ----------------------------------------------------------------------
 */

// Step of each level: threshold, cosine, sine and twice the cosine, x 256.
static const int arcThreshold[7] = {1, 2, 4, 8, 12, 16, 20};
static const int arcCos[7] = {181, 220, 240, 246, 250, 253, 254};
static const int arcSin[7] = {181, 131, 89, 71, 55, 39, 32};
static const int arcTwoCos[7] = {362, 440, 480, 492, 500, 506, 508};

// The scale of one axis from user to device space.
struct ArcAxis {
    int64_t user, device;       // extents (a user extent of 0 counts as 1)
    int64_t userOrigin, deviceOrigin;

    // A length in 1/64 units, rounded half away from zero.
    int64_t scale(int64_t v) const { return int64_t(vgRect_MulDivRound(v, device, user)); }
    // A position in 1/64 units.
    int64_t place(int64_t v) const { return deviceOrigin * 64 + scale(v - userOrigin * 64); }
};

static ArcAxis arcAxis(int32_t u1, int32_t u2, int32_t d1, int32_t d2) {
    int64_t user = int64_t(u2) - u1;
    return {user == 0 ? 1 : user, int64_t(d2) - d1, u1, d1};
}

static inline bool strictlyBetween(int64_t v, int64_t a, int64_t b) {
    return std::min(a, b) < v && v < std::max(a, b);
}

/*
 * arcGenerate --
 *     Draws an arc of kinds 2 to 6 as a walk of chords around its centre
 *     in device space, stepping by the angle of its level.
 * Results:
 *     False when the arc is too short for its level or too large for the
 *     device arithmetic: nothing was drawn.
 */
static bool arcGenerate(const vgArc* arc, const vgRect* user, const vgRect* device,
                        vgArcLineProc line, void* data) {
    bool mapped = user != nullptr && device != nullptr;
    ArcAxis ax = mapped ? arcAxis(user->x1, user->x2, device->x1, device->x2) : ArcAxis{1, 1, 0, 0};
    ArcAxis ay = mapped ? arcAxis(user->y1, user->y2, device->y1, device->y2) : ArcAxis{1, 1, 0, 0};
    int level = arc->kind;
    int64_t length = int64_t(arc->pathLength) * (mapped ? ax.device : 1);
    int64_t threshold = int64_t(arcThreshold[level]) * (mapped ? int64_t(user->x2) - user->x1 : 1);
    if (length < threshold) return false;
    if (length / 2 < threshold) level -= 2;
    else if (length / 4 < threshold) level -= 1;

    // The vector from the centre to the start, and once rotated by the step.
    int64_t du = int64_t(arc->sx) * 64 - arc->cx, dv = int64_t(arc->sy) * 64 - arc->cy;
    int64_t ru = roundShift(du * arcCos[level] - dv * arcSin[level], 8);
    int64_t rv = roundShift(du * arcSin[level] + dv * arcCos[level], 8);

    int32_t sx = arc->sx, sy = arc->sy, ex = arc->ex, ey = arc->ey;
    int64_t cx = arc->cx, cy = arc->cy;
    if (mapped) {
        sx = vgRectClamp16(sx), sy = vgRectClamp16(sy);
        ex = vgRectClamp16(ex), ey = vgRectClamp16(ey);
        vgMapXY(&sx, &sy, user, device);
        vgMapXY(&ex, &ey, user, device);
        cx = ax.place(cx), cy = ay.place(cy);
        du = ax.scale(du), dv = ay.scale(dv);
        ru = ax.scale(ru), rv = ay.scale(rv);
    }
    for (int64_t v : {cx, cy, du, dv, ru, rv}) {
        if (v > arcMaxDevice || v < -arcMaxDevice) return false;
    }

    bool closed = arc->sx == arc->ex && arc->sy == arc->ey;
    int64_t curX = sx, curY = sy;
    int64_t prevU = du, prevV = dv, u = ru, v = rv;
    int64_t nextX = roundShift(cx + u, 6), nextY = roundShift(cy + v, 6);
    for (int n = 0; n < VG_ARC_MAX_WALK; n++) {
        int64_t step = llabs(nextX - curX) + llabs(nextY - curY);
        int64_t rest = llabs(ex - nextX) + llabs(ey - nextY);
        if (step >= rest && !(closed && n == 0)) break;
        line(data, int32_t(curX), int32_t(curY), int32_t(nextX), int32_t(nextY));
        curX = nextX, curY = nextY;
        int64_t nu = roundShift(arcTwoCos[level] * u, 8) - prevU;
        int64_t nv = roundShift(arcTwoCos[level] * v, 8) - prevV;
        prevU = u, prevV = v, u = nu, v = nv;
        nextX = roundShift(cx + u, 6), nextY = roundShift(cy + v, 6);
    }
    if (strictlyBetween(nextX, curX, ex) || strictlyBetween(nextY, curY, ey)) {
        line(data, int32_t(curX), int32_t(curY), int32_t(nextX), int32_t(nextY));
        line(data, int32_t(nextX), int32_t(nextY), ex, ey);
    } else {
        line(data, int32_t(curX), int32_t(curY), ex, ey);
    }
    return true;
}

/*
 * vgArcDraw --
 *     Draws an arc through a line function, mapping user coordinates to
 *     device coordinates when both rectangles are given.
 * Side effects:
 *     Nothing is drawn for a circle wholly outside the user rectangle; an
 *     arc the generator refuses, and a kind 7 arc, is drawn as the two
 *     segments start-middle and middle-end.
 */
void vgArcDraw(const vgArc* arc,          // arc to draw
               const vgRect* user,        // user-space area, or null
               const vgRect* device,      // its device rectangle, or null
               vgArcLineProc line,        // called once per segment
               void* data)                // its first argument
{
    if (arc->kind != vgArcLines) {
        if (user != nullptr) {
            int64_t cx = wholeOf(arc->cx), cy = wholeOf(arc->cy), r = arc->radius;
            if (cx + r < user->x1 || cx - r > user->x2 || cy + r < user->y1 || cy - r > user->y2)
                return;
        }
        if (arcGenerate(arc, user, device, line, data)) return;
    }
    int32_t x[3] = {arc->sx, arc->mx, arc->ex}, y[3] = {arc->sy, arc->my, arc->ey};
    if (user != nullptr && device != nullptr) {
        for (int i = 0; i < 3; i++) {
            x[i] = vgRectClamp16(x[i]), y[i] = vgRectClamp16(y[i]);
            vgMapXY(&x[i], &y[i], user, device);
        }
    }
    line(data, x[0], y[0], x[1], y[1]);
    line(data, x[1], y[1], x[2], y[2]);
}
