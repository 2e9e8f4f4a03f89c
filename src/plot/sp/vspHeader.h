// vspHeader.h -- the plot header: what the plot set-up hands to the
// metafile writer of a viewport.

#pragma once

#include "vgRect.h"

typedef struct vspHeader {
    char name[256];         // file name, 0-terminated
    vgRect extent;          // user-space area of the picture
    vgRect area;            // a further rectangle: the window's, when a window is plotted
    vgRect* active;         // the plot rectangle: &area for a window, else &extent
    int32_t units;
    double width, height;
    double xScale, yScale;
} vspHeader;
