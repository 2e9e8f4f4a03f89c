// The frame-stack evaluator: the same answers as the recursive evaluator
// on scripts, its intended differences, the while rewrite, frames and
// tail calls, "max_stack", interruption, exits through native code, the
// collector hook of the saved stacks, switching, and the stack guard.

#include "vscmEvalStackTestUtil.h"

#include "vscmEnv.h"
#include "vscmList.h"
#include "vscmPkg.h"

#include "qxTestProbe.h"

#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

vscmSexp eval(vscmSexp tree) {
    return vscmEval(tree, nullptr);
}

// Collections done by t_gc.
int collections;

// A count of steps for the tests, cut down when every step collects
// (QX_VSCM_GCALWAYS): that run checks the roots, not the depths.
int scaled(int n) {
    return vscmGcAlwaysV && n > 200 ? 200 : n;
}

// t_gc (): collects now; nil.
vscmSexp tGc() {
    int before = vscmSemiIndexV;
    vscmGc(0);
    if (vscmSemiIndexV != before) collections++;
    return nullptr;
}

// t_frames (): the frames of the current run.
vscmSexp tFrames() {
    return vscmFlocons(vscmEvalStackDepth());
}

// t_frames_are (n): TRUE when the current run has n frames.
vscmSexp tFramesAre(vscmSexp n) {
    return vscmBool(vscmEvalStackDepth() == vscmSexpToInt(n));
}

// t_stacks (): the debugger's copy of the saved stacks, as they are now.
vscmSexp tStacks() {
    return vscmEvalStack_StackList(vscmEvalStackSavedV);
}

// t_calls (): the evaluations counted so far (the timing note's calls).
vscmSexp tCalls() {
    return vscmFlocons(double(vscmEvalCallsV));
}

// t_call (f): applies f to no arguments from native code.
vscmSexp tCall(vscmSexp f) {
    return vscmApply(f, nullptr);
}

void addTestBuiltins() {
    vscmInitSubr("t_gc", vscmTypeSubr0, vscmFnOf(tGc));
    vscmInitSubr("t_frames", vscmTypeSubr0, vscmFnOf(tFrames));
    vscmInitSubr("t_frames_are", vscmTypeSubr1, vscmFnOf(tFramesAre));
    vscmInitSubr("t_stacks", vscmTypeSubr0, vscmFnOf(tStacks));
    vscmInitSubr("t_call", vscmTypeSubr1, vscmFnOf(tCall));
    vscmInitSubr("t_calls", vscmTypeSubr0, vscmFnOf(tCalls));
}

// Starts an interpreter with the test builtins and the global "big", a
// count of the parity scripts' loops.
void startWith(bool flat) {
    vscmStackTestStart(flat);
    addTestBuiltins();
    vscmDefvar(S("big"), N(scaled(20000)), nullptr);
    collections = 0;
}

// The outcomes of scripts under one evaluator, each started fresh.
std::vector<std::string> outcomes(bool flat, const std::vector<const char*>& scripts) {
    startWith(flat);
    EXPECT_EQ(vscmEvalRecursiveV, flat ? 0 : 1);
    std::vector<std::string> out;
    for (const char* s : scripts) out.push_back(vscmStackTestRun(s));
    vscmStackTestStop();
    return out;
}

class vscmFlat : public ::testing::Test {
protected:
    void SetUp() override { startWith(true); }
    void TearDown() override {
        vscmStackTestStop();
    }
};

vscmSexp falseYesNo() {
    return vscm_TypespecMake(qxYesNoVT, 0);
}

}  // namespace

/*
 * Scripts give the same values, the same output and the same error numbers
 * under both evaluators.  Error locations may differ (the frame-stack
 * evaluator locates unlocated errors at its current frame), so they are
 * left out here.
 */
