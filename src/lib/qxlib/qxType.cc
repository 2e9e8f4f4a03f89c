// qxType.cc -- type bases (the text forms, copy and free of each family of
// typespecs), reference counting, conversion between typespecs with its
// registry of converters, run-time enumerations and the value check.

#include "qxType.h"

#include "qxCvt.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxlibMsg.h"
#include "vsPath.h"

#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

qxWord qxTypeReturnDataV;

#define TYPE_MASK_NAMES 32      // a mask's bits fit 32 bits
#define TYPE_TOKEN_MAX 99       // characters of one mask token

// A mask parse splits its text at these.
static const char typeMaskSeps[] = " \t\n\f|+";

// A typespec made by qxTypeCreateEnum: the record and its parameter block in
// one allocation.
typedef struct TypeEnumBlock {
    qxTypespec ts;
    qxTypeEnumParams params;
} TypeEnumBlock;

// A registered converter; the record is its own key in the table.
typedef struct TypeConverter {
    qxTypespec* from;
    qxTypespec* to;
    qxTypeConverterProc converter;
} TypeConverter;

static qxSymTable* typeConverters;

[[noreturn]] static void typeFail(int number, ...);

/*
 * ----------------------------------------------------------------------
 * Values, typespecs and the standard operations
 * ----------------------------------------------------------------------
 */

qxWord* qxTypeLongToTypedata(qxWord* word, long value) {
    *word = qxWord(value);
    return word;
}

qxWord* qxTypePtrToTypedata(qxWord* word, const void* pointer) {
    *word = reinterpret_cast<qxWord>(pointer);
    return word;
}

double* qxTypeAllocDouble(double value) {
    double* boxed = static_cast<double*>(qxMemFlAlloc(sizeof(double), "Double"));
    *boxed = value;
    return boxed;
}

void qxTypeFreeDouble(double* boxed) {
    if (boxed != nullptr) qxMemFlFree(boxed, sizeof(double));
}

void qxNullTypedataProc(const char*, const void*) {
    qxTypeReturnDataV = 0;
}

qxWord qxTypeReturnArg(qxWord value, const void*) {
    return value;
}

void qxTypeFreeNothing(qxWord, const void*) {}

void qxTypeFreeTsNothing(qxTypespec*) {}

void qxTypeEmitStrBuf(void* buf, const char* text) {
    qxStrBufAppend(static_cast<qxStrBuf*>(buf), text);
}

/*
 * qxTypeTSCopy --
 *     Takes one more reference to a typespec.
 * Results:
 *     ts itself (no copy is made).
 */
qxTypespec* qxTypeTSCopy(qxTypespec* ts) {
    if (ts != nullptr) ts->refCount++;
    return ts;
}

/*
 * qxTypeTSFree --
 *     Drops one reference; the last one releases a run-time typespec: its
 *     type base frees the parameter block, then the name and the record
 *     are freed.  A typespec made by qxTypeCreateEnum is one block whose
 *     name and names belong to its creator, so only the block is freed.
 */
void qxTypeTSFree(qxTypespec* ts) {
    if (ts == nullptr || --ts->refCount > 0) return;
    const char* inBlock = reinterpret_cast<const char*>(ts) + offsetof(TypeEnumBlock, params);
    if (ts->params == inBlock) {
        qxMemFree(ts);
        return;
    }
    if (ts->base != nullptr) ts->base->freeTypespec(ts);
    qxStrFree(ts->name);
    qxMemFree(ts);
}

/*
 * qxTypeCreateEnum --
 *     Makes an enumeration typespec on qxEnumTB.
 * Results:
 *     A new typespec with one reference, record and parameter block in one
 *     block (tag "qxTsEnum"); name and names are kept, not copied.
 */
qxTypespec* qxTypeCreateEnum(const char* name,                // "...VT"
                             const char* const* names,        // count names
                             int count)
{
    TypeEnumBlock* block = static_cast<TypeEnumBlock*>(qxMemMalloc(sizeof *block, "qxTsEnum"));
    block->params.count = count;
    block->params.names = names;
    block->ts.name = name;
    block->ts.base = &qxEnumTB;
    block->ts.params = &block->params;
    block->ts.refCount = 1;
    return &block->ts;
}

