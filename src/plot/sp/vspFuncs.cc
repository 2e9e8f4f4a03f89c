// vspFuncs.cc -- the script functions of the package "vsp".

#include "vspFuncs.h"

#include "vspPlot.h"
#include "vspDevInfo.h"
#include "vspPlotDir.h"
#include "vspQueue.h"
#include "vspSettings.h"
#include "vspStatus.h"
#include "vspUtil.h"
#include "vspInfo.h"
#include "vspPaper.h"
#include "vspmsg.h"

#include "qxEx.h"
#include "qxStr.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vcFac.h"
#include "vscmList.h"
#include "vscmStr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vcEvent.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPrint.h"

static vscmSexp boolean(bool v) {
    return v ? vscmTrue() : vscmFalse();
}

static vscmSexp plotEnabled() {
    return boolean(vspDoPlotting != 0);
}
// The plot steps take the event of the dialog's command, or nil; it plays
// no part.
static int32_t writeInsFile(vcWindow* window, vscmSexp event) {
    vscmOptArg(event, vcEventVT);
    return vspWriteInsFile(window);
}
static int32_t plotMeta(vcWindow* window, vscmSexp event) {
    vscmOptArg(event, vcEventVT);
    return vspPlotMeta(window);
}
static vscmSexp sapopt(const char* line) {
    return boolean(vsp_sp_sapopt(line != nullptr ? line : "") != 0);
}
static vscmSexp never() {
    return vscmFalse();
}

// A setting's text as a new string ("" before start-up or when disabled).
static char* text(const char* value) {
    return qxStrCpy(value != nullptr ? value : "");
}
static bool truth(vscmSexp v) {
    return v != nullptr && v != vscmFalse();
}

// Settings word constants the functions use.
enum { W_FILE = 1, W_CAP_ARC = 18, W_CAP_TEXT = 19, W_CAP_CIRCLE = 20, W_CAP_BOX = 38 };

// Capability groups of the drawing tests: {1,2} arc, {3,4} text, {5,6}
// circle, {21,22} box.
enum { G_ARC = 0, G_TEXT = 1, G_CIRCLE = 2, G_BOX = 10 };

// Plotting is enabled: the settings texts and the device exist.
static bool live() {
    return vspDoPlotting && vspCurDevInfo != nullptr && vspPort != nullptr;
}

// An item number n of the script function fn outside 1..count fails
// (message 5600).
static void itemNumber(const char* fn, int32_t n, int count) {
    if (n < 1 || n > count) {
        qxExThrowBuild(qxExFailed, nullptr, VSPMSG_FILE, VSPMSG_FN_ITEM, fn, int(n), count);
    }
}

// Item n (from 1, checked) of a blank-separated text of count items into
// out (VSP_SET_TEXT bytes), the last item when the text has fewer; false
// when it has none.
static bool item(const char* list, int32_t n, int count, char* out) {
    return vspGetStrInList(n, list, out, VSP_SET_TEXT, 1, count) != nullptr;
}

// A script list of strings, in order.
static vscmSexp stringList(const std::vector<std::string>& words) {
    vscmGcVar list(nullptr);
    for (size_t i = words.size(); i-- > 0;) {
        vscmGcVar s(vscmStrcons(words[i].c_str()));
        list.v = vscmCons(s.v, list.v);
    }
    return list.v;
}

// The port setting is the file port (any case).
static bool filePort() {
    return qxStrIcmp(vspPort, vspFilePortWord().c_str()) == 0;
}

// A script list whose first element is a string (the port lists).
static bool portList(vscmSexp list) {
    return vscmIsCons(list) && vscmIsString(vscmCar(list));
}

// The word of a settings word constant ("" when none).
static const char* settingsWord(int constant) {
    const char* w = vsp_wrd_fndword(vspWords, vspWordsSz, constant);
    return w != nullptr ? w : "";
}

