// Alert boxes on the X server of the test group, each case in a fresh
// process with the whole framework started: the entries and their arrays,
// the tracking walk and the tracking procedure's answers, the icon of the
// worst severity at its pixels, reports given a stream, the close command
// and help, and the error file when a box cannot be built.

#include <gtest/gtest.h>

#include "qxTestProbe.h"
#include "vcButnRow.h"
#include "vcCmd.h"
#include "vcErr.h"
#include "vcFac.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxEx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace {

vcBrastile* shellV;

// The whole framework in a scratch folder, with a script facility "probe"
// whose regions ask for 120x80.
void startShell() {
    shellV = vcTestProgramShell("vcAlert");
    vcFacility* fac = vcFacCreate("probe", vscmVT);
    vcFacKestrelFile(fac, nullptr);
    vcZbFinishInit(shellV);
    vscmParseLine("function _Size(d, s, r, z) {"
                  "  vgSize.SetIdealWidth (s, 120); vgSize.SetIdealHeight (s, 80); }",
                  vcFacEnv(fac));
}

// Runs the loop's steps until done answers true or five seconds pass.
template <class Done>
bool pumpUntil(Done done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        vgDFlushDisplay(shellV->display);
        vgDProcessPending(shellV->display);
        vcWinBeforeBlocking(0);
    }
    return true;
}

// A drawn top-level window of one "probe" region, without a status line.
vcWindow* mainWindow(const char* name) {
    qxWord nil = 0;
    vcRegion* region = vcRegionAlloc(name, vcFacFind("probe"), &nil, 0);
    vcWindow* w = vcWinCreateRegion(shellV, nullptr, region,
                                    vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    if (!pumpUntil([&] { return vcWinEverRefreshed(w) != 0; })) exit(91);
    return w;
}

// Every window goes; the framework shuts down.
int finish() {
    vcWinForEachWindow(vcWinDestroy, nullptr);
    vcZbTerminate(shellV);
    return 0;
}

qxErr* report(const char* location, int number, int severity) {
    return qxErrCreate(location, "probe", number, severity, 0, "a report");
}

// Calls one of the facility "vcAlert"'s functions on a box.
void alertCall(const char* name, vcAlert* a) {
    qxWord word = reinterpret_cast<qxWord>(a);
    qxTypespec* const types[] = {vcAlertVT};
    if (!vscmFuncall(vscmStringToSymbol(name), vcFacEnv(vcAlertFacV), qxVoidVT, 1, types, &word)) {
        exit(92);
    }
}

// What the box's own status line shows ("" when it has none).
std::string statusOf(vcAlert* a) {
    vcWindow* w = a->window;
    return w->status != nullptr ? vcStatusText(w->status) : "";
}

int countWindows(const char* name) {
    static const char* wanted;
    static int n;
    wanted = name;
    n = 0;
    vcWinForEachWindow([](vcWindow* w, void*) {
        n += std::string(vcWinName(w)) == wanted;
        return 1;
    }, nullptr);
    return n;
}

QX_PROBE(growth) {
    startShell();
    vcWindow* w = mainWindow("main");
    // Every report brings its own tracking procedure in a package made
    // now: its environment lives in the moving heap, so only a root at the
    // entry's slot keeps it right across the arrays' growth.
    vscmGcVar env(vscmRegisterPackage("tracker"));
    vscmParseLine("function mine(t, s, n, l, v) { printf (\"mine %s %d %d %s %d\\n\", t, s, n, l, v);"
                  " nil; }", env.v);
    std::string seen;
    for (int i = 1; i <= 21; i++) {
        std::string location = "f" + std::to_string(i) + ".c";
        qxWord value = qxWord(100 + i);
        vcErrReportTrack(w, nullptr, report(location.c_str(), i, qxErrSevWarning), nullptr,
                         "mine", env.v, qxIntVT, &value);
        if (i == 1 || i == 2 || i == 20 || i == 21) {
            seen += " " + std::to_string(vcErrAlertCapacity(w));
        }
        vscmGc(0);
    }
    printf("capacity%s\n", seen.c_str());
    vcAlert* a = vcErrAlertOf(w);
    printf("%d entries in %d window %s\n", a->count, countWindows("main->Alert"),
           vcWinName(a->window));
    vscmGc(0);
    vcPicklistSetPick(a->list, 20);
    alertCall("_trackitdown", a);
    return finish();
}

}  // namespace

