// Pairs, lists and vectors: the builtins and their failures, circular
// lists, the native walks, vector copies that own their arrays, and
// lists and vectors as native arrays.

#include "vscmDataTestUtil.h"

#include "kestrelMsg.h"
#include "vscmList.h"
#include "vscmNum.h"
#include "vscmVector.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Passes the given elements to V and wraps the result with Q, giving the vector argument that the
// tables below take.
vscmSexp Vec(std::initializer_list<vscmSexp> values) {
    return Q(V(values));
}

// A list of n pairs whose last cdr is its first pair.
vscmSexp circular(int n) {
    // Builds a fresh proper list first and then closes it into a ring, so every pair of the result
    // lies on the cycle.
    vscmSexp list = nullptr;
    // Consing from n down to 1 gives (1 2 … n). For n = 3 the pairs hold 1, 2 and 3, in that
    // order.
    for (int i = n; i > 0; i--) list = vscmCons(N(i), list);
    vscmSexp last = list;
    while (last->b.sexp != nullptr) last = last->b.sexp;
    // The walk has stopped at the pair holding n. Its nil cdr now points back to the pair holding
    // 1, so circular(3) reads 1, 2, 3, 1, 2, … forever.
    last->b.sexp = list;
    return list;
}

}  // namespace

TEST_F(vscmData, PairsAndCompositions) {
    // Each row pairs a builder of a form with the text its result should print as. A text such as
    // E4005 stands where the form must fail. car and cdr answer nil on nil but fail on a number or
    // a string.
    vscmDataRun({
        {[] { return Op("cons", {N(1), N(2)}); }, "(1 . 2)"},
        {[] { return Op("car", {L({N(1), N(2)})}); }, "1"},
        {[] { return Op("car", {nullptr}); }, "nil"},
        {[] { return Op("car", {N(5)}); }, "E4005"},
        {[] { return Op("cdr", {L({N(1)})}); }, "nil"},
        {[] { return Op("cdr", {Str("x")}); }, "E4005"},
        {[] { return Op("cadr", {L({N(1)})}); }, "nil"},
        {[] { return Op("cadr", {vscmCons(N(1), N(2))}); }, "E4005"},
        {[] { return Op("caddr", {L({N(1), N(2), N(3)})}); }, "3"},
        {[] { return Op("cdar", {L({vscmCons(N(1), N(2))})}); }, "2"},
        {[] { return Op("cddddr", {L({N(1), N(2), N(3), N(4), N(5)})}); }, "(5)"},
        {[] { return Op("cadadr", {L({N(1), L({N(2), N(3)})})}); }, "3"},
        {[] { return Seq({Def("p", L({N(1), N(2)})), Op("set_car", {S("p"), N(9)})}); }, "9"},
        {[] { return Seq({Def("p", L({N(1), N(2)})), Op("set_cdr", {S("p"), N(9)}), S("p")}); }, "(1 . 9)"},
        {[] { return Op("set_car", {N(5), N(1)}); }, "E4005"},
        {[] { return Op("set_cdr", {nullptr, N(1)}); }, "E4005"},
        {[] { return Op("iscons", {L({N(1)})}); }, "TRUE"},
        {[] { return Op("ispair", {nullptr}); }, "FALSE"},
        {[] { return Op("null", {nullptr}); }, "TRUE"},
        {[] { return Op("null", {N(0)}); }, "FALSE"},
        {[] { return Op("islist", {nullptr}); }, "TRUE"},
        {[] { return Op("islist", {L({N(1), N(2)})}); }, "TRUE"},
        {[] { return Op("islist", {vscmCons(N(1), N(2))}); }, "FALSE"},
        {[] { return Op("islist", {N(5)}); }, "FALSE"},
        {[] { return Op("list", {N(1), Str("a")}); }, "(1 \"a\")"},
        {[] { return Op("list", {}); }, "nil"},
    });
    // The 28 compositions are all bound: each letter sequence applied right to left.
    const char* names[] = {"caar", "cadr", "cdar", "cddr", "caaar", "caadr", "cadar", "caddr", "cdaar", "cdadr",
                           "cddar", "cdddr", "caaaar", "caaadr", "caadar", "caaddr", "cadaar", "cadadr", "caddar",
                           "cadddr", "cdaaar", "cdaadr", "cdadar", "cdaddr", "cddaar", "cddadr", "cdddar", "cddddr"};
    // The loop checks each composition both by its type and by walking a tree built for it.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each name must be bound to a one-argument native, because it is called directly below.
        ASSERT_EQ(vscmTypeOf(F(name)), vscmTypeSubr1);
        // Through a tree of (x . y) at every level, the path names the leaf.
        std::string path(name + 1, strlen(name) - 2);
        vscmSexp tree = S("leaf");
        // The path is read left to right, so its last letter wraps outermost and is the first one
        // applied. For "ad": leaf becomes (leaf . nil), then (nil . (leaf . nil)). cdr then car of
        // that yields leaf.
        for (char c : path) tree = c == 'a' ? vscmCons(tree, nullptr) : vscmCons(nullptr, tree);
        // The native is called straight through its function pointer, and the result is compared
        // by identity with the symbol.
        EXPECT_EQ(vscmFnAs<vscmSubr1>(F(name))(tree), S("leaf"));
    }
}

