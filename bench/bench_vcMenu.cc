// bench_vcMenu.cc -- a 20-entry pop-up menu with a submenu, opened at an
// event, its submenu opened, both closed, each state drawn, 200 times,
// against Tk 8.6's wish posting a menu with tk_popup, posting its cascade
// and unposting, with "update" after each step, 200 times.  Both run on
// one X server of their own and time themselves.
//
// Why the peer is this: tk_popup is how a Tk program opens a pop-up menu at
// a point, "postcascade" opens its submenu and "unpost" closes it; "update"
// after each step lets each state be drawn, as ours draws each; the loop
// stands in a proc.

#include "qxBench.h"
#include "vgBenchX.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcMenu.h"
#include "vcMenuPop.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

vcBrastile* shellV;
vcWindow* windowV;
std::string scratchV;

// Everything queued is drawn and the server has done it.
void drawn() {
    vcWinBeforeBlocking(0);
    vgDFlushDisplay(shellV->display);
    XSync(shellV->display->dpy, False);
    vgDProcessPending(shellV->display);
}

void startFramework() {
    if (shellV != nullptr) return;
    char tmpl[] = "/tmp/benchMenuXXXXXX";
    scratchV = mkdtemp(tmpl);
    atexit([] { std::filesystem::remove_all(scratchV); });
    setenv("WDIR", scratchV.c_str(), 1);
    setenv("QX_LOGDIR", scratchV.c_str(), 1);
    static std::string self = vgBenchSelfDir() + "bench_vcMenu";
    static char* argv[] = {self.data(), const_cast<char*>("-nostate"), nullptr};
    static int argc = 2;
    shellV = vcZbInit(&argc, argv, nullptr);
    vcFacility* fac = vcFacCreate("bench", vscmVT);
    vcFacKestrelFile(fac, nullptr);
    vcZbFinishInit(shellV);
    vscmParseLine("function _Create(v, r) v;"
                  "function _Size(d, s, r, z) {"
                  "  vgSize.SetIdealWidth (s, 300); vgSize.SetIdealHeight (s, 200); }",
                  vcFacEnv(fac));
    vscmParseLine(
        "function run(d, e) nil;"
        "sub := vcMenu.Create(\"sub\", nil);"
        "for (i := 0; i < 5; i += 1)"
        "  vcMenu.AppendEntry(sub, sprintf(\"Inner %d\", i), vcCmd.Create(\"bench\", run, nil, nil, nil));"
        "menu := vcMenu.Create(\"menu\", nil);"
        "for (i := 0; i < 19; i += 1)"
        "  vcMenu.AppendEntry(menu, sprintf(\"Entry %d\", i), vcCmd.Create(\"bench\", run, nil, nil, nil));"
        "vcMenu.AppendEntry(menu, \"Sub\", sub);",
        nullptr);
    qxWord nil = 0;
    vcRegion* region = vcRegionAlloc("main", fac, &nil, 0);
    windowV = vcWinCreateRegion(shellV, nullptr, region,
                                vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    for (int i = 0; i < 200 && !vcWinEverRefreshed(windowV); i++) {
        drawn();
        usleep(5000);
    }
}

void menuOurs(benchmark::State& state) {
    startFramework();
    qxWord word = 0;
    vscmGetTypespec(vscmSymbolValue(vscmStringToSymbol("menu")), &word);
    vcMenu* menu = reinterpret_cast<vcMenu*>(word);
    vcEvent* e = vcEventCreate(100, 100, 291, nullptr, windowV, vcWinRegion(windowV), nullptr);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; i++) {
            vcMenuPop* d = vcMenuPop_Open(nullptr, windowV, menu, e, 296);
            drawn();
            vcMenuPop_SetCurrent(d, 19, 0);
            vcMenuPop_Execute(d, e);
            drawn();
            vcMenuPop_CloseChain(d->openChild != nullptr ? d->openChild : d);
            drawn();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    vcEventDestroy(e);
}

// The data file is not read.
// The timed loops stand in procs, where Tcl compiles variables to local
// slots, as a Tcl programmer writes any loop that matters.
const char* kTkMenu =
    "# %s\n"
    "wm geometry . 300x200+0+0\n"
    "menu .m -tearoff 0\n"
    "for {set i 0} {$i < 19} {incr i} { .m add command -label \"Entry $i\" -command {} }\n"
    "menu .m.s -tearoff 0\n"
    "for {set i 0} {$i < 5} {incr i} { .m.s add command -label \"Inner $i\" -command {} }\n"
    ".m add cascade -label Sub -menu .m.s\n"
    "update\n"
    "proc rounds {} {\n"
    "    for {set i 0} {$i < 200} {incr i} {\n"
    "        tk_popup .m 100 100\n"
    "        update\n"
    "        .m postcascade 19\n"
    "        update\n"
    "        .m unpost\n"
    "        update\n"
    "    }\n"
    "}\n"
    "set t0 [clock microseconds]\n"
    "rounds\n"
    "puts [expr {[clock microseconds] - $t0}]\n"
    "exit 0\n";

void menuPeer(benchmark::State& state) {
    vgBenchWish(state, "", kTkMenu);
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcMenu", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(menuOurs)->Name("menu_popup_200/ours")->Iterations(3)->UseManualTime();
BENCHMARK(menuPeer)->Name("menu_popup_200/peer")->Iterations(3)->UseManualTime();
