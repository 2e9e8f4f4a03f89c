// vgRect.h -- integer rectangles: the record shared by every drawing layer,
// its operations and text form, mapping between rectangles' frames,
// fitting a rectangle to an aspect ratio, and the enumeration vgAlignVT.
//
// A rectangle holds its lower-left (x1, y1) and upper-right (x2, y2)
// corners, both included.  The operations that build or change one keep
// x1 <= x2 and y1 <= y2; the text parser and vgDupRect copy values as they
// are.  Wherever an operation's arithmetic could leave 32 bits it runs in
// 64 and the stored result saturates.
//
// Failures are ordinary failures (qxExFailed): a text that is no rectangle
// is message 1300 of the framework's message file "vcore" with the text as
// its argument; a zero denominator of vgScaleRect and a unit of
// vgMatchAspect that is not a positive finite number are unnumbered
// errors of the tool "vcore".

#pragma once

#include "qxType.h"

#include <cstdint>

// A rectangle (allocation tag "Rect", from the fixed-size pools).
typedef struct vgRect {
    int32_t x1, y1;     // lower-left corner
    int32_t x2, y2;     // upper-right corner
} vgRect;

// The values of vgAlignVT.
enum {
    vgAlignNone = 0,
    vgAlignUpperLeft,
    vgAlignMiddleLeft,
    vgAlignLowerLeft,
    vgAlignUpperCenter,
    vgAlignMiddleCenter,
    vgAlignLowerCenter,
    vgAlignUpperRight,
    vgAlignMiddleRight,
    vgAlignLowerRight,
    vgAlignCount
};

extern qxTypespec vgRectTS, vgAlignTS;
#define vgRectVT (&vgRectTS)
#define vgAlignVT (&vgAlignTS)

// Records.
vgRect* vgRectAlloc();
vgRect* vgRectCopy(const vgRect* r);
void vgRectFree(vgRect* r);

// Operations; an "out" rectangle may be one of the inputs.
void vgSetRect(vgRect* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void vgDupRect(const vgRect* source, vgRect* destination);
int vgEqualRect(const vgRect* a, const vgRect* b);
int vgRectIntersects(const vgRect* a, const vgRect* b);
int vgInceptRect(const vgRect* a, const vgRect* b, vgRect* out);
void vgMaxRect(const vgRect* a, const vgRect* b, vgRect* out);
void vgInsetRect(vgRect* r, int32_t dx, int32_t dy);
void vgOffsetRect(vgRect* r, int32_t dx, int32_t dy);
void vgScaleRect(vgRect* r, int32_t numerator, int32_t denominator);
int vgXYInRect(int32_t x, int32_t y, const vgRect* r);
int vgRectObscures(const vgRect* a, const vgRect* b);
int32_t vgDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Mapping from one rectangle's frame to another's, rounding half away
// from zero; the inputs are first clamped to 16 bits (written back).
void vgMapXY(int32_t* x, int32_t* y, const vgRect* from, const vgRect* to);
void vgMapRect(vgRect* r, const vgRect* from, const vgRect* to);
void vgMatchAspect(vgRect* r, double xUnit, double yUnit, double* xScale, double* yScale);

// The text form "x1,y1,x2,y2".
void vgRectFormat(const vgRect* r, qxTypeEmitProc emit, void* context);
vgRect* vgRectParse(const char* text);

// A 64-bit value saturated into 32 bits.
int32_t vgRectSat(int64_t value);
// A coordinate clamped to 16 bits.
int32_t vgRectClamp16(int32_t value);

/*
 * vgRect_MulDivRound --
 *     (a * b) / w rounded half away from zero (the half of w added for a
 *     non-negative product and subtracted for a negative one, then a
 *     truncating division), in 64 bits when the operands allow, else 128.
 */
inline __int128 vgRect_MulDivRound(int64_t a, int64_t b, int64_t w) {
    if (a > -(int64_t(1) << 31) && a < (int64_t(1) << 31) && b > -(int64_t(1) << 31) &&
        b < (int64_t(1) << 31) && w > -(int64_t(1) << 32) && w < (int64_t(1) << 32)) {
        int64_t n = a * b;
        n += n >= 0 ? w / 2 : -(w / 2);
        return n / w;
    }
    __int128 n = __int128(a) * b;
    n += n >= 0 ? w / 2 : -(w / 2);
    return n / w;
}
