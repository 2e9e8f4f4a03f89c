// vspPlot.cc -- plotting: start-up and clean-up of plot set-up, the plot
// header, the instance file of a plot with its output target, and the
// window's picture written into the current metafile.

#include "vspPlot.h"

#include "vspDevInfo.h"
#include "vspFuncs.h"
#include "vspHatch.h"
#include "vspInfo.h"
#include "vspPaper.h"
#include "vspPlotDir.h"
#include "vspQueue.h"
#include "vspSettings.h"
#include "vspStatus.h"
#include "vspUtil.h"
#include "vspmsg.h"

#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "vcErr.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "vgUMeta.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vsSearch.h"
#include "vscmSym.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#define TARGET_SIZE 256

char* vspGblFile;
char* gbl_maybe_dev;
static vscmSexp vspSymPlotInfo;
static vspHeader header;
static bool cleanupRegistered;
static bool settingsMade;
// The print queue the plot goes to (empty: a file), chosen with the target.
static char spoolQueue[128];

/*
 * ----------------------------------------------------------------------
 * Start-up and clean-up
 * ----------------------------------------------------------------------
 */

/*
 * dropPending --
 *     The pending failure's text (empty when there is none), the failure
 *     cleared.
 */
static std::string dropPending() {
    std::string text;
    qxErr* error = qxExErrV;
    qxExErrV = nullptr;
    qxExTagV = 0;
    if (error != nullptr) {
        const char* t = qxErrText(error);
        text = t != nullptr ? t : "";
        qxErrDestroy(error);
    }
    return text;
}

/*
 * vspPlotInit --
 *     Registers the plot script functions in package, opens "vspmsg",
 *     builds the word and hatch tables, loads the current device and
 *     instance and the settings; registers the clean-up and the package
 *     "vspInfo".
 * Results:
 *     Whether plotting is enabled.
 * Side effects:
 *     A message file that cannot be opened is said on standard error; a
 *     plot directory, description directory or instance file that fails
 *     is message 5598.  Either disables plotting; neither stops the
 *     program.
 */
int32_t vspPlotInit(vscmSexp package, qxWord) {
    vspDoPlotting = 0;
    if (package != nullptr) vspRegPlotClbks(package);
    bool opened = false;
    qxExTry(qxExAll, [&] {
        vsp_wrd_open();
        opened = true;
    }, [&] {
        std::string why = dropPending();
        fprintf(stderr, "plot set-up: the message file \"%s\" cannot be opened (%s); "
                        "plotting is disabled\n", VSPMSG_FILE, why.c_str());
        fflush(stderr);
    });
    if (vspGblFile == nullptr) {
        vspGblFile = static_cast<char*>(qxMemCalloc(1, TARGET_SIZE, "vspPlot.cc"));
        gbl_maybe_dev = static_cast<char*>(qxMemCalloc(1, TARGET_SIZE, "vspPlot.cc"));
    }
    if (opened) {
        qxExTry(qxExAll, [] { vgUMetaInit(); }, [] { dropPending(); });
        vsp_stk_init();
        int ok = 0;
        qxExTry(qxExAll, [&] { ok = vsp_sp_init(); }, [&] { dropPending(); });
        if (!ok) {
            qxMsgGenerate(vsp_mfile, VSPMSG_PLOT_DISABLED, vsp_print_status, 0);
        } else {
            vspDoPlotting = 1;
            vsp_sp_def_init();
            settingsMade = true;
            vsp_sp_in_from_args();
        }
    }
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        qxOnExitAdd2(vspPlotCleanup);
    }
    vspSymPlotInfo = vscmStaticStringToSymbol("_PlotInfo");
    vspInfoInit();
    return vspDoPlotting;
}

/*
 * vspPlotCleanup --
 *     Releases everything start-up made.
 */
void vspPlotCleanup() {
    qxMsgFileClose(vsp_mfile);
    vsp_mfile = nullptr;
    vgUMetaMsgClose();
    qxMemFree(vspGblFile);
    qxMemFree(gbl_maybe_dev);
    vspGblFile = gbl_maybe_dev = nullptr;
    spoolQueue[0] = '\0';
    vsp_sp_ifree();
    if (settingsMade) vsp_sp_def_freeem();
    settingsMade = false;
    vsp_stk_free();
    vsp_wrd_free();
    vspFreeFileNames();
    vspDoPlotting = 0;
}

