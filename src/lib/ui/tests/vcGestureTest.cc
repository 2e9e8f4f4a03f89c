// Gestures without a display: the path of a stroke, the paths Set binds
// for a text, the stroke's path kept up point by point against full
// recomputation, and Set through the script package.

#include "vcCmd.h"
#include "vcFac.h"
#include "vcGesture.h"
#include "vcTestUtil.h"

#include "vgDPoly.h"

#include "vscmCallback.h"

#include "qxStrBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::string pathOf(std::vector<int32_t> xy) {
    return vcGesture_PathOf(xy.data(), int(xy.size() / 2));
}

// A stroke record with only what tracking needs, started at (x, y).
struct Stroke {
    vcGesture g{};
    Stroke(int32_t x, int32_t y) {
        g.trail = vgDPolyCreate(100);
        g.path = qxStrBufCreate(100);
        vgDPolyPoint(g.trail, x, y);
        g.lastX = g.x1 = g.x2 = g.left = g.right = x;
        g.lastY = g.y1 = g.y2 = g.lower = g.upper = y;
        g.prevCell = -1;
    }
    ~Stroke() {
        vgDPolyDestroy(g.trail);
        qxStrBufDestroy(g.path);
    }
    std::string path() { return qxStrBufString(g.path); }
};

}  // namespace

TEST(vcGesturePath, StrokesGiveTheirCellChains) {
    struct Case {
        std::vector<int32_t> xy;
        const char* path;
    } cases[] = {
        {{0, 100, 100, 0}, ""},                          // two points
        {{0, 18, 9, 9, 18, 0}, ""},                      // middle cell 6 x 6
        {{0, 100, 50, 50, 100, 0}, "12569"},             // top-left, centre, bottom-right
        {{0, 0, 0, 15, 0, 30}, "321"},                   // upright: rows 10 apart, columns 0
        {{0, 99, 99, 99, 99, 0, 0, 0}, "1478963"},       // along three edges
        {{0, 0, 99, 99, 50, 50}, "3258785"},             // to the far corner and back
        {{0, 99, 0, 99, 99, 0}, "12589"},                // a repeated point adds nothing
    };
    for (const Case& c : cases) EXPECT_EQ(pathOf(c.xy), c.path) << ::testing::PrintToString(c.xy);
}

TEST(vcGesturePath, SetBindsEverySideSharingRoute) {
    using V = std::vector<std::string>;
    V routes = vcGesture_Expand("1 5 9");
    std::sort(routes.begin(), routes.end());
    EXPECT_EQ(routes, (V{"12569", "12589", "14569", "14589"}));
    EXPECT_EQ(vcGesture_Expand("  "), V{""});
    EXPECT_EQ(vcGesture_Expand("19"), V{"19"});          // a step of two cells stays
    EXPECT_EQ(vcGesture_Expand("1236"), V{"1236"});
    EXPECT_EQ(FailureOf([] { vcGesture_Expand("105"); }), "E1356");
    EXPECT_EQ(FailureOf([] { vcGesture_Expand("1x"); }), "E1356");
    // 12 diagonal steps make 4,096 paths; a 13th is refused.
    std::string twelve = "1", thirteen;
    for (int i = 0; i < 12; i++) twelve += i % 2 == 0 ? "5" : "1";
    thirteen = twelve + "5";
    std::vector<std::string> all = vcGesture_Expand(twelve.c_str());
    EXPECT_EQ(all.size(), 4096u);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    EXPECT_EQ(FailureOf([&] { vcGesture_Expand(thirteen.c_str()); }), "E1600");
}

// The path kept up point by point equals the path of the whole stroke
// recomputed, after every point of random strokes, small and large.
TEST(vcGesturePath, TrackingMatchesRecomputation) {
    std::mt19937 random(65);
    for (int stroke = 0; stroke < 300; stroke++) {
        int spread = stroke % 3 == 0 ? 12 : stroke % 3 == 1 ? 200 : 70000;
        std::uniform_int_distribution<int32_t> coord(-spread, spread);
        std::uniform_int_distribution<int32_t> step(-spread / 8 - 1, spread / 8 + 1);
        std::vector<int32_t> xy = {coord(random), coord(random)};
        Stroke s(xy[0], xy[1]);
        for (int i = 0; i < 60; i++) {
            int32_t x = xy[xy.size() - 2] + step(random), y = xy.back() + step(random);
            xy.push_back(x);
            xy.push_back(y);
            vcGesture_Track(&s.g, x, y);
            ASSERT_EQ(s.path(), pathOf(xy)) << "stroke " << stroke << " point " << i;
        }
    }
}

class vcGestureTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcGestureInit();
        fac = vcFacCreate("tools", qxIntVT);
        Script("function two(d, e) nil;");
        a = vcCmd_Create(fac, Global("two"), "a", nullptr, 0);
        b = vcCmd_Create(fac, Global("two"), "b", nullptr, 0);
    }
    void TearDown() override {
        vcCmdFree(a);
        vcCmdFree(b);
        vcUi::TearDown();
    }
    vcFacility* fac = nullptr;
    vcCmd* a = nullptr;
    vcCmd* b = nullptr;
};

TEST_F(vcGestureTest, SetBindsPathsListsAndReplaces) {
    vcGestureTable* t = vcFacGestures(fac);
    qxWord wa = reinterpret_cast<qxWord>(a), wb = reinterpret_cast<qxWord>(b);
    vscmRegisterVariable("ca", vcCmdVT, &wa, nullptr);
    vscmRegisterVariable("cb", vcCmdVT, &wb, nullptr);
    EXPECT_EQ(Script("vcGesture.Set (tools.gestures, \"1 5 9\", ca);"), "nil");
    for (const char* p : {"14569", "14589", "12569", "12589"}) EXPECT_EQ(vcGestureGet(t, p), a) << p;
    EXPECT_EQ(vcGestureGet(t, "159"), nullptr);
    // A list, a number as text, and a replacement.
    Script("vcGesture.Set (tools.gestures, list (\"12\", 369), cb);");
    Script("vcGesture.Set (tools.gestures, \"14569\", cb);");
    EXPECT_EQ(vcGestureGet(t, "12"), b);
    EXPECT_EQ(vcGestureGet(t, "369"), b);
    EXPECT_EQ(vcGestureGet(t, "14569"), b);
    EXPECT_EQ(vcGestureGet(t, "14589"), a);
    // Refused paths bind nothing.
    EXPECT_EQ(Script("vcGesture.Set (tools.gestures, \"105\", ca);"), "E1356");
    EXPECT_EQ(Script("vcGesture.Set (tools.gestures, \"15151515151515\", ca);"), "E1600");
    EXPECT_EQ(vcGestureGet(t, "1045"), nullptr);
    EXPECT_EQ(qxSymSize(t), 6u);
}
