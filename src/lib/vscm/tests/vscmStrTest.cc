// Strings and characters: the builtins with their index rules and
// failures, constant strings, tokens and loops, numbers in other radixes,
// bytes 128 to 255, the constructors and string arrays.

#include "vscmDataTestUtil.h"
#include "vscmEvalStackTestUtil.h"

#include "kestrelMsg.h"
#include "vscmChar.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmStr.h"

#include "qxMem.h"

#include <string>
#include <vector>

namespace {

// Builds a string of the constant type (qxStringConstVT, as checked further down). string_set
// refuses such a string with E4609, while readers, comparisons and string_fill accept it.
vscmSexp Const(const char* text) {
    return vscmStrConstCons(text);
}

}  // namespace

// Each case pairs a builder of an expression with its expected printed result, or E followed by
// the error number. A negative index counts from the end: in "abc", -1 is 'c' and -4 is out of
// range. For substring, an end of 0 means the end of the string and a negative end counts back:
// ("hello", 2, -1) takes bytes 2 to 3, "ll", and (-2, 0) starts at 3, giving "lo".
TEST_F(vscmData, StringIndexing) {
    vscmDataRun({
        {[] { return Op("string_ref", {Str("abc"), N(-1)}); }, "'c'"},
        {[] { return Op("string_ref", {Str("abc"), Typed(qxIntVT, 1)}); }, "'b'"},
        {[] { return Op("string_ref", {Str("abc"), N(3)}); }, "E4607"},
        {[] { return Op("string_ref", {Str("abc"), N(-4)}); }, "E4607"},
        {[] { return Op("string_ref", {Str(""), N(0)}); }, "E4607"},
        {[] { return Op("string_ref", {N(5), N(0)}); }, "E4011"},
        {[] { return Op("string_ref", {N(5), Str("x")}); }, "E4601"},     // the index is converted first
        {[] { return Op("string_ref", {Str("a\xE9"), N(1)}); }, "#\\233"},
        {[] { return V({K(vscmPrimIndexRef), Str("xyz"), N(-2)}); }, "'y'"},
        {[] { return Op("substring", {Str("hello"), N(1), N(3)}); }, "\"el\""},
        {[] { return Op("substring", {Str("hello"), N(0), N(0)}); }, "\"hello\""},
        {[] { return Op("substring", {Str("hello"), N(2), N(-1)}); }, "\"ll\""},
        {[] { return Op("substring", {Str("hello"), N(5), N(0)}); }, "\"\""},
        {[] { return Op("substring", {Str("hello"), N(-2), N(0)}); }, "\"lo\""},
        {[] { return Op("substring", {Str("hello"), N(3), N(2)}); }, "E4608"},
        {[] { return Op("substring", {Str("hello"), N(6), N(0)}); }, "E4607"},
        {[] { return Op("substring", {Str("hello"), N(0), N(6)}); }, "E4607"},
        {[] { return Op("substring", {Str("hello"), N(-6), N(0)}); }, "E4607"},
        {[] { return Op("substring", {Str(""), N(0), N(0)}); }, "E4607"},
        {[] { return Op("substring", {N(1), N(0), N(0)}); }, "E4011"},
        {[] { return Op("string_length", {Str("abc")}); }, "3"},
        {[] { return Op("string_length", {Const("")}); }, "0"},
        {[] { return Op("string_length", {nullptr}); }, "E4011"},
    });
}

