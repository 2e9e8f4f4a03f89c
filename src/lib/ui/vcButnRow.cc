// vcButnRow.cc -- button rows: building the buttons, the current and
// default indexes, the focus mark and the window's default action.

#include "vcButnRow.h"

#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgRect.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrint.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"

#include <cstdarg>
#include <cstring>
#include <vector>

static const qxTypePtrOps butnRowOps = VC_WIDGET_PRINT(vcButnRow, region);
constinit qxTypespec vcButnRowTS = {"vcButnRowVT", &qxPointerNoAllocTB, &butnRowOps, 1};

vcFacility* vcButnRowFacV;

// Whether "Accept" and "Continue" read "OK": the look of the run, read once.
static int motifLabels;

// One button to make: a script procedure or command (with its preference
// list), else a native fire procedure and its data.
struct ButtonDesc {
    const char* name;
    const char* label;
    vscmSexp proc;
    vscmSexp prefs;
    vcButtonFireProc fire;
    qxWord data;
};

// The button at index n, or null.
static vcRegion* buttonAt(const vcButnRow* r, long n) {
    if (n < 0 || n >= r->count || r->table == nullptr || vcRegionDestroyed(r->table)) {
        return nullptr;
    }
    vcRegion* b = vcTableGet(r->table, 0, n);
    return b != nullptr && !vcRegionDestroyed(b) ? b : nullptr;
}

// One preference pair (name . value) of the given typespec.
static vscmSexp pref(const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecCons(ts, &value));
    return vscmCons(vscmStaticStringToSymbol(name), cell.v);
}

/*
 * makeButton --
 *     A label in a border in a push button, all of the description's name; the
 *     border has the default-button look, its ring on for the first
 *     button only.  The button leaves the window's focus cycle.
 * Results:
 *     The button region, reference count 0.
 * Side effects:
 *     On a failure the regions made so far are destroyed.
 */
static vcRegion* makeButton(vcRegion* row, const ButtonDesc& s, int first) {
    vscmGcVar p(vscmCons(pref("is_dflt_button", qxTrueFalseVT, first != 0), nullptr));
    p = vscmCons(pref("dflt_button_border", qxTrueFalseVT, 1), p.v);
    const char* label = s.label != nullptr ? s.label : "";
    if (motifLabels && (std::strcmp(label, "Accept") == 0 || std::strcmp(label, "Continue") == 0)) {
        label = "OK";
    }
    vcRegion* made[3] = {nullptr, nullptr, nullptr};
    qxExTry(qxExAll, [&] {
        qxWord text = reinterpret_cast<qxWord>(label);
        made[0] = vcRegionCreate1(s.name, vcLabelFacV, qxStringVT, &text, nullptr);
        qxWord child = reinterpret_cast<qxWord>(made[0]);
        made[1] = vcRegionCreate1(s.name, vcBorderFacV, vcRegionVT, &child, p.v);
        if (s.proc != nullptr) {
            qxWord proc = reinterpret_cast<qxWord>(s.proc);
            made[2] = vcRegionCreate1(s.name, vcButtonFacV, vscmVT, &proc, s.prefs);
        } else {
            made[2] = vcButtonCreate(s.name, s.fire, s.data, 0);
        }
        vcRegionAddChild(made[2], made[1]);
        vcButtonHighlightRegion(made[2], made[1]);
        if (vcRegionMacroOn(row)) {
            vscmGcVar on(vscmCons(pref("macro_on", qxTrueFalseVT, 1), nullptr));
            vcRegionPrefSet(made[2], on.v);
        }
        vcRegionFocusInhibit(made[2]);
    }, [&] {
        for (vcRegion* m : made) {
            if (m != nullptr) vcRegionCopy(m);
        }
        for (vcRegion* m : made) {
            if (m != nullptr && !vcRegionDestroyed(m) && vcRegionParent(m) == nullptr) {
                vcRegionDestroy(m);
            }
            if (m != nullptr) vcRegionFree(m);
        }
        qxExThrow(qxExTagV, qxExErrV);
    });
    return made[2];
}

