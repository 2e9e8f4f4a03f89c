// vscmCallback.cc -- native functions and typespec cells: registration,
// the pointer table of wrapper cells, conversion of script values to
// typespecs, native calls from scripts and script calls from native code.

#include "vscmCallback.h"

#include "kestrelMsg.h"
#include "vscmChar.h"
#include "vscmEnv.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"
#include "qxSym.h"

#include <climits>
#include <cmath>
#include <string>
#include <unordered_set>

/*
 * ----------------------------------------------------------------------
 * The pointer table
 * ----------------------------------------------------------------------
 */

// Native object -> the one typespec cell that wraps it.  Not a root: an
// entry counts only while its cell passes the re-check (wrapperOf).
static qxSymTable* pointerTable;

// The entries last used, by a hash of the object's address: an entry here
// is always the table's entry of that object, so a hit spares the search.
// at: the collection count when the cell was last known valid; no cell
// dies or moves until the next collection, and one finalised since was
// taken out of the table (vscm_TypespecForget).
enum { kRecentPointers = 64 };
static struct {
    const void* key;
    qxWord cell;
    long at;
} recentPointers[kRecentPointers];

static inline unsigned recentSlot(const void* key) {
    uintptr_t k = reinterpret_cast<uintptr_t>(key);
    return unsigned((k >> 4) ^ (k >> 10)) % kRecentPointers;
}

static void recentForgetAll() {
    for (auto& r : recentPointers) r = {nullptr, 0, -1};
}

static void pointerTableDestroy() {
    if (pointerTable != nullptr) qxSymDestroy(pointerTable, qxSymDummy);
    pointerTable = nullptr;
    recentForgetAll();
}

