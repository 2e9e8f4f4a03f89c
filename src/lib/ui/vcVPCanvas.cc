// vcVPCanvas.cc -- viewport canvases: user coordinates over a canvas, the
// bounds the view may move in, two point grids, the size that shows the
// whole bounds at the current scale, and scrolling over the bounds.

#include "vcVPCanvas.h"

#include "vcCanvas.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcScroll.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgColor.h"
#include "vgDDraw.h"
#include "vgSize.h"
#include "vgUDraw.h"
#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"

#include "qxMem.h"
#include "qxPref.h"

#include <algorithm>

static const qxTypePtrOps vpCanvasOps = VC_WIDGET_PRINT(vcVPCanvas, region);
constinit qxTypespec vcVPCanvasTS = {"vcVPCanvasVT", &qxPointerNoAllocTB, &vpCanvasOps, 1};

static const char* const aspectNames[] = {"Match", "OneToOne"};
static const qxTypeEnumParams aspectParams = {2, aspectNames};
constinit qxTypespec vcVPAspectTS = {"vcVPAspectVT", &qxEnumTB, &aspectParams, 1};

vcFacility* vcVPCanvasFacV;

/*
 * ----------------------------------------------------------------------
 * Arithmetic
 * ----------------------------------------------------------------------
 */

// The layout range of sizes and positions.
static int32_t layout(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
}

// x2 - x1, at least 1.
static int64_t span(int32_t lo, int32_t hi) {
    return std::max<int64_t>(int64_t(hi) - lo, 1);
}

// The count of values lo..hi, at least 1.
static int64_t count(int32_t lo, int32_t hi) {
    return std::max<int64_t>(int64_t(hi) - lo + 1, 1);
}

// (v * num + den / 2) / den in 64 bits, den at least 1.
static int64_t scaled(int64_t v, int64_t num, int64_t den) {
    return (v * num + den / 2) / den;
}

// The height that keeps the bounds' proportions at width w (Match).
static int64_t matchedHeight(const vcVPCanvas* c, int64_t w) {
    return w * count(c->bounds.y1, c->bounds.y2) / count(c->bounds.x1, c->bounds.x2);
}

// Whether inner lies wholly inside outer.
static bool holds(const vgRect& outer, const vgRect& inner) {
    return outer.x1 <= inner.x1 && inner.x2 <= outer.x2 && outer.y1 <= inner.y1 &&
           inner.y2 <= outer.y2;
}

// a cut to b, or b itself when they do not meet.
static vgRect within(const vgRect& a, const vgRect& b) {
    vgRect out;
    if (!vgInceptRect(&a, &b, &out)) out = b;
    return out;
}

/*
 * ----------------------------------------------------------------------
 * Records and preferences
 * ----------------------------------------------------------------------
 */

static vcVPCanvas* canvasOf(vcRegion* region) {
    return vcWidgetData<vcVPCanvas>(region, vcVPCanvasVT);
}

static int32_t intPref(vcRegion* region, const char* name) {
    return int32_t(vcRegionPrefGet(region, name, nullptr));
}

static vgRect rectPref(vcRegion* region, const char* name) {
    const vgRect* r = reinterpret_cast<const vgRect*>(vcRegionPrefGet(region, name, nullptr));
    return r != nullptr ? *r : vgRect{0, 0, 0, 0};
}

/*
 * readPrefs --
 *     Takes every preference (all) or those the region holds its own
 *     values for; once the region has an area, a change of bounds or
 *     aspect asks for a new size and a change of a grid queues a refresh.
 * Side effects:
 *     The region's own values are cleared.
 */
