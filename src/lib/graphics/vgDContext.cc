// vgDContext.cc -- drawing contexts: creation with the default attributes,
// the setters with their no-change rule, the stipples and dash lists, and
// the two process-wide batches of lines and points.

#include "vgDContext.h"

#include "vgColor.h"
#include "vgDFont.h"

#include "qxDlist.h"
#include "qxMem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

/*
 * ----------------------------------------------------------------------
 * Typespecs
 * ----------------------------------------------------------------------
 */

static const char* const ropNames[] = {"Replace", "Or", "Xor", "Nand", "Nrep", "Nor", "Nxor", "And"};
static const char* const fillNames[] = {"Hollow", "Solid",  "Diagdn1", "Diagup2", "Grey08", "Diagdn2",
                                        "Diagup1", "Horiz", "Vert",    "Grid2",   "Grid1",  "X2",
                                        "X1",      "Grey50", "Grey92", "Grey04"};
static const char* const patternNames[] = {"Solid", "Dash", "Center", "Phantom", "BigDash",
                                           "Dot", "DashDot", "MedDash"};
static const char* const capNames[] = {"Butt", "Round", "Projecting", "NotLast"};
static const char* const joinNames[] = {"Miter", "Round", "Bevel"};
static const qxTypeEnumParams ropParams = {8, ropNames};
static const qxTypeEnumParams fillParams = {16, fillNames};
static const qxTypeEnumParams patternParams = {8, patternNames};
static const qxTypeEnumParams capParams = {4, capNames};
static const qxTypeEnumParams joinParams = {3, joinNames};
constinit qxTypespec vgRasteropTS = {"vgRasteropVT", &qxEnumTB, &ropParams, 1};
constinit qxTypespec vgFillTS = {"vgFillVT", &qxEnumTB, &fillParams, 1};
constinit qxTypespec vgLinePatternTS = {"vgLinePatternVT", &qxEnumTB, &patternParams, 1};
constinit qxTypespec vgLineCapTS = {"vgLineCapVT", &qxEnumTB, &capParams, 1};
constinit qxTypespec vgLineJoinTS = {"vgLineJoinVT", &qxEnumTB, &joinParams, 1};

/*
 * ----------------------------------------------------------------------
 * Tables
 * ----------------------------------------------------------------------
 */

