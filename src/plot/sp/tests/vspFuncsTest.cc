// vspFuncsTest.cc -- the script functions of the package "vsp" called from
// Kestrelang as the plot dialog calls them, after plot start-up in a
// scratch plot directory: papers and user units, the items of the
// settings texts, custom papers, capabilities, ports and the tile, with
// bad arguments; and every function with plotting disabled.

#include "vspPlot.h"

#include "vspDevInfo.h"
#include "vspPaper.h"
#include "vspSettings.h"
#include "vspStatus.h"
#include "vspPlotScratch.h"

#include "vcTestUtil.h"
#include "qxEx.h"
#include "vscmParse.h"
#include "vscmPkg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Case {
    const char* script;
    const char* want;
};

// Runs the cases in order: each may depend on the ones before.
template <size_t N>
void run(const Case (&cases)[N]) {
    for (const Case& c : cases) EXPECT_EQ(Script(c.script), c.want) << c.script;
}

struct vspFuncs : vspPlotScratch {
    void SetUp() override {
        vspPlotScratch::SetUp();
        testing::internal::CaptureStderr();
        started = vspPlotInit(vscmRegisterPackage("vsp"), 0);
        said = testing::internal::GetCapturedStderr();
    }
    int32_t started = 0;
    std::string said;
};

// The metafile device "meta" (1000 dots per inch, 39.37 per millimetre;
// papers A A0..A4 B..E, A chosen) and a plot without status window: the
// default extent 0 0 850 850 at 100 units per inch.
TEST_F(vspFuncs, PapersAndUserUnits) {
    ASSERT_EQ(started, 1) << said;
    const Case cases[] = {
        // Paper A is 8.5 x 11 inches; A4's 8.27 inches show as 8.5.
        {"vsp.vspGetPaperDims (1);", "\"8.500000\""},
        {"vsp.vspGetPaperDims (2);", "\"11\""},
        {"vsp.sp_sapopt (\"PAPER a4\");", "TRUE"},
        {"vsp.get_def_paper_size ();", "\"A4\""},
        {"vsp.vspGetPaperDims (1);", "\"8.500000\""},
        {"vsp.vspGetPaperDims (2);", "\"12\""},
        {"vsp.vspGetPaperDims (-4);", "\"12\""},
        {"vsp.sp_sapopt (\"PAPER B\");", "TRUE"},
        {"vsp.vspGetPaperDims (1);", "\"11\""},
        {"vsp.vspGetPaperDims (0);", "\"17\""},
        // Matching a size in inches against the sheets.
        {"vsp.vspMatchPaperDims (\"8.5 11\");", "\"A\""},
        {"vsp.vspMatchPaperDims (\"  8.6\t11 \");", "\"A\""},
        {"vsp.vspMatchPaperDims (\"11.3 17.5\");", "\"B\""},
        {"vsp.vspMatchPaperDims (\"9.5 11\");", "nil"},
        {"vsp.vspMatchPaperDims (\"210 297\");", "nil"},
        // The empty places after the papers have empty sheets: no match.
        {"vsp.vspMatchPaperDims (\"0 0\");", "nil"},
        {"vsp.vspMatchPaperDims (\"-8.5 -11\");", "nil"},
        {"vsp.vspMatchPaperDims (\"1e300 1e300\");", "nil"},
        {"vsp.vspMatchPaperDims (\"8.5\");", "nil"},
        {"vsp.vspMatchPaperDims (\"8.5 11 2\");", "nil"},
        {"vsp.vspMatchPaperDims (\"8.5 11x\");", "nil"},
        {"vsp.vspMatchPaperDims (\"nan inf\");", "nil"},
        {"vsp.vspMatchPaperDims (\"\");", "nil"},
        {"vsp.vspMatchPaperDims (list (8.5, 11));", "nil"},
        {"vsp.vspMatchPaperDims ();", "E4203"},
        // In millimetres: A4 is 210 x 297, A 216 wide (no 8.5 in metric).
        {"vsp.vspSetMetric (1); vsp.vspMatchPaperDims (\"210 297\");", "\"A4\""},
        {"vsp.sp_sapopt (\"PAPER A4\"); vsp.vspGetPaperDims (1);", "\"210\""},
        {"vsp.vspGetPaperDims (2);", "\"297\""},
        {"vsp.sp_sapopt (\"PAPER A\"); vsp.vspGetPaperDims (1);", "\"216\""},
        {"vsp.vspMatchPaperDims (\"8.5 11\");", "nil"},
        // Scales and lengths on the paper: 850 units at 100 per inch.
        {"vsp.vspSetMetric (0); vsp.conv_to_uunits (1, \"1\");", "\"8.50\""},
        {"vsp.conv_to_uunits (2, \"0.5\");", "\"4.25\""},
        {"vsp.conv_from_uunits (1, \"8.5\");", "\"1.00\""},
        {"vsp.conv_from_uunits (2, \" 2 \");", "\"0.24\""},
        {"vsp.conv_from_uunits (7, \"17\");", "\"2.00\""},
        {"vsp.vspSetMetric (1); vsp.conv_to_uunits (1, \"1\");", "\"215.90\""},
        {"vsp.conv_from_uunits (1, \"215.9\");", "\"1.00\""},
        {"vsp.vspSetMetric (0); vsp.conv_to_uunits (3, \"1\");", "\"\""},
        {"vsp.conv_to_uunits (0, \"1\");", "\"\""},
        {"vsp.conv_to_uunits (1, \"one\");", "\"\""},
        {"vsp.conv_to_uunits (1, \"1e308\");", "\"\""},
        {"vsp.conv_from_uunits (1, \"one\");", "\"\""},
        {"vsp.conv_from_uunits (1, \"1 2\");", "\"\""},
        {"vsp.conv_from_uunits (1, \"\");", "\"\""},
        {"vsp.conv_from_uunits (1, \"-8.5\");", "\"-1.00\""},
        {"vsp.conv_from_uunits (\"one\", \"8.5\");", "E4209,1400"},
        {"vsp.conv_to_uunits (1);", "E4203"},
    };
    run(cases);
    // A huge length is written out whole, not cut.
    std::string huge = Script("vsp.conv_from_uunits (1, \"1e300\");");
    EXPECT_EQ(huge.size(), 2 + 300 + 3u) << huge;
}

