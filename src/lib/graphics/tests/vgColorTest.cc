// vgColorTest.cc -- the colour rules that need no server: HSV both ways,
// the light decoration shade, and the scan of the shared colour-map text.

#include <gtest/gtest.h>

#include "vgColor.h"
#include "vgDContext.h"

#include <string>

TEST(VgColor, HsvBothWays) {
    struct Case {
        double r, g, b, h, s, v;
    } cases[] = {
        {1, 0, 0, 0, 1, 1},     {0, 0, 1, 240, 1, 1},  {0, 1, 0, 120, 1, 1},
        {1, 0, 1, 300, 1, 1},   {0.5, 0.25, 0.25, 0, 0.5, 0.5},
    };
    for (const Case& k : cases) {
        double h, s, v, r, g, b;
        vgColorRgbToHsv(k.r, k.g, k.b, &h, &s, &v);
        EXPECT_NEAR(h, k.h, 1e-9);
        EXPECT_NEAR(s, k.s, 1e-9);
        EXPECT_NEAR(v, k.v, 1e-9);
        vgColorHsvToRgb(k.h, k.s, k.v, &r, &g, &b);
        EXPECT_NEAR(r, k.r, 1e-9);
        EXPECT_NEAR(g, k.g, 1e-9);
        EXPECT_NEAR(b, k.b, 1e-9);
    }
    double h, s, v, r, g, b;
    vgColorRgbToHsv(0.3, 0.3, 0.3, &h, &s, &v);   // grey: hue undefined
    EXPECT_EQ(h, -1);
    EXPECT_EQ(s, 0);
    vgColorRgbToHsv(0, 0, 0, &h, &s, &v);
    EXPECT_EQ(s, 0);
    vgColorHsvToRgb(360, 1, 1, &r, &g, &b);      // 360 counts as 0
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 0);
    vgColorHsvToRgb(-1, 0, 0.25, &r, &g, &b);    // no saturation: grey of the value
    EXPECT_EQ(g, 0.25);
}

// vgDX_ScanColorMap returns how many items it read: the colour map and plane mask, then 16 pixels,
// so 18 in all. The expectations show the first two read as hex ("2a" is 0x2a) and the pixels read
// as decimal ("80" is 80).
TEST(VgColor, TheSharedMapTextScansOnlyAsEighteenItems) {
    vgDColorMapText m;
    std::string shared = "2a f0 80 81 82 83 84 85 86 87 88 89 90 91 92 93 94 95";
    // The length passed here counts the terminating zero.
    ASSERT_EQ(vgDX_ScanColorMap(shared.c_str(), shared.size() + 1, &m), 18);
    EXPECT_EQ(m.colormap, 0x2au);
    EXPECT_EQ(m.planeMask, 0xf0u);
    EXPECT_EQ(m.pixels[0], 80u);
    EXPECT_EQ(m.pixels[15], 95u);
    char text[VGD_COLOR_MAP_MAX];
    int length = 0;
    // Formatting the scanned record gives back the exact text it came from, so scan and format are
    // inverse on a full map.
    vgDX_FormatColorMap(&m, text, sizeof text, &length);
    EXPECT_EQ(std::string(text), shared);
    EXPECT_EQ(length, static_cast<int>(shared.size()) + 1);   // the zero counts

    // Each case gives the number of items read before the scan stops. "zz" is not a number, so
    // that case stops at 0 items. In "1 2 x", "x" ends the scan after 2 items. Seventeen values
    // give 17.
    struct Case {
        std::string text;
        int items;
    } cases[] = {
        {"2a f0 80 81 82 83 84 85 86 87 88 89 90 91 92 93 94", 17},
        {"", 0},
        {"zz 1 2", 0},
        {"1 2 x", 2},
        {std::string(3000, ' ') + shared, 0},   // beyond the 2048 bytes read
    };
    // Here the length excludes the terminating zero.
    for (const Case& k : cases) {
        EXPECT_EQ(vgDX_ScanColorMap(k.text.data(), k.text.size(), &m), k.items) << k.text.substr(0, 40);
    }
    // Not terminated: the copy is.
    char raw[4] = {'1', ' ', '2', '3'};
    // Only 3 of the 4 bytes are in range, so the scan sees "1 2" and the plane mask is 2, not
    // 0x23.
    EXPECT_EQ(vgDX_ScanColorMap(raw, 3, &m), 2);
    EXPECT_EQ(m.planeMask, 2u);
}

TEST(VgColor, EnumerationNames) {
    EXPECT_STREQ(vgAllColorVT->name, "vgAllColorVT");
    // Reads the i-th name from an enumeration type's parameter block.
    auto names = [](qxTypespec* t, int i) {
        return std::string(static_cast<const qxTypeEnumParams*>(t->params)->names[i]);
    };
    // The full colour set has 22 names and the plain colour set has 16.
    EXPECT_EQ(static_cast<const qxTypeEnumParams*>(vgAllColorVT->params)->count, 22);
    EXPECT_EQ(static_cast<const qxTypeEnumParams*>(vgColorVT->params)->count, 16);
    EXPECT_EQ(names(vgAllColorVT, 7), "LightGrey");
    EXPECT_EQ(names(vgAllColorVT, 21), "Foreground");
    EXPECT_EQ(names(vgRasteropVT, 4), "Nrep");
    EXPECT_EQ(names(vgFillVT, 15), "Grey04");
    EXPECT_EQ(names(vgLinePatternVT, 7), "MedDash");
    EXPECT_EQ(names(vgLineCapVT, 3), "NotLast");
    EXPECT_EQ(names(vgLineJoinVT, 2), "Bevel");
}
