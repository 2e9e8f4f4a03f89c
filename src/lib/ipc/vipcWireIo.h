// vipcWireIo.h -- the byte-level output and input of the wire writers and
// readers, shared by today's record forms and the earlier protocol's.

#pragma once

#include "vipcErr.h"
#include "vipcMessage.h"
#include "vipcMsg.h"

#include "qxMem.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdint>
#include <cstring>

struct vipcEndpnt;
struct vipcExec;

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

inline const char vipc_Zeros[4] = {0, 0, 0, 0};

/*
 * outGrow --
 *     Makes room for n more bytes in a writer's own buffer: at least twice
 *     its size, the new part zero-filled.
 */
inline void outGrow(vipc_Out* o, size_t n) {
    size_t need = size_t(o->pos) + n;
    size_t cap = o->cap * 2 > need ? o->cap * 2 : need;
    o->data = static_cast<char*>(qxMemRealloc(o->data, cap, "Ipc Network buffer"));
    memset(o->data + o->cap, 0, cap - o->cap);
    o->cap = cap;
}

inline void outBytes(vipc_Out* o, const void* bytes, size_t n) {
    if (o->data != nullptr) {
        if (size_t(o->pos) + n > o->cap) outGrow(o, n);
        if (n > 0) memcpy(o->data + o->pos, bytes, n);
    }
    o->pos += uint32_t(n);
}

inline void outWord(vipc_Out* o, uint32_t value) {
    uint32_t net = htonl(value);
    outBytes(o, &net, 4);
}

/*
 * outString --
 *     A length word L, the text (or "" when there is none) with its NUL,
 *     and zero bytes up to L, a multiple of 4.
 */
inline void outString(vipc_Out* o, const char* text) {
    if (text == nullptr) text = "";
    size_t n = strlen(text) + 1;
    size_t padded = (n + 3) & ~size_t(3);
    if (o->data != nullptr) {
        if (size_t(o->pos) + 4 + padded > o->cap) outGrow(o, 4 + padded);
        char* p = o->data + o->pos;
        uint32_t net = htonl(uint32_t(padded));
        memcpy(p, &net, 4);
        memset(p + padded, 0, 4);   // the last word: NUL and padding
        memcpy(p + 4, text, n);
    }
    o->pos += uint32_t(4 + padded);
}

inline void outStrArray(vipc_Out* o, char* const* list) {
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
inline vipc_Out outBegin(char* buffer, const uint32_t* position, size_t capacity) {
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

inline char* outEnd(const vipc_Out* o, uint32_t* position) {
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

inline uint32_t inLeft(const vipc_In* in) {
    return in->pos <= in->len ? in->len - in->pos : 0;
}

inline bool inWord(vipc_In* in, uint32_t* value) {
    if (inLeft(in) < 4) return false;
    uint32_t net;
    memcpy(&net, in->p + in->pos, 4);
    *value = ntohl(net);
    in->pos += 4;
    return true;
}

inline bool inInt(vipc_In* in, int32_t* value) {
    uint32_t word;
    if (!inWord(in, &word)) return false;
    *value = int32_t(word);
    return true;
}

inline bool inBytes(vipc_In* in, void* dest, uint32_t n) {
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
inline bool inStringRef(vipc_In* in, const char** text, uint32_t* size) {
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

inline const char vipc_NullString[] = "Null string";

/*
 * inString --
 *     Reads a string into a new block of L bytes ("Ipc Network String"),
 *     or the 12-byte block "Null string" for L = 0.
 */
inline char* inString(vipc_In* in) {
    const char* text;
    uint32_t n;
    if (!inStringRef(in, &text, &n)) return nullptr;
    if (text == nullptr) {
        char* block = static_cast<char*>(qxMemMalloc(sizeof vipc_NullString, "Ipc Network String"));
        memcpy(block, vipc_NullString, sizeof vipc_NullString);
        return block;
    }
    // The whole of L: the text, its NUL and what follows it.
    char* block = static_cast<char*>(qxMemMalloc(n, "Ipc Network String"));
    memcpy(block, text, n);
    return block;
}

/*
 * inStrArray --
 *     A count word, then that many strings: a new null-terminated array.  A
 *     negative count, or one larger than the strings left could fill
 *     (each takes at least 4 bytes), fails before anything is allocated.
 */
inline char** inStrArray(vipc_In* in) {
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

inline vipc_In inBegin(const char* buffer, const uint32_t* position, uint32_t length) {
    vipc_In in;
    in.p = reinterpret_cast<const unsigned char*>(buffer);
    in.len = length;
    in.pos = position != nullptr ? *position : 0;
    in.depth = 0;
    return in;
}

// A failed read: error 1169, the position left where it was.
template <class T>
inline T inFail(T none) {
    vipcErrAdd(VIPC_WIRE_BADREC, 0);
    return none;
}

inline void inEnd(const vipc_In* in, uint32_t* position) {
    if (position != nullptr) *position = in->pos;
}

// A public writer and a public reader over a record's out* or in* routine.
#define VIPC_WRITER(Name, Type, capacity, body)                                     \
    char* Name(Type value, char* buffer, uint32_t* position) {                      \
        vipc_Out o = outBegin(buffer, position, capacity);                          \
        body;                                                                       \
        return outEnd(&o, position);                                                \
    }

#define VIPC_READER(Name, Type, reader)                                             \
    Type Name(const char* buffer, uint32_t* position, uint32_t length) {            \
        if (buffer == nullptr) return inFail<Type>(nullptr);                        \
        vipc_In in = inBegin(buffer, position, length);                             \
        Type value = reader(&in);                                                   \
        if (value == nullptr) return inFail<Type>(nullptr);                         \
        inEnd(&in, position);                                                       \
        return value;                                                               \
    }

// Records written and read as items of other records.
void vipcWire_OutEndpnt(vipc_Out* o, const vipcEndpnt* e);
void vipcWire_OutExec(vipc_Out* o, const vipcExec* e);
vipcEndpnt* vipcWire_InEndpnt(vipc_In* in);
vipcExec* vipcWire_InExec(vipc_In* in);
