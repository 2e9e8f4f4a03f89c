// Macro lines without a display, after the framework's start-up: the line
// formats read back by the interpreter's statement reader, key literals,
// file names, comments, the coordinate mode switches, the tool id of a
// statement and the parts of a place.

#include "qxTestProbe.h"
#include "vcMac.h"
#include "vcMacInt.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmGc.h"
#include "vscmList.h"
#include "vscmParse.h"
#include "vscmStr.h"
#include "vscmChar.h"
#include "vscmNum.h"
#include "vscmSym.h"

#include "qxStr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts failed checks; the probe reports failure through its exit status when this is not zero.
int failuresV;

void check(bool ok, const std::string& what) {
    // A failed check prints and counts instead of stopping, so one probe run reports every
    // mismatch.
    if (ok) return;
    failuresV++;
    printf("FAILED: %s\n", what.c_str());
}

void checkEq(const std::string& got, const std::string& want, const std::string& what) {
    check(got == want, what + ": got [" + got + "], want [" + want + "]");
}

// Reads the first statement of a text with the statement reader and parses
// it (nothing is evaluated).  "" and the count of statements through n.
std::vector<std::string> readBack(const std::string& text, int* n) {
    std::vector<std::string> out;
    // The text is opened read-only as an in-memory file, so the statement reader sees it like a
    // macro file.
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    int atEnd = 0, line = 1;
    *n = 0;
    qxExTry(qxExAll, [&] {
        for (;;) {
            qxStrBuf* stmt = vscmParseGetNextStmt(f, &atEnd, &line);
            std::string s(stmt->text, size_t(stmt->length));
            qxStrBufDestroy(stmt);
            // A blank statement found at the end is neither counted nor parsed.
            if (s.find_first_not_of(" \t\n") == std::string::npos && atEnd) break;
            (*n)++;
            // The parse tree is held as a collector variable while vcMac_TreeFields appends its
            // fields, tagged S:, N: or C:.
            vscmGcVar tree(vscm_ParseString(s.c_str()));
            vcMac_TreeFields(tree.v, out);
            if (atEnd) break;
        }
    }, [&] {
        // After a failure the error chain is appended as one "E" entry after any fields read
        // before it.
        out.push_back("E" + vcTest_Chain());
    });
    fclose(f);
    return out;
}

std::string line(const char* fn, const char* fac, const char* region, const char* cmd,
                 const char* coords, int key, const char* text, const char* window,
                 const char* args) {
    // The formatted line is a new text, copied and then freed.
    char* l = vcMac_FormatLine(fn, fac, region, cmd, coords, key, text, window, args);
    std::string s = l;
    qxStrFree(l);
    return s;
}

