// vcSlider.h -- sliders: a region carrying one child, the handle, that the
// user drags inside a bounding rectangle.
//
// The slider knows nothing of values: after every move of the handle it
// calls its move procedure with (data, bounds, new handle rectangle) and
// the owner turns the position into a value of its own (scroll bar
// elevators, adjustable table borders, scales).  The bounds are the
// rectangle set by vcSliderSetBounds, else the area of the slider's
// parent, else the slider's own area.  A handle that does not fit ends
// flush with the bounds' high edges (x2, y2).
//
// The script file "vcSlider.ks" binds button 1 press, motion and release
// to "start", "move" and "finish"; during a drag the slider holds its
// window's region grab and its highlight region (the handle unless set)
// is highlighted.  The coordinate hooks record a point as "%g %g",
// percentages of the bounds, so a drag replays at the same relative place.
//
// Ownership: the slider region holds the record, freed by "_Destroy"; a
// script slider's procedure is a collector root while the record lives.

#pragma once

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcEvent;

// The move procedure: called with (data, bounds, new handle rectangle).
typedef void (*vcSliderMoveProc)(qxWord data, const vgRect* bounds, const vgRect* handle);

// Flags of the record.
enum : uint8_t {
    vcSliderDragging = 0x80,
    vcSliderScript = 0x40,
    vcSliderBoundsSet = 0x20
};

// A slider (allocation tag "vcSlider").
typedef struct vcSlider {
    vcSliderMoveProc move;
    qxWord data;                    // a script slider's procedure: a collector root
    struct vcRegion* handle;        // the child that is dragged (borrowed)
    struct vcRegion* region;        // the slider's own region (borrowed)
    struct vcRegion* highlight;     // highlighted during a drag, or null (borrowed)
    uint8_t flags;
    vgRect bounds;                  // valid with vcSliderBoundsSet
    int32_t grabX, grabY;           // pointer minus handle corner at the start
} vcSlider;

extern qxTypespec vcSliderTS;
#define vcSliderVT (&vcSliderTS)

extern struct vcFacility* vcSliderFacV;

struct vcRegion* vcSliderCreate(const char* name, vcSliderMoveProc move, qxWord data,
                                struct vcRegion* handle);
vcSlider* vcSlider_New(const char* name, vcSliderMoveProc move, qxWord data,
                       struct vcRegion* handle);
void vcSliderMove(struct vcRegion* slider, int dx, int dy);
void vcSliderHighlightRegion(struct vcRegion* slider, struct vcRegion* region);
void vcSliderSetBounds(struct vcRegion* slider, const vgRect* bounds);
// The effective bounds of a slider record.
void vcSlider_Bounds(vcSlider* s, vgRect* out);

// The drag, as the bindings run it (exposed for tests).
void vcSlider_Start(vcSlider* s, struct vcEvent* event);
void vcSlider_Motion(vcSlider* s, struct vcEvent* event);
void vcSlider_Finish(vcSlider* s, struct vcEvent* event);

// The coordinate hooks: a point as percentages of the bounds, and back.
void vcSlider_PhysToUser(struct vcRegion* region, struct vcEvent* event, char* buffer, int size);
void vcSlider_UserToPhys(struct vcRegion* region, const char* text, int* x, int* y);

void vcSliderInit();
