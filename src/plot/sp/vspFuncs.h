// vspFuncs.h -- the script functions of the package "vsp" with which the
// plot dialog reads and changes the plot settings.

#pragma once

#include "vscmCell.h"

// Registers the settings functions, then vspRegPlotDefs.
void vspRegPlotClbks(vscmSexp package);
// Registers the functions that answer the defaults.
void vspRegPlotDefs(vscmSexp package);
