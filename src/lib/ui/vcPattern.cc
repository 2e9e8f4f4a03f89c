// vcPattern.cc -- pattern swatches.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcPattern.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcPatternTS = {"vcPatternVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcPatternFacV;

/*
 * vcPatternInit --
 *     Creates the facility "vcPattern".
 */
void vcPatternInit() {
    vcPatternFacV = vcFacCreate("vcPattern", vcPatternVT);
}
