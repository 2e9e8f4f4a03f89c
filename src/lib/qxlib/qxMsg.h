// qxMsg.h -- message files: numbered, printf-formatted texts read from
// compiled files ("NAME.vmb") found along the search path.
//
// A message file is written by the message compiler (qxMsgComp.h) through
// the portable binary layer (qxDufsB.h); offsets count from the first byte
// after that layer's 2-byte header:
//
//     0   magic 0x00010203
//     4   file version: major, minor, patch (0xFFFFFFFF: no version)
//     16  offset of the index
//     20  offsets of the version, tool name and tool version strings (0: none)
//     32  seven words 0
//     60  records: message texts (text, NUL, 16-bit argument count and
//         kinds) and strings (16-bit length counting the NUL, bytes, NUL)
//     index: count n, then n entries (number, offset, length with NUL),
//         ascending by number
//
// Message texts begin with their severity in brackets ("[E]") and are
// printf formats whose conversions may name argument positions ("%2$s").
//
// Argument kinds.  The texts are read from files, so a text's conversions
// are checked before it is formatted: a text that is no valid format, that
// holds "%n", or whose conversions do not match the kinds of the arguments
// given is replaced by "*** internal message file error; message #N"
// (after the text's own severity bracket).  The variadic routines below
// (qxMsgGenerate, qxMsgAlloc, qxMsgStatic, qxMsgBuffer) are templates that
// pass the kinds of their arguments along, so every call is checked; the
// va_list routines can only check the text itself unless given the kinds
// (qxMsgGenerateArgsVa with qxMsgArgsOf<...>()).
//
// Ownership: qxMsgAlloc returns a managed string (qxStrFree); qxMsgStatic
// returns a shared buffer valid until its next call; qxMsgGetFilename is
// borrowed.  Failures throw (numbered messages of "qxlib"; for the file
// "qxlib" itself, Fatal errors with fixed texts).
//
// Switches: "QX_MSGNOVERSION" turns a failed tool or version check into a
// Warning; "QX_MSGFILEDBG" (read at the first open) turns a missing message
// into a text saying so.

#pragma once

#include "qxDufsB.h"
#include "qxMsgArgs.h"
#include "qxlib.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// An open file: the portable file and its index.
typedef struct qxMsgFileRec {
    qxDufsBFile* file;      // open for reading
    char* path;             // managed string: where the file was found
    uint32_t maxLength;     // greatest text length of the index
    uint32_t count;         // index entries
    uint32_t* index;        // count x (number, offset, length)
    uint32_t* header;       // the 15 header words
    long size;              // data bytes in the file
} qxMsgFileRec;

// A handle, shared by everyone who opens the same name.
typedef struct qxMsgFileHandle {
    struct qxMsgFileHandle* next;   // open list, newest first
    struct qxMsgFileHandle* prev;
    qxMsgFileRec* rec;
    char* name;             // managed strings: the name as opened, and
    char* tool;             //   the expectations of the first open (or null)
    char* toolVersion;
    char* lowest;
    char* highest;
    int refCount;
} qxMsgFileHandle;

// A copy function: receives the finished text; its result is passed back.
typedef int (*qxMsgCopyProc)(qxWord context, const char* text);

// The context of qxMsgCopyToBuffer.
typedef struct qxMsgBufferCtx {
    long size;              // bytes in buffer
    char* buffer;
} qxMsgBufferCtx;

qxMsgFileHandle* qxMsgFileOpen(const char* name, const char* tool, const char* toolVersion,
                               const char* lowest, const char* highest);
void qxMsgFileClose(qxMsgFileHandle* handle);
qxMsgFileHandle* qxMsgFile();
qxMsgFileHandle* qxMsgFileNamed(const char* name);
const char* qxMsgGetFilename(qxMsgFileHandle* handle);

int qxMsgText(qxMsgFileHandle* handle, int number, qxMsgCopyProc fn, qxWord context);
int qxMsgCopyToBuffer(qxWord context, const char* text);
int qxMsgCopyAlloc(qxWord context, const char* text);
void qxMsgDisplayCacheResults();

/*
 * ----------------------------------------------------------------------
 * Formatting
 * ----------------------------------------------------------------------
 */

// args null: the call's kinds are unknown and only the text is checked.
int qxMsgGenerateArgsVa(qxMsgFileHandle* handle, int number, const qxMsgArgs* args,
                        qxMsgCopyProc fn, qxWord context, va_list list);
int qxMsgGenerateVa(qxMsgFileHandle* handle, int number, qxMsgCopyProc fn, qxWord context,
                    va_list list);
char* qxMsgStaticVa(qxMsgFileHandle* handle, int number, va_list list);

int qxMsg_Generate(qxMsgFileHandle* handle, int number, const qxMsgArgs* args, qxMsgCopyProc fn,
                   qxWord context, ...);
char* qxMsg_Alloc(qxMsgFileHandle* handle, int number, const qxMsgArgs* args, ...);
char* qxMsg_Static(qxMsgFileHandle* handle, int number, const qxMsgArgs* args, ...);
int qxMsg_Buffer(qxMsgFileHandle* handle, int number, char* buffer, long size,
                 const qxMsgArgs* args, ...);

// Formats message number and passes the text to fn(context, text).
template <class... A>
inline int qxMsgGenerate(qxMsgFileHandle* handle, int number, qxMsgCopyProc fn, qxWord context,
                         A... args) {
    return qxMsg_Generate(handle, number, qxMsgArgsOf<A...>(), fn, context, qxMsg_Pass(args)...);
}

// The formatted message as a new managed string.
template <class... A>
inline char* qxMsgAlloc(qxMsgFileHandle* handle, int number, A... args) {
    return qxMsg_Alloc(handle, number, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}

// The formatted message in the shared buffer, valid until the next call.
template <class... A>
inline char* qxMsgStatic(qxMsgFileHandle* handle, int number, A... args) {
    return qxMsg_Static(handle, number, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}

// The formatted message cut to buffer; 1 when it was cut, else 0.
template <class... A>
inline int qxMsgBuffer(qxMsgFileHandle* handle, int number, char* buffer, long size, A... args) {
    return qxMsg_Buffer(handle, number, buffer, size, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}
