// vcCmdRun.h -- running a command with its data and event.
//
// A run never throws an ordinary failure: it is reported into the event's
// window.  Other tags pass on to the loop's frame.

#pragma once

#include "qxType.h"

struct vcCmd;
struct vcEvent;
struct vcWindow;

// Runs cmd with data (of type ts) and event and n user arguments; the
// argument values are consumed (kept by Sticky parameters or freed).
// Results: 1 when the command ran to its end, 0 when it was not run or
// failed (the failure reported).
int vcCmdRun(struct vcCmd* cmd, int n, const qxWord* args, struct vcEvent* event, qxTypespec* ts,
             qxWord data);

// Reports into the window (not thrown) that the command is disabled.
void vcCmdDisabledError(struct vcCmd* cmd, struct vcWindow* window);
