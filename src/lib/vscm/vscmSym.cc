// vscmSym.cc -- interned symbols and the symbol builtins.

#include "vscmSym.h"

#include "kestrelMsg.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmPrim.h"

#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"

qxSymTable* vscmSymTableV;

// Names copied by vscmStringToSymbol; they live as long as the table.
static char** ownedNames;
static int ownedCount;
static int ownedCapacity;

/*
 * vscm_SymTableInit --
 *     Makes the symbol table: 401 slots keyed by name strings that the
 *     table neither copies nor frees, growing itself.
 */
void vscm_SymTableInit() {
    vscmSymTableV = qxSymCreate(401, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn, qxSymDummy);
    qxSymDynamic(vscmSymTableV, 1.0, 2.0);
}

/*
 * vscm_SymTableDestroy --
 *     Destroys the symbol table and frees the names copied for it.
 */
void vscm_SymTableDestroy() {
    if (vscmSymTableV != nullptr) qxSymDestroy(vscmSymTableV, qxSymDummy);
    vscmSymTableV = nullptr;
    for (int i = 0; i < ownedCount; i++) qxStrFree(ownedNames[i]);
    qxMemFree(ownedNames);
    ownedNames = nullptr;
    ownedCount = ownedCapacity = 0;
}

vscmSexp vscmUnboundMarker() {
    return vscmPrimV[vscmPrimUnbound];
}

// The symbol stored under name, or null.
static inline vscmSexp symFind(const char* name) {
    return reinterpret_cast<vscmSexp>(qxSymFetch(vscmSymTableV, name));
}

// A new symbol of the name (kept as it is), unbound, in the table.
static vscmSexp symAdd(const char* name) {
    vscmSexp symbol = vscmSymcons(name, vscmUnboundMarker());
    qxSymStore(vscmSymTableV, name, reinterpret_cast<qxWord>(symbol));
    return symbol;
}

/*
 * vscmStaticStringToSymbol --
 *     The interned symbol of a name that outlives the interpreter.
 * Results:
 *     The symbol; a new one keeps the caller's string as its name.
 */
vscmSexp vscmStaticStringToSymbol(const char* name) {
    vscmSexp symbol = symFind(name);
    return symbol != nullptr ? symbol : symAdd(name);
}

/*
 * vscmStringToSymbol --
 *     The interned symbol of a name of any lifetime.
 * Results:
 *     The symbol; a new one gets an owned copy of the name.
 */
vscmSexp vscmStringToSymbol(const char* name) {
    vscmSexp symbol = symFind(name);
    if (symbol != nullptr) return symbol;
    if (ownedCount == ownedCapacity) {
        ownedCapacity = ownedCapacity ? ownedCapacity * 2 : 64;
        ownedNames = static_cast<char**>(
            qxMemRealloc(ownedNames, ownedCapacity * sizeof(char*), "Kestrel symbol names"));
    }
    char* copy = qxStrCpy(name);
    ownedNames[ownedCount++] = copy;
    return symAdd(copy);
}

/*
 * vscmSymbolToString --
 *     The name of a symbol (TRUE and FALSE included), borrowed.
 * Side effects:
 *     Message 4013 for any other value.
 */
const char* vscmSymbolToString(vscmSexp symbol) {
    int type = vscmTypeOf(symbol);
    if (type != vscmTypeSymbol && type != vscmTypeBool) vscmErr(symbol, KESTREL_NOT_SYMBOL, vscm_Text(symbol));
    return symbol->a.name;
}

/*
 * ----------------------------------------------------------------------
 * Builtins
 * ----------------------------------------------------------------------
 */

// True for FALSE and for a boolean typespec cell whose datum is 0.
static bool symIsFalse(vscmSexp x) {
    if (x == vscmFalse()) return true;
    if (vscmTypeOf(x) != vscmTypeTypespec) return false;
    const void* ts = x->a.ptr;
    return (ts == qxTrueFalseVT || ts == qxYesNoVT || ts == qxOnOffVT) && x->b.word == 0;
}

