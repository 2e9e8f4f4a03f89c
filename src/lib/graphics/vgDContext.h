// vgDContext.h -- drawing contexts and batched output.  A context is the
// graphics state for drawing into one device window: an X graphics context
// of its own and the attributes in our terms (colour index, raster
// operation, fill pattern, line pattern, cap, join and width, font id,
// background colour, clip rectangle).
//
// Lines and points are collected in two process-wide batches of 1024, each
// bound to one context, and sent as one request when the batch is full,
// when another context takes it over, when an attribute of a context
// changes, before most other drawing, and once per event-loop step.
//
// Coordinates are device coordinates: origin at the window's bottom-left
// pixel, y upwards; X y = window height - y - 1 when a request is made.

#pragma once

#include "vgDDisplay.h"
#include "vgDWindow.h"

// Values of vgRasteropVT, vgFillVT, vgLinePatternVT, vgLineCapVT, vgLineJoinVT.
enum { vgRopReplace, vgRopOr, vgRopXor, vgRopNand, vgRopNrep, vgRopNor, vgRopNxor, vgRopAnd };
enum {
    vgFillHollow, vgFillSolid, vgFillDiagdn1, vgFillDiagup2, vgFillGrey08, vgFillDiagdn2,
    vgFillDiagup1, vgFillHoriz, vgFillVert, vgFillGrid2, vgFillGrid1, vgFillX2, vgFillX1,
    vgFillGrey50, vgFillGrey92, vgFillGrey04, vgFillCount
};
enum {
    vgLineSolid, vgLineDash, vgLineCenter, vgLinePhantom, vgLineBigDash, vgLineDot,
    vgLineDashDot, vgLineMedDash, vgLinePatternCount
};
enum { vgCapButt, vgCapRound, vgCapProjecting, vgCapNotLast };
enum { vgJoinMiter, vgJoinRound, vgJoinBevel };

extern qxTypespec vgRasteropTS, vgFillTS, vgLinePatternTS, vgLineCapTS, vgLineJoinTS;
#define vgRasteropVT (&vgRasteropTS)
#define vgFillVT (&vgFillTS)
#define vgLinePatternVT (&vgLinePatternTS)
#define vgLineCapVT (&vgLineCapTS)
#define vgLineJoinVT (&vgLineJoinTS)

// A drawing context (allocation tag "Graphics Context", fixed-size pools).
typedef struct vgDContext {
    Display* dpy;           // the window's connection
    Window drawable;        // the window drawn into
    GC gc;                  // made for this context alone
    vgDWindow* window;      // borrowed
    vgDDisplay* display;    // borrowed: pixels, raster-op table, fonts
    vgRect clip;            // requested clip cut to the window; x1 > x2 when empty
    int32_t font;           // font id; -1 before the first setting
    int32_t color;          // foreground colour index
    int32_t rasterop;       // vgRop*
    int32_t fill;           // vgFill*
    int32_t linePattern;    // vgLine*
    int32_t cap;            // vgCap*
    int32_t join;           // vgJoin*
    uint32_t width;         // line width; 0: thin
    int32_t background;     // background colour index
    uint32_t xorPixel;      // pixel(0) while the raster op is Xor, else 0
} vgDContext;

#define VGD_BATCH 1024

vgDContext* vgDCreateContext(vgDWindow* w);
void vgDDestroyContext(vgDContext* c);
vgDDisplay* vgDContextDisplay(vgDContext* c);
vgDWindow* vgDContextWindow(vgDContext* c);

// Setters: each returns the previous value and does nothing when the value
// is the current one.
int vgDColor(vgDContext* c, int index);
int vgDBackground(vgDContext* c, int index);
int vgDRasterop(vgDContext* c, int op);
int vgDFillstyle(vgDContext* c, int pattern);
void vgDUpdateFillstyle(vgDContext* c, int filling);
void vgDLineStyle(vgDContext* c, int pattern, int cap, int join, unsigned width,
                  int* oldPattern, int* oldCap, int* oldJoin, unsigned* oldWidth);
int vgDLinePattern(vgDContext* c, int pattern);
int vgDLineCap(vgDContext* c, int cap);
int vgDLineJoin(vgDContext* c, int join);
unsigned vgDLineThickness(vgDContext* c, unsigned width);
void vgDClip(vgDContext* c, const vgRect* r, vgRect* old);

// Batched drawing.
void vgDLine(vgDContext* c, int x1, int y1, int x2, int y2);
void vgDPoint(vgDContext* c, int x, int y);
void vgDBufferFlush();

// Segments and points waiting in the batches (for tests and the driver).
int vgD_PendingLines();
int vgD_PendingPoints();

// Forgets the stipples made on a connection and sends what the batches hold
// for it; called when its display is destroyed.
void vgD_ContextDisplayGone(vgDDisplay* d);

// The guard band of slanted segments: an end farther than this beyond the
// window is cut to the band before the 16-bit store.
#define VGD_GUARD_BAND 16384
