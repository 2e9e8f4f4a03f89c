// Regular expressions: compiling, matching, templates and sub-match texts.

#include "qxRegexp.h"

#include "qxEx.h"
#include "qxStrBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex.h>
#include <string>

/*
 * regCatch --
 *     Runs body in a frame catching everything; a throw must be a
 *     "qxRegexp" error of severity Error, number 0, with the failure tag.
 * Results:
 *     The error text, or "" when nothing was thrown.
 */
template <class Body>
static std::string regCatch(Body&& body) {
    std::string text;
    qxExTry(qxExAll, [&] { body(); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        EXPECT_STREQ(qxExErrV->tool, "qxRegexp");
        EXPECT_EQ(qxExErrV->severity, qxErrSevError);
        EXPECT_EQ(qxExErrV->number, 0);
        text = qxExErrV->text;
        qxExDispose();
    });
    return text;
}

/*
 * regShow --
 *     A match in one line: "AT:WHOLE,SUB1,SUB2..." up to the last set
 *     sub-match, "-" for an unset one; "none" without a match.
 */
static std::string regShow(const qxRegexpMatch& m, const char* subject) {
    std::string r = std::to_string(m.startp[0] - subject) + ":" +
                    std::string(m.startp[0], m.endp[0]);
    int last = 0;
    for (int i = 1; i < QX_REGEXP_NSUBEXP; i++) {
        EXPECT_EQ(m.startp[i] == nullptr, m.endp[i] == nullptr) << "slot " << i;
        if (m.startp[i] != nullptr) last = i;
    }
    for (int i = 1; i <= last; i++) {
        r += ",";
        r += m.startp[i] ? std::string(m.startp[i], m.endp[i]) : "-";
    }
    return r;
}

// Compiles pattern, matches subject: the match shown, "none", or "!" and
// the error text.
static std::string regResult(const char* pattern, const std::string& subject) {
    std::string result;
    qxRegexp* re = nullptr;
    std::string error = regCatch([&] {
        re = qxRegexpCompile(pattern);
        qxRegexpMatch m;
        result = qxRegexpExec(re, &m, subject.c_str()) ? regShow(m, subject.c_str()) : "none";
    });
    qxRegexpDestroy(re);
    return error.empty() ? result : "!" + error;
}

struct RegCase {
    const char* pattern;
    const char* subject;
    const char* expect;
};

static void regCheck(const RegCase* cases, size_t n) {
    for (size_t i = 0; i < n; i++) {
        EXPECT_EQ(regResult(cases[i].pattern, cases[i].subject), cases[i].expect)
            << "pattern \"" << cases[i].pattern << "\" subject \"" << cases[i].subject << "\"";
    }
}

#define REG_CHECK(table) regCheck(table, sizeof table / sizeof table[0])

TEST(qxRegexp, LiteralsAndAnchors) {
    static const RegCase cases[] = {
        {"abc", "xabcx", "1:abc"},
        {"abc", "aababc", "3:abc"},
        {"abc", "ab", "none"},
        {"a.c", "abc", "0:abc"},
        {"a.c", "ac", "none"},
        {"a\\.c", "abc", "none"},
        {"a\\.c", "a.c", "0:a.c"},
        {"\\(\\*\\\\", "(*\\", "0:(*\\"},
        {"a]b{2}", "a]b{2}", "0:a]b{2}"},
        {"^ab", "cab", "none"},
        {"^ab", "abc", "0:ab"},
        {"ab$", "cab", "1:ab"},
        {"ab$", "abc", "none"},
        {"^$", "", "0:"},
        {"^$", "a", "none"},
        {"^", "abc", "0:"},
        {"$", "abc", "3:"},
        {"a^b", "a^b", "none"},
        {"a$b", "a$b", "none"},
        {"x*", "abc", "0:"},
        {"", "abc", "0:"},
        {"\xc3\xa9t\xc3\xa9", "l'\xc3\xa9t\xc3\xa9", "2:\xc3\xa9t\xc3\xa9"},
    };
    REG_CHECK(cases);
}

