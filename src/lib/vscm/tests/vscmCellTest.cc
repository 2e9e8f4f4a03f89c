// Value cells, type codes, shared cells, constructors and file names.

#include "vscmTestUtil.h"

#include "vscmEnv.h"
#include "vscmMsg.h"

#include "qxErr.h"
#include "qxSym.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// Identity function, so calling through the stored subr pointer gives back its argument and shows
// the pointer came through unchanged.
vscmSexp dummySubr(vscmSexp x) {
    return x;
}

// Does nothing; only its address matters, as the handler stored in a special-form cell.
int dummyForm(vscmSexp*, vscmSexp*) {
    return 0;
}

// A typespec cell of qxTypespecVT holding a reference to ts.
vscmSexp typeCell(qxTypespec* ts) {
    // The typespec pointer rides in the cell's word slot, which is where TypeCodeTypespecs reads
    // it back through b.word.
    return vscm_TypespecMake(qxTypespecVT, reinterpret_cast<qxWord>(qxTypeTSCopy(ts)));
}

}  // namespace

TEST_F(vscm, CellLayoutAndNil) {
    EXPECT_EQ(sizeof(vscmCell), 24u);
    EXPECT_EQ(vscmTypeOf(nullptr), vscmTypeNil);
    vscmSexp pair = vscmCons(nullptr, nullptr);
    EXPECT_EQ(vscmTypeOf(pair), vscmTypeCons);
    // A fresh cons carries the mark vscmGcCollected, unlike the static cells checked in the next
    // test.
    EXPECT_EQ(pair->gc, vscmGcCollected);
    EXPECT_TRUE(vscmSexpIsValid(pair));
    // Nil has type code nil, yet vscmSexpIsValid still rejects it.
    EXPECT_FALSE(vscmSexpIsValid(nullptr));
    // "typeof" (nil) is the "nilVT" typespec cell, which the name is bound to.
    vscmSexp nilType = vscmTypeof(nullptr);
    ASSERT_EQ(vscmTypeOf(nilType), vscmTypeTypespec);
    EXPECT_EQ(nilType, vscmSymbolValue(vscmStringToSymbol("nilVT")));
    // The typespec pointer is kept in b.word, so it is cast back through void* to read its name.
    EXPECT_STREQ(static_cast<qxTypespec*>(reinterpret_cast<void*>(nilType->b.word))->name, "nilVT");
}

// Each constructor in the table puts its cell in the static heap with mark vscmGcStatic, while a
// cons goes in the current heap and not the static one.
TEST_F(vscm, StaticTypesLiveInTheStaticHeap) {
    struct {
        vscmSexp cell;
        int type;
    } cases[] = {
        {vscmSymcons("s", nullptr), vscmTypeSymbol},
        {vscmSubrcons("f", vscmTypeSubr1, vscmFnOf(dummySubr)), vscmTypeSubr1},
        {vscmSubrcons("l", vscmTypeLsubr, vscmFnOf(dummySubr)), vscmTypeLsubr},
        {vscmSubrcons("q", vscmTypeFsubr, vscmFnOf(dummySubr)), vscmTypeFsubr},
        {vscmCallbackCons("cb", nullptr), vscmTypeCallback},
    };
    for (auto& c : cases) {
        EXPECT_EQ(vscmTypeOf(c.cell), c.type);
        EXPECT_EQ(c.cell->gc, vscmGcStatic);
        EXPECT_TRUE(vscmSexpInHeap(vscmStaticHeapV, c.cell));
    }
    vscmSexp pair = vscmCons(nullptr, nullptr);
    EXPECT_TRUE(vscmSexpInHeap(vscmCurrentHeapV, pair));
    EXPECT_FALSE(vscmSexpInHeap(vscmStaticHeapV, pair));
}

