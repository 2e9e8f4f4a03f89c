// vscmType.cc -- registered types: the type table, the sub-packages of
// enumeration and mask values, the mask operators, run-time enumerations
// and masks, "convert", and the string arrays' converters and indexing.

#include "vscmType.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmOverload.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

qxSymTable* vscmTypeTableV;

// Most flags a mask holds: flag i is the bit 1 << i of a 32-bit word.
#define TYPE_MASK_FLAGS 32

/*
 * ----------------------------------------------------------------------
 * The type table
 * ----------------------------------------------------------------------
 */

// The operator records of masks, each holding a reference to its mask,
// kept for the life of the interpreter whose callback cells use them.
typedef struct TypeKept {
    struct TypeKept* next;
    vscmCallbackRec* record;
} TypeKept;

static TypeKept* typeKeptV;

static void keep(vscmCallbackRec* record) {
    TypeKept* k = static_cast<TypeKept*>(qxMemFlAlloc(sizeof(TypeKept), "vscmTypeKept"));
    k->next = typeKeptV;
    k->record = record;
    typeKeptV = k;
}

/*
 * typeTerminate --
 *     The end of an interpreter (and of the program): the type table goes,
 *     and the mask operator records, whose cells are gone.
 */
static void typeTerminate() {
    if (vscmTypeTableV != nullptr) qxSymDestroy(vscmTypeTableV, qxSymDummy);
    vscmTypeTableV = nullptr;
    while (typeKeptV != nullptr) {
        TypeKept* k = typeKeptV;
        typeKeptV = k->next;
        qxTypeTSFree(k->record->result);
        qxMemFree(k->record);
        qxMemFlFree(k, sizeof(TypeKept));
    }
}

// The table, made at start-up; registrations before it are kept too.
static qxSymTable* typeTable() {
    if (vscmTypeTableV == nullptr) {
        vscmTypeTableV = qxSymCreate(101, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn, qxSymDummy);
        qxSymDynamic(vscmTypeTableV, 2.0, 2.0);
    }
    return vscmTypeTableV;
}

/*
 * vscmGetRegisteredType --
 *     The registered typespec of a name.
 * Side effects:
 *     Message 4212, located at a new string of the name, when there is
 *     none.
 */
qxTypespec* vscmGetRegisteredType(const char* name) {
    qxTypespec* ts = vscmTypeTableV != nullptr
                         ? reinterpret_cast<qxTypespec*>(qxSymFetch(vscmTypeTableV, name))
                         : nullptr;
    if (ts == nullptr) vscmErr(vscmStrcons(name), KESTREL_NO_SUCH_TYPE, name);
    return ts;
}

/*
 * ----------------------------------------------------------------------
 * Mask operators
 * ----------------------------------------------------------------------
 */

static void maskAdd(qxWord* args) {
    qxTypeReturnDataV = qxWord(uint32_t(args[0]) | uint32_t(args[1]));
}

static void maskSub(qxWord* args) {
    qxTypeReturnDataV = qxWord(uint32_t(args[0]) & ~uint32_t(args[1]));
}

static void maskAnd(qxWord* args) {
    qxTypeReturnDataV = qxWord(uint32_t(args[0]) & uint32_t(args[1]));
}

static void maskXor(qxWord* args) {
    qxTypeReturnDataV = qxWord(uint32_t(args[0]) ^ uint32_t(args[1]));
}

// The rows each mask's operator records copy; their typespecs become the
// mask's.
static const vscmCallbackRec maskTemplates[] = {
    {maskAdd, "add_flags", qxUnsignedIntVT, 2, {qxUnsignedIntVT, qxUnsignedIntVT}},
    {maskSub, "sub_flags", qxUnsignedIntVT, 2, {qxUnsignedIntVT, qxUnsignedIntVT}},
    {maskAnd, "and_flags", qxUnsignedIntVT, 2, {qxUnsignedIntVT, qxUnsignedIntVT}},
    {maskXor, "xor_flags", qxUnsignedIntVT, 2, {qxUnsignedIntVT, qxUnsignedIntVT}},
};
static const char* const maskTags[] = {"MaskAdd", "MaskSub", "MaskAnd", "MaskXor"};

