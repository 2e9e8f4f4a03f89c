// zbtest as a program: the usage listing without a display, a plain run,
// a run without windows, a missing facility script, and the loading
// progress on a terminal.

#include <gtest/gtest.h>

#include "qxTestProbe.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

static std::string zbtest() {
    return qxTestBinDir() + "/zbtest";
}

// A scratch folder with an empty script, removed with the fixture.
struct Scratch {
    fs::path dir;
    Scratch() {
        char tmpl[] = "/tmp/zbtestXXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir / "empty.ks") << "// nothing\n";
    }
    ~Scratch() { fs::remove_all(dir); }
    qxTestProbeOpts opts(std::vector<std::string> more = {}) const {
        qxTestProbeOpts o;
        o.env = {"WDIR=" + dir.string(), "QX_LOGDIR=" + dir.string()};
        o.env.insert(o.env.end(), more.begin(), more.end());
        return o;
    }
};

TEST(zbtest, UsageNeedsNoDisplay) {
    Scratch s;
    qxTestProbeResult r = qxRunCommand({zbtest(), "-nostate", "-usage"}, {}, s.opts({"DISPLAY"}));
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {"bindings_timeout", "gc_timeout", "lefty", "metric",
                             "filename_compatibility", "countdown_init", "focus_cursor", "UI"}) {
        EXPECT_NE(r.out.find(std::string("\n-vcZb.") + name + " "), std::string::npos) << name;
    }
}

// The stroke font files are options from the start: the usage lists them
// and a file named on the command line is the one the fonts are read from.
TEST(zbtest, StrokeFontFilesAreOptions) {
    Scratch s;
    qxTestProbeResult usage = qxRunCommand({zbtest(), "-nostate", "-usage"}, {}, s.opts({"DISPLAY"}));
    EXPECT_EQ(usage.status, 0) << usage.err;
    for (const char* name : {"fixed", "roman", "gothic", "kanji", "plot"}) {
        EXPECT_NE(usage.out.find(std::string("\n-stroke.") + name + " "), std::string::npos) << name;
    }
    std::ofstream(s.dir / "font.ks") << "db := qxPref.Create (\"stroke\");\n"
                                        "printf (\"%s %s\\n\", qxPref.Val (db, \"gothic\"),"
                                        " qxPref.Val (db, \"roman\"));\n";
    qxTestProbeResult run = qxRunCommand(
        {zbtest(), "-nostate", "-stroke.gothic", "nosuch.stk", (s.dir / "font.ks").string()}, {},
        s.opts());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nosuch.stk roman.stk\n");

    // A line of the ini file chooses a file too.
    std::ofstream(s.dir / "quillamot.ini") << "stroke.roman other.stk\n";
    run = qxRunCommand({zbtest(), "-nostate", (s.dir / "font.ks").string()}, {}, s.opts());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "gothic.stk other.stk\n");

    // The file chosen is the one read: a missing one ends the program at
    // the first stroke text drawn.  That exit leaves the display's
    // resources allocated, so leaks are not looked for in that run.
    std::ofstream(s.dir / "draw.ks")
        << "function _Create(v, r) v;\n"
           "function _Refresh(d, e) {\n"
           "    v := vcRegion.Viewport (vcEvent.Region (e), vgRect.Create (0, 0, 100, 100),\n"
           "        vgU.MatchAspectRatio);\n"
           "    vgU.StkDraw (v, \"A\", `LowerLeft, 10, 10);\n"
           "}\n"
           "w := vcWin._Create (zb, nil, vcRegion.Create (\"draw\", fac, 1), nil,\n"
           "    vcWinFlag.NoMenus | vcWinFlag.NoBindings);\n"
           "vcWin.CallOnRefresh (w, func (win) vcWin.Destroy (win););\n";
    run = qxRunCommand({zbtest(), "-nostate", "-stroke.fixed", "nosuch.stk",
                        (s.dir / "draw.ks").string()},
                       {}, s.opts({"ASAN_OPTIONS=detect_leaks=0"}));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("Cannot find font file: nosuch.stk\n"), std::string::npos) << run.err;
    run = qxRunCommand({zbtest(), "-nostate", (s.dir / "draw.ks").string()}, {}, s.opts());
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(zbtest, APlainRunSaysNothing) {
    Scratch s;
    qxTestProbeResult r =
        qxRunCommand({zbtest(), "-nostate", (s.dir / "empty.ks").string()}, {}, s.opts());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// A script that opens no window ends the run once it is loaded, also on
// its first run, whose state-file note goes to standard error rather than
// into an alert box that would keep the program waiting for a click.
TEST(zbtest, AScriptWithoutWindowsEndsTheRun) {
    Scratch s;
    std::ofstream(s.dir / "hello.ks") << "printf (\"hello\\n\");\n";
    std::string command = "cd '" + s.dir.string() + "' && exec timeout 120 '" + zbtest() +
                          "' hello.ks";
    for (int run = 0; run < 2; run++) {
        qxTestProbeResult r = qxRunCommand({"/bin/sh", "-c", command}, {}, s.opts());
        EXPECT_EQ(r.status, 0) << run << r.err;
        EXPECT_EQ(r.out, "hello\n") << run;
        bool noted = r.err.find("5610: Writing the state file " + (s.dir / "52/hello.stl").string()) !=
                     std::string::npos;
        EXPECT_EQ(noted, run == 0) << run << r.err;
    }
    EXPECT_TRUE(fs::exists(s.dir / "52/hello.stl"));
}

// Without the shell facility's script the start-up fails: exit status 3
// and the interpreter's message naming the file.
TEST(zbtest, AMissingFacilityScriptIsFatal) {
    Scratch s;
    fs::path bin = s.dir / "bin";
    fs::create_directory(bin);
    for (const auto& entry : fs::directory_iterator(qxTestBinDir())) {
        std::string ext = entry.path().extension().string();
        std::string name = entry.path().filename().string();
        if ((ext == ".ks" || ext == ".vmb") && name != "vcZb.ks") fs::copy(entry.path(), bin / name);
    }
    fs::copy(zbtest(), bin / "zbtest");
    qxTestProbeResult r = qxRunCommand({(bin / "zbtest").string(), "-nostate",
                                        (s.dir / "empty.ks").string()}, {}, s.opts());
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("5203"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vcZb.ks"), std::string::npos) << r.err;
}

// Runs zbtest on a pseudo terminal with TERM set; everything it wrote.
static std::string onTerminal(const Scratch& s, const char* term) {
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        setenv("TERM", term, 1);
        setenv("WDIR", s.dir.c_str(), 1);
        setenv("QX_LOGDIR", s.dir.c_str(), 1);
        std::string program = zbtest(), script = (s.dir / "empty.ks").string();
        execl(program.c_str(), program.c_str(), "-nostate", script.c_str(), (char*)nullptr);
        _exit(127);
    }
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) all.append(buffer, size_t(n));
    close(master);
    int status;
    waitpid(pid, &status, 0);
    return all;
}

TEST(zbtest, TheLoadingLinesEndWithOneNewline) {
    Scratch s;
    std::string shown = onTerminal(s, "xterm");
    EXPECT_NE(shown.find("Loading (1/"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modules) vcZb.ks"), std::string::npos) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n") << shown;
    EXPECT_EQ(onTerminal(s, "emacs"), "");
}
