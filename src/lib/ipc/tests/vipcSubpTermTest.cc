// Children on pseudo terminals, started without waiting and reaped through
// the SIGCHLD self-pipe by the standalone loop; the driver ipcdrive under
// a controlling terminal of its own (script).

#include "qxEx.h"
#include "qxTestProbe.h"
#include "vipcErr.h"
#include "vipcEvent.h"
#include "vipcPseudo.h"
#include "vipcSubp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Holds what the callbacks receive for one child: the output and error-output pieces in arrival
// order, how many exit calls came, and the kind and code of the last end. kind and code start at
// -1 so an end that was never reported cannot pass for a clean exit.
struct TermRun {
    std::vector<std::string> out, err;
    int exits = 0, kind = -1, code = -1;
};

// Casts the word back to the TermRun given at start and copies the text, so the text need not
// outlive the call.
void onOut(int, char*, const char* text, qxWord d) {
    reinterpret_cast<TermRun*>(d)->out.push_back(text);
}
void onErr(int, char*, const char* text, qxWord d) {
    reinterpret_cast<TermRun*>(d)->err.push_back(text);
}
// Records the end and then destroys the subprocess record itself. TearDown's check that
// vipcSubpLst is empty depends on every exit callback doing this.
void onExit(vipcSubp* s, int, char*, int kind, int code, qxWord d) {
    TermRun* r = reinterpret_cast<TermRun*>(d);
    r->exits++;
    r->kind = kind;
    r->code = code;
    vipcSubpDestroy(s);
}

// Runs the standalone loop until done() or 10 seconds have passed.
template <class Done>
bool loopUntil(Done done) {
    // Each step waits at most 100 ms, so the deadline is checked about ten times a second. A
    // timeout returns false, and the caller's ASSERT fails instead of the test hanging.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        timeval limit{0, 100000};
        vipcEvSaStep(&limit);
    }
    return true;
}

// Output arrives in pieces whose boundaries vary, so tests compare the concatenation rather than
// single pieces.
std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const auto& p : pieces) all += p;
    return all;
}

// Runs the script through /bin/sh -c with output and exit reported into r. The error callback is
// passed only when withErr is set, because FlgSTDERR without one makes the start fail (see
// StartFailures).
vipcSubp* startSh(const char* script, int flags, TermRun* r, bool withErr = false) {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(script), nullptr};
    return vipcExecv("/bin/sh", argv, 0, flags, onExit, qxWord(r), onOut, qxWord(r),
                     withErr ? onErr : nullptr, qxWord(r));
}

// Each test must end with no subprocess record, no self-pipe (-1) and no registered event, so
// every child has to be reaped and destroyed before it returns.
struct vipcSubpTerm : ::testing::Test {
    void SetUp() override { vipcErrClear(0); }
    void TearDown() override {
        EXPECT_EQ(vipcSubpLst, nullptr);
        EXPECT_EQ(vipcSubpSelfPipe(), -1);
        EXPECT_EQ(vipcEventLst, nullptr);
        vipcErrClear(0);
    }
};

}  // namespace

TEST_F(vipcSubpTerm, OutputInPiecesThenTheEnd) {
    TermRun r;
    // 10000 bytes through the terminal arrive in several pieces, each no larger than 4096.
    ASSERT_NE(startSh("head -c 10000 /dev/zero | tr '\\0' a", FlgSTDIO, &r), nullptr);
    ASSERT_TRUE(loopUntil([&] { return r.exits == 1; }));
    for (const auto& piece : r.out) EXPECT_LE(piece.size(), 4096u);
    EXPECT_EQ(joined(r.out), std::string(10000, 'a'));
    EXPECT_EQ(r.kind, ModeEXITED);
    EXPECT_EQ(r.code, 0);

    // The terminal turns "\n" into "\r\n". Output still in the terminal when the child exits must
    // reach the output callback before the exit is reported.
    TermRun echo;
    char* argv[] = {const_cast<char*>("echo"), const_cast<char*>("hi"), nullptr};
    ASSERT_NE(vipcExecv("/bin/echo", argv, 0, FlgSTDIO, onExit, qxWord(&echo), onOut,
                        qxWord(&echo), nullptr, 0),
              nullptr);
    ASSERT_TRUE(loopUntil([&] { return echo.exits == 1; }));
    EXPECT_EQ(joined(echo.out), "hi\r\n");   // nothing lost at the end
}

