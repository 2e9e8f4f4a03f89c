// vscmPrim.cc -- the shared cells and their slots, the typespecs of the type
// codes, the builtins "typeof" and "istype", and the start-up of the cell
// layer.

#include "vscmPrim.h"

#include "kestrelMsg.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmMsg.h"
#include "vscmPkg.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"

#include <string>

/*
 * The slots of vscmPrimV.  State files store native-function and
 * special-form cells by slot: never renumber a row.
 */
const vscmPrimSlotRec vscmPrimSlots[vscmPrimCount] = {
    /*  0 */ {"address", vscmPrimKey},
    /*  1 */ {"sub", vscmPrimBuiltin},
    /*  2 */ {"&&", vscmPrimKey},
    /*  3 */ {"apply", vscmPrimKey},
    /*  4 */ {"add", vscmPrimBuiltin},
    /*  5 */ {"break", vscmPrimKey},
    /*  6 */ {"*check_arg_types*", vscmPrimBuiltin},
    /*  7 */ {"mul", vscmPrimBuiltin},
    /*  8 */ {"continue", vscmPrimKey},
    /*  9 */ {"declare", vscmPrimKey},
    /* 10 */ {"div", vscmPrimBuiltin},
    /* 11 */ {":=", vscmPrimKey},
    /* 12 */ {"mod", vscmPrimBuiltin},
    /* 13 */ {"expt", vscmPrimBuiltin},
    /* 14 */ {"evalq", vscmPrimKey},
    /* 15 */ {"FALSE", vscmPrimShared},
    /* 16 */ {"lt", vscmPrimBuiltin},
    /* 17 */ {"gt", vscmPrimBuiltin},
    /* 18 */ {"if", vscmPrimKey},
    /* 19 */ {"iterate", vscmPrimShared},
    /* 20 */ {"lambda", vscmPrimKey},
    /* 21 */ {"le", vscmPrimBuiltin},
    /* 22 */ {"list", vscmPrimBuiltin},
    /* 23 */ {"ge", vscmPrimBuiltin},
    /* 24 */ {"==", vscmPrimBuiltin},
    /* 25 */ {"ne", vscmPrimBuiltin},
    /* 26 */ {"neg", vscmPrimBuiltin},
    /* 27 */ {"complex", vscmPrimBuiltin},
    /* 28 */ {"not", vscmPrimBuiltin},
    /* 29 */ {"1.0", vscmPrimShared},
    /* 30 */ {"||", vscmPrimKey},
    /* 31 */ {"package", vscmPrimKey},
    /* 32 */ {"bit_and", vscmPrimBuiltin},
    /* 33 */ {"quote", vscmPrimKey},
    /* 34 */ {"return", vscmPrimKey},
    /* 35 */ {"reverse_dot", vscmPrimBuiltin},
    /* 36 */ {"bit_or", vscmPrimBuiltin},
    /* 37 */ {"sequence", vscmPrimKey},
    /* 38 */ {"=", vscmPrimKey},
    /* 39 */ {"_setvalue", vscmPrimBuiltin},
    /* 40 */ {"bit_xor", vscmPrimBuiltin},
    /* 41 */ {"TRUE", vscmPrimShared},
    /* 42 */ {"**unbound-marker**", vscmPrimShared},
    /* 43 */ {"while", vscmPrimKey},
    /* 44 */ {"_value", vscmPrimBuiltin},
    /* 45 */ {"bit_not", vscmPrimBuiltin},
    /* 46 */ {"vector", vscmPrimBuiltin},
    /* 47 */ {"vector_ref", vscmPrimBuiltin},
    /* 48 */ {"0.0", vscmPrimShared},
    /* 49 */ {"catch", vscmPrimKey},
    /* 50 */ {"catchexc", vscmPrimKey},
    /* 51 */ {"unwind", vscmPrimKey},
    /* 52 */ {"index_ref", vscmPrimBuiltin},
    /* 53 */ {"index_set", vscmPrimBuiltin},
    /* 54 */ {"vector_set", vscmPrimBuiltin},
    /* 55 */ {nullptr, vscmPrimFree},
    /* 56 */ {nullptr, vscmPrimFree},
    /* 57 */ {nullptr, vscmPrimFree},
};

vscmSexp vscmPrimV[vscmPrimCount];
qxTypespec** vscmPrimTypes;
vscmSexp vscmKestrelPackageV;

