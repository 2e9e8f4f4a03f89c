// vscmNum.cc -- the number model: coercion of operands, arithmetic,
// comparisons, bit operations, truth values and the equality predicates.

#include "vscmNum.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEvalRec.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmStr.h"

#include "qxType.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

vscmOverloadProc vscmCheckOverloadProcV;
vscmOverloadProc vscmCheckOverloadBoolProcV;
int vscm_EqualTakesValuesV;

void vscm_ErrValue(vscmSexp x, int number) {
    vscmErr(x, number, vscm_Text(x));
}

vscm_GcHold::vscm_GcHold() : saved(vscmSafeToGcV) {
    vscmSafeToGcV = 0;
    vscm_GcHoldV++;
}

vscm_GcHold::~vscm_GcHold() {
    vscmSafeToGcV = saved;
    vscm_GcHoldV--;
}

/*
 * ----------------------------------------------------------------------
 * Numbers and their representations
 * ----------------------------------------------------------------------
 */

static inline const qxTypeBase* baseOf(vscmSexp x) {
    return static_cast<const qxTypespec*>(x->a.ptr)->base;
}

bool vscmIsNumberTs(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeTypespec) return false;
    const qxTypeBase* base = baseOf(x);
    return base == &qxIntTB || (base == &qxFloatTB && x->b.word != 0);
}

// The value of a number typespec cell.
static inline double tsValue(vscmSexp x) {
    if (baseOf(x) == &qxIntTB) return double(x->b.word);
    return *reinterpret_cast<const double*>(x->b.word);
}

bool vscmNumberValue(vscmSexp x, double* d) {
    if (vscmTypeOf(x) == vscmTypeFlonum) {
        *d = x->a.num;
        return true;
    }
    if (!vscmIsNumberTs(x)) return false;
    *d = tsValue(x);
    return true;
}

// The parts of a complex cell.
static inline double re(vscmSexp c) {
    return c->a.sexp->a.num;
}
static inline double im(vscmSexp c) {
    return c->b.sexp->a.num;
}

// A complex cell of two flonum cells.
static vscmSexp complexCell(vscmSexp re, vscmSexp im) {
    vscmSexp c = vscmMakeSexp(vscmTypeComplex);
    c->a.sexp = re;
    c->b.sexp = im;
    return c;
}

vscmSexp vscmFloToComplex(vscmSexp flonum) {
    return complexCell(flonum, vscmFlocons(0.0));
}

void vscmTsToFlonum(vscmSexp* x) {
    if (vscmIsNumberTs(*x)) *x = vscmFlocons(tsValue(*x));
}

/*
 * vscmComplexcons --
 *     The number of a real and an imaginary component.
 * Results:
 *     The flonum of the real component when the imaginary component is 0.0, else a
 *     new complex cell (its parts the shared cells when they are 0.0 or 1.0).
 */
vscmSexp vscmComplexcons(double real, double imag) {
    if (imag == 0.0) return vscmFlocons(real);
    vscmSexp r = vscmFlocons(real);
    return complexCell(r, vscmFlocons(imag));
}

/*
 * vscmComplexcons2 --
 *     The parser's complex literal of two values.
 * Results:
 *     For two flonums the first when the second is 0.0, else a complex
 *     cell of the two; for anything else the code list that calls
 *     "complex" with the two values.
 */
vscmSexp vscmComplexcons2(vscmSexp real, vscmSexp imag) {
    if (vscmTypeOf(real) == vscmTypeFlonum && vscmTypeOf(imag) == vscmTypeFlonum) {
        return imag->a.num == 0.0 ? real : complexCell(real, imag);
    }
    return vscmCons(vscmPrimV[vscmPrimComplex], vscmCons(real, vscmCons(imag, nullptr)));
}

/*
 * vscmMathCoerce, vscm_MathCoerceMixed --
 *     Brings two operands to a common representation: flonums with number
 *     typespec cells become flonums, a real beside a complex becomes a
 *     complex of imaginary component 0.0.
 * Results:
 *     vscmCoerceReal (2), vscmCoerceComplex (15), vscmCoerceTypespec (14)
 *     for two typespec cells that are not both numbers, vscmCoerceOther
 *     (0) for any other mix.
 * Side effects:
 *     Replaces *a and *b by the new cells.
 */
