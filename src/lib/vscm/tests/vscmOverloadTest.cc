// vscmOverloadTest.cc -- the overload table: registration, replacement,
// the three lookups, the builtin overloads, and variable hooks met by
// script evaluation.

#include "vscmLibTestUtil.h"

#include "kestrelMsg.h"
#include "vscmEnv.h"
#include "vscmEvalRec.h"
#include "vscmNum.h"
#include "vscmOverload.h"
#include "vscmParse.h"
#include "vscmPrint.h"
#include "vscmStr.h"

#include "qxStrBuf.h"

#include <string>

// A new typed value of a boxed double.
static vscmSexp floatValue(double d) {
    return vscm_TypespecMake(qxFloatVT, reinterpret_cast<qxWord>(qxTypeAllocDouble(d)));
}

static vscmSexp intValue(qxTypespec* ts, qxWord value) {
    return vscm_TypespecMake(ts, value);
}

TEST_F(vscmLib, BuiltinOverloads) {
    vscmSexp a = vscmStrcons("ab");
    vscmSexp b = vscmStrcons("ab");
    EXPECT_STREQ(vscmStrText(vscmCheckOverload("+", a, b)), "abab");
    // A file name is a string to the overloads.
    vscmSexp file = vscm_TypespecMake(qxFileNameVT, reinterpret_cast<qxWord>(qxStrCpy("dir/")));
    EXPECT_STREQ(vscmStrText(vscmCheckOverload("+", file, a)), "dir/ab");
    // Strings are "==" through the overload only when they share storage;
    // equal texts are vscmEqual's business.
    EXPECT_FALSE(vscmIsFalse(vscmCheckOverloadBool("==", a, a)));
    EXPECT_TRUE(vscmIsFalse(vscmCheckOverloadBool("==", a, b)));
    EXPECT_EQ(vscmEqual(a, b), vscmTrue());

    EXPECT_FALSE(vscmIsFalse(vscmCheckOverloadBool("==", floatValue(2.0), intValue(qxIntVT, 2))));
    EXPECT_FALSE(vscmIsFalse(vscmCheckOverloadBool("==", intValue(qxIntVT, 2), floatValue(2.0))));
    EXPECT_TRUE(vscmIsFalse(vscmCheckOverloadBool("==", intValue(qxIntVT, 2), floatValue(2.5))));
    EXPECT_FALSE(vscmIsFalse(vscmCheckOverloadBool("==", floatValue(0.5), floatValue(0.5))));
    // Two integer typespecs of one type base meet in IntsEqu.
    EXPECT_EQ(vscmEqv(intValue(qxCharVT, 65), intValue(qxIntVT, 65)), vscmTrue());
    EXPECT_EQ(Script("\"con\" + \"cat\";"), "\"concat\"");

    char* joined = vscmStrAdd("x", nullptr);
    EXPECT_STREQ(joined, "x");
    qxStrFree(joined);
    EXPECT_TRUE(vscmFloatIntEqu(3.0, 3));
    EXPECT_FALSE(vscmIntFloatEqu(3, 3.5));
}

TEST_F(vscmLib, NoOverloadApplies) {
    vscmSexp sym = vscmStringToSymbol("sym");
    EXPECT_EQ(vscmTestErr([&] { vscmCheckOverload("+", sym, vscmFlocons(1)); }), KESTREL_NO_OVERLOAD);
    EXPECT_EQ(vscmCheckOverloadBool("+", sym, vscmFlocons(1)), vscmFalse());
    EXPECT_EQ(Script("1 - \"a\";"), "E4501");
    EXPECT_EQ(Script("`a < `b;"), "E4501");
}

