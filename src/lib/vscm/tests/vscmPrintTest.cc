// The printer: printed forms, depth and length cuts, character literal
// forms read back by the scanner, formatted output and its errors, the
// output procedure and the printer's script functions.

#include "vscmParseTestUtil.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEvalRec.h"
#include "vscmPkg.h"
#include "vscmSym.h"

#include "qxBanner.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxSym.h"
#include "qxType.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Tests of the printer share the parsing fixture's fresh interpreter, with placeholder builtins
// and no custom output procedure.
class vscmPrint : public vscmParsing {};

// Collects the printer's output through a callback that appends each emitted piece to a local
// string, with depth as the nesting cut; at depth 1 a whole list prints as "...".
std::string printedAt(vscmSexp x, int depth) {
    std::string out;
    vscmPrintWith(x, [](void* c, const char* t) { static_cast<std::string*>(c)->append(t); }, &out, depth);
    return out;
}

vscmSexp str(const char* text) {
    return vscm_PrintString(text);
}

// A typed value of qxCharVT holding the code unchanged, so negative and above-255 codes reach the
// printer as given.
vscmSexp chr(int value) {
    return vscm_TypespecMake(qxCharVT, value);
}

vscmSexp sym(const char* name) {
    return vscmStringToSymbol(name);
}

// A typespec whose values format as "a>b": printing escapes its ">".
void arrowFormat(const qxWord*, const void*, qxTypeEmitProc emit, void* context) {
    // Emits the text in two pieces; the printer must escape the ">" inside the typed form so that
    // the scanner does not end the literal there.
    emit(context, "a>");
    emit(context, "b");
}
// Stores the length of the text it is given, so a read-back value of 3 shows the parser received
// "a>b" with its escape removed.
void arrowParse(const char* text, const void*) {
    qxTypeReturnDataV = static_cast<qxWord>(strlen(text));
}
const qxTypeBase arrowTB = {qxTypeKindWord, arrowParse, arrowFormat, qxTypeFreeNothing, qxTypeReturnArg,
                            qxTypeFreeTsNothing};
// Starts with a reference count of 1; CharacterFormsReadBack raises it when a symbol is bound to
// the typespec.
qxTypespec arrowTS = {"arrowVT", &arrowTB, nullptr, 1};

// Callback records whose function is never called; the printer shows the result type, then the
// name and argument types, and drops a qxVoidVT result, as in "done()".
void noCall(qxWord*) {}
const vscmCallbackRec scaleRec = {noCall, "scale", qxIntVT, 2, {qxIntVT, qxFloatVT}};
const vscmCallbackRec doneRec = {noCall, "done", qxVoidVT, 0, {}};

