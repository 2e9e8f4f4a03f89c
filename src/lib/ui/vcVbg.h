// vcVbg.h -- the script-debugger window.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcVbgTS;
#define vcVbgVT (&vcVbgTS)

extern struct vcFacility* vcVbgFacV;

void vcVbgInit();
