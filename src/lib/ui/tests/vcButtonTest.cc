// Push buttons without a display: arming and firing, the use count that
// outlives the region, preferences, command buttons finding their data,
// the coordinate hooks and the type check.

#include "vcButton.h"
#include "vcCmd.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <string>

// The shell handed to vcRegionTestInit. TearDown clears vcBrastileV so that it no longer points
// here.
static vcBrastile shellV;

class vcButtonTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcButtonInit();
        // shot conses the symbol none onto fired. shotE conses the Ch of the event it is given.
        Script("fired := nil; function shot() fired = cons (`none, fired);"
               "function shotE(e) fired = cons (vcEvent.Ch (e), fired);");
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }

    // A button region made by a script, held by the variable name.
    vcRegion* scripted(const char* name, const char* value, const char* prefs = "") {
        // For ("b", "shot") this builds b := vcRegion.Create ("b", vcButton.fac, shot);. The prefs
        // text must therefore start with ", ".
        std::string text = std::string(name) + " := vcRegion.Create (\"" + name +
                           "\", vcButton.fac, " + value + prefs + ");";
        Script(text.c_str());
        // The region is the word carried by the script value the variable holds.
        return reinterpret_cast<vcRegion*>(word(name));
    }
    static qxWord word(const char* name) {
        qxWord w = 0;
        vscmGetTypespec(Global(name), &w);
        return w;
    }
    static vcButton* record(vcRegion* r) {
        // vcRegionData checks the region's data against vcButtonVT and leaves it in
        // qxTypeReturnDataV.
        vcRegionData(r, vcButtonVT);
        return reinterpret_cast<vcButton*>(qxTypeReturnDataV);
    }
    // Runs a button callback of the facility with (record, event of code).
    static std::string call(vcRegion* r, const char* op, int code = 291) {
        vcEvent* e = vcEventCreate(3, 4, code, nullptr, nullptr, r, nullptr);
        qxWord words[2] = {reinterpret_cast<qxWord>(record(r)), reinterpret_cast<qxWord>(e)};
        qxTypespec* types[2] = {vcButtonVT, vcEventVT};
        std::string shown;
        // shown is set only when the callback returns, so the helper answers TRUE or FALSE from
        // the returned value, or else the failure code.
        std::string failure = FailureOf([&] {
            vscmFuncall(vscmStringToSymbol(op), vcFacEnv(vcButtonFacV), vscmVT, 2, types, words);
            shown = reinterpret_cast<vscmSexp>(qxTypeReturnDataV) == vscmTrue() ? "TRUE" : "FALSE";
        });
        vcEventDestroy(e);
        return failure.empty() ? shown : failure;
    }
    static std::string fired() { return Script("fired;"); }
};

TEST_F(vcButtonTest, ArmingTwiceAnswersTrueThenFalse) {
    vcRegion* b = scripted("b", "shot");
    EXPECT_EQ(call(b, "arm"), "TRUE");
    // The second arm answers FALSE because the button is already armed.
    EXPECT_EQ(call(b, "arm"), "FALSE");
    EXPECT_EQ(fired(), "nil");
    call(b, "fire", 290);
    EXPECT_EQ(fired(), "`(none)");
    // Fired once: no longer armed, a second release does nothing.
    call(b, "fire", 290);
    EXPECT_EQ(fired(), "`(none)");
    Script("vcRegion.Destroy (b); b = nil;");
}

TEST_F(vcButtonTest, AProcedureOfOneArgumentGetsTheEvent) {
    vcRegion* b = scripted("b", "shotE");
    call(b, "arm");
    call(b, "fire", 290);
    EXPECT_EQ(fired(), "`('\\leftup')");
    Script("vcRegion.Destroy (b); b = nil;");
}

TEST_F(vcButtonTest, FireOnDownRunsAtThePressOnly) {
    // With fire_on_down, arm runs the action and answers FALSE. The release then fires nothing.
    vcRegion* b = scripted("b", "shot", ", cons (`fire_on_down, TRUE)");
    EXPECT_EQ(call(b, "arm"), "FALSE");
    EXPECT_EQ(fired(), "`(none)");
    call(b, "fire", 290);
    EXPECT_EQ(fired(), "`(none)");
    Script("vcRegion.Destroy (b); b = nil;");
}

