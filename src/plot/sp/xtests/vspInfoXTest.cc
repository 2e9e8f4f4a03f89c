// vspInfoXTest.cc -- plot information of real windows on an X server: a
// facility's "_PlotInfo" answering through vspInfo.Set, a throwing one
// reported on the window, the status window forgotten when it goes, and
// the user units of the paper conversions.

#include "vspInfo.h"
#include "vspPlot.h"
#include "vspPlotDir.h"
#include "vspSettings.h"
#include "vspPaper.h"
#include "vspStatus.h"
#include "vspUtil.h"

#include "vcXTestUtil.h"
#include "../../share/tests/vspBeside.h"
#include "vcRegionFixture.h"

#include "vcFac.h"
#include "vcRegion.h"
#include "vcViewportInit.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgUMeta.h"
#include "vgRectPkg.h"
#include "vgUPkg.h"
#include "vgUViewport.h"

#include "vscmParse.h"
#include "vscmPkg.h"

#include "qxErrReport.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

vcBrastile shellV;

struct PlotInfo {
    std::string name;
    int32_t units = 0;
    int32_t area[4] = {0, 0, 0, 0};
    double extent[4] = {0, 0, 0, 0};
};

PlotInfo plotInfo() {
    PlotInfo p;
    char name[256];
    vspGetPlotInfo(name, &p.units, &p.area[0], &p.area[1], &p.area[2], &p.area[3], &p.extent[0],
                   &p.extent[1], &p.extent[2], &p.extent[3]);
    p.name = name;
    return p;
}

struct vspInfoX : vcUiX {
    vcFacility* fac = nullptr;
    std::unique_ptr<vspDevInfo> dev{new vspDevInfo};
    int savedAction = 0;

    void SetUp() override {
        start(&shellV, "vspInfoXTest");
        vspTestBesideProgram();
        // What a frame with a status line stands on.
        vcStatusFrameModulesInit();
        vspInfoInit();
        open();
        // Errors go to the status line of their window.
        savedAction = qxErrActionV[qxErrSevError];
        qxErrActionV[qxErrSevError] = qxErrActionStatusLine;
        fac = vcFacCreate("plotted", qxIntVT);
        vscmParseLine("function _Size(d, s, r, z) {"
                      "  vgSize.SetIdealWidth (s, 200); vgSize.SetIdealHeight (s, 100); }"
                      "function _PlotInfo(d, info, r, z) {"
                      "  if (fail) error (\"no plot here\", d);"
                      "  vspInfo.Set (info, vcRegion.Name (r), units, 0, 0, width, height); }",
                      vcFacEnv(fac));
        Script("fail := FALSE; units := 100; width := 1000; height := 500;");
        vsp_init_dev_info(dev.get());
        vspCurDevInfo = dev.get();
        vspDoingWindowPlot = 0;
    }
    void TearDown() override {
        vspSetKludgeWindow(nullptr);
        vspCurDevInfo = nullptr;
        vspFreeFileNames();
        qxErrActionV[qxErrSevError] = savedAction;
        vcUiX::TearDown();
    }
    // A drawn window of one "plotted" region with user units 0 0 1000 500
    // over its 200 x 100 pixels, with a status line.
    vcWindow* plotted(const char* name, vcRegion** region = nullptr) {
        qxWord v = 0;
        vcRegion* r = vcRegionAlloc(name, fac, &v, 0);
        vcWindow* w = vcWinCreateRegion(shell, nullptr, r, vcWinNoMenus | vcWinNoBindings);
        EXPECT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
        vgRect user = {0, 0, 1000, 500};
        vcRegionViewport(r, &user, vgUMatchAspectRatio);
        if (region != nullptr) *region = r;
        return w;
    }
    // Plotting started in the plot directory dir; the facility's windows
    // draw a diagonal, the circle in the middle and more over 0 0 1000 500.
    bool startPlotting(const std::string& dir, const char* more) {
        setenv("SYSPLT", dir.c_str(), 1);
        vspCurDevInfo = nullptr;
        if (vspPlotInit(vscmRegisterPackage("vsp"), 0) != 1) return false;
        vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
        vgURegisterCallbacks(vscmRegisterPackage("vgU"));
        std::string refresh =
            "function _Refresh(d, e) {"
            "  v := vcRegion.Viewport (vcEvent.Region (e), vgRect.Create (0, 0, 1000, 500),"
            "                          vgU.MatchAspectRatio);"
            "  vgU.Line (v, 0, 0, 1000, 500); vgU.Circle (v, 500, 250, 100); " +
            std::string(more) + " }";
        vscmParseLine(refresh.c_str(), vcFacEnv(fac));
        return true;
    }
    static std::string statusOf(vcWindow* w) {
        return w->status != nullptr ? vcStatusText(w->status) : "(no status line)";
    }
};

