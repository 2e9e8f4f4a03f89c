// vscmEvalRec.cc -- the recursive evaluator, its special forms, the exits
// and the native stack guard.

#include "vscmEvalRec.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPkg.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include "qxErr.h"
#include "qxEx.h"
#include "vsPath.h"

#include <cstring>
#include <pthread.h>
#include <vector>
#include <sys/resource.h>

// Every variable access of the evaluator walks the frames: the walks are
// taken inline wherever it reads or assigns a variable (vscm_EnvQuickFind
// and vscm_SetvarQuick are so declared in their header).

long vscmEvalCallsV;
int vscmEvalDepthV;
int vscmEvalStepsV;
vscmSexp vscmReturnValueV;
char* vscmEvalStackLimitV;

/*
 * A pending exit travels through the evaluator as this mark, returned by
 * evalRec in place of a value; the exit's tag and the cell that locates it
 * wait in the two variables.  Only the routines of this file see the mark:
 * where an evaluation returns to native code the exit becomes a throw.
 */
static vscmCell exitMark;
#define EXIT (&exitMark)
static long exitTag;
static vscmSexp exitAt;

template <bool entered> static vscmSexp evalIn(vscmSexp x, vscmSexp env);

// An evaluation: evalIn counting it.
static inline vscmSexp evalRec(vscmSexp x, vscmSexp env) {
    return evalIn<false>(x, env);
}

static inline vscmSexp pendExit(long tag, vscmSexp at) {
    exitTag = tag;
    exitAt = at;
    return EXIT;
}

// The message number an exit carries.
static int exitNumber(long tag) {
    return tag == vscmExBreak ? KESTREL_BREAK : tag == vscmExContinue ? KESTREL_CONTINUE : KESTREL_RETURN;
}

/*
 * vscmEvalThrowExit --
 *     Throws an exit.  Its error holds the message number and the location
 *     only; vscmEval formats the text if the exit escapes that far.
 */
void vscmEvalThrowExit(long tag,        // vscmExBreak, vscmExContinue or vscmExReturn
                       vscmSexp at)     // cell locating the exit, or nil
{
    const char* file;
    int line;
    const char* location = nullptr;
    char relative[256];
    if (vscmEvalHasGoodInfo(at, &file, &line)) {
        if (vsRelPath2(file, relative) == 0) file = relative;
        location = qxErrLocationLine(file, line);
    }
    qxExThrow(tag, qxErrCreate(location, VSCM_MSG_FILE, exitNumber(tag), qxErrSevError, 0, nullptr));
}

// The pending exit, thrown where it leaves the evaluator.
[[noreturn]] __attribute__((noinline, cold)) static void throwPending() {
    long tag = exitTag;
    vscmSexp at = exitAt;
    exitTag = 0;
    exitAt = nullptr;
    vscmEvalThrowExit(tag, at);
}

/*
 * ----------------------------------------------------------------------
 * Errors of the evaluator, out of its way
 * ----------------------------------------------------------------------
 */

[[noreturn]] __attribute__((noinline, cold)) static void errCount(vscmSexp at, int want, const char* name,
                                                                  int given) {
    vscmErrForm(at, KESTREL_ARG_COUNT, want, name, given);
}

[[noreturn]] __attribute__((noinline, cold)) static void errNotApplicable(vscmSexp at, vscmSexp op) {
    vscmErrForm(at, KESTREL_NOT_APPLICABLE, vscm_Text(op));
}

[[noreturn]] __attribute__((noinline, cold)) static void errUnbound(vscmSexp at, vscmSexp symbol) {
    vscmErrForm(at, KESTREL_UNBOUND, vscm_Text(symbol));
}

[[noreturn]] __attribute__((noinline, cold)) static void errStack(vscmSexp at) {
    vscmErrForm(at, KESTREL_MAX_STACK);
}

/*
 * evalCheck --
 *     The check of every 1000 steps: the interrupt procedure, then the
 *     recursion depth against the preference "max_stack".
 */
__attribute__((noinline)) static void evalCheck(vscmSexp x) {
    vscmEvalStepsV = 0;
    if (!vscmNointerruptV && vscm_InterruptProcV() != 0) vscmErrForm(x, KESTREL_INTERRUPTED);
    if (vscmEvalDepthV > vscmGetPrefVal("max_stack")) errStack(x);
}

/*
 * ----------------------------------------------------------------------
 * The evaluator
 * ----------------------------------------------------------------------
 */

// The value of a symbol: its innermost binding, else its global value.
static inline vscmSexp lookup(vscmSexp symbol, vscmSexp env, vscmSexp at) {
    vscmSexp pair;
    switch (vscm_EnvQuickFind(symbol, env, &pair)) {
    case 1:
        return pair->a.sexp;
    case 0:
        break;
    default:   // a hook frame or a malformed environment
        pair = vscmEnvlookup(symbol, env);
        if (pair != nullptr) return pair->a.sexp;
    }
    vscmSexp v = symbol->b.sexp;
    if (__builtin_expect(v == vscmPrimV[vscmPrimUnbound], 0)) errUnbound(at, symbol);
    vscm_StrRead(symbol);
    return v;
}

// Parameters a closure takes: the length of a proper list, else -2 (any).
static inline int paramCount(vscmSexp params) {
    int n = 0;
    for (; vscmTypeOf(params) == vscmTypeCons; params = params->b.sexp) n++;
    return params == nullptr ? n : -2;
}

// The step check of an operand settled without an evaluation of its own.
__attribute__((noinline, cold)) static void atomCheck(vscmSexp x) {
    vscmEvalDepthV++;
    evalCheck(x);
    vscmEvalDepthV--;
}

/*
 * quickValue --
 *     The value of an atom when finding it can run nothing: a constant, or
 *     a symbol bound in variable or table frames or globally.  Anything
 *     else (a form, a hook frame, whose get procedure may run scripts, an
 *     unbound symbol, a malformed environment) is left to the evaluator,
 *     which reports what needs reporting.
 * Results:
 *     True with the value in *out, else false with nothing done.
 */
__attribute__((always_inline)) static inline bool quickValue(vscmSexp x, vscmSexp env, vscmSexp* out,
                                                             vscmSexp* where = nullptr) {
    int type = vscmTypeOf(x);
    if (type != vscmTypeSymbol) {
        *out = x;
        if (where != nullptr) *where = nullptr;
        return type != vscmTypeVector;
    }
    vscmSexp pair;
    switch (vscm_EnvQuickFind(x, env, &pair)) {
    case 1:
        *out = pair->a.sexp;
        if (where != nullptr) *where = pair;
        return true;
    case 0:
        if (x->b.sexp == vscmPrimV[vscmPrimUnbound]) return false;
        *out = x->b.sexp;
        if (where != nullptr) *where = nullptr;
        return true;
    default:
        return false;
    }
}

// The operator and operands of a procedure of two values applied to two
// atoms, when they can be found without running anything (quickValue),
// with the value pairs of the operands bound in frames (null for others)
// when asked.
__attribute__((always_inline)) static inline bool quickForm(vscmSexp x, vscmSexp env, vscmSexp* op, vscmSexp* left,
                                                            vscmSexp* right, vscmSexp* leftPair = nullptr,
                                                            vscmSexp* rightPair = nullptr) {
    vscmSexp* el = vscmVectorElems(x);
    *op = el[0];
    return vscmVectorLength(x) == 3 && (vscmTypeOf(*op) != vscmTypeSymbol || quickValue(el[0], env, op)) &&
           vscmTypeOf(*op) == vscmTypeSubr2 && quickValue(el[1], env, left, leftPair) &&
           quickValue(el[2], env, right, rightPair);
}

// Operations of a native procedure of two values that a resolved form
// does inline for two flonums (what the procedure itself does for them).
enum { opCall, opAdd, opSub, opMul, opLt, opGt, opLe, opGe };

// The inline operation of such a procedure, or opCall.
static int inlineOp(vscmSexp op) {
    vscmFn fn = op->b.fn;
    return fn == vscmFnOf(vscmAdd)   ? opAdd
           : fn == vscmFnOf(vscmSub) ? opSub
           : fn == vscmFnOf(vscmMul) ? opMul
           : fn == vscmFnOf(vscmLt)  ? opLt
           : fn == vscmFnOf(vscmGt)  ? opGt
           : fn == vscmFnOf(vscmLe)  ? opLe
           : fn == vscmFnOf(vscmGe)  ? opGe
                                     : opCall;
}

// The procedure applied: inline for two flonums, else called.
__attribute__((always_inline)) static inline vscmSexp applyOp(int code, vscmSexp op, vscmSexp left, vscmSexp right) {
    if (code != opCall && vscmTypeOf(left) == vscmTypeFlonum && vscmTypeOf(right) == vscmTypeFlonum) {
        double a = left->a.num;
        double b = right->a.num;
        switch (code) {
        case opAdd: return vscmFlocons(a + b);
        case opSub: return vscmFlocons(a - b);
        case opMul: return vscmFlocons(a * b);
        case opLt: return vscmBool(a < b);
        case opGt: return vscmBool(a > b);
        case opLe: return vscmBool(a <= b);
        default: return vscmBool(a >= b);
        }
    }
    return vscmFnAs<vscmSubr2>(op)(left, right);
}

// Applies such a form: it and its operands counted as three evaluations,
// at the depth evalRec would give them.
__attribute__((always_inline)) static inline vscmSexp applyQuick(vscmSexp x, vscmSexp op, vscmSexp left,
                                                                 vscmSexp right, int code = opCall) {
    vscmEvalCallsV += 3;
    vscmEvalStepsV += 3;
    vscmEvalDepthV++;
    if (__builtin_expect(vscmEvalStepsV >= 1000, 0)) evalCheck(x);
    vscmSexp v = applyOp(code, op, left, right);
    vscmEvalDepthV--;
    return v;
}

/*
 * evalForm --
 *     A form.  The commonest one, a procedure of two values applied to two
 *     atoms ("i < n", "s + i"), is applied here without a frame of evalRec
 *     when its operator and operands can be found without running
 *     anything: counted as the same three evaluations, at the same depth.
 *     Every other form goes to evalRec.
 */
