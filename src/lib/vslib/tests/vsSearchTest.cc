// The directory search path: search order with real directories and
// "WDIR", loops over the path, stepping, the origin, the program's
// directory and the lookup along "PATH".  Each case runs in a new process
// with its own environment and temporary directory.

#include "vsSearch.h"

#include "qxStrBuf.h"
#include "qxTestProbe.h"
#include "vsTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

// The tree of the search-order probes, below the probe's directory:
//   run/      the current directory          run/52/
//   origin/   the origin directory
//   w1/ w2/   the "WDIR" entries             w1/52/ w2/52/
//   exe/      the program's directory
static const char* const kSearchOrder[] = {"run/52", "run",    "origin", "w1/52",
                                           "w1",     "w2/52", "w2",     "exe"};

static bool makeDirs(const vsTestDir& tmp) {
    for (const char* d : {"run", "run/52", "origin", "w1", "w1/52", "w2", "w2/52", "exe"}) {
        if (mkdir((tmp / d).c_str(), 0777) != 0) return false;
    }
    return true;
}

// The probe's setting: current directory run/, WDIR from the variable
// QX_TEST_WDIR (the probe's directory written as "@"), origin and program.
static bool enterTree(const vsTestDir& tmp) {
    if (!makeDirs(tmp) || chdir((tmp / "run").c_str()) != 0) return false;
    const char* wdir = getenv("QX_TEST_WDIR");
    if (wdir != nullptr) {
        std::string w(wdir);
        for (size_t at; (at = w.find('@')) != std::string::npos;) w.replace(at, 1, tmp.path);
        setenv("WDIR", w.c_str(), 1);
    }
    return vsSetorigin((tmp / "origin").c_str()) == vsOk &&
           vsSetexedir((tmp / "exe/prog").c_str()) == 1;
}

// Where a search for name may find it, in the search order: below each
// directory of kSearchOrder, the versioned ones holding the version
// directory after the name's own directory part for the current one.
static std::vector<std::string> placesOf(const std::string& name) {
    vs_Parts parts;
    vs_Split(name, &parts);
    std::vector<std::string> places;
    for (const char* d : kSearchOrder) {
        std::string dir(d);
        if (dir == "run/52") {
            places.push_back("run/" + std::string(parts.dir) + "52/" + std::string(parts.nameExt));
        } else {
            places.push_back(dir + "/" + name);
        }
    }
    return places;
}

// Puts name in every place of placesOf, then finds and removes the copies
// one at a time: each search must give the next of expected (indexes into
// the places), and then nothing.
static int checkOrder(const vsTestDir& tmp, const std::string& name, int kind,
                      const std::vector<int>& expected) {
    std::vector<std::string> places = placesOf(name);
    for (const std::string& place : places) {
        std::string p = tmp / place;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        if (kind == vsKindDir) {
            VS_PCHECK(mkdir(p.c_str(), 0777) == 0);
        } else {
            vsTestWrite(p, place);
        }
    }
    for (int i : expected) {
        char out[VS_PATH_SIZE];
        std::string want = tmp / places[size_t(i)];
        VS_PEQ(vsSrchdirs(name.c_str(), kind, out), vsOk);
        VS_PEQS(out, want);
        std::filesystem::remove(want);
    }
    char out[VS_PATH_SIZE] = "untouched";
    VS_PEQ(vsSrchdirs(name.c_str(), kind, out), vsNotFound);
    return 0;
}