TEST(vscmEvalStack, BothEvaluatorsAgree) {
    const std::vector<const char*> scripts = {
        "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } fib(big > 1000 ? 15 : 8);",
        "function fact(n) if (n < 2) 1; else n * fact(n - 1);; fact(10);",
        "function maker(g) return func(w) list(g, w);; hi := maker(`hi); hi(`there);",
        "function counter() { st := 0; return func() st = st + 1;; } c := counter(); c(); c(); c();",
        "s := 0; for (i := 0; i < 10; i += 1) { if (i == 3) continue; if (i == 8) break; s += i; } s;",
        "n := 0; while (n < 5) n += 1; m := n; while (n < 10) n += 2; list(m, n);",
        "t := nil; for (i := 0; i < 3; i += 1) for (j := 0; j < 3; j += 1) { if (j == 2) break; "
        "t = cons(list(i, j), t); } t;",
        "iterator upto(k) { for (j := 0; j < k; j += 1) iterate(j); } acc := nil; "
        "foreach (v; upto(5)) { if (v == 1) continue; if (v == 4) break; acc = cons(v, acc); } acc;",
        "function first(x) { while (TRUE) { while (TRUE) return x; } } first(`deep);",
        "r := nil; catch (`boom) throw(`boom); exception r = `caught; r;",
        "lg := nil; catch (`x) { unwind_protect throw(`x); cleanup lg = cons(`clean, lg); } "
        "exception lg = cons(`handled, lg); lg;",
        "function leave() { unwind_protect return `returned; cleanup 0; } leave();",
        "function guarded() { catch (`inside) { throw(`inside); 1; } exception return `handled; } guarded();",
        "catch (`a) { catch (`b) throw(`b); exception throw(`a); } exception `rethrown;",
        "package pk(a, f) { a := 1; b := 2; f := func() b;; } list(pk.a, pk.f(), isbound(`b, pk));",
        "function sub2(a, b) a - b;; apply(sub2, list(5, 2));",
        "apply(list, list(1, 2, 3));",
        "eval_string(\"q := 4; q * q;\", nil);",
        "x := list(1, 2, 3); x[1] = `two; x;",
        "s := \"\"; for (i := 0; i < 5; i += 1) s = string_append(s, \"ab\"); list(s, string_length(s));",
        "list(TRUE && 5, FALSE || `x, nil && `last, FALSE ? `yes : `no, !nil);",
        "v := make_vector(3, 0); v[2] = `z; v;",
        "function rest(args...) args; list(rest(), rest(1, 2));",
        "nosuch + 1;",
        "car(5);",
        "f := func(a, b) a;; f(1);",
        "y := 5; y(1);",
        "throw(`nobody);",
        "error(\"bad\", 3);",
        "function down(n) if (n < 1) 0; else 1 + down(n - 1);; down(300);",
        "function tail(n) if (n < 1) `done; else tail(n - 1);; tail(big);",
        "k := 0; while (TRUE) { k += 1; if (k > big / 8) break; } k;",
    };
    std::vector<std::string> rec = outcomes(false, scripts);
    std::vector<std::string> flat = outcomes(true, scripts);
    ASSERT_EQ(rec.size(), flat.size());
    for (size_t i = 0; i < scripts.size(); i++) {
        std::string r = rec[i].substr(0, rec[i].find(" at "));
        std::string f = flat[i].substr(0, flat[i].find(" at "));
        EXPECT_EQ(r, f) << scripts[i];
    }
    EXPECT_EQ(rec[0], vscmGcAlwaysV ? "21" : "610");
    EXPECT_EQ(rec.back(), vscmGcAlwaysV ? "26" : "2501");
}

/*
 * The intended differences: "&&" and "||" without operands give nil, and
 * the false operand that stops "&&" is itself the value.
 */
TEST(vscmEvalStack, DocumentedDifferences) {
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "frame-stack" : "recursive");
        startWith(flat);
        vscmSexp noFalse = flat ? nullptr : vscmTrue();
        EXPECT_EQ(eval(V({K(vscmPrimAnd)})), noFalse);
        EXPECT_EQ(eval(V({K(vscmPrimOr)})), noFalse);
        vscmGcVar typed(falseYesNo());
        vscmSexp stop = eval(V({K(vscmPrimAnd), typed.v, N(1)}));
        EXPECT_EQ(stop, flat ? typed.v : vscmFalse());
        // "||" gives the deciding value itself under both.
        EXPECT_EQ(Num(eval(V({K(vscmPrimOr), typed.v, N(4), N(5)}))), 4);
        vscmStackTestStop();
    }
}

TEST_F(vscmFlat, TruthOfIf) {
    // Each test value is made just before its evaluation: a collection
    // inside one evaluation moves cells that nothing here roots.
    struct {
        vscmSexp (*test)();
        double want;
    } cases[] = {
        {falseYesNo, 2},
        {[] { return vscm_TypespecMake(qxTrueFalseVT, 0); }, 2},
        {[] { return vscm_TypespecMake(qxOnOffVT, 1); }, 1},
        {[] { return N(0); }, 1},
        {[]() -> vscmSexp { return nullptr; }, 1},
        {vscmFalse, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Num(eval(V({K(vscmPrimIf), c.test(), N(1), N(2)}))), c.want);
    }
    EXPECT_EQ(eval(V({K(vscmPrimIf), vscmFalse(), N(1)})), nullptr);
}

/*
 * A while loop run once is an "if" form for good: (if COND (sequence BODY...
 * FORM)), the body's sequence spliced in; the recursive evaluator runs the
 * rewritten tree the same way.
 */