/*
 * typeFail --
 *     Throws message number of "qxlib" as an ordinary failure.
 */
static void typeFail(int number, ...) {
    va_list args;
    va_start(args, number);
    qxErr* error = qxErrBuildVa(nullptr, "qxlib", number, args);
    va_end(args);
    qxExThrow(qxExFailed, error);
}

// Frees the parameter block of a run-time typespec.
static void typeFreeParams(qxTypespec* ts) {
    qxMemFree(const_cast<void*>(ts->params));
}

/*
 * ----------------------------------------------------------------------
 * Integers and floats
 * ----------------------------------------------------------------------
 */

/*
 * typeIntParse --
 *     Reads a number with SI prefix and unit (qxCvtUstrtod) within the
 *     typespec's range; the result is the number truncated toward zero
 *     (1.9 gives 1, 2k gives 2000).
 * Side effects:
 *     Throws 1400 when the text is not a number or something follows it,
 *     1401 when it lies outside the range (NaN always does).
 */
static void typeIntParse(const char* text, const void* params) {
    const qxTypeIntParams* p = static_cast<const qxTypeIntParams*>(params);
    char* end;
    double v = qxCvtUstrtod(text, &end);
    if (end == text || *end != '\0') typeFail(QXLIB_TYPE_NOTINT, text);
    if (!(v >= double(p->min) && v <= double(p->max))) {
        typeFail(QXLIB_TYPE_INTRANGE, text, p->min, p->max);
    }
    qxTypeReturnDataV = qxWord(long(v));
}

static void typeIntFormat(const qxWord* value, const void*, qxTypeEmitProc emit, void* context) {
    emit(context, qxCvtLongStr(long(*value)));
}

/*
 * typeFloatParse --
 *     Reads a number with SI prefix and unit within the typespec's range.
 * Results:
 *     A new boxed double in qxTypeReturnDataV.
 * Side effects:
 *     Throws 1402 for an empty text, a text that is not a number (NaN
 *     included) or has something after the number; 1403 outside the range.
 */
static void typeFloatParse(const char* text, const void* params) {
    const qxTypeFloatParams* p = static_cast<const qxTypeFloatParams*>(params);
    char* end;
    double v = qxCvtUstrtod(text, &end);
    if (end == text || *end != '\0' || std::isnan(v)) typeFail(QXLIB_TYPE_NOTFLOAT, text);
    if (v < p->min || v > p->max) typeFail(QXLIB_TYPE_FLOATRANGE, text, p->min, p->max);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxTypeAllocDouble(v));
}

static void typeFloatFormat(const qxWord* value, const void*, qxTypeEmitProc emit, void* context) {
    const double* boxed = reinterpret_cast<const double*>(*value);
    if (boxed != nullptr) emit(context, qxCvtDtostr(*boxed, qxCvtStylePlain, 6, 0));
}

static void typeFloatFree(qxWord value, const void*) {
    qxTypeFreeDouble(reinterpret_cast<double*>(value));
}

static qxWord typeFloatCopy(qxWord value, const void*) {
    const double* boxed = reinterpret_cast<const double*>(value);
    return boxed == nullptr ? 0 : reinterpret_cast<qxWord>(qxTypeAllocDouble(*boxed));
}

/*
 * ----------------------------------------------------------------------
 * Strings and file names
 * ----------------------------------------------------------------------
 */

/*
 * typeStringParse --
 *     Copies the text and lets the typespec's check accept (and perhaps
 *     change the case of) the copy; the caller's text is never changed.
 * Results:
 *     The new managed string in qxTypeReturnDataV.
 * Side effects:
 *     Throws 1408 with the typespec's name when the check refuses.
 */
static void typeStringParse(const char* text, const void* params) {
    const qxTypeStringParams* p = static_cast<const qxTypeStringParams*>(params);
    char* copy = qxStrCpy(text);
    if (p->check != nullptr && !p->check(copy)) {
        qxStrFree(copy);
        typeFail(QXLIB_TYPE_REFUSED, p->name, text);
    }
    qxTypeReturnDataV = reinterpret_cast<qxWord>(copy);
}

