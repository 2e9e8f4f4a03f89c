// Numbers: arithmetic on flonums, typed numbers and complex numbers, the
// comparisons and bit operations, the math functions, truth values, the
// equality predicates, the shared 0.0 and 1.0, and the overload hooks.

#include "vscmDataTestUtil.h"

#include "kestrelMsg.h"
#include "vscmNum.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds a call of the "complex" builtin rather than a complex cell, so the value appears only
// when the expression is evaluated; with an imaginary part of 0 the result is a plain flonum, as
// the "complex" case with N(1), N(0) shows.
vscmSexp C(double re, double im) {
    return V({F("complex"), N(re), N(im)});
}

// A typed value of qxIntVT. Arithmetic on such values yields flonums (2 + 3 prints as "5"), but
// bit_not keeps the typespec.
vscmSexp Int(double v) {
    return Typed(qxIntVT, v);
}

// A call of a builtin by name.
vscmSexp Op(const char* name, vscmSexp a) {
    // The one-operand form, used for neg, bit_not, the predicates and the math functions.
    return V({F(name), a});
}
vscmSexp Op(const char* name, vscmSexp a, vscmSexp b) {
    return V({F(name), a, b});
}

// The three flag names of the test mask; maskParams pairs them with the count 3.
const char* const maskNames[] = {"one", "two", "three"};
const qxTypeEnumParams maskParams = {3, maskNames};
// Used only by the bit_not case: the complement of flag 1 (bit value 1) within three flags is
// 0b111 & ~1 = 6, that is, flags 2 and 3.
qxTypespec testMaskTS = {"TestMaskVT", &qxMaskTB, &maskParams, 1};

}  // namespace

TEST_F(vscmData, Arithmetic) {
    // Each entry is a lambda that builds an expression and the printed result expected from
    // evaluating it; "E" followed by a number names the error expected instead.
    vscmDataRun({
        {[] { return Op("add", N(1), N(2)); }, "3"},
        {[] { return Op("add", Int(2), N(3.5)); }, "5.5"},
        {[] { return Op("add", Int(2), Int(3)); }, "5"},     // a flonum, not an integer cell
        {[] { return Op("add", Typed(qxFloatVT, 1.5), Ch('A')); }, "66.5"},
        {[] { return Op("add", C(1, 2), Int(3)); }, "(4,2)"},
        {[] { return Op("add", Int(3), C(1, 2)); }, "(4,2)"},
        {[] { return Op("sub", C(1, 2), C(1, 2)); }, "0"},   // imaginary component 0: a flonum
        {[] { return Op("sub", N(5), N(7)); }, "-2"},
        {[] { return Op("mul", C(1, 2), C(3, 4)); }, "(-5,10)"},
        {[] { return Op("mul", N(4), Int(-2)); }, "-8"},
        {[] { return Op("div", N(7), N(2)); }, "3.5"},
        {[] { return Op("div", C(1, 2), C(3, 4)); }, "(0.44,0.08)"},
        {[] { return Op("div", N(1), N(0)); }, "E4804"},
        {[] { return Op("div", N(1), Int(0)); }, "E4804"},
        {[] { return Op("div", C(1, 1), N(0)); }, "E4805"},
        {[] { return Op("mod", N(7), N(3)); }, "1"},
        {[] { return Op("mod", N(-7), N(3)); }, "-1"},       // the sign of the dividend
        {[] { return Op("mod", N(7.9), N(2)); }, "1"},
        {[] { return Op("mod", N(1e20), N(7)); }, "1"},      // 2147483647 % 7
        {[] { return Op("mod", N(-2147483648.0), N(-1)); }, "0"},
        {[] { return Op("mod", N(5), N(0.5)); }, "E4804"},   // the divisor truncates to 0
        {[] { return Op("mod", C(1, 2), N(3)); }, "nil"},
        {[] { return Op("expt", N(2), N(10)); }, "1024"},
        {[] { return Op("expt", Int(2), Int(3)); }, "8"},
        {[] { return Op("expt", N(0), N(0)); }, "E4802"},
        {[] { return Op("expt", C(1, 2), N(2)); }, "E4801"},
        {[] { return Op("expt", Str("a"), N(2)); }, "E4801"},
        {[] { return Op("neg", N(3)); }, "-3"},
        {[] { return Op("neg", Int(4)); }, "-4"},
        {[] { return Op("neg", C(1, -2)); }, "(-1,2)"},
        {[] { return Op("neg", Str("a")); }, "E4008"},
        {[] { return Op("neg", nullptr); }, "E4008"},
        {[] { return Op("complex", N(1), N(2)); }, "(1,2)"},
        {[] { return Op("complex", Int(1), Int(2)); }, "(1,2)"},
        {[] { return Op("complex", N(1), N(0)); }, "1"},
        {[] { return Op("complex", C(1, 2), N(1)); }, "E4801"},
        // No overload is installed: operands without a common representation fail.
        {[] { return Op("add", Str("a"), Str("b")); }, "E4501"},
        {[] { return Op("add", L({N(1)}), N(1)); }, "E4501"},
        {[] { return Op("sub", Int(1), Str("b")); }, "E4501"},
    });
}

