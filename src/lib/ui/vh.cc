// vh.cc -- the help viewer.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vh.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vhDpyTS = {"vhDpyVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vhFacV;

/*
 * vhInit --
 *     Creates the facility "quorr".
 */
void vhInit() {
    vhFacV = vcFacCreate("quorr", vhDpyVT);
}

/*
 * vhHelpAvailableP --
 *     Tells whether a help file holds a topic.
 * Results:
 *     0: no help is available before the help viewer is built.
 */
int vhHelpAvailableP(const char*, const char*) {
    return 0;
}