static void typeStringFormat(const qxWord* value, const void*, qxTypeEmitProc emit, void* context) {
    const char* text = reinterpret_cast<const char*>(*value);
    if (text != nullptr) emit(context, text);
}

static void typeStringFree(qxWord value, const void*) {
    qxStrFree(reinterpret_cast<const char*>(value));
}

static qxWord typeStringCopy(qxWord value, const void*) {
    const char* text = reinterpret_cast<const char*>(value);
    return text == nullptr ? 0 : reinterpret_cast<qxWord>(qxStrCpy(text));
}

/*
 * typeFileParse --
 *     Reads a file name: shorter than 256 characters, it is made absolute
 *     and split; its name must be a valid file name and a non-empty
 *     extension a valid extension (vsValidFile, vsValidExt).  Then the
 *     typespec's check judges the name as the caller gave it.
 * Results:
 *     A new managed string of the absolute path in qxTypeReturnDataV.
 * Side effects:
 *     Throws 1415 for a bad name; when the check refuses, the typespec's
 *     own message with the text, or 1408 when it names none.
 */
static void typeFileParse(const char* text, const void* params) {
    const qxTypeFileParams* p = static_cast<const qxTypeFileParams*>(params);
    char path[VS_PATH_SIZE], name[VS_PATH_SIZE], ext[VS_PATH_SIZE];
    size_t length = strlen(text);
    if (length == 0 || length >= VS_PATH_SIZE) typeFail(QXLIB_TYPE_BADFILENAME, text);
    memcpy(path, text, length + 1);
    if (vsAbsPath(path) != vsOk || vsParse(path, nullptr, nullptr, name, ext) != vsOk ||
        vsValidFile(name) != vsOk || (ext[0] != '\0' && vsValidExt(ext) != vsOk)) {
        typeFail(QXLIB_TYPE_BADFILENAME, text);
    }
    if (p->check != nullptr && !p->check(text)) {
        if (p->message == -1) typeFail(QXLIB_TYPE_REFUSED, p->name, text);
        typeFail(p->message, text);
    }
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxStrCpy(path));
}

/*
 * ----------------------------------------------------------------------
 * Enumerations and masks
 * ----------------------------------------------------------------------
 */

// The names joined by ", ", for message 1404.
static std::string typeNameList(const qxTypeEnumParams* p) {
    std::string list;
    for (int i = 0; i < p->count; i++) {
        if (i > 0) list += ", ";
        list += p->names[i];
    }
    return list;
}

/*
 * typeLookupName --
 *     Finds word among the names: a whole name without regard to case, or
 *     else the one name it is a prefix of (qxStrIindex).
 * Results:
 *     The index of the name; -1 when no name matches.
 * Side effects:
 *     Throws 1405 with text when the prefix matches several names.
 */
static int typeLookupName(const char* word, const qxTypeEnumParams* p, const char* text) {
    int index = qxStrIindex(word, p->names, p->count);
    if (index == -2) typeFail(QXLIB_TYPE_AMBIGUOUS, text);
    return index;
}

/*
 * typeLeadingNumber --
 *     Reads the decimal number a text begins with (optional sign); a
 *     number too large for a long saturates.
 * Results:
 *     1 with the number in *value, 0 when the text begins with none.
 */
static int typeLeadingNumber(const char* s, long* value) {
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') s++;
    if (*s < '0' || *s > '9') return 0;
    unsigned long long v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        v = v > (ULLONG_MAX - 9) / 10 ? ULLONG_MAX : v * 10 + unsigned(*s - '0');
    }
    if (v > (unsigned long long)LONG_MAX) v = (unsigned long long)LONG_MAX;
    *value = negative ? -long(v) : long(v);
    return 1;
}

/*
 * typeEnumParse --
 *     Reads a name (trimmed; a case-insensitive whole name or unique
 *     prefix) or a decimal index from 0 to count-1.
 * Results:
 *     The index in qxTypeReturnDataV.
 * Side effects:
 *     Throws 1405 for an ambiguous prefix, 1404 when nothing matches.
 */
