// Native functions and typespec cells: callback records called from
// scripts with typed arguments, conversions of script values, script
// procedures called from native code, and the one wrapper per native
// object with its deletion.

#include "vscmEvalTestUtil.h"

#include "kestrelMsg.h"
#include "vscmNum.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmVector.h"

#include "qxMem.h"
#include "qxSym.h"

#include <cmath>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A native object of a pointer-like typespec.
struct TestObj {
    int id;
};

const char* objName(qxWord) {
    return "object";
}

const qxTypePtrOps objOps = {objName, nullptr, nullptr};
qxTypespec testObjTS = {"TestObjVT", &qxPointerNoAllocTB, &objOps, 1};

TestObj objA = {1};
TestObj objB = {2};

int voidCalls;

void fnScale(qxWord* a) {
    qxTypeReturnDataV = a[0] * a[1];
}

void fnConcat(qxWord* a) {
    std::string s = std::string(reinterpret_cast<const char*>(a[0])) + reinterpret_cast<const char*>(a[1]);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxStrCpy(s.c_str()));
}

void fnHalf(qxWord* a) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxTypeAllocDouble(*reinterpret_cast<double*>(a[0]) / 2));
}

void fnVoid(qxWord*) {
    voidCalls++;
}

void fnNoString(qxWord*) {
    qxTypeReturnDataV = 0;
}

void fnSame(qxWord* a) {
    qxTypeReturnDataV = a[0];
}

void fnObject(qxWord* a) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(a[0] == 1 ? &objA : &objB);
}

void fnObjectId(qxWord* a) {
    qxTypeReturnDataV = reinterpret_cast<TestObj*>(a[0])->id;
}

void fnTextAndInt(qxWord* a) {
    qxTypeReturnDataV = long(strlen(reinterpret_cast<const char*>(a[0]))) + a[1];
}

void fnRefuse(qxWord*) {
    qxExThrow2(qxExFailed, "test", qxErrSevError, "refused");
}

const vscmCallbackRec rows[] = {
    {fnScale, "scale", qxIntVT, 2, {qxIntVT, qxIntVT}},
    {fnConcat, "concat", qxStringVT, 2, {qxStringVT, qxStringVT}},
    {fnHalf, "half", qxFloatVT, 1, {qxFloatVT}},
    {fnVoid, "nothing", qxVoidVT, 0, {}},
    {fnNoString, "no_string", qxStringVT, 0, {}},
    {fnSame, "same", vscmVT, 1, {vscmVT}},
    {fnObject, "object", &testObjTS, 1, {qxIntVT}},
    {fnObjectId, "object_id", qxIntVT, 1, {&testObjTS}},
    {fnTextAndInt, "text_and_int", qxIntVT, 2, {qxStringVT, qxIntVT}},
    {fnRefuse, "refuse", qxIntVT, 1, {qxIntVT}},
};

// The interpreter with the test rows registered globally and the
// converters from script values that registered types give.
class vscmCallbackTest : public vscmEvalTest {
protected:
    void SetUp() override {
        vscmEvalTest::SetUp();
        for (qxTypespec* ts : {qxIntVT, qxStringVT, qxFloatVT, qxOnOffVT, qxYesNoVT}) {
            qxTypeAddConverter(vscmSexpConverter, vscmVT, ts);
        }
        for (const auto& row : rows) vscmRegisterCallback(nullptr, &row);
    }
};

vscmSexp eval(vscmSexp tree) {
    return vscmEval(tree, nullptr);
}

vscmSexp intCell(long v) {
    return vscm_TypespecMake(qxIntVT, v);
}

const char* textOf(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeTypespec ? reinterpret_cast<const char*>(x->b.word) : "";
}

}  // namespace

TEST_F(vscmCallbackTest, CalledFromScripts) {
    vscmSexp r = eval(V({S("scale"), N(6), N(7)}));
    ASSERT_TRUE(vscmIsTsType(r, qxIntVT));
    EXPECT_EQ(r->b.word, 42);
    EXPECT_EQ(eval(V({S("scale"), N(6.9), N(-2.5)}))->b.word, -12);       // truncated toward zero
    EXPECT_EQ(eval(V({S("scale"), intCell(3), intCell(4)}))->b.word, 12);  // already typed
    EXPECT_STREQ(textOf(eval(V({S("concat"), Str("ab"), Str("cd")}))), "abcd");
    vscmSexp half = eval(V({S("half"), N(3)}));
    ASSERT_TRUE(vscmIsTsType(half, qxFloatVT));
    EXPECT_EQ(*reinterpret_cast<double*>(half->b.word), 1.5);
    voidCalls = 0;
    EXPECT_EQ(eval(V({S("nothing")})), nullptr);
    EXPECT_EQ(voidCalls, 1);
    EXPECT_EQ(eval(V({S("no_string")})), nullptr);   // a null string gives the empty list
    EXPECT_EQ(Num(eval(V({S("same"), N(8)}))), 8);    // vscmVT in and out: the cell itself
    // One native object, one wrapper: == holds between two results.
    vscmSexp first = eval(V({S("object"), N(1)}));
    vscmGcVar keep(first);
    vscmSexp again = eval(V({S("object"), N(1)}));
    EXPECT_EQ(again, keep.v);
    EXPECT_NE(eval(V({S("object"), N(2)})), keep.v);
    EXPECT_EQ(eval(V({S("object_id"), keep.v}))->b.word, 1);
}

