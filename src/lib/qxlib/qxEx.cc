// qxEx.cc -- exceptions, machine faults as exceptions, the clean-up
// procedure and the program's abort.

#include "qxEx.h"

#include "qxErrReport.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxlibMsg.h"
#include "qxSprintf.h"
#include "vsFile.h"

#include <csignal>
#include <exception>
#include <cstdio>
#include <cstdlib>

// An abort handler: a node of the list that qxAbort walks.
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
static bool exInitialised;
static ExAbortHandler* exAbortHandlers;

static const char exSignalText[] =
    "%s.\nReceipt of this message indicates an unspecified\nsystem-level error.\n\n"
    "1.  Save your data under a new name.\n\n2.  Exit the tool.";

/*
 * ----------------------------------------------------------------------
 * Throws
 * ----------------------------------------------------------------------
 */

void qxExDispose() {
    qxErrDestroy(qxExErrV);
    qxExErrV = nullptr;
}

/*
 * exUncaught --
 *     No frame catches the exception: clean up, report the pending error
 *     and end the program.  An exception without any error is reported by
 *     its tag's text.
 */
[[noreturn]] __attribute__((cold, noinline)) static void exUncaught(long tag) {
    qxCleanup(0);
    qxErr* error = qxExErrV;
    if (error == nullptr) {
        error = qxErrCreate(nullptr, "qxlib", 0, qxErrSevError, 0, qxExTagString(tag));
    }
    qxErrReport(nullptr, error);
    qxAbort(0);
}

/*
 * exThrow --
 *     The throw itself, inlined into each throwing routine so that the
 *     unwinder has one frame less to pass.  An error still pending is
 *     chained behind the new one unless it already is part of its chain (a
 *     catcher that took it and rethrows); a null error leaves the pending
 *     one in flight.  Nothing is formatted on the way.
 */
[[noreturn]] static inline __attribute__((always_inline)) void exThrow(long tag,
                                                                       qxErr* error) {
    qxErr* pending = qxExErrV;
    qxExTagV = tag;
    qxExErrV = pending == nullptr ? error : qxErr_LinkPending(error, pending);
    uint32_t bits = uint32_t(tag);
    qxExFrame* frame = qxEx_StackV;
    while (frame != nullptr && (frame->mask & bits) == 0) frame = frame->prev;
    if (frame == nullptr) {
        qxEx_StackV = nullptr;
        exUncaught(tag);
    }
    qxEx_StackV = frame->prev;
    throw qxExThrown{frame, tag};
}

/*
 * qxExThrow --
 *     Throws error with tag to the newest frame whose mask has a bit of
 *     the tag.
 * Side effects:
 *     That frame and every frame above it are taken off the stack.  Without
 *     such a frame the program cleans up, reports the error and ends with
 *     exit status 3, before anything is unwound.
 */
void qxExThrow(long tag,             // the exception's tag
               qxErr* error) {       // its error; owned by the throw
    exThrow(tag, error);
}

void qxExThrow2(long tag, const char* tool, int severity, const char* text) {
    exThrow(tag, qxErrCreate(nullptr, tool, 0, severity, 0, text));
}

void qxExThrowBuildVa(long tag, const char* location, const char* msgFile, int number,
                      va_list args) {
    exThrow(tag, qxErrBuildVa(location, msgFile, number, args));
}

/*
 * ----------------------------------------------------------------------
 * Failures kept across C frames
 * ----------------------------------------------------------------------
 */

// The failure of a callback from C code, until the library has returned.
static struct {
    bool kept;
    long tag;                   // a kept exception of ours: its tag
    qxErr* error;               //   and its error
    std::exception_ptr foreign; // any other C++ exception
} exKeptV;

/*
 * qxEx_KeepFailure --
 *     Keeps the exception just caught by a callback's frame (qxExTagV,
 *     qxExErrV), taking its error off the pending slot.
 * Side effects:
 *     A second failure while one is kept is reported and disposed of.
 */
void qxEx_KeepFailure(long tag) {   // the caught exception's tag
    qxErr* error = qxExErrV;
    qxExErrV = nullptr;
    if (exKeptV.kept) {
        if (error != nullptr) qxErrReport(nullptr, error);
        return;
    }
    exKeptV.kept = true;
    exKeptV.tag = tag;
    exKeptV.error = error;
}

/*
 * qxEx_KeepForeign --
 *     Keeps a C++ exception that is not one of ours (out of memory in the
 *     library, say); called inside its catch block.
 */
void qxEx_KeepForeign() {
    if (exKeptV.kept) return;
    exKeptV.kept = true;
    exKeptV.foreign = std::current_exception();
}

bool qxExHasKept() {
    return exKeptV.kept;
}

/*
 * qxExThrowKept --
 *     Throws the kept failure again, now that no C frame lies between the
 *     caller and the frames that may catch it.
 * Side effects:
 *     The kept slot is empty afterwards.
 */
void qxExThrowKept() {
    if (!exKeptV.kept) return;
    exKeptV.kept = false;
    if (exKeptV.foreign) {
        std::exception_ptr foreign = std::move(exKeptV.foreign);
        exKeptV.foreign = nullptr;
        std::rethrow_exception(foreign);
    }
    qxErr* error = exKeptV.error;
    exKeptV.error = nullptr;
    exThrow(exKeptV.tag, error);
}

