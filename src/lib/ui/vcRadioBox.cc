// vcRadioBox.cc -- radio boxes: building the column of toggles, picking a
// choice, choosing by value, the focus mark, and the editor registration
// for parameters of any script value.

#include "vcRadioBox.h"

#include "vcDialog.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcToggleButton.h"
#include "vcWidget.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgRect.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmPrint.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxMem.h"
#include "qxStr.h"

#include <cstdarg>
#include <string>
#include <vector>

static const qxTypePtrOps radioOps = VC_WIDGET_PRINT(vcRadioBox, region);
constinit qxTypespec vcRadioBoxTS = {"vcRadioBoxVT", &qxPointerNoAllocTB, &radioOps, 1};

vcFacility* vcRadioBoxFacV;

enum { BASE = 17 };

static void radioFree(vcRadioBox* b) {
    for (int i = 0; i < b->count; i++) {
        vcRadioBoxChoice* c = b->choices[i];
        if (b->valuesProtected) vscmGcUnsave(&c->value);
        qxMemFlFree(c, sizeof(vcRadioBoxChoice));
    }
    qxMemFree(b->choices);
    vcNotifyDestroy(b->change);
    vscmTypespecDestroy(b, vcRadioBoxVT);
    qxMemFlFree(b, sizeof(vcRadioBox));
}

/*
 * ----------------------------------------------------------------------
 * The focus mark and picking
 * ----------------------------------------------------------------------
 */

// The context of a box that has been laid out, or null.
static vgDContext* drawable(vcRadioBox* b) {
    if (b->region == nullptr || vcRegionDestroyed(b->region) ||
        !vcRegionHasBeenReframed(b->region)) {
        return nullptr;
    }
    return vcRegionGC(b->region);
}

// Draws the focus frame around choice i, clipped to its toggle's area
// widened by 2 pixels left and right.
static void frameChoice(vgDContext* c, vcRadioBox* b, int i) {
    if (i < 0 || i >= b->count) return;
    vgRect r = *vcRegionArea(b->choices[i]->toggle);
    vgInsetRect(&r, -2, 0);
    vgRect old;
    vgDClip(c, &r, &old);
    vcRegionFocusCursorRender(c, &r);
    vgDClip(c, &old, nullptr);
}

/*
 * moveFocus --
 *     Erases the focus mark (in Base), moves it to choice i and draws it
 *     when the box wants a focus frame.
 */
static void moveFocus(vcRadioBox* b, int i) {
    vgDContext* c = drawable(b);
    if (c != nullptr) {
        int old = vgDColor(c, BASE);
        frameChoice(c, b, b->focus);
        vgDColor(c, old);
    }
    b->focus = i;
    if (c != nullptr && vcRegionShouldShowFocusCursor(b->region)) frameChoice(c, b, i);
}

static void redrawIfLaidOut(vcRegion* toggle) {
    if (!vcRegionDestroyed(toggle) && vcRegionHasBeenReframed(toggle)) {
        vcRegionRefresh(toggle, vcRegionArea(toggle));
    }
}

/*
 * pick --
 *     Makes choice ch the chosen one: the previous toggle goes off, this
 *     one on; with an event the change list hears of it; the focus mark
 *     moves to it.
 */
static void pick(vcRadioBoxChoice* ch, vcEvent* event) {
    vcRadioBox* b = ch->box;
    if (b->chosen >= 0 && b->chosen != ch->index) {
        vcRegion* previous = b->choices[b->chosen]->toggle;
        vcToggleButtonUnset(previous);
        redrawIfLaidOut(previous);
    }
    vcToggleButtonSet(ch->toggle);
    redrawIfLaidOut(ch->toggle);
    b->chosen = ch->index;
    if (event != nullptr) {
        qxWord e = reinterpret_cast<qxWord>(event), v = reinterpret_cast<qxWord>(ch->value);
        vcNotifyCall2(b->change, vcEventVT, &e, vscmVT, &v);
    }
    moveFocus(b, ch->index);
}

// vcRadioBox_Pick: a toggle of the box fired.
static void radioPick(qxWord data, qxWord event, qxWord, qxWord) {
    pick(reinterpret_cast<vcRadioBoxChoice*>(data), reinterpret_cast<vcEvent*>(event));
}

