// The evaluation interface: application, protected evaluation, the switch
// between the evaluators, verbose timing, and the evaluator's builtins
// (error, error2, throw, sleep, *check_arg_types*, index_ref, index_set,
// eval_string, load).

#include "vscmEvalTestUtil.h"

#include "kestrelMsg.h"

#include "qxPref.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace {

// Evaluates with a null environment; each evaluation in this file goes through here or through the
// fixture's error-catching helpers.
vscmSexp eval(vscmSexp tree) {
    return vscmEval(tree, nullptr);
}

// Wraps x in a two-element quote form, so the evaluator hands x itself to the builtin instead of
// evaluating it as a form.
vscmSexp quote(vscmSexp x) {
    return V({K(vscmPrimQuote), x});
}

// A typespec cell of qxTypespecVT holding ts.
vscmSexp typeCell(qxTypespec* ts) {
    return vscm_TypespecMake(qxTypespecVT, reinterpret_cast<qxWord>(qxTypeTSCopy(ts)));
}

// A string-constant cell; the index table below expects index_set to refuse it with
// KESTREL_STRING_CONSTANT.
vscmSexp constString(const char* text) {
    return vscm_TypespecMake(qxStringConstVT, reinterpret_cast<qxWord>(qxStrCpy(text)));
}

// Reads a typespec cell's word as C text, and gives "" for any other kind of cell, so EXPECT_STREQ
// never receives a null pointer.
const char* textOf(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeTypespec ? reinterpret_cast<const char*>(x->b.word) : "";
}

}  // namespace

TEST_F(vscmEvalTest, ErrorBuiltins) {
    vscmFilenameV = vscmMemStoreFilename("errors.ks");
    vscmLineNumberV = 21;
    // error joins its string and the following value with a space: "bad thing:" and 42 give "bad
    // thing: 42".
    vscmEvalFailure f = vscmEvalCatch([] { eval(V({F("error"), Str("bad thing:"), N(42)})); });
    EXPECT_EQ(f.number, KESTREL_USER_ERROR);
    EXPECT_EQ(f.location, "errors.ks, line 21");
    EXPECT_EQ(f.text, "bad thing: 42");
    EXPECT_EQ(vscmEvalErr(V({F("error"), N(5), N(1)})), KESTREL_NOT_STRING);

    // error2: exactly the fields given.
    vscmGcVar severity(vscm_TypespecMake(qxErrSevVT, qxErrSevWarning));
    // Takes over the raised error from qxExErrV and clears that variable, so this test alone owns
    // it and frees it with qxErrDestroy.
    qxErr* made = nullptr;
    qxExTry(
        qxExAll,
        [&] {
            eval(V({F("error2"), Str("mytool"), severity.v, N(1234), Str("here"), Str("the text")}));
        },
        [&] {
            EXPECT_EQ(qxExTagV, qxExFailed);
            made = qxExErrV;
            qxExErrV = nullptr;
        });
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->tool, "mytool");
    EXPECT_STREQ(made->location, "here");
    EXPECT_STREQ(made->text, "the text");
    EXPECT_EQ(made->number, 1234);
    EXPECT_EQ(made->severity, qxErrSevWarning);
    qxErrDestroy(made);
    // nullptr stands for a nil argument, so four arguments are given here and the count check
    // fails before any type check.
    f = vscmEvalCatch([] { eval(V({F("error2"), nullptr, N(0), N(1), nullptr})); });
    EXPECT_EQ(f.number, KESTREL_ARG_COUNT);
    EXPECT_EQ(f.text, "5 arguments expected by error2, 4 given.");
    // A non-string value in a string field of error2 gives KESTREL_NOT_STRING.
    EXPECT_EQ(vscmEvalErr(V({F("error2"), nullptr, severity.v, N(1), nullptr, N(7)})), KESTREL_NOT_STRING);
    EXPECT_EQ(vscmEvalErr(V({F("error2"), N(3), severity.v, N(1), nullptr, Str("x")})), KESTREL_NOT_STRING);

    // throw.
    f = vscmEvalCatch([] { eval(V({F("throw"), quote(S("my_exception"))})); });
    EXPECT_EQ(f.number, KESTREL_THROW);
    EXPECT_NE(f.text.find("my_exception"), std::string::npos);
    // throw accepts only a symbol as its tag.
    EXPECT_EQ(vscmEvalErr(V({F("throw"), N(1)})), KESTREL_NOT_SYMBOL);
}

