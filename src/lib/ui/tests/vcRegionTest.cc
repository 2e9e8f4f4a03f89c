// Regions without a display: the tree and its lifecycle, operations found
// by name with their older names, per-region preferences, sizes and
// alignment, focus order and command lookup, the script package
// "vcRegion" and events.

#include "vcBind.h"
#include "vcCmd.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vgRectPkg.h"

#include "vscmCallback.h"
#include "vscmEvalRec.h"
#include "vscmPkg.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmEnv.h"

#include "qxDlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shell record the region core reads (the focus_cursor switch).
static vcBrastile shellV;

class vcRegionTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        // Registers shellV after the base setup; tests that set flags on shellV, such as the focus
        // cursor switch, depend on it being the record the region core reads.
        vcRegionTestInit(&shellV);
    }
    void TearDown() override {
        // vcBrastileV is cleared before vcUi::TearDown, so any regions the base teardown still
        // destroys run with no shell record set.
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }

    // A facility of script values whose package holds the given text.
    vcFacility* fac(const char* name, const char* text) {
        vcFacility* f = vcFacCreate(name, vscmVT);
        // The text is parsed in the facility's own environment, so the functions it defines, such
        // as _Create, are the ones the facility finds as its operations.
        vscmParseLine(text, vcFacEnv(f));
        return f;
    }

    // A region of the facility, its data the name.
    vcRegion* make(vcFacility* f, const char* name) {
        // The name becomes a script string whose address, as a word, is the creation value; a
        // plain _Create returns it as the region's data, which is why _Destroy and other notes
        // show region names.
        qxWord v = reinterpret_cast<qxWord>(vscmStrcons(name));
        // vscmVT is the creation value's type, and nullptr means no preferences are given.
        return vcRegionCreate1(name, f, vscmVT, &v, nullptr);
    }

    void bindKey(vcRegion* r, int code) { vcRegionTestBindKey(r, code); }

    // note puts each value at the front of the script global trace, so the newest note is printed
    // first; tests reset it with trace = nil.
    std::string trace() { return Script("trace;"); }
};

// The smallest facility text: _Create returns the creation value as the data, and no other
// operation is bound.
static const char* plain = "function _Create(v, r) v;";

// Corners are inclusive: rect(0, 0, 9, 9) prints as 0,0,9,9, and in the alignment cases the area 0
// to 99 holds 100 columns.
static vgRect rect(int x1, int y1, int x2, int y2) {
    return vgRect{x1, y1, x2, y2};
}

/*
 * The tree
 */

TEST_F(vcRegionTest, ADestroyedButReferencedRegionStaysReadable) {
    vcFacility* f = fac("plainA", "function _Create(v, r) v; function _Destroy(d) note (d);");
    // vcRegionCopy adds the test's own reference, so the region outlives its destroy and is
    // released only by the vcRegionFree at the end.
    vcRegion* r = vcRegionCopy(make(f, "a"));
    vcRegionDestroy(r);
    // After destroy the name reads "(destroyed)", and asking for the parent fails with E1320
    // instead of returning a value.
    EXPECT_STREQ(vcRegionName(r), "(destroyed)");
    EXPECT_EQ(vcRegionDestroyed(r), 1);
    EXPECT_EQ(FailureOf([&] { vcRegionParent(r); }), "E1320");
    vcRegionRemoveChild(r);   // nothing for a destroyed region
    vcRegionDestroy(r);       // the second destroy does nothing
    // _Destroy ran only for the first destroy: the trace holds a single "a".
    EXPECT_EQ(trace(), "`(\"a\")");
    vcRegionFree(r);
}

TEST_F(vcRegionTest, ChildrenAreDestroyedOnceEach) {
    vcFacility* f = fac("plainB", "function _Create(v, r) v; function _Destroy(d) note (d);");
    vcRegion* p = vcRegionCopy(make(f, "p"));
    vcRegion* a = make(f, "a");
    vcRegion* b = make(f, "b");
    vcRegion* c = make(f, "c");
    vcRegionAddChild(p, a);
    vcRegionAddChild(p, b);
    vcRegionAddChild(b, c);
    vcRegionDestroy(a);   // leaves its parent before the parent goes
    EXPECT_EQ(vcRegionParent(b), p);
    // Destroying p takes b and its child c with it, but not a, which already left the tree.
    vcRegionDestroy(p);
    // Read from the back, since note prepends: a went first, then c, b and p, so each child is
    // destroyed before its parent and no region twice.
    EXPECT_EQ(trace(), "`(\"p\" \"b\" \"c\" \"a\")");
    vcRegionFree(p);
}

// The regions whose teardown still ran their notifiers, in order.
static std::string endDestroyedV;
// Destroy notifier: the first word is the name given when it was registered, and it is appended
// with a trailing space.
static void noteDestroyed(qxWord name, qxWord, qxWord, qxWord) {
    endDestroyedV += reinterpret_cast<const char*>(name);
    endDestroyedV += " ";
}

// Regions left alive to the interpreter's end are destroyed while it still
// runs, the oldest root first, so that their facilities free the widgets'
// records.
class vcRegionEndTest : public vcRegionTest {
protected:
    void TearDown() override {
        // Cleared before the base teardown and checked after it, so endDestroyedV holds only what
        // the teardown destroyed: the child before its root, and the root created first before the
        // loose one created later.
        endDestroyedV.clear();
        vcRegionTest::TearDown();
        EXPECT_EQ(endDestroyedV, "child root loose ");
    }
};