TEST_F(vscmPrint, Forms) {
    vscmSexp list3 = vscmTestList({1, 2, 3});
    vscmSexp vec = vscmVectorCons(1, list3, 0);
    // A cell whose car is itself; the expected form is "`(.)".
    vscmSexp self = vscmCons(nullptr, nullptr);
    self->a.sexp = self;
    // A one-cell cdr loop prints as "`(7 ...)", while the two-cell cycle below runs on to the
    // 20-element length cut.
    vscmSexp loop = vscmCons(vscmFlocons(7), nullptr);
    loop->b.sexp = loop;
    vscmSexp cycle = vscmTestList({1, 2});
    cycle->b.sexp->b.sexp = cycle;
    // The closure's body cell holds the parameter list in its car: a list gives "func(a, b)", a
    // lone symbol gives a rest form "func(args...)", and nil gives "func()".
    vscmSexp closure = vscmClosure(nullptr, vscmCons(vscmTestList({}), nullptr));
    closure->b.sexp->a.sexp = vscmCons(sym("a"), vscmCons(sym("b"), nullptr));
    vscmSexp rest = vscmClosure(nullptr, vscmCons(sym("args"), nullptr));
    vscmSexp none = vscmClosure(nullptr, vscmCons(nullptr, nullptr));
    // Built by hand, with the real part in a and the imaginary part in b.
    vscmSexp complex = vscmMakeSexp(vscmTypeComplex);
    complex->a.sexp = vscmFlocons(1.5);
    complex->b.sexp = vscmFlocons(-2);
    vscmSexp table = vscmSymTableCons();
    qxSymStore(vscmTableOf(table), sym("k"), 0);
    // Vectors are not cut at 20 elements the way lists are, so all 25 zeros are expected.
    vscmSexp longVector = vscmVectorCons(25, vscmFlocons(0), 0);
    std::string zeros = "[0";
    for (int i = 1; i < 25; i++) zeros += " 0";
    zeros += "]";
    std::vector<double> many;
    for (int i = 1; i <= 25; i++) many.push_back(i);
    // Built from the end so the elements run 1 to 25 and the 20-element cut falls after 20.
    vscmSexp list25 = nullptr;
    for (int i = 25; i >= 1; i--) list25 = vscmCons(vscmFlocons(i), list25);

    // A static cell outside the heap, marked as forwarded by the collector; the printer shows it
    // with its car's printed value.
    static vscmCell broken;
    broken.gc = vscmGcForwarded;
    broken.type = vscmTypeCons;
    broken.a.sexp = vscmFlocons(3);
    // A cell of type vscmTypeFixnum is expected to print as an unknown type.
    static vscmCell unknown;
    unknown.type = vscmTypeFixnum;

    const struct {
        vscmSexp value;
        const char* form;
    } cases[] = {
        {nullptr, "nil"},
        {list3, "`(1 2 3)"},
        {vec, "[(1 2 3)]"},
        {list25, "`(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ...)"},
        {self, "`(.)"},
        {loop, "`(7 ...)"},
        {cycle, "`(1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 ...)"},
        {vscmCons(vscmFlocons(1), vscmFlocons(2)), "`(1 . 2)"},
        {vscmCons(list3, vscmCons(list3, nullptr)), "`((1 2 3) (1 2 3))"},
        {vscmFlocons(0.1), "0.1"},
        {vscmFlocons(1e20), "1e+20"},
        {sym("name"), "name"},
        {vscmTrue(), "TRUE"},
        {closure, "func(a, b)"},
        {rest, "func(args...)"},
        {none, "func()"},
        {str("a\nb\"c"), "\"a\\nb\\\"c\""},
        {str(""), "\"\""},
        {chr(10), "'\n'"},
        {chr(1), "'\\^A'"},
        {chr(609), "'\\_a'"},
        {chr(290), "'\\leftup'"},
        {chr(200), "'\\310'"},
        {chr('A'), "'A'"},
        {chr('\''), "'\\''"},
        {chr('\\'), "'\\\\'"},
        {chr(127), "'\\rubout'"},
        {chr(265), "'\\f10'"},
        {chr(384), "'\\^\\f1'"},
        {chr(-1), "'\\37777777777'"},
        {vscm_TypespecMake(&arrowTS, 0), "#<arrowVT a\\>b>"},
        {complex, "(1.5,-2)"},
        {vscmVectorCons(0, nullptr, 0), "[]"},
        {longVector, zeros.c_str()},
        {table, "#<tableVT 1>"},
        {vscmEvalMakeAddress(sym("x")), "x"},
        {&broken, "#<GC Broken Heart: 3>"},
        {&unknown, "#<10 Unknown type>"},
        {vscmCallbackCons(scaleRec.name, &scaleRec), "qxIntVT scale(qxIntVT, qxFloatVT)"},
        {vscmCallbackCons(doneRec.name, &doneRec), "done()"},
    };
    // Each value's whole printed text must match exactly; top-level lists carry a leading
    // backquote and nested lists do not.
    for (const auto& c : cases) EXPECT_EQ(std::string(vscmSexpToString(c.value)), c.form);
}

TEST_F(vscmPrint, Depth) {
    vscmSexp list3 = vscmTestList({1, 2, 3});
    // Depth 1 cuts the list itself, and depth 2 prints the list but cuts each element.
    EXPECT_EQ(printedAt(list3, 1), "...");
    EXPECT_EQ(printedAt(list3, 2), "(... ... ...)");
    // The vector uses up one level, so at depth 3 its lists print and their elements are cut.
    EXPECT_EQ(printedAt(vscmVectorCons(2, list3, 0), 3), "[(... ... ...) (... ... ...)]");
    // A list nested 30 deep is cut at the 20th level.
    vscmSexp deep = vscmFlocons(1);
    for (int i = 0; i < 30; i++) deep = vscmCons(deep, nullptr);
    std::string text = vscmSexpToString(deep);
    // With the default depth: 19 opened lists, then "..." for the 20th level, then 19 closing
    // parentheses.
    EXPECT_EQ(text, "`(" + std::string(18, '(') + "..." + std::string(19, ')'));
    // A depth beyond what the native stack holds is cut at the stack guard
    // (here 1 MB below this frame), balanced, instead of overflowing.
    vscmSexp tower = vscmFlocons(1);
    // Printed by plain recursion, 200000 levels could overflow the native stack.
    for (int i = 0; i < 200000; i++) tower = vscmCons(tower, nullptr);
    char* saved = vscmEvalStackLimitV;
    // The limit is placed 1 MB below this frame and restored right after printing, so later code
    // runs with the normal limit.
    vscmEvalStackLimitV = static_cast<char*>(__builtin_frame_address(0)) - (1 << 20);
    text = printedAt(tower, INT_MAX);
    vscmEvalStackLimitV = saved;
    // The tower must be cut part way: more than 100 levels but fewer than all, with balanced
    // parentheses and the "(...)" marker at the cut.
    size_t opened = size_t(std::count(text.begin(), text.end(), '('));
    EXPECT_GT(opened, 100u);
    EXPECT_LT(opened, 200000u);
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), ')')), opened);
    EXPECT_NE(text.find("(...)"), std::string::npos);
    // Message values are cut to 511 characters.
    vscmSexp wide = vscmVectorCons(400, vscmFlocons(12), 0);
    // 400 elements of "12" would need about 1200 characters.
    EXPECT_EQ(strlen(vscm_Text(wide)), 511u);
}

