// vscmCell.h -- Kestrelang value cells: the cell record, the type codes,
// the interned source-file names and the cell constructors.
//
// Every Kestrelang value is a pointer to a cell (vscmSexp) or the null
// pointer, which is nil.  A cell holds an 8-bit collector state, an 8-bit
// type code, the 16-bit source line and the 32-bit index of its source file
// name, then two data words A and B that each hold a cell pointer, a
// pointer-sized integer, a native pointer, a function pointer or a double:
//
//     code  type            word A                  word B
//      1    consVT          car                     cdr
//      2    flonumVT        the double              (0)
//      3    symbolVT        name (not owned)        global value
//      4-8  subr_0VT..4     name (static)           native function of 0-4 values
//      9    lsubrVT         name                    native function of the value list
//     11    special_formVT  name                    native function (&form, &env)
//     12    closureVT       environment             (parameters . body)
//     13    callbackVT      name                    callback record
//     14    typespecVT      typespec (retained)     datum: the typed value word (owned)
//     15    complexVT       real (flonum)           imaginary (flonum)
//     16    vectorVT        element array (owned)   element count
//     17    tableVT         hash table (owned)      -
//     18    fsubrVT         name                    native function (form, env)
//     19    addressVT       pair or symbol holding the location
//     20    boolVT          TRUE and FALSE: symbols in every other respect
//
// Cells are carved from the blocks of the collected heaps (vscmHeap.h); the
// copying collector (vscmGc.h) moves live cells, so native code that keeps
// a cell across anything that can collect registers it as a root.

#pragma once

#include "qxlib.h"

#include <cstddef>
#include <cstdint>

typedef struct qxTypespec qxTypespec;
typedef struct qxSymTable qxSymTable;
struct vscmCallbackRec;

// Type codes.
enum {
    vscmTypeNil = 0,
    vscmTypeCons = 1,
    vscmTypeFlonum = 2,
    vscmTypeSymbol = 3,
    vscmTypeSubr0 = 4,
    vscmTypeSubr1 = 5,
    vscmTypeSubr2 = 6,
    vscmTypeSubr3 = 7,
    vscmTypeSubr4 = 8,
    vscmTypeLsubr = 9,
    vscmTypeFixnum = 10,        // never made
    vscmTypeSpecialForm = 11,
    vscmTypeClosure = 12,
    vscmTypeCallback = 13,
    vscmTypeTypespec = 14,
    vscmTypeComplex = 15,
    vscmTypeVector = 16,
    vscmTypeTable = 17,
    vscmTypeFsubr = 18,
    vscmTypeAddress = 19,
    vscmTypeBool = 20,
    vscmTypeMax = 21            // count of codes; no cell has it
};

// Collector states of a cell.
enum {
    vscmGcCollected = 0,        // cell of a collected heap, live or dead
    vscmGcForwarded = 1,        // copied; word A holds the copy
    vscmGcStatic = 2,           // static: never moved, never freed by a collection
    vscmGcTenured = 3,          // survived a collection inside an evaluation: moved
                                // again only by a full collection (vscmGc.h)
    vscmGcRemembered = 4        // tenured, and given a cell since the last collection
};

typedef struct vscmCell* vscmSexp;

// Native functions of the procedure cells; a cell stores any of them as vscmFn.
typedef void (*vscmFn)();
typedef vscmSexp (*vscmSubr0)();
typedef vscmSexp (*vscmSubr1)(vscmSexp);
typedef vscmSexp (*vscmSubr2)(vscmSexp, vscmSexp);
typedef vscmSexp (*vscmSubr3)(vscmSexp, vscmSexp, vscmSexp);
typedef vscmSexp (*vscmSubr4)(vscmSexp, vscmSexp, vscmSexp, vscmSexp);
typedef vscmSexp (*vscmLsubr)(vscmSexp args);
typedef int (*vscmSpecialForm)(vscmSexp* form, vscmSexp* env);   // nonzero: go on with *form
typedef vscmSexp (*vscmFsubr)(vscmSexp form, vscmSexp env);

// A data word of a cell.
typedef union vscmWord {
    vscmSexp sexp;              // a cell
    qxWord word;                // an integer or a typed value word
    void* ptr;                  // native data
    const char* name;           // a name
    vscmFn fn;                  // a native function
    double num;                 // a flonum's value
} vscmWord;

typedef struct vscmCell {
    uint8_t gc;                 // vscmGc* state
    uint8_t type;               // type code
    uint16_t line;              // source line, 0 for none
    uint32_t file;              // index of the source file name, 0 for none
    vscmWord a;
    vscmWord b;
} vscmCell;

// State files, the heaps' block arithmetic and "gc_status" depend on it.
static_assert(sizeof(vscmCell) == 24, "a cell is 8 bytes of header and two 8-byte words");

// Index of an interned source file name; 0 is none.
typedef uint32_t vscmFileId;

// The file name and line stamped on every new cell.
extern vscmFileId vscmFilenameV;
extern int vscmLineNumberV;

