// Margins, overlays, spacers and frames without a display, around
// children of a probe facility whose size is given.

#include "vcBorder.h"
#include "vcFac.h"
#include "vcFrame.h"
#include "vcLabel.h"
#include "vcMargin.h"
#include "vcOverlay.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScript.h"
#include "vcShowBind.h"
#include "vcStatus.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcTestUtil.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vscmEnv.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The brastile handed to vcRegionTestInit; tests pick the look by setting its ui field to
// vcUiMotif, then set it back to vcUiOpenLook before going on, because the later frame cases
// expect that look.
vcBrastile shellV;

// Sizes as "min:ideal:max min:ideal:max".
std::string sizeText(vcRegion* r) {
    // Value-initialised, so any field vcRegionSize leaves unset prints as 0.
    vgSize s{};
    vcRegionSize(r, &s);
    char text[128];
    // The width triple comes first, then the height triple: a 10 by 4 steel gives "10:10:10
    // 4:4:4".
    snprintf(text, sizeof text, "%d:%d:%d %d:%d:%d", s.minWidth, s.idealWidth, s.maxWidth,
             s.minHeight, s.idealHeight, s.maxHeight);
    return text;
}

std::string area(vcRegion* r) {
    // Corners are inclusive: a region reframed to fill a 30 by 15 size gets 0,0,29,14.
    const vgRect* a = vcRegionArea(r);
    char text[64];
    snprintf(text, sizeof text, "%d,%d,%d,%d", a->x1, a->y1, a->x2, a->y2);
    return text;
}

// Stand-ins for the status line and bindings display: regions of those
// facilities that ask for a small fixed size.
qxWord standIn(vscmSexp, vcRegion*) {
    return 0;
}
void standInSize(vscmSexp, vgSize* s, vcRegion*, vcBrastile*) {
    vgSizeSet(s, 40, 10, 40, 10, 40, 10);
}
void standInDestroy(vscmSexp) {}
// Set by standInKeep to a copy of the status region that the failing frame made, so the test can
// check afterwards that it was destroyed. The test then releases it with vcRegionFree.
vcRegion* madeV;
qxWord standInKeep(vscmSexp, vcRegion* r) {
    madeV = vcRegionCopy(r);
    return 0;
}
// Registered late in the frame test as the bindings facility's "_Create", so frame creation fails
// after the status part already exists.
qxWord standInFail(vscmSexp, vcRegion*) {
    qxExThrow2(qxExFailed, "test", 0, "no bindings today");
}
// Ideal 20 by 20, min 10 by 10, max 30 by 30. A margin of five per side adds 10 each way, giving
// "20:30:40".
void probeSize(qxWord, vgSize* s, vcRegion*, vcBrastile*) {
    vgSizeSet(s, 20, 20, 10, 10, 30, 30);
}

// The region a global variable holds.
vcRegion* G(const char* name) {
    qxWord w = 0;
    vscmGetTypespec(Global(name), &w);
    return reinterpret_cast<vcRegion*>(w);
}

}  // namespace

// Before each test, the table, border, margin, overlay, steel, rubber, frame, bindings and label
// facilities are set up against shellV, so scripts can name vcMargin.fac, vcFrame.fac and the
// rest.
class vcContainerTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcTableInit();
        vcBorderInit();
        vcMarginInit();
        vcOverlayInit();
        vcSteelInit();
        vcRubberInit();
        vcFrameInit();
        // A bare static-text facility: the frame tests give it stand-ins.
        vcStatusFacV = vcFacCreate("vcStaticText", vcStaticTextVT);
        vcShowBindInit();
        vcLabelInit();
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
};

