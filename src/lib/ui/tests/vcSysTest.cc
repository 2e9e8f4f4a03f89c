// Subprocesses run for real on pseudo terminals and reaped by the
// standalone loop: "/bin/csh -fc" commands, line buffering and the
// clean-up of carriage returns, the environment merge, kill, the end
// told once, a program that cannot run, the remote form through
// stand-ins of "xhost" and "ersh" first on PATH, and the script package.

#include "vcSys.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"

#include "vipcErr.h"
#include "vipcEvent.h"
#include "vipcSubp.h"

#include "vscmPkg.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxStrBuf.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

vcBrastile shellV;

// What a run gave: each output piece or line, and the ends.
struct SysRun {
    std::string said;
    int ends = 0;
};

void onOut(qxWord data, qxWord text, qxWord, qxWord) {
    reinterpret_cast<SysRun*>(data)->said += std::string("out:") + reinterpret_cast<const char*>(text) + "\n";
}
void onErr(qxWord data, qxWord text, qxWord, qxWord) {
    reinterpret_cast<SysRun*>(data)->said += std::string("err:") + reinterpret_cast<const char*>(text) + "\n";
}
void onEnd(qxWord data, qxWord mode, qxWord status, qxWord) {
    SysRun* r = reinterpret_cast<SysRun*>(data);
    r->said += "exit:" + std::to_string(mode == vcSysExited ? long(status) : -long(status)) + "\n";
    r->ends++;
}

template <class Done>
bool loopUntil(Done done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        timeval limit{0, 100000};
        vipcEvSaStep(&limit);
    }
    return true;
}

class vcSysTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcSysInit(vscmRegisterPackage("vcSys"));
        vipcErrClear(0);
    }
    void TearDown() override {
        EXPECT_EQ(vipcSubpLst, nullptr);
        vipcErrClear(0);
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // Runs a command to its end; what it said.
    std::string runToEnd(const char* command, bool lines, char* const* env = nullptr,
                         bool errors = false) {
        SysRun r;
        qxWord d = reinterpret_cast<qxWord>(&r);
        vcSys* sys = vcSysCommand(command, env, onOut, d, errors ? onErr : qxDummyProcAs<vcNotifyProc>(),
                                  d, onEnd, d, nullptr);
        if (lines) vcSysLineBuffer(sys);
        vcSysCopy(sys);
        EXPECT_TRUE(loopUntil([&] { return r.ends > 0; })) << command;
        EXPECT_EQ(vcSysPid(sys), 0);
        vcSysFree(sys);
        return r.said;
    }
};

TEST_F(vcSysTest, LineBufferedOutputDeliversEveryLineAndTheEnd) {
    EXPECT_EQ(runToEnd("echo one; echo two; echo -n three", true),
              "out:one\nout:two\nout:three\nexit:0\n");
    EXPECT_EQ(runToEnd("exit 3", true), "exit:3\n");
    // Without line buffering the pieces come as the terminal gave them.
    std::string raw = runToEnd("echo one", false);
    EXPECT_EQ(raw, "out:one\n\nexit:0\n");
}