QX_PROBE(vsSearchOrder) {
    vsTestDir tmp;
    VS_PCHECK(enterTree(tmp));
    std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    VS_PEQ(checkOrder(tmp, "f.ini", vsKindFile, all), 0);
    VS_PEQ(checkOrder(tmp, "sub/g.ks", vsKindFile, all), 0);
    VS_PEQ(checkOrder(tmp, "devdes", vsKindDir, all), 0);

    // vsGetini is the file search; vsSrchwdirs looks in the "WDIR" entries only.
    char out[VS_PATH_SIZE];
    vsTestWrite(tmp / "w2/h.ini", "");
    vsTestWrite(tmp / "run/h.ini", "");
    VS_PEQ(vsGetini("h.ini", out), vsOk);
    VS_PEQS(out, tmp / "run/h.ini");
    VS_PEQ(vsSrchwdirs("h.ini", vsKindFile, out), vsOk);
    VS_PEQS(out, tmp / "w2/h.ini");
    VS_PEQ(vsSrchwdirs("none.ini", vsKindFile, out), vsNotFound);
    VS_PEQ(vsGetini("h.ini/", out), vsNotFound);

    // An absolute name is looked for where it is, and nowhere else.
    std::string absent = tmp / "elsewhere/h.ini";
    VS_PEQ(vsSrchdirs(absent.c_str(), vsKindFile, out), vsNotFound);
    VS_PEQS(out, absent);
    VS_PEQ(vsSrchdirs((tmp / "w2/h.ini").c_str(), vsKindFile, out), vsOk);
    VS_PEQS(out, tmp / "w2/h.ini");
    VS_PEQ(vsSrchdirs(std::string(256, 'n').c_str(), vsKindFile, out), vsDenied);

    // The program's directory with a sub-directory.
    VS_PCHECK(mkdir((tmp / "exe/lib").c_str(), 0777) == 0);
    vsTestWrite(tmp / "exe/lib/m.vmb", "");
    VS_PEQ(vsSrchExeDir("lib", "m", "vmb", vsKindFile, out), vsOk);
    VS_PEQS(out, tmp / "exe/lib/m.vmb");
    VS_PEQ(vsSrchExeDir("lib", "m", "txt", vsKindFile, out), vsNotFound);
    VS_PEQ(vsSrchExeDir(nullptr, "lib", nullptr, vsKindDir, out), vsOk);
    VS_PEQS(out, tmp / "exe/lib");

    // No versioned directories once the version is empty.
    vsTestWrite(tmp / "run/52/v.ini", "");
    vsTestWrite(tmp / "w1/v.ini", "");
    VS_PEQ(vsGetini("v.ini", out), vsOk);
    VS_PEQS(out, tmp / "run/52/v.ini");
    VS_PEQS(vsWdirCompatibleVersion(), qxCompatibleVersionV);
    VS_PEQ(vsWdirCompatibleVersionChosen(), 0);
    VS_PEQ(vsWdirSetCompatibleVersion(""), vsOk);
    VS_PEQ(vsWdirCompatibleVersionChosen(), 1);
    VS_PEQ(vsGetini("v.ini", out), vsOk);
    VS_PEQS(out, tmp / "w1/v.ini");
    VS_PEQ(vsWdirSetCompatibleVersion(std::string(81, '9').c_str()), vsBadPath);
    return 0;
}

TEST(vsSearch, OrderWithWdir) {
    // Separators: ":" and blanks and tabs, empty entries skipped.
    VS_EXPECT_PROBE("vsSearchOrder", {{"QX_TEST_WDIR=@/w1: \t@/w2::"}});
}

QX_PROBE(vsSearchNoWdir) {
    vsTestDir tmp;
    VS_PCHECK(enterTree(tmp));
    std::vector<int> some = {0, 1, 2, 7};   // not w1 and w2
    VS_PEQ(checkOrder(tmp, "f.ini", vsKindFile, some), 0);
    // Without an origin, the program's directory comes next.
    VS_PEQ(vsSetorigin(nullptr), vsOk);
    VS_PCHECK(vsGetorigin() == nullptr);
    vsTestWrite(tmp / "origin/o.ini", "");
    vsTestWrite(tmp / "exe/o.ini", "");
    char out[VS_PATH_SIZE];
    VS_PEQ(vsGetini("o.ini", out), vsOk);
    VS_PEQS(out, tmp / "exe/o.ini");
    VS_PEQ(vsSetorigin(std::string(256, 'o').c_str()), vsDenied);
    return 0;
}

TEST(vsSearch, OrderWithoutWdir) {
    VS_EXPECT_PROBE("vsSearchNoWdir", {{"WDIR"}});
}

static int listDir(qxWord arg, const char* dir) {
    reinterpret_cast<std::vector<std::string>*>(arg)->push_back(dir);
    return 1;
}

static std::vector<std::string>* loopwdirsSeen;
static int listDir1(const char* dir) {
    loopwdirsSeen->push_back(dir);
    return loopwdirsSeen->size() < 2;
}

