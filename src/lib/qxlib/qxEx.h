// qxEx.h -- exceptions, the clean-up procedure and the program's abort.

#pragma once

#include "qxlib.h"

// The clean-up procedure, run at most once per run.
typedef qxWord (*qxCleanupProc)(qxWord);
extern qxCleanupProc qxCleanupProcV;

// Runs the clean-up procedure the first time; afterwards returns word.
qxWord qxCleanup(qxWord word);

// Registers a handler that qxAbort calls, newest first.
void qxAbortAddHandler(void (*handler)());

// Ends the program: clean-up, abort handlers, then a core dump (core non-zero)
// or exit status 3.
[[noreturn]] void qxAbort(int core);
