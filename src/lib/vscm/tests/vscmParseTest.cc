// The parser: the tree of every construct of the grammar, precedence and
// grouping, the rewriting of loops and functions, syntax errors, the
// conversion to vectors, files, and the statement reader.

#include "vscmParseTestUtil.h"

#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxType.h"

#include <cstdio>
#include <unistd.h>

namespace {

class vscmParseTree : public vscmParsing {};

// Heads print as the names of their slots: [if a b nil] is (if a b nil).
TEST_F(vscmParseTree, Shapes) {
    static const struct {
        const char* source;
        const char* tree;
    } cases[] = {
        // Programs, statements and blocks.
        {"", "nil"},
        {";", "nil"},
        {"x;", "x"},
        {"x; ; y;", "[sequence x nil y]"},
        {"{ x; y; }", "[sequence x y]"},
        {"{ x; }", "x"},
        {"if (a) b;", "[if a b nil]"},
        {"if (a) b; else c;", "[if a b c]"},
        {"if (a) if (b) s1; else s2;", "[if a [if b s1 s2] nil]"},
        {"return x;", "[return x]"},
        {"break; continue;", "[sequence [break] [continue]]"},
        {"declare a, b, c;", "[declare c b a]"},
        {"catch (e) a; exception b;", "[catchexc e a b]"},
        {"unwind_protect a; cleanup b;", "[unwind a b]"},
        // Loops.
        {"while (a) b;", "[while a b]"},
        {"while (a) { if (b) break; c; }", "[catch break [while a [sequence [if b [break] nil] c]]]"},
        {"while (a) { if (b) continue; c; }", "[while a [catch continue [sequence [if b [continue] nil] c]]]"},
        {"while (a) { continue; break; }", "[catch break [while a [catch continue [sequence [continue] [break]]]]]"},
        {"while (a) while (b) break;", "[while a [catch break [while b [break]]]]"},
        {"for (i = 0; i < 3; i += 1) f(i);",
         "[sequence [= i 0] [while [lt i 3] [sequence [f i] [= i [add i 1]]]]]"},
        {"for (;;) x;", "[sequence nil [while TRUE [sequence x nil]]]"},
        {"for (a, b; c; d, e) x;", "[sequence [sequence a b] [while c [sequence x [sequence d e]]]]"},
        {"for (;c;) continue;", "[sequence nil [while c [sequence [catch continue [continue]] nil]]]"},
        {"for (;c;) break;", "[sequence nil [catch break [while c [sequence [break] nil]]]]"},
        {"for (;c;) { break; continue; }",
         "[catch break [sequence nil [while c [sequence [catch continue [sequence [break] [continue]]] nil]]]]"},
        {"for (;c;) while (d) break;", "[sequence nil [while c [sequence [catch break [while d [break]]] nil]]]"},
        {"foreach (x; it(1, 2)) f(x);", "[it [lambda [x] [f x]] 1 2]"},
        {"foreach (k, v; p.pairs()) continue;", "[[evalq pairs p] [lambda [k v] [catch continue [continue]]]]"},
        {"foreach (x; it()) { if (x) break; return x; }",
         "[catch break [it [lambda [x] [catch return [sequence [if x [break] nil] [return x]]]]]]"},
        {"foreach (x; it()) { if (x) break; continue; }",
         "[catch break [it [lambda [x] [catch continue [sequence [if x [break] nil] [continue]]]]]]"},
        // Functions.
        {"function f(a) a;", "[:= f [lambda [a] a]]"},
        {"function f(a, b) return a + b;", "[:= f [lambda [a b] [catch return [return [add a b]]]]]"},
        {"function f() { while (a) return 1; }", "[:= f [lambda nil [catch return [while a [return 1]]]]]"},
        {"function f(args...) args;", "[:= f [lambda args args]]"},
        {"function f(string s, n) s;", "[:= f [lambda [s n] [sequence [*check_arg_types* s string] s]]]"},
        {"function f(int a, real b) { x; return y; }",
         "[:= f [lambda [a b] [catch return [sequence [*check_arg_types* a int b real] x [return y]]]]]"},
        {"function f(int a) ;", "[:= f [lambda [a] [*check_arg_types* a int]]]"},
        {"iterator it(a) a;", "[:= it [lambda [iterate a] a]]"},
        {"package p(x, y) { x := 1; }", "[:= p [package [x y] [:= x 1]]]"},
        {"f = func(x) x;;", "[= f [lambda [x] x]]"},
        {"g = func() { return 1; };", "[= g [lambda nil [catch return [return 1]]]]"},
        // Calls, members, indexes.
        {"f();", "[f]"},
        {"f(1, 2);", "[f 1 2]"},
        {"(f)(x);", "[f x]"},
        {"[f](x);", "[[vector f] x]"},
        {"a.b(x);", "[[evalq b a] x]"},
        {"a.b.c;", "[evalq c [evalq b a]]"},
        {"a[1];", "[index_ref a 1]"},
        {"a[1][2];", "[index_ref [index_ref a 1] 2]"},
        {"a[1].b;", "[evalq b [index_ref a 1]]"},
        {"a.b[1];", "[index_ref [evalq b a] 1]"},
        {"apply(f, l);", "[apply f l]"},
        {"apply(a.f, [1]);", "[apply [evalq f a] [vector 1]]"},
        {"[1, x];", "[vector 1 x]"},
        {"[];", "[vector]"},
        // Constants and quasi-quote.
        {"(1, 2);", "(1,2)"},
        {"(1, 0);", "1"},
        {"(a, 2);", "[complex a 2]"},
        {"`x;", "[quote x]"},
        {"`\"s\";", "\"s\""},
        {"`(1 x {y + 1});", "[list 1 [quote x] [add y 1]]"},
        {"`();", "[list]"},
        {"`(1 2 . x);", "[reverse_dot [list 2 1] [quote x]]"},
        {"`(1 (2));", "[list 1 [list 2]]"},
        // Structs.
        {"struct { a; b = 1 };", "[[evalq defstruct kestrel] [list [quote b] [quote a]] 1 nil]"},
        {"struct { a } p, q;",
         "[sequence [:= q [[evalq defstruct kestrel] [list [quote a]] nil]]"
         " [:= p [[evalq defstruct kestrel] [list [quote a]] nil]]]"},
        // Unary and infix operators, precedence and grouping.
        {"-a; +a; !a; ~a; &a; *p;", "[sequence [neg a] a [not a] [bit_not a] [address a] [_value p]]"},
        {"a + b * c - d / e % f;", "[sub [add a [mul b c]] [mod [div d e] f]]"},
        {"2 ^ 3 ^ 2;", "[expt 2 [expt 3 2]]"},
        {"-a ^ b;", "[expt [neg a] b]"},
        {"!a || b && c;", "[|| [not a] [&& b c]]"},
        {"a | b & c == d < e;", "[bit_or a [bit_and b [== c [lt d e]]]]"},
        {"a > b; a <= b; a >= b; a != b;", "[sequence [gt a b] [le a b] [ge a b] [ne a b]]"},
        {"a ? b : c;", "[if a b c]"},
        {"a ? b : c ? d : e;", "[if [if a b c] d e]"},
        {"x = a || b ? c : d;", "[= x [if [|| a b] c d]]"},
        {"a <- b || c;", "[|| [cons [quote a] b] c]"},
        {"a <- b == c;", "[cons [quote a] [== b c]]"},
        {"a <- b <- c;", "[cons [quote a] [cons [quote b] c]]"},
        // Assignments.
        {"a = b;", "[= a b]"},
        {"a := b;", "[:= a b]"},
        {"a = b = c;", "[= a [= b c]]"},
        {"a = b + c;", "[= a [add b c]]"},
        {"a + b = c;", "[add a [= b c]]"},
        {"-a = b;", "[neg [= a b]]"},
        {"*p = 1;", "[_setvalue p 1]"},
        {"*a.b = 1;", "[_setvalue [evalq b a] 1]"},
        {"a.b = 1;", "[a [quote b] 1]"},
        {"a.b.c = 1;", "[[evalq b a] [quote c] 1]"},
        {"a[i] = 2;", "[index_set a i 2]"},
        {"a += 1; a -= 1; a *= 2; a /= 2; a %= 2;",
         "[sequence [= a [add a 1]] [= a [sub a 1]] [= a [mul a 2]] [= a [div a 2]] [= a [mod a 2]]]"},
        {"++a; --a;", "[sequence [= a [add a 1]] [= a [sub a 1]]]"},
        {"<a, b> = f();",
         "[sequence [:= **tmp** [f]] [= a [index_ref **tmp** 0]] [= b [index_ref **tmp** 1]] [= **tmp** nil]]"},
        {"<x> := y;", "[sequence [:= **tmp** y] [:= x [index_ref **tmp** 0]] [= **tmp** nil]]"},
        {"<> = y;", "[sequence [:= **tmp** y] [= **tmp** nil]]"},
    };
    for (const auto& c : cases) {
        std::string tree;
        int error = vscmTestErrText([&] { tree = vscmTestTree(c.source); });
        EXPECT_EQ(error, 0) << c.source << ": " << vscmTestLastError();
        EXPECT_EQ(tree, c.tree) << c.source;
    }
}

TEST_F(vscmParseTree, SyntaxErrors) {
    static const char* const sources[] = {
        "f(x)(y);", "a[1](x);", "f(x).y;", "a[1][2] = 3;", "a++;", "return;", "f(1,);", "[1,];",
        "function f() { }", "{ }", "let x = 1;", "$;", "@;", "x", "if a b;", "a ? b;", "f(x) = 1;",
        "1 = 2;", "a.1 = 2;", "declare a..;", "f(a...);", "function f(a, b...) a;",
        "`(1 . 2 3);", "x = 1 y = 2;", "(a, b, c);", "struct { } s;",
    };
    for (const char* source : sources) {
        EXPECT_EQ(vscmTestErrText([&] { vscm_ParseString(source); }), KESTREL_PARSE_ERROR) << source;
        EXPECT_NE(vscmTestLastError().find("syntax error"), std::string::npos) << source;
    }
}

TEST_F(vscmParseTree, ConversionRefusesImproperLists) {
    // A typed or rest parameter of "declare" makes a pair that is no list.
    EXPECT_EQ(vscmTestErr([] { vscmTestTree("declare int a;"); }), KESTREL_NOT_PAIR);
    EXPECT_EQ(vscmTestErr([] { vscmTestTree("declare a...;"); }), KESTREL_NOT_PAIR);
    // Conversion stamps each vector with the line of its list.
    vscmSexp tree = vscm_ParseConvert(vscm_ParseString("x;\n\nf(\n1);"));
    ASSERT_EQ(vscmTypeOf(tree), vscmTypeVector);
    EXPECT_EQ(vscmVectorElems(tree)[2]->line, 3);
}

TEST_F(vscmParseTree, DeepNestingParses) {
    // The parser's stacks grow, and the walks over the tree keep stacks of
    // their own: nesting far beyond what the evaluator runs still parses.
    const int levels = 100000;
    std::string deep;
    for (int i = 0; i < levels; i++) deep += "a = ";
    deep += "1;";
    vscmSexp tree = vscm_ParseConvert(vscm_ParseString(deep.c_str()));
    int depth = 0;
    for (vscmSexp v = tree; vscmTypeOf(v) == vscmTypeVector; v = vscmVectorElems(v)[2]) depth++;
    EXPECT_EQ(depth, levels);
    // A syntax error at the bottom of the grown stacks is reported as
    // anywhere else, and the next parse starts afresh.
    std::string unfinished = deep.substr(0, deep.size() - 2) + ";";
    EXPECT_EQ(vscmTestErrText([&] { vscm_ParseString(unfinished.c_str()); }), KESTREL_PARSE_ERROR);
    EXPECT_NE(vscmTestLastError().find("syntax error - `;'"), std::string::npos) << vscmTestLastError();
    EXPECT_EQ(vscmTestTree("(((b)));"), "b");
    // A return under the nested loops still gives the function its catch,
    // and the loops none of their own.
    std::string loops = "function f() ";
    for (int i = 0; i < levels; i++) loops += "while (a) ";
    loops += "return b;";
    tree = vscm_ParseConvert(vscm_ParseString(loops.c_str()));
    vscmSexp body = vscmVectorElems(vscmVectorElems(tree)[2])[2];
    ASSERT_EQ(vscmVectorElems(body)[0], vscmPrimV[vscmPrimCatch]);
    int loopsSeen = 0;
    vscmSexp x = vscmVectorElems(body)[2];
    for (; vscmVectorElems(x)[0] == vscmPrimV[vscmPrimWhile]; x = vscmVectorElems(x)[2]) loopsSeen++;
    EXPECT_EQ(loopsSeen, levels);
    EXPECT_EQ(vscmVectorElems(x)[0], vscmPrimV[vscmPrimReturn]);
}

// The field after "." must be a symbol: reported, and the parse goes on.
TEST_F(vscmParseTree, FieldNotSymbol) {
    static int reported;
    reported = 0;
    qxErrOutFunc saved = qxErrOutFuncV;
    qxErrOutFuncV = [](qxErrStream*, qxErr* e) {
        if (e->number == KESTREL_PARSE_FIELD) reported++;
        qxErrDestroy(e);
    };
    EXPECT_EQ(vscmTestTree("a . 1;"), "[evalq 1 a]");
    qxErrOutFuncV = saved;
    EXPECT_EQ(reported, 1);
}

// A temporary file holding text; removed at the end of the scope.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& text) {
        char name[] = "/tmp/vscmParseTestXXXXXX";
        int fd = mkstemp(name);
        path = name;
        FILE* f = fdopen(fd, "w");
        fputs(text.c_str(), f);
        fclose(f);
    }
    ~TempFile() { unlink(path.c_str()); }
};

