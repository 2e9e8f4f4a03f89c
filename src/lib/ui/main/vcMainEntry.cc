// vcMainEntry.cc -- the program's entry: the framework's start-up stages
// around the application's hook vcMain, the event loop and shut-down.

#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDDisplay.h"

#include "qxErrReport.h"
#include "qxEx.h"

/*
 * main --
 *     Runs the program: first start-up stage, the application's hook, the
 *     second stage, the event loop until it returns normally, shut-down.
 * Results:
 *     0.
 */
int main(int argc, char** argv, char** envp) {
    vcBrastile* shell = vcZbInit(&argc, argv, envp);
    vcMain(&argc, argv, envp, shell);
    vcZbFinishInit(shell);

    // The loop runs in a frame that catches every tag but the
    // pre-condition tag and bits 0x4, 0x8 and those above bit 23: an
    // exception that escapes it is reported and the loop entered again,
    // so that a script error in a callback never ends the program.  The
    // device layer lets no exception unwind through the toolkit's frames.
    bool done = false;
    while (!done) {
        qxExTry(0xfffff2, [&] {
            vgDLoop(vcZbDdisplay(shell));
            done = true;
        }, [] {
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            qxExTagV = 0;
            qxErrOut(nullptr, error);   // the error output consumes it
        });
    }
    vcZbTerminate(shell);
    return 0;
}
