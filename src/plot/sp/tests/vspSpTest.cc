// vspSpTest.cc -- plot-info records and their text form, paper sizes and
// user units without a status window, and the small shared pieces.

#include "vspInfo.h"
#include "vspPaper.h"
#include "vspStatus.h"
#include "vspUtil.h"

#include "vcTestUtil.h"
#include "../../share/tests/vspBeside.h"

#include "vscmCallback.h"
#include "vscmParse.h"
#include "vscmSym.h"
#include "vscmEnv.h"

#include "qxMem.h"
#include "qxType.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Each test gets a fresh device record, installed as the current device. The status window is set
// to none, so every plot-info query falls back to the defaults.
struct vspSp : vcUi {
    std::unique_ptr<vspDevInfo> dev{new vspDevInfo};
    void SetUp() override {
        vcUi::SetUp();
        vspTestBesideProgram();
        vspInfoInit();
        vsp_init_dev_info(dev.get());
        vspCurDevInfo = dev.get();
        vspDoingWindowPlot = 0;
        vspSetKludgeWindow(nullptr);
    }
    void TearDown() override {
        // vspCurDevInfo points into dev, so it is cleared here before the unique_ptr frees the
        // record; otherwise the global would dangle.
        vspCurDevInfo = nullptr;
        vspFreeFileNames();
        vcUi::TearDown();
    }
    // The record as its text form.
    static std::string text(vspInfo* info) {
        // Passes the record pointer as a qxWord through the type converter. The result appears in
        // qxTypeReturnDataV, is copied into the std::string, and is then released through the
        // string type's freeValue.
        qxWord word = reinterpret_cast<qxWord>(info);
        qxTypeConvert(vspInfoVT, qxStringVT, &word);
        std::string s = reinterpret_cast<const char*>(qxTypeReturnDataV);
        qxStringVT->base->freeValue(qxTypeReturnDataV, qxStringVT->params);
        return s;
    }
    // The record built from the text is new; the caller frees it with vspInfoFree.
    static vspInfo* fromText(const char* t) {
        qxWord word = reinterpret_cast<qxWord>(t);
        qxTypeConvert(qxStringVT, vspInfoVT, &word);
        return reinterpret_cast<vspInfo*>(qxTypeReturnDataV);
    }
};

TEST_F(vspSp, RecordTextFormReadsBack) {
    vspInfo* info = vspInfoAlloc();
    // Shows the default record: name marsk.plt, 100 units, and an extent from 0,0 to 850,850
    // printed with %f.
    EXPECT_EQ(text(info), "marsk.plt, 100, 0.000000:0.000000:850.000000:850.000000");
    vspInfo* back = fromText(text(info).c_str());
    EXPECT_STREQ(back->name, "marsk.plt");
    EXPECT_EQ(back->units, 100);
    EXPECT_EQ(memcmp(back->extent, info->extent, sizeof info->extent), 0);
    vspInfoFree(back);
    // A name containing a blank still reads back whole, because the fields are split at ", ".
    vspInfoSet(info, "a b.plt", 72, -1.5, 2, 3e3, 4);
    back = fromText(text(info).c_str());
    EXPECT_EQ(text(back), text(info));
    vspInfoFree(back);
    vspInfoFree(info);

    struct {
        const char* text;
    } bad[] = {{"name only"}, {""}, {"x, 100, 1:2:3"}, {"x, ten, 1:2:3:4"},
               {"x, 0, 1:2:3:4"}, {"x, 2.5, 1:2:3:4"}, {"x, 100, 1:nan:3:4"}};
    for (const auto& b : bad) {
        EXPECT_EQ(FailureText([&] { fromText(b.text); }), std::string("Invalid PlotInfo: ") + b.text);
    }
    // A name past 255 characters is cut.
    std::string longName(300, 'n');
    info = fromText((longName + ", 5, 1:2:3:4").c_str());
    EXPECT_EQ(strlen(info->name), 255u);
    EXPECT_EQ(info->units, 5);
    vspInfoFree(info);
}