TEST_F(vspInfoX, TheStatusWindowAnswersItsPlotInfo) {
    vcWindow* w = plotted("demo.plt");
    ASSERT_NE(w->status, nullptr);
    vspSetKludgeWindow(w);
    EXPECT_EQ(vspGetKludgeWindow(), w);
    PlotInfo p = plotInfo();
    EXPECT_EQ(p.name, "demo.plt");
    EXPECT_EQ(p.units, 100);
    EXPECT_EQ(p.extent[2], 1000);
    EXPECT_EQ(p.extent[3], 500);
    // The region's visible area in user units: the user rectangle 0 0
    // 1000 500 keeps its aspect, so the height spans it and the width is
    // centred on it, in proportion to the area's pixels.
    vgRect* visible = vcRegionVisibleArea(vcWinOwnerRegion(w));
    double pixelsW = visible->x2 - visible->x1 + 1, pixelsH = visible->y2 - visible->y1 + 1;
    ASSERT_GT(pixelsH, 50);
    EXPECT_NEAR(p.area[1], 0, 6);
    EXPECT_NEAR(p.area[3], 500, 6);
    EXPECT_NEAR(p.area[0] + p.area[2], 1000, 12);
    EXPECT_NEAR(p.area[2] - p.area[0], 500 * pixelsW / pixelsH, 12);

    // Messages show on its status line.
    vsp_print_status(0, "plotting");
    EXPECT_EQ(statusOf(w), "plotting");
    vsp_print_status(0, "done");
    EXPECT_EQ(statusOf(w), "done");

    // A throwing "_PlotInfo": the defaults, and the error on the window.
    Script("fail := TRUE;");
    p = plotInfo();
    EXPECT_EQ(p.name, "marsk.plt");
    EXPECT_EQ(p.units, 100);
    EXPECT_EQ(p.extent[0], 0);
    EXPECT_EQ(p.extent[2], 850);
    EXPECT_EQ(p.extent[3], 850);
    EXPECT_NE(statusOf(w).find("no plot here"), std::string::npos) << statusOf(w);
    // So does one refused by vspInfo.Set.
    Script("fail := FALSE; units := 0;");
    p = plotInfo();
    EXPECT_EQ(p.units, 100);
    EXPECT_NE(statusOf(w).find("5567"), std::string::npos) << statusOf(w);
}

TEST_F(vspInfoX, DestroyedStatusWindowIsForgotten) {
    vcWindow* a = vcWinCopy(plotted("a.plt"));
    vcWindow* b = plotted("b.plt");
    vspSetKludgeWindow(a);
    vspSetKludgeWindow(b);
    // A window no longer the status window clears nothing when it goes.
    vcWinDestroy(a, nullptr);
    EXPECT_EQ(vspGetKludgeWindow(), b);
    EXPECT_EQ(plotInfo().name, "b.plt");
    vcWinDestroy(b, nullptr);
    EXPECT_EQ(vspGetKludgeWindow(), nullptr);
    EXPECT_EQ(plotInfo().name, "marsk.plt");
    testing::internal::CaptureStderr();
    vsp_print_status(0, "to the error output");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the error output\n");
    vspSetKludgeWindow(a);   // a destroyed window is none
    EXPECT_EQ(vspGetKludgeWindow(), nullptr);
    vcWinFree(a);
}

TEST_F(vspInfoX, AWindowWithoutStatusLineLeavesMessagesOnStandardError) {
    qxWord v = 0;
    vcRegion* r = vcRegionAlloc("bare.plt", fac, &v, 0);
    vcWindow* w =
        vcWinCreateRegion(shell, nullptr, r, vcWinNoMenus | vcWinNoBindings | vcWinNoStatus);
    ASSERT_FALSE(vcWinHasStatus(w));
    vspSetKludgeWindow(w);
    testing::internal::CaptureStderr();
    vsp_print_status(0, "[E]seen");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "seen\n");
    vspSetKludgeWindow(nullptr);
}