TEST_F(vscmPrint, CharacterFormsReadBack) {
    // Every character value prints in a form the scanner reads back.
    for (int value = 0; value < 1024; value++) {
        char form[64];
        // 0 means the form fit in the buffer.
        ASSERT_EQ(vscmOutInt2CharStr(value, form, sizeof form), 0);
        std::string literal = std::string("'") + form;
        // Each literal is scanned from a reset parser state, so nothing carries over from the
        // previous value.
        vscmParseReset();
        vscm_ScanSetString(literal.c_str());
        int token = 0;
        // The scan must give exactly one constant token holding the value, then end of input (0).
        EXPECT_EQ(vscmTestErr([&] { token = vscmScanToken(); }), 0) << value << " " << literal;
        ASSERT_EQ(token, vscmTokConstant) << literal;
        EXPECT_EQ(yylval->b.word, value) << literal;
        EXPECT_EQ(vscmScanToken(), 0) << literal;
    }
    char small[4];
    // A buffer too small answers 1 and keeps the first 3 characters of the form, plus the
    // terminator.
    EXPECT_EQ(vscmOutInt2CharStr(290, small, sizeof small), 1);
    EXPECT_STREQ(small, "\\le");
    // A typed value's text reads back with its ">".
    vscmStaticStringToSymbol("arrowVT")->b.sexp =
        vscm_TypespecMake(qxTypespecVT, reinterpret_cast<qxWord>(&arrowTS));
    arrowTS.refCount++;
    // The printed form with ";" appended is parsed as a statement; the parser looks the type up
    // through the symbol bound just above.
    std::string source = std::string(vscmSexpToString(vscm_TypespecMake(&arrowTS, 0))) + ";";
    vscmSexp read = vscm_ParseString(source.c_str());
    EXPECT_EQ(read->b.word, 3);   // "a>b"
}

/*
 * Formatted output.
 */

vscmSexp callLsubr(const char* name, vscmSexp args) {
    // Looks the builtin up by symbol value and passes it the whole argument list.
    return vscmFnAs<vscmLsubr>(vscmSymbolValue(sym(name)))(args);
}

std::string sprintfOf(vscmSexp args) {
    vscmSexp s = callLsubr("sprintf", args);
    // The result is a string cell whose b.word points at the C text.
    return reinterpret_cast<const char*>(s->b.word);
}

vscmSexp args(std::initializer_list<vscmSexp> items) {
    return vscm_Form(items);
}

