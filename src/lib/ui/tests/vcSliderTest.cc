// Sliders without a display: the clamped move, the drag's grab offset,
// the drag states, the layout size, script sliders and the coordinate
// hooks of macro recording.

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

vcBrastile shellV;

std::string text(const vgRect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

// Every call of the move procedure: "bounds / handle".
std::vector<std::string> movesV;
void recordMove(qxWord, const vgRect* bounds, const vgRect* handle) {
    movesV.push_back(text(*bounds) + " / " + text(*handle));
}

}  // namespace

class vcSliderTest : public vcUi {
protected:
    vcRegion* root = nullptr;
    vcSlider* s = nullptr;

    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcSteelInit();
        vcRubberInit();
        vcSliderInit();
        movesV.clear();
    }
    void TearDown() override {
        if (root != nullptr) {
            vcRegionDestroy(root);
            vcRegionFree(root);
        }
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A slider with a handle of w by h inside a root of 100 by 100, the
    // handle first at (10, 10).
    void make(unsigned w, unsigned h) {
        root = vcRegionCopy(vcRubberCreate("root", 0, 0));
        vgRect all = {0, 0, 99, 99};
        vcRegionReframe(root, &all);
        s = vcSlider_New("s", recordMove, 0, vcSteelCreate("h", w, h));
        vcRegionAddChild(root, s->region);
        vgRect at = {10, 10, int32_t(10 + w - 1), int32_t(10 + h - 1)};
        vcRegionReframe(s->region, &at);
    }
    std::string handle() { return text(*vcRegionArea(s->handle)); }
    void drag(void (*step)(vcSlider*, vcEvent*), int x, int y) {
        vcEvent* e = vcEventCreate(x, y, 291, nullptr, nullptr, s->region, nullptr);
        step(s, e);
        vcEventDestroy(e);
    }
};

TEST_F(vcSliderTest, MovesAreClampedAndALargerHandleEndsFlushWithTheHighEdges) {
    make(10, 10);
    struct {
        int dx, dy;
        const char* handle;
    } cases[] = {
        {5, 0, "15,10,24,19"},          // inside: as asked
        {-100, 0, "0,10,9,19"},         // past the low edge: flush with it
        {1000, 1000, "90,90,99,99"},    // past the high edges
        {INT_MIN, INT_MAX, "0,90,9,99"},// far past both, no overflow
    };
    for (const auto& c : cases) {
        vcSliderMove(s->region, c.dx, c.dy);
        EXPECT_EQ(handle(), c.handle) << c.dx << " " << c.dy;
    }
    ASSERT_EQ(movesV.size(), 4u);
    EXPECT_EQ(movesV[0], "0,0,99,99 / 15,10,24,19");
    // Set bounds narrower than the handle: its right edge goes on theirs.
    vgRect narrow = {20, 0, 24, 99};
    vcSliderSetBounds(s->region, &narrow);
    vcSliderMove(s->region, 0, 0);
    EXPECT_EQ(handle(), "15,90,24,99");
}

TEST_F(vcSliderTest, AStartOutsideTheHandleGrabsItsMiddle) {
    make(10, 10);
    drag(vcSlider_Start, 50, 60);     // handle 10..19: outside, grab (4, 4)
    EXPECT_EQ(vcRegion_Top(root, "t")->grab, s->region);
    drag(vcSlider_Motion, 50, 60);
    EXPECT_EQ(handle(), "46,56,55,65");
    // A start inside keeps the point held: 3 right of the corner.
    drag(vcSlider_Finish, 50, 60);
    EXPECT_EQ(vcRegion_Top(root, "t")->grab, nullptr);
    drag(vcSlider_Start, 49, 57);
    drag(vcSlider_Finish, 20, 20);
    EXPECT_EQ(handle(), "17,19,26,28");
}

