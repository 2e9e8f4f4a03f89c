// vspDevInfoTest.cc -- the word tables and the operations on a device
// description.

#include "vspDevInfo.h"

#include "vspTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Tests the word tables and the operations on one description record: lookups by exact word and by
// beginning, setters that upper-case their word, sorting of paper and font names, custom sizes and
// margins, and reading the scale from placer options. Before each test the fixture resets the
// record, sets 100 dots per inch and 4 dots per millimetre on both axes, so that sizes given in
// inches or millimetres become round dot counts, and makes place 0 the chosen paper. Several
// operations read or change the globals vspDefPaperIndex, vspDefFontIndex, vspLastFontIndex and
// vspDvScale, so tests set these before calling and check them afterwards.
struct vspDevTables : ::testing::Test {
    std::unique_ptr<vspDevInfo> dev{new vspDevInfo};
    void SetUp() override {
        vspTestWords();
        vsp_init_dev_info(dev.get());
        dev->dotsPerInchX = dev->dotsPerInchY = 100;
        dev->dotsPerMmX = dev->dotsPerMmY = 4;
        vspDefPaperIndex = 0;
    }
    // strcpy has no bound, so the names passed must fit the paper name field.
    void addPaper(int i, const char* name, vspRect area, vspRect sheet) {
        strcpy(dev->papers[i].name, name);
        dev->papers[i].area = area;
        dev->papers[i].sheet = sheet;
    }
};

void expectRect(const vspRect& r, double x0, double y0, double x1, double y1) {
    EXPECT_DOUBLE_EQ(r.x0, x0);
    EXPECT_DOUBLE_EQ(r.y0, y0);
    EXPECT_DOUBLE_EQ(r.x1, x1);
    EXPECT_DOUBLE_EQ(r.y1, y1);
}

TEST_F(vspDevTables, WordTablesHoldTheirCountsAndDistinctWords) {
    struct {
        vspWord* table;
        int count, expected;
    } tables[] = {{vspKeyWords, vspKeyWordsSz, 49},      {vspHandshakeWords, vspHandshakeWordsSz, 5},
                  {vspDevWords, vspDevWordsSz, 60},      {vspTypeWords, vspTypeWordsSz, 4},
                  {vspPlatformWords, vspPlatformWordsSz, 4}, {vspBoolWords, vspBoolWordsSz, 2},
                  {vspYesNoWords, vspYesNoWordsSz, 2},   {vspOnOffWords, vspOnOffWordsSz, 2},
                  {vspCapWords, vspCapWordsSz, 23},      {vspPortWords, vspPortWordsSz, 4},
                  {meta_words, meta_wordsSz, 21},        {pcnt_words, pcnt_wordsSz, 5},
                  {vspWords, vspWordsSz, 39}};
    for (const auto& t : tables) {
        ASSERT_EQ(t.count, t.expected);
        for (int i = 0; i < t.count; i++) {
            ASSERT_NE(t.table[i].word, nullptr);
            // No word may hold brackets, blanks or tabs; each is a single token.
            EXPECT_EQ(std::string(t.table[i].word).find_first_of("[] \t"), std::string::npos)
                << t.table[i].word;
            for (int j = 0; j < i; j++) EXPECT_STRNE(t.table[i].word, t.table[j].word);
        }
    }
    // The words other parts of the system depend on.
    EXPECT_EQ(vsp_wrd_fndconst(vspDevWords, vspDevWordsSz, "META"), 51);
    EXPECT_STREQ(vsp_wrd_fndword(vspWords, vspWordsSz, 11), "CUSTOM");
    EXPECT_EQ(vsp_wrd_fndconst(vspKeyWords, vspKeyWordsSz, "HANDSHAKE"), 23);
    EXPECT_EQ(vsp_wrd_fndconst(vspCapWords, vspCapWordsSz, "RASTERIMAGE"), 23);
    // Settings words match by prefix: the first three letters tell them apart.
    for (int i = 0; i < vspWordsSz; i++) {
        std::string three(vspWords[i].word, 3);
        EXPECT_EQ(vsp_wrd_prtfndconst(vspWords, vspWordsSz, three.c_str()), vspWords[i].constant)
            << three;
    }
}

