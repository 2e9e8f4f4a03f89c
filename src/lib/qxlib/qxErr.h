// qxErr.h -- error objects: one reportable condition each, chained and
// reference counted.
//
// Ownership: an error is created with one reference; qxErrCopy adds one to
// every error of a chain, qxErrDestroy drops one from every error of a
// chain.  Whoever holds the head's reference owns the chain.  Texts handed
// to the creating routines are copied.  qxErr_String, qxErrString and the
// location routines return shared buffers that the next call rewrites.

#pragma once

#include "qxMsgArgs.h"
#include "qxlib.h"

#include <cstdarg>
#include <cstdio>

// Severities, in order; each has a word and a letter.
enum {
    qxErrSevError = 0,      // "Error", E
    qxErrSevStatus = 1,     // "Status", S
    qxErrSevNote = 2,       // "Note", I
    qxErrSevWarning = 3,    // "Warning", W
    qxErrSevFatal = 4,      // "Fatal", F
    qxErrSevInternal = 5,   // "Internal Error", Z
    qxErrSevDisabled = 6    // "Disabled", D
};

// An error record.  The head of a chain is the newest or most general error.
typedef struct qxErr {
    char* tool;             // managed string: the tool, or the message file
    char* location;         // managed string, or null
    char* text;             // managed string; may hold several lines
    struct qxErr* next;     // the next (earlier) error of the chain
    int number;             // message number, 0 for none
    int severity;           // qxErrSev*
    int refCount;
} qxErr;

// The tool whose errors print as their bare text.
#define QX_ERR_USER_FORMATTED "USER_FORMATTED"

// Size of the shared location buffer and of a parsed field, zero included.
#define QX_ERR_LOCATION_SIZE 512

// Creation and lifetime.
qxErr* qxErrCreate(const char* location, const char* tool, int number, int severity,
                   qxWord ignored, const char* text);
qxErr* qxErrCreate2(const char* tool, int severity, const char* text);
// Building from a numbered message: the message's text is formatted with
// the arguments only when their kinds suit its conversions (qxMsgArgs.h);
// the va_list form checks the text alone unless given the kinds.
qxErr* qxErrBuildVa(const char* location, const char* msgFile, int number, va_list args);
qxErr* qxErrBuildArgsVa(const char* location, const char* msgFile, int number,
                        const qxMsgArgs* kinds, va_list args);
qxErr* qxErr_BuildArgs(const char* location, const char* msgFile, int number,
                       const qxMsgArgs* kinds, ...);

template <class... A>
inline qxErr* qxErrBuild(const char* location, const char* msgFile, int number, A... args) {
    return qxErr_BuildArgs(location, msgFile, number, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}
qxErr* qxErrCopy(qxErr* error);
void qxErrDestroy(qxErr* error);
qxErr* qxErrAppend(qxErr* a, qxErr* b);
void qxErrAppendText(qxErr* error, const char* text);

// Accessors; the results are borrowed.
const char* qxErrApp(qxErr* error);
const char* qxErrLocation(qxErr* error);
const char* qxErrText(qxErr* error);
int qxErrSeverity(qxErr* error);
int qxErrNum(qxErr* error);

// Walks a chain; stops with 0 at the first call that returns 0, else 1.
int qxErrLoop(qxErr* error, int (*fn)(qxErr* error, qxWord arg), qxWord arg);
int qxErrLoop2(qxErr* error, int (*fn)(qxErr* error, qxWord arg1, qxWord arg2), qxWord arg1,
               qxWord arg2);

// Location texts, in the shared location buffer.
const char* qxErrLocationLine(const char* file, int line);
const char* qxErrLocationFile(const char* file);
const char* qxErrLocationMessage(const char* file, int line, int number);
const char* qxErrLocationRoutine(const char* routine);

// Severity words and letters.
const char* qxErrSeverityToString(int severity);
int qxErrStringToSeverity(const char* word);
int qxErrSeverityToChar(int severity);
int qxErrCharToSeverity(int letter);

// Text forms.  The context is an output context of the reporting layer:
// 0 standard error, 1 status line, 2 alert box, 3 log file.
const char* qxErr_String(qxErr* error, int verbose);
const char* qxErrString(qxErr* error, int context);
char* qxErrStringAlloc(qxErr* error, int context);

// Parsing of verbose error lines and error files.
qxErr* qxErrCreateFromString(const char* line);
int qxErrReadErrorFile(FILE* file, int (*fn)(qxErr* chain, qxWord arg), qxWord arg);

// Internal steps, shared with the exception and reporting modules and the
// message module.

// The error made from a generated message text "[S]text": tool, location
// and number as given, severity from the letter S.  A malformed or cut
// text comes back wrapped in a "qxlib" error that says so.
qxErr* qxErr_BuildFromText(const char* location, const char* tool, int number,
                           const char* text, int cut);

// Links the pending chain behind error unless the two chains already share
// an error (then nothing is linked: a link would close a cycle).  A null
// error gives the pending chain.
qxErr* qxErr_LinkPending(qxErr* error, qxErr* pending);
