// vgArc.h -- three-point circular arcs: centre and orientation, bounding
// box, conversion to and from centre and angles, distance from a point,
// and drawing as a chain of line segments.
//
// An arc is given by three points: it starts at the first, passes through
// the second and ends at the third.  The record keeps them in
// counter-clockwise order (y up) as start, middle and end, the centre in
// 1/64 units and a kind:
//
//     2  more than a half circle, radius greater than the chord
//     3  more than a half circle, radius not greater than the chord
//     4  a half circle (also the full circle of P1, P2, P1)
//     5  less than a half circle, radius not greater than the chord
//     6  less than a half circle, radius greater than the chord
//     7  no usable circle: drawn as the segments start-middle-end
//
// Radius and chord are city-block lengths.  The centre of a kind 7 arc
// whose circle was not found is (0, 0) and its radius 0.

#pragma once

#include "vgRect.h"
#include "vgXform.h"

#include <cstdint>

// An arc record (allocation tag "arc").
typedef struct vgArc {
    int32_t cx, cy;         // centre, 1/64 units
    int32_t sx, sy;         // start
    int32_t ex, ey;         // end
    int32_t mx, my;         // middle: the point given second
    int32_t kind;           // 2..7
    int32_t pathLength;     // city-block length of the polyline P1 P2 P3
    int32_t radius;         // city-block distance of P1 from the rounded centre
} vgArc;

// Kinds.
enum {
    vgArcMoreWide = 2,
    vgArcMore = 3,
    vgArcHalf = 4,
    vgArcLess = 5,
    vgArcShallow = 6,
    vgArcLines = 7
};

// A line function: draws the segment (x1, y1)-(x2, y2).
typedef void (*vgArcLineProc)(void* data, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

vgArc* vgArcCreate(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
void vgArcRecreate(vgArc* arc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                   int32_t y3);
vgArc* vgArcCopy(const vgArc* arc);
void vgArcFree(vgArc* arc);
void vgArcGet3pts(const vgArc* arc, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                  int32_t* x3, int32_t* y3);
void vgArcXform(vgArc* arc, const vgXform* x);
void vgArcMbb(const vgArc* arc, vgRect* out);
void vgArcCenter(const vgArc* arc, double* cx, double* cy);
void vgArcCvt3Pts(int32_t cx, int32_t cy, int32_t r, int32_t a1, int32_t a2, int32_t* x1,
                  int32_t* y1, int32_t* x2, int32_t* y2, int32_t* x3, int32_t* y3);
void vgArcCvtAngles(const vgArc* arc, int32_t* cx, int32_t* cy, int32_t* r, int32_t* a1,
                    int32_t* a2);
int32_t vgArcPtDistance(const vgArc* arc, int32_t x, int32_t y);
void vgArcDraw(const vgArc* arc, const vgRect* user, const vgRect* device, vgArcLineProc line,
               void* data);

// The most segments the walk of vgArcDraw emits (two more finish it).
#define VG_ARC_MAX_WALK 73
