// vscmLibSym.cc -- hash tables for scripts: table objects keyed by script
// values, string tables, the value hash, the collector hook that rehashes
// table objects, and the package "qxSym".

#include "vscmLibSym.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmLibUtil.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmOverload.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"

#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

/*
 * ----------------------------------------------------------------------
 * The value hash and the key functions of table objects
 * ----------------------------------------------------------------------
 */

// A double truncated to a 32-bit integer, saturated; a NaN gives
// 0x7fffffff, or 0x80000000 when its sign is set.
static uint32_t hashDouble(double d) {
    if (std::isnan(d)) return std::signbit(d) ? 0x80000000u : 0x7fffffffu;
    d = std::trunc(d);
    if (d <= double(INT_MIN)) return 0x80000000u;
    if (d >= double(INT_MAX)) return 0x7fffffffu;
    return uint32_t(int32_t(d));
}

// The double of a complex part; the collector's hook rehashes while the
// part may already have been copied and left a forwarding address.
static double partOf(vscmSexp part) {
    if (part != nullptr && part->gc == vscmGcForwarded) part = part->a.sexp;
    return vscmTypeOf(part) == vscmTypeFlonum ? part->a.num : 0.0;
}

static uint32_t addressHash(const void* p) {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return uint32_t(a ^ (a >> 32));
}

/*
 * vscmSexpHash --
 *     The value hash: nil 0; a flonum its value truncated to 32 bits; a
 *     complex number the sum of its parts so truncated; a typed value the
 *     sum of its typespec and datum words; a table its hash table's
 *     address; the fixnum code its type code; every other cell its address.
 */
uint32_t vscmSexpHash(vscmSexp x) {
    switch (vscmTypeOf(x)) {
    case vscmTypeNil: return 0;
    case vscmTypeFlonum: return hashDouble(x->a.num);
    case vscmTypeComplex: return hashDouble(partOf(x->a.sexp)) + hashDouble(partOf(x->b.sexp));
    case vscmTypeTypespec: return uint32_t(uintptr_t(x->a.word) + uintptr_t(x->b.word));
    case vscmTypeTable: return addressHash(x->a.ptr);
    case vscmTypeFixnum: return vscmTypeFixnum;
    default: return addressHash(x);
    }
}

static uint32_t keyHash(const void* key) {
    return vscmSexpHash(static_cast<vscmSexp>(const_cast<void*>(key)));
}

static int keyEqv(const void* stored, const void* key) {
    vscmSexp a = static_cast<vscmSexp>(const_cast<void*>(stored));
    vscmSexp b = static_cast<vscmSexp>(const_cast<void*>(key));
    return vscmEqv(a, b) != vscmFalse();
}

/*
 * ----------------------------------------------------------------------
 * The typespec of table objects
 * ----------------------------------------------------------------------
 */

static void tabFormat(vscmSymTab* st, qxTypeEmitProc emit, void* context) {
    char text[48];
    snprintf(text, sizeof text, "%u element symbol table", st != nullptr ? qxSymSize(st->table) : 0u);
    emit(context, text);
}

static vscmSymTab* tabCopy(vscmSymTab* st) {
    if (st != nullptr) st->refCount++;
    return st;
}

// Drops a reference; the last destroys the table (its script values are
// the collector's) and the record.
static void tabFree(vscmSymTab* st) {
    if (st == nullptr || --st->refCount > 0) return;
    qxSymDestroy(st->table, qxSymDummy);
    qxMemFlFree(st, sizeof(vscmSymTab));
}

static const qxTypePtrEmitOps tabOps = {qxTypeAdapt<tabFormat>, qxTypeAdapt<tabCopy>, qxTypeAdapt<tabFree>,
                                        nullptr};
constinit qxTypespec qxSymTableTS = {"qxSymTableVT", &qxPointer3TB, &tabOps, 1};

static int relocateEntry(qxWord* value, const void** key, qxWord relocate, qxWord) {
    vscmGcRelocateProc fn = *reinterpret_cast<vscmGcRelocateProc*>(relocate);
    fn(reinterpret_cast<vscmSexp*>(const_cast<void**>(key)));
    fn(reinterpret_cast<vscmSexp*>(value));
    return 1;
}

