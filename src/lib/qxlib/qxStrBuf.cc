// qxStrBuf.cc -- managed strings (a small-string allocator with per-size
// free lists) and growable string buffers.

#include "qxStrBuf.h"

#include "qxExit.h"
#include "qxMem.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

/*
 * A managed string is preceded by one header byte:
 *   8 to 63  a small string; the size of its slot in a string block
 *   0        a large string; its own heap block begins at the header byte
 *   1        the shared empty string, never freed
 * A free slot holds the address of the next free slot of its size in its
 * first bytes, so a slot is at least as large as a pointer; slots are not
 * aligned, so the link is copied with memcpy.
 */

#define STR_SLOT_MIN ((int)sizeof(void*))
#define STR_SLOT_MAX 63
#define STR_LISTS 64
#define STR_BLOCK_DATA 4080
#define STR_HDR_LARGE 0
#define STR_HDR_EMPTY 1

// A block that small strings are carved from, front to back.
typedef struct StrBlock {
    int32_t used;                           // bytes of data handed out
    unsigned char data[STR_BLOCK_DATA];     // the slots
    struct StrBlock* previous;              // older block, null for the first
} StrBlock;

// Longest text a buffer may hold: twice it must still fit the capacity.
#define STRBUF_LIMIT (INT32_MAX / 2 - 1)

static StrBlock* strBlock;              // newest block
static unsigned char** strFree;         // STR_LISTS heads, by slot size
// The allocator's state: undecided before the first call, then on, and off
// when switched off by the environment or ended.
enum { STR_UNDECIDED, STR_ON, STR_OFF };
static int strState = STR_UNDECIDED;
static unsigned char strEmpty[2] = {STR_HDR_EMPTY, 0};
static qxStrBuf* strCatBufs[2];

static inline unsigned char* slotNext(unsigned char* slot) {
    unsigned char* next;
    memcpy(&next, slot, sizeof next);
    return next;
}

static inline void slotPush(unsigned char* slot, int size) {
    memcpy(slot, &strFree[size], sizeof(unsigned char*));
    strFree[size] = slot;
}

static void strNewBlock() {
    StrBlock* b = static_cast<StrBlock*>(qxMemMalloc(sizeof(StrBlock), "StrBlock"));
    b->used = 0;
    b->previous = strBlock;
    strBlock = b;
}

/*
 * qxStr_Init --
 *     First use: decides whether the allocator is off (QX_STRDISABLE or
 *     QX_PURIFY), makes the free-list table and the first block, and orders
 *     the string and buffer exit handlers after those of lower order.
 */
void qxStr_Init() {
    if (strState != STR_UNDECIDED) return;
    bool off = getenv("QX_STRDISABLE") != nullptr || getenv("QX_PURIFY") != nullptr;
    strState = off ? STR_OFF : STR_ON;
    if (!off) {
        strFree = static_cast<unsigned char**>(
            qxMemCalloc(STR_LISTS, sizeof(unsigned char*), "qxStrFreeLst"));
        strNewBlock();
    }
    qxOnExitSetOrder(qxExitAdapt<qxStrFree>, 90);
    qxOnExitSetOrder(qxExitAdapt<qxStrBufDestroy>, 90);
}

bool qxStr_IsOff() {
    qxStr_Init();
    return strState == STR_OFF;
}

int qxStr_HeaderByte(const char* s) {
    return static_cast<const unsigned char*>(static_cast<const void*>(s))[-1];
}

/*
 * strCarveSlot --
 *     A slot of size bytes carved from the current block; a rest too small
 *     for the slot goes on the free list of its own size and a new block is
 *     started.
 */
__attribute__((noinline)) static unsigned char* strCarveSlot(int size) {
    unsigned char* slot;
    if (strBlock->used + size > STR_BLOCK_DATA) {
        int rest = STR_BLOCK_DATA - strBlock->used;
        if (rest >= STR_SLOT_MIN) {
            unsigned char* restSlot = strBlock->data + strBlock->used;
            restSlot[0] = static_cast<unsigned char>(rest);
            slotPush(restSlot, rest);
        }
        strBlock->used = STR_BLOCK_DATA;
        strNewBlock();
    }
    slot = strBlock->data + strBlock->used;
    strBlock->used += size;
    return slot;
}

/*
 * strGetSlot --
 *     A slot of size bytes: the most recently freed one of its size, else a
 *     new one.
 */
static inline unsigned char* strGetSlot(int size) {
    unsigned char* slot = strFree[size];
    if (__builtin_expect(slot == nullptr, 0)) return strCarveSlot(size);
    strFree[size] = slotNext(slot);
    return slot;
}

