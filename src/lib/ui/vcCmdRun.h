// vcCmdRun.h -- running a command with its data and event.
//
// A run never throws an ordinary failure: it is reported into the event's
// window.  Other tags pass on to the loop's frame.

#pragma once

#include "qxType.h"

struct vcCmd;
struct vcEvent;
struct vcRegion;
struct vcWindow;

// Runs cmd with data (of type ts) and event and n user arguments; the
// argument values are consumed (kept by Sticky parameters or freed).
// Results: 1 when the command ran to its end, 0 when it was not run or
// failed (the failure reported).
int vcCmdRun(struct vcCmd* cmd, int n, const qxWord* args, struct vcEvent* event, qxTypespec* ts,
             qxWord data);

// Reports into the window (not thrown) that the command is disabled.
void vcCmdDisabledError(struct vcCmd* cmd, struct vcWindow* window);

// The command shells a command run for an event in one writes its line
// into first (when the command echoes), set at start-up; without them no
// command is echoed.
typedef struct vcCmdEchoProcs {
    int (*idle)(struct vcRegion* region);      // region is a shell that is not busy
    struct vcRegion* (*begin)(struct vcRegion* shell, struct vcEvent* event, const char* line);
    void (*end)(struct vcRegion* shell);       // ends the processing begin started
} vcCmdEchoProcs;
extern const vcCmdEchoProcs* vcCmdEchoV;

// Keeps the script values among a command's argument words collector
// roots while it lives (the words of user parameters typed vscmVT), so
// that evaluation between their making and the run relocates them in
// place.  The words must not move while it lives.
struct vcCmdArgRoots {
    vcCmdArgRoots(struct vcCmd* cmd, qxWord* words, int n);
    ~vcCmdArgRoots();
    vcCmdArgRoots(const vcCmdArgRoots&) = delete;
    vcCmdArgRoots& operator=(const vcCmdArgRoots&) = delete;
    int count;
};
