// vgXformPkg.cc -- the script package "vgXform": constructors, queries,
// products, inversion, stacks, and transforms applied to script variables.

#include "vgXformPkg.h"

#include "vgXform.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmOverload.h"
#include "vscmPrim.h"
#include "vscmType.h"

static vgXform* xformOf(qxWord word) {
    return reinterpret_cast<vgXform*>(word);
}

static double floatOf(qxWord word) {
    return *reinterpret_cast<const double*>(word);
}

static void xformResult(vgXform* x) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(x);
}

static void scriptResult(vscmSexp value) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(value);
}

/*
 * vgXform_ReadVariable --
 *     The integer value of the variable an address designates.
 * Side effects:
 *     A value that does not convert to qxIntVT fails.
 */
int32_t vgXform_ReadVariable(qxWord address) {
    vscmSexpToTypespec(qxIntVT, vscmValue(reinterpret_cast<vscmSexp>(address)));
    return int32_t(qxTypeReturnDataV);
}

/*
 * vgXform_WriteVariable --
 *     Stores an integer into the variable an address designates.
 */
void vgXform_WriteVariable(qxWord address, int32_t value) {
    qxWord word = value;
    vscmSetValue(reinterpret_cast<vscmSexp>(address), vscmTypespecCons(qxIntVT, &word));
}

static void fnGetXform(qxWord* args) {
    xformResult(vgXformGetXform(int(args[0])));
}

static void fnSetXform(qxWord* args) {
    vgXformSetXform(xformOf(args[0]), int(args[1]));
    qxTypeReturnDataV = 0;
}

// An orientation 1 to 7 as a vgXOrientVT value; 0 (also: none) as nil.
static void fnGetIndex(qxWord* args) {
    qxWord index = vgXformGetIndex(xformOf(args[0]));
    scriptResult(index == 0 ? nullptr : vscmTypespecCons(vgXOrientVT, &index));
}

// The mirror is any script value: nil and FALSE mean none.
static void fnCreate(qxWord* args) {
    vscmSexp mirror = reinterpret_cast<vscmSexp>(args[3]);
    xformResult(vgXformCreate(int32_t(args[0]), int32_t(args[1]), int(args[2]),
                              mirror != nullptr && mirror != vscmFalse(), floatOf(args[4])));
}

static void fnIsSquare(qxWord* args) {
    scriptResult(vscmBool(vgXformIsSquare(xformOf(args[0]))));
}

static void fnGetRotation(qxWord* args) {
    qxTypeReturnDataV = vgXformGetRotation(xformOf(args[0]));
}

static void fnGetMirrored(qxWord* args) {
    scriptResult(vscmBool(vgXformGetMirrored(xformOf(args[0]))));
}

static void fnGetScale(qxWord* args) {
    scriptResult(vscmFlocons(vgXformGetScale(xformOf(args[0]))));
}

static void fnSetScale(qxWord* args) {
    vgXformSetScale(xformOf(args[0]), floatOf(args[1]));
    qxTypeReturnDataV = 0;
}

static void fnScale(qxWord* args) {
    xformResult(vgXformScale(floatOf(args[0])));
}

static void fnShift(qxWord* args) {
    xformResult(vgXformShift(int32_t(args[0]), int32_t(args[1])));
}

static void fnRotate(qxWord* args) {
    xformResult(vgXformRotate(int(args[0])));
}

static void fnCopy(qxWord* args) {
    xformResult(vgXformCopy(xformOf(args[0])));
}

// A top of nil is the empty stack.  The new level holds a reference of the
// old top: the script value of the
// old top may go before the new level does.
static void fnPush(qxWord* args) {
    vgXform* top = xformOf(vscmOptArg(reinterpret_cast<vscmSexp>(args[0]), vgXformVT));
    vgXform* level = vgXformPush(vgXformRef(top), xformOf(args[1]));
    if (top != nullptr) level->packed |= vgXformOwnsLink;
    xformResult(level);
}

// The level below, with a reference for its new script value; the popped
// level itself lives on as long as script values of it do.
static void fnPop(qxWord* args) {
    vgXform* top = xformOf(vscmOptArg(reinterpret_cast<vscmSexp>(args[0]), vgXformVT));
    if (top == nullptr) {
        xformResult(nullptr);
        return;
    }
    vgXform* below = vgXformPop(vgXformRef(top));
    // A level that holds its link has handed out a reference already.
    if (!(top->packed & vgXformOwnsLink)) vgXformRef(below);
    xformResult(below);
}

