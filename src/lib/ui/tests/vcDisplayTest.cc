// The display widgets without a display: arrow and border sizes in both
// looks, the static text buffer and its type check, the icon cache's
// failed look-ups and the push pin's states.

#include "vcArrow.h"
#include "vcButton.h"
#include "vcBorder.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcIcon.h"
#include "vcLabel.h"
#include "vcOverlay.h"
#include "vcPin.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcStatus.h"
#include "vcSteel.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxStr.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

// The brastile the fixture passes to vcRegionTestInit; its ui field selects the look that sizes
// are computed under.
static vcBrastile shellV;

// Each test sets up the facilities it needs itself; regions passed through hold are kept until
// teardown.
class vcDisplayTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
    }
    void TearDown() override {
        // Every held copy is destroyed and then freed, after the test's own checks have run.
        for (vcRegion* r : held) vcRegionDestroy(r), vcRegionFree(r);
        // Empties the icon cache so that an image cached by one test is not seen by the next.
        vcIconPurge();
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // Returns the region it was given, so a create call can be wrapped in place.
    vcRegion* hold(vcRegion* r) {
        held.push_back(vcRegionCopy(r));
        return r;
    }
    // The ideal size as "W x H".
    static std::string ideal(vcRegion* r) {
        vgSize s{};
        vcRegionSize(r, &s);
        return std::to_string(s.idealWidth) + " x " + std::to_string(s.idealHeight);
    }
    std::vector<vcRegion*> held;
};

// A region's own preference as a typed value.
static void setPref(vcRegion* r, const char* name, qxTypespec* ts, qxWord value) {
    // Builds a one-element list that pairs the preference's symbol with a typed copy of value,
    // then applies it to the region.
    vscmGcVar v(vscmTypespecConsCopy(ts, &value));
    vscmGcVar prefs(vscmCons(vscmCons(vscmStringToSymbol(name), v), nullptr));
    vcRegionPrefSet(r, prefs);
}

TEST_F(vcDisplayTest, ArrowSizesFollowTheLookAndTheTriangle) {
    vcButtonInit();
    vcArrowInit();
    vcRegion* a = hold(vcArrowCreate("a", vcArrowUp));
    // OpenLook's default arrow is 7 by 7; with triangle off it becomes 12 by 14, and under Motif
    // 11 by 11.
    EXPECT_EQ(ideal(a), "7 x 7");
    setPref(a, "triangle", qxTrueFalseVT, 0);
    EXPECT_EQ(ideal(a), "12 x 14");
    // The look changes after the arrow is created, and the next size call already follows it.
    shellV.ui = vcUiMotif;
    EXPECT_EQ(ideal(a), "11 x 11");
    // The button's data prints as its orientation: down, as given.
    EXPECT_EQ(Script("b := vcArrow.ButtonCreate (\"b\", func () { nil; }, `down, 0);"
                     "vcRegion.GetData (b);"),
              "#<OrientVT down>");
    Script("vcRegion.Destroy (b); b = nil;");
}

// A border around a 50 by 20 child, made with the preferences given as
// (name, value) pairs up to a null name.
static vcRegion* border(const char* first, ...) {
    // Arguments come as name and value pairs ended by a null name. Each value is read as a long,
    // so callers pass it as one (2L, not 2).
    va_list args;
    va_start(args, first);
    vcRegion* child = vcSteelCreate("c", 50, 20);
    qxWord value = reinterpret_cast<qxWord>(child);
    vscmGcVar prefs(nullptr);
    for (const char* name = first; name != nullptr; name = va_arg(args, const char*)) {
        qxWord v = qxWord(va_arg(args, long));
        // The value's type comes from the border facility's own preference declaration of that
        // name.
        qxTypespec* ts = qxPrefTypespec(vcFacPreferences(vcBorderFacV), name);
        // Each pair is prepended, so the list ends up in reverse argument order.
        prefs = vscmCons(vscmCons(vscmStringToSymbol(name), vscmTypespecConsCopy(ts, &v)), prefs);
    }
    va_end(args);
    // The steel child is passed as the border's vcRegionVT value.
    return vcRegionCreate1("b", vcBorderFacV, vcRegionVT, &value, prefs);
}

