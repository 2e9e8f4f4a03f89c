// Stroke-font labels on a real X server, probed in cells of blanks (whose
// glyphs draw nothing, so a cell shows its background): the cursor cell,
// reverse video, underlining, a lead byte before a blank, a far cursor
// scrolled into the last cell that fits, and cells left alone when a Set
// changes nothing in them.

#include <gtest/gtest.h>

#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcWin.h"
#include "vcXTestUtil.h"
#include "vcZb.h"
#include "vjLabel.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgStk.h"
#include "vgStkText.h"

#include "vsSearch.h"

#include <string>
#include <unistd.h>

namespace {

vcBrastile shellV;

}  // namespace

struct vjLabelX : vcUiX {
    vcWindow* w = nullptr;
    vcRegion* label = nullptr;
    int cw = 0;   // the width of a cell

    void SetUp() override {
        start(&shellV, "vjLabelXTest");
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[n > 0 ? n : 0] = '\0';
        vsSetexedir(exe);
        vjLabelInit();
        open();
        cw = int(vgStkWidth(vgStkLib(vgStkKanji), qxStrEncode(" "), 16, 16));
        ASSERT_GT(cw, 0);
    }
    // A label of `chars` characters' width, shown and drawn.
    void show(const char* text, long chars) {
        label = vcRegionCreate("k", vjLabelFacV, qxStringVT, reinterpret_cast<qxWord*>(&text),
                               "width", qxWord(chars), nullptr);
        w = showPlain(label);
    }
    void set(const std::string& text, const char* attributes, int cursor) {
        vjLabelSet(label, text.c_str(), attributes, cursor, 1);
        vcXSync(d);
    }
    // The basic colour of the middle of cell k (or a point dx into it).
    int cell(int k, int dx = -1, int y = 8) {
        vcXSync(d);
        return vcXColourOf(d, vcXPixelAt(d, vcWinDwindow(w), k * cw + (dx < 0 ? cw / 2 : dx), y),
                           false);
    }
};

TEST_F(vjLabelX, CursorReverseVideoAndUnderline) {
    show("", 6);
    set("    ", nullptr, 1);
    EXPECT_EQ(cell(1), 15);          // the cursor cell
    EXPECT_EQ(cell(0), 0);
    EXPECT_EQ(cell(2), 0);
    // Reverse colour 2; underlined colour 3; plain colour 1; reverse and
    // underlined colour 6 (index 14).
    const char attributes[] = {0x08 | 2, 0x10 | 3, 0x01, 0x08 | 0x10 | 6};
    set("    ", attributes, -1);
    EXPECT_EQ(cell(0), 2);
    EXPECT_EQ(cell(1), 0);
    EXPECT_EQ(cell(1, -1, 0), 4);    // the underline on the lower edge
    EXPECT_EQ(cell(2), 0);
    EXPECT_EQ(cell(2, -1, 0), 0);
    EXPECT_EQ(cell(3), 14);
    EXPECT_EQ(cell(3, -1, 0), 4);
}

// A glyph is drawn in the attribute's colour, or in colour 0 on it.
TEST_F(vjLabelX, GlyphsTakeTheAttributeColour) {
    show("", 6);
    auto inked = [&](int k, int colour) {
        int n = 0;
        for (int x = k * cw; x < (k + 1) * cw; x++) {
            for (int y = 0; y < 16; y++) n += cell(0, x, y) == colour;
        }
        return n;
    };
    const char plain[] = {0x03, 0x03};
    set("AA", plain, -1);
    EXPECT_GT(inked(0, 3), 5);
    EXPECT_GT(inked(0, 0), 100);
    const char reverse[] = {0x08 | 0x03, 0x03};
    set("AA", reverse, -1);
    EXPECT_GT(inked(0, 0), 5);
    EXPECT_GT(inked(0, 3), 100);
    EXPECT_GT(inked(1, 3), 5);
}

TEST_F(vjLabelX, ALeadByteBeforeABlankIsTwoCells) {
    show("", 6);
    set("\x81\x20", nullptr, 2);
    EXPECT_EQ(cell(1, 3), 0);        // the blank's cell
    EXPECT_EQ(cell(2, 3), 15);       // the cursor block after both
    EXPECT_NE(cell(3, 3), 15);
}

TEST_F(vjLabelX, AFarCursorIsInTheLastCellThatFits) {
    show("", 6);
    int width = vcRegionArea(label)->x2 - vcRegionArea(label)->x1 + 1;
    int fit = 0;
    while ((fit + 1) * cw + 16 <= width) fit++;   // the last cell's index
    set(std::string(20, ' '), nullptr, 15);
    EXPECT_EQ(cell(fit), 15);
    for (int k = 0; k < fit; k++) EXPECT_EQ(cell(k), 0) << k;
    // A cursor that cannot be shown starts the text at its first character.
    set(std::string(20, ' '), nullptr, 40);
    for (int k = 0; k <= fit; k++) EXPECT_EQ(cell(k), 0) << k;
}

TEST_F(vjLabelX, UnchangedCellsAreLeftAlone) {
    show("", 6);
    set("    ", nullptr, 3);
    vgDContext* gc = vcRegionGC(label);
    vgDColor(gc, 2);
    vgDPoint(gc, 3, 8);              // a marker in cell 0
    vcXSync(d);
    ASSERT_EQ(cell(0, 3), 2);
    set("    ", nullptr, 3);         // the same: nothing drawn
    EXPECT_EQ(cell(0, 3), 2);
    set("    ", nullptr, 2);         // cells 2 and 3 change, 0 and 1 stay
    EXPECT_EQ(cell(0, 3), 2);
    EXPECT_EQ(cell(2), 15);
    EXPECT_EQ(cell(3), 0);
    set("x   ", nullptr, 2);         // cell 0 changes
    EXPECT_NE(cell(0, 3), 2);
}
