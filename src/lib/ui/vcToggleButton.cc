// vcToggleButton.cc -- toggle buttons.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcToggleButton.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcToggleButtonTS = {"vcToggleButtonVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcToggleButtonFacV;

/*
 * vcToggleButtonInit --
 *     Creates the facility "vcToggleButton".
 */
void vcToggleButtonInit() {
    vcToggleButtonFacV = vcFacCreate("vcToggleButton", vcToggleButtonVT);
}
