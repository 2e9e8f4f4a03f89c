// vspPlaceTest.cc -- plot rectangles, matrices and placement transforms:
// the cases of the placement rules, and properties over random rectangles.

#include "vspPlace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// vspDoingBestFit is global; some tests clear it, so each test starts and ends with it set.
struct vspPlaceTest : ::testing::Test {
    void SetUp() override { vspDoingBestFit = 1; }
    void TearDown() override { vspDoingBestFit = 1; }
};

// The default tolerance 0 makes EXPECT_NEAR pass only on exact equality.
void expectMatrix(const vspMatrix m, const vspMatrix want, double tol = 0) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) EXPECT_NEAR(m[i][j], want[i][j], tol) << i << "," << j;
    }
}

void expectRect(const vspRect& r, double x0, double y0, double x1, double y1, double tol = 1e-9) {
    EXPECT_NEAR(r.x0, x0, tol);
    EXPECT_NEAR(r.y0, y0, tol);
    EXPECT_NEAR(r.x1, x1, tol);
    EXPECT_NEAR(r.y1, y1, tol);
}

// The corners are mapped by m and then reordered, because a turn or a negative scale can swap
// them.
vspRect placed(const vspMatrix m, vspRect r) {
    vsp_trans_rect(m, &r);
    vsp_norm_rect(&r);
    return r;
}

// Each quarter turn, including 450 and -270, must give the exact cosine and sine with no rounding
// residue, in the layout {{c, s}, {-s, c}}.
TEST_F(vspPlaceTest, QuarterTurnsAreExact) {
    struct {
        double degrees;
        double c, s;
    } cases[] = {{90, 0, 1}, {450, 0, 1}, {-270, 0, 1}, {180, -1, 0}, {270, 0, -1},
                 {-90, 0, -1}, {0, 1, 0}, {360, 1, 0}};
    for (const auto& c : cases) {
        vspMatrix m;
        vsp_getrotmat(m, c.degrees);
        vspMatrix want = {{c.c, c.s, 0}, {-c.s, c.c, 0}, {0, 0, 1}};
        SCOPED_TRACE(c.degrees);
        expectMatrix(m, want);   // exactly
    }
    // Whole degrees: 89.9 turns by 89.
    vspMatrix a, b;
    // The angle is cut to whole degrees, so 89.9 turns exactly as 89 does.
    vsp_getrotmat(a, 89.9);
    vsp_getrotmat(b, 89);
    expectMatrix(a, b);
    EXPECT_NEAR(a[0][1], std::sin(89 * M_PI / 180), 1e-15);
}

