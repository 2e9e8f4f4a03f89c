// qxMsgComp.h -- the message compiler: definition files to message files.
//
// Input: text lines; a line ending in a backslash continues on the next.
// A definition is
//
//     #define NAME VALUE /* "text" */
//
// where VALUE is a message number (1 or more), 0 for the file's version
// line (text "MAJOR.MINOR.PATCH"), -1 for the tool name or -2 for the tool
// version.  The text is a double-quoted literal with backslash escapes; the
// comment may close on a later line, the lines being joined with a newline.
// A message text starts with its severity in brackets ("[E]", one of
// D S I W E F Z) followed by a printf format.  Any other line is passed over,
// so a definition file is also a C++ header naming every message.
//
// Output: a message file (see qxMsg.h) written through a portable binary
// file handle opened for writing.

#pragma once

#include "qxDufsB.h"
#include "qxlib.h"

#include <cstdio>

// Report codes: what became of one line.
enum {
    qxMsgCompDone = 0,          // the definition was compiled
    qxMsgCompPassed = 1,        // not a definition; passed over
    qxMsgCompBadLiteral = -1,   // the text literal cannot be decoded
    qxMsgCompNoFile = -2,       // no input or no output file
    qxMsgCompWriteError = -3,   // a write or seek on the output failed
    qxMsgCompBadFormat = -4,    // bad format, position out of range or of two kinds
    qxMsgCompNoEnd = -5,        // the comment has no closing "*/"
    qxMsgCompBadVersion = -6,   // the version text is not MAJOR.MINOR.PATCH
    qxMsgCompGap = -7,          // the argument positions have a gap
    qxMsgCompDuplicate = -8,    // a message number occurs twice
    qxMsgCompBadSeverity = -9   // the bracketed severity letter is unknown
};

// Called for every line's outcome: (code, line number, message number,
// line text, arg).  A non-zero result stops compiling at -1, -4, -6, -7,
// -8 and -9; -2, -3 and -5 always stop it.
typedef int (*qxMsgCompReportProc)(int code, int line, int number, const char* text,
                                   qxWord arg);

int qxMsgCompCompile(FILE* input, qxDufsBFile* output, qxMsgCompReportProc report, qxWord arg);

// Why the last negative code was reported (shared text, valid until the
// next compile).
const char* qxMsgCompDetail();

// Argument positions: 1 to this many.
#define QX_MSG_MAXARGS 128

/*
 * Argument kinds of a message text: kinds[1..*count] receive the kind of
 * each position (the codes of the printf-format parser: 1 int, 2 short,
 * 3 long, 4 double, 6 char, 7 string, 8 pointer, 16/32/48 pointers to int,
 * short and long for "n"; a width or precision taken from an argument is
 * an int).  Returns 0, qxMsgCompBadFormat or qxMsgCompGap; *detail (when
 * not null) then says why.
 */
int qxMsgCompArgKinds(const char* text, unsigned char kinds[QX_MSG_MAXARGS + 1], int* count,
                      const char** detail);

// Grows a shared result buffer to need bytes in steps of step; freed at exit.
char* qxMsgComp_Grow(char** buf, size_t* size, size_t need, size_t step);

// Version lines.
const char* qxMsgCompVerValues(const char* text, int* major, int* minor, int* patch);
const char* qxMsgCompVerGet(FILE* header, int* major, int* minor, int* patch);
char* qxMsgCompVerCreate(const char* prefix);
const char* qxMsgCompVerMod(const char* line, int major, int minor, int patch);