TEST_F(vscmData, ComparisonsAndBits) {
    vscmDataRun({
        {[] { return Op("lt", N(1), N(2)); }, "TRUE"},
        {[] { return Op("lt", Int(1), N(2)); }, "TRUE"},
        {[] { return Op("gt", N(1), N(2)); }, "FALSE"},
        {[] { return Op("le", N(2), N(2)); }, "TRUE"},
        {[] { return Op("ge", N(1), N(2)); }, "FALSE"},
        {[] { return Op("lt", C(1, 2), C(3, 4)); }, "nil"},
        {[] { return Op("ge", C(1, 2), N(3)); }, "nil"},
        {[] { return Op("lt", Str("a"), Str("b")); }, "E4501"},
        {[] { return Op("ne", N(1), N(1)); }, "FALSE"},
        {[] { return Op("ne", N(1), N(2)); }, "TRUE"},
        {[] { return Op("ne", N(65), Ch(65)); }, "FALSE"},
        {[] { return Op("bit_and", N(12), N(10)); }, "8"},
        {[] { return Op("bit_or", N(12), N(10)); }, "14"},
        {[] { return Op("bit_xor", N(12), Int(10)); }, "6"},
        {[] { return Op("bit_and", N(1e20), N(-1)); }, "2147483647"},   // saturating
        {[] { return Op("bit_or", N(-1e20), N(0)); }, "-2147483648"},
        {[] { return Op("bit_and", C(1, 2), N(1)); }, "E4007"},
        {[] { return Op("bit_and", Str("a"), N(1)); }, "E4501"},
        {[] { return Op("bit_not", N(0)); }, "-1"},
        {[] { return Op("bit_not", N(5.7)); }, "-6"},
        {[] { return Op("bit_not", Int(5)); }, "<qxIntVT -6>"},
        // The complement goes back through the typespec's own range check.
        {[] { return Op("bit_not", Typed(qxUnsignedIntVT, 5)); }, "E1401"},
        // Flag 1 of a mask of three flags: flags 2 and 3.
        {[] { return Op("bit_not", Typed(&testMaskTS, 1)); }, "<TestMaskVT 6>"},
        {[] { return Op("bit_not", Str("a")); }, "E4610"},
        {[] { return Op("bit_not", nullptr); }, "E4007"},
    });
}

// "real" accepts flonums and complex cells but not typed integers. "mag" and "phase" of a flonum
// return the value itself and 0, not |x| and pi; the phase of (0,1) is pi/2.
TEST_F(vscmData, PartsAndPredicates) {
    vscmDataRun({
        {[] { return Op("real", C(1, 2)); }, "1"},
        {[] { return Op("real", N(5)); }, "5"},
        {[] { return Op("real", Int(5)); }, "E4007"},
        {[] { return Op("imag", C(1, 2)); }, "2"},
        {[] { return Op("imag", N(5)); }, "0"},
        {[] { return Op("mag", C(3, 4)); }, "5"},
        {[] { return Op("mag", N(-3)); }, "-3"},          // a flonum comes back as it is
        {[] { return Op("phase", N(-3)); }, "0"},
        {[] { return Op("phase", C(0, 1)); }, "1.5707963267949"},
        {[] { return Op("phase", Str("x")); }, "E4007"},
        {[] { return Op("isnumber", N(1)); }, "TRUE"},
        {[] { return Op("isnumber", Int(1)); }, "TRUE"},
        {[] { return Op("isnumber", Typed(qxFloatVT, 1)); }, "TRUE"},
        {[] { return Op("isnumber", C(1, 2)); }, "TRUE"},
        {[] { return Op("isnumber", Ch(65)); }, "FALSE"},
        {[] { return Op("isnumber", Str("1")); }, "FALSE"},
        {[] { return Op("isnumber", nullptr); }, "FALSE"},
        {[] { return Op("isfloat", N(1)); }, "TRUE"},
        {[] { return Op("isfloat", Int(1)); }, "FALSE"},
        {[] { return Op("iscomplex", C(1, 2)); }, "TRUE"},
        {[] { return Op("iscomplex", N(1)); }, "FALSE"},
    });
}

