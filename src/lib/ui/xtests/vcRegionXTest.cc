// Regions drawing in a bare device window: the refresh queue draws each
// region once per run, and a subtree moved from one window's tree to
// another's keeps its focus order, grab, focus and macro list.

#include <gtest/gtest.h>

#include "vcBind.h"
#include "vcCmd.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcXTestUtil.h"
#include "vcZb.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDWindow.h"
#include "vgRectPkg.h"
#include "vgUPkg.h"
#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmParse.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmEnv.h"
#include "vscmType.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"

#include <string>

namespace {

// Each display callback ignores its arguments; vgDCreateDisplay takes them, and these tests draw
// through the refresh queue, reframes and direct calls.
void onInput(vgDWindow*, int, int, int, void*, int) {}
void onConfigure(vgDWindow*, int, int, void*) {}
void onExpose(vgDWindow*, const vgRect*, void*) {}
void onPoint(vgDWindow*, int, int, void*) {}
void onData(vgDWindow*, void*) {}
void onDrop(vgDWindow*, const char*, int, int, void*) {}

vcBrastile shellV;

// Two undecorated windows on one display, and a facility whose regions record each refresh in the
// script variable trace.
struct vcRegionX : vcUiX {
    vgDWindow* w1 = nullptr;
    vgDWindow* w2 = nullptr;
    vcFacility* f = nullptr;

