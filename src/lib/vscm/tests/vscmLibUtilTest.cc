// vscmLibUtilTest.cc -- the bindings of the utility and path libraries,
// the error objects and the exception tags; the bindings that call back
// into scripts are run at the top level with every permitted collection
// point collecting.

#include "vscmLibTestUtil.h"

#include "kestrelMsg.h"
#include "vscmEvalRec.h"
#include "vscmList.h"
#include "vscmParse.h"
#include "vscmPrint.h"
#include "vscmStr.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxTestProbe.h"

#include "vsFile.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

/*
 * ----------------------------------------------------------------------
 * Sort
 * ----------------------------------------------------------------------
 */

// Sorting 300 (key . index) pairs, many keys equal, by a script comparison
// of the keys: every comparison is a top-level call after which the heap
// is collected, so each list the sort holds must be a root.
TEST_F(vscmLib, SortUnderCollections) {
    Script("function byKey(a, b) car(a) < car(b);");
    vscmGcVar list(nullptr);
    // Builds 300 pairs in index order from 0 to 299, with keys (i * 37) % 17 in 0..16, so each key
    // repeats. For example, i = 1 gives the key 3.
    for (int i = 299; i >= 0; i--) list = vscmCons(vscmCons(vscmFlocons((i * 37) % 17), vscmFlocons(i)), list);
    // The address before sorting, used to show that a collection moved the list.
    vscmSexp before = list;
    vscmGcAlwaysV = 1;
    vscmGcVar sorted(ApplyGlobal("Sort", {list, Global("byKey")}));
    vscmGcAlwaysV = 0;
    // A changed root shows that a moving collection ran and updated the list.
    EXPECT_NE(vscmSexp(list), before) << "no collection moved the list";
    ASSERT_EQ(vscmIlength(sorted), 300);
    double key = -1, index = -1;
    // Keys must never decrease, and indexes must rise among equal keys, so equal elements keep
    // their order.
    for (vscmSexp p = sorted; p != nullptr; p = p->b.sexp) {
        vscmSexp pair = p->a.sexp;
        ASSERT_EQ(vscmTypeOf(pair), vscmTypeCons);
        double k = pair->a.sexp->a.num, i = pair->b.sexp->a.num;
        ASSERT_GE(k, key);
        if (k == key) {
            ASSERT_GT(i, index) << "equal keys must keep their order";
        }
        key = k;
        index = i;
    }
}

// A single element is returned without calling the comparison. A comparison that always answers 1
// leaves (3 1 2) as it was. A non-list or improper list, a non-procedure, and a one-argument
// procedure are each refused.
TEST_F(vscmLib, SortCases) {
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"Sort(nil, lt);", "nil"},
        {"Sort(list(1), func(a, b) error(\"called\", a););", "`(1)"},
        {"Sort(list(3, 1, 2), lt);", "`(1 2 3)"},
        {"Sort(list(3, 1, 2), func(a, b) a < b;);", "`(1 2 3)"},
        {"Sort(list(5, 3, 9, 1, 7, 2, 8, 6), gt);", "`(9 8 7 6 5 3 2 1)"},
        {"Sort(list(3, 1, 2), func(a, b) 1;);", "`(3 1 2)"},
        {"Sort(list(\"b\", \"a\"), func(a, b) string_lt(a, b););", "`(\"a\" \"b\")"},
        {"Sort(5, lt);", "E4005"},
        {"Sort(cons(1, 2), lt);", "E4005"},
        {"Sort(list(2, 1), qxStrMat);", "E4017"},
        {"Sort(list(2, 1), car);", "E4017"},
        {"Sort(list(2, 1), func(a) a;);", "E4201"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
    vscmGcVar circle(vscmTestList({1, 2, 3}));
    // The third cell's cdr points back to the first. Sort must fail with KESTREL_NOT_PAIR rather
    // than loop on the cycle.
    circle->b.sexp->b.sexp->b.sexp = circle;
    EXPECT_EQ(vscmTestErr([&] { ApplyGlobal("Sort", {circle, Global("lt")}); }), KESTREL_NOT_PAIR);
}

