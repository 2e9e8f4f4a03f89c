// vcErr.cc -- error reporting: the severity rules that decide what a
// caught error becomes, and the redirection of the foundation library's
// error output through them.

#include "vcErr.h"

#include "vcButnRow.h"
#include "vcButton.h"
#include "vcFac.h"
#include "vcIcon.h"
#include "vcPicklist.h"
#include "vcPlaceholder.h"
#include "vcScript.h"
#include "vcRegion.h"
#include "vcScroll.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPkg.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxEx.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

/*
 * showError --
 *     Shows an error that its severity's action lets through.  Until the
 *     window layer gives status lines and alert boxes, that is one entry
 *     on the error file in the standard-error style.
 */
static void showError(qxErr* error) {
    FILE* out = qxErrFileV != nullptr ? qxErrFileV : stderr;
    fprintf(out, "%s\n", qxErrString(error, qxErrCtxStderr));
    fflush(out);
}


/*
 * Alert boxes: a window listing the reports of one error stream, with the
 * icon of the worst severity and the buttons Continue, Visit (Next) and
 * Help.  One entry per report; the arrays grow to multiples of 20.
 */
namespace {
struct AlertEntry {
    std::string trackProc;   // empty: the default tracking
};
struct Alert {
    qxErrStream* stream = nullptr;
    int ownsStream = 0;
    int selected = -1;
    int count = 0;
    int capacity = 1;
    int shownSeverity = qxErrSevDisabled;
    std::vector<AlertEntry> entries;
    vcWindow* window = nullptr;
    vcWindow* reporting = nullptr;
    vcRegion* root = nullptr;
    vcRegion* icon = nullptr;
    vcRegion* list = nullptr;
    vcRegion* track = nullptr;
    vcRegion* help = nullptr;
    int fresh = 0;
};
}   // namespace

// The boxes that own their stream, by reporting window (null included),
// and every box by its stream.
static std::unordered_map<vcWindow*, Alert*> alertByWindowV;
static std::unordered_map<qxErrStream*, Alert*> alertByStreamV;
static int alertBuildingV;   // nonzero while a box is being built

int vcErrAlertCapacity(vcWindow* window) {
    auto it = alertByWindowV.find(window);
    return it == alertByWindowV.end() ? 0 : it->second->capacity;
}