std::string fileText(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A recording by hand into path, as vcMacStart leaves it.
void recordInto(const char* path) {
    vcMac_ResetAll();
    FILE* f = fopen(path, "w");
    // The file is created or emptied here and closed at once; for /dev/full the open succeeds and
    // only later writes fail.
    if (f != nullptr) fclose(f);
    vcMacV.fileName = qxStrCpy(path);
    vcMacV.flags |= vcMacMaster;
    vcMac_Push(vcMacRecording);
}

void formats() {
    // As the master, a line carries no tool id before its facility.
    vcMacV.flags |= vcMacMaster;
    checkEq(line("vcMac.pa", "vcPicklist", "picklist", "_set", "10, 20", 'a', "", "vcMac.Win",
                 nullptr),
            "vcMac.pa (\"vcPicklist:picklist\", \"_set\", 10, 20, 'a', \"\", vcMac.Win);\n",
            "master line without arguments");
    checkEq(line("vcMac.ua", "f", "r", "go", "\"1 0\"", 'x', "t", "vcMac.Win2", "  "),
            "vcMac.ua (\"f:r\", \"go\", \"1 0\", 'x', \"t\", vcMac.Win2);\n",
            "blank arguments leave the bare name");
    vcMacV.flags &= uint8_t(~vcMacMaster);
    int saved = vcMacV.ownToolId;
    vcMacV.ownToolId = 77;
    // Without the master flag the own tool id, 77 here, comes first in the place.
    checkEq(line("vcMac.pa", "f", "r", "go", "1, 2", 'x', "", "\"w\"", nullptr),
            "vcMac.pa (\"77:f:r\", \"go\", 1, 2, 'x', \"\", \"w\");\n",
            "another tool's line has its tool id first");
    // The tool id and the master flag are restored for the checks that follow.
    vcMacV.ownToolId = saved;
    vcMacV.flags |= vcMacMaster;

    // Texts of any bytes read back as themselves (cut to 127 where the
    // format says so).
    std::string args = "\"a b\" \"say \\\"hi\\\"\" $HOME \\ end";
    // A region with a quote, a backslash, a newline, a tab and a control byte, to be read back
    // unchanged.
    std::string region = "reg\"ion\\\n\t\x01 x";
    std::string text(200, 'y');   // cut to 127
    int n = 0;
    std::string l = line("vcMac.pa", "vcTxShell", region.c_str(), "cmd", "3, 4", 'k', text.c_str(),
                         "vcMac.Win", args.c_str());
    std::vector<std::string> got = readBack(l, &n);
    // The place reads back as one text and the command and arguments as another; the coordinates
    // become two numbers, the key a character code and the text its first 127 bytes; vcMac.Win
    // adds no field.
    std::vector<std::string> want = {"S:vcTxShell:" + region, "S:cmd " + args, "N:3", "N:4",
                                     "C:" + std::to_string('k'), "S:" + text.substr(0, 127)};
    check(n == 1, "one statement");
    check(got == want, "fields read back: " + l);
    got = readBack(line("vcMac.pa", "f", "r", "c", "0, 0", 'k', "q\"b\\s\x7f", "\"w\"", nullptr), &n);
    // A quoted window name "w" adds a seventh field, S:w.
    check(got.size() == 7 && got[5] == "S:q\"b\\s\x7f" && got[6] == "S:w",
          "a text with quotes and backslashes");

    // Every key code the window layer delivers reads back as itself:
    // control characters, quote, backslash, Latin-1 bytes (negative),
    // named and modified keys.
    for (int key = -128; key <= 1023; key++) {
        got = readBack(line("vcMac.pa", "f", "r", "c", "0, 0", key, "", "vcMac.Win", nullptr), &n);
        // A negative key is a number (an expression: minus and the
        // number), which a character parameter takes as is.
        std::string want = "C:" + std::to_string(key);
        if (key < 0) {
            // The key literal alone is parsed and evaluated, and must give back the negative key;
            // in the read-back tree the same literal is minus applied to the positive number,
            // hence N: with -key.
            vscmGcVar value(vscmParseLine((vcMac_KeyLiteral(key) + ";").c_str(), nullptr));
            double d = 0;
            check(vscmNumberValue(value.v, &d) && d == key, "negative key " + std::to_string(key));
            want = "N:" + std::to_string(-key);
        }
        check(got.size() == 6 && got[4] == want,
              "key " + std::to_string(key) + " reads back: " + vcMac_KeyLiteral(key) + " -> " +
                  (got.size() > 4 ? got[4] : std::string("?")));
    }
    // With a width of 3, key 291 is written in octal, 443 (4·64 + 4·8 + 3).
    checkEq(vcMac_KeyLiteralIn(291, 3), "'\\443'", "a form that does not fit is octal");
    checkEq(vcMac_KeyLiteral(1), "'\\^A'", "a control character");
    // A control character is written as its control text, never as the
    // raw byte (a macro file is text to read and edit).
    for (int key = 0; key < 32; key++) {
        std::string form = vcMac_KeyLiteral(key);
        // Every written form must be free of bytes below 32 and of 127, and must start with '\^.
        bool plain = std::none_of(form.begin(), form.end(), [](char c) { return c < 32 || c == 127; });
        check(plain && form.rfind("'\\^", 0) == 0, "key " + std::to_string(key) + " is written " + form);
    }
    checkEq(vcMac_KeyLiteral(27), "'\\^['", "escape");
    checkEq(vcMac_KeyLiteral(28), "'\\^\\\\'", "the control character of a backslash");
    checkEq(vcMac_KeyLiteral(127), "'\\rubout'", "rubout");
    // 27 in octal is 33 (3·8 + 3).
    checkEq(vcMac_KeyLiteralIn(27, 3), "'\\33'", "a control text that does not fit is octal");

}

void windowsAndComments(const std::string& dir) {
    std::string path = dir + "/w.vmc";
    recordInto(path.c_str());
    // The first name holds a quote, the second is vcMac.Win followed by digits, and the third
    // begins with vcMac.Win but holds more, so it is quoted, its parentheses staying inside the
    // text.
    vcMacInsertLine("vcMac.pa", "f", "r", "c", "1, 2", 'a', "", "my\"win");
    vcMacInsertLine("vcMac.pa", "f", "r", "c", "1, 2", 'a', "", "vcMac.Win12");
    vcMacInsertLine("vcMac.pa", "f", "r", "c", "1, 2", 'a', "", "vcMac.Win); x (");
    vcMacInsertComment("a */ b");
    checkEq(fileText(path.c_str()),
            "vcMac.pa (\"f:r\", \"c\", 1, 2, 'a', \"\", \"my\\\"win\");\n"
            "vcMac.pa (\"f:r\", \"c\", 1, 2, 'a', \"\", vcMac.Win12);\n"
            "vcMac.pa (\"f:r\", \"c\", 1, 2, 'a', \"\", \"vcMac.Win); x (\");\n"
            "/* a * / b */\n",
            "window names are quoted unless vcMac.Win<n>; comments never end early");
    int n = 0;
    std::vector<std::string> got = readBack(fileText(path.c_str()), &n);
    check(n == 3, "the comment is no statement");
    // 600 bytes exceed the 512-byte limit of a comment.
    checkEq(FailureOf([] { vcMacInsertComment(std::string(600, 'c').c_str()); }), "E1092",
            "a comment over 512 bytes");
    check(vcMacIsRecordingOn(), "a long comment leaves the recording on");

    // Not recording: 1083, and the state is reset.
    vcMac_ResetAll();
    // A replaying state has no recording to write into.
    vcMac_Push(vcMacReplaying);
    checkEq(FailureOf([] { vcMacInsertComment("x"); }), "E1083", "a comment while replaying");
    check(vcMac_Top() == 0, "the comment's failure resets the state");
    checkEq(FailureOf([] { vcMacInsertLine("vcMac.pa", "f", "r", "c", "1, 2", 'a', "", "w"); }),
            "E1083", "a line without a recording");

    // A file that cannot be written ends the recording with 1001.
    recordInto("/dev/full");
    // Writing to /dev/full fails, which ends the recording and clears the file name.
    checkEq(FailureOf([] { vcMacInsertLine("vcMac.pa", "f", "r", "c", "1, 2", 'a', "", "w"); }),
            "E1001", "a full disk");
    check(vcMac_Top() == 0 && vcMacV.fileName == nullptr, "a full disk ends the recording");
}

void fileNames() {
    static const struct {
        const char* name;
        const char* want;
    } cases[] = {
        {"t", "t.vmc"},          {"t.mac", "t.mac"},   {"sub/t", "sub/t.vmc"},
        {"t.vmc", "t.vmc"},      {"", "E1093"},
    };
    for (const auto& c : cases) {
        char out[256] = "";
        // A name without an extension gets ".vmc", and one that already has one, ".mac" or ".vmc",
        // keeps it; an empty name fails with E1093.
        std::string failure = FailureOf([&] { vcMac_ResolveFile(c.name, out, 0); });
        checkEq(failure.empty() ? std::string(out) : failure, c.want, std::string("file ") + c.name);
    }
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        char out[256] = "";
        // An absolute path under the current directory comes back relative, x/y plus ".vmc".
        std::string below = std::string(cwd) + "/x/y";
        vcMac_ResolveFile(below.c_str(), out, 0);
        checkEq(out, "x/y.vmc", "a path below the current directory becomes relative");
    }
    char out[256];
    // A 256-character name, as long as the 256-byte output buffer, is refused with E1050.
    checkEq(FailureOf([&] { vcMac_ResolveFile(std::string(256, 'n').c_str(), out, 0); }), "E1050",
            "256 characters");
}