TEST_F(vspPlaceTest, MatricesConcatenateInvertAndClassify) {
    vspMatrix s, t, r, m;
    vsp_getscalemat(s, 2, 3);
    vsp_gettransmat(t, 5, -1);
    vsp_concatenate(m, s, t);   // scale, then move
    vspPoint p = {1, 1, 7};
    // Scale, then move: x = 1 * 2 + 5 = 7 and y = 1 * 3 - 1 = 2; the weight comes out 1.
    vsp_transform(&p, &p, m);
    EXPECT_DOUBLE_EQ(p.x, 7);
    EXPECT_DOUBLE_EQ(p.y, 2);
    EXPECT_DOUBLE_EQ(p.w, 1);
    // The determinant of the scale 2 by 3 is 6; the move does not change it.
    EXPECT_DOUBLE_EQ(vsp_m33det(m), 6);
    vspMatrix inv;
    ASSERT_EQ(vsp_m33inv(inv, m), 0);
    vsp_transform(&p, &p, inv);
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 1);
    vspMatrix singular = {{1, 2, 0}, {2, 4, 0}, {0, 0, 1}};
    memcpy(inv, vspIdentity, sizeof inv);
    // A singular matrix gives -1 and leaves the output as it was.
    EXPECT_EQ(vsp_m33inv(inv, singular), -1);
    expectMatrix(inv, vspIdentity);   // untouched

    vsp_getrotmat(r, 90);
    struct {
        const double (*m)[3];
        int kind;
    } kinds[] = {{vspIdentity, 0}, {s, VSP_M33_SCALE}, {t, VSP_M33_MOVE}, {r, VSP_M33_TURN},
                 {m, VSP_M33_SCALE | VSP_M33_MOVE}};
    // The type is a set of bits, one each for scale, move and turn; the identity has none.
    for (const auto& k : kinds) EXPECT_EQ(vsp_m33type(k.m), k.kind);
    vsp_concatenate(m, r, s);
    vsp_concatenate(m, m, t);
    EXPECT_EQ(vsp_m33type(m), VSP_M33_SCALE | VSP_M33_MOVE | VSP_M33_TURN);

    // General matrices: a 2x3 times a 3x2.
    double a[] = {1, 2, 3, 4, 5, 6}, b[] = {7, 8, 9, 10, 11, 12}, c[4], small[2];
    vspGenMatrix ga, gb, gc, gs;
    vsp_genfrom(&ga, a, 2, 3);
    vsp_genfrom(&gb, b, 3, 2);
    vsp_genfrom(&gc, c, 2, 2);
    // Row-major 2x3 times 3x2: c[0] = 1*7 + 2*9 + 3*11 = 58 and c[3] = 4*8 + 5*10 + 6*12 = 154; a
    // 2x3 times a 2x3 is refused with -1.
    ASSERT_EQ(vsp_matmult(&ga, &gb, &gc), 0);
    EXPECT_EQ(c[0], 58);
    EXPECT_EQ(c[3], 154);
    EXPECT_EQ(vsp_matmult(&ga, &ga, &gc), -1);
    vsp_genfrom(&gs, small, 1, 2);
    // A 2x2 copied into a 1x2 destination copies nothing, so the destination keeps its one row.
    vsp_genmatcopy(&gc, &gs);   // too small: nothing
    EXPECT_EQ(gs.rows, 1);
}

TEST_F(vspPlaceTest, RectangleOperations) {
    vspRect r = {-2.5, 2.5, 0.49, -0.5};
    // Halves round away from zero: -2.5 gives -3, 2.5 gives 3 and -0.5 gives -1.
    vsp_round_rect(&r);
    expectRect(r, -3, 3, 0, -1, 0);
    r = {5, 1, 2, 3};
    vsp_norm_rect(&r);
    expectRect(r, 2, 1, 5, 3, 0);
    r = {1e300, -1e300, NAN, 2147483647.5};
    // Out-of-range values clamp to the 32-bit int limits and NaN becomes 0.
    vsp_round_rect(&r);
    expectRect(r, 2147483647, -2147483648.0, 0, 2147483647, 0);
    r = {3, 4, 10, 20};
    // The rectangle moves so its first corner is at the origin: {3, 4, 10, 20} becomes {0, 0, 7,
    // 16}.
    vsp_to_origin_rect(&r);
    expectRect(r, 0, 0, 7, 16, 0);

    struct {
        const char* text;
        bool ok;
    } texts[] = {{"1 2 3 4", true}, {"1 2 3", false}, {"1 2 3 x", false}, {"", false},
                 {"1 2 3 99999999999", false}, {" -1\t-2 3 4 tail", true}};
    for (const auto& t : texts) {
        vspRect g = {9, 9, 9, 9};
        EXPECT_EQ(vsp_get_rect(&g, t.text), t.ok) << t.text;
        if (!t.ok) expectRect(g, 9, 9, 9, 9, 0);
    }
    vspRect g;
    vsp_get_rect(&g, " -1\t-2 3 4 tail");
    expectRect(g, -1, -2, 3, 4, 0);
}

TEST_F(vspPlaceTest, QuarterTurnTest) {
    vspRect upright = {0, 0, 8, 11}, lying = {0, 0, 10, 5}, square = {0, 0, 7, 7};
    // A turn is chosen only when one rectangle is taller than wide and the other wider than tall;
    // a square never turns, and clearing vspDoingBestFit stops all turns.
    EXPECT_TRUE(vsp_do_a_turn(&upright, &lying));
    EXPECT_FALSE(vsp_do_a_turn(&upright, &upright));
    EXPECT_FALSE(vsp_do_a_turn(&upright, &square));
    EXPECT_FALSE(vsp_do_a_turn(&square, &lying));
    EXPECT_TRUE(vsp_do_a_turn(&lying, &upright));
    vspDoingBestFit = 0;
    EXPECT_FALSE(vsp_do_a_turn(&upright, &lying));
}