int vscm_MathCoerceMixed(vscmSexp* a, vscmSexp* b) {
    int ta = vscmTypeOf(*a), tb = vscmTypeOf(*b);
    if (ta == vscmTypeFlonum && tb == vscmTypeFlonum) return vscmCoerceReal;
    bool na = vscmIsNumberTs(*a), nb = vscmIsNumberTs(*b);
    if (ta == vscmTypeTypespec && tb == vscmTypeTypespec) {
        if (!na || !nb) return vscmCoerceTypespec;
        vscmTsToFlonum(a);
        vscmTsToFlonum(b);
        return vscmCoerceReal;
    }
    bool ra = ta == vscmTypeFlonum || na;   // a real number
    bool rb = tb == vscmTypeFlonum || nb;
    if (ra && rb) {
        vscmTsToFlonum(a);
        vscmTsToFlonum(b);
        return vscmCoerceReal;
    }
    if ((ta == vscmTypeComplex || ra) && (tb == vscmTypeComplex || rb)) {
        if (ta != vscmTypeComplex) {
            vscmTsToFlonum(a);
            *a = vscmFloToComplex(*a);
        }
        if (tb != vscmTypeComplex) {
            vscmTsToFlonum(b);
            *b = vscmFloToComplex(*b);
        }
        return vscmCoerceComplex;
    }
    return vscmCoerceOther;
}

/*
 * ----------------------------------------------------------------------
 * Overloads
 * ----------------------------------------------------------------------
 */

/*
 * vscm_Overload --
 *     The value of the overload of op applied to two values.
 * Side effects:
 *     4501, located at the left value, when none applies.
 */
vscmSexp vscm_Overload(const char* op, vscmSexp left, vscmSexp right) {
    if (vscmCheckOverloadProcV != nullptr) return vscmCheckOverloadProcV(op, left, right);
    std::string text = vscm_Text(left);
    vscmErr(left, KESTREL_NO_OVERLOAD, op, text.c_str(), vscm_Text(right));
}

// 4801: the operands of op have no common real representation.
[[noreturn]] static void notReal(const char* op, vscmSexp a, vscmSexp b) {
    std::string text = vscm_Text(a);
    vscmErr(a, KESTREL_NOT_REAL, op, text.c_str(), vscm_Text(b));
}

/*
 * ----------------------------------------------------------------------
 * Arithmetic
 * ----------------------------------------------------------------------
 */

__attribute__((noinline)) static vscmSexp mixedAdd(vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal: return vscmFlocons(a->a.num + b->a.num);
    case vscmCoerceComplex: return vscmComplexcons(re(a) + re(b), im(a) + im(b));
    default: return vscm_Overload("+", x, y);
    }
}

__attribute__((noinline)) static vscmSexp mixedSub(vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal: return vscmFlocons(a->a.num - b->a.num);
    case vscmCoerceComplex: return vscmComplexcons(re(a) - re(b), im(a) - im(b));
    default: return vscm_Overload("-", x, y);
    }
}

__attribute__((noinline)) static vscmSexp mixedMul(vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal: return vscmFlocons(a->a.num * b->a.num);
    case vscmCoerceComplex:
        return vscmComplexcons(re(a) * re(b) - im(a) * im(b), re(a) * im(b) + im(a) * re(b));
    default: return vscm_Overload("*", x, y);
    }
}

// Two flonums, the common case, are settled before the frame of the
// other mixes is set up.
static inline bool twoFlonums(vscmSexp x, vscmSexp y) {
    return vscmTypeOf(x) == vscmTypeFlonum && vscmTypeOf(y) == vscmTypeFlonum;
}

vscmSexp vscmAdd(vscmSexp x, vscmSexp y) {
    return twoFlonums(x, y) ? vscmFlocons(x->a.num + y->a.num) : mixedAdd(x, y);
}

vscmSexp vscmSub(vscmSexp x, vscmSexp y) {
    return twoFlonums(x, y) ? vscmFlocons(x->a.num - y->a.num) : mixedSub(x, y);
}

