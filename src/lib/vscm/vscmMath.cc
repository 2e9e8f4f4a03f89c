// vscmMath.cc -- the math builtins of flonums and the start-up that binds
// them with the operators of the number model.

#include "vscmMath.h"

#include "kestrelMsg.h"
#include "vscmGc.h"
#include "vscmNum.h"
#include "vscmPrim.h"

#include "qxFl.h"
#include "qxType.h"

#include <cmath>

vscmSexp vscmNumberToSexp(double value) {
    return vscmFlocons(value);
}

/*
 * mathArg --
 *     The argument of a one-argument math builtin as a double: a flonum,
 *     or a typespec cell on the float or the integer type base.
 * Side effects:
 *     4007 for anything else.
 */
static double mathArg(vscmSexp x) {
    double d;
    if (!vscmNumberValue(x, &d)) vscm_ErrValue(x, KESTREL_NOT_NUMBER);
    return d;
}

// The builtin of a double-precision function; its domain is its own.
template <double (*Fn)(double)>
static vscmSexp math1(vscmSexp x) {
    return vscmFlocons(Fn(mathArg(x)));
}

static double mAbs(double d) {
    return std::fabs(d);
}
static double mAcos(double d) {
    return std::acos(d);
}
static double mAsin(double d) {
    return std::asin(d);
}
static double mAtan(double d) {
    return std::atan(d);
}
static double mCos(double d) {
    return std::cos(d);
}
static double mExp(double d) {
    return std::exp(d);
}
static double mExp10(double d) {
    return std::exp(d * 2.302585092994046);
}
static double mLog(double d) {
    return std::log(d);
}
static double mLog10(double d) {
    return std::log10(d);
}
static double mSin(double d) {
    return std::sin(d);
}
static double mSqrt(double d) {
    return std::sqrt(d);
}
static double mTan(double d) {
    return std::tan(d);
}

// The nearest integer by the rules of qxFlRound, as a double.
static double roundPart(double d) {
    return double(qxFlRound(d));
}

/*
 * vscmRound --
 *     "round": a flonum to the nearest integer; a complex number component
 *     by component, the flonum of the real component when the imaginary
 *     component rounds to 0.
 * Side effects:
 *     4008 for anything else, typed numbers included.
 */
vscmSexp vscmRound(vscmSexp x) {
    int type = vscmTypeOf(x);
    if (type == vscmTypeFlonum) return vscmFlocons(roundPart(x->a.num));
    if (type != vscmTypeComplex) vscm_ErrValue(x, KESTREL_NOT_REAL_OR_COMPLEX);
    return vscmComplexcons(roundPart(x->a.sexp->a.num), roundPart(x->b.sexp->a.num));
}

/*
 * vscmAtan2 --
 *     "atan2" (y, x): the angle of the point (x, y).
 * Results:
 *     A flonum for real operands, nil for complex ones, else the value of
 *     the overload of "atan2".
 */
vscmSexp vscmAtan2(vscmSexp y, vscmSexp x) {
    vscmSexp a = y, b = x;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal: return vscmFlocons(std::atan2(a->a.num, b->a.num));
    case vscmCoerceComplex: return nullptr;
    default: return vscm_Overload("atan2", y, x);
    }
}

/*
 * vscmMathInit --
 *     Start-up: the shared 0.0 and 1.0 (when the cell layer has not made
 *     them), the operators of the number model kept in their slots of
 *     vscmPrimV ("==" bound to no name), then the math builtins.
 */
