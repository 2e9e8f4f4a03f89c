// qxExit.cc -- exit handlers and the program's orderly end.

#include "qxExit.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstdio>
#include <cstdlib>

void qxOnExitAdd(qxExitProc, qxWord) {}
void qxOnExitAdd2(qxExitProc0) {}
void qxOnExitRemove(qxExitProc, qxWord) {}
void qxOnExitRemove2(qxExitProc0) {}
void qxOnExitSetOrder(qxExitProc, int) {}
void qxOnExitSetOrder(qxExitProc0, int) {}
void qxOnExitCall() {}

void qxExit(int status) {
    qxOnExitCall();
    qxStrTerminate();
    qxMemPrintUsage(qxDummyProcAs<qxPrintProc>());
    qxMem_DbgPrintStrings();
    qxMem_DbgTestMemory();
    fflush(nullptr);
    exit(status);
}

void qxGoodbye() {
    qxExit(0);
}
