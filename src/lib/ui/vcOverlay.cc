// vcOverlay.cc -- overlays.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcOverlay.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcOverlayTS = {"vcOverlayVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcOverlayFacV;

/*
 * vcOverlayInit --
 *     Creates the facility "vcOverlay", which has no script file of its own.
 */
void vcOverlayInit() {
    vcOverlayFacV = vcFacCreate("vcOverlay", vcOverlayVT);
    vcFacKestrelFile(vcOverlayFacV, nullptr);
}
