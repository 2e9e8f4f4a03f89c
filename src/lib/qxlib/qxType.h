// qxType.h -- typespecs: run-time descriptions of value types, the type
// bases that give each family its text forms, copy and free, the builtin
// typespecs, conversion between typespecs and the value check.
//
// A value crossing a generic interface (a preference, a command parameter,
// an argument or result of a script-callable function) travels as one
// typed value word (qxWord) together with the typespec that says how to
// read it: integer typespecs hold the number, enumerations the index of the
// name, masks the bits of the names, floats a pointer to a boxed double,
// strings and file names a managed string, pointer typespecs the pointer.
//
// Every parse, every conversion and every script-callable function leaves
// its result in qxTypeReturnDataV; the caller reads it at once.  Values of
// kind-2 type bases (storage the holder owns) that a parse or conversion
// returns belong to the caller.
//
// A static typespec is the record qxFooTS; code passes its address, named
// qxFooVT.  Static records are constant-initialised, so records and type
// bases in different files may point at each other freely.
//
// Failures are ordinary failures (qxExFailed) with numbered messages of the
// message file "qxlib"; their arguments, in order:
//     1400 text                     an integer text is not a number
//     1401 text, long min, long max an integer outside its range
//     1402 text                     a float text is empty or not a number
//     1403 text, double min, max    a float outside its range
//     1404 text, names ", "-joined  no enumeration or mask name matches
//     1405 text                     a name prefix is ambiguous
//     1407 text                     a mask has bits beyond its names
//     1408 typespec name, text      a string or file check refuses the text
//     1409 source name, target name no conversion between two typespecs
//     1414 text                     a file to read does not open
//     1415 text                     a bad file name
//     1416 text                     a file to write cannot be created
//     1417 text                     a file is neither readable nor creatable

#pragma once

#include "qxlib.h"

typedef struct qxTypespec qxTypespec;

// Writes one piece of a value's text: emit(context, text).
typedef void (*qxTypeEmitProc)(void* context, const char* text);

// The five operations of a type base.  params is the typespec's parameter
// block, whose layout belongs to the type base.
typedef void (*qxTypeParseProc)(const char* text, const void* params);
typedef void (*qxTypeFormatProc)(const qxWord* value, const void* params, qxTypeEmitProc emit,
                                 void* context);
typedef void (*qxTypeFreeProc)(qxWord value, const void* params);
typedef qxWord (*qxTypeCopyProc)(qxWord value, const void* params);
typedef void (*qxTypeFreeTsProc)(qxTypespec* ts);

// Kinds of type base.
enum {
    qxTypeKindWord = 0,     // the value lives in the word itself
    qxTypeKindOwned = 2     // the word points at storage its holder owns
};

// The behaviour shared by a family of typespecs.
typedef struct qxTypeBase {
    int kind;                       // qxTypeKind*
    qxTypeParseProc fromString;     // text -> qxTypeReturnDataV; throws on bad text
    qxTypeFormatProc toString;      // value -> emit(context, text) zero or more times
    qxTypeFreeProc freeValue;       // releases a value
    qxTypeCopyProc copyValue;       // an independent copy of a value
    qxTypeFreeTsProc freeTypespec;  // releases a run-time typespec's parameters
} qxTypeBase;

// A typespec.
struct qxTypespec {
    const char* name;           // "qxIntVT"
    const qxTypeBase* base;     // null for typespecs without value text
    const void* params;         // parameter block of the type base, or null
    int refCount;               // static records hold 1
};

/*
 * Parameter blocks.
 */

typedef struct qxTypeIntParams {
    long min, max;
} qxTypeIntParams;

typedef struct qxTypeFloatParams {
    double min, max;
} qxTypeFloatParams;

typedef struct qxTypeStringParams {
    int (*check)(char* text);   // nonzero: accepted; may change the text in place
    const char* name;           // the typespec's name, for message 1408
} qxTypeStringParams;

typedef struct qxTypeFileParams {
    int (*check)(const char* path);   // nonzero: accepted (path as the caller gave it)
    const char* name;                 // the typespec's name
    int message;                      // refused: this message, or -1 for 1408
} qxTypeFileParams;

