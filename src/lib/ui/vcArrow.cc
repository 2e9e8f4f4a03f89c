// vcArrow.cc -- arrows.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcArrow.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec OrientTS = {"OrientVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcArrowFacV;

/*
 * vcArrowInit --
 *     Creates the facility "vcArrow", which has no script file of its own.
 */
void vcArrowInit() {
    vcArrowFacV = vcFacCreate("vcArrow", OrientVT);
    vcFacKestrelFile(vcArrowFacV, nullptr);
}
