// vscmEval.cc -- the evaluation interface: protected and unprotected
// evaluation, application, script errors located at cells, the switch
// between the two evaluators, the interpreter's preferences, and the
// evaluator's builtins.

#include "vscmEval.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEvalRec.h"
#include "vscmEvalStack.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxPref.h"
#include "qxStrBuf.h"
#include "vsPath.h"
#include "vsTimer.h"

#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>

qxErr* vscmErrObjectV;
long vscmErrTagV;
vscmSexp vscmDbgStateV;
vscmSexp vscmFailureV;
vscmSexp vscmLastResultV;
int vscmEvalRecursiveV = 1;
vscmSexp vscm_LastThrownV;
const vscmFlatOps* vscmFlatOpsV;
vscmSexp (*vscmParseLineProcV)(const char* text, vscmSexp env);
vscmSexp (*vscmLoadProcV)(const char* file, vscmSexp env);
vscmSexp (*vscmIndexOverloadProcV)(const char* op, vscmSexp object, vscmSexp index, vscmSexp value);

static int noInterrupt() {
    return 0;
}

vscmInterruptProc vscm_InterruptProcV = noInterrupt;

// A switch was asked for.
static int switchRequested;

/*
 * ----------------------------------------------------------------------
 * Preferences
 * ----------------------------------------------------------------------
 */

// The preferences of "kestrel" that the collector does not keep, with
// their defaults (value words; texts are static strings).
static struct {
    const char* name;
    qxWord value;
} evalPrefs[] = {
    {"stdout", 0},
    {"load_file", reinterpret_cast<qxWord>("")},
    {"load_tms_file", reinterpret_cast<qxWord>("")},
    {"outbuf", 512},
    {"flat_eval", 0},
    {"max_stack", 30000},
    {"state", 0},
    {"read_state", reinterpret_cast<qxWord>("")},
    {"debug", 0},
};

// The "kestrel" database, or null (start-up makes it).  The registry is
// keyed by lower-case tool names and the name is one already.
static qxPrefDB* kestrelDatabase() {
    if (qxPref_RegistryV == nullptr) return nullptr;
    return reinterpret_cast<qxPrefDB*>(qxSymFetch(qxPref_RegistryV, VSCM_MSG_FILE));
}

// The "kestrel" database when it holds the option.
static qxPrefDB* prefDatabase(const char* name) {
    qxPrefDB* db = kestrelDatabase();
    return db != nullptr && qxPref_Find(db, name) != nullptr ? db : nullptr;
}

/*
 * vscm_PrefFind --
 *     The value of an option of the "kestrel" preference database.
 * Results:
 *     1 and the value word when the database exists and has the option,
 *     else 0.
 */
int vscm_PrefFind(const char* name, qxWord* value) {
    qxPrefDB* db = prefDatabase(name);
    if (db == nullptr) return 0;
    *value = qxPrefVal(db, name);
    return 1;
}

/*
 * vscmGetPrefVal --
 *     The value word of a preference of the tool "kestrel": from its
 *     database, else the default (or the value a call gave).
 * Results:
 *     The value; 0 for a name that is no preference of the interpreter.
 */
qxWord vscmGetPrefVal(const char* name) {
    for (const auto& p : evalPrefs) {
        if (strcmp(p.name, name) != 0) continue;
        // The option is found once: the name is one of the lower-case
        // names above, so it is the one the database's lookup would find.
        qxPrefDB* db = kestrelDatabase();
        const qxPrefOption* option = db != nullptr ? qxPref_Find(db, p.name) : nullptr;
        return option != nullptr ? option->curValue : p.value;
    }
    return vscm_GcPref(name);
}

/*
 * vscmChangePreference --
 *     Sets a preference of the tool "kestrel" to the value word at value:
 *     in its database when that has the option, else in place of the
 *     default (a text is kept, not copied).
 */
