// vscmEvalStack.cc -- the frame-stack evaluator: registers, frames, the
// main loop, calls, the special forms as handlers, nested runs, the saved
// stacks with their collector hook, and the backtrace.

#include "vscmEvalStack.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEval.h"
#include "vscmEvalRec.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"
#include "vsPath.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

// A call frame is read as a frame through its first member.
static_assert(offsetof(vscmAppStackFrame, frame) == 0, "a call frame starts with its frame");

vscmSexp vscmEvalStackSavedV;
vscmStackFrame* vscmEvalStackTopV;

// The expression register (the expression to evaluate, or the value just
// produced) and the environment register.
static vscmSexp exprV;
static vscmSexp envV;
// Steps since the last interrupt and depth check; runs in progress.
static int stepsV;
static int runsV;
// Frames on every stack, of the current run and of the runs it nests in:
// the depth check reads it instead of walking the stacks, which would make
// a deep recursion cost the square of its depth.
static long framesV;

// The top of the current stack.
static vscmStackFrame*& top = vscmEvalStackTopV;

/*
 * A pending exit (break, continue, return) travels to its catch as this
 * mark in the expression register and as the value of the runs it ends,
 * with its tag and the cell that locates it in the two variables: no C++
 * throw is needed while the catch is a handler of this evaluator.  The
 * mark is static for the collector, which meets it in the register.  Where
 * a run returns to native code the exit becomes a throw.
 */
static vscmCell exitMark = {vscmGcStatic, 0, 0, 0, {nullptr}, {nullptr}};
#define EXIT (&exitMark)
static long exitTag;
static vscmSexp exitAt;

// The marker cells, and the native function of "return".
static vscmSexp appMarkerV;         // *application*
static vscmSexp saveEnvMarkerV;     // *internal-save-env*
static vscmSexp saveEnvAppMarkerV;  // *save-env-application*
static vscmFn returnFnV;

static vscmSexp runNested(vscmSexp x, vscmSexp env);
static int hCatch(int first);
static int hIf(int first);
static int hSequence(int first);
static int hApplication(int first);
static int catchExit();

static const char* stackName(qxWord) {
    return "Kestrelang Debug Stack";
}

static const qxTypePtrOps stackOps = {stackName, nullptr, nullptr};
qxTypespec vscmStackTS = {"Kestrelang Debug Stack", &qxPointerTB, &stackOps, 1};

/*
 * ----------------------------------------------------------------------
 * Frames
 * ----------------------------------------------------------------------
 */

static inline vscmStackHandler handlerOf(vscmSexp cell) {
    return reinterpret_cast<vscmStackHandler>(cell->b.fn);
}

static inline bool isAppMarker(vscmSexp marker) {
    return marker == appMarkerV || marker == saveEnvAppMarkerV;
}

static inline bool isRestoring(vscmSexp marker) {
    return marker == saveEnvMarkerV || marker == saveEnvAppMarkerV;
}

// The size of a frame follows from its marker.
static inline size_t frameSize(vscmSexp marker) {
    return isAppMarker(marker) ? sizeof(vscmAppStackFrame) : sizeof(vscmStackFrame);
}

/*
 * Frames that are not call frames, given back by popPlain and taken again
 * by pushFrame without the allocator's calls (a loop's round takes and
 * gives back four), up to maxSpareFrames of them, and only while the free
 * lists are in use: when they are off, every frame goes back to the
 * allocator, where memory checkers see it.
 */
static vscmStackFrame* spareFramesV;
static int spareFrameCountV;
enum { maxSpareFrames = 32 };

// Pushes a frame for a form evaluated in the environment register.
__attribute__((always_inline)) static inline vscmStackFrame* pushFrame(vscmSexp marker, vscmSexp form) {
    vscmStackFrame* f = spareFramesV;
    if (f != nullptr) {
        spareFramesV = f->next;
        spareFrameCountV--;
    } else {
        f = static_cast<vscmStackFrame*>(qxMemFlAlloc(sizeof(vscmStackFrame), "StackFrame"));
    }
    f->next = top;
    f->marker = marker;
    f->form = form;
    f->env = envV;
    f->work.sexp = nullptr;
    top = f;
    framesV++;
    return f;
}

// Pushes the frame of a call with nargs arguments.
static inline void pushApp(vscmSexp form, int nargs) {
    vscmAppStackFrame* a =
        static_cast<vscmAppStackFrame*>(qxMemFlAlloc(sizeof(vscmAppStackFrame), "AppStackFrame"));
    a->frame.next = top;
    a->frame.marker = appMarkerV;
    a->frame.form = form;
    a->frame.env = envV;
    a->frame.work.sexp = nullptr;
    a->argHead = nullptr;
    a->argTail = nullptr;
    a->nargs = nargs;
    a->evaluated = -1;
    a->holding = 0;
    top = &a->frame;
    framesV++;
}

// Pops a frame that is not a call frame.
__attribute__((always_inline)) static inline void popPlain() {
    vscmStackFrame* f = top;
    top = f->next;
    framesV--;
    if (__builtin_expect(spareFrameCountV < maxSpareFrames && qxMem_FlStateV == 0, 1)) {
        f->next = spareFramesV;
        spareFramesV = f;
        spareFrameCountV++;
        return;
    }
    qxMemFlFree(f, sizeof(vscmStackFrame));
}

static inline void popFrame() {
    vscmStackFrame* f = top;
    top = f->next;
    framesV--;
    qxMemFlFree(f, frameSize(f->marker));
}

int vscmEvalStackRuns() {
    return runsV;
}

// The frames of the current run.
int vscmEvalStackDepth() {
    int n = 0;
    for (vscmStackFrame* f = top; f != nullptr; f = f->next) n++;
    return n;
}

/*
 * ----------------------------------------------------------------------
 * Errors, out of the loop's way
 * ----------------------------------------------------------------------
 */

[[noreturn]] __attribute__((noinline, cold)) static void errNotApplicable(vscmSexp at, vscmSexp op) {
    vscmErrForm(at, KESTREL_NOT_APPLICABLE, vscm_Text(op));
}

// An unbound variable: located at the form of the top frame, if any (else
// where the loop is).
[[noreturn]] __attribute__((noinline, cold)) static void errUnbound(vscmSexp symbol) {
    if (top != nullptr) vscmErrForm(top->form, KESTREL_UNBOUND, vscm_Text(symbol));
    vscmErr(symbol, KESTREL_UNBOUND, vscm_Text(symbol));
}

// Checks that a form has from min to max operands (max -1: any).
static inline int formCount(vscmSexp form, int min, int max) {
    int given = vscmVectorLength(form) - 1;
    if (__builtin_expect(given < min || (max >= 0 && given > max), 0)) {
        vscmErrForm(form, KESTREL_ARG_COUNT, given < min ? min : max, vscm_Text(vscmVectorElems(form)[0]), given);
    }
    return given;
}

static inline vscmSexp* elems(vscmSexp form) {
    return vscmVectorElems(form);
}

// The first entry of a form that needs the value of an operand first: the
// operands counted, a frame pushed for the form, operand k to evaluate.
__attribute__((always_inline)) static inline vscmStackFrame* enterFor(int min, int max, int k) {
    vscmSexp x = exprV;
    formCount(x, min, max);
    vscmStackFrame* f = pushFrame(elems(x)[0], x);
    exprV = elems(x)[k];
    return f;
}

/*
 * check --
 *     The check of every 1000 steps: the interrupt procedure (an answer of
 *     exactly 1 aborts), then every frame, of the current run and of the
 *     runs it nests in, against the preference "max_stack".
 */
