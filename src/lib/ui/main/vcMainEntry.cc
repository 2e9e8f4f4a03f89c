// vcMainEntry.cc -- the program's entry: the framework's start-up stages
// around the application's hook vcMain, the event loop and shut-down.

#include "vcZb.h"

/*
 * main --
 *     Runs the program: first start-up stage, the application's hook, the
 *     second stage, the event loop, shut-down.
 * Results:
 *     0.
 */
int main(int argc, char** argv, char** envp) {
    vcBrastile* shell = vcZbInit(&argc, argv, envp);
    vcMain(&argc, argv, envp, shell);
    vcZbFinishInit(shell);
    // Here the display's event loop runs inside an exception frame that
    // catches every tag but the pre-condition tag; an escaped exception is
    // reported and the loop entered again, until it returns normally.
    vcZbTerminate(shell);
    return 0;
}