static vscmSexp getMetric() {
    return boolean(vspCurDevInfo != nullptr && vspCurDevInfo->metric != 0);
}
static void setMetric(int32_t value) {
    if ((value != 0 && value != 1) || vspCurDevInfo == nullptr) return;
    vspCurDevInfo->metric = value;
    vsp_set_zbmet(value);
}
static void updateScale() {
    if (vspDoPlotting) vspUpdateScale();
}
static char* leafName(const char* path) {
    char node[256], dir[256], nameExt[256];
    if (path == nullptr || vsParse2(path, node, dir, nameExt) != vsOk) return text("");
    return text(nameExt);
}
static char* formPath(const char* dir, const char* file) {
    std::string d = dir != nullptr ? dir : "";
    if (!d.empty() && d.back() != '/') d += '/';
    char node[256], fdir[256], nameExt[256], out[256];
    if (file == nullptr || vsParse2(file, node, fdir, nameExt) != vsOk ||
        vsMerge(out, "", d.c_str(), nameExt, "") != vsOk) {
        return text("");
    }
    return text(out);
}
static vscmSexp doFitRect() {
    return boolean(vspDoFitRect != 0);
}
static vscmSexp doCorner() {
    return boolean(vspDoTranslation != 0);
}
static vscmSexp doTile() {
    return boolean(vspDoTile != 0);
}
static void setFitRect(vscmSexp v) {
    vspDoFitRect = truth(v);
}
static void setCorner(vscmSexp v) {
    vspDoTranslation = truth(v);
}
static void setTile(vscmSexp v) {
    vspDoTile = truth(v);
}
static char* maybeDev() {
    return text(vspPort);
}
static char* dirBuf() {
    return text(vspDirBuf);
}
static char* fileBuf() {
    return text(vspGblFile);
}
static vscmSexp validPort(vscmSexp list, const char* name) {
    if (!portList(list)) return vscmFalse();
    return boolean(vsp_is_valid_port(list, name != nullptr ? name : "") != 0);
}
// The saved instance "spcurins.sav" of the plot directory (256 bytes).
static bool savedInstance(char* path) {
    return vspCurDirectory != nullptr && vsp_sp_bld_name(path, "spcurins", "sav", vspCurDirectory);
}
static void resetVals() {
    char saved[256];
    if (!vspDoPlotting || !savedInstance(saved)) return;
    vsCopy(saved, vspCurInstance);
    vspResetDefs();
}
static void saveCurins() {
    char saved[256];
    if (!vspDoPlotting || !savedInstance(saved)) return;
    vsCopy(vspCurInstance, saved);
}
static void checkCurins() {
    if (vspDoPlotting && vsExists(vspCurInstance, vsKindFile) != vsOk) vspResetDefs();
}
static char* facName(vcFacility* fac) {
    return text(fac != nullptr ? vcFacName(fac) : "");
}
static vscmSexp splDev(const char* name) {
    return boolean(vsp_gq_spl_dev(name) != 0);
}
static vscmSexp getOdirDef() {
    return boolean(vspCurDevInfo != nullptr && vspCurDevInfo->useProjectDir != 0);
}
static void setOdirDef(int32_t value) {
    if (vspCurDevInfo != nullptr) vspCurDevInfo->useProjectDir = value;
}

/*
 * matchPaperDims --
 *     The name of the device paper that a width and height in user units
 *     ("W H") match, or nil: for a text that is not two numbers, too.
 */
static vscmSexp matchPaperDims(const char* dims) {
    double v[2];
    if (!live() || dims == nullptr || !vsp_read_numbers(dims, 2, v)) return nullptr;
    double dx, dy;
    vspGetDotsPer(&dx, &dy);
    const vspDevPaper* p = vspMatchPaper(vsp_round_real(v[0] * dx), vsp_round_real(v[1] * dy));
    // A place without a name is no paper, even when its empty sheet matches.
    return p != nullptr && p->name[0] != '\0' ? vscmStrcons(p->name) : nullptr;
}

/*
 * paperDims --
 *     The chosen paper's width (which 1) or height in user units, rounded;
 *     an inch width near 8.5 is 8.5.
 */
static char* paperDims(int32_t which) {
    if (!live()) return text("");
    double dx, dy;
    vspGetDotsPer(&dx, &dy);
    char buf[64];
    if (which == 1) {
        double w = vspGetPaperDim(1) / dx;
        if (!vspCurDevInfo->metric && w > 8.25 && w < 8.75) {
            snprintf(buf, sizeof buf, "%f", 8.5);
        } else {
            snprintf(buf, sizeof buf, "%d", int(vsp_round_real(w)));
        }
    } else {
        snprintf(buf, sizeof buf, "%d", int(vsp_round_real(vspGetPaperDim(2) / dy)));
    }
    return text(buf);
}