TEST_F(vscmCallbackTest, WrongArgumentsFromScripts) {
    vscmEvalFailure f = vscmEvalCatch([] { eval(V({S("scale"), N(1)})); });
    EXPECT_EQ(f.number, KESTREL_CALLBACK_COUNT);
    EXPECT_EQ(f.text, "scale takes 2 arguments, 1 given.");
    f = vscmEvalCatch([] { eval(V({S("scale"), N(1), N(2), N(3)})); });
    EXPECT_EQ(f.text, "scale takes 2 arguments, 3 given.");
    // A failed conversion: 4209 naming the function, the cause chained behind.
    qxErr* chain = nullptr;
    qxExTry(qxExAll, [&] { eval(V({S("text_and_int"), N(12), Str("not a number")})); }, [&] {
        chain = qxExErrV;
        qxExErrV = nullptr;
    });
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->number, KESTREL_CALLBACK_CONVERSION);
    EXPECT_NE(std::string(chain->text).find("text_and_int"), std::string::npos);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_STREQ(chain->next->tool, "qxlib");
    qxErrDestroy(chain);
    // A value that no conversion reaches: a pair for a pointer typespec.
    EXPECT_EQ(vscmEvalErr(V({S("object_id"), N(3)})), KESTREL_CALLBACK_CONVERSION);
    // A value outside the integer range fails with the type's own error, wrapped.
    EXPECT_EQ(vscmEvalErr(V({S("scale"), N(1e12), N(1)})), KESTREL_CALLBACK_CONVERSION);
    // The converted string of the first argument was freed (the sanitizers
    // see a leak otherwise), and the call works with good arguments.
    EXPECT_EQ(eval(V({S("text_and_int"), Str("four"), N(1)}))->b.word, 5);
}

TEST_F(vscmCallbackTest, SexpToTypespec) {
    struct {
        const char* what;
        qxTypespec* ts;
        std::function<vscmSexp()> value;
        qxWord want;
    } words[] = {
        {"3.7 to int", qxIntVT, [] { return N(3.7); }, 3},
        {"-3.7 to int", qxIntVT, [] { return N(-3.7); }, -3},
        {"yes/no 1 to on/off", qxOnOffVT, [] { return vscm_TypespecMake(qxYesNoVT, 1); }, 1},
        {"TRUE to on/off", qxOnOffVT, [] { return vscmTrue(); }, 1},
        {"FALSE to true/false", qxTrueFalseVT, [] { return vscmFalse(); }, 0},
        {"symbol to yes/no by its text", qxYesNoVT, [] { return S("Yes"); }, 1},
        {"unsigned cell to int", qxIntVT, [] { return vscm_TypespecMake(qxUnsignedIntVT, 17); }, 17},
        {"anything to void", qxVoidVT, [] { return N(1); }, 0},
        {"vscmVT wrapping an int cell", qxIntVT,
         [] { return vscm_TypespecMake(vscmVT, reinterpret_cast<qxWord>(intCell(9))); }, 9},
    };
    for (auto& w : words) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(vscmSexpToTypespecData(w.ts, w.value()), w.want);
    }
    vscmSexp cell = N(2);
    EXPECT_EQ(vscmSexpToTypespecData(vscmVT, cell), reinterpret_cast<qxWord>(cell));
    vscmSexp callback = F("scale");
    EXPECT_EQ(vscmSexpToTypespecData(qxCallbackVT, callback), reinterpret_cast<qxWord>(&rows[0]));
    // Strings are copied for the callee; a constant string converts too.
    vscmSexp s = Str("text");
    char* copy = reinterpret_cast<char*>(vscmSexpToTypespecData(qxStringVT, s));
    EXPECT_STREQ(copy, "text");
    EXPECT_NE(copy, textOf(s));
    qxStrFree(copy);
    copy = reinterpret_cast<char*>(vscmSexpToTypespecData(
        qxStringVT, vscm_TypespecMake(qxStringConstVT, reinterpret_cast<qxWord>(qxStrCpy("k")))));
    EXPECT_STREQ(copy, "k");
    qxStrFree(copy);
    double* boxed = reinterpret_cast<double*>(vscmSexpToTypespecData(qxFloatVT, N(2.5)));
    EXPECT_EQ(*boxed, 2.5);
    qxTypeFreeDouble(boxed);
    // String arrays from lists and vectors of strings.
    char** array =
        reinterpret_cast<char**>(vscmSexpToTypespecData(qxStrArrayVT, vscmCons(Str("a"), vscmCons(Str("b"), nullptr))));
    ASSERT_NE(array, nullptr);
    EXPECT_STREQ(array[0], "a");
    EXPECT_STREQ(array[1], "b");
    EXPECT_EQ(array[2], nullptr);
    qxTypeStrArrayFree(array);
    array = reinterpret_cast<char**>(vscmSexpToTypespecData(qxStrArrayVT, nullptr));
    EXPECT_EQ(array[0], nullptr);
    qxTypeStrArrayFree(array);
    EXPECT_EQ(vscmTestErr([] { vscmSexpToTypespec(qxStrArrayVT, vscmVectorCons(2, N(1), 0)); }), KESTREL_NOT_STRING);
    // Out of the typespec's range: the type's own range error.
    EXPECT_EQ(vscmTestErr([] { vscmSexpToTypespec(qxPositiveIntVT, N(-2)); }), 1401);
    // No way to reach a typespec without a text form.
    EXPECT_EQ(vscmTestErr([] { vscmSexpToTypespec(qxTypespecVT, N(1)); }), KESTREL_NO_CONVERSION);
    EXPECT_EQ(vscmTestErr([] { vscmSexpToTypespec(qxAnyVT, N(1)); }), KESTREL_NO_CONVERSION);
    // The empty list gives 0 without any conversion.
    qxTypeReturnDataV = 77;
    EXPECT_EQ(vscmSexpToTypespec2(qxIntVT, nullptr), 0);
    EXPECT_EQ(qxTypeReturnDataV, 77);
}