// Every line invisible and without a size of its own, the buttons
// bottom-centred in their cells and the table in the row.
static void realign(vcButnRow* r) {
    vcTableCol(r->table, -1, vcTableInvisible, 0, 0, 0, vgAlignLowerCenter);
    vcTableRow(r->table, -1, vcTableInvisible, 0, 0, 0, vgAlignLowerCenter);
    vcRegionAlign(r->table, vgAlignLowerCenter);
}

/*
 * build --
 *     The record's table of one row by one column per description, and the
 *     buttons in it, the first the default.
 */
static void build(vcButnRow* r, const std::vector<ButtonDesc>& descs) {
    r->table = vcTableCreate("button_row_table", 1, int(descs.size()));
    vcRegionAddChild(r->region, r->table);
    for (size_t i = 0; i < descs.size(); i++) {
        vcRegion* b = makeButton(r->region, descs[i], i == 0);
        vcTableSet(r->table, 0, long(i), b);
        r->count++;
    }
    realign(r);
}

static vcButnRow* recordAlloc(vcRegion* region) {
    auto* r = static_cast<vcButnRow*>(qxMemFlAlloc(sizeof(vcButnRow), "vcButnRow"));
    *r = vcButnRow{region, nullptr, 0, 0, 0, vcButnRowPending};
    return r;
}

/*
 * vcButnRowCreate --
 *     A row of buttons from groups of four words (name, label, fire
 *     procedure, fire data) ended by a null name.
 * Results:
 *     The row region, reference count 0.
 */
