// The signal pipe, the loop frame of main, the ".vmc" argument, later
// finishes and script timers, each in a fresh process on the X server of
// the test group.

#include <gtest/gtest.h>

#include "qxTestProbe.h"
#include "vcErr.h"
#include "vcFac.h"
#include "vcTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDDisplay.h"
#include "vgDTimer.h"
#include "vgDWindow.h"

#include "vscmPrint.h"

#include "qxEx.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Starts the shell in a scratch folder (its WDIR) and finishes start-up;
// the command line is the test program, "-nostate", then the words of
// ZB_ARGS (blank-separated).
static std::string scratchV;
static void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchV, ignored);
}

static vcBrastile* startShell() {
    char tmpl[] = "/tmp/vcZbSigXXXXXX";
    const char* dir = mkdtemp(tmpl);
    scratchV = dir;
    atexit(removeScratch);
    setenv("WDIR", dir, 1);
    setenv("QX_LOGDIR", dir, 1);
    if (chdir(dir) != 0) exit(90);
    std::vector<std::string> words = {"-nostate"};
    const char* extra = getenv("ZB_ARGS");
    for (const char* p = extra != nullptr ? extra : ""; *p != '\0';) {
        size_t length = strcspn(p, " ");
        if (length > 0) words.emplace_back(p, length);
        p += length + (p[length] == ' ');
    }
    vcBrastile* shell = vcTestInitShell(words);
    vscmSetStdout();
    vcZbFinishInit(shell);
    return shell;
}

// A terminate notifier: says that it ran.
static void sayTerminated(qxWord, qxWord, qxWord, qxWord) {
    printf("terminate notifier\n");
    fflush(stdout);
}

// Feeds the pipe one byte, as a handler does, and serves it.
QX_PROBE(pipeByte) {
    vcBrastile* shell = startShell();
    vcZbCallOnTerminate(shell, sayTerminated, 0);
    char byte = getenv("ZB_BYTE")[0];
    if (write(vcZb_PipeFd(1), &byte, 1) != 1) return 40;
    vgDProcessPendingAll(shell->display);
    return 41;   // the reader ends the process
}

TEST(vcZbSignalInputProc, WithoutAWindowTheProgramEndsWithStatus1) {
    const struct {
        const char* byte;
        const char* name;
    } cases[] = {{"T", "SIGTERM"}, {"I", "SIGINT"}, {"X", "<unknown>"}};
    for (const auto& c : cases) {
        qxTestProbeOpts opts;
        opts.env = {std::string("ZB_BYTE=") + c.byte};
        qxTestProbeResult r = qxRunProbe("pipeByte", opts);
        EXPECT_EQ(r.status, 1) << c.byte << r.err;
        EXPECT_EQ(r.err, std::string("Terminated with signal ") + c.name + ".\n") << c.byte;
        EXPECT_EQ(r.out, "terminate notifier\n") << c.byte;
    }
}

// A hang-up: the terminal is gone, so the standard streams are opened
// again (on the console, or "/dev/null") before the message is written;
// nothing reaches the old streams.
TEST(vcZbSignalInputProc, AHangUpReopensTheStreams) {
    qxTestProbeOpts opts;
    opts.env = {"ZB_BYTE=H"};
    qxTestProbeResult r = qxRunProbe("pipeByte", opts);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
}

// Real signals: both SIGINTs reach the pipe (the handler stays
// installed), and serving them ends the program.
QX_PROBE(twoInterrupts) {
    vcBrastile* shell = startShell();
    raise(SIGINT);
    raise(SIGINT);
    int queued = 0;
    if (ioctl(vcZb_PipeFd(0), FIONREAD, &queued) != 0 || queued != 2) return 40 + queued;
    vgDProcessPendingAll(shell->display);
    return 50;
}

TEST(vcZbInstallSignals, EverySignalReachesThePipe) {
    qxTestProbeResult r = qxRunProbe("twoInterrupts");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "Terminated with signal SIGINT.\n");
}

// SIGTERM sent while the loop waits, with a window shown: the loop serves
// the pipe.
static void sendTerm(qxWord) {
    kill(getpid(), SIGTERM);
}

QX_PROBE(termInLoop) {
    vcBrastile* shell = startShell();
    vgDCreateWindow(shell->display, "A", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    vgDTimerRegister(shell->display, 20, sendTerm, 0, 0);
    vcZb_Loop(shell);
    return 40;
}

TEST(vcZbSignalInputProc, ASignalInTheLoopEndsTheProgram) {
    qxTestProbeResult r = qxRunProbe("termInLoop");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "Terminated with signal SIGTERM.\n");
}

// After shut-down the pipe is closed: a signal only warns.
QX_PROBE(termWithoutPipe) {
    vcBrastile* shell = startShell();
    vcZbTerminate(shell);
    if (vcZb_PipeMade()) return 40;
    raise(SIGTERM);
    raise(SIGTERM);
    return 0;
}

TEST(vcZbInstallSignals, ASignalWithoutThePipeOnlyWarns) {
    qxTestProbeResult r = qxRunProbe("termWithoutPipe");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Internal warning: Unexpected signal.\nInternal warning: Unexpected signal.\n");
}