void vscmChangePreference(const char* name, const qxWord* value) {
    if (qxPrefDB* db = prefDatabase(name)) {
        qxPrefSetval(db, name, value);
        return;
    }
    for (auto& p : evalPrefs) {
        if (strcmp(p.name, name) != 0) continue;
        p.value = *value;
        return;
    }
    vscm_GcPrefSet(name, *value);
}

qxMsgFileHandle* vscmMsgFile() {
    return qxMsgFileNamed(VSCM_MSG_FILE);
}

/*
 * ----------------------------------------------------------------------
 * Errors
 * ----------------------------------------------------------------------
 */

/*
 * vscmEvalHasGoodInfo --
 *     The source position of a cell.
 * Results:
 *     1, with the file name and line, when the cell is not nil and has a
 *     file name; else 0.
 */
int vscmEvalHasGoodInfo(vscmSexp cell, const char** file, int* line) {
    const char* name = vscmSexpFilename(cell);
    if (name == nullptr) return 0;
    *file = name;
    *line = cell->line;
    return 1;
}

// The location text of a source position, the file made relative to the
// current directory; in the shared location buffer.
static const char* locationOf(const char* file, int line) {
    char relative[256];
    if (vsRelPath2(file, relative) == 0) file = relative;
    return qxErrLocationLine(file, line);
}

static inline bool flatActive() {
    return !vscmEvalRecursiveV && vscmFlatOpsV != nullptr;
}

// The place the frame-stack evaluator is at: the file and line of the
// expression it last took (or of the call it applies), when they name a
// file.
static bool flatPosition(const char** file, int* line) {
    const char* name = vscmFilenameText(vscmFilenameV);
    if (name == nullptr) return false;
    *file = name;
    *line = vscmLineNumberV;
    return true;
}

// Whether an evaluation runs, whose forms give a failure passing through
// them their place: the recursive evaluator's as the failure leaves them
// (vscm_ErrLocate), the frame-stack evaluator's at once (flatPosition).
static bool evaluating() {
    return vscmEvalDepthV > 0 || (flatActive() && vscmFlatOpsV->activeFrames() > 0);
}

// The error whose location is a value's, raised while the recursive
// evaluator runs, and that location: the first form with a place that the
// failure leaves replaces it (vscm_ErrLocate).
static qxErr* valuePlacedV;
static const char* valuePlaceV;

/*
 * vscmErrArgs --
 *     Raises a numbered message of "kestrel" as an ordinary failure (tag
 *     0x2), located at the cell's file and line when it has a file name;
 *     otherwise, while the frame-stack evaluator runs, at the expression
 *     of its current frame.  Under the frame-stack evaluator the pending
 *     stacks are saved for the debugger with the error's text in front.
 *     The place of a value (a literal's line, or where the value was made)
 *     is not that of the form that failed on it: while an evaluation runs
 *     it gives way to the form, the frame-stack evaluator's current one at
 *     once, the first one the failure leaves under the recursive evaluator
 *     (vscm_ErrLocate), and serves only when no form has a place.
 * Side effects:
 *     Never returns; interrupts are off until the next evaluation starts.
 *     While vscmErrjmpOkV is clear (an error while an error is built, or a
 *     collection runs) the failure is message 4309 with the message
 *     appended.
 */