__attribute__((always_inline)) static inline vscmSexp evalForm(vscmSexp x, vscmSexp env) {
    vscmSexp op, left, right;
    if (quickForm(x, env, &op, &left, &right)) return applyQuick(x, op, left, right);
    return evalRec(x, env);
}

/*
 * evalOperand --
 *     An operand: a symbol or a constant is settled here, counted and
 *     checked as an evaluation of its own, without the native call of one;
 *     a form goes to evalRec.
 */
static inline vscmSexp evalOperand(vscmSexp x, vscmSexp env) {
    int type = vscmTypeOf(x);
    if (type == vscmTypeVector) return evalForm(x, env);
    vscmEvalCallsV++;
    if (__builtin_expect(++vscmEvalStepsV >= 1000, 0)) atomCheck(x);
    return type == vscmTypeSymbol ? lookup(x, env, nullptr) : x;
}

static int sfSequence(vscmSexp* form, vscmSexp* env);
static vscmSexp evalStatements(vscmSexp x, vscmSexp* env);
static vscmSexp fsDefine(vscmSexp form, vscmSexp env);
static vscmSexp fsAssign(vscmSexp form, vscmSexp env);

/*
 * runsNothing --
 *     True when the native procedure of two values, applied to these
 *     values, can run no script (and so no collection): "cons", and the
 *     sum, difference and product of two flonums.
 */
static inline bool runsNothing(vscmSexp op, vscmSexp left, vscmSexp right) {
    vscmFn fn = op->b.fn;
    if (fn == vscmFnOf(vscmCons)) return true;
    return (fn == vscmFnOf(vscmAdd) || fn == vscmFnOf(vscmSub) || fn == vscmFnOf(vscmMul)) &&
           vscmTypeOf(left) == vscmTypeFlonum && vscmTypeOf(right) == vscmTypeFlonum;
}

// The quick form found, applied and assigned (see assignForm); code is
// its inline operation.
__attribute__((always_inline)) static inline vscmSexp assignQuick(vscmSexp symbol, vscmSexp form, vscmSexp* env,
                                                                  vscmSexp op, vscmSexp left, vscmSexp right,
                                                                  vscmSexp leftPair, vscmSexp rightPair, int code) {
    vscmSexp* el = vscmVectorElems(form);
    vscmSexp pair = el[1] == symbol ? leftPair : el[2] == symbol ? rightPair : nullptr;
    if (pair != nullptr && (vscmEvalStepsV + 3 >= 1000 || !runsNothing(op, left, right))) pair = nullptr;
    vscmSexp v = applyQuick(form, op, left, right, code);
    if (pair != nullptr && vscmTypeOf(pair->b.sexp) != vscmTypeTypespec) {
        vscm_GcWrite(pair);
        pair->a.sexp = v;
    } else if (!vscm_SetvarQuick(symbol, v, *env)) {
        vscmSetvar(symbol, v, *env);
    }
    return v;
}

/*
 * assignForm --
 *     "v = f(a, b)" with evalForm's quick case as its value: applied here.
 *     When f applied to those values can run nothing, and v is a or b,
 *     bound in a frame, the value pair found for the operand is assigned
 *     without a second walk of the frames.  (The check of every 1000
 *     steps calls the interrupt procedure: not then.)
 * Results:
 *     True with the value in *value when done; false with nothing done.
 */
__attribute__((always_inline)) static inline bool assignForm(vscmSexp symbol, vscmSexp form, vscmSexp* env,
                                                             vscmSexp* value) {
    if (vscmTypeOf(form) != vscmTypeVector) return false;
    vscmSexp op, left, right, leftPair, rightPair;
    if (!quickForm(form, *env, &op, &left, &right, &leftPair, &rightPair)) return false;
    *value = assignQuick(symbol, form, env, op, left, right, leftPair, rightPair, opCall);
    return true;
}

// An operand of v = string_append(v, ...) that vscm_StrAppendStatement has evaluated.
static bool appendOperand(vscmSexp x, vscmSexp env, vscmSexp* value) {
    *value = evalOperand(x, env);
    return *value != EXIT;
}

// v = string_append(v, ...) when vscm_StrAppendStatement takes it, with
// the evaluations it did not count counted: true with the value (nil, or
// the exit mark) in *value; false when not taken.
__attribute__((noinline)) static bool appendStatement(vscmSexp x, vscmSexp env, vscmSexp* value) {
    int taken = vscm_StrAppendStatement(x, env, appendOperand);
    if (taken == 0) return false;
    vscmEvalCallsV += taken > 0 ? taken : 0;
    vscmEvalStepsV += taken > 0 ? taken : 0;
    *value = taken < 0 ? EXIT : nullptr;
    return true;
}

/*
 * storeStatement --
 *     An assignment or a definition of two operands in statement place:
 *     what fsAssign and fsDefine do, with the environment read from its
 *     root after the value is found (no root of its own), and a variable
 *     of variable or table frames assigned in place.  v = string_append(v,
 *     ...) goes to vscm_StrAppendStatement first (its value form is never
 *     assignForm's).
 * Results:
 *     The value (nil for a string_append statement so done), or the exit
 *     mark.
 */
__attribute__((always_inline)) static inline vscmSexp storeStatement(vscmSexp x, vscmSexp* env, bool assign) {
    vscmSexp* el = vscmVectorElems(x);
    vscmSexp v;
    if (assign && vscmTypeOf(el[1]) == vscmTypeSymbol && assignForm(el[1], el[2], env, &v)) return v;
    if (assign && vscm_StrAppendForm(x)) {
        vscmSexp appended;   // apart from v, which stays in a register
        if (appendStatement(x, *env, &appended)) return appended;
    }
    vscmSexp op, left, right;
    if (!assign && vscmTypeOf(el[2]) == vscmTypeVector && quickForm(el[2], *env, &op, &left, &right)) {
        v = applyQuick(el[2], op, left, right);
    } else {
        v = evalOperand(el[2], *env);
        if (v == EXIT) return EXIT;
    }
    vscmSexp symbol = el[1];
    if (!assign) {
        if (!vscm_DefvarQuick(symbol, v, *env)) vscmDefvar(symbol, v, *env);
    } else if (vscmTypeOf(symbol) != vscmTypeSymbol || !vscm_SetvarQuick(symbol, v, *env)) {
        vscmSetvar(symbol, v, *env);
    }
    return v;
}

static int sfIf(vscmSexp* form, vscmSexp* env);
static vscmSexp evReturn(vscmSexp value);

/*
 * ifStatement --
 *     An "if" in statement place as evalRec runs it, without a frame of
 *     evalRec while the branch taken is nil, an atom or the return of an
 *     atom: the same evaluation counted at the same depth, the same steps
 *     and safe points.  Another branch goes on in a frame of evalRec
 *     entered for it.
 * Results:
 *     The value, or the exit mark.
 */
__attribute__((noinline)) static vscmSexp ifStatement(vscmSexp form, vscmSexp* env) {
    char* frame = static_cast<char*>(__builtin_frame_address(0));
    if (__builtin_expect(frame < vscmEvalStackLimitV, 0)) errStack(form);
    vscmEvalCallsV++;
    vscmEvalDepthV++;
    vscmGcSlots<1> r;
    vscmSexp& x = r.v[0];
    x = form;
    vscm_GcSafePoint(vscmEvalDepthV);
    if (__builtin_expect(++vscmEvalStepsV >= 1000, 0)) evalCheck(x);
    if (!sfIf(&x, env)) {   // the exit mark
        vscmEvalDepthV--;
        return x;
    }
    bool returning = false;
    if (vscmTypeOf(x) == vscmTypeVector) {
        const vscmSexp* el = vscmVectorElems(x);
        if (vscmVectorLength(x) != 2 || vscmTypeOf(el[0]) != vscmTypeSubr1 || el[0]->b.fn != vscmFnOf(evReturn) ||
            vscmTypeOf(el[1]) == vscmTypeVector) {
            return evalIn<true>(x, *env);
        }
        vscm_GcSafePoint(vscmEvalDepthV);
        if (__builtin_expect(++vscmEvalStepsV >= 1000, 0)) evalCheck(x);
        x = vscmVectorElems(x)[1];
        returning = true;
    }
    vscm_GcSafePoint(vscmEvalDepthV);
    if (__builtin_expect(++vscmEvalStepsV >= 1000, 0)) evalCheck(x);
    vscmSexp v = vscmTypeOf(x) == vscmTypeSymbol ? lookup(x, *env, nullptr) : x;
    if (returning) {
        vscmReturnValueV = v;
        v = pendExit(vscmExReturn, v);
    }
    vscmEvalDepthV--;
    return v;
}

/*
 * evalStatement --
 *     A statement of a sequence or a loop, in the environment *env (a root
 *     that a collection keeps current): an assignment or a definition is
 *     done here (storeStatement), another form of a native routine that
 *     takes the form itself (its cell at the head, as the parser puts it)
 *     is handed the form without a frame of evalRec, and the statements of
 *     a sequence so placed are taken in turn, each counted as one
 *     evaluation at the depth evalRec would give it; other forms go to
 *     evalRec, atoms are settled as operands.  The loops that call it have
 *     a safe point of their own in every round.
 */
static inline vscmSexp evalStatement(vscmSexp x, vscmSexp* env) {
    if (vscmTypeOf(x) == vscmTypeVector && vscmVectorLength(x) > 0) {
        vscmSexp op = vscmVectorElems(x)[0];
        int type = vscmTypeOf(op);
        if (type == vscmTypeFsubr || (type == vscmTypeSpecialForm && op->b.fn == vscmFnOf(sfSequence))) {
            vscmEvalCallsV++;
            vscmEvalDepthV++;
            if (__builtin_expect(++vscmEvalStepsV >= 1000, 0)) evalCheck(x);
            vscmSexp v;
            if (type != vscmTypeFsubr) {
                v = evalStatements(x, env);
            } else if (vscmVectorLength(x) == 3 && (op->b.fn == vscmFnOf(fsAssign) || op->b.fn == vscmFnOf(fsDefine))) {
                v = storeStatement(x, env, op->b.fn == vscmFnOf(fsAssign));
            } else {
                v = vscmFnAs<vscmFsubr>(op)(x, *env);
            }
            vscmEvalDepthV--;
            return v;
        }
        if (type == vscmTypeSpecialForm && op->b.fn == vscmFnOf(sfIf) && vscm_ResolveOnV) return ifStatement(x, env);
        return evalRec(x, *env);
    }
    return evalOperand(x, *env);
}

