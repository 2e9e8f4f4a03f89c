// vgUDraw.cc -- shapes and attributes in user coordinates, to the window
// or, while plotting, to the metafile.

#include "vgUDraw.h"

#include "vgDDraw.h"
#include "vgDPoly.h"
#include "vgUMeta.h"

#include "qxFl.h"
#include "qxMem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

// Names of the three arrow-end choices; arrowParams pairs them with their count, 3, for the enum
// typespec below.
static const char* const arrowNames[] = {"Point1", "Point2", "Point12"};
static const qxTypeEnumParams arrowParams = {3, arrowNames};
// constinit makes the typespec constant-initialised, so it is ready before any dynamic
// initialisation runs; it uses the generic enum handler qxEnumTB with the names above.
constinit qxTypespec vgArrowTS = {"vgArrowVT", &qxEnumTB, &arrowParams, 1};

// Records are written only while plotting with a metafile colour not 0.
static inline bool recording(const vgUViewport* v) {
    // All three conditions must hold. While plotting with metafile colour 0, shapes that go
    // through this test are dropped without a record. vgUBox and the attribute setters test only
    // the metafile, so they still record under colour 0.
    return v->plotting && v->metaColor != 0 && v->metafile != nullptr;
}

// Converts a point in place from user units to pixels. No transform is applied here, so callers
// run vgXformPoint first when they need it.
static inline void toPixels(const vgUViewport* v, int32_t* x, int32_t* y) {
    *x = vgU_UxToPx(v, *x);
    *y = vgU_UyToPy(v, *y);
}

/*
 * devicePoly --
 *     A polygon of n pixel points: filled, or outlined as connected lines.
 */
static void devicePoly(vgUViewport* v, const int32_t* xy, int n, int fill) {
    // An empty or negative count returns before any device polygon is created. Otherwise a polygon
    // of n points is built, filled or framed, and destroyed on every call.
    if (n <= 0) return;
    vgDPoly* p = vgDPolyCreate(n);
    for (int i = 0; i < n; i++) vgDPolyPoint(p, xy[2 * i], xy[2 * i + 1]);
    if (fill) {
        vgDPolyFill(v->context, p);
    } else {
        vgDPolyFrame(v->context, p);
    }
    vgDPolyDestroy(p);
}

// xy holds user points that are already transformed; rotatedCorners produces them, and no
// transform is applied here. While plotting, the points are recorded unchanged. On screen, a fill
// style other than hollow fills the polygon, and no outline is drawn over the fill.
void vgU_Poly(vgUViewport* v, const int32_t* xy, int n) {
    if (v->plotting) {
        if (recording(v)) vgU_MetaPoly(v->metafile, xy, n);
        return;
    }
    if (v->flags & vgUInvisible) return;
    // A copy is needed because toPixels converts in place and the caller's array is const.
    std::vector<int32_t> px(xy, xy + 2 * n);
    for (int i = 0; i < n; i++) toPixels(v, &px[size_t(2 * i)], &px[size_t(2 * i + 1)]);
    devicePoly(v, px.data(), n, v->fill != vgFillHollow);
}

/*
 * ----------------------------------------------------------------------
 * Device polygons in user space: points are transformed and, unless
 * plotting, converted to pixels as they are added.
 */

void vgUPolyPoint(vgUViewport* v, vgDPoly* p, int32_t x, int32_t y) {
    // While plotting, the polygon keeps transformed user units and vgUPoly reads them back. On
    // screen, each point is already in pixels when added.
    vgU_Check(v, "vgUPolyPoint");
    if (v->transform != nullptr) vgXformPoint(v->transform, &x, &y);
    if (!v->plotting) toPixels(v, &x, &y);
    vgDPolyPoint(p, x, y);
}

void vgUPolyReset(vgUViewport* v, vgDPoly* p) {
    vgU_Check(v, "vgUPolyReset");
    // The reset happens only when the viewport is visible.
    if (!(v->flags & vgUInvisible)) vgDPolyReset(p);
}

