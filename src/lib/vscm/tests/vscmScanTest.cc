// The scanner: tokens, numbers with units, literals of every kind, comments,
// line counts, and the scan errors.

#include "vscmParseTestUtil.h"

#include "vscmSym.h"

#include "qxType.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The tokens of the current source, one word each: s:NAME for a symbol,
// the number (%.17g) or c:VALUE (character) or the printed form of a
// constant, the text of any other token; with lines, each followed by
// @LINE, the line count after it.
std::string scanAll(bool lines) {
    std::string out;
    for (int t; (t = vscmScanToken()) != 0;) {
        if (!out.empty()) out += ' ';
        if (t == vscmTokSymbol) {
            out += "s:";
            out += vscmSymbolToString(yylval);
        } else if (t == vscmTokConstant && vscmTypeOf(yylval) == vscmTypeFlonum) {
            char text[40];
            snprintf(text, sizeof text, "%.17g", yylval->a.num);
            out += text;
        } else if (t == vscmTokConstant && vscmTypeOf(yylval) == vscmTypeTypespec && yylval->a.ptr == qxCharVT) {
            out += "c:" + std::to_string(yylval->b.word);
        } else if (t == vscmTokConstant) {
            out += vscmSexpToString(yylval);
        } else {
            out += vscmScanTextV;
        }
        if (lines) out += "@" + std::to_string(vscmLineNumberV);
    }
    if (lines) out += " end@" + std::to_string(vscmLineNumberV);
    // Every read after the end gives the end again.
    if (vscmScanToken() != 0) out += " more after the end";
    return out;
}

std::string tokens(const char* source, bool lines = false) {
    vscmParseReset();
    vscm_ScanSetString(source);
    std::string out = scanAll(lines);
    vscmParseReset();
    return out;
}

// The tokens of a source read from a file.
std::string fileTokens(const std::string& source, bool lines = false) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(tmpfile(), fclose);
    if (file == nullptr) return "no temporary file";
    fwrite(source.data(), 1, source.size(), file.get());
    rewind(file.get());
    vscmParseReset();
    vscm_ScanSetFile(file.get());
    std::string out = scanAll(lines);
    vscmParseReset();
    return out;
}

class vscmScan : public vscmParsing {};

TEST_F(vscmScan, Tokens) {
    static const struct {
        const char* source;
        const char* tokens;
    } cases[] = {
        // Numbers: integer forms against the real forms, longest first.
        {"09", "0 9"},
        {"09.5", "9.5"},
        {"0x", "0"},
        {"0xFFFFFFFF 0XFFFFFFFF", "4294967295 4294967295"},
        {"0x1F 0x1g", "31 1 s:g"},
        {"0777 0778", "511 63 8"},
        {"1e5 .5 5. 1e 2k", "100000 0.5 5 1 2000"},
        {"10ns 2.5k 10xyz 3meg", "1e-08 2500 10 3000000"},
        {"1e5ns 1.5e+3k 1e+x", "100000 s:ns 1500 s:k 1 + s:x"},
        {"1..2 0.", "1 0.20000000000000001 0"},
        {"0xFFG 0x1.5", "0 1 0.5"},
        {"18446744073709551615", "1.8446744073709552e+19"},
        // Identifiers and keywords.
        {"iffy if( while_ _x9", "s:iffy if ( s:while_ s:_x9"},
        // Names of a keyword's first letter and length, prefixes and
        // extensions of keywords, capitals.
        {"fox wbile retuRn i funct function1 unwind_protecx unwind_protect_ If",
         "s:fox s:wbile s:retuRn s:i s:funct s:function1 s:unwind_protecx s:unwind_protect_ s:If"},
        {"apply break catch cleanup continue declare else exception for foreach",
         "apply break catch cleanup continue declare else exception for foreach"},
        {"if let func function iterator package return struct unwind_protect while",
         "if let func function iterator package return struct unwind_protect while"},
        // Operators: two bytes before one.
        {"+= -= *= /= %= && || <- <= >= == != := ++ --", "+= -= *= /= %= && || <- <= >= == != := ++ --"},
        {"; { } , ` : = ( ) [ ] . & ! ~ - + * / % < > ^ | ? $ @",
         "; { } , ` : = ( ) [ ] . & ! ~ - + * / % < > ^ | ? $ @"},
        {"a<-1 a< -1 a.5 a.b", "s:a <- 1 s:a < - 1 s:a 0.5 s:a . s:b"},
        // Comments.
        {"a /* x ; y */ b // rest\nc", "s:a s:b s:c"},
        {"a /* never closed", "s:a"},
        {"a // last line", "s:a"},
        {"a/**/b /*/ x */ c", "s:a s:b s:c"},
        // Strings and symbol literals.
        {"\"a\\nb\" \"\" \"x\\\"y\"", "\"a\\nb\" \"\" \"x\\\"y\""},
        {"#\"a b\" #\"\\\"\"", "s:a b s:\""},
        {"\"two\nlines\"", "\"two\\nlines\""},
        // A backslash before a newline is no pair: it is dropped, the newline kept.
        {"\"a\\\nb\" \"\\\\\"", "\"a\\nb\" \"\\\\\""},
        // Character literals.
        {"'a' '\\^a' '\\^A' '\\_a' '\\#\\f1' '\\^\\f1'", "c:97 c:1 c:1 c:609 c:320 c:384"},
        {"'\\leftup' '\\LEFTUP' '\\left' '\\101' '\\tab' '\\t' '\\n'", "c:290 c:290 c:280 c:65 c:306 c:9 c:10"},
        {"'\\\\' '\\'' '\\\"' '\\f10' '\\f1' '\\f0' '\\do' '\\down'", "c:92 c:39 c:34 c:265 c:256 c:265 c:289 c:283"},
        {"'\\^_' '\\^?' '\\#a' '\\_\\^a' '\n'", "c:31 c:63 c:97 c:513 c:10"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.source), c.tokens) << c.source;
}

