// The installer's window interface on a real X server (Xvfb and mwm
// through qxxrun), driven with xdotool: a probe loaded as "brastile.ks"
// from the start directory tells where the rows, buttons and entry lines
// are (from the framework's own region geometry) and writes the
// transcript; the scenarios are shell scripts using window/drive.sh.

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace qxe2e;

namespace {

using Names = std::vector<std::string>;

std::string binDir() {
    const char* dir = getenv("QX_BIN_DIR");
    return dir != nullptr ? dir : "";
}

fs::path sampleDir() {
    return fs::path(binDir()) / "../samples/distribution";
}

// The sample laid out as "./run demo" lays it out: a CD-ROM directory
// with the configuration and command files and both archives.
fs::path layOutSample(const fs::path& dir) {
    fs::path cd = dir / "cdrom";
    fs::create_directories(cd);
    for (const char* f : {"tape1.zbicf", "tape2.zbicf", "tape1.zbiff", "tape2.zbiff",
                          "global.zbiff"}) {
        fs::copy_file(sampleDir() / f, cd / f);
    }
    fs::copy_file(sampleDir() / "tape1.tar", cd / "tape1.tar");
    fs::copy_file(sampleDir() / "tape2.tar", cd / "TAPE2.TAR;1");
    return cd;
}

// Runs the installer with args in dir under its own X server with a
// window manager; body is the scenario (shell, with the functions of
// drive.sh, the installer's pid in $p; env holds shell lines run first,
// such as exports).  The installer's standard output
// lands in out.txt, its error output in err.txt, its exit status in
// status.txt (once it has ended).  Returns the scenario's status; a
// scenario still running after limit seconds is ended (status 124), so
// that a test that runs two of them reports before the test's own time
// limit instead of being killed without a word.
// The run uses no state files: the probe, a script new to the
// interpreter, would otherwise get one written beside it, announced by
// a note that opens an alert box of its own at start-up.
int runWindow(const fs::path& dir, const std::string& args, const std::string& body,
              const std::string& env = "", int limit = 200) {
    fs::copy_file(fs::path(QX_E2E_DIR) / "window/probe.ks", dir / "brastile.ks",
                  fs::copy_options::overwrite_existing);
    // The installer's process id goes to pid.txt before it starts.
    put(dir / "scenario.sh",
        ". " + quote(std::string(QX_E2E_DIR) + "/window/drive.sh") + "\n" +
        "cd " + quote(dir.string()) + "\n" + env + "\n" +
        "(sh -c 'echo $$ > pid.txt; exec \"$0\" \"$@\"' " + quote(installer()) + " " + args +
        " -nostate > out.txt 2> err.txt; echo $? > status.tmp; mv status.tmp status.txt) &\n"
        "wait_for test -s pid.txt || exit 1\n"
        "p=$(cat pid.txt)\n"
        "wait_for test -s cells.txt || exit 1\n" + body + "\n");
    fs::path log = dir / "scenario.log";
    int status = sh("ASAN_OPTIONS=detect_leaks=0 " + quote(binDir() + "/qxxrun") +
                    " --wm --timeout 150 -- timeout -k 5 " + std::to_string(limit) + " sh " +
                    quote((dir / "scenario.sh").string()) + " > " + quote(log.string()) + " 2>&1");
    if (status == 124) {
        put(log, slurp(log) + "the scenario ran past its limit of " + std::to_string(limit) +
                     " s\n");
    }
    return status;
}

// The error logs the installer left in dir (a report opens an alert box
// and goes there too), each under its name.
std::string errorLogs(const fs::path& dir) {
    std::string out;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".err") {
            out += "\n" + e.path().filename().string() + ":\n" + slurp(e.path());
        }
    }
    return out;
}

// The reports the alert boxes listed, "BOX|TEXT" a line, as the probe saw
// them last while there were any.
std::string alerts(const fs::path& dir) {
    return slurp(dir / "alerts.txt");
}

// A run that reported nothing: no alert box listed a report and nothing
// reached the error log.
void expectNoReports(const fs::path& dir) {
    EXPECT_EQ(alerts(dir), "");
    EXPECT_EQ(errorLogs(dir), "");
}

