// vcZb.cc -- the application shell: the program's start-up stages, its
// shut-down, and the signal pipe through which SIGINT, SIGHUP and SIGTERM
// become work of the event loop.

#include "vcZb.h"

#include "vcCmd.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcIcon.h"
#include "vcMac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcSys.h"
#include "vcWin.h"
#include "vcZbUtil.h"

#include "vgDDisplay.h"
#include "vgDInput.h"
#include "vgDWindow.h"
#include "vipcEvent.h"

#include "vscmCallback.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmList.h"
#include "vscmLoad.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "vsSearch.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

vcBrastile* vcBrastileV;

/*
 * ----------------------------------------------------------------------
 * The signal pipe
 * ----------------------------------------------------------------------
 */

// The pipe: made flag (read in signal context), the input source on its
// read end, and both descriptors.
static volatile sig_atomic_t pipeMadeV;
static qxWord pipeInputV;
static int pipeReadV, pipeWriteV;

// The one-byte messages of the three signals.
static const char sigIntMsg = 'I', sigTermMsg = 'T', sigHupMsg = 'H';

// Writes the signal's byte into the pipe, or warns when there is none.
// Only write(2) happens here: the loop does the rest.
static void signalSend(char byte) {
    int saved = errno;
    if (!pipeMadeV) {
        static const char warning[] = "Internal warning: Unexpected signal.\n";
        ssize_t n = write(2, warning, sizeof warning - 1);
        (void)n;
    } else {
        ssize_t n = write(pipeWriteV, &byte, 1);   // full pipe: the byte is dropped
        (void)n;
    }
    errno = saved;
}

static void onSigInt(int) { signalSend(sigIntMsg); }
static void onSigHup(int) { signalSend(sigHupMsg); }
static void onSigTerm(int) { signalSend(sigTermMsg); }

