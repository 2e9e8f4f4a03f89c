// vscmEnv.cc -- environments: lookup, definition and assignment of
// variables, address cells, and the variable hooks of hook frames.

#include "vscmEnv.h"

#include "kestrelMsg.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmSym.h"

#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"

#include <array>

static inline bool isPair(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons;
}

/*
 * ----------------------------------------------------------------------
 * Variable hooks
 * ----------------------------------------------------------------------
 */

static const char* hookName(qxWord value) {
    return reinterpret_cast<vscmVarHook*>(value)->name;
}

static qxWord hookCopy(qxWord value) {
    reinterpret_cast<vscmVarHook*>(value)->refCount++;
    return value;
}

static void hookFree(qxWord value) {
    vscmVarHook* hook = reinterpret_cast<vscmVarHook*>(value);
    if (--hook->refCount > 0) return;
    qxStrFree(hook->name);
    qxMemFlFree(hook, sizeof(vscmVarHook));
}

static const qxTypePtrOps hookOps = {hookName, hookCopy, hookFree};
qxTypespec vscmVarHookTS = {"vscmVarHookVT", &qxPointerTB, &hookOps, 1};

bool vscmIsVarHook(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeTypespec && x->a.ptr == &vscmVarHookTS;
}

static inline vscmVarHook* hookOf(vscmSexp cell) {
    return reinterpret_cast<vscmVarHook*>(cell->b.word);
}

/*
 * vscmAddVariableHook --
 *     Puts a hook frame in front of an environment.
 * Results:
 *     The new environment ((hook-cell) . env).
 */
vscmSexp vscmAddVariableHook(vscmSexp env,                  // environment to extend
                             vscmVarHookGetProc get,        // reads a variable
                             vscmVarHookSetProc set,        // assigns a variable
                             qxWord clientData,             // passed to both
                             const char* name)              // the hook's name, copied
{
    vscmVarHook* hook = static_cast<vscmVarHook*>(qxMemFlAlloc(sizeof(vscmVarHook), "vscmVarHook"));
    hook->refCount = 1;
    hook->name = qxStrCpy(name);
    hook->get = get;
    hook->set = set;
    hook->clientData = clientData;
    vscmSexp cell = vscm_TypespecMake(vscmVarHookVT, reinterpret_cast<qxWord>(hook));
    return vscmCons(vscmCons(cell, nullptr), env);
}

/*
 * vscm_VarHookSet --
 *     Assigns a hooked variable through the hook's set procedure.
 * Results:
 *     What the set procedure returns; message 5003 when the first argument
 *     is not a hook cell.
 */
vscmSexp vscm_VarHookSet(vscmSexp hook, vscmSexp symbol, vscmSexp value) {
    if (!vscmIsVarHook(hook)) vscmErr(hook, KESTREL_BAD_FRAME, vscm_Text(hook));
    vscmVarHook* h = hookOf(hook);
    return h->set(h->clientData, symbol->a.name, value);
}

/*
 * ----------------------------------------------------------------------
 * Lookup
 * ----------------------------------------------------------------------
 */

// The value pair of symbol in a variable frame, or null.
static vscmSexp frameFind(vscmSexp frame, vscmSexp symbol) {
    vscmSexp values = frame->b.sexp;
    for (vscmSexp vars = frame->a.sexp; isPair(vars); vars = vars->b.sexp, values = values->b.sexp) {
        if (!isPair(values)) vscmErr(frame, KESTREL_BAD_VARIABLES, vscm_Text(frame));
        if (vars->a.sexp == symbol) return values;
    }
    return nullptr;
}

/*
 * vscmEnvlookup --
 *     Finds the innermost binding of a symbol.
 * Results:
 *     Its value pair, or null when no frame binds the symbol (its global
 *     value then applies).
 * Side effects:
 *     The holder of the value found (a value pair, or the symbol when no
 *     frame binds it) passes to vscm_StrRead.
 *     A hook frame runs its get procedure, which may run scripts.
 *     Messages 5003 (a frame that is not a pair, or of no known kind),
 *     5004 (a value list shorter than its variable list) and 5005 (the
 *     frames end in something other than nil).
 */