void vscmErrArgs(vscmSexp at,              // cell whose source position locates the error, or nil
                 int kind,                 // vscmErrAtValue or vscmErrAtForm: what the cell is
                 int number,               // message number of "kestrel"
                 const qxMsgArgs* kinds,   // kinds of the arguments
                 ...)                      // the arguments
{
    va_list args;
    va_start(args, kinds);
    valuePlacedV = nullptr;
    bool yields = kind == vscmErrAtValue && evaluating();
    vscmNointerruptV = 1;
    const char* file = nullptr;
    int line = 0;
    if (!vscmErrjmpOkV) {
        const char* location = vscmEvalHasGoodInfo(at, &file, &line) ? locationOf(file, line) : nullptr;
        qxErr* inner = qxErrBuildArgsVa(location, VSCM_MSG_FILE, number, kinds, args);
        va_end(args);
        qxErr* outer = qxErrBuild(nullptr, VSCM_MSG_FILE, KESTREL_ERROR_IN_ERROR);
        qxExThrow(qxExFailed, qxErrAppend(outer, inner));
    }
    vscmErrjmpOkV = 0;
    qxErr* error = nullptr;
    // A failure while the error is built (no message file ...) goes on as
    // it is, and errors are raised normally again afterwards.
    qxExTry(qxExAll, [&] {
        bool flat = flatActive();
        bool located = !(yields && flat) && vscmEvalHasGoodInfo(at, &file, &line);
        if (!located && flat) {
            located = vscmEvalHasGoodInfo(vscmFlatOpsV->currentExpression(), &file, &line) ||
                      flatPosition(&file, &line);
        }
        if (!located && yields && flat) located = vscmEvalHasGoodInfo(at, &file, &line);
        std::string location = located ? locationOf(file, line) : "";
        bool saved = false;
        if (flatActive()) {
            vscmDbgStateV = vscmFlatOpsV->stackList();
            saved = true;
        }
        error = qxErrBuildArgsVa(located ? location.c_str() : nullptr, VSCM_MSG_FILE, number, kinds, args);
        if (yields && !flat && located) {
            valuePlacedV = error;
            valuePlaceV = error->location;
        }
        if (flatActive() && vscmGetPrefVal("verbose") != 0) vscmFlatOpsV->backtrace();
        if (saved) {
            qxWord copy = reinterpret_cast<qxWord>(qxStrCpy(qxErrText(error)));
            vscmSexp text = vscm_TypespecMake(qxStringVT, copy);
            text->file = located ? vscmMemStoreFilename(file) : 0;
            text->line = located ? static_cast<uint16_t>(line < 0 ? 0 : line > 0xFFFF ? 0xFFFF : line) : 0;
            vscmDbgStateV = vscmCons(text, vscmDbgStateV);
        }
    }, [&] {
        va_end(args);
        vscmErrjmpOkV = 1;
        qxErrDestroy(error);
        qxExThrow(qxExTagV, qxExErrV);
    });
    va_end(args);
    vscmErrjmpOkV = 1;
    qxExThrow(qxExFailed, error);
}

/*
 * vscm_ErrLocate --
 *     Gives a failure in flight that names no place the source position
 *     of the form whose evaluation it leaves, the way vscmErr locates at a
 *     cell; called by the evaluators as the failure passes through them,
 *     innermost first, so the first form with a file name wins; it wins
 *     over the place of a value too (see vscmErrArgs).
 *     Under the frame-stack evaluator a form without a file name gives
 *     way to the place the evaluator is at, as in vscmErr.
 *     A Status or a Note is a message for the user (a status line shows
 *     it), not a fault of the script, and keeps no place.
 * Side effects:
 *     Sets the location of the pending error when it is a failure (tag
 *     0x2) without one, or with a value's, and a place is known.
 */
void vscm_ErrLocate(vscmSexp form) {     // the form being evaluated
    qxErr* error = qxExErrV;
    if (qxExTagV != qxExFailed || error == nullptr) return;
    bool valuePlaced = error == valuePlacedV && error->location == valuePlaceV;
    if (error->location != nullptr && !valuePlaced) return;
    if (error->tool != nullptr && strcmp(error->tool, QX_ERR_USER_FORMATTED) == 0) return;
    if (error->severity == qxErrSevStatus || error->severity == qxErrSevNote) return;
    const char* file;
    int line;
    if (!vscmEvalHasGoodInfo(form, &file, &line) && !(flatActive() && flatPosition(&file, &line))) return;
    if (valuePlaced) qxStrFree(error->location);
    valuePlacedV = nullptr;
    error->location = qxStrCpy(locationOf(file, line));
}

// Gives the error of an exit that escaped every catch the text of its
// message: exits travel with their number and location only.
static void formatExit(qxErr* error) {
    if (error == nullptr || error->text != nullptr) return;
    qxErr* built = qxErrBuild(error->location, VSCM_MSG_FILE, error->number);
    char* text = built->text;
    built->text = error->text;
    error->text = text;
    error->severity = built->severity;
    qxErrDestroy(built);
}

