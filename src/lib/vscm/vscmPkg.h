// vscmPkg.h -- packages: environments of one table frame bound to a name.
//
// A package is the environment ((table-cell) . nil), bound as the global
// value of its name; a sub-package is ((nil . nil) . parent-environment),
// bound to its name in the parent.  Native modules register their functions
// and variables in a package with vscmDefvar.

#pragma once

#include "vscmCell.h"

vscmSexp vscmRegisterPackage(const char* name);
vscmSexp vscmRegisterSubPackage(const char* name, vscmSexp parent);
void vscmSymTableMove(vscmSexp symbols, vscmSexp from, vscmSexp to);
