// Loading through state files: the per-source state files, the
// program-wide file of the start-up window, and the state-file switches.

#include "vscmStateTestUtil.h"

#include "vscmEnv.h"

#include "qxTestProbe.h"

#include <cstdlib>
#include <sys/resource.h>

// The state file beside a source.
static std::string stateOf(const vscmTestDir& dir, const char* base) {
    return dir / (std::string("52/") + base + "." + vscmDumpExtension());
}

// True when the output tells that path was read (verbose note 5204).
static bool wasRead(const std::string& output, const std::string& path) {
    return output.find("Reading " + path + ".") != std::string::npos;
}

// The header of this host's state files.
static std::string headerText() {
    return std::string("5.2a\1\1\0\1\0\1\0\1\1\0\1\0\0\0", 18);
}

static void verbose(int on) {
    qxWord value = on;
    vscmChangePreference(vscmPrefVERBOSE, &value);
}

// The first load parses and writes the state file; a later load reads it
// while the source is older; an edited source is parsed again and its
// state file rewritten; a state file as old as its source is stale.
TEST_F(vscmState, StateFileReadWhileCurrentAndRewrittenWhenTheSourceChanges) {
    vscmTestDir dir;
    std::string source = dir / "a.ks", state = stateOf(dir, "a");
    vscmTestState(vscmStateRead);
    vscmTestWrite(source, "print(`first);\n");
    EXPECT_EQ(vscmTestLoad(source), "first\n");
    ASSERT_TRUE(fs::exists(state));
    EXPECT_TRUE(vscmTestWasPrinted(KESTREL_DUMP_WRITING));

    verbose(1);
    vscmTestTouch(source, -100);
    std::string out = vscmTestLoad(source);
    EXPECT_TRUE(wasRead(out, state)) << out;
    EXPECT_FALSE(wasRead(out, source)) << out;
    EXPECT_NE(out.find("first\n"), std::string::npos) << out;

    vscmTestWrite(source, "print(`second);\n");
    vscmTestTouch(source, 100);
    out = vscmTestLoad(source);
    EXPECT_TRUE(wasRead(out, source)) << out;
    EXPECT_NE(out.find("second\n"), std::string::npos) << out;
    EXPECT_NE(vscmTestSlurp(state).find("second"), std::string::npos);

    vscmTestSameTime(source, state);
    out = vscmTestLoad(source);
    EXPECT_TRUE(wasRead(out, source)) << out;
    vscmTestTouch(source, -200);
    out = vscmTestLoad(source);
    EXPECT_TRUE(wasRead(out, state)) << out;
    EXPECT_NE(out.find("second\n"), std::string::npos) << out;
}

// Write rewrites the state file every time; Off neither reads nor writes.
TEST_F(vscmState, StateWriteAndOff) {
    vscmTestDir dir;
    std::string source = dir / "w.ks", state = stateOf(dir, "w");
    vscmTestWrite(source, "print(`w);\n");
    vscmTestLoad(source);
    EXPECT_FALSE(fs::exists(dir / "52"));
    vscmTestState(vscmStateWrite);
    vscmTestLoad(source);
    ASSERT_TRUE(fs::exists(state));
    vscmTestTouch(source, -100);
    vscmTestTouch(state, -50);
    EXPECT_EQ(vscmTestLoad(source), "w\n");
    struct stat info;
    stat(state.c_str(), &info);
    EXPECT_GT(info.st_mtim.tv_sec, time(nullptr) - 20);
}

