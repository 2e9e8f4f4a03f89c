// vcFuzzStart.h -- the start-up that the framework's fuzz targets share:
// the foundation (its log off), the interpreter, the facilities, a shell
// record without a display, sizes, events and the region core.  Each
// target then starts the widgets it drives.

#pragma once

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcZb.h"

#include "vgSize.h"

#include "vscmInit.h"
#include "vscmPrim.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <string>

// Starts the framework's core for the program named; vcBrastileV is then
// a shell of the program's own, its fields zero.
inline void vcFuzzStart(const char* name) {
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    static vcBrastile shell;
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    qxErrLogEnable(0);
    vscm_InitModules();
    vscmMemEndStatic();
    vcFacInit();
    vcBrastileV = &shell;
    vgSizeInit();
    vcEventInit();
    vcRegionInit();
}