TEST_F(vscmParseTree, Files) {
    TempFile good("x = 1;\n\nfunction f(a)\n  return a;\n");
    vscmFilenameV = vscmMemStoreFilename(good.path.c_str());
    vscmLineNumberV = 1;
    vscmSexp tree = vscmParseFile(good.path.c_str(), nullptr);
    EXPECT_STREQ(vscmSexpToString(tree), "[sequence [= x 1] [:= f [lambda [a] [catch return [return a]]]]]");
    EXPECT_STREQ(vscmSexpFilename(tree), good.path.c_str());
    EXPECT_EQ(vscmVectorElems(tree)[2]->line, 4);
    // A syntax error names the file's line; the file is closed either way.
    TempFile bad("x = 1;\ny = ;\nz = 2;\n");
    vscmFilenameV = vscmMemStoreFilename(bad.path.c_str());
    vscmLineNumberV = 1;
    EXPECT_EQ(vscmTestErrText([&] { vscmParseFile(bad.path.c_str(), nullptr); }), KESTREL_PARSE_ERROR);
    EXPECT_NE(vscmTestLastError().find("syntax error - `;'"), std::string::npos);
    EXPECT_EQ(vscmLineNumberV, 2);
    // A string left open is reported at the line where it began, with its
    // opening as the token.
    TempFile open("x = 1;\ny = \"abc\ndef;\nz = 2;\n");
    vscmFilenameV = vscmMemStoreFilename(open.path.c_str());
    vscmLineNumberV = 1;
    EXPECT_EQ(vscmTestErrText([&] { vscmParseFile(open.path.c_str(), nullptr); }), KESTREL_PARSE_ERROR);
    EXPECT_NE(vscmTestLastError().find("unterminated string - `\"abc'"), std::string::npos)
        << vscmTestLastError();
    EXPECT_EQ(vscmLineNumberV, 2);
    EXPECT_EQ(vscmTestErr([] { vscmParseFile("/nonexistent/x.ks", nullptr); }), KESTREL_PARSE_NO_FILE);
    // Verbose names the file through the output procedure.
    static std::string out;
    out.clear();
    vscmOutputProc saved = vscmSetOutput([](const char* text) { out += text; });
    vscmTestPref("verbose", 1);
    vscmParseFile(good.path.c_str(), nullptr);
    vscmTestPref("verbose", 0);
    vscmSetOutput(saved);
    EXPECT_NE(out.find(good.path), std::string::npos);
}