TEST_F(vcButtonTest, AnActionDestroyingItsButtonLeavesTheRecordUntilFireEnds) {
    Script("function kill() { vcRegion.Destroy (k); k = nil; shot (); }");
    // The extra copy keeps k valid after the script's kill destroys the region during fire.
    // vcRegionFree at the end drops that copy.
    vcRegion* k = vcRegionCopy(scripted("k", "kill"));
    call(k, "arm");
    vcEvent* e = vcEventCreate(3, 4, 290, nullptr, nullptr, k, nullptr);
    qxWord words[2] = {reinterpret_cast<qxWord>(record(k)), reinterpret_cast<qxWord>(e)};
    qxTypespec* types[2] = {vcButtonVT, vcEventVT};
    // qxVoidVT, since no result is read. The test checks that fire finished after the record's
    // region was destroyed.
    vscmFuncall(vscmStringToSymbol("fire"), vcFacEnv(vcButtonFacV), qxVoidVT, 2, types, words);
    EXPECT_EQ(fired(), "`(none)");
    EXPECT_EQ(vcRegionDestroyed(k), 1);
    vcEventDestroy(e);
    vcRegionFree(k);
}

TEST_F(vcButtonTest, FiringANonProcedureFailsWith4009AndTheButtonStaysUsable) {
    vcRegion* n = scripted("n", "42");
    call(n, "arm");
    // The value 42 is not a procedure. The failure also leaves the button unarmed, because the
    // next arm answers TRUE.
    EXPECT_EQ(call(n, "fire", 290), "E4209,4009");
    EXPECT_EQ(call(n, "arm"), "TRUE");
    Script("vcRegion.Destroy (n); n = nil;");
}

TEST_F(vcButtonTest, PreferencesAreReadAtCreationAndAtReset) {
    // repeat_delta and help are read when the region is created. PrefSet later sets auto_repeat
    // and clears perform_highlight, leaving repeatDelta as it was.
    vcRegion* b = scripted("b", "shot", ", cons (`repeat_delta, 65536), cons (`help, \"Go\")");
    vcButton* rec = record(b);
    EXPECT_EQ(rec->repeatDelta, 65536);
    EXPECT_STREQ(rec->help, "Go");
    EXPECT_EQ(Script("vcRegion.PrefChanged (b, \"help\");"), "FALSE");
    EXPECT_EQ(Script("vcRegion.PrefSet (b, list (cons (`auto_repeat, TRUE), cons (`perform_highlight, qxYesNo.No)));"),
              "nil");
    EXPECT_EQ(rec->flags & (vcButtonAutoRepeatBit | vcButtonPerformHighlight),
              vcButtonAutoRepeatBit);
    EXPECT_EQ(rec->repeatDelta, 65536);
    Script("vcRegion.Destroy (b); b = nil;");
}

static int nativeShots;
static void nativeFire(qxWord data, vcEvent*) {
    nativeShots += int(data);
}

TEST_F(vcButtonTest, ANativeButtonTakesItsFlagsAndMacroSetting) {
    // Arguments are (name, procedure, data, flags). vcButtonMacro shows up in vcRegionMacroOn
    // rather than in the record's flags. A button made without a repeat setting has repeatDelta
    // 100.
    vcRegion* plain = vcRegionCopy(vcButtonCreate("plain", nativeFire, 1, 0));
    vcRegion* rec = vcRegionCopy(vcButtonCreate("rec", nativeFire, 10,
                                                vcButtonMacro | vcButtonFireOnDown));
    EXPECT_EQ(vcRegionMacroOn(plain), 0);
    EXPECT_EQ(vcRegionMacroOn(rec), 1);
    EXPECT_EQ(record(rec)->flags & ~vcButtonPerformHighlight, vcButtonFireOnDownBit);
    EXPECT_EQ(record(plain)->repeatDelta, 100);
    nativeShots = 0;
    call(rec, "arm");
    call(plain, "arm");
    call(plain, "fire", 290);
    // rec fires at its press, adding 10, and plain at its release, adding 1, for 11 in all.
    EXPECT_EQ(nativeShots, 11);
    vcRegionDestroy(plain);
    vcRegionDestroy(rec);
    vcRegionFree(plain);
    vcRegionFree(rec);
}

TEST_F(vcButtonTest, ACommandButtonRunsOnTheNearestRegionOfTheCommandsFacility) {
    vcFacility* target = vcFacCreate("target", vscmVT);
    // _Create answers its value, so a region of the target facility has that value (7 below) as
    // its data.
    vscmParseLine("function _Create(v, r) v;", vcFacEnv(target));
    Script("function runOn(d, e) fired = cons (d, fired);");
    vcCmd* cmd = vcCmd_Create(target, Global("runOn"), "go", nullptr, 0);
    qxWord cmdWord = reinterpret_cast<qxWord>(cmd);
    vcRegion* b = vcRegionCopy(vcRegionCreate1("b", vcButtonFacV, vcCmdVT, &cmdWord, nullptr));
    vcCmdFree(cmd);
    EXPECT_EQ(call(b, "arm"), "TRUE");
    // While no ancestor of the button belongs to the command's facility, firing fails with 1340.
    // Once the button is a child of p, the command gets p's data, 7.
    EXPECT_EQ(call(b, "fire", 290), "E4209,1340");
    Script("p := vcRegion.Create (\"p\", target.fac, 7);");
    vcRegionAddChild(reinterpret_cast<vcRegion*>(word("p")), b);
    call(b, "arm");
    call(b, "fire", 290);
    EXPECT_EQ(fired(), "`(7)");
    Script("vcRegion.Destroy (p); p = nil;");
    vcRegionFree(b);
}