TEST_F(vcRegionEndTest, RegionsAliveAtTheEndAreDestroyedFirst) {
    vcFacility* f = fac("plainEnd", plain);
    // A root a script variable holds, its child, and a root nothing holds.
    Script("kept := nil;");
    vcRegion* root = make(f, "root");
    qxWord word = reinterpret_cast<qxWord>(root);
    // root is held by the script variable kept through a region cell copied from the word; loose
    // has no holder at all.
    vscmDefvar(vscmStringToSymbol("kept"), vscmTypespecConsCopy(vcRegionVT, &word), nullptr);
    vcRegion* child = make(f, "child");
    vcRegionAddChild(root, child);
    vcRegion* loose = make(f, "loose");
    // Static, because the notifiers run during TearDown, after this body returns, and still read
    // these strings.
    static const char* const names[] = {"root", "child", "loose"};
    vcRegion* regions[] = {root, child, loose};
    for (int i = 0; i < 3; i++) {
        vcRegionDestroyNotify(regions[i], noteDestroyed, reinterpret_cast<qxWord>(names[i]));
    }
}

TEST_F(vcRegionTest, RemovingAChildHeldOnlyByItsParentDestroysIt) {
    vcFacility* f = fac("plainC", "function _Create(v, r) v; function _Destroy(d) note (d);");
    vcRegion* p = vcRegionCopy(make(f, "p"));
    qxWord one = reinterpret_cast<qxWord>(vscmStrcons("kept"));
    // vcRegionAlloc takes the data word directly, here a script string holding the region's name.
    vcRegion* kept = vcRegionAlloc("kept", f, &one, 0);
    qxWord two = reinterpret_cast<qxWord>(vscmStrcons("gone"));
    vcRegion* gone = vcRegionAlloc("gone", f, &two, 0);
    vcRegionAddChild(p, kept);
    vcRegionAddChild(p, gone);
    // A second reference for kept: once removed from p it survives, while gone, held only by p, is
    // destroyed and its _Destroy notes "gone".
    vcRegionCopy(kept);
    vcRegionRemoveChild(kept);
    vcRegionRemoveChild(gone);
    EXPECT_EQ(trace(), "`(\"gone\")");
    EXPECT_EQ(vcRegionParent(kept), nullptr);
    // Both children left p's list, whether they survived the removal or not.
    EXPECT_EQ(p->children->count, 0);
    // Releases the reference taken by the vcRegionCopy of kept.
    vcRegionFree(kept);
    vcRegionDestroy(p);   // the value _Create was given still holds p
    vcRegionFree(p);
}

TEST_F(vcRegionTest, AddingAParentUnderItsOwnChildIsRefused) {
    vcFacility* f = fac("plainD", plain);
    vcRegion* p = vcRegionCopy(make(f, "p"));
    vcRegion* c = make(f, "c");
    vcRegion* g = make(f, "g");
    vcRegionAddChild(p, c);
    vcRegionAddChild(c, g);
    vcRegion* other = vcRegionCopy(make(f, "other"));
    // Making p a child of its own grandchild, or c a child of itself, would close a cycle; both
    // fail with E1325, and the parent checks that follow show the tree unchanged.
    EXPECT_EQ(FailureOf([&] { vcRegionAddChild(g, p); }), "E1325");
    EXPECT_EQ(FailureOf([&] { vcRegionAddChild(c, c); }), "E1325");
    EXPECT_EQ(vcRegionParent(g), c);
    EXPECT_EQ(vcRegionParent(c), p);
    EXPECT_EQ(vcRegionParent(p), nullptr);
    EXPECT_EQ(vcRegionRootOf(g), p);
    // A move between two trees keeps the child alive.
    vcRegionAddChild(other, c);
    EXPECT_EQ(vcRegionRootOf(g), other);
    // c left p, and its child g moved along with it.
    EXPECT_EQ(p->children->count, 0);
    vcRegionFree(p);
    vcRegionFree(other);
}

/*
 * Operations by name
 */

TEST_F(vcRegionTest, OldNamesRunWithTheCompatibilityText) {
    vcFacility* old = fac("oldOnly", "function _Create(v, r) v; function reframe(d, a, r) note (d);");
    vcFacility* both = fac("bothNames",
                           "function _Create(v, r) v; function reframe(d, a, r) note (\"old\");"
                           "function _Reframe(d, e) note (vcEvent.Rect (e));");
    vcRegion* a = vcRegionCopy(make(old, "a"));
    vcRegion* b = vcRegionCopy(make(both, "b"));
    vgRect area = rect(0, 0, 9, 9);
    // Stderr is captured around all three reframes: the old-only facility writes one compatibility
    // line per call, while the facility with both names writes none because its _Reframe is used.
    testing::internal::CaptureStderr();
    vcRegionReframe(a, &area);
    vcRegionReframe(a, &area);
    vcRegionReframe(b, &area);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Compatibility mode _Reframe call for oldOnly\n"
              "Compatibility mode _Reframe call for oldOnly\n");
    // Since note prepends, b's rectangle is first, followed by a's two notes; the old reframe
    // received d, the region's data "a".
    EXPECT_EQ(trace(), "`(#<vgRectVT 0,0,9,9> \"a\" \"a\")");
    vcRegionFree(a);
    vcRegionFree(b);
}

