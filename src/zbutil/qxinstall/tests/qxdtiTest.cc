// The installation chain's parts: grouping files by volume, the file names
// of a volume, and the check, move and append steps on a real directory.

#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxdti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

typedef std::vector<std::string> Names;

// Records the tests make live as long as the chain's own: until the end.
std::vector<void*>* keptRecords = new std::vector<void*>;

qxDlistList* list(const Names& names) {
    qxDlistList* l = qxDlistCreate();
    for (const auto& n : names) qxDlistAddTail(l, qxStrCpy(n.c_str()));
    return l;
}

Names strings(qxDlistList* l) {
    Names out;
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        out.push_back(static_cast<const char*>(c->element));
    }
    return out;
}

IcfEntry* plainEntry(const char* path, const Names& flat, const Names& notFlat) {
    IcfEntry* e = new IcfEntry();
    e->name = qxStrCpy("e");
    e->path = qxStrCpy(path);
    e->plain = 1;
    e->flatFiles = list(flat);
    e->notFlatFiles = list(notFlat);
    keptRecords->push_back(e);
    return e;
}

// Groups the entries as an installation does.
void group(const std::vector<IcfEntry*>& entries) {
    InstallFiles = qxDlistCreate();
    SymTab = qxSymCreate(1011, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    for (IcfEntry* e : entries) qxdtiGroup(e);
    qxSymDestroy(SymTab, nullptr);
    SymTab = nullptr;
}

InstallVolume* volume(int i) {
    int k = 0;
    for (qxDlistCell* c = InstallFiles->head.next; c != &InstallFiles->tail; c = c->next, k++) {
        if (k == i) return static_cast<InstallVolume*>(c->element);
    }
    return nullptr;
}

}  // namespace

TEST(qxdtiGroup, OneNamePerVolumeInPickingOrder) {
    group({plainEntry("/d/b.zbicf", {"x", "pre:y"}, {"n/"}),
           plainEntry("/d/a.zbicf", {"x"}, {}),
           plainEntry("/d/B.ZBICF", {"x", "z"}, {"y"})});
    ASSERT_EQ(qxDlistSize(InstallFiles), 2);
    InstallVolume* b = volume(0);
    EXPECT_STREQ(b->volume, "/d/b.zbicf");
    EXPECT_EQ(strings(b->files), (Names{"n/", "x", "y", "z"}));
    EXPECT_EQ(strings(b->moveList), (Names{"x", "y", "z"}));
    EXPECT_TRUE(strings(b->appendList).empty());
    EXPECT_STREQ(volume(1)->volume, "/d/a.zbicf");
    EXPECT_EQ(strings(volume(1)->files), (Names{"x"}));
}

TEST(qxdtiGroup, JoinedFilesMakeGroups) {
    group({plainEntry("/d/v.zbicf", {"d/big.1+d/big.2+v:d/big.3", "o.1+o.2"},
                      {"n/j.1+n/j.2", "k+"})});
    InstallVolume* v = volume(0);
    EXPECT_EQ(strings(v->files),
              (Names{"n/j.1", "n/j.2", "k", "d/big.1", "d/big.2", "d/big.3", "o.1", "o.2"}));
    EXPECT_EQ(strings(v->moveList), (Names{"d/big.1", "d/big.2", "d/big.3", "o.1", "o.2"}));
    // Flat pieces are joined where the move step puts them.
    EXPECT_EQ(strings(v->appendList), (Names{"n/j.1", "n/j.2", "#", "k", "#", "big.1", "big.2",
                                             "big.3", "#", "o.1", "o.2", "#"}));
}

TEST(generateFilename, ExtensionAndStrip) {
    Cdrom = 0;
    struct Case {
        const char* path;
        const char* ext;
        int strip;
        const char* want;
    } cases[] = {
        {"/dist/tape1.zbicf", "zbiff", 0, "/dist/tape1.zbiff"},
        {"/dist/tape1.zbicf", "tar", 1, "tape1.tar"},
        {"/dist/TAPE1.ZBICF", "chk", 1, "TAPE1.chk"},
        {"/my.zbicf.files/zbicf/vol.zbicf", "zbiff", 0, "/my.zbicf.files/zbicf/vol.zbiff"},
        {"/dist/plain", "tar", 1, "plain.tar"},
    };
    for (const Case& c : cases) {
        char* name = generateFilename(c.path, c.ext, c.strip, 0);
        EXPECT_STREQ(name, c.want) << c.path;
        qxStrFree(name);
    }
}