TEST_F(vspPlaceTest, FitCentresAndScales) {
    vspRect target = {0, 0, 20, 20}, source = {0, 0, 10, 5};
    vspMatrix m;
    double s;
    // A 10 x 5 source in a 20 x 20 target takes scale min(20 / 10, 20 / 5) = 2, giving 20 x 10,
    // and is centred by (20 - 10) / 2 = 5 in y.
    vsp_ctm_from_rects(m, &s, &target, &source, 0, 0);
    EXPECT_DOUBLE_EQ(s, 2);
    vspMatrix want = {{2, 0, 0}, {0, 2, 0}, {0, 5, 1}};   // centring move (0, 5)
    expectMatrix(m, want);
    // Without best fit nothing turns; the no-rotation fit stretches.
    vspRect tall = {0, 0, 8, 11};
    vspDoingBestFit = 0;
    vsp_find_best_ctm(m, &tall, &source);
    EXPECT_EQ(vsp_m33type(m) & VSP_M33_TURN, 0);
    vsp_find_best_ctm_no_rot(m, &tall, &source);
    // The fit without rotation scales each axis on its own, so 10 x 5 fills 8 x 11 exactly.
    expectRect(placed(m, source), 0, 0, 8, 11);
    // A source without extent fits with scale 1 and stays finite.
    vspRect dot = {3, 3, 3, 3}, line = {0, 0, 10, 0};
    vspDoingBestFit = 1;
    vsp_find_best_ctm(m, &target, &dot);
    // A source without extent lands at the target's centre (10, 10).
    expectRect(placed(m, dot), 10, 10, 10, 10);
    vsp_ctm_from_rects(m, &s, &target, &line, 0, 0);
    // A flat line takes its scale from its width alone: 20 / 10 = 2.
    EXPECT_DOUBLE_EQ(s, 2);
    vsp_find_best_ctm_no_rot(m, &tall, &dot);
    for (auto& row : m) {
        for (double v : row) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(vspPlaceTest, CornerPlacementByQuadrant) {
    // A 10 x 4 picture at scale 1, offset (1, 2) in the turned picture.
    vspRect target = {0, 0, 100, 50}, source = {0, 0, 10, 4};
    struct {
        double degrees;
        vspRect want;
    } cases[] = {
        {0, {1, 2, 11, 6}},          // from the lower-left corner
        {90, {94, 1, 98, 11}},       // lower-right: x1 = 100 - dy, y0 = dx
        {180, {89, 44, 99, 48}},
        {270, {2, 39, 6, 49}},
        {-90, {2, 39, 6, 49}},      // the same turn as 270
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        vspMatrix m;
        vsp_sctr_ctm_from_rects(m, &source, &target, c.degrees, 1, 1, 1, 2, 0);
        expectRect(placed(m, source), c.want.x0, c.want.y0, c.want.x1, c.want.y1);
    }
}

TEST_F(vspPlaceTest, AnglesAndDecomposition) {
    struct {
        vspRect seg;
        double degrees;
    } cases[] = {{{0, 0, 5, 0}, 0},   {{0, 0, -5, 0}, 180}, {{0, 0, 0, 2}, 90},
                 {{0, 0, 0, -2}, 270}, {{0, 0, 1, 1}, 45},   {{0, 0, -1, 1}, 135},
                 {{0, 0, 1, -1}, 315}};
    // The angle of the segment from its first to its second point lies in 0 to 360, so (1, -1)
    // gives 315.
    for (const auto& c : cases) EXPECT_NEAR(vsp_degfromrect(&c.seg), c.degrees, 1e-12);
    vspMatrix s, r, m;
    vsp_getscalemat(s, 3, 3);
    vsp_getrotmat(r, 30);
    vsp_concatenate(m, s, r);
    // A uniform scale commutes with a turn, so either order of decomposition gives 30 degrees and
    // scale 3.
    for (int rotateFirst : {0, 1}) {
        double deg, sx, sy;
        vsp_decompose(m, &deg, &sx, &sy, rotateFirst);
        EXPECT_NEAR(deg, 30, 1e-9);
        EXPECT_NEAR(sx, 3, 1e-9);
        EXPECT_NEAR(sy, 3, 1e-9);
    }
    // The vector (2, 0) under scale 3 has length 6; the turn does not change it.
    EXPECT_NEAR(vsp_find_transformed_length(m, 2, 0), 6, 1e-12);
}

// Random rectangles with a fixed seed.
struct Rects {
    // The fixed seed makes every run draw the same rectangles.
    std::mt19937 gen{20261213};
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); }
    vspRect rect(double lo, double hi) {
        double x = uniform(-1000, 1000), y = uniform(-1000, 1000);
        // One corner lies in -1000 to 1000 and each side is between lo and hi long.
        return {x, y, x + uniform(lo, hi), y + uniform(lo, hi)};
    }
};