TEST_F(vscmData, ListBuiltins) {
    // append drops the dotted tail of a non-last argument: (1 . 2) then (3) gives (1 3). A
    // non-list anywhere but last fails. assq skips elements that are not pairs. It and memq never
    // match a number, while assv and memv do. length counts strings and vectors and answers 0 for
    // numbers and symbols. list_ref accepts only indices from 0 to length − 1.
    vscmDataRun({
        {[] { return Op("append", {}); }, "nil"},
        {[] { return Op("append", {L({N(1), N(2)}), N(3)}); }, "(1 2 . 3)"},
        {[] { return Op("append", {nullptr, L({N(1)})}); }, "(1)"},
        {[] { return Op("append", {L({N(1)}), nullptr, L({N(2)}), L({N(3)})}); }, "(1 2 3)"},
        {[] { return Op("append", {vscmCons(N(1), N(2)), L({N(3)})}); }, "(1 3)"},
        {[] { return Op("append", {N(1), L({N(2)})}); }, "E4005"},
        {[] { return Op("append", {L({N(1)}), N(5), L({N(2)})}); }, "E4005"},
        {[] { return Op("assq", {Q(S("b")), L({vscmCons(S("a"), N(1)), N(5), vscmCons(S("b"), N(2))})}); }, "(b . 2)"},
        {[] { return Op("assq", {Q(S("x")), L({vscmCons(S("a"), N(1))})}); }, "FALSE"},
        {[] { return Op("assq", {N(2), L({vscmCons(N(2), S("b"))})}); }, "FALSE"},    // two cells of 2
        {[] { return Op("assv", {N(2), L({vscmCons(N(1), S("a")), vscmCons(N(2), S("b"))})}); }, "(2 . b)"},
        {[] { return Op("assoc", {Str("k"), L({vscmCons(Str("k"), N(1))})}); }, "(\"k\" . 1)"},
        {[] { return Op("assv", {Str("k"), L({vscmCons(Str("k"), N(1))})}); }, "FALSE"},
        {[] { return Op("assq", {Q(S("a")), N(5)}); }, "E4005"},
        {[] { return Op("assoc", {Q(S("a")), nullptr}); }, "FALSE"},
        {[] { return Op("memv", {N(2), L({N(1), N(2), N(3)})}); }, "(2 3)"},
        {[] { return Op("memq", {N(2), L({N(1), N(2), N(3)})}); }, "FALSE"},
        {[] { return Op("member", {L({N(1)}), L({N(0), L({N(1)})})}); }, "((1))"},
        {[] { return Op("memv", {N(9), vscmCons(N(1), N(2))}); }, "FALSE"},
        {[] { return Op("memq", {Q(S("a")), Str("a")}); }, "E4005"},
        {[] { return Op("copy_list", {L({N(1), N(2)})}); }, "(1 2)"},
        {[] { return Op("copy_list", {vscmCons(N(1), N(2))}); }, "(1 . 2)"},
        {[] { return Op("copy_list", {N(5)}); }, "5"},
        {[] { return Op("length", {L({N(1), N(2), N(3)})}); }, "3"},
        {[] { return Op("length", {nullptr}); }, "0"},
        {[] { return Op("length", {Str("abc")}); }, "3"},
        {[] { return Op("length", {Vec({N(1), N(2)})}); }, "2"},
        {[] { return Op("length", {N(5)}); }, "0"},
        {[] { return Op("length", {Q(S("sym"))}); }, "0"},
        {[] { return Op("length", {vscmCons(N(1), N(2))}); }, "E4005"},
        {[] { return Op("length", {Typed(qxIntVT, 4)}); }, "E4024"},
        {[] { return Op("list_ref", {L({N(1), N(2), N(3)}), N(1)}); }, "2"},
        {[] { return Op("list_ref", {L({N(1), N(2), N(3)}), N(3)}); }, "E4701"},
        {[] { return Op("list_ref", {L({N(1)}), N(-1)}); }, "E4701"},
        {[] { return Op("list_ref", {nullptr, N(0)}); }, "E4701"},
        {[] { return Op("list_ref", {N(5), N(0)}); }, "E4005"},
        {[] { return Op("list_ref", {L({N(1)}), Str("0")}); }, "E4601"},
        {[] { return Seq({Def("p", L({N(1), N(2)})), Op("list_set", {S("p"), N(1), N(9)}), S("p")}); }, "(1 9)"},
        {[] { return Op("list_set", {L({N(1)}), N(1), N(9)}); }, "E4701"},
        {[] { return V({K(vscmPrimIndexRef), L({N(1), N(2)}), N(1)}); }, "2"},
        {[] { return V({K(vscmPrimIndexSet), L({N(1), N(2)}), N(2), N(0)}); }, "E4701"},
        {[] { return Op("reverse", {L({N(1), N(2), N(3)})}); }, "(3 2 1)"},
        {[] { return Op("reverse", {nullptr}); }, "nil"},
        {[] { return Op("reverse", {vscmCons(N(1), N(2))}); }, "E4005"},
        {[] { return Op("reverse", {N(5)}); }, "E4005"},
        {[] { return Op("reverse_destructive", {L({N(1), N(2), N(3)})}); }, "(3 2 1)"},
        {[] { return Op("reverse_dot", {L({N(1), N(2)}), L({N(3)})}); }, "(2 1 3)"},
        // The pairs of the first list are relinked: its first pair now ends the result.
        {[] { return Seq({Def("p", L({N(1), N(2)})), Def("r", Op("reverse_dot", {S("p"), L({N(3)})})),
                          Op("list", {S("p"), S("r")})}); },
         "((1 3) (2 1 3))"},
        {[] { return V({K(vscmPrimReverseDot), nullptr, N(7)}); }, "7"},
    });
    // "append" shares its last argument.
    vscmGcVar last(L({N(3)}));
    // An lsubr takes all its arguments as one list, so the two lists are passed inside L.
    vscmSexp joined = vscmFnAs<vscmLsubr>(F("append"))(L({L({N(1)}), last.v}));
    // The cdr of the single copied pair is the last argument itself, not a copy of it.
    EXPECT_EQ(joined->b.sexp, last.v);
    // The primitive table holds the very natives bound to these names.
    EXPECT_EQ(vscmPrimV[vscmPrimList], F("list"));
    EXPECT_EQ(vscmPrimV[vscmPrimReverseDot], F("reverse_dot"));
}

