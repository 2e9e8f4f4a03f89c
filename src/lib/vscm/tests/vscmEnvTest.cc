// Symbols, environments, address cells, hook frames, packages and the
// symbol builtins.  Permitted collection points (vscmMaybeGc) sit between
// the steps, so that the always-collect run moves every cell in between.

#include "vscmTestUtil.h"

#include "vscmEnv.h"
#include "vscmMsg.h"
#include "vscmOpKey.h"
#include "vscmPkg.h"

#include "qxStr.h"
#include "qxSym.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

vscmSexp sym(const char* name) {
    return vscmStringToSymbol(name);
}

double num(vscmSexp x) {
    // A non-flonum gives -1, so a wrong type fails the numeric comparison instead of reading a bad
    // field.
    return vscmTypeOf(x) == vscmTypeFlonum ? x->a.num : -1;
}

// The value a lookup finds: the car of the value pair, or the global value.
double lookup(const char* name, vscmSexp env) {
    vscmSexp pair = vscmEnvlookup(sym(name), env);
    // A null pair means no binding in env, and the symbol's global value is used instead.
    return num(pair != nullptr ? pair->a.sexp : vscmSymbolValue(sym(name)));
}

void point() {
    // A permitted collection point. In the always-collect run it moves every cell, so only values
    // held in vscmGcVar or re-read through lookups stay valid across it.
    vscmMaybeGc(0);
}

vscmSexp builtin(const char* name) {
    return vscmSymbolValue(sym(name));
}

// A hook that defines "h1" (value 100 + sets) and asks for a collection
// on every read, as a get procedure running a script may.
int hookSets;

int hookGet(qxWord data, const char* name, vscmSexp* value) {
    // Collects on every read, so the lookup in progress must keep working after its cells have
    // moved.
    vscmGc(0);
    // Only "h1" is answered. Any other name gives 0, and the lookup continues into the outer
    // frames.
    if (strcmp(name, "h1") != 0) return 0;
    *value = vscmFlocons(double(data + hookSets));
    return 1;
}

vscmSexp hookSet(qxWord, const char*, vscmSexp value) {
    // Counts each call and returns the value, so the next read of h1 shows 100 plus the number of
    // sets.
    hookSets++;
    return value;
}

}  // namespace

TEST_F(vscm, Interning) {
    vscmSexp a = vscmStringToSymbol("alpha");
    std::string text = "alpha";
    EXPECT_EQ(vscmStringToSymbol(text.c_str()), a);
    EXPECT_EQ(vscmStaticStringToSymbol("alpha"), a);
    // The symbol holds its own copy of the name, not the caller's buffer.
    EXPECT_NE(vscmSymbolToString(a), text.c_str());   // an owned copy
    EXPECT_STREQ(vscmSymbolToString(a), "alpha");
    EXPECT_EQ(a->gc, vscmGcStatic);
    EXPECT_TRUE(vscmIsUnbound(a));
    static const char staticName[] = "beta";
    vscmSexp b = vscmStaticStringToSymbol(staticName);
    EXPECT_EQ(vscmSymbolToString(b), staticName);      // the caller's string is kept
    EXPECT_EQ(vscmStringToSymbol("beta"), b);
    // Any non-symbol, including nil, gives 4013.
    EXPECT_EQ(vscmTestErr([] { vscmSymbolToString(vscmFlocons(3)); }), 4013);
    EXPECT_EQ(vscmTestErr([] { vscmSymbolToString(nullptr); }), 4013);
}

