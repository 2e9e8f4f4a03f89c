// vcMenuPop.h -- pop-up menus.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcMenuPopTS;
#define vcMenuPopVT (&vcMenuPopTS)

extern struct vcFacility* vcMenuPopFacV;

void vcMenuPopInit();

struct vcRegion;
// Re-evaluates the enabled state of the menu's entries.
void vcMenuPopUpdate(struct vcRegion* region);
