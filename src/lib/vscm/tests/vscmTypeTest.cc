// vscmTypeTest.cc -- registered types, enumerations and masks, run-time
// definitions, "convert" and the indexing of string arrays.

#include "vscmLibTestUtil.h"

#include "kestrelMsg.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxErrReport.h"

#include "qxStrBuf.h"
#include "qxSym.h"

#include <string>

// From the table: only one trailing VT, T or _t is stripped, so "aT_t" gives "aT". A name that is
// nothing but a suffix, or is empty, comes back whole.
TEST(vscmTypeNames, SubPackageNames) {
    static const struct {
        const char* type;
        const char* package;
    } cases[] = {
        {"qxYesNoVT", "qxYesNo"}, {"colorT", "color"}, {"mode_t", "mode"}, {"VT", "VT"},
        {"T", "T"},               {"_t", "_t"},         {"xVT", "x"},       {"plain", "plain"},
        {"aT_t", "aT"},           {"", ""},
    };
    for (auto& c : cases) {
        char* name = vscmTypeSubPackageName(c.type);
        EXPECT_STREQ(name, c.package) << c.type;
        // The package name is a new string, so it is freed on each pass.
        qxStrFree(name);
    }
}

// Script prints a value or an "E" code. Built-in enumerations are reached by their package name
// without the suffix (qxYesNo.No), and the bare names string, integer, char and float give
// typespec cells.
TEST_F(vscmLib, BuiltinTypesAreRegistered) {
    EXPECT_EQ(vscmGetRegisteredType("qxYesNoVT"), qxYesNoVT);
    EXPECT_EQ(vscmGetRegisteredType("qxErrStreamVT"), qxErrStreamVT);
    EXPECT_EQ(vscmGetRegisteredType("vscmVT"), vscmVT);
    // vscmTestErr gives the message number of the ordinary failure that the lookup of an unknown
    // name throws.
    EXPECT_EQ(vscmTestErr([] { vscmGetRegisteredType("noSuchVT"); }), KESTREL_NO_SUCH_TYPE);
    EXPECT_EQ(Script("qxYesNo.No;"), "#<qxYesNoVT No>");
    EXPECT_EQ(Script("qxErrSev.Warning;"), "#<qxErrSevVT Warning>");
    EXPECT_EQ(Script("qxOnOffVT;"), "#<qxTypespecVT qxOnOffVT>");
    EXPECT_EQ(
        Script("list(string, integer, char, float);"),
        "`(#<qxTypespecVT qxStringVT> #<qxTypespecVT qxIntVT> #<qxTypespecVT qxCharVT> #<qxTypespecVT qxFloatVT>)");
}

// The flags take the bits x1=1, x2=2 and x3=4, and NoFlags is 0. Both + and | join flags, - clears
// them, & keeps the common ones, and bit_xor(3, 6) gives 5. Adding a plain number fails with 4501.
TEST_F(vscmLib, MaskFlagsCombine) {
    ASSERT_EQ(Script("define_mask(\"flagsVT\", list(\"x1\", \"x2\", \"x3\"));"), "nil");
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"convert(qxIntVT, flags.x1);", "#<qxIntVT 1>"},
        {"convert(qxIntVT, flags.x2);", "#<qxIntVT 2>"},
        {"convert(qxIntVT, flags.x3);", "#<qxIntVT 4>"},
        {"convert(qxIntVT, flags.NoFlags);", "#<qxIntVT 0>"},
        {"convert(qxIntVT, flags.x1 + flags.x2);", "#<qxIntVT 3>"},
        {"convert(qxIntVT, flags.x1 | flags.x2);", "#<qxIntVT 3>"},
        {"convert(qxIntVT, (flags.x1 | flags.x2) - flags.x1);", "#<qxIntVT 2>"},
        {"convert(qxIntVT, flags.x1 & (flags.x1 | flags.x3));", "#<qxIntVT 1>"},
        {"convert(qxIntVT, bit_xor(flags.x1 | flags.x2, flags.x2 | flags.x3));", "#<qxIntVT 5>"},
        {"typeof(flags.x1 + flags.x3);", "#<qxTypespecVT flagsVT>"},
        {"flags.x1 + flags.x3;", "#<flagsVT x1 + x3>"},
        {"flags.x1 + 1;", "E4501"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
    EXPECT_STREQ(vscmGetRegisteredType("flagsVT")->name, "flagsVT");
}

TEST_F(vscmLib, MaskOfThirtyTwoFlagsAndNoMore) {
    std::string names;
    // Builds the 33 quoted names "f0" through "f32"; names32 cuts at the last ", " and so drops
    // "f32".
    for (int i = 0; i < 33; i++) names += (i ? ", \"f" : "\"f") + std::to_string(i) + "\"";
    std::string names32 = names.substr(0, names.rfind(", "));
    EXPECT_EQ(Script(("define_mask(\"wideVT\", list(" + names32 + "));").c_str()), "nil");
    // f30 is bit 30: 1 << 30 = 1073741824.
    EXPECT_EQ(Script("convert(qxIntVT, wide.f30);"), "#<qxIntVT 1073741824>");
    // Flags print in bit order, whatever order the operands were given in.
    EXPECT_EQ(Script("wide.f31 + wide.f0;"), "#<wideVT f0 + f31>");
    // A 33rd flag would share bit 0 with the first: the mask is refused.
    EXPECT_EQ(Script(("define_mask(\"tooWideVT\", list(" + names + "));").c_str()), "E4209,4213");
    // The refused definition leaves no registered type behind.
    EXPECT_EQ(vscmTestErr([] { vscmGetRegisteredType("tooWideVT"); }), KESTREL_NO_SUCH_TYPE);
}

