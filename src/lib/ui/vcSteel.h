// vcSteel.h -- spacers: empty regions of a given size.  The steel spacer
// is always that size; the rubber spacer (vcRubber.h) stretches.  The
// region's value is an integer: the width in its upper 16 bits, the
// height in its lower 16 bits (each at most 65535).

#pragma once

struct vcFacility;
struct vcRegion;

extern struct vcFacility* vcSteelFacV;

struct vcRegion* vcSteelCreate(const char* name, unsigned width, unsigned height);

void vcSteelInit();
