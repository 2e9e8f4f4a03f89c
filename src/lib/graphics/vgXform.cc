// vgXform.cc -- 2-D transforms: construction, products, inversion, stacks,
// the private free list, application to coordinates, and the typespecs
// vgXformVT and vgXOrientVT.

#include "vgXform.h"

#include "vgScan.h"

#include "qxEx.h"
#include "qxFl.h"
#include "qxList.h"
#include "qxMem.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"

#include <cmath>
#include <string>
#include <utility>

static vgXform* xformFreeV;         // free records, linked through link
static bool xformPurgeAddedV;       // vgXformPurge is registered

/*
 * ----------------------------------------------------------------------
 * The standard orientations
 * ----------------------------------------------------------------------
 */

#define ROW(a, b, c, d, rot, mirror, shift)                                          \
    {nullptr, 0, 0, uint16_t((rot) << vgXformRotShift | (mirror) | vgXformSquare | (shift)), \
     1, a, b, c, d, 1.0}

static const vgXform xformOrientV[vgXOrientCount] = {
    ROW(1, 0, 0, 1, 0, 0, vgXformShiftOnly),
    ROW(0, 1, -1, 0, 90, 0, 0),
    ROW(-1, 0, 0, -1, 180, 0, 0),
    ROW(0, -1, 1, 0, 270, 0, 0),
    ROW(-1, 0, 0, 1, 0, vgXformMirror, 0),
    ROW(0, -1, -1, 0, 90, vgXformMirror, 0),
    ROW(1, 0, 0, -1, 180, vgXformMirror, 0),
    ROW(0, 1, 1, 0, 270, vgXformMirror, 0),
};
#undef ROW

static const char* const xformOrientNames[vgXOrientCount] = {
    "Identity", "Rot90", "Rot180", "Rot270", "Mx", "Mx90", "Mx180", "Mx170"};
static const qxTypeEnumParams xformOrientParams = {vgXOrientCount, xformOrientNames};
constinit qxTypespec vgXOrientTS = {"vgXOrientVT", &qxEnumTB, &xformOrientParams, 1};

/*
 * ----------------------------------------------------------------------
 * Fields and flags
 * ----------------------------------------------------------------------
 */

static inline unsigned rotationOf(const vgXform* x) {
    return x->packed >> vgXformRotShift;
}

// Stores the rotation's low 9 bits; square follows the stored value.
static void setRotation(vgXform* x, unsigned degrees) {
    unsigned rot = degrees & 0x1ff;
    x->packed = uint16_t((x->packed & ~(0x1ffu << vgXformRotShift | vgXformSquare)) |
                         rot << vgXformRotShift | (rot % 90 == 0 ? vgXformSquare : 0));
}

// Shift-only: the matrix is exactly [1 0 0 1] and the translation not zero.
static void recomputeShift(vgXform* x) {
    bool shift = x->a == 1.0 && x->b == 0.0 && x->c == 0.0 && x->d == 1.0 &&
                 (x->tx != 0 || x->ty != 0);
    x->packed = uint16_t(shift ? x->packed | vgXformShiftOnly : x->packed & ~vgXformShiftOnly);
}

static void checkOrientation(int orientation, const char* routine) {
    if (orientation < 0 || orientation >= vgXOrientCount) {
        qxExThrow2(qxExFailed, "vcore", qxErrSevError,
                   qxSprintfStatic("%s: no orientation %d (0 to 7)", routine, orientation));
    }
}

/*
 * ----------------------------------------------------------------------
 * Records and the free list
 * ----------------------------------------------------------------------
 */

// A new record from the allocator, for an empty free list.
static __attribute__((noinline)) vgXform* xformNew() {
    return static_cast<vgXform*>(qxMemMalloc(sizeof(vgXform), "Xform"));
}

// A record from the free list, else a new one; the caller fills it.
static inline vgXform* xformAlloc() {
    vgXform* x = xformFreeV;
    if (__builtin_expect(x != nullptr, 1)) {
        xformFreeV = x->link;
        return x;
    }
    return xformNew();
}

// Fills x with every field of src but the link and references: one
// reference, no link, not holding a link.
static inline void xformCopyInto(vgXform* x, const vgXform* src) {
    *x = *src;
    x->link = nullptr;
    x->refCount = 1;
    x->packed = uint16_t(src->packed & ~vgXformOwnsLink);
}