// A name without extension is its source before its state file; a name
// with the state-file extension reads that file, with no source.
TEST_F(vscmState, NamesAndExtensions) {
    vscmTestDir dir;
    vscmTestState(vscmStateRead);
    vscmTestWrite(dir / "b.ks", "print(`source);\n");
    EXPECT_EQ(vscmTestLoad(dir / "b"), "source\n");
    std::string stateFile = dir / (std::string("b.") + vscmDumpExtension());
    fs::copy_file(stateOf(dir, "b"), stateFile);
    vscmTestWrite(dir / "b.ks", "print(`changed);\n");
    vscmTestTouch(dir / "b.ks", 100);
    EXPECT_EQ(vscmTestLoad(dir / "b"), "changed\n");
    fs::remove(dir / "b.ks");
    EXPECT_EQ(vscmTestLoad(dir / "b"), "source\n");
    EXPECT_EQ(vscmTestLoad(stateFile), "source\n");

    vscmTestWrite(dir / "old.stl", "5.1a" + std::string(20, '\1'));
    EXPECT_EQ(vscmTestErr([&] { vscmTestLoad(dir / "old.stl"); }), KESTREL_STATE_LOAD_BAD_HEADER);
    EXPECT_EQ(vscmTestErr([&] { vscmTestLoad(dir / "nowhere"); }), KESTREL_PARSE_NO_FILE);
    EXPECT_EQ(vscmTestErr([&] { vscmTestLoad(std::string(300, 'n')); }), KESTREL_LOAD_BAD_NAME);
}

// A state file that cannot be read or written never stops a load: the
// source is parsed and evaluated, and what happened is reported.
TEST_F(vscmState, StateFileTroubleStillEvaluates) {
    vscmTestDir dir;
    vscmTestState(vscmStateRead);
    struct Row {
        const char* what;
        std::string text;
        void (*prepare)(const vscmTestDir& dir);
        int reported;
        bool stateAfter;   // a good state file is there afterwards
    };
    const Row rows[] = {
        {"too long a string", "print(`s1); x := \"" + std::string(70000, 'a') + "\";\n",
         [](const vscmTestDir&) {}, KESTREL_DUMP_LIMIT, false},
        {"state file is a directory", "print(`s2);\n",
         [](const vscmTestDir& d) { fs::create_directories(stateOf(d, "s2")); }, KESTREL_STATE_CANNOT_OPEN, false},
        {"damaged state file", "print(`s3);\n",
         [](const vscmTestDir& d) {
             vscmTestWrite(stateOf(d, "s3"), headerText() + std::string("s3.ks\0\x29", 7));
             vscmTestTouch(stateOf(d, "s3"), 100);
         }, KESTREL_DUMP_CODE, true},
        {"record of another source", "print(`s4);\n",
         [](const vscmTestDir& d) {
             vscmTestWrite(stateOf(d, "s4"), headerText() + std::string("other.ks\0\x28", 10));
             vscmTestTouch(stateOf(d, "s4"), 100);
         }, KESTREL_DUMP_NAME, true},
        {"header of another version", "print(`s5);\n",
         [](const vscmTestDir& d) { vscmTestWrite(stateOf(d, "s5"), "5.1a" + std::string(30, '\1')); },
         KESTREL_STATE_BAD_HEADER, true},
    };
    fs::create_directories(dir / "52");
    int i = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string name = "s" + std::to_string(i++);
        vscmTestWrite(dir / (name + ".ks"), row.text);
        row.prepare(dir);
        vscmTestReported().clear();
        EXPECT_EQ(vscmTestLoad(dir / (name + ".ks")), name + "\n");
        EXPECT_TRUE(vscmTestWasReported(row.reported));
        vscmDumpFile* file = nullptr;
        EXPECT_EQ(vscmDumpOpenAndVerify(stateOf(dir, name.c_str()).c_str(), &file, vscmDumpRead_) == vscmDumpOk,
                  row.stateAfter);
        vscmDumpClose(file);
    }
    // Nothing but the state files and the directory is left in "52".
    for (auto& entry : fs::directory_iterator(dir / "52")) {
        std::string leaf = entry.path().filename().string();
        EXPECT_EQ(leaf.find('.'), 2u) << leaf;
        EXPECT_EQ(leaf.size(), 6u) << leaf;
    }
    // The version directory cannot be made: the source is parsed, and
    // since "state" was set, 5615 is reported.
    vscmTestDir other;
    vscmTestWrite(other / "52", "a file where the directory should be");
    vscmTestWrite(other / "t.ks", "print(`t);\n");
    vscmTestReported().clear();
    EXPECT_EQ(vscmTestLoad(other / "t.ks"), "t\n");
    EXPECT_TRUE(vscmTestWasReported(KESTREL_STATE_NO_SUBDIR));
}

