// qxIniTest.cc -- tests of ini files: the line grammar, quoted values,
// loading and merging at start-up, reading into one database and
// rewriting.

#include "qxIni.h"

#include "qxMsgTestUtil.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"
#include "qxlibMsg.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Databases of two tools, each with the options geometry (integer),
// verbose (Yes/No) and name (string); the ini registry is forgotten before
// and after, so that every test loads its files afresh.
struct qxIniFile : testing::Test {
    // Scratch directory that ini() writes each test's files into; operator/ joins it with a file
    // name.
    qxTestDir dir;
    // The two tool databases, q for "Quillamot" and b for "brastile", are made in SetUp and
    // destroyed in TearDown. Tests that restart call both in turn.
    qxPrefDB* q = nullptr;
    qxPrefDB* b = nullptr;

    // Each option gets a default: geometry 0, verbose 0 (No) and name the text "none", whose
    // pointer travels in the qxWord as string values do. str() reads such a pointer back.
    static qxPrefDB* make(const char* tool) {
        qxPrefDB* db = qxPrefCreate(tool);
        qxWord zero = 0;
        qxWord name = reinterpret_cast<qxWord>("none");
        qxPrefAdd(db, "geometry", qxIntVT, nullptr, &zero);
        qxPrefAdd(db, "verbose", qxYesNoVT, nullptr, &zero);
        qxPrefAdd(db, "name", qxStringVT, nullptr, &name);
        return db;
    }
    // The registry is forgotten before the databases are made, since a file is loaded once per run
    // and an earlier test's load would otherwise serve this one.
    void SetUp() override {
        qxPref_IniForget();
        q = make("Quillamot");
        b = make("brastile");
    }
    // Besides freeing, TearDown requires that no error is left pending in qxExErrV. For this
    // reason, tests that catch an error chain take it out and clear the variable.
    void TearDown() override {
        qxPrefDestroy(q);
        qxPrefDestroy(b);
        qxPref_IniForget();
        EXPECT_EQ(qxExErrV, nullptr);
    }
    // Writes an ini file into the scratch directory; its path.
    std::string ini(const std::string& file, const std::string& text) {
        std::string path = dir / file;
        qxTestWriteFile(path, text);
        return path;
    }
    // With argc 0 and no argv, only the file takes part. The tests expect 1 when the file was
    // found and 0 when it was not.
    static int parse(const std::string& path) {
        int argc = 0;
        return qxPrefParse(path.c_str(), &argc, nullptr);
    }
    // The string option's value is a char pointer stored in the qxWord; it is copied into a
    // std::string for comparison.
    static std::string str(qxPrefDB* db, const char* name) {
        return reinterpret_cast<const char*>(qxPrefVal(db, name));
    }
};

}  // namespace

/*
 * ----------------------------------------------------------------------
 * Lines and values
 * ----------------------------------------------------------------------
 */

