// vgUViewport.h -- viewports: a user-space drawing surface over a rectangle
// of a device window.
//
// A viewport owns a drawing context on its window, maps integer user
// coordinates onto the window's pixels (y up), keeps a stack of transforms
// applied to everything drawn through it, a clip rectangle in user units,
// the stroke-text context (made on first use) and, while plotting, the
// open metafile with the values last written to it.
//
// Mapping rules (64-bit arithmetic, divisions truncate toward zero):
//   point:  p1 + ((v - u1) * (p2 - p1) + r) / du, du = u2 - u1 (0 -> 1),
//           r = du / 2 for a non-negative offset, (-du) / 2 otherwise;
//   rect:   x corners as points, y corners always with r = du / 2;
//   length: (l * (p2 - p1) + d / 2) / d, d the source difference (0 -> 1).
// Every coordinate is clamped to -32768..32767 first.
//
// An operation on a destroyed viewport is an ordinary failure of the tool
// "vcore": "Invalid usage of destroyed viewport in NAME".

#pragma once

#include "vgDContext.h"
#include "vgRect.h"
#include "vgStk.h"
#include "vgStkText.h"
#include "vgXform.h"

#include <cstdint>
#include <cstdio>

enum { vgUMatchAspectRatio = 0, vgUOneToOne = 1 };
enum { vgArrowPoint1 = 0, vgArrowPoint2 = 1, vgArrowPoint12 = 2 };

// Flags of a viewport.
enum : uint8_t { vgUDestroyed = 32, vgUInvisible = 64, vgUClipSet = 128 };

// A viewport (allocation tag "Viewport").
typedef struct vgUViewport {
    vgDWindow* window;          // borrowed
    vgDContext* context;        // owned
    vgRect region;              // window pixels the user rectangle maps onto
    vgRect visible;             // pixels that may be touched; -1s when set invisible
    vgRect user;                // user rectangle
    vgXform* transform;         // top of the transform stack, or null
    int32_t aspect;             // vgUMatchAspectRatio or vgUOneToOne
    vgRect clip;                // user units
    vgStkContext* stroke;       // made on first stroke-text use
    int32_t stkAngle;           // degrees
    int32_t stkWidth, stkHeight;    // user units
    vgStkFontRec* stkFont;      // current stroke font, or null
    int32_t fill;               // vgFill*
    uint8_t plotting;           // drawing goes to the metafile
    FILE* metafile;             // open metafile, or null
    int32_t wPattern, wCap, wJoin, wThickness;  // last "L" record
    vgRect wClip;               // last "W" record
    int32_t metaColor;          // last "C" record; records only while not 0
    int32_t wFont;              // last "f" record
    int32_t wStkWidth, wStkHeight;  // last "T" record
    int32_t thickness;          // line thickness, user units
    int32_t refCount;
    int32_t arrowWidth, arrowLength;    // user units
    int32_t arrowEnds;          // vgArrow*
    uint8_t flags;              // vgUDestroyed, vgUInvisible, vgUClipSet
} vgUViewport;

extern qxTypespec vgUViewportTS, vgUAspectTS;
#define vgUViewportT (&vgUViewportTS)
#define vgUAspectVT (&vgUAspectTS)

/*
 * The mapping rules, on one axis: from the range [f1, f2] to [t1, t2].
 */
inline int32_t vgU_PointRule(int32_t v, int32_t f1, int32_t f2, int32_t t1, int32_t t2) {
    int64_t d = int64_t(f2) - f1;
    if (d == 0) d = 1;
    int64_t off = int64_t(vgRectClamp16(v)) - f1;
    int64_t r = off >= 0 ? d / 2 : (-d) / 2;
    return vgRectSat(t1 + (off * (int64_t(t2) - t1) + r) / d);
}
inline int32_t vgU_RectYRule(int32_t v, int32_t f1, int32_t f2, int32_t t1, int32_t t2) {
    int64_t d = int64_t(f2) - f1;
    if (d == 0) d = 1;
    int64_t off = int64_t(vgRectClamp16(v)) - f1;
    return vgRectSat(t1 + (off * (int64_t(t2) - t1) + d / 2) / d);
}
inline int32_t vgU_LengthRule(int32_t l, int32_t f1, int32_t f2, int32_t t1, int32_t t2) {
    int64_t d = int64_t(f2) - f1;
    if (d == 0) d = 1;
    return vgRectSat((int64_t(vgRectClamp16(l)) * (int64_t(t2) - t1) + d / 2) / d);
}