TEST_F(vcDisplayTest, BorderSizesAddWidthsSpacesEndsAndTheDefaultRing) {
    vcSteelInit();
    vcBorderInit();
    struct Case {
        vcRegion* b;
        const char* want;
    } cases[] = {
        {border("width", 2L, "rounded", 0L, nullptr), "58 x 28"},
        {border("width", 2L, "rounded", 1L, nullptr), "68 x 28"},
        {border("width", 2L, "rounded", 0L, "dflt_button_border", 1L, nullptr), "74 x 44"},
        {border("width", 2L, "rounded", 1L, "dflt_button_border", 1L, nullptr), "78 x 38"},
        // Spaces below 2 are raised to 2 on a rounded default-button border only.
        {border("width", 2L, "rounded", 1L, "dflt_button_border", 1L, "left_space", 0L,
                "top_space", 1L, nullptr), "78 x 38"},
        {border("width", 2L, "rounded", 0L, "left_space", 0L, "top_space", 1L, nullptr),
         "56 x 27"},
        // OpenLook defaults: rounded, width 1.
        {border(nullptr), "66 x 26"},
    };
    // Holding each case frees it at teardown, including cases[1], which is reframed below.
    for (const Case& c : cases) {
        hold(c.b);
        EXPECT_EQ(ideal(c.b), c.want);
    }
    // Reframed: the child sits inside width, ends and spaces.
    vgRect area = {0, 0, 67, 27};
    // cases[1] is the width 2 rounded border with an ideal of 68 by 28, and this area is exactly
    // that size.
    vcRegionReframe(cases[1].b, &area);
    vcRegion* child = vcRegionFindFac(cases[1].b, vcSteelFacV);
    ASSERT_NE(child, nullptr);
    const vgRect* in = vcRegionArea(child);
    // The child, 50 wide starting at 9, leaves 9 on the right (67 − 58), and 20 tall starting at
    // 4, leaves 4 below (27 − 23). The rounded case's extra 10 of width splits as 5 per side.
    EXPECT_EQ(std::to_string(in->x1) + "," + std::to_string(in->y1) + "," +
                  std::to_string(in->x2) + "," + std::to_string(in->y2),
              "9,4,58,23");
}

TEST_F(vcDisplayTest, MotifBordersAreSquareAndTwoWide) {
    shellV.ui = vcUiMotif;
    vcSteelInit();
    vcBorderInit();
    // Motif's default border matches the width 2 square case: 58 by 28.
    EXPECT_EQ(ideal(hold(border(nullptr))), "58 x 28");
}

TEST_F(vcDisplayTest, StaticTextGrowsItsBufferByTwenties) {
    vcStatusInit();
    const char* nineteen = "abcdefghijklmnopqrs";
    qxWord v = reinterpret_cast<qxWord>(nineteen);
    // 19 characters plus the terminator fit exactly in the first 20 bytes.
    vcRegion* r = hold(vcRegionCreate1("st", vcStatusFacV, qxStringVT, &v, nullptr));
    auto* s = reinterpret_cast<vcStaticText*>(vcRegionGetData(r));
    EXPECT_EQ(s->capacity, 20);
    // 21 characters plus the terminator need 22 bytes, so the buffer grows one step of 20, to 40.
    vcStatusAdd(r, "ab");
    EXPECT_EQ(s->capacity, 40);
    EXPECT_STREQ(vcStatusText(r), "abcdefghijklmnopqrsab");
    // Clearing empties the text but keeps the 40-byte buffer.
    vcStatusClear(r);
    EXPECT_STREQ(vcStatusText(r), "");
    EXPECT_EQ(s->capacity, 40);
    // An empty text starts with 20 bytes; "_Set" replaces, "_Get" copies.
    vcRegion* e = hold(vcStatusCreate("e"));
    EXPECT_EQ(reinterpret_cast<vcStaticText*>(vcRegionGetData(e))->capacity, 20);
    const char* text = "one\ntwo";
    qxWord t = reinterpret_cast<qxWord>(text);
    vcRegionSet(e, qxStringVT, &t);
    EXPECT_STREQ(vcStatusText(e), "one\ntwo");
    // The returned string belongs to the caller and is released with qxStrFree.
    char* got = reinterpret_cast<char*>(vcRegionGet(e, qxStringVT));
    EXPECT_STREQ(got, "one\ntwo");
    qxStrFree(got);
    // Another kind of region: 1341.
    vcArrowInit();
    // The arrow region is not static text, so Add fails its type check and returns an error
    // string.
    EXPECT_EQ(Script("vcStaticText.Add (vcRegion.Create (\"x\", vcArrow.fac, `left), \"t\");"),
              "E4209,1341");
}

