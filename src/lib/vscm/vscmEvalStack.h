// vscmEvalStack.h -- the frame-stack evaluator: the Kestrelang evaluator
// that keeps the pending work of nested evaluations in a stack of frame
// records instead of native recursion, so that the whole chain of pending
// forms can be saved for the debugger when an error is raised.
//
// It runs the trees of the recursive evaluator (vscmEvalRec.h) with these
// differences, all intended: "&&" and "||" without operands give nil, and
// the false operand that stops "&&" is itself the value; "while" works by
// rewriting its form, for good, into (if COND (sequence BODY... FORM));
// only an interrupt answer of exactly 1 aborts; "max_stack" counts the
// frames of the current run; the bodies of "catch", "catchexc" and
// "unwind" run in nested runs; a call checks its argument count as soon as
// the procedure is known (vscmCheckNargs, 4201, also for callbacks).
//
// The evaluator's state is a set of registers: the expression register
// (the expression to evaluate, or the value just produced), the
// environment register, the top of the frame stack and the list of saved
// stacks.  Every special form is a handler on the stack:
//
//     int handler(int first);
//
// called with 1 when the expression register holds the form, and with 0
// when it holds the value of the sub-expression the handler asked for (the
// handler's frame on top).  It answers 1 when the expression register now
// holds an expression to evaluate, 0 when it holds the form's value.
//
// Collections happen inside a run, at every step: the registers, the saved
// stacks and the frames are roots (the frames through the collector hook
// of the stack typespec), and a handler that runs nested code reads its
// form again from its frame or the registers afterwards.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

/*
 * Frame records, linked from the top of a stack to its bottom; they come
 * from the fixed-size free lists.  An application frame is a frame followed
 * by the words of the call.  A frame whose marker is one of the two
 * environment markers restores the environment register from its
 * environment word when a value reaches it.
 */
typedef struct vscmStackFrame {
    struct vscmStackFrame* next;    // the frame below
    vscmSexp marker;                // the head of the form, or a marker cell
    vscmSexp form;                  // the form being worked on
    vscmSexp env;                   // its environment
    vscmWord work;                  // index of the next element ("sequence", "&&", "||"),
                                    // procedure ("apply", calls), inner environment ("package")
} vscmStackFrame;

typedef struct vscmAppStackFrame {
    vscmStackFrame frame;           // marker *application*; work: the procedure
    vscmSexp argHead;               // the evaluated arguments
    vscmSexp argTail;               // their last pair
    int32_t nargs;                  // arguments of the form
    int32_t evaluated;              // arguments evaluated; -1 before the procedure
    int32_t holding;                // nonzero: the arguments are in held, not in a list
    vscmSexp held[4];               // the evaluated arguments of a subr (up to four)
} vscmAppStackFrame;

// The handler of a special form or a marker of this evaluator.
typedef int (*vscmStackHandler)(int first);

// The stack typespec ("Kestrelang Debug Stack"): the datum of a cell of it
// is the address of a variable holding the top of a stack.
extern qxTypespec vscmStackTS;
#define vscmStackVT (&vscmStackTS)

/*
 * vscmEvalStackRun --
 *     The evaluator's entry: evaluates the expression in the environment
 *     on a stack of its own, nested in any run in progress.  The registers
 *     are as they were afterwards, whether the run returns or throws.
 * Results:
 *     The value.
 * Side effects:
 *     May collect.  An exit that no catch of the run took is thrown with
 *     its tag; message 4321 when the native stack nears its end.
 */
vscmSexp vscmEvalStackRun(vscmSexp expr, vscmSexp env);

// The main loop of a run (the registers loaded): the value, or the
// pending-exit mark.  For vscmEvalStackRun.
vscmSexp vscmEvalStackLoop();

/*
 * vscmEvalStack_Apply --
 *     Applies a procedure to evaluated arguments for the frame on top (the
 *     frame of the call, an application frame when callFrame is set).
 * Results:
 *     The handler answer: 1 with a closure's body in the expression
 *     register (tail step done), 0 with the value.
 */
int vscmEvalStack_Apply(vscmSexp proc, vscmSexp args, int callFrame);

// The tail step: the top frame becomes an environment-restoring frame
// when a frame that is not one lies below it, else it is popped.
void vscmEvalStack_SaveEnv(int callFrame);

/*
 * The debugger's view.  vscmEvalStack_StackList: one list per saved stack,
 * the current run's first and then those of the runs it is nested in,
 * innermost first; each the list of its frames from the top, a frame being
 * (form environment), or (form environment procedure argument-head
 * argument-tail) for a call.  vscmEvalStack_SaveForDebugger stores it into
 * vscmDbgStateV while this evaluator is active (1), else does nothing (0).
 */
vscmSexp vscmEvalStack_StackList(vscmSexp savedStacks);
int vscmEvalStack_SaveForDebugger();

// Writes one line per frame of the current stack to standard error
// (messages 4315 and 4316).
void vscmEvalStack_Backtrace();

// The text of a line of a file as the backtrace shows it: the first 511
// bytes, trimmed, inside buffer (512 bytes); null when the file cannot be
// read, has no such line or the line is blank.
const char* vscmEvalStack_SourceLine(const char* path, int line, char* buffer);

// Makes the cells of the special forms and markers, the switch list of
// this evaluator, the first saved stack and the collector hook.  Called by
// vscmEvalInit.
void vscmEvalStackInit();

/*
 * For the tests: the saved stacks, the top of the current stack, the runs
 * in progress, and the frames of the current run.
 */
extern vscmSexp vscmEvalStackSavedV;
extern vscmStackFrame* vscmEvalStackTopV;
int vscmEvalStackRuns();
int vscmEvalStackDepth();
