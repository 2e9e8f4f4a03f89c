// vcZb.h -- the application shell: the program's start-up stages and its
// shut-down, around the application's own start hook vcMain, and the
// signal pipe that turns SIGINT, SIGHUP and SIGTERM into loop work.
//
// The order of start-up is fixed, because the libraries rely on it:
// main calls vcZbInit, then the application's vcMain, then vcZbFinishInit,
// then the event loop, then vcZbTerminate.  The shell record holds what
// start-up learns; it lives for the whole run.  Its services and script
// functions are in vcZbUtil.h.

#pragma once

#include "vscmCell.h"

#include "qxType.h"
#include "qxUsage.h"

#include <cstdint>

struct vcFacility;
struct vcNotify;
struct vcRegion;
struct vgDDisplay;

// Flags of the shell record.
enum {
    vcZbFinished = 0x80,    // the first vcZbFinishInit has run
    vcZbQuitting = 0x20,    // "quit" has destroyed every window: the program is ending
    vcZbFocusCursorFlag = 0x40  // the focus cursor is shown
};

// Values of vcUiVT and vcOsVT.
enum { vcUiOpenLook = 0, vcUiMotif = 1 };
enum { vcOsUnix = 0, vcOsWindows = 1 };

// The application shell (allocation tag "vcBrastile").
typedef struct vcBrastile {
    struct vgDDisplay* display;     // the device display; none until it is opened
    int* argcPtr;                   // the caller's argument count
    char** argv;                    // the argument vector (words taken by the libraries removed)
    char** envp;                    // the environment vector
    struct vcFacility* fac;         // the shell facility "vcZb"
    struct vcNotify* refreshNotifiers;      // run once, when the first windows are drawn
    struct vcNotify* terminateNotifiers;    // run at shut-down
    int refreshCount;               // windows shown but not yet drawn
    uint8_t flags;                  // vcZbFinished, vcZbFocusCursorFlag, vcZbQuitting
    int ui;                         // vcUiVT
    char* macroFile;                // the macro file of the command line (managed string), or null
    struct vcRegion* cmdline;       // the "Command Line" region, or null
} vcBrastile;

extern qxTypespec vcBrastileTS, vcUiTS, vcOsTS;
#define vcBrastileVT (&vcBrastileTS)
#define vcUiVT (&vcUiTS)
#define vcOsVT (&vcOsTS)

// The one shell of the process, set by vcZbInit before anything else runs.
extern vcBrastile* vcBrastileV;
// The status the program ends with after its event loop and shut-down (0
// unless the application sets another, for example in a terminate notifier).
extern int vcZbExitStatusV;

vcBrastile* vcZbInit(int* argc, char** argv, char** envp);
void vcZbFinishInit(vcBrastile* shell);
void vcZbTerminate(vcBrastile* shell);
void vcZb_Loop(vcBrastile* shell);
void vcZbInstallSignals(vcBrastile* shell);
void vcZbClosePipe();
void vcZbSignalInputProc(qxWord shell);
int vcZbInterruptProc();
void vcZb_BindArgs(vcBrastile* shell);
int vcZbDumpLoaded();
qxWord vcZbDumpEnable(qxWord x);

// The modules the shell starts (vcZbModules.cc): those of vcZbInit in
// their order, plot set-up's at the first vcZbFinishInit, and the text
// editor's environment for its start-up script.  Plot set-up is the
// program's to link: main sets vcZbPlotInitP (the package "vsp" is filled
// only when it is set).
void vcZb_StartModules();
void vcZb_ConnectEditor();
void vcZb_StartPlot();
vscmSexp vcZb_EditorEnv();
extern int32_t (*vcZbPlotInitP)(vscmSexp package, qxWord ignored);

// The signal pipe: whether it is made, and its read (0) or write (1) end,
// -1 when it is not made (for tests that feed it as a handler would).
int vcZb_PipeMade();
int vcZb_PipeFd(int end);

// The application's start hook, defined by each program: called by main
// with the address of the argument count, the arguments, the environment
// and the shell, after the framework's first start-up stage.
void vcMain(int* argc, char** argv, char** envp, vcBrastile* shell);

// The application's usage, defined by each program beside vcMain: main
// answers "--help" and "-h" with it before start-up, and judges the
// command line then by mode: qxUsageOpen refuses a word beginning with
// "--" that names none of its options (no toolkit, preference or
// interpreter option is written so), qxUsageHelpOnly leaves every other
// word to the application.  "-help" and "-usage" stay the start-up's
// listing of the preferences.
typedef struct vcMainUsageRec {
    const qxUsage* usage;
    int mode;
} vcMainUsageRec;
extern const vcMainUsageRec vcMainUsage;