TEST_F(vscm, VariableFrames) {
    // Each frame is (vars . values) consed onto its parent. Here (a b) is bound to (1 2) with no
    // parent.
    vscmGcVar env(vscmExtendEnv(vscmTestList({1, 2}), vscmCons(sym("a"), vscmCons(sym("b"), nullptr)), nullptr));
    point();
    EXPECT_EQ(lookup("a", env), 1);
    EXPECT_EQ(lookup("b", env), 2);
    EXPECT_EQ(vscmEnvlookup(sym("c"), env), nullptr);
    // An inner frame shadows; a rest parameter takes the whole list.
    vscmGcVar inner(vscmExtendEnv(vscmTestList({7, 8}), sym("a"), env));
    point();
    vscmSexp rest = vscmEnvlookup(sym("a"), inner);
    EXPECT_EQ(vscmTestValues(rest->a.sexp), (std::vector<double>{7, 8}));
    EXPECT_EQ(lookup("b", inner), 2);
    // An empty frame is skipped.
    vscmGcVar empty(vscmCons(vscmCons(nullptr, nullptr), env));
    EXPECT_EQ(lookup("b", empty), 2);

    // Definition in place: a closure that captured the frame sees it.
    vscmSexp pairBefore = vscmEnvlookup(sym("b"), env);
    // b already has a pair in this frame, so the pair is updated in place. The same pair is found
    // afterwards, and inner, which shares the frame, sees 20.
    vscmDefvar(sym("b"), vscmFlocons(20), env);
    EXPECT_EQ(vscmEnvlookup(sym("b"), env), pairBefore);
    point();
    EXPECT_EQ(lookup("b", inner), 20);
    // A new name is pushed on the innermost frame.
    EXPECT_EQ(vscmDefvar(sym("c"), vscmFlocons(30), env), sym("c"));
    point();
    EXPECT_EQ(lookup("c", inner), 30);
    EXPECT_EQ(vscmTypeOf(vscmEnvlookup(sym("c"), env)), vscmTypeCons);

    // Assignment: innermost binding, else the global value.
    vscmSetvar(sym("a"), vscmFlocons(70), inner);
    EXPECT_EQ(lookup("a", env), 1);
    EXPECT_EQ(lookup("a", inner), 70);
    vscmDefvar(sym("g"), vscmFlocons(5), nullptr);
    // g has no local binding in inner, so the assignment writes the global value, which changes
    // from 5 to 6.
    vscmSetvar(sym("g"), vscmFlocons(6), inner);       // bound only globally
    point();
    EXPECT_EQ(num(vscmSymbolValue(sym("g"))), 6);
    // Assigning a name bound nowhere gives 5001. A non-symbol name gives 4013 for both assignment
    // and definition.
    EXPECT_EQ(vscmTestErr([&] { vscmSetvar(sym("never"), nullptr, inner); }), 5001);
    EXPECT_EQ(vscmTestErr([&] { vscmSetvar(vscmFlocons(1), nullptr, inner); }), 4013);
    EXPECT_EQ(vscmTestErr([&] { vscmDefvar(vscmTrue(), nullptr, inner); }), 4013);
}

TEST_F(vscm, TableFrames) {
    // A frame whose variable part is a symbol table. Definition here returns the value pair it
    // replaced, or nil when the name is new.
    vscmGcVar env(vscmExtendEnv(nullptr, vscmSymTableCons(), nullptr));
    EXPECT_EQ(vscmDefvar(sym("t"), vscmFlocons(1), env), nullptr);   // no earlier entry
    point();
    // The address cell captures the pair current at this point. Redefinition installs a new pair,
    // so the address keeps showing 1 while lookup shows 2.
    vscmGcVar address(vscmEvalMakeAddress(vscmEnvlookup(sym("t"), env)));
    vscmSexp previous = vscmDefvar(sym("t"), vscmFlocons(2), env);
    EXPECT_EQ(previous, address->a.sexp);                  // the replaced value pair
    point();
    EXPECT_EQ(lookup("t", env), 2);
    EXPECT_EQ(num(vscmValue(address)), 1);                 // the old pair is not updated
    // Assignment writes into the current pair instead of replacing it.
    vscmSetvar(sym("t"), vscmFlocons(3), env);             // assignment updates the pair
    point();
    EXPECT_EQ(lookup("t", env), 3);
    EXPECT_EQ(vscmEnvlookup(sym("t"), env)->b.sexp, nullptr);
}

