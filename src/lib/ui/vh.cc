// vh.cc -- the help viewer.
//
// Until the viewer is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it, and a request for
// help opens nothing.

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
 * vhCreateDisplay --
 *     Opens a help display for a window on a file and topic.
 * Results:
 *     Null: there is no help display before the help viewer is built.
 */
vhDpy* vhCreateDisplay(struct vcWindow*, const char*, const char*) {
    return nullptr;
}

// The window of a help display (none yet).
struct vcWindow* vhDpyWindow(vhDpy*) {
    return nullptr;
}

// Shows another file and topic in an open display (none yet).
void vhDpyWarpNewTopic(vhDpy*, const char*, const char*) {}
