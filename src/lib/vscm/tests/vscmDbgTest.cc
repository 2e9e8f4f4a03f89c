// The debugger interface: the state saved when a script fails under the
// frame-stack evaluator, its frames listed, shown and evaluated in, the
// backtrace of "verbose", and the edge cases of frame numbers and cut
// forms on states made by hand.

#include "vscmEvalStackTestUtil.h"

#include "vsPath.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

void setVerbose(qxWord on) {
    vscmChangePreference("verbose", &on);
}

// The text of a message of "kestrel".
template <class... A>
std::string textOf(int number, A... args) {
    qxErr* e = qxErrBuild(nullptr, VSCM_MSG_FILE, number, args...);
    std::string text = qxErrText(e);
    qxErrDestroy(e);
    return text;
}

// A message as the debugger writes it.
std::string message(int number, int n = 0) {
    return (number == KESTREL_DBG_NO_FRAME ? textOf(number, n) : textOf(number)) + "\n";
}

// A state of one stack per list of forms: (text . ((frame ...) ...)),
// each frame (form nil).
vscmSexp stateOf(std::initializer_list<std::initializer_list<vscmSexp>> stacks) {
    vscmSexp all = nullptr;
    for (auto s = stacks.end(); s != stacks.begin();) {
        --s;
        vscmSexp frames = nullptr;
        for (auto f = s->end(); f != s->begin();) frames = vscmCons(vscmCons(*--f, vscmCons(nullptr, nullptr)), frames);
        all = vscmCons(frames, all);
    }
    return vscmCons(Str("the error"), all);
}

// Writes a script file and parses it, its cells placed in the file.
// A directory of this process's own (tests run side by side), removed with
// what it holds when the process ends.
const std::string& scratchDir() {
    static struct Scratch {
        std::string dir;
        Scratch() {
            std::string pattern = testing::TempDir() + "vscmDbgXXXXXX";
            dir = std::string(mkdtemp(pattern.data())) + "/";
        }
        ~Scratch() { std::filesystem::remove_all(dir); }
    } scratch;
    return scratch.dir;
}

vscmSexp parsedScript(const char* name, const char* text, std::string* path) {
    *path = scratchDir() + name;
    std::ofstream(*path) << text;
    vscmFilenameV = vscmMemStoreFilename(path->c_str());
    vscmLineNumberV = 1;
    return vscmParseFile(path->c_str(), nullptr);
}

// Runs fn with standard error going to a file, and gives what it wrote.
template <class Fn>
std::string captureStderr(Fn&& fn) {
    // A file of this run's own: tests run side by side.
    std::string path = scratchDir() + "stderrXXXXXX";
    int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    fflush(stderr);
    int saved = dup(2);
    FILE* file = fdopen(fd, "w");
    dup2(fileno(file), 2);
    fn();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    fclose(file);
    std::ifstream in(path);
    std::string text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    unlink(path.c_str());
    return text;
}

const char* failingScript =
    "// The debugger's view of a failing script.\n"
    "function inner(x) {\n"
    "    y := x * 2;\n"
    "    return nosuch(y);\n"
    "}\n"
    "function outer(a) {\n"
    "    return inner(a + 1);\n"
    "}\n"
    "outer(4);\n";

}  // namespace

/*
 * A script fails two calls deep: the saved state lists the pending forms of
 * every stack, innermost first, shows each with its place, and evaluates in
 * the environments of the pending calls.
 */
TEST_F(vscmStackTest, FailingScript) {
    std::string path;
    vscmSexp tree = parsedScript("vscmDbgFailing.ks", failingScript, &path);
    vscmEvalFailure f = vscmEvalCatch([&] { vscmEval(tree, nullptr); });
    ASSERT_EQ(f.number, KESTREL_UNBOUND);
    vscmGcVar state(vscmDbgGetErrInfo());
    EXPECT_EQ(vscmDbgStateV, nullptr);
    ASSERT_EQ(vscmTypeOf(state.v), vscmTypeCons);

    std::string out;
    EXPECT_EQ(vscmDbgShowStack(vscmStackTestWriter, qxWord(&out), state), 0);
    EXPECT_EQ(out,
              "0 [nosuch y]\n"
              "1 [return [nosuch y]]\n"
              "2 [inner [add a 1]]\n"
              "3 [return [inner [add a 1]]]\n");

    const char* file = nullptr;
    int line = 0;
    out.clear();
    vscmDbgShowOriginalErr(&file, &line, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "0 \"" + f.text + "\"\n");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file), path);
    EXPECT_EQ(line, 4);

    out.clear();
    EXPECT_EQ(vscmDbgShowFrame(2, &file, &line, vscmStackTestWriter, qxWord(&out), state), 1);
    EXPECT_EQ(out, "#2 [inner [add a 1]]\n");
    EXPECT_EQ(line, 7);
    out.clear();
    vscmDbgStackBottom(&file, &line, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "#3 [return [inner [add a 1]]]\n");
    EXPECT_EQ(std::string(file), path);
    EXPECT_EQ(line, 7);

    // The variables of the pending calls, after the evaluation was unwound
    // and the heap collected.
    vscmGc(0);
    out.clear();
    vscmDbgEvalExp("x + y;", 0, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "--> 15\n");
    out.clear();
    vscmDbgDataPrint("a * 10", 2, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "--> 40\n");
    out.clear();
    vscmDbgDataType("y", 1, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, std::string("--> ") + vscmSexpToString(vscmParseLine("typeof(1);", nullptr)) + "\n");
    // Errors of the evaluation pass to the caller; under the frame-stack
    // evaluator they save a new state.
    EXPECT_EQ(vscmTestErr([&] { vscmDbgDataPrint("a", 0, vscmStackTestWriter, qxWord(&out), state); }),
              KESTREL_UNBOUND);
    EXPECT_NE(vscmDbgGetErrInfo(), nullptr);
    EXPECT_EQ(vscmTestErr([&] { vscmDbgEvalExp("1 +;", 0, vscmStackTestWriter, qxWord(&out), state); }),
              KESTREL_PARSE_ERROR);
    vscmDbgRun();
}