/*
 * chooseValue --
 *     Chooses the first choice whose value is equal to value.
 * Side effects:
 *     1352 (the value printed) when none is; the box keeps its state.
 */
static void chooseValue(vcRadioBox* b, vscmSexp value, vcEvent* event) {
    for (int i = 0; i < b->count; i++) {
        if (vscmEqual(b->choices[i]->value, value) != vscmFalse()) {
            pick(b->choices[i], event);
            return;
        }
    }
    qxExThrowBuild(qxExFailed, qxErrLocationRoutine("vcRadioBoxSet"), VCORE_MSG_FILE,
                   VCORE_RADIO_NO_CHOICE, vscmSexpToString(value));
}

/*
 * ----------------------------------------------------------------------
 * Building
 * ----------------------------------------------------------------------
 */

/*
 * build --
 *     The record and the table "N_bigtable" of one toggle "N_radio" per
 *     choice; the values become collector roots.  The table is returned
 *     in *table (reference count 0).
 */
static vcRadioBox* build(const char* name, int count, const std::vector<std::string>& labels,
                         const std::vector<vscmSexp>& values, vcRegion** table) {
    auto* b = static_cast<vcRadioBox*>(qxMemFlAlloc(sizeof(vcRadioBox), "vcRadioBox"));
    *b = vcRadioBox{};
    b->chosen = -1;
    b->change = vcNotifyCreate();
    b->choices = static_cast<vcRadioBoxChoice**>(
        qxMemMalloc(sizeof(vcRadioBoxChoice*) * size_t(count > 0 ? count : 1), "vcRadioBox"));
    std::string base = name;
    *table = vcTableCreate((base + "_bigtable").c_str(), count, 1);
    std::string toggleName = base + "_radio";
    for (int i = 0; i < count; i++) {
        auto* ch = static_cast<vcRadioBoxChoice*>(qxMemFlAlloc(sizeof(vcRadioBoxChoice), "ButtonT"));
        *ch = vcRadioBoxChoice{nullptr, values[size_t(i)], i, b};
        vscmGcSave(&ch->value);
        b->choices[i] = ch;
        b->count = i + 1;
        ch->toggle = vcToggleButtonCreate(toggleName.c_str(), vcToggleButtonStyleRadio, radioPick,
                                          reinterpret_cast<qxWord>(ch), labels[size_t(i)].c_str());
        vcRegionFocusInhibit(ch->toggle);
        vcRegionAlign(ch->toggle, vgAlignLowerLeft);
        vcTableAdd(*table, ch->toggle);
    }
    b->valuesProtected = 1;
    for (int i = 0; i < count; i++) vcTableRow(*table, i, vcTableInvisible, 0, 0, 0, vgAlignLowerLeft);
    vcTableCol(*table, 0, vcTableInvisible, 0, 0, 0, vgAlignLowerLeft);
    vcRegionAlign(*table, vgAlignLowerLeft);
    return b;
}

// A box region built directly from labels and values.
static vcRegion* createDirect(const char* name, const std::vector<std::string>& labels,
                              const std::vector<vscmSexp>& values) {
    vcRegion* table = nullptr;
    vcRadioBox* b = build(name, int(labels.size()), labels, values, &table);
    qxWord word = reinterpret_cast<qxWord>(b);
    b->region = vcRegionAlloc(name, vcRadioBoxFacV, &word, 0);
    vcRegionAddChild(b->region, table);
    return b->region;
}

/*
 * vcRadioBoxCreate1 --
 *     A box of count choices from native values (each copied into a
 *     script value); nothing is chosen.
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcRadioBoxCreate1(const char* name, int count, const char* const* labels,
                            qxTypespec* const* types, qxWord* const* values) {
    std::vector<std::string> l;
    std::vector<vscmSexp> v;
    vscmGcVar hold;
    for (int i = 0; i < count; i++) {
        l.emplace_back(labels[i] != nullptr ? labels[i] : "");
        v.push_back(nullptr);
    }
    // The values are made one by one and rooted at once through the
    // choices; until then each new one is held by a guard.
    for (int i = 0; i < count; i++) {
        hold.v = vscmTypespecConsCopy(types[i], values[i]);
        v[size_t(i)] = hold.v;
        if (i + 1 < count) vscmGcSave(&v[size_t(i)]);
    }
    vcRegion* region = createDirect(name, l, v);
    for (int i = 0; i + 1 < count; i++) vscmGcUnsave(&v[size_t(i)]);
    return region;
}

/*
 * vcRadioBoxCreate --
 *     As vcRadioBoxCreate1, from triples of (label, typespec, pointer to
 *     value) ended by a null label.
 */
