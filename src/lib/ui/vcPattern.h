// vcPattern.h -- line-pattern swatches: a thick horizontal line in the
// pattern that is the region's value, the cells of pickers of patterns.

#pragma once

struct vcFacility;
struct vcRegion;

extern struct vcFacility* vcPatternFacV;

struct vcRegion* vcPatternCreate(const char* name, long pattern);
void vcPatternInit();
