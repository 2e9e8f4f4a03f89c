// vcWinPkg.cc -- the script functions of the facility "vcWin": each
// converts its arguments, calls the window layer and converts the result
// back; and the evaluation of script text for a window (Eval, EvalPrint).

#include "vcWin.h"

#include "vcBind.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmEvalRec.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxStrBuf.h"

// A script truth value.
static int truth(vscmSexp x) {
    // Only values that vscmIsFalse accepts count as false; every other script value counts as
    // true, whatever its type.
    return !vscmIsFalse(x);
}

// A window argument that may be nil.
static vcWindow* optWindow(vscmSexp x) {
    // Unwraps an optional vcWindowVT argument through vscmOptArg; no reference is added, so the
    // pointer is only good for the current call.
    return reinterpret_cast<vcWindow*>(vscmOptArg(x, vcWindowVT));
}

// A window (a new reference) as a script value, or nil.
static vscmSexp windowValue(vcWindow* w) {
    // A null window becomes nil, which is why callers that can get no window declare their result
    // as vscmVT rather than vcWindowVT.
    if (w == nullptr) return nullptr;
    // The pointer travels as a one-word datum, and vscmTypespecConsCopy builds the script value
    // from that word under the window typespec.
    qxWord word = reinterpret_cast<qxWord>(w);
    return vscmTypespecConsCopy(vcWindowVT, &word);
}

