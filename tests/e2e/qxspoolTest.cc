// qxspoolTest.cc -- the spooler program against a private print scheduler
// (tests/support/cupsd-run): each result code with the reason it gives on
// standard error.

#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string cupsdRun = std::string(QX_E2E_DIR) + "/../support/cupsd-run";

// Fixture sharing one print scheduler across the suite: SetUpTestSuite starts it in a fresh
// temporary directory and adds the queues testq, which accepts jobs, and shutq, which rejects
// them, both capturing output under cups/out. TearDownTestSuite stops it and removes the
// directory.
struct qxspool : ::testing::Test {
    static fs::path scratch;
    static std::string socket;
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/qxspoolE2eXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch = tmpl;
        // mkdtemp creates the directory with mode 0700; it is widened to 0755 here.
        fs::permissions(scratch, fs::perms(0755));
        std::string cups = (scratch / "cups").string();
        ASSERT_EQ(system((cupsdRun + " start " + cups).c_str()), 0);
        // Every lpadmin, cupsreject and qxspool call below is pointed at this socket through
        // CUPS_SERVER.
        socket = cups + "/cups.sock";
        std::string admin = "CUPS_SERVER=" + socket + " lpadmin -p testq -E -v capture:" + cups +
                            "/out/testq";
        ASSERT_EQ(system(admin.c_str()), 0);
        // shutq is enabled by -E and then made to reject jobs by cupsreject, which gives the "not
        // accepting jobs" case with status 3.
        ASSERT_EQ(system(("CUPS_SERVER=" + socket + " lpadmin -p shutq -E -v capture:" + cups +
                          "/out/shutq && CUPS_SERVER=" + socket + " cupsreject shutq")
                             .c_str()),
                  0);
    }
    static void TearDownTestSuite() {
        // The stop command's status is ignored, so the scratch directory is removed even if
        // stopping fails.
        system((cupsdRun + " stop " + (scratch / "cups").string()).c_str());
        fs::remove_all(scratch);
    }
    // Runs "qxspool gqspool lp QUEUE FILE 1" with the scheduler at server.
    qxTestProbeResult spool(const std::string& queue, const std::string& file,
                            const std::string& server, const std::string& path = "") {
        qxTestProbeOpts opts;
        opts.env = {"CUPS_SERVER=" + server};
        // When path is given, it replaces PATH outright rather than extending it.
        if (!path.empty()) opts.env.push_back("PATH=" + path);
        return qxRunCommand({qxTestBinDir() + "/qxspool", "gqspool", "lp", queue, file, "1"}, {},
                            opts);
    }
};
fs::path qxspool::scratch;
std::string qxspool::socket;

TEST_F(qxspool, EachResultCodeSaysWhyOnStandardError) {
    fs::path job = scratch / "job.met", empty = scratch / "empty.met";
    // job holds one line; empty has zero bytes, which qxspool refuses with status 4.
    std::ofstream(job) << "V 11 1\n";
    std::ofstream(empty).close();
    // A PATH directory holding only lpstat and sh, so no "lp" is found along it: status 5.
    fs::path noLp = scratch / "nolp";
    fs::create_directories(noLp);
    for (const char* tool : {"lpstat", "sh"}) {
        fs::create_symlink(std::string("/usr/bin/") + tool, noLp / tool);
    }
    // Nothing listens on this socket, which gives the "scheduler is not running" case with status
    // 1.
    const std::string nowhere = (scratch / "nowhere.sock").string();
    struct Case {
        std::string queue, file, server, path;
        int status;
        std::string err;   // the whole of standard error
    } cases[] = {
        {"testq", job.string(), socket, "", 0, ""},
        {"nosuchq", job.string(), socket, "", 1, "qxspool: no print queue named nosuchq\n"},
        {"testq", job.string(), nowhere, "", 1, "qxspool: the print scheduler is not running\n"},
        {"testq", (scratch / "none.met").string(), socket, "", 2,
         "qxspool: cannot read " + (scratch / "none.met").string() +
             ": No such file or directory\n"},
        {"testq", scratch.string(), socket, "", 2,
         "qxspool: cannot read " + scratch.string() + ": not a regular file\n"},
        {"shutq", job.string(), socket, "", 3,
         "qxspool: print queue shutq is not accepting jobs\n"},
        {"testq", empty.string(), socket, "", 4,
         "qxspool: " + empty.string() + " is empty: nothing sent\n"},
        {"testq", job.string(), socket, noLp.string(), 5, "qxspool: no \"lp\" along PATH\n"},
    };
    // Each case checks the status, the whole of standard error, and that standard output is empty.
    // For example, passing scratch itself as the file gives status 2 and "not a regular file".
    for (const Case& c : cases) {
        qxTestProbeResult r = spool(c.queue, c.file, c.server, c.path);
        EXPECT_EQ(r.status, c.status) << c.queue << " " << c.file << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.queue << " " << c.file;
        EXPECT_EQ(r.out, "") << c.queue << " " << c.file;
    }
}

}  // namespace
