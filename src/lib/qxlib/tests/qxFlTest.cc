// Real-number helpers.

#include "qxFl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// The table expects a value exactly halfway to go to the odd neighbour (2.5 and 3.5 both give 3,
// -2.5 and -3.5 both give -3). Values beyond the int range and the infinities clamp to INT_MAX or
// INT_MIN, and NaN gives 0.
TEST(qxFl, Round) {
    struct {
        double value;
        int result;
    } cases[] = {
        {2.5, 3}, {3.5, 3}, {0.5, 1}, {1.5, 1}, {-2.5, -3}, {-3.5, -3}, {-0.7, -1},
        {0.4999999, 0}, {2.6, 3}, {-0.2, 0}, {7.0, 7},
        {1e10, INT_MAX}, {-1e10, INT_MIN}, {2147483647.4, INT_MAX}, {-2147483648.4, INT_MIN},
        {INFINITY, INT_MAX}, {-INFINITY, INT_MIN}, {NAN, 0},
    };
    // Streaming the input after the check names the failing case, since the table entries carry no
    // label of their own.
    for (const auto& c : cases) EXPECT_EQ(qxFlRound(c.value), c.result) << c.value;
}

// The expectations round rather than cut, with halves going away from zero. 2.345 has no exact
// binary form, so the first case also needs the half to be recognised. A negative count rounds
// left of the point: 1234 at -2 gives 1200.
TEST(qxFl, Trunc) {
    EXPECT_DOUBLE_EQ(qxFlTrunc(2.345, 2), 2.35);
    EXPECT_DOUBLE_EQ(qxFlTrunc(-2.345, 2), -2.35);
    EXPECT_DOUBLE_EQ(qxFlTrunc(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(qxFlTrunc(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(qxFlTrunc(1234.0, -2), 1200.0);
}

TEST(qxFl, Sqrt) {
    // The true root over the whole range, not a rough first guess.
    const double values[] = {0.0, 1e-12, 0.25, 2.0, 50.0, 555.0, 5555.0, 55555.0, 1e6, 1e12, 1e300};
    // EXPECT_DOUBLE_EQ accepts a difference of at most four units in the last place, so every
    // value from 0 up to 1e300 must land on or right beside std::sqrt.
    for (double v : values) EXPECT_DOUBLE_EQ(qxFlSqrt(v), std::sqrt(v)) << v;
    // A negative input gives exactly 0 rather than NaN.
    EXPECT_EQ(qxFlSqrt(-4.0), 0.0);
}

// EXPECT_EQ compares exactly, so these whole-degree angles must give exactly -0.5, 0.5, 0, 1 and
// -1, and negative angles and angles past 180 must fold onto the same results.
TEST(qxFl, CosSinOfWholeDegrees) {
    EXPECT_EQ(qxFlCos(120), -0.5);
    EXPECT_EQ(qxFlSin(30), 0.5);
    EXPECT_EQ(qxFlCos(0), 1.0);
    EXPECT_EQ(qxFlCos(90), 0.0);
    EXPECT_EQ(qxFlCos(180), -1.0);
    EXPECT_EQ(qxFlCos(-60), 0.5);
    EXPECT_EQ(qxFlCos(300), 0.5);
    EXPECT_EQ(qxFlSin(-90), -1.0);
    EXPECT_EQ(qxFlSin(270), -1.0);
    // INT_MIN cannot be negated in int, so the remainder is taken in long: 2147483648 % 360 is
    // 128, and the cosine of INT_MIN must equal that of -128 degrees.
    EXPECT_EQ(qxFlCos(INT_MIN), qxFlCos(int(-(2147483648L % 360))));
    // Every 7th degree over two turns each way is checked against the library's radian functions
    // to within 1e-14.
    for (int d = -720; d <= 720; d += 7) {
        EXPECT_NEAR(qxFlCos(d), std::cos(d * M_PI / 180), 1e-14) << d;
        EXPECT_NEAR(qxFlSin(d), std::sin(d * M_PI / 180), 1e-14) << d;
    }
    // In int arithmetic INT_MIN % 360 truncates toward zero to -128, the same angle as in the
    // cosine check above.
    EXPECT_NEAR(qxFlSin(INT_MIN), std::sin(double(INT_MIN % 360) * M_PI / 180), 1e-15);
}
