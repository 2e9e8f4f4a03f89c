// bench_vcMac.cc -- macro recording and replay as whole programs, zbtest
// against Tk 8.6's wish doing the same with its own events:
//
//   mac_record_x2000_vs_wish: what recording adds to 2,000 keys typed
//     into an entry line (the window's key entry, vcWin.Key): each key's
//     command written as a line of the macro file, opened and closed per
//     line; against what wish adds to the same keys typed into an entry
//     ("event generate", "update idletasks") when its key binding appends
//     a line per key to a file opened and closed per key.  Each side: the
//     typing with recording less the typing without.
//   mac_typing_x2000_vs_wish: the typing without recording, each side less
//     a run that only shows the window (shown beside, no target).
//   mac_replay_x2000_vs_wish: a macro file of 2,000 recorded key
//     statements replayed into the entry line, each drawn, until the
//     replay's exit procedure ends the program; against wish sourcing a
//     file of the same 2,000 keys as "event generate" lines, each followed
//     by "update idletasks".  Each side less a run replaying no keys.
//
// A time is the median of 5 runs less the median of 5 runs of the base
// named.  The benchmark runs itself again under qxxrun (an
// X server of its own) when QX_BENCH_ON_X is not set.
//
// Why the peers are these: Tk has no macro recorder, so a Tcl programmer
// records with a "+" binding on the entry that appends each key as an
// "event generate" line (opening and closing the file per key, as ours does
// per line so that a crash loses nothing), and replays by sourcing that
// file; keys reach the entry with "event generate" and "update idletasks",
// loops in procs.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

const int kKeys = 2000;

// @R is 1 to record, 0 not to; @N keys are typed once the window is drawn,
// then "quit" ends the program (and the note's alert box with it).
const char* const recordScript = R"(
en := vcRegion.Create ("entry", vcCmdline.fac, "", cons (`macro_on, TRUE), cons (`max_size, 100000));
w := vcWin._Create (zb, nil, en, nil, vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoMacros);
vcWin.CallOnRefresh (w, func (w) {
    at := vcEvent.Create (0, 0, 0, nil, w, en, nil);
    if (@R == 1)
        vcMac.Start ("@D/rec", at, vcMacUserPhys.Physical, vcMacAbsRel.Absolute);
    for (i := 0; i < @N; i += 1)
        vcWin.Key (w, 'a' + i % 26, 5, 5);
    if (@R == 1)
        vcMac.Close (w);
    vcWin.RunCmdline (w, "quit", at);
});
)";

const char* const recordPeer = R"(
file delete -force @D/rec.tcl
wm geometry . 400x40+0+0
entry .e -width 50
pack .e
proc record {k} {
    set f [open @D/rec.tcl a]
    puts $f "event generate .e <KeyPress> -keysym $k"
    close $f
}
if {@R} { bind .e <KeyPress> {+record %K} }
proc type {n} {
    set keys [split abcdefghijklmnopqrstuvwxyz ""]
    for {set i 0} {$i < $n} {incr i} {
        event generate .e <KeyPress> -keysym [lindex $keys [expr {$i % 26}]]
        update idletasks
    }
}
tkwait visibility .
focus -force .e
update
type @N
exit 0
)";

// The file named replays once the window is drawn; its end quits.
const char* const replayScript = R"(
en := vcRegion.Create ("entry", vcCmdline.fac, "", cons (`macro_on, TRUE), cons (`max_size, 100000));
w := vcWin._Create (zb, nil, en, nil, vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoMacros);
vcWin.CallOnRefresh (w, func (w) {
    at := vcEvent.Create (0, 0, 0, nil, w, en, nil);
    vcMac.CallOnExit (func () { vcWin.RunCmdline (w, "quit", at); });
    vcMac.Exec ("@F", at);
});
)";

const char* const replayPeer = R"(
wm geometry . 400x40+0+0
entry .e -width 50
pack .e
tkwait visibility .
focus -force .e
update
source @F
exit 0
)";

std::string replaced(std::string s, const char* mark, const std::string& by) {
    for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + by.size())) {
        s.replace(at, strlen(mark), by);
    }
    return s;
}

std::string withRN(const char* text, int record, int n, const std::string& dir) {
    return replaced(replaced(vcBenchWithN(text, n), "@R", std::to_string(record)), "@D", dir);
}

