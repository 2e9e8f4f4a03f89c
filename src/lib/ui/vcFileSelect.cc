// vcFileSelect.cc -- the file selector.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcFileSelect.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcFileSelectTS = {"vcFileSelectVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcFileSelectFacV;

/*
 * vcFileSelectInit --
 *     Creates the facility "vcFileSelect".
 */
void vcFileSelectInit() {
    vcFileSelectFacV = vcFacCreate("vcFileSelect", vcFileSelectVT);
}
