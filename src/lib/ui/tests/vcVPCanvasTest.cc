// Viewport canvases without a display: the size asked before layout under
// both aspects, degenerate and huge user rectangles, SetUserspace cut to
// the bounds, re-read preferences and the type check of the entry points.

#include "vcCanvas.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcVPCanvas.h"
#include "vcZb.h"

#include "vgSize.h"

#include "vscmCallback.h"

#include <gtest/gtest.h>

#include <string>

namespace {

vcBrastile shellV;

std::string text(const vgRect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

std::string sizeText(const vgSize& s) {
    return std::to_string(s.idealWidth) + "x" + std::to_string(s.idealHeight) + " max " +
           std::to_string(s.maxWidth) + "x" + std::to_string(s.maxHeight);
}

}  // namespace

class vcVPCanvasTest : public vcUi {
protected:
    vcRegion* canvas = nullptr;

    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcCanvasInit();
        vcVPCanvasInit();
    }
    void TearDown() override {
        if (canvas != nullptr) {
            vcRegionDestroy(canvas);
            vcRegionFree(canvas);
        }
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A canvas made by the script text (a vcRegion.Create call).
    void make(const std::string& create) {
        ASSERT_EQ(Script(("c := " + create + ";").c_str()).rfind("#<vcRegionVT", 0), 0u);
        qxWord w = 0;
        vscmGetTypespec(Global("c"), &w);
        canvas = vcRegionCopy(reinterpret_cast<vcRegion*>(w));
    }
    std::string asked() {
        vgSize s{};
        vcRegionSize(canvas, &s);
        return sizeText(s);
    }
};

TEST_F(vcVPCanvasTest, AsksForTheBoundsAtTheScaleOfTheView) {
    make("vcRegion.Create (\"c\", vcVPCanvas.fac, nil)");
    // Match: 800 wide, as high as the square bounds; 4000 of 1000 units.
    EXPECT_EQ(asked(), "3200x3200 max 2000x2000");
    EXPECT_EQ(text(*vcVPCanvasGetUserspace(canvas)), "0,0,1000,1000");
    Script("vcVPCanvas.SetUserspace (vcRegion.GetData (c), vgRect.Create (-500, 0, 1500, 500));");
    EXPECT_EQ(text(*vcVPCanvasGetUserspace(canvas)), "-500,0,1500,500");
    EXPECT_EQ(asked(), "1600x6400 max 2000x2000");
    // Degenerate views scale as extents of 1, kept within the layout range.
    vgRect flat = {10, 10, 10, 900};
    vcVPCanvasSetUserspace(canvas, &flat);
    EXPECT_EQ(asked(), "32767x3596 max 2000x2000");
}

TEST_F(vcVPCanvasTest, OneToOneUsesTheHeightAndPrefsAreReread) {
    make("vcRegion.Create (\"c\", vcVPCanvas.fac, nil, cons (`aspect, `OneToOne),"
         " cons (`bounds, vgRect.Create (0, 0, 99, 0)), cons (`full, vgRect.Create (0, 0, 99, 0)),"
         " cons (`width, 100), cons (`height, 40))");
    // A bounds height of 0 counts as 1: 40 high at 0 of 0 units.
    EXPECT_EQ(asked(), "100x40 max 2000x2000");
    EXPECT_EQ(Script("vcRegion.PrefSet (c, list (cons (`width, 300)));"
                     " vcVPCanvas._ResetPrefs (vcRegion.GetData (c), c, vcVPCanvas.prefs, nil);"
                     " vcVPCanvas.GetBounds (vcRegion.GetData (c));"),
              "#<vgRectVT 0,0,99,0>");
    EXPECT_EQ(asked(), "300x40 max 2000x2000");
}

TEST_F(vcVPCanvasTest, UserspaceIsCutToTheBounds) {
    make("vcRegion.Create (\"c\", vcVPCanvas.fac, nil)");
    struct Case {
        vgRect asked;
        const char* shown;
    } cases[] = {
        {{5000, 5000, 6000, 6000}, "-2000,-2000,2000,2000"},   // outside: the bounds
        {{-3000, 100, 0, 3000}, "-2000,100,0,2000"},           // cut
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, "-2000,-2000,2000,2000"},
    };
    for (const Case& c : cases) {
        vcVPCanvasSetUserspace(canvas, &c.asked);
        EXPECT_EQ(text(*vcVPCanvasGetUserspace(canvas)), c.shown);
    }
    EXPECT_EQ(text(*vcVPCanvasGetFull(canvas)), "0,0,1000,1000");
}

TEST_F(vcVPCanvasTest, EntryPointsCheckTheRegion) {
    make("vcRegion.Create (\"c\", vcCanvas.fac, nil)");
    EXPECT_EQ(FailureOf([&] { vcVPCanvasGetBounds(canvas); }), "E1341");
    vgRect r = {0, 0, 1, 1};
    EXPECT_EQ(FailureOf([&] { vcVPCanvasSetUserspace(canvas, &r); }), "E1341");
    EXPECT_EQ(FailureOf([&] { vcVPCanvasScroll("s", canvas, nullptr); }), "E1341");
}