// The integer-rounding cases saturate like the bit operations (round(1e20) is 2147483647). A
// complex value is rounded part by part: (1.4,0.4) becomes (1,0) and so collapses to the flonum 1,
// while (1.4,0.6) stays complex as (1,1).
TEST_F(vscmData, MathFunctions) {
    vscmDataRun({
        {[] { return Op("sqrt", N(4)); }, "2"},
        {[] { return Op("sqrt", Int(9)); }, "3"},
        {[] { return Op("sqrt", Typed(qxFloatVT, 2.25)); }, "1.5"},
        {[] { return Op("sqrt", Ch(4)); }, "2"},
        {[] { return Op("sqrt", Str("4")); }, "E4007"},
        {[] { return Op("sqrt", C(1, 1)); }, "E4007"},
        {[] { return Op("abs", N(-2.5)); }, "2.5"},
        {[] { return Op("exp10", N(2)); }, "100"},
        {[] { return Op("exp", N(0)); }, "1"},
        {[] { return Op("log", N(1)); }, "0"},
        {[] { return Op("log10", N(1000)); }, "3"},
        {[] { return Op("acos", N(1)); }, "0"},
        {[] { return Op("asin", N(1)); }, "1.5707963267949"},
        {[] { return Op("atan", N(1)); }, "0.785398163397448"},
        {[] { return Op("cos", N(0)); }, "1"},
        {[] { return Op("sin", N(0)); }, "0"},
        {[] { return Op("tan", N(0)); }, "0"},
        {[] { return Op("log", N(0)); }, "-inf"},       // no domain check of its own
        {[] { return Op("round", N(2.4)); }, "2"},
        {[] { return Op("round", N(2.6)); }, "3"},
        {[] { return Op("round", N(-2.6)); }, "-3"},
        {[] { return Op("round", N(1e20)); }, "2147483647"},
        {[] { return Op("round", C(1.4, 0.4)); }, "1"},
        {[] { return Op("round", C(1.4, 0.6)); }, "(1,1)"},
        {[] { return Op("round", Int(2)); }, "E4008"},
        {[] { return Op("atan2", N(1), N(1)); }, "0.785398163397448"},
        {[] { return Op("atan2", Int(-1), N(0)); }, "-1.5707963267949"},
        {[] { return Op("atan2", C(1, 1), C(1, 2)); }, "nil"},
        {[] { return Op("atan2", Str("y"), N(1)); }, "E4501"},
    });
    // The printed form carries only 15 significant digits, so these two checks compare the
    // evaluated numbers themselves, within a tolerance.
    EXPECT_NEAR(Num(vscmEval(Op("atan2", N(1), N(1)), nullptr)), 0.7853981633974483, 1e-16);
    EXPECT_NEAR(Num(vscmEval(Op("exp10", N(2)), nullptr)), 100, 1e-12);
}

// vscmFlocons returns the single shared cell for 0.0, -0.0 and 1.0, and a fresh cell for any other
// value, so comparing the pointers tests for that sharing.
TEST_F(vscmData, SharedZeroAndOne) {
    vscmSexp zero = vscmPrimV[vscmPrimZero];
    vscmSexp one = vscmPrimV[vscmPrimOne];
    EXPECT_EQ(vscmFlocons(0.0), zero);
    EXPECT_EQ(vscmFlocons(-0.0), zero);
    EXPECT_EQ(vscmFlocons(1.0), one);
    EXPECT_NE(vscmFlocons(2.0), vscmFlocons(2.0));
    // Builtins whose results come out as exactly 0 or 1 must also return the shared cells: 0.5 +
    // 0.5, |-0.0|, cos 0 and round(0.4) among them.
    const std::pair<std::function<vscmSexp()>, vscmSexp*> cases[] = {
        {[] { return Op("add", N(0.5), N(0.5)); }, &one},
        {[] { return Op("abs", N(-0.0)); }, &zero},
        {[] { return Op("neg", N(0)); }, &zero},
        {[] { return Op("mul", Int(1), Int(1)); }, &one},
        {[] { return Op("imag", N(3)); }, &zero},
        {[] { return Op("cos", N(0)); }, &one},
        {[] { return Op("round", N(0.4)); }, &zero},
    };
    // EXPECT_EQ compares pointers here, not numeric values.
    for (const auto& c : cases) EXPECT_EQ(vscmEval(c.first(), nullptr), *c.second);
    // The complex parts use the shared cells too.
    vscmSexp c = vscmComplexcons(1.0, 2.0);
    // The real part 1.0 of (1,2) is held in the shared one cell.
    EXPECT_EQ(c->a.sexp, one);
    // An imaginary part of 0 yields a flonum rather than a complex cell.
    EXPECT_EQ(vscmComplexcons(3.0, 0.0)->type, vscmTypeFlonum);
    // The parser's complex literal: two flonums, or the code calling "complex".
    EXPECT_EQ(vscmComplexcons2(N(2), zero)->a.num, 2);
    EXPECT_EQ(Show(vscmComplexcons2(N(2), N(3))), "(2,3)");
    vscmSexp code = vscmComplexcons2(S("x"), N(3));
    // The checks that follow dereference the cons, so the test stops here if the result is not
    // one.
    ASSERT_EQ(vscmTypeOf(code), vscmTypeCons);
    // With a non-number operand the parser's literal becomes code: a call whose head is the
    // "complex" primitive and whose first argument is the symbol.
    EXPECT_EQ(code->a.sexp, vscmPrimV[vscmPrimComplex]);
    EXPECT_EQ(code->b.sexp->a.sexp, S("x"));
}

