// vspQueueTest.cc -- print queues through a private scheduler started by
// tests/support/cupsd-run: the queue test's answers and what it leaves,
// and a file spooled through qxspool arriving byte for byte.

#include "vspPlot.h"

#include "vspPlotDir.h"
#include "vspQueue.h"
#include "vspStatus.h"
#include "../../share/tests/vspBeside.h"

#include "vcTestUtil.h"
#include "vscmPkg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Finds the directory of the running test binary through /proc/self/exe, so that SetUp can put the
// programs built beside it first on PATH. readlink writes no terminator and returns -1 on failure;
// indexing with 0 in that case leaves an empty path whose parent is empty too.
std::string binDir() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    return fs::path(path).parent_path().string();
}

// One private scheduler serves the whole suite: scratch and cups are static, set once in
// SetUpTestSuite and shared by every test, while each test gets its own plot set-up in SetUp.
struct vspQueue : vcUi {
    static std::string scratch, cups;
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/vspQueueXXXXXX";
        scratch = mkdtemp(tmpl);
        // mode 0755 gives group and others read and search access to the scratch tree that holds
        // the scheduler's directory.
        fs::permissions(scratch, fs::perms(0755));
        cups = scratch + "/cups";
        std::string run = std::string(QX_SOURCE_DIR) + "/tests/support/cupsd-run";
        // The scheduler must start before CUPS_SERVER points at its socket; from then on lpadmin,
        // lp, cupsreject and cupsaccept all reach this scheduler through that variable.
        ASSERT_EQ(system((run + " start " + cups).c_str()), 0);
        setenv("CUPS_SERVER", (cups + "/cups.sock").c_str(), 1);
        // Creates an enabled queue testq whose device URI names cups/out/testq, the file where
        // ASpooledFileArrivesByteForByte later reads the job's bytes.
        ASSERT_EQ(system(("lpadmin -p testq -E -v capture:" + cups + "/out/testq").c_str()), 0);
    }
    static void TearDownTestSuite() {
        std::string run = std::string(QX_SOURCE_DIR) + "/tests/support/cupsd-run";
        // The result is ignored because ZNoSchedulerNoQueue may already have stopped the
        // scheduler.
        system((run + " stop " + cups).c_str());
        fs::remove_all(scratch);
    }
    std::string plotDir;
    void SetUp() override {
        vcUi::SetUp();
        vspTestBesideProgram();
        plotDir = scratch + "/plot";
        fs::create_directories(plotDir);
        setenv("SYSPLT", plotDir.c_str(), 1);
        setenv("PATH", (binDir() + ":" + getenv("PATH")).c_str(), 1);
        vspSetKludgeWindow(nullptr);
        ASSERT_EQ(vspPlotInit(vscmRegisterPackage("vsp"), 0), 1);
    }
    void TearDown() override {
        vspPlotCleanup();
        unsetenv("SYSPLT");
        vcUi::TearDown();
    }
    // Returns the names in a sorted list, because directory_iterator gives no fixed order and the
    // tests compare whole lists.
    std::vector<std::string> files(const std::string& d) {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(d)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};
std::string vspQueue::scratch, vspQueue::cups;

TEST_F(vspQueue, OnlyARealQueueAnswersAndNothingStays) {
    setenv("W", plotDir.c_str(), 1);
    EXPECT_EQ(vsp_gq_spl_dev("testq"), 1);
    // The last name holds shell quoting that would create a file p under $W if it ever reached a
    // shell unquoted. The check on the plot directory below shows that no such file appeared.
    for (const char* name : {"nosuch", "", "FILE", "x\";touch \"$W\"/p;\""}) {
        EXPECT_EQ(vsp_gq_spl_dev(name), 0) << name;
    }
    EXPECT_EQ(files(plotDir), std::vector<std::string>{"spcurins.ins"});
}

