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
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgDInput.h"
#include "vgDWindow.h"
#include "vgSize.h"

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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

vcBrastile* shellV;

// The whole framework in a scratch folder, with a script facility "probe"
// whose regions ask for 120x80.
void startShell() {
    shellV = vcXProbeShell("vcAlert");
}

// Runs the loop's steps until done answers true or five seconds pass.
template <class Done>
bool pumpUntil(Done done) {
    return vcXPumpUntil(shellV->display, done);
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

// Runs a probe, which must end with status 0 and write exactly out and err.
void expectProbe(const char* name, const std::string& out, const std::string& err = "",
                 const qxTestProbeOpts& opts = {}) {
    qxTestProbeResult r = qxRunProbe(name, opts);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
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
            seen += " " + std::to_string(vcErrAlertOf(w)->capacity);
        }
        vscmGc(0);
    }
    printf("capacity%s\n", seen.c_str());
    vcAlert* a = vcErrAlertOf(w);
    printf("%d entries in %d window %s\n", a->count, countWindows("main->Alert"),
           vcWinName(a->window));
    // Its title bar shows only the part of its name after its parent's.
    printf("titles: %s", vcXProperty(a->window, "WM_NAME").c_str());
    printf("        %s", vcXProperty(w, "WM_NAME").c_str());
    // The box asks for its layout's size, 40 pixels wider.
    vgSize outer{}, inner{};
    vcRegionSize(a->root, &outer);
    vcRegionSize(a->layout, &inner);
    printf("wider by %d, as high %d\n", outer.idealWidth - inner.idealWidth,
           outer.idealHeight == inner.idealHeight);
    vscmGc(0);
    vcPicklistSetPick(a->list, 20);
    alertCall("_trackitdown", a);
    return finish();
}

}  // namespace

