// vcSteel.cc -- spacers.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcSteel.h"

#include "vcFac.h"

vcFacility* vcSteelFacV;

/*
 * vcSteelInit --
 *     Creates the facility "vcSteel", which has no script file of its own.
 */
void vcSteelInit() {
    vcSteelFacV = vcFacCreate("vcSteel", qxIntVT);
    vcFacKestrelFile(vcSteelFacV, nullptr);
}