typedef struct qxTypeEnumParams {
    int count;                  // names; a mask has at most 32
    const char* const* names;   // names[0] is index 0 (bit 0 of a mask)
} qxTypeEnumParams;

// Pointer families whose format returns a text (qxPointerTB,
// qxPointerNoAllocTB; the latter uses only format).
typedef struct qxTypePtrOps {
    const char* (*format)(qxWord value);
    qxWord (*copy)(qxWord value);
    void (*free)(qxWord value);
} qxTypePtrOps;

// Pointer families whose format emits (qxPointer3TB, qxPointerNoAlloc1TB,
// qxPointer4TB; only the last uses parse).
typedef struct qxTypePtrEmitOps {
    void (*format)(qxWord value, qxTypeEmitProc emit, void* context);
    qxWord (*copy)(qxWord value);
    void (*free)(qxWord value);
    void (*parse)(const char* text);   // leaves the new value in qxTypeReturnDataV
} qxTypePtrEmitOps;

/*
 * Type bases.
 */

extern const qxTypeBase qxIntTB;
extern const qxTypeBase qxFloatTB;
extern const qxTypeBase qxStringTB;
extern const qxTypeBase qxFileTB;
extern const qxTypeBase qxEnumTB;
extern const qxTypeBase qxMaskTB;
extern const qxTypeBase qxPointerNoAllocTB;
extern const qxTypeBase qxPointerTB;
extern const qxTypeBase qxPointer3TB;
extern const qxTypeBase qxPointerNoAlloc1TB;
extern const qxTypeBase qxPointer4TB;

/*
 * Builtin typespecs.
 */

extern qxTypespec qxIntTS, qxPositiveIntTS, qxUnsignedIntTS, qxCharTS;
extern qxTypespec qxFloatTS, qxPositiveFloatTS;
extern qxTypespec qxStringTS, qxStringUpperTS, qxStringLowerTS, qxRestTS, qxRest1TS,
    qxStringConstTS, qxStringNotEmptyTS;
extern qxTypespec qxFileNameTS, qxFileReadTS, qxFileWriteTS, qxFileReadWriteTS;
extern qxTypespec qxYesNoTS, qxOnOffTS, qxTrueFalseTS, qxErrSevTS, qxErrCntxTS;
extern qxTypespec qxVoidTS, qxCallbackTS, qxAnyTS;
extern qxTypespec qxTypespecTS, qxStrArrayTS;

#define qxIntVT (&qxIntTS)
#define qxPositiveIntVT (&qxPositiveIntTS)
#define qxUnsignedIntVT (&qxUnsignedIntTS)
#define qxCharVT (&qxCharTS)
#define qxFloatVT (&qxFloatTS)
#define qxPositiveFloatVT (&qxPositiveFloatTS)
#define qxStringVT (&qxStringTS)
#define qxStringUpperVT (&qxStringUpperTS)
#define qxStringLowerVT (&qxStringLowerTS)
#define qxStringRestOfLineVT (&qxRestTS)
#define qxStringRestOfLine1VT (&qxRest1TS)
#define qxStringConstVT (&qxStringConstTS)
#define qxStringNotEmptyVT (&qxStringNotEmptyTS)
#define qxFileNameVT (&qxFileNameTS)
#define qxFileReadVT (&qxFileReadTS)
#define qxFileWriteVT (&qxFileWriteTS)
#define qxFileReadWriteVT (&qxFileReadWriteTS)
#define qxYesNoVT (&qxYesNoTS)
#define qxOnOffVT (&qxOnOffTS)
#define qxTrueFalseVT (&qxTrueFalseTS)
#define qxErrSevVT (&qxErrSevTS)
#define qxErrCntxVT (&qxErrCntxTS)
#define qxVoidVT (&qxVoidTS)
#define qxCallbackVT (&qxCallbackTS)
#define qxAnyVT (&qxAnyTS)
#define qxTypespecVT (&qxTypespecTS)
#define qxStrArrayVT (&qxStrArrayTS)

/*
 * Values and typespecs.
 */

// The result word of every parse, conversion and script-callable function.
extern qxWord qxTypeReturnDataV;