TEST_F(vspInfoX, APopupNamesThePlottedRegion) {
    vcRegion* shown = nullptr;
    vcWindow* main = plotted("main.plt", &shown);
    qxWord v = 0;
    vcRegion* dialog = vcRegionAlloc("dialog", fac, &v, 0);
    vcWindow* pop = vcWinCreatePopupAt(main, dialog, 10, 10, vcXPlain);
    vcWinSetOwnerRegion(pop, shown);
    vspSetKludgeWindow(pop);
    EXPECT_EQ(plotInfo().name, "main.plt");
}

TEST_F(vspInfoX, UserUnitsOnTheExtent) {
    Script("width := 1000; height := 1000;");
    vspSetKludgeWindow(plotted("units.plt"));
    char out[64];
    struct {
        int metric;
        double length;
        const char* back;
    } cases[] = {{0, 2, "2.00"}, {1, 50.8, "50.80"}};
    for (const auto& c : cases) {
        dev->metric = c.metric;
        double x = c.length, y = c.length / 2;
        ASSERT_TRUE(vsp_convert_from_user_units(&x, &y));
        EXPECT_DOUBLE_EQ(x, 0.2);
        EXPECT_DOUBLE_EQ(y, 0.1);
        EXPECT_STREQ(vsp_convert_to_user_units(1, "0.2", out), c.back);
    }
    // A window plot measures the visible area instead: 1000 x 500 units.
    dev->metric = 0;
    vspDoingWindowPlot = 1;
    vspRect r;
    int32_t units;
    ASSERT_TRUE(vsp_sp_get_rect(&r, &units));
    EXPECT_NEAR(r.y1 - r.y0, 500, 12);
    // File names are remembered per plot source.
    EXPECT_STREQ(vspGetFileName(), "units.plt");
    vspUpdateFileName("changed.plt");
    EXPECT_STREQ(vspGetFileName(), "changed.plt");
    vspSetKludgeWindow(plotted("other.plt"));
    EXPECT_STREQ(vspGetFileName(), "other.plt");
}

}  // namespace

// A window plotted with plotting started in a scratch plot directory: the
// instance file carries the rotation, the metafile the window's drawing
// (two diagonals and a circle over 0 0 1000 500), and the header the
// window's plot information.
TEST_F(vspInfoX, AWindowBecomesMetafileAndInstance) {
    char tmpl[] = "/tmp/vspPlotXXXXXX";
    std::string dir = mkdtemp(tmpl);
    ASSERT_TRUE(startPlotting(dir, "vgU.Line (v, 0, 500, 1000, 0);"));
    vcWindow* w = plotted("demo.plt");
    ASSERT_TRUE(vsp_sp_sapopt("ROTATION 90"));
    EXPECT_EQ(vspWriteInsFile(w), 1);
    EXPECT_EQ(vspPlotMeta(w), 1);
    vspHeader* h = vspGetHeader();
    EXPECT_EQ(h->units, 100);
    EXPECT_EQ(h->extent.x2, 1000);
    EXPECT_EQ(h->extent.y2, 500);
    EXPECT_DOUBLE_EQ(h->width, 10.0);
    EXPECT_DOUBLE_EQ(h->height, 5.0);
    EXPECT_EQ(std::string(h->name), dir + "/spcurmet.met");
    std::ifstream met(dir + "/spcurmet.met");
    std::string first;
    std::getline(met, first);
    EXPECT_EQ(first, "V 11 1");
    vgUMetafile* m = vgUMetafileRead((dir + "/spcurmet.met").c_str());
    ASSERT_NE(m, nullptr);
    int lines = 0;
    for (int i = 0; i < m->count; i++) {
        if (m->records[i].kind == 'L' || m->records[i].kind == 'l') lines++;
    }
    vgUMetafileDestroy(m);
    EXPECT_GE(lines, 2);
    std::ifstream ins(dir + "/spcurins.ins");
    std::stringstream text;
    text << ins.rdbuf();
    EXPECT_NE(text.str().find("-r 90"), std::string::npos) << text.str();
    // The port is "FILE": the target is the file-name setting, unchanged
    // without an output or origin directory.
    EXPECT_STREQ(vspGblFile, "plot.plt");
    EXPECT_STREQ(gbl_maybe_dev, "plot.plt");
    vspPlotCleanup();
    unsetenv("SYSPLT");
    std::filesystem::remove_all(dir);
}

