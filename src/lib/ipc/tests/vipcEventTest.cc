// The standalone event environment: watches, the order of a step, timers
// and the signal catcher, on real pipes and real child processes.

#include "qxEx.h"
#include "vipcErr.h"
#include "vipcEvent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A clock the tests can stop: while testClockV is set, the time of day is
// its value, so that timers can share one expiry.
static timeval* testClockV;
// Linked into the test binary, this replaces the library's gettimeofday for the timer code as
// well. With testClockV null it forwards to the raw system call, so the real clock still works.
// Tests that set testClockV get a fixed time, which lets several timers share one expiry.
extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) noexcept {
    if (testClockV != nullptr) {
        *tv = *testClockV;
        return 0;
    }
    return int(syscall(SYS_gettimeofday, tv, tz));
}

namespace {

// Handlers append a label here, so a test checks both which handlers ran and in what order. SetUp
// empties it.
std::vector<std::string> trace;

struct Pipe {
    int fd[2];
    Pipe() { EXPECT_EQ(pipe2(fd, O_CLOEXEC), 0); }
    ~Pipe() {
        close(fd[0]);
        close(fd[1]);
    }
    // One byte makes the read end readable for the next step.
    void put() { EXPECT_EQ(write(fd[1], "x", 1), 1); }
};

void note(qxWord data) {
    trace.push_back(reinterpret_cast<const char*>(data));
}

// Reading the byte clears readiness. Without it every later step would call this handler again.
void drainAndNote(qxWord data) {
    char c;
    Pipe* p = reinterpret_cast<Pipe*>(data);
    EXPECT_EQ(read(p->fd[0], &c, 1), 1);
    trace.push_back("read");
}

struct vipcEventTest : ::testing::Test {
    void SetUp() override {
        trace.clear();
        vipcErrClear(0);
    }
    // Both restore calls must leave no timers behind. TimerHandlersDeletingThemselvesOrThrowing
    // expects vipcTimerLst to be null once its own timer has gone, yet
    // EqualExpiriesFireNewestFirst leaves its "later" timer registered.
    void TearDown() override {
        testClockV = nullptr;
        vipcRestoreIevent();
        vipcRestoreItimer();
        vipcErrClear(0);
    }
};

// A zero limit makes a step poll without blocking.
timeval poll0{0, 0};

}  // namespace

TEST_F(vipcEventTest, PollOnceServesWhatIsReady) {
    Pipe a, b;
    ASSERT_NE(vipcEvSaAdd(a.fd[0], ModeREAD, drainAndNote, qxWord(&a)), 0);
    vipcEvSaStep(&poll0);   // nothing ready: returns at once
    EXPECT_TRUE(trace.empty());
    a.put();
    vipcEvSaStep(&poll0);
    EXPECT_EQ(trace, std::vector<std::string>{"read"});
}

TEST_F(vipcEventTest, WithoutLimitBlocksUntilReady) {
    Pipe p;
    ASSERT_NE(vipcEvSaAdd(p.fd[0], ModeREAD, drainAndNote, qxWord(&p)), 0);
    // The child writes after 50 ms, so the null-limit step below must block until the byte
    // arrives. waitpid then reaps the child.
    pid_t child = fork();
    if (child == 0) {
        usleep(50000);
        _exit(write(p.fd[1], "x", 1) == 1 ? 0 : 1);
    }
    vipcEvSaStep(nullptr);
    EXPECT_EQ(trace, std::vector<std::string>{"read"});
    int status;
    waitpid(child, &status, 0);
}

TEST_F(vipcEventTest, WatchRules) {
    Pipe p;
    qxWord r = vipcEvSaAdd(p.fd[0], ModeREAD, note, qxWord("r"));
    ASSERT_NE(r, 0);
    // Only one watch is allowed per descriptor and mode, and a duplicate fails with 1075. A write
    // watch on the same descriptor is separate and is accepted.
    EXPECT_EQ(vipcEvSaAdd(p.fd[0], ModeREAD, note, qxWord("again")), 0);
    EXPECT_EQ(vipcErrV->number, 1075);
    EXPECT_NE(vipcEvSaAdd(p.fd[0], ModeWRITE, note, qxWord("w")), 0);   // coexists
    EXPECT_EQ(vipcEvSaAdd(-1, ModeREAD, note, 0), 0);
    EXPECT_EQ(vipcErrV->number, 1074);
    // Mode 3 and a null handler are both refused.
    EXPECT_EQ(vipcEvSaAdd(p.fd[0], 3, note, 0), 0);
    EXPECT_EQ(vipcEvSaAdd(p.fd[0], ModeREAD, nullptr, 0), 0);
    EXPECT_EQ(vipcEvSaDel(0), -1);
    EXPECT_EQ(vipcErrV->number, 1076);
    EXPECT_EQ(vipcEvSaDel(r), 0);
    // Once deleted, the same descriptor and mode can be watched again.
    EXPECT_NE(vipcEvSaAdd(p.fd[0], ModeREAD, note, qxWord("r")), 0);
}

