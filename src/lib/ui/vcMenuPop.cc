// vcMenuPop.cc -- pop-up menus.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcMenuPop.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcMenuPopTS = {"vcMenuPopVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcMenuPopFacV;

/*
 * vcMenuPopInit --
 *     Creates the facility "vcMenuPop".
 */
void vcMenuPopInit() {
    vcMenuPopFacV = vcFacCreate("vcMenuPop", vcMenuPopVT);
}

// No pop-up menu has entries until the module is built: nothing to update.
void vcMenuPopUpdate(vcRegion*) {}
