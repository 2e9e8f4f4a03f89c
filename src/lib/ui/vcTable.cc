// vcTable.cc -- the table layout widget.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcTable.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcTableTS = {"vcTableVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcTableFacV;

/*
 * vcTableInit --
 *     Creates the facility "vcTable".
 */
void vcTableInit() {
    vcTableFacV = vcFacCreate("vcTable", vcTableVT);
}
