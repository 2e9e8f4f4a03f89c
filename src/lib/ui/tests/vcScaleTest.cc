// The scale's arithmetic: layout sizes, the handle's column, snapping
// drags and clamping, with the degenerate scales (empty range, no
// increment, an area too narrow for the handle) kept finite; the range of
// a scale made from a typed value.

#include <gtest/gtest.h>

#include "vcRegionFixture.h"
#include "vcScale.h"
#include "vcScalebar.h"

#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <cmath>
#include <limits>

namespace {

vcScale scale(double lo, double hi, double inc, int ticks = 10, int width = 0) {
    vcScale s{};
    s.minimum = lo;
    s.maximum = hi;
    s.increment = inc;
    s.value = lo;
    s.ticks = ticks;
    s.width = width;
    return s;
}

}  // namespace

TEST(vcScale, LayoutSizesFollowTheSteps) {
    struct Case {
        double lo, hi, inc;
        int ticks, width;
        int ideal, min, height;
    } cases[] = {
        {0, 100, 1, 10, 0, 202, 50, 20},          // 100 steps doubled to 200
        {0, 1, 0.25, 10, 0, 258, 64, 20},         // 4 -> 256
        {0, 100, 1, 1, 0, 202, 50, 14},           // one tick: no tick row
        {0, 100, 1, 10, 77, 77, 50, 20},          // the width preference
        {0, 1000, 1, 10, 0, 302, 75, 20},         // above 300: 300
        {5, 5, 1, 10, 0, 258, 64, 20},            // empty range: 2 -> 256
        {0, 100, 0, 10, 0, 302, 75, 20},          // no increment: 300 steps
        {0, 100, -1, 10, 0, 302, 75, 20},
        {0, 1e300, 1e-300, 10, 0, 302, 75, 20},   // an overflowing quotient
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " by " << c.inc);
        vcScale s = scale(c.lo, c.hi, c.inc, c.ticks, c.width);
        vgSize size{};
        vcScale_LayoutSize(&s, &size);
        EXPECT_EQ(size.idealWidth, c.ideal);
        EXPECT_EQ(size.minWidth, c.min);
        EXPECT_EQ(size.maxWidth, 1300);
        EXPECT_EQ(size.idealHeight, c.height);
    }
}

TEST(vcScale, DragsSnapToTheNearerStepAndHalfWayGoesUp) {
    // Area 0 .. 109: 100 pixels of travel over 0 .. 100 by 10.
    vcScale s = scale(0, 100, 10);
    struct Case {
        int handleX1;
        double value;
    } cases[] = {{0, 0}, {4, 0}, {5, 10}, {6, 10}, {14, 10}, {15, 20}, {100, 100}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(vcScale_DragValue(&s, 0, 109, c.handleX1), c.value) << c.handleX1;
    }
    vcScale raw = scale(0, 100, 0);   // no increment: no snapping
    EXPECT_DOUBLE_EQ(vcScale_DragValue(&raw, 0, 109, 33), 33);
}

TEST(vcScale, TheHandleColumnAndClampingStayInRange) {
    vcScale s = scale(0, 100, 1);
    s.value = 50;
    EXPECT_EQ(vcScale_HandleX(&s, 10, 119), 60);   // 50% of 100 pixels + x1
    s.value = 100;
    EXPECT_EQ(vcScale_HandleX(&s, 10, 119), 110);
    EXPECT_DOUBLE_EQ(vcScale_Clamp(&s, 150), 100);
    EXPECT_DOUBLE_EQ(vcScale_Clamp(&s, -3), 0);
    EXPECT_DOUBLE_EQ(vcScale_Clamp(&s, std::numeric_limits<double>::quiet_NaN()), 100);
}

TEST(vcScale, DegenerateScalesStayFinite) {
    vcScale flat = scale(7, 7, 1);                // max = min
    flat.value = 7;
    EXPECT_EQ(vcScale_HandleX(&flat, 3, 200), 3);
    EXPECT_DOUBLE_EQ(vcScale_DragValue(&flat, 3, 200, 50), 7);
    vcScale s = scale(0, 100, 1);
    s.value = 40;
    for (int x2 : {0, 5, 9, 10}) {                // spans of 9 pixels or less
        EXPECT_EQ(vcScale_HandleX(&s, 0, x2), 0) << x2;
        double v = vcScale_DragValue(&s, 0, x2, 0);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_DOUBLE_EQ(v, 0) << x2;
    }
    vcScale huge = scale(-1e308, 1e308, 1);       // a range that overflows
    huge.value = 0;
    EXPECT_GE(vcScale_HandleX(&huge, 0, 109), 0);
    EXPECT_TRUE(std::isfinite(vcScale_DragValue(&huge, 0, 109, 50)));
}