TEST_F(vscmScan, Errors) {
    std::string longName(600, 'a');
    std::string longNumber(600, '1');
    static const struct {
        const char* source;
        int number;
    } cases[] = {
        {"'\\#f1'", KESTREL_SCAN_CHAR_OPEN},    // shift of f, then 1 is no closing quote
        {"'ab'", KESTREL_SCAN_CHAR_OPEN},
        {"'\\x'", KESTREL_SCAN_CHAR_NAME},
        {"'\\^'", KESTREL_SCAN_CHAR_NAME},
        {"x = 1;\r\n", KESTREL_SCAN_CHAR_BAD},  // carriage return
        {"\v", KESTREL_SCAN_CHAR_BAD},
        {"\x7f", KESTREL_SCAN_CHAR_BAD},
        {"\\", KESTREL_SCAN_CHAR_BAD},
        {"#x", KESTREL_SCAN_CHAR_BAD},
        {"'", KESTREL_SCAN_CHAR_BAD},
        {"''", KESTREL_SCAN_CHAR_BAD},
        {"'a", KESTREL_SCAN_CHAR_BAD},
        {"x = \xc3\xa9;", KESTREL_SCAN_CHAR_BAD},   // bytes above 127 outside literals
        {"99999999999999999999999", KESTREL_SCAN_INTEGER},
        {"0x10000000000000000", KESTREL_SCAN_INTEGER},
    };
    for (const auto& c : cases) EXPECT_EQ(vscmTestScanError(c.source), c.number) << c.source;
    EXPECT_EQ(vscmTestScanError(longName.c_str()), KESTREL_SCAN_TOO_LONG);
    EXPECT_EQ(vscmTestScanError(longNumber.c_str()), KESTREL_SCAN_TOO_LONG);
    EXPECT_EQ(vscmTestScanError(("'" + longName + "'").c_str()), KESTREL_SCAN_TOO_LONG);
    EXPECT_EQ(vscmTestScanError((std::string(511, 'b') + ";").c_str()), 0);
    // Bytes above 127 are kept inside literals.
    EXPECT_EQ(tokens("\"\xc3\xa9\" '\xe9'"), "\"\\303\\251\" c:233");
}

TEST_F(vscmScan, LinesAndPushBack) {
    // Look-ahead given back uncounts its newlines: each number is stamped
    // with the line it ends on.
    vscmParseReset();
    vscm_ScanSetString("1\n2.\n\n3e\n/* a\nb */ 4");
    std::vector<int> lines;
    while (vscmScanToken() != 0) lines.push_back(yylval->line);
    EXPECT_EQ(lines, (std::vector<int>{0, 1, 3, 5}));
    EXPECT_EQ(vscmLineNumberV, 5);
}

TEST_F(vscmScan, ErrorReportColumnAndRest) {
    // The report names the column, the message and the token, and the rest
    // of the input is read and dropped.
    EXPECT_EQ(vscmTestErrText([] { vscm_ParseString("x = 1;\n\ty = ;\nz = 2;"); }), KESTREL_PARSE_ERROR);
    EXPECT_NE(vscmTestLastError().find("col 13, syntax error - `;'"), std::string::npos) << vscmTestLastError();
    EXPECT_EQ(vscmTestErrText([] { vscm_ParseString("a = 'xy';"); }), KESTREL_PARSE_ERROR);
    EXPECT_NE(vscmTestLastError().find("- `'xy''"), std::string::npos) << vscmTestLastError();
    // A long token keeps the report within its 127 characters.
    std::string source = "f(1 " + std::string(400, 'q') + ");";
    EXPECT_EQ(vscmTestErrText([&] { vscm_ParseString(source.c_str()); }), KESTREL_PARSE_ERROR);
    EXPECT_NE(vscmTestLastError().find("qqqq"), std::string::npos);
    EXPECT_LT(vscmTestLastError().size(), 127u + 40u);
}

