// vcVScroll.cc -- scroll bars.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcVScroll.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcVScrollTS = {"vcVScrollVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcVScrollFacV;

/*
 * vcVScrollInit --
 *     Creates the facility "vcVScroll".
 */
void vcVScrollInit() {
    vcVScrollFacV = vcFacCreate("vcVScroll", vcVScrollVT);
}