bool inside(const vspRect& r, const vspRect& t, double tol) {
    return r.x0 >= t.x0 - tol && r.y0 >= t.y0 - tol && r.x1 <= t.x1 + tol && r.y1 <= t.y1 + tol;
}

// For 2000 random pairs the placed source lies inside its target, touches it on one axis and is
// centred on both; the tolerance grows with the target's coordinates.
TEST_F(vspPlaceTest, BestFitsLieInTheirTargetCentred) {
    Rects rnd;
    for (int i = 0; i < 2000; i++) {
        vspRect target = rnd.rect(1, 500), source = rnd.rect(1, 500);
        vspMatrix m;
        vsp_find_best_ctm(m, &target, &source);
        vspRect p = placed(m, source);
        double tol = 1e-9 * (1 + std::fabs(target.x1) + std::fabs(target.y1));
        ASSERT_TRUE(inside(p, target, tol)) << i;
        double gapX = (target.x1 - target.x0) - (p.x1 - p.x0);
        double gapY = (target.y1 - target.y0) - (p.y1 - p.y0);
        // Touching on one axis, centred on the other.
        ASSERT_TRUE(std::fabs(gapX) < tol || std::fabs(gapY) < tol) << i;
        ASSERT_NEAR(p.x0 - target.x0, target.x1 - p.x1, tol);
        ASSERT_NEAR(p.y0 - target.y0, target.y1 - p.y1, tol);

        vspMatrix inv, id;
        ASSERT_EQ(vsp_m33inv(inv, m), 0);
        vsp_concatenate(id, m, inv);
        expectMatrix(id, vspIdentity, 1e-9);

        // int() truncates toward zero, so the quarter is 0 to 3 and the offset is -79 to 79; a
        // negative angle comes back from decomposition with 360 added.
        int degrees = 90 * int(rnd.uniform(0, 4)) + int(rnd.uniform(-80, 80));
        double scale = rnd.uniform(0.1, 10);
        vspMatrix s, r;
        vsp_getscalemat(s, scale, scale);
        vsp_getrotmat(r, degrees);
        vsp_concatenate(m, s, r);
        double deg, sx, sy;
        vsp_decompose(m, &deg, &sx, &sy, i % 2);
        ASSERT_NEAR(deg, degrees < 0 ? degrees + 360 : degrees, 1e-7);
        ASSERT_NEAR(sx, scale, 1e-9);
        ASSERT_NEAR(sy, scale, 1e-9);
    }
}