TEST_F(vscmCallbackTest, NumbersSaturate) {
    struct {
        double value;
        int asInt;
        uint32_t asUnsigned;
    } cases[] = {
        {3.7, 3, 3},
        {-3.7, -3, 0},
        {1e12, INT_MAX, UINT32_MAX},
        {-1e12, INT_MIN, 0},
        {NAN, INT_MAX, uint32_t(INT_MAX)},
        {-NAN, INT_MIN, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(vscmSexpToInt(N(c.value)), c.asInt);
        EXPECT_EQ(vscmSexpToULong(N(c.value)), c.asUnsigned);
    }
    EXPECT_EQ(vscmSexpToInt(intCell(5000000000L)), INT_MAX);
    EXPECT_EQ(vscmSexpToInt(vscm_TypespecMake(qxFloatVT, reinterpret_cast<qxWord>(qxTypeAllocDouble(-2.9)))), -2);
    EXPECT_EQ(vscmSexpToDouble(intCell(-4)), -4.0);
    EXPECT_EQ(vscmTestErr([] { vscmSexpToInt(Str("1")); }), KESTREL_NOT_INT);
    EXPECT_EQ(vscmTestErr([] { vscmSexpToULong(nullptr); }), KESTREL_NOT_UNSIGNED);
    EXPECT_EQ(vscmTestErr([] { vscmSexpToDouble(vscmTrue()); }), KESTREL_NOT_DOUBLE);
}

TEST_F(vscmCallbackTest, Funcall) {
    // A script procedure with native arguments and a converted result.
    eval(Defun("second", {S("a"), S("b")}, S("b")));
    qxWord five = 5;
    qxWord text = reinterpret_cast<qxWord>("x");
    ASSERT_EQ(vscmFuncall2(S("second"), nullptr, qxStringVT, qxIntVT, &five, qxStringVT, &text), 1);
    char* result = reinterpret_cast<char*>(qxTypeReturnDataV);
    EXPECT_STREQ(result, "x");
    EXPECT_NE(result, reinterpret_cast<const char*>(text));   // the caller's own copy
    qxStrFree(result);
    eval(Defun("seven", {}, N(7.9)));
    ASSERT_EQ(vscmFuncall(F("seven"), nullptr, qxIntVT, 0, nullptr, nullptr), 1);
    EXPECT_EQ(qxTypeReturnDataV, 7);
    // A symbol looked up in an environment; an unbound one calls nothing.
    vscmSexp env = vscmExtendEnv(vscmCons(F("seven"), nullptr), vscmCons(S("local_seven"), nullptr), nullptr);
    ASSERT_EQ(vscmFuncall(S("local_seven"), env, qxIntVT, 0, nullptr, nullptr), 1);
    EXPECT_EQ(qxTypeReturnDataV, 7);
    qxTypeReturnDataV = 123;
    EXPECT_EQ(vscmFuncall1(S("not_bound_anywhere"), nullptr, qxIntVT, qxIntVT, &five), 0);
    EXPECT_EQ(qxTypeReturnDataV, 123);
    // The count is checked.
    EXPECT_EQ(vscmTestErr([&] { vscmFuncall1(S("second"), nullptr, qxIntVT, qxIntVT, &five); }), KESTREL_ARG_COUNT);
    // A callback: typed words pass straight through, the result is converted.
    qxWord six = 6, seven = 7;
    ASSERT_EQ(vscmFuncall2(S("scale"), nullptr, qxIntVT, qxIntVT, &six, qxIntVT, &seven), 1);
    EXPECT_EQ(qxTypeReturnDataV, 42);
    ASSERT_EQ(vscmFuncall2(S("scale"), nullptr, qxStringVT, qxIntVT, &six, qxIntVT, &seven), 1);
    result = reinterpret_cast<char*>(qxTypeReturnDataV);
    EXPECT_STREQ(result, "42");
    qxStrFree(result);
    ASSERT_EQ(vscmFuncall2(S("scale"), nullptr, vscmVT, qxIntVT, &six, qxIntVT, &seven), 1);
    EXPECT_EQ(reinterpret_cast<vscmSexp>(qxTypeReturnDataV)->b.word, 42);
    // Script values given as vscmVT are converted to the record's types.
    qxWord a = reinterpret_cast<qxWord>(N(3)), b = reinterpret_cast<qxWord>(intCell(5));
    ASSERT_EQ(vscmFuncall2(S("scale"), nullptr, qxIntVT, vscmVT, &a, vscmVT, &b), 1);
    EXPECT_EQ(qxTypeReturnDataV, 15);
    EXPECT_EQ(vscmTestErr([&] { vscmFuncall1(S("scale"), nullptr, qxIntVT, qxIntVT, &six); }), KESTREL_CALLBACK_COUNT);
    // A string result that the caller does not want is freed (else a leak).
    qxWord x = reinterpret_cast<qxWord>("x");
    ASSERT_EQ(vscmFuncall2(S("concat"), nullptr, qxVoidVT, qxStringVT, &x, qxStringVT, &x), 1);
    qxWord three = 3, four = 4;
    vscmSexp add = F("t_add");
    a = reinterpret_cast<qxWord>(N(3));
    ASSERT_EQ(vscmFuncall2(add, nullptr, qxIntVT, vscmVT, &a, vscmVT, &a), 1);
    EXPECT_EQ(qxTypeReturnDataV, 6);
    eval(Defun("sum4", {S("p"), S("q"), S("r"), S("s")}, S("s")));
    ASSERT_EQ(vscmFuncall4(S("sum4"), nullptr, qxIntVT, qxIntVT, &three, qxIntVT, &four, qxIntVT, &five, qxIntVT, &six),
              1);
    EXPECT_EQ(qxTypeReturnDataV, 6);
    eval(Defun("third", {S("p"), S("q"), S("r")}, S("r")));
    ASSERT_EQ(vscmFuncall3(S("third"), nullptr, qxIntVT, qxIntVT, &three, qxIntVT, &four, qxIntVT, &five), 1);
    EXPECT_EQ(qxTypeReturnDataV, 5);
}

// The method a native caller finds by name in a package: found again after
// each way its binding can change between two calls, by vscmFuncall and
// through a method table alike.
TEST_F(vscmCallbackTest, FuncallSeesRedefinedMethods) {
    vscmSexp pkg = vscmRegisterPackage("methods");
    vscmGcGuard keepPkg(&pkg);
    vscmParseLine("function m_answer() 1; m_global := 2;", pkg);
    vscmParseLine("function m_shadowed() 10;", nullptr);
    vscmMethods* methods = vscmMethodsCreate();
    auto call = [&](const char* name) {
        qxTypeReturnDataV = 0;
        EXPECT_EQ(vscmFuncall(S(name), pkg, qxIntVT, 0, nullptr, nullptr), 1) << name;
        long direct = long(qxTypeReturnDataV);
        qxTypeReturnDataV = 0;
        EXPECT_EQ(vscmMethodCall(methods, S(name), pkg, nullptr, qxIntVT, 0, nullptr, nullptr), 1)
            << name;
        EXPECT_EQ(long(qxTypeReturnDataV), direct) << name;
        return direct;
    };
    EXPECT_EQ(call("m_answer"), 1);
    // Redefined in its package.
    vscmParseLine("function m_answer() 3;", pkg);
    EXPECT_EQ(call("m_answer"), 3);
    // A global found first, then a definition in the package shadows it.
    EXPECT_EQ(call("m_shadowed"), 10);
    vscmParseLine("function m_shadowed() 11;", pkg);
    EXPECT_EQ(call("m_shadowed"), 11);
    // Assigned in place, and again after a collection moved the cells.
    vscmParseLine("function m_four() 4; m_answer = m_four;", pkg);
    EXPECT_EQ(call("m_answer"), 4);
    vscmGc(0);
    EXPECT_EQ(call("m_answer"), 4);
    vscmParseLine("function m_answer() 5;", pkg);
    EXPECT_EQ(call("m_answer"), 5);
    // A global redefined (the package binds none of that name).
    vscmParseLine("function m_only_global() 6;", nullptr);
    EXPECT_EQ(call("m_only_global"), 6);
    vscmParseLine("function m_only_global() 7;", nullptr);
    EXPECT_EQ(call("m_only_global"), 7);
    // Another argument count, checked again once the procedure changed.
    qxWord eight = 8;
    qxTypespec* intTs[1] = {qxIntVT};
    auto callOne = [&] {
        return vscmMethodCall(methods, S("m_answer"), pkg, nullptr, qxIntVT, 1, intTs, &eight);
    };
    EXPECT_EQ(vscmTestErr(callOne), KESTREL_ARG_COUNT);
    vscmParseLine("function m_answer(x) x;", pkg);
    ASSERT_EQ(callOne(), 1);
    EXPECT_EQ(qxTypeReturnDataV, 8);
    vscmParseLine("m_answer = m_four;", pkg);
    EXPECT_EQ(vscmTestErr(callOne), KESTREL_ARG_COUNT);
    // Unbound, and refused by the caller: nothing is called.
    qxTypeReturnDataV = 123;
    EXPECT_EQ(vscmMethodCall(methods, S("m_nowhere"), pkg, nullptr, qxIntVT, 0, nullptr, nullptr), 0);
    auto refuse = [](vscmSexp, vscmSexp) { return false; };
    EXPECT_EQ(vscmMethodCall(methods, S("m_four"), pkg, refuse, qxIntVT, 0, nullptr, nullptr), 0);
    EXPECT_EQ(qxTypeReturnDataV, 123);
    // More names than the table keeps, each called in turn, twice round,
    // with a collection between the rounds.
    std::string many;
    for (int i = 0; i < 30; i++) many += "function m_" + std::to_string(i) + "() " + std::to_string(i) + ";";
    vscmParseLine(many.c_str(), pkg);
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 30; i++) EXPECT_EQ(call(("m_" + std::to_string(i)).c_str()), i);
        vscmGc(0);
    }
    vscmMethodsDestroy(methods);
}

