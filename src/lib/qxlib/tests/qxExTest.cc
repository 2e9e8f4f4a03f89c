// Exceptions: frames and masks, the pending error and its chain, the
// uncaught path, machine faults, clean-up and abort.

#include "qxEx.h"
#include "qxErrReport.h"
#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

int chainLength(qxErr* e) {
    int n = 0;
    for (; e != nullptr && n < 1000; e = e->next) n++;
    return n;
}

// Which frame caught a throw, and what it saw.
struct Caught {
    int where = 0;              // 0 none, 1 inner, 2 outer
    long tag = 0;
    bool popped = false;        // the handler saw its frame off the stack
};

// Throws tag from inside an inner frame of mask inner nested in an outer
// frame of mask outer.
Caught throwThrough(uint32_t inner, uint32_t outer, long tag) {
    Caught c;
    qxExFrame* below = qxEx_StackV;
    qxExTry(outer, [&] {
        qxExFrame* outerFrame = qxEx_StackV;
        qxExTry(inner, [&] {
            qxExThrow2(tag, "t", qxErrSevError, "thrown");
        }, [&] {
            c = {1, qxExTagV, qxEx_StackV == outerFrame};
            qxExDispose();
        });
    }, [&] {
        c = {2, qxExTagV, qxEx_StackV == below};
        qxExDispose();
    });
    EXPECT_EQ(qxEx_StackV, below);
    return c;
}

}  // namespace

TEST(qxEx, MasksChooseTheFrame) {
    struct Case {
        uint32_t inner, outer;
        long tag;
        int where;
    } cases[] = {
        {qxExPreCond, qxExAll, qxExFailed, 2},      // passes the inner frame
        {qxExFailed, qxExAll, qxExFailed, 1},
        {qxExAll, qxExFailed, qxExPreCond, 1},
        {0xFFFFF2, qxExAll, qxExPreCond, 2},        // the main loop's mask
        {0xFFFFF2, qxExAll, qxExUser1 << 3, 1},
        {qxExUser1, qxExUser8 | qxExFailed, qxExUser8, 2},
        {qxExSegv, qxExAll, -1L, 1},                 // the unknown tag has every bit
        {qxExPreCond, qxExAll, 0x3, 1},              // any shared bit catches
    };
    for (const Case& c : cases) {
        Caught got = throwThrough(c.inner, c.outer, c.tag);
        EXPECT_EQ(got.where, c.where) << std::hex << c.inner << " " << c.outer << " " << c.tag;
        EXPECT_EQ(got.tag, c.tag);
        // In the handler the catching frame and every frame inside it are off the stack.
        EXPECT_TRUE(got.popped);
        EXPECT_EQ(qxExErrV, nullptr);
    }
    EXPECT_EQ(qxEx_StackV, nullptr);
}

TEST(qxEx, HandlerRunsWithItsFramePopped) {
    qxExTry(qxExAll, [&] {
        qxExFrame* outer = qxEx_StackV;
        ASSERT_NE(outer, nullptr);
        qxExTry(qxExFailed, [&] {
            EXPECT_EQ(qxEx_StackV->prev, outer);
            EXPECT_EQ(qxEx_StackV->mask, uint32_t(qxExFailed));
            qxExThrow2(qxExFailed, "t", qxErrSevError, "x");
        }, [&] {
            EXPECT_EQ(qxEx_StackV, outer);
            qxExDispose();
        });
        EXPECT_EQ(qxEx_StackV, outer);
    }, [&] { ADD_FAILURE() << "outer frame caught"; });
    EXPECT_EQ(qxEx_StackV, nullptr);
}

TEST(qxEx, RethrowKeepsTheErrorWhole) {
    qxErr* seen = nullptr;
    qxExTry(qxExAll, [&] {
        qxExTry(qxExAll, [&] {
            qxExThrow2(qxExFailed, "t", qxErrSevWarning, "first");
        }, [&] {
            // A catcher that only cleans up rethrows the pending exception.
            qxExThrow(qxExTagV, qxExErrV);
        });
    }, [&] {
        seen = qxExErrV;
        EXPECT_EQ(qxExTagV, qxExFailed);
        EXPECT_EQ(chainLength(qxExErrV), 1);
        EXPECT_STREQ(qxExErrV->text, "first");
        qxExDispose();
    });
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(qxExErrV, nullptr);
}