TEST_F(vspPlaceTest, DefaultScaleAndCornerAgreeWithPlacement) {
    Rects rnd;
    vspDevInfo dev;
    vsp_init_dev_info(&dev);
    for (int i = 0; i < 500; i++) {
        SCOPED_TRACE(i);
        // Every third device is metric; its units are converted to inches by dividing by 25.4.
        bool metric = i % 3 == 0;
        dev.metric = metric;
        dev.dotsPerInchX = dev.dotsPerInchY = rnd.uniform(50, 1200);
        dev.dotsPerMmX = dev.dotsPerMmY = rnd.uniform(2, 40);
        double dots = metric ? dev.dotsPerMmX : dev.dotsPerInchX;
        // An upright or lying sheet with margins that keep its shape.
        double w = rnd.uniform(2000, 9000), h = w * rnd.uniform(1.3, 2.0);
        if (i % 2) std::swap(w, h);
        strcpy(dev.papers[0].name, "P");
        dev.papers[0].sheet = {-rnd.uniform(0, 100), -rnd.uniform(0, 100), w, h};
        dev.papers[0].area = {0, 0, w - rnd.uniform(0, 100), h - rnd.uniform(0, 100)};
        vspDefPaperIndex = 0;
        vspRect extents = rnd.rect(10, 2000);
        double units = rnd.uniform(10, 1000);
        // int() truncates toward zero, so the angles are the quarter turns from -270 to 270.
        int degrees = 90 * int(rnd.uniform(-4, 4));
        int bestFit = i % 5 != 0;
        double perUnits = metric ? units / 25.4 : units;

        double dsx, dsy;
        vsp_plc_get_def_scale(&dsx, &dsy, &dev.papers[0].area, &extents, dots, dots, perUnits,
                              degrees, bestFit);
        vspCtmRequest q;
        vsp_crctm_inf_init(&q);
        q.dev = &dev;
        q.source = &extents;
        q.units = units;
        q.scaled = 1;
        q.noBestFit = !bestFit;
        q.degrees = degrees;
        // Both axes take the smaller default scale, so the placed extents must fit the paper area
        // and fill it on one axis.
        q.sx = q.sy = std::min(dsx, dsy);
        vspMatrix m;
        ASSERT_EQ(vsp_creatctm(&q, m), 0);
        vspRect p = placed(m, extents);
        const vspRect& area = dev.papers[0].area;
        double tol = 1e-7 * (w + h);
        ASSERT_TRUE(inside(p, area, tol));
        ASSERT_TRUE(std::fabs(p.x1 - p.x0 - (area.x1 - area.x0)) < tol ||
                    std::fabs(p.y1 - p.y0 - (area.y1 - area.y0)) < tol);

        // Centred on the sheet at that scale, then put back at the default
        // corner: the same place.
        q.sheetTarget = 1;
        ASSERT_EQ(vsp_creatctm(&q, m), 0);
        vspRect centredP = placed(m, extents);
        vspRect a = area, s = dev.papers[0].sheet;
        double tx, ty, sx, sy;
        // The scales that vsp_prep_for gives are the ones passed to vsp_plc_def_trns_str for the
        // default corner.
        vsp_prep_for(&a, &s, &tx, &ty, &sx, &sy, 0, 0, q.sx, q.sy, dots, dots, perUnits);
        double cx, cy;
        vsp_plc_def_trns_str(&cx, &cy, &a, &extents, &s, sx, sy, dots, dots, degrees, bestFit);
        // Placing the extents at that corner must give the same rectangle as centring them on the
        // sheet.
        q.cornered = 1;
        q.tx = cx;
        q.ty = cy;
        ASSERT_EQ(vsp_creatctm(&q, m), 0);
        vspRect corner = placed(m, extents);
        expectRect(corner, centredP.x0, centredP.y0, centredP.x1, centredP.y1, tol);
    }
}

TEST_F(vspPlaceTest, RequestsWithoutWhatTheyNeed) {
    vspCtmRequest q;
    vsp_crctm_inf_init(&q);
    EXPECT_EQ(q.sx, 1.0);
    EXPECT_EQ(q.units, 100.0);
    vspMatrix m;
    // Without a device or a source the request fails, and it also fails when the default paper has
    // no name.
    EXPECT_EQ(vsp_creatctm(&q, m), -1);
    vspDevInfo dev;
    vsp_init_dev_info(&dev);
    vspRect src = {0, 0, 850, 850};
    q.dev = &dev;
    q.source = &src;
    vspDefPaperIndex = 0;
    EXPECT_EQ(vsp_creatctm(&q, m), -1);   // no paper
    strcpy(dev.papers[0].name, "A");
    dev.papers[0].area = {0, 0, 800, 1000};
    dev.dotsPerInchX = dev.dotsPerInchY = 100;
    ASSERT_EQ(vsp_creatctm(&q, m), 0);
    // The source is 850 x 850 on an 800 x 1000 area, so the scale is 800 / 850; the result is 800
    // x 800, centred from y 100 to 900.
    expectRect(placed(m, src), 0, 100, 800, 900);
    EXPECT_NEAR(q.scale, 800.0 / 850, 1e-12);
    EXPECT_EQ(q.kind, VSP_M33_SCALE | VSP_M33_MOVE);
}

}  // namespace