// Stipples 2..15: size and rows, top row first, bit 0 the leftmost pixel.
struct stippleRows {
    int size;
    unsigned char rows[8];
};
static const stippleRows stipples[vgFillCount] = {
    {0, {0}},
    {0, {0}},
    {4, {0x04, 0x08, 0x01, 0x02}},
    {8, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {4, {0x08, 0x00, 0x02, 0x00}},
    {8, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {4, {0x02, 0x01, 0x08, 0x04}},
    {4, {0x0f, 0x0f, 0x00, 0x00}},
    {4, {0x03, 0x03, 0x03, 0x03}},
    {8, {0x20, 0x20, 0x20, 0x20, 0xff, 0x20, 0x20, 0x20}},
    {4, {0x04, 0x04, 0x0f, 0x04}},
    {8, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {4, {0x06, 0x09, 0x09, 0x06}},
    {4, {0x0a, 0x05, 0x0a, 0x05}},
    {4, {0x07, 0x0f, 0x0d, 0x0f}},
    {4, {0x00, 0x00, 0x00, 0x01}},
};

// Dash lists of the line patterns (on, off, ...).
struct dashList {
    int n;
    char dashes[6];
};
static const dashList dashLists[vgLinePatternCount] = {
    {0, {0}},          {2, {4, 4}},     {4, {18, 4, 6, 4}}, {6, {18, 2, 4, 2, 4, 2}},
    {2, {28, 4}},      {2, {1, 3}},     {4, {23, 4, 1, 4}}, {2, {16, 16}},
};

static const int capStyles[4] = {CapButt, CapRound, CapProjecting, CapNotLast};
static const int joinStyles[3] = {JoinMiter, JoinRound, JoinBevel};

/*
 * ----------------------------------------------------------------------
 * Process-wide state
 * ----------------------------------------------------------------------
 */

static struct {
    XSegment segments[VGD_BATCH];
    int count;
    vgDContext* owner;
} lineBatch;

static struct {
    XPoint points[VGD_BATCH];
    int count;
    vgDContext* owner;
} pointBatch;

// The stipple bitmaps, made on first use; bound to the connection they were
// made on, and forgotten when its display goes.
static Pixmap stippleSlots[vgFillCount];
static Display* stippleDisplay;

static void contextFlushOp(void*) {
    vgDBufferFlush();
}
static void contextClipOp(void* context, const vgRect* r) {
    vgDClip(static_cast<vgDContext*>(context), r, nullptr);
}
static const vgDContextOps contextOps = {contextFlushOp, contextClipOp};

/*
 * ----------------------------------------------------------------------
 * Creation and destruction
 * ----------------------------------------------------------------------
 */

/*
 * vgDCreateContext --
 *     Makes a context on the window, its clip the whole window, colour 15,
 *     raster op Replace, fill Solid, solid thin lines with butt caps and
 *     mitre joins, background 0.  Every attribute goes through its setter
 *     and the X graphics context is sent complete.
 * Results:
 *     The context, at the head of the window's context list.
 */
vgDContext* vgDCreateContext(vgDWindow* w)   // window to draw into
{
    // The display's loop step and resizes reach contexts through these.
    vgDContextOpsV = &contextOps;
    auto* c = static_cast<vgDContext*>(qxMemFlAlloc(sizeof(vgDContext), "Graphics Context"));
    memset(c, 0, sizeof *c);
    c->dpy = w->display->dpy;
    c->drawable = w->xid;
    c->gc = XCreateGC(c->dpy, c->drawable, 0, nullptr);
    c->window = w;
    c->display = w->display;
    vgSetRect(&c->clip, 1, 1, 0, 0);   // differs from any clip asked for
    c->font = -1;
    c->color = c->rasterop = c->fill = c->linePattern = c->cap = c->join = c->background = -1;
    c->width = UINT_MAX;
    vgDRasterop(c, vgRopReplace);
    vgDColor(c, 15);
    vgDBackground(c, 0);
    vgDFillstyle(c, vgFillSolid);
    vgDLineStyle(c, vgLineSolid, vgCapButt, vgJoinMiter, 0, nullptr, nullptr, nullptr, nullptr);
    vgDFont(c, vgFontMedium);
    vgRect whole;
    vgSetRect(&whole, 0, 0, w->width - 1, w->height - 1);
    vgDClip(c, &whole, nullptr);
    XFlushGC(c->dpy, c->gc);
    if (w->contexts != nullptr) qxDlistAddHead(w->contexts, c);
    return c;
}

/*
 * vgDDestroyContext --
 *     Sends the batches, frees the X graphics context, leaves the window's
 *     list and frees the record.
 */
void vgDDestroyContext(vgDContext* c)   // context
{
    vgDBufferFlush();
    if (lineBatch.owner == c) lineBatch.owner = nullptr;
    if (pointBatch.owner == c) pointBatch.owner = nullptr;
    XFreeGC(c->dpy, c->gc);
    if (c->window->contexts != nullptr) qxDlistDelElement(c->window->contexts, c);
    qxMemFlFree(c, sizeof(vgDContext));
}

/*
 * vgDContextDisplay, vgDContextWindow --
 *     The display and the device window of a context.
 */
vgDDisplay* vgDContextDisplay(vgDContext* c) {
    return c->display;
}

vgDWindow* vgDContextWindow(vgDContext* c) {
    return c->window;
}

/*
 * vgD_ContextDisplayGone --
 *     Sends what the batches hold for the display and forgets the stipples
 *     of its connection.
 */
void vgD_ContextDisplayGone(vgDDisplay* d)   // display about to be destroyed
{
    if ((lineBatch.count > 0 && lineBatch.owner->display == d) ||
        (pointBatch.count > 0 && pointBatch.owner->display == d)) {
        vgDBufferFlush();
    }
    if (lineBatch.owner != nullptr && lineBatch.owner->display == d) lineBatch.owner = nullptr;
    if (pointBatch.owner != nullptr && pointBatch.owner->display == d) pointBatch.owner = nullptr;
    if (stippleDisplay == d->dpy) {
        for (Pixmap& p : stippleSlots) {
            if (p != None) XFreePixmap(d->dpy, p);
            p = None;
        }
        stippleDisplay = nullptr;
    }
}

/*
 * ----------------------------------------------------------------------
 * Setters
 * ----------------------------------------------------------------------
 */

// The foreground of the invariant: pixel(colour) xor the xor pixel.
static void setForeground(vgDContext* c) {
    XSetForeground(c->dpy, c->gc, vgD_Pixel(c->display, c->color) ^ c->xorPixel);
}

/*
 * vgDColor --
 *     Sets the foreground colour index.
 * Results:
 *     The previous index.
 * Side effects:
 *     A change sends the batches first.
 */
int vgDColor(vgDContext* c,   // context
             int index)       // colour index 0..21
{
    int old = c->color;
    if (index == old) return old;
    vgDBufferFlush();
    c->color = index;
    setForeground(c);
    return old;
}

/*
 * vgDBackground --
 *     Sets the background colour index (opaque stipples, erasing).
 * Results:
 *     The previous index.
 * Side effects:
 *     A change sends the batches first.
 */
int vgDBackground(vgDContext* c,   // context
                  int index)       // colour index 0..21
{
    int old = c->background;
    if (index == old) return old;
    vgDBufferFlush();
    c->background = index;
    XSetBackground(c->dpy, c->gc, vgD_Pixel(c->display, index));
    return old;
}

/*
 * vgDRasterop --
 *     Sets the X function from the display's table; Xor draws with
 *     pixel(colour) xor pixel(0), on all planes; the ops other than
 *     Replace and Xor draw on the palette's planes only.
 */
int vgDRasterop(vgDContext* c,   // context
                int op)          // vgRop*; others mean Replace
{
    int old = c->rasterop;
    if (op < 0 || op > vgRopAnd) op = vgRopReplace;
    if (op == old) return old;
    vgDBufferFlush();
    c->rasterop = op;
    XSetFunction(c->dpy, c->gc, c->display->colors.rasterOps[op]);
    c->xorPixel = op == vgRopXor ? static_cast<uint32_t>(vgD_Pixel(c->display, 0)) : 0;
    XSetPlaneMask(c->dpy, c->gc,
                  op == vgRopReplace || op == vgRopXor ? AllPlanes : c->display->colors.planeMask);
    if (c->color >= 0) setForeground(c);
    return old;
}

/*
 * vgDFillstyle --
 *     Records the fill pattern (above 15: Solid) and sets its stipple,
 *     made on first use; neither flushes nor changes the X fill style.
 */
int vgDFillstyle(vgDContext* c,   // context
                 int pattern)     // vgFill*; above 15 means Solid
{
    int old = c->fill;
    if (pattern < 0 || pattern >= vgFillCount) pattern = vgFillSolid;
    if (pattern == old) return old;
    c->fill = pattern;
    if (pattern >= vgFillDiagdn1) {
        if (stippleDisplay != c->dpy) {
            // Bitmaps of another connection mean nothing on this one.
            for (Pixmap& p : stippleSlots) p = None;
            stippleDisplay = c->dpy;
        }
        if (stippleSlots[pattern] == None) {
            const stippleRows& s = stipples[pattern];
            stippleSlots[pattern] = XCreateBitmapFromData(
                c->dpy, c->drawable, reinterpret_cast<const char*>(s.rows),
                static_cast<unsigned>(s.size), static_cast<unsigned>(s.size));
        }
        XSetStipple(c->dpy, c->gc, stippleSlots[pattern]);
    }
    return old;
}

/*
 * vgDUpdateFillstyle --
 *     The X fill style of the next request: solid for outlines and for the
 *     patterns Hollow and Solid, else stippled (Xor) or opaque stippled.
 */
void vgDUpdateFillstyle(vgDContext* c,   // context
                        int filling)     // 0 for outlines, 1 for fills
{
    int style = FillSolid;
    if (filling && c->fill > vgFillSolid) {
        style = c->rasterop == vgRopXor ? FillStippled : FillOpaqueStippled;
    }
    XSetFillStyle(c->dpy, c->gc, style);
}

/*
 * vgDLineStyle --
 *     Sets pattern, cap, join and width together; the old values are
 *     stored first through the pointers that are not null.
 */
void vgDLineStyle(vgDContext* c, int pattern, int cap, int join, unsigned width,
                  int* oldPattern, int* oldCap, int* oldJoin, unsigned* oldWidth)
{
    if (oldPattern != nullptr) *oldPattern = c->linePattern;
    if (oldCap != nullptr) *oldCap = c->cap;
    if (oldJoin != nullptr) *oldJoin = c->join;
    if (oldWidth != nullptr) *oldWidth = c->width;
    if (pattern < 0 || pattern >= vgLinePatternCount) pattern = vgLineSolid;
    if (cap < 0 || cap > vgCapNotLast) cap = vgCapButt;
    if (join < 0 || join > vgJoinBevel) join = vgJoinMiter;
    if (pattern == c->linePattern && cap == c->cap && join == c->join && width == c->width) return;
    vgDBufferFlush();
    int patternChanged = pattern != c->linePattern;
    c->linePattern = pattern;
    c->cap = cap;
    c->join = join;
    c->width = width;
    XSetLineAttributes(c->dpy, c->gc, std::min(width, 0xffffu),
                       pattern == vgLineSolid ? LineSolid : LineOnOffDash, capStyles[cap],
                       joinStyles[join]);
    if (patternChanged && pattern != vgLineSolid) {
        XSetDashes(c->dpy, c->gc, 0, dashLists[pattern].dashes, dashLists[pattern].n);
    }
}

/*
 * vgDLinePattern, vgDLineCap, vgDLineJoin, vgDLineThickness --
 *     Change one of the line attributes through vgDLineStyle.
 * Results:
 *     The previous value.
 */
int vgDLinePattern(vgDContext* c, int pattern) {
    int old;
    vgDLineStyle(c, pattern, c->cap, c->join, c->width, &old, nullptr, nullptr, nullptr);
    return old;
}

int vgDLineCap(vgDContext* c, int cap) {
    int old;
    vgDLineStyle(c, c->linePattern, cap, c->join, c->width, nullptr, &old, nullptr, nullptr);
    return old;
}

int vgDLineJoin(vgDContext* c, int join) {
    int old;
    vgDLineStyle(c, c->linePattern, c->cap, join, c->width, nullptr, nullptr, &old, nullptr);
    return old;
}

unsigned vgDLineThickness(vgDContext* c, unsigned width) {
    unsigned old;
    vgDLineStyle(c, c->linePattern, c->cap, c->join, width, nullptr, nullptr, nullptr, &old);
    return old;
}

/*
 * vgDClip --
 *     Cuts the rectangle to the window and makes it the clip.  A rectangle
 *     that does not meet the window leaves the context drawing nothing: an
 *     empty clip here, no rectangle on the server.
 */
void vgDClip(vgDContext* c,      // context
             const vgRect* r,    // requested clip, device coordinates
             vgRect* old)        // out: the clip before, or null
{
    if (old != nullptr) *old = c->clip;
    if (vgEqualRect(r, &c->clip)) return;
    vgRect whole, cut;
    vgSetRect(&whole, 0, 0, c->window->width - 1, c->window->height - 1);
    vgDBufferFlush();
    vgRect ordered;
    vgSetRect(&ordered, r->x1, r->y1, r->x2, r->y2);
    if (vgInceptRect(&ordered, &whole, &cut) && whole.x1 <= whole.x2 && whole.y1 <= whole.y2) {
        c->clip = cut;
        XRectangle xr;
        xr.x = static_cast<short>(cut.x1);
        xr.y = static_cast<short>(c->window->height - cut.y2 - 1);
        xr.width = static_cast<unsigned short>(cut.x2 - cut.x1 + 1);
        xr.height = static_cast<unsigned short>(cut.y2 - cut.y1 + 1);
        XSetClipRectangles(c->dpy, c->gc, 0, 0, &xr, 1, Unsorted);
    } else {
        vgSetRect(&c->clip, 0, 0, -1, -1);
        XSetClipRectangles(c->dpy, c->gc, 0, 0, nullptr, 0, Unsorted);
    }
}

/*
 * ----------------------------------------------------------------------
 * Batches
 * ----------------------------------------------------------------------
 */

static void sendLines() {
    if (lineBatch.count == 0) return;
    vgDContext* c = lineBatch.owner;
    vgDUpdateFillstyle(c, 0);
    XDrawSegments(c->dpy, c->drawable, c->gc, lineBatch.segments, lineBatch.count);
    lineBatch.count = 0;
}

static void sendPoints() {
    if (pointBatch.count == 0) return;
    vgDContext* c = pointBatch.owner;
    XDrawPoints(c->dpy, c->drawable, c->gc, pointBatch.points, pointBatch.count, CoordModeOrigin);
    pointBatch.count = 0;
}

/*
 * vgDBufferFlush --
 *     Sends the pending segments, then the pending points.
 */
void vgDBufferFlush() {
    sendLines();
    sendPoints();
}

// Segments and points waiting in the batches.
int vgD_PendingLines() {
    return lineBatch.count;
}

int vgD_PendingPoints() {
    return pointBatch.count;
}

/*
 * cutToBand --
 *     Cuts a segment to the rectangle [xmin, xmax] x [ymin, ymax]
 *     (Liang-Barsky, in doubles).
 * Results:
 *     0 when no part of it lies inside.
 */
static int cutToBand(int64_t* x1, int64_t* y1, int64_t* x2, int64_t* y2, int64_t xmin,
                     int64_t xmax, int64_t ymin, int64_t ymax)
{
    double dx = static_cast<double>(*x2 - *x1), dy = static_cast<double>(*y2 - *y1);
    double t0 = 0.0, t1 = 1.0;
    double p[4] = {-dx, dx, -dy, dy};
    double q[4] = {static_cast<double>(*x1 - xmin), static_cast<double>(xmax - *x1),
                   static_cast<double>(*y1 - ymin), static_cast<double>(ymax - *y1)};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return 0;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return 0;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return 0;
            t1 = std::min(t1, t);
        }
    }
    double ox = static_cast<double>(*x1), oy = static_cast<double>(*y1);
    auto place = [&](double t, int64_t* x, int64_t* y) {
        *x = std::clamp(static_cast<int64_t>(std::llround(ox + t * dx)), xmin, xmax);
        *y = std::clamp(static_cast<int64_t>(std::llround(oy + t * dy)), ymin, ymax);
    };
    int64_t nx1, ny1, nx2, ny2;
    place(t0, &nx1, &ny1);
    place(t1, &nx2, &ny2);
    *x1 = nx1;
    *y1 = ny1;
    *x2 = nx2;
    *y2 = ny2;
    return 1;
}

/*
 * vgDLine --
 *     Adds a segment to the line batch: rejected when both ends lie beyond
 *     one side of the clip; axis-parallel segments clamped to the clip;
 *     slanted ones cut to the guard band around the window when an end
 *     lies beyond it, so that no coordinate wraps in 16 bits.
 */
void vgDLine(vgDContext* c,       // context
             int x1, int y1,      // one end, device coordinates
             int x2, int y2)      // the other end
{
    const vgRect& k = c->clip;
    if (k.x1 > k.x2 || k.y1 > k.y2) return;   // draws nothing
    if ((x1 < k.x1 && x2 < k.x1) || (y1 < k.y1 && y2 < k.y1) || (x1 > k.x2 && x2 > k.x2) ||
        (y1 > k.y2 && y2 > k.y2)) {
        return;
    }
    if (lineBatch.count > 0 && lineBatch.owner != c) sendLines();
    lineBatch.owner = c;
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (ax == bx) {
        ay = std::clamp<int64_t>(ay, k.y1, k.y2);
        by = std::clamp<int64_t>(by, k.y1, k.y2);
    }
    if (ay == by) {
        ax = std::clamp<int64_t>(ax, k.x1, k.x2);
        bx = std::clamp<int64_t>(bx, k.x1, k.x2);
    }
    int64_t h = c->window->height;
    if (ax != bx && ay != by) {
        // Device y whose X y is still a 16-bit value: h - 1 - y in range.
        int64_t xmin = std::max<int64_t>(-VGD_GUARD_BAND, SHRT_MIN);
        int64_t xmax = std::min<int64_t>(c->window->width - 1 + VGD_GUARD_BAND, SHRT_MAX);
        int64_t ymin = std::max<int64_t>(-VGD_GUARD_BAND, h - 1 - SHRT_MAX);
        int64_t ymax = std::min<int64_t>(h - 1 + VGD_GUARD_BAND, h - 1 - SHRT_MIN);
        auto out = [&](int64_t x, int64_t y) { return x < xmin || x > xmax || y < ymin || y > ymax; };
        if ((out(ax, ay) || out(bx, by)) && !cutToBand(&ax, &ay, &bx, &by, xmin, xmax, ymin, ymax)) {
            return;
        }
    }
    XSegment& s = lineBatch.segments[lineBatch.count++];
    s.x1 = static_cast<short>(ax);
    s.y1 = static_cast<short>(h - ay - 1);
    s.x2 = static_cast<short>(bx);
    s.y2 = static_cast<short>(h - by - 1);
    if (lineBatch.count == VGD_BATCH) sendLines();
}

/*
 * vgDPoint --
 *     Adds a point to the point batch; a point whose X coordinates leave
 *     16 bits lies outside the window and is dropped.
 */
void vgDPoint(vgDContext* c,   // context
              int x, int y)     // device coordinates
{
    if (pointBatch.count > 0 && pointBatch.owner != c) sendPoints();
    pointBatch.owner = c;
    int64_t xy = static_cast<int64_t>(c->window->height) - y - 1;
    if (x < SHRT_MIN || x > SHRT_MAX || xy < SHRT_MIN || xy > SHRT_MAX) return;
    XPoint& p = pointBatch.points[pointBatch.count++];
    p.x = static_cast<short>(x);
    p.y = static_cast<short>(xy);
    if (pointBatch.count == VGD_BATCH) sendPoints();
}