vcRegion* vcRadioBoxCreate(const char* name, ...) {
    std::vector<const char*> labels;
    std::vector<qxTypespec*> types;
    std::vector<qxWord*> values;
    va_list args;
    va_start(args, name);
    while (const char* label = va_arg(args, const char*)) {
        labels.push_back(label);
        types.push_back(va_arg(args, qxTypespec*));
        values.push_back(va_arg(args, qxWord*));
    }
    va_end(args);
    return vcRadioBoxCreate1(name, int(labels.size()), labels.data(), types.data(), values.data());
}

/*
 * radioCreate ("_Create") --
 *     A box from the region's "data" preference, a list of (label value)
 *     lists, choosing the creation value when it is not nil.
 * Side effects:
 *     2361 for a choice that is no list or whose label is no string; 2362
 *     reported for a nil value; 1352 for a creation value no choice has.
 *     On a failure the region creation that called us destroys the
 *     region with its table.
 */
static vcRadioBox* radioCreate(vscmSexp value, vcRegion* region) {
    vscmGcVar data(reinterpret_cast<vscmSexp>(vcRegionPrefGet(region, "data", nullptr)));
    vscmGcVar initial(value);
    vcRegionPrefClear(region);
    std::vector<std::string> labels;
    std::vector<vscmSexp> values;
    for (vscmSexp d = data.v; vscmIsPair(d); d = vscmCdr(d)) {
        vscmSexp item = vscmCar(d);
        vscmSexp label = vscmIsPair(item) ? vscmCar(item) : nullptr;
        if (!vscmIsPair(item) || !vscmIsTbType(label, &qxStringTB)) {
            qxExThrowBuild(qxExFailed, qxErrLocationRoutine("_Create"), VCORE_MSG_FILE,
                           VCORE_RADIO_LABEL, vcRegionName(region));
        }
        qxWord text = 0;
        vscmGetTypespec(label, &text);
        labels.emplace_back(text != 0 ? reinterpret_cast<const char*>(text) : "");
        vscmSexp rest = vscmCdr(item);
        values.push_back(vscmIsPair(rest) ? vscmCar(rest) : nullptr);
        if (values.back() == nullptr) {
            vcErrReportBuild(nullptr, nullptr, nullptr, VCORE_MSG_FILE, VCORE_RADIO_NIL_VALUE,
                             labels.back().c_str());
        }
    }
    // Nothing allocates cells from here on until the values are rooted.
    vcRegion* table = nullptr;
    vcRadioBox* b = build(vcRegionName(region), int(labels.size()), labels, values, &table);
    b->region = region;
    vcRegionAddChild(region, table);
    if (initial.v != nullptr) {
        qxExTry(qxExAll, [&] {
            chooseValue(b, initial.v, nullptr);
            b->focus = b->chosen >= 0 ? b->chosen : 0;
        }, [&] {
            long tag = qxExTagV;
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            radioFree(b);
            qxExThrow(tag, error);
        });
    }
    return b;
}

static void radioDestroy(vcRadioBox* b) {
    radioFree(b);
}

// "_Get": the chosen value; 2360 with nothing chosen.
static vscmSexp radioGet(vcRadioBox* b, vcRegion* region, qxTypespec*) {
    if (b->chosen < 0 || b->chosen >= b->count) {
        qxExThrowBuild(qxExFailed, qxErrLocationRoutine("_Get"), VCORE_MSG_FILE,
                       VCORE_RADIO_NOTHING_CHOSEN, vcRegionName(region));
    }
    return b->choices[b->chosen]->value;
}

// "Set": chooses by value without notifying.
static void radioSet(vcRegion* region, vscmSexp value) {
    vscmGcVar hold(value);
    chooseValue(vcWidgetData<vcRadioBox>(region, vcRadioBoxVT), hold.v, nullptr);
}

/*
 * vcRadioBoxSet --
 *     Chooses the choice equal to a native value, without notifying.
 * Side effects:
 *     1341 for a region of another type; 1352 when no choice has it.
 */
