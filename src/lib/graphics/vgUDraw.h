// vgUDraw.h -- drawing in the user coordinates of a viewport: shapes,
// attributes, double polygons (metafile only) and the fill renumbering.
//
// Every operation has two destinations: normally it converts to the
// window's pixels and draws; while the viewport is plotting it writes one
// metafile record in user coordinates instead (only while the metafile
// colour is not 0, except boxes).  While the viewport is invisible the
// shapes draw nothing.

#pragma once

#include "vgArc.h"
#include "vgDPoly.h"
#include "vgUViewport.h"

extern qxTypespec vgArrowTS;
#define vgArrowVT (&vgArrowTS)

// A polygon of doubles (allocation tag "D Polygon"; its points "Double
// Polygon").  Destroyed ones wait on a free list, emptied by a purge routine.
typedef struct vgUPolyDRec {
    int32_t count;
    int32_t capacity;
    double* points;     // x, y pairs
} vgUPolyDRec;

void vgULine(vgUViewport* v, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void vgULineD(vgUViewport* v, double x1, double y1, double x2, double y2);
void vgUArrow(vgUViewport* v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int ends);
void vgUCircle(vgUViewport* v, int32_t x, int32_t y, int32_t radius);
void vgUEllipse(vgUViewport* v, int32_t x, int32_t y, int32_t rx, int32_t ry);
void vgUPoint(vgUViewport* v, int32_t x, int32_t y);
void vgUBox(vgUViewport* v, const vgRect* r);
void vgUArc(vgUViewport* v, const vgArc* arc);
void vgUInvertRect(vgUViewport* v, const vgRect* r);
void vgUEraseRect(vgUViewport* v, const vgRect* r);
void vgUScrollRect(vgUViewport* v, const vgRect* r, int32_t dx, int32_t dy);

// Device polygons filled through the viewport: vgUPolyPoint transforms and
// (unless plotting) converts each point; vgUPoly fills for a non-zero fill
// style, else outlines, or writes a "p" record while plotting.
void vgUPolyPoint(vgUViewport* v, vgDPoly* p, int32_t x, int32_t y);
void vgUPolyReset(vgUViewport* v, vgDPoly* p);
void vgUPoly(vgUViewport* v, vgDPoly* p);

// A polygon of n user points (already transformed): a "p" record while
// plotting, else filled for a non-zero fill style and outlined for 0.
void vgU_Poly(vgUViewport* v, const int32_t* xy, int n);

vgUPolyDRec* vgUPolyCreateD(int capacity);
void vgUPolyAddPointD(vgUPolyDRec* p, double x, double y);
int vgUPolySizeD(const vgUPolyDRec* p);
void vgUPolyGetPointD(const vgUPolyDRec* p, int index, double* x, double* y);
void vgUPolyResetD(vgUPolyDRec* p);
void vgUPolyDestroyD(vgUPolyDRec* p);
void vgUPolyPointD(vgUViewport* v, vgUPolyDRec* p, double x, double y);
void vgUPolyD(vgUViewport* v, const vgUPolyDRec* p);
int vgU_PolyDFreeCount();

int vgUColor(vgUViewport* v, int color);
int vgUColorBackground(vgUViewport* v, int color);
int vgURasterop(vgUViewport* v, int op);
int vgUFillstyle(vgUViewport* v, int fill);
int vgUGetFillstyle(vgUViewport* v);
void vgULineStyle(vgUViewport* v, int pattern, int cap, int join, int32_t thickness,
                  int* oldPattern, int* oldCap, int* oldJoin, int32_t* oldThickness);
int vgULinePattern(vgUViewport* v, int pattern);
int vgULineCap(vgUViewport* v, int cap);
int vgULineJoin(vgUViewport* v, int join);
int32_t vgULineThickness(vgUViewport* v, int32_t thickness);

int vgUArrowSetWidth(vgUViewport* v, int32_t width);
int32_t vgUArrowGetWidth(vgUViewport* v);
int vgUArrowSetLength(vgUViewport* v, int32_t length);
int32_t vgUArrowGetLength(vgUViewport* v);
int vgUArrowSetPoint(vgUViewport* v, int ends);
int vgUArrowGetPoint(vgUViewport* v);

int vgUFillOld2New(int fill);
int vgUFillNew2Old(int fill);