// What went wrong, for a failed expectation.
std::string whatHappened(const fs::path& dir) {
    return "scenario:\n" + slurp(dir / "scenario.log") + "\nstdout:\n" + slurp(dir / "out.txt") +
           "\nstderr:\n" + slurp(dir / "err.txt") + "\nlog:\n" + slurp(dir / "install.log") +
           "\ntranscript:\n" + slurp(dir / "transcript.txt") + "\ncells:\n" +
           slurp(dir / "cells.txt") + "\nalert boxes:\n" + alerts(dir) + errorLogs(dir);
}

int exitStatus(const fs::path& dir) {
    std::string text = slurp(dir / "status.txt");
    return text.empty() ? -1 : std::stoi(text);
}

// Whether the process pid ends within the time limit: it has gone, or
// only its exit status is left.  A signal is sent before the process has
// acted on it; on a busy machine that can take a while.
bool endsWithin(pid_t pid, double seconds = 30) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
        size_t paren = stat.rfind(')');
        if (kill(pid, 0) != 0 || (paren != std::string::npos && stat.compare(paren, 3, ") Z") == 0)) {
            return true;
        }
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The lines of a text.
Names linesOf(const std::string& text) {
    Names out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A scenario's start: the entry picked, "inst" typed as the installation
// directory, Install clicked.
std::string installEntry(const std::string& entry) {
    return "click qxinstall " + quote(entry) + " || exit 1\n"
           "type_into qxinstall root inst || exit 1\n"
           "click qxinstall install || exit 1\n";
}

// The terminal interface installs the same picks: Core tools, User guide,
// then Stroke fonts in Extras.
void installInTerminal(const fs::path& cd, const fs::path& inst) {
    Term t(cd, {"cdrom", "-noxui"});
    enterDirectory(t, inst.string());
    ASSERT_TRUE(t.waitFor("Enter directory where CDROM is mounted.")) << t.screen();
    answer(t, cd.string());
    ASSERT_TRUE(t.waitFor("Quillamot Sample Distribution")) << t.screen();
    keys(t, "Space");
    keys(t, "Down");
    keys(t, "Space");
    keys(t, "Down");
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Stroke fonts")) << t.screen();
    keys(t, "Down");
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
    ASSERT_EQ(t.waitExit(), 0) << t.screen();
}

// A window run that ended with status 0, installed the terminal run's tree
// and log, and reported nothing.
void expectInstalledAsInTerminal(const fs::path& cd, const std::string& inst,
                                 const fs::path& termTree, const std::string& termLog) {
    EXPECT_EQ(exitStatus(cd), 0) << whatHappened(cd);
    EXPECT_EQ(contents(inst), contents(termTree));
    EXPECT_EQ(slurp(cd / "install.log"), termLog);
    expectNoReports(cd);
}

// The picks of the terminal run (Core tools, User guide, Stroke fonts in
// Extras) and both directories typed, in the window.
std::string pickSample(const std::string& inst, const fs::path& cd) {
    return "click qxinstall 'Core tools' || exit 1\n"
           "click qxinstall 'User guide' || exit 1\n"
           "click qxinstall 'Extras...' || exit 1\n"
           "click Extras 'Stroke fonts' || exit 1\n"
           "wait_for cell Extras 'Stroke fonts' set || exit 1\n"
           "type_into qxinstall root " + quote(inst) + " || exit 1\n"
           "type_into qxinstall cdrom " + quote(cd.string()) + " || exit 1\n"
           "wait_for cell qxinstall 'User guide' set || exit 1\n";
}

// Picks in the main window and in the window of a submenu, both
// directories typed, Install: the installed tree and the log are the
// terminal interface's, byte for byte; the transcript shows every line of
// the log; the outcome line reaches standard output.  Then Clear and
// Install again: nothing is picked, and the program ends with status 0.
TEST(qxinstallWindow, InstallsWhatTheTerminalInterfaceInstalls) {
    Scratch s;
    fs::path cd = layOutSample(s.dir);
    installInTerminal(cd, s.dir / "inst-term");
    std::string termLog = slurp(cd / "install.log");
    ASSERT_NE(termLog.find("Installation Completed Successfully"), std::string::npos) << termLog;

    std::string inst = (s.dir / "inst-win").string();
    int status = runWindow(cd, "cdrom",
        pickSample(inst, cd) +
        "click qxinstall install || exit 1\n"
        "wait_for has_line out.txt 'Installation Completed Successfully' || exit 1\n"
        "wait_for has_line transcript.txt 'Installation Completed Successfully' || exit 1\n"
        "click qxinstall clear || exit 1\n"
        "wait_for cell qxinstall 'Core tools' unset || exit 1\n"
        "wait_for cell Extras 'Stroke fonts' unset || exit 1\n"
        "click qxinstall install || exit 1\n"
        "wait_for test -s status.txt || exit 1\n");
    ASSERT_EQ(status, 0) << whatHappened(cd);
    expectInstalledAsInTerminal(cd, inst, s.dir / "inst-term", termLog);
    std::string out = slurp(cd / "out.txt");
    EXPECT_NE(out.find("\nInstallation Completed Successfully\n"), std::string::npos) << out;
    // The transcript holds every line of the log, in order.
    Names shown = linesOf(slurp(cd / "transcript.txt"));
    Names logged = linesOf(termLog);
    auto at = shown.begin();
    for (const std::string& line : logged) {
        at = std::find(at, shown.end(), line);
        ASSERT_NE(at, shown.end()) << "not in the transcript: \"" << line << "\"\n"
                                   << slurp(cd / "transcript.txt");
        ++at;
    }
}

// The note that recording started comes in an alert box, found by its
// title "Alert" as any script would: close it and wait until it is gone.
static const std::string closeNote =
    "wait_for sh -c 'xdotool search --onlyvisible --name \"^Alert$\" | grep -q .' || exit 1\n"
    "xdotool key --window \"$(window Alert)\" Return\n"
    "wait_for sh -c '! xdotool search --onlyvisible --name \"(^|->)Alert$\" | grep -q .' || exit 1\n";

// The probe's lines that record the sample's picks into inst and one
// Install, to its successful end.
static std::string recordSampleInstall(const std::string& inst, const fs::path& cd) {
    return "wait_for window qxinstall || exit 1\n"
           ": > record.start\n" + closeNote +
           pickSample(inst, cd) +
           "click qxinstall install || exit 1\n"
           "wait_for has_line out.txt 'Installation Completed Successfully' || exit 1\n";
}

// Forgets what a run left in cd for the probe and the checks (its output,
// cells, alerts, recording marks and error logs), so that a replay there
// starts as the recording did.
static void forgetRun(const fs::path& cd) {
    for (const char* f : {"out.txt", "err.txt", "status.txt", "pid.txt", "cells.txt",
                          "alerts.txt", "transcript.txt", "record.seen", "recorded.txt"}) {
        fs::remove(cd / f);
    }
    for (auto& e : fs::directory_iterator(cd)) {
        if (e.path().extension() == ".err") fs::remove(e.path());
    }
}

// The same picks recorded as a macro (the probe starts and ends the
// recording when files "record.start" and "record.stop" appear): list
// picks in User coordinates, the submenu's window as vcMac.Win2, the
// typed directories and one Install.  Replayed by "qxinstall install.vmc
// cdrom" with no input, it installs the terminal interface's tree and log
// again, and reports nothing.
TEST(qxinstallWindow, ARecordedInstallationReplays) {
    Scratch s;
    fs::path cd = layOutSample(s.dir);
    installInTerminal(cd, s.dir / "inst-term");
    std::string termLog = slurp(cd / "install.log");
    ASSERT_NE(termLog.find("Installation Completed Successfully"), std::string::npos) << termLog;
    fs::remove(cd / "install.log");

    std::string inst = (s.dir / "inst-win").string();
    int status = runWindow(cd, "cdrom",
        recordSampleInstall(inst, cd) +
        ": > record.stop\n"
        "wait_for test -f recorded.txt || exit 1\n"
        "click qxinstall clear || exit 1\n"
        "wait_for cell qxinstall 'Core tools' unset || exit 1\n"
        "click qxinstall install || exit 1\n"
        "wait_for test -s status.txt || exit 1\n", "", 110);
    ASSERT_EQ(status, 0) << whatHappened(cd);
    ASSERT_EQ(slurp(cd / "install.log"), termLog);
    std::string macro = slurp(cd / "install.vmc");
    Names lines = linesOf(macro);
    ASSERT_FALSE(lines.empty()) << macro;
    EXPECT_EQ(lines[0], "vcMac.SetVersion (5.2);") << macro;
    EXPECT_NE(macro.find("vcMac.ua (\"vcPicklist:picklist\", \"_set\", \"0 0\""),
              std::string::npos) << macro;
    EXPECT_NE(macro.find("vcMac.Win2);"), std::string::npos) << macro;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                  return l.find("\"install\"") != std::string::npos;
              }), 1) << macro;

    // The replay, on a fresh server, with the tree and the log gone.
    fs::remove_all(inst);
    fs::remove(cd / "install.log");
    forgetRun(cd);
    status = runWindow(cd, "install.vmc cdrom",
        "wait_for has_line out.txt 'Installation Completed Successfully' || exit 1\n"
        "click qxinstall clear || exit 1\n"
        "wait_for cell qxinstall 'Core tools' unset || exit 1\n"
        "click qxinstall install || exit 1\n"
        "wait_for test -s status.txt || exit 1\n", "", 110);
    ASSERT_EQ(status, 0) << whatHappened(cd);
    expectInstalledAsInTerminal(cd, inst, s.dir / "inst-term", termLog);
}