static qxSymTable* pointers() {
    if (pointerTable == nullptr) {
        pointerTable = qxSymCreate(101, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
        qxSymDynamic(pointerTable, 2.0, 2.0);
        qxOnExitAdd2(pointerTableDestroy);
    }
    return pointerTable;
}

void vscm_PointerTableClear() {
    if (pointerTable != nullptr) qxSymClear(pointerTable, qxSymDummy);
    recentForgetAll();
}

// The table's entry of an object (0: none); the table exists.  *valid:
// the cell is known to be a live cell still.
static inline qxWord pointerFetch(const void* key, bool* valid = nullptr) {
    auto& r = recentPointers[recentSlot(key)];
    if (r.key == key) {
        if (valid != nullptr) *valid = r.at == vscm_GcCollectionsV;
        return r.cell;
    }
    qxWord cell = qxSymFetch(pointerTable, key);
    if (cell != 0) r = {key, cell, -1};
    if (valid != nullptr) *valid = false;
    return cell;
}

// cell is a live cell (a new one, or one just checked).
static void pointerStore(const void* key, qxWord cell) {
    qxSymStore(pointers(), key, cell);
    recentPointers[recentSlot(key)] = {key, cell, vscm_GcCollectionsV};
}

static void pointerChecked(const void* key) {
    auto& r = recentPointers[recentSlot(key)];
    if (r.key == key) r.at = vscm_GcCollectionsV;
}

// The table exists.
static void pointerRemove(const void* key) {
    qxSymRemove(pointerTable, key);
    auto& r = recentPointers[recentSlot(key)];
    if (r.key == key) r = {nullptr, 0, -1};
}

/*
 * wrapperOf --
 *     The wrapper cell of a native object, re-checked: a valid cell of the
 *     current or the static heap, a typespec cell of that typespec holding
 *     that pointer.
 * Results:
 *     The cell, or nil.
 * Side effects:
 *     An entry that fails the re-check is removed.
 */
static vscmSexp wrapperOf(const qxTypespec* ts, qxWord datum) {
    if (pointerTable == nullptr) return nullptr;
    const void* key = reinterpret_cast<const void*>(datum);
    bool valid = false;
    vscmSexp cell = reinterpret_cast<vscmSexp>(pointerFetch(key, &valid));
    if (cell == nullptr) return nullptr;
    if ((valid || vscmSexpIsValid(cell)) && cell->type == vscmTypeTypespec && cell->a.ptr == ts &&
        cell->b.word == datum) {
        if (!valid) pointerChecked(key);
        return cell;
    }
    pointerRemove(key);
    return nullptr;
}

/*
 * vscm_TypespecMoved --
 *     A typespec cell was copied (by the collector or vscmTypespecCopy):
 *     the entry of a pointer-like datum that mapped to the old cell maps to
 *     the new one.
 */
void vscm_TypespecMoved(vscmSexp from, vscmSexp to) {
    qxWord datum = to->b.word;
    if (pointerTable == nullptr || datum == 0) return;
    if (!vscmIsPointerLike(static_cast<const qxTypespec*>(to->a.ptr))) return;
    const void* key = reinterpret_cast<const void*>(datum);
    if (pointerFetch(key) == reinterpret_cast<qxWord>(from)) pointerStore(key, reinterpret_cast<qxWord>(to));
}

/*
 * vscm_TypespecForget --
 *     A typespec cell is being finalised: the entry of its datum is
 *     removed only when it still maps to this cell, for a newer wrapper of
 *     the same object may have taken the entry since the cell died.
 */
void vscm_TypespecForget(vscmSexp cell) {
    qxWord datum = cell->b.word;
    if (pointerTable == nullptr || datum == 0) return;
    const void* key = reinterpret_cast<const void*>(datum);
    if (pointerFetch(key) == reinterpret_cast<qxWord>(cell)) pointerRemove(key);
}

/*
 * ----------------------------------------------------------------------
 * Typespec cells
 * ----------------------------------------------------------------------
 */

/*
 * vscmTypespecCons --
 *     Wraps a native value without copying it: a vscmVT value is a cell and
 *     is returned itself; a native object of a pointer-like typespec gets
 *     its existing wrapper when it has one.
 * Results:
 *     The cell, which owns the value when it is new.
 */
vscmSexp vscmTypespecCons(qxTypespec* ts,      // typespec of the value
                          qxWord* value)       // address of the value word
{
    qxWord datum = *value;
    if (ts == vscmVT) return reinterpret_cast<vscmSexp>(datum);
    bool pointer = datum != 0 && vscmIsPointerLike(ts);
    if (pointer) {
        vscmSexp cell = wrapperOf(ts, datum);
        if (cell != nullptr) return cell;
    }
    vscmSexp cell = vscm_TypespecMake(ts, datum);
    if (pointer) {
        pointerStore(reinterpret_cast<const void*>(datum), reinterpret_cast<qxWord>(cell));
    }
    return cell;
}

// A copy of a value of kind-2 typespecs, the value itself otherwise.
static inline qxWord copyOf(qxTypespec* ts, qxWord value) {
    const qxTypeBase* base = ts->base;
    if (base == nullptr || base->kind != qxTypeKindOwned || value == 0) return value;
    return base->copyValue != nullptr ? base->copyValue(value, ts->params) : value;
}

static inline void freeOf(qxTypespec* ts, qxWord value) {
    const qxTypeBase* base = ts->base;
    if (base == nullptr || base->kind != qxTypeKindOwned || value == 0) return;
    if (base->freeValue != nullptr) base->freeValue(value, ts->params);
}

/*
 * vscmTypespecConsCopy --
 *     Wraps a copy of a native value (the value itself for kind-0 types):
 *     a script value as it is; a native object of a pointer-like
 *     typespec, whose copy is the object itself, in its wrapper; any other
 *     value copied into a cell of its own.
 */
vscmSexp vscmTypespecConsCopy(qxTypespec* ts, qxWord* value) {
    qxWord datum = *value;
    if (ts == vscmVT) return reinterpret_cast<vscmSexp>(datum);
    if (datum != 0 && vscmIsPointerLike(ts)) return vscmTypespecCons(ts, &datum);
    return vscm_TypespecMake(ts, copyOf(ts, datum));
}

/*
 * vscmTypespecCopy --
 *     The move of a typespec cell: a new cell with the same typespec and
 *     datum, which takes over the old cell's typespec reference, datum and
 *     pointer-table entry; the old cell must not be finalised afterwards.
 * Results:
 *     The new cell; message 4014 for a value that is not a typespec cell.
 */
vscmSexp vscmTypespecCopy(vscmSexp cell) {
    if (vscmTypeOf(cell) != vscmTypeTypespec) vscmErr(cell, KESTREL_NOT_TYPESPEC_CELL, vscm_Text(cell));
    vscmSexp copy = vscmMakeSexp(vscmTypeTypespec);
    copy->a = cell->a;
    copy->b = cell->b;
    vscm_TypespecMoved(cell, copy);
    return copy;
}

/*
 * vscmTypespecDestroy --
 *     A module frees a native object: its wrapper, if it has one, becomes
 *     the string "<Deleted NAME>" with the typespec's name, so that scripts
 *     holding it see that instead of a dangling object.
 * Side effects:
 *     The object's pointer-table entry is removed in every case.
 */
void vscmTypespecDestroy(void* pointer,       // the object being freed
                         qxTypespec* ts)      // its typespec
{
    qxWord datum = reinterpret_cast<qxWord>(pointer);
    vscmSexp cell = wrapperOf(ts, datum);
    if (cell != nullptr) {
        std::string text = std::string("<Deleted ") + (ts->name != nullptr ? ts->name : "") + ">";
        cell->a.ptr = qxTypeTSCopy(qxStringVT);
        cell->b.word = reinterpret_cast<qxWord>(qxStrCpy(text.c_str()));
        qxTypeTSFree(ts);
    }
    if (pointerTable != nullptr) pointerRemove(pointer);
}

/*
 * ----------------------------------------------------------------------
 * Registration
 * ----------------------------------------------------------------------
 */

static void checkRecord(const vscmCallbackRec* record) {
    if (record->nargs < 0 || record->nargs > VSCM_CALLBACK_MAX_ARGS) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError,
                   "vscmRegisterCallback: more than 8 arguments");
    }
}

/*
 * vscmRegisterCallback --
 *     Makes the callback cell of a record and binds the record's script
 *     name (interned without copying) to it in the package (nil: global).
 * Results:
 *     The cell.
 * Side effects:
 *     A pre-condition failure for a record of more than 8 arguments.
 */
vscmSexp vscmRegisterCallback(vscmSexp package, const vscmCallbackRec* record) {
    checkRecord(record);
    vscmSexp cell = vscmCallbackCons(record->name, record);
    vscmDefvar(vscmStaticStringToSymbol(record->name), cell, package);
    return cell;
}

// The callback cell of a record, bound to no name (operator overloads).
vscmSexp vscmRegOverloadCallback(const vscmCallbackRec* record) {
    checkRecord(record);
    return vscmCallbackCons(record->name, record);
}

// Binds symbol in the package to a wrapped copy of the value.
static vscmSexp registerVariable(vscmSexp symbol, qxTypespec* ts, qxWord* value, vscmSexp package) {
    vscmSexp cell = vscmTypespecConsCopy(ts, value);
    vscmDefvar(symbol, cell, package);
    return cell;
}