// The seconds are whole: a fraction is cut off.  The upper bounds tell a
// cut-off sleep from a full one; a busy machine can hold the process up
// past them, so the shortest of three tries counts (each must last at
// least the whole seconds).
TEST_F(vscmEvalTest, Sleep) {
    // Measures wall time on the steady clock around one sleep call, which must evaluate to nil.
    auto timed = [](vscmSexp seconds) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(eval(V({F("sleep"), seconds})), nullptr);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double shortest = 1e9;
    // Stops early once a try comes in under the bound; the starting value of 1e9 makes the first
    // try always run.
    for (int i = 0; i < 3 && shortest >= 0.5; i++) {
        double took = timed(N(0.9));    // both 0 seconds
        took += timed(N(-5));
        shortest = std::min(shortest, took);
    }
    EXPECT_LT(shortest, 0.5);
    shortest = 1e9;
    for (int i = 0; i < 3 && shortest >= 1.45; i++) {
        // The 1.5-second float is rooted because the evaluation below may collect; it is cut to 1
        // second.
        vscmGcVar oneAndHalf(vscm_TypespecMake(qxFloatVT, reinterpret_cast<qxWord>(qxTypeAllocDouble(1.5))));
        double took = timed(oneAndHalf.v);
        // Even when the fraction is cut off, the sleep must still last the whole second.
        EXPECT_GE(took, 0.95);
        shortest = std::min(shortest, took);
    }
    EXPECT_LT(shortest, 1.45);
    // A string is not accepted as seconds, even when its text is a number.
    EXPECT_EQ(vscmEvalErr(V({F("sleep"), Str("1")})), KESTREL_NOT_SECONDS);
}

TEST_F(vscmEvalTest, CheckArgTypes) {
    vscmSexp check = F("*check_arg_types*");
    // The builtin found by name is the same cell as the primitive table's entry.
    EXPECT_EQ(check, vscmPrimV[vscmPrimCheckArgTypes]);
    // Evaluations collect: cells kept across them are roots.
    vscmGcVar intCell(vscm_TypespecMake(qxIntVT, 3));
    // Arguments come in value-and-type pairs: the int cell matches qxIntVT and 1 matches the
    // flonum type, so the check passes and gives nil.
    EXPECT_EQ(eval(V({check, intCell, typeCell(qxIntVT), N(1), vscmPrimTypeCell(vscmTypeFlonum)})), nullptr);
    vscmFilenameV = vscmMemStoreFilename("types.ks");
    vscmLineNumberV = 9;
    vscmGcVar wrong(N(2.5));
    vscmFilenameV = 0;
    // 2.5 fails against qxIntVT, and the failure takes its location from that value and shows it
    // in its text.
    vscmEvalFailure f = vscmEvalCatch([&] { eval(V({check, intCell, typeCell(qxIntVT), wrong, typeCell(qxIntVT)})); });
    EXPECT_EQ(f.number, KESTREL_ARG_TYPE);
    EXPECT_EQ(f.location, "types.ks, line 9");
    EXPECT_NE(f.text.find("2.5"), std::string::npos);
}