TEST(qxRegexp, BracketExpressions) {
    static const RegCase cases[] = {
        {"[a-]", "a", "0:a"},
        {"[a-]", "-", "0:-"},
        {"[a-]", "b", "none"},
        {"[-a]", "x-", "1:-"},
        {"[]a]", "]", "0:]"},
        {"[]a]", "xa", "1:a"},
        {"[^]a]", "]a b", "2: "},
        {"[^a-c]+", "abcdef", "3:def"},
        {"[a-c-e]+", "xdbe-", "1:dbe"},   // c-e: the range starts at the last character
        {"[b-a]", "ab", "1:b"},           // a start one past the end adds nothing
        {"[.*+?|()^$\\]+", "x.*+?|()^$\\", "1:.*+?|()^$\\"},
        {"[\xe0-\xff]+", "a\xe9\xff", "1:\xe9\xff"},
        {"[^\x01-\x7f]", "ab\x80", "2:\x80"},
        {"[0-9]+\\.[0-9]*", "v 12.5x", "2:12.5"},
    };
    REG_CHECK(cases);
}

TEST(qxRegexp, BranchesInOrder) {
    static const RegCase cases[] = {
        {"a|b|c", "xxc", "2:c"},
        {"a|ab", "ab", "0:a"},   // the first branch that matches, not the longest
        {"ab|a", "ab", "0:ab"},
        {"(a|ab)(c|bcd)(d*)", "abcd", "0:abcd,a,bcd,"},
        {"x|", "y", "0:"},
        {"|x", "x", "0:"},
        {"()", "a", "0:,"},
        {"(a|b)c|d(e)", "xde", "1:de,-,e"},
        {"^a|b$", "cab", "2:b"},
    };
    REG_CHECK(cases);
}

TEST(qxRegexp, Repetition) {
    static const RegCase cases[] = {
        {"ab*c", "ac", "0:ac"},
        {"ab*c", "abbbc", "0:abbbc"},
        {"ab+c", "ac", "none"},
        {"ab+c", "abbc", "0:abbc"},
        {"ab?c", "abc", "0:abc"},
        {"ab?c", "abbc", "none"},
        {"abc*", "ab", "0:ab"},       // the operator takes the last character only
        {"abc*", "abccc", "0:abccc"},
        {"abc+", "abab", "none"},
        {"a.*b", "axbyb", "0:axbyb"},
        {"a?a?aa", "aa", "0:aa"},
        {"(.*)/(.*)", "a/b/c", "0:a/b/c,a/b,c"},
        {"(a|b)*", "", "0:"},
        {"(ab)+", "xababa", "1:abab,ab"},
        {"(ab)?c", "abc", "0:abc,ab"},
        {"(ab)?c", "ac", "1:c"},
        {"[a-z]+@[a-z]+", "mail bob@host now", "5:bob@host"},
        {"x*y*z", "xxz", "0:xxz"},
        {"(a*b)*c", "abbaabc", "0:abbaabc,aab"},
        {"\\**", "**a", "0:**"},
    };
    REG_CHECK(cases);
}

TEST(qxRegexp, SubMatchOfTheLastIteration) {
    static const RegCase cases[] = {
        {"a(b|c)*d", "xxabcbd", "2:abcbd,b"},
        {"((a)|(b))*", "ab", "0:ab,b,a,b"},   // slot 2 keeps the iteration that set it
        {"(a(b)?)+", "aba", "0:aba,a,b"},
        {"(ab)*c", "ababc", "0:ababc,ab"},
        {"([0-9]+,)*", "1,22,333,", "0:1,22,333,,333,"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "abcdefghi", "0:abcdefghi,a,b,c,d,e,f,g,h,i"},
        {"((((((((( x)))))))))", " x", "0: x, x, x, x, x, x, x, x, x, x"},
    };
    REG_CHECK(cases);
}