// Destroy runs the first of _Destroy, _Close and the old "close" that the
// facility binds; only the old name writes the compatibility text.
TEST_F(vcRegionTest, DestroyRunsTheFirstBoundOfItsThreeNames) {
    struct Case {
        const char* name;
        const char* text;
        const char* trace;
        const char* stderrText;
    } cases[] = {
        {"newDestroy",
         "function _Create(v, r) v; function _Destroy(d) note (list (\"_Destroy\", d));"
         "function _Close(d) note (\"_Close\"); function close(d) note (\"close\");",
         "`((\"_Destroy\" \"r\"))", ""},
        {"newClose",
         "function _Create(v, r) v; function _Close(d) note (list (\"_Close\", d));"
         "function close(d) note (\"close\");",
         "`((\"_Close\" \"r\"))", ""},
        {"oldclosefac", "function _Create(v, r) v; function close(d) note (list (\"close\", d));",
         "`((\"close\" \"r\"))", "Compatibility mode _Close call for oldclosefac\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own facility, whose name the compatibility text quotes.
        vcRegion* r = vcRegionCopy(make(fac(c.name, c.text), "r"));
        testing::internal::CaptureStderr();
        vcRegionDestroy(r);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
        EXPECT_EQ(trace(), c.trace);
        // Resets trace, so that each case's check sees only its own note.
        Script("trace = nil;");
        vcRegionFree(r);
    }
}

// Globals under the older names, as an enumeration or a script may make
// them: the facility's environment sees them, yet they are no operations.
TEST_F(vcRegionTest, AValueUnderAnOlderNameIsNoOperation) {
    // Non-procedure globals under the old names, set before the facility exists; the calls below
    // treat each as absent: size and highlight answer 0, reframe and destroy do nothing, and get
    // fails with E1323 as it does when no _Get exists.
    Script("size := 3; close := \"shut\"; reframe := 1; highlight := 2; get := nil;");
    vcFacility* f = fac("newNamesOnly", plain);
    vcRegion* r = vcRegionCopy(make(f, "r"));
    vgSize size{};
    vgRect area = rect(0, 0, 9, 9);
    testing::internal::CaptureStderr();
    EXPECT_EQ(vcRegionSize(r, &size), 0);
    EXPECT_EQ(FailureOf([&] { vcRegionReframe(r, &area); }), "");
    EXPECT_EQ(vcRegionHighlight(r), 0);
    EXPECT_EQ(FailureOf([&] { vcRegionGet(r, qxIntVT); }), "E1323");
    EXPECT_EQ(FailureOf([&] { vcRegionDestroy(r); }), "");
    // None of those calls wrote the compatibility text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    vcRegionFree(r);
    // A procedure under the older name is still the operation.
    Script("function size (d, s) note (d);");
    vcRegion* q = vcRegionCopy(make(f, "q"));
    // 1 means a size operation ran; its note shows the data of q.
    EXPECT_EQ(vcRegionSize(q, &size), 1);
    EXPECT_EQ(trace(), "`(\"q\")");
    vcRegionFree(q);
}

TEST_F(vcRegionTest, HighlightLooksUpTheWholeChainForTheNewNameFirst) {
    vcFacility* top = fac("hiTop", "function _Create(v, r) v; function _Highlight(d) note (d);");
    vcFacility* mid = fac("hiMid", plain);
    vcFacility* low = fac("hiLow", "function _Create(v, r) v; function highlight(d) note (d);");
    vcRegion* g = vcRegionCopy(make(top, "grand"));
    vcRegion* p = make(mid, "parent");
    vcRegion* r = make(low, "low");
    vcRegionAddChild(g, p);
    vcRegionAddChild(p, r);
    // low's facility binds only the old highlight, but the grandparent's _Highlight is found first
    // and runs, so the whole chain is searched for the new name before the old one; the result is
    // 1 because an operation ran.
    EXPECT_EQ(vcRegionHighlight(r), 1);
    // No facility on the chain binds an unhighlight operation, so the answer is 0.
    EXPECT_EQ(vcRegionUnhighlight(r), 0);
    // The note got "grand", the data of the region whose facility owns the operation.
    EXPECT_EQ(trace(), "`(\"grand\")");
    vcRegionFree(g);
}

TEST_F(vcRegionTest, WithoutCreateNothingIsLeft) {
    vcFacility* none = vcFacCreate("noCreate", vscmVT);
    // A creation that fails must leave the facility's reference count where it found it.
    uint32_t refs = none->refCount;
    EXPECT_EQ(FailureOf([&] { make(none, "x"); }), "E1323");
    EXPECT_EQ(none->refCount, refs);
    // car (1) makes _Create itself fail; the error code is not checked, only that the count is
    // back to the value of a fresh facility.
    vcFacility* f = fac("failing", "function _Create(v, r) car (1);");
    EXPECT_NE(FailureOf([&] { make(f, "y"); }), "");
    EXPECT_EQ(f->refCount, refs);
    vcFacility* g = fac("noGet", plain);
    vcRegion* r = vcRegionCopy(make(g, "r"));
    // Get and Set both fail with E1323 when the facility binds neither.
    EXPECT_EQ(FailureOf([&] { vcRegionGet(r, qxIntVT); }), "E1323");
    qxWord one = 1;
    EXPECT_EQ(FailureOf([&] { vcRegionSet(r, qxIntVT, &one); }), "E1323");
    vcRegionFree(r);
}

TEST_F(vcRegionTest, GetAndSetReachTheFacility) {
    // The get operation is found as _Get, while the set operation here is bound as Set; 42 is
    // returned as a qxIntVT word, and Set receives a typed cell that prints as #<qxIntVT 7>.
    vcFacility* f = fac("valued", "function _Create(v, r) v; function _Get(d, r, t) 42;"
                                  "function Set(r, v) note (v);");
    vcRegion* r = vcRegionCopy(make(f, "r"));
    EXPECT_EQ(vcRegionGet(r, qxIntVT), 42);
    qxWord seven = 7;
    vcRegionSet(r, qxIntVT, &seven);
    EXPECT_EQ(trace(), "`(#<qxIntVT 7>)");
    vcRegionFree(r);
}

/*
 * Preferences
 */

TEST_F(vcRegionTest, SizeAndMacroOnComeBeforeCreateAndTheFirstNameGiven) {
    // This _Create reads the size and macro_on during creation, so both preferences must already
    // be applied before it runs: max height 40 from the size given, True for macro_on, and "first"
    // for label.
    vcFacility* f = fac("prefd", "function _Create(v, r) {"
                                 "  s := vgSize.Create (0, 0, 0, 0, 0, 0);"
                                 "  vcRegion.Size (r, s);"
                                 "  note (list (vcRegion.MacroOn (r), vgSize.GetMaxHeight (s),"
                                 "              vcRegion.PrefGet (r, \"label\")));"
                                 "  v; }");
    qxWord empty = reinterpret_cast<qxWord>("");
    // Adds a string preference "label", with an empty default, to the facility's preferences.
    qxPrefAdd(vcFacPreferences(f), "label", qxStringVT, "~~a label", &empty);
    vgSize* size = vgSizeCreate(10, 20, 1, 2, 30, 40);
    qxWord v = 0;
    // Name and value pairs, ended by a null const char*; "label" is given twice, and the first
    // value is the one kept.
    vcRegion* r = vcRegionCopy(vcRegionCreate("r", f, qxIntVT, &v, "size", size, "macro_on", 1L,
                                              "label", "first", "label", "second",
                                              static_cast<const char*>(nullptr)));
    // The size is freed right after creation; it was already read inside _Create.
    vgSizeFree(size);
    EXPECT_EQ(trace(), "`((#<qxTrueFalseVT True> #<qxIntVT 40> \"first\"))");
    // Looking up the macro region by name and facility finds r itself.
    EXPECT_EQ(vcRegionGetMacroRegion(r, "r", f), r);
    vcRegion* twin = make(f, "r");
    vscmSexp on = vscmParseLine("list (cons (`macro_on, TRUE));", nullptr);
    // Keeps the parsed list alive while it is in use, even across a collection.
    vscmGcGuard guard(&on);
    vcRegionAddChild(r, twin);
    // twin has the same name and facility under r; turning macro_on on for it fails with E1068.
    EXPECT_EQ(FailureOf([&] { vcRegionPrefSet(twin, on); }), "E1068");
    vcRegionDestroy(r);   // its own macro list holds it
    vcRegionFree(r);
}

/*
 * Sizes
 */

TEST_F(vcRegionTest, DefaultSizesAndTheFocusCursorFrame) {
    vcFacility* f = fac("sized", plain);
    vcRegion* r = vcRegionCopy(make(f, "r"));
    vgSize s{};
    // With no _Size the defaults fill every field and the call answers 0, as no operation ran.
    EXPECT_EQ(vcRegionSize(r, &s), 0);
    EXPECT_EQ(s.set, vgSizeAllSet);
    EXPECT_EQ(s.idealWidth, 50);
    EXPECT_EQ(s.minHeight, 5);
    EXPECT_EQ(s.maxWidth, 500);
    // A key binding with the focus cursor on: 4 more each way.
    shellV.flags |= vcZbFocusCursorFlag;
    vcRegion* k = vcRegionCopy(make(f, "k"));
    bindKey(k, 'a');
    EXPECT_EQ(vcRegionSize(k, &s), 0);
    EXPECT_EQ(s.idealWidth, 54);
    EXPECT_EQ(s.idealHeight, 54);
    EXPECT_EQ(s.minWidth, 9);
    // An only child answers for a parent without a size of its own.
    vcFacility* g = fac("sizedChild", "function _Create(v, r) v;"
                                      "function _Size(d, s, r, z) {"
                                      "  vgSize.SetIdealWidth (s, 7); vgSize.SetIdealHeight (s, 8); }");
    // r has no _Size, so its only child's answer is used: ideal width 7, and max height 8 from the
    // ideal height the child set.
    vcRegionAddChild(r, make(g, "c"));
    EXPECT_EQ(vcRegionSize(r, &s), 1);
    EXPECT_EQ(s.idealWidth, 7);
    EXPECT_EQ(s.maxHeight, 8);
    // With two children r has no only child, so the defaults return and the call answers 0.
    vcRegionAddChild(r, make(g, "d"));
    EXPECT_EQ(vcRegionSize(r, &s), 0);
    EXPECT_EQ(s.idealWidth, 50);
    vcRegionFree(r);
    vcRegionFree(k);
}

// The facility keeps the binding of its size operation between calls: a
// redefinition, one made by the operation itself, a change of argument
// count, a collection and a replaced package are each seen by the next call.
TEST_F(vcRegionTest, TheSizeOperationFollowsItsRedefinitions) {
    vcFacility* f = fac("resized", "function _Create(v, r) v;"
                                   "function _Size(d, s, r, z) vgSize.SetIdealWidth (s, 7);");
    vcRegion* r = vcRegionCopy(make(f, "r"));
    // Each call fills a fresh size and reports only the ideal width.
    auto width = [&] {
        vgSize s{};
        vcRegionSize(r, &s);
        return s.idealWidth;
    };
    EXPECT_EQ(width(), 7);
    EXPECT_EQ(width(), 7);
    vscmParseLine("function _Size(d, s, r, z) vgSize.SetIdealWidth (s, 8);", vcFacEnv(f));
    EXPECT_EQ(width(), 8);
    // Assigned (no new binding), then moved by a collection.
    vscmParseLine("function nine(d, s, r, z) vgSize.SetIdealWidth (s, 9); _Size = nine;",
                  vcFacEnv(f));
    EXPECT_EQ(width(), 9);
    vscmGc(0);
    EXPECT_EQ(width(), 9);
    // Replaced from inside itself: this call runs the old body to its end.
    vscmParseLine("function ten(d, s, r, z) vgSize.SetIdealWidth (s, 10);"
                  "function _Size(d, s, r, z) { vgSize.SetIdealWidth (s, 11); _Size = ten; }",
                  vcFacEnv(f));
    // The first call runs the old body to its end (11) and reassigns _Size to ten, so the next
    // call answers 10.
    EXPECT_EQ(width(), 11);
    EXPECT_EQ(width(), 10);
    // Another argument count: the count is checked again, the failure
    // reported and the defaults used.
    vscmParseLine("function _Size(d, s) vgSize.SetIdealWidth (s, 12);", vcFacEnv(f));
    {
        // The report capture collects the argument-count failure, whose text contains 4201, while
        // the size falls back to the defaults (50).
        vcReportCapture report;
        EXPECT_EQ(width(), 50);
        EXPECT_NE(report.text().find("4201"), std::string::npos) << report.text();
    }
    vscmParseLine("function _Size(d, s, r, z) vgSize.SetIdealWidth (s, 13);", vcFacEnv(f));
    EXPECT_EQ(width(), 13);
    // The package's frame replaced by an empty one: the global binding
    // answers, read afresh at each call.
    Script("function _Size(d, s, r, z) vgSize.SetIdealWidth (s, 14);");
    // Replaces the car of the package resized with an empty frame, so the global _Size defined
    // just before answers (14); the second global redefinition shows it is read afresh on each
    // call.
    Script("set_car (resized, cons (nil, nil));");
    EXPECT_EQ(width(), 14);
    Script("function _Size(d, s, r, z) vgSize.SetIdealWidth (s, 15);");
    EXPECT_EQ(width(), 15);
    vcRegionFree(r);
}

TEST_F(vcRegionTest, AFailingSizeIsReportedAndTheDefaultsUsed) {
    vcFacility* f = fac("badSize", "function _Create(v, r) v; function _Size(d, s, r, z) car (1);");
    vcRegion* r = vcRegionCopy(make(f, "r"));
    vgSize s{};
    vcReportCapture report;
    // A size operation that fails answers 0, as if none ran, after its failure has been reported.
    EXPECT_EQ(vcRegionSize(r, &s), 0);
    EXPECT_NE(report.text(), "");
    EXPECT_EQ(s.idealWidth, 50);
    vcRegionFree(r);
}

TEST_F(vcRegionTest, AlignmentCutsTheAreaToTheMaximum) {
    // Ideal, min and max are all 30 wide and 10 high, inside an area 100 by 50.
    vcFacility* f = fac("aligned", "function _Create(v, r) v; function _Size(d, s, r, z)"
                                   "  vgSize.Set (s, 30, 10, 30, 10, 30, 10);");
    struct Case {
        int code;
        vgRect want;
    } cases[] = {
        {0, {0, 0, 99, 49}},   {1, {0, 40, 29, 49}},  {2, {0, 19, 29, 28}},
        {3, {0, 0, 29, 9}},    {4, {34, 40, 63, 49}}, {5, {34, 19, 63, 28}},
        {6, {34, 0, 63, 9}},   {7, {70, 40, 99, 49}}, {8, {70, 19, 99, 28}},
        {9, {70, 0, 99, 9}},
    };
    for (const Case& c : cases) {
        vcRegion* r = vcRegionCopy(make(f, "r"));
        vcRegionAlign(r, c.code);
        vgRect area = rect(0, 0, 99, 49);
        vcRegionReframe(r, &area);
        const vgRect* a = vcRegionArea(r);
        EXPECT_EQ(std::vector<int>({a->x1, a->y1, a->x2, a->y2}),
                  std::vector<int>({c.want.x1, c.want.y1, c.want.x2, c.want.y2}))
            << "code " << c.code;
        // Every code except 0 sets the narrower input flag.
        EXPECT_EQ((r->input & vcRegionNarrower) != 0, c.code != 0) << c.code;
        vcRegionFree(r);
    }
}

TEST_F(vcRegionTest, ReframingPassesTheAreaToAnOnlyChild) {
    vcFacility* f = fac("frameP", plain);
    vcFacility* g = fac("frameC", "function _Create(v, r) v;"
                                  "function _Reframe(d, e) note (list (d, vcEvent.Rect (e)));");
    vcRegion* p = vcRegionCopy(make(f, "p"));
    vcRegionAddChild(p, make(g, "c"));
    vgRect area = rect(0, 0, 19, 9);
    // p has no reframe operation, so its only child receives the whole area.
    vcRegionReframe(p, &area);
    EXPECT_EQ(trace(), "`((\"c\" #<vgRectVT 0,0,19,9>))");
    vcRegionAddChild(p, make(g, "d"));
    vcRegionReframe(p, &area);
    // With two children, reframing p reaches neither of them, so the trace still holds only the
    // earlier note.
    EXPECT_EQ(trace(), "`((\"c\" #<vgRectVT 0,0,19,9>))");
    // A child outside its parent's visible area is invisible.
    vcRegion* c = vcRegionFindFac(p, g);
    vgRect away = rect(100, 100, 110, 110);
    vcRegionReframe(c, &away);
    // The area given lies outside p's 0..19 by 0..9, so the child does not count as visible.
    EXPECT_EQ(vcRegionIsVisible(c), 0);
    vcRegionFree(p);
}

/*
 * Focus and lookup
 */

class vcRegionFocusTest : public vcRegionTest {
protected:
    void SetUp() override {
        vcRegionTest::SetUp();
        f = fac("focusF", plain);
        root = vcRegionCopy(make(f, "root"));
        p = make(f, "P");
        q = make(f, "Q");
        r = make(f, "R");
        qc = make(f, "Qc");
        // Each of the four regions gets a binding for 'k', the key the lookups search for.
        for (vcRegion* x : {p, q, r, qc}) bindKey(x, 'k');
        vcRegionAddChild(root, p);
        vcRegionAddChild(root, q);
        vcRegionAddChild(root, r);
        vcRegionAddChild(q, qc);
        // root spans 300 by 100; P, Q and R each take 100 columns, and Qc lies inside Q.
        vgRect all = rect(0, 0, 299, 99);
        vcRegionReframe(root, &all);
        vgRect a = rect(0, 0, 99, 99), b = rect(100, 0, 199, 99), c = rect(200, 0, 299, 99),
               d = rect(120, 20, 180, 80);
        vcRegionReframe(p, &a);
        vcRegionReframe(q, &b);
        vcRegionReframe(r, &c);
        vcRegionReframe(qc, &d);
    }
    void TearDown() override {
        vcRegionFree(root);
        vcRegionTest::TearDown();
    }
    const char* lookup(int code, int x, int y) {
        vcRegion* found = nullptr;
        // Looks up a command for the code at pointer position x, y; the answer is the name of the
        // region whose command was found, or "none".
        vcCmd* cmd = vcRegionFindCommand(root, code, x, y, nullptr, nullptr, &found, 0);
        return cmd == nullptr ? "none" : vcRegionName(found);
    }
    vcFacility* f;
    vcRegion *root, *p, *q, *r, *qc;
};

TEST_F(vcRegionFocusTest, TraversalWrapsBothWays) {
    vcRegionFocusInhibit(qc);   // P, Q and R in the order they joined
    vcRegionSetFocus(root, r);
    // From R, the last of the three, next wraps around to P, and prev wraps back to R.
    vcRegionFocusNext(root);
    EXPECT_EQ(vcRegionGetFocus(root), p);
    vcRegionFocusPrev(root);
    EXPECT_EQ(vcRegionGetFocus(root), r);
    vcRegionFocusPrev(root);
    EXPECT_EQ(vcRegionGetFocus(root), q);
    // All disabled: the last one reached, a whole turn on, still gets it.
    for (vcRegion* x : {p, q, r}) vcRegionEnable(x, 0, 0);
    EXPECT_EQ(vcRegionGetFocus(root), nullptr);   // disabling took it away
    vcRegionSetFocus(root, q);
    vcRegionFocusNext(root);
    // Every region is disabled, so one whole turn lands on q again.
    EXPECT_EQ(vcRegionGetFocus(root), q);
    vcRegionEnable(r, 1, 0);
    vcRegionFocusNext(root);
    EXPECT_EQ(vcRegionGetFocus(root), r);
    // r was enabled again, so root reports that it can take the focus.
    EXPECT_EQ(vcRegionTakeFocus(root), 1);
}

TEST_F(vcRegionFocusTest, KeysGoToTheFocusedSubtreeThenTheRootThenTheAncestors) {
    vcRegionSetFocus(root, q);
    bindKey(root, 'r');
    bindKey(q, 'q');
    bindKey(p, 'p');
    EXPECT_STREQ(lookup('k', 10, 10), "Q");    // Q before its child and before P under the pointer
    EXPECT_STREQ(lookup('r', 10, 10), "root");
    EXPECT_STREQ(lookup('p', 10, 10), "none");   // a sibling is never consulted
    vcRegionSetFocus(root, qc);
    EXPECT_STREQ(lookup('k', 10, 10), "Qc");
    EXPECT_STREQ(lookup('q', 10, 10), "Q");      // an ancestor of the focused region
    // Code 200 is bound nowhere in the tree.
    EXPECT_STREQ(lookup(200, 10, 10), "none");
}

TEST_F(vcRegionFocusTest, PressesGoDeepestFirstAndGrabsStartTheSearch) {
    bindKey(q, 291);
    bindKey(qc, 291);
    vcRegionSetFocus(root, p);
    // Pointer codes follow the pointer, not the focus: (150, 50) is inside Qc, the deepest region;
    // (110, 10) is inside Q but outside Qc.
    EXPECT_STREQ(lookup(291, 150, 50), "Qc");
    EXPECT_STREQ(lookup(291, 110, 10), "Q");
    // The grab starts the search at P, and (150, 50) is outside P.
    vcRegionSetGrab(root, p);
    EXPECT_STREQ(lookup(291, 150, 50), "none");
    vcRegionSetGrab(root, nullptr);
    // Click to focus moves the focus to the deepest focusable region first.
    vcRegionFindCommand(root, 291, 150, 50, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(vcRegionGetFocus(root), qc);
    // Checks these three values as the test gives them: 291 + 0x2c0 counts as a pointer code,
    // while 5000 and -3 do not.
    EXPECT_EQ(vcRegionIsPointerCode(291 + 0x2c0), 1);
    EXPECT_EQ(vcRegionIsPointerCode(5000), 0);
    EXPECT_EQ(vcRegionIsPointerCode(-3), 0);
}

// While a grab lasts its region holds the focus: its keys reach it even
// when another region of the tree is focused, and only its subtree is
// searched; the focused region has its keys back after the release.
TEST_F(vcRegionFocusTest, KeysReachTheGrabRegionOverTheFocusedOne) {
    bindKey(q, 27);
    bindKey(q, 'q');
    bindKey(r, 27);
    vcRegionSetFocus(root, q);
    vcRegionSetGrab(root, r);
    // The grab on R wins over the focus on Q, and Q's own 'q' is not reached while the grab lasts.
    EXPECT_STREQ(lookup(27, 10, 10), "R");
    EXPECT_STREQ(lookup('q', 10, 10), "none");
    vcRegionSetGrab(root, nullptr);
    EXPECT_STREQ(lookup(27, 10, 10), "Q");
    EXPECT_EQ(vcRegionGetFocus(root), q);
}

/*
 * Script interface and events
 */

TEST_F(vcRegionTest, TheScriptPackage) {
    fac("scripted", "function _Create(v, r) v;");
    // Regions made from script with the creation values 1 and 2, which come back as their data.
    Script("p := vcRegion.Create (\"p\", scripted.fac, 1);"
           "c := vcRegion.Create (\"c\", scripted.fac, 2); vcRegion.AddChild (p, c);");
    EXPECT_EQ(Script("vcRegion.Parent (p);"), "nil");
    EXPECT_EQ(Script("vcRegion.Name (vcRegion.Parent (c));"), "\"p\"");
    EXPECT_EQ(Script("vcRegion.FindFac (p, vcRegion.fac);"), "nil");
    EXPECT_EQ(Script("vcRegion.GetData (c);"), "2");
    // Script answers "E0" for this failure, so the message is read by running the same line under
    // qxExTry, which copies the text and then disposes of the exception.
    EXPECT_EQ(Script("vcRegion.SetGrab (p, \"x\");"), "E0");
    std::string text;
    qxExTry(qxExAll, [] { vscmParseLine("vcRegion.SetGrab (p, \"x\");", nullptr); },
            [&] {
                text = qxExErrV->text;
                qxExDispose();
            });
    EXPECT_EQ(text, "vcRegion.SetGrab: Cannot convert object to region");
    EXPECT_EQ(Script("vcRegion.SetGrab (p, c); vcRegion.SetGrab (p, nil);"), "nil");
    Script("vcRegion.Destroy (p);");
    // c went down with p, but the script variable still holds it, so it can still be read.
    EXPECT_EQ(Script("vcRegion.Name (c);"), "\"(destroyed)\"");
}

TEST_F(vcRegionTest, EventsTheirTextAndUserCoordinates) {
    vcFacility* f = fac("evented", plain);
    vcRegion* r = vcRegionCopy(make(f, "r"));
    // An event at (5, 6) with character 97 on region r; the printed form shows both.
    vcEvent* e = vcEventCreate(5, 6, 97, nullptr, nullptr, r, nullptr);
    qxWord word = reinterpret_cast<qxWord>(e);
    vscmSexp cell = vscmTypespecConsCopy(vcEventVT, &word);
    EXPECT_EQ(std::string(vscmSexpToString(cell)), "#<vcEventVT Ch=97 .=(5,6)>");
    // No converter is registered yet: user coordinates are null and asking for UserX fails with
    // E2500.
    EXPECT_EQ(vcEventUserCoords(e), nullptr);
    EXPECT_EQ(FailureOf([&] { vcEventUserX(e); }), "E2500");
    vcEventDestroy(e);

    // The converter writes "12 34", which UserX and UserY read back; the duplicate gives the same
    // answers, even when asked in the opposite order.
    vcFacRegisterPhysToUser(f, reinterpret_cast<vcFacConvertProc>(
        +[](vcRegion*, vcEvent*, char* buffer, int size) { snprintf(buffer, size, "12 34"); }));
    vcEvent* a = vcEventCreate(0, 0, -1, nullptr, nullptr, r, nullptr);
    vcEvent* b = vcEventDuplicate(a);
    EXPECT_EQ(vcEventUserX(a), 12);
    EXPECT_EQ(vcEventUserY(a), 34);
    EXPECT_EQ(vcEventUserY(b), 34);
    EXPECT_EQ(vcEventUserX(b), 12);
    vcEventDestroy(a);
    vcEventDestroy(b);
    // The script event's region uses the same facility, so its UserX is 12 as well.
    EXPECT_EQ(Script("e := vcEvent.Create (1, 2, 'x', \"s\", nil, vcRegion.Create (\"q\", evented.fac, 0),"
                     "  vgRect.Create (1, 2, 3, 4));"
                     "list (vcEvent.X (e), vcEvent.Ch (e), vcEvent.String (e), vcEvent.UserX (e));"),
              "`(#<qxIntVT 1> 'x' \"s\" #<qxIntVT 12>)");
    EXPECT_EQ(Script("vcEvent.Rect (e);"), "#<vgRectVT 1,2,3,4>");
    vcRegionFree(r);
}

TEST_F(vcRegionTest, ATreeTooDeepForTheStackEndsInTheNestingError) {
    vcFacility* f = fac("deep", plain);
    std::vector<vcRegion*> chain;
    qxWord v = 0;
    // Built from the leaf up, so that each parent is a root when it is given its child.
    for (int i = 0; i < 100000; i++) {
        chain.push_back(vcRegionAlloc("level", f, &v, 0));
        if (i > 0) vcRegionAddChild(chain[i], chain[i - 1]);
    }
    vcRegion* top = vcRegionCopy(chain.back());
    vgSize s{};
    // A native stack of half a megabyte from here on.
    char* saved = vscmEvalStackLimitV;
    // The stack limit is set 512 KiB below this frame, so walking 100000 levels to compute the
    // size stops with E4321 before the native stack runs out.
    vscmEvalStackLimitV = static_cast<char*>(__builtin_frame_address(0)) - (512 << 10);
    EXPECT_EQ(FailureOf([&] { vcRegionSize(top, &s); }), "E4321");
    // Restored before the loops below, which do not walk deep.
    vscmEvalStackLimitV = saved;
    // Taken apart from the top, one root at a time: no deep walk.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        vcRegionCopy(chain[i]);
        vcRegionRemoveChild(chain[i]);
    }
    // Releases the references taken above, plus the top's.
    for (vcRegion* r : chain) vcRegionFree(r);
}

TEST_F(vcRegionTest, PointerTrackingDropsAndCommandLines) {
    vcFacility* f = fac("tracked", "function _Create(v, r) v;"
                                   "function _Enter(d, e) note (list (\"enter\", d));"
                                   "function _Leave(d, e) note (list (\"leave\", d));");
    vcFacility* g = fac("dropped", "function _Create(v, r) v;"
                                   "function _Drop(d, e) note (vcEvent.String (e));");
    vcRegion* root = vcRegionCopy(make(f, "root"));
    vcRegion* child = make(f, "child");
    vcRegion* target = make(g, "target");
    vcRegionAddChild(root, child);
    vcRegionAddChild(root, target);
    // Before any reframe, running the command line fails with E1321; after it, the same line
    // answers 0.
    EXPECT_EQ(FailureOf([&] { vcRegionRunCmdline(root, "quit", nullptr); }), "E1321");
    vgRect all = rect(0, 0, 99, 99), left = rect(10, 10, 49, 49), right = rect(60, 10, 89, 49);
    vcRegionReframe(root, &all);
    vcRegionReframe(child, &left);
    vcRegionReframe(target, &right);
    // Entering at (20, 20) enters root and child, whose area is 10..49; the move to (95, 95)
    // leaves child but stays in root.
    vcRegionEnter(root, 20, 20, nullptr);
    EXPECT_EQ(vcRegionIsEntered(child), 1);
    vcRegionProcessMove(root, 95, 95);
    EXPECT_EQ(vcRegionIsEntered(child), 0);
    vcRegionLeave(root, nullptr);
    // Read from the back: enter root, enter child, leave child, leave root.
    EXPECT_EQ(trace(), "`((\"leave\" \"root\") (\"leave\" \"child\") (\"enter\" \"child\")"
                       " (\"enter\" \"root\"))");
    Script("trace = nil;");
    // (70, 20) is inside target, whose facility binds _Drop, so the drop answers 1; (20, 20) is
    // over child, which has no _Drop, so it answers 0.
    EXPECT_EQ(vcRegionDrop(root, 70, 20, "dropped text", nullptr), 1);
    EXPECT_EQ(vcRegionDrop(root, 20, 20, "nowhere", nullptr), 0);
    EXPECT_EQ(trace(), "`(\"dropped text\")");
    EXPECT_EQ(vcRegionRunCmdline(root, "quit", nullptr), 0);   // no command matches yet
    vcRegionDestroy(root);
    vcRegionFree(root);
}

TEST_F(vcRegionTest, Create1PassesTypedValuesAndChildrenWalksInOrder) {
    fac("typed", "function _Create(v, r) { note (v); v; }");
    Script("p := vcRegion.Create1 (\"p\", typed.fac, vgRect.Create (1, 2, 3, 4), nil);"
           "c := vcRegion.Create1 (\"c\", typed.fac, 5, nil);"
           "g := vcRegion.Create1 (\"g\", typed.fac, 6, nil);"
           "vcRegion.AddChild (p, c); vcRegion.AddChild (c, g);");
    // Read from the back, since note prepends: p's rectangle, then 5, then 6, in the order of
    // creation.
    EXPECT_EQ(trace(), "`(6 5 #<vgRectVT 1,2,3,4>)");
    EXPECT_EQ(Script("vcRegion.TypeSpec (c);"), "#<qxTypespecVT vscmVT>");
    Script("trace = nil;"
           "vcRegion.Children (func (r) { note (vcRegion.Name (r)); }, p, TRUE);");
    EXPECT_EQ(trace(), "`(\"g\" \"c\")");
    Script("trace = nil;"
           "vcRegion.Children (func (r) { note (vcRegion.Name (r)); }, p, FALSE);");
    EXPECT_EQ(trace(), "`(\"c\")");
    Script("vcRegion.Destroy (p);");
}