// One box per window collects every report; its arrays hold 1 entry, then
// 20, and the 21st report grows them to 40.  Each entry keeps its own
// tracking procedure, found in its environment after collections.
TEST(vcAlert, ReportsOfAWindowCollectInOneBoxWhoseArraysGrowBy20) {
    qxTestProbeResult r = qxRunProbe("growth");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "capacity 1 20 20 40\n21 entries in 1 window main->Alert\n"
                     "mine probe 3 21 f21.c 121\n");
    EXPECT_EQ(r.err, "");
}

namespace {

QX_PROBE(walk) {
    startShell();
    vcWindow* w = mainWindow("main");
    vscmParseLine("answer := nil;"
                  "function track(t, s, n, l, v) { printf (\"track %s %d\\n\", l, n); answer; }",
                  vcFacEnv(vcAlertFacV));
    vcErrReport(w, nullptr, report("a.c:1", 1, qxErrSevError));
    vcErrReport(w, nullptr, report(nullptr, 2, qxErrSevError));
    vcErrReport(w, nullptr, report("b.c:2", 3, qxErrSevError));
    vcAlert* a = vcErrAlertOf(w);
    if (!pumpUntil([&] { return vcWinEverRefreshed(a->window) != 0; })) return 93;
    auto press = [&] {
        alertCall("_trackitdown", a);
        printf("selected %d track %d: %s\n", a->selected, vcRegionIsEnabled(a->track),
               statusOf(a).c_str());
        vcWinClearStatus(a->window);
    };
    // The first entry is a fresh selection: tracked itself; then the walk
    // skips the report without a location, ends with 1102 and starts again.
    for (int i = 0; i < 4; i++) press();
    // Answers of the procedure: a file not found, then no window.
    vscmParseLine("answer := 1111;", vcFacEnv(vcAlertFacV));
    press();
    press();
    vscmParseLine("answer := 1113;", vcFacEnv(vcAlertFacV));
    press();
    // A picked report without a location; a procedure that is not there;
    // an answer that means nothing.
    vcPicklistSetPick(a->list, 1);
    printf("picked %d track %d\n", a->selected, vcRegionIsEnabled(a->track));
    press();
    vcErrReportTrack(w, nullptr, report("c.c:3", 4, qxErrSevError), nullptr, "nosuch",
                     vcFacEnv(vcAlertFacV), qxVoidVT, nullptr);
    press();
    vscmParseLine("answer := \"odd\";", vcFacEnv(vcAlertFacV));
    vcPicklistSetPick(a->list, 0);
    press();
    printf("current %d\n", qxErrNum(vcAlertCurrError(a)));
    return finish();
}

}  // namespace

// "Visit (Next)" walks the reports with a location, says 1102 past the
// last and starts again; the tracking procedure's answers 1111 and 1113
// and an unexpected one are reported in the box's status line, as are a
// selection without location (1101) and a missing procedure (1110).
TEST(vcAlert, VisitNextWalksTheLocatedReportsAndReportsTheAnswers) {
    qxTestProbeResult r = qxRunProbe("walk");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "track a.c:1 1\n"
              "selected 0 track 1: \n"
              "track b.c:2 3\n"
              "selected 2 track 1: \n"
              "selected -1 track 0: vcore-S-1102: No further message has a location.\n"
              "track a.c:1 1\n"
              "selected 0 track 1: \n"
              "track b.c:2 3\n"
              "selected 2 track 1: vcore-S-1111: The file of b.c:2 cannot be found.\n"
              "selected -1 track 0: vcore-S-1102: No further message has a location.\n"
              "track a.c:1 1\n"
              "selected 0 track 1: vcore-S-1113: There is no window to show the location in.\n"
              "picked 1 track 0\n"
              "selected 1 track 0: vcore-S-1101: This message has no location to track.\n"
              "selected 3 track 1: vcore-S-1110: The tracking procedure nosuch is not defined.\n"
              "track a.c:1 1\n"
              "selected 0 track 1: vcore-S-1120: The tracking procedure track answered \"odd\".\n"
              "current 1\n");
    EXPECT_EQ(r.err, "");
}
