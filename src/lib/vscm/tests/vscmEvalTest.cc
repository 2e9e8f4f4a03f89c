// The recursive evaluator: evaluation rules, special forms, exits, the
// exception forms, argument counts, located errors, deep recursion and
// interruption, on trees of cells shaped as the parser builds them.

#include "vscmEvalTestUtil.h"

#include "kestrelMsg.h"
#include "vscmNum.h"
#include "vscmPkg.h"
#include "vscmVector.h"

#include "qxTestProbe.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

vscmSexp falseYesNo() {
    return vscm_TypespecMake(qxYesNoVT, 0);
}

// The value of a tree evaluated in the global environment.
vscmSexp eval(vscmSexp tree) {
    return vscmEval(tree, nullptr);
}

struct FormCase {
    const char* what;
    std::function<vscmSexp()> tree;
    std::function<bool(vscmSexp)> check;
};

bool isNum(vscmSexp x, double d) {
    return vscmTypeOf(x) == vscmTypeFlonum && x->a.num == d;
}

}  // namespace

TEST_F(vscmEvalTest, EvaluationRules) {
    vscmGcVar s(Str("text"));
    EXPECT_EQ(eval(nullptr), nullptr);
    EXPECT_EQ(eval(N(3))->a.num, 3);
    EXPECT_EQ(eval(s.v), s.v);                // strings, pairs ... are their own values
    vscmGcVar pair(vscmCons(N(1), nullptr));
    EXPECT_EQ(eval(pair.v), pair.v);
    EXPECT_EQ(eval(vscmTrue()), vscmTrue());
    vscmDefvar(S("x"), N(42), nullptr);
    EXPECT_EQ(Num(eval(S("x"))), 42);
    // An unbound variable: 4307 without location; as an operator, at the form.
    vscmFilenameV = vscmMemStoreFilename("rules.ks");
    vscmLineNumberV = 12;
    vscmEvalFailure f = vscmEvalCatch([] { eval(S("nowhere")); });
    EXPECT_EQ(f.number, KESTREL_UNBOUND);
    EXPECT_EQ(f.location, "");
    f = vscmEvalCatch([] { eval(V({S("nowhere"), N(1)})); });
    EXPECT_EQ(f.number, KESTREL_UNBOUND);
    EXPECT_EQ(f.location, "rules.ks, line 12");
    EXPECT_NE(f.text.find("nowhere"), std::string::npos);
    // Operators that cannot be applied.
    EXPECT_EQ(vscmEvalErr(V({N(1), N(2)})), KESTREL_NOT_APPLICABLE);
    EXPECT_EQ(vscmEvalErr(V({})), KESTREL_NOT_APPLICABLE);
    EXPECT_EQ(vscmEvalErr(V({vscmTrue()})), KESTREL_NOT_APPLICABLE);
    // A form as operator is evaluated first: ((lambda (a) a) 5).
    EXPECT_EQ(Num(eval(V({V({K(vscmPrimLambda), V({S("a")}), S("a")}), N(5)}))), 5);
}

TEST_F(vscmEvalTest, SpecialForms) {
    vscmDefvar(S("v"), N(7), nullptr);
    vscmInitSubr("t_list", vscmTypeLsubr, vscmFnOf(+[](vscmSexp args) { return args; }));
    const FormCase cases[] = {
        {"quote", [] { return V({K(vscmPrimQuote), S("v")}); }, [](vscmSexp x) { return x == S("v"); }},
        {"if nil is true", [] { return V({K(vscmPrimIf), nullptr, N(1), N(2)}); },
         [](vscmSexp x) { return isNum(x, 1); }},
        {"if 0.0 is true", [] { return V({K(vscmPrimIf), N(0), N(1), N(2)}); }, [](vscmSexp x) { return isNum(x, 1); }},
        {"if FALSE", [] { return V({K(vscmPrimIf), vscmFalse(), N(1), N(2)}); },
         [](vscmSexp x) { return isNum(x, 2); }},
        {"if false yes/no", [] { return V({K(vscmPrimIf), falseYesNo(), N(1), N(2)}); },
         [](vscmSexp x) { return isNum(x, 2); }},
        {"if without else", [] { return V({K(vscmPrimIf), vscmFalse(), N(1)}); },
         [](vscmSexp x) { return x == nullptr; }},
        {"sequence", [] { return V({K(vscmPrimSequence), N(1), N(2), S("v")}); },
         [](vscmSexp x) { return isNum(x, 7); }},
        {"empty sequence", [] { return V({K(vscmPrimSequence)}); }, [](vscmSexp x) { return x == nullptr; }},
        {"&& empty", [] { return V({K(vscmPrimAnd)}); }, [](vscmSexp x) { return x == vscmTrue(); }},
        {"&& last", [] { return V({K(vscmPrimAnd), N(1), S("v")}); }, [](vscmSexp x) { return isNum(x, 7); }},
        {"&& false typespec gives FALSE", [] { return V({K(vscmPrimAnd), falseYesNo(), N(1)}); },
         [](vscmSexp x) { return x == vscmFalse(); }},
        {"|| empty", [] { return V({K(vscmPrimOr)}); }, [](vscmSexp x) { return x == vscmTrue(); }},
        {"|| first true value", [] { return V({K(vscmPrimOr), vscmFalse(), S("v"), N(9)}); },
         [](vscmSexp x) { return isNum(x, 7); }},
        {"|| last", [] { return V({K(vscmPrimOr), vscmFalse(), falseYesNo()}); },
         [](vscmSexp x) { return vscmIsFalse(x) && x != vscmFalse(); }},
        {":= gives the value", [] { return V({K(vscmPrimDefine), S("w"), N(3)}); },
         [](vscmSexp x) { return isNum(x, 3); }},
        {"= gives the value", [] { return V({K(vscmPrimAssign), S("v"), N(8)}); },
         [](vscmSexp x) { return isNum(x, 8); }},
        {"declare", [] { return V({K(vscmPrimDeclare), S("d1"), S("d2")}); }, [](vscmSexp x) { return x == nullptr; }},
        {"address of a global", [] { return V({F("_value"), V({K(vscmPrimAddress), S("v")})}); },
         [](vscmSexp x) { return isNum(x, 8); }},
        {"apply a closure",
         [] {
             return V({K(vscmPrimApply), V({K(vscmPrimLambda), V({S("a"), S("b")}), V({F("t_sub"), S("a"), S("b")})}),
                       V({F("t_list"), N(5), N(2)})});
         },
         [](vscmSexp x) { return isNum(x, 3); }},
        {"apply a subr", [] { return V({K(vscmPrimApply), F("t_add"), vscmCons(N(5), vscmCons(N(2), nullptr))}); },
         [](vscmSexp x) { return isNum(x, 7); }},
        {"current_package", [] { return V({F("current_package")}); }, [](vscmSexp x) { return x == nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.check(eval(c.tree())));
    }
    EXPECT_EQ(Num(vscmSymbolValue(S("w"))), 3);
    EXPECT_EQ(vscmSymbolValue(S("d1")), nullptr);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimAddress), N(1)})), KESTREL_ADDRESS_NOT_SYMBOL);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimAssign), S("undefined_yet"), N(1)})), KESTREL_UNBOUND_SET);
    // "isprocedure" sees the implementation cells: "if" is a special form, "while" an fsubr.
    EXPECT_EQ(vscmTypeOf(F("if")), vscmTypeSpecialForm);
    EXPECT_EQ(vscmTypeOf(F("while")), vscmTypeFsubr);
    EXPECT_EQ(K(vscmPrimIf)->b.fn, F("if")->b.fn);
}