/*
 * ----------------------------------------------------------------------
 * The evaluator switch
 * ----------------------------------------------------------------------
 */

// A pair of a switch list ("Eval Proc Pair"): the key cell (nil for forms
// without one) takes the type and words of the implementation cell.
typedef struct EvalProcPair {
    vscmSexp key;
    vscmSexp impl;
    struct EvalProcPair* next;
} EvalProcPair;

static EvalProcPair* switchLists[2];

/*
 * vscmEvalAddSwitch --
 *     Appends (key, implementation) to switch list 0 (recursive evaluator)
 *     or 1 (frame-stack evaluator).
 */
void vscmEvalAddSwitch(int list, vscmSexp key, vscmSexp impl) {
    EvalProcPair* pair = static_cast<EvalProcPair*>(qxMemFlAlloc(sizeof(EvalProcPair), "Eval Proc Pair"));
    pair->key = key;
    pair->impl = impl;
    pair->next = nullptr;
    EvalProcPair** end = &switchLists[list != 0];
    while (*end != nullptr) end = &(*end)->next;
    *end = pair;
}

// Makes the evaluator of a list active: every key cell takes its
// implementation's type and words, every global of an implementation's
// name is set to it.
static void applySwitch(int list) {
    for (EvalProcPair* p = switchLists[list]; p != nullptr; p = p->next) {
        if (p->key != nullptr) {
            p->key->type = p->impl->type;
            p->key->a = p->impl->a;
            p->key->b = p->impl->b;
        }
        vscmSetvar(vscmStaticStringToSymbol(p->impl->a.name), p->impl, nullptr);
    }
    vscmEvalRecursiveV = list == 0;
}

// Serves a requested switch when collections are allowed and no frame of
// the frame-stack evaluator is active.
static inline void serveSwitch() {
    if (__builtin_expect(!switchRequested, 1) || !vscmSafeToGcV || vscmFlatOpsV == nullptr) return;
    if (vscmFlatOpsV->activeFrames() != 0) return;
    applySwitch(vscmEvalRecursiveV ? 1 : 0);
    vscmLastResultV = nullptr;
    switchRequested = 0;
}

/*
 * vscmFlatEval --
 *     "flat_eval" and "debug" (flag): asks for the frame-stack evaluator
 *     (true flag) or the recursive one (false flag).
 * Results:
 *     TRUE when the frame-stack evaluator was active before the call.
 * Side effects:
 *     The switch waits for the start of the next evaluation or application
 *     that runs while collections are allowed.
 */
vscmSexp vscmFlatEval(vscmSexp flag) {
    int wantFlat = vscmBool2Int(flag) != 0;
    int flat = !vscmEvalRecursiveV;
    switchRequested = wantFlat != flat;
    return vscmBool(flat);
}

/*
 * ----------------------------------------------------------------------
 * Evaluation and application
 * ----------------------------------------------------------------------
 */

// Runs an evaluation with the active evaluator's entry.
static inline vscmSexp runActive(vscmSexp x, vscmSexp env) {
    return flatActive() ? vscmFlatOpsV->run(x, env) : vscmEvalRecRun(x, env);
}

// Seconds of a monotonic clock, to the hundredth.
static double hundredths() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec / 10000000) / 100.0;
}

/*
 * vscmUnprotectedEval --
 *     Evaluates an expression with the active evaluator; exceptions pass.
 * Results:
 *     The value, relocated by the collection that may end the evaluation.
 * Side effects:
 *     Serves a requested switch first; with "verbose" on writes message
 *     4308 (seconds, cells allocated, calls); ends at a permitted
 *     collection point (every time while "gc_status" is on).
 */