TEST(vcScalebar, TheValueBoxReadsOneWholeFiniteNumberInRange) {
    struct Case {
        const char* text;
        int ok;
        double value;
    } cases[] = {
        {"42", 1, 42}, {" 42 ", 1, 42}, {"1e1", 1, 10}, {"-0", 1, 0}, {"100", 1, 100},
        {"4x", 0, 0}, {"1e999", 0, 0}, {"nan", 0, 0}, {"inf", 0, 0}, {"", 0, 0},
        {"100.5", 0, 0}, {"-1", 0, 0}, {"4,5", 0, 0}, {"x", 0, 0},
    };
    for (const Case& c : cases) {
        double v = -7;
        EXPECT_EQ(vcScalebar_ReadValue(c.text, 0, 100, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

// Scales made as regions: the range of a bounded typed creation value, the
// region's own "min" or "max" before it, and the preferences otherwise.
static vcBrastile scaleShellV;

class vcScaleRegion : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&scaleShellV);
        vcPicklistTestModules();
        vcScaleInit();
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
};

static const qxTypeIntParams oneToFive = {1, 5};
static qxTypespec oneToFiveTS = {"oneToFiveVT", &qxIntTB, &oneToFive, 1};
static const qxTypeFloatParams halves = {0.5, 2.5};
static qxTypespec halvesTS = {"halvesVT", &qxFloatTB, &halves, 1};

TEST_F(vcScaleRegion, TheRangeComesFromTheTypeUnlessTheRegionSetsIt) {
    double one = 1.0, zero = 0.0;
    vscmGcVar minZero(nullptr);
    {
        qxWord w = reinterpret_cast<qxWord>(&zero);
        vscmGcVar cell(vscmTypespecConsCopy(qxFloatVT, &w));
        minZero.v = vscmCons(vscmCons(vscmStringToSymbol("min"), cell.v), nullptr);
    }
    struct {
        qxTypespec* ts;
        qxWord value;
        bool ownMin;
        double lo, hi, v;
    } cases[] = {
        {&oneToFiveTS, 3, false, 1, 5, 3},
        {&oneToFiveTS, 3, true, 0, 5, 3},
        {&halvesTS, reinterpret_cast<qxWord>(&one), false, 0.5, 2.5, 1},
        {qxIntVT, 40, false, 0, 100, 40},   // open limits: the preferences
    };
    for (const auto& c : cases) {
        qxWord word = c.value;
        vscmSexp prefs = c.ownMin ? minZero.v : nullptr;
        vcRegion* r = vcRegionCopy(vcRegionCreate1("s", vcScaleFacV, c.ts, &word, prefs));
        double lo = -1, hi = -1;
        vcScaleMinMax(r, &lo, &hi);
        EXPECT_EQ(lo, c.lo) << c.ts->name << c.ownMin;
        EXPECT_EQ(hi, c.hi) << c.ts->name << c.ownMin;
        EXPECT_EQ(vcScaleValue(r), c.v) << c.ts->name;
        vcRegionDestroy(r);
        vcRegionFree(r);
    }
}

// A script procedure added to a scale hears every change with the value as
// the scale holds it, clamped to its range, after the ones added before it.
TEST_F(vcScaleRegion, ScriptChangeProceduresHearTheClampedValue) {
    qxWord word = 40;
    vcRegion* r = vcRegionCopy(vcRegionCreate1("s", vcScaleFacV, qxIntVT, &word, nullptr));
    Script("function first(v) note (list (\"first\", v)); function second(v) note (v);");
    vcScaleCallOnChangeKestrel(r, Global("first"));
    vcScaleCallOnChangeKestrel(r, Global("second"));
    for (double v : {150.0, -3.0, 25.5}) vcScaleSetValue(r, v);
    EXPECT_EQ(Script("trace;"),
              "`(#<qxFloatVT 25.5> (\"first\" #<qxFloatVT 25.5>) #<qxFloatVT 0> "
              "(\"first\" #<qxFloatVT 0>) #<qxFloatVT 100> (\"first\" #<qxFloatVT 100>))");
    vcRegionDestroy(r);
    vcRegionFree(r);
}
