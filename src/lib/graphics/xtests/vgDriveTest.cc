// vgDriveTest.cc -- the device layer seen through vgdrive on a server of
// its own: structure and exposure, close requests, titles and geometry,
// backing store, the end of the loop, keys and clicks, timers, failures.

#include "vgDriveUtil.h"

#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A driver with one window A of 300x200, configured and exposed.
struct DriveA : ::testing::Test {
    vgDrive drive;
    // The X id of window A, or 0 until SetUp sets it.
    unsigned long win = 0;
    void SetUp() override {
        drive.send("win A 300 200");
        ASSERT_TRUE(drive.expect("configure A 300 200"));
        ASSERT_EQ(drive.next(), "expose A 0 0 299 199");
        win = drive.xid("A");
        ASSERT_NE(win, 0u);
    }
    // Decimal text of the window id, for command-line tools.
    std::string id() const { return std::to_string(win); }
    // The next line after a "level" marker: nothing else came in between.
    void expectQuiet() {
        // Any event line that had come in between would appear before the marker's answer.
        drive.send("level");
        EXPECT_EQ(drive.next(), "level 1");
    }
};

}  // namespace

// The close request arrives at the centre in driver coordinates: x = 300/2 = 150 and y = 200 - 100
// - 1 = 99. Then the window is released and the driver exits with 0.
TEST_F(DriveA, CloseRequestArrivesAsCode515AtTheCentreAndEndsTheRun) {
    vgRun({vgBin("x11tool"), "delete", id()});
    EXPECT_TRUE(drive.expect("input A 515 150 99"));
    EXPECT_EQ(drive.next(), "released A");
    EXPECT_EQ(drive.wait(), 0);
}

// The driver reads nothing while it holds: the events sent meanwhile are
// all queued when it goes on, however slowly the senders ran.
struct Held {
    vgDrive& drive;
    // dir is declared first, so it is set before file is built from it.
    std::string dir = vgTempDir(), file = dir + "/go";
    explicit Held(vgDrive& d) : drive(d) {
        // The driver stops reading until file exists; the expectation waits until it really holds.
        drive.send("hold " + file);
        EXPECT_TRUE(drive.expect("holding"));
    }
    void release() {
        std::ofstream(file) << "go\n";
        EXPECT_TRUE(drive.expect("held"));
    }
    ~Held() { std::filesystem::remove_all(dir); }
};

// The rectangles are x, y, width and height in X coordinates, and their union is x 0..149, y
// 0..179. Flipped in a 200-high window, y 0..179 becomes 20..199.
TEST_F(DriveA, QueuedExposuresGiveOneUnionExpose) {
    Held held(drive);
    vgRun({vgBin("x11tool"), "expose", id(), "10", "20", "30", "40"});
    vgRun({vgBin("x11tool"), "expose", id(), "100", "150", "50", "30"});
    vgRun({vgBin("x11tool"), "expose", id(), "0", "0", "1", "1"});
    held.release();
    EXPECT_EQ(drive.next(), "expose A 0 20 149 199");
    expectQuiet();
}

// A resize queued with the exposures folds them into one configure and one expose of the whole new
// size.
TEST_F(DriveA, ExposuresAndAResizeGiveOneConfigureAndOneExpose) {
    Held held(drive);
    vgRun({vgBin("x11tool"), "expose", id(), "10", "20", "30", "40"});
    vgRun({vgBin("x11tool"), "expose", id(), "100", "150", "50", "30"});
    vgRun({vgBin("x11tool"), "expose", id(), "0", "0", "1", "1"});
    vgRun({"xdotool", "windowsize", id(), "320", "240"});
    held.release();
    EXPECT_EQ(drive.next(), "configure A 320 240");
    EXPECT_EQ(drive.next(), "expose A 0 0 319 239");
    expectQuiet();
}

