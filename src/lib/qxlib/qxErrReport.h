// qxErrReport.h -- where finished errors go: the error file, the error log
// and the program's end for Fatal and Internal errors.

#pragma once

#include "qxlib.h"

// printf straight to the error file.
void qxErrYell(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a new error of tool, severity and text; Fatal and Internal errors
// end the program.
void qxErrReport2(const char* tool, int severity, const char* text);