__attribute__((noinline)) static void check() {
    stepsV = 0;
    if (!vscmNointerruptV && vscm_InterruptProcV() == 1) vscmErr(exprV, KESTREL_INTERRUPTED);
    if (static_cast<qxWord>(framesV) > vscmGetPrefVal("max_stack")) {
        vscmErr(exprV, KESTREL_MAX_STACK);
    }
}

// Leaves a pending exit in the expression register.
static inline int pendExit(long tag, vscmSexp at) {
    exitTag = tag;
    exitAt = at;
    exprV = EXIT;
    return 0;
}

static inline void clearExit() {
    exitTag = 0;
    exitAt = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * The main loop
 * ----------------------------------------------------------------------
 */

// The value of a symbol in the environment register.
static inline vscmSexp lookup(vscmSexp symbol) {
    vscmSexp pair = nullptr;
    if (vscm_EnvQuickFind(symbol, envV, &pair) < 0) pair = vscmEnvlookup(symbol, envV);   // a hook frame
    if (pair != nullptr) return pair->a.sexp;
    vscmSexp v = symbol->b.sexp;
    if (__builtin_expect(v == vscmPrimV[vscmPrimUnbound], 0)) errUnbound(symbol);
    return v;
}

/*
 * plainValue --
 *     The value of an operand that needs no evaluation of its own, where
 *     finding it can run nothing: a cell that is not a form, or a variable
 *     of variable and table frames or a global.
 * Results:
 *     1 with the value, 0 for a form or an unbound variable, -1 with
 *     nothing done for a hook frame or a malformed environment.
 */
__attribute__((always_inline)) static inline int plainValue(vscmSexp x, vscmSexp* value) {
    int type = vscmTypeOf(x);
    if (type == vscmTypeVector) return 0;
    if (type != vscmTypeSymbol) {
        *value = x;
        return 1;
    }
    vscmSexp pair = nullptr;
    switch (vscm_EnvQuickFind(x, envV, &pair)) {
    case 1: *value = pair->a.sexp; return 1;
    case 0: *value = x->b.sexp; return *value != vscmPrimV[vscmPrimUnbound];
    default: return -1;
    }
}

// plainValue, with the general lookup (which may run a hook's get
// procedure) where that stops: 1 with the value, else 0.
static inline int quickValue(vscmSexp x, vscmSexp* value) {
    int found = plainValue(x, value);
    if (found >= 0) return found;
    vscmSexp pair = vscmEnvlookup(x, envV);
    if (pair != nullptr) {
        *value = pair->a.sexp;
        return 1;
    }
    *value = x->b.sexp;
    return *value != vscmPrimV[vscmPrimUnbound];
}

// Whether quickCall applies proc, of type, to nargs arguments.
__attribute__((always_inline)) static inline bool quickProcedure(vscmSexp proc, int type, int nargs) {
    if (type >= vscmTypeSubr0 && type <= vscmTypeSubr4) {
        return type - vscmTypeSubr0 == nargs && proc->b.fn != returnFnV;
    }
    return type == vscmTypeLsubr;
}

// Applies a subr or an lsubr to nargs arguments, into the expression
// register.
__attribute__((always_inline)) static inline void applyQuick(vscmSexp proc, int type, int nargs, const vscmSexp* a) {
    switch (type) {
    case vscmTypeSubr0: exprV = vscmFnAs<vscmSubr0>(proc)(); break;
    case vscmTypeSubr1: exprV = vscmFnAs<vscmSubr1>(proc)(a[0]); break;
    case vscmTypeSubr2: exprV = vscmFnAs<vscmSubr2>(proc)(a[0], a[1]); break;
    case vscmTypeSubr3: exprV = vscmFnAs<vscmSubr3>(proc)(a[0], a[1], a[2]); break;
    case vscmTypeSubr4: exprV = vscmFnAs<vscmSubr4>(proc)(a[0], a[1], a[2], a[3]); break;
    default: {
        vscmSexp args = nullptr;
        for (int i = nargs - 1; i >= 0; i--) args = vscmCons(a[i], args);
        exprV = vscmFnAs<vscmLsubr>(proc)(args);
        break;
    }
    }
}

/*
 * quickCallPlain --
 *     quickCall where nothing but the procedure may run: the operator and
 *     operands are found by plainValue alone (a hook frame goes the
 *     general way), so the order of the lookups does not matter.  The
 *     source position becomes the form's just before the call (that of the
 *     cells it makes); nothing changes when the answer is 0.
 */
__attribute__((always_inline)) static inline int quickCallPlain(vscmSexp x, int nargs) {
    vscmSexp* el = elems(x);
    if (nargs > 4) return 0;
    vscmSexp proc;
    if (plainValue(el[0], &proc) != 1) return 0;
    int type = vscmTypeOf(proc);
    if (!quickProcedure(proc, type, nargs)) return 0;
    vscmSexp a[4];
    for (int i = 0; i < nargs; i++) {
        if (plainValue(el[i + 1], &a[i]) != 1) return 0;
    }
    stepsV += nargs;
    vscmFilenameV = x->file;
    vscmLineNumberV = x->line;
    applyQuick(proc, type, nargs, a);
    return 1;
}

/*
 * quickCall --
 *     A call of a subr or an lsubr whose operator and (at most four)
 *     arguments are constants or bound variables is applied at once,
 *     without a call frame: the general way pops that frame before the
 *     call, so nothing could see it.  Anything else (a form among the
 *     operands, an unbound variable, a count the procedure does not take,
 *     a closure, a callback, "return") goes the general way, so that its
 *     errors find the call frame.
 * Results:
 *     1 with the value in the expression register, else 0.
 * Side effects:
 *     The operands are looked up once more by the general way when one of
 *     them is unbound.
 */
__attribute__((always_inline)) static inline int quickCall(vscmSexp x, int nargs) {
    vscmSexp* el = elems(x);
    if (nargs > 4) return 0;
    for (int i = 1; i <= nargs; i++) {
        if (vscmTypeOf(el[i]) == vscmTypeVector) return 0;
    }
    vscmSexp proc;
    if (!quickValue(el[0], &proc)) return 0;
    int type = vscmTypeOf(proc);
    if (!quickProcedure(proc, type, nargs)) return 0;
    // Lookups through variable and table frames run nothing.  Variable
    // hooks may run scripts, and so collect: from the first hook frame on,
    // the values found are roots, and the operands are read from the
    // element array, which the form's copy keeps (and the collector
    // updates).
    vscmSexp a[4] = {nullptr, nullptr, nullptr, nullptr};
    int i = 0;
    for (; i < nargs; i++) {
        int found = plainValue(el[i + 1], &a[i]);
        if (found == 0) return 0;
        if (found < 0) break;
    }
    if (i < nargs) {
        vscmGcGuard keep0(&a[0]), keep1(&a[1]), keep2(&a[2]), keep3(&a[3]);
        for (; i < nargs; i++) {
            if (!quickValue(el[i + 1], &a[i])) return 0;
        }
    }
    stepsV += nargs;
    applyQuick(proc, type, nargs, a);
    return 1;
}

/*
 * plainStep --
 *     The step of the main loop for the expression register when its value
 *     can be had without running anything but one native procedure: a
 *     constant, a variable of variable or table frames, or a call of a subr
 *     or lsubr on such operands.  It counts the steps and sets the source
 *     position as the loop would.
 * Results:
 *     1 with the value in the expression register, else 0 with nothing done.
 */
__attribute__((always_inline)) static inline int plainStep() {
    vscmSexp x = exprV;
    int type = vscmTypeOf(x);
    if (type == vscmTypeVector) {
        int n = vscmVectorLength(x);
        if (n == 0 || vscmTypeOf(elems(x)[0]) == vscmTypeSpecialForm) return 0;
        if (!quickCallPlain(x, n - 1)) return 0;
        stepsV++;
        vscmEvalCallsV++;
        return 1;
    }
    if (type == vscmTypeSymbol) {
        vscmSexp value;
        if (plainValue(x, &value) != 1) return 0;
        stepsV++;
        exprV = value;
    }
    if (x != nullptr) {
        vscmFilenameV = x->file;
        vscmLineNumberV = x->line;
    }
    return 1;
}

// The permitted collection point and the check of every 1000 steps, where
// the loop passes them before each step.
__attribute__((always_inline)) static inline void betweenSteps() {
    if (vscm_GcDue()) vscm_GcInRun();
    if (__builtin_expect(stepsV > 1000, 0)) check();
}

__attribute__((always_inline)) static inline void setPosition(vscmSexp x) {
    vscmFilenameV = x->file;
    vscmLineNumberV = x->line;
}

/*
 * stepForm --
 *     The loop's step for a form in the expression register (its source
 *     position set): a special form goes to its handler; a call of a
 *     native procedure on constants and variables is applied at once
 *     (quickCall); any other call pushes its frame and evaluates its head
 *     first.
 * Results:
 *     1 when the expression register holds an expression to evaluate; 0
 *     with a value (or the exit mark).
 */
__attribute__((always_inline)) static inline int stepForm(vscmSexp x) {
    stepsV++;
    vscmEvalCallsV++;
    int n = vscmVectorLength(x);
    if (__builtin_expect(n == 0, 0)) errNotApplicable(x, nullptr);
    vscmSexp head = elems(x)[0];
    if (vscmTypeOf(head) == vscmTypeSpecialForm) return handlerOf(head)(1);
    if (quickCall(x, n - 1)) return 0;
    // The lookups of quickCall may have collected: the form is read again
    // from the register.
    x = exprV;
    pushApp(x, n - 1);
    exprV = elems(x)[0];
    // The head's next step as the loop takes it: a constant or a variable
    // goes to the call's frame at once.
    betweenSteps();
    head = exprV;
    int type = vscmTypeOf(head);
    if (type == vscmTypeVector) return 1;
    if (head != nullptr) setPosition(head);
    if (type == vscmTypeSymbol) {
        stepsV++;
        exprV = lookup(head);
    }
    stepsV++;
    return hApplication(0);
}

/*
 * vscmEvalStackLoop --
 *     Evaluates the expression register in the environment register until
 *     a value is produced with no frame of the run left.  A form whose head
 *     is a special-form cell goes to its handler; a call of a native
 *     procedure on constants and variables is applied at once (quickCall);
 *     any other form pushes a call frame and evaluates its head first.  A value goes to the handler
 *     of the top frame's marker.  Every step ends at a permitted collection
 *     point, every 1000 steps with the interrupt and depth check.
 * Results:
 *     The value, or the exit mark with the exit pending when no catch frame
 *     of this run takes it.
 * Side effects:
 *     The scanner's file and line follow the expression being evaluated.
 *     A pending exit pops the frames above its catch (catchExit).  Frames
 *     left by a failure or an exit are the caller's to free.
 */
vscmSexp vscmEvalStackLoop() {
    for (;;) {
        vscmSexp x = exprV;
        if (x != nullptr) {
            vscmFilenameV = x->file;
            vscmLineNumberV = x->line;
        }
        int type = vscmTypeOf(x);
        if (type == vscmTypeVector) {
            if (stepForm(x)) goto next;
        } else if (type == vscmTypeSymbol) {
            stepsV++;
            exprV = lookup(x);
        }
        // A value: to the frames waiting for it.
        while (top != nullptr) {
            if (exprV == EXIT) {
                if (!catchExit()) return EXIT;
                continue;
            }
            stepsV++;
            if (handlerOf(top->marker)(0)) goto next;
        }
        return exprV;
    next:
        betweenSteps();
    }
}

/*
 * ----------------------------------------------------------------------
 * Calls
 * ----------------------------------------------------------------------
 */

// The procedure of a call: applicable, and taking the form's arguments.
static inline void checkProcedure(vscmSexp proc, int nargs, vscmSexp form) {
    int type = vscmTypeOf(proc);
    if (type >= vscmTypeSubr0 && type <= vscmTypeSubr4) {
        if (__builtin_expect(type - vscmTypeSubr0 != nargs, 0)) vscmCheckNargs(proc, nargs);
        return;
    }
    if (__builtin_expect(!vscmIsFunction(proc), 0)) errNotApplicable(form, proc);
    if (type != vscmTypeLsubr) vscmCheckNargs(proc, nargs);
}

// Adds an argument's value to a call frame: into its held words for a
// subr, else to its list.
static inline void appendArg(vscmAppStackFrame* a, vscmSexp v) {
    if (a->holding) {
        a->held[a->evaluated++] = v;
        return;
    }
    vscmSexp cell = vscmCons(v, nullptr);
    if (a->argTail == nullptr) {
        a->argHead = cell;
    } else {
        vscm_GcWrite(a->argTail);
        a->argTail->b.sexp = cell;
    }
    a->argTail = cell;
    a->evaluated++;
}

/*
 * applyHeld --
 *     The application of a subr whose arguments the top frame holds: the
 *     frame is popped and the subr called, as vscm_ApplyNative would with
 *     their list; "return" leaves its exit pending.
 * Results:
 *     0, the handler answer, with the value in the expression register.
 */
static int applyHeld(vscmAppStackFrame* a) {
    vscmSexp proc = a->frame.work.sexp;
    vscmSexp h0 = a->held[0], h1 = a->held[1], h2 = a->held[2], h3 = a->held[3];
    popFrame();
    switch (vscmTypeOf(proc)) {
    case vscmTypeSubr0: exprV = vscmFnAs<vscmSubr0>(proc)(); break;
    case vscmTypeSubr1:
        if (proc->b.fn == returnFnV) {
            vscmReturnValueV = h0;
            return pendExit(vscmExReturn, h0);
        }
        exprV = vscmFnAs<vscmSubr1>(proc)(h0);
        break;
    case vscmTypeSubr2: exprV = vscmFnAs<vscmSubr2>(proc)(h0, h1); break;
    case vscmTypeSubr3: exprV = vscmFnAs<vscmSubr3>(proc)(h0, h1, h2); break;
    default: exprV = vscmFnAs<vscmSubr4>(proc)(h0, h1, h2, h3); break;
    }
    return 0;
}

/*
 * hApplication --
 *     The handler of *application*, re-entered with each value of a call:
 *     first the procedure, checked against the form's argument count, then
 *     the arguments, left to right, held in the frame for a subr and
 *     gathered into a list for any other procedure; then the application.
 */
static int hApplication(int) {
    vscmAppStackFrame* a = reinterpret_cast<vscmAppStackFrame*>(top);
    vscmSexp v = exprV;
    if (a->evaluated < 0) {
        checkProcedure(v, a->nargs, a->frame.form);
        a->frame.work.sexp = v;
        a->evaluated = 0;
        int type = vscmTypeOf(v);
        a->holding = type >= vscmTypeSubr0 && type <= vscmTypeSubr4;
    } else {
        appendArg(a, v);
    }
    // Plain operands are taken at once, the frame in place; the first
    // other one goes to the loop.
    while (a->evaluated < a->nargs) {
        exprV = elems(a->frame.form)[a->evaluated + 1];
        if (!plainStep()) return 1;
        stepsV++;
        appendArg(a, exprV);
    }
    if (a->holding) return applyHeld(a);
    return vscmEvalStack_Apply(a->frame.work.sexp, a->argHead, 1);
}

/*
 * vscmEvalStack_SaveEnv --
 *     The tail step before a closure's body or another environment takes
 *     over: when a frame lies below the top frame and is not itself an
 *     environment-restoring frame, the top frame becomes one, holding the
 *     current environment; otherwise the top frame is popped (the frame
 *     below restores, or the run ends).  Calls in tail position therefore
 *     keep the stack from growing.
 */
void vscmEvalStack_SaveEnv(int callFrame) {
    vscmStackFrame* below = top->next;
    if (below != nullptr && !isRestoring(below->marker)) {
        top->marker = callFrame ? saveEnvAppMarkerV : saveEnvMarkerV;
        top->env = envV;
        return;
    }
    popFrame();
}

// The handler of both environment markers: the frame's environment comes
// back, the value passes on.
static int hRestoreEnv(int) {
    envV = top->env;
    popFrame();
    return 0;
}

/*
 * vscmEvalStack_Apply --
 *     Applies a procedure for the top frame: a closure's body goes to the
 *     expression register, in its environment extended by the arguments,
 *     after the tail step; any other procedure is called once the top
 *     frame is popped: a subr with the first arguments, an lsubr with the
 *     list, a callback through vscmRunCallback.  "return" leaves its exit
 *     pending.
 * Results:
 *     1 for a closure, 0 with the value in the expression register.
 * Side effects:
 *     Message 4303 for a value that cannot be applied.
 */
int vscmEvalStack_Apply(vscmSexp proc, vscmSexp args, int callFrame) {
    int type = vscmTypeOf(proc);
    if (type == vscmTypeClosure) {
        vscmEvalStack_SaveEnv(callFrame);
        vscmSexp code = proc->b.sexp;
        envV = vscmExtendEnv(args, code->a.sexp, proc->a.sexp);
        exprV = code->b.sexp;
        return 1;
    }
    if (type < vscmTypeSubr0 || (type > vscmTypeLsubr && type != vscmTypeCallback)) {
        errNotApplicable(top->form, proc);
    }
    popFrame();
    if (type == vscmTypeSubr1 && proc->b.fn == returnFnV) {
        vscmSexp value = vscmTypeOf(args) == vscmTypeCons ? args->a.sexp : nullptr;
        vscmReturnValueV = value;
        return pendExit(vscmExReturn, value);
    }
    exprV = vscm_ApplyNative(proc, args);
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Special forms without nested runs
 * ----------------------------------------------------------------------
 */

// "quote" (datum).
static int hQuote(int) {
    formCount(exprV, 1, 1);
    exprV = elems(exprV)[1];
    return 0;
}

// The next element of the walk frame f into the expression register; for
// the last, f is popped first and the answer is 1.
__attribute__((always_inline)) static inline int nextElement(vscmStackFrame* f) {
    vscmSexp x = f->form;
    int i = static_cast<int>(++f->work.word);
    exprV = elems(x)[i];
    if (i != vscmVectorLength(x) - 1) return 0;
    popPlain();
    return 1;
}

/*
 * runLoop --
 *     The steps that follow an "if" whose branch is a sequence ending in an
 *     "if", as a while loop is after its rewriting, taken here in turn
 *     rather than each through the loop: the sequence's frame, its
 *     elements before the last (forms, each as the loop takes it, the
 *     value passing to the frame), then the last in tail position, and
 *     when that is an "if" whose plain test chooses a sequence again, the
 *     same once more.  Counts, source positions, collection points and
 *     checks are those of the loop, in its order.  Anything else (a
 *     symbol or constant element, a form that leaves an expression to
 *     evaluate, a test that is not plain) goes back to the loop in the
 *     state the loop would be in; it goes on from there the general way.
 *     Loops nested in loop bodies nest natively, at most maxLoopLevels
 *     deep.
 * Results:
 *     The handler answer: 1 with an expression for the loop, 0 with a
 *     value or the exit mark.
 */
static int loopLevelsV;
enum { maxLoopLevels = 8 };

// The first entry of an "if" form in the register: its frame pushed and
// its test in the register; a plain test is taken at once (true), any
// other left for the loop (false).
__attribute__((always_inline)) static inline bool enterIf() {
    enterFor(2, 3, 1);
    if (!plainStep()) return false;
    stepsV++;
    return true;
}

// The value of an "if" form's test in the register, its frame on top: the
// frame is popped and the branch chosen goes to the register.  True for
// the first branch.
__attribute__((always_inline)) static inline bool takeBranch() {
    vscmSexp x = top->form;
    popPlain();
    vscmSexp* el = elems(x);
    if (vscmIsFalse(exprV)) {
        exprV = vscmVectorLength(x) == 4 ? el[3] : nullptr;
        return false;
    }
    exprV = el[2];
    return true;
}

struct LoopLevel {
    LoopLevel() { loopLevelsV++; }
    ~LoopLevel() { loopLevelsV--; }
    LoopLevel(const LoopLevel&) = delete;
    LoopLevel& operator=(const LoopLevel&) = delete;
};

// A special form of handler h with at least min elements.
__attribute__((always_inline)) static inline bool isFormOf(vscmSexp x, vscmStackHandler h, int min) {
    if (vscmTypeOf(x) != vscmTypeVector || vscmVectorLength(x) < min) return false;
    vscmSexp head = elems(x)[0];
    return vscmTypeOf(head) == vscmTypeSpecialForm && handlerOf(head) == h;
}

static int runLoop() {
    LoopLevel level;
    for (;;) {
        // The expression register holds the branch chosen.
        betweenSteps();
        vscmSexp x = exprV;
        if (!isFormOf(x, hSequence, 3)) return 1;
        setPosition(x);
        stepsV++;
        vscmEvalCallsV++;
        vscmStackFrame* f = pushFrame(elems(x)[0], x);
        f->work.word = 1;
        exprV = elems(x)[1];
        for (;;) {
            betweenSteps();
            vscmSexp e = exprV;
            if (vscmTypeOf(e) != vscmTypeVector) return 1;
            setPosition(e);
            if (stepForm(e)) return 1;
            if (exprV == EXIT) return 0;
            stepsV++;
            if (nextElement(f)) break;
        }
        // The last element, in tail position.
        betweenSteps();
        x = exprV;
        if (!isFormOf(x, hIf, 1)) return 1;
        setPosition(x);
        stepsV++;
        vscmEvalCallsV++;
        if (!enterIf() || !takeBranch()) return 1;
    }
}

// "if" (test then [else]): the branch in tail position.
static int hIf(int first) {
    if (first && !enterIf()) return 1;
    if (!takeBranch()) return 1;
    return loopLevelsV < maxLoopLevels && isFormOf(exprV, hSequence, 3) ? runLoop() : 1;
}

/*
 * walk --
 *     "sequence", "&&" and "||" (e1 ... en): nil without elements; the
 *     elements in turn (the frame's work word is the index of the one being
 *     evaluated), en in tail position.  "&&" stops at the first false value
 *     and "||" at the first true one, which is then the value.
 */
enum { walkAll, walkAnd, walkOr };

static int walk(int first, int mode) {
    if (first) {
        vscmSexp x = exprV;
        int n = vscmVectorLength(x) - 1;
        if (n == 0) {
            exprV = nullptr;
            return 0;
        }
        if (n > 1) pushFrame(elems(x)[0], x)->work.word = 1;
        exprV = elems(x)[1];
        return 1;
    }
    if (mode != walkAll && vscmIsFalse(exprV) == (mode == walkAnd)) {
        popPlain();
        return 0;
    }
    nextElement(top);
    return 1;
}

static int hSequence(int first) {
    return walk(first, walkAll);
}

static int hAnd(int first) {
    return walk(first, walkAnd);
}

static int hOr(int first) {
    return walk(first, walkOr);
}

// ":=" and "=" (symbol expr): the value of expr, defined or assigned.  A
// plain value is taken at once, with the frame in place for its errors.
__attribute__((always_inline)) static inline int setForm(int first, bool define) {
    // v = string_append(v, ...) as a statement of a sequence (which drops its value) is done at once.
    if (first && !define && top != nullptr && top->marker == vscmPrimV[vscmPrimSequence] && vscm_StrAppendForm(exprV)) {
        int taken = vscm_StrAppendStatement(exprV, envV, nullptr);
        stepsV += taken + (taken != 0);   // the call, its operands and the assignment's own step
        vscmEvalCallsV += taken != 0;
        if (taken != 0) {
            exprV = nullptr;   // the value nothing uses
            return 0;
        }
    }
    if (first) {
        enterFor(2, 2, 2);
        if (!plainStep()) return 1;
    }
    stepsV += first;
    vscmSexp symbol = elems(top->form)[1];
    if (define) {
        vscmDefvar(symbol, exprV, envV);
    } else if (!vscmIsSymbol(symbol) || !vscm_SetvarQuick(symbol, exprV, envV)) {
        vscmSetvar(symbol, exprV, envV);
    }
    popPlain();
    return 0;
}

static int hDefine(int first) {
    return setForm(first, true);
}

static int hAssign(int first) {
    return setForm(first, false);
}

// "declare" (names ...): each defined as nil; nil.  (A hook frame's set
// procedure may collect: the element array stays with the form's copy.)
static int hDeclare(int) {
    int n = vscmVectorLength(exprV);
    vscmSexp* el = elems(exprV);
    for (int i = 1; i < n; i++) vscmDefvar(el[i], nullptr, envV);
    exprV = nullptr;
    return 0;
}

// A sequence form: a vector headed by the key cell of "sequence".
static inline bool isSequence(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeVector && vscmVectorLength(x) > 0 &&
           elems(x)[0] == vscmPrimV[vscmPrimSequence];
}

/*
 * hWhile --
 *     "while" (cond body ...): rewrites its form in place into
 *     (if cond (sequence body... FORM)), FORM being the same form, now the
 *     "if"; the elements of a body that is a sequence are taken into the
 *     new sequence.  The rewritten form is then evaluated: the loop is a
 *     tail call of itself.  The tree keeps the new shape for good.
 */
static int hWhile(int) {
    vscmSexp x = exprV;
    int n = formCount(x, 1, -1);
    vscmSexp* el = elems(x);
    int count = 1;
    for (int i = 2; i <= n; i++) count += isSequence(el[i]) ? vscmVectorLength(el[i]) - 1 : 1;
    vscmSexp seq = vscmVectorCons(count + 1, nullptr, 0);
    seq->file = x->file;
    seq->line = x->line;
    vscmSexp* s = elems(seq);
    int k = 0;
    s[k++] = vscmPrimV[vscmPrimSequence];
    for (int i = 2; i <= n; i++) {
        if (isSequence(el[i])) {
            for (int j = 1; j < vscmVectorLength(el[i]); j++) s[k++] = elems(el[i])[j];
        } else {
            s[k++] = el[i];
        }
    }
    s[k] = x;
    vscmSexp cond = el[1];
    if (n != 2) {
        qxMemFlFree(el, size_t(n + 1) * sizeof(vscmSexp));
        el = static_cast<vscmSexp*>(qxMemFlAlloc(3 * sizeof(vscmSexp), "Kestrelang vector"));
        x->a.ptr = el;
        x->b.word = 3;
    }
    el[0] = vscmPrimV[vscmPrimIf];
    el[1] = cond;
    el[2] = seq;
    vscm_VectorStoresV++;   // a changed tree: what was made of it no longer holds
    return 1;
}

// "break" and "continue": their exits, located at the form.
static int hBreak(int) {
    formCount(exprV, 0, 0);
    return pendExit(vscmExBreak, exprV);
}

static int hContinue(int) {
    formCount(exprV, 0, 0);
    return pendExit(vscmExContinue, exprV);
}

// A list of the elements of a vector; other values are kept.
static vscmSexp listOf(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeVector) return x;
    vscmSexp list = nullptr;
    for (int i = vscmVectorLength(x) - 1; i >= 0; i--) list = vscmCons(elems(x)[i], list);
    return list;
}

// "lambda" (params body): a closure of the environment, at the body's place.
static int hLambda(int) {
    vscmSexp x = exprV;
    formCount(x, 2, 2);
    vscmSexp body = elems(x)[2];
    vscmSexp closure = vscmClosure(envV, vscmCons(listOf(elems(x)[1]), body));
    if (body != nullptr) {
        closure->line = body->line;
        closure->file = body->file;
    }
    exprV = closure;
    return 0;
}

// "address" (symbol): the address of its binding, or of its global value.
static int hAddress(int) {
    vscmSexp x = exprV;
    formCount(x, 1, 1);
    vscmSexp symbol = elems(x)[1];
    if (!vscmIsSymbol(symbol)) vscmErrForm(x, KESTREL_ADDRESS_NOT_SYMBOL, vscm_Text(symbol));
    vscmSexp pair = vscmEnvlookup(symbol, envV);
    exprV = vscmEvalMakeAddress(pair != nullptr ? pair : symbol);
    return 0;
}

/*
 * hEvalq --
 *     "evalq" (field object): the object is evaluated; a closure is then
 *     entered with the unevaluated field as its argument; any other value
 *     is an environment in which the field is evaluated, the caller's
 *     environment coming back through the tail step's frame.
 */
static int hEvalq(int first) {
    if (first) {
        enterFor(2, 2, 2);
        return 1;
    }
    vscmSexp where = exprV;
    vscmSexp field = elems(top->form)[1];
    vscmEvalStack_SaveEnv(0);
    if (vscmTypeOf(where) == vscmTypeClosure) {
        vscmSexp code = where->b.sexp;
        envV = vscmExtendEnv(vscmCons(field, nullptr), code->a.sexp, where->a.sexp);
        exprV = code->b.sexp;
        return 1;
    }
    envV = where;
    exprV = field;
    return 1;
}

/*
 * hPackage --
 *     "package" (exports body): the body runs with a private table frame in
 *     front of a public one (the frame's work word holds the inner
 *     environment); then the exported names move to the public table, the
 *     caller's environment comes back, and the public environment is the
 *     value.
 */
static int hPackage(int first) {
    if (first) {
        vscmSexp x = exprV;
        formCount(x, 2, 2);
        vscmSexp outer = vscmCons(vscmCons(vscmSymTableCons(), nullptr), envV);
        vscmSexp inner = vscmCons(vscmCons(vscmSymTableCons(), nullptr), outer);
        pushFrame(elems(x)[0], x)->work.sexp = inner;
        envV = inner;
        exprV = elems(x)[2];
        return 1;
    }
    vscmStackFrame* f = top;
    vscmSexp inner = f->work.sexp;
    vscmSexp outer = inner->b.sexp;
    vscmSymTableMove(elems(f->form)[1], inner->a.sexp->a.sexp, outer->a.sexp->a.sexp);
    envV = f->env;
    exprV = outer;
    popFrame();
    return 0;
}

/*
 * hApply --
 *     "apply" (procedure-expr args-expr): the procedure, then the argument
 *     list, then the application without a call frame.  The work word is
 *     the exit mark until the procedure is known.
 */
static int hApply(int first) {
    if (first) {
        enterFor(2, 2, 1)->work.sexp = EXIT;
        return 1;
    }
    vscmStackFrame* f = top;
    if (f->work.sexp == EXIT) {
        f->work.sexp = exprV;
        exprV = elems(f->form)[2];
        return 1;
    }
    return vscmEvalStack_Apply(f->work.sexp, exprV, 0);
}

// "current_package" (): the environment register.
static vscmSexp evCurrentPackage() {
    return envV;
}

/*
 * evLoad --
 *     "load" (file [environment]): loads a script file into the
 *     environment, the current one by default.
 * Side effects:
 *     Message 4022 when the file is not a string or a file name; 4201 for
 *     another argument count.
 */
static vscmSexp evLoad(vscmSexp args) {
    int n = 0;
    for (vscmSexp p = args; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp) n++;
    if (n < 1 || n > 2) vscmErr(args, KESTREL_ARG_COUNT, n < 1 ? 1 : 2, "load", n);
    vscmGcVar file(args->a.sexp);
    const qxTypespec* ts = nullptr;
    if (vscmTypeOf(file) == vscmTypeTypespec) ts = static_cast<const qxTypespec*>(file->a.ptr);
    if (ts == nullptr || (ts->base != &qxStringTB && ts->base != &qxFileTB) || file->b.word == 0) {
        vscmErr(file, KESTREL_LOAD_NOT_STRING, vscm_Text(file));
    }
    vscmSexp where = n == 2 ? args->b.sexp->a.sexp : envV;
    if (vscmLoadProcV == nullptr) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "load: no script loader is installed");
    }
    return vscmLoadProcV(reinterpret_cast<const char*>(file->b.word), where);
}

