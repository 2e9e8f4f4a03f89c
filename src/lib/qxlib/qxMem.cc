// qxMem.cc -- tagged memory allocation: the fast and debug allocators, the
// out-of-memory path, purge routines and per-size free lists.

#include "qxMem.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxStr.h"
#include "qxSym.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

/*
 * ----------------------------------------------------------------------
 * Run-wide state
 * ----------------------------------------------------------------------
 */

enum { MEM_UNDECIDED = -1, MEM_FAST = 0, MEM_DEBUG = 1 };

#define TAG_CHAINS 101
#define BLOCK_CHAINS 10001
#define GUARD_SIZE 8
#define WATCH_SERIAL_MAX 2147483647L

// A tag and the bytes currently held under it (debug mode).
typedef struct MemTag {
    const char* tag;        // the caller's string, not copied
    long total;             // bytes of the live blocks of this tag
    struct MemTag* next;    // next record of the chain
} MemTag;

// One live block (debug mode).
typedef struct MemBlock {
    unsigned char* base;    // start of the block, the leading guard
    size_t size;            // the size the caller asked for
    MemTag* tag;            // its tag record
    long serial;            // watch serial, 0 when its tag is not watched
    struct MemBlock* next;  // next record of the chain
} MemBlock;

// A registered purge routine.
typedef struct MemPurge {
    struct MemPurge* next;
    void (*routine)();
} MemPurge;

static const unsigned char memGuard[GUARD_SIZE] = {0xF0, 0xA5, 0x5A, 0x0F,
                                                   0x83, 0x52, 0x3B, 0x6C};

int qxMem_ModeV = MEM_UNDECIDED;
#define memMode qxMem_ModeV
static MemTag** memTags;            // TAG_CHAINS chains
static MemBlock** memBlocks;        // BLOCK_CHAINS chains
static long memCurrent;             // bytes of all live blocks
static long memMaximum;             // the most memCurrent ever was
static MemPurge* memPurges;         // newest first
static int memPurging;              // nesting of qxMemPurge inside qxMemExit

const char* watch;
long watchtag_count;
qxMemOutProc qxMemOutV = qxMemExit;

static void memDecide();
static void memNewHandler();
static void memPurgeAtExit();
static void memViolation(MemBlock* block);

// C++ allocations share the exhaustion policy of the tagged allocator.
static const bool memNewHandlerSet = (std::set_new_handler(memNewHandler), true);

/*
 * ----------------------------------------------------------------------
 * Fast layer
 * ----------------------------------------------------------------------
 */

/*
 * memExhausted --
 *     A request that can never be served: runs the out-of-memory handler as
 *     for repeated failures until it ends the program.
 */
[[noreturn]] static void memExhausted() {
    for (int attempts = 0;; attempts++) {
        qxMemOutV(attempts);
    }
}

void* qxMem_FastMalloc(size_t size) {
    if (size == 0) size = 1;
    void* p;
    for (int attempts = 0; (p = malloc(size)) == nullptr; attempts++) {
        qxMemOutV(attempts);
    }
    return p;
}

void* qxMem_FastCalloc(size_t count, size_t size) {
    if (count == 0 || size == 0) {
        if (count == 0) count = 1;
        if (size == 0) size = 1;
    }
    void* p;
    for (int attempts = 0; (p = calloc(count, size)) == nullptr; attempts++) {
        // calloc refuses an overflowing product for good: that is exhaustion.
        if (size > SIZE_MAX / count) memExhausted();
        qxMemOutV(attempts);
    }
    return p;
}

void* qxMem_FastRealloc(void* ptr, size_t size) {
    if (ptr == nullptr) return qxMem_FastMalloc(size);
    if (size == 0) size = 1;
    void* p;
    for (int attempts = 0; (p = realloc(ptr, size)) == nullptr; attempts++) {
        qxMemOutV(attempts);
    }
    return p;
}

void qxMem_FastFree(void* ptr) {
    free(ptr);
}

