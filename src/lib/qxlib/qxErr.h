// qxErr.h -- error objects: one reportable condition each, chained and
// reference counted.

#pragma once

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

qxErr* qxErrCreate(const char* location, const char* tool, int number, int severity,
                   qxWord ignored, const char* text);
qxErr* qxErrCreate2(const char* tool, int severity, const char* text);
qxErr* qxErrBuild(const char* location, const char* msgFile, int number, ...);
qxErr* qxErrBuildVa(const char* location, const char* msgFile, int number, va_list args);
qxErr* qxErrCopy(qxErr* error);
void qxErrDestroy(qxErr* error);
qxErr* qxErrAppend(qxErr* a, qxErr* b);
void qxErrAppendText(qxErr* error, const char* text);

const char* qxErrApp(qxErr* error);
const char* qxErrLocation(qxErr* error);
const char* qxErrText(qxErr* error);
int qxErrSeverity(qxErr* error);
int qxErrNum(qxErr* error);

int qxErrLoop(qxErr* error, int (*fn)(qxErr* error, qxWord arg), qxWord arg);
int qxErrLoop2(qxErr* error, int (*fn)(qxErr* error, qxWord arg1, qxWord arg2), qxWord arg1,
               qxWord arg2);

const char* qxErrLocationLine(const char* file, int line);
const char* qxErrLocationFile(const char* file);
const char* qxErrLocationMessage(const char* file, int line, int number);
const char* qxErrLocationRoutine(const char* routine);

const char* qxErrSeverityToString(int severity);
int qxErrStringToSeverity(const char* word);
int qxErrSeverityToChar(int severity);
int qxErrCharToSeverity(int letter);

const char* qxErr_String(qxErr* error, int verbose);
const char* qxErrString(qxErr* error, int context);
char* qxErrStringAlloc(qxErr* error, int context);

qxErr* qxErrCreateFromString(const char* line);
int qxErrReadErrorFile(FILE* file, int (*fn)(qxErr* chain, qxWord arg), qxWord arg);
