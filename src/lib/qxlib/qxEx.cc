// qxEx.cc -- exceptions, the clean-up procedure and the program's abort.

#include "qxEx.h"

#include "qxErrReport.h"
#include "qxMem.h"

#include <cstdio>
#include <cstdlib>

typedef struct ExAbortHandler {
    struct ExAbortHandler* next;
    void (*handler)();
} ExAbortHandler;

static qxWord exDefaultCleanup(qxWord) {
    return 1;
}

qxExFrame* qxEx_StackV;
long qxExTagV;
qxErr* qxExErrV;
qxCleanupProc qxCleanupProcV = exDefaultCleanup;
static bool exCleanedUp;
static ExAbortHandler* exAbortHandlers;

/*
 * ----------------------------------------------------------------------
 * Frames and throws
 * ----------------------------------------------------------------------
 */

qxExFrame::qxExFrame(uint32_t catchMask) : mask(catchMask), prev(qxEx_StackV) {
    qxEx_StackV = this;
}

qxExFrame::~qxExFrame() {
    // A throw has already taken the frame off the stack; a block left by a
    // C++ exception of its own (or a return) takes it off here.
    if (qxEx_StackV == this) qxEx_StackV = prev;
}

void qxExFrame::pop() {
    if (qxEx_StackV == this) qxEx_StackV = prev;
}

void qxExDispose() {
    qxErrDestroy(qxExErrV);
    qxExErrV = nullptr;
}

/*
 * qxExThrow --
 *     Throws error with tag: the pending error, when another, is chained
 *     behind it; control goes to the newest frame catching the tag.
 * Side effects:
 *     Without such a frame, reports the error and ends the program.
 */
void qxExThrow(long tag, qxErr* error) {
    qxErr* pending = qxExErrV;
    qxExTagV = tag;
    qxExErrV = error;
    if (pending != nullptr && pending != error) {
        if (error != nullptr) {
            qxErrAppend(error, pending);
        } else {
            qxExErrV = pending;
        }
    }
    qxExFrame* frame = qxEx_StackV;
    while (frame != nullptr && (frame->mask & uint32_t(tag)) == 0) {
        frame = frame->prev;
        qxEx_StackV = frame;
    }
    if (frame == nullptr) {
        qxCleanup(0);
        qxErr* report = qxExErrV;
        qxExErrV = nullptr;
        if (report != nullptr) {
            qxErrReport2(report->tool, report->severity, report->text);
            qxErrDestroy(report);
        }
        qxAbort(0);
    }
    qxEx_StackV = frame->prev;
    throw qxExThrown{frame, tag};
}

void qxExThrow2(long tag, const char* tool, int severity, const char* text) {
    qxExThrow(tag, qxErrCreate(nullptr, tool, 0, severity, 0, text));
}

void qxExThrowBuildVa(long tag, const char* location, const char* msgFile, int number,
                      va_list args) {
    qxExThrow(tag, qxErrBuildVa(location, msgFile, number, args));
}

void qxExThrowBuild(long tag, const char* location, const char* msgFile, int number, ...) {
    va_list args;
    va_start(args, number);
    qxErr* error = qxErrBuildVa(location, msgFile, number, args);
    va_end(args);
    qxExThrow(tag, error);
}

void qxEx_PreCond(const char* routine, const char* msgFile, int number, ...) {
    va_list args;
    va_start(args, number);
    qxErr* error = qxErrBuildVa(qxErrLocationRoutine(routine), msgFile, number, args);
    va_end(args);
    qxExThrow(qxExPreCond, error);
}

void qxEx_PostCond(const char* location, const char* msgFile, int number, ...) {
    va_list args;
    va_start(args, number);
    qxErr* error = qxErrBuildVa(location, msgFile, number, args);
    va_end(args);
    qxExThrow(qxExFailed, error);
}

const char* qxExTagString(long tag) {
    switch (tag) {
    case 0x1: return "subroutine pre-condition not met";
    case 0x2: return "subroutine failed to fulfill contract";
    case 0x40: return "bus error";
    case 0x80: return "segmentation violation";
    case 0x100: return "floating point exception";
    default: break;
    }
    for (int n = 1; n <= 8; n++) {
        if (tag == (0x10000L << (n - 1))) {
            static const char* const user[] = {
                "user-defined exception 1", "user-defined exception 2",
                "user-defined exception 3", "user-defined exception 4",
                "user-defined exception 5", "user-defined exception 6",
                "user-defined exception 7", "user-defined exception 8"};
            return user[n - 1];
        }
    }
    static char unknown[64];
    snprintf(unknown, sizeof unknown, "unknown exception type %ld", tag);
    return unknown;
}

void qxExDbg() {}

void qxExInit(int*, char**) {}

/*
 * ----------------------------------------------------------------------
 * Clean-up and abort
 * ----------------------------------------------------------------------
 */

qxWord qxCleanup(qxWord word) {
    if (exCleanedUp) return word;
    exCleanedUp = true;
    return qxCleanupProcV(word);
}

void qxAbortAddHandler(void (*handler)()) {
    ExAbortHandler* h =
        static_cast<ExAbortHandler*>(qxMemMalloc(sizeof(ExAbortHandler), "Fatal Handler"));
    h->handler = handler;
    h->next = exAbortHandlers;
    exAbortHandlers = h;
}

void qxAbort(int core) {
    if (!exCleanedUp) {
        exCleanedUp = true;
        qxCleanupProcV(0);
    }
    for (ExAbortHandler* h = exAbortHandlers; h != nullptr; h = h->next) h->handler();
    fflush(nullptr);
    if (core) abort();
    exit(3);
}
