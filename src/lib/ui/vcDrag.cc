// vcDrag.cc -- drag feedback.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcDrag.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcDragTS = {"vcDragVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcDragFacV;

/*
 * vcDragInit --
 *     Creates the facility "vcDrag".
 */
void vcDragInit() {
    vcDragFacV = vcFacCreate("vcDrag", vcDragVT);
}