vscmSexp vscmUnprotectedEval(vscmSexp x, vscmSexp env) {
    bool verbose = vscmGetPrefVal("verbose") != 0;
    vscmErrjmpOkV = 1;
    vscmNointerruptV = 0;
    long cellsBefore = 0;
    double start = 0.0;
    if (verbose) {
        cellsBefore = vscmMemUsed();
        vscmCumulativeGcCountV = 0;
        start = hundredths();
    }
    vscmEvalCallsV = 0;
    serveSwitch();
    vscmLastResultV = runActive(x, env);
    if (verbose) {
        long cells = vscmCumulativeGcCountV + vscmMemUsed() - cellsBefore;
        vscm_Note(KESTREL_TIMING, hundredths() - start, cells, vscmEvalCallsV);
    }
    vscmEvalCallsV = 0;
    if (vscmGcStatusFlagV) {
        vscmGc(1);
    } else {
        vscmMaybeGc(0);
    }
    return vscmLastResultV;
}

/*
 * vscmEval --
 *     Evaluates an expression protected: any failure, and a break,
 *     continue or return that escaped every catch, reaches the caller as
 *     an ordinary failure (tag 0x2).
 * Results:
 *     The value (no longer a root: the caller protects it).
 * Side effects:
 *     On a failure: the frame-stack evaluator's pending frames and any
 *     switch request are dropped and the heap is collected.  Other tags
 *     (pre-condition, faults, user exceptions) pass unchanged.
 */
vscmSexp vscmEval(vscmSexp x, vscmSexp env) {
    // A top-level evaluation starts from depth 0; a nested one keeps
    // counting, so that recursion through native code meets "max_stack".
    if (vscmSafeToGcV) vscmEvalDepthV = 0;
    int depth = vscmEvalDepthV;
    vscmSexp v = nullptr;
    qxExTry(uint32_t(vscmExExits) | uint32_t(qxExFailed), [&] { v = vscmUnprotectedEval(x, env); }, [&] {
        if (vscmFlatOpsV != nullptr) vscmFlatOpsV->discard();
        switchRequested = 0;
        vscmLastResultV = nullptr;
        vscmReturnValueV = nullptr;
        vscmGc(0);
        vscmEvalDepthV = depth;
        if (qxExTagV & vscmExExits) formatExit(qxExErrV);
        qxExThrow(qxExFailed, qxExErrV);
    });
    vscmLastResultV = nullptr;
    return v;
}

/*
 * vscm_ApplyNative --
 *     Applies a native procedure to a list of evaluated arguments: a subr
 *     takes the first elements of the list (nil for those missing), an
 *     lsubr the list, a callback runs with it.
 * Results:
 *     The procedure's value.
 * Side effects:
 *     Message 4303 for any other value.
 */
vscmSexp vscm_ApplyNative(vscmSexp proc, vscmSexp args) {
    int type = vscmTypeOf(proc);
    vscmSexp a[4] = {nullptr, nullptr, nullptr, nullptr};
    if (type >= vscmTypeSubr0 && type <= vscmTypeSubr4) {
        vscmSexp rest = args;
        for (int i = 0; i < type - vscmTypeSubr0 && vscmTypeOf(rest) == vscmTypeCons; i++) {
            a[i] = rest->a.sexp;
            rest = rest->b.sexp;
        }
    }
    switch (type) {
    case vscmTypeSubr0: return vscmFnAs<vscmSubr0>(proc)();
    case vscmTypeSubr1: return vscmFnAs<vscmSubr1>(proc)(a[0]);
    case vscmTypeSubr2: return vscmFnAs<vscmSubr2>(proc)(a[0], a[1]);
    case vscmTypeSubr3: return vscmFnAs<vscmSubr3>(proc)(a[0], a[1], a[2]);
    case vscmTypeSubr4: return vscmFnAs<vscmSubr4>(proc)(a[0], a[1], a[2], a[3]);
    case vscmTypeLsubr: return vscmFnAs<vscmLsubr>(proc)(args);
    case vscmTypeCallback: return vscmRunCallback(static_cast<const vscmCallbackRec*>(proc->b.ptr), args);
    default: vscmErr(proc, KESTREL_NOT_APPLICABLE, vscm_Text(proc));
    }
}