TEST_F(vscmEvalTest, Indexing) {
    vscmGcVar list(vscmTestList({10, 11, 12}));
    vscmGcVar vector(vscmVectorCons(3, N(5), 0));
    vscmGcVar text(Str("abc"));
    vscmSexp ref = F("index_ref");
    vscmSexp set = F("index_set");
    EXPECT_EQ(ref, vscmPrimV[vscmPrimIndexRef]);
    EXPECT_EQ(set, vscmPrimV[vscmPrimIndexSet]);
    EXPECT_EQ(Num(eval(V({ref, quote(list.v), N(2)}))), 12);
    // The index 1.7 is cut to 1, so the list becomes 10, 99, 12; index_set gives back the value it
    // stored.
    EXPECT_EQ(Num(eval(V({set, quote(list.v), N(1.7), N(99)}))), 99);
    EXPECT_EQ(vscmTestValues(list.v), (std::vector<double>{10, 99, 12}));
    EXPECT_EQ(Num(eval(V({set, quote(vector.v), N(0), N(7)}))), 7);
    EXPECT_EQ(Num(eval(V({ref, quote(vector.v), N(0)}))), 7);
    EXPECT_EQ(Num(eval(V({ref, quote(vector.v), N(2)}))), 5);
    // On a string, -1 gives the last character, 'c'; in the table below, -1 on a list or a vector
    // is an error.
    vscmSexp c = eval(V({ref, text.v, N(-1)}));
    ASSERT_TRUE(vscmIsTsType(c, qxCharVT));
    EXPECT_EQ(c->b.word, 'c');
    EXPECT_EQ(eval(V({set, text.v, N(0), vscm_TypespecMake(qxCharVT, 'A')}))->b.word, 'A');
    // A number is stored as a character code: 66 turns "Abc" into "ABc", and the number itself is
    // the result.
    EXPECT_EQ(Num(eval(V({set, text.v, N(1), N(66)}))), 66);
    EXPECT_STREQ(textOf(text.v), "ABc");
    // Each tree is built only when its check runs, so no unrooted cell waits across another
    // evaluation.
    struct {
        std::function<vscmSexp()> tree;
        int number;
    } errors[] = {
        {[&] { return V({ref, quote(list.v), N(3)}); }, KESTREL_LIST_INDEX},
        {[&] { return V({ref, quote(list.v), N(-1)}); }, KESTREL_LIST_INDEX},
        {[&] { return V({ref, nullptr, N(0)}); }, KESTREL_LIST_INDEX},
        {[&] { return V({ref, quote(vector.v), N(3)}); }, KESTREL_VECTOR_INDEX},
        {[&] { return V({ref, quote(vector.v), N(-1)}); }, KESTREL_VECTOR_INDEX},
        {[&] { return V({ref, text.v, N(3)}); }, KESTREL_STRING_INDEX},
        {[&] { return V({ref, Str(""), N(0)}); }, KESTREL_STRING_INDEX},
        {[&] { return V({ref, text.v, Str("1")}); }, KESTREL_NOT_INT},
        {[&] { return V({set, constString("lit"), N(0), N(65)}); }, KESTREL_STRING_CONSTANT},
        {[&] { return V({set, text.v, N(0), N(300)}); }, KESTREL_NOT_CHAR_CODE},
        {[&] { return V({ref, N(4), N(0)}); }, KESTREL_NO_OVERLOAD},
        {[&] { return V({set, vscm_TypespecMake(qxIntVT, 1), N(0), N(1)}); }, KESTREL_NO_OVERLOAD},
    };
    for (auto& e : errors) EXPECT_EQ(vscmEvalErr(e.tree()), e.number);
    // Other objects go to the overloads of "[" and "]".
    vscmIndexOverloadProcV = [](const char* op, vscmSexp object, vscmSexp index, vscmSexp value) {
        return vscmCons(Str(op), vscmCons(object, vscmCons(index, vscmCons(value, nullptr))));
    };
    vscmSexp r = eval(V({ref, N(4), N(1)}));
    EXPECT_STREQ(textOf(r->a.sexp), "[");
    // A read passes -1 as its value.
    EXPECT_EQ(vscmTestValues(r->b.sexp), (std::vector<double>{4, 1, -1}));
    r = vscmIndexSet(N(4), 2, N(3));
    EXPECT_STREQ(textOf(r->a.sexp), "]");
    EXPECT_EQ(vscmTestValues(r->b.sexp), (std::vector<double>{4, 2, 3}));
    // Once the hook is cleared, lists still index directly through vscmIndexRef.
    vscmIndexOverloadProcV = nullptr;
    EXPECT_EQ(Num(vscmIndexRef(list.v, 0)), 10);
}