// One box per window collects every report; its arrays hold 1 entry, then
// 20, and the 21st report grows them to 40.  Each entry keeps its own
// tracking procedure, found in its environment after collections.  The
// box is 40 pixels wider than its layout.
TEST(vcAlert, ReportsOfAWindowCollectInOneBoxWhoseArraysGrowBy20) {
    expectProbe("growth", "capacity 1 20 20 40\n21 entries in 1 window main->Alert\n"
                "titles: WM_NAME(STRING) = \"Alert\"\n"
                "        WM_NAME(STRING) = \"main\"\n"
                "wider by 40, as high 1\nmine probe 3 21 f21.c 121\n");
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
    expectProbe("walk",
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
}

namespace {

// The box shown in the window of that name (its root region's record).
vcAlert* boxNamed(const char* name) {
    vcWindow* w = vcWinFind(name);
    return w != nullptr ? reinterpret_cast<vcAlert*>(vcRegionGetData(vcWinOwnerRegion(w))) : nullptr;
}

// Every queued drawing done and on the server.
void settle() {
    vcXSync(shellV->display);
}

// The set bits of the X bitmap beside the programs.
int bitsOf(const char* picture) {
    std::string path = qxTestBinDir() + "/" + picture + ".xbm";
    unsigned width = 0, height = 0;
    unsigned char* data = nullptr;
    int hx, hy;
    if (XReadBitmapFileData(path.c_str(), &width, &height, &data, &hx, &hy) != BitmapSuccess) {
        return -1;
    }
    int n = 0;
    unsigned row = (width + 7) / 8;
    for (unsigned y = 0; y < height; y++) {
        for (unsigned x = 0; x < width; x++) n += (data[y * row + x / 8] >> (x % 8)) & 1;
    }
    XFree(data);
    return n;
}

// The pixels of the foreground colour in the box's icon region.
int inkOfIcon(vcAlert* a) {
    if (!pumpUntil([&] { return vcWinEverRefreshed(a->window) != 0; })) return -1;
    settle();
    vgDWindow* dw = vcWinDwindow(a->window);
    const vgRect* r = vcRegionArea(a->icon);
    XImage* image = XGetImage(shellV->display->dpy, dw->xid, 0, 0, unsigned(dw->width),
                              unsigned(dw->height), AllPlanes, ZPixmap);
    unsigned long ink = shellV->display->colors.pixels[21];
    int n = 0;
    for (int y = r->y1; y <= r->y2; y++) {
        for (int x = r->x1; x <= r->x2; x++) n += XGetPixel(image, x, dw->height - 1 - y) == ink;
    }
    XDestroyImage(image);
    return n;
}

// The picture a box's icon shows, found by its pixels once it is drawn
// (a window raised over another is drawn again at its exposure).
std::string pictureOf(vcAlert* a) {
    std::string found;
    int ink = 0;
    pumpUntil([&] {
        ink = inkOfIcon(a);
        for (const char* picture : {"info", "bang", "dont"}) {
            if (ink == bitsOf(picture)) found = picture;
        }
        return !found.empty();
    });
    return !found.empty() ? found : "ink " + std::to_string(ink);
}

QX_PROBE(icons) {
    startShell();
    vcWindow* w = mainWindow("main");
    vcWindow* other = mainWindow("other");
    vcErrReport(w, nullptr, report(nullptr, 1, qxErrSevWarning));
    vcAlert* a = vcErrAlertOf(w);
    vcErrReport(w, nullptr, report(nullptr, 2, qxErrSevNote));
    printf("warning, note: %s\n", pictureOf(a).c_str());
    vcErrReport(w, nullptr, report(nullptr, 3, qxErrSevError));
    printf("then an error: %s\n", pictureOf(a).c_str());
    vcErrReport(other, nullptr, report(nullptr, 4, qxErrSevNote));
    vcErrReport(other, nullptr, report(nullptr, 5, qxErrSevStatus));
    printf("another box, note and status: %s", pictureOf(vcErrAlertOf(other)).c_str());
    vcWinShow(a->window);   // raised over the other box, which it may share a place with
    printf("; the first: %s\n", pictureOf(a).c_str());
    if (const char* shot = getenv("VCALERT_SCREENSHOT")) {
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        if (system(cmd.c_str()) != 0) return 94;
    }
    return finish();
}

}  // namespace

// The icon shows the worst severity listed: "bang" for Warnings and Notes,
// "dont" once an Error comes, "info" for Notes and Status; each box shows
// its own.  Probed at the icon region's pixels.
TEST(vcAlert, TheIconShowsTheWorstSeverityOfItsOwnBox) {
    qxTestProbeOpts opts;
    if (const char* shot = getenv("VCALERT_SCREENSHOT")) {
        opts.env.push_back(std::string("VCALERT_SCREENSHOT=") + shot);
    }
    expectProbe("icons", "warning, note: bang\nthen an error: dont\n"
                "another box, note and status: info; the first: dont\n", "", opts);
}

namespace {

QX_PROBE(streams) {
    startShell();
    vcWindow* w = mainWindow("main");
    // Errors to status lines: a window without one shows nothing ...
    qxErrActionV[qxErrSevError] = qxErrActionStatusLine;
    vcErrReport(w, nullptr, report(nullptr, 1, qxErrSevError));
    printf("no stream: %d boxes\n", countWindows("main->Alert"));
    // ... but a report given a stream goes to that stream's box.
    qxErrStream* s = qxErrStreamCreate();
    vcErrReport(w, s, report(nullptr, 2, qxErrSevError));
    vcErrReport(w, s, report(nullptr, 3, qxErrSevError));
    vcAlert* a = boxNamed("main->Alert");
    printf("stream: %d boxes, %d entries, alert flag %d, listed %d, owned %d, by window %d\n",
           countWindows("main->Alert"), a->count, qxErrStreamGetAlert(s), qxErrStreamCount(s),
           a->ownsStream, vcErrAlertOf(w) != nullptr);
    vcWinDestroy(a->window, nullptr);
    printf("closed: alert flag %d, listed %d, errors counted %d\n", qxErrStreamGetAlert(s),
           qxErrStreamCount(s), qxErrStreamExitCode(s));
    vcErrReport(nullptr, s, report(nullptr, 4, qxErrSevError));
    a = boxNamed("Alert");
    printf("again: %d entries, first %d\n", a->count, qxErrNum(vcAlertCurrError(a)));
    qxErrStreamDestroy(s);
    return finish();
}

}  // namespace

// A report given a stream goes to that stream's box whatever the action
// of its severity; the stream keeps only a flag while the box shows it,
// and the box that does not own it leaves it alive when it goes.
TEST(vcAlert, AReportGivenAStreamGoesToThatStreamsBox) {
    expectProbe("streams", "no stream: 0 boxes\n"
                "stream: 1 boxes, 2 entries, alert flag 1, listed 2, owned 0, by window 0\n"
                "closed: alert flag 0, listed 0, errors counted 2\n"
                "again: 1 entries, first 4\n");
}

namespace {

QX_PROBE(closeAndHelp) {
    startShell();
    vcWindow* w = mainWindow("main");
    vcErrReport(w, nullptr, report(nullptr, 5, qxErrSevError));
    vcAlert* a = vcErrAlertOf(w);
    if (!pumpUntil([&] { return vcWinEverRefreshed(a->window) != 0; })) return 93;
    // Help: no help file holds the report's topic.
    printf("help enabled %d\n", vcRegionIsEnabled(a->help));
    alertCall("_helpitout", a);
    printf("%s\n", statusOf(a).c_str());
    vscmParseLine("vcAlert.SpawnHelp (\"main\", \"probe-err\", \"probe-5\");", nullptr);
    // The close command replaces closing: Return in the box runs it.
    vscmParseLine("closed := nil; vcAlert.SetCloseCommand (vcCmd.Create (`probe,"
                  " func (d, e) { closed = vcWin.Name (vcEvent.Window (e)); }, \"closing\", nil, nil));",
                  nullptr);
    vcWinKey(a->window, vgDCodeReturn, 1, 1);
    if (!pumpUntil([] { return Global("closed") != nullptr; })) return 95;
    printf("close command ran; boxes %d\n", countWindows("main->Alert"));
    return finish();
}

}  // namespace

// Help on a report is message 1103 while no help is available (its button
// disabled); a close command set by a script runs in place of closing.
TEST(vcAlert, HelpIsMissingAndACloseCommandReplacesClosing) {
    expectProbe("closeAndHelp", "help enabled 0\nvcore-S-1103: No help is available on probe-5.\n"
                "close command ran; boxes 1\n");
}

namespace {

// The pick list's "_Create" replaced by a script: one that reports on the
// way, or one that fails.
QX_PROBE(building) {
    startShell();
    vcWindow* w = mainWindow("main");
    vscmSexp lists = vcFacEnv(vcPicklistFacV);
    vscmParseLine("original := _Create; function _Create(v, r) {"
                  " vcErr.ReportFromString (\"main\", nil, \"lists: Warning 9: while building\");"
                  " original (v, r); }", lists);
    vcErrReport(w, nullptr, report(nullptr, 1, qxErrSevError));
    printf("reported while building: %d entries\n", vcErrAlertOf(w)->count);
    vcWinDestroy(vcErrAlertOf(w)->window, nullptr);
    vscmParseLine("function _Create(v, r) qxEx.Throw2 (qxEx.FAILURE, \"lists\", `Error, \"no list\");",
                  lists);
    fprintf(stderr, "--\n");
    vcErrReport(w, nullptr, report(nullptr, 2, qxErrSevError));
    printf("failed: boxes %d, table %d\n", countWindows("main->Alert"), vcErrAlertOf(w) != nullptr);
    vscmParseLine("_Create := original;", lists);
    vcErrReport(w, nullptr, report(nullptr, 3, qxErrSevError));
    printf("the next report: %d entries\n", vcErrAlertOf(w)->count);
    return finish();
}

// A box whose own sizing fails: a failing procedure named "size" is found
// by every region whose facility has no "_Size" under that older name.
QX_PROBE(failing) {
    startShell();
    vcWindow* w = mainWindow("main");
    vscmParseLine("function size (d, s) car (1);", nullptr);
    vcErrReport(w, nullptr, report(nullptr, 1, qxErrSevError));
    vcAlert* a = vcErrAlertOf(w);
    if (!pumpUntil([&] { return vcWinEverRefreshed(a->window) != 0; })) return 93;
    for (int i = 0; i < 50; i++) {
        vgDFlushDisplay(shellV->display);
        vgDProcessPending(shellV->display);
        vcWinBeforeBlocking(0);
    }
    static int boxes;
    vcWinForEachWindow([](vcWindow* win, void*) {
        boxes += std::string(vcWinName(win)).find("Alert") != std::string::npos;
        return 1;
    }, nullptr);
    printf("boxes %d\n", boxes);
    return finish();
}

}  // namespace

// A report made while a box is built goes to standard error in the
// verbose style; a box that cannot be built leaves nothing behind, and
// its report and the failure go to the error file; the program goes on.
TEST(vcAlert, ABoxThatCannotBeBuiltLeavesTheReportOnTheErrorFile) {
    expectProbe("building", "reported while building: 1 entries\nfailed: boxes 0, table 0\n"
                "the next report: 1 entries\n", "lists: Warning 9: while building\n--\n"
                "probe: Error 2: a report\nlists: Error: no list\n");
}

// A box that fails to size itself reports that on the error file instead
// of opening another box, which would fail alike without end.
TEST(vcAlert, ABoxsOwnFailureGoesToTheErrorFileNotToANewBox) {
    qxTestProbeResult r = qxRunProbe("failing", {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "boxes 1\n");
    EXPECT_NE(r.err.find("is not a pair or a proper list"), std::string::npos) << r.err;
}