TEST_F(vscmData, CircularLists) {
    vscmGcVar ring(circular(3));
    // Counting stops where the two walkers meet: a finite, even count.
    int n = vscmIlength(ring.v);
    EXPECT_GT(n, 0);
    EXPECT_EQ(n % 2, 0);
    // The length builtin answers with the same count as vscmIlength.
    EXPECT_EQ(Num(vscmFnAs<vscmSubr1>(F("length"))(ring.v)), n);
    // vscmIsList answers 1 for the ring.
    EXPECT_EQ(vscmIsList(ring.v), 1);
    // Builders refuse it; searches come round and answer FALSE.
    EXPECT_EQ(vscmTestErr([&] { vscmReverse(ring.v); }), KESTREL_NOT_PAIR);
    EXPECT_EQ(vscmTestErr([&] { vscmReverseDestructive(ring.v); }), KESTREL_NOT_PAIR);
    EXPECT_EQ(vscmTestErr([&] { vscmCopyList(ring.v); }), KESTREL_NOT_PAIR);
    EXPECT_EQ(vscmTestErr([&] { vscmFnAs<vscmLsubr>(F("append"))(L({ring.v, L({N(1)})})); }), KESTREL_NOT_PAIR);
    EXPECT_EQ(vscmFnAs<vscmSubr2>(F("memv"))(N(9), ring.v), vscmFalse());
    EXPECT_EQ(vscmFnAs<vscmSubr2>(F("assq"))(N(9), ring.v), vscmFalse());
    // memv finds 3 on the ring and returns the tail that starts at it.
    EXPECT_EQ(Num(vscmFnAs<vscmSubr2>(F("memv"))(N(3), ring.v)->a.sexp), 3);
    // Equality ends too: a circular list equals only itself.
    vscmGcVar twin(circular(3));
    EXPECT_EQ(vscmEqual(ring.v, ring.v), vscmTrue());
    EXPECT_EQ(vscmEqual(ring.v, twin.v), vscmFalse());
    // The finite list (1 2 3 1 2) matches the ring's first five elements but still compares
    // unequal.
    EXPECT_EQ(vscmEqual(vscmTestList({1, 2, 3, 1, 2}), ring.v), vscmFalse());
    // Two fresh lists holding the same ring are equal, because the rings inside them are one
    // object.
    EXPECT_EQ(vscmEqual(L({ring.v}), L({ring.v})), vscmTrue());
    // Indexing goes round.
    EXPECT_EQ(Num(vscmListIRef(ring.v, 100)), 2);
    // A list whose cycle starts later, and one of a single pair.
    vscmGcVar lasso(vscmCons(N(0), vscmCons(N(0), ring.v)));
    EXPECT_EQ(vscmFnAs<vscmSubr2>(F("memq"))(S("x"), lasso.v), vscmFalse());
    EXPECT_EQ(vscmTestErr([&] { vscmReverse(lasso.v); }), KESTREL_NOT_PAIR);
    // A ring of one pair, whose cdr is that pair itself.
    vscmGcVar one(circular(1));
    EXPECT_EQ(vscmTestErr([&] { vscmCopyList(one.v); }), KESTREL_NOT_PAIR);
    EXPECT_EQ(vscmFnAs<vscmSubr2>(F("member"))(Str("x"), one.v), vscmFalse());
}

