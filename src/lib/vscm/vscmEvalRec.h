// vscmEvalRec.h -- the recursive evaluator: the evaluation rule of every
// type code, the calling conventions of the procedure cells and the
// special forms.
//
// A form is a vector whose element 0 is the operator: a symbol (looked
// up), a nested form (evaluated) or a cell taken as it is, such as the key
// cell of a special form that the parser puts there.  Every other value is
// its own value, except symbols, which are looked up.  Tail positions
// ("if", "sequence", "&&", "||", "evalq", "apply" of a closure and closure
// bodies) loop inside one native frame, so tail recursion does not grow
// the native stack.
//
// break, continue and return leave through the exit tags below, caught by
// the "catch" forms the parser wraps loops and procedure bodies in.
// Inside the evaluator an exit travels as a pending-exit mark returned
// from frame to frame, so a return costs no C++ throw (and the operand of
// a return is evaluated in tail position); it becomes a real throw, with
// an error of number and location only, where it leaves the evaluator for
// native code (vscmEvalRec, the evaluator's entry), and its message text
// is formatted only if it escapes to vscmEval.  The exception frames met
// on the way (catch of another exit, catchexc, unwind) would all let an
// exit pass, so the mark reaches the same catch a throw would.
//
// The entry clears vscmSafeToGcV, so that the collection points between
// evaluations wait; the evaluator itself collects at the head of each step
// when the heap asks for it (vscm_GcSafePoint), every cell its frames hold
// being a root there.

#pragma once

#include "vscmCell.h"
#include "vscmPrim.h"

#include "qxType.h"

typedef struct qxErr qxErr;

// Exception tags of the exits.
enum : long {
    vscmExBreak = 0x1000000,
    vscmExContinue = 0x2000000,
    vscmExReturn = 0x4000000,
    vscmExExits = 0x7000000
};

// Catch mask of "unwind" and of the "catchexc" handler: every tag but the
// pre-condition and the exits.
#define VSCM_EX_ANY 0xfffff2

// Evaluation counters: entries into the evaluator (reset by each top-level
// evaluation), the native recursion depth, and the steps since the last
// interrupt and depth check.
extern long vscmEvalCallsV;
extern int vscmEvalDepthV;
extern int vscmEvalStepsV;

// The value carried by "return" to its catch.
extern vscmSexp vscmReturnValueV;

vscmSexp vscmEvalRec(vscmSexp expr, vscmSexp env);

// True when evaluating expr with this evaluator can hand its environment
// (its frames and their value pairs) to nothing that outlives the
// evaluation; false when it might, or when that is not known.  The answer
// holds while no vector is stored into (vscm_VectorStoresV).
bool vscm_EvalKeepsNoEnv(vscmSexp expr);

// The recursive evaluator's entry: collections are held off while it
// runs; any exception passes on unchanged.
vscmSexp vscmEvalRecRun(vscmSexp expr, vscmSexp env);

/*
 * vscmIsFalse --
 *     Kestrelang truth: only FALSE and the boolean typespec cells (true/
 *     false, yes/no, on/off) holding 0 are false; nil, 0.0 and empty strings
 *     are true.
 */
inline int vscmIsFalse(vscmSexp x) {
    if (x == vscmPrimV[vscmPrimFalse]) return 1;
    if (vscmTypeOf(x) != vscmTypeTypespec || x->b.word != 0) return 0;
    const void* ts = x->a.ptr;
    return ts == qxTrueFalseVT || ts == qxYesNoVT || ts == qxOnOffVT;
}

// Throws the exit of tag (vscmExBreak, vscmExContinue or vscmExReturn)
// with an error of its message number located at the cell, text unformatted.
[[noreturn]] void vscmEvalThrowExit(long tag, vscmSexp at);

// Shared with the frame-stack evaluator's "catchexc" and "unwind": whether
// a caught failure matches the failure list of a "catchexc", the chain of
// a handler's failure with the caught error behind it (unless the two
// chains share an error; the reference to caught goes with it), and the
// run of a handler.
bool vscm_EvalListMatches(vscmSexp names, qxErr* error);
qxErr* vscm_EvalChainBehind(qxErr* newer, qxErr* caught);
// Runs a "catchexc" handler or an "unwind" cleanup with an evaluator's
// routine (which gives exitMark for a pending exit) while vscmErrObjectV
// and vscmErrTagV hold the caught exception.
vscmSexp vscm_EvalRunHandler(vscmSexp (*run)(vscmSexp, vscmSexp), vscmSexp exitMark, vscmSexp handler,
                             vscmSexp env, qxErr* caught, long tag);

// Makes the implementation cells of the special forms, bound to their
// names, and records them in the recursive evaluator's switch list.
void vscm_EvalRecInit();

// Sets up the native stack guard: raises the soft stack limit as far as
// the hard limit allows (at most 256 MB) and places the guard below which
// an evaluation fails with message 4321.
void vscm_EvalStackInit();
// The lowest stack address an evaluation may reach (for the tests).
extern char* vscmEvalStackLimitV;