/*
 * vscmRegisterVariable --
 *     Binds a static name in the package (nil: global) to a wrapped copy of
 *     a native value.
 * Results:
 *     The cell bound.
 */
vscmSexp vscmRegisterVariable(const char* name, qxTypespec* ts, qxWord* value, vscmSexp package) {
    return registerVariable(vscmStaticStringToSymbol(name), ts, value, package);
}

// The same for a name of any lifetime (copied).
vscmSexp vscmRegisterVariableAlloc(const char* name, qxTypespec* ts, qxWord* value, vscmSexp package) {
    return registerVariable(vscmStringToSymbol(name), ts, value, package);
}

/*
 * ----------------------------------------------------------------------
 * Queries and accessors
 * ----------------------------------------------------------------------
 */

/*
 * vscmNargs --
 *     The argument count of a procedure: 0 to 4 for the subrs, -2 (any)
 *     for an lsubr and for a closure whose parameters are no proper list,
 *     the parameters of a closure, the declared count of a callback.
 * Side effects:
 *     Message 4009 for a value that is not a procedure.
 */
int vscmNargs(vscmSexp proc) {
    int type = vscmTypeOf(proc);
    if (type >= vscmTypeSubr0 && type <= vscmTypeSubr4) return type - vscmTypeSubr0;
    if (type == vscmTypeLsubr) return -2;
    if (type == vscmTypeCallback) return static_cast<const vscmCallbackRec*>(proc->b.ptr)->nargs;
    if (type != vscmTypeClosure) vscmErr(proc, KESTREL_NOT_PROCEDURE, vscm_Text(proc));
    vscmSexp params = proc->b.sexp->a.sexp;
    int n = 0;
    for (; vscmTypeOf(params) == vscmTypeCons; params = params->b.sexp) n++;
    return params == nullptr ? n : -2;
}

/*
 * vscmCheckNargs --
 *     Checks that a procedure takes count arguments.
 * Results:
 *     The procedure; message 4201 when its count is neither count nor any.
 */
vscmSexp vscmCheckNargs(vscmSexp proc, int count) {
    int n = vscmNargs(proc);
    if (n != -2 && n != count) vscmErr(proc, KESTREL_ARG_COUNT, n, vscm_Text(proc), count);
    return proc;
}

int vscmIsFunction(vscmSexp x) {
    int type = vscmTypeOf(x);
    return (type >= vscmTypeSubr0 && type <= vscmTypeLsubr) || type == vscmTypeClosure ||
           type == vscmTypeCallback;
}

int vscmIsCallback(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCallback || vscmIsTsType(x, qxCallbackVT);
}

const vscmCallbackRec* vscmGetCallback(vscmSexp x) {
    if (vscmTypeOf(x) == vscmTypeCallback) return static_cast<const vscmCallbackRec*>(x->b.ptr);
    if (vscmIsTsType(x, qxCallbackVT)) return reinterpret_cast<const vscmCallbackRec*>(x->b.word);
    vscmErr(x, KESTREL_NOT_CALLBACK, vscm_Text(x));
}

int vscmIsTypespec(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeTypespec;
}

int vscmIsTsType(vscmSexp x, qxTypespec* ts) {
    return vscmTypeOf(x) == vscmTypeTypespec && x->a.ptr == ts;
}

int vscmIsTbType(vscmSexp x, const qxTypeBase* base) {
    return vscmTypeOf(x) == vscmTypeTypespec && static_cast<const qxTypespec*>(x->a.ptr)->base == base;
}

qxTypespec* vscmGetTypespec(vscmSexp x, qxWord* datum) {
    if (vscmTypeOf(x) != vscmTypeTypespec) vscmErr(x, KESTREL_NOT_TYPESPEC_CELL, vscm_Text(x));
    *datum = x->b.word;
    return static_cast<qxTypespec*>(x->a.ptr);
}

const qxTypeBase* vscmGetTypebase(vscmSexp x, qxWord* datum) {
    return vscmGetTypespec(x, datum)->base;
}

/*
 * vscmOptArg --
 *     An optional argument of a typespec: 0 for the empty list, the datum
 *     (borrowed) of a typespec cell of that typespec or of one on the same
 *     type base.
 * Side effects:
 *     Message 4210 for a typespec cell of another kind, 4014 for a value
 *     that is no typespec cell.
 */
qxWord vscmOptArg(vscmSexp x, qxTypespec* ts) {
    if (x == nullptr) return 0;
    if (vscmTypeOf(x) != vscmTypeTypespec) vscmErr(x, KESTREL_NOT_TYPESPEC_CELL, vscm_Text(x));
    const qxTypespec* own = static_cast<const qxTypespec*>(x->a.ptr);
    if (own != ts && (own->base == nullptr || own->base != ts->base)) {
        std::string text = vscm_Text(x);
        vscmErr(x, KESTREL_OPT_ARG_TYPE, text.c_str(), ts->name);
    }
    return x->b.word;
}

qxWord vscmOptArgTb(vscmSexp x, const qxTypeBase* base) {
    if (x == nullptr) return 0;
    if (!vscmIsTbType(x, base)) vscmErr(x, KESTREL_OPT_ARG_BASE, vscm_Text(x));
    return x->b.word;
}

