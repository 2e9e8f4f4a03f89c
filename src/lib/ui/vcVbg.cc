// vcVbg.cc -- the script-debugger window.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcVbg.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcVbgTS = {"vcVbgVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcVbgFacV;

/*
 * vcVbgInit --
 *     Creates the facility "vcVbg".
 */
void vcVbgInit() {
    vcVbgFacV = vcFacCreate("vcVbg", vcVbgVT);
}