// A source in a version directory keeps its state file beside it.
TEST_F(vscmState, SourceInAVersionDirectory) {
    vscmTestDir dir;
    vscmTestState(vscmStateRead);
    fs::create_directories(dir / "52");
    vscmTestWrite(dir / "52/v.ks", "print(`v);\n");
    EXPECT_EQ(vscmTestLoad(dir / "52/v.ks"), "v\n");
    EXPECT_TRUE(fs::exists(dir / (std::string("52/v.") + vscmDumpExtension())));
    EXPECT_FALSE(fs::exists(dir / "52/52"));
}

/*
 * ----------------------------------------------------------------------
 * The program-wide state file
 * ----------------------------------------------------------------------
 */

// The window's search path: a directory of its own.
struct vscmTestWdir {
    vscmTestDir dir;
    vscmTestWdir() {
        setenv("WDIR", dir.path.c_str(), 1);
        vsResetWdirCache();
    }
    ~vscmTestWdir() {
        unsetenv("WDIR");
        vsResetWdirCache();
    }
};

static const char* programArgv[] = {"prog", nullptr};

static char** program() {
    return const_cast<char**>(programArgv);
}

// A window records each loaded file right after parsing it, nested loads
// after the file that loads them; a later window replays them in order;
// a replay that meets another file's record gives up and parses.
TEST_F(vscmState, ProgramWideFileRecordsAndReplays) {
    vscmTestWdir wdir;
    vscmTestDir src;
    vscmTestState(vscmStateRead);
    auto sources = [&](const char* tag) {
        vscmTestWrite(src / "a.ks", std::string("print(`a") + tag + "); load(\"" + (src / "b.ks") + "\");\n");
        vscmTestWrite(src / "b.ks", std::string("print(`b") + tag + ");\n");
        vscmTestWrite(src / "c.ks", std::string("print(`c") + tag + ");\n");
    };
    sources("1");
    EXPECT_STREQ(vscmParseStartDumps(program()), "prog");
    EXPECT_TRUE(vscm_LoadWindowWriting());
    EXPECT_FALSE(vscm_LoadWindowReading());
    EXPECT_EQ(vscmTestLoad(src / "a.ks"), "a1\nb1\n");
    EXPECT_EQ(vscmTestLoad(src / "c.ks"), "c1\n");
    std::string wide = wdir.dir / (std::string("52/prog.") + vscmDumpExtension());
    EXPECT_FALSE(fs::exists(wide));
    vscmParseEndDumps();
    ASSERT_TRUE(fs::exists(wide));
    EXPECT_FALSE(fs::exists(src / "52"));   // no per-source state files

    vscmDumpFile* file;
    ASSERT_EQ(vscmDumpOpenAndVerify(wide.c_str(), &file, vscmDumpRead_), vscmDumpOk);
    for (const char* name : {"a.ks", "b.ks", "c.ks"}) {
        vscmSexp tree;
        EXPECT_EQ(vscmTestErr([&] { vscmDumpRead(&tree, file, nullptr, name, wide.c_str(), 1); }), 0) << name;
    }
    EXPECT_FALSE(vscm_DumpMore(file));
    vscmDumpClose(file);

    sources("2");
    vscmParseStartDumps(program());
    EXPECT_TRUE(vscm_LoadWindowReading());
    EXPECT_EQ(vscmTestLoad(src / "a.ks"), "a1\nb1\n");
    EXPECT_EQ(vscmTestLoad(src / "c.ks"), "c1\n");
    vscmParseEndDumps();

    vscmParseStartDumps(program());
    vscmTestReported().clear();
    EXPECT_EQ(vscmTestLoad(src / "c.ks"), "c2\n");
    EXPECT_TRUE(vscmTestWasReported(KESTREL_DUMP_NAME));
    EXPECT_FALSE(vscm_LoadWindowReading());
    EXPECT_EQ(vscmTestLoad(src / "a.ks"), "a2\nb2\n");
    vscmParseEndDumps();
    EXPECT_TRUE(fs::exists(wide));
}

