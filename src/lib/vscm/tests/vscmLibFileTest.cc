// vscmLibFileTest.cc -- file handles, regular expressions and the tables
// of the package "qxSym"; the collector's part (the subject of a match,
// the keys of table objects, table loops) is run at the top level, where
// collections happen.

#include "vscmLibTestUtil.h"

#include "kestrelMsg.h"
#include "vscmLibFile.h"
#include "vscmLibSym.h"
#include "vscmList.h"
#include "vscmNum.h"
#include "vscmStr.h"

#include "qxErrReport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// One script expression and the printed text Script must return for it: a value in its printed
// form, or "E" followed by the numbers of the failure's chain.
struct vscmCase {
    const char* expr;
    const char* value;
};

// Runs the cases in order in the same interpreter. Globals set by one case (f, g, re, t) are seen
// by the cases after it. A mismatch is reported together with its expression.
static void runCases(std::initializer_list<vscmCase> cases) {
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
}

/*
 * ----------------------------------------------------------------------
 * Files
 * ----------------------------------------------------------------------
 */

static int reported;
// The number of the last error passed to countReport. With the count in reported, the test checks
// both how many reports were made and which error came last.
static int reportedNumber;

// Takes the place of the error output procedure while it is installed. It counts each error it
// receives and keeps its number, then destroys that error.
static void countReport(qxErrStream*, qxErr* error) {
    reported++;
    reportedNumber = error->number;
    qxErrDestroy(error);
}

// The cases depend on their order: f is written and closed, then the same file is read back
// through g.
TEST_F(vscmLib, FileHandles) {
    fs::path dir = ScratchDir("handles");
    // d ends in a slash, so file names can be joined to it with +.
    Script(("d := \"" + dir.string() + "/\"; text := \"x\" + \"\";").c_str());
    // In mode "w", "two\r\n" is read back in mode "r" as "two\n". After the final 'x', fgetchar
    // gives nil and fgetline gives EOF.
    runCases({
        {"f := fopen(d + \"t\", \"w\");", ("#<qxFileVT open " + dir.string() + "/t for w>").c_str()},
        {"fputline(f, \"one\\n\"); fputline(f, \"two\\r\\n\"); fputchar(f, 'x'); fclose(f);", "nil"},
        {"f;", ("#<qxFileVT closed " + dir.string() + "/t for w>").c_str()},
        {"fexists(d + \"t\");", "TRUE"},
        {"g := fopen(d + \"t\", \"r\"); list(fgetline(g), fgetline(g));", "`(\"one\\n\" \"two\\n\")"},
        {"list(fgetchar(g), fgetchar(g), fgetline(g) == EOF);", "`('x' nil TRUE)"},
        // A handle open for reading cannot be written.
        {"fputline(g, text);", "E5505"},
        {"fputchar(g, int2char(65));", "E5504"},
        // Closed handles refuse every read and write.
        {"fgetline(f);", "E5503"},
        {"fgetchar(f);", "E5503"},
        {"fget32(f, qxIntVT);", "E5503"},
        {"fputline(f, text);", "E5503"},
        {"fputchar(f, int2char(65));", "E5503"},
        {"fopen(d + \"missing\", \"r\");", "E4209,5501"},
        {"fopen(d + \"t\", \"rw\");", "E4209,5501"},
        {"fopen(d + \"t\", \"r,ccs=UTF-8\");", "E4209,5501"},
        {"fclose(#<qxFileVT none>);", "E4202"},
    });
    // Closing a closed handle is reported, not thrown.
    qxErrOutFunc saved = qxErrOutFuncV;
    // Reports go to countReport instead of the normal output until the saved procedure is put
    // back.
    qxErrOutFuncV = countReport;
    reported = 0;
    // f was already closed by the cases, so both of these closes are reported. The script still
    // goes on and yields `after.
    EXPECT_EQ(Script("fclose(f); fclose(f); `after;"), "after");
    // Restored straight after the script, so only the two closes above are counted.
    qxErrOutFuncV = saved;
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(reportedNumber, KESTREL_FILE_CLOSED_TWICE);
    fs::remove_all(dir);
}

