// qxErrReport.h -- where finished errors go: the error file, the error
// log, error streams, and the program's end for Fatal and Internal errors.
//
// Every reporting routine consumes the caller's reference to the error and
// disposes of the pending exception error (it is printed with the reported
// one).  Every reported error except Status ones is also appended to the
// error log, a file "BASE-PID.err" (BASE the program's base name) in the
// directory "QX_LOGDIR" (else the current one), made when the first error
// is logged; older logs of finished runs of the program are pruned then.
//
// The error database "err" (qxErrInit) holds the options
//     action_status, action_note, action_warning, action_error
//         (qxErrActionVT: statusLine, alertBox, disabled)
//     style_stderr, style_statusLine, style_alertBox
//         (qxErrStyleVT: terse, verbose)
//     stdout (On: errors go to standard output), logging (On: the log is
//     written), keep_logfiles (older logs kept)
// which qxErrGetPrefs copies into the tables below.
//
// Start-up calls qxErrInit (&argc, argv), then qxExInit (&argc, argv), and
// qxErrGetPrefs () again once every module has added its preferences.

#pragma once

#include "qxErr.h"
#include "qxType.h"
#include "qxlib.h"

#include <cstdarg>
#include <cstdio>

// Output contexts of an error text, and the two styles.
enum {
    qxErrCtxStderr = 0,
    qxErrCtxStatusLine = 1,
    qxErrCtxAlertBox = 2,
    qxErrCtxLogFile = 3
};
#define QX_ERR_CONTEXTS 4
enum { qxErrStyleTerse = 0, qxErrStyleVerbose = 1 };

// What the window layer does with an error of each severity.
enum { qxErrActionStatusLine = 0, qxErrActionAlertBox = 1, qxErrActionDisabled = 2 };
#define QX_ERR_SEVERITIES 7

// The number of the error log's own warnings, which are never logged.
#define QX_ERR_LOG_WARNING 1120

// The style of each output context (qxErrString formats with it).
extern int qxErrStyleV[QX_ERR_CONTEXTS];

// The action of each severity (read by the window layer's output routine).
extern int qxErrActionV[QX_ERR_SEVERITIES];

// The error file; null means standard error.
extern FILE* qxErrFileV;

// Typespecs: the action and style enumerations, error objects (text = the
// chain in the standard-error style; copy qxErrCopy, free qxErrDestroy) and
// error streams (text "%d message(s)").
extern qxTypespec qxErrActionTS, qxErrStyleTS, qxErrTS, qxErrStreamTS;
#define qxErrActionVT (&qxErrActionTS)
#define qxErrStyleVT (&qxErrStyleTS)
#define qxErrVT (&qxErrTS)
#define qxErrStreamVT (&qxErrStreamTS)

/*
 * Error streams: count reported errors by severity and list them while an
 * alert shows them.
 */

struct qxDlistList;

typedef struct qxErrStream {
    struct qxDlistList* errors;   // the listed errors (one reference each)
    int alert;                    // an alert is showing the list
    int destroyDeferred;          // freed when the alert ends
    int nStatus, nNote, nWarning, nError, nInternal;
    int refCount;
} qxErrStream;

qxErrStream* qxErrStreamCreate();
void qxErrStreamDestroy(qxErrStream* stream);
void qxErrStreamAdd(qxErrStream* stream, qxErr* error);
int qxErrStreamCount(qxErrStream* stream);
qxErr* qxErrStreamError(qxErrStream* stream, int n);
int qxErrStreamGetAlert(qxErrStream* stream);
void qxErrStreamSetAlert(qxErrStream* stream, int flag);
int qxErrStreamBaddest(qxErrStream* stream);
void qxErrStreamSummary(qxErrStream* stream, int* notes, int* warnings, int* errors,
                        int* internals);
// 3 any Internal error, 2 any Error, 1 any Warning, else 0.
int qxErrStreamExitCode(qxErrStream* stream);

/*
 * Start-up.
 */

// Once: the program name for the log, the database "err" with its
// options taken off the command line, then qxErrGetPrefs.
void qxErrInit(int* argc, char** argv);
// Reads the options of "err" into the tables, the error file and the log.
void qxErrGetPrefs();

/*
 * Error output and reporting.
 */

// The error output routine: takes (stream or null, error) and consumes the
// error.  qxErrReport until a window layer installs its own.
typedef void (*qxErrOutFunc)(qxErrStream* stream, qxErr* error);
extern qxErrOutFunc qxErrOutFuncV;

// Error output: through qxErrOutFuncV.
void qxErrOut(qxErrStream* stream, qxErr* error);
void qxErrOutBuildVa(qxErrStream* stream, const char* location, const char* msgFile,
                     int number, va_list args);
void qxErrOut2(const char* tool, int severity, const char* text);
void qxErrOut3(const char* location, const char* tool, int severity, const char* text);

// Hands an error built from a numbered message to the error output.
template <class... A>
inline void qxErrOutBuild(qxErrStream* stream, const char* location, const char* msgFile,
                          int number, A... args) {
    qxErrOut(stream, qxErrBuild(location, msgFile, number, args...));
}

// Plain reporting: logged, counted in the stream, printed on the error
// file; Fatal and Internal errors end the program.
void qxErrReport(qxErrStream* stream, qxErr* error);
void qxErrReportBuildVa(qxErrStream* stream, const char* location, const char* msgFile,
                        int number, va_list args);
void qxErrReport2(const char* tool, int severity, const char* text);

template <class... A>
inline void qxErrReportBuild(qxErrStream* stream, const char* location, const char* msgFile,
                             int number, A... args) {
    qxErrReport(stream, qxErrBuild(location, msgFile, number, args...));
}

// Logs and prints the error in the fatal form and ends the program: exit
// status 3, a core dump for Internal errors.
[[noreturn]] void qxErrFatal(qxErr* error);

// printf straight to the error file.
void qxErrYell(const char* format, ...) __attribute__((format(printf, 1, 2)));

/*
 * The error log.
 */

void qxErrLog(qxErr* error);
void qxErrLogEnable(int on);
int qxErrLogIsEnabled();
void qxErrLogOpenFile();
void qxErrLogCloseFile();
void qxErrLogSetArgv0(const char* program);
void qxErrLogKeepFiles(int count);
// The log's name once made (absolute), else null.
const char* qxErrLogFileName();
// Removes the logs of finished runs that match pattern ("DIR/BASE-*.err":
// the "*" standing for a process id of a process no longer running),
// keeping the newest keep of them.
void qxErrSaveOnlyNewestFiles(const char* pattern, int keep);
