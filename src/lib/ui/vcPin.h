// vcPin.h -- push pins of pinnable pop-ups: a region showing the icon
// "pinin" (pinned) or "pinout", through an overlay of the two.
//
// While highlighted (pressed) the pin shows the other state's icon;
// "Toggle" flips the state.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;

// Bits of a pin's flags.
enum : uint8_t { vcPinPinned = 0x80, vcPinHighlighted = 0x40 };

// A push pin (allocation tag "vcPin").
typedef struct vcPin {
    uint8_t flags;
    struct vcRegion* region;    // borrowed
    struct vcRegion* overlay;   // "pin", the region's child
    struct vcRegion* in;        // "in" (picture "pinin"), the overlay's child
    struct vcRegion* out;       // "out" (picture "pinout"), the overlay's child
} vcPin;

extern qxTypespec vcPinTS;
#define vcPinVT (&vcPinTS)

extern struct vcFacility* vcPinFacV;

void vcPinInit();