static void typeEnumParse(const char* text, const void* params) {
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(params);
    std::string copy(text);
    const char* word = qxStrTrim(copy.data());
    int index = typeLookupName(word, p, text);
    if (index >= 0) {
        qxTypeReturnDataV = index;
        return;
    }
    long number;
    if (typeLeadingNumber(word, &number) && number >= 0 && number < p->count) {
        qxTypeReturnDataV = number;
        return;
    }
    typeFail(QXLIB_TYPE_NONAME, text, typeNameList(p).c_str());
}

static void typeEnumFormat(const qxWord* value, const void* params, qxTypeEmitProc emit,
                           void* context) {
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(params);
    if (*value >= 0 && *value < p->count) {
        emit(context, p->names[*value]);
        return;
    }
    char text[32];
    snprintf(text, sizeof text, "?%ld?", long(*value));
    emit(context, text);
}

// The largest mask of count names.
static uint64_t typeMaskLimit(int count) {
    if (count > TYPE_MASK_NAMES) count = TYPE_MASK_NAMES;
    return count <= 0 ? 0 : (uint64_t(1) << count) - 1;
}

/*
 * typeMaskParse --
 *     Reads names and numbers separated by blanks, tabs, newlines, form
 *     feeds, "|" and "+" and joins their bits: a token that begins with a
 *     decimal number gives that number's bits, a name (as an enumeration
 *     reads it) its own bit.  The bits are computed in 64 bits.
 * Results:
 *     The mask in qxTypeReturnDataV; 0 for an empty text.
 * Side effects:
 *     Throws 1405 for an ambiguous name, 1404 for an unknown one, 1407 for
 *     bits at or above the count of names, and 1407 for any text when the
 *     typespec has more than 32 names (its bits would not fit).
 */
static void typeMaskParse(const char* text, const void* params) {
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(params);
    if (p->count > TYPE_MASK_NAMES) typeFail(QXLIB_TYPE_MASKBITS, text);
    uint64_t bits = 0;
    const char* s = text;
    for (;;) {
        s += strspn(s, typeMaskSeps);
        if (*s == '\0') break;
        size_t length = strcspn(s, typeMaskSeps);
        std::string token(s, length < TYPE_TOKEN_MAX ? length : TYPE_TOKEN_MAX);
        s += length;
        if (token[0] >= '0' && token[0] <= '9') {
            long number;
            typeLeadingNumber(token.c_str(), &number);
            bits |= uint64_t(number);
            continue;
        }
        int index = typeLookupName(token.c_str(), p, text);
        if (index < 0) typeFail(QXLIB_TYPE_NONAME, text, typeNameList(p).c_str());
        bits |= uint64_t(1) << index;
    }
    if (bits > typeMaskLimit(p->count)) typeFail(QXLIB_TYPE_MASKBITS, text);
    qxTypeReturnDataV = qxWord(bits);
}

static void typeMaskFormat(const qxWord* value, const void* params, qxTypeEmitProc emit,
                           void* context) {
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(params);
    uint64_t bits = uint64_t(*value);
    int count = p->count < TYPE_MASK_NAMES ? p->count : TYPE_MASK_NAMES;
    bool first = true;
    for (int i = 0; i < count; i++) {
        if ((bits >> i & 1) == 0) continue;
        if (!first) emit(context, " + ");
        emit(context, p->names[i]);
        first = false;
    }
}

// Frees a run-time enumeration's or mask's names, names array and block.
static void typeEnumFreeTs(qxTypespec* ts) {
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(ts->params);
    for (int i = 0; i < p->count; i++) qxStrFree(p->names[i]);
    qxMemFree(const_cast<const char**>(p->names));
    typeFreeParams(ts);
}

/*
 * ----------------------------------------------------------------------
 * Pointer families
 * ----------------------------------------------------------------------
 */

static const qxTypePtrOps* typePtrOps(const void* params) {
    return static_cast<const qxTypePtrOps*>(params);
}

