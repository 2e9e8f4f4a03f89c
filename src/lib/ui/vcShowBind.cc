// vcShowBind.cc -- the bindings display.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcShowBind.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcShowBindTS = {"vcShowBindVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcShowBindFacV;

/*
 * vcShowBindInit --
 *     Creates the facility "vcShowBind", which has no script file of its own.
 */
void vcShowBindInit() {
    vcShowBindFacV = vcFacCreate("vcShowBind", vcShowBindVT);
    vcFacKestrelFile(vcShowBindFacV, nullptr);
}
