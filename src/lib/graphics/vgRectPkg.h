// vgRectPkg.h -- the script package "vgRect": rectangles for Kestrelang
// scripts.  Functions that change a rectangle change the argument itself;
// "variable" arguments are address values whose variables are read and
// then replaced by the results.

#pragma once

#include "vscmCell.h"

// Registers vgRectVT, vgAlignVT and the functions in package (the package
// "vgRect").
void vgRectRegisterCallbacks(vscmSexp package);