static const qxTypePtrEmitOps* typeEmitOps(const void* params) {
    return static_cast<const qxTypePtrEmitOps*>(params);
}

// The operations of a pointer family's record; a missing copy returns the
// value itself, a missing free or parse does nothing or gives 0.
static void typePtrFormat(const qxWord* value, const void* params, qxTypeEmitProc emit,
                          void* context) {
    const char* text = typePtrOps(params)->format(*value);
    if (text != nullptr) emit(context, text);
}

static void typePtrFree(qxWord value, const void* params) {
    if (typePtrOps(params)->free != nullptr) typePtrOps(params)->free(value);
}

static qxWord typePtrCopy(qxWord value, const void* params) {
    return typePtrOps(params)->copy != nullptr ? typePtrOps(params)->copy(value) : value;
}

static void typeEmitFormat(const qxWord* value, const void* params, qxTypeEmitProc emit,
                           void* context) {
    typeEmitOps(params)->format(*value, emit, context);
}

static void typeEmitFree(qxWord value, const void* params) {
    if (typeEmitOps(params)->free != nullptr) typeEmitOps(params)->free(value);
}

static qxWord typeEmitCopy(qxWord value, const void* params) {
    return typeEmitOps(params)->copy != nullptr ? typeEmitOps(params)->copy(value) : value;
}

static void typeEmitParse(const char* text, const void* params) {
    if (typeEmitOps(params)->parse == nullptr) {
        qxNullTypedataProc();
        return;
    }
    typeEmitOps(params)->parse(text);
}

/*
 * ----------------------------------------------------------------------
 * Type bases
 * ----------------------------------------------------------------------
 */

// kind, fromString, toString, freeValue, copyValue, freeTypespec
constinit const qxTypeBase qxIntTB = {
    qxTypeKindWord, typeIntParse, typeIntFormat, qxTypeFreeNothing, qxTypeReturnArg,
    typeFreeParams};
constinit const qxTypeBase qxFloatTB = {
    qxTypeKindOwned, typeFloatParse, typeFloatFormat, typeFloatFree, typeFloatCopy,
    typeFreeParams};
constinit const qxTypeBase qxStringTB = {
    qxTypeKindOwned, typeStringParse, typeStringFormat, typeStringFree, typeStringCopy,
    typeFreeParams};
constinit const qxTypeBase qxFileTB = {
    qxTypeKindOwned, typeFileParse, typeStringFormat, typeStringFree, typeStringCopy,
    typeFreeParams};
constinit const qxTypeBase qxEnumTB = {
    qxTypeKindWord, typeEnumParse, typeEnumFormat, qxTypeFreeNothing, qxTypeReturnArg,
    typeEnumFreeTs};
constinit const qxTypeBase qxMaskTB = {
    qxTypeKindWord, typeMaskParse, typeMaskFormat, qxTypeFreeNothing, qxTypeReturnArg,
    typeEnumFreeTs};
constinit const qxTypeBase qxPointerNoAllocTB = {
    qxTypeKindOwned, qxNullTypedataProc, typePtrFormat, qxTypeFreeNothing, qxTypeReturnArg,
    qxTypeFreeTsNothing};
constinit const qxTypeBase qxPointerTB = {
    qxTypeKindOwned, qxNullTypedataProc, typePtrFormat, typePtrFree, typePtrCopy,
    qxTypeFreeTsNothing};
constinit const qxTypeBase qxPointer3TB = {
    qxTypeKindOwned, qxNullTypedataProc, typeEmitFormat, typeEmitFree, typeEmitCopy,
    qxTypeFreeTsNothing};
constinit const qxTypeBase qxPointerNoAlloc1TB = {
    qxTypeKindOwned, qxNullTypedataProc, typeEmitFormat, qxTypeFreeNothing, qxTypeReturnArg,
    qxTypeFreeTsNothing};
constinit const qxTypeBase qxPointer4TB = {
    qxTypeKindOwned, typeEmitParse, typeEmitFormat, typeEmitFree, typeEmitCopy,
    qxTypeFreeTsNothing};

/*
 * ----------------------------------------------------------------------
 * Conversion
 * ----------------------------------------------------------------------
 */

