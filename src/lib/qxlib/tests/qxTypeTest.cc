// Typespecs, type bases and conversion.

#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "qxTestLocale.h"
#include "qxTestProbe.h"

// Runs fn; the message number of the ordinary failure it threw, or 0.
// Any other tag fails the test.
template <class Fn>
static int failure(Fn&& fn) {
    // Stays 0 when fn returns normally, so callers read 0 as success; only the handler replaces it
    // with the thrown message number.
    int number = 0;
    // The second lambda runs only when fn throws; it checks that the tag is qxExFailed and the
    // tool is "qxlib", but still returns the number when either check fails.
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        EXPECT_STREQ(qxExErrV->tool, "qxlib");
        number = qxExErrV->number;
        // The error is disposed and the tag zeroed inside the handler, so no pending failure
        // carries over into the next case.
        qxExDispose();
        qxExTagV = 0;
    });
    return number;
}

// fromString gives no return value: it leaves its result in the global qxTypeReturnDataV, so the
// word must be read at once, before another parse or conversion overwrites it.
static qxWord parse(qxTypespec* ts, const char* text) {
    ts->base->fromString(text, ts->params);
    return qxTypeReturnDataV;
}

// Expects text to read as value (error 0) or to fail with message error.
static void expectParse(qxTypespec* ts, const char* text, qxWord value, int error) {
    int got = failure([&] { parse(ts, text); });
    EXPECT_EQ(got, error) << ts->name << " '" << text << "'";
    // The value is compared only when both sides expect success; after a failure qxTypeReturnDataV
    // may still hold an earlier result.
    if (got == 0 && error == 0) {
        EXPECT_EQ(qxTypeReturnDataV, value) << ts->name << " '" << text << "'";
    }
}

static std::string format(qxTypespec* ts, qxWord value) {
    // toString sends its text piece by piece through qxTypeEmitStrBuf into this buffer, so
    // multi-part output such as "read + write" arrives already joined.
    qxStrBuf* buf = qxStrBufCreate(16);
    // toString takes the address of the word, not the word, which is why value is passed by
    // address here.
    ts->base->toString(&value, ts->params, qxTypeEmitStrBuf, buf);
    // The text is copied out before the buffer is destroyed on the next line.
    std::string text = qxStrBufString(buf);
    qxStrBufDestroy(buf);
    return text;
}

static void release(qxTypespec* ts, qxWord value) {
    // Each base frees in its own way; for the pointer families this drops a reference rather than
    // freeing memory.
    ts->base->freeValue(value, ts->params);
}

// A two-name and a 32-name mask, and a three-name enumeration with a shared
// prefix.
static const char* const rwNames[] = {"read", "write"};
// A count followed by the names; bit i carries name i, so "read" is 1, "write" is 2 and
// "read|write" reads as 3.
static const qxTypeEnumParams rwParams = {2, rwNames};
// Fields in order: name, base, parameters and a starting reference count of 1.
static qxTypespec rwMaskTS = {"rwMaskVT", &qxMaskTB, &rwParams, 1};

// Holds 33 names so one array serves both the 32-name mask and the 33-name one that must be
// refused.
static const char* const bitNames[] = {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7",
                                       "b8", "b9", "b10", "b11", "b12", "b13", "b14", "b15",
                                       "b16", "b17", "b18", "b19", "b20", "b21", "b22", "b23",
                                       "b24", "b25", "b26", "b27", "b28", "b29", "b30", "b31",
                                       "b32"};
// Uses only the first 32 names, so bit 31 ("b31") is the value 0x80000000.
static const qxTypeEnumParams bits32Params = {32, bitNames};
static const qxTypeEnumParams bits33Params = {33, bitNames};
static qxTypespec bits32TS = {"bits32VT", &qxMaskTB, &bits32Params, 1};
static qxTypespec bits33TS = {"bits33VT", &qxMaskTB, &bits33Params, 1};

// "read" and "reset" share the prefix "re", so "re" is ambiguous (1405) while "rea" picks index 0.
static const char* const resetNames[] = {"read", "reset", "write"};

TEST(qxTypeInt, ParseTable) {
    struct {
        qxTypespec* ts;
        const char* text;
        long value;     // when error is 0
        int error;
    } cases[] = {
        {qxIntVT, "2k", 2000, 0},
        {qxIntVT, "1.9", 1, 0},
        {qxIntVT, "-1.9", -1, 0},
        {qxIntVT, "42", 42, 0},
        {qxIntVT, " 7", 7, 0},
        {qxIntVT, "10meg", 10000000, 0},
        {qxIntVT, "1e3", 1000, 0},
        {qxIntVT, "2147483647", 2147483647, 0},
        {qxIntVT, "-2147483647", -2147483647, 0},
        {qxIntVT, "-2147483648", 0, 1401},   // the minimum is -2147483647
        {qxIntVT, "2147483648", 0, 1401},
        {qxIntVT, "3G", 0, 1401},
        {qxIntVT, "nan", 0, 1401},
        {qxIntVT, "inf", 0, 1401},
        {qxIntVT, "12abc", 0, 1400},
        {qxIntVT, "7 ", 0, 1400},
        {qxIntVT, "abc", 0, 1400},
        {qxIntVT, "", 0, 1400},
        {qxPositiveIntVT, "0", 0, 1401},
        {qxPositiveIntVT, "1", 1, 0},
        {qxUnsignedIntVT, "0", 0, 0},
        {qxUnsignedIntVT, "-1", 0, 1401},
        {qxCharVT, "1023", 1023, 0},
        {qxCharVT, "1024", 0, 1401},
    };
    // Every row goes through expectParse, which checks both the error number and, on success, the
    // stored word.
    for (const auto& c : cases) expectParse(c.ts, c.text, qxWord(c.value), c.error);
    // The smallest accepted integer formats back to the same text, so parse and format agree at
    // the range edge.
    EXPECT_EQ(format(qxIntVT, -2147483647), "-2147483647");
    // Integers live directly in the word, unlike floats, which are boxed on the heap.
    EXPECT_EQ(qxIntTB.kind, qxTypeKindWord);
}