namespace {

// Records, in order, every element handed to visit. The test clears it first.
std::vector<double> visited;

// Returns 0 once the element equals stopAt, which ends the walk; otherwise it returns 1 and the
// walk goes on.
int visit(vscmSexp element, qxWord stopAt) {
    visited.push_back(Num(element));
    return Num(element) != double(stopAt);
}

}  // namespace

TEST_F(vscmData, NativeWalks) {
    visited.clear();
    // A walk names the cell that is not a pair: cadr of (1 . 2) names 2.
    vscmEvalFailure f = vscmEvalCatch([] { vscmFnAs<vscmSubr1>(F("cadr"))(vscmCons(N(1), N(2))); });
    EXPECT_EQ(f.number, KESTREL_NOT_PAIR);
    // The failure text begins with the printed cell that is not a pair.
    EXPECT_EQ(f.text.rfind("2 ", 0), 0u);
    // With stopAt 0 no element matches, so all of 1, 2 and 3 are visited and the walk answers 1.
    EXPECT_EQ(vscmListVectIter(vscmTestList({1, 2, 3}), visit, 0), 1);
    // The vector holds 4, 5 and 6. The walk stops at 5 and answers 0, so 6 is never visited.
    EXPECT_EQ(vscmListVectIter(vscmVectorCons(3, vscmTestList({4, 5, 6}), 1), visit, 5), 0);
    EXPECT_EQ(visited, (std::vector<double>{1, 2, 3, 4, 5}));
    // nil and a number are not sequences at all. A dotted pair fails instead at its non-pair tail.
    EXPECT_EQ(vscmTestErr([] { vscmListVectIter(nullptr, visit, 0); }), KESTREL_NOT_SEQUENCE);
    EXPECT_EQ(vscmTestErr([] { vscmListVectIter(N(1), visit, 0); }), KESTREL_NOT_SEQUENCE);
    EXPECT_EQ(vscmTestErr([] { vscmListVectIter(vscmCons(N(1), N(2)), visit, 0); }), KESTREL_NOT_PAIR);
    vscmSexp alist = L({vscmCons(S("a"), N(1)), vscmCons(S("b"), N(2))});
    EXPECT_EQ(Num(vscmAssq(S("b"), alist)->b.sexp), 2);
    EXPECT_EQ(vscmAssq(S("c"), alist), vscmFalse());
    // The match uses vscmEqual, so a fresh (b . 2) finds the second entry and the tail from there
    // is returned.
    EXPECT_EQ(vscmMemberIf(alist, vscmEqual, vscmCons(S("b"), N(2))), alist->b.sexp);
    // A non-list comes back unchanged, and a list comes back reversed.
    EXPECT_EQ(Num(vscmMaybeReverse(N(4))), 4);
    EXPECT_EQ(vscmTestValues(vscmMaybeReverse(vscmTestList({1, 2}))), (std::vector<double>{2, 1}));
    // Replaces element 1, the pair (b . 2), and returns the stored value 7.
    EXPECT_EQ(Num(vscmListISet(alist, 1, N(7))), 7);
    EXPECT_EQ(Num(vscmListIRef(alist, 1)), 7);
}