TEST_F(vcSliderTest, MoveAndFinishWithoutStartAndASecondStartDoNothing) {
    make(10, 10);
    drag(vcSlider_Motion, 50, 50);
    drag(vcSlider_Finish, 50, 50);
    EXPECT_TRUE(movesV.empty());
    EXPECT_EQ(handle(), "10,10,19,19");
    drag(vcSlider_Start, 12, 12);     // grab (2, 2)
    drag(vcSlider_Start, 50, 50);     // ignored: the grab stays
    drag(vcSlider_Motion, 32, 42);
    EXPECT_EQ(handle(), "30,40,39,49");
    EXPECT_EQ(movesV.size(), 1u);
}

TEST_F(vcSliderTest, SizeFollowsTheHandle) {
    make(10, 20);
    vgSize size{};
    vcRegionSize(s->region, &size);
    EXPECT_EQ(size.minWidth, 10);
    EXPECT_EQ(size.minHeight, 20);
    EXPECT_EQ(size.idealWidth, 10);     // a steel handle's maximum
    EXPECT_EQ(size.idealHeight, 20);
    EXPECT_EQ(size.maxWidth, 2000);
    EXPECT_EQ(size.maxHeight, 2000);
}

TEST_F(vcSliderTest, CoordinateHooks) {
    make(10, 10);
    vgRect b = {0, 0, 100, 100};
    vcSliderSetBounds(s->region, &b);
    char buffer[64];
    vcEvent* e = vcEventCreate(50, 50, 291, nullptr, nullptr, s->region, nullptr);
    vcSlider_PhysToUser(s->region, e, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "50 50");
    vcEventDestroy(e);
    struct {
        const char* in;
        int x, y;
    } cases[] = {
        {"50 50", 50, 50},
        {"25.5 -10", 26, -9},    // truncated after adding a half
        {"1e300 -1e300", INT_MAX, INT_MIN},
    };
    for (const auto& c : cases) {
        int x = 0, y = 0;
        vcSlider_UserToPhys(s->region, c.in, &x, &y);
        EXPECT_EQ(x, c.x) << c.in;
        EXPECT_EQ(y, c.y) << c.in;
    }
    int x = 0, y = 0;
    EXPECT_EQ(FailureOf([&] { vcSlider_UserToPhys(s->region, "a b", &x, &y); }), "E1073");
    // Bounds with x1 = x2 (and y1 = y2) count as one pixel wide: finite both ways.
    vgRect flat = {5, 7, 5, 7};
    vcSliderSetBounds(s->region, &flat);
    e = vcEventCreate(6, 5, 291, nullptr, nullptr, s->region, nullptr);
    vcSlider_PhysToUser(s->region, e, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "100 -200");
    vcEventDestroy(e);
    vcSlider_UserToPhys(s->region, "100 -200", &x, &y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 5);
}

TEST_F(vcSliderTest, ScriptSlidersCallTheirProcedureWithBothRectangles) {
    EXPECT_EQ(Script("root := vcRubber.Create (\"root\", 0, 0);"
           "vcRegion.Reframe (root, vgRect.Create (0, 0, 99, 99));"
           "s := vcSlider.Create (\"s\", func (b, h) { note (list (b, h)); }, vcSteel.Create (\"h\", 4, 4));"
           "vcRegion.AddChild (root, s);"
           "vcRegion.Reframe (s, vgRect.Create (0, 0, 3, 3));"
           "vcSlider.SetBounds (s, vgRect.Create (0, 0, 50, 50));"), "nil");
    EXPECT_EQ(Script("vcSlider.SetBounds (vcSteel.Create (\"x\", 1, 1), vgRect.Create (0, 0, 1, 1));"), "E1341");
    qxWord w = 0;
    vscmGetTypespec(Global("s"), &w);
    // The procedure is held by the slider alone: it survives collections.
    vscmGcAlwaysV = 1;
    Script("x := list (1, 2, 3);");
    vcSliderMove(reinterpret_cast<vcRegion*>(w), 100, 2);
    vscmGcAlwaysV = 0;
    EXPECT_EQ(Script("trace;"), "`((#<vgRectVT 0,0,50,50> #<vgRectVT 47,2,50,5>))");
    Script("vcRegion.Destroy (root); root = nil; s = nil;");
}
