// vcFrame.cc -- frames.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcFrame.h"

#include "vcFac.h"
#include "vcRegion.h"

vcFacility* vcFrameFacV;

/*
 * vcFrameInit --
 *     Creates the facility "vcFrame", which has no script file of its own.
 */
void vcFrameInit() {
    vcFrameFacV = vcFacCreate("vcFrame", vcRegionVT);
    vcFacKestrelFile(vcFrameFacV, nullptr);
}