// eqv compares numbers with characters by value, and truth values with typed yes/no and on/off
// values. Strings are eqv only when they are the same cell, while equal compares their text and
// walks lists and quoted vectors element by element. eq is pointer identity: two 2.0 cells differ,
// but 1.0 is shared.
TEST_F(vscmData, TruthAndEquality) {
    vscmDataRun({
        {[] { return Op("eqv", N(65), Ch(65)); }, "TRUE"},
        {[] { return Op("eqv", Ch(65), N(65)); }, "TRUE"},
        {[] { return Op("eqv", Str("65"), N(65)); }, "FALSE"},
        {[] { return Op("eqv", vscmTrue(), Typed(qxYesNoVT, 1)); }, "TRUE"},
        {[] { return Op("eqv", Typed(qxOnOffVT, 0), vscmFalse()); }, "TRUE"},
        {[] { return Op("eqv", vscmTrue(), Typed(qxTrueFalseVT, 0)); }, "FALSE"},
        {[] { return Op("eqv", Int(5), Int(5)); }, "TRUE"},
        {[] { return Op("eqv", Int(5), Typed(qxUnsignedIntVT, 5)); }, "FALSE"},   // only through an overload
        {[] { return Op("eqv", C(1, 2), C(1, 2)); }, "TRUE"},
        {[] { return Op("eqv", C(1, 2), N(1)); }, "FALSE"},
        {[] { return Op("eqv", Str("ab"), Str("ab")); }, "FALSE"},
        {[] { return Op("equal", Str("ab"), Str("ab")); }, "TRUE"},
        {[] { return Op("equal", Str("ab"), Str("abc")); }, "FALSE"},
        {[] { return Op("equal", N(1), nullptr); }, "FALSE"},
        {[] { return Op("equal", L({N(1), Str("x"), L({N(3)})}), L({N(1), Str("x"), L({N(3)})})); }, "TRUE"},
        {[] { return Op("equal", L({N(1), N(2)}), L({N(1), N(2), N(3)})); }, "FALSE"},
        {[] { return Op("equal", Q(V({N(1), Str("v")})), Q(V({N(1), Str("v")}))); }, "TRUE"},
        {[] { return Op("equal", Q(V({N(1)})), Q(V({N(1), N(2)}))); }, "FALSE"},
        {[] { return Op("eq", N(2), N(2)); }, "FALSE"},
        {[] { return Op("eq", N(1), N(1)); }, "TRUE"},     // the shared 1.0
        {[] { return Op("eq", Q(S("a")), Q(S("a"))); }, "TRUE"},
        {[] { return V({K(vscmPrimEq), N(3), Int(3)}); }, "TRUE"},
    });
    // vscmBool2Int and the builtins that read truth with it.
    EXPECT_EQ(vscmBool2Int(vscmTrue()), 1);
    // vscmBool2Int accepts only truth values and typed truth values; a flonum or nil raises
    // KESTREL_NOT_TRUTH.
    EXPECT_EQ(vscmBool2Int(vscmFalse()), 0);
    EXPECT_EQ(vscmBool2Int(Typed(qxYesNoVT, 1)), 1);
    EXPECT_EQ(vscmBool2Int(Typed(qxOnOffVT, 0)), 0);
    EXPECT_EQ(vscmTestErr([] { vscmBool2Int(N(1)); }), KESTREL_NOT_TRUTH);
    EXPECT_EQ(vscmTestErr([] { vscmBool2Int(nullptr); }), KESTREL_NOT_TRUTH);
    // flat_eval with a number where a truth value is required fails with E4015.
    EXPECT_EQ(RunTree(V({F("flat_eval"), N(1)})), "E4015");
    EXPECT_EQ(RunTree(V({F("flat_eval"), vscmFalse()})), "FALSE");
}