// With "verbose" on, an error writes the current stack to standard error:
// the source line of each located form, the printed form of the others.
TEST_F(vscmStackTest, VerboseBacktrace) {
    std::string path;
    vscmGcVar tree(parsedScript("vscmDbgVerbose.ks", failingScript, &path));
    setVerbose(1);
    std::string err = captureStderr([&] { vscmEvalCatch([&] { vscmEval(tree, nullptr); }); });
    char dir[256], name[256];
    ASSERT_EQ(vsParse2(path.c_str(), nullptr, dir, name), 0);
    // The calls pending in the same run follow: a procedure's "return"
    // waits in a frame of the run, not in a run of its own.
    std::string at = textOf(KESTREL_BACKTRACE_LINE, dir, name, 4, "return nosuch(y);");
    std::string caller = textOf(KESTREL_BACKTRACE_LINE, dir, name, 7, "return inner(a + 1);");
    EXPECT_EQ(err, at + "\n" + at + "\n" + caller + "\n" + caller + "\n");
    // Forms without a place print themselves.
    vscmSexp form = V({S("not_defined_here"), N(2)});
    err = captureStderr([&] { vscmEvalCatch([&] { vscmEval(form, nullptr); }); });
    setVerbose(0);
    EXPECT_EQ(err, textOf(KESTREL_BACKTRACE_FORM, "[not_defined_here 2]") + "\n");
}

// No frame: nothing listed, 5307 for the bottom, 5308 for frame 0, both
// for a negative number.
TEST_F(vscmStackTest, StateWithoutFrames) {
    for (vscmSexp state : {vscmSexp(nullptr), stateOf({{}, {}})}) {
        vscmGcVar keep(state);
        std::string out;
        EXPECT_EQ(vscmDbgShowStack(vscmStackTestWriter, qxWord(&out), keep), 0);
        EXPECT_EQ(out, "");
        const char* file = "unset";
        int line = -1;
        vscmDbgStackBottom(&file, &line, vscmStackTestWriter, qxWord(&out), keep);
        EXPECT_EQ(out, message(KESTREL_DBG_BAD_FRAME));
        EXPECT_EQ(file, nullptr);
        out.clear();
        vscmDbgEvalExp("1;", 0, vscmStackTestWriter, qxWord(&out), keep);
        EXPECT_EQ(out, message(KESTREL_DBG_NO_FRAME, 0));
        out.clear();
        vscmDbgEvalExp("1;", -2, vscmStackTestWriter, qxWord(&out), keep);
        EXPECT_EQ(out, message(KESTREL_DBG_BAD_FRAME) + message(KESTREL_DBG_NO_FRAME, -2));
        out.clear();
        EXPECT_EQ(vscmDbgShowFrame(-1, &file, &line, vscmStackTestWriter, qxWord(&out), keep), 0);
        EXPECT_EQ(out, message(KESTREL_DBG_BAD_FRAME));
    }
}

// Printed forms are cut after 70 characters; frame numbers run on across
// stacks; a form without a place gives a null file.
TEST_F(vscmStackTest, FramesOfAHandMadeState) {
    std::string seventy(70, 's');
    vscmGcVar state(stateOf({{S(seventy.c_str()), S((seventy + "t").c_str())},
                             {N(2), N(3), V({S("f"), N(4)})}}));
    std::string out;
    vscmDbgShowStack(vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "0 " + seventy + "\n1 " + seventy + "...\n2 2\n3 3\n4 [f 4]\n");
    out.clear();
    const char* file = "unset";
    int line = -1;
    vscmDbgStackBottom(&file, &line, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "#4 [f 4]\n");
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(line, 0);
    out.clear();
    EXPECT_EQ(vscmDbgShowFrame(2, &file, &line, vscmStackTestWriter, qxWord(&out), state), 1);
    EXPECT_EQ(out, "#2 2\n");
    out.clear();
    EXPECT_EQ(vscmDbgShowFrame(5, &file, &line, vscmStackTestWriter, qxWord(&out), state), 0);
    EXPECT_EQ(out, "");
    // The error text, without a place.
    vscmDbgShowOriginalErr(&file, &line, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "0 \"the error\"\n");
    EXPECT_EQ(file, nullptr);
    // Frames of this state have no environment: evaluation is global.
    out.clear();
    vscmDbgEvalExp("3 * 4;", 4, vscmStackTestWriter, qxWord(&out), state);
    EXPECT_EQ(out, "--> 12\n");
}

// Errors under the recursive evaluator save no state.
TEST(vscmDbg, NoStateUnderTheRecursiveEvaluator) {
    vscmStackTestStart(false);
    EXPECT_EQ(vscmStackTestRun("nosuch;").substr(0, 10), "error 4307");
    EXPECT_EQ(vscmDbgGetErrInfo(), nullptr);
    EXPECT_EQ(vscmEvalStack_SaveForDebugger(), 0);
    vscmStackTestStop();
}