// A pipe that cannot be made (no descriptor left): reported, nothing
// registered, and the handlers only warn.
QX_PROBE(noPipe) {
    vcBrastile* shell = vcTestInitShell();
    int lowest = dup(0);
    close(lowest);
    rlimit limit = {rlim_t(lowest), rlim_t(lowest)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 40;
    vcZbInstallSignals(shell);
    if (vcZb_PipeMade() || vcZb_PipeFd(0) != -1) return 41;
    raise(SIGTERM);
    // Without descriptors the test program's own exit cannot run.
    fflush(nullptr);
    _exit(0);
}

TEST(vcZbInstallSignals, APipeThatCannotBeMadeLeavesTheHandlersWarning) {
    qxTestProbeResult r = qxRunProbe("noPipe");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Could not create pipe: -1\nInternal warning: Unexpected signal.\n");
}

// main's loop frame: an error that escapes the loop is reported and the
// loop entered again; it returns once no window is left.
static vgDWindow* loopWindowV;
static void failOnce(qxWord) {
    qxExThrow2(qxExFailed, "test", qxErrSevError, "a callback failed");
}
// The failure opened an alert box: it is named and goes with the window.
// On a busy machine the box may come later than this timer: it then waits
// for the box, looking again every 10 ms.
static void closeWindow(qxWord) {
    int windows = 0;
    vcWinForEachWindow([](vcWindow*, void* count) {
        ++*static_cast<int*>(count);
        return 1;
    }, &windows);
    if (windows == 0) {
        vgDTimerRegister(vgDWindowDisplay(loopWindowV), 10, closeWindow, 0, 0);
        return;
    }
    vcWinForEachWindow([](vcWindow* w, void*) {
        printf("window %s\n", vcWinName(w));
        return 1;
    }, nullptr);
    vcWinForEachWindow(vcWinDestroy, nullptr);
    vgDDestroyWindow(loopWindowV);
}

QX_PROBE(loopGoesOn) {
    vcBrastile* shell = startShell();
    loopWindowV = vgDCreateWindow(shell->display, "A", 0, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    vgDTimerRegister(shell->display, 10, failOnce, 0, 0);
    vgDTimerRegister(shell->display, 60, closeWindow, 0, 0);
    vcZb_Loop(shell);
    printf("loop returned\n");
    vcZbTerminate(shell);
    return 0;
}

TEST(vcZb_Loop, AnEscapedErrorIsReportedAndTheLoopGoesOn) {
    qxTestProbeResult r = qxRunProbe("loopGoesOn");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "window Alert\nloop returned\n") << r.err;
}

// The ".vmc" argument and "args": the first finish binds "args" before it
// takes the macro argument out; a later one binds the shortened argv and
// makes neither a display nor a pipe.
QX_PROBE(macroArgument) {
    vcBrastile* shell = startShell();
    std::string shown = Script("vcZb.args;");
    printf("macro %s\n", shell->macroFile != nullptr ? shell->macroFile : "-");
    std::string words;
    int argc = *shell->argcPtr;
    for (int i = 1; i < argc; i++) words += std::string(" ") + shell->argv[i];
    if (shell->argv[argc] != nullptr) return 40;
    printf("argv%s\n", words.c_str());
    printf("first %zu\n", std::count(shown.begin(), shown.end(), '"') / 2);
    vgDDisplay* display = shell->display;
    int pipeRead = vcZb_PipeFd(0);
    vcZbFinishInit(shell);
    if (shell->display != display || vcZb_PipeFd(0) != pipeRead) return 41;
    shown = Script("vcZb.args;");
    printf("later %zu\n", std::count(shown.begin(), shown.end(), '"') / 2);
    vcZbTerminate(shell);
    return 0;
}

TEST(vcZbFinishInit, TakesTheFirstMacroArgument) {
    const struct {
        const char* args;
        const char* macro;
        const char* argv;
        int first, later;   // words of "args" on the first and a later call
    } cases[] = {
        {"a.vmc", "a.vmc", "", 2, 1},
        {".vmc", "-", " .vmc", 2, 2},
        {"-x.vmc", "-", " -x.vmc", 2, 2},
        {"x one.vmc two.vmc", "one.vmc", " x two.vmc", 4, 3},
        {"plain.txt", "-", " plain.txt", 2, 2},
    };
    for (const auto& c : cases) {
        qxTestProbeOpts opts;
        opts.env = {std::string("ZB_ARGS=") + c.args};
        qxTestProbeResult r = qxRunProbe("macroArgument", opts);
        EXPECT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_EQ(r.out, std::string("macro ") + c.macro + "\nargv" + c.argv + "\nfirst " +
                             std::to_string(c.first) + "\nlater " + std::to_string(c.later) + "\n")
            << c.args;
    }
}

// The interpreter's interrupt poll: a queued key of the shell facility's
// interrupt set, and no other, interrupts.
static void queueKey(vgDDisplay* d, vgDWindow* w, KeySym sym) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xkey.type = KeyPress;
    e.xkey.display = d->dpy;
    e.xkey.window = w->xid;
    e.xkey.root = DefaultRootWindow(d->dpy);
    e.xkey.keycode = XKeysymToKeycode(d->dpy, sym);
    e.xkey.same_screen = True;
    XSendEvent(d->dpy, w->xid, False, KeyPressMask, &e);
    XSync(d->dpy, False);
}

