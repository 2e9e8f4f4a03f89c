// vcVPCanvas.h -- viewport canvases: a canvas with user coordinates.
//
// The region draws through a user-space viewport over its area.  The
// preference "bounds" limits where the view may go, "full" is the view
// shown at first, and the user rectangle shown now (userspace) changes
// with SetUserspace and, inside the scrolling viewport that Scroll makes,
// as the user scrolls: the canvas then asks for the size that the whole
// bounds need at the current scale, and its snap procedure puts the part
// that userspace names in view.  Two point grids are drawn under the
// refresh list's drawing (grid 2 over grid 1); a spacing of 0 draws none.
//
// Extents below 1 count as 1 and every size and offset is computed in
// 64 bits and kept within the layout range.

#pragma once

#include "vcNotify.h"

#include "vgRect.h"

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vgUViewport;

// Values of vcVPAspectVT.
enum { vcVPMatch = 0, vcVPOneToOne = 1 };

// A viewport canvas (tag "vcVPCanvas").
typedef struct vcVPCanvas {
    struct vcRegion* region;
    struct vcRegion* scroll;        // made by Scroll, or null (borrowed: the parent)
    vcNotify* refresh;
    vcNotify* reframe;
    int32_t aspect;                 // vcVPMatch or vcVPOneToOne
    struct vgUViewport* viewport;   // made on first use; the region's
    vgRect bounds;                  // user units
    vgRect full;
    vgRect userspace;
    int32_t replaceView;            // the next placement follows userspace
    int32_t sizeGuard;              // 0 while a size asked by a reframe is under way
    int32_t width, height;          // preferences, pixels
    int32_t shownWidth, shownHeight;
    int32_t grid1Spacing, grid1Offset, grid1Color;
    int32_t grid2Spacing, grid2Offset, grid2Color;
} vcVPCanvas;

extern qxTypespec vcVPCanvasTS, vcVPAspectTS;
#define vcVPCanvasVT (&vcVPCanvasTS)
#define vcVPAspectVT (&vcVPAspectTS)

extern struct vcFacility* vcVPCanvasFacV;

void vcVPCanvasSetUserspace(struct vcRegion* region, const vgRect* rect);
vgRect* vcVPCanvasGetUserspace(struct vcRegion* region);
vgRect* vcVPCanvasGetBounds(struct vcRegion* region);
vgRect* vcVPCanvasGetFull(struct vcRegion* region);
struct vgUViewport* vcVPCanvasViewport(struct vcRegion* region);
void vcVPCanvasRefreshProc(struct vcRegion* region, vcNotifyProc fn, qxWord data);
void vcVPCanvasReframeProc(struct vcRegion* region, vcNotifyProc fn, qxWord data);
struct vcRegion* vcVPCanvasScroll(const char* name, struct vcRegion* region, vscmSexp prefs);

void vcVPCanvasInit();
