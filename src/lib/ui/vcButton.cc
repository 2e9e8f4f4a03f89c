// vcButton.cc -- push buttons: arming on a press, firing on a release,
// auto-repeat, the 100 ms pause that lets a keyboard activation be seen,
// command buttons that find the data their command runs on, and the
// coordinate hooks through which presses are recorded in macros.

#include "vcButton.h"

#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcMac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgDDisplay.h"
#include "vgDTimer.h"
#include "vgRect.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "vsTimer.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"

#include <climits>
#include <cstdio>
#include <exception>

static const qxTypePtrOps buttonOps = VC_WIDGET_PRINT(vcButton, region);
constinit qxTypespec vcButtonTS = {"vcButtonVT", &qxPointerNoAllocTB, &buttonOps, 1};

vcFacility* vcButtonFacV;

// The pause between the released look and the action, in microseconds.
#define BUTTON_PAUSE 100000

/*
 * ----------------------------------------------------------------------
 * The record and its use count
 * ----------------------------------------------------------------------
 */

static int has(const vcButton* b, uint16_t bit) {
    return (b->flags & bit) != 0;
}

static void setBit(vcButton* b, uint16_t bit, int on) {
    b->flags = on ? uint16_t(b->flags | bit) : uint16_t(b->flags & ~bit);
}

// Makes a record: no option, perform_highlight set, the facility's repeat
// delta, use count 1 (the region's).
static vcButton* buttonAlloc(vcButtonFireProc fire, qxWord data) {
    auto* b = static_cast<vcButton*>(qxMemFlAlloc(sizeof(vcButton), "Button"));
    *b = vcButton{};
    b->fire = fire;
    b->fireData = data;
    b->flags = vcButtonPerformHighlight;
    b->repeatDelta = int32_t(qxPrefVal(vcFacPreferences(vcButtonFacV), "repeat_delta"));
    b->useCount = 1;
    return b;
}

// Takes hold of the fire data: a script procedure becomes a root at its
// field (free-list records never move), a command gets one reference.
static void holdFireData(vcButton* b) {
    if (b->fire == vcButtonCallKestrel) {
        vscmGcSave(reinterpret_cast<vscmSexp*>(&b->fireData));
    } else if (b->fire == vcButtonCallCmd) {
        vcCmdCopy(reinterpret_cast<vcCmd*>(b->fireData));
    }
}

static void buttonUse(vcButton* b) {
    b->useCount++;
}

/*
 * buttonRelease --
 *     Drops one use; the last releases the fire data and the help text
 *     and frees the record (script values of it read "<Deleted ...>").
 */
static void buttonRelease(vcButton* b) {
    if (--b->useCount > 0) return;
    if (b->fire == vcButtonCallKestrel) {
        vscm_GcRelease(reinterpret_cast<vscmSexp*>(&b->fireData));
    } else if (b->fire == vcButtonCallCmd) {
        vcCmdFree(reinterpret_cast<vcCmd*>(b->fireData));
    }
    qxStrFree(b->help);
    if (b->highlight != nullptr) vcRegionFree(b->highlight);
    vscmTypespecDestroy(b, vcButtonVT);
    qxMemFlFree(b, sizeof(vcButton));
}

// Holds one use of a record for a scope.
struct ButtonUse {
    vcButton* b;
    explicit ButtonUse(vcButton* button) : b(button) { buttonUse(b); }
    ~ButtonUse() { buttonRelease(b); }
    ButtonUse(const ButtonUse&) = delete;
    ButtonUse& operator=(const ButtonUse&) = delete;
};

/*
 * ----------------------------------------------------------------------
 * Preferences
 * ----------------------------------------------------------------------
 */