// A failing load gives up the recording: no partial file is left to be
// replayed, and no temporary file either.
TEST_F(vscmState, FailingLoadGivesUpTheRecording) {
    vscmTestWdir wdir;
    vscmTestDir src;
    vscmTestState(vscmStateRead);
    vscmTestWrite(src / "ok.ks", "print(`ok);\n");
    vscmTestWrite(src / "bad.ks", "print(`bad); no_such_function();\n");
    vscmParseStartDumps(program());
    vscmTestLoad(src / "ok.ks");
    EXPECT_EQ(vscmTestErr([&] { vscmTestLoad(src / "bad.ks"); }), KESTREL_UNBOUND);
    EXPECT_FALSE(vscm_LoadWindowWriting());
    EXPECT_EQ(vscmTestLoad(src / "ok.ks"), "ok\n");
    vscmParseEndDumps();
    EXPECT_TRUE(fs::is_empty(wdir.dir / "52"));
}

// "-readstate" replays the file it names; a name found nowhere means no
// state file at all in the window.  The first switch present wins.
TEST_F(vscmState, StateSwitches) {
    vscmTestWdir wdir;
    vscmTestDir src;
    vscmTestState(vscmStateRead);
    vscmTestWrite(src / "r.ks", "print(`recorded);\n");
    vscmParseStartDumps(program());
    vscmTestLoad(src / "r.ks");
    vscmParseEndDumps();
    std::string kept = src / "kept.stl";
    fs::rename(wdir.dir / (std::string("52/prog.") + vscmDumpExtension()), kept);
    vscmTestWrite(src / "r.ks", "print(`parsed);\n");

    vscmTestShutdown();
    std::vector<std::string> left = vscmTestInit({"first", "-readstate", kept.c_str(), "last"});
    EXPECT_EQ(left, (std::vector<std::string>{"vscmStateTest", "first", "last"}));
    EXPECT_STREQ(reinterpret_cast<const char*>(vscmGetPrefVal(vscmPrefREAD_STATE)), kept.c_str());
    vscmParseStartDumps(program());
    EXPECT_TRUE(vscm_LoadWindowReading());
    EXPECT_EQ(vscmTestLoad(src / "r.ks"), "recorded\n");
    vscmParseEndDumps();

    vscmTestShutdown();
    vscmTestInit({"-readstate", (src / "none.stl").c_str()});
    vscmParseStartDumps(program());
    EXPECT_FALSE(vscm_LoadWindowReading());
    EXPECT_FALSE(vscm_LoadWindowWriting());
    vscmParseEndDumps();
    EXPECT_TRUE(fs::is_empty(wdir.dir / "52"));

    const struct {
        std::initializer_list<const char*> words;
        int state;
        std::vector<std::string> left;
    } rows[] = {
        {{"-writestate", "-nostate"}, vscmStateWrite, {"vscmStateTest", "-nostate"}},
        {{"-nostate", "-readstate", "x"}, vscmStateOff, {"vscmStateTest", "-readstate", "x"}},
        {{"x", "-readstate"}, vscmStateRead, {"vscmStateTest", "x", "-readstate"}},
        {{"-kestrel.state", "Off"}, vscmStateOff, {"vscmStateTest"}},
    };
    for (const auto& row : rows) {
        vscmTestShutdown();
        EXPECT_EQ(vscmTestInit(row.words), row.left);
        EXPECT_EQ(vscmGetPrefVal(vscmPrefSTATE), row.state);
        EXPECT_EQ(vscm_StateExplicit(), row.state != vscmStateRead);
    }
}