TEST_F(vspQueue, ASpooledFileArrivesByteForByte) {
    // The length 15 keeps the embedded NUL: 4 bytes for plot, 1 for the NUL, 4 for data, then one
    // each for the newline and 0xff, and 4 for " end".
    std::string data("plot\0data\n\xff end", 15);
    fs::path file = scratch + "/job.met";
    std::ofstream(file, std::ios::binary) << data;
    char detail[256] = "x";
    int code = vsp_gq_spool(0, "testq", file.c_str(), 1, detail);
    EXPECT_EQ(code, 0) << detail;
    fs::path out = cups + "/out/testq";
    // Polls for up to 300 × 0.1 s = 30 s, because the scheduler writes the job's output some time
    // after the spool call returns.
    for (int i = 0; i < 300 && !fs::exists(out); i++) usleep(100000);
    EXPECT_EQ(vspTestSlurp(out), data);
    // The spooler's own refusals, by their codes.
    fs::path empty = scratch + "/empty";
    std::ofstream(empty).close();
    EXPECT_EQ(vsp_gq_spool(0, "testq", empty.c_str(), 1), VSP_GQ_EMPTY);
    EXPECT_EQ(vsp_gq_spool(0, "testq", (scratch + "/none").c_str(), 1), VSP_GQ_UNREADABLE);
    EXPECT_EQ(vsp_gq_spool(0, "nosuch", file.c_str(), 1), VSP_GQ_NOQUEUE);
    // Makes the queue refuse jobs to get VSP_GQ_REFUSED. cupsaccept then restores it so that the
    // later tests can still use testq.
    ASSERT_EQ(system("cupsreject testq"), 0);
    EXPECT_EQ(vsp_gq_spool(0, "testq", file.c_str(), 1), VSP_GQ_REFUSED);
    ASSERT_EQ(system("cupsaccept testq"), 0);
}

// Without lp along PATH the spooler answers 5; an lp that fails, 6 with
// lp's last line as the detail; without a shell it is not run (-1).
TEST_F(vspQueue, NoLpAndAFailingLp) {
    fs::path file = scratch + "/job2.met";
    std::ofstream(file) << "plot\n";
    std::string path = getenv("PATH");
    fs::path fake = scratch + "/fakebin";
    fs::create_directories(fake);
    // The fake lp prints two lines to standard error and exits 1. The detail must hold only the
    // last of those lines.
    std::ofstream(fake / "lp") << "#!/bin/sh\necho \"lp: the first line\" >&2\n"
                                  "echo \"lp: the printer is unplugged\" >&2\nexit 1\n";
    fs::permissions(fake / "lp", fs::perms(0755));
    setenv("PATH", (fake.string() + ":" + path).c_str(), 1);
    char detail[256] = "";
    EXPECT_EQ(vsp_gq_spool(0, "testq", file.c_str(), 1, detail), VSP_GQ_FAILED);
    EXPECT_STREQ(detail, "lp: the printer is unplugged");
    // Only a shell along PATH.
    fs::path shellOnly = scratch + "/shellonly";
    fs::create_directories(shellOnly);
    fs::create_symlink("/bin/sh", shellOnly / "sh");
    setenv("PATH", shellOnly.c_str(), 1);
    EXPECT_EQ(vsp_gq_spool(0, "testq", file.c_str(), 1), VSP_GQ_NOLP);
    // Not even a shell: the spooler is not run at all.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(vsp_gq_spool(0, "testq", file.c_str(), 1), -1);
    // EXPECT failures do not stop the test, so PATH is always restored here.
    setenv("PATH", path.c_str(), 1);
}

// Last: the scheduler stopped, no name is a queue.
TEST_F(vspQueue, ZNoSchedulerNoQueue) {
    std::string run = std::string(QX_SOURCE_DIR) + "/tests/support/cupsd-run";
    // Stops the shared scheduler, so this test has to run last in the suite. After this,
    // TearDownTestSuite's second stop is harmless because its result is ignored.
    ASSERT_EQ(system((run + " stop " + cups).c_str()), 0);
    EXPECT_EQ(vsp_gq_spl_dev("testq"), 0);
    EXPECT_EQ(files(plotDir), std::vector<std::string>{"spcurins.ins"});
}

}  // namespace
