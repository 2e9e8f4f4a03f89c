// vscmChar.h -- Kestrelang characters and the conversion of a list or
// vector of strings into a native string array.
//
// A character is a typespec cell whose typespec is exactly qxCharVT (an
// integer typespec of range 0 to 1023) and whose datum is the code; codes
// 0 to 255 are the bytes of text.  Since qxCharVT lies on the integer type
// base, every operation that takes an integer value takes a character too
// and uses its code.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

// A new character of the code, unchecked.
vscmSexp vscmCharcons(int code);

inline bool vscmIsChar(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeTypespec && x->a.ptr == qxCharVT;
}

/*
 * vscmSexpToStringArray --
 *     The native string array of a list or vector of strings: n managed
 *     copies and a null pointer in a block of qxMemMalloc (tag
 *     "vscmStringArray"); the caller owns the block and the strings.
 *     Stores n through count when it is not null.  Message 4011 for an
 *     element that is no string (nothing is allocated then), 4202 for a
 *     value that is neither a list nor a vector.
 */
char** vscmSexpToStringArray(vscmSexp value, int* count);

/*
 * The character builtins, bound by vscmStrInit (vscmStr.h).
 */
vscmSexp vscmIsCharBuiltin(vscmSexp x);
vscmSexp vscmChar2Int(vscmSexp c);
vscmSexp vscmInt2Char(vscmSexp x);
vscmSexp vscmCharUpper(vscmSexp c);
vscmSexp vscmCharLower(vscmSexp c);
vscmSexp vscmCharEq(vscmSexp c1, vscmSexp c2);
vscmSexp vscmCharLt(vscmSexp c1, vscmSexp c2);
vscmSexp vscmCharGt(vscmSexp c1, vscmSexp c2);
vscmSexp vscmCharLe(vscmSexp c1, vscmSexp c2);
vscmSexp vscmCharGe(vscmSexp c1, vscmSexp c2);
