// vcPickEnum.cc -- enumeration pickers and colour and fill swatches.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcPickEnum.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcPickEnumTS = {"vcPickEnumVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcPickEnumFacV;

/*
 * vcPickEnumInit --
 *     Creates the facility "vcPickEnum".
 */
void vcPickEnumInit() {
    vcPickEnumFacV = vcFacCreate("vcPickEnum", vcPickEnumVT);
}

/*
 * vcPickMaskInit --
 *     Stands in the start-up order; mask pickers are served by the
 *     enumeration pickers' facility.
 */
void vcPickMaskInit() {}
