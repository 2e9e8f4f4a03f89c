// qxStrBuf.h -- managed strings and growable string buffers.
//
// Ownership: qxStrAlloc, qxStrCpy, qxStrCatAlloc and the other allocating
// string routines return managed strings that belong to the caller and are
// freed with qxStrFree, and only with it.  qxStrOldCopy returns a plain heap
// copy freed with qxMemFree.  qxStrCat returns a shared buffer valid until
// its next call.  A qxStrBuf belongs to its creator (qxStrBufDestroy); its
// text is borrowed until the buffer next grows, is cleared or destroyed.

#pragma once

#include "qxlib.h"

// A growable string buffer.
typedef struct qxStrBuf {
    int32_t capacity;   // characters the text holds without growing
    int32_t length;     // bytes appended since the last clear
    char* text;         // managed string of capacity + 1 bytes, zero-terminated
} qxStrBuf;

char* qxStrAlloc(size_t n);
void qxStrFree(const char* s);
char* qxStrCpy(const char* s);
char* qxStrCatAlloc(const char* a, const char* b);
char* qxStrCat(const char* a, const char* b);
char* qxStrOldCopy(const char* s);
void qxStrTerminate();

qxStrBuf* qxStrBufCreate(int32_t capacity);
void qxStrBufDestroy(qxStrBuf* buf);
char* qxStrBufString(qxStrBuf* buf);
void qxStrBufClear(qxStrBuf* buf);
qxStrBuf* qxStrBufAppendN(qxStrBuf* buf, const char* s, size_t n);
qxStrBuf* qxStrBufAppendStrings(qxStrBuf* buf, ...);   // strings, then nullptr

// Makes room for a text of length total (twice that length); out of line.
void qxStrBuf_GrowFor(qxStrBuf* buf, size_t total);

// Appends n bytes; an append that fits is a copy and two stores.
inline qxStrBuf* qxStrBuf_Add(qxStrBuf* buf, const char* bytes, size_t n) {
    size_t length = size_t(buf->length);
    size_t total = length + n;
    if (__builtin_expect(total > size_t(buf->capacity), 0)) qxStrBuf_GrowFor(buf, total);
    char* text = buf->text;
    __builtin_memcpy(text + length, bytes, n);
    text[total] = '\0';
    buf->length = int32_t(total);
    return buf;
}

// Appends s.
inline qxStrBuf* qxStrBufAppend(qxStrBuf* buf, const char* s) {
    return qxStrBuf_Add(buf, s, __builtin_strlen(s));
}

// Appends one byte; a zero byte is counted like any other.
inline qxStrBuf* qxStrBufAppendChar(qxStrBuf* buf, int c) {
    char byte = static_cast<char>(c);
    return qxStrBuf_Add(buf, &byte, 1);
}

// Internal steps, exported for the tests of the allocator.
void qxStr_Init();
void qxStrBuf_Grow(qxStrBuf* buf, size_t capacity);
bool qxStr_IsOff();                  // allocator off or terminated
int qxStr_HeaderByte(const char* s); // the header byte of a managed string
