// qxStr.h -- string utilities: literals, comparison, keyword lookup,
// wildcards, tokenisers, trimming and number tests.
//
// All routines work on zero-terminated byte strings with the ASCII
// character classes; white space is blank, tab, newline, vertical tab,
// form feed and carriage return.  New strings follow the ownership rules of
// qxStrBuf.h: qxStrTrimAlloc returns a managed string (qxStrFree), the two
// *Alloc conversions return a qxStrBuf (qxStrBufDestroy).  A destination
// with a size never receives more than size bytes, terminator included.

#pragma once

#include "qxStrBuf.h"

// Blank, newline and tab, in that order.
extern const char qxStrWhitespaceV[];
// The pattern that matches everything: "*".
extern const char qxStrWildcardV[];
// The character-set number last accepted by qxStrCvtChrset (initially 1).
extern int qxStrCvtChrsetIs;

/*
 * Literal form: backslash escapes.
 */

// Decodes one literal into dst; the rest of src after it, or null.
const char* qxStrCvtFromLiteral(const char* src, char* dst, int size, int quote, int delim);
// Decodes the whole of src into a new buffer; null for a null src.
qxStrBuf* qxStrCvtFromLiteralAlloc(const char* src);
// Escapes src into dst as far as whole items fit; dst, or null.
char* qxStrCvtToAscii(const char* src, char* dst, int size);
// Escapes the whole of src into a new buffer; null for a null src.
qxStrBuf* qxStrCvtToAsciiAlloc(const char* src);
// Selects character set 1 or 2; 1 when accepted, else 0.
int qxStrCvtChrset(int chrset);

/*
 * Case, comparison and search.
 */

char* qxStrLoc(char* s);
char* qxStrUpc(char* s);
// True (1) when both strings are equal; null equals only null.
int qxStrEqu(const char* a, const char* b);
int qxStrIcmp(const char* a, const char* b);
int qxStrNicmp(const char* a, const char* b, int n);
// Index of word in table: exact match, else unique prefix; -1 none, -2 ambiguous.
int qxStrIndex(const char* word, const char* const* table, int n);
int qxStrIindex(const char* word, const char* const* table, int n);
// Wildcard match: "*" any run, "?" one character.
int qxStrMat(const char* pattern, const char* s);
int qxStrIMat(const char* pattern, const char* s);

const char* qxStrChr(const char* s, int c);
const char* qxStrRch(const char* s, int c);
const char* qxStrSearch(const char* s, const char* sub);
const char* qxStrISearch(const char* s, const char* sub);
const char* qxStrBrk(const char* s, const char* set);
const char* qxStrBlk(const char* s);

// The same searches on writable strings give writable positions.
inline char* qxStrChr(char* s, int c) {
    return const_cast<char*>(qxStrChr(const_cast<const char*>(s), c));
}
inline char* qxStrRch(char* s, int c) {
    return const_cast<char*>(qxStrRch(const_cast<const char*>(s), c));
}
inline char* qxStrSearch(char* s, const char* sub) {
    return const_cast<char*>(qxStrSearch(const_cast<const char*>(s), sub));
}
inline char* qxStrISearch(char* s, const char* sub) {
    return const_cast<char*>(qxStrISearch(const_cast<const char*>(s), sub));
}
inline char* qxStrBrk(char* s, const char* set) {
    return const_cast<char*>(qxStrBrk(const_cast<const char*>(s), set));
}
inline char* qxStrBlk(char* s) {
    return const_cast<char*>(qxStrBlk(const_cast<const char*>(s)));
}

int qxStrIsnum(const char* s);
char* qxStrncpyNullTerm(char* dst, const char* src, int n);

/*
 * Tokenising, trimming, lexing.
 */

// qxStrBufUntokQuote flags.
#define QX_STR_UNTOK_DOLLAR 1   // double every "$"
#define QX_STR_UNTOK_QUOTE 2    // quote and escape for qxStrBufTokQuote

const char* qxStrTok(const char* s, char* dst, int size, const char* seps);
const char* qxStrBufTok(const char* s, qxStrBuf* buf, const char* seps);
const char* qxStrBufTokQuote(const char* s, qxStrBuf* buf, const char* seps);
const char* qxStrTokQuote(const char* s, char* dst, int size, const char* seps);
const char* qxStrBufUntokQuote(const char* word, qxStrBuf* buf, int flags, const char* seps);
char* qxStrTrim(char* s);
char* qxStrTrimAlloc(const char* s);
char* qxStrLex(const char* s, char* dst, int size, const char* delims, const char* skip);
int qxStrUnlexdelim(const char* start, int c, const char* skip);