TEST_F(vspSp, RecordsAreSharedAndRefuseBadValues) {
    // vspInfoCopy returns the same record with one more reference: created at 1, two copies bring
    // refCount to 3, and two frees bring it back to 1.
    vspInfo* info = vspInfoCreate("x.plt", 10, 0, 0, 1, 1);
    EXPECT_EQ(vspInfoCopy(info), info);
    vspInfoCopy(info);
    EXPECT_EQ(info->refCount, 3);
    vspInfoFree(info);
    vspInfoFree(info);
    EXPECT_EQ(info->refCount, 1);
    // Units of 0 or below, or an extent that is not a number, are refused
    // and change nothing.
    EXPECT_EQ(FailureOf([&] { vspInfoSet(info, "y", 0, 0, 0, 1, 1); }), "E5567");
    // 1.0 / 0.0 is +infinity, so the extent check refuses it just as it refuses NaN.
    EXPECT_EQ(FailureOf([&] { vspInfoSet(info, "y", 7, 0, 0, 1.0 / 0.0, 1); }), "E5568");
    EXPECT_EQ(FailureOf([&] { vspInfoCreate("y", -3, 0, 0, 1, 1); }), "E5567");
    EXPECT_STREQ(info->name, "x.plt");
    EXPECT_EQ(info->units, 10);

    // A script that keeps the record holds a reference of its own: the
    // record outlives the native holder's free.
    qxWord word = reinterpret_cast<qxWord>(info);
    // Copying the record into a typespec adds the script's own reference, which raises refCount to
    // 2. After the native free, the variable kept still keeps the record alive.
    vscmDefvar(vscmStringToSymbol("kept"), vscmTypespecConsCopy(vspInfoVT, &word), nullptr);
    EXPECT_EQ(info->refCount, 2);
    vspInfoFree(info);
    EXPECT_EQ(Script("vspInfo.Set (kept, \"z.plt\", 50, 1, 2, 3, 4); kept;"),
              "#<vspInfoVT z.plt, 50, 1.000000:2.000000:3.000000:4.000000>");
    EXPECT_NE(Script("vspInfo.Set (kept, \"z.plt\", 0, 1, 2, 3, 4);").find("5567"), std::string::npos);
    EXPECT_EQ(Script("kept;"), "#<vspInfoVT z.plt, 50, 1.000000:2.000000:3.000000:4.000000>");
}