// string_set returns the value it was given and accepts codes 0 to 255 only. Its checks run in
// this order: a constant string (E4609), then the code (E4611), then the index (E4607).
// string_fill keeps only the low 8 bits, so 256+'y' fills with 'y', and filling with code 0 leaves
// an empty string.
TEST_F(vscmData, StringStores) {
    vscmDataRun({
        {[] {
             // string_copy of a constant gives a string that can be changed, so writing 65 at
             // index 0 yields "Abc".
             return Seq({Def("s", Op("string_copy", {Const("xbc")})), Op("string_set", {S("s"), N(0), N(65)}), S("s")});
         },
         "\"Abc\""},
        {[] { return Op("string_set", {Str("abc"), N(-1), Ch('Z')}); }, "'Z'"},   // the character given
        {[] { return Op("string_set", {Str("abc"), N(0), N(255)}); }, "255"},
        {[] { return Op("string_set", {Const("abc"), N(0), N(65)}); }, "E4609"},
        {[] { return Op("string_set", {Const("abc"), N(9), N(300)}); }, "E4609"},   // constant before code
        {[] { return Op("string_set", {Str("abc"), N(9), N(300)}); }, "E4611"},     // code before index
        {[] { return Op("string_set", {Str("abc"), N(0), N(512)}); }, "E4611"},
        {[] { return Op("string_set", {Str("abc"), N(0), N(-1)}); }, "E4611"},
        {[] { return Op("string_set", {Str("abc"), N(3), N(65)}); }, "E4607"},
        {[] { return Op("string_set", {N(1), N(0), N(65)}); }, "E4011"},
        {[] { return V({K(vscmPrimIndexSet), Const("abc"), N(0), N(65)}); }, "E4609"},
        {[] { return Seq({Def("s", Const("abc")), Op("string_fill", {S("s"), Ch('x')}), S("s")}); }, "\"xxx\""},
        {[] { return Seq({Def("s", Str("abc")), Op("string_fill", {S("s"), N(256 + 'y')}), S("s")}); }, "\"yyy\""},
        {[] { return Seq({Def("s", Str("abc")), Op("string_fill", {S("s"), N(0)}), S("s")}); }, "\"\""},
        {[] { return Op("string_fill", {Str("abc"), Str("x")}); }, "E4601"},
    });
}

// lindex finds the terminating 0 at the index equal to the length, and rindex does not. A miss
// gives FALSE here but nil from string_search. The character argument must be a character: a plain
// or typed integer gives E4003.
TEST_F(vscmData, StringSearches) {
    vscmDataRun({
        {[] { return Op("lindex", {Str("abc"), Ch(0)}); }, "3"},     // the terminator counts
        {[] { return Op("rindex", {Str("abc"), Ch(0)}); }, "FALSE"},
        {[] { return Op("lindex", {Str("abcb"), Ch('b')}); }, "1"},
        {[] { return Op("rindex", {Str("abcb"), Ch('b')}); }, "3"},
        {[] { return Op("lindex", {Str("abc"), Ch('z')}); }, "FALSE"},
        {[] { return Op("lindex", {Str("abc"), N('a')}); }, "E4003"},
        {[] { return Op("lindex", {N(1), N('a')}); }, "E4011"},
        {[] { return Op("rindex", {Str("abc"), Typed(qxIntVT, 'a')}); }, "E4003"},
        // A byte above 127 taken by string_ref is found again.
        {[] { return Op("lindex", {Str("a\xE9z"), Op("string_ref", {Str("\xE9"), N(0)})}); }, "1"},
        {[] { return Op("rindex", {Str("\xE9z\xE9"), Ch(0xE9)}); }, "2"},
        {[] { return Op("string_search", {Str("hello"), Str("ll")}); }, "2"},
        {[] { return Op("string_search", {Str("hello"), Str("x")}); }, "nil"},
        {[] { return Op("string_search", {Str("hello"), Str("")}); }, "0"},
        {[] { return Op("string_search", {Str("hello"), N(1)}); }, "E4011"},
    });
}

