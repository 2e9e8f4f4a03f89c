// vgUViewport.cc -- viewports: life, mapping, clipping, the transform stack,
// the pointer, invalidation and the point grid.

#include "vgUViewport.h"

#include "vgDDraw.h"
#include "vgUMeta.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <algorithm>

// The two names are the script names of the enumeration's values, and aspectParams gives their
// count as 2.
static const char* const aspectNames[] = {"MatchAspectRatio", "OneToOne"};
static const qxTypeEnumParams aspectParams = {2, aspectNames};
constinit qxTypespec vgUAspectTS = {"vgUAspectVT", &qxEnumTB, &aspectParams, 1};

static void viewportFormat(qxWord value, qxTypeEmitProc emit, void* context) {
    // Formatting a destroyed viewport fails the check; a live one prints only the word "Viewport".
    vgU_Check(reinterpret_cast<vgUViewport*>(value), "output_viewport");
    emit(context, "Viewport");
}
// Copying a script value shares the one viewport and raises its reference count; freeing a value
// drops one reference.
static qxWord viewportCopy(qxWord value) {
    return reinterpret_cast<qxWord>(vgUCopyViewport(reinterpret_cast<vgUViewport*>(value)));
}
static void viewportFree(qxWord value) {
    vgUFreeViewport(reinterpret_cast<vgUViewport*>(value));
}
static const qxTypePtrEmitOps viewportOps = {viewportFormat, viewportCopy, viewportFree, nullptr};
constinit qxTypespec vgUViewportTS = {"vgUViewportT", &qxPointer4TB, &viewportOps, 1};

// The exception message names the function that was called on the destroyed viewport.
void vgU_CheckFailed(const char* name) {
    qxExThrow2(qxExFailed, "vcore", qxErrSevError,
               qxStrCat("Invalid usage of destroyed viewport in ", name));
}

/*
 * ----------------------------------------------------------------------
 * Rectangle rules
 */

void vgU_RectToPixels(const vgUViewport* v, vgRect* r) {
    // x values go through vgU_PointRule and y values through vgU_RectYRule, mapping user
    // coordinates onto the region; vgU_RectToUser below uses the same rules with the two
    // rectangles exchanged.
    const vgRect& u = v->user;
    const vgRect& p = v->region;
    r->x1 = vgU_PointRule(r->x1, u.x1, u.x2, p.x1, p.x2);
    r->x2 = vgU_PointRule(r->x2, u.x1, u.x2, p.x1, p.x2);
    r->y1 = vgU_RectYRule(r->y1, u.y1, u.y2, p.y1, p.y2);
    r->y2 = vgU_RectYRule(r->y2, u.y1, u.y2, p.y1, p.y2);
}

void vgU_RectToUser(const vgUViewport* v, vgRect* r) {
    const vgRect& u = v->user;
    const vgRect& p = v->region;
    r->x1 = vgU_PointRule(r->x1, p.x1, p.x2, u.x1, u.x2);
    r->x2 = vgU_PointRule(r->x2, p.x1, p.x2, u.x1, u.x2);
    r->y1 = vgU_RectYRule(r->y1, p.y1, p.y2, u.y1, u.y2);
    r->y2 = vgU_RectYRule(r->y2, p.y1, p.y2, u.y1, u.y2);
}

/*
 * ----------------------------------------------------------------------
 * Life
 */

// Widens the user rectangle so that user units per inch are equal on both
// axes of the region.
static void matchAspect(vgUViewport* v) {
    double xres = 0, yres = 0;
    vgDResolution(v->window->display, &xres, &yres);
    // Each size counts both edge pixels and is turned into inches by the display resolution; for
    // example a region 0 to 99 at 100 pixels per inch is 1 inch wide.
    double w = (double(v->region.x2) - v->region.x1 + 1) / xres;
    double h = (double(v->region.y2) - v->region.y1 + 1) / yres;
    // The test also stops on a NaN size, since every comparison with NaN is false.
    if (!(w > 0) || !(h > 0)) return;   // an empty region has no aspect
    double xs = 0, ys = 0;
    vgMatchAspect(&v->user, w, h, &xs, &ys);
}

