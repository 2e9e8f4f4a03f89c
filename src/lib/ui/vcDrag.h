// vcDrag.h -- drag feedback: a short-lived region that draws a rubber-band
// shape in exclusive-or while the pointer moves, holds the window's grab
// while it lives, and hands the final geometry to a script procedure.
//
// Scripts make one with vcDrag.Create (event, bounds, colour, procedure,
// style, a, b, tracker); the facility's bindings send pointer motion to
// "move", button releases to "finish" and Esc to "cancel".  Finish and
// cancel erase the shape and destroy the region (which releases the grab);
// the script's region value then reads as destroyed.

#pragma once

#include "vscmCell.h"

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vgDContext;
struct vgUViewport;

// The styles (values of StyleVT).
enum {
    vcDragBox, vcDragZoomBox, vcDragLine, vcDragCircle, vcDragEllipse, vcDragHBar, vcDragVBar,
    vcDragMBox, vcDragKestrel, vcDragStyleCount
};

// A drag (tag "Drag").
typedef struct vcDrag {
    int32_t style;
    int32_t shape[6];           // window pixels; their meaning depends on the style
    float aspect[2];            // ZoomBox: aspect width and height
    vscmSexp procs[2];          // Kestrel: the move and draw procedures
    int32_t holdsProcs;         // procs are collector roots
    struct vgDContext* context; // exclusive-or, clipped to bounds; owned
    struct vgUViewport* viewport;   // for reported coordinates, or null; borrowed
    vgRect bounds;              // the region's area and the context's clip
    vscmSexp procedure;         // receives the result (collector root)
    vscmSexp tracker;           // called with every event, or nil (collector root)
    vscmSexp onCancel;          // called at cancel, or nil (collector root)
    struct vcRegion* region;
} vcDrag;

extern qxTypespec vcDragTS, vcDragStyleTS;
#define vcDragVT (&vcDragTS)
#define vcDragStyleVT (&vcDragStyleTS)

extern struct vcFacility* vcDragFacV;

void vcDragInit();
