// vipcPkg.h -- the script package "vipc" of the inter-tool layer.

#pragma once

#include "vscmCell.h"
#include "vipcCntx.h"

// The package, a collector root once registered.
extern vscmSexp vipcPackageV;

// Fills the package: its typespecs, constants and functions.
void vipcRegisterCallbacks(vscmSexp package);

// The handler of the package's registrations and calls; wrapper: the
// procedure wrapper made for them.
void vipcKsFuncCall(int mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data,
                    qxWord wrapper);
