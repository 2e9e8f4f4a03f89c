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

/*
 * Strings grown in place.  The statement "v = string_append(v, ...)",
 * whose value nothing uses, appends to v's string in place when v alone
 * holds it: when the string is the one such a statement last stored in v
 * and nothing has looked v up since.  That string is vscm_StrSoleV, and
 * vscm_StrSoleHolderV holds it: the symbol of a global, or the value pair
 * of a table frame (both roots; the static cell vscm_StrNoneV when no
 * string is claimed).  Every lookup of a variable outside that statement
 * passes the holder it found to vscm_StrRead, which gives the claim up:
 * whoever read the string may keep it, and a string that two hold is
 * never changed by an append.
 */
extern vscmCell vscm_StrNoneV;
extern vscmSexp vscm_StrSoleV;
extern vscmSexp vscm_StrSoleHolderV;
extern vscmSexp vscm_StrAppendSymV;     // the symbol "string_append"

void vscm_StrGiveUp();
inline void vscm_StrRead(vscmSexp holder) {
    if (__builtin_expect(holder == vscm_StrSoleHolderV, 0)) vscm_StrGiveUp();
}

// A form that may be such a statement: (x (string_append ...)).
inline bool vscm_StrAppendForm(vscmSexp form) {
    if (vscmTypeOf(form) != vscmTypeVector || vscmVectorLength(form) != 3) return false;
    vscmSexp call = vscmVectorElems(form)[2];
    return vscmTypeOf(call) == vscmTypeVector && vscmVectorElems(call)[0] == vscm_StrAppendSymV;
}

/*
 * vscm_StrAppendStatement --
 *     Runs the statement (= v (string_append v a1 ... an)) whose value is
 *     not used, when v is a global or a variable of a table frame that no
 *     hook holds and the operator is the builtin.  Operands that are forms
 *     are evaluated by evaluate (the evaluator's own evaluation of an
 *     operand: false when it leaves an exit pending), left to right, and
 *     the builtin's errors (4011, 4612) are raised as it raises them.
 *     Without evaluate (the frame-stack evaluator, whose cells are then
 *     made at the call's place), and whenever a lookup or a check fails
 *     before anything was evaluated, the statement is left to the
 *     evaluator, nothing done, so that every error and every frame is the
 *     evaluator's own.
 * Results:
 *     The evaluations of the call that the evaluator did not count (the
 *     call and the operands it did not evaluate through evaluate); 0 when
 *     not taken; -1 when an operand left an exit pending.
 * Side effects:
 *     Stores the concatenation in v: v's own string, grown in place, when
 *     v alone holds it, else a new string, which v then holds alone.
 */
typedef bool (*vscm_StrOperandProc)(vscmSexp x, vscmSexp env, vscmSexp* value);
int vscm_StrAppendStatement(vscmSexp form, vscmSexp env, vscm_StrOperandProc evaluate);
