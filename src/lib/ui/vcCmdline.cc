// vcCmdline.cc -- command-line entry regions with their history.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcCmdline.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcCmdlineTS = {"vcCmdlineVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcCmdlineFacV;

/*
 * vcCmdlineInit --
 *     Creates the facility "vcCmdline".
 */
void vcCmdlineInit() {
    vcCmdlineFacV = vcFacCreate("vcCmdline", vcCmdlineVT);
}