static void storeAutoRepeat(void* r, qxWord v) {
    setBit(static_cast<vcButton*>(r), vcButtonAutoRepeatBit, v != 0);
}
static void storeFireOnDown(void* r, qxWord v) {
    setBit(static_cast<vcButton*>(r), vcButtonFireOnDownBit, v != 0);
}
// Kept whole: a repeating timer of 0 ms would fire without pause, so the
// shortest delta is 1 ms.
static void storeRepeatDelta(void* r, qxWord v) {
    long ms = long(int32_t(v));
    static_cast<vcButton*>(r)->repeatDelta = int32_t(ms < 1 ? 1 : ms);
}
static void storeCloseWindow(void* r, qxWord v) {
    setBit(static_cast<vcButton*>(r), vcButtonCloseWindowBit, v != 0);
}
static void storeCloseWindowFirst(void* r, qxWord v) {
    setBit(static_cast<vcButton*>(r), vcButtonCloseWindowFirstBit, v != 0);
}
static void storePerformHighlight(void* r, qxWord v) {
    setBit(static_cast<vcButton*>(r), vcButtonPerformHighlight, v != 0);
}
static void storeHelp(void* r, qxWord v) {
    auto* b = static_cast<vcButton*>(r);
    qxStrFree(b->help);
    const char* text = reinterpret_cast<const char*>(v);
    b->help = text != nullptr && *text != '\0' ? qxStrCpy(text) : nullptr;
}

// The preferences a button keeps, in the order a reset reads them.
static const vcWidgetField buttonFields[] = {
    {"auto_repeat", storeAutoRepeat},
    {"fire_on_down", storeFireOnDown},
    {"repeat_delta", storeRepeatDelta},
    {"close_window", storeCloseWindow},
    {"close_window_first", storeCloseWindowFirst},
    {"perform_highlight", storePerformHighlight},
    {"help", storeHelp},
};

/*
 * ----------------------------------------------------------------------
 * Creation
 * ----------------------------------------------------------------------
 */

/*
 * vcButtonCreate --
 *     Makes a button region around a fire procedure without "_Create".
 * Results:
 *     The region, reference count 0.
 * Side effects:
 *     A script procedure is protected from the collector, a command gets
 *     a reference.  The region's "macro_on" is set to whether flag 0x08
 *     was given.
 */
vcRegion* vcButtonCreate(const char* name,         // the region's name
                         vcButtonFireProc fire,    // the fire procedure
                         qxWord data,              // its data
                         int flags)                // vcButtonAutoRepeat ...
{
    vcButton* b = buttonAlloc(fire, data);
    holdFireData(b);
    setBit(b, vcButtonAutoRepeatBit, flags & vcButtonAutoRepeat);
    setBit(b, vcButtonFireOnDownBit, flags & vcButtonFireOnDown);
    setBit(b, vcButtonCloseWindowBit, flags & vcButtonCloseWindow);
    setBit(b, vcButtonCloseWindowFirstBit, flags & vcButtonCloseWindowFirst);
    qxWord word = reinterpret_cast<qxWord>(b);
    vcRegion* region = vcRegionAlloc(name, vcButtonFacV, &word, 1);
    b->region = region;
    qxWord on = (flags & vcButtonMacro) ? 1 : 0;
    vscmGcVar value(vscmTypespecConsCopy(qxTrueFalseVT, &on));
    vscmGcVar prefs(vscmCons(vscmCons(vscmStringToSymbol("macro_on"), value), nullptr));
    vcRegionPrefSet(region, prefs);
    return region;
}

/*
 * buttonCreate ("_Create") --
 *     A button from a script value: a command makes a command button, any
 *     other value is taken as a procedure.  Then the region's own
 *     preferences are read.
 * Results:
 *     The record.
 */
static vcButton* buttonCreate(vscmSexp value,      // command or procedure
                              vcRegion* region)    // the new region
{
    vcButton* b;
    if (vscmIsTsType(value, vcCmdVT)) {
        qxWord cmd = 0;
        vscmGetTypespec(value, &cmd);
        b = buttonAlloc(vcButtonCallCmd, cmd);
    } else {
        b = buttonAlloc(vcButtonCallKestrel, reinterpret_cast<qxWord>(value));
    }
    holdFireData(b);
    vcWidgetReset(region, b, buttonFields);
    b->region = region;
    return b;
}

static void buttonReset(vcButton* b, vcRegion* region) {
    vcWidgetReset(region, b, buttonFields);
}