TEST_F(vscmEvalTest, Apply) {
    // A two-argument subr that conses its arguments.
    vscmInitSubr("t_pair", vscmTypeSubr2, vscmFnOf(+[](vscmSexp a, vscmSexp b) { return vscmCons(a, b); }));
    // A subr takes the first elements of the list, nil for those missing.
    vscmSexp r = vscmApply(F("t_pair"), vscmTestList({1}));
    EXPECT_EQ(Num(r->a.sexp), 1);
    EXPECT_EQ(r->b.sexp, nullptr);
    eval(Defun("second", {S("a"), S("b")}, S("b")));
    EXPECT_EQ(Num(vscmApply(F("second"), vscmTestList({1, 2}))), 2);
    vscmSexp second = vscmApply(F("second"), vscmTestList({1, 2}));
    // vscmApply also records its result in vscmLastResultV.
    EXPECT_EQ(second, vscmLastResultV);
    // Special forms such as if and while cannot be applied, and neither can a number.
    EXPECT_EQ(vscmTestErr([] { vscmApply(F("if"), nullptr); }), KESTREL_NOT_APPLICABLE);
    EXPECT_EQ(vscmTestErr([] { vscmApply(F("while"), nullptr); }), KESTREL_NOT_APPLICABLE);
    EXPECT_EQ(vscmTestErr([] { vscmApply(N(1), nullptr); }), KESTREL_NOT_APPLICABLE);
    // Failures pass vscmApply unchanged and leave collections allowed.
    eval(Defun("fails", {}, S("not_defined")));
    EXPECT_EQ(vscmTestErr([] { vscmApply(F("fails"), nullptr); }), KESTREL_UNBOUND);
    // After the failure, collections are allowed again and the evaluation depth is back to 0.
    EXPECT_EQ(vscmSafeToGcV, 1);
    EXPECT_EQ(vscmEvalDepthV, 0);
    // This cell is made while no filename is set, so it carries no good location; nil never does
    // either.
    vscmSexp info = N(5);
    const char* file = nullptr;
    int line = 0;
    EXPECT_EQ(vscmEvalHasGoodInfo(info, &file, &line), 0);
    EXPECT_EQ(vscmEvalHasGoodInfo(nullptr, &file, &line), 0);
    vscmFilenameV = vscmMemStoreFilename("where.ks");
    vscmLineNumberV = 77;
    // Made after the file and line are set, this cell yields "where.ks" and 77.
    info = N(6);
    EXPECT_EQ(vscmEvalHasGoodInfo(info, &file, &line), 1);
    EXPECT_STREQ(file, "where.ks");
    EXPECT_EQ(line, 77);
}

TEST_F(vscmEvalTest, PreferencesAndVerboseTiming) {
    EXPECT_EQ(vscmGetPrefVal("max_stack"), 30000);
    EXPECT_EQ(vscmGetPrefVal("outbuf"), 512);
    EXPECT_EQ(vscmGetPrefVal("block_size"), 64);      // the collector's, as set by the fixture
    EXPECT_STREQ(reinterpret_cast<const char*>(vscmGetPrefVal("load_file")), "");
    // An unknown preference name gives 0.
    EXPECT_EQ(vscmGetPrefVal("no_such_preference"), 0);
    // Static, so the captureless lambda that becomes the output function can append to it.
    static std::string output;
    output.clear();
    vscmOutputV = [](const char* text) { output += text; };
    qxWord on = 1;
    // With verbose on, each evaluation writes a timing note naming its time and its count of
    // calls.
    vscmChangePreference("verbose", &on);
    eval(V({F("t_add"), N(1), N(2)}));
    qxWord off = 0;
    vscmChangePreference("verbose", &off);
    // Output is silenced again before the checks.
    vscmOutputV = [](const char*) {};
    EXPECT_NE(output.find("Evaluation took"), std::string::npos) << output;
    EXPECT_NE(output.find("calls"), std::string::npos) << output;
}

