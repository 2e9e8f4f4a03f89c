// bench_vcMac.cc -- macro recording and replay as whole programs, zbtest
// against Tk 8.6's wish doing the same with its own events:
//
//   mac_record_x200_vs_wish: 200 keys typed through XTest into a window
//     whose key binding runs a command that prints a line, until every
//     line is read back, while a recording (User units, Absolute) writes a
//     line per command into the macro file, opened and closed per line;
//     against wish whose key binding appends the same line to a file,
//     opened and closed per key, then prints.  Both programs stay up
//     across the rounds.
//   mac_keys_x200_vs_wish: the same keys without recording (shown beside,
//     no target).
//   mac_replay_x2000_vs_xtest: a macro file of 2,000 recorded key
//     statements replayed into an entry line, each drawn, from a key
//     typed through XTest until the replay's exit procedure prints;
//     against the same 2,000 keys sent through XTest to the same
//     program's entry line (the path "xdotool key --delay 0" takes) until
//     its text has grown by them (a timer of 1 ms looks).  Both programs
//     stay up across the rounds, the entry's text growing.
//   mac_replay_x2000_vs_wish: the replay as a whole program that ends
//     with it, against wish sourcing a file of the same 2,000 keys as
//     "event generate" lines, each followed by "update idletasks"; each
//     side less a run of no keys, the median of 5 runs less the median of
//     5 runs of the base (shown beside, no target).
//
// The benchmark runs itself again under qxxrun (an X server of its own)
// when QX_BENCH_ON_X is not set.
//
// Why the peers are these: Tk has no macro recorder, so a Tcl programmer
// records with the key binding itself, appending each key as a line
// (opening and closing the file per key, as ours does per line so that a
// crash loses nothing), and replays by sourcing a file of "event generate"
// lines; keys reach the entry with "event generate" and "update
// idletasks", loops in procs.

#include "qxBench.h"
#include "vcBenchKeys.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

const int kKeys = 2000;      // replayed
const int kTyped = 200;      // typed per round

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