/*
 * Evaluation of strings and of statements read one by one.
 */

TEST_F(vscmParseTree, ParseLine) {
    vscmSexp value = vscmParseLine("x := `five; y := x; y;", nullptr);
    EXPECT_STREQ(vscmSexpToString(value), "five");
    EXPECT_EQ(vscmParseLine("", nullptr), nullptr);
    // An error in the second of three statements: nothing runs, the rest
    // of the text is dropped, and the parser is ready for the next string.
    EXPECT_EQ(vscmTestErr([] { vscmParseLine("a := 1; b := ; c := 3;", nullptr); }), KESTREL_PARSE_ERROR);
    EXPECT_TRUE(vscmIsUnbound(vscmStringToSymbol("a")));
    EXPECT_TRUE(vscmIsUnbound(vscmStringToSymbol("c")));
    EXPECT_EQ(vscmScanBginV, vscmScanNormal);
    // Evaluation errors pass on too.
    EXPECT_EQ(vscmTestErr([] { vscmParseLine("nosuch;", nullptr); }), 4307);
    // Strings of statements are what eval_string evaluates.
    EXPECT_STREQ(vscmSexpToString(vscmParseLine("eval_string(\"q := `seven; q;\", nil);", nullptr)), "seven");
    // A typed value of vscmVT reads its text as a script value.
    qxWord text = reinterpret_cast<qxWord>("`sym");
    qxTypeConvert(qxStringVT, vscmVT, &text);
    EXPECT_STREQ(vscmSexpToString(reinterpret_cast<vscmSexp>(qxTypeReturnDataV)), "sym");
}