TEST_F(vspFuncs, ItemsOfTheSettingsTexts) {
    ASSERT_EQ(started, 1) << said;
    const Case cases[] = {
        // The instance's placer text gave the fit rectangle "1.00000 1.00000".
        {"vsp.get_def_scale (1);", "\"1.00000\""},
        {"vsp.sp_sapopt (\"SCALE 2\"); vsp.get_def_scale (2);", "\"2.00000\""},
        {"vsp.get_def_ftrt (1);", "\"17.00\""},
        {"vsp.get_def_ftrt (2);", "\"17.00\""},
        {"vsp.get_def_corner (1);", "\"none\""},
        {"vsp.sp_sapopt (\"CORNER 1.5 -2\"); vsp.get_def_corner (1);", "\"1.5\""},
        {"vsp.get_def_corner (2);", "\"-2\""},
        // "none" switches the corner off in the check.
        {"vsp.sp_sapopt (\"CORNER none\"); vsp.get_def_corner (2);", "\"none\""},
        {"vsp.get_def_tile (2);", "\"none\""},
        {"vsp.sp_sapopt (\"TILES 2 3\"); vsp.get_def_tile (1);", "\"2\""},
        {"vsp.get_def_tile (2);", "\"3\""},
        // Item numbers outside the texts are errors.
        {"vsp.get_def_scale (0);", "E4209,5600"},
        {"vsp.get_def_scale (3);", "E4209,5600"},
        {"vsp.get_def_ftrt (-1);", "E4209,5600"},
        {"vsp.get_def_corner (3);", "E4209,5600"},
        {"vsp.get_def_tile (2147483647);", "E4209,5600"},
        {"vsp.get_def_corner (1e12);", "E4209,1401"},
        {"vsp.get_def_scale (-1e300);", "E4209,1401"},
        {"vsp.get_def_zsize (0);", "E4209,5600"},
        {"vsp.get_def_zmargin (5);", "E4209,5600"},
        {"vsp.get_named_zsize (\"A\", 3);", "E4209,5600"},
        {"vsp.get_named_zmargin (\"A\", -2147483647);", "E4209,5600"},
        {"vsp.get_def_scale (\"one\");", "E4209,1400"},
        // Whether the scale was set, and the tile.
        {"vsp.vspUserSetScale ();", "TRUE"},
        {"vsp.vspGetDefTilePaper ();", "`(8.5 11)"},
        {"vsp.vspSetTilePaper (4, 5.5, 0.5); vsp.vspGetDefTilePaper ();", "`(4 5.5)"},
        {"vsp.vspSetTilePaper (0, 5, 0.5);", "E4209,5603"},
        {"vsp.vspSetTilePaper (4, -5, 0.5);", "E4209,5603"},
        {"vsp.vspSetTilePaper (1e300, 5, 0.5);", "E4209,5603"},
        {"vsp.vspSetTilePaper (4, 10000, 0.5);", "E4209,5603"},
        {"vsp.vspSetTilePaper (4, 5, 0);", "E4209,5604"},
        {"vsp.vspSetTilePaper (4, 5, 1.5);", "E4209,5604"},
        {"vsp.vspSetTilePaper (4, 5, -1);", "E4209,5604"},
        {"vsp.vspSetTilePaper (4, 5, \"a\");", "E4209,1402"},
        {"vsp.vspGetDefTilePaper ();", "`(4 5.5)"},
    };
    run(cases);
    // With tiling on, the default scale fits 8.5 inches into half a
    // 4-inch tile: 2 / 8.5, applied as its text "0.24".
    EXPECT_DOUBLE_EQ(vspUpdateScale(), 0.24);
    EXPECT_EQ(Script("vsp.get_def_scale (1);"), "\"0.24000\"");
    // The message names the function and the numbers.
    qxExTry(qxExAll, [] { vscmParseLine("vsp.get_def_corner (0);", nullptr); }, [] {
        ASSERT_NE(qxExErrV->next, nullptr);
        EXPECT_STREQ(qxErrText(qxExErrV->next),
                     "get_def_corner has no item 0: its items are numbered 1 to 2.");
        qxExDispose();
    });
}