/*
 * strAlloc --
 *     Managed storage for n bytes, the terminating zero counted: a slot for
 *     a small string, a heap block with a header byte for a large one, the
 *     shared empty string for n of 1 or less.
 */
__attribute__((always_inline)) static inline char* strAlloc(size_t n) {
    if (__builtin_expect(strState != STR_ON, 0)) {
        qxStr_Init();
        if (strState == STR_OFF) return static_cast<char*>(qxMemMalloc(n, "qxString"));
    }
    if (__builtin_expect(n >= STR_SLOT_MAX, 0)) {
        if (n == SIZE_MAX) n--;   // the header byte must still fit
        unsigned char* p = static_cast<unsigned char*>(qxMemMalloc(n + 1, "qxStringLarge"));
        p[0] = STR_HDR_LARGE;
        return reinterpret_cast<char*>(p + 1);
    }
    if (__builtin_expect(n <= 1, 0)) return reinterpret_cast<char*>(strEmpty + 1);
    int size = int(n) + 1 < STR_SLOT_MIN ? STR_SLOT_MIN : int(n) + 1;
    unsigned char* slot = strGetSlot(size);
    slot[0] = static_cast<unsigned char>(size);
    return reinterpret_cast<char*>(slot + 1);
}

/*
 * qxStrAlloc --
 *     Managed storage for n bytes, n counting the terminating zero.
 * Results:
 *     The text address; its contents are undefined.
 */
char* qxStrAlloc(size_t n) {
    return strAlloc(n);
}

/*
 * qxStrFree --
 *     Frees a managed string; null and the shared empty string are ignored
 *     (the latter also once the allocator is off, since a buffer made empty
 *     before the end may be destroyed after it).
 */
void qxStrFree(const char* s) {
    if (s == nullptr) return;
    unsigned char* text = reinterpret_cast<unsigned char*>(const_cast<char*>(s));
    if (text == strEmpty + 1) return;
    if (__builtin_expect(strState != STR_ON, 0)) {
        qxStr_Init();
        if (strState == STR_OFF) {
            qxMemFree(text);
            return;
        }
    }
    unsigned char* slot = text - 1;
    int header = slot[0];
    if (header == STR_HDR_LARGE) {
        qxMemFree(slot);
    } else if (header != STR_HDR_EMPTY) {
        slotPush(slot, header);
    }
}

/*
 * strCopyShort --
 *     Copies n bytes (1 to 64) with two fixed-size moves that overlap in
 *     the middle, which the compiler turns into plain loads and stores: the
 *     names and keys that make up most copies are too short to pay for a
 *     call of memcpy.
 */
static inline void strCopyShort(char* dst, const char* src, size_t n) {
    if (n >= 32) {
        char a[32], b[32];
        __builtin_memcpy(a, src, 32);
        __builtin_memcpy(b, src + n - 32, 32);
        __builtin_memcpy(dst, a, 32);
        __builtin_memcpy(dst + n - 32, b, 32);
    } else if (n >= 16) {
        char a[16], b[16];
        __builtin_memcpy(a, src, 16);
        __builtin_memcpy(b, src + n - 16, 16);
        __builtin_memcpy(dst, a, 16);
        __builtin_memcpy(dst + n - 16, b, 16);
    } else if (n >= 8) {
        uint64_t a, b;
        __builtin_memcpy(&a, src, 8);
        __builtin_memcpy(&b, src + n - 8, 8);
        __builtin_memcpy(dst, &a, 8);
        __builtin_memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        __builtin_memcpy(&a, src, 4);
        __builtin_memcpy(&b, src + n - 4, 4);
        __builtin_memcpy(dst, &a, 4);
        __builtin_memcpy(dst + n - 4, &b, 4);
    } else {
        for (size_t i = 0; i < n; i++) dst[i] = src[i];
    }
}

char* qxStrCpy(const char* s) {
    if (s == nullptr) return nullptr;
    size_t len = strlen(s);
    char* copy = strAlloc(len + 1);
    if (len < 64) {
        strCopyShort(copy, s, len + 1);
    } else {
        memcpy(copy, s, len + 1);
    }
    return copy;
}

char* qxStrCatAlloc(const char* a, const char* b) {
    size_t la = strlen(a), lb = strlen(b);
    char* joined = qxStrAlloc(la + lb + 1);
    memcpy(joined, a, la);
    memcpy(joined + la, b, lb + 1);
    return joined;
}

/*
 * qxStrCat --
 *     Joins a and b (null counts as empty) in a shared buffer.  The result
 *     is built in one buffer and then copied to the other, so an argument
 *     that is the previous result is read before it is overwritten.
 */