TEST_F(vipcEventTest, DispatchOrderAndRemovalInsideAStep) {
    // Highest descriptor first; exception, read, write on one descriptor.
    Pipe low, high;
    low.put();
    high.put();
    vipcEvSaAdd(low.fd[0], ModeREAD, note, qxWord("low read"));
    vipcEvSaAdd(high.fd[0], ModeREAD, note, qxWord("high read"));
    vipcEvSaAdd(high.fd[1], ModeWRITE, note, qxWord("high write"));
    vipcEvSaStep(&poll0);
    std::vector<std::string> expected;
    // The pipe's two descriptor numbers are not assumed, so the expected order is chosen here.
    // With high = {5, 6}, for example, the write watch on 6 runs, then the read on 5, then low's
    // read.
    if (high.fd[1] > high.fd[0]) {
        expected = {"high write", "high read", "low read"};
    } else {
        expected = {"high read", "high write", "low read"};
    }
    // Pipes made later get higher numbers.
    EXPECT_EQ(trace, expected);
}

namespace {
qxWord victimId;
void removeVictim(qxWord) {
    trace.push_back("remover");
    vipcEvSaDel(victimId);
}
}  // namespace

TEST_F(vipcEventTest, AHandlerRemovingALaterWatchStopsItsCall) {
    Pipe first, second;
    first.put();
    second.put();
    victimId = vipcEvSaAdd(first.fd[0], ModeREAD, note, qxWord("victim"));
    // second was created later, so its descriptor is higher and removeVictim runs first. The
    // victim's descriptor is already ready in this step, but deleting its watch must stop the
    // call.
    vipcEvSaAdd(second.fd[0], ModeREAD, removeVictim, 0);   // higher: runs first
    vipcEvSaStep(&poll0);
    EXPECT_EQ(trace, std::vector<std::string>{"remover"});
}

TEST_F(vipcEventTest, EqualExpiriesFireNewestFirst) {
    timeval now{1000, 500};
    testClockV = &now;
    // With the clock at 1000.000500, 1 s plus 999700 µs is 1001.1000200, which carries to
    // 1002.000200. "due" expires at 1000.000500 and heads the list, which is kept in expiry order.
    ASSERT_NE(vipcTimerAdd(1, 999700, note, qxWord("first")), nullptr);
    ASSERT_NE(vipcTimerAdd(1, 999700, note, qxWord("second")), nullptr);
    ASSERT_NE(vipcTimerAdd(0, 0, note, qxWord("due")), nullptr);
    ASSERT_NE(vipcTimerAdd(5, 0, note, qxWord("later")), nullptr);
    EXPECT_EQ(vipcTimerLst->sec, 1000);
    EXPECT_EQ(vipcTimerLst->next->sec, 1002);
    EXPECT_EQ(vipcTimerLst->next->usec, 200);   // microseconds carried
    now = {1002, 200};
    vipcEvSaStep(&poll0);
    // At 1002.000200 the three due timers run. The equal pair runs newest first, and only "later"
    // at 1005 remains.
    EXPECT_EQ(trace, (std::vector<std::string>{"due", "second", "first"}));
    ASSERT_NE(vipcTimerLst, nullptr);
    EXPECT_EQ(vipcTimerLst->next, nullptr);
}

TEST_F(vipcEventTest, ADueTimerRunsBeforeTheWait) {
    Pipe p;
    p.put();
    vipcEvSaAdd(p.fd[0], ModeREAD, drainAndNote, qxWord(&p));
    vipcTimerAdd(0, 0, note, qxWord("timer"));
    timeval second{1, 0};
    // The pipe is already readable, yet the due timer's handler runs before the watch is served.
    vipcEvSaStep(&second);
    EXPECT_EQ(trace, (std::vector<std::string>{"timer", "read"}));
}