TEST_F(vscm, Constructors) {
    vscmSexp env = vscmCons(nullptr, nullptr);
    vscmSexp code = vscmCons(nullptr, nullptr);
    vscmSexp closure = vscmClosure(env, code);
    EXPECT_EQ(vscmTypeOf(closure), vscmTypeClosure);
    // A closure keeps its environment in a and its code in b.
    EXPECT_EQ(closure->a.sexp, env);
    EXPECT_EQ(closure->b.sexp, code);

    vscmSexp address = vscmEvalMakeAddress(code);
    EXPECT_EQ(vscmTypeOf(address), vscmTypeAddress);
    EXPECT_EQ(address->a.sexp, code);

    vscmSexp table = vscmSymTableCons();
    EXPECT_EQ(vscmTypeOf(table), vscmTypeTable);
    vscmSexp copy = vscmSymTableCopy(table);
    // The copy shares the original's hash table instead of duplicating it.
    EXPECT_EQ(vscmTableOf(copy), vscmTableOf(table));
    copy->type = vscmTypeNil;   // one owner of the hash table

    vscmSexp symbol = vscmSymcons("plain", code);
    // A symbol built by vscmSymcons has line and file zero, its name in a and its value in b.
    EXPECT_EQ(symbol->line, 0);
    EXPECT_EQ(symbol->file, 0u);
    EXPECT_STREQ(symbol->a.name, "plain");
    EXPECT_EQ(symbol->b.sexp, code);

    // vscmInitSubr and vscmSpecialcons bind the interned name globally.
    vscmSexp subr = vscmInitSubr("test_subr", vscmTypeSubr1, vscmFnOf(dummySubr));
    EXPECT_EQ(vscmSymbolValue(vscmStringToSymbol("test_subr")), subr);
    // Calling through the stored pointer returns code, as dummySubr does, so the right function
    // was kept.
    EXPECT_EQ(vscmFnAs<vscmSubr1>(subr)(code), code);
    vscmSexp form = vscmSpecialcons("test_form", dummyForm);
    EXPECT_EQ(vscmTypeOf(form), vscmTypeSpecialForm);
    EXPECT_EQ(vscmSymbolValue(vscmStringToSymbol("test_form")), form);
}

// vscmVectorCons fills from the list's elements when fromList is 1, and repeats value count times
// when it is 0.
TEST_F(vscm, Vectors) {
    vscmSexp list = vscmTestList({5, 6});
    struct {
        int count;
        vscmSexp value;
        int fromList;
        std::vector<double> want;   // -1 for nil
    } cases[] = {
        {3, list, 1, {5, 6, -1}},   // a short list leaves nil
        {1, list, 1, {5}},
        {2, list->a.sexp, 0, {5, 5}},
        {0, list, 1, {}},
        {-4, list, 0, {}},          // a negative count makes an empty vector
    };
    for (auto& c : cases) {
        vscmSexp v = vscmVectorCons(c.count, c.value, c.fromList);
        ASSERT_EQ(vscmTypeOf(v), vscmTypeVector);
        ASSERT_EQ(vscmVectorLength(v), int(c.want.size()));
        for (size_t i = 0; i < c.want.size(); i++) {
            vscmSexp e = vscmVectorElems(v)[i];
            // Nil elements read as -1, matching the marker in want.
            EXPECT_EQ(e ? e->a.num : -1, c.want[i]) << "element " << i;
        }
    }
}

// The flonums 0.0, -0.0 and 1.0 come back as the shared static cells in vscmPrimV, while other
// values get a new cell on each call.
TEST_F(vscm, SharedFlonums) {
    EXPECT_EQ(vscmFlocons(0.0), vscmPrimV[vscmPrimZero]);
    // -0.0 compares equal to 0.0, so it maps to the same zero cell.
    EXPECT_EQ(vscmFlocons(-0.0), vscmPrimV[vscmPrimZero]);
    EXPECT_EQ(vscmFlocons(1.0), vscmPrimV[vscmPrimOne]);
    EXPECT_EQ(vscmPrimV[vscmPrimZero]->gc, vscmGcStatic);
    EXPECT_EQ(vscmPrimV[vscmPrimOne]->a.num, 1.0);
    vscmSexp two = vscmFlocons(2.0);
    // 2.0 is not shared, so two calls give two distinct cells.
    EXPECT_NE(two, vscmFlocons(2.0));
    EXPECT_EQ(two->a.num, 2.0);
}

TEST_F(vscm, TrueFalseAndNil) {
    for (vscmSexp b : {vscmTrue(), vscmFalse()}) {
        EXPECT_EQ(vscmTypeOf(b), vscmTypeBool);
        EXPECT_EQ(vscmSymbolValue(b), b);               // bound to itself
        EXPECT_EQ(b->gc, vscmGcStatic);
    }
    // The booleans are interned under the upper-case names TRUE and FALSE.
    EXPECT_EQ(vscmStringToSymbol("TRUE"), vscmTrue());
    EXPECT_EQ(vscmStringToSymbol("FALSE"), vscmFalse());
    EXPECT_STREQ(vscmSymbolToString(vscmTrue()), "TRUE");
    vscmSexp nilSymbol = vscmStringToSymbol("nil");
    // The nil symbol's value is nullptr, yet it counts as bound, since vscmIsUnbound is false.
    EXPECT_EQ(vscmSymbolValue(nilSymbol), nullptr);
    EXPECT_FALSE(vscmIsUnbound(nilSymbol));
    EXPECT_EQ(vscmPrimV[vscmPrimIterate], vscmStringToSymbol("iterate"));
    // The unbound marker is a cons whose car is the **unbound-marker** symbol and whose cdr is
    // nil.
    vscmSexp marker = vscmUnboundMarker();
    ASSERT_EQ(vscmTypeOf(marker), vscmTypeCons);
    EXPECT_EQ(marker->a.sexp, vscmStringToSymbol("**unbound-marker**"));
    EXPECT_EQ(marker->b.sexp, nullptr);
}