/*
 * ----------------------------------------------------------------------
 * The plot header
 * ----------------------------------------------------------------------
 */

vspHeader* vspGetHeader() {
    return &header;
}

/*
 * vsp_sp_set_w_s --
 *     Width and height in inches of the active rectangle: the area for a
 *     window plot, else the extent.
 */
void vsp_sp_set_w_s() {
    header.active = vspDoingWindowPlot ? &header.area : &header.extent;
    double units = header.units > 0 ? double(header.units) : 1.0;
    header.width = (double(header.active->x2) - double(header.active->x1)) / units;
    header.height = (double(header.active->y2) - double(header.active->y1)) / units;
}

/*
 * vsp_sp_set_header --
 *     Fills the header from the status window's plot information and the
 *     scale settings; the name is left as it is.
 */
int vsp_sp_set_header() {
    char name[256];
    int32_t ax0, ay0, ax1, ay1;
    double ex0, ey0, ex1, ey1;
    vspGetPlotInfo(name, &header.units, &ax0, &ay0, &ax1, &ay1, &ex0, &ey0, &ex1, &ey1);
    header.area = {ax0, ay0, ax1, ay1};
    auto trunc = [](double v) {
        if (!(v > -2147483648.0)) return INT32_MIN;
        if (!(v < 2147483647.0)) return INT32_MAX;
        return int32_t(v);
    };
    header.extent = {trunc(ex0), trunc(ey0), trunc(ex1), trunc(ey1)};
    header.xScale = vspXScale;
    header.yScale = vspYScale;
    vsp_sp_set_w_s();
    return 1;
}

/*
 * vsp_sp_set_args --
 *     The device takes the metric choice; the placer and transer texts
 *     are built from the settings.
 */
int vsp_sp_set_args() {
    if (vspCurDevInfo != nullptr) vspCurDevInfo->metric = vsp_get_zbmet();
    vsp_sp_set_plc();
    vsp_sp_set_trns();
    return 1;
}

