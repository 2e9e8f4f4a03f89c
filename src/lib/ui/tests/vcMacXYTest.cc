// Points read from text by the macro module: two decimal numbers and
// nothing else.

#include "vcMac.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// One row of the table: x and y are compared only when ok is 1, while okDouble is compared for
// every row; "3e9 1" and "1 -3e9" show the integer reader refusing numbers outside int that the
// double reader still takes.
struct XYCase {
    const char* text;
    int ok;          // vcMacGetXY's answer
    int x, y;        // when ok
    int okDouble;    // vcMacGetXYDouble's answer
};

TEST(vcMacXY, TwoNumbersAndNothingElse) {
    const XYCase cases[] = {
        {"50 50", 1, 50, 50, 1},
        {"  -3\t7", 1, -3, 7, 1},
        {"2.9 -2.9", 1, 2, -2, 1},
        {".5 1e2", 1, 0, 100, 1},
        {"+4 5.", 1, 4, 5, 1},
        {"1", 0, 0, 0, 0},
        {"1 2 3", 0, 0, 0, 0},
        {"1 two", 0, 0, 0, 0},
        {"1 2 ", 0, 0, 0, 0},
        {"1 2\n", 0, 0, 0, 0},
        {"1,2", 0, 0, 0, 0},
        {"a b", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"1x 2", 0, 0, 0, 0},
        {"nan 1", 0, 0, 0, 0},
        {"inf 1", 0, 0, 0, 0},
        {"0x10 1", 0, 0, 0, 0},
        {"1e999 1", 0, 0, 0, 0},
        {"3e9 1", 0, 0, 0, 1},
        {"1 -3e9", 0, 0, 0, 1},
        {"2147483647.9 -2147483648.5", 1, INT_MAX, INT_MIN, 1},
    };
    // x and y start at zero for each row so a failed parse cannot pass on the previous row's
    // numbers.
    for (const XYCase& c : cases) {
        int x = 0, y = 0;
        double dx = 0, dy = 0;
        EXPECT_EQ(vcMacGetXY(c.text, &x, &y), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(x, c.x) << c.text;
            EXPECT_EQ(y, c.y) << c.text;
        }
        EXPECT_EQ(vcMacGetXYDouble(c.text, &dx, &dy), c.okDouble) << c.text;
    }
    // The table checks only the double reader's answer, so this case checks its values, which
    // compare exactly.
    double dx, dy;
    ASSERT_EQ(vcMacGetXYDouble("2.5 -0.25", &dx, &dy), 1);
    EXPECT_EQ(dx, 2.5);
    EXPECT_EQ(dy, -0.25);
}

// 126 zeros and a "5" make a first number of 127 characters, which is read; 128 characters are
// refused, but a 301-character second number is still read.
TEST(vcMacXY, TheFirstNumberIsAtMost127Characters) {
    int x = 0, y = 0;
    std::string fits = std::string(126, '0') + "5 1";
    std::string over = std::string(127, '0') + "5 1";
    EXPECT_EQ(vcMacGetXY(fits.c_str(), &x, &y), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(vcMacGetXY(over.c_str(), &x, &y), 0);
    std::string longSecond = "1 " + std::string(300, '0') + "7";
    EXPECT_EQ(vcMacGetXY(longSecond.c_str(), &x, &y), 1);
    EXPECT_EQ(y, 7);
}