// The slots are a file format: pin every row.
TEST(vscmPrim, SlotTableIsFrozen) {
    // Expected name for each slot, by index, with trailing nullptr entries for free slots. For
    // example, "TRUE" sits at index 41 and "0.0" at index 48, matching the constants checked at
    // the end.
    const char* want[vscmPrimCount] = {
        "address", "sub", "&&", "apply", "add", "break", "*check_arg_types*", "mul", "continue",
        "declare", "div", ":=", "mod", "expt", "evalq", "FALSE", "lt", "gt", "if", "iterate",
        "lambda", "le", "list", "ge", "==", "ne", "neg", "complex", "not", "1.0", "||",
        "package", "bit_and", "quote", "return", "reverse_dot", "bit_or", "sequence", "=",
        "_setvalue", "bit_xor", "TRUE", "**unbound-marker**", "while", "_value", "bit_not",
        "vector", "vector_ref", "0.0", "catch", "catchexc", "unwind", "index_ref", "index_set",
        "vector_set", nullptr, nullptr, nullptr};
    std::set<std::string> keys, names;
    for (int i = 0; i < vscmPrimCount; i++) {
        const char* name = vscmPrimSlots[i].name;
        // A free slot must have both a null name and kind vscmPrimFree.
        if (want[i] == nullptr) {
            EXPECT_EQ(name, nullptr) << "slot " << i;
            EXPECT_EQ(vscmPrimSlots[i].kind, vscmPrimFree);
            continue;
        }
        ASSERT_NE(name, nullptr) << "slot " << i;
        EXPECT_STREQ(name, want[i]) << "slot " << i;
        // The insert fails on a name seen before, so duplicate slot names are caught.
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        if (vscmPrimSlots[i].kind == vscmPrimKey) keys.insert(name);
    }
    // Exactly 20 slots are of kind vscmPrimKey.
    EXPECT_EQ(keys.size(), 20u);   // the special forms with key cells
    struct {
        int slot;
        int kind;
    } fixed[] = {{vscmPrimTrue, vscmPrimShared}, {vscmPrimFalse, vscmPrimShared},
                 {vscmPrimUnbound, vscmPrimShared}, {vscmPrimIterate, vscmPrimShared},
                 {vscmPrimZero, vscmPrimShared}, {vscmPrimOne, vscmPrimShared},
                 {vscmPrimNot, vscmPrimBuiltin}, {vscmPrimIf, vscmPrimKey},
                 {vscmPrimList, vscmPrimBuiltin}, {vscmPrimReverseDot, vscmPrimBuiltin}};
    for (auto& f : fixed) EXPECT_EQ(vscmPrimSlots[f.slot].kind, f.kind) << "slot " << f.slot;
    // The enum values are checked as numbers too, so renumbering the constants is caught as well
    // as reordering the table.
    EXPECT_EQ(vscmPrimTrue, 41);
    EXPECT_EQ(vscmPrimFalse, 15);
    EXPECT_EQ(vscmPrimUnbound, 42);
    EXPECT_EQ(vscmPrimZero, 48);
    EXPECT_EQ(vscmPrimOne, 29);
    EXPECT_EQ(vscmPrimList, 22);
    EXPECT_EQ(vscmPrimReverseDot, 35);
}

