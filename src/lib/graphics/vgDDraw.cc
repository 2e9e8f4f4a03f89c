// vgDDraw.cc -- device drawing primitives: rectangles and ellipses, erase,
// invert and scroll, the pointer warp and query, and invalidation by a
// synthetic Expose event.

#include "vgDDraw.h"

#include "vgColor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// The part of r inside the clip.  Results: 0 when they do not meet.
static int cutToClip(vgDContext* c, const vgRect* r, vgRect* out) {
    const vgRect& k = c->clip;
    if (k.x1 > k.x2 || k.y1 > k.y2) return 0;
    int32_t x1 = std::max(std::min(r->x1, r->x2), k.x1), x2 = std::min(std::max(r->x1, r->x2), k.x2);
    int32_t y1 = std::max(std::min(r->y1, r->y2), k.y1), y2 = std::min(std::max(r->y1, r->y2), k.y2);
    if (x1 > x2 || y1 > y2) return 0;
    vgSetRect(out, x1, y1, x2, y2);
    return 1;
}

// One XFillRectangle of a rectangle already inside the window.
static void fillCut(vgDContext* c, const vgRect* r) {
    XFillRectangle(c->dpy, c->drawable, c->gc, r->x1, c->window->height - r->y2 - 1,
                   static_cast<unsigned>(r->x2 - r->x1 + 1), static_cast<unsigned>(r->y2 - r->y1 + 1));
}

// Fills and ellipse outlines send pending lines and points first only for
// the raster operations whose result depends on the order.
static void flushForOrder(vgDContext* c) {
    if (c->rasterop == vgRopNand || c->rasterop == vgRopNor || c->rasterop == vgRopNxor) {
        vgDBufferFlush();
    }
}

/*
 * vgDFrameRect --
 *     The outline as four batched lines, each side without its last pixel.
 */
void vgDFrameRect(vgDContext* c,     // context
                  const vgRect* r)   // rectangle, corners included
{
    vgDLine(c, r->x1, r->y1, r->x1, r->y2 - 1);
    vgDLine(c, r->x1, r->y2, r->x2 - 1, r->y2);
    vgDLine(c, r->x2, r->y2, r->x2, r->y1 + 1);
    vgDLine(c, r->x2, r->y1, r->x1 + 1, r->y1);
}

/*
 * vgDFillRect --
 *     Fills the part inside the clip with the colour and pattern; the
 *     pattern Hollow draws the outline.
 */
void vgDFillRect(vgDContext* c,     // context
                 const vgRect* r)   // rectangle, corners included
{
    if (c->fill == vgFillHollow) {
        vgDFrameRect(c, r);
        return;
    }
    flushForOrder(c);
    vgDUpdateFillstyle(c, 1);
    vgRect cut;
    if (!cutToClip(c, r, &cut)) return;
    fillCut(c, &cut);
}

// The box of an ellipse in X coordinates; 0 when it does not fit the 16
// bits of a request (such an arc would be drawn at a wrapped place).
static int ellipseBox(vgDContext* c, int cx, int cy, int rx, int ry, XArc* a) {
    if (rx < 0 || ry < 0) return 0;
    int64_t x = static_cast<int64_t>(cx) - rx;
    int64_t y = static_cast<int64_t>(c->window->height) - (static_cast<int64_t>(cy) + ry) - 1;
    int64_t w = 2 * static_cast<int64_t>(rx), h = 2 * static_cast<int64_t>(ry);
    if (x < SHRT_MIN || x > SHRT_MAX || y < SHRT_MIN || y > SHRT_MAX || w > USHRT_MAX ||
        h > USHRT_MAX) {
        return 0;
    }
    a->x = static_cast<short>(x);
    a->y = static_cast<short>(y);
    a->width = static_cast<unsigned short>(w);
    a->height = static_cast<unsigned short>(h);
    a->angle1 = 0;
    a->angle2 = 23040;
    return 1;
}

/*
 * vgDFillEllipse --
 *     One XFillArc of the ellipse's box; Hollow fills solidly.
 */
void vgDFillEllipse(vgDContext* c,      // context
                    int cx, int cy,     // centre
                    int rx, int ry)     // radii; negative draws nothing
{
    flushForOrder(c);
    vgDUpdateFillstyle(c, 1);
    XArc a;
    if (!ellipseBox(c, cx, cy, rx, ry, &a)) return;
    XFillArc(c->dpy, c->drawable, c->gc, a.x, a.y, a.width, a.height, a.angle1, a.angle2);
}