// Each list is 200000 levels deep through its car, so a recursive comparison would run out of the
// real stack.
TEST_F(vscmData, EqualityOfDeepNestingStopsAtTheStackGuard) {
    // Lists nested deep through their cars, compared with the stack guard
    // 1 MB below this frame: a failure, not a crash.
    vscmGcVar a, b;
    for (int i = 0; i < 200000; i++) {
        a = vscmCons(a.v, nullptr);
        b = vscmCons(b.v, nullptr);
    }
    char* saved = vscmEvalStackLimitV;
    // Sets the guard 1 MiB below the current frame, so vscmEqual fails on reaching it long before
    // the thread's stack is exhausted.
    vscmEvalStackLimitV = static_cast<char*>(__builtin_frame_address(0)) - (1 << 20);
    int number = vscmTestErr([&] { vscmEqual(a.v, b.v); });
    // Restores the guard before the assertions, so an assertion failure cannot leave the lowered
    // limit in place for later tests.
    vscmEvalStackLimitV = saved;
    EXPECT_EQ(number, KESTREL_MAX_STACK);
    // After the error unwinds out of vscmEqual, garbage collection must be allowed again.
    EXPECT_EQ(vscmSafeToGcV, 1);
    // With the normal limit back, the two 199999-level cars compare equal.
    EXPECT_EQ(vscmEqual(a.v->a.sexp, b.v->a.sexp), vscmTrue());
    // Depths 200000 and 199999 differ only at the bottom, so the walk must reach the end before it
    // answers FALSE.
    EXPECT_EQ(vscmEqual(a.v, b.v->a.sexp), vscmFalse());
}

namespace {

// The operator names passed to the fake hooks, in call order.
std::vector<std::string> overloadCalls;

// Returns the name it was given as a string, so each printed result shows which name the builtin
// passed: symbols such as "+" and "%" for most operators, the builtin's own name for bit_xor and
// atan2.
vscmSexp fakeOverload(const char* op, vscmSexp, vscmSexp) {
    overloadCalls.push_back(op);
    return Str(op);
}

// Answers TRUE only when the right operand is a cons; eqv reaches this hook with "==", which is
// why comparing list(1) with 2 gives FALSE.
vscmSexp fakeOverloadBool(const char* op, vscmSexp, vscmSexp right) {
    overloadCalls.push_back(op);
    return vscmBool(vscmTypeOf(right) == vscmTypeCons);
}

}  // namespace

TEST_F(vscmData, OperandsWithoutCommonFormGoToTheOverloads) {
    // With these hooks installed, operands that had no common form and failed with E4501 in the
    // Arithmetic test now reach the hooks.
    vscmCheckOverloadProcV = fakeOverload;
    vscmCheckOverloadBoolProcV = fakeOverloadBool;
    overloadCalls.clear();
    vscmDataRun({
        {[] { return Op("add", Str("a"), N(1)); }, "\"+\""},
        {[] { return Op("sub", Int(1), Str("b")); }, "\"-\""},
        {[] { return Op("mul", nullptr, N(1)); }, "\"*\""},
        {[] { return Op("div", Str("a"), Str("b")); }, "\"/\""},
        {[] { return Op("mod", Str("a"), N(1)); }, "\"%\""},
        {[] { return Op("le", Str("a"), N(1)); }, "\"<=\""},
        {[] { return Op("bit_or", Str("a"), N(1)); }, "\"|\""},
        {[] { return Op("bit_xor", Str("a"), N(1)); }, "\"bit_xor\""},
        {[] { return Op("atan2", Str("a"), N(1)); }, "\"atan2\""},
        {[] { return Op("eqv", L({N(1)}), L({N(1)})); }, "TRUE"},
        {[] { return Op("eqv", L({N(1)}), N(2)); }, "FALSE"},
        {[] { return Op("expt", Str("a"), N(1)); }, "E4801"},   // no overload for expt
    });
    // Eleven names for twelve cases: expt never calls a hook and still fails with E4801.
    EXPECT_EQ(overloadCalls, (std::vector<std::string>{"+", "-", "*", "/", "%", "<=", "|", "bit_xor", "atan2",
                                                        "==", "=="}));
    // Clears the hooks, so later tests see the state without overloads that their E4501 cases
    // expect.
    vscmCheckOverloadProcV = nullptr;
    vscmCheckOverloadBoolProcV = nullptr;
}
