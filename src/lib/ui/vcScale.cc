// vcScale.cc -- scales: creation from typed values with their ranges, the
// handle's position, snapping drags, inc and dec, the layout size and the
// drawing of the groove, ticks and read-only mark.

#include "vcScale.h"

#include "vcBorder.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcScript.h"
#include "vcSlider.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxMem.h"
#include "qxPref.h"

#include <cfloat>
#include <climits>
#include <cmath>

static const qxTypePtrOps scaleOps = VC_WIDGET_PRINT(vcScale, region);
constinit qxTypespec vcScaleTS = {"vcScaleVT", &qxPointerNoAllocTB, &scaleOps, 1};

vcFacility* vcScaleFacV;

/*
 * ----------------------------------------------------------------------
 * Arithmetic
 * ----------------------------------------------------------------------
 */

double vcScale_Clamp(const vcScale* s, double value) {
    if (!(value <= s->maximum)) value = s->maximum;   // NaN goes to the maximum too
    if (value < s->minimum) value = s->minimum;
    return value;
}

/*
 * vcScale_HandleX --
 *     The handle's left column over the span x1 .. x2: the value's share
 *     of x2 - x1 - 9 pixels, rounded.  An empty range or a span of 9
 *     pixels or less puts it at x1.
 */
int32_t vcScale_HandleX(const vcScale* s, int32_t x1, int32_t x2) {
    double range = s->maximum - s->minimum;
    double span = double(x2) - x1 - 9;
    if (!(range > 0) || !(span > 0)) return x1;
    double x = (s->value - s->minimum) / range * span + x1 + 0.5;
    if (!(x >= x1)) return x1;
    if (x > double(x2)) return x2;
    return int32_t(x);
}

/*
 * vcScale_DragValue --
 *     The value of a handle whose left column is handleX1, snapped to the
 *     increment above the minimum (half way goes up).  No snapping for an
 *     increment of 0 or below; the minimum for an empty span.
 */
double vcScale_DragValue(const vcScale* s, int32_t x1, int32_t x2, int32_t handleX1) {
    double span = double(x2) - x1 - 9;
    if (!(span > 0)) return s->minimum;
    double value = (double(handleX1) - x1) / span * (s->maximum - s->minimum) + s->minimum;
    if (s->increment > 0) {
        value = std::floor((value - s->minimum) / s->increment + 0.5) * s->increment + s->minimum;
    }
    return std::isfinite(value) ? value : s->minimum;
}

/*
 * vcScale_LayoutSize --
 *     steps = ceiling (range / increment), 2 below 1, 300 above 300, then
 *     doubled while below 150; ideal width the "width" preference or
 *     steps + 2, minimum steps / 4, maximum 1300; height 20 with ticks,
 *     else 14.
 */
void vcScale_LayoutSize(const vcScale* s, vgSize* size) {
    int32_t steps = 300;
    if (s->increment > 0) {
        double d = std::ceil((s->maximum - s->minimum) / s->increment);
        if (!(d <= 300)) {
            steps = 300;
        } else if (d < 1) {
            steps = 2;
        } else {
            steps = int32_t(d);
        }
    }
    while (steps < 150) steps *= 2;
    size->idealWidth = s->width != 0 ? s->width : steps + 2;
    size->idealHeight = s->ticks > 1 ? 20 : 14;
    size->minWidth = steps / 4;
    size->maxWidth = 1300;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet | vgSizeMinWidthSet | vgSizeMaxWidthSet;
}

/*
 * ----------------------------------------------------------------------
 * Changes
 * ----------------------------------------------------------------------
 */

static void notify(vcScale* s, double value) {
    if (s->notifiers == nullptr) return;
    // A float travels boxed: the word points to the double.
    double v = value;
    qxWord word = reinterpret_cast<qxWord>(&v);
    vcNotifyCall1(s->notifiers, qxFloatVT, &word);
}

static void placeHandle(vcScale* s) {
    if (s->slider == nullptr || vcRegionDestroyed(s->region)) return;
    const vgRect* a = vcRegionArea(s->region);
    int32_t x = vcScale_HandleX(s, a->x1, a->x2);
    vgRect h = {x, a->y2 - 13, x + 9, a->y2};
    vcRegionReframe(s->slider, &h);
}

static void redraw(vcScale* s) {
    if (!vcRegionDestroyed(s->region) && vcRegionHasBeenReframed(s->region)) {
        vcRegionRefresh(s->region, vcRegionArea(s->region));
    }
}

static void setValue(vcScale* s, double value) {
    s->value = vcScale_Clamp(s, value);
    notify(s, s->value);
    placeHandle(s);
    redraw(s);
}

double vcScaleValue(vcRegion* region) {
    return vcWidgetData<vcScale>(region, vcScaleVT)->value;
}