TEST(qxTypeFloat, ParseAndFormat) {
    struct {
        qxTypespec* ts;
        const char* text;
        double value;
        int error;
    } cases[] = {
        {qxFloatVT, "1.5e-3", 1.5e-3, 0},
        {qxFloatVT, "2.2k", 2200, 0},
        {qxFloatVT, "-3ns", -3e-9, 0},
        {qxFloatVT, "1.7976931348623157e308", 1.7976931348623157e308, 0},
        {qxFloatVT, "", 0, 1402},
        {qxFloatVT, "x", 0, 1402},
        {qxFloatVT, "1.5x", 0, 1402},
        {qxFloatVT, "nan", 0, 1402},
        {qxFloatVT, "-nan", 0, 1402},
        {qxFloatVT, "inf", 0, 1403},
        {qxFloatVT, "-1e309", 0, 1403},
        {qxPositiveFloatVT, "0", 0, 0},
        {qxPositiveFloatVT, "-0.001", 0, 1403},
    };
    for (const auto& c : cases) {
        qxWord v = 0;
        // A float parse gives a pointer to a heap double, not the number itself.
        int error = failure([&] { v = parse(c.ts, c.text); });
        EXPECT_EQ(error, c.error) << c.text;
        if (error == 0) {
            // The word is dereferenced to compare the double, then released below; on failure
            // there is no box to free.
            EXPECT_EQ(*reinterpret_cast<double*>(v), c.value) << c.text;
            release(c.ts, v);
        }
    }
    struct {
        double value;
        const char* text;
    } formats[] = {{1234.5, "1234.5"}, {0.1, "0.1"}, {1e20, "1e20"}, {-2.0 / 3, "-0.666667"},
                   {0.0, "0"}};
    for (const auto& f : formats) {
        double* boxed = qxTypeAllocDouble(f.value);
        EXPECT_EQ(format(qxFloatVT, reinterpret_cast<qxWord>(boxed)), f.text);
        // copyValue must allocate a new box holding the same double; params are passed as null
        // here.
        qxWord copy = qxFloatTB.copyValue(reinterpret_cast<qxWord>(boxed), nullptr);
        EXPECT_NE(copy, reinterpret_cast<qxWord>(boxed));
        EXPECT_EQ(*reinterpret_cast<double*>(copy), f.value);
        // The original box is freed with qxTypeFreeDouble and the copy through the typespec's free
        // routine, so both ways of freeing are used.
        qxTypeFreeDouble(boxed);
        release(qxFloatVT, copy);
    }
}

TEST(qxTypeNumbers, GermanLocaleReadsPoints) {
    // Switches to a comma-decimal locale for this scope only; the destructor restores "C" even if
    // an expectation fails.
    qxTestCommaLocale comma;
    // Skipped, not failed, on machines where no comma locale can be found or built.
    if (!comma.active()) GTEST_SKIP() << comma.why();
    qxWord v = parse(qxFloatVT, "2.5");
    EXPECT_EQ(*reinterpret_cast<double*>(v), 2.5);
    EXPECT_EQ(format(qxFloatVT, v), "2.5");
    release(qxFloatVT, v);
    // The integer parser also reads a point as the decimal point under this locale: 2.5 with the k
    // suffix gives 2500.
    EXPECT_EQ(parse(qxIntVT, "2.5k"), 2500);
    // The locale's own comma is refused, so text reads the same in every locale.
    EXPECT_EQ(failure([] { parse(qxFloatVT, "2,5"); }), 1402);
}

TEST(qxTypeString, ChecksCopyTheText) {
    struct {
        qxTypespec* ts;
        const char* text;
        const char* result;   // null: refused with 1408
    } cases[] = {
        {qxStringVT, "Mixed Case", "Mixed Case"},
        {qxStringVT, "", ""},
        {qxStringUpperVT, "abc-Def", "ABC-DEF"},
        {qxStringLowerVT, "abc-Def", "abc-def"},
        {qxStringRestOfLineVT, " a b ", " a b "},
        {qxStringRestOfLine1VT, "x", "x"},
        {qxStringConstVT, "k", "k"},
        {qxStringNotEmptyVT, "x", "x"},
        {qxStringNotEmptyVT, "", nullptr},
    };
    for (const auto& c : cases) {
        // A private copy, so the check below can show that the upper- and lower-case variants
        // never rewrite the caller's text.
        std::string given = c.text;
        qxWord v = 0;
        int error = failure([&] { v = parse(c.ts, given.c_str()); });
        EXPECT_EQ(given, c.text);   // the caller's text is never changed
        // A null expected result marks a text that must be refused with 1408.
        if (c.result == nullptr) {
            EXPECT_EQ(error, 1408) << c.ts->name;
            continue;
        }
        ASSERT_EQ(error, 0) << c.ts->name;
        EXPECT_STREQ(reinterpret_cast<char*>(v), c.result);
        // Formatting a parsed string gives back the stored text unchanged.
        EXPECT_EQ(format(c.ts, v), c.result);
        qxWord copy = c.ts->base->copyValue(v, c.ts->params);
        // The empty string is exempt from the distinct-pointer check because it is one shared
        // string.
        if (c.result[0] != '\0') {
            EXPECT_NE(copy, v);   // "" is one shared string
        }
        EXPECT_STREQ(reinterpret_cast<char*>(copy), c.result);
        // The parsed value and its copy are released separately, since each owns its text.
        release(c.ts, v);
        release(c.ts, copy);
    }
}