/*
 * memNewHandler --
 *     The handler of failing C++ allocations.  It cannot tell one request
 *     from the next, so it counts failures over the run: the first two
 *     purge the caches, the third ends the program as qxMemExit does.
 */
static void memNewHandler() {
    static int attempts;
    qxMemOutV(attempts++);
}

/*
 * ----------------------------------------------------------------------
 * Mode
 * ----------------------------------------------------------------------
 */

/*
 * memDecide --
 *     Decides the allocator's mode once: debug when QX_MEMDBG is set and
 *     QX_PURIFY is not.  Debug mode makes the two tables and reads the
 *     watched tag.
 */
static void memDecide() {
    if (getenv("QX_MEMDBG") != nullptr && getenv("QX_PURIFY") == nullptr) {
        memTags = static_cast<MemTag**>(qxMem_FastCalloc(TAG_CHAINS, sizeof(MemTag*)));
        memBlocks = static_cast<MemBlock**>(qxMem_FastCalloc(BLOCK_CHAINS, sizeof(MemBlock*)));
        watch = getenv("QX_MEMWATCH");
        memMode = MEM_DEBUG;
    } else {
        memMode = MEM_FAST;
    }
}

bool qxMemDebugOn() {
    if (memMode == MEM_UNDECIDED) memDecide();
    return memMode == MEM_DEBUG;
}

/*
 * qxMem_Malloc --
 *     The allocation of qxMemMalloc beyond its inline fast path: the first
 *     call, debug mode, and a failing system allocator.
 */
void* qxMem_Malloc(size_t size, const char* tag) {
    if (memMode == MEM_UNDECIDED) memDecide();
    if (memMode == MEM_DEBUG) return qxMem_DbgMalloc(size, tag);
    return qxMem_FastMalloc(size);
}

void* qxMemCalloc(size_t count, size_t size, const char* tag) {
    if (memMode == MEM_UNDECIDED) memDecide();
    if (memMode == MEM_DEBUG) return qxMem_DbgCalloc(count, size, tag);
    return qxMem_FastCalloc(count, size);
}

void* qxMemRealloc(void* ptr, size_t size, const char* tag) {
    if (memMode == MEM_UNDECIDED) memDecide();
    if (memMode == MEM_DEBUG) {
        return ptr ? qxMem_DbgRealloc(ptr, size, tag) : qxMem_DbgMalloc(size, tag);
    }
    return qxMem_FastRealloc(ptr, size);
}

void qxMem_Free(void* ptr) {
    if (memMode == MEM_UNDECIDED) memDecide();
    if (ptr == nullptr) return;
    if (memMode == MEM_DEBUG) {
        qxMem_DbgFree(ptr);
    } else {
        free(ptr);
    }
}

/*
 * ----------------------------------------------------------------------
 * Debug layer
 * ----------------------------------------------------------------------
 */

static bool memIsWatched(const char* tag) {
    return watch != nullptr && tag != nullptr && qxStrEqu(tag, watch);
}

static long memNextSerial() {
    if (++watchtag_count >= WATCH_SERIAL_MAX) watchtag_count = 1;
    return watchtag_count;
}

/*
 * memDebugSize --
 *     The bytes a debug block of n user bytes takes: n rounded up to a
 *     multiple of 8, plus the two guards.  A size that cannot be
 *     represented is exhaustion, never a small block.
 */
static size_t memDebugSize(size_t n) {
    if (n > SIZE_MAX - 2 * GUARD_SIZE - 7) memExhausted();
    return ((n + 7) & ~size_t(7)) + 2 * GUARD_SIZE;
}

static bool memGuardIntact(const unsigned char* at) {
    return memcmp(at, memGuard, GUARD_SIZE) == 0;
}

/*
 * qxMem_DbgRecord --
 *     Records a block of n user bytes at base under tag and writes both
 *     guards.
 * Results:
 *     The address the caller receives (base + 8).
 */
