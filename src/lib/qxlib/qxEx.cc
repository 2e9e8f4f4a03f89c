// qxEx.cc -- exceptions, the clean-up procedure and the program's abort.

#include "qxEx.h"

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

qxCleanupProc qxCleanupProcV = exDefaultCleanup;
static bool exCleanedUp;
static ExAbortHandler* exAbortHandlers;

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