/*
 * ----------------------------------------------------------------------
 * Special forms that run their bodies nested
 * ----------------------------------------------------------------------
 */

// The value an exit of tag leaves to its catch: the return slot's content
// for return (the slot is cleared), nil for break and continue.
static inline vscmSexp exitValue(long tag) {
    if (tag != vscmExReturn) return nullptr;
    vscmSexp v = vscmReturnValueV;
    vscmReturnValueV = nullptr;
    return v;
}

// The exit tag a catch form's key names; 0 for any other key.
static long catchTag(vscmSexp key) {
    if (key == nullptr) return 0;
    return key == vscmPrimV[vscmPrimReturn]     ? vscmExReturn
           : key == vscmPrimV[vscmPrimBreak]    ? vscmExBreak
           : key == vscmPrimV[vscmPrimContinue] ? vscmExContinue
                                                : long(0);
}

/*
 * hCatch --
 *     "catch" (exit-key body): the body runs under a frame of this form in
 *     the same run, so that a "return" or "break" reaches it through the
 *     frames (catchExit) and a recursion through it counts its frames and
 *     grows no native stack.  The body's own value passes on.
 * Side effects:
 *     Message 4324 for a key that is not that of break, continue or return.
 */
static int hCatch(int first) {
    if (!first) {
        popFrame();
        return 0;
    }
    vscmSexp x = exprV;
    formCount(x, 2, 2);
    vscmSexp key = elems(x)[1];
    if (catchTag(key) == 0) vscmErrForm(x, KESTREL_BAD_EXIT_KEY, vscm_Text(key));
    pushFrame(elems(x)[0], x);
    exprV = elems(x)[2];
    return 1;
}