/*
 * ----------------------------------------------------------------------
 * Fire procedures
 * ----------------------------------------------------------------------
 */

/*
 * vcButtonCallKestrel --
 *     Calls a script procedure with the event when it takes exactly one
 *     argument, else with none.
 * Side effects:
 *     Whatever the procedure does; 4009 when the value is no procedure.
 */
void vcButtonCallKestrel(qxWord procWord,    // the procedure
                         vcEvent* event)     // the event that fired it
{
    vscmSexp proc = reinterpret_cast<vscmSexp>(procWord);
    vscmGcGuard guard(&proc);
    if (vscmNargs(proc) == 1) {
        qxWord e = reinterpret_cast<qxWord>(event);
        vscmFuncall1(proc, vcFacEnv(vcButtonFacV), qxVoidVT, vcEventVT, &e);
    } else {
        vscmFuncall(proc, vcFacEnv(vcButtonFacV), qxVoidVT, 0, nullptr, nullptr);
    }
}

// The nearest region of fac from region upwards, region itself first.
static vcRegion* findUpwards(vcRegion* region, vcFacility* fac) {
    for (vcRegion* r = region; r != nullptr; r = vcRegionParent(r)) {
        if (vcRegionFac(r) == fac) return r;
    }
    return nullptr;
}

/*
 * vcButtonCallCmd --
 *     Runs a command for a button on the data of the first region of the
 *     command's facility: in the event region's subtree, else among its
 *     ancestors, else in the event's window and then in each parent
 *     window.  The command runs with a new event naming the window the
 *     region was found in.
 * Side effects:
 *     1340 (facility name) when no such region exists.
 */
void vcButtonCallCmd(qxWord cmdWord,     // the command
                     vcEvent* event)     // the event that fired it
{
    vcCmd* cmd = reinterpret_cast<vcCmd*>(cmdWord);
    vcFacility* fac = vcCmdFac(cmd);
    vcWindow* w = vcEventWindow(event);
    vcRegion* er = vcEventRegion(event);
    vcRegion* r = nullptr;
    if (er != nullptr && !vcRegionDestroyed(er)) {
        r = vcRegionFindFac(er, fac);
        if (r == nullptr) r = findUpwards(er, fac);
    }
    for (vcWindow* at = w; r == nullptr && at != nullptr && vcWinIsAlive(at);
         at = vcWinParent(at)) {
        r = vcRegionFindFac(vcWinRegion(at), fac);
        if (r != nullptr) w = at;
    }
    if (r == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_EVENT_NO_FACILITY, vcFacName(fac));
    }
    vcEvent* run = vcEventCreate(vcEventX(event), vcEventY(event), vcEventCh(event),
                                 vcEventString(event), w, r, vcEventRect(event));
    try {
        vcCmdRun(cmd, 0, nullptr, run, vcRegionTypeSpec(r), vcRegionGetData(r));
    } catch (...) {
        vcEventDestroy(run);
        throw;
    }
    vcEventDestroy(run);
}

/*
 * ----------------------------------------------------------------------
 * Arming, disarming and firing
 * ----------------------------------------------------------------------
 */

// The region whose highlight gives the pressed look, or null (also when
// the region set for it has been destroyed since).
static vcRegion* highlightTarget(vcButton* b) {
    if (b->highlight != nullptr) return vcRegionDestroyed(b->highlight) ? nullptr : b->highlight;
    return b->region != nullptr && !vcRegionDestroyed(b->region) ? vcRegionParent(b->region)
                                                                 : nullptr;
}

// The text shown while the button is pressed, or null.
static const char* buttonHelp(vcButton* b) {
    if (b->help != nullptr) return b->help;
    if (b->fire == vcButtonCallCmd) return vcCmdHelp(reinterpret_cast<vcCmd*>(b->fireData));
    return nullptr;
}

static int alive(vcWindow* w) {
    return w != nullptr && vcWinIsAlive(w);
}

static void flush(vcWindow* w) {
    if (alive(w)) vgDFlushDisplay(vcWinDdisplay(w));
}

static void repeatTick(qxWord data);