// Both typespecs take part in the hash: the converters from one source
// (every converter from script values shares it) spread over the chains.
static uint32_t typeConverterHash(const void* key) {
    const TypeConverter* record = static_cast<const TypeConverter*>(key);
    uint64_t from = reinterpret_cast<uintptr_t>(record->from);
    uint64_t to = reinterpret_cast<uintptr_t>(record->to);
    uint64_t h = (from ^ (to * 0x9e3779b97f4a7c15ULL)) * 0xff51afd7ed558ccdULL;
    return uint32_t(h ^ (h >> 32));
}

static int typeConverterEqual(const void* stored, const void* key) {
    const TypeConverter* a = static_cast<const TypeConverter*>(stored);
    const TypeConverter* b = static_cast<const TypeConverter*>(key);
    return a->from == b->from && a->to == b->to;
}

static void typeConverterFree(qxWord record) {
    qxMemFree(reinterpret_cast<TypeConverter*>(record));
}

// Exit handler: the table and every record.
static void typeConvertersDestroy() {
    qxSymDestroy(typeConverters, typeConverterFree);
    typeConverters = nullptr;
}

/*
 * qxTypeAddConverter --
 *     Registers converter for the pair (from, to).
 * Side effects:
 *     Makes the table at the first call (freed by an exit handler); a
 *     record registered before for the same pair is replaced and freed.
 */
void qxTypeAddConverter(qxTypeConverterProc converter, qxTypespec* from, qxTypespec* to) {
    if (typeConverters == nullptr) {
        typeConverters =
            qxSymCreate(11, typeConverterHash, typeConverterEqual, qxSymReturn, qxSymDummy);
        qxSymDynamic(typeConverters, 2.0, 2.0);
        qxOnExitAdd2(typeConvertersDestroy);
    }
    TypeConverter* record =
        static_cast<TypeConverter*>(qxMemMalloc(sizeof *record, "qxTypeConverter"));
    record->from = from;
    record->to = to;
    record->converter = converter;
    qxWord replaced = qxSymStore(typeConverters, record, reinterpret_cast<qxWord>(record));
    if (replaced != 0) typeConverterFree(replaced);
}

static bool typeIsBoolean(const qxTypespec* ts) {
    return ts == qxTrueFalseVT || ts == qxOnOffVT || ts == qxYesNoVT;
}

// Message 1401 for a value that lies outside [min, max].
[[noreturn]] static void typeOutOfRange(qxWord value, long min, long max) {
    char text[32];
    snprintf(text, sizeof text, "%ld", long(value));
    typeFail(QXLIB_TYPE_INTRANGE, text, min, max);
}

/*
 * typeRoundTrip --
 *     Converts through text: the source writes the value, the target reads
 *     it back.  The text buffer is destroyed on both roads.
 */
