// vscmList.cc -- the native list primitives and the list builtins.

#include "vscmList.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmStr.h"

#include "qxEx.h"
#include "qxType.h"

#include <cstring>
#include <vector>

static inline bool isPair(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons;
}

[[noreturn]] static void notPair(vscmSexp x) {
    vscm_ErrValue(x, KESTREL_NOT_PAIR);
}

// The last pair of the chain of pairs that starts at a pair; 4005 on the
// list when the chain is circular.
static vscmSexp lastPair(vscmSexp list) {
    vscm_CycleCheck cycle(list);
    vscmSexp p = list;
    while (isPair(p->b.sexp)) {
        p = p->b.sexp;
        if (cycle.met(p)) notPair(list);
    }
    return p;
}

// Checks a proper list: nil, or a chain of pairs ending in nil; 4005 on
// the improper tail, or on the list when it is circular.
static void properList(vscmSexp list) {
    if (list == nullptr) return;
    if (!isPair(list)) notPair(list);
    vscmSexp tail = lastPair(list)->b.sexp;
    if (tail != nullptr) notPair(tail);
}

/*
 * ----------------------------------------------------------------------
 * Pairs
 * ----------------------------------------------------------------------
 */

vscmSexp vscmCar(vscmSexp x) {
    if (isPair(x)) return x->a.sexp;
    if (x != nullptr) notPair(x);
    return nullptr;
}

vscmSexp vscmCdr(vscmSexp x) {
    if (isPair(x)) return x->b.sexp;
    if (x != nullptr) notPair(x);
    return nullptr;
}

vscmSexp vscmSetcar(vscmSexp pair, vscmSexp value) {
    if (!isPair(pair)) notPair(pair);
    vscm_GcWrite(pair);
    pair->a.sexp = value;
    vscm_EnvBindingsChanged();
    return value;
}

vscmSexp vscmSetcdr(vscmSexp pair, vscmSexp value) {
    if (!isPair(pair)) notPair(pair);
    vscm_GcWrite(pair);
    pair->b.sexp = value;
    vscm_EnvBindingsChanged();
    return value;
}

/*
 * ----------------------------------------------------------------------
 * Walks
 * ----------------------------------------------------------------------
 */

/*
 * countPairs --
 *     Counts a list with a walker two pairs per step and one a pair per
 *     step; where the first lands on the second (a circular list) the
 *     count reached is the answer.
 * Results:
 *     The count, or -1 with the cell that ended the list in *bad when it
 *     is neither a pair nor nil.
 */
static int countPairs(vscmSexp list, vscmSexp* bad) {
    int n = 0;
    vscmSexp fast = list, slow = list;
    for (;;) {
        for (int step = 0; step < 2; step++) {
            if (fast == nullptr) return n;
            if (!isPair(fast)) {
                *bad = fast;
                return -1;
            }
            fast = fast->b.sexp;
            n++;
        }
        slow = slow->b.sexp;
        if (fast == slow) return n;
    }
}

/*
 * vscmIlength --
 *     The number of elements of a list (a finite count for a circular one).
 * Side effects:
 *     4005 on a cell ending the list that is neither a pair nor nil.
 */
int vscmIlength(vscmSexp list) {
    vscmSexp bad = nullptr;
    int n = countPairs(list, &bad);
    if (n < 0) notPair(bad);
    return n;
}

// 1 for nil and for a list that vscmIlength counts without failing.
int vscmIsList(vscmSexp x) {
    vscmSexp bad;
    return x == nullptr || (isPair(x) && countPairs(x, &bad) >= 0);
}

// A new list of the elements in reverse order; 4005 for an improper list.
vscmSexp vscmReverse(vscmSexp list) {
    properList(list);
    vscmSexp r = nullptr;
    for (vscmSexp p = list; p != nullptr; p = p->b.sexp) r = vscmCons(p->a.sexp, r);
    return r;
}