// The installer's setting: "WDIR" is "." and the start directory.
QX_PROBE(vsSearchLoops) {
    vsTestDir tmp;
    VS_PCHECK(enterTree(tmp));
    std::string start = tmp / "run";
    setenv("WDIR", (".:" + start).c_str(), 1);
    std::vector<std::string> seen;
    VS_PEQ(vsLoopWdirs2(listDir, qxWord(&seen)), 1);
    VS_PCHECK((seen == std::vector<std::string>{".", start}));
    seen.clear();
    VS_PEQ(vsWdirLoopSrchdirs2(listDir, qxWord(&seen)), 1);
    VS_PCHECK((seen == std::vector<std::string>{"52/", ".", "./52/", ".", start + "/52/", start}));
    seen.clear();
    loopwdirsSeen = &seen;
    VS_PEQ(vsLoopwdirs(listDir1), 0);
    VS_PEQ(seen.size(), 2);

    // "WDIR" is read again only after a reset.
    setenv("WDIR", (tmp / "w1").c_str(), 1);
    seen.clear();
    vsLoopWdirs2(listDir, qxWord(&seen));
    VS_PEQ(seen.size(), 2);
    vsResetWdirCache();
    seen.clear();
    vsLoopWdirs2(listDir, qxWord(&seen));
    VS_PCHECK((seen == std::vector<std::string>{tmp / "w1"}));

    // Stepping through the entries of w1 and w2, each in name order.
    setenv("WDIR", (tmp / "w1 " + tmp.path + "/w2").c_str(), 1);
    vsResetWdirCache();
    for (const char* f : {"w1/b.ks", "w1/a.txt", "w2/c.ks", "w2/a.ks"}) vsTestWrite(tmp / f, "");
    std::vector<std::string> files;
    for (const char* p = vsStepWdirs(-1, vsKindFile); p != nullptr; p = vsStepWdirs(1, vsKindFile))
        files.push_back(p);
    VS_PCHECK((files == std::vector<std::string>{tmp / "w1/a.txt", tmp / "w1/b.ks",
                                                 tmp / "w2/a.ks", tmp / "w2/c.ks"}));
    VS_PCHECK(vsStepWdirs(1, vsKindFile) == nullptr);
    std::vector<std::string> dirs;
    for (char* p = vsStepWdirsAlloc(-1, vsKindDir); p != nullptr; p = vsStepWdirsAlloc(1, vsKindDir)) {
        dirs.push_back(p);
        qxStrFree(p);
    }
    VS_PCHECK((dirs == std::vector<std::string>{tmp / "w1/52", tmp / "w2/52"}));
    std::vector<std::string> ks;
    for (const char* p = vsStepWdirsForName("*.ks", -1, vsKindAny); p != nullptr;
         p = vsStepWdirsForName("*.ks", 1, vsKindAny))
        ks.push_back(p);
    VS_PCHECK((ks == std::vector<std::string>{tmp / "w1/b.ks", tmp / "w2/a.ks", tmp / "w2/c.ks"}));
    char* first = vsStepWdirsForNameAlloc("a.*", -1, vsKindFile);
    VS_PCHECK(first != nullptr);
    VS_PEQS(first, tmp / "w1/a.txt");
    qxStrFree(first);
    VS_PCHECK(vsStepWdirs(0, vsKindFile) == nullptr);
    VS_PCHECK(vsStepWdirs(1, vsKindFile) == nullptr);   // discarded
    return 0;
}

TEST(vsSearch, LoopsAndStepping) {
    VS_EXPECT_PROBE("vsSearchLoops");
}

QX_PROBE(vsSearchExeInPath) {
    vsTestDir tmp;
    VS_PCHECK(chdir(tmp.path.c_str()) == 0);
    VS_PCHECK(mkdir((tmp / "bin1").c_str(), 0777) == 0 && mkdir((tmp / "bin2").c_str(), 0777) == 0);
    VS_PCHECK(mkdir((tmp / "bin1/tool").c_str(), 0777) == 0);   // a directory is not it
    vsTestWrite(tmp / "bin2/tool", "");
    std::string tooLong = "/" + std::string(300, 'p');
    setenv("PATH", (tooLong + ":" + tmp / "bin1" + "\t" + tmp / "bin2").c_str(), 1);
    char out[VS_PATH_SIZE];
    VS_PEQ(vsFindExeInPath("tool", out), vsOk);
    VS_PEQS(out, tmp / "bin2/tool");
    VS_PEQ(vsFindExeInPath("none", out), vsNoCwd);   // the long element could not be joined
    setenv("PATH", "bin1:bin2", 1);
    VS_PEQ(vsFindExeInPath("none", out), vsNotFound);
    VS_PEQ(vsFindExeInPath("tool", out), vsOk);
    VS_PEQS(out, tmp / "bin2/tool");

    // The program's directory from a bare name, a relative and an absolute path.
    VS_PCHECK(vsExeDir() == nullptr);
    VS_PEQ(vsSetexedir("tool"), 1);
    VS_PEQS(vsExeDir(), tmp / "bin2/");
    VS_PEQ(vsSetexedir("./sub/../x/prog"), 1);
    VS_PEQS(vsExeDir(), tmp / "x/");
    VS_PEQ(vsSetexedir("/opt/q/bin/prog"), 1);
    VS_PEQS(vsExeDir(), "/opt/q/bin/");
    VS_PEQ(vsSetexedir("none"), 0);
    VS_PEQS(vsExeDir(), "/opt/q/bin/");
    unsetenv("PATH");
    VS_PEQ(vsFindExeInPath("tool", out), vsDenied);
    return 0;
}

TEST(vsSearch, ProgramDirectoryAndPath) {
    VS_EXPECT_PROBE("vsSearchExeInPath");
}
