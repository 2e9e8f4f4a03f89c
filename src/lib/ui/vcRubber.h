// vcRubber.h -- the rubber spacer: an empty region that asks for a size
// and stretches from nothing to 2000 pixels each way (vcSteel.cc).

#pragma once

struct vcFacility;
struct vcRegion;

extern struct vcFacility* vcRubberFacV;

struct vcRegion* vcRubberCreate(const char* name, unsigned width, unsigned height);

void vcRubberInit();
