// vgUMapTest.cc -- the mapping rules of viewports, without a server.

#include <gtest/gtest.h>

#include "vgUViewport.h"

#include <cstring>

namespace {

// A record with a mapping only (no window or context).
vgUViewport mapping(vgRect region, vgRect user) {
    vgUViewport v;
    memset(&v, 0, sizeof v);
    v.region = region;
    v.user = user;
    return v;
}

}  // namespace

TEST(VgUMap, PointRectAndLengthRules) {
    struct Case {
        vgRect region, user;
        int32_t x, y;           // user point
        int32_t px, py;         // its pixel by the point rule
        int32_t ry;             // the same y as a rectangle corner
        int32_t len, lx, ly;    // a length and its pixels along x and y
    };
    const Case cases[] = {
        // 10 user units a pixel: halves round away from the origin for points.
        {{0, 0, 100, 100}, {0, 0, 1000, 1000}, 15, 15, 2, 2, 2, 15, 2, 2},
        // A negative offset: the point rounds down, the rectangle corner up.
        {{0, 0, 100, 100}, {0, 0, 1000, 1000}, 15, -15, 2, -2, -1, 10, 1, 1},
        // Zero width and zero height: divisor 1.
        {{10, 20, 110, 220}, {5, 7, 5, 7}, 6, 8, 110, 220, 220, 3, 300, 600},
        // 16-bit coordinates times large extents stay exact in 64 bits.
        {{0, 0, 2000000000, 2000000000}, {0, 0, 32767, 32767}, 32767, 32767, 2000000000,
         2000000000, 2000000000, 1, 61037, 61037},
        // Beyond 16 bits: clamped first.
        {{0, 0, 100, 100}, {0, 0, 100, 100}, 40000, -40000, 32767, -32768, -32767, 40000,
         32767, 32767},
    };
    for (const Case& c : cases) {
        vgUViewport v = mapping(c.region, c.user);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(vgU_UxToPx(&v, c.x), c.px);
        EXPECT_EQ(vgU_UyToPy(&v, c.y), c.py);
        vgRect r = {c.x, c.y, c.x, c.y};
        vgU_RectToPixels(&v, &r);
        EXPECT_EQ(r.x1, c.px);
        EXPECT_EQ(r.y1, c.ry);
        EXPECT_EQ(vgU_WidthToPixels(&v, c.len), c.lx);
        EXPECT_EQ(vgU_HeightToPixels(&v, c.len), c.ly);
    }
}

TEST(VgUMap, PixelToUserIsTheRuleTheOtherWay) {
    vgUViewport v = mapping({0, 0, 100, 100}, {0, 0, 1000, 1000});
    vgRect r = {1, -1, 5, 7};
    vgU_RectToUser(&v, &r);
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, -9);    // the rectangle rule rounds y up whatever the sign
    EXPECT_EQ(r.x2, 50);
    EXPECT_EQ(r.y2, 70);
    // A zero-width region divides by 1.
    vgUViewport z = mapping({5, 5, 5, 5}, {0, 0, 10, 10});
    vgRect p = {7, 7, 7, 7};
    vgU_RectToUser(&z, &p);
    EXPECT_EQ(p.x1, 20);
    EXPECT_EQ(p.y1, 20);
}
