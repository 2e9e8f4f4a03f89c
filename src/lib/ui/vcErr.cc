// vcErr.cc -- error reporting: the severity rules that decide what a
// caught error becomes, the alert boxes that list reports, and the
// redirection of the foundation library's error output through them.

#include "vcErr.h"

#include "vcButnRow.h"
#include "vcButton.h"
#include "vcFac.h"
#include "vcCmd.h"
#include "vcIcon.h"
#include "vcMargin.h"
#include "vcPicklist.h"
#include "vcScript.h"
#include "vcRegion.h"
#include "vcScroll.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPkg.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstdio>
#include <string>
#include <unordered_map>

/*
 * showError --
 *     Shows an error where no alert box can: one entry on the error file
 *     in the standard-error style.
 */
static void showError(qxErr* error) {
    FILE* out = qxErrFileV != nullptr ? qxErrFileV : stderr;
    fprintf(out, "%s\n", qxErrString(error, qxErrCtxStderr));
    fflush(out);
}


/*
 * ----------------------------------------------------------------------
 * Alert boxes: a window listing the reports of one error stream under the
 * icon of the worst severity, with the buttons Continue, Visit (Next) and
 * Help.  Entry i shows the stream's error first + i and keeps its own
 * tracking data in four parallel arrays (capacity 1, then multiples of
 * 20).
 * ----------------------------------------------------------------------
 */

static const qxTypePtrOps alertOps = VC_WIDGET_PRINT(vcAlert, root);
constinit qxTypespec vcAlertTS = {"vcAlertVT", &qxPointerNoAllocTB, &alertOps, 1};

vcFacility* vcAlertFacV;

// The default tracking, for reports that bring none: its name is shared,
// never copied; its environment is the facility's, found at each call.
static char defaultTrackName[] = "track";

// The boxes that own their stream, by reporting window (null included),
// and every box by its stream (the stream itself keeps only a flag).
static std::unordered_map<vcWindow*, vcAlert*> alertByWindowV;
static std::unordered_map<qxErrStream*, vcAlert*> alertByStreamV;
static int alertBuildingV;      // nonzero while a box is being built
static vcCmd* alertCloseCmdV;   // SetCloseCommand's command, one reference
static void* helpDisplayV;      // the help display all boxes share

const vcErrHelpProcs* vcErrHelpV;

/*
 * vcErrHelpAvailable --
 *     Tells whether the help viewer has the topic in the help file.
 * Results:
 *     Nonzero when it has; 0 also when there is no help viewer.
 */
int vcErrHelpAvailable(const char* file,    // the help file
                       const char* topic)   // the topic in it
{
    return vcErrHelpV != nullptr && vcErrHelpV->available(file, topic);
}

vcAlert* vcErrAlertOf(vcWindow* window) {
    auto it = alertByWindowV.find(window);
    return it == alertByWindowV.end() ? nullptr : it->second;
}

// The error of entry i, or null (a stream cleared behind the box's back).
static qxErr* alertError(vcAlert* a, int i) {
    return i >= 0 && i < a->count ? qxErrStreamError(a->stream, a->first + i) : nullptr;
}

// A location along an error's chain.
static int locationOf(qxErr* e, qxWord out) {
    const char* loc = qxErrLocation(e);
    if (loc == nullptr || *loc == '\0') return 1;
    *reinterpret_cast<const char**>(out) = loc;
    return 0;
}
static const char* errorLocation(qxErr* error) {
    const char* loc = nullptr;
    if (error != nullptr) qxErrLoop(error, locationOf, reinterpret_cast<qxWord>(&loc));
    return loc;
}

// The help file and topic of an error: "<tool>-err" and "<tool>-<number>".
static void helpTopic(qxErr* error, std::string* file, std::string* topic) {
    const char* tool = qxErrApp(error);
    if (tool == nullptr) tool = "";
    *file = std::string(tool) + "-err";
    char number[16];
    snprintf(number, sizeof number, "-%d", qxErrNum(error));
    *topic = std::string(tool) + number;
}

static int helpAvailable(qxErr* error) {
    if (error == nullptr) return 0;
    std::string file, topic;
    helpTopic(error, &file, &topic);
    return vcErrHelpAvailable(file.c_str(), topic.c_str());
}

static void alertSetEnabled(vcRegion* button, int on) {
    if (button != nullptr && !vcRegionDestroyed(button)) vcRegionEnable(button, on, 1);
}

/*
 * alertPicked --
 *     The pick list's notifier (value, on, index): a pick selects its
 *     entry as the user's fresh selection; the track button is enabled
 *     when the entry has a location, the help button when it has help.
 */
