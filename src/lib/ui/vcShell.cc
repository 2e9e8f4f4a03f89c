// vcShell.cc -- subprocess shells.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcShell.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcShellTS = {"vcShellVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcShellFacV;

/*
 * vcShellInit --
 *     Creates the facility "vcShell".
 */
void vcShellInit() {
    vcShellFacV = vcFacCreate("vcShell", vcShellVT);
}