// User to pixel and back, on a viewport's mapping.
inline int32_t vgU_UxToPx(const vgUViewport* v, int32_t x) {
    return vgU_PointRule(x, v->user.x1, v->user.x2, v->region.x1, v->region.x2);
}
inline int32_t vgU_UyToPy(const vgUViewport* v, int32_t y) {
    return vgU_PointRule(y, v->user.y1, v->user.y2, v->region.y1, v->region.y2);
}
inline int32_t vgU_WidthToPixels(const vgUViewport* v, int32_t l) {
    return vgU_LengthRule(l, v->user.x1, v->user.x2, v->region.x1, v->region.x2);
}
inline int32_t vgU_HeightToPixels(const vgUViewport* v, int32_t l) {
    return vgU_LengthRule(l, v->user.y1, v->user.y2, v->region.y1, v->region.y2);
}
void vgU_RectToPixels(const vgUViewport* v, vgRect* r);
void vgU_RectToUser(const vgUViewport* v, vgRect* r);

// Throws the destroyed-viewport failure naming the operation.
void vgU_CheckFailed(const char* name);
inline void vgU_Check(const vgUViewport* v, const char* name) {
    if (__builtin_expect(v->flags & vgUDestroyed, 0)) vgU_CheckFailed(name);
}

vgUViewport* vgUCreateViewport(vgDWindow* w, const vgRect* region, const vgRect* user,
                               int aspect);
void vgUDestroyViewport(vgUViewport* v);
vgUViewport* vgUCopyViewport(vgUViewport* v);
void vgUFreeViewport(vgUViewport* v);   // the typespec's free
void vgUReframeViewport(vgUViewport* v, const vgRect* region, const vgRect* user);
vgRect* vgURegion(vgUViewport* v);
vgRect* vgUUser(vgUViewport* v);
void vgUSetVisible(vgUViewport* v, const vgRect* r);
void vgUSetInvisible(vgUViewport* v);
void vgUClip(vgUViewport* v, const vgRect* clip, vgRect* old);
void vgUDoTheClip(vgUViewport* v);
void vgUPixelToUser(vgUViewport* v, int32_t* x, int32_t* y);
void vgUUserToPixel(vgUViewport* v, int32_t* x, int32_t* y);
void vgUPixelToUserRect(vgUViewport* v, vgRect* r);
void vgUUserToPixelRect(vgUViewport* v, vgRect* r);
void vgUMagnification(vgUViewport* v, double* x, double* y);
vgDContext* vgUGraphicsContext(vgUViewport* v);
vgStkContext* vgUStrokeContext(vgUViewport* v);
void vgUPushXform(vgUViewport* v, const vgXform* x);
void vgUPopXform(vgUViewport* v);
vgXform* vgUXform(vgUViewport* v);
vgXform** vgUXformStackPtr(vgUViewport* v);
void vgUXformBox(vgUViewport* v, vgRect* r);
void vgUMoveCursor(vgUViewport* v, int32_t x, int32_t y);
void vgUMoveCursorDelta(vgUViewport* v, int32_t dx, int32_t dy);
int vgUQueryCursor(vgUViewport* v, int32_t* x, int32_t* y);
void vgUInvalidateRect(vgUViewport* v, const vgRect* r);
void vgUDrawGrid(vgUViewport* v, int32_t xStep, int32_t yStep, int32_t xOffset, int32_t yOffset,
                 int32_t xShift, int32_t yShift);

// The stroke context, made (and given the mapping) on first use.
vgStkContext* vgU_StrokeContext(vgUViewport* v);