// Stops a running repeat timer and drops what it held.
static void stopRepeating(vcButton* b) {
    if (b->timer == nullptr) return;
    vgDTimer* t = b->timer;
    vcEvent* e = b->repeatEvent;
    b->timer = nullptr;
    b->repeatEvent = nullptr;
    b->useCount--;
    vgDTimerCancel(t);
    vcEventDestroy(e);
}

/*
 * buttonArm ("arm") --
 *     The press: the pressed look and the help text, the procedure of a
 *     fire_on_down or auto-repeating button, and the repeat timer.
 * Results:
 *     TRUE when the button was armed, FALSE otherwise.
 */
static vscmSexp buttonArm(vcButton* b,        // the button
                          vcEvent* event)     // the press
{
    if (has(b, vcButtonArmed)) return vscmFalse();
    ButtonUse use(b);
    vcRef<vcWindow, vcWinCopy, vcWinFree> holdWindow(vcEventWindow(event));
    int armed = 0;
    int repeat = has(b, vcButtonAutoRepeatBit);
    int onDown = has(b, vcButtonFireOnDownBit);
    vcWindow* w = vcEventWindow(event);
    if (!onDown || repeat) {
        if (has(b, vcButtonPerformHighlight)) {
            if (vcRegion* h = highlightTarget(b)) vcRegionHighlight(h);
        }
        if (const char* help = buttonHelp(b); help != nullptr && alive(w)) {
            vcWinClearStatus(w);
            vcWinAddStatus(w, help);
        }
        b->flags |= vcButtonArmed;
        armed = 1;
    }
    if (onDown || repeat) {
        flush(w);
        b->fire(b->fireData, event);
    }
    // The procedure may have destroyed the button: then nothing repeats.
    if (repeat && b->timer == nullptr && !vcRegionDestroyed(b->region) && alive(w)) {
        b->repeatEvent = vcEventCopy(event);
        b->timer = vgDTimerRegister(vcWinDdisplay(w), (unsigned long)b->repeatDelta, repeatTick,
                                    reinterpret_cast<qxWord>(b), 1);
        b->useCount++;
    }
    return vscmBool(armed);
}

/*
 * buttonDisarm ("disarm") --
 *     Back to idle without firing: the pressed look and the help text go,
 *     repeating stops.
 */
static void buttonDisarm(vcButton* b, vcEvent*) {
    if (has(b, vcButtonArmed)) {
        if (has(b, vcButtonPerformHighlight)) {
            if (vcRegion* h = highlightTarget(b)) vcRegionUnhighlight(h);
        }
        b->flags &= uint16_t(~vcButtonArmed);
        if (buttonHelp(b) != nullptr && !vcRegionDestroyed(b->region)) {
            vcWindow* w = vcRegionWindow(b->region);
            if (alive(w)) vcWinClearStatus(w);
        }
    }
    stopRepeating(b);
}

// "maybe_disarm": the pointer left; an auto-repeating button goes on.
static void buttonMaybeDisarm(vcButton* b, vcEvent* event) {
    if (!has(b, vcButtonAutoRepeatBit)) buttonDisarm(b, event);
}

/*
 * buttonFire ("fire") --
 *     The release of an armed button: disarm, show the released look for
 *     100 ms, close the window first when asked, run the procedure (unless
 *     it ran at the press), close the window after when asked.
 * Side effects:
 *     A failure of the procedure passes on after the clean-up.
 */
static void buttonFire(vcButton* b,        // the button
                       vcEvent* event)     // the release
{
    if (!has(b, vcButtonArmed)) return;
    vcWindow* w = vcEventWindow(event);
    vcRef<vcWindow, vcWinCopy, vcWinFree> holdWindow(w);
    buttonUse(b);
    buttonDisarm(b, event);
    flush(w);
    vsSleepMs(BUTTON_PAUSE);
    if (has(b, vcButtonCloseWindowFirstBit) && alive(w)) vcWinDestroy(w, nullptr);
    long tag = 0;
    qxErr* error = nullptr;
    std::exception_ptr foreign;
    try {
        qxExTry(qxExAll, [&] {
            if (!has(b, vcButtonFireOnDownBit) && !has(b, vcButtonAutoRepeatBit)) {
                b->fire(b->fireData, event);
            }
        }, [&] {
            tag = qxExTagV;
            error = qxExErrV;
            qxExErrV = nullptr;
        });
    } catch (...) {
        foreign = std::current_exception();
    }
    if (has(b, vcButtonCloseWindowBit) && alive(w)) vcWinDestroy(w, nullptr);
    buttonRelease(b);
    if (tag != 0) qxExThrow(tag, error);
    if (foreign) std::rethrow_exception(foreign);
}

