// qxErrReportTest.cc -- tests of error reporting: severities on standard
// error and standard output, the error database, the error log (its name,
// contents, creation and pruning), the fatal endings, error streams and the
// start-up of exceptions with its "catch_signals" preference.

#include "qxErrReport.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxPref.h"
#include "qxDlist.h"
#include "qxMsgTestUtil.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

/*
 * ----------------------------------------------------------------------
 * Probe helpers: a command line from the environment, the start-up calls
 * ----------------------------------------------------------------------
 */

// The words of "QX_TEST_ARGS" (blank-separated) after the program name of
// "QX_TEST_PROG" (default /usr/bin/tool), kept for the whole probe.
static std::vector<std::string> probeWords;
// probeArgv points into the strings of probeWords; both are static so the pointers handed to
// qxErrInit stay valid after probeStart returns.
static std::vector<char*> probeArgv;

// probeStart builds a null-terminated argv from the two variables, runs qxErrInit (and qxExInit
// when asked) on it, and returns the argc they leave; the tests below show options being taken out
// of argv.
static int probeStart(bool withEx = false) {
    const char* prog = getenv("QX_TEST_PROG");
    probeWords = {prog != nullptr ? prog : "/usr/bin/tool"};
    if (const char* args = getenv("QX_TEST_ARGS")) {
        std::string all(args);
        // Splitting on single blanks skips empty words, so "a  b" gives "a" and "b".
        for (size_t at = 0; at < all.size();) {
            size_t blank = all.find(' ', at);
            if (blank == std::string::npos) blank = all.size();
            if (blank > at) probeWords.push_back(all.substr(at, blank - at));
            at = blank + 1;
        }
    }
    // The pointers are taken only once probeWords is complete, since a later push_back could move
    // the strings and leave them dangling.
    for (std::string& w : probeWords) probeArgv.push_back(w.data());
    probeArgv.push_back(nullptr);
    int argc = int(probeWords.size());
    qxErrInit(&argc, probeArgv.data());
    if (withEx) qxExInit(&argc, probeArgv.data());
    return argc;
}

// The files of a directory, sorted.
static std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The process id of a child that has already ended.
static pid_t endedPid() {
    // The child exits at once and is reaped, so the returned pid belongs to a run that has ended.
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

static void setAge(const std::string& path, long secondsAgo) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Access and modification times are both set secondsAgo in the past; the tests use this to
    // make one log older than another.
    struct timeval times[2] = {{now.tv_sec - secondsAgo, 0}, {now.tv_sec - secondsAgo, 0}};
    utimes(path.c_str(), times);
}

/*
 * ----------------------------------------------------------------------
 * Severities, the error file and the log's contents
 * ----------------------------------------------------------------------
 */

QX_PROBE(errSeverities) {
    probeStart();
    // The process id goes to whichever stream is not the error file.
    FILE* other = qxErrFileV == stdout ? stderr : stdout;
    fprintf(other, "pid %d\n", int(getpid()));
    fflush(other);
    qxErrReport2("tool", qxErrSevError, "an error");
    qxErrReport2("tool", qxErrSevWarning, "a warning");
    qxErrReport(nullptr, qxErrCreate("file, line 3", "tool", 12, qxErrSevNote, 0, "a note"));
    qxErrReport2("tool", qxErrSevStatus, "a status");
    qxErrReport2("tool", qxErrSevDisabled, "disabled");
    qxErrOut2("tool", qxErrSevWarning, "through the output routine");
    qxErrYell("yelled %d\n", 7);
    return 0;
}