/*
 * qxExTagString --
 *     The text of a tag.
 * Results:
 *     A static text; an unknown tag's text lives in the shared buffer of
 *     qxSprintfStatic.
 */
const char* qxExTagString(long tag) {
    static const char* const user[] = {
        "user-defined exception 1", "user-defined exception 2", "user-defined exception 3",
        "user-defined exception 4", "user-defined exception 5", "user-defined exception 6",
        "user-defined exception 7", "user-defined exception 8"};
    switch (tag) {
    case 0x1: return "subroutine pre-condition not met";
    case 0x2: return "subroutine failed to fulfill contract";
    case 0x40: return "bus error";
    case 0x80: return "segmentation violation";
    case 0x100: return "floating point exception";
    default: break;
    }
    for (int n = 0; n < 8; n++) {
        if (tag == (0x10000L << n)) return user[n];
    }
    return qxSprintfStatic("unknown exception type %ld", tag);
}

// A hook to set a debugger breakpoint on.
void qxExDbg() {}

/*
 * ----------------------------------------------------------------------
 * Machine faults
 * ----------------------------------------------------------------------
 */

/*
 * qxEx_SignalHandler --
 *     Turns a fault of the program's own code into an exception: SIGFPE
 *     0x100, SIGBUS 0x40, SIGSEGV 0x80 (any other signal the unknown tag
 *     -1), with an error of tool "qxlib", number 2001.  The code is built
 *     with -fnon-call-exceptions, so the throw unwinds through the signal
 *     frame into the faulting code and on to its frame.
 */
void qxEx_SignalHandler(int sig) {
    long tag = sig == SIGFPE ? qxExFpe : sig == SIGBUS ? qxExBusError
                                     : sig == SIGSEGV ? qxExSegv : -1L;
    char text[sizeof exSignalText + 64];
    snprintf(text, sizeof text, exSignalText, qxExTagString(tag));
    qxExThrow(tag, qxErrCreate(nullptr, "qxlib", 2001, qxErrSevError, 0, text));
}

/*
 * qxEx_InstallSignalHandler --
 *     Installs the fault handler for SIGFPE, SIGBUS and SIGSEGV.  The
 *     handler leaves by a throw, never by a return, so the signal must not
 *     stay blocked (SA_NODEFER): a second fault is caught like the first.
 * Results:
 *     The number of signals installed.
 * Side effects:
 *     Replaces any earlier handler (a sanitizer's too); each failure prints
 *     "vrSignal failed".
 */
int qxEx_InstallSignalHandler() {
    struct sigaction action = {};
    action.sa_handler = qxEx_SignalHandler;
    action.sa_flags = SA_NODEFER;
    sigemptyset(&action.sa_mask);
    static const int faults[] = {SIGFPE, SIGBUS, SIGSEGV};
    int installed = 0;
    for (int sig : faults) {
        if (sigaction(sig, &action, nullptr) == 0) {
            installed++;
        } else {
            qxErrYell("vrSignal failed\n");
        }
    }
    return installed;
}

/*
 * qxExInit --
 *     Library start-up of exceptions, once: reads the preference
 *     "catch_signals" of the database "ex" (from "quillamot.ini" and the
 *     command line, "-ex.catch_signals" or "+ex.catch_signals") and, when
 *     it is Yes, makes machine faults exceptions.
 * Side effects:
 *     The database "ex" lives only during the call; the ini file's values
 *     are merged into every database made so far.  A bad ini value or
 *     command-line value is reported on the error output and the default
 *     stays.  A second call does nothing.
 */
void qxExInit(int* argc,      // in/out: number of words
              char** argv)    // in/out: the words
{
    if (exInitialised) return;
    exInitialised = true;
    qxPrefDB* db = qxPrefCreate("ex");
    qxWord yes = 1;
    qxPrefReplace2(db, "catch_signals", qxYesNoVT, "qxlib", QXLIB_HELP_CATCH_SIGNALS, &yes);
    // A bad ini line is reported with its file and line; start-up goes on.
    qxExTry(qxExFailed, [&] { qxPrefParse("quillamot", argc, argv); }, [] {
        qxErr* failure = qxExErrV;
        qxExErrV = nullptr;
        qxErrOut(nullptr, failure);
    });
    qxWord catchSignals = qxPrefVal(db, "catch_signals");
    qxPrefDestroy(db);
    if (catchSignals) qxEx_InstallSignalHandler();
}

/*
 * ----------------------------------------------------------------------
 * Clean-up and abort
 * ----------------------------------------------------------------------
 */

/*
 * qxCleanup --
 *     Runs the clean-up procedure with word, the first time only.
 * Results:
 *     Its result; afterwards word itself.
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

/*
 * qxAbort --
 *     Ends the program: the clean-up procedure unless it has run, every
 *     abort handler newest first, then a core dump (core non-zero) or exit
 *     status 3.
 */
void qxAbort(int core) {
    if (!exCleanedUp) {
        exCleanedUp = true;
        qxCleanupProcV(0);
    }
    for (ExAbortHandler* h = exAbortHandlers; h != nullptr; h = h->next) h->handler();
    fflush(nullptr);
    if (core) vsCoreDump();
    exit(3);
}
