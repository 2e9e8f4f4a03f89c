// vcRegion.cc -- regions: the base of every widget.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcRegion.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcRegionTS = {"vcRegionVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcRegionFacV;

/*
 * vcRegionInit --
 *     Creates the facility "vcRegion".
 */
void vcRegionInit() {
    vcRegionFacV = vcFacCreate("vcRegion", vcRegionVT);
}

/*
 * vcRegionHasBeenReframed --
 *     Tells whether the region has been given an area.
 * Results:
 *     0: no region is laid out before the module is built.
 */
int vcRegionHasBeenReframed(vcRegion*) {
    return 0;
}

/*
 * vcRegionFree --
 *     Drops a reference to a region; none is made before the module is
 *     built.
 */
void vcRegionFree(vcRegion*) {}