/*
 * vscmApply --
 *     Applies a procedure to a list of evaluated arguments; exceptions pass.
 * Results:
 *     The procedure's value, relocated by the collection that may follow.
 * Side effects:
 *     Serves a requested switch first; message 4303 for a value that
 *     cannot be applied.  A subr takes the first elements of the list (nil
 *     for those missing); a closure's body runs with the active evaluator.
 */
vscmSexp vscmApply(vscmSexp proc, vscmSexp args) {
    serveSwitch();
    vscmSexp v;
    if (vscmTypeOf(proc) == vscmTypeClosure) {
        vscmSexp code = proc->b.sexp;
        v = runActive(code->b.sexp, vscmExtendEnv(args, code->a.sexp, proc->a.sexp));
    } else {
        v = vscm_ApplyNative(proc, args);
    }
    vscmLastResultV = v;
    if (vscmSafeToGcV) vscmMaybeGc(0);   // (which does nothing otherwise)
    return vscmLastResultV;
}

vscmSexp vscm_ApplyInEnv(vscmSexp closure, vscmSexp env) {
    serveSwitch();
    vscmLastResultV = runActive(closure->b.sexp->b.sexp, env);
    if (vscmSafeToGcV) vscmMaybeGc(0);
    return vscmLastResultV;
}

void vscmRegisterInterruptProc(vscmInterruptProc proc) {
    vscm_InterruptProcV = proc != nullptr ? proc : noInterrupt;
}

/*
 * ----------------------------------------------------------------------
 * Builtins
 * ----------------------------------------------------------------------
 */

static const char* needText(vscmSexp x) {
    const char* text = vscmStrText(x);
    if (text == nullptr) vscmErr(x, KESTREL_NOT_STRING, vscm_Text(x));
    return text;
}

/*
 * evError --
 *     "error" (text, value): raises message 4311 with the text and the
 *     printed value, located at the text; 4011 when text is no string.
 */
static vscmSexp evError(vscmSexp text, vscmSexp value) {
    const char* s = needText(text);
    std::string printed = vscm_Text(value);
    vscmErr(text, KESTREL_USER_ERROR, s, printed.c_str());
}

/*
 * evError2 --
 *     "error2" (tool, severity, number, location, text): throws a failure
 *     with an error of exactly those fields; tool and location may be nil.
 * Side effects:
 *     4201 for another argument count, 4011 for a non-string where a
 *     string belongs.
 */
static vscmSexp evError2(vscmSexp args) {
    vscmSexp v[5];
    int n = 0;
    for (vscmSexp rest = args; vscmTypeOf(rest) == vscmTypeCons; rest = rest->b.sexp, n++) {
        if (n < 5) v[n] = rest->a.sexp;
    }
    if (n != 5) vscmErr(args, KESTREL_ARG_COUNT, 5, "error2", n);
    const char* tool = v[0] == nullptr ? nullptr : needText(v[0]);
    int severity = static_cast<int>(vscmSexpToTypespecData(qxErrSevVT, v[1]));
    int number = vscmSexpToInt(v[2]);
    const char* location = v[3] == nullptr ? nullptr : needText(v[3]);
    const char* text = needText(v[4]);
    qxExThrow(qxExFailed, qxErrCreate(location, tool, number, severity, 0, text));
}

/*
 * evThrow --
 *     "throw" (symbol): records the symbol as last thrown and fails with
 *     message 4320; 4013 for a value that is not a symbol.
 */
static vscmSexp evThrow(vscmSexp symbol) {
    if (!vscmIsSymbol(symbol)) vscmErr(symbol, KESTREL_NOT_SYMBOL, vscm_Text(symbol));
    vscm_LastThrownV = symbol;
    vscmErr(symbol, KESTREL_THROW, symbol->a.name);
}

/*
 * evEvalString --
 *     "eval_string" (text, environment): parses and evaluates a string of
 *     statements in the environment.
 */
