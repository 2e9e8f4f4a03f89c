// vcColor.cc -- colour swatches: the region's foreground is the colour,
// the area is filled in it, the four corner pixels stay background.

#include "vcColor.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcPickEnum.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgRect.h"
#include "vgSize.h"

vcFacility* vcColorFacV;

/*
 * vcColorCreate --
 *     A swatch region of the colour, made without "_Create".
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcColorCreate(const char* name, long colour) {
    qxWord word = qxWord(colour);
    vcRegion* region = vcRegionAlloc(name, vcColorFacV, &word, 0);
    vcRegionForeground(region, int(colour), 0);
    return region;
}

static long colorCreate(long value, vcRegion* region) {
    vcRegionForeground(region, int(value), 0);
    return value;
}

/*
 * colorRefresh ("_Refresh") --
 *     Fills the area solid in the region's colour; unless the area has no
 *     width or height, its four corners in the background colour.
 */
static void colorRefresh(long, vcEvent* event) {
    vcRegion* region = vcEventRegion(event);
    if (region == nullptr || vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    const vgRect* a = vcRegionArea(region);
    int oldFill = vgDFillstyle(c, 1);
    int oldColour = vgDColor(c, vcRegionGetForeground(region));
    vgDFillRect(c, a);
    vgDFillstyle(c, oldFill);
    if (a->x2 != a->x1 && a->y2 != a->y1) {
        vgDColor(c, vcRegionGetBackground(region));
        vgDPoint(c, a->x1, a->y1);
        vgDPoint(c, a->x2, a->y1);
        vgDPoint(c, a->x1, a->y2);
        vgDPoint(c, a->x2, a->y2);
    }
    vgDColor(c, oldColour);
}

static void colorSize(long, vgSize* size, vcRegion*, vcBrastile*) {
    size->idealWidth = size->idealHeight = 16;
    size->maxWidth = size->maxHeight = 256;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet | vgSizeMaxWidthSet | vgSizeMaxHeightSet;
}

static const vscmCallbackRec colorCallbacks[] = {
    {vcScriptFn<colorCreate>, "_Create", vgAllColorVT, 2, {vgAllColorVT, vcRegionVT}},
    {vcScriptFn<colorRefresh>, "_Refresh", qxVoidVT, 2, {vgAllColorVT, vcEventVT}},
    {vcScriptFn<colorSize>, "_Size", qxVoidVT, 4, {vgAllColorVT, vgSizeT, vcRegionVT, vcBrastileVT}},
};

static const vcWidgetModule colorModule = {"vcColor", vgAllColorVT, &vcColorFacV, 0, nullptr,
                                           nullptr, colorCallbacks, {}, {}};

/*
 * vcColorInit --
 *     Makes the facility "vcColor" and the cells of pickers of colours.
 */
void vcColorInit() {
    vcWidgetInit(&colorModule);
    vcPickEnumRegisterFacility(vgColorVT, vcColorFacV);
    vcPickEnumRegisterFacility(vgAllColorVT, vcColorFacV);
}
