// qxErrReport.h -- where finished errors go: the error file, and the
// program's end for Fatal and Internal errors.
//
// Every reporting routine consumes the caller's reference to the error and
// disposes of the pending exception error (it is printed with the reported
// one).

#pragma once

#include "qxErr.h"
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

// The style of each output context (qxErrString formats with it).
extern int qxErrStyleV[QX_ERR_CONTEXTS];

// The error file; null means standard error.
extern FILE* qxErrFileV;

// An error stream counts and lists reported errors; its module is not part
// of the library yet, so the stream arguments below are accepted and not
// used.
typedef struct qxErrStream qxErrStream;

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

// Plain reporting on the error file; Fatal and Internal errors end the
// program.
void qxErrReport(qxErrStream* stream, qxErr* error);
void qxErrReport2(const char* tool, int severity, const char* text);

// Prints the fatal form of the error and ends the program: exit status 3,
// a core dump for Internal errors.
[[noreturn]] void qxErrFatal(qxErr* error);

// printf straight to the error file.
void qxErrYell(const char* format, ...) __attribute__((format(printf, 1, 2)));