static void alertPicked(qxWord data, qxWord value, qxWord on, qxWord) {
    vcAlert* a = reinterpret_cast<vcAlert*>(data);
    if (on == 0) return;
    a->selected = int(value);
    a->fresh = 1;
    qxErr* e = alertError(a, a->selected);
    alertSetEnabled(a->track, errorLocation(e) != nullptr);
    alertSetEnabled(a->help, helpAvailable(e));
}

/*
 * Entry arrays.  The environment of an entry with its own tracking is a
 * collector root at its slot, and so is a script value; growing moves the
 * slots, so the roots are taken off before the move and put back after.
 */
static void entryRoots(vcAlert* a, int i, int on) {
    if (a->trackNames[i] == defaultTrackName) return;
    auto root = [on](vscmSexp* slot) { on ? vscmGcSave(slot) : vscmGcUnsave(slot); };
    root(&a->trackEnvs[i]);
    if (a->trackTs[i] == vscmVT) root(reinterpret_cast<vscmSexp*>(&a->trackValues[i]));
}

// A zero-filled entry array.
template <class T>
static T* entryArray(int capacity) {
    return static_cast<T*>(qxMemCalloc(size_t(capacity), sizeof(T), "errorAlertBox"));
}

static void alertGrow(vcAlert* a, int need) {
    int capacity = ((need + 19) / 20) * 20;
    auto* names = entryArray<char*>(capacity);
    auto* envs = entryArray<vscmSexp>(capacity);
    auto* types = entryArray<qxTypespec*>(capacity);
    auto* values = entryArray<qxWord>(capacity);
    for (int i = 0; i < a->count; i++) entryRoots(a, i, 0);
    for (int i = 0; i < a->count; i++) {
        names[i] = a->trackNames[i];
        envs[i] = a->trackEnvs[i];
        types[i] = a->trackTs[i];
        values[i] = a->trackValues[i];
    }
    qxMemFree(a->trackNames);
    qxMemFree(a->trackEnvs);
    qxMemFree(a->trackTs);
    qxMemFree(a->trackValues);
    a->trackNames = names;
    a->trackEnvs = envs;
    a->trackTs = types;
    a->trackValues = values;
    a->capacity = capacity;
    for (int i = 0; i < a->count; i++) entryRoots(a, i, 1);
}

/*
 * alertIcon --
 *     A new icon region "alert box icon" showing the picture of a
 *     severity: Status or Note "info", Warning "bang", any other "dont".
 *     Each box has a region of its own (the pictures are shared by name),
 *     so that one box's severity does not change the icon of another.
 */
static vcRegion* alertIcon(int severity) {
    const char* picture = severity == qxErrSevStatus || severity == qxErrSevNote ? "info"
                          : severity == qxErrSevWarning                          ? "bang"
                                                                                 : "dont";
    qxWord value = reinterpret_cast<qxWord>(picture);
    return vcRegionCreate1("alert box icon", vcIconFacV, qxStringVT, &value, nullptr);
}

/*
 * alertAddEntry --
 *     Lists the stream's next error (a static text in the alert-box
 *     style, value its index), keeps its tracking data (the default when name is null) and
 *     replaces the icon when the stream's worst severity changes.
 */