vcRegion* vcButnRowCreate(const char* name,     // the row's name
                          vscmSexp prefs,       // preference list of the row, or nil
                          ...)
{
    vscmGcGuard guard(&prefs);
    std::vector<ButtonDesc> descs;
    va_list args;
    va_start(args, prefs);
    for (;;) {
        const char* n = va_arg(args, const char*);
        if (n == nullptr) break;
        ButtonDesc s{n, nullptr, nullptr, nullptr, nullptr, 0};
        s.label = va_arg(args, const char*);
        s.fire = va_arg(args, vcButtonFireProc);
        s.data = va_arg(args, qxWord);
        descs.push_back(s);
    }
    va_end(args);
    vcButnRow* r = recordAlloc(nullptr);
    qxWord data = reinterpret_cast<qxWord>(r);
    vcRegion* region = vcRegionAlloc(name, vcButnRowFacV, &data, 0);
    r->region = region;
    qxExTry(qxExAll, [&] {
        if (prefs != nullptr) vcRegionPrefSet(region, prefs);
        build(r, descs);
    }, [&] {
        vcRegionDestroy(region);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return region;
}

/*
 * vcButnRowAdd --
 *     Appends a button (not the default) in the next column.
 */
void vcButnRowAdd(vcRegion* row, const char* name, const char* label, vcButtonFireProc fire,
                  qxWord data) {
    auto* r = vcWidgetData<vcButnRow>(row, vcButnRowVT);
    ButtonDesc s{name, label, nullptr, nullptr, fire, data};
    vcRegion* b = makeButton(row, s, 0);
    vcTableSet(r->table, 0, r->count, b);
    r->count++;
    realign(r);
}

vcRegion* vcButnRowGet(vcRegion* row, long n) {
    return buttonAt(vcWidgetData<vcButnRow>(row, vcButnRowVT), n);
}

vcRegion* vcButnRowGetDefault(vcRegion* row) {
    auto* r = vcWidgetData<vcButnRow>(row, vcButnRowVT);
    return buttonAt(r, r->current);
}

/*
 * ----------------------------------------------------------------------
 * The current index
 * ----------------------------------------------------------------------
 */

// The focus mark around a button, in colour (-1: the context's own).
static void mark(vcButnRow* r, vgDContext* c, vcRegion* button, int colour) {
    if (button == nullptr) return;
    vgRect clip = *vcRegionVisibleArea(r->region);
    vgDClip(c, &clip, nullptr);
    vgRect frame = *vcRegionArea(button);
    int old = colour >= 0 ? vgDColor(c, colour) : -1;
    vcRegionFocusCursorRender(c, &frame);
    if (old >= 0) vgDColor(c, old);
}

// The default-button ring on or off: the first border in the button.
static void ring(vcRegion* button, int on) {
    if (button == nullptr) return;
    vcRegion* border = vcRegionFindFac(button, vcBorderFacV);
    if (border == nullptr) return;
    vscmGcVar p(vscmCons(pref("is_dflt_button", qxTrueFalseVT, on != 0), nullptr));
    vcRegionPrefSet(border, p.v);
}

/*
 * setCurrent --
 *     Moves the ring, the focus mark and the window's default action to
 *     button index (also the default index when makeDefault).
 */
static void setCurrent(vcButnRow* r, long index, int makeDefault) {
    if (index < 0 || index >= r->count) return;
    vgDContext* c = vcRegionGC(r->region);
    vcRegion* old = buttonAt(r, r->current);
    if (c != nullptr) mark(r, c, old, 17);
    vcWindow* w = vcRegionWindow(r->region);
    r->current = int16_t(index);
    if (makeDefault) r->dflt = int16_t(index);
    vcRegion* now = buttonAt(r, index);
    if (old != now) ring(old, 0);
    ring(now, 1);
    if (w != nullptr) {
        if (old != nullptr) vcRegionRefresh(old, vcRegionArea(old));
        if (now != nullptr) vcRegionRefresh(now, vcRegionArea(now));
        r->flags &= uint8_t(~vcButnRowPending);
        vcWinSetDefaultAction(w, now);
    }
    if (c != nullptr && vcRegionShouldShowFocusCursor(r->region)) mark(r, c, now, -1);
}

void vcButnRowSetDefault(vcRegion* row, long n) {
    setCurrent(vcWidgetData<vcButnRow>(row, vcButnRowVT), n, 1);
}

// Steps by delta (1 or -1) to the next button enabled with its ancestors.
static void step(vcButnRow* r, int delta) {
    if (r->count <= 0) return;
    long i = r->current;
    for (;;) {
        i = (i + delta + r->count) % r->count;
        if (i == r->current) return;
        vcRegion* b = buttonAt(r, i);
        if (b != nullptr && vcRegionIsEnabled(b)) break;
    }
    setCurrent(r, i, 0);
}

/*
 * ----------------------------------------------------------------------
 * Script functions and region operations
 * ----------------------------------------------------------------------
 */

[[noreturn]] static void badShape(vscmSexp value) {
    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_BUTNROW_SHAPE,
                   vscmSexpToString(value));
}

// Whether x is a list of exactly four items: name, label, command or
// procedure, preference list or nil.
static int wellFormed(vscmSexp x) {
    if (!vscmIsList(x)) return 0;
    vscmSexp items[4];
    for (vscmSexp& item : items) {
        if (!vscmIsPair(x)) return 0;
        item = vscmCar(x);
        x = vscmCdr(x);
    }
    return x == nullptr && vscmIsString(items[0]) && vscmIsString(items[1]) &&
           (vscmIsTsType(items[2], vcCmdVT) || vscmIsFunction(items[2])) &&
           (items[3] == nullptr || vscmIsList(items[3]));
}

/*
 * butnRowCreate ("_Create") --
 *     A row from a list of button descriptions, each (name label command-
 *     or-procedure preferences); the shape is checked before anything is
 *     built (1401).
 */
static vcButnRow* butnRowCreate(vscmSexp value, vcRegion* region) {
    vscmGcGuard guard(&value);
    if (value == nullptr || !vscmIsList(value)) badShape(value);
    std::vector<ButtonDesc> descs;
    for (vscmSexp p = value; vscmIsPair(p); p = vscmCdr(p)) {
        vscmSexp e = vscmCar(p);
        if (!wellFormed(e)) badShape(e);
        vscmSexp rest = vscmCdr(vscmCdr(e));
        descs.push_back(ButtonDesc{vscmStrText(vscmCar(e)), vscmStrText(vscmCar(vscmCdr(e))),
                             vscmCar(rest), vscmCar(vscmCdr(rest)), nullptr, 0});
    }
    vcButnRow* r = recordAlloc(region);
    qxExTry(qxExAll, [&] { build(r, descs); }, [&] {
        if (r->table != nullptr && !vcRegionDestroyed(r->table)) vcRegionDestroy(r->table);
        qxMemFlFree(r, sizeof(vcButnRow));
        qxExThrow(qxExTagV, qxExErrV);
    });
    return r;
}

static vcRegion* copyOf(vcRegion* button) {
    return button != nullptr ? vcRegionCopy(button) : nullptr;
}

static vcRegion* butnRowGet(vcRegion* row, unsigned long n) {
    return copyOf(vcButnRowGet(row, n > 0x7fff ? -1 : long(n)));
}

static vcRegion* butnRowGetDefault(vcRegion* row) {
    return copyOf(vcButnRowGetDefault(row));
}

static void butnRowClose(vcButnRow* r) {
    if (r == nullptr) return;
    vscmTypespecDestroy(r, vcButnRowVT);
    qxMemFlFree(r, sizeof(vcButnRow));
}

// "_Reframe": points a waiting default action, then the table takes the area.
static void butnRowReframe(vcButnRow* r, vcEvent* event) {
    vcWindow* w = vcRegionWindow(r->region);
    if ((r->flags & vcButnRowPending) && w != nullptr) {
        r->flags &= uint8_t(~vcButnRowPending);
        vcWinSetDefaultAction(w, buttonAt(r, r->current));
    }
    if (r->table != nullptr && !vcRegionDestroyed(r->table)) {
        vcRegionReframe(r->table, vcEventRect(event));
    }
}

static long butnRowShowFocus(vcButnRow* r, vcEvent*) {
    vgDContext* c = vcRegionGC(r->region);
    if (c != nullptr && vcRegionShouldShowFocusCursor(r->region)) {
        mark(r, c, buttonAt(r, r->current), -1);
    }
    return 1;
}

static long butnRowUnshowFocus(vcButnRow* r, vcEvent*) {
    vgDContext* c = vcRegionGC(r->region);
    if (c != nullptr) mark(r, c, buttonAt(r, r->current), 17);
    return 0;
}

static void butnRowFocusOut(vcButnRow* r, vcEvent*) {
    setCurrent(r, r->dflt, 0);
}

static void butnRowNext(vcButnRow* r, vcEvent*) {
    step(r, 1);
}

static void butnRowPrev(vcButnRow* r, vcEvent*) {
    step(r, -1);
}

// "fire": the window's default action, i.e. the current button.
static void butnRowFire(vcButnRow* r, vcEvent* event) {
    vcWindow* w = vcRegionWindow(r->region);
    if (w != nullptr) vcWinDefaultAction(w, event);
}

static const vscmCallbackRec butnRowCallbacks[] = {
    {vcScriptFn<butnRowCreate>, "_Create", vcButnRowVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<butnRowGet>, "Get", vcRegionVT, 2, {vcRegionVT, qxUnsignedIntVT}},
    {vcScriptFn<butnRowGetDefault>, "GetDefault", vcRegionVT, 1, {vcRegionVT}},
    {vcScriptFn<butnRowClose>, "_Close", qxVoidVT, 1, {vcButnRowVT}},
    {vcScriptFn<butnRowReframe>, "_Reframe", qxVoidVT, 2, {vcButnRowVT, vcEventVT}},
    {vcScriptFn<butnRowShowFocus>, "_ShowFocus", qxTrueFalseVT, 2, {vcButnRowVT, vcEventVT}},
    {vcScriptFn<butnRowUnshowFocus>, "_UnshowFocus", qxTrueFalseVT, 2, {vcButnRowVT, vcEventVT}},
    {vcScriptFn<butnRowFocusOut>, "_FocusOut", qxVoidVT, 2, {vcButnRowVT, vcEventVT}},
    {vcScriptFn<butnRowNext>, "NextControl", qxVoidVT, 2, {vcButnRowVT, vcEventVT}},
    {vcScriptFn<butnRowPrev>, "PrevControl", qxVoidVT, 2, {vcButnRowVT, vcEventVT}},
    {vcScriptFn<butnRowFire>, "fire", qxVoidVT, 2, {vcButnRowVT, vcEventVT}},
};

static const vcWidgetType butnRowTypes[] = {{vcButnRowVT, 1}};

static const vcWidgetModule butnRowModule = {"vcButnRow", vcButnRowVT, &vcButnRowFacV, 1,
                                             nullptr, nullptr, butnRowCallbacks, butnRowTypes,
                                             {}};

/*
 * vcButnRowInit --
 *     Makes the facility "vcButnRow" with its script file and callbacks,
 *     and reads once whether the run has the Motif look.
 */
void vcButnRowInit() {
    vcWidgetInit(&butnRowModule);
    motifLabels = vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
}