/*
 * frameCircle --
 *     A circle by midpoint steps, eight symmetric points per step, sent in
 *     requests of up to 1024 points from a local array.
 */
static void frameCircle(vgDContext* c, int cx, int cy, int r) {
    XPoint points[VGD_BATCH];
    int n = 0;
    int64_t h = c->window->height;
    auto put = [&](int64_t px, int64_t py) {
        int64_t xy = h - py - 1;
        if (px < SHRT_MIN || px > SHRT_MAX || xy < SHRT_MIN || xy > SHRT_MAX) return;
        points[n].x = static_cast<short>(px);
        points[n].y = static_cast<short>(xy);
        n++;
    };
    auto send = [&] {
        if (n > 0) XDrawPoints(c->dpy, c->drawable, c->gc, points, n, CoordModeOrigin);
        n = 0;
    };
    auto eight = [&](int64_t x, int64_t y) {
        put(cx + x, cy + y);
        put(cx - x, cy + y);
        put(cx + y, cy + x);
        put(cx - y, cy + x);
        put(cx + y, cy - x);
        put(cx - y, cy - x);
        put(cx + x, cy - y);
        put(cx - x, cy - y);
        if (n >= VGD_BATCH - 8) send();
    };
    int64_t x = 0, y = r, d = 3 - 2 * static_cast<int64_t>(r);
    while (x < y) {
        eight(x, y);
        if (d >= 0) {
            d += 4 * (x - y) + 10;
            y -= 1;
        } else {
            d += 4 * x + 6;
        }
        x += 1;
    }
    if (x == y) eight(x, y);
    send();
}

/*
 * vgDFrameEllipse --
 *     Nearly circular outlines above the display's radius limit point by
 *     point; every other one as one XDrawArc.
 */
void vgDFrameEllipse(vgDContext* c,      // context
                     int cx, int cy,     // centre
                     int rx, int ry)     // radii; negative draws nothing
{
    flushForOrder(c);
    vgDUpdateFillstyle(c, 0);
    int64_t sum = static_cast<int64_t>(rx) + ry;
    if (rx > c->display->largeEllipse && 500 * std::llabs(static_cast<int64_t>(rx) - ry) < sum) {
        frameCircle(c, cx, cy, rx);
        return;
    }
    XArc a;
    if (!ellipseBox(c, cx, cy, rx, ry, &a)) return;
    XDrawArc(c->dpy, c->drawable, c->gc, a.x, a.y, a.width, a.height, a.angle1, a.angle2);
}

/*
 * vgDEraseRect --
 *     Paints the part inside the clip with the background: the window's
 *     own background for index 0, else a fill in that colour that leaves
 *     raster op, pattern and colour as they were.
 */
void vgDEraseRect(vgDContext* c,     // context
                  const vgRect* r)   // rectangle, corners included
{
    vgRect cut;
    if (!cutToClip(c, r, &cut)) return;
    vgDBufferFlush();
    if (c->background == 0) {
        XClearArea(c->dpy, c->drawable, cut.x1, c->window->height - cut.y2 - 1,
                   static_cast<unsigned>(cut.x2 - cut.x1 + 1),
                   static_cast<unsigned>(cut.y2 - cut.y1 + 1), False);
        return;
    }
    int op = vgDRasterop(c, vgRopReplace);
    int fill = vgDFillstyle(c, vgFillSolid);
    int color = vgDColor(c, c->background);
    vgDUpdateFillstyle(c, 1);
    fillCut(c, &cut);
    vgDColor(c, color);
    vgDFillstyle(c, fill);
    vgDRasterop(c, op);
}

/*
 * vgDInvertRect --
 *     Exclusive-ors the part inside the clip with the current colour.
 */
void vgDInvertRect(vgDContext* c,     // context
                   const vgRect* r)   // rectangle, corners included
{
    vgRect cut;
    if (!cutToClip(c, r, &cut)) return;
    vgDBufferFlush();
    int op = vgDRasterop(c, vgRopXor);
    int fill = vgDFillstyle(c, vgFillSolid);
    vgDUpdateFillstyle(c, 1);
    fillCut(c, &cut);
    vgDFillstyle(c, fill);
    vgDRasterop(c, op);
}

