// vspPlot.h -- plot set-up: the script bindings of plotting.
//
// Plotting is not built yet: its package "vsp" exists and holds nothing,
// so plotting is disabled.

#pragma once

#include "vscmCell.h"

void vspPlotInit(vscmSexp package);