/*
 * ----------------------------------------------------------------------
 * Loops that call scripts
 * ----------------------------------------------------------------------
 */

// The path and environment loops and the error walk, each called at the
// top level with a procedure that allocates, the heap collected after
// every call of it.
TEST_F(vscmLib, LoopsUnderCollections) {
    fs::path dir = ScratchDir("loops");
    // Two of these three files match "*.txt".
    for (const char* name : {"b.txt", "a.txt", "c.dat"}) std::ofstream(dir / name) << "x";
    fs::create_directories(dir / vsWdirCompatibleVersion());
    // note keeps the third element of vsParse's result, the name without directory or extension.
    Script("seen := nil;"
           "function note(x) seen = cons(car(cdr(cdr(vsParse(x)))), seen);"
           "function keep(x) seen = cons(x, seen);"
           "function app(e, a) { seen = cons(list(qxErr.App(e), a), seen); return TRUE; }");
    vscmGcVar spec(vscmStrcons((dir / "*.txt").c_str()));
    vscmGcAlwaysV = 1;
    // seen holds the names reversed: a.txt was visited before b.txt, and c.dat not at all.
    EXPECT_EQ(ApplyGlobal("vsLoop", {spec, Global("vsFILE"), Global("note")}), vscmTrue());
    vscmGcAlwaysV = 0;
    EXPECT_EQ(Script("seen;"), "`(\"b\" \"a\")");

    // The empty entry between the two colons gives no call, and the other entries are visited in
    // order (seen reversed).
    setenv("KS_LIB_PATH", "one:two::three", 1);
    Script("seen = nil;");
    vscmGcAlwaysV = 1;
    ApplyGlobal("env_path", {Global("keep"), vscmStrcons("KS_LIB_PATH")});
    vscmGcAlwaysV = 0;
    EXPECT_EQ(Script("seen;"), "`(\"three\" \"two\" \"one\")");

    // The old WDIR is saved. The cache is reset after each change, both here and when WDIR is put
    // back.
    std::string wdir = getenv("WDIR") != nullptr ? getenv("WDIR") : "";
    setenv("WDIR", dir.c_str(), 1);
    vsResetWdirCache();
    Script("seen = nil;");
    vscmGcAlwaysV = 1;
    ApplyGlobal("wdir_path", {Global("keep")});
    vscmGcAlwaysV = 0;
    // The version subdirectory first, then the directory (seen is reversed).
    std::string version = (dir / vsWdirCompatibleVersion()).string() + "/";
    EXPECT_EQ(Script("seen;"), "`(\"" + dir.string() + "\" \"" + version + "\")");
    setenv("WDIR", wdir.c_str(), 1);
    vsResetWdirCache();

    Script("seen = nil;"
           "e := qxErr.Append(qxErr.Create2(\"first\", qxErrSev.Error, \"x\"),"
           "                  qxErr.Create2(\"second\", qxErrSev.Note, \"y\"));");
    vscmGcAlwaysV = 1;
    // Each error of the chain is passed with the extra argument `arg. app answers TRUE, so the
    // walk goes on and Loop returns TRUE.
    EXPECT_EQ(ApplyTop(Member("qxErr", "Loop"), {Global("e"), Global("app"), vscmStringToSymbol("arg")}),
              vscmTrue());
    vscmGcAlwaysV = 0;
    EXPECT_EQ(Script("seen;"), "`((\"second\" arg) (\"first\" arg))");
    fs::remove_all(dir);
}

/*
 * ----------------------------------------------------------------------
 * Paths and files
 * ----------------------------------------------------------------------
 */

