// vcMargin.cc -- margins: fixed space around one child region.

#include "vcMargin.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"

#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"

static const qxTypePtrOps marginOps = VC_WIDGET_PRINT(vcMargin, region);
constinit qxTypespec vcMarginTS = {"vcMarginVT", &qxPointerNoAllocTB, &marginOps, 1};

vcFacility* vcMarginFacV;

// Adds in 64 bits, then saturates to the int32 range instead of wrapping: INT32_MAX - 1 + 5 gives
// INT32_MAX. Callers pass a negative b to subtract.
static int32_t add32(int64_t a, int64_t b) {
    int64_t v = a + b;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

/*
 * vcMargin_WrapSize --
 *     The size of a region that wraps one child in h pixels across and v
 *     pixels up: every field the child gives, plus h or v.
 */
void vcMargin_WrapSize(vcRegion* child, vgSize* size, int32_t h, int32_t v) {
    // A missing or destroyed child leaves size exactly as the caller passed it.
    if (child == nullptr || vcRegionDestroyed(child)) return;
    // Zeroed so that only the fields the child itself flags in set are read back.
    vgSize inner{};
    vcRegionSize(child, &inner);
    uint8_t s = inner.set;
    if (s & vgSizeIdealWidthSet) size->idealWidth = add32(inner.idealWidth, h);
    if (s & vgSizeMinWidthSet) size->minWidth = add32(inner.minWidth, h);
    if (s & vgSizeMaxWidthSet) size->maxWidth = add32(inner.maxWidth, h);
    if (s & vgSizeIdealHeightSet) size->idealHeight = add32(inner.idealHeight, v);
    if (s & vgSizeMinHeightSet) size->minHeight = add32(inner.minHeight, v);
    if (s & vgSizeMaxHeightSet) size->maxHeight = add32(inner.maxHeight, v);
    // ORed, not assigned: the caller's own set bits stay, and the fields the child gave nothing
    // for keep the caller's values.
    size->set |= s;
}

// Each store keeps only the low 32 bits of the preference word.
static void storeLeft(void* r, qxWord v) { static_cast<vcMargin*>(r)->left = uint32_t(v); }
static void storeRight(void* r, qxWord v) { static_cast<vcMargin*>(r)->right = uint32_t(v); }
static void storeTop(void* r, qxWord v) { static_cast<vcMargin*>(r)->top = uint32_t(v); }
static void storeBottom(void* r, qxWord v) { static_cast<vcMargin*>(r)->bottom = uint32_t(v); }
// Used only when "margin_size" has no value of its own. The names match the rows of marginPrefs,
// whose default is 5.
static const vcWidgetField sideFields[] = {
    {"left_margin", storeLeft},
    {"right_margin", storeRight},
    {"top_margin", storeTop},
    {"bottom_margin", storeBottom},
};

/*
 * marginCreate --
 *     The record around child: its own "margin_size" gives all four
 *     margins, else each side's preference; the region takes the child's
 *     background and leaves the focus cycle.
 */
static vcMargin* marginCreate(vcRegion* child, vcRegion* region) {
    auto* m = static_cast<vcMargin*>(qxMemFlAlloc(sizeof(vcMargin), "vcMargin"));
    *m = vcMargin{region, child, 0, 0, 0, 0};
    // Any throw in the body frees the record and rethrows the same tag and error, so the caller
    // never gets a half-built margin.
    qxExTry(qxExAll, [&] {
        if (vcRegionPrefChanged(region, "margin_size")) {
            uint32_t all = uint32_t(vcRegionPrefGet(region, "margin_size", nullptr));
            vcWidgetAdopt(region, child, m, {});
            // Set after adopting, so the one value of "margin_size" fills all four sides.
            m->left = m->right = m->top = m->bottom = all;
        } else {
            vcWidgetAdopt(region, child, m, sideFields);
        }
        if (child != nullptr) vcRegionBackground(region, vcRegionGetBackground(child), 0);
    }, [&] {
        qxMemFlFree(m, sizeof(vcMargin));
        qxExThrow(qxExTagV, qxExErrV);
    });
    return m;
}

// The typespec is torn down before the memory goes back to the free list.
static void marginDestroy(vcMargin* m) {
    vscmTypespecDestroy(m, vcMarginVT);
    qxMemFlFree(m, sizeof(vcMargin));
}

// Each side is capped at INT32_MAX / 4 (536870911), so two sides plus a coordinate stay near the
// int32 range: 4000000000 becomes 536870911.
static int32_t clampSide(uint32_t v) {
    return v > uint32_t(INT32_MAX / 4) ? INT32_MAX / 4 : int32_t(v);
}

static void marginReframe(vcMargin* m, vcEvent* event) {
    if (m->child == nullptr || vcRegionDestroyed(m->child)) return;
    const vgRect* e = vcEventRect(event);
    // Left and bottom move x1 and y1 inward, and right and top pull x2 and y2 back, so y1 is the
    // bottom edge. With the event rectangle (0,0,100,50) and all margins 5, the child gets
    // (5,5,95,45).
    vgRect r = {add32(e->x1, clampSide(m->left)), add32(e->y1, clampSide(m->bottom)),
                add32(e->x2, -int64_t(clampSide(m->right))), add32(e->y2, -int64_t(clampSide(m->top)))};
    vcRegionReframe(m->child, &r);
}

static void marginRefresh(vcMargin* m, vcEvent* event) {
    // Only the margin region's own rectangle is erased, and only when it has a drawing context.
    if (vgDContext* gc = vcRegionGC(m->region)) vgDEraseRect(gc, vcEventRect(event));
}

static void marginSize(vcMargin* m, vgSize* size, vcRegion*, vcBrastile*) {
    // Widths grow by left plus right and heights by top plus bottom: with the defaults of 5, an
    // ideal child width of 80 asks for 90.
    vcMargin_WrapSize(m->child, size, add32(clampSide(m->left), clampSide(m->right)),
                      add32(clampSide(m->top), clampSide(m->bottom)));
}

// _Create takes the child first and the margin region second, in the order of marginCreate's
// parameters.
static const vscmCallbackRec marginRows[] = {
    {vcScriptFn<marginCreate>, "_Create", vcMarginVT, 2, {vcRegionVT, vcRegionVT}},
    {vcScriptFn<marginDestroy>, "_Destroy", qxVoidVT, 1, {vcMarginVT}},
    {vcScriptFn<marginReframe>, "_Reframe", qxVoidVT, 2, {vcMarginVT, vcEventVT}},
    {vcScriptFn<marginRefresh>, "_Refresh", qxVoidVT, 2, {vcMarginVT, vcEventVT}},
    {vcScriptFn<marginSize>, "_Size", qxVoidVT, 4,
     {vcMarginVT, vgSizeT, vcRegionVT, vcBrastileVT}},
};

static const vcWidgetType marginTypes[] = {{vcMarginVT, 1}};

// Each side defaults to 5 pixels; "margin_size" defaults to 0 and matters only when the region
// sets it.
static const qxPrefRow marginPrefs[] = {
    {"left_margin", qxUnsignedIntVT, 5, VCORE_HELP_2370},
    {"right_margin", qxUnsignedIntVT, 5, VCORE_HELP_2371},
    {"top_margin", qxUnsignedIntVT, 5, VCORE_HELP_2372},
    {"bottom_margin", qxUnsignedIntVT, 5, VCORE_HELP_2373},
    {"margin_size", qxUnsignedIntVT, 0, VCORE_HELP_2374},
};

static const vcWidgetModule marginModule = {"vcMargin", vcMarginVT, &vcMarginFacV, 0,
                                            nullptr, nullptr, marginRows, marginTypes,
                                            marginPrefs};

/*
 * vcMarginInit --
 *     Creates the facility "vcMargin", which has no script file of its own.
 */
void vcMarginInit() {
    vcWidgetInit(&marginModule);
}