TEST_F(vcButtonTest, AButtonPrintsAsItsRegionAndOtherRegionsFailTheTypeCheck) {
    scripted("install", "shot");
    EXPECT_EQ(Script("vcRegion.Data (install, vcButton.vcButtonVT);"), "#<vcButtonVT install>");
    vcFacility* other = vcFacCreate("vcOther", vscmVT);
    qxWord v = 0;
    vcRegion* dial = vcRegionCopy(vcRegionAlloc("dial", other, &v, 0));
    // A region of another facility fails the type check, with a message naming both the facility
    // and the region.
    EXPECT_EQ(FailureText([&] { vcButtonHighlightRegion(dial, dial); }),
              "Region data of vcButtonVT expected (facility vcOther, region dial).");
    EXPECT_EQ(FailureOf([&] { vcButtonUnhighlight(dial); }), "E1341");
    vcRegionDestroy(dial);
    vcRegionFree(dial);
    Script("vcRegion.Destroy (install); install = nil;");
}

TEST_F(vcButtonTest, CoordinateHooksUsePercentagesOfTheArea) {
    vcRegion* b = vcRegionCopy(vcButtonCreate("b", nativeFire, 0, 0));
    struct Case {
        vgRect area;
        int x, y;
        const char* text;
    } toUser[] = {
        {{0, 0, 100, 50}, 50, 25, "50 50"},
        {{5, 5, 5, 5}, 5, 5, "0 0"},
        {{0, 0, 0, 9}, 3, 9, "300 100"},
        {{10, 10, 20, 20}, 5, 25, "-50 150"},
        {{-2147483647, 0, 2147483647, 1}, 2147483647, 0, "100 0"},
        {{0, 0, 1, 1}, 2147483647, -2147483647, "2147483647 -2147483648"},
    };
    for (const Case& c : toUser) {
        b->area = c.area;
        vcEvent* e = vcEventCreate(c.x, c.y, 291, nullptr, nullptr, b, nullptr);
        char buffer[100];
        vcButton_PhysToUser(b, e, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
        vcEventDestroy(e);
    }
    struct Back {
        vgRect area;
        const char* text;
        int x, y;
    } toPhys[] = {
        {{10, 10, 210, 110}, "50 50", 110, 60},
        {{10, 10, 210, 110}, "0 100", 10, 110},
        {{0, 0, 2000000000, 2000000000}, "2000000000 -2000000000", 2147483647, -2147483648},
    };
    for (const Back& c : toPhys) {
        b->area = c.area;
        int x = 0, y = 0;
        vcButton_UserToPhys(b, c.text, &x, &y);
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
    // The facility's hooks are these: an event's user point on a button.
    b->area = vgRect{0, 0, 100, 50};
    vcEvent* e = vcEventCreate(50, 25, 291, nullptr, nullptr, b, nullptr);
    // vcEventUserCoords goes through the button facility's hook, giving the same "50 50" as the
    // first case.
    EXPECT_STREQ(vcEventUserCoords(e), "50 50");
    EXPECT_EQ(vcEventUserX(e), 50);
    vcEventDestroy(e);
    int x, y;
    // Words that are not numbers fail with E1073, and the failure text quotes the input after ":
    // ".
    EXPECT_EQ(FailureOf([&] { vcButton_UserToPhys(b, "a b", &x, &y); }), "E1073");
    EXPECT_NE(FailureText([&] { vcButton_UserToPhys(b, "a b", &x, &y); }).find(": a b"),
              std::string::npos);
    vcRegionDestroy(b);
    vcRegionFree(b);
}

TEST_F(vcButtonTest, AHighlightRegionDroppedMeanwhileIsNotReached) {
    vcRegion* b = scripted("b", "shot");
    Script("look := vcRegion.Create (\"look\", vcButton.fac, shot);"
           "vcButton.HighlightRegion (b, look); vcRegion.Destroy (look); look = nil;");
    // The collection runs after look is destroyed and its variable cleared. Arming and firing b
    // must still work and run shot once, without reaching look.
    vscmGc(0);
    EXPECT_EQ(call(b, "arm"), "TRUE");
    call(b, "fire", 290);
    EXPECT_EQ(fired(), "`(none)");
    Script("vcRegion.Destroy (b); b = nil;");
}