TEST_F(vscmLib, PathFunctions) {
    // "*" matches any run of characters and "?" exactly one, so "a?c" fails on "ac". The vsUppath
    // case shows p itself changed, which is why p is built at run time with + "". vsUppath("")
    // gives nil. A missing file gives nil from vsInfo and 0 from vsFtime.
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"qxStrMat(\"a*c\", \"abc\");", "TRUE"},
        {"qxStrMat(\"a?c\", \"ac\");", "FALSE"},
        {"vsParse(\"/a/b/c.txt\");", "`(\"\" \"/a/b/\" \"c\" \"txt\")"},
        {"vsMerge(\"\", \"dir/\", \"name\", \"ext\");", "\"dir/name.ext\""},
        {"vsDnpath(\"a/b/\", \"c\");", "\"a/b/c/\""},
        {"p := \"a/b/c/\" + \"\"; list(vsUppath(p), p);", "`(\"a/b/\" \"a/b/\")"},
        {"vsUppath(\"\");", "nil"},
        {"vsInfo(\"/no/such/file\");", "nil"},
        {"vsFtime(\"/no/such/file\");", "#<qxIntVT 0>"},
        {"vsSrchdirs(\"no-such-file-anywhere.xyz\", vsFILE);", "nil"},
        {"vsGetini(\"no-such-file-anywhere.xyz\");", "nil"},
        {"list(vsFILE, vsDIR, vsBOTH);", "`(#<vsAttrVT 3> #<vsAttrVT 2> #<vsAttrVT 4>)"},
        {"vsCreate(\"/no/such/dir/f\", vsFILE);", "FALSE"},
        {"istype(vsGetdef(), qxStringVT);", "TRUE"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
}

// The cases run in order on the same files. Deleting f3 a second time gives FALSE. u starts with
// d, so it sorts after d.
TEST_F(vscmLib, FileOperations) {
    fs::path dir = ScratchDir("files");
    std::string base = dir.string() + "/";
    std::string setup = "d := \"" + base + "\";";
    Script(setup.c_str());
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"vsCreate(d + \"f1\", vsFILE);", "TRUE"},
        {"vsCopy(d + \"f1\", d + \"f2\");", "TRUE"},
        {"vsAppend(d + \"f1\", d + \"f2\");", "TRUE"},
        {"vsRename(d + \"f2\", d + \"f3\");", "TRUE"},
        {"car(cdr(cdr(vsInfo(d + \"f3\"))));", "#<vsAttrVT 3>"},
        {"car(cdr(cdr(vsInfo(d))));", "#<vsAttrVT 2>"},
        {"vsFtime(d + \"f3\") > 0;", "TRUE"},
        {"vsDelete(d + \"f3\", vsFILE);", "TRUE"},
        {"vsDelete(d + \"f3\", vsFILE);", "FALSE"},
        {"vsSetdef(d + \"none/\");", "FALSE"},
        {"u := vsUnique(d); fexists(u);", "TRUE"},
        {"string_lt(d, u);", "TRUE"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
    fs::remove_all(dir);
}

// Texts of any length meet the 256-byte buffers of the path library.
TEST_F(vscmLib, PathLimits) {
    // 199 characters and a slash: a 200-character directory.
    std::string dir(199, 'd');
    dir += "/";
    vscmGcVar path(vscmStrcons(dir.c_str()));
    // 200 + 56 characters would not fit: 5509, with no location.
    vscmGcVar c56(vscmStrcons(std::string(56, 'c').c_str()));
    // 200 + 56 = 256 characters leave no room for the terminator of a 256-byte buffer. 200 + 55 =
    // 255 fits, and 0 means no error was raised.
    EXPECT_EQ(vscmTestErr([&] { ApplyGlobal("vsDnpath", {path, c56}); }), KESTREL_DNPATH_LONG);
    vscmGcVar c55(vscmStrcons(std::string(55, 'c').c_str()));
    EXPECT_EQ(vscmTestErr([&] { ApplyGlobal("vsDnpath", {path, c55}); }), 0);
    // vsUnique writes the new path into its buffer: a directory that does
    // not fit is refused with 5510, as is one where no file can be made.
    vscmGcVar longDir(vscmStrcons(("/tmp/" + std::string(300, 'x')).c_str()));
    // "/tmp/" plus 300 characters is longer than the buffer, so no new path can be written.
    EXPECT_EQ(vscmTestErr([&] { ApplyGlobal("vsUnique", {longDir}); }), KESTREL_UNIQUE_FILE);
    vscmGcVar missing(vscmStrcons("/no/such/directory/"));
    EXPECT_EQ(vscmTestErr([&] { ApplyGlobal("vsUnique", {missing}); }), KESTREL_UNIQUE_FILE);
    // A 300-character text gives nil from vsUppath and vsAbsPath rather than a failure.
    EXPECT_EQ(Script(("vsUppath(\"" + std::string(300, 'u') + "/x/\");").c_str()), "nil");
    EXPECT_EQ(Script(("vsAbsPath(\"" + std::string(300, 'u') + "\");").c_str()), "nil");
    // A bad spec: the directory loop reports 5508 on the procedure.
    vscmGcVar spec(vscmStrcons("/tmp/"));
    EXPECT_EQ(vscmTestErr([&] { ApplyGlobal("TraverseDir", {Global("car"), spec, Global("vsFILE")}); }),
              KESTREL_TRAVERSE_DIR);
}

