// vscmOverload.h -- operator overloading: what an operator such as "+",
// "==" or the indexing operators "[" (fetch) and "]" (store) does for a
// pair of operand typespecs.
//
// The arithmetic, comparison and equivalence builtins (vscmNum.h) and the
// evaluator's indexing forms consult the overload table when their own
// rules do not apply.  A module registers a procedure for an operator and
// two operand typespecs:
//
//     static const vscmCallbackRec add = {fnAdd, "VecAdd", vecVT, 2, {vecVT, vecVT}};
//     vscmRegisterOverload("+", vscmRegOverloadCallback(&add));
//
// The operand typespec of a typespec cell is its typespec; of any other
// value the typespec of its type code (vscmPrimTypes).  An overload
// applies exactly; failing that, the first entry of the operator whose two
// typespecs share the operands' type bases (the string and file bases
// counting as one); failing that, the first whose vscmVT sides match any
// operand and whose other side shares the operand's type base.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

// The table: key (operator, left typespec, right typespec) -> a boxed
// procedure cell that is a collector root.
extern qxSymTable* vscmOperatorTableV;

vscmSexp vscmRegisterOverload2(const char* op, vscmSexp proc, qxTypespec* left, qxTypespec* right);
vscmSexp vscmRegisterOverload(const char* op, vscmSexp callback);

vscmSexp vscmCheckOverload(const char* op, vscmSexp left, vscmSexp right);
vscmSexp vscmCheckOverload2(const char* op, vscmSexp left, vscmSexp right, vscmSexp third);
vscmSexp vscmCheckOverloadBool(const char* op, vscmSexp left, vscmSexp right);

/*
 * The quick form of a native overload of indexing: the callback's own
 * function taking its operands as script values, without the typed call.
 * Registered for the callback function fn, it is called in its place by
 * the evaluator's indexing whenever that callback is the overload that
 * applies (value is nil for a fetch).
 */
typedef vscmSexp (*vscmIndexQuickProc)(vscmSexp object, vscmSexp index, vscmSexp value);
void vscmRegisterIndexQuick(void (*fn)(qxWord* args), vscmIndexQuickProc quick);

// The typespec an operand is looked up by.
qxTypespec* vscmOperandType(vscmSexp x);

// The builtin overloads' operations on native operands: a new managed
// string of both texts, and the mixed comparisons of an integer and a
// double.
char* vscmStrAdd(const char* left, const char* right);
int vscmFloatIntEqu(double left, long right);
int vscmIntFloatEqu(long left, double right);

// Registers "overload" in the package, makes the table and the builtin
// overloads, and installs the lookups of the number model and the
// evaluator's indexing.
void vscmOverloadInit(vscmSexp package);
