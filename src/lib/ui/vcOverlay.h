// vcOverlay.h -- overlays: children stacked in one place, one of them shown.
//
// The overlay asks for the largest size of all its children, shown or
// not, so that switching the shown child never changes the layout.  The
// shown (current) child is borrowed: a child that has left the overlay is
// no longer current.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;

enum : uint8_t { vcOverlayReframed = 0x80, vcOverlayRefreshed = 0x40 };

// The overlay (tag "vcOverlay").
typedef struct vcOverlay {
    int32_t align;              // vgAlignVT, given to the shown child
    struct vcRegion* current;   // or null
    struct vcRegion* region;    // borrowed
    uint8_t flags;
} vcOverlay;

extern qxTypespec vcOverlayTS;
#define vcOverlayVT (&vcOverlayTS)

extern struct vcFacility* vcOverlayFacV;

void vcOverlaySetCurrent(struct vcRegion* overlay, struct vcRegion* child);
struct vcRegion* vcOverlayGetCurrent(struct vcRegion* overlay);

void vcOverlayInit();