// Stores a long or a pointer into *word; returns word.
qxWord* qxTypeLongToTypedata(qxWord* word, long value);
qxWord* qxTypePtrToTypedata(qxWord* word, const void* pointer);

// Boxed doubles (8-byte free-list blocks, tag "Double").
double* qxTypeAllocDouble(double value);
void qxTypeFreeDouble(double* boxed);

// Reference counting of typespecs; qxTypeTSCopy returns ts itself.
qxTypespec* qxTypeTSCopy(qxTypespec* ts);
void qxTypeTSFree(qxTypespec* ts);

// Converts the value *value of from into to; the result (a new value for
// kind-2 targets) is left in qxTypeReturnDataV.  Throws 1401, 1409 or the
// target's parse failure.
void qxTypeConvert(qxTypespec* from, qxTypespec* to, const qxWord* value);

// A converter leaves its result in qxTypeReturnDataV.
typedef void (*qxTypeConverterProc)(qxTypespec* from, qxTypespec* to, qxWord* value);

// Registers converter for (from, to), replacing an earlier one.
void qxTypeAddConverter(qxTypeConverterProc converter, qxTypespec* from, qxTypespec* to);

// A new enumeration typespec (reference count 1) keeping name and names.
qxTypespec* qxTypeCreateEnum(const char* name, const char* const* names, int count);

// 1 when the value reads back through the typespec's text form, else 0;
// never throws for a bad value.
int qxTypeCheckVal(qxTypespec* ts, const qxWord* value);

/*
 * The standard operations, for type bases of other modules.
 */

// Parse of families without a text form: the result is 0.
void qxNullTypedataProc(const char* text = nullptr, const void* params = nullptr);
// The copy that returns the value itself.
qxWord qxTypeReturnArg(qxWord value, const void* params = nullptr);
// The "nothing" free of a value and of a typespec.
void qxTypeFreeNothing(qxWord value, const void* params);
void qxTypeFreeTsNothing(qxTypespec* ts);

// True when a type base's free is the "nothing" free (with the copy
// qxTypeReturnArg, that makes a pointer-like typespec).
inline bool qxTypeIsDummyFree(qxTypeFreeProc fn) {
    return fn == nullptr || fn == qxTypeFreeNothing;
}

// Emits into a qxStrBuf* context (qxStrBufAppend).
void qxTypeEmitStrBuf(void* buf, const char* text);

// String arrays: null-terminated arrays of managed strings (tag "qxStrArray").
char** qxTypeStrArrayCopy(char** array);
void qxTypeStrArrayFree(char** array);

/*
 * qxTypeAdapt<routine> --
 *     The word-typed form of a routine written for one pointer type, for the
 *     operation records of the pointer families; the field it initialises
 *     picks the form:
 *
 *         static const qxTypePtrOps errOps = {qxTypeAdapt<qxErrText>,
 *             qxTypeAdapt<qxErrCopy>, qxTypeAdapt<qxErrDestroy>};
 *
 *     format: const char* R(T); copy: T' R(T); free: void R(T); emitting
 *     format: void R(T, qxTypeEmitProc, void*).
 */
template <class Fn>
struct qxType_Sig;
template <class R, class A, class... More>
struct qxType_Sig<R (*)(A, More...)> {
    typedef A arg;
};

template <auto Fn>
const char* qxTypeAdapt(qxWord value) {
    return Fn(reinterpret_cast<typename qxType_Sig<decltype(Fn)>::arg>(value));
}

template <auto Fn>
qxWord qxTypeAdapt(qxWord value) {
    using T = typename qxType_Sig<decltype(Fn)>::arg;
    return reinterpret_cast<qxWord>(Fn(reinterpret_cast<T>(value)));
}

template <auto Fn>
void qxTypeAdapt(qxWord value) {
    Fn(reinterpret_cast<typename qxType_Sig<decltype(Fn)>::arg>(value));
}

template <auto Fn>
void qxTypeAdapt(qxWord value, qxTypeEmitProc emit, void* context) {
    Fn(reinterpret_cast<typename qxType_Sig<decltype(Fn)>::arg>(value), emit, context);
}
