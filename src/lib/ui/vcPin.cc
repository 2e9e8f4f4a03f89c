// vcPin.cc -- push pins of pinnable pop-ups.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcPin.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcPinTS = {"vcPinVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcPinFacV;

/*
 * vcPinInit --
 *     Creates the facility "vcPin", which has no script file of its own.
 */
void vcPinInit() {
    vcPinFacV = vcFacCreate("vcPin", vcPinVT);
    vcFacKestrelFile(vcPinFacV, nullptr);
}