// A scratch directory that is the current one while a test runs.
class StepTest : public testing::Test {
protected:
    fs::path dir, cwd;

    // An installation in the window interface of the entry whose files are
    // names, from "tape.tar" into "inst", the window's part recorded.
    void windowInstallation(const Names& names);
    void endWindowInstallation();

    void SetUp() override {
        char tmpl[] = "/tmp/qxdtiTestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        cwd = fs::current_path();
        fs::current_path(dir);
        InstallErrors = 0;
        LogFile = nullptr;
    }
    void TearDown() override {
        fs::current_path(cwd);
        fs::remove_all(dir);
        Cdrom = 0;
    }
    static void make(const std::string& path, const std::string& text = "x") {
        fs::path p(path);
        if (p.has_parent_path()) fs::create_directories(p.parent_path());
        std::ofstream(path) << text;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static InstallVolume* vol(const Names& moves, const Names& appends) {
        InstallVolume* v = new InstallVolume();
        v->moveList = list(moves);
        v->appendList = list(appends);
        keptRecords->push_back(v);
        return v;
    }
};

TEST_F(StepTest, CheckReportsMissingMembersAndDeletesTheList) {
    make("present");
    fs::create_directory("tree");
    make("vol.chk", "present\ntree/\nmissing\n/present\n../escape\n");
    InstallVolume* v = vol({}, {});
    v->checkFile = qxStrCpy("vol.chk");
    testing::internal::CaptureStdout();
    qxdtiCheck(v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "NOTE: missing not found on tape.\nNOTE: ../escape not found on tape.\n");
    EXPECT_EQ(InstallErrors, 2);
    EXPECT_FALSE(fs::exists("vol.chk"));
}

TEST_F(StepTest, MoveFlatensFilesAndTreesAndRemovesEmptiedDirectories) {
    make("d/x/f", "f");
    make("keep/y/g", "g");
    make("keep/other");
    make("tree/a", "a");
    make("tree/sub/b", "b");
    make("tree/sub/deeper/c", "c");
    make("top", "top");
    // A sibling of the installation directory, made afresh for this run.
    char outsideTmpl[] = "/tmp/qxdtiOutsideXXXXXX";
    ASSERT_NE(mkdtemp(outsideTmpl), nullptr);
    fs::path outside = outsideTmpl;
    std::string escaping = "../" + outside.filename().string() + "/o";
    make(escaping);
    qxdtiMove(vol({"d/x/f", "keep/y/g", "tree/", "top", "absent", "/top", escaping}, {}));
    EXPECT_EQ(read("f"), "f");
    EXPECT_FALSE(fs::exists("d"));
    EXPECT_EQ(read("g"), "g");
    EXPECT_FALSE(fs::exists("keep/y"));
    EXPECT_TRUE(fs::exists("keep/other"));
    EXPECT_EQ(read("a") + read("b") + read("c"), "abc");
    EXPECT_FALSE(fs::exists("tree"));
    EXPECT_EQ(read("top"), "top");
    EXPECT_TRUE(fs::exists(outside / "o"));
    EXPECT_FALSE(fs::exists("o"));
    fs::remove_all(outside);
}

TEST_F(StepTest, AppendJoinsEachGroupAndReportsMissingFiles) {
    make("big.1", "1");
    make("big.2", "2");
    make("big.3", "3");
    make("n/j.1", "a");
    make("n/j.2", "b");
    make("lonely.2", "z");
    InstallVolume* v = vol({}, {"big.1", "big.2", "big.3", "#", "n/j.1", "n/j.2", "#", "#",
                                "nothere", "lonely.2", "#", "n/j.1", "gone", "#"});
    testing::internal::CaptureStdout();
    qxdtiAppend(v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  Appending big.2 to big.1\n"
              "  Appending big.3 to big.1\n"
              "  Appending n/j.2 to n/j.1\n"
              "  File does not exist - nothere\n"
              "  File does not exist - gone\n");
    EXPECT_EQ(read("big.1"), "123");
    EXPECT_EQ(read("big.2"), "2");
    EXPECT_EQ(read("n/j.1"), "ab");
    EXPECT_EQ(InstallErrors, 2);
    EXPECT_TRUE(strings(v->appendList).empty());
}

TEST_F(StepTest, CdromArchiveLookup) {
    Cdrom = 1;
    o_cdrom_path = qxStrCpy(dir.c_str());
    make("tape1.tar");
    make("TAPE2.TAR");
    make("TAPE3.TAR;1");
    std::string d = dir.string();
    struct Case {
        const char* volume;
        std::string want;
    } cases[] = {
        {"/x/tape1.zbicf", d + "/tape1.tar"},
        {"/x/tape2.zbicf", d + "/TAPE2.TAR"},
        {"/x/tape3.zbicf", d + "/TAPE3.TAR\\;1"},
    };
    for (const Case& c : cases) {
        char* name = generateFilename(c.volume, "tar", 1, 1);
        EXPECT_EQ(c.want, name);
        qxStrFree(name);
    }
    qxStrFree(o_cdrom_path);
    o_cdrom_path = nullptr;
}

TEST(qxdtiQuote, EveryWordLiteral) {
    std::string out;
    for (const char* w : {"plain", "it's", "$(x) `y` *;&|<>\"\\"}) {
        out += ' ';
        qxdtiQuote(out, w);
    }
    EXPECT_EQ(out, " 'plain' 'it'\\''s' '$(x) `y` *;&|<>\"\\'");
}

// Typed paths of any bytes reach the window interface's shell, csh,
// literally: each word quoted, then made fit for csh, comes back out of
// "/bin/csh -fc" as it went in.
TEST(qxdtiQuote, CshReadsEveryWordLiterally) {
    if (access("/bin/csh", X_OK) != 0) GTEST_SKIP() << "no /bin/csh";
    const std::vector<std::string> words = {
        "plain", "with blank", "it's", "\"double\"", "*", "a;b", "$(id)", "`id`", "$HOME",
        "!", "a!b", "!!", "line\nbreak", "back\\slash", "~user", "{a,b}", "[x]", "tab\there"};
    std::string command = "printf '%s|'";
    for (const std::string& w : words) {
        command += ' ';
        qxdtiQuote(command, w.c_str());
    }
    std::string csh;
    qxdtiQuote(csh, qxdtiCsh(command).c_str());
    FILE* p = popen(("/bin/csh -fc " + csh).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    std::string want;
    for (const std::string& w : words) want += w + "|";
    EXPECT_EQ(out, want);
}

// A directory beside the installation directory, made afresh per run, with
// a file whose content is its name: what no step may change.
class OutsideTest : public StepTest {
protected:
    fs::path outside;

    void SetUp() override {
        StepTest::SetUp();
        char tmpl[] = "/tmp/qxdtiDecoyXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        outside = tmpl;
        make((outside / "victim").string(), "victim");
        make((outside / "sub/deep").string(), "deep");
    }
    void TearDown() override {
        fs::remove_all(outside);
        StepTest::TearDown();
    }
    // The outside tree, each file with its content.
    std::vector<std::string> outsideState() {
        std::vector<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(outside)) {
            out.push_back(fs::relative(e.path(), outside).string() + "=" +
                          (e.is_regular_file() ? read(e.path().string()) : "dir"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string run(void (*step)(InstallVolume*), InstallVolume* v) {
        testing::internal::CaptureStdout();
        step(v);
        return testing::internal::GetCapturedStdout();
    }
};

// Links from the media are moved as links and never walked; what lies
// behind a link outside is refused, with its reason.
TEST_F(OutsideTest, MoveNeverFollowsLinks) {
    std::vector<std::string> before = outsideState();
    make("fd/ok", "ok");
    fs::create_directory_symlink("../" + outside.filename().string(), "fd/up");
    fs::create_directory_symlink(outside, "fd/abs");
    fs::create_directory_symlink(outside, "nl");                // a not-flat "directory"
    fs::create_symlink(outside / "victim", "lnfile");
    std::string out = run(qxdtiMove, vol({"fd/", "nl/victim", "nl/sub/", "lnfile"}, {}));
    EXPECT_EQ(out,
              "ERROR: qxinstall: nl/victim lies outside the installation directory: not moved.\n"
              "ERROR: qxinstall: nl/sub lies outside the installation directory: not moved.\n");
    EXPECT_EQ(InstallErrors, 2);
    EXPECT_EQ(outsideState(), before);
    EXPECT_EQ(read("ok"), "ok");
    EXPECT_TRUE(fs::is_symlink("up"));
    EXPECT_TRUE(fs::is_symlink("abs"));
    EXPECT_EQ(fs::read_symlink("abs"), outside);
    EXPECT_TRUE(fs::is_symlink("lnfile"));
    EXPECT_FALSE(fs::exists("fd"));
    EXPECT_TRUE(fs::is_symlink("nl"));
}

// A later flat file of a name replaces the earlier one and says so; a
// move that fails is a failure with its reason.
TEST_F(StepTest, MoveReportsReplacementsAndFailures) {
    make("a/f", "first");
    make("b/f", "second");
    make("sub/keep", "k");
    make("d/sub", "a file where a directory stands");
    std::string out;
    testing::internal::CaptureStdout();
    qxdtiMove(vol({"a/f", "b/f", "d/sub"}, {}));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "NOTE: b/f replaces f (moved from a/f).\n"
                   "ERROR: qxinstall: Cannot move d/sub to sub: Is a directory.\n");
    EXPECT_EQ(read("f"), "second");
    EXPECT_EQ(read("sub/keep"), "k");
    EXPECT_EQ(read("d/sub"), "a file where a directory stands");
    EXPECT_EQ(InstallErrors, 1);
}

// A join neither writes through a link nor reads through one.
TEST_F(OutsideTest, AppendRefusesLinks) {
    std::vector<std::string> before = outsideState();
    fs::create_symlink(outside / "victim", "target.1");
    make("target.2", "evil");
    make("good.1", "a");
    fs::create_symlink(outside / "victim", "good.2");
    fs::create_directory("dir.1");
    make("dir.2", "d");
    std::string out = run(qxdtiAppend, vol({}, {"target.1", "target.2", "#", "good.1", "good.2",
                                                "#", "dir.1", "dir.2", "#"}));
    EXPECT_EQ(out, "ERROR: qxinstall: target.1 is not a regular file: not joined.\n"
                   "ERROR: qxinstall: good.2 is not a regular file: not joined.\n"
                   "ERROR: qxinstall: dir.1 is not a regular file: not joined.\n");
    EXPECT_EQ(InstallErrors, 3);
    EXPECT_EQ(outsideState(), before);
    EXPECT_EQ(read("good.1"), "a");
}

// A log that cannot be written is reported once, on the screen, and is a
// failure; what is shown is shown whole, zero bytes and all.
TEST_F(StepTest, LogWriteFailureIsReportedOnce) {
    LogFile = fopen("/dev/full", "w");
    ASSERT_NE(LogFile, nullptr);
    testing::internal::CaptureStdout();
    printMessage(qxStrCpy("one\n"));
    printMessage(qxStrCpy("two\n"));
    std::string out = testing::internal::GetCapturedStdout();
    fclose(LogFile);
    LogFile = nullptr;
    EXPECT_EQ(out, "one\nERROR: qxinstall: Cannot write install.log: No space left on device.\ntwo\n");
    EXPECT_EQ(InstallErrors, 1);
    // A log is never opened through a link, nor is a FIFO taken for one.
    fs::create_symlink("/dev/full", "install.log");
    EXPECT_EQ(qxdtiOpenLog("install.log"), nullptr);
    ASSERT_EQ(mkfifo("fifo.log", 0644), 0);
    EXPECT_EQ(qxdtiOpenLog("fifo.log"), nullptr);
    make("old.log", "old text");
    FILE* log = qxdtiOpenLog("old.log");
    ASSERT_NE(log, nullptr);
    fclose(log);
    EXPECT_EQ(read("old.log"), "");
}

namespace {

// The window interface's part, recorded: what the chain asks of it.
std::vector<std::string>* windowEvents = new std::vector<std::string>;

void recordBusy(int on) {
    windowEvents->push_back(on ? "busy on" : "busy off");
}

int recordStart(const char* command, std::string&) {
    windowEvents->push_back(std::string("start ") + command);
    return 0x7ffffff0;   // no such process: nothing is ever sent to it
}

const qxdtiWindowOps recordedOps = {recordBusy, recordStart};

}  // namespace

void StepTest::windowInstallation(const Names& names) {
    setenv("QXINSTALL_TEST", "1", 1);
    snprintf(ExePath, sizeof ExePath, "%s/", dir.c_str());
    make("tape.tar", "");
    fs::create_directory("inst");
    o_drive = qxStrCpy("tape.tar");
    o_rootpath = qxStrCpy((dir / "inst").c_str());
    LogFile = qxdtiOpenLog("install.log");
    SelectedEntries = qxDlistCreate();
    qxDlistAddTail(SelectedEntries, plainEntry((dir / "v.zbicf").c_str(), {}, names));
    windowEvents->clear();
    qxdtiWindowV = &recordedOps;
}

void StepTest::endWindowInstallation() {
    if (LogFile != nullptr) fclose(LogFile);
    LogFile = nullptr;
    qxdtiWindowV = nullptr;
    unsetenv("QXINSTALL_TEST");
}

// In the window interface the chain starts a command and returns; the
// command's output, error output and end come later.  Install and Clear
// are disabled before the first command and enabled after the last, and
// the outcome line follows; a failing command is reported with the end
// of its error output, and the chain goes on.
TEST_F(StepTest, WindowChainWaitsForEachCommandsEnd) {
    windowInstallation({"a!b"});
    disktape(nullptr, nullptr);
    ASSERT_EQ(windowEvents->size(), 2u);
    EXPECT_EQ((*windowEvents)[0], "busy on");
    // One program with its arguments, led by setsid, quoted for csh.
    const std::string& start = (*windowEvents)[1];
    EXPECT_EQ(start.find("start exec '"), 0u) << start;
    EXPECT_NE(start.find("setsid' '"), std::string::npos) << start;
    EXPECT_NE(start.find(" xvf '" + dir.string() + "/tape.tar' -- 'a\\!b'"), std::string::npos)
        << start;
    EXPECT_TRUE(qxdtiRunning());

    qxdtiOutput("a!b\n");
    qxdtiErrorOutput("tar: one\ntar: tw");
    qxdtiErrorOutput("o\n");
    qxdtiEnded(2, 0);
    // No command file: the chain has ended.
    ASSERT_EQ(windowEvents->size(), 3u);
    EXPECT_EQ((*windowEvents)[2], "busy off");
    EXPECT_FALSE(qxdtiRunning());
    endWindowInstallation();
    EXPECT_EQ(read((dir / "install.log").string()),
              "\nExtracting files from tape.tar\n\n"
              "a!b\n"
              "ERROR: qxinstall: Extraction \"tar xvf tape.tar\" ended with exit status 2.\n"
              "    tar: one\n    tar: two\n"
              "NOTE: a!b not found on tape.\n"
              "Installation Completed With Errors\n");
}

// The window interface installs again and again in one process: a run
// frees what the last one made and closes the files it kept open.
TEST_F(StepTest, AWindowInstallsAgainWithoutKeepingTheLastRun) {
    make("global.zbiff", "#!/bin/sh\n");
    windowInstallation({"a", "b"});
    auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    std::vector<long> open;
    for (int run = 0; run < 3; run++) {
        windowEvents->clear();
        fs::current_path(dir);
        disktape(nullptr, nullptr);
        qxdtiEnded(0, 0);   // the extraction
        ASSERT_TRUE(qxdtiRunning()) << "run " << run;
        qxdtiEnded(0, 0);   // global.zbiff
        ASSERT_FALSE(qxdtiRunning()) << "run " << run;
        EXPECT_EQ(windowEvents->back(), "busy off");
        open.push_back(openFiles());
    }
    EXPECT_EQ(open[1], open[0]);
    EXPECT_EQ(open[2], open[0]);
    endWindowInstallation();
}