// With "-writestate" the window records even when a file could be
// replayed.
TEST_F(vscmState, WriteStateRecordsAgain) {
    vscmTestWdir wdir;
    vscmTestDir src;
    vscmTestWrite(src / "r.ks", "print(`one);\n");
    vscmTestState(vscmStateRead);
    vscmParseStartDumps(program());
    vscmTestLoad(src / "r.ks");
    vscmParseEndDumps();
    vscmTestWrite(src / "r.ks", "print(`two);\n");
    vscmTestShutdown();
    vscmTestInit({"-writestate"});
    vscmParseStartDumps(program());
    EXPECT_TRUE(vscm_LoadWindowWriting());
    EXPECT_EQ(vscmTestLoad(src / "r.ks"), "two\n");
    vscmParseEndDumps();
    vscmTestShutdown();
    vscmTestInit({});
    vscmParseStartDumps(program());
    EXPECT_TRUE(vscm_LoadWindowReading());
    vscmTestWrite(src / "r.ks", "print(`three);\n");
    EXPECT_EQ(vscmTestLoad(src / "r.ks"), "two\n");
}

// The window's start: recording into a search path and a current
// directory of their own; the current directory is restored afterwards.
struct vscmTestRecordingWindow {
    vscmTestWdir wdir;
    vscmTestDir cwd;
    char old[VS_PATH_SIZE] = "";
    explicit vscmTestRecordingWindow(bool unwritable = false) {
        if (unwritable) {
            vscmTestWrite(wdir.dir / "52", "not a directory");
            vscmTestWrite(cwd / "52", "not a directory");
        }
        vsGetdef(old);
        vsSetdef(cwd.path.c_str());
        vscmTestState(vscmStateWrite);
        vscmTestReported().clear();
        vscmParseStartDumps(program());
    }
    ~vscmTestRecordingWindow() {
        vscmParseEndDumps();
        vsSetdef(old);
    }
};

// No writable directory for the program-wide file: 5212 at the first
// source, once, and loading goes on without it.
TEST_F(vscmState, NoWritableDirectory) {
    vscmTestRecordingWindow window(true);
    vscmTestWrite(window.cwd / "n.ks", "print(`n);\n");
    vscmTestState(vscmStateOff);
    EXPECT_EQ(vscmTestLoad(window.cwd / "n.ks"), "n\n");
    EXPECT_EQ(vscmTestLoad(window.cwd / "n.ks"), "n\n");
    EXPECT_FALSE(vscm_LoadWindowWriting());
    EXPECT_EQ(std::count(vscmTestReported().begin(), vscmTestReported().end(), KESTREL_STATE_NO_DIR), 1);
}

// A window that loads nothing makes no directory, no file and no note:
// a program may end inside its window.
TEST_F(vscmState, WindowWithoutSourcesLeavesNothing) {
    vscmTestRecordingWindow window;
    EXPECT_TRUE(vscm_LoadWindowWriting());
    vscmParseEndDumps();
    EXPECT_TRUE(vscmTestReported().empty());
    EXPECT_TRUE(fs::is_empty(window.wdir.dir.path));
    EXPECT_TRUE(fs::is_empty(window.cwd.path));
}

/*
 * ----------------------------------------------------------------------
 * Start-up
 * ----------------------------------------------------------------------
 */

// The library defines what the language expects of it, such as the
// constructor of structs.
TEST_F(vscmState, LibraryDefinesStructs) {
    vscmTestOutput().clear();
    vscmParseLine("s := struct { a; b = 2 }; print(s.b); print(s.a); print(isbound(`defstruct, kestrel));", nullptr);
    EXPECT_EQ(vscmTestOutput(), "2\nnil\nTRUE\n");
}

// Start-up in a fresh process: the preferences come from "quillamot.ini"
// found along the search path, then from the command line.
QX_PROBE(startupPreferences) {
    vscmTestDir dir;
    vscmTestWrite(dir / "quillamot.ini", "kestrel.block_size 64\nkestrel.max_stack 500\n"
                                         "kestrel.wanted_min 9\n|5.0 kestrel.lattitude_min 4\n"
                                         "kestrel.debug True\nkestrel.state Off\n");
    vscmTestWrite(dir / "start.ks", "print(`started);\n");
    setenv("WDIR", dir.path.c_str(), 1);
    std::string load = dir / "start.ks";
    std::vector<std::string> left =
        vscmTestInit({"-kestrel.max_stack", "700", "+kestrel.flat_eval", "-kestrel.load_file", load.c_str(), "x"});
    printf("left=%zu block_size=%d max_stack=%ld wanted_min=%d lattitude_min=%d debug=%ld flat_eval=%ld "
           "state=%ld output=%s",
           left.size(), vscmBlockSizeV, long(vscmGetPrefVal("max_stack")), vscmWantedMinV, vscmLattitudeMinV,
           long(vscmGetPrefVal("debug")), long(vscmGetPrefVal("flat_eval")), long(vscmGetPrefVal("state")),
           vscmTestOutput().c_str());
    vscmTestShutdown();
    return 0;
}