// Names of the typespecs of the type codes.
static const char* const primTypeNames[vscmTypeMax + 1] = {
    "nilVT",     "consVT",     "flonumVT",   "symbolVT",   "subr_0VT",       "subr_1VT",
    "subr_2VT",  "subr_3VT",   "subr_4VT",   "lsubrVT",    "fixnumVT",       "special_formVT",
    "closureVT", "callbackVT", "typespecVT", "complexVT",  "vectorVT",       "tableVT",
    "fsubrVT",   "addressVT",  "boolVT",     "maxVT"};

/*
 * vscmTB --
 *     The type base of arbitrary script values (vscmVT) and of the type-code
 *     typespecs: kind 2, values never copied nor freed by the holder.  The
 *     text of a value is that of its own typespec for a typespec cell (none
 *     when that has no type base), else its printed form; a text reads back
 *     as the value of the statement it makes, evaluated globally.
 */
static void tbFormat(const qxWord* value, const void*, qxTypeEmitProc emit, void* context) {
    vscmSexp x = reinterpret_cast<vscmSexp>(*value);
    if (vscmTypeOf(x) != vscmTypeTypespec) {
        emit(context, vscm_Text(x));
        return;
    }
    const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
    if (ts->base != nullptr && ts->base->toString != nullptr) ts->base->toString(&x->b.word, ts->params, emit, context);
}

static void tbParse(const char* text, const void*) {
    if (vscmParseLineProcV == nullptr) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmVT: no parser is installed");
    }
    std::string statement = std::string(text) + ";";
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmParseLineProcV(statement.c_str(), nullptr));
}

const qxTypeBase vscmTB = {qxTypeKindOwned, tbParse, tbFormat, qxTypeFreeNothing, qxTypeReturnArg,
                           qxTypeFreeTsNothing};
qxTypespec vscmTS = {"vscmVT", &vscmTB, nullptr, 1};

/*
 * vscmPrimStore --
 *     Puts a cell in its slot of vscmPrimV.
 * Side effects:
 *     A pre-condition failure when the slot is out of range, or when a
 *     native-procedure cell does not carry the name of the slot's row.
 */
void vscmPrimStore(int slot, vscmSexp cell) {
    if (slot < 0 || slot >= vscmPrimCount) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmPrimStore: no such slot");
    }
    int type = vscmTypeOf(cell);
    bool named = (type >= vscmTypeSubr0 && type <= vscmTypeLsubr) || type == vscmTypeSpecialForm ||
                 type == vscmTypeFsubr;
    const char* want = vscmPrimSlots[slot].name;
    if (named && (want == nullptr || cell->a.name == nullptr || !qxStrEqu(want, cell->a.name))) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmPrimStore: cell of another name");
    }
    vscmPrimV[slot] = cell;
}

/*
 * vscmPrimSlotOf --
 *     The slot that holds a cell.
 * Results:
 *     The slot, or -1 when no slot holds it (nil gives -1).
 */
int vscmPrimSlotOf(vscmSexp cell) {
    if (cell == nullptr) return -1;
    for (int i = 0; i < vscmPrimCount; i++) {
        if (vscmPrimV[i] == cell) return i;
    }
    return -1;
}

vscmSexp vscmPrimTypeCell(int type) {
    if (vscmPrimTypes == nullptr || type < 0 || type > vscmTypeMax) return nullptr;
    return static_cast<vscmSexp>(const_cast<void*>(vscmPrimTypes[type]->params));
}

/*
 * primTypesInit --
 *     Makes the typespec records of the type codes (tag "Kestrel typecodes"),
 *     each wrapped in a typespec cell of qxTypespecVT that owns its one
 *     reference, and binds the symbol of each name to its cell.
 */
static void primTypesInit() {
    vscmPrimTypes = static_cast<qxTypespec**>(
        qxMemCalloc(vscmTypeMax + 1, sizeof(qxTypespec*), "Kestrel typecodes"));
    for (int i = 0; i <= vscmTypeMax; i++) {
        qxTypespec* ts = static_cast<qxTypespec*>(qxMemMalloc(sizeof(qxTypespec), "Kestrel typecodes"));
        ts->name = qxStrCpy(primTypeNames[i]);
        ts->base = &vscmTB;
        ts->refCount = 1;
        vscmSexp cell = vscm_TypespecMake(qxTypespecVT, reinterpret_cast<qxWord>(ts));
        ts->params = cell;
        vscmPrimTypes[i] = ts;
        vscmStaticStringToSymbol(primTypeNames[i])->b.sexp = cell;
    }
}