// The clean-up of carriage returns, also across chunks, and the line
// splitting, without a child: chunks handed in as the terminal gives them.
TEST_F(vcSysTest, CarriageReturnsNextToLineFeedsGo) {
    const struct {
        std::vector<const char*> chunks;
        bool lines;
        const char* said;       // before the end
        const char* atEnd;      // what the end adds
    } cases[] = {
        {{"a\r\nb"}, true, "out:a\n", "out:b\n"},
        {{"a\rb\n"}, true, "out:a\rb\n", ""},
        {{"a\r", "\nb\n"}, true, "out:a\nout:b\n", ""},
        {{"a\n", "\rb\n"}, true, "out:a\nout:b\n", ""},
        {{"a\r", "b\n"}, true, "out:a\rb\n", ""},
        {{"x\r"}, true, "", "out:x\r\n"},
        {{"x\r"}, false, "out:x\n", "out:\r\n"},
        {{"\r\n\r\n"}, false, "out:\n\n\n", ""},
        {{"a\n\rb"}, false, "out:a\nb\n", ""},
        {{"a\r", "\rb"}, false, "out:a\nout:\r\rb\n", ""},
        // Many lines in a chunk, the first finishing the line held back.
        {{"one\r\ntw", "o\r\nthree\r\n\r\nfo"}, true, "out:one\nout:two\nout:three\nout:\n", "out:fo\n"},
    };
    for (const auto& c : cases) {
        SysRun r;
        vcSys sys{};
        sys.refCount = 1;
        sys.outNotifiers = vcNotifyCreate();
        vcNotifyAdd(sys.outNotifiers, onOut, reinterpret_cast<qxWord>(&r));
        if (c.lines) sys.lineBuf = qxStrBufCreate(16);
        for (const char* chunk : c.chunks) vcSys_Output(&sys, chunk, 0);
        EXPECT_EQ(r.said, c.said) << c.chunks[0];
        r.said.clear();
        vcSys_Flush(&sys);
        EXPECT_EQ(r.said, c.atEnd) << c.chunks[0];
        vcNotifyDestroy(sys.outNotifiers);
        if (sys.lineBuf != nullptr) qxStrBufDestroy(sys.lineBuf);
    }
}

// An extra PATH replaces the inherited one and comes after every
// inherited entry; an extra entry without "=" removes the variable.
TEST_F(vcSysTest, TheEnvironmentMerge) {
    char* base[] = {const_cast<char*>("HOME=/h"), const_cast<char*>("PATH=/bin"),
                    const_cast<char*>("PATHX=1"), const_cast<char*>("TERM"), nullptr};
    char* extra[] = {const_cast<char*>("PATH=/x:/bin"), const_cast<char*>("TERM"), nullptr};
    char** merged = vcSysEnvMerge(base, extra);
    std::vector<std::string> got;
    for (char** p = merged; *p != nullptr; p++) got.push_back(*p);
    EXPECT_EQ(got, (std::vector<std::string>{"HOME=/h", "PATHX=1", "PATH=/x:/bin", "TERM"}));
    vcSysEnvFree(merged);
    char* env[] = {const_cast<char*>("ZBT_SYS=given"), nullptr};
    EXPECT_EQ(runToEnd("echo $ZBT_SYS", true, env), "out:given\nexit:0\n");
}

// Kill Normal: the child ends signalled, once (the shell has made way for
// a program that SIGHUP ends, whenever it comes); then its pid is 0 and a
// second Kill does nothing.  Error output on its own terminal.
TEST_F(vcSysTest, KillEndsTheChildOnce) {
    SysRun r;
    qxWord d = reinterpret_cast<qxWord>(&r);
    vcSys* sys = vcSysCopy(vcSysCommand("exec /bin/sh -c 'echo started; exec sleep 20'", nullptr, onOut, d,
                                        qxDummyProcAs<vcNotifyProc>(), 0, onEnd, d, nullptr));
    vcSysLineBuffer(sys);
    ASSERT_TRUE(loopUntil([&] { return !r.said.empty(); }));
    EXPECT_GT(vcSysPid(sys), 0);
    vcSysKill(sys, vcSysNormal);
    ASSERT_TRUE(loopUntil([&] { return r.ends > 0; }));
    EXPECT_EQ(r.said, "out:started\nexit:-1\n");   // signalled by SIGHUP (1)
    EXPECT_EQ(vcSysPid(sys), 0);
    vcSysKill(sys, vcSysSevere);
    EXPECT_EQ(r.ends, 1);
    vcSysFree(sys);
    EXPECT_EQ(runToEnd("echo to-err >& /dev/stderr; echo to-out", true, nullptr, true),
              "err:to-err\n\nout:to-out\nexit:0\n");
}

