// qxEx.h -- exceptions, the clean-up procedure and the program's abort.
//
// A throw carries a tag (one bit naming the kind of exception) and an error
// object, and transfers control to the newest protected block whose catch
// mask has that bit.  The frame stack is the system's own record of the
// protected blocks; the transfer itself is a C++ exception (qxExThrown)
// that unwinds to the try block of the chosen frame.  No code of ours
// catches it but the frame it is meant for: a `catch (...)` must rethrow.
//
// A protected block:
//
//     qxExTry(qxExFailed, [&] {
//         ... code that may throw ...
//     }, [&] {
//         // caught: the frame is already off the stack; qxExTagV and
//         // qxExErrV describe the exception.  Either dispose of it
//         // (qxExDispose) or clean up and rethrow it:
//         qxExThrow(qxExTagV, qxExErrV);
//     });
//
// or, spelled out, with a frame on the stack:
//
//     qxExFrame frame(mask);
//     try {
//         ...
//         frame.pop();
//     } catch (const qxExThrown& thrown) {
//         if (!thrown.isFor(frame)) throw;
//         ...
//     }
//
// Clean-up that must happen on the way out is done in the handler, which
// then rethrows; never in a destructor.

#pragma once

#include "qxErr.h"
#include "qxlib.h"

#include <cstdarg>

// Exception tags.
enum : long {
    qxExPreCond = 0x1,          // subroutine pre-condition not met
    qxExFailed = 0x2,           // subroutine failed to fulfill contract
    qxExBusError = 0x40,
    qxExSegv = 0x80,
    qxExFpe = 0x100,
    qxExUser1 = 0x10000,        // user-defined exceptions 1 to 8:
    qxExUser8 = 0x800000,       //   0x10000 << (n - 1)
    qxExAll = 0xFFFFFFFF        // catch mask: everything
};

// An exception frame: one protected block, on its own stack.
struct qxExFrame;

// The frame stack and the exception in flight.
extern qxExFrame* qxEx_StackV;
extern long qxExTagV;
extern qxErr* qxExErrV;

struct qxExFrame {
    uint32_t mask;          // tags this block catches
    qxExFrame* prev;        // the frame below

    explicit qxExFrame(uint32_t catchMask) : mask(catchMask), prev(qxEx_StackV) {
        qxEx_StackV = this;
    }
    // A throw caught here or further out has already taken the frame off
    // the stack; a block left by another C++ exception takes it off here.
    ~qxExFrame() {
        if (qxEx_StackV == this) qxEx_StackV = prev;
    }
    // Normal end of the block.
    void pop() { qxEx_StackV = prev; }
    qxExFrame(const qxExFrame&) = delete;
    qxExFrame& operator=(const qxExFrame&) = delete;
};

// The C++ exception that carries a throw to its frame.
struct qxExThrown {
    qxExFrame* frame;       // the frame that catches it
    long tag;
    bool isFor(const qxExFrame& f) const { return frame == &f; }
};

/*
 * qxExTry --
 *     Runs body in a frame catching mask; when an exception of the mask
 *     reaches the frame, runs onCatch with the frame popped and qxExTagV
 *     and qxExErrV set.
 */
template <class Body, class OnCatch>
inline void qxExTry(uint32_t mask, Body&& body, OnCatch&& onCatch) {
    qxExFrame frame(mask);
    qxExFrame* const below = frame.prev;   // kept in a register for the pop
    try {
        body();
        qxEx_StackV = below;
        if (below == &frame) __builtin_unreachable();   // lets the destructor's test go
    } catch (const qxExThrown& thrown) {
        if (!thrown.isFor(frame)) throw;
        onCatch();
    }
}

// Disposes of the pending error: a catcher that has handled the exception.
void qxExDispose();

[[noreturn]] void qxExThrow(long tag, qxErr* error);
[[noreturn]] void qxExThrow2(long tag, const char* tool, int severity, const char* text);
[[noreturn]] void qxExThrowBuildVa(long tag, const char* location, const char* msgFile,
                                   int number, va_list args);

// Throws an error built from a numbered message (the usual way to fail).
template <class... A>
[[noreturn]] inline void qxExThrowBuild(long tag, const char* location, const char* msgFile,
                                        int number, A... args) {
    qxExThrow(tag, qxErrBuild(location, msgFile, number, args...));
}

// Throws tag 0x1, located "in call to routine ROUTINE()".
template <class... A>
[[noreturn]] inline void qxEx_PreCond(const char* routine, const char* msgFile, int number,
                                      A... args) {
    qxExThrow(qxExPreCond, qxErrBuild(qxErrLocationRoutine(routine), msgFile, number, args...));
}

// Throws tag 0x2 with the built error.
template <class... A>
[[noreturn]] inline void qxEx_PostCond(const char* location, const char* msgFile, int number,
                                       A... args) {
    qxExThrow(qxExFailed, qxErrBuild(location, msgFile, number, args...));
}
const char* qxExTagString(long tag);

/*
 * Callbacks from C code (Xt timers and input sources, Xlib's error
 * handler) must not let a C++ exception unwind through the C frames
 * that called them.  Such a callback runs its body in qxExCallbackFromC:
 * an exception that leaves the body is caught in a frame of its own and
 * kept; the loop that called the C library throws it again with
 * qxExThrowKept once the library has returned.  While one failure is kept,
 * a later one is reported and disposed of.
 */
void qxEx_KeepFailure(long tag);        // inside the callback's catcher
void qxEx_KeepForeign();                // inside catch (...) of a non-qxEx exception

template <class Body>
inline void qxExCallbackFromC(Body&& body) {
    try {
        qxExTry(qxExAll, body, [] { qxEx_KeepFailure(qxExTagV); });
    } catch (...) {
        qxEx_KeepForeign();
    }
}

// True when a failure is kept.
bool qxExHasKept();

// Throws the kept failure again, if there is one; otherwise returns.
void qxExThrowKept();
void qxExDbg();

// Library start-up of exceptions: installs the signal handler.  A second
// call does nothing.
void qxExInit(int* argc, char** argv);

// Makes SIGFPE, SIGBUS and SIGSEGV exceptions (tags 0x100, 0x40, 0x80).
// The throw leaves the handler through the faulting instruction, which the
// build's -fnon-call-exceptions gives a place in the unwind tables.  A
// fault inside a C library routine declared noexcept (strlen, memcpy,
// raise ...) called directly from a function with a protected block or
// other clean-up ends in std::terminate instead: the compiler left that
// call out of the tables.
// A failing installation is reported ("vrSignal failed") and skipped.
// Results: the number of signals whose handler was installed.
int qxEx_InstallSignalHandler();

// The signal handler: throws the fault's exception.
void qxEx_SignalHandler(int sig);

// The clean-up procedure, run at most once per run.
typedef qxWord (*qxCleanupProc)(qxWord);
extern qxCleanupProc qxCleanupProcV;

// Runs the clean-up procedure the first time; afterwards returns word.
qxWord qxCleanup(qxWord word);

// Registers a handler that qxAbort calls, newest first.
void qxAbortAddHandler(void (*handler)());

// Ends the program: clean-up, abort handlers, then a core dump (core
// non-zero) or exit status 3.
[[noreturn]] void qxAbort(int core);