// Installs a handler that stays installed when it runs.
static void installHandler(int sig, void (*fn)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = fn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

/*
 * vcZbInstallSignals --
 *     Makes the signal pipe if it is not made and installs the handlers of
 *     SIGINT, SIGHUP and SIGTERM.
 * Side effects:
 *     The pipe's read end becomes an input source of the event
 *     environment; both ends close on exec and the write end never
 *     blocks.  A pipe that cannot be made is reported on standard error
 *     and left unmade, so that the handlers only warn.
 */
void vcZbInstallSignals(vcBrastile* shell)   // the shell: the input source's data
{
    if (!pipeMadeV) {
        int fds[2];
        int result = pipe2(fds, O_CLOEXEC);
        if (result != 0) {
            fprintf(stderr, "Could not create pipe: %d\n", result);
        } else {
            fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
            pipeReadV = fds[0];
            pipeWriteV = fds[1];
            pipeInputV = vipcEventAdd(pipeReadV, 0, vcZbSignalInputProc,
                                      reinterpret_cast<qxWord>(shell));
            pipeMadeV = 1;
        }
    }
    installHandler(SIGINT, onSigInt);
    installHandler(SIGHUP, onSigHup);
    installHandler(SIGTERM, onSigTerm);
}

/*
 * vcZbClosePipe --
 *     Closes the signal pipe if it is made: the input source is removed and
 *     both descriptors closed.  A signal after this only warns.
 */
void vcZbClosePipe() {
    if (!pipeMadeV) return;
    pipeMadeV = 0;
    vipcEventDel(pipeInputV);
    pipeInputV = 0;
    close(pipeReadV);
    close(pipeWriteV);
    pipeReadV = pipeWriteV = 0;
}

int vcZb_PipeMade() {
    return pipeMadeV;
}

int vcZb_PipeFd(int end) {
    if (!pipeMadeV) return -1;
    return end == 0 ? pipeReadV : pipeWriteV;
}

// The streams lost their terminal: standard input, output and error are
// opened again on the console, or on "/dev/null" when it cannot be opened.
static void reopenOnConsole() {
    fflush(stdout);
    fflush(stderr);
    static const struct { int fd; int flags; } streams[] = {
        {0, O_RDONLY}, {1, O_WRONLY}, {2, O_WRONLY}};
    for (const auto& s : streams) {
        int fd = open("/dev/console", s.flags | O_NOCTTY);
        if (fd < 0) fd = open("/dev/null", s.flags);
        if (fd < 0 || fd == s.fd) continue;
        dup2(fd, s.fd);
        close(fd);
    }
}

// Visitor: the first window whose root region has been given an area.
static int findLaidOut(vcWindow* window, void* data) {
    if (!vcRegionHasBeenReframed(vcWinOwnerRegion(window))) return 1;
    *static_cast<vcWindow**>(data) = window;
    return 0;
}

// Shut-down after the windows: the terminate notifiers, the command-line
// region, the icon cache and the signal pipe.
static void terminateRest(vcBrastile* shell) {
    if (shell->terminateNotifiers != nullptr) {
        vcNotify* list = shell->terminateNotifiers;
        vcNotifyCall0(list);
        shell->terminateNotifiers = nullptr;
        vcNotifyDestroy(list);
    }
    if (shell->cmdline != nullptr) {
        vcRegionFree(shell->cmdline);
        shell->cmdline = nullptr;
    }
    vcIconPurge();
    vcZbClosePipe();
}

/*
 * vcZbSignalInputProc --
 *     The input callback of the signal pipe: serves one signal.  With a
 *     window that has been laid out the program ends through its own
 *     "quit" command; before that, it ends here.
 * Side effects:
 *     A hang-up reopens the standard streams.  Without a laid-out window:
 *     "Terminated with signal NAME." on standard error, the windows
 *     destroyed, the terminate notifiers run, exit status 1.
 */
void vcZbSignalInputProc(qxWord data)   // the shell
{
    vcBrastile* shell = reinterpret_cast<vcBrastile*>(data);
    char byte = 0;
    ssize_t n = read(pipeReadV, &byte, 1);
    if (n != 1) return;
    if (byte == sigHupMsg) reopenOnConsole();

    vcWindow* window = nullptr;
    vcWinForEachWindow(findLaidOut, &window);
    if (window != nullptr) {
        vcEvent* event = vcEventCreate(0, 0, 0, "quit", window, vcWinOwnerRegion(window), nullptr);
        qxExTry(qxExAll, [&] { vcWinRunCmdline(window, event, "quit"); }, [&] {
            vcEventDestroy(event);
            qxExThrow(qxExTagV, qxExErrV);
        });
        vcEventDestroy(event);
        return;
    }
    const char* name = byte == sigHupMsg ? "SIGHUP"
                     : byte == sigIntMsg ? "SIGINT"
                     : byte == sigTermMsg ? "SIGTERM"
                     : "<unknown>";
    fflush(stdout);
    fprintf(stderr, "Terminated with signal %s.\n", name);
    vcWinForEachWindow(vcWinDestroy, nullptr);
    terminateRest(shell);
    exit(1);
}

/*
 * ----------------------------------------------------------------------
 * Start-up
 * ----------------------------------------------------------------------
 */

/*
 * vcZbInit --
 *     The framework's first start-up stage: makes the shell, records the
 *     program's directory and starts the libraries and every framework
 *     module in their fixed order.  Words of the command line that the
 *     libraries recognise are removed and the count lowered through argc.
 * Results:
 *     The new shell, also bound to the script variable "zb".
 * Side effects:
 *     Sets vcBrastileV; starts exception handling and the interpreter,
 *     and opens the program-wide state file of the interpreter: every
 *     script loaded until vcZbFinishInit loads the framework's own goes
 *     through it.  Opens neither the display nor a connection.
 */
vcBrastile* vcZbInit(int* argc,      // in/out: the argument count
                     char** argv,    // the arguments; argv[0] is the program
                     char** envp)    // the environment
{
    vcBrastile* shell =
        static_cast<vcBrastile*>(qxMemFlAlloc(sizeof(vcBrastile), "vcBrastile"));
    memset(shell, 0, sizeof *shell);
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
    shell->fac = vcFacCreate("vcZb", vcWindowVT);
    shell->refreshCount = 0;
    shell->flags &= ~vcZbFinished;
    shell->macroFile = nullptr;
    shell->cmdline = nullptr;

    vcZbReadIni(shell);
    vcZbRegisterShellCallbacks(shell);
    vcZbAddPrefs(shell);
    vcZbUtilInit(vcFacEnv(shell->fac));
    vcSysInit(vscmRegisterPackage("vcSys"));

    // Every module registers its facility, script functions and
    // preferences, in the order in which they build on each other; then
    // the script-binding packages.
    vcZb_StartModules();

    // Every option is known now: the error preferences are read again.
    shell->display = nullptr;
    qxErrGetPrefs();

    qxWord word = reinterpret_cast<qxWord>(shell);
    vscmRegisterVariable("zb", vcBrastileVT, &word, nullptr);
    return shell;
}

// Loads a start-up script into an environment; a failure is reported and
// start-up goes on.
static void loadStartupScript(const char* name, vscmSexp env) {
    char path[VS_PATH_SIZE];
    if (vsGetini(name, path) != vsOk) return;
    qxExTry(qxExAll, [&] { vscmLoad(path, env); }, [] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        qxErrOut(nullptr, error);
    });
}

/*
 * vcZb_BindArgs --
 *     Binds "args" in the shell facility's environment: the arguments as
 *     a list of strings, in order.
 */