vscmSexp vscmMul(vscmSexp x, vscmSexp y) {
    return twoFlonums(x, y) ? vscmFlocons(x->a.num * y->a.num) : mixedMul(x, y);
}

/*
 * vscmDiv --
 *     "div": the quotient.
 * Side effects:
 *     4804 (real) or 4805 (complex) for a divisor of 0, located at the
 *     dividend.
 */
vscmSexp vscmDiv(vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal:
        if (b->a.num == 0.0) vscmErr(x, KESTREL_DIVIDE_BY_ZERO);
        return vscmFlocons(a->a.num / b->a.num);
    case vscmCoerceComplex: {
        double d = re(b) * re(b) + im(b) * im(b);
        if (d == 0.0) vscmErr(x, KESTREL_COMPLEX_DIVIDE_BY_ZERO);
        return vscmComplexcons((re(a) * re(b) + im(a) * im(b)) / d, (im(a) * re(b) - re(a) * im(b)) / d);
    }
    default: return vscm_Overload("/", x, y);
    }
}

/*
 * vscmMod --
 *     "mod": the remainder of the division of both operands truncated to
 *     32-bit integers (saturating), with the sign of the dividend.
 * Results:
 *     A flonum; nil for complex operands.
 * Side effects:
 *     4804 when the divisor truncates to 0.
 */
vscmSexp vscmMod(vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal: {
        int n = vscmSexpToInt(a), d = vscmSexpToInt(b);
        if (d == 0) vscmErr(x, KESTREL_DIVIDE_BY_ZERO);
        return vscmFlocons(d == -1 ? 0 : n % d);   // INT_MIN % -1 overflows
    }
    case vscmCoerceComplex: return nullptr;
    default: return vscm_Overload("%", x, y);
    }
}

/*
 * vscmExpt --
 *     "expt" (base, exponent): the power of two real numbers.
 * Side effects:
 *     4801 when they are not both real, 4802 for 0 to the power 0.
 */
vscmSexp vscmExpt(vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    if (vscmMathCoerce(&a, &b) != vscmCoerceReal) notReal("expt", x, y);
    if (a->a.num == 0.0 && b->a.num == 0.0) vscmErr(x, KESTREL_ZERO_POWER_ZERO);
    return vscmFlocons(std::pow(a->a.num, b->a.num));
}

/*
 * vscmComplex --
 *     "complex" (real, imaginary): the real component when the imaginary component
 *     is 0.0, else a complex cell.
 * Side effects:
 *     4801 when the parts are not both real.
 */
vscmSexp vscmComplex(vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    if (vscmMathCoerce(&a, &b) != vscmCoerceReal) notReal("complex", x, y);
    return b->a.num == 0.0 ? a : complexCell(a, b);
}

/*
 * vscmNeg --
 *     "neg": the negated number, a flonum for a number typespec cell.
 * Side effects:
 *     4008 for a value that is not a number.
 */
vscmSexp vscmNeg(vscmSexp x) {
    double d;
    if (vscmNumberValue(x, &d)) return vscmFlocons(-d);
    if (vscmTypeOf(x) != vscmTypeComplex) vscm_ErrValue(x, KESTREL_NOT_REAL_OR_COMPLEX);
    vscmSexp r = vscmFlocons(-re(x));
    return complexCell(r, vscmFlocons(-im(x)));
}

/*
 * ----------------------------------------------------------------------
 * Comparisons
 * ----------------------------------------------------------------------
 */

enum { cmpLt, cmpGt, cmpLe, cmpGe };

// A real comparison, nil for complex operands, else the overload.
__attribute__((noinline)) static vscmSexp compare(int how, const char* op, vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal: {
        double l = a->a.num, r = b->a.num;
        switch (how) {
        case cmpLt: return vscmBool(l < r);
        case cmpGt: return vscmBool(l > r);
        case cmpLe: return vscmBool(l <= r);
        default: return vscmBool(l >= r);
        }
    }
    case vscmCoerceComplex: return nullptr;
    default: return vscm_Overload(op, x, y);
    }
}