// The polygon is the one filled point by point through vgUPolyPoint, so its contents are user
// units while plotting and pixels otherwise.
void vgUPoly(vgUViewport* v, vgDPoly* p) {
    vgU_Check(v, "vgUPoly");
    if (v->flags & vgUInvisible) return;
    if (v->plotting) {
        if (!recording(v)) return;
        int n = vgDPolySize(p);
        std::vector<int32_t> xy(static_cast<size_t>(2 * n));
        for (int i = 0; i < n; i++) {     // user points may exceed 16 bits
            // When wide is set, it holds interleaved x,y pairs, which is why it is indexed 2*i and
            // 2*i+1. The point array holds x and y members for each point.
            xy[size_t(2 * i)] = p->wide != nullptr ? p->wide[2 * i] : p->points[i].x;
            xy[size_t(2 * i + 1)] = p->wide != nullptr ? p->wide[2 * i + 1] : p->points[i].y;
        }
        vgU_MetaPoly(v->metafile, xy.data(), n);
        return;
    }
    // Fill and frame are exclusive here. This differs from arrow heads and ellipses, which draw
    // both for patterned fills.
    if (v->fill != vgFillHollow) {
        vgDPolyFill(v->context, p);
    } else {
        vgDPolyFrame(v->context, p);
    }
}

/*
 * ----------------------------------------------------------------------
 * Shapes
 */

void vgULine(vgUViewport* v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    vgU_Check(v, "vgULine");
    if (v->flags & vgUInvisible) return;
    // Both endpoints are transformed before the plotting test, so a metafile record carries
    // transformed user units.
    if (const vgXform* t = v->transform) {
        vgXformPoint(t, &x1, &y1);
        vgXformPoint(t, &x2, &y2);
    }
    if (v->plotting) {
        if (recording(v)) vgU_MetaRecord(v->metafile, 'l', {x1, y1, x2, y2});
        return;
    }
    vgDLine(v->context, vgU_UxToPx(v, x1), vgU_UyToPy(v, y1), vgU_UxToPx(v, x2),
            vgU_UyToPy(v, y2));
}

void vgULineD(vgUViewport* v, double x1, double y1, double x2, double y2) {
    vgU_Check(v, "vgULineD");
    // Only writes a record, and only when recording. Nothing is drawn on screen and no transform
    // is applied. %.8g keeps up to 8 significant digits.
    if (recording(v)) fprintf(v->metafile, "l %.8g %.8g %.8g %.8g\n", x1, y1, x2, y2);
}

// A head of an arrow, in pixels: tip, wing, base, wing, tip.
static void headPoints(int32_t* out, int32_t tipX, int32_t tipY, int32_t baseX, int32_t baseY,
                       int32_t ox, int32_t oy) {
    // The two wings sit at base minus (ox,-oy) and base plus (ox,-oy), on either side of the
    // shaft. The tip is repeated to close the 5-point polygon. For example, tip (100,0), base
    // (90,0), ox 0 and oy 3 give wings (90,3) and (90,-3).
    const int32_t pts[10] = {tipX, tipY, baseX - ox, baseY + oy, baseX, baseY,
                             baseX + ox, baseY - oy, tipX, tipY};
    std::copy(pts, pts + 10, out);
}

// Pixels back to user units (for the records of a plotted arrow).
static void toUser(const vgUViewport* v, int32_t* x, int32_t* y) {
    *x = vgU_PointRule(*x, v->region.x1, v->region.x2, v->user.x1, v->user.x2);
    *y = vgU_PointRule(*y, v->region.y1, v->region.y2, v->user.y1, v->user.y2);
}