TEST_F(vscmLib, ReplacingAnOverload) {
    ASSERT_EQ(Script("function first(a, b) `first; function second(a, b) `second;"), "func(a, b)");
    EXPECT_EQ(Script("kestrel.overload(\"*\", first, symbolVT, symbolVT);"), "nil");
    EXPECT_EQ(Script("`a * `b;"), "first");
    {
        vscmOutputCapture out;
        EXPECT_EQ(Script("kestrel.overload(\"*\", second, symbolVT, symbolVT);"), "func(a, b)");
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_EQ(Script("`a * `b;"), "second");
    // With "verbose" on, the replacement is written (message 4502).
    qxWord on = 1;
    vscmChangePreference("verbose", &on);
    {
        vscmOutputCapture out;
        vscmSexp replaced = vscmRegisterOverload2("*", Global("first"), vscmPrimTypes[vscmTypeSymbol],
                                                  vscmPrimTypes[vscmTypeSymbol]);
        EXPECT_EQ(replaced, Global("second"));
        EXPECT_FALSE(out.text().empty());
    }
    qxWord off = 0;
    vscmChangePreference("verbose", &off);
    EXPECT_EQ(Script("kestrel.overload(\"*\", 5, symbolVT, symbolVT);"), "E4209,4009");
}

TEST_F(vscmLib, OverloadLookupOrder) {
    // An entry for any left operand serves the types without their own.
    ASSERT_EQ(Script("function anyLeft(a, b) `any; function pairLeft(a, b) `pair;"), "func(a, b)");
    Script("kestrel.overload(\"/\", anyLeft, vscmVT, symbolVT);");
    EXPECT_EQ(Script("list(1) / `x;"), "any");
    EXPECT_EQ(Script("\"s\" / `x;"), "any");
    Script("kestrel.overload(\"/\", pairLeft, consVT, symbolVT);");
    EXPECT_EQ(Script("list(1) / `x;"), "pair");
    EXPECT_EQ(Script("\"s\" / `x;"), "any");
    // The same type base finds an entry made for another typespec of it.
    Script("function pairUp(a, b) list(a, b);");
    vscmRegisterOverload2("%", Global("pairUp"), qxTrueFalseVT, qxTrueFalseVT);
    EXPECT_EQ(Script("qxYesNo.Yes % qxOnOff.Off;"), "`(#<qxYesNoVT Yes> #<qxOnOffVT Off>)");
    // The operand typespec: a typed value's own, else its type code's.
    EXPECT_EQ(vscmOperandType(nullptr), vscmPrimTypes[vscmTypeNil]);
    EXPECT_EQ(vscmOperandType(vscmStrcons("s")), qxStringVT);
}

TEST_F(vscmLib, OverloadsEndWithTheInterpreter) {
    EXPECT_NE(vscmCheckOverloadProcV, nullptr);
    vscmTerminate();
    EXPECT_EQ(vscmCheckOverloadProcV, nullptr);
    EXPECT_EQ(vscmIndexOverloadProcV, nullptr);
    EXPECT_EQ(vscmOperatorTableV, nullptr);
    vscmLibTestStart();
    EXPECT_EQ(Script("\"a\" + \"b\";"), "\"ab\"");
}

/*
 * Variable hooks, as scripts meet them.
 */

static int hookedValue;
static int hookSets;

static int hookGet(qxWord, const char* name, vscmSexp* value) {
    if (std::string(name) != "hooked") return 0;
    *value = vscmFlocons(hookedValue);
    return 1;
}

static vscmSexp hookSet(qxWord, const char* name, vscmSexp value) {
    if (std::string(name) == "hooked") hookedValue = int(vscmSexpToInt(value));
    hookSets++;
    return value;
}

TEST_F(vscmLib, VariableHooksInScripts) {
    hookedValue = 7;
    hookSets = 0;
    vscmGcVar env(vscmAddVariableHook(nullptr, hookGet, hookSet, 0, "test"));
    Script("outside := 3;");
    EXPECT_EQ(vscmSexpToString(vscmParseLine("hooked + outside;", env)), std::string("10"));
    vscmParseLine("hooked = 12;", env);
    EXPECT_EQ(hookedValue, 12);
    // A definition in a hook frame goes to the set procedure as well.
    vscmParseLine("other := 1;", env);
    EXPECT_EQ(hookSets, 2);
    EXPECT_EQ(vscmSexpToString(vscmParseLine("hooked;", env)), std::string("12"));
    EXPECT_EQ(Script("hooked;"), "E4307");
}
