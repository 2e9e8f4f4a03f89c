// vgDInputTest.cc -- the rules of the device layer that need no server:
// the key tables, modifier flags, the named keys, the click distance, the
// title rule.

#include <gtest/gtest.h>

#include "vgDInput.h"
#include "vgDWindow.h"

#include "qxStr.h"

#include <X11/keysym.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

// Each keysym maps to the code of the key tables. Keys with no code give 1024, as Begin, Print,
// Undo, keypad 5 and the lock keys do. Function keys are not consecutive: F1 is 256 but F2 is 291.
// Keypad digits take the navigation codes, so KP_1 is 277 like End and KP_9 is 284 like Prior.
TEST(VgDInput, KeysymsByTheKeyTables) {
    struct Case {
        KeySym sym;
        int code;
    } cases[] = {
        {XK_Tab, 306},       {XK_ISO_Left_Tab, 306}, {XK_Return, 307},  {XK_KP_Enter, 307},
        {XK_F1, 256},        {XK_F2, 291},           {XK_F3, 293},      {XK_F4, 295},
        {XK_F5, 260},        {XK_F20, 275},          {XK_F21, 265},     {XK_F35, 285},
        {XK_Home, 276},      {XK_Left, 280},         {XK_Up, 282},      {XK_Right, 281},
        {XK_Down, 283},      {XK_Prior, 284},        {XK_Next, 285},    {XK_End, 277},
        {XK_Begin, 1024},    {XK_Select, 288},       {XK_Print, 1024},  {XK_Execute, 289},
        {XK_Insert, 278},    {XK_Undo, 1024},        {XK_Find, 287},    {XK_Cancel, 3},
        {XK_Help, 286},      {XK_KP_1, 277},         {XK_KP_5, 1024},   {XK_KP_9, 284},
        {XK_KP_Decimal, 279}, {0x1000FF00, 279},     {XK_BackSpace, 127},
        {XK_Delete, 279},    {XK_KP_Delete, 279},
        {XK_Shift_L, 298},   {XK_Control_R, 300},    {XK_Alt_L, 302},   {XK_Meta_R, 302},
        {XK_Caps_Lock, 1024}, {XK_Scroll_Lock, 1024},
    };
    // On a failure the keysym is printed in hex.
    for (const Case& c : cases) EXPECT_EQ(vgD_KeysymCode(c.sym), c.code) << std::hex << c.sym;
}

// Control turns a letter of either case into its control character ('a' and 'A' give 1). It turns
// '[' into 27 and '@' into 0, and leaves digits and negative codes alone. Codes from 256 up gain
// 64 for Shift and 128 for Control, so 306 becomes 370 or 434. Mod1 adds 0x200 to any code ('x'
// 0x78 becomes 0x278). Shift on a plain letter changes nothing.
TEST(VgDInput, ModifierFlags) {
    struct Case {
        int code;
        unsigned int state;
        int result;
    } cases[] = {
        {'a', ControlMask, 1},           {'A', ControlMask, 1},
        {'[', ControlMask, 27},          {'@', ControlMask, 0},
        {'1', ControlMask, '1'},         {-23, ControlMask, -23},
        {306, ShiftMask, 370},           {306, ControlMask, 434},
        {'x', Mod1Mask, 0x278},          {'a', ShiftMask, 'a'},
        {256, ShiftMask | ControlMask | Mod1Mask, 256 + 64 + 128 + 0x200},
        {'a', ControlMask | Mod1Mask, 1 + 0x200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vgD_AddModifiers(c.code, c.state), c.result) << c.code << " " << c.state;
    }
}

