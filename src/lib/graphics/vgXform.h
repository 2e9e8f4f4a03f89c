// vgXform.h -- 2-D transforms: a 2x2 matrix of doubles and an integer
// translation, with the rotation, mirror and scale they were built from;
// stacks, products, inversion and application to points, boxes, point
// lists, circles and ellipses.
//
// A point (x, y) maps to (a x + c y + tx, b x + d y + ty); the product of A
// and B applies A first, then B.  Mirroring negates x before the rotation.
//
// Ownership: every routine that returns a new transform returns it with
// one reference and no stack link; vgXformFree drops a reference and puts
// the record on the module's free list at zero.  The eight standard
// orientations are static rows that are only ever copied.  On a stack the
// link is borrowed: vgXformPush hands the caller's reference on the old top
// to the new record, vgXformPop hands it back.  A level marked
// vgXformOwnsLink (the script package's stacks) holds a reference of its
// own on the level below and drops it when it is freed.  The reference
// count is a full integer.
//
// Conversions of doubles to integers truncate toward zero and saturate at
// the limits of 32 bits; a NaN gives 2147483647.
//
// Failures are ordinary failures (qxExFailed) of the tool "vcore" with
// message number 0: a text that is no transform ("Invalid xform: TEXT"),
// the inversion of a singular transform, an orientation outside 0..7.

#pragma once

#include "qxType.h"

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Bits of the packed word.
enum : uint16_t {
    vgXformRotShift = 7,            // bits 15..7: rotation in degrees, 0..511
    vgXformMirror = 0x40,           // x is mirrored before the rotation
    vgXformSquare = 0x20,           // the rotation is a multiple of 90
    vgXformShiftOnly = 0x10,        // the matrix is [1 0 0 1]: points move by addition
    vgXformOwnsLink = 0x08          // the record holds a reference on its link
};

// A transform record (allocation tag "Xform").
typedef struct vgXform {
    struct vgXform* link;   // the transform below on a stack; the free list's link
    int32_t tx, ty;         // translation
    uint16_t packed;        // rotation and flags (above)
    int32_t refCount;       // references held
    double a, b, c, d;      // the matrix
    double scale;           // the scale it was built with
} vgXform;

// The translation is read as one pair (vgXformPoint).
static_assert(offsetof(vgXform, ty) == offsetof(vgXform, tx) + sizeof(int32_t));

// A node of a point list (vgXformPoly): the link comes first.
typedef struct vgXformPt {
    struct vgXformPt* next;
    int32_t x, y;
} vgXformPt;

// The standard orientations, the values of vgXOrientVT.
enum {
    vgXOrientIdentity = 0,
    vgXOrientRot90 = 1,
    vgXOrientRot180 = 2,
    vgXOrientRot270 = 3,
    vgXOrientMx = 4,
    vgXOrientMx90 = 5,
    vgXOrientMx180 = 6,
    vgXOrientMx170 = 7,
    vgXOrientCount = 8
};

extern qxTypespec vgXformTS, vgXOrientTS;
#define vgXformVT (&vgXformTS)
#define vgXOrientVT (&vgXOrientTS)

// Constructors.
vgXform* vgXformCreate(int32_t tx, int32_t ty, int rotation, int mirror, double scale);
vgXform* vgXformRotate(int degrees);
vgXform* vgXformScale(double scale);
vgXform* vgXformShift(int32_t tx, int32_t ty);
vgXform* vgXformCopy(const vgXform* x);
vgXform* vgXformGetXform(int orientation);
vgXform* vgXformMult(const vgXform* a, const vgXform* b);
vgXform* vgXformMultFree(vgXform* a, vgXform* b);
vgXform* vgXformInvert(const vgXform* x);
vgXform* vgXformPush(vgXform* top, const vgXform* x);
vgXform* vgXformPop(vgXform* top);

// References and the free list.
vgXform* vgXformRef(vgXform* x);
void vgXformFree(vgXform* x);
void vgXformPurge();

// Operations on an existing transform.
void vgXformSetXform(vgXform* x, int orientation);
int vgXformGetIndex(const vgXform* x);
void vgXformInvertInPlace(vgXform* x);
int vgXformIsSquare(const vgXform* x);
int vgXformGetRotation(const vgXform* x);
int vgXformGetMirrored(const vgXform* x);
double vgXformGetScale(const vgXform* x);
void vgXformSetScale(vgXform* x, double scale);
vgXform* vgXformSetTranslation(vgXform* x, int32_t tx, int32_t ty);

// Application.
void vgXformBox(const vgXform* x, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
void vgXformPoly(const vgXform* x, vgXformPt* list);
void vgXformCircle(const vgXform* x, int32_t* cx, int32_t* cy, int32_t* r);
void vgXformEllipse(const vgXform* x, int32_t* cx, int32_t* cy, int32_t* rx, int32_t* ry);

// The text form, as the typespec writes and reads it.
void vgXformFormat(const vgXform* x, qxTypeEmitProc emit, void* context);
vgXform* vgXformParse(const char* text);

/*
 * vgXformSat --
 *     A double truncated toward zero into 32 bits, saturating; NaN gives
 *     the largest value.
 */
inline int32_t vgXformSat(double value) {
    if (value >= -2147483648.0 && value <= 2147483647.0) return int32_t(value);
    return value < 0 ? INT32_MIN : INT32_MAX;
}

/*
 * vgXformPoint --
 *     Maps a point in place: by integer addition (wrapping) when the
 *     transform is shift-only, else through the matrix with the result
 *     truncated and saturated.  Inline: it runs once per drawn point.
 */
inline void vgXformPoint(const vgXform* __restrict x, int32_t* __restrict px,
                         int32_t* __restrict py) {
    if (x->packed & vgXformShiftOnly) {
#ifdef __SSE2__
        // A point whose y follows its x (a point record, a list node) moves
        // by one 64-bit load of the translation, one of the point, two
        // 32-bit additions at once and one store.  The build's
        // -fnon-call-exceptions keeps every load in a caller's loop, so
        // each load saved here is saved per point.
        if (py == px + 1) {
            __m128i shift = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&x->tx));
            __m128i point = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(px), _mm_add_epi32(point, shift));
            return;
        }
#endif
        *px = int32_t(uint32_t(*px) + uint32_t(x->tx));
        *py = int32_t(uint32_t(*py) + uint32_t(x->ty));
        return;
    }
    double u = *px, v = *py;
    *px = vgXformSat(x->a * u + x->c * v + x->tx);
    *py = vgXformSat(x->b * u + x->d * v + x->ty);
}

// Records on the free list (for tests and benchmarks).
int vgXformFreeCount();