// The newest catch frame of the exit tag among the frames of this run.
static vscmStackFrame* catchFrameOf(long tag) {
    vscmStackFrame* f = top;
    while (f != nullptr && !(handlerOf(f->marker) == hCatch && catchTag(elems(f->form)[1]) == tag)) {
        f = f->next;
    }
    return f;
}

/*
 * catchExit --
 *     The pending exit meets the frames of this run: when a catch frame of
 *     its tag is among them, the frames above it and the frame itself are
 *     popped, its environment comes back and the exit's value (that of
 *     return, else nil) goes to the expression register.
 * Results:
 *     1 when caught; 0, with nothing popped, when the exit leaves the run.
 */
static int catchExit() {
    vscmStackFrame* f = catchFrameOf(exitTag);
    if (f == nullptr) return 0;
    while (top != f) popFrame();
    envV = f->env;
    popFrame();
    exprV = exitValue(exitTag);
    clearExit();
    return 1;
}

// Runs a handler or a cleanup nested, vscmErrObjectV and vscmErrTagV
// holding the caught exception (vscm_EvalRunHandler).
static vscmSexp runHandler(vscmSexp handler, qxErr* caught, long tag) {
    return vscm_EvalRunHandler(runNested, EXIT, handler, envV, caught, tag);
}