static void readPrefs(vcVPCanvas* c, int all) {
    vcRegion* r = c->region;
    auto own = [&](const char* name) { return vcRegionPrefChanged(r, name) != 0; };
    auto take = [&](const char* name) { return all || own(name); };
    static const char* const gridNames[] = {"grid_1_spacing", "grid_2_spacing", "grid_1_offset",
                                            "grid_2_offset",  "grid_1_color",   "grid_2_color"};
    int32_t* gridFields[] = {&c->grid1Spacing, &c->grid2Spacing, &c->grid1Offset,
                             &c->grid2Offset,  &c->grid1Color,   &c->grid2Color};
    bool ownSize = own("bounds") || own("aspect"), ownGrid = false;
    if (take("aspect")) c->aspect = intPref(r, "aspect");
    if (take("width")) c->width = intPref(r, "width");
    if (take("height")) c->height = intPref(r, "height");
    for (int i = 0; i < 6; i++) {
        ownGrid = ownGrid || own(gridNames[i]);
        if (take(gridNames[i])) *gridFields[i] = intPref(r, gridNames[i]);
    }
    if (take("bounds")) c->bounds = rectPref(r, "bounds");
    if (take("full")) c->full = rectPref(r, "full");
    if (vcRegionHasBeenReframed(r)) {
        if (ownSize) vcRegionRequestSize(r);
        if (ownGrid) vcRegionQueueForRefresh(r);
    }
    vcRegionPrefClear(r);
}

/*
 * viewportOf --
 *     The canvas's viewport, made on first use over the region's area with
 *     the user rectangle shown: the bounds inside a scroll, else userspace.
 */
static vgUViewport* viewportOf(vcVPCanvas* c) {
    if (c->viewport == nullptr || vcRegion_ViewportOf(c->region) != c->viewport) {
        const vgRect* user = c->scroll != nullptr ? &c->bounds : &c->userspace;
        c->viewport = vcRegionViewport(c->region, user, c->aspect);
    }
    return c->viewport;
}