/*
 * locatedStatement --
 *     evalStatement of the statement in the element slot at (which the
 *     collector keeps current): a failure leaving a statement run without
 *     a frame of evalRec gets the statement's place when it has none.
 */
static inline vscmSexp locatedStatement(const vscmSexp* at, vscmSexp* env) {
    try {
        return evalStatement(*at, env);
    } catch (const qxExThrown&) {
        vscm_ErrLocate(*at);
        throw;
    }
}

/*
 * locatedAt --
 *     run(), whose failures leaving it without a place get that of the
 *     statement in the slot at, as locatedStatement gives it.  For the
 *     steps of resolved statements that may fail: kept out of line, so
 *     that the loops of those statements hold no handler (one there costs
 *     every round registers and stores, thrown or not).  run takes its
 *     operands by value, so that none of the loop's variables has its
 *     address taken.
 */
template <class Run> __attribute__((noinline)) static vscmSexp locatedAt(const vscmSexp* at, const Run& run) {
    try {
        return run();
    } catch (const qxExThrown&) {
        vscm_ErrLocate(*at);
        throw;
    }
}

// The statements of a sequence in turn: the value of the last.
static vscmSexp evalStatements(vscmSexp x, vscmSexp* env) {
    int n = vscmVectorLength(x) - 1;
    vscmSexp* el = vscmVectorElems(x);   // stays where it is
    vscmSexp v = nullptr;
    for (int i = 1; i <= n; i++) {
        v = locatedStatement(&el[i], env);
        if (v == EXIT) break;
    }
    return v;
}

/*
 * callNative --
 *     A native function of a callback cell applied to the operands of a
 *     form, evaluated left to right into slots of their own (no list):
 *     what vscmRunCallback does with the list of them.  The form and the
 *     environment are roots of the caller's frame.
 * Results:
 *     The value, or the exit mark.
 */
__attribute__((noinline)) static vscmSexp callNative(const vscmSexp* el, int n, vscmSexp op,
                                                    const vscmSexp* env) {
    vscmGcSlots<VSCM_CALLBACK_MAX_ARGS> r;
    for (int i = 0; i < n; i++) {
        // An atom found without running anything, away from the check of
        // the 1000 steps, is evalOperand's step done here.
        vscmSexp e = el[i + 1];
        if (vscmTypeOf(e) != vscmTypeVector && vscmEvalStepsV < 999 && quickValue(e, *env, &r.v[i])) {
            vscmEvalCallsV++;
            vscmEvalStepsV++;
            continue;
        }
        r.v[i] = evalOperand(e, *env);
        if (r.v[i] == EXIT) return EXIT;
    }
    return vscm_RunCallbackValues(static_cast<const vscmCallbackRec*>(op->b.ptr), n, r.v);
}

static int sfEvalq(vscmSexp* form, vscmSexp* env);

/*
 * The package members memberOperator found last, by the form's element
 * array (which stays where it is) and the two names in it (a script may
 * store others there): for an environment of that innermost variable
 * list, not binding the package's name, and those outer frames, where the
 * package's value was (a value pair of the outer frames, or nil for the
 * global value), that value, and where the member's value was in it.  An
 * entry holds while no binding has been made and no collection has run
 * since its making (its cells are no roots), and while the package's name
 * still has that value.
 */
enum { kMemberSlots = 64 };
static struct MemberSlot {
    const vscmSexp* el;
    vscmSexp name, pkgName;
    vscmSexp vars, outer;
    vscmSexp pkgPair, pkg, memberPair;
    long bindings, collections;
} memberSlots[kMemberSlots];

static inline MemberSlot& memberSlot(const vscmSexp* el) {
    uintptr_t k = reinterpret_cast<uintptr_t>(el);
    return memberSlots[((k >> 4) ^ (k >> 11)) % kMemberSlots];
}

// Whether a variable frame's values reach as far as its variables (the
// walk of vscm_EnvQuickFind through it), none of them symbol when given.
__attribute__((always_inline)) static inline bool frameWalks(vscmSexp frame, vscmSexp symbol) {
    vscmSexp values = frame->b.sexp;
    for (vscmSexp vars = frame->a.sexp; vars != nullptr; vars = vars->b.sexp) {
        if (vscmTypeOf(vars) != vscmTypeCons) return true;
        if (vscmTypeOf(values) != vscmTypeCons || vars->a.sexp == symbol) return false;
        values = values->b.sexp;
    }
    return true;
}

/*
 * memberOperator --
 *     The operator of a call that is a package member, "pkg.name" (the
 *     form (evalq name pkg) of two symbols), found without a frame of
 *     evalRec when finding it can run nothing (quickValue of pkg, whose
 *     value is no closure, and of name there) and neither the check of
 *     the 1000 steps nor a collection falls on the way: counted as the
 *     walker's two evaluations and three steps.  The places found are
 *     remembered (memberSlots) and read again while they hold, with the
 *     same claims given up (vscm_StrRead) as the lookups give up.
 * Results:
 *     True with the operator in *op; false, with nothing done, when the
 *     walker evaluates the form.
 */
__attribute__((always_inline)) static inline bool memberOperator(vscmSexp form, vscmSexp env, vscmSexp* op) {
    if (vscmVectorLength(form) != 3 || !vscm_ResolveOnV) return false;
    vscmSexp* el = vscmVectorElems(form);
    if (vscmTypeOf(el[0]) != vscmTypeSpecialForm || el[0]->b.fn != vscmFnOf(sfEvalq)) return false;
    if (vscmTypeOf(el[1]) != vscmTypeSymbol || vscmTypeOf(el[2]) != vscmTypeSymbol) return false;
    if (vscmEvalStepsV + 3 >= 1000 || (vscm_GcWantedV | vscmGcAlwaysV)) return false;
    MemberSlot& m = memberSlot(el);
    vscmSexp frame = vscmTypeOf(env) == vscmTypeCons ? env->a.sexp : nullptr;
    bool framed = vscmTypeOf(frame) == vscmTypeCons && vscmTypeOf(frame->a.sexp) == vscmTypeCons;
    if (m.el == el && m.name == el[1] && m.pkgName == el[2] && framed && frame->a.sexp == m.vars &&
        env->b.sexp == m.outer && m.bindings == vscm_EnvBindingsV && m.collections == vscm_GcCollectionsV &&
        frameWalks(frame, nullptr)) {
        vscmSexp pkg = m.pkgPair != nullptr ? m.pkgPair->a.sexp : el[2]->b.sexp;
        vscmSexp v = m.memberPair != nullptr ? m.memberPair->a.sexp : el[1]->b.sexp;
        if (pkg == m.pkg && v != vscmPrimV[vscmPrimUnbound]) {
            vscm_StrRead(m.pkgPair != nullptr ? m.pkgPair : el[2]);
            vscm_StrRead(m.memberPair != nullptr ? m.memberPair : el[1]);
            *op = v;
            vscmEvalCallsV += 2;
            vscmEvalStepsV += 3;
            return true;
        }
    }
    vscmSexp where, pkgPair, memberPair;
    if (!quickValue(el[2], env, &where, &pkgPair) || vscmTypeOf(where) == vscmTypeClosure) return false;
    if (!quickValue(el[1], where, op, &memberPair)) return false;
    if (framed && frameWalks(frame, el[2])) {
        m = {el, el[1], el[2], frame->a.sexp, env->b.sexp, pkgPair, where, memberPair,
             vscm_EnvBindingsV, vscm_GcCollectionsV};
    }
    vscmEvalCallsV += 2;
    vscmEvalStepsV += 3;
    return true;
}

static vscmSexp evBreak();
static vscmSexp evContinue();

/*
 * evalIn --
 *     Evaluates an expression in an environment.  The cells the frame
 *     holds across an evaluation (the form, the environment, the operator,
 *     the operands evaluated so far) live in its slots, roots of a
 *     collection at the safe point that heads every step; native recursion
 *     happens only for operands and non-tail forms.  entered: the caller
 *     has counted the evaluation and its depth, and has done the steps of
 *     it before expr (an evaluation going on in this frame).
 * Results:
 *     The value, or the exit mark when an exit is pending.
 * Side effects:
 *     Counts the call and the depth; message 4321 when the native stack
 *     nears its end.
 */