/*
 * registerMaskOperators --
 *     Makes the four operator records of a mask from the templates and
 *     registers them as its overloads of "+", "-", "|", "&" and "bit_xor".
 */
static void registerMaskOperators(qxTypespec* mask) {
    vscmSexp cells[4];
    for (int i = 0; i < 4; i++) {
        vscmCallbackRec* record = static_cast<vscmCallbackRec*>(qxMemMalloc(sizeof(vscmCallbackRec), maskTags[i]));
        *record = maskTemplates[i];
        record->result = record->args[0] = record->args[1] = qxTypeTSCopy(mask);
        keep(record);
        cells[i] = vscmRegOverloadCallback(record);
    }
    static const struct {
        const char* op;
        int record;
    } operators[] = {{"+", 0}, {"-", 1}, {"|", 0}, {"&", 2}, {"bit_xor", 3}};
    for (auto& o : operators) vscmRegisterOverload(o.op, cells[o.record]);
}

/*
 * ----------------------------------------------------------------------
 * Registration
 * ----------------------------------------------------------------------
 */

/*
 * vscmTypeSubPackageName --
 *     The sub-package name of a typespec name: less "VT" when it ends so
 *     and is longer than that, else less "T" when it ends so and is longer,
 *     else less "_t" likewise.  "VT" itself stays "VT".
 * Results:
 *     A new managed string.
 */
char* vscmTypeSubPackageName(const char* typeName) {
    size_t n = strlen(typeName);
    auto endsWith = [&](const char* suffix) {
        size_t k = strlen(suffix);
        return n >= k && strcmp(typeName + n - k, suffix) == 0;
    };
    size_t cut = 0;
    if (endsWith("VT")) {
        cut = n > 2 ? 2 : 0;
    } else if (endsWith("T")) {
        cut = n > 1 ? 1 : 0;
    } else if (endsWith("_t")) {
        cut = n > 2 ? 2 : 0;
    }
    char* name = qxStrAlloc(n - cut + 1);
    memcpy(name, typeName, n - cut);
    name[n - cut] = '\0';
    return name;
}

/*
 * registerValues --
 *     The sub-package of an enumeration or mask: each value name bound to
 *     its value, and for a mask "NoFlags" bound to 0 and the operators.
 */
static void registerValues(qxTypespec* ts, vscmSexp package) {
    bool mask = ts->base == &qxMaskTB;
    // The symbol table keeps the name for as long as the interpreter lives.
    char* name = vscmTypeSubPackageName(ts->name);
    const char* interned = vscmSymbolToString(vscmStringToSymbol(name));
    qxStrFree(name);
    vscmSexp env = vscmRegisterSubPackage(interned, package);
    if (mask) {
        qxWord none = 0;
        vscmDefvar(vscmStaticStringToSymbol("NoFlags"), vscmTypespecCons(ts, &none), env);
        registerMaskOperators(ts);
    }
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(ts->params);
    int count = p != nullptr ? p->count : 0;
    if (mask && count > TYPE_MASK_FLAGS) count = TYPE_MASK_FLAGS;
    for (int i = 0; i < count; i++) {
        qxWord value = mask ? qxWord(uint32_t(1) << i) : qxWord(i);
        vscmDefvar(vscmStaticStringToSymbol(p->names[i]), vscmTypespecCons(ts, &value), env);
    }
}

/*
 * vscmRegisterType --
 *     Makes a typespec known to scripts: a converter from script values to
 *     it, its name bound to a typespec value of it in the package (nil:
 *     global), its entry in the type table, and for an enumeration or mask
 *     the sub-package of its values.
 * Results:
 *     The typespec value bound to its name.
 */