TEST_F(vscmLib, ReadingBytesAndCharacters) {
    fs::path dir = ScratchDir("bytes");
    // The length is passed explicitly because the data holds zero bytes, which would end a C
    // string.
    std::ofstream(dir / "b", std::ios::binary).write("\x00\x00\x01\x02\xff\xff\xff\xfe\x09\x0a", 10);
    // The file is written in binary mode so the "\r\n" reaches the file unchanged.
    std::ofstream(dir / "c", std::ios::binary) << "a\r\nb";
    Script(("d := \"" + dir.string() + "/\";").c_str());
    // Two 4-byte reads use eight of the ten bytes, so the third fget32 finds too few and gives
    // nil. In mode "r", "\r\n" is read as one '\n' and the end gives nil. In mode "rb", '\r' and
    // '\n' come back separately.
    runCases({
        {"h := fopen(d + \"b\", \"rb\"); fget32(h, qxIntVT);", "#<qxIntVT 258>"},
        {"fget32(h, qxFloatVT);", "#<qxFloatVT -2>"},
        {"fget32(h, qxIntVT);", "nil"},
        {"t := fopen(d + \"c\", \"r\"); list(fgetchar(t), fgetchar(t), fgetchar(t), fgetchar(t));",
         "`('a' '\n' 'b' nil)"},
        {"t := fopen(d + \"c\", \"rb\"); list(fgetchar(t), fgetchar(t), fgetchar(t));", "`('a' '\r' '\n')"},
    });
    fs::remove_all(dir);
}

/*
 * ----------------------------------------------------------------------
 * Regular expressions
 * ----------------------------------------------------------------------
 */

TEST_F(vscmLib, RegularExpressions) {
    // Before any exec, group 0 is nil. Groups 0 to 2 hold the whole match and its two groups.
    // Indexes 3 and 9 give nil, but 10 is refused with a conversion failure. A failed exec clears
    // the groups of the earlier match.
    runCases({
        {"re := kestrel.re_compile(\"([a-z]+)=([0-9]*)\");", "#<qxRegexpVT ([a-z]+)=([0-9]*)>"},
        {"kestrel.re_getmatch(re, 0);", "nil"},
        {"kestrel.re_exec(re, \"  key=42 \");", "TRUE"},
        {"list(kestrel.re_getmatch(re, 0), kestrel.re_getmatch(re, 1), kestrel.re_getmatch(re, 2));",
         "`(\"key=42\" \"key\" \"42\")"},
        {"kestrel.re_getmatch(re, 3);", "nil"},
        {"kestrel.re_getmatch(re, 9);", "nil"},
        // A failed match leaves no match behind.
        {"kestrel.re_exec(re, \"none\");", "FALSE"},
        {"kestrel.re_getmatch(re, 1);", "nil"},
        {"kestrel.re_getmatch(re, 10);", "E4209,1401"},
        {"kestrel.re_compile(\"a(b\");", "E4209,0"},
        // The text form reads back as a compiled expression.
        {"kestrel.re_exec(#<qxRegexpVT b+>, \"abbc\");", "TRUE"},
    });
}

// The subject of the last match is kept by the object: collections and
// new allocations do not free the text the match positions point into.
TEST_F(vscmLib, MatchSubjectSurvivesCollections) {
    // The compiled expression is kept as a root, so the collections below update it rather than
    // free it.
    vscmGcVar re(ApplyTop(Member("kestrel", "re_compile"), {vscmStrcons("w(o+)rd")}));
    // Collects at every permitted collection point. TearDown also clears this flag, in case an
    // ASSERT ends the test early.
    vscmGcAlwaysV = 1;
    EXPECT_EQ(ApplyTop(Member("kestrel", "re_exec"), {re, vscmStrcons("a wooord here")}), vscmTrue());
    // Fills the heap with 8000 unreachable strings across four explicit collections. Storage that
    // dead cells leave behind is reused, so a subject the object did not hold would be
    // overwritten.
    for (int round = 0; round < 4; round++) {
        for (int i = 0; i < 2000; i++) vscmStrcons("filler text of a dead string");
        vscmGc(0);
    }
    // Group 1 of "w(o+)rd" matched against "a wooord here" is "ooo".
    vscmSexp match = ApplyTop(Member("kestrel", "re_getmatch"), {re, vscmFlocons(1)});
    vscmGcAlwaysV = 0;
    ASSERT_TRUE(vscmIsString(match));
    EXPECT_STREQ(vscmStrText(match), "ooo");
}

/*
 * ----------------------------------------------------------------------
 * Tables
 * ----------------------------------------------------------------------
 */