// A scale of the extent's width (which 1) or height as a length on the
// paper; "" when it cannot be converted.
static char* convToUser(int32_t which, const char* value) {
    char out[64];
    if (!live() || value == nullptr) return text("");
    return text(vsp_convert_to_user_units(which, value, out) != nullptr ? out : "");
}

// A length on the paper as the scale of the extent's width (which 1) or
// height, "%.2f"; "" for a text that is not one number or no extent.
static char* convFromUser(int32_t which, const char* value) {
    double v;
    if (!live() || value == nullptr || !vsp_read_numbers(value, 1, &v)) return text("");
    double x = v, y = v;
    if (!vsp_convert_from_user_units(&x, &y)) return text("");
    char out[512];     // room for the widest finite double
    snprintf(out, sizeof out, "%.2f", which == 1 ? x : y);
    return text(out);
}

// The device's fonts as pairs (name . index), in font order.
static vscmSexp fontNames() {
    vscmGcVar list(nullptr);
    if (!live()) return nullptr;
    for (int i = vspLastFontIndex; i-- > 0;) {
        vscmGcVar name(vscmStrcons(vspCurDevInfo->fonts[i]));
        vscmGcVar index(vscmFlocons(i));
        vscmGcVar pair(vscmCons(name.v, index.v));
        list.v = vscmCons(pair.v, list.v);
    }
    return list.v;
}

/*
 * capApplicable --
 *     Whether the device shows a choice for the settings word (any case,
 *     or an unambiguous beginning): only the arc, text, circle and box
 *     words have one, when their capability group holds a word.
 */
static vscmSexp capApplicable(const char* word) {
    if (!live() || word == nullptr) return vscmFalse();
    char buf[VSP_SET_TEXT];
    qxStrncpyNullTerm(buf, word, sizeof buf);
    qxStrUpc(buf);
    int group;
    switch (vsp_wrd_prtfndconst(vspWords, vspWordsSz, buf)) {
    case W_CAP_ARC: group = G_ARC; break;
    case W_CAP_TEXT: group = G_TEXT; break;
    case W_CAP_CIRCLE: group = G_CIRCLE; break;
    case W_CAP_BOX: group = G_BOX; break;
    default: return vscmFalse();
    }
    return boolean(vspCurDevInfo->caps[group][0] != 0);
}

/*
 * setZname --
 *     Names the custom paper: an existing paper of that name, or a free
 *     place.  An empty name, or a new one when all 20 places are taken,
 *     fails (5601, 5602).
 */
static void setZname(const char* name) {
    if (!live()) return;
    if (name == nullptr || name[0] == '\0') {
        qxExThrowBuild(qxExFailed, nullptr, VSPMSG_FILE, VSPMSG_FN_NONAME);
    }
    if (!vsp_dv_st_znme(vspCurDevInfo, name)) {
        qxExThrowBuild(qxExFailed, nullptr, VSPMSG_FILE, VSPMSG_FN_PAPERS, name);
    }
}

static vscmSexp znameExists(const char* name) {
    return boolean(live() && name != nullptr && vsp_dv_valid_paper(vspCurDevInfo, name, nullptr));
}

/*
 * facFileName --
 *     Makes the window the status window and its plot-info name the output
 *     file name.
 */
static void facFileName(vcWindow* window) {
    if (!live()) return;
    vspSetKludgeWindow(window);
    char name[256];
    int32_t units, a[4];
    double e[4];
    vspGetPlotInfo(name, &units, &a[0], &a[1], &a[2], &a[3], &e[0], &e[1], &e[2], &e[3]);
    vsp_sp_gn_set(name, W_FILE);
}

static vscmSexp hsApplicable() {
    if (!live()) return vscmFalse();
    char buf[VSP_SET_TEXT];
    vsp_dv_get_hs(vspCurDevInfo, buf);
    return boolean(buf[0] != '\0');
}

/*
 * setTilePaper --
 *     The tile (width and height, inches) and the part of it a tiled plot
 *     uses.  A size not above 0 or not below 10000, or a part not above 0
 *     or above 1, fails (5603, 5604) and changes nothing.
 */
