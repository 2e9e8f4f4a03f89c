// vcErrList.cc -- the error list.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcErrList.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcErrListTS = {"vcErrListVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcErrListFacV;

/*
 * vcErrListInit --
 *     Creates the facility "vcErrList".
 */
void vcErrListInit() {
    vcErrListFacV = vcFacCreate("vcErrList", vcErrListVT);
}