/*
 * hCatchexc --
 *     "catchexc" (spec body handler): the spec is evaluated in a frame;
 *     then the body runs nested in a frame catching failures.  A failure
 *     the spec names runs the handler (runHandler), whose value is the
 *     value; any other is thrown on unchanged.
 * Side effects:
 *     Message 4006 for a spec that is neither a symbol, a list nor FAILURE.
 */
static int hCatchexc(int first) {
    if (first) {
        enterFor(3, 3, 1);
        return 1;
    }
    vscmGcVar spec(exprV);
    int type = vscmTypeOf(spec);
    if (type != vscmTypeSymbol && type != vscmTypeCons && spec != nullptr &&
        (vscmFailureV == nullptr || spec != vscmFailureV)) {
        vscmErrForm(elems(top->form)[1], KESTREL_BAD_EXCEPTION_SPEC, vscm_Text(spec));
    }
    vscmSexp v = nullptr;
    qxErr* caught = nullptr;
    long tag = 0;
    qxExTry(qxExFailed, [&] { v = runNested(elems(top->form)[2], envV); }, [&] {
        caught = qxExErrV;
        tag = qxExTagV;
        qxExErrV = nullptr;
    });
    if (tag != 0) {
        if (!vscm_EvalListMatches(spec, caught)) qxExThrow(tag, caught);
        // The frame, relocated by any collection, still holds the form.
        v = runHandler(elems(top->form)[3], caught, tag);
        if (v != EXIT) qxErrDestroy(caught);
    }
    popFrame();
    exprV = v;
    return 0;
}

