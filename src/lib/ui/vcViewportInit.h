// vcViewportInit.h -- the start-up of the modules a scrolled view, or a
// frame with a status line, is made of, for the programs that start the
// framework piece by piece instead of through the shell: the tests, the
// fuzz targets and the benchmarks.

#pragma once

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcFrame.h"
#include "vcLabel.h"
#include "vcMargin.h"
#include "vcOverlay.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcShowBind.h"
#include "vcSlider.h"
#include "vcStatus.h"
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

/*
 * vcStatusFrameModulesInit --
 *     Starts what a frame with a status line stands on: tables, borders,
 *     margins, overlays, the steel and rubber regions, frames, static text,
 *     the binding display and labels, each after the modules it builds on.
 *     Needs the interpreter and the facilities started.
 */
inline void vcStatusFrameModulesInit() {
    vcTableInit();
    vcBorderInit();
    vcMarginInit();
    vcOverlayInit();
    vcSteelInit();
    vcRubberInit();
    vcFrameInit();
    vcStatusInit();
    vcShowBindInit();
    vcLabelInit();
}
