// qxErr.cc -- error objects: creation, chains, reference counts.

#include "qxErr.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstdio>

qxErr* qxErrCreate(const char* location, const char* tool, int number, int severity,
                   qxWord, const char* text) {
    qxErr* e = static_cast<qxErr*>(qxMemFlAlloc(sizeof(qxErr), "errorObject"));
    e->tool = qxStrCpy(tool);
    e->location = qxStrCpy(location);
    e->text = qxStrCpy(text);
    e->next = nullptr;
    e->number = number;
    e->severity = severity;
    e->refCount = 1;
    return e;
}

qxErr* qxErrCreate2(const char* tool, int severity, const char* text) {
    return qxErrCreate(nullptr, tool, 0, severity, 0, text);
}

qxErr* qxErrBuildVa(const char* location, const char* msgFile, int number, va_list) {
    return qxErrCreate(location, msgFile, number, qxErrSevError, 0, "QXLIB Error");
}

qxErr* qxErrBuild(const char* location, const char* msgFile, int number, ...) {
    va_list args;
    va_start(args, number);
    qxErr* e = qxErrBuildVa(location, msgFile, number, args);
    va_end(args);
    return e;
}

qxErr* qxErrCopy(qxErr* error) {
    for (qxErr* e = error; e != nullptr; e = e->next) e->refCount++;
    return error;
}

void qxErrDestroy(qxErr* error) {
    while (error != nullptr) {
        qxErr* next = error->next;
        if (--error->refCount == 0) {
            qxStrFree(error->tool);
            qxStrFree(error->location);
            qxStrFree(error->text);
            qxMemFlFree(error, sizeof(qxErr));
        }
        error = next;
    }
}

qxErr* qxErrAppend(qxErr* a, qxErr* b) {
    if (a == nullptr) return b;
    qxErr* last = a;
    while (last->next != nullptr) last = last->next;
    last->next = b;
    return a;
}

const char* qxErrLocationRoutine(const char* routine) {
    static char buffer[512];
    if (routine == nullptr || routine[0] == '\0') return nullptr;
    snprintf(buffer, sizeof buffer, "in call to routine %s()", routine);
    return buffer;
}