TEST(qxErrReport, SeveritiesGoToTheErrorFileAndTheLog) {
    // Status and yelled lines reach the error file but not the log, while Disabled reaches the log
    // but is not printed.
    const std::string printed =
        "tool: Error: an error\n"
        "tool: Warning: a warning\n"
        "tool: Note 12: file, line 3: a note\n"
        "tool: Status: a status\n"
        "tool: Warning: through the output routine\n"
        "yelled 7\n";
    const std::string logged =
        "tool: Error: an error\n"
        "tool: Warning: a warning\n"
        "tool: Note 12: file, line 3: a note\n"
        "tool: Disabled: disabled\n"
        "tool: Warning: through the output routine\n";
    // "+err.stdout" moves the error file to standard output; without it reports go to standard
    // error.
    for (bool toStdout : {false, true}) {
        SCOPED_TRACE(toStdout ? "stdout" : "stderr");
        qxTestDir dir;
        qxTestProbeResult r = qxRunProbe(
            "errSeverities", {{"QX_LOGDIR=" + dir.path,
                               std::string("QX_TEST_ARGS=") + (toStdout ? "+err.stdout" : "")}});
        EXPECT_EQ(r.status, 0);
        const std::string& file = toStdout ? r.out : r.err;
        const std::string& other = toStdout ? r.err : r.out;
        EXPECT_EQ(file, printed);
        ASSERT_EQ(other.rfind("pid ", 0), 0u) << other;
        // Drops the leading "pid " and the trailing newline.
        std::string pid = other.substr(4, other.size() - 5);
        // The run leaves exactly one log, named after the program's base name and the pid.
        EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"tool-" + pid + ".err"});
        EXPECT_EQ(qxTestReadFile(dir / ("tool-" + pid + ".err")), logged);
    }
}

QX_PROBE(errPrefsFromCommandLine) {
    int argc = probeStart();
    // Prints the argv left after start-up and whether it is still null-terminated at argc.
    for (int i = 0; i < argc; i++) printf("%s|", probeArgv[size_t(i)]);
    printf("%s\n", probeArgv[size_t(argc)] == nullptr ? "null" : "not null");
    printf("note %d status %d stderr %d logging %d\n", qxErrActionV[qxErrSevNote],
           qxErrActionV[qxErrSevStatus], qxErrStyleV[qxErrCtxStderr], qxErrLogIsEnabled());
    qxErrReport2("tool", qxErrSevError, "terse");
    return 0;
}

TEST(qxErrReport, PreferencesComeFromTheCommandLine) {
    qxTestDir dir;
    qxTestProbeResult r = qxRunProbe(
        "errPrefsFromCommandLine",
        {{"QX_LOGDIR=" + dir.path, "QX_TEST_ARGS=-err.style_stderr terse file "
                                   "-err.action_note statusLine -err.logging -x.y"}});
    // Each -err. option was taken out of argv together with any value it uses ("terse",
    // "statusLine"), while the unknown "-x.y" and "file" remain.
    EXPECT_EQ(r.out, "/usr/bin/tool|file|-x.y|null\nnote 0 status 0 stderr 0 logging 0\n");
    EXPECT_EQ(r.err, "tool-E: terse\n");
    // Logging was switched off, so the error leaves no log file.
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{});
}

/*
 * ----------------------------------------------------------------------
 * The log's name, its creation and its warnings
 * ----------------------------------------------------------------------
 */

QX_PROBE(errLogOnFirstUse) {
    probeStart();
    // The name is known before anything is reported, but the file does not exist yet.
    const char* name = qxErrLogFileName();
    printf("%s\n", name != nullptr ? name : "(none)");
    printf("before %d\n", access(name, F_OK) == 0);
    // A Status report is not logged, so it does not create the file; the first Error does.
    qxErrReport2("tool", qxErrSevStatus, "not logged");
    printf("after status %d\n", access(name, F_OK) == 0);
    qxErrReport2("tool", qxErrSevError, "logged");
    printf("after error %d\n", access(name, F_OK) == 0);
    printf("pid %d\n", int(getpid()));
    return 0;
}