vscmSexp vscmRegisterType(qxTypespec* ts,          // typespec; its name is kept
                          vscmSexp package)        // package environment, nil: global
{
    qxTypeAddConverter(vscmSexpConverter, vscmVT, ts);
    vscm_NoteSexpConverter(ts);
    qxWord word = reinterpret_cast<qxWord>(ts);
    vscmSexp cell = vscmTypespecConsCopy(qxTypespecVT, &word);
    vscmDefvar(vscmStaticStringToSymbol(ts->name), cell, package);
    qxSymStore(typeTable(), ts->name, word);
    if (ts->base == &qxEnumTB || ts->base == &qxMaskTB) registerValues(ts, package);
    return cell;
}

/*
 * defineRuntime --
 *     Makes and registers (globally) a run-time enumeration or mask of the
 *     names of a list: each element a typed value, a string's text taken
 *     as it is and any other value converted to its text.
 * Results:
 *     The number of names.
 * Side effects:
 *     Message 4014 for an element that is no typed value, 4213 for a mask
 *     of more than 32 names, 4005 for an improper list; nothing is made
 *     then.  The typespec and its names are never freed.
 */
static int defineRuntime(const char* name, vscmSexp names, bool mask) {
    int count = vscmIlength(names);
    std::vector<std::string> texts;
    vscmSexp p = names;
    for (int i = 0; i < count; i++, p = p->b.sexp) {
        vscmSexp x = p->a.sexp;
        if (vscmTypeOf(x) != vscmTypeTypespec) vscmErr(x, KESTREL_NOT_TYPESPEC_CELL, vscm_Text(x));
        qxTypespec* own = static_cast<qxTypespec*>(x->a.ptr);
        if (own->base == &qxStringTB) {
            const char* text = reinterpret_cast<const char*>(x->b.word);
            texts.emplace_back(text != nullptr ? text : "");
            continue;
        }
        qxWord datum = x->b.word;
        qxTypeConvert(own, qxStringVT, &datum);
        char* text = reinterpret_cast<char*>(qxTypeReturnDataV);
        texts.emplace_back(text != nullptr ? text : "");
        qxStrFree(text);
    }
    if (mask && count > TYPE_MASK_FLAGS) vscmErr(names, KESTREL_MASK_TOO_MANY, name, count);

    qxTypeEnumParams* params = static_cast<qxTypeEnumParams*>(
        qxMemMalloc(sizeof(qxTypeEnumParams), mask ? "MaskInfo" : "EnumInfo"));
    const char** array = static_cast<const char**>(
        qxMemMalloc(size_t(count > 0 ? count : 1) * sizeof(char*), mask ? "MaskArray" : "EnumArray"));
    for (int i = 0; i < count; i++) array[i] = qxStrCpy(texts[size_t(i)].c_str());
    params->count = count;
    params->names = array;
    qxTypespec* ts = static_cast<qxTypespec*>(qxMemMalloc(sizeof(qxTypespec), mask ? "MaskTs" : "EnumTs"));
    ts->name = qxStrCpy(name);
    ts->base = mask ? &qxMaskTB : &qxEnumTB;
    ts->params = params;
    // The type table's reference: typed values of the type come and go, but
    // the converter, the type table and the overloads keep the record.
    ts->refCount = 1;
    vscmRegisterType(ts, nullptr);
    return count;
}

int vscmDefineMask(const char* name, vscmSexp names) {
    return defineRuntime(name, names, true);
}

int vscmDefineEnum(const char* name, vscmSexp names) {
    return defineRuntime(name, names, false);
}

/*
 * ----------------------------------------------------------------------
 * Script functions
 * ----------------------------------------------------------------------
 */

static void fnDefineMask(qxWord* args) {
    vscmDefineMask(reinterpret_cast<const char*>(args[0]), reinterpret_cast<vscmSexp>(args[1]));
}

static void fnDefineEnum(qxWord* args) {
    vscmDefineEnum(reinterpret_cast<const char*>(args[0]), reinterpret_cast<vscmSexp>(args[1]));
}