TEST_F(vscmPrint, Sprintf) {
    vscmSexp integer = vscm_TypespecMake(qxIntVT, -42);
    vscmSexp yes = vscm_TypespecMake(qxYesNoVT, 1);
    vscmSexp real = vscm_TypespecMake(qxFloatVT, reinterpret_cast<qxWord>(qxTypeAllocDouble(2.5)));
    std::string longText(10000, 'z');
    const struct {
        vscmSexp args;
        const char* text;
    } cases[] = {
        {args({str("plain 100%%")}), "plain 100%"},
        {args({str("%d|%i|%5d|%-3d|"), vscmFlocons(3.7), vscmFlocons(-3.7), vscmFlocons(42), vscmFlocons(1)}),
         "3|-3|   42|1  |"},
        {args({str("%d %d %d"), vscmFlocons(NAN), vscmFlocons(-NAN), vscmFlocons(1e20)}),
         "2147483647 -2147483648 2147483647"},
        {args({str("%x %X %o %u %hd"), vscmFlocons(255), vscmFlocons(255), vscmFlocons(8), vscmFlocons(7),
               vscmFlocons(70000)}),
         "ff FF 10 7 4464"},
        {args({str("%d %ld %ld"), integer, integer, yes}), "-42 -42 1"},
        {args({str("%5.2f %e %g %g"), vscmFlocons(3.14159), vscmFlocons(1), real, vscmFlocons(1e-5)}),
         " 3.14 1.000000e+00 2.5 1e-05"},
        {args({str("[%s] [%5s] [%.2s]"), str("abc"), str("ab"), str("xyz")}), "[abc] [   ab] [xy]"},
        {args({str("%s %s %s"), vscmFlocons(12), vscmTestList({1, 2}), sym("q")}), "12 `(1 2) q"},
        {args({str("%c%c%c"), chr('a'), chr(1), chr('\'')}), "a\\^A\\'"},
        {args({str("%*d%n|"), vscmFlocons(5), vscmFlocons(6)}), "|"},
        {args({str("%1$s-%2$s"), str("a"), str("b")}), "a-b"},
        {args({str("%s"), str(longText.c_str())}), longText.c_str()},
    };
    // %d truncates toward zero and clamps NaN and out-of-range values to the int limits, and %hd
    // keeps 70000 modulo 65536. %s uses the printed form of any non-string, %c prints the escaped
    // character form, and a 10000-character result is not cut.
    for (const auto& c : cases) EXPECT_EQ(sprintfOf(c.args), c.text);

    const struct {
        vscmSexp args;
        int number;
    } errors[] = {
        {args({vscmFlocons(1)}), KESTREL_NOT_STRING},
        {nullptr, KESTREL_NOT_STRING},
        {args({str("%d")}), KESTREL_FMT_FEW},
        {args({str("%d"), str("x")}), KESTREL_FMT_MISMATCH},
        {args({str("%f"), integer}), KESTREL_FMT_MISMATCH},
        {args({str("%c"), vscmFlocons(65)}), KESTREL_FMT_MISMATCH},
        {args({str("%d"), yes}), KESTREL_FMT_MISMATCH},
        {args({str("%p"), vscmFlocons(1)}), KESTREL_FMT_POINTER},
        {args({str("%q"), vscmFlocons(1)}), KESTREL_FMT_INVALID},
        {args({str("%d"), vscmFlocons(1), vscmFlocons(2)}), KESTREL_FMT_MANY},
        {args({str("%999999999d"), vscmFlocons(1)}), KESTREL_FMT_INVALID},
    };
    // Argument-list errors: a missing or non-string format, too few or too many arguments, a value
    // whose type does not fit the conversion (a yes/no value fits %ld but not %d), %p, an unknown
    // conversion, and an oversized width.
    for (const auto& e : errors) EXPECT_EQ(vscmTestErr([&] { callLsubr("sprintf", e.args); }), e.number);
}

/*
 * Output and the script functions.
 */

std::string& captured() {
    // Collects all interpreter output during one test; each SetUp clears it.
    static std::string out;
    return out;
}

void capture(const char* text) {
    captured() += text;
}

// Routes interpreter output into captured(). TearDown restores the previous procedure and sets the
// stdout and verbose preferences back to 0 before the interpreter is torn down.
class vscmOutput : public vscmPrint {
protected:
    vscmOutputProc saved = nullptr;
    void SetUp() override {
        vscmPrint::SetUp();
        captured().clear();
        // vscmSetOutput answers the procedure it replaces, which TearDown puts back.
        saved = vscmSetOutput(capture);
    }
    void TearDown() override {
        vscmSetOutput(saved);
        vscmTestPref("stdout", 0);
        vscmTestPref("verbose", 0);
        vscmPrint::TearDown();
    }
};

vscmSexp call1(const char* name, vscmSexp x) {
    return vscmFnAs<vscmSubr1>(vscmSymbolValue(sym(name)))(x);
}

TEST_F(vscmOutput, PrintAndPrintf) {
    // print and printf answer nil and write their text through the output procedure; vscmOutPrint
    // writes a string in its quoted printed form.
    EXPECT_EQ(call1("print", vscmTestList({1, 2})), nullptr);
    EXPECT_EQ(callLsubr("printf", args({str("%s=%g\n"), str("x"), vscmFlocons(0.5)})), nullptr);
    vscmOutPrint(str("q"));
    EXPECT_EQ(captured(), "`(1 2)\nx=0.5\n\"q\"\n");
    // obj2string answers a qxStringVT cell holding the printed form rather than writing it.
    vscmSexp s = call1("obj2string", vscmTestList({1}));
    EXPECT_STREQ(reinterpret_cast<const char*>(s->b.word), "`(1)");
    EXPECT_EQ(static_cast<qxTypespec*>(s->a.ptr), qxStringVT);
}