// A recorded run that ends with Quit, clicked in the menu bar once the
// installation had completed: replayed with no input, Install holds the
// replay until its chain has ended, so the replay installs the recorded
// run's tree and log and then quits, as the recorded run did.
TEST(qxinstallWindow, ARecordedRunEndingWithQuitReplaysToTheSameEnd) {
    Scratch s;
    fs::path cd = layOutSample(s.dir);
    std::string inst = (s.dir / "inst-win").string();
    int status = runWindow(cd, "cdrom",
        recordSampleInstall(inst, cd) +
        "click qxinstall Quit || exit 1\n"
        "wait_for test -s status.txt || exit 1\n", "", 110);
    ASSERT_EQ(status, 0) << whatHappened(cd);
    ASSERT_EQ(exitStatus(cd), 0) << whatHappened(cd);
    std::string recordedLog = slurp(cd / "install.log");
    ASSERT_NE(recordedLog.find("Installation Completed Successfully"), std::string::npos)
        << whatHappened(cd);
    std::string macro = slurp(cd / "install.vmc");
    Names lines = linesOf(macro);
    ASSERT_GE(lines.size(), 2u) << macro;
    EXPECT_NE(lines[lines.size() - 2].find("\"install\""), std::string::npos) << macro;
    EXPECT_NE(lines.back().find("\"quit\""), std::string::npos) << macro;
    fs::path recordedTree = s.dir / "inst-recorded";
    fs::rename(inst, recordedTree);

    // The replay, on a fresh server, with the tree and the log gone.
    fs::remove(cd / "install.log");
    forgetRun(cd);
    status = runWindow(cd, "install.vmc cdrom", "wait_for test -s status.txt || exit 1\n", "", 110);
    ASSERT_EQ(status, 0) << whatHappened(cd);
    expectInstalledAsInTerminal(cd, inst, recordedTree, recordedLog);
    EXPECT_EQ(slurp(cd / "out.txt").find("Interrupted"), std::string::npos) << whatHappened(cd);
}

