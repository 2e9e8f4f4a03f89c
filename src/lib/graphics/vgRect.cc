// vgRect.cc -- integer rectangles: their operations, the typespec vgRectVT
// with its text form, mapping between frames, fitting to an aspect ratio,
// and the enumeration vgAlignVT.

#include "vgRect.h"

#include "vgScan.h"
#include "vcoreMsg.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxSprintf.h"

#include <algorithm>
#include <cmath>

static const char* const rectAlignNames[vgAlignCount] = {
    "None",        "UpperLeft",    "MiddleLeft",  "LowerLeft",   "UpperCenter",
    "MiddleCenter", "LowerCenter", "UpperRight", "MiddleRight", "LowerRight"};
static const qxTypeEnumParams rectAlignParams = {vgAlignCount, rectAlignNames};
constinit qxTypespec vgAlignTS = {"vgAlignVT", &qxEnumTB, &rectAlignParams, 1};

int32_t vgRectSat(int64_t value) {
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
}

int32_t vgRectClamp16(int32_t value) {
    return std::clamp(value, int32_t(-32768), int32_t(32767));
}

// Orders the two corners of r.
static void rectOrder(vgRect* r) {
    if (r->x1 > r->x2) std::swap(r->x1, r->x2);
    if (r->y1 > r->y2) std::swap(r->y1, r->y2);
}

// Ordinary failure of the tool "vcore" without a message number.
[[noreturn]] static void rectFail(const char* text) {
    qxExThrow2(qxExFailed, "vcore", qxErrSevError, text);
}

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

/*
 * vgRectAlloc --
 *     A new rectangle record; its contents are undefined.
 */
vgRect* vgRectAlloc() {
    return static_cast<vgRect*>(qxMemFlAlloc(sizeof(vgRect), "Rect"));
}

/*
 * vgRectCopy --
 *     A new record with the four values of r.
 */
vgRect* vgRectCopy(const vgRect* r) {
    vgRect* copy = vgRectAlloc();
    *copy = *r;
    return copy;
}

void vgRectFree(vgRect* r) {
    if (r != nullptr) qxMemFlFree(r, sizeof(vgRect));
}

/*
 * ----------------------------------------------------------------------
 * Operations
 * ----------------------------------------------------------------------
 */

/*
 * vgSetRect --
 *     Sets r from two corners, ordering them.
 */
void vgSetRect(vgRect* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    *r = {x1, y1, x2, y2};
    rectOrder(r);
}

/*
 * vgDupRect --
 *     Copies the four values as they are.
 */
void vgDupRect(const vgRect* source, vgRect* destination) {
    *destination = *source;
}

int vgEqualRect(const vgRect* a, const vgRect* b) {
    return a->x1 == b->x1 && a->y1 == b->y1 && a->x2 == b->x2 && a->y2 == b->y2;
}

/*
 * vgRectIntersects --
 *     True when the rectangles overlap or touch.
 */
int vgRectIntersects(const vgRect* a, const vgRect* b) {
    return a->x1 <= b->x2 && b->x1 <= a->x2 && a->y1 <= b->y2 && b->y1 <= a->y2;
}

/*
 * vgInceptRect --
 *     The intersection of a and b into out, each pair of values ordered
 *     (so out is the gap between them when they do not meet).
 * Results:
 *     vgRectIntersects (a, b).
 */
int vgInceptRect(const vgRect* a, const vgRect* b, vgRect* out) {
    int meets = vgRectIntersects(a, b);
    vgSetRect(out, std::max(a->x1, b->x1), std::max(a->y1, b->y1), std::min(a->x2, b->x2),
              std::min(a->y2, b->y2));
    return meets;
}

/*
 * vgMaxRect --
 *     The bounding rectangle of a and b into out.
 */
void vgMaxRect(const vgRect* a, const vgRect* b, vgRect* out) {
    *out = {std::min(a->x1, b->x1), std::min(a->y1, b->y1), std::max(a->x2, b->x2),
            std::max(a->y2, b->y2)};
}

/*
 * vgInsetRect --
 *     Moves each side inwards by dx or dy (negative values grow r), then
 *     orders the corners.
 */
void vgInsetRect(vgRect* r, int32_t dx, int32_t dy) {
    *r = {vgRectSat(int64_t(r->x1) + dx), vgRectSat(int64_t(r->y1) + dy),
          vgRectSat(int64_t(r->x2) - dx), vgRectSat(int64_t(r->y2) - dy)};
    rectOrder(r);
}

/*
 * vgOffsetRect --
 *     Moves r by (dx, dy).
 */
void vgOffsetRect(vgRect* r, int32_t dx, int32_t dy) {
    *r = {vgRectSat(int64_t(r->x1) + dx), vgRectSat(int64_t(r->y1) + dy),
          vgRectSat(int64_t(r->x2) + dx), vgRectSat(int64_t(r->y2) + dy)};
}

/*
 * vgScaleRect --
 *     Multiplies each value by numerator / denominator, truncating, then
 *     orders the corners.
 * Side effects:
 *     A zero denominator is an ordinary failure; r is unchanged.
 */
void vgScaleRect(vgRect* r, int32_t numerator, int32_t denominator) {
    if (denominator == 0) rectFail("vgScaleRect: the denominator is 0");
    auto scale = [&](int32_t v) { return vgRectSat(int64_t(v) * numerator / denominator); };
    *r = {scale(r->x1), scale(r->y1), scale(r->x2), scale(r->y2)};
    rectOrder(r);
}

int vgXYInRect(int32_t x, int32_t y, const vgRect* r) {
    return r->x1 <= x && x <= r->x2 && r->y1 <= y && y <= r->y2;
}

/*
 * vgRectObscures --
 *     True when a contains b.
 */