TEST_F(vscmEvalTest, FormsWithTheWrongNumberOfOperands) {
    struct {
        int slot;
        int operands;
    } cases[] = {
        {vscmPrimIf, 1},     {vscmPrimIf, 4},     {vscmPrimQuote, 0},  {vscmPrimLambda, 1},
        {vscmPrimDefine, 3}, {vscmPrimCatch, 1},  {vscmPrimUnwind, 3}, {vscmPrimCatchexc, 2},
        {vscmPrimApply, 1},  {vscmPrimEvalq, 3},  {vscmPrimPackage, 1}, {vscmPrimWhile, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vscmPrimSlots[c.slot].name);
        vscmSexp list = nullptr;
        for (int i = 0; i < c.operands; i++) list = vscmCons(N(1), list);
        vscmSexp form = vscmVectorCons(c.operands + 1, vscmCons(K(c.slot), list), 1);
        EXPECT_EQ(vscmEvalErr(form), KESTREL_ARG_COUNT);
    }
}

TEST_F(vscmEvalTest, ArgumentCounts) {
    vscmFilenameV = vscmMemStoreFilename("count.ks");
    vscmLineNumberV = 3;
    // A subr_2 with three operands: 4201 naming it, expected 2, given 3.
    vscmEvalFailure f = vscmEvalCatch([] { eval(V({F("t_add"), N(1), N(2), N(3)})); });
    EXPECT_EQ(f.number, KESTREL_ARG_COUNT);
    EXPECT_EQ(f.location, "count.ks, line 3");
    EXPECT_EQ(f.text, "2 arguments expected by t_add, 3 given.");
    // A closure of two parameters called with one; one of a rest parameter takes any.
    eval(Defun("two", {S("a"), S("b")}, S("b")));
    EXPECT_EQ(vscmEvalErr(V({S("two"), N(1)})), KESTREL_ARG_COUNT);
    eval(V({K(vscmPrimDefine), S("rest"), V({K(vscmPrimLambda), S("all"), S("all")})}));
    vscmSexp all = eval(V({S("rest"), N(1), N(2), N(3)}));
    EXPECT_EQ(vscmTestValues(all), (std::vector<double>{1, 2, 3}));
    // "lambda" with a vector of parameters builds the same closure as with a list.
    vscmSexp fromVector = eval(V({K(vscmPrimLambda), V({S("p"), S("q")}), S("q")}));
    ASSERT_EQ(vscmTypeOf(fromVector), vscmTypeClosure);
    vscmSexp params = fromVector->b.sexp->a.sexp;
    ASSERT_EQ(vscmTypeOf(params), vscmTypeCons);
    EXPECT_EQ(params->a.sexp, S("p"));
    EXPECT_EQ(params->b.sexp->a.sexp, S("q"));
    EXPECT_EQ(params->b.sexp->b.sexp, nullptr);
}

TEST_F(vscmEvalTest, ClosuresSeeTheirEnvironment) {
    // make_adder(n) = lambda (x) x + n; add5 = make_adder(5); add5(3) is 8.
    eval(Defun("make_adder", {S("n")}, V({K(vscmPrimLambda), V({S("x")}), V({F("t_add"), S("x"), S("n")})})));
    eval(V({K(vscmPrimDefine), S("add5"), V({S("make_adder"), N(5)})}));
    EXPECT_EQ(Num(eval(V({S("add5"), N(3)}))), 8);
    // A closure takes the file and line of its body.
    vscmFilenameV = vscmMemStoreFilename("closure.ks");
    vscmLineNumberV = 40;
    vscmSexp body = S("x");
    vscmSexp withPlace = V({F("t_add"), body, N(1)});
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    vscmSexp closure = eval(V({K(vscmPrimLambda), V({S("x")}), withPlace}));
    EXPECT_STREQ(vscmSexpFilename(closure), "closure.ks");
    EXPECT_EQ(closure->line, 40);
}