TEST_F(vcDisplayTest, AnIconNoFileMatchesIsACachedQuestionMark) {
    vcIconInit();
    // Both regions look up the same missing name and get one shared image, which has no bitmap and
    // no metafile.
    vcRegion* a = hold(vcIconCreate("nosuch"));
    vcRegion* b = hold(vcIconCreate("nosuch"));
    auto* image = reinterpret_cast<vcIconImage*>(vcRegionGetData(a));
    EXPECT_EQ(image, reinterpret_cast<vcIconImage*>(vcRegionGetData(b)));
    EXPECT_EQ(image->bitmap, nullptr);
    EXPECT_EQ(image->metafile, nullptr);
    // A name of any length is no overrun, only another "?".
    std::string longName(5000, 'x');
    vcRegion* c = hold(vcIconCreate(longName.c_str()));
    // The long name gets an image of its own rather than the one cached for "nosuch", still
    // without a metafile.
    EXPECT_NE(reinterpret_cast<vcIconImage*>(vcRegionGetData(c)), image);
    EXPECT_EQ(reinterpret_cast<vcIconImage*>(vcRegionGetData(c))->metafile, nullptr);
}

// Runs the pin's "Toggle".
static void toggle(vcRegion* pin) {
    // Calls the pin facility's script-level "Toggle" with the pin's datum typed as vcPinVT.
    qxTypespec* types[1] = {vcPinVT};
    qxWord words[1] = {vcRegionGetData(pin)};
    vscmFuncall(vscmStaticStringToSymbol("Toggle"), vcFacEnv(vcPinFacV), qxVoidVT, 1, types,
                words);
}

TEST_F(vcDisplayTest, APinShowsItsStateAndThePressedOneTheOther) {
    vcIconInit();
    vcOverlayInit();
    vcPinInit();
    qxWord yes = 1;
    // Created pinned, so the overlay starts on "in".
    vcRegion* pin = hold(vcRegionCreate1("p", vcPinFacV, qxTrueFalseVT, &yes, nullptr));
    auto* p = reinterpret_cast<vcPin*>(vcRegionGetData(pin));
    // The name of the overlay's current child.
    auto shown = [&] { return std::string(vcRegionName(vcOverlayGetCurrent(p->overlay))); };
    EXPECT_STREQ(vcRegionName(p->overlay), "pin");
    EXPECT_EQ(shown(), "in");
    // Highlighting shows "out". Toggling while highlighted clears vcPinPinned and "out" stays
    // shown. Unhighlighting keeps "out", which now matches the unpinned state, and a second toggle
    // brings back "in".
    vcRegionHighlight(pin);
    EXPECT_EQ(shown(), "out");
    toggle(pin);
    EXPECT_EQ(shown(), "out");
    EXPECT_FALSE(p->flags & vcPinPinned);
    vcRegionUnhighlight(pin);
    EXPECT_EQ(shown(), "out");
    toggle(pin);
    EXPECT_EQ(shown(), "in");
}

// Runs a border's "_Enter" or "_Leave".
static void crossing(vcRegion* b, const char* op) {
    // The event sits on the border with the border's own area. Data and event are passed as
    // vcBorderVT and vcEventVT, and the event is destroyed after the call.
    vcEvent* e = vcEventCreate(0, 0, 296, nullptr, nullptr, b, vcRegionArea(b));
    qxTypespec* types[2] = {vcBorderVT, vcEventVT};
    qxWord words[2] = {vcRegionGetData(b), reinterpret_cast<qxWord>(e)};
    vscmFuncall(vscmStaticStringToSymbol(op), vcFacEnv(vcBorderFacV), qxVoidVT, 2, types, words);
    vcEventDestroy(e);
}