TEST_F(vscmData, Vectors) {
    // vector_ref and vector_set reject negative indices and indices at or past the length. A list
    // passed where a vector is expected fails with E4019. make_vector refuses a negative size or a
    // huge one such as 1e12 before allocating. A missing or non-numeric size fails with E4601.
    vscmDataRun({
        {[] { return Op("vector", {}); }, "[]"},
        {[] { return Op("vector", {N(1), Str("a")}); }, "[1 \"a\"]"},
        {[] { return Op("vector_length", {Op("vector", {})}); }, "0"},
        {[] { return Op("vector_length", {Vec({N(1), N(2), N(3)})}); }, "3"},
        {[] { return Op("vector_length", {L({N(1)})}); }, "E4001"},
        {[] { return Op("vector_ref", {Vec({N(1), N(2), N(3)}), N(1)}); }, "2"},
        {[] { return Op("vector_ref", {Vec({N(1), N(2), N(3)}), N(3)}); }, "E4103"},
        {[] { return Op("vector_ref", {Vec({N(1), N(2), N(3)}), N(-1)}); }, "E4103"},   // no counting from the end
        {[] { return Op("vector_ref", {Vec({N(1)}), Typed(qxIntVT, 0)}); }, "1"},
        {[] { return Op("vector_ref", {Vec({N(1)}), Str("0")}); }, "E4601"},
        {[] { return Op("vector_ref", {L({N(1)}), N(0)}); }, "E4019"},
        {[] { return Seq({Def("v", Op("vector", {N(1), N(2)})), Op("vector_set", {S("v"), N(0), N(9)})}); }, "9"},
        {[] { return Seq({Def("v", Op("vector", {N(1), N(2)})), Op("vector_set", {S("v"), N(1), N(9)}), S("v")}); },
         "[1 9]"},
        {[] { return Op("vector_set", {Vec({N(1)}), N(1), N(9)}); }, "E4103"},
        {[] { return Op("vector_set", {nullptr, N(0), N(9)}); }, "E4019"},
        {[] { return Op("make_vector", {N(2), N(7)}); }, "[7 7]"},
        {[] { return Op("make_vector", {N(2)}); }, "[nil nil]"},
        {[] { return Op("make_vector", {N(2), N(7), N(8)}); }, "[nil nil]"},
        {[] { return Op("make_vector", {N(0)}); }, "[]"},
        {[] { return Op("make_vector", {N(-1)}); }, "E4104"},
        {[] { return Op("make_vector", {N(1e12)}); }, "E4104"},        // no gigantic allocation
        {[] { return Op("make_vector", {Str("2")}); }, "E4601"},
        {[] { return Op("make_vector", {}); }, "E4601"},
        {[] { return Op("isvector", {Vec({})}); }, "TRUE"},
        {[] { return Op("isvector", {L({N(1)})}); }, "FALSE"},
        {[] { return V({K(vscmPrimIndexRef), Vec({N(1), N(2)}), N(2)}); }, "E4103"},
        {[] { return Seq({Def("v", Op("vector", {N(1)})), V({K(vscmPrimIndexSet), S("v"), N(0), N(5)}), S("v")}); },
         "[5]"},
    });
    EXPECT_EQ(vscmPrimV[vscmPrimVector], F("vector"));
    EXPECT_EQ(vscmPrimV[vscmPrimVectorRef], F("vector_ref"));
    EXPECT_EQ(vscmPrimV[vscmPrimVectorSet], F("vector_set"));
    // Given three slots and a two-element list, the vector is padded with nil.
    EXPECT_EQ(Show(vscmVectorCons(3, vscmTestList({1, 2}), 1)), "[1 2 nil]");
    // The native-index forms name the vector and the index as text.
    vscmGcVar v(vscmVectorCons(2, N(4), 0));
    // The current file name and line number are set here so that the failure below carries them as
    // its location.
    vscmFilenameV = vscmMemStoreFilename("vec.ks");
    vscmLineNumberV = 7;
    vscmSexp located = vscmVectorCons(1, nullptr, 0);
    vscmEvalFailure f = vscmEvalCatch([&] { vscmVectorIRef(located, 3); });
    EXPECT_EQ(f.number, KESTREL_VECTOR_INDEX);
    EXPECT_EQ(f.location, "vec.ks, line 7");
    // The failure text includes the out-of-range index 3.
    EXPECT_NE(f.text.find("3"), std::string::npos);
    EXPECT_EQ(vscmTestErr([] { vscmVectorISet(N(1), 0, nullptr); }), KESTREL_NOT_VECTOR);
    // vscmVectorISet returns the value it stored.
    EXPECT_EQ(Num(vscmVectorISet(v.v, 1, N(8))), 8);
    EXPECT_EQ(Num(vscmVectorIRef(v.v, 1)), 8);
}