TEST_F(vscmEvalTest, WhileLoopsAndExits) {
    // i := 0; s := 0; while (i < 5) { i = i + 1; if (i == 3) continue; s = s + i }  -> s = 12
    eval(V({K(vscmPrimDefine), S("i"), N(0)}));
    eval(V({K(vscmPrimDefine), S("s"), N(0)}));
    vscmSexp body = V({K(vscmPrimCatch), K(vscmPrimContinue),
                       V({K(vscmPrimSequence), V({K(vscmPrimAssign), S("i"), V({F("t_add"), S("i"), N(1)})}),
                          V({K(vscmPrimIf), V({F("t_lt"), N(2), S("i")}),
                             V({K(vscmPrimIf), V({F("t_lt"), S("i"), N(4)}), V({K(vscmPrimContinue)})})}),
                          V({K(vscmPrimAssign), S("s"), V({F("t_add"), S("s"), S("i")})})})});
    vscmSexp loop = V({K(vscmPrimWhile), V({F("t_lt"), S("i"), N(5)}), body});
    EXPECT_EQ(eval(loop), nullptr);
    EXPECT_EQ(Num(vscmSymbolValue(S("s"))), 12);
    // A break inside the catch the parser puts around the loop ends it with nil.
    eval(V({K(vscmPrimAssign), S("i"), N(0)}));
    vscmSexp breaking =
        V({K(vscmPrimCatch), K(vscmPrimBreak),
           V({K(vscmPrimWhile), vscmTrue(), V({K(vscmPrimAssign), S("i"), V({F("t_add"), S("i"), N(1)})}),
              V({K(vscmPrimIf), V({F("t_lt"), N(9), S("i")}), V({K(vscmPrimBreak)})})})});
    EXPECT_EQ(eval(breaking), nullptr);
    EXPECT_EQ(Num(vscmSymbolValue(S("i"))), 10);
    EXPECT_EQ(vscmEvalDepthV, 0);
}

TEST_F(vscmEvalTest, ReturnValueSurvivesItsCatch) {
    // f(n) { if (n < 0) return 100; return n * 2; t_depth() }
    eval(Defun("f", {S("n")},
               WithReturn(V({K(vscmPrimSequence),
                             V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(0)}), V({K(vscmPrimReturn), N(100)})}),
                             V({K(vscmPrimReturn), V({F("t_mul"), S("n"), N(2)})}), V({F("t_depth")})}))));
    EXPECT_EQ(Num(eval(V({S("f"), N(21)}))), 42);
    EXPECT_EQ(Num(eval(V({S("f"), N(-1)}))), 100);
    EXPECT_EQ(vscmReturnValueV, nullptr);
    // The exits as native procedures throw for real (here through "apply",
    // which applies non-closures with vscmApply) and are caught the same way.
    vscmSexp viaApply = V({K(vscmPrimCatch), K(vscmPrimReturn),
                           V({K(vscmPrimApply), F("return"), vscmCons(N(5), nullptr)})});
    EXPECT_EQ(Num(eval(viaApply)), 5);
    vscmSexp breakViaApply = V({K(vscmPrimCatch), K(vscmPrimBreak), V({K(vscmPrimApply), F("break"), nullptr})});
    EXPECT_EQ(eval(breakViaApply), nullptr);
    // A catch of break lets a return through to the outer catch.
    vscmSexp nested =
        V({K(vscmPrimCatch), K(vscmPrimReturn),
           V({K(vscmPrimSequence), V({K(vscmPrimCatch), K(vscmPrimBreak), V({K(vscmPrimReturn), N(6)})}), N(0)})});
    EXPECT_EQ(Num(eval(nested)), 6);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimCatch), K(vscmPrimIf), N(1)})), KESTREL_BAD_EXIT_KEY);
}

TEST_F(vscmEvalTest, EscapedExitsBecomeFailures) {
    vscmFilenameV = vscmMemStoreFilename("exit.ks");
    vscmLineNumberV = 5;
    struct {
        std::function<vscmSexp()> tree;
        int number;
        const char* location;
    } cases[] = {
        {[] { return V({K(vscmPrimBreak)}); }, KESTREL_BREAK, "exit.ks, line 5"},
        {[] { return V({K(vscmPrimContinue)}); }, KESTREL_CONTINUE, "exit.ks, line 5"},
        {[] { return V({K(vscmPrimReturn), N(3)}); }, KESTREL_RETURN, "exit.ks, line 5"},   // at the value
        {[] { return V({K(vscmPrimReturn), nullptr}); }, KESTREL_RETURN, ""},
        {[] { return V({K(vscmPrimCatch), K(vscmPrimBreak), V({K(vscmPrimContinue)})}); }, KESTREL_CONTINUE,
         "exit.ks, line 5"},
        {[] { return V({K(vscmPrimApply), F("break"), nullptr}); }, KESTREL_BREAK, ""},
    };
    for (auto& c : cases) {
        vscmEvalFailure f = vscmEvalCatch([&] { vscmEval(c.tree(), nullptr); });
        EXPECT_EQ(f.tag, qxExFailed);
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.location, c.location);
        EXPECT_FALSE(f.text.empty());   // the text is formatted when the exit escapes
        EXPECT_EQ(vscmEvalDepthV, 0);
    }
    // Unprotected, the exit keeps its tag and has no text yet.
    vscmEvalFailure raw = vscmEvalCatch([] { vscmUnprotectedEval(V({K(vscmPrimBreak)}), nullptr); });
    EXPECT_EQ(raw.tag, vscmExBreak);
    EXPECT_EQ(raw.text, "");
    EXPECT_EQ(vscmSafeToGcV, 1);
}