template <bool entered> static vscmSexp evalIn(vscmSexp expr, vscmSexp environment) {
    char* frame = static_cast<char*>(__builtin_frame_address(0));
    if (__builtin_expect(frame < vscmEvalStackLimitV, 0)) errStack(expr);
    if (!entered) {
        vscmEvalCallsV++;
        vscmEvalDepthV++;
    }
    vscmGcSlots<7> r;
    vscmSexp& x = r.v[0];
    vscmSexp& env = r.v[1];
    vscmSexp& op = r.v[2];
    vscmSexp* a = &r.v[3];      // subr operands; args and tail of a list
    x = expr;
    env = environment;
    vscmSexp v;
    bool returning = false;     // the value of this loop is that of a return
    // A failure leaving the form gets its place when it has none (the
    // handler costs nothing until something is thrown).
    try {
        for (;;) {
            vscm_GcSafePoint(vscmEvalDepthV);
            if (__builtin_expect(++vscmEvalStepsV >= 1000, 0)) evalCheck(x);
            int type = vscmTypeOf(x);
            if (type == vscmTypeSymbol) {
                v = lookup(x, env, nullptr);
                break;
            }
            if (type != vscmTypeVector) {
                v = x;
                break;
            }
            int n = vscmVectorLength(x);
            vscmSexp* el = vscmVectorElems(x);   // the element array stays where it is
            if (__builtin_expect(n == 0, 0)) errNotApplicable(x, nullptr);
            op = el[0];
            if (vscmTypeOf(op) == vscmTypeSymbol) {
                op = lookup(op, env, x);
            } else if (vscmTypeOf(op) == vscmTypeVector && !memberOperator(op, env, &op)) {
                op = evalRec(op, env);
                if (op == EXIT) {
                    v = EXIT;
                    break;
                }
            }
            int optype = vscmTypeOf(op);
            if (optype >= vscmTypeSubr0 && optype <= vscmTypeSubr4) {
                int want = optype - vscmTypeSubr0;
                if (n != want + 1) errCount(x, want, op->a.name, n - 1);
                if (want == 1 && op->b.fn == vscmFnOf(evReturn)) {
                    // The operand of a return is evaluated in tail position; the
                    // value it ends with leaves as the return.
                    returning = true;
                    x = el[1];
                    continue;
                }
                for (int i = 0; i < want; i++) {
                    vscmSexp e = el[i + 1];
                    if (vscmTypeOf(e) == vscmTypeSymbol && vscmEvalStepsV < 999 && quickValue(e, env, &a[i])) {
                        vscmEvalCallsV++;
                        vscmEvalStepsV++;
                        continue;
                    }
                    a[i] = evalOperand(e, env);
                    if (a[i] == EXIT) goto exit;
                }
                switch (want) {
                case 0:
                    if (op->b.fn == vscmFnOf(evBreak)) {
                        v = pendExit(vscmExBreak, x);
                    } else if (op->b.fn == vscmFnOf(evContinue)) {
                        v = pendExit(vscmExContinue, x);
                    } else {
                        v = vscmFnAs<vscmSubr0>(op)();
                    }
                    break;
                case 1:
                    v = vscmFnAs<vscmSubr1>(op)(a[0]);
                    break;
                case 2:
                    v = vscmFnAs<vscmSubr2>(op)(a[0], a[1]);
                    break;
                case 3:
                    v = vscmFnAs<vscmSubr3>(op)(a[0], a[1], a[2]);
                    break;
                default:
                    v = vscmFnAs<vscmSubr4>(op)(a[0], a[1], a[2], a[3]);
                    break;
                }
                break;
            }
            if (optype == vscmTypeSpecialForm) {
                // The form and environment it leaves are the frame's own slots.
                if (vscmFnAs<vscmSpecialForm>(op)(&x, &env)) continue;
                v = x;
                break;
            }
            if (optype == vscmTypeFsubr) {
                v = vscmFnAs<vscmFsubr>(op)(x, env);
                break;
            }
            if (optype != vscmTypeLsubr && optype != vscmTypeClosure && optype != vscmTypeCallback) {
                errNotApplicable(x, op);
            }
            if (optype == vscmTypeClosure) {
                int want = paramCount(op->b.sexp->a.sexp);
                if (want >= 0 && want != n - 1) errCount(x, want, vscm_Text(op), n - 1);
            }
            if (optype == vscmTypeCallback && n - 1 <= VSCM_CALLBACK_MAX_ARGS && vscm_ResolveOnV) {
                v = callNative(el, n - 1, op, &env);
                if (v == EXIT) goto exit;
                break;
            }
            // The operands, left to right, into a fresh list.
            vscmSexp& args = a[0];
            vscmSexp& tail = a[1];
            args = tail = nullptr;
            for (int i = 1; i < n; i++) {
                vscmSexp value = evalOperand(el[i], env);
                if (value == EXIT) goto exit;
                vscmSexp cell = vscmCons(value, nullptr);
                if (tail == nullptr) {
                    args = cell;
                } else {
                    vscm_GcWrite(tail);
                    tail->b.sexp = cell;
                }
                tail = cell;
            }
            if (optype == vscmTypeClosure) {
                vscmSexp code = op->b.sexp;
                env = vscmExtendEnv(args, code->a.sexp, op->a.sexp);
                x = code->b.sexp;
                args = tail = nullptr;
                continue;
            }
            if (optype == vscmTypeLsubr) {
                v = vscmFnAs<vscmLsubr>(op)(args);
            } else {
                v = vscmRunCallback(static_cast<const vscmCallbackRec*>(op->b.ptr), args);
            }
            break;
        }
    } catch (const qxExThrown&) {
        vscm_ErrLocate(x);
        throw;
    }
    if (returning && v != EXIT) {
        vscmReturnValueV = v;
        v = pendExit(vscmExReturn, v);
    }
    vscmEvalDepthV--;
    return v;
exit:
    vscmEvalDepthV--;
    return EXIT;
}

/*
 * vscmEvalRec --
 *     The evaluator for native callers.
 * Results:
 *     The value of the expression.
 * Side effects:
 *     An exit that no catch inside took is thrown with its tag.
 */
vscmSexp vscmEvalRec(vscmSexp x, vscmSexp env) {
    vscmSexp v = evalRec(x, env);
    if (__builtin_expect(v == EXIT, 0)) throwPending();
    return v;
}

/*
 * vscmEvalRecRun --
 *     The recursive evaluator's entry: while collections between
 *     evaluations are allowed it holds them off for the evaluation (its
 *     own safe points collect meanwhile), inside a frame that catches every
 *     tag to allow them again and to restore the depth before the
 *     exception passes on unchanged.
 */
vscmSexp vscmEvalRecRun(vscmSexp x, vscmSexp env) {
    if (!vscmSafeToGcV) return vscmEvalRec(x, env);
    vscmSafeToGcV = 0;
    int depth = vscmEvalDepthV;
    vscmSexp v = nullptr;
    qxExTry(qxExAll, [&] { v = vscmEvalRec(x, env); }, [&] {
        vscmSafeToGcV = 1;
        vscmEvalDepthV = depth;
        qxExThrow(qxExTagV, qxExErrV);
    });
    vscmSafeToGcV = 1;
    return v;
}

/*
 * ----------------------------------------------------------------------
 * Special forms
 * ----------------------------------------------------------------------
 */

// The operands of a form: element 1 on.
static inline vscmSexp* operands(vscmSexp form) {
    return vscmVectorElems(form);
}

// Checks that a form has from min to max operands.
static inline int formCount(vscmSexp form, int min, int max) {
    int given = vscmVectorLength(form) - 1;
    if (__builtin_expect(given < min || (max >= 0 && given > max), 0)) {
        errCount(form, given < min ? min : max, vscm_Text(operands(form)[0]), given);
    }
    return given;
}

// The value of the test of an "if": the quick form of a procedure of two
// values ("n == nil") applied in place.
__attribute__((always_inline)) static inline vscmSexp testValue(vscmSexp x, vscmSexp env) {
    vscmSexp op, left, right;
    if (vscmTypeOf(x) == vscmTypeVector && quickForm(x, env, &op, &left, &right)) {
        return applyQuick(x, op, left, right);
    }
    return evalOperand(x, env);
}

// "if" (test, then [, else]).
static int sfIf(vscmSexp* form, vscmSexp* env) {
    vscmSexp x = *form;
    int n = formCount(x, 2, 3);
    vscmSexp* el = operands(x);
    vscmSexp test = testValue(el[1], *env);
    if (test == EXIT) {
        *form = EXIT;
        return 0;
    }
    *form = !vscmIsFalse(test) ? el[2] : n == 3 ? el[3] : nullptr;
    return 1;
}

// "sequence" (e1 ... en): the last in tail position.
static int sfSequence(vscmSexp* form, vscmSexp* env) {
    vscmSexp x = *form;
    int n = vscmVectorLength(x) - 1;
    vscmSexp* el = operands(x);
    if (n == 0) {
        *form = nullptr;
        return 0;
    }
    for (int i = 1; i < n; i++) {
        if (i > 1) vscm_GcSafePoint(vscmEvalDepthV);
        if (locatedStatement(&el[i], env) == EXIT) {
            *form = EXIT;
            return 0;
        }
    }
    *form = el[n];
    return 1;
}

// "&&" (e1 ... en): FALSE at the first false operand, else the last in
// tail position; "||" (e1 ... en): the first true value, else the last in
// tail position.  Both are TRUE with no operand.
static int andOr(vscmSexp* form, vscmSexp* env, bool isAnd) {
    vscmSexp x = *form;
    int n = vscmVectorLength(x) - 1;
    vscmSexp* el = operands(x);
    if (n == 0) {
        *form = vscmTrue();
        return 0;
    }
    for (int i = 1; i < n; i++) {
        vscmSexp v = evalRec(el[i], *env);
        if (v == EXIT || vscmIsFalse(v) == isAnd) {
            *form = v == EXIT || !isAnd ? v : vscmFalse();
            return 0;
        }
    }
    *form = el[n];
    return 1;
}

static int sfAnd(vscmSexp* form, vscmSexp* env) {
    return andOr(form, env, true);
}

static int sfOr(vscmSexp* form, vscmSexp* env) {
    return andOr(form, env, false);
}

// Enters a closure in tail position with the argument list.
static inline int enterClosure(vscmSexp closure, vscmSexp args, vscmSexp* form, vscmSexp* env) {
    vscmSexp code = closure->b.sexp;
    *env = vscmExtendEnv(args, code->a.sexp, closure->a.sexp);
    *form = code->b.sexp;
    return 1;
}

// "apply" (procedure, argument list).
static int sfApply(vscmSexp* form, vscmSexp* env) {
    vscmSexp x = *form;
    formCount(x, 2, 2);
    vscmSexp* el = operands(x);
    vscmGcSlots<1> r;
    vscmSexp& f = r.v[0];
    f = evalRec(el[1], *env);
    vscmSexp args = f == EXIT ? EXIT : evalRec(el[2], *env);
    if (args == EXIT) {
        *form = EXIT;
        return 0;
    }
    if (vscmTypeOf(f) == vscmTypeClosure) return enterClosure(f, args, form, env);
    *form = vscmApply(f, args);
    return 0;
}

// "evalq" (expression, environment or procedure).
static int sfEvalq(vscmSexp* form, vscmSexp* env) {
    vscmSexp x = *form;
    formCount(x, 2, 2);
    vscmSexp* el = operands(x);
    vscmSexp where = evalRec(el[2], *env);
    if (where == EXIT) {
        *form = EXIT;
        return 0;
    }
    if (vscmTypeOf(where) == vscmTypeClosure) {
        return enterClosure(where, vscmCons(el[1], nullptr), form, env);
    }
    *form = el[1];
    *env = where;
    return 1;
}

// "quote" (datum).
static vscmSexp fsQuote(vscmSexp form, vscmSexp) {
    formCount(form, 1, 1);
    return operands(form)[1];
}