TEST_F(vspFuncs, FreshSettingsHaveNoScaleSet) {
    ASSERT_EQ(started, 1) << said;
    EXPECT_EQ(Script("vsp.vspUserSetScale ();"), "FALSE");
    EXPECT_EQ(Script("vsp.sp_sapopt (\"SCALE 0.5\"); vsp.vspUserSetScale ();"), "TRUE");
}

// "postscript" (72 dots per inch; papers A and A4; custom sizes up to 36 x
// 48 inches).
TEST_F(vspFuncs, PaperListsAndCustomPaper) {
    ASSERT_EQ(started, 1) << said;
    const Case cases[] = {
        {"vsp.sp_sapopt (\"DEVICE postscript\");", "TRUE"},
        {"vsp.get_paper_sizes (0);", "`(\"A\" \"A4\")"},
        {"vsp.get_paper_sizes (1);", "`(\"A\")"},
        {"vsp.get_paper_sizes (2);", "`(\"A4\")"},
        {"vsp.get_paper_sizes (-7);", "`(\"A\" \"A4\")"},
        {"vsp.get_paper_sizes (1e300);", "E4209,1401"},
        {"vsp.get_def_paper_size ();", "\"A\""},
        {"vsp.get_def_zname ();", "\"CUSTOM\""},
        {"vsp.get_def_zsize (1);", "nil"},
        {"vsp.get_def_zmargin (1);", "nil"},
        {"vsp.zname_exists (\"a4\");", "TRUE"},
        {"vsp.zname_exists (\"CUSTOM\");", "FALSE"},
        {"vsp.zname_exists (\"\");", "FALSE"},
        {"vsp.get_named_zsize (\"a4\", 1);", "\"8.27\""},
        {"vsp.get_named_zsize (\"A4\", 2);", "\"11.69\""},
        {"vsp.get_named_zmargin (\"A\", 1);", "\"0.25\""},
        {"vsp.get_named_zmargin (\"A\", 4);", "\"0.25\""},
        {"vsp.get_named_zsize (\"nosuch\", 1);", "nil"},
        {"vsp.get_named_zmargin (\"\", 1);", "nil"},
        // The custom paper: named, sized, given margins.
        {"vsp.vspSetZname (\"CUSTOM\"); vsp.zname_exists (\"custom\");", "TRUE"},
        {"vsp.sp_sapopt (\"CUSTOM 5 7\");", "TRUE"},
        {"vsp.sp_sapopt (\"BORDERS 0.5 1 0.25 0.75\");", "TRUE"},
        {"vsp.get_def_zsize (1);", "\"5.00\""},
        {"vsp.get_def_zsize (2);", "\"7.00\""},
        {"vsp.get_def_zmargin (1);", "\"0.50\""},
        {"vsp.get_def_zmargin (2);", "\"1.00\""},
        {"vsp.get_def_zmargin (3);", "\"0.25\""},
        {"vsp.get_def_zmargin (4);", "\"0.75\""},
        {"vsp.get_paper_sizes (1);", "`(\"A\" \"CUSTOM\")"},
        {"vsp.vspMatchPaperDims (\"5 7\");", "\"CUSTOM\""},
        {"vsp.vspSetZname (\"\");", "E4209,5601"},
    };
    run(cases);
    // Names for the 17 free places; the 18th new name is refused and the
    // papers stay as they were.
    for (int i = 1; i <= 17; i++) {
        std::string s = "vsp.vspSetZname (\"P" + std::to_string(i) + "\");";
        ASSERT_EQ(Script(s.c_str()), "nil") << s;
    }
    EXPECT_EQ(Script("vsp.vspSetZname (\"ONEMORE\");"), "E4209,5602");
    EXPECT_EQ(Script("vsp.zname_exists (\"ONEMORE\");"), "FALSE");
    EXPECT_EQ(Script("vsp.vspSetZname (\"p17\");"), "nil");
    EXPECT_EQ(Script("length (vsp.get_paper_sizes (0));"), "20");
}