static void typeRoundTrip(qxTypespec* from, qxTypespec* to, const qxWord* value) {
    qxStrBuf* buf = qxStrBufCreate(100);
    qxExTry(qxExAll, [&] {
        if (from != nullptr && from->base != nullptr) {
            qxWord copy = *value;
            from->base->toString(&copy, from->params, qxTypeEmitStrBuf, buf);
        }
        to->base->fromString(qxStrBufString(buf), to->params);
    }, [&] {
        qxStrBufDestroy(buf);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrBufDestroy(buf);
}

/*
 * qxTypeConvert --
 *     Converts a value of from into to; the first rule that applies
 *     decides: a void target does nothing; a registered converter; an
 *     enumeration or mask to an integer, or an integer to a mask or
 *     enumeration, passes the word after a range check; the boolean
 *     typespecs (TrueFalse, OnOff, YesNo) pass among themselves; a target
 *     without a text parse cannot be reached; otherwise a round trip
 *     through text.
 * Results:
 *     The converted value in qxTypeReturnDataV (unchanged for a void
 *     target); for kind-2 targets a new value that the caller owns.
 * Side effects:
 *     Throws 1401 for a value outside the target's range, 1409 when no
 *     conversion exists, or whatever the text round trip throws.
 */
void qxTypeConvert(qxTypespec* from,       // typespec of the value
                   qxTypespec* to,         // wanted typespec
                   const qxWord* value)    // the value word
{
    if (to == qxVoidVT) return;
    if (typeConverters != nullptr) {
        TypeConverter key = {from, to, nullptr};
        qxWord found = qxSymFetch(typeConverters, &key);
        if (found != 0) {
            qxWord copy = *value;
            reinterpret_cast<TypeConverter*>(found)->converter(from, to, &copy);
            return;
        }
    }
    const qxTypeBase* fromBase = from != nullptr ? from->base : nullptr;
    const qxTypeBase* toBase = to != nullptr ? to->base : nullptr;
    if ((fromBase == &qxEnumTB || fromBase == &qxMaskTB) && toBase == &qxIntTB) {
        const qxTypeIntParams* p = static_cast<const qxTypeIntParams*>(to->params);
        if (*value < p->min || *value > p->max) typeOutOfRange(*value, p->min, p->max);
        qxTypeReturnDataV = *value;
        return;
    }
    if (fromBase == &qxIntTB && toBase == &qxMaskTB) {
        uint64_t limit = typeMaskLimit(static_cast<const qxTypeEnumParams*>(to->params)->count);
        if (uint64_t(*value) > limit) typeOutOfRange(*value, 0, long(limit));
        qxTypeReturnDataV = *value;
        return;
    }
    if (fromBase == &qxIntTB && toBase == &qxEnumTB) {
        int count = static_cast<const qxTypeEnumParams*>(to->params)->count;
        if (*value < 0 || *value >= count) typeOutOfRange(*value, 0, count - 1L);
        qxTypeReturnDataV = *value;
        return;
    }
    if (typeIsBoolean(from) && typeIsBoolean(to)) {
        qxTypeReturnDataV = *value;
        return;
    }
    if (toBase == nullptr || toBase->fromString == qxNullTypedataProc) {
        typeFail(QXLIB_TYPE_NOCONVERT, from != nullptr ? from->name : "<null>",
                 to != nullptr ? to->name : "<null>");
    }
    typeRoundTrip(from, to, value);
}

/*
 * ----------------------------------------------------------------------
 * The value check
 * ----------------------------------------------------------------------
 */

/*
 * qxTypeCheckVal --
 *     Checks a value by writing it with the typespec's format and reading
 *     the text back with its parse.  Typespecs outside the integer, float,
 *     string, file, enumeration and mask families are always accepted.
 * Results:
 *     1 when the text reads back, 0 when the parse fails.
 * Side effects:
 *     A value the parse made is freed at once; a parse failure is
 *     disposed of; qxTypeReturnDataV is left as it was.  Exceptions other
 *     than ordinary failures pass through.
 */
int qxTypeCheckVal(qxTypespec* ts, const qxWord* value) {
    const qxTypeBase* b = ts != nullptr ? ts->base : nullptr;
    if (b != &qxIntTB && b != &qxStringTB && b != &qxFileTB && b != &qxEnumTB && b != &qxFloatTB &&
        b != &qxMaskTB) {
        return 1;
    }
    static qxStrBuf* buf;
    if (buf == nullptr) {
        buf = qxStrBufCreate(100);
        qxOnExitAdd(qxExitAdapt<qxStrBufDestroy>, reinterpret_cast<qxWord>(buf));
    }
    qxStrBufClear(buf);
    if ((b == &qxStringTB || b == &qxFileTB) && *value == 0) {
        qxStrBufAppend(buf, " ");
    } else {
        b->toString(value, ts->params, qxTypeEmitStrBuf, buf);
    }
    qxWord saved = qxTypeReturnDataV;
    int ok = 1;
    qxExTry(qxExFailed, [&] {
        b->fromString(qxStrBufString(buf), ts->params);
        if (b->kind == qxTypeKindOwned && qxTypeReturnDataV != 0) {
            b->freeValue(qxTypeReturnDataV, ts->params);
        }
    }, [&] {
        qxExDispose();
        qxExTagV = 0;
        ok = 0;
    });
    qxTypeReturnDataV = saved;
    return ok;
}
