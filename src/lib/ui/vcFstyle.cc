// vcFstyle.cc -- fill-style swatches.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcFstyle.h"

#include "vcFac.h"

#include "vgDContext.h"

vcFacility* vcFstyleFacV;

/*
 * vcFstyleInit --
 *     Creates the facility "vcFstyle".
 */
void vcFstyleInit() {
    vcFstyleFacV = vcFacCreate("vcFstyle", vgFillVT);
}