TEST(qxTypeEnum, NamesPrefixesAndIndexes) {
    // Builds a run-time enumeration on qxEnumTB with a reference count of 1; the names array stays
    // the caller's.
    qxTypespec* rrw = qxTypeCreateEnum("rrwVT", resetNames, 3);
    struct {
        qxTypespec* ts;
        const char* text;
        long value;
        int error;
    } cases[] = {
        {qxYesNoVT, "y", 1, 0},
        {qxYesNoVT, "YES", 1, 0},
        {qxYesNoVT, "1", 1, 0},
        {qxYesNoVT, "  no\t", 0, 0},
        {qxYesNoVT, "0", 0, 0},
        {qxYesNoVT, "2", 0, 1404},    // not below the count of names
        {qxYesNoVT, "-1", 0, 1404},
        {qxYesNoVT, "maybe", 0, 1404},
        {qxYesNoVT, "", 0, 1405},     // the empty prefix matches both names
        {qxOnOffVT, "ON", 1, 0},
        {qxOnOffVT, "o", 0, 1405},
        {qxTrueFalseVT, "f", 0, 0},
        {qxErrSevVT, "warn", 3, 0},
        {qxErrSevVT, "Internal", 5, 0},
        {qxErrCntxVT, "alert", 2, 0},
        {rrw, "re", 0, 1405},
        {rrw, "rea", 0, 0},
        {rrw, "RESET", 1, 0},
        {rrw, "2", 2, 0},
        {rrw, "3", 0, 1404},
    };
    // Numbers pick names by index and must be below the count of names; text matches a whole name
    // or an unambiguous prefix, ignoring case and surrounding blanks.
    for (const auto& c : cases) expectParse(c.ts, c.text, qxWord(c.value), c.error);
    EXPECT_EQ(format(qxYesNoVT, 1), "Yes");
    // A value with no name is formatted as the number between question marks, for example 5 as
    // "?5?".
    EXPECT_EQ(format(qxYesNoVT, 5), "?5?");
    EXPECT_EQ(format(qxYesNoVT, -1), "?-1?");
    EXPECT_EQ(format(rrw, 2), "write");
    EXPECT_EQ(rrw->base, &qxEnumTB);
    EXPECT_EQ(rrw->refCount, 1);
    // Released as one block; the names stay the caller's.
    qxTypeTSFree(qxTypeTSCopy(rrw));
    // Copying raised the count and freeing the copy lowered it back, so rrw is still alive here.
    EXPECT_EQ(rrw->refCount, 1);
    // The last reference goes; the check below shows the caller's name strings were left alone.
    qxTypeTSFree(rrw);
    EXPECT_STREQ(resetNames[1], "reset");
}

TEST(qxTypeMask, NamesNumbersAndLimits) {
    struct {
        qxTypespec* ts;
        const char* text;
        unsigned long value;
        int error;
    } cases[] = {
        {&rwMaskTS, "read|write", 3, 0},
        {&rwMaskTS, "read + write", 3, 0},
        {&rwMaskTS, "W", 2, 0},
        {&rwMaskTS, "", 0, 0},
        {&rwMaskTS, " | + ", 0, 0},
        {&rwMaskTS, "1|write", 3, 0},
        {&rwMaskTS, "3", 3, 0},
        {&rwMaskTS, "7", 0, 1407},
        {&rwMaskTS, "read|exec", 0, 1404},
        {&rwMaskTS, "99999999999999999999999", 0, 1407},
        {&bits32TS, "b31", 0x80000000UL, 0},
        {&bits32TS, "4294967295", 0xffffffffUL, 0},
        {&bits32TS, "4294967296", 0, 1407},
        {&bits32TS, "b3", 8, 0},      // a whole name wins over longer ones
        {&bits32TS, "b", 0, 1405},
        {&bits33TS, "b0", 0, 1407},   // more than 32 names cannot be a mask
    };
    // Names and numbers may be mixed with "|" or "+", and blanks around them are ignored; a number
    // with a bit beyond the names gives 1407.
    for (const auto& c : cases) expectParse(c.ts, c.text, qxWord(c.value), c.error);
    // Set bits are written as names joined by " + ", lowest bit first.
    EXPECT_EQ(format(&rwMaskTS, 3), "read + write");
    EXPECT_EQ(format(&rwMaskTS, 2), "write");
    EXPECT_EQ(format(&rwMaskTS, 0), "");
    // 5 is bits 0 and 2; bit 2 has no name, so only "read" is written.
    EXPECT_EQ(format(&rwMaskTS, 5), "read");   // bits beyond the names are not shown
    // 0x80000001 sets bits 0 and 31, which come out in that order.
    EXPECT_EQ(format(&bits32TS, qxWord(0x80000001UL)), "b0 + b31");
    // A long token is cut to 99 characters, so it names nothing.
    EXPECT_EQ(failure([] { parse(&rwMaskTS, (std::string(120, 'r')).c_str()); }), 1404);
}