TEST(qxEx, PendingErrorsChainNewestFirst) {
    // A catcher that neither disposes nor rethrows leaves the error pending:
    // the next throw carries it behind its own.
    qxExTry(qxExAll, [&] { qxExThrow2(qxExFailed, "t", qxErrSevError, "old"); }, [] {});
    ASSERT_NE(qxExErrV, nullptr);
    qxExTry(qxExAll, [&] { qxExThrow2(qxExUser1, "t", qxErrSevError, "new"); }, [&] {
        EXPECT_EQ(qxExTagV, qxExUser1);
        EXPECT_STREQ(qxErr_String(qxExErrV, 0), "t-E: new\n+t-E: old");
        qxExDispose();
    });

    // A catcher that takes the pending error into a new one and throws that
    // gets no cycle.
    qxExTry(qxExAll, [&] {
        qxExTry(qxExAll, [&] { qxExThrow2(qxExFailed, "t", qxErrSevError, "cause"); }, [&] {
            qxErr* wrapper = qxErrCreate2("t", qxErrSevError, "while doing it");
            qxExThrow(qxExFailed, qxErrAppend(wrapper, qxExErrV));
        });
    }, [&] {
        EXPECT_EQ(chainLength(qxExErrV), 2);
        EXPECT_STREQ(qxErr_String(qxExErrV, 0), "t-E: while doing it\n+t-E: cause");
        qxExDispose();
    });

    // A throw without an error keeps the pending one in flight.
    qxExTry(qxExAll, [&] { qxExThrow2(qxExFailed, "t", qxErrSevError, "kept"); }, [] {});
    qxExTry(qxExAll, [&] { qxExThrow(qxExUser1, nullptr); }, [&] {
        ASSERT_NE(qxExErrV, nullptr);
        EXPECT_STREQ(qxExErrV->text, "kept");
        qxExDispose();
    });
}

TEST(qxEx, ThrowingRoutinesMakeTheirErrors) {
    struct Case {
        std::function<void()> thrower;
        long tag;
        const char* tool;
        int number;
        const char* location;
    } cases[] = {
        {[] { qxEx_PreCond("qxFoo", "qxlib", 1500, "colour"); }, qxExPreCond, "qxlib", 1500,
         "in call to routine qxFoo()"},
        {[] { qxEx_PostCond("f, line 2", "qxlib", 1501); }, qxExFailed, "qxlib", 1501,
         "f, line 2"},
        {[] { qxExThrowBuild(qxExUser1, nullptr, "qxlib", 1402, "x"); }, qxExUser1, "qxlib",
         1402, nullptr},
        {[] { qxExThrow2(qxExFailed, "qxRegexp", qxErrSevError, "nested *?+"); }, qxExFailed,
         "qxRegexp", 0, nullptr},
    };
    for (const Case& c : cases) {
        qxExTry(qxExAll, c.thrower, [&] {
            EXPECT_EQ(qxExTagV, c.tag);
            EXPECT_STREQ(qxExErrV->tool, c.tool);
            EXPECT_EQ(qxExErrV->number, c.number);
            EXPECT_EQ(qxExErrV->location ? std::string(qxExErrV->location) : "",
                      c.location ? c.location : "");
            qxExDispose();
        });
    }
}

