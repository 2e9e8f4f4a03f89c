// The help viewer on the X server of the test group, each case in a fresh
// process with the whole framework started in a scratch folder (its WDIR),
// over help files made there with vhbc: opening help (and the fallback to
// "intro"), moving by order, name, number and new topic, the title line
// and the editor's text, the contents, and searching.

#include <gtest/gtest.h>

#include "vh.h"
#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxPub.h"

#include "qxTestProbe.h"
#include "vcErr.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcWin.h"
#include "vcXTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmNum.h"
#include "vscmStr.h"
#include "vscmParse.h"
#include "vscmPrint.h"

#include "qxErrReport.h"
#include "qxStrBuf.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

vcBrastile* shellV;

const char kDemo[] =
    "@topic demo\n"
    "@chapter Demo help\n"
    "@section One\n"
    ".-s-.The first section\n"
    "First line\n"
    ".-b-.A block\n"
    "Word here\n"
    "@section Two\n"
    "word and WORD\n"
    "@section Three\n"
    "last\n";

const char kOther[] =
    "@chapter Other help\n"
    "@section Alpha\n"
    "a word\n"
    "@section Beta\n"
    "b\n";

// The framework in a scratch folder, with the help files demo.vhb and
// other.vhb compiled there by vhbc.
void startShell() {
    shellV = vcTestProgramShell("vhDpy");
    vcZbFinishInit(shellV);
    for (auto [name, text] : {std::pair{"demo", kDemo}, std::pair{"other", kOther}}) {
        std::ofstream(std::string(name) + ".src") << text;
        qxTestProbeResult r = qxRunCommand({qxTestBinDir() + "/vhbc", std::string(name) + ".src",
                                            std::string(name) + ".vhb"});
        if (r.status != 0) {
            fprintf(stderr, "vhbc: %s", r.err.c_str());
            exit(90);
        }
    }
}

bool pumpUntil(const std::function<bool()>& done) {
    return vcXPumpUntil(shellV->display, done, vcXPump::All);
}

int finish() {
    vcWinForEachWindow(vcWinDestroy, nullptr);
    vcZbTerminate(shellV);
    return 0;
}

// The display as the script variable "dpy".
void bindDisplay(vhDpy* d) {
    qxWord word = reinterpret_cast<qxWord>(d);
    vscmRegisterVariable("dpy", vhDpyVT, &word, nullptr);
}

// Runs script text in the facility "quorr": its value, or "E" and the
// numbers of its failure.
std::string run(const std::string& text) {
    std::string shown;
    qxExTry(qxExAll, [&] { shown = vscmSexpToString(vscmParseLine(text.c_str(), vcFacEnv(vhFacV))); },
            [&] { shown = vcTest_Chain(); });
    return shown;
}

// What the display shows: the title line, the buttons, the editor's
// cursor line and text (lines joined by "|").
std::string shown(vhDpy* d) {
    char* buffer = vtxGetBuffer(d->text);
    long line = 0, col = 0;
    vtxGetCursor(d->text, &line, &col);
    std::string out = std::string("[") + vcStatusText(d->title) + "] prev " +
                      std::to_string(vcRegionIsEnabled(d->prev_button)) + " next " +
                      std::to_string(vcRegionIsEnabled(d->next_button)) + " at " +
                      std::to_string(line) + " text " + buffer;
    qxStrFree(buffer);
    for (char& c : out)
        if (c == '\n') c = '|';
    return out;
}

// Runs script text, then prints its outcome and what the display shows.
void step(vhDpy* d, const char* label, const std::string& text) {
    std::string outcome = run(text);
    printf("%s: %s %s\n", label, outcome.c_str(), shown(d).c_str());
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QX_PROBE(missingFileShowsIntro) {
    startShell();
    vhDpy* d = vhCreateDisplay(nullptr, "nosuch", "anything");
    vcWindow* w = vhDpyWindow(d);
    if (!pumpUntil([&] { return vcWinEverRefreshed(w) != 0 && vcErrAlertOf(w) != nullptr; })) return 91;
    printf("window: %s\n", vcWinName(w));
    std::string log = slurp(qxErrLogFileName());
    printf("logged 1001: %d\n", log.find("quorr") != std::string::npos &&
                                    log.find("1001") != std::string::npos &&
                                    log.find("nosuch.vhb") != std::string::npos);
    printf("alert: %s\n", qxErrString(vcAlertCurrError(vcErrAlertOf(w)), 1));
    return finish();
}

}  // namespace