// A new record holding every field of src but the link and references.
// Inline: a drawing scope's push is this copy and little more.
static inline vgXform* xformDup(const vgXform* src) {
    vgXform* x = xformAlloc();
    xformCopyInto(x, src);
    return x;
}

// Copies every field of src but x's link, its references and whether it
// holds its link.
static void xformAssign(vgXform* x, const vgXform* src) {
    uint16_t owns = x->packed & vgXformOwnsLink;
    x->tx = src->tx;
    x->ty = src->ty;
    x->packed = uint16_t((src->packed & ~vgXformOwnsLink) | owns);
    x->a = src->a;
    x->b = src->b;
    x->c = src->c;
    x->d = src->d;
    x->scale = src->scale;
}

// The first drop of a reference registers vgXformPurge.
static inline void xformNotePurge() {
    if (__builtin_expect(!xformPurgeAddedV, 0)) {
        xformPurgeAddedV = true;
        qxAddPurgeRoutine(vgXformPurge);
    }
}

// Puts a record whose last reference went on the free list.
// Results:
//     The record's link when the record held a reference on it (that
//     reference is the caller's to drop), else null.
static inline vgXform* xformRelease(vgXform* x) {
    vgXform* below = (x->packed & vgXformOwnsLink) ? x->link : nullptr;
    x->packed = uint16_t(x->packed & ~vgXformOwnsLink);
    x->link = xformFreeV;
    xformFreeV = x;
    return below;
}

/*
 * vgXformRef --
 *     Takes a reference.
 * Results:
 *     x itself.
 */
vgXform* vgXformRef(vgXform* x) {
    if (x != nullptr) x->refCount++;
    return x;
}

/*
 * vgXformFree --
 *     Drops a reference; the last one puts the record on the free list.
 *     A record that holds its link (a stack level made by a script) drops
 *     the link's reference too.
 * Side effects:
 *     The first call registers vgXformPurge as a purge routine.
 */
void vgXformFree(vgXform* x) {
    xformNotePurge();
    while (x != nullptr && --x->refCount == 0) x = xformRelease(x);
}

/*
 * vgXformPurge --
 *     Gives every record of the free list back to the allocator.
 */
void vgXformPurge() {
    qxListFree(xformFreeV);
    xformFreeV = nullptr;
}

// Counted on demand: the free list's push and pop stay two stores each.
int vgXformFreeCount() {
    int n = 0;
    for (const vgXform* x = xformFreeV; x != nullptr; x = x->link) n++;
    return n;
}

/*
 * ----------------------------------------------------------------------
 * Constructors
 * ----------------------------------------------------------------------
 */

/*
 * vgXformRotate --
 *     A rotation by whole degrees, exact at quarter turns.
 * Results:
 *     A new transform; its rotation field holds the angle's low 9 bits.
 */
vgXform* vgXformRotate(int degrees) {
    vgXform* x = xformDup(&xformOrientV[vgXOrientIdentity]);
    double c = qxFlCos(degrees), s = qxFlSin(degrees);
    x->a = c;
    x->b = s;
    x->c = -s;
    x->d = c;
    setRotation(x, unsigned(degrees));
    recomputeShift(x);
    return x;
}

/*
 * vgXformScale --
 *     A uniform scale.
 * Results:
 *     A new transform [scale 0 0 scale] with rotation 0.
 */
vgXform* vgXformScale(double scale) {
    vgXform* x = xformDup(&xformOrientV[vgXOrientIdentity]);
    x->a = x->d = scale;
    x->scale = scale;
    recomputeShift(x);
    return x;
}

/*
 * vgXformShift --
 *     A translation: the identity with shift-only kept, even for (0, 0).
 */
vgXform* vgXformShift(int32_t tx, int32_t ty) {
    vgXform* x = xformDup(&xformOrientV[vgXOrientIdentity]);
    x->tx = tx;
    x->ty = ty;
    return x;
}

/*
 * vgXformCopy --
 *     A new transform with every field of x but the link and references.
 */
vgXform* vgXformCopy(const vgXform* x) {
    return xformDup(x);
}

/*
 * vgXformGetXform --
 *     A copy of a standard orientation.
 * Side effects:
 *     An orientation outside 0..7 is an ordinary failure.
 */
