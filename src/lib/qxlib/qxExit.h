// qxExit.h -- exit handlers and the program's orderly end.

#pragma once

#include "qxlib.h"

// An exit handler taking its argument word, and one taking nothing.
typedef void (*qxExitProc)(qxWord arg);
typedef void (*qxExitProc0)();

void qxOnExitAdd(qxExitProc fn, qxWord arg);
void qxOnExitAdd2(qxExitProc0 fn);
void qxOnExitRemove(qxExitProc fn, qxWord arg);
void qxOnExitRemove2(qxExitProc0 fn);
void qxOnExitSetOrder(qxExitProc fn, int order);
void qxOnExitSetOrder(qxExitProc0 fn, int order);
void qxOnExitCall();
[[noreturn]] void qxExit(int status);
[[noreturn]] void qxGoodbye();

// qxExitAdapt<Fn> is the exit-handler form of a routine that takes one
// pointer (qxStrFree, qxStrBufDestroy, qxMemFree ...): its argument word is
// the pointer.  Each routine has exactly one adapter, so registering and
// ordering by the adapter is registering and ordering by the routine.
template <class Fn>
struct qxExit_ArgOf;
template <class A>
struct qxExit_ArgOf<void (*)(A)> {
    typedef A type;
};

template <auto Fn>
void qxExitAdapt(qxWord arg) {
    Fn(reinterpret_cast<typename qxExit_ArgOf<decltype(Fn)>::type>(arg));
}