/*
 * buttonActivate ("_Activate") --
 *     Keyboard activation: arm, show the pressed look for 100 ms, fire.
 */
static void buttonActivate(vcButton* b, vcEvent* event) {
    ButtonUse use(b);
    vcRef<vcWindow, vcWinCopy, vcWinFree> holdWindow(vcEventWindow(event));
    buttonArm(b, event);
    flush(vcEventWindow(event));
    vsSleepMs(BUTTON_PAUSE);
    buttonFire(b, event);
}

/*
 * repeatTick --
 *     The repeat timer: fires the procedure again with the press's event,
 *     unless an interrupt key is waiting in the button's window.
 * Side effects:
 *     An ordinary failure is reported in the window and the timer goes on.
 */
static void repeatTick(qxWord data) {
    auto* b = reinterpret_cast<vcButton*>(data);
    vcEvent* event = b->repeatEvent;
    if (event == nullptr) return;
    vcWindow* w = vcEventWindow(event);
    if (alive(w) && vcWinInterrupt(w, vcButtonFacV)) return;
    vcRef<vcWindow, vcWinCopy, vcWinFree> holdWindow(w);
    vcRef<vcEvent, vcEventCopy, vcEventDestroy> holdEvent(event);
    ButtonUse use(b);
    qxExTry(qxExFailed, [&] { b->fire(b->fireData, event); }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        qxExTagV = 0;
        vcErrReport(alive(w) ? w : nullptr, nullptr, error);
    });
}

/*
 * buttonClose ("_Close") --
 *     The region goes: repeating stops and the region's use is dropped.
 */
static void buttonClose(vcButton* b) {
    stopRepeating(b);
    buttonRelease(b);
}

// "inside": TRUE when (x, y) lies in the button's area, edges included.
static vscmSexp buttonInside(vcButton* b, long x, long y) {
    return vscmBool(vgXYInRect(int32_t(x), int32_t(y), vcRegionArea(b->region)));
}

/*
 * ----------------------------------------------------------------------
 * Public operations on button regions
 * ----------------------------------------------------------------------
 */

/*
 * vcButtonHighlightRegion --
 *     Sets the region whose highlight gives the button's pressed look.
 * Side effects:
 *     1341 when the region is no button.  The button holds a reference
 *     to the region, so that a region dropped meanwhile is never reached.
 */
void vcButtonHighlightRegion(vcRegion* button,   // the button's region
                             vcRegion* region)   // the region to highlight, or null
{
    vcButton* b = vcWidgetData<vcButton>(button, vcButtonVT);
    vcRegion* old = b->highlight;
    b->highlight = region != nullptr ? vcRegionCopy(region) : nullptr;
    if (old != nullptr) vcRegionFree(old);
}

/*
 * vcButtonUnhighlight --
 *     Disarms a button without firing it.
 * Side effects:
 *     1341 when the region is no button.
 */
void vcButtonUnhighlight(vcRegion* button)   // the button's region
{
    buttonDisarm(vcWidgetData<vcButton>(button, vcButtonVT), nullptr);
}

/*
 * ----------------------------------------------------------------------
 * Coordinate hooks
 * ----------------------------------------------------------------------
 */

static long long clampToInt(long long v) {
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v;
}

// An extent of the area; 0 counts as 1, so a 1-pixel button has a scale.
static long long extent(int32_t from, int32_t to) {
    long long d = (long long)to - from;
    return d == 0 ? 1 : d;
}

/*
 * vcButton_PhysToUser --
 *     Writes the event's point as whole percentages of the button's area:
 *     "px py", truncated toward zero.
 */
