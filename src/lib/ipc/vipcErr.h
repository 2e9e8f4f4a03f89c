// vipcErr.h -- the inter-tool layer's pending error chain and its leveled
// diagnostic log.
//
// Unlike the rest of the framework the inter-tool layer returns -1 or null
// on failure; the reason waits on its own chain until a caller collects it
// with vipcErrGet.

#pragma once

#include "qxErr.h"
#include "qxlib.h"

#include <cstdio>

extern qxErr* vipcErrV;             // pending chain, newest first
extern int vipcLogLevelV;           // highest level written
extern const char* const vipcLogLevelStrV[7];
extern char vipcLogFileV[256];      // the log file's name, empty for none
extern int vipcForegroundV;         // also write log lines on standard output
extern int vipcIndentV;             // indentation level of log lines

// Error stack.
qxErr* vipcErrAdd(int number, int withSysErr);
qxErr* vipcErrAddVa(int number, ...);
const char* vipcErrSysMsg();
qxErr* vipcErrGet();
const char* vipcErrGetStr();
qxWord vipcErrClear(qxWord value);
void vipcRestoreIerr();
void* vipcErrMsgFile(int close);
int vipcErrCheckForNum(qxErr* error, int number);
int vipcErrPending(int number);

// Log.
void vipcLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
FILE* vipcLogFile(int close);
const char* vipcIndentStr();
void vipcFputs(FILE* stream, const char* text);

// Dumps: each line goes to output(data, line).
typedef void (*vipcOutputProc)(qxWord data, const char* line);
void vipcStrOutput(const char* text, vipcOutputProc output, qxWord data);
void vipcStrLog(int level, const char* text);
void qxErrOutputDmf(qxErr* error, vipcOutputProc output, qxWord data);
void qxErrLogDmf(int level, qxErr* error);
void vipcLogOutput(qxWord level, const char* line);
void vipcDumpLine(vipcOutputProc output, qxWord data, const char* format, ...)
    __attribute__((format(printf, 3, 4)));   // vipcLog as an output procedure
