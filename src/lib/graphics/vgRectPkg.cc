// vgRectPkg.cc -- the script package "vgRect": rectangle construction,
// tests, changes, mapping and aspect fitting.

#include "vgRectPkg.h"

#include "vgRect.h"
#include "vgXformPkg.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmPrim.h"
#include "vscmType.h"

// An argument typed vgRectVT arrives as a word holding the record's address, so the functions
// below read and change the caller's rectangle in place.
static vgRect* rectOf(qxWord word) {
    return reinterpret_cast<vgRect*>(word);
}

// A qxIntVT argument arrives as a full word and is cut down to its low 32 bits.
static int32_t intOf(qxWord word) {
    return int32_t(word);
}

// Results typed vscmVT are script booleans, so the C flag goes through vscmBool before it is
// returned.
static void answer(int flag) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmBool(flag));
}

// The rectangle args[0] is rewritten from the frame args[1] to the frame args[2]. Its corners are
// clamped to 16 bits first and are not reordered afterwards.
static void fnMap(qxWord* args) {
    vgMapRect(rectOf(args[0]), rectOf(args[1]), rectOf(args[2]));
    qxTypeReturnDataV = 0;
}

static void fnMapXY(qxWord* args) {
    // Both coordinates come from script variables and go back into them after mapping. For
    // example, x = 3 mapped from [0, 8] onto [0, 10] gives (3 * 10 + 4) / 8 = 4.
    int32_t x = vgXform_ReadVariable(args[0]), y = vgXform_ReadVariable(args[1]);
    vgMapXY(&x, &y, rectOf(args[2]), rectOf(args[3]));
    vgXform_WriteVariable(args[0], x);
    vgXform_WriteVariable(args[1], y);
    qxTypeReturnDataV = 0;
}

// Copies args[0] into the existing record args[1] without ordering its corners.
static void fnDup(qxWord* args) {
    vgDupRect(rectOf(args[0]), rectOf(args[1]));
    qxTypeReturnDataV = 0;
}

static void fnCopy(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgRectCopy(rectOf(args[0])));
}

// The corners are ordered, so Create 10, 0, 2, 5 gives the rectangle 2, 0, 10, 5.
static void fnCreate(qxWord* args) {
    vgRect* r = vgRectAlloc();
    vgSetRect(r, intOf(args[0]), intOf(args[1]), intOf(args[2]), intOf(args[3]));
    qxTypeReturnDataV = reinterpret_cast<qxWord>(r);
}

static void fnEqual(qxWord* args) {
    answer(vgEqualRect(rectOf(args[0]), rectOf(args[1])));
}

static void fnIntersects(qxWord* args) {
    answer(vgRectIntersects(rectOf(args[0]), rectOf(args[1])));
}

// The overlap, or the gap when the rectangles do not meet, is always written into args[2]; the
// boolean only tells which of the two it is.
static void fnIncept(qxWord* args) {
    answer(vgInceptRect(rectOf(args[0]), rectOf(args[1]), rectOf(args[2])));
}

static void fnSet(qxWord* args) {
    vgSetRect(rectOf(args[0]), intOf(args[1]), intOf(args[2]), intOf(args[3]), intOf(args[4]));
    qxTypeReturnDataV = 0;
}

static void fnInset(qxWord* args) {
    vgInsetRect(rectOf(args[0]), intOf(args[1]), intOf(args[2]));
    qxTypeReturnDataV = 0;
}

static void fnOffset(qxWord* args) {
    vgOffsetRect(rectOf(args[0]), intOf(args[1]), intOf(args[2]));
    qxTypeReturnDataV = 0;
}

static void fnInside(qxWord* args) {
    answer(vgXYInRect(intOf(args[0]), intOf(args[1]), rectOf(args[2])));
}

static void fnMax(qxWord* args) {
    vgMaxRect(rectOf(args[0]), rectOf(args[1]), rectOf(args[2]));
    qxTypeReturnDataV = 0;
}

