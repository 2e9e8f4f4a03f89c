// vcErr.h -- error reporting: what a caught error becomes for the user.
//
// Every report consumes the reporter's reference to the error, takes the
// pending exception error into its chain, writes it to the error log and
// then follows its severity: Fatal and Internal errors end the program
// ("\n*** Fatal error encountered ***\n" and the text, exit status 3),
// Disabled ones and those whose action (qxErrActionV) is disabled show
// nothing.  An error whose action is statusLine, reported for a window and
// with no stream, replaces the text of the window's status line (in the
// status-line style) or, in a window without one, shows nowhere.  Every
// other shown error is listed in an alert box: the box of the stream given,
// else the box collecting the reports of the window (or of no window),
// else a new one.  Without a display, or without the facilities a box is
// made of, it goes to the error file (standard error, or standard output
// with the error preference "stdout" On) in the standard-error style.
// Reporting never throws.

#pragma once

#include "vscmCell.h"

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

// An alert box (allocation tag "errorAlertBox"): entry i lists the
// stream's error first + i; the four tracking arrays hold capacity
// entries (1, then multiples of 20).  An entry whose name is the shared
// default name tracks with "track" of the facility "vcAlert"; any other
// keeps a copy of its name, its environment and a script value as
// collector roots at their slots.
typedef struct vcAlert {
    qxErrStream* stream;            // the reports listed
    int32_t ownsStream;             // 1: made for the box, destroyed with it
    int32_t selected;               // the selected entry, -1 for none
    int32_t count;                  // entries listed
    int32_t capacity;               // size of the four arrays
    int32_t shownSeverity;          // the severity whose icon shows (6 at first)
    char** trackNames;
    vscmSexp* trackEnvs;
    qxTypespec** trackTs;
    qxWord* trackValues;
    struct vcWindow* window;        // the box's own window
    struct vcWindow* reporting;     // the window reported for, or null
    struct vcRegion* root;          // "Alert", of the facility "vcAlert"
    struct vcRegion* layout;        // the outer table
    struct vcRegion* icon;
    struct vcRegion* list;          // the pick list of the entries
    struct vcRegion* track;         // the track button
    struct vcRegion* help;          // the help button
    int32_t fresh;                  // the selection is the user's (or the first)
    int32_t first;                  // the stream's index of entry 0
} vcAlert;

extern qxTypespec vcAlertTS;
#define vcAlertVT (&vcAlertTS)
extern struct vcFacility* vcAlertFacV;
void vcErrInit();

void vcErrReportTrack(struct vcWindow* window, qxErrStream* stream, qxErr* error,
                      const char* label, const char* name, vscmSexp env, qxTypespec* ts,
                      qxWord* value);
qxErr* vcAlertCurrError(vcAlert* alert);
void vcAlertSpawnHelp(struct vcWindow* window, const char* file, const char* topic, int check);

// The help viewer the alert boxes and the parameter dialogs show help in,
// set at start-up; without one no help is available.
typedef struct vcErrHelpProcs {
    int (*available)(const char* file, const char* topic);     // the topic is in the file
    void* (*create)(struct vcWindow* window, const char* file, const char* topic);  // a display, or null
    struct vcWindow* (*window)(void* display);                 // the display's window
    void (*warp)(void* display, const char* file, const char* topic);   // shows another topic
} vcErrHelpProcs;
extern const vcErrHelpProcs* vcErrHelpV;
int vcErrHelpAvailable(const char* file, const char* topic);

// The alert box owning its stream for the window (null included), or null.
vcAlert* vcErrAlertOf(struct vcWindow* window);
