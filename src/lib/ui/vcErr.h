// vcErr.h -- error reporting: what a caught error becomes for the user.
//
// Every report consumes the reporter's reference to the error, takes the
// pending exception error into its chain, writes it to the error log and
// then follows its severity: Fatal and Internal errors end the program
// ("\n*** Fatal error encountered ***\n" and the text, exit status 3),
// Disabled ones and those whose action (qxErrActionV) is disabled show
// nothing.  An error whose action is statusLine, reported for a window and
// with no stream, replaces the text of the window's status line (in the
// status-line style) or, in a window without one, shows nowhere.  Until
// alert boxes exist, every other shown error goes to the error file
// (standard error, or standard output with the error preference "stdout"
// On) in the standard-error style.  Reporting never throws.

#pragma once

#include "qxErr.h"
#include "qxErrReport.h"

#include <tuple>

struct vcWindow;

void vcErrReport(struct vcWindow* window, qxErrStream* stream, qxErr* error);
void vcErrReportFromString(struct vcWindow* window, qxErrStream* stream, const char* text);
void vcErrRedirect();

// Builds the error of a numbered message (its severity from the message)
// and reports it; a message that cannot be built is reported instead.
void vcErr_ReportBuilt(struct vcWindow* window, qxErrStream* stream, qxErr* (*build)(void*),
                       void* context);

template <class... A>
inline void vcErrReportBuild(struct vcWindow* window, qxErrStream* stream, const char* location,
                             const char* msgFile, int number, A... args) {
    struct Ctx {
        const char* location;
        const char* msgFile;
        int number;
        std::tuple<A...> args;
    } ctx{location, msgFile, number, {args...}};
    vcErr_ReportBuilt(window, stream, [](void* p) {
        Ctx* c = static_cast<Ctx*>(p);
        return std::apply([c](auto... a) { return qxErrBuild(c->location, c->msgFile, c->number, a...); },
                          c->args);
    }, &ctx);
}

extern qxTypespec vcAlertTS;
#define vcAlertVT (&vcAlertTS)
extern struct vcFacility* vcAlertFacV;
void vcErrInit();

// The capacity of the entry arrays of the alert box owning its stream for
// the window (null included), 0 when there is none.
int vcErrAlertCapacity(struct vcWindow* window);
// The stream listed by the alert box owning its stream for the window (null
// included), or null when there is none.
qxErrStream* vcErrAlertStream(struct vcWindow* window);