// With FlgSTDERR, error output reaches its own callback. Without it, both streams share the
// terminal and arrive in write order on the output callback.
TEST_F(vipcSubpTerm, ErrorOutputApartOrTogether) {
    TermRun apart, together;
    ASSERT_NE(startSh("echo one; echo two >&2", FlgSTDIO | FlgSTDERR, &apart, true), nullptr);
    ASSERT_NE(startSh("echo one; echo two >&2", FlgSTDIO, &together), nullptr);
    ASSERT_TRUE(loopUntil([&] { return apart.exits == 1 && together.exits == 1; }));
    EXPECT_EQ(joined(apart.out), "one\r\n");
    EXPECT_EQ(joined(apart.err), "two\r\n");
    EXPECT_EQ(joined(together.out), "one\r\ntwo\r\n");
}

// FlgSTDERR without an error function fails with 1277, and FlgSTDIO without an output function
// fails with 1276. Neither leaves a record, and a write to a null record returns 0.
TEST_F(vipcSubpTerm, StartFailures) {
    TermRun r;
    EXPECT_EQ(startSh("true", FlgSTDIO | FlgSTDERR, &r), nullptr);   // no error function
    EXPECT_EQ(vipcErrV->number, 1277);
    char* argv[] = {const_cast<char*>("true"), nullptr};
    EXPECT_EQ(vipcExecv("/bin/true", argv, 0, FlgSTDIO, onExit, 0, nullptr, 0, nullptr, 0),
              nullptr);
    EXPECT_EQ(vipcErrV->number, 1276);
    EXPECT_EQ(vipcSubpLst, nullptr);   // nothing started
    EXPECT_EQ(vipcSubpWrite(nullptr, "x"), 0);
    // A missing program still starts a child, which ends with 13.
    char* none[] = {const_cast<char*>("nonexistent"), nullptr};
    // The program fails after the fork, inside the child, so the start succeeds and the failure
    // shows only as exit code 13.
    ASSERT_NE(vipcExecv("/nonexistent", none, 0, 0, onExit, qxWord(&r), nullptr, 0, nullptr,
                        0),
              nullptr);
    ASSERT_TRUE(loopUntil([&] { return r.exits == 1; }));
    EXPECT_EQ(r.code, 13);
}