// The stroke mapping: user units to pixels, in doubles.  An axis of zero
// extent keeps the last finite values.
static void strokeReframe(vgUViewport* v) {
    // Scale is region span over user span, offset maps user.x1 onto region.x1; worked: user 0 to
    // 1000 on region 0 to 500 gives sx 0.5 and tx 0.
    double ux = double(v->user.x2) - v->user.x1, uy = double(v->user.y2) - v->user.y1;
    double sx = v->stroke->xScale, tx = v->stroke->xOffset;
    double sy = v->stroke->yScale, ty = v->stroke->yOffset;
    if (ux != 0) {
        sx = (double(v->region.x2) - v->region.x1) / ux;
        tx = v->region.x1 - v->user.x1 * sx;
    }
    if (uy != 0) {
        sy = (double(v->region.y2) - v->region.y1) / uy;
        ty = v->region.y1 - v->user.y1 * sy;
    }
    vgStkReframe(v->stroke, sx, tx, sy, ty);
}

// The stroke engine calls this for each segment, with the viewport's drawing context as arg, so
// stroke text is drawn as ordinary lines.
static void strokeLine(void* arg, int x1, int y1, int x2, int y2) {
    vgDLine(static_cast<vgDContext*>(arg), x1, y1, x2, y2);
}

vgStkContext* vgU_StrokeContext(vgUViewport* v) {
    // The stroke context is created on first use, mapped to the current user rectangle and
    // switched to user-space coordinates; later reframes remap it only once it exists.
    if (v->stroke == nullptr) {
        v->stroke = vgStkCreateContext(strokeLine, v->context);
        strokeReframe(v);
        vgStkUserspace(v->stroke, 1);
    }
    return v->stroke;
}

/*
 * vgUCreateViewport --
 *     A viewport over region of w, showing user.
 */
vgUViewport* vgUCreateViewport(vgDWindow* w, const vgRect* region, const vgRect* user,
                               int aspect) {
    // qxMemCalloc zeroes every field, so the flags, transform stack, stroke context, plotting
    // state and metafile all start empty.
    auto* v = static_cast<vgUViewport*>(qxMemCalloc(1, sizeof(vgUViewport), "Viewport"));
    v->window = w;
    v->context = vgDCreateContext(w);
    v->region = *region;
    v->visible = *region;
    v->user = *user;
    v->aspect = aspect;
    // The aspect is matched before the clip is set, so the clip starts from the widened user
    // rectangle.
    if (aspect == vgUMatchAspectRatio) matchAspect(v);
    v->stkWidth = v->stkHeight = 10;
    v->wThickness = 1;
    // The -1 values make the first metafile write of color, font and stroke size always happen,
    // and a metaColor of -1 leaves recording() enabled.
    v->metaColor = -1;
    v->wFont = -1;
    v->wStkWidth = v->wStkHeight = -1;
    v->refCount = 1;
    v->arrowWidth = v->arrowLength = 10;
    v->arrowEnds = vgArrowPoint2;
    // vgUClip sets vgUClipSet and applies the user rectangle; clearing the flag afterwards makes
    // later vgUDoTheClip calls reset the clip to the user rectangle, so it follows reframes until
    // a script calls vgUClip itself.
    v->clip = v->user;
    vgRect u = v->user;
    vgUClip(v, &u, nullptr);
    vgUDoTheClip(v);
    v->flags &= uint8_t(~vgUClipSet);
    return v;
}

// The pointers are cleared after release, so a second call finds nothing left to destroy.
static void releaseContexts(vgUViewport* v) {
    if (v->stroke != nullptr) vgStkDestroyContext(v->stroke);
    v->stroke = nullptr;
    if (v->context != nullptr) vgDDestroyContext(v->context);
    v->context = nullptr;
}

// The last reference frees the memory; contexts are released here only if vgUDestroyViewport has
// not already done so, and the whole transform stack is popped first.
static void dropReference(vgUViewport* v) {
    if (--v->refCount > 0) return;
    if (!(v->flags & vgUDestroyed)) releaseContexts(v);
    while (v->transform != nullptr) v->transform = vgXformPop(v->transform);
    qxMemFree(v);
}

void vgUDestroyViewport(vgUViewport* v) {
    // The contexts go at once even while other references remain; from then on every checked
    // function fails on this viewport, while the memory lives until the last reference is dropped.
    if (!(v->flags & vgUDestroyed)) {
        releaseContexts(v);
        v->flags |= vgUDestroyed;
    }
    dropReference(v);
}

// Copies share the same object, so a change through one reference is seen through all of them.
vgUViewport* vgUCopyViewport(vgUViewport* v) {
    v->refCount++;
    return v;
}

void vgUFreeViewport(vgUViewport* v) { dropReference(v); }

