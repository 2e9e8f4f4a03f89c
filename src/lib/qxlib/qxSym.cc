// qxSym.cc -- chained hash tables: the program's one associative container.

#include "qxSym.h"

#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <cmath>
#include <cstdio>
#include <cstring>

/*
 * A key lives in slot hash(key) % slotCount; new entries go to the head of
 * their chain.  Every walk (loops, clear, destroy, move, dumps) goes from
 * slot 0 upward, each chain from its head.
 */

static inline uint32_t symSlot(const qxSymTable* t, const void* key) {
    return t->hash(key) % t->slotCount;
}

// Slot counts asked for are kept between 1 and QX_SYM_MAX_SLOTS.
static inline uint32_t symClampSlots(uint32_t slots) {
    if (slots == 0) return 1;
    return slots > QX_SYM_MAX_SLOTS ? QX_SYM_MAX_SLOTS : slots;
}

static qxSymEntry* symNewEntry() {
    return static_cast<qxSymEntry*>(qxMemFlAlloc(sizeof(qxSymEntry), "Hash Entry"));
}

static void symFreeEntry(qxSymEntry* e) {
    qxMemFlFree(e, sizeof(qxSymEntry));
}

/*
 * symFind --
 *     The entry of key in the chain of slot, or null.
 */
static inline qxSymEntry* symFind(const qxSymTable* t, uint32_t slot, const void* key) {
    qxSymCmpProc compare = t->compare;
    for (qxSymEntry* e = t->slots[slot]; e != nullptr; e = e->next) {
        if (compare(e->key, key)) return e;
    }
    return nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Lookup index of string tables
 * ----------------------------------------------------------------------
 *
 * The string hash crowds names into few values: a table of 100000
 * identifiers uses a third of its slots, and every hit walks three entries
 * and compares three keys, each elsewhere in memory.  So a table of
 * strings compared by qxStrEqu, once it holds QX_SYM_INDEX_MIN entries,
 * also keeps an index: open addressing with linear probing on a strong
 * hash of the key, each cell holding that hash, the stored key and the
 * entry, so that the key and the entry are fetched from memory at once.
 * Lookups go through the index alone; the chains still decide every walk
 * order, and entries never move, so rehashing the chains leaves the index
 * valid.
 */

typedef struct SymIndexCell {
    uint32_t mark;          // strong hash with the top bit set; 0: empty
    const void* key;        // the entry's stored key, read without the entry
    qxSymEntry* entry;
} SymIndexCell;

struct qxSym_Index {
    uint32_t mask;          // cells - 1, cells a power of two
    uint32_t used;
    SymIndexCell* cells;
    // The last key looked up (the caller's pointer) and the entry found:
    // a caller that fetches a key and then stores under it hashes it once.
    // The entry's key is compared again on every use, for the caller's
    // text may have changed in between.
    const void* lastKey;
    qxSymEntry* last;       // null once the entry may be gone
};

#define SYM_INDEX_USED 0x80000000u

// The compare function for which the index's hash is exact: byte
// equality, null equal only to null.
static const qxSymCmpProc symStrEqu = qxSymAdapt<qxStrEqu>;

static inline bool symSameString(const void* a, const void* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

static inline uint64_t symRead64(const unsigned char* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

static inline uint64_t symRead32(const unsigned char* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// The 128-bit product of a and b, folded to 64 bits.
static inline uint64_t symMix(uint64_t a, uint64_t b) {
    unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return uint64_t(r) ^ uint64_t(r >> 64);
}

/*
 * qxSym_StrongHash --
 *     A well-mixed 32-bit hash of a string, read in 16-byte steps with
 *     overlapping loads for the rest, never past the terminator.  Equal
 *     strings hash equal; null has a value of its own.
 */
uint32_t qxSym_StrongHash(const char* key) {
    static const uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull,
                          k2 = 0x8ebc6af09c88c6e3ull;
    if (key == nullptr) return 0x5bd1e995u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key);
    size_t len = strlen(key);
    uint64_t seed = k0 ^ len, a, b;
    if (len <= 16) {
        if (len >= 4) {
            size_t mid = (len >> 3) << 2;
            a = symRead32(p) << 32 | symRead32(p + mid);
            b = symRead32(p + len - 4) << 32 | symRead32(p + len - 4 - mid);
        } else if (len > 0) {
            a = uint64_t(p[0]) << 16 | uint64_t(p[len >> 1]) << 8 | p[len - 1];
            b = 0;
        } else {
            a = b = 0;
        }
    } else {
        size_t left = len;
        for (; left > 16; left -= 16, p += 16) {
            seed = symMix(symRead64(p) ^ k1, symRead64(p + 8) ^ seed);
        }
        a = symRead64(p + left - 16);
        b = symRead64(p + left - 8);
    }
    return uint32_t(symMix(k1 ^ len, symMix(a ^ k1, b ^ seed ^ k2)));
}

static inline uint32_t symMark(const void* key) {
    return qxSym_StrongHash(static_cast<const char*>(key)) | SYM_INDEX_USED;
}

static void symIndexPut(qxSym_Index* x, uint32_t mark, qxSymEntry* e) {
    uint32_t i = mark & x->mask;
    while (x->cells[i].mark != 0) i = (i + 1) & x->mask;
    x->cells[i].mark = mark;
    x->cells[i].key = e->key;
    x->cells[i].entry = e;
    x->used++;
}

// Makes an empty index of cells cells, replacing x's array.
static void symIndexAlloc(qxSym_Index* x, uint32_t cells) {
    x->cells = static_cast<SymIndexCell*>(qxMemCalloc(cells, sizeof(SymIndexCell), "Hash Index"));
    x->mask = cells - 1;
    x->used = 0;
}

/*
 * symIndexAdd --
 *     Adds entry e of hash mark, doubling the index beyond 4/5 full.
 */
static void symIndexAdd(qxSym_Index* x, uint32_t mark, qxSymEntry* e) {
    if (uint64_t(x->used + 1) * 5 > uint64_t(x->mask + 1) * 4) {
        SymIndexCell* old = x->cells;
        uint32_t n = x->mask + 1;
        symIndexAlloc(x, 2 * n);
        for (uint32_t i = 0; i < n; i++) {
            if (old[i].mark != 0) symIndexPut(x, old[i].mark, old[i].entry);
        }
        qxMemFree(old);
    }
    symIndexPut(x, mark, e);
}

/*
 * symIndexFind --
 *     The cell of key (of hash mark) in t's index, or -1.
 */
static inline int64_t symIndexFind(const qxSymTable* t, uint32_t mark, const void* key) {
    const qxSym_Index* x = t->index;
    for (uint32_t i = mark & x->mask;; i = (i + 1) & x->mask) {
        const SymIndexCell* c = &x->cells[i];
        if (c->mark == 0) return -1;
        if (c->mark == mark && symSameString(c->key, key)) return i;
    }
}

/*
 * symIndexErase --
 *     Empties cell i, moving later cells of the probe run back so that no
 *     run is broken.
 */
static void symIndexErase(qxSym_Index* x, uint32_t i) {
    for (uint32_t j = (i + 1) & x->mask; x->cells[j].mark != 0; j = (j + 1) & x->mask) {
        uint32_t home = x->cells[j].mark & x->mask;
        // Cell j may fill the hole at i unless its home lies in (i, j].
        if (((j - home) & x->mask) >= ((j - i) & x->mask)) {
            x->cells[i] = x->cells[j];
            i = j;
        }
    }
    x->cells[i] = SymIndexCell{0, nullptr, nullptr};
    x->used--;
    x->last = nullptr;
}

static void symIndexDrop(qxSymTable* t) {
    if (t->index == nullptr) return;
    qxMemFree(t->index->cells);
    qxMemFree(t->index);
    t->index = nullptr;
}

/*
 * symIndexBuild --
 *     Indexes a string table that has reached QX_SYM_INDEX_MIN entries.
 */
static void symIndexBuild(qxSymTable* t) {
    qxSym_Index* x = static_cast<qxSym_Index*>(qxMemMalloc(sizeof(qxSym_Index), "Hash Index"));
    uint32_t cells = 64;
    while (cells < 2 * t->count) cells *= 2;
    symIndexAlloc(x, cells);
    x->lastKey = nullptr;
    x->last = nullptr;
    for (uint32_t i = 0; i < t->slotCount; i++) {
        for (qxSymEntry* e = t->slots[i]; e != nullptr; e = e->next) {
            symIndexPut(x, symMark(e->key), e);
        }
    }
    t->index = x;
}

static inline bool symIndexable(const qxSymTable* t) {
    return t->index == nullptr && t->count >= QX_SYM_INDEX_MIN && t->hash == qxSymStHash &&
           t->compare == symStrEqu;
}

/*
 * symLookup --
 *     The entry of key, through the index when there is one.
 */
__attribute__((always_inline)) static inline qxSymEntry* symLookup(const qxSymTable* t, const void* key) {
    if (qxSym_Index* x = t->index; x != nullptr) {
        if (key == x->lastKey && x->last != nullptr && symSameString(x->last->key, key)) return x->last;
        int64_t i = symIndexFind(t, symMark(key), key);
        if (i < 0) return nullptr;
        x->lastKey = key;
        x->last = x->cells[i].entry;
        return x->last;
    }
    return symFind(t, symSlot(t, key), key);
}

/*
 * ----------------------------------------------------------------------
 * Primes and growth
 * ----------------------------------------------------------------------
 */

/*
 * qxSym_IsPrime --
 *     The cheap primality test of slot counts: no divisor from 2 up to the
 *     integer square root of n, or up to 31 for n of 1024 and more.
 * Results:
 *     1 when accepted.  0 and 1 are accepted, and so is an odd number of
 *     1024 or more without a factor up to 31 (1369 = 37 x 37 is the first
 *     such composite).
 */
int qxSym_IsPrime(uint32_t n) {
    uint32_t root = 31;
    if (n < 1024) {
        // Bitwise square root: try each bit of the root from 256 down.
        root = 0;
        for (uint32_t bit = 256; bit != 0; bit >>= 1) {
            uint32_t trial = root | bit;
            if (trial * trial <= n) root = trial;
        }
    }
    for (uint32_t d = 2; d <= root; d++) {
        if (n % d == 0) return 0;
    }
    return 1;
}

/*
 * qxSym_NextPrime --
 *     The first number at or above n (raised to odd) that qxSym_IsPrime
 *     accepts.  Near the top of the 32-bit range it stops at 4294967293,
 *     the last accepted number, instead of wrapping round.
 */
uint32_t qxSym_NextPrime(uint32_t n) {
    uint64_t m = n;
    if (m % 2 == 0) m++;
    while (m <= UINT32_MAX && !qxSym_IsPrime(uint32_t(m))) m += 2;
    return m > UINT32_MAX ? 4294967293u : uint32_t(m);
}

/*
 * symRehash --
 *     Moves every entry into a new array of slots chains; each entry goes
 *     from the head of its old chain to the head of its new one.
 */
static void symRehash(qxSymTable* t, uint32_t slots) {
    qxSymEntry** fresh =
        static_cast<qxSymEntry**>(qxMemCalloc(slots, sizeof(qxSymEntry*), "Hash Slots"));
    for (uint32_t i = 0; i < t->slotCount; i++) {
        qxSymEntry* e;
        while ((e = t->slots[i]) != nullptr) {
            t->slots[i] = e->next;
            uint32_t j = t->hash(e->key) % slots;
            e->next = fresh[j];
            fresh[j] = e;
        }
    }
    qxMemFree(t->slots);
    t->slots = fresh;
    t->slotCount = slots;
}

/*
 * qxSym_Grow --
 *     The growth check: a dynamic table holding more than load x slots
 *     entries is rehashed into qxSym_NextPrime(growth x entries) slots.
 *     The target is clamped to QX_SYM_MAX_SLOTS, and a target no larger
 *     than the present slot count leaves the table as it is, so that a
 *     growth factor below 1 cannot make every store rehash.
 */
void qxSym_Grow(qxSymTable* t) {
    const qxSymGrowth* g = t->growth;
    if (g == nullptr || !(g->load * double(t->slotCount) < double(t->count))) return;
    double want = g->growth * double(t->count);
    uint32_t slots = want >= double(QX_SYM_MAX_SLOTS) ? QX_SYM_MAX_SLOTS : uint32_t(want);
    slots = qxSym_NextPrime(slots);
    if (slots > t->slotCount) symRehash(t, slots);
}

/*
 * ----------------------------------------------------------------------
 * Making and ending tables
 * ----------------------------------------------------------------------
 */

/*
 * qxSymCreate --
 *     A new empty table of slots chains (at least 1), not-found value null,
 *     no growth rule.  A null copy or free function stands for qxSymReturn
 *     or qxSymDummy, a null hash or compare for the pointer functions.
 */
qxSymTable* qxSymCreate(uint32_t slots,           // chains
                        qxSymHashProc hash,       // key -> hash
                        qxSymCmpProc compare,     // (stored, key) -> non-zero when equal
                        qxSymCopyProc copy,       // key -> key to store
                        qxSymFreeProc free)       // drops a stored key
{
    qxSymTable* t = static_cast<qxSymTable*>(qxMemFlAlloc(sizeof(qxSymTable), "Hash Table"));
    t->hash = hash ? hash : qxSymPtrHash;
    t->compare = compare ? compare : qxSymPtrCmp;
    t->copy = copy ? copy : qxSymReturn;
    t->free = free ? free : static_cast<qxSymFreeProc>(qxSymDummy);
    t->notFound = 0;
    t->slotCount = symClampSlots(slots);
    t->count = 0;
    t->growth = nullptr;
    t->index = nullptr;
    t->slots = static_cast<qxSymEntry**>(
        qxMemCalloc(t->slotCount, sizeof(qxSymEntry*), "Hash Slots"));
    return t;
}

void qxSymNotFoundValue(qxSymTable* t, qxWord value) {
    t->notFound = value;
}

/*
 * qxSymDynamic --
 *     Sets the growth rule and applies the growth check at once.  Factors
 *     that are not finite and positive are ignored: the rule stays as it
 *     was.
 */
void qxSymDynamic(qxSymTable* t, double load, double growth) {
    if (!std::isfinite(load) || !std::isfinite(growth) || load <= 0 || growth <= 0) return;
    if (t->growth == nullptr) {
        t->growth = static_cast<qxSymGrowth*>(qxMemMalloc(sizeof(qxSymGrowth), "Hash Dynamic Info"));
    }
    t->growth->load = load;
    t->growth->growth = growth;
    qxSym_Grow(t);
}

/*
 * qxSymResize --
 *     Rehashes into slots chains; 0 keeps the present number.
 */
void qxSymResize(qxSymTable* t, uint32_t slots) {
    symRehash(t, slots == 0 ? t->slotCount : symClampSlots(slots));
}

// Drops every entry, from slot 0 upward; the slots stay.
static void symDropAll(qxSymTable* t, qxSymValueFreeProc free) {
    bool freeValues = !qxIsDummyProc(free);
    symIndexDrop(t);
    for (uint32_t i = 0; i < t->slotCount; i++) {
        qxSymEntry* e = t->slots[i];
        t->slots[i] = nullptr;
        while (e != nullptr) {
            qxSymEntry* next = e->next;
            t->free(e->key);
            if (freeValues) free(e->value);
            symFreeEntry(e);
            e = next;
        }
    }
    t->count = 0;
}

/*
 * qxSymClear --
 *     Drops every entry: the key free function gets each key and free each
 *     value.  The slots stay.
 */
void qxSymClear(qxSymTable* t, qxSymValueFreeProc free) {
    symDropAll(t, free);
}

/*
 * qxSymDestroy --
 *     As qxSymClear, then frees the slots, the growth rule and the table.
 */
void qxSymDestroy(qxSymTable* t, qxSymValueFreeProc free) {
    if (t == nullptr) return;
    symDropAll(t, free);
    qxMemFree(t->slots);
    qxMemFree(t->growth);
    qxMemFlFree(t, sizeof(qxSymTable));
}

/*
 * ----------------------------------------------------------------------
 * Storing and looking up
 * ----------------------------------------------------------------------
 */

/*
 * symStore --
 *     Stores value under key without the growth check.
 * Results:
 *     True when the key was present; *old then holds its previous value.
 * Side effects:
 *     A new key goes to the head of its chain.  A present key is replaced
 *     by a fresh copy (taken before the old one is dropped, so the key
 *     given may be the stored one).
 */
static bool symStore(qxSymTable* t, const void* key, qxWord value, qxWord* old) {
    uint32_t mark = 0;
    int64_t cell = -1;
    qxSymEntry* e;
    if (t->index != nullptr) {
        mark = symMark(key);
        cell = symIndexFind(t, mark, key);
        e = cell < 0 ? nullptr : t->index->cells[cell].entry;
    } else {
        e = symFind(t, symSlot(t, key), key);
    }
    if (e == nullptr) {
        uint32_t slot = symSlot(t, key);
        e = symNewEntry();
        e->key = t->copy(key);
        e->value = value;
        e->next = t->slots[slot];
        t->slots[slot] = e;
        t->count++;
        if (t->index != nullptr) {
            symIndexAdd(t->index, mark, e);
        } else if (symIndexable(t)) {
            symIndexBuild(t);
        }
        return false;
    }
    const void* stale = e->key;
    e->key = t->copy(key);
    if (cell >= 0) t->index->cells[cell].key = e->key;
    t->free(stale);
    *old = e->value;
    e->value = value;
    return true;
}

/*
 * qxSymStore --
 *     Stores value under key.
 * Results:
 *     The key's previous value, or the not-found value when it is new.
 * Side effects:
 *     Copies the key with the copy function (a key already present gives
 *     its old copy to the free function); may grow the table.
 */
qxWord qxSymStore(qxSymTable* t,        // table to store into
                  const void* key,      // key, copied
                  qxWord value)         // the one-word value
{
    qxWord old = t->notFound;
    symStore(t, key, value, &old);
    qxSym_Grow(t);
    return old;
}

qxWord qxSymFetch(qxSymTable* t, const void* key) {
    qxSymEntry* e = symLookup(t, key);
    return e ? e->value : t->notFound;
}

/*
 * qxSymFetchAddr --
 *     The address of key's value word, valid until the table next changes;
 *     null when the key is absent.
 */
qxWord* qxSymFetchAddr(qxSymTable* t, const void* key) {
    qxSymEntry* e = symLookup(t, key);
    return e ? &e->value : nullptr;
}

/*
 * qxSymRemove --
 *     Removes key's entry; its stored key goes to the free function.
 * Results:
 *     The removed value, or the not-found value when the key is absent.
 */
qxWord qxSymRemove(qxSymTable* t, const void* key) {
    qxSymEntry* target = nullptr;
    if (t->index != nullptr) {
        int64_t i = symIndexFind(t, symMark(key), key);
        if (i < 0) return t->notFound;
        target = t->index->cells[i].entry;
        symIndexErase(t->index, uint32_t(i));
    }
    qxSymEntry** link = &t->slots[symSlot(t, key)];
    for (qxSymEntry* e = *link; e != nullptr; link = &e->next, e = e->next) {
        if (target != nullptr ? e != target : !t->compare(e->key, key)) continue;
        *link = e->next;
        t->count--;
        qxWord value = e->value;
        t->free(e->key);
        symFreeEntry(e);
        return value;
    }
    return t->notFound;
}

/*
 * qxSymMoveAll --
 *     Moves every entry of src, in walk order, into dst as qxSymStore
 *     does; a value displaced in dst goes to free, each src key to src's
 *     free function.  src ends empty (its slots stay).  Moving a table
 *     into itself does nothing.
 */
void qxSymMoveAll(qxSymTable* dst, qxSymTable* src, qxSymValueFreeProc free) {
    if (dst == src) return;
    bool freeValues = !qxIsDummyProc(free);
    symIndexDrop(src);      // src is emptied entry by entry, past its index
    for (uint32_t i = 0; i < src->slotCount; i++) {
        qxSymEntry* e;
        while ((e = src->slots[i]) != nullptr) {
            src->slots[i] = e->next;
            src->count--;
            qxWord displaced;
            if (symStore(dst, e->key, e->value, &displaced) && freeValues) free(displaced);
            qxSym_Grow(dst);
            src->free(e->key);
            symFreeEntry(e);
        }
    }
    src->count = 0;
}

uint32_t qxSymSize(qxSymTable* t) {
    return t->count;
}

/*
 * ----------------------------------------------------------------------
 * Walking
 * ----------------------------------------------------------------------
 *
 * Each loop returns 0 as soon as its callback returns 0, else 1.  The
 * callback must not store into the table; the next entry is read before
 * the call, so removing the entry just visited is harmless.
 */

int qxSymLoop(qxSymTable* t, qxSymLoopProc fn, qxWord a1, qxWord a2) {
    for (uint32_t i = 0; i < t->slotCount; i++) {
        for (qxSymEntry *e = t->slots[i], *next; e != nullptr; e = next) {
            next = e->next;
            if (!fn(e->value, e->key, a1, a2)) return 0;
        }
    }
    return 1;
}

int qxSymLoopAddr(qxSymTable* t, qxSymLoopAddrProc fn, qxWord a1, qxWord a2) {
    for (uint32_t i = 0; i < t->slotCount; i++) {
        for (qxSymEntry *e = t->slots[i], *next; e != nullptr; e = next) {
            next = e->next;
            if (!fn(&e->value, e->key, a1, a2)) return 0;
        }
    }
    return 1;
}

/*
 * qxSymLoopAddr2 --
 *     The walk of qxSymLoop with the addresses of each value and stored
 *     key, so that fn may replace the key.  The index, which holds the
 *     keys too, is made afresh afterwards.
 */
int qxSymLoopAddr2(qxSymTable* t, qxSymLoopAddr2Proc fn, qxWord a1, qxWord a2) {
    int result = 1;
    for (uint32_t i = 0; i < t->slotCount && result; i++) {
        for (qxSymEntry *e = t->slots[i], *next; e != nullptr; e = next) {
            next = e->next;
            if (!fn(&e->value, &e->key, a1, a2)) {
                result = 0;
                break;
            }
        }
    }
    if (t->index != nullptr) {
        symIndexDrop(t);
        symIndexBuild(t);
    }
    return result;
}

/*
 * qxSymLoopResume --
 *     The walk of qxSymLoop, calling fn only for the entries after the one
 *     whose key equals key; an absent key visits nothing.
 */
int qxSymLoopResume(qxSymTable* t, qxSymLoopProc fn, const void* key, qxWord a1, qxWord a2) {
    bool found = false;
    for (uint32_t i = 0; i < t->slotCount; i++) {
        for (qxSymEntry *e = t->slots[i], *next; e != nullptr; e = next) {
            next = e->next;
            if (!found) {
                found = t->compare(e->key, key) != 0;
            } else if (!fn(e->value, e->key, a1, a2)) {
                return 0;
            }
        }
    }
    return 1;
}

/*
 * symDumpSlots --
 *     Prints "\n%d:\t" for every non-empty slot, then for each entry its
 *     key as text or a star, and a final newline.
 */
static void symDumpSlots(const qxSymTable* t, bool keys) {
    for (uint32_t i = 0; i < t->slotCount; i++) {
        if (t->slots[i] == nullptr) continue;
        printf("\n%d:\t", int(i));
        for (const qxSymEntry* e = t->slots[i]; e != nullptr; e = e->next) {
            if (keys) {
                printf("%s ", e->key ? static_cast<const char*>(e->key) : "(null)");
            } else {
                fputs("*", stdout);
            }
        }
    }
    fputs("\n", stdout);
}

void qxSymDump(qxSymTable* t) {
    symDumpSlots(t, false);
}

/*
 * qxSymStrDump --
 *     qxSymDump with the stored keys printed as text; refuses tables whose
 *     keys are not strings hashed by qxSymStHash.
 */
void qxSymStrDump(qxSymTable* t) {
    if (t->hash != qxSymStHash) {
        fputs("Only tables which use qxSymStHash are accepted.\n", stdout);
        return;
    }
    symDumpSlots(t, true);
}

/*
 * ----------------------------------------------------------------------
 * Key functions
 * ----------------------------------------------------------------------
 */

// The string hash of the eight bytes of w, the first at shift 0.
static inline uint32_t symStHashWord(uint64_t w) {
    uint32_t h = 0;
    for (int j = 0; j < 8; j++) h += uint32_t(int32_t(int8_t(w >> (8 * j)))) << j;
    return h;
}

/*
 * qxSymStHash --
 *     The sum, with wrap-around, of each byte as a signed value shifted
 *     left by its index modulo 8; null hashes to 0.  Eight bytes are
 *     summed at a time; the rest of a string of eight or more bytes is
 *     read as the word that ends at its terminator, with the bytes
 *     already counted shifted out.
 */
uint32_t qxSymStHash(const void* key) {
    if (key == nullptr) return 0;
    const char* s = static_cast<const char*>(key);
    size_t len = strlen(s);
    uint32_t hash = 0;
    if (len < 8) {
        for (size_t i = 0; i < len; i++) hash += uint32_t(int32_t(int8_t(s[i]))) << i;
        return hash;
    }
    size_t i = 0;
    for (; i + 8 <= len; i += 8) hash += symStHashWord(symRead64(reinterpret_cast<const unsigned char*>(s + i)));
    size_t rest = len - i;
    if (rest > 0) {
        uint64_t w = symRead64(reinterpret_cast<const unsigned char*>(s + len - 8));
        hash += symStHashWord(w >> (8 * (8 - rest)));
    }
    return hash;
}

const void* qxSymStCpy(const void* key) {
    return qxStrCpy(static_cast<const char*>(key));
}

void qxSymStFree(const void* key) {
    if (key != nullptr) qxStrFree(static_cast<const char*>(key));
}

uint32_t qxSymPtrHash(const void* key) {
    return uint32_t(reinterpret_cast<uintptr_t>(key));
}

int qxSymPtrCmp(const void* a, const void* b) {
    return a == b;
}

const void* qxSymReturn(const void* key) {
    return key;
}

void qxSymDummy(const void*) {}

void qxSymDummy(qxWord) {}