/*
 * ----------------------------------------------------------------------
 * Resolved loops
 * ----------------------------------------------------------------------
 *
 * A "while" loop is resolved on its first run into a record beside the
 * tree, kept in a table keyed by the loop form's element array (which
 * stays where it is).  The record knows, for its test and for the
 * assignments v = f(a, b) among its statements (and those of sequences
 * inside them), where each symbol's value is: a value pair of a frame
 * (the innermost or one behind it), or the global value; and the
 * operation of a native procedure of two values, done inline for two
 * flonums.  Every other statement is the walker's.
 *
 * The record holds while no vector has been stored into, no collection
 * has moved cells and no binding has been made (vscm_VectorStoresV,
 * vscm_GcCollectionsV, vscm_EnvBindingsV) since its making, for an
 * environment whose innermost variable list, innermost value list and
 * outer frames are those it was made in (another call of the procedure
 * makes a frame of the same variables with values of its own), and whose
 * innermost frame has a value for each of its variables (one that apply
 * or evalq made may not).  Each resolved node checks that before use, and
 * does the walker's work on the live tree when it fails; the loop resolves
 * anew at the head of its next round.  What a node does, it does as the
 * walker does: the same evaluations counted at the same depths, the same
 * checks, the same lookups' side effects, the same native calls.  An
 * environment with a table or hook frame is not resolved, nor the global
 * environment (where the walker finds a global at once); a loop that has
 * to resolve again more often than every fourth round gives up for that
 * run.  vscm_ResolveOnV turns resolving off.
 */

enum {
    placeConstant,          // not a symbol: the element itself
    placeGlobal,            // the symbol's global value
    placeFrame              // a value pair of a frame
};

// A form f(a, b) of atoms: where its three elements' values are.
typedef struct QuickNode {
    int place[3];
    vscmSexp pair[3];       // the value pair of an element bound in a frame
    vscmSexp opCell;        // the operator last met, and its operation
    int op;
} QuickNode;

enum { stmtWalk, stmtSequence, stmtAssign };

// A statement: the walker's, a sequence, or v = f(a, b).
typedef struct StmtNode {
    int kind;
    int first, count;       // a sequence: its statements among the loop's
    QuickNode value;        // an assignment: its value form
} StmtNode;

typedef struct ResolvedLoop {
    const vscmSexp* el;     // the loop form's element array, or null
    int n;                  // its operand count
    long stores, collections, bindings;
    long generation;        // bumped whenever it is resolved
    int users;              // runs of it under way
    bool global;            // resolved in the global environment
    vscmSexp head, rest;    // else the innermost variable list, the frames behind
    vscmSexp values;        // and the innermost value list
    bool quickTest;         // the test is a QuickNode
    QuickNode test;
    std::vector<StmtNode> stmts;   // the loop's statements, then those of sequences
} ResolvedLoop;

enum { resolvedLoopSlots = 256 };
static ResolvedLoop* resolvedLoops[resolvedLoopSlots];

static void resolvedLoopsForget() {
    for (ResolvedLoop*& r : resolvedLoops) {
        delete r;
        r = nullptr;
    }
}

// True when env is a proper list of variable frames.
static bool variableFrames(vscmSexp env) {
    for (; env != nullptr; env = env->b.sexp) {
        if (vscmTypeOf(env) != vscmTypeCons || vscmTypeOf(env->a.sexp) != vscmTypeCons) return false;
        vscmSexp head = env->a.sexp->a.sexp;
        if (head != nullptr && head->type != vscmTypeCons) return false;
    }
    return true;
}

// True when the variable frame has a value for each of its variables (a
// frame that apply or evalq made of too few may not).
static inline bool frameComplete(vscmSexp frame) {
    vscmSexp values = frame->b.sexp;
    for (vscmSexp vars = frame->a.sexp; vscmTypeOf(vars) == vscmTypeCons; vars = vars->b.sexp) {
        if (vscmTypeOf(values) != vscmTypeCons) return false;
        values = values->b.sexp;
    }
    return true;
}

/*
 * resolvePlace --
 *     Where the value of an atom is in env, a list of variable frames:
 *     what vscm_EnvQuickFind would find.
 * Results:
 *     True with the place (and the value pair of a frame) stored; false
 *     for a malformed frame.
 */
static bool resolvePlace(vscmSexp x, vscmSexp env, int* place, vscmSexp* pair) {
    *pair = nullptr;
    if (vscmTypeOf(x) != vscmTypeSymbol) {
        *place = placeConstant;
        return true;
    }
    for (; env != nullptr; env = env->b.sexp) {
        vscmSexp frame = env->a.sexp;
        vscmSexp values = frame->b.sexp;
        for (vscmSexp vars = frame->a.sexp; vscmTypeOf(vars) == vscmTypeCons; vars = vars->b.sexp) {
            if (vscmTypeOf(values) != vscmTypeCons) return false;
            if (vars->a.sexp == x) {
                *place = placeFrame;
                *pair = values;
                return true;
            }
            values = values->b.sexp;
        }
    }
    *place = placeGlobal;
    return true;
}

// A form f(a, b) of atoms resolved in env into *q; false for another form.
static bool resolveQuick(vscmSexp form, vscmSexp env, QuickNode* q) {
    if (vscmTypeOf(form) != vscmTypeVector || vscmVectorLength(form) != 3) return false;
    const vscmSexp* el = vscmVectorElems(form);
    for (int i = 0; i < 3; i++) {
        if (vscmTypeOf(el[i]) == vscmTypeVector || !resolvePlace(el[i], env, &q->place[i], &q->pair[i])) return false;
    }
    q->opCell = nullptr;
    q->op = opCall;
    return true;
}

// The statement x resolved in env into the loop's node at index.
static void resolveStmt(ResolvedLoop* r, size_t index, vscmSexp x, vscmSexp env, int depth) {
    StmtNode node{};
    node.kind = stmtWalk;
    if (vscmTypeOf(x) == vscmTypeVector && vscmVectorLength(x) > 0) {
        const vscmSexp* el = vscmVectorElems(x);
        int n = vscmVectorLength(x);
        vscmSexp op = el[0];
        int type = vscmTypeOf(op);
        if (type == vscmTypeSpecialForm && op->b.fn == vscmFnOf(sfSequence) && depth < 8) {
            node.kind = stmtSequence;
            node.first = int(r->stmts.size());
            node.count = n - 1;
            r->stmts.resize(r->stmts.size() + size_t(n - 1));
            r->stmts[index] = node;
            for (int i = 1; i < n; i++) resolveStmt(r, size_t(node.first + i - 1), el[i], env, depth + 1);
            return;
        }
        if (type == vscmTypeFsubr && op->b.fn == vscmFnOf(fsAssign) && n == 3 &&
            vscmTypeOf(el[1]) == vscmTypeSymbol && resolveQuick(el[2], env, &node.value)) {
            node.kind = stmtAssign;
        }
    }
    r->stmts[index] = node;
}

/*
 * resolveLoop --
 *     Resolves the loop (el, n) in env into r.
 * Results:
 *     False, with r holding nothing, when env is not a list of variable
 *     frames.
 */
static bool resolveLoop(ResolvedLoop* r, const vscmSexp* el, int n, vscmSexp env) {
    r->el = nullptr;
    r->generation++;
    r->stmts.clear();
    if (!variableFrames(env) || (env != nullptr && !frameComplete(env->a.sexp))) return false;
    r->quickTest = resolveQuick(el[1], env, &r->test);
    r->stmts.resize(size_t(n - 1));
    for (int i = 2; i <= n; i++) resolveStmt(r, size_t(i - 2), el[i], env, 0);
    r->n = n;
    r->stores = vscm_VectorStoresV;
    r->collections = vscm_GcCollectionsV;
    r->bindings = vscm_EnvBindingsV;
    r->global = env == nullptr;
    r->head = r->global ? nullptr : env->a.sexp->a.sexp;
    r->values = r->global ? nullptr : env->a.sexp->b.sexp;
    r->rest = r->global ? nullptr : env->b.sexp;
    r->el = el;
    return true;
}

// True while the record made in generation holds.
static inline bool loopCurrent(const ResolvedLoop* r, long generation) {
    return r->generation == generation && r->stores == vscm_VectorStoresV &&
           r->collections == vscm_GcCollectionsV && r->bindings == vscm_EnvBindingsV;
}

// True when the record holds for the loop (el, n) in env.
static inline bool loopFits(const ResolvedLoop* r, const vscmSexp* el, int n, vscmSexp env) {
    if (r->el != el || r->n != n || !loopCurrent(r, r->generation)) return false;
    if (r->global) return env == nullptr;
    return vscmTypeOf(env) == vscmTypeCons && vscmTypeOf(env->a.sexp) == vscmTypeCons &&
           env->a.sexp->a.sexp == r->head && env->a.sexp->b.sexp == r->values && env->b.sexp == r->rest &&
           frameComplete(env->a.sexp);
}

// The value of element i of a resolved form, when it can be found without
// running anything (else false, for the walker).
__attribute__((always_inline)) static inline bool placeValue(const QuickNode* q, int i, const vscmSexp* el,
                                                             vscmSexp* out, vscmSexp* where) {
    int place = q->place[i];
    vscmSexp pair;
    if (place == placeConstant) {
        *out = el[i];
        *where = nullptr;
        return true;
    }
    if (place == placeGlobal) {
        vscmSexp symbol = el[i];
        vscm_StrRead(symbol);
        *out = symbol->b.sexp;
        *where = nullptr;
        return *out != vscmPrimV[vscmPrimUnbound];
    }
    pair = q->pair[i];
    *out = pair->a.sexp;
    *where = pair;
    return true;
}

/*
 * quickValues --
 *     quickForm's answer for the form from its resolved node: the
 *     operator and operands, the value pairs of operands bound in frames,
 *     and the inline operation.
 */
__attribute__((always_inline)) static inline bool quickValues(QuickNode* q, vscmSexp form, vscmSexp* op,
                                                              vscmSexp* left, vscmSexp* right, vscmSexp* leftPair,
                                                              vscmSexp* rightPair, int* code) {
    const vscmSexp* el = vscmVectorElems(form);
    vscmSexp unused;
    if (!placeValue(q, 0, el, op, &unused) || vscmTypeOf(*op) != vscmTypeSubr2) return false;
    if (*op != q->opCell) {
        q->opCell = *op;
        q->op = inlineOp(*op);
    }
    *code = q->op;
    return placeValue(q, 1, el, left, leftPair) && placeValue(q, 2, el, right, rightPair);
}

