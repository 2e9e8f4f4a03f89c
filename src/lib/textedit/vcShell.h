// vcShell.h -- subprocess shells: a region running one command on a
// pseudo terminal, locally or on another host, with its output shown in a
// command shell that is its only child.  Lines entered there go to the
// command's input; a start line and an end line frame each run.
//
// Failures: 1341 of "vcore" for a region of another kind; 1224 for a
// restart while the command still runs; the subprocess layer's error for
// a command that cannot be started (also a bad host name) and for input
// that cannot be written.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcSys;

// The shell record (tag "vcShell").
typedef struct vcShell {
    struct vcRegion* txshell;       // the child command shell
    char* command;                  // the current run's command
    struct vcSys* process;          // the running subprocess (one reference), or null
    struct vcRegion* region;        // the shell's own region (borrowed)
    uint32_t kill_on_close;         // hang the child up when the region goes
    char* host;                     // host of the run, or null for this one
    char* remote_wd;                // directory there, or null
} vcShell;

extern qxTypespec vcShellTS;
#define vcShellVT (&vcShellTS)

extern struct vcFacility* vcShellFacV;

void vcShellInit();
void vcShellTypeIn(struct vcRegion* region, const char* text, int submit);
void vcShellPrintString(struct vcRegion* region, const char* text);
void vcShellKill(struct vcRegion* region, int strength);
void vcShellRestart(struct vcRegion* region, const char* command, vscmSexp prefs);
struct vcSys* vcShellSys(struct vcRegion* region);