// Without a current directory "vsGetdef" answers FALSE (in a process of
// its own, which may lose its directory).
QX_PROBE(vscmGetdefWithoutDirectory) {
    char dir[] = "/tmp/vscmGetdefXXXXXX";
    // Makes a directory, enters it and removes it, so the process has no current directory. 2
    // means this setup failed, 3 a wrong answer, and 0 success.
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0 || rmdir(dir) != 0) return 2;
    vs_ForgetCwd();
    vscmLibTestStart();
    std::string shown = Script("vsGetdef();");
    vscmTerminate();
    return shown == "FALSE" ? 0 : 3;
}

// The probe runs in a child process. It must end with no signal and status 0, and its error output
// is shown on failure.
TEST(vscmLibProbe, GetdefWithoutDirectory) {
    qxTestProbeResult r = qxRunProbe("vscmGetdefWithoutDirectory", {{"QX_BIN_DIR=" + qxTestBinDir()}});
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
}

/*
 * ----------------------------------------------------------------------
 * Time and the environment
 * ----------------------------------------------------------------------
 */

TEST_F(vscmLib, TimeAndEnvironment) {
    // 86400 * 366 + 3661 seconds: 1970 has 365 days, so day 366 is January 2, 1971, and 3661 s is
    // 01:01:01. Results come back through the & references, and plain values are refused. 366101
    // hundredths of a second make 3661.01 s. putenv with nil removes the variable.
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"m := d := y := h := mi := s := 0; qxCvtTime(86400 * 366 + 3661, &m, &d, &y, &h, &mi, &s);", "TRUE"},
        {"list(m, d, y, h, mi, s);",
         "`(#<qxIntVT 1> #<qxIntVT 2> #<qxIntVT 1971> #<qxIntVT 1> #<qxIntVT 1> #<qxIntVT 1>)"},
        {"qxCvtTime(0, 1, 2, 3, 4, 5, 6);", "E4209,4021"},
        {"qxCvtTimeStr(366101);", "\"01:01:01.01\""},
        {"getenv(\"VSCM_NOT_SET_ANYWHERE\");", "nil"},
        {"putenv(\"VSCM_LIB_VAR\", \"v1\"); getenv(\"VSCM_LIB_VAR\");", "\"v1\""},
        {"put_env(\"VSCM_LIB_VAR=v2\"); get_env(\"VSCM_LIB_VAR\");", "\"v2\""},
        {"putenv(\"VSCM_LIB_VAR\", nil); getenv(\"VSCM_LIB_VAR\");", "nil"},
        {"putenv(\"VSCM_LIB_VAR\", 5);", "E4209,4011"},
        {"env_path(car, \"VSCM_NOT_SET_ANYWHERE\");", "E4209,5506"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
    // "put_env" of a text without "=": 5507 with the failure tag, no location.
    vscmGcVar text(vscmStrcons("novalue"));
    qxErr* error = nullptr;
    long tag = 0;
    // The error is copied before qxExDispose, so it can be examined after the chain is disposed
    // of.
    qxExTry(qxExAll, [&] { ApplyGlobal("put_env", {text}); }, [&] {
        tag = qxExTagV;
        error = qxErrCopy(qxExErrV);
        qxExDispose();
    });
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(tag, qxExFailed);
    EXPECT_EQ(error->number, KESTREL_PUT_ENV);
    EXPECT_EQ(error->location, nullptr);
    // The copy is the test's to destroy.
    qxErrDestroy(error);
}