/*
 * inlineDone --
 *     True when a resolved form's operation (code) is done inline on
 *     these operands and its three evaluations, with those counted just
 *     before it, reach no check: then they are all counted at once, since
 *     nothing between them can see the counts or the depth.
 */
__attribute__((always_inline)) static inline bool inlineDone(int code, vscmSexp left, vscmSexp right, int counts) {
    return code != opCall && vscmEvalStepsV + counts < 1000 && vscmTypeOf(left) == vscmTypeFlonum &&
           vscmTypeOf(right) == vscmTypeFlonum;
}

/*
 * runAssign --
 *     The assignment v = f(a, b) of a resolved node (x its live form) as
 *     runStmt runs it, when no check can come before the value form's
 *     lookups and those find the operator and operands: the lookups are
 *     made first, then the statement is counted (with its value form at
 *     once when inline), and the value stored as assignQuick stores it.
 * Results:
 *     assignInline when done inline on two flonums (then nothing ran that
 *     could change what the record depends on), assignCalled when done with
 *     the native called, assignNot with nothing done; the value in *value.
 */
enum { assignNot, assignInline, assignCalled };

__attribute__((always_inline)) static inline int runAssign(StmtNode* node, const vscmSexp* at, vscmSexp* env,
                                                           vscmSexp* value) {
    if (vscmEvalStepsV + 4 >= 1000) return assignNot;
    const vscmSexp* el = vscmVectorElems(*at);
    vscmSexp op, left, right, leftPair, rightPair;
    int code;
    if (!quickValues(&node->value, el[2], &op, &left, &right, &leftPair, &rightPair, &code)) return assignNot;
    if (!inlineDone(code, left, right, 4)) {
        vscmEvalCallsV++;
        vscmEvalStepsV++;
        vscmEvalDepthV++;
        *value = locatedAt(at, [=] {
            return assignQuick(el[1], el[2], env, op, left, right, leftPair, rightPair, code);
        });
        vscmEvalDepthV--;
        return assignCalled;
    }
    vscmEvalCallsV += 4;
    vscmEvalStepsV += 4;
    vscmSexp v = applyOp(code, op, left, right);
    const vscmSexp* form = vscmVectorElems(el[2]);
    vscmSexp pair = form[1] == el[1] ? leftPair : form[2] == el[1] ? rightPair : nullptr;
    if (pair != nullptr && vscmTypeOf(pair->b.sexp) != vscmTypeTypespec) {
        vscm_GcWrite(pair);
        pair->a.sexp = v;
    } else if (!vscm_SetvarQuick(el[1], v, *env)) {
        // (a hook may run anything)
        locatedAt(at, [=] { return vscmSetvar(el[1], v, *env); });
    }
    *value = v;
    return assignInline;
}

static vscmSexp runStmt(ResolvedLoop* r, long generation, int index, const vscmSexp* at, vscmSexp* env);

/*
 * runStmts --
 *     The count statements from el[1] of a loop or a sequence, whose nodes
 *     start at first, while the record made in generation holds; the
 *     walker's once it does not.  The record is looked at again only
 *     before a statement that follows one which may have changed what it
 *     depends on; current tells whether it held just before the first.
 * Results:
 *     The value of the last statement, or the exit mark.
 */
__attribute__((always_inline)) static inline vscmSexp runStmts(ResolvedLoop* r, long generation, int first,
                                                               int count, const vscmSexp* el, vscmSexp* env,
                                                               bool current) {
    vscmSexp v = nullptr;
    bool stale = false;   // current is to be found again
    for (int i = 1; i <= count; i++) {
        if (stale) {
            current = loopCurrent(r, generation);
            stale = false;
        }
        if (!current) {
            const vscmSexp* at = &el[i];
            v = locatedAt(at, [=] { return evalStatement(*at, env); });
        } else {
            StmtNode* node = &r->stmts[size_t(first + i - 1)];
            int done = node->kind == stmtAssign ? runAssign(node, &el[i], env, &v) : assignNot;
            if (done == assignInline) continue;
            if (done == assignNot) v = runStmt(r, generation, first + i - 1, &el[i], env);
        }
        if (v == EXIT) break;
        stale = true;
    }
    return v;
}

/*
 * runStmt --
 *     The statement x (the live form of the loop's node index) as
 *     evalStatement runs it, with the resolved node's places, when
 *     runAssign has not taken it.
 */
static vscmSexp runStmt(ResolvedLoop* r, long generation, int index, const vscmSexp* at, vscmSexp* env) {
    StmtNode* node = &r->stmts[size_t(index)];
    if (node->kind == stmtWalk) return locatedAt(at, [=] { return evalStatement(*at, env); });
    vscmSexp x = *at;
    vscmSexp v = nullptr;
    vscmEvalCallsV++;
    vscmEvalDepthV++;
    // The caller found the record holding; only the check may have run
    // something since.
    bool checked = ++vscmEvalStepsV >= 1000;
    if (__builtin_expect(checked, 0)) {
        locatedAt(at, [=] {
            evalCheck(x);
            return nullptr;
        });
    }
    const vscmSexp* el = vscmVectorElems(x);
    if (node->kind == stmtSequence) {
        // (each statement of the sequence gives its own place)
        v = runStmts(r, generation, node->first, node->count, el, env, !checked || loopCurrent(r, generation));
    } else {
        v = locatedAt(at, [=] {
            vscmSexp op, left, right, leftPair, rightPair;
            int code;
            if (loopCurrent(r, generation) &&
                quickValues(&node->value, el[2], &op, &left, &right, &leftPair, &rightPair, &code)) {
                return assignQuick(el[1], el[2], env, op, left, right, leftPair, rightPair, code);
            }
            return storeStatement(x, env, true);
        });
    }
    vscmEvalDepthV--;
    return v;
}

// A run of a record: counted as a user, so that no other loop takes its slot.
struct LoopUse {
    ResolvedLoop* r;
    explicit LoopUse(ResolvedLoop* loop) : r(loop) { r->users++; }
    ~LoopUse() { r->users--; }
    LoopUse(const LoopUse&) = delete;
    LoopUse& operator=(const LoopUse&) = delete;
};

// The record of the loop (el), made when its slot is free or held by an
// idle record of another loop; null when the slot is busy.
static ResolvedLoop* loopRecord(const vscmSexp* el) {
    static bool registered;
    if (!registered) {
        vscmAtTerminate(resolvedLoopsForget);
        registered = true;
    }
    uintptr_t key = reinterpret_cast<uintptr_t>(el) >> 4;
    ResolvedLoop*& slot = resolvedLoops[(key ^ (key >> 8)) % resolvedLoopSlots];
    if (slot == nullptr) slot = new ResolvedLoop{};
    if (slot->el != el && slot->users > 0) return nullptr;
    return slot;
}

/*
 * resolvedWhile --
 *     fsWhile's loop (el, n) in the environment *env (a root), with its
 *     record r while that holds.
 */
static vscmSexp resolvedWhile(ResolvedLoop* r, const vscmSexp* el, int n, vscmSexp* env) {
    bool resolved = true;
    LoopUse use(r);
    long generation = 0;
    long rounds = 0;
    long resolutions = 0;
    for (;;) {
        vscm_GcSafePoint(vscmEvalDepthV);
        // Within a run the environment is the same root: while the record
        // of the last round holds, so do its frames.
        if (resolved && !(rounds > 0 && loopCurrent(r, generation)) && !loopFits(r, el, n, *env)) {
            resolutions++;
            resolved = (resolutions <= 16 || resolutions * 4 <= rounds) && resolveLoop(r, el, n, *env);
        }
        generation = r->generation;
        rounds++;
        vscmSexp test;
        vscmSexp op, left, right, leftPair, rightPair;
        int code;
        bool current = false;   // the record is known to hold after the test
        if (!resolved || !r->quickTest ||
            !quickValues(&r->test, el[1], &op, &left, &right, &leftPair, &rightPair, &code)) {
            test = evalOperand(el[1], *env);
        } else if (inlineDone(code, left, right, 3)) {
            vscmEvalCallsV += 3;
            vscmEvalStepsV += 3;
            test = applyOp(code, op, left, right);
            current = true;
        } else {
            test = applyQuick(el[1], op, left, right, code);
        }
        if (test == EXIT) return EXIT;
        if (vscmIsFalse(test)) return nullptr;
        if (!resolved) {
            for (int i = 2; i <= n; i++) {
                if (locatedStatement(&el[i], env) == EXIT) return EXIT;
            }
        } else if (runStmts(r, generation, 0, n - 1, el + 1, env, current || loopCurrent(r, generation)) == EXIT) {
            return EXIT;
        }
    }
}

// "while" (test, b1 ... bn): nil.
static vscmSexp fsWhile(vscmSexp form, vscmSexp environment) {
    int n = formCount(form, 1, -1);
    vscmSexp* el = operands(form);
    vscmGcSlots<1> r;
    vscmSexp& env = r.v[0];
    env = environment;
    // (In the global environment the walker finds a global at once: a
    // record would only add its checks.)
    ResolvedLoop* resolved = vscm_ResolveOnV && n >= 2 && env != nullptr ? loopRecord(el) : nullptr;
    if (resolved != nullptr) return resolvedWhile(resolved, el, n, &env);
    for (;;) {
        vscm_GcSafePoint(vscmEvalDepthV);
        vscmSexp test = evalOperand(el[1], env);
        if (test == EXIT) return EXIT;
        if (vscmIsFalse(test)) return nullptr;
        for (int i = 2; i <= n; i++) {
            if (locatedStatement(&el[i], &env) == EXIT) return EXIT;
        }
    }
}

// A list of the elements of a vector; other values are kept.
static vscmSexp listOf(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeVector) return x;
    vscmSexp list = nullptr;
    for (int i = vscmVectorLength(x) - 1; i >= 0; i--) list = vscmCons(vscmVectorElems(x)[i], list);
    return list;
}

// "lambda" (parameters, body): a closure of the environment, at the body's place.
static vscmSexp fsLambda(vscmSexp form, vscmSexp env) {
    formCount(form, 2, 2);
    vscmSexp body = operands(form)[2];
    vscmSexp closure = vscmClosure(env, vscmCons(listOf(operands(form)[1]), body));
    if (body != nullptr) {
        closure->line = body->line;
        closure->file = body->file;
    }
    return closure;
}

