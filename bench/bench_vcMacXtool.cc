// bench_vcMacXtool.cc -- a macro replayed across two tools: tool A (zbtest
// -tool 13) replays 500 statements recorded in tool B (zbtest -tool 14),
// each sent to B (45), run there (a counting command) and answered (46),
// against two wish 8.6 where A runs "send B count" 500 times.  Each side is
// timed as A's whole run less a run with no statement, B and the name
// server (ours on a free loopback port) staying up meanwhile.  Beside it,
// a slave's recorded lines: B records 500 commands while A records, each
// line passed to A (41) and acknowledged (42) before the command runs,
// timed as B's whole run less a run of no command.
//
// The benchmark needs an X server: it runs itself again under qxxrun when
// QX_BENCH_ON_X is not set.
//
// Why the peer is this: Tk's "send" is the tool a Tcl programmer uses to
// run a command in another Tk application on the same display, one
// synchronous send per statement as our replay waits for each answer; the
// loop stands in a proc.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include "../src/lib/ipc/tests/vipcTestPort.h"

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int statementsV = 500;

// The scripts of both sides and the two macro files.
std::string scratchDir() {
    static std::string dir;
    if (!dir.empty()) return dir;
    dir = qxBenchScratchDir("benchMacXtool");
    const char* window =
        "function _Create(v, r) v;\n"
        "function _Size(d, s, r, z) {\n"
        "    vgSize.SetIdealWidth (s, 60); vgSize.SetIdealHeight (s, 20); }\n";
    std::ofstream(dir + "/b.ks")
        << window
        << "n := 0;\n"
           "main := vcRegion.Create (\"B\", fac, 1);\n"
           "vcCmdtable.Add (commands, \"count\", vcCmd.Create (fac, func (d, e) { n += 1; },\n"
           "    \"count\", nil, nil));\n"
           "w := vcWin._Create (zb, nil, main, nil, vcWinFlag.NoStatus | vcWinFlag.NoMenus);\n"
           "vcWin.CallOnRefresh (w, func (x) { f := fopen (\"b.ready\", \"w\"); fclose (f); });\n";
    for (const char* name : {"a500", "a0"}) {
        std::ofstream(dir + "/" + name + ".ks")
            << window
            << "w := vcWin._Create (zb, nil, vcRegion.Create (\"A\", fac, 1), nil,\n"
               "    vcWinFlag.NoStatus | vcWinFlag.NoMenus);\n"
               "vcWin.CallOnRefresh (w, func (x) {\n"
               "    vcMac.CallOnExit (func () { vcWin.Destroy (w); });\n"
               "    vcMac.Exec (\"" << dir << "/" << name << "\", "
               "vcEvent.Create (0, 0, 0, nil, w, vcWin.Region (w), nil));\n"
               "});\n";
    }
    std::ofstream(dir + "/master.ks")
        << window
        << "w := vcWin._Create (zb, nil, vcRegion.Create (\"A\", fac, 1), nil,\n"
           "    vcWinFlag.NoStatus | vcWinFlag.NoMenus);\n"
           "vcWin.CallOnRefresh (w, func (x) {\n"
           "    vcMac.Start (\"" << dir << "/rec\", vcEvent.Create (0, 0, 0, nil, w, vcWin.Region (w), nil),\n"
           "                 vcMacUserPhys.Physical, vcMacAbsRel.Absolute);\n"
           "    f := fopen (\"master.ready\", \"w\"); fclose (f);\n"
           "});\n";
    for (int n : {statementsV, 0}) {
        std::ofstream(dir + "/slave" + std::to_string(n) + ".ks")
            << window
            << "main := vcRegion.Create (\"S\", fac, 1, cons (`macro_on, TRUE));\n"
               "vcCmdtable.Add (commands, \"count\", vcCmd.Create (fac, func (d, e) nil;,\n"
               "    \"count\", nil, nil));\n"
               "w := vcWin._Create (zb, nil, main, nil, vcWinFlag.NoStatus | vcWinFlag.NoMenus);\n"
               "function run() {\n"
               "    if (!vcMac.IsRecordingOn ()) vcZb.Timer (zb, 5, run, FALSE);\n"
               "    else {\n"
               "        e := vcEvent.Create (0, 0, 0, nil, w, main, nil);\n"
               "        for (i := 0; i < " << n << "; i += 1) vcRegion.RunCmdline (main, \"count\", e);\n"
               "        vcWin.Destroy (w);\n"
               "    }\n"
               "}\n"
               "vcWin.CallOnRefresh (w, func (x) { run (); });\n";
    }
    std::ofstream a500(dir + "/a500.vmc"), a0(dir + "/a0.vmc");
    a500 << "vcMac.SetVersion (5.2);\n";
    a0 << "vcMac.SetVersion (5.2);\n";
    for (int i = 0; i < statementsV; i++) {
        a500 << "vcMac.pa (\"14:zbtest:B\", \"count\", 0, 0, 0, \"\", \"B\");\n";
    }
    std::ofstream(dir + "/b.tcl") << "tk appname B\nset n 0\nproc count {} { incr ::n }\n"
                                     "set f [open b.tcl.ready w]\nclose $f\n";
    std::ofstream(dir + "/a500.tcl")
        << "wm withdraw .\nproc run {n} { for {set i 0} {$i < $n} {incr i} { send B count } }\nrun "
        << statementsV << "\nexit\n";
    std::ofstream(dir + "/a0.tcl") << "wm withdraw .\nexit\n";
    return dir;
}

