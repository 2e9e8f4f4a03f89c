// Rectangles: the operations, mapping between frames, aspect fitting and
// the text form with its message.

#include "vgRect.h"
#include "vgTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// Prints the corners in field order x1,y1,x2,y2, without reordering them.
std::string str(const vgRect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

}  // namespace

TEST(vgRect, Operations) {
    vgRect r;
    // The corners are stored ordered, smaller values first.
    vgSetRect(&r, 5, 9, 1, 2);
    EXPECT_EQ(str(r), "1,2,5,9");
    vgSetRect(&r, 0, 0, 10, 10);
    vgInsetRect(&r, 6, 6);
    EXPECT_EQ(str(r), "4,4,6,6");            // crossed sides are ordered again
    // A negative inset grows the rectangle: x goes from 4..6 to 2..8 and y from 4..6 to 1..9.
    vgInsetRect(&r, -2, -3);
    EXPECT_EQ(str(r), "2,1,8,9");
    vgOffsetRect(&r, -2, 10);
    EXPECT_EQ(str(r), "0,11,6,19");
    // Each coordinate is multiplied by -3 and divided by 2: 11 gives -16.5, truncated to -16, and
    // 19 gives -28.5, truncated to -28.
    vgScaleRect(&r, -3, 2);
    EXPECT_EQ(str(r), "-9,-28,0,-16");       // truncated, then ordered

    vgRect a = {0, 0, 5, 5}, b = {5, 5, 9, 9}, out;
    // The intersection of rectangles touching at one corner is that single point, and it counts as
    // a hit.
    EXPECT_TRUE(vgInceptRect(&a, &b, &out));
    EXPECT_EQ(str(out), "5,5,5,5");
    a = {0, 0, 2, 2}, b = {4, 4, 9, 9};
    // When the rectangles are disjoint, out holds the gap from a's far corner to b's near corner.
    EXPECT_FALSE(vgInceptRect(&a, &b, &out));
    EXPECT_EQ(str(out), "2,2,4,4");
    EXPECT_FALSE(vgInceptRect(&a, &b, &a));  // out may be an input
    EXPECT_EQ(str(a), "2,2,4,4");
    a = {0, 0, 2, 2};
    // vgMaxRect is the union, and out may alias an input.
    vgMaxRect(&a, &b, &b);
    EXPECT_EQ(str(b), "0,0,9,9");
    EXPECT_TRUE(vgRectObscures(&b, &a));
    EXPECT_FALSE(vgRectObscures(&a, &b));
    vgRect c = {3, 0, 4, 2};
    // x1 = 3 lies one past a.x2 = 2, so the rectangles do not meet. Sharing the edge at 2 does
    // count.
    EXPECT_FALSE(vgRectIntersects(&a, &c));
    c.x1 = 2;
    EXPECT_TRUE(vgRectIntersects(&a, &c));   // touching counts
    // Points on the x2 and y2 edges are inside.
    EXPECT_TRUE(vgXYInRect(2, 0, &a));
    EXPECT_FALSE(vgXYInRect(3, 0, &a));
    vgDupRect(&a, &c);
    EXPECT_TRUE(vgEqualRect(&a, &c));
    EXPECT_EQ(vgDistanceSquared(1, 1, 4, 5), 25);
    // 80000 squared exceeds 32 bits, so the result saturates.
    EXPECT_EQ(vgDistanceSquared(-40000, 0, 40000, 0), INT32_MAX);
}

// Each coordinate is clamped to the int32 range instead of wrapping. Insetting by INT32_MIN also
// stays clamped.
TEST(vgRect, ArithmeticSaturates) {
    vgRect r = {INT32_MAX - 1, INT32_MIN + 1, INT32_MAX, 0};
    vgOffsetRect(&r, 10, -10);
    EXPECT_EQ(str(r), std::to_string(INT32_MAX) + "," + std::to_string(INT32_MIN) + "," +
                          std::to_string(INT32_MAX) + ",-10");
    r = {-2000000000, 0, 2000000000, 1};
    vgScaleRect(&r, 3, 1);
    EXPECT_EQ(r.x1, INT32_MIN);
    EXPECT_EQ(r.x2, INT32_MAX);
    vgInsetRect(&r, INT32_MIN, 0);
    EXPECT_EQ(r.x1, INT32_MIN);
    EXPECT_EQ(r.x2, INT32_MAX);
}

// Scaling with a divisor of 0 fails with tool "vcore" and number 0, and leaves the rectangle
// unchanged.
TEST(vgRect, ScaleByZeroFails) {
    vgRect r = {1, 2, 3, 4};
    vgTestFailure f = vgTestFail([&] { vgScaleRect(&r, 1, 0); });
    EXPECT_EQ(f.tool, "vcore");
    EXPECT_EQ(f.number, 0);
    EXPECT_EQ(str(r), "1,2,3,4");
}