// Ordering compares unsigned bytes, so 'z' (122) sorts before 0xE9 (233). The i variants fold
// letter case first, so "a" is less than "B". symbol2string returns a constant string, and only
// its copy can be changed. list2string takes numbers, typed integers and characters, keeping their
// low 8 bits. make_string fills with spaces by default and refuses a size of 1e12 with E4606.
TEST_F(vscmData, StringComparisonsAndCopies) {
    vscmDataRun({
        {[] { return Op("string_eq", {Str("ab"), Const("ab")}); }, "TRUE"},
        {[] { return Op("string_lt", {Str("ab"), Str("abc")}); }, "TRUE"},
        {[] { return Op("string_gt", {Str("abc"), Str("ab")}); }, "TRUE"},
        {[] { return Op("string_le", {Str("b"), Str("a")}); }, "FALSE"},
        {[] { return Op("string_ge", {Str("a"), Str("a")}); }, "TRUE"},
        {[] { return Op("string_lt", {Str("z"), Str("\xE9")}); }, "TRUE"},   // unsigned bytes
        {[] { return Op("string_eqi", {Str("ABC"), Str("abc")}); }, "TRUE"},
        {[] { return Op("string_lti", {Str("a"), Str("B")}); }, "TRUE"},
        {[] { return Op("string_gti", {Str("a"), Str("B")}); }, "FALSE"},
        {[] { return Op("string_lei", {Str("Z"), Str("\xE9")}); }, "TRUE"},
        {[] { return Op("string_gei", {Str("b"), Str("A")}); }, "TRUE"},
        {[] { return Op("string_eq", {Str("a"), N(5)}); }, "E4011"},
        {[] { return Op("string_lti", {N(5), Str("a")}); }, "E4011"},
        {[] { return Op("string_lower", {Str("AbC1")}); }, "\"abc1\""},
        {[] { return Op("string_upper", {Const("AbC1")}); }, "\"ABC1\""},
        {[] { return Op("string_trim", {Str(" \t a b \n")}); }, "\"a b\""},
        {[] { return Op("string_append", {}); }, "\"\""},
        {[] { return Op("string_append", {Str("a"), Const("b"), Str("c")}); }, "\"abc\""},
        {[] { return Op("string_append", {Str("a"), N(1)}); }, "E4011"},
        {[] { return Op("isstring", {Const("a")}); }, "TRUE"},
        {[] { return Op("isstring", {Ch('a')}); }, "FALSE"},
        {[] { return Op("string2symbol", {Str("abc")}); }, "abc"},
        {[] { return Op("eq", {Op("string2symbol", {Str("abc")}), Q(S("abc"))}); }, "TRUE"},
        {[] { return Op("symbol2string", {Q(S("abc"))}); }, "\"abc\""},
        {[] { return Op("symbol2string", {N(1)}); }, "E4013"},
        // A name is constant; its copy can be changed.
        {[] { return Op("string_set", {Op("symbol2string", {Q(S("abc"))}), N(0), N('X')}); }, "E4609"},
        {[] { return Seq({Def("s", Op("string_copy", {Op("symbol2string", {Q(S("abc"))})})),
                          Op("string_set", {S("s"), N(0), N('X')}), S("s")}); },
         "\"Xbc\""},
        {[] { return Op("string2list", {Str("ab\xE9")}); }, "('a' 'b' #\\233)"},
        {[] { return Op("string2list", {Str("")}); }, "nil"},
        {[] { return Op("list2string", {N(65), Typed(qxIntVT, 66), Ch('C'), N(256 + 'D')}); }, "\"ABCD\""},
        {[] { return Op("list2string", {}); }, "\"\""},
        {[] { return Op("list2string", {N(65), Str("B")}); }, "E4601"},
        {[] { return Op("string_var", {Ch('o'), Ch('k')}); }, "\"ok\""},
        {[] { return Op("string_var", {}); }, "\"\""},
        {[] { return Op("string_var", {Ch('o'), N('k')}); }, "E4003"},
        {[] { return Op("make_string", {N(3)}); }, "\"   \""},
        {[] { return Op("make_string", {N(0)}); }, "\"\""},
        {[] { return Op("make_string", {N(2), Ch('x')}); }, "\"xx\""},
        {[] { return Op("make_string", {N(2), N(256 + 'A')}); }, "\"AA\""},
        {[] { return Op("make_string", {N(2), N(0)}); }, "\"\""},
        {[] { return Op("make_string", {N(-1)}); }, "E4606"},
        {[] { return Op("make_string", {N(1e12)}); }, "E4606"},        // no gigantic allocation
        {[] { return Op("make_string", {Str("3")}); }, "E4601"},
    });
}