TEST(qxTypeStrArray, FormatAndParseRoundTrip) {
    std::vector<std::string> words = {"a", "b c", "", "q\"x", "back\\slash", "tab\there"};
    // One slot more than the words, left null by calloc, ends the array.
    char** array = static_cast<char**>(calloc(words.size() + 1, sizeof(char*)));
    for (size_t i = 0; i < words.size(); i++) array[i] = qxStrCpy(words[i].c_str());
    // Words holding a blank or tab, or empty ones, are quoted; quotes and backslashes are escaped
    // with a backslash, and the tab is kept raw inside quotes.
    std::string text = format(qxStrArrayVT, reinterpret_cast<qxWord>(array));
    EXPECT_EQ(text, "a \"b c\" \"\" q\\\"x back\\\\slash \"tab\there\"");
    // Parsing the formatted text must give back the same six words in order.
    char** back = reinterpret_cast<char**>(parse(qxStrArrayVT, text.c_str()));
    size_t n = 0;
    for (; back[n] != nullptr; n++) {
        // Stops the loop before indexing past words if the parse returned too many entries.
        ASSERT_LT(n, words.size());
        EXPECT_EQ(back[n], words[n]);
    }
    EXPECT_EQ(n, words.size());
    // The copy is deep: its first string has a different address from the parsed one.
    char** copy = qxTypeStrArrayCopy(back);
    EXPECT_NE(copy[0], back[0]);
    EXPECT_STREQ(copy[1], "b c");
    // Three arrays, three ways of freeing: the parsed one through its typespec, the copy with
    // qxTypeStrArrayFree, and the hand-built one string by string then with free.
    release(qxStrArrayVT, reinterpret_cast<qxWord>(back));
    qxTypeStrArrayFree(copy);
    for (size_t i = 0; i < words.size(); i++) qxStrFree(array[i]);
    free(array);

    // Text of blanks only parses to an array holding just the terminating null.
    char** empty = reinterpret_cast<char**>(parse(qxStrArrayVT, " \t\n"));
    EXPECT_EQ(empty[0], nullptr);
    EXPECT_EQ(format(qxStrArrayVT, reinterpret_cast<qxWord>(empty)), "");
    qxTypeStrArrayFree(empty);
}

TEST(qxTypeTypespec, FormatCopyFree) {
    // A typespec formats as its own name.
    EXPECT_EQ(format(qxTypespecVT, reinterpret_cast<qxWord>(qxOnOffVT)), "qxOnOffVT");
    qxWord copy =
        qxTypespecVT->base->copyValue(reinterpret_cast<qxWord>(qxOnOffVT), qxTypespecVT->params);
    // Copying a typespec returns the same pointer and only raises its reference count, from 1 to
    // 2.
    EXPECT_EQ(copy, reinterpret_cast<qxWord>(qxOnOffVT));
    EXPECT_EQ(qxOnOffTS.refCount, 2);
    release(qxTypespecVT, copy);
    // Releasing the copy lowers the count back to 1.
    EXPECT_EQ(qxOnOffTS.refCount, 1);
    // No text form: a text never becomes a typespec.
    EXPECT_EQ(qxTypespecVT->base->fromString, qxNullTypedataProc);
}

TEST(qxTypeTypespec, RunTimeTypespecsAreReleasedWhole) {
    // A run-time mask as the interpreter makes one: separate record, name,
    // parameter block, names array and names.
    qxTypeEnumParams* params = static_cast<qxTypeEnumParams*>(qxMemMalloc(sizeof *params, "t"));
    const char** names = static_cast<const char**>(qxMemMalloc(2 * sizeof(char*), "t"));
    names[0] = qxStrCpy("alpha");
    names[1] = qxStrCpy("beta");
    params->count = 2;
    params->names = names;
    qxTypespec* ts = static_cast<qxTypespec*>(qxMemMalloc(sizeof *ts, "t"));
    *ts = {qxStrCpy("greekVT"), &qxMaskTB, params, 1};
    // Names are combined in any order: "beta" is 2 and "alpha" is 1, giving 3.
    EXPECT_EQ(parse(ts, "beta+alpha"), 3);
    qxTypeTSCopy(ts);
    // This free only drops the count back to 1, so the typespec can still be used on the next
    // line.
    qxTypeTSFree(ts);
    EXPECT_EQ(format(ts, 2), "beta");
    // The count reaches 0 here and the record, name, parameters, names array and names all go.
    qxTypeTSFree(ts);   // the sanitizer's leak check sees the rest freed
}

TEST(qxTypeTypedata, Boxing) {
    qxWord w = 0;
    // The word is written through the pointer, and that same pointer is returned.
    EXPECT_EQ(qxTypeLongToTypedata(&w, -5), &w);
    EXPECT_EQ(w, -5);
    int x;
    EXPECT_EQ(*qxTypePtrToTypedata(&w, &x), reinterpret_cast<qxWord>(&x));
    EXPECT_EQ(qxTypeReturnArg(77), 77);
    // The no-alloc pointer base frees with the dummy routine, while the plain pointer base does
    // not.
    EXPECT_TRUE(qxTypeIsDummyFree(qxPointerNoAllocTB.freeValue));
    EXPECT_FALSE(qxTypeIsDummyFree(qxPointerTB.freeValue));
    EXPECT_EQ(qxPointerNoAllocTB.copyValue, qxTypeReturnArg);
}

/*
 * Pointer families
 */

typedef struct Thing {
    // Counts references; thingRef and thingUnref move it, so the tests read ownership from it.
    int refs;
    const char* label;
} Thing;

