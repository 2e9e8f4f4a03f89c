// vjLabel.cc -- stroke-font labels for double-byte text.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vjLabel.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vjLabelTS = {"vjLabelVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vjLabelFacV;

/*
 * vjLabelInit --
 *     Creates the facility "vjLabel".
 */
void vjLabelInit() {
    vjLabelFacV = vcFacCreate("vjLabel", vjLabelVT);
}