static void* qxMem_DbgRecord(unsigned char* base, size_t n, const char* tag, long serial) {
    if (tag == nullptr) tag = "(unknown)";
    MemTag** tchain = &memTags[qxSymStHash(tag) % TAG_CHAINS];
    MemTag* t;
    for (t = *tchain; t != nullptr && !qxStrEqu(t->tag, tag); t = t->next) {}
    if (t == nullptr) {
        t = static_cast<MemTag*>(qxMem_FastMalloc(sizeof(MemTag)));
        t->tag = tag;
        t->total = 0;
        t->next = *tchain;
        *tchain = t;
    }
    t->total += long(n);

    MemBlock* b = static_cast<MemBlock*>(qxMem_FastMalloc(sizeof(MemBlock)));
    MemBlock** bchain = &memBlocks[uintptr_t(base) % BLOCK_CHAINS];
    b->base = base;
    b->size = n;
    b->tag = t;
    b->serial = serial;
    b->next = *bchain;
    *bchain = b;

    memCurrent += long(n);
    if (memCurrent > memMaximum) memMaximum = memCurrent;
    memcpy(base, memGuard, GUARD_SIZE);
    memcpy(base + GUARD_SIZE + n, memGuard, GUARD_SIZE);
    return base + GUARD_SIZE;
}

/*
 * qxMem_DbgLookup --
 *     Finds the record of the block whose user address is ptr.
 * Results:
 *     The record or null; *prev gets its predecessor in the chain.
 */
static MemBlock* qxMem_DbgLookup(const void* ptr, MemBlock** prev) {
    const unsigned char* base = static_cast<const unsigned char*>(ptr) - GUARD_SIZE;
    MemBlock* before = nullptr;
    MemBlock* b = memBlocks[uintptr_t(base) % BLOCK_CHAINS];
    for (; b != nullptr && b->base != base; b = b->next) before = b;
    if (prev) *prev = before;
    return b;
}

/*
 * qxMem_DbgUnrecord --
 *     Checks the guards of the block at ptr and removes its record.
 * Results:
 *     False for a pointer that is not a live block (an Internal error is
 *     reported); else true with the removed record's copy in *out.
 */
static bool qxMem_DbgUnrecord(void* ptr, MemBlock* out) {
    MemBlock* prev;
    MemBlock* b = qxMem_DbgLookup(ptr, &prev);
    if (b == nullptr) {
        char text[80];
        snprintf(text, sizeof text, "Attempt to free unallocated space - %lX",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ptr)));
        qxErrReport2("qxMem", qxErrSevInternal, text);
        return false;
    }
    if (!memGuardIntact(b->base) || !memGuardIntact(b->base + GUARD_SIZE + b->size)) {
        memViolation(b);
    }
    b->tag->total -= long(b->size);
    memCurrent -= long(b->size);
    if (prev) {
        prev->next = b->next;
    } else {
        memBlocks[uintptr_t(b->base) % BLOCK_CHAINS] = b->next;
    }
    *out = *b;
    qxMem_FastFree(b);
    return true;
}

void* qxMem_DbgMalloc(size_t size, const char* tag) {
    if (memBlocks == nullptr) return qxMem_FastMalloc(size);
    size_t total = memDebugSize(size);
    unsigned char* base = static_cast<unsigned char*>(qxMem_FastMalloc(total));
    for (size_t off = 0; off < total; off += GUARD_SIZE) memcpy(base + off, memGuard, GUARD_SIZE);
    long serial = 0;
    if (memIsWatched(tag)) {
        serial = memNextSerial();
        qxErrYell("qxMemWATCH: %s, %d [%ld] bytes\n", "malloc", int(size), serial);
    }
    return qxMem_DbgRecord(base, size, tag, serial);
}

void* qxMem_DbgCalloc(size_t count, size_t size, const char* tag) {
    if (memBlocks == nullptr) return qxMem_FastCalloc(count, size);
    if (count != 0 && size > SIZE_MAX / count) memExhausted();
    size_t n = count * size;
    unsigned char* base = static_cast<unsigned char*>(qxMem_FastCalloc(memDebugSize(n), 1));
    long serial = 0;
    if (memIsWatched(tag)) {
        serial = memNextSerial();
        qxErrYell("qxMemWATCH: %s, %d [%ld] bytes\n", "calloc", int(n), serial);
    }
    return qxMem_DbgRecord(base, n, tag, serial);
}