static void setTilePaper(const double* w, const double* h, const double* range) {
    if (!live() || w == nullptr || h == nullptr || range == nullptr) return;
    auto size = [](double v) { return v > 0 && v < 10000; };    // false for NaN
    if (!size(*w) || !size(*h)) {
        qxExThrowBuild(qxExFailed, nullptr, VSPMSG_FILE, VSPMSG_FN_TILESIZE, *w, *h);
    }
    if (!(*range > 0 && *range <= 1)) {
        qxExThrowBuild(qxExFailed, nullptr, VSPMSG_FILE, VSPMSG_FN_TILERANGE, *range);
    }
    vspCurDevInfo->tilePaper = {0, 0, *w, *h};
    vspTilePlotRange = *range;
}

static const vscmCallbackRec plotCallbacks[] = {
    {vcScriptFn<matchPaperDims>, "vspMatchPaperDims", vscmVT, 1, {qxStringVT}},
    {vcScriptFn<paperDims>, "vspGetPaperDims", qxStringVT, 1, {qxIntVT}},
    {vcScriptFn<getMetric>, "vspGetMetric", vscmVT, 0, {}},
    {vcScriptFn<setMetric>, "vspSetMetric", qxVoidVT, 1, {qxIntVT}},
    {vcScriptFn<updateScale>, "vspUpdateScale", qxVoidVT, 0, {}},
    {vcScriptFn<plotEnabled>, "vspPlotEnabled", vscmVT, 0, {}},
    {vcScriptFn<writeInsFile>, "vspWriteInsFile", qxIntVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<plotMeta>, "vspPlotMeta", qxIntVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<sapopt>, "sp_sapopt", vscmVT, 1, {qxStringVT}},
    {vcScriptFn<never>, "is_dec", vscmVT, 0, {}},
    {vcScriptFn<never>, "is_ibm", vscmVT, 0, {}},
    {vcScriptFn<never>, "is_pc", vscmVT, 0, {}},
    {vcScriptFn<never>, "is_hp9k", vscmVT, 0, {}},
    {vcScriptFn<validPort>, "is_valid_port", vscmVT, 2, {vscmVT, qxStringVT}},
    {vcScriptFn<resetVals>, "vspResetVals", qxVoidVT, 0, {}},
    {vcScriptFn<saveCurins>, "vspSaveCurins", qxVoidVT, 0, {}},
    {vcScriptFn<checkCurins>, "vspCheckCurins", qxVoidVT, 0, {}},
    {vcScriptFn<leafName>, "vspGetLeafName", qxStringVT, 1, {qxStringVT}},
    {vcScriptFn<formPath>, "vspFormPath", qxStringVT, 2, {qxStringVT, qxStringVT}},
    {vcScriptFn<doFitRect>, "do_fitrect", vscmVT, 0, {}},
    {vcScriptFn<doCorner>, "do_corner", vscmVT, 0, {}},
    {vcScriptFn<doTile>, "do_tile", vscmVT, 0, {}},
    {vcScriptFn<setFitRect>, "set_doing_ftrt", qxVoidVT, 1, {vscmVT}},
    {vcScriptFn<setCorner>, "set_doing_corner", qxVoidVT, 1, {vscmVT}},
    {vcScriptFn<setTile>, "set_doing_tile", qxVoidVT, 1, {vscmVT}},
    {vcScriptFn<convToUser>, "conv_to_uunits", qxStringVT, 2, {qxIntVT, qxStringVT}},
    {vcScriptFn<convFromUser>, "conv_from_uunits", qxStringVT, 2, {qxIntVT, qxStringVT}},
    {vcScriptFn<fontNames>, "get_font_names", vscmVT, 0, {}},
    {vcScriptFn<capApplicable>, "cap_applicable", vscmVT, 1, {qxStringVT}},
    {vcScriptFn<setZname>, "vspSetZname", qxVoidVT, 1, {qxStringVT}},
    {vcScriptFn<znameExists>, "zname_exists", vscmVT, 1, {qxStringVT}},
    {vcScriptFn<vspSetKludgeWindow>, "vspSetKludgeWindow", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<maybeDev>, "vspGetMaybeDev", qxStringVT, 0, {}},
    {vcScriptFn<dirBuf>, "vspGetDirBuf", qxStringVT, 0, {}},
    {vcScriptFn<fileBuf>, "vspGetFileBuf", qxStringVT, 0, {}},
    {vcScriptFn<facName>, "vspRetFacName", qxStringVT, 1, {vcFacilityVT}},
    {vcScriptFn<facFileName>, "vspGetFacFileName", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<hsApplicable>, "hs_applicable", vscmVT, 0, {}},
    {vcScriptFn<setTilePaper>, "vspSetTilePaper", qxVoidVT, 3, {qxFloatVT, qxFloatVT, qxFloatVT}},
    {vcScriptFn<splDev>, "vsp_gq_spl_dev", vscmVT, 1, {qxStringVT}},
    {vcScriptFn<getOdirDef>, "GetOdirDef", vscmVT, 0, {}},
    {vcScriptFn<setOdirDef>, "SetOdirDef", qxVoidVT, 1, {qxIntVT}},
};

