// vcFstyle.cc -- fill-style swatches: the area erased, filled in the
// style (none for hollow) and outlined.

#include "vcFstyle.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcPickEnum.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgRect.h"
#include "vgSize.h"

vcFacility* vcFstyleFacV;

static void fstyleRefresh(long style, vcEvent* event) {
    vcRegion* region = vcEventRegion(event);
    if (region == nullptr || vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    const vgRect* a = vcRegionArea(region);
    int old = vgDFillstyle(c, int(style));
    vgDEraseRect(c, a);
    if (style != 0) vgDFillRect(c, a);
    vgDFrameRect(c, a);
    vgDFillstyle(c, old);
}

// "size": 20 by 10, from 5 by 2 to 200 by 100.
static void fstyleSize(long, vgSize* size) {
    vgSizeSet(size, 20, 10, 5, 2, 200, 100);
}

static const vscmCallbackRec fstyleCallbacks[] = {
    {vcScriptFn<fstyleRefresh>, "_Refresh", qxVoidVT, 2, {vgFillVT, vcEventVT}},
    {vcScriptFn<vcPickEnum_SwatchCreate>, "_Create", vgFillVT, 2, {vgFillVT, vcRegionVT}},
    {vcScriptFn<fstyleSize>, "size", qxVoidVT, 2, {vgFillVT, vgSizeT}},
};

static const vcWidgetModule fstyleModule = {"vcFstyle", vgFillVT, &vcFstyleFacV, 0, nullptr,
                                            nullptr, fstyleCallbacks, {}, {}};

/*
 * vcFstyleInit --
 *     Makes the facility "vcFstyle" and the cells of pickers of fill styles.
 */
void vcFstyleInit() {
    vcWidgetInit(&fstyleModule);
    vcPickEnumRegisterFacility(vgFillVT, vcFstyleFacV);
}
