// vtxFac.cc -- the text editor widget.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vtxFac.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vtxTS = {"vtxVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vtxFacV;

/*
 * vtxInit --
 *     Creates the facility "vtx".
 */
void vtxInit() {
    vtxFacV = vcFacCreate("vtx", vtxVT);
}