// The macro file of n typed keys, as the recording writes it, and the
// peer's file of the same keys.
void writeKeys(const std::string& dir, const char* base, int n) {
    std::ofstream ours(dir + "/" + base + ".vmc");
    std::ofstream peer(dir + "/" + base + ".tcl");
    ours << "vcMac.SetVersion (5.2);\n";
    for (int i = 0; i < n; i++) {
        char c = char('a' + i % 26);
        ours << "vcMac.pa (\"vcCmdline:entry\", \"_insert_char\", 5, 5, '" << c << "', \"\", vcMac.Win);\n";
        peer << "event generate .e <KeyPress> -keysym " << c << "\nupdate idletasks\n";
    }
}

std::string scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = qxBenchScratchDir("benchMac");
        std::ofstream(dir + "/record.ks") << withRN(recordScript, 1, kKeys, dir);
        std::ofstream(dir + "/type.ks") << withRN(recordScript, 0, kKeys, dir);
        std::ofstream(dir + "/none.ks") << withRN(recordScript, 0, 0, dir);
        std::ofstream(dir + "/record.tcl") << withRN(recordPeer, 1, kKeys, dir);
        std::ofstream(dir + "/type.tcl") << withRN(recordPeer, 0, kKeys, dir);
        std::ofstream(dir + "/none.tcl") << withRN(recordPeer, 0, 0, dir);
        writeKeys(dir, "keys", kKeys);
        writeKeys(dir, "nokeys", 0);
        std::ofstream(dir + "/replay.ks") << replaced(replayScript, "@F", dir + "/keys");
        std::ofstream(dir + "/replaynone.ks") << replaced(replayScript, "@F", dir + "/nokeys");
        std::ofstream(dir + "/replay.tcl") << replaced(replayPeer, "@F", dir + "/keys.tcl");
        std::ofstream(dir + "/replaynone.tcl") << replaced(replayPeer, "@F", dir + "/nokeys.tcl");
    }
    return dir;
}

std::vector<std::string> zbtest(const char* script) {
    return {vgBenchSelfDir() + "zbtest", "-nostate", scratchDir() + "/" + script};
}

std::vector<std::string> wish(const char* script) {
    return {"/usr/bin/wish8.6", scratchDir() + "/" + script};
}

// Each recorded run starts from an empty file: the recording truncates
// its own, the peer deletes its.
void BM_RecordOurs(benchmark::State& state) {
    vcBenchLessBase(state, zbtest("record.ks"), zbtest("type.ks"), scratchDir());
}

void BM_RecordPeer(benchmark::State& state) {
    vcBenchLessBase(state, wish("record.tcl"), wish("type.tcl"), scratchDir());
}

void BM_TypingOurs(benchmark::State& state) {
    vcBenchLessBase(state, zbtest("type.ks"), zbtest("none.ks"), scratchDir());
}

void BM_TypingPeer(benchmark::State& state) {
    vcBenchLessBase(state, wish("type.tcl"), wish("none.tcl"), scratchDir());
}

void BM_ReplayOurs(benchmark::State& state) {
    vcBenchLessBase(state, zbtest("replay.ks"), zbtest("replaynone.ks"), scratchDir());
}

void BM_ReplayPeer(benchmark::State& state) {
    vcBenchLessBase(state, wish("replay.tcl"), wish("replaynone.tcl"), scratchDir());
}

// Runs the benchmark again on an X server of its own.
struct OnX {
    OnX() { vgBenchOnOwnServer("bench_vcMac", vgBenchArgs()); }
} onX;

}  // namespace

BENCHMARK(BM_RecordOurs)->Name("mac_record_x2000_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_RecordPeer)->Name("mac_record_x2000_vs_wish/peer")->Iterations(1)->UseManualTime();
BENCHMARK(BM_TypingOurs)->Name("mac_typing_x2000_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_TypingPeer)->Name("mac_typing_x2000_vs_wish/peer")->Iterations(1)->UseManualTime();
BENCHMARK(BM_ReplayOurs)->Name("mac_replay_x2000_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_ReplayPeer)->Name("mac_replay_x2000_vs_wish/peer")->Iterations(1)->UseManualTime();
