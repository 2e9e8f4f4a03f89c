// qxAssert.cc -- the report of a failed invariant in the sanitizer build.

#include "qxAssert.h"

#ifdef QX_SANITIZED

#include <cstdio>
#include <cstdlib>

/*
 * qxAssertFail --
 *     Reports a failed invariant and ends the program at once: nothing that
 *     relies on the corrupted structure runs afterwards, not even the exit
 *     handlers.
 * Side effects:
 *     Writes "FILE:LINE: invariant failed: COND" to standard error; aborts.
 */
void qxAssertFail(const char* file,   // the source file of the check
                  int line,           // its line
                  const char* cond)   // the condition's text
{
    fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, cond);
    fflush(stderr);
    abort();
}

#endif