TEST_F(vscmEvalTest, EvalStringAndLoadUseTheirServices) {
    // With no parse service installed, eval_string fails with a precondition tag and no error
    // number.
    EXPECT_EQ(vscmEvalCatch([] { eval(V({F("eval_string"), Str("1;"), nullptr})); }).tag, qxExPreCond);
    EXPECT_EQ(vscmEvalErr(V({F("eval_string"), N(1), nullptr})), KESTREL_NOT_STRING);
    EXPECT_EQ(vscmEvalErr(V({F("load"), N(1)})), KESTREL_LOAD_NOT_STRING);
    // Static, so the captureless service stubs can write to it.
    static std::string seen;
    // The parse stub records the text it was given and returns 5 for any text; eval_string gives
    // back that 5.
    vscmParseLineProcV = [](const char* text, vscmSexp) {
        seen = text;
        return N(5);
    };
    // Even though the load stub returns its environment, load evaluates to nil.
    vscmLoadProcV = [](const char* file, vscmSexp env) {
        seen = file;
        return env;
    };
    EXPECT_EQ(Num(eval(V({F("eval_string"), Str("x = 5;"), nullptr}))), 5);
    EXPECT_EQ(seen, "x = 5;");
    vscmSexp fileName = vscm_TypespecMake(qxFileNameVT, reinterpret_cast<qxWord>(qxStrCpy("lib.ks")));
    EXPECT_EQ(eval(V({F("load"), fileName})), nullptr);
    EXPECT_EQ(seen, "lib.ks");
    vscmParseLineProcV = nullptr;
    vscmLoadProcV = nullptr;
}

namespace {

// A stand-in for the frame-stack evaluator: runs with the recursive one,
// counting its runs, and reports one saved stack.
int flatRuns;
int flatBacktraces;

// Counts each run and evaluates with the recursive evaluator.
vscmSexp flatRun(vscmSexp x, vscmSexp env) {
    flatRuns++;
    return vscmEvalRecRun(x, env);
}

int flatFrames() {
    return 0;
}

void flatDiscard() {}

vscmSexp flatExpression() {
    return nullptr;
}

// One saved stack whose single frame is the string "a frame".
vscmSexp flatStacks() {
    return vscmCons(vscmCons(Str("a frame"), nullptr), nullptr);
}

void flatBacktrace() {
    flatBacktraces++;
}

// Positional initialization: the functions must follow the order of vscmFlatOps' fields.
const vscmFlatOps flatOps = {flatRun, flatFrames, flatDiscard, flatExpression, flatStacks, flatBacktrace};

// The frame-stack implementation of "if": always 77.
int flatIf(vscmSexp* form, vscmSexp*) {
    *form = vscmFlocons(77);
    return 0;
}

}  // namespace