// Text typed in reaches the child's standard input (no echo); the
// terminal's end-of-file ends it; text for an ended child is refused.
TEST_F(vcSysTest, TypedTextReachesTheChild) {
    SysRun r;
    qxWord d = reinterpret_cast<qxWord>(&r);
    char* args[] = {nullptr};
    vcSys* sys = vcSysCopy(vcSysProgram("/bin/cat", args, nullptr, onOut, d,
                                        qxDummyProcAs<vcNotifyProc>(), 0, onEnd, d, nullptr));
    vcSysLineBuffer(sys);
    vcSysTypeIn(sys, "hello\n");
    ASSERT_TRUE(loopUntil([&] { return !r.said.empty(); }));
    vcSysTypeIn(sys, "\x04");
    ASSERT_TRUE(loopUntil([&] { return r.ends > 0; }));
    EXPECT_EQ(r.said, "out:hello\nexit:0\n");
    EXPECT_EQ(FailureOf([&] { vcSysTypeIn(sys, "late\n"); }), "E1279");   // ended: told
    vcSysFree(sys);
}

// A program that cannot run throws the inter-tool error and leaves
// nothing behind (no record, no child, no watch); so does a directory
// that cannot be entered.
TEST_F(vcSysTest, AProgramThatCannotRunThrows) {
    SysRun r;
    qxWord d = reinterpret_cast<qxWord>(&r);
    std::string failure = FailureOf([&] {
        vcSysProgram("/nonexistent/program", nullptr, nullptr, onOut, d, onErr, d, onEnd, d, nullptr);
    });
    EXPECT_EQ(failure, "E1232");
    EXPECT_EQ(vipcEventLst, nullptr);
    // A directory that cannot be entered is refused the same way; one that
    // can be is where the program runs, and the caller's stays its own.
    EXPECT_EQ(FailureOf([&] {
        vcSysProgram("/bin/pwd", nullptr, nullptr, onOut, d, onErr, d, onEnd, d, "/nonexistent/dir");
    }), "E1232");
    char* here = getcwd(nullptr, 0);
    vcSys* sys = vcSysCopy(vcSysProgram("/bin/pwd", nullptr, nullptr, onOut, d,
                                        qxDummyProcAs<vcNotifyProc>(), 0, onEnd, d, "/usr"));
    vcSysLineBuffer(sys);
    ASSERT_TRUE(loopUntil([&] { return r.ends > 0; }));
    EXPECT_EQ(r.said, "out:/usr\nexit:0\n");
    char* after = getcwd(nullptr, 0);
    EXPECT_STREQ(after, here);
    free(here);
    free(after);
    vcSysFree(sys);
}