// Starts a program that stays up (B), in the scratch folder, and waits for
// the file it makes when it is ready.  Results: its pid, or 0.
pid_t startPeer(const std::vector<std::string>& args, const std::string& ready) {
    std::string dir = scratchDir();
    unlink((dir + "/" + ready).c_str());
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("WDIR", dir.c_str(), 1);
        setenv("QX_LOGDIR", dir.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int i = 0; i < 600; i++) {
        if (access((dir + "/" + ready).c_str(), F_OK) == 0) return pid;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 0;
}

void stopPeer(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// One name server for the run: the environment of its port.
void nameServerEnvironment() {
    static bool done;
    if (done) return;
    done = true;
    std::string dir = scratchDir();
    setenv("VNSD_DFMLIO", std::to_string(vipcTestFreePort()).c_str(), 1);
    setenv("VNSD_HOSTNAME", "127.0.0.1", 1);
    setenv("VNSD_PIDFILE", (dir + "/vnsd.pid").c_str(), 1);
    setenv("VNSD_LOG", (dir + "/vnsd.log").c_str(), 1);
    setenv("VNSD_IDLE_SECS", "60", 1);
    setenv("VFRAMEID", std::to_string(getpid()).c_str(), 1);
    setenv("PATH", (vgBenchSelfDir() + ":" + getenv("PATH")).c_str(), 1);
}

void BM_Ours(benchmark::State& state) {
    nameServerEnvironment();
    std::string zbtest = vgBenchSelfDir() + "zbtest", dir = scratchDir();
    pid_t b = startPeer({zbtest, "-nostate", "-tool", "14", dir + "/b.ks"}, "b.ready");
    if (b == 0) {
        state.SkipWithError("tool B did not start");
        return;
    }
    vcBenchLessBase(state, {zbtest, "-nostate", "-tool", "13", dir + "/a500.ks"},
                    {zbtest, "-nostate", "-tool", "13", dir + "/a0.ks"}, dir);
    stopPeer(b);
    std::ifstream pidFile(dir + "/vnsd.pid");
    pid_t vnsd = 0;
    if (pidFile >> vnsd && vnsd > 0) kill(vnsd, SIGTERM);
}

void BM_SlaveLines(benchmark::State& state) {
    nameServerEnvironment();
    std::string zbtest = vgBenchSelfDir() + "zbtest", dir = scratchDir();
    pid_t a = startPeer({zbtest, "-nostate", "-tool", "13", dir + "/master.ks"}, "master.ready");
    if (a == 0) {
        state.SkipWithError("the master did not start");
        return;
    }
    vcBenchLessBase(state,
                    {zbtest, "-nostate", "-tool", "14", dir + "/slave" + std::to_string(statementsV) + ".ks"},
                    {zbtest, "-nostate", "-tool", "14", dir + "/slave0.ks"}, dir);
    stopPeer(a);
    std::ifstream pidFile(dir + "/vnsd.pid");
    pid_t vnsd = 0;
    if (pidFile >> vnsd && vnsd > 0) kill(vnsd, SIGTERM);
}

void BM_Wish(benchmark::State& state) {
    std::string dir = scratchDir();
    pid_t b = startPeer({"/usr/bin/wish8.6", dir + "/b.tcl"}, "b.tcl.ready");
    if (b == 0) {
        state.SkipWithError("wish B did not start");
        return;
    }
    vcBenchLessBase(state, {"/usr/bin/wish8.6", dir + "/a500.tcl"},
                    {"/usr/bin/wish8.6", dir + "/a0.tcl"}, dir);
    stopPeer(b);
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcMacXtool", vgBenchArgs()); }
} startup;

}  // namespace

// 500 statements across tools.
BENCHMARK(BM_Ours)->Name("xtool_replay_vs_send/ours")->Iterations(3)->UseManualTime();
BENCHMARK(BM_Wish)->Name("xtool_replay_vs_send/peer")->Iterations(3)->UseManualTime();
// 500 lines recorded in a slave (shown beside, no peer).
BENCHMARK(BM_SlaveLines)->Name("xtool_slave_lines")->Iterations(3)->UseManualTime();
