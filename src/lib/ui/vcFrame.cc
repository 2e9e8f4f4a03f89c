// vcFrame.cc -- frames: the standard body of a window built of a table.

#include "vcFrame.h"

#include "vcBorder.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcMenu.h"
#include "vcMenuPop.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcShowBind.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"

static const qxTypePtrOps frameOps = VC_WIDGET_PRINT(vcFrame, region);
constinit qxTypespec vcFrameTS = {"vcFrameVT", &qxPointerNoAllocTB, &frameOps, 1};

vcFacility* vcFrameFacV;

// Whether the facility's package binds the operation (by default
// "_Create": the facility makes regions).
static int makesRegions(vcFacility* fac, const char* name = "_Create") {
    if (fac == nullptr) return 0;
    vscmSexp op = vscmStaticStringToSymbol(name);
    vscmSexp pair = vscmEnvlookup(op, vcFacEnv(fac));
    vscmSexp proc = pair != nullptr ? pair->a.sexp : op->b.sexp;
    return proc != vscmUnboundMarker();
}

// A region's preference as a truth value.
static int yes(vcRegion* region, const char* name) {
    return vcRegionPrefGet(region, name, nullptr) != 0;
}

// One preference pair (name . value) of the given typespec.
static vscmSexp pref(const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecCons(ts, &value));
    return vscmCons(vscmStaticStringToSymbol(name), cell.v);
}

// Wraps child in a border of width 1 named name (frame: without spaces).
static vcRegion* wrap(const char* name, vcRegion* child, int frame) {
    vscmGcVar prefs(vscmCons(pref("width", qxIntVT, 1), nullptr));
    if (frame) {
        const char* zero[] = {"top_space", "bottom_space", "left_space", "right_space"};
        for (const char* n : zero) prefs = vscmCons(pref(n, qxIntVT, 0), prefs.v);
        prefs = vscmCons(pref("dont_indent", qxTrueFalseVT, 1), prefs.v);
    }
    qxWord value = reinterpret_cast<qxWord>(child);
    return vcRegionCreate1(name, vcBorderFacV, vcRegionVT, &value, prefs.v);
}

/*
 * frameCreate --
 *     Builds the frame around content: the table "window" of one column
 *     holds, top to bottom, the bindings display when it goes on top, the
 *     menu bar, the content, the status line, and the bindings display
 *     when it goes below.
 */
static vcFrame* frameCreate(vcRegion* content, vcRegion* region) {
    auto* f = static_cast<vcFrame*>(qxMemFlAlloc(sizeof(vcFrame), "vcFrame"));
    *f = vcFrame{region, content, nullptr, nullptr, nullptr, nullptr};
    qxExTry(qxExAll, [&] {
        int onTop = yes(region, "bindings_on_top");
        int motif = vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
        int rows = 1;
        if (yes(region, "menus") && vcFacMenus(vcRegionFac(content)) != 0) {
            f->menubar = vcMenuCreateDisplay(
                reinterpret_cast<vcMenu*>(vcFacMenus(vcRegionFac(content))));
            rows++;
        }
        if (yes(region, "status") && makesRegions(vcStatusFacV)) {
            const char* empty = "";
            qxWord text = reinterpret_cast<qxWord>(empty);
            f->status = vcRegionCreate("status", vcStatusFacV, qxStringVT, &text, "immediate",
                                       qxWord(1), nullptr);
            rows++;
        }
        // The bindings display is built of labels.
        if (yes(region, "bindings") && !yes(region, "no_bindings") &&
            makesRegions(vcShowBindFacV) && makesRegions(vcLabelFacV, "Create")) {
            qxWord zero = 0;
            f->bindings = vcRegionCreate1("bindings", vcShowBindFacV, qxIntVT, &zero, nullptr);
            vcRegionFont(f->bindings, 0);
            rows++;
        }
        vcRegion* table = f->table = vcTableCreate("window", rows, 1);
        vscmGcVar erase(vscmCons(pref("erase", qxTrueFalseVT, 0), nullptr));
        vcRegionPrefSet(table, erase.v);
        vcTableRow(table, -1, vcTableVisible, 1, 1, 1, vgAlignMiddleCenter);
        if (f->bindings != nullptr && onTop) vcTableAdd(table, f->bindings);
        if (f->menubar != nullptr) {
            vcTableAdd(table, motif && makesRegions(vcBorderFacV)
                                  ? wrap("menuborder", f->menubar, 0)
                                  : f->menubar);
        }
        vcTableAdd(table, content);
        if (f->status != nullptr) vcTableAdd(table, f->status);
        if (f->bindings != nullptr && !onTop) vcTableAdd(table, f->bindings);
        vcRegion* body = table;
        if (motif && (f->menubar || f->status || f->bindings) && makesRegions(vcBorderFacV)) {
            body = wrap("frameborder", table, 1);
        }
        vcRegionAddChild(region, body);
        vcRegionAlign(region, vgAlignUpperLeft);
        vcRegionPrefClear(region);
        vcRegionFocusInhibit(region);
    }, [&] {
        // Parts not yet in the frame's region go now (what is in it goes
        // with the region).
        vcRegion* parts[4] = {f->table, f->status, f->bindings, f->menubar};
        for (vcRegion*& part : parts) {
            if (part != nullptr) vcRegionCopy(part);
        }
        for (vcRegion* part : parts) {
            if (part != nullptr && !vcRegionDestroyed(part) && vcRegionParent(part) == nullptr) {
                vcRegionDestroy(part);
            }
        }
        for (vcRegion* part : parts) {
            if (part != nullptr) vcRegionFree(part);
        }
        qxMemFlFree(f, sizeof(vcFrame));
        qxExThrow(qxExTagV, qxExErrV);
    });
    return f;
}