// Mapping 0..10 onto 0..20 doubles a coordinate. Inputs are first limited to 16 bits, so 40000
// becomes 32767 and then maps to 65534.
TEST(vgRect, MapXY) {
    vgRect from = {0, 0, 10, 10}, to = {0, 0, 20, 20};
    struct {
        int32_t x, clamped, mapped;
    } cases[] = {
        {-1, -1, -2},        {5, 5, 10},          {40000, 32767, 65534},
        {-40000, -32768, -65536}, {3, 3, 6},
    };
    for (auto& c : cases) {
        int32_t x = c.x, y = 0;
        vgMapXY(&x, &y, &from, &to);
        EXPECT_EQ(x, c.mapped) << c.x;
    }
    // Half away from zero: 1 of 0..3 onto 0..4 is 1.33; 3 of 0..4 onto 0..2 is 1.5.
    vgRect f2 = {0, 0, 3, 4}, t2 = {0, 0, 4, 2};
    int32_t x = 1, y = 3;
    vgMapXY(&x, &y, &f2, &t2);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // Rounding is symmetric: -1.5 becomes -2.
    x = -1, y = -3;
    vgMapXY(&x, &y, &f2, &t2);
    EXPECT_EQ(y, -2);
    // A frame of extent 0 counts as extent 1; offsets of both frames apply.
    vgRect flat = {7, 7, 7, 9}, moved = {100, 100, 102, 104};
    x = 8, y = 8;
    // x: 8 - 7 = 1, times 2 over an extent of 1, plus 100 gives 102. y: 1 times 4 over 2, plus 100
    // gives 102.
    vgMapXY(&x, &y, &flat, &moved);
    EXPECT_EQ(x, 102);
    EXPECT_EQ(y, 102);
    // Rectangles map corner by corner, without reordering.
    vgRect mirror = {10, 0, 0, 10};
    vgRect r = {1, 1, 3, 4};
    // The mirror frame runs x from 10 down to 0, so x 1 maps to 9 and x 3 maps to 7. The result
    // keeps x1 > x2.
    vgMapRect(&r, &from, &mirror);
    EXPECT_EQ(str(r), "9,1,7,4");
    // Extreme frames do not overflow.
    vgRect huge = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    x = 32767, y = -32768;
    // The mapped values are clamped to int32.
    vgMapXY(&x, &y, &from, &huge);
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
}

TEST(vgRect, MatchAspect) {
    // Wider than the units ask: the height grows, the odd pixel at the top.
    vgRect r = {0, 0, 99, 9};
    double sx, sy;
    vgMatchAspect(&r, 1.0, 1.0, &sx, &sy);
    EXPECT_EQ(str(r), "0,-45,99,54");
    EXPECT_EQ(sx, 100.0);
    EXPECT_EQ(sy, 99.0);
    r = {0, 0, 9, 19};
    // With x units twice y, the 10 × 20 pixels widen by 30 to span -15..24. sx is 39 / 2 = 19.5
    // and sy is the unchanged height, 20.
    vgMatchAspect(&r, 2.0, 1.0, &sx, &sy);
    EXPECT_EQ(str(r), "-15,0,24,19");
    EXPECT_EQ(sy, 20.0);
    EXPECT_EQ(sx, 19.5);
    r = {0, 0, 9, 9};
    vgMatchAspect(&r, 1.0, 1.0, &sx, &sy);
    EXPECT_EQ(str(r), "0,0,9,9");
    EXPECT_EQ(sx, 10.0);
    // A unit that is zero, negative, NaN or infinite fails on either axis, and the rectangle stays
    // as it was.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        vgTestFailure f = vgTestFail([&] { vgMatchAspect(&r, bad, 1.0, &sx, &sy); });
        EXPECT_EQ(f.tool, "vcore") << bad;
        EXPECT_EQ(vgTestFail([&] { vgMatchAspect(&r, 1.0, bad, &sx, &sy); }).tool, "vcore");
    }
    EXPECT_EQ(str(r), "0,0,9,9");
}

TEST(vgRect, TextForm) {
    vgTestUseBinDir();
    // Parsing keeps the corners in the order read.
    vgRect* r = vgRectParse("4,3,2,1");
    EXPECT_EQ(str(*r), "4,3,2,1");           // as read, not ordered
    std::string out;
    // The formatter hands out text pieces to the callback with the context pointer, and the
    // callback appends them to out.
    vgRectFormat(r, [](void* s, const char* t) { *static_cast<std::string*>(s) += t; }, &out);
    EXPECT_EQ(out, "4,3,2,1");
    vgRect* copy = vgRectCopy(r);
    EXPECT_NE(copy, r);
    EXPECT_TRUE(vgEqualRect(copy, r));
    vgRectFree(copy);
    vgRectFree(r);
    // Leading spaces, signs and INT32_MIN are all accepted.
    r = vgRectParse(" -1, +2,3,-2147483648");
    EXPECT_EQ(r->x1, -1);
    EXPECT_EQ(r->y2, INT32_MIN);
    vgRectFree(r);
    // Fewer than four numbers, empty text, a non-number, a space before a comma or an int32
    // overflow each fail. The failure has number 1300, tool "vcore", and text containing the
    // input.
    for (const char* bad : {"1,2,3", "", "1,2,3,x", "1 ,2,3,4", "1,2,3,2147483648"}) {
        vgTestFailure f = vgTestFail([&] { vgRectFree(vgRectParse(bad)); });
        EXPECT_EQ(f.number, 1300) << bad;
        EXPECT_EQ(f.tool, "vcore") << bad;
        EXPECT_NE(f.text.find(std::string("Invalid rectangle: ") + bad), std::string::npos)
            << f.text;
    }
}

TEST(vgRect, AlignNames) {
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(vgAlignVT->params);
    // There are ten alignment names, and index 0 is "None".
    ASSERT_EQ(p->count, 10);
    EXPECT_STREQ(p->names[0], "None");
    EXPECT_STREQ(p->names[5], "MiddleCenter");
    EXPECT_STREQ(p->names[9], "LowerRight");
}
