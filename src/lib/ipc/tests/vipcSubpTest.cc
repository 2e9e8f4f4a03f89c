// Child processes run to their end: output lines, error lines, the end.

#include "qxTestProbe.h"
#include "vipcErr.h"
#include "vipcSubp.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Holds what the callbacks saw of one child; kind and code stay -1 until onExit runs, and exits
// counts its calls.
struct ChildRun {
    std::vector<std::string> out, err;
    int kind = -1, code = -1, exits = 0;
};

// The data word carries the ChildRun address given to vipcSystem; each piece of text is appended
// as it is delivered, so one long line can arrive as several entries.
void onOut(int, char*, const char* text, qxWord data) {
    reinterpret_cast<ChildRun*>(data)->out.push_back(text);
}
void onErr(int, char*, const char* text, qxWord data) {
    reinterpret_cast<ChildRun*>(data)->err.push_back(text);
}
// Records the end and destroys the subprocess handle, so nothing may use s after this callback.
void onExit(vipcSubp* s, int, char*, int kind, int code, qxWord data) {
    ChildRun* r = reinterpret_cast<ChildRun*>(data);
    r->kind = kind;
    r->code = code;
    r->exits++;
    vipcSubpDestroy(s);
}

// The tests read r as soon as this returns, so they rely on vipcSystem having delivered every
// piece and the exit before it returns.
ChildRun runSystem(const char* command, vipcTextProc errFn = onErr) {
    ChildRun r;
    vipcSubp* s = vipcSystem(command, 0, 0, onExit, qxWord(&r), onOut, qxWord(&r), errFn,
                             qxWord(&r));
    EXPECT_NE(s, nullptr) << command;
    return r;
}

}  // namespace

TEST(vipcSystem, RunsToItsEndWithEveryLine) {
    // Stdout gives "one\n", "three\n" and then "four", which is delivered without a newline;
    // stderr gives "two\n"; the exit code is 7.
    ChildRun r = runSystem("echo one; echo two >&2; printf 'three\\nfour'; exit 7");
    EXPECT_EQ(r.exits, 1);
    EXPECT_EQ(r.kind, ModeEXITED);
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.out, (std::vector<std::string>{"one\n", "three\n", "four"}));
    EXPECT_EQ(r.err, (std::vector<std::string>{"two\n"}));
}

TEST(vipcSystem, ErrorOutputDroppedByTheDummyProcedure) {
    // With the dummy procedure as the error callback, stderr text never reaches r.err, while
    // stdout still does.
    ChildRun r = runSystem("echo kept; echo dropped >&2", qxDummyProcAs<vipcTextProc>());
    EXPECT_EQ(r.out, (std::vector<std::string>{"kept\n"}));
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(r.code, 0);
}

TEST(vipcSystem, LongLinesComeInPiecesAndNothingBlocks) {
    // 200 KB on each stream at once: both pipes must be read together.
    ChildRun r = runSystem("head -c 204800 /dev/zero | tr '\\0' x; echo;"
                   "head -c 204800 /dev/zero | tr '\\0' y >&2; echo >&2");
    // Each piece is at most 4096 bytes, and they add up to 204800 x's plus the trailing newline,
    // 204801 bytes.
    size_t total = 0;
    for (const auto& piece : r.out) {
        EXPECT_LE(piece.size(), 4096u);
        total += piece.size();
    }
    EXPECT_EQ(total, 204801u);
    EXPECT_EQ(r.out.back().back(), '\n');
    // 204801 bytes of y's and a newline in pieces of at most 4096 bytes make at least 51 pieces,
    // which satisfies the bound of 50.
    EXPECT_GE(r.err.size(), 50u);
}

TEST(vipcSystem, CommandLongerThanOneArgument) {
    // 300 KB of arguments in one command: more than the system passes as
    // one argument, so the shell reads it from a file.
    std::string command = "set -- ";
    // i % 10000 cycles the words, so the 30000th word (i = 29999) is word9999.
    for (int i = 0; i < 30000; i++) command += "word" + std::to_string(i % 10000) + " ";
    command += "; echo $#; echo \"${30000}\"";
    ChildRun r = runSystem(command.c_str());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, (std::vector<std::string>{"30000\n", "word9999\n"}));
    EXPECT_TRUE(r.err.empty());
}

