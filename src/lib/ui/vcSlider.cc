// vcSlider.cc -- sliders: the clamped move of the handle, the drag that
// follows the pointer under the region grab, the layout size, the script
// slider whose move procedure is a Kestrelang procedure, and the
// coordinate hooks through which drags are recorded in macros.

#include "vcSlider.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcMac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"

#include <climits>
#include <cmath>
#include <cstdio>

static const qxTypePtrOps sliderOps = VC_WIDGET_PRINT(vcSlider, region);
constinit qxTypespec vcSliderTS = {"vcSliderVT", &qxPointerNoAllocTB, &sliderOps, 1};

vcFacility* vcSliderFacV;

/*
 * ----------------------------------------------------------------------
 * Creation
 * ----------------------------------------------------------------------
 */

/*
 * vcSlider_New --
 *     Makes a slider region around a handle without "_Create".
 * Results:
 *     The record; its region has reference count 0.
 */
vcSlider* vcSlider_New(const char* name,           // the region's name
                       vcSliderMoveProc move,      // called after every move
                       qxWord data,                // its first argument
                       vcRegion* handle)           // the child that is dragged
{
    auto* s = static_cast<vcSlider*>(qxMemFlAlloc(sizeof(vcSlider), "vcSlider"));
    *s = vcSlider{};
    s->move = move;
    s->data = data;
    s->handle = handle;
    s->highlight = handle;
    qxWord word = reinterpret_cast<qxWord>(s);
    s->region = vcRegionAlloc(name, vcSliderFacV, &word, 1);
    vcRegionAddChild(s->region, handle);
    return s;
}

vcRegion* vcSliderCreate(const char* name, vcSliderMoveProc move, qxWord data, vcRegion* handle) {
    return vcSlider_New(name, move, data, handle)->region;
}

// The move procedure of a script slider: the procedure with the two rectangles.
static void callScript(qxWord proc, const vgRect* bounds, const vgRect* handle) {
    vscmSexp p = reinterpret_cast<vscmSexp>(proc);
    vscmGcGuard guard(&p);
    qxTypespec* types[2] = {vgRectVT, vgRectVT};
    qxWord words[2] = {reinterpret_cast<qxWord>(bounds), reinterpret_cast<qxWord>(handle)};
    vscmFuncall(p, vcFacEnv(vcSliderFacV), qxVoidVT, 2, types, words);
}

// "Create": a script slider, returned with the caller's reference.
static vcRegion* sliderScriptCreate(const char* name, vscmSexp proc, vcRegion* handle) {
    vcSlider* s = vcSlider_New(name, callScript, reinterpret_cast<qxWord>(proc), handle);
    s->flags |= vcSliderScript;
    vscmGcSave(reinterpret_cast<vscmSexp*>(&s->data));
    return vcRegionCopy(s->region);
}

// "_Destroy": the procedure's protection goes with the record.
static void sliderDestroy(vcSlider* s) {
    if (s->flags & vcSliderScript) vscmGcUnsave(reinterpret_cast<vscmSexp*>(&s->data));
    vscmTypespecDestroy(s, vcSliderVT);
    qxMemFlFree(s, sizeof(vcSlider));
}

/*
 * ----------------------------------------------------------------------
 * Moving the handle
 * ----------------------------------------------------------------------
 */

void vcSlider_Bounds(vcSlider* s, vgRect* out) {
    if (s->flags & vcSliderBoundsSet) {
        *out = s->bounds;
    } else if (vcRegion* parent = vcRegionParent(s->region)) {
        *out = *vcRegionArea(parent);
    } else {
        *out = *vcRegionArea(s->region);
    }
}

