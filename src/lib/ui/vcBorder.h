// vcBorder.h -- border decoration: one child region in a three-dimensional
// frame (raised, sunken or etched rings, or a rounded outline), with an
// optional default-button ring and a highlighted (pressed) state.
//
// vcBorderRender is also the frame drawing that other widgets call.
// Coordinates grow upwards: a rectangle's y2 is its top edge.

#pragma once

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vgDContext;

// Bits of the packed word of a border, from the most significant.
enum : uint32_t {
    vcBorderHighlighted = 1u << 31,
    vcBorderRounded = 1u << 30,
    vcBorderCorners = 1u << 29,
    vcBorderInvisible = 1u << 28,
    vcBorderShowfocus = 1u << 27,
    vcBorderDontIndent = 1u << 26,
    vcBorderDfltButtonBorder = 1u << 25,
    vcBorderIsDfltButton = 1u << 24
};
// Shifts of the four 5-bit colour indices in the packed word.
enum { vcBorderHighlightShift = 19, vcBorderIndentedShift = 14, vcBorderShadowedShift = 9,
       vcBorderBaseShift = 4 };

// Values of vcBorderStyleVT.
enum { vcBorderShadowOut = 0, vcBorderShadowIn = 1, vcBorderEtchedOut = 2, vcBorderEtchedIn = 3 };

// Flags of vcBorderRender.
enum {
    vcBorderRenderRounded = 0x01,
    vcBorderRenderKeep = 0x02,       // the interior is not erased
    vcBorderRenderDefault = 0x04,    // the default-button ring
    vcBorderRenderCut = 0x08,        // the outer ring's corner pixels are left
    vcBorderRenderPressed = 0x10,    // light and dark swapped
    vcBorderRenderEtched = 0x40
};

// A border (allocation tag "Border").
typedef struct vcBorder {
    uint32_t packed;            // vcBorderHighlighted ... and the colours
    int32_t style;              // vcBorderStyleVT
    int32_t width;              // pixels
    int32_t left, right, bottom, top;   // spaces, pixels
    struct vcRegion* region;    // borrowed
    struct vcRegion* child;     // borrowed (the region's child)
} vcBorder;

extern qxTypespec vcBorderTS, vcBorderStyleTS, vcPixelSpacingTS;
#define vcBorderVT (&vcBorderTS)
#define vcBorderStyleVT (&vcBorderStyleTS)
#define vcPixelSpacingVT (&vcPixelSpacingTS)

extern struct vcFacility* vcBorderFacV;

struct vcRegion* vcBorderCreate(const char* name, struct vcRegion* child);
void vcBorderRender(struct vgDContext* context, const vgRect* r, int width, int fill, int light,
                    int dark, int flags);
void vcBorderInit();