TEST_F(vscmFlat, WhileIsRewrittenInPlace) {
    eval(V({K(vscmPrimDefine), S("i"), N(0)}));
    vscmGcVar step(V({K(vscmPrimAssign), S("i"), V({F("add"), S("i"), N(1)})}));
    vscmGcVar loop(V({K(vscmPrimWhile), V({F("lt"), S("i"), N(3)}), V({K(vscmPrimSequence), step.v, N(7)})}));
    EXPECT_EQ(eval(loop.v), nullptr);
    EXPECT_EQ(Num(vscmSymbolValue(S("i"))), 3);
    ASSERT_EQ(vscmVectorLength(loop.v), 3);
    vscmSexp* el = vscmVectorElems(loop.v);
    EXPECT_EQ(el[0], K(vscmPrimIf));
    ASSERT_EQ(vscmTypeOf(el[2]), vscmTypeVector);
    ASSERT_EQ(vscmVectorLength(el[2]), 4);
    EXPECT_EQ(vscmVectorElems(el[2])[0], K(vscmPrimSequence));
    EXPECT_EQ(vscmVectorElems(el[2])[3], loop.v);
    // Back on the recursive evaluator, the rewritten loop loops the same.
    eval(V({F("flat_eval"), vscmFalse()}));
    eval(V({K(vscmPrimAssign), S("i"), N(-2)}));
    ASSERT_EQ(vscmEvalRecursiveV, 1);
    EXPECT_EQ(eval(loop.v), nullptr);
    EXPECT_EQ(Num(vscmSymbolValue(S("i"))), 3);
    // A loop without a body, and one of several bodies.
    vscmGcVar bare(V({K(vscmPrimWhile), vscmFalse()}));
    EXPECT_EQ(eval(bare.v), nullptr);
    eval(V({F("flat_eval"), vscmTrue()}));
    eval(nullptr);
    EXPECT_EQ(eval(bare.v), nullptr);
    EXPECT_EQ(vscmVectorLength(vscmVectorElems(bare.v)[2]), 2);
    eval(V({K(vscmPrimAssign), S("i"), N(0)}));
    vscmGcVar two(V({K(vscmPrimWhile), V({F("lt"), S("i"), N(2)}), step.v, N(1)}));
    eval(two.v);
    EXPECT_EQ(Num(vscmSymbolValue(S("i"))), 2);
    EXPECT_EQ(vscmVectorLength(vscmVectorElems(two.v)[2]), 4);
}

/*
 * Tail calls reuse or drop their frame: a closure calling itself in tail
 * position a million times stays within a few frames, far below
 * "max_stack"; so do the loops.
 */
TEST_F(vscmFlat, TailCallsRunInConstantStack) {
    // The frames seen at the bottom do not depend on the depth.
    vscmStackTestValue("function loop(n) if (n < 1) t_frames(); else loop(n - 1);;"
                       "function via(n) { 0; FALSE || (TRUE && (n < 1 ? t_frames() : via(n - 1))); }"
                       "function spin(k) { m := 0; d := 0; while (m < k) { m += 1; d = t_frames(); } d; }");
    // A million calls; a hundred thousand when every cell is a heap block of
    // its own (QX_PURIFY), where a frame per call shows as plainly.
    std::string n = std::to_string(scaled(getenv("QX_PURIFY") != nullptr ? 100000 : 1000000));
    EXPECT_EQ(vscmStackTestValue(("list(0, loop(" + n + "));").c_str()), vscmStackTestValue("list(0, loop(3));"));
    EXPECT_EQ(vscmStackTestValue(("list(0, via(" + n + "));").c_str()), vscmStackTestValue("list(0, via(3));"));
    EXPECT_EQ(vscmStackTestValue(("list(0, spin(" + n + "));").c_str()), vscmStackTestValue("list(0, spin(3));"));
    EXPECT_EQ(vscmStackTestValue("list(0, spin(3));"), "`(0 5)");
    EXPECT_EQ(vscmEvalStackTopV, nullptr);
    EXPECT_EQ(vscmEvalStackRuns(), 0);
}

/*
 * "max_stack" counts the frames of the current run, checked every 1000
 * steps: a non-tail recursion 20 deep that is still pending at a check
 * fails with a limit of 10.
 */
TEST_F(vscmFlat, MaxStackCountsFrames) {
    vscmStackTestValue("function spin() { c := 0; while (c < 400) c += 1; 0; } "
                       "function down(n) if (n < 1) spin(); else 1 + down(n - 1);;"
                       "function back(n) { if (n < 1) return spin(); return 1 + back(n - 1); }");
    qxWord limit = 10;
    vscmChangePreference("max_stack", &limit);
    EXPECT_EQ(vscmStackTestRun("down(2);"), "2");
    EXPECT_EQ(vscmStackTestRun("down(20);").substr(0, 10), "error 4321");
    // A procedure whose body returns counts its frames too: its "return"
    // waits in a frame of the same run.
    EXPECT_EQ(vscmStackTestRun("back(1);"), "1");
    EXPECT_EQ(vscmStackTestRun("back(20);").substr(0, 10), "error 4321");
    limit = 30000;
    vscmChangePreference("max_stack", &limit);
    EXPECT_EQ(vscmStackTestRun("down(20);"), "20");
    if (!vscmGcAlwaysV) {
        EXPECT_EQ(vscmStackTestRun("down(20000);").substr(0, 10), "error 4321");
    }
    EXPECT_EQ(vscmEvalStackRuns(), 0);
    EXPECT_EQ(vscmEvalStackTopV, nullptr);
    EXPECT_EQ(vscmEvalStackSavedV->b.sexp, nullptr);
}