TEST(vipcSystem, SignalEnd) {
    // The shell sends SIGTERM to itself, so the end is reported as signalled with signal number
    // 15.
    ChildRun r = runSystem("kill -TERM $$");
    EXPECT_EQ(r.kind, ModeSIGNALED);
    EXPECT_EQ(r.code, 15);
}

QX_PROBE(noPath) {
    unsetenv("PATH");
    vipcSubp* s = vipcSystem("true", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    qxErr* e = vipcErrGet();
    // The probe's status is 0 only when vipcSystem returned null and the pending error is 1266;
    // with PATH set but not holding sh, noShell expects 1268 instead.
    int status = s == nullptr && e != nullptr && e->number == 1266 ? 0 : 1;
    qxErrDestroy(e);
    return status;
}

QX_PROBE(noShell) {
    setenv("PATH", "/nonexistent-dir", 1);
    vipcSubp* s = vipcSystem("true", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    qxErr* e = vipcErrGet();
    int status = s == nullptr && e != nullptr && e->number == 1268 ? 0 : 1;
    qxErrDestroy(e);
    return status;
}

TEST(vipcSystem, ShellNotFound) {
    EXPECT_EQ(qxRunProbe("noPath").status, 0);
    EXPECT_EQ(qxRunProbe("noShell").status, 0);
}

// The texts come from the catalogue "vipc.vmb" beside the program; without
// it the error says that the file could not be opened.
QX_PROBE(errorText) {
    char self[4096];
    // readlink does not add a terminator, so one byte is kept free for it; if readlink fails,
    // status 2 makes the test's assertion fail.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    // When QX_TEST_NOEXEDIR is set, the program directory points nowhere, so the catalogue cannot
    // be opened.
    bool withCatalogue = getenv("QX_TEST_NOEXEDIR") == nullptr;
    vsSetexedir(withCatalogue ? self : "/nonexistent-dir/program");
    setenv("PATH", "/nonexistent-dir", 1);
    vipcSystem("true", 0, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    printf("%s\n", vipcErrGetStr());
    // The test expects "open\nreopened\n" with the catalogue and "closed\n-\n" without it.
    printf("%s\n", vipcErrMsgFile(0) != nullptr ? "open" : "closed");
    vipcErrMsgFile(1);
    printf("%s\n", vipcErrMsgFile(0) != nullptr && withCatalogue ? "reopened" : "-");
    vipcErrMsgFile(1);
    return 0;
}

TEST(vipcErr, MessageTextsFromTheCatalogue) {
    qxTestProbeResult r = qxRunProbe("errorText");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1268"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sh was not found along PATH."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("open\nreopened\n"), std::string::npos) << r.out;

    r = qxRunProbe("errorText", {{"QX_TEST_NOEXEDIR=1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Could not open message file `vipc.vmb'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("closed\n-\n"), std::string::npos) << r.out;
}

TEST(vipcExecve, MissingProgramEndsWithCode13) {
    ChildRun r;
    char* argv[] = {const_cast<char*>("/nonexistent/program"), nullptr};
    vipcExecv("/nonexistent/program", argv, 0, FlgWAIT, onExit, qxWord(&r), nullptr, 0,
              nullptr, 0);
    EXPECT_EQ(r.kind, ModeEXITED);
    // The test reads r right after the call, relying on FlgWAIT; a program that cannot be executed
    // is reported as a normal exit with code 13.
    EXPECT_EQ(r.code, 13);
}

TEST(vipcErr, ChainNewestFirst) {
    // Clearing first makes the chain hold only these two errors, the newer one at its head.
    vipcErrClear(0);
    vipcErrAdd(1266, 0);
    vipcErrAdd(1268, 0);
    qxErr* chain = vipcErrGet();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->number, 1268);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_EQ(chain->next->number, 1266);
    // vipcErrGet takes the chain, so a second call finds nothing pending.
    EXPECT_EQ(vipcErrGet(), nullptr);
    qxErrDestroy(chain);
    errno = 0;
    EXPECT_STREQ(vipcErrSysMsg(), "errno=0");
}

TEST(vipcLog, IndentAndLevels) {
    // A level of 12 gives 20 spaces and 1 gives 2; resetting to 0 leaves later tests unindented.
    vipcIndentV = 12;
    EXPECT_EQ(std::string(vipcIndentStr()), std::string(20, ' '));
    vipcIndentV = 1;
    EXPECT_STREQ(vipcIndentStr(), "  ");
    vipcIndentV = 0;
}