void vgUReframeViewport(vgUViewport* v, const vgRect* region, const vgRect* user) {
    vgU_Check(v, "vgUReframeViewport");
    if (region != nullptr) {
        // A new region also resets the visible rectangle, undoing any earlier vgUSetVisible or
        // vgUSetInvisible.
        v->region = *region;
        v->visible = *region;
    }
    if (user != nullptr) v->user = *user;
    if (v->aspect == vgUMatchAspectRatio) matchAspect(v);
    // Without a stroke context there is nothing to remap; vgU_StrokeContext maps a new one when it
    // creates it.
    if (v->stroke != nullptr) strokeReframe(v);
    vgUDoTheClip(v);
}

vgRect* vgURegion(vgUViewport* v) {
    vgU_Check(v, "vgURegion");
    // The pointer is into the viewport and stays valid only while the viewport's memory does; the
    // script functions return a copy instead.
    return &v->region;
}

vgRect* vgUUser(vgUViewport* v) {
    vgU_Check(v, "vgUUser");
    return &v->user;
}

/*
 * ----------------------------------------------------------------------
 * Clipping and visibility
 */

void vgUSetVisible(vgUViewport* v, const vgRect* r) {
    vgU_Check(v, "vgUSetVisible");
    // While plotting, the visible rectangle is left as it is.
    if (v->plotting) return;
    v->visible = *r;
    vgUDoTheClip(v);
}

void vgUSetInvisible(vgUViewport* v) {
    vgU_Check(v, "vgUSetInvisible");
    // The visible rectangle is set to -1 on every side before the clip is recomputed.
    vgSetRect(&v->visible, -1, -1, -1, -1);
    vgUDoTheClip(v);
}

void vgUClip(vgUViewport* v, const vgRect* clip, vgRect* old) {
    vgU_Check(v, "vgUClip");
    // The flag is set even when clip is null or misses the user rectangle; in the latter case the
    // old clip stays and no re-clipping happens.
    v->flags |= vgUClipSet;
    if (old != nullptr) *old = v->clip;
    if (clip == nullptr) return;
    vgRect cut;
    if (!vgInceptRect(clip, &v->user, &cut)) return;
    v->clip = cut;
    vgUDoTheClip(v);
}

void vgUDoTheClip(vgUViewport* v) {
    vgU_Check(v, "vgUDoTheClip");
    // Without an explicit clip the clip rectangle follows the user rectangle.
    if (!(v->flags & vgUClipSet)) v->clip = v->user;
    vgRect pixels = v->clip;
    vgU_RectToPixels(v, &pixels);
    vgRect cut;
    // When the clip in pixels does not meet the visible rectangle the viewport becomes invisible
    // and the device clip is left as it was; drawing functions then return early.
    if (!vgInceptRect(&pixels, &v->visible, &cut)) {
        v->flags |= vgUInvisible;
        return;
    }
    // On the window, or with no explicit clip, the pixel intersection becomes the device clip;
    // while plotting with an explicit clip a "W" record is written instead, only when the clip in
    // user units differs from the one last written.
    if (!v->plotting || !(v->flags & vgUClipSet)) {
        vgDClip(v->context, &cut, nullptr);
    } else {
        vgRect visible = v->visible;
        vgU_RectToUser(v, &visible);
        vgRect written;
        if (vgInceptRect(&v->clip, &visible, &written) && !vgEqualRect(&written, &v->wClip)) {
            if (v->metafile != nullptr) {
                vgU_MetaRecord(v->metafile, 'W', {written.x1, written.y1, written.x2, written.y2});
            }
            v->wClip = written;
        }
    }
    // The invisible flag is cleared only here, when the intersection is not empty.
    v->flags &= uint8_t(~vgUInvisible);
}

/*
 * ----------------------------------------------------------------------
 * Conversions
 */

void vgUPixelToUser(vgUViewport* v, int32_t* x, int32_t* y) {
    // Both values are clamped to 16 bits before mapping from the region to the user rectangle.
    vgU_Check(v, "vgUPixelToUser");
    *x = vgRectClamp16(*x);
    *y = vgRectClamp16(*y);
    *x = vgU_PointRule(*x, v->region.x1, v->region.x2, v->user.x1, v->user.x2);
    *y = vgU_PointRule(*y, v->region.y1, v->region.y2, v->user.y1, v->user.y2);
}

