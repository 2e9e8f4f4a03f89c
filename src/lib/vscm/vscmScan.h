// vscmScan.h -- the Kestrelang scanner: source text to the parser's tokens,
// with the cells of literals made on the way.
//
// The scanner reads one source at a time, a string or a stdio stream, and
// hands the parser one token per call.  Its state is global and shared
// with the parser (vscmParse.h), so one parse runs at a time.  Input is
// read as bytes; the byte 0, the end of a string and the end of a file all
// end the input.  Every scan error goes through the parse error report,
// which ends the parse.

#pragma once

#include "vscmCell.h"

#include <cstdio>

// Token codes beyond the single characters, which are their own codes; the
// end of the input is 0.
enum {
    vscmTokSymbol = 257,        // identifier or symbol literal; yylval the symbol
    vscmTokConstant = 258,      // string, number, character or typed literal
    vscmTokLe = 259,            // "<="
    vscmTokGe = 260,            // ">="
    vscmTokEq = 261,            // "=="
    vscmTokNe = 262,            // "!="
    vscmTokDefine = 263,        // ":="
    vscmTokPackage = 264,
    vscmTokApply = 265,
    vscmTokAnd = 266,           // "&&"
    vscmTokOr = 267,            // "||"
    vscmTokMulEq = 268,         // "*="
    vscmTokDivEq = 269,         // "/="
    vscmTokModEq = 270,         // "%="
    vscmTokAddEq = 271,         // "+="
    vscmTokSubEq = 272,         // "-="
    vscmTokLet = 273,
    vscmTokFunc = 274,
    vscmTokFunction = 275,
    vscmTokIf = 276,
    vscmTokElse = 277,
    vscmTokWhile = 278,
    vscmTokFor = 279,
    vscmTokDeclare = 280,
    vscmTokReturn = 281,
    vscmTokBreak = 282,
    vscmTokContinue = 283,
    vscmTokIterator = 284,
    vscmTokForeach = 285,
    vscmTokInc = 286,           // "++"
    vscmTokDec = 287,           // "--"
    vscmTokStruct = 288,
    vscmTokArrow = 289,         // "<-"
    vscmTokCatch = 290,
    vscmTokException = 291,
    vscmTokUnwindProtect = 292,
    vscmTokCleanup = 293
};

// Start states of the scanner.
enum {
    vscmScanNormal = 0,
    vscmScanString = 1,         // inside "..."
    vscmScanSymbolLit = 2,      // inside #"..."
    vscmScanTypeName = 3,       // after "#<"
    vscmScanTypeText = 4        // after "#<" and the type's name
};

// Size of the token text and of the push-back buffer; a token holds at
// most one byte less.
#define VSCM_SCAN_BUFSIZE 512

// A file source is read in blocks of this many bytes.
#define VSCM_SCAN_BLOCK 65536

extern int vscmScanBginV;           // the start state
extern char* vscmScanTextV;         // text of the token just matched
extern vscmSexp yylval;             // cell of the last symbol or constant token, else nil

// The key-name table of character literals, in match order.
extern const char* const vgScanKeysV[];
extern const int vgScanKeyValsV[];
extern const int vgScanNumKeysV;

/*
 * vscmScanToken --
 *     The next token of the current source.
 * Results:
 *     Its code (a character, a vscmTok* code, or 0 at the end); its cell,
 *     for a symbol or a constant, in yylval.
 * Side effects:
 *     Consumes input; makes the cells of literals; a scan error ends the
 *     parse through the parse error report and never returns.
 */
int vscmScanToken();

/*
 * The source and the buffers (used by the parser's entry points).
 */
void vscm_ScanInit();                       // token, push-back and literal buffers, once
void vscm_ScanReset();                      // normal state, file source (standard input)
void vscm_ScanSetString(const char* text);  // read text from its first byte
void vscm_ScanSetFile(FILE* stream);        // read the stream
int vscm_ScanIsString();                    // 1 while the source is a string
int vscm_ScanColumn();                      // column of the string source read so far
void vscm_ScanDiscard();                    // reads and drops the rest of the input

// The character value of a character literal's text between its quotes;
// the scan error number (5102, 5103) in *error when it is not one.
int vscm_ScanCharValue(const char* body, int* error);
