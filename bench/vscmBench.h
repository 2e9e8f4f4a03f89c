// vscmBench.h -- what the benchmarks that run scripts share: the
// interpreter with every module, started once, collecting only when it
// must.

#pragma once

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmPrim.h"

// Starts the interpreter; later calls do nothing.  Results: true on the
// first call.
inline bool vscmBenchStart() {
    static bool started;
    if (started) return false;
    started = true;
    vscm_InitModules();
    vscmMemEndStatic();
    vscmGcAlwaysV = 0;
    return true;
}