TEST_F(vscm, MalformedEnvironments) {
    // The variables are (x y) but the values are (1), so y has no value. x is still found (see the
    // last check below), because the error comes only when the search runs past the end of the
    // values.
    vscmGcVar frame(vscmCons(vscmCons(sym("x"), vscmCons(sym("y"), nullptr)), vscmTestList({1})));
    vscmGcVar shortValues(vscmCons(frame, nullptr));
    // The environment's tail is the number 9 instead of a list.
    vscmGcVar improper(vscmCons(vscmCons(nullptr, nullptr), vscmFlocons(9)));
    vscmGcVar atomFrame(vscmCons(vscmFlocons(9), nullptr));
    vscmGcVar atomHead(vscmCons(vscmCons(vscmFlocons(9), nullptr), nullptr));
    // The frame head is a typed value that is not a symbol table, and it is refused with 5003 like
    // a plain atom.
    vscmGcVar otherTypespec(vscmCons(vscmCons(vscmTestCounted(), nullptr), nullptr));
    // The variable list (x . z) ends in a symbol. Definition of a new name then fails with 5004.
    vscmGcVar badVars(vscmCons(vscmCons(vscmCons(sym("x"), sym("z")), nullptr), nullptr));
    struct {
        std::function<void()> run;
        int number;
    } cases[] = {
        {[&] { vscmEnvlookup(sym("y"), shortValues); }, 5004},
        {[&] { vscmEnvlookup(sym("y"), improper); }, 5005},
        {[&] { vscmEnvlookup(sym("y"), atomFrame); }, 5003},
        {[&] { vscmEnvlookup(sym("y"), atomHead); }, 5003},
        {[&] { vscmEnvlookup(sym("y"), otherTypespec); }, 5003},
        {[&] { vscmDefvar(sym("y"), nullptr, shortValues); }, 5002},
        {[&] { vscmDefvar(sym("y"), nullptr, atomFrame); }, 5003},
        {[&] { vscmDefvar(sym("y"), nullptr, vscmFlocons(1)); }, 5003},
        {[&] { vscmDefvar(sym("q"), nullptr, badVars); }, 5004},
        {[&] { vscmDefvar(sym("y"), nullptr, otherTypespec); }, 5003},
    };
    for (auto& c : cases) EXPECT_EQ(vscmTestErr(c.run), c.number);
    EXPECT_EQ(lookup("x", shortValues), 1);   // found before the short list ends
}

TEST_F(vscm, HookFrames) {
    hookSets = 0;
    vscmGcVar base(vscmExtendEnv(vscmTestList({4}), vscmCons(sym("h2"), nullptr), nullptr));
    // The hook is pushed as a new frame in front of base and receives 100 as its data word.
    vscmGcVar env(vscmAddVariableHook(base, hookGet, hookSet, 100, "test hook"));
    point();
    vscmSexp hookCell = env->a.sexp->a.sexp;
    EXPECT_TRUE(vscmIsVarHook(hookCell));
    // The hook defines h1; for h2 it answers 0 and the lookup goes on, past
    // the collection the get procedure ran.
    vscmSexp pair = vscmEnvlookup(sym("h1"), env);
    EXPECT_EQ(num(pair->a.sexp), 100);
    // The pair the hook returns has the hook cell in its cdr.
    EXPECT_EQ(pair->b.sexp, env->a.sexp->a.sexp);
    EXPECT_EQ(lookup("h2", env), 4);
    // Assignment and definition go through the set procedure.
    vscmSetvar(sym("h1"), vscmFlocons(1), env);
    EXPECT_EQ(hookSets, 1);
    EXPECT_EQ(lookup("h1", env), 101);
    // Definition of any name also goes to the set procedure, not only names the get procedure
    // knows.
    vscmDefvar(sym("anything"), vscmFlocons(1), env);
    EXPECT_EQ(hookSets, 2);
    // The first argument is a number, not a hook cell, so this gives 5003.
    EXPECT_EQ(vscmTestErr([&] { vscm_VarHookSet(vscmFlocons(1), sym("h1"), nullptr); }), 5003);
}