int vsp_sp_set_all() {
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * The instance file and the output target
 * ----------------------------------------------------------------------
 */

/*
 * vspMakeOutputPath --
 *     Puts path (256 bytes) in the output directory setting, or, with an
 *     origin directory and no output directory, in the current directory.
 * Results:
 *     False when the path cannot be split or merged.
 */
int vspMakeOutputPath(char* path) {
    char node[256], dir[256], name[256], ext[256];
    if (vspDirName != nullptr && vspDirName[0] != '\0') {
        if (vsParse(path, node, dir, name, ext) != vsOk &&
            vsParse(path, node, dir, name, ext) != vsOk) {
            return 0;
        }
        std::string out = vspDirName;
        if (out.back() != '/') out += '/';
        return vsMerge(path, node, out.c_str(), name, ext) == vsOk;
    }
    if (vsGetorigin() == nullptr) return 1;
    char here[256], hereNode[256], hereDir[256], hn[256], he[256];
    if (vsParse(path, node, dir, name, ext) != vsOk || vsGetdef(here) != vsOk) return 0;
    std::string cwd = std::string(here) + "/";
    if (vsParse(cwd.c_str(), hereNode, hereDir, hn, he) != vsOk) return 0;
    return vsMerge(path, hereNode, hereDir, name, ext) == vsOk;
}

/*
 * vspMakeSpoolTarget --
 *     The output target (256 bytes) of name: a fresh file of the current
 *     directory for a print queue, else name in the output directory (a
 *     queue device's own port stays as it is).
 */
int vspMakeSpoolTarget(char* target, const char* name) {
    spoolQueue[0] = '\0';
    if (vsp_gq_spl_dev(name)) {
        qxStrncpyNullTerm(spoolQueue, name, sizeof spoolQueue);
        char here[256];
        if (vsGetdef(here) != vsOk) here[0] = '\0';
        qxStrncpyNullTerm(target, here, TARGET_SIZE);
        if (vsUnique(target) == vsOk) vsDelete(target, vsKindFile);
        int ok = vspMakeOutputPath(target);
        qxMsgGenerate(vsp_mfile, VSPMSG_GQ_TARGET, vsp_print_status, 0);
        return ok;
    }
    qxStrncpyNullTerm(target, name, TARGET_SIZE);
    if (vsp_gq_device() && vspPort != nullptr && strcmp(name, vspPort) == 0) return 1;
    return vspMakeOutputPath(target);
}

/*
 * vspWriteInsFile --
 *     The first step of a plot: window becomes the status window, the
 *     header is filled, the output target chosen and the instance file
 *     written with the placer and transer texts.
 * Results:
 *     1 when the instance file was written; 0 when plotting is disabled
 *     (5590) or the file could not be written.
 */
int32_t vspWriteInsFile(vcWindow* window) {
    vspSetKludgeWindow(window);
    if (!vspDoPlotting || vspFileName == nullptr) {
        qxMsgGenerate(vsp_mfile, VSPMSG_SET_DISABLED, vsp_print_status, 0);
        return 0;
    }
    vsp_sp_set_header();
    const char* port = vspPort != nullptr ? vspPort : "";
    bool toFile = qxStrIcmp(port, vspFilePortWord().c_str()) == 0;
    qxStrncpyNullTerm(header.name, toFile ? vspFileName : port, sizeof header.name);
    vspMakeSpoolTarget(vspGblFile, header.name);
    qxStrncpyNullTerm(vspFileName, vspGblFile, 256);
    qxStrncpyNullTerm(gbl_maybe_dev, header.name, TARGET_SIZE);
    qxStrncpyNullTerm(header.name, vspCurMetaFile, sizeof header.name);
    vsp_sp_set_args();
    if (!vsp_sp_write_udef()) return 0;
    if (vsGetorigin() != nullptr) {
        char here[256];
        if (vsGetdef(here) == vsOk) {
            qxStrncpyNullTerm(vspDirBuf, here, 256);
            vsSetorigin(here);
        }
    }
    return 1;
}

/*
 * spool --
 *     Hands the plotted file to the print queue through the spooler and
 *     says its answer on the status line.
 * Results:
 *     Whether the queue took it.
 */
static bool spool(const char* file) {
    char detail[256] = "";
    int code = vsp_gq_spool(0, spoolQueue, file, 1, detail);
    return vsp_gq_report(code, vsp_print_status, 0, file, spoolQueue, detail) != 0;
}

/*
 * vspPlotMeta --
 *     The second step: the window's owner region is drawn into the
 *     current metafile through its viewport; when the target chosen by
 *     vspWriteInsFile is a print queue, the metafile is spooled to it.
 * Results:
 *     1 when the metafile was written and closed (and taken by the queue);
 *     0 when it could not be opened, the drawing failed (reported, the
 *     metafile closed), the close failed or the queue did not take it
 *     (the spooler's message said).
 */
int32_t vspPlotMeta(vcWindow* window) {
    vcRegion* region = window != nullptr ? vcWinOwnerRegion(window) : nullptr;
    vspSetKludgeWindow(window);
    if (region == nullptr || !vspDoPlotting) {
        qxMsgGenerate(vsp_mfile, VSPMSG_SET_DISABLED, vsp_print_status, 0);
        return 0;
    }
    vgUViewport* v = vcRegionViewport(region, nullptr, vgUOneToOne);
    vgUSetPlottingOn(v);
    int32_t result = 0;
    if (header.name[0] == '\0') qxStrncpyNullTerm(header.name, vspCurMetaFile, sizeof header.name);
    if (vgUMetafileInit(v, &header) == 0) {
        bool drawn = false;
        qxExTry(qxExAll, [&] {
            vgRect all = *vcRegionVisibleArea(region);
            vcRegionRefresh(region, &all);
            drawn = true;
        }, [&] {
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            qxExTagV = 0;
            vcErrReport(window, nullptr, error);
        });
        bool closed = vgUMetafileTerm(v) == 0;
        result = drawn && closed ? 1 : 0;
        if (result && spoolQueue[0] != '\0' && !spool(header.name)) result = 0;
    }
    vgUSetPlottingOff(v);
    return result;
}