// A method table in an environment with a hook frame looks the name up at
// each call (the hook answers anew each time).
TEST_F(vscmCallbackTest, MethodsBehindAHookAreLookedUpEachCall) {
    static int answer;
    auto get = [](qxWord, const char* name, vscmSexp* value) {
        if (strcmp(name, "m_hooked") != 0) return 0;
        *value = answer == 1 ? F("t_one") : F("t_two");
        return 1;
    };
    vscmParseLine("function t_one() 1; function t_two() 2;", nullptr);
    vscmSexp env = vscmAddVariableHook(nullptr, get, nullptr, 0, "hooked");
    vscmGcGuard keepEnv(&env);
    vscmMethods* methods = vscmMethodsCreate();
    for (answer = 1; answer <= 2; answer++) {
        ASSERT_EQ(vscmMethodCall(methods, S("m_hooked"), env, nullptr, qxIntVT, 0, nullptr, nullptr), 1);
        EXPECT_EQ(qxTypeReturnDataV, answer);
    }
    vscmMethodsDestroy(methods);
}

// A package member called from a procedure ("pk.name (...)") is found
// again after each way it can change between two calls: the member
// redefined or assigned, the package's name given another package, or
// bound nearer the procedure, a collection; alike in both modes.
TEST_F(vscmCallbackTest, PackageMembersFoundAgainAfterEachChange) {
    for (int resolve : {1, 0}) {
        vscm_ResolveOnV = resolve;
        vscmSexp first = vscmRegisterPackage("mpk_a");
        vscmSexp second = vscmRegisterPackage("mpk_b");
        vscmSexp outer = vscmRegisterPackage("mpk_outer");
        vscmGcGuard keepFirst(&first), keepSecond(&second), keepOuter(&outer);
        vscmRegisterCallback(first, &rows[0]);   // scale
        vscmParseLine("function scale(a, b) t_mul(t_mul(a, b), 10);", second);
        vscmParseLine("mpk := mpk_a;", nullptr);
        vscmParseLine("function use(a) mpk.scale(a, 3);"
                      "function own(mpk) mpk.scale(2, 1);"
                      "function missing(a) mpk.nowhere_bound(a);",
                      outer);
        auto call = [&](const char* name, vscmSexp arg) {
            qxWord word = reinterpret_cast<qxWord>(arg);
            qxTypeReturnDataV = 0;
            EXPECT_EQ(vscmFuncall1(S(name), outer, qxIntVT, vscmVT, &word), 1) << name;
            return long(qxTypeReturnDataV);
        };
        SCOPED_TRACE(resolve);
        EXPECT_EQ(call("use", N(5)), 15);
        EXPECT_EQ(call("use", N(6)), 18);
        vscmParseLine("function scale(a, b) t_add(a, b);", first);   // redefined
        EXPECT_EQ(call("use", N(5)), 8);
        vscmParseLine("function minus(a, b) t_sub(a, b); scale = minus;", first);   // assigned
        EXPECT_EQ(call("use", N(5)), 2);
        vscmParseLine("mpk = mpk_b;", nullptr);   // the name, another package
        EXPECT_EQ(call("use", N(5)), 150);
        vscmGc(0);
        EXPECT_EQ(call("use", N(5)), 150);
        vscmParseLine("mpk := mpk_a;", outer);   // bound nearer
        EXPECT_EQ(call("use", N(5)), 2);
        // The package a parameter: each call's own.
        EXPECT_EQ(call("own", second), 20);
        EXPECT_EQ(call("own", first), 1);
        EXPECT_EQ(call("use", N(7)), 4);
        EXPECT_EQ(vscmTestErr([&] { call("missing", N(1)); }), KESTREL_UNBOUND);
        // A procedure whose member form a script rewrites between calls.
        vscmGcVar member(V({K(vscmPrimEvalq), S("scale"), S("mpk_b")}));
        vscmEval(Defun("rewritten", {S("a"), S("b")}, V({member.v, S("a"), S("b")})), nullptr);
        EXPECT_EQ(Num(vscmEval(V({S("rewritten"), N(2), N(3)}), nullptr)), 60);
        EXPECT_EQ(Num(vscmEval(V({S("rewritten"), N(2), N(3)}), nullptr)), 60);
        vscmVectorISet(member.v, 2, S("mpk_a"));
        EXPECT_EQ(Num(vscmEval(V({S("rewritten"), N(2), N(3)}), nullptr)), -1);
        vscmVectorISet(member.v, 1, S("t_add"));
        EXPECT_EQ(Num(vscmEval(V({S("rewritten"), N(2), N(3)}), nullptr)), 5);
        // Then run in a frame that apply made of too few values: the
        // package's name is looked up past it as the walker does, and fails.
        int failed = vscmEvalErr(V({K(vscmPrimApply), S("rewritten"), V({K(vscmPrimQuote), vscmCons(N(1), nullptr)})}));
        EXPECT_EQ(failed, KESTREL_BAD_VARIABLES);
    }
    vscm_ResolveOnV = 1;
}

