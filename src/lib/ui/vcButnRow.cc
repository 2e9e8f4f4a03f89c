// vcButnRow.cc -- button rows.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcButnRow.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcButnRowTS = {"vcButnRowVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcButnRowFacV;

/*
 * vcButnRowInit --
 *     Creates the facility "vcButnRow".
 */
void vcButnRowInit() {
    vcButnRowFacV = vcFacCreate("vcButnRow", vcButnRowVT);
}
