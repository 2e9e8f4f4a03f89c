// qxlib.h -- basic types shared by every module of the foundation library.

#pragma once

#include <cstddef>
#include <cstdint>

// One word: a typed value, callback data, a table value or an exit-handler
// argument.  It holds an integer or a pointer, so it is pointer-sized.
typedef intptr_t qxWord;

// A procedure that prints one line of a report.
typedef void (*qxPrintProc)(const char* text);

/*
 * qxDummyProc --
 *     Does nothing and returns 1.  Many interfaces take it in place of a
 *     callback to mean "no callback" or "the default"; such routines test
 *     for it by address with qxIsDummyProc and never call through a pointer
 *     of another type.
 */
qxWord qxDummyProc();

// The dummy procedure seen as a callback of type Fn.
template <class Fn>
inline Fn qxDummyProcAs() {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(&qxDummyProc));
}

// True when fn is the dummy procedure (or null).
template <class Fn>
inline bool qxIsDummyProc(Fn fn) {
    return fn == nullptr || reinterpret_cast<void (*)()>(fn) ==
                                reinterpret_cast<void (*)()>(&qxDummyProc);
}