void vcRadioBoxSet(vcRegion* region, qxTypespec* ts, qxWord* value) {
    vcRadioBox* b = vcWidgetData<vcRadioBox>(region, vcRadioBoxVT);
    vscmGcVar hold(vscmTypespecConsCopy(ts, value));
    chooseValue(b, hold.v, nullptr);
}

void vcRadioBoxNotifyOnChange(vcRegion* region,
                              void (*fn)(qxWord data, qxWord v1, qxWord v2, qxWord v3),
                              qxWord data) {
    vcNotifyAddPair(vcWidgetData<vcRadioBox>(region, vcRadioBoxVT)->change, fn, data);
}

static void radioNotifyOnChange(vcRegion* region, vscmSexp proc) {
    vcNotifyAddKestrel(vcWidgetData<vcRadioBox>(region, vcRadioBoxVT)->change, proc);
}

static long radioShowFocus(vcRadioBox* b, vcEvent*) {
    vgDContext* c = drawable(b);
    if (c != nullptr) frameChoice(c, b, b->focus);
    return 1;
}

static long radioUnshowFocus(vcRadioBox* b, vcEvent*) {
    vgDContext* c = drawable(b);
    if (c != nullptr) {
        int old = vgDColor(c, BASE);
        frameChoice(c, b, b->focus);
        vgDColor(c, old);
    }
    return 1;
}

// "moveup", "movedown": the focus mark to the previous or next choice,
// round the ends; an empty box has no mark to move.
static void radioMoveUp(vcRadioBox* b, vcEvent*) {
    if (b->count <= 0) return;
    moveFocus(b, (b->focus <= 0 || b->focus > b->count ? b->count : b->focus) - 1);
}

static void radioMoveDown(vcRadioBox* b, vcEvent*) {
    if (b->count <= 0) return;
    moveFocus(b, b->focus + 1 >= b->count || b->focus < 0 ? 0 : b->focus + 1);
}

// "fire": chooses the focused choice's value (the first equal one) and
// notifies; an empty box does nothing.
static void radioFire(vcRadioBox* b, vcEvent* event) {
    if (b->focus < 0 || b->focus >= b->count) return;
    chooseValue(b, b->choices[b->focus]->value, event);
}

static void subscribe(vcRegion* region, vcDialogChangeFn fn, qxWord data) {
    vcRadioBoxNotifyOnChange(region, fn, data);
}

static const vscmCallbackRec radioCallbacks[] = {
    {vcScriptFn<radioCreate>, "_Create", vcRadioBoxVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<radioDestroy>, "_Destroy", qxVoidVT, 1, {vcRadioBoxVT}},
    {vcScriptFn<radioGet>, "_Get", vscmVT, 3, {vcRadioBoxVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<radioSet>, "Set", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<radioShowFocus>, "_ShowFocus", qxTrueFalseVT, 2, {vcRadioBoxVT, vcEventVT}},
    {vcScriptFn<radioUnshowFocus>, "_UnshowFocus", qxTrueFalseVT, 2, {vcRadioBoxVT, vcEventVT}},
    {vcScriptFn<radioNotifyOnChange>, "NotifyOnChange", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<radioMoveUp>, "moveup", qxVoidVT, 2, {vcRadioBoxVT, vcEventVT}},
    {vcScriptFn<radioMoveDown>, "movedown", qxVoidVT, 2, {vcRadioBoxVT, vcEventVT}},
    {vcScriptFn<radioFire>, "fire", qxVoidVT, 2, {vcRadioBoxVT, vcEventVT}},
};

static const vcWidgetType radioTypes[] = {{vcRadioBoxVT, 1}};

static const qxPrefRow radioPrefs[] = {
    {"data", vscmVT, 0, VCORE_HELP_2358},
};

static const vcWidgetModule radioModule = {"vcRadioBox", vcRadioBoxVT, &vcRadioBoxFacV, 1,
                                           nullptr, nullptr, radioCallbacks, radioTypes,
                                           radioPrefs};

/*
 * vcRadioBoxInit --
 *     Makes the facility "vcRadioBox" and makes it the dialogs' editor of
 *     script values, showing nothing chosen for a parameter without
 *     default.
 */
void vcRadioBoxInit() {
    vcWidgetInit(&radioModule);
    static qxWord noDefault = 0;
    vcDialogRegisterNoDefault(vcRadioBoxFacV, vscmVT, &noDefault, subscribe);
}