// Only the radixes 2, 8, 10 and 16 are accepted here; 7 or 3 gives E4603. Outside radix 10 the
// number must be a whole value that fits 32 bits, so -1 prints as FFFFFFFF and 2^32 or 2.5 give
// E4604. string2number skips surrounding blanks, reads "" as 0 and applies a k suffix (12000). It
// rejects a sign in radix 16, and 23 hex digits give a floating value near 16^23 while 26 overflow
// with E4605.
TEST_F(vscmData, NumbersInOtherRadixes) {
    vscmDataRun({
        {[] { return Op("number2string", {N(3)}); }, "\"3\""},
        {[] { return Op("number2string", {N(2.5)}); }, "\"2.5\""},
        {[] { return Op("number2string", {N(10), N(16)}); }, "\"A\""},
        {[] { return Op("number2string", {N(255), N(16)}); }, "\"FF\""},
        {[] { return Op("number2string", {N(5), N(2)}); }, "\"101\""},
        {[] { return Op("number2string", {N(0), N(2)}); }, "\"0\""},
        {[] { return Op("number2string", {N(8), N(8)}); }, "\"10\""},
        {[] { return Op("number2string", {Typed(qxIntVT, 300), N(10)}); }, "\"300\""},
        {[] { return Op("number2string", {N(-1), N(16)}); }, "\"FFFFFFFF\""},
        {[] { return Op("number2string", {N(4294967295.0), N(16)}); }, "\"FFFFFFFF\""},
        {[] { return Op("number2string", {N(4294967296.0), N(16)}); }, "E4604"},
        {[] { return Op("number2string", {N(1e300), N(2)}); }, "E4604"},
        {[] { return Op("number2string", {N(2.5), N(2)}); }, "E4604"},
        {[] { return Op("number2string", {N(10), N(7)}); }, "E4603"},
        {[] { return Op("number2string", {Str("10")}); }, "E4602"},
        {[] { return Op("string2number", {Str(" 12 ")}); }, "12"},
        {[] { return Op("string2number", {Str("ff"), N(16)}); }, "255"},
        {[] { return Op("string2number", {Str("FF"), N(16)}); }, "255"},
        {[] { return Op("string2number", {Str("101"), N(2)}); }, "5"},
        {[] { return Op("string2number", {Str("17"), N(8)}); }, "15"},
        {[] { return Op("string2number", {Str("-2.5e1")}); }, "-25"},
        {[] { return Op("string2number", {Str("12k")}); }, "12000"},
        {[] { return Op("string2number", {Str("")}); }, "0"},
        {[] { return Op("string2number", {Str("fffffffffffffffffffffff"), N(16)}); }, "4.95176015714152e+27"},
        {[] { return Op("string2number", {Str("ffffffffffffffffffffffffff"), N(16)}); }, "E4605"},
        {[] { return Op("string2number", {Str("12x")}); }, "E4605"},
        {[] { return Op("string2number", {Str("2"), N(2)}); }, "E4605"},
        {[] { return Op("string2number", {Str("x"), N(16)}); }, "E4605"},
        {[] { return Op("string2number", {Str("-f"), N(16)}); }, "E4605"},
        {[] { return Op("string2number", {Str("12"), N(3)}); }, "E4603"},
        {[] { return Op("string2number", {N(12)}); }, "E4011"},
    });
}