// "declare" (s1 ... sn): each defined as nil.
static vscmSexp fsDeclare(vscmSexp form, vscmSexp env) {
    for (int i = 1; i < vscmVectorLength(form); i++) vscmDefvar(operands(form)[i], nullptr, env);
    return nullptr;
}

// ":=" and "=" (symbol, expression): the value of the expression.
// The value of a definition or an assignment's expression; the
// environment, which a collection may move meanwhile, is a root.
static vscmSexp defineOrAssign(vscmSexp form, vscmSexp environment, vscmSexp (*store)(vscmSexp, vscmSexp, vscmSexp)) {
    formCount(form, 2, 2);
    vscmSexp* el = operands(form);
    vscmGcSlots<1> r;
    vscmSexp& env = r.v[0];
    env = environment;
    vscmSexp v = evalOperand(el[2], env);
    if (v != EXIT) store(el[1], v, env);
    return v;
}

static vscmSexp fsDefine(vscmSexp form, vscmSexp env) {
    return defineOrAssign(form, env, vscmDefvar);
}

static vscmSexp fsAssign(vscmSexp form, vscmSexp env) {
    return defineOrAssign(form, env, vscmSetvar);
}

// "address" (symbol): the address of its binding, or of its global value.
static vscmSexp fsAddress(vscmSexp form, vscmSexp env) {
    formCount(form, 1, 1);
    vscmSexp symbol = operands(form)[1];
    if (!vscmIsSymbol(symbol)) vscmErrForm(form, KESTREL_ADDRESS_NOT_SYMBOL, vscm_Text(symbol));
    vscmSexp pair = vscmEnvlookup(symbol, env);
    return vscmEvalMakeAddress(pair != nullptr ? pair : symbol);
}

/*
 * fsPackage --
 *     "package" (exports, body): the body runs with a private table frame
 *     in front of a public one; the exported names then move to the public
 *     frame, and the environment it heads is the value.
 */
static vscmSexp fsPackage(vscmSexp form, vscmSexp env) {
    formCount(form, 2, 2);
    vscmSexp* el = operands(form);
    vscmGcSlots<2> r;
    vscmSexp& outer = r.v[0];
    vscmSexp& inner = r.v[1];
    outer = vscmCons(vscmCons(vscmSymTableCons(), nullptr), env);
    inner = vscmCons(vscmCons(vscmSymTableCons(), nullptr), outer);
    if (evalRec(el[2], inner) == EXIT) return EXIT;
    vscmSymTableMove(el[1], inner->a.sexp->a.sexp, outer->a.sexp->a.sexp);
    return outer;
}

static vscmSexp fsCurrentPackage(vscmSexp form, vscmSexp env) {
    formCount(form, 0, 0);
    return env;
}

/*
 * fsLoad --
 *     "load" (file [, environment]): loads a script file into the
 *     environment, the current one by default.
 * Side effects:
 *     Message 4022 when the file is not a string or a file name.
 */
static vscmSexp fsLoad(vscmSexp form, vscmSexp env) {
    int n = formCount(form, 1, 2);
    vscmSexp* el = operands(form);
    vscmGcSlots<1> r;
    vscmSexp& file = r.v[0];
    file = evalRec(el[1], env);
    if (file == EXIT) return EXIT;
    const qxTypespec* ts = nullptr;
    if (vscmTypeOf(file) == vscmTypeTypespec) ts = static_cast<const qxTypespec*>(file->a.ptr);
    if (ts == nullptr || (ts->base != &qxStringTB && ts->base != &qxFileTB) || file->b.word == 0) {
        vscmErr(file, KESTREL_LOAD_NOT_STRING, vscm_Text(file));
    }
    vscmSexp where = env;
    if (n == 2) {
        where = evalRec(el[2], env);
        if (where == EXIT) return EXIT;
    }
    if (vscmLoadProcV == nullptr) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "load: no script loader is installed");
    }
    return vscmLoadProcV(reinterpret_cast<const char*>(file->b.word), where);
}

/*
 * ----------------------------------------------------------------------
 * Exits and exception forms
 * ----------------------------------------------------------------------
 */

static vscmSexp evBreak() {
    vscmEvalThrowExit(vscmExBreak, nullptr);
}

static vscmSexp evContinue() {
    vscmEvalThrowExit(vscmExContinue, nullptr);
}

static vscmSexp evReturn(vscmSexp value) {
    vscmReturnValueV = value;
    vscmEvalThrowExit(vscmExReturn, value);
}

// The value an exit of tag leaves to its catch: the return slot's content
// for return (the slot is cleared), nil for break and continue.
static inline vscmSexp exitValue(long tag) {
    if (tag != vscmExReturn) return nullptr;
    vscmSexp v = vscmReturnValueV;
    vscmReturnValueV = nullptr;
    return v;
}

/*
 * fsCatch --
 *     "catch" (exit key, body): the value of the body, or what the exit of
 *     the key leaves when it ends the body.
 * Side effects:
 *     Message 4324 for a key that is not that of break, continue or return.
 */
static vscmSexp fsCatch(vscmSexp form, vscmSexp env) {
    formCount(form, 2, 2);
    vscmSexp key = operands(form)[1];
    long tag = key == vscmPrimV[vscmPrimReturn]     ? vscmExReturn
               : key == vscmPrimV[vscmPrimBreak]    ? vscmExBreak
               : key == vscmPrimV[vscmPrimContinue] ? vscmExContinue
                                                    : long(0);
    if (tag == 0 || key == nullptr) vscmErrForm(form, KESTREL_BAD_EXIT_KEY, vscm_Text(key));
    int depth = vscmEvalDepthV;
    vscmSexp v = nullptr;
    bool caught = false;
    qxExTry(uint32_t(tag), [&] { v = evalRec(operands(form)[2], env); }, [&] {
        caught = true;
        qxExDispose();
    });
    if (caught) {
        vscmEvalDepthV = depth;
        return exitValue(tag);
    }
    if (v == EXIT && exitTag == tag) {
        exitTag = 0;
        exitAt = nullptr;
        return exitValue(tag);
    }
    return v;
}

// Chains a caught error behind the one a handler threw, unless the two
// chains already share an error; the caller's reference goes with it.
qxErr* vscm_EvalChainBehind(qxErr* newer, qxErr* caught) {
    if (caught == nullptr) return newer;
    if (newer == nullptr) return caught;
    qxErr* a = newer;
    qxErr* b = caught;
    while (a->next != nullptr) a = a->next;
    while (b->next != nullptr) b = b->next;
    if (a == b) {
        qxErrDestroy(caught);
        return newer;
    }
    return qxErrAppend(newer, caught);
}

/*
 * vscm_EvalRunHandler --
 *     Evaluates a handler or a cleanup with an evaluator's routine while
 *     vscmErrObjectV and vscmErrTagV hold the caught exception.  The
 *     globals (and the depth) are restored on every way out.  A failure of
 *     the handler throws on with the caught error chained behind its own;
 *     an exit leaving the handler drops the caught error and goes on (so it
 *     ends neither leaked nor current).
 * Results:
 *     The handler's value, or the evaluator's exit mark.
 * Side effects:
 *     The caller's reference to the caught error is consumed when the
 *     handler fails or exits, and kept otherwise.
 */
vscmSexp vscm_EvalRunHandler(vscmSexp (*run)(vscmSexp, vscmSexp),  // the evaluator's routine
                             vscmSexp exitMark,                     // its pending-exit value
                             vscmSexp handler,                      // expression to evaluate
                             vscmSexp env,                          // its environment
                             qxErr* caught,                         // the caught error
                             long tag)                              // and its tag
{
    qxErr* savedError = vscmErrObjectV;
    long savedTag = vscmErrTagV;
    vscmErrObjectV = caught;
    vscmErrTagV = tag;
    vscmNointerruptV = 0;   // the failure is handled: the handler can be interrupted
    int depth = vscmEvalDepthV;
    vscmSexp v = nullptr;
    qxExTry(VSCM_EX_ANY | vscmExExits, [&] { v = run(handler, env); }, [&] {
        vscmErrObjectV = savedError;
        vscmErrTagV = savedTag;
        vscmEvalDepthV = depth;
        if (qxExTagV & vscmExExits) {
            qxErrDestroy(caught);
            qxExThrow(qxExTagV, qxExErrV);
        }
        qxErr* newer = qxExErrV;
        qxExErrV = nullptr;
        qxExThrow(qxExTagV, vscm_EvalChainBehind(newer, caught));
    });
    vscmErrObjectV = savedError;
    vscmErrTagV = savedTag;
    if (v == exitMark) qxErrDestroy(caught);
    return v;
}

static inline vscmSexp runHandler(vscmSexp handler, vscmSexp env, qxErr* caught, long tag) {
    return vscm_EvalRunHandler(evalRec, EXIT, handler, env, caught, tag);
}

// True when a caught failure matches the failure list of a "catchexc".
bool vscm_EvalListMatches(vscmSexp names, qxErr* error) {
    vscmSexp thrown = nullptr;
    if (error != nullptr && error->number == KESTREL_THROW && error->tool != nullptr &&
        strcmp(error->tool, VSCM_MSG_FILE) == 0) {
        thrown = vscm_LastThrownV;
    }
    if (vscmFailureV != nullptr && names == vscmFailureV) return true;
    if (thrown != nullptr && names == thrown) return true;
    for (; vscmTypeOf(names) == vscmTypeCons; names = names->b.sexp) {
        vscmSexp x = names->a.sexp;
        if (thrown != nullptr && x == thrown) return true;
        if (vscmFailureV != nullptr && x == vscmFailureV) return true;
    }
    return false;
}

/*
 * fsCatchexc --
 *     "catchexc" (names, body, handler): the body's value, or, when the body
 *     fails with a failure the names include, the handler's value.
 * Side effects:
 *     Message 4006 for names that is neither a symbol, a list nor FAILURE.
 *     A failure not named is thrown on unchanged.
 */
