// qxSprintf.h -- formatted output: printf formats, with argument positions
// ("%2$s"), into a caller's buffer, a shared buffer or a new managed string.
//
// The conversions are those of qxSpFmt.h.  Differences from the C library:
// "%c" of 0 writes nothing, a null "%s" is empty, a negative width or
// precision taken from an argument counts as 0, "%p" prints "0x" and
// lower-case hex digits, and a format the parser rejects (or a width or
// precision above 1,000,000) throws qxExFailed with message 1600 of "qxlib".
//
// Ownership: qxSprintfAlloc and qxSprintfAllocVa return a managed string
// freed with qxStrFree; qxSprintfStatic and qxSprintfStaticVa return a
// shared buffer valid until the next call of any of these four routines.

#pragma once

#include "qxlib.h"

#include <cstdarg>

#define QX_PRINTF_CHECK(fmt, args) __attribute__((format(printf, fmt, args)))

int qxSprintf(char* buffer, long size, const char* format, ...) QX_PRINTF_CHECK(3, 4);
int qxSprintfVa(char* buffer, long size, const char* format, va_list args)
    QX_PRINTF_CHECK(3, 0);
char* qxSprintfStatic(const char* format, ...) QX_PRINTF_CHECK(1, 2);
char* qxSprintfStaticVa(const char* format, va_list args) QX_PRINTF_CHECK(1, 0);
char* qxSprintfAlloc(const char* format, ...) QX_PRINTF_CHECK(1, 2);
char* qxSprintfAllocVa(const char* format, va_list args) QX_PRINTF_CHECK(1, 0);

// Widths and precisions above this make a conversion bad.
#define QX_SPRINTF_MAX_FIELD 1000000
