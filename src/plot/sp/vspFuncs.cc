// vspFuncs.cc -- the script functions of the package "vsp".

#include "vspFuncs.h"

#include "vspPlot.h"
#include "vspSettings.h"
#include "vspStatus.h"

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

static const vscmCallbackRec plotCallbacks[] = {
    {vcScriptFn<plotEnabled>, "vspPlotEnabled", vscmVT, 0, {}},
    {vcScriptFn<writeInsFile>, "vspWriteInsFile", qxIntVT, 2, {vcWindowVT, vcEventVT}},
    {vcScriptFn<plotMeta>, "vspPlotMeta", qxIntVT, 2, {vcWindowVT, vcEventVT}},
    {vcScriptFn<sapopt>, "sp_sapopt", vscmVT, 1, {qxStringVT}},
    {vcScriptFn<never>, "is_dec", vscmVT, 0, {}},
    {vcScriptFn<never>, "is_ibm", vscmVT, 0, {}},
    {vcScriptFn<never>, "is_pc", vscmVT, 0, {}},
    {vcScriptFn<never>, "is_hp9k", vscmVT, 0, {}},
    {vcScriptFn<vspSetKludgeWindow>, "vspSetKludgeWindow", qxVoidVT, 1, {vcWindowVT}},
};

void vspRegPlotClbks(vscmSexp package) {
    for (const vscmCallbackRec& row : plotCallbacks) vscmRegisterCallback(package, &row);
    vspRegPlotDefs(package);
}

void vspRegPlotDefs(vscmSexp) {}
