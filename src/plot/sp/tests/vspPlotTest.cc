// vspPlotTest.cc -- plot start-up in a scratch plot directory, plotting
// disabled, the plot header without a status window, and the print
// queue's messages and refused queue names (no scheduler needed).

#include "vspPlot.h"

#include "vspDevInfo.h"
#include "vspPaper.h"
#include "vspPlotDir.h"
#include "vspQueue.h"
#include "vspSettings.h"
#include "vspStatus.h"
#include "vspPlotScratch.h"

#include "qxTestProbe.h"
#include "vcTestUtil.h"
#include "vscmPkg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct vspPlot : vspPlotScratch {
    int32_t start() { return vspPlotInit(vscmRegisterPackage("vsp"), 0); }
    std::vector<std::string> files() {
        std::vector<std::string> v;
        for (auto& e : fs::recursive_directory_iterator(dir)) {
            v.push_back(e.path().lexically_relative(dir).string());
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(vspPlot, StartsWithTheInstanceInThePlotDirectory) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(files(), std::vector<std::string>{"spcurins.ins"});
    EXPECT_STREQ(vsp_sp_dname(), "meta");
    EXPECT_STREQ(vspFileName, "plot.plt");
    EXPECT_EQ(Script("vsp.vspPlotEnabled ();"), "TRUE");
}

TEST_F(vspPlot, MissingPlotDirectoryDisablesPlotting) {
    setenv("SYSPLT", (dir + "/nosuch").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(start(), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Plotting is disabled: the device descriptions"), std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(Script("vsp.vspPlotEnabled ();"), "FALSE");
    // Each step of a plot says 5590 and does nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(vspWriteInsFile(nullptr), 0);
    EXPECT_EQ(vspPlotMeta(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Plotting is disabled.\nPlotting is disabled.\n");
    EXPECT_TRUE(files().empty());
}

// Without the message file "vspmsg" the program still starts: one line of
// ours on standard error, plotting disabled, nothing made.
TEST_F(vspPlot, MissingMessageFileDisablesPlotting) {
    // A program directory holding every message file but "vspmsg".
    fs::create_directory(dir + "/bin");
    for (const auto& e : fs::directory_iterator(qxTestBinDir())) {
        if (e.path().extension() == ".vmb" && e.path().stem() != "vspmsg") {
            fs::copy(e.path(), dir + "/bin/" + e.path().filename().string());
        }
    }
    vspPlotCleanup();   // closes the message file the fixture opened
    vsSetexedir((dir + "/bin/prog").c_str());
    testing::internal::CaptureStderr();
    int32_t started = start();
    std::string said = testing::internal::GetCapturedStderr();
    vspTestBesideProgram();
    EXPECT_EQ(started, 0);
    EXPECT_NE(said.find("plot set-up: the message file \"vspmsg\" cannot be opened"),
              std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(Script("vsp.vspPlotEnabled ();"), "FALSE");
    EXPECT_FALSE(fs::exists(dir + "/spcurins.ins"));
}

// A damaged instance file, or a damaged description of "META" when there
// is no instance yet, is said and disables plotting; the program goes on,
// the instance is left as it was (one made from a damaged description is
// removed again).  A sound instance with a line of an unknown word starts.
TEST_F(vspPlot, ADamagedInstanceOrDescriptionDisablesPlotting) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        bool hasInstance;          // else the instance is made from the description
        std::string instance;
        const char* description;   // meta.des of the current directory, or null
        int enabled;
        const char* said;          // in standard error, or null for nothing
    } cases[] = {
        {"bad number", true, "DEVICE META\nDOTSPERINCHX 12abc\n", nullptr, 0, "12abc is not a number"},
        {"bad word", true, "DEVICE PRINTER9\nTYPE VECTOR\n", nullptr, 0, "PRINTER9 is not a word"},
        {"empty", true, "", nullptr, 0, "spcurins.ins is damaged"},
        {"no keyword", true, "\x89PNG\r\n\x1a\n\0\x01garbage"s, nullptr, 0, "spcurins.ins is damaged"},
        {"unknown word", true, "DEVICE META\nCOLOUR blue\n", nullptr, 1, nullptr},
        {"damaged meta", false, "", "DEVICE META\nPLATFORMS NOWHERE\n", 0, "meta.des is damaged"},
    };
    fs::path here = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string instance = dir + "/spcurins.ins";
        if (c.hasInstance) std::ofstream(instance, std::ios::binary) << c.instance;
        if (c.description != nullptr) {
            fs::create_directories(dir + "/cwd/devdes");
            std::ofstream(dir + "/cwd/devdes/meta.des") << c.description;
            fs::current_path(dir + "/cwd");   // found first along the search path
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(start(), c.enabled);
        std::string said = testing::internal::GetCapturedStderr();
        fs::current_path(here);
        if (c.said == nullptr) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_NE(said.find("Plotting is disabled: the device descriptions"), std::string::npos)
                << said;
            EXPECT_EQ(Script("vsp.vspPlotEnabled ();"), "FALSE");
            testing::internal::CaptureStderr();
            EXPECT_EQ(vspWriteInsFile(nullptr), 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "Plotting is disabled.\n");
        }
        if (c.hasInstance) {
            EXPECT_EQ(fs::file_size(instance), c.instance.size());
        } else {
            EXPECT_FALSE(fs::exists(instance));
        }
        vspPlotCleanup();
    }
}

// A switch to a damaged description is refused and said; the device and
// the instance file stay as they were.
TEST_F(vspPlot, ASwitchToADamagedDescriptionChangesNothing) {
    fs::path here = fs::current_path();
    std::string des = dir + "/cwd/devdes";
    fs::create_directories(des);
    char shipped[4096];
    ASSERT_EQ(vsSrchdirs("devdes/meta.des", vsKindFile, shipped), vsOk);
    fs::copy_file(shipped, des + "/meta.des");
    std::ofstream(des + "/broken.des") << "DEVICE PENPLOT\nDOTSPERINCHX many\n";
    fs::current_path(dir + "/cwd");   // its devdes is found first
    ASSERT_EQ(start(), 1);
    fs::current_path(here);
    std::string before = vspTestSlurp(dir + "/spcurins.ins");
    testing::internal::CaptureStderr();
    vsp_sp_sapopt("DEVICE broken");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("many is not a number"), std::string::npos) << said;
    EXPECT_NE(said.find("broken.des is damaged and is not used."), std::string::npos) << said;
    EXPECT_NE(said.find("There is no device broken."), std::string::npos) << said;
    EXPECT_STREQ(vsp_sp_dname(), "meta");
    EXPECT_EQ(vsp_sp_device(), VSP_DEV_META);
    EXPECT_EQ(vspTestSlurp(dir + "/spcurins.ins"), before);
}

TEST_F(vspPlot, HeaderDefaultsWithoutStatusWindow) {
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(vsp_sp_sapopt("SCALE 2"));
    EXPECT_EQ(vsp_sp_set_header(), 1);
    vspHeader* h = vspGetHeader();
    EXPECT_EQ(h->units, 100);
    EXPECT_EQ(h->active, &h->extent);
    EXPECT_EQ(h->extent.x2, 850);
    EXPECT_EQ(h->extent.y2, 850);
    EXPECT_DOUBLE_EQ(h->width, 8.5);
    EXPECT_DOUBLE_EQ(h->height, 8.5);
    EXPECT_DOUBLE_EQ(h->xScale, vspXScale);
    EXPECT_DOUBLE_EQ(h->yScale, vspYScale);
    vspDoingWindowPlot = 1;
    vsp_sp_set_header();
    EXPECT_EQ(h->active, &h->area);
    EXPECT_EQ(h->width, 0.0);
    EXPECT_EQ(h->height, 0.0);
}

std::vector<std::string> shownV;
int keep(qxWord, const char* text) {
    shownV.push_back(text);
    return 0;
}

TEST_F(vspPlot, SpoolerCodesAndTheirMessages) {
    struct Case {
        int code;
        const char* has;    // null: nothing reported
    } cases[] = {{0, "f.plt was sent to the print queue q."},
                 {1, "there is no print queue q."},
                 {2, "f.plt cannot be read"},
                 {3, "the print queue q refuses jobs."},
                 {4, nullptr},
                 {5, "no lp command"},
                 {6, "The print queue q did not take the job: lp: broken"},
                 {7, nullptr},
                 {-1, nullptr}};
    for (const Case& c : cases) {
        shownV.clear();
        vsp_gq_error(c.code, keep, 0, "f.plt", "q", "lp: broken");
        if (c.has == nullptr) {
            EXPECT_TRUE(shownV.empty()) << c.code;
        } else {
            ASSERT_EQ(shownV.size(), 1u) << c.code;
            EXPECT_NE(shownV[0].find(c.has), std::string::npos) << shownV[0];
        }
        EXPECT_EQ(vsp_gq_success(c.code), c.code == 0);
    }
}

// What a plot sent to a queue says: the code's message, or, when the
// spooler could not be run at all or the shell did not find it, that the
// file was not printed -- never nothing.
TEST_F(vspPlot, ASpoolerThatCannotRunIsSaid) {
    struct Case {
        int code;
        const char* has;    // null: nothing reported
    } cases[] = {{-1, "f.plt was not printed: the spooler qxspool for the print queue q "
                       "cannot be run."},
                 {127, "cannot be run"},
                 {7, "cannot be run"},
                 {0, "f.plt was sent to the print queue q."},
                 {1, "there is no print queue q."},
                 {4, nullptr}};
    for (const Case& c : cases) {
        shownV.clear();
        EXPECT_EQ(vsp_gq_report(c.code, keep, 0, "f.plt", "q", ""), c.code == 0) << c.code;
        if (c.has == nullptr) {
            EXPECT_TRUE(shownV.empty()) << c.code;
        } else {
            ASSERT_EQ(shownV.size(), 1u) << c.code;
            EXPECT_NE(shownV[0].find(c.has), std::string::npos) << shownV[0];
        }
    }
}

TEST_F(vspPlot, QueueNamesThatAreNoNamesRunNothing) {
    ASSERT_EQ(start(), 1);
    setenv("W", dir.c_str(), 1);
    std::string tooLong(128, 'q');
    for (const char* name : {"", "x\";touch \"$W\"/p;\"", "a b", "x'y", "../q", "q\n",
                             tooLong.c_str()}) {
        EXPECT_EQ(vsp_gq_spl_dev(name), 0) << name;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"spcurins.ins"});
    EXPECT_EQ(vsp_gq_name_ok(std::string(127, 'q').c_str()), 1);
    EXPECT_EQ(vsp_gq_name_ok("lab-2_b.x@host"), 1);
    EXPECT_EQ(vsp_gq_quote("a'b"), "'a'\\''b'");
}

}  // namespace

