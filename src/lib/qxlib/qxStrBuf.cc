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
static bool strOff;
static bool strInitialised;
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
    if (strInitialised) return;
    strInitialised = true;
    strOff = getenv("QX_STRDISABLE") != nullptr || getenv("QX_PURIFY") != nullptr;
    if (!strOff) {
        strFree = static_cast<unsigned char**>(
            qxMemCalloc(STR_LISTS, sizeof(unsigned char*), "qxStrFreeLst"));
        strNewBlock();
    }
    qxOnExitSetOrder(qxExitAdapt<qxStrFree>, 90);
    qxOnExitSetOrder(qxExitAdapt<qxStrBufDestroy>, 90);
}

bool qxStr_IsOff() {
    if (!strInitialised) qxStr_Init();
    return strOff;
}

int qxStr_HeaderByte(const char* s) {
    return static_cast<const unsigned char*>(static_cast<const void*>(s))[-1];
}

/*
 * strGetSlot --
 *     A slot of size bytes: from its free list, else carved from the
 *     current block; a rest too small for the slot goes on its own list.
 */
static unsigned char* strGetSlot(int size) {
    unsigned char* slot = strFree[size];
    if (slot != nullptr) {
        strFree[size] = slotNext(slot);
        return slot;
    }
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
 * qxStrAlloc --
 *     Managed storage for n bytes, the terminating zero counted.
 * Results:
 *     The text address; its contents are undefined.  n of 1 or less gives
 *     the shared empty string.
 */
char* qxStrAlloc(size_t n) {
    if (!strInitialised) qxStr_Init();
    if (strOff) return static_cast<char*>(qxMemMalloc(n, "qxString"));
    if (n >= STR_SLOT_MAX) {
        if (n == SIZE_MAX) n--;   // the header byte must still fit
        unsigned char* p = static_cast<unsigned char*>(qxMemMalloc(n + 1, "qxStringLarge"));
        p[0] = STR_HDR_LARGE;
        return reinterpret_cast<char*>(p + 1);
    }
    if (n <= 1) return reinterpret_cast<char*>(strEmpty + 1);
    int size = int(n) + 1 < STR_SLOT_MIN ? STR_SLOT_MIN : int(n) + 1;
    unsigned char* slot = strGetSlot(size);
    slot[0] = static_cast<unsigned char>(size);
    return reinterpret_cast<char*>(slot + 1);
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
    if (!strInitialised) qxStr_Init();
    if (strOff) {
        qxMemFree(text);
        return;
    }
    unsigned char* slot = text - 1;
    int header = slot[0];
    if (header == STR_HDR_LARGE) {
        qxMemFree(slot);
    } else if (header != STR_HDR_EMPTY) {
        slotPush(slot, header);
    }
}

char* qxStrCpy(const char* s) {
    if (s == nullptr) return nullptr;
    size_t len = strlen(s);
    char* copy = qxStrAlloc(len + 1);
    memcpy(copy, s, len + 1);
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
    if (!strInitialised) qxStr_Init();
    if (strOff) return;
    strOff = true;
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
 * strBufMakeRoom --
 *     Makes room for a text of length total: a buffer that must grow gets
 *     twice the length.  A length beyond the limit is exhaustion.
 */
static inline void strBufMakeRoom(qxStrBuf* buf, size_t total) {
    if (total <= size_t(buf->capacity)) return;
    if (total > STRBUF_LIMIT) {
        for (int attempts = 0;; attempts++) qxMemOutV(attempts);
    }
    qxStrBuf_Grow(buf, 2 * total);
}

static inline qxStrBuf* strBufAdd(qxStrBuf* buf, const char* bytes, size_t n) {
    size_t total = size_t(buf->length) + n;
    strBufMakeRoom(buf, total);
    memcpy(buf->text + buf->length, bytes, n);
    buf->length = int32_t(total);
    buf->text[total] = '\0';
    return buf;
}

qxStrBuf* qxStrBufAppend(qxStrBuf* buf, const char* s) {
    return strBufAdd(buf, s, strlen(s));
}

qxStrBuf* qxStrBufAppendN(qxStrBuf* buf, const char* s, size_t n) {
    return strBufAdd(buf, s, strnlen(s, n));
}

qxStrBuf* qxStrBufAppendChar(qxStrBuf* buf, int c) {
    char byte = static_cast<char>(c);
    return strBufAdd(buf, &byte, 1);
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
    strBufMakeRoom(buf, total);
    va_start(args, buf);
    for (const char* s; (s = va_arg(args, const char*)) != nullptr;) strBufAdd(buf, s, strlen(s));
    va_end(args);
    return buf;
}