/*
 * tabRelocate --
 *     The collector's hook of table objects: every key and value is
 *     relocated, then the table is rehashed in place, since the keys that
 *     hash by address have moved.
 */
static void tabRelocate(qxWord datum, qxTypespec*, vscmGcRelocateProc relocate) {
    vscmSymTab* st = reinterpret_cast<vscmSymTab*>(datum);
    if (st == nullptr) return;
    qxSymLoopAddr2(st->table, relocateEntry, reinterpret_cast<qxWord>(&relocate), 0);
    qxSymResize(st->table, 0);
}

/*
 * ----------------------------------------------------------------------
 * Table arguments
 * ----------------------------------------------------------------------
 */

// A table argument: a string table cell or a table object.
typedef struct TableArg {
    qxSymTable* table;
    bool strings;
} TableArg;

/*
 * tableArg --
 *     The table of an argument.
 * Side effects:
 *     Message 4018 for anything but a string table cell or a table object
 *     (a table cell of another kind of keys, such as a package's, too).
 */
[[noreturn]] __attribute__((noinline, cold)) static void notTable(vscmSexp x) {
    vscmErr(x, KESTREL_NOT_TABLE, vscm_Text(x));
}

static inline TableArg tableArg(qxWord word) {
    vscmSexp x = reinterpret_cast<vscmSexp>(word);
    if (vscmTypeOf(x) == vscmTypeTable && vscmTableOf(x) != nullptr && vscmTableOf(x)->hash == qxSymStHash) {
        return {vscmTableOf(x), true};
    }
    if (vscmTypeOf(x) == vscmTypeTypespec && x->a.ptr == qxSymTableVT && x->b.word != 0) {
        return {reinterpret_cast<vscmSymTab*>(x->b.word)->table, false};
    }
    notTable(x);
}

// The text of a key of a string table: a string's own text, else the
// printed form of the value, kept in *printed.
__attribute__((noinline)) static const char* printedKey(vscmSexp key, std::string* printed) {
    *printed = vscmSexpToString(key);
    return printed->c_str();
}

// The text of a string key (a null text is empty), or null for a key of
// another kind.
static inline const char* stringKey(vscmSexp key) {
    if (vscmTypeOf(key) == vscmTypeTypespec && static_cast<const qxTypespec*>(key->a.ptr)->base == &qxStringTB) {
        const char* text = reinterpret_cast<const char*>(key->b.word);
        return text != nullptr ? text : "";
    }
    return nullptr;
}

// A slot count asked by a script, clamped.
static uint32_t slotsOf(qxWord word) {
    if (word < 1) return 1;
    return word > qxWord(VSCM_SYM_MAX_SLOTS) ? VSCM_SYM_MAX_SLOTS : uint32_t(word);
}

static double clampFactor(double d, double low, double high) {
    if (!(d >= low)) return low;
    return d > high ? high : d;
}

/*
 * ----------------------------------------------------------------------
 * Script functions
 * ----------------------------------------------------------------------
 */

static void fnObjCreate(qxWord* args) {
    vscmSymTab* st = static_cast<vscmSymTab*>(qxMemFlAlloc(sizeof(vscmSymTab), "vscmSymTab"));
    st->table = qxSymCreate(slotsOf(args[0]), keyHash, keyEqv, qxSymReturn, qxSymDummy);
    st->refCount = 1;
    qxTypeReturnDataV = reinterpret_cast<qxWord>(st);
}