void* qxMem_DbgRealloc(void* ptr, size_t size, const char* tag) {
    if (memBlocks == nullptr) return qxMem_FastRealloc(ptr, size);
    if (ptr == nullptr) return qxMem_DbgMalloc(size, tag);
    MemBlock old;
    if (!qxMem_DbgUnrecord(ptr, &old)) return nullptr;
    size_t total = memDebugSize(size);
    unsigned char* base = static_cast<unsigned char*>(qxMem_FastRealloc(old.base, total));
    long serial = 0;
    if (memIsWatched(tag)) serial = memNextSerial();
    const char* oldTag = old.tag->tag;
    bool sameTag = tag != nullptr && qxStrEqu(oldTag, tag);
    if (memIsWatched(tag)) {
        qxErrYell("qxMemWATCH: %s, %d [%ld] to %d [%ld] bytes\n", "realloc",
                  int(old.size), old.serial, int(size), serial);
    }
    if (!sameTag && memIsWatched(oldTag)) {
        qxErrYell("qxMemWATCH: %s, %d [%ld] to %d [%ld] bytes\n", "realloc",
                  int(old.size), old.serial, int(size), serial);
    }
    return qxMem_DbgRecord(base, size, tag, serial);
}

void qxMem_DbgFree(void* ptr) {
    if (memBlocks == nullptr) {
        qxMem_FastFree(ptr);
        return;
    }
    MemBlock old;
    if (!qxMem_DbgUnrecord(ptr, &old)) return;
    if (memIsWatched(old.tag->tag)) {
        qxErrYell("qxMemWATCH: %s, %d [%ld] bytes\n", "free", int(old.size), old.serial);
    }
    // Leave the pattern behind, so that a use after free shows it.
    size_t total = memDebugSize(old.size);
    for (size_t off = 0; off < old.size + 9 && off < total; off += GUARD_SIZE) {
        memcpy(old.base + off, memGuard, GUARD_SIZE);
    }
    qxMem_FastFree(old.base);
}

/*
 * memWordAt --
 *     The 32-bit word stored big-endian at p, as the guard words are.
 */
static unsigned long memWordAt(const unsigned char* p) {
    return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}

/*
 * memViolation --
 *     Reports a damaged guard of block and ends the program with a core.
 */
static void memViolation(MemBlock* b) {
    qxCleanup(0);
    const unsigned char* tail = b->base + GUARD_SIZE + b->size;
    unsigned long g0 = memWordAt(memGuard), g1 = memWordAt(memGuard + 4);
    fprintf(stderr, "\nError:  memory violation for type %s, size=%d:\n", b->tag->tag,
            int(b->size));
    fprintf(stderr, "    First 2 longs: %lx %lx should be %lx %x\n", memWordAt(b->base),
            memWordAt(b->base + 4), g0, unsigned(g1));
    fprintf(stderr, "     Last 2 longs: %lx %lx should be %lx %x\n", memWordAt(tail),
            memWordAt(tail + 4), g0, unsigned(g1));
    fputs("    Ascii dump of first 75 bytes:\n    ", stderr);
    size_t n = b->size < 75 ? b->size : 75;
    for (size_t i = 0; i < n; i++) {
        int c = b->base[GUARD_SIZE + i];
        fputc(isalnum(c) || ispunct(c) || c == ' ' ? c : '.', stderr);
    }
    fputc('\n', stderr);
    fflush(stderr);
    qxAbort(1);
}

void qxMem_DbgTestMemory() {
    if (memMode != MEM_DEBUG) return;
    for (int i = 0; i < BLOCK_CHAINS; i++) {
        for (MemBlock* b = memBlocks[i]; b != nullptr; b = b->next) {
            if (!memGuardIntact(b->base) || !memGuardIntact(b->base + GUARD_SIZE + b->size)) {
                memViolation(b);
            }
        }
    }
}

