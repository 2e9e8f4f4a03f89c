// vscmDbg.h -- the debugger interface: what a script debugger reads of the
// state saved when an error is raised under the frame-stack evaluator.
//
// The saved state (vscmDbgStateV, vscmEval.h) is nil or the pair
// (error-text . stacks): the error text is a string cell stamped with the
// error's file and line; stacks is a list of stacks, each a list of frames
// from the innermost outwards, each frame the list (form environment) or,
// for a call, (form environment procedure argument-head argument-tail).
// The frames are plain lists: they stay valid after the evaluation was
// unwound, and their environments keep the variables of the pending calls.
//
// The frames of all stacks are numbered from 0 in list order.  Every call
// takes the state as an argument (the caller keeps it, protected from the
// collector) and writes through a writer procedure, once per line or piece.

#pragma once

#include "vscmCell.h"

// The writer of the debugger's output.
typedef void (*vscmDbgWriterProc)(const char* text, qxWord context);

void vscmDbgInit();

// The saved state, handed out once: vscmDbgStateV is cleared.
vscmSexp vscmDbgGetErrInfo();

// Writes "N FORM" for every frame, the printed form cut to 70 characters
// (then followed by "...").
int vscmDbgShowStack(vscmDbgWriterProc writer, qxWord context, vscmSexp state);

// Writes "#N FORM" for frame n and gives its source position (a null file
// when the form has none).
// Results: 1 when frame n exists, else 0.
int vscmDbgShowFrame(int n, const char** file, int* line, vscmDbgWriterProc writer, qxWord context,
                     vscmSexp state);

// The same for the last frame, the outermost pending form.
void vscmDbgStackBottom(const char** file, int* line, vscmDbgWriterProc writer, qxWord context,
                        vscmSexp state);

// Writes "0 " and the printed error text, and gives its source position.
void vscmDbgShowOriginalErr(const char** file, int* line, vscmDbgWriterProc writer, qxWord context,
                            vscmSexp state);

// Evaluates statements in the environment of frame n and writes
// "--> VALUE"; errors of the evaluation pass to the caller.
void vscmDbgEvalExp(const char* text, int n, vscmDbgWriterProc writer, qxWord context, vscmSexp state);
// The same for an expression, and for its type ("typeof").
void vscmDbgDataPrint(const char* expr, int n, vscmDbgWriterProc writer, qxWord context, vscmSexp state);
void vscmDbgDataType(const char* expr, int n, vscmDbgWriterProc writer, qxWord context, vscmSexp state);

// Continuing a run from the debugger: nothing to do.
void vscmDbgRun();
