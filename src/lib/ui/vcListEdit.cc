// vcListEdit.cc -- list editors.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcListEdit.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcListEditTS = {"vcListEditVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcListEditFacV;

/*
 * vcListEditInit --
 *     Creates the facility "vcListEdit".
 */
void vcListEditInit() {
    vcListEditFacV = vcFacCreate("vcListEdit", vcListEditVT);
}
