// Stroke-font labels without a display: the sizes asked, cursor positions,
// the renderer's measuring (whether the cursor is in view) over texts of
// any bytes, and the failure of the entry points on other regions.

#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcZb.h"
#include "vjLabel.h"

#include "vgSize.h"
#include "vgStk.h"
#include "vgStkText.h"

#include "vscmCallback.h"

#include "vsSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

vcBrastile shellV;

std::string sizeText(const vgSize& s) {
    return std::to_string(s.idealWidth) + "x" + std::to_string(s.idealHeight) + " min " +
           std::to_string(s.minWidth) + "x" + std::to_string(s.minHeight) + " max " +
           std::to_string(s.maxWidth) + "x" + std::to_string(s.maxHeight);
}

// The width of one cell of the font at 16 x 16 (the font is fixed-pitch).
int cellWidth() {
    return int(vgStkWidth(vgStkLib(vgStkKanji), qxStrEncode(" "), 16, 16));
}

}  // namespace

class vjLabelTest : public vcUi {
protected:
    vcRegion* label = nullptr;

    void SetUp() override {
        vcUi::SetUp();
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[n > 0 ? n : 0] = '\0';
        vsSetexedir(exe);
        vcRegionTestInit(&shellV);
        vjLabelInit();
    }
    void TearDown() override {
        if (label != nullptr) {
            vcRegionDestroy(label);
            vcRegionFree(label);
        }
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    void make(const char* text, long width) {
        label = vcRegionCopy(vcRegionCreate("k", vjLabelFacV, qxStringVT,
                                            reinterpret_cast<qxWord*>(&text), "width", qxWord(width),
                                            nullptr));
    }
    std::string asked() {
        vgSize s{};
        vcRegionSize(label, &s);
        return sizeText(s);
    }
};

TEST_F(vjLabelTest, SizesFollowTextAndWidth) {
    int w = cellWidth();
    ASSERT_GT(w, 0);
    make("", 0);
    EXPECT_EQ(asked(), "0x0 min 0x0 max 0x0");
    vcRegionDestroy(label);
    vcRegionFree(label);
    make("", 20);
    EXPECT_EQ(asked(), "320x16 min 320x16 max 1000x16");
    // The text's own width wins when wider; a lead byte last is measured
    // as a character of its own.
    std::string text(30, 'x');
    text += "\x81";
    vjLabelSet(label, text.c_str(), nullptr, -1, 1);
    std::string wide = std::to_string(31 * w);
    EXPECT_EQ(asked(), wide + "x16 min " + wide + "x16 max 1000x16");
    EXPECT_STREQ(vjLabelGet(label), text.c_str());
    vcRegionDestroy(label);
    vcRegionFree(label);
    make("", 100000);   // capped: 16 x 2047 stays in range
    EXPECT_EQ(asked(), "32752x16 min 32752x16 max 1000x16");
}

TEST_F(vjLabelTest, CharactersAndCursorPositions) {
    struct Case {
        const char* text;
        int position;
        int valid;
    } cases[] = {
        {"abc", 0, 1}, {"abc", 3, 1}, {"abc", 4, 0}, {"abc", -1, 0},
        {"\x88\x9f" "a", 2, 1},           // one two-byte character and one byte
        {"\x88\x9f" "a", 3, 0},
        {"\x81 ", 2, 1},                  // a lead byte before a blank is a byte
        {"\x81", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vjLabelCurposValid(c.text, c.position), c.valid) << c.text << " " << c.position;
    }
    EXPECT_EQ(vjLabel_CharLength("\x88\x9f"), 2);
    EXPECT_EQ(vjLabel_CharLength("\x81\x20"), 1);
    EXPECT_EQ(vjLabel_CharLength("\xe0\xfc"), 2);
    EXPECT_EQ(vjLabel_CharLength("\xe0\xfd"), 1);
}

// Measuring: the cursor is in view when its cell is drawn, or when it is
// at the end of the text and the text ends in view.
TEST_F(vjLabelTest, MeasuringFindsTheCursor) {
    int w = cellWidth();
    vgRect area = {0, 0, 4 * w + 7, 15};   // four cells and a bit
    struct Case {
        const char* text;
        int cursor, first, inView;
    } cases[] = {
        {"abcdefgh", 3, 0, 1},
        {"abcdefgh", 4, 0, 0},            // the fifth cell does not fit
        {"abcdefgh", 4, 1, 1},
        {"abcdefgh", 0, 1, 0},            // scrolled out
        {"abc", 3, 0, 1},                 // at the end
        {"abc", 4, 0, 0},                 // past the end
        {"\x88\x9f\x88\x9f", 1, 0, 0},    // inside a two-byte character
        {"\x88\x9f\x88\x9f", 2, 0, 1},
        {"ab\x81", 3, 0, 1},              // a lead byte last
        {"abc", -1, 0, 0},
    };
    for (const Case& c : cases) {
        vjLabelRender r = {area, c.text, nullptr, c.cursor, c.first, nullptr, nullptr, -1};
        EXPECT_EQ(vjLabel_Render(&r, nullptr, nullptr), c.inView) << c.text << " " << c.cursor;
    }
}

TEST_F(vjLabelTest, EntryPointsRefuseOtherRegions) {
    label = vcRegionCopy(vcRegionAlloc("plain", vcRegionFacV, nullptr, 0));
    for (auto call : {+[](vcRegion* r) { vjLabelSet(r, "x", nullptr, -1, 0); },
                      +[](vcRegion* r) { vjLabelGet(r); }}) {
        EXPECT_EQ(FailureText([&] { call(label); }), "vjLabelSet -- invalid region");
    }
}