// Without the probe: a display gets the main window, and the run writes
// nothing into the directory it starts in but its log (no state file of
// its scripts there).  Nor does it write the state files of the framework's
// scripts beside the program (the build did): no report of that on the
// error output, and no alert box (the reports made while the main window
// is built open one before it).
TEST(qxinstallWindow, ADisplayGetsTheMainWindowAndWritesOnlyTheLog) {
    Scratch s;
    fs::path cd = layOutSample(s.dir);
    Names before = tree(cd);
    put(s.dir / "drive.sh",
        "cd " + quote(cd.string()) + "\n" +
        // The plot directory (the instance file) away from the distribution.
        "SYSPLT=" + quote(s.dir.string()) + " " +
        quote(installer()) + " cdrom > ../out.txt 2> ../err.txt &\n"
        "p=$!\n"
        "for i in $(seq 1 300); do\n"
        "  xwininfo -root -tree > ../windows.txt 2>/dev/null\n"
        "  grep '\"qxinstall\"' ../windows.txt > ../win.txt && break\n"
        "  sleep 0.1\n"
        "done\n"
        "kill $p; wait $p\n"
        "test -s ../win.txt\n");
    int status = sh("ASAN_OPTIONS=detect_leaks=0 " + quote(binDir() + "/qxxrun") +
                    " --timeout 60 -- sh " + quote((s.dir / "drive.sh").string()) +
                    " > /dev/null 2>&1");
    std::string err = slurp(s.dir / "err.txt");
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err.find("Writing the state file"), std::string::npos) << err;
    std::string windows = slurp(s.dir / "windows.txt");
    EXPECT_EQ(windows.find("Alert\""), std::string::npos) << windows;
    // The terminal interface did not run: no menu on standard output.
    std::string out = slurp(s.dir / "out.txt");
    EXPECT_NE(out.find("NOTE: Recording program output in install.log"), std::string::npos) << out;
    EXPECT_EQ(out.find("Installation Completed"), std::string::npos) << out;
    before.push_back("install.log");
    std::sort(before.begin(), before.end());
    EXPECT_EQ(tree(cd), before);
}