// Relinks the pairs of a proper list in reverse order in front of tail.
static vscmSexp relink(vscmSexp list, vscmSexp tail) {
    properList(list);
    vscmSexp r = tail;
    while (list != nullptr) {
        vscmSexp next = list->b.sexp;
        vscm_GcWrite(list);
        list->b.sexp = r;
        r = list;
        list = next;
    }
    return r;
}

vscmSexp vscmReverseDestructive(vscmSexp list) {
    return relink(list, nullptr);
}

vscmSexp vscmMaybeReverse(vscmSexp x) {
    return isPair(x) ? vscmReverseDestructive(x) : x;
}

// "reverse_dot" (list, tail).
static vscmSexp listReverseDot(vscmSexp list, vscmSexp tail) {
    return relink(list, tail);
}

/*
 * vscmCopyList --
 *     A copy of a chain of pairs, the cars shared and an improper tail
 *     kept; any other value is returned as it is.
 * Side effects:
 *     4005 for a circular list.
 */
vscmSexp vscmCopyList(vscmSexp x) {
    if (!isPair(x)) return x;
    lastPair(x);
    vscmSexp head = vscmCons(x->a.sexp, nullptr);
    vscmSexp tail = head;
    vscmSexp p = x->b.sexp;
    for (; isPair(p); p = p->b.sexp) {
        vscmSexp cell = vscmCons(p->a.sexp, nullptr);
        tail->b.sexp = cell;
        tail = cell;
    }
    tail->b.sexp = p;
    return head;
}

/*
 * vscmAssocIf, vscmMemberIf --
 *     The association and member searches; a circular list ends the
 *     search when it comes round.  Collections are held off, for the
 *     predicate may run an overload written in the script.
 */
vscmSexp vscmAssocIf(vscmSexp alist, vscmListPredProc pred, vscmSexp argument) {
    vscm_GcHold hold;
    vscm_CycleCheck cycle(alist);
    for (vscmSexp p = alist; isPair(p);) {
        vscmSexp entry = p->a.sexp;
        if (isPair(entry) && pred(entry->a.sexp, argument) == vscmTrue()) return entry;
        p = p->b.sexp;
        if (isPair(p) && cycle.met(p)) break;
    }
    return vscmFalse();
}

vscmSexp vscmMemberIf(vscmSexp list, vscmListPredProc pred, vscmSexp argument) {
    vscm_GcHold hold;
    vscm_CycleCheck cycle(list);
    for (vscmSexp p = list; isPair(p);) {
        if (pred(p->a.sexp, argument) == vscmTrue()) return p;
        p = p->b.sexp;
        if (isPair(p) && cycle.met(p)) break;
    }
    return vscmFalse();
}

vscmSexp vscmAssq(vscmSexp key, vscmSexp alist) {
    return vscmAssocIf(alist, vscmEq, key);
}

// The pair at an index; 4701 (the list, the index) below 0 or past the end.
static vscmSexp pairAt(vscmSexp list, int index) {
    vscmSexp p = list;
    for (int i = 0; i < index && isPair(p); i++) p = p->b.sexp;
    if (index < 0 || !isPair(p)) {
        vscmErr(list, KESTREL_LIST_INDEX, vscm_Text(list), index);
    }
    return p;
}

vscmSexp vscmListIRef(vscmSexp list, int index) {
    return pairAt(list, index)->a.sexp;
}

vscmSexp vscmListISet(vscmSexp list, int index, vscmSexp value) {
    vscmSexp pair = pairAt(list, index);
    vscm_GcWrite(pair);
    pair->a.sexp = value;
    return value;
}

/*
 * vscmListVectIter --
 *     Calls fn (element, argument) for each element of a non-empty list or
 *     of a vector, in order, until a call answers 0.  A list is counted
 *     first (4005 for an improper one); the walk stops early should the
 *     calls shorten it.
 */
