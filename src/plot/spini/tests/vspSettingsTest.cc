// vspSettingsTest.cc -- settings lines, their defaults, the argument texts
// of the plot programs and the plot directory, in a scratch "SYSPLT"
// without a window (plot information: 0 0 850 850 at 100 units).

#include "vspPlotDir.h"
#include "vspSettings.h"

#include "vspDevFile.h"
#include "vspInfo.h"
#include "vspPaper.h"
#include "vspStatus.h"
#include "vspUtil.h"
#include "vspmsg.h"
#include "../../share/tests/vspBeside.h"

#include "qxTestProbe.h"
#include "vcTestUtil.h"

#include "qxErrReport.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Error numbers that collect has received, in order; SetUp clears it and the table test clears it
// before each case so a comparison sees only that line's reports.
std::vector<int> reportedV;

// Installed as qxErrOutFuncV by SetUp: keeps only the error's number, then destroys the error,
// since nothing else will.
void collect(qxErrStream*, qxErr* error) {
    reportedV.push_back(qxErrNum(error));
    qxErrDestroy(error);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh temporary directory as "SYSPLT", so vspSetGbls finds no instance there
// and builds one from the "META" description; WPROJECT is unset so it cannot steer the search.
struct vspSettingsTest : vcUi {
    std::string dir;
    qxErrOutFunc saved = nullptr;
    std::string here;

    // Order matters: SYSPLT and the error sink must be set before vsp_sp_init, because init finds
    // the plot directory and may report errors; vsp_sp_in_from_args then loads the settings from
    // the argument texts of the instance just read.
    void SetUp() override {
        vcUi::SetUp();
        vspTestBesideProgram();
        char tmpl[] = "/tmp/vspSettingsXXXXXX";
        dir = mkdtemp(tmpl);
        setenv("SYSPLT", dir.c_str(), 1);
        unsetenv("WPROJECT");
        // Saved because NoSysplotMeansTheCurrentDirectory changes into the scratch directory;
        // TearDown restores it before removing that directory.
        here = fs::current_path();
        saved = qxErrOutFuncV;
        qxErrOutFuncV = collect;
        reportedV.clear();
        // Reset for every test because WordsByBeginning sets it to 0, after which settings lines
        // are refused.
        vspDoPlotting = 1;
        vspSetKludgeWindow(nullptr);
        ASSERT_TRUE(vsp_sp_init());
        vsp_sp_def_init();
        vsp_sp_in_from_args();
    }
    // Restores the previous error sink and working directory before the scratch directory is
    // removed, so the removal never happens from inside the tree being deleted.
    void TearDown() override {
        vsp_sp_def_freeem();
        vsp_sp_ifree();
        vspFreeFileNames();
        vsp_wrd_free();
        qxErrOutFuncV = saved;
        fs::current_path(here);
        fs::remove_all(dir);
        unsetenv("SYSPLT");
        vcUi::TearDown();
    }
    // Applies a line; what the status output showed goes to *shown.
    bool apply(const std::string& line, std::string* shown = nullptr) {
        // Status messages go to standard error, so capturing it is the only way to see what a line
        // reported; *shown receives everything printed while the line was applied.
        testing::internal::CaptureStderr();
        bool ok = vsp_sp_sapopt(line.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        if (shown != nullptr) *shown = err;
        return ok;
    }
    // An ASSERT failure here only leaves this helper, not the calling test.
    void device(const char* name) {
        ASSERT_TRUE(apply(std::string("DEVICE ") + name));
    }
};

TEST_F(vspSettingsTest, WordsByBeginning) {
    std::string shown;
    EXPECT_TRUE(apply("sc 2", &shown));
    EXPECT_EQ(shown, "");
    EXPECT_DOUBLE_EQ(vspScale, 2);
    EXPECT_STREQ(vspScaleStr, "2");
    EXPECT_STREQ(vspFitRectStr, "2.00000 2.00000");
    // A shared beginning changes nothing.
    std::string corner = vspTranslationStr;
    // "CO" begins more than one settings word, so the line is refused and the corner text must
    // stay exactly as it was.
    EXPECT_FALSE(apply("CO 1 1", &shown));
    EXPECT_NE(shown.find("more than one settings word"), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("CO is", 0), 0u) << shown;   // no severity bracket shown
    EXPECT_EQ(vspTranslationStr, corner);
    for (const char* line : {"FROB 1", "ENABLE", "disable x", "VALUE 1", "SPARE 2"}) {
        EXPECT_FALSE(apply(line, &shown));
        EXPECT_NE(shown.find("is not a settings word"), std::string::npos) << line;
    }
    for (const char* line : {"", "  \t ", "\n"}) {
        EXPECT_FALSE(apply(line, &shown));
        EXPECT_NE(shown.find("needs a settings word"), std::string::npos) << shown;
    }
    // With plotting disabled even a valid line is refused, and the scale keeps the 2 set above.
    vspDoPlotting = 0;
    EXPECT_FALSE(apply("SCALE 3", &shown));
    EXPECT_NE(shown.find("disabled"), std::string::npos);
    EXPECT_DOUBLE_EQ(vspScale, 2);
}

// Each row gives a line, whether it is accepted and the exact error numbers reported; rejected
// numbers report 5597 then 2501, other bad values 2501 alone.
TEST_F(vspSettingsTest, ChecksAndTheirMessages) {
    struct {
        const char* line;
        bool ok;
        std::vector<int> reported;
    } cases[] = {
        {"SCALE 0", false, {5597, 2501}},        {"SCALE 2x", false, {5597, 2501}},
        {"SCALE 9999", true, {}},                {"ROTATION 45", false, {2501}},
        {"ROTATION 270", true, {}},              {"ROTATION -90", true, {}},
        {"TILES 2.5 3", false, {5597, 2501}},    {"TILES 2 3", true, {}},
        {"CORNER 2000 1", false, {5597, 2501}},  {"CORNER 1.5 -2", true, {}},
        {"PAPER A9", false, {2501}},             {"PAPER a4", true, {}},
        {"DIRECTORY /no/such/dir", false, {3501}}, {"BESTFIT maybe", false, {2501}},
        {"BESTFIT disable", true, {}},           {"MARGINS 1 2 3", false, {2501}},
        {"VIEW x", false, {2501}},               {"VIEW window", true, {}},
        {"HANDSHAKE enqack", true, {}},          {"ARCMODE noarc", true, {}},
        {"ARCMODE junk", false, {2501}},         {"LINEWIDTH -1", false, {2501}},
        {"SCALE", false, {2501}},                {"INITSTRING", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        reportedV.clear();
        EXPECT_EQ(apply(c.line), c.ok);
        EXPECT_EQ(reportedV, c.reported);
    }
    // Only the accepted lines leave values behind: -90 replaced 270, "1.5 -2" is kept as typed,
    // and "a4" is stored in upper case.
    EXPECT_DOUBLE_EQ(vspRotationVal, -90);
    EXPECT_FALSE(vspDoBestFit);
    EXPECT_TRUE(vspDoingWindowPlot);
    EXPECT_EQ(vspCurDevInfo->handshake, 2);
    EXPECT_STREQ(vspTranslationStr, "1.5 -2");
    EXPECT_STREQ(vspCurDevInfo->papers[vspDefPaperIndex].name, "A4");
}

// "none" makes the scale computed from the plot size: 8 inches of paper over 850 units at 100 per
// inch gives 8 / 8.5 ≈ 0.941.
TEST_F(vspSettingsTest, ScaleNoneRecomputes) {
    ASSERT_TRUE(apply("SCALE 3"));
    ASSERT_TRUE(apply("SCALE none"));
    EXPECT_STREQ(vspScaleStr, "none");
    // 850 units at 100 per inch on the 8 x 10.5 inch area of paper A.
    EXPECT_NEAR(vspScale, 8.0 / 8.5, 1e-12);
    // The update applies the default text, "%.2f" of the scale.
    EXPECT_DOUBLE_EQ(vspUpdateScale(), 0.94);
    EXPECT_STREQ(vspScaleStr, "0.94");
}

// The placer text carries "-t" and "-c" only while tiling and the corner are switched on.
TEST_F(vspSettingsTest, CornerAndTilingInThePlacerText) {
    ASSERT_TRUE(apply("TILES 2 3"));
    ASSERT_TRUE(apply("CORNER 1 2"));
    ASSERT_TRUE(vsp_sp_set_plc());
    EXPECT_NE(strstr(vspCurDevInfo->placerArgs, " -t 2 3"), nullptr) << vspCurDevInfo->placerArgs;
    EXPECT_NE(strstr(vspCurDevInfo->placerArgs, " -c 1 2"), nullptr);
    // "none" switches the mode off: neither "-c" nor "-t" is written.
    ASSERT_TRUE(apply("CORNER none"));
    ASSERT_TRUE(apply("TILES NONE"));
    // Switching the corner off keeps its text; only the flag that vsp_sp_set_plc tests changes.
    EXPECT_STREQ(vspTranslationStr, "1 2");
    ASSERT_TRUE(vsp_sp_set_plc());
    EXPECT_EQ(strstr(vspCurDevInfo->placerArgs, "-c"), nullptr) << vspCurDevInfo->placerArgs;
    EXPECT_EQ(strstr(vspCurDevInfo->placerArgs, "-t"), nullptr);
}

// "none" sets both the settings text and the description's output directory to ".".
TEST_F(vspSettingsTest, DirectoriesAndOutputFiles) {
    ASSERT_TRUE(apply("DIRECTORY none"));
    EXPECT_STREQ(vspDirName, ".");
    EXPECT_STREQ(vspCurDevInfo->outDir, ".");
    ASSERT_TRUE(apply("DIRECTORY " + dir));
    EXPECT_EQ(vspDirName, dir);

    // The check touches no existing file.
    std::string kept = dir + "/out.plt";
    std::ofstream(kept) << "keep";
    std::string shown;
    ASSERT_TRUE(apply("OUTFILE " + kept, &shown));
    EXPECT_EQ(slurp(kept), "keep");
    EXPECT_NE(shown.find(dir), std::string::npos) << shown;   // 5566 names the directory
    EXPECT_EQ(vspFileName, kept);
    // A new name in the output directory is tried and leaves nothing.
    ASSERT_TRUE(apply("OUTFILE fresh.plt"));
    EXPECT_FALSE(fs::exists(dir + "/fresh.plt"));
    EXPECT_STREQ(vspFileName, "fresh.plt");
    EXPECT_STREQ(vspGetFileName(), "fresh.plt");
    reportedV.clear();
    EXPECT_FALSE(apply("OUTFILE /no/such/dir/x.plt"));
    EXPECT_EQ(reportedV, std::vector<int>{5565});
}

TEST_F(vspSettingsTest, DefaultsOfEveryWord) {
    device("postscript");
    vspFillInDefs(0);
    struct {
        int constant;
        const char* text;   // null: none (3504)
        int list;
    } cases[] = {
        {1, "marsk.plt", 0}, {2, "s w", 1}, {3, "FILE SERIAL1 SERIAL2 PARALLEL", 1},
        {4, "0.94", 0}, {5, "0 90 180 270", 1}, {6, "enable", 0}, {7, nullptr, 0},
        {8, nullptr, 0}, {9, "A A4 ", 1}, {10, " ", 0}, {11, nullptr, 0}, {12, "", 1},
        {13, "SANS", 1}, {14, nullptr, 0}, {15, "0.25 1.50", 0}, {16, "8.00 8.00", 0},
        {17, "postscript", 0}, {18, "ARC NOARC ", 1}, {19, "TEXT NOTEXT ", 1},
        {20, "CIRCLE NOCIRCLE ", 1}, {21, "NOFILL FILL ", 1}, {22, "", 1}, {23, nullptr, 0},
        {24, "", 1}, {27, "", 1}, {28, "0.25 0.25 0.25 0.25", 0}, {29, nullptr, 0},
        {30, nullptr, 0}, {31, "", 0}, {32, " ", 0}, {33, " ", 0}, {34, nullptr, 0},
        {35, "NO YES", 1}, {36, "CUSTOM", 0}, {37, nullptr, 0}, {38, "BOX NOBOX ", 1},
        {39, nullptr, 0}, {40, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constant);
        // Starting from an empty buffer and a list of -1 shows that vsp_sp_gn_def really wrote
        // both values.
        char buffer[VSP_SET_TEXT] = "";
        int list = -1;
        testing::internal::CaptureStderr();
        // Constants 25 and 26 are not in the table; a null text means the call fails and says "no
        // default".
        int ok = vsp_sp_gn_def(buffer, &list, c.constant);
        std::string shown = testing::internal::GetCapturedStderr();
        if (c.text == nullptr) {
            EXPECT_FALSE(ok);
            EXPECT_NE(shown.find("no default"), std::string::npos);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_STREQ(buffer, c.text);
            EXPECT_EQ(list, c.list);
            EXPECT_STREQ(vspDefStr, c.text);
        }
    }
}

// With defaults the rotation is "0", window mode and the corner are off and best fit is on, so
// only "-r" and "-x" follow "placer"; every word is appended after a blank, hence the leading
// blank.
TEST_F(vspSettingsTest, ArgumentTextsRoundTrip) {
    strcpy(vspFitRectStr, "1.00000 1.00000");
    ASSERT_TRUE(vsp_sp_set_plc());
    EXPECT_STREQ(vspCurDevInfo->placerArgs, " placer -r 0 -x 1.00000 1.00000");
    strcpy(vspFileName, "out.plt");
    ASSERT_TRUE(vsp_sp_set_trns());
    EXPECT_STREQ(vspCurDevInfo->transerArgs, " transer -o out.plt");
    strcpy(vspTask, "job1");
    // A non-empty task adds "-t job1", giving five words instead of three.
    ASSERT_TRUE(vsp_sp_set_trns());
    EXPECT_STREQ(vspCurDevInfo->transerArgs, " transer -o out.plt -t job1");

    // Options are matched by their second letter in lower case, so "/W" and "-O" work; "-Q" takes
    // no words; "-s 2x" fails the number check and is skipped, so the scale text stays "2.00000",
    // the smaller side written by "-x 2 4", and fit mode stays on.
    strcpy(vspCurDevInfo->placerArgs, " placer /W /X 2 4 -Q -r 90 -s 2x");
    strcpy(vspCurDevInfo->transerArgs, " transer -O back.plt -T job2");
    vsp_sp_in_from_args();
    EXPECT_TRUE(vspDoingWindowPlot);
    EXPECT_EQ(vspWinSheetState, 'W');
    EXPECT_STREQ(vspFitRectStr, "2.00000 4.00000");
    EXPECT_STREQ(vspScaleStr, "2.00000");
    EXPECT_TRUE(vspDoFitRect);
    EXPECT_STREQ(vspRotationStr, "90");
    EXPECT_STREQ(vspFileName, "back.plt");
    EXPECT_STREQ(vspTask, "job2");

    // Words past 299 characters are not appended.
    std::vector<std::string> words(60, "-xxxx");
    std::vector<const char*> ptrs;
    for (const auto& w : words) ptrs.push_back(w.c_str());
    vsp_dv_clear_args(vspCurDevInfo, 32);
    EXPECT_FALSE(vsp_dv_set_args(ptrs.data(), int(ptrs.size()), vspCurDevInfo, 32));
    EXPECT_STREQ(vspCurDevInfo->placerArgs, "");
    EXPECT_FALSE(vsp_dv_set_args(ptrs.data(), 1, vspCurDevInfo, 31));
    EXPECT_TRUE(vsp_dv_set_args(ptrs.data(), 0, vspCurDevInfo, 32));
    int count = 0;
    char* got[3];
    // Repeated blanks are skipped and splitting stops at the maximum of 3 words, so "d" is
    // dropped.
    strcpy(vspCurDevInfo->placerArgs, "  a  b c d");
    ASSERT_TRUE(vsp_dv_get_args(&count, got, 3, vspCurDevInfo, 32));
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(got[2], "c");
}

TEST_F(vspSettingsTest, PlotDirectoryAndDevices) {
    // No instance: the description of "META" was copied.
    std::string instance = dir + "/spcurins.ins";
    // SetUp found no instance, so the "META" description was copied and read; vsp_sp_dnum gives
    // VSP_DEV_META, expected as 51, only for "META".
    EXPECT_EQ(slurp(instance), slurp(qxTestBinDir() + "/devdes/meta.des"));
    EXPECT_STREQ(vsp_sp_dname(), "meta");
    EXPECT_EQ(vspPlotDevice, 51);
    EXPECT_EQ(std::string(vspCurMetaFile), dir + "/spcurmet.met");
    // The current device again copies nothing.
    std::ofstream(instance, std::ios::app) << "| a note\n";
    // The current name is compared without case and returns at once, so the appended note
    // survives.
    EXPECT_TRUE(vsp_sp_pdev("META"));
    EXPECT_NE(slurp(instance).find("| a note"), std::string::npos);
    // No such device, or a path: refused, nothing changed.
    std::string shown;
    // "../x" and "/tmp/meta" hold a "/", ".hidden" starts with ".", and "nosuch" has no
    // description; the line still counts as applied, but the name and number are restored.
    for (const char* bad : {"../x", "nosuch", "/tmp/meta", ".hidden"}) {
        EXPECT_TRUE(apply(std::string("DEVICE ") + bad, &shown));
        EXPECT_NE(shown.find("no device"), std::string::npos) << bad;
        EXPECT_STREQ(vsp_sp_dname(), "meta");
        EXPECT_EQ(vspPlotDevice, 51);
    }
    // Switched, written and read by a fresh start: the same record.
    device("penplot");
    EXPECT_EQ(vspPlotDevice, 0);
    EXPECT_EQ(vsp_sp_device(), 0);
    EXPECT_STREQ(vspGetPortName(), vspPort);
    ASSERT_TRUE(apply("PAPER A2"));
    // The description is written to a new file renamed over the instance, then read back into the
    // original description; a fresh init must reread the same record into both descriptions.
    ASSERT_TRUE(vsp_sp_write_udef());
    std::string before = vspTestPrint(vspCurDevInfo);
    vsp_sp_def_freeem();
    ASSERT_TRUE(vsp_sp_init());
    vsp_sp_def_init();
    EXPECT_STREQ(vsp_sp_dname(), "penplot");
    EXPECT_EQ(vspTestPrint(vspCurDevInfo), before);
    EXPECT_EQ(vspTestPrint(vspOrigDevInfo), before);
    EXPECT_STREQ(vspCurDevInfo->papers[vspDefPaperIndex].name, "A2");
    // Copying penplot's description again undoes the saved "A2".
    EXPECT_TRUE(vsp_sp_sysdef_reset());
    EXPECT_STREQ(vspCurDevInfo->papers[vspDefPaperIndex].name, "A4");
    // Another description copied over the instance, then read.
    EXPECT_FALSE(vsp_sp_new_dev("../meta"));
    EXPECT_FALSE(vsp_sp_new_dev("nosuch"));
    ASSERT_TRUE(vsp_sp_new_dev("postscript"));
    EXPECT_EQ(slurp(instance), slurp(qxTestBinDir() + "/devdes/postscript.des"));
    ASSERT_TRUE(vsp_sp_udef_reset_all());
    EXPECT_EQ(vspCurDevInfo->device, 1);
    char path[256];
    // A "/" is added between directory and name.
    ASSERT_TRUE(vsp_sp_bld_name(path, "spl", "out", dir.c_str()));
    EXPECT_EQ(std::string(path), dir + "/spl.out");
}

// With SYSPLT unset, the test expects the instance to be named and created in the working
// directory.
TEST_F(vspSettingsTest, NoSysplotMeansTheCurrentDirectory) {
    unsetenv("SYSPLT");
    fs::create_directory(dir + "/cwd");
    fs::current_path(dir + "/cwd");
    ASSERT_TRUE(vspResetDefs());
    EXPECT_EQ(std::string(vspCurInstance), dir + "/cwd/spcurins.ins");
    EXPECT_TRUE(fs::exists(dir + "/cwd/spcurins.ins"));
}

}  // namespace