// Codes print in decimal. char_upper changes only the low byte and keeps the rest, so 0x161 ('a'
// plus 256) becomes 0x141, printed #\321. char_lower leaves 0xC9 (201) alone. int2char truncates
// 65.9 to 'A', and char comparisons are signed, so -1 is less than 0.
TEST_F(vscmData, Characters) {
    vscmDataRun({
        {[] { return Op("char2int", {Ch('A')}); }, "65"},
        {[] { return Op("char2int", {N(65)}); }, "E4003"},
        {[] { return Op("int2char", {N(65.9)}); }, "'A'"},
        {[] { return Op("int2char", {N(-1)}); }, "#\\-1"},
        {[] { return Op("int2char", {Typed(qxIntVT, 65)}); }, "E4010"},
        {[] { return Op("char_upper", {Ch('a')}); }, "'A'"},
        {[] { return Op("char_upper", {Ch('A')}); }, "'A'"},
        {[] { return Op("char_upper", {Ch('1')}); }, "'1'"},
        {[] { return Op("char_upper", {Ch(0x100 + 'a')}); }, "#\\321"},   // the low 8 bits decide
        {[] { return Op("char_lower", {Ch('Z')}); }, "'z'"},
        {[] { return Op("char_lower", {Ch(0xC9)}); }, "#\\201"},
        {[] { return Op("ischar", {Ch('a')}); }, "TRUE"},
        {[] { return Op("ischar", {Str("a")}); }, "FALSE"},
        {[] { return Op("ischar", {Typed(qxIntVT, 'a')}); }, "FALSE"},
        {[] { return Op("char_le", {Ch('a'), Ch('a')}); }, "TRUE"},
        {[] { return Op("char_lt", {Ch('a'), Ch('a')}); }, "FALSE"},
        {[] { return Op("char_gt", {Ch('b'), Ch('a')}); }, "TRUE"},
        {[] { return Op("char_ge", {Ch('a'), Ch('b')}); }, "FALSE"},
        {[] { return Op("char_eq", {Ch('a'), Ch('a')}); }, "TRUE"},
        {[] { return Op("char_lt", {Ch(-1), Ch(0)}); }, "TRUE"},      // signed codes
        {[] { return Op("char_lt", {N(1), Ch('a')}); }, "E4003"},
        {[] { return Op("char_lt", {Ch('a'), N(1)}); }, "E4003"},
        {[] { return Op("add", {Ch('a'), N(1)}); }, "98"},            // a code where an integer goes
    });
}

// acc := nil; string_loop(lambda (t) acc = cons(t, acc), text, seps); acc
static vscmSexp collectTokens(const char* text, const char* seps) {
    // Each token is consed onto the front of acc, so the resulting list holds the tokens last
    // first.
    return Seq({Def("acc", nullptr),
                Op("string_loop", {V({K(vscmPrimLambda), V({S("t")}),
                                      V({K(vscmPrimAssign), S("acc"), Op("cons", {S("t"), S("acc")})})}),
                                   Str(text), Str(seps)}),
                S("acc")});
}

// string_loop calls a procedure that changes its own code at the second
// call, from which on each call keeps a closure of its parameter: each
// keeps its own token.
TEST_F(vscmData, LoopProcedureChangingItsCode) {
    // The procedure's body and the quoted list bound to code are the same object. A vector_set on
    // code therefore rewrites the body that string_loop goes on running.
    vscmDataRun({
        {[] {
             // keepIt pushes a closure with no parameters that returns t, so each one captures the
             // token of its own call.
             vscmSexp keepIt = V({K(vscmPrimAssign), S("kept"),
                                  Op("cons", {V({K(vscmPrimLambda), V({}), S("t")}), S("kept")})});
             // n counts calls. From the second call on, lt fails, so the or reaches vector_set and
             // replaces element 3 of the body (the trailing 1) with keepIt. That same call then
             // evaluates the new element, so the tokens "b" and "c" are kept.
             vscmSexp body = V({K(vscmPrimAnd), V({K(vscmPrimAssign), S("n"), Op("add", {S("n"), N(1)})}),
                                V({K(vscmPrimOr), Op("lt", {S("n"), N(2)}),
                                   Op("vector_set", {S("code"), N(3), S("keepIt")})}),
                                N(1)});
             // Calls the newest closure ("c") and the one before it ("b"). This shows that each
             // closure kept its own token rather than a shared one.
             return Seq({Def("n", N(0)), Def("kept", nullptr), Def("keepIt", Q(keepIt)), Def("code", Q(body)),
                         Op("string_loop", {V({K(vscmPrimLambda), V({S("t")}), body}), Str("a b c"), Str(" ")}),
                         Op("list", {V({Op("car", {S("kept")})}), V({Op("car", {Op("cdr", {S("kept")})})})})});
         },
         "(\"c\" \"b\")"},
    });
}