TEST_F(vspFuncs, CapabilitiesFontsAndHandshake) {
    ASSERT_EQ(started, 1) << said;
    const Case cases[] = {
        // "meta": no capability, font or handshake.
        {"vsp.cap_applicable (\"ARCMODE\");", "FALSE"},
        {"vsp.get_dev_arc ();", "FALSE"},
        {"vsp.get_dev_box ();", "FALSE"},
        {"vsp.hs_applicable ();", "FALSE"},
        {"vsp.get_def_hs ();", "\"\""},
        {"vsp.get_font_names ();", "nil"},
        // "postscript": ARC TEXT CIRCLE NOFILL BOX in force.
        {"vsp.sp_sapopt (\"DEVICE postscript\");", "TRUE"},
        {"vsp.cap_applicable (\"ARCMODE\");", "TRUE"},
        {"vsp.cap_applicable (\"textm\");", "TRUE"},
        {"vsp.cap_applicable (\"CIRCLE\");", "TRUE"},
        {"vsp.cap_applicable (\"BOX\");", "TRUE"},
        {"vsp.cap_applicable (\"FILLMODE\");", "FALSE"},
        {"vsp.cap_applicable (\"SCALE\");", "FALSE"},
        {"vsp.cap_applicable (\"C\");", "FALSE"},
        {"vsp.cap_applicable (\"\");", "FALSE"},
        {"vsp.cap_applicable (\"NOSUCHWORD\");", "FALSE"},
        {"vsp.get_dev_arc ();", "TRUE"},
        {"vsp.get_dev_txt ();", "TRUE"},
        {"vsp.get_dev_cir ();", "TRUE"},
        {"vsp.get_dev_box ();", "TRUE"},
        {"vsp.sp_sapopt (\"ARCMODE noarc\"); vsp.get_dev_arc ();", "FALSE"},
        {"vsp.sp_sapopt (\"BOXMODE NOBOX\"); vsp.get_dev_box ();", "FALSE"},
        {"vsp.cap_applicable (\"ARCMODE\");", "TRUE"},
        {"car (vsp.get_font_names ());", "`(\"MONO\" . 0)"},
        {"vsp.sp_sapopt (\"FONT serif\"); vsp.get_def_font ();", "#<qxIntVT 4>"},
        {"car (cdr (cdr (cdr (cdr (vsp.get_font_names ())))));", "`(\"SERIF\" . 4)"},
        {"length (vsp.get_font_names ());", "6"},
        // "penplot": NOARC NOTEXT CIRCLE in force, no box group; three
        // handshakes, XONXOFF first; millimetres.
        {"vsp.sp_sapopt (\"DEVICE penplot\");", "TRUE"},
        {"vsp.get_dev_arc ();", "FALSE"},
        {"vsp.get_dev_txt ();", "FALSE"},
        {"vsp.get_dev_cir ();", "TRUE"},
        {"vsp.cap_applicable (\"BOXMODE\");", "FALSE"},
        {"vsp.cap_applicable (\"ARCMODE\");", "TRUE"},
        {"vsp.hs_applicable ();", "TRUE"},
        {"vsp.get_def_hs ();", "\"XONXOFF\""},
        {"vsp.sp_sapopt (\"HANDSHAKE rtscts\"); vsp.get_def_hs ();", "\"RTSCTS\""},
        {"vsp.vspGetPaperDims (1);", "\"210\""},
        {"vsp.get_paper_sizes (2);", "`(\"A0\" \"A1\" \"A2\" \"A3\" \"A4\")"},
        {"vsp.get_paper_sizes (1);", "nil"},
        {"length (vsp.get_font_names ());", "10"},
    };
    run(cases);
}

