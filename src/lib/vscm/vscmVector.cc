// vscmVector.cc -- vector access, the vector builtins, and conversion of
// lists and vectors to native arrays.

#include "vscmVector.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmPrint.h"

#include "qxCvt.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <cstring>

/*
 * ----------------------------------------------------------------------
 * Access
 * ----------------------------------------------------------------------
 */

static inline void needVector(vscmSexp v) {
    if (vscmTypeOf(v) != vscmTypeVector) vscm_ErrValue(v, KESTREL_NOT_VECTOR);
}

// The slot of an index value: 4601, then 4103 on the value outside.
static vscmSexp* slotOf(vscmSexp v, vscmSexp index) {
    needVector(v);
    int i = vscmSexpToInt(index);
    if (i < 0 || i >= vscmVectorLength(v)) vscm_ErrValue(index, KESTREL_VECTOR_INDEX);
    return &vscmVectorElems(v)[i];
}

// The slot of a native index: 4103 on the vector outside.
static vscmSexp* slotAt(vscmSexp v, int index) {
    needVector(v);
    if (index < 0 || index >= vscmVectorLength(v)) vscmErr(v, KESTREL_VECTOR_INDEX, qxCvtIntStr(index));
    return &vscmVectorElems(v)[index];
}

vscmSexp vscmVectorRef(vscmSexp v, vscmSexp index) {
    return *slotOf(v, index);
}

long vscm_VectorStoresV;

vscmSexp vscmVectorSet(vscmSexp v, vscmSexp index, vscmSexp value) {
    *slotOf(v, index) = value;
    vscm_VectorStoresV++;
    return value;
}

vscmSexp vscmVectorIRef(vscmSexp v, int index) {
    return *slotAt(v, index);
}

vscmSexp vscmVectorISet(vscmSexp v, int index, vscmSexp value) {
    *slotAt(v, index) = value;
    vscm_VectorStoresV++;
    return value;
}

/*
 * vectorCopy --
 *     A second vector of the same elements; it has an element array of its
 *     own, since each vector cell frees its array when it dies.
 */
vscmSexp vectorCopy(vscmSexp v) {
    if (vscmTypeOf(v) != vscmTypeVector) vscm_ErrValue(v, KESTREL_NOT_VECTOR_LENGTH);
    int n = vscmVectorLength(v);
    vscmSexp copy = vscmVectorCons(n, nullptr, 0);
    if (n > 0) memcpy(vscmVectorElems(copy), vscmVectorElems(v), size_t(n) * sizeof(vscmSexp));
    return copy;
}

/*
 * ----------------------------------------------------------------------
 * Builtins
 * ----------------------------------------------------------------------
 */

// "vector" (x ...): a vector of the arguments.
static vscmSexp vecVector(vscmSexp args) {
    return vscmVectorCons(vscmIlength(args), args, 1);
}

/*
 * vecMake --
 *     "make_vector" (n [, fill]): n elements, each the fill when exactly
 *     two arguments are given, else nil.
 * Side effects:
 *     4601 for n no integer value, 4104 for n below 0 or beyond
 *     VSCM_VECTOR_MAX.
 */
static vscmSexp vecMake(vscmSexp args) {
    vscmSexp count = vscmTypeOf(args) == vscmTypeCons ? args->a.sexp : nullptr;
    int n = vscmSexpToInt(count);
    if (n < 0 || n > VSCM_VECTOR_MAX) vscm_ErrValue(count, KESTREL_VECTOR_COUNT);
    vscmSexp fill = nullptr;
    if (vscmIlength(args) == 2) fill = args->b.sexp->a.sexp;
    return vscmVectorCons(n, fill, 0);
}

static vscmSexp vecLength(vscmSexp v) {
    if (vscmTypeOf(v) != vscmTypeVector) vscm_ErrValue(v, KESTREL_NOT_VECTOR_LENGTH);
    return vscmFlocons(vscmVectorLength(v));
}

