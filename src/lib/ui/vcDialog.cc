// vcDialog.cc -- parameter dialogs of commands.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcDialog.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcDialogTS = {"vcDialogVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcDialogFacV;

/*
 * vcDialogInit --
 *     Creates the facility "vcDialog".
 */
void vcDialogInit() {
    vcDialogFacV = vcFacCreate("vcDialog", vcDialogVT);
}
