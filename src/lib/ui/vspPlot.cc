// vspPlot.cc -- plot set-up's script bindings; plotting is disabled until
// it is built.

#include "vspPlot.h"

/*
 * vspPlotInit --
 *     Fills the package "vsp" at the first finish of start-up; empty while
 *     plotting is disabled.
 */
void vspPlotInit(vscmSexp) {}
