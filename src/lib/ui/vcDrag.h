// vcDrag.h -- drag feedback.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcDragTS;
#define vcDragVT (&vcDragTS)

extern struct vcFacility* vcDragFacV;

void vcDragInit();