TEST(qxRegexp, CompileErrors) {
    std::string tooBig(32756, 'a');     // 11 bytes of nodes besides the literal
    std::string biggest(32755, 'a');
    static const RegCase cases[] = {
        {"a**", "", "!nested *?+"},
        {"a*?", "", "!nested *?+"},
        {"a+*", "", "!nested *?+"},
        {"(a*)*", "", "!*+ operand could be empty"},
        {"(a?)+", "", "!*+ operand could be empty"},
        {"(|a)*", "", "!*+ operand could be empty"},
        {"^*", "", "!*+ operand could be empty"},
        {"[z-a]", "", "!invalid [] range"},
        {"[c-a]", "", "!invalid [] range"},
        {"[abc", "", "!unmatched []"},
        {"[]", "", "!unmatched []"},
        {"[^]", "", "!unmatched []"},
        {"(ab", "", "!unmatched ()"},
        {"ab)", "", "!unmatched ()"},
        {"(a))", "", "!unmatched ()"},
        {"*a", "", "!?+* follows nothing"},
        {"a|+b", "", "!?+* follows nothing"},
        {"(?a)", "", "!?+* follows nothing"},
        {"ab\\", "", "!trailing \\"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "", "!too many ()"},
        {"^?$?x", "x", "0:x"},   // "?" may follow an empty atom
    };
    REG_CHECK(cases);
    EXPECT_EQ(regResult(tooBig.c_str(), ""), "!regexp too big");
    EXPECT_EQ(regResult(biggest.c_str(), biggest), "0:" + biggest);
    EXPECT_EQ(regCatch([] { qxRegexpCompile(nullptr); }), "NULL argument");
}

TEST(qxRegexp, Hints) {
    qxRegexp* re = qxRegexpCompile("abc|d");
    EXPECT_EQ(re->start, 0);
    EXPECT_EQ(re->must, nullptr);
    qxRegexpDestroyVar(&re);
    EXPECT_EQ(re, nullptr);

    re = qxRegexpCompile("ab+c");
    EXPECT_EQ(re->start, 'a');
    EXPECT_EQ(re->anchored, 0);
    qxRegexpDestroyVar(&re);

    re = qxRegexpCompile("^ab");
    EXPECT_EQ(re->anchored, 1);
    qxRegexpDestroyVar(&re);

    // Starts with a repetition: the longest literal, the later of equals.
    re = qxRegexpCompile("x*ab(cde)de");
    ASSERT_NE(re->must, nullptr);
    EXPECT_EQ(std::string(re->must, size_t(re->mustLength)), "de");
    qxRegexpMatch m;
    const char* text = "-xabcdede";
    EXPECT_EQ(qxRegexpExec(re, &m, "xxabcdd"), 0);
    EXPECT_EQ(qxRegexpExec(re, &m, text), 1);
    EXPECT_EQ(regShow(m, text), "1:xabcdede,cde");
    qxRegexpDestroyVar(&re);
}

TEST(qxRegexp, ExecErrors) {
    qxRegexpMatch m = {};
    qxRegexp* re = qxRegexpCompile("a");
    EXPECT_EQ(regCatch([&] { qxRegexpExec(nullptr, &m, "a"); }), "NULL parameter");
    EXPECT_EQ(regCatch([&] { qxRegexpExec(re, &m, nullptr); }), "NULL parameter");
    unsigned char* prog = qxRegexpProgram(re);
    // magic, BRANCH at 1, EXACTLY at 4 with "a", END at 9
    ASSERT_EQ(prog[4], 8);
    ASSERT_EQ(prog[9], 0);
    prog[4] = 99;
    EXPECT_EQ(regCatch([&] { qxRegexpExec(re, &m, "a"); }), "memory corruption");
    prog[4] = 8;
    prog[5] = prog[6] = 0;
    EXPECT_EQ(regCatch([&] { qxRegexpExec(re, &m, "a"); }), "corrupted pointers");
    prog[0] = 0;
    EXPECT_EQ(regCatch([&] { qxRegexpExec(re, &m, "a"); }), "corrupted program");
    EXPECT_EQ(regCatch([&] { qxRegexpReplace(re, &m, "&", nullptr); }),
              "NULL parm to qxRegexpReplace");
    char out[8];
    EXPECT_EQ(regCatch([&] { qxRegexpReplace(re, &m, "&", out); }),
              "damaged regexp fed to qxRegexpReplace");
    qxRegexpDestroy(re);

    re = qxRegexpCompile("a*");
    prog = qxRegexpProgram(re);
    // magic, BRANCH at 1, STAR at 4, its operand EXACTLY at 7
    ASSERT_EQ(prog[4], 10);
    ASSERT_EQ(prog[7], 8);
    prog[7] = 9;
    EXPECT_EQ(regCatch([&] { qxRegexpExec(re, &m, "aa"); }), "internal foulup");
    qxRegexpDestroy(re);
}

