// vcMainEntry.cc -- the program's entry: the framework's start-up stages
// around the application's hook vcMain, the event loop and shut-down.

#include "vcZb.h"

/*
 * main --
 *     Runs the program: first start-up stage, the application's hook, the
 *     second stage, the event loop until it returns normally, shut-down.
 * Results:
 *     vcZbExitStatusV: 0 unless the application set another.
 */
int main(int argc, char** argv, char** envp) {
    vcBrastile* shell = vcZbInit(&argc, argv, envp);
    vcMain(&argc, argv, envp, shell);
    vcZbFinishInit(shell);

    // The event loop, re-entered after an escaped exception, until it
    // returns normally.  The device layer lets no exception unwind through
    // the toolkit's frames.
    vcZb_Loop(shell);
    vcZbTerminate(shell);
    return vcZbExitStatusV;
}