TEST_F(vscmEvalTest, Unwind) {
    eval(V({K(vscmPrimDefine), S("cleaned"), N(0)}));
    vscmSexp cleanup = V({K(vscmPrimAssign), S("cleaned"), V({F("t_add"), S("cleaned"), N(1)})});
    vscmGcVar keep(cleanup);
    // Normal end: the cleanup runs and its value is the value.
    EXPECT_EQ(Num(eval(V({K(vscmPrimUnwind), N(1), keep.v}))), 1);
    // A failure: the cleanup runs and sees the error, then the failure goes on.
    static int seenNumber;
    seenNumber = 0;
    vscmInitSubr("t_seen", vscmTypeSubr0, vscmFnOf(+[]() -> vscmSexp {
                     seenNumber = vscmErrObjectV != nullptr ? vscmErrObjectV->number : -1;
                     return nullptr;
                 }));
    vscmSexp seeError = V({K(vscmPrimSequence), keep.v, V({F("t_seen")})});
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimUnwind), S("unbound_here"), seeError})), KESTREL_UNBOUND);
    EXPECT_EQ(seenNumber, KESTREL_UNBOUND);
    EXPECT_EQ(vscmErrObjectV, nullptr);
    EXPECT_EQ(Num(vscmSymbolValue(S("cleaned"))), 2);
    // A failing cleanup: its error first, the body's chained behind.
    vscmEvalFailure f = vscmEvalCatch([] { eval(V({K(vscmPrimUnwind), S("first_unbound"), S("second_unbound")})); });
    EXPECT_EQ(f.number, KESTREL_UNBOUND);
    EXPECT_NE(f.text.find("second_unbound"), std::string::npos);
    qxErr* chain = nullptr;
    qxExTry(qxExAll, [] { eval(V({K(vscmPrimUnwind), S("first_unbound"), S("second_unbound")})); }, [&] {
        chain = qxExErrV;
        qxExErrV = nullptr;
    });
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_NE(std::string(chain->next->text).find("first_unbound"), std::string::npos);
    qxErrDestroy(chain);
    // break, continue and return pass through without the cleanup.
    vscmSexp exits =
        V({K(vscmPrimCatch), K(vscmPrimReturn), V({K(vscmPrimUnwind), V({K(vscmPrimReturn), N(4)}), keep.v})});
    EXPECT_EQ(Num(eval(exits)), 4);
    EXPECT_EQ(Num(vscmSymbolValue(S("cleaned"))), 2);
    vscmSexp realExit = V({K(vscmPrimCatch), K(vscmPrimBreak),
                           V({K(vscmPrimUnwind), V({K(vscmPrimApply), F("break"), nullptr}), keep.v})});
    EXPECT_EQ(eval(realExit), nullptr);
    EXPECT_EQ(Num(vscmSymbolValue(S("cleaned"))), 2);
}

TEST_F(vscmEvalTest, Catchexc) {
    vscmSexp failure = vscm_TypespecMake(qxIntVT, 2);
    vscmFailureV = failure;
    vscmGcGuard keepFailure(&vscmFailureV);
    vscmDefvar(S("FAILURE"), failure, nullptr);
    static int seen;
    vscmInitSubr("t_seen", vscmTypeSubr0, vscmFnOf(+[]() -> vscmSexp {
                     seen = vscmErrObjectV != nullptr ? vscmErrObjectV->number : -1;
                     return N(vscmErrTagV);
                 }));
    vscmSexp handler = V({F("t_seen")});
    vscmGcVar keep(handler);
    auto tryForm = [&](vscmSexp spec, vscmSexp body) { return V({K(vscmPrimCatchexc), spec, body, keep.v}); };
    vscmSexp quotedFoo = V({K(vscmPrimQuote), S("foo")});
    vscmGcVar throwFoo(V({F("throw"), quotedFoo}));   // kept across the evaluations below
    // FAILURE catches any failure; the handler sees the error and the tag.
    EXPECT_EQ(Num(eval(tryForm(S("FAILURE"), S("not_defined")))), qxExFailed);
    EXPECT_EQ(seen, KESTREL_UNBOUND);
    EXPECT_EQ(vscmErrObjectV, nullptr);
    // The symbol thrown, alone or in a list.
    EXPECT_EQ(Num(eval(tryForm(V({K(vscmPrimQuote), S("foo")}), V({F("throw"), V({K(vscmPrimQuote), S("foo")})})))), 2);
    vscmSexp list = vscmCons(S("bar"), vscmCons(S("foo"), nullptr));
    EXPECT_EQ(Num(eval(tryForm(V({K(vscmPrimQuote), list}), V({F("throw"), V({K(vscmPrimQuote), S("foo")})})))), 2);
    // Another symbol does not catch it; the failure goes on unchanged.
    EXPECT_EQ(vscmEvalErr(tryForm(V({K(vscmPrimQuote), S("bar")}), throwFoo)), KESTREL_THROW);
    // A failure that no throw made is not caught by a symbol, even the last thrown.
    EXPECT_EQ(vscmEvalErr(tryForm(V({K(vscmPrimQuote), S("foo")}), S("not_defined"))), KESTREL_UNBOUND);
    // The body's value when nothing fails; a bad spec is 4006.
    EXPECT_EQ(Num(eval(tryForm(S("FAILURE"), N(3)))), 3);
    EXPECT_EQ(vscmEvalErr(tryForm(N(1), N(3))), KESTREL_BAD_EXCEPTION_SPEC);
    // A failing handler: its error first, the caught one behind it.
    qxErr* chain = nullptr;
    auto failing = [&] { eval(V({K(vscmPrimCatchexc), S("FAILURE"), S("first_unbound"), S("second_unbound")})); };
    qxExTry(qxExAll, failing, [&] {
        chain = qxExErrV;
        qxExErrV = nullptr;
    });
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->number, KESTREL_UNBOUND);
    EXPECT_NE(std::string(chain->text).find("second_unbound"), std::string::npos);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_NE(std::string(chain->next->text).find("first_unbound"), std::string::npos);
    qxErrDestroy(chain);
    EXPECT_EQ(vscmErrObjectV, nullptr);
    // An exit leaving the handler drops the caught error and restores the globals.
    vscmSexp exitFromHandler =
        V({K(vscmPrimCatch), K(vscmPrimReturn),
           V({K(vscmPrimCatchexc), S("FAILURE"), S("not_defined"), V({K(vscmPrimReturn), N(9)})})});
    EXPECT_EQ(Num(eval(exitFromHandler)), 9);
    EXPECT_EQ(vscmErrObjectV, nullptr);
    // Exits pass through the body's frame.
    vscmSexp exitFromBody =
        V({K(vscmPrimCatch), K(vscmPrimBreak), V({K(vscmPrimCatchexc), S("FAILURE"), V({K(vscmPrimBreak)}), N(1)})});
    EXPECT_EQ(eval(exitFromBody), nullptr);
}