TEST(qxRegexp, ClearsTheMatchRecordOnlyWhenTried) {
    qxRegexpMatch m;
    const char* text = "xbz";
    qxRegexp* re = qxRegexpCompile("(b)");
    ASSERT_EQ(qxRegexpExec(re, &m, text), 1);
    qxRegexpDestroy(re);
    // No "q" (or "q" or "r") to start at, and no "qq" in the text: nothing
    // is tried.
    for (const char* pattern : {"q", "q*qq", "[qr]x"}) {
        re = qxRegexpCompile(pattern);
        EXPECT_EQ(qxRegexpExec(re, &m, text), 0);
        EXPECT_EQ(regShow(m, text), "1:b,b");
        qxRegexpDestroy(re);
    }
    re = qxRegexpCompile("(q)");
    EXPECT_EQ(qxRegexpExec(re, &m, text), 0);
    for (int i = 0; i < QX_REGEXP_NSUBEXP; i++) {
        EXPECT_EQ(m.startp[i], nullptr);
        EXPECT_EQ(m.endp[i], nullptr);
    }
    qxRegexpDestroy(re);
}

TEST(qxRegexp, FirstCharacterSetsOfSeveralPrograms) {
    // Programs that begin with a bracket expression, used in turn: each
    // search skips to the characters its own set allows.
    qxRegexp* in = qxRegexpCompile("[ab]c");
    qxRegexp* out = qxRegexpCompile("[^ab]c");
    qxRegexp* other = qxRegexpCompile("[xy]c");
    const char* text = "zac bc yc";   // also "ac" at 1, "yc" at 7
    qxRegexpMatch m;
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(qxRegexpExec(in, &m, text), 1);
        EXPECT_EQ(regShow(m, text), "1:ac");
        ASSERT_EQ(qxRegexpExec(out, &m, text), 1);
        EXPECT_EQ(regShow(m, text), "7:yc");   // "c " and " b" do not match
        ASSERT_EQ(qxRegexpExec(other, &m, text), 1);
        EXPECT_EQ(regShow(m, text), "7:yc");
        EXPECT_EQ(qxRegexpExec(in, &m, "zzz"), 0);
    }
    qxRegexpDestroy(in);
    qxRegexpDestroy(out);
    qxRegexpDestroy(other);
}

// A set followed by a run of a set is matched in one pass: the same
// matches as the general matcher gives the same pattern in a group, with
// the sub-match slots unset; a PLUS that finds no run moves the start on.
TEST(qxRegexp, SetAndRunInOnePass) {
    static const RegCase cases[] = {
        {"[A-Za-z_][A-Za-z0-9_]*", "  (x1 + _y22)", "3:x1"},
        {"[A-Za-z_][A-Za-z0-9_]*", "9", "none"},
        {"[A-Za-z_][A-Za-z0-9_]*", "", "none"},
        {"[A-Za-z_][A-Za-z0-9_]*", "1z", "1:z"},
        {"[a-z][0-9]+", "ab a c7x d42", "5:c7"},
        {"[a-z][0-9]+", "abc", "none"},
        {"[^ ][^ ]*", "   word  next", "3:word"},
        {"[^ ][^ ]+", " a bc", "3:bc"},
        {"[0-9][0-9]*", "x2026", "1:2026"},
    };
    regCheck(cases, sizeof cases / sizeof cases[0]);
    for (const RegCase& c : cases) {
        std::string grouped = std::string("(") + c.pattern + ")";
        std::string expect = c.expect;
        std::string want = expect == "none" ? expect : expect + "," + expect.substr(expect.find(':') + 1);
        EXPECT_EQ(regResult(grouped.c_str(), c.subject), want) << c.pattern << " on \"" << c.subject << "\"";
    }
    // Two such programs in turn, each with its own sets.
    qxRegexp* words = qxRegexpCompile("[a-z][a-z]*");
    qxRegexp* numbers = qxRegexpCompile("[0-9][0-9]*");
    const char* text = "12ab 345";
    qxRegexpMatch m;
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(qxRegexpExec(words, &m, text), 1);
        EXPECT_EQ(regShow(m, text), "2:ab");
        ASSERT_EQ(qxRegexpExec(numbers, &m, text + 2), 1);
        EXPECT_EQ(regShow(m, text + 2), "3:345");
    }
    qxRegexpDestroy(words);
    qxRegexpDestroy(numbers);
}