// Help on a file that cannot be found shows "intro", then reports why in
// its window (an alert box of the window; the error log has it).
TEST(vhDpy, AMissingFileShowsIntroAndReportsWhy) {
    qxTestProbeResult r = qxRunProbe("missingFileShowsIntro");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "window: Using help\nlogged 1001: 1\n"
                     "alert: quorr-E-1001: No help file nosuch.vhb was found along the search path.\n");
}

namespace {

QX_PROBE(moving) {
    startShell();
    vhDpy* d = vhCreateDisplay(nullptr, "demo", "");
    vcWindow* w = vhDpyWindow(d);
    bindDisplay(d);
    if (!pumpUntil([&] { return vcWinEverRefreshed(w) != 0; })) return 91;
    printf("window: %s\n", vcWinName(w));
    printf("first: %s\n", shown(d).c_str());
    // The event the key bindings would pass.
    run("ev := vcEvent.Create (0, 0, 'n', nil, nil, DpyRegion (dpy), nil);");
    printf("prev at 0: %s\n", run("WarpPrev (dpy, ev);").c_str());
    step(d, "next", "WarpNext (dpy, ev);");
    run("WarpNext (dpy, ev);");
    step(d, "next at last", "WarpNext (dpy, ev);");
    step(d, "named", "WarpNamed (dpy, ev, \"oNE\");");
    // The section shown again: the editor goes to its top.
    vtxMove(d->text, 4, 2);
    step(d, "moved to line 4; named again", "WarpNamed (dpy, ev, \"ONE\");");
    printf("named missing: %s\n", run("WarpNamed (dpy, ev, \"Four\");").c_str());
    step(d, "number 2", "WarpNumber (dpy, ev, 2);");
    step(d, "number 3", "WarpNumber (dpy, ev, 3);");
    printf("contents: %s\n", run("GetContents (dpy);").c_str());
    printf("title: %s\n", run("FileGetTitle (\"other\");").c_str());
    // A new topic without a section: the first one, the window re-titled.
    step(d, "new topic", "WarpNewTopic (dpy, \"other\", \"\");");
    printf("window: %s\n", vcWinName(w));
    // Back to the first file at a section named; then at a section it does
    // not have: the first one, the failure reported in the window.
    vhDpyWarpNewTopic(d, "demo", "Two");
    printf("back: %s window %s\n", shown(d).c_str(), vcWinName(w));
    vhDpyWarpNewTopic(d, "demo", "Nine");
    vcAlert* a = vcErrAlertOf(w);
    printf("no such section: %s alert %s\n", shown(d).c_str(),
           a != nullptr ? qxErrString(vcAlertCurrError(a), 1) : "none");
    return finish();
}

}  // namespace

TEST(vhDpy, MovesByOrderNameNumberAndTopic) {
    qxTestProbeResult r = qxRunProbe("moving");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "window: Demo help\n"
              "first: [The first section] prev 0 next 1 at 1 text |First line|A block|Word here|\n"
              "prev at 0: E1011\n"
              "next: nil [Two] prev 1 next 1 at 1 text word and WORD|\n"
              "next at last: E1010 [Three] prev 1 next 0 at 1 text last|\n"
              "named: nil [The first section] prev 0 next 1 at 1 text |First line|A block|Word here|\n"
              "moved to line 4; named again: nil [The first section] prev 0 next 1 at 1 text "
              "|First line|A block|Word here|\n"
              "named missing: E4209,1002\n"
              "number 2: nil [Three] prev 1 next 0 at 1 text last|\n"
              "number 3: E4209,1003 [Three] prev 1 next 0 at 1 text last|\n"
              "contents: `((\"One\" 0) (\"Two\" 1) (\"Three\" 2))\n"
              "title: \"Other help\"\n"
              "new topic: nil [Alpha] prev 0 next 1 at 1 text a word|\n"
              "window: Other help\n"
              "back: [Two] prev 1 next 1 at 1 text word and WORD| window Demo help\n"
              "no such section: [The first section] prev 0 next 1 at 1 text |First line|A block|Word "
              "here| alert quorr-E-1002: There is no section Nine in Demo help.\n");
}