/*
 * vscmCoreInit --
 *     Brings up the cell layer, the static heap current: the heaps, the
 *     symbol table, TRUE, FALSE, "nil", "iterate", the shared flonums 0.0
 *     and 1.0, the type-code typespecs, the package "kestrel" and the
 *     file-name table.
 */
void vscmCoreInit() {
    vscmHeapInit(static_cast<int>(vscm_GcPref("block_size")), static_cast<int>(vscm_GcPref("blocks")));
    vscmSemiV[0] = vscmHeapCreate();
    vscmSemiV[1] = vscmHeapCreate();
    vscmStaticHeapV = vscmHeapCreate();
    vscmSemiIndexV = 0;
    vscmCurrentHeapV = vscmStaticHeapV;
    vscmInitialGcStateV = vscmGcStatic;

    vscm_SymTableInit();
    static const int truth[2] = {vscmPrimTrue, vscmPrimFalse};
    for (int slot : truth) {
        vscmSexp s = vscmStaticStringToSymbol(vscmPrimSlots[slot].name);
        s->b.sexp = s;
        s->type = vscmTypeBool;
        vscmPrimV[slot] = s;
    }
    vscmStaticStringToSymbol("nil")->b.sexp = nullptr;
    vscmPrimV[vscmPrimIterate] = vscmStaticStringToSymbol("iterate");
    vscmPrimV[vscmPrimZero] = vscmFlocons(0.0);
    vscmPrimV[vscmPrimOne] = vscmFlocons(1.0);

    primTypesInit();
    vscmKestrelPackageV = vscmRegisterPackage("kestrel");
    vscm_FilenameTableInit();
}

/*
 * vscmMemEndStatic --
 *     Ends the filling of the static heap: new cells are collected cells of
 *     semispace 0, and the collector takes its tuning preferences.
 */
void vscmMemEndStatic() {
    vscmInitialGcStateV = vscmGcCollected;
    vscmSemiIndexV = 0;
    vscmCurrentHeapV = vscmSemiV[0];
    vscm_GcReadTuning();
}

/*
 * vscm_PrimTerminate --
 *     Forgets the shared cells and frees the array of type-code typespecs
 *     (the records went with the cells that owned them).
 */
void vscm_PrimTerminate() {
    for (auto& cell : vscmPrimV) cell = nullptr;
    qxMemFree(vscmPrimTypes);
    vscmPrimTypes = nullptr;
    vscmKestrelPackageV = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Builtins
 * ----------------------------------------------------------------------
 */

/*
 * vscmTypeof --
 *     "typeof" (x): the typespec cell of x's type code; for a typespec cell,
 *     the global value of the symbol named by its typespec's name.
 * Side effects:
 *     Message 4411 when that symbol does not exist or is unbound.
 */
vscmSexp vscmTypeof(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeTypespec) return vscmPrimTypeCell(vscmTypeOf(x));
    const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
    vscmSexp symbol = reinterpret_cast<vscmSexp>(qxSymFetch(vscmSymTableV, ts->name));
    if (symbol == nullptr || vscmIsUnbound(symbol)) vscmErr(x, KESTREL_NO_TYPE, vscm_Text(x));
    return vscmSymbolValue(symbol);
}

/*
 * vscmIstype --
 *     "istype" (x, t): TRUE when x is a typespec cell whose typespec is t's
 *     or shares its type base, or when t is the typespec of x's type code.
 * Side effects:
 *     Message 4025 when t is not a typespec cell of qxTypespecVT.
 */
vscmSexp vscmIstype(vscmSexp x, vscmSexp t) {
    if (vscmTypeOf(t) != vscmTypeTypespec || t->a.ptr != qxTypespecVT) vscmErr(t, KESTREL_NOT_TYPE, vscm_Text(t));
    const qxTypespec* want = reinterpret_cast<const qxTypespec*>(t->b.word);
    if (vscmTypeOf(x) == vscmTypeTypespec) {
        const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
        if (ts == want || (ts->base != nullptr && want != nullptr && ts->base == want->base)) {
            return vscmTrue();
        }
    }
    return vscmBool(vscmPrimTypes != nullptr && want == vscmPrimTypes[vscmTypeOf(x)]);
}
