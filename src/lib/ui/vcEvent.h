// vcEvent.h -- event objects: one input or notification as the framework
// hands it to commands and region operations.
//
// The typespec vcEventVT names the second argument of every command; the
// event record and its operations come with the events module.

#pragma once

#include "qxType.h"

typedef struct vcEvent vcEvent;

extern qxTypespec vcEventTS;
#define vcEventVT (&vcEventTS)
void vcEventInit();