/*
 * ----------------------------------------------------------------------
 * Errors and exceptions
 * ----------------------------------------------------------------------
 */

TEST_F(vscmLib, ErrorObjects) {
    // e carries a location and number 12. e2, made with Create2, has no location.
    Script("e := qxErr.Create(\"here\", \"tool\", 12, qxErrSev.Warning, \"text\");"
           "e2 := qxErr.Create2(\"tool2\", qxErrSev.Error, \"second\");"
           "st := qxErr.StreamCreate();");
    // Appending e2 to e extends e itself, so a and e print alike. Appending e2 again leaves the
    // count at 2. A FALSE from the procedure ends Loop with FALSE, and any other non-boolean is
    // refused. CurrentError is nil outside a catch.
    static const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"list(qxErr.App(e), qxErr.Text(e), qxErr.Location(e), qxErr.Num(e));",
         "`(\"tool\" \"text\" \"here\" #<qxIntVT 12>)"},
        {"qxErr.Location(e2);", "nil"},
        {"qxErr.Severity(e);", "#<qxErrSevVT Warning>"},
        {"qxErr.SeverityToChar(qxErrSev.Internal);", "'Z'"},
        {"qxErr.CharToSeverity('I');", "#<qxErrSevVT Note>"},
        {"qxErr.StringToSeverity(\"warning\");", "#<qxErrSevVT Warning>"},
        {"qxErr.SeverityToString(qxErrSev.Fatal);", "\"Fatal\""},
        {"qxErr.LocationLine(\"f.ks\", 3);", "\"f.ks, line 3\""},
        {"qxErr.Create(5, \"t\", 1, qxErrSev.Error, \"x\");", "E4209,4211"},
        {"a := qxErr.Append(e, e2); string_eq(qxErr.String(a, qxErrCntx.Stderr), qxErr.String(e, qxErrCntx.Stderr));",
         "TRUE"},
        {"n := 0; qxErr.Loop(a, func(x, y) { n = n + 1; return TRUE; }, nil); n;", "2"},
        // Appending a chain to itself links nothing: a cycle would never end.
        {"qxErr.Append(a, e2); n = 0; qxErr.Loop(a, func(x, y) { n = n + 1; return TRUE; }, nil); n;", "2"},
        {"qxErr.Loop(a, func(x, y) FALSE;, nil);", "FALSE"},
        {"qxErr.Loop(a, func(x, y) 1;, nil);", "E4015"},
        // Reported errors are counted; the list is kept only while an
        // alert shows it.
        {"qxErr.Report(st, qxErr.Create2(\"t\", qxErrSev.Status, \"s\")); qxErr.StreamCount(st);", "#<qxIntVT 0>"},
        {"qxErr.StreamBaddest(st);", "#<qxErrSevVT Status>"},
        {"w := x := y := z := nil; qxErr.StreamSummary(st, &w, &x, &y, &z); list(w, x, y, z);",
         "`(#<qxIntVT 0> #<qxIntVT 0> #<qxIntVT 0> #<qxIntVT 0>)"},
        {"qxErr.Out(5, e);", "E4014"},
        {"qxErr.Out(qxYesNo.Yes, e);", "E4023"},
        {"qxErr.CurrentError();", "nil"},
        {"catch (qxEx.FAILURE) error(\"boom\", 1); exception qxErr.Text(qxErr.CurrentError());", "\"boom 1\""},
        {"catch (qxEx.FAILURE) qxEx.Throw2(qxEx.FAILURE, \"mine\", qxErrSev.Error, \"thrown\");"
         " exception list(qxErr.App(qxErr.CurrentError()), qxErr.Text(qxErr.CurrentError()));",
         "`(\"mine\" \"thrown\")"},
        {"catch (qxEx.FAILURE) qxEx.Throw(qxEx.FAILURE, e); exception qxErr.Num(qxErr.CurrentError());",
         "#<qxIntVT 12>"},
        {"qxEx.Throw2(qxEx.FAILURE, 5, qxErrSev.Error, \"t\");", "E4011"},
        {"qxEx.Throw2(qxEx.FAILURE, \"t\", qxErrSev.Error, 5);", "E4011"},
        {"list(qxEx.ANY, qxEx.USER8, qxEx.ANY_SYSTEM);", "`(#<qxIntVT 16777202> #<qxIntVT 8388608> #<qxIntVT 65520>)"},
    };
    for (auto& c : cases) EXPECT_EQ(Script(c.expr), c.value) << c.expr;
    // The native failure value is the very object bound to qxEx.FAILURE.
    EXPECT_EQ(vscmFailureV, Member("qxEx", "FAILURE"));
}

