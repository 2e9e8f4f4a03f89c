// Error reporting: severities and actions, the pending error joining the
// chain, unparsable error lines, the fatal end and the error log.

#include "vcErr.h"
#include "vcTestUtil.h"

#include "qxTestProbe.h"

#include "qxEx.h"
#include "qxErrReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

static qxErr* made(int severity, const char* text) {
    return qxErrCreate(nullptr, "probe", 7, severity, 0, text);
}

TEST(vcErrReport, ShowsWhatItsActionLetsThrough) {
    qxErrLogEnable(0);
    vcReportCapture reports;
    // qxErrActionV is global, so the note action is saved here and restored before the warning,
    // leaving the table unchanged for later tests.
    int saved = qxErrActionV[qxErrSevNote];
    qxErrActionV[qxErrSevNote] = qxErrActionDisabled;
    vcErrReport(nullptr, nullptr, made(qxErrSevNote, "hidden"));
    // A report of severity disabled shows nothing either, whatever the action table says.
    vcErrReport(nullptr, nullptr, made(qxErrSevDisabled, "disabled"));
    qxErrActionV[qxErrSevNote] = saved;
    vcErrReport(nullptr, nullptr, made(qxErrSevWarning, "shown"));
    EXPECT_EQ(reports.text(), "probe: Warning 7: shown\n");
}

TEST(vcErrReport, ThePendingErrorJoinsTheChain) {
    qxErrLogEnable(0);
    vcReportCapture reports;
    qxExErrV = made(qxErrSevError, "pending");
    vcErrReport(nullptr, nullptr, made(qxErrSevError, "reported"));
    EXPECT_EQ(qxExErrV, nullptr);
    // The reported error comes first, and the pending one follows on a line of its own that begins
    // with "+".
    EXPECT_EQ(reports.text(), "probe: Error 7: reported\n+probe: Error 7: pending\n");
    // The pending error reported itself is not linked to itself.
    qxExErrV = made(qxErrSevError, "itself");
    vcErrReport(nullptr, nullptr, qxExErrV);
    EXPECT_EQ(qxExErrV, nullptr);
}

TEST(vcErrReport, UnparsableLinesAreErrorsOfAnUnknownTool) {
    qxErrLogEnable(0);
    vcReportCapture reports;
    vcErrReportFromString(nullptr, nullptr, "no error line at all");
    EXPECT_EQ(reports.text(), "???: Error: no error line at all\n");
}

QX_PROBE(fatalReport) {
    qxErrLogEnable(0);
    vcErrReport(nullptr, nullptr, made(qxErrSevFatal, "cannot go on"));
    return 0;
}

TEST(vcErrReport, AFatalErrorEndsTheProgram) {
    qxTestProbeResult r = qxRunProbe("fatalReport");
    // The fatal report runs in a child so that its end does not stop this test binary; the child's
    // standard error holds the banner and then the report.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "\n*** Fatal error encountered ***\nprobe: Fatal 7: cannot go on\n");
}

QX_PROBE(loggedOnce) {
    qxErrLogSetArgv0("vcErrProbe");
    qxErrLogEnable(1);
    // The status report must stay out of the log, while the built error (vcore 1005, the
    // no-facility message) must appear in it.
    vcErrReport(nullptr, nullptr, made(qxErrSevStatus, "status line"));
    vcErrReportBuild(nullptr, nullptr, nullptr, "vcore", 1005, "nowhere");
    const char* name = qxErrLogFileName();
    if (name == nullptr) return 11;
    std::ifstream in(name);
    std::stringstream all;
    all << in.rdbuf();
    fputs(all.str().c_str(), stdout);
    return 0;
}

TEST(vcErrReport, StatusErrorsAreNotLoggedOthersOnce) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("vcErrLog-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    qxTestProbeOpts opts;
    opts.env = {"QX_LOGDIR=" + dir.string()};
    qxTestProbeResult r = qxRunProbe("loggedOnce", opts);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("status line"), std::string::npos) << r.out;
    size_t at = r.out.find("There is no facility named nowhere.");
    EXPECT_NE(at, std::string::npos) << r.out;
    // The message is 35 characters long and "nowhere" starts 27 characters into it, so a search
    // from at + 30 begins inside that word and finds only a second copy.
    EXPECT_EQ(r.out.find("nowhere", at + 30), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}
