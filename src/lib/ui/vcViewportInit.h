// vcViewportInit.h -- the start-up of the modules a scrolled view is made
// of, for the programs that start the framework piece by piece instead of
// through the shell: the tests, the fuzz targets and the benchmarks.

#pragma once

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcVScroll.h"

/*
 * vcViewportModulesInit --
 *     Starts bindings, commands and command tables, the steel and rubber
 *     regions, buttons, arrows, borders, tables, sliders and both kinds of
 *     scroll bar, each after the modules it builds on.  Needs the
 *     interpreter and the facilities started.
 */
inline void vcViewportModulesInit() {
    vcBindInit();
    vcCmdInit();
    vcCmdtableInit();
    vcSteelInit();
    vcRubberInit();
    vcButtonInit();
    vcArrowInit();
    vcBorderInit();
    vcTableInit();
    vcSliderInit();
    vcVScrollInit();
    vcScrollInit();
}
