// qxErrReport.cc -- reporting of finished errors.

#include "qxErrReport.h"

#include "qxErr.h"
#include "qxEx.h"

#include <cstdarg>
#include <cstdio>

static const char* const errSevWords[] = {"Error", "Status", "Note", "Warning",
                                          "Fatal", "Internal Error", "Disabled"};

void qxErrYell(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
}

/*
 * qxErrReport2 --
 *     Prints the error verbose on the error file.  Fatal and Internal
 *     errors print the fatal form and end the program.
 */
void qxErrReport2(const char* tool, int severity, const char* text) {
    const char* word = severity >= 0 && severity <= 6 ? errSevWords[severity] : "Error";
    char line[1024];
    snprintf(line, sizeof line, "%s: %s: %s", tool ? tool : "", word, text ? text : "");
    if (severity == qxErrSevFatal || severity == qxErrSevInternal) {
        fprintf(stderr, "\n*** Fatal error encountered ***\n%s\n", line);
        fflush(stderr);
        qxAbort(severity == qxErrSevInternal);
    }
    fprintf(stderr, "%s\n", line);
    fflush(stderr);
}
