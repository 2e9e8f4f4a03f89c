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
inline bool vscm_SetvarQuick(vscmSexp symbol, vscmSexp value, vscmSexp env) {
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

vscmSexp vscmExtendEnv(vscmSexp args, vscmSexp params, vscmSexp env);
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