// A double truncated toward zero and saturated to the 32-bit integers; a
// NaN gives the largest, or the smallest when its sign bit is set.
// (Within the bounds the conversion to long itself truncates toward zero;
// a value that truncates to a bound is at or beyond it.)
static inline long truncLong(double d, long min, long max) {
    if (__builtin_expect(d > double(min) && d < double(max), 1)) return long(d);
    if (std::isnan(d)) return std::signbit(d) ? min : max;
    return d <= double(min) ? min : max;
}

// The number a value holds, as a double: flonums, and integer and float
// typespec cells; false for anything else.
static bool numberOf(vscmSexp x, double* d) {
    if (vscmTypeOf(x) == vscmTypeFlonum) {
        *d = x->a.num;
        return true;
    }
    if (vscmTypeOf(x) != vscmTypeTypespec) return false;
    const qxTypeBase* base = static_cast<const qxTypespec*>(x->a.ptr)->base;
    if (base == &qxIntTB) {
        *d = double(x->b.word);
        return true;
    }
    if (base == &qxFloatTB && x->b.word != 0) {
        *d = *reinterpret_cast<const double*>(x->b.word);
        return true;
    }
    return false;
}

/*
 * vscmSexpToInt --
 *     The integer of a number: a flonum or float cell truncated toward zero,
 *     an integer cell's datum, saturated to 32 bits.
 * Side effects:
 *     Message 4601 for any other value.
 */
int vscmSexpToInt(vscmSexp x) {
    double d;
    if (!numberOf(x, &d)) vscmErr(x, KESTREL_NOT_INT, vscm_Text(x));
    if (vscmIsTbType(x, &qxIntTB)) {
        return int(x->b.word < INT_MIN ? INT_MIN : x->b.word > INT_MAX ? INT_MAX : x->b.word);
    }
    return int(truncLong(d, INT_MIN, INT_MAX));
}

// The same as an unsigned 32-bit value; message 4610.
uint32_t vscmSexpToULong(vscmSexp x) {
    double d;
    if (!numberOf(x, &d)) vscmErr(x, KESTREL_NOT_UNSIGNED, vscm_Text(x));
    if (vscmIsTbType(x, &qxIntTB)) {
        return uint32_t(x->b.word < 0 ? 0 : x->b.word > long(UINT32_MAX) ? UINT32_MAX : x->b.word);
    }
    if (std::isnan(d)) return std::signbit(d) ? 0 : uint32_t(INT_MAX);   // as the signed conversion
    return uint32_t(truncLong(d, 0, long(UINT32_MAX)));
}

// The double of a number; message 4602.
double vscmSexpToDouble(vscmSexp x) {
    double d;
    if (!numberOf(x, &d)) vscmErr(x, KESTREL_NOT_DOUBLE, vscm_Text(x));
    return d;
}

/*
 * ----------------------------------------------------------------------
 * Conversion of script values
 * ----------------------------------------------------------------------
 */

static bool isBooleanTs(const void* ts) {
    return ts == qxTrueFalseVT || ts == qxYesNoVT || ts == qxOnOffVT;
}

// Rule of flonums for integer and float typespecs; the result goes to
// qxTypeReturnDataV.
static void flonumTo(qxTypespec* ts, double d) {
    bool isFloat = ts->base == &qxFloatTB;
    bool outside = false;
    if (ts->params != nullptr) {
        if (isFloat) {
            const qxTypeFloatParams* p = static_cast<const qxTypeFloatParams*>(ts->params);
            outside = d < p->min || d > p->max;
        } else {
            const qxTypeIntParams* p = static_cast<const qxTypeIntParams*>(ts->params);
            outside = d < double(p->min) || d > double(p->max);
        }
    }
    if (outside) {
        // The type's own parse reports its range error; its outcome stands.
        std::string text = qxSprintfStatic("%f", d);
        ts->base->fromString(text.c_str(), ts->params);
        return;
    }
    if (isFloat) {
        qxTypeReturnDataV = reinterpret_cast<qxWord>(qxTypeAllocDouble(d));
    } else {
        qxTypeReturnDataV = qxWord(truncLong(d, INT_MIN, INT_MAX));
    }
}

/*
 * vscmSexpToTypespec --
 *     Converts a script value to a native value of a typespec, by the first
 *     rule that applies: vscmVT takes the cell; a typespec cell of the
 *     typespec (or a string for qxStringVT) gives its datum, copied for
 *     kind-2 types; a vscmVT cell wrapping a typespec cell is unwrapped;
 *     booleans; callbacks; string arrays from lists and vectors; flonums
 *     for integer and float types; then typespec cells through
 *     qxTypeConvert and anything else through its printed text.
 * Results:
 *     The native value in qxTypeReturnDataV; a kind-2 value is new.
 * Side effects:
 *     Message 4202 when the typespec cannot be reached; the failures of the
 *     conversions and parses.
 */
