// vcBorder.cc -- border decoration.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcBorder.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcBorderTS = {"vcBorderVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcBorderFacV;

/*
 * vcBorderInit --
 *     Creates the facility "vcBorder", which has no script file of its own.
 */
void vcBorderInit() {
    vcBorderFacV = vcFacCreate("vcBorder", vcBorderVT);
    vcFacKestrelFile(vcBorderFacV, nullptr);
}