/*
 * hUnwind --
 *     "unwind" (body cleanup): the body runs nested in a frame catching
 *     every tag but the pre-condition and the exits.  Normally the cleanup
 *     follows in tail position; after an exception it runs nested
 *     (runHandler) and the exception is thrown on.  Exits pass without the
 *     cleanup.  The nested runs give the form back in the expression
 *     register, relocated.
 */
static int hUnwind(int) {
    formCount(exprV, 2, 2);
    vscmSexp v = nullptr;
    qxErr* caught = nullptr;
    long tag = 0;
    qxExTry(VSCM_EX_ANY, [&] { v = runNested(elems(exprV)[1], envV); }, [&] {
        caught = qxExErrV;
        tag = qxExTagV;
        qxExErrV = nullptr;
    });
    if (tag == 0) {
        if (v == EXIT) {
            exprV = EXIT;
            return 0;
        }
        exprV = elems(exprV)[2];
        return 1;
    }
    if (runHandler(elems(exprV)[2], caught, tag) == EXIT) {
        exprV = EXIT;
        return 0;
    }
    qxExThrow(tag, caught);
}

/*
 * ----------------------------------------------------------------------
 * Runs
 * ----------------------------------------------------------------------
 */

/*
 * Entries of runs that ended, each still in its link of the saved stacks'
 * list, kept for the next runs (a run from native code, as every callback
 * of string_loop is, would otherwise make a stack cell and three pairs),
 * up to maxSpare of them.  Their stack cells name no variable and their
 * registers hold nothing.
 */
static vscmSexp spareV;
static int spareCountV;
enum { maxSpare = 64 };

/*
 * endRun --
 *     The end of a run, however it ends: its frames are freed, the
 *     registers come back from its saved-stack entry (relocated by any
 *     collection meanwhile), the outer stack is current again and the entry
 *     is dropped.
 */