// A region (a new reference) as a script value, or nil.
static vscmSexp regionValue(vcRegion* r) {
    // A null region becomes nil, in the same way as windowValue.
    if (r == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(r);
    return vscmTypespecConsCopy(vcRegionVT, &word);
}

/*
 * ----------------------------------------------------------------------
 * Creation, destruction, notifiers
 * ----------------------------------------------------------------------
 */

static vcWindow* wCreate(vcBrastile* shell, vscmSexp parent, vcRegion* region, vscmSexp icon,
                         long flags) {
    // The icon argument is optional: nil gives a null name, and any other value is unwrapped as a
    // string.
    const char* name = reinterpret_cast<const char*>(vscmOptArg(icon, qxStringVT));
    // The created window goes through vcWinCopy before it is handed to scripts as a vcWindowVT
    // result. Flags arrive as long from the script side and are narrowed to int.
    return vcWinCopy(vcWinCreate(shell, optWindow(parent), region, name, int(flags)));
}

static vcWindow* wPopup(vcWindow* parent, vcRegion* region, vcRegion* owner, long flags) {
    // As in wCreate, the new pop-up goes through vcWinCopy before it reaches the script result.
    return vcWinCopy(vcWinCreatePopup(parent, region, owner, int(flags)));
}

static vcWindow* wPopupAt(vcWindow* parent, vcRegion* region, long x, long y, long flags) {
    // The coordinates and flags come from script integers (long) and are narrowed to int.
    return vcWinCopy(vcWinCreatePopupAt(parent, region, int(x), int(y), int(flags)));
}

// vcWinDestroy has the vcWinVisitProc shape, so it takes a null data pointer here and its
// continue/stop result is dropped.
static void wDestroy(vcWindow* w) { vcWinDestroy(w, nullptr); }

/*
 * ----------------------------------------------------------------------
 * Thin layers
 * ----------------------------------------------------------------------
 */

static void wResize(vcWindow* w, vscmSexp force) { vcWinResize(w, truth(force)); }

static void wGrabData(vcWindow* w, vcBind* bindings, vscmSexp data) {
    // The script value goes to the grab as a one-word datum of typespec vscmVT; while a grab is
    // active, the header keeps such a value in grabCell as a collector root.
    qxWord word = reinterpret_cast<qxWord>(data);
    vcWinGrabData(w, bindings, vscmVT, &word);
}

// The script passes the text before the event, but vcWinRunCmdline takes the event first, so the
// arguments are swapped here.
static void wRunCmdline(vcWindow* w, const char* text, vcEvent* e) { vcWinRunCmdline(w, e, text); }
static void wKey(vcWindow* w, long code, long x, long y) { vcWinKey(w, int(code), int(x), int(y)); }
static vscmSexp wHasStatus(vcWindow* w) { return vscmBool(vcWinHasStatus(w)); }
static vscmSexp wIsAlive(vcWindow* w) { return vscmBool(vcWinIsAlive(w)); }
static void wModified(vcWindow* w, vscmSexp flag) { vcWinModified(w, truth(flag)); }
static vscmSexp wIsModified(vcWindow* w) { return vscmBool(vcWinIsModified(w)); }
static vscmSexp wEverRefreshed(vcWindow* w) { return vscmBool(vcWinEverRefreshed(w)); }
static vscmSexp wDrawable(vcWindow* w) { return vscmBool(vcWinDrawable(w)); }
// Region always yields a region, so it returns a vcRegionCopy typed vcRegionVT, whereas
// OwnerRegion below may have none and goes through regionValue.
static vcRegion* wRegion(vcWindow* w) { return vcRegionCopy(vcWinRegion(w)); }
static vscmSexp wOwnerRegion(vcWindow* w) { return regionValue(vcWinOwnerRegion(w)); }
// Returns a qxStrCpy copy rather than the window's own name string.
static const char* wName(vcWindow* w) { return qxStrCpy(vcWinName(w)); }
static const char* wTitle(vcWindow* w) { return qxStrCpy(vcWinTitle(w)); }
static vscmSexp wIcon(vcWindow* w, const char* name) { return vscmBool(vcWinIcon(w, name)); }
static vscmSexp wInterrupt(vcWindow* w, vcFacility* f) { return vscmBool(vcWinInterrupt(w, f)); }
static void wBusy(vcWindow* w, vscmSexp on) { vcWinBusy(w, truth(on)); }
static void wBusy1(vcWindow* w, vscmSexp on) { vcWinBusy1(w, truth(on)); }
static vscmSexp wIsBusy(vcWindow* w) { return vscmBool(vcWinIsBusy(w)); }
static vscmSexp wIsHidden(vcWindow* w) { return vscmBool(vcWinIsHidden(w)); }
static vscmSexp wIsMapped(vcWindow* w) { return vscmBool(vcWinIsMapped(w)); }
static vscmSexp wIsIconified(vcWindow* w) { return vscmBool(vcWinIsIconified(w)); }
static vscmSexp wIsDecorated(vcWindow* w) { return vscmBool(vcWinIsDecorated(w)); }
static vscmSexp wHasCmdline(vcWindow* w) { return vscmBool(vcWinHasCmdline(w)); }
static vscmSexp wHasFocus(vcWindow* w) { return vscmBool(vcWinHasFocus(w)); }
// A window without a parent gives nil.
static vscmSexp wParent(vcWindow* w) { return windowValue(vcWinParent(w)); }
// Ancestor's result is typed vcWindowVT in the table and is passed through vcWinCopy.
static vcWindow* wAncestor(vcWindow* w) { return vcWinCopy(vcWinAncestor(w)); }
// The result of vcWinSetCursor is passed back to the script as a vgCursorVT value.
static long wSetCursor(vcWindow* w, long cursor) { return vcWinSetCursor(w, int(cursor)); }
static vscmSexp wGetDefaultAction(vcWindow* w) { return regionValue(vcWinGetDefaultAction(w)); }
static void wDefaultAction(vcWindow* w, vcEvent* e) { vcWinDefaultAction(w, e); }
static vscmSexp wSelectionOwner(vcBrastile* shell) { return regionValue(vcWinSelectionOwner(shell)); }

static void wUpdateBindings(vcWindow* w, vcEvent* e) {
    // Only the event's coordinates are used; the rest of the event is ignored.
    vcWinUpdateBindings(w, vcEventX(e), vcEventY(e));
}

static vscmSexp wConfirmMessage(vcWindow* w) {
    const char* text = vcWinConfirmMessage(w);
    // A window with no confirm message gives nil instead of an empty string.
    return text != nullptr ? vscmStrcons(text) : nullptr;
}

// A device window that has no framework window gives nil.
static vscmSexp wDwindowToWindow(vgDWindow* d) { return windowValue(vcWinDwindowToWindow(d)); }

/*
 * wWithBusy --
 *     Calls the procedure with the window busy; the busy state ends also
 *     when the procedure fails, whose failure then passes on.
 */
static void wWithBusy(vcWindow* w, vscmSexp proc) {
    // proc must stay a collector root for the whole call, because running it can trigger a
    // collection.
    vscmGcGuard guard(&proc);
    // Holds a reference so that w stays valid memory even if the procedure destroys the window.
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    vcWinBusy(w, 1);
    // The procedure is called with no arguments, and its result is discarded as void.
    qxExTry(qxExAll, [&] { vscmFuncall(proc, nullptr, qxVoidVT, 0, nullptr, nullptr); }, [&] {
        // When the procedure has destroyed the window, the busy state is not turned off.
        if (vcWinIsAlive(w)) vcWinBusy(w, 0);
        // Rethrows the same tag and error, so the caller sees the procedure's failure unchanged.
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (vcWinIsAlive(w)) vcWinBusy(w, 0);
}

// Calls the procedure of Loop with one window.
static int loopVisit(vcWindow* w, void* procAddress) {
    // procAddress points at wLoop's guarded proc variable, so the procedure stays a collector root
    // during the walk.
    qxWord word = reinterpret_cast<qxWord>(w);
    vscmFuncall1(*static_cast<vscmSexp*>(procAddress), nullptr, qxVoidVT, vcWindowVT, &word);
    // Always returns 1, so the walk visits every window. A failure in the procedure propagates out
    // of vcWinForEachWindow.
    return 1;
}

static void wLoop(vscmSexp proc) {
    vscmGcGuard guard(&proc);
    vcWinForEachWindow(loopVisit, &proc);
}

/*
 * wArrow --
 *     Moves the pointer one pixel by the event's arrow key (280 left, 281
 *     right, 282 up, 283 down; y grows upwards).  Nothing when the pointer
 *     is not on the window's screen.
 */
static void wArrow(vcWindow* w, vcEvent* e) {
    vgDWindow* d = vcWinDwindow(w);
    int x = 0, y = 0;
    // vgDQueryCursor returning zero means the pointer is not on this screen, so nothing moves.
    if (!vgDQueryCursor(d, &x, &y)) return;
    switch (vcEventCh(e)) {
    case 280: x--; break;
    case 281: x++; break;
    case 282: y++; break;
    case 283: y--; break;
    // Any other key code moves the pointer to where it already is.
    default: break;
    }
    // For example, with the pointer at (10,20), code 282 moves it to (10,21) and code 280 moves it
    // to (9,20).
    vgDMoveCursor(d, x, y);
}

/*
 * ----------------------------------------------------------------------
 * Evaluation
 * ----------------------------------------------------------------------
 */

// Parses and evaluates text globally; the parser is reset on a failure.
static vscmSexp evalText(const char* text) {
    vscmSexp value = nullptr;
    // vscmParseLine both parses and evaluates the text.
    qxExTry(qxExAll, [&] { value = vscmParseLine(text, nullptr); }, [] {
        // Resets the parser so that a half-read line does not affect the next parse, then rethrows
        // the original failure.
        vscmParseReset();
        qxExThrow(qxExTagV, qxExErrV);
    });
    return value;
}

// The window argument is not used, so evaluation is global.
static vscmSexp wEval(vcWindow*, const char* text) { return evalText(text); }
// Neither the window nor the second argument is used.
static vscmSexp w_Eval(vcWindow*, vscmSexp, const char* text) { return evalText(text); }

// The procedure that receives printed text during EvalPrint (a collector
// root), and the output procedure that was in place around the
// innermost EvalPrint.
static vscmSexp evalTargetV;
// This is the output procedure that EvalPrint found when it was entered from outside; nested calls
// leave it unchanged.
static vscmOutputProc evalOuterOutputV;
// This flag is nonzero while the target procedure is running, so printing done by the target does
// not recurse into the target.
static int evalInTargetV;

// The output procedure of EvalPrint: each text goes to the target.  What
// the target prints itself goes where output went before.
static void evalOutput(const char* text) {
    // Text goes to the outer output procedure when the target itself is printing or no target is
    // set. If there is no outer procedure, the text is dropped.
    if (evalInTargetV || evalTargetV == nullptr) {
        if (evalOuterOutputV != nullptr) evalOuterOutputV(text);
        return;
    }
    // The flag is set before the call so that anything the target prints is routed outward instead
    // of back into evalOutput.
    evalInTargetV = 1;
    qxWord word = reinterpret_cast<qxWord>(text);
    qxExTry(qxExAll, [&] { vscmFuncall1(evalTargetV, nullptr, qxVoidVT, qxStringVT, &word); },
            [] {
                // The flag is cleared on failure as well; otherwise later output would always
                // bypass the target.
                evalInTargetV = 0;
                qxExThrow(qxExTagV, qxExErrV);
            });
    evalInTargetV = 0;
}

/*
 * wEvalPrint --
 *     Evaluates text as Eval does with everything printed handed to the
 *     procedure.  The previous target and output procedure come back in
 *     every case, so nested calls restore the outer target.
 */
static vscmSexp wEvalPrint(const char* text, vscmSexp proc) {
    vscmSexp savedTarget = evalTargetV;
    vscmOutputProc savedOuter = evalOuterOutputV;
    int savedInTarget = evalInTargetV;
    // While proc replaces evalTargetV, the saved outer target is no longer reachable from that
    // root, so it is guarded here.
    vscmGcGuard guard(&savedTarget);
    vscmOutputProc previous = vscmSetOutput(evalOutput);
    // When EvalPrint is nested, previous is already evalOutput. The outer output procedure P0 is
    // then kept, so the inner target's own printing still reaches P0 and not evalOutput.
    if (previous != evalOutput) evalOuterOutputV = previous;
    evalTargetV = proc;
    // The flag is cleared so that text printed during this evaluation reaches the new target, even
    // when EvalPrint is called from inside another target.
    evalInTargetV = 0;
    // restore runs on both paths. It also resets the parser, and it puts back the output procedure
    // that was found on entry.
    auto restore = [&] {
        vscmParseReset();
        evalTargetV = savedTarget;
        evalOuterOutputV = savedOuter;
        evalInTargetV = savedInTarget;
        vscmSetOutput(previous);
    };
    vscmSexp value = nullptr;
    qxExTry(qxExAll, [&] { value = vscmParseLine(text, nullptr); }, [&] {
        restore();
        qxExThrow(qxExTagV, qxExErrV);
    });
    // The result is kept as a collector root while restore runs.
    vscmGcGuard keep(&value);
    restore();
    return value;
}

// Each row gives the wrapped function, the script name, the result typespec, the argument count
// and the argument typespecs. Rows whose result can be nil use vscmVT rather than a specific
// typespec.
static const vscmCallbackRec winCallbacks[] = {
    {vcScriptFn<wCreate>, "_Create", vcWindowVT, 5,
     {vcBrastileVT, vscmVT, vcRegionVT, vscmVT, vcWinFlagVT}},
    {vcScriptFn<wPopup>, "Popup", vcWindowVT, 4, {vcWindowVT, vcRegionVT, vcRegionVT, vcWinFlagVT}},
    {vcScriptFn<wPopupAt>, "PopupAt", vcWindowVT, 5,
     {vcWindowVT, vcRegionVT, qxIntVT, qxIntVT, vcWinFlagVT}},
    {vcScriptFn<wDestroy>, "Destroy", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinClose>, "Close", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinCallOnCloseKestrel>, "CallOnClose", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<vcWinCallOnRefreshKestrel>, "CallOnRefresh", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<vcWinDestroyNotifyKestrel>, "DestroyNotify", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<vcWinVisualBell>, "VisualBell", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<wResize>, "Resize", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<vcWinQueueResize>, "QueueResize", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinRedraw>, "Redraw", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinQueueRedraw>, "QueueRedraw", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<wGrabData>, "GrabData", qxVoidVT, 3, {vcWindowVT, vcBindVT, vscmVT}},
    {vcScriptFn<vcWinUngrabData>, "UngrabData", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<wRunCmdline>, "RunCmdline", qxVoidVT, 3, {vcWindowVT, qxStringVT, vcEventVT}},
    {vcScriptFn<wKey>, "Key", qxVoidVT, 4, {vcWindowVT, qxIntVT, qxIntVT, qxIntVT}},
    {vcScriptFn<vcWinClearStatus>, "ClearStatus", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinAddStatus>, "AddStatus", qxVoidVT, 2, {vcWindowVT, qxStringVT}},
    {vcScriptFn<wHasStatus>, "HasStatus", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wIsAlive>, "IsAlive", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wModified>, "Modified", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<wIsModified>, "IsModified", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wEverRefreshed>, "EverRefreshed", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wDrawable>, "Drawable", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinDwindow>, "Dwindow", vgDWindowVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinDdisplay>, "Ddisplay", vgDDisplayVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinBrastile>, "Brastile", vcBrastileVT, 1, {vcWindowVT}},
    {vcScriptFn<wRegion>, "Region", vcRegionVT, 1, {vcWindowVT}},
    {vcScriptFn<wOwnerRegion>, "OwnerRegion", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wName>, "Name", qxStringVT, 1, {vcWindowVT}},
    {vcScriptFn<wTitle>, "Title", qxStringVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinSetTitle>, "SetTitle", qxVoidVT, 2, {vcWindowVT, qxStringVT}},
    {vcScriptFn<vcWinSetIconName>, "SetIconName", qxVoidVT, 2, {vcWindowVT, qxStringVT}},
    {vcScriptFn<wIcon>, "Icon", vscmVT, 2, {vcWindowVT, qxStringVT}},
    {vcScriptFn<vcWinForward>, "Forward", qxVoidVT, 2, {vcWindowVT, vcWindowVT}},
    {vcScriptFn<vcWinUnforward>, "Unforward", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<wInterrupt>, "Interrupt", vscmVT, 2, {vcWindowVT, vcFacilityVT}},
    {vcScriptFn<wBusy>, "Busy", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<wBusy1>, "Busy1", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<wIsBusy>, "IsBusy", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wWithBusy>, "WithBusy", qxVoidVT, 2, {vcWindowVT, vscmVT}},
    {vcScriptFn<vcWinShow>, "Show", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinHide>, "Hide", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<wIsHidden>, "IsHidden", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wIsMapped>, "IsMapped", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wIsIconified>, "IsIconified", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wIsDecorated>, "IsDecorated", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wUpdateBindings>, "UpdateBindings", qxVoidVT, 2, {vcWindowVT, vcEventVT}},
    {vcScriptFn<wSelectionOwner>, "SelectionOwner", vscmVT, 1, {vcBrastileVT}},
    {vcScriptFn<vcWinSetConfirmMessage>, "SetConfirmMessage", qxVoidVT, 2,
     {vcWindowVT, qxStringVT}},
    {vcScriptFn<wConfirmMessage>, "ConfirmMessage", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wParent>, "Parent", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wAncestor>, "Ancestor", vcWindowVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinUpdateMenus>, "UpdateMenus", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<wLoop>, "Loop", qxVoidVT, 1, {vscmVT}},
    {vcScriptFn<wSetCursor>, "SetCursor", vgCursorVT, 2, {vcWindowVT, vgCursorVT}},
    {vcScriptFn<wHasCmdline>, "HasCmdline", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wHasFocus>, "HasFocus", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<vcWinSetDefaultAction>, "SetDefaultAction", qxVoidVT, 2, {vcWindowVT, vcRegionVT}},
    {vcScriptFn<wGetDefaultAction>, "GetDefaultAction", vscmVT, 1, {vcWindowVT}},
    {vcScriptFn<wDefaultAction>, "DefaultAction", qxVoidVT, 2, {vcWindowVT, vcEventVT}},
    {vcScriptFn<wDwindowToWindow>, "DwindowToWindow", vscmVT, 1, {vgDWindowVT}},
    {vcScriptFn<wArrow>, "Arrow", qxVoidVT, 2, {vcWindowVT, vcEventVT}},
    {vcScriptFn<wEval>, "Eval", vscmVT, 2, {vcWindowVT, qxStringVT}},
    {vcScriptFn<w_Eval>, "_Eval", vscmVT, 3, {vcWindowVT, vscmVT, qxStringVT}},
    {vcScriptFn<wEvalPrint>, "EvalPrint", vscmVT, 2, {qxStringVT, vscmVT}},
};

/*
 * vcWin_RegisterCallbacks --
 *     Binds the window functions in the facility's package, protects the
 *     target of EvalPrint from the collector and makes the typespecs of
 *     windows and of their creation flags known to scripts.
 */
void vcWin_RegisterCallbacks(vscmSexp package) {
    // The package is guarded for the whole registration loop.
    vscmGcGuard guard(&package);
    for (const vscmCallbackRec& row : winCallbacks) vscmRegisterCallback(package, &row);
    // evalTargetV becomes a permanent collector root, so the target that EvalPrint installs
    // survives collections that happen during the evaluation.
    vscmGcSave(&evalTargetV);
    // The typespecs of the creation flags and of windows are made known to scripts.
    vscmRegisterType(vcWinFlagVT, nullptr);
    vscmRegisterType(vcWindowVT, nullptr);
}