vgXform* vgXformGetXform(int orientation) {
    checkOrientation(orientation, "vgXformGetXform");
    return xformDup(&xformOrientV[orientation]);
}

// The general product into p, a copy of a: matrix, translation,
// rotation, mirror, scale and flags.
static __attribute__((noinline)) void xformMatrixProduct(vgXform* p, const vgXform* a,
                                                         const vgXform* b) {
    p->a = a->a * b->a + a->b * b->c;
    p->b = a->a * b->b + a->b * b->d;
    p->c = a->c * b->a + a->d * b->c;
    p->d = a->c * b->b + a->d * b->d;
    p->tx = vgXformSat(a->tx * b->a + a->ty * b->c + b->tx);
    p->ty = vgXformSat(a->tx * b->b + a->ty * b->d + b->ty);
    uint32_t ra = rotationOf(a), rb = rotationOf(b);
    setRotation(p, (b->packed & vgXformMirror) ? (rb - ra + 360u) % 360u : (ra + rb) % 360u);
    p->packed = uint16_t((p->packed & ~vgXformMirror) |
                         ((a->packed ^ b->packed) & vgXformMirror));
    p->scale = a->scale * b->scale;
    recomputeShift(p);
}

// The product of two shift-only transforms into p, a copy of a: the
// translations added in wrapping integer arithmetic.
static inline void xformShiftSum(vgXform* p, const vgXform* a, const vgXform* b) {
    p->tx = int32_t(uint32_t(a->tx) + uint32_t(b->tx));
    p->ty = int32_t(uint32_t(a->ty) + uint32_t(b->ty));
}

// The product as vgXformMult makes it; inline, so that a push of one
// shift on another is a copy and two additions.
static inline vgXform* xformProduct(const vgXform* a, const vgXform* b) {
    vgXform* p = xformDup(a);
    if ((a->packed & b->packed & vgXformShiftOnly) != 0) {
        xformShiftSum(p, a, b);
    } else {
        xformMatrixProduct(p, a, b);
    }
    return p;
}

/*
 * vgXformMult --
 *     The product of two transforms: a applied first, then b.
 * Results:
 *     A new transform.  Two shift-only transforms give a copy of a with
 *     the translations added.
 */
vgXform* vgXformMult(const vgXform* a,    // applied first
                     const vgXform* b)    // applied second
{
    return xformProduct(a, b);
}

/*
 * vgXformMultFree --
 *     vgXformMult, then one reference of each operand dropped.
 */
vgXform* vgXformMultFree(vgXform* a, vgXform* b) {
    vgXform* p = vgXformMult(a, b);
    vgXformFree(a);
    vgXformFree(b);
    return p;
}

/*
 * vgXformCreate --
 *     Rotation, then the mirror of x, then the scale, then the translation.
 * Results:
 *     A new transform; (90, mirrored) is the orientation "Mx170".
 */
vgXform* vgXformCreate(int32_t tx,         // translation
                       int32_t ty,
                       int rotation,       // degrees
                       int mirror,         // non-zero: mirrored
                       double scale)       // uniform scale
{
    vgXform* r = vgXformRotate(rotation);
    if (mirror != 0) r = vgXformMultFree(r, vgXformGetXform(vgXOrientMx));
    if (scale != 1.0) r = vgXformMultFree(r, vgXformScale(scale));
    return vgXformMultFree(r, vgXformShift(tx, ty));
}

// vgXformPush of anything but a shift on a shift from the free list.
static __attribute__((noinline)) vgXform* xformPushGeneral(vgXform* top, const vgXform* x) {
    vgXform* p = top == nullptr ? xformDup(x) : xformProduct(x, top);
    p->link = top;
    return p;
}

/*
 * vgXformPush --
 *     Pushes x on a stack: the new top applies x, then the old top.
 * Results:
 *     The new top, linked to the old one, whose reference it takes over.
 */
vgXform* vgXformPush(vgXform* top,          // current top, or null
                     const vgXform* x)      // transform to push
{
    vgXform* p = xformFreeV;
    if (__builtin_expect(top != nullptr && p != nullptr &&
                             (x->packed & top->packed & vgXformShiftOnly) != 0, 1)) {
        // A shift on a shift, in a record from the free list.
        xformFreeV = p->link;
        xformCopyInto(p, x);
        xformShiftSum(p, x, top);
        p->link = top;
        return p;
    }
    return xformPushGeneral(top, x);
}

