// vipcWire.cc -- the byte form of every record one tool hands to another:
// the writers (vipcXchange*) and their twin readers (vipcXtract*).

#include "vipcWire.h"

#include "vipcErr.h"
#include "vipcMessage.h"
#include "vipcMsg.h"

#include "qxMem.h"

#include <climits>
#include <cstring>

/*
 * ----------------------------------------------------------------------
 * Output: a buffer that grows, or the caller's, or none (measuring)
 * ----------------------------------------------------------------------
 */

// Where a writer puts its bytes.  data null: only count them.
typedef struct vipc_Out {
    char* data;          // the buffer, or null while measuring
    size_t cap;          // its capacity; SIZE_MAX for the caller's own
    uint32_t pos;        // the next byte to write
} vipc_Out;

static const char vipc_Zeros[4] = {0, 0, 0, 0};

/*
 * outGrow --
 *     Makes room for n more bytes in a writer's own buffer: at least twice
 *     its size, the new part zero-filled.
 */
static void outGrow(vipc_Out* o, size_t n) {
    size_t need = size_t(o->pos) + n;
    size_t cap = o->cap * 2 > need ? o->cap * 2 : need;
    o->data = static_cast<char*>(qxMemRealloc(o->data, cap, "Ipc Network buffer"));
    memset(o->data + o->cap, 0, cap - o->cap);
    o->cap = cap;
}

static inline void outBytes(vipc_Out* o, const void* bytes, size_t n) {
    if (o->data != nullptr) {
        if (size_t(o->pos) + n > o->cap) outGrow(o, n);
        if (n > 0) memcpy(o->data + o->pos, bytes, n);
    }
    o->pos += uint32_t(n);
}

static inline void outWord(vipc_Out* o, uint32_t value) {
    uint32_t net = __builtin_bswap32(value);
    outBytes(o, &net, 4);
}

/*
 * outString --
 *     A length word L, the text (or "" when there is none) with its NUL,
 *     and zero bytes up to L, a multiple of 4.
 */
static void outString(vipc_Out* o, const char* text) {
    if (text == nullptr) text = "";
    size_t n = strlen(text) + 1;
    size_t padded = (n + 3) & ~size_t(3);
    outWord(o, uint32_t(padded));
    if (o->data != nullptr && size_t(o->pos) + padded > o->cap) outGrow(o, padded);
    outBytes(o, text, n);
    outBytes(o, vipc_Zeros, padded - n);
}

static void outStrArray(vipc_Out* o, char* const* list) {
    uint32_t count = 0;
    if (list != nullptr) {
        while (list[count] != nullptr) count++;
    }
    outWord(o, count);
    for (uint32_t i = 0; i < count; i++) outString(o, list[i]);
}

/*
 * outBegin --
 *     Sets up a writer's output: the caller's buffer from the caller's
 *     position, or a new zero-filled one of capacity bytes from position 0
 *     (or from the caller's position, when one is given).
 */
static vipc_Out outBegin(char* buffer, const uint32_t* position, size_t capacity) {
    vipc_Out o;
    o.pos = position != nullptr ? *position : 0;
    if (buffer != nullptr) {
        o.data = buffer;
        o.cap = SIZE_MAX;
    } else {
        if (capacity < size_t(o.pos) + 4) capacity = size_t(o.pos) + 4;
        o.data = static_cast<char*>(qxMemCalloc(1, capacity, "Ipc Network buffer"));
        o.cap = capacity;
    }
    return o;
}

static char* outEnd(const vipc_Out* o, uint32_t* position) {
    if (position != nullptr) *position = o->pos;
    return o->data;
}

/*
 * ----------------------------------------------------------------------
 * Input: a received record read within its length
 * ----------------------------------------------------------------------
 */

typedef struct vipc_In {
    const unsigned char* p;   // the record
    uint32_t len;             // its length
    uint32_t pos;             // the next byte to read
    int depth;                // nesting of messages
} vipc_In;

static inline uint32_t inLeft(const vipc_In* in) {
    return in->pos <= in->len ? in->len - in->pos : 0;
}

static inline bool inWord(vipc_In* in, uint32_t* value) {
    if (inLeft(in) < 4) return false;
    uint32_t net;
    memcpy(&net, in->p + in->pos, 4);
    *value = __builtin_bswap32(net);
    in->pos += 4;
    return true;
}

static inline bool inInt(vipc_In* in, int32_t* value) {
    uint32_t word;
    if (!inWord(in, &word)) return false;
    *value = int32_t(word);
    return true;
}

static inline bool inBytes(vipc_In* in, void* dest, uint32_t n) {
    if (inLeft(in) < n) return false;
    if (n > 0) memcpy(dest, in->p + in->pos, n);
    in->pos += n;
    return true;
}

/*
 * inStringRef --
 *     Checks the string at the position: L at least 4, a multiple of 4,
 *     within the record, with a NUL among its bytes; L = 0 is the null
 *     string, given back as a null text.
 * Results:
 *     true with the text (inside the record, or null) and the position past
 *     the string; false for a malformed string.
 */
static bool inStringRef(vipc_In* in, const char** text, uint32_t* size) {
    uint32_t n;
    if (!inWord(in, &n)) return false;
    if (n == 0) {
        *text = nullptr;
        *size = 0;
        return true;
    }
    if (n < 4 || (n & 3) != 0 || n > inLeft(in)) return false;
    const char* s = reinterpret_cast<const char*>(in->p + in->pos);
    if (memchr(s, '\0', n) == nullptr) return false;
    *text = s;
    *size = n;
    in->pos += n;
    return true;
}

static const char vipc_NullString[] = "Null string";

/*
 * inString --
 *     Reads a string into a new block of L bytes ("Ipc Network String"),
 *     or the 12-byte block "Null string" for L = 0.
 */
