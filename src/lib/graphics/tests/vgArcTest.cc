// Arcs: construction and kinds, bounding boxes, angles, distance, the
// transform, and drawing through a recording line function.

#include "vgArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Seg {
    int32_t x1, y1, x2, y2;
};

void record(void* data, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    static_cast<std::vector<Seg>*>(data)->push_back({x1, y1, x2, y2});
}

std::vector<Seg> draw(const vgArc* arc, const vgRect* user, const vgRect* device) {
    std::vector<Seg> segs;
    vgArcDraw(arc, user, device, record, &segs);
    return segs;
}

std::string pts(const vgArc* a) {
    return std::to_string(a->sx) + "," + std::to_string(a->sy) + " " + std::to_string(a->mx) +
           "," + std::to_string(a->my) + " " + std::to_string(a->ex) + "," + std::to_string(a->ey);
}

std::string str(const vgRect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

// Every segment starts where the one before ended; the chain runs from
// the arc's start to its end (mapped as drawn).
void expectChain(const std::vector<Seg>& segs, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    ASSERT_FALSE(segs.empty());
    EXPECT_EQ(segs.front().x1, sx);
    EXPECT_EQ(segs.front().y1, sy);
    EXPECT_EQ(segs.back().x2, ex);
    EXPECT_EQ(segs.back().y2, ey);
    for (size_t i = 1; i < segs.size(); i++) {
        EXPECT_EQ(segs[i].x1, segs[i - 1].x2) << i;
        EXPECT_EQ(segs[i].y1, segs[i - 1].y2) << i;
    }
}

}  // namespace