// Script methods called through a method table while every safe point
// collects, with arguments the method wraps (an integer, a copied string,
// a native object) and package members it calls; then methods that fail:
// the failure reaches the caller as before, and calls go on afterwards.
TEST_F(vscmCallbackTest, MethodsThatCollectOrFail) {
    vscmSexp pkg = vscmRegisterPackage("mfac");
    vscmSexp tools = vscmRegisterPackage("mtools");
    vscmGcGuard keepPkg(&pkg), keepTools(&tools);
    for (const auto& row : rows) vscmRegisterCallback(tools, &row);
    vscmParseLine("function _m(d, s, o) {"
                  "    junk := concat(\"a\", \"b\");"
                  "    return mtools.scale(mtools.text_and_int(s, d), mtools.object_id(o));"
                  "}"
                  "function _f(d) mtools.refuse(d);"
                  "function _u(d) no_such_name;",
                  pkg);
    vscmMethods* methods = vscmMethodsCreate();
    qxTypespec* types[3] = {qxIntVT, qxStringVT, &testObjTS};
    qxWord words[3] = {3, reinterpret_cast<qxWord>("four"), reinterpret_cast<qxWord>(&objB)};
    auto method = [&] {
        qxTypeReturnDataV = 0;
        EXPECT_EQ(vscmMethodCall(methods, S("_m"), pkg, nullptr, qxIntVT, 3, types, words), 1);
        return long(qxTypeReturnDataV);
    };
    int always = vscmGcAlwaysV;
    vscmGcAlwaysV = 1;
    for (int i = 0; i < 3; i++) EXPECT_EQ(method(), 14);
    vscmGcAlwaysV = always;
    for (int resolve : {1, 0}) {
        vscm_ResolveOnV = resolve;
        SCOPED_TRACE(resolve);
        // An integer cell passes as it is: the function's own failure.
        qxWord three = 3;
        vscmEvalFailure f =
            vscmEvalCatch([&] { vscmMethodCall(methods, S("_f"), pkg, nullptr, qxIntVT, 1, types, &three); });
        EXPECT_EQ(f.text, "refused");
        // A flonum converted for it: 4209 naming the function.
        qxWord flonum = reinterpret_cast<qxWord>(N(3));
        qxTypespec* sexp = vscmVT;
        f = vscmEvalCatch([&] { vscmMethodCall(methods, S("_f"), pkg, nullptr, qxIntVT, 1, &sexp, &flonum); });
        EXPECT_EQ(f.number, KESTREL_CALLBACK_CONVERSION);
        EXPECT_NE(f.text.find("refuse"), std::string::npos);
        EXPECT_EQ(vscmTestErr([&] { vscmMethodCall(methods, S("_u"), pkg, nullptr, qxIntVT, 1, types, &three); }),
                  KESTREL_UNBOUND);
        EXPECT_EQ(method(), 14);
    }
    vscm_ResolveOnV = 1;
    vscmMethodsDestroy(methods);
}

