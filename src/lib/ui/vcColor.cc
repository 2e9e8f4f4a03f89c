// vcColor.cc -- colour swatches.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcColor.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcColorTS = {"vcColorVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcColorFacV;

/*
 * vcColorInit --
 *     Creates the facility "vcColor".
 */
void vcColorInit() {
    vcColorFacV = vcFacCreate("vcColor", vcColorVT);
}
