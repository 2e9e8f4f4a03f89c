// vcFrame.h -- frames: the standard body of a window, a one-column table
// of the bindings display, the menu bar, the content and the status line,
// each present as the frame's preferences ask.
//
// Rows whose widget kind is not available in this program are left out:
// the menu bar while menus cannot be shown, the status line while static
// text has no regions, the bindings display while labels have none, the
// borders of the Motif look while borders have none.

#pragma once

#include "qxType.h"

struct vcFacility;
struct vcRegion;

// The frame (tag "vcFrame").
typedef struct vcFrame {
    struct vcRegion* region;        // borrowed
    struct vcRegion* content;
    struct vcRegion* status;        // or null
    struct vcRegion* bindings;      // or null
    struct vcRegion* menubar;       // or null
    struct vcRegion* table;
} vcFrame;

extern qxTypespec vcFrameTS;
#define vcFrameVT (&vcFrameTS)

extern struct vcFacility* vcFrameFacV;

// The status line or the bindings display of a frame region; null when it
// has none or the region holds no frame.
struct vcRegion* vcFrameStatus(struct vcRegion* region);
struct vcRegion* vcFrameBindings(struct vcRegion* region);

void vcFrameInit();