TEST_F(vspFuncs, PortsAndOutputNames) {
    ASSERT_EQ(started, 1) << said;
    std::string existing = dir + "/printer";
    std::ofstream(existing) << "x";
    std::string toFile = "vsp.sp_sapopt (\"PORT " + existing + "\"); vsp.get_cur_spool (list (\"lpt1\"));";
    const Case cases[] = {
        // The port is the file port "FILE".
        {"vsp.get_cur_port (list (\"lpt1\", \"file\"));", "\"FILE\""},
        {"vsp.get_cur_port (list (\"lpt1\", \"lpt2\"));", "\"lpt1\""},
        {"vsp.get_cur_port (list (1, \"FILE\"));", "nil"},
        {"vsp.get_cur_port (nil);", "nil"},
        {"vsp.get_cur_port (\"FILE\");", "nil"},
        {"vsp.get_cur_spool (list (\"lpt1\"));", "\"plot\""},
        {"vsp.get_cur_spool (list (2));", "nil"},
        // The plot source without window is "marsk.plt": its file name.
        {"vsp.get_cur_file ();", "\"marsk.plt\""},
        {"vsp.get_def_output_name ();", "\"marsk.plt\""},
        {"vsp.sp_sapopt (\"OUTFILE out.plt\"); vsp.get_cur_file ();", "\"out.plt\""},
        // A print queue.
        {"vsp.sp_sapopt (\"PORT testq\"); vsp.get_cur_spool (list (\"lpt1\"));", "\"testq\""},
        {"vsp.get_cur_spool (list (\"lpt1\", \"TESTQ\"));", "\"plot\""},
        {"vsp.get_cur_port (list (\"lpt1\", \"TESTQ\"));", "\"testq\""},
        {"vsp.get_cur_port (list (\"lpt1\"));", "\"lpt1\""},
        {"vsp.get_cur_file ();", "\"plot.plt\""},
        {"vsp.get_def_output_name ();", "\"testq\""},
        // A port that names an existing file.
        {toFile.c_str(), "\"plot\""},
        {"vsp.vspGetFacFileName (nil);", "E4209,1056"},
    };
    run(cases);
    EXPECT_EQ(vspGetKludgeWindow(), nullptr);
}

// Plotting disabled (no plot directory): every function answers its
// nothing and changes nothing; item numbers are still checked.
TEST(vspFuncsDisabled, AnswerNothing) {
    vcTestStart();
    vspTestBesideProgram();
    setenv("SYSPLT", "/nonexistent/plot", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(vspPlotInit(vscmRegisterPackage("vsp"), 0), 0);
    testing::internal::GetCapturedStderr();
    const Case cases[] = {
        {"vsp.vspMatchPaperDims (\"8.5 11\");", "nil"},
        {"vsp.vspGetPaperDims (1);", "\"\""},
        {"vsp.conv_to_uunits (1, \"1\");", "\"\""},
        {"vsp.conv_from_uunits (1, \"1\");", "\"\""},
        {"vsp.get_font_names ();", "nil"},
        {"vsp.cap_applicable (\"ARCMODE\");", "FALSE"},
        {"vsp.vspSetZname (\"\");", "nil"},
        {"vsp.zname_exists (\"A\");", "FALSE"},
        {"vsp.hs_applicable ();", "FALSE"},
        {"vsp.vspSetTilePaper (-1, -1, -1);", "nil"},
        {"vsp.get_cur_port (list (\"a\"));", "nil"},
        {"vsp.get_cur_spool (list (\"a\"));", "nil"},
        {"vsp.get_cur_file ();", "\"\""},
        {"vsp.get_def_output_name ();", "\"\""},
        {"vsp.get_def_hs ();", "\"\""},
        {"vsp.get_def_scale (1);", "\"\""},
        {"vsp.get_def_ftrt (1);", "\"\""},
        {"vsp.get_paper_sizes (0);", "nil"},
        {"vsp.get_def_paper_size ();", "\"\""},
        {"vsp.get_def_corner (1);", "\"\""},
        {"vsp.get_def_zsize (1);", "nil"},
        {"vsp.get_def_zname ();", "\"\""},
        {"vsp.get_def_zmargin (1);", "nil"},
        {"vsp.get_named_zsize (\"A\", 1);", "nil"},
        {"vsp.get_named_zmargin (\"A\", 1);", "nil"},
        {"vsp.get_def_tile (1);", "\"\""},
        {"vsp.get_def_tile (0);", "E4209,5600"},
        {"vsp.get_dev_txt ();", "FALSE"},
        {"vsp.get_dev_arc ();", "FALSE"},
        {"vsp.get_dev_cir ();", "FALSE"},
        {"vsp.get_dev_box ();", "FALSE"},
        {"vsp.vspGetDefTilePaper ();", "nil"},
        {"vsp.vspUserSetScale ();", "FALSE"},
    };
    run(cases);
    vspPlotCleanup();
    unsetenv("SYSPLT");
    vcTestStop();
}

}  // namespace
