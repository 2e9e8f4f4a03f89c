// vcVPCanvas.cc -- viewport canvases.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcVPCanvas.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcVPCanvasTS = {"vcVPCanvasVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcVPCanvasFacV;

/*
 * vcVPCanvasInit --
 *     Creates the facility "vcVPCanvas".
 */
void vcVPCanvasInit() {
    vcVPCanvasFacV = vcFacCreate("vcVPCanvas", vcVPCanvasVT);
}
