// vscmEnv.h -- environments: lookup, definition and assignment of
// variables, address cells, and variable hooks.
//
// An environment is a list of frames, innermost first; nil is the global
// environment, where a variable is a symbol's global value.  The car of a
// frame tells its kind:
//
//     (variables . values)     variable frame: parallel lists; each element
//                              of values is a value pair (value . nil)
//     (nil . nil)              empty variable frame
//     (table-cell . nil)       table frame: symbol -> value pair
//     (hook-cell . anything)   hook frame: variables that live in native code
//
// Lookup returns a value pair, the unit that assignment writes: its car is
// the value; when its cdr is a typespec cell (a hook cell) the variable is
// hooked and assignment goes through the hook's set procedure.

#pragma once

#include "vscmCell.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxSym.h"

vscmSexp vscmEnvlookup(vscmSexp symbol, vscmSexp env);

/*
 * New bindings: bumped when a definition adds a variable to a frame or an
 * entry to a table frame, when entries move between table frames, and
 * when set_car or set_cdr changes a pair (which may belong to the frames).
 * A lookup remembered while it and the collections are unchanged still
 * holds, for an environment of variable and table frames.
 */
extern long vscm_EnvBindingsV;
inline void vscm_EnvBindingsChanged() {
    vscm_EnvBindingsV++;
}

// vscmEnvlookup remembered for the pair (symbol, env) while it holds:
// the method lookups of native callers (vscmFuncall).
vscmSexp vscm_EnvlookupCached(vscmSexp symbol, vscmSexp env);
// 0 turns the remembering off (the environment variable
// QX_KS_NO_RESOLVE at start-up does so for the comparison tests).
extern int vscm_ResolveOnV;

/*
 * vscm_EnvQuickFind --
 *     The lookup of vscmEnvlookup where it can run nothing: through
 *     variable and table frames only.
 *     A table frame's value pair or the symbol found goes to
 *     vscm_StrRead (a variable frame never holds a claimed string).
 * Results:
 *     1 with the value pair in *pair when a frame binds the symbol; 0 when
 *     none does (the global value applies); -1, with nothing done, on a hook
 *     frame (whose get procedure may run scripts) or a malformed
 *     environment, which vscmEnvlookup then takes on and reports.
 */
__attribute__((always_inline)) inline int vscm_EnvQuickFind(vscmSexp symbol, vscmSexp env, vscmSexp* pair) {
    vscmSexp rest = env;
    for (; vscmTypeOf(rest) == vscmTypeCons; rest = rest->b.sexp) {
        vscmSexp frame = rest->a.sexp;
        if (vscmTypeOf(frame) != vscmTypeCons) return -1;
        vscmSexp head = frame->a.sexp;
        if (head == nullptr) continue;
        if (head->type == vscmTypeCons) {
            vscmSexp values = frame->b.sexp;
            for (vscmSexp vars = head; vscmTypeOf(vars) == vscmTypeCons; vars = vars->b.sexp, values = values->b.sexp) {
                if (vscmTypeOf(values) != vscmTypeCons) return -1;
                if (vars->a.sexp == symbol) {
                    *pair = values;   // never a claimed string's holder
                    return 1;
                }
            }
            continue;
        }
        if (head->type != vscmTypeTable) return -1;
        qxWord found = qxSymFetch(vscmTableOf(head), symbol);
        if (found != 0) {
            *pair = reinterpret_cast<vscmSexp>(found);
            vscm_StrRead(*pair);
            return 1;
        }
    }
    if (rest != nullptr) return -1;
    vscm_StrRead(symbol);
    return 0;
}
/*
 * vscm_SetvarQuick --
 *     The assignment of vscmSetvar where it can run nothing: a binding of
 *     a variable or table frame that no hook holds, or a bound global.
 * Results:
 *     True when assigned; false, with nothing done, for anything else
 *     (a hook, an unbound global, a malformed environment), which
 *     vscmSetvar then takes on.
 */
__attribute__((always_inline)) inline bool vscm_SetvarQuick(vscmSexp symbol, vscmSexp value, vscmSexp env) {
    vscmSexp found;
    switch (vscm_EnvQuickFind(symbol, env, &found)) {
    case 1:
        if (vscmTypeOf(found->b.sexp) == vscmTypeTypespec) return false;
        vscm_GcWrite(found);
        found->a.sexp = value;
        return true;
    case 0:
        if (symbol->b.sexp == vscmPrimV[vscmPrimUnbound]) return false;
        symbol->b.sexp = value;
        return true;
    default:
        return false;
    }
}

/*
 * Spare pairs of one variable frame: those its earlier definitions pushed,
 * which a caller that refills the frame (string_loop) knows no one else
 * holds.  A definition pushed on that frame takes them before new ones.
 * vars and values are chains of pairs ending at varsEnd and valuesEnd.
 * The fields are collector roots from their first use
 * (vscm_FrameSparesRoot).
 */
typedef struct vscm_FrameSpares {
    vscmSexp frame;
    vscmSexp vars, varsEnd;
    vscmSexp values, valuesEnd;
} vscm_FrameSpares;
extern vscm_FrameSpares vscm_FrameSparesV;

// Drops the spare pairs.
void vscm_FrameSparesDrop();
// Makes the fields roots (once).
void vscm_FrameSparesRoot();
extern bool vscm_FrameSparesRootedV;

// True when chain is a list of pairs that reaches end.
inline bool vscm_EnvChainReaches(vscmSexp chain, vscmSexp end) {
    for (int n = 0; chain != end; chain = chain->b.sexp, n++) {
        if (vscmTypeOf(chain) != vscmTypeCons || n == 64) return false;
    }
    return true;
}