TEST_F(vscmEvalTest, EvalqAndPackages) {
    // p := package [pub] { pub := 1; priv := 2 }
    vscmSexp exports = V({S("pub")});
    vscmSexp body =
        V({K(vscmPrimSequence), V({K(vscmPrimDefine), S("pub"), N(1)}), V({K(vscmPrimDefine), S("priv"), N(2)})});
    eval(V({K(vscmPrimDefine), S("p"), V({K(vscmPrimPackage), exports, body})}));
    vscmSexp p = vscmSymbolValue(S("p"));
    ASSERT_EQ(vscmTypeOf(p), vscmTypeCons);
    ASSERT_EQ(vscmTypeOf(p->a.sexp->a.sexp), vscmTypeTable);
    EXPECT_EQ(Num(eval(V({K(vscmPrimEvalq), S("pub"), S("p")}))), 1);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimEvalq), S("priv"), S("p")})), KESTREL_UNBOUND);
    // An export the body did not define.
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimPackage), V({S("missing")}), N(1)})), KESTREL_EXPORT_UNDEFINED);
    // evalq of a closure calls it with the unevaluated field.
    vscmInitSubr("t_is_x", vscmTypeSubr1, vscmFnOf(+[](vscmSexp x) { return vscmBool(x == S("x")); }));
    eval(Defun("obj", {S("field")}, V({K(vscmPrimIf), V({F("t_is_x"), S("field")}), N(10), N(20)})));
    EXPECT_EQ(Num(eval(V({K(vscmPrimEvalq), S("x"), S("obj")}))), 10);
    EXPECT_EQ(Num(eval(V({K(vscmPrimEvalq), S("y"), S("obj")}))), 20);
}

TEST_F(vscmEvalTest, TailCallsDoNotGrowTheStack) {
    // loop(n, deepest) { if (n < 1) t_depth() else loop(n - 1) }, 100,000
    // deep; 10,000 when every step collects (each collection checks the
    // whole heap), which a growing stack would show as plainly.
    int n = getenv("QX_VSCM_GCALWAYS") != nullptr ? 10000 : 100000;
    eval(Defun("loop", {S("n")},
               V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(1)}), V({F("t_depth")}),
                  V({S("loop"), V({F("t_sub"), S("n"), N(1)})})})));
    vscmSexp depth = eval(V({S("loop"), N(n)}));
    EXPECT_LT(Num(depth), 5);
    // The same through "sequence", "||" and "&&" in tail position.
    eval(Defun("loop2", {S("n")},
               V({K(vscmPrimSequence), N(0),
                  V({K(vscmPrimOr), vscmFalse(),
                     V({K(vscmPrimAnd), vscmTrue(),
                        V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(1)}), V({F("t_depth")}),
                           V({S("loop2"), V({F("t_sub"), S("n"), N(1)})})})})})})));
    depth = eval(V({S("loop2"), N(n)}));
    EXPECT_LT(Num(depth), 10);
}

