// vgXformPkg.h -- the script package "vgXform": transforms for Kestrelang
// scripts, with the operator "*" bound to their product.
//
// A transform a function returns is a new one, owned by the interpreter;
// "SetTranslation" and "Pop" hand out a further reference of a transform
// that already exists, so that every script value of a transform holds
// one reference of its own.  A level pushed by "Push" holds a reference on
// the level below for as long as it lives.

#pragma once

#include "vscmCell.h"

#include "qxlib.h"

#include <cstdint>

// Registers vgXformVT, vgXOrientVT, "Mult" with "*", and the other
// functions, in package (the package "vgXform").
void vgXformRegisterCallbacks(vscmSexp package);

// The variables of "reference" arguments (address values), shared with the
// package "vgRect": read as qxIntVT, written as qxIntVT values.
int32_t vgXform_ReadVariable(qxWord address);
void vgXform_WriteVariable(qxWord address, int32_t value);
