// vcLabel.cc -- labels: the text, its size in the region's font, drawing
// centred, and text buttons.

#include "vcLabel.h"

#include "vcBorder.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmGc.h"
#include "vscmPrim.h"

#include "qxStr.h"

vcFacility* vcLabelFacV;

/*
 * vcLabelCreate --
 *     A label region with a copy of the text.
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcLabelCreate(const char* name,   // the region's name
                        const char* text)   // copied
{
    qxWord data = reinterpret_cast<qxWord>(qxStrCpy(text != nullptr ? text : ""));
    return vcRegionAlloc(name, vcLabelFacV, &data, 1);
}

/*
 * textButton --
 *     A label in a border in a push button, all of one name; the border
 *     shows the pressed look.
 * Results:
 *     The button region, reference count 0.
 */
static vcRegion* textButton(const char* name, const char* label, vcButtonFireProc fire,
                            qxWord data, int flags) {
    qxWord text = reinterpret_cast<qxWord>(label != nullptr ? label : "");
    vcRegion* labelRegion = vcRegionCreate1(name, vcLabelFacV, qxStringVT, &text, nullptr);
    vcRegion* border = vcBorderCreate(name, labelRegion);
    vcRegion* button = vcButtonCreate(name, fire, data, flags);
    vcRegionAddChild(button, border);
    vcButtonHighlightRegion(button, border);
    return button;
}

/*
 * vcLabelButtonCreate --
 *     A text button running a native fire procedure.
 * Results:
 *     The button region, reference count 0.
 */
vcRegion* vcLabelButtonCreate(const char* name,         // the regions' name
                              const char* label,        // the text shown
                              vcButtonFireProc fire,    // the fire procedure
                              qxWord data,              // its data
                              int flags)                // vcButtonCreate's flags
{
    return textButton(name, label, fire, data, flags);
}

// "ButtonCreate": a text button running a script procedure, with the
// preference list applied to the button; one reference for the script.
static vcRegion* labelButtonCreate(const char* name, const char* label, vscmSexp proc,
                                   vscmSexp prefs) {
    vscmGcGuard guard(&prefs);
    vcRegion* button =
        textButton(name, label, vcButtonCallKestrel, reinterpret_cast<qxWord>(proc), 0);
    vcRegionCopy(button);
    if (prefs != nullptr) vcRegionPrefSet(button, prefs);
    return button;
}

// "Create": a label region; one reference for the script.
static vcRegion* labelScriptCreate(const char* name, const char* text) {
    return vcRegionCopy(vcLabelCreate(name, text));
}

static void labelClose(const char* text) {
    qxStrFree(const_cast<char*>(text));
}

static const char* labelCreate(const char* text, vcRegion*) {
    return qxStrCpy(text != nullptr ? text : "");
}

static const char* labelGet(const char* text, vcRegion*, qxTypespec*) {
    return qxStrCpy(text);
}

/*
 * labelRefresh ("_Refresh") --
 *     Erases the event rectangle and draws the whole text centred on the
 *     area's centre.
 */
static void labelRefresh(const char* text, vcEvent* event) {
    vcRegion* region = vcEventRegion(event);
    if (region == nullptr || vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    vgDEraseRect(c, vcEventRect(event));
    vgDFont(c, vcRegionGetFont(region));
    const vgRect* a = vcRegionArea(region);
    int cx = int((int64_t(a->x1) + a->x2) / 2), cy = int((int64_t(a->y1) + a->y2) / 2);
    vgRect e;
    vgDTextExtents(c, text, cx, cy, &e);
    int w = e.x2 - e.x1 + 1, h = e.y2 - e.y1 + 1;
    vgDDrawText(c, text, cx - w / 2, cy - h / 2);
}

// "_Size": the text's size in the region's font.
static void labelSize(const char* text, vgSize* size, vcRegion* region, vcBrastile* shell) {
    if (shell == nullptr || shell->display == nullptr) return;
    int w = 0, h = 0;
    vgDTextSize(shell->display, vcRegionGetFont(region), text, &w, &h);
    size->idealWidth = w;
    size->idealHeight = h;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet;
}

static const vscmCallbackRec labelCallbacks[] = {
    {vcScriptFn<labelClose>, "_Close", qxVoidVT, 1, {qxStringVT}},
    {vcScriptFn<labelCreate>, "_Create", qxStringVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<labelGet>, "_Get", qxStringVT, 3, {qxStringVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<labelRefresh>, "_Refresh", qxVoidVT, 2, {qxStringVT, vcEventVT}},
    {vcScriptFn<labelSize>, "_Size", qxVoidVT, 4, {qxStringVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<labelButtonCreate>, "ButtonCreate", vcRegionVT, 4,
     {qxStringVT, qxStringVT, vscmVT, vscmVT}},
    {vcScriptFn<labelScriptCreate>, "Create", vcRegionVT, 2, {qxStringVT, qxStringVT}},
};

static const vcWidgetModule labelModule = {"vcLabel", qxStringVT, &vcLabelFacV, 0, nullptr,
                                           nullptr, labelCallbacks, {}, {}};

/*
 * vcLabelInit --
 *     Makes the facility "vcLabel" over qxStringVT and its callbacks.
 */
void vcLabelInit() {
    vcWidgetInit(&labelModule);
}
