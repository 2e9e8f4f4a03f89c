// vscmPrint.h -- the printer of Kestrelang values and the interpreter's
// output procedure.
//
// A value is printed through a writer procedure (context, text) that the
// caller gives; the printer calls it once per piece.  Printed forms are
// what error messages, the debugger and "obj2string" show, and those of
// strings, characters and typed values read back through the scanner.
// Every print call carries a depth: each level of nesting uses one, and a
// value met with no depth left prints as "..."; 20 is the usual start.
//
// Everything the interpreter writes for the user ("print", "printf",
// verbose notices, its messages) goes through the output procedure
// vscmOutputV (vscmMsg.h), which drops the text until standard output or
// another procedure is installed.  The printer's preferences, "stdout",
// "verbose" and "outbuf", are the interpreter's (vscmGetPrefVal).

#pragma once

#include "vscmCell.h"

// The writer of printed pieces; qxTypeEmitStrBuf with a qxStrBuf is one.
typedef void (*vscmWriterProc)(void* context, const char* text);
// An output procedure.
typedef void (*vscmOutputProc)(const char* text);

// The usual depth of a print.
#define VSCM_PRINT_DEPTH 20

void vscmPrintWith(vscmSexp value, vscmWriterProc writer, void* context, int depth);

// The printed form (depth 20) in a shared buffer, valid until the next call.
const char* vscmSexpToString(vscmSexp value);

// Prints the value (depth 20) and a newline through the output procedure.
void vscmOutPrint(vscmSexp value);

vscmOutputProc vscmSetOutput(vscmOutputProc proc);
vscmSexp vscmSetStdout();

/*
 * vscmOutInt2CharStr --
 *     The literal form of a character value without its opening quote,
 *     cut to fit size bytes with its terminator.
 * Results:
 *     0, or 1 when the form did not fit.
 */
int vscmOutInt2CharStr(int value, char* buffer, int size);

// The shared buffers, the standard-output gate and the script functions.
void vscmPrintInit();

// A new string cell holding a copy of text.
vscmSexp vscm_PrintString(const char* text);