void modes() {
    static const struct {
        // For example, {1, -1, 1, 0, 3} starts in mode 1, calls vcMacChangeOrigin(1), and expects
        // the result 0 and mode 3.
        int mode, units, origin;    // origin -1: change the units
        int result, after;
        const char* failure;
    } cases[] = {
        {1, -1, 1, 0, 3, ""},        {0, 0, -1, 1, 1, ""},    {2, 0, -1, 1, 3, ""},
        {3, 1, -1, 0, 2, ""},        {1, 1, -1, 0, 0, ""},    {0, -1, 0, 1, 0, ""},
        {2, -1, 0, 1, 0, ""},        {3, -1, 0, 0, 1, ""},    {1, 2, -1, 0, 1, "E1065"},
        {1, -1, 5, 0, 1, "E1065"},
    };
    for (const auto& c : cases) {
        vcMacV.mode = c.mode;
        int result = -9;
        std::string failure = FailureOf([&] {
            result = c.units >= 0 ? vcMacChangeUnits(c.units) : vcMacChangeOrigin(c.origin);
        });
        std::string what = "mode " + std::to_string(c.mode) + " units " +
                           std::to_string(c.units) + " origin " + std::to_string(c.origin);
        checkEq(failure, c.failure, what);
        // The result is checked only on success; a refused call (units 2 or origin 5) must leave
        // the mode as it was.
        if (failure.empty()) check(result == c.result, what + ": result " + std::to_string(result));
        check(vcMacV.mode == c.after, what + ": mode " + std::to_string(vcMacV.mode));
    }
    vcMacV.mode = 9;
    // In a mode outside the table, vcMacChangeUnits returns -1 and leaves the mode as it is.
    check(vcMacChangeUnits(0) == -1 && vcMacV.mode == 9, "a mode out of range stays");
    vcMacV.mode = vcMacModeUa;
}

