// Help offered by parameter dialogs and alert boxes, on the X server of the
// test group, each case in a fresh process with the whole framework
// started and help files written into its search path (the scratch
// folder): the Help button where help exists and not elsewhere, "do_help"
// without help, and the alert box's Help for a report with and without
// its help.

#include <gtest/gtest.h>

#include "qxTestProbe.h"
#include "vcErr.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vh.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmParse.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxErr.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

vcBrastile* shellV;

// The whole framework in a scratch folder (its working folder and WDIR),
// with a script facility "probe".
void startShell() {
    shellV = vcTestProgramShell("vcHelp");
    vcFacility* fac = vcFacCreate("probe", vscmVT);
    vcFacKestrelFile(fac, nullptr);
    vcZbFinishInit(shellV);
}

// Writes NAME.vhb into the working folder with one line per section.
void writeHelp(const char* name, std::initializer_list<const char*> sections) {
    quorrDocument* doc = vhFileWriteInit(name);
    vhSetChapterName(doc, name);
    for (const char* section : sections) {
        vhSectionAdd(doc, section, vhFileFtell(doc), 0);
        vhFileWriteText(doc, "text\n");
    }
    vhFileWriteFini(doc);
    vhFree(doc);
}

// Runs script text in the facility "probe"; its value printed.
std::string run(const char* text) {
    return vscmSexpToString(vscmParseLine(text, vcFacEnv(vcFacFind("probe"))));
}

// What a window's status line shows.
std::string statusOf(vcWindow* w) {
    return w != nullptr && w->status != nullptr ? vcStatusText(w->status) : "";
}

// The window of a name (exits when there is none).
vcWindow* windowNamed(const char* name) {
    static const char* wanted;
    static vcWindow* found;
    wanted = name;
    found = nullptr;
    vcWinForEachWindow([](vcWindow* w, void*) {
        if (std::string(vcWinName(w)) == wanted) found = w;
        return 1;
    }, nullptr);
    if (found == nullptr) exit(90);
    return found;
}

int finish() {
    vcWinForEachWindow(vcWinDestroy, nullptr);
    vcZbTerminate(shellV);
    return 0;
}

void expectProbe(const char* name, const std::string& out) {
    qxTestProbeResult r = qxRunProbe(name);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "");
}

// Two commands of "probe" with a parameter to ask for; "labels" gives the
// buttons of a command's dialog; F1 (256) in a dialog runs "do_help".
const char kCommands[] =
    "params := list (list (\"Text\", qxStringVT, \"Sticky\", vcZb.NoDefault));"
    "helped := vcCmd.Create (fac, func (d, e, a) nil;, \"helped\", \"Helped\", params);"
    "plain := vcCmd.Create (fac, func (d, e, a) nil;, \"plain\", \"Plain\", params);"
    "function labels(c) {"
    "  row := vcRegion.FindFac (vcWin.Region (vcDialog.CmdRunning (c)), vcButnRow.fac);"
    "  text := \"\";"
    "  for (i := 0; i < 5; i += 1) {"
    "    b := vcButnRow.Get (row, i);"
    "    if (!null (b)) text = sprintf (\"%s %s\", text, vcRegion.Name (b));"
    "  }"
    "  printf (\"%s:%s\\n\", vcCmd.Name (c), text);"
    "}"
    "vcBind.Set (vcZb.bindings, 256, vcCmd.Create (vcDialog.fac,"
    "  func (d, e) vcDialog.do_help (d, e);, \"ask\", nil, nil));";

QX_PROBE(dialogs) {
    startShell();
    // The facility's help holds the first command's name, in other letters.
    writeHelp("probe", {"HELPED", "other"});
    run(kCommands);
    run("vcCmd.run (helped, nil, nil); vcCmd.run (plain, nil, nil);");
    run("labels (helped); labels (plain);");
    // "do_help" without help: 1106 in the dialog's status line.
    vcWindow* plain = windowNamed("Plain");
    vcWindow* helped = windowNamed("Helped");
    if (!vcXPumpUntil(shellV->display, [&] {
            return vcWinEverRefreshed(plain) != 0 && vcWinEverRefreshed(helped) != 0;
        })) {
        return 91;
    }
    vcWinKey(plain, 256, 1, 1);
    printf("plain do_help: %s\n", statusOf(plain).c_str());
    // With help it reports nothing.
    vcWinKey(helped, 256, 1, 1);
    printf("helped do_help: [%s]\n", statusOf(helped).c_str());
    return finish();
}

}  // namespace

// A dialog offers Help when the facility's help file holds the command's
// name; "do_help" without help is 1106 in the dialog.
TEST(vcHelp, DialogsOfferHelpWhereItExists) {
    expectProbe("dialogs", "helped: Accept Cancel Help\nplain: Accept Cancel\n"
                           "plain do_help: vcore-S-1106: No help is available for command plain.\n"
                           "helped do_help: []\n");
}

namespace {

// A report "probe-E-5" in a window; the box's Help state and what Help
// does.
QX_PROBE(alertHelp) {
    startShell();
    if (getenv("PROBE_WITH_HELP") != nullptr) writeHelp("probe-err", {"probe-4", "probe-5"});
    qxWord nil = 0;
    vcRegion* region = vcRegionAlloc("main", vcFacFind("probe"), &nil, 0);
    vcWindow* w = vcWinCreateRegion(shellV, nullptr, region, vcXPlain);
    vcErrReport(w, nullptr, qxErrCreate(nullptr, "probe", 5, qxErrSevError, 0, "a report"));
    vcAlert* a = vcErrAlertOf(w);
    if (a == nullptr || !vcXPumpUntil(shellV->display, [&] { return vcWinEverRefreshed(a->window) != 0; }))
        return 91;
    printf("help enabled %d\n", vcRegionIsEnabled(a->help));
    qxWord word = reinterpret_cast<qxWord>(a);
    qxTypespec* const types[] = {vcAlertVT};
    if (!vscmFuncall(vscmStringToSymbol("_helpitout"), vcFacEnv(vcAlertFacV), qxVoidVT, 1, types, &word))
        return 92;
    printf("after Help: [%s]\n", statusOf(a->window).c_str());
    return finish();
}

}  // namespace

// An alert box enables Help when "TOOL-err" holds "TOOL-N" for its report;
// without it Help is disabled and says 1103.
TEST(vcHelp, AlertBoxesOfferHelpOnReportsThatHaveIt) {
    qxTestProbeOpts with;
    with.env = {"PROBE_WITH_HELP=1"};
    qxTestProbeResult r = qxRunProbe("alertHelp", with);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "help enabled 1\nafter Help: []\n");
    expectProbe("alertHelp", "help enabled 0\nafter Help: [vcore-S-1103: No help is available on probe-5.]\n");
}