TEST_F(vscmLib, StringTables) {
    // Store with 5 or `sym is found by the texts "5" and "sym". Three distinct keys give size 3.
    // Remove returns the removed value, and nil when the key is absent. After "k" is removed, Loop
    // sees two entries, both string keys.
    runCases({
        {"t := qxSym.StrCreate(3);", "#<tableVT 0>"},
        {"qxSym.Store(t, 5, `five);", "five"},
        {"qxSym.Fetch(t, \"5\");", "five"},
        {"t[\"k\"] = 1; t[\"k\"];", "1"},
        {"qxSym.Store(t, `sym, 2); qxSym.Fetch(t, \"sym\");", "2"},
        {"qxSym.Size(t);", "#<qxIntVT 3>"},
        {"qxSym.Remove(t, \"k\");", "1"},
        {"qxSym.Remove(t, \"k\");", "nil"},
        {"qxSym.Fetch(t, \"none\");", "nil"},
        {"seen := nil; qxSym.Loop(t, func(k, v) seen = cons(istype(k, qxStringVT), seen);); seen;", "`(TRUE TRUE)"},
        {"qxSym.Clear(t); qxSym.Size(t);", "#<qxIntVT 0>"},
        {"qxSym.Size(5);", "E4018"},
        {"qxSym.Size(car(car(qxErr)));", "E4018"},
        {"qxSym.Fetch(list(1), 1);", "E4018"},
        // Every script value shares the type base of table cells, so the
        // table's overload takes the call and refuses the value.
        {"n := 5; n[\"k\"];", "E4018"},
    });
}

TEST_F(vscmLib, TableObjects) {
    // List keys are matched as the same object: k is found again, but a fresh list(1, 2) is not.
    // The float 2.5 is matched by value. The keys k, 2.5 and `a give size 3, and removing 2.5
    // leaves 2.
    runCases({
        {"o := qxSym.ObjCreate(5);", "#<qxSymTableVT 0 element symbol table>"},
        {"k := list(1, 2); o[k] = `listed; o[k];", "listed"},
        {"o[list(1, 2)];", "nil"},
        {"o[2.5] = `flo; o[2.5];", "flo"},
        {"o[\"s\"];", "nil"},
        {"qxSym.Store(o, `a, 1); qxSym.Size(o);", "#<qxIntVT 3>"},
        {"qxSym.Remove(o, 2.5); qxSym.Size(o);", "#<qxIntVT 2>"},
        {"o;", "#<qxSymTableVT 2 element symbol table>"},
    });
}

// Keys that hash by their cell's address are found again after the
// collector has moved them.
TEST_F(vscmLib, TableObjectKeysSurviveCollections) {
    // A 7-slot table held as a root. Each of the 50 keys is a fresh one-element list, whose hash
    // comes from its cell's address.
    vscmGcVar table(ApplyTop(Member("qxSym", "ObjCreate"), {vscmFlocons(7)}));
    // Keeps every key alive and, after a collection, gives its moved address.
    vscmGcVar keys(nullptr);
    for (int i = 0; i < 50; i++) {
        vscmSexp key = vscmCons(vscmFlocons(i), nullptr);
        keys = vscmCons(key, keys);
        ApplyTop(Member("qxSym", "Store"), {table, key, vscmFlocons(i)});
    }
    // Three collections, so the key cells are moved away from the addresses they were stored
    // under.
    for (int round = 0; round < 3; round++) vscmGc(0);
    // Each fetch may collect again: the keys are read afresh from the root.
    int found = 0;
    for (int i = 0; i < 50; i++) {
        // The key is read afresh from keys on each pass, because the Fetch before it may have
        // moved it.
        vscmSexp value = ApplyTop(Member("qxSym", "Fetch"), {table, vscmListIRef(keys, i)});
        // A hit is a flonum equal to the number held in the car of its key.
        if (vscmTypeOf(value) == vscmTypeFlonum && value->a.num == vscmListIRef(keys, i)->a.sexp->a.num) found++;
    }
    EXPECT_EQ(found, 50);
}

// "Loop" called at the top level with a procedure that allocates and
// changes the table: every entry is visited once, the heap collected
// after each call.
TEST_F(vscmLib, TableLoopUnderCollections) {
    // visit adds k + "!" to t, and visitObj adds a new list key to o, both while the loop over
    // that table is running.
    Script("t := qxSym.StrCreate(5); o := qxSym.ObjCreate(5); seen := nil;"
           "qxSym.Store(t, \"a\", 1); qxSym.Store(t, \"b\", 2); qxSym.Store(t, \"c\", 3);"
           "qxSym.Store(o, list(`x), 10); qxSym.Store(o, list(`y), 20);"
           "function visit(k, v) { seen = cons(list(k, v), seen); qxSym.Store(t, string_append(k, \"!\"), 0); }"
           "function visitObj(k, v) { seen = cons(car(k), seen); qxSym.Store(o, list(v), v); }");
    vscmGcAlwaysV = 1;
    // Only the three entries present before the loop are visited. The three keys added during it
    // bring t's size to 6.
    ApplyTop(Member("qxSym", "Loop"), {Global("t"), Global("visit")});
    vscmGcAlwaysV = 0;
    // Sorted by key before comparing, because the test does not rely on the order in which Loop
    // visits entries.
    EXPECT_EQ(Script("Sort(seen, func(a, b) string_lt(car(a), car(b)););"), "`((\"a\" 1) (\"b\" 2) (\"c\" 3))");
    EXPECT_EQ(Script("qxSym.Size(t);"), "#<qxIntVT 6>");
    Script("seen = nil;");
    vscmGcAlwaysV = 1;
    // o is visited twice, once per original key. Each visit adds a new key, giving size 4.
    ApplyTop(Member("qxSym", "Loop"), {Global("o"), Global("visitObj")});
    vscmGcAlwaysV = 0;
    EXPECT_EQ(Script("length(seen);"), "2");
    EXPECT_EQ(Script("qxSym.Size(o);"), "#<qxIntVT 4>");
}