// A value that does not parse is reported; the option keeps its default
// and start-up goes on.
QX_PROBE(startupBadValue) {
    vscmTestInit({"-kestrel.block_size", "lots", "-nostate"});
    printf("block_size=%d reported=%zu", vscmBlockSizeV, vscmTestReported().size());
    vscmTestShutdown();
    return 0;
}

TEST(vscmStartup, PreferencesFromTheIniFileAndTheCommandLine) {
    qxTestProbeResult r = qxRunProbe("startupPreferences");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "left=2 block_size=64 max_stack=700 wanted_min=9 lattitude_min=4 debug=1 flat_eval=1 "
                     "state=2 output=started\n");
    r = qxRunProbe("startupBadValue");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "block_size=512 reported=1");
}

// ksrun starts the interpreter with its command line: preference options
// and the state switches work there.
TEST(vscmStartup, KsrunTakesTheOptionsAndSwitches) {
    vscmTestDir dir;
    std::string script = dir / "k.ks";
    vscmTestWrite(script, "print(`k);\n");
    std::string ksrun = qxTestBinDir() + "/ksrun";
    qxTestProbeResult r = qxRunCommand({ksrun, "+kestrel.verbose", "-nostate", script});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("k\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Loaded " + script + "."), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "52"));

    r = qxRunCommand({ksrun, script});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "k\n");
    ASSERT_TRUE(fs::exists(stateOf(dir, "k")));
    vscmTestTouch(script, -100);
    r = qxRunCommand({ksrun, "-kestrel.verbose", script});
    EXPECT_EQ(r.out, "k\n");
    EXPECT_EQ(r.err.find(stateOf(dir, "k")), std::string::npos) << r.err;   // read, not written
    r = qxRunCommand({ksrun, "-writestate", script});
    EXPECT_NE(r.err.find("5610"), std::string::npos) << r.err;               // written again
}

// A damaged message file on the search path makes the state-file notes
// impossible to print: the script still runs, no state file is kept (not
// even a temporary one), and the damage is reported once.
TEST(vscmStartup, DamagedMessageFileDoesNotStopAScript) {
    vscmTestDir dir;
    std::string script = dir / "k.ks";
    vscmTestWrite(script, "print(`k);\n");
    std::string catalogue = vscmTestSlurp(qxTestBinDir() + "/kestrel.vmb");
    std::string ksrun = qxTestBinDir() + "/ksrun";
    for (size_t keep : {size_t(0), size_t(100), catalogue.size() / 2}) {
        vscmTestWrite(dir / "kestrel.vmb", catalogue.substr(0, keep));
        qxTestProbeOpts opts;
        opts.env = {"WDIR=" + dir.path.string(), "QX_LOGDIR=" + dir.path.string()};
        qxTestProbeResult r = qxRunCommand({ksrun, script}, {}, opts);
        EXPECT_EQ(r.status, 0) << keep << r.err;
        EXPECT_EQ(r.out, "k\n") << keep;
        size_t first = r.err.find("kestrel.vmb");
        EXPECT_NE(first, std::string::npos) << keep << r.err;
        EXPECT_EQ(r.err.find("kestrel.vmb", first + 1), std::string::npos) << keep << r.err;
        if (fs::exists(dir / "52")) {
            for (const auto& entry : fs::directory_iterator(dir / "52")) {
                ADD_FAILURE() << keep << ": left behind: " << entry.path();
            }
        }
    }
}

