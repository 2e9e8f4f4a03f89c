// vcPicklist.cc -- pick lists.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcPicklist.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcPicklistTS = {"vcPicklistVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcPicklistFacV;

/*
 * vcPicklistInit --
 *     Creates the facility "vcPicklist".
 */
void vcPicklistInit() {
    vcPicklistFacV = vcFacCreate("vcPicklist", vcPicklistVT);
}