// What a script asks of a table's size and growth is clamped.
TEST_F(vscmLib, TableLimits) {
    // A request for 1e9 slots is clamped to VSCM_SYM_MAX_SLOTS. The symbol table is reached
    // through the object's b.word.
    vscmGcVar object(ApplyTop(Member("qxSym", "ObjCreate"), {vscmFlocons(1e9)}));
    vscmSymTab* st = reinterpret_cast<vscmSymTab*>(object->b.word);
    EXPECT_EQ(st->table->slotCount, VSCM_SYM_MAX_SLOTS);
    // A size within the limit is taken exactly.
    ApplyTop(Member("qxSym", "Resize"), {object, vscmFlocons(3)});
    EXPECT_EQ(st->table->slotCount, 3u);
    // A load of 1e-6 and a growth of 1e9 are clamped to 0.5 and 8.0.
    ApplyTop(Member("qxSym", "Dynamic"), {object, vscmFlocons(1e-6), vscmFlocons(1e9)});
    ASSERT_NE(st->table->growth, nullptr);
    EXPECT_EQ(st->table->growth->load, 0.5);
    EXPECT_EQ(st->table->growth->growth, 8.0);
    // Four entries in three slots exceed the 0.5 load, so the table grows. It must not grow beyond
    // 64 slots.
    for (int i = 0; i < 4; i++) ApplyTop(Member("qxSym", "Store"), {object, vscmFlocons(i), vscmFlocons(i)});
    EXPECT_LE(st->table->slotCount, 64u);
    ApplyTop(Member("qxSym", "Resize"), {object, vscmFlocons(2147483647)});
    EXPECT_EQ(st->table->slotCount, VSCM_SYM_MAX_SLOTS);
    // String tables clamp their requested size in the same way.
    vscmSexp strings = ApplyTop(Member("qxSym", "StrCreate"), {vscmFlocons(2e9)});
    EXPECT_EQ(vscmTableOf(strings)->slotCount, VSCM_SYM_MAX_SLOTS);
}

TEST_F(vscmLib, ValueHash) {
    // nil hashes to 0. Floats are cut toward zero: 3.9 gives 3 and -3.9 gives -3 as an unsigned
    // value. 1e20 and NaN give 0x7fffffff, and -NaN gives 0x80000000.
    EXPECT_EQ(vscmSexpHash(nullptr), 0u);
    EXPECT_EQ(vscmSexpHash(vscmFlocons(3.9)), 3u);
    EXPECT_EQ(vscmSexpHash(vscmFlocons(-3.9)), uint32_t(-3));
    EXPECT_EQ(vscmSexpHash(vscmFlocons(1e20)), 0x7fffffffu);
    EXPECT_EQ(vscmSexpHash(vscmFlocons(std::nan(""))), 0x7fffffffu);
    EXPECT_EQ(vscmSexpHash(vscmFlocons(-std::nan(""))), 0x80000000u);
    EXPECT_EQ(vscmSexpHash(vscmComplexcons(1.5, 2.5)), 3u);
    vscmSexp typed = vscm_TypespecMake(qxIntVT, 5);
    // A typed value hashes to its type's address plus its number, 5.
    EXPECT_EQ(vscmSexpHash(typed), uint32_t(reinterpret_cast<uintptr_t>(qxIntVT) + 5));
    vscmSexp pair = vscmCons(nullptr, nullptr);
    // A pair's hash is the same each time it is taken from the same cell.
    EXPECT_EQ(vscmSexpHash(pair), vscmSexpHash(pair));
    EXPECT_EQ(Script("qxSym.Hash(-3.9);"), "#<qxIntVT -3>");
}