static vscmSexp vecIsVector(vscmSexp x) {
    return vscmBool(vscmIsVector(x));
}

/*
 * vscmVectorInit --
 *     Binds the vector builtins, "vector", "vector_ref" and "vector_set"
 *     also in their slots of vscmPrimV.
 */
void vscmVectorInit() {
    vscmPrimStore(vscmPrimVector, vscmInitSubr("vector", vscmTypeLsubr, vscmFnOf(vecVector)));
    vscmPrimStore(vscmPrimVectorRef, vscmInitSubr("vector_ref", vscmTypeSubr2, vscmFnOf(vscmVectorRef)));
    vscmPrimStore(vscmPrimVectorSet, vscmInitSubr("vector_set", vscmTypeSubr3, vscmFnOf(vscmVectorSet)));
    vscmInitSubr("make_vector", vscmTypeLsubr, vscmFnOf(vecMake));
    vscmInitSubr("vector_length", vscmTypeSubr1, vscmFnOf(vecLength));
    vscmInitSubr("isvector", vscmTypeSubr1, vscmFnOf(vecIsVector));
}

/*
 * ----------------------------------------------------------------------
 * Native arrays
 * ----------------------------------------------------------------------
 */

void* vscmVectorListToArray(vscmSexp value, int* count, vscmVectorConvertProc converter, void* context,
                            size_t size) {
    int type = vscmTypeOf(value);
    if (type != vscmTypeCons && type != vscmTypeVector) vscm_ErrValue(value, KESTREL_NOT_SEQUENCE);
    int n = type == vscmTypeVector ? vscmVectorLength(value) : vscmIlength(value);
    size_t bytes = size_t(n) * size;
    char* array = static_cast<char*>(qxMemFlAlloc(bytes, "Vector Convertion Array"));
    vscm_GcHold hold;
    qxExTry(qxExAll, [&] {
        vscmSexp p = value;
        for (int i = 0; i < n; i++) {
            vscmSexp element;
            if (type == vscmTypeVector) {
                element = vscmVectorElems(value)[i];
            } else {
                element = vscmCar(p);
                p = vscmCdr(p);
            }
            converter(context, element, array + size_t(i) * size);
        }
    }, [&] {
        qxMemFlFree(array, bytes);
        qxExThrow(qxExTagV, qxExErrV);
    });
    *count = n;
    return array;
}

static void toString(void*, vscmSexp element, void* slot) {
    *static_cast<char**>(slot) = qxStrCpy(vscmSexpToString(element));
}

static void toInt(void*, vscmSexp element, void* slot) {
    *static_cast<int*>(slot) = int(vscmSexpToTypespecData(qxIntVT, element));
}

static void toLong(void*, vscmSexp element, void* slot) {
    *static_cast<long*>(slot) = long(vscmSexpToTypespecData(qxIntVT, element));
}

static void toDouble(void*, vscmSexp element, void* slot) {
    double* boxed = reinterpret_cast<double*>(vscmSexpToTypespecData(qxFloatVT, element));
    *static_cast<double*>(slot) = *boxed;
    qxTypeFreeDouble(boxed);
}

char** vscmVectorListToStrings(vscmSexp value, int* count) {
    return static_cast<char**>(vscmVectorListToArray(value, count, toString, nullptr, sizeof(char*)));
}

int* vscmVectorListToInts(vscmSexp value, int* count) {
    return static_cast<int*>(vscmVectorListToArray(value, count, toInt, nullptr, sizeof(int)));
}

long* vscmVectorListToLongs(vscmSexp value, int* count) {
    return static_cast<long*>(vscmVectorListToArray(value, count, toLong, nullptr, sizeof(long)));
}

double* vscmVectorListToDouble(vscmSexp value, int* count) {
    return static_cast<double*>(vscmVectorListToArray(value, count, toDouble, nullptr, sizeof(double)));
}