// string_token stores the token through the address in its second argument and returns the rest of
// the text, leading separator included. A text that is empty or holds only separators stores nil
// and returns nil. A second argument that is not an address gives E4021.
TEST_F(vscmData, TokensAndLoops) {
    vscmDataRun({
        {[] {
             // tok starts as nil and ends up as "one", while " two" is what string_token returns.
             return Seq({Def("tok", nullptr),
                         Op("list", {Op("string_token", {Str("one two"), Addr("tok"), Str(" ")}), S("tok")})});
         },
         "(\" two\" \"one\")"},
        {[] {
             // tok holds "x" beforehand, to show that a text of only separators overwrites it with
             // nil.
             return Seq({Def("tok", Str("x")),
                         Op("list", {Op("string_token", {Str("  "), Addr("tok"), Str(" ")}), S("tok")})});
         },
         "(nil nil)"},
        {[] {
             // An empty text behaves like one of only separators: both the result and tok are nil.
             return Seq({Def("tok", Str("x")),
                         Op("list", {Op("string_token", {Str(""), Addr("tok"), Str(" ")}), S("tok")})});
         },
         "(nil nil)"},
        {[] { return Op("string_token", {Str("a"), N(1), Str(" ")}); }, "E4021"},
        {[] { return Op("string_token", {N(1), Addr("tok"), Str(" ")}); }, "E4011"},
        {[] { return Op("string_token", {Str("a"), Addr("tok"), N(1)}); }, "E4011"},
        {[] { return collectTokens("a b,,c", " ,"); }, "(\"c\" \"b\" \"a\")"},
        {[] { return collectTokens("ab cd", ""); }, "(\"ab cd\")"},   // no separators at all
        // Separators first and last, and bytes beyond ASCII among them.
        {[] { return collectTokens(" \xe9\xe9" "a\xe9 b\xe9", "\xe9 "); }, "(\"b\" \"a\")"},
        // A procedure given by name is looked up for every token: one that
        // rebinds its own name hands the rest of the loop to the new one.
        {[] { return Seq({Def("acc", nullptr),
                          Def("step", V({K(vscmPrimLambda), V({S("t")}),
                                         Seq({V({K(vscmPrimAssign), S("acc"), Op("cons", {S("t"), S("acc")})}),
                                              V({K(vscmPrimAssign), S("step"),
                                                 V({K(vscmPrimLambda), V({S("t")}),
                                                    V({K(vscmPrimAssign), S("acc"),
                                                       Op("cons", {Op("string_upper", {S("t")}), S("acc")})})})})})})),
                          Op("string_loop", {Q(S("step")), Str("a b c"), Str(" ")}),
                          S("acc")}); },
         "(\"C\" \"B\" \"a\")"},
        // The argument count is checked at the first token, not before.
        {[] { return Op("string_loop", {V({K(vscmPrimLambda), V({S("a"), S("b")}), S("a")}), Str("x"), Str(" ")}); },
         "E4201"},
        {[] { return Op("string_loop", {V({K(vscmPrimLambda), V({S("a"), S("b")}), S("a")}), Str(" ,"), Str(" ,")}); },
         "nil"},
        {[] { return Op("string_loop", {F("car"), Str("a b"), Str(" ")}); }, "E4005"},   // car of a string
        {[] { return Op("string_loop", {F("car"), N(1), Str(" ")}); }, "E4011"},
        {[] { return Op("string_loop", {F("car"), Str("a"), nullptr}); }, "E4011"},
    });
}

