// The script package "qxPref": options added, set and listed from
// scripts, copies of allocated values, script values kept as options,
// command-line words parsed out of a script list, unknown options.

#include "qxPrefCallbacks.h"
#include "vcTestUtil.h"

#include "vscmGc.h"
#include "vscmPkg.h"

#include "qxPref.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

class qxPrefScript : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        // The package must be registered before the first script names "qxPref", which the very
        // next line does.
        qxPrefRegisterCallbacks(vscmRegisterPackage("qxPref"));
        // Every test reaches its database through the script variable d, and TearDown finds it by
        // the tool name given here.
        Script("d := qxPref.Create (\"tooly\");");
    }
    // The database goes with the interpreter whose values it may hold.
    void TearDown() override {
        while (qxPrefDB* db = qxPref_DBFind(&qxPref_RegistryV, "tooly", 0)) qxPrefDestroy(db);
        vcUi::TearDown();
    }
};

// A string default is converted, copied by the database and the
// converted value freed: LeakSanitizer finds any second copy.
TEST_F(qxPrefScript, AddKeepsOneCopyOfAStringDefault) {
    // Add answers nil. The steps below then show that Setval changes Val but not Default, and that
    // Changed stays TRUE only until Revert restores the default.
    EXPECT_EQ(Script("qxPref.Add (d, \"style\", qxStringVT, \"~~the style\", \"plain\");"), "nil");
    EXPECT_EQ(Script("qxPref.Val (d, \"style\");"), "\"plain\"");
    EXPECT_EQ(Script("qxPref.Setval (d, \"style\", \"fancy\"); qxPref.Val (d, \"style\");"),
              "\"fancy\"");
    EXPECT_EQ(Script("qxPref.Default (d, \"style\");"), "\"plain\"");
    EXPECT_EQ(Script("qxPref.Changed (d, \"style\");"), "TRUE");
    EXPECT_EQ(Script("qxPref.Revert (d, \"style\"); qxPref.Changed (d, \"style\");"), "FALSE");
    // The typespec comes back as a qxTypespecVT value naming the option's type.
    EXPECT_EQ(Script("qxPref.Typespec (d, \"style\");"), "#<qxTypespecVT qxStringVT>");
    // Replace on a name that already exists answers TRUE and installs the new default as the value
    // ("bold"). Add on the same name fails with 1502 instead.
    EXPECT_EQ(Script("qxPref.Replace (d, \"style\", qxStringVT, \"~~again\", \"bold\");"), "TRUE");
    EXPECT_EQ(Script("qxPref.Val (d, \"style\");"), "\"bold\"");
}

TEST_F(qxPrefScript, BadNamesAndValuesFailBeforeTheDatabaseChanges) {
    Script("qxPref.Add (d, \"count\", qxIntVT, \"~~how many\", 3);");
    EXPECT_EQ(Script("qxPref.Val (d, \"nope\");"), "E4209,1500");
    EXPECT_EQ(Script("qxPref.Setval (d, \"count\", \"many\");"), "E4209,1400");
    EXPECT_EQ(Script("qxPref.Val (d, \"count\");"), "#<qxIntVT 3>");
    EXPECT_EQ(Script("qxPref.Add (d, \"count\", qxIntVT, \"~~again\", 4);"), "E4209,1502");
}

TEST_F(qxPrefScript, ScriptValuesSurviveCollections) {
    // Both the default and the value hold lists of type vscmVT, so the database itself must keep
    // them alive across collections.
    Script("qxPref.Add (d, \"shape\", vscmVT, \"~~any value\", list (1, \"two\"));");
    Script("qxPref.Setval (d, \"shape\", list (3));");
    vscmGc(0);
    // Fresh cells are allocated between two collections, so storage freed from either list would
    // be reused and would show up in the printouts below.
    Script("junk := list (1, 2, 3, 4, 5, 6, 7, 8, 9);");
    vscmGc(0);
    EXPECT_EQ(Script("qxPref.Default (d, \"shape\");"), "`(1 \"two\")");
    EXPECT_EQ(Script("qxPref.Val (d, \"shape\");"), "`(3)");
}

