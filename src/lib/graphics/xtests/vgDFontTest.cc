// vgDFontTest.cc -- device text and fonts: the font preferences and the
// fallback chain seen through vgdrive, and in the test's own process the
// loading seam, the descent rule, text boxes and pixels read back.

#include <gtest/gtest.h>

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgDWindow.h"
#include "vgDriveUtil.h"
#include "vgDWinFixture.h"
#include "vgSize.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {


// The search restarts one byte past each match, so overlapping matches are each counted.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace

TEST(DriveFont, DefaultNamesFollowTheResolution) {
    struct Case {
        const char* dpi;
        const char* six;
        const char* seventeen;
    } cases[] = {
        {"75", "*adobe-helvetica*-bold-r-normal-*-14-*-p-*", "*adobe-courier*-medium-r-normal-*-12-*-m-*"},
        {"100", "*adobe-helvetica*-bold-r-normal-*-17-*-p-*", "*adobe-courier*-medium-r-normal-*-14-*-m-*"},
    };
    for (const Case& k : cases) {
        // The output is searched for each font id's pattern. The pixel size changes with the
        // resolution: 75 gives 14 for id 6, and 100 gives 17.
        std::string out = vgOnServer({"--dpi", k.dpi}, "printf 'fontname 6\\nfontname 17\\nfontname 31\\n' | $D");
        EXPECT_NE(out.find(std::string("fontname 6 ") + k.six), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("fontname 17 ") + k.seventeen), std::string::npos) << out;
    }
    // The family and size preferences shape the defaults; a font id's own
    // preference replaces its name.
    std::string out = vgOnServer({"--dpi", "75"}, "printf 'fontname 31\\nfontname 0\\n' | "
                                                "$D -x.fixed misc-fixed -x.largesize 24 -x.tiny 5x7");
    // -x.fixed changes the family and -x.largesize the size within id 31's pattern. -x.tiny
    // replaces id 0's name outright.
    EXPECT_NE(out.find("fontname 31 *misc-fixed*-bold-o-normal-*-24-*-m-*"), std::string::npos) << out;
    EXPECT_NE(out.find("fontname 0 5x7"), std::string::npos) << out;
}

TEST(DriveFont, TwoBadNamesExplainOnceAndWarnTwice) {
    std::string out = vgOnServer({}, "printf 'win A 200 100\\nfont A 1\\nfont A 2\\nfont A 1\\nsync\\n' | "
                                   "$D -x.medium nosuch -x.small nosuch2");
    EXPECT_EQ(count(out, "Warning: There is a font problem with the X Server.  A required font is\n"), 1u) << out;
    EXPECT_EQ(count(out, "\n    x.smallf 8x13\n\nYou only need to remap the fonts indicated below:\n"), 1u);
    EXPECT_EQ(count(out, "Warning: Font medium is mapped to invalid X font: nosuch\n"), 1u) << out;
    EXPECT_EQ(count(out, "Warning: Font small is mapped to invalid X font: nosuch2\n"), 1u) << out;
    // Only two "Warning: Font " lines appear in total, so using font 1 a second time adds no
    // warning. "synced" shows the process kept running afterwards.
    EXPECT_EQ(count(out, "Warning: Font "), 2u) << out;
    EXPECT_NE(out.find("synced"), std::string::npos) << out;
}

namespace {

using vgDText = vgDWinFixture;

// Every name the loader hook is asked for is recorded here, in order.
std::vector<std::string> asked;

}  // namespace

TEST_F(vgDText, ABadNameFallsBackByItsSizeAndWeight) {
    open({"-x.smallbif", "nosuch-font-name"});
    vgD_FontLoaderV = [](Display* dpy, const char* name) {
        asked.push_back(name);
        return XLoadQueryFont(dpy, name);
    };
    asked.clear();
    vgDFont(c, 29);
    // Loading the bad smallbif name fails, so 7x13bold is asked for next.
    EXPECT_EQ(asked, (std::vector<std::string>{"nosuch-font-name", "7x13bold"}));
    // Loaded once: a second use asks nothing.
    vgDFont(c, 29);
    vgDFontInfo(d, 29, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(vgDText, WithoutEvenFixedTheProcessEnds) {
    // With the threadsafe style, gtest runs the death test in a freshly started copy of the test
    // binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            open();
            vgD_FontLoaderV = [](Display*, const char*) { return static_cast<XFontStruct*>(nullptr); };
            vgDFont(c, 3);
        },
        ::testing::ExitedWithCode(1), "Unable to find last-gasp font 'fixed'\n");
}

