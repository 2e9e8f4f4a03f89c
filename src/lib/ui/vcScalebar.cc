// vcScalebar.cc -- scale bars.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcScalebar.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcScalebarTS = {"vcScalebarVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcScalebarFacV;

/*
 * vcScalebarInit --
 *     Creates the facility "vcScalebar".
 */
void vcScalebarInit() {
    vcScalebarFacV = vcFacCreate("vcScalebar", vcScalebarVT);
}