void vscmSexpToTypespec(qxTypespec* ts, vscmSexp x) {
    for (;;) {
        if (ts == vscmVT) {
            qxTypeReturnDataV = reinterpret_cast<qxWord>(x);
            return;
        }
        if (vscmTypeOf(x) != vscmTypeTypespec) break;
        const qxTypespec* own = static_cast<const qxTypespec*>(x->a.ptr);
        if (own == ts || (ts == qxStringVT && own->base == &qxStringTB)) {
            qxTypeReturnDataV = copyOf(ts, x->b.word);
            return;
        }
        if (own != vscmVT || vscmTypeOf(reinterpret_cast<vscmSexp>(x->b.word)) != vscmTypeTypespec) break;
        x = reinterpret_cast<vscmSexp>(x->b.word);
    }
    int type = vscmTypeOf(x);
    bool truth = x == vscmTrue() || x == vscmFalse() || (type == vscmTypeTypespec && isBooleanTs(x->a.ptr));
    if (isBooleanTs(ts) && truth) {
        qxTypeReturnDataV = x == vscmTrue() ? 1 : x == vscmFalse() ? 0 : x->b.word != 0;
        return;
    }
    if (type == vscmTypeCallback && ts == qxCallbackVT) {
        qxTypeReturnDataV = reinterpret_cast<qxWord>(x->b.ptr);
        return;
    }
    if (ts == qxStrArrayVT && (type == vscmTypeNil || type == vscmTypeCons || type == vscmTypeVector)) {
        qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmSexpToStringArray(x, nullptr));
        return;
    }
    if (type == vscmTypeFlonum && ts->base != nullptr && (ts->base == &qxFloatTB || ts->base == &qxIntTB)) {
        flonumTo(ts, x->a.num);
        return;
    }
    if (ts != qxVoidVT && (ts->base == nullptr || ts->base->fromString == qxNullTypedataProc)) {
        std::string text = vscm_Text(x);
        vscmErr(x, KESTREL_NO_CONVERSION, text.c_str(), ts->name);
    }
    if (type == vscmTypeTypespec) {
        qxWord datum = x->b.word;
        qxTypeConvert(static_cast<qxTypespec*>(x->a.ptr), ts, &datum);
        return;
    }
    if (ts == qxVoidVT) {
        qxTypeReturnDataV = 0;
        return;
    }
    std::string text = vscm_Text(x);
    ts->base->fromString(text.c_str(), ts->params);
}

qxWord vscmSexpToTypespecData(qxTypespec* ts, vscmSexp x) {
    vscmSexpToTypespec(ts, x);
    return qxTypeReturnDataV;
}

// The empty list gives 0 without conversion.
qxWord vscmSexpToTypespec2(qxTypespec* ts, vscmSexp x) {
    if (x == nullptr) return 0;
    return vscmSexpToTypespecData(ts, x);
}

void vscmSexpConverter(qxTypespec*, qxTypespec* to, qxWord* value) {
    vscmSexpToTypespec(to, reinterpret_cast<vscmSexp>(*value));
}

/*
 * The targets whose converter from script values vscmRegisterType
 * registered: a native call converts a script argument to one of them
 * with vscmSexpToTypespec itself, as the registered converter would,
 * without the search of the converter table (whose entries from script
 * values all share one hash chain).
 */
static std::unordered_set<const qxTypespec*>* sexpTargets;

// The last target asked about and the answer (the arguments of one
// native function are often of one type).
static const qxTypespec* lastTarget;
static bool lastNoted;
// Whether qxIntVT is among them.
static bool intNoted;

static void sexpTargetsDestroy() {
    delete sexpTargets;
    sexpTargets = nullptr;
    lastTarget = nullptr;
    intNoted = false;
}

void vscm_NoteSexpConverter(const qxTypespec* to) {
    lastTarget = nullptr;
    if (sexpTargets == nullptr) {
        sexpTargets = new std::unordered_set<const qxTypespec*>;
        qxOnExitAdd2(sexpTargetsDestroy);
    }
    sexpTargets->insert(to);
    if (to == qxIntVT) intNoted = true;
}

// A script value (a cell) converted to the typespec to: qxTypeReturnDataV.
static inline void convertSexp(qxTypespec* to, qxWord cell) {
    if (to != lastTarget) {
        lastTarget = to;
        lastNoted = sexpTargets != nullptr && sexpTargets->count(to) != 0;
    }
    if (lastNoted && vscm_ResolveOnV) {
        vscmSexpToTypespec(to, reinterpret_cast<vscmSexp>(cell));
    } else {
        qxTypeConvert(vscmVT, to, &cell);
    }
}

/*
 * ----------------------------------------------------------------------
 * Native calls
 * ----------------------------------------------------------------------
 */

// The range of qxIntVT's parameters as doubles, for the bounds it was
// taken from; within: the range lies within the 32-bit integers, where a
// plain truncation is truncLong's.
static struct {
    long lmin, lmax;
    double min, max;
    bool within;
} intRange = {1, 0, 1.0, 0.0, false};   // consistent even for those bounds

// Whether the inline conversion applies at all, with intRange brought
// up to date.
static inline bool intsInline() {
    if (!intNoted || !vscm_ResolveOnV) return false;
    const qxTypeIntParams* p = static_cast<const qxTypeIntParams*>(qxIntVT->params);
    if (p == nullptr || qxIntVT->base != &qxIntTB) return false;
    if (__builtin_expect(intRange.lmin != p->min || intRange.lmax != p->max, 0)) {
        intRange = {p->min, p->max, double(p->min), double(p->max), p->min >= INT_MIN && p->max <= INT_MAX};
    }
    return true;
}

// The conversion itself, once intsInline has answered true.
static inline bool intOfFlonumIn(vscmSexp cell, qxWord* word) {
    double d = cell->a.num;
    if (!(d >= intRange.min && d <= intRange.max)) return false;
    *word = intRange.within ? qxWord(long(d)) : qxWord(truncLong(d, INT_MIN, INT_MAX));
    return true;
}

/*
 * intOfFlonum --
 *     The conversion of a flonum to qxIntVT by vscmSexpToTypespec (the
 *     registered converter) where it cannot fail: a value within the
 *     type's range, truncated.
 * Results:
 *     True with the value in *word; false when the general path must run.
 */