void vcScaleSetValue(vcRegion* region, double value) {
    setValue(vcWidgetData<vcScale>(region, vcScaleVT), value);
}

void vcScaleMinMax(vcRegion* region, double* minimum, double* maximum) {
    vcScale* s = vcWidgetData<vcScale>(region, vcScaleVT);
    *minimum = s->minimum;
    *maximum = s->maximum;
}

static vcNotify* notifiers(vcScale* s) {
    if (s->notifiers == nullptr) s->notifiers = vcNotifyCreate();
    return s->notifiers;
}

void vcScaleCallOnChange(vcRegion* region, void (*fn)(qxWord, qxWord, qxWord, qxWord),
                         qxWord data) {
    vcNotifyAdd(notifiers(vcWidgetData<vcScale>(region, vcScaleVT)), fn, data);
}

/*
 * vcScaleCallOnChangeKestrel --
 *     Adds a script procedure to the scale's change notifiers; it is called
 *     with the new value (qxFloatVT) after the procedures added before it.
 */
void vcScaleCallOnChangeKestrel(vcRegion* region,   // a region of the scale facility
                                vscmSexp proc)      // procedure of one argument
{
    vcNotifyAddKestrel(notifiers(vcWidgetData<vcScale>(region, vcScaleVT)), proc);
}

// The slider's move procedure: the value of the handle's new place.
static void scaleDrag(qxWord data, const vgRect* bounds, const vgRect* handle) {
    auto* s = reinterpret_cast<vcScale*>(data);
    if (!vcRegionDestroyed(s->region) && vcRegionHasBeenReframed(s->region)) {
        vcRegionRefresh(s->region, bounds);
    }
    const vgRect* a = vcRegionArea(s->region);
    s->value = vcScale_DragValue(s, a->x1, a->x2, handle->x1);
    notify(s, s->value);
}

/*
 * ----------------------------------------------------------------------
 * Creation
 * ----------------------------------------------------------------------
 */

static double prefFloat(vcRegion* region, const char* name) {
    const double* d = reinterpret_cast<const double*>(vcRegionPrefGet(region, name, nullptr));
    return d != nullptr ? *d : 0;
}

// ((name . integer) ...) of the pairs.
static vscmSexp intPrefs(std::initializer_list<std::pair<const char*, long>> prefs) {
    vscmGcVar list(nullptr);
    for (const auto& [name, value] : prefs) {
        qxWord w = qxWord(value);
        vscmGcVar cell(vscmTypespecConsCopy(qxIntVT, &w));
        list.v = vscmCons(vscmCons(vscmStringToSymbol(name), cell.v), list.v);
    }
    return list.v;
}

/*
 * vcScale_Border --
 *     A border region around child made with the given integer
 *     preferences (a border reads its shape only when it is created).
 */
vcRegion* vcScale_Border(const char* name, vcRegion* child,
                         std::initializer_list<std::pair<const char*, long>> prefs) {
    qxWord word = reinterpret_cast<qxWord>(child);
    return vcRegionCreate1(name, vcBorderFacV, vcRegionVT, &word, intPrefs(prefs));
}

/*
 * scaleCreate ("_Create") --
 *     The value and range from a typed float or integer cell (a range
 *     only when both bounds are not the type's open limits), any other
 *     value converted to a float; "min" and "max" of the region's own
 *     override the range; then the handle and slider unless read-only.
 */
static vcScale* scaleCreate(vscmSexp value, vcRegion* region) {
    double v = 0, lo = 0, hi = 0;
    int ranged = 0;
    qxWord datum = 0;
    qxTypespec* ts = vscmIsTypespec(value) ? vscmGetTypespec(value, &datum) : nullptr;
    if (ts != nullptr && ts->base == &qxFloatTB) {
        if (datum != 0) v = *reinterpret_cast<const double*>(datum);
        if (const auto* p = static_cast<const qxTypeFloatParams*>(ts->params)) {
            lo = p->min;
            hi = p->max;
            ranged = lo != -DBL_MAX && hi != DBL_MAX;
        }
    } else if (ts != nullptr && ts->base == &qxIntTB) {
        v = double(long(datum));
        if (const auto* p = static_cast<const qxTypeIntParams*>(ts->params)) {
            lo = double(p->min);
            hi = double(p->max);
            ranged = p->min != -2147483647L && p->max != 2147483647L;
        }
    } else {
        vscmSexpToTypespec(qxFloatVT, value);
        auto* boxed = reinterpret_cast<double*>(qxTypeReturnDataV);
        if (boxed != nullptr) v = *boxed;
        qxTypeFreeDouble(boxed);
    }
    auto* s = static_cast<vcScale*>(qxMemFlAlloc(sizeof(vcScale), "vcScale"));
    *s = vcScale{};
    s->region = region;
    s->minimum = ranged && !vcRegionPrefChanged(region, "min") ? lo : prefFloat(region, "min");
    s->maximum = ranged && !vcRegionPrefChanged(region, "max") ? hi : prefFloat(region, "max");
    s->increment = prefFloat(region, "increment");
    s->ticks = int32_t(vcRegionPrefGet(region, "ticks", nullptr));
    s->width = int32_t(vcRegionPrefGet(region, "width", nullptr));
    s->value = std::isfinite(v) ? v : s->minimum;
    if (vcRegionPrefGet(region, "read_only", nullptr) == 0) {
        vcRegion* bar = vcScale_Border("bar", vcRubberCreate("bar", 5, 5), {{"rounded", 0}, {"corners", 0}});
        s->handle = bar;
        s->slider = vcSliderCreate(vcRegionName(region), scaleDrag, reinterpret_cast<qxWord>(s), bar);
        if (vcRegionMacroOn(region)) vcRegionPrefSet(s->slider, intPrefs({{"macro_on", 1}}));
        vcRegionAddChild(region, s->slider);
    } else {
        vcRegionFocusInhibit(region);
    }
    return s;
}