TEST_F(vscm, AddressCells) {
    vscmGcVar pair(vscmCons(vscmFlocons(1), nullptr));
    vscmGcVar onPair(vscmEvalMakeAddress(pair));
    vscmGcVar onSymbol(vscmEvalMakeAddress(sym("addr_g")));
    // An address of something that is neither a pair nor a symbol.
    vscmGcVar onOther(vscmEvalMakeAddress(vscmFlocons(2)));
    point();
    EXPECT_EQ(num(vscmValue(onPair)), 1);
    EXPECT_EQ(num(vscmSetValue(onPair, vscmFlocons(5))), 5);
    EXPECT_EQ(num(pair->a.sexp), 5);
    vscmSetValue(onSymbol, vscmFlocons(6));
    point();
    EXPECT_EQ(num(vscmValue(onSymbol)), 6);
    EXPECT_EQ(num(vscmSymbolValue(sym("addr_g"))), 6);
    // Setting through it returns the value but stores nothing. Reading it gives 4322, while
    // reading a cell that is not an address at all gives 4021.
    EXPECT_EQ(num(vscmSetValue(onOther, vscmFlocons(7))), 7);   // nothing written
    EXPECT_EQ(vscmTestErr([&] { vscmValue(onOther); }), 4322);
    EXPECT_EQ(vscmTestErr([&] { vscmValue(pair); }), 4021);
    EXPECT_EQ(vscmTestErr([&] { vscmSetValue(nullptr, nullptr); }), 4021);
    // The builtins are the same functions, in their shared slots.
    EXPECT_EQ(vscmPrimV[vscmPrimValue], builtin("_value"));
    EXPECT_EQ(vscmPrimV[vscmPrimSetValue], builtin("_setvalue"));
    // Calling the builtin directly with onPair reads the 5 written above.
    EXPECT_EQ(num(vscmFnAs<vscmSubr1>(builtin("_value"))(onPair)), 5);
}

TEST_F(vscm, Packages) {
    vscmGcVar pkg(vscmRegisterPackage("testpkg"));
    EXPECT_EQ(vscmSymbolValue(sym("testpkg")), pkg.v);
    // A package's first frame holds a symbol table as its variable part, and its cdr (the parent)
    // is nil for a top-level package.
    ASSERT_EQ(vscmTypeOf(pkg->a.sexp->a.sexp), vscmTypeTable);
    EXPECT_EQ(pkg->b.sexp, nullptr);
    vscmDefvar(sym("pv"), vscmFlocons(1), pkg);
    point();
    // The sub-package is bound by name inside its parent. Its own first frame starts with a nil
    // variable part, and its cdr links back to pkg.
    vscmGcVar sub(vscmRegisterSubPackage("testsub", pkg));
    point();
    EXPECT_EQ(vscmEnvlookup(sym("testsub"), pkg)->a.sexp, sub.v);
    EXPECT_EQ(sub->a.sexp->a.sexp, nullptr);
    EXPECT_EQ(sub->b.sexp, pkg.v);
    vscmDefvar(sym("sv"), vscmFlocons(2), sub);
    point();
    EXPECT_EQ(lookup("sv", sub), 2);
    // The search falls through from the sub-package into the parent's table. It never runs from
    // the parent down into a sub-package.
    EXPECT_EQ(lookup("pv", sub), 1);          // the parent is reached
    EXPECT_EQ(vscmEnvlookup(sym("sv"), pkg), nullptr);
    // The "kestrel" package exists from start-up.
    EXPECT_EQ(vscmSymbolValue(sym("kestrel")), vscmKestrelPackageV);
}

