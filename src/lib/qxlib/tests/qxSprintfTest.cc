// Formatted output: results of known formats, truncation into a caller's
// buffer, positions, the shared and allocating forms, bad formats, and a
// comparison with the C library on generated numeric conversions.

#include "qxEx.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string fmtVa(const char* format, va_list args) {
    char buffer[4096];
    int result = qxSprintfVa(buffer, sizeof buffer, format, args);
    EXPECT_EQ(result, 0) << format;
    return buffer;
}

// The text qxSprintf makes of a format that fits in 4 KB.
std::string fmt(const char* format, ...) QX_PRINTF_CHECK(1, 2);
std::string fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = fmtVa(format, args);
    va_end(args);
    return text;
}

// The same for formats the compiler would warn about (repeated flags, "0"
// with "s"), which are still valid here.
std::string fmtUnchecked(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = fmtVa(format, args);
    va_end(args);
    return text;
}

// The error a formatting call throws: "tag tool number", or "none".
template <class Body>
std::string thrown(Body&& body) {
    std::string what = "none";
    qxExTry(qxExAll, [&] { body(); }, [&] {
        what = std::to_string(qxExTagV) + " " + qxExErrV->tool + " " +
               std::to_string(qxExErrV->number);
        qxExDispose();
    });
    return what;
}

}  // namespace

