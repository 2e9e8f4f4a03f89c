// vcCanvas.h -- canvases: plain regions that erase what is exposed and hand
// the drawing to notification lists, one called on every refresh and one
// on every reframe, each with the event.
//
// Scripts append procedures with vcCanvas.RefreshProc and ReframeProc;
// native code with vcCanvasRefreshProc and vcCanvasReframeProc (callback
// pairs).  The lists go with the region.

#pragma once

#include "vcNotify.h"

#include "qxType.h"

struct vcFacility;
struct vcRegion;
struct vcEvent;

// A canvas (tag "vcCanvas").
typedef struct vcCanvas {
    struct vcRegion* region;
    vcNotify* refresh;
    vcNotify* reframe;
} vcCanvas;

extern qxTypespec vcCanvasTS;
#define vcCanvasVT (&vcCanvasTS)

extern struct vcFacility* vcCanvasFacV;

void vcCanvasRefreshProc(struct vcRegion* region, vcNotifyProc fn, qxWord data);
void vcCanvasReframeProc(struct vcRegion* region, vcNotifyProc fn, qxWord data);
void vcCanvasInit();

// Calls a list of a canvas (or viewport canvas) with the event.
void vcCanvas_Notify(vcNotify* list, struct vcEvent* event);