TEST(vgArc, KindsAndOrientation) {
    struct {
        int32_t p[6];
        int kind;
        const char* points;     // start middle end
        int32_t cx, cy;         // centre, 1/64 units
    } cases[] = {
        // Half circles, counter-clockwise from start to end through the middle.
        {{10, 0, 0, 10, -10, 0}, vgArcHalf, "10,0 0,10 -10,0", 0, 0},
        {{10, 0, 0, -10, -10, 0}, vgArcHalf, "-10,0 0,-10 10,0", 0, 0},
        // A quarter of the circle of radius 10 about (0, 0): less than half.
        {{10, 0, 7, 7, 0, 10}, vgArcLess, "10,0 7,7 0,10", -16, -16},
        // A flat arc: the radius exceeds the chord.
        {{-10, 0, 0, 1, 10, 0}, vgArcShallow, "10,0 0,1 -10,0", 0, -3168},
        // Three quarters of a circle.
        {{10, 0, -10, 0, 0, -10}, vgArcMore, "10,0 -10,0 0,-10", 0, 0},
        // Nearly the whole circle: the chord is short.
        {{10, 0, -10, 0, 10, -2}, vgArcMoreWide, "10,0 -10,0 10,-2", 0, -64},
        // Collinear points, a repeated middle, and a far centre: lines.
        {{0, 0, 5, 5, 10, 10}, vgArcLines, "0,0 5,5 10,10", 0, 0},
        {{0, 0, 0, 0, 10, 10}, vgArcLines, "0,0 0,0 10,10", 0, 0},
        {{0, 0, 10000, 1, 20000, 0}, vgArcLines, "0,0 10000,1 20000,0", 0, 0},
        // P1 P2 P1: the circle on the diameter P1P2.
        {{10, 0, -10, 0, 10, 0}, vgArcHalf, "10,0 -10,0 10,0", 0, 0},
        {{3, 4, 5, 4, 3, 4}, vgArcHalf, "3,4 5,4 3,4", 256, 256},
    };
    for (auto& c : cases) {
        vgArc* a = vgArcCreate(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
        EXPECT_EQ(a->kind, c.kind) << c.points;
        EXPECT_EQ(pts(a), c.points);
        if (c.kind != vgArcLines) {
            EXPECT_EQ(a->cx, c.cx) << c.points;
            EXPECT_EQ(a->cy, c.cy) << c.points;
        }
        vgArcFree(a);
    }
    vgArc* a = vgArcCreate(10, 0, 0, 10, -10, 0);
    EXPECT_EQ(a->radius, 10);
    EXPECT_EQ(a->pathLength, 40);
    double cx, cy;
    vgArcCenter(a, &cx, &cy);
    EXPECT_EQ(cx, 0.0);
    vgArcRecreate(a, 0, 0, 1, 1, 2, 0);
    vgArcCenter(a, &cx, &cy);
    EXPECT_EQ(cx, 1.0);
    EXPECT_EQ(cy, 0.0);
    vgArc* copy = vgArcCopy(a);
    EXPECT_EQ(pts(copy), pts(a));
    int32_t v[6];
    vgArcGet3pts(copy, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(v[0], 2);                      // counter-clockwise: (2,0) (1,1) (0,0)
    EXPECT_EQ(v[3], 1);
    EXPECT_EQ(v[4], 0);
    vgArcFree(copy);
    vgArcFree(a);
}

TEST(vgArc, BoundingBoxes) {
    struct {
        int32_t p[6];
        const char* mbb;
    } cases[] = {
        {{10, 0, -10, 0, 10, -2}, "-11,-12,11,10"},      // 2: rounded centre, city-block radius
        {{10, 0, 0, 10, -10, 0}, "-10,-10,10,10"},       // 4: the circle's square
        {{10, 0, -10, 0, 0, -10}, "-10,-10,10,10"},      // 3
        {{10, 0, 7, 7, 0, 10}, "-5,-5,15,15"},           // 5: chord grown by half
        {{-10, 0, 0, 1, 10, 0}, "-10,0,10,1"},           // 6: the three points
        {{0, 0, 5, 5, 10, 10}, "0,0,10,10"},             // 7
    };
    for (auto& c : cases) {
        vgArc* a = vgArcCreate(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
        vgRect r;
        vgArcMbb(a, &r);
        EXPECT_EQ(str(r), c.mbb) << a->kind;
        vgArcFree(a);
    }
    // Any other kind value: grown by a sixteenth.
    vgArc* a = vgArcCreate(0, 0, 16, 16, 32, 0);
    a->kind = 9;
    vgRect r;
    vgArcMbb(a, &r);
    EXPECT_EQ(str(r), "0,-2,32,2");
    vgArcFree(a);
}

TEST(vgArc, AnglesAndDistance) {
    int32_t v[6];
    vgArcCvt3Pts(0, 0, 10, 0, 90, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{10, 0, 7, 7, 0, 10}));
    // a2 below a1 is raised by turns: 270 to 90 runs through 0.
    vgArcCvt3Pts(5, 5, 2, 270, 90, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{5, 3, 7, 5, 5, 7}));
    vgArcCvt3Pts(0, 0, 4, 720, -720, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v[4], 4);

    vgArc* a = vgArcCreate(10, 0, 7, 7, 0, 10);
    int32_t cx, cy, r, a1, a2;
    vgArcCvtAngles(a, &cx, &cy, &r, &a1, &a2);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(a2, 90);
    EXPECT_EQ(vgArcPtDistance(a, 0, 0), 10);      // the centre: one radius
    EXPECT_EQ(vgArcPtDistance(a, 14, 14), 10);    // within the sweep, off the circle
    EXPECT_EQ(vgArcPtDistance(a, 10, -3), 3);     // past the start
    EXPECT_EQ(vgArcPtDistance(a, -4, 13), 5);     // past the end
    vgArcFree(a);
    // Negative angles are brought into 0..360.
    a = vgArcCreate(0, -10, 10, 0, 0, 10);
    vgArcCvtAngles(a, &cx, &cy, &r, &a1, &a2);
    EXPECT_EQ(a1, 270);
    EXPECT_EQ(a2, 90);
    EXPECT_EQ(vgArcPtDistance(a, 20, 0), 10);     // 0 degrees lies in the sweep 270..450
    vgArcFree(a);
}

TEST(vgArc, Transform) {
    vgArc* a = vgArcCreate(10, 0, 0, 10, -10, 0);
    vgXform* m = vgXformGetXform(vgXOrientMx);   // mirrored: the order turns
    vgArcXform(a, m);
    EXPECT_EQ(pts(a), "10,0 0,10 -10,0");
    vgXform* s = vgXformCreate(100, 0, 90, 0, 2.0);
    vgArcXform(a, s);
    EXPECT_EQ(pts(a), "100,20 80,0 100,-20");
    EXPECT_EQ(a->cx, 100 * 64);
    EXPECT_EQ(a->kind, vgArcHalf);
    vgXformFree(s);
    vgXformFree(m);
    vgArcFree(a);
}

TEST(vgArc, DrawsLinesWhenNoCircle) {
    vgArc* a = vgArcCreate(0, 0, 5, 5, 10, 10);
    std::vector<Seg> segs = draw(a, nullptr, nullptr);
    ASSERT_EQ(segs.size(), 2u);
    expectChain(segs, 0, 0, 10, 10);
    EXPECT_EQ(segs[0].x2, 5);
    // Mapped from user to device space.
    vgRect user = {0, 0, 10, 10}, device = {0, 0, 20, 20};
    segs = draw(a, &user, &device);
    ASSERT_EQ(segs.size(), 2u);
    expectChain(segs, 0, 0, 20, 20);
    vgArcFree(a);
}

TEST(vgArc, ShortArcDrawsTwoSegments) {
    // 40 units of path shown at a tenth of their size: under the threshold.
    vgArc* a = vgArcCreate(10, 0, 0, 10, -10, 0);
    vgRect user = {-500, -500, 500, 500}, device = {0, 0, 100, 100};
    std::vector<Seg> segs = draw(a, &user, &device);
    ASSERT_EQ(segs.size(), 2u);
    expectChain(segs, 51, 50, 49, 50);
    EXPECT_EQ(segs[0].x2, 50);
    EXPECT_EQ(segs[0].y2, 51);
    // At full size the same arc is walked.
    vgRect full = {0, 0, 1000, 1000};
    EXPECT_GT(draw(a, &user, &full).size(), 2u);
    vgArcFree(a);
}

TEST(vgArc, GeneratorWalksTheCircle) {
    struct {
        int32_t p[6];
        bool closed;
    } cases[] = {
        {{1000, 0, 0, 1000, -1000, 0}, false},    // half circle
        {{1000, 0, 707, 707, 0, 1000}, false},    // quarter
        {{1000, 0, -1000, 0, 0, -1000}, false},   // three quarters
        {{-1000, 0, 0, 100, 1000, 0}, false},     // shallow
        {{1000, 0, -1000, 0, 1000, 0}, true},     // full circle
    };
    for (auto& c : cases) {
        vgArc* a = vgArcCreate(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
        ASSERT_NE(a->kind, vgArcLines);
        std::vector<Seg> segs = draw(a, nullptr, nullptr);
        EXPECT_GT(segs.size(), 2u) << a->kind;
        EXPECT_LE(segs.size(), size_t(VG_ARC_MAX_WALK + 2)) << a->kind;
        expectChain(segs, a->sx, a->sy, a->ex, a->ey);
        // Every vertex lies near the circle: the step constants are eighths
        // of a per cent off, so the walk drifts by a few tenths of a per cent.
        double cx = a->cx / 64.0, cy = a->cy / 64.0;
        double radius = std::hypot(a->sx - cx, a->sy - cy);
        for (const Seg& s : segs) {
            EXPECT_NEAR(std::hypot(s.x2 - cx, s.y2 - cy), radius, 1 + radius / 200) << a->kind;
        }
        // A closed arc goes all the way round: its vertices reach below the centre.
        if (c.closed) {
            bool below = false;
            for (const Seg& s : segs) below = below || s.y2 < cy - radius / 2;
            EXPECT_TRUE(below);
        }
        vgArcFree(a);
    }
}

TEST(vgArc, GeneratorInDeviceSpace) {
    // A half circle of radius 100 drawn at twice the size, moved by the frames.
    vgArc* a = vgArcCreate(100, 0, 0, 100, -100, 0);
    vgRect user = {-200, -200, 200, 200}, device = {1000, 1000, 1800, 1800};
    std::vector<Seg> segs = draw(a, &user, &device);
    EXPECT_GT(segs.size(), 2u);
    EXPECT_LE(segs.size(), size_t(VG_ARC_MAX_WALK + 2));
    expectChain(segs, 1600, 1400, 1200, 1400);
    for (const Seg& s : segs) {
        EXPECT_NEAR(std::hypot(s.x2 - 1400.0, s.y2 - 1400.0), 200.0, 2.0);
        EXPECT_GE(s.y2, 1400);               // the upper half only
    }
    // A circle wholly outside the user area draws nothing.
    vgRect away = {500, 500, 900, 900};
    EXPECT_TRUE(draw(a, &away, &device).empty());
    // Coordinates beyond the generator's range fall back to two segments.
    vgRect tiny = {-1, -1, 1, 1};
    EXPECT_EQ(draw(a, &tiny, &device).size(), 2u);
    vgArcFree(a);
}
