// vscmNum.h -- Kestrelang's number model: coercion of two operands to a
// common representation, arithmetic on flonums, number typespec cells and
// complex numbers, comparisons, bit operations, truth values and the three
// equality predicates.
//
// Scripts write numbers as flonums (type code 2); native code hands
// integers and floats over as typespec cells on qxIntTB and qxFloatTB
// (characters, on qxIntTB, take part like integers); a complex number
// (type code 15) holds two flonum cells.  Every number a builtin returns
// is a flonum or a complex, and a result of exactly 0.0 or 1.0 is the
// shared cell of vscmPrimV.  Operands that have no common representation
// go to the operator overloads:
//
//     vscmSexp a = x, b = y;
//     switch (vscmMathCoerce(&a, &b)) {
//     case vscmCoerceReal:     ... a->a.num, b->a.num ...
//     case vscmCoerceComplex:  ... real and imaginary components ...
//     default:                 ... the overload of "+" for x and y ...
//     }

#pragma once

#include "vscmCell.h"

// Results of vscmMathCoerce: the type code of the common representation,
// or the overload codes (14: two typespec cells that are not both numbers;
// 0: any other mix).
enum {
    vscmCoerceOther = 0,
    vscmCoerceReal = 2,
    vscmCoerceTypespec = 14,
    vscmCoerceComplex = 15
};

int vscm_MathCoerceMixed(vscmSexp* a, vscmSexp* b);

// Two flonums, the common case, are settled without a call.
inline int vscmMathCoerce(vscmSexp* a, vscmSexp* b) {
    if (vscmTypeOf(*a) == vscmTypeFlonum && vscmTypeOf(*b) == vscmTypeFlonum) return vscmCoerceReal;
    return vscm_MathCoerceMixed(a, b);
}

// True for a typespec cell on qxIntTB (characters included) or qxFloatTB.
bool vscmIsNumberTs(vscmSexp x);
// The double of a flonum or a number typespec cell; false for anything else.
bool vscmNumberValue(vscmSexp x, double* d);

vscmSexp vscmComplexcons(double re, double im);
vscmSexp vscmComplexcons2(vscmSexp re, vscmSexp im);
// A complex of a flonum with imaginary component 0.0.
vscmSexp vscmFloToComplex(vscmSexp flonum);
// Replaces a number typespec cell by the flonum of its value; other values
// are left alone.
void vscmTsToFlonum(vscmSexp* x);

/*
 * Truth values: vscmBool (vscmPrim.h) makes TRUE or FALSE of a native int;
 * vscmBool2Int reads one back (message 4015 for a value that is neither).
 */
int vscmBool2Int(vscmSexp x);

vscmSexp vscmEq(vscmSexp a, vscmSexp b);
vscmSexp vscmEqv(vscmSexp a, vscmSexp b);
vscmSexp vscmEqual(vscmSexp a, vscmSexp b);

/*
 * The builtins, bound by vscmMathInit (vscmMath.h).
 */
vscmSexp vscmAdd(vscmSexp a, vscmSexp b);
vscmSexp vscmSub(vscmSexp a, vscmSexp b);
vscmSexp vscmMul(vscmSexp a, vscmSexp b);
vscmSexp vscmDiv(vscmSexp a, vscmSexp b);
vscmSexp vscmMod(vscmSexp a, vscmSexp b);
vscmSexp vscmExpt(vscmSexp a, vscmSexp b);
vscmSexp vscmLt(vscmSexp a, vscmSexp b);
vscmSexp vscmGt(vscmSexp a, vscmSexp b);
vscmSexp vscmLe(vscmSexp a, vscmSexp b);
vscmSexp vscmGe(vscmSexp a, vscmSexp b);
vscmSexp vscmNe(vscmSexp a, vscmSexp b);
vscmSexp vscmNeg(vscmSexp x);
vscmSexp vscmComplex(vscmSexp re, vscmSexp im);
vscmSexp vscmBitAnd(vscmSexp a, vscmSexp b);
vscmSexp vscmBitOr(vscmSexp a, vscmSexp b);
vscmSexp vscmBitXor(vscmSexp a, vscmSexp b);
vscmSexp vscmBitNot(vscmSexp x);
vscmSexp vscmReal(vscmSexp x);
vscmSexp vscmImag(vscmSexp x);
vscmSexp vscmMag(vscmSexp x);
vscmSexp vscmPhase(vscmSexp x);
vscmSexp vscmIsNumber(vscmSexp x);
vscmSexp vscmIsFloat(vscmSexp x);
vscmSexp vscmIsComplex(vscmSexp x);

/*
 * Operator overloads.  The overload module installs its lookups here at
 * start-up (vscmCheckOverload, raising 4501 when none applies, and
 * vscmCheckOverloadBool, answering FALSE then); until then no overload
 * applies: the builtins raise 4501 located at the left value, and the
 * equivalence test answers FALSE.
 */
typedef vscmSexp (*vscmOverloadProc)(const char* op, vscmSexp left, vscmSexp right);
extern vscmOverloadProc vscmCheckOverloadProcV;
extern vscmOverloadProc vscmCheckOverloadBoolProcV;
// Nonzero while an overload of "==" has a side of type base vscmTB (script
// values of any kind other than typespec cells): only then can one apply
// to such a value, nil for one.  Kept by the overload module.
extern int vscm_EqualTakesValuesV;

// The overload of op for the two values, through vscmCheckOverloadProcV.
vscmSexp vscm_Overload(const char* op, vscmSexp left, vscmSexp right);

// Raises message number located at x with x's printed form as its one
// argument: the usual failure of a builtin given a value of the wrong kind.
[[noreturn]] void vscm_ErrValue(vscmSexp x, int number);

// Holds collections off for its lifetime: a walk that keeps cells in
// native variables while it may run script code (the overload of "==")
// uses it, as the recursive evaluator does for a whole evaluation.
struct vscm_GcHold {
    int saved;
    vscm_GcHold();
    ~vscm_GcHold();
    vscm_GcHold(const vscm_GcHold&) = delete;
    vscm_GcHold& operator=(const vscm_GcHold&) = delete;
};
