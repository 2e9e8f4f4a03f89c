// vcCanvas.cc -- canvases.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcCanvas.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcCanvasTS = {"vcCanvasVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcCanvasFacV;

/*
 * vcCanvasInit --
 *     Creates the facility "vcCanvas".
 */
void vcCanvasInit() {
    vcCanvasFacV = vcFacCreate("vcCanvas", vcCanvasVT);
}