// The processor time of statements that must not fail, in seconds.
static double cpuSecondsOf(const char* source) {
    struct timespec a, b;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    std::string value = vscmStackTestRun(source);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    EXPECT_EQ(value.find("error"), std::string::npos) << value;
    return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
}

/*
 * A non-tail recursion costs the same per level however deep it goes
 * once "max_stack" allows it: ten times the depth takes about ten times
 * the processor time (the limit 20 leaves room for a loaded machine and
 * the collector).
 */
TEST_F(vscmFlat, DeepRecursionCostsLinearTime) {
    if (vscmGcAlwaysV) GTEST_SKIP() << "every step collects: a test of the roots, not of the cost";
    qxWord huge = 100000000;
    vscmChangePreference("max_stack", &huge);
    vscmStackTestValue("function down(n) { if (n == 0) return 0; return 1 + down(n - 1); }");
    EXPECT_EQ(vscmStackTestRun("down(100000);"), "100000");
    double shallow = cpuSecondsOf("down(10000);");
    double deep = cpuSecondsOf("down(100000);");
    EXPECT_LT(deep, 20 * shallow) << "10k: " << shallow << " s, 100k: " << deep << " s";
    EXPECT_EQ(vscmEvalStackTopV, nullptr);
    EXPECT_EQ(vscmEvalStackRuns(), 0);
}

// An unbound variable is located at the form of the top frame.
TEST_F(vscmFlat, UnboundVariableAtTheTopFrame) {
    vscmFilenameV = vscmMemStoreFilename("unbound.ks");
    vscmLineNumberV = 7;
    vscmSexp form = V({F("add"), N(1), S("nosuch")});
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    vscmGcVar keep(V({K(vscmPrimSequence), N(0), form}));
    vscmEvalFailure f = vscmEvalCatch([&] { eval(keep.v); });
    EXPECT_EQ(f.number, KESTREL_UNBOUND);
    EXPECT_EQ(f.location, "unbound.ks, line 7");
    EXPECT_NE(f.text.find("nosuch"), std::string::npos);
    // Not applicable, and the wrong number of operands.
    EXPECT_EQ(vscmEvalErr(V({N(1), N(2)})), KESTREL_NOT_APPLICABLE);
    EXPECT_EQ(vscmEvalErr(V({})), KESTREL_NOT_APPLICABLE);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimIf), N(1)})), KESTREL_ARG_COUNT);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimCatch), K(vscmPrimIf), N(1)})), KESTREL_BAD_EXIT_KEY);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimAddress), N(1)})), KESTREL_ADDRESS_NOT_SYMBOL);
    EXPECT_EQ(vscmEvalErr(V({F("load"), N(1)})), KESTREL_LOAD_NOT_STRING);
}

// Only an interrupt answer of exactly 1 aborts.
TEST_F(vscmFlat, Interruption) {
    static int polls;
    polls = 0;
    vscmRegisterInterruptProc([] { return ++polls < 3 ? 2 : 1; });
    vscmSexp forever = V({K(vscmPrimWhile), vscmTrue(), N(1)});
    EXPECT_EQ(vscmEvalErr(forever), KESTREL_INTERRUPTED);
    EXPECT_EQ(polls, 3);
    vscmRegisterInterruptProc(nullptr);
    EXPECT_EQ(vscmStackTestValue("1 + 2;"), "3");
}

/*
 * Exits find their catch whether they stay inside the evaluator or leave
 * through native code (t_call applies a closure with vscmApply, so the exit
 * is thrown through it); escaped exits become failures.
 */