// vgXformPop of a level that holds its link (the caller gets a reference
// of its own), or the first drop of a reference.
static __attribute__((noinline)) vgXform* xformPopGeneral(vgXform* top) {
    vgXform* below = top->link;
    if (top->packed & vgXformOwnsLink) vgXformRef(below);
    vgXformFree(top);
    return below;
}

/*
 * vgXformPop --
 *     Pops a stack: drops a reference of the top.
 * Results:
 *     The transform below, or null for a null top.
 */
vgXform* vgXformPop(vgXform* top) {
    if (top == nullptr) return nullptr;
    if (__builtin_expect(!(top->packed & vgXformOwnsLink) && xformPurgeAddedV, 1)) {
        // vgXformFree of a level that holds no link, inline.
        vgXform* below = top->link;
        if (--top->refCount == 0) {
            top->link = xformFreeV;
            xformFreeV = top;
        }
        return below;
    }
    return xformPopGeneral(top);
}

/*
 * ----------------------------------------------------------------------
 * Orientation and inversion
 * ----------------------------------------------------------------------
 */

static inline int signOf(double v) {
    return (v > 0) - (v < 0);
}

/*
 * vgXformGetIndex --
 *     The first standard orientation whose matrix has x's sign pattern.
 * Results:
 *     0 to 7; 0 also when none matches.
 */
int vgXformGetIndex(const vgXform* x) {
    for (int i = 0; i < vgXOrientCount; i++) {
        const vgXform* o = &xformOrientV[i];
        if (signOf(o->a) == signOf(x->a) && signOf(o->b) == signOf(x->b) &&
            signOf(o->c) == signOf(x->c) && signOf(o->d) == signOf(x->d)) {
            return i;
        }
    }
    return 0;
}

// The inverse of src into dst (which may be src); mirror and scale stay.
static void invertInto(vgXform* dst, const vgXform* src) {
    double det = src->a * src->d - src->c * src->b;
    if (det == 0.0) {
        std::string msg = "Cannot invert the singular transform ";
        vgXformFormat(src, [](void* m, const char* t) { *static_cast<std::string*>(m) += t; },
                      &msg);
        qxExThrow2(qxExFailed, "vcore", qxErrSevError, msg.c_str());
    }
    double a = src->a, b = src->b, c = src->c, d = src->d;
    double tx = src->tx, ty = src->ty;
    dst->a = d / det;
    dst->b = -b / det;
    dst->c = -c / det;
    dst->d = a / det;
    dst->tx = vgXformSat((c * ty - d * tx) / det);
    dst->ty = vgXformSat((b * tx - a * ty) / det);
    recomputeShift(dst);
    setRotation(dst, unsigned(vgXformGetIndex(dst) % 4) * 90u);
}

/*
 * vgXformInvert --
 *     The inverse of x as a new transform.
 * Side effects:
 *     A singular transform is an ordinary failure.
 */