void qxMem_DbgCallFuncForStr(const char* tag, void (*fn)(qxWord arg, void* ptr), qxWord arg) {
    if (memMode != MEM_DEBUG || tag == nullptr) return;
    for (int i = 0; i < BLOCK_CHAINS; i++) {
        for (MemBlock* b = memBlocks[i]; b != nullptr; b = b->next) {
            if (qxStrEqu(b->tag->tag, tag)) fn(arg, b->base + GUARD_SIZE);
        }
    }
}

/*
 * qxMem_DbgPrintStrings --
 *     Lists the text of every live managed string on standard output,
 *     wrapping lines before 80 characters.
 */
void qxMem_DbgPrintStrings() {
    if (memMode != MEM_DEBUG) return;
    size_t column = 0;
    bool any = false;
    for (int i = 0; i < BLOCK_CHAINS; i++) {
        for (MemBlock* b = memBlocks[i]; b != nullptr; b = b->next) {
            if (!qxStrEqu(b->tag->tag, "qxString")) continue;
            if (!any) fputs("\n\nUnfreed strings:\n", stdout);
            any = true;
            const char* text = reinterpret_cast<const char*>(b->base + GUARD_SIZE);
            size_t len = strnlen(text, b->size);
            if (column > 0 && column + len + 1 > 79) {
                fputc('\n', stdout);
                column = 0;
            }
            fprintf(stdout, "%.*s ", int(len), text);
            column += len + 1;
        }
    }
    if (any) fputc('\n', stdout);
}

static void memPrintLine(const char* text) {
    fputs(text, stdout);
    fputc('\n', stdout);
}

void qxMemPrintUsage(qxPrintProc print) {
    if (memMode != MEM_DEBUG) return;
    if (qxIsDummyProc(print)) print = memPrintLine;
    char line[512];
    if (memMaximum > 0 || memCurrent > 0) {
        snprintf(line, sizeof line, "Maximum memory usage=%ld, current memory usage=%ld",
                 memMaximum, memCurrent);
        print(line);
        for (int i = 0; i < TAG_CHAINS; i++) {
            for (MemTag* t = memTags[i]; t != nullptr; t = t->next) {
                if (t->total < 1) continue;
                int percent = int(double(t->total) * 100.0 / double(memCurrent));
                int len = snprintf(line, sizeof line, "%20s:%7ld (%2d%%) ", t->tag, t->total,
                                   percent);
                if (len < 0) continue;
                long stars = memCurrent > 100 ? percent : t->total;
                for (size_t at = size_t(len); stars-- > 0 && at < sizeof line - 1; at++) {
                    line[at] = '*';
                    line[at + 1] = '\0';
                }
                print(line);
            }
        }
    }
    if (watch != nullptr) {
        bool first = true;
        for (int i = 0; i < BLOCK_CHAINS; i++) {
            for (MemBlock* b = memBlocks[i]; b != nullptr; b = b->next) {
                if (!memIsWatched(b->tag->tag)) continue;
                if (first) print("qxMemWATCH: unfreed");
                first = false;
                snprintf(line, sizeof line, "[%ld]", b->serial);
                print(line);
            }
        }
    }
}

void qxMemPrintUsageStdout() {
    qxMemPrintUsage(memPrintLine);
}

/*
 * ----------------------------------------------------------------------
 * Purging and exhaustion
 * ----------------------------------------------------------------------
 */

void qxAddPurgeRoutine(void (*routine)()) {
    if (memPurges == nullptr) {
        static bool exitHandlerSet;
        if (!exitHandlerSet) qxOnExitAdd2(memPurgeAtExit);
        exitHandlerSet = true;
    }
    MemPurge* p = static_cast<MemPurge*>(qxMemMalloc(sizeof(MemPurge), "Purge Routine"));
    p->routine = routine;
    p->next = memPurges;
    memPurges = p;
}

void qxMemPurge() {
    for (MemPurge* p = memPurges; p != nullptr; p = p->next) p->routine();
}