// The preference "blocks" asks for address space, not memory: a hundred
// million blocks (a terabyte) start in a few megabytes; a request beyond
// what the system can map, or beyond a memory limit, ends with "Out of
// memory." and status 3, never with the kernel's kill.
TEST(vscmStartup, BlocksCostAddressSpaceUntilUsed) {
    vscmTestDir dir;
    std::string script = dir / "k.ks";
    vscmTestWrite(script, "x := 0; while (x < 100000) x += 1; print(x);\n");
    std::string ksrun = qxTestBinDir() + "/ksrun";
    qxTestProbeOpts opts;
    opts.env = {"WDIR=" + dir.path.string(), "QX_LOGDIR=" + dir.path.string()};
    vscmTestWrite(dir / "quillamot.ini", "kestrel.blocks 100000000\n");
    qxTestProbeResult r = qxRunCommand({ksrun, "-nostate", script}, {}, opts);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "100000\n");
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 1L << 20) << "kilobytes";

    vscmTestWrite(dir / "quillamot.ini", "kestrel.blocks 2000000000\nkestrel.block_size 100000\n");
    r = qxRunCommand({ksrun, "-nostate", script}, {}, opts);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("Out of memory."), std::string::npos) << r.err;
    if (!qxTestSanitized()) {
        vscmTestWrite(dir / "quillamot.ini", "kestrel.blocks 100000000\n");
        opts.addressSpaceLimit = 4L << 30;
        r = qxRunCommand({ksrun, "-nostate", script}, {}, opts);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("Out of memory."), std::string::npos) << r.err;
    }
}

// A procedure body that loads a file and evaluates with evalq into its own
// frame, called twice with the file changed between the calls: each call
// sees what it defined, nothing leaks into the global environment, and it
// is the same with the direct native calls and remembered lookups off.
TEST_F(vscmState, LoadAndEvalqInsideABody) {
    vscmTestDir dir;
    std::string inner = dir / "inner.ks", outer = dir / "outer.ks";
    vscmTestWrite(outer, "function run(base, file) {\n"
                         "    load(file, current_package());\n"
                         "    evalq(later := made + base, current_package());\n"
                         "    return list(made, later);\n"
                         "}\n"
                         "print(run(1, \"" + inner + "\"));\n"
                         "print(isbound(`made, nil));\n"
                         "print(isbound(`later, nil));\n");
    for (int resolve : {1, 0}) {
        vscm_ResolveOnV = resolve;
        vscmTestWrite(inner, "made := base * 2;\n");
        EXPECT_EQ(vscmTestLoad(outer), "`(2 3)\nFALSE\nFALSE\n") << resolve;
        vscmTestWrite(inner, "made := base * 10;\n");
        vscmTestOutput().clear();
        vscmParseLine(("print(run(4, \"" + inner + "\"));").c_str(), nullptr);
        EXPECT_EQ(vscmTestOutput(), "`(40 44)\n") << resolve;
    }
    vscm_ResolveOnV = 1;
}

// A loop that loads a file and evaluates with evalq into its own frame in
// the middle of its rounds, each defining a variable that from then on
// hides a global the loop reads: the same with resolving on and off.
TEST_F(vscmState, LoadAndEvalqInsideALoop) {
    vscmTestDir dir;
    std::string inner = dir / "inner.ks", outer = dir / "outer.ks";
    vscmTestWrite(inner, "bonus := 100;\n");
    vscmTestWrite(outer, "bonus := 1;\n"
                         "extra := 1;\n"
                         "function run(file) {\n"
                         "    i := 0;\n"
                         "    s := 0;\n"
                         "    while (i < 5) {\n"
                         "        if (i == 1) load(file, current_package());\n"
                         "        if (i == 3) evalq(extra := 1000, current_package());\n"
                         "        s = s + bonus;\n"
                         "        s = s + extra;\n"
                         "        i = i + 1;\n"
                         "    }\n"
                         "    return s;\n"
                         "}\n"
                         "print(run(\"" + inner + "\"));\n"
                         "print(list(bonus, extra));\n");
    for (int resolve : {1, 0}) {
        vscm_ResolveOnV = resolve;
        vscmTestOutput().clear();
        EXPECT_EQ(vscmTestLoad(outer), "2404\n`(1 1)\n") << resolve;
    }
    vscm_ResolveOnV = 1;
}