// A window whose key binding prints a line per key; with @R 1 the binding's
// command is recorded (the note that recording started is closed).
const char* const keysScript = R"(
function _Create(v, r) v;
function _Size(d, s, r, z) { vgSize.SetIdealWidth (s, 100); vgSize.SetIdealHeight (s, 100); }
plain := vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings;
vcBind.Set (vcZb.bindings, 'a', vcCmd.Create (fac, func (d, e) printf ("k\n");, "key", nil, nil));
r := vcRegion.Create ("@T", fac, 1, cons (`macro_on, TRUE));
main := vcWin._Create (zb, nil, r, nil, plain);
vcWin.CallOnRefresh (main, func (w) {
    if (@R == 1) {
        vcMac.Start ("@D/rec", vcEvent.Create (0, 0, 0, nil, w, r, nil), vcMacUserPhys.User,
                     vcMacAbsRel.Absolute);
        notes := nil;
        vcWin.Loop (func (x) { if (!null (string_search (vcWin.Name (x), "->Alert"))) notes = cons (x, notes); });
        while (!null (notes)) { vcWin.Destroy (car (notes)); notes = cdr (notes); }
    }
    printf ("ready\n");
});
)";

// The peer: the binding appends the line ours writes to a file, opened and
// closed per key, then prints.
const char* const keysPeer = R"(
wm title . @T
wm geometry . 100x100+0+0
proc record {key x y} {
    set f [open @D/rec.tcl a]
    puts $f "vcMac.pa (\"zbtest:@T\", \"key\", $x, $y, '$key', \"\", vcMac.Win);"
    close $f
}
if {@R} {
    bind . <KeyPress-a> {record %K %x %y; puts k; flush stdout}
} else {
    bind . <KeyPress-a> {puts k; flush stdout}
}
tkwait visibility .
focus -force .
puts ready; flush stdout
)";

std::string keysText(const char* text, int record, const char* title) {
    return replaced(replaced(replaced(text, "@R", std::to_string(record)), "@D", scratchDir()),
                    "@T", title);
}

vcBenchKeyPeer* zbtestKeys(int record, const char* title) {
    std::string script = scratchDir() + "/" + title + ".ks";
    std::ofstream(script) << keysText(keysScript, record, title);
    setenv("WDIR", scratchDir().c_str(), 1);
    setenv("QX_LOGDIR", scratchDir().c_str(), 1);
    return new vcBenchKeyPeer({vgBenchSelfDir() + "zbtest", "-nostate", script}, "", title);
}

vcBenchKeyPeer* wishKeys(int record, const char* title) {
    return new vcBenchKeyPeer({"/usr/bin/wish8.6"}, keysText(keysPeer, record, title), title);
}

// The lines of a file.
int linesIn(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) n++;
    return n;
}

// Rounds of kTyped keys after one round not timed, after which a
// recording side must have written a line per key.
void keysBench(benchmark::State& state, vcBenchKeyPeer& peer, const char* recorded) {
    if (peer.w != None && peer.round(kTyped) >= 0 && recorded != nullptr &&
        linesIn(scratchDir() + "/" + recorded) < kTyped) {
        state.SkipWithError("the keys were not recorded");
        return;
    }
    vcBenchKeyRounds(state, peer, kTyped);
}

void BM_RecordOurs(benchmark::State& state) {
    static vcBenchKeyPeer* peer = zbtestKeys(1, "benchmacrec");
    keysBench(state, *peer, "rec.vmc");
}

void BM_RecordPeer(benchmark::State& state) {
    static vcBenchKeyPeer* peer = wishKeys(1, "benchmacrec-tk");
    keysBench(state, *peer, "rec.tcl");
}

void BM_KeysOurs(benchmark::State& state) {
    static vcBenchKeyPeer* peer = zbtestKeys(0, "benchmackeys");
    keysBench(state, *peer, nullptr);
}

void BM_KeysPeer(benchmark::State& state) {
    static vcBenchKeyPeer* peer = wishKeys(0, "benchmackeys-tk");
    keysBench(state, *peer, nullptr);
}

void BM_ReplayOurs(benchmark::State& state) {
    vcBenchLessBase(state, zbtest("replay.ks"), zbtest("replaynone.ks"), scratchDir());
}

// The entry line typed into through XTest: each time its text has grown
// by @N characters "done" is printed.
const char* const typedScript = R"(
en := vcRegion.Create ("benchmactyped", vcCmdline.fac, "", cons (`macro_on, TRUE), cons (`max_size, 100000));
w := vcWin._Create (zb, nil, en, nil, vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoMacros);
next := @N;
vcZb.Timer (zb, 1, func () {
    if (!vcRegion.Destroyed (en) && string_length (vcRegion.Get (en, qxStringVT)) >= next) {
        next += @N;
        printf ("done\n");
    }
}, TRUE);
vcWin.CallOnRefresh (w, func (w) printf ("ready\n"););
)";

// The replay started by the key 'a' in a window of its own ("@T"); the
// entry line's window has a status line for the replay's reports.
const char* const roundScript = R"(
function _Create(v, r) v;
function _Size(d, s, r, z) { vgSize.SetIdealWidth (s, 100); vgSize.SetIdealHeight (s, 100); }
en := vcRegion.Create ("entry", vcCmdline.fac, "", cons (`macro_on, TRUE), cons (`max_size, 100000));
w := vcWin._Create (zb, nil, en, nil, vcWinFlag.NoMenus | vcWinFlag.NoMacros);
t := vcWin._Create (zb, nil, vcRegion.Create ("@T", fac, 1), nil,
                    vcWinFlag.NoStatus | vcWinFlag.NoMenus | vcWinFlag.NoBindings);
vcBind.Set (vcZb.bindings, 'a', vcCmd.Create (fac, func (d, e) {
    vcMac.CallOnExit (func () printf ("done\n"););
    vcMac.Exec ("@F", vcEvent.Create (0, 0, 0, nil, w, en, nil));
}, nil, nil, nil));
drawn := 0;
function go(x) { drawn += 1; if (drawn == 2) printf ("ready\n"); }
vcWin.CallOnRefresh (w, go);
vcWin.CallOnRefresh (t, go);
)";

void BM_ReplayRound(benchmark::State& state) {
    static vcBenchKeyPeer* peer = [] {
        std::string script = scratchDir() + "/round.ks";
        std::ofstream(script) << replaced(replaced(roundScript, "@F", scratchDir() + "/keys"), "@T",
                                          "benchmacreplay");
        setenv("WDIR", scratchDir().c_str(), 1);
        setenv("QX_LOGDIR", scratchDir().c_str(), 1);
        return new vcBenchKeyPeer({vgBenchSelfDir() + "zbtest", "-nostate", script}, "",
                                  "benchmacreplay");
    }();
    vcBenchKeyRounds(state, *peer, 1, 1);
}

void BM_ReplayTyped(benchmark::State& state) {
    static vcBenchKeyPeer* peer = [] {
        std::string script = scratchDir() + "/typed.ks";
        std::ofstream(script) << vcBenchWithN(typedScript, kKeys);
        setenv("WDIR", scratchDir().c_str(), 1);
        setenv("QX_LOGDIR", scratchDir().c_str(), 1);
        return new vcBenchKeyPeer({vgBenchSelfDir() + "zbtest", "-nostate", script}, "",
                                  "benchmactyped");
    }();
    if (peer->w == None) {
        state.SkipWithError("the program showed no window");
        return;
    }
    // A click gives the entry line the keys.
    XWarpPointer(peer->dpy, None, peer->w, 0, 0, 0, 0, 10, 10);
    XTestFakeButtonEvent(peer->dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(peer->dpy, 1, False, CurrentTime);
    XSync(peer->dpy, False);
    vcBenchKeyRounds(state, *peer, kKeys, 1);
}

void BM_ReplayPeer(benchmark::State& state) {
    vcBenchLessBase(state, wish("replay.tcl"), wish("replaynone.tcl"), scratchDir());
}

// Runs the benchmark again on an X server of its own.
struct OnX {
    OnX() { vgBenchOnOwnServer("bench_vcMac", vgBenchArgs()); }
} onX;

}  // namespace

// Typed keys: 20 rounds of 200 keys.
BENCHMARK(BM_RecordOurs)->Name("mac_record_x200_vs_wish/ours")->Iterations(20)->UseManualTime();
BENCHMARK(BM_RecordPeer)->Name("mac_record_x200_vs_wish/peer")->Iterations(20)->UseManualTime();
BENCHMARK(BM_KeysOurs)->Name("mac_keys_x200_vs_wish/ours")->Iterations(20)->UseManualTime();
BENCHMARK(BM_KeysPeer)->Name("mac_keys_x200_vs_wish/peer")->Iterations(20)->UseManualTime();
BENCHMARK(BM_ReplayRound)->Name("mac_replay_x2000_vs_xtest/ours")->Iterations(3)->UseManualTime();
BENCHMARK(BM_ReplayTyped)->Name("mac_replay_x2000_vs_xtest/peer")->Iterations(3)->UseManualTime();
BENCHMARK(BM_ReplayOurs)->Name("mac_replay_x2000_vs_wish/ours")->Iterations(1)->UseManualTime();
BENCHMARK(BM_ReplayPeer)->Name("mac_replay_x2000_vs_wish/peer")->Iterations(1)->UseManualTime();