// The line stamped on a new cell: the current line, within 16 bits.
inline uint16_t vscm_CellLine() {
    int line = vscmLineNumberV;
    return static_cast<uint16_t>(line < 0 ? 0 : line > 0xFFFF ? 0xFFFF : line);
}

// The collector state of new cells of non-static types: vscmGcCollected
// while running, vscmGcStatic while start-up or purify fills the static heap.
extern int vscmInitialGcStateV;

// The type code of a value; nil is type 0 and is never dereferenced.
inline int vscmTypeOf(vscmSexp x) {
    return x == nullptr ? 0 : int(x->type);
}

// True for the types whose cells always live in the static heap: symbols
// and native-procedure cells.
inline bool vscmIsStaticType(int type) {
    return ((1u << vscmTypeSymbol | 0x3Fu << vscmTypeSubr0 | 1u << vscmTypeSpecialForm |
             1u << vscmTypeCallback | 1u << vscmTypeFsubr) >> type) & 1u;
}

// True for the types whose cells own native data that finalisation releases.
inline bool vscmOwnsData(int type) {
    return ((1u << vscmTypeTypespec | 1u << vscmTypeVector | 1u << vscmTypeTable) >> type) & 1u;
}

// A native function seen as the generic function word of a cell.
template <class Fn>
inline vscmFn vscmFnOf(Fn fn) {
    return reinterpret_cast<vscmFn>(fn);
}

// The native function of a procedure cell seen as its calling convention.
template <class Fn>
inline Fn vscmFnAs(vscmSexp cell) {
    return reinterpret_cast<Fn>(cell->b.fn);
}

/*
 * The write barrier.  A collection inside an evaluation may copy only the
 * young cells, and it finds those that old cells hold through the old
 * cells written since the last collection: code that stores a cell into
 * word A or B of a cell that may have lived through a collection (any
 * cell not made since the last call that can evaluate) calls
 * vscm_GcWrite on the cell written to.  Symbols and other static cells
 * need not (every collection scans them), nor do vectors, tables and
 * typespec cells holding cells (a collection scans all old ones).
 */
void vscm_GcRemember(vscmSexp cell);
inline void vscm_GcWrite(vscmSexp cell) {
    if (__builtin_expect(cell->gc == vscmGcTenured, 0)) vscm_GcRemember(cell);
}

/*
 * Construction.  vscmMakeSexp finalises the old contents of the storage it
 * reuses (vscmMemCleanSexp) and stamps type, line and file; the words are
 * the caller's to fill.
 */
vscmSexp vscmMakeSexp(int type);
vscmSexp vscmCons(vscmSexp car, vscmSexp cdr);
vscmSexp vscmFlocons(double value);
vscmSexp vscmSymcons(const char* name, vscmSexp value);
vscmSexp vscmSubrcons(const char* name, int type, vscmFn fn);
vscmSexp vscmSpecialcons(const char* name, vscmSpecialForm fn);
vscmSexp vscmInitSubr(const char* name, int type, vscmFn fn);
vscmSexp vscmClosure(vscmSexp env, vscmSexp code);
vscmSexp vscmEvalMakeAddress(vscmSexp holder);
vscmSexp vscmSymTableCons();
vscmSexp vscmSymTableCopy(vscmSexp table);
vscmSexp vscmVectorCons(int count, vscmSexp value, int fromList);
vscmSexp vscmCallbackCons(const char* name, const vscmCallbackRec* record);
vscmSexp vscmTypespecCopy(vscmSexp cell);

// A typespec cell of ts (retained) holding datum, which the cell now owns.
vscmSexp vscm_TypespecMake(qxTypespec* ts, qxWord datum);
// The same, the datum owning the given bytes outside the cell blocks
// (they count toward the next collection; vscm_TypespecMake counts a
// string's text itself).
vscmSexp vscm_TypespecMakeSized(qxTypespec* ts, qxWord datum, size_t bytes);

// Finalisation of a cell's native data.
void vscmMemCleanSexp(vscmSexp cell);
void vscmTypespecFree(vscmSexp cell);

// Element arrays of vector cells.
inline vscmSexp* vscmVectorElems(vscmSexp v) {
    return static_cast<vscmSexp*>(v->a.ptr);
}
inline int vscmVectorLength(vscmSexp v) {
    return static_cast<int>(v->b.word);
}

// The hash table of a table cell.
inline qxSymTable* vscmTableOf(vscmSexp t) {
    return static_cast<qxSymTable*>(t->a.ptr);
}

/*
 * Interned source file names.
 */
vscmFileId vscmMemStoreFilename(const char* name);
const char* vscmFilenameText(vscmFileId id);   // null for 0 or an unknown index
void vscm_FilenameTableInit();
void vscm_FilenameTableDestroy();

// The source file name of a cell, or null.
inline const char* vscmSexpFilename(vscmSexp x) {
    return x == nullptr ? nullptr : vscmFilenameText(x->file);
}