TEST(qxEx, OtherCxxExceptionsPassAndPopTheirFrames) {
    bool caught = false;
    try {
        qxExTry(qxExAll, [] { throw std::runtime_error("not ours"); },
                [] { ADD_FAILURE() << "a frame caught a foreign exception"; });
    } catch (const std::runtime_error&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(qxEx_StackV, nullptr);
}

TEST(qxEx, TagTexts) {
    struct Case {
        long tag;
        const char* text;
    } cases[] = {
        {0x1, "subroutine pre-condition not met"},
        {0x2, "subroutine failed to fulfill contract"},
        {0x40, "bus error"},
        {0x80, "segmentation violation"},
        {0x100, "floating point exception"},
        {0x10000, "user-defined exception 1"},
        {0x20000, "user-defined exception 2"},
        {0x800000, "user-defined exception 8"},
        {0x3, "unknown exception type 3"},
        {0x1000000, "unknown exception type 16777216"},
        {-1, "unknown exception type -1"},
        {0, "unknown exception type 0"},
    };
    for (const Case& c : cases) EXPECT_STREQ(qxExTagString(c.tag), c.text);
}

/*
 * ----------------------------------------------------------------------
 * The program's end, in fresh processes
 * ----------------------------------------------------------------------
 */

static qxWord probeCleanup(qxWord word) {
    fprintf(stderr, "cleanup %ld\n", long(word));
    return 7;
}
static void probeHandler1() {
    fputs("handler 1\n", stderr);
}
static void probeHandler2() {
    fputs("handler 2\n", stderr);
}
static void probeSetUp() {
    qxCleanupProcV = probeCleanup;
    qxAbortAddHandler(probeHandler1);
    qxAbortAddHandler(probeHandler2);
}

QX_PROBE(exUncaught) {
    probeSetUp();
    // A frame that does not catch the tag is passed over.
    qxExTry(qxExPreCond, [] {
        qxExThrow2(qxExFailed, "tool", qxErrSevWarning, "boom");
    }, [] { fputs("wrongly caught\n", stderr); });
    fputs("not reached\n", stderr);
    return 0;
}

QX_PROBE(exUncaughtChain) {
    qxExTry(qxExAll, [] { qxExThrow2(qxExFailed, "tool", qxErrSevError, "older"); }, [] {});
    qxExThrow2(qxExUser1, "tool", qxErrSevNote, "newer");
}

QX_PROBE(exUncaughtNoError) {
    qxExThrow(qxExUser1 << 1, nullptr);
}

QX_PROBE(exUncaughtFatal) {
    probeSetUp();
    qxExThrow2(qxExFailed, "tool", qxErrSevFatal, "the end");
}

QX_PROBE(exUncaughtInternal) {
    qxExThrow2(qxExFailed, "tool", qxErrSevInternal, "core");
}

TEST(qxEx, UncaughtEndsTheProgram) {
    struct Case {
        const char* probe;
        int status, signal;
        const char* err;
    } cases[] = {
        {"exUncaught", 3, 0, "cleanup 0\ntool: Warning: boom\nhandler 2\nhandler 1\n"},
        {"exUncaughtChain", 3, 0, "tool: Note: newer\n+tool: Error: older\n"},
        {"exUncaughtNoError", 3, 0, "qxlib: Error: user-defined exception 2\n"},
        {"exUncaughtFatal", 3, 0,
         "cleanup 0\n\n*** Fatal error encountered ***\ntool: Fatal: the end\nhandler 2\n"
         "handler 1\n"},
        {"exUncaughtInternal", -1, SIGABRT,
         "\n*** Fatal error encountered ***\ntool: Internal Error: core\n"},
    };
    for (const Case& c : cases) {
        qxTestProbeResult r = qxRunProbe(c.probe);
        EXPECT_EQ(r.status, c.status) << c.probe << ": " << r.err;
        EXPECT_EQ(r.signal, c.signal) << c.probe;
        EXPECT_EQ(r.err.substr(0, strlen(c.err)), c.err) << c.probe;
        EXPECT_EQ(r.out, "") << c.probe;
    }
}

QX_PROBE(exCleanupOnce) {
    probeSetUp();
    fprintf(stderr, "first %ld\n", long(qxCleanup(1)));
    fprintf(stderr, "second %ld\n", long(qxCleanup(2)));
    qxAbort(0);
}

QX_PROBE(exAbortCleansUp) {
    probeSetUp();
    qxAbort(0);
}

TEST(qxEx, CleanupRunsOnceAndAbortRunsHandlers) {
    qxTestProbeResult r = qxRunProbe("exCleanupOnce");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "cleanup 1\nfirst 7\nsecond 2\nhandler 2\nhandler 1\n");
    r = qxRunProbe("exAbortCleansUp");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "cleanup 0\nhandler 2\nhandler 1\n");
}

/*
 * ----------------------------------------------------------------------
 * Machine faults
 * ----------------------------------------------------------------------
 */

// A real load through a null pointer; the sanitizers must not intercept it
// first, the fault itself is the point.
__attribute__((noinline, no_sanitize("undefined"))) static int loadNull() {
    volatile int* volatile p = nullptr;
    return *p;
}

// A fault inside the protected block's own function, in the spelled-out
// form of a block.
__attribute__((noinline, no_sanitize("undefined"))) static void faultInOwnFrame() {
    volatile int* volatile p = nullptr;
    qxExFrame frame(qxExAll);
    try {
        printf("own frame: %d\n", *p);
        frame.pop();
    } catch (const qxExThrown& thrown) {
        if (!thrown.isFor(frame)) throw;
        printf("own frame: %s\n", qxExTagString(qxExTagV));
        qxExDispose();
    }
}

// raise is declared noexcept, and a call the compiler believes cannot throw
// has no place in the unwind tables: the handler's throw would end in
// std::terminate.  Called through a pointer it may throw like any call.
static int (*volatile raiseSignal)(int) = raise;