// vscmPrimStore accepts a cell only when its name matches the slot's name. Storing "sub" into the
// add slot raises qxExPreCond and leaves the earlier cell in place.
TEST_F(vscm, PrimStoreChecksTheName) {
    vscmSexp add = vscmSubrcons("add", vscmTypeSubr2, vscmFnOf(dummySubr));
    vscmPrimStore(vscmPrimAdd, add);
    EXPECT_EQ(vscmPrimV[vscmPrimAdd], add);
    // vscmPrimSlotOf maps a stored cell back to its slot, and gives -1 for nil or for a cell held
    // in no slot.
    EXPECT_EQ(vscmPrimSlotOf(add), vscmPrimAdd);
    EXPECT_EQ(vscmPrimSlotOf(vscmPrimV[vscmPrimNot]), vscmPrimNot);
    EXPECT_EQ(vscmPrimSlotOf(vscmCons(nullptr, nullptr)), -1);
    EXPECT_EQ(vscmPrimSlotOf(nullptr), -1);
    long tag = 0;
    vscmSexp sub = vscmSubrcons("sub", vscmTypeSubr2, vscmFnOf(dummySubr));
    // The handler records the exception tag and disposes of the exception, so the test goes on.
    qxExTry(qxExAll, [&] { vscmPrimStore(vscmPrimAdd, sub); }, [&] {
        tag = qxExTagV;
        qxExDispose();
    });
    EXPECT_EQ(tag, qxExPreCond);
    EXPECT_EQ(vscmPrimV[vscmPrimAdd], add);
}

// Type codes run from 0 through vscmTypeMax inclusive, and the names array is indexed by code.
// Each typespec has base vscmTB and a reference count of 1, and its cell is bound to the global
// symbol of the same name.
TEST_F(vscm, TypeCodeTypespecs) {
    const char* names[] = {"nilVT",    "consVT",      "flonumVT",  "symbolVT",   "subr_0VT",
                           "subr_1VT", "subr_2VT",    "subr_3VT",  "subr_4VT",   "lsubrVT",
                           "fixnumVT", "special_formVT", "closureVT", "callbackVT", "typespecVT",
                           "complexVT", "vectorVT",   "tableVT",   "fsubrVT",    "addressVT",
                           "boolVT",   "maxVT"};
    for (int i = 0; i <= vscmTypeMax; i++) {
        qxTypespec* ts = vscmPrimTypes[i];
        EXPECT_STREQ(ts->name, names[i]);
        EXPECT_EQ(ts->base, &vscmTB);
        EXPECT_EQ(ts->refCount, 1);
        vscmSexp cell = vscmPrimTypeCell(i);
        // These cells have the same layout as typeCell builds: qxTypespecVT in a and the typespec
        // pointer in b.
        EXPECT_EQ(cell->a.ptr, qxTypespecVT);
        EXPECT_EQ(reinterpret_cast<qxTypespec*>(cell->b.word), ts);
        EXPECT_EQ(vscmSymbolValue(vscmStringToSymbol(names[i])), cell) << names[i];
    }
    // "typeof" of the cells of each code.
    EXPECT_EQ(vscmTypeof(vscmCons(nullptr, nullptr)), vscmPrimTypeCell(vscmTypeCons));
    EXPECT_EQ(vscmTypeof(vscmTrue()), vscmPrimTypeCell(vscmTypeBool));
    EXPECT_EQ(vscmTypeof(vscmStringToSymbol("x")), vscmPrimTypeCell(vscmTypeSymbol));
}

TEST_F(vscm, TypeofAndIstypeOfTypespecCells) {
    // A registered type: the name of the typespec bound to its typespec cell.
    vscmSexp intType = typeCell(qxIntVT);
    // A type is registered by binding the symbol named after the typespec directly through its
    // b.sexp slot.
    vscmStringToSymbol("qxIntVT")->b.sexp = intType;
    vscmSexp number = vscm_TypespecMake(qxIntVT, 42);
    // For a typespec cell, vscmTypeof returns the value bound to the symbol named after the cell's
    // typespec.
    EXPECT_EQ(vscmTypeof(number), intType);
    // No type registered for the typespec's name: 4411.
    vscmSexp counted = vscmTestCounted();
    // The counted cell's typespec has no symbol bound this way, so vscmTypeof raises 4411.
    EXPECT_EQ(vscmTestErr([&] { vscmTypeof(counted); }), 4411);

    vscmSexp posType = typeCell(qxPositiveIntVT);
    vscmSexp stringType = typeCell(qxStringVT);
    vscmSexp pair = vscmCons(nullptr, nullptr);
    struct {
        vscmSexp x, t, want;
    } cases[] = {
        {number, intType, vscmTrue()},                           // its own typespec
        {number, posType, vscmTrue()},                           // same type base
        {number, stringType, vscmFalse()},
        {pair, vscmPrimTypeCell(vscmTypeCons), vscmTrue()},      // the type code's typespec
        {pair, vscmPrimTypeCell(vscmTypeVector), vscmFalse()},
        {nullptr, vscmPrimTypeCell(vscmTypeNil), vscmTrue()},
        {number, vscmPrimTypeCell(vscmTypeTypespec), vscmTrue()},
    };
    for (auto& c : cases) EXPECT_EQ(vscmIstype(c.x, c.t), c.want);
    // The second argument must be a typespec of qxTypespecVT.
    EXPECT_EQ(vscmTestErr([&] { vscmIstype(number, number); }), 4025);
    EXPECT_EQ(vscmTestErr([&] { vscmIstype(number, pair); }), 4025);
}