TEST_F(vspSp, NoStatusWindowGivesTheDefaults) {
    char name[256];
    int32_t units, a[4];
    double e[4];
    vspGetPlotInfo(name, &units, &a[0], &a[1], &a[2], &a[3], &e[0], &e[1], &e[2], &e[3]);
    EXPECT_STREQ(name, "marsk.plt");
    EXPECT_EQ(units, 100);
    EXPECT_EQ(a[0] | a[1] | a[2] | a[3], 0);
    EXPECT_EQ(e[2], 850);
    // 8.5 inches over an 850 extent at 100 units is scale 1.
    double x = 8.5, y = 4.25;
    ASSERT_TRUE(vsp_convert_from_user_units(&x, &y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 0.5);
    char out[64];
    EXPECT_STREQ(vsp_convert_to_user_units(2, "0.5", out), "4.25");
    // Refused texts: empty, not a number, two numbers, NaN, the overflowing 1e999, and also the
    // finite values 5e305 and 1e60.
    for (const char* t : {"", "x", "0.5 1", "nan", "1e999", "5e305", "1e60"}) {
        EXPECT_EQ(vsp_convert_to_user_units(1, t, out), nullptr) << t;
    }
    // Only 1 (width) or 2 (height) is accepted as the axis.
    EXPECT_EQ(vsp_convert_to_user_units(3, "1", out), nullptr);
    x = 1e308;
    y = 1;
    EXPECT_FALSE(vsp_convert_from_user_units(&x, &y));   // past the doubles
    // A refused conversion leaves its inputs unchanged.
    EXPECT_EQ(x, 1e308);
    // A window plot without a status window has no extent: refused.
    vspDoingWindowPlot = 1;
    x = 1;
    EXPECT_FALSE(vsp_convert_from_user_units(&x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(vsp_convert_to_user_units(1, "1", out), nullptr);

    // Plot messages go to standard error, one per line.
    testing::internal::CaptureStderr();
    vsp_print_status(0, "first");
    // A recognized severity prefix such as [E] is removed; an unknown one such as [x] is printed
    // as given.
    vsp_print_status(0, "[E]second");   // a message's severity is not shown
    vsp_print_status(0, "[x]third");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\n[x]third\n");
}

TEST_F(vspSp, SheetTypesAndSizes) {
    EXPECT_EQ(vspGetSheetType("wide"), 1);
    EXPECT_EQ(vspGetSheetType("a4"), 2);
    // LEDGER's kind depends on dev->metric: it is 1 while metric is 0 and becomes 2 once metric is
    // set. E stays 1 either way.
    EXPECT_EQ(vspGetSheetType("LEDGER"), 1);
    dev->metric = 1;
    EXPECT_EQ(vspGetSheetType("LEDGER"), 2);
    EXPECT_EQ(vspGetSheetType("E"), 1);
    double w, h;
    vsp_get_xy_from_tab(&w, &h, "A3");
    EXPECT_EQ(w, 297);
    EXPECT_EQ(h, 420);
    // A name not in the table yields 0 by 0.
    vsp_get_xy_from_tab(&w, &h, "a3");   // exact case only
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    dev->dotsPerMmX = 40;
    dev->dotsPerMmY = 41;
    vspGetDotsPer(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 41);
    strcpy(dev->papers[0].name, "A4");
    // A paper dimension is the sheet's far edge minus its near edge: 200 - (-10) = 210 wide and
    // 277 - (-20) = 297 high.
    dev->papers[0].sheet = {-10, -20, 200, 277};
    vspDefPaperIndex = 0;
    EXPECT_EQ(vspGetPaperDim(1), 210);
    EXPECT_EQ(vspGetPaperDim(2), 297);
}

TEST_F(vspSp, PaperMatching) {
    strcpy(dev->papers[0].name, "B");
    dev->papers[0].sheet = {0, 0, 11, 17};
    strcpy(dev->papers[1].name, "A");
    dev->papers[1].sheet = {-1, -1, 7.5, 10};   // 8.5 x 11
    struct {
        double w, h;
        int place;   // -1: none
    } cases[] = {{8.5, 11, 1}, {8.6, 11, 1}, {8.5, 11.5, 1}, {8.7, 11.3, 1}, {9.5, 11, -1},
                 {11, 17, 0},  {8.5, 12, -1}};
    for (const auto& c : cases) {
        const vspDevPaper* p = vspMatchPaper(c.w, c.h);
        EXPECT_EQ(p == nullptr ? -1 : int(p - dev->papers), c.place) << c.w << " x " << c.h;
    }
    // The search ends at the first place without a name that does not match.
    strcpy(dev->papers[3].name, "C");
    dev->papers[3].sheet = {0, 0, 17, 22};
    EXPECT_EQ(vspMatchPaper(17, 22), nullptr);
    // Place 2 has no name and an all-zero sheet. The search stops there, so C at place 3 is never
    // reached, while 0 by 0 matches the empty sheet itself.
    EXPECT_EQ(vspMatchPaper(0, 0), &dev->papers[2]);
}

TEST_F(vspSp, WordsOfAList) {
    char out[8];
    struct {
        int n, first, last;
        const char* want;
    } cases[] = {{3, 1, 4, "c"}, {4, 1, 4, "c"}, {5, 1, 4, nullptr}, {1, 1, 4, "a"},
                 {0, 1, 4, nullptr}, {2, 3, 2, nullptr}, {0, 0, 2, "a"}};
    for (const auto& c : cases) {
        char* got = vspGetStrInList(c.n, "a  b c ", out, sizeof out, c.first, c.last);
        if (c.want == nullptr) {
            EXPECT_EQ(got, nullptr) << c.n;
        } else {
            EXPECT_STREQ(got, c.want) << c.n;
        }
    }
    EXPECT_EQ(vspGetStrInList(1, "   ", out, sizeof out, 1, 3), nullptr);
    // A word longer than the buffer is cut to its size minus the terminator: 8 - 1 = 7 characters.
    EXPECT_STREQ(vspGetStrInList(1, "longerword", out, sizeof out, 1, 1), "longerw");
}

TEST_F(vspSp, RoundingQuotesAndPorts) {
    struct {
        double v;
        int32_t real;
        double dbl;
    } cases[] = {{2.5, 3, 3}, {2.49, 2, 2}, {-2.7, -2, -3}, {-2.5, -2, -3}, {0.5, 1, 1},
                 {1e12, INT32_MAX, 1e12}, {-1e12, INT32_MIN, -1e12}};
    for (const auto& c : cases) {
        EXPECT_EQ(vsp_round_real(c.v), c.real) << c.v;
        EXPECT_EQ(vsp_round_dbl(c.v), c.dbl) << c.v;
    }
    EXPECT_EQ(vsp_round_real(0.0 / 0.0), 0);
    // Every double quote is removed, wherever it stands: "a" b""c" becomes a bc.
    char text[] = "\"a\" b\"\"c\"";
    vsp_strip_quotes(text);
    EXPECT_STREQ(text, "a bc");

    vscmSexp ports = vscmParseLine("list (\"SERIAL1\", \"lp-queue\", 7);", nullptr);
    // Port names match in any case, and the list's number 7 matches the text "7"; a null list
    // matches nothing.
    EXPECT_TRUE(vsp_is_valid_port(ports, "lp-QUEUE"));
    EXPECT_TRUE(vsp_is_valid_port(ports, "serial1"));
    EXPECT_TRUE(vsp_is_valid_port(ports, "7"));
    EXPECT_FALSE(vsp_is_valid_port(ports, "SERIAL2"));
    EXPECT_FALSE(vsp_is_valid_port(nullptr, "SERIAL1"));
    vsp_set_zbmet(1);
    EXPECT_EQ(vsp_get_zbmet(), 1);
    // Resets the flag so that later tests see it off.
    vsp_set_zbmet(0);
}

TEST_F(vspSp, FileNamesPerPlotSource) {
    EXPECT_STREQ(vspGetFileName(), "marsk.plt");
    vspUpdateFileName("chosen.plt");
    EXPECT_STREQ(vspGetFileName(), "chosen.plt");
    // Adding a name for another plot source leaves the current name unchanged.
    vspAddFileName("other", "other.plt");
    EXPECT_STREQ(vspGetFileName(), "chosen.plt");
    std::string longName(300, 'f');
    vspUpdateFileName(longName.c_str());
    EXPECT_EQ(strlen(vspGetFileName()), 255u);
    vspFreeFileNames();
    // vspFreeFileNames drops every remembered name, so the default marsk.plt comes back.
    EXPECT_STREQ(vspGetFileName(), "marsk.plt");
}

}  // namespace