TEST_F(vscmParseTree, NextStatement) {
    TempFile file("a := `one;\nfunction f(x) {\n  return x;\n}\nf(`two);\n  // trailing");
    FILE* stream = fopen(file.path.c_str(), "r");
    int atEnd = 0, lines = 0;
    std::string values;
    for (int i = 0; i < 5 && !atEnd; i++)
        values += vscmSexpToString(vscmParseNextStatement(stream, nullptr, &atEnd, &lines)) + std::string(" ");
    fclose(stream);
    EXPECT_EQ(values, "one func(x) two nil ");
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(lines, 5);
    TempFile bad("a := ;\n");
    stream = fopen(bad.path.c_str(), "r");
    atEnd = 0;
    EXPECT_EQ(vscmTestErr([&] { vscmParseNextStatement(stream, nullptr, &atEnd, &lines); }), KESTREL_PARSE_ERROR);
    fclose(stream);
}

/*
 * The statement reader.
 */

// The statements the reader cuts from a text, then "|" and the line count.
std::string statements(const char* text, int* error = nullptr) {
    TempFile file(text);
    FILE* stream = fopen(file.path.c_str(), "r");
    std::string out;
    int atEnd = 0, lines = 0;
    int number = vscmTestErr([&] {
        while (!atEnd) {
            qxStrBuf* stmt = vscmParseGetNextStmt(stream, &atEnd, &lines);
            out += "<";
            out += stmt->text;
            out += ">";
            qxStrBufDestroy(stmt);
        }
    });
    fclose(stream);
    if (error != nullptr) *error = number;
    return out + "|" + std::to_string(lines);
}