static inline bool intOfFlonum(vscmSexp cell, qxWord* word) {
    return vscmTypeOf(cell) == vscmTypeFlonum && intsInline() && intOfFlonumIn(cell, word);
}

// A native result as a script value: nothing for qxVoidVT and for a null
// kind-2 result, the cell itself for vscmVT, else a wrapper that owns it.
static vscmSexp wrapResult(qxTypespec* ts, qxWord result) {
    if (ts == qxVoidVT) return nullptr;
    if (ts->base != nullptr && ts->base->kind == qxTypeKindOwned && result == 0) return nullptr;
    return vscmTypespecCons(ts, &result);
}

/*
 * vscm_CallCallback --
 *     The typed call of a native function: the arguments are brought to
 *     the record's typespecs (typespec cells given as vscmVT are unwrapped
 *     first, and a call whose arguments already fit passes them straight
 *     through), the function runs, and its result is converted to the
 *     wanted typespec when that is neither the record's nor qxVoidVT.
 * Results:
 *     The result in qxTypeReturnDataV (for a wanted qxVoidVT a kind-2
 *     result has been freed).
 * Side effects:
 *     Message 4203 for another argument count.  A failure while converting
 *     or in the converted call frees what was converted and raises 4209
 *     with the failure chained behind.
 */
void vscm_CallCallback(const vscmCallbackRec* record,     // the native function
                       qxTypespec* want,                  // wanted result typespec
                       int n,                             // arguments given
                       qxTypespec* const* types,          // their typespecs
                       const qxWord* words)               // their value words
{
    if (n != record->nargs || n > VSCM_CALLBACK_MAX_ARGS) {
        vscmErr(nullptr, KESTREL_CALLBACK_COUNT, record->name, record->nargs, n);
    }
    qxTypespec* s[VSCM_CALLBACK_MAX_ARGS];
    qxWord a[VSCM_CALLBACK_MAX_ARGS];
    bool convert = want != record->result && want != qxVoidVT;
    for (int i = 0; i < n; i++) {
        s[i] = types[i];
        a[i] = words[i];
        while (s[i] != record->args[i] && s[i] == vscmVT &&
               vscmTypeOf(reinterpret_cast<vscmSexp>(a[i])) == vscmTypeTypespec) {
            vscmSexp cell = reinterpret_cast<vscmSexp>(a[i]);
            s[i] = static_cast<qxTypespec*>(cell->a.ptr);
            a[i] = cell->b.word;
        }
        if (s[i] == record->args[i]) continue;
        // A flonum for a plain integer: its conversion, inline (the call
        // still counts as converted, for the failures it chains).
        if (s[i] == vscmVT && record->args[i] == qxIntVT &&
            intOfFlonum(reinterpret_cast<vscmSexp>(a[i]), &a[i])) {
            s[i] = qxIntVT;
        }
        convert = true;
    }
    if (!convert) {
        record->fn(a);
        if (want != record->result) freeOf(record->result, qxTypeReturnDataV);
        return;
    }
    qxWord given[VSCM_CALLBACK_MAX_ARGS];
    uint32_t converted = 0;
    auto release = [&] {
        for (int i = n - 1; i >= 0; i--) {
            if ((converted >> i & 1) == 0) continue;
            freeOf(record->args[i], a[i]);
            a[i] = given[i];
        }
        converted = 0;
    };
    qxExTry(qxExFailed, [&] {
        for (int i = 0; i < n; i++) {
            if (s[i] == record->args[i]) continue;
            given[i] = a[i];
            if (record->args[i] == vscmVT) {
                a[i] = reinterpret_cast<qxWord>(vscmTypespecConsCopy(s[i], &a[i]));
            } else if (s[i] == vscmVT) {
                convertSexp(record->args[i], a[i]);
                a[i] = qxTypeReturnDataV;
            } else {
                qxTypeConvert(s[i], record->args[i], &a[i]);
                a[i] = qxTypeReturnDataV;
            }
            converted |= 1u << i;
        }
        record->fn(a);
        if (want != record->result) {
            qxWord result = qxTypeReturnDataV;
            if (want == vscmVT) {
                qxTypeReturnDataV = reinterpret_cast<qxWord>(wrapResult(record->result, result));
            } else {
                // The result is freed whether or not it converts.
                qxExTry(qxExAll, [&] { qxTypeConvert(record->result, want, &result); }, [&] {
                    freeOf(record->result, result);
                    qxExThrow(qxExTagV, qxExErrV);
                });
                qxWord value = qxTypeReturnDataV;
                freeOf(record->result, result);
                qxTypeReturnDataV = value;
            }
        }
        release();
    }, [&] {
        release();
        vscmErr(nullptr, KESTREL_CALLBACK_CONVERSION, record->name);
    });
}

/*
 * simpleArgs --
 *     The argument words of a script call of a native function when every
 *     value reaches its typespec as vscm_CallCallback would bring it
 *     there without a conversion that allocates or can fail: the cell
 *     itself for vscmVT, the datum of a typespec cell of the very
 *     typespec, a flonum within range for qxIntVT.
 * Results:
 *     The words in a and 0, or 1 when a flonum was converted (the call
 *     then counts as converted, for the failures it chains); -1 when the
 *     general path must run.
 */
static inline int simpleArgs(const vscmCallbackRec* record, int n, const vscmSexp* values, qxWord* a) {
    int converted = 0;
    bool ints = intsInline();
    for (int i = 0; i < n; i++) {
        vscmSexp v = values[i];
        qxTypespec* want = record->args[i];
        int type = vscmTypeOf(v);
        if (want == vscmVT) {
            a[i] = reinterpret_cast<qxWord>(v);
        } else if (type == vscmTypeTypespec && v->a.ptr == want) {
            a[i] = v->b.word;
        } else if (want == qxIntVT && type == vscmTypeFlonum && ints && intOfFlonumIn(v, &a[i])) {
            converted = 1;
        } else {
            return -1;
        }
    }
    return converted;
}

