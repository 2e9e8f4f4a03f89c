// String utilities: literal form, comparison, keyword lookup, wildcards,
// tokenisers, trimming, lexer and number tests.

#include "qxStr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A destination of exactly size bytes, so that the sanitizer sees any byte
// written past it; filled with '#' to show what was left untouched.
struct Dest {
    std::unique_ptr<char[]> bytes;
    explicit Dest(int size) : bytes(new char[size > 0 ? size : 1]) {
        memset(bytes.get(), '#', size_t(size > 0 ? size : 1));
    }
    char* get() { return bytes.get(); }
};

std::string bufBytes(qxStrBuf* buf) {
    return std::string(qxStrBufString(buf), size_t(buf->length));
}

// Offset of a result into its source; -1 for null.
long offsetIn(const char* src, const char* result) {
    return result == nullptr ? -1 : long(result - src);
}

}  // namespace

/*
 * Literal form
 */

TEST(qxStr, CvtFromLiteral) {
    struct Case {
        const char* src;
        int size, quote, delim;
        std::string decoded;   // bytes stored before the terminator
        long rest;             // offset of the result, -1 for null
    };
    const std::string zero(1, '\0');
    const Case cases[] = {
        {"\"a\\tb\" more", 64, 0, 0, "a\tb", 6},               // closes at the quote
        {"'x y' z", 64, 0, 0, "x y", 5},                        // single quotes too
        {"\"abc", 64, 0, 0, "abc", -1},                         // never closed
        {"\\101", 64, 0, 0, "A", 4},
        {"\\777", 64, 0, 0, "\077" "7", 4},                     // third digit would pass 255
        {"\\0012", 64, 0, 0, "\001" "2", 5},                    // at most three digits
        {"\\q\\\\\\\"", 64, 0, 0, "q\\\"", 6},                  // others stand for themselves
        {"\\n\\t\\v\\b\\r\\f", 64, 0, 0, "\n\t\v\b\r\f", 12},
        {"a\\\nb", 64, 0, 0, "ab", 4},                          // line continuation
        {"ab\\", 64, 0, 0, "ab" + zero, 3},                     // final backslash: zero byte
        {"\"ab\\", 64, 0, 0, "ab" + zero, -1},                  // ... and still unterminated
        {"x = 'it\\'s' tail", 64, '\'', 0, "it's", 11},         // quote sought
        {"abc", 64, '"', 0, "", -1},                            // quote never found
        {"a\\,b,c", 64, 0, ',', "a,b", 5},                      // delimiter
        {"abc", 64, 0, ',', "abc", -1},                         // delimiter never found
        {"\"abc\"", 1, 0, 0, "", 1},                            // size 1: where decoding starts
        {"\"\" x", 1, 0, 0, "", 2},                              // ... unless the literal is empty
        {"\"", 1, 0, 0, "", -1},
        {"abcdef", 3, 0, 0, "ab", 2},                           // full: first unconverted
        {"\"ab\"", 3, 0, 0, "ab", 4},                           // fits exactly: past the quote
        {"\"ab\"", 2, 0, 0, "a", 2},
        {"a\\\nbc", 3, 0, 0, "a", 3},                           // a continuation uses room
        {"plain", 64, 0, 0, "plain", 5},                        // no terminator: the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        Dest dst(c.size);
        const char* rest = qxStrCvtFromLiteral(c.src, dst.get(), c.size, c.quote, c.delim);
        EXPECT_EQ(offsetIn(c.src, rest), c.rest);
        EXPECT_EQ(std::string(dst.get(), c.decoded.size() + 1), c.decoded + zero);
    }

    Dest dst(8);
    EXPECT_EQ(qxStrCvtFromLiteral(nullptr, dst.get(), 8, 0, 0), nullptr);
    EXPECT_EQ(qxStrCvtFromLiteral("x", nullptr, 8, 0, 0), nullptr);
    EXPECT_EQ(qxStrCvtFromLiteral("x", dst.get(), 0, 0, 0), nullptr);
    EXPECT_EQ(qxStrCvtFromLiteral("x", dst.get(), -5, 0, 0), nullptr);
    EXPECT_EQ(dst.get()[0], '#');   // nothing written for bad arguments
}