static const char* thingText(Thing* t) {
    return t->label;
}
static Thing* thingRef(Thing* t) {
    t->refs++;
    return t;
}
static void thingUnref(Thing* t) {
    t->refs--;
}
static void thingEmit(Thing* t, qxTypeEmitProc emit, void* context) {
    emit(context, "<");
    emit(context, t->label);
    emit(context, ">");
}
// Static, so the pointer that thingParse returns outlives the call.
static Thing parsedThing = {1, "parsed"};
static void thingParse(const char* text) {
    // The label records whether the parser received empty text.
    parsedThing.label = text[0] == '\0' ? "empty" : "parsed";
    // Reports its result through the same global the library parsers use.
    qxTypeReturnDataV = reinterpret_cast<qxWord>(&parsedThing);
}

// Text, reference and release operations, in that order; the adapters give them the library's
// calling form.
static const qxTypePtrOps thingOps = {qxTypeAdapt<thingText>, qxTypeAdapt<thingRef>,
                                      qxTypeAdapt<thingUnref>};
// Emit, reference, release and parse; text is written through the emit callback rather than
// returned.
static const qxTypePtrEmitOps thingEmitOps = {qxTypeAdapt<thingEmit>, qxTypeAdapt<thingRef>,
                                              qxTypeAdapt<thingUnref>, thingParse};
// The bases with the NoAlloc name leave references alone, and only qxPointer4TB uses the parse
// operation, as the Families test shows.
static qxTypespec thingTS = {"thingVT", &qxPointerTB, &thingOps, 1};
static qxTypespec thingNoAllocTS = {"thingNoAllocVT", &qxPointerNoAllocTB, &thingOps, 1};
static qxTypespec thing3TS = {"thing3VT", &qxPointer3TB, &thingEmitOps, 1};
static qxTypespec thing1TS = {"thing1VT", &qxPointerNoAlloc1TB, &thingEmitOps, 1};
static qxTypespec thing4TS = {"thing4VT", &qxPointer4TB, &thingEmitOps, 1};
// Only the emit operation is given; the test shows how each missing one is handled.
static const qxTypePtrEmitOps formatOnlyOps = {qxTypeAdapt<thingEmit>, nullptr, nullptr, nullptr};
static qxTypespec formatOnlyTS = {"formatOnlyVT", &qxPointer4TB, &formatOnlyOps, 1};

TEST(qxTypePointer, Families) {
    // Starts with one reference, so 2 after a copy means the family took one.
    Thing t = {1, "t"};
    qxWord v = reinterpret_cast<qxWord>(&t);
    struct {
        qxTypespec* ts;
        const char* text;
        bool owns;     // copy and free take and drop references
    } cases[] = {
        {&thingTS, "t", true},
        {&thingNoAllocTS, "t", false},
        {&thing3TS, "<t>", true},
        {&thing1TS, "<t>", false},
        {&thing4TS, "<t>", true},
    };
    for (const auto& c : cases) {
        // Every pointer family reports itself as an owned kind, even those that take no
        // references.
        EXPECT_EQ(c.ts->base->kind, qxTypeKindOwned);
        EXPECT_EQ(format(c.ts, v), c.text) << c.ts->name;
        // Copying never duplicates the object; it returns the same pointer.
        EXPECT_EQ(c.ts->base->copyValue(v, c.ts->params), v);
        EXPECT_EQ(t.refs, c.owns ? 2 : 1) << c.ts->name;
        // The free must undo exactly what the copy did, leaving the count at 1.
        c.ts->base->freeValue(v, c.ts->params);
        EXPECT_EQ(t.refs, 1) << c.ts->name;
        if (c.ts != &thing4TS) {
            // A leftover 9 shows that the 0 below was written by the parse rather than left
            // behind.
            qxTypeReturnDataV = 9;
            EXPECT_EQ(parse(c.ts, "anything"), 0) << c.ts->name;
        }
    }
    // Only the qxPointer4TB family calls the record's parse, which here receives the empty text.
    EXPECT_EQ(parse(&thing4TS, ""), reinterpret_cast<qxWord>(&parsedThing));
    EXPECT_STREQ(parsedThing.label, "empty");
    // Operations a record leaves out: no parse gives 0, no copy the value
    // itself, no free nothing.
    qxTypeReturnDataV = 9;
    // With no parse operation the result is 0, as for the families without one.
    EXPECT_EQ(parse(&formatOnlyTS, "x"), 0);
    // With no reference operation the copy is the value itself and the count does not move.
    EXPECT_EQ(formatOnlyTS.base->copyValue(v, formatOnlyTS.params), v);
    formatOnlyTS.base->freeValue(v, formatOnlyTS.params);
    EXPECT_EQ(t.refs, 1);
}

/*
 * File names
 */

struct qxTypeFileTest : ::testing::Test {
    // A fresh directory per test, made in SetUp and removed with its contents in TearDown.
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qxTypeTestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf " + dir;
        // A non-zero status from rm means something in the directory could not be removed.
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    void write(const char* name, const char* text) const {
        FILE* f = fopen(path(name).c_str(), "w");
        // Inside a void helper this ASSERT only returns from write, not from the test.
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    }
    std::string read(const char* name) const {
        std::string text;
        FILE* f = fopen(path(name).c_str(), "r");
        // A marker that cannot be mistaken for real contents, so a deleted file shows up in the
        // comparison.
        if (f == nullptr) return "<missing>";
        int c;
        while ((c = fgetc(f)) != EOF) text += char(c);
        fclose(f);
        return text;
    }
    size_t entries() const {
        // -A also counts hidden entries, so a stray temporary file made by a check would be
        // counted.
        std::string cmd = "ls -A " + dir + " | wc -l";
        FILE* p = popen(cmd.c_str(), "r");
        size_t n = 0;
        // 999 when the count cannot be read, so the comparison that uses it fails.
        if (fscanf(p, "%zu", &n) != 1) n = 999;
        pclose(p);
        return n;
    }
    // The parse result (an absolute path), or "#number" for a failure.
    std::string parsed(qxTypespec* ts, const std::string& text) const {
        qxWord v = 0;
        int error = failure([&] { v = parse(ts, text.c_str()); });
        if (error != 0) return "#" + std::to_string(error);
        // The parsed path is copied before its word is released.
        std::string result = reinterpret_cast<char*>(v);
        release(ts, v);
        return result;
    }
};