// The remote form: refused hosts, DISPLAY pointing back at this host, the
// escapes; through stand-ins of xhost and ersh (recording their arguments,
// running the command with the local /bin/csh) the command runs unchanged.
TEST_F(vcSysTest, TheRemoteForm) {
    EXPECT_EQ(vcSys_RemoteCommand("ls", nullptr, nullptr, ":0", "here"), "ls");
    EXPECT_EQ(vcSys_RemoteCommand("ls", "here", nullptr, ":0", "here"), "ls");
    EXPECT_EQ(vcSys_RemoteCommand("", "alpha", nullptr, ":0", "here"), "ersh alpha");
    EXPECT_EQ(vcSys_RemoteCommand("ls", "alpha", nullptr, ":0.0", "here"),
              "xhost alpha; ersh alpha /bin/csh -fc 'setenv\\ DISPLAY\\ here:0.0\\;ls'");
    EXPECT_EQ(vcSys_RemoteCommand("ls", "alpha", nullptr, "unix:0", "beta"),
              "xhost alpha; ersh alpha /bin/csh -fc 'setenv\\ DISPLAY\\ beta:0\\;ls'");
    EXPECT_EQ(vcSys_RemoteCommand("ls", "alpha", nullptr, "gamma:1", "beta"),
              "xhost alpha; ersh alpha /bin/csh -fc 'setenv\\ DISPLAY\\ gamma:1\\;ls'");
    for (const char* host : {"a;b", "a b", "$(x)", "a'b", "a/b"}) {
        EXPECT_EQ(FailureOf([&] { vcSys_RemoteCommand("ls", host, nullptr, ":0", "here"); }), "E0")
            << host;
    }

    // The escape reads back unchanged through /bin/csh -fc.
    const char* text = "it's \"quoted\" $HOME `x` a;b|c *?~ {[()]} !%+-<>=&^\\ /";
    std::string echoed = runToEnd((std::string("echo ") + vcSys_Escape(text)).c_str(), true);
    EXPECT_EQ(echoed, std::string("out:") + text + "\nexit:0\n");

    // The whole remote form, through stand-ins first on PATH.
    char tmpl[] = "/tmp/vcSysXXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string log = dir + "/log";
    for (const char* tool : {"xhost", "ersh"}) {
        std::ofstream f(dir + "/" + tool);
        f << "#!/bin/sh\necho \"" << tool << " $*\" >> " << log << "\n";
        if (std::string(tool) == "ersh") f << "shift\nexec /bin/csh -fc \"$*\"\n";
    }
    for (const char* tool : {"xhost", "ersh"}) chmod((dir + "/" + tool).c_str(), 0755);
    std::string path = "PATH=" + dir + ":" + getenv("PATH");
    std::string sub = dir + "/it's dir";
    std::filesystem::create_directory(sub);
    char* env[] = {path.data(), nullptr};
    const char* saved = getenv("DISPLAY");
    std::string savedDisplay = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":0.0", 1);
    SysRun r;
    qxWord d = reinterpret_cast<qxWord>(&r);
    std::string command = std::string("echo ") + vcSys_Escape(text) + "; echo $DISPLAY; pwd";
    vcSys* sys = vcSysCopy(vcSysCommand2(command.c_str(), env, onOut, d,
                                         qxDummyProcAs<vcNotifyProc>(), 0, onEnd, d, "alpha",
                                         sub.c_str()));
    vcSysLineBuffer(sys);
    EXPECT_TRUE(loopUntil([&] { return r.ends > 0; }));
    if (saved != nullptr) {
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(r.said, std::string("out:") + text + "\nout:" + host + ":0.0\nout:" + sub + "\nexit:0\n");
    EXPECT_STREQ(sys->command, command.c_str());
    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "xhost alpha");
    vcSysFree(sys);
    std::filesystem::remove_all(dir);
}

// The script package: a program with an argument list, its output as
// lines to a script procedure, its end, the name, Pid 0 after the end.
TEST_F(vcSysTest, ScriptsRunProgramsAndCommands) {
    Script("seen := nil; function note(x) seen = cons(x, seen);"
           "p := vcSys.Program(\"/bin/echo\", list(\"a\", \"b c\"), nil, nil, nil,"
           "  func(mode, status) note(list(mode, status)););"
           "vcSys.LineBuffer(p); vcSys.CallOnOutput(p, func(line) note(line););");
    ASSERT_TRUE(loopUntil([&] { return Script("length(seen);") == "2"; }));
    EXPECT_EQ(Script("reverse(seen);"), "`(\"a b c\" (#<vcSysModeVT Exited> #<qxIntVT 0>))");
    EXPECT_EQ(Script("list(vcSys.Name(p), vcSys.Pid(p));"),
              "`(\"Command=/bin/echo, Pid=0\" #<qxIntVT 0>)");
    Script("seen = nil; c := vcSys.Command(\"echo $ZBT_SCRIPT\", list(\"ZBT_SCRIPT=yes\"),"
           "  func(t) note(t);, nil, func(m, s) note(s);, nil);");
    ASSERT_TRUE(loopUntil([&] { return Script("length(seen);") == "2"; }));
    EXPECT_EQ(Script("reverse(seen);"), "`(\"yes\\n\" #<qxIntVT 0>)");
    EXPECT_EQ(Script("vcSys.Command(\"x\");"), "E0");
    Script("p := nil; c := nil;");
}

}  // namespace