vscmSexp vscmEnvlookup(vscmSexp symbol, vscmSexp env) {
    vscmSexp rest = env;
    for (; isPair(rest); rest = rest->b.sexp) {
        vscmSexp frame = rest->a.sexp;
        if (!isPair(frame)) vscmErr(frame, KESTREL_BAD_FRAME, vscm_Text(frame));
        vscmSexp head = frame->a.sexp;
        if (head == nullptr) continue;
        switch (head->type) {
        case vscmTypeTable: {
            qxWord pair = qxSymFetch(vscmTableOf(head), symbol);
            if (pair == 0) continue;
            vscm_StrRead(reinterpret_cast<vscmSexp>(pair));
            return reinterpret_cast<vscmSexp>(pair);
        }
        case vscmTypeCons: {
            vscmSexp pair = frameFind(frame, symbol);
            if (pair == nullptr) continue;
            vscm_StrRead(pair);
            return pair;
        }
        default:
            break;
        }
        if (!vscmIsVarHook(head)) vscmErr(head, KESTREL_BAD_FRAME, vscm_Text(head));
        // The get procedure may run scripts and so collect.
        vscmGcGuard keepEnv(&env);
        vscmGcGuard keepRest(&rest);
        vscmSexp hookCell = head;
        vscmGcGuard keepHook(&hookCell);
        vscmSexp value = nullptr;
        vscmGcGuard keepValue(&value);
        vscmVarHook* h = hookOf(hookCell);
        if (h->get(h->clientData, symbol->a.name, &value)) return vscmCons(value, hookCell);
    }
    if (rest != nullptr) vscmErr(env, KESTREL_BAD_ENV_END, vscm_Text(env));
    vscm_StrRead(symbol);   // the caller reads the global value
    return nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Remembered lookups
 * ----------------------------------------------------------------------
 */

long vscm_EnvBindingsV;
int vscm_ResolveOnV = 1;

// A remembered lookup: pair is the value pair found, null for the global
// value.  Valid while bindings and collections are those of its making.
typedef struct CachedLookup {
    vscmSexp symbol, env, pair;
    long bindings, collections;
} CachedLookup;

static CachedLookup cachedLookups[64];

// True when every frame of env is a variable or a table frame (no hook,
// whose get procedure answers anew each time) and env is a proper list.
static bool plainFrames(vscmSexp env) {
    for (; isPair(env); env = env->b.sexp) {
        vscmSexp frame = env->a.sexp;
        if (!isPair(frame)) return false;
        vscmSexp head = frame->a.sexp;
        if (head != nullptr && head->type != vscmTypeCons && head->type != vscmTypeTable) return false;
    }
    return env == nullptr;
}

/*
 * vscm_EnvlookupCached --
 *     vscmEnvlookup of a symbol in an environment of variable and table
 *     frames, remembered until a binding is made anywhere or a collection
 *     moves cells; other environments are looked up each time.
 * Results and side effects:
 *     Those of vscmEnvlookup.
 */
vscmSexp vscm_EnvlookupCached(vscmSexp symbol, vscmSexp env) {
    uintptr_t key = reinterpret_cast<uintptr_t>(symbol) ^ (reinterpret_cast<uintptr_t>(env) >> 3);
    CachedLookup& c = cachedLookups[(key ^ key >> 9) % 64];
    if (c.symbol == symbol && c.env == env && c.bindings == vscm_EnvBindingsV &&
        c.collections == vscm_GcCollectionsV && vscm_ResolveOnV) {
        vscm_StrRead(c.pair != nullptr ? c.pair : symbol);
        return c.pair;
    }
    vscmSexp pair = vscmEnvlookup(symbol, env);
    if (vscm_ResolveOnV && plainFrames(env)) {
        c = {symbol, env, pair, vscm_EnvBindingsV, vscm_GcCollectionsV};
    }
    return pair;
}

/*
 * ----------------------------------------------------------------------
 * Spare pairs of a refilled frame
 * ----------------------------------------------------------------------
 */

vscm_FrameSpares vscm_FrameSparesV;
bool vscm_FrameSparesRootedV;

void vscm_FrameSparesDrop() {
    vscm_FrameSparesV = vscm_FrameSpares{};
}

// The fields of the spare pairs, each a collector root while rooted.
static std::array<vscmSexp*, 5> spareRoots() {
    vscm_FrameSpares& s = vscm_FrameSparesV;
    return {&s.frame, &s.vars, &s.varsEnd, &s.values, &s.valuesEnd};
}

static void sparesForget() {
    if (vscm_FrameSparesRootedV) {
        for (vscmSexp* root : spareRoots()) vscm_GcRelease(root);
    }
    vscm_FrameSparesRootedV = false;
    vscm_FrameSparesDrop();
}

void vscm_FrameSparesRoot() {
    for (vscmSexp* root : spareRoots()) vscmGcSave(root);
    vscmAtTerminate(sparesForget);
    vscm_FrameSparesRootedV = true;
}

/*
 * ----------------------------------------------------------------------
 * Definition and assignment
 * ----------------------------------------------------------------------
 */

static void checkSymbol(vscmSexp symbol) {
    if (!vscmIsSymbol(symbol)) vscmErr(symbol, KESTREL_NOT_SYMBOL, vscm_Text(symbol));
}

/*
 * vscmDefvar --
 *     Defines a variable in the innermost frame: the global value for a nil
 *     environment; a new (value . nil) entry of a table frame; the hook's
 *     set procedure of a hook frame; in a variable frame, the value pair of
 *     the variable when the frame has it (so closures that captured the
 *     frame see the new value), else the variable pushed on the frame.
 * Results:
 *     The symbol; for a table frame the previous entry (null when none).
 * Side effects:
 *     Messages 4013 (not a symbol), 5003 (malformed environment or frame),
 *     5002 (value list shorter than the variables) and 5004 (a variable
 *     list that is not a list).
 */
vscmSexp vscmDefvar(vscmSexp symbol, vscmSexp value, vscmSexp env) {
    checkSymbol(symbol);
    if (env == nullptr) {
        symbol->b.sexp = value;
        return symbol;
    }
    if (!isPair(env) || !isPair(env->a.sexp)) vscmErr(env, KESTREL_BAD_FRAME, vscm_Text(env));
    vscmSexp frame = env->a.sexp;
    vscmSexp head = frame->a.sexp;
    if (vscmTypeOf(head) == vscmTypeTable) {
        vscmSexp pair = vscmCons(value, nullptr);
        vscm_EnvBindingsChanged();
        return reinterpret_cast<vscmSexp>(
            qxSymStore(vscmTableOf(head), symbol, reinterpret_cast<qxWord>(pair)));
    }
    if (vscmTypeOf(head) == vscmTypeTypespec) {
        vscm_VarHookSet(head, symbol, value);
        return symbol;
    }
    vscmSexp values = frame->b.sexp;
    vscmSexp vars = head;
    for (; isPair(vars); vars = vars->b.sexp, values = isPair(values) ? values->b.sexp : nullptr) {
        if (vars->a.sexp != symbol) continue;
        if (!isPair(values)) vscmErr(frame, KESTREL_SHORT_VALUES, vscm_Text(frame));
        vscm_GcWrite(values);
        values->a.sexp = value;
        return symbol;
    }
    if (vars != nullptr) vscmErr(frame, KESTREL_BAD_VARIABLES, vscm_Text(frame));
    vscmSexp newVars = vscmCons(symbol, frame->a.sexp);
    vscmSexp newValues = vscmCons(value, frame->b.sexp);
    vscm_GcWrite(frame);
    frame->a.sexp = newVars;
    frame->b.sexp = newValues;
    vscm_EnvBindingsChanged();
    return symbol;
}

/*
 * vscmSetvar --
 *     Assigns the innermost binding of a variable, else its global value.
 * Results:
 *     The symbol.
 * Side effects:
 *     A hooked binding runs the hook's set procedure.  Messages 4013 (not
 *     a symbol) and 5001 (no binding and the symbol is unbound), and those
 *     of the lookup.
 */
vscmSexp vscmSetvar(vscmSexp symbol, vscmSexp value, vscmSexp env) {
    checkSymbol(symbol);
    if (vscm_SetvarQuick(symbol, value, env)) return symbol;
    vscmGcGuard keepValue(&value);   // a hook met by the lookup may run scripts
    vscmSexp pair = vscmEnvlookup(symbol, env);
    if (pair == nullptr) {
        if (vscmIsUnbound(symbol)) vscmErr(symbol, KESTREL_UNBOUND_SET, vscm_Text(symbol));
        symbol->b.sexp = value;
    } else if (vscmTypeOf(pair->b.sexp) == vscmTypeTypespec) {
        vscm_VarHookSet(pair->b.sexp, symbol, value);
    } else {
        vscm_GcWrite(pair);
        pair->a.sexp = value;
    }
    return symbol;
}

/*
 * ----------------------------------------------------------------------
 * Address cells
 * ----------------------------------------------------------------------
 */

static vscmSexp checkAddress(vscmSexp address) {
    if (vscmTypeOf(address) != vscmTypeAddress) vscmErr(address, KESTREL_NOT_ADDRESS, vscm_Text(address));
    return address->a.sexp;
}

static bool isSymbolHolder(vscmSexp holder) {
    return vscmTypeOf(holder) == vscmTypeSymbol || vscmTypeOf(holder) == vscmTypeBool;
}

/*
 * vscmValue --
 *     The value at an address: the car of a pair holder, the global value of
 *     a symbol holder.
 * Side effects:
 *     Messages 4021 (not an address) and 4322 (any other holder).
 */
vscmSexp vscmValue(vscmSexp address) {
    vscmSexp holder = checkAddress(address);
    if (!isPair(holder) && !isSymbolHolder(holder)) vscmErr(address, KESTREL_BAD_ADDRESS, vscm_Text(holder));
    vscm_StrRead(holder);
    return isPair(holder) ? holder->a.sexp : holder->b.sexp;
}

/*
 * vscmSetValue --
 *     Stores a value at an address (nothing for a holder that is neither a
 *     pair nor a symbol).
 * Results:
 *     The value; message 4021 when the first argument is not an address.
 */
vscmSexp vscmSetValue(vscmSexp address, vscmSexp value) {
    vscmSexp holder = checkAddress(address);
    if (isPair(holder)) {
        vscm_GcWrite(holder);
        holder->a.sexp = value;
    } else if (isSymbolHolder(holder)) {
        holder->b.sexp = value;
    }
    return value;
}
