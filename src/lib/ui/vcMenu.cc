// vcMenu.cc -- menus: the script package "vcMenu"; the pop-up menus'
// facility is made by vcMenuPopInit.

#include "vcMenu.h"

#include "vcMenuPop.h"

#include "vscmPkg.h"

/*
 * vcMenuInit --
 *     Registers the package "vcMenu", then the pop-up menus' facility.
 */
void vcMenuInit() {
    vscmRegisterPackage("vcMenu");
    vcMenuPopInit();
}