void vcZb_BindArgs(vcBrastile* shell) {
    vscmGcVar list;
    for (int i = *shell->argcPtr - 1; i >= 0; i--) {
        vscmGcVar text(vscmStrcons(shell->argv[i]));
        list = vscmCons(text, list);
    }
    qxWord word = reinterpret_cast<qxWord>(list.v);
    vscmRegisterVariable("args", vscmVT, &word, vcFacEnv(shell->fac));
}

/*
 * vcZbInterruptProc --
 *     The interpreter's interrupt poll during long evaluations.
 * Results:
 *     Nonzero when an input event with one of the shell facility's
 *     interrupt key codes is queued on the display.
 */
int vcZbInterruptProc() {
    vcBrastile* shell = vcBrastileV;
    if (shell == nullptr || shell->display == nullptr) return 0;
    return vgDPending(shell->display, nullptr, vcFacInterrupts(shell->fac), nullptr);
}

/*
 * takeMacroArgument --
 *     Takes the first argument after argv[0] that does not begin with "-",
 *     is longer than four characters and ends in ".vmc": it becomes the
 *     shell's macro file and leaves argv.
 */
static void takeMacroArgument(vcBrastile* shell) {
    qxStrFree(shell->macroFile);
    shell->macroFile = nullptr;
    int argc = *shell->argcPtr;
    char** argv = shell->argv;
    for (int i = 1; i < argc; i++) {
        const char* word = argv[i];
        size_t length = strlen(word);
        if (word[0] == '-' || length <= 4 || strcmp(word + length - 4, ".vmc") != 0) continue;
        shell->macroFile = qxStrCpy(word);
        for (int j = i; j < argc - 1; j++) argv[j] = argv[j + 1];
        argv[argc - 1] = nullptr;
        *shell->argcPtr = argc - 1;
        vcZbCallOnRefresh(shell, vcZbRunMacroFile, 0);
        return;
    }
}

/*
 * vcZbFinishInit --
 *     The framework's second start-up stage.  The first call answers
 *     "-usage" and "-help", opens the display, loads the facilities' and
 *     the framework's script files, takes a ".vmc" macro argument and
 *     redirects errors to the windows; a later call only loads the script
 *     files of facilities created since.  Every call binds "args" anew and
 *     arms the signal pipe.
 * Side effects:
 *     May end the process with status 0 after printing the usage.
 */
void vcZbFinishInit(vcBrastile* shell)   // the shell of vcZbInit
{
    vcZb_BindArgs(shell);
    if (!(shell->flags & vcZbFinished)) {
        shell->flags |= vcZbFinished;
        if (qxPrefUsage(shell->argcPtr, shell->argv)) {
            fflush(stdout);
            exit(0);
        }
        vcZb_StartPlot();
        shell->display = vcWinCreateDisplay(shell->argcPtr, shell->argv);
        vscmRegisterInterruptProc(vcZbInterruptProc);
        qxPrefDB* prefs = vcFacPreferences(shell->fac);
        vcFacLoadScheme(shell, shell->argv[0], int(qxPrefVal(prefs, "countdown_init")));
        vgDUseGeometrySpec();
        takeMacroArgument(shell);
        vcErrRedirect();
        if (qxPrefVal(prefs, "lefty") != 0) vgDLefty(1);

        // The program-wide state file ends before the framework's own
        // start-up scripts, which are loaded each through its own.
        vscmParseEndDumps();
        loadStartupScript("brastile.ks", nullptr);
        loadStartupScript("vtxus.ks", vcZb_EditorEnv());
    } else {
        vcFacLoadScheme(shell, shell->argv[0], 0);
    }
    vcZbInstallSignals(shell);
}

/*
 * vcZb_Loop --
 *     main's event loop: the display's loop inside a frame that catches
 *     every tag but the pre-condition tag (and bits 0x4, 0x8 and those
 *     above bit 23).  An exception that escapes the loop is handed to the
 *     error output and the loop entered again with the same display, so
 *     that a script error in a callback never ends the program.  Returns
 *     when the loop returns normally.
 */
void vcZb_Loop(vcBrastile* shell)   // the shell, its display open
{
    bool done = false;
    while (!done) {
        qxExTry(0xfffff2, [&] {
            vgDLoop(shell->display);
            done = true;
        }, [] {
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            qxExTagV = 0;
            qxErrOut(nullptr, error);   // the error output consumes it
        });
    }
}

int vcZbExitStatusV;

/*
 * vcZbTerminate --
 *     Shut-down, in order: every window destroyed, the terminate notifiers
 *     run, the command-line region released, the icon cache purged and the
 *     signal pipe closed.  Returns to main, which ends the run.
 */
void vcZbTerminate(vcBrastile* shell)   // the shell of vcZbInit
{
    vcWinForEachWindow(vcWinDestroy, nullptr);
    terminateRest(shell);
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

// Dumps are not made by the shell: the argument comes back unchanged.
qxWord vcZbDumpEnable(qxWord x) {
    return x;
}