// A volume whose command file waits for a flag file: Install and Clear
// clicked while the chain runs do nothing (one chain in the log, the picks
// kept) but say why in an alert box (and the error log); the outcome line
// follows once the flag is there.
TEST(qxinstallWindow, InstallAndClearAreDisabledWhileTheChainRuns) {
    Scratch s;
    fs::path start = s.dir / "start", src = s.dir / "src";
    fs::create_directories(start);
    put(src / "a.txt", "a\n");
    ASSERT_EQ(sh("tar cf " + quote((start / "tape.tar").string()) + " -C " + quote(src.string()) +
                 " a.txt"),
              0);
    put(start / "w.zbicf", "MENU \"Waiting\"\nENTRY \"Package A\"\nFILES a.txt #1\nNOT_FLAT\n");
    fs::path flag = s.dir / "flag";
    put(start / "w.zbiff",
        "#!/bin/sh\necho waiting\nwhile [ ! -f " + quote(flag.string()) +
            " ]; do sleep 0.1; done\necho flagged\n",
        fs::perms(0755));
    // The body's buttons are greyed while the chain runs: clicks on them
    // do nothing and open no box.  The row still takes clicks then; the
    // program serves clicks in their order, so once the row shows the
    // click made after the two, both were served while the chain waited.
    // Only then may the chain go on (else a Clear served after its end
    // would really clear).
    int status = runWindow(start, "tape.tar",
        installEntry("Package A") +
        "wait_for has_line transcript.txt waiting || exit 1\n"
        "wait_for cell qxinstall install disabled || exit 1\n"
        "wait_for cell qxinstall clear disabled || exit 1\n"
        "click qxinstall install || exit 1\n"
        "click qxinstall clear || exit 1\n"
        "click qxinstall 'Package A' || exit 1\n"
        "wait_for cell qxinstall 'Package A' unset || exit 1\n"
        "click qxinstall 'Package A' || exit 1\n"
        "wait_for cell qxinstall 'Package A' set || exit 1\n"
        "touch " + quote(flag.string()) + "\n"
        "wait_for has_line out.txt 'Installation Completed Successfully' || exit 1\n"
        "wait_for cell qxinstall install enabled || exit 1\n"
        "wait_for cell qxinstall clear enabled || exit 1\n"
        "wait_for cell qxinstall 'Package A' set || exit 1\n"
        "click qxinstall 'Package A' || exit 1\n"
        "wait_for cell qxinstall 'Package A' unset || exit 1\n"
        "kill $p\n"
        "wait_for test -s status.txt || exit 1\n",
        "export QXINSTALL_TEST=1");
    ASSERT_EQ(status, 0) << whatHappened(start);
    std::string log = slurp(start / "install.log");
    EXPECT_EQ(log,
              "\nExtracting files from tape.tar\n\na.txt\nwaiting\nflagged\n"
              "Installation Completed Successfully\n");
    EXPECT_EQ(slurp(start / "inst/a.txt"), "a\n");
    expectNoReports(start);
}

