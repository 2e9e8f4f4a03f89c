// vcZb.h -- the application shell: the program's start-up stages and its
// shut-down, around the application's own start hook vcMain.
//
// The order of start-up is fixed, because the libraries rely on it:
// main calls vcZbInit, then the application's vcMain, then vcZbFinishInit,
// then the event loop, then vcZbTerminate.  The shell record holds what
// start-up learns; it lives for the whole run.

#pragma once

#include <cstdint>

// Flags of the shell record.
enum {
    vcZbFinished = 0x80,    // the first vcZbFinishInit has run
    vcZbFocusCursor = 0x40  // the focus cursor is shown
};

// The application shell.
typedef struct vcBrastile {
    void* display;          // the device display; none until it is opened
    int* argcPtr;           // the caller's argument count
    char** argv;            // the argument vector (words taken by the libraries removed)
    char** envp;            // the environment vector
    uint8_t flags;          // vcZbFinished, vcZbFocusCursor
    int refreshCount;       // windows drawn since start-up
    char* macroFile;        // the macro file of the command line (managed string), or null
} vcBrastile;

// The one shell of the process, set by vcZbInit before anything else runs.
extern vcBrastile* vcBrastileV;

vcBrastile* vcZbInit(int* argc, char** argv, char** envp);
void vcZbFinishInit(vcBrastile* shell);
void vcZbTerminate(vcBrastile* shell);
int vcZbDumpLoaded();

// The application's start hook, defined by each program: called by main
// with the address of the argument count, the arguments, the environment
// and the shell, after the framework's first start-up stage.
void vcMain(int* argc, char** argv, char** envp, vcBrastile* shell);