TEST_F(vgDText, TheLineHeightHoldsAnUnderscore) {
    open({"-x.large", "fixed"});
    // A font that declares no descent below its baseline.
    vgD_FontLoaderV = [](Display* dpy, const char* name) {
        XFontStruct* f = XLoadQueryFont(dpy, name);
        // Zeroing the descent makes the font claim nothing below its baseline.
        if (f != nullptr) f->descent = 0;
        return f;
    };
    XFontStruct* plain = XLoadQueryFont(d->dpy, "fixed");
    ASSERT_NE(plain, nullptr);
    int dir, a, under;
    XCharStruct overall;
    XTextExtents(plain, "_", 1, &dir, &a, &under, &overall);
    ASSERT_GT(overall.descent, 0);
    int height = 0, ascent = 0, descent = 0, th = 0;
    vgDFontInfo(d, vgFontLarge, nullptr, &height, &ascent, &descent);
    vgDTextSize(d, vgFontLarge, "x_x", nullptr, &th);
    // The reported descent is taken from the underscore's own descent, so the height is the font's
    // ascent plus that descent, and text height matches it.
    EXPECT_EQ(descent, overall.descent);
    EXPECT_EQ(height, plain->ascent + overall.descent);
    EXPECT_EQ(th, height);

    // The underscore's lowest row is inside the box: its baseline row is
    // y + descent - 1.
    vgDFont(c, vgFontLarge);
    vgDColor(c, 0);
    int x = 20, y = 30;
    vgDDrawText(c, "_", x, y);
    // The background colour is sampled at the top row of the text box, one pixel in from its left
    // edge.
    unsigned long bg = at(x + 1, y + height - 1);
    int lowest = -1;
    // Rows are device y, so the scan moves upward from three rows below y and stops at the first
    // row that differs from the background.
    for (int row = y - 3; row < y + height; row++) {
        if (at(x + 2, row) != bg) {
            lowest = row;
            break;
        }
    }
    // Since descent equals the underscore's descent, the expected row is y itself, the bottom row
    // of the box.
    EXPECT_EQ(lowest, y + descent - overall.descent) << "the underscore sits at the box's bottom";
    XFreeFont(d->dpy, plain);
}

TEST_F(vgDText, ExtentsAndTheBoxUnderReplaceAndXor) {
    open();
    int height = 0, ascent = 0, descent = 0, width = 0;
    vgDFontInfo(d, vgFontMedium, nullptr, &height, &ascent, &descent);
    vgRect r;
    vgDTextExtents(c, "", 50, 40, &r);
    // For the empty string, the box runs from x 49 to 50 and from y 40 up through ascent + descent
    // rows.
    EXPECT_EQ(r.x1, 49);
    EXPECT_EQ(r.y1, 40);
    EXPECT_EQ(r.x2, 50);
    EXPECT_EQ(r.y2, 40 + ascent + descent - 1);
    vgDTextSize(d, vgFontMedium, "..", &width, nullptr);
    vgDTextExtents(c, "..", 50, 40, &r);
    EXPECT_EQ(r.x2, 50 + width - 1);
    // Two dots measure twice the width of one dot, and the box's right edge is 50 + width - 1.
    EXPECT_EQ(width, 2 * vgDCharWidth(d, vgFontMedium, '.'));

    // Dots leave the top row of their box clear: Xor keeps the red
    // painted there, Replace erases it to the background.
    vgDColor(c, 4);
    vgRect area;
    vgSetRect(&area, 0, 0, W - 1, H - 1);
    vgDFillRect(c, &area);
    unsigned long red = at(5, 5);
    vgDColor(c, 0);
    vgDRasterop(c, vgRopXor);
    vgDDrawText(c, "..", 50, 40);
    // Drawing colour 0 with Xor leaves the top row of the box red.
    EXPECT_EQ(at(50, 40 + height - 1), red);
    EXPECT_EQ(at(50 + width - 1, 40 + height - 1), red);
    vgDRasterop(c, vgRopReplace);
    vgDDrawText(c, "..", 50, 40);
    // Drawing with Replace sets that top row to pixel(20), the background.
    EXPECT_EQ(at(50, 40 + height - 1), vgD_Pixel(d, 20));
    EXPECT_EQ(at(50 + width - 1, 40 + height - 1), vgD_Pixel(d, 20));
    // The pixel just right of the box and the pixel just above it stay red.
    EXPECT_EQ(at(50 + width, 40 + height - 1), red);    // just outside the box
    EXPECT_EQ(at(50, 40 + height), red);
}
