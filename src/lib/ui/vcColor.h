// vcColor.h -- colour swatches: a region filled in the colour that is its
// value, the cells of pickers of colours.

#pragma once

#include "qxType.h"

struct vcFacility;
struct vcRegion;

extern struct vcFacility* vcColorFacV;

struct vcRegion* vcColorCreate(const char* name, long colour);
void vcColorInit();
