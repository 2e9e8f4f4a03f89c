// vcToggleButton.cc -- toggle buttons: the record, its size, the check
// box, Motif box and diamond, arming and firing, and the editor
// registrations for boolean parameters.

#include "vcToggleButton.h"

#include "vcCmd.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmNum.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"

static const qxTypePtrOps toggleOps = VC_WIDGET_PRINT(vcToggleButton, region);
constinit qxTypespec vcToggleButtonTS = {"vcToggleButtonVT", &qxPointerNoAllocTB, &toggleOps, 1};

static const char* const styleNames[] = {"toggle", "radio"};
static const qxTypeEnumParams styleParams = {2, styleNames};
constinit qxTypespec vcToggleButtonStyleTS = {"vcToggleButtonStyleVT", &qxEnumTB, &styleParams, 1};

vcFacility* vcToggleButtonFacV;

// Colour indices.
enum { HIGHLIGHT = 16, BASE = 17, SHADOWED = 19, FOREGROUND = 21 };

static int on(const vcToggleButton* t) {
    return (t->flags & vcToggleButtonOn) != 0;
}
static int armed(const vcToggleButton* t) {
    return (t->flags & vcToggleButtonArmed) != 0;
}
static void setFlag(vcToggleButton* t, uint8_t bit, int value) {
    t->flags = value ? uint8_t(t->flags | bit) : uint8_t(t->flags & ~bit);
}

static vcToggleButton* toggleAlloc() {
    auto* t = static_cast<vcToggleButton*>(qxMemFlAlloc(sizeof(vcToggleButton), "vcToggleButton"));
    *t = vcToggleButton{};
    t->change = vcNotifyCreate();
    t->change1 = vcNotifyCreate();
    return t;
}

static void toggleFree(vcToggleButton* t) {
    qxStrFree(t->label);
    vcNotifyDestroy(t->change);
    vcNotifyDestroy(t->change1);
    vscmTypespecDestroy(t, vcToggleButtonVT);
    qxMemFlFree(t, sizeof(vcToggleButton));
}

/*
 * vcToggleButtonCreate --
 *     A toggle region, off and not armed, whose change list holds fn with
 *     its data (qxDummyProc: none).
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcToggleButtonCreate(const char* name,          // the region's name
                               int style,                 // vcToggleButtonStyleToggle or ...Radio
                               vcToggleButtonProc fn,     // change function, or qxDummyProc
                               qxWord data,               // its data
                               const char* label)         // the label, copied
{
    vcToggleButton* t = toggleAlloc();
    t->style = style == vcToggleButtonStyleRadio ? vcToggleButtonStyleRadio : vcToggleButtonStyleToggle;
    vcNotifyAddPair(t->change, reinterpret_cast<vcNotifyProc>(fn), data);
    t->label = qxStrCpy(label != nullptr ? label : "");
    qxWord word = reinterpret_cast<qxWord>(t);
    t->region = vcRegionAlloc(name, vcToggleButtonFacV, &word, 0);
    return t->region;
}

void vcToggleButtonSet(vcRegion* region) {
    setFlag(vcWidgetData<vcToggleButton>(region, vcToggleButtonVT), vcToggleButtonOn, 1);
}

void vcToggleButtonUnset(vcRegion* region) {
    setFlag(vcWidgetData<vcToggleButton>(region, vcToggleButtonVT), vcToggleButtonOn, 0);
}

void vcToggleButtonToggle(vcRegion* region) {
    vcToggleButton* t = vcWidgetData<vcToggleButton>(region, vcToggleButtonVT);
    setFlag(t, vcToggleButtonOn, !on(t));
}

// The value of a toggle region: 1 on, 0 off.
int vcToggleButtonValue(vcRegion* region) {
    return on(vcWidgetData<vcToggleButton>(region, vcToggleButtonVT));
}

/*
 * toggleCreate ("_Create") --
 *     A record from a boolean creation value (else 4015 of the
 *     interpreter; the region creation that called us destroys the
 *     region), then "action", "label" and "style" of the region, whose
 *     own preferences are cleared.
 */
static vcToggleButton* toggleCreate(vscmSexp value, vcRegion* region) {
    vcToggleButton* t = toggleAlloc();
    t->region = region;
    qxExTry(qxExAll, [&] { setFlag(t, vcToggleButtonOn, vscmBool2Int(value) != 0); }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        toggleFree(t);
        qxExThrow(tag, error);
    });
    auto action = reinterpret_cast<vscmSexp>(vcRegionPrefGet(region, "action", nullptr));
    if (action != nullptr) vcNotifyAddKestrel(t->change, action);
    const char* label = reinterpret_cast<const char*>(vcRegionPrefGet(region, "label", nullptr));
    t->label = qxStrCpy(label != nullptr ? label : "");
    t->style = long(vcRegionPrefGet(region, "style", nullptr)) == vcToggleButtonStyleRadio
                   ? vcToggleButtonStyleRadio : vcToggleButtonStyleToggle;
    vcRegionPrefClear(region);
    return t;
}

static void toggleDestroy(vcToggleButton* t) {
    toggleFree(t);
}