TEST_F(vcContainerTest, SpacersAskForTheirSizes) {
    vcRegion* rubber = vcRegionCopy(vcRubberCreate("r", 0, 0));
    vcRegion* steel = vcRegionCopy(vcSteelCreate("s", 10, 4));
    vcRegion* wide = vcRegionCopy(vcSteelCreate("w", 70000, 1));
    // A 0 by 0 rubber asks for nothing but may grow to 2000. Steel is rigid at its size, and a
    // width of 70000 comes back as 65535.
    EXPECT_EQ(sizeText(rubber), "0:0:2000 0:0:2000");
    EXPECT_EQ(sizeText(steel), "10:10:10 4:4:4");
    EXPECT_EQ(sizeText(wide), "65535:65535:65535 1:1:1");
    // The comma runs destroy and then free on each copy, in that order.
    for (vcRegion* r : {rubber, steel, wide}) vcRegionDestroy(r), vcRegionFree(r);
    // The steel's data, read back as an integer and printed by the script.
    EXPECT_EQ(Script("s := vcSteel.Create (\"s\", 3, 2); vcRegion.Data (s, qxIntVT);"),
              "#<qxIntVT 196610>");
    // Setting s to nil leaves no global pointing at the destroyed region.
    Script("vcRegion.Destroy (s); s = nil;");
}

TEST_F(vcContainerTest, MarginsAddTheirSidesAndMarginSizeSetOnTheRegionWins) {
    // With the default margin of five on every side, the 20 by 5 steel becomes a 30 by 15 margin
    // region.
    EXPECT_EQ(Script("c := vcSteel.Create (\"c\", 20, 5);"
                     "m := vcRegion.Create (\"m\", vcMargin.fac, c);"),
              "#<vcRegionVT m>");
    vcRegion* m = nullptr;
    qxWord w = 0;
    vscmGetTypespec(Global("m"), &w);
    m = reinterpret_cast<vcRegion*>(w);
    // 20 + 5 + 5 = 30 wide and 5 + 5 + 5 = 15 tall; all three sizes are equal because steel does
    // not stretch.
    EXPECT_EQ(sizeText(m), "30:30:30 15:15:15");
    vgRect r = {0, 0, 29, 14};
    // Reframing to exactly the ideal area places the child inside the margin.
    vcRegionReframe(m, &r);
    vscmGetTypespec(Global("c"), &w);
    // The child starts five in, so its inclusive ends are 5 + 20 − 1 = 24 and 5 + 5 − 1 = 9.
    EXPECT_EQ(area(reinterpret_cast<vcRegion*>(w)), "5,5,24,9");
    EXPECT_EQ(Script("vcRegion.Data (m, vcMarginVT);"), "#<vcMarginVT m>");
    // margin_size of the region's own wins over its own left_margin.
    Script("n := vcRegion.Create (\"n\", vcMargin.fac, vcRubber.Create (\"k\", 20, 20),"
           " cons (`left_margin, 9), cons (`margin_size, 3));");
    vscmGetTypespec(Global("n"), &w);
    // The rubber's 0:20:2000 gains 3 on both sides each way, giving 6:26:2006, so the left_margin
    // of 9 had no effect.
    EXPECT_EQ(sizeText(reinterpret_cast<vcRegion*>(w)), "6:26:2006 6:26:2006");
    // Only as the facility's default, margin_size leaves the sides alone.
    qxWord three = 3;
    // Sets margin_size as the facility's preference rather than the region's own.
    qxPrefSetval(vcFacPreferences(vcMarginFacV), "margin_size", &three);
    Script("o := vcRegion.Create (\"o\", vcMargin.fac, vcRubber.Create (\"k\", 20, 20),"
           " cons (`left_margin, 1));");
    vscmGetTypespec(Global("o"), &w);
    // Width gains left 1 plus a default right of 5, giving 6:26:2006; height keeps both default
    // 5s, giving 10:30:2010.
    EXPECT_EQ(sizeText(reinterpret_cast<vcRegion*>(w)), "6:26:2006 10:30:2010");
    // Setting every global to nil, c included, leaves none pointing at destroyed regions.
    Script("vcRegion.Destroy (m); vcRegion.Destroy (n); vcRegion.Destroy (o);"
           "m = nil; n = nil; o = nil; c = nil;");
}