// The whole match as "AT:TEXT" from the C library's extended regular
// expressions, or "none".
static std::string libcResult(const char* pattern, const std::string& subject) {
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED) != 0) return "!";
    regmatch_t m[1];
    std::string r = "none";
    if (regexec(&re, subject.c_str(), 1, m, 0) == 0) {
        r = std::to_string(m[0].rm_so) + ":" +
            subject.substr(size_t(m[0].rm_so), size_t(m[0].rm_eo - m[0].rm_so));
    }
    regfree(&re);
    return r;
}

// The searches that skip ahead -- a literal prefix, a first character, a
// first set, a set and its run, a literal every match holds -- and the one
// try of an anchored pattern find what the C library finds, empty matches
// and matches at the end of the text included.  The same pattern in a group
// has none of those hints and tries every position: it must agree too.
// (No alternatives: the C library takes the longest of them, we the first.)
TEST(qxRegexp, SkippingSearchesAgreeWithTheCLibrary) {
    static const char* const patterns[] = {
        "abc", "abc*", "ab+c", "aab", "aa[xb]", "abab", "ab.", "a", "a.*", "c$", "abc$", "x[0-9]+",
        "[ab]c", "[^ab]c", "[a-z]+[0-9]", "[0-9][0-9]*", "[a-z][a-z]*$", "[^ ][^ ]+",
        "^ab", "^a*", "^$", "^", "^[ab]*$", "^c", "x*", "a*", "$", "b*$", "c?$", "[0-9]*$",
        "x*abc", ".*bc", "b+c*$",
    };
    static const char* const subjects[] = {
        "", "a", "abc", "xxabcabc", "aaab", "ababab", "abbbc", "baaa", "abb", "ab12",
        "x x12 y345", "zac bc yc", "ab ab", " c", "cab", "ac\nbc",
    };
    for (const char* pattern : patterns) {
        std::string grouped = std::string("(") + pattern + ")";
        for (const char* subject : subjects) {
            std::string want = libcResult(pattern, subject);
            ASSERT_NE(want, "!") << pattern;
            std::string ours = regResult(pattern, subject);
            EXPECT_EQ(ours, want) << "pattern \"" << pattern << "\" subject \"" << subject << "\"";
            std::string general = regResult(grouped.c_str(), subject);
            EXPECT_EQ(general.substr(0, general.find(',')), want)
                << "pattern \"" << grouped << "\" subject \"" << subject << "\"";
        }
    }
}

// A subject of a million characters: the matcher's own stack, not the
// machine's, holds one choice per iteration.
TEST(qxRegexp, MillionCharacterSubject) {
    std::string abs;
    for (int i = 0; i < 500000; i++) abs += "ab";
    EXPECT_EQ(regResult("(ab)*c", abs + "c"), "0:" + abs + "c,ab");
    qxRegexp* re = qxRegexpCompile("(ab)*c");
    qxRegexpMatch m;
    std::string subject = abs + "c";
    ASSERT_EQ(qxRegexpExec(re, &m, subject.c_str()), 1);
    EXPECT_EQ(m.startp[1] - subject.c_str(), 999998);
    qxRegexpDestroy(re);
    // No literal to reject it at once: every start is tried, and the
    // failures of the first try are remembered by the later ones.
    EXPECT_EQ(regResult("(ab)*[c]", abs + "d"), "none");
    EXPECT_EQ(regResult("(ab)*[d]", abs + "d"), "0:" + abs + "d,ab");
    std::string xs(1000000, 'x');
    EXPECT_EQ(regResult("^.*x$", xs), "0:" + xs);
    EXPECT_EQ(regResult("(x|y)+z", xs + "z"), "0:" + xs + "z,x");
}