/*
 * vscmRunCallback --
 *     Runs a native function on a list of evaluated arguments (each as a
 *     vscmVT value).
 * Results:
 *     Its result as a script value (see wrapResult).
 * Side effects:
 *     Message 4203 when the list is longer or shorter than the record's
 *     count; those of the typed call.
 */
vscmSexp vscmRunCallback(const vscmCallbackRec* record, vscmSexp args) {
    qxTypespec* s[VSCM_CALLBACK_MAX_ARGS];
    qxWord a[VSCM_CALLBACK_MAX_ARGS];
    int n = 0;
    vscmSexp p = args;
    for (; n < record->nargs && n < VSCM_CALLBACK_MAX_ARGS && vscmTypeOf(p) == vscmTypeCons; n++) {
        s[n] = vscmVT;
        a[n] = reinterpret_cast<qxWord>(p->a.sexp);
        p = p->b.sexp;
    }
    if (n != record->nargs || p != nullptr) {
        int length = n;
        for (; vscmTypeOf(p) == vscmTypeCons && length < INT_MAX; p = p->b.sexp) length++;
        vscmErr(nullptr, KESTREL_CALLBACK_COUNT, record->name, record->nargs, length);
    }
    vscm_CallCallback(record, record->result, n, s, a);
    return wrapResult(record->result, qxTypeReturnDataV);
}

/*
 * vscm_RunCallbackValues --
 *     vscmRunCallback on the n values of an array instead of a list (the
 *     evaluator's call of a native function whose operands it counted).
 * Results and side effects:
 *     Those of vscmRunCallback on the list of the values.
 */
vscmSexp vscm_RunCallbackValues(const vscmCallbackRec* record, int n, const vscmSexp* values) {
    if (n != record->nargs || n > VSCM_CALLBACK_MAX_ARGS) {
        vscmErr(nullptr, KESTREL_CALLBACK_COUNT, record->name, record->nargs, n);
    }
    qxWord a[VSCM_CALLBACK_MAX_ARGS];
    int simple = simpleArgs(record, n, values, a);
    if (simple < 0) {
        qxTypespec* s[VSCM_CALLBACK_MAX_ARGS];
        for (int i = 0; i < n; i++) {
            s[i] = vscmVT;
            a[i] = reinterpret_cast<qxWord>(values[i]);
        }
        vscm_CallCallback(record, record->result, n, s, a);
    } else if (simple == 0) {
        record->fn(a);
    } else {
        // As vscm_CallCallback runs a converted call: a failure of the
        // function comes out chained behind 4209.
        qxExTry(qxExFailed, [&] { record->fn(a); },
                [&] { vscmErr(nullptr, KESTREL_CALLBACK_CONVERSION, record->name); });
    }
    return wrapResult(record->result, qxTypeReturnDataV);
}

/*
 * callValue --
 *     The call of vscmFuncall once the procedure is known: a native
 *     function takes the words as they are; a script procedure gets each
 *     argument wrapped (a copy of a kind-2 value) as its frame's values.
 *     counted: the procedure is known to take n arguments.
 * Results:
 *     The result converted to the wanted typespec in qxTypeReturnDataV.
 */
static void callValue(vscmSexp proc, qxTypespec* want, int n, qxTypespec* const* types,
                      const qxWord* words, bool counted) {
    if (vscmTypeOf(proc) == vscmTypeCallback) {
        vscm_CallCallback(static_cast<const vscmCallbackRec*>(proc->b.ptr), want, n, types, words);
        return;
    }
    if (!counted) vscmCheckNargs(proc, n);
    // Allocation does not collect: the list needs no root until vscmApply.
    vscmSexp args = nullptr;
    for (int i = n - 1; i >= 0; i--) {
        qxWord word = words[i];
        args = vscmCons(vscmTypespecConsCopy(types[i], &word), args);
    }
    vscmSexp result = vscmApply(proc, args);
    // Nothing is wanted of the result (a procedure called for its effect):
    // no conversion to look for.
    if (want == qxVoidVT) {
        qxTypeReturnDataV = 0;
        return;
    }
    vscmSexpToTypespec(want, result);
}

/*
 * vscmFuncall --
 *     Calls a procedure, or the procedure bound to a symbol in env, with
 *     native arguments.
 * Results:
 *     1, the result converted to the wanted typespec in qxTypeReturnDataV;
 *     0 when the symbol is unbound (nothing is called, nothing changed).
 * Side effects:
 *     Message 4201 for a wrong argument count.  A script procedure runs
 *     through vscmApply, so the heap may be collected.
 */