TEST_F(vscmFlat, ExitsThroughNativeCode) {
    vscmSexp breaking =
        V({K(vscmPrimCatch), K(vscmPrimBreak),
           V({K(vscmPrimSequence), V({F("t_call"), V({K(vscmPrimLambda), nullptr, V({K(vscmPrimBreak)})})}), N(1)})});
    EXPECT_EQ(eval(breaking), nullptr);
    vscmSexp returning =
        V({K(vscmPrimCatch), K(vscmPrimReturn),
           V({K(vscmPrimSequence), V({F("t_call"), V({K(vscmPrimLambda), nullptr, V({K(vscmPrimReturn), N(7)})})}),
              N(1)})});
    EXPECT_EQ(Num(eval(returning)), 7);
    EXPECT_EQ(vscmReturnValueV, nullptr);
    // A return through "apply" of the return cell, and a catch of break
    // that lets a return through.
    EXPECT_EQ(Num(eval(V(
                  {K(vscmPrimCatch), K(vscmPrimReturn), V({K(vscmPrimApply), F("return"), vscmCons(N(5), nullptr)})}))),
              5);
    vscmSexp nested =
        V({K(vscmPrimCatch), K(vscmPrimReturn),
           V({K(vscmPrimSequence), V({K(vscmPrimCatch), K(vscmPrimBreak), V({K(vscmPrimReturn), N(6)})}), N(0)})});
    EXPECT_EQ(Num(eval(nested)), 6);
    vscmFilenameV = vscmMemStoreFilename("exit.ks");
    vscmLineNumberV = 5;
    vscmSexp lone = V({K(vscmPrimBreak)});
    vscmSexp native = V({F("t_call"), V({K(vscmPrimLambda), nullptr, V({K(vscmPrimContinue)})})});
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    vscmGcVar keep(native);
    vscmEvalFailure f = vscmEvalCatch([&] { eval(lone); });
    EXPECT_EQ(f.tag, qxExFailed);
    EXPECT_EQ(f.number, KESTREL_BREAK);
    EXPECT_EQ(f.location, "exit.ks, line 5");
    f = vscmEvalCatch([&] { eval(keep.v); });
    EXPECT_EQ(f.number, KESTREL_CONTINUE);
    EXPECT_FALSE(f.text.empty());
    EXPECT_EQ(vscmEvalStackRuns(), 0);
    // Unprotected, the exit keeps its tag.
    f = vscmEvalCatch([] { vscmUnprotectedEval(V({K(vscmPrimBreak)}), nullptr); });
    EXPECT_EQ(f.tag, vscmExBreak);
}

/*
 * The exception forms: the handler and the cleanup see the caught error;
 * failing handlers chain it; exits pass "unwind" without the cleanup.
 */
TEST_F(vscmFlat, ExceptionForms) {
    static int seen;
    vscmInitSubr("t_seen", vscmTypeSubr0, vscmFnOf(+[]() -> vscmSexp {
                     seen = vscmErrObjectV != nullptr ? vscmErrObjectV->number : -1;
                     return N(vscmErrTagV);
                 }));
    vscmSexp failure = vscm_TypespecMake(qxIntVT, 2);
    vscmFailureV = failure;
    vscmGcGuard keepFailure(&vscmFailureV);
    vscmDefvar(S("FAILURE"), failure, nullptr);
    EXPECT_EQ(Num(eval(V({K(vscmPrimCatchexc), S("FAILURE"), S("not_defined"), V({F("t_seen")})}))), qxExFailed);
    EXPECT_EQ(seen, KESTREL_UNBOUND);
    EXPECT_EQ(vscmErrObjectV, nullptr);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimCatchexc), N(1), N(2), N(3)})), KESTREL_BAD_EXCEPTION_SPEC);
    // A failing handler: its error first, the caught one behind.
    qxErr* chain = nullptr;
    qxExTry(
        qxExAll,
        [&] {
            eval(V({K(vscmPrimCatchexc), S("FAILURE"), S("first_unbound"), S("second_unbound")}));
        },
        [&] {
            chain = qxExErrV;
            qxExErrV = nullptr;
        });
    ASSERT_NE(chain, nullptr);
    EXPECT_NE(std::string(chain->text).find("second_unbound"), std::string::npos);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_NE(std::string(chain->next->text).find("first_unbound"), std::string::npos);
    qxErrDestroy(chain);
    // "unwind": the cleanup after a failure sees it, then the failure goes on.
    seen = 0;
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimUnwind), S("unbound_here"), V({F("t_seen")})})), KESTREL_UNBOUND);
    EXPECT_EQ(seen, KESTREL_UNBOUND);
    EXPECT_EQ(Num(eval(V({K(vscmPrimUnwind), N(1), N(2)}))), 2);
    seen = 0;
    vscmSexp exits = V(
        {K(vscmPrimCatch), K(vscmPrimReturn), V({K(vscmPrimUnwind), V({K(vscmPrimReturn), N(4)}), V({F("t_seen")})})});
    EXPECT_EQ(Num(eval(exits)), 4);
    EXPECT_EQ(seen, 0);
    // An exit leaving a handler drops the caught error.
    vscmSexp exitFromHandler =
        V({K(vscmPrimCatch), K(vscmPrimReturn),
           V({K(vscmPrimCatchexc), S("FAILURE"), S("not_defined"), V({K(vscmPrimReturn), N(9)})})});
    EXPECT_EQ(Num(eval(exitFromHandler)), 9);
    EXPECT_EQ(vscmErrObjectV, nullptr);
    EXPECT_EQ(vscmEvalStackRuns(), 0);
}