// mon and tue take the values 0 and 1, and the third entry takes 7. convert finds values by their
// name, by the text of their number ("7") or by their number itself (1 gives tue).
TEST_F(vscmLib, RunTimeEnumerations) {
    EXPECT_EQ(Script("define_enum(\"dayT\", list(\"mon\", \"tue\", convert(qxIntVT, 7)));"), "nil");
    EXPECT_EQ(Script("list(day.mon, day.tue, convert(dayT, \"7\"));"), "`(#<dayT mon> #<dayT tue> #<dayT 7>)");
    EXPECT_EQ(Script("convert(dayT, \"tue\");"), "#<dayT tue>");
    EXPECT_EQ(Script("convert(dayT, 1);"), "#<dayT tue>");
    // Registration gives native code a converter from script values.
    vscmSexp text = vscmStrcons("mon");
    // The value word is the address of the string cell holding "mon"; the converter returns that
    // name's value, 0.
    qxTypeConvert(vscmVT, vscmGetRegisteredType("dayT"), reinterpret_cast<qxWord*>(&text));
    EXPECT_EQ(qxTypeReturnDataV, 0);

    // An empty list gives an enumeration with no names. An element that is not a string fails with
    // 4014, and a non-list fails with 4005, each behind 4209.
    EXPECT_EQ(Script("define_enum(\"noneVT\", nil);"), "nil");
    EXPECT_EQ(Script("none;"), "`((nil))");
    EXPECT_EQ(Script("define_enum(\"badVT\", list(\"a\", 5));"), "E4209,4014");
    EXPECT_EQ(Script("define_enum(\"badVT\", 5);"), "E4209,4005");
}

// Each registration makes a new cell, and the global name is bound to the latest one. The name
// still resolves to the same native typespec.
TEST_F(vscmLib, RegisteringTwiceRebinds) {
    vscmSexp first = vscmRegisterType(qxYesNoVT, nullptr);
    vscmSexp second = vscmRegisterType(qxYesNoVT, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Global("qxYesNoVT"), second);
    EXPECT_EQ(vscmGetRegisteredType("qxYesNoVT"), qxYesNoVT);
    EXPECT_EQ(Script("qxYesNo.Yes;"), "#<qxYesNoVT Yes>");
}

// -3.7 truncates toward zero to -3, and qxVoidVT gives nil. A string array made from a list or a
// vector converts back to the same sequence. A non-string element fails with 4011, and a target
// that is not a type fails with 4202 behind 4209.
TEST_F(vscmLib, Convert) {
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"convert(qxStringVT, 3);", "\"3\""},
        {"convert(vscmVT, 3);", "3"},
        {"convert(qxIntVT, -3.7);", "#<qxIntVT -3>"},
        {"convert(qxVoidVT, 3);", "nil"},
        {"convert(consVT, convert(qxStrArrayVT, list(\"a\", \"b\")));", "`(\"a\" \"b\")"},
        {"convert(vectorVT, convert(qxStrArrayVT, vector(\"a\", \"b\")));", "[\"a\" \"b\"]"},
        {"convert(qxStrArrayVT, list(\"a\", 1));", "E4011"},
        {"convert(3, 3);", "E4209,4202"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
}

// A fractional index truncates (2.9 reads index 2). Indexes outside 0..2 fail with 4103, both for
// reading and for storing past the end.
TEST_F(vscmLib, StringArrayIndexing) {
    ASSERT_EQ(Script("a := convert(qxStrArrayVT, list(\"x\", \"y\", \"z\"));"), "#<qxStrArrayVT x y z>");
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"a[0];", "\"x\""},
        {"a[2.9];", "\"z\""},
        {"a[convert(qxIntVT, 1)];", "\"y\""},
        {"a[convert(qxUnsignedIntVT, 1)];", "\"y\""},
        // The overload's call converts its result, so a failure inside
        // comes behind 4209.
        {"a[-1];", "E4209,4103"},
        {"a[3];", "E4209,4103"},
        {"a[`one];", "E4209,4601"},
        {"a[1] = \"new\";", "\"new\""},
        {"a;", "#<qxStrArrayVT x new z>"},
        {"a[5] = \"far\";", "E4209,4103"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;

    // A null-terminated native array whose elements are allocated strings.
    char* array[] = {qxStrCpy("p"), qxStrCpy("q"), nullptr};
    // The fetched element comes back as a separate string, which is freed here.
    char* got = vscmFetchStrArray(array, vscmFlocons(1));
    EXPECT_STREQ(got, "q");
    qxStrFree(got);
    // The store writes "r" into element 0 and returns a string of its own, which is freed
    // separately.
    got = vscmStoreStrArray(array, vscmFlocons(0), "r");
    EXPECT_STREQ(got, "r");
    EXPECT_STREQ(array[0], "r");
    qxStrFree(got);
    // Index 2 falls on the terminator, past the last element, so the fetch fails with
    // KESTREL_VECTOR_INDEX.
    EXPECT_EQ(vscmTestErr([&] { vscmFetchStrArray(array, vscmFlocons(2)); }), KESTREL_VECTOR_INDEX);
    // The remaining elements are released by the test itself.
    qxStrFree(array[0]);
    qxStrFree(array[1]);
}