// vscmApply here is the native call path, unlike the evaluated Op calls in the other tests.
TEST_F(vscmData, StringLoopFromNativeCodeKeepsItsProcedure) {
    // Applied from native code, every call of the procedure may collect:
    // the closure must survive as a root of the loop.
    vscmEval(Def("acc", nullptr), nullptr);
    // Each call appends "!" to its token and pushes the result onto acc.
    vscmSexp append = Op("cons", {Op("string_append", {S("t"), Str("!")}), S("acc")});
    // Evaluating the lambda gives the closure itself, which is then passed as a value rather than
    // by name.
    vscmSexp proc = vscmEval(V({K(vscmPrimLambda), V({S("t")}), V({K(vscmPrimAssign), S("acc"), append})}), nullptr);
    // The argument list is held in a vscmGcVar so that it stays rooted for the whole apply.
    vscmGcVar args(L({proc, Str("x y z w"), Str(" ")}));
    // string_loop returns nil once every token has been handled.
    EXPECT_EQ(vscmApply(F("string_loop"), args.v), nullptr);
    // The tokens are taken left to right, so acc lists them in reverse order.
    EXPECT_EQ(Show(vscmSymbolValue(S("acc"))), "(\"w!\" \"z!\" \"y!\" \"x!\")");
    // A failure of the procedure passes on, with the root released.
    vscmEval(Def("bad", V({K(vscmPrimLambda), V({S("t")}), Op("car", {S("t")})})), nullptr);
    // Assigning to args.v replaces the rooted list, so the new arguments are protected in the same
    // way.
    args = L({vscmSymbolValue(S("bad")), Str("x"), Str(" ")});
    // car of the string token "x" fails with KESTREL_NOT_PAIR, and that error reaches the caller
    // of vscmApply.
    EXPECT_EQ(vscmTestErr([&] { vscmApply(F("string_loop"), args.v); }), KESTREL_NOT_PAIR);
}