TEST_F(vscmCallbackTest, OneWrapperPerObject) {
    qxWord p = reinterpret_cast<qxWord>(&objA);
    vscmGcVar w(vscmTypespecCons(&testObjTS, &p));
    EXPECT_EQ(vscmTypespecCons(&testObjTS, &p), w.v);
    EXPECT_EQ(vscmTypespecConsCopy(&testObjTS, &p), w.v);
    // The collector moves the wrapper; the table follows it.
    vscmGc(0);
    EXPECT_EQ(vscmTypespecCons(&testObjTS, &p), w.v);
    vscmPurifyObject(&w.v);
    vscmPurify();
    EXPECT_EQ(w.v->gc, vscmGcStatic);
    EXPECT_EQ(vscmTypespecCons(&testObjTS, &p), w.v);
    // Another typespec for the same address does not get the wrapper.
    static qxTypespec otherTS = {"OtherVT", &qxPointerNoAllocTB, &objOps, 1};
    EXPECT_NE(vscmTypespecCons(&otherTS, &p), w.v);
    // vscmVT values are cells and wrap to themselves.
    vscmSexp cell = N(4);
    qxWord word = reinterpret_cast<qxWord>(cell);
    EXPECT_EQ(vscmTypespecCons(vscmVT, &word), cell);
}

TEST_F(vscmCallbackTest, DeadWrappersAndNewOnes) {
    qxWord p = reinterpret_cast<qxWord>(&objB);
    vscmTypespecCons(&testObjTS, &p);    // a wrapper nobody keeps
    vscmGc(0);
    // After the collector has freed it, wrapping makes a new cell ...
    vscmGcVar fresh(vscmTypespecCons(&testObjTS, &p));
    EXPECT_EQ(fresh.v->gc, vscmGcCollected);
    EXPECT_EQ(vscmTypespecCons(&testObjTS, &p), fresh.v);
    // ... whose entry survives the late finalisation of the dead one.
    vscmPurgeMemory();
    vscmGc(0);
    vscmPurgeMemory();
    EXPECT_EQ(vscmTypespecCons(&testObjTS, &p), fresh.v);
}

TEST_F(vscmCallbackTest, DestroyedObjects) {
    qxWord p = reinterpret_cast<qxWord>(&objA);
    vscmGcVar w(vscmTypespecCons(&testObjTS, &p));
    vscmTypespecDestroy(&objA, &testObjTS);
    ASSERT_TRUE(vscmIsTsType(w.v, qxStringVT));
    EXPECT_STREQ(textOf(w.v), "<Deleted TestObjVT>");
    // Wrapping the same address again makes a new cell.
    vscmSexp again = vscmTypespecCons(&testObjTS, &p);
    EXPECT_NE(again, w.v);
    EXPECT_TRUE(vscmIsTsType(again, &testObjTS));
    // A script holding the old wrapper sees the text, and a call expecting
    // the object fails cleanly.
    vscmDefvar(S("held"), w.v, nullptr);
    EXPECT_EQ(vscmEvalErr(V({S("object_id"), S("held")})), KESTREL_CALLBACK_CONVERSION);
    // Destroying an object without a wrapper does nothing.
    vscmTypespecDestroy(&objB, &testObjTS);
    vscmGc(0);
    EXPECT_STREQ(textOf(w.v), "<Deleted TestObjVT>");
}