// Runs fault in a frame; prints the tag and number it became.
template <class Fault>
static void probeFault(const char* name, Fault fault) {
    qxExTry(qxExAll, [&] {
        fault();
        printf("%s: no exception\n", name);
    }, [&] {
        printf("%s: %s %d\n", name, qxExTagString(qxExTagV), qxExErrV->number);
        qxExDispose();
    });
}

QX_PROBE(exSignals) {
    qxExInit(nullptr, nullptr);
    qxExInit(nullptr, nullptr);
    for (int i = 0; i < 2; i++) {
        probeFault("raise SEGV", [] { raiseSignal(SIGSEGV); });
        probeFault("null load", [] { loadNull(); });
        probeFault("raise BUS", [] { raiseSignal(SIGBUS); });
        probeFault("raise FPE", [] { raiseSignal(SIGFPE); });
        faultInOwnFrame();
    }
    probeFault("text", [] { raiseSignal(SIGSEGV); });
    qxExTry(qxExAll, [] { loadNull(); }, [] {
        printf("%s\n", qxExErrV->text);
        printf("tool %s severity %d stack %s\n", qxExErrV->tool, qxExErrV->severity,
               qxEx_StackV == nullptr ? "empty" : "not empty");
        qxExDispose();
    });
    fflush(stdout);
    // Outside every frame a fault ends the program like any throw.
    loadNull();
    return 0;
}

QX_PROBE(exNoSignalHandler) {
    loadNull();
    return 0;
}

TEST(qxEx, FaultsBecomeExceptions) {
    const char* expected =
        "raise SEGV: segmentation violation 2001\n"
        "null load: segmentation violation 2001\n"
        "raise BUS: bus error 2001\n"
        "raise FPE: floating point exception 2001\n"
        "own frame: segmentation violation\n"
        "raise SEGV: segmentation violation 2001\n"
        "null load: segmentation violation 2001\n"
        "raise BUS: bus error 2001\n"
        "raise FPE: floating point exception 2001\n"
        "own frame: segmentation violation\n"
        "text: segmentation violation 2001\n"
        "segmentation violation.\nReceipt of this message indicates an unspecified\n"
        "system-level error.\n\n1.  Save your data under a new name.\n\n2.  Exit the tool.\n"
        "tool qxlib severity 0 stack empty\n";
    qxTestProbeResult r = qxRunProbe("exSignals");
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err.rfind("qxlib: Error 2001: segmentation violation.\nReceipt", 0), 0u) << r.err;

    // Without the handler a fault ends the process the system's way.
    r = qxRunProbe("exNoSignalHandler", {{"ASAN_OPTIONS=handle_segv=0"}});
    EXPECT_EQ(r.signal, SIGSEGV) << r.err;
}

// A callback called through a C function pointer, as Xt calls a timer.
extern "C" {
typedef void (*CCallback)(void*);
}
static void callFromC(CCallback cb, void* data) {
    cb(data);
}

TEST(qxEx, FailureKeptAcrossCFramesIsThrownAgain) {
    qxExFrame* below = qxEx_StackV;
    long caughtTag = 0;
    std::string caughtText;
    int afterC = 0;
    qxExTry(qxExAll, [&] {
        callFromC([](void*) {
            qxExCallbackFromC([] { qxExThrow2(qxExUser8, "t", qxErrSevError, "first"); });
            // The C frame returns normally; a second failure meanwhile is
            // reported, not kept in place of the first.
            qxExCallbackFromC([] { qxExThrow2(qxExFailed, "t", qxErrSevNote, "second"); });
        }, nullptr);
        afterC = 1;
        EXPECT_TRUE(qxExHasKept());
        EXPECT_EQ(qxEx_StackV->prev, below);   // the frame stack is intact
        qxExThrowKept();
        afterC = 2;
    }, [&] {
        caughtTag = qxExTagV;
        caughtText = qxExErrV->text;
        qxExDispose();
    });
    EXPECT_EQ(afterC, 1);
    EXPECT_EQ(caughtTag, qxExUser8);
    EXPECT_EQ(caughtText, "first");
    EXPECT_FALSE(qxExHasKept());
    EXPECT_EQ(qxEx_StackV, below);
    qxExThrowKept();    // nothing kept: returns
}

TEST(qxEx, ForeignExceptionKeptAcrossCFrames) {
    callFromC([](void*) {
        qxExCallbackFromC([] { throw std::runtime_error("foreign"); });
    }, nullptr);
    ASSERT_TRUE(qxExHasKept());
    try {
        qxExThrowKept();
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "foreign");
    }
    EXPECT_FALSE(qxExHasKept());
}
