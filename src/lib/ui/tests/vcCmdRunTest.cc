// Commands made and run from scripts, and typed command lines, without a
// display: parameter descriptions and their errors, defaults by
// strategy, the gated run (verification, hooks, disabled, missing and
// extra arguments), Sticky values kept, command lookup by exact name,
// prefix and abbreviation, dollar substitutions and the text form of
// arguments.

#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcCmdtable.h"
#include "vcEvent.h"
#include "vcErr.h"
#include "vcFac.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"

#include "vscmCallback.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"

#include "qxDlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void nothing(qxWord*) {}

// Native pieces of descriptions: a command taking an integer, and
// default procedures of the right and of wrong shapes.
const vscmCallbackRec intCmd = {nothing, "intCmd", qxVoidVT, 3, {vscmVT, vcEventVT, qxIntVT}};
void fortyTwo(qxWord*) { qxTypeReturnDataV = 42; }
const vscmCallbackRec goodDefault = {fortyTwo, "goodDefault", qxIntVT, 1, {vscmVT}};
const vscmCallbackRec stringDefault = {fortyTwo, "stringDefault", qxStringVT, 1, {vscmVT}};
const vscmCallbackRec twoArgDefault = {fortyTwo, "twoArgDefault", qxIntVT, 2, {vscmVT, vscmVT}};
const vscmCallbackRec intArgDefault = {fortyTwo, "intArgDefault", qxIntVT, 1, {qxIntVT}};

vcBrastile shellV;

// A native command keeping its string, integer and string-array arguments.
std::vector<std::string> wordsV;
void keepWords(qxWord* args) {
    wordsV.push_back(reinterpret_cast<const char*>(args[2]));
    wordsV.push_back(std::to_string(args[3]));
    for (char** p = reinterpret_cast<char**>(args[4]); p != nullptr && *p != nullptr; p++) {
        wordsV.push_back(*p);
    }
}
const vscmCallbackRec wordsRow = {keepWords, "keepWords", qxVoidVT, 5,
                                  {vscmVT, vcEventVT, qxStringVT, qxIntVT, qxStrArrayVT}};

class vcCmdRunTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcCmdtableInit();
        vcCmdInit();
        tools = vcFacCreate("tools", vscmVT);
        for (const vscmCallbackRec* rec : {&intCmd, &goodDefault, &stringDefault, &twoArgDefault,
                                           &intArgDefault}) {
            vscmRegisterCallback(nullptr, rec);
        }
        Script("out := nil; function say(x) out = cons(x, out);"
               "function said() { r := reverse(out); out = nil; return r; }"
               "function echo2(d, e, a, b) say(list(a, b));");
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    vcCmd* cmdOf(const char* script) {
        vscmSexp value = vscmParseLine(script, nullptr);
        return reinterpret_cast<vcCmd*>(value->b.word);
    }
    vcFacility* tools = nullptr;
};

