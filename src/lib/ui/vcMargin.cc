// vcMargin.cc -- margins.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcMargin.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcMarginTS = {"vcMarginVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcMarginFacV;

/*
 * vcMarginInit --
 *     Creates the facility "vcMargin", which has no script file of its own.
 */
void vcMarginInit() {
    vcMarginFacV = vcFacCreate("vcMargin", vcMarginVT);
    vcFacKestrelFile(vcMarginFacV, nullptr);
}
