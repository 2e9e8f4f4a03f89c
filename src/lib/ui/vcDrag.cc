// vcDrag.cc -- drag feedback: rubber-band boxes, zoom boxes, lines,
// circles, ellipses, bars, moving boxes and script-drawn shapes in
// exclusive-or drawing under the window's grab, reporting their final
// geometry to a script procedure.

#include "vcDrag.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcGesture.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxMem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

static const qxTypePtrOps dragOps = VC_WIDGET_PRINT(vcDrag, region);
constinit qxTypespec vcDragTS = {"vcDragVT", &qxPointerNoAllocTB, &dragOps, 1};

static const char* const styleNames[] = {"Box",    "ZoomBox", "Line", "Circle", "Ellipse",
                                         "HBar",   "VBar",    "MBox", "Kestrel"};
static const qxTypeEnumParams styleParams = {vcDragStyleCount, styleNames};
constinit qxTypespec vcDragStyleTS = {"StyleVT", &qxEnumTB, &styleParams, 1};

vcFacility* vcDragFacV;

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

static int32_t clamp16(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
}

static int32_t sat(int64_t v) {
    return vgRectSat(v);
}

// The rectangle of two corners, ordered.
static vgRect ordered(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    return vgRect{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// Calls a script procedure of the facility (nothing for nil), kept a root
// for the call: the record that holds it may go during the call.
static void callProc(vscmSexp proc, int n, qxTypespec* const* types, const qxWord* words) {
    if (proc == nullptr) return;
    vscmGcGuard guard(&proc);
    vscmFuncall(proc, vcFacEnv(vcDragFacV), qxVoidVT, n, types, words);
}

static void callInts(vscmSexp proc, int n, const int32_t* values) {
    qxTypespec* types[4] = {qxIntVT, qxIntVT, qxIntVT, qxIntVT};
    qxWord words[4];
    for (int i = 0; i < n; i++) words[i] = values[i];
    callProc(proc, n, types, words);
}

static void callRect(vscmSexp proc, const vgRect* r) {
    qxTypespec* types[1] = {vgRectVT};
    qxWord words[1] = {reinterpret_cast<qxWord>(r)};
    callProc(proc, 1, types, words);
}

static void callTracker(vcDrag* d, vcEvent* event) {
    qxTypespec* types[1] = {vcEventVT};
    qxWord words[1] = {reinterpret_cast<qxWord>(event)};
    callProc(d->tracker, 1, types, words);
}

// A point in the units reported: user units with a viewport, else pixels.
static void reportPoint(vcDrag* d, int32_t* x, int32_t* y) {
    if (d->viewport != nullptr) vgUPixelToUser(d->viewport, x, y);
}

static void reportRect(vcDrag* d, vgRect* r) {
    if (d->viewport != nullptr) vgUPixelToUserRect(d->viewport, r);
}

// A radius in the units reported, scaled by the width (horizontal) or
// height of the viewport's user rectangle over its pixel region.
static int32_t reportRadius(vcDrag* d, int32_t r, bool horizontal) {
    int64_t radius = clamp16(r);
    if (d->viewport == nullptr) return int32_t(radius);
    const vgRect& u = d->viewport->user;
    const vgRect& p = d->viewport->region;
    int64_t ue = horizontal ? int64_t(u.x2) - u.x1 : int64_t(u.y2) - u.y1;
    int64_t pe = horizontal ? int64_t(p.x2) - p.x1 : int64_t(p.y2) - p.y1;
    if (pe == 0) pe = 1;
    return sat((radius * ue + pe / 2) / pe);
}

// Runs body; what it throws is taken off the stack and kept in *tag (0
// for nothing) and *error, to be thrown again after clean-up.
template <class Body>
static void runKeeping(Body body, long* tag, qxErr** error) {
    *tag = 0;
    *error = nullptr;
    qxExTry(qxExAll, body, [&] {
        *tag = qxExTagV;
        *error = qxExErrV;
        qxExErrV = nullptr;
    });
}

// The integer of a style argument, through the integer typespec.
static int32_t intArg(vscmSexp value) {
    return int32_t(vscmSexpToTypespecData(qxIntVT, value));
}

/*
 * ----------------------------------------------------------------------
 * The styles
 * ----------------------------------------------------------------------
 */

// Corner styles (Box, ZoomBox, Line, MBox): shape[0..3] = x1, y1, x2, y2.
static void cornerStart(vcDrag* d, int32_t x, int32_t y, vscmSexp, vscmSexp) {
    d->shape[0] = d->shape[2] = x;
    d->shape[1] = d->shape[3] = y;
}

static void cornerUpdate(vcDrag* d, int32_t x, int32_t y) {
    d->shape[2] = x;
    d->shape[3] = y;
}

static void boxDraw(vcDrag* d) {
    vgRect r = ordered(d->shape[0], d->shape[1], d->shape[2], d->shape[3]);
    vgDFrameRect(d->context, &r);
}

static void boxReport(vcDrag* d, int32_t, int32_t) {
    vgRect r = ordered(d->shape[0], d->shape[1], d->shape[2], d->shape[3]);
    reportRect(d, &r);
    callRect(d->procedure, &r);
}

// Shifts [*lo, *hi] so that the anchor is its low end when the pointer
// lies above the anchor, else its high end.
static void keepAnchor(int32_t* lo, int32_t* hi, int32_t anchor, int32_t pointer) {
    int64_t extent = int64_t(*hi) - *lo;
    if (anchor < pointer) {
        *lo = anchor;
        *hi = sat(anchor + extent);
    } else {
        *hi = anchor;
        *lo = sat(anchor - extent);
    }
}

/*
 * zoomRect --
 *     The ordered box of anchor and moving corner grown to the aspect,
 *     then shifted so that the anchor stays one of its corners, the box
 *     extending towards the pointer.
 * Side effects:
 *     vgMatchAspect's failure for an aspect that is not positive.
 */
static vgRect zoomRect(vcDrag* d) {
    int32_t ax = d->shape[0], ay = d->shape[1], px = d->shape[2], py = d->shape[3];
    vgRect r = ordered(ax, ay, px, py);
    double xs, ys;
    vgMatchAspect(&r, d->aspect[0], d->aspect[1], &xs, &ys);
    keepAnchor(&r.x1, &r.x2, ax, px);
    keepAnchor(&r.y1, &r.y2, ay, py);
    return r;
}

static void zoomStart(vcDrag* d, int32_t x, int32_t y, vscmSexp a, vscmSexp b) {
    d->aspect[0] = float(intArg(a));
    d->aspect[1] = float(intArg(b));
    cornerStart(d, x, y, a, b);
}

static void zoomDraw(vcDrag* d) {
    vgRect r = zoomRect(d);
    vgDFrameRect(d->context, &r);
}

static void zoomReport(vcDrag* d, int32_t, int32_t) {
    vgRect r = zoomRect(d);
    reportRect(d, &r);
    callRect(d->procedure, &r);
}

static void lineDraw(vcDrag* d) {
    vgDLine(d->context, d->shape[0], d->shape[1], d->shape[2], d->shape[3]);
}

static void lineReport(vcDrag* d, int32_t, int32_t) {
    int32_t v[4] = {d->shape[0], d->shape[1], d->shape[2], d->shape[3]};
    reportPoint(d, &v[0], &v[1]);
    reportPoint(d, &v[2], &v[3]);
    callInts(d->procedure, 4, v);
}

// Circle and Ellipse: shape = cx, cy, rx[, ry].
static void centreStart(vcDrag* d, int32_t x, int32_t y, vscmSexp, vscmSexp) {
    d->shape[0] = x;
    d->shape[1] = y;
    d->shape[2] = d->shape[3] = 0;
}

static void circleUpdate(vcDrag* d, int32_t x, int32_t y) {
    double dx = double(x) - d->shape[0], dy = double(y) - d->shape[1];
    double r = std::sqrt(dx * dx + dy * dy);
    d->shape[2] = r >= double(INT32_MAX) ? INT32_MAX : int32_t(r);
}

static void circleDraw(vcDrag* d) {
    vgDFrameEllipse(d->context, d->shape[0], d->shape[1], d->shape[2], d->shape[2]);
}

static void circleReport(vcDrag* d, int32_t, int32_t) {
    int32_t v[3] = {d->shape[0], d->shape[1], reportRadius(d, d->shape[2], true)};
    reportPoint(d, &v[0], &v[1]);
    callInts(d->procedure, 3, v);
}

static void ellipseUpdate(vcDrag* d, int32_t x, int32_t y) {
    d->shape[2] = sat(std::llabs(int64_t(x) - d->shape[0]));
    d->shape[3] = sat(std::llabs(int64_t(y) - d->shape[1]));
}

static void ellipseDraw(vcDrag* d) {
    vgDFrameEllipse(d->context, d->shape[0], d->shape[1], d->shape[2], d->shape[3]);
}

static void ellipseReport(vcDrag* d, int32_t, int32_t) {
    int32_t v[4] = {d->shape[0], d->shape[1], reportRadius(d, d->shape[2], true),
                    reportRadius(d, d->shape[3], false)};
    reportPoint(d, &v[0], &v[1]);
    callInts(d->procedure, 4, v);
}

// Bars: shape = start, current, across1, across2.  The filled strip
// between two edges stops one pixel short of the far one, so that strips
// toggled by successive moves meet exactly.
static void fillStrip(vcDrag* d, int32_t from, int32_t to, bool horizontal) {
    if (from == to) return;
    int32_t lo = std::min(from, to), hi = std::max(from, to) - 1;
    int32_t a = std::min(d->shape[2], d->shape[3]), b = std::max(d->shape[2], d->shape[3]);
    vgRect r = horizontal ? vgRect{lo, a, hi, b} : vgRect{a, lo, b, hi};
    vgDFillRect(d->context, &r);
}

static void hbarStart(vcDrag* d, int32_t x, int32_t, vscmSexp a, vscmSexp b) {
    d->shape[2] = intArg(a);
    d->shape[3] = intArg(b);
    d->shape[0] = d->shape[1] = x;
}

static void vbarStart(vcDrag* d, int32_t, int32_t y, vscmSexp a, vscmSexp b) {
    d->shape[2] = intArg(a);
    d->shape[3] = intArg(b);
    d->shape[0] = d->shape[1] = y;
}

static void hbarDraw(vcDrag* d) { fillStrip(d, d->shape[0], d->shape[1], true); }
static void vbarDraw(vcDrag* d) { fillStrip(d, d->shape[0], d->shape[1], false); }

static void hbarUpdate(vcDrag* d, int32_t x, int32_t) { d->shape[1] = x; }
static void vbarUpdate(vcDrag* d, int32_t, int32_t y) { d->shape[1] = y; }

// A bar's current edge moves to v: only the strip between is toggled.
static void barMove(vcDrag* d, int32_t v, bool horizontal) {
    if (v == d->shape[1]) return;
    fillStrip(d, d->shape[1], v, horizontal);
    d->shape[1] = v;
}

static void hbarMove(vcDrag* d, int32_t x, int32_t) { barMove(d, x, true); }
static void vbarMove(vcDrag* d, int32_t, int32_t y) { barMove(d, y, false); }

// Start and current edge, each converted alone (the other coordinate 0).
static void barReport(vcDrag* d, bool horizontal) {
    int32_t v[2] = {d->shape[0], d->shape[1]};
    for (int32_t& edge : v) {
        int32_t other = 0;
        if (horizontal) {
            reportPoint(d, &edge, &other);
        } else {
            reportPoint(d, &other, &edge);
        }
    }
    callInts(d->procedure, 2, v);
}

static void hbarReport(vcDrag* d, int32_t, int32_t) { barReport(d, true); }
static void vbarReport(vcDrag* d, int32_t, int32_t) { barReport(d, false); }

// MBox: shape = corner under the pointer, opposite corner.
static void mboxStart(vcDrag* d, int32_t x, int32_t y, vscmSexp a, vscmSexp b) {
    d->shape[0] = x;
    d->shape[1] = y;
    d->shape[2] = intArg(a);
    d->shape[3] = intArg(b);
}

static void mboxUpdate(vcDrag* d, int32_t x, int32_t y) {
    int64_t dx = int64_t(x) - d->shape[0], dy = int64_t(y) - d->shape[1];
    d->shape[0] = x;
    d->shape[1] = y;
    d->shape[2] = sat(d->shape[2] + dx);
    d->shape[3] = sat(d->shape[3] + dy);
}

// Kestrel: procs = the move and draw procedures.
static void kestrelStart(vcDrag* d, int32_t, int32_t, vscmSexp a, vscmSexp b) {
    d->procs[0] = a;
    d->procs[1] = b;
    vscmGcSave(&d->procs[0]);
    vscmGcSave(&d->procs[1]);
    d->holdsProcs = 1;
}

static void kestrelDraw(vcDrag* d) {
    callProc(d->procs[1], 0, nullptr, nullptr);
}

static void kestrelUpdate(vcDrag*, int32_t, int32_t) {}

static void kestrelMove(vcDrag* d, int32_t x, int32_t y) {
    int32_t v[2] = {x, y};
    reportPoint(d, &v[0], &v[1]);
    callInts(d->procs[0], 2, v);
}

static void kestrelReport(vcDrag* d, int32_t x, int32_t y) {
    int32_t v[2] = {x, y};
    reportPoint(d, &v[0], &v[1]);
    callInts(d->procedure, 2, v);
}

// The behaviour of a style.  A null move erases, updates and draws again.
typedef struct vcDragStyleOps {
    void (*start)(vcDrag* d, int32_t x, int32_t y, vscmSexp a, vscmSexp b);
    void (*draw)(vcDrag* d);
    void (*move)(vcDrag* d, int32_t x, int32_t y);
    void (*update)(vcDrag* d, int32_t x, int32_t y);     // the shape follows (x, y)
    void (*report)(vcDrag* d, int32_t x, int32_t y);     // the result to the procedure
} vcDragStyleOps;

static const vcDragStyleOps stylesV[vcDragStyleCount] = {
    {cornerStart, boxDraw, nullptr, cornerUpdate, boxReport},                // Box
    {zoomStart, zoomDraw, nullptr, cornerUpdate, zoomReport},                // ZoomBox
    {cornerStart, lineDraw, nullptr, cornerUpdate, lineReport},              // Line
    {centreStart, circleDraw, nullptr, circleUpdate, circleReport},          // Circle
    {centreStart, ellipseDraw, nullptr, ellipseUpdate, ellipseReport},       // Ellipse
    {hbarStart, hbarDraw, hbarMove, hbarUpdate, hbarReport},                 // HBar
    {vbarStart, vbarDraw, vbarMove, vbarUpdate, vbarReport},                 // VBar
    {mboxStart, boxDraw, nullptr, mboxUpdate, boxReport},                    // MBox
    {kestrelStart, kestrelDraw, kestrelMove, kestrelUpdate, kestrelReport},  // Kestrel
};

static void moveShape(vcDrag* d, int32_t x, int32_t y) {
    const vcDragStyleOps& s = stylesV[d->style];
    if (s.move != nullptr) {
        s.move(d, x, y);
        return;
    }
    s.draw(d);
    s.update(d, x, y);
    s.draw(d);
}

/*
 * endShape --
 *     Erases the shape as last drawn (not for Kestrel); when finishing,
 *     takes the final point into it and reports it.
 */
static void endShape(vcDrag* d, int32_t x, int32_t y, int finishing) {
    const vcDragStyleOps& s = stylesV[d->style];
    if (d->style != vcDragKestrel) s.draw(d);
    if (!finishing) return;
    s.update(d, x, y);
    s.report(d, x, y);
}

/*
 * ----------------------------------------------------------------------
 * Script functions and region operations
 * ----------------------------------------------------------------------
 */

/*
 * dragCreate ("Create") --
 *     Starts a drag at the event's point: the record, its exclusive-or
 *     context clipped to the bounds, the region "vcDrag" under the window's
 *     root with the window's grab, the tracker's first call and the
 *     style's first drawing.
 * Results:
 *     The region, with a reference for the caller.
 * Side effects:
 *     A failure of the tracker or of the start (a style argument that is
 *     no integer, an aspect that is not positive) destroys the region
 *     before it passes on.
 */
static vcRegion* dragCreate(vcEvent* event,         // the press
                            vgRect* bounds,         // where the drag may draw
                            int colour,             // colour index
                            vscmSexp procedure,     // receives the result
                            int style,              // StyleVT
                            vscmSexp a,             // the style's arguments
                            vscmSexp b,
                            vscmSexp tracker)       // called with every event, or nil
{
    vscmGcGuard guardA(&a), guardB(&b);
    vcWindow* window = vcGesture_WindowOf(event);
    vcRegion* root = vcWinRegion(window);
    auto* d = static_cast<vcDrag*>(qxMemFlAlloc(sizeof(vcDrag), "Drag"));
    *d = vcDrag{};
    d->style = std::clamp(style, 0, vcDragStyleCount - 1);
    d->context = vgDCreateContext(vcWinDwindow(window));
    d->bounds = *bounds;
    vgDColor(d->context, colour);
    vgDRasterop(d->context, vgRopXor);
    vgDClip(d->context, bounds, nullptr);
    d->procedure = procedure;
    d->tracker = tracker;
    vscmGcSave(&d->procedure);
    vscmGcSave(&d->tracker);
    vscmGcSave(&d->onCancel);
    qxWord word = reinterpret_cast<qxWord>(d);
    d->region = vcRegionAlloc("vcDrag", vcDragFacV, &word, 0);
    vcRegion* region = d->region;
    vcRegionAddChild(root, region);
    vcRegionReframe(region, bounds);
    vcRegionSetGrab(root, region);
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> hold(region);
    qxExTry(qxExAll, [&] {
        callTracker(d, event);
        if (vcRegionDestroyed(region)) return;
        stylesV[d->style].start(d, vcEventX(event), vcEventY(event), a, b);
        if (d->style != vcDragKestrel) stylesV[d->style].draw(d);
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcRegionDestroy(region);
        qxExThrow(tag, error);
    });
    return vcRegionCopy(region);
}

// "move": the tracker, then the shape follows the event's point.
static void dragMove(vcDrag* d, vcEvent* event) {
    vcRegion* region = d->region;
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> hold(region);
    callTracker(d, event);
    if (vcRegionDestroyed(region)) return;
    moveShape(d, vcEventX(event), vcEventY(event));
}

/*
 * dragFinish ("finish") --
 *     The tracker, then the shape takes the final point, is erased and
 *     reported; the region is destroyed whatever failed, and the failure
 *     passes on.
 */
static void dragFinish(vcDrag* d, vcEvent* event) {
    vcRegion* region = d->region;
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> hold(region);
    long tag;
    qxErr* error;
    runKeeping([&] {
        callTracker(d, event);
        if (vcRegionDestroyed(region)) return;
        endShape(d, vcEventX(event), vcEventY(event), 1);
    }, &tag, &error);
    vcRegionDestroy(region);
    if (tag != 0) qxExThrow(tag, error);
}

/*
 * dragCancel ("cancel") --
 *     Erases the shape, then calls on_cancel; the region is destroyed
 *     whatever failed, and the failure passes on.
 */
static void dragCancel(vcDrag* d, vcEvent* event) {
    vcRegion* region = d->region;
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> hold(region);
    endShape(d, vcEventX(event), vcEventY(event), 0);
    long tag;
    qxErr* error;
    runKeeping([&] { callProc(d->onCancel, 0, nullptr, nullptr); }, &tag, &error);
    vcRegionDestroy(region);
    if (tag != 0) qxExThrow(tag, error);
}

// "_Refresh": the shape again inside the event's rectangle.
static void dragRefresh(vcDrag* d, vcEvent* event) {
    const vgRect* r = vcEventRect(event);
    vgRect cut;
    if (r != nullptr && !vgInceptRect(r, &d->bounds, &cut)) return;
    vgDClip(d->context, r != nullptr ? &cut : &d->bounds, nullptr);
    stylesV[d->style].draw(d);
    vgDClip(d->context, &d->bounds, nullptr);
}

// "_Close": the roots dropped, the context destroyed, the record freed.
static void dragClose(vcDrag* d) {
    if (d->holdsProcs) {
        vscmGcUnsave(&d->procs[0]);
        vscmGcUnsave(&d->procs[1]);
    }
    vgDBufferFlush();
    vgDDestroyContext(d->context);
    vscmGcUnsave(&d->procedure);
    vscmGcUnsave(&d->tracker);
    vscmGcUnsave(&d->onCancel);
    vscmTypespecDestroy(d, vcDragVT);
    qxMemFlFree(d, sizeof(vcDrag));
}

static void dragSetCancel(vcDrag* d, vscmSexp proc) {
    d->onCancel = proc;
}

static void dragSetViewport(vcDrag* d, vgUViewport* viewport) {
    d->viewport = viewport;
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec dragCallbacks[] = {
    {vcScriptFn<dragCreate>, "Create", vcRegionVT, 8,
     {vcEventVT, vgRectVT, vgAllColorVT, vscmVT, vcDragStyleVT, vscmVT, vscmVT, vscmVT}},
    {vcScriptFn<dragMove>, "move", qxVoidVT, 2, {vcDragVT, vcEventVT}},
    {vcScriptFn<dragCancel>, "cancel", qxVoidVT, 2, {vcDragVT, vcEventVT}},
    {vcScriptFn<dragFinish>, "finish", qxVoidVT, 2, {vcDragVT, vcEventVT}},
    {vcScriptFn<dragRefresh>, "_Refresh", qxVoidVT, 2, {vcDragVT, vcEventVT}},
    {vcScriptFn<dragClose>, "_Close", qxVoidVT, 1, {vcDragVT}},
    {vcScriptFn<dragSetCancel>, "SetCancel", qxVoidVT, 2, {vcDragVT, vscmVT}},
    {vcScriptFn<dragSetViewport>, "SetViewport", qxVoidVT, 2, {vcDragVT, vgUViewportT}},
};

static const vcWidgetType dragTypes[] = {{vcDragStyleVT, 0}};

static const vcWidgetModule dragModule = {
    "vcDrag", vcDragVT, &vcDragFacV, 1, nullptr, nullptr, dragCallbacks, dragTypes, {}};

/*
 * vcDragInit --
 *     Creates the facility "vcDrag" with its script functions and the
 *     style enumeration; its script file binds motion, releases and Esc.
 */
void vcDragInit() {
    vcWidgetInit(&dragModule);
}