static vscmSexp evEvalString(vscmSexp text, vscmSexp env) {
    const char* s = needText(text);
    if (vscmParseLineProcV == nullptr) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "eval_string: no parser is installed");
    }
    return vscmParseLineProcV(s, env);
}

/*
 * evSleep --
 *     "sleep" (seconds): sleeps the number of whole seconds (a flonum, or
 *     an integer or float typespec cell, truncated); nil.
 * Side effects:
 *     Message 4010 for any other value.
 */
static vscmSexp evSleep(vscmSexp seconds) {
    double d;
    const qxTypespec* ts = nullptr;
    if (vscmTypeOf(seconds) == vscmTypeTypespec) ts = static_cast<const qxTypespec*>(seconds->a.ptr);
    if (vscmTypeOf(seconds) == vscmTypeFlonum) {
        d = seconds->a.num;
    } else if (ts != nullptr && ts->base == &qxIntTB) {
        d = double(seconds->b.word);
    } else if (ts != nullptr && ts->base == &qxFloatTB && seconds->b.word != 0) {
        d = *reinterpret_cast<const double*>(seconds->b.word);
    } else {
        vscmErr(seconds, KESTREL_NOT_SECONDS, vscm_Text(seconds));
    }
    d = std::trunc(d);
    if (d >= 1.0) vsSleepSec(d > 4294967295.0 ? 4294967295u : static_cast<unsigned>(d));
    return nullptr;
}

/*
 * evCheckArgTypes --
 *     "*check_arg_types*" (value1, type1, value2, type2 ...): each value
 *     must be of its type ("istype"), else message 4310 located at it.
 */
