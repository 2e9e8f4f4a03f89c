// vcStatus.cc -- static text and status lines.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcStatus.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcStaticTextTS = {"vcStaticTextVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcStatusFacV;

/*
 * vcStatusInit --
 *     Creates the facility "vcStaticText".
 */
void vcStatusInit() {
    vcStatusFacV = vcFacCreate("vcStaticText", vcStaticTextVT);
}