static char* curDev() {
    return text(vsp_sp_dname());
}
static char* defRot() {
    return text(vspRotationStr);
}
static char* defOutputType() {
    return text(vspPort);
}
static char* defExtents() {
    return text(vspWinSheetPrompt);
}
static char* defOutdir() {
    return text(vspDirName);
}
static char* defExp() {
    return text(vspBestFitPrompt);
}
static char* defInitStr() {
    return text(vspCurDevInfo != nullptr ? vspCurDevInfo->initStr : "");
}
static char* defTermStr() {
    return text(vspCurDevInfo != nullptr ? vspCurDevInfo->termStr : "");
}
static int32_t defFont() {
    return vspDefFontIndex;
}
static vscmSexp defFeed() {
    return boolean(vspCurDevInfo != nullptr && vspCurDevInfo->feedSheets != 0);
}
static vscmSexp devFeedable() {
    return boolean(vspCurDevInfo != nullptr && vspCurDevInfo->feedable != 0);
}
static char* defLineWidth() {
    char buf[64];
    snprintf(buf, sizeof buf, "%.10f", vspCurDevInfo != nullptr ? vspCurDevInfo->lineWidth : 0.0);
    return text(buf);
}

/*
 * curPort --
 *     The port setting when the port list holds it, else the list's first
 *     port without quotes; nil unless the list begins with a string.
 */
static vscmSexp curPort(vscmSexp list) {
    if (!live() || !portList(list)) return nullptr;
    if (vsp_is_valid_port(list, vspPort)) return vscmStrcons(vspPort);
    char first[512];
    qxStrncpyNullTerm(first, vscmSexpToString(vscmCar(list)), sizeof first);
    vsp_strip_quotes(first);
    return vscmStrcons(first);
}

/*
 * curSpool --
 *     "plot" when the plot goes to the file port, a port of the list or an
 *     existing file; else the port setting (a print queue).  Nil unless
 *     the list begins with a string.
 */
static vscmSexp curSpool(vscmSexp list) {
    if (!live() || !portList(list)) return nullptr;
    bool plot = filePort() || vsp_is_valid_port(list, vspPort) ||
                (vspPort[0] != '\0' && vsExists(vspPort, vsKindFile) == vsOk);
    return vscmStrcons(plot ? "plot" : vspPort);
}

// The output file name setting, refreshed from the plot source's
// remembered name, when the plot goes to a file.
static bool refreshedFileName() {
    if (!filePort()) return false;
    int list;
    vsp_sp_gn_def(vspFileName, &list, W_FILE);
    return true;
}

static char* curFile() {
    if (!live()) return text("");
    return text(refreshedFileName() ? vspFileName : "plot.plt");
}

static char* defOutputName() {
    if (!live()) return text("");
    return text(refreshedFileName() ? vspFileName : vspPort);
}

// The first word of the device's handshake text.
static char* defHandshake() {
    if (!live()) return text("");
    char buf[VSP_SET_TEXT];
    vsp_dv_get_hs(vspCurDevInfo, buf);
    buf[strcspn(buf, " ")] = '\0';
    return text(buf);
}

static char* defScale(int32_t n) {
    char out[VSP_SET_TEXT];
    itemNumber("get_def_scale", n, 2);
    return text(live() && item(vspFitRectStr, n, 2, out) ? out : "");
}