vscmSexp vscmLt(vscmSexp x, vscmSexp y) {
    return twoFlonums(x, y) ? vscmBool(x->a.num < y->a.num) : compare(cmpLt, "<", x, y);
}

vscmSexp vscmGt(vscmSexp x, vscmSexp y) {
    return twoFlonums(x, y) ? vscmBool(x->a.num > y->a.num) : compare(cmpGt, ">", x, y);
}

vscmSexp vscmLe(vscmSexp x, vscmSexp y) {
    return twoFlonums(x, y) ? vscmBool(x->a.num <= y->a.num) : compare(cmpLe, "<=", x, y);
}

vscmSexp vscmGe(vscmSexp x, vscmSexp y) {
    return twoFlonums(x, y) ? vscmBool(x->a.num >= y->a.num) : compare(cmpGe, ">=", x, y);
}

vscmSexp vscmNe(vscmSexp x, vscmSexp y) {
    return vscmBool(vscmEqv(x, y) != vscmTrue());
}

/*
 * ----------------------------------------------------------------------
 * Bit operations
 * ----------------------------------------------------------------------
 */

enum { bitAnd, bitOr, bitXor };

// Both operands truncated to 32-bit integers and combined; a complex
// operand raises 4007 on the first; other mixes go to the overload.
static vscmSexp bitwise(int how, const char* op, vscmSexp x, vscmSexp y) {
    vscmSexp a = x, b = y;
    switch (vscmMathCoerce(&a, &b)) {
    case vscmCoerceReal: {
        int l = vscmSexpToInt(a), r = vscmSexpToInt(b);
        return vscmFlocons(how == bitAnd ? l & r : how == bitOr ? l | r : l ^ r);
    }
    case vscmCoerceComplex: vscm_ErrValue(x, KESTREL_NOT_NUMBER);
    default: return vscm_Overload(op, x, y);
    }
}

vscmSexp vscmBitAnd(vscmSexp x, vscmSexp y) {
    return bitwise(bitAnd, "&", x, y);
}

vscmSexp vscmBitOr(vscmSexp x, vscmSexp y) {
    return bitwise(bitOr, "|", x, y);
}

vscmSexp vscmBitXor(vscmSexp x, vscmSexp y) {
    return bitwise(bitXor, "bit_xor", x, y);
}

/*
 * vscmBitNot --
 *     "bit_not": the complement of a flonum's 32-bit truncation; of a
 *     mask cell within the mask's flags; of any other typespec cell's
 *     unsigned value.  A typespec cell's complement comes back as a new
 *     cell of its typespec (converted from qxIntVT).
 * Side effects:
 *     4007 for anything else; the failures of the conversion.
 */
vscmSexp vscmBitNot(vscmSexp x) {
    int type = vscmTypeOf(x);
    if (type == vscmTypeFlonum) return vscmFlocons(~vscmSexpToInt(x));
    if (type != vscmTypeTypespec) vscm_ErrValue(x, KESTREL_NOT_NUMBER);
    qxTypespec* ts = static_cast<qxTypespec*>(x->a.ptr);
    const qxTypeBase* base = ts->base;
    uint32_t bits;
    if (base == &qxMaskTB) {
        int flags = static_cast<const qxTypeEnumParams*>(ts->params)->count;
        uint32_t mask = flags >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << flags) - 1;
        bits = ~uint32_t(x->b.word) & mask;
    } else if (base != nullptr && base->kind == qxTypeKindWord) {
        bits = ~uint32_t(x->b.word);
    } else {
        bits = ~vscmSexpToULong(x);
    }
    // Signed unless the typespec is an integer type without negative values.
    qxWord word = int32_t(bits);
    if (base == &qxMaskTB ||
        (base == &qxIntTB && ts->params != nullptr && static_cast<const qxTypeIntParams*>(ts->params)->min >= 0)) {
        word = qxWord(bits);
    }
    qxTypeConvert(qxIntVT, ts, &word);
    qxWord result = qxTypeReturnDataV;
    return vscmTypespecCons(ts, &result);
}

/*
 * ----------------------------------------------------------------------
 * Parts of numbers and predicates
 * ----------------------------------------------------------------------
 */