TEST_F(vcContainerTest, MarginOfFiveAroundTenTwentyThirty) {
    // Makes probeSize the probe facility's "_Size", taking the region datum, the size to fill, the
    // region and the brastile.
    static const vscmCallbackRec size = {vcScriptFn<probeSize>, "_Size", qxVoidVT, 4,
                                         {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}};
    vcFacility* probe = vcFacCreate("vcProbe", qxIntVT);
    vscmRegisterCallback(vcFacEnv(probe), &size);
    qxWord zero = 0;
    // A bare region of the probe facility with datum 0, passed as the margin's child word.
    qxWord child = reinterpret_cast<qxWord>(vcRegionAlloc("p", probe, &zero, 0));
    // No preferences are given, so the default five per side applies.
    vcRegion* m = vcRegionCopy(vcRegionCreate1("m", vcMarginFacV, vcRegionVT, &child, nullptr));
    EXPECT_EQ(sizeText(m), "20:30:40 20:30:40");
    vcRegionDestroy(m);
    vcRegionFree(m);
}

TEST_F(vcContainerTest, OverlaysAskForTheLargestChildAndShowOne) {
    // The overlay is created with `UpperLeft placement and given a 100 by 10 steel and a 10 by 50
    // steel.
    Script("ov := vcRegion.Create (\"ov\", vcOverlay.fac, `UpperLeft);"
           "a := vcSteel.Create (\"a\", 100, 10); b := vcSteel.Create (\"b\", 10, 50);"
           "vcRegion.AddChild (ov, a); vcRegion.AddChild (ov, b);");
    qxWord w = 0;
    vscmGetTypespec(Global("ov"), &w);
    vcRegion* ov = reinterpret_cast<vcRegion*>(w);
    // The overlay takes the widest and the tallest child: 100 from a and 50 from b.
    EXPECT_EQ(sizeText(ov), "100:100:100 50:50:50");
    // No child is current until SetCurrent names one, and then only that one is visible.
    EXPECT_EQ(Script("vcOverlay.GetCurrent (ov);"), "nil");
    Script("vcOverlay.SetCurrent (ov, b);");
    vgRect r = {0, 0, 99, 49};
    vcRegionReframe(ov, &r);
    EXPECT_EQ(Script("vcOverlay.GetCurrent (ov);"), "#<vcRegionVT b>");
    vcRegion* a = G("a");
    vcRegion* b = G("b");
    EXPECT_FALSE(vcRegionIsVisible(a));
    EXPECT_TRUE(vcRegionIsVisible(b));
    // b fills its own 10 by 50 from the origin.
    EXPECT_EQ(area(b), "0,0,9,49");
    Script("vcOverlay.SetCurrent (ov, a);");
    EXPECT_TRUE(vcRegionIsVisible(a));
    EXPECT_FALSE(vcRegionIsVisible(b));
    // a is only 10 tall in a 50-tall area, so it takes rows 40 to 49.
    EXPECT_EQ(area(a), "0,40,99,49");   // upper left: the top of the area
    // Setting nil hides every child.
    Script("vcOverlay.SetCurrent (ov, nil);");
    EXPECT_FALSE(vcRegionIsVisible(a));
    EXPECT_FALSE(vcRegionIsVisible(b));
    // A current child that leaves the overlay is no longer current.
    Script("vcOverlay.SetCurrent (ov, b); vcRegion.Destroy (b);");
    EXPECT_EQ(Script("vcOverlay.GetCurrent (ov);"), "nil");
    // Making a region current in something that is not an overlay returns an error string instead
    // of acting.
    EXPECT_EQ(Script("vcOverlay.SetCurrent (a, a);"), "E1341");
    Script("vcRegion.Destroy (ov); ov = nil; a = nil; b = nil;");
}