// The existing viewport, or null.
static vgUViewport* madeViewport(vcVPCanvas* c) {
    return c->viewport != nullptr ? vcRegion_ViewportOf(c->region) : nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

/*
 * vpCreate ("_Create") --
 *     The record with its lists; background colour 0; with a region as
 *     the value, the canvas draws in that region's viewport.
 */
static vcVPCanvas* vpCreate(vscmSexp value, vcRegion* region) {
    auto* c = static_cast<vcVPCanvas*>(qxMemFlAlloc(sizeof(vcVPCanvas), "vcVPCanvas"));
    *c = vcVPCanvas{};
    c->region = region;
    c->refresh = vcNotifyCreate();
    c->reframe = vcNotifyCreate();
    c->replaceView = 1;
    c->sizeGuard = 1;
    vcRegionBackground(region, 0, 0);
    if (vscmIsTypespec(value) && static_cast<qxTypespec*>(value->a.ptr) == vcRegionVT) {
        vcRegionViewportForward(reinterpret_cast<vcRegion*>(value->b.word), region);
    }
    readPrefs(c, 1);
    c->userspace = c->full;
    return c;
}

static void vpDestroy(vcVPCanvas* c) {
    vcNotifyDestroy(c->refresh);
    vcNotifyDestroy(c->reframe);
    vscmTypespecDestroy(c, vcVPCanvasVT);
    qxMemFlFree(c, sizeof(vcVPCanvas));
}

// Asks for a new size and has the scroll place the canvas again (inside
// a scroll), or remaps the viewport to userspace and redraws.
static void showUserspace(vcVPCanvas* c) {
    if (c->scroll != nullptr) {
        vcRegionRequestSize(c->region);
        vcRegionQueueForRefresh(c->scroll);
    } else {
        if (vgUViewport* v = madeViewport(c)) vgUReframeViewport(v, nullptr, &c->userspace);
        vcRegionQueueForRefresh(c->region);
    }
}

/*
 * vpReframe ("_Reframe") --
 *     Remaps the viewport (to the bounds inside a scroll, else to
 *     userspace); inside a scroll, a new visible size makes the canvas
 *     ask for a new size once; then the reframe list.
 */
static void vpReframe(vcVPCanvas* c, vcEvent* event) {
    const vgRect* v = vcRegionVisibleArea(c->region);
    if (vgUViewport* vp = madeViewport(c)) {
        vgUReframeViewport(vp, nullptr, c->scroll != nullptr ? &c->bounds : &c->userspace);
    }
    int32_t w = layout(count(v->x1, v->x2)), h = layout(count(v->y1, v->y2));
    if (c->sizeGuard && c->scroll != nullptr && (w != c->shownWidth || h != c->shownHeight)) {
        c->replaceView = 1;
        c->sizeGuard = 0;
        c->shownWidth = w;
        c->shownHeight = h;
        vcRegionRequestSize(c->region);
        vcRegionQueueForRefresh(c->scroll);
    } else {
        c->sizeGuard = 1;
    }
    vcCanvas_Notify(c->reframe, event);
}

// One level of the point grid, in its colour.
static void drawGrid(vgUViewport* v, int32_t spacing, int32_t offset, int32_t colour) {
    if (spacing <= 0) return;
    vgUColor(v, colour);
    vgUDrawGrid(v, spacing, spacing, 0, 0, offset, offset);
}

/*
 * vpRefresh ("_Refresh") --
 *     Erases the event's rectangle, draws grid 1 and grid 2 over it, then
 *     calls the refresh list.
 */
static void vpRefresh(vcVPCanvas* c, vcEvent* event) {
    vgUViewport* v = viewportOf(c);
    int old = vgURasterop(v, 0);
    if (const vgRect* r = vcEventRect(event)) {
        vgUColorBackground(v, vcRegionGetBackground(c->region));
        vgDEraseRect(vgUGraphicsContext(v), r);
    }
    drawGrid(v, c->grid1Spacing, c->grid1Offset, c->grid1Color);
    drawGrid(v, c->grid2Spacing, c->grid2Offset, c->grid2Color);
    vgURasterop(v, old);
    vcCanvas_Notify(c->refresh, event);
}

/*
 * vpSize ("_Size") --
 *     The size that shows the whole bounds at the scale of the current
 *     view: the visible size once laid out (before, the preferences, with
 *     Match the height of the bounds' proportions) times bounds over
 *     userspace on each axis; at most 2000 by 2000, no minimum.
 */
static void vpSize(vcVPCanvas* c, vgSize* size, vcRegion*, vcBrastile*) {
    int64_t w, h;
    if (vcRegionHasBeenReframed(c->region)) {
        const vgRect* v = vcRegionVisibleArea(c->region);
        w = count(v->x1, v->x2);
        h = count(v->y1, v->y2);
    } else {
        w = c->width;
        h = c->aspect == vcVPMatch ? matchedHeight(c, w) : c->height;
    }
    w = layout(w);
    h = layout(h);
    const vgRect& b = c->bounds;
    const vgRect& u = c->userspace;
    size->idealWidth = std::max(layout(scaled(w, span(b.x1, b.x2), span(u.x1, u.x2))), 0);
    size->idealHeight = std::max(layout(scaled(h, span(b.y1, b.y2), span(u.y1, u.y2))), 0);
    size->maxWidth = 2000;
    size->maxHeight = 2000;
    size->set = (size->set & (vgSizeMinWidthSet | vgSizeMinHeightSet)) | vgSizeIdealWidthSet |
                vgSizeIdealHeightSet | vgSizeMaxWidthSet | vgSizeMaxHeightSet;
}

// "_ResetPrefs": the region's own values with a preference set, else all.
static void vpResetPrefs(vcVPCanvas* c, vcRegion*, qxPrefDB* prefs, vscmSexp) {
    readPrefs(c, prefs == nullptr);
}

/*
 * vpSnap --
 *     The scroll's snap procedure.  After a change of view the child is
 *     put so that userspace lies in the visible rectangle; after a scroll
 *     userspace follows what is visible; when the canvas does not fill
 *     the visible rectangle the view goes back to full.
 */
static void vpSnap(qxWord data, vgRect* child, const vgRect* visible) {
    auto* c = reinterpret_cast<vcVPCanvas*>(data);
    const vgRect& u = c->userspace;
    if (c->replaceView) {
        int64_t dx = layout(int64_t(c->bounds.x1) - u.x1);
        int64_t dy = layout(int64_t(c->bounds.y1) - u.y1);
        int64_t px = scaled(dx, int64_t(visible->x2) - visible->x1, span(u.x1, u.x2));
        int64_t py = scaled(dy, int64_t(visible->y2) - visible->y1, span(u.y1, u.y2));
        int64_t w = int64_t(child->x2) - child->x1, h = int64_t(child->y2) - child->y1;
        child->x1 = layout(visible->x1 + px);
        child->y1 = layout(visible->y1 + py);
        child->x2 = vgRectSat(child->x1 + w);
        child->y2 = vgRectSat(child->y1 + h);
        c->replaceView = 0;
    } else if (holds(*child, *visible)) {
        // Read through the placement proposed, not the one before it.
        vgUViewport* v = viewportOf(c);
        vgUReframeViewport(v, child, &c->bounds);
        vgRect seen = *visible;
        vgUPixelToUserRect(v, &seen);
        c->userspace = seen;
    } else {
        c->userspace = within(c->full, c->bounds);
        c->replaceView = 1;
        showUserspace(c);
    }
}

/*
 * ----------------------------------------------------------------------
 * Public operations
 * ----------------------------------------------------------------------
 */

/*
 * vcVPCanvasSetUserspace --
 *     Shows the rectangle cut to the bounds (the bounds when they do not
 *     meet).
 * Side effects:
 *     1341 when the region is no viewport canvas.
 */
void vcVPCanvasSetUserspace(vcRegion* region, const vgRect* rect) {
    vcVPCanvas* c = canvasOf(region);
    c->userspace = within(*rect, c->bounds);
    c->replaceView = 1;
    showUserspace(c);
}

vgRect* vcVPCanvasGetUserspace(vcRegion* region) { return &canvasOf(region)->userspace; }
vgRect* vcVPCanvasGetBounds(vcRegion* region) { return &canvasOf(region)->bounds; }
vgRect* vcVPCanvasGetFull(vcRegion* region) { return &canvasOf(region)->full; }
vgUViewport* vcVPCanvasViewport(vcRegion* region) { return viewportOf(canvasOf(region)); }

void vcVPCanvasRefreshProc(vcRegion* region, vcNotifyProc fn, qxWord data) {
    vcNotifyAddPair(canvasOf(region)->refresh, fn, data);
}

void vcVPCanvasReframeProc(vcRegion* region, vcNotifyProc fn, qxWord data) {
    vcNotifyAddPair(canvasOf(region)->reframe, fn, data);
}

/*
 * vcVPCanvasScroll --
 *     A scrolling viewport of that name around the canvas, centred, that
 *     shows it at the preferred size and places it through the canvas's
 *     snap procedure.
 * Results:
 *     The scroll region, reference count 0.
 */
vcRegion* vcVPCanvasScroll(const char* name,     // the scroll region's name
                           vcRegion* region,     // the canvas
                           vscmSexp prefs)       // further preferences of the scroll
{
    vcVPCanvas* c = canvasOf(region);
    vscmGcGuard guard(&prefs);
    vscmGcVar list(vcScroll_Prefs(prefs, "align", qxWord(vgAlignMiddleCenter), nullptr));
    qxWord value = reinterpret_cast<qxWord>(region);
    vcRegion* scroll = vcRegionCreate1(name, vcScrollFacV, vcRegionVT, &value, list);
    c->scroll = scroll;
    vcScrollSnapProc(scroll, vpSnap, reinterpret_cast<qxWord>(c));
    c->shownWidth = c->width;
    c->shownHeight = c->aspect == vcVPMatch ? layout(matchedHeight(c, c->width)) : c->height;
    vgSize size{};
    vgSizeSet(&size, c->shownWidth, c->shownHeight, 0, 0, 2000, 2000);
    size.set &= uint8_t(~(vgSizeMinWidthSet | vgSizeMinHeightSet));
    vcScrollSetChildSize(scroll, &size);
    return scroll;
}

/*
 * ----------------------------------------------------------------------
 * Script functions and initialisation
 * ----------------------------------------------------------------------
 */

static void vpReframeProc(vcVPCanvas* c, vscmSexp proc) { vcNotifyAddKestrel(c->reframe, proc); }
static void vpRefreshProc(vcVPCanvas* c, vscmSexp proc) { vcNotifyAddKestrel(c->refresh, proc); }
static void vpSetUserspace(vcVPCanvas* c, vgRect* r) { vcVPCanvasSetUserspace(c->region, r); }
static vgRect* vpGetUserspace(vcVPCanvas* c) { return vgRectCopy(&c->userspace); }
static vgRect* vpGetBounds(vcVPCanvas* c) { return vgRectCopy(&c->bounds); }
static vgRect* vpGetFull(vcVPCanvas* c) { return vgRectCopy(&c->full); }
static vgUViewport* vpViewport(vcVPCanvas* c) { return vgUCopyViewport(viewportOf(c)); }

static vcRegion* vpScroll(const char* name, vcRegion* region, vscmSexp prefs) {
    return vcRegionCopy(vcVPCanvasScroll(name, region, prefs));
}

static const vscmCallbackRec vpCallbacks[] = {
    {vcScriptFn<vpCreate>, "_Create", vcVPCanvasVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<vpDestroy>, "_Destroy", qxVoidVT, 1, {vcVPCanvasVT}},
    {vcScriptFn<vpReframe>, "_Reframe", qxVoidVT, 2, {vcVPCanvasVT, vcEventVT}},
    {vcScriptFn<vpRefresh>, "_Refresh", qxVoidVT, 2, {vcVPCanvasVT, vcEventVT}},
    {vcScriptFn<vpSize>, "_Size", qxVoidVT, 4, {vcVPCanvasVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<vpResetPrefs>, "_ResetPrefs", qxVoidVT, 4,
     {vcVPCanvasVT, vcRegionVT, qxPrefVT, vscmVT}},
    {vcScriptFn<vpReframeProc>, "ReframeProc", qxVoidVT, 2, {vcVPCanvasVT, vscmVT}},
    {vcScriptFn<vpRefreshProc>, "RefreshProc", qxVoidVT, 2, {vcVPCanvasVT, vscmVT}},
    {vcScriptFn<vpSetUserspace>, "SetUserspace", qxVoidVT, 2, {vcVPCanvasVT, vgRectVT}},
    {vcScriptFn<vpGetUserspace>, "GetUserspace", vgRectVT, 1, {vcVPCanvasVT}},
    {vcScriptFn<vpGetBounds>, "GetBounds", vgRectVT, 1, {vcVPCanvasVT}},
    {vcScriptFn<vpGetFull>, "GetFull", vgRectVT, 1, {vcVPCanvasVT}},
    {vcScriptFn<vpViewport>, "Viewport", vgUViewportT, 1, {vcVPCanvasVT}},
    {vcScriptFn<vpScroll>, "Scroll", vcRegionVT, 3, {qxStringVT, vcRegionVT, vscmVT}},
};

static const vcWidgetType vpTypes[] = {{vcVPCanvasVT, 0}, {vcVPAspectVT, 0}};

static const vgRect defaultBoundsV = {-2000, -2000, 2000, 2000};
static const vgRect defaultFullV = {0, 0, 1000, 1000};

static const qxPrefRow vpPrefs[] = {
    {"aspect", vcVPAspectVT, vcVPMatch, VCORE_HELP_2410},
    {"bounds", vgRectVT, reinterpret_cast<qxWord>(&defaultBoundsV), VCORE_HELP_2411},
    {"full", vgRectVT, reinterpret_cast<qxWord>(&defaultFullV), VCORE_HELP_2412},
    {"width", qxPositiveIntVT, 800, VCORE_HELP_2413},
    {"height", qxPositiveIntVT, 600, VCORE_HELP_2414},
    {"grid_1_spacing", qxUnsignedIntVT, 10, VCORE_HELP_2415},
    {"grid_2_spacing", qxUnsignedIntVT, 100, VCORE_HELP_2416},
    {"grid_1_color", vgColorVT, 7, VCORE_HELP_2417},
    {"grid_2_color", vgColorVT, 15, VCORE_HELP_2418},
    {"grid_1_offset", qxIntVT, 1, VCORE_HELP_2419},
    {"grid_2_offset", qxIntVT, qxWord(-1), VCORE_HELP_2420},
};

static const vcWidgetModule vpModule = {
    "vcVPCanvas", vcVPCanvasVT, &vcVPCanvasFacV, 1, nullptr, nullptr, vpCallbacks, vpTypes, vpPrefs};

/*
 * vcVPCanvasInit --
 *     Makes the facility "vcVPCanvas" with its operations, typespecs and
 *     preferences.
 */
void vcVPCanvasInit() {
    vcWidgetInit(&vpModule);
}