TEST(qxIni, LinesSplitByTheGrammar) {
    // Names of 100 characters are longer than the split keeps; the last case expects tool and
    // option each cut to 79 characters.
    std::string longName(100, 'N');
    // option is the splitter's return, 1 for an option line and 0 otherwise. named says whether a
    // tool was written before the dot, and marked says whether the line began with the "|5.0"
    // mark.
    struct Case {
        std::string line;
        int option;
        const char *tool, *name, *value;
        int named, marked;
    } cases[] = {
        {"geometry 640x480\n", 1, "**global**", "geometry", "640x480", 0, 0},
        {"  QUILLAMOT.Geometry \t 1 | size  \n", 1, "quillamot", "geometry", "1 | size", 1, 0},
        {"|5.0 brastile.bindings_timeout 100", 1, "brastile", "bindings_timeout", "100", 1, 1},
        {"|5.0\tdebug", 1, "**global**", "debug", "", 0, 1},
        {"a.b.c 1", 1, "a", "b.c", "1", 1, 0},
        {"|4.0 x.y 1", 0, "", "", "", 0, 0},
        {"|comment x.y 1", 0, "", "", "", 0, 0},
        {"|5.0", 0, "", "", "", 0, 0},
        {"|5.00 x.y 1", 0, "", "", "", 0, 0},
        {"", 0, "", "", "", 0, 0},
        {" \t \n", 0, "", "", "", 0, 0},
        {".geometry 1", 0, "", "", "", 0, 0},
        {"quillamot. 1", 0, "", "", "", 0, 0},
        {longName + "." + longName + " v", 1, nullptr, nullptr, "v", 1, 0},
    };
    // The long case's expected texts need a string that lives through the loop, so they are filled
    // in here rather than in the table.
    std::string cut(79, 'n');
    cases[13].tool = cut.c_str();
    cases[13].name = cut.c_str();
    // The cases show the grammar. Leading blanks and case are dropped from names, and the first
    // dot splits tool from option, so "a.b.c" gives option "b.c". A line without a dot belongs to
    // "**global**". The value keeps inner blanks but loses trailing ones. Only the exact mark
    // "|5.0" followed by a blank lets a "|" line be an option; "|4.0", "|5.00", a bare mark, a
    // blank line and an empty tool or option all give 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qxPrefIniLine l;
        // ASSERT ends the test on a wrong return, so the fields of l are read only for lines taken
        // as options.
        ASSERT_EQ(qxPref_IniSplit(c.line.c_str(), &l), c.option);
        if (!c.option) continue;
        EXPECT_STREQ(l.tool, c.tool);
        EXPECT_STREQ(l.option, c.name);
        // The value is a pointer into the line plus a length, not a terminated string.
        EXPECT_EQ(std::string(l.value, l.valueLength), c.value);
        EXPECT_EQ(l.namedTool, c.named);
        EXPECT_EQ(l.marked, c.marked);
    }
}

TEST(qxIni, ValuesQuotedOrCutAtTheComment) {
    // With quoted 1, a value in double quotes keeps "|" and blanks. A backslash escapes only a
    // quote or a backslash, so \n stays two characters. Anything after the closing quote except a
    // comment is TRAILING, and an unclosed quote, even one ending in a backslash, is NOQUOTE. With
    // quoted 0 the text is cut at the first "|" and trailing blanks are dropped, quotes and all.
    struct Case {
        const char* value;
        int quoted;
        const char* text;   // what is read
        int error;          // or the message thrown
    } cases[] = {
        {"640x480", 1, "640x480", 0},
        {"1 | size", 1, "1", 0},
        {"| only a comment", 1, "", 0},
        {"\"a | b\"", 1, "a | b", 0},
        {"\"say \\\"hi\\\" \\\\ \\n\"  | note", 1, "say \"hi\" \\ \\n", 0},
        {"\"\"", 1, "", 0},
        {"\"a | b\"", 0, "\"a", 0},
        {"\"open", 1, nullptr, QXLIB_PREF_NOQUOTE},
        {"\"ends in a backslash\\", 1, nullptr, QXLIB_PREF_NOQUOTE},
        {"\"done\" extra", 1, nullptr, QXLIB_PREF_TRAILING},
        {"\"done\"\"again\"", 1, nullptr, QXLIB_PREF_TRAILING},
    };
    // One buffer serves every case, so each call must replace the text left by the case before.
    qxStrBuf* buf = qxStrBufCreate(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Any thrown error is captured as number and location; the cases expect number 0 when
        // nothing is thrown.
        qxTestCaught caught = qxTestCatch(
            [&] { qxPref_IniValue(c.value, strlen(c.value), c.quoted, buf); });
        EXPECT_EQ(caught.number, c.error);
        if (c.text != nullptr) {
            EXPECT_STREQ(buf->text, c.text);
        } else {
            // A value read on its own has no file or line, so these failures are expected to carry
            // an empty location.
            EXPECT_EQ(caught.location, "");
        }
    }
    qxStrBufDestroy(buf);
}

/*
 * ----------------------------------------------------------------------
 * Loading and merging
 * ----------------------------------------------------------------------
 */

