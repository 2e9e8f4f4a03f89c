// vscmStr.h -- Kestrelang strings: the string cell, its constructors, the
// accessors behind the index operator and the string builtins.
//
// A string is a typespec cell whose typespec lies on qxStringTB and whose
// datum is a managed string (qxStrBuf.h) that the cell owns; every string
// typespec qualifies (qxStringVT, qxStringConstVT, qxStringUpperVT ...).
// String literals and the names "symbol2string" gives are constant
// (qxStringConstVT): "string_set" refuses to change them.  Lengths and
// positions count bytes from 0, and bytes 128 to 255 are unsigned
// everywhere: "string_ref" gives codes 0 to 255, "lindex" and "rindex"
// find them, and comparisons order them after the ASCII bytes.

#pragma once

#include "vscmCell.h"

// The longest string a builtin makes, in bytes.
#define VSCM_STRING_MAX (1 << 28)

// The text of a string cell, or null for any other value.
const char* vscmStrText(vscmSexp x);

inline bool vscmIsString(vscmSexp x) {
    return vscmStrText(x) != nullptr;
}

/*
 * Constructors.  A null text throws message 4011 ("NULL"), located in the
 * routine vscmStrcons, with the ordinary failure tag.
 */
vscmSexp vscmStrconsNoAlloc(char* text);          // takes the managed string
vscmSexp vscmStrcons(const char* text);           // a copy, qxStringVT
vscmSexp vscmStrConstCons(const char* text);      // a copy, qxStringConstVT

/*
 * Indexing: a negative index counts once from the end; outside the string
 * is message 4607.  The Set forms store a character code (0 to 255; 4611
 * otherwise) and refuse a constant string (4609).
 */
vscmSexp vscmStringRef(vscmSexp s, vscmSexp index);
vscmSexp vscmStringIRef(vscmSexp s, int index);
vscmSexp vscmStringSet(vscmSexp s, vscmSexp index, vscmSexp c);
vscmSexp vscmStringISet(vscmSexp s, int index, vscmSexp c);

// Binds the string and character builtins.
void vscmStrInit();