static int motif(vcRegion* region) {
    vcWindow* w = vcRegionWindow(region);
    vcBrastile* shell = w != nullptr ? vcWinBrastile(w) : nullptr;
    if (shell == nullptr) shell = vcBrastileV;
    return shell != nullptr && vcZbUI(shell) == vcUiMotif;
}

/*
 * drawBox --
 *     The box centred on (cx, cy): its face, then the left and top edges
 *     and the right and bottom edges, lit or shadowed as pressed says.
 */
static void drawBox(vgDContext* c, int cx, int cy, int pressed, int isMotif) {
    int n = isMotif ? 3 : 2, d = isMotif ? 0 : 1;
    int old = vgDColor(c, pressed && isMotif ? FOREGROUND : BASE);
    vgRect face = {cx - 3 - d, cy - 3 - d, cx + 3 + d, cy + 3 + d};
    vgDFillRect(c, &face);
    vgDColor(c, pressed ? SHADOWED : HIGHLIGHT);
    for (int k = 1; k <= n; k++) {
        vgDLine(c, cx - 6 + k, cy - 5, cx - 6 + k, cy + 5);
        vgDLine(c, cx - 5, cy + 6 - k, cx + 5, cy + 6 - k);
    }
    vgDColor(c, pressed ? HIGHLIGHT : SHADOWED);
    for (int k = 1; k <= n; k++) {
        vgDLine(c, cx + 6 - k, cy - 5, cx + 6 - k, cy + 5 - k);
        vgDLine(c, cx - 5 + k, cy - 6 + k, cx + 5, cy - 6 + k);
    }
    vgDColor(c, old);
}

// The Motif diamond centred on (cx, cy).
static void drawDiamond(vgDContext* c, int cx, int cy, int pressed) {
    int old = vgDColor(c, pressed ? FOREGROUND : BASE);
    for (int k = 1; k <= 3; k++) {
        vgDLine(c, cx - 3 + k, cy + k, cx - 3 + k, cy - k);
        vgDLine(c, cx + 3 - k, cy + k, cx + 3 - k, cy - k);
    }
    vgDColor(c, pressed ? SHADOWED : HIGHLIGHT);
    for (int k = 1; k <= 3; k++) {
        vgDLine(c, cx - 6 + k, cy, cx, cy + 6 - k);
        vgDLine(c, cx + 5 - k, cy + 1, cx, cy + 6 - k);
    }
    vgDColor(c, pressed ? HIGHLIGHT : SHADOWED);
    for (int k = 1; k <= 3; k++) {
        vgDLine(c, cx - 5 + k, cy - 1, cx, cy - 6 + k);
        vgDLine(c, cx + 6 - k, cy, cx, cy - 6 + k);
    }
    vgDColor(c, old);
}

// The check mark: 14 vertical strokes from the box's lower left, in colour.
static void drawCheck(vgDContext* c, int cx, int cy, int colour) {
    static const int spans[14][2] = {{5, 5}, {4, 6}, {3, 7}, {2, 6}, {1, 5}, {0, 4}, {1, 6},
                                     {3, 7}, {5, 8}, {7, 9}, {9, 10}, {10, 11}, {11, 11}, {12, 12}};
    int old = vgDColor(c, colour);
    for (int k = 0; k < 14; k++) {
        vgDLine(c, cx - 4 + k, cy - 4 + spans[k][0], cx - 4 + k, cy - 4 + spans[k][1]);
    }
    vgDColor(c, old);
}

/*
 * toggleRefresh ("_Refresh") --
 *     Draws the box (or diamond, or check box with its mark) 8 pixels in
 *     from the left, and the label from x1 + 23 centred on y1 + 8.
 */