// A refresh that fails while the window is plotted: the error is said on
// the window, the metafile is still closed whole, plotting is switched off
// again, the result is 0; the next plot goes as usual.
TEST_F(vspInfoX, AFailingRefreshEndsThePlotCleanly) {
    char tmpl[] = "/tmp/vspPlotXXXXXX";
    std::string dir = mkdtemp(tmpl);
    Script("broken := FALSE;");
    ASSERT_TRUE(startPlotting(dir, "if (broken) error (\"cannot draw\", d);"));
    vcRegion* r = nullptr;
    vcWindow* w = plotted("demo.plt", &r);
    ASSERT_EQ(vspWriteInsFile(w), 1);
    Script("broken := TRUE;");
    EXPECT_EQ(vspPlotMeta(w), 0);
    EXPECT_NE(statusOf(w).find("cannot draw"), std::string::npos) << statusOf(w);
    EXPECT_EQ(vgUDoingPlotting(vcRegionViewport(r, nullptr, vgUOneToOne)), 0);
    vgUMetafile* m = vgUMetafileRead((dir + "/spcurmet.met").c_str());
    EXPECT_NE(m, nullptr);
    if (m != nullptr) vgUMetafileDestroy(m);
    Script("broken := FALSE;");
    EXPECT_EQ(vspPlotMeta(w), 1);
    vspPlotCleanup();
    unsetenv("SYSPLT");
    std::filesystem::remove_all(dir);
}

namespace {

// A plot whose port is a print queue of a private scheduler: the metafile
// goes through the spooler beside the program (not on PATH here) and
// arrives at the queue byte for byte, and the status line says it was
// sent; with the scheduler stopped after the instance was written, the
// plot fails and the status line says why.
TEST_F(vspInfoX, APlotToAPrintQueueArrivesByteForByte) {
    char tmpl[] = "/tmp/vspPlotQXXXXXX";
    std::string scratch = mkdtemp(tmpl);
    std::filesystem::permissions(scratch, std::filesystem::perms(0755));   // lp reaches it
    std::string cups = scratch + "/cups", plotDir = scratch + "/plot";
    std::string run = std::string(QX_SOURCE_DIR) + "/tests/support/cupsd-run";
    ASSERT_EQ(system((run + " start " + cups).c_str()), 0);
    setenv("CUPS_SERVER", (cups + "/cups.sock").c_str(), 1);
    ASSERT_EQ(system(("lpadmin -p testq -E -v capture:" + cups + "/out/testq").c_str()), 0);
    std::filesystem::create_directories(plotDir);
    ASSERT_TRUE(startPlotting(plotDir, ""));
    vcWindow* w = plotted("demo.plt");
    ASSERT_TRUE(vsp_sp_sapopt("PORT testq"));
    EXPECT_EQ(vspWriteInsFile(w), 1);
    EXPECT_NE(statusOf(w).find("print queue through a file"), std::string::npos) << statusOf(w);
    EXPECT_EQ(vspPlotMeta(w), 1);
    std::string met = plotDir + "/spcurmet.met";
    EXPECT_NE(statusOf(w).find(met + " was sent to the print queue testq."), std::string::npos)
        << statusOf(w);
    std::string out = cups + "/out/testq";
    for (int i = 0; i < 300 && !std::filesystem::exists(out); i++) usleep(100000);
    std::string sent = vspTestSlurp(met);
    EXPECT_EQ(sent.compare(0, 7, "V 11 1\n"), 0);
    EXPECT_EQ(vspTestSlurp(out), sent);
    // The scheduler goes between the two steps: a failure, said.
    EXPECT_EQ(vspWriteInsFile(w), 1);
    ASSERT_EQ(system((run + " stop " + cups).c_str()), 0);
    EXPECT_EQ(vspPlotMeta(w), 0);
    EXPECT_NE(statusOf(w).find("was not printed: there is no print queue testq."),
              std::string::npos)
        << statusOf(w);
    vspPlotCleanup();
    unsetenv("SYSPLT");
    std::filesystem::remove_all(scratch);
}

}  // namespace
