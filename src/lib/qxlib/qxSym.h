// qxSym.h -- chained hash tables: the program's one associative container.
//
// A table maps keys to one-word values.  Its behaviour is set by four key
// functions given at creation:
//
//     keys                      hash          compare              copy              free
//     strings, copied           qxSymStHash   qxSymAdapt<qxStrEqu> qxSymStCpy        qxSymStFree
//     strings of the caller     qxSymStHash   qxSymAdapt<qxStrEqu> qxSymReturn       qxSymDummy
//     pointers or integers      qxSymPtrHash  qxSymPtrCmp          qxSymReturn       qxSymDummy
//
// Keys travel as const void*, values as qxWord.  A routine written for a
// particular key type (qxStrEqu, qxStrCpy, qxStrFree, qxMemFree ...) takes
// its place in a table through qxSymAdapt<routine>, which has the table's
// function type, so nothing is ever called through a mismatched pointer.

#pragma once

#include "qxlib.h"

#include <tuple>
#include <type_traits>

typedef uint32_t (*qxSymHashProc)(const void* key);
typedef int (*qxSymCmpProc)(const void* stored, const void* key);  // non-zero: equal
typedef const void* (*qxSymCopyProc)(const void* key);              // the key to store
typedef void (*qxSymFreeProc)(const void* stored);                  // drops a stored key
typedef void (*qxSymValueFreeProc)(qxWord value);                   // drops a value

// Walk callbacks; a result of 0 stops the walk.
typedef int (*qxSymLoopProc)(qxWord value, const void* key, qxWord a1, qxWord a2);
typedef int (*qxSymLoopAddrProc)(qxWord* value, const void* key, qxWord a1, qxWord a2);
typedef int (*qxSymLoopAddr2Proc)(qxWord* value, const void** key, qxWord a1, qxWord a2);

// One entry of a chain.
typedef struct qxSymEntry {
    struct qxSymEntry* next;    // next entry of the chain
    const void* key;            // the stored key
    qxWord value;
} qxSymEntry;

// The growth rule of a dynamic table.
typedef struct qxSymGrowth {
    double load;                // grow when entries exceed load x slots
    double growth;              // to the next prime above growth x entries
} qxSymGrowth;

typedef struct qxSymTable {
    qxSymHashProc hash;
    qxSymCmpProc compare;
    qxSymCopyProc copy;
    qxSymFreeProc free;
    qxWord notFound;            // what lookups give for a missing key
    uint32_t slotCount;
    uint32_t count;             // entries
    qxSymGrowth* growth;        // null: the table never grows by itself
    qxSymEntry** slots;         // slotCount chain heads
    struct qxSym_Index* index;  // lookup index of a large string table, or null
} qxSymTable;

// Most slots a table is given, whatever its growth rule or a resize asks.
#define QX_SYM_MAX_SLOTS (1u << 24)

qxSymTable* qxSymCreate(uint32_t slots, qxSymHashProc hash, qxSymCmpProc compare,
                        qxSymCopyProc copy, qxSymFreeProc free);
void qxSymNotFoundValue(qxSymTable* t, qxWord value);
void qxSymDynamic(qxSymTable* t, double load, double growth);
void qxSymResize(qxSymTable* t, uint32_t slots);
qxWord qxSymStore(qxSymTable* t, const void* key, qxWord value);
qxWord qxSymFetch(qxSymTable* t, const void* key);
qxWord* qxSymFetchAddr(qxSymTable* t, const void* key);
qxWord qxSymRemove(qxSymTable* t, const void* key);
void qxSymClear(qxSymTable* t, qxSymValueFreeProc free);
void qxSymDestroy(qxSymTable* t, qxSymValueFreeProc free);
void qxSymMoveAll(qxSymTable* dst, qxSymTable* src, qxSymValueFreeProc free);
uint32_t qxSymSize(qxSymTable* t);
int qxSymLoop(qxSymTable* t, qxSymLoopProc fn, qxWord a1, qxWord a2);
int qxSymLoopAddr(qxSymTable* t, qxSymLoopAddrProc fn, qxWord a1, qxWord a2);
int qxSymLoopAddr2(qxSymTable* t, qxSymLoopAddr2Proc fn, qxWord a1, qxWord a2);
int qxSymLoopResume(qxSymTable* t, qxSymLoopProc fn, const void* key, qxWord a1, qxWord a2);
void qxSymDump(qxSymTable* t);
void qxSymStrDump(qxSymTable* t);

// Key functions.
// The string hash: each byte as a signed 8-bit value, shifted left by its
// index modulo 8, summed in unsigned 32-bit arithmetic; null hashes to 0.
uint32_t qxSymStHash(const void* key);
const void* qxSymStCpy(const void* key);        // qxStrCpy of the key
void qxSymStFree(const void* key);              // qxStrFree unless null
uint32_t qxSymPtrHash(const void* key);         // the key's own value (low 32 bits)
int qxSymPtrCmp(const void* a, const void* b);  // 1 when equal
const void* qxSymReturn(const void* key);       // the key itself
void qxSymDummy(const void* key);               // nothing, as a key free function
void qxSymDummy(qxWord value);                  // nothing, as a value free function

// Internal steps, exported for the tests.
int qxSym_IsPrime(uint32_t n);
uint32_t qxSym_StrongHash(const char* key);
#define QX_SYM_INDEX_MIN 32     // entries from which a string table is indexed
uint32_t qxSym_NextPrime(uint32_t n);
void qxSym_Grow(qxSymTable* t);

/*
 * qxSymAdapt<routine> --
 *     The table-typed form of a routine written for one key or value type:
 *     a hash (uint32_t (T)), compare (int (T, T)), copy (R (T)) or free
 *     (void (T)) of pointer keys, or a free of values (void (T), taking the
 *     value word as the pointer T).  The target type picks the form:
 *
 *         qxSymCreate(101, qxSymStHash, qxSymAdapt<qxStrEqu>,
 *                     qxSymAdapt<qxStrCpy>, qxSymAdapt<qxStrFree>);
 *         qxSymDestroy(t, qxSymAdapt<qxMemFree>);
 */
template <class Fn>
struct qxSym_Sig;
template <class R, class... A>
struct qxSym_Sig<R (*)(A...)> {
    template <int I>
    using arg = std::tuple_element_t<I, std::tuple<A...>>;
};

template <class T>
inline T qxSym_KeyAs(const void* key) {
    static_assert(std::is_pointer_v<T>, "qxSymAdapt: keys are pointers");
    return static_cast<T>(const_cast<void*>(key));
}

template <auto Fn>
uint32_t qxSymAdapt(const void* key) {
    return uint32_t(Fn(qxSym_KeyAs<typename qxSym_Sig<decltype(Fn)>::template arg<0>>(key)));
}

template <auto Fn>
int qxSymAdapt(const void* stored, const void* key) {
    using S = qxSym_Sig<decltype(Fn)>;
    return Fn(qxSym_KeyAs<typename S::template arg<0>>(stored),
              qxSym_KeyAs<typename S::template arg<1>>(key)) != 0;
}

template <auto Fn>
const void* qxSymAdapt(const void* key) {
    return Fn(qxSym_KeyAs<typename qxSym_Sig<decltype(Fn)>::template arg<0>>(key));
}

template <auto Fn>
void qxSymAdapt(const void* key) {
    Fn(qxSym_KeyAs<typename qxSym_Sig<decltype(Fn)>::template arg<0>>(key));
}

template <auto Fn>
void qxSymAdapt(qxWord value) {
    Fn(reinterpret_cast<typename qxSym_Sig<decltype(Fn)>::template arg<0>>(value));
}
