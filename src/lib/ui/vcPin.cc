// vcPin.cc -- push pins: the overlay of the two icons and the state that
// chooses between them.

#include "vcPin.h"

#include "vcFac.h"
#include "vcIcon.h"
#include "vcOverlay.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"

#include "vgRect.h"

#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"

static const qxTypePtrOps pinOps = VC_WIDGET_PRINT(vcPin, region);
constinit qxTypespec vcPinTS = {"vcPinVT", &qxPointerNoAllocTB, &pinOps, 1};

vcFacility* vcPinFacV;

static int pinned(const vcPin* p) {
    return (p->flags & vcPinPinned) != 0;
}

// Shows "in" or "out" in the overlay.
static void show(vcPin* p, int in) {
    if (p->overlay == nullptr || vcRegionDestroyed(p->overlay)) return;
    vcOverlaySetCurrent(p->overlay, in ? p->in : p->out);
}

static vcRegion* icon(const char* name, const char* picture) {
    qxWord value = reinterpret_cast<qxWord>(picture);
    return vcRegionCreate1(name, vcIconFacV, qxStringVT, &value, nullptr);
}

/*
 * pinCreate ("_Create") --
 *     The record, the overlay "pin" (aligned lower left) with the icons
 *     "in" and "out", showing the state's icon.
 */
static vcPin* pinCreate(long isPinned, vcRegion* region) {
    auto* p = static_cast<vcPin*>(qxMemFlAlloc(sizeof(vcPin), "vcPin"));
    *p = vcPin{};
    p->flags = isPinned ? vcPinPinned : 0;
    p->region = region;
    qxExTry(qxExAll, [&] {
        qxWord align = vgAlignLowerLeft;
        vcRegion* overlay = vcRegionCreate1("pin", vcOverlayFacV, vgAlignVT, &align, nullptr);
        vcRegionAddChild(region, overlay);
        p->overlay = overlay;
        p->in = icon("in", "pinin");
        vcRegionAddChild(overlay, p->in);
        p->out = icon("out", "pinout");
        vcRegionAddChild(overlay, p->out);
        show(p, pinned(p));
    }, [&] {
        qxMemFlFree(p, sizeof(vcPin));
        qxExThrow(qxExTagV, qxExErrV);
    });
    return p;
}

static void pinClose(vcPin* p) {
    if (p == nullptr) return;
    vscmTypespecDestroy(p, vcPinVT);
    qxMemFlFree(p, sizeof(vcPin));
}

// "highlight": pressed, showing the other state.
static void pinHighlight(vcPin* p) {
    p->flags |= vcPinHighlighted;
    show(p, !pinned(p));
}

// "unhighlight": released, showing the state.
static void pinUnhighlight(vcPin* p) {
    p->flags &= uint8_t(~vcPinHighlighted);
    show(p, pinned(p));
}

// "Toggle": the state flips and shows at once, also on a pin still
// pressed; unhighlighting then keeps it.
static void pinToggle(vcPin* p) {
    p->flags ^= vcPinPinned;
    show(p, pinned(p));
}

static const vscmCallbackRec pinCallbacks[] = {
    {vcScriptFn<pinCreate>, "_Create", vcPinVT, 2, {qxTrueFalseVT, vcRegionVT}},
    {vcScriptFn<pinClose>, "_Close", qxVoidVT, 1, {vcPinVT}},
    {vcScriptFn<pinHighlight>, "highlight", qxVoidVT, 1, {vcPinVT}},
    {vcScriptFn<pinUnhighlight>, "unhighlight", qxVoidVT, 1, {vcPinVT}},
    {vcScriptFn<pinToggle>, "Toggle", qxVoidVT, 1, {vcPinVT}},
};

static const vcWidgetModule pinModule = {"vcPin", vcPinVT, &vcPinFacV, 0, nullptr, nullptr,
                                         pinCallbacks, {}, {}};

/*
 * vcPinInit --
 *     Makes the facility "vcPin" and its callbacks.
 */
void vcPinInit() {
    vcWidgetInit(&pinModule);
}
