// Commands end to end, each in a fresh process with the whole framework
// started on the X server of the test group: the signals and the window
// manager's close request end the program through "quit" and "close",
// typed command lines find and run script commands with their arguments,
// and vcZb.StringCmd runs a text in the event's window.

#include <gtest/gtest.h>

#include "qxTestProbe.h"
#include "vcBind.h"
#include "vcCmd.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcTestUtil.h"
#include "vcWin.h"
#include "vcXTestUtil.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"

#include "qxEx.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The shell started in a scratch folder (its WDIR and QX_LOGDIR), with a
// script facility "probe" whose regions ask for 120x80.
vcBrastile* startShell() {
    return vcXProbeShell("vcCmd");
}

// A shown window of one "probe" region; its first drawing runs the text
// (global script) given, then the native step.
vcWindow* makeWindow(vcBrastile* shell, const char* onRefresh, void (*then)() = nullptr) {
    qxWord nil = 0;
    vcRegion* region = vcRegionAlloc("main", vcFacFind("probe"), &nil, 0);
    vcWindow* w = vcWinCreateRegion(shell, nullptr, region,
                                    vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    static std::string text;
    static void (*step)();
    text = onRefresh;
    step = then;
    vcWinCallOnRefresh(w, [](qxWord, qxWord, qxWord, qxWord) {
        vscmParseLine(text.c_str(), nullptr);
        if (step != nullptr) step();
    }, 0);
    return w;
}

void sayTerminated(qxWord, qxWord, qxWord, qxWord) {
    printf("terminated\n");
}

// Runs the loop to its end as main does, then shuts down.
int runToEnd(vcBrastile* shell) {
    vcZbCallOnTerminate(shell, sayTerminated, 0);
    vcZb_Loop(shell);
    vcZbTerminate(shell);
    return 0;
}

// The window manager's close request, as a window manager sends it.
void sendDelete(vgDDisplay* d, vcWindow* w) {
    Display* dpy = d->dpy;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = vcWinDwindow(w)->xid;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, e.xclient.window, False, NoEventMask, &e);
    XFlush(dpy);
}

vcWindow* windowV;

QX_PROBE(signalQuits) {
    vcBrastile* shell = startShell();
    static int sig = atoi(getenv("PROBE_SIGNAL"));
    windowV = makeWindow(shell, "printf(\"ready\\n\");", [] { kill(getpid(), sig); });
    return runToEnd(shell);
}

QX_PROBE(closeRequest) {
    vcBrastile* shell = startShell();
    static vcBrastile* shellV = shell;
    windowV = makeWindow(shell, "printf(\"ready\\n\");", [] { sendDelete(shellV->display, windowV); });
    return runToEnd(shell);
}

// A repeating script timer whose procedure runs "quit" and then fails: the
// failure comes once every window is gone.  The program must still end
// (an alarm ends one that does not); the error log is printed at the end.
QX_PROBE(timerFailsAfterQuit) {
    alarm(20);
    vcBrastile* shell = startShell();
    windowV = makeWindow(shell, "printf(\"ready\\n\");"
                                "vcZb.Timer (zb, 1, func() {"
                                "  vcWin.RunCmdline (win, \"quit\", vcEvent.Create (0, 0, 0, \"quit\", win,"
                                "                    vcWin.OwnerRegion (win), nil));"
                                "  undefined_after_quit (); },"
                                "  TRUE);");
    qxWord word = reinterpret_cast<qxWord>(windowV);
    vscmRegisterVariable("win", vcWindowVT, &word, nullptr);
    int status = runToEnd(shell);
    printf("%s", vcXErrorLogs().c_str());
    return status;
}

}  // namespace

// SIGTERM and SIGINT with a window up run "quit": every window goes, the
// loop ends, the terminate notifiers run and the program ends normally.
TEST(vcCmdQuit, SignalsEndTheProgramThroughQuit) {
    for (int sig : {SIGTERM, SIGINT}) {
        qxTestProbeOpts opts;
        opts.env = {"PROBE_SIGNAL=" + std::to_string(sig)};
        qxTestProbeResult r = qxRunProbe("signalQuits", opts);
        EXPECT_EQ(r.status, 0) << sig << r.err;
        EXPECT_EQ(r.out, "ready\nterminated\n") << sig;
        EXPECT_EQ(r.err, "") << sig;
    }
}

// The close request (515) runs the shell facility's global "close": the
// last window closes and the program ends normally.
TEST(vcCmdQuit, TheCloseRequestClosesTheWindow) {
    qxTestProbeResult r = qxRunProbe("closeRequest");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ready\nterminated\n");
    EXPECT_EQ(r.err, "");
}

// A failure reported once "quit" has destroyed every window opens no alert
// box (which would keep the loop, and the program, going): it goes to the
// error log and standard error, and the program ends.
TEST(vcCmdQuit, AFailureAfterQuitGoesToTheErrorLogAndTheProgramEnds) {
    qxTestProbeResult r = qxRunProbe("timerFailsAfterQuit");
    ASSERT_EQ(r.status, 0) << "signal " << r.signal << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.rfind("ready\nterminated\nlog: ", 0), 0u) << r.out;
    std::string log = r.out.substr(r.out.find("log: "));
    EXPECT_NE(log.find("undefined_after_quit"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("undefined_after_quit"), std::string::npos) << r.err;
}

namespace {

// The lines typed in the window at its first drawing; then the numbers of
// the errors its alert box lists, and "quit".
const char* const typedLines[] = {"ECHO \"a b\" $$HOME", "ec x $ZBT_USER", "nosuch", "echo $(1 + ",
                                  "echo $(1 + 2) \"it's\""};

QX_PROBE(typedLines) {
    vcBrastile* shell = startShell();
    setenv("ZBT_USER", "tester", 1);
    vscmParseLine("vcCmd.Create(\"probe\", func(d, e, a, b) printf(\"echo [%s] [%s]\\n\", a, b);,"
                  "  \"echo\", nil, list(list(\"First\", qxStringVT, \"Sticky\", \"\"),"
                  "                    list(\"Second\", qxStringVT, \"Sticky\", \"\")));",
                  nullptr);
    windowV = makeWindow(shell, "printf(\"ready\\n\");", [] {
        for (const char* line : typedLines) vcWinRunCmdline(windowV, nullptr, line);
        qxErrStream* listed = vcErrAlertOf(windowV)->stream;
        printf("alert:");
        for (int i = 0; i < qxErrStreamCount(listed); i++) {
            printf(" %d", qxErrNum(qxErrStreamError(listed, i)));
        }
        printf("\n");
        vcWinRunCmdline(windowV, nullptr, "quit");
    });
    return runToEnd(shell);
}

}  // namespace

// Typed lines: upper case finds the command exactly, a prefix finds it
// too, $$ gives "$", variables and expressions are replaced; an unknown
// command and an unclosed expression are reported in the window's alert
// box and the loop goes on.
TEST(vcCmdtableRun, TypedLinesRunScriptCommands) {
    qxTestProbeResult r = qxRunProbe("typedLines");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ready\necho [a b] [$HOME]\necho [x] [tester]\necho [3] [it's]\n"
                     "alert: 1331 1213\nterminated\n");
    EXPECT_EQ(r.err, "");
}