// "Throw" with the tag of USER1 reaches a native frame catching 0x10000.
TEST_F(vscmLib, ThrowWithAUserTag) {
    // Parsed and converted outside Script, so evaluation runs under a native frame that catches
    // only qxExUser1. The tree is rooted before vscmParseReset.
    vscmGcVar tree(vscm_ParseConvert(vscm_ParseString(
        "qxEx.Throw(qxEx.USER1, qxErr.Create2(\"user\", qxErrSev.Error, \"one\"));")));
    vscmParseReset();
    long tag = 0;
    std::string text;
    // The exception passes out of the evaluation to qxExTry. The tag and text are read before the
    // chain is disposed of.
    qxExTry(qxExUser1, [&] { vscmUnprotectedEval(tree, nullptr); }, [&] {
        tag = qxExTagV;
        text = qxErrText(qxExErrV);
        qxExDispose();
    });
    EXPECT_EQ(tag, qxExUser1);
    EXPECT_EQ(text, "one");
}

// "ReadFile" gives the procedure each error chain of a log file.
TEST_F(vscmLib, ReadingAnErrorFile) {
    fs::path dir = ScratchDir("errfile");
    std::string path = (dir / "run.err").string();
    {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The first chain has a note under its first error. Each chain is written on its own line.
        qxErr* chain = qxErrAppend(qxErrCreate("here, line 2", "tool", 7, qxErrSevError, 0, "first"),
                                   qxErrCreate2("tool", qxErrSevNote, "under it"));
        fprintf(f, "%s\n", qxErr_String(chain, 1));
        qxErr* second = qxErrCreate2("other", qxErrSevWarning, "second");
        fprintf(f, "%s\n", qxErr_String(second, 1));
        fclose(f);
        qxErrDestroy(chain);
        qxErrDestroy(second);
    }
    std::string setup = "path := \"" + path + "\"; seen := nil;";
    Script(setup.c_str());
    // The procedure gets each chain in turn, and Text gives its first error's text, never "under
    // it". A FALSE answer ends ReadFile with FALSE, a non-boolean is refused, and a missing file
    // fails.
    EXPECT_EQ(Script("qxErr.ReadFile(path, func(e) { seen = cons(qxErr.Text(e), seen); return TRUE; });"), "TRUE");
    EXPECT_EQ(Script("seen;"), "`(\"second\" \"first\")");
    EXPECT_EQ(Script("qxErr.ReadFile(path, func(e) FALSE;);"), "FALSE");
    EXPECT_EQ(Script("qxErr.ReadFile(path, func(e) `no;);"), "E4209,4015");
    EXPECT_EQ(Script("qxErr.ReadFile(path + \".none\", car);"), "E5501");
    fs::remove_all(dir);
}