/*
 * The collector runs inside a run: values held by frames (call arguments,
 * the procedure of "apply", the environment of "package"), the registers
 * and the entries of nested runs are relocated.  t_gc collects in the
 * middle of each.
 */
TEST_F(vscmFlat, CollectionsInsideARun) {
    const struct {
        const char* script;
        const char* want;
    } cases[] = {
        {"list(cons(1, 2), t_gc(), cons(3, 4));", "`((1 . 2) nil (3 . 4))"},
        {"cons(cons(1, 2), t_gc());", "`((1 . 2))"},
        {"pair := func(a, b) list(a, b);; apply(pair, list(t_gc(), cons(5, 6)));", "`(nil (5 . 6))"},
        {"package pg(a) { a := cons(1, 2); t_gc(); } pg.a;", "`(1 . 2)"},
        {"function g(x) { t_gc(); return list(x, x); } g(cons(5, 6));", "`((5 . 6) (5 . 6))"},
        {"catch (list(`a, `b)) { t_gc(); throw(`b); } exception list(`caught, cons(7, 8));",
         "`(caught (7 . 8))"},
        {"h := func(n) { acc := nil; while (n > 0) { acc = cons(n, acc); t_gc(); n -= 1; } acc; }; h(3);",
         "`(1 2 3)"},
        {"unwind_protect cons(1, t_gc()); cleanup list(2, t_gc());", "`(2 nil)"},
    };
    for (const auto& c : cases) {
        int before = collections;
        EXPECT_EQ(vscmStackTestValue(c.script), c.want) << c.script;
        EXPECT_GT(collections, before) << c.script;
    }
}

/*
 * A call of a native procedure on variables is applied without a frame;
 * a variable hook that collects while the operands are looked up (each
 * lookup passes the hook frame) leaves the values looked up before it
 * relocated.
 */
TEST_F(vscmFlat, QuickCallsKeepTheirOperands) {
    auto get = [](qxWord, const char*, vscmSexp*) {
        tGc();
        return 0;
    };
    vscmGcVar env(vscmExtendEnv(vscmCons(vscmCons(N(1), N(2)), vscmCons(vscmCons(N(3), N(4)), nullptr)),
                                vscmCons(S("a"), vscmCons(S("b"), nullptr)), nullptr));
    env = vscmAddVariableHook(env, get, nullptr, 0, "collecting");
    int before = collections;
    vscmSexp v = vscmEval(V({F("list"), S("a"), S("b"), S("a")}), env);
    EXPECT_STREQ(vscmSexpToString(v), "`((1 . 2) (3 . 4) (1 . 2))");
    EXPECT_GE(collections, before + 3);
    v = vscmEval(V({F("cons"), S("b"), S("a")}), env);
    EXPECT_STREQ(vscmSexpToString(v), "`((3 . 4) 1 . 2)");
    // An unbound operand goes the general way, which names the call.
    vscmFilenameV = vscmMemStoreFilename("quick.ks");
    vscmLineNumberV = 3;
    vscmSexp call = V({F("cons"), S("a"), S("unbound_operand")});
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    vscmEvalFailure f = vscmEvalCatch([&] { vscmEval(call, env); });
    EXPECT_EQ(f.number, KESTREL_UNBOUND);
    EXPECT_EQ(f.location, "quick.ks, line 3");
    vscmSexp frames = vscmDbgGetErrInfo()->b.sexp->a.sexp;
    ASSERT_EQ(vscmIlength(frames), 1);
    EXPECT_EQ(vscmListIRef(vscmListIRef(frames, 0), 2), F("cons"));
}

/*
 * An assignment or definition whose value, an "if" whose test, or a call
 * whose operand is a constant, a variable or a native call on such
 * operands takes it at once, its own frame still in place (a native call
 * sees it, as do errors); values behind a hook frame go the general way,
 * and survive the hook's collections.
 */
TEST_F(vscmFlat, PlainValuesTakenAtOnce) {
    const struct {
        const char* script;
        const char* want;
    } cases[] = {
        {"x := 1; x = x + 2; x;", "3"},
        {"l := nil; l = cons(1, l); l = cons(2, l); l;", "`(2 1)"},
        {"f := func(a) { b := a; b = b * 2; c := `k; list(b, c); }; f(4);", "`(8 k)"},
        {"t_frames();", "0"},
        {"x := t_frames(); x;", "2"},
        {"f := func() { y := 0; y = t_frames(); y; }; f();", "2"},
        {"if (t_frames_are(1)) 1; else 2;", "1"},
        {"list(t_frames(), cons(t_frames(), 2), 3);", "`(1 (2 . 2) 3)"},
        {"n := 0; while (n < 3) n += 1; if (n) n * 2;", "6"},
    };
    for (const auto& c : cases) EXPECT_EQ(vscmStackTestValue(c.script), c.want) << c.script;

    auto get = [](qxWord, const char*, vscmSexp*) {
        tGc();
        return 0;
    };
    vscmGcVar env(vscmExtendEnv(vscmCons(vscmCons(N(1), N(2)), nullptr), vscmCons(S("a"), nullptr), nullptr));
    env = vscmAddVariableHook(env, get, nullptr, 0, "collecting");
    int before = collections;
    vscmEval(V({F("="), S("a"), V({F("cons"), S("a"), S("a")})}), env);
    EXPECT_STREQ(vscmSexpToString(vscmEval(S("a"), env)), "`((1 . 2) 1 . 2)");
    EXPECT_GE(collections, before + 3);
}