TEST_F(qxTypeFileTest, NamesBecomeAbsolute) {
    char cwd[4096];
    // Relative names are expected to resolve against this directory.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    const char* home = getenv("HOME");
    struct {
        std::string text;
        std::string result;
    } cases[] = {
        {"x.txt", here + "/x.txt"},
        {"a/../b/./c.d", here + "/b/c.d"},
        {"a\\b", here + "/a/b"},
        {dir + "//f", dir + "/f"},
        {"/../../x", "/x"},
        {"", "#1415"},
        {"dir/", "#1415"},
        {"/", "#1415"},
        {std::string(256, 'a'), "#1415"},
        {"~no_such_user_qx/x", "#1415"},
    };
    // Paths are cleaned of ".", ".." and repeated slashes, and backslashes become slashes; empty
    // names, names ending in a slash and overlong ones give 1415.
    for (const auto& c : cases) EXPECT_EQ(parsed(qxFileNameVT, c.text), c.result) << c.text;
    // Checked only when HOME is an absolute path longer than "/", so that home + "/x" is the exact
    // result.
    if (home != nullptr && home[0] == '/' && strlen(home) > 1) {
        EXPECT_EQ(parsed(qxFileNameVT, "~/x"), std::string(home) + "/x");
    }
    // A file name formats as its text.
    EXPECT_EQ(format(qxFileNameVT, reinterpret_cast<qxWord>("/a/b")), "/a/b");
}

TEST_F(qxTypeFileTest, AccessChecks) {
    write("data", "keep me");
    // The read check must accept a FIFO without blocking, though no writer ever opens it.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    struct {
        qxTypespec* ts;
        std::string text;
        bool ok;
        int error;
    } cases[] = {
        {qxFileReadVT, path("data"), true, 0},
        {qxFileReadVT, path("fifo"), true, 0},      // opened without waiting for a writer
        {qxFileReadVT, path("none"), false, 1414},
        {qxFileReadVT, dir + "/.", false, 1414},    // a directory is not a file to read
        {qxFileWriteVT, path("new"), true, 0},
        {qxFileWriteVT, path("data"), true, 0},
        {qxFileWriteVT, path("none/new"), false, 1416},
        {qxFileReadWriteVT, path("data"), true, 0},
        {qxFileReadWriteVT, path("new"), true, 0},
        {qxFileReadWriteVT, path("none/new"), false, 1417},
        {qxFileReadWriteVT, dir + "/.", false, 1417},
    };
    for (const auto& c : cases) {
        std::string r = parsed(c.ts, c.text);
        if (c.ok) {
            // Success yields an absolute path, so only its leading slash is checked.
            EXPECT_EQ(r[0], '/') << c.ts->name << " " << c.text << ": " << r;
        } else {
            EXPECT_EQ(r, "#" + std::to_string(c.error)) << c.ts->name << " " << c.text;
        }
    }
    // Nothing was changed, created or left behind.
    EXPECT_EQ(read("data"), "keep me");
    // Just "data" and the FIFO: the write checks on "new" created nothing and left nothing behind.
    EXPECT_EQ(entries(), 2u);
}

// A file that may be written but not read: the read-write check must open
// it without truncating it and leave it in place.  Root reads every file,
// so the probe first becomes an ordinary user.
QX_PROBE(readWriteCheckNeverTruncates) {
    // The group is changed before the user, since setgid is no longer permitted once root has been
    // given up.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
    char dir[] = "/tmp/qxTypeProbeXXXXXX";
    if (mkdtemp(dir) == nullptr) return 11;
    std::string path = std::string(dir) + "/wo";
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) return 12;
    fputs("precious", f);
    fclose(f);
    // Owner may write but not read, so the read check must fail while the read-write one must not.
    if (chmod(path.c_str(), 0200) != 0) return 13;
    int status = 0;
    qxWord v = 0;
    // Status 1 means the read-write check refused the file; its value is released only on success.
    if (failure([&] { v = parse(qxFileReadWriteVT, path.c_str()); }) != 0) status = 1;
    if (status == 0) release(qxFileReadWriteVT, v);
    // Status 2 means the read check accepted a file it cannot read, or failed with another number.
    if (failure([&] { parse(qxFileReadVT, path.c_str()); }) != 1414) status = 2;
    // Read permission is restored so the contents can be inspected.
    chmod(path.c_str(), 0600);
    char text[32] = "";
    f = fopen(path.c_str(), "r");
    // Status 3 means the file was lost or its text changed, for instance cut to nothing by an open
    // that truncates.
    if (f == nullptr || fgets(text, sizeof text, f) == nullptr || strcmp(text, "precious") != 0)
        status = 3;
    if (f != nullptr) fclose(f);
    unlink(path.c_str());
    rmdir(dir);
    // 0 only when all three checks held; 10 to 13 mark setup steps that failed.
    return status;
}