void vgUUserToPixel(vgUViewport* v, int32_t* x, int32_t* y) {
    vgU_Check(v, "vgUUserToPixel");
    *x = vgRectClamp16(*x);
    *y = vgRectClamp16(*y);
    *x = vgU_UxToPx(v, *x);
    *y = vgU_UyToPy(v, *y);
}

void vgUPixelToUserRect(vgUViewport* v, vgRect* r) {
    vgU_Check(v, "vgUPixelToUserRect");
    vgU_RectToUser(v, r);
}

void vgUUserToPixelRect(vgUViewport* v, vgRect* r) {
    vgU_Check(v, "vgUserToPixelRect");
    vgU_RectToPixels(v, r);
}

void vgUMagnification(vgUViewport* v, double* x, double* y) {
    vgU_Check(v, "vgUMagnification");
    // Worked: user 0 to 1000 over region 0 to 500 gives a magnification of 2.0; a region of zero
    // extent on an axis gives 0 for that axis.
    double rx = double(v->region.x2) - v->region.x1, ry = double(v->region.y2) - v->region.y1;
    *x = rx == 0 ? 0 : (double(v->user.x2) - v->user.x1) / rx;
    *y = ry == 0 ? 0 : (double(v->user.y2) - v->user.y1) / ry;
}

vgDContext* vgUGraphicsContext(vgUViewport* v) {
    vgU_Check(v, "vgUGraphicsContext");
    return v->context;
}

vgStkContext* vgUStrokeContext(vgUViewport* v) {
    vgU_Check(v, "vgUStrokeContext");
    // Unlike vgU_StrokeContext, this does not create the stroke context, so it returns null until
    // stroke text has been used.
    return v->stroke;
}

/*
 * ----------------------------------------------------------------------
 * The transform stack
 */

void vgUPushXform(vgUViewport* v, const vgXform* x) {
    vgU_Check(v, "vgUPushXform");
    // vgXformPush returns the new top of the stack, which replaces the viewport's pointer.
    v->transform = vgXformPush(v->transform, x);
}

void vgUPopXform(vgUViewport* v) {
    vgU_Check(v, "vgUPopXform");
    v->transform = vgXformPop(v->transform);
}

// No destroyed check is made here; a null result means the stack is empty.
vgXform* vgUXform(vgUViewport* v) { return v->transform; }

vgXform** vgUXformStackPtr(vgUViewport* v) {
    vgU_Check(v, "vgUXformStackPtr");
    return &v->transform;
}

void vgUXformBox(vgUViewport* v, vgRect* r) {
    vgU_Check(v, "vgXformBox");
    // The rectangle is changed in place, and stays unchanged when the stack is empty.
    if (v->transform != nullptr) vgXformBox(v->transform, &r->x1, &r->y1, &r->x2, &r->y2);
}

/*
 * ----------------------------------------------------------------------
 * Pointer and invalidation
 */

void vgUMoveCursor(vgUViewport* v, int32_t x, int32_t y) {
    vgU_Check(v, "vgUMoveCursor");
    if (v->flags & vgUInvisible) return;
    // The point goes through the transform stack, then from user coordinates to pixels.
    if (v->transform != nullptr) vgXformPoint(v->transform, &x, &y);
    vgDMoveCursor(v->window, vgU_UxToPx(v, x), vgU_UyToPy(v, y));
}

void vgUMoveCursorDelta(vgUViewport* v, int32_t dx, int32_t dy) {
    vgU_Check(v, "vgUMoveCursorDelta");
    if (v->flags & vgUInvisible) return;
    int px = 0, py = 0;
    // If the pointer cannot be queried it is not moved; otherwise its pixel position is turned
    // into user units, moved by the delta with saturation, and turned back, without the transform
    // stack.
    if (!vgDQueryCursor(v->window, &px, &py)) return;
    int32_t x = vgU_PointRule(px, v->region.x1, v->region.x2, v->user.x1, v->user.x2);
    int32_t y = vgU_PointRule(py, v->region.y1, v->region.y2, v->user.y1, v->user.y2);
    x = vgRectSat(int64_t(x) + dx);
    y = vgRectSat(int64_t(y) + dy);
    vgDMoveCursor(v->window, vgU_UxToPx(v, x), vgU_UyToPy(v, y));
}