// The name table covers exactly codes 256 through 289, plus tab (306) and return (307).
TEST(VgDInput, NamedKeysAreTheNamedCodesOfTheTables) {
    std::set<int> codes;
    for (int i = 0; i < vgDKeyNameCountV; i++) codes.insert(vgDKeyNamesV[i].code);
    std::set<int> want;
    for (int c = 256; c <= 289; c++) want.insert(c);
    want.insert(306);
    want.insert(307);
    EXPECT_EQ(codes, want);
    // Linear lookup that gives an empty string for a code with no name.
    auto name = [](int code) {
        for (int i = 0; i < vgDKeyNameCountV; i++) {
            if (vgDKeyNamesV[i].code == code) return std::string(vgDKeyNamesV[i].name);
        }
        return std::string();
    };
    EXPECT_EQ(name(256), "f1");
    EXPECT_EQ(name(276), "home");
    EXPECT_EQ(name(280), "left");
    EXPECT_EQ(name(306), "tab");
}

// Two clicks count as together only when their squared distance is strictly below clickDistance2.
// At (2,2) that is 8 < 9, so they are together. At (3,0) it is exactly 9, so they are not.
TEST(VgDInput, ClickDistanceSaturates) {
    vgDDisplay d{};
    d.clickDistance2 = vgD_SatMul(3, 3);
    EXPECT_EQ(vgDClickTogether(&d, 0, 0, 2, 2), 1);    // 8 < 9
    EXPECT_EQ(vgDClickTogether(&d, 0, 0, 3, 0), 0);    // 9
    // The squared distance saturates instead of wrapping, so opposite corners of the int range are
    // never together.
    EXPECT_EQ(vgDClickTogether(&d, INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);
    d.clickDistance2 = vgD_SatMul(INT_MAX, INT_MAX);
    EXPECT_EQ(d.clickDistance2, INT32_MAX);
    // Even with the largest threshold, a saturated distance of INT32_MAX is not below it.
    EXPECT_EQ(vgDClickTogether(&d, INT_MIN, 0, INT_MAX, 0), 0);
    EXPECT_EQ(vgD_SatMul(INT_MAX, 100), INT32_MAX);
    EXPECT_EQ(vgD_SatMul(INT_MIN, 100), INT32_MIN);
}

// pointerState holds the X masks. Shift maps to flag 1 and Mod1 to flag 4, while Button1 maps to 1
// and Button3 to 4.
TEST(VgDInput, ModifierAndMouseStateFollowThePointerState) {
    vgDDisplay d{};
    d.pointerState = ShiftMask | Mod1Mask | Button1Mask | Button3Mask;
    EXPECT_EQ(vgDModifierState(&d), 1 | 4);
    EXPECT_EQ(vgDMouseState(&d), 1 | 4);
}

// With a parent, the title is the text after the last "->", unless nothing follows it. Without a
// parent, the whole name is kept. Names of 50 characters get ':' replaced by '=', while the
// 49-character ones keep it, both with and without a parent.
TEST(VgDWindow, TitleRule) {
    struct Case {
        std::string name;
        int hasParent;
        std::string title;
    } cases[] = {
        {"main->Find", 1, "Find"},
        {"a->b->c", 1, "c"},
        {"main->", 1, "main->"},
        {"main->Find", 0, "main->Find"},
        {std::string(46, 'x') + "a:b", 0, std::string(46, 'x') + "a:b"},
        {std::string(47, 'x') + "a:b", 0, std::string(47, 'x') + "a=b"},
        {"p->" + std::string(47, 'y') + ":z", 1, std::string(47, 'y') + ":z"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // The returned title is allocated and must be released with qxStrFree.
        char* t = vgD_Title(c.name.c_str(), c.hasParent);
        EXPECT_EQ(std::string(t), c.title) << c.name;
        qxStrFree(t);
    }
}

namespace {

// This is global because the input callback is a plain function and receives nothing that could
// point back to the fixture.
std::vector<int> clickCodes;
void recordInput(vgDWindow*, int code, int, int, void*, int) {
    clickCodes.push_back(code);
}

// A display and a mapped window as records, enough for the input path.
struct ClickFixture : ::testing::Test {
    // Value-initialised records, so every field not set below is zero.
    vgDDisplay d{};
    vgDWindow w{};
    void SetUp() override {
        d.input = recordInput;
        // -1 leaves no remembered click for the first press to pair with.
        d.lastClickCode = -1;
        // The time-out is in X Time units (milliseconds). A squared distance of 9 means clicks
        // must lie within 3 pixels.
        d.clickTimeout = 400;
        d.clickDistance2 = 9;
        w.display = &d;
        // Only a mapped window gets input, as HiddenOrDeadWindowGetsNoInput checks.
        w.state = vgDWinMapped;
        w.height = 100;
        clickCodes.clear();
    }
    // The lefty swap is global state, so it is reset after every test.
    void TearDown() override { vgDLefty(0); }
    void button(int type, unsigned int b, Time t, int x = 10, int y = 10, unsigned int state = 0) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.button = b;
        e.xbutton.time = t;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.state = state;
        // Sends a synthetic button event through the real input path.
        vgD_InputEvent(&d, &w, &e);
    }
    void click(unsigned int b, Time t, int x = 10, int y = 10) {
        button(ButtonPress, b, t, x, y);
        // The release follows the press by 20 ms.
        button(ButtonRelease, b, t + 20, x, y);
    }
};

}  // namespace

// Button 1 gives 291 on press and 290 on release, and a double click adds 303 after the release.
// The clicks at 1200 and 1300 both pair with the click at 1000, because they fall within 400 of
// it.
TEST_F(ClickFixture, MultiClickRule) {
    click(1, 1000);
    click(1, 1200);
    click(1, 1300);
    EXPECT_EQ(clickCodes, (std::vector<int>{291, 290, 291, 290, 303, 291, 290, 303}));
    // The memory keeps the first click: past its time-out a release is single.
    clickCodes.clear();
    // The click at 1500 is more than 400 after the remembered click at 1000, so no 303 follows.
    click(1, 1500);
    EXPECT_EQ(clickCodes, (std::vector<int>{291, 290}));
    // Too far apart (squared distance 9), or another button.
    clickCodes.clear();
    // An x offset of 3 gives a squared distance of 9, which is not below 9. Button 2 (293/292)
    // then cannot pair with a button 1 click.
    click(1, 1600, 13, 10);
    click(2, 1650, 13, 10);
    EXPECT_EQ(clickCodes, (std::vector<int>{291, 290, 293, 292}));
    // A release earlier than the last click is no double click.
    clickCodes.clear();
    // A release time earlier than the remembered click must not be taken as a tiny gap.
    click(2, 1000, 13, 10);
    EXPECT_EQ(clickCodes, (std::vector<int>{293, 292}));
}

TEST_F(ClickFixture, ButtonsFourAndFiveAreDroppedButCountInTheState) {
    // A press of button 4 sends no code, yet it still changes pointerState.
    button(ButtonPress, 4, 100);
    EXPECT_TRUE(clickCodes.empty());
    EXPECT_EQ(d.pointerState & Button3Mask, static_cast<unsigned>(Button3Mask));
    button(ButtonPress, 1, 200, 10, 10, ShiftMask | ControlMask);
    // Modifiers apply to mouse codes as to keys: 291 + 64 for Shift + 128 for Control.
    EXPECT_EQ(clickCodes, std::vector<int>{291 + 64 + 128});
}

// In lefty mode, physical button 1 reports as button 3 (295/294, with 305 for the double click).
// Physical button 3 reports as button 1. The button 3 click at 1000 is 800 after the last one, so
// it stays single.
TEST_F(ClickFixture, LeftyButtonsSwap) {
    vgDLefty(1);
    click(1, 100);
    click(1, 200);
    click(3, 1000);
    EXPECT_EQ(clickCodes, (std::vector<int>{295, 294, 295, 294, 305, 291, 290}));
    // Switching back here shows the swap is undone right away, not only in TearDown.
    vgDLefty(0);
    clickCodes.clear();
    click(1, 5000);
    EXPECT_EQ(clickCodes, (std::vector<int>{291, 290}));
}

TEST_F(ClickFixture, HiddenOrDeadWindowGetsNoInput) {
    // A state of 0 is not mapped, and the dead flag blocks input even on a mapped window.
    w.state = 0;
    click(1, 100);
    w.state = vgDWinMapped;
    w.dead = 1;
    click(1, 200);
    EXPECT_TRUE(clickCodes.empty());
}
