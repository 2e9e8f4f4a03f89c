// vcSteel.cc -- spacers: the steel spacer of a fixed size and the rubber
// spacer that stretches.

#include "vcSteel.h"

#include "vcFac.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"

#include "vgSize.h"

#include "qxType.h"

// Starts null; steelModule holds its address, so vcSteelInit must run before vcSteelCreate, which
// hands this facility to vcRegionAlloc.
vcFacility* vcSteelFacV;
vcFacility* vcRubberFacV;

// The packed value of a spacer.
static qxWord pack(unsigned width, unsigned height) {
    // Clamping keeps each value within 16 bits: an unclamped height of 0x10005 would set bit 16
    // and add 1 to the width.
    if (width > 0xffff) width = 0xffff;
    if (height > 0xffff) height = 0xffff;
    // Width goes in the upper half and height in the lower, e.g. 100 by 20 packs to 0x00640014.
    return qxWord((width << 16) | height);
}

static vcRegion* spacer(const char* name, vcFacility* fac, unsigned width, unsigned height) {
    qxWord value = pack(width, height);
    // The packed word is the region's value, passed by address.
    return vcRegionAlloc(name, fac, &value, 0);
}

/*
 * vcSteelCreate / vcRubberCreate --
 *     A spacer region of width by height, made directly.
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcSteelCreate(const char* name, unsigned width, unsigned height) {
    return spacer(name, vcSteelFacV, width, height);
}

vcRegion* vcRubberCreate(const char* name, unsigned width, unsigned height) {
    return spacer(name, vcRubberFacV, width, height);
}

// Clamps while still unsigned long, so a script's 2^32+5 becomes 65535 instead of wrapping to 5;
// vcRegionCopy adds the script's reference to the count-0 region.
static vcRegion* steelScriptCreate(const char* name, unsigned long width, unsigned long height) {
    return vcRegionCopy(vcSteelCreate(name, unsigned(width > 0xffff ? 0xffff : width),
                                      unsigned(height > 0xffff ? 0xffff : height)));
}

static vcRegion* rubberScriptCreate(const char* name, unsigned long width, unsigned long height) {
    return vcRegionCopy(vcRubberCreate(name, unsigned(width > 0xffff ? 0xffff : width),
                                       unsigned(height > 0xffff ? 0xffff : height)));
}

static void steelSize(qxWord value, vgSize* size, vcRegion*, vcBrastile*) {
    // Unpacks the word, e.g. 0x00640014 gives w 100 and h 20.
    int32_t w = int32_t((value >> 16) & 0xffff), h = int32_t(value & 0xffff);
    // All three pairs are w,h, so the spacer keeps one size.
    vgSizeSet(size, w, h, w, h, w, h);
}

static void rubberSize(qxWord value, vgSize* size, vcRegion*, vcBrastile*) {
    int32_t w = int32_t((value >> 16) & 0xffff), h = int32_t(value & 0xffff);
    // Only the first pair is the packed size; the others are 0,0 and 2000,2000.
    vgSizeSet(size, w, h, 0, 0, 2000, 2000);
}

static const vscmCallbackRec steelRows[] = {
    {vcScriptFn<steelSize>, "_Size", qxVoidVT, 4, {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<steelScriptCreate>, "Create", vcRegionVT, 3,
     {qxStringVT, qxUnsignedIntVT, qxUnsignedIntVT}},
};

static const vscmCallbackRec rubberRows[] = {
    {vcScriptFn<rubberSize>, "_Size", qxVoidVT, 4, {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<rubberScriptCreate>, "Create", vcRegionVT, 3,
     {qxStringVT, qxUnsignedIntVT, qxUnsignedIntVT}},
};

// The value type qxIntVT matches the packed word.
static const vcWidgetModule steelModule = {"vcSteel", qxIntVT, &vcSteelFacV, 0,
                                           nullptr, nullptr, steelRows, {}, {}};
static const vcWidgetModule rubberModule = {"vcRubber", qxIntVT, &vcRubberFacV, 0,
                                            nullptr, nullptr, rubberRows, {}, {}};

/*
 * vcSteelInit / vcRubberInit --
 *     Create the facilities "vcSteel" and "vcRubber" (no script files).
 */
void vcSteelInit() {
    vcWidgetInit(&steelModule);
}

void vcRubberInit() {
    vcWidgetInit(&rubberModule);
}
