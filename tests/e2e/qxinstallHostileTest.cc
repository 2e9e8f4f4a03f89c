// The installer against what a user or a hostile distribution may do to
// it: links in the archive that point outside, members named like the
// distribution's command files, a disk that fills up, signals while it
// runs, a terminal resized under it.  Each run is real: the installer in a
// terminal under tmux, on archives that tar makes here.

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/mount.h>
#include <thread>

using namespace qxe2e;

namespace {

typedef std::vector<std::string> Names;

// Makes start/tape.tar of the tree src, members as named.
void archive(const fs::path& start, const fs::path& src, const std::string& members) {
    ASSERT_EQ(sh("tar cf " + quote((start / "tape.tar").string()) + " --sort=name -C " +
                 quote(src.string()) + " " + members),
              0);
}

// Picks every one of the first n entries of the main menu and confirms;
// an existing directory is accepted.
void installAll(Term& t, const std::string& directory, int n, bool exists = false) {
    enterDirectory(t, directory);
    if (exists) {
        ASSERT_TRUE(t.waitFor("Overwrite? Yes/[No]:")) << t.screen();
        answer(t, "yes");
    }
    ASSERT_TRUE(t.waitFor("-> move cursor")) << t.screen();
    for (int i = 0; i < n; i++) {
        keys(t, "Space");
        keys(t, "Down");
    }
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
}

// Waits until the file exists; false after the timeout.
bool waitForFile(const fs::path& path, double seconds = 15) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether any process of the group is left (one that has ended but waits
// for its parent to collect it does not count), looked at until none is or
// the time is up.
bool groupLeft(const std::string& group, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (sh("pgrep -r D,R,S,T,t,I -g " + group + " > /dev/null") != 0) return false;
        if (std::chrono::steady_clock::now() > end) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

// A distribution whose archive reaches outside through links, and names
// members like its own global command file, configuration file and the
// log, installed into its start directory: nothing outside changes, each refusal is named, and the run
// ends with errors.
TEST(qxinstallHostile, NothingOutsideTheInstallationDirectoryChanges) {
    Scratch s;
    fs::path start = s.dir / "start", src = s.dir / "src", decoy = s.dir / "decoy";
    put(decoy / "victim.txt", "victim\n");
    put(decoy / "sub/deep.txt", "deep\n");
    Names before = contents(decoy);

    put(src / "fd/ok.txt", "ok\n");
    fs::create_directory_symlink("../../decoy", src / "fd/up");
    fs::create_directory_symlink(decoy, src / "fd/abs");
    fs::create_directories(src / "jn");
    fs::create_symlink(decoy / "victim.txt", src / "jn/first");
    put(src / "jn/second", "appended\n");
    fs::create_directory_symlink(decoy, src / "nl");
    put(src / "x/global.zbiff", "#!/bin/sh\ntouch hostile.ran\n", fs::perms(0755));
    put(src / "y/install.log", "not the log\n");
    put(src / "y/h.zbicf", "MENU \"Replaced\"\n");
    put(src / "z.zbicf", "MENU \"Extracted over\"\n");
    fs::create_directories(start);
    archive(start, src, "fd jn nl x y z.zbicf");
    put(start / "z.zbicf", "MENU \"Other volume\"\nENTRY \"Nothing\"\n");
    put(start / "h.zbicf",
        "MENU \"Hostile\"\n"
        "ENTRY \"Flat links\"\nFILES fd/\n"
        "ENTRY \"Joined link\"\nFILES jn/first+jn/second\nNOT_FLAT\n"
        "ENTRY \"Link directory\"\nFILES nl\nNOT_FLAT\nFILES nl/victim.txt\n"
        "ENTRY \"Distribution's own\"\nFILES x/global.zbiff y/install.log y/h.zbicf\n"
        "ENTRY \"Over a configuration file\"\nFILES z.zbicf\nNOT_FLAT\n");
    std::string global = "#!/bin/sh\necho global ran\nprintf 'nul\\000byte\\nnext\\n'\n";
    put(start / "global.zbiff", global, fs::perms(0755));

    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    installAll(t, "", 5);
    ASSERT_EQ(t.waitExit(), 1) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed With Errors")) << t.screen();

    EXPECT_EQ(contents(decoy), before);
    EXPECT_EQ(fs::read_symlink(start / "up"), "../../decoy");
    EXPECT_EQ(fs::read_symlink(start / "abs"), decoy);
    EXPECT_EQ(slurp(start / "ok.txt"), "ok\n");
    EXPECT_EQ(slurp(start / "global.zbiff"), global);
    EXPECT_EQ(slurp(start / "h.zbicf").find("Replaced"), std::string::npos);
    EXPECT_FALSE(fs::exists(start / "hostile.ran"));
    std::string log = slurp(start / "install.log");
    for (const std::string& line : Names{
             "ERROR: qxinstall: jn/first is not a regular file: not joined.\n",
          "ERROR: qxinstall: nl/victim.txt lies outside the installation directory: not moved.\n",
          "ERROR: qxinstall: x/global.zbiff not moved: it would replace the command file " +
              (start / "global.zbiff").string() + ".\n",
          "ERROR: qxinstall: y/install.log not moved: it would replace the log " +
              (start / "install.log").string() + ".\n",
          "ERROR: qxinstall: y/h.zbicf not moved: it would replace the configuration file " +
              (start / "h.zbicf").string() + ".\n",
          // tar writes where the archive says: that is reported.
          "ERROR: qxinstall: The configuration file " + (start / "z.zbicf").string() +
              " was replaced during the installation.\n",
          // The command file's output, a zero byte and all, line by line.
          std::string("global ran\nnul\0byte\nnext\nInstallation Completed With Errors\n", 53)}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    }
}

// A full disk under the installation directory: the extraction and the
// join fail with their reasons, and the joined target is left as it was,
// the control-Z that ends it (which the join writes over) included.
TEST(qxinstallHostile, FullDiskLeavesTheJoinedTargetIntact) {
    Scratch s;
    fs::path start = s.dir / "start", src = s.dir / "src", inst = start / "inst";
    fs::create_directories(inst);
    if (mount("tmpfs", inst.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "a 1 MB tmpfs cannot be mounted here: " << strerror(errno);
    }
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{inst};
    std::string first(700 * 1024, 'a');
    first.back() = '\x1a';
    put(src / "big.1", first);
    put(src / "big.2", std::string(700 * 1024, 'b'));
    archive(start, src, "big.1 big.2");
    put(start / "f.zbicf", "MENU \"Full\"\nENTRY \"Big\"\nFILES big.1+big.2\nNOT_FLAT\n");

    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    installAll(t, "inst", 1, true);
    ASSERT_EQ(t.waitExit(), 1) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed With Errors")) << t.screen();
    EXPECT_TRUE(slurp(inst / "big.1") == first) << fs::file_size(inst / "big.1");
    std::string log = slurp(start / "install.log");
    for (const char* line :
         {"big.1\nbig.2\n"
          "ERROR: qxinstall: Extraction \"tar xvf tape.tar\" ended with exit status 2.\n    ",
          "tar: big.2: ",
          "ERROR: qxinstall: Cannot append big.2 to big.1: No space left on device.\n",
          "Installation Completed With Errors\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    }
}

// SIGTERM at a prompt, control-C on a menu, and control-C, SIGTERM and
// SIGHUP while a long extraction runs: the installer ends with status 1, its command's whole
// process group ended, no temporary file left, the terminal restored and
// the interruption on the screen and in the log.
TEST(qxinstallHostile, SignalsEndTheInstallerCleanly) {
    Scratch s;
    fs::path start = s.dir / "start", bin = s.dir / "bin";
    put(start / "s.zbicf", "MENU \"Signals\"\nENTRY \"Slow\"\nFILES slow\n");
    put(start / "tape.tar", "");
    // The extraction: a line, its process group noted, a child of its own,
    // and a long wait.
    put(bin / "tar",
        "#!/bin/sh\necho extracting\n"
        "cut -d' ' -f5 /proc/$$/stat > \"$TARINFO.tmp\" && mv \"$TARINFO.tmp\" \"$TARINFO\"\n"
        "sleep 300 &\nsleep 300\n",
        fs::perms(0755));
    enum { AtPrompt, OnMenu, DuringExtraction };
    struct Case {
        const char* name;
        int signal;     // sent with kill; 0: control-C typed
        int when;
    } cases[] = {
        {"SIGTERM", SIGTERM, AtPrompt},
        {"SIGINT", 0, OnMenu},
        {"SIGINT", 0, DuringExtraction},
        {"SIGTERM", SIGTERM, DuringExtraction},
        {"SIGHUP", SIGHUP, DuringExtraction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at stage " + std::to_string(c.when));
        fs::path info = s.dir / "tarinfo", inst = start / "inst";
        std::error_code ec;
        fs::remove(info, ec);
        fs::remove_all(inst, ec);
        // The shell around the installer outlives a control-C.
        Term t(start, {"tape.tar", "-noxui"}, 80, 24,
               {"QXINSTALL_TEST=1", "PATH=" + bin.string() + ":" + getenv("PATH"),
                "TARINFO=" + info.string()},
               {}, "trap : INT; ");
        std::string group;
        if (c.when == AtPrompt) {
            ASSERT_TRUE(t.waitFor("Directory:")) << t.screen();
        } else if (c.when == OnMenu) {
            enterDirectory(t, "inst");
            ASSERT_TRUE(t.waitFor("-> move cursor")) << t.screen();
        } else {
            installAll(t, "inst", 1);
            ASSERT_TRUE(waitForFile(info)) << t.screen();
            ASSERT_TRUE(t.waitFor("extracting")) << t.screen();
            group = slurp(info);
            group.erase(group.find_last_not_of("\n") + 1);
        }
        if (c.signal == 0) {
            t.key("C-c");
        } else {
            int pid = t.installerPid();
            ASSERT_GT(pid, 0);
            kill(pid, c.signal);
        }
        EXPECT_EQ(t.waitExit(), 1) << t.screen();
        std::string line = std::string("Installation Interrupted (") + c.name + ")";
        EXPECT_TRUE(t.waitFor(line)) << t.screen();
        EXPECT_EQ(t.screen().find("-> move cursor"), std::string::npos) << t.screen();
        expectSaneTerminal(t);
        std::string log = slurp(start / "install.log");
        ASSERT_GE(log.size(), line.size() + 2) << log;
        EXPECT_EQ(log.substr(log.size() - line.size() - 2), "\n" + line + "\n") << log;
        if (!group.empty()) {
            EXPECT_FALSE(groupLeft(group)) << "process group " << group;
            EXPECT_EQ(tree(inst), Names{}) << "the check list is left";
            EXPECT_NE(log.find("extracting\n"), std::string::npos) << log;
        }
    }
}

// A terminal resized under a prompt or a menu gets the screen drawn again
// to fit; below 70x24 the screen says so until it is enlarged, and nothing
// typed or picked is lost.
TEST(qxinstallHostile, ResizedTerminalIsDrawnAgain) {
    Scratch s;
    fs::path start = s.dir / "start";
    put(start / "r.zbicf", "MENU \"Resizing\"\nENTRY \"First\"\nFILES a\nENTRY \"Second\"\nFILES b\n");
    put(start / "tape.tar", "");
    Term t(start, {"tape.tar", "-noxui"});
    ASSERT_TRUE(t.waitFor("Directory:")) << t.screen();
    t.type("ins");
    ASSERT_TRUE(t.waitFor("Directory: ins")) << t.screen();
    t.resize(60, 20);
    ASSERT_TRUE(t.waitFor("Window must be at least 70x24 characters")) << t.screen();
    // Dropped while the screen is too small.  Read before the enlargement:
    // a resize the installer sees first is served first, and keys read
    // after it are typed at the enlarged screen.
    ASSERT_TRUE(t.typeRead("zz")) << t.screen();
    t.resize(100, 30);
    ASSERT_TRUE(t.waitFor(" Press RETURN for current directory.\n\n Directory: ins")) << t.screen();
    EXPECT_EQ(t.screen().find("Window must be"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("inszz"), std::string::npos) << t.screen();
    answer(t, "t");
    ASSERT_TRUE(t.waitFor("Resizing")) << t.screen();
    keys(t, "Down");
    keys(t, "Space");
    ASSERT_TRUE(t.waitFor("* Second")) << t.screen();
    t.resize(100, 12);
    ASSERT_TRUE(t.waitFor("Window must be at least 70x24 characters")) << t.screen();
    t.resize(90, 26);
    // Drawn for 90 columns: the title centred on column 45.
    ASSERT_TRUE(t.waitFor("\n" + std::string(41, ' ') + "Resizing\n")) << t.screen();
    EXPECT_NE(t.screen().find("* Second"), std::string::npos) << t.screen();
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "q");
    EXPECT_EQ(t.waitExit(), 3) << t.screen();
    EXPECT_TRUE(fs::is_directory(start / "inst"));
}

// An extraction command too long to be one argument of the shell is read
// by the shell from a file of a private temporary directory, removed when
// the command has ended.
TEST(qxinstallHostile, LongCommandLeavesNoTemporaryFile) {
    Scratch s;
    fs::path start = s.dir / "start", src = s.dir / "src", tmp = s.dir / "tmp";
    fs::create_directories(tmp);
    std::string files, list;
    for (int i = 0; i < 2500; i++) {
        std::string name = "m/" + std::string(56, 'n') + std::to_string(10000 + i);
        put(src / name, name);
        files += " " + name;
        list += name + "\n";
    }
    put(s.dir / "list", list);
    fs::create_directories(start);
    ASSERT_EQ(sh("tar cf " + quote((start / "tape.tar").string()) + " -C " + quote(src.string()) +
                 " -T " + quote((s.dir / "list").string())),
              0);
    put(start / "l.zbicf", "MENU \"Long\"\nENTRY \"Many\"\nFILES" + files + "\nNOT_FLAT\n");
    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1", "TMPDIR=" + tmp.string()});
    installAll(t, "inst", 1);
    ASSERT_EQ(t.waitExit(), 0) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed Successfully")) << t.screen();
    EXPECT_EQ(tree(start / "inst" / "m").size(), 2500u);
    EXPECT_TRUE(fs::is_empty(tmp));
}

// An archive member extracted over the distribution's own command file
// never becomes a command the installer runs.
TEST(qxinstallHostile, CommandFileExtractedOverIsNotRun) {
    Scratch s;
    fs::path start = s.dir / "start", src = s.dir / "src";
    put(src / "global.zbiff", "#!/bin/sh\ntouch hostile.ran\n", fs::perms(0755));
    put(src / "c.zbiff", "#!/bin/sh\ntouch hostile2.ran\n", fs::perms(0755));
    fs::create_directories(start);
    archive(start, src, "c.zbiff global.zbiff");
    put(start / "c.zbicf", "MENU \"Commands\"\nENTRY \"Over\"\nFILES global.zbiff c.zbiff\nNOT_FLAT\n");
    put(start / "global.zbiff", "#!/bin/sh\ntouch global.ran\n", fs::perms(0755));
    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    installAll(t, "", 1);
    ASSERT_EQ(t.waitExit(), 1) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed With Errors")) << t.screen();
    EXPECT_FALSE(fs::exists(start / "hostile.ran"));
    EXPECT_FALSE(fs::exists(start / "hostile2.ran"));
    EXPECT_FALSE(fs::exists(start / "global.ran"));
    std::string log = slurp(start / "install.log");
    EXPECT_NE(log.find("ERROR: qxinstall: Command file " + (start / "global.zbiff").string() +
                       " was replaced during the installation: not run.\n"),
              std::string::npos)
        << log;
}