TEST_F(vscmScan, TypedLiterals) {
    auto bind = [](qxTypespec* ts) {
        vscmStaticStringToSymbol(ts->name)->b.sexp =
            vscm_TypespecMake(qxTypespecVT, reinterpret_cast<qxWord>(qxTypeTSCopy(ts)));
    };
    bind(qxIntVT);
    bind(qxStringVT);
    bind(qxVoidVT);
    bind(vscmVT);
    EXPECT_EQ(tokens("#<qxIntVT 42> #<qxIntVT\n-7>"), "#<qxIntVT 42> #<qxIntVT -7>");
    EXPECT_EQ(tokens("#<qxStringVT a\\>b\\c>"), "\"a>b\\\\c\"");
    EXPECT_EQ(tokens("#<qxVoidVT anything>"), "#<qxVoidVT >");
    EXPECT_EQ(vscmTestScanError("#<nosuchVT 1>"), KESTREL_NO_SUCH_TYPE);
    EXPECT_EQ(vscmTestScanError("#<consVT 1>"), KESTREL_NO_SUCH_TYPE);   // a type code, not a registered type
    EXPECT_EQ(vscmTestScanError("#<vscmVT 1 + 2>"), KESTREL_SCAN_TYPED_SELF);
    EXPECT_EQ(vscmTestScanError("#<qxIntVT 4"), KESTREL_SCAN_TYPED_OPEN);
    EXPECT_EQ(vscmTestScanError("#<qxIntVT"), KESTREL_SCAN_TYPED_OPEN);
    // The type's own parse failure passes on: not a number, from "qxlib".
    int number = vscmTestErrText([] { vscm_ParseString("#<qxIntVT abc>;"); });
    EXPECT_EQ(number, 1400);
    // After a failure the next parse starts in the normal state.
    EXPECT_EQ(tokens("x"), "s:x");
}

TEST_F(vscmScan, UnclosedStringIsReported) {
    // A string or symbol literal still open at the end of the input is an
    // error of its own, whose token is the literal's opening; the next
    // literal does not inherit its text.
    EXPECT_EQ(vscmTestScanError("x; \"abc"), KESTREL_SCAN_STRING_OPEN);
    EXPECT_NE(vscmTestLastError().find("- `\"abc'"), std::string::npos) << vscmTestLastError();
    EXPECT_EQ(vscmTestScanError("x; #\"ab\ncd"), KESTREL_SCAN_STRING_OPEN);
    EXPECT_NE(vscmTestLastError().find("- `#\"ab'"), std::string::npos) << vscmTestLastError();
    EXPECT_EQ(vscmTestScanError("\"ends in a backslash\\"), KESTREL_SCAN_STRING_OPEN);
    EXPECT_EQ(tokens("\"def\""), "\"def\"");
}

TEST_F(vscmScan, FileReadInBlocks) {
    // A file is read in blocks: every kind of token is placed so that a
    // block ends at each of its bytes in turn, and the file must scan as
    // the same text does as a string, lines included.
    static const char* const pieces[] = {
        "function", "name_9", "0x1F", "1.5e+3k", "09.5", "+=", "/* c\n */", "// x\n", "\"a\\\"b\n\"",
        "#\"s y\"", "'\\leftup'", "\n\n"};
    for (const char* piece : pieces) {
        for (size_t k = 0; k <= strlen(piece); k++) {
            std::string text = "a\n" + std::string(VSCM_SCAN_BLOCK - 2 - k, ' ') + piece + " z\n";
            ASSERT_EQ(fileTokens(text, true), tokens(text.c_str(), true)) << piece << " cut after " << k;
        }
    }
    // A line longer than a block, and a name longer than a token may be.
    std::string longLine = "a // " + std::string(VSCM_SCAN_BLOCK + 10, 'c') + "\nb\nc";
    EXPECT_EQ(fileTokens(longLine, true), "s:a@0 s:b@1 s:c@2 end@2");
    std::string longName = std::string(VSCM_SCAN_BLOCK - 300, ' ') + std::string(600, 'n');
    EXPECT_EQ(vscmTestErrText([&] { fileTokens(longName); }), KESTREL_PARSE_ERROR);
    EXPECT_NE(vscmTestLastError().find(vscmTestMessage(KESTREL_SCAN_TOO_LONG)), std::string::npos);
    // A byte 0 ends the input, in the first block or a later one.
    EXPECT_EQ(fileTokens(std::string("a b\0c d", 7)), "s:a s:b");
    EXPECT_EQ(fileTokens(std::string(VSCM_SCAN_BLOCK + 5, ' ') + std::string("x\0y", 3)), "s:x");
}

}  // namespace