static void scaleDestroy(vcScale* s) {
    if (s->notifiers != nullptr) vcNotifyDestroy(s->notifiers);
    vscmTypespecDestroy(s, vcScaleVT);
    qxMemFlFree(s, sizeof(vcScale));
}

// "_Get": the value as the typespec asks.
static vscmSexp scaleGet(vcScale* s, vcRegion*, qxTypespec* ts) {
    double v = s->value;
    qxWord word;
    if (ts == nullptr || ts == vscmVT || ts->base == &qxFloatTB) {
        word = reinterpret_cast<qxWord>(&v);
        return ts == nullptr || ts == vscmVT ? vscmFlocons(v) : vscmTypespecConsCopy(ts, &word);
    }
    if (ts->base == &qxIntTB) {
        word = qxWord(long(v < double(LONG_MIN) ? LONG_MIN : v > 9.2e18 ? LONG_MAX : long(v)));
        return vscmTypespecConsCopy(ts, &word);
    }
    word = reinterpret_cast<qxWord>(&v);
    qxTypeConvert(qxFloatVT, ts, &word);
    qxWord converted = qxTypeReturnDataV;
    vscmSexp cell = vscmTypespecConsCopy(ts, &converted);
    if (ts->base->kind == qxTypeKindOwned && ts->base->freeValue != nullptr) ts->base->freeValue(converted, ts->params);
    return cell;
}

// "Set": the argument is a boxed float.
static void scaleSet(vcScale* s, const double* value) {
    if (value != nullptr) setValue(s, *value);
}

static void scaleSize(vcScale* s, vgSize* size, vcRegion*, vcBrastile*) {
    vcScale_LayoutSize(s, size);
}

static void scaleReframe(vcScale* s, vcEvent* event) {
    if (s->slider == nullptr) return;
    const vgRect* e = vcEventRect(event);
    vgRect bounds = {e->x1, e->y2 - 13, e->x2, e->y2};
    vcSliderSetBounds(s->slider, &bounds);
    placeHandle(s);
}

static void step(vcScale* s, double by) {
    if (s->slider == nullptr) return;
    setValue(s, s->value + by);
}

static void scaleInc(vcScale* s, vcEvent*) {
    step(s, s->increment);
}

static void scaleDec(vcScale* s, vcEvent*) {
    step(s, -s->increment);
}

/*
 * scaleRefresh ("_Refresh") --
 *     The groove (rows g - 4 .. g, g = y2 - 5) left and right of the
 *     handle, the ticks along the bottom and the read-only mark; on a
 *     two-colour display the bracketed colours.
 */
