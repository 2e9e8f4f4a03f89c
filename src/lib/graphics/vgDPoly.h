// vgDPoly.h -- device polygons: growable buffers of points in device
// coordinates (16 bits each), drawn in one X request as connected lines or
// as a filled polygon.  Released polygons wait in a process-wide pool and
// keep their capacity, so drawing allocates nothing once the pool is warm.

#pragma once

#include "vgDContext.h"

#include <cstdint>

typedef struct vgDPolyPt {
    int16_t x, y;
} vgDPolyPt;

// A polygon (fixed-size free lists); the points array has the tag
// "X Polygon".  A point beyond 16 bits is stored truncated; the polygon
// then also keeps every point in full (wide), and is drawn cut to a guard
// band around the window instead of wrapping across it.
typedef struct vgDPoly {
    int32_t count;          // points stored
    int32_t capacity;       // entries of points
    vgDPolyPt* points;      // device coordinates, y up
    int32_t* wide;          // null, or capacity pairs x, y in full
} vgDPoly;

// A polygon with no points: the head of the pool, or a new one of the
// capacity asked (20 when 0 or less).
vgDPoly* vgDPolyCreate(int capacity);
void vgDPolyDestroy(vgDPoly* p);
void vgDPolyPoint(vgDPoly* p, int x, int y);
int vgDPolySize(vgDPoly* p);
// Index 0 .. capacity - 1, else message 1000 of "x".
void vgDPolyGetPoint(vgDPoly* p, int index, int* x, int* y);
void vgDPolySetPoint(vgDPoly* p, int index, int x, int y);
void vgDPolyReset(vgDPoly* p);
void vgDPolyFrame(vgDContext* c, vgDPoly* p);
void vgDPolyFill(vgDContext* c, vgDPoly* p);

// Polygons waiting in the pool (for tests).
int vgD_PolyPooled();
