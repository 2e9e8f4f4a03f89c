// Stroke text: placement, justification, advances, decoration lines, user
// space and measuring, against a line function that records segments.

#include "vgStkTestUtil.h"
#include "vgStkText.h"

#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<vgStkSeg> Segs;

// The square of the box font's code 3 drawn at (x, y), one unit per
// font unit.
Segs square(int x, int y) {
    return {{x, y, x + 2, y}, {x + 2, y, x + 2, y + 2}, {x + 2, y + 2, x, y + 2}, {x, y + 2, x, y}};
}

Segs join(const Segs& a, const Segs& b) {
    Segs out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A context over a fixture font, recording into segs.
struct Fixture {
    vgStkScratch dir;
    vgStkFontRec* box;
    vgStkFontRec* prop;
    Segs segs;
    vgStkContext* ctx;

    Fixture() {
        box = vgStkReadFile(dir.write("box.stk", vgStkBox300).c_str());
        prop = vgStkReadFile(dir.write("prop.stk", vgStkWidths500).c_str());
        ctx = vgStkCreateContext(vgStkRecord, &segs);
        vgStkFont(ctx, box);
    }
    ~Fixture() {
        vgStkDestroyContext(ctx);
        vgStkDestroyFont(box);
        vgStkDestroyFont(prop);
    }
    Segs draw(const char* text, int* x, int* y, int mode) {
        segs.clear();
        vgStkDrawText(ctx, text, x, y, mode);
        return segs;
    }
};

}  // namespace

TEST(vgStkText, RawPlacementAndJustification) {
    Fixture f;
    vgStkSize(f.ctx, 3, 3);
    int x = 10, y = 20;
    EXPECT_EQ(f.draw("\x03", &x, &y, 3), square(10, 20));
    EXPECT_EQ(x, 13);   // the pen after the character
    EXPECT_EQ(y, 20);
    x = 10, y = 20;
    EXPECT_EQ(f.draw("\x03", &x, &y, 0), square(10, 20));
    x = 10, y = 20;
    EXPECT_EQ(f.draw("\x03", &x, &y, 12), square(10, 20));   // above 9: no offset
    // Bottom right of a text of length 6, middle left of height 3.
    x = 10, y = 20;
    EXPECT_EQ(f.draw("\x03\x03", &x, &y, 9), join(square(4, 20), square(7, 20)));
    x = 10, y = 20;
    EXPECT_EQ(f.draw("\x03", &x, &y, 2), square(10, 19));
    x = 10, y = 20;
    EXPECT_EQ(f.draw("\x03\x03", &x, &y, 5), join(square(7, 19), square(10, 19)));
}

TEST(vgStkText, RotatedBottomRight) {
    Fixture f;
    vgStkSize(f.ctx, 100, 100);
    vgStkAngle(f.ctx, 90);
    int x = 500, y = 400;
    Segs s = f.draw("\x03", &x, &y, 9);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0][0], 500);   // the origin is (x, y - 100)
    EXPECT_EQ(s[0][1], 300);
    EXPECT_EQ(s[0][2], 500);   // the glyph's bottom runs upwards
    EXPECT_GT(s[0][3], 300);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 400);
}

TEST(vgStkText, FixedPitchAdvance) {
    Fixture f;
    int x = 0, y = 0;
    // A fresh context has no advance: every character at one place.
    Segs s = f.draw("\x03\x03", &x, &y, 3);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(Segs(s.begin(), s.begin() + 4), Segs(s.begin() + 4, s.end()));
    EXPECT_EQ(x, 0);
    vgStkSize(f.ctx, 3, 3);
    x = 0, y = 0;
    // A code beyond the font draws nothing; the pen still advances.
    EXPECT_EQ(f.draw("\x03\xc8\x03", &x, &y, 3), join(square(0, 0), square(6, 0)));
    EXPECT_EQ(x, 9);
}