int vscmListVectIter(vscmSexp x, vscmListIterProc fn, qxWord argument) {
    int type = vscmTypeOf(x);
    if (type == vscmTypeVector) {
        vscm_GcHold hold;
        for (int i = 0; i < vscmVectorLength(x); i++) {
            if (fn(vscmVectorElems(x)[i], argument) == 0) return 0;
        }
        return 1;
    }
    if (type != vscmTypeCons) vscm_ErrValue(x, KESTREL_NOT_SEQUENCE);
    int n = vscmIlength(x);
    vscm_GcHold hold;
    vscmSexp p = x;
    for (int i = 0; i < n && isPair(p); i++, p = p->b.sexp) {
        if (fn(p->a.sexp, argument) == 0) return 0;
    }
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Builtins
 * ----------------------------------------------------------------------
 */

// c[ad]{2,4}r: the letters applied from right to left.
template <size_t N>
struct CxrName {
    char s[N];
    constexpr CxrName(const char (&name)[N]) {
        for (size_t i = 0; i < N; i++) s[i] = name[i];
    }
};

template <CxrName Name>
static vscmSexp cxr(vscmSexp x) {
    for (size_t i = sizeof(Name.s) - 3; i >= 1; i--) x = Name.s[i] == 'a' ? vscmCar(x) : vscmCdr(x);
    return x;
}

// "append" (x ...): the earlier arguments copied and linked, the last one
// shared; nil arguments skipped; 4005 on an earlier one that is no list.
static vscmSexp listAppend(vscmSexp args) {
    std::vector<vscmSexp> a;
    for (vscmSexp p = args; isPair(p); p = p->b.sexp) a.push_back(p->a.sexp);
    if (a.empty()) return nullptr;
    for (size_t i = 0; i + 1 < a.size(); i++) {
        if (a[i] != nullptr && !isPair(a[i])) notPair(a[i]);
        if (a[i] != nullptr) lastPair(a[i]);
    }
    vscmSexp result = a.back();
    for (size_t i = a.size() - 1; i-- > 0;) {
        if (a[i] == nullptr) continue;
        vscmSexp copy = vscmCopyList(a[i]);
        lastPair(copy)->b.sexp = result;
        result = copy;
    }
    return result;
}

// The list argument of the association and member builtins: nil or a pair.
static inline vscmSexp listArg(vscmSexp list) {
    if (vscmTypeOf(list) >= vscmTypeFlonum) notPair(list);
    return list;
}

static vscmSexp listAssv(vscmSexp key, vscmSexp alist) {
    return vscmAssocIf(listArg(alist), vscmEqv, key);
}

static vscmSexp listAssoc(vscmSexp key, vscmSexp alist) {
    return vscmAssocIf(listArg(alist), vscmEqual, key);
}

static vscmSexp listAssq(vscmSexp key, vscmSexp alist) {
    return vscmAssocIf(listArg(alist), vscmEq, key);
}

static vscmSexp listMemq(vscmSexp key, vscmSexp list) {
    return vscmMemberIf(listArg(list), vscmEq, key);
}

static vscmSexp listMemv(vscmSexp key, vscmSexp list) {
    return vscmMemberIf(listArg(list), vscmEqv, key);
}

static vscmSexp listMember(vscmSexp key, vscmSexp list) {
    return vscmMemberIf(listArg(list), vscmEqual, key);
}

static vscmSexp listIsPair(vscmSexp x) {
    return vscmBool(isPair(x));
}

static vscmSexp listIsList(vscmSexp x) {
    return vscmBool(vscmIsList(x));
}

static vscmSexp listNull(vscmSexp x) {
    return vscmBool(x == nullptr);
}

static vscmSexp listList(vscmSexp args) {
    return args;
}

/*
 * listLength --
 *     "length": the elements of a list, the length of a vector, the bytes
 *     of a string, the entries of a string array; 0 for other values.
 * Side effects:
 *     4005 for an improper list; 4024 for another typespec cell.
 */
static vscmSexp listLength(vscmSexp x) {
    switch (vscmTypeOf(x)) {
    case vscmTypeNil:
    case vscmTypeCons: return vscmFlocons(vscmIlength(x));
    case vscmTypeVector: return vscmFlocons(vscmVectorLength(x));
    case vscmTypeTypespec: {
        const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
        if (ts->base == &qxStringTB) {
            const char* text = vscmStrText(x);
            return vscmFlocons(text == nullptr ? 0.0 : double(strlen(text)));
        }
        if (ts == qxStrArrayVT) {
            char** entries = reinterpret_cast<char**>(x->b.word);
            int n = 0;
            while (entries != nullptr && entries[n] != nullptr) n++;
            return vscmFlocons(n);
        }
        vscm_ErrValue(x, KESTREL_NO_LENGTH);
    }
    default: return vscmFlocons(0.0);
    }
}

static vscmSexp listRef(vscmSexp list, vscmSexp index) {
    return vscmListIRef(listArg(list), vscmSexpToInt(index));
}

static vscmSexp listSet(vscmSexp list, vscmSexp index, vscmSexp value) {
    return vscmListISet(listArg(list), vscmSexpToInt(index), value);
}

#define CXR(name) {name, vscmTypeSubr1, vscmFnOf(cxr<name>)}

/*
 * vscmListInit --
 *     Binds the list builtins; the cells of "list" and "reverse_dot" go to
 *     their slots of vscmPrimV as well.
 */
void vscmListInit() {
    static const struct {
        const char* name;
        int type;
        vscmFn fn;
    } builtins[] = {
        {"cons", vscmTypeSubr2, vscmFnOf(vscmCons)},
        {"car", vscmTypeSubr1, vscmFnOf(vscmCar)},
        {"cdr", vscmTypeSubr1, vscmFnOf(vscmCdr)},
        CXR("caar"), CXR("cadr"), CXR("cdar"), CXR("cddr"),
        CXR("caaar"), CXR("caadr"), CXR("cadar"), CXR("caddr"),
        CXR("cdaar"), CXR("cdadr"), CXR("cddar"), CXR("cdddr"),
        CXR("caaaar"), CXR("caaadr"), CXR("caadar"), CXR("caaddr"),
        CXR("cadaar"), CXR("cadadr"), CXR("caddar"), CXR("cadddr"),
        CXR("cdaaar"), CXR("cdaadr"), CXR("cdadar"), CXR("cdaddr"),
        CXR("cddaar"), CXR("cddadr"), CXR("cdddar"), CXR("cddddr"),
        {"append", vscmTypeLsubr, vscmFnOf(listAppend)},
        {"assq", vscmTypeSubr2, vscmFnOf(listAssq)},
        {"assv", vscmTypeSubr2, vscmFnOf(listAssv)},
        {"assoc", vscmTypeSubr2, vscmFnOf(listAssoc)},
        {"copy_list", vscmTypeSubr1, vscmFnOf(vscmCopyList)},
        {"iscons", vscmTypeSubr1, vscmFnOf(listIsPair)},
        {"ispair", vscmTypeSubr1, vscmFnOf(listIsPair)},
        {"islist", vscmTypeSubr1, vscmFnOf(listIsList)},
        {"length", vscmTypeSubr1, vscmFnOf(listLength)},
        {"list_ref", vscmTypeSubr2, vscmFnOf(listRef)},
        {"list_set", vscmTypeSubr3, vscmFnOf(listSet)},
        {"memq", vscmTypeSubr2, vscmFnOf(listMemq)},
        {"memv", vscmTypeSubr2, vscmFnOf(listMemv)},
        {"member", vscmTypeSubr2, vscmFnOf(listMember)},
        {"null", vscmTypeSubr1, vscmFnOf(listNull)},
        {"reverse", vscmTypeSubr1, vscmFnOf(vscmReverse)},
        {"reverse_destructive", vscmTypeSubr1, vscmFnOf(vscmReverseDestructive)},
        {"set_car", vscmTypeSubr2, vscmFnOf(vscmSetcar)},
        {"set_cdr", vscmTypeSubr2, vscmFnOf(vscmSetcdr)},
    };
    for (const auto& b : builtins) vscmInitSubr(b.name, b.type, b.fn);
    vscmPrimStore(vscmPrimList, vscmInitSubr("list", vscmTypeLsubr, vscmFnOf(listList)));
    vscmPrimStore(vscmPrimReverseDot, vscmInitSubr("reverse_dot", vscmTypeSubr2, vscmFnOf(listReverseDot)));
}