TEST_F(vscmEvalTest, SwitchingEvaluators) {
    // Kept to check that switching back restores the recursive "if".
    vscmSexp recursiveIf = F("if");
    vscmSexp ifForm = V({K(vscmPrimIf), vscmTrue(), N(1), N(2)});
    // Roots the form, which is evaluated several times below.
    vscmGcVar keep(ifForm);
    // Without a frame-stack evaluator a request is never served; the real
    // one is replaced by a stub for this test.
    const vscmFlatOps* real = vscmFlatOpsV;
    vscmFlatOpsV = nullptr;
    // With no frame-stack operations, the request gives FALSE and the evaluator stays recursive.
    EXPECT_EQ(vscmFlatEval(vscmTrue()), vscmFalse());
    EXPECT_EQ(Num(eval(keep.v)), 1);
    EXPECT_EQ(vscmEvalRecursiveV, 1);
    vscmFlatEval(vscmFalse());

    vscmFlatOpsV = &flatOps;
    // Registers the frame-stack "if" that takes effect when evaluators switch.
    vscmEvalAddSwitch(1, K(vscmPrimIf), vscmSubrcons("if", vscmTypeSpecialForm, vscmFnOf(flatIf)));
    flatRuns = flatBacktraces = 0;
    // The request waits for the next top-level evaluation.
    EXPECT_EQ(vscmFlatEval(vscmTrue()), vscmFalse());
    EXPECT_EQ(vscmEvalRecursiveV, 1);
    // That evaluation performs the switch, goes through flatRun once, and uses the frame-stack
    // "if", which gives 77.
    EXPECT_EQ(Num(eval(keep.v)), 77);
    EXPECT_EQ(vscmEvalRecursiveV, 0);
    EXPECT_EQ(flatRuns, 1);
    EXPECT_NE(F("if"), recursiveIf);
    // Both the global binding and the primitive's cell now point at the frame-stack function.
    EXPECT_EQ(K(vscmPrimIf)->b.fn, vscmFnOf(flatIf));
    // "flat_eval" itself: TRUE now; errors under the frame-stack evaluator
    // save its stacks behind the error text, located like the error.
    EXPECT_EQ(eval(V({F("flat_eval"), vscmTrue()})), vscmTrue());
    qxWord on = 1;
    vscmChangePreference("verbose", &on);
    vscmFilenameV = vscmMemStoreFilename("flat.ks");
    vscmLineNumberV = 4;
    // The unbound call fails under the frame-stack evaluator, which calls the backtrace hook once.
    vscmEvalFailure f = vscmEvalCatch([] { eval(V({S("not_defined"), N(1)})); });
    qxWord off = 0;
    vscmChangePreference("verbose", &off);
    EXPECT_EQ(f.number, KESTREL_UNBOUND);
    EXPECT_EQ(flatBacktraces, 1);
    // The debugger state is a pair: its head is the error text, located like the error; its tail
    // holds the stacks from flatStacks.
    ASSERT_EQ(vscmTypeOf(vscmDbgStateV), vscmTypeCons);
    vscmSexp text = vscmDbgStateV->a.sexp;
    EXPECT_EQ(std::string(textOf(text)), f.text);
    EXPECT_STREQ(vscmSexpFilename(text), "flat.ks");
    EXPECT_EQ(text->line, 4);
    EXPECT_STREQ(textOf(vscmDbgStateV->b.sexp->a.sexp->a.sexp), "a frame");
    vscmDbgStateV = nullptr;
    // And back.
    EXPECT_EQ(eval(V({F("debug"), vscmFalse()})), vscmTrue());
    EXPECT_EQ(Num(eval(keep.v)), 1);
    EXPECT_EQ(vscmEvalRecursiveV, 1);
    EXPECT_EQ(F("if"), recursiveIf);
    // flat_eval accepts only a truth value.
    EXPECT_EQ(vscmEvalErr(V({F("flat_eval"), N(1)})), KESTREL_NOT_TRUTH);
    vscmFlatOpsV = real;
}

TEST_F(vscmEvalTest, PreferencesFromTheDatabase) {
    // Once start-up has made the "kestrel" database, its values count.
    qxPrefDB* db = qxPrefCreate("kestrel");
    // Registers "max_stack" with 30000 as its default.
    qxWord def = 30000;
    qxPrefAdd(db, "max_stack", qxPositiveIntVT, "depth", &def);
    qxWord limit = 50;
    // The change is stored in the database, and vscmGetPrefVal now reads it from there.
    vscmChangePreference("max_stack", &limit);
    EXPECT_EQ(qxPrefVal(db, "max_stack"), 50);
    EXPECT_EQ(vscmGetPrefVal("max_stack"), 50);
    eval(Defun("down", {S("n")},
               V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(1)}), N(0),
                  V({F("t_add"), N(1), V({S("down"), V({F("t_sub"), S("n"), N(1)})})})})));
    // A non-tail recursion 2000 deep exceeds the limit of 50.
    EXPECT_EQ(vscmEvalErr(V({S("down"), N(2000)})), KESTREL_MAX_STACK);
    qxPrefDestroy(db);
    // Once the database is destroyed, the built-in default applies again.
    EXPECT_EQ(vscmGetPrefVal("max_stack"), 30000);
}
