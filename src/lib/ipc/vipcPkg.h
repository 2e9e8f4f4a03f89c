// vipcPkg.h -- the script package "vipc" of the inter-tool layer.

#pragma once

#include "vscmCell.h"

// The package, a collector root once registered.
extern vscmSexp vipcPackageV;

// Fills the package: its typespecs, constants and functions.
void vipcRegisterCallbacks(vscmSexp package);