TEST_F(vscmOutput, Banners) {
    auto call2 = [](const char* name, vscmSexp a, vscmSexp b) {
        return vscmFnAs<vscmSubr2>(vscmSymbolValue(sym(name)))(a, b);
    };
    char want[QX_BANNER_SIZE];
    vscmSexp banner = call2("banner_str", str("tool"), str("1.0"));
    EXPECT_STREQ(reinterpret_cast<const char*>(banner->b.word), qxBannerStr(want, "tool", "1.0"));
    vscmSexp own = vscmFnAs<vscmSubr0>(vscmSymbolValue(sym("banner_kestrel")))();
    // banner_kestrel takes no arguments and uses a fixed name and version.
    EXPECT_STREQ(reinterpret_cast<const char*>(own->b.word), qxBannerStr(want, "Kestrelang", "5.2a"));
    EXPECT_EQ(vscmTestErr([&] { call2("banner_str", vscmFlocons(1), str("1.0")); }), KESTREL_NOT_STRING);
    EXPECT_EQ(vscmTestErr([&] { call2("banner_str", str("tool"), nullptr); }), KESTREL_NOT_STRING);
}

TEST_F(vscmOutput, StdoutGate) {
    // set_stdout answers the previous setting and switches the procedure.
    EXPECT_EQ(call1("set_stdout", vscmFalse()), vscmFalse());
    vscmOutputV("dropped");
    EXPECT_EQ(call1("set_stdout", vscmTrue()), vscmFalse());
    EXPECT_NE(vscmOutputV, capture);
    // vscmSetStdout answers the current setting.
    EXPECT_EQ(vscmSetStdout(), vscmTrue());
    // Only TRUE or FALSE is accepted; any other value, nil included, raises KESTREL_NOT_TRUTH.
    EXPECT_EQ(vscmTestErr([] { call1("set_stdout", vscmFlocons(1)); }), KESTREL_NOT_TRUTH);
    EXPECT_EQ(call1("set_verbose", vscmTrue()), vscmFalse());
    EXPECT_EQ(call1("set_verbose", vscmFalse()), vscmTrue());
    EXPECT_EQ(vscmTestErr([] { call1("set_verbose", nullptr); }), KESTREL_NOT_TRUTH);
    EXPECT_EQ(captured(), "");
}

TEST_F(vscmOutput, PrintPackage) {
    vscmSexp pkg = vscmRegisterPackage("pp");
    vscmDefvar(sym("alpha"), vscmFlocons(1), pkg);
    // A frame binding x and y to 2 and 3, extended over package pp, which holds alpha.
    vscmSexp env = vscmExtendEnv(vscmTestList({2, 3}), args({sym("x"), sym("y")}), pkg);
    call1("print_package", env);
    // Each name is padded to 24 columns before " = value"; the innermost frame prints first as
    // Frame 1.
    std::string alpha = "alpha" + std::string(19, ' ') + " = 1\n";
    std::string x = "x" + std::string(23, ' ') + " = 2\n";
    std::string y = "y" + std::string(23, ' ') + " = 3\n";
    EXPECT_EQ(captured(), "Frame 1\n" + x + y + "Frame 2\n" + alpha);
    EXPECT_EQ(vscmTestErr([] { call1("print_package", vscmFlocons(1)); }), KESTREL_NOT_ENV);
    EXPECT_EQ(vscmTestErr([] { call1("print_package", vscmTestList({1})); }), KESTREL_FRAME_NOT_PAIR);
    // A long value is cut at 511 characters.
    captured().clear();
    // A frame with no package beneath it prints one frame, and its whole line, name included, is
    // cut to 511 characters.
    vscmSexp frame = vscmExtendEnv(args({vscmVectorCons(300, vscmFlocons(12), 0)}), args({sym("v")}), nullptr);
    call1("print_package", frame);
    EXPECT_EQ(captured().size(), strlen("Frame 1\n") + 511 + 1);
}

TEST_F(vscmOutput, PrintSymtable) {
    // The value is long enough that its symbol table line is cut to 79 characters.
    vscmStringToSymbol("zz_longvalue")->b.sexp = vscmVectorCons(100, vscmFlocons(1), 0);
    vscmFnAs<vscmSubr0>(vscmSymbolValue(sym("print_symtable")))();
    std::string out = captured();
    size_t at = out.find("zz_longvalue");
    ASSERT_NE(at, std::string::npos);
    std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(line.size(), 79u);
    EXPECT_NE(out.find("TRUE" + std::string(20, ' ') + " = TRUE\n"), std::string::npos);
}

}  // namespace
