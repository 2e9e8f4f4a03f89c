// vcLabel.cc -- labels: one line of text centred in its area.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcLabel.h"

#include "vcFac.h"

vcFacility* vcLabelFacV;

/*
 * vcLabelInit --
 *     Creates the facility "vcLabel", which has no script file of its own.
 */
void vcLabelInit() {
    vcLabelFacV = vcFacCreate("vcLabel", qxStringVT);
    vcFacKestrelFile(vcLabelFacV, nullptr);
}