qxErrStream* vcErrAlertStream(vcWindow* window) {
    auto it = alertByWindowV.find(window);
    return it == alertByWindowV.end() ? nullptr : it->second->stream;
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

static void alertSetEnabled(vcRegion* button, int on) {
    if (button != nullptr && !vcRegionDestroyed(button)) vcRegionEnable(button, on, 1);
}

// Selects entry i (or none with -1) and sets the buttons by it.
static void alertSelect(Alert* a, int i, int pick) {
    a->selected = i;
    if (pick && i >= 0) vcPicklistSetPick(a->list, i);
    qxErr* e = i >= 0 ? qxErrStreamError(a->stream, i) : nullptr;
    alertSetEnabled(a->track, errorLocation(e) != nullptr);
    alertSetEnabled(a->help, 0);   // no help layer: help is never available
}

// The pick list's notifier: value, on, index.
static void alertPicked(qxWord data, qxWord value, qxWord on, qxWord) {
    Alert* a = reinterpret_cast<Alert*>(data);
    if (on == 0) return;
    a->fresh = 1;
    alertSelect(a, int(value), 0);
}

/*
 * alertAddEntry --
 *     Lists the stream's error count as a static text in the pick list
 *     (value its index) and sets the icon by the worst severity.
 */
static void alertAddEntry(Alert* a, const char* trackProc) {
    int i = a->count;
    if (i + 1 > a->capacity) a->capacity = ((i + 1 + 19) / 20) * 20;
    a->entries.reserve(size_t(a->capacity));
    a->entries.push_back(AlertEntry{trackProc != nullptr ? trackProc : ""});
    // The entry is the list's label (the list does not hold cell regions).
    std::string text = qxErrString(qxErrStreamError(a->stream, i), qxErrCtxAlertBox);
    qxWord value = qxWord(i);
    vcPicklistAdd(a->list, text.c_str(), nullptr, qxIntVT, &value);
    int worst = qxErrStreamBaddest(a->stream);
    if (worst != a->shownSeverity) {
        a->shownSeverity = worst;
        vcIconSet(a->icon, worst == qxErrSevStatus || worst == qxErrSevNote ? "info"
                           : worst == qxErrSevWarning                      ? "bang"
                                                                           : "dont");
    }
    a->count++;
}

static void alertForgetWindow(qxWord data, qxWord window, qxWord, qxWord) {
    auto it = alertByWindowV.find(reinterpret_cast<vcWindow*>(window));
    if (it != alertByWindowV.end() && it->second == reinterpret_cast<Alert*>(data)) {
        alertByWindowV.erase(it);
    }
}

// Frees a box whose window went: detaches it from its stream.
static void alertFree(qxWord data, qxWord, qxWord, qxWord) {
    Alert* a = reinterpret_cast<Alert*>(data);
    if (a->ownsStream) {
        auto it = alertByWindowV.find(a->reporting);
        if (it != alertByWindowV.end() && it->second == a) alertByWindowV.erase(it);
    }
    alertByStreamV.erase(a->stream);
    qxErrStreamSetAlert(a->stream, 0);
    if (a->ownsStream) qxErrStreamDestroy(a->stream);
    delete a;
}

static vcCmd* alertCloseCmdV;   // set by SetCloseCommand

static void alertContinue(qxWord data, vcEvent* event) {
    Alert* a = reinterpret_cast<Alert*>(data);
    if (alertCloseCmdV != nullptr) {
        vcButtonCallCmd(reinterpret_cast<qxWord>(alertCloseCmdV), event);
        return;
    }
    vcWinDestroy(a->window, nullptr);
}

/*
 * alertTrack --
 *     The track button: with a fresh selection tracks the selected report
 *     (1101 when it has no location); else advances to the next report
 *     with a location (1102 past the last, the walk then restarts).  The
 *     entry's tracking procedure gets the tool, severity, number and
 *     location; its answer is reported.
 */
static void alertTrack(qxWord data, vcEvent*) {
    Alert* a = reinterpret_cast<Alert*>(data);
    const char* loc = nullptr;
    if (a->fresh && a->selected >= 0) {
        loc = errorLocation(qxErrStreamError(a->stream, a->selected));
        if (loc == nullptr) {
            vcErrReportBuild(a->window, nullptr, nullptr, "vcore", VCORE_ALERT_NO_LOCATION);
            return;
        }
    } else {
        int i = a->selected + 1;
        while (i < a->count && errorLocation(qxErrStreamError(a->stream, i)) == nullptr) i++;
        if (i >= a->count) {
            a->fresh = 0;
            alertSelect(a, -1, 0);
            alertSetEnabled(a->track, 0);
            vcErrReportBuild(a->window, nullptr, nullptr, "vcore", VCORE_ALERT_NO_MORE);
            return;
        }
        alertSelect(a, i, 1);
        loc = errorLocation(qxErrStreamError(a->stream, i));
    }
    a->fresh = 0;
    const std::string& named = a->entries[size_t(a->selected)].trackProc;
    const char* proc = named.empty() ? "track" : named.c_str();
    qxErr* e = qxErrStreamError(a->stream, a->selected);
    const char* tool = qxErrApp(e);
    qxWord words[5] = {reinterpret_cast<qxWord>(tool != nullptr ? tool : ""),
                       qxWord(qxErrSeverity(e)), qxWord(qxErrNum(e)),
                       reinterpret_cast<qxWord>(loc != nullptr ? loc : ""), 0};
    qxTypespec* const types[5] = {qxStringVT, qxIntVT, qxIntVT, qxStringVT, qxVoidVT};
    std::string where = loc != nullptr ? loc : "";
    if (!vscmFuncall(vscmStringToSymbol(proc), vcFacEnv(vcAlertFacV), vscmVT, 5, types, words)) {
        vcErrReportBuild(a->window, nullptr, nullptr, "vcore", VCORE_ALERT_TRACK_UNDEFINED, proc);
        return;
    }
    vscmGcVar result;
    result = reinterpret_cast<vscmSexp>(qxTypeReturnDataV);
    if (result == nullptr) return;   // the empty list: tracked
    int answer = -1;
    qxExTry(qxExAll, [&] { answer = vscmSexpToInt(result); }, [] { qxExDispose(); });
    if (answer == VCORE_ALERT_TRACK_NO_FILE || answer == VCORE_ALERT_TRACK_NO_LINE) {
        vcErrReportBuild(a->window, nullptr, nullptr, "vcore", answer, where.c_str());
    } else if (answer == VCORE_ALERT_TRACK_NO_WINDOW) {
        vcErrReportBuild(a->window, nullptr, nullptr, "vcore", answer);
    } else {
        std::string printed = vscmSexpToString(result);
        vcErrReportBuild(a->window, nullptr, nullptr, "vcore", VCORE_ALERT_TRACK_ANSWER, proc,
                         printed.c_str());
    }
}
static void alertHelp(qxWord, vcEvent*) {}   // disabled: no help layer

/*
 * alertCreate --
 *     Builds the box of a stream holding one report: the button row, the
 *     pick list in a vertical scroll region, the icon, the tables, and
 *     the window (a pop-up of the reporting window's top-level ancestor,
 *     else a top-level window).
 */
static Alert* alertCreate(vcWindow* window, qxErrStream* stream, int owns, const char* label,
                          const char* trackProc) {
    auto* a = new Alert;
    a->stream = stream;
    a->ownsStream = owns;
    a->reporting = window;
    a->entries.reserve(1);
    vcRegion* root = nullptr;
    qxExTry(qxExAll, [&] {
        root = vcTableCreate("Alert", 1, 1);
        vcRegion* outer = vcTableCreate("alert box buttons_and_stuff", 2, 1);
        vcTableAdd(root, outer);
        vcRegion* top = vcTableCreate("alert box icon_and_reports", 1, 2);
        vcTableAdd(outer, top);
        vcRegion* row = vcButnRowCreate("button_row", nullptr, "Cancel", "Continue", alertContinue,
                                        reinterpret_cast<qxWord>(a), "Track",
                                        label != nullptr ? label : "Visit (Next)", alertTrack,
                                        reinterpret_cast<qxWord>(a), "Help", "Help", alertHelp,
                                        reinterpret_cast<qxWord>(a), nullptr);
        vcTableAdd(outer, row);
        a->track = vcButnRowGet(row, 1);
        a->help = vcButnRowGet(row, 2);
        a->icon = vcIconCreate("alert box icon");
        vcTableAdd(top, a->icon);
        vscmGcVar prefs;
        qxWord zero = 0, one = 1;
        prefs = vscmCons(vscmCons(vscmStringToSymbol("columns"), vscmTypespecCons(qxIntVT, &one)),
                         prefs);
        prefs = vscmCons(vscmCons(vscmStringToSymbol("will_scroll"),
                                  vscmTypespecCons(qxIntVT, &zero)), prefs);
        a->list = vcPicklistCreate("alert box reports picklist", 1, 1, prefs);
        vcTableAdd(top, vcScrollCreate(a->list, 0, 1, vcScrollVActive, 0));
        vcPicklistNotify(a->list, alertPicked, reinterpret_cast<qxWord>(a));
        alertAddEntry(a, trackProc);
        vcRegionSetFocus(root, row);
        int flags = vcWinNoCmdline | vcWinNoBindings;
        if (window != nullptr) {
            a->window = vcWinCreatePopup(vcWinAncestor(window), root, nullptr, flags);
            vcWinSetDefaultAction(a->window, vcButnRowGet(row, 0));
        } else {
            a->window = vcWinCreateRegion(vcBrastileV, nullptr, root, flags);
        }
    }, [&] {
        if (root != nullptr && !vcRegionDestroyed(root) && vcRegionParent(root) == nullptr) {
            vcRegionDestroy(root);
        }
        delete a;
        qxExThrow(qxExTagV, qxExErrV);
    });
    a->root = root;
    qxErrStreamSetAlert(stream, 1);
    alertByStreamV[stream] = a;
    vcWinDestroyNotify(a->window, alertFree, reinterpret_cast<qxWord>(a));
    if (owns) {
        alertByWindowV[window] = a;
        if (window != nullptr) {
            vcWinDestroyNotify(window, alertForgetWindow, reinterpret_cast<qxWord>(a));
        }
    }
    alertSelect(a, 0, 1);
    a->fresh = 1;
    vcWinShow(a->window);
    return a;
}

// The facilities an alert box is made of, by name.
static const char* const alertFacilityNames[] = {
    "vcAlert", "vcWin", "vcTable", "vcButnRow", "vcButton", "vcLabel", "vcBorder",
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

/*
 * alertAddTracked --
 *     Adds an error to the alert box of its stream, of the window, or a
 *     new one.  A report made while a box is being built goes to standard
 *     error in the verbose style.
 */
static void alertAddTracked(vcWindow* window, qxErrStream* stream, qxErr* error,
                            const char* label, const char* trackProc) {
    if (!alertCanBuild()) {
        // No display, or not the facilities a box is made of: the error file.
        if (stream != nullptr) qxErrStreamAdd(stream, error);
        showError(error);
        return;
    }
    if (alertBuildingV) {
        fprintf(stderr, "%s\n", qxErr_String(error, qxErrStyleVerbose));
        fflush(stderr);
        return;
    }
    Alert* a = nullptr;
    if (stream != nullptr) {
        qxErrStreamAdd(stream, error);
        auto it = alertByStreamV.find(stream);
        if (it != alertByStreamV.end()) a = it->second;
    } else if (auto it = alertByWindowV.find(window); it != alertByWindowV.end()) {
        a = it->second;
        stream = a->stream;
        qxErrStreamAdd(stream, error);
    }
    if (a != nullptr) {
        alertAddEntry(a, trackProc);
        if (a->window->stateA & vcWinDrawn) alertSelect(a, a->count - 1, 1);
        vcWinShow(a->window);
        return;
    }
    int owns = 0;
    if (stream == nullptr) {
        stream = qxErrStreamCreate();
        owns = 1;
        qxErrStreamAdd(stream, error);
    }
    alertBuildingV++;
    qxExTry(qxExAll, [&] { alertCreate(window, stream, owns, label, trackProc); }, [&] {
        // No box: the report and the failure that stopped the box both go
        // to the error file, so that nothing is lost.
        alertBuildingV--;
        if (owns) qxErrStreamDestroy(stream);
        showError(error);
        if (qxExErrV != nullptr) showError(qxExErrV);
        qxExDispose();
    });
    alertBuildingV--;
}

static void alertAdd(vcWindow* window, qxErrStream* stream, qxErr* error) {
    alertAddTracked(window, stream, error, nullptr, nullptr);
}

/*
 * reportSteps --
 *     Logs an error and shows it by its severity's action: in the status
 *     line of the window reported for (nowhere when it has none) for
 *     statusLine with a window and no stream, else (until alert boxes
 *     exist) on the error file, joining the list of the stream given.
 * Side effects:
 *     Fatal and Internal errors end the program; the reference to the
 *     error is consumed.
 */
static void reportSteps(vcWindow* window, qxErrStream* stream, qxErr* error) {
    int severity = qxErrSeverity(error);
    if (severity == qxErrSevFatal || severity == qxErrSevInternal) qxErrFatal(error);   // logs it
    qxErrLog(error);
    int action = severity >= 0 && severity < QX_ERR_SEVERITIES && severity != qxErrSevDisabled
                     ? qxErrActionV[severity]
                     : qxErrActionDisabled;
    if (action == qxErrActionStatusLine && window != nullptr && stream == nullptr) {
        // The window's status line, else nowhere.
        if (window->status != nullptr && !vcRegionDestroyed(window->status)) {
            status_msg(window, qxErrString(error, qxErrCtxStatusLine));
        }
    } else if (action != qxErrActionDisabled) {
        alertAdd(window, stream, error);
    }
    qxErrDestroy(error);
}

/*
 * reportGuarded --
 *     Runs the report steps in a frame of their own, so that reporting
 *     never throws: a failure while reporting is printed as it stands and
 *     disposed of.
 */
static void reportGuarded(vcWindow* window, qxErrStream* stream, qxErr* error) {
    qxExTry(qxExAll, [&] { reportSteps(window, stream, error); }, [] {
        if (qxExErrV != nullptr) showError(qxExErrV);
        qxExDispose();
    });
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
    error = qxErr_LinkPending(error, qxExErrV);
    qxExErrV = nullptr;
    if (error == nullptr) return;
    reportGuarded(window, stream, error);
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

// The alert box record, the data of the facility "vcAlert".
constinit qxTypespec vcAlertTS = {"vcAlertVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcAlertFacV;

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

/*
 * vcErrInit --
 *     Creates the facility "vcAlert" and the script package "vcErr".
 */
void vcErrInit() {
    vcAlertFacV = vcFacCreate("vcAlert", vcAlertVT);
    vscmGcVar package(vscmRegisterPackage("vcErr"));
    for (const vscmCallbackRec& row : errCallbacks) vscmRegisterCallback(package.v, &row);
}
