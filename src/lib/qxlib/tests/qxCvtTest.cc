// Number, unit and time conversion.

#include "qxCvt.h"
#include "qxEx.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <climits>

#include "qxTestLocale.h"

TEST(qxCvtUstrtod, PrefixesAndUnits) {
    struct {
        const char* text;
        double value;
        // Counted from the start of the text, so leading blanks count too: "  -7k" reads 5.
        int consumed;   // characters read
    } cases[] = {
        {"2.2k", 2200, 4},
        {"2.2K", 2200, 4},
        {"2.2kilo", 2200, 7},
        {"2.2kil", 2200, 6},
        {"10meg", 1e7, 5},
        {"10MEG", 1e7, 5},
        {"1me", 1e6, 3},
        {"1M", 1e-3, 2},
        {"1milli", 1e-3, 6},
        {"1mx", 1e-3, 2},
        {"3ns", 3e-9, 3},
        {"5volts", 5, 6},
        {"2seconds", 2, 6},            // only 5 characters take part: "secon"
        {"1a", 1e-18, 2},              // a letter is a prefix first
        {"1ms", 1e-3, 3},
        {"1f", 1e-15, 2},
        {"1ff", 1e-15, 3},             // femto-farad
        {"1femtofarads", 1e-15, 11},   // "farad": 5 characters of the unit
        {"4.7uF", 4.7e-6, 5},
        {"4.7uu", 4.7e-6, 4},          // "u" takes only the letter
        {"2ghz", 2e9, 4},
        {"2GHz", 2e9, 4},
        {"1henries", 1, 6},            // "henri": 5 characters
        {"1hz", 1, 3},
        {"1h", 1, 2},
        {"1tera", 1e12, 5},
        {"1p", 1e-12, 2},
        {"1nano", 1e-9, 5},
        {"1.5e-3", 1.5e-3, 6},
        {"42", 42, 2},
        {"  -7k", -7000, 5},
        {"1x", 1, 1},
        {"1e", 1, 1},
        {"10ohms", 10, 6},
        {"10amps", 1e-17, 3},          // "a" is atto before it is amps
        {"1kohm", 1000, 5},
        {"", 0, 0},
        {"abc", 0, 0},
        {"k", 0, 0},
    };
    // "M" in either case is milli and "meg" is mega, so "1M" gives 1e-3 while "1me" gives 1e6. A
    // letter that is no prefix or unit stops the read ("1x" ends after 1), a prefix needs a number
    // before it ("k" reads nothing), and an "e" without exponent digits is left unread.
    for (const auto& c : cases) {
        char* end = nullptr;
        double v = qxCvtUstrtod(c.text, &end);
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    // Negative powers are divided out, so the result is the nearest double.
    EXPECT_EQ(qxCvtUstrtod("3n", nullptr), 3e-9);
    // NaN never compares equal to itself, so it is tested with isnan.
    EXPECT_TRUE(std::isnan(qxCvtUstrtod("nan", nullptr)));
}

// Without prefix or unit, a number reads exactly as strtod reads it: the
// same double, bit for bit, and the same end.
TEST(qxCvtUstrtod, NumbersAsStrtodReadsThem) {
    // Fixed edge cases: hex floats, infinities, overflow and underflow, the smallest subnormal,
    // values halfway between two doubles such as 9007199254740993, leading white space, and texts
    // that hold no number at all.
    std::vector<std::string> texts = {
        "0", "-0", "+0.0", "007", "1.", ".5", "-.5", ".", "-", "+", "e5", "1e", "1e+", "1e-5x",
        "0x1A", "0X1p3", "-0x10", "inf", "-Infinity", "1e308", "1e309", "4.9e-324", "2e-324",
        "9007199254740993", "9007199254740992", "123456789012345678901234567890",
        "0.1", "0.30000000000000004", "1.7976931348623157e308", "2.2250738585072014e-308",
        "1e22", "1e23", "1e-22", "1e-23", "  \t\n 42", "\v7", "12345678901234567e-10",
        "0.000000000000000000000000000001", "100000000000000000000000e-20",
        "1e99999999999", "1e-99999999999", "00000000000000000000000000001.5",
    };
    // A fixed seed makes the 20000 random texts the same on every run; each step gives a value
    // from 0 to 32767.
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
    // The digits appear four times, so most characters are digits; sizeof alphabet - 1 is 48 and
    // leaves out the terminating null.
    const char alphabet[] = "0123456789012345678901234567890123456789..eE+- x";
    for (int i = 0; i < 20000; i++) {
        std::string t;
        // Lengths run from 1 to 24 characters.
        int length = 1 + int(next() % 24);
        for (int j = 0; j < length; j++) t += alphabet[next() % (sizeof alphabet - 1)];
        texts.push_back(t);
    }
    for (const auto& t : texts) {
        char* ours;
        char* theirs;
        double a = qxCvtUstrtod(t.c_str(), &ours);
        double b = strtod(t.c_str(), &theirs);
        // The ends must match even when the values are not compared.
        EXPECT_EQ(ours - t.c_str(), theirs - t.c_str()) << t;
        if (!std::isnan(b)) {
            // memcmp compares the bits, so 0 and -0, which == counts as equal, must also match.
            EXPECT_EQ(memcmp(&a, &b, sizeof a), 0) << t << ": " << a << " vs " << b;
        }
    }
}

// Style 0 takes the shorter of fixed and exponent form, 1 writes an exponent, 2 an exponent that
// is a multiple of three, and 3 a prefix letter. Where style 3 has no letter, it falls back to the
// style 2 form: 1e20 gives "100e18". digits is the number of significant digits, and a magnitude
// within zero prints as zero.
TEST(qxCvtDtostr, Styles) {
    struct {
        double value;
        int style;
        int digits;
        double zero;
        const char* text;
    } cases[] = {
        {1234.5, 0, 6, 0, "1234.5"},
        {1234.5, 1, 6, 0, "1.2345e3"},
        {1234.5, 2, 6, 0, "1.2345e3"},
        {1234.5, 3, 6, 0, "1.2345k"},
        {0.000012, 3, 6, 0, "12u"},
        {1e20, 3, 6, 0, "100e18"},
        {1e20, 0, 6, 0, "1e20"},
        {1e20, 2, 6, 0, "100e18"},
        {0.000012, 0, 6, 0, "1.2e-5"},    // fixed 0.000012 is longer
        {0.0012, 0, 6, 0, "0.0012"},
        {-2.5, 0, 6, 0, "-2.5"},
        {100, 0, 6, 0, "100"},
        {123456789, 0, 6, 0, "123457000"},   // no longer than 6 digits + 3 + "9"
        {1000000, 0, 6, 0, "1e6"},
        {1e7, 0, 6, 0, "1e7"},
        {5, 1, 6, 0, "5e0"},
        {0.5, 2, 6, 0, "500e-3"},
        {0.5, 3, 6, 0, "500m"},
        {12.5e-6, 3, 6, 0, "12.5u"},
        {2.2e6, 3, 6, 0, "2.2M"},
        {1, 3, 6, 0, "1"},
        {-47e3, 3, 6, 0, "-47k"},
        {1e-21, 3, 6, 0, "1e-21"},
        {999999.5, 1, 6, 0, "1e6"},        // rounding carries into a new digit
        {999.9999, 0, 6, 0, "1000"},
        {0, 0, 6, 0, "0"},
        {0, 1, 6, 0, "0e0"},
        {0, 2, 6, 0, "0e0"},
        {0, 3, 6, 0, "0"},
        {1e-9, 1, 6, 1e-6, "0e0"},        // within the zero threshold
        {-1e-9, 0, 6, 1e-6, "0"},
        {0.1, 0, 17, 0, "0.10000000000000001"},
        {NAN, 0, 6, 0, "nan"},
        {INFINITY, 3, 6, 0, "inf"},
        {-INFINITY, 1, 6, 0, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(qxCvtDtostr(c.value, c.style, c.digits, c.zero), c.text)
            << c.value << " style " << c.style;
    }
}

// Style 4 is outside 0..3 and must raise a precondition exception, not print.
TEST(qxCvtDtostr, UnknownStyleIsAPreconditionFailure) {
    long tag = 0;
    int number = 0;
    std::string location;
    // The tag, number and location are copied into locals inside the handler, because the checks
    // run after qxExDispose.
    qxExTry(qxExAll, [&] { qxCvtDtostr(1.0, 4, 6, 0); }, [&] {
        tag = qxExTagV;
        number = qxExErrV->number;
        // The location may be null, so it is copied as an empty string then.
        location = qxExErrV->location != nullptr ? qxExErrV->location : "";
        qxExDispose();
    });
    EXPECT_EQ(tag, qxExPreCond);
    EXPECT_EQ(number, 1200);
    EXPECT_NE(location.find("qxCvtDtoStr"), std::string::npos) << location;
}

TEST(qxCvtNumbers, IntLongFloat) {
    EXPECT_STREQ(qxCvtIntStr(0), "0");
    // -2147483647 - 1 forms the minimum as an int, since 2147483648 alone does not fit in an int.
    EXPECT_STREQ(qxCvtIntStr(-2147483647 - 1), "-2147483648");
    EXPECT_STREQ(qxCvtLongStr(9223372036854775807L), "9223372036854775807");
    EXPECT_STREQ(qxCvtLongStr(-9223372036854775807L - 1), "-9223372036854775808");
    struct {
        double value;
        const char* text;
    } floats[] = {
        {2.5, "2.5"}, {3.0, "3"}, {-0.25, "-0.25"}, {0.0, "0"}, {1e-7, "0"},
        {100.0, "100"}, {1234567.125, "1234567.125"}, {NAN, "nan"}, {-INFINITY, "-inf"},
    };
    for (const auto& f : floats) EXPECT_STREQ(qxCvtFloatStr(f.value), f.text) << f.value;
    // The three share one buffer.
    const char* a = qxCvtIntStr(1);
    EXPECT_EQ(a, qxCvtFloatStr(2.0));
    // The largest double has 309 integer digits and prints in full in fixed form, with no decimal
    // part.
    EXPECT_EQ(strlen(qxCvtFloatStr(1.7976931348623157e308)), 309u);
}

TEST(qxCvtNumbers, LocaleDoesNotMatter) {
    qxTestCommaLocale comma;
    // The test is skipped when the comma locale cannot be set, and why() says why.
    if (!comma.active()) GTEST_SKIP() << comma.why();
    EXPECT_DOUBLE_EQ(qxCvtUstrtod("2.5k", nullptr), 2500);
    char* end;
    // The read stops at the comma with the value 2, so '.' is the decimal point whatever the
    // locale.
    EXPECT_DOUBLE_EQ(qxCvtUstrtod("2,5", &end), 2);
    EXPECT_STREQ(end, ",5");
    EXPECT_STREQ(qxCvtFloatStr(2.5), "2.5");
    EXPECT_STREQ(qxCvtDtostr(1234.5, 1, 6, 0), "1.2345e3");
    EXPECT_STREQ(qxCvtDtostr(0.25, 0, 6, 0), "0.25");
}

// Leading characters that are not hex digits are skipped, and at most eight digits are read:
// "123456789" gives 0x12345678 and stops after 8 characters.
TEST(qxCvtUHexTol, Digits) {
    struct {
        const char* text;
        unsigned long value;
        int consumed;
    } cases[] = {
        {"1F", 0x1f, 2},
        {"0x1a", 0, 1},            // the digits end at the x
        {"zz=ff", 0xff, 5},        // leading non-digits are skipped
        {"123456789", 0x12345678, 8},
        {"deadBEEFcafe", 0xdeadbeef, 8},
        {"", 0, 0},
        {"xyz", 0, 0},
    };
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(qxCvtUHexTol(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    // A null end pointer is allowed.
    EXPECT_EQ(qxCvtUHexTol("ab", nullptr), 0xabul);
}

// Each hex digit becomes four bits and each octal digit three; x, X, z and Z are repeated in their
// own case. A bad digit makes the result 0 and fills its place with X ("1g" gives "0001XXXX"). A
// decimal number gets the bits its digit count can need, at most 32: one digit gives 4, three give
// 10, seven give 24 and ten give 32. Negatives are written as 32-bit two's complement.
TEST(qxCvtLogic, ToBinary) {
    struct {
        int (*fn)(const char*, char*);
        const char* text;
        int result;
        const char* out;
    } cases[] = {
        {qxCvtHexBin, "1F", 1, "00011111"},
        {qxCvtHexBin, "aX", 1, "1010XXXX"},
        {qxCvtHexBin, "z", 1, "zzzz"},
        {qxCvtHexBin, "1g", 0, "0001XXXX"},
        {qxCvtOctBin, "17", 1, "001111"},
        {qxCvtOctBin, "8", 0, "XXX"},
        {qxCvtOctBin, "Zx", 1, "ZZZxxx"},
        {qxCvtDecBin, "5", 1, "0101"},
        {qxCvtDecBin, "300", 1, "0100101100"},
        {qxCvtDecBin, "0", 1, "0000"},
        {qxCvtDecBin, "0000000001", 1, "00000000000000000000000000000001"},
        {qxCvtDecBin, "4294967295", 1, "11111111111111111111111111111111"},
        {qxCvtDecBin, "-1", 1, "11111111111111111111111111111111"},
        {qxCvtDecBin, "-2147483648", 1, "10000000000000000000000000000000"},
        {qxCvtDecBin, "1000000", 1, "000011110100001001000000"},
        {qxCvtDecBin, "xxx", 1, "xxx"},
        {qxCvtDecBin, "ZZ", 1, "ZZ"},
        {qxCvtStrBin, "1F\\H", 16, "00011111"},
        {qxCvtStrBin, "7\\o", 8, "111"},
        {qxCvtStrBin, "5\\D", 10, "0101"},
        {qxCvtStrBin, "10x\\B", 1, "10x"},
        {qxCvtStrBin, "10z", 1, "10z"},
    };
    // For qxCvtStrBin, the suffix \H, \o or \D (in either case) selects base 16, 8 or 10 and the
    // result is that base; binary text, with or without \B, gives 1.
    for (const auto& c : cases) {
        char out[80] = "";
        EXPECT_EQ(c.fn(c.text, out), c.result) << c.text;
        EXPECT_STREQ(out, c.out) << c.text;
    }
    // A refused decimal leaves the output as it was, as "untouched" shows.
    const char* refused[] = {"4294967296", "-2147483649", "1.5", "", "-", "12a", "xX", "x1"};
    for (const char* text : refused) {
        char out[80] = "untouched";
        EXPECT_EQ(qxCvtDecBin(text, out), 0) << text;
        EXPECT_STREQ(out, "untouched") << text;
    }
    // "12" without a suffix is not binary, "\q" is no known suffix, and the digits must suit the
    // suffix.
    const char* badStr[] = {"12", "1G\\H", "12\\B", "9\\o", "1\\q", "x\\D1"};
    for (const char* text : badStr) {
        char out[80];
        EXPECT_EQ(qxCvtStrBin(text, out), 0) << text;
    }
    // The empty text counts as binary.
    EXPECT_EQ(qxCvtIsBinary(""), 1);
    EXPECT_EQ(qxCvtIsBinary("01xXzZ"), 1);
    EXPECT_EQ(qxCvtIsBinary("012"), 0);
}

// With suffix set, \H, \O or \D is appended. Hex digits come from groups of four bits taken from
// the right, so "1zzzz" is "1" and "zzzz" and gives "1Z". A group holding x, or z mixed with
// digits, gives X, and a character other than 0, 1, x or z makes the result 0.
TEST(qxCvtLogic, FromBinary) {
    struct {
        int (*fn)(const char*, char*, int);
        const char* bin;
        int suffix;
        int result;
        const char* out;
    } cases[] = {
        {qxCvtBinHex, "1zzzz", 1, 1, "1Z\\H"},
        {qxCvtBinHex, "10x1", 0, 1, "X"},
        {qxCvtBinHex, "11111010", 0, 1, "fa"},
        {qxCvtBinHex, "zzzzzzzz", 0, 1, "ZZ"},
        {qxCvtBinHex, "1z01", 0, 1, "X"},    // z mixed with digits is unknown
        {qxCvtBinHex, "102", 0, 0, "X"},
        {qxCvtBinHex, "", 1, 1, "\\H"},
        {qxCvtBinOct, "1111", 1, 1, "17\\O"},
        {qxCvtBinOct, "zzz000", 0, 1, "Z0"},
        {qxCvtBinDec, "1010", 0, 1, "10"},
        {qxCvtBinDec, "0001", 0, 1, "01"},
        {qxCvtBinDec, "1x10", 0, 1, "XX"},
        {qxCvtBinDec, "zzzz", 1, 1, "ZZ\\D"},
        {qxCvtBinDec, "1a10", 0, 0, "XX"},
        {qxCvtBinDec, "11111111111111111111111111111111", 0, 1, "4294967295"},
        // 33 digits and more are converted by repeated doubling.
        {qxCvtBinDec, "10000000000000000000000000000000000000000", 0, 1, "1099511627776"},
        {qxCvtBinDec, "00000000000000000000000000000000000000001", 0, 1, "0000000000001"},
        {qxCvtBinDec,
         "1111111111111111111111111111111111111111111111111111111111111111", 1, 1,
         "18446744073709551615\\D"},
    };
    // The decimal width comes from the bit count: 4 bits give 2 digits ("0001" gives "01"), 32
    // bits give 10, 41 bits give 13 and 64 bits give 20. An unknown bit fills the whole width with
    // X, and all z fills it with Z.
    for (const auto& c : cases) {
        char out[200];
        EXPECT_EQ(c.fn(c.bin, out, c.suffix), c.result) << c.bin;
        EXPECT_STREQ(out, c.out) << c.bin;
    }
    // 2^200 has 61 digits; the width of 201 binary digits is 61.
    std::string bin = "1" + std::string(200, '0');
    // 61 digits and the terminating null fit in 100 characters.
    char out[100];
    ASSERT_EQ(qxCvtBinDec(bin.c_str(), out, 0), 1);
    EXPECT_STREQ(out, "1606938044258990275541962092341162602522202993782792835301376");
}

// Seconds count from the start of 1970, and negative counts fall before it; 2100 is divisible by
// 100 but not by 400, so it has no 29 February.
TEST(qxCvtTime, Calendar) {
    struct {
        long seconds;
        int month, day, year, hour, minute, second;
    } cases[] = {
        {0, 1, 1, 1970, 0, 0, 0},
        {951782400, 2, 29, 2000, 0, 0, 0},     // start of 29 February 2000
        {951868800, 3, 1, 2000, 0, 0, 0},
        {4107542400L, 3, 1, 2100, 0, 0, 0},    // 2100 is no leap year
        {1700000000, 11, 14, 2023, 22, 13, 20},
        {-1, 12, 31, 1969, 23, 59, 59},
        {-86400L * 365, 1, 1, 1969, 0, 0, 0},
        {-2208988800L, 1, 1, 1900, 0, 0, 0},
        {253402300799L, 12, 31, 9999, 23, 59, 59},
    };
    for (const auto& c : cases) {
        // Every field starts at -1, so the comparison shows that each one was set.
        int mo = -1, d = -1, y = -1, h = -1, mi = -1, s = -1;
        EXPECT_EQ(qxCvtTime(c.seconds, &mo, &d, &y, &h, &mi, &s), 1);
        EXPECT_EQ(std::vector<int>({mo, d, y, h, mi, s}),
                  std::vector<int>({c.month, c.day, c.year, c.hour, c.minute, c.second}))
            << c.seconds;
    }
    // Null addresses are skipped; huge counts finish at once.
    int year = 0;
    // About 3.2e13 seconds, which needs a 64-bit long.
    long farAhead = 86400L * 366 * 1000000;   // a million years on
    EXPECT_EQ(qxCvtTime(farAhead, nullptr, nullptr, &year, nullptr, nullptr, nullptr), 1);
    EXPECT_GT(year, 1000000);
    // Years beyond the int32 range are clamped: LONG_MAX gives INT32_MAX and LONG_MIN gives
    // INT32_MIN.
    EXPECT_EQ(qxCvtTime(LONG_MAX, nullptr, nullptr, &year, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(year, INT32_MAX);
    EXPECT_EQ(qxCvtTime(LONG_MIN, nullptr, nullptr, &year, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(year, INT32_MIN);
}

TEST(qxCvtTime, ClockText) {
    // The count is in hundredths of a second: 360000 per hour, 6000 per minute and 100 per second,
    // so the sum gives "01:01:01.01".
    EXPECT_STREQ(qxCvtTimeStr(360000 + 6000 + 100 + 1), "01:01:01.01");
    EXPECT_STREQ(qxCvtTimeStr(0), "00:00:00.00");
    // Hours are not capped at two digits, and a negative count is written with a leading minus.
    EXPECT_STREQ(qxCvtTimeStr(100L * 360000), "100:00:00.00");
    EXPECT_STREQ(qxCvtTimeStr(-150), "-00:00:01.50");
    // A caller that keeps a result must copy it before the next call.
    const char* a = qxCvtTimeStr(1);
    EXPECT_EQ(a, qxCvtTimeStr(2));   // one static buffer
}