TEST_F(vscm, FileNamesAreInterned) {
    // Equal text from a different buffer gets the same nonzero id and the same stored string. A
    // null name gives 0, and id 0 or an unknown id gives nullptr.
    vscmFileId a = vscmMemStoreFilename("/src/one.ks");
    std::string copy = "/src/one.ks";
    vscmFileId b = vscmMemStoreFilename(copy.c_str());
    vscmFileId c = vscmMemStoreFilename("/src/two.ks");
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(vscmFilenameText(a), vscmFilenameText(b));    // one shared string
    EXPECT_STREQ(vscmFilenameText(c), "/src/two.ks");
    EXPECT_EQ(vscmMemStoreFilename(nullptr), 0u);
    EXPECT_EQ(vscmFilenameText(0), nullptr);
    EXPECT_EQ(vscmFilenameText(9999), nullptr);

    // New cells carry the current file and line; lines keep within 16 bits.
    vscmFilenameV = a;
    vscmLineNumberV = 12;
    vscmSexp x = vscmCons(nullptr, nullptr);
    vscmLineNumberV = 70000;
    vscmSexp y = vscmFlocons(3.0);
    // The globals are reset so later cells carry no location; the cons at 295, built with file 0,
    // therefore has no file name.
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    EXPECT_EQ(x->line, 12);
    EXPECT_EQ(y->line, 0xFFFF);
    EXPECT_EQ(vscmSexpFilename(x), vscmSexpFilename(y));
    EXPECT_STREQ(vscmSexpFilename(x), "/src/one.ks");
    EXPECT_EQ(vscmSexpFilename(vscmCons(nullptr, nullptr)), nullptr);
    EXPECT_EQ(vscmSexpFilename(nullptr), nullptr);
}

TEST_F(vscm, TypespecCopyMovesTheCell) {
    vscmSexp counted = vscmTestCounted();
    // The copy gets the same two words as the original.
    vscmSexp copy = vscmTypespecCopy(counted);
    EXPECT_EQ(copy->a.ptr, counted->a.ptr);
    EXPECT_EQ(copy->b.word, counted->b.word);
    counted->gc = vscmGcForwarded;   // as the collector leaves it
    // Forwarding stores the new cell's address in the old cell's a.sexp.
    counted->a.sexp = copy;
    // Copying a cell that is not a typespec raises 4014.
    EXPECT_EQ(vscmTestErr([&] { vscmTypespecCopy(vscmCons(nullptr, nullptr)); }), 4014);
}

TEST_F(vscm, ErrorsAreLocatedAtTheirCell) {
    vscmFilenameV = vscmMemStoreFilename("err.ks");
    vscmLineNumberV = 5;
    vscmSexp at = vscmCons(nullptr, nullptr);
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    std::string location;
    int number = 0, next = 0;
    // Raises 4013 at the cell and records the number, the location text and the number of any
    // chained error.
    auto raise = [&] {
        qxExTry(qxExAll, [&] { vscmErr(at, 4013, "x"); }, [&] {
            location = qxErrLocation(qxExErrV) ? qxErrLocation(qxExErrV) : "";
            number = qxExErrV->number;
            next = qxExErrV->next ? qxExErrV->next->number : 0;
            qxExDispose();
        });
    };
    raise();
    EXPECT_EQ(number, 4013);
    EXPECT_EQ(location, "err.ks, line 5");
    EXPECT_EQ(next, 0);
    // While an error is built or a collection runs: 4309, then the error.
    vscmErrjmpOkV = 0;
    raise();
    // The flag is restored so that later tests raise errors in the normal way.
    vscmErrjmpOkV = 1;
    EXPECT_EQ(number, 4309);
    EXPECT_EQ(next, 4013);
    // A nil cell gives no location, but the error keeps its number.
    EXPECT_EQ(vscmTestErr([] { vscmErr(nullptr, 4013, "x"); }), 4013);
}