TEST_F(vscm, ExportsMoveBetweenTables) {
    vscmGcVar inner(vscmSymTableCons());
    vscmGcVar outer(vscmSymTableCons());
    vscmGcVar env(vscmExtendEnv(nullptr, inner, nullptr));
    vscmDefvar(sym("e1"), vscmFlocons(1), env);
    vscmDefvar(sym("e2"), vscmFlocons(2), env);
    vscmDefvar(sym("hidden"), vscmFlocons(3), env);
    point();
    vscmGcVar exports(vscmVectorCons(2, vscmCons(sym("e1"), vscmCons(sym("e2"), nullptr)), 1));
    // Only the names in exports move. hidden stays in inner, and e1 is no longer found there after
    // the move.
    vscmSymTableMove(exports, inner, outer);
    point();
    vscmGcVar pkg(vscmExtendEnv(nullptr, outer, nullptr));
    EXPECT_EQ(lookup("e1", pkg), 1);
    EXPECT_EQ(lookup("e2", pkg), 2);
    EXPECT_EQ(vscmEnvlookup(sym("hidden"), pkg), nullptr);
    EXPECT_EQ(vscmEnvlookup(sym("e1"), env), nullptr);
    EXPECT_EQ(lookup("hidden", env), 3);
    vscmGcVar missing(vscmCons(sym("nowhere"), nullptr));
    // A name not in the source table gives 4304.
    EXPECT_EQ(vscmTestErr([&] { vscmSymTableMove(missing, inner, outer); }), 4304);
}

TEST_F(vscm, SymbolBuiltins) {
    auto call1 = [](const char* name, vscmSexp x) { return vscmFnAs<vscmSubr1>(builtin(name))(x); };
    // Typed flags count as booleans for "not": TrueFalse 0 is false, YesNo 1 is true. Nil and 0.0
    // are not false.
    vscmGcVar falseFlag(vscm_TypespecMake(qxTrueFalseVT, 0));
    vscmGcVar trueFlag(vscm_TypespecMake(qxYesNoVT, 1));
    vscmGcVar pair(vscmCons(nullptr, nullptr));
    struct {
        const char* name;
        vscmSexp arg;
        vscmSexp want;
    } cases[] = {
        {"not", vscmFalse(), vscmTrue()},       {"not", falseFlag, vscmTrue()},
        {"not", trueFlag, vscmFalse()},         {"not", nullptr, vscmFalse()},
        {"not", vscmFlocons(0), vscmFalse()},
        {"issymbol", sym("s"), vscmTrue()},     {"issymbol", vscmTrue(), vscmFalse()},
        {"issymbol", pair, vscmFalse()},
        {"isboolean", vscmFalse(), vscmTrue()}, {"isboolean", sym("s"), vscmFalse()},
        {"isboolean", nullptr, vscmFalse()},
        {"isprocedure", builtin("not"), vscmTrue()},
        {"isprocedure", builtin("gc_status"), vscmTrue()},
        {"isprocedure", pair, vscmFalse()},
    };
    for (auto& c : cases) EXPECT_EQ(call1(c.name, c.arg), c.want) << c.name << " " << vscm_Text(c.arg);
    EXPECT_EQ(vscmPrimV[vscmPrimNot], builtin("not"));

    // Special forms are procedures, fsubrs are not.
    vscmSexp form = vscmSpecialcons("if_like", [](vscmSexp*, vscmSexp*) { return 0; });
    vscmSexp fsubr = vscmInitSubr("while_like", vscmTypeFsubr, vscmFnOf(+[](vscmSexp f, vscmSexp) { return f; }));
    EXPECT_EQ(call1("isprocedure", form), vscmTrue());
    EXPECT_EQ(call1("isprocedure", fsubr), vscmFalse());
    EXPECT_EQ(call1("isprocedure", vscmClosure(nullptr, nullptr)), vscmTrue());

    // "isbound".
    auto isbound = vscmFnAs<vscmSubr2>(builtin("isbound"));
    vscmGcVar env(vscmExtendEnv(vscmTestList({1}), vscmCons(sym("local"), nullptr), nullptr));
    // "isbound" finds local names through env and builtins through the global value. A name bound
    // only locally is unbound with a nil env.
    EXPECT_EQ(isbound(sym("local"), env), vscmTrue());
    EXPECT_EQ(isbound(sym("local"), nullptr), vscmFalse());
    EXPECT_EQ(isbound(sym("not"), nullptr), vscmTrue());
    EXPECT_EQ(vscmTestErr([&] { isbound(vscmFlocons(1), nullptr); }), 4013);

    // "_extract_package" and "extract_filename".
    vscmGcVar closure(vscmClosure(env, nullptr));
    // "_extract_package" returns a closure's captured environment, and a non-closure gives 4004.
    EXPECT_EQ(call1("_extract_package", closure), env.v);
    EXPECT_EQ(vscmTestErr([&] { call1("_extract_package", pair); }), 4004);
    // The file name current when a cell is made is recorded in that cell. It is reset at once, so
    // pair, made earlier, has no file and gives nil.
    vscmFilenameV = vscmMemStoreFilename("where.ks");
    vscmGcVar located(vscmCons(nullptr, nullptr));
    vscmFilenameV = 0;
    vscmGcVar name(call1("extract_filename", located));
    ASSERT_EQ(vscmTypeOf(name), vscmTypeTypespec);
    EXPECT_EQ(name->a.ptr, qxStringVT);
    EXPECT_STREQ(reinterpret_cast<const char*>(name->b.word), "where.ks");
    EXPECT_EQ(call1("extract_filename", pair), nullptr);

    // "symbol_table" lists every interned symbol; "defenv" defines.
    vscmGcVar all(vscmFnAs<vscmSubr0>(builtin("symbol_table"))());
    long count = 0;
    bool sawNot = false;
    // Walks the returned list, counting its cells and looking for "not".
    for (vscmSexp l = all; l != nullptr; l = l->b.sexp, count++) sawNot |= l->a.sexp == sym("not");
    EXPECT_TRUE(sawNot);
    // The list has exactly as many entries as the interned symbol table.
    EXPECT_EQ(count, long(qxSymSize(vscmSymTableV)));
    // defenv takes symbol, value and environment, and returns the value it bound.
    vscmSexp value = vscmFnAs<vscmSubr3>(builtin("defenv"))(sym("denv"), vscmFlocons(4), env);
    EXPECT_EQ(num(value), 4);
    EXPECT_EQ(lookup("denv", env), 4);
}