/*
 * A loop's rounds are taken without passing through the main loop while
 * their steps are plain; what scripts see is what the general way gives:
 * values, exits, the frames a native call sees, the evaluations counted,
 * and the frames saved with an error.
 */
TEST_F(vscmFlat, LoopsSeeTheGeneralWay) {
    const struct {
        const char* script;
        const char* want;
    } cases[] = {
        {"c := t_calls(); n := 0; s := 0; while (n < 5) { s += n; n += 1; } list(s, n, t_calls() - c);",
         "`(10 5 43)"},
        {"c := t_calls(); i := 0; t := 0; while (i < 3) { j := 0; while (j < 4) { t += j; j += 1; } i += 1; }"
         " list(t, t_calls() - c);",
         "`(18 117)"},
        {"n := 0; f := nil; g := 0; while (n < 2) { f = cons(t_frames(), f); n += 1; g = t_frames() + 10 * n; }"
         " list(f, g, t_frames());",
         "`((4 4) 24 1)"},
        {"c := t_calls(); n := 0; s := 0; while (TRUE) { n += 1; if (n > 5) break; if (n == 2) continue; s += n; }"
         " list(n, s, t_calls() - c);",
         "`(6 13 75)"},
        {"n := 0; while (TRUE) { n += 1; break; n = 10; } n;", "1"},
        {"function f() { k := 0; while (k < 10) { k += 1; if (k == 3) return k * 10; } -1; } list(f(), f());",
         "`(30 30)"},
        {"c := t_calls(); n := 0; while (n < 3) { n; n += 1; 7; } list(n, t_calls() - c);", "`(3 22)"},
        {"c := t_calls(); g := func(a) a + 1;; n := 0; m := nil; while (n < 3) { n = g(n); m = cons(t_frames(), m); }"
         " list(n, m, t_calls() - c);",
         "`(3 (4 4 4) 37)"},
        {"h := func(k) { acc := nil; while (k > 0) { acc = cons(k, acc); k -= 1; } acc; }; h(4);", "`(1 2 3 4)"},
    };
    for (const auto& c : cases) EXPECT_EQ(vscmStackTestValue(c.script), c.want) << c.script;

    // An error in a loop's body: the frames of the failing statement and
    // of the body's sequence are saved.
    EXPECT_EQ(vscmStackTestRun("n := 0;\nwhile (n < 3) {\n  n += 1;\n  if (n == 2) n = n + \"x\";\n}\n"), "error 4501");
    vscmSexp frames = vscmDbgGetErrInfo()->b.sexp->a.sexp;
    ASSERT_EQ(vscmIlength(frames), 2);
    EXPECT_EQ(vscmVectorElems(vscmListIRef(frames, 0)->a.sexp)[0], K(vscmPrimAssign));
    EXPECT_EQ(vscmVectorElems(vscmListIRef(frames, 1)->a.sexp)[0], K(vscmPrimSequence));
}

/*
 * The saved stacks as the debugger copies them: the current run's stack
 * first, then the stacks of the runs it is nested in; a call frame lists
 * its procedure and the arguments evaluated so far.
 */