int vgUQueryCursor(vgUViewport* v, int32_t* x, int32_t* y) {
    vgU_Check(v, "vgUQueryCursor");
    int px = 0, py = 0;
    // On failure x and y are left as they were.
    if (!vgDQueryCursor(v->window, &px, &py)) return 0;
    *x = vgU_PointRule(px, v->region.x1, v->region.x2, v->user.x1, v->user.x2);
    *y = vgU_PointRule(py, v->region.y1, v->region.y2, v->user.y1, v->user.y2);
    return 1;
}

void vgUInvalidateRect(vgUViewport* v, const vgRect* r) {
    vgU_Check(v, "vgUInvalidateRect");
    if (v->flags & vgUInvisible) return;
    vgRect box = *r;
    // The box goes through the transform stack, then to pixels, before the window is asked to
    // redraw it.
    if (v->transform != nullptr) vgXformBox(v->transform, &box.x1, &box.y1, &box.x2, &box.y2);
    vgU_RectToPixels(v, &box);
    vgDInvalidateRect(v->window, &box);
}

/*
 * ----------------------------------------------------------------------
 * The point grid
 */

enum { gridRows = 100 };

// The grid's own conversion: (v - u1) * (p2 - p1) + du / 2, over du.
static int32_t gridMap(int64_t v, int32_t u1, int32_t u2, int32_t p1, int32_t p2) {
    // Adding du / 2 before the division rounds to the nearest pixel for a positive du; worked: v
    // 5, user 0 to 10, region 0 to 99 gives (5 * 99 + 5) / 10 = 50.
    int64_t du = int64_t(u2) - u1;
    return vgRectSat(p1 + ((v - u1) * (int64_t(p2) - p1) + du / 2) / du);
}

/*
 * vgUDrawGrid --
 *     Points at every step of the clip rectangle (widened by a step at each
 *     end).  Nothing for rows closer than 10 pixels or 100 rows and more, nor
 *     for a user rectangle of zero width or height.
 */
void vgUDrawGrid(vgUViewport* v, int32_t xStep, int32_t yStep, int32_t xOffset, int32_t yOffset,
                 int32_t xShift, int32_t yShift) {
    vgU_Check(v, "vgUDrawGrid");
    if ((v->flags & vgUInvisible) || v->plotting) return;
    if (xStep <= 0 || yStep <= 0) return;
    // This keeps du in gridMap from being zero.
    if (v->user.x2 == v->user.x1 || v->user.y2 == v->user.y1) return;
    vgRect area = v->visible;
    vgU_RectToUser(v, &area);
    area.x1--, area.y1--, area.x2++, area.y2++;
    int64_t rows = (int64_t(area.y2) - area.y1 + 1) / yStep;
    // Worked: a region 0 to 499 pixels high with a widened area 1000 units high and yStep 50 gives
    // 20 rows, and 21 * 10 = 210 < 499 draws; with yStep 20 it gives 50 rows, and 510 >= 499 draws
    // nothing.
    if (rows + 1 >= gridRows || (rows + 1) * 10 >= int64_t(v->region.y2) - v->region.y1) return;
    const vgRect& c = v->clip;
    // c.x1 - c.x1 % xStep moves c.x1 toward zero to a multiple of the step, then the offset is
    // added, and a value below c.x1 moves up a step; worked: c.x1 23, step 10, offset 0 gives 20,
    // then 30; c.x1 -23 gives -20.
    int64_t firstX = xOffset + (c.x1 - int64_t(c.x1) % xStep);
    if (firstX < c.x1) firstX += xStep;
    int64_t firstY = yOffset + (c.y1 - int64_t(c.y1) % yStep);
    if (firstY < c.y1) firstY += yStep;
    // The row positions are mapped once, at most gridRows of them, with the pixel shift added
    // after mapping, and reused for every column.
    int32_t ys[gridRows];
    int n = 0;
    // The rows run from one step before the first grid line to one step past the clip's bottom
    // edge.
    for (int64_t y = firstY - yStep; y <= int64_t(c.y2) + yStep && n < gridRows; y += yStep) {
        ys[n++] = vgRectSat(int64_t(yShift) + gridMap(y, v->user.y1, v->user.y2, v->region.y1,
                                                      v->region.y2));
    }
    // Columns cover the same widened range, and each column draws a point at every stored row.
    for (int64_t x = firstX - xStep; x <= int64_t(c.x2) + xStep; x += xStep) {
        int32_t px = vgRectSat(int64_t(xShift) +
                               gridMap(x, v->user.x1, v->user.x2, v->region.x1, v->region.x2));
        for (int i = 0; i < n; i++) vgDPoint(v->context, px, ys[i]);
    }
}