static void alertAddEntry(vcAlert* a, const char* name, vscmSexp env, qxTypespec* ts,
                          const qxWord* value) {
    int i = a->count;
    if (i + 1 > a->capacity) alertGrow(a, i + 1);
    // The entry: a static text of the error in the alert-box style, the
    // list's next cell.
    qxErr* error = qxErrStreamError(a->stream, a->first + i);
    qxWord text = reinterpret_cast<qxWord>(error != nullptr ? qxErrString(error, qxErrCtxAlertBox)
                                                            : "");
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> cell(
        vcRegionCreate1("", vcStatusFacV, qxStringVT, &text, nullptr));
    qxWord index = qxWord(i);
    qxExTry(qxExAll, [&] { vcPicklistAdd(a->list, nullptr, cell.p, qxIntVT, &index); }, [&] {
        if (!vcRegionDestroyed(cell.p) && vcRegionParent(cell.p) == nullptr) vcRegionDestroy(cell.p);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (name == nullptr) {
        a->trackNames[i] = defaultTrackName;
        a->trackEnvs[i] = nullptr;
        a->trackTs[i] = qxVoidVT;
        a->trackValues[i] = 0;
    } else {
        if (ts == nullptr) ts = qxVoidVT;
        qxWord word = value != nullptr ? *value : 0;
        if (ts->base != nullptr && ts->base->copyValue != nullptr) {
            word = ts->base->copyValue(word, ts->params);
        }
        a->trackNames[i] = qxStrCpy(name);
        a->trackEnvs[i] = env;
        a->trackTs[i] = ts;
        a->trackValues[i] = word;
        entryRoots(a, i, 1);
    }
    a->count++;
    int worst = qxErrStreamBaddest(a->stream);
    if (worst != a->shownSeverity) {
        a->shownSeverity = worst;
        if (a->icon != nullptr) {
            vcRegion* icon = alertIcon(worst);
            vcTableSet(vcRegionParent(a->icon), 0, 0, icon);
            a->icon = icon;
        }
    }
}

/*
 * alertRelayList --
 *     The list grew by a cell: its scroll region measures it again and,
 *     once laid out, lays it out again in the same area (a bar appears when
 *     the entries no longer fit).
 */
static void alertRelayList(vcAlert* a) {
    vcRegionRequestSize(a->list);
    vcRegion* scroll = vcRegionParent(a->list);
    if (scroll != nullptr && vcRegionHasBeenReframed(scroll)) {
        vgRect area = *vcRegionArea(scroll);
        vcRegionReframe(scroll, &area);
        vcRegionQueueForRefresh(scroll);
    }
}

/*
 * alertFree --
 *     Frees a box ("_Destroy" of its root region): its table entries, its
 *     mark on the stream, every entry's own tracking data, the stream when
 *     it owns it, the arrays and the record.
 */
static void alertFree(vcAlert* a) {
    if (a->ownsStream) {
        auto it = alertByWindowV.find(a->reporting);
        if (it != alertByWindowV.end() && it->second == a) alertByWindowV.erase(it);
    }
    if (auto it = alertByStreamV.find(a->stream); it != alertByStreamV.end() && it->second == a) {
        alertByStreamV.erase(it);
        qxErrStreamSetAlert(a->stream, 0);
    }
    for (int i = 0; i < a->count; i++) {
        if (a->trackNames[i] == defaultTrackName) continue;
        entryRoots(a, i, 0);
        qxTypespec* ts = a->trackTs[i];
        if (ts->base != nullptr && ts->base->freeValue != nullptr) {
            ts->base->freeValue(a->trackValues[i], ts->params);
        }
        qxStrFree(a->trackNames[i]);
    }
    if (a->ownsStream) qxErrStreamDestroy(a->stream);
    qxMemFree(a->trackNames);
    qxMemFree(a->trackEnvs);
    qxMemFree(a->trackTs);
    qxMemFree(a->trackValues);
    vscmTypespecDestroy(a, vcAlertVT);
    qxMemFree(a);
}

// The reporting window went: its box no longer collects its reports.
static void alertForgetWindow(qxWord, qxWord window, qxWord, qxWord) {
    alertByWindowV.erase(reinterpret_cast<vcWindow*>(window));
}

// "_Size": the layout table's, 40 pixels wider.
static void alertSize(vcAlert* a, vgSize* size, vcRegion*, vcBrastile*) {
    if (a->layout != nullptr && !vcRegionDestroyed(a->layout)) {
        vcMargin_WrapSize(a->layout, size, 40, 0);
    }
}

// The continue button: the close command when one is set, else the box
// goes.
static void alertContinue(qxWord data, vcEvent* event) {
    vcAlert* a = reinterpret_cast<vcAlert*>(data);
    if (alertCloseCmdV != nullptr) {
        vcButtonCallCmd(reinterpret_cast<qxWord>(alertCloseCmdV), event);
        return;
    }
    vcWinDestroy(a->window, nullptr);
}

// Selects entry i in the list (the handler marks it fresh).
static void alertSelect(vcAlert* a, int i) {
    vcPicklistSetPick(a->list, i);
    a->selected = i;
}

/*
 * alertTrack ("_trackitdown") --
 *     The track button.  A fresh selection is tracked itself (1101 when
 *     it has no location); else the walk goes on to the next report with
 *     a location (1102 past the last: no selection, the button disabled,
 *     the next press starts from the first).  The entry's tracking
 *     procedure gets (tool, severity, number, location, value); its answer
 *     is reported in the box's window: nil is done, 1111 and 1112 name
 *     the location, 1113 stands alone, anything else is 1120.
 */
static void alertTrack(vcAlert* a) {
    const char* loc = nullptr;
    if (a->fresh && a->selected >= 0) {
        loc = errorLocation(alertError(a, a->selected));
        if (loc == nullptr) {
            vcErrReportBuild(a->window, nullptr, nullptr, "vcore", VCORE_ALERT_NO_LOCATION);
            return;
        }
    } else {
        int i = a->selected + 1;
        while (i < a->count && errorLocation(alertError(a, i)) == nullptr) i++;
        if (i >= a->count) {
            vcPicklistSetPick(a->list, -1);
            a->fresh = 0;
            a->selected = -1;
            alertSetEnabled(a->track, 0);
            vcErrReportBuild(a->window, nullptr, nullptr, "vcore", VCORE_ALERT_NO_MORE);
            return;
        }
        alertSelect(a, i);
        loc = errorLocation(alertError(a, i));
        alertSetEnabled(a->help, helpAvailable(alertError(a, i)));
    }
    a->fresh = 0;
    int i = a->selected;
    qxErr* e = alertError(a, i);
    const char* tool = qxErrApp(e);
    // The procedure and the texts are kept: the call may report into this
    // very box and grow its arrays.
    std::string proc = a->trackNames[i];
    std::string where = loc != nullptr ? loc : "";
    std::string toolName = tool != nullptr ? tool : "";
    vscmGcVar env(a->trackNames[i] == defaultTrackName ? vcFacEnv(vcAlertFacV) : a->trackEnvs[i]);
    qxWord words[5] = {reinterpret_cast<qxWord>(toolName.c_str()), qxWord(qxErrSeverity(e)),
                       qxWord(qxErrNum(e)), reinterpret_cast<qxWord>(where.c_str()),
                       a->trackValues[i]};
    qxTypespec* const types[5] = {qxStringVT, qxIntVT, qxIntVT, qxStringVT, a->trackTs[i]};
    // The procedure may close the box: its window is held for the answer.
    vcRef<vcWindow, vcWinCopy, vcWinFree> held(a->window);
    vcWindow* window = held.p;
    if (!vscmFuncall(vscmStringToSymbol(proc.c_str()), env.v, vscmVT, 5, types, words)) {
        vcErrReportBuild(window, nullptr, nullptr, "vcore", VCORE_ALERT_TRACK_UNDEFINED,
                         proc.c_str());
        return;
    }
    vscmGcVar result(reinterpret_cast<vscmSexp>(qxTypeReturnDataV));
    if (result.v == nullptr) return;   // the empty list: tracked
    int answer = -1;
    qxExTry(qxExFailed, [&] { answer = vscmSexpToInt(result.v); }, [] { qxExDispose(); });
    if (answer == VCORE_ALERT_TRACK_NO_FILE || answer == VCORE_ALERT_TRACK_NO_LINE) {
        vcErrReportBuild(window, nullptr, nullptr, "vcore", answer, where.c_str());
    } else if (answer == VCORE_ALERT_TRACK_NO_WINDOW) {
        vcErrReportBuild(window, nullptr, nullptr, "vcore", answer);
    } else {
        std::string printed = vscmSexpToString(result.v);
        vcErrReportBuild(window, nullptr, nullptr, "vcore", VCORE_ALERT_TRACK_ANSWER, proc.c_str(),
                         printed.c_str());
    }
}

// The help display went with its window.
static void forgetHelp(qxWord, qxWord, qxWord, qxWord) {
    helpDisplayV = nullptr;
}

/*
 * vcAlertSpawnHelp --
 *     Shows help on a topic of a help file in the one help display of the
 *     boxes, made for the window when there is none.  With check set,
 *     help that is not available is message 1103 (the topic) in the
 *     window, and an existing display is mapped; without it an existing
 *     display only switches to the topic.
 */
void vcAlertSpawnHelp(vcWindow* window,      // the window asking
                      const char* file,      // the help file
                      const char* topic,     // the topic in it
                      int check)             // nonzero: check availability first
{
    if (file == nullptr) file = "";
    if (topic == nullptr) topic = "";
    if (check && !vcErrHelpAvailable(file, topic)) {
        vcErrReportBuild(window, nullptr, nullptr, "vcore", VCORE_ALERT_NO_HELP, topic);
        return;
    }
    const vcErrHelpProcs* help = vcErrHelpV;
    if (help == nullptr) return;
    if (helpDisplayV == nullptr) {
        helpDisplayV = help->create(window, file, topic);
        if (helpDisplayV != nullptr) vcWinDestroyNotify(help->window(helpDisplayV), forgetHelp, 0);
        return;
    }
    help->warp(helpDisplayV, file, topic);
    if (check) vcWinShow(help->window(helpDisplayV));
}

// "_helpitout": help on the selected report.
static void alertHelp(vcAlert* a) {
    qxErr* e = alertError(a, a->selected);
    if (e == nullptr) return;
    std::string file, topic;
    helpTopic(e, &file, &topic);
    vcAlertSpawnHelp(a->window, file.c_str(), topic.c_str(), 1);
}

/*
 * vcAlertCurrError --
 *     The selected report's error (borrowed), or null when none is
 *     selected.
 */
qxErr* vcAlertCurrError(vcAlert* alert) {
    return alert != nullptr ? alertError(alert, alert->selected) : nullptr;
}

static void alertTrackButton(qxWord data, vcEvent*) {
    alertTrack(reinterpret_cast<vcAlert*>(data));
}
static void alertHelpButton(qxWord data, vcEvent*) {
    alertHelp(reinterpret_cast<vcAlert*>(data));
}

// The regions a box is built of, held while it is built.
enum { madeRow, madeList, madeIcon, madeScroll, madeMargin, madeTop, madeLayout, madeRoot,
       madeCount };

/*
 * alertCreate --
 *     Builds the box of a stream whose error first is listed: the record,
 *     the button row, the pick list in a vertical scroll region inside a
 *     margin, the icon, the two tables, the root region "Alert" of the
 *     facility "vcAlert", and the window (a pop-up of the reporting
 *     window's top-level ancestor, else a top-level window).
 * Side effects:
 *     A failure leaves nothing behind: the regions made are destroyed and
 *     the record freed (with the stream when it owns it).
 */
static vcAlert* alertCreate(vcWindow* window, qxErrStream* stream, int owns, int first,
                            const char* label, const char* name, vscmSexp env, qxTypespec* ts,
                            const qxWord* value) {
    auto* a = static_cast<vcAlert*>(qxMemCalloc(1, sizeof(vcAlert), "errorAlertBox"));
    a->stream = stream;
    a->ownsStream = owns;
    a->selected = -1;
    a->capacity = 1;
    a->shownSeverity = qxErrSevDisabled;
    a->trackNames = entryArray<char*>(1);
    a->trackEnvs = entryArray<vscmSexp>(1);
    a->trackTs = entryArray<qxTypespec*>(1);
    a->trackValues = entryArray<qxWord>(1);
    a->reporting = window;
    a->first = first;
    qxErrStreamSetAlert(stream, 1);
    alertByStreamV[stream] = a;
    vcRegion* made[madeCount] = {};
    auto keep = [&made](int slot, vcRegion* r) { return made[slot] = vcRegionCopy(r); };
    qxExTry(qxExAll, [&] {
        qxWord data = reinterpret_cast<qxWord>(a);
        vcRegion* row = keep(madeRow, vcButnRowCreate(
            "button_row", nullptr, "Cancel", "Continue", alertContinue, data, "Track",
            label != nullptr ? label : "Visit (Next)", alertTrackButton, data, "Help", "Help",
            alertHelpButton, data, nullptr));
        a->track = vcButnRowGet(row, 1);
        a->help = vcButnRowGet(row, 2);
        vscmGcVar prefs;
        qxWord zero = 0, one = 1;
        prefs = vscmCons(vscmCons(vscmStringToSymbol("columns"), vscmTypespecCons(qxIntVT, &one)),
                         prefs);
        prefs = vscmCons(vscmCons(vscmStringToSymbol("will_scroll"),
                                  vscmTypespecCons(qxIntVT, &zero)), prefs);
        a->list = keep(madeList, vcPicklistCreate("alert box reports picklist", 1, 1, prefs));
        vcPicklistNotify(a->list, alertPicked, data);
        alertAddEntry(a, name, env, ts, value);
        a->icon = keep(madeIcon, alertIcon(a->shownSeverity));
        vcRegion* scroll = keep(madeScroll, vcScrollCreate(a->list, 0, 1, vcScrollVActive, 0));
        qxWord child = reinterpret_cast<qxWord>(scroll);
        vcRegion* margin = keep(madeMargin, vcRegionCreate1("alertBox margin", vcMarginFacV,
                                                            vcRegionVT, &child, nullptr));
        vcRegion* top = keep(madeTop, vcTableCreate("alert box icon_and_reports", 1, 2));
        vcTableAdd(top, a->icon);
        vcTableAdd(top, margin);
        a->layout = keep(madeLayout, vcTableCreate("alert box buttons_and_stuff", 2, 1));
        vcTableAdd(a->layout, top);
        vcTableAdd(a->layout, row);
        a->root = keep(madeRoot, vcRegionAlloc("Alert", vcAlertFacV, &data, 0));
        vcRegionAddChild(a->root, a->layout);
        vcRegionSetFocus(a->root, row);
        int flags = vcWinNoCmdline | vcWinNoBindings;
        if (window != nullptr) {
            a->window = vcWinCreatePopup(vcWinAncestor(window), a->root, nullptr, flags);
            vcWinSetDefaultAction(a->window, vcButnRowGet(row, 0));
        } else {
            a->window = vcWinCreateRegion(vcBrastileV, nullptr, a->root, flags);
        }
    }, [&] {
        // Whatever has no parent goes with its subtree; the root region's
        // "_Destroy" frees the record, else it is freed here.
        for (vcRegion* r : made) {
            if (r != nullptr && !vcRegionDestroyed(r) && vcRegionParent(r) == nullptr) {
                vcRegionDestroy(r);
            }
        }
        if (made[madeRoot] == nullptr) alertFree(a);
        for (vcRegion* r : made) {
            if (r != nullptr) vcRegionFree(r);
        }
        qxExThrow(qxExTagV, qxExErrV);
    });
    for (vcRegion* r : made) vcRegionFree(r);
    if (owns) {
        alertByWindowV[window] = a;
        if (window != nullptr) vcWinDestroyNotify(window, alertForgetWindow, 0);
    }
    alertSelect(a, 0);
    a->fresh = 1;
    vcWinShow(a->window);
    return a;
}

// The facilities an alert box is made of, by name.
static const char* const alertFacilityNames[] = {
    "vcAlert", "vcWin", "vcFrame", "vcTable", "vcButnRow", "vcButton", "vcLabel", "vcBorder",
    "vcIcon", "vcPicklist", "vcScroll", "vcVScroll", "vcMargin", "vcStaticText"};

/*
 * alertCanBuild --
 *     Whether a box can be shown: the shell has a display and every
 *     facility it is made of exists (a program or test that starts only
 *     some modules has a display but no boxes).
 */
static int alertCanBuild() {
    if (vcBrastileV == nullptr || vcBrastileV->display == nullptr) return 0;
    if (vcAlertFacV == nullptr || vcFacFind("vcAlert") != vcAlertFacV) return 0;
    for (const char* name : alertFacilityNames) {
        if (vcFacFind(name) == nullptr) return 0;
    }
    return 1;
}

// Whether a window is an alert box's own.
static int alertIsBox(vcWindow* window) {
    if (window == nullptr) return 0;
    for (const auto& [w, a] : alertByWindowV) {
        if (a->window == window) return 1;
    }
    for (const auto& [s, a] : alertByStreamV) {
        if (a->window == window) return 1;
    }
    return 0;
}

/*
 * alertAdd --
 *     Adds an error to the alert box of its stream, of the window, or a
 *     new one, with its tracking data (name null: the default).
 * Side effects:
 *     Without a box to show (no display, or a box that cannot be built)
 *     the error goes to the error file, and with it the failure that
 *     stopped the box.  A report made while a box is being built goes to
 *     standard error in the verbose style; one for a box's own window
 *     (the box failing) goes to the error file.
 */
static void alertAdd(vcWindow* window, qxErrStream* stream, qxErr* error, const char* label,
                     const char* name, vscmSexp env, qxTypespec* ts, const qxWord* value) {
    if (!alertCanBuild()) {
        if (stream != nullptr) qxErrStreamAdd(stream, error);
        showError(error);
        return;
    }
    if (alertBuildingV) {
        fprintf(stderr, "%s\n", qxErr_String(error, qxErrStyleVerbose));
        fflush(stderr);
        return;
    }
    if (alertIsBox(window)) {
        // A box's own failure (sizing or drawing it) would fail alike in a
        // new box, and that one in the next, without end.
        if (stream != nullptr) qxErrStreamAdd(stream, error);
        showError(error);
        return;
    }
    vscmGcGuard guard(&env);
    vcAlert* a = nullptr;
    if (stream != nullptr) {
        qxErrStreamAdd(stream, error);
        auto it = alertByStreamV.find(stream);
        if (it != alertByStreamV.end()) a = it->second;
    } else if (auto it = alertByWindowV.find(window); it != alertByWindowV.end()) {
        a = it->second;
        stream = a->stream;
        qxErrStreamAdd(stream, error);
    }
    int owns = 0;
    if (a == nullptr && stream == nullptr) {
        stream = qxErrStreamCreate();
        owns = 1;
        qxErrStreamAdd(stream, error);
    }
    alertBuildingV++;
    qxExTry(qxExAll, [&] {
        if (a == nullptr) {
            alertCreate(window, stream, owns, qxErrStreamCount(stream) - 1, label, name, env, ts,
                        value);
            return;
        }
        alertAddEntry(a, name, env, ts, value);
        alertRelayList(a);
        if (a->window->stateA & vcWinDrawn) {
            alertSelect(a, a->count - 1);
            vcScrollScroll(vcRegionParent(a->list), 0, -(1L << 30));   // to the new last entry
        }
        vcWinShow(a->window);
    }, [&] {
        showError(error);
        if (qxExErrV != nullptr) showError(qxExErrV);
        qxExDispose();
    });
    alertBuildingV--;
}

/*
 * ----------------------------------------------------------------------
 * Reporting
 * ----------------------------------------------------------------------
 */

// The tracking data of a report, carried to its alert box entry.
namespace {
struct Tracking {
    const char* label = nullptr;    // the track button's label, or null
    const char* name = nullptr;     // the procedure's name, or null for the default
    vscmSexp env = nullptr;
    qxTypespec* ts = nullptr;
    const qxWord* value = nullptr;
};
}   // namespace

/*
 * reportSteps --
 *     Logs an error and shows it by its severity's action: in the status
 *     line of the window reported for (nowhere when it has none) for
 *     statusLine with a window and no stream, else in an alert box.  Once
 *     the program quits, as the foundation library reports (qxErrReport).
 * Side effects:
 *     Fatal and Internal errors end the program; the reference to the
 *     error is consumed.
 */
static void reportSteps(vcWindow* window, qxErrStream* stream, qxErr* error,
                        const Tracking& track) {
    // Once "quit" has destroyed every window the program is ending: a box
    // would be a window again and keep the loop going.  The report is made
    // as without windows (the error log and the error output).
    if (vcBrastileV != nullptr && (vcBrastileV->flags & vcZbQuitting)) {
        qxErrReport(stream, error);
        return;
    }
    int severity = qxErrSeverity(error);
    if (severity == qxErrSevFatal || severity == qxErrSevInternal) qxErrFatal(error);   // logs it
    qxErrLog(error);
    int action = severity >= 0 && severity < QX_ERR_SEVERITIES && severity != qxErrSevDisabled
                     ? qxErrActionV[severity]
                     : qxErrActionDisabled;
    // A window already destroyed shows nothing more: the report is made
    // as for no window.
    if (window != nullptr && (window->stateA & vcWinDestroyedFlag)) window = nullptr;
    if (action == qxErrActionStatusLine && window != nullptr && stream == nullptr) {
        // The window's status line, else nowhere.
        if (window->status != nullptr && !vcRegionDestroyed(window->status)) {
            status_msg(window, qxErrString(error, qxErrCtxStatusLine));
        }
    } else if (action != qxErrActionDisabled) {
        alertAdd(window, stream, error, track.label, track.name, track.env, track.ts, track.value);
    }
    qxErrDestroy(error);
}

/*
 * reportGuarded --
 *     Runs the report steps in a frame of their own, so that reporting
 *     never throws: a failure while reporting is printed as it stands and
 *     disposed of.
 */
static void reportGuarded(vcWindow* window, qxErrStream* stream, qxErr* error,
                          const Tracking& track = Tracking{}) {
    qxExTry(qxExAll, [&] { reportSteps(window, stream, error, track); }, [] {
        if (qxExErrV != nullptr) showError(qxExErrV);
        qxExDispose();
    });
}

// Takes the pending exception error into the error's chain (or drops it
// when it is this error); null when there is nothing to report.
static qxErr* takePending(qxErr* error) {
    error = qxErr_LinkPending(error, qxExErrV);
    qxExErrV = nullptr;
    return error;
}

/*
 * vcErrReport --
 *     Reports an error for a window (or none), with an error stream (or
 *     none).
 * Side effects:
 *     An error pending in the exception state joins the end of this
 *     error's chain (unless it is this error) and is no longer pending;
 *     the caller's reference is consumed.
 */
void vcErrReport(vcWindow* window,       // the window reported for, or null
                 qxErrStream* stream,    // the stream to list it in, or null
                 qxErr* error)           // the error; consumed
{
    error = takePending(error);
    if (error == nullptr) return;
    reportGuarded(window, stream, error);
}

/*
 * vcErrReportTrack --
 *     Reports an error as vcErrReport does; in an alert box its entry
 *     keeps the tracking procedure (its name looked up in env when the
 *     track button is pressed, null for the default "track" of the
 *     facility "vcAlert") and a copy of the typed value passed to it, and
 *     a new box labels its track button with label (null: "Visit (Next)").
 */
void vcErrReportTrack(vcWindow* window,       // the window reported for, or null
                      qxErrStream* stream,    // the stream, or null
                      qxErr* error,           // the error; consumed
                      const char* label,      // the track button's label, or null
                      const char* name,       // the tracking procedure's name, or null
                      vscmSexp env,           // the environment to look it up in
                      qxTypespec* ts,         // the tracking value's typespec
                      qxWord* value)          // the tracking value, copied
{
    error = takePending(error);
    if (error == nullptr) return;
    reportGuarded(window, stream, error, Tracking{label, name, env, ts, value});
}

/*
 * vcErrReportFromString --
 *     Reports the error of one error line; a line that does not parse is
 *     reported whole as an Error of the tool "???".  The pending exception
 *     error is left alone.
 */
void vcErrReportFromString(vcWindow* window,       // the window reported for, or null
                           qxErrStream* stream,    // the stream, or null
                           const char* text)       // the error line
{
    if (text == nullptr) text = "";
    qxErr* error = qxErrCreateFromString(text);
    if (error == nullptr) error = qxErrCreate(nullptr, "???", 0, qxErrSevError, 0, text);
    reportGuarded(window, stream, error);
}

void vcErr_ReportBuilt(vcWindow* window, qxErrStream* stream, qxErr* (*build)(void*),
                       void* context) {
    qxErr* error = nullptr;
    qxExTry(qxExAll, [&] { error = build(context); }, [&] {
        error = qxExErrV;   // the failure to build it is reported in its place
        qxExErrV = nullptr;
    });
    vcErrReport(window, stream, error);
}

// The foundation library's error output after the redirection.
static void redirectedOut(qxErrStream* stream, qxErr* error) {
    vcErrReport(nullptr, stream, error);
}

/*
 * vcErrRedirect --
 *     Makes this module's reporting the foundation library's error output.
 */
void vcErrRedirect() {
    qxErrOutFuncV = redirectedOut;
}

/*
 * ----------------------------------------------------------------------
 * Script functions
 * ----------------------------------------------------------------------
 */

// The error stream of a script argument: the empty list is none; another
// value that is not a stream fails with 1121.
static qxErrStream* scriptStream(vscmSexp x) {
    if (x == nullptr) return nullptr;
    qxWord word = 0;
    vscmGcGuard guard(&x);
    qxExTry(qxExAll, [&] { word = vscmSexpToTypespecData(qxErrStreamVT, x); }, [&] {
        qxExDispose();
        std::string printed = vscmSexpToString(x);
        qxExThrowBuild(qxExFailed, nullptr, "vcore", VCORE_ERR_NOT_STREAM, printed.c_str());
    });
    return reinterpret_cast<qxErrStream*>(word);
}

// "Report": reports a copy of the error.
static void errScriptReport(vcWindow* window, vscmSexp stream, qxErr* error) {
    vcErrReport(window, scriptStream(stream), qxErrCopy(error));
}

// "ReportFromString".
static void errScriptReportFromString(vcWindow* window, vscmSexp stream, const char* text) {
    vcErrReportFromString(window, scriptStream(stream), text);
}

static const vscmCallbackRec errCallbacks[] = {
    {vcScriptFn<errScriptReport>, "Report", qxVoidVT, 3, {vcWindowVT, vscmVT, qxErrVT}},
    {vcScriptFn<errScriptReportFromString>, "ReportFromString", qxVoidVT, 3,
     {vcWindowVT, vscmVT, qxStringVT}},
};

// "SpawnHelp": help on the topic, unchecked.
static void alertScriptSpawnHelp(vcWindow* window, const char* file, const char* topic) {
    vcAlertSpawnHelp(window, file, topic, 0);
}

// "SetCloseCommand": the continue buttons run the command from now on.
static void alertScriptSetCloseCommand(vcCmd* cmd) {
    vcCmd* old = alertCloseCmdV;
    alertCloseCmdV = vcCmdCopy(cmd);
    if (old != nullptr) vcCmdFree(old);
}

static void alertScriptDestroy(vcAlert* a) {
    alertFree(a);
}

static const vscmCallbackRec alertCallbacks[] = {
    {vcScriptFn<alertSize>, "_Size", qxVoidVT, 4, {vcAlertVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<alertScriptDestroy>, "_Destroy", qxVoidVT, 1, {vcAlertVT}},
    {vcScriptFn<alertTrack>, "_trackitdown", qxVoidVT, 1, {vcAlertVT}},
    {vcScriptFn<alertHelp>, "_helpitout", qxVoidVT, 1, {vcAlertVT}},
    {vcScriptFn<alertScriptSpawnHelp>, "SpawnHelp", qxVoidVT, 3,
     {vcWindowVT, qxStringVT, qxStringVT}},
    {vcScriptFn<alertScriptSetCloseCommand>, "SetCloseCommand", qxVoidVT, 1, {vcCmdVT}},
};

static const vcWidgetType alertTypes[] = {{qxErrActionVT, 0}};

static const qxPrefRow alertPrefs[] = {
    {"width", qxUnsignedIntVT, 700, VCORE_HELP_1141},
    {"height", qxUnsignedIntVT, 200, VCORE_HELP_1142},
};

static const vcWidgetModule alertModule = {"vcAlert", vcAlertVT, &vcAlertFacV, 1, nullptr,
                                           nullptr, alertCallbacks, alertTypes, alertPrefs};

// Module end: the close command's reference and the boxes' tables.
static void errTerminate() {
    if (alertCloseCmdV != nullptr) vcCmdFree(alertCloseCmdV);
    alertCloseCmdV = nullptr;
    alertByWindowV.clear();
    alertByStreamV.clear();
    helpDisplayV = nullptr;
}

/*
 * vcErrInit --
 *     Creates the facility "vcAlert" with its region operations, helpers,
 *     the typespec qxErrActionVT and the preferences "width" and
 *     "height"; then the script package "vcErr".
 */
void vcErrInit() {
    vcWidgetInit(&alertModule);
    qxOnExitAdd2(errTerminate);
    vscmPurify();
    vscmGcVar package(vscmRegisterPackage("vcErr"));
    for (const vscmCallbackRec& row : errCallbacks) vscmRegisterCallback(package.v, &row);
}
