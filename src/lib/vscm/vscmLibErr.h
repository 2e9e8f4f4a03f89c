// vscmLibErr.h -- the package "qxErr": error objects, error output and
// reporting, locations, severities and error streams for scripts.
//
// Error objects (qxErrVT) are reference counted: every typed value of one
// holds its own reference, so a script may keep, append and throw errors
// freely.

#pragma once

#include "vscmCell.h"

// Creates the package "qxErr" and registers its functions (part of
// vscmQxlibInit).
void vscm_LibErrInit();
