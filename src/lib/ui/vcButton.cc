// vcButton.cc -- push buttons.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcButton.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcButtonTS = {"vcButtonVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcButtonFacV;

/*
 * vcButtonInit --
 *     Creates the facility "vcButton".
 */
void vcButtonInit() {
    vcButtonFacV = vcFacCreate("vcButton", vcButtonVT);
}
