// vcSys.cc -- subprocesses.  Until the module is built its package holds
// no functions.

#include "vcSys.h"

/*
 * vcSysInit --
 *     Fills the package "vcSys" (given by start-up); empty until the
 *     subprocess module is built.
 */
void vcSysInit(vscmSexp) {}
