// vscmLibUtil.h -- script bindings of the foundation library's utilities:
// sorting with a script comparison, wildcard matching, the environment,
// the file and path library, time conversion, and the exception tags and
// throws of the package "qxEx" (the error objects of the package "qxErr"
// are in vscmLibErr.h).
//
// A script procedure that a library routine calls back (a path loop, an
// error walk) runs inside the routine's callback; a failure it raises is
// held there and thrown on once the routine has returned, so that no
// library routine is unwound half-way:
//
//     static int perPath(const char* path, qxWord arg) {
//         return vscm_LibHold(pending, [&] { ... call the procedure ... });
//     }
//     vsLoop2(spec, kind, perPath, arg);
//     vscm_LibRethrow(pending);

#pragma once

#include "vscmCell.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxType.h"

// Start-up: the attribute variables, the global functions, and the
// packages "qxErr" and "qxEx".  Needs the registered types (vscmLibInit
// registers vsAttrVT first).
void vscmQxlibInit();

/*
 * Module-internal: shared by the library bindings.
 */

// A failure held inside a library routine's callback.
typedef struct vscmLibPending {
    long tag;
    qxErr* error;
    int held;
} vscmLibPending;

/*
 * vscm_LibHold --
 *     Runs fn; an exception it raises is taken into pending instead.
 * Results:
 *     1 when fn returned, 0 when an exception is now held (the callback
 *     then asks its routine to stop).
 */
template <class Fn>
int vscm_LibHold(vscmLibPending* pending, Fn&& fn) {
    if (pending->held) return 0;
    qxExTry(qxExAll, fn, [&] {
        pending->tag = qxExTagV;
        pending->error = qxExErrV;
        pending->held = 1;
        qxExErrV = nullptr;
    });
    return !pending->held;
}

// Throws a held exception on; nothing when none is held.
void vscm_LibRethrow(vscmLibPending* pending);

// Calls a script procedure (or a native one) with one string; the result
// is dropped.
void vscm_LibCallString(vscmSexp proc, const char* text);

// The object word of a native argument; 4202 ("nil", the typespec's name)
// for a null word, which a typed literal of a type without a text form
// leaves.
qxWord vscm_LibObject(qxWord word, qxTypespec* ts);

// TRUE or FALSE as a callback's vscmVT result.
inline void vscm_LibAnswer(int flag) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmBool(flag));
}

// A script value as a callback's vscmVT result.
inline void vscm_LibReturn(vscmSexp value) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(value);
}
