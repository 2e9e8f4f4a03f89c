// vcErr.cc -- error reporting: the severity rules that decide what a
// caught error becomes, and the redirection of the foundation library's
// error output through them.

#include "vcErr.h"

#include "vcFac.h"
#include "vcPlaceholder.h"
#include "vcRegion.h"
#include "vcWin.h"

#include "qxEx.h"

#include <cstdio>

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
        if (stream != nullptr) qxErrStreamAdd(stream, error);   // the stream's list
        showError(error);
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

/*
 * vcErrInit --
 *     Creates the facility "vcAlert".  Its functions, preferences and the
 *     package "vcErr" come with alert boxes.
 */
void vcErrInit() {
    vcAlertFacV = vcFacCreate("vcAlert", vcAlertVT);
}