TEST_F(qxIniFile, ToolLinesWinOverGlobalLinesInEitherOrder) {
    // The second text puts the tool line first and writes tool and option in other cases, so
    // neither order nor case decides the winner.
    for (const char* text : {"geometry 1\nquillamot.geometry 2\n",
                             "QUILLAMOT.geometry 2\nGeometry 1\n"}) {
        SCOPED_TRACE(text);
        // Restarting forgets the registry, so the same file name is loaded afresh for the second
        // text.
        TearDown();
        SetUp();
        EXPECT_EQ(parse(ini("order.ini", text)), 1);
        EXPECT_EQ(qxPrefVal(q, "geometry"), 2);
        EXPECT_EQ(qxPrefVal(b, "geometry"), 1);
        // The flags tell whether an option's value came from a line naming its tool or from a
        // global line. Quillamot takes its own line, while brastile gets only the global one.
        EXPECT_EQ(qxPref_Find(q, "geometry")->flags & (qxPrefFlagTool | qxPrefFlagGlobal),
                  qxPrefFlagTool);
        EXPECT_EQ(qxPref_Find(b, "geometry")->flags & (qxPrefFlagTool | qxPrefFlagGlobal),
                  qxPrefFlagGlobal);
    }
}

TEST_F(qxIniFile, LaterLinesWinAndCommentsAreSkipped) {
    parse(ini("later.ini",
              "|comment name c\n"
              "|4.0 quillamot.name four\n"
              "|5.0 quillamot.name five\n"
              "quillamot.name \"two words\" | quoted\n"
              "brastile.name plain | comment\n"
              "\n"
              "brastile.name last\n"));
    EXPECT_EQ(str(q, "name"), "two words");
    EXPECT_EQ(str(b, "name"), "last");
    // The ini registry remembers where each text came from.
    qxPrefDB* iniB = qxPref_DBFind(&qxPref_IniRegistryV, "brastile", 0);
    ASSERT_NE(iniB, nullptr);
    EXPECT_STREQ(qxPref_Find(iniB, "name")->source, (dir / "later.ini").c_str());
    EXPECT_EQ(qxPref_Find(iniB, "name")->sourceLine, 7);
}

TEST_F(qxIniFile, CommandLineAndCallsWinOverIniLines) {
    // The arguments are writable arrays because the parse takes out what it consumes: argc goes
    // from 3 to 1, leaving the program name.
    char prog[] = "prog", flag[] = "-quillamot.geometry", value[] = "5";
    char* argv[] = {prog, flag, value, nullptr};
    int argc = 3;
    qxWord nine = 9;
    // Set by a call before the parse; the file's brastile.geometry 2 must not replace it.
    qxPrefSetval(b, "geometry", &nine);
    std::string path = ini("cmd.ini", "quillamot.geometry 1\nbrastile.geometry 2\ngeometry 3\n");
    EXPECT_EQ(qxPrefParse(path.c_str(), &argc, argv), 1);
    EXPECT_EQ(argc, 1);
    // The command line's 5 beats the ini file's 1 for quillamot.
    EXPECT_EQ(qxPrefVal(q, "geometry"), 5);
    EXPECT_EQ(qxPrefVal(b, "geometry"), 9);

    // Databases made later still receive the loaded values.
    qxPrefDB* late = make("latetool");
    // The file was loaded by the first parse, yet the database made afterwards still receives the
    // global line's 3.
    parse(path);
    EXPECT_EQ(qxPrefVal(late, "geometry"), 3);
    qxPrefDestroy(late);
}

TEST_F(qxIniFile, AFileIsLoadedOncePerRun) {
    std::string path = ini("once.ini", "quillamot.name first\n");
    parse(path);
    // The file on disk changes and the option returns to its default. The second parse still
    // reports 1 and applies the first text, so the file is not read again.
    qxTestWriteFile(path, "quillamot.name second\n");
    qxPrefRevert(q, "name");
    EXPECT_EQ(parse(path), 1);
    EXPECT_EQ(str(q, "name"), "first");
}