// True for the typespec of a type code.
static bool isPrimType(const qxTypespec* ts) {
    if (ts->base != &vscmTB || vscmPrimTypes == nullptr) return false;
    for (int i = 0; i <= vscmTypeMax; i++) {
        if (vscmPrimTypes[i] == ts) return true;
    }
    return false;
}

/*
 * fnConvert --
 *     "convert" (typespec, value): the value converted to the typespec;
 *     a script value for vscmVT and the typespecs of the type codes, else
 *     a typed value that owns the converted word (nil for qxVoidVT and for
 *     a missing kind-2 value).
 */
static void fnConvert(qxWord* args) {
    qxTypespec* ts = reinterpret_cast<qxTypespec*>(args[0]);
    if (ts == nullptr) vscmErr(nullptr, KESTREL_NOT_TYPE, "nil");
    vscmSexpToTypespec(ts, reinterpret_cast<vscmSexp>(args[1]));
    qxWord word = qxTypeReturnDataV;
    if (ts == vscmVT || isPrimType(ts)) return;
    bool owned = ts->base != nullptr && ts->base->kind == qxTypeKindOwned;
    if (ts == qxVoidVT || (owned && word == 0)) {
        qxTypeReturnDataV = 0;
        return;
    }
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmTypespecCons(ts, &word));
}

// The elements of a string array.
static int strArrayCount(char** array) {
    int n = 0;
    if (array != nullptr) {
        while (array[n] != nullptr) n++;
    }
    return n;
}

// The element of an index, checked; 4601 for an index that is no number,
// 4103 (the index in decimal) for one outside the array.
static int strArrayIndex(char** array, vscmSexp index) {
    int i = vscmSexpToInt(index);
    if (i < 0 || i >= strArrayCount(array)) {
        char text[16];
        snprintf(text, sizeof text, "%d", i);
        vscmErr(index, KESTREL_VECTOR_INDEX, text);
    }
    return i;
}

char* vscmFetchStrArray(char** array, vscmSexp index) {
    return qxStrCpy(array[strArrayIndex(array, index)]);
}

char* vscmStoreStrArray(char** array, vscmSexp index, const char* text) {
    int i = strArrayIndex(array, index);
    if (text == nullptr) text = "";
    qxStrFree(array[i]);
    array[i] = qxStrCpy(text);
    return qxStrCpy(text);
}

static void fnFetchStrArray(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(
        vscmFetchStrArray(reinterpret_cast<char**>(args[0]), reinterpret_cast<vscmSexp>(args[1])));
}

static void fnStoreStrArray(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmStoreStrArray(reinterpret_cast<char**>(args[0]),
                                                                   reinterpret_cast<vscmSexp>(args[1]),
                                                                   reinterpret_cast<const char*>(args[2])));
}

static const vscmCallbackRec typeRecords[] = {
    {fnConvert, "convert", vscmVT, 2, {qxTypespecVT, vscmVT}},
    {fnDefineMask, "define_mask", qxVoidVT, 2, {qxStringVT, vscmVT}},
    {fnDefineEnum, "define_enum", qxVoidVT, 2, {qxStringVT, vscmVT}},
};

static const vscmCallbackRec fetchStrArrayRecord = {
    fnFetchStrArray, "fetch_str_array", qxStringVT, 2, {qxStrArrayVT, vscmVT}};
static const vscmCallbackRec storeStrArrayRecord = {
    fnStoreStrArray, "store_str_array", qxStringVT, 3, {qxStrArrayVT, vscmVT, qxStringVT}};

/*
 * ----------------------------------------------------------------------
 * Converters of string arrays
 * ----------------------------------------------------------------------
 */

// A script list or vector of strings to a string array; other values
// convert as every script value does.
static void convertToStrArray(qxTypespec*, qxTypespec* to, qxWord* value) {
    vscmSexp x = reinterpret_cast<vscmSexp>(*value);
    int type = vscmTypeOf(x);
    if (type != vscmTypeNil && type != vscmTypeCons && type != vscmTypeVector) {
        vscmSexpToTypespec(to, x);
        return;
    }
    char** temporary = vscmSexpToStringArray(x, nullptr);
    char** copy = qxTypeStrArrayCopy(temporary);
    qxTypeStrArrayFree(temporary);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(copy);
}