// Makes the pairs that frame's definitions pushed in front of varsEnd
// and valuesEnd its spare pairs, to be taken by its next definitions once
// the caller has reset the frame to those ends; drops the spare pairs of
// any other frame.  A frame that does not have that shape gets none.
inline void vscm_FrameSparesTake(vscmSexp frame, vscmSexp varsEnd, vscmSexp valuesEnd) {
    if (__builtin_expect(!vscm_FrameSparesRootedV, 0)) vscm_FrameSparesRoot();
    vscmSexp vars = frame->a.sexp;
    vscmSexp values = frame->b.sexp;
    if (!vscm_EnvChainReaches(vars, varsEnd) || !vscm_EnvChainReaches(values, valuesEnd)) {
        vscm_FrameSparesDrop();
        return;
    }
    vscm_FrameSparesV = {frame, vars, varsEnd, values, valuesEnd};
}

// A pair (car . cdr): a spare one taken from *chain when one is left
// before end, else a new one.
__attribute__((always_inline)) inline vscmSexp vscm_EnvSpareCons(vscmSexp* chain, vscmSexp end, vscmSexp car,
                                                                 vscmSexp cdr) {
    vscmSexp x = *chain;
    if (x == end) return vscmCons(car, cdr);
    *chain = x->b.sexp;
    vscm_GcWrite(x);
    x->line = vscm_CellLine();   // stamped as a new pair
    x->file = vscmFilenameV;
    x->a.sexp = car;
    x->b.sexp = cdr;
    return x;
}

/*
 * vscm_DefvarQuick --
 *     The definition of vscmDefvar in a well-formed variable frame (the
 *     innermost): the variable's value pair set when the frame has it,
 *     else the variable pushed on the frame.
 * Results:
 *     True when defined; false, with nothing done, for anything else (no
 *     symbol, the global environment, a table or hook frame, a malformed
 *     frame), which vscmDefvar then takes on and reports.
 */
__attribute__((always_inline)) inline bool vscm_DefvarQuick(vscmSexp symbol, vscmSexp value, vscmSexp env) {
    if (vscmTypeOf(symbol) != vscmTypeSymbol || vscmTypeOf(env) != vscmTypeCons) return false;
    vscmSexp frame = env->a.sexp;
    if (vscmTypeOf(frame) != vscmTypeCons) return false;
    vscmSexp head = frame->a.sexp;
    vscmSexp values = frame->b.sexp;
    vscmSexp vars = head;
    for (; vscmTypeOf(vars) == vscmTypeCons; vars = vars->b.sexp, values = values->b.sexp) {
        if (vscmTypeOf(values) != vscmTypeCons) return false;
        if (vars->a.sexp == symbol) {
            vscm_GcWrite(values);
            values->a.sexp = value;
            return true;
        }
    }
    if (vars != nullptr) return false;
    vscmSexp newVars, newValues;
    vscm_FrameSpares& spare = vscm_FrameSparesV;
    if (__builtin_expect(frame == spare.frame, 0)) {
        newVars = vscm_EnvSpareCons(&spare.vars, spare.varsEnd, symbol, head);
        newValues = vscm_EnvSpareCons(&spare.values, spare.valuesEnd, value, frame->b.sexp);
    } else {
        newVars = vscmCons(symbol, head);
        newValues = vscmCons(value, frame->b.sexp);
    }
    vscm_GcWrite(frame);
    frame->a.sexp = newVars;
    frame->b.sexp = newValues;
    vscm_EnvBindingsChanged();
    return true;
}

/*
 * vscmExtendEnv --
 *     A new environment: the frame (params . args) in front of env.  A
 *     single symbol as params is bound to the whole argument list; a table
 *     cell with nil args makes a table frame.
 */
inline vscmSexp vscmExtendEnv(vscmSexp args, vscmSexp params, vscmSexp env) {
    if (vscmIsSymbol(params)) {
        params = vscmCons(params, nullptr);
        args = vscmCons(args, nullptr);
    }
    return vscmCons(vscmCons(params, args), env);
}

vscmSexp vscmDefvar(vscmSexp symbol, vscmSexp value, vscmSexp env);
vscmSexp vscmSetvar(vscmSexp symbol, vscmSexp value, vscmSexp env);
vscmSexp vscmValue(vscmSexp address);
vscmSexp vscmSetValue(vscmSexp address, vscmSexp value);

/*
 * Variable hooks.  The get procedure answers nonzero when the hook defines
 * the name, having stored its value through the address; the set procedure
 * returns the value the assignment yields.  A hook cell is a typespec cell
 * of vscmVarHookVT whose datum is the hook record.
 */
typedef int (*vscmVarHookGetProc)(qxWord clientData, const char* name, vscmSexp* value);
typedef vscmSexp (*vscmVarHookSetProc)(qxWord clientData, const char* name, vscmSexp value);

typedef struct vscmVarHook {
    int refCount;
    char* name;                 // managed copy of the hook's name
    vscmVarHookGetProc get;
    vscmVarHookSetProc set;
    qxWord clientData;
} vscmVarHook;

extern qxTypespec vscmVarHookTS;
#define vscmVarHookVT (&vscmVarHookTS)

vscmSexp vscmAddVariableHook(vscmSexp env, vscmVarHookGetProc get, vscmVarHookSetProc set,
                             qxWord clientData, const char* name);
vscmSexp vscm_VarHookSet(vscmSexp hook, vscmSexp symbol, vscmSexp value);

// True for a typespec cell of vscmVarHookVT.
bool vscmIsVarHook(vscmSexp x);