TEST_F(vscmEvalTest, DeepRecursionEndsWithMaxStack) {
    // When every step collects, each collection walks the whole stack, so
    // the cost grows with the square of the depth: that run checks the
    // roots along the way down and back, at a tenth of the usual limit.
    qxWord deepest = vscmGcAlwaysV ? 3000 : 30000;
    if (vscmGcAlwaysV) vscmChangePreference("max_stack", &deepest);
    // down(n) { if (n < 1) 0 else 1 + down(n - 1) }: not a tail call.
    eval(Defun("down", {S("n")},
               V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(1)}), N(0),
                  V({F("t_add"), N(1), V({S("down"), V({F("t_sub"), S("n"), N(1)})})})})));
    EXPECT_EQ(Num(eval(V({S("down"), N(1000)}))), 1000);
    vscmEvalFailure f = vscmEvalCatch([] { eval(V({S("down"), N(100000)})); });
    EXPECT_EQ(f.number, KESTREL_MAX_STACK);
    EXPECT_EQ(vscmEvalDepthV, 0);
    EXPECT_EQ(vscmSafeToGcV, 1);
    // A smaller limit is met within 1000 steps of being passed.
    qxWord limit = 50;
    vscmChangePreference("max_stack", &limit);
    EXPECT_EQ(Num(eval(V({S("down"), N(40)}))), 40);
    EXPECT_EQ(vscmEvalErr(V({S("down"), N(2000)})), KESTREL_MAX_STACK);
    vscmChangePreference("max_stack", &deepest);
    // The same function with a return in every frame.
    eval(Defun("down2", {S("n")},
               WithReturn(V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(1)}), V({K(vscmPrimReturn), N(0)}),
                             V({K(vscmPrimReturn),
                                V({F("t_add"), N(1), V({S("down2"), V({F("t_sub"), S("n"), N(1)})})})})}))));
    EXPECT_EQ(Num(eval(V({S("down2"), N(1000)}))), 1000);
    EXPECT_EQ(vscmEvalErr(V({S("down2"), N(100000)})), KESTREL_MAX_STACK);
}

// With no depth limit and a 16 MB hard stack limit, the stack guard ends a
// runaway recursion with 4321 instead of a crash.
QX_PROBE(vscmStackGuard) {
    struct rlimit limit = {rlim_t(16) << 20, rlim_t(16) << 20};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) return 2;
    vscmEvalTestStart();
    qxWord huge = 1000000000;
    vscmChangePreference("max_stack", &huge);
    eval(Defun("down", {S("n")},
               V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(1)}), N(0),
                  V({F("t_add"), N(1), V({S("down"), V({F("t_sub"), S("n"), N(1)})})})})));
    int number = vscmEvalErr(V({S("down"), N(1e9)}));
    if (number != KESTREL_MAX_STACK) return 3;
    // The interpreter goes on working afterwards.
    if (Num(eval(V({S("down"), N(100)}))) != 100) return 4;
    vscmTerminate();
    return 0;
}

TEST(vscmEvalProbe, StackGuard) {
    qxTestProbeResult r = qxRunProbe("vscmStackGuard", {{"QX_BIN_DIR=" + qxTestBinDir()}});
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(vscmEvalTest, Interruption) {
    static int polls;
    polls = 0;
    vscmRegisterInterruptProc([] { return ++polls >= 3 ? 1 : 0; });
    vscmSexp forever = V({K(vscmPrimWhile), vscmTrue(), N(1)});
    EXPECT_EQ(vscmEvalErr(forever), KESTREL_INTERRUPTED);
    EXPECT_EQ(polls, 3);
    vscmRegisterInterruptProc(nullptr);
    EXPECT_EQ(Num(eval(V({F("t_add"), N(1), N(2)}))), 3);
}

TEST_F(vscmEvalTest, ErrorWhileAnErrorIsBuilt) {
    vscmErrjmpOkV = 0;
    qxErr* chain = nullptr;
    qxExTry(qxExAll, [] { vscmErr(nullptr, KESTREL_UNBOUND, "inner"); }, [&] {
        chain = qxExErrV;
        qxExErrV = nullptr;
    });
    vscmErrjmpOkV = 1;
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->number, KESTREL_ERROR_IN_ERROR);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_EQ(chain->next->number, KESTREL_UNBOUND);
    qxErrDestroy(chain);
}

/*
 * A native procedure of two values applied to atoms: found in variable
 * frames, globally or as constants it is applied at once; a name that a
 * frame binds to a closure calls the closure; past a hook frame, whose get
 * procedure runs (and here collects) once per lookup, the general way keeps
 * the operand looked up first; an unbound operand is reported as before.
 */
TEST_F(vscmEvalTest, NativeCallsOnAtoms) {
    static int gets, collections;
    gets = collections = 0;
    auto get = [](qxWord, const char*, vscmSexp*) {
        gets++;
        // A collection at this point, as a script run by the hook may make.
        int before = vscmSemiIndexV, always = vscmGcAlwaysV;
        vscmGcAlwaysV = 1;
        vscm_GcInEval(vscmEvalDepthV);
        vscmGcAlwaysV = always;
        if (vscmSemiIndexV != before) collections++;
        return 0;
    };
    vscmDefvar(S("g"), N(10), nullptr);
    vscmGcVar env(vscmExtendEnv(vscmCons(N(7), vscmCons(N(2), nullptr)), vscmCons(S("a"), vscmCons(S("b"), nullptr)),
                                nullptr));
    EXPECT_EQ(Num(vscmEval(V({F("t_sub"), S("a"), S("g")}), env)), -3);
    EXPECT_EQ(Num(vscmEval(V({S("t_sub"), N(1), S("b")}), env)), -1);
    EXPECT_EQ(Num(vscmEval(V({K(vscmPrimIf), V({F("t_lt"), S("b"), S("a")}), S("a"), S("b")}), env)), 7);
    vscmGcVar first(vscmEval(V({K(vscmPrimLambda), V({S("x"), S("y")}), S("x")}), nullptr));
    vscmGcVar shadowing(vscmExtendEnv(vscmCons(first, nullptr), vscmCons(S("t_sub"), nullptr), env));
    EXPECT_EQ(Num(vscmEval(V({S("t_sub"), N(5), N(6)}), shadowing)), 5);
    vscmGcVar hooked(vscmAddVariableHook(env, get, nullptr, 0, "collecting"));
    EXPECT_EQ(Num(vscmEval(V({F("t_sub"), S("a"), S("b")}), hooked)), 5);
    EXPECT_EQ(gets, 2);
    EXPECT_GE(collections, 2);
    vscmSexp unbound = V({F("t_sub"), S("a"), S("unbound_operand")});
    EXPECT_EQ(vscmTestErr([&] { vscmEval(unbound, env); }), KESTREL_UNBOUND);
}

