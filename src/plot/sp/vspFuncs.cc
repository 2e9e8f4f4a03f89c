// vspFuncs.cc -- the script functions of the package "vsp".

#include "vspFuncs.h"

#include "vspPlot.h"
#include "vspDevInfo.h"
#include "vspPlotDir.h"
#include "vspQueue.h"
#include "vspSettings.h"
#include "vspStatus.h"
#include "vspUtil.h"

#include "qxStr.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vcFac.h"
#include "vscmList.h"
#include "vscmStr.h"

#include <cstdio>
#include <string>

#include "vcEvent.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vscmPrim.h"

static vscmSexp boolean(bool v) {
    return v ? vscmTrue() : vscmFalse();
}

static vscmSexp plotEnabled() {
    return boolean(vspDoPlotting != 0);
}
static int32_t writeInsFile(vcWindow* window, qxWord) {
    return vspWriteInsFile(window);
}
static int32_t plotMeta(vcWindow* window, qxWord) {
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
    if (!vscmIsCons(list) || !vscmIsString(vscmCar(list))) return vscmFalse();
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

static const vscmCallbackRec plotCallbacks[] = {
    {vcScriptFn<getMetric>, "vspGetMetric", vscmVT, 0, {}},
    {vcScriptFn<setMetric>, "vspSetMetric", qxVoidVT, 1, {qxIntVT}},
    {vcScriptFn<updateScale>, "vspUpdateScale", qxVoidVT, 0, {}},
    {vcScriptFn<plotEnabled>, "vspPlotEnabled", vscmVT, 0, {}},
    {vcScriptFn<writeInsFile>, "vspWriteInsFile", qxIntVT, 2, {vcWindowVT, vcEventVT}},
    {vcScriptFn<plotMeta>, "vspPlotMeta", qxIntVT, 2, {vcWindowVT, vcEventVT}},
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
    {vcScriptFn<vspSetKludgeWindow>, "vspSetKludgeWindow", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<maybeDev>, "vspGetMaybeDev", qxStringVT, 0, {}},
    {vcScriptFn<dirBuf>, "vspGetDirBuf", qxStringVT, 0, {}},
    {vcScriptFn<fileBuf>, "vspGetFileBuf", qxStringVT, 0, {}},
    {vcScriptFn<facName>, "vspRetFacName", qxStringVT, 1, {vcFacilityVT}},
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

static const vscmCallbackRec defCallbacks[] = {
    {vcScriptFn<curDev>, "get_cur_dev", qxStringVT, 0, {}},
    {vcScriptFn<defOutputType>, "get_def_output_type", qxStringVT, 0, {}},
    {vcScriptFn<defRot>, "get_def_rot", qxStringVT, 0, {}},
    {vcScriptFn<defExtents>, "get_def_extents", qxStringVT, 0, {}},
    {vcScriptFn<defOutdir>, "get_def_outdir", qxStringVT, 0, {}},
    {vcScriptFn<defInitStr>, "get_def_initstr", qxStringVT, 0, {}},
    {vcScriptFn<defTermStr>, "get_def_termstr", qxStringVT, 0, {}},
    {vcScriptFn<defExp>, "get_def_exp", qxStringVT, 0, {}},
    {vcScriptFn<defFont>, "get_def_font", qxIntVT, 0, {}},
    {vcScriptFn<defFeed>, "get_def_feed", vscmVT, 0, {}},
    {vcScriptFn<devFeedable>, "get_dev_feedable", vscmVT, 0, {}},
    {vcScriptFn<defLineWidth>, "get_def_lwidth", qxStringVT, 0, {}},
};

void vspRegPlotClbks(vscmSexp package) {
    for (const vscmCallbackRec& row : plotCallbacks) vscmRegisterCallback(package, &row);
    vspRegPlotDefs(package);
}

void vspRegPlotDefs(vscmSexp package) {
    for (const vscmCallbackRec& row : defCallbacks) vscmRegisterCallback(package, &row);
}
