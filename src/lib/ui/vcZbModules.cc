// vcZbModules.cc -- the modules the application shell starts, in the order
// they build on each other, and the hooks through which the framework
// reaches the text editor and plot set-up that stand above it.
//
// This is the one file of the framework that names the editor's, the
// shells', the help viewer's and plot set-up's start-up: a program that
// wants another set of modules changes this file alone.

#include "vcZb.h"

#include "qxPrefCallbacks.h"
#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButnRow.h"
#include "vcButton.h"
#include "vcCanvas.h"
#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcCmdline.h"
#include "vcCmdtable.h"
#include "vcColor.h"
#include "vcDialog.h"
#include "vcDrag.h"
#include "vcErr.h"
#include "vcErrList.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcFileSelect.h"
#include "vcFrame.h"
#include "vcFstyle.h"
#include "vcGesture.h"
#include "vcGlibTs.h"
#include "vcIcon.h"
#include "vcLabel.h"
#include "vcListEdit.h"
#include "vcMac.h"
#include "vcMargin.h"
#include "vcMenu.h"
#include "vcOverlay.h"
#include "vcPattern.h"
#include "vcPickEnum.h"
#include "vcPicklist.h"
#include "vcPin.h"
#include "vcRadioBox.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcScale.h"
#include "vcScalebar.h"
#include "vcScroll.h"
#include "vcShowBind.h"
#include "vcSlider.h"
#include "vcStatus.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcToggleButton.h"
#include "vcVPCanvas.h"
#include "vcVScroll.h"
#include "vcWin.h"
#include "vjLabel.h"

// The text editor, its shells and the help viewer.
#include "vcShell.h"
#include "vcTxShell.h"
#include "vcVbg.h"
#include "vh.h"
#include "vtx.h"
#include "vtxBuf.h"

#include "vgRectPkg.h"
#include "vgSize.h"
#include "vgUPkg.h"
#include "vgUViewport.h"
#include "vgXform.h"
#include "vgXformPkg.h"
#include "vipcPkg.h"

#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmType.h"

int32_t (*vcZbPlotInitP)(vscmSexp package, qxWord ignored);

/*
 * ----------------------------------------------------------------------
 * The module tables
 * ----------------------------------------------------------------------
 */

// Each creates its facility (script package, typespecs, callbacks,
// preferences) and may refer only to those started before it: the command
// tables come first because every later facility gets one.
static void (*const modulesV[])() = {
    vcCmdtableInit, vcWinInit, vcErrInit, vcPickEnumInit, vcPickMaskInit, vcLabelInit,
    vcTxShellInit, vcCmdlineInit, vcBindInit, vcStatusInit, vcCmdInit, vcMacInit,
    vcTableInit, vcDialogInit, vcColorInit, vcFstyleInit, vcScrollInit, vcVScrollInit,
    vcDragInit, vcMenuInit, vcEventInit, vcButtonInit, vcButnRowInit, vcArrowInit,
    vcRegionInit, vcRubberInit, vcSteelInit, vcGestureInit, vcIconInit, vcBorderInit,
    vcSliderInit, vcPatternInit, vcGlibTsInit, vgSizeInit, vcFrameInit, vcScaleInit,
    vcScalebarInit, vcPicklistInit, vcOverlayInit, vcPinInit, vcFileSelectInit,
    vcListEditInit, vcErrListInit, vcShellInit, vcCanvasInit, vcVPCanvasInit,
    vcShowBindInit, vhInit, vtxInit, vcMarginInit, vjLabelInit};

// The script-binding packages, each registered and then filled.
static const struct {
    const char* name;
    void (*fill)(vscmSexp package);
} packagesV[] = {
    {"vipc", vipcRegisterCallbacks},   {"qxPref", qxPrefRegisterCallbacks},
    {"vgXform", vgXformRegisterCallbacks}, {"vgRect", vgRectRegisterCallbacks},
    {"vgU", vgURegisterCallbacks}};

// The widgets started once every package exists.
static void (*const lateModulesV[])() = {vcVbgInit, vcToggleButtonInit, vcRadioBoxInit};

/*
 * ----------------------------------------------------------------------
 * Hooks into the editor
 * ----------------------------------------------------------------------
 */

// The help viewer, for the alert boxes and the parameter dialogs.
static void* helpCreate(vcWindow* window, const char* file, const char* topic) {
    return vhCreateDisplay(window, file, topic);
}
static vcWindow* helpWindow(void* display) {
    return vhDpyWindow(static_cast<vhDpy*>(display));
}
static void helpWarp(void* display, const char* file, const char* topic) {
    vhDpyWarpNewTopic(static_cast<vhDpy*>(display), file, topic);
}
static const vcErrHelpProcs helpProcsV = {vhHelpAvailableP, helpCreate, helpWindow, helpWarp};

// The command shells, for the echo of the commands run in them.
static int shellIdle(vcRegion* region) {
    return vcRegionData(region, vcTxShellVT) && !vcTxShellIsProcessing(region);
}
static const vcCmdEchoProcs echoProcsV = {shellIdle, vcTxShellBeginProcessing,
                                          vcTxShellEndProcessing};

/*
 * vcZb_ConnectEditor --
 *     Connects the alert boxes, the dialogs and the command runner to the
 *     editor's help viewer and command shells (the first step of
 *     vcZb_StartModules; for a start-up of a few modules on their own).
 */
void vcZb_ConnectEditor() {
    vcErrHelpV = &helpProcsV;
    vcCmdEchoV = &echoProcsV;
}

/*
 * ----------------------------------------------------------------------
 * Start-up
 * ----------------------------------------------------------------------
 */

/*
 * vcZb_StartModules --
 *     vcZbInit's module steps: every module in order, the facilities
 *     "vscmEval" and "vcFilePop", the script-binding packages and their
 *     types, and the widgets that use them.
 * Side effects:
 *     Connects the framework to the editor (vcZb_ConnectEditor).
 */
void vcZb_StartModules() {
    vcZb_ConnectEditor();
    for (auto init : modulesV) init();

    vcFacCreate("vscmEval", vscmVT);
    vcCmdRegisterFacilityTb(&qxFileTB, vcFacCreate("vcFilePop", vscmVT));

    for (const auto& package : packagesV) package.fill(vscmRegisterPackage(package.name));
    vscmRegisterType(vgXformVT, nullptr);
    vscmRegisterType(vgUViewportT, nullptr);

    for (auto init : lateModulesV) init();
}

/*
 * vcZb_StartPlot --
 *     vcZbFinishInit's start of plot set-up: the package "vsp" filled by
 *     the plot set-up the program links (vcZbPlotInitP, set by main);
 *     nothing without one.
 */
void vcZb_StartPlot() {
    if (vcZbPlotInitP != nullptr) vcZbPlotInitP(vscmRegisterPackage("vsp"), 0);
}

/*
 * vcZb_EditorEnv --
 *     The environment of the text editor's facility, where the user's
 *     start-up script "vtxus.ks" is loaded.
 */
vscmSexp vcZb_EditorEnv() {
    return vcFacEnv(vtxFacV);
}
