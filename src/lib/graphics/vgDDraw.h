// vgDDraw.h -- device drawing primitives other than lines, points, text
// and images: rectangle outlines and fills, ellipses, erasing, inverting,
// scrolling, and the pointer and exposure calls of a device window.  Every
// call takes device coordinates (origin bottom-left, y up) and, except the
// window calls, honours the context's clip, colours, raster operation and
// fill pattern.  Rectangles include both corners.

#pragma once

#include "vgDContext.h"

void vgDFrameRect(vgDContext* c, const vgRect* r);
void vgDFillRect(vgDContext* c, const vgRect* r);
void vgDFrameEllipse(vgDContext* c, int cx, int cy, int rx, int ry);
void vgDFillEllipse(vgDContext* c, int cx, int cy, int rx, int ry);
void vgDEraseRect(vgDContext* c, const vgRect* r);
void vgDInvertRect(vgDContext* c, const vgRect* r);
void vgDScrollRect(vgDContext* c, const vgRect* r, int dx, int dy);

void vgDMoveCursor(vgDWindow* w, int x, int y);
int vgDQueryCursor(vgDWindow* w, int* x, int* y);
void vgDInvalidateRect(vgDWindow* w, const vgRect* r);
