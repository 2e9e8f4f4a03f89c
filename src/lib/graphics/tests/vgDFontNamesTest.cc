// vgDFontNamesTest.cc -- the font ids' names: the bits of an id spelled
// out (size, then "b", "i", "f"), which are also the preference names.

#include <gtest/gtest.h>

#include "vgDFont.h"

#include <string>

TEST(vgDFont, NamesSpellTheBitsOfTheId) {
    const auto* p = static_cast<const qxTypeEnumParams*>(vgFontVT->params);
    ASSERT_EQ(p->count, 32);
    static const char* const sizes[] = {"tiny", "small", "medium", "large"};
    for (int id = 0; id < 32; id++) {
        std::string name = std::string(sizes[id & 3]) + ((id & vgFontBold) ? "b" : "") +
                           ((id & vgFontItalic) ? "i" : "") + ((id & vgFontFixed) ? "f" : "");
        EXPECT_EQ(p->names[id], name) << id;
    }
    EXPECT_STREQ(p->names[29], "smallbif");
    EXPECT_STREQ(vgFontVT->name, "vgFontVT");
}