// head holds pixels and is changed in place. While plotting, its points are turned back into user
// units and recorded as one 5-point polygon. On screen, it is filled unless the fill is hollow,
// and outlined unless the fill is solid, so patterned fills get both.
static void arrowHead(vgUViewport* v, int32_t* head) {
    if (v->plotting) {
        if (!recording(v)) return;
        for (int i = 0; i < 5; i++) toUser(v, &head[2 * i], &head[2 * i + 1]);
        vgU_MetaPoly(v->metafile, head, 5);
        return;
    }
    vgDContext* c = v->context;
    if (v->fill != vgFillHollow) devicePoly(v, head, 5, 1);
    if (v->fill != vgFillSolid) {
        // The outline is drawn with a solid pattern, a solid fill style and thickness 0. This
        // keeps the current dash or width from distorting the head. Each previous value, as
        // returned by its setter, is put back afterwards.
        int pattern = vgDLinePattern(c, vgLineSolid);
        int fill = vgDFillstyle(c, vgFillSolid);
        unsigned width = vgDLineThickness(c, 0);
        devicePoly(v, head, 5, 0);
        vgDLinePattern(c, pattern);
        vgDFillstyle(c, fill);
        vgDLineThickness(c, width);
    }
}

/*
 * vgUArrow --
 *     A line with a head at the second point (Point2), the first (Point1)
 *     or both (Point12).  The head is worked out in pixels; while plotting
 *     its points go back to user units.  A zero-length arrow has no head.
 */
