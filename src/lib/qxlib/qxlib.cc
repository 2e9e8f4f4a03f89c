// qxlib.cc -- the procedures every module shares.

#include "qxlib.h"

/*
 * qxDummyProc --
 *     The "nothing" procedure: does nothing.
 * Results:
 *     1.
 */
qxWord qxDummyProc() {
    return 1;
}
