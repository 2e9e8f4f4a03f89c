// vcPin.h -- push pins of pinnable pop-ups.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcPinTS;
#define vcPinVT (&vcPinTS)

extern struct vcFacility* vcPinFacV;

void vcPinInit();
