// vcScale.cc -- scales.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcScale.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcScaleTS = {"vcScaleVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcScaleFacV;

/*
 * vcScaleInit --
 *     Creates the facility "vcScale".
 */
void vcScaleInit() {
    vcScaleFacV = vcFacCreate("vcScale", vcScaleVT);
}
