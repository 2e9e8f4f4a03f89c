// vscmVector.h -- Kestrelang vectors: the accessors behind the index
// operator, the vector builtins, and lists or vectors as native arrays.
//
// A vector cell (type code 16) owns its element array of cell pointers
// (vscmVectorCons, vscmCell.h); the collector frees the array with the
// dead cell, so no two cells ever share one.  Vector indices run from 0 to
// the length - 1, with no counting from the end.

#pragma once

#include "vscmCell.h"

// The longest vector a builtin makes, in elements.
#define VSCM_VECTOR_MAX (1 << 24)

inline int vscmIsVector(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeVector;
}

/*
 * Element access.  The first argument must be a vector (4019).  The Ref
 * and Set forms take an integer value as index (4601) and raise 4103 on
 * it outside the vector; the IRef and ISet forms take a native int and
 * raise 4103 on the vector with the index as decimal text.  The stores
 * return the value stored.
 */
vscmSexp vscmVectorRef(vscmSexp v, vscmSexp index);
// Stores into vectors made so far (the evaluator's code is vectors too).
extern long vscm_VectorStoresV;
vscmSexp vscmVectorSet(vscmSexp v, vscmSexp index, vscmSexp value);
vscmSexp vscmVectorIRef(vscmSexp v, int index);
vscmSexp vscmVectorISet(vscmSexp v, int index, vscmSexp value);

// A new vector of the same length over a copy of the element array; 4001
// for a value that is not a vector.
vscmSexp vectorCopy(vscmSexp v);

/*
 * vscmVectorListToArray --
 *     A native array of n slots of size bytes, one per element of a list
 *     (counted by vscmIlength) or a vector: converter (context, element,
 *     slot address) fills slot i, in order.  The array is allocated with
 *     qxMemFlAlloc (tag "Vector Convertion Array") and belongs to the
 *     caller, who frees it with qxMemFlFree of n * size bytes.  Stores n
 *     through count.  Message 4020 for any other value, nil included;
 *     when a conversion fails the array is freed and the failure passes.
 */
typedef void (*vscmVectorConvertProc)(void* context, vscmSexp element, void* slot);
void* vscmVectorListToArray(vscmSexp value, int* count, vscmVectorConvertProc converter, void* context,
                            size_t size);

// The four conversions: managed copies of the elements' printed texts;
// the elements converted to qxIntVT as int or as long; to qxFloatVT.
char** vscmVectorListToStrings(vscmSexp value, int* count);
int* vscmVectorListToInts(vscmSexp value, int* count);
long* vscmVectorListToLongs(vscmSexp value, int* count);
double* vscmVectorListToDouble(vscmSexp value, int* count);

// Binds the vector builtins; "vector", "vector_ref" and "vector_set" also
// go to vscmPrimV.
void vscmVectorInit();
