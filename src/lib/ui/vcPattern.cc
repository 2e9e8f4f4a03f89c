// vcPattern.cc -- line-pattern swatches: the area erased, a line 4 wide in
// the pattern across the middle.

#include "vcPattern.h"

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

vcFacility* vcPatternFacV;

/*
 * vcPatternCreate --
 *     A swatch region of the pattern, made without "_Create".
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcPatternCreate(const char* name, long pattern) {
    qxWord word = qxWord(pattern);
    return vcRegionAlloc(name, vcPatternFacV, &word, 0);
}

static void patternRefresh(long pattern, vcEvent* event) {
    vcRegion* region = vcEventRegion(event);
    if (region == nullptr || vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    const vgRect* a = vcRegionArea(region);
    vgDEraseRect(c, a);
    int oldPattern, oldCap, oldJoin;
    unsigned oldWidth;
    vgDLineStyle(c, int(pattern), 0, 0, 4, &oldPattern, &oldCap, &oldJoin, &oldWidth);
    int y = int((int64_t(a->y1) + a->y2) / 2);
    vgDLine(c, a->x1, y, a->x2, y);
    vgDLineStyle(c, oldPattern, oldCap, oldJoin, oldWidth, nullptr, nullptr, nullptr, nullptr);
}

// "size": 40 by 10, from 10 by 2 to 400 by 100.
static void patternSize(long, vgSize* size) {
    vgSizeSet(size, 40, 10, 10, 2, 400, 100);
}

static const vscmCallbackRec patternCallbacks[] = {
    {vcScriptFn<patternRefresh>, "_Refresh", qxVoidVT, 2, {vgLinePatternVT, vcEventVT}},
    {vcScriptFn<vcPickEnum_SwatchCreate>, "_Create", vgLinePatternVT, 2, {vgLinePatternVT, vcRegionVT}},
    {vcScriptFn<patternSize>, "size", qxVoidVT, 2, {vgLinePatternVT, vgSizeT}},
};

static const vcWidgetType patternTypes[] = {{vgLinePatternVT, 1}};

static const vcWidgetModule patternModule = {"vcPattern", vgLinePatternVT, &vcPatternFacV, 0,
                                             nullptr, nullptr, patternCallbacks, patternTypes, {}};

/*
 * vcPatternInit --
 *     Makes the facility "vcPattern", the cells of pickers of line
 *     patterns, and the script type of line patterns.
 */
void vcPatternInit() {
    vcWidgetInit(&patternModule);
    vcPickEnumRegisterFacility(vgLinePatternVT, vcPatternFacV);
}