TEST(qxErrReport, LogIsNamedAfterTheProgramAndMadeOnFirstUse) {
    struct Case {
        const char* prog;
        const char* stem;
    } cases[] = {{"/usr/bin/tool", "tool"}, {"../bin/tool.x", "tool.x"}, {"tool", "tool"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        qxTestDir dir;
        qxTestProbeResult r = qxRunProbe(
            "errLogOnFirstUse", {{"QX_LOGDIR=" + dir.path, std::string("QX_TEST_PROG=") + c.prog}});
        size_t at = r.out.rfind("pid ");
        ASSERT_NE(at, std::string::npos) << r.out << r.err;
        // Cuts the pid out of the last line, "pid N\n".
        std::string pid = r.out.substr(at + 4, r.out.size() - at - 5);
        std::string log = std::string(c.stem) + "-" + pid + ".err";
        EXPECT_EQ(r.out, dir / log + "\nbefore 0\nafter status 0\nafter error 1\npid " + pid +
                             "\n");
        EXPECT_EQ(qxTestReadFile(dir / log), "tool: Error: logged\n");
    }
}

TEST(qxErrReport, LogProblemsAreWarningsThatAreNotLogged) {
    // A directory that does not exist: the log is unusable, reporting goes on.
    qxTestProbeResult r = qxRunProbe("errLogOnFirstUse", {{"QX_LOGDIR=/nonexistent/qxlogs"}});
    EXPECT_EQ(r.err.rfind("qxErrLog: Warning 1120: Can't open error log file "
                          "`/nonexistent/qxlogs/tool-",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find(".err', logging disabled.\ntool: Status: not logged\n"
                         "tool: Error: logged\n"),
              std::string::npos)
        << r.err;

    // A name too long for a path: the log falls back to "quillamot.err".
    qxTestDir dir;
    // A 250-character program name makes the log path too long, so the log falls back to
    // "quillamot.err" in the same directory and the warning quotes both inputs.
    std::string prog = "/" + std::string(250, 'p');
    r = qxRunProbe("errLogOnFirstUse", {{"QX_LOGDIR=" + dir.path, "QX_TEST_PROG=" + prog}});
    EXPECT_EQ(r.err.rfind("qxErrLog: Warning 1120: Error creating name for error log file, "
                          "trying `" + dir / "quillamot.err' instead (I was given QX_LOGDIR=`" +
                              dir.path + "' and program=`" + prog + "').\n",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(qxTestReadFile(dir / "quillamot.err"), "tool: Error: logged\n");
}

TEST(qxErrReport, PruningRemovesOnlyLogsOfEndedRuns) {
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        qxTestDir dir;
        // Two logs of ended runs: older is set to 200 seconds old, newer to 100.
        std::string older = "tool-" + std::to_string(endedPid()) + ".err";
        std::string newer = "tool-" + std::to_string(endedPid()) + ".err";
        std::string live = "tool-" + std::to_string(getpid()) + ".err";
        // These are never removed: the still-running test process's log and files whose names are
        // not the program, a dash, digits and ".err".
        std::vector<std::string> kept = {live, "tool-12ab.err", "tool-x-7.err", "tool.err",
                                         "toolbox-5.err"};
        for (const std::string& f : kept) qxTestWriteFile(dir / f, "x\n");
        qxTestWriteFile(dir / older, "old\n");
        qxTestWriteFile(dir / newer, "new\n");
        setAge(dir / older, 200);
        setAge(dir / newer, 100);
        // With keep_logfiles 1 the newer ended log survives; with 0 both ended logs go.
        if (keep) kept.push_back(newer);
        std::sort(kept.begin(), kept.end());
        qxTestProbeResult r = qxRunProbe(
            "errLogOnFirstUse",
            {{"QX_LOGDIR=" + dir.path, "QX_TEST_ARGS=-err.keep_logfiles " + std::to_string(keep)}});
        size_t at = r.out.rfind("pid ");
        ASSERT_NE(at, std::string::npos) << r.err;
        std::string own = "tool-" + r.out.substr(at + 4, r.out.size() - at - 5) + ".err";
        std::vector<std::string> left = listDir(dir.path);
        // The probe's own log is taken out of the listing before comparing.
        left.erase(std::remove(left.begin(), left.end(), own), left.end());
        EXPECT_EQ(left, kept);
    }
}

/*
 * ----------------------------------------------------------------------
 * Fatal and Internal endings
 * ----------------------------------------------------------------------
 */

QX_PROBE(errFatalReport) {
    probeStart();
    qxErrReport2("tool", qxErrSevFatal, "the end");
    return 0;
}

QX_PROBE(errInternalReport) {
    probeStart();
    qxErrReport2("tool", qxErrSevInternal, "broken");
    return 0;
}

QX_PROBE(errFatalDirect) {
    probeStart();
    // qxErrFatal ends the program directly, so the probe body has no return.
    qxErrFatal(qxErrCreate2("tool", qxErrSevFatal, "direct"));
}

TEST(qxErrReport, FatalAndInternalErrorsEndTheProgram) {
    struct Case {
        const char* probe;
        int status, signal;
        const char* text;
    } cases[] = {
        {"errFatalReport", 3, 0, "tool: Fatal: the end"},
        {"errInternalReport", -1, SIGABRT, "tool: Internal Error: broken"},
        {"errFatalDirect", 3, 0, "tool: Fatal: direct"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        qxTestDir dir;
        qxTestProbeResult r = qxRunProbe(c.probe, {{"QX_LOGDIR=" + dir.path}});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.signal, c.signal);
        std::string fatal = std::string("\n*** Fatal error encountered ***\n") + c.text + "\n";
        EXPECT_EQ(r.err.substr(0, fatal.size()), fatal);
        std::vector<std::string> logs = listDir(dir.path);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(qxTestReadFile(dir / logs[0]), std::string(c.text) + "\n");
    }
}

/*
 * ----------------------------------------------------------------------
 * Error streams and typespecs
 * ----------------------------------------------------------------------
 */

TEST(qxErrReport, StreamsCountBySeverity) {
    struct Case {
        std::vector<int> severities;
        int baddest, exitCode;
    } cases[] = {
        {{}, qxErrSevDisabled, 0},
        {{qxErrSevStatus}, qxErrSevStatus, 0},
        {{qxErrSevWarning, qxErrSevNote}, qxErrSevWarning, 1},
        {{qxErrSevNote, qxErrSevError, qxErrSevWarning}, qxErrSevError, 2},
        {{qxErrSevError, qxErrSevInternal}, qxErrSevInternal, 3},
        {{qxErrSevFatal, qxErrSevDisabled}, qxErrSevDisabled, 0},
    };
    for (const Case& c : cases) {
        qxErrStream* s = qxErrStreamCreate();
        for (int sev : c.severities) {
            qxErr* e = qxErrCreate2("t", sev, "x");
            qxErrStreamAdd(s, e);
            // The stream keeps its own reference, so dropping the caller's reference here frees
            // nothing.
            qxErrDestroy(e);
        }
        EXPECT_EQ(qxErrStreamCount(s), int(c.severities.size()));
        EXPECT_EQ(qxErrStreamBaddest(s), c.baddest);
        EXPECT_EQ(qxErrStreamExitCode(s), c.exitCode);
        qxErrStreamDestroy(s);
    }
}

TEST(qxErrReport, StreamListsWhileAlertedAndDefersItsEnd) {
    qxErrStream* s = qxErrStreamCreate();
    qxErr* first = qxErrCreate2("t", qxErrSevWarning, "first");
    qxErrStreamAdd(s, first);
    qxErr* second = qxErrCreate2("t", qxErrSevNote, "second");
    qxErrStreamAdd(s, second);
    qxErrDestroy(second);   // the stream holds the only reference now
    EXPECT_EQ(qxErrStreamError(s, 0), first);
    EXPECT_STREQ(qxErrStreamError(s, 1)->text, "second");
    EXPECT_EQ(qxErrStreamError(s, 2), nullptr);
    // first is held twice: by this code and by the stream.
    EXPECT_EQ(first->refCount, 2);
    qxStrBuf* buf = qxStrBufCreate(16);
    qxWord w = reinterpret_cast<qxWord>(s);
    // The stream's typespec prints the number of listed messages.
    qxErrStreamVT->base->toString(&w, qxErrStreamVT->params, qxTypeEmitStrBuf, buf);
    EXPECT_STREQ(buf->text, "2 message(s)");
    qxStrBufDestroy(buf);

    int notes, warnings, errors, internals;
    qxErrStreamSummary(s, &notes, &warnings, &errors, &internals);
    // The four counts packed as digits: 1 note, 1 warning, no errors, no internals give 1100.
    EXPECT_EQ(notes * 1000 + warnings * 100 + errors * 10 + internals, 1100);

    // While alerted, destroying only defers; ending the alert frees it.
    qxErrStreamSetAlert(s, 1);
    EXPECT_EQ(qxErrStreamGetAlert(s), 1);
    // While alerted, Destroy only marks the stream, which stays readable with both errors listed.
    qxErrStreamDestroy(s);
    EXPECT_EQ(s->destroyDeferred, 1);
    EXPECT_EQ(qxErrStreamCount(s), 2);
    // Ending the alert performs the deferred destroy, which drops the stream's reference to first.
    qxErrStreamSetAlert(s, 0);
    EXPECT_EQ(first->refCount, 1);
    qxErrDestroy(first);

    // Ending an alert drops the listed errors and keeps the counts.
    s = qxErrStreamCreate();
    qxErr* e = qxErrCreate2("t", qxErrSevError, "x");
    qxErrStreamAdd(s, e);
    // Ending an alert that was never set still drops the listed error, but its count keeps the
    // exit code at 2.
    qxErrStreamSetAlert(s, 0);
    EXPECT_EQ(qxErrStreamCount(s), 0);
    EXPECT_EQ(qxErrStreamExitCode(s), 2);
    EXPECT_EQ(e->refCount, 1);
    qxErrDestroy(e);
    qxErrStreamDestroy(s);
}

QX_PROBE(errReportIntoStream) {
    probeStart();
    qxErrStream* s = qxErrStreamCreate();
    qxErrReport2("t", qxErrSevStatus, "s");
    qxErrReport(s, qxErrCreate2("t", qxErrSevWarning, "w"));
    qxErrReport(s, qxErrCreate2("t", qxErrSevNote, "n"));
    qxErrReport(s, qxErrCreate2("t", qxErrSevDisabled, "d"));
    // Reports into a stream that is not alerted are counted but not listed, and the warning makes
    // the exit code 1.
    printf("listed %d baddest %d exit %d\n", qxErrStreamCount(s), qxErrStreamBaddest(s),
           qxErrStreamExitCode(s));
    qxErrStreamDestroy(s);
    return 0;
}

TEST(qxErrReport, ReportingCountsInTheStream) {
    qxTestDir dir;
    qxTestProbeResult r = qxRunProbe("errReportIntoStream", {{"QX_LOGDIR=" + dir.path}});
    EXPECT_EQ(r.out, "listed 0 baddest 3 exit 1\n") << r.err;
}

TEST(qxErrReport, ErrorTypespecFormatsCopiesAndFrees) {
    // qxErrAppend chains inner after outer; the typespec prints the chain with a "+" before the
    // appended error.
    qxErr* e = qxErrAppend(qxErrCreate("here", "t", 5, qxErrSevError, 0, "outer"),
                           qxErrCreate2("t", qxErrSevWarning, "inner"));
    qxStrBuf* buf = qxStrBufCreate(16);
    qxWord w = reinterpret_cast<qxWord>(e);
    qxErrVT->base->toString(&w, qxErrVT->params, qxTypeEmitStrBuf, buf);
    EXPECT_STREQ(buf->text, "t: Error 5: here: outer\n+t: Warning: inner");
    qxStrBufDestroy(buf);
    // Copying returns the same pointer and adds a reference, which shows on the chained error's
    // count.
    qxWord copy = qxErrVT->base->copyValue(w, qxErrVT->params);
    EXPECT_EQ(copy, w);
    EXPECT_EQ(e->next->refCount, 2);
    qxErrVT->base->freeValue(copy, qxErrVT->params);
    EXPECT_EQ(e->next->refCount, 1);
    qxErrDestroy(e);
    EXPECT_STREQ(qxErrVT->name, "qxErrVT");
}

/*
 * ----------------------------------------------------------------------
 * Start-up of exceptions: "catch_signals"
 * ----------------------------------------------------------------------
 */

static int (*volatile errRaise)(int) = raise;

QX_PROBE(exCatchSignals) {
    int argc = probeStart(true);
    printf("argc %d\n", argc);
    fflush(stdout);
    // The handler prints the tag of the exception the signal became and disposes of it.
    qxExTry(qxExAll, [] { errRaise(SIGSEGV); }, [] {
        printf("caught %s\n", qxExTagString(qxExTagV));
        qxExDispose();
    });
    return 0;
}

TEST(qxErrReport, CatchSignalsComesFromTheCommandLineAndQuillamotIni) {
    qxTestDir dir;
    qxTestWriteFile(dir / "quillamot.ini", "ex.catch_signals no\n");
    // This stops AddressSanitizer from taking SIGSEGV before the library's handler can.
    std::string noAsan = "ASAN_OPTIONS=handle_segv=0";
    // Without WDIR the ini file is not found, so the default catches the signal.
    qxTestProbeResult r = qxRunProbe("exCatchSignals", {{noAsan}});
    EXPECT_EQ(r.out, "argc 1\ncaught segmentation violation\n") << r.err;

    // "-ex.catch_signals" switches catching off, and the signal kills the probe.
    r = qxRunProbe("exCatchSignals", {{noAsan, "QX_TEST_ARGS=-ex.catch_signals"}});
    EXPECT_EQ(r.out, "argc 1\n");
    EXPECT_EQ(r.signal, SIGSEGV);

    r = qxRunProbe("exCatchSignals", {{noAsan, "WDIR=" + dir.path}});
    EXPECT_EQ(r.signal, SIGSEGV);
    // The ini says no, but "+ex.catch_signals" on the command line wins.
    r = qxRunProbe("exCatchSignals",
                   {{noAsan, "WDIR=" + dir.path, "QX_TEST_ARGS=+ex.catch_signals"}});
    EXPECT_EQ(r.out, "argc 1\ncaught segmentation violation\n") << r.err;

    // A bad value is reported with its file and line, and start-up goes on
    // with the default (Yes); the lines after it still count.
    static const struct {
        const char* ini;
        const char* why;
    } bad[] = {
        {"ex.catch_signals garbage\n", "1404"},
        {"ex.catch_signals \"yes\n", "1503"},
        {"ex.catch_signals \"no\" x\n", "1504"},
        {"ex.catch_signals \"no\nex.catch_signals no\n", "1503"},
    };
    for (const auto& b : bad) {
        qxTestWriteFile(dir / "quillamot.ini", b.ini);
        r = qxRunProbe("exCatchSignals", {{noAsan, "WDIR=" + dir.path}});
        // Only the last ini has a good line after the bad one; its "no" switches catching off, so
        // the signal kills the probe (status -1).
        bool lastLineCounts = std::string(b.ini).find("\nex.") != std::string::npos;
        EXPECT_EQ(r.status, lastLineCounts ? -1 : 0) << b.ini << r.err;
        if (!lastLineCounts) {
            EXPECT_EQ(r.out, "argc 1\ncaught segmentation violation\n") << b.ini;
        }
        // Each bad value is reported as 1501 with the file and line and its own reason number.
        EXPECT_NE(r.err.find("1501"), std::string::npos) << b.ini << r.err;
        EXPECT_NE(r.err.find("quillamot.ini, line 1"), std::string::npos) << b.ini << r.err;
        EXPECT_NE(r.err.find(b.why), std::string::npos) << b.ini << r.err;
    }
}

/*
 * ----------------------------------------------------------------------
 * A checking run ends with nothing of the above left allocated
 * ----------------------------------------------------------------------
 */

QX_PROBE(errCheckingRun) {
    probeStart(true);
    // The probe touches preferences, a special typespec, an ini file, error streams and the log,
    // so a leak in any of them would show in the memory report.
    qxPrefDB* db = qxPrefCreate("tool");
    qxWord text = reinterpret_cast<qxWord>("x");
    qxPrefAdd(db, "name", qxStringVT, "A name", &text);
    qxPrefSetval(db, "name", &text);
    qxPrefRegisterSpecialTs(qxIntVT, nullptr, nullptr);
    int argc = 0;
    qxPrefParse((std::string(getenv("QX_LOGDIR")) + "/tool.ini").c_str(), &argc, nullptr);
    qxErrStream* s = qxErrStreamCreate();
    qxErrReport(s, qxErrCreate2("tool", qxErrSevWarning, "logged"));
    qxErrStreamSetAlert(s, 1);
    qxErr* e = qxErrCreate2("tool", qxErrSevNote, "listed");
    qxErrStreamAdd(s, e);
    qxErrDestroy(e);
    qxErrStreamDestroy(s);
    // Destroying while alerted only defers; ending the alert frees the stream.
    qxErrStreamSetAlert(s, 0);
    qxExit(0);
}

TEST(qxErrReport, CheckingRunEndsWithNothingLeft) {
    qxTestDir dir;
    qxTestWriteFile(dir / "tool.ini", "tool.name from the ini file\nname global\n");
    // QX_MEMDBG=1 makes the run print a memory report at exit, which must name none of the tags
    // checked below.
    qxTestProbeResult r = qxRunProbe("errCheckingRun", {{"QX_MEMDBG=1", "QX_LOGDIR=" + dir.path}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Maximum memory usage="), std::string::npos) << r.out;
    for (const char* tag : {"qxPref", "TsHandlerT", "errorLog", "errorStream", "errorObject",
                            "qxSym", "qxStr", "qxDlist"}) {
        EXPECT_EQ(r.out.find(tag), std::string::npos) << tag << "\n" << r.out;
    }
}