// The first title has 46 + 3 = 49 characters and keeps its colon; the second has 50 and shows '='.
TEST_F(DriveA, TitleColonsBecomeEqualsFromFiftyCharacters) {
    struct Case {
        std::string title, shown;
    } cases[] = {
        {std::string(46, 'x') + "a:b", std::string(46, 'x') + "a:b"},    // 49
        {std::string(47, 'x') + "a:b", std::string(47, 'x') + "a=b"},    // 50
    };
    for (const Case& c : cases) {
        drive.send("title A " + c.title);
        // The level answer shows the title was applied before xprop reads it.
        drive.send("level");
        ASSERT_TRUE(drive.expect("level 1"));
        std::string out = vgRun({"xprop", "-id", id(), "WM_NAME"});
        EXPECT_NE(out.find("\"" + c.shown + "\""), std::string::npos) << out;
    }
}

TEST_F(DriveA, BackingStoreOnlyForWindowsThatAskForIt) {
    // The third argument, 2, asks for backing store on B; A, made in SetUp, has none.
    drive.send("win B 100 100 2");
    ASSERT_TRUE(drive.expect("expose B 0 0 99 99", 5000));
    std::string a = vgRun({"xwininfo", "-id", id()});
    std::string b = vgRun({"xwininfo", "-id", std::to_string(drive.xid("B"))});
    EXPECT_NE(a.find("Backing Store State: NotUseful"), std::string::npos) << a;
    EXPECT_NE(b.find("Backing Store State: Always"), std::string::npos) << b;
}

TEST_F(DriveA, HidingTheOnlyMappedWindowClosesEveryWindow) {
    // Both windows get the close code at their centres (A at 150 99, B at 100/2 = 50 and 100 - 50
    // - 1 = 49) and are released in no fixed order, so four lines are collected and looked up.
    drive.send("win B 100 100 32");
    drive.send("hide A");
    std::vector<std::string> lines;
    for (int i = 0; i < 4; i++) lines.push_back(drive.next());
    auto has = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_TRUE(has("input A 515 150 99"));
    EXPECT_TRUE(has("input B 515 50 49"));
    EXPECT_TRUE(has("released A"));
    EXPECT_TRUE(has("released B"));
    EXPECT_EQ(drive.wait(), 0);
}

TEST(Drive, GeometryOptionPlacesTheNextWindow) {
    vgDrive drive({"-geometry", "200x100-10-10"});
    // The configure reports the geometry's size of 200x100 rather than the 300x200 asked for.
    drive.send("geometry-next");
    drive.send("win A 300 200");
    ASSERT_TRUE(drive.expect("configure A 200 100"));
    std::string out = vgRun({"xprop", "-id", std::to_string(drive.xid("A")), "WM_NORMAL_HINTS"});
    // 1280 - 10 - 200 on the 1280x1024 test screen; y 1024 - 10 - 100 is
    // kept above the decorations of an unknown window manager (25 + 2).
    EXPECT_NE(out.find("user specified location: 1070, 897"), std::string::npos) << out;
    EXPECT_NE(out.find("user specified size: 200 by 100"), std::string::npos) << out;
}

TEST(Drive, FailureIsReportedAndTheLoopRunsAgainAtLevelOne) {
    vgDrive drive;
    drive.send("win A 100 100");
    ASSERT_TRUE(drive.expect("configure A 100 100"));
    // A failure is answered with an "error" line, and the loop goes on at level 1.
    drive.send("throw boom");
    EXPECT_TRUE(drive.expect("error boom"));
    drive.send("level");
    EXPECT_TRUE(drive.expect("level 1"));
    // The lines read with a failing one still run.
    drive.send("throw again\nlevel\nthrow third\nquit");
    EXPECT_TRUE(drive.expect("error again"));
    EXPECT_EQ(drive.next(), "level 1");
    EXPECT_EQ(drive.next(), "error third");
    EXPECT_TRUE(drive.expect("released A"));
    EXPECT_EQ(drive.wait(), 0);
}

TEST(Drive, FailuresInALongBatchAnswerInOrderOnStandardOutput) {
    vgDrive drive;
    drive.send("win A 100 100");
    ASSERT_TRUE(drive.expect("configure A 100 100"));
    ASSERT_EQ(drive.next(), "expose A 0 0 99 99");
    // More than one read of standard input: the lines after the first
    // failure arrive while that failure still waits for the loop.
    const int levels = 800;
    std::string batch = "throw one\n";
    for (int i = 0; i < levels; i++) batch += "level\n";
    drive.send(batch + "throw two\nlevel");
    EXPECT_EQ(drive.next(), "error one");
    for (int i = 0; i < levels; i++) ASSERT_EQ(drive.next(), "level 1") << "line " << i;
    EXPECT_EQ(drive.next(), "error two");
    EXPECT_EQ(drive.next(), "level 1");
}