TEST_F(vscmFlat, SavedStacks) {
    vscmSexp v = eval(V({F("list"), N(1), V({F("t_stacks")})}));
    ASSERT_EQ(vscmIlength(v), 2);
    vscmSexp stacks = v->b.sexp->a.sexp;
    // The current stack: the call of list, with list and (1) so far; then
    // the stack the top-level run was started on, empty.
    ASSERT_EQ(vscmIlength(stacks), 2);
    vscmSexp frames = stacks->a.sexp;
    ASSERT_EQ(vscmIlength(frames), 1);
    vscmSexp frame = frames->a.sexp;
    ASSERT_EQ(vscmIlength(frame), 5);
    EXPECT_EQ(vscmListIRef(frame, 2), F("list"));
    EXPECT_EQ(Num(vscmListIRef(frame, 3)->a.sexp), 1);
    EXPECT_EQ(Num(vscmListIRef(frame, 4)->a.sexp), 1);   // the tail then
    EXPECT_EQ(stacks->b.sexp->a.sexp, nullptr);
    // A subr's frame lists its arguments so far the same way.
    v = eval(V({F("cons"), N(2), V({F("t_stacks")})}));
    frame = v->b.sexp->a.sexp->a.sexp;
    ASSERT_EQ(vscmIlength(frame), 5);
    EXPECT_EQ(vscmListIRef(frame, 2), F("cons"));
    EXPECT_STREQ(vscmSexpToString(vscmListIRef(frame, 3)), "`(2)");
    EXPECT_STREQ(vscmSexpToString(vscmListIRef(frame, 4)), "`(2)");
    // Inside a procedure with a return, whose body runs in the same run
    // under a frame of its "catch" (not shown): the frames of ":=" and
    // "sequence", then the two calls (that of q turned into an
    // environment-restoring frame, still a call frame); then the empty
    // stack of the top level.
    vscmGcVar deep(vscmParseLine("function q(x) { y := t_stacks(); return y; } list(0, q(TRUE));", nullptr));
    stacks = vscmListIRef(deep.v, 1);
    ASSERT_EQ(vscmIlength(stacks), 2);
    vscmSexp inner = vscmListIRef(stacks, 0);
    ASSERT_EQ(vscmIlength(inner), 4);
    EXPECT_EQ(vscmVectorElems(vscmListIRef(inner, 0)->a.sexp)[0], K(vscmPrimDefine));
    EXPECT_EQ(vscmIlength(vscmListIRef(inner, 0)), 2);
    EXPECT_EQ(vscmVectorElems(vscmListIRef(inner, 1)->a.sexp)[0], K(vscmPrimSequence));
    vscmSexp callOfQ = vscmListIRef(inner, 2);
    ASSERT_EQ(vscmIlength(callOfQ), 5);
    EXPECT_EQ(vscmTypeOf(vscmListIRef(callOfQ, 2)), vscmTypeClosure);
    EXPECT_EQ(vscmListIRef(vscmListIRef(callOfQ, 3), 0), vscmTrue());
    EXPECT_EQ(vscmListIRef(vscmListIRef(inner, 3), 2), F("list"));
    EXPECT_EQ(vscmListIRef(stacks, 1), nullptr);
    EXPECT_EQ(vscmEvalStackSavedV->b.sexp, nullptr);
}

/*
 * "flat_eval" and "debug" ask for a switch that waits for the next
 * top-level evaluation: not while a run is in progress.
 */
TEST_F(vscmFlat, Switching) {
    EXPECT_EQ(vscmStackTestValue("x := flat_eval(FALSE); eval_string(\"2;\", nil); x;"), "TRUE");
    EXPECT_EQ(vscmEvalRecursiveV, 0);
    EXPECT_EQ(vscmStackTestValue("3;"), "3");
    EXPECT_EQ(vscmEvalRecursiveV, 1);
    EXPECT_EQ(vscmTypeOf(F("while")), vscmTypeFsubr);
    EXPECT_EQ(vscmStackTestValue("debug(TRUE);"), "FALSE");
    EXPECT_EQ(vscmEvalRecursiveV, 1);
    EXPECT_EQ(vscmStackTestValue("4;"), "4");
    EXPECT_EQ(vscmEvalRecursiveV, 0);
    EXPECT_EQ(vscmTypeOf(F("while")), vscmTypeSpecialForm);
    EXPECT_EQ(K(vscmPrimWhile)->b.fn, F("while")->b.fn);
    EXPECT_EQ(vscmTypeOf(K(vscmPrimReturn)), vscmTypeSubr1);
    EXPECT_EQ(vscmTypeOf(F("load")), vscmTypeLsubr);
    EXPECT_EQ(vscmTypeOf(F("*application*")), vscmTypeSpecialForm);
}

// Runs nest natively through "unwind_protect" (and "catchexc" and native
// callers): with no depth limit and a 16 MB stack, the stack guard ends a
// runaway recursion with 4321, not a crash.
QX_PROBE(vscmFlatStackGuard) {
    struct rlimit limit = {rlim_t(16) << 20, rlim_t(16) << 20};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) return 2;
    vscmStackTestStart(true);
    qxWord huge = 1000000000;
    vscmChangePreference("max_stack", &huge);
    vscmParseLine("function down(n) { unwind_protect { if (n < 1) return 0; return 1 + down(n - 1); } "
                  "cleanup 0; }", nullptr);
    if (vscmStackTestRun("down(1e9);").substr(0, 10) != "error 4321") return 3;
    if (vscmStackTestRun("down(100);") != "100") return 4;
    if (vscmEvalStackRuns() != 0 || vscmEvalStackTopV != nullptr) return 5;
    vscmStackTestStop();
    return 0;
}

TEST(vscmEvalStackProbe, StackGuard) {
    qxTestProbeResult r = qxRunProbe("vscmFlatStackGuard", {{"QX_BIN_DIR=" + qxTestBinDir()}});
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
}