    void SetUp() override {
        start(&shellV, "vcRegionXTest", false);
        int argc = 1;
        char name[] = "vcRegionXTest";
        char* argv[] = {name, nullptr};
        // The fixture makes its own display here rather than through open(). TearDown destroys it,
        // clears vcBrastileV, and only then runs vcUi::TearDown.
        d = vgDCreateDisplay(&argc, argv, onInput, onConfigure, onExpose, onPoint, onData,
                             onPoint, onData, onDrop, onData, onData);
        w1 = vgDCreateWindow(d, "one", vgDWinNoDecoration, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
        w2 = vgDCreateWindow(d, "two", vgDWinNoDecoration, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
        f = vcFacCreate("drawn", vscmVT);
        // _Create keeps the value it is given as the region's data. _Refresh conses that value
        // onto trace, so trace lists the regions drawn, the latest first.
        vscmParseLine("function _Create(v, r) v;"
                      "function _Refresh(d, e) trace = cons (d, trace);",
                      vcFacEnv(f));
    }
    void TearDown() override {
        vgDDestroyDisplay(d);
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A region's value is its name as a script string, so trace shows region names.
    vcRegion* make(const char* name) {
        qxWord v = reinterpret_cast<qxWord>(vscmStrcons(name));
        return vcRegionAlloc(name, f, &v, 0);
    }
    void bindKey(vcRegion* r, int code) { vcRegionTestBindKey(r, code); }
    // Resets trace after reading it, so each check sees only the refreshes since the previous
    // call; the result is "nil" when nothing was drawn.
    std::string drawn() {
        std::string t = Script("trace;");
        Script("trace = nil;");
        return t;
    }
};

TEST_F(vcRegionX, TheQueueDrawsEachRegionOnce) {
    // vcRegionCopy gives the test its own reference to root; vcRegionFree releases it at the end
    // of the test.
    vcRegion* root = vcRegionCopy(make("root"));
    vcRegion* child = make("child");
    vcRegionAddChild(root, child);
    vcRegionSetWindow(root, w1);
    vgRect all = {0, 0, 99, 99}, part = {10, 10, 49, 49};
    vcRegionReframe(root, &all);
    vcRegionReframe(child, &part);

    vcRegionQueueForRefresh(child);
    // Queuing a region that is already queued adds no second reference, as the count of 2 below
    // shows.
    vcRegionQueueForRefresh(child);
    EXPECT_EQ(child->refCount, 2);   // the parent's and the queue's
    vcRegionExecuteRefreshQueue();
    EXPECT_EQ(drawn(), "`(\"child\")");

    // Parent and child in either order: each once.
    vcRegionQueueForRefresh(child);
    // Since trace holds the latest first, "(child root)" means root was drawn before child. The
    // same result follows for the reversed queue order.
    vcRegionQueueForRefresh(root);
    vcRegionExecuteRefreshQueue();
    EXPECT_EQ(drawn(), "`(\"child\" \"root\")");
    vcRegionQueueForRefresh(root);
    vcRegionQueueForRefresh(child);
    vcRegionExecuteRefreshQueue();
    EXPECT_EQ(drawn(), "`(\"child\" \"root\")");

    // Destroyed while queued: never drawn; the queue's reference frees it.
    vcRegionQueueForRefresh(child);
    // The queue still holds a reference, so child is not freed until the queue runs.
    vcRegionDestroy(child);
    vcRegionExecuteRefreshQueue();
    EXPECT_EQ(drawn(), "nil");
    vcRegionDestroy(root);   // before the display goes: values may still hold it
    vcRegionFree(root);
}

// A native _Refresh that fails.
void failingRefresh(qxWord*) {
    // Fails every time it is called, so executing the queue throws during the draw.
    qxExThrow2(qxExFailed, "test", qxErrSevError, "cannot draw");
}
// Registered in the facility's environment as its _Refresh, taking the region's int value and the
// event.
const vscmCallbackRec failingRow = {failingRefresh, "_Refresh", qxVoidVT, 2, {qxIntVT, vcEventVT}};

TEST_F(vcRegionX, AFailingRefreshStillDropsTheQueueReference) {
    vcFacility* bad = vcFacCreate("badDraw", qxIntVT);
    vscmRegisterCallback(vcFacEnv(bad), &failingRow);
    qxWord v = 0;
    vcRegion* root = vcRegionCopy(vcRegionAlloc("bad", bad, &v, 0));
    vcRegionSetWindow(root, w1);
    vgRect all = {0, 0, 99, 99};
    vcRegionReframe(root, &all);
    vcRegionQueueForRefresh(root);
    // One reference from vcRegionCopy, one from the queue.
    EXPECT_EQ(root->refCount, 2);
    // The failure reaches the caller. The checks after it show the queue still dropped its
    // reference and cleared both life flags.
    EXPECT_EQ(FailureOf([] { vcRegionExecuteRefreshQueue(); }), "E0");
    EXPECT_EQ(root->refCount, 1);
    EXPECT_EQ(root->life & vcRegionQueued, 0);
    EXPECT_EQ(root->life & vcRegionRefreshing, 0);
    vcRegionFree(root);
}

TEST_F(vcRegionX, AMovedSubtreeKeepsItsWindowWideState) {
    vcRegion* a = vcRegionCopy(make("a"));
    vcRegion* b = vcRegionCopy(make("b"));
    vcRegion* b1 = make("b1");
    vcRegion* b2 = make("b2");
    // The key bindings give b1 and b2 the focus-order entries checked after the move: count 2,
    // with b1 first.
    bindKey(b1, 'x');
    bindKey(b2, 'y');
    vcRegionAddChild(b, b1);
    vcRegionAddChild(b, b2);
    vcRegionSetWindow(a, w1);
    vcRegionSetWindow(b, w2);
    vcRegionSetFocus(b, b1);
    vcRegionSetGrab(b, b2);
    // With macro_on set, b1 can be found by name through vcRegionGetMacroRegion, even after the
    // move.
    vscmSexp on = vscmParseLine("list (cons (`macro_on, TRUE));", nullptr);
    vcRegionPrefSet(b1, on);

    // Moving b from w2's tree to w1's prints a warning. The text is compared exactly as printed.
    testing::internal::CaptureStderr();
    vcRegionAddChild(a, b);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vcRegionAddChild: unexepected reparenting of region from one window to another: "
              "drawn: b\n");
    // After the move, a's top record must hold b's focus, grab, focus order and macro region, with
    // a context on w1.
    vcRegionTop* top = static_cast<vcRegionTop*>(a->parent);
    EXPECT_EQ(vcRegionGetFocus(a), b1);
    EXPECT_EQ(top->grab, b2);
    ASSERT_NE(top->focusOrder, nullptr);
    EXPECT_EQ(top->focusOrder->count, 2);
    EXPECT_EQ(qxDlistHead(top->focusOrder), b1);
    EXPECT_EQ(vcRegionGetMacroRegion(a, "b1", f), b1);
    EXPECT_NE(top->context, nullptr);
    EXPECT_EQ(vgDContextWindow(top->context), w1);
    // Destroying a also destroys its child b. Because of the Copy reference, b stays allocated
    // until it is freed below.
    vcRegionDestroy(a);
    EXPECT_EQ(vcRegionDestroyed(b), 1);
    vcRegionFree(a);
    vcRegionFree(b);
}

// A region's viewport: made over its area on the window, shared with a
// borrower, following reframes, and giving events their user coordinates.
TEST_F(vcRegionX, ARegionViewportGivesUserCoordinates) {
    vcRegion* root = vcRegionCopy(make("root"));
    vcRegion* owner = make("owner");
    vcRegion* borrower = make("borrower");
    vcRegionAddChild(root, owner);
    vcRegionAddChild(root, borrower);
    vgRect user = {0, 0, 400, 400};
    // Before root has a window, asking for a viewport fails with E1322 and leaves the region
    // without one.
    EXPECT_EQ(FailureOf([&] { vcRegionViewport(owner, &user, vgUOneToOne); }), "E1322");
    EXPECT_EQ(vcRegionHasViewport(owner), 0);

    vcRegionSetWindow(root, w1);
    vgRect all = {0, 0, 99, 99}, part = {10, 10, 49, 49};
    vcRegionReframe(root, &all);
    vcRegionReframe(owner, &part);
    vcRegionReframe(borrower, &part);
    // Maps user rectangle 0..400 onto owner's pixel area 10..49.
    vgUViewport* v = vcRegionViewport(owner, &user, vgUOneToOne);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vcRegionHasViewport(owner), 1);
    EXPECT_EQ(vcRegionHasViewport(root), 0);
    // A region that already has a viewport gets back the same one when the user rectangle is null.
    EXPECT_EQ(vcRegionViewport(owner, nullptr, vgUMatchAspectRatio), v);
    EXPECT_TRUE(vgEqualRect(vgURegion(v), &part));
    EXPECT_TRUE(vgEqualRect(vgUUser(v), &user));
    EXPECT_TRUE(vgEqualRect(&v->visible, &part));
    vgRect smaller = {0, 0, 200, 200};
    EXPECT_EQ(vcRegionViewport(owner, &smaller, vgUOneToOne), v);   // reframed, same one
    EXPECT_TRUE(vgEqualRect(vgUUser(v), &smaller));
    // Puts the user rectangle back to 0..400 for the event checks below.
    vcRegionViewport(owner, &user, vgUOneToOne);

    // The borrower draws in the owner's viewport and holds the owner.
    EXPECT_EQ(vcRegionHasViewport(borrower), 0);
    // The borrower takes a reference to owner, so owner's count becomes 2: root's plus the
    // borrower's.
    vcRegionViewportForward(owner, borrower);
    EXPECT_EQ(owner->refCount, 2);
    EXPECT_EQ(vcRegionHasViewport(borrower), 1);
    EXPECT_EQ(vcRegionViewport(borrower, &smaller, vgUOneToOne), v);
    EXPECT_TRUE(vgEqualRect(vgUUser(v), &user));   // a borrower does not reframe it
    vcRegionViewportForward(owner, borrower);       // the previous owner's reference dropped
    EXPECT_EQ(owner->refCount, 2);

    // Events: pixels (49, 10) are user (400, 0), kept within the one viewport.
    vcEvent* e = vcEventCreate(49, 10, 0, nullptr, nullptr, owner, nullptr);
    EXPECT_EQ(vcEventUserY(e), 0);
    EXPECT_EQ(vcEventUserX(e), 400);
    EXPECT_STREQ(vcEventUserCoords(e), "400 0");
    vcEventSetRegion(e, borrower);
    EXPECT_STREQ(vcEventUserCoords(e), "400 0");
    // Root has no viewport, so the coordinate text is null and vcEventUserX fails with E2500.
    vcEventSetRegion(e, root);
    EXPECT_EQ(vcEventUserCoords(e), nullptr);
    EXPECT_EQ(FailureOf([&] { vcEventUserX(e); }), "E2500");
    // Pixel 30 lies 20 of 39 pixels in from the edge; 20 * 400 / 39 is 205.1, which truncates to
    // 205 on both axes.
    vcEventSetX(e, 30);
    vcEventSetY(e, 30);
    vcEventSetRegion(e, owner);
    EXPECT_STREQ(vcEventUserCoords(e), "205 205");
    vcEventDestroy(e);

    // Reframing moves the viewport; a region outside its parent hides it.
    vgRect moved = {20, 20, 59, 59}, outside = {200, 200, 239, 239};
    vcRegionReframe(owner, &moved);
    EXPECT_TRUE(vgEqualRect(vgURegion(v), &moved));
    EXPECT_TRUE(vgEqualRect(&v->visible, &moved));
    // An area outside the parent leaves nothing visible, marked by visible.x1 == -1. An invisible
    // root hides it the same way.
    vcRegionReframe(owner, &outside);
    EXPECT_EQ(v->visible.x1, -1);
    vcRegionReframe(owner, &moved);
    EXPECT_TRUE(vgEqualRect(&v->visible, &moved));
    vcRegionSetInvisible(root);
    EXPECT_EQ(v->visible.x1, -1);
    vcRegionReframe(root, &all);
    vcRegionReframe(owner, &moved);

    // A redraw clips the viewport to the part in user units, grown by 1,
    // and leaves it clipped to the visible part.
    vgRect corner = {20, 20, 29, 29};
    // Only owner is drawn. Afterwards the viewport's clip is the whole user rectangle again.
    vcRegionRefresh(owner, &corner);
    EXPECT_EQ(drawn(), "`(\"owner\")");
    vgRect clip;
    vgUClip(v, nullptr, &clip);
    EXPECT_TRUE(vgEqualRect(&clip, &user));

    // The script function answers the same viewport with a reference of its own.
    vgURegisterCallbacks(vscmRegisterPackage("vgU"));
    vscmRegisterType(vgUViewportT, nullptr);
    qxWord word = reinterpret_cast<qxWord>(owner);
    vscmDefvar(vscmStringToSymbol("vpOwner"), vscmTypespecConsCopy(vcRegionVT, &word), nullptr);
    EXPECT_EQ(Script("vcRegion.HasViewport (vpOwner);"), "TRUE");
    int before = v->refCount;
    // The script is answered with the same viewport, one reference higher.
    EXPECT_EQ(Script("vp := vcRegion.Viewport (vpOwner, vgRect.Create (0, 0, 400, 400), "
                     "vgU.OneToOne); vgRect.Equal (vgU.User (vp), vgRect.Create (0, 0, 400, 400));"),
              "TRUE");
    EXPECT_EQ(v->refCount, before + 1);
    // A user argument that is not a rectangle fails; only the leading "E" of the failure text is
    // checked.
    EXPECT_EQ(Script("vcRegion.Viewport (vpOwner, 3, vgU.OneToOne);").substr(0, 1), "E");

    // Destroying the owner destroys its viewport: the borrower has none.
    vcRegionDestroy(owner);
    EXPECT_EQ(vcRegionHasViewport(borrower), 0);
    vcRegionDestroy(root);
    vcRegionFree(root);
}

}  // namespace