void vcButton_PhysToUser(vcRegion* region,   // the button's region
                         vcEvent* event,     // the event
                         char* buffer,       // out: the text
                         int size)           // bytes of buffer
{
    const vgRect* a = vcRegionArea(region);
    long long px = ((long long)vcEventX(event) - a->x1) * 100 / extent(a->x1, a->x2);
    long long py = ((long long)vcEventY(event) - a->y1) * 100 / extent(a->y1, a->y2);
    snprintf(buffer, size_t(size), "%lld %lld", clampToInt(px), clampToInt(py));
}

/*
 * vcButton_UserToPhys --
 *     The pixel point of a text of two percentages of the button's area,
 *     computed in 64 bits and kept in the int range.
 * Side effects:
 *     1073 (the text) when the text is not two numbers.
 */
void vcButton_UserToPhys(vcRegion* region,    // the button's region
                         const char* text,    // "px py"
                         int* x,              // out: the pixel point
                         int* y)
{
    int px, py;
    if (!vcMacGetXY(text, &px, &py)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_COORD_NOT_TWO, text);
    }
    const vgRect* a = vcRegionArea(region);
    *x = int(clampToInt((long long)px * ((long long)a->x2 - a->x1) / 100 + a->x1));
    *y = int(clampToInt((long long)py * ((long long)a->y2 - a->y1) / 100 + a->y1));
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec buttonCallbacks[] = {
    {vcScriptFn<buttonActivate>, "_Activate", qxVoidVT, 2, {vcButtonVT, vcEventVT}},
    {vcScriptFn<buttonClose>, "_Close", qxVoidVT, 1, {vcButtonVT}},
    {vcScriptFn<buttonCreate>, "_Create", vcButtonVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<buttonReset>, "_Reset", qxVoidVT, 2, {vcButtonVT, vcRegionVT}},
    {vcScriptFn<buttonArm>, "arm", vscmVT, 2, {vcButtonVT, vcEventVT}},
    {vcScriptFn<buttonDisarm>, "disarm", qxVoidVT, 2, {vcButtonVT, vcEventVT}},
    {vcScriptFn<buttonFire>, "fire", qxVoidVT, 2, {vcButtonVT, vcEventVT}},
    {vcScriptFn<buttonInside>, "inside", vscmVT, 3, {vcButtonVT, qxIntVT, qxIntVT}},
    {vcScriptFn<buttonMaybeDisarm>, "maybe_disarm", qxVoidVT, 2, {vcButtonVT, vcEventVT}},
    {vcScriptFn<vcButtonHighlightRegion>, "HighlightRegion", qxVoidVT, 2,
     {vcRegionVT, vcRegionVT}},
};

static const vcWidgetType buttonTypes[] = {{vcButtonVT, 0}};

static const qxPrefRow buttonPrefs[] = {
    {"auto_repeat", qxTrueFalseVT, 0, VCORE_HELP_2000},
    {"repeat_delta", qxPositiveIntVT, 100, VCORE_HELP_2001},
    {"fire_on_down", qxTrueFalseVT, 0, VCORE_HELP_2002},
    {"close_window", qxTrueFalseVT, 0, VCORE_HELP_2003},
    {"close_window_first", qxTrueFalseVT, 0, VCORE_HELP_2004},
    {"help", qxStringVT, reinterpret_cast<qxWord>(""), VCORE_HELP_2005},
    {"perform_highlight", qxYesNoVT, 1, VCORE_HELP_2006},
};

static const vcWidgetModule buttonModule = {
    "vcButton", vcButtonVT, &vcButtonFacV, 1,
    reinterpret_cast<vcFacConvertProc>(vcButton_PhysToUser),
    reinterpret_cast<vcFacConvertProc>(vcButton_UserToPhys),
    buttonCallbacks, buttonTypes, buttonPrefs};

/*
 * vcButtonInit --
 *     Makes the facility "vcButton": its coordinate hooks, callbacks,
 *     typespec and preferences; its script file binds the pointer codes.
 */
void vcButtonInit() {
    vcWidgetInit(&buttonModule);
}
