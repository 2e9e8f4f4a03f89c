// qxinstall.cc -- the installer's start: the banner, the command line, the
// log, every configuration file of the current directory, and the choice
// of the user interface.
//
//     qxinstall device [norew] [-noxui]
//
// installs from the tape device (or, with the word "cdrom", from a CD-ROM
// directory asked for later) the packages the user picks from the menus of
// the ".zbicf" files found in the current directory.

#include "qxBanner.h"
#include "qxDlist.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxcmdline.h"
#include "qxcurses.h"
#include "qxdti.h"
#include "qxicf.h"
#include "qxstop.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "callback.h"
#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmLoad.h"
#include "vscmSym.h"
#include "vsDir.h"
#include "vsEnv.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

qxDlistList* Qxfilelist;            // paths of the configuration files (managed strings)
char Qxfilename[256];               // the path stop_loop found
void* fac;                          // the facility "qxinstall" (window interface)
void* w_main;                       // the main window (window interface)
// The terminal interface's exit status: 1 once the installation ended with
// errors, so that a calling script can tell a failed installation.
static int exitStatus;

/*
 * add_filename --
 *     Per-match callback of the configuration file search: appends a copy
 *     of the path to Qxfilelist.  Only a regular file is a configuration
 *     file: a FIFO or a device of that name is passed over, never opened.
 * Results:
 *     1: the search goes on.
 */
static int add_filename(const char* path, qxWord) {
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) qxDlistAddTail(Qxfilelist, qxStrCpy(path));
    return 1;
}

/*
 * stop_loop --
 *     Per-match callback that keeps the first match in Qxfilename.
 * Results:
 *     0: the search stops.
 */
[[maybe_unused]] static int stop_loop(const char* path, qxWord) {
    qxStrncpyNullTerm(Qxfilename, path, sizeof Qxfilename);
    return 0;
}

/*
 * qxClose --
 *     Closes the log when it is open; in the terminal interface ends the
 *     program: status 1 after an installation with errors, else 0.
 * Results:
 *     0.
 */
static int qxClose() {
    if (LogFile != nullptr) fclose(LogFile);
    LogFile = nullptr;
    if (Noxui) {
        fflush(stdout);
        exit(exitStatus);
    }
    return 0;
}

// At the window interface's end: status 1 when the last installation ended
// with errors.
static void windowExitStatus(qxWord, qxWord, qxWord, qxWord) {
    vcZbExitStatusV = InstallFailed != 0 ? 1 : 0;
}

/*
 * displayAvailable --
 *     Tells whether a connection to the default X display can be opened.
 */
static bool displayAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

/*
 * startWindow --
 *     The window interface: the facility "qxinstall" with its script
 *     functions, the framework's second start-up stage (which loads the
 *     facility's script "qxinstall.ks" and opens the display), and the
 *     main window showing the main menu.  The event loop runs it.
 */
static void startWindow(vcBrastile* shell) {
    if (!vcZbDumpLoaded()) {
        vcFacility* facility = vcFacCreate("qxinstall", vcRegionVT);
        fac = facility;
        qx_reg_cbacks(facility);
    }
    qxdtiShowV = qxinstallPrintToShell;
    // The scripts are read through the state files beside them: the
    // program-wide one would be recorded in the first writable directory
    // of the search path, which is the directory the installer was started
    // in (the distribution's).
    vscmParseEndDumps();
    vcZbFinishInit(shell);
    vcFacility* facility = static_cast<vcFacility*>(fac);
    vscmSexp prefs = nullptr;
    vscmGcGuard keepPrefs(&prefs);
    qxWord yes = 1;
    vscmSexp on = vscmTypespecCons(qxTrueFalseVT, &yes);
    vscmGcGuard keepOn(&on);
    prefs = vscmCons(vscmCons(vscmStringToSymbol("macro_on"), on), nullptr);
    qxWord drive = reinterpret_cast<qxWord>(o_drive);
    vcRegion* region = vcRegionCreate1("qxinstall", facility, qxStringVT, &drive, prefs);
    vcWindow* window = vcWinCreateRegion(shell, nullptr, region, 32);   // no bindings
    w_main = window;
    vcWinSetTitle(window, "qxinstall");
    MainMenu->window = window;
    qxWord word = reinterpret_cast<qxWord>(window);
    vscmRegisterVariable("w_main", vcWindowVT, &word, vcFacEnv(facility));
    qxinstallWindowReady(shell, window);
    vcZbCallOnTerminate(shell, windowExitStatus, 0);
}

// "--help" and "-h" print the usage text, exit 0; every other word is
// the installer's own command line.
static const qxUsage qxinstallUsage = {"qxinstall", nullptr, nullptr, printUsage};
const vcMainUsageRec vcMainUsage = {&qxinstallUsage, qxUsageHelpOnly};

/*
 * vcMain --
 *     The installer's start hook: banner, command line, log, configuration
 *     files, then the user interface.  The terminal interface runs to the
 *     end of the installation and ends the program.
 */
void vcMain(int* argc,         // the argument count
            char** argv,       // the arguments
            char**,            // the environment (unused)
            vcBrastile* shell) // the shell
{
    qxStopInit();
    qxBanner("qxinstall", "1.2");
    SelectedEntries = qxDlistCreate();
    if (vsGetdef(ExePath) != vsOk) {
        printf("ERROR: qxinstall: The current directory cannot be read or its name is too long.\n");
        fflush(stdout);
        exit(1);
    }
    // The search path: the current directory, then the start directory.
    vsPutenv("WDIR", (std::string(".:") + ExePath).c_str());
    vsResetWdirCache();
    o_cdrom_path = qxStrCpy("/cdrom/cdrom0");
    o_drive = o_norew_drive = nullptr;
    procCmdLine(argc, argv);
    o_rootpath = qxStrCpy(ExePath);

    if (o_drive != nullptr && o_norew_drive == nullptr) findNorewDrive();
    if (o_drive == nullptr && o_norew_drive == nullptr) {
        o_drive = qxStrCpy("/dev/rmt/0m");
        o_norew_drive = qxStrCpy("/dev/rmt/0mn");
    }

    LogFile = qxdtiOpenLog("install.log");
    if (LogFile != nullptr) {
        printf("NOTE: Recording program output in %s\n", "install.log");
    } else {
        printf("NOTE: Log file %s could not be created\n", "install.log");
    }

    Qxfilelist = qxDlistCreate();
    char pattern[VS_PATH_SIZE];
    if (vsMerge(pattern, nullptr, ExePath, "*", "zbicf") == vsOk) {
        vsLoop(pattern, vsKindFile, add_filename);
    }
    if (qxDlistEmpty(Qxfilelist)) {
        printf("NOTE: No configuration file found - Aborting\n");
        fflush(stdout);
        exit(1);
    }
    qxicfLogV = qxdtiLog;   // configuration errors are logged too
    MainMenu = readicf(Qxfilelist);

    if (!Noxui && !displayAvailable()) Noxui = 1;
    if (!Noxui) {
        startWindow(shell);
        return;
    }
    // The outcome goes to the log too.
    if (runCurses() != 0) {
        exitStatus = 1;
        printMessage(qxStrCpy("Installation Completed With Errors\n"));
    } else {
        printMessage(qxStrCpy("Installation Completed Successfully\n"));
    }
    qxClose();
}