// Item n of the fit rectangle as a length on the paper.
static char* defFitRect(int32_t n) {
    char out[VSP_SET_TEXT], length[64];
    itemNumber("get_def_ftrt", n, 2);
    if (!live() || !item(vspFitRectStr, n, 2, out)) return text("");
    return text(vsp_convert_to_user_units(n, out, length) != nullptr ? length : "");
}

/*
 * paperSizes --
 *     The device's paper names: of inch sheets (kind 1), millimetre
 *     sheets (kind 2), or all.
 */
static vscmSexp paperSizes(int32_t kind) {
    std::vector<std::string> names;
    if (!live()) return nullptr;
    for (const vspDevPaper& p : vspCurDevInfo->papers) {
        if (p.name[0] == '\0') break;
        if ((kind != 1 && kind != 2) || vspGetSheetType(p.name) == kind) names.push_back(p.name);
    }
    return stringList(names);
}

static char* defPaperSize() {
    if (!live() || vspDefPaperIndex < 0 || vspDefPaperIndex >= VSP_PAPERS) return text("");
    return text(vspCurDevInfo->papers[vspDefPaperIndex].name);
}

// Item n of the two of a mode's text (the script function fn's), or
// "none" when the mode is off.
static char* modeItem(const char* fn, const int32_t* on, char* const* values, int32_t n) {
    char out[VSP_SET_TEXT];
    itemNumber(fn, n, 2);
    if (!live()) return text("");
    if (!*on) return text("none");
    return text(item(*values, n, 2, out) ? out : "");
}

static char* defCorner(int32_t n) {
    return modeItem("get_def_corner", &vspDoTranslation, &vspTranslationStr, n);
}

/*
 * paperItem --
 *     Item n of the size (count 2) or margins (count 4) of the named
 *     paper, in user units; nil when there is no such paper.
 */
static vscmSexp paperItem(const char* fn, const char* name, int32_t n, int count) {
    itemNumber(fn, n, count);
    char values[VSP_SET_TEXT], out[VSP_SET_TEXT];
    if (!live() || name == nullptr) return nullptr;
    const vspDevInfo* dev = vspCurDevInfo;
    bool found = count == 2 ? vsp_dv_gt_zsize(dev, name, values, dev->metric)
                            : vsp_dv_gt_zmrg(dev, name, values, dev->metric);
    return found && item(values, n, count, out) ? vscmStrcons(out) : nullptr;
}

static vscmSexp defZsize(int32_t n) {
    return paperItem("get_def_zsize", live() ? settingsWord(VSP_SET_CUSTOM) : "", n, 2);
}
static char* defZname() {
    return text(live() ? settingsWord(VSP_SET_CUSTOM) : "");
}
static vscmSexp defZmargin(int32_t n) {
    return paperItem("get_def_zmargin", live() ? settingsWord(VSP_SET_CUSTOM) : "", n, 4);
}
static vscmSexp namedZsize(const char* name, int32_t n) {
    return paperItem("get_named_zsize", name, n, 2);
}
static vscmSexp namedZmargin(const char* name, int32_t n) {
    return paperItem("get_named_zmargin", name, n, 4);
}

static char* defTile(int32_t n) {
    return modeItem("get_def_tile", &vspDoTile, &vspTileStr, n);
}

// Whether the word in force of a capability group begins with the word of
// the constant.
static vscmSexp capInForce(int group, int32_t constant) {
    if (!live()) return vscmFalse();
    const char* inForce = vsp_wrd_fndword(vspCapWords, vspCapWordsSz, vspCurDevInfo->caps[group][0]);
    const char* want = vsp_wrd_fndword(vspCapWords, vspCapWordsSz, constant);
    return boolean(inForce != nullptr && want != nullptr &&
                   strncmp(inForce, want, strlen(want)) == 0);
}
static vscmSexp devText() {
    return capInForce(G_TEXT, 3);
}
static vscmSexp devArc() {
    return capInForce(G_ARC, 1);
}
static vscmSexp devCircle() {
    return capInForce(G_CIRCLE, 5);
}
static vscmSexp devBox() {
    return capInForce(G_BOX, 21);
}