// Patterns whose backtracking is exponential in the text end quickly, with
// the results of plain backtracking.
TEST(qxRegexp, ExponentialBacktrackingIsBounded) {
    std::string a25(25, 'a');
    std::string a5000(5000, 'a');
    std::string x2000(2000, 'x');
    EXPECT_EQ(regResult("(a|aa)*c", a5000 + "bc"), "5001:c");
    EXPECT_EQ(regResult("(x+x+)+y", x2000), "none");
    EXPECT_EQ(regResult("(x+x+)+y", x2000 + "y"), "0:" + x2000 + "y," + x2000);
    // The failed first branch leaves no trace in the sub-matches; small and
    // large texts agree.
    EXPECT_EQ(regResult("((a|aa)*b|(a*)c)", "aaac"), "0:aaac,aaac,-,aaa");
    EXPECT_EQ(regResult("((a|aa)*b|(a*)c)", a25 + "c"),
              "0:" + a25 + "c," + a25 + "c,-," + a25);
    EXPECT_EQ(regResult("(a|aa)*(a|aa)*d|((a|aa)*)$", a25 + "x"), "26:,-,-,");
}

// A search from an offset: every kind of program (literal prefix, a set
// and its run, a first set, anchored, the general loop) begins there, and
// "^" stays the start of the whole text.
TEST(qxRegexp, ExecFromAnOffset) {
    struct Case {
        const char* pattern;
        const char* subject;
        size_t offset;
        const char* expect;
    };
    const Case cases[] = {
        {"ab", "abab", 1, "2:ab"},       {"[a-z][0-9]*", "x1 y22", 2, "3:y22"},
        {"[xy]q", "xqyq", 1, "2:yq"},    {"^a", "aa", 1, "none"},
        {"^a", "aa", 0, "0:a"},          {"(^|b)a", "aba", 1, "1:ba,b"},
        {"x*", "ab", 2, "2:"},           {"x*", "ab", 3, "none"},
        {"b$", "bb", 1, "1:b"},          {".", "abc", 3, "none"},
        {"a|c", "abc", 1, "2:c"},
    };
    for (const Case& c : cases) {
        qxRegexp* re = qxRegexpCompile(c.pattern);
        qxRegexpMatch m;
        std::string shown = qxRegexpExecFrom(re, &m, c.subject, c.offset) ? regShow(m, c.subject) : "none";
        EXPECT_EQ(shown, c.expect) << c.pattern << " in " << c.subject << " from " << c.offset;
        qxRegexpDestroy(re);
    }
    EXPECT_EQ(regCatch([] {
        qxRegexpMatch m;
        qxRegexpExecFrom(nullptr, &m, "x", 0);
    }), "NULL parameter");
}