static void fnMult(qxWord* args) {
    xformResult(vgXformMult(xformOf(args[0]), xformOf(args[1])));
}

static void fnInvertInPlace(qxWord* args) {
    vgXformInvertInPlace(xformOf(args[0]));
    qxTypeReturnDataV = 0;
}

static void fnInvert(qxWord* args) {
    xformResult(vgXformInvert(xformOf(args[0])));
}

// The variables are read, mapped together, then written back together.
static void fnPoint(qxWord* args) {
    int32_t x = vgXform_ReadVariable(args[1]), y = vgXform_ReadVariable(args[2]);
    vgXformPoint(xformOf(args[0]), &x, &y);
    vgXform_WriteVariable(args[1], x);
    vgXform_WriteVariable(args[2], y);
    qxTypeReturnDataV = 0;
}

static void fnBox(qxWord* args) {
    int32_t v[4];
    for (int i = 0; i < 4; i++) v[i] = vgXform_ReadVariable(args[1 + i]);
    vgXformBox(xformOf(args[0]), &v[0], &v[1], &v[2], &v[3]);
    for (int i = 0; i < 4; i++) vgXform_WriteVariable(args[1 + i], v[i]);
    qxTypeReturnDataV = 0;
}

static void fnCircle(qxWord* args) {
    int32_t v[3];
    for (int i = 0; i < 3; i++) v[i] = vgXform_ReadVariable(args[1 + i]);
    vgXformCircle(xformOf(args[0]), &v[0], &v[1], &v[2]);
    for (int i = 0; i < 3; i++) vgXform_WriteVariable(args[1 + i], v[i]);
    qxTypeReturnDataV = 0;
}

// Returns its argument: the new script value takes a reference.
static void fnSetTranslation(qxWord* args) {
    vgXform* x = vgXformSetTranslation(xformOf(args[0]), int32_t(args[1]), int32_t(args[2]));
    xformResult(vgXformRef(x));
}

#define XF vgXformVT
static const vscmCallbackRec xformMult = {fnMult, "Mult", XF, 2, {XF, XF}};

static const vscmCallbackRec xformCallbacks[] = {
    {fnGetXform, "GetXform", XF, 1, {vgXOrientVT}},
    {fnSetXform, "SetXform", qxVoidVT, 2, {XF, qxIntVT}},
    {fnGetIndex, "GetIndex", vscmVT, 1, {XF}},
    {fnCreate, "Create", XF, 5, {qxIntVT, qxIntVT, qxIntVT, vscmVT, qxFloatVT}},
    {fnIsSquare, "IsSquare", vscmVT, 1, {XF}},
    {fnGetRotation, "GetRotation", qxIntVT, 1, {XF}},
    {fnGetMirrored, "GetMirrored", vscmVT, 1, {XF}},
    {fnGetScale, "GetScale", vscmVT, 1, {XF}},
    {fnSetScale, "SetScale", qxVoidVT, 2, {XF, qxFloatVT}},
    {fnScale, "Scale", XF, 1, {qxFloatVT}},
    {fnShift, "Shift", XF, 2, {qxIntVT, qxIntVT}},
    {fnRotate, "Rotate", XF, 1, {qxIntVT}},
    {fnCopy, "Copy", XF, 1, {XF}},
    {fnPush, "Push", XF, 2, {vscmVT, XF}},
    {fnPop, "Pop", XF, 1, {vscmVT}},
    {fnInvertInPlace, "InvertInPlace", qxVoidVT, 1, {XF}},
    {fnInvert, "Invert", XF, 1, {XF}},
    {fnPoint, "Point", qxVoidVT, 3, {XF, vscmVT, vscmVT}},
    {fnBox, "Box", qxVoidVT, 5, {XF, vscmVT, vscmVT, vscmVT, vscmVT}},
    {fnCircle, "Circle", qxVoidVT, 4, {XF, vscmVT, vscmVT, vscmVT}},
    {fnSetTranslation, "SetTranslation", XF, 3, {XF, qxIntVT, qxIntVT}},
};
#undef XF

/*
 * vgXformRegisterCallbacks --
 *     Fills the package "vgXform": the two typespecs, "Mult" with the
 *     operator "*", then the other functions in table order.
 */
void vgXformRegisterCallbacks(vscmSexp package) {
    vscmRegisterType(vgXformVT, package);
    vscmRegisterType(vgXOrientVT, package);
    vscmRegisterOverload("*", vscmRegisterCallback(package, &xformMult));
    for (const vscmCallbackRec& row : xformCallbacks) vscmRegisterCallback(package, &row);
}