// The tile's width and height, as a list of two numbers.
static vscmSexp defTilePaper() {
    if (!live()) return nullptr;
    vscmGcVar h(vscmFlocons(vspCurDevInfo->tilePaper.y1));
    vscmGcVar list(vscmCons(h.v, nullptr));
    vscmGcVar w(vscmFlocons(vspCurDevInfo->tilePaper.x1));
    return vscmCons(w.v, list.v);
}

static vscmSexp userSetScale() {
    return boolean(live() && vspScaleSet != 0);
}

static const vscmCallbackRec defCallbacks[] = {
    {vcScriptFn<curDev>, "get_cur_dev", qxStringVT, 0, {}},
    {vcScriptFn<curPort>, "get_cur_port", vscmVT, 1, {vscmVT}},
    {vcScriptFn<curSpool>, "get_cur_spool", vscmVT, 1, {vscmVT}},
    {vcScriptFn<curFile>, "get_cur_file", qxStringVT, 0, {}},
    {vcScriptFn<defOutputName>, "get_def_output_name", qxStringVT, 0, {}},
    {vcScriptFn<defOutputType>, "get_def_output_type", qxStringVT, 0, {}},
    {vcScriptFn<defRot>, "get_def_rot", qxStringVT, 0, {}},
    {vcScriptFn<defHandshake>, "get_def_hs", qxStringVT, 0, {}},
    {vcScriptFn<defExtents>, "get_def_extents", qxStringVT, 0, {}},
    {vcScriptFn<defScale>, "get_def_scale", qxStringVT, 1, {qxIntVT}},
    {vcScriptFn<defFitRect>, "get_def_ftrt", qxStringVT, 1, {qxIntVT}},
    {vcScriptFn<paperSizes>, "get_paper_sizes", vscmVT, 1, {qxIntVT}},
    {vcScriptFn<defPaperSize>, "get_def_paper_size", qxStringVT, 0, {}},
    {vcScriptFn<defOutdir>, "get_def_outdir", qxStringVT, 0, {}},
    {vcScriptFn<defInitStr>, "get_def_initstr", qxStringVT, 0, {}},
    {vcScriptFn<defTermStr>, "get_def_termstr", qxStringVT, 0, {}},
    {vcScriptFn<defExp>, "get_def_exp", qxStringVT, 0, {}},
    {vcScriptFn<defCorner>, "get_def_corner", qxStringVT, 1, {qxIntVT}},
    {vcScriptFn<defZsize>, "get_def_zsize", vscmVT, 1, {qxIntVT}},
    {vcScriptFn<defZname>, "get_def_zname", qxStringVT, 0, {}},
    {vcScriptFn<defZmargin>, "get_def_zmargin", vscmVT, 1, {qxIntVT}},
    {vcScriptFn<namedZsize>, "get_named_zsize", vscmVT, 2, {qxStringVT, qxIntVT}},
    {vcScriptFn<namedZmargin>, "get_named_zmargin", vscmVT, 2, {qxStringVT, qxIntVT}},
    {vcScriptFn<defTile>, "get_def_tile", qxStringVT, 1, {qxIntVT}},
    {vcScriptFn<defFont>, "get_def_font", qxIntVT, 0, {}},
    {vcScriptFn<defFeed>, "get_def_feed", vscmVT, 0, {}},
    {vcScriptFn<devFeedable>, "get_dev_feedable", vscmVT, 0, {}},
    {vcScriptFn<defLineWidth>, "get_def_lwidth", qxStringVT, 0, {}},
    {vcScriptFn<devText>, "get_dev_txt", vscmVT, 0, {}},
    {vcScriptFn<devArc>, "get_dev_arc", vscmVT, 0, {}},
    {vcScriptFn<devCircle>, "get_dev_cir", vscmVT, 0, {}},
    {vcScriptFn<devBox>, "get_dev_box", vscmVT, 0, {}},
    {vcScriptFn<defTilePaper>, "vspGetDefTilePaper", vscmVT, 0, {}},
    {vcScriptFn<userSetScale>, "vspUserSetScale", vscmVT, 0, {}},
};

void vspRegPlotClbks(vscmSexp package) {
    for (const vscmCallbackRec& row : plotCallbacks) vscmRegisterCallback(package, &row);
    vspRegPlotDefs(package);
}

void vspRegPlotDefs(vscmSexp package) {
    for (const vscmCallbackRec& row : defCallbacks) vscmRegisterCallback(package, &row);
}