TEST_F(vscmData, StringConstructorsAndArrays) {
    // vscmEvalCatch gives back the error number, the exception tag and the place where the failure
    // was raised.
    vscmEvalFailure f = vscmEvalCatch([] { vscmStrcons(nullptr); });
    EXPECT_EQ(f.number, KESTREL_NOT_STRING);
    EXPECT_EQ(f.tag, qxExFailed);
    EXPECT_NE(f.location.find("vscmStrcons"), std::string::npos);
    EXPECT_EQ(vscmTestErr([] { vscmStrConstCons(nullptr); }), KESTREL_NOT_STRING);
    // A constant string's a.ptr is its type, qxStringConstVT, while vscmStrcons gives qxStringVT.
    vscmSexp s = vscmStrConstCons("lit");
    EXPECT_EQ(s->a.ptr, qxStringConstVT);
    EXPECT_EQ(vscmStrcons("x")->a.ptr, qxStringVT);
    // vscmIsString also accepts a value of type qxStringUpperVT, and it rejects nil.
    EXPECT_TRUE(vscmIsString(vscm_TypespecMake(qxStringUpperVT, reinterpret_cast<qxWord>(qxStrCpy("U")))));
    EXPECT_FALSE(vscmIsString(nullptr));

    // n is set to -1 first so that the test can see the conversion write 0 for nil.
    int n = -1;
    // nil converts to an array whose first entry is already the terminating null pointer.
    char** none = vscmSexpToStringArray(nullptr, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(none[0], nullptr);
    qxTypeStrArrayFree(none);
    // A list of plain and constant strings gives n entries followed by a null pointer.
    char** list = vscmSexpToStringArray(L({Str("a"), Const("b")}), &n);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(list[1], "b");
    EXPECT_EQ(list[2], nullptr);
    qxTypeStrArrayFree(list);
    // A vector of strings converts as well, and the count pointer may be null.
    char** vector = vscmSexpToStringArray(vscmVectorCons(2, L({Str("p"), Str("q")}), 1), nullptr);
    EXPECT_STREQ(vector[0], "p");
    qxTypeStrArrayFree(vector);
    // Failures leave nothing allocated (the sanitizers' leak check sees it).
    EXPECT_EQ(vscmTestErr([] { vscmSexpToStringArray(L({Str("a"), N(1)}), nullptr); }), KESTREL_NOT_STRING);
    EXPECT_EQ(vscmTestErr([] { vscmSexpToStringArray(vscmVectorCons(2, L({Str("a"), N(1)}), 1), nullptr); }),
              KESTREL_NOT_STRING);
    // A single string is neither a list nor a vector, so it gives KESTREL_NO_CONVERSION.
    EXPECT_EQ(vscmTestErr([] { vscmSexpToStringArray(Str("a"), nullptr); }), KESTREL_NO_CONVERSION);
    // The same conversion serves native functions taking qxStrArrayVT.
    EXPECT_EQ(vscmSexpToTypespec2(qxStrArrayVT, nullptr), 0);
    // vscmSexpToTypespecData returns the array as a word, which is cast back to char** and freed
    // by the caller.
    char** converted = reinterpret_cast<char**>(vscmSexpToTypespecData(qxStrArrayVT, L({Str("c")})));
    EXPECT_STREQ(converted[0], "c");
    qxTypeStrArrayFree(converted);
}

// A global grown by "s = string_append(s, ...)" statements keeps growing
// the one string while nothing reads it; native code that reads it (by its
// symbol, by a lookup, through an address) and keeps it rooted across
// later appends and collections holds the text it read.
TEST(vscmStrGrow, NativeHoldersKeepTheirText) {
    // Runs the same checks under both evaluators, each started fresh and stopped at the end of its
    // pass.
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "frame-stack evaluator" : "recursive evaluator");
        vscmStackTestStart(flat);
        // where holds the address of s, so the string can later be reached through that address.
        vscmParseLine("s := \"\"; where := &s;"
                      "function grow(n) { for (i := 0; i < n; i += 1) s = string_append(s, \"ab\"); return nil; }",
                      nullptr);
        // The symbol's b.sexp is its global value, which this test inspects without reading it
        // through the interpreter.
        vscmSexp symbol = vscmStringToSymbol("s");
        vscmParseLine("grow(3);", nullptr);
        // Rooting b.sexp directly does not count as a read, so the next appends still grow this
        // same string.
        vscmGcVar grown(symbol->b.sexp);   // seen, not read
        vscmParseLine("grow(2);", nullptr);
        // After 3 and then 2 appends of "ab", the same object holds 10 bytes.
        EXPECT_EQ(symbol->b.sexp, grown.v);   // grown in place
        EXPECT_STREQ(vscmStrText(grown), "ababababab");

        // vscmSymbolValue counts as a read, so the next append builds a new string and leaves this
        // one at 10 bytes.
        vscmGcVar bySymbol(vscmSymbolValue(symbol));
        vscmParseLine("grow(1);", nullptr);
        EXPECT_NE(symbol->b.sexp, bySymbol.v);   // read: the append made a new string
        // The lookup in the null environment finds no binding, so the global value is taken. After
        // one more append it holds 12 bytes.
        vscmGcVar byLookup(vscmEnvlookup(symbol, nullptr) == nullptr ? symbol->b.sexp : nullptr);
        vscmParseLine("grow(1);", nullptr);
        // The value is read through the address held in where, after one more append, so it holds
        // 14 bytes.
        vscmGcVar byAddress(vscmValue(vscmSymbolValue(vscmStringToSymbol("where"))));
        // The collections around the last appends check that each rooted holder keeps its text.
        vscmGc(1);
        vscmParseLine("grow(2);", nullptr);
        vscmGc(1);
        EXPECT_STREQ(vscmStrText(bySymbol), "ababababab");
        EXPECT_STREQ(vscmStrText(byLookup), "abababababab");
        EXPECT_STREQ(vscmStrText(byAddress), "ababababababab");
        // 3+2+1+1+2 appends of "ab" give the final 18 bytes.
        EXPECT_STREQ(vscmStrText(symbol->b.sexp), "ababababababababab");
        vscmStackTestStop();
    }
}