vscmSexp vscmReal(vscmSexp x) {
    if (vscmTypeOf(x) == vscmTypeComplex) return x->a.sexp;
    if (vscmTypeOf(x) != vscmTypeFlonum) vscm_ErrValue(x, KESTREL_NOT_NUMBER);
    return x;
}

vscmSexp vscmImag(vscmSexp x) {
    if (vscmTypeOf(x) == vscmTypeComplex) return x->b.sexp;
    if (vscmTypeOf(x) != vscmTypeFlonum) vscm_ErrValue(x, KESTREL_NOT_NUMBER);
    return vscmFlocons(0.0);
}

// "mag": a flonum is returned as it is (so the magnitude of -3 is -3).
vscmSexp vscmMag(vscmSexp x) {
    if (vscmTypeOf(x) == vscmTypeComplex) return vscmFlocons(std::sqrt(re(x) * re(x) + im(x) * im(x)));
    if (vscmTypeOf(x) != vscmTypeFlonum) vscm_ErrValue(x, KESTREL_NOT_NUMBER);
    return x;
}

vscmSexp vscmPhase(vscmSexp x) {
    if (vscmTypeOf(x) == vscmTypeComplex) return vscmFlocons(std::atan2(im(x), re(x)));
    if (vscmTypeOf(x) != vscmTypeFlonum) vscm_ErrValue(x, KESTREL_NOT_NUMBER);
    return vscmFlocons(0.0);
}

// "isnumber": flonums, fixnums, complex numbers and integer and float
// typespec cells, characters excepted.
vscmSexp vscmIsNumber(vscmSexp x) {
    int type = vscmTypeOf(x);
    if (type == vscmTypeFlonum || type == vscmTypeFixnum || type == vscmTypeComplex) return vscmTrue();
    if (type != vscmTypeTypespec || x->a.ptr == qxCharVT) return vscmFalse();
    return vscmBool(baseOf(x) == &qxIntTB || baseOf(x) == &qxFloatTB);
}

vscmSexp vscmIsFloat(vscmSexp x) {
    return vscmBool(vscmTypeOf(x) == vscmTypeFlonum);
}

vscmSexp vscmIsComplex(vscmSexp x) {
    return vscmBool(vscmTypeOf(x) == vscmTypeComplex);
}

/*
 * ----------------------------------------------------------------------
 * Truth and equality
 * ----------------------------------------------------------------------
 */

static inline bool isBooleanTs(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeTypespec) return false;
    const void* ts = x->a.ptr;
    return ts == qxTrueFalseVT || ts == qxYesNoVT || ts == qxOnOffVT;
}

/*
 * vscmBool2Int --
 *     A truth value as a native int.
 * Results:
 *     1 for TRUE, 0 for FALSE, the datum of a true/false, yes/no or
 *     on/off typespec cell.
 * Side effects:
 *     4015 for any other value.
 */
int vscmBool2Int(vscmSexp x) {
    if (x == vscmTrue()) return 1;
    if (x == vscmFalse()) return 0;
    if (!isBooleanTs(x)) vscm_ErrValue(x, KESTREL_NOT_TRUTH);
    return int(x->b.word);
}

vscmSexp vscmEq(vscmSexp a, vscmSexp b) {
    return vscmBool(a == b);
}

// The overload of "==" for two values, as a truth value; FALSE without one.
static vscmSexp overloadedEqv(vscmSexp a, vscmSexp b) {
    if (vscmCheckOverloadBoolProcV == nullptr) return vscmFalse();
    vscmSexp answer = vscmCheckOverloadBoolProcV("==", a, b);
    return vscmBool(!vscmIsFalse(answer));
}

/*
 * vscmEqv --
 *     Equivalence: the same cell; equal numbers across flonums, number
 *     typespec cells and complex numbers; TRUE and FALSE against boolean
 *     typespec cells; typespec cells of one typespec with the same datum;
 *     else the overload of "==".
 * Results:
 *     TRUE or FALSE.
 */