TEST_F(vscmParseTree, StatementReader) {
    static const struct {
        const char* text;
        const char* cut;
    } cases[] = {
        {"a = 1; b = 2;", "<a = 1;>< b = 2;><>|0"},
        {"function f(x) {\n  a;\n  b;\n}\nf(1);\n", "<function f(x) {\n  a;\n  b;\n}><\nf(1);><\n>|5"},
        {"s = \"}\"; t = '}';", "<s = \"}\";>< t = '}';><>|0"},
        {"s = \"a;\n\\\"b\"; c;", "<s = \"a;\n\\\"b\";>< c;><>|0"},
        {"c = '\\''; d;", "<c = '\\'';>< d;><>|0"},
        {"a /* ; } \n */ b;\r\nc;", "<a  b;><\nc;><>|2"},
        {"f(a;\nb);", "<f(a;\nb);><>|1"},
        {"x[1;2];", "<x[1;2];><>|0"},
        {"a\rb;", "<a\rb;><>|0"},
        {"trailing", "<trailing>|0"},
    };
    for (const auto& c : cases) EXPECT_EQ(statements(c.text), c.cut) << c.text;
    int error = 0;
    std::string longText = "f(\"" + std::string(100, 'x');
    statements(longText.c_str(), &error);
    EXPECT_EQ(error, KESTREL_PARSE_OPEN_STMT);
    static const char* const open[] = {"f(a;", "{ x;", "s = \"abc;", "c = 'a;", "v = [1;"};
    for (const char* text : open) {
        statements(text, &error);
        EXPECT_EQ(error, KESTREL_PARSE_OPEN_STMT) << text;
    }
}

}  // namespace