TEST_F(vspDevTables, LookupsByExactWordAndByBeginning) {
    struct {
        const vspWord* table;
        int count;
        const char* word;
        int exact, prefix;
    } cases[] = {
        {vspDevWords, vspDevWordsSz, "META", 51, 51},
        {vspDevWords, vspDevWordsSz, "meta", -1, -1},       // case counts
        {vspKeyWords, vspKeyWordsSz, "MAP", -1, -2},        // MAP1 and MAP2
        {vspKeyWords, vspKeyWordsSz, "MAP2", 38, 38},
        {vspWords, vspWordsSz, "SC", -1, 4},                // the scale word alone
        {vspWords, vspWordsSz, "CO", -1, -2},               // CORNER, COLORMODE
        {vspWords, vspWordsSz, "XYZ", -1, -1},
        {vspWords, 0, "SCALE", -1, -1},                      // no entries
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vsp_wrd_fndconst(c.table, c.count, c.word), c.exact) << c.word;
        EXPECT_EQ(vsp_wrd_prtfndconst(c.table, c.count, c.word), c.prefix) << c.word;
    }
    EXPECT_STREQ(vsp_wrd_fndword(vspHandshakeWords, vspHandshakeWordsSz, 16), "POLLED");
    // 3 is 1 | 2, not one word's constant, so there is no word to return.
    EXPECT_EQ(vsp_wrd_fndword(vspHandshakeWords, vspHandshakeWordsSz, 3), nullptr);
}

TEST_F(vspDevTables, SettersUpperCaseTheirWord) {
    dev->handshakes = 1 | 2;
    dev->handshake = 1;
    // "enqack" is upper-cased and found in the set, so it comes into force. "nosuch" leaves the
    // choice as it was.
    vsp_dv_set_hs(dev.get(), "enqack");
    EXPECT_EQ(dev->handshake, 2);
    vsp_dv_set_hs(dev.get(), "nosuch");
    EXPECT_EQ(dev->handshake, 2);
    char out[256];
    vsp_dv_get_hs(dev.get(), out);
    EXPECT_STREQ(out, "ENQACK XONXOFF ");

    // Place 0 holds the word in force; setting NOARC swaps the two places.
    int32_t group[2] = {1, 2};   // ARC in force, NOARC beside it
    vsp_dv_set_gph(group, 2, "noarc");
    EXPECT_EQ(group[0], 2);
    EXPECT_EQ(group[1], 1);
    vsp_dv_set_gph(group, 2, "text");   // not of this group: nothing
    EXPECT_EQ(group[0], 2);
    vsp_dv_get_gph(group, 2, out);
    EXPECT_STREQ(out, "NOARC ARC ");
    int32_t one[2] = {5, 0};
    vsp_dv_get_gph(one, 2, out);
    // The 0 in place 1 is not written; only CIRCLE appears.
    EXPECT_STREQ(out, "CIRCLE ");
}

