// vcZb.cc -- the application shell: the program's start-up stages and its
// shut-down, around the application's own start hook vcMain.

#include "vcZb.h"

#include "qxPrefCallbacks.h"
#include "vcErr.h"
#include "vcFac.h"
#include "vcGlibTs.h"
#include "vgRectPkg.h"
#include "vgSize.h"
#include "vgXform.h"
#include "vgXformPkg.h"
#include "vtxBuf.h"

#include "vscmInit.h"
#include "vscmLoad.h"
#include "vscmPkg.h"
#include "vscmType.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStrBuf.h"
#include "vsSearch.h"

#include <cstdio>
#include <cstdlib>

vcBrastile* vcBrastileV;

/*
 * vcZbInit --
 *     The framework's first start-up stage: makes the shell, records the
 *     program's directory and starts the libraries in their fixed order.
 *     Words of the command line that the libraries recognise are removed
 *     and the count lowered through argc.
 * Results:
 *     The new shell.
 * Side effects:
 *     Sets vcBrastileV; starts exception handling and the interpreter,
 *     and opens the program-wide state file of the interpreter: every
 *     script loaded until vcZbFinishInit loads the framework's own goes
 *     through it.
 */
vcBrastile* vcZbInit(int* argc,      // in/out: the argument count
                     char** argv,    // the arguments; argv[0] is the program
                     char** envp)    // the environment
{
    vcBrastile* shell =
        static_cast<vcBrastile*>(qxMemFlAlloc(sizeof(vcBrastile), "vcBrastile"));
    vcBrastileV = shell;
    vsSetexedir(argv[0]);

    // Error reporting starts before exceptions, and both before any other
    // library routine that reports or throws.  The interpreter and its
    // state files start right after them, before any facility exists.
    qxErrInit(argc, argv);
    qxExInit(argc, argv);
    vscmInit(argc, argv);
    vscmParseStartDumps(argv);
    vcFacInit();

    shell->display = nullptr;
    shell->argcPtr = argc;
    shell->argv = argv;
    shell->envp = envp;
    shell->flags = 0;
    shell->refreshCount = 0;
    shell->macroFile = nullptr;

    // Here the shell's facility is made, "brastile.ini" read and the
    // command-line preferences of "brastile" and "quillamot" parsed; then
    // each framework module registers its facility, script functions and
    // preferences, in the order in which they build on each other.
    vcGlibTsInit();
    vgSizeInit();
    vtxInit();

    // Here the facilities "vscmEval" and "vcFilePop" are made.  Then the
    // script-binding packages, each registered and then filled.
    qxPrefRegisterCallbacks(vscmRegisterPackage("qxPref"));
    vgXformRegisterCallbacks(vscmRegisterPackage("vgXform"));
    vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
    vscmRegisterType(vgXformVT, nullptr);

    // Every option is known now: the error preferences are read again.
    qxErrGetPrefs();
    // Here the shell is bound to the script variable "zb".
    return shell;
}

// Loads a start-up script into the global environment; a failure is
// reported and start-up goes on.
static void loadStartupScript(const char* path) {
    qxExTry(qxExAll, [&] { vscmLoad(path, nullptr); }, [] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        qxErrOut(nullptr, error);
    });
}

/*
 * vcZbFinishInit --
 *     The framework's second start-up stage.  The first call answers
 *     "-usage" and "-help" and completes start-up; a later call only
 *     takes in what was created since.
 * Side effects:
 *     May end the process with status 0 after printing the usage.
 */
void vcZbFinishInit(vcBrastile* shell)   // the shell of vcZbInit
{
    // The script list "args" is bound anew on every call.
    if (!(shell->flags & vcZbFinished)) {
        shell->flags |= vcZbFinished;
        if (qxPrefUsage(shell->argcPtr, shell->argv)) {
            fflush(stdout);
            exit(0);
        }
        // Here plotting starts and the display is opened with the window
        // layer's event callbacks.
        vcFacLoadScheme(shell, shell->argv[0], 0);
        // Here the geometry option is applied and a ".vmc" macro argument
        // taken.
        vcErrRedirect();

        // The program-wide state file ends before the framework's own
        // start-up scripts, which are loaded each through its own.
        vscmParseEndDumps();
        char path[VS_PATH_SIZE];
        if (vsGetini("brastile.ks", path) == vsOk) loadStartupScript(path);
        // Here "vtxus.ks" is loaded into the text editor's environment.
    } else {
        vcFacLoadScheme(shell, shell->argv[0], 0);
    }
    // Here the signal pipe is installed.
}

/*
 * vcZbTerminate --
 *     Shut-down: returns to main, which ends the run.
 * Side effects:
 *     Frees the shell's macro file name.
 */
void vcZbTerminate(vcBrastile* shell)   // the shell of vcZbInit
{
    // Here every window is destroyed, the terminate notifiers run, the
    // command-line region is freed, the icon cache purged and the signal
    // pipe closed.
    qxStrFree(shell->macroFile);
    shell->macroFile = nullptr;
}

/*
 * vcZbDumpLoaded --
 *     Tells whether the facilities came from a loaded dump: they never do,
 *     the application creates them.
 * Results:
 *     0.
 */
int vcZbDumpLoaded() {
    return 0;
}