namespace {

// A collection here, as a script run by a hook or a native procedure may make.
void collectHere() {
    int always = vscmGcAlwaysV;
    vscmGcAlwaysV = 1;
    vscm_GcInEval(vscmEvalDepthV);
    vscmGcAlwaysV = always;
}

// The get procedure of a hook frame that defines nothing: counted, and a
// collection each time.
int gets;
int collectingGet(qxWord, const char*, vscmSexp*) {
    gets++;
    collectHere();
    return 0;
}

// The sum, after a collection that moves the frames.
vscmSexp collectingAdd(vscmSexp x, vscmSexp y) {
    double sum = Num(x) + Num(y);
    collectHere();
    return vscmFlocons(sum);
}

// An assignment v = f(x, y) in a frame binding a = 7, b = 2 (and a global
// g = 10): the variables after one such assignment and after three.
struct AssignCase {
    const char* what;
    const char* target;
    std::function<vscmSexp()> value;
    bool hooked;
    double a, b, g;            // the variables after one
    double a3, b3, g3;         // and after three
};

// The number and list procedures themselves (this fixture starts no
// library), and collectingAdd.
void bindNumberProcedures() {
    vscmInitSubr("n_collecting_add", vscmTypeSubr2, vscmFnOf(collectingAdd));
    vscmInitSubr("n_add", vscmTypeSubr2, vscmFnOf(vscmAdd));
    vscmInitSubr("n_sub", vscmTypeSubr2, vscmFnOf(vscmSub));
    vscmInitSubr("n_mul", vscmTypeSubr2, vscmFnOf(vscmMul));
    vscmInitSubr("n_cons", vscmTypeSubr2, vscmFnOf(vscmCons));
    vscmInitSubr("n_lt", vscmTypeSubr2, vscmFnOf(vscmLt));
}

// The cases, with the procedures they call bound.
std::vector<AssignCase> assignCases() {
    bindNumberProcedures();
    return {
        {"left operand", "a", [] { return V({F("n_add"), S("a"), N(1)}); }, false, 8, 2, 10, 10, 2, 10},
        {"right operand", "b", [] { return V({F("n_sub"), N(1), S("b")}); }, false, 7, -1, 10, 7, -1, 10},
        {"neither", "b", [] { return V({F("n_mul"), S("a"), S("a")}); }, false, 7, 49, 10, 7, 49, 10},
        {"global", "g", [] { return V({F("n_add"), S("g"), S("a")}); }, false, 7, 2, 17, 7, 2, 31},
        {"test procedure", "a", [] { return V({F("t_add"), S("a"), N(1)}); }, false, 8, 2, 10, 10, 2, 10},
        {"collecting procedure", "a", [] { return V({F("n_collecting_add"), S("a"), N(1)}); }, false, 8, 2, 10,
         10, 2, 10},
        {"hook frame", "a", [] { return V({F("n_add"), S("a"), N(1)}); }, true, 8, 2, 10, 10, 2, 10},
    };
}

}  // namespace

// An assignment in statement place (not the last of a sequence) whose value
// is a native procedure of two values on atoms: the variable as either
// operand, neither, a global, a procedure that may run anything, a hook
// frame in front; the value, where it is stored and the evaluation count
// are those of the general way.
TEST_F(vscmEvalTest, AssignmentsInStatementPlace) {
    for (const AssignCase& c : assignCases()) {
        SCOPED_TRACE(c.what);
        gets = 0;
        vscmDefvar(S("g"), N(10), nullptr);
        vscmGcVar env(vscmExtendEnv(vscmCons(N(7), vscmCons(N(2), nullptr)),
                                    vscmCons(S("a"), vscmCons(S("b"), nullptr)), nullptr));
        if (c.hooked) env = vscmAddVariableHook(env, collectingGet, nullptr, 0, "collecting");
        vscmGcVar tree(V({K(vscmPrimSequence), V({K(vscmPrimAssign), S(c.target), c.value()}), S(c.target)}));
        long calls = vscmEvalCallsV;
        int depth = vscmEvalDepthV;
        vscmSexp v = vscmEvalRecRun(tree, env);   // counts on from calls
        EXPECT_EQ(vscmEvalCallsV - calls, 5);   // the sequence, the statement, the value form and its operands
        EXPECT_EQ(vscmEvalDepthV, depth);
        EXPECT_EQ(Num(v), c.target[0] == 'a' ? c.a : c.target[0] == 'b' ? c.b : c.g);
        EXPECT_EQ(Num(vscmEval(S("a"), env)), c.a);
        EXPECT_EQ(Num(vscmEval(S("b"), env)), c.b);
        EXPECT_EQ(Num(vscmEval(S("g"), nullptr)), c.g);
        EXPECT_EQ(gets > 0, c.hooked);
    }
    // A pair built by cons is stored in the frame; an unbound target fails
    // as before.
    vscmGcVar env(vscmExtendEnv(vscmCons(N(1), nullptr), vscmCons(S("l"), nullptr), nullptr));
    vscmEval(V({K(vscmPrimSequence), V({K(vscmPrimAssign), S("l"), V({F("n_cons"), N(0), S("l")})}), nullptr}), env);
    vscmSexp l = vscmEval(S("l"), env);
    ASSERT_EQ(vscmTypeOf(l), vscmTypeCons);
    EXPECT_EQ(Num(l->a.sexp), 0);
    EXPECT_EQ(Num(l->b.sexp), 1);
    EXPECT_EQ(vscmEvalErr(V({K(vscmPrimSequence), V({K(vscmPrimAssign), S("nowhere"), V({F("n_add"), N(1), N(2)})}),
                             nullptr})),
              KESTREL_UNBOUND_SET);
}