TEST(qxSprintf, KnownFormats) {
    int zero = 0;
    const struct {
        std::string got, expected;
    } cases[] = {
        {fmt("%s-%c-%d: ", "qxlib", 'E', 1600), "qxlib-E-1600: "},
        {fmt("%20s:%7ld (%2d%%) ", "qxString", 123456L, 7),
         "            qxString: 123456 ( 7%) "},
        {fmt("%5s", "ab"), "   ab"},
        {fmt("%-5s|", "ab"), "ab   |"},
        {fmt("%.1s", "ab"), "a"},
        {fmtUnchecked("%05s|%-03c|", "ab", 'x'), "   ab|x  |"},
        {fmt("[%c]", 0), "[]"},
        {fmt("[%3c]", 0), "[   ]"},
        {fmtUnchecked("[%s]", (char*)nullptr), "[]"},
        {fmt("%*d", -3, 7), "7"},
        {fmt("%-*d|", 4, 7), "7   |"},
        {fmt("%.*f", -1, 2.5), "2"},
        {fmt("%*.*f|", 8, 2, 3.14159), "    3.14|"},
        {fmt("%p", (void*)0x12abcdef), "0x12abcdef"},
        {fmt("%20p|", (void*)0xff), "                0xff|"},
        {fmt("%-8p|", (void*)0xff), "0xff    |"},
        {fmt("%hd %hu %hx", 65537, 65535, -1), "1 65535 ffff"},
        {fmt("%ld %lx", LONG_MAX, -1L), "9223372036854775807 ffffffffffffffff"},
        {fmt("%#o %+d % d %05d %-5d|", 8, 3, 3, -42, 9), "010 +3  3 -0042 9    |"},
        {fmtUnchecked("%--++5d|", 3), "+3   |"},
        {fmt("%x %X %#x %i %u", 255, 255, 255, -5, 4294967295u), "ff FF 0xff -5 4294967295"},
        {fmt("%e %E %g %G %10.3f", 1234.5, 0.00012, 1e-10, 1e20, 3.14159),
         "1.234500e+03 1.200000E-04 1e-10 1E+20      3.142"},
        {fmt("%.d|%.0d|%.3d", 0, 0, 5), "||005"},
        {fmt("%d%n", 123, &zero), "123"},
        {fmt("%%d"), "%d"},
        {fmtUnchecked(""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(zero, 3);

    short s = 0;
    long l = 0;
    EXPECT_EQ(fmt("abcd%hn%5s%ln", &s, "x", &l), "abcd    x");
    EXPECT_EQ(s, 4);
    EXPECT_EQ(l, 9);
}

TEST(qxSprintf, Positions) {
    const struct {
        std::string got, expected;
    } cases[] = {
        {fmt("%2$s %1$s", "a", "b"), "b a"},
        {fmt("%1$s %1$s", "a"), "a a"},
        {fmt("<%3$s|%1$d|%2$.2f>", 7, 2.5, "z"), "<z|7|2.50>"},
        {fmt("%2$*1$d|", 5, 42), "   42|"},
        {fmt("%1$-*3$.*2$f|", 1.0 / 3, 3, 9), "0.333    |"},
        {fmt("%2$*1$d|", -5, 42), "42|"},
        {fmt("x %1$c%1$d", 65), "x A65"},
        {fmt("%1$hd %2$ld %3$p", 65537, 5L, (void*)16), "1 5 0x10"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);

    // Every position up to 99, in reverse.
    std::string format, expected;
    for (int pos = 99; pos >= 1; pos--) {
        format += "%" + std::to_string(pos) + "$d,";
        expected += std::to_string(pos * 10) + ",";
    }
    char* all = qxSprintfAlloc(
        format.c_str(), 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160,
        170, 180, 190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 310, 320, 330, 340,
        350, 360, 370, 380, 390, 400, 410, 420, 430, 440, 450, 460, 470, 480, 490, 500, 510, 520,
        530, 540, 550, 560, 570, 580, 590, 600, 610, 620, 630, 640, 650, 660, 670, 680, 690, 700,
        710, 720, 730, 740, 750, 760, 770, 780, 790, 800, 810, 820, 830, 840, 850, 860, 870, 880,
        890, 900, 910, 920, 930, 940, 950, 960, 970, 980, 990);
    EXPECT_EQ(all, expected);
    qxStrFree(all);
}

TEST(qxSprintf, CallerBufferIsNeverOverrun) {
    char buffer[16];
    EXPECT_EQ(qxSprintf(buffer, 4, "%s", "abcdef"), -1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(qxSprintf(buffer, 7, "%s", "abcdef"), 0);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(qxSprintf(buffer, 6, "%s", "abcdef"), -1);
    EXPECT_STREQ(buffer, "abcde");

    // Every kind of piece stops at the end of the buffer: text, numbers,
    // padding, and the second pass of a positional format.
    auto cut = [&](int result, const char* expected) {
        EXPECT_EQ(result, -1);
        EXPECT_STREQ(buffer, expected);
        EXPECT_EQ(buffer[6], '#');
        memset(buffer, '#', sizeof buffer);
    };
    memset(buffer, '#', sizeof buffer);
    cut(qxSprintf(buffer, 6, "hello world"), "hello");
    cut(qxSprintf(buffer, 6, "%d", 123456789), "12345");
    cut(qxSprintf(buffer, 6, "%f", 3.14159), "3.141");
    cut(qxSprintf(buffer, 6, "ab%8s", "x"), "ab   ");
    cut(qxSprintf(buffer, 6, "%-8s|", "x"), "x    ");
    cut(qxSprintf(buffer, 6, "%2$s%1$s", "hello", "worldwide"), "world");
    cut(qxSprintf(buffer, 6, "%p", (void*)0x123456), "0x123");

    EXPECT_EQ(qxSprintf(buffer, 1, "%s", "a"), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(qxSprintf(buffer, 1, "%s", ""), 0);
    EXPECT_EQ(qxSprintf(nullptr, 8, "x"), -1);
    EXPECT_EQ(qxSprintf(buffer, 0, "x"), -1);
    EXPECT_EQ(qxSprintf(buffer, -5, "x"), -1);
    const char* none = nullptr;
    EXPECT_EQ(qxSprintf(buffer, 8, none), -1);
}

TEST(qxSprintf, SharedAndAllocatedResults) {
    const char* none = nullptr;
    EXPECT_EQ(qxSprintfStatic(none), nullptr);
    EXPECT_EQ(qxSprintfAlloc(none), nullptr);

    // Results longer than the first buffer: the arguments are read again
    // for the second attempt, so every one must still come out right.
    std::string big(2000, 'q');
    std::string expected = "<" + big + "> 42 end 2.5";
    EXPECT_EQ(qxSprintfStatic("<%s> %d %s %.1f", big.c_str(), 42, "end", 2.5), expected);
    char* copy = qxSprintfAlloc("<%s> %d %s %.1f", big.c_str(), 42, "end", 2.5);
    EXPECT_EQ(copy, expected);
    qxStrFree(copy);
    std::string huge(70000, 'h');
    char* h = qxSprintfAlloc("%2$s|%1$d", 7, huge.c_str());
    EXPECT_EQ(h, huge + "|7");
    qxStrFree(h);

    // An argument may be the previous shared result.
    char* r = qxSprintfStatic("%s", "abc");
    r = qxSprintfStatic("%s-%s", r, r);
    EXPECT_STREQ(r, "abc-abc");
    r = qxSprintfStatic("%s%s", big.c_str(), r);
    EXPECT_EQ(std::string(r), big + "abc-abc");

    // The widest field allowed.
    char* wide = qxSprintfAlloc("%1000000d", 1);
    EXPECT_EQ(strlen(wide), 1000000u);
    EXPECT_EQ(wide[999999], '1');
    qxStrFree(wide);
}

TEST(qxSprintf, BadFormatsThrow1600) {
    const std::string bad = std::to_string(qxExFailed) + " qxlib 1600";
    const char* const formats[] = {"%1$s %s", "%s %1$s", "%y", "abc%", "%lf", "%lld",
                                   "%2$d",    "%#d",     "%.2c", "%#p", "%1$*d", "%0$d",
                                   "%100$d",  "%1000001d", "%.1000001f", "%1$s %1$d"};
    char buffer[64];
    for (const char* f : formats) {
        SCOPED_TRACE(f);
        EXPECT_EQ(thrown([&] { qxSprintf(buffer, sizeof buffer, f, "s", "s"); }), bad);
        EXPECT_EQ(thrown([&] { qxSprintfAlloc(f, "s", "s"); }), bad);
        EXPECT_EQ(thrown([&] { qxSprintfStatic(f, "s", "s"); }), bad);
    }
    // A width taken from an argument obeys the same limit.
    EXPECT_EQ(thrown([&] { qxSprintfAlloc("%*d", 1000001, 5); }), bad);
    EXPECT_EQ(thrown([&] { qxSprintfAlloc("%.*f", 1000001, 5.0); }), bad);
    EXPECT_EQ(thrown([&] { qxStrFree(qxSprintfAlloc("%*d", 1000000, 5)); }), "none");
}

// A text longer than an int can count is refused by the growing forms,
// without allocating it; a caller's buffer just gets its first bytes.
TEST(qxSprintf, TextTooLongToCount) {
    std::string format;
    for (int i = 0; i < 2148; i++) format += "%1$1000000s";
    // The message quotes the whole format, so its text is cut: the error
    // that says so (1110) comes first, the refusal (1600) behind it.
    int behind = 0;
    qxExTry(qxExAll, [&] { qxSprintfAlloc(format.c_str(), ""); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        EXPECT_EQ(qxExErrV->number, 1110);
        if (qxExErrV->next != nullptr) behind = qxExErrV->next->number;
        qxExDispose();
    });
    EXPECT_EQ(behind, 1600);
    char buffer[8];
    EXPECT_EQ(qxSprintf(buffer, sizeof buffer, format.c_str(), ""), -1);
    EXPECT_STREQ(buffer, "       ");
}

// Numeric conversions agree with the C library wherever our rules do not
// differ from it.
TEST(qxSprintf, NumbersAgreeWithTheCLibrary) {
    std::mt19937_64 rng(77);
    static const char* const flagSets[] = {"", "-", "+", " ", "0", "#", "-+", "0#", "+ 0"};
    static const char* const ints[] = {"d", "i", "o", "u", "x", "X"};
    static const char* const floats[] = {"e", "E", "f", "g", "G"};
    for (int i = 0; i < 20000; i++) {
        int kind = int(rng() % 4);   // int, short, long, double
        std::string f = "[%";
        std::string flags = flagSets[rng() % 9];
        const char* letter = kind == 3 ? floats[rng() % 5] : ints[rng() % 6];
        if (flags.find('#') != std::string::npos && std::string("oxXeEfgG").find(letter[0]) ==
                                                        std::string::npos)
            flags = "-";
        f += flags;
        if (rng() % 2) f += std::to_string(rng() % 30);
        if (rng() % 2) f += "." + std::to_string(rng() % 20);
        f += kind == 1 ? "h" : kind == 2 ? "l" : "";
        f += letter;
        f += "]";
        char ours[256], theirs[256];
        long value = long(rng());
        double d = std::ldexp(double(int64_t(rng())), int(rng() % 160) - 100);
        switch (kind) {
        case 0:
            ASSERT_EQ(qxSprintf(ours, sizeof ours, f.c_str(), int(value)), 0);
            snprintf(theirs, sizeof theirs, f.c_str(), int(value));
            break;
        case 1:
            ASSERT_EQ(qxSprintf(ours, sizeof ours, f.c_str(), int(value)), 0);
            snprintf(theirs, sizeof theirs, f.c_str(), int(value));
            break;
        case 2:
            ASSERT_EQ(qxSprintf(ours, sizeof ours, f.c_str(), value), 0);
            snprintf(theirs, sizeof theirs, f.c_str(), value);
            break;
        default:
            ASSERT_EQ(qxSprintf(ours, sizeof ours, f.c_str(), d), 0);
            snprintf(theirs, sizeof theirs, f.c_str(), d);
            break;
        }
        ASSERT_STREQ(ours, theirs) << f;
    }
}

// Formats with qxSprintf and snprintf, into a large buffer and one of cut
// bytes, and expects the same text and whether it fit.
template <class... A>
void sameAsCLibrary(const std::string& f, int cut, A... args) {
    char theirs[128], ours[128];
    int full = snprintf(theirs, sizeof theirs, f.c_str(), args...);
    ASSERT_EQ(qxSprintf(ours, sizeof ours, f.c_str(), args...), 0) << f;
    ASSERT_STREQ(ours, theirs) << f;
    snprintf(theirs, size_t(cut), f.c_str(), args...);
    ASSERT_EQ(qxSprintf(ours, cut, f.c_str(), args...), full < cut ? 0 : -1) << f;
    ASSERT_STREQ(ours, theirs) << f << " cut to " << cut;
}

// Integers without a precision or "#" are written by hand, not by the C
// library: they must still agree with it byte for byte, for every flag mix,
// width (digits, "*", "*N$"), size and letter, on the values where digit
// loops go wrong (the extremes, powers of ten and of two and their
// neighbours) and on random ones, in buffers large and cut short.
TEST(qxSprintf, HandWrittenIntegersAgreeWithTheCLibrary) {
    std::mt19937_64 rng(1600);
    std::vector<long> values = {0,         1,        -1,       INT_MIN,  INT_MAX,
                                LONG_MIN,  LONG_MAX, UINT_MAX, SHRT_MIN, SHRT_MAX,
                                USHRT_MAX, LONG_MIN + 1};
    for (long p = 1;; p *= 10) {
        for (long v : {p - 1, p, p + 1}) {
            values.push_back(v);
            values.push_back(-v);
        }
        if (p > LONG_MAX / 10) break;
    }
    for (int bit = 1; bit < 64; bit++) {
        unsigned long p = 1ul << bit;
        for (unsigned long v : {p - 1, p, p + 1}) values.push_back(long(v));
    }
    for (int i = 0; i < 2000; i++) {
        long v = long(rng() >> (rng() % 64));
        values.push_back(rng() % 2 ? v : ~v);
    }

    static const char* const flagSets[] = {"",   "-",  "0",  "+",  " ",  "-0", "0-", "+0",
                                           " 0", "-+", "- ", "+ ", "00", "--", "0+-", " +"};
    static const char* const sizes[] = {"", "h", "l"};
    static const char* const letters[] = {"d", "i", "o", "u", "x", "X"};
    for (long value : values) {
        SCOPED_TRACE(value);
        for (const char* size : sizes) {
            for (const char* letter : letters) {
                // The width: none, digits, "*", or "*1$" with the value at
                // position 2.
                int form = int(rng() % 4);
                int width = int(rng() % 26);
                std::string f = form == 3 ? "<%2$" : "<%";
                f += flagSets[rng() % 16];
                if (form == 1) f += std::to_string(width);
                if (form >= 2) f += form == 2 ? "*" : "*1$";
                f += size;
                f += letter;
                f += ">";
                int cut = 1 + int(rng() % 48);
                bool star = form >= 2;
                if (size[0] == 'l' && star) {
                    ASSERT_NO_FATAL_FAILURE(sameAsCLibrary(f, cut, width, value));
                } else if (size[0] == 'l') {
                    ASSERT_NO_FATAL_FAILURE(sameAsCLibrary(f, cut, value));
                } else if (star) {
                    ASSERT_NO_FATAL_FAILURE(sameAsCLibrary(f, cut, width, int(value)));
                } else {
                    ASSERT_NO_FATAL_FAILURE(sameAsCLibrary(f, cut, int(value)));
                }
            }
        }
    }
}