static vscmSexp fsCatchexc(vscmSexp form, vscmSexp environment) {
    formCount(form, 3, 3);
    vscmSexp* el = operands(form);
    vscmGcSlots<2> r;
    vscmSexp& env = r.v[0];
    vscmSexp& spec = r.v[1];
    env = environment;
    spec = evalRec(el[1], env);
    if (spec == EXIT) return EXIT;
    int type = vscmTypeOf(spec);
    if (type != vscmTypeSymbol && type != vscmTypeCons && spec != nullptr &&
        (vscmFailureV == nullptr || spec != vscmFailureV)) {
        vscmErrForm(el[1], KESTREL_BAD_EXCEPTION_SPEC, vscm_Text(spec));
    }
    int depth = vscmEvalDepthV;
    vscmSexp v = nullptr;
    qxErr* caught = nullptr;
    long tag = 0;
    qxExTry(qxExFailed, [&] { v = evalRec(el[2], env); }, [&] {
        caught = qxExErrV;
        tag = qxExTagV;
        qxExErrV = nullptr;
    });
    if (tag == 0) return v;
    vscmEvalDepthV = depth;
    if (!vscm_EvalListMatches(spec, caught)) qxExThrow(tag, caught);
    v = runHandler(el[3], env, caught, tag);
    if (v != EXIT) qxErrDestroy(caught);
    return v;
}

/*
 * fsUnwind --
 *     "unwind" (body, cleanup): the cleanup runs after the body, whether
 *     it ends normally (the cleanup's value is then the value) or by an
 *     exception (thrown on after the cleanup).  break, continue and return
 *     pass without running the cleanup.
 */
static vscmSexp fsUnwind(vscmSexp form, vscmSexp environment) {
    formCount(form, 2, 2);
    vscmSexp* el = operands(form);
    vscmGcSlots<1> r;
    vscmSexp& env = r.v[0];
    env = environment;
    int depth = vscmEvalDepthV;
    vscmSexp v = nullptr;
    qxErr* caught = nullptr;
    long tag = 0;
    qxExTry(VSCM_EX_ANY, [&] { v = evalRec(el[1], env); }, [&] {
        caught = qxExErrV;
        tag = qxExTagV;
        qxExErrV = nullptr;
    });
    if (tag == 0) return v == EXIT ? EXIT : evalRec(el[2], env);
    vscmEvalDepthV = depth;
    if (runHandler(el[2], env, caught, tag) == EXIT) return EXIT;
    qxExThrow(tag, caught);
}

/*
 * keepsNoEnv --
 *     vscm_EvalKeepsNoEnv at a nesting depth.  A form keeps nothing when
 *     its operator is a native procedure cell (which gets values only) or
 *     a form that only evaluates its operands in the environment, and its
 *     operands keep nothing; "quote" takes its operand as data.  Any other
 *     operator may: a variable or a computed one (its value may be
 *     "current_package" or "address" by the time it is called), "lambda",
 *     "address", "package", "current_package", "load", "evalq", "apply",
 *     the forms of other modules.  Deep nesting answers false.
 */
static bool keepsNoEnv(vscmSexp x, int depth) {
    if (vscmTypeOf(x) != vscmTypeVector) return true;
    if (depth > 64) return false;
    int n = vscmVectorLength(x);
    if (n == 0) return true;   // an error that ends the evaluation
    vscmSexp* el = vscmVectorElems(x);
    vscmSexp op = el[0];
    switch (vscmTypeOf(op)) {
    case vscmTypeSubr0: case vscmTypeSubr1: case vscmTypeSubr2: case vscmTypeSubr3: case vscmTypeSubr4:
    case vscmTypeLsubr: case vscmTypeCallback:
        break;
    case vscmTypeSpecialForm:
        if (op->b.fn != vscmFnOf(sfSequence) && op->b.fn != vscmFnOf(sfIf) && op->b.fn != vscmFnOf(sfAnd) &&
            op->b.fn != vscmFnOf(sfOr)) {
            return false;
        }
        break;
    case vscmTypeFsubr: {
        vscmFn fn = op->b.fn;
        if (fn == vscmFnOf(fsQuote)) return true;
        if (fn != vscmFnOf(fsDefine) && fn != vscmFnOf(fsAssign) && fn != vscmFnOf(fsWhile) &&
            fn != vscmFnOf(fsCatch) && fn != vscmFnOf(fsCatchexc) && fn != vscmFnOf(fsUnwind) &&
            fn != vscmFnOf(fsDeclare)) {
            return false;
        }
        break;
    }
    default:
        return false;
    }
    for (int i = 1; i < n; i++) {
        if (vscmTypeOf(el[i]) == vscmTypeVector && !keepsNoEnv(el[i], depth + 1)) return false;
    }
    return true;
}

// The last answer: for an expression (a root while kept) while no vector
// has been stored into since.
static vscmSexp keptExpr;
static long keptStores;
static bool keptAnswer;
static bool keptRooted;

static void keptForget() {
    if (keptRooted) vscm_GcRelease(&keptExpr);
    keptRooted = false;
    keptExpr = nullptr;
}

bool vscm_EvalKeepsNoEnv(vscmSexp expr) {
    if (expr == keptExpr && keptStores == vscm_VectorStoresV && keptRooted) return keptAnswer;
    if (!keptRooted) {
        vscmGcSave(&keptExpr);
        vscmAtTerminate(keptForget);
        keptRooted = true;
    }
    keptAnswer = keepsNoEnv(expr, 0);
    keptExpr = expr;
    keptStores = vscm_VectorStoresV;
    return keptAnswer;
}

/*
 * ----------------------------------------------------------------------
 * Start-up
 * ----------------------------------------------------------------------
 */

/*
 * vscm_EvalRecInit --
 *     Makes the recursive evaluator's implementation cells, each bound
 *     globally to its name, and pairs each with its key cell in switch
 *     list 0 ("current_package" and "load" have no key cell).
 */
void vscm_EvalRecInit() {
    static const struct {
        int slot;           // key slot, or -1
        const char* name;
        int type;
        vscmFn fn;
    } forms[] = {
        {vscmPrimAddress, "address", vscmTypeFsubr, vscmFnOf(fsAddress)},
        {vscmPrimAnd, "&&", vscmTypeSpecialForm, vscmFnOf(sfAnd)},
        {vscmPrimApply, "apply", vscmTypeSpecialForm, vscmFnOf(sfApply)},
        {vscmPrimBreak, "break", vscmTypeSubr0, vscmFnOf(evBreak)},
        {vscmPrimCatch, "catch", vscmTypeFsubr, vscmFnOf(fsCatch)},
        {vscmPrimCatchexc, "catchexc", vscmTypeFsubr, vscmFnOf(fsCatchexc)},
        {vscmPrimContinue, "continue", vscmTypeSubr0, vscmFnOf(evContinue)},
        {vscmPrimDeclare, "declare", vscmTypeFsubr, vscmFnOf(fsDeclare)},
        {vscmPrimDefine, ":=", vscmTypeFsubr, vscmFnOf(fsDefine)},
        {vscmPrimEvalq, "evalq", vscmTypeSpecialForm, vscmFnOf(sfEvalq)},
        {vscmPrimIf, "if", vscmTypeSpecialForm, vscmFnOf(sfIf)},
        {vscmPrimLambda, "lambda", vscmTypeFsubr, vscmFnOf(fsLambda)},
        {vscmPrimOr, "||", vscmTypeSpecialForm, vscmFnOf(sfOr)},
        {vscmPrimPackage, "package", vscmTypeFsubr, vscmFnOf(fsPackage)},
        {vscmPrimQuote, "quote", vscmTypeFsubr, vscmFnOf(fsQuote)},
        {vscmPrimReturn, "return", vscmTypeSubr1, vscmFnOf(evReturn)},
        {vscmPrimSequence, "sequence", vscmTypeSpecialForm, vscmFnOf(sfSequence)},
        {vscmPrimAssign, "=", vscmTypeFsubr, vscmFnOf(fsAssign)},
        {vscmPrimUnwind, "unwind", vscmTypeFsubr, vscmFnOf(fsUnwind)},
        {vscmPrimWhile, "while", vscmTypeFsubr, vscmFnOf(fsWhile)},
        {-1, "current_package", vscmTypeFsubr, vscmFnOf(fsCurrentPackage)},
        {-1, "load", vscmTypeFsubr, vscmFnOf(fsLoad)},
    };
    for (const auto& f : forms) {
        vscmSexp impl = vscmInitSubr(f.name, f.type, f.fn);
        vscmEvalAddSwitch(0, f.slot >= 0 ? vscmPrimV[f.slot] : nullptr, impl);
    }
    // A return's value and a pending exit's location wait across native
    // frames on their way to the catch.
    // (Registered once however often start-up runs.)
    vscm_GcRelease(&vscmReturnValueV);
    vscmGcSave(&vscmReturnValueV);
    vscm_GcRelease(&exitAt);
    vscmGcSave(&exitAt);
}

/*
 * vscm_EvalStackInit --
 *     Gives deep recursions room and a guard: raises the soft limit of the
 *     stack towards the hard limit (at most 256 MB), then places the guard
 *     a margin above the lowest address the stack of this thread may reach.
 *     The margin covers the kernel's guard gap, the native frames between
 *     two checks and the raising of the error; frames are larger under the
 *     sanitizers.
 */
void vscm_EvalStackInit() {
    static bool done;
    if (done) return;
    done = true;
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        rlim_t want = rlim_t(256) << 20;
        if (limit.rlim_max != RLIM_INFINITY && want > limit.rlim_max) want = limit.rlim_max;
        if (want > limit.rlim_cur) {
            limit.rlim_cur = want;
            setrlimit(RLIMIT_STACK, &limit);
        }
    }
    // The kernel keeps a gap of 1 MB between the stack and the mapping
    // below it, which the reported bounds do not show.
#ifdef QX_SANITIZED
    const size_t margin = size_t(4) << 20;
#else
    const size_t margin = size_t(2) << 20;
#endif
    char* low = nullptr;
    size_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* address;
        if (pthread_attr_getstack(&attr, &address, &size) != 0) address = nullptr;
        low = static_cast<char*>(address);
        pthread_attr_destroy(&attr);
    }
    if (low == nullptr || size <= 2 * margin) {
        // Unknown bounds: assume the usual 8 MB below this frame.
        char* here = static_cast<char*>(__builtin_frame_address(0));
        size = size_t(8) << 20;
        low = here - size;
    }
    vscmEvalStackLimitV = low + margin;
}