TEST(vgStkText, ProportionalAdvance) {
    Fixture f;
    vgStkFont(f.ctx, f.prop);
    vgStkSize(f.ctx, 5, 5);   // one unit per font unit: font height 5
    int x = 0, y = 0;
    Segs want = {{0, 0, 4, 0}, {4, 0, 4, 4}, {10, 0, 14, 0}};
    EXPECT_EQ(f.draw("\x01\x02\x01", &x, &y, 3), want);
    EXPECT_EQ(x, 14);
    x = 0, y = 0;
    EXPECT_EQ(f.draw("\x01\x05\x01", &x, &y, 3), Segs({{0, 0, 4, 0}, {4, 0, 8, 0}}));
    EXPECT_EQ(x, 8);   // a code beyond a proportional font advances by 0

    int w = 0, h = 0;
    vgStkRawSize(f.prop, "\x01\x02\x01", &w, &h);
    EXPECT_EQ(w, 14);
    EXPECT_EQ(h, 5);
    vgStkRawSize(f.box, "\x03\x03", &w, &h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(vgStkWidth(f.prop, "\x01\x02", 0, 10), 20.0);   // (4 + 6) * 10 / 5
    EXPECT_EQ(vgStkWidth(f.box, "\x03\x03\x03", 7, 10), 21.0);
}

TEST(vgStkText, DecorationLines) {
    Fixture f;
    vgStkSize(f.ctx, 3, 3);
    int x = 10, y = 20;
    Segs s = f.draw("\x03", &x, &y, 3 | vgStkModeTopLine | vgStkModeBaseLine);
    Segs want = join({{10, 23, 13, 23}, {10, 20, 13, 20}}, square(10, 20));
    EXPECT_EQ(s, want);
    x = 10, y = 20;
    s = f.draw("\x03", &x, &y, 9 | vgStkModeBaseLine);
    EXPECT_EQ(s, join({{7, 20, 10, 20}}, square(7, 20)));
}

TEST(vgStkText, UserSpace) {
    Fixture f;
    vgStkSize(f.ctx, 3, 3);
    vgStkUserspace(f.ctx, 1);
    vgStkReframe(f.ctx, 2.0, 100.0, 2.0, 50.0);
    int x = 1, y = 1;
    Segs s = f.draw("\x03", &x, &y, 3);
    Segs want = {{102, 52, 106, 52}, {106, 52, 106, 56}, {106, 56, 102, 56}, {102, 56, 102, 52}};
    EXPECT_EQ(s, want);
    EXPECT_EQ(x, 4);   // the pen in user units
    EXPECT_EQ(y, 1);
    vgStkRaw(f.ctx);   // back to device units at the font's cell
    x = 1, y = 1;
    EXPECT_EQ(f.draw("\x03", &x, &y, 3), square(1, 1));
}

TEST(vgStkText, Symbols) {
    Fixture f;
    vgStkSize(f.ctx, 3, 3);
    f.segs.clear();
    vgStkDrawSymbol(f.ctx, 0, 5, 5, 3);
    vgStkDrawSymbol(f.ctx, 4, 5, 5, 3);
    vgStkDrawSymbol(f.ctx, -1, 5, 5, 3);
    EXPECT_TRUE(f.segs.empty());
    vgStkDrawSymbol(f.ctx, 3, 5, 5, 3);
    EXPECT_EQ(f.segs, square(5, 5));
    f.segs.clear();
    vgStkDrawSymbol(f.ctx, 3, 5, 5, 7);   // top right: the character width as length
    EXPECT_EQ(f.segs, square(2, 2));
}

TEST(vgStkText, FrameAndBox) {
    Fixture f;
    int k[8];
    vgStkFrame(f.prop, 0, 5, 0, 10, "\x01\x02", 50, 60, k);
    EXPECT_EQ(std::vector<int>(k, k + 8), std::vector<int>({40, 55, 40, 65, 60, 65, 60, 55}));
    vgRect r;
    vgStkMbb(f.prop, 90, 9, 0, 10, "\x01\x02", 50, 60, &r);
    EXPECT_EQ(r.x1, 40);
    EXPECT_EQ(r.y1, 40);
    EXPECT_EQ(r.x2, 50);
    EXPECT_EQ(r.y2, 60);
    vgStkMbb(f.box, 0, 3, 4, 9, "\x03\x03", 0, 0, &r);
    EXPECT_EQ(r.x2, 8);
    EXPECT_EQ(r.y2, 9);

    int best = -1;
    vgStkFont(f.ctx, f.prop);
    EXPECT_EQ(vgMatchMbb(f.ctx, "\x01\x02", 0, 0, 1, 50, &best), 1);
    EXPECT_EQ(best, 1);
    // Lengths 2 * h for "\x01\x02": from 30 down, 12 is closest to 24.
    EXPECT_EQ(vgMatchMbb(f.ctx, "\x01\x02", 0, 0, 30, 24, &best), 12);
    EXPECT_EQ(best, 12);
    EXPECT_EQ(f.ctx->charHeight, 11);   // the last height tried
}

TEST(vgStkText, WideCodes) {
    // A font of more than 256 characters reads its strings as "K1:" text.
    vgStkScratch dir;
    std::string text = "300 0 0 10 1667\n";
    for (int i = 0; i < 1666; i++) text += i == 65 ? "5 m 0 0 d 2 0 d 2 2 d 0 2 d 0 0\n" : "0\n";
    text += "5 m 0 0 d 2 0 d 2 2 d 0 2 d 0 0\n";
    vgStkFontRec* font = vgStkReadFile(dir.write("wide.stk", text).c_str());
    Segs segs;
    vgStkContext* ctx = vgStkCreateContext(vgStkRecord, &segs);
    vgStkFont(ctx, font);
    vgStkSize(ctx, 3, 3);
    int x = 0, y = 0;
    vgStkDrawText(ctx, qxStrEncode("A\x88\x9f\x88\xa0"), &x, &y, 3);
    EXPECT_EQ(segs, join(square(0, 0), square(3, 0)));   // 1667 is beyond the font
    EXPECT_EQ(x, 9);
    EXPECT_EQ(vgStkWidth(font, qxStrEncode("A\x88\x9f"), 3, 3), 6.0);
    vgStkDestroyContext(ctx);
    vgStkDestroyFont(font);
}
