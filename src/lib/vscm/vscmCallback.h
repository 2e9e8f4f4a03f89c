// vscmCallback.h -- the binding layer between Kestrelang values and native
// data: native functions registered from tables of callback records,
// typespec cells that wrap native values, conversion of script values to
// typespecs, and calls of script procedures with native arguments.
//
// A module publishes its functions as one static table of rows:
//
//     static void fnScale(qxWord* args) {     // args: one word per argument
//         qxTypeReturnDataV = args[0] * args[1];
//     }
//     static const vscmCallbackRec rows[] = {
//         {fnScale, "scale", qxIntVT, 2, {qxIntVT, qxIntVT}},
//     };
//     for (auto& row : rows) vscmRegisterCallback(package, &row);
//
// The function finds its arguments converted to the row's typespecs and
// leaves its result in qxTypeReturnDataV.  A native object of a
// pointer-like typespec has exactly one wrapper cell at a time (the
// pointer table); a module that frees such an object first calls
// vscmTypespecDestroy, which turns the wrapper into "<Deleted NAME>".

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

// Arguments a callback record can declare.
#define VSCM_CALLBACK_MAX_ARGS 8

// The native function of a callback: the address of the argument words.
typedef void (*vscmCallbackProc)(qxWord* args);

// One row of a module's table of native functions.
typedef struct vscmCallbackRec {
    vscmCallbackProc fn;
    const char* name;                               // script name, static
    qxTypespec* result;                             // qxVoidVT: no result
    int32_t nargs;                                  // 0 to 8
    qxTypespec* args[VSCM_CALLBACK_MAX_ARGS];       // the first nargs are used
} vscmCallbackRec;

/*
 * Registration and cells.
 */
vscmSexp vscmRegisterCallback(vscmSexp package, const vscmCallbackRec* record);
vscmSexp vscmRegOverloadCallback(const vscmCallbackRec* record);
vscmSexp vscmRegisterVariable(const char* name, qxTypespec* ts, qxWord* value, vscmSexp package);
vscmSexp vscmRegisterVariableAlloc(const char* name, qxTypespec* ts, qxWord* value,
                                   vscmSexp package);
vscmSexp vscmTypespecCons(qxTypespec* ts, qxWord* value);
vscmSexp vscmTypespecConsCopy(qxTypespec* ts, qxWord* value);
void vscmTypespecDestroy(void* pointer, qxTypespec* ts);

/*
 * Queries and accessors.
 */
int vscmNargs(vscmSexp proc);
vscmSexp vscmCheckNargs(vscmSexp proc, int count);
int vscmIsFunction(vscmSexp x);
int vscmIsCallback(vscmSexp x);
const vscmCallbackRec* vscmGetCallback(vscmSexp x);
int vscmIsTypespec(vscmSexp x);
int vscmIsTsType(vscmSexp x, qxTypespec* ts);
int vscmIsTbType(vscmSexp x, const qxTypeBase* base);
qxTypespec* vscmGetTypespec(vscmSexp x, qxWord* datum);
const qxTypeBase* vscmGetTypebase(vscmSexp x, qxWord* datum);
qxWord vscmOptArg(vscmSexp x, qxTypespec* ts);
qxWord vscmOptArgTb(vscmSexp x, const qxTypeBase* base);
int vscmSexpToInt(vscmSexp x);
uint32_t vscmSexpToULong(vscmSexp x);
double vscmSexpToDouble(vscmSexp x);
void vscmSexpToTypespec(qxTypespec* ts, vscmSexp x);
qxWord vscmSexpToTypespecData(qxTypespec* ts, vscmSexp x);
qxWord vscmSexpToTypespec2(qxTypespec* ts, vscmSexp x);

/*
 * Calls.
 */
vscmSexp vscmRunCallback(const vscmCallbackRec* record, vscmSexp args);
// The same on an array of n values.
vscmSexp vscm_RunCallbackValues(const vscmCallbackRec* record, int n, const vscmSexp* values);
void vscm_CallCallback(const vscmCallbackRec* record, qxTypespec* want, int n,
                       qxTypespec* const* types, const qxWord* words);
int vscmFuncall(vscmSexp proc, vscmSexp env, qxTypespec* want, int n, qxTypespec* const* types,
                const qxWord* words);
int vscmFuncall1(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1);
int vscmFuncall2(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1,
                 qxTypespec* t2, qxWord* v2);
int vscmFuncall3(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1,
                 qxTypespec* t2, qxWord* v2, qxTypespec* t3, qxWord* v3);
int vscmFuncall4(vscmSexp proc, vscmSexp env, qxTypespec* want, qxTypespec* t1, qxWord* v1,
                 qxTypespec* t2, qxWord* v2, qxTypespec* t3, qxWord* v3, qxTypespec* t4,
                 qxWord* v4);

/*
 * Method tables.  A native caller that calls the same names in one
 * environment many times (a facility's operations) keeps their bindings
 * in a table of its own: a binding is found once and found again only
 * after a definition has been made somewhere (vscm_EnvBindingsV), and its
 * value is read at each call, so an assignment to the name counts at once.
 * The names, environments and bindings kept are collector roots.
 */
typedef struct vscmMethods vscmMethods;
vscmMethods* vscmMethodsCreate();
void vscmMethodsDestroy(vscmMethods* methods);
// Whether the value found for a name counts as the method (else the
// call answers 0 as for an unbound name).
typedef bool (*vscmMethodAccept)(vscmSexp symbol, vscmSexp value);
// vscmFuncall of the procedure bound to symbol in env, found through the
// table; a closure's argument count is checked once while it stays bound.
int vscmMethodCall(vscmMethods* methods, vscmSexp symbol, vscmSexp env, vscmMethodAccept accept,
                   qxTypespec* want, int n, qxTypespec* const* types, const qxWord* words);

// The converter from vscmVT to a registered typespec (qxTypeAddConverter):
// vscmSexpToTypespec with the target and the cell in the value word.
void vscmSexpConverter(qxTypespec* from, qxTypespec* to, qxWord* value);
// Notes that vscmSexpConverter is the converter registered to "to", so
// that native calls apply it directly.
void vscm_NoteSexpConverter(const qxTypespec* to);

/*
 * The pointer table, for the cell layer and the collector.
 */
// True for typespecs whose values are native objects the script does not
// own: the type base qxPointerNoAllocTB, or any kind-2 type base that
// neither frees nor copies.  (Asked of every typespec cell finalised.)
inline bool vscmIsPointerLike(const qxTypespec* ts) {
    const qxTypeBase* base = ts != nullptr ? ts->base : nullptr;
    if (base == nullptr) return false;
    if (base == &qxPointerNoAllocTB) return true;
    return base->kind == qxTypeKindOwned && base->copyValue == qxTypeReturnArg &&
           qxTypeIsDummyFree(base->freeValue);
}
// A typespec cell moved from one cell to another (collector, copy).
void vscm_TypespecMoved(vscmSexp from, vscmSexp to);
// A typespec cell being finalised: drops the entry that maps to it.
void vscm_TypespecForget(vscmSexp cell);
// Empties the table (interpreter shut-down).
void vscm_PointerTableClear();
