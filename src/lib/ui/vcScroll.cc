// vcScroll.cc -- scrolling viewports.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcScroll.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcScrollTS = {"vcScrollVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcScrollFacV;

/*
 * vcScrollInit --
 *     Creates the facility "vcScroll".
 */
void vcScrollInit() {
    vcScrollFacV = vcFacCreate("vcScroll", vcScrollVT);
}