TEST(qxTypeFile, ReadWriteCheckNeverTruncates) {
    auto r = qxRunProbe("readWriteCheckNeverTruncates");
    // On failure, the output of the run is printed next to its status.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

/*
 * Conversion
 */

// Converts and returns the result word, or "#number" as a failure.
static std::string convert(qxTypespec* from, qxTypespec* to, qxWord value) {
    std::string out;
    int error = failure([&] {
        qxTypeConvert(from, to, &value);
        // out is set only once the conversion returns, so a failure leaves it empty and the number
        // is reported instead.
        out = std::to_string(qxTypeReturnDataV);
    });
    return error != 0 ? "#" + std::to_string(error) : out;
}

// Converts to a string typespec and returns the text.
static std::string convertToText(qxTypespec* from, qxWord value) {
    // Conversion to text leaves a heap string in the global, copied here and then freed with
    // qxStrFree.
    qxTypeConvert(from, qxStringVT, &value);
    char* text = reinterpret_cast<char*>(qxTypeReturnDataV);
    std::string result = text;
    qxStrFree(text);
    return result;
}

static int convertCalls;
static void convertTo42(qxTypespec*, qxTypespec*, qxWord* value) {
    // Counts calls, so the test can show the converter ran exactly once.
    convertCalls++;
    *value = 0;   // a copy of the caller's word
    qxTypeReturnDataV = 42;
}
static void convertTo43(qxTypespec*, qxTypespec*, qxWord*) {
    qxTypeReturnDataV = 43;
}

TEST(qxTypeConvert, RulesInOrder) {
    // 1. A void target does nothing.
    qxTypeReturnDataV = 1234;
    qxWord v = 5;
    qxTypeConvert(qxIntVT, qxVoidVT, &v);
    // A void target leaves the global exactly as it was.
    EXPECT_EQ(qxTypeReturnDataV, 1234);

    // 2. A registered converter comes before the pass-through rules; it gets
    //    a copy of the word; a second registration replaces the first.
    static qxTypespec myEnumTS = {"myEnumVT", &qxEnumTB, qxYesNoTS.params, 1};
    // Before any registration the enumeration passes to an integer by rule 3.
    EXPECT_EQ(convert(&myEnumTS, qxIntVT, 1), "1");
    qxTypeAddConverter(convertTo42, &myEnumTS, qxIntVT);
    v = 1;
    qxTypeConvert(&myEnumTS, qxIntVT, &v);
    EXPECT_EQ(qxTypeReturnDataV, 42);
    // The caller's v is still 1 although the converter wrote 0.
    EXPECT_EQ(v, 1);
    EXPECT_EQ(convertCalls, 1);
    // A converter is found only for its exact pair; another target falls back to the ordinary
    // rules.
    EXPECT_EQ(convert(&myEnumTS, qxCharVT, 1), "1");   // only the registered pair
    qxTypeAddConverter(convertTo43, &myEnumTS, qxIntVT);
    // Registering the same pair again replaces the first converter.
    EXPECT_EQ(convert(&myEnumTS, qxIntVT, 1), "43");

    struct {
        qxTypespec* from;
        qxTypespec* to;
        qxWord value;
        const char* result;
    } cases[] = {
        // 3. Enumerations and masks to integers, within the target's range.
        {qxYesNoVT, qxIntVT, 1, "1"},
        {qxErrSevVT, qxPositiveIntVT, 6, "6"},
        {qxErrSevVT, qxPositiveIntVT, 0, "#1401"},
        {&bits32TS, qxIntVT, qxWord(0x80000000UL), "#1401"},
        {&rwMaskTS, qxCharVT, 3, "3"},
        // 4. Integers to masks and enumerations.
        {qxIntVT, &rwMaskTS, 3, "3"},
        {qxIntVT, &rwMaskTS, 4, "#1401"},
        {qxIntVT, &rwMaskTS, -1, "#1401"},
        {qxIntVT, &bits32TS, qxWord(0xffffffffUL), "4294967295"},
        {qxIntVT, qxYesNoVT, 1, "1"},
        {qxIntVT, qxYesNoVT, 2, "#1401"},
        {qxIntVT, qxYesNoVT, -1, "#1401"},
        // 5. The booleans pass among themselves without text (5 has none).
        {qxYesNoVT, qxOnOffVT, 1, "1"},
        {qxYesNoVT, qxOnOffVT, 5, "5"},
        {qxTrueFalseVT, qxYesNoVT, 0, "0"},
        // ... but not to other enumerations: those go through text.
        {qxYesNoVT, &myEnumTS, 5, "#1404"},
        // 6. Targets without a text parse.
        {qxIntVT, qxTypespecVT, 1, "#1409"},
        {qxIntVT, qxCallbackVT, 1, "#1409"},
        {qxIntVT, qxAnyVT, 1, "#1409"},
        {nullptr, qxCallbackVT, 1, "#1409"},
        // 7. Round trips through text.
        {qxCharVT, qxIntVT, 7, "7"},
        {qxIntVT, qxCharVT, 2000, "#1401"},
        {qxErrSevVT, qxYesNoVT, 0, "#1404"},   // "Error" is no yes/no name
        {qxCallbackVT, qxIntVT, 1, "#1400"},   // no text at all
    };
    for (const auto& c : cases) {
        // A null source is printed as "null", since it has no name.
        EXPECT_EQ(convert(c.from, c.to, c.value), c.result)
            << (c.from ? c.from->name : "null") << " -> " << c.to->name << " " << c.value;
    }
}

// A converter that answers the index of its target among pairTS.
static qxTypespec pairTS[24];
static void convertToIndex(qxTypespec*, qxTypespec* to, qxWord*) {
    // Pointer difference within pairTS gives the target's index, for example 5 for &pairTS[5].
    qxTypeReturnDataV = qxWord(to - pairTS);
}
static void convertFromIndex(qxTypespec* from, qxTypespec*, qxWord*) {
    // 100 is added so results of this direction cannot be confused with convertToIndex's.
    qxTypeReturnDataV = qxWord(100 + (from - pairTS));
}

TEST(qxTypeConvert, ConvertersKeyedByBothTypespecs) {
    // Many converters share a source, many others a target: each pair
    // finds its own, and a pair never registered finds none.
    for (auto& ts : pairTS) ts = {"pairVT", &qxIntTB, qxIntVT->params, 1};
    // pairTS[0] is the source of 23 pairs and the target of 23 others, 46 registrations in all.
    for (int i = 1; i < 24; i++) {
        qxTypeAddConverter(convertToIndex, &pairTS[0], &pairTS[i]);
        qxTypeAddConverter(convertFromIndex, &pairTS[i], &pairTS[0]);
    }
    for (int i = 1; i < 24; i++) {
        qxWord v = 7;
        qxTypeConvert(&pairTS[0], &pairTS[i], &v);
        // Each target must reach convertToIndex and hand back its own index.
        EXPECT_EQ(qxTypeReturnDataV, qxWord(i));
        qxTypeConvert(&pairTS[i], &pairTS[0], &v);
        EXPECT_EQ(qxTypeReturnDataV, qxWord(100 + i));
    }
    // Not registered: the round trip through text keeps the value.
    qxWord v = 7;
    qxTypeConvert(&pairTS[1], &pairTS[2], &v);
    // All pairTS entries share the integer base, so the text round trip turns 7 into "7" and back.
    EXPECT_EQ(qxTypeReturnDataV, qxWord(7));
}

TEST(qxTypeConvert, ThroughText) {
    EXPECT_EQ(convertToText(qxIntVT, 42), "42");
    EXPECT_EQ(convertToText(&rwMaskTS, 3), "read + write");
    EXPECT_EQ(convertToText(qxOnOffVT, 1), "On");
    double* boxed = qxTypeAllocDouble(2.5);
    EXPECT_EQ(convertToText(qxFloatVT, reinterpret_cast<qxWord>(boxed)), "2.5");
    qxWord w = reinterpret_cast<qxWord>(boxed);
    qxTypeConvert(qxFloatVT, qxIntVT, &w);
    // Through text, 2.5 reads back as the integer 2, the fraction dropped as in the "1.9" parse
    // case.
    EXPECT_EQ(qxTypeReturnDataV, 2);
    qxTypeFreeDouble(boxed);

    qxWord on = reinterpret_cast<qxWord>("On");
    qxTypeConvert(qxStringVT, qxOnOffVT, &on);
    EXPECT_EQ(qxTypeReturnDataV, 1);
    qxWord text = reinterpret_cast<qxWord>("abc");
    // "abc" is no integer, so the round trip fails with 1400.
    EXPECT_EQ(failure([&] { qxTypeConvert(qxStringVT, qxIntVT, &text); }), 1400);
    // The failed round trip leaves no try frame behind on the exception stack.
    EXPECT_EQ(qxEx_StackV, nullptr);   // the round trip's frame is gone
    qxWord upper = reinterpret_cast<qxWord>("mixed");
    qxTypeConvert(qxStringVT, qxStringUpperVT, &upper);
    EXPECT_STREQ(reinterpret_cast<char*>(qxTypeReturnDataV), "MIXED");
    // The upper-case result is a new string the caller must free.
    qxStrFree(reinterpret_cast<char*>(qxTypeReturnDataV));
}

TEST(qxTypeCheckVal, AcceptsWhatReadsBack) {
    double* boxed = qxTypeAllocDouble(1.5);
    struct {
        qxTypespec* ts;
        qxWord value;
        int result;
    } cases[] = {
        {qxPositiveIntVT, 0, 0},
        {qxPositiveIntVT, 1, 1},
        {qxCharVT, 1024, 0},
        {qxIntVT, -5, 1},
        {qxYesNoVT, 1, 1},
        {qxYesNoVT, 2, 0},
        {&rwMaskTS, 3, 1},
        {&rwMaskTS, 4, 1},      // bits beyond the names are not written
        {qxStringVT, reinterpret_cast<qxWord>("x"), 1},
        {qxStringVT, 0, 1},     // a null text is checked as a blank
        {qxStringNotEmptyVT, reinterpret_cast<qxWord>(""), 0},
        {qxStringNotEmptyVT, 0, 1},
        {qxFloatVT, reinterpret_cast<qxWord>(boxed), 1},
        {qxPositiveFloatVT, 0, 0},
        {qxFileNameVT, reinterpret_cast<qxWord>("/tmp/x"), 1},
        {qxFileNameVT, reinterpret_cast<qxWord>(""), 0},
        {qxTypespecVT, 0, 1},   // not a checked family
        {qxVoidVT, 0, 1},
    };
    for (const auto& c : cases) {
        // A sentinel showing that a check never writes a result.
        qxTypeReturnDataV = 777;
        // Checks return 1 or 0 rather than throwing, so no error or tag may be left behind.
        EXPECT_EQ(qxTypeCheckVal(c.ts, &c.value), c.result) << c.ts->name << " " << c.value;
        EXPECT_EQ(qxExErrV, nullptr);
        EXPECT_EQ(qxExTagV, 0);
        EXPECT_EQ(qxTypeReturnDataV, 777);
    }
    qxTypeFreeDouble(boxed);
}
