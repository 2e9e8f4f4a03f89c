// vscmPrim.h -- the interpreter's shared cells, the typespecs of the type
// codes, and the start-up and shut-down of the cell layer.
//
// vscmPrimV holds the cells that the parser, the evaluators and the
// builtins compare by identity: TRUE and FALSE, the unbound marker, the
// shared flonums 0.0 and 1.0, the key cells of the special forms and the
// native-function cells that the parser puts at the head of its forms.
// State files record native-function and special-form cells by their slot,
// so the slot of every cell below is part of the state-file format and
// never changes.

#pragma once

#include "vscmCell.h"

// Slots of vscmPrimV.
enum vscmPrimSlot {
    vscmPrimAddress = 0,        // key of "address"
    vscmPrimSub = 1,            // subr "sub"
    vscmPrimAnd = 2,            // key of "&&"
    vscmPrimApply = 3,          // key of "apply"
    vscmPrimAdd = 4,            // subr "add"
    vscmPrimBreak = 5,          // key of "break"
    vscmPrimCheckArgTypes = 6,  // lsubr "*check_arg_types*"
    vscmPrimMul = 7,            // subr "mul"
    vscmPrimContinue = 8,       // key of "continue"
    vscmPrimDeclare = 9,        // key of "declare"
    vscmPrimDiv = 10,           // subr "div"
    vscmPrimDefine = 11,        // key of ":="
    vscmPrimMod = 12,           // subr "mod"
    vscmPrimExpt = 13,          // subr "expt"
    vscmPrimEvalq = 14,         // key of "evalq"
    vscmPrimFalse = 15,         // FALSE
    vscmPrimLt = 16,            // subr "lt"
    vscmPrimGt = 17,            // subr "gt"
    vscmPrimIf = 18,            // key of "if"
    vscmPrimIterate = 19,       // the symbol "iterate"
    vscmPrimLambda = 20,        // key of "lambda"
    vscmPrimLe = 21,            // subr "le"
    vscmPrimList = 22,          // lsubr "list"
    vscmPrimGe = 23,            // subr "ge"
    vscmPrimEq = 24,            // subr "==" (bound to no global name)
    vscmPrimNe = 25,            // subr "ne"
    vscmPrimNeg = 26,           // subr "neg"
    vscmPrimComplex = 27,       // subr "complex"
    vscmPrimNot = 28,           // subr "not"
    vscmPrimOne = 29,           // the flonum 1.0
    vscmPrimOr = 30,            // key of "||"
    vscmPrimPackage = 31,       // key of "package"
    vscmPrimBitAnd = 32,        // subr "bit_and"
    vscmPrimQuote = 33,         // key of "quote"
    vscmPrimReturn = 34,        // key of "return"
    vscmPrimReverseDot = 35,    // subr "reverse_dot"
    vscmPrimBitOr = 36,         // subr "bit_or"
    vscmPrimSequence = 37,      // key of "sequence"
    vscmPrimAssign = 38,        // key of "="
    vscmPrimSetValue = 39,      // subr "_setvalue"
    vscmPrimBitXor = 40,        // subr "bit_xor"
    vscmPrimTrue = 41,          // TRUE
    vscmPrimUnbound = 42,       // the unbound marker
    vscmPrimWhile = 43,         // key of "while"
    vscmPrimValue = 44,         // subr "_value"
    vscmPrimBitNot = 45,        // subr "bit_not"
    vscmPrimVector = 46,        // lsubr "vector"
    vscmPrimVectorRef = 47,     // subr "vector_ref"
    vscmPrimZero = 48,          // the flonum 0.0
    vscmPrimCatch = 49,         // key of "catch"
    vscmPrimCatchexc = 50,      // key of "catchexc"
    vscmPrimUnwind = 51,        // key of "unwind"
    vscmPrimIndexRef = 52,      // subr "index_ref"
    vscmPrimIndexSet = 53,      // subr "index_set"
    vscmPrimVectorSet = 54,     // subr "vector_set"
    // 55 to 57 are free.
    vscmPrimCount = 58
};

// What a slot holds.
enum vscmPrimKind {
    vscmPrimFree = 0,           // nothing
    vscmPrimShared,             // a shared value cell (TRUE, 0.0 ...)
    vscmPrimKey,                // the key cell of a special form
    vscmPrimBuiltin             // a native-function cell
};

// One row of the slot table.
typedef struct vscmPrimSlotRec {
    const char* name;           // the form's or builtin's name, the value's text
    int kind;                   // vscmPrimKind
} vscmPrimSlotRec;

// The slot table, vscmPrimCount rows.
extern const vscmPrimSlotRec vscmPrimSlots[vscmPrimCount];

extern vscmSexp vscmPrimV[vscmPrimCount];

// Stores a cell in its slot; a native-function or key cell must carry the
// slot's name (pre-condition failure otherwise).
void vscmPrimStore(int slot, vscmSexp cell);
// The slot of a cell, or -1.
int vscmPrimSlotOf(vscmSexp cell);

inline vscmSexp vscmTrue() {
    return vscmPrimV[vscmPrimTrue];
}
inline vscmSexp vscmFalse() {
    return vscmPrimV[vscmPrimFalse];
}
inline vscmSexp vscmBool(int flag) {
    return vscmPrimV[flag ? vscmPrimTrue : vscmPrimFalse];
}

// The typespecs of the type codes: vscmTypeMax records "nilVT" to "maxVT",
// each on the type base vscmTB, with the typespec cell (qxTypespecVT) that
// wraps it as its parameter word.
extern qxTypespec** vscmPrimTypes;

// The typespec cell of a type code.
vscmSexp vscmPrimTypeCell(int type);

// The typespec of an arbitrary script value; its datum is a cell.
extern qxTypespec vscmTS;
#define vscmVT (&vscmTS)
extern const struct qxTypeBase vscmTB;

/*
 * Start-up and shut-down of the cell layer.
 *
 * vscmCoreInit: the heaps (preferences "block_size" and "blocks"), the
 * static heap current and new cells static; the symbol table, TRUE, FALSE,
 * "nil", "iterate", the shared flonums; the type-code typespecs and their
 * global names; the package "kestrel"; the file-name table.
 * vscmMemEndStatic: new cells are no longer static, semispace 0 becomes the
 * current heap and the collector reads its tuning preferences.
 */
void vscmCoreInit();
void vscmMemEndStatic();

// The package "kestrel".
extern vscmSexp vscmKestrelPackageV;

void vscm_PrimTerminate();

// Builtins "typeof" and "istype".
vscmSexp vscmTypeof(vscmSexp x);
vscmSexp vscmIstype(vscmSexp x, vscmSexp t);