char* qxStrCat(const char* a, const char* b) {
    if (strCatBufs[0] == nullptr) {
        for (qxStrBuf*& buf : strCatBufs) {
            buf = qxStrBufCreate(256);
            qxOnExitAdd(qxExitAdapt<qxStrBufDestroy>, reinterpret_cast<qxWord>(buf));
        }
    }
    qxStrBufClear(strCatBufs[0]);
    if (a != nullptr) qxStrBufAppend(strCatBufs[0], a);
    if (b != nullptr) qxStrBufAppend(strCatBufs[0], b);
    qxStrBufClear(strCatBufs[1]);
    qxStrBufAppendN(strCatBufs[1], strCatBufs[0]->text, size_t(strCatBufs[0]->length));
    return strCatBufs[1]->text;
}

char* qxStrOldCopy(const char* s) {
    if (s == nullptr) return nullptr;
    size_t len = strlen(s);
    char* copy = static_cast<char*>(qxMemMalloc(len + 1, "qxStrCpy"));
    memcpy(copy, s, len + 1);
    return copy;
}

/*
 * qxStrTerminate --
 *     Ends the allocator: frees the free-list table and every block.  From
 *     then on strings are plain heap blocks.
 */
void qxStrTerminate() {
    qxStr_Init();
    if (strState == STR_OFF) return;
    strState = STR_OFF;
    qxMemFree(strFree);
    strFree = nullptr;
    while (strBlock != nullptr) {
        StrBlock* previous = strBlock->previous;
        qxMemFree(strBlock);
        strBlock = previous;
    }
    // qxStrCat's buffers are gone with the exit handlers or the blocks.
    strCatBufs[0] = strCatBufs[1] = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * String buffers
 * ----------------------------------------------------------------------
 */

qxStrBuf* qxStrBufCreate(int32_t capacity) {
    if (capacity < 0) capacity = 0;
    if (capacity > STRBUF_LIMIT) capacity = STRBUF_LIMIT;
    qxStrBuf* buf = static_cast<qxStrBuf*>(qxMemFlAlloc(sizeof(qxStrBuf), "qxStrBuf"));
    buf->capacity = capacity;
    buf->length = 0;
    buf->text = qxStrAlloc(size_t(capacity) + 1);
    buf->text[0] = '\0';
    return buf;
}

void qxStrBufDestroy(qxStrBuf* buf) {
    if (buf == nullptr) return;
    qxStrFree(buf->text);
    qxMemFlFree(buf, sizeof(qxStrBuf));
}

char* qxStrBufString(qxStrBuf* buf) {
    return buf->text;
}

void qxStrBufClear(qxStrBuf* buf) {
    buf->length = 0;
    buf->text[0] = '\0';
}

/*
 * qxStrBuf_Grow --
 *     Replaces the text by a copy of capacity characters.
 */
void qxStrBuf_Grow(qxStrBuf* buf, size_t capacity) {
    char* text = qxStrAlloc(capacity + 1);
    memcpy(text, buf->text, size_t(buf->length) + 1);
    qxStrFree(buf->text);
    buf->text = text;
    buf->capacity = int32_t(capacity);
}

/*
 * qxStrBuf_GrowFor --
 *     Makes room for a text of length total: the buffer grows to twice the
 *     length.  A length beyond the limit is exhaustion.  Kept out of line so
 *     that an append that fits stays small enough to inline.
 */
__attribute__((noinline, cold)) void qxStrBuf_GrowFor(qxStrBuf* buf, size_t total) {
    if (total > STRBUF_LIMIT) {
        for (int attempts = 0;; attempts++) qxMemOutV(attempts);
    }
    qxStrBuf_Grow(buf, 2 * total);
}

qxStrBuf* qxStrBufAppendN(qxStrBuf* buf, const char* s, size_t n) {
    return qxStrBuf_Add(buf, s, strnlen(s, n));
}

/*
 * qxStrBufAppendStrings --
 *     Appends each string of a list ended by a null pointer, growing at
 *     most once.
 */
qxStrBuf* qxStrBufAppendStrings(qxStrBuf* buf, ...) {
    va_list args;
    size_t total = size_t(buf->length);
    va_start(args, buf);
    for (const char* s; (s = va_arg(args, const char*)) != nullptr;) total += strlen(s);
    va_end(args);
    if (total > size_t(buf->capacity)) qxStrBuf_GrowFor(buf, total);
    va_start(args, buf);
    for (const char* s; (s = va_arg(args, const char*)) != nullptr;) qxStrBuf_Add(buf, s, strlen(s));
    va_end(args);
    return buf;
}