// Two hundred quick exits can arrive faster than one SIGCHLD each, because standard signals do not
// queue. Each wake must therefore reap every child that has ended, which the count of 200 and the
// empty waitpid below confirm.
TEST_F(vipcSubpTerm, TwoHundredChildrenAllReaped) {
    TermRun r;
    char* argv[] = {const_cast<char*>("true"), nullptr};
    for (int i = 0; i < 200; i++) {
        ASSERT_NE(vipcExecv("/bin/true", argv, 0, 0, onExit, qxWord(&r), nullptr, 0, nullptr,
                            0),
                  nullptr);
    }
    ASSERT_TRUE(loopUntil([&] { return r.exits == 200; }));
    EXPECT_EQ(r.code, 0);
    errno = 0;
    // With WNOHANG, ECHILD means no child exists at all; a child still running would make waitpid
    // return 0 instead.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);   // no child left, not even a zombie
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(vipcSubpTerm, WaitedStartWithATerminalReadsWhileWaiting) {
    TermRun r;
    // More than a terminal holds: the child would block if nobody read.
    vipcSubp* s = startSh("head -c 200000 /dev/zero | tr '\\0' b", FlgSTDIO | FlgWAIT, &r);
    // FlgWAIT returns only after the end. onExit has already run and destroyed the record, so the
    // result is vipcSubpWaitedV rather than a live record.
    EXPECT_EQ(s, vipcSubpWaitedV);
    EXPECT_EQ(r.exits, 1);
    EXPECT_EQ(joined(r.out), std::string(200000, 'b'));
}

// The child never reads. The 1 MiB write must still return its full length within two seconds,
// with the rest queued. A 20 ms timer that still fires shows the loop is not stalled by the
// pending output, and SIGKILL then ends the child, reported as signaled with code 9.
TEST_F(vipcSubpTerm, WriteToAChildThatDoesNotReadNeverBlocks) {
    TermRun r;
    vipcSubp* s = startSh("sleep 30", FlgSTDIO | FlgNOECHO, &r);
    ASSERT_NE(s, nullptr);
    std::string big(1 << 20, 'z');
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(vipcSubpWrite(s, big.c_str()), 1 << 20);
    EXPECT_EQ(vipcSubpWrite(s, "more"), 4);   // queued behind
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    int ticks = 0;
    vipcTimerAdd(0, 20000, [](qxWord d) { ++*reinterpret_cast<int*>(d); }, qxWord(&ticks));
    ASSERT_TRUE(loopUntil([&] { return ticks == 1; }));
    kill(s->pid, SIGKILL);
    ASSERT_TRUE(loopUntil([&] { return r.exits == 1; }));
    EXPECT_EQ(r.kind, ModeSIGNALED);
    EXPECT_EQ(r.code, SIGKILL);
}

// Runs in a forked child on a pty of its own, so this process's terminal is never touched. Exit
// codes 2 to 6 name the failing step. 0 means raw mode turned off canonical input, echo, signals
// and output processing with VMIN and VTIME of 1, and that switching it off restored every byte of
// the termios.
TEST(vipcTty, RawModeGivesTheWholeModeBack) {
    pid_t pid = fork();
    if (pid == 0) {
        int master, slave;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(2);
        dup2(slave, 0);
        // Zeroed first: tcgetattr fills the fields, not the padding that
        // the comparison below also reads.
        termios before, raw, after;
        memset(&before, 0, sizeof before);
        memset(&after, 0, sizeof after);
        tcgetattr(0, &before);
        if (vipcTtyRaw(0, 1) != 0) _exit(3);
        tcgetattr(0, &raw);
        if ((raw.c_lflag & (ICANON | ECHO | ISIG)) || raw.c_cc[VMIN] != 1 ||
            raw.c_cc[VTIME] != 1 || (raw.c_oflag & OPOST))
            _exit(4);
        if (vipcTtyRaw(0, 0) != 0) _exit(5);
        tcgetattr(0, &after);
        _exit(memcmp(&before, &after, sizeof before) == 0 ? 0 : 6);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

// ipcdrive under script: a controlling terminal of its own.
struct Driver {
    // Runs ipcdrive under script so the driver has a controlling terminal. The test writes
    // commands to in and reads the merged output and error output from out, keeping it in seen.
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string seen;
    Driver() {
        int toChild[2], fromChild[2];
        // dup2 clears close-on-exec on the new descriptors, so the exec'd program holds only 0, 1
        // and 2 from these pipes. Closing the parent's unused ends lets each side see end-of-file
        // when the other finishes.
        EXPECT_EQ(pipe2(toChild, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
        std::string drive = qxTestBinDir() + "/ipcdrive";
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            dup2(fromChild[1], 2);
            // script runs the driver quietly with -q, passes on its exit status with -e, and sends
            // its transcript to /dev/null. 127 marks a script that could not be run.
            execlp("script", "script", "-qec", drive.c_str(), "/dev/null", nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
    }
    // quit asks the driver to end, and closing in gives it end of input as well.
    ~Driver() {
        send("quit");
        close(in);
        // The child's output is drained until it ends: left in the pipe, a
        // full buffer would block the child's last writes, and so its end.
        // One that has not ended within 10 seconds is killed.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                break;
            }
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[4096];
                if (read(out, buf, sizeof buf) <= 0) break;
            }
        }
        int status;
        waitpid(pid, &status, 0);
        close(out);
    }
    void send(const std::string& line) {
        std::string l = line + "\n";
        EXPECT_EQ(write(in, l.data(), l.size()), ssize_t(l.size()));
    }
    // Reads until a line equal to want has come, within 10 seconds.
    bool expect(const std::string& want) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // A line ends in "\r\n", or in "\n" alone while the terminal is raw.
            for (const char* end : {"\r\n", "\n"}) {
                size_t at = 0;
                // A match counts only at the start of seen or right after a newline, so a wanted
                // line does not match the tail of a longer one. at++ moves the search past a
                // rejected match.
                while ((at = seen.find(want + end, at)) != std::string::npos) {
                    if (at == 0 || seen[at - 1] == '\n') return true;
                    at++;
                }
            }
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[4096];
                ssize_t got = read(out, buf, sizeof buf);
                // A read of 0 or less means the driver's side has closed, so the line can no
                // longer come.
                if (got <= 0) return false;
                seen.append(buf, size_t(got));
            }
        }
    }
    // Each search resumes one byte after the last match, so overlapping occurrences are all
    // counted.
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = 0; (at = seen.find(text, at)) != std::string::npos; at++) n++;
        return n;
    }
};

}  // namespace

