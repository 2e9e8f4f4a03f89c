// The help viewer's search without a display: the ignore-case form of a
// pattern, and every match of a line found once, in order, ending.

#include "vh.h"

#include "qxEx.h"
#include "qxRegexp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(vhDpySearch, IgnoreCaseRewritesOnlyPlainLetters) {
    struct Case {
        const char* pattern;
        const char* rewritten;
    };
    const Case cases[] = {
        {"ab", "[Aa][Bb]"},
        {"Word 1", "[Ww][Oo][Rr][Dd] 1"},
        {"[a-z]+", "[a-z]+"},
        {"[^]a]b", "[^]a][Bb]"},
        {"[]x]y", "[]x][Yy]"},
        {"\\n\\.x", "\\n\\.[Xx]"},
        {"x\\", "[Xx]\\"},
        {"[abc", "[abc"},
        {"(a|b)*", "([Aa]|[Bb])*"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vhDpyIgnoreCase(c.pattern), c.rewritten) << c.pattern;
}

// The matches of a pattern in a line as "start-end" words.
static std::string matches(const char* pattern, const char* line) {
    qxRegexp* re = qxRegexpCompile(pattern);
    std::string out;
    vhDpySearchLine(re, line, [](qxWord arg, long start, long end) {
        std::string* s = reinterpret_cast<std::string*>(arg);
        *s += (s->empty() ? "" : " ") + std::to_string(start) + "-" + std::to_string(end);
    }, reinterpret_cast<qxWord>(&out));
    qxRegexpDestroy(re);
    return out;
}

TEST(vhDpySearch, EveryMatchOfALineOnceInOrder) {
    struct Case {
        const char* pattern;
        const char* line;
        const char* found;
    };
    const Case cases[] = {
        {"b", "abab", "1-2 3-4"},
        {"x*", "ab", "0-0 1-1 2-2"},
        {"a*", "aab", "0-2 2-2 3-3"},
        {"^", "abc", "0-0"},
        {"^a", "aaa", "0-1"},
        {"a$", "aaa", "2-3"},
        {"$", "ab", "2-2"},
        {"[a-z]+", "one two", "0-3 4-7"},
        {"o", "", ""},
        {"", "ab", "0-0 1-1 2-2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.pattern, c.line), c.found) << c.pattern << " in \"" << c.line << "\"";
}