void vscmMathInit() {
    if (vscmPrimV[vscmPrimZero] == nullptr) vscmPrimV[vscmPrimZero] = vscmFlocons(0.0);
    if (vscmPrimV[vscmPrimOne] == nullptr) vscmPrimV[vscmPrimOne] = vscmFlocons(1.0);

    static const struct {
        int slot;
        const char* name;
        int type;
        vscmFn fn;
    } operators[] = {
        {vscmPrimSub, "sub", vscmTypeSubr2, vscmFnOf(vscmSub)},
        {vscmPrimAdd, "add", vscmTypeSubr2, vscmFnOf(vscmAdd)},
        {vscmPrimMul, "mul", vscmTypeSubr2, vscmFnOf(vscmMul)},
        {vscmPrimDiv, "div", vscmTypeSubr2, vscmFnOf(vscmDiv)},
        {vscmPrimMod, "mod", vscmTypeSubr2, vscmFnOf(vscmMod)},
        {vscmPrimExpt, "expt", vscmTypeSubr2, vscmFnOf(vscmExpt)},
        {vscmPrimLt, "lt", vscmTypeSubr2, vscmFnOf(vscmLt)},
        {vscmPrimGt, "gt", vscmTypeSubr2, vscmFnOf(vscmGt)},
        {vscmPrimLe, "le", vscmTypeSubr2, vscmFnOf(vscmLe)},
        {vscmPrimGe, "ge", vscmTypeSubr2, vscmFnOf(vscmGe)},
        {vscmPrimEq, "==", vscmTypeSubr2, vscmFnOf(vscmEqv)},
        {vscmPrimNe, "ne", vscmTypeSubr2, vscmFnOf(vscmNe)},
        {vscmPrimNeg, "neg", vscmTypeSubr1, vscmFnOf(vscmNeg)},
        {vscmPrimComplex, "complex", vscmTypeSubr2, vscmFnOf(vscmComplex)},
        {vscmPrimBitAnd, "bit_and", vscmTypeSubr2, vscmFnOf(vscmBitAnd)},
        {vscmPrimBitOr, "bit_or", vscmTypeSubr2, vscmFnOf(vscmBitOr)},
        {vscmPrimBitXor, "bit_xor", vscmTypeSubr2, vscmFnOf(vscmBitXor)},
        {vscmPrimBitNot, "bit_not", vscmTypeSubr1, vscmFnOf(vscmBitNot)},
    };
    for (const auto& op : operators) {
        vscmSexp cell = op.slot == vscmPrimEq ? vscmSubrcons(op.name, op.type, op.fn)
                                              : vscmInitSubr(op.name, op.type, op.fn);
        vscmPrimStore(op.slot, cell);
    }

    static const struct {
        const char* name;
        int type;
        vscmFn fn;
    } builtins[] = {
        {"abs", vscmTypeSubr1, vscmFnOf(math1<mAbs>)},
        {"acos", vscmTypeSubr1, vscmFnOf(math1<mAcos>)},
        {"asin", vscmTypeSubr1, vscmFnOf(math1<mAsin>)},
        {"atan", vscmTypeSubr1, vscmFnOf(math1<mAtan>)},
        {"atan2", vscmTypeSubr2, vscmFnOf(vscmAtan2)},
        {"cos", vscmTypeSubr1, vscmFnOf(math1<mCos>)},
        {"eq", vscmTypeSubr2, vscmFnOf(vscmEq)},
        {"eqv", vscmTypeSubr2, vscmFnOf(vscmEqv)},
        {"equal", vscmTypeSubr2, vscmFnOf(vscmEqual)},
        {"exp", vscmTypeSubr1, vscmFnOf(math1<mExp>)},
        {"exp10", vscmTypeSubr1, vscmFnOf(math1<mExp10>)},
        {"imag", vscmTypeSubr1, vscmFnOf(vscmImag)},
        {"iscomplex", vscmTypeSubr1, vscmFnOf(vscmIsComplex)},
        {"isfloat", vscmTypeSubr1, vscmFnOf(vscmIsFloat)},
        {"isnumber", vscmTypeSubr1, vscmFnOf(vscmIsNumber)},
        {"log", vscmTypeSubr1, vscmFnOf(math1<mLog>)},
        {"log10", vscmTypeSubr1, vscmFnOf(math1<mLog10>)},
        {"mag", vscmTypeSubr1, vscmFnOf(vscmMag)},
        {"phase", vscmTypeSubr1, vscmFnOf(vscmPhase)},
        {"real", vscmTypeSubr1, vscmFnOf(vscmReal)},
        {"round", vscmTypeSubr1, vscmFnOf(vscmRound)},
        {"sin", vscmTypeSubr1, vscmFnOf(math1<mSin>)},
        {"sqrt", vscmTypeSubr1, vscmFnOf(math1<mSqrt>)},
        {"tan", vscmTypeSubr1, vscmFnOf(math1<mTan>)},
    };
    for (const auto& b : builtins) vscmInitSubr(b.name, b.type, b.fn);
}