TEST_F(vcDisplayTest, OnlyAShowfocusBorderLightsUpUnderThePointer) {
    vcSteelInit();
    vcBorderInit();
    vcRegion* plain = hold(border(nullptr));
    vcRegion* focus = hold(border("showfocus", 1L, nullptr));
    // Reads the vcBorderHighlighted bit of the border's packed word.
    auto lit = [](vcRegion* r) {
        return (reinterpret_cast<vcBorder*>(vcRegionGetData(r))->packed & vcBorderHighlighted) != 0;
    };
    // Both borders get "_Enter", but only the one made with showfocus turns highlighted.
    crossing(plain, "_Enter");
    crossing(focus, "_Enter");
    EXPECT_FALSE(lit(plain));
    EXPECT_TRUE(lit(focus));
    crossing(focus, "_Leave");
    EXPECT_FALSE(lit(focus));
    // "highlight" works on both.
    vcRegionHighlight(plain);
    EXPECT_TRUE(lit(plain));
    vcRegionUnhighlight(plain);
    EXPECT_FALSE(lit(plain));
    // The packed word keeps the colours the preferences gave.
    auto* b = reinterpret_cast<vcBorder*>(vcRegionGetData(plain));
    // Each colour takes five bits (mask 31) at its own shift in packed.
    EXPECT_EQ((b->packed >> vcBorderHighlightShift) & 31u, 16u);
    EXPECT_EQ((b->packed >> vcBorderIndentedShift) & 31u, 18u);
    EXPECT_EQ((b->packed >> vcBorderShadowedShift) & 31u, 19u);
    EXPECT_EQ((b->packed >> vcBorderBaseShift) & 31u, 17u);
    // The corners bit is also set on this default border.
    EXPECT_TRUE(b->packed & vcBorderCorners);
    // A style other than ShadowOut does not indent.
    auto* etched = reinterpret_cast<vcBorder*>(
        vcRegionGetData(hold(border("border_style", long(vcBorderEtchedIn), nullptr))));
    EXPECT_TRUE(etched->packed & vcBorderDontIndent);
}

// A fire procedure noting whether the border it is given is pressed.
static int firedLit = -1;
static void noteLit(qxWord border, vcEvent*) {
    auto* b = reinterpret_cast<vcBorder*>(vcRegionGetData(reinterpret_cast<vcRegion*>(border)));
    firedLit = (b->packed & vcBorderHighlighted) != 0;
}

TEST_F(vcDisplayTest, ATextButtonIsALabelInABorderInAButtonThatPressesTheBorder) {
    vcButtonInit();
    vcBorderInit();
    vcLabelInit();
    // noteLit is the fire procedure, with fire data 0 and auto-repeat.
    vcRegion* button = hold(vcLabelButtonCreate("ok", "OK", noteLit, 0, vcButtonAutoRepeat));
    EXPECT_EQ(vcRegionFac(button), vcButtonFacV);
    vcRegion* border = vcRegionFindFac(button, vcBorderFacV);
    ASSERT_NE(border, nullptr);
    vcRegion* label = vcRegionFindFac(border, vcLabelFacV);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(vcRegionName(label), "ok");
    EXPECT_STREQ(reinterpret_cast<const char*>(vcRegionGetData(label)), "OK");
    // The fire data is the border itself here, to look at it while armed.
    reinterpret_cast<vcButton*>(vcRegionGetData(button))->fireData =
        reinterpret_cast<qxWord>(border);
    // The fire data now points at the border, so noteLit sees whether the border is highlighted
    // while the button fires. Activating the button with this event fires it.
    vcEvent* e = vcEventCreate(0, 0, 291, nullptr, nullptr, button, vcRegionArea(button));
    vcRegionActivate(button, e);
    vcEventDestroy(e);
    // The border was highlighted when the button fired and is no longer highlighted afterwards.
    EXPECT_EQ(firedLit, 1);
    auto* b = reinterpret_cast<vcBorder*>(vcRegionGetData(border));
    EXPECT_FALSE(b->packed & vcBorderHighlighted);
}