namespace {

// The hits of a search, one per line: label, section, number, line,
// start, end, and the file's base name.
std::string hitsOf(const std::string& call, bool countOnly) {
    std::string out;
    qxExTry(qxExAll, [&] {
        vscmSexp list = vscmParseLine(call.c_str(), vcFacEnv(vhFacV));
        vscmGcGuard guard(&list);
        int count = 0;
        for (vscmSexp p = list; vscmIsPair(p); p = vscmCdr(p), count++) {
            std::string line;
            int items = 0;
            for (vscmSexp q = vscmCar(p); vscmIsPair(q); q = vscmCdr(q), items++) {
                vscmSexp x = vscmCar(q);
                double n = 0;
                std::string item = vscmStrText(x) != nullptr ? vscmStrText(x)
                                   : vscmNumberValue(x, &n) ? std::to_string(long(n))
                                                            : "?";
                if (items == 1) item = item.substr(item.find_last_of('/') + 1);
                line += (items > 0 ? "|" : "") + item;
            }
            if (items != 7) line += " (" + std::to_string(items) + " items)";
            if (!countOnly) out += "  " + line + "\n";
        }
        out = std::to_string(count) + " hits\n" + out;
    }, [&] { out = vcTest_Chain() + "\n"; });
    return out;
}

// A search of the display: GetSearchHits with the arguments after dpy.
void search(const char* label, const std::string& args, bool countOnly = false) {
    printf("%s: %s", label, hitsOf("GetSearchHits (dpy, " + args + ");", countOnly).c_str());
}

QX_PROBE(searching) {
    startShell();
    vhDpy* d = vhCreateDisplay(nullptr, "demo", "");
    bindDisplay(d);
    if (!pumpUntil([&] { return vcWinEverRefreshed(vhDpyWindow(d)) != 0; })) return 91;
    run("topics := list (list (\"Demo\", \"demo\"), list (\"Other\", \"other.vhb\"));");
    search("all, any case", "\"word\", \"Yes\", \"AllTopics\", \"AllText\", topics");
    search("current, any case", "\"word\", \"Yes\", \"CurrentTopicOnly\", \"AllText\", nil");
    search("all, this case", "\"word\", \"No\", \"AllTopics\", \"AllText\", topics");
    search("names", "\"t\", \"Yes\", \"AllTopics\", \"TableOfContentsOnly\", topics");
    search("x*", "\"x*\", \"No\", \"CurrentTopicOnly\", \"AllText\", nil", true);
    search("^", "\"^\", \"No\", \"CurrentTopicOnly\", \"AllText\", nil", true);
    search("bracket", "\"^[a-z]+$\", \"Yes\", \"CurrentTopicOnly\", \"AllText\", nil");
    search("bad pattern", "\"a(\", \"No\", \"CurrentTopicOnly\", \"AllText\", nil");
    search("bad topic", "\"a\", \"No\", \"AllTopics\", \"AllText\", list (list (\"x\"))");
    search("missing file", "\"a\", \"No\", \"AllTopics\", \"AllText\", list (list (\"x\", \"nosuch\"))");
    // Highlighting: exactly the hit, in the file it is in.
    run("HiliteSearchHit (dpy, \"demo\", \"Two\", 1, 1, 9, 13);");
    char* selected = vtxGetSelection(d->text);
    printf("hilite: [%s] %s\n", selected, shown(d).c_str());
    qxStrFree(selected);
    run("HiliteSearchHit (dpy, \"other\", \"Alpha\", 0, 1, 2, 6);");
    selected = vtxGetSelection(d->text);
    printf("hilite other: [%s] %s window %s\n", selected, shown(d).c_str(), vcWinName(vhDpyWindow(d)));
    qxStrFree(selected);
    run("HiliteSearchHit (dpy, \"other\", \"Alpha\", 0, 1, 1, 1);");
    long line = 0, col = 0;
    vtxGetCursor(d->text, &line, &col);
    printf("empty hit: selection %d cursor %ld,%ld\n", vtxHasSelection(d->text), line, col);
    return finish();
}

}  // namespace