TEST_F(qxIniFile, BooleanWordsAndBadValues) {
    struct Case {
        const char* word;
        qxWord value;
    } words[] = {{"YES", 1}, {"Yes", 1}, {"true", 1}, {"1", 1}, {"on", 1},
                 {"No", 0},  {"off", 0}, {"FALSE", 0}, {"0", 0}};
    // Each word gets a fresh file and fresh databases. The table shows the words are matched
    // without regard to case, with 1 and on meaning yes and 0 and off meaning no.
    for (const Case& c : words) {
        SCOPED_TRACE(c.word);
        TearDown();
        SetUp();
        parse(ini(std::string(c.word) + ".ini", std::string("quillamot.verbose ") + c.word));
        EXPECT_EQ(qxPrefVal(q, "verbose"), c.value);
    }

    // Not a boolean word: thrown from a tool's line, ignored on a global one.
    TearDown();
    SetUp();
    // Unreadable values on global lines throw nothing and leave both databases unchanged.
    parse(ini("global.ini", "verbose maybe\ngeometry many\n"));
    EXPECT_EQ(qxPrefChanged(q, "verbose"), 0);
    EXPECT_EQ(qxPrefChanged(b, "geometry"), 0);
    std::string path = ini("tool.ini", "|ok\nquillamot.verbose maybe\n");
    qxTestCaught c = qxTestCatch([&] { parse(path); });
    EXPECT_EQ(c.tag, qxExFailed);
    EXPECT_EQ(c.number, QXLIB_PREF_BADLINE);
    EXPECT_EQ(c.location, path + ", line 2");
    EXPECT_EQ(qxPrefChanged(q, "verbose"), 0);
}

TEST_F(qxIniFile, BadQuotedValuesAreLocated) {
    struct Case {
        const char* text;
        int line, cause;
    } cases[] = {
        {"quillamot.name ok\nquillamot.name \"open\n", 2, QXLIB_PREF_NOQUOTE},
        {"\n\nname \"closed\" then more\n", 3, QXLIB_PREF_TRAILING},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string path = ini("bad" + std::to_string(n++) + ".ini", c.text);
        qxErr* chain = nullptr;
        // The handler takes the chain out of qxExErrV and clears it, so TearDown's check passes
        // and the chain is freed here.
        qxExTry(qxExAll, [&] { parse(path); }, [&] {
            chain = qxExErrV;
            qxExErrV = nullptr;
        });
        ASSERT_NE(chain, nullptr);
        // The outer error locates the line; the next one in the chain gives the quoting cause.
        EXPECT_EQ(chain->number, QXLIB_PREF_BADLINE);
        EXPECT_EQ(std::string(chain->location), path + ", line " + std::to_string(c.line));
        ASSERT_NE(chain->next, nullptr);
        EXPECT_EQ(chain->next->number, c.cause);
        qxErrDestroy(chain);
    }
}

TEST_F(qxIniFile, BadLinesLeaveTheOthersApplied) {
    // The first bad line is thrown (a malformed one before a value that
    // does not parse); every good line before and after it counts, and the
    // bad options keep their defaults.
    std::string path = ini("mixed.ini",
                           "quillamot.verbose maybe\nquillamot.geometry 4\n"
                           "brastile.name \"open\nbrastile.geometry 6\nquillamot.name \"x\"\n");
    qxErr* chain = nullptr;
    qxExTry(qxExAll, [&] { parse(path); }, [&] {
        chain = qxExErrV;
        qxExErrV = nullptr;
    });
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(std::string(chain->location), path + ", line 3");
    EXPECT_EQ(chain->next->number, QXLIB_PREF_NOQUOTE);
    ASSERT_NE(chain->next->next, nullptr);
    EXPECT_EQ(std::string(chain->next->next->location), path + ", line 1");
    qxErrDestroy(chain);
    EXPECT_EQ(qxPrefVal(q, "geometry"), 4);
    EXPECT_EQ(qxPrefVal(b, "geometry"), 6);
    EXPECT_EQ(str(q, "name"), "x");
    EXPECT_EQ(qxPrefChanged(q, "verbose"), 0);
    EXPECT_EQ(str(b, "name"), "none");
    // The file is loaded once: a later parse reports only what does not
    // parse for the databases.
    qxTestCaught c = qxTestCatch([&] { parse(path); });
    EXPECT_EQ(c.location, path + ", line 1");
}