static void frameDestroy(vcFrame* f) {
    vscmTypespecDestroy(f, vcFrameVT);
    qxMemFlFree(f, sizeof(vcFrame));
}

/*
 * frameRunCmd --
 *     Runs text as a command line in the event's window.
 */
static void frameRunCmd(vcFrame* f, vcEvent* event, const char* text) {
    vcWindow* w = vcEventWindow(event);
    if (w == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_WINDOW,
                       vcRegionName(f->region));
    }
    vcWinRunCmdline(w, event, text);
}

/*
 * frameResetMenus --
 *     A new menu for the frame's menu bar; a frame without one (every
 *     frame while menus cannot be shown) is left as it is.
 */
static void frameResetMenus(vcFrame* f, vcMenu* menu) {
    if (f->menubar == nullptr || menu == nullptr) return;
    int rows, cols;
    vcTableDimensions(f->table, &rows, &cols);
    for (int r = 0; r < rows; r++) {
        if (vcTableGet(f->table, r, 0) != f->menubar) continue;
        f->menubar = vcMenuCreateDisplay(menu);
        vcTableSet(f->table, r, 0, f->menubar);
    }
}

static vcFrame* frameOf(vcRegion* region) {
    if (region == nullptr || vcRegionDestroyed(region) || vcRegionTypeSpec(region) != vcFrameVT) {
        return nullptr;
    }
    return reinterpret_cast<vcFrame*>(vcRegionGetData(region));
}

vcRegion* vcFrameStatus(vcRegion* region) {
    vcFrame* f = frameOf(region);
    return f != nullptr ? f->status : nullptr;
}

vcRegion* vcFrameBindings(vcRegion* region) {
    vcFrame* f = frameOf(region);
    return f != nullptr ? f->bindings : nullptr;
}

static const vscmCallbackRec frameRows[] = {
    {vcScriptFn<frameCreate>, "_Create", vcFrameVT, 2, {vcRegionVT, vcRegionVT}},
    {vcScriptFn<frameDestroy>, "_Destroy", qxVoidVT, 1, {vcFrameVT}},
    {vcScriptFn<frameRunCmd>, "RunCmd", qxVoidVT, 3, {vcFrameVT, vcEventVT, qxStringVT}},
    {vcScriptFn<frameResetMenus>, "ResetMenus", qxVoidVT, 2, {vcFrameVT, vcMenuVT}},
};

static const qxPrefRow framePrefs[] = {
    {"status", qxYesNoVT, 0, VCORE_HELP_2074},
    {"menus", qxYesNoVT, 0, VCORE_HELP_2073},
    {"bindings", qxYesNoVT, 0, VCORE_HELP_2072},
    {"no_bindings", qxYesNoVT, 0, VCORE_HELP_2071},
    {"bindings_on_top", qxYesNoVT, 1, VCORE_HELP_2070},
};

static const vcWidgetModule frameModule = {"vcFrame", vcFrameVT, &vcFrameFacV, 0,
                                           nullptr, nullptr, frameRows, {}, framePrefs};

/*
 * vcFrameInit --
 *     Creates the facility "vcFrame", which has no script file of its own.
 */
void vcFrameInit() {
    vcWidgetInit(&frameModule);
}