QX_PROBE(interruptKey) {
    vcBrastile* shell = startShell();
    vgDWindow* w = vgDCreateWindow(shell->display, "A", 0, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    vgDProcessPendingAll(shell->display);
    vcFacAddInterrupt(shell->fac, 'c');
    queueKey(shell->display, w, XK_d);
    if (vcZbInterruptProc() != 0) return 40;
    queueKey(shell->display, w, XK_c);
    if (vcZbInterruptProc() != 1) return 41;
    return 0;
}

TEST(vcZbInterruptProc, AnswersForAQueuedInterruptKey) {
    qxTestProbeResult r = qxRunProbe("interruptKey");
    EXPECT_EQ(r.status, 0) << r.err;
}

// qxPref.Parse on the shell: its own arguments are parsed for the tool and
// "args" bound anew to the words left.
QX_PROBE(parseShell) {
    vcBrastile* shell = startShell();
    printf("%s\n", Script("d := qxPref.Create (\"demo\");"
                          "qxPref.Add (d, \"size\", qxIntVT, \"~~the size\", 1);"
                          "qxPref.Parse (\"demo\", zb);"
                          "list (qxPref.Val (d, \"size\"), cdr (vcZb.args));").c_str());
    printf("%d\n", *shell->argcPtr);
    vcZbTerminate(shell);
    return 0;
}

TEST(qxPrefParse, OnTheShellParsesItsArguments) {
    qxTestProbeOpts opts;
    opts.env = {"ZB_ARGS=-demo.size 5 keep"};
    qxTestProbeResult r = qxRunProbe("parseShell", opts);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "`(#<qxIntVT 5> (\"keep\"))\n2\n") << r.err;
}

// Script timers, served by the loop's pending work.
static std::string serveUntil(vcBrastile* shell, const char* test) {
    for (int i = 0; i < 400; i++) {
        vgDProcessPendingAll(shell->display);
        if (Script(test) == "TRUE") return "TRUE";
        usleep(5000);
    }
    return "timed out";
}

QX_PROBE(timers) {
    vcBrastile* shell = startShell();
    int status = 0;
    auto check = [&](const char* text, const std::string& want, int code) {
        std::string got = Script(text);
        if (got != want && status == 0) {
            fprintf(stderr, "%s gave %s, not %s\n", text, got.c_str(), want.c_str());
            status = code;
        }
    };
    // A one-shot timer fires once; cancelling it afterwards is 1308.
    check("fired := 0; once := vcZb.Timer(zb, 1, func() { fired = fired + 1; }, FALSE); fired;",
          "0", 40);
    if (serveUntil(shell, "fired == 1;") != "TRUE") status = 41;
    check("vcZb.ErrorCheck(func() { vcZb.CancelTimer(once); }) != nil;", "TRUE", 42);
    check("string_search(vcZb.ErrorCheck(func() { vcZb.CancelTimer(once); }), \"1308\") != nil;",
          "TRUE", 43);
    // A repeating timer fires until cancelled; a second cancel is 1307.
    check("ticks := 0; rep := vcZb.Timer(zb, 1, func() { ticks = ticks + 1; }, TRUE); 1;", "1", 44);
    if (serveUntil(shell, "ticks >= 3;") != "TRUE") status = 45;
    check("vcZb.CancelTimer(rep);", "nil", 46);
    check("string_search(vcZb.ErrorCheck(func() { vcZb.CancelTimer(rep); }), \"1307\") != nil;",
          "TRUE", 47);
    // A repeating timer that cancels itself from its own procedure.
    check("self := nil; runs := 0;"
          "self = vcZb.Timer(zb, 1, func() { runs = runs + 1; vcZb.CancelTimer(self); }, TRUE); 1;",
          "1", 48);
    if (serveUntil(shell, "runs == 1;") != "TRUE") status = 49;
    for (int i = 0; i < 10; i++) {
        vgDProcessPendingAll(shell->display);
        usleep(3000);
    }
    check("runs;", "1", 50);
    // A failing procedure is reported and the timer goes on.
    check("after := 0; bad := vcZb.Timer(zb, 1, func() { after = 1; undefined_in_timer(); }, FALSE); 1;",
          "1", 51);
    if (serveUntil(shell, "after == 1;") != "TRUE") status = 52;
    check("1;", "1", 53);
    vcZbTerminate(shell);
    return status;
}

TEST(vcZbTimer, FiresCancelsAndFailsAsScriptsExpect) {
    qxTestProbeResult r = qxRunProbe("timers");
    EXPECT_EQ(r.status, 0) << r.err;
    // The failure goes to an alert box, not to standard error.
    EXPECT_EQ(r.err.find("undefined_in_timer"), std::string::npos) << r.err;
}
