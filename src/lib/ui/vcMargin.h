// vcMargin.h -- margins: fixed space around one child region.
//
// A margin region holds one child, placed inside its area less the left,
// right, top and bottom margins; it asks for the child's size plus them.
// The preference "margin_size", when the region has a value of its own,
// gives all four margins.

#pragma once

#include "vgSize.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;

// The margin (tag "vcMargin").
typedef struct vcMargin {
    struct vcRegion* region;    // borrowed
    struct vcRegion* child;
    uint32_t left, right, top, bottom;
} vcMargin;

extern qxTypespec vcMarginTS;
#define vcMarginVT (&vcMarginTS)

extern struct vcFacility* vcMarginFacV;

// The size of a wrapper: the child's size into a fresh record, each field
// it gave written back into size plus h (widths) or v (heights).
void vcMargin_WrapSize(struct vcRegion* child, vgSize* size, int32_t h, int32_t v);

void vcMarginInit();