static char* inString(vipc_In* in) {
    const char* text;
    uint32_t n;
    if (!inStringRef(in, &text, &n)) return nullptr;
    if (text == nullptr) {
        char* block = static_cast<char*>(qxMemMalloc(sizeof vipc_NullString, "Ipc Network String"));
        memcpy(block, vipc_NullString, sizeof vipc_NullString);
        return block;
    }
    char* block = static_cast<char*>(qxMemCalloc(1, n, "Ipc Network String"));
    strcpy(block, text);
    return block;
}

/*
 * inStrArray --
 *     A count word, then that many strings: a new null-terminated array.  A
 *     negative count, or one larger than the strings left could fill
 *     (each takes at least 4 bytes), fails before anything is allocated.
 */
static char** inStrArray(vipc_In* in) {
    int32_t count;
    if (!inInt(in, &count)) return nullptr;
    if (count < 0 || uint32_t(count) > inLeft(in) / 4) return nullptr;
    char** list = vipcStrArrayMalloc(count + 1);
    for (int32_t i = 0; i < count; i++) {
        list[i] = inString(in);
        if (list[i] == nullptr) {
            vipcStrArrayDestroy(list);
            return nullptr;
        }
    }
    return list;
}

static vipc_In inBegin(const char* buffer, const uint32_t* position, uint32_t length) {
    vipc_In in;
    in.p = reinterpret_cast<const unsigned char*>(buffer);
    in.len = length;
    in.pos = position != nullptr ? *position : 0;
    in.depth = 0;
    return in;
}

// A failed read: error 1169, the position left where it was.
template <class T>
static T inFail(T none) {
    vipcErrAdd(VIPC_WIRE_BADREC, 0);
    return none;
}

static void inEnd(const vipc_In* in, uint32_t* position) {
    if (position != nullptr) *position = in->pos;
}

/*
 * ----------------------------------------------------------------------
 * Items
 * ----------------------------------------------------------------------
 */

/*
 * xchangeWord --
 *     Writes one word into buffer (or a new 4-byte buffer) at the position.
 * Results:
 *     The buffer.
 */
static char* xchangeWord(uint32_t word, char* buffer, uint32_t* position) {
    vipc_Out o = outBegin(buffer, position, 4);
    outWord(&o, word);
    return outEnd(&o, position);
}

char* vipcXchangeLong(int32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(uint32_t(value), buffer, position);
}

char* vipcXchangeULong(uint32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(value, buffer, position);
}

char* vipcXchangeInt(int32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(uint32_t(value), buffer, position);
}

char* vipcXchangeUInt(uint32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(value, buffer, position);
}

char* vipcXchangeShort(int32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(uint32_t(int32_t(int16_t(value))), buffer, position);
}

char* vipcXchangeUShort(uint32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(uint32_t(uint16_t(value)), buffer, position);
}

char* vipcXchangeChar(int32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(uint32_t(int32_t(int8_t(value))), buffer, position);
}

char* vipcXchangeString(const char* text, char* buffer, uint32_t* position) {
    size_t n = text != nullptr ? strlen(text) : 0;
    vipc_Out o = outBegin(buffer, position, n + 8);
    outString(&o, text);
    return outEnd(&o, position);
}

char* vipcXchangeStrArray(char* const* list, char* buffer, uint32_t* position) {
    vipc_Out o = outBegin(buffer, position, vipcXbufMSG);
    outStrArray(&o, list);
    return outEnd(&o, position);
}

void vipcXchangeVoid() {}

/*
 * xtractWord --
 *     Reads one word at the position.
 * Results:
 *     true and the word, or false (error 1169) when it does not fit.
 */
static bool xtractWord(const char* buffer, uint32_t* position, uint32_t length,
                       uint32_t* word) {
    if (buffer == nullptr) return inFail(false);
    vipc_In in = inBegin(buffer, position, length);
    if (!inWord(&in, word)) return inFail(false);
    inEnd(&in, position);
    return true;
}

int32_t vipcXtractLong(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    return xtractWord(buffer, position, length, &w) ? int32_t(w) : -1;
}

uint32_t vipcXtractULong(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    return xtractWord(buffer, position, length, &w) ? w : uint32_t(-1);
}

int32_t vipcXtractInt(const char* buffer, uint32_t* position, uint32_t length) {
    return vipcXtractLong(buffer, position, length);
}

uint32_t vipcXtractUInt(const char* buffer, uint32_t* position, uint32_t length) {
    return vipcXtractULong(buffer, position, length);
}

int32_t vipcXtractShort(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    return xtractWord(buffer, position, length, &w) ? int32_t(int16_t(w)) : -1;
}

uint32_t vipcXtractUShort(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    return xtractWord(buffer, position, length, &w) ? uint32_t(uint16_t(w)) : 65535;
}

int32_t vipcXtractChar(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    return xtractWord(buffer, position, length, &w) ? int32_t(int8_t(w)) : -1;
}

char* vipcXtractString(const char* buffer, uint32_t* position, uint32_t length) {
    if (buffer == nullptr) return inFail<char*>(nullptr);
    vipc_In in = inBegin(buffer, position, length);
    char* text = inString(&in);
    if (text == nullptr) return inFail<char*>(nullptr);
    inEnd(&in, position);
    return text;
}

char** vipcXtractStrArray(const char* buffer, uint32_t* position, uint32_t length) {
    if (buffer == nullptr) return inFail<char**>(nullptr);
    vipc_In in = inBegin(buffer, position, length);
    char** list = inStrArray(&in);
    if (list == nullptr) return inFail<char**>(nullptr);
    inEnd(&in, position);
    return list;
}

void vipcXtractVoid() {}