TEST_F(qxIniFile, DirectoriesAndFifosAreNotFound) {
    // A directory and a fifo named like ini files are reported as not found, just like a missing
    // file.
    mkdir((dir / "adir.ini").c_str(), 0755);
    ASSERT_EQ(mkfifo((dir / "afifo.ini").c_str(), 0644), 0);
    EXPECT_EQ(parse(dir / "adir.ini"), 0);
    EXPECT_EQ(parse(dir / "afifo.ini"), 0);
    EXPECT_EQ(parse(dir / "missing.ini"), 0);
    // qxPrefReadIniFile likewise returns 0 for the fifo.
    EXPECT_EQ(qxPrefReadIniFile(q, (dir / "afifo.ini").c_str(), qxDummyProcAs<qxPrefIniLineProc>(),
                                0),
              0);
}

TEST_F(qxIniFile, ToolNamesAreSearchedAlongTheSearchPath) {
    ini("qxinitesttool.ini", "quillamot.geometry 42\n");
    ini("other.cfg", "quillamot.name found\n");
    // The old WDIR is saved so it can be restored at the end, whether it was set or not.
    const char* old = getenv("WDIR");
    std::string saved = old != nullptr ? old : "";
    setenv("WDIR", dir.path.c_str(), 1);
    // The cache is reset after each change of WDIR so the search reads the new value.
    vsResetWdirCache();
    // A bare tool name finds "qxinitesttool.ini" in WDIR, and a name with its own extension is
    // found as given. A name with no matching file gives 0.
    EXPECT_EQ(parse("qxinitesttool"), 1);
    EXPECT_EQ(parse("other.cfg"), 1);
    EXPECT_EQ(parse("qxinitestmissing"), 0);
    if (old != nullptr) setenv("WDIR", saved.c_str(), 1);
    else unsetenv("WDIR");
    vsResetWdirCache();
    // Checked after WDIR is restored: the values were applied by the parses above.
    EXPECT_EQ(qxPrefVal(q, "geometry"), 42);
    EXPECT_EQ(str(q, "name"), "found");
}

/*
 * ----------------------------------------------------------------------
 * Reading into one database
 * ----------------------------------------------------------------------
 */

static int iniKeepLine(qxWord context, const char* line) {
    // Gets each line that qxPrefReadIniFile does not take itself, without its newline. The context
    // carries the vector, and returning 0 on "stop" ends the reading.
    auto* lines = reinterpret_cast<std::vector<std::string>*>(context);
    lines->push_back(line);
    return strcmp(line, "stop") != 0;
}

