// vscmChar.cc -- characters, their builtins, and lists and vectors of
// strings as native string arrays.

#include "vscmChar.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmStr.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <string>

vscmSexp vscmCharcons(int code) {
    return vscm_TypespecMake(qxCharVT, code);
}

// The code of a character argument; 4003 on anything else.
static inline int codeOf(vscmSexp c) {
    if (!vscmIsChar(c)) vscm_ErrValue(c, KESTREL_NOT_CHAR);
    return int(c->b.word);
}

vscmSexp vscmIsCharBuiltin(vscmSexp x) {
    return vscmBool(vscmIsChar(x));
}

vscmSexp vscmChar2Int(vscmSexp c) {
    return vscmFlocons(codeOf(c));
}

/*
 * vscmInt2Char --
 *     "int2char" (x): the character of a flonum's value truncated toward
 *     zero, unchecked.
 * Side effects:
 *     4010 for anything but a flonum (integer-typed values included).
 */
vscmSexp vscmInt2Char(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeFlonum) vscm_ErrValue(x, KESTREL_NOT_SECONDS);
    return vscmCharcons(vscmSexpToInt(x));
}

// "char_upper" and "char_lower" look at the low 8 bits of the code only.
vscmSexp vscmCharUpper(vscmSexp c) {
    int code = codeOf(c);
    int low = code & 0xFF;
    return vscmCharcons(low >= 'a' && low <= 'z' ? code - 32 : code);
}

vscmSexp vscmCharLower(vscmSexp c) {
    int code = codeOf(c);
    int low = code & 0xFF;
    return vscmCharcons(low >= 'A' && low <= 'Z' ? code + 32 : code);
}

// The comparisons check the first argument, then the second.
vscmSexp vscmCharEq(vscmSexp c1, vscmSexp c2) {
    int a = codeOf(c1);
    return vscmBool(a == codeOf(c2));
}

vscmSexp vscmCharLt(vscmSexp c1, vscmSexp c2) {
    int a = codeOf(c1);
    return vscmBool(a < codeOf(c2));
}

vscmSexp vscmCharGt(vscmSexp c1, vscmSexp c2) {
    int a = codeOf(c1);
    return vscmBool(a > codeOf(c2));
}

vscmSexp vscmCharLe(vscmSexp c1, vscmSexp c2) {
    int a = codeOf(c1);
    return vscmBool(a <= codeOf(c2));
}

vscmSexp vscmCharGe(vscmSexp c1, vscmSexp c2) {
    int a = codeOf(c1);
    return vscmBool(a >= codeOf(c2));
}

/*
 * vscmSexpToStringArray --
 *     The native string array of a list (nil included) or a vector of
 *     strings.  Every element is checked before anything is allocated, so
 *     a failure leaves nothing behind.
 * Results:
 *     The block of n managed copies and a null pointer, owned by the
 *     caller; n through count when it is not null.
 * Side effects:
 *     4011 on an element that is no string, 4005 for an improper list,
 *     4202 for any other value.
 */
char** vscmSexpToStringArray(vscmSexp value, int* count) {
    int type = vscmTypeOf(value);
    bool vector = type == vscmTypeVector;
    if (!vector && type != vscmTypeNil && type != vscmTypeCons) {
        std::string text = vscm_Text(value);
        vscmErr(value, KESTREL_NO_CONVERSION, text.c_str(), "qxStrArrayVT");
    }
    int n = vector ? vscmVectorLength(value) : vscmIlength(value);
    vscmSexp p = value;
    for (int i = 0; i < n; i++) {
        vscmSexp element = vector ? vscmVectorElems(value)[i] : p->a.sexp;
        if (!vscmIsString(element)) vscm_ErrValue(element, KESTREL_NOT_STRING);
        if (!vector) p = p->b.sexp;
    }
    char** array = static_cast<char**>(qxMemMalloc((size_t(n) + 1) * sizeof(char*), "vscmStringArray"));
    p = value;
    for (int i = 0; i < n; i++) {
        vscmSexp element = vector ? vscmVectorElems(value)[i] : p->a.sexp;
        array[i] = qxStrCpy(vscmStrText(element));
        if (!vector) p = p->b.sexp;
    }
    array[n] = nullptr;
    if (count != nullptr) *count = n;
    return array;
}