TEST(qxStr, CvtFromLiteralAlloc) {
    EXPECT_EQ(qxStrCvtFromLiteralAlloc(nullptr), nullptr);
    struct Case {
        const char* src;
        std::string decoded;
    } const cases[] = {
        {"", ""},
        {"a\\tb\\0c", std::string("a\tb\0c", 5)},   // zero bytes are kept and counted
        {"\"quoted\"", "\"quoted\""},                 // no quotes are stripped
        {"end\\", std::string("end\0", 4)},
        {"\\101\\777\\\nx", "A\077" "7x"},
    };
    for (const auto& c : cases) {
        qxStrBuf* buf = qxStrCvtFromLiteralAlloc(c.src);
        EXPECT_EQ(bufBytes(buf), c.decoded) << c.src;
        qxStrBufDestroy(buf);
    }
}

TEST(qxStr, CvtToAscii) {
    struct Case {
        const char* src;
        int size;
        const char* expected;
    } const cases[] = {
        {"\t", 3, "\\t"},
        {"\t", 2, ""},                   // an escape needs 3 bytes
        {"\xc8", 5, "\\310"},
        {"\xc8", 4, ""},                 // an octal escape needs 5
        {"\x7f\x01", 64, "\\177\\001"},
        {"say \"hi\" \\ 'x'", 64, "say \\\"hi\\\" \\\\ 'x'"},
        {"\b\t\n\v\f\r", 64, "\\b\\t\\n\\v\\f\\r"},
        {"ab", 2, "a"},                  // a plain character needs 2
        {"a\tb", 3, "a"},                // stops at the first item that does not fit
        {"abc", 1, ""},
    };
    for (const auto& c : cases) {
        Dest dst(c.size);
        EXPECT_EQ(qxStrCvtToAscii(c.src, dst.get(), c.size), dst.get());
        EXPECT_STREQ(dst.get(), c.expected) << c.src << " size " << c.size;
    }
    Dest dst(4);
    EXPECT_EQ(qxStrCvtToAscii(nullptr, dst.get(), 4), nullptr);
    EXPECT_EQ(qxStrCvtToAscii("a", nullptr, 4), nullptr);
    EXPECT_EQ(qxStrCvtToAscii("a", dst.get(), 0), nullptr);
    EXPECT_EQ(dst.get()[0], '#');
}

TEST(qxStr, CvtToAsciiAllocRoundTrip) {
    EXPECT_EQ(qxStrCvtToAsciiAlloc(nullptr), nullptr);
    std::string all;
    for (int c = 1; c < 256; c++) all += char(c);
    qxStrBuf* enc = qxStrCvtToAsciiAlloc(all.c_str());
    // Printable ASCII and the escapes only: readable as one literal.
    for (char c : bufBytes(enc)) EXPECT_TRUE(c >= 32 && c < 127) << int(c);
    qxStrBuf* dec = qxStrCvtFromLiteralAlloc(qxStrBufString(enc));
    EXPECT_EQ(bufBytes(dec), all);

    // The same text quoted reads back through the bounded decoder too.
    std::string quoted = "\"" + bufBytes(enc) + "\" rest";
    std::vector<char> dst(all.size() + 1);
    const char* rest = qxStrCvtFromLiteral(quoted.c_str(), dst.data(), int(dst.size()), 0, 0);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, " rest");
    EXPECT_EQ(std::string(dst.data()), all);
    qxStrBufDestroy(enc);
    qxStrBufDestroy(dec);
}

TEST(qxStr, CvtChrset) {
    EXPECT_EQ(qxStrCvtChrsetIs, 1);
    EXPECT_EQ(qxStrCvtChrset(2), 1);
    EXPECT_EQ(qxStrCvtChrsetIs, 2);
    EXPECT_EQ(qxStrCvtChrset(3), 0);
    EXPECT_EQ(qxStrCvtChrset(0), 0);
    EXPECT_EQ(qxStrCvtChrsetIs, 2);
    EXPECT_EQ(qxStrCvtChrset(1), 1);
    EXPECT_EQ(qxStrCvtChrsetIs, 1);
}