static void endRun(vscmStackFrame* const* outerTop) {
    while (top != nullptr) popFrame();
    vscmSexp link = vscmEvalStackSavedV->b.sexp;
    vscmSexp entry = link->a.sexp;
    vscmSexp registers = entry->b.sexp;
    exprV = registers->a.sexp;
    envV = registers->b.sexp;
    entry->a.sexp->b.word = 0;   // the stack cell outlives the variable it named
    vscm_GcWrite(vscmEvalStackSavedV);
    vscmEvalStackSavedV->b.sexp = link->b.sexp;
    top = *outerTop;
    runsV--;
    if (spareCountV < maxSpare) {
        // Kept for the next run, holding nothing.
        registers->a.sexp = nullptr;
        registers->b.sexp = nullptr;
        vscm_GcWrite(link);
        link->b.sexp = spareV;
        spareV = link;
        spareCountV++;
    }
}

static inline bool isExitTag(long tag) {
    return tag == vscmExReturn || tag == vscmExBreak || tag == vscmExContinue;
}

/*
 * runNested --
 *     A run of its own for an expression: the current stack is saved (an
 *     entry (stack-cell . (expression . environment)) behind the first
 *     entry of the saved stacks, the stack cell naming the variable that
 *     keeps the outer top), an empty stack starts, and the loop runs in a
 *     frame catching every tag.
 * Results:
 *     The value, or the exit mark with the exit pending.
 * Side effects:
 *     Message 4321 when the native stack nears its end (runs nest natively
 *     through "catch", "catchexc", "unwind" and native callers).
 */
static vscmSexp runNested(vscmSexp x, vscmSexp env) {
    if (__builtin_expect(static_cast<char*>(__builtin_frame_address(0)) < vscmEvalStackLimitV, 0)) {
        vscmErrForm(x, KESTREL_MAX_STACK);
    }
    vscmStackFrame* outerTop = top;
    if (spareV != nullptr) {
        vscmSexp link = spareV;
        spareV = link->b.sexp;
        spareCountV--;
        vscmSexp entry = link->a.sexp;
        entry->a.sexp->b.word = reinterpret_cast<qxWord>(&outerTop);
        vscm_GcWrite(entry->b.sexp);
        entry->b.sexp->a.sexp = exprV;
        entry->b.sexp->b.sexp = envV;
        vscm_GcWrite(link);
        link->b.sexp = vscmEvalStackSavedV->b.sexp;
        vscm_GcWrite(vscmEvalStackSavedV);
        vscmEvalStackSavedV->b.sexp = link;
    } else {
        vscmSexp cell = vscm_TypespecMake(vscmStackVT, reinterpret_cast<qxWord>(&outerTop));
        vscmSexp entry = vscmCons(cell, vscmCons(exprV, envV));
        vscm_GcWrite(vscmEvalStackSavedV);
        vscmEvalStackSavedV->b.sexp = vscmCons(entry, vscmEvalStackSavedV->b.sexp);
    }
    top = nullptr;
    exprV = x;
    envV = env;
    runsV++;
    vscmSexp v = nullptr;
    for (bool again = true; again;) {
        again = false;
        qxExTry(qxExAll, [&] { v = vscmEvalStackLoop(); }, [&] {
            // A failure that names no place gets the current frame's, as
            // vscmErr gives it.
            vscm_ErrLocate(top != nullptr ? top->form : exprV);
            // An exit thrown by native code called in this run (a callback,
            // the other evaluator) goes on to a catch frame of the run as a
            // pending exit, and the loop goes on from there.
            if (isExitTag(qxExTagV) && catchFrameOf(qxExTagV) != nullptr) {
                exitTag = qxExTagV;
                exitAt = nullptr;
                qxExDispose();
                qxExTagV = 0;
                exprV = EXIT;
                again = true;
                return;
            }
            endRun(&outerTop);
            qxExThrow(qxExTagV, qxExErrV);
        });
    }
    endRun(&outerTop);
    return v;
}

/*
 * vscmEvalStackRun --
 *     The entry for native callers: a nested run whose pending exit, if
 *     any, is thrown.
 */
vscmSexp vscmEvalStackRun(vscmSexp x, vscmSexp env) {
    vscmSexp v = runNested(x, env);
    if (__builtin_expect(v == EXIT, 0)) {
        long tag = exitTag;
        vscmSexp at = exitAt;
        clearExit();
        vscmEvalThrowExit(tag, at);
    }
    return v;
}

/*
 * ----------------------------------------------------------------------
 * Saved stacks: the collector hook and the debugger's lists
 * ----------------------------------------------------------------------
 */

// The top of the stack a stack cell names (null once its run ended).
static inline vscmStackFrame* stackOf(vscmSexp cell) {
    vscmStackFrame* const* address = reinterpret_cast<vscmStackFrame* const*>(cell->b.word);
    return address != nullptr ? *address : nullptr;
}

/*
 * stackHook --
 *     The collector hook of the stack typespec: relocates, for every frame
 *     of the stack, the form and environment words, the work word of
 *     "apply" and "package" frames, and the procedure and argument words of
 *     call frames.  Marker cells are static.
 */
static void stackHook(qxWord datum, qxTypespec*, vscmGcRelocateProc relocate) {
    vscmStackFrame* const* address = reinterpret_cast<vscmStackFrame* const*>(datum);
    if (address == nullptr) return;
    for (vscmStackFrame* f = *address; f != nullptr; f = f->next) {
        relocate(&f->form);
        relocate(&f->env);
        if (isAppMarker(f->marker)) {
            vscmAppStackFrame* a = reinterpret_cast<vscmAppStackFrame*>(f);
            relocate(&f->work.sexp);
            relocate(&a->argHead);
            relocate(&a->argTail);
            if (a->holding) {
                for (int i = 0; i < a->evaluated; i++) relocate(&a->held[i]);
            }
        } else if (handlerOf(f->marker) == hApply || handlerOf(f->marker) == hPackage) {
            relocate(&f->work.sexp);
        }
    }
}

// Appends x to the list ending at *tail (the head in *head).
static inline void append(vscmSexp* head, vscmSexp* tail, vscmSexp x) {
    vscmSexp cell = vscmCons(x, nullptr);
    if (*tail == nullptr) {
        *head = cell;
    } else {
        vscm_GcWrite(*tail);
        (*tail)->b.sexp = cell;
    }
    *tail = cell;
}

// The list of a frame: (form environment), and for a call frame also the
// procedure and the head and tail of its arguments (a list made of the
// arguments a frame holds).
static vscmSexp frameList(vscmStackFrame* f) {
    vscmSexp rest = nullptr;
    if (isAppMarker(f->marker)) {
        vscmAppStackFrame* a = reinterpret_cast<vscmAppStackFrame*>(f);
        vscmSexp head = a->argHead, tail = a->argTail;
        if (a->holding) {
            for (int i = 0; i < a->evaluated; i++) append(&head, &tail, a->held[i]);
        }
        rest = vscmCons(f->work.sexp, vscmCons(head, vscmCons(tail, nullptr)));
    }
    return vscmCons(f->form, vscmCons(f->env, rest));
}

// Whether the debugger and the backtrace show a frame: the frame of a
// "catch" only waits for an exit, and the form it holds is the whole body
// of a procedure, so it is left out.
static inline bool shown(vscmStackFrame* f) {
    return handlerOf(f->marker) != hCatch;
}

/*
 * vscmEvalStack_StackList --
 *     The debugger's copy of the saved stacks: one list per entry, in the
 *     order of the entries (the current run's stack first, then the stacks
 *     of the runs it is nested in, innermost first), each the list of its
 *     frames from the top, the frames of "catch" left out.
 * Results:
 *     The new list.
 */