// Descriptions: typespecs a parameter cannot take, default procedures
// of the wrong shape, defaults that do not convert; a failed creation
// leaves no command in the table.
TEST_F(vcCmdRunTest, DescriptionErrors) {
    const struct {
        const char* spec;
        const char* result;
    } cases[] = {
        {"list(\"N\", qxStringVT, \"Sticky\", \"x\")", "E1000"},
        {"list(\"N\", qxIntVT, \"Sticky\", 3)", "OK"},
        {"list(\"N\", vscmVT, \"Sticky\", 3)", "OK"},
        {"list(\"N\", \"Dynamic\", goodDefault)", "OK"},
        {"list(\"N\", \"Dynamic\", stringDefault)", "E1200"},
        {"list(\"N\", \"Dynamic\", twoArgDefault)", "E1201"},
        {"list(\"N\", \"Dynamic\", intArgDefault)", "E1202"},
        {"list(\"N\", \"Sticky\", \"not a number\")", "E1400"},
        {"list(\"N\", \"Often\", 1)", "E1404"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("c := vcCmd.Create(`tools, intCmd, \"num\", nil, list(") +
                           c.spec + ")); \"OK\";";
        std::string shown = Script(text.c_str());
        if (std::string(c.result) == "OK") {
            EXPECT_EQ(shown, "\"OK\"") << c.spec;
            EXPECT_NE(vcCmdtableGet(vcFacCommands(tools), "num"), nullptr);
        } else {
            EXPECT_NE(shown.find(std::string(",") + (c.result + 1)), std::string::npos)
                << c.spec << " " << shown;
            EXPECT_EQ(vcCmdtableGet(vcFacCommands(tools), "num"), nullptr) << c.spec;
        }
        Script("c := nil;");
        vcCmdtable_RemoveIf(vcFacCommands(tools), "num", vcCmdtableGet(vcFacCommands(tools), "num"));
    }
}

// Defaults by strategy; a Dynamic procedure sees the data, and its
// failure is 1209 with the failure behind it.
TEST_F(vcCmdRunTest, DefaultsByStrategy) {
    Script("c := vcCmd.Create(`tools, func(d, e, a, b, c, d2, e2) nil;, \"defaults\", nil, list("
           "  list(\"A\", qxStringVT, \"Sticky\", \"first\", `secondary, \"help of A\", 7),"
           "  list(\"B\", \"Constant\", `(1 2)),"
           "  list(\"C\", qxIntVT, \"Dynamic\", func(d) d * 2;),"
           "  list(\"D\", qxIntVT, \"Dynamic\", goodDefault),"
           "  list(\"E\", \"Sticky\", NoDefault)));");
    EXPECT_EQ(Script("vcCmd.DefaultArgs(c, 21);"), "`(\"first\" (1 2) #<qxIntVT 42> #<qxIntVT 42> nil)");
    vcCmd* cmd = cmdOf("c;");
    EXPECT_TRUE(vcCmdSecondary(cmd, 0));
    EXPECT_STREQ(vcCmdParamHelp(cmd, 0), "help of A");
    EXPECT_EQ(std::string(vscmSexpToString(vcCmdParamFlags(cmd, 0))), "`(7)");
    EXPECT_TRUE(vcCmd_NeedsValue(cmd, 4));
    EXPECT_FALSE(vcCmd_NeedsValue(cmd, 0));
    EXPECT_EQ(Script("vcCmd.DefaultArgs(c, \"x\");").substr(0, 6), "E1209,");

    // An editor told to report changes: its edit clears the need of a value.
    vscmParseLine("function watch(editor, note, param) note(param);", nullptr);
    vcCmd_PrepareToReceiveValueVS(Global("watch"), nullptr, cmd, 4);
    EXPECT_FALSE(vcCmd_NeedsValue(cmd, 4));
    vcCmd_CancelParams(cmd);
    EXPECT_TRUE(vcCmd_NeedsValue(cmd, 4));
}

// The gated run: verification, the facility's "before" and "after"
// around the procedure, all with the data and the event; a verification
// failure stops the run; Sticky keeps the values given.
TEST_F(vcCmdRunTest, VerificationAndHooksSurroundTheRun) {
    vscmParseLine("function before(d, e) say(\"before\"); function after(d, e) say(\"after\");",
                  vcFacEnv(tools));
    Script("c := vcCmd.Create(`tools, echo2, \"echo\", nil, list("
           "  list(\"A\", qxStringVT, \"Sticky\", NoDefault), list(\"B\", qxStringVT, \"Constant\", \"b\")));"
           "vcCmd.VerifyParams(c, func(d, e, a, b) { say(list(\"verify\", d, a, b));"
           "  if (string_length(a) == 5) error(\"refused\", a); });");
    vcCmd* cmd = cmdOf("c;");
    EXPECT_TRUE(vcCmd_NeedsValue(cmd, 0));
    Script("vcCmd.Run(c, 5, nil, list(\"one\", \"two\"), TRUE);");
    EXPECT_EQ(Script("said();"),
              "`((\"verify\" 5 \"one\" \"two\") \"before\" (\"one\" \"two\") \"after\")");
    EXPECT_EQ(Script("vcCmd.DefaultArgs(c, nil);"), "`(\"one\" \"b\")");
    EXPECT_FALSE(vcCmd_NeedsValue(cmd, 0));
    vcCmd_CancelParams(cmd);
    EXPECT_FALSE(vcCmd_NeedsValue(cmd, 0));   // it has a value now

    vcReportCapture capture;
    Script("vcCmd.Run(c, 5, nil, list(\"badly\", \"two\"), TRUE);");
    EXPECT_EQ(Script("said();"), "`((\"verify\" 5 \"badly\" \"two\"))");
    EXPECT_NE(capture.text().find("refused"), std::string::npos) << capture.text();
    EXPECT_EQ(Script("vcCmd.VerifyParams(c, func(d) nil;);").substr(0, 5), "E1508");
}

// Runs that do not reach the procedure: disabled (1094 with the command's
// own text, else 1057), fewer arguments than parameters (the dialog's
// branch: the missing value is reported), more (1342, thrown), and an
// argument that does not convert (thrown, the values before it freed).
TEST_F(vcCmdRunTest, RunsThatDoNotReachTheProcedure) {
    Script("c := vcCmd.Create(`tools, func(d, e, a, n) say(a);, \"two\", nil, list("
           "  list(\"Text\", qxStringVT, \"Sticky\", \"\"), list(\"Count\", qxIntVT, \"Sticky\", 1)));");
    vcReportCapture capture;
    Script("vcCmd.Enable(c, FALSE); vcCmd.Run(c, nil, nil, list(\"x\", 1), TRUE);");
    Script("vcCmd.SetDisabledMsg(c, \"not today\"); vcCmd.Run(c, nil, nil, list(\"x\", 1), TRUE);");
    Script("vcCmd.Enable(c, TRUE); vcCmd.run(c, nil, nil);");
    std::string reports = capture.text();
    EXPECT_NE(reports.find("1057"), std::string::npos) << reports;
    EXPECT_NE(reports.find("1094"), std::string::npos) << reports;
    EXPECT_NE(reports.find("not today"), std::string::npos) << reports;
    EXPECT_NE(reports.find("Text needs a value"), std::string::npos) << reports;
    EXPECT_EQ(Script("vcCmd.Run(c, nil, nil, list(\"x\", 1, 2), TRUE);"), "E4209,1342");
    EXPECT_EQ(Script("vcCmd.Run(c, nil, nil, list(\"kept?\", \"many\"), TRUE);"), "E4209,1400");
    EXPECT_EQ(Script("said();"), "nil");
    EXPECT_EQ(Script("vcCmd.Enabled(c);"), "#<qxTrueFalseVT True>");
}

// A command's package functions and a run with record off restoring the
// macro flag.
TEST_F(vcCmdRunTest, ThePackageAnswersForTheCommand) {
    Script("c := vcCmd.Create(`tools, echo2, \"echo\", \"Echo it\", list("
           "  list(\"A\", \"Sticky\", 1), list(\"B\", \"Sticky\", 2)));"
           "vcCmd.SetHelp(c, \"says its arguments\"); vcCmd.SetKey(c, 97);");
    EXPECT_EQ(Script("list(vcCmd.Name(c), vcCmd.Title(c), vcCmd.Help(c), vcCmd.Key(c),"
                     " vcCmd.RequiredArgs(c), vcCmd.MacroFlag(c), vcCmd.Fac(c));"),
              "`(\"echo\" \"Echo it\" \"says its arguments\" #<qxIntVT 97> #<qxIntVT 2>"
              " #<qxTrueFalseVT True> #<vcFacilityVT tools>)");
    Script("vcCmd.RunDefault(c, nil, nil, FALSE);");
    EXPECT_EQ(Script("list(said(), vcCmd.MacroFlag(c));"), "`(((1 2)) #<qxTrueFalseVT True>)");
    EXPECT_EQ(Script("vcCmd.enable(c, FALSE); vcCmd.Enabled(c);"), "#<qxTrueFalseVT False>");
    EXPECT_EQ(Script("vcCmd.EnableApply(vcCmd.Create(`tools, func(d, e) nil;, nil, nil, nil), TRUE);"),
              "E4209,1208");

    // The package vcCmdtable: a table of its own, bound by name; substitution.
    Script("t := vcCmdtable.Create(\"spare\", nil); vcCmdtable.Add(t, \"again\", c);");
    EXPECT_EQ(vcCmdtableGet(reinterpret_cast<vcCmdtable*>(Global("spare")->b.word), "again"),
              cmdOf("c;"));
    EXPECT_EQ(Script("vcCmdtable.Substitute(\"$$x $(2*3)\");"), "\"$x 6\"");
    EXPECT_EQ(Script("vcCmdtable.Substitute(\"$(\");"), "E4209,1213");
    Script("vcCmdtable.Destroy(t);");
    EXPECT_EQ(Script("t;"), "\"<Deleted vcCmdtableVT>\"");
}

/*
 * ----------------------------------------------------------------------
 * Command lines
 * ----------------------------------------------------------------------
 */

class vcCmdlineTest : public vcCmdRunTest {
protected:
    void SetUp() override {
        vcCmdRunTest::SetUp();
        other = vcFacCreate("other", vscmVT);
        qxWord nil = 0;
        a = vcRegionCopy(vcRegionAlloc("a", tools, &nil, 0));   // as their window would
        b = vcRegionCopy(vcRegionAlloc("b", other, &nil, 0));
        Script("function make(fac, name) vcCmd.Create(fac, func(d, e, x) say(list(name, x));, name, nil,"
               "  list(list(\"X\", qxStringRestOfLineVT, \"Sticky\", \"\")));"
               "make(`tools, \"echo\"); make(`tools, \"edit\"); make(`tools, \"Mixed\");"
               "make(`tools, \"_hidden\"); make(`other, \"ed\"); make(`other, \"list\");"
               "vcCmd.Create(`tools, func(d, e, a, b) say(list(a, b));, \"pair\", nil,"
               "  list(list(\"A\", \"Sticky\", 0), list(\"B\", \"Sticky\", 0)));");
        setenv("ZBT_USER", "tester", 1);
    }
    void TearDown() override {
        vcRegionFree(a);
        vcRegionFree(b);
        vcCmdRunTest::TearDown();
    }
    // Runs a line on [a, b]; the words said, or the failure.
    std::string run(const char* line) {
        qxDlistList* list = qxDlistCreate();
        qxDlistAddTail(list, a);
        qxDlistAddTail(list, b);
        int handled = -1;
        std::string failure = FailureOf([&] { handled = vcCmdtableRun(list, line, nullptr); });
        if (!failure.empty()) return failure;
        std::string said = Script("said();");
        return std::to_string(handled) + " " + said;
    }
    vcFacility* other = nullptr;
    vcRegion* a = nullptr;
    vcRegion* b = nullptr;
};

TEST_F(vcCmdlineTest, CommandsAreFoundByExactNameThenUniquePrefix) {
    vcCmdtableAddAbbrev("ll", "echo x");
    vcReportCapture capture;
    const struct {
        const char* line;
        const char* result;
    } cases[] = {
        {"ECHO hi", "1 `((\"echo\" \"hi\"))"},
        {"ec hi", "1 `((\"echo\" \"hi\"))"},
        {"mix  a b ", "1 `((\"Mixed\" \"a b \"))"},
        {"MIXED z", "1 `((\"Mixed\" \"z\"))"},
        {"ed 1", "1 `((\"ed\" \"1\"))"},          // exact in "other" before prefixes
        {"e", "1 nil"},                          // ambiguous: reported, nothing runs
        {"_hid", "0 nil"},
        {"_hidden y", "1 `((\"_hidden\" \"y\"))"},
        {"li now", "1 `((\"list\" \"now\"))"},
        {"li", "1 nil"},                         // no text for its parameter: reported
        {"nosuch", "0 nil"},
        {"", "1 nil"},
        {"   ", "1 nil"},
        {"ll y", "1 `((\"echo\" \"x y\"))"},
        {"LL y", "0 nil"},                       // abbreviations are exact
        {"echo $$HOME $ZBT_USER $(1+2) $(\"a)\") $(\"(\") $", "1 `((\"echo\" \"$HOME tester 3 a) ( $\"))"},
        {"echo $UNSET_ZBT_VARIABLE/x", "E1212"},
        {"echo $(1 + (2)", "E1213"},
        {"echo $(\\", "E1213"},
        {"echo $(nosuchvariable)", "E4307"},
        {"pair list(1,2) list(3,4)", "1 `(((1 2) (3 4)))"},   // script values: words evaluated
    };
    unsetenv("UNSET_ZBT_VARIABLE");
    for (const auto& c : cases) EXPECT_EQ(run(c.line).substr(0, strlen(c.result)), c.result) << c.line;
    EXPECT_NE(capture.text().find("e matches more than one command (other: ed; tools: echo edit)"),
              std::string::npos)
        << capture.text();
    EXPECT_NE(capture.text().find("X needs a value"), std::string::npos) << capture.text();
    // A backslash takes the next character as it is; one at the end, or an
    // end before the closing parenthesis, is 1213.
    const struct {
        const char* text;
        long length;
    } scans[] = {{"(a)b", 3}, {"(\\))", 4}, {"(\")\")", 5}, {"('\"')", 5}, {"([)])", 4},
                 {"({)", -1}, {"(\\", -1}, {"(", -1}};
    for (const auto& c : scans) {
        long length = -1;
        std::string failure = FailureOf([&] { length = vcCmdtable_ScanExpr(c.text); });
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(failure, c.length < 0 ? "E1213" : "") << c.text;
    }
}

// Nothing is cut: a 5,000-character line and long expressions and
// variables go through whole.
TEST_F(vcCmdlineTest, LongLinesAreNeverCut) {
    std::string word(5000, 'w');
    std::string value(3000, 'v');
    setenv("ZBT_LONG", value.c_str(), 1);
    std::string expr = "\"" + std::string(1000, 'e') + "\"";
    std::string line = "echo " + word + " $ZBT_LONG $(" + expr + ")";
    EXPECT_EQ(run(line.c_str()),
              "1 `((\"echo\" \"" + word + " " + value + " " + std::string(1000, 'e') + "\"))");
}

// Typed arguments: words, quoted words, integers, string arrays; the text
// form of the arguments reads back as the same arguments, blanks, quotes
// and dollars included.
TEST_F(vcCmdlineTest, ArgumentsAndTheirTextFormRoundTrip) {
    vscmSexp cell = vscmRegisterCallback(vcFacEnv(tools), &wordsRow);
    vcCmd* cmd = vcCmd_Create(tools, cell, "words", nullptr, 3);
    vcCmdFree(cmd);
    const char* texts[] = {"plain", "two words", "say \"hi\"", "costs $5 and $(x)", "back\\slash", ""};
    for (const char* text : texts) {
        char* array[] = {const_cast<char*>(text), const_cast<char*>("$HOME"), nullptr};
        qxWord args[3] = {reinterpret_cast<qxWord>(text), 7, reinterpret_cast<qxWord>(array)};
        char* line = vcCmdlineArgsToString(cmd, args, 3);
        std::string full = std::string("words ") + line;
        qxStrFree(line);
        wordsV.clear();
        EXPECT_EQ(run(full.c_str()), "1 nil") << full;
        EXPECT_EQ(wordsV, (std::vector<std::string>{text, "7", text, "$HOME"})) << full;
    }
    char* none = vcCmdlineArgsToString(cmd, nullptr, 0);
    EXPECT_STREQ(none, "");
    qxStrFree(none);
    EXPECT_EQ(run("words a notanumber"), "E1400");
}

}  // namespace