static vscmSexp symNot(vscmSexp x) {
    return vscmBool(symIsFalse(x));
}

static vscmSexp symIssymbol(vscmSexp x) {
    return vscmBool(vscmTypeOf(x) == vscmTypeSymbol);
}

static vscmSexp symIsboolean(vscmSexp x) {
    return vscmBool(x != nullptr && (x == vscmTrue() || x == vscmFalse()));
}

static vscmSexp symIsbound(vscmSexp symbol, vscmSexp env) {
    if (!vscmIsSymbol(symbol)) vscmErr(symbol, KESTREL_NOT_SYMBOL, vscm_Text(symbol));
    return vscmBool(vscmEnvlookup(symbol, env) != nullptr || !vscmIsUnbound(symbol));
}

static vscmSexp symIsprocedure(vscmSexp x) {
    int type = vscmTypeOf(x);
    return vscmBool(type >= vscmTypeSubr0 && type <= vscmTypeCallback && type != vscmTypeFixnum);
}

static vscmSexp symExtractPackage(vscmSexp closure) {
    if (vscmTypeOf(closure) != vscmTypeClosure) vscmErr(closure, KESTREL_NOT_CLOSURE, vscm_Text(closure));
    return closure->a.sexp;
}

static vscmSexp symExtractFilename(vscmSexp x) {
    const char* file = vscmSexpFilename(x);
    if (file == nullptr) return nullptr;
    return vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy(file)));
}

// Pushes a symbol on the list at *list.
static int symCollect(qxWord symbol, const void*, qxWord list, qxWord) {
    vscmSexp* head = reinterpret_cast<vscmSexp*>(list);
    *head = vscmCons(reinterpret_cast<vscmSexp>(symbol), *head);
    return 1;
}

static vscmSexp symSymbolTable() {
    vscmSexp list = nullptr;
    qxSymLoop(vscmSymTableV, symCollect, reinterpret_cast<qxWord>(&list), 0);
    return list;
}

static vscmSexp symDefenv(vscmSexp symbol, vscmSexp value, vscmSexp env) {
    vscmGcGuard keepValue(&value);   // a hook frame's set procedure may collect
    vscmDefvar(symbol, value, env);
    return value;
}

/*
 * vscmSymInit --
 *     Makes the unbound marker, the pair (**unbound-marker** . nil), and
 *     registers the symbol builtins.
 */
void vscmSymInit() {
    vscmPrimV[vscmPrimUnbound] = vscmCons(vscmStaticStringToSymbol("**unbound-marker**"), nullptr);
    vscmPrimStore(vscmPrimNot, vscmInitSubr("not", vscmTypeSubr1, vscmFnOf(symNot)));
    vscmInitSubr("issymbol", vscmTypeSubr1, vscmFnOf(symIssymbol));
    vscmInitSubr("isboolean", vscmTypeSubr1, vscmFnOf(symIsboolean));
    vscmInitSubr("isbound", vscmTypeSubr2, vscmFnOf(symIsbound));
    vscmInitSubr("isprocedure", vscmTypeSubr1, vscmFnOf(symIsprocedure));
    vscmInitSubr("_extract_package", vscmTypeSubr1, vscmFnOf(symExtractPackage));
    vscmInitSubr("extract_filename", vscmTypeSubr1, vscmFnOf(symExtractFilename));
    vscmInitSubr("symbol_table", vscmTypeSubr0, vscmFnOf(symSymbolTable));
    vscmInitSubr("defenv", vscmTypeSubr3, vscmFnOf(symDefenv));
    vscmPrimStore(vscmPrimValue, vscmInitSubr("_value", vscmTypeSubr1, vscmFnOf(vscmValue)));
    vscmPrimStore(vscmPrimSetValue, vscmInitSubr("_setvalue", vscmTypeSubr2, vscmFnOf(vscmSetValue)));
}
