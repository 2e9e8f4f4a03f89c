// qxExit.h -- exit handlers and the program's orderly end.

#pragma once

#include "qxlib.h"

// An exit handler taking its argument word, and one taking nothing.
typedef void (*qxExitProc)(qxWord arg);
typedef void (*qxExitProc0)();

// Handlers are recorded only in a checking run (QX_MEMDBG or QX_PURIFY set
// at the first registration); otherwise registering does nothing.  A
// handler is its function and argument: registering the same pair again
// replaces the entry, and fn with argument 0 is the same handler as fn().
void qxOnExitAdd(qxExitProc fn, qxWord arg);       // fn(arg) at exit
void qxOnExitAdd2(qxExitProc0 fn);                 // fn() at exit
void qxOnExitRemove(qxExitProc fn, qxWord arg);
void qxOnExitRemove2(qxExitProc0 fn);

// Handlers run by the order number of their function, smaller first;
// functions without one run as 0.  Modules use 85 (message files,
// preferences) and 90 (strings, buffers, qxMemFree).
void qxOnExitSetOrder(qxExitProc fn, int order);
void qxOnExitSetOrder(qxExitProc0 fn, int order);

// Runs and clears every handler now.
void qxOnExitCall();

// Runs the handlers, ends the string allocator, purges the list pools,
// prints the debug allocator's reports and exits with status.
[[noreturn]] void qxExit(int status);
[[noreturn]] void qxGoodbye();                     // qxExit(0)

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
