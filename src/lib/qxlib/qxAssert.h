// qxAssert.h -- internal invariants, checked in the sanitizer build.
//
// qxAssert(cond) states what must hold at that point of a data structure
// whose corruption would otherwise go unnoticed (a link left dangling, a
// stack that lost a level).  In the sanitizer build (QX_SANITIZED) a false
// condition prints the file, the line and the condition's text to standard
// error and aborts; in every other build the macro does not evaluate its
// argument, so it may be as expensive as a walk when the invariant is
// worth it.

#pragma once

#ifdef QX_SANITIZED

// Prints "FILE:LINE: invariant failed: COND" to standard error and aborts.
[[noreturn]] void qxAssertFail(const char* file, int line, const char* cond);

#define qxAssert(cond) ((cond) ? static_cast<void>(0) : qxAssertFail(__FILE__, __LINE__, #cond))

#else

// Unevaluated: the operand of sizeof only keeps the names it uses in use.
#define qxAssert(cond) static_cast<void>(sizeof(!(cond)))

#endif