TEST_F(vspDevTables, PaperSortKeepsTheFirstChosen) {
    addPaper(0, "A4", {}, {});
    addPaper(1, "a3", {}, {});
    addPaper(2, "A0", {}, {});
    addPaper(3, "b", {}, {});
    // Sorting ignores case, and the chosen index follows its name: A4 moves from place 0 to place
    // 2.
    vsp_sort_paper_names(dev.get());
    EXPECT_STREQ(dev->papers[0].name, "A0");
    EXPECT_STREQ(dev->papers[1].name, "a3");
    EXPECT_STREQ(dev->papers[2].name, "A4");
    EXPECT_STREQ(dev->papers[3].name, "b");
    EXPECT_EQ(vspDefPaperIndex, 2);

    char list[256];
    EXPECT_TRUE(vsp_dv_paper_def(dev.get(), list));
    EXPECT_STREQ(list, "A0 a3 A4 b ");
    int index = -1;
    // The match ignores case. On a miss the index gives the first empty place, 4.
    EXPECT_TRUE(vsp_dv_valid_paper(dev.get(), "A3", &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(vsp_dv_valid_paper(dev.get(), "C", &index));
    EXPECT_EQ(index, 4);   // the first free place
    EXPECT_TRUE(vsp_dv_set_paper(dev.get(), "B"));
    EXPECT_EQ(vspDefPaperIndex, 3);
    // An unknown name leaves the choice.
    EXPECT_FALSE(vsp_dv_set_paper(dev.get(), "C"));
    EXPECT_EQ(vspDefPaperIndex, 3);
}

TEST_F(vspDevTables, FontSortAndChoice) {
    strcpy(dev->fonts[0], "ZETA");
    strcpy(dev->fonts[1], "alpha");
    strcpy(dev->fonts[2], "Mid");
    vspLastFontIndex = 3;
    // The sort ignores case; the chosen font, ZETA at place 0, follows its name to place 2.
    vsp_sort_font_names(dev.get());
    EXPECT_STREQ(dev->fonts[0], "alpha");
    EXPECT_EQ(vspDefFontIndex, 2);
    char out[256];
    vsp_dv_get_fnt(dev.get(), out);
    EXPECT_STREQ(out, "ZETA");
    EXPECT_TRUE(vsp_dv_set_fnt(dev.get(), "mid"));
    EXPECT_EQ(vspDefFontIndex, 1);
    EXPECT_FALSE(vsp_dv_set_fnt(dev.get(), "none"));
    EXPECT_EQ(vspDefFontIndex, 1);
}

TEST_F(vspDevTables, NoCustomSizeWithoutCustomMax) {
    char out[256] = "unchanged";
    // After a reset there is no custom maximum, so both calls fail and out is left untouched.
    EXPECT_FALSE(vsp_dv_ok_zsize(dev.get(), 5, 5, 0));
    EXPECT_FALSE(vsp_dv_gt_znme(dev.get(), out));
    EXPECT_STREQ(out, "unchanged");

    dev->customMin = {0, 0, 100, 100};
    // At 100 dots per inch the custom size may run from 1 x 1 to 10 x 20 inches.
    dev->customMax = {0, 0, 1000, 2000};
    EXPECT_TRUE(vsp_dv_gt_znme(dev.get(), out));
    EXPECT_STREQ(out, "CUSTOM");
    EXPECT_TRUE(vsp_dv_ok_zsize(dev.get(), 10, 20, 0));    // exactly the largest
    EXPECT_FALSE(vsp_dv_ok_zsize(dev.get(), 10.5, 5, 0));
    EXPECT_FALSE(vsp_dv_ok_zsize(dev.get(), 0.5, 5, 0));   // below the smallest
    // 200 x 400 mm at 4 dots per mm is 800 x 1600 dots, within 1000 x 2000.
    EXPECT_TRUE(vsp_dv_ok_zsize(dev.get(), 200, 400, 1));  // 4 dots per mm
    dev->customMax = {0, -1.0, 1000, -1.0};                // no height limit
    // 8 inches is 800 dots against the 1000-dot width; the height of 99 inches has no limit.
    EXPECT_TRUE(vsp_dv_ok_zsize(dev.get(), 8, 99, 0));
    // Margins against the size last checked: 800 x 9900 dots.
    EXPECT_TRUE(vsp_dv_ok_zmrg(dev.get(), 3, 4.9, 50, 60, 0));
    // This call differs only in raising 4.9 to 5: 3 + 5 inches fills the whole 800-dot width and
    // is refused.
    EXPECT_FALSE(vsp_dv_ok_zmrg(dev.get(), 3, 5, 0, 0, 0));
    EXPECT_FALSE(vsp_dv_ok_zmrg(dev.get(), -1, 0, 0, 0, 0));
}

TEST_F(vspDevTables, CustomPaperLaidOutByModel) {
    // 8.5 x 11 inches at 100 dots; margins left 1, right 0.25, bottom 1, top 0.75.
    struct {
        int model;
        vspRect area, sheet;
    } cases[] = {
        {1, {100, 100, 825, 1025}, {0, 0, 850, 1100}},
        {3, {-362.5, -462.5, 362.5, 462.5}, {-462.5, -562.5, 387.5, 537.5}},
        {57, {50, 0, 775, 925}, {-50, -100, 800, 1000}},
        {51, {0, 0, 725, 925}, {-100, -100, 750, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        vsp_init_sheets(dev->papers);
        dev->device = c.model;
        ASSERT_TRUE(vsp_dv_st_znme(dev.get(), "CUSTOM"));
        ASSERT_TRUE(vsp_dv_st_zsize(dev.get(), 8.5, 11, 0));
        ASSERT_TRUE(vsp_dv_st_zmrg(dev.get(), 1, 0.25, 1, 0.75, 0));
        expectRect(dev->papers[0].area, c.area.x0, c.area.y0, c.area.x1, c.area.y1);
        expectRect(dev->papers[0].sheet, c.sheet.x0, c.sheet.y0, c.sheet.x1, c.sheet.y1);
        char out[256];
        // The lookup takes "custom" in lower case, and values are written with two decimals.
        ASSERT_TRUE(vsp_dv_gt_zsize(dev.get(), "custom", out, 0));
        EXPECT_STREQ(out, "8.50 11.00");
        ASSERT_TRUE(vsp_dv_gt_zmrg(dev.get(), "CUSTOM", out, 0));
        EXPECT_STREQ(out, "1.00 0.25 1.00 0.75");
    }
}

TEST_F(vspDevTables, MarginsOfTheChosenPaper) {
    // Area starting at 0 keeps its origin and moves the sheet; any other
    // keeps the sheet.
    addPaper(0, "A", {0, 0, 800, 1000}, {-10, -20, 840, 1080});
    addPaper(1, "B", {10, 10, 840, 1090}, {0, 0, 850, 1100});
    vspDefPaperIndex = 0;
    // 0.5, 0.25, 0.4 and 0.3 inches are 50, 25, 40 and 30 dots. The area keeps its origin and
    // becomes 850 - 75 by 1100 - 70, that is 775 x 1030; the sheet moves to -50, -40, 800, 1060.
    vsp_dv_setmarg(0, 0.5, 0.25, 0.4, 0.3, dev.get());
    expectRect(dev->papers[0].sheet, -50, -40, 800, 1060);
    expectRect(dev->papers[0].area, 0, 0, 775, 1030);
    char out[256];
    EXPECT_TRUE(vsp_dv_getmarg(0, dev.get(), out));
    EXPECT_STREQ(out, "0.50 0.25 0.40 0.30");

    vspDefPaperIndex = 1;
    // 12.5, 25, 10 and 7.5 mm are 50, 100, 40 and 30 dots. The sheet stays where it is, and the
    // area becomes 50, 40, 850 - 100, 1100 - 30.
    vsp_dv_setmarg(1, 12.5, 25, 10, 7.5, dev.get());   // millimetres, 4 dots each
    expectRect(dev->papers[1].sheet, 0, 0, 850, 1100);
    expectRect(dev->papers[1].area, 50, 40, 750, 1070);
    // The margins default describes the chosen paper, not the second place.
    vspDefPaperIndex = 0;
    // Paper A's margins of 50, 25, 40 and 30 dots, divided by 4, give 12.50, 6.25, 10.00 and 7.50
    // millimetres.
    EXPECT_TRUE(vsp_dv_getmarg(1, dev.get(), out));
    EXPECT_STREQ(out, "12.50 6.25 10.00 7.50");
}

TEST_F(vspDevTables, FullPaperListRefusesNewNames) {
    for (int i = 0; i < VSP_PAPERS; i++) {
        std::string name = "P" + std::to_string(i);
        addPaper(i, name.c_str(), {0, 0, 1, 1}, {0, 0, 1, 1});
    }
    vspRect area = {5, 5, 6, 6};
    vspDefPaperIndex = 3;
    EXPECT_FALSE(vsp_dv_set_zsize(dev.get(), "NEW", &area, &area));
    EXPECT_FALSE(vsp_dv_st_znme(dev.get(), "NEW"));
    EXPECT_FALSE(vsp_dv_ok_znme(dev.get(), "P7"));
    // CUSTOM is accepted even when every place is taken.
    EXPECT_TRUE(vsp_dv_ok_znme(dev.get(), "custom"));
    EXPECT_EQ(vspDefPaperIndex, 3);
    for (int i = 0; i < VSP_PAPERS; i++) expectRect(dev->papers[i].area, 0, 0, 1, 1);
    // A name held is still set.
    EXPECT_TRUE(vsp_dv_set_zsize(dev.get(), "p19", &area, &area));
    EXPECT_EQ(vspDefPaperIndex, 19);
    expectRect(dev->papers[19].area, 5, 5, 6, 6);
    // A new name goes to the first free place.
    vsp_init_sheets(dev->papers);
    addPaper(0, "A", {}, {});
    // The name is cut to 9 characters and goes to place 1, the first free one after A.
    EXPECT_TRUE(vsp_dv_set_zsize(dev.get(), "LONGPAPERNAME", &area, &area));
    EXPECT_STREQ(dev->papers[1].name, "LONGPAPER");
    EXPECT_EQ(vspDefPaperIndex, 1);
}

TEST_F(vspDevTables, SwitchInBuffer) {
    struct {
        const char* text;
        const char* word;
        int found;
        const char* after;
    } cases[] = {
        {"SERIAL1 SERIAL2 PARALLEL FILE ", "FILE", 1, "FILE SERIAL1 SERIAL2 PARALLEL"},
        {"SERIAL1 SERIAL2 PARALLEL FILE ", "SERIAL1", 1, "SERIAL1 SERIAL2 PARALLEL FILE "},
        {"A B C", "B", 1, "B A C"},
        {"A | B", "B", 0, "A | B"},   // a comment ends the words
        {"A B", "C", 0, "A B"},
        {"", "A", 0, ""},
    };
    for (const auto& c : cases) {
        char text[80];
        strcpy(text, c.text);
        // With 1 the word found is moved to the front and the trailing blank is lost; a word
        // already first leaves the text as it was. Words after "|" are not searched.
        EXPECT_EQ(vsp_dv_switchinbuf(text, c.word, 1), c.found) << c.text;
        EXPECT_STREQ(text, c.after);
    }
    char text[80] = "A B";
    // With 0 the word is found but the text is not rearranged.
    EXPECT_TRUE(vsp_dv_switchinbuf(text, "B", 0));
    EXPECT_STREQ(text, "A B");
}

TEST_F(vspDevTables, ScaleFromPlacerOptions) {
    struct {
        const char* text;
        double scale;
    } cases[] = {
        {" placer -r 0 -x 2.5 1.5", 1.5},
        {" placer -s 0.25 -r 90", 0.25},
        {" placer -x 3 4 -s 2", 2},
        {" placer -x 3", 7},      // no second number: unchanged
        {" placer -s nan", 7},
    };
    for (const auto& c : cases) {
        vspDvScale = 7;
        vsp_strip_off_scale(c.text);
        EXPECT_DOUBLE_EQ(vspDvScale, c.scale) << c.text;
    }
    // vspDvScale is global, so the usual 1.0 is put back for the tests after this one.
    vspDvScale = 1.0;
}

TEST_F(vspDevTables, ResetGivesTheDefaults) {
    // Filling every byte with 0x5a makes any field the reset leaves alone show up as a wrong
    // value.
    memset(dev.get(), 0x5a, sizeof *dev);
    vspLastFontIndex = 4;
    vsp_init_dev_info(dev.get());
    EXPECT_EQ(dev->platforms, 7u);
    EXPECT_EQ(dev->devFlag1, 1);
    // 0.3 mm in inches.
    EXPECT_NEAR(dev->penWidth, 0.011811023, 1e-9);
    EXPECT_EQ(dev->devInt3, 15);
    EXPECT_EQ(dev->devInt4, 8);
    EXPECT_EQ(dev->devInt5, 9999);
    EXPECT_EQ(dev->map1[15], -1);
    EXPECT_EQ(dev->map2[31], -1);
    EXPECT_EQ(dev->caps[11][1], 0);
    EXPECT_DOUBLE_EQ(dev->lineWidth, -1.0);
    EXPECT_STREQ(dev->port, "FILE");
    EXPECT_STREQ(dev->papers[19].name, "");
    expectRect(dev->tilePaper, 0, 0, 8.5, 11);
    EXPECT_EQ(vspLastFontIndex, 0);
}

}  // namespace
