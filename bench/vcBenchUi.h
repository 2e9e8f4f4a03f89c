// vcBenchUi.h -- what the benchmarks of the framework's widgets share: the
// interpreter with the facilities, events and regions, started once and
// without a display.

#pragma once

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmPrim.h"

#include "vgSize.h"

// Starts the interpreter and the region core; later calls do nothing.
// Results: true on the first call.
inline bool vcBenchStartRegions() {
    static bool started;
    if (started) return false;
    started = true;
    vscm_InitModules();
    vscmMemEndStatic();
    vscmGcAlwaysV = 0;
    vcFacInit();
    vgSizeInit();
    vcEventInit();
    vcRegionInit();
    return true;
}
