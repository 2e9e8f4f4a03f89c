// vcVbg.h -- the script-debugger window: a source pane showing the file
// and line of the current frame of a failed evaluation, and a command
// shell below it whose lines run as the window's command lines and into
// which the interpreter's debugger writes.
//
// Failures: 1504 of "vcore" when a debugger is asked for without a
// pending error, 1503 for a value that is not a string; the errors of the
// interpreter's evaluation pass on to the command that ran it.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcWindow;
struct vtx;

// Flags of the record.
enum { vcVbgShowError = 0x80 };     // show the failing error at the next refresh

// The debugger record (tag "vcVbg").
typedef struct vcVbg {
    struct vcRegion* shell;         // the command shell "vcVbgShell"
    struct vtx* source;             // the source editor (one reference)
    vscmSexp error;                 // the failed evaluation's state, a collector root
    char* prompt;                   // the shell's prompt
    char* run_text;                 // the text given at creation, or null
    int32_t frame;                  // current frame, 0 = the innermost
    uint8_t flags;                  // vcVbgShowError
    struct vcRegion* region;        // the debugger's own region (borrowed)
} vcVbg;

extern qxTypespec vcVbgTS;
#define vcVbgVT (&vcVbgTS)

extern struct vcFacility* vcVbgFacV;

struct vcWindow* vcVbgCreate(vscmSexp value);
void vcVbgInit();