TEST_F(vscmCallbackTest, RegistrationAndQueries) {
    // Into a package, and variables holding copies.
    vscmSexp package = vscmRegisterPackage("tpkg");
    vscmGcVar keep(package);
    vscmSexp cell = vscmRegisterCallback(package, &rows[0]);
    EXPECT_EQ(vscmTypeOf(cell), vscmTypeCallback);
    EXPECT_EQ(cell->gc, vscmGcStatic);
    EXPECT_EQ(vscmEnvlookup(S("scale"), keep.v)->a.sexp, cell);
    char name[] = "greeting";
    qxWord value = reinterpret_cast<qxWord>("hello");
    vscmRegisterVariableAlloc(name, qxStringVT, &value, nullptr);
    strcpy(name, "xxxxxxxx");
    vscmSexp bound = vscmSymbolValue(S("greeting"));
    EXPECT_STREQ(textOf(bound), "hello");
    EXPECT_NE(textOf(bound), reinterpret_cast<const char*>(value));
    qxWord number = 12;
    vscmRegisterVariable("twelve", qxIntVT, &number, keep.v);
    EXPECT_EQ(vscmEnvlookup(S("twelve"), keep.v)->a.sexp->b.word, 12);
    static const vscmCallbackRec tooMany = {fnVoid, "too_many", qxVoidVT, 9, {}};
    EXPECT_EQ(vscmEvalCatch([] { vscmRegisterCallback(nullptr, &tooMany); }).tag, qxExPreCond);
    EXPECT_EQ(vscmTypeOf(vscmRegOverloadCallback(&rows[1])), vscmTypeCallback);

    // Argument counts of procedures.
    eval(Defun("two", {S("a"), S("b")}, nullptr));
    eval(V({K(vscmPrimDefine), S("any"), V({K(vscmPrimLambda), S("all"), nullptr})}));
    struct {
        vscmSexp proc;
        int nargs;
    } counts[] = {
        {F("t_add"), 2}, {F("t_depth"), 0}, {F("error2"), -2}, {F("two"), 2},
        {F("any"), -2},  {F("scale"), 2},   {F("nothing"), 0},
    };
    for (auto& c : counts) EXPECT_EQ(vscmNargs(c.proc), c.nargs) << vscm_Text(c.proc);
    EXPECT_EQ(vscmTestErr([] { vscmNargs(N(1)); }), KESTREL_NOT_PROCEDURE);
    EXPECT_EQ(vscmCheckNargs(F("two"), 2), F("two"));
    EXPECT_EQ(vscmCheckNargs(F("any"), 5), F("any"));
    EXPECT_EQ(vscmTestErr([] { vscmCheckNargs(F("two"), 3); }), KESTREL_ARG_COUNT);

    // Queries.
    EXPECT_TRUE(vscmIsFunction(F("two")));
    EXPECT_TRUE(vscmIsFunction(F("scale")));
    EXPECT_FALSE(vscmIsFunction(F("if")));
    vscmSexp callbackValue = vscm_TypespecMake(qxCallbackVT, reinterpret_cast<qxWord>(&rows[2]));
    EXPECT_TRUE(vscmIsCallback(callbackValue));
    EXPECT_EQ(vscmGetCallback(callbackValue), &rows[2]);
    EXPECT_EQ(vscmGetCallback(F("scale")), &rows[0]);
    EXPECT_EQ(vscmTestErr([] { vscmGetCallback(N(1)); }), KESTREL_NOT_CALLBACK);
    qxWord datum = 0;
    vscmSexp i = intCell(8);
    EXPECT_EQ(vscmGetTypespec(i, &datum), qxIntVT);
    EXPECT_EQ(datum, 8);
    EXPECT_EQ(vscmGetTypebase(i, &datum), &qxIntTB);
    EXPECT_EQ(vscmTestErr([&] { vscmGetTypespec(N(1), &datum); }), KESTREL_NOT_TYPESPEC_CELL);
    EXPECT_TRUE(vscmIsTbType(i, &qxIntTB));
    EXPECT_FALSE(vscmIsTsType(i, qxPositiveIntVT));
    // Optional arguments.
    EXPECT_EQ(vscmOptArg(nullptr, qxIntVT), 0);
    EXPECT_EQ(vscmOptArg(i, qxIntVT), 8);
    EXPECT_EQ(vscmOptArg(vscm_TypespecMake(qxPositiveIntVT, 3), qxIntVT), 3);   // same type base
    EXPECT_EQ(vscmTestErr([] { vscmOptArg(Str("s"), qxIntVT); }), KESTREL_OPT_ARG_TYPE);
    EXPECT_EQ(vscmTestErr([] { vscmOptArg(N(1), qxIntVT); }), KESTREL_NOT_TYPESPEC_CELL);
    EXPECT_EQ(vscmOptArgTb(i, &qxIntTB), 8);
    EXPECT_EQ(vscmOptArgTb(nullptr, &qxIntTB), 0);
    EXPECT_EQ(vscmTestErr([] { vscmOptArgTb(Str("s"), &qxIntTB); }), KESTREL_OPT_ARG_BASE);
    EXPECT_TRUE(vscmIsPointerLike(&testObjTS));
    EXPECT_FALSE(vscmIsPointerLike(qxStringVT));
    EXPECT_FALSE(vscmIsPointerLike(qxIntVT));
}

TEST_F(vscmCallbackTest, TextOfScriptValues) {
    // vscmVT writes a typespec cell with its own typespec, others printed.
    std::string text;
    auto emit = [](void* context, const char* piece) { *static_cast<std::string*>(context) += piece; };
    qxWord word = reinterpret_cast<qxWord>(Str("abc"));
    vscmTB.toString(&word, nullptr, emit, &text);
    EXPECT_EQ(text, "abc");
    text.clear();
    word = reinterpret_cast<qxWord>(N(3));
    vscmTB.toString(&word, nullptr, emit, &text);
    EXPECT_EQ(text, "3");
    // A text reads back as the value of its statement, through the parser.
    EXPECT_EQ(vscmEvalCatch([] { vscmTB.fromString("1", nullptr); }).tag, qxExPreCond);
    static std::string parsed;
    vscmParseLineProcV = [](const char* line, vscmSexp) {
        parsed = line;
        return N(5);
    };
    qxWord five = 5;
    qxTypeConvert(qxIntVT, vscmVT, &five);
    vscmParseLineProcV = nullptr;
    EXPECT_EQ(parsed, "5;");
    EXPECT_EQ(Num(reinterpret_cast<vscmSexp>(qxTypeReturnDataV)), 5);
}