vgXform* vgXformInvert(const vgXform* x) {
    vgXform* inv = xformDup(x);
    qxExTry(qxExAll, [&] { invertInto(inv, x); }, [&] {
        vgXformFree(inv);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return inv;
}

/*
 * vgXformInvertInPlace --
 *     Replaces x by its inverse; a singular x is left as it was and the
 *     inversion fails.
 */
void vgXformInvertInPlace(vgXform* x) {
    invertInto(x, x);
}

/*
 * ----------------------------------------------------------------------
 * Fields
 * ----------------------------------------------------------------------
 */

/*
 * vgXformSetXform --
 *     Makes x a standard orientation; its link and references stay.
 */
void vgXformSetXform(vgXform* x, int orientation) {
    checkOrientation(orientation, "vgXformSetXform");
    xformAssign(x, &xformOrientV[orientation]);
}

int vgXformIsSquare(const vgXform* x) {
    return (x->packed & vgXformSquare) != 0;
}

int vgXformGetRotation(const vgXform* x) {
    return int(rotationOf(x));
}

int vgXformGetMirrored(const vgXform* x) {
    return (x->packed & vgXformMirror) != 0;
}

double vgXformGetScale(const vgXform* x) {
    return x->scale;
}

/*
 * vgXformSetScale --
 *     Sets a, d and the scale field; b and c stay.
 */
void vgXformSetScale(vgXform* x, double scale) {
    x->a = x->d = scale;
    x->scale = scale;
    recomputeShift(x);
}

/*
 * vgXformSetTranslation --
 *     Sets the translation; every flag stays.
 * Results:
 *     x.
 */
vgXform* vgXformSetTranslation(vgXform* x, int32_t tx, int32_t ty) {
    x->tx = tx;
    x->ty = ty;
    return x;
}

/*
 * ----------------------------------------------------------------------
 * Application
 * ----------------------------------------------------------------------
 */

/*
 * vgXformBox --
 *     Maps both corners, then orders them.
 */
void vgXformBox(const vgXform* x, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    vgXformPoint(x, x1, y1);
    vgXformPoint(x, x2, y2);
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*y1 > *y2) std::swap(*y1, *y2);
}

/*
 * vgXformPoly --
 *     Maps every point of a point list.
 */
void vgXformPoly(const vgXform* x, vgXformPt* list) {
    for (vgXformPt* p = list; p != nullptr; p = p->next) vgXformPoint(x, &p->x, &p->y);
}

/*
 * vgXformCircle --
 *     Maps the centre; the radius is scaled and truncated.
 */
void vgXformCircle(const vgXform* x, int32_t* cx, int32_t* cy, int32_t* r) {
    vgXformPoint(x, cx, cy);
    *r = vgXformSat(x->scale * *r);
}

/*
 * vgXformEllipse --
 *     Maps the centre; both radii are scaled and truncated, never swapped.
 */
void vgXformEllipse(const vgXform* x, int32_t* cx, int32_t* cy, int32_t* rx, int32_t* ry) {
    vgXformPoint(x, cx, cy);
    *rx = vgXformSat(x->scale * *rx);
    *ry = vgXformSat(x->scale * *ry);
}

/*
 * ----------------------------------------------------------------------
 * The text form and the typespec
 * ----------------------------------------------------------------------
 */

/*
 * vgXformFormat --
 *     Writes "[a b c d] [tx ty] rot=R scale=S mirror=M" to emit.
 */
void vgXformFormat(const vgXform* x, qxTypeEmitProc emit, void* context) {
    if (x == nullptr) return;
    emit(context, qxSprintfStatic("[%f %f %f %f] [%ld %ld] rot=%d scale=%f mirror=%d", x->a, x->b,
                                  x->c, x->d, long(x->tx), long(x->ty), int(rotationOf(x)),
                                  x->scale, vgXformGetMirrored(x)));
}

/*
 * vgXformParse --
 *     Reads the text form into a new transform: matrix, translation and
 *     scale as read, the rotation's low 9 bits, the mirror value's bit 0.
 * Results:
 *     The new transform.
 * Side effects:
 *     A text without all nine values fails with "Invalid xform: TEXT".
 */
vgXform* vgXformParse(const char* text) {
    double a, b, c, d, scale;
    int32_t tx, ty, rot, mirror;
    if (vgScan(text, "[%lf %lf %lf %lf] [%ld %ld] rot=%d scale=%lf mirror=%d", &a, &b, &c, &d,
               &tx, &ty, &rot, &scale, &mirror) != 9) {
        qxExThrow2(qxExFailed, "vcore", qxErrSevError,
                   qxStrCat("Invalid xform: ", text != nullptr ? text : ""));
    }
    vgXform* x = xformDup(&xformOrientV[vgXOrientIdentity]);
    x->a = a;
    x->b = b;
    x->c = c;
    x->d = d;
    x->tx = tx;
    x->ty = ty;
    x->scale = scale;
    x->packed = (mirror & 1) ? vgXformMirror : 0;
    setRotation(x, uint32_t(rot));
    recomputeShift(x);
    return x;
}

static void xformParse(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgXformParse(text));
}

static const qxTypePtrEmitOps xformOps = {qxTypeAdapt<vgXformFormat>, qxTypeAdapt<vgXformRef>,
                                          qxTypeAdapt<vgXformFree>, xformParse};
constinit qxTypespec vgXformTS = {"vgXformVT", &qxPointer4TB, &xformOps, 1};