/*
 * The same statements in a loop, whose assignments of the quick form run
 * from the loop's resolved record: three rounds give what the walker
 * gives, with the same evaluations counted, with resolving on and off,
 * whether the statements are in a sequence or the loop's own; a
 * collection inside a round and a hook frame leave the walker to it.
 */
TEST_F(vscmEvalTest, AssignmentsInLoops) {
    for (const AssignCase& c : assignCases()) {
        for (bool flat : {false, true}) {   // the statements in a sequence, or the loop's own
            long counted[2];
            for (int resolve : {1, 0}) {
                SCOPED_TRACE(std::string(c.what) + (resolve ? " resolved" : " walked") + (flat ? ", flat" : ""));
                vscm_ResolveOnV = resolve;
                gets = 0;
                vscmDefvar(S("g"), N(10), nullptr);
                vscmGcVar env(vscmExtendEnv(vscmCons(N(7), vscmCons(N(2), vscmCons(N(0), nullptr))),
                                            vscmCons(S("a"), vscmCons(S("b"), vscmCons(S("k"), nullptr))), nullptr));
                if (c.hooked) env = vscmAddVariableHook(env, collectingGet, nullptr, 0, "collecting");
                vscmSexp step = V({K(vscmPrimAssign), S("k"), V({F("n_add"), S("k"), N(1)})});
                vscmSexp assign = V({K(vscmPrimAssign), S(c.target), c.value()});
                vscmSexp test = V({F("n_lt"), S("k"), N(3)});
                vscmGcVar tree(flat ? V({K(vscmPrimWhile), test, step, assign})
                                    : V({K(vscmPrimWhile), test, V({K(vscmPrimSequence), step, assign})}));
                long calls = vscmEvalCallsV;
                int depth = vscmEvalDepthV;
                vscmEvalRecRun(tree, env);
                counted[resolve] = vscmEvalCallsV - calls;
                EXPECT_EQ(vscmEvalDepthV, depth);
                EXPECT_EQ(Num(vscmEval(S("a"), env)), c.a3);
                EXPECT_EQ(Num(vscmEval(S("b"), env)), c.b3);
                EXPECT_EQ(Num(vscmEval(S("k"), env)), 3);
                EXPECT_EQ(Num(vscmEval(S("g"), nullptr)), c.g3);
                EXPECT_EQ(gets > 0, c.hooked);
            }
            EXPECT_EQ(counted[1], counted[0]) << c.what;
        }
    }
    vscm_ResolveOnV = 1;
}

/*
 * A loop whose statement rewrites the loop's test: from the round after
 * the store the test reads the other variable (its record is made anew),
 * whether the loop runs resolved or walked.
 */
TEST_F(vscmEvalTest, LoopThatRewritesItsTest) {
    bindNumberProcedures();
    // At 2, the test's variable becomes j.
    auto rewrite = [](vscmSexp i) {
        if (Num(i) == 2) vscmVectorISet(vscmSymbolValue(S("test_form")), 1, S("j"));
        return i;
    };
    vscmInitSubr("n_rewrite", vscmTypeSubr1, vscmFnOf(+rewrite));
    for (int resolve : {1, 0}) {
        vscm_ResolveOnV = resolve;
        vscmGcVar env(vscmExtendEnv(vscmCons(N(0), vscmCons(N(100), nullptr)),
                                    vscmCons(S("i"), vscmCons(S("j"), nullptr)), nullptr));
        vscmGcVar test(V({F("n_lt"), S("i"), N(10)}));
        vscmDefvar(S("test_form"), test, nullptr);
        vscmGcVar tree(V({K(vscmPrimWhile), test,
                          V({K(vscmPrimAssign), S("i"), V({F("n_add"), S("i"), N(1)})}),
                          V({F("n_rewrite"), S("i")})}));
        vscmEvalRecRun(tree, env);
        EXPECT_EQ(Num(vscmEval(S("i"), env)), 2) << resolve;
    }
    vscm_ResolveOnV = 1;
}

/*
 * A loop of a procedure run first in a full frame, then in a frame that
 * apply made of too few values: the test's operator, a global, is found
 * past the short frame, which fails as the walker fails, resolving on or
 * off.
 */
TEST_F(vscmEvalTest, LoopInAFrameOfTooFewValues) {
    bindNumberProcedures();
    vscmEval(Defun("upto", {S("a"), S("b")},
                   V({K(vscmPrimSequence),
                      V({K(vscmPrimWhile), V({S("n_lt"), S("a"), S("b")}),
                         V({K(vscmPrimAssign), S("a"), V({S("n_add"), S("a"), N(1)})})}),
                      S("a")})),
             nullptr);
    for (int resolve : {1, 0}) {
        vscm_ResolveOnV = resolve;
        EXPECT_EQ(Num(vscmEval(V({S("upto"), N(1), N(3)}), nullptr)), 3) << resolve;
        EXPECT_EQ(vscmEvalErr(V({K(vscmPrimApply), S("upto"), V({K(vscmPrimQuote), vscmCons(N(1), nullptr)})})),
                  KESTREL_BAD_VARIABLES)
            << resolve;
    }
    vscm_ResolveOnV = 1;
}
