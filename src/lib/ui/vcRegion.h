// vcRegion.h -- regions: the base of every widget.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcRegionTS;
#define vcRegionVT (&vcRegionTS)

extern struct vcFacility* vcRegionFacV;

void vcRegionInit();

struct vcRegion;
int vcRegionHasBeenReframed(struct vcRegion* region);
void vcRegionFree(struct vcRegion* region);
