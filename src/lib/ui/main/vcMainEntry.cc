// vcMainEntry.cc -- the program's entry: the framework's start-up stages
// around the application's hook vcMain, the event loop and shut-down.

#include "vcZb.h"

#include "vspPlot.h"

/*
 * main --
 *     Runs the program: the usage when asked for, first start-up stage,
 *     the application's hook, the second stage, the event loop until it
 *     returns normally, shut-down.
 * Results:
 *     vcZbExitStatusV: 0 unless the application set another.
 */
int main(int argc, char** argv, char** envp) {
    // Asked for help, or a word that no option of the program is: nothing
    // is opened yet.
    qxUsageCheck(vcMainUsage.usage, argc, argv, vcMainUsage.mode, 2);
    // Every program of the framework plots: the first vcZbFinishInit
    // starts plot set-up.
    vcZbPlotInitP = vspPlotInit;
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
