// qxErrReport.cc -- reporting of finished errors on the error file, and the
// fatal end of the program.

#include "qxErrReport.h"

#include "qxErr.h"
#include "qxEx.h"

#include <cstdarg>
#include <cstdio>

int qxErrStyleV[QX_ERR_CONTEXTS] = {qxErrStyleVerbose, qxErrStyleTerse, qxErrStyleTerse,
                                    qxErrStyleVerbose};
FILE* qxErrFileV;
qxErrOutFunc qxErrOutFuncV = qxErrReport;

static inline FILE* errFile() {
    return qxErrFileV != nullptr ? qxErrFileV : stderr;
}

void qxErrYell(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(errFile(), format, args);
    va_end(args);
    fflush(errFile());
}

/*
 * qxErrFatal --
 *     Prints the error in the fatal form and ends the program.
 * Side effects:
 *     The clean-up procedure and the abort handlers run; exit status 3, or
 *     a core dump for an Internal error.
 */
void qxErrFatal(qxErr* error) {
    FILE* out = errFile();
    fprintf(out, "\n*** Fatal error encountered ***\n%s\n", qxErrString(error, qxErrCtxStderr));
    fflush(out);
    qxAbort(error != nullptr && error->severity == qxErrSevInternal);
}

/*
 * qxErrReport --
 *     Prints the error on the error file, verbose unless the style says
 *     otherwise; Disabled errors are not printed.
 * Side effects:
 *     The pending exception error is printed behind this one and disposed
 *     of; the caller's reference is consumed.  Fatal and Internal errors end
 *     the program through qxErrFatal.
 */
void qxErrReport(qxErrStream*,        // error stream, or null
                 qxErr* error) {      // the error; consumed
    error = qxErr_LinkPending(error, qxExErrV);
    qxExErrV = nullptr;
    if (error == nullptr) return;
    if (error->severity == qxErrSevFatal || error->severity == qxErrSevInternal) {
        qxErrFatal(error);
    }
    if (error->severity != qxErrSevDisabled) {
        FILE* out = errFile();
        fprintf(out, "%s\n", qxErrString(error, qxErrCtxStderr));
        fflush(out);
    }
    qxErrDestroy(error);
}

void qxErrReport2(const char* tool, int severity, const char* text) {
    qxErrReport(nullptr, qxErrCreate(nullptr, tool, 0, severity, 0, text));
}

/*
 * ----------------------------------------------------------------------
 * Error output
 * ----------------------------------------------------------------------
 */

void qxErrOut(qxErrStream* stream, qxErr* error) {
    qxErrOutFuncV(stream, error);
}

void qxErrOutBuildVa(qxErrStream* stream, const char* location, const char* msgFile,
                     int number, va_list args) {
    qxErrOutFuncV(stream, qxErrBuildVa(location, msgFile, number, args));
}

void qxErrOut2(const char* tool, int severity, const char* text) {
    qxErrOutFuncV(nullptr, qxErrCreate(nullptr, tool, 0, severity, 0, text));
}

void qxErrOut3(const char* location, const char* tool, int severity, const char* text) {
    qxErrOutFuncV(nullptr, qxErrCreate(location, tool, 0, severity, 0, text));
}