namespace {

// What a run of a script saw at its checks: the calls counted at each
// interrupt poll and the value of the global "ticks" then, the message it
// ended with, and the global "deepest".
struct CheckTrace {
    std::vector<long> calls;
    std::vector<long> ticks;
    int number = 0;
    double deepest = 0;
};

std::vector<long> pollCalls, pollTicks;

int recordPoll() {
    pollCalls.push_back(vscmEvalCallsV);
    vscmSexp t = vscmSymbolValue(S("ticks"));
    pollTicks.push_back(vscmTypeOf(t) == vscmTypeFlonum ? long(t->a.num) : long(t->b.word));
    return pollCalls.size() >= 6 ? 1 : 0;
}

// A native procedure of two values whose value is the depth it is called at.
vscmSexp depthOf(vscmSexp, vscmSexp) {
    return vscmFlocons(vscmEvalDepthV);
}

CheckTrace traceRun(int resolve, const char* text, bool interrupt) {
    vscm_ResolveOnV = resolve;
    pollCalls.clear();
    pollTicks.clear();
    vscmParseLine("ticks := 0; deepest := 0;", nullptr);
    if (interrupt) vscmRegisterInterruptProc(recordPoll);
    vscmEvalStepsV = 0;   // both runs start a round of 1000 steps alike
    CheckTrace trace;
    trace.number = vscmEvalCatch([&] { vscmParseLine(text, nullptr); }).number;
    vscmRegisterInterruptProc(nullptr);
    vscm_ResolveOnV = 1;
    trace.calls = pollCalls;
    trace.ticks = pollTicks;
    trace.deepest = Num(vscmSymbolValue(S("deepest")));
    return trace;
}

}  // namespace

// The interrupt polls and the "max_stack" check come at the same steps
// with the direct native calls, the remembered lookups and the resolved
// loops and "if" statements as without them: loops that call natives and
// procedures or only add, loops whose operators are rebound between runs
// (inline arithmetic or a native that sees the depth), recursions.
TEST_F(vscmCallbackTest, ChecksAtTheSameStepsInBothModes) {
    // The arithmetic that resolved loops do inline.
    vscmInitSubr("n_add", vscmTypeSubr2, vscmFnOf(vscmAdd));
    vscmInitSubr("n_sub", vscmTypeSubr2, vscmFnOf(vscmSub));
    vscmInitSubr("n_mul", vscmTypeSubr2, vscmFnOf(vscmMul));
    vscmInitSubr("n_lt", vscmTypeSubr2, vscmFnOf(vscmLt));
    vscmInitSubr("n_depth", vscmTypeSubr2, vscmFnOf(depthOf));
    vscmParseLine(
        "function bump(s) return scale(text_and_int(s, 1), 2);"
        "function spin() while (TRUE) { ticks = t_add(ticks, 1); same(bump(concat(\"a\", \"b\"))); }"
        "function tally() {"
        "    i := 0;"
        "    while (TRUE) { i = n_add(i, 1); if (n_lt(i, 0)) i = 0; { ticks = n_add(ticks, 1); i = n_mul(i, 1); } }"
        "}"
        "function fibo(n) {"
        "    if (n_lt(n, 2)) return n;"
        "    ticks = n_add(ticks, 1);"
        "    return n_add(fibo(n_sub(n, 1)), fibo(n_sub(n, 2)));"
        "}"
        "function rounds() {"
        "    k := 1; j := 0; p := 0; mstep := n_mul; astep := n_add;"
        "    while (TRUE) {"
        "        ticks = n_add(ticks, k); i := 0;"
        "        while (n_lt(i, 10)) { i = n_add(i, 1); k = n_mul(k, 1); i = n_sub(i, 0.5); }"
        "        while (n_lt(i, 20)) { i = n_add(i, 1); j = n_add(i, 1); i = n_sub(i, 0.5); }"
        "        while (n_lt(i, 30)) { i = n_add(i, 1); k = mstep(k, 1); i = n_sub(i, 0.5); }"
        "        while (n_lt(i, 40)) i = astep(i, 0.5);"
        "        p = n_sub(1, p);"
        "        if (n_lt(p, 1)) { mstep = n_mul; astep = n_add; } else { mstep = n_depth; astep = t_add; }"
        "    }"
        "}"
        "function down(n) {"
        "    deepest = n;"
        "    if (t_lt(n, 1)) return 0;"
        "    return t_add(scale(1, 1), down(t_sub(n, 1)));"
        "}",
        nullptr);
    vscmSexp pk = vscmRegisterPackage("stepk");
    vscmGcGuard keepPk(&pk);
    vscmRegisterCallback(pk, &rows[0]);   // scale
    vscmParseLine("function inc(n) t_add(n, 1);", pk);
    vscmParseLine("function members() while (TRUE) { stepk.scale(ticks, 2); ticks = stepk.inc(ticks); }", nullptr);
    for (const char* loop : {"spin();", "while (TRUE) { scale(ticks, 2); ticks = t_add(ticks, 1); }", "tally();",
                             "fibo(40);", "rounds();", "members();"}) {
        CheckTrace on = traceRun(1, loop, true);
        CheckTrace off = traceRun(0, loop, true);
        EXPECT_EQ(on.number, KESTREL_INTERRUPTED) << loop;
        ASSERT_EQ(on.calls.size(), 6u) << loop;
        EXPECT_GT(on.ticks.back(), on.ticks.front()) << loop;
        EXPECT_EQ(on.calls, off.calls) << loop;
        EXPECT_EQ(on.ticks, off.ticks) << loop;
    }
    qxWord limit = 300;
    vscmChangePreference("max_stack", &limit);
    CheckTrace on = traceRun(1, "down(100000);", false);
    CheckTrace off = traceRun(0, "down(100000);", false);
    limit = 30000;
    vscmChangePreference("max_stack", &limit);
    EXPECT_EQ(on.number, KESTREL_MAX_STACK);
    EXPECT_EQ(off.number, KESTREL_MAX_STACK);
    EXPECT_GT(on.deepest, 0);
    EXPECT_EQ(on.deepest, off.deepest);
}