// "StrCreate" (slots): a table cell whose keys are copied texts.
static void fnStrCreate(qxWord* args) {
    vscmSexp cell = vscmSymTableCons();
    qxSymDestroy(vscmTableOf(cell), qxSymDummy);
    cell->a.ptr = qxSymCreate(slotsOf(args[0]), qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    vscm_LibReturn(cell);
}

// "Dynamic" (table, load, growth): the factors clamped to what keeps the
// slots within a small multiple of the entries.
static void fnDynamic(qxWord* args) {
    TableArg t = tableArg(args[0]);
    double load = args[1] != 0 ? *reinterpret_cast<const double*>(args[1]) : 1.0;
    double growth = args[2] != 0 ? *reinterpret_cast<const double*>(args[2]) : 2.0;
    qxSymDynamic(t.table, clampFactor(load, 0.5, 64.0), clampFactor(growth, 1.5, 8.0));
}

// A store into a string table.  A key already there keeps its stored copy
// (an equal text): only the value changes, without a copy of the key and a
// free of the old.
static inline void storeText(qxSymTable* table, const char* text, qxWord value) {
    if (qxWord* slot = qxSymFetchAddr(table, text)) {
        *slot = value;
    } else {
        qxSymStore(table, text, value);
    }
}

// The same under the printed form of a key that is no string.
__attribute__((noinline)) static void storePrinted(qxSymTable* table, vscmSexp key, qxWord value) {
    std::string printed;
    storeText(table, printedKey(key, &printed), value);
}

/*
 * storeValue, fnStore --
 *     "Store" (table, key, value): stores the value under the key.
 * Results:
 *     The value.
 * Side effects:
 *     Collections are held off while a table object compares keys, which
 *     may run an overload of "==".
 */
static vscmSexp storeValue(vscmSexp table, vscmSexp key, vscmSexp item) {
    TableArg t = tableArg(reinterpret_cast<qxWord>(table));
    qxWord value = reinterpret_cast<qxWord>(item);
    if (t.strings) {
        const char* text = stringKey(key);
        if (text != nullptr) {
            storeText(t.table, text, value);
        } else {
            storePrinted(t.table, key, value);
        }
    } else {
        vscm_GcHold hold;
        qxSymStore(t.table, key, value);
    }
    return item;
}

static void fnStore(qxWord* args) {
    storeValue(reinterpret_cast<vscmSexp>(args[0]), reinterpret_cast<vscmSexp>(args[1]),
               reinterpret_cast<vscmSexp>(args[2]));
    qxTypeReturnDataV = args[2];
}

// A lookup of the key of args[1] in the table of args[0] with a table
// routine that takes a key (fetch or remove).
__attribute__((always_inline)) static inline qxWord lookup(qxWord* args, qxWord (*op)(qxSymTable*, const void*)) {
    TableArg t = tableArg(args[0]);
    vscmSexp key = reinterpret_cast<vscmSexp>(args[1]);
    if (t.strings) {
        if (const char* text = stringKey(key)) return op(t.table, text);
        std::string printed;
        return op(t.table, printedKey(key, &printed));
    }
    vscm_GcHold hold;
    return op(t.table, key);
}

// "Fetch" (table, key): the value stored under the key, or nil.
static void fnFetch(qxWord* args) {
    qxTypeReturnDataV = lookup(args, qxSymFetch);
}

// The quick form of Fetch as an overload of indexing (storeValue is
// Store's).
static vscmSexp quickFetch(vscmSexp table, vscmSexp key, vscmSexp) {
    qxWord args[2] = {reinterpret_cast<qxWord>(table), reinterpret_cast<qxWord>(key)};
    return reinterpret_cast<vscmSexp>(lookup(args, qxSymFetch));
}

// "Remove" (table, key): removes the entry; its value, or nil.
static void fnRemove(qxWord* args) {
    qxTypeReturnDataV = lookup(args, qxSymRemove);
}

// Gathers the entries into a vector of key, value, key, value ...; the
// keys of a string table become new strings.
static int gatherEntry(qxWord value, const void* key, qxWord arg, qxWord strings) {
    vscmSexp* slot = *reinterpret_cast<vscmSexp**>(arg);
    slot[0] = strings ? vscmStrcons(static_cast<const char*>(key)) : static_cast<vscmSexp>(const_cast<void*>(key));
    slot[1] = reinterpret_cast<vscmSexp>(value);
    *reinterpret_cast<vscmSexp**>(arg) = slot + 2;
    return 1;
}

/*
 * fnLoop --
 *     "Loop" (table, procedure): calls the procedure with (key, value) of
 *     every entry, a string table's keys as strings.  The entries are
 *     gathered first, so a procedure that changes the table, or a
 *     collection that rehashes it, does not disturb the walk; the
 *     procedure and the gathered entries are roots meanwhile.
 */
static void fnLoop(qxWord* args) {
    TableArg t = tableArg(args[0]);
    vscmGcVar table(reinterpret_cast<vscmSexp>(args[0]));
    vscmGcVar proc(reinterpret_cast<vscmSexp>(args[1]));
    int n = int(qxSymSize(t.table));
    vscmGcVar entries(vscmVectorCons(2 * n, nullptr, 0));
    vscmSexp* next = vscmVectorElems(entries);
    qxSymLoop(t.table, gatherEntry, reinterpret_cast<qxWord>(&next), t.strings);
    for (int i = 0; i < n; i++) {
        qxWord key = reinterpret_cast<qxWord>(vscmVectorElems(entries)[2 * i]);
        qxWord value = reinterpret_cast<qxWord>(vscmVectorElems(entries)[2 * i + 1]);
        vscmFuncall2(proc, nullptr, qxVoidVT, vscmVT, &key, vscmVT, &value);
    }
}

static void fnClear(qxWord* args) {
    qxSymClear(tableArg(args[0]).table, qxSymDummy);
}

static void fnResize(qxWord* args) {
    TableArg t = tableArg(args[0]);
    qxSymResize(t.table, slotsOf(args[1]));
}

static void fnSize(qxWord* args) {
    qxTypeReturnDataV = qxSymSize(tableArg(args[0]).table);
}

static void fnHash(qxWord* args) {
    qxTypeReturnDataV = int32_t(vscmSexpHash(reinterpret_cast<vscmSexp>(args[0])));
}

static const vscmCallbackRec symRecords[] = {
    {fnObjCreate, "ObjCreate", qxSymTableVT, 1, {qxPositiveIntVT}},
    {fnStrCreate, "StrCreate", vscmVT, 1, {qxPositiveIntVT}},
    {fnStore, "Store", vscmVT, 3, {vscmVT, vscmVT, vscmVT}},
    {fnFetch, "Fetch", vscmVT, 2, {vscmVT, vscmVT}},
    {fnRemove, "Remove", vscmVT, 2, {vscmVT, vscmVT}},
    {fnLoop, "Loop", qxVoidVT, 2, {vscmVT, vscmVT}},
    {fnDynamic, "Dynamic", qxVoidVT, 3, {vscmVT, qxPositiveFloatVT, qxPositiveFloatVT}},
    {fnClear, "Clear", qxVoidVT, 1, {vscmVT}},
    {fnResize, "Resize", qxVoidVT, 2, {vscmVT, qxPositiveIntVT}},
    {fnSize, "Size", qxIntVT, 1, {vscmVT}},
    {fnHash, "Hash", qxIntVT, 1, {vscmVT}},
};

/*
 * vscm_LibSymInit --
 *     The collector hook of table objects, the package "qxSym", and the
 *     overloads of "[" (Fetch) and "]" (Store) for string tables with
 *     string keys and for table objects with any key.
 */
void vscm_LibSymInit() {
    vscmMemGcHook(qxSymTableVT, tabRelocate);
    vscmSexp package = vscmRegisterPackage("qxSym");
    vscmSexp fetch = nullptr, store = nullptr;
    for (auto& row : symRecords) {
        vscmSexp cell = vscmRegisterCallback(package, &row);
        if (row.fn == fnFetch) fetch = cell;
        if (row.fn == fnStore) store = cell;
    }
    qxTypespec* keys[][2] = {{vscmPrimTypes[vscmTypeTable], qxStringVT}, {qxSymTableVT, vscmVT}};
    for (auto& k : keys) {
        vscmRegisterOverload2("[", fetch, k[0], k[1]);
        vscmRegisterOverload2("]", store, k[0], k[1]);
    }
    vscmRegisterIndexQuick(fnFetch, quickFetch);
    vscmRegisterIndexQuick(fnStore, storeValue);
}