TEST(qxStr, Constants) {
    EXPECT_STREQ(qxStrWhitespaceV, " \n\t");
    EXPECT_STREQ(qxStrWildcardV, "*");
}

/*
 * Case and comparison
 */

TEST(qxStr, Case) {
    char s[] = "MiXeD 1-z \xc4\xe4[`{@";
    EXPECT_EQ(qxStrLoc(s), s);
    EXPECT_STREQ(s, "mixed 1-z \xc4\xe4[`{@");   // ASCII letters only
    EXPECT_EQ(qxStrUpc(s), s);
    EXPECT_STREQ(s, "MIXED 1-Z \xc4\xe4[`{@");
    EXPECT_EQ(qxStrLoc(nullptr), nullptr);
    EXPECT_EQ(qxStrUpc(nullptr), nullptr);
}

TEST(qxStr, Compare) {
    const char* same = "x";
    EXPECT_EQ(qxStrEqu(same, same), 1);
    EXPECT_EQ(qxStrEqu("ab", "ab"), 1);
    EXPECT_EQ(qxStrEqu("ab", "aB"), 0);
    EXPECT_EQ(qxStrEqu(nullptr, nullptr), 1);
    EXPECT_EQ(qxStrEqu("", nullptr), 0);

    struct Case {
        const char *a, *b;
        int n, icmp, nicmp;
    } const cases[] = {
        {"abc", "ABC", 3, 0, 0},
        {"abc", "abd", 3, 'C' - 'D', 'C' - 'D'},
        {"abc", "ABCD", 3, -'D', 0},              // n reached first
        {"abc", "ABCD", 4, -'D', -1},             // a ends first
        {"ABCD", "abc", 4, 'D', 1},               // b ends first
        {"abx", "aby", 2, 'X' - 'Y', 0},
        {"a[", "A{", 2, '[' - '{', '[' - '{'},    // only letters move
        {"\xc8", "a", 1, -56 - 'A', -56 - 'A'},   // signed bytes
        {"x", "y", 0, 'X' - 'Y', 0},
        {"", "", 5, 0, 0},
        {nullptr, "a", 1, -1, -1},                // null sorts first
        {"a", nullptr, 1, 1, 1},
        {nullptr, nullptr, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(qxStrIcmp(c.a, c.b), c.icmp);
        EXPECT_EQ(qxStrNicmp(c.a, c.b, c.n), c.nicmp);
    }
}

/*
 * Keyword lookup
 */

TEST(qxStr, Index) {
    const char* exitExec[] = {"exit", "exec", nullptr};
    const char* execs[] = {"execute", "exec"};
    const char* gap[] = {"exit", nullptr, "exec"};
    const char* mixed[] = {"Exit", "EXEC"};
    std::string longWord(100, 'k');
    std::string entry79(79, 'k');
    const char* longs[] = {entry79.c_str()};
    struct Case {
        const char* word;
        const char* const* table;
        int n, index, iindex;
    } const cases[] = {
        {"Ex", exitExec, 2, -2, -2},          // ambiguous
        {"exi", exitExec, 2, 0, 0},
        {"EXIT", exitExec, 2, 0, 0},          // the word is lowered
        {"exec", execs, 2, 1, 1},             // exact match beats an earlier prefix
        {"exe", execs, 2, -2, -2},
        {"exe", execs, 1, 0, 0},              // n limits the entries
        {"exe", execs, 0, -1, -1},
        {"ex", gap, 3, 0, 0},                 // a null entry ends the table
        {"q", exitExec, 2, -1, -1},
        {"", exitExec, 2, -2, -2},            // empty word: prefix of all
        {"exit2", exitExec, 2, -1, -1},       // longer than the entry
        {nullptr, exitExec, 2, -1, -1},
        {"exec", mixed, 2, -1, 1},            // entries compared as they are
        {"ex", mixed, 2, -1, -2},
        {longWord.c_str(), longs, 1, 0, 0},   // the word is cut to 79 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(null)");
        EXPECT_EQ(qxStrIndex(c.word, c.table, c.n), c.index);
        EXPECT_EQ(qxStrIindex(c.word, c.table, c.n), c.iindex);
    }
}

/*
 * Wildcard matching
 */

namespace {

// Reference matcher: tries every place for every star, as directly as
// possible; exponential, so for small inputs only.
bool refMatch(const char* p, const char* s, bool fold) {
    auto up = [fold](char c) { return fold && c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    if (*p == '\0') return *s == '\0';
    if (*p == '*') {
        for (const char* t = s;; t++) {
            if (refMatch(p + 1, t, fold)) return true;
            if (*t == '\0') return false;
        }
    }
    if (*s == '\0') return false;
    if (*p != '?' && up(*p) != up(*s)) return false;
    return refMatch(p + 1, s + 1, fold);
}

}  // namespace

TEST(qxStr, Mat) {
    struct Case {
        const char *pattern, *s;
        int mat, imat;
    } const cases[] = {
        {"*.c", "main.c", 1, 1},
        {"*.c", "main.C", 0, 1},
        {"a?c", "ac", 0, 0},
        {"a?c", "abc", 1, 1},
        {"a**", "a", 1, 1},
        {"*", "", 1, 1},
        {"", "", 1, 1},
        {"", "a", 0, 0},
        {"?", "", 0, 0},
        {"a*b*c", "aXbYc", 1, 1},
        {"a*b*c", "aXcYb", 0, 0},
        {"*ab", "aab", 1, 1},
        {"*aa*aa", "aaa", 0, 0},       // segments may not overlap
        {"*aa*aa", "aaaa", 1, 1},
        {"ab*ba", "aba", 0, 0},        // nor may prefix and tail
        {"data_??.*", "data_01.ks", 1, 1},
        {"data_??.*", "data_1.ks", 0, 0},
        {"*A?C*", "xxabcxx", 0, 1},
        {"[ab]", "[ab]", 1, 1},        // no classes, no escapes
        {"\\*", "\\x", 1, 1},
        {"\xe4*", "\xc4x", 0, 0},       // only ASCII letters fold
        {nullptr, nullptr, 1, 1},
        {nullptr, "", 0, 0},
        {"*", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(null)") + " ~ " + (c.s ? c.s : "(null)"));
        EXPECT_EQ(qxStrMat(c.pattern, c.s), c.mat);
        EXPECT_EQ(qxStrIMat(c.pattern, c.s), c.imat);
    }
}

// Every pattern over {a, B, *, ?} up to 5 characters against every string
// over {a, b} up to 5: the same answers as trying every place for the stars.
TEST(qxStr, MatAgreesWithExhaustiveSearch) {
    std::vector<std::string> patterns{""}, strings{""};
    for (size_t i = 0; i < patterns.size(); i++)
        if (patterns[i].size() < 5)
            for (char c : {'a', 'B', '*', '?'}) patterns.push_back(patterns[i] + c);
    for (size_t i = 0; i < strings.size(); i++)
        if (strings[i].size() < 5)
            for (char c : {'a', 'b'}) strings.push_back(strings[i] + c);
    int mismatches = 0;
    for (const auto& p : patterns) {
        for (const auto& s : strings) {
            mismatches += qxStrMat(p.c_str(), s.c_str()) != int(refMatch(p.c_str(), s.c_str(), false));
            mismatches += qxStrIMat(p.c_str(), s.c_str()) != int(refMatch(p.c_str(), s.c_str(), true));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Patterns come from users: many stars over a long name must not backtrack.
TEST(qxStr, MatManyStarsIsFast) {
    std::string letters(100000, 'a');
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(qxStrMat("*a*a*a*a*a*a*a*b", letters.c_str()), 0);
    EXPECT_EQ(qxStrIMat("*a*a*a*a*a*a*a*b", letters.c_str()), 0);
    EXPECT_EQ(qxStrMat("*a*?*a*a*a*a*a*a*a*ab", letters.c_str()), 0);
    letters.back() = 'b';
    EXPECT_EQ(qxStrMat("*a*a*a*a*a*a*a*b", letters.c_str()), 1);
    EXPECT_EQ(qxStrMat("*a*?*a*a*a*a*a*a*a*ab", letters.c_str()), 1);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

/*
 * Search
 */

TEST(qxStr, Search) {
    const char* none = nullptr;   // a plain nullptr would pick no overload
    const char* s = "Hello, World";
    EXPECT_EQ(qxStrChr(s, 'o'), s + 4);
    EXPECT_EQ(qxStrRch(s, 'o'), s + 8);
    EXPECT_EQ(qxStrChr(s, 0), s + 12);
    EXPECT_EQ(qxStrRch(s, 0), s + 12);
    EXPECT_EQ(qxStrChr(s, 'z'), nullptr);
    EXPECT_EQ(qxStrChr(none, 'a'), nullptr);
    EXPECT_EQ(qxStrRch(none, 'a'), nullptr);

    struct Case {
        const char* sub;
        long search, isearch;   // offsets, -1 for null
    } const cases[] = {
        {"World", 7, 7}, {"world", -1, 7}, {"", 0, 0}, {"LO, w", -1, 3},
        {"Hello, World!", -1, -1}, {"x", -1, -1}, {nullptr, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub ? c.sub : "(null)");
        EXPECT_EQ(offsetIn(s, qxStrSearch(s, c.sub)), c.search);
        EXPECT_EQ(offsetIn(s, qxStrISearch(s, c.sub)), c.isearch);
    }
    EXPECT_EQ(qxStrSearch(none, "a"), nullptr);
    EXPECT_EQ(qxStrISearch(none, "a"), nullptr);

    EXPECT_EQ(qxStrBrk(s, ",W"), s + 5);
    EXPECT_EQ(qxStrBrk(s, "xyz"), nullptr);
    EXPECT_EQ(qxStrBrk(s, nullptr), nullptr);
    EXPECT_EQ(qxStrBrk(none, "a"), nullptr);
    const char* ws = " \t\n\v\f\rx ";
    EXPECT_EQ(qxStrBlk(ws), ws + 6);
    EXPECT_STREQ(qxStrBlk("   "), "");
    EXPECT_EQ(qxStrBlk(none), nullptr);

    char writable[] = "key=value";
    char* eq = qxStrChr(writable, '=');   // writable in, writable out
    *eq = '\0';
    EXPECT_STREQ(writable, "key");
}

/*
 * Numbers and copies
 */

TEST(qxStr, Isnum) {
    struct Case {
        const char* s;
        int numeric;
    } const cases[] = {
        {"-12.5e+3", 1}, {"12.", 1}, {".5", 1}, {"0", 1}, {"+7", 1}, {"1E-9", 1}, {"3e10", 1},
        {"e5", 0}, {"1e", 0}, {"+", 0}, {"1-2", 0}, {"1e+", 0}, {"1.2.3", 0}, {"1e5.0", 0},
        {"1e2e3", 0}, {"--1", 0}, {"12a", 0}, {" 1", 0}, {"", 0}, {nullptr, 0},
        {".", 0}, {"-.", 0}, {"-.e5", 0},   // a number has a digit before the exponent
    };
    for (const auto& c : cases) EXPECT_EQ(qxStrIsnum(c.s), c.numeric) << (c.s ? c.s : "(null)");
}

TEST(qxStr, NcpyNullTerm) {
    struct Case {
        const char* src;
        int n;
        const char* expected;
    } const cases[] = {
        {"abcdef", 4, "abc"}, {"ab", 10, "ab"}, {"abc", 1, ""}, {nullptr, 5, ""}, {"", 3, ""},
    };
    for (const auto& c : cases) {
        Dest dst(c.n);
        EXPECT_EQ(qxStrncpyNullTerm(dst.get(), c.src, c.n), dst.get());
        EXPECT_STREQ(dst.get(), c.expected);
    }
    Dest dst(1);
    qxStrncpyNullTerm(dst.get(), "abc", 0);
    EXPECT_EQ(dst.get()[0], '#');
}

/*
 * Tokenising
 */

namespace {

// Every token a tokeniser reads from s, through next(position) -> next position.
std::vector<std::string> tokens(const char* s, const std::function<const char*(const char*, std::string&)>& next) {
    std::vector<std::string> out;
    std::string token;
    for (const char* p = s; (p = next(p, token)) != nullptr;) {
        out.push_back(token);
        if (out.size() > 100) break;   // a tokeniser that stops moving
    }
    return out;
}

using Tokens = std::vector<std::string>;

}  // namespace

TEST(qxStr, Tok) {
    auto viaTok = [](int size) {
        return [size](const char* p, std::string& token) {
            Dest dst(size);
            p = qxStrTok(p, dst.get(), size, " ,");
            token = p != nullptr ? dst.get() : "";
            return p;
        };
    };
    EXPECT_EQ(tokens("  ab, cd ,,e ", viaTok(16)), (Tokens{"ab", "cd", "e"}));
    EXPECT_EQ(tokens("abcdef,gh", viaTok(4)), (Tokens{"abc", "gh"}));   // cut, rest passed over
    EXPECT_EQ(tokens("", viaTok(4)), Tokens{});

    Dest dst(8);
    EXPECT_EQ(qxStrTok(nullptr, dst.get(), 8, " "), nullptr);
    EXPECT_EQ(qxStrTok("", dst.get(), 8, " "), nullptr);
    EXPECT_EQ(dst.get()[0], '#');                        // untouched
    EXPECT_EQ(qxStrTok(" ,, ", dst.get(), 8, " ,"), nullptr);
    EXPECT_STREQ(dst.get(), "");                         // emptied
    const char* s = "one two";
    EXPECT_EQ(qxStrTok(s, dst.get(), 8, " "), s + 3);   // at the closing separator
    EXPECT_EQ(qxStrTok(s, dst.get(), 8, nullptr), s + 7);
    EXPECT_STREQ(dst.get(), "one two");
}

TEST(qxStr, BufTok) {
    qxStrBuf* buf = qxStrBufCreate(0);
    qxStrBufAppend(buf, "old");
    const char* s = " alpha beta";
    const char* p = qxStrBufTok(s, buf, " ");
    EXPECT_EQ(p, s + 6);
    EXPECT_STREQ(qxStrBufString(buf), "alpha");
    EXPECT_EQ(buf->length, 6);   // the token and one zero byte
    p = qxStrBufTok(p, buf, " ");
    EXPECT_STREQ(qxStrBufString(buf), "beta");
    EXPECT_EQ(qxStrBufTok(p, buf, " "), nullptr);
    EXPECT_EQ(buf->length, 0);   // emptied first
    EXPECT_EQ(qxStrBufTok("   ", buf, " "), nullptr);
    const char* xy = "x y";
    EXPECT_EQ(qxStrBufTok(xy, nullptr, " "), xy + 1);   // no buffer: only the position
    qxStrBufDestroy(buf);
}

TEST(qxStr, BufTokQuote) {
    struct Case {
        const char* s;
        std::string token;
        long next;   // offset of the result, -1 for null
    } const cases[] = {
        {"  \"a b\\\"c\" d", "a b\"c", 11},   // quoted, escaped quote, next token d
        {"x\\y", "x\\y", 3},                  // backslash kept before other characters
        {"a\\ b", "a\\", 3},                  // a separator ends it even after a backslash
        {"a\\\\b\\\"c", "a\\b\"c", 7},
        {"\"unclosed x", "unclosed x", 11},
        {"\"\"  z", "", 4},                   // empty quoted token
        {"\"q\"tail", "q", 3},                // text after the quote starts the next token
        {"end\\", "end\\", 4},                // pending backslash appended
        {"ab\"c d", "ab\"c", 5},              // a quote inside an unquoted token is plain
        {"   ", "", -1},
        {"", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        qxStrBuf* buf = qxStrBufCreate(4);
        qxStrBufAppend(buf, ">");   // appended to, not emptied
        EXPECT_EQ(offsetIn(c.s, qxStrBufTokQuote(c.s, buf, " ")), c.next);
        EXPECT_EQ(bufBytes(buf), ">" + c.token);
        qxStrBufDestroy(buf);
    }
    EXPECT_EQ(qxStrBufTokQuote(nullptr, nullptr, " "), nullptr);
}

TEST(qxStr, TokQuote) {
    auto viaTokQuote = [](int size) {
        return [size](const char* p, std::string& token) {
            Dest dst(size);
            p = qxStrTokQuote(p, dst.get(), size, " \t");
            token = dst.get();
            return p;
        };
    };
    EXPECT_EQ(tokens("cp \"my file\" \"\" x\\\"y", viaTokQuote(32)),
              (Tokens{"cp", "my file", "", "x\"y"}));
    EXPECT_EQ(tokens("abcdefgh \"ij kl\"", viaTokQuote(4)), (Tokens{"abc", "ij "}));
    Dest dst(4);
    EXPECT_EQ(qxStrTokQuote(" \t ", dst.get(), 4, " \t"), nullptr);
    EXPECT_STREQ(dst.get(), "");
}

TEST(qxStr, BufUntokQuote) {
    struct Case {
        const char* word;
        int flags;
        const char* seps;
        const char* written;
    } const cases[] = {
        {"a b", QX_STR_UNTOK_QUOTE, " ", "\"a b\""},
        {"", QX_STR_UNTOK_QUOTE, " ", "\"\""},
        {"$x", QX_STR_UNTOK_DOLLAR, " ", "$$x"},
        {"a\"b\\c", QX_STR_UNTOK_QUOTE, " ", "a\\\"b\\\\c"},   // escaped, not quoted
        {"a\" b", QX_STR_UNTOK_QUOTE, " ", "\"a\\\" b\""},
        {"a b", QX_STR_UNTOK_QUOTE, nullptr, "a b"},           // no separators
        {"a\"b", QX_STR_UNTOK_QUOTE, " \\", "\"a\\\"b\""},      // a backslash separator
        {"ab", QX_STR_UNTOK_QUOTE, " \\", "ab"},                // ... matters only for escapes
        {"a \"$", 0, " ", "a \"$"},                            // no flags: as it is
        {"$ \\", QX_STR_UNTOK_QUOTE | QX_STR_UNTOK_DOLLAR, " ", "\"$$ \\\\\""},
    };
    for (const auto& c : cases) {
        qxStrBuf* buf = qxStrBufCreate(0);
        EXPECT_EQ(qxStrBufUntokQuote(c.word, buf, c.flags, c.seps), c.word);
        EXPECT_STREQ(qxStrBufString(buf), c.written) << c.word;
        qxStrBufDestroy(buf);
    }
}

// Words written with quoting and joined by a separator read back the same,
// also when the backslash is a separator.
TEST(qxStr, UntokQuoteReadsBack) {
    const Tokens words{"plain", "", "two words", "tab\there", "\"", "\\", "end\\", "\"q\" x",
                       "a\\\"b", " lead", "trail ", "\\ ", "$HOME"};
    for (const char* seps : {" \t", " \\"}) {
        qxStrBuf* line = qxStrBufCreate(0);
        for (const auto& w : words) {
            qxStrBufUntokQuote(w.c_str(), line, QX_STR_UNTOK_QUOTE, seps);
            qxStrBufAppendChar(line, ' ');
        }
        Tokens back;
        qxStrBuf* token = qxStrBufCreate(0);
        for (const char* p = qxStrBufString(line); (p = qxStrBufTokQuote(p, token, seps)) != nullptr;) {
            back.push_back(qxStrBufString(token));
            qxStrBufClear(token);
        }
        EXPECT_EQ(back, words) << qxStrBufString(line);
        qxStrBufDestroy(token);
        qxStrBufDestroy(line);
    }
}

/*
 * Trimming
 */

TEST(qxStr, Trim) {
    char s[] = "  ab  ";
    EXPECT_EQ(qxStrTrim(s), s + 2);
    EXPECT_EQ(std::string(s, sizeof s), std::string("  ab\0\0\0", 7));
    struct Case {
        const char *s, *trimmed;
    } const cases[] = {
        {"   ", ""}, {" \t\r\n\v\fx y\f\v\n\r\t ", "x y"}, {"x", "x"}, {"", ""}, {" x", "x"}, {"x ", "x"},
    };
    for (const auto& c : cases) {
        std::string copy = c.s;
        EXPECT_STREQ(qxStrTrim(copy.data()), c.trimmed);
        char* alloc = qxStrTrimAlloc(c.s);
        EXPECT_STREQ(alloc, c.trimmed);
        qxStrFree(alloc);
    }
    char blanks[] = "   ";
    qxStrTrim(blanks);
    EXPECT_EQ(blanks[0], ' ');   // the first character is never overwritten
    EXPECT_EQ(qxStrTrim(nullptr), nullptr);
    EXPECT_EQ(qxStrTrimAlloc(nullptr), nullptr);
}

/*
 * Lexer
 */

TEST(qxStr, Lex) {
    char dst[8];
    const char* text = "a = b";
    Tokens got;
    for (char* l = qxStrLex(text, dst, 8, " =", " "); l != nullptr; l = qxStrLex(nullptr, dst, 8, " =", " "))
        got.push_back(l);
    EXPECT_EQ(got, (Tokens{"a", "=", "b"}));
    EXPECT_EQ(qxStrLex(nullptr, dst, 8, " =", " "), nullptr);   // stays at the end

    EXPECT_STREQ(qxStrLex(text, dst, 8, "=", " "), "a ");
    EXPECT_STREQ(qxStrLex(nullptr, dst, 8, "=", " "), "=");

    got.clear();
    for (char* l = qxStrLex("abcdefgh,ij", dst, 4, ",", nullptr); l; l = qxStrLex(nullptr, dst, 4, ",", nullptr))
        got.push_back(l);
    EXPECT_EQ(got, (Tokens{"abc", "def", "gh", ",", "ij"}));   // a cut lexeme goes on

    // A destination too small for any lexeme gets nothing and ends the loop.
    char one[1] = {'#'};
    EXPECT_EQ(qxStrLex("abc", one, 1, ",", nullptr), nullptr);
    EXPECT_EQ(one[0], '\0');
}

TEST(qxStr, Unlexdelim) {
    char dst[8];
    const char* text = "x = y";
    qxStrLex(text, dst, 8, " =", " ");
    EXPECT_EQ(qxStrUnlexdelim(text, '=', " "), 0);     // the last lexeme was x
    EXPECT_STREQ(qxStrLex(nullptr, dst, 8, " =", " "), "=");
    EXPECT_EQ(qxStrUnlexdelim(text, '=', " "), 1);
    EXPECT_STREQ(qxStrLex(nullptr, dst, 8, " =", " "), "=");   // again
    EXPECT_STREQ(qxStrLex(nullptr, dst, 8, " =", " "), "y");

    // After the end was reached over trailing skip characters.
    const char* tail = "k =  ";
    qxStrLex(tail, dst, 8, "=", " ");
    qxStrLex(nullptr, dst, 8, "=", " ");
    EXPECT_EQ(qxStrLex(nullptr, dst, 8, "=", " "), nullptr);
    EXPECT_EQ(qxStrUnlexdelim(tail, '=', " "), 1);
    EXPECT_STREQ(qxStrLex(nullptr, dst, 8, "=", " "), "=");
    EXPECT_EQ(qxStrUnlexdelim(tail + 3, '=', " "), 0);   // not before start
}