TEST_F(qxIniFile, ReadIniFileSetsItsOptionsAndHandsOverTheRest) {
    qxWord one = 1;
    // Set by a call, so the file's "no" for verbose must not replace it.
    qxPrefSetval(q, "verbose", &one);
    std::string path = ini("read.ini",
                           "geometry 3 | cut here\n"
                           "quillamot.verbose no\n"
                           "quillamot.name \"quoted\"\n"
                           "brastile.geometry 4\n"
                           "abbrev q quit\n"
                           "quillamot.unknown 1\n");
    std::vector<std::string> lines;
    // Quillamot takes the global geometry and its own known lines. Brastile's line, the global
    // abbrev line and quillamot's unknown option go to the callback in file order, and b stays at
    // 0.
    EXPECT_EQ(qxPrefReadIniFile(q, path.c_str(), iniKeepLine, reinterpret_cast<qxWord>(&lines)),
              1);
    EXPECT_EQ(qxPrefVal(q, "geometry"), 3);
    EXPECT_EQ(qxPrefVal(q, "verbose"), 1);           // set by a call
    EXPECT_EQ(str(q, "name"), "\"quoted\"");         // no quoted form here
    EXPECT_EQ(qxPrefVal(b, "geometry"), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"brastile.geometry 4", "abbrev q quit",
                                               "quillamot.unknown 1"}));

    // "a" is handed over, then "stop" makes the callback return 0. Reading ends, the call returns
    // 0, and the geometry 9 on the next line is never applied.
    qxTestWriteFile(path, "a\nstop\nquillamot.geometry 9\n");
    lines.clear();
    EXPECT_EQ(qxPrefReadIniFile(q, path.c_str(), iniKeepLine, reinterpret_cast<qxWord>(&lines)),
              0);
    EXPECT_EQ(qxPrefVal(q, "geometry"), 3);

    // A bad value is thrown; the options set before it keep their values.
    qxTestWriteFile(path, "quillamot.geometry 8\nquillamot.geometry x\n");
    qxTestCaught c = qxTestCatch([&] {
        qxPrefReadIniFile(q, path.c_str(), qxDummyProcAs<qxPrefIniLineProc>(), 0);
    });
    // Here the type's own error comes out directly, not wrapped in BADLINE.
    EXPECT_EQ(c.number, QXLIB_TYPE_NOTINT);
    EXPECT_EQ(qxPrefVal(q, "geometry"), 8);
}

/*
 * ----------------------------------------------------------------------
 * Rewriting
 * ----------------------------------------------------------------------
 */

TEST_F(qxIniFile, RewriteKeepsForeignLinesCommentsAndOrder) {
    // The name option, after qxPrefCompatible with 0, is written with the "|5.0" mark. Extra is
    // declared here, has no line in the file and is appended.
    qxWord geometry = 64, name = reinterpret_cast<qxWord>("new name");
    qxPrefSetval(q, "geometry", &geometry);
    qxPrefSetval(q, "name", &name);
    qxPrefCompatible(q, "name", 0);
    qxWord extra = 3;
    qxPrefAdd(q, "Extra", qxIntVT, nullptr, &extra);
    qxPrefSetval(q, "extra", &extra);
    std::string path = ini("rewrite.ini",
                           "| settings of the suite\n"
                           "   QUILLAMOT.Geometry 1234567 | size\n"
                           "brastile.geometry 2\n"
                           "  verbose yes  \n"
                           "quillamot.unknown x\n"
                           "quillamot.name old|c\n");
    // Tool lines get the tool's spelling "Quillamot" and the option's declared name, and leading
    // blanks go. The comment keeps its column: without the indent, "| size" sat at column 27 after
    // "1234567", so the shorter "64" is padded with six blanks. Other tools' lines, unknown
    // options and comments stay, and the global "verbose yes" takes q's unchanged No.
    EXPECT_EQ(qxPrefWriteIniFile(q, path.c_str(), 1), 1);
    EXPECT_EQ(qxTestReadFile(path),
              "| settings of the suite\n"
              "Quillamot.geometry 64      | size\n"
              "brastile.geometry 2\n"
              "verbose No\n"
              "quillamot.unknown x\n"
              "|5.0 Quillamot.name new name|c\n"
              "Quillamot.Extra 3\n");
    // The temporary file beside the target is gone after a successful rewrite.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A new file gets the changed options, without the tool when not asked.
    std::string fresh = dir / "fresh.ini";
    // With 0 the tool name is left off. Only the changed options are written, in declaration
    // order, so the unchanged verbose is absent.
    EXPECT_EQ(qxPrefWriteIniFile(q, fresh.c_str(), 0), 1);
    EXPECT_EQ(qxTestReadFile(fresh), "geometry 64\n|5.0 name new name\nExtra 3\n");
}