TEST_F(qxPrefScript, ParseTakesTheOptionsOutOfAScriptList) {
    Script("qxPref.Add (d, \"count\", qxIntVT, \"~~how many\", 3);");
    Script("args := list (\"first\", \"-tooly.count\", \"5\", \"last\");");
    // Parse takes the quoted variable and rewrites it in place. It removes "-tooly.count" and its
    // word "5", keeps the other words in order, and sets count to 5.
    EXPECT_EQ(Script("qxPref.Parse (\"tooly\", `args); args;"), "`(\"first\" \"last\")");
    EXPECT_EQ(Script("qxPref.Val (d, \"count\");"), "#<qxIntVT 5>");
    Script("none := nil;");
    // An empty list stays nil and is accepted.
    EXPECT_EQ(Script("qxPref.Parse (\"tooly\", `none); none;"), "nil");
}

TEST_F(qxPrefScript, OptionsCallsWithSixArguments) {
    Script("qxPref.Add (d, \"count\", qxIntVT, \"~~how many\", 3);"
           "qxPref.Add (d, \"label\", qxStringVT, \"a label\", \"x\");"
           "qxPref.Setval (d, \"label\", \"y\");");
    // The procedure gets name, help, typespec, value, default and changed flag. Consing and then
    // reversing shows the options in the order they were added.
    EXPECT_EQ(Script("seen := nil;"
                     "qxPref.Options (func (n, h, t, v, dv, c) seen = cons (list (n, h, t, v, dv, c), seen);, d);"
                     "reverse (seen);"),
              "`((\"count\" \"~~how many\" #<qxTypespecVT qxIntVT> #<qxIntVT 3> #<qxIntVT 3> FALSE)"
              " (\"label\" \"a label\" #<qxTypespecVT qxStringVT> \"y\" \"x\" TRUE))");
    // UserOptions visits only "label" here. Of the two options, it is the one that was changed and
    // the one whose help lacks the "~~" prefix.
    EXPECT_EQ(Script("seen = nil; qxPref.UserOptions (func (n, h, t, v, dv, c) seen = cons (n, seen);, d);"
                     " seen;"),
              "`(\"label\")");
    EXPECT_EQ(Script("n := 0; qxPref.Options (func (a, b, c, d, e, f) { n = n + 1; car (1); }, d);"),
              "E4005");
    EXPECT_EQ(Script("n;"), "1");
}

TEST_F(qxPrefScript, WriteIniWritesTheDatabase) {
    Script("qxPref.Add (d, \"count\", qxIntVT, \"~~how many\", 3); qxPref.Setval (d, \"count\", 9);");
    // The process id in the name keeps parallel runs from writing the same file.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qxPrefScript-" + std::to_string(getpid()) + ".ini");
    std::string line = "qxPref.WriteIni (d, \"" + file.string() + "\", TRUE);";
    EXPECT_EQ(Script(line.c_str()), "TRUE");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Only checks that the option name and its set value 9 appear somewhere in the text, not the
    // layout of the file.
    EXPECT_NE(text.str().find("count"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("9"), std::string::npos) << text.str();
    std::filesystem::remove(file);
}

// Arguments of the wrong kind fail with the interpreter's numbered
// messages and leave the variables as they were.
TEST_F(qxPrefScript, BadArgumentsAreRefused) {
    Script("qxPref.Add (d, \"count\", qxIntVT, \"~~how many\", 3);");
    Script("mixed := list (\"-tooly.count\", 4);");
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"qxPref.Parse (\"tooly\", 3);", "E4021"},
        {"qxPref.Parse (\"tooly\", `mixed);", "E4011"},
        {"qxPref.WriteIni (d, \"/nonexistent/dir/x.ini\", 5);", "E4015"},
        {"qxPref.Options (7, d);", "E1365"},
        {"vcFac.Loop (\"no procedure\");", "E1365"},
    };
    for (const Case& c : cases) {
        std::string got = Script(c.line);
        EXPECT_EQ(got.substr(0, 1), "E") << c.line;
        // c.error + 1 skips the leading "E", so the number is found even behind a prefix such as
        // "E4209,".
        EXPECT_NE(got.find(c.error + 1), std::string::npos) << c.line << " gave " << got;
    }
    // None of the refused calls touched the database: in particular, the "-tooly.count" in the
    // mixed list was not applied.
    EXPECT_EQ(Script("qxPref.Val (d, \"count\");"), "#<qxIntVT 3>");
}