TEST(vscmOpKey, KeysOfTheOverloadTable) {
    // Creating a key adds a reference to each of its typespecs, and freeing it releases them.
    // After the table is destroyed, the count of qxIntVT is back to where it started.
    qxSymTable* t = qxSymCreate(7, vscmOpKeyHash, vscmOpKeyEqual, qxSymReturn, vscmOpKeyFree);
    int refs = qxIntVT->refCount;
    qxSymStore(t, vscmOpKeyCreate("+", qxIntVT, qxFloatVT), 1);
    qxSymStore(t, vscmOpKeyCreate("+", qxFloatVT, qxIntVT), 2);
    EXPECT_EQ(qxIntVT->refCount, refs + 2);
    struct {
        const char* name;
        qxTypespec *left, *right;
        qxWord want;
    } cases[] = {
        {"+", qxIntVT, qxFloatVT, 1}, {"+", qxFloatVT, qxIntVT, 2},
        {"-", qxIntVT, qxFloatVT, 0}, {"+", qxIntVT, qxIntVT, 0},
        {"+", qxPositiveIntVT, qxFloatVT, 0},   // another record of the same type base
    };
    for (auto& c : cases) {
        // Each probe is created and freed by the test, so the temporary keys leave the reference
        // count unchanged.
        vscmOpKey* probe = vscmOpKeyCreate(c.name, c.left, c.right);
        EXPECT_EQ(qxSymFetch(t, probe), c.want) << c.name;
        // The left pointer is multiplied by 4 before the xor, so (int, float) and (float, int) mix
        // differently. The expected hash is the name's hash plus this mix cut to 32 bits.
        uintptr_t mix = (reinterpret_cast<uintptr_t>(c.left) * 4) ^ reinterpret_cast<uintptr_t>(c.right);
        EXPECT_EQ(vscmOpKeyHash(probe), qxSymStHash(c.name) + uint32_t(mix));
        vscmOpKeyFree(probe);
    }
    qxSymDestroy(t, qxSymDummy);
    EXPECT_EQ(qxIntVT->refCount, refs);
}
