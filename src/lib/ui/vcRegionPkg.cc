// vcRegionPkg.cc -- the script functions of the facility "vcRegion":
// each converts its arguments, calls the region core and converts the
// result back.

#include "vcRegion.h"

#include "vcBind.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcScript.h"
#include "vcWin.h"

#include "vgColor.h"
#include "vgDDisplay.h"
#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmEvalRec.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxStrBuf.h"

#include <cstdint>
#include <cstring>
#include <string>

// A script truth value.
static int truth(vscmSexp x) {
    return !vscmIsFalse(x);
}

// A region argument that may be nil; 0 (and no region) for another value.
static int optRegion(vscmSexp x, vcRegion** out) {
    *out = nullptr;
    if (x == nullptr) return 1;
    qxWord word = 0;
    if (vscmIsTypespec(x) && vscmGetTypespec(x, &word) == vcRegionVT) {
        *out = reinterpret_cast<vcRegion*>(word);
        return 1;
    }
    return 0;
}

// A region (a new reference) as a script value, or nil.
static vscmSexp regionValue(vcRegion* r) {
    if (r == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(r);
    return vscmTypespecConsCopy(vcRegionVT, &word);
}

// The core's name string is duplicated with qxStrCpy before it is handed to the script as a
// qxStringVT result.
static const char* rName(vcRegion* r) { return qxStrCpy(vcRegionName(r)); }
static vscmSexp rDestroyed(vcRegion* r) { return vscmBool(vcRegionDestroyed(r)); }
// Script integers arrive as long and are narrowed to int for the core; the same narrowing is
// applied to alignment codes, colours and fonts below.
static void rFocusXY(vcRegion* r, long x, long y) { vcRegionFocusXY(r, int(x), int(y)); }
static vscmSexp rParent(vcRegion* r) { return regionValue(vcRegionParent(r)); }

static vscmSexp rRunCmdline(vcRegion* r, const char* text, vcEvent* e) {
    return vscmBool(vcRegionRunCmdline(r, text, e));
}

static vcBind* rBindings(vcRegion* r) {
    // The region is checked under the core function's name before its bindings are read; the same
    // pattern guards IsEnabled, GetData, TypeSpec, HasBeenReframed, the colour and font getters
    // and MacroOn.
    vcRegion_Check(r, "vcRegionBindings");
    return vcBindCopy(vcRegionBindings(r));
}

static void rSetFocus(vcRegion* r, vscmSexp focus) {
    vcRegion* f;
    // optRegion accepts nil as well as a region, so SetFocus(nil) reaches vcRegionSetFocus with a
    // null focus. Any other value raises a failure with error severity, and the core is not
    // called.
    if (!optRegion(focus, &f)) {
        qxExThrow2(qxExFailed, "vcore", qxErrSevError,
                   "vcRegion.SetFocus: Cannot convert object to region");
    }
    vcRegionSetFocus(r, f);
}

static vscmSexp rIsFocus(vcRegion* r, vcRegion* other) {
    return vscmBool(vcRegionIsFocus(r, other));
}

static void rSetGrab(vcRegion* r, vscmSexp grab) {
    vcRegion* g;
    // Same rule as SetFocus: nil passes a null grab, a region passes itself, anything else raises.
    if (!optRegion(grab, &g)) {
        qxExThrow2(qxExFailed, "vcore", qxErrSevError,
                   "vcRegion.SetGrab: Cannot convert object to region");
    }
    vcRegionSetGrab(r, g);
}

static void rAlign(vcRegion* r, long code) { vcRegionAlign(r, int(code)); }

static void rEnable(vcRegion* r, vscmSexp enable, vscmSexp refresh) {
    // Both flags go through truth, so any value other than script false enables or refreshes.
    vcRegionEnable(r, truth(enable), truth(refresh));
}

static vscmSexp rIsEnabled(vcRegion* r) {
    vcRegion_Check(r, "vcRegionIsEnabled");
    return vscmBool(vcRegionIsEnabled(r));
}

static vscmSexp rIsEntered(vcRegion* r) { return vscmBool(vcRegionIsEntered(r)); }

static vscmSexp rData(vcRegion* r, qxTypespec* ts) {
    // A failed lookup raises a failure whose text names the typespec, e.g. "vcRegionData: Could
    // not find `foo'" for a typespec named foo.
    if (!vcRegionData(r, ts)) {
        std::string text = std::string("vcRegionData: Could not find `") + ts->name + "'";
        qxExThrow2(qxExFailed, "vcore", qxErrSevError, text.c_str());
    }
    // The result word is read from qxTypeReturnDataV only after vcRegionData has succeeded, and it
    // is wrapped with the requested typespec.
    qxWord word = qxTypeReturnDataV;
    return vscmTypespecConsCopy(ts, &word);
}

static vscmSexp rGetData(vcRegion* r) {
    vcRegion_Check(r, "vcRegionGetData");
    // The stored data word is paired with the region's own typespec, so the script value carries
    // whatever type the region was created with.
    qxWord word = vcRegionGetData(r);
    return vscmTypespecConsCopy(vcRegionTypeSpec(r), &word);
}

static vscmSexp rHasViewport(vcRegion* r) { return vscmBool(vcRegionHasViewport(r)); }
static vgUViewport* rViewport(vcRegion* r, vscmSexp user, long aspect) {
    // The user rectangle is optional; vscmOptArg is asked for a vgRectVT value and the pointer is
    // reinterpreted as a rectangle.
    auto* rect = reinterpret_cast<vgRect*>(vscmOptArg(user, vgRectVT));
    vgUViewport* v = vcRegionViewport(r, rect, int(aspect));
    // vcRegionViewport returns a viewport the region keeps, so the script gets vgUCopyViewport's
    // result instead. A null viewport stays null.
    return v != nullptr ? vgUCopyViewport(v) : nullptr;
}
static vgRect* rArea(vcRegion* r) { return vgRectCopy(vcRegionArea(r)); }
static vgRect* rVisibleArea(vcRegion* r) { return vgRectCopy(vcRegionVisibleArea(r)); }
static vcFacility* rFac(vcRegion* r) { return vcFacCopy(vcRegionFac(r)); }

static qxTypespec* rTypeSpec(vcRegion* r) {
    vcRegion_Check(r, "vcRegionTypeSpec");
    return qxTypeTSCopy(vcRegionTypeSpec(r));
}

// The integer result is vcRegionSize's flag: 1 when the size came from the cache, the facility or
// the only child, and 0 when the defaults were used. The record itself is filled in place.
static long rSize(vcRegion* r, vgSize* size) { return vcRegionSize(r, size); }
static void rRequestSize(vcRegion* r) { vcRegionRequestSize(r); }

static vscmSexp rPrefGet(vcRegion* r, const char* name) {
    qxTypespec* ts = nullptr;
    // vcRegionPrefGet sets ts to the preference's type, and that type tells vscmTypespecConsCopy
    // how to read the returned word.
    qxWord word = vcRegionPrefGet(r, name, &ts);
    return vscmTypespecConsCopy(ts, &word);
}

static vscmSexp rPrefChanged(vcRegion* r, const char* name) {
    return vscmBool(vcRegionPrefChanged(r, name));
}

static vscmSexp rGet(vcRegion* r, qxTypespec* ts) {
    qxWord word = vcRegionGet(r, ts);
    // Unlike most wrappers here, this one uses vscmTypespecCons rather than the Copy variant.
    return vscmTypespecCons(ts, &word);
}

static void rSet(vcRegion* r, vscmSexp value) {
    // The script value itself is the word, and it is stored under the generic script type vscmVT.
    qxWord word = reinterpret_cast<qxWord>(value);
    vcRegionSet(r, vscmVT, &word);
}

// The data and preference cells stay roots across the creation, which
// runs scripts; a script value is handed on through its root, which the
// collector keeps up to date.
static vcRegion* rCreate1(const char* name, vcFacility* fac, vscmSexp data, vscmSexp prefs) {
    vscmGcGuard keepData(&data);
    vscmGcGuard keepPrefs(&prefs);
    // A typespec value is split into its own type and word; any other script value, such as a
    // number or a list, is passed under vscmVT. For that case the address of the guarded cell is
    // passed, not a copy.
    if (vscmIsTypespec(data)) {
        qxWord word = 0;
        qxTypespec* ts = vscmGetTypespec(data, &word);
        return vcRegionCopy(vcRegionCreate1(name, fac, ts, &word, prefs));
    }
    return vcRegionCopy(vcRegionCreate1(name, fac, vscmVT, reinterpret_cast<qxWord*>(&data), prefs));
}

static vscmSexp rFindFac(vcRegion* r, vcFacility* fac) {
    return regionValue(vcRegionFindFac(r, fac));
}

static vscmSexp rHasBeenReframed(vcRegion* r) {
    vcRegion_Check(r, "vcRegionHasBeenReframed");
    return vscmBool(vcRegionHasBeenReframed(r));
}
static void rStoreCutBuffer(vcRegion* r, const char* text) {
    size_t length = strlen(text);
    // The core takes an int length, so a text longer than INT32_MAX bytes is cut to INT32_MAX;
    // shorter texts pass their strlen unchanged.
    vcRegionStoreCutBuffer(r, text, length > size_t(INT32_MAX) ? INT32_MAX : int(length));
}

static vscmSexp rWindow(vcRegion* r) {
    vcWindow* w = vcRegionWindow(r);
    // A region outside any window gives nil. Otherwise the window is wrapped as a vcWindowVT
    // value.
    if (w == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(w);
    return vscmTypespecConsCopy(vcWindowVT, &word);
}

static long rBackground(vcRegion* r, long colour, vscmSexp all) {
    // The colour is narrowed to int and the "all" argument reduced to a truth flag; the core's
    // result is returned as a script integer.
    return vcRegionBackground(r, int(colour), truth(all));
}
static long rGetBackground(vcRegion* r) {
    vcRegion_Check(r, "vcRegionGetBackground");
    return vcRegionGetBackground(r);
}
static long rFont(vcRegion* r, long font) { return vcRegionFont(r, int(font)); }
static long rGetFont(vcRegion* r) {
    vcRegion_Check(r, "vcRegionGetFont");
    return vcRegionGetFont(r);
}
static long rColor(vcRegion* r, long colour) { return vcRegionColor(r, int(colour)); }
static long rForeground(vcRegion* r, long colour, vscmSexp all) {
    return vcRegionForeground(r, int(colour), truth(all));
}
static long rGetForeground(vcRegion* r) {
    vcRegion_Check(r, "vcRegionGetForeground");
    return vcRegionGetForeground(r);
}
static vscmSexp rHighlight(vcRegion* r) { return vscmBool(vcRegionHighlight(r)); }
static vscmSexp rUnhighlight(vcRegion* r) { return vscmBool(vcRegionUnhighlight(r)); }

// Calls the procedure with one region value.
static int childVisit(vcRegion* child, qxWord procAddress) {
    // procAddress is the address of rChildren's guarded proc cell. It is read again on each visit,
    // so the current value of the cell is called.
    vscmSexp proc = *reinterpret_cast<vscmSexp*>(procAddress);
    qxWord word = reinterpret_cast<qxWord>(child);
    // The procedure gets the child as a vcRegionVT argument; its result is dropped because the
    // result type is qxVoidVT.
    vscmFuncall1(proc, nullptr, qxVoidVT, vcRegionVT, &word);
    // childVisit returns 1 for every child, whatever the procedure did.
    return 1;
}

static void rChildren(vscmSexp proc, vcRegion* r, long recursive) {
    // The procedure stays rooted for the whole walk, since each visit runs script code.
    vscmGcGuard guard(&proc);
    // Any nonzero recursive value asks vcRegionForEachChild for the whole subtree rather than the
    // direct children only.
    vcRegionForEachChild(r, childVisit, reinterpret_cast<qxWord>(&proc), recursive != 0);
}

static long rMacroOn(vcRegion* r) {
    vcRegion_Check(r, "vcRegionMacroOn");
    return vcRegionMacroOn(r);
}
static long rShouldShowFocusCursor(vcRegion* r) { return vcRegionShouldShowFocusCursor(r); }

static void rSetWindow(vcRegion* r, vgDWindow* w) { vcRegionSetWindow(r, w); }
static void rSetVisible(vcRegion* r, vgRect* clip) { vcRegionSetVisible(r, clip); }
static void rReframe(vcRegion* r, vgRect* area) { vcRegionReframe(r, area); }
static void rReframeVisible(vcRegion* r, vgRect* area, vgRect* clip) {
    vcRegionReframeVisible(r, area, clip);
}
static void rRefresh(vcRegion* r, vgRect* clip) { vcRegionRefresh(r, clip); }
static void rDestroyNotify(vcRegion* r, vscmSexp proc) { vcRegionDestroyNotifyKestrel(r, proc); }
static void rCallOnFocusChange(vcRegion* r, vscmSexp proc) {
    vcRegionCallOnFocusChangeKestrel(r, proc);
}

// Each row gives the wrapped function, the script name, the result type, the argument count and
// the argument types; the count must match the length of the type list. Some rows bind core
// functions directly. Children takes the procedure before the region, and ExecuteRefreshQueue
// takes no arguments.
static const vscmCallbackRec regionCallbacks[] = {
    {vcScriptFn<rName>, "Name", qxStringVT, 1, {vcRegionVT}},
    {vcScriptFn<rDestroyed>, "Destroyed", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionFocusNext>, "FocusNext", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionFocusPrev>, "FocusPrev", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionFocusInhibit>, "FocusInhibit", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<rFocusXY>, "FocusXY", qxVoidVT, 3, {vcRegionVT, qxIntVT, qxIntVT}},
    {vcScriptFn<vcRegionAddChild>, "AddChild", qxVoidVT, 2, {vcRegionVT, vcRegionVT}},
    {vcScriptFn<rParent>, "Parent", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionRemoveChild>, "RemoveChild", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionDestroy>, "Destroy", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<rRunCmdline>, "RunCmdline", vscmVT, 3, {vcRegionVT, qxStringVT, vcEventVT}},
    {vcScriptFn<rSetWindow>, "SetWindow", qxVoidVT, 2, {vcRegionVT, vgDWindowVT}},
    {vcScriptFn<vcRegionSetTs>, "SetTs", qxVoidVT, 2, {vcRegionVT, qxTypespecVT}},
    {vcScriptFn<vcRegionSetBindings>, "SetBindings", qxVoidVT, 2, {vcRegionVT, vcBindVT}},
    {vcScriptFn<rBindings>, "Bindings", vcBindVT, 1, {vcRegionVT}},
    {vcScriptFn<rSetFocus>, "SetFocus", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<rIsFocus>, "IsFocus", vscmVT, 2, {vcRegionVT, vcRegionVT}},
    {vcScriptFn<rCallOnFocusChange>, "CallOnFocusChange", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<rSetGrab>, "SetGrab", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<rSetVisible>, "SetVisible", qxVoidVT, 2, {vcRegionVT, vgRectVT}},
    {vcScriptFn<rAlign>, "Align", qxVoidVT, 2, {vcRegionVT, vgAlignVT}},
    {vcScriptFn<rReframeVisible>, "ReframeVisible", qxVoidVT, 3, {vcRegionVT, vgRectVT, vgRectVT}},
    {vcScriptFn<rReframe>, "Reframe", qxVoidVT, 2, {vcRegionVT, vgRectVT}},
    {vcScriptFn<vcRegionSetInvisible>, "SetInvisible", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<rEnable>, "Enable", qxVoidVT, 3, {vcRegionVT, vscmVT, vscmVT}},
    {vcScriptFn<rIsEnabled>, "IsEnabled", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rRefresh>, "Refresh", qxVoidVT, 2, {vcRegionVT, vgRectVT}},
    {vcScriptFn<vcRegionQueueForRefresh>, "QueueForRefresh", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionRefreshLast>, "RefreshLast", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionExecuteRefreshQueue>, "ExecuteRefreshQueue", qxVoidVT, 0, {}},
    {vcScriptFn<rIsEntered>, "IsEntered", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rData>, "Data", vscmVT, 2, {vcRegionVT, qxTypespecVT}},
    {vcScriptFn<rGetData>, "GetData", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rViewport>, "Viewport", vgUViewportT, 3, {vcRegionVT, vscmVT, vgUAspectVT}},
    {vcScriptFn<rHasViewport>, "HasViewport", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rArea>, "Area", vgRectVT, 1, {vcRegionVT}},
    {vcScriptFn<rVisibleArea>, "VisibleArea", vgRectVT, 1, {vcRegionVT}},
    {vcScriptFn<rFac>, "Fac", vcFacilityVT, 1, {vcRegionVT}},
    {vcScriptFn<rTypeSpec>, "TypeSpec", qxTypespecVT, 1, {vcRegionVT}},
    {vcScriptFn<rSize>, "Size", qxIntVT, 2, {vcRegionVT, vgSizeT}},
    {vcScriptFn<rRequestSize>, "RequestSize", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<rDestroyNotify>, "DestroyNotify", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<vcRegionPrefSet>, "PrefSet", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<rPrefGet>, "PrefGet", vscmVT, 2, {vcRegionVT, qxStringVT}},
    {vcScriptFn<vcRegionPrefCopyChanged>, "PrefCopyChanged", vscmVT, 2,
     {vcRegionVT, vcFacilityVT}},
    {vcScriptFn<rPrefChanged>, "PrefChanged", vscmVT, 2, {vcRegionVT, qxStringVT}},
    {vcScriptFn<rGet>, "Get", vscmVT, 2, {vcRegionVT, qxTypespecVT}},
    {vcScriptFn<rSet>, "Set", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<rCreate1>, "Create1", vcRegionVT, 4, {qxStringVT, vcFacilityVT, vscmVT, vscmVT}},
    {vcScriptFn<rFindFac>, "FindFac", vscmVT, 2, {vcRegionVT, vcFacilityVT}},
    {vcScriptFn<rHasBeenReframed>, "HasBeenReframed", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rStoreCutBuffer>, "StoreCutBuffer", qxVoidVT, 2, {vcRegionVT, qxStringVT}},
    {vcScriptFn<vcRegionPrefClear>, "PrefClear", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<rWindow>, "Window", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rBackground>, "Background", qxIntVT, 3, {vcRegionVT, vgAllColorVT, vscmVT}},
    {vcScriptFn<rGetBackground>, "GetBackground", vgAllColorVT, 1, {vcRegionVT}},
    {vcScriptFn<rFont>, "Font", qxIntVT, 2, {vcRegionVT, qxIntVT}},
    {vcScriptFn<rGetFont>, "GetFont", qxIntVT, 1, {vcRegionVT}},
    {vcScriptFn<rColor>, "Color", vgAllColorVT, 2, {vcRegionVT, vgAllColorVT}},
    {vcScriptFn<rForeground>, "Foreground", vgAllColorVT, 3, {vcRegionVT, vgAllColorVT, vscmVT}},
    {vcScriptFn<rGetForeground>, "GetForeground", vgAllColorVT, 1, {vcRegionVT}},
    {vcScriptFn<rHighlight>, "Highlight", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rUnhighlight>, "Unhighlight", vscmVT, 1, {vcRegionVT}},
    {vcScriptFn<rChildren>, "Children", qxVoidVT, 3, {vscmVT, vcRegionVT, qxTrueFalseVT}},
    {vcScriptFn<rMacroOn>, "MacroOn", qxTrueFalseVT, 1, {vcRegionVT}},
    {vcScriptFn<vcRegionFocusCursorInhibit>, "FocusCursorInhibit", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<rShouldShowFocusCursor>, "ShouldShowFocusCursor", qxTrueFalseVT, 1,
     {vcRegionVT}},
};

/*
 * vcRegionRegisterCallbacks --
 *     Registers vcRegionVT for scripts and binds the region functions in
 *     the facility's environment, then defines "Create" there.
 */
void vcRegionRegisterCallbacks(vscmSexp package) {
    // The package stays rooted while types, callbacks and the parsed function are added to it.
    vscmGcGuard guard(&package);
    // vcRegionVT is registered before any callback row that names it is bound.
    vscmRegisterType(vcRegionVT, nullptr);
    for (const vscmCallbackRec& row : regionCallbacks) vscmRegisterCallback(package, &row);
    // Create splits its variadic arguments: the first three become the name, facility and data,
    // and the remaining list becomes the preferences. For example, Create("x", f, d, p1, p2) calls
    // Create1("x", f, d, (p1 p2)).
    vscmParseLine("function Create(a...) {"
                  "  n := car (a); a = cdr (a); f := car (a);"
                  "  a = cdr (a); d := car (a); a = cdr (a);"
                  "    Create1 (n, f, d, a);}",
                  package);
}