TEST_F(qxIniFile, RewriteThatCannotWriteLeavesTheOldFile) {
    std::string path = ini("keep.ini", "quillamot.geometry 1\n");
    qxWord two = 2;
    qxPrefSetval(q, "geometry", &two);
    // The temporary file cannot be made.
    mkdir((path + ".tmp").c_str(), 0755);
    EXPECT_EQ(qxPrefWriteIniFile(q, path.c_str(), 1), 0);
    // A target in a missing directory fails as well.
    EXPECT_EQ(qxPrefWriteIniFile(q, (dir / "nodir/x.ini").c_str(), 1), 0);
    rmdir((path + ".tmp").c_str());
    // The rename fails: the "file" is a directory.
    std::string asDir = dir / "isdir.ini";
    // The target is itself a directory, so replacing it fails, and the temporary file must then be
    // removed.
    mkdir(asDir.c_str(), 0755);
    EXPECT_EQ(qxPrefWriteIniFile(q, asDir.c_str(), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(asDir + ".tmp"));
    // The original file is untouched by all three failures.
    EXPECT_EQ(qxTestReadFile(path), "quillamot.geometry 1\n");
}

QX_PROBE(iniRewriteOnAFullDisk) {
    // Runs as a probe given QX_TEST_DIR, so the file-size limit set below applies to the probe's
    // run alone.
    const char* dir = getenv("QX_TEST_DIR");
    std::string path = std::string(dir) + "/full.ini";
    qxPrefDB* db = qxPrefCreate("quillamot");
    std::string big(20000, 'x');
    qxWord value = reinterpret_cast<qxWord>(big.c_str());
    qxPrefAdd(db, "big", qxStringVT, nullptr, &value);
    qxPrefSetval(db, "big", &value);
    // Writes beyond 4 kbytes fail as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The result goes to standard output for the test to read; 0 means the 20000-byte value could
    // not be written.
    printf("written %d\n", qxPrefWriteIniFile(db, path.c_str(), 1));
    return 0;
}

TEST(qxIni, RewriteOnAFullDiskLeavesTheOldFile) {
    qxTestDir dir;
    std::string old = "quillamot.big small\n| a comment\n";
    qxTestWriteFile(dir / "full.ini", old);
    // The old file must survive byte for byte, and no temporary file may remain.
    qxTestProbeResult r = qxRunProbe("iniRewriteOnAFullDisk", {{"QX_TEST_DIR=" + dir.path}});
    EXPECT_EQ(r.out, "written 0\n") << r.err;
    EXPECT_EQ(qxTestReadFile(dir / "full.ini"), old);
    EXPECT_FALSE(std::filesystem::exists(dir / "full.ini.tmp"));
}

// A malformed line read while no "qxlib.vmb" can be found: the failure is
// one of the library's fixed texts, and nothing read is left behind.
QX_PROBE(iniBadLineWithoutMessageFile) {
    qxTestDir dir;
    if (chdir(dir.path.c_str()) != 0) return 2;
    // With the current directory and the program's directory both empty, no message file can be
    // found.
    vsSetexedir((dir / "program").c_str());    // the program's directory is empty too
    qxTestWriteFile(dir / "bad.ini", "quillamot.a \"open\nquillamot.b \"x\" y\nquillamot.c 3\n");
    std::string path = dir / "bad.ini";
    qxTestCaught caught = qxTestCatch([&] { qxPrefParse(path.c_str(), nullptr, nullptr); });
    // The failure's text goes to standard output for the test to search.
    printf("%s", caught.text.c_str());
    // Forgetting the registry frees what loading kept, so a leak report would point at the failure
    // itself.
    qxPref_IniForget();
    // Exits 0 only when a failure was thrown.
    return caught.tag == qxExFailed ? 0 : 1;
}

TEST(qxIni, BadLineWithoutTheMessageFileLeaksNothing) {
    // Runs once plainly and once with QX_PURIFY=1. Each run must exit 0, print the fixed text
    // naming the message file, and bring no LeakSanitizer report.
    for (std::vector<std::string> env : {std::vector<std::string>{}, {"QX_PURIFY=1"}}) {
        qxTestProbeResult r = qxRunProbe("iniBadLineWithoutMessageFile", {env});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Can't open message file qxlib.vmb"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
    }
}