vscmSexp vscmEvalStack_StackList(vscmSexp savedStacks) {
    vscmSexp stacks = nullptr, stacksTail = nullptr;
    for (vscmSexp e = savedStacks; vscmTypeOf(e) == vscmTypeCons; e = e->b.sexp) {
        vscmSexp frames = nullptr, framesTail = nullptr;
        for (vscmStackFrame* f = stackOf(e->a.sexp->a.sexp); f != nullptr; f = f->next) {
            if (shown(f)) append(&frames, &framesTail, frameList(f));
        }
        append(&stacks, &stacksTail, frames);
    }
    return stacks;
}

int vscmEvalStack_SaveForDebugger() {
    if (vscmEvalRecursiveV) return 0;
    vscmDbgStateV = vscmEvalStack_StackList(vscmEvalStackSavedV);
    return 1;
}

/*
 * vscmEvalStack_SourceLine --
 *     The text of a line of a file, read 512 bytes at a time (a longer
 *     line gives its first 511 bytes), trimmed.
 * Results:
 *     The text, inside buffer; null when the file cannot be read, has no
 *     such line or the line is blank.
 */
const char* vscmEvalStack_SourceLine(const char* path, int line, char* buffer) {
    buffer[0] = '\0';
    FILE* file = fopen(path, "r");
    if (file == nullptr) return nullptr;
    int at = 1;
    bool lineStart = true;
    while (fgets(buffer, 512, file) != nullptr) {
        if (at == line && lineStart) break;
        lineStart = strchr(buffer, '\n') != nullptr;
        if (lineStart) at++;
        buffer[0] = '\0';
    }
    fclose(file);
    const char* text = qxStrTrim(buffer);
    return text[0] != '\0' ? text : nullptr;
}

/*
 * vscmEvalStack_Backtrace --
 *     Writes one line per frame of the current stack, from the top, to
 *     standard error: for a form with a source position, message 4315 with
 *     the directory and the name of the file, the line and the text of that
 *     line; otherwise (or when the line cannot be read) message 4316 with
 *     the printed form.
 */
void vscmEvalStack_Backtrace() {
    for (vscmStackFrame* f = top; f != nullptr; f = f->next) {
        if (!shown(f)) continue;
        const char* file;
        int line;
        char dir[256], name[256], buffer[512];
        const char* text = nullptr;
        if (vscmEvalHasGoodInfo(f->form, &file, &line) && vsParse2(file, nullptr, dir, name) == 0) {
            text = vscmEvalStack_SourceLine(file, line, buffer);
        }
        qxErr* message;
        if (text != nullptr) {
            message = qxErrBuild(nullptr, VSCM_MSG_FILE, KESTREL_BACKTRACE_LINE, dir, name, line, text);
        } else {
            message = qxErrBuild(nullptr, VSCM_MSG_FILE, KESTREL_BACKTRACE_FORM, vscmSexpToString(f->form));
        }
        fprintf(stderr, "%s\n", qxErrText(message));
        qxErrDestroy(message);
    }
    fflush(stderr);
}

/*
 * ----------------------------------------------------------------------
 * The evaluation interface's operations, and start-up
 * ----------------------------------------------------------------------
 */

static int activeRuns() {
    return runsV;
}

// Frames left behind by an abandoned evaluation: none while a run is in
// progress, since every run frees its own.
static void discard() {
    if (runsV != 0) return;
    while (top != nullptr) popFrame();
    exprV = nullptr;
    envV = nullptr;
    clearExit();
}

static vscmSexp currentExpression() {
    return top != nullptr ? top->form : exprV;
}

static vscmSexp stackList() {
    return vscmEvalStack_StackList(vscmEvalStackSavedV);
}

static const vscmFlatOps stackEvalOps = {vscmEvalStackRun, activeRuns,   discard,
                                         currentExpression, stackList, vscmEvalStack_Backtrace};

/*
 * vscmEvalStackInit --
 *     Makes the cells of this evaluator, each bound globally to its name
 *     (until the first switch binds the names of the recursive evaluator's
 *     cells to those) and paired in the second switch list with its key cell (the markers, "load" and "current_package"
 *     with none; "return" is the recursive evaluator's cell), the first
 *     saved stack (the cell of the global top), the roots and the collector
 *     hook, and installs the evaluator's operations.
 */
void vscmEvalStackInit() {
    static const struct {
        int slot;                   // key slot, or -1
        const char* name;
        vscmStackHandler fn;
    } forms[] = {
        {vscmPrimAddress, "address", hAddress},
        {vscmPrimAnd, "&&", hAnd},
        {vscmPrimApply, "apply", hApply},
        {vscmPrimBreak, "break", hBreak},
        {vscmPrimCatch, "catch", hCatch},
        {vscmPrimCatchexc, "catchexc", hCatchexc},
        {vscmPrimContinue, "continue", hContinue},
        {vscmPrimDeclare, "declare", hDeclare},
        {vscmPrimDefine, ":=", hDefine},
        {vscmPrimEvalq, "evalq", hEvalq},
        {vscmPrimIf, "if", hIf},
        {vscmPrimLambda, "lambda", hLambda},
        {vscmPrimOr, "||", hOr},
        {vscmPrimPackage, "package", hPackage},
        {vscmPrimQuote, "quote", hQuote},
        {vscmPrimSequence, "sequence", hSequence},
        {vscmPrimAssign, "=", hAssign},
        {vscmPrimUnwind, "unwind", hUnwind},
        {vscmPrimWhile, "while", hWhile},
        {-1, "*internal-save-env*", hRestoreEnv},
        {-1, "*save-env-application*", hRestoreEnv},
        {-1, "*application*", hApplication},
    };
    for (const auto& f : forms) {
        vscmSexp cell = vscmInitSubr(f.name, vscmTypeSpecialForm, vscmFnOf(f.fn));
        vscmEvalAddSwitch(1, f.slot >= 0 ? vscmPrimV[f.slot] : nullptr, cell);
        if (f.fn == hApplication) appMarkerV = cell;
        if (f.fn == hRestoreEnv) {
            if (strcmp(f.name, "*internal-save-env*") == 0) {
                saveEnvMarkerV = cell;
            } else {
                saveEnvAppMarkerV = cell;
            }
        }
    }
    vscmSexp ret = vscmSymbolValue(vscmStaticStringToSymbol("return"));
    if (vscmTypeOf(ret) != vscmTypeSubr1) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError,
                   "vscmEvalStackInit: the recursive evaluator's return is missing");
    }
    returnFnV = ret->b.fn;
    vscmEvalAddSwitch(1, vscmPrimV[vscmPrimReturn], ret);
    vscmEvalAddSwitch(1, nullptr, vscmInitSubr("load", vscmTypeLsubr, vscmFnOf(evLoad)));
    vscmEvalAddSwitch(1, nullptr, vscmInitSubr("current_package", vscmTypeSubr0, vscmFnOf(evCurrentPackage)));

    top = nullptr;
    framesV = 0;
    exprV = nullptr;
    envV = nullptr;
    stepsV = 0;
    runsV = 0;
    clearExit();
    vscmSexp global = vscm_TypespecMake(vscmStackVT, reinterpret_cast<qxWord>(&vscmEvalStackTopV));
    vscmEvalStackSavedV = vscmCons(vscmCons(global, vscmCons(nullptr, nullptr)), nullptr);
    vscmGcSave(&vscmEvalStackSavedV);
    vscmGcSave(&exprV);
    vscmGcSave(&envV);
    vscmGcSave(&exitAt);
    spareV = nullptr;
    spareCountV = 0;
    vscmGcSave(&spareV);
    vscmGcSave(&vscmReturnValueV);
    vscmMemGcHook(vscmStackVT, stackHook);
    vscmFlatOpsV = &stackEvalOps;
}