TEST(Drive, Timers) {
    vgDrive drive;
    drive.send("win A 100 100");
    ASSERT_TRUE(drive.expect("configure A 100 100"));
    // A repeating timer cancelled in its third call ticks three times; one
    // cancelled before it fires never runs.  The fence fires after both.
    drive.send("timer r 100 repeat 3");
    drive.send("timer c 200 once");
    drive.send("cancel c");
    drive.send("timer fence 800 once");
    std::vector<std::string> before;
    ASSERT_TRUE(drive.expect("tick fence 1", 5000, false, &before));
    std::vector<std::string> ticks;
    // rfind from position 0 is a prefix test, so only tick lines are kept.
    for (const auto& l : before) {
        if (l.rfind("tick", 0) == 0) ticks.push_back(l);
    }
    EXPECT_EQ(ticks, (std::vector<std::string>{"tick r 1", "tick r 2", "tick r 3"}));
}

TEST(Drive, TimerWakesTheLoopForItsHook) {
    vgDrive drive;
    drive.send("win A 100 100");
    ASSERT_TRUE(drive.expect("configure A 100 100"));
    drive.send("hook on");
    drive.send("timer t 50 once");
    ASSERT_TRUE(drive.expect("tick t 1"));
    // The timer's tick also wakes the loop, so the hook line comes right after it.
    EXPECT_EQ(drive.next(), "hook");
}

TEST_F(DriveA, PointerAndFocusCrossings) {
    // The pointer is moved away first so that the move into A makes an enter event at driver y 200
    // - 40 - 1 = 159.
    vgRun({"xdotool", "mousemove", "600", "600"});
    vgRun({"xdotool", "mousemove", "--window", id(), "30", "40"});
    EXPECT_TRUE(drive.expect("enter A 30 159"));
    vgRun({"xdotool", "mousemove", "600", "600"});
    EXPECT_TRUE(drive.expect("leave A"));
    vgRun({"xdotool", "windowfocus", "--sync", id()});
    EXPECT_TRUE(drive.expect("focusin A", 5000, true));
}

TEST(Drive, ObsoleteBackingStorePreferenceWarnsOnceAndActsAsWhenMapped) {
    qxTestProbeResult r = qxRunCommand({vgBin("vgdrive"), "+x.backingstore"},
                                       "win A 100 100\nwin B 100 100\nquit\n");
    EXPECT_EQ(r.status, 0);
    size_t first = r.err.find("The preference \"x.backingstore\" is obsolete.");
    EXPECT_NE(first, std::string::npos) << r.err;
    // The warning is 44 characters long, so searching from 50 past its start skips it; a second
    // warning for B would be found.
    EXPECT_EQ(r.err.find("is obsolete", first + 50), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Backing-store will be used for all mapped windows."), std::string::npos);

    // A second run checks the effect: the window gets the WhenMapped state.
    vgDrive drive({"+x.backingstore"});
    drive.send("win A 100 100");
    ASSERT_TRUE(drive.expect("expose A 0 0 99 99"));
    std::string a = vgRun({"xwininfo", "-id", std::to_string(drive.xid("A"))});
    EXPECT_NE(a.find("Backing Store State: WhenMapped"), std::string::npos) << a;
}

TEST(Drive, UnparsableProgramPathIsFatal) {
    std::string path = vgBin("vgdrive");
    std::string longName(300, 'p');
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        // argv[0] is 300 'p's; the driver fails to parse it and exits with 3.
        char* argv[] = {longName.data(), nullptr};
        execv(path.c_str(), argv);
        // This is reached only if execv fails.
        _exit(127);
    }
    // The parent closes its write end so the read loop ends when the child's stderr closes.
    close(err[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_NE(text.find("Unable to parse program name: " + longName), std::string::npos) << text;
}
