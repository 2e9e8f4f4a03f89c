// vscmList.h -- pairs and lists: the native list primitives and the list
// builtins.
//
// A proper list is a chain of pairs ending in nil.  A walk that meets a
// cell that is neither a pair nor nil where a pair belongs raises message
// 4005 with the cell's printed form, located at it.  Truth values are the
// shared TRUE and FALSE; "not found" is FALSE, not nil.
//
// The walks that build or search (copying, reversing, appending, the
// association and member searches) notice a circular list instead of
// running forever: the builders raise 4005 on it, the searches answer
// FALSE.  Counting (vscmIlength, "length") stops where its two walkers
// meet, so a circular list has a finite length.

#pragma once

#include "vscmCell.h"

#include "qxlib.h"

vscmSexp vscmCar(vscmSexp x);
vscmSexp vscmCdr(vscmSexp x);
vscmSexp vscmSetcar(vscmSexp pair, vscmSexp value);
vscmSexp vscmSetcdr(vscmSexp pair, vscmSexp value);

inline int vscmIsPair(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons;
}
inline int vscmIsCons(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons;
}
int vscmIsList(vscmSexp x);

int vscmIlength(vscmSexp list);
vscmSexp vscmReverse(vscmSexp list);
vscmSexp vscmReverseDestructive(vscmSexp list);
vscmSexp vscmMaybeReverse(vscmSexp x);
vscmSexp vscmCopyList(vscmSexp x);
vscmSexp vscmAssq(vscmSexp key, vscmSexp alist);
vscmSexp vscmListIRef(vscmSexp list, int index);
vscmSexp vscmListISet(vscmSexp list, int index, vscmSexp value);

/*
 * Searches with a predicate answering TRUE or FALSE for (element or entry
 * car, argument): vscmEq, vscmEqv and vscmEqual fit.  The association
 * search skips elements that are not pairs.
 * Results:
 *     The entry (association) or the sublist (member) found, else FALSE.
 */
typedef vscmSexp (*vscmListPredProc)(vscmSexp x, vscmSexp argument);
vscmSexp vscmAssocIf(vscmSexp alist, vscmListPredProc pred, vscmSexp argument);
vscmSexp vscmMemberIf(vscmSexp list, vscmListPredProc pred, vscmSexp argument);

/*
 * vscmListVectIter --
 *     Calls fn (element, argument) for each element of a non-empty list or
 *     of a vector, in order, until a call answers 0.  Collections are held
 *     off meanwhile.
 * Results:
 *     0 when a call answered 0, else 1.
 * Side effects:
 *     4005 for an improper list, 4020 for any other value, nil included.
 */
typedef int (*vscmListIterProc)(vscmSexp element, qxWord argument);
int vscmListVectIter(vscmSexp x, vscmListIterProc fn, qxWord argument);

/*
 * vscm_CycleCheck --
 *     A walk one pair per step notices a circular list by a second walker
 *     that advances every other step: on a cycle the first comes round to
 *     it.  met is called with each pair the walk reaches after the first.
 */
struct vscm_CycleCheck {
    vscmSexp slow;
    bool odd;
    explicit vscm_CycleCheck(vscmSexp list) : slow(list), odd(false) {}
    bool met(vscmSexp p) {
        if (odd) slow = slow->b.sexp;
        odd = !odd;
        return p == slow;
    }
};

// Binds the list builtins; "list" and "reverse_dot" also go to vscmPrimV.
void vscmListInit();