namespace {

TEST_F(vspPlot, ScriptFunctionsAnswerTheSettings) {
    ASSERT_EQ(start(), 1);
    struct Case {
        const char* script;
        const char* want;
    } cases[] = {
        {"vsp.get_cur_dev ();", "\"meta\""},
        {"vsp.get_def_rot ();", "\"0\""},
        {"vsp.sp_sapopt (\"ROTATION 90\");", "TRUE"},
        {"vsp.get_def_rot ();", "\"90\""},
        {"vsp.sp_sapopt (\"ROTATION 45\");", "FALSE"},
        {"vsp.get_def_rot ();", "\"90\""},
        {"vsp.vspGetMetric ();", "FALSE"},
        {"vsp.vspSetMetric (2); vsp.vspGetMetric ();", "FALSE"},
        {"vsp.vspSetMetric (1); vsp.vspGetMetric ();", "TRUE"},
        {"vsp.vspSetMetric (0); vsp.vspGetMetric ();", "FALSE"},
        {"vsp.do_tile ();", "FALSE"},
        {"vsp.set_doing_tile (TRUE); vsp.do_tile ();", "TRUE"},
        {"vsp.set_doing_tile (FALSE); vsp.do_tile ();", "FALSE"},
        {"vsp.vspGetLeafName (\"/a/b/c.plt\");", "\"c.plt\""},
        {"vsp.vspFormPath (\"/x/y\", \"/a/b/c.plt\");", "\"/x/y/c.plt\""},
        {"vsp.is_hp9k ();", "FALSE"},
        {"vsp.get_def_extents ();", "\"S\""},
        {"vsp.is_valid_port (list (\"lpt1\", \"File\"), \"file\");", "TRUE"},
        {"vsp.is_valid_port (list (\"lpt1\"), \"file\");", "FALSE"},
        {"vsp.is_valid_port (list (1, \"file\"), \"file\");", "FALSE"},
        {"vsp.vsp_gq_spl_dev (\"\");", "FALSE"},
        {"vsp.vspSaveCurins ();", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(Script(c.script), c.want) << c.script;
    EXPECT_EQ(files(), (std::vector<std::string>{"spcurins.ins", "spcurins.sav"}));
    // Without the instance file the defaults come back; the saved one is
    // copied over it by vspResetVals.
    ASSERT_TRUE(vsp_sp_sapopt("ROTATION 180"));
    fs::remove(dir + "/spcurins.ins");
    Script("vsp.vspCheckCurins ();");
    EXPECT_STREQ(vspRotationStr, "0");
    Script("vsp.vspResetVals ();");
    EXPECT_EQ(files(), (std::vector<std::string>{"spcurins.ins", "spcurins.sav"}));
}

}  // namespace