// The child's exit line with code 3 must come before the driver prints that system returned. A
// missing program run through exec ends with 13, as in StartFailures.
TEST(vipcDrive, SystemAndExecEnds) {
    Driver d;
    d.send("system exit 3");
    ASSERT_TRUE(d.expect("system returned")) << d.seen;
    size_t exitAt = d.seen.find("exit 0 3\r\n");
    ASSERT_NE(exitAt, std::string::npos);
    EXPECT_LT(exitAt, d.seen.find("system returned"));
    d.send("exec /nonexistent");
    EXPECT_TRUE(d.expect("exit 0 13")) << d.seen;
}

TEST(vipcDrive, EchoOffOnTheChildsTerminalAndTimersBesideAFullOne) {
    Driver d;
    d.send("exec -stdio -noecho cat");
    d.send("write hi");
    // The driver prints control characters escaped, hence the doubled backslashes. With -noecho,
    // "hi" reaches the output once, from cat, and never as an echo.
    ASSERT_TRUE(d.expect("out hi\\r\\n")) << d.seen;
    d.send("timer 300 late");
    ASSERT_TRUE(d.expect("tick late")) << d.seen;
    EXPECT_EQ(d.count("out hi"), 1u) << d.seen;   // not echoed
    // The child sleeps, so the 1 MiB fill stays queued. A 50 ms timer must still fire beside that
    // full terminal.
    d.send("exec -stdio sleep 30");
    d.send("fill 1048576");
    ASSERT_TRUE(d.expect("wrote 1048576")) << d.seen;
    d.send("timer 50 t1");
    EXPECT_TRUE(d.expect("tick t1")) << d.seen;
}

TEST(vipcDrive, RawModeWhileTheChildRunsThenTheModeBack) {
    Driver d;
    d.send("exec -raw /bin/sh -c sleep\t1;exit\t5");   // the driver splits at blanks only
    // The driver's own terminal, seen by a command that shares it.
    d.send("system stty -a | grep -o -- '-\\?icanon'");
    ASSERT_TRUE(d.expect("system returned")) << d.seen;
    // The driver prints output escaped, so the expected texts hold a literal backslash-n: only
    // "\n" ends the line while the terminal is raw. While the raw child runs, a command sharing
    // the driver's terminal sees -icanon; after the child ends with 5, the mode is icanon again.
    EXPECT_NE(d.seen.find("out -icanon\\n"), std::string::npos) << d.seen;
    ASSERT_TRUE(d.expect("exit 0 5")) << d.seen;
    d.seen.clear();
    d.send("system stty -a | grep -o -- '-\\?icanon'");
    ASSERT_TRUE(d.expect("system returned")) << d.seen;
    EXPECT_NE(d.seen.find("out icanon\\n"), std::string::npos) << d.seen;
}