// A string array to a new list of new strings, in array order.
static void strArrayToList(qxTypespec*, qxTypespec*, qxWord* value) {
    char** array = reinterpret_cast<char**>(*value);
    vscmSexp list = nullptr;
    for (int i = strArrayCount(array) - 1; i >= 0; i--) list = vscmCons(vscmStrcons(array[i]), list);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(list);
}

// A string array to a new vector of new strings.
static void strArrayToVector(qxTypespec*, qxTypespec*, qxWord* value) {
    char** array = reinterpret_cast<char**>(*value);
    int n = strArrayCount(array);
    vscmSexp vector = vscmVectorCons(n, nullptr, 0);
    for (int i = 0; i < n; i++) vscmVectorElems(vector)[i] = vscmStrcons(array[i]);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vector);
}

/*
 * ----------------------------------------------------------------------
 * Start-up
 * ----------------------------------------------------------------------
 */

// The typespecs registered at start-up, in order.
static qxTypespec* const builtinTypes[] = {
    qxAnyVT, qxCallbackVT, qxCharVT, qxFloatVT, qxIntVT, qxOnOffVT, qxPositiveIntVT,
    qxPositiveFloatVT, qxStringRestOfLineVT, qxStringRestOfLine1VT, qxStringVT, qxStringConstVT,
    qxStringLowerVT, qxStringUpperVT, qxStringNotEmptyVT, qxTrueFalseVT, qxTypespecVT,
    qxUnsignedIntVT, qxVoidVT, qxYesNoVT, vscmVT, qxStrArrayVT, qxFileNameVT, qxFileReadVT,
    qxFileWriteVT, qxFileReadWriteVT, qxErrCntxVT, qxErrSevVT, qxErrStreamVT,
};

/*
 * vscmTypeInit --
 *     Start-up of registered types: the type table (emptied when an earlier
 *     interpreter left one), the builtin typespecs, the string arrays'
 *     converters and overloads of "[" and "]", the script functions and the
 *     type variables.
 */
void vscmTypeInit() {
    static bool exitRegistered;
    vscmAtTerminate(typeTerminate);
    if (!exitRegistered) qxOnExitAdd2(typeTerminate);
    exitRegistered = true;
    typeTerminate();
    typeTable();

    for (qxTypespec* ts : builtinTypes) vscmRegisterType(ts, nullptr);

    qxTypeAddConverter(convertToStrArray, vscmVT, qxStrArrayVT);
    qxTypeAddConverter(strArrayToList, qxStrArrayVT, vscmPrimTypes[vscmTypeCons]);
    qxTypeAddConverter(strArrayToVector, qxStrArrayVT, vscmPrimTypes[vscmTypeVector]);

    vscmSexp fetch = vscmRegOverloadCallback(&fetchStrArrayRecord);
    vscmSexp store = vscmRegOverloadCallback(&storeStrArrayRecord);
    qxTypespec* indexTypes[] = {vscmPrimTypes[vscmTypeFlonum], qxUnsignedIntVT};
    for (qxTypespec* index : indexTypes) {
        vscmRegisterOverload2("[", fetch, qxStrArrayVT, index);
        vscmRegisterOverload2("]", store, qxStrArrayVT, index);
    }

    for (auto& row : typeRecords) vscmRegisterCallback(nullptr, &row);

    static const struct {
        const char* name;
        qxTypespec* ts;
    } variables[] = {{"string", qxStringVT}, {"integer", qxIntVT}, {"char", qxCharVT}, {"float", qxFloatVT}};
    for (auto& v : variables) {
        qxWord word = reinterpret_cast<qxWord>(v.ts);
        vscmRegisterVariable(v.name, qxTypespecVT, &word, nullptr);
    }
}