TEST_F(vscmData, VectorCopiesOwnTheirArrays) {
    vscmGcVar v(vscmVectorCons(3, vscmTestList({1, 2, 3}), 1));
    vscmGcVar copy(vectorCopy(v.v));
    // The copy gets its own element array.
    EXPECT_NE(vscmVectorElems(copy.v), vscmVectorElems(v.v));
    // Writing into the copy therefore leaves the original untouched.
    vscmVectorISet(copy.v, 0, N(9));
    EXPECT_EQ(Show(v.v), "[1 2 3]");
    EXPECT_EQ(Show(copy.v), "[9 2 3]");
    EXPECT_EQ(Show(vectorCopy(vscmVectorCons(0, nullptr, 0))), "[]");
    // Copying a list fails with KESTREL_NOT_VECTOR_LENGTH.
    EXPECT_EQ(vscmTestErr([] { vectorCopy(L({N(1)})); }), KESTREL_NOT_VECTOR_LENGTH);
    // Both cells die and their storage is reused: each frees its own array
    // once (a shared array would be freed twice).
    v = nullptr;
    copy = nullptr;
    vscmGc(0);
    // Allocating 2000 pairs after the collection brings the freed cells back into use before
    // memory is purged.
    for (int i = 0; i < 2000; i++) vscmCons(nullptr, nullptr);
    vscmPurgeMemory();
}

TEST_F(vscmData, ListsAndVectorsAsNativeArrays) {
    // n starts at −1, so the check below shows that the conversion wrote the count.
    int n = -1;
    // The element 2.7 becomes 2, and -3 stays -3.
    int* ints = vscmVectorListToInts(vscmVectorCons(3, vscmTestList({1, 2.7, -3}), 1), &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], -3);
    // The caller owns the array and frees it with the size n × sizeof(int).
    qxMemFlFree(ints, size_t(n) * sizeof(int));
    // A typed integer and a plain number are both accepted.
    long* longs = vscmVectorListToLongs(L({Typed(qxIntVT, 40), N(2)}), &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(longs[0], 40);
    qxMemFlFree(longs, size_t(n) * sizeof(long));
    double* doubles = vscmVectorListToDouble(vscmTestList({1.5, 2}), &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(doubles[0], 1.5);
    EXPECT_EQ(doubles[1], 2.0);
    qxMemFlFree(doubles, size_t(n) * sizeof(double));
    char** texts = vscmVectorListToStrings(L({N(1), S("sym")}), &n);
    ASSERT_EQ(n, 2);
    // The number prints as 1, and the symbol as its bare name.
    EXPECT_STREQ(texts[0], "1");
    EXPECT_STREQ(texts[1], "sym");
    // Each string is freed first, then the array that held them.
    for (int i = 0; i < n; i++) qxStrFree(texts[i]);
    qxMemFlFree(texts, size_t(n) * sizeof(char*));
    // The whole printed form, however long.
    std::string wide(600, 'w');
    texts = vscmVectorListToStrings(L({Str(wide.c_str())}), &n);
    // A string element keeps its quotes, and all 600 characters are kept.
    EXPECT_EQ(texts[0], "\"" + wide + "\"");
    qxStrFree(texts[0]);
    qxMemFlFree(texts, sizeof(char*));
    EXPECT_EQ(vscmTestErr([&] { vscmVectorListToInts(nullptr, &n); }), KESTREL_NOT_SEQUENCE);
    EXPECT_EQ(vscmTestErr([&] { vscmVectorListToInts(N(1), &n); }), KESTREL_NOT_SEQUENCE);
    // A dotted list fails at its tail with KESTREL_NOT_PAIR rather than KESTREL_NOT_SEQUENCE.
    EXPECT_EQ(vscmTestErr([&] { vscmVectorListToInts(vscmCons(N(1), N(2)), &n); }), KESTREL_NOT_PAIR);
    // A conversion failing part way frees the array (the leak check sees it).
    EXPECT_NE(vscmTestErr([&] { vscmVectorListToInts(L({N(1), Str("x")}), &n); }), 0);
}
