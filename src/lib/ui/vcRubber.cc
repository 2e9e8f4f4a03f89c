// vcRubber.cc -- rubber-band feedback.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcRubber.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcRubberTS = {"vcRubberVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcRubberFacV;

/*
 * vcRubberInit --
 *     Creates the facility "vcRubber", which has no script file of its own.
 */
void vcRubberInit() {
    vcRubberFacV = vcFacCreate("vcRubber", vcRubberVT);
    vcFacKestrelFile(vcRubberFacV, nullptr);
}