// Member names that a shell would expand, csh's "!" and a newline among
// them, installed through the window: each arrives under its own name and
// nothing is run.
TEST(qxinstallWindow, MemberNamesAreNeverExpanded) {
    Scratch s;
    fs::path start = s.dir / "start", src = s.dir / "src";
    fs::create_directories(start);
    Names odd = {"it's", "*", "a;b", "$(date>pwned)", "`date>pwned2`", "-rf", "q\"uote",
                 "bang!", "!!"};
    for (const auto& n : odd) put(src / n, n);
    std::string members;
    for (const auto& n : odd) members += " " + quote(n);
    ASSERT_EQ(sh("tar cf " + quote((start / "tape.tar").string()) + " -C " + quote(src.string()) +
                 " --" + members),
              0);
    std::string files;
    for (const auto& n : odd) files += " " + n;
    put(start / "q.zbicf", "MENU \"Quoting\"\nENTRY \"Odd names\"\nFILES" + files + "\nNOT_FLAT\n");
    int status = runWindow(start, "tape.tar",
        installEntry("Odd names") +
        "wait_for has_line out.txt 'Installation Completed Successfully' || exit 1\n"
        "kill $p\n"
        "wait_for test -s status.txt || exit 1\n",
        "export QXINSTALL_TEST=1");
    ASSERT_EQ(status, 0) << whatHappened(start);
    Names want = odd;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(tree(start / "inst"), want) << slurp(start / "install.log");
    for (const auto& n : odd) EXPECT_EQ(slurp(start / "inst" / n), n);
    expectNoReports(start);
    for (auto& e : fs::recursive_directory_iterator(s.dir)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name != "pwned" && name != "pwned2") << e.path();
    }
}

// SIGTERM while a long extraction runs: the command and everything it
// started end, the temporary files go, the interruption is logged, and
// the installer ends with status 1.
TEST(qxinstallWindow, SigtermDuringExtractionEndsTheCommandGroup) {
    Scratch s;
    fs::path start = s.dir / "start", bin = s.dir / "bin";
    fs::create_directories(start);
    put(start / "tape.tar", "not read\n");
    put(start / "t.zbicf", "MENU \"Slow\"\nENTRY \"Slow package\"\nFILES a.txt\nNOT_FLAT\n");
    // A tar that takes long, and a child of it that would outlive it.
    fs::path pids = s.dir / "pids";
    put(bin / "tar",
        "#!/bin/sh\necho extracting\nsleep 300 &\necho $$ $! > " + quote(pids.string()) +
            "\nwait\n",
        fs::perms(0755));
    int status = runWindow(start, "tape.tar",
        installEntry("Slow package") +
        "wait_for test -s " + quote(pids.string()) + " || exit 1\n"
        "wait_for has_line transcript.txt extracting || exit 1\n"
        "kill -TERM $p\n"
        "wait_for test -s status.txt || exit 1\n",
        "export QXINSTALL_TEST=1 PATH=" + quote(bin.string()) + ":\"$PATH\"");
    ASSERT_EQ(status, 0) << whatHappened(start);
    EXPECT_EQ(exitStatus(start), 1) << whatHappened(start);
    std::string log = slurp(start / "install.log");
    EXPECT_NE(log.find("extracting\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nInstallation Interrupted (SIGTERM)\n"), std::string::npos) << log;
    expectNoReports(start);
    std::istringstream in(slurp(pids));
    int shellPid = 0, sleepPid = 0;
    in >> shellPid >> sleepPid;
    ASSERT_GT(sleepPid, 0);
    EXPECT_TRUE(endsWithin(shellPid)) << "the command is still running";
    EXPECT_TRUE(endsWithin(sleepPid)) << "its child is still running";
    // The check list of the volume is gone too.
    for (auto& e : fs::recursive_directory_iterator(start)) {
        EXPECT_NE(e.path().extension(), ".chk") << e.path();
    }
}