/*
 * memPurgeAtExit --
 *     Exit handler: runs every purge routine once more and frees the list.
 */
static void memPurgeAtExit() {
    qxMemPurge();
    while (memPurges != nullptr) {
        MemPurge* next = memPurges->next;
        qxMemFree(memPurges);
        memPurges = next;
    }
}

/*
 * qxMemExit --
 *     The default out-of-memory handler.
 * Results:
 *     1 after purging the caches on the first and second failure.
 * Side effects:
 *     On the third failure (or a failure inside a purge) prints
 *     "Out of memory." and ends the program with status 3.
 */
int qxMemExit(int attempts) {
    if (attempts < 2 && memPurging == 0) {
        memPurging++;
        qxMemPurge();
        memPurging--;
        return 1;
    }
    qxMemPrintUsageStdout();
    qxCleanup(0);
    fputs("Out of memory.\n", stderr);
    qxAbort(0);
}

/*
 * ----------------------------------------------------------------------
 * Byte routines
 * ----------------------------------------------------------------------
 */

void* qxMemMove(void* dest, const void* src, size_t n) {
    return memmove(dest, src, n);
}

void* qxMemRchr(const void* area, int byte, size_t n) {
    if (n == 0) return nullptr;
    return const_cast<void*>(memrchr(area, byte, n));
}

/*
 * ----------------------------------------------------------------------
 * Free lists
 * ----------------------------------------------------------------------
 */

#define FL_CLASSES 21
#define FL_LARGEST 160

void** qxMem_FlHeadsV;          // FL_CLASSES heads, linked through the blocks
int qxMem_FlStateV = -1;        // -1 undecided, 0 enabled, 1 disabled
#define flHeads qxMem_FlHeadsV
#define flState qxMem_FlStateV

static void flExit();

static void flDecide() {
    if (getenv("QX_MEMDBG") || getenv("QX_MEMFLDISABLE") || getenv("QX_PURIFY")) {
        flState = 1;
        return;
    }
    flHeads = static_cast<void**>(qxMemCalloc(FL_CLASSES, sizeof(void*), "qxMemFlMemBlock"));
    flState = 0;
    qxAddPurgeRoutine(qxMemFlPurge);
    qxOnExitAdd2(flExit);
}

static inline size_t flRound(size_t size) {
    return size == 0 ? 8 : (size + 7) & ~size_t(7);
}

void* qxMem_FlAlloc(size_t size, const char* tag) {
    if (flState < 0) flDecide();
    size = size > SIZE_MAX - 8 ? size : flRound(size);
    if (flState == 0 && size <= FL_LARGEST) {
        void* block = flHeads[size / 8];
        if (block != nullptr) {
            memcpy(&flHeads[size / 8], block, sizeof(void*));
            return block;
        }
    }
    return qxMemMalloc(size, tag);
}

void qxMem_FlFree(void* ptr, size_t size) {
    if (ptr == nullptr) return;
    if (flState < 0) flDecide();
    size = size > SIZE_MAX - 8 ? size : flRound(size);
    if (flState == 0 && size <= FL_LARGEST) {
        memcpy(ptr, &flHeads[size / 8], sizeof(void*));
        flHeads[size / 8] = ptr;
        return;
    }
    qxMemFree(ptr);
}

bool qxMemFlEnabled() {
    if (flState < 0) flDecide();
    return flState == 0;
}

void qxMemFlPurge() {
    if (flHeads == nullptr) return;
    for (int i = 1; i < FL_CLASSES; i++) {
        while (flHeads[i] != nullptr) {
            void* block = flHeads[i];
            memcpy(&flHeads[i], block, sizeof(void*));
            qxMemFree(block);
        }
    }
}

/*
 * flExit --
 *     Exit handler: empties the lists, frees the table and disables the
 *     lists, so that later frees go straight to qxMemFree.
 */
static void flExit() {
    qxMemFlPurge();
    qxMemFree(flHeads);
    flHeads = nullptr;
    flState = 1;
}