void reading() {
    static const struct {
        const char* statement;
        int tool;    // -1: the own tool id
    } tools[] = {
        {"vcMac.pa (\"f:r\", \"c\", 1, 2, 'a', \"\", vcMac.Win);", -1},
        {" \n\tvcMac.ur\t( \"12:f:r\", \"c\", \"1 2\", 'a', \"\", vcMac.Win);", 12},
        {"vcMac.ua (\"123456789:f:r\", \"c\", \"1 2\", 'a', \"\", vcMac.Win);", 123456789},
        {"vcMac.ua (\"1234567890:f:r\", \"c\", \"1 2\", 'a', \"\", vcMac.Win);", -1},
        {"vcMac.SetVersion (5.2);", -1},
        {"x = vcMac.pa (\"3:f:r\");", -1},
    };
    for (const auto& t : tools) {
        // Statements without a tool id in their place use the own id: a bare place, a ten-digit
        // prefix, which is not taken as an id where nine digits are, a call that is not a place,
        // and an assignment.
        int want = t.tool < 0 ? vcMacV.ownToolId : t.tool;
        check(vcMac_StatementTool(t.statement) == want, std::string("tool of ") + t.statement);
    }
    static const struct {
        const char* place;
        const char* want;   // tool flag, facility, region, or the failure
    } places[] = {
        {"vcPicklist:picklist", "0 vcPicklist picklist"},
        {"12:vcPicklist:a:b", "1 vcPicklist a:b"},
        {"vcCmdline:Command Line", "0 vcCmdline Command Line"},
        {"qxinstall", "0 qxinstall -"},
        {"fac:", "E1079"},
        {"99999999999:f:r", "E1096"},
        // The leftmost match of an unanchored pattern, wherever it begins.
        {"ab12:f:r", "1 f r"},
        {"x 12:f g:r", "0 12 f g:r"},
        {"12:f g:r", "0 12 f g:r"},
        {"a b:c", "0 b c"},
        {"a: b:c", "0 a  b:c"},
        {"7:8:9", "1 8 9"},
        {"x:", "E1079"},
    };
    for (const auto& p : places) {
        vcMacPlace out;
        // A place without a colon has no region, printed as "-"; an empty region fails with E1079,
        // and an id of eleven digits with E1096.
        std::string failure = FailureOf([&] { vcMac_SplitPlace(p.place, &out); });
        std::string got = failure.empty()
                              ? std::to_string(out.hasTool) + " " + out.facility + " " +
                                    (out.hasRegion ? out.region : "-")
                              : failure;
        checkEq(got, p.want, std::string("place ") + p.place);
    }
    vcMacPlace out;
    std::string longRegion = "f:" + std::string(200, 'r');
    // A region of 200 characters is over the limit and fails with E1085.
    checkEq(FailureOf([&] { vcMac_SplitPlace(longRegion.c_str(), &out); }), "E1085",
            "a 200-character region");
    // A long place with no match is looked through once: a search from
    // every start took minutes here.
    std::string noColon = std::string(60000, 'p') + std::string(60000, 'x') + " y";
    // The 120,002-character place has no colon yet raises nothing; its facility is the first
    // VC_MAC_FIELD - 1 characters, all 'p'.
    checkEq(FailureOf([&] { vcMac_SplitPlace(noColon.c_str(), &out); }), "", "a long place");
    checkEq(std::string(out.facility), std::string(VC_MAC_FIELD - 1, 'p'), "a long place is cut");
}

}   // namespace

QX_PROBE(macLines) {
    // The program shell is set up before any group of checks; status 90 means the working
    // directory was unavailable.
    vcTestProgramShell("vcMacLine");
    char dir[4096];
    if (getcwd(dir, sizeof dir) == nullptr) return 90;
    formats();
    windowsAndComments(dir);
    fileNames();
    modes();
    reading();
    // The macro state is reset so the probe ends without a recording or replay left on.
    vcMac_ResetAll();
    return failuresV == 0 ? 0 : 1;
}

TEST(vcMac, LinesNamesAndModes) {
    // The probe's output and error text are shown only when its status is not zero.
    qxTestProbeResult r = qxRunProbe("macLines");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
