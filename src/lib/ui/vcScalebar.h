// vcScalebar.h -- scale bars: a one-row table around a scale holding, as
// its preferences ask, a value box (an entry line showing the value; a
// number typed there and Return set the scale), the range labels, two end
// boxes that jump to the minimum and maximum, and the scale itself.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;

// A scale bar (allocation tag "vcScalebar").
typedef struct vcScalebar {
    struct vcRegion* table;     // "table", one row
    struct vcRegion* scale;     // region name + "_scale"
    struct vcRegion* valueBox;  // region name + "_cmdline", or null
    struct vcRegion* region;    // the bar's region (borrowed)
    int32_t clip;               // the "clip" preference
    int32_t updating;           // 0 while the bar pushes a value between its parts
} vcScalebar;

extern qxTypespec vcScalebarTS;
#define vcScalebarVT (&vcScalebarTS)

extern struct vcFacility* vcScalebarFacV;

void vcScalebarSet(struct vcRegion* region, double value);
void vcScalebarInit();

// The value box's reader: the whole text a number in the C locale, finite
// and within [minimum, maximum].  Results: 1 and *value, or 0.
int vcScalebar_ReadValue(const char* text, double minimum, double maximum, double* value);
