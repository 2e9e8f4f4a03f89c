// vcRadioBox.cc -- radio boxes.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcRadioBox.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcRadioBoxTS = {"vcRadioBoxVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcRadioBoxFacV;

/*
 * vcRadioBoxInit --
 *     Creates the facility "vcRadioBox".
 */
void vcRadioBoxInit() {
    vcRadioBoxFacV = vcFacCreate("vcRadioBox", vcRadioBoxVT);
}