static void fnObscures(qxWord* args) {
    answer(vgRectObscures(rectOf(args[0]), rectOf(args[1])));
}

// A zero denominator throws inside vgScaleRect before the rectangle is touched.
static void fnScale(qxWord* args) {
    vgScaleRect(rectOf(args[0]), intOf(args[1]), intOf(args[2]));
    qxTypeReturnDataV = 0;
}

// The two scales are written into the variables as floats.
static void fnMatchAspect(qxWord* args) {
    double sx, sy;
    // qxFloatVT arguments arrive as addresses of doubles. A unit that is not positive and finite
    // throws here, before either variable is set.
    vgMatchAspect(rectOf(args[0]), *reinterpret_cast<const double*>(args[1]),
                  *reinterpret_cast<const double*>(args[2]), &sx, &sy);
    vscmSetValue(reinterpret_cast<vscmSexp>(args[3]), vscmFlocons(sx));
    vscmSetValue(reinterpret_cast<vscmSexp>(args[4]), vscmFlocons(sy));
    qxTypeReturnDataV = 0;
}

// One instance of this template serves each corner value, returned as a plain integer word.
template <int32_t vgRect::*field>
static void fnField(qxWord* args) {
    qxTypeReturnDataV = rectOf(args[0])->*field;
}

#define RV vgRectVT
// Each row gives the function, its script name, the result type, the argument count and the
// argument types, in call order.
static const vscmCallbackRec rectCallbacks[] = {
    {fnMap, "Map", qxVoidVT, 3, {RV, RV, RV}},
    {fnMapXY, "MapXY", qxVoidVT, 4, {vscmVT, vscmVT, RV, RV}},
    {fnDup, "Dup", qxVoidVT, 2, {RV, RV}},
    {fnCopy, "Copy", RV, 1, {RV}},
    {fnCreate, "Create", RV, 4, {qxIntVT, qxIntVT, qxIntVT, qxIntVT}},
    {fnEqual, "Equal", vscmVT, 2, {RV, RV}},
    {fnIntersects, "Intersects", vscmVT, 2, {RV, RV}},
    {fnIncept, "Incept", vscmVT, 3, {RV, RV, RV}},
    {fnSet, "Set", qxVoidVT, 5, {RV, qxIntVT, qxIntVT, qxIntVT, qxIntVT}},
    {fnInset, "Inset", qxVoidVT, 3, {RV, qxIntVT, qxIntVT}},
    {fnOffset, "Offset", qxVoidVT, 3, {RV, qxIntVT, qxIntVT}},
    {fnInside, "Inside", vscmVT, 3, {qxIntVT, qxIntVT, RV}},
    {fnMax, "Max", qxVoidVT, 3, {RV, RV, RV}},
    {fnObscures, "Obscures", vscmVT, 2, {RV, RV}},
    {fnScale, "Scale", qxVoidVT, 3, {RV, qxIntVT, qxIntVT}},
    {fnMatchAspect, "MatchAspect", qxVoidVT, 5, {RV, qxFloatVT, qxFloatVT, vscmVT, vscmVT}},
    {fnField<&vgRect::x1>, "Xmin", qxIntVT, 1, {RV}},
    {fnField<&vgRect::y1>, "Ymin", qxIntVT, 1, {RV}},
    {fnField<&vgRect::x2>, "Xmax", qxIntVT, 1, {RV}},
    {fnField<&vgRect::y2>, "Ymax", qxIntVT, 1, {RV}},
};
#undef RV

/*
 * vgRectRegisterCallbacks --
 *     Fills the package "vgRect": the typespecs vgRectVT and vgAlignVT,
 *     then the functions.
 */
void vgRectRegisterCallbacks(vscmSexp package) {
    vscmRegisterType(vgRectVT, package);
    vscmRegisterType(vgAlignVT, package);
    for (const vscmCallbackRec& row : rectCallbacks) vscmRegisterCallback(package, &row);
}