TEST_F(vipcSubpTerm, QueuedInputReachesTheChildInOrder) {
    char dir[] = "/tmp/vipcQueueXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/got";
    // The child makes its terminal raw and silent before reading, so all 1500000 bytes pass
    // unchanged and are not echoed. "ready" tells the test the stty has finished before anything
    // is written.
    std::string script = "stty raw -echo; echo ready; head -c 1500000 > " + file;
    TermRun r;
    vipcSubp* s = startSh(script.c_str(), FlgSTDIO, &r);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(loopUntil([&] { return joined(r.out).find("ready") != std::string::npos; }));
    std::string sent;
    for (int i = 0; i < 3; i++) {   // three writes, the later ones queued behind
        std::string part(500000, 'a');
        // Each part follows its own pattern, so a reordered, lost or repeated stretch shows up in
        // the final compare.
        for (size_t k = 0; k < part.size(); k++) part[k] = char('a' + (k * 7 + size_t(i)) % 26);
        EXPECT_EQ(vipcSubpWrite(s, part.c_str()), 500000);
        sent += part;
    }
    ASSERT_TRUE(loopUntil([&] { return r.exits == 1; }));
    EXPECT_EQ(r.code, 0);
    FILE* f = fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is one byte larger than what was sent, so any surplus in the file makes got
    // longer and the compare fails.
    std::string got(sent.size() + 1, '\0');
    got.resize(fread(got.data(), 1, got.size(), f));
    fclose(f);
    EXPECT_TRUE(got == sent) << got.size() << " bytes";
    unlink(file.c_str());
    rmdir(dir);
}

TEST_F(vipcSubpTerm, ListFormsAndTheDump) {
    TermRun r;
    char* env[] = {const_cast<char*>("CODE=42"), nullptr};
    // FlgWAIT returns after the end, so each check reads the result straight away. The environment
    // list supplies CODE for the first shell, and kill -9 $$ ends the third with signal 9.
    EXPECT_EQ(vipcExecle("/bin/sh", "sh", "-c", "exit $CODE", nullptr, env, qxWord(0), FlgWAIT,
                         onExit, qxWord(&r), nullptr, qxWord(0), nullptr, qxWord(0)),
              vipcSubpWaitedV);
    EXPECT_EQ(r.code, 42);
    EXPECT_EQ(vipcExeclp("sh", "sh", "-c", "exit 6", nullptr, qxWord(0), FlgWAIT, onExit,
                         qxWord(&r), nullptr, qxWord(0), nullptr, qxWord(0)),
              vipcSubpWaitedV);
    EXPECT_EQ(r.code, 6);
    EXPECT_EQ(vipcExecl("/bin/sh", "sh", "-c", "kill -9 $$", nullptr, qxWord(0), FlgWAIT,
                        onExit, qxWord(&r), nullptr, qxWord(0), nullptr, qxWord(0)),
              vipcSubpWaitedV);
    EXPECT_EQ(r.kind, ModeSIGNALED);
    EXPECT_EQ(r.code, 9);
    // A zero-initialised record filled by hand gives a dump that does not depend on a real child.
    vipcSubp record{};
    record.pid = 77;
    record.kind = ModeSIGNALED;
    record.code = 9;
    std::string dump;
    vipcSubpOutput(&record, [](qxWord d, const char* line) {
        reinterpret_cast<std::string*>(d)->append(line);
    }, qxWord(&dump));
    EXPECT_EQ(dump, "Ipc subp:\n  Process Id:                   77\n"
                    "  Status:                       Signaled Exit on Signal 9\n");
}