vscmSexp vscmEqv(vscmSexp a, vscmSexp b) {
    if (a == b) return vscmTrue();
    int ta = vscmTypeOf(a), tb = vscmTypeOf(b);
    // nil beside another value (the commonest comparison of a lookup's
    // result) meets none of the rules below, nor an overload unless one
    // takes such values.
    if (ta == vscmTypeNil || tb == vscmTypeNil) return vscm_EqualTakesValuesV ? overloadedEqv(a, b) : vscmFalse();
    if (ta == vscmTypeFlonum && tb == vscmTypeFlonum) return vscmBool(a->a.num == b->a.num);
    if ((ta == vscmTypeFlonum && tb == vscmTypeTypespec) || (ta == vscmTypeTypespec && tb == vscmTypeFlonum)) {
        vscmSexp ts = ta == vscmTypeTypespec ? a : b;
        vscmSexp flo = ta == vscmTypeTypespec ? b : a;
        return vscmBool(vscmIsNumberTs(ts) && tsValue(ts) == flo->a.num);
    }
    if (ta == vscmTypeComplex || tb == vscmTypeComplex) {
        vscmSexp x = a, y = b;
        if (vscmMathCoerce(&x, &y) == vscmCoerceComplex) return vscmBool(re(x) == re(y) && im(x) == im(y));
    }
    if ((ta == vscmTypeBool && isBooleanTs(b)) || (tb == vscmTypeBool && isBooleanTs(a))) {
        vscmSexp truth = ta == vscmTypeBool ? a : b;
        vscmSexp ts = ta == vscmTypeBool ? b : a;
        return vscmBool((ts->b.word != 0) == (truth == vscmTrue()));
    }
    if (ta == vscmTypeTypespec && tb == vscmTypeTypespec && a->a.ptr == b->a.ptr && a->b.word == b->b.word) {
        return vscmTrue();
    }
    return overloadedEqv(a, b);
}

// Structural equality, the cdrs of lists walked in a loop, the cars and
// the elements of vectors by recursion.
static bool equalWalk(vscmSexp a, vscmSexp b) {
    char* frame = static_cast<char*>(__builtin_frame_address(0));
    if (__builtin_expect(frame < vscmEvalStackLimitV, 0)) vscmErr(a, KESTREL_MAX_STACK);
    for (;;) {
        int ta = vscmTypeOf(a), tb = vscmTypeOf(b);
        if (ta == vscmTypeCons && tb == vscmTypeCons) {
            // Along the cdrs; a circular list that comes round ends the
            // walk, equal only where both reached the same pair.
            vscm_CycleCheck cycleA(a), cycleB(b);
            while (vscmTypeOf(a) == vscmTypeCons && vscmTypeOf(b) == vscmTypeCons) {
                if (a == b) return true;
                if (!equalWalk(a->a.sexp, b->a.sexp)) return false;
                a = a->b.sexp;
                b = b->b.sexp;
                bool roundA = vscmTypeOf(a) == vscmTypeCons && cycleA.met(a);
                bool roundB = vscmTypeOf(b) == vscmTypeCons && cycleB.met(b);
                if (roundA || roundB) return a == b;
            }
            continue;
        }
        if (ta == vscmTypeVector && tb == vscmTypeVector) {
            int n = vscmVectorLength(a);
            if (n != vscmVectorLength(b)) return false;
            for (int i = 0; i < n; i++) {
                if (!equalWalk(vscmVectorElems(a)[i], vscmVectorElems(b)[i])) return false;
            }
            return true;
        }
        const char* sa = vscmStrText(a);
        const char* sb = vscmStrText(b);
        if (sa != nullptr && sb != nullptr && strcmp(sa, sb) == 0) return true;
        return vscmEqv(a, b) == vscmTrue();
    }
}

/*
 * vscmEqual --
 *     Structural equality: pairs by their cars and cdrs, vectors of the
 *     same length element by element, strings by their texts, anything
 *     else by vscmEqv.
 * Results:
 *     TRUE or FALSE.
 * Side effects:
 *     Collections are held off during the walk; 4321 when the nesting
 *     nears the end of the native stack.
 */
vscmSexp vscmEqual(vscmSexp a, vscmSexp b) {
    vscm_GcHold hold;
    return vscmBool(equalWalk(a, b));
}