TEST_F(vipcEventTest, TimerEndsTheWaitAndRunsInTheNextStep) {
    // A second, so that even a busy machine reaches the wait before the
    // timer is due (a timer due already would run before an endless wait).
    vipcTimerAdd(1, 0, note, qxWord("tick"));
    // The pending timer bounds this otherwise endless wait, so the step returns.
    vipcEvSaStep(nullptr);   // waits about a second, then returns
    vipcEvSaStep(&poll0);
    EXPECT_EQ(trace, std::vector<std::string>{"tick"});
}

namespace {
vipcTimer* selfTimer;
void deleteSelf(qxWord) {
    trace.push_back("self");
    // Deleting its own timer from inside its handler must succeed and leave the list empty.
    EXPECT_EQ(vipcTimerDel(selfTimer), 0);
}
void throwing(qxWord) {
    qxExThrow2(qxExFailed, "test", qxErrSevError, "timer failed");
}
}  // namespace

TEST_F(vipcEventTest, TimerHandlersDeletingThemselvesOrThrowing) {
    selfTimer = vipcTimerAdd(0, 0, deleteSelf, 0);
    vipcEvSaStep(&poll0);
    EXPECT_EQ(trace, std::vector<std::string>{"self"});
    EXPECT_EQ(vipcTimerLst, nullptr);
    vipcTimerAdd(0, 0, throwing, 0);
    bool caught = false;
    // The handler's exception propagates out of the step to qxExTry, but the timer is freed first.
    qxExTry(qxExFailed, [] { vipcEvSaStep(&poll0); }, [&] {
        caught = true;
        qxExDispose();
    });
    EXPECT_TRUE(caught);
    EXPECT_EQ(vipcTimerLst, nullptr);   // freed although its handler threw
}

TEST_F(vipcEventTest, TimerErrors) {
    // Negative seconds fail with 1308 and a null handler is refused. LONG_MAX seconds overflows
    // the expiry and fails with 1304. Deleting a null timer fails with 1306.
    EXPECT_EQ(vipcTimerAdd(-1, 0, note, 0), nullptr);
    EXPECT_EQ(vipcErrV->number, 1308);
    EXPECT_EQ(vipcTimerAdd(0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(vipcTimerAdd(LONG_MAX, 0, note, 0), nullptr);
    EXPECT_EQ(vipcErrV->number, 1304);
    EXPECT_EQ(vipcTimerDel(nullptr), -1);
    EXPECT_EQ(vipcErrV->number, 1306);
}

// A child that runs fn and exits 0; the parent gets its wait status.
template <class Fn>
int inChild(Fn fn) {
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    // _exit in the child skips exit handlers and gtest's teardown.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        fn();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(vipcEventTest, SignalsAreServedByTheNextStep) {
    // SIGPIPE is only logged: a write to a pipe without reader fails.
    ASSERT_EQ(vipcSigSetHandlers(), 0);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    // With the handlers installed SIGPIPE is caught, so the write fails with EPIPE instead of
    // ending the test.
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
    vipcEvSaStep(&poll0);
    // The default disposition is restored so that later tests do not rely on this handler.
    signal(SIGPIPE, SIG_DFL);
    // Another caught signal ends the process with -1 at the next step.
    int status = inChild([] {
        signal(SIGTERM, vipcSigCatch);
        raise(SIGTERM);
        vipcEvSaStep(&poll0);
        _exit(3);
    });
    ASSERT_TRUE(WIFEXITED(status));
    // The step ends the child with -1, seen as exit status 255. _exit(3) is reached only if the
    // step returns.
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_STREQ(vipcSigMessage(SIGQUIT), "Signal received: Quit (3-SIGQUIT).\n");
}

TEST_F(vipcEventTest, BadDescriptorEndsTheProcessWithAnErrorFile) {
    char dir[] = "/tmp/vipcEventXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The error file is written in the working directory, so the child moves into the
        // temporary one. The watch refers to a descriptor that is closed before the step. stderr
        // is discarded to keep the run quiet.
        if (chdir(dir) != 0) _exit(2);
        int fd = open("/dev/null", O_RDONLY);
        vipcEvSaAdd(fd, ModeREAD, note, qxWord("never"));
        close(fd);
        freopen("/dev/null", "w", stderr);
        vipcEvSaStep(&poll0);
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    // The file is named after the child's pid and must be readable only by its owner (0600). It is
    // removed afterwards together with the directory.
    std::string file = std::string(dir) + "/vipc" + std::to_string(pid) + ".err";
    FILE* f = fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[100] = {};
    EXPECT_GT(fread(text, 1, sizeof text - 1, f), 0u);
    fclose(f);
    EXPECT_STREQ(text, "Bad bitmask in a select call.\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    unlink(file.c_str());
    rmdir(dir);
}