int vscmFuncall(vscmSexp proc,                 // procedure or symbol
                vscmSexp env,                  // where a symbol is looked up
                qxTypespec* want,              // wanted result typespec
                int n,                         // argument count
                qxTypespec* const* types,      // argument typespecs
                const qxWord* words)           // argument value words
{
    if (vscmIsSymbol(proc)) {
        vscmSexp pair = vscm_EnvlookupCached(proc, env);
        proc = pair != nullptr ? pair->a.sexp : proc->b.sexp;
        if (proc == vscmUnboundMarker()) return 0;
    }
    callValue(proc, want, n, types, words, false);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Method tables
 * ----------------------------------------------------------------------
 */

enum { kMethodSlots = 12 };

// One name's binding in one environment: pair is its value pair, nil for
// the symbol's global value.  The three cells are roots once the slot is
// first filled.  counted is the procedure whose argument count was last
// checked (a key only, not a root), valid while no collection has run.
typedef struct MethodSlot {
    vscmSexp symbol, env, pair;
    long bindings;
    bool rooted;
    vscmSexp counted;
    int countedArgs;
    long countedAt;
} MethodSlot;

struct vscmMethods {
    MethodSlot slots[kMethodSlots];
    int next;                   // the slot to fill next when none is free
};

vscmMethods* vscmMethodsCreate() {
    return static_cast<vscmMethods*>(qxMemCalloc(1, sizeof(vscmMethods), "vscmMethods"));
}

/*
 * vscmMethodsDestroy --
 *     Frees a method table, dropping its roots (quietly after the
 *     interpreter's shut-down, which dropped them all).
 */
void vscmMethodsDestroy(vscmMethods* m) {
    if (m == nullptr) return;
    for (MethodSlot& s : m->slots) {
        if (!s.rooted) continue;
        vscm_GcRelease(&s.symbol);
        vscm_GcRelease(&s.env);
        vscm_GcRelease(&s.pair);
    }
    qxMemFree(m);
}

/*
 * methodSlot --
 *     The slot of symbol in env: the one that holds it while no binding
 *     has been made since it was found, else one filled anew by a lookup
 *     through variable and table frames.
 * Results:
 *     The slot, or null where such a lookup cannot answer (a hook frame,
 *     whose get procedure answers anew each time; a malformed
 *     environment) or remembering is off: the caller looks up itself.
 */
static MethodSlot* methodSlot(vscmMethods* m, vscmSexp symbol, vscmSexp env) {
    if (!vscm_ResolveOnV) return nullptr;
    MethodSlot* stale = nullptr;
    for (MethodSlot& s : m->slots) {
        if (s.symbol != symbol || s.env != env) continue;
        if (s.bindings == vscm_EnvBindingsV) {
            vscm_StrRead(s.pair != nullptr ? s.pair : symbol);
            return &s;
        }
        stale = &s;
    }
    vscmSexp pair = nullptr;
    int found = vscm_EnvQuickFind(symbol, env, &pair);
    if (found < 0) return nullptr;
    MethodSlot* s = stale;
    if (s == nullptr) {
        s = &m->slots[m->next];
        m->next = (m->next + 1) % kMethodSlots;
    }
    s->symbol = symbol;
    s->env = env;
    s->pair = found != 0 ? pair : nullptr;
    s->bindings = vscm_EnvBindingsV;
    s->counted = nullptr;
    if (!s->rooted) {
        vscmGcSave(&s->symbol);
        vscmGcSave(&s->env);
        vscmGcSave(&s->pair);
        s->rooted = true;
    }
    return s;
}

/*
 * vscmMethodCall --
 *     vscmFuncall of symbol in env through the method table; a value that
 *     accept (when given) refuses counts as unbound.
 * Results and side effects:
 *     Those of vscmFuncall.
 */
int vscmMethodCall(vscmMethods* m, vscmSexp symbol, vscmSexp env, vscmMethodAccept accept,
                   qxTypespec* want, int n, qxTypespec* const* types, const qxWord* words) {
    MethodSlot* s = methodSlot(m, symbol, env);
    vscmSexp pair = s != nullptr ? s->pair : vscmEnvlookup(symbol, env);
    vscmSexp proc = pair != nullptr ? pair->a.sexp : symbol->b.sexp;
    if (proc == vscmUnboundMarker()) return 0;
    if (accept != nullptr && !accept(symbol, proc)) return 0;
    if (s == nullptr || vscmTypeOf(proc) != vscmTypeClosure) {
        callValue(proc, want, n, types, words, false);
        return 1;
    }
    // A closure's parameters change only through a binding (set_car,
    // set_cdr) or a collection: its count is checked once in between.
    bool counted = s->counted == proc && s->countedArgs == n && s->countedAt == vscm_GcCollectionsV;
    if (!counted) {
        vscmCheckNargs(proc, n);
        s->counted = proc;
        s->countedArgs = n;
        s->countedAt = vscm_GcCollectionsV;
    }
    callValue(proc, want, n, types, words, true);
    return 1;
}

int vscmFuncall1(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1) {
    qxTypespec* types[1] = {t1};
    qxWord words[1] = {*v1};
    return vscmFuncall(proc, env, want, 1, types, words);
}

int vscmFuncall2(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1, qxTypespec* t2,
                 qxWord* v2) {
    qxTypespec* types[2] = {t1, t2};
    qxWord words[2] = {*v1, *v2};
    return vscmFuncall(proc, env, want, 2, types, words);
}

int vscmFuncall3(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1, qxTypespec* t2,
                 qxWord* v2, qxTypespec* t3, qxWord* v3) {
    qxTypespec* types[3] = {t1, t2, t3};
    qxWord words[3] = {*v1, *v2, *v3};
    return vscmFuncall(proc, env, want, 3, types, words);
}

int vscmFuncall4(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1, qxTypespec* t2,
                 qxWord* v2, qxTypespec* t3, qxWord* v3, qxTypespec* t4, qxWord* v4) {
    qxTypespec* types[4] = {t1, t2, t3, t4};
    qxWord words[4] = {*v1, *v2, *v3, *v4};
    return vscmFuncall(proc, env, want, 4, types, words);
}