TEST_F(vcContainerTest, FramesStackBindingsContentAndStatus) {
    static vscmCallbackRec create[2];
    static const vscmCallbackRec destroy = {vcScriptFn<standInDestroy>, "_Destroy", qxVoidVT, 1,
                                            {vscmVT}};
    static const vscmCallbackRec size = {vcScriptFn<standInSize>, "_Size", qxVoidVT, 4,
                                         {vscmVT, vgSizeT, vcRegionVT, vcBrastileVT}};
    // Without static text (no stand-in) the frame has no status row; the
    // bindings display (labels) goes above the content.
    EXPECT_EQ(Script("c := vcSteel.Create (\"c\", 30, 20);"
                     "f := vcRegion.Create (\"f\", vcFrame.fac, c, cons (`status, `Yes),"
                     " cons (`bindings, `Yes));"),
              "#<vcRegionVT f>");
    qxWord w = 0;
    vscmGetTypespec(Global("f"), &w);
    vcRegion* f = reinterpret_cast<vcRegion*>(w);
    // The status facility has no "_Create" yet, so the frame makes no status part and reports
    // none.
    EXPECT_EQ(vcFrameStatus(f), nullptr);
    // The content's parent is the frame's table; the lambda fetches global c as a word.
    vcRegion* table = vcRegionParent(reinterpret_cast<vcRegion*>(
        [] { qxWord c = 0; vscmGetTypespec(Global("c"), &c); return c; }()));
    EXPECT_EQ(vcRegionParent(table), f);
    int rows = 0;
    vcTableDimensions(table, &rows, nullptr);
    // Two rows: bindings above content.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(vcRegionFac(vcTableGet(table, 0, 0)), vcShowBindFacV);
    // The frame's table is built without vcTableErase set.
    EXPECT_FALSE(vcTable_Of(table)->flagsA & vcTableErase);
    Script("vcRegion.Destroy (f); f = nil;");
    // Under the Motif look too, a frame of content alone is its bare table.
    shellV.ui = vcUiMotif;
    Script("c := vcSteel.Create (\"c\", 30, 20); f := vcRegion.Create (\"f\", vcFrame.fac, c);");
    // Content alone still sits in a table whose parent is the frame, with no border in between.
    EXPECT_EQ(vcRegionFac(vcRegionParent(G("c"))), vcTableFacV);
    EXPECT_EQ(vcRegionParent(vcRegionParent(G("c"))), G("f"));
    Script("vcRegion.Destroy (f); f = nil;");
    // Back to OpenLook for the cases that follow.
    shellV.ui = vcUiOpenLook;

    static const vscmCallbackRec label = {vcScriptFn<standIn>, "Create", qxIntVT, 2,
                                          {vscmVT, vcRegionVT}};
    vscmRegisterCallback(vcFacEnv(vcLabelFacV), &label);   // only looked for
    vcFacility* standIns[2] = {vcStatusFacV, vcShowBindFacV};
    for (int i = 0; i < 2; i++) {
        create[i] = {vcScriptFn<standIn>, "_Create", vcFacTs(standIns[i]), 2, {vscmVT, vcRegionVT}};
        vscmRegisterCallback(vcFacEnv(standIns[i]), &create[i]);
        vscmRegisterCallback(vcFacEnv(standIns[i]), &size);
        vscmRegisterCallback(vcFacEnv(standIns[i]), &destroy);
    }
    qxPrefAdd(vcFacPreferences(vcStatusFacV), "immediate", qxTrueFalseVT, "~~test", nullptr);
    // prefs is spliced into the frame's Create call; order lists the expected table rows from top
    // to bottom, with nullptr where a row is absent.
    struct Case {
        const char* prefs;
        const char* order[3];
    } cases[] = {
        {"cons (`status, `Yes), cons (`bindings, `Yes)", {"bindings", "c", "status"}},
        {"cons (`status, `Yes), cons (`bindings, `Yes), cons (`bindings_on_top, `No)",
         {"c", "status", "bindings"}},
        {"cons (`bindings, `Yes), cons (`no_bindings, `Yes)", {"c", nullptr, nullptr}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.prefs);
        std::string text = std::string("c := vcSteel.Create (\"c\", 30, 20);"
                                       "f := vcRegion.Create (\"f\", vcFrame.fac, c, ") +
                           k.prefs + ");";
        ASSERT_EQ(Script(text.c_str()), "#<vcRegionVT f>");
        vscmGetTypespec(Global("f"), &w);
        f = reinterpret_cast<vcRegion*>(w);
        qxWord cw = 0;
        vscmGetTypespec(Global("c"), &cw);
        table = vcRegionParent(reinterpret_cast<vcRegion*>(cw));
        vcTableDimensions(table, &rows, nullptr);
        int want = 0;
        // Counts the named rows, which is also the row count the table must have.
        for (const char* name : k.order) want += name != nullptr;
        ASSERT_EQ(rows, want);
        for (int i = 0; i < want; i++) {
            EXPECT_STREQ(vcRegionName(vcTableGet(table, i, 0)), k.order[i]);
        }
        if (want == 3) {
            EXPECT_STREQ(vcRegionName(vcFrameStatus(f)), "status");
            EXPECT_STREQ(vcRegionName(vcFrameBindings(f)), "bindings");
            // Rows with one-pixel visible borders: 10 + 1 + 20 + 1 + 10.
            EXPECT_EQ(sizeText(f), "40:40:40 42:42:42");
        }
        // Both globals go to nil before the next case creates them again.
        Script("vcRegion.Destroy (f); f = nil; c = nil;");
    }
    // Under the Motif look a frame with a status line holds its table in
    // the border "frameborder".
    shellV.ui = vcUiMotif;
    ASSERT_EQ(Script("c := vcSteel.Create (\"c\", 30, 20);"
                     "f := vcRegion.Create (\"f\", vcFrame.fac, c, cons (`status, `Yes));"),
              "#<vcRegionVT f>");
    // Under Motif the content's grandparent is the border, not the frame.
    vcRegion* body = vcRegionParent(vcRegionParent(G("c")));
    EXPECT_EQ(vcRegionFac(body), vcBorderFacV);
    EXPECT_STREQ(vcRegionName(body), "frameborder");
    EXPECT_EQ(vcRegionParent(body), G("f"));
    Script("vcRegion.Destroy (f); f = nil; c = nil;");
    // Restores OpenLook for the failure case.
    shellV.ui = vcUiOpenLook;
    // A part that fails: nothing made is left behind (the content goes
    // with the failed frame).
    static const vscmCallbackRec failing = {vcScriptFn<standInFail>, "_Create", qxIntVT, 2,
                                            {vscmVT, vcRegionVT}};
    // Replaces the bindings create with one that throws.
    vscmRegisterCallback(vcFacEnv(vcShowBindFacV), &failing);
    static vscmCallbackRec keep = {vcScriptFn<standInKeep>, "_Create", vcFacTs(vcStatusFacV), 2,
                                   {vscmVT, vcRegionVT}};
    // The status create now records the region it was called with.
    vscmRegisterCallback(vcFacEnv(vcStatusFacV), &keep);
    EXPECT_EQ(Script("vcRegion.Create (\"f\", vcFrame.fac, vcSteel.Create (\"c\", 1, 1),"
                     " cons (`status, `Yes), cons (`bindings, `Yes));"),
              "E4209,4209,0");
    // The status part exists by the time the bindings create throws, so madeV is set.
    ASSERT_NE(madeV, nullptr);
    // The failed frame destroyed the status part it had made.
    EXPECT_TRUE(vcRegionDestroyed(madeV));
    vcRegionFree(madeV);
    // Frame accessors on a region that is not a frame yield nullptr.
    vcRegion* other = vcRegionCopy(vcSteelCreate("s", 1, 1));
    EXPECT_EQ(vcFrameStatus(other), nullptr);
    EXPECT_EQ(vcFrameBindings(other), nullptr);
    vcRegionDestroy(other);
    vcRegionFree(other);
}
