// vcCmdline.h -- command-line entry regions with their history.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcCmdlineTS;
#define vcCmdlineVT (&vcCmdlineTS)

extern struct vcFacility* vcCmdlineFacV;

void vcCmdlineInit();
