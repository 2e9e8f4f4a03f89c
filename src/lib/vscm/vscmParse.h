// vscmParse.h -- the Kestrelang parser: the entry points over strings and
// files, the statement reader, the parse error report, and the builders
// of the syntax tree.
//
// The grammar (vscmGrammar.yy) is an LALR(1) table made by bison; its
// actions build the tree as lists of cells whose heads are the key cells
// of special forms and the native-function cells of vscmPrimV.  After a
// successful parse every list of the tree is turned into a vector, the
// form the evaluators run.  Loops are rewritten here into catch forms, so
// the evaluators know break, continue and return only as exits.
//
// Parser and scanner share one global state: a parse runs from a reset to
// the end of its input, and parses do not nest.

#pragma once

#include "vscmCell.h"

#include "qxStrBuf.h"

#include <cstdio>
#include <initializer_list>

// The tree of the last parse (nil for an input without statements), kept
// until the caller takes it.
extern vscmSexp vscmParseResultV;

/*
 * Entry points.
 */
void vscmParseInit();
void vscmParseReset();
vscmSexp vscmParseLine(const char* text, vscmSexp env);
vscmSexp vscmParseFile(const char* path, vscmSexp location);
qxStrBuf* vscmParseGetNextStmt(FILE* stream, int* atEnd, int* lineCount);
vscmSexp vscmParseNextStatement(FILE* stream, vscmSexp env, int* atEnd, int* lineCount);

/*
 * vscmParseError --
 *     The parse error report of the scanner and the parser: formats the
 *     place, the message text and the token into a text of at most 127
 *     characters, discards the rest of the input and raises message 5106
 *     located at the current file and line.  Never returns.
 */
[[noreturn]] void vscmParseError(const char* text);

/*
 * Tree builders.
 */
vscmSexp vscmMakeSequence(vscmSexp list);
vscmSexp vscmMakeStruct(vscmSexp fields, vscmSexp names);

// Module-internal: the parse of a string to its tree of lists (no
// conversion, no evaluation), the conversion to vectors, and the
// builders the grammar's actions call.
vscmSexp vscm_ParseString(const char* text);
vscmSexp vscm_ParseConvert(vscmSexp tree);
int vscm_ParseRun();

vscmSexp vscm_Form(std::initializer_list<vscmSexp> items);
vscmSexp vscm_Head(int slot);
vscmSexp vscm_Reverse(vscmSexp list);
vscmSexp vscm_RingStart(vscmSexp item);
vscmSexp vscm_RingAdd(vscmSexp ring, vscmSexp item);
vscmSexp vscm_RingClose(vscmSexp ring);
vscmSexp vscm_ParseParams(vscmSexp paramList);
vscmSexp vscm_ParseWhile(vscmSexp cond, vscmSexp body);
vscmSexp vscm_ParseFor(vscmSexp init, vscmSexp cond, vscmSexp step, vscmSexp body);
vscmSexp vscm_ParseForeach(vscmSexp vars, vscmSexp iter, vscmSexp args, vscmSexp body);
vscmSexp vscm_ParseLambda(vscmSexp params, vscmSexp body, int returnCatch);
vscmSexp vscm_ParseField(vscmSexp obj, vscmSexp field);
vscmSexp vscm_ParseComplex(vscmSexp re, vscmSexp im);
vscmSexp vscm_ParseMultiAssign(vscmSexp names, int opSlot, vscmSexp value);