static vscmSexp evCheckArgTypes(vscmSexp args) {
    while (vscmTypeOf(args) == vscmTypeCons && vscmTypeOf(args->b.sexp) == vscmTypeCons) {
        vscmSexp value = args->a.sexp;
        vscmSexp type = args->b.sexp->a.sexp;
        if (vscmIstype(value, type) != vscmTrue()) {
            std::string printed = vscm_Text(value);
            vscmErr(value, KESTREL_ARG_TYPE, printed.c_str(), vscm_Text(type));
        }
        args = args->b.sexp->b.sexp;
    }
    return nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Indexing
 * ----------------------------------------------------------------------
 */

[[noreturn]] __attribute__((noinline, cold)) static void noIndexOverload(const char* op, vscmSexp object,
                                                                         vscmSexp index) {
    std::string left = vscm_Text(object);
    vscmErr(object, KESTREL_NO_OVERLOAD, op, left.c_str(), vscm_Text(index));
}

// Indexing by the overloads of "[" and "]"; message 4501 without one.
static inline vscmSexp overloaded(const char* op, vscmSexp object, vscmSexp index, vscmSexp value) {
    if (vscmIndexOverloadProcV == nullptr) noIndexOverload(op, object, index);
    return vscmIndexOverloadProcV(op, object, index, value);
}

/*
 * evIndexRef --
 *     "index_ref" (object, index): the element of a list, vector or string
 *     (a character) at the integer value of the index; other objects go to
 *     the overload of "[".
 */
static vscmSexp evIndexRef(vscmSexp object, vscmSexp index) {
    int type = vscmTypeOf(object);
    if (type == vscmTypeNil || type == vscmTypeCons) return vscmListIRef(object, vscmSexpToInt(index));
    if (type == vscmTypeVector) return vscmVectorIRef(object, vscmSexpToInt(index));
    if (vscmIsString(object)) return vscmStringRef(object, index);
    return overloaded("[", object, index, nullptr);
}

/*
 * evIndexSet --
 *     "index_set" (object, index, value): stores into a list, vector or
 *     string (a character code; not into a constant string); other objects
 *     go to the overload of "]".
 * Results:
 *     The value.
 */
static vscmSexp evIndexSet(vscmSexp object, vscmSexp index, vscmSexp value) {
    int type = vscmTypeOf(object);
    if (type == vscmTypeNil || type == vscmTypeCons) return vscmListISet(object, vscmSexpToInt(index), value);
    if (type == vscmTypeVector) return vscmVectorISet(object, vscmSexpToInt(index), value);
    if (vscmIsString(object)) return vscmStringSet(object, index, value);
    return overloaded("]", object, index, value);
}

vscmSexp vscmIndexRef(vscmSexp object, int index) {
    return evIndexRef(object, vscmFlocons(index));
}

vscmSexp vscmIndexSet(vscmSexp object, int index, vscmSexp value) {
    return evIndexSet(object, vscmFlocons(index), value);
}

/*
 * ----------------------------------------------------------------------
 * Start-up and shut-down
 * ----------------------------------------------------------------------
 */

/*
 * vscmEvalInit --
 *     Starts evaluation, the static heap current: the native stack guard,
 *     the key cells of the special forms, both evaluators' cells and switch
 *     lists, the recursive evaluator active, the builtins, the last-result
 *     root and the default interrupt procedure.
 */
void vscmEvalInit() {
    vscm_EvalStackInit();
    // The remembered lookups and methods off, for comparing runs.
    const char* noResolve = getenv("QX_KS_NO_RESOLVE");
    vscm_ResolveOnV = noResolve == nullptr || *noResolve == '\0' || strcmp(noResolve, "0") == 0;
    for (int slot = 0; slot < vscmPrimCount; slot++) {
        if (vscmPrimSlots[slot].kind != vscmPrimKey) continue;
        vscmPrimStore(slot, vscmSubrcons(vscmPrimSlots[slot].name, vscmTypeSpecialForm, nullptr));
    }
    vscm_EvalRecInit();
    vscmEvalStackInit();
    applySwitch(0);
    switchRequested = 0;

    vscmInitSubr("error", vscmTypeSubr2, vscmFnOf(evError));
    vscmInitSubr("error2", vscmTypeLsubr, vscmFnOf(evError2));
    vscmInitSubr("throw", vscmTypeSubr1, vscmFnOf(evThrow));
    vscmInitSubr("eval_string", vscmTypeSubr2, vscmFnOf(evEvalString));
    vscmInitSubr("sleep", vscmTypeSubr1, vscmFnOf(evSleep));
    vscmInitSubr("flat_eval", vscmTypeSubr1, vscmFnOf(vscmFlatEval));
    vscmInitSubr("debug", vscmTypeSubr1, vscmFnOf(vscmFlatEval));
    vscmPrimStore(vscmPrimCheckArgTypes,
                  vscmInitSubr("*check_arg_types*", vscmTypeLsubr, vscmFnOf(evCheckArgTypes)));
    vscmPrimStore(vscmPrimIndexRef, vscmInitSubr("index_ref", vscmTypeSubr2, vscmFnOf(evIndexRef)));
    vscmPrimStore(vscmPrimIndexSet, vscmInitSubr("index_set", vscmTypeSubr3, vscmFnOf(evIndexSet)));

    vscmLastResultV = nullptr;
    vscmGcSave(&vscmLastResultV);
    vscmDbgStateV = nullptr;
    vscmGcSave(&vscmDbgStateV);
    vscm_InterruptProcV = noInterrupt;
}

/*
 * vscmEvalTerminate --
 *     Frees both switch lists and forgets the evaluation state.
 */
void vscmEvalTerminate() {
    for (EvalProcPair*& list : switchLists) {
        while (list != nullptr) {
            EvalProcPair* next = list->next;
            qxMemFlFree(list, sizeof(EvalProcPair));
            list = next;
        }
    }
    vscmLastResultV = nullptr;
    vscmReturnValueV = nullptr;
    vscmDbgStateV = nullptr;
    vscmFailureV = nullptr;
    vscm_LastThrownV = nullptr;
    vscmEvalRecursiveV = 1;
    switchRequested = 0;
    vscmEvalDepthV = 0;
    vscmEvalCallsV = 0;
    vscmEvalStepsV = 0;
}
