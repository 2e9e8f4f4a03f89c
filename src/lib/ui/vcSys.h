// vcSys.h -- subprocesses: commands run through the shell, locally or on
// another host, with their output, errors and ends as loop input.
//
// The module is not built yet: the package "vcSys" that start-up gives
// its initialiser stays empty.

#pragma once

#include "vscmCell.h"

void vcSysInit(vscmSexp package);