void vgUArrow(vgUViewport* v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int ends) {
    vgU_Check(v, "vgUArrow");
    if (v->flags & vgUInvisible) return;
    if (const vgXform* t = v->transform) {
        vgXformPoint(t, &x1, &y1);
        vgXformPoint(t, &x2, &y2);
    }
    // Swapping the ends lets the code below always put the head at the second point.
    if (ends == vgArrowPoint1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    toPixels(v, &x1, &y1);
    toPixels(v, &x2, &y2);
    // The arrow width converts along x and the length along y, both from user units to pixels.
    int32_t w = vgU_WidthToPixels(v, v->arrowWidth);
    int32_t len = vgU_HeightToPixels(v, v->arrowLength);
    double dx = double(x2) - x1, dy = double(y2) - y1;
    double dist = std::sqrt(dx * dx + dy * dy);
    int32_t sx1 = x1, sy1 = y1, sx2 = x2, sy2 = y2;    // the shaft
    // A zero-length shaft or a zero head length skips the heads, which also avoids dividing by
    // zero below.
    if (dist > 0 && len != 0) {
        // (lx,ly) is a vector of length len pointing along the shaft from the first point to the
        // second.
        double lx = len * dx / dist, ly = len * dy / dist;
        // w is halved as an integer before dividing. Scaling (ly,lx) by half gives an offset of
        // w/2 pixels across the shaft. For example, dx 10, dy 0, len 10, w 6: lx 10, ly 0, half
        // 0.3, ox 0, oy 3.
        double half = double(w / 2) / len;
        int32_t ox = qxFlRound(half * ly), oy = qxFlRound(half * lx);
        // The shaft ends at the head's base, not at the tip. The value is truncated toward zero in
        // 64 bits before vgRectSat yields the 32-bit coordinate.
        sx2 = vgRectSat(int64_t(std::trunc(x2 - lx)));
        sy2 = vgRectSat(int64_t(std::trunc(y2 - ly)));
        int32_t head[10];
        headPoints(head, x2, y2, sx2, sy2, ox, oy);
        arrowHead(v, head);
        // The second head sits at the first point, with its base moved toward the second, and the
        // shaft start moves to that base.
        if (ends == vgArrowPoint12) {
            sx1 = vgRectSat(int64_t(std::trunc(x1 + lx)));
            sy1 = vgRectSat(int64_t(std::trunc(y1 + ly)));
            headPoints(head, x1, y1, sx1, sy1, ox, oy);
            arrowHead(v, head);
        }
    }
    // With two heads the shaft runs from the head's base to the tail's
    // (a dash pattern starts at the head).
    if (ends == vgArrowPoint12) {
        std::swap(sx1, sx2);
        std::swap(sy1, sy2);
    }
    // When plotting, each head is recorded before the shaft. The shaft ends are converted back
    // from pixels to user units for the 'l' record.
    if (v->plotting) {
        if (!recording(v)) return;
        toUser(v, &sx1, &sy1);
        toUser(v, &sx2, &sy2);
        vgU_MetaRecord(v->metafile, 'l', {sx1, sy1, sx2, sy2});
        return;
    }
    vgDLine(v->context, sx1, sy1, sx2, sy2);
}

// A circle or ellipse in pixels: fill unless hollow, outline unless solid.
static void deviceEllipse(vgUViewport* v, int32_t x, int32_t y, int32_t rx, int32_t ry) {
    // rx scales along x and ry along y. If either comes to zero pixels, nothing is drawn.
    // Patterned fills get both the fill and the frame.
    toPixels(v, &x, &y);
    int32_t px = vgU_WidthToPixels(v, rx), py = vgU_HeightToPixels(v, ry);
    if (px == 0 || py == 0) return;
    if (v->fill != vgFillHollow) vgDFillEllipse(v->context, x, y, px, py);
    if (v->fill != vgFillSolid) vgDFrameEllipse(v->context, x, y, px, py);
}

void vgUCircle(vgUViewport* v, int32_t x, int32_t y, int32_t radius) {
    vgU_Check(v, "vgUCircle");
    if (v->flags & vgUInvisible) return;
    // vgXformCircle adjusts the centre and radius together. The record 'c' carries centre and
    // radius.
    if (v->transform != nullptr) vgXformCircle(v->transform, &x, &y, &radius);
    if (v->plotting) {
        if (recording(v)) vgU_MetaRecord(v->metafile, 'c', {x, y, radius});
        return;
    }
    deviceEllipse(v, x, y, radius, radius);
}

void vgUEllipse(vgUViewport* v, int32_t x, int32_t y, int32_t rx, int32_t ry) {
    vgU_Check(v, "vgUEllipse");
    if (v->flags & vgUInvisible) return;
    // The centre goes through the transform, while both radii are multiplied by the single factor
    // from vgXformGetScale and truncated. For example, rx 10 with scale 1.5 becomes 15.
    if (const vgXform* t = v->transform) {
        vgXformPoint(t, &x, &y);
        double s = vgXformGetScale(t);
        rx = vgRectSat(int64_t(std::trunc(rx * s)));
        ry = vgRectSat(int64_t(std::trunc(ry * s)));
    }
    if (v->plotting) {
        if (recording(v)) vgU_MetaRecord(v->metafile, 'e', {x, y, rx, ry});
        return;
    }
    deviceEllipse(v, x, y, rx, ry);
}

void vgUPoint(vgUViewport* v, int32_t x, int32_t y) {
    vgU_Check(v, "vgUPoint");
    if (v->flags & vgUInvisible) return;
    // While plotting, a point is recorded as 'd' with its transformed user coordinates.
    if (v->transform != nullptr) vgXformPoint(v->transform, &x, &y);
    if (v->plotting) {
        if (recording(v)) vgU_MetaRecord(v->metafile, 'd', {x, y});
        return;
    }
    vgDPoint(v->context, vgU_UxToPx(v, x), vgU_UyToPy(v, y));
}

// The corners of r through the transform, as a closed polygon of 5 points.
static void rotatedCorners(const vgUViewport* v, const vgRect* r, int32_t* xy) {
    // The corners go in the order (x1,y1), (x2,y1), (x2,y2), (x1,y2), and then (x1,y1) again to
    // close the polygon. Each corner is transformed, so vgU_Poly receives final user points.
    const int32_t pts[10] = {r->x1, r->y1, r->x2, r->y1, r->x2, r->y2, r->x1, r->y2, r->x1, r->y1};
    for (int i = 0; i < 5; i++) {
        xy[2 * i] = pts[2 * i];
        xy[2 * i + 1] = pts[2 * i + 1];
        vgXformPoint(v->transform, &xy[2 * i], &xy[2 * i + 1]);
    }
}

// When vgXformIsSquare reports false, a transformed rectangle cannot stay a rectangle. Callers
// then draw it as a polygon of its corners instead.
static bool rotated(const vgUViewport* v) {
    return v->transform != nullptr && !vgXformIsSquare(v->transform);
}

// Unlike the other shapes, the plotted box is recorded whenever a metafile exists, even with
// metafile colour 0. The rotated path goes through vgU_Poly, which uses recording() instead.
void vgUBox(vgUViewport* v, const vgRect* r) {
    vgU_Check(v, "vgUBox");
    if (v->flags & vgUInvisible) return;
    if (rotated(v)) {
        int32_t xy[10];
        rotatedCorners(v, r, xy);
        vgU_Poly(v, xy, 5);
        return;
    }
    vgRect box = *r;
    // vgXformBox transforms the two corners, which is valid only because rotated(v) was false.
    if (v->transform != nullptr) vgXformBox(v->transform, &box.x1, &box.y1, &box.x2, &box.y2);
    if (v->plotting) {
        if (v->metafile != nullptr) {
            vgU_MetaRecord(v->metafile, 'b', {box.x1, box.y1, box.x2, box.y2});
        }
        return;
    }
    // The box is converted to pixels in place, then filled or framed, never both.
    vgU_RectToPixels(v, &box);
    if (v->fill != vgFillHollow) {
        vgDFillRect(v->context, &box);
    } else {
        vgDFrameRect(v->context, &box);
    }
}

// Adapts vgArcDraw's segment callback to vgDLine. data is the device context passed at the
// vgArcDraw call.
static void arcLine(void* data, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    vgDLine(static_cast<vgDContext*>(data), x1, y1, x2, y2);
}

void vgUArc(vgUViewport* v, const vgArc* arc) {
    vgU_Check(v, "vgUArc");
    if (v->flags & vgUInvisible) return;
    vgArc* copy = nullptr;
    // The transform is applied to a copy so the caller's arc is never changed. The copy is freed
    // after both the plotting and drawing paths.
    if (v->transform != nullptr) {
        copy = vgArcCopy(arc);
        vgArcXform(copy, v->transform);
        arc = copy;
    }
    if (v->plotting) {
        if (recording(v)) {
            int32_t p[6];
            // The arc is recorded as 'a' with three points, six integers, taken from vgArcGet3pts.
            vgArcGet3pts(arc, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
            vgU_MetaRecord(v->metafile, 'a', {p[0], p[1], p[2], p[3], p[4], p[5]});
        }
    } else {
        // vgArcDraw receives both the user and region rectangles to map the arc itself, and it
        // calls arcLine for each segment.
        vgArcDraw(arc, &v->user, &v->region, arcLine, v->context);
    }
    if (copy != nullptr) vgArcFree(copy);
}

void vgUInvertRect(vgUViewport* v, const vgRect* r) {
    vgU_Check(v, "vgUInvertRect");
    // Inverting is screen-only, so plotting records nothing.
    if ((v->flags & vgUInvisible) || v->plotting) return;
    if (rotated(v)) {
        int32_t xy[10];
        rotatedCorners(v, r, xy);
        // The XOR raster op and solid device fill style are set around the polygon, then restored
        // in reverse from the returned values. vgU_Poly still chooses fill or frame from v->fill.
        int op = vgDRasterop(v->context, vgRopXor);
        int fill = vgDFillstyle(v->context, vgFillSolid);
        vgU_Poly(v, xy, 5);
        vgDRasterop(v->context, op);
        vgDFillstyle(v->context, fill);
        return;
    }
    vgRect box = *r;
    if (v->transform != nullptr) vgXformBox(v->transform, &box.x1, &box.y1, &box.x2, &box.y2);
    vgU_RectToPixels(v, &box);
    vgDInvertRect(v->context, &box);
}

void vgUEraseRect(vgUViewport* v, const vgRect* r) {
    vgU_Check(v, "vgUEraseRect");
    if ((v->flags & vgUInvisible) || v->plotting) return;
    if (rotated(v)) {
        int32_t xy[10];
        rotatedCorners(v, r, xy);
        // The rotated erase draws in colour 0 with the replace op and solid device fill style, and
        // restores all three afterwards.
        int color = vgDColor(v->context, 0);
        int op = vgDRasterop(v->context, vgRopReplace);
        int fill = vgDFillstyle(v->context, vgFillSolid);
        vgU_Poly(v, xy, 5);
        vgDColor(v->context, color);
        vgDRasterop(v->context, op);
        vgDFillstyle(v->context, fill);
        return;
    }
    vgRect box = *r;
    if (v->transform != nullptr) vgXformBox(v->transform, &box.x1, &box.y1, &box.x2, &box.y2);
    vgU_RectToPixels(v, &box);
    vgDEraseRect(v->context, &box);
}

void vgUScrollRect(vgUViewport* v, const vgRect* r, int32_t dx, int32_t dy) {
    vgU_Check(v, "vgUScrollRect");
    // Scrolling is skipped under a rotating transform, because a rectangle cannot describe the
    // area. The offsets dx and dy are converted to pixels along their own axes.
    if ((v->flags & vgUInvisible) || v->plotting || rotated(v)) return;
    vgRect box = *r;
    if (v->transform != nullptr) vgXformBox(v->transform, &box.x1, &box.y1, &box.x2, &box.y2);
    vgU_RectToPixels(v, &box);
    vgDScrollRect(v->context, &box, vgU_WidthToPixels(v, dx), vgU_HeightToPixels(v, dy));
}

/*
 * ----------------------------------------------------------------------
 * Double polygons
 */

static std::vector<vgUPolyDRec*>* polyDFree;    // destroyed polygons kept for reuse

// The purge routine frees each pooled polygon's point array and record, but keeps the vector
// itself for later use.
static void polyDPurge() {
    if (polyDFree == nullptr) return;
    for (vgUPolyDRec* p : *polyDFree) {
        qxMemFree(p->points);
        qxMemFree(p);
    }
    polyDFree->clear();
}

int vgU_PolyDFreeCount() { return polyDFree == nullptr ? 0 : int(polyDFree->size()); }

vgUPolyDRec* vgUPolyCreateD(int capacity) {
    // A reused polygon keeps its old capacity and point array and ignores the requested capacity.
    // Only its count is reset.
    if (polyDFree != nullptr && !polyDFree->empty()) {
        vgUPolyDRec* p = polyDFree->back();
        polyDFree->pop_back();
        p->count = 0;
        return p;
    }
    // A capacity of zero or less defaults to 20 points, with two doubles stored per point.
    if (capacity <= 0) capacity = 20;
    auto* p = static_cast<vgUPolyDRec*>(qxMemMalloc(sizeof(vgUPolyDRec), "D Polygon"));
    p->count = 0;
    p->capacity = capacity;
    p->points = static_cast<double*>(
        qxMemMalloc(sizeof(double) * 2 * size_t(capacity), "Double Polygon"));
    return p;
}

void vgUPolyAddPointD(vgUPolyDRec* p, double x, double y) {
    // A full array doubles its capacity; for example, the 21st point of a 20-point polygon grows
    // it to 40.
    if (p->count == p->capacity) {
        p->capacity *= 2;
        p->points = static_cast<double*>(
            qxMemRealloc(p->points, sizeof(double) * 2 * size_t(p->capacity), "Double Polygon"));
    }
    p->points[2 * p->count] = x;
    p->points[2 * p->count + 1] = y;
    p->count++;
}

int vgUPolySizeD(const vgUPolyDRec* p) { return p->count; }

// index must be below vgUPolySizeD, since no range is checked.
void vgUPolyGetPointD(const vgUPolyDRec* p, int index, double* x, double* y) {
    *x = p->points[2 * index];
    *y = p->points[2 * index + 1];
}

void vgUPolyResetD(vgUPolyDRec* p) { p->count = 0; }

// Destroying a polygon returns it to the pool instead of freeing it. The pool is created, and its
// purge routine registered, on the first destroy.
void vgUPolyDestroyD(vgUPolyDRec* p) {
    if (polyDFree == nullptr) {
        polyDFree = new std::vector<vgUPolyDRec*>;
        qxAddPurgeRoutine(polyDPurge);
    }
    polyDFree->push_back(p);
}

void vgUPolyPointD(vgUViewport* v, vgUPolyDRec* p, double x, double y) {
    vgU_Check(v, "vgUPolyPointD");
    // Points are stored only while plotting, so on screen this call does nothing.
    if (v->plotting) vgUPolyAddPointD(p, x, y);
}

void vgUPolyD(vgUViewport* v, const vgUPolyDRec* p) {
    vgU_Check(v, "vgUPolyD");
    // Double polygons only produce metafile records; nothing is drawn on screen.
    if (recording(v)) vgU_MetaPolyD(v->metafile, p->points, p->count);
}

/*
 * ----------------------------------------------------------------------
 * Attributes
 */

int vgUColor(vgUViewport* v, int color) {
    vgU_Check(v, "vgUColor");
    // On screen, the device sets the colour and returns the old one.
    if (!v->plotting) return vgDColor(v->context, color);
    // An unchanged colour writes no record. Setting colour 0 stops recording() from writing shapes
    // until another colour is set.
    if (color == v->metaColor) return color;
    if (v->metafile != nullptr) vgU_MetaRecord(v->metafile, 'C', {color});
    int old = v->metaColor;
    v->metaColor = color;
    return old;
}

int vgUColorBackground(vgUViewport* v, int color) {
    vgU_Check(v, "vgUColorBackground");
    // The background colour and raster op are passed to the device in both modes and never
    // recorded.
    return vgDBackground(v->context, color);
}

int vgURasterop(vgUViewport* v, int op) {
    vgU_Check(v, "vgURasterop");
    return vgDRasterop(v->context, op);
}

int vgUFillstyle(vgUViewport* v, int fill) {
    vgU_Check(v, "vgUFillstyle");
    // v->fill is updated in both modes, because the shape code and vgUGetFillstyle read it. On
    // screen, the old value returned is the device's.
    int old = v->fill;
    if (!v->plotting) {
        old = vgDFillstyle(v->context, fill);
    } else if (fill != v->fill && v->metafile != nullptr) {
        vgU_MetaRecord(v->metafile, 'F', {fill});
    }
    v->fill = fill;
    return old;
}

int vgUGetFillstyle(vgUViewport* v) {
    vgU_Check(v, "vgUGetFillstyle");
    return v->fill;
}

static unsigned thicknessToPixels(const vgUViewport* v, int32_t thickness) {
    // Negative pixel widths become 0 before the conversion to unsigned.
    return unsigned(std::max(0, vgU_WidthToPixels(v, thickness)));
}

void vgULineStyle(vgUViewport* v, int pattern, int cap, int join, int32_t thickness,
                  int* oldPattern, int* oldCap, int* oldJoin, int32_t* oldThickness) {
    vgU_Check(v, "vgULineStyle");
    // v->thickness, in user units, is returned and updated in both modes. The device's own
    // previous thickness is not requested.
    if (oldThickness != nullptr) *oldThickness = v->thickness;
    v->thickness = thickness;
    if (!v->plotting) {
        vgDLineStyle(v->context, pattern, cap, join, thicknessToPixels(v, thickness), oldPattern,
                     oldCap, oldJoin, nullptr);
        return;
    }
    if (oldPattern != nullptr) *oldPattern = v->wPattern;
    if (oldCap != nullptr) *oldCap = v->wCap;
    if (oldJoin != nullptr) *oldJoin = v->wJoin;
    // When all four values match the last written style, the function returns without writing a
    // record.
    if (pattern == v->wPattern && cap == v->wCap && join == v->wJoin &&
        thickness == v->wThickness) {
        return;
    }
    if (v->metafile != nullptr) {
        // The record carries the thickness in user units, not pixels.
        vgU_MetaRecord(v->metafile, 'L', {pattern, cap, join, thickness});
    }
    v->wPattern = pattern;
    v->wCap = cap;
    v->wJoin = join;
    v->wThickness = thickness;
}

int vgULinePattern(vgUViewport* v, int pattern) {
    vgU_Check(v, "vgULinePattern");
    // On screen, the device pattern is set directly and the plotted w* fields stay untouched.
    // While plotting, the other three values are taken from the w* fields so only the pattern
    // changes.
    if (!v->plotting) return vgDLinePattern(v->context, pattern);
    int old = v->wPattern;
    vgULineStyle(v, pattern, v->wCap, v->wJoin, v->wThickness, nullptr, nullptr, nullptr,
                 nullptr);
    return old;
}

int vgULineCap(vgUViewport* v, int cap) {
    vgU_Check(v, "vgULineCap");
    if (!v->plotting) return vgDLineCap(v->context, cap);
    int old = v->wCap;
    vgULineStyle(v, v->wPattern, cap, v->wJoin, v->wThickness, nullptr, nullptr, nullptr,
                 nullptr);
    return old;
}

int vgULineJoin(vgUViewport* v, int join) {
    vgU_Check(v, "vgULineJoin");
    if (!v->plotting) return vgDLineJoin(v->context, join);
    int old = v->wJoin;
    vgULineStyle(v, v->wPattern, v->wCap, join, v->wThickness, nullptr, nullptr, nullptr,
                 nullptr);
    return old;
}

int32_t vgULineThickness(vgUViewport* v, int32_t thickness) {
    vgU_Check(v, "vgULineThickness");
    int32_t old = v->thickness;
    if (!v->plotting) {
        // On screen, thickness is converted to pixels for the device, while the previous value
        // returned is in user units.
        vgDLineThickness(v->context, thicknessToPixels(v, thickness));
        v->thickness = thickness;
        return old;
    }
    vgULineStyle(v, v->wPattern, v->wCap, v->wJoin, thickness, nullptr, nullptr, nullptr,
                 nullptr);
    return old;
}

/*
 * ----------------------------------------------------------------------
 * Arrow heads
 */

int vgUArrowSetWidth(vgUViewport* v, int32_t width) {
    vgU_Check(v, "vgUArrowSetWidth");
    // The setters return the previous value. vgUArrow reads arrowWidth and arrowLength in user
    // units and converts them to pixels when drawing.
    return std::exchange(v->arrowWidth, width);
}

int32_t vgUArrowGetWidth(vgUViewport* v) {
    vgU_Check(v, "vgUArrowGetWidth");
    return v->arrowWidth;
}

int vgUArrowSetLength(vgUViewport* v, int32_t length) {
    vgU_Check(v, "vgUArrowSetLength");
    return std::exchange(v->arrowLength, length);
}

int32_t vgUArrowGetLength(vgUViewport* v) {
    vgU_Check(v, "vgUArrowGetLength");
    return v->arrowLength;
}

int vgUArrowSetPoint(vgUViewport* v, int ends) {
    vgU_Check(v, "vgUArrowSetPoint");
    return std::exchange(v->arrowEnds, ends);
}

int vgUArrowGetPoint(vgUViewport* v) {
    vgU_Check(v, "vgUArrowGetPoint");
    return v->arrowEnds;
}

/*
 * ----------------------------------------------------------------------
 * Fill numbering: the older numbering of the fill patterns and the current
 * one, inverse permutations of 1..31.
 */

static const int8_t fillOldToNew[32] = {0,  1,  14, 16, 13, 17, 4,  15, 5,  18, 19,
                                        2,  20, 3,  21, 22, 6,  23, 24, 7,  25, 8,
                                        9,  10, 11, 12, 26, 27, 28, 29, 30, 31};

// Numbers outside 1..31 map to 0, and so does entry 0 of the table.
int vgUFillOld2New(int fill) { return fill >= 1 && fill <= 31 ? fillOldToNew[fill] : 0; }

// The inverse is found by searching the table for the entry that holds fill. For example, new 14
// gives old 2 because fillOldToNew[2] is 14.
int vgUFillNew2Old(int fill) {
    if (fill < 1 || fill > 31) return 0;
    for (int i = 1; i <= 31; i++) {
        if (fillOldToNew[i] == fill) return i;
    }
    return 0;
}