// Searches as one table: letter case ignored or not, all files or the
// shown one (labels and numbering), names only, patterns that match
// nothing but the empty text, anchors, brackets under ignored case,
// failures; then a hit highlighted.
TEST(vhDpy, SearchesHelpFiles) {
    qxTestProbeResult r = qxRunProbe("searching");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "all, any case: 4 hits\n"
              "  Demo help : 1|demo|One|0|4|0|4\n"
              "  Demo help : 2|demo|Two|1|1|0|4\n"
              "  Demo help : 3|demo|Two|1|1|9|13\n"
              "  Other help : 1|other.vhb|Alpha|0|1|2|6\n"
              "current, any case: 3 hits\n"
              "  One : 1|demo.vhb|One|0|4|0|4\n"
              "  Two : 1|demo.vhb|Two|1|1|0|4\n"
              "  Two : 2|demo.vhb|Two|1|1|9|13\n"
              "all, this case: 2 hits\n"
              "  Demo help : 1|demo|Two|1|1|0|4\n"
              "  Other help : 1|other.vhb|Alpha|0|1|2|6\n"
              "names: 3 hits\n"
              "  Demo help|demo|Two|1|1|0|0\n"
              "  Demo help|demo|Three|2|1|0|0\n"
              "  Other help|other.vhb|Beta|1|1|0|0\n"
              "x*: 69 hits\n"
              "^: 9 hits\n"
              "bracket: 1 hits\n"
              "  Three : 1|demo.vhb|Three|2|1|0|4\n"
              "bad pattern: E4209,0\n"
              "bad topic: E4209,1004\n"
              "missing file: E4209,1001\n"
              "hilite: [WORD] [Two] prev 1 next 1 at 1 text word and WORD|\n"
              "hilite other: [word] [Alpha] prev 0 next 1 at 1 text a word| window Other help\n"
              "empty hit: selection 0 cursor 1,1\n");
}

namespace {

int windowsNamed(const char* name) {
    static const char* wanted;
    static int n;
    wanted = name;
    n = 0;
    vcWinForEachWindow([](vcWindow* w, void*) {
        n += std::string(vcWinName(w)) == wanted && !(w->stateA & vcWinDestroyedFlag);
        return 1;
    }, nullptr);
    return n;
}

QX_PROBE(closing) {
    startShell();
    vcAlertSpawnHelp(nullptr, "demo", "Two", 1);
    printf("opened: %d\n", windowsNamed("Demo help"));
    vcAlertSpawnHelp(nullptr, "demo", "Three", 1);
    printf("asked again: %d\n", windowsNamed("Demo help"));
    // The user closes it: the display and its document go with it.
    vcWinForEachWindow([](vcWindow* w, void*) {
        if (std::string(vcWinName(w)) == "Demo help") vcWinClose(w);
        return 1;
    }, nullptr);
    printf("closed: %d\n", windowsNamed("Demo help"));
    vcAlertSpawnHelp(nullptr, "other", "Beta", 1);
    printf("asked after: %d other %d\n", windowsNamed("Demo help"), windowsNamed("Other help"));
    return finish();
}

}  // namespace

// The help window the boxes share: asked again it stays one; closed, it
// goes with its display and document, and the next request makes another.
TEST(vhDpy, AClosedHelpWindowTakesItsDisplayAlong) {
    qxTestProbeResult r = qxRunProbe("closing");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "opened: 1\nasked again: 1\nclosed: 0\nasked after: 0 other 1\n");
    EXPECT_EQ(r.err, "");
}