static void toggleRefresh(vcToggleButton* t, vcEvent*) {
    vcRegion* region = t->region;
    if (region == nullptr || vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    const vgRect* a = vcRegionArea(region);
    int cx = a->x1 + 8, cy = int(a->y1 + (int64_t(a->y2) - a->y1) / 2);
    int isMotif = motif(region);
    if (!isMotif) {
        if (!on(t)) drawCheck(c, cx, cy, BASE);
        drawBox(c, cx, cy, armed(t), 0);
        if (on(t)) drawCheck(c, cx, cy, FOREGROUND);
    } else if (t->style == vcToggleButtonStyleToggle) {
        drawBox(c, cx, cy, on(t) != armed(t), 1);
    } else {
        drawDiamond(c, cx, cy, on(t) || armed(t));
    }
    if (t->label[0] != '\0') {
        vgRect e;
        vgDTextExtents(c, t->label, a->x1 + 23, a->y1 + 8, &e);
        int h = e.y2 - e.y1 + 1;
        vgDDrawText(c, t->label, a->x1 + 23, a->y1 + 8 - h / 2);
    }
}

/*
 * toggleSize ("_Size") --
 *     Fixed: the label's width in display font 2 (-8 for no label) plus
 *     23, by 17.
 */
static void toggleSize(vcToggleButton* t, vgSize* size, vcRegion*, vcBrastile* shell) {
    int w = -8, h = 0;
    if (t->label[0] != '\0' && shell != nullptr && shell->display != nullptr) {
        vgDTextSize(shell->display, 2, t->label, &w, &h);
    }
    size->minWidth = size->idealWidth = size->maxWidth = w + 23;
    size->minHeight = size->idealHeight = size->maxHeight = 17;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet | vgSizeMinWidthSet |
                 vgSizeMinHeightSet | vgSizeMaxWidthSet | vgSizeMaxHeightSet;
}

static vscmSexp toggleGet(vcToggleButton* t, vcRegion*, qxTypespec*) {
    return vscmBool(on(t));
}

static vscmSexp toggleInside(vcToggleButton* t, long x, long y) {
    return vscmBool(vgXYInRect(int32_t(x), int32_t(y), vcRegionArea(t->region)));
}

static void redrawNow(vcToggleButton* t) {
    if (!vcRegionDestroyed(t->region)) vcRegionRefresh(t->region, vcRegionArea(t->region));
}

static void toggleArm(vcToggleButton* t, vcEvent*) {
    setFlag(t, vcToggleButtonArmed, 1);
    redrawNow(t);
}

static void toggleDisarm(vcToggleButton* t, vcEvent*) {
    setFlag(t, vcToggleButtonArmed, 0);
    redrawNow(t);
}

/*
 * toggleFire ("fire") --
 *     Changes the value (flips, or turns a radio-style toggle on), redraws
 *     at once and calls both change lists.
 */
static void toggleFire(vcToggleButton* t, vcEvent* event) {
    setFlag(t, vcToggleButtonArmed, 0);
    setFlag(t, vcToggleButtonOn, t->style == vcToggleButtonStyleToggle ? !on(t) : 1);
    redrawNow(t);
    qxWord e = reinterpret_cast<qxWord>(event), v = qxWord(on(t));
    vcNotifyCall2(t->change, vcEventVT, &e, qxTrueFalseVT, &v);
    vcNotifyCall1(t->change1, vcEventVT, &e);
}

static void toggleCallOnChange(vcRegion* region, vscmSexp proc) {
    vcNotifyAddKestrel(vcWidgetData<vcToggleButton>(region, vcToggleButtonVT)->change1, proc);
}

// "_Set": the value from a dialog; the redraw is queued.
static void toggleSetValue(vcToggleButton* t, long value) {
    setFlag(t, vcToggleButtonOn, value != 0);
    if (!vcRegionDestroyed(t->region)) vcRegionQueueForRefresh(t->region);
}

static const vscmCallbackRec toggleCallbacks[] = {
    {vcScriptFn<toggleCreate>, "_Create", vcToggleButtonVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<toggleDestroy>, "_Destroy", qxVoidVT, 1, {vcToggleButtonVT}},
    {vcScriptFn<toggleRefresh>, "_Refresh", qxVoidVT, 2, {vcToggleButtonVT, vcEventVT}},
    {vcScriptFn<toggleSize>, "_Size", qxVoidVT, 4,
     {vcToggleButtonVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<toggleGet>, "_Get", vscmVT, 3, {vcToggleButtonVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<toggleInside>, "inside", vscmVT, 3, {vcToggleButtonVT, qxIntVT, qxIntVT}},
    {vcScriptFn<toggleArm>, "arm", qxVoidVT, 2, {vcToggleButtonVT, vcEventVT}},
    {vcScriptFn<toggleFire>, "fire", qxVoidVT, 2, {vcToggleButtonVT, vcEventVT}},
    {vcScriptFn<toggleDisarm>, "disarm", qxVoidVT, 2, {vcToggleButtonVT, vcEventVT}},
    {vcScriptFn<vcToggleButtonSet>, "Set", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcToggleButtonUnset>, "Unset", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcToggleButtonToggle>, "Toggle", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<toggleCallOnChange>, "CallOnChange", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<toggleSetValue>, "_Set", qxVoidVT, 2, {vcToggleButtonVT, qxTrueFalseVT}},
};

static const vcWidgetType toggleTypes[] = {{vcToggleButtonVT, 1}, {vcToggleButtonStyleVT, 1}};

static const qxPrefRow togglePrefs[] = {
    {"label", qxStringVT, reinterpret_cast<qxWord>(""), VCORE_HELP_2359},
    {"style", vcToggleButtonStyleVT, vcToggleButtonStyleToggle, VCORE_HELP_2363},
    {"action", vscmVT, 0, VCORE_HELP_2364},
};

static const vcWidgetModule toggleModule = {"vcToggleButton", vcToggleButtonVT,
                                            &vcToggleButtonFacV, 1, nullptr, nullptr,
                                            toggleCallbacks, toggleTypes, togglePrefs};

/*
 * vcToggleButtonInit --
 *     Makes the facility "vcToggleButton" and makes it the editor of
 *     true/false, on/off and yes/no parameters.
 */
void vcToggleButtonInit() {
    vcWidgetInit(&toggleModule);
    vcCmdRegisterFacility(qxTrueFalseVT, vcToggleButtonFacV);
    vcCmdRegisterFacility(qxOnOffVT, vcToggleButtonFacV);
    vcCmdRegisterFacility(qxYesNoVT, vcToggleButtonFacV);
}