int vgRectObscures(const vgRect* a, const vgRect* b) {
    return a->x1 <= b->x1 && a->y1 <= b->y1 && a->x2 >= b->x2 && a->y2 >= b->y2;
}

/*
 * vgDistanceSquared --
 *     The squared distance of two points, saturated into 32 bits.
 */
int32_t vgDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double dx = double(x2) - x1, dy = double(y2) - y1;
    double d = dx * dx + dy * dy;
    return d >= 2147483647.0 ? INT32_MAX : int32_t(d);
}

/*
 * ----------------------------------------------------------------------
 * Mapping and aspect
 * ----------------------------------------------------------------------
 */

// One coordinate from the range [f1, f2] onto [t1, t2], rounding half
// away from zero; a range of extent 0 counts as extent 1.
static int32_t mapOne(int32_t v, int32_t f1, int32_t f2, int32_t t1, int32_t t2) {
    int64_t w = int64_t(f2) - f1;
    if (w == 0) w = 1;
    __int128 mapped = t1 + vgRect_MulDivRound(int64_t(v) - f1, int64_t(t2) - t1, w);
    return mapped < INT32_MIN ? INT32_MIN : mapped > INT32_MAX ? INT32_MAX : int32_t(mapped);
}

/*
 * vgMapXY --
 *     Maps a point from the frame of one rectangle to another's.
 * Side effects:
 *     The point is first clamped to 16 bits; then replaced by its image.
 */
void vgMapXY(int32_t* x,              // in/out
             int32_t* y,              // in/out
             const vgRect* from,      // frame of the point
             const vgRect* to)        // frame of its image
{
    *x = vgRectClamp16(*x);
    *y = vgRectClamp16(*y);
    *x = mapOne(*x, from->x1, from->x2, to->x1, to->x2);
    *y = mapOne(*y, from->y1, from->y2, to->y1, to->y2);
}

/*
 * vgMapRect --
 *     Maps both corners as points; the corners are not reordered.
 */
void vgMapRect(vgRect* r, const vgRect* from, const vgRect* to) {
    vgMapXY(&r->x1, &r->y1, from, to);
    vgMapXY(&r->x2, &r->y2, from, to);
}

// A double truncated into 64 bits, saturating (NaN counts as the top).
static int64_t truncSat64(double v) {
    if (v >= -9.2e18 && v <= 9.2e18) return int64_t(v);
    return v < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
}

// Grows the range [*lo, *hi] so that it holds want values: the odd value
// goes to the top.
static void growTo(int32_t* lo, int32_t* hi, double want) {
    int64_t need = truncSat64(want + 0.5) - (int64_t(*hi) - *lo + 1);
    *hi = vgRectSat(int64_t(*hi) + (need + 1) / 2);
    *lo = vgRectSat(int64_t(*lo) - need / 2);
}

/*
 * vgMatchAspect --
 *     Grows r along one axis so that its extents keep the ratio of the
 *     unit sizes.
 * Results:
 *     The two scales (extent / unit) in *xScale and *yScale.
 * Side effects:
 *     A unit that is not a positive finite number is an ordinary failure.
 */
void vgMatchAspect(vgRect* r,           // in/out
                   double xUnit,        // size of one x unit
                   double yUnit,        // size of one y unit
                   double* xScale,      // out
                   double* yScale)      // out
{
    if (!(xUnit > 0 && std::isfinite(xUnit) && yUnit > 0 && std::isfinite(yUnit))) {
        rectFail(qxSprintfStatic("vgMatchAspect: the units %g and %g are not positive sizes",
                                 xUnit, yUnit));
    }
    double sx = (double(r->x2) - r->x1 + 1) / xUnit;
    double sy = (double(r->y2) - r->y1 + 1) / yUnit;
    if (sx > sy) {
        growTo(&r->y1, &r->y2, yUnit * sx);
        sy = (double(r->y2) - r->y1) / yUnit;
    } else if (sy > sx) {
        growTo(&r->x1, &r->x2, xUnit * sy);
        sx = (double(r->x2) - r->x1) / xUnit;
    }
    *xScale = sx;
    *yScale = sy;
}

/*
 * ----------------------------------------------------------------------
 * The text form and the typespec
 * ----------------------------------------------------------------------
 */

void vgRectFormat(const vgRect* r, qxTypeEmitProc emit, void* context) {
    if (r != nullptr) emit(context, qxSprintfStatic("%d,%d,%d,%d", r->x1, r->y1, r->x2, r->y2));
}

// The framework's message file, opened once and kept.
static void rectOpenMessages() {
    static qxMsgFileHandle* handle;
    if (handle == nullptr) handle = qxMsgFileOpen("vcore", "vcore", nullptr, "5.0.0", nullptr);
}

/*
 * vgRectParse --
 *     Reads "x1,y1,x2,y2" into a new record, the values as they are.
 * Side effects:
 *     Any other text is message 1300 of "vcore".
 */
vgRect* vgRectParse(const char* text) {
    vgRect r;
    if (vgScan(text, "%d,%d,%d,%d", &r.x1, &r.y1, &r.x2, &r.y2) != 4) {
        rectOpenMessages();
        qxExThrowBuild(qxExFailed, nullptr, "vcore", VCORE_RECT_INVALID,
                       text != nullptr ? text : "");
    }
    return vgRectCopy(&r);
}

static void rectParse(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgRectParse(text));
}

static const qxTypePtrEmitOps rectOps = {qxTypeAdapt<vgRectFormat>, qxTypeAdapt<vgRectCopy>,
                                         qxTypeAdapt<vgRectFree>, rectParse};
constinit qxTypespec vgRectTS = {"vgRectVT", &qxPointer4TB, &rectOps, 1};