/*
 * vgDScrollRect --
 *     Moves the pixels of the rectangle (cut to the clip) by (dx, dy) on
 *     the server and erases the strips of the rectangle left uncovered.
 */
void vgDScrollRect(vgDContext* c,      // context
                   const vgRect* r,    // the pixels to move
                   int dx, int dy)     // by how much (y up)
{
    if (dx == 0 && dy == 0) return;
    vgRect src;
    if (!cutToClip(c, r, &src)) return;
    vgDBufferFlush();
    vgRect moved = src, dst;
    moved.x1 = vgRectSat(static_cast<int64_t>(moved.x1) + dx);
    moved.x2 = vgRectSat(static_cast<int64_t>(moved.x2) + dx);
    moved.y1 = vgRectSat(static_cast<int64_t>(moved.y1) + dy);
    moved.y2 = vgRectSat(static_cast<int64_t>(moved.y2) + dy);
    if (!cutToClip(c, &moved, &dst)) {
        vgDEraseRect(c, &src);
        return;
    }
    int32_t h = c->window->height;
    vgRect from = dst;
    vgOffsetRect(&from, -dx, -dy);
    XCopyArea(c->dpy, c->drawable, c->drawable, c->gc, from.x1, h - from.y2 - 1,
              static_cast<unsigned>(from.x2 - from.x1 + 1), static_cast<unsigned>(from.y2 - from.y1 + 1),
              from.x1 + dx, h - (from.y2 + dy) - 1);
    // The strips of r that dst leaves uncovered: left, right, bottom, top.
    auto strip = [&](bool uncovered, int32_t vgRect::*side, int32_t value) {
        if (!uncovered) return;
        vgRect s = *r;
        s.*side = value;
        vgDEraseRect(c, &s);
    };
    strip(r->x1 < dst.x1, &vgRect::x2, dst.x1 - 1);
    strip(r->x2 > dst.x2, &vgRect::x1, dst.x2 + 1);
    strip(r->y1 < dst.y1, &vgRect::y2, dst.y1 - 1);
    strip(r->y2 > dst.y2, &vgRect::y1, dst.y2 + 1);
}

/*
 * vgDMoveCursor --
 *     Warps the pointer to (x, y) of the window, while it is inside the
 *     window or one of the windows up its chain of parents.
 */
void vgDMoveCursor(vgDWindow* w,     // window
                   int x, int y)     // device coordinates in it
{
    Display* dpy = w->display->dpy;
    int xy = w->height - y - 1;
    XWarpPointer(dpy, w->xid, w->xid, 0, 0, 0, 0, x, xy);
    for (vgDWindow* p = w->parent; p != nullptr; p = p->parent) {
        if (!p->dead) XWarpPointer(dpy, p->xid, w->xid, 0, 0, 0, 0, x, xy);
    }
    XFlush(dpy);
}

/*
 * vgDQueryCursor --
 *     The pointer's position in the window, y turned to device y when the
 *     pointer is on the window's screen.
 * Results:
 *     False when the pointer is on another screen.
 */
int vgDQueryCursor(vgDWindow* w,     // window
                   int* x, int* y)   // out: the pointer in it
{
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    Bool same = XQueryPointer(w->display->dpy, w->xid, &root, &child, &rx, &ry, &wx, &wy, &mask);
    *x = wx;
    *y = same ? w->height - wy - 1 : wy;
    return same;
}

/*
 * vgDInvalidateRect --
 *     Sends the window a synthetic Expose of the rectangle; the loop hands
 *     it to the expose handler like one made by the server.
 */
void vgDInvalidateRect(vgDWindow* w,       // window
                       const vgRect* r)    // area to redraw
{
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xexpose.type = Expose;
    e.xexpose.display = w->display->dpy;
    e.xexpose.window = w->xid;
    e.xexpose.x = r->x1;
    e.xexpose.y = w->height - r->y2 - 1;
    e.xexpose.width = r->x2 - r->x1 + 1;
    e.xexpose.height = r->y2 - r->y1 + 1;
    e.xexpose.count = 0;
    XSendEvent(w->display->dpy, w->xid, False, 0, &e);
}
