// vcOverlay.cc -- overlays: children stacked in one place, one of them shown.

#include "vcOverlay.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmPrim.h"

#include "qxDlist.h"
#include "qxMem.h"

static const qxTypePtrOps overlayOps = VC_WIDGET_PRINT(vcOverlay, region);
constinit qxTypespec vcOverlayTS = {"vcOverlayVT", &qxPointerNoAllocTB, &overlayOps, 1};

vcFacility* vcOverlayFacV;

// The current child while it is still a child of the overlay, else null.
static vcRegion* currentOf(vcOverlay* o) {
    vcRegion* r = o->region;
    // The current child is borrowed, not counted, so it is checked on every query. A null current,
    // or an overlay with no children, clears it and answers null. This way a child that has left
    // the overlay stops being current the next time anyone asks.
    if (o->current == nullptr || r->children == nullptr) return o->current = nullptr;
    // The scan runs over the children between the list's head and tail sentinels. It costs one
    // pass over the children per query.
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail; c = c->next) {
        if (c->element == o->current) return o->current;
    }
    return o->current = nullptr;
}

// Shows the current child over the whole overlay.
static void place(vcOverlay* o, vcRegion* child) {
    // The shown child is aligned, then given the overlay's whole area and visible area.
    vcRegionAlign(child, o->align);
    vgRect area = *vcRegionArea(o->region);
    vgRect visible = *vcRegionVisibleArea(o->region);
    vcRegionReframeVisible(child, &area, &visible);
}

/*
 * vcOverlaySetCurrent --
 *     Shows child (a child of the overlay) in place of the current one;
 *     null shows none.
 */
void vcOverlaySetCurrent(vcRegion* region, vcRegion* child) {
    vcOverlay* o = vcWidgetData<vcOverlay>(region, vcOverlayVT);
    // The old child is hidden only while it is still a child. One that has left the overlay is not
    // touched.
    if (vcRegion* old = currentOf(o)) vcRegionSetInvisible(old);
    o->current = child;
    // The child is stored first and then checked by currentOf, so a region that is not a child is
    // cleared back to null and never placed. Before the first reframe the child is not placed at
    // all: overlayReframe places it once the flag is set.
    if (child != nullptr && (o->flags & vcOverlayReframed) && currentOf(o) != nullptr) {
        place(o, child);
    }
    // A refresh is queued only after the overlay has been refreshed once.
    if (o->flags & vcOverlayRefreshed) vcRegionQueueForRefresh(region);
}

vcRegion* vcOverlayGetCurrent(vcRegion* region) {
    return currentOf(vcWidgetData<vcOverlay>(region, vcOverlayVT));
}

static vcOverlay* overlayCreate(int align, vcRegion* region) {
    auto* o = static_cast<vcOverlay*>(qxMemFlAlloc(sizeof(vcOverlay), "vcOverlay"));
    *o = vcOverlay{align, nullptr, region, 0};
    return o;
}

static void overlayDestroy(vcOverlay* o) {
    vscmTypespecDestroy(o, vcOverlayVT);
    qxMemFlFree(o, sizeof(vcOverlay));
}

/*
 * overlaySize --
 *     Field by field the largest size any child gives.
 */
static void overlaySize(vcOverlay* o, vgSize* size, vcRegion*, vcBrastile*) {
    vcRegion* r = o->region;
    // With no children, size is left as the caller gave it.
    if (r->children == nullptr) return;
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail; c = c->next) {
        vgSize s{};
        vcRegionSize(static_cast<vcRegion*>(c->element), &s);
        struct { uint8_t bit; int32_t vgSize::*field; } fields[6] = {
            {vgSizeIdealWidthSet, &vgSize::idealWidth}, {vgSizeIdealHeightSet, &vgSize::idealHeight},
            {vgSizeMinWidthSet, &vgSize::minWidth},     {vgSizeMinHeightSet, &vgSize::minHeight},
            {vgSizeMaxWidthSet, &vgSize::maxWidth},     {vgSizeMaxHeightSet, &vgSize::maxHeight}};
        for (auto& f : fields) {
            if (!(s.set & f.bit)) continue;
            // Each field takes the child's value when it is still unset or smaller. For example,
            // child ideal widths of 80 and 120 give 120, and min widths of 10 and 30 give 30. Max
            // sizes also take the largest.
            if (!(size->set & f.bit) || size->*f.field < s.*f.field) size->*f.field = s.*f.field;
            size->set |= f.bit;
        }
    }
}

static void overlayReframe(vcOverlay* o, vcEvent*) {
    // The flag is set first, so later vcOverlaySetCurrent calls place their child at once.
    o->flags |= vcOverlayReframed;
    vcRegion* current = currentOf(o);
    vcRegion* r = o->region;
    if (current != nullptr) place(o, current);
    if (r->children == nullptr) return;
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail; c = c->next) {
        auto* child = static_cast<vcRegion*>(c->element);
        // Every child but the current one is hidden, so one at most shows after each reframe.
        if (child != current) vcRegionSetInvisible(child);
    }
}

static void overlayRefresh(vcOverlay* o, vcEvent*) {
    o->flags |= vcOverlayRefreshed;
    // Nothing is drawn when the region has no drawing context.
    if (vgDContext* gc = vcRegionGC(o->region)) vgDEraseRect(gc, vcRegionArea(o->region));
}

// The script forms: a region or nil.
static void scriptSetCurrent(vcRegion* region, vscmSexp value) {
    qxWord word = 0;
    if (value != nullptr) {
        // Anything other than a region typespec goes through vscmSexpToTypespec, and its converted
        // word is read from qxTypeReturnDataV. Nil leaves word 0, which shows no child.
        if (!vscmIsTypespec(value) || vscmGetTypespec(value, &word) != vcRegionVT) {
            vscmSexpToTypespec(vcRegionVT, value);
            word = qxTypeReturnDataV;
        }
    }
    vcOverlaySetCurrent(region, reinterpret_cast<vcRegion*>(word));
}

static vscmSexp scriptGetCurrent(vcRegion* region) {
    vcRegion* child = vcOverlayGetCurrent(region);
    // No current child gives nil to the script.
    if (child == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(child);
    // The child's pointer word is wrapped as a script region value.
    return vscmTypespecConsCopy(vcRegionVT, &word);
}

// Each row binds a function to its script name, with its result type and argument typespecs in
// call order.
static const vscmCallbackRec overlayRows[] = {
    {vcScriptFn<overlayReframe>, "_Reframe", qxVoidVT, 2, {vcOverlayVT, vcEventVT}},
    {vcScriptFn<overlayRefresh>, "_Refresh", qxVoidVT, 2, {vcOverlayVT, vcEventVT}},
    {vcScriptFn<overlayDestroy>, "_Destroy", qxVoidVT, 1, {vcOverlayVT}},
    {vcScriptFn<overlayCreate>, "_Create", vcOverlayVT, 2, {vgAlignVT, vcRegionVT}},
    {vcScriptFn<overlaySize>, "_Size", qxVoidVT, 4,
     {vcOverlayVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<scriptSetCurrent>, "SetCurrent", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<scriptGetCurrent>, "GetCurrent", vscmVT, 1, {vcRegionVT}},
};

static const vcWidgetModule overlayModule = {"vcOverlay", vcOverlayVT, &vcOverlayFacV, 0,
                                             nullptr, nullptr, overlayRows, {}, {}};

/*
 * vcOverlayInit --
 *     Creates the facility "vcOverlay", which has no script file of its own.
 */
void vcOverlayInit() {
    vcWidgetInit(&overlayModule);
}