TEST(qxRegexp, Replace) {
    const char* text = "xabcy";
    qxRegexp* re = qxRegexpCompile("a(b)c(q)?");
    qxRegexpMatch m;
    ASSERT_EQ(qxRegexpExec(re, &m, text), 1);
    static const struct {
        const char* source;
        const char* expect;
    } cases[] = {
        {"<&>", "<abc>"},
        {"[\\0][\\1][\\2]", "[abc][b][]"},
        {"\\\\", "\\"},
        {"\\&", "&"},
        {"\\x\\", "\\x\\"},
        {"\\1-\\1&", "b-babc"},
        {"", ""},
    };
    char out[64];
    for (const auto& c : cases) {
        qxRegexpReplace(re, &m, c.source, out);
        EXPECT_STREQ(out, c.expect) << c.source;
    }

    // The bounded form cuts and terminates.
    memset(out, '#', sizeof out);
    EXPECT_EQ(qxRegexpReplaceN(re, &m, "<&>", out, 6), 1);
    EXPECT_STREQ(out, "<abc>");
    memset(out, '#', sizeof out);
    EXPECT_EQ(qxRegexpReplaceN(re, &m, "<&>", out, 5), -1);
    EXPECT_STREQ(out, "<abc");
    EXPECT_EQ(out[5], '#');
    EXPECT_EQ(qxRegexpReplaceN(re, &m, "&", out, 1), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(qxRegexpReplaceN(re, &m, "", out, 1), 1);
    EXPECT_EQ(qxRegexpReplaceN(re, &m, "", out, 0), -1);

    // A slot that runs into a zero byte before its end.
    const char damaged[] = "ab\0cd";
    qxRegexpMatch bad = {};
    bad.startp[1] = damaged;
    bad.endp[1] = damaged + 4;
    EXPECT_EQ(regCatch([&] { qxRegexpReplace(re, &bad, "\\1", out); }), "damaged match string");
    EXPECT_EQ(regCatch([&] { qxRegexpReplaceN(re, &bad, "\\1", out, 2); }),
              "damaged match string");
    EXPECT_EQ(regCatch([&] { qxRegexpReplace(re, &m, nullptr, out); }),
              "NULL parm to qxRegexpReplace");
    qxRegexpDestroy(re);
}

TEST(qxRegexp, GetMatch) {
    const char* text = "-0123456789()";
    qxRegexp* re = qxRegexpCompile("([0-9]+)(x?)(\\()");
    qxRegexpMatch m;
    ASSERT_EQ(qxRegexpExec(re, &m, text), 1);
    char out[16];
    EXPECT_EQ(qxRegexpGetMatch(&m, 1, out, 5), -1);
    EXPECT_STREQ(out, "0123");
    EXPECT_EQ(qxRegexpGetMatch(&m, 1, out, 11), 1);
    EXPECT_STREQ(out, "0123456789");
    EXPECT_EQ(qxRegexpGetMatch(&m, 1, out, 10), -1);
    EXPECT_STREQ(out, "012345678");
    strcpy(out, "old");
    EXPECT_EQ(qxRegexpGetMatch(&m, 2, out, sizeof out), 0);   // empty
    EXPECT_STREQ(out, "");
    strcpy(out, "old");
    EXPECT_EQ(qxRegexpGetMatch(&m, 4, out, sizeof out), 0);   // unset
    EXPECT_STREQ(out, "");

    char* s = qxRegexpGetMatchAlloc(&m, 0);
    EXPECT_STREQ(s, "0123456789(");
    qxStrFree(s);
    EXPECT_EQ(qxRegexpGetMatchAlloc(&m, 2), nullptr);
    EXPECT_EQ(qxRegexpGetMatchAlloc(&m, 5), nullptr);
    qxRegexpDestroy(re);
}

// The patterns the error-file reader and the printf-format parser compile.
TEST(qxRegexp, LibraryPatterns) {
    static const char* errorLine = "^\\+?([^:]+): +([A-Za-z ]+) *([0-9]+)?: +(.+)$";
    static const char* format =
        "^%(([1-9][0-9]?)\\$)?([-+ #0]*)?([0-9]*|\\*|\\*[1-9][0-9]?\\$)?"
        "(\\.([0-9]*|\\*|\\*[1-9][0-9]?\\$))?([hl]?[diouxXn]|[eEfgGcsp])";
    static const RegCase cases[] = {
        {errorLine, "qxlib: Error 1401: value out of range",
         "0:qxlib: Error 1401: value out of range,qxlib,Error ,1401,value out of range"},
        {errorLine, "+main.c: Warning: unused x",
         "0:+main.c: Warning: unused x,main.c,Warning,-,unused x"},
        {errorLine, "no colon here", "none"},
        {"^[ \t]*:", "   : more", "0:   :"},
        {format, "%-08.3ld rest", "0:%-08.3ld,-,-,-0,8,.3,3,ld"},
        {format, "%2$*1$s", "0:%2$*1$s,2$,2,,*1$,-,-,s"},
        {format, "%q", "none"},
    };
    REG_CHECK(cases);
}