static int32_t sat(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// The distance that brings [lo, hi] inside [blo, bhi]: flush with the high
// edge when it passes it, else with the low edge when it passes that.  A
// span longer than the bounds that the low edge pushed past the high edge
// is pulled back flush with the high edge, from whichever side it came.
static int64_t pull(int64_t lo, int64_t hi, int64_t blo, int64_t bhi) {
    if (hi > bhi) return bhi - hi;
    if (lo < blo) return hi + (blo - lo) > bhi ? bhi - hi : blo - lo;
    return 0;
}

/*
 * clampedMove --
 *     Moves the handle by (ddx, ddy) kept inside the bounds, then tells
 *     the owner.
 * Side effects:
 *     The slider region (and the handle with it) is reframed; the move
 *     procedure runs with the bounds and the new rectangle.
 */
static void clampedMove(vcSlider* s, int64_t ddx, int64_t ddy) {
    vgRect b;
    vcSlider_Bounds(s, &b);
    const vgRect* h = vcRegionArea(s->handle);
    int64_t x1 = h->x1 + ddx, x2 = h->x2 + ddx, y1 = h->y1 + ddy, y2 = h->y2 + ddy;
    int64_t mx = pull(x1, x2, b.x1, b.x2), my = pull(y1, y2, b.y1, b.y2);
    vgRect n = {sat(x1 + mx), sat(y1 + my), sat(x2 + mx), sat(y2 + my)};
    vcRegionReframe(s->region, &n);
    s->move(s->data, &b, &n);
}

/*
 * vcSliderMove --
 *     Moves the handle by (dx, dy), clamped to the bounds, whether or not
 *     a drag is under way.
 * Side effects:
 *     1341 when the region is no slider.
 */
void vcSliderMove(vcRegion* slider, int dx, int dy) {
    clampedMove(vcWidgetData<vcSlider>(slider, vcSliderVT), dx, dy);
}

void vcSliderHighlightRegion(vcRegion* slider, vcRegion* region) {
    vcWidgetData<vcSlider>(slider, vcSliderVT)->highlight = region;
}

void vcSliderSetBounds(vcRegion* slider, const vgRect* bounds) {
    vcSlider* s = vcWidgetData<vcSlider>(slider, vcSliderVT);
    s->bounds = *bounds;
    s->flags |= vcSliderBoundsSet;
}

// The grab offset along one axis: where the pointer holds the handle, or
// its middle when the pointer is outside it.
static int32_t grabOffset(int32_t e, int32_t lo, int32_t hi) {
    if (lo <= e && e <= hi) return sat(int64_t(e) - lo);
    return sat((int64_t(hi) - lo) / 2);
}

/*
 * vcSlider_Start ("start") --
 *     Begins a drag: the grab offset, the region grab, the highlight.
 *     Nothing during a drag.
 */
void vcSlider_Start(vcSlider* s, vcEvent* event) {
    if (s->flags & vcSliderDragging) return;
    const vgRect* h = vcRegionArea(s->handle);
    s->flags |= vcSliderDragging;
    s->grabX = grabOffset(vcEventX(event), h->x1, h->x2);
    s->grabY = grabOffset(vcEventY(event), h->y1, h->y2);
    vcRegionSetGrab(s->region, s->region);
    if (s->highlight != nullptr && !vcRegionDestroyed(s->highlight)) {
        vcRegionHighlight(s->highlight);
    }
}

// The move that puts the grabbed point of the handle under the pointer.
static void follow(vcSlider* s, vcEvent* event) {
    const vgRect* h = vcRegionArea(s->handle);
    clampedMove(s, int64_t(vcEventX(event)) - (int64_t(h->x1) + s->grabX),
                int64_t(vcEventY(event)) - (int64_t(h->y1) + s->grabY));
}

// "move": follows the pointer during a drag.
void vcSlider_Motion(vcSlider* s, vcEvent* event) {
    if (s->flags & vcSliderDragging) follow(s, event);
}

/*
 * vcSlider_Finish ("finish") --
 *     Ends a drag with a last move; the grab and the highlight go.
 */
void vcSlider_Finish(vcSlider* s, vcEvent* event) {
    if (!(s->flags & vcSliderDragging)) return;
    try {
        follow(s, event);
    } catch (...) {
        s->flags &= uint8_t(~vcSliderDragging);
        if (!vcRegionDestroyed(s->region)) vcRegionSetGrab(s->region, nullptr);
        throw;
    }
    s->flags &= uint8_t(~vcSliderDragging);
    if (vcRegionDestroyed(s->region)) return;
    vcRegionSetGrab(s->region, nullptr);
    if (s->highlight != nullptr && !vcRegionDestroyed(s->highlight)) {
        vcRegionUnhighlight(s->highlight);
    }
}

/*
 * sliderSize ("_Size") --
 *     Ideal = the handle's maximum, minimum = the handle's ideal, maximum
 *     2000 by 2000.
 */
static void sliderSize(vcSlider* s, vgSize* size, vcRegion*, vcBrastile*) {
    vgSize h{};
    vcRegionSize(s->handle, &h);
    vgSizeSet(size, h.maxWidth, h.maxHeight, h.idealWidth, h.idealHeight, 2000, 2000);
}

/*
 * ----------------------------------------------------------------------
 * Coordinate hooks
 * ----------------------------------------------------------------------
 */

// An extent of the bounds; 0 counts as 1, so that a flat slider has a scale.
static double extent(int32_t from, int32_t to) {
    double d = double(to) - double(from);
    return d == 0 ? 1.0 : d;
}

static vcSlider* hookRecord(vcRegion* region) {
    return reinterpret_cast<vcSlider*>(vcRegionGetData(region));
}

/*
 * vcSlider_PhysToUser --
 *     Writes the event's point as "%g %g", percentages of the bounds.
 */
void vcSlider_PhysToUser(vcRegion* region,   // the slider's region
                         vcEvent* event,     // the event
                         char* buffer,       // out: the text
                         int size)           // bytes of buffer
{
    vgRect b;
    vcSlider_Bounds(hookRecord(region), &b);
    double x = (double(vcEventX(event)) - b.x1) * 100.0 / extent(b.x1, b.x2);
    double y = (double(vcEventY(event)) - b.y1) * 100.0 / extent(b.y1, b.y2);
    snprintf(buffer, size_t(size), "%g %g", x, y);
}

// A replayed coordinate: rounded, kept in the int range, NaN at the low edge.
static int toPixel(double percent, int32_t lo, int32_t hi) {
    double v = percent * extent(lo, hi) / 100.0 + lo + 0.5;
    if (std::isnan(v)) return lo;
    if (v <= double(INT_MIN)) return INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int(v);
}

/*
 * vcSlider_UserToPhys --
 *     The pixel point of a text of two percentages of the bounds.
 * Side effects:
 *     1073 (the text) when the text is not two numbers.
 */
void vcSlider_UserToPhys(vcRegion* region,    // the slider's region
                         const char* text,    // "px py"
                         int* x,              // out: the pixel point
                         int* y)
{
    double px, py;
    if (!vcMacGetXYDouble(text, &px, &py)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_COORD_NOT_TWO, text);
    }
    vgRect b;
    vcSlider_Bounds(hookRecord(region), &b);
    *x = toPixel(px, b.x1, b.x2);
    *y = toPixel(py, b.y1, b.y2);
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static void sliderSetBounds(vcRegion* slider, vgRect* bounds) {
    vcSliderSetBounds(slider, bounds);
}

static const vscmCallbackRec sliderCallbacks[] = {
    {vcScriptFn<sliderScriptCreate>, "Create", vcRegionVT, 3, {qxStringVT, vscmVT, vcRegionVT}},
    {vcScriptFn<vcSlider_Start>, "start", qxVoidVT, 2, {vcSliderVT, vcEventVT}},
    {vcScriptFn<vcSliderHighlightRegion>, "HighlightRegion", qxVoidVT, 2,
     {vcRegionVT, vcRegionVT}},
    {vcScriptFn<sliderSetBounds>, "SetBounds", qxVoidVT, 2, {vcRegionVT, vgRectVT}},
    {vcScriptFn<vcSlider_Motion>, "move", qxVoidVT, 2, {vcSliderVT, vcEventVT}},
    {vcScriptFn<vcSlider_Finish>, "finish", qxVoidVT, 2, {vcSliderVT, vcEventVT}},
    {vcScriptFn<sliderDestroy>, "_Destroy", qxVoidVT, 1, {vcSliderVT}},
    {vcScriptFn<sliderSize>, "_Size", qxVoidVT, 4, {vcSliderVT, vgSizeT, vcRegionVT, vcBrastileVT}},
};

static const vcWidgetType sliderTypes[] = {{vcSliderVT, 0}};

static const vcWidgetModule sliderModule = {
    "vcSlider", vcSliderVT, &vcSliderFacV, 1,
    reinterpret_cast<vcFacConvertProc>(vcSlider_PhysToUser),
    reinterpret_cast<vcFacConvertProc>(vcSlider_UserToPhys),
    sliderCallbacks, sliderTypes, {}};

/*
 * vcSliderInit --
 *     Makes the facility "vcSlider": its coordinate hooks, callbacks and
 *     typespec; its script file binds the pointer codes.
 */
void vcSliderInit() {
    vcWidgetInit(&sliderModule);
}
