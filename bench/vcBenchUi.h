// vcBenchUi.h -- what the benchmarks of the framework's widgets share: the
// interpreter with the facilities, events and regions, started once and
// without a display, and the same under a program's name with a shell.

#pragma once

#include "qxBench.h"
#include "vscmBench.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcZb.h"

#include "vgSize.h"

// Starts the interpreter and the region core; later calls do nothing.
// Results: true on the first call.
inline bool vcBenchStartRegions() {
    static bool started;
    if (started) return false;
    started = true;
    vscmBenchStart();
    vcFacInit();
    vgSizeInit();
    vcEventInit();
    vcRegionInit();
    return true;
}

// Starts the foundation for the program named, makes shell the shell
// (its display still to open) and starts the interpreter and the region
// core; later calls do nothing.  Results: true on the first call.
inline bool vcBenchStartShell(const char* name, vcBrastile* shell) {
    qxBenchStart(name);
    if (!vcBenchStartRegions()) return false;
    vcBrastileV = shell;
    return true;
}

#include "vcBind.h"
#include "vcCmd.h"
#include "vcWin.h"

#include "vgDDisplay.h"
#include "vgRectPkg.h"

#include "vscmPkg.h"

// vcBenchStartShell and what a benchmark with windows, bindings and
// commands needs before its display opens.  Results: true on the first call.
inline bool vcBenchStartWindows(const char* name, vcBrastile* shell) {
    if (!vcBenchStartShell(name, shell)) return false;
    vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
    vcWinInit();
    vcBindInit();
    vcCmdInit();
    return true;
}

// One turn of the loop without waiting: the work before blocking, the
// drawing sent, the events that have come.
inline void vcBenchLoopStep(vgDDisplay* d) {
    vcWinBeforeBlocking(0);
    vgDFlushDisplay(d);
    vgDProcessPending(d);
}
