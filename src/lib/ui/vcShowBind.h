// vcShowBind.h -- the bindings display.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcShowBindTS;
#define vcShowBindVT (&vcShowBindTS)

extern struct vcFacility* vcShowBindFacV;

void vcShowBindInit();
