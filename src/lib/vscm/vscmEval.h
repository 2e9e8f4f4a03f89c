// vscmEval.h -- the evaluation interface: how native code runs Kestrelang.
//
// vscmEval evaluates protected: any failure or escaped exit reaches the
// caller as an ordinary failure (tag 0x2) after a collection.
// vscmUnprotectedEval and vscmApply let exceptions through unchanged.
// Both end at a permitted collection point, so the caller roots every cell
// it keeps across them (vscmGcGuard); the value returned is relocated.
//
// Two evaluators implement the language: the recursive one (vscmEvalRec.h)
// and the frame-stack one, which keeps its pending work in frame records
// for the debugger.  The key cells of the special forms take the type and
// words of the active evaluator's implementation cells; a switch asked for
// with vscmFlatEval waits for the start of the next evaluation that runs
// while collections are allowed and no frame-stack frame is active.
//
// Script errors are raised with vscmErr (vscmMsg.h), located at a cell.

#pragma once

#include "vscmCell.h"

typedef struct qxErr qxErr;
typedef struct qxMsgFileHandle qxMsgFileHandle;

vscmSexp vscmEval(vscmSexp expr, vscmSexp env);
vscmSexp vscmUnprotectedEval(vscmSexp expr, vscmSexp env);
vscmSexp vscmApply(vscmSexp proc, vscmSexp args);
// vscmApply of a closure whose frame the caller has made in front of the
// closure's environment: env.
vscmSexp vscm_ApplyInEnv(vscmSexp closure, vscmSexp env);
// The application of a native procedure (subr, lsubr, callback) alone:
// no switch, no collection; 4303 for any other value.
vscmSexp vscm_ApplyNative(vscmSexp proc, vscmSexp args);

// The interrupt procedure, polled every 1000 evaluation steps; a nonzero
// answer aborts the evaluation with message 4317.
typedef int (*vscmInterruptProc)();
void vscmRegisterInterruptProc(vscmInterruptProc proc);
// The installed procedure (for the evaluators).
extern vscmInterruptProc vscm_InterruptProcV;
// The symbol last thrown by "throw" (for "catchexc").
extern vscmSexp vscm_LastThrownV;

// 1 and the cell's source position when it has a file name, else 0.
int vscmEvalHasGoodInfo(vscmSexp cell, const char** file, int* line);
// Locates the failure in flight, when it names no place, at the form
// (for the evaluators, as the failure leaves a form).
void vscm_ErrLocate(vscmSexp form);

vscmSexp vscmFlatEval(vscmSexp flag);
vscmSexp vscmIndexRef(vscmSexp object, int index);
vscmSexp vscmIndexSet(vscmSexp object, int index, vscmSexp value);

// Set while an evaluation may raise errors normally, and while interrupts
// must not be served: vscmMsg.h.  The error and tag being handled by a
// running "catchexc" handler or "unwind" cleanup:
extern qxErr* vscmErrObjectV;
extern long vscmErrTagV;
// The debugger's saved error information: nil or (error text . stacks).
extern vscmSexp vscmDbgStateV;
// The value of "FAILURE" of the package "qxEx" (nil until that package is
// made); "catchexc" takes it as "any failure".
extern vscmSexp vscmFailureV;
// The value of the evaluation or application in progress (a root).
extern vscmSexp vscmLastResultV;
// 1 while the recursive evaluator is active.
extern int vscmEvalRecursiveV;

qxMsgFileHandle* vscmMsgFile();

/*
 * Preferences of the tool "kestrel": the value word of a preference (0 for
 * an unknown name) and a new value.  They live in the "kestrel" preference
 * database once interpreter start-up has made it, and are their defaults
 * until then.
 */
qxWord vscmGetPrefVal(const char* name);
void vscmChangePreference(const char* name, const qxWord* value);
// 1 and the value of an option of the "kestrel" database when it has one.
int vscm_PrefFind(const char* name, qxWord* value);

void vscmEvalInit();
void vscmEvalTerminate();

/*
 * The frame-stack evaluator's part (vscmEvalStack.h).  Its start-up, which
 * vscmEvalInit calls, fills the second switch list (vscmEvalAddSwitch with
 * list 1) and installs its operations; without them a requested switch is
 * never served.
 */
typedef struct vscmFlatOps {
    vscmSexp (*run)(vscmSexp expr, vscmSexp env);   // the evaluator's entry
    int (*activeFrames)();                          // frames of running evaluations
    void (*discard)();                              // drops frames left by a failure
    vscmSexp (*currentExpression)();                // expression of the current frame
    vscmSexp (*stackList)();                        // saved stacks for the debugger, or nil
    void (*backtrace)();                            // writes the current stack
} vscmFlatOps;

extern const vscmFlatOps* vscmFlatOpsV;

// Adds (key cell, implementation cell) to switch list 0 (recursive) or 1
// (frame-stack).
void vscmEvalAddSwitch(int list, vscmSexp key, vscmSexp impl);

/*
 * Services of later modules, installed by their start-up: the parse and
 * evaluation of a string of statements ("eval_string"), the loading of a
 * file ("load"), and the operator overloads of indexing ("[" fetches,
 * "]" stores; value is nil for a fetch).  Unset, the builtins that need
 * them fail with a pre-condition failure, and indexing an object that is
 * neither a list, a vector nor a string raises 4501.
 */
extern vscmSexp (*vscmParseLineProcV)(const char* text, vscmSexp env);
extern vscmSexp (*vscmLoadProcV)(const char* file, vscmSexp env);
extern vscmSexp (*vscmIndexOverloadProcV)(const char* op, vscmSexp object, vscmSexp index,
                                          vscmSexp value);