TEST_F(vipcSubpTerm, ToolStatusReportsTheRecordedEnd) {
    TermRun r;
    vipcSubp* s = startSh("sleep 30", 0, &r);
    ASSERT_NE(s, nullptr);
    s->kind = ModeSTOPPED;
    s->code = 19;
    // Neither call matches this record, one through the non-integer argument and one through an
    // unknown pid, so no exit is reported. The matching call reports the hand-set stopped end
    // through the exit callback.
    vitcToolStatus("Tool Status", nullptr, nullptr, 0, 12, s->pid, 0);   // not an integer
    vitcToolStatus("Tool Status", nullptr, nullptr, 0, 11, s->pid + 100000, 0);
    EXPECT_EQ(r.exits, 0);
    int pid = s->pid;
    vitcToolStatus("Tool Status", nullptr, nullptr, 0, 11, pid, 0);   // destroys the record
    EXPECT_EQ(r.exits, 1);
    EXPECT_EQ(r.kind, ModeSTOPPED);
    EXPECT_EQ(r.code, 19);
    // The record is gone but the sleep still runs, so it is killed and reaped here.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

namespace {
int throwingExits;
// Destroys the record before throwing, so the record is freed even though the throw cuts the loop
// step short.
void throwingExit(vipcSubp* s, int, char*, int, int, qxWord) {
    throwingExits++;
    vipcSubpDestroy(s);
    qxExThrow2(qxExFailed, "test", qxErrSevError, "exit function failed");
}
}  // namespace

// Each throw leaves vipcEvSaStep early. It is caught, disposed of and followed by another step,
// and five exits with five failures show that no ended child was lost to an interrupted step.
TEST_F(vipcSubpTerm, AnExitFunctionThatThrowsLosesNoOtherEnd) {
    char* argv[] = {const_cast<char*>("true"), nullptr};
    for (int i = 0; i < 5; i++) {
        ASSERT_NE(vipcExecv("/bin/true", argv, 0, 0, throwingExit, 0, nullptr, 0, nullptr, 0),
                  nullptr);
    }
    int failures = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (throwingExits < 5 && std::chrono::steady_clock::now() < end) {
        qxExTry(qxExFailed, [] {
            timeval limit{0, 100000};
            vipcEvSaStep(&limit);
        }, [&] {
            failures++;
            qxExDispose();
        });
    }
    EXPECT_EQ(throwingExits, 5);
    EXPECT_EQ(failures, 5);
}

// A program started with the hang-up and interrupt signals ignored (under
// nohup, say) still ends its children with them; a child without a
// terminal keeps ignoring the hang-up only.
TEST_F(vipcSubpTerm, SignalsTheParentIgnoresStillEndTheChild) {
    // Sets the three signals to be ignored for this test and restores the saved actions when the
    // scope ends, including when an ASSERT returns early.
    struct Ignored {
        struct sigaction saved[3];
        const int sigs[3] = {SIGHUP, SIGINT, SIGTERM};
        Ignored() {
            struct sigaction ign{};
            ign.sa_handler = SIG_IGN;
            for (int i = 0; i < 3; i++) sigaction(sigs[i], &ign, &saved[i]);
        }
        ~Ignored() {
            for (int i = 0; i < 3; i++) sigaction(sigs[i], &saved[i], nullptr);
        }
    } ignored;
    // With a terminal, SIGHUP ends the child; with no flags, SIGINT does. With FlgNOTERM the
    // hang-up stays ignored, so only SIGTERM ends it.
    const struct {
        int flags, first, ends;   // start flags, the signal sent first, the one that ends it
    } cases[] = {
        {FlgSTDIO, SIGHUP, SIGHUP},
        {0, SIGINT, SIGINT},
        {FlgNOTERM, SIGHUP, SIGTERM},
    };
    for (const auto& c : cases) {
        TermRun r;
        // Sent at once: a signal that comes before the child has set its
        // actions waits for them.
        vipcSubp* s = startSh("exec sleep 30", c.flags, &r);
        ASSERT_NE(s, nullptr);
        pid_t pid = s->pid;
        kill(pid, c.first);
        // Waits 300 ms so an ignored signal has had time to act, and checks that no end was
        // reported before sending the signal that should end the child.
        if (c.first != c.ends) {
            int ticks = 0;
            vipcTimerAdd(0, 300000, [](qxWord d) { ++*reinterpret_cast<int*>(d); }, qxWord(&ticks));
            ASSERT_TRUE(loopUntil([&] { return ticks == 1; }));
            EXPECT_EQ(r.exits, 0) << "flags " << c.flags;
            kill(pid, c.ends);
        }
        ASSERT_TRUE(loopUntil([&] { return r.exits == 1; })) << "flags " << c.flags;
        EXPECT_EQ(r.kind, ModeSIGNALED) << "flags " << c.flags;
        EXPECT_EQ(r.code, c.ends) << "flags " << c.flags;
    }
}