// "-noxui" with a display runs the terminal interface.
TEST(qxinstallWindow, NoxuiWithADisplayRunsTheTerminalInterface) {
    Scratch s;
    fs::path cd = layOutSample(s.dir);
    // A display that stays up while the terminal runs (until "done" is
    // made or the scratch folder has gone).
    fs::path display = s.dir / "display";
    std::string server = "ASAN_OPTIONS=detect_leaks=0 " + quote(binDir() + "/qxxrun") +
                         " --timeout 60 -- sh -c " +
                         quote("echo \"$DISPLAY\" > " + quote(display.string()) +
                               "; while [ ! -f " + quote((s.dir / "done").string()) +
                               " ] && [ -d " + quote(s.dir.string()) +
                               " ]; do sleep 0.1; done") +
                         " > /dev/null 2>&1 &";
    ASSERT_EQ(sh(server), 0);
    for (int i = 0; i < 200 && slurp(display).empty(); i++) usleep(100 * 1000);
    std::string name = slurp(display);
    ASSERT_FALSE(name.empty());
    name.erase(name.find_last_not_of('\n') + 1);
    {
        Term t(cd, {"cdrom", "-noxui"}, 80, 24, {"DISPLAY=" + name});
        EXPECT_TRUE(t.waitFor("Enter directory to install files.")) << t.screen();
        keys(t, "C-c");
        EXPECT_EQ(t.waitExit(), 1) << t.screen();
    }
    put(s.dir / "done", "");
}

// The exit status tells a calling script how the last installation
// ended: 1 after "With Errors" (a failing command file), 0 after
// "Successfully", whether the window is quit (SIGTERM runs the window's
// quit) or Install is pressed with nothing picked.
TEST(qxinstallWindow, ExitStatusTellsHowTheInstallationEnded) {
    struct Case {
        const char* what;
        bool fails;
        const char* end;   // how the program is ended after the installation
        int status;
    } cases[] = {
        {"errors, quit", true, "kill -TERM $p\n", 1},
        {"errors, Install with nothing picked",
         true, "click qxinstall clear || exit 1\n"
               "wait_for cell qxinstall 'Core tools' unset || exit 1\n"
               "click qxinstall install || exit 1\n", 1},
        {"success, quit", false, "kill -TERM $p\n", 0},
    };
    for (const Case& c : cases) {
        Scratch s;
        fs::path cd = layOutSample(s.dir);
        if (c.fails) {
            fs::remove(cd / "global.zbiff");
            put(cd / "global.zbiff", "#!/bin/sh\necho global fails\nexit 1\n", fs::perms(0755));
        }
        std::string outcome = c.fails ? "With Errors" : "Successfully";
        std::string inst = (s.dir / "inst").string();
        int status = runWindow(cd, "cdrom",
            "click qxinstall 'Core tools' || exit 1\n"
            "type_into qxinstall root " + quote(inst) + " || exit 1\n"
            "type_into qxinstall cdrom " + quote(cd.string()) + " || exit 1\n"
            "wait_for cell qxinstall 'Core tools' set || exit 1\n"
            "click qxinstall install || exit 1\n"
            "wait_for has_line out.txt 'Installation Completed " + outcome + "' || exit 1\n" +
            c.end + "wait_for test -s status.txt || exit 1\n");
        ASSERT_EQ(status, 0) << c.what << "\n" << whatHappened(cd);
        EXPECT_EQ(exitStatus(cd), c.status) << c.what << "\n" << whatHappened(cd);
    }
}

}   // namespace