static void scaleRefresh(vcScale* s, vcEvent* event) {
    vcRegion* region = s->region;
    if (vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    vcWindow* w = vcEventWindow(event);
    if (w == nullptr) w = vcRegionWindow(region);
    int two = w != nullptr && vgDNumColors(&vcWinDdisplay(w)->colors) == 2;
    const vgRect a = *vcRegionArea(region);
    int g = a.y2 - 5;
    vgRect h;
    if (s->handle != nullptr) {
        h = *vcRegionArea(s->handle);
    } else {
        double range = s->maximum - s->minimum;
        double x = range > 0 ? a.x1 + (s->value - s->minimum) / range * (double(a.x2) - a.x1 + 1) + 0.5
                             : a.x1;
        int32_t col = x >= a.x2 || !(x == x) ? a.x2 : x < a.x1 ? a.x1 : int32_t(x);
        h = {col, a.y1, col, a.y2};
    }
    vgDEraseRect(c, &a);
    int old = vgDColor(c, -1);
    vgDColor(c, old);
    if (h.x1 > a.x1) {
        vgDLine(c, a.x1, g - 3, a.x1, g - 1);
        vgDLine(c, a.x1 + 1, g - 4, a.x1 + 1, g);
        vgDLine(c, a.x1 + 2, g - 4, a.x1 + 2, g);
        if (h.x1 - 1 >= a.x1 + 3) {
            for (int row : {g, g - 2, g - 3, g - 4}) vgDLine(c, a.x1 + 3, row, h.x1 - 1, row);
            vgDColor(c, two ? 21 : 18);
            vgDLine(c, a.x1 + 3, g - 1, h.x1 - 1, g - 1);
            vgDColor(c, old);
        }
    }
    if (h.x2 < a.x2) {
        vgDColor(c, two ? 21 : 19);
        vgDLine(c, h.x2 + 1, g, a.x2 - 1, g);
        vgDColor(c, two ? 20 : 18);
        for (int row : {g - 1, g - 2, g - 3}) vgDLine(c, h.x2 + 1, row, a.x2 - 1, row);
        vgDColor(c, two ? 21 : 16);
        vgDLine(c, h.x2 + 1, g - 4, a.x2 - 1, g - 4);
        vgDColor(c, old);
        vgDLine(c, a.x2, g - 3, a.x2, g - 1);
    }
    if (s->ticks > 1) {
        for (int i = 0; i < s->ticks; i++) {
            int x = int(a.x1 + int64_t(i) * (int64_t(a.x2) - a.x1 - 1) / (s->ticks - 1));
            vgDColor(c, two ? 21 : 16);
            vgDLine(c, x, a.y1, x, a.y1 + 5);
            vgDColor(c, two ? 21 : 19);
            vgDLine(c, x + 1, a.y1, x + 1, a.y1 + 5);
        }
        vgDColor(c, old);
    }
    if (s->handle == nullptr) {
        int x = h.x1;
        if (x == a.x1) {
            vgDColor(c, 19);
            vgDLine(c, x, g - 3, x, g - 1);
        } else if (x == a.x2) {
            vgDColor(c, 21);
            vgDLine(c, x, g - 3, x, g - 1);
        } else {
            vgDColor(c, 19);
            vgDLine(c, x, g - 4, x, g);
        }
        vgDColor(c, old);
    }
}

static const vscmCallbackRec scaleCallbacks[] = {
    {vcScriptFn<scaleCreate>, "_Create", vcScaleVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<scaleGet>, "_Get", vscmVT, 3, {vcScaleVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<vcScaleCallOnChangeKestrel>, "CallOnChange", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<scaleSet>, "Set", qxVoidVT, 2, {vcScaleVT, qxFloatVT}},
    {vcScriptFn<scaleDestroy>, "_Destroy", qxVoidVT, 1, {vcScaleVT}},
    {vcScriptFn<scaleSize>, "_Size", qxVoidVT, 4, {vcScaleVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<scaleReframe>, "_Reframe", qxVoidVT, 2, {vcScaleVT, vcEventVT}},
    {vcScriptFn<scaleInc>, "inc", qxVoidVT, 2, {vcScaleVT, vcEventVT}},
    {vcScriptFn<scaleDec>, "dec", qxVoidVT, 2, {vcScaleVT, vcEventVT}},
    {vcScriptFn<scaleRefresh>, "_Refresh", qxVoidVT, 2, {vcScaleVT, vcEventVT}},
};

static const vcWidgetType scaleTypes[] = {{vcScaleVT, 1}};

static const double zero = 0.0, hundred = 100.0, one = 1.0;

static const qxPrefRow scalePrefs[] = {
    {"min", qxFloatVT, reinterpret_cast<qxWord>(&zero), VCORE_HELP_2380},
    {"max", qxFloatVT, reinterpret_cast<qxWord>(&hundred), VCORE_HELP_2381},
    {"increment", qxFloatVT, reinterpret_cast<qxWord>(&one), VCORE_HELP_2382},
    {"ticks", qxUnsignedIntVT, 10, VCORE_HELP_2383},
    {"width", qxUnsignedIntVT, 0, VCORE_HELP_2384},
    {"read_only", qxTrueFalseVT, 0, VCORE_HELP_2385},
};

static const vcWidgetModule scaleModule = {"vcScale", vcScaleVT, &vcScaleFacV, 1, nullptr,
                                           nullptr, scaleCallbacks, scaleTypes, scalePrefs};

/*
 * vcScaleInit --
 *     Makes the facility "vcScale", its callbacks and preferences.
 */
void vcScaleInit() {
    vcWidgetInit(&scaleModule);
}
