// Files: byte-exact round trips, files that cannot be read or hold NUL
// bytes, and writes that never lose the file (a write failing part-way, a
// symbolic link, the mode, a directory where no temporary can be made).

#include "vtxTestUtil.h"

#include "vtxBuf.h"
#include "vtxText.h"

#include "qxTestProbe.h"

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Whether two files hold the same bytes, as cmp says.
static bool Same(const std::string& a, const std::string& b) {
    return qxRunCommand({"/usr/bin/cmp", a, b}).status == 0;
}

static std::string RandomText(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s(size, 'x');
    for (char& c : s) {
        int b = byte(gen);
        c = static_cast<char>(b % 37 == 0 ? '\n' : b);
    }
    return s;
}

TEST_F(vtxTest, FilesRoundTripByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t lines;
    };
    const Case cases[] = {
        {"empty", "", 1},
        {"one", "x", 1},
        {"one-nl", "x\n", 2},
        {"two-nl", "a\nb\n", 3},
        {"crlf", "a\r\nb\r\n\r\n", 4},
        {"no-final", "first\n\tsecond\nlast", 3},
        {"high", "\xff\x80\xe9t\xe9\n\x7f", 2},
        {"long", std::string(3 << 20, 'l') + "\n" + std::string(5, 's'), 2},
        {"random", RandomText(1 << 20, 48), 0},
    };
    for (const Case& c : cases) {
        std::string in = File(std::string(c.name) + ".in", c.bytes);
        vtx* e = vtx_BufCreate(in.c_str());
        ASSERT_NE(e, nullptr) << c.name;
        if (c.lines != 0) {
            EXPECT_EQ(e->line_count, c.lines) << c.name;
        }
        EXPECT_STREQ(e->file_name, in.c_str());
        std::string out = (dir / (std::string(c.name) + ".out")).string();
        EXPECT_EQ(vtx_FileWrite(e, out.c_str()), 1) << c.name;
        EXPECT_TRUE(Same(in, out)) << c.name;
        vtxDestroy(e);
    }
    EXPECT_EQ(Reported(), "");
}

TEST_F(vtxTest, UnreadableFilesLeaveTheEditorAsItWas) {
    // A missing file gives one empty line under its name.
    vtx* e = vtx_BufCreate((dir / "missing").c_str());
    ASSERT_NE(e, nullptr);
    editors.push_back(e);
    EXPECT_EQ(Text(e), "");
    EXPECT_EQ(e->line_count, 1u);
    // A directory cannot be read: refused and reported.
    EXPECT_EQ(vtx_BufCreate(dir.c_str()), nullptr);
    std::string shown = Reported();
    EXPECT_NE(shown.find("vtx: Error 1016: Cannot read " + dir.string() +
                         "; the editor keeps its text.\nIs a directory"),
              std::string::npos) << shown;
    // Neither a named pipe nor an endless device is waited for.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(vtx_BufCreate((dir / "fifo").c_str()), nullptr);
    EXPECT_EQ(vtx_BufCreate("/dev/zero"), nullptr);
    EXPECT_NE(Reported().find("It is not a regular file."), std::string::npos);
    // A file there that cannot be opened is not taken for a new one.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_EQ(vtx_BufCreate((dir / "loop-a").c_str()), nullptr);
    EXPECT_NE(Reported().find("1016"), std::string::npos);
    // A name too long to keep.
    std::string longName(300, 'n');
    EXPECT_EQ(vtx_FileRead(e, longName.c_str()), 0);
    EXPECT_NE(Reported().find("1016"), std::string::npos);
    // A read-only editor reads nothing.
    e->flags |= vtxFlagReadOnly;
    EXPECT_EQ(vtx_FileRead(e, nullptr), 0);
    EXPECT_NE(Reported().find("1031"), std::string::npos);
}

TEST_F(vtxTest, AFileWithNulBytesIsOnlyViewed) {
    std::string bytes("ab\0cd\nnext\n", 11);
    std::string path = File("nul", bytes);
    vtx* e = vtx_BufCreate(path.c_str());
    ASSERT_NE(e, nullptr);
    editors.push_back(e);
    EXPECT_TRUE(e->flags & vtxFlagReadOnly);
    EXPECT_NE(Reported().find("1015"), std::string::npos);
    EXPECT_EQ(Text(e), "ab\nnext\n");
    EXPECT_EQ(vtx_CmdWriteit(e, path.c_str()), 0);
    EXPECT_NE(Reported().find("1013"), std::string::npos);
    EXPECT_EQ(Slurp(path), bytes);
}

TEST_F(vtxTest, WriteCommandsKeepNameAndStateOnFailure) {
    std::string path = File("doc", "one\n");
    vtx* e = vtx_BufCreate(path.c_str());
    ASSERT_NE(e, nullptr);
    editors.push_back(e);
    // Not modified: nothing is written.
    fs::remove(path);
    EXPECT_EQ(vtx_CmdWritebuf(e), 0);
    EXPECT_NE(Reported().find("1011"), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
    // Modified: written, and no longer modified.
    vtx_TextInschar(e, e->first_line, '1', 0, 3);
    EXPECT_EQ(vtx_CmdWritebuf(e), 0);
    EXPECT_NE(Reported().find("1012"), std::string::npos);
    EXPECT_EQ(Slurp(path), "one1\n");
    EXPECT_EQ(e->modified, 0u);
    // A name of 256 characters is refused; so is a directory that is not there.
    vtx_TextInschar(e, e->first_line, '2', 0, 4);
    EXPECT_EQ(vtx_CmdWriteit(e, std::string(256, 'n').c_str()), 0);
    EXPECT_EQ(vtx_CmdWriteit(e, (dir / "none" / "doc").c_str()), 0);
    std::string shown = Reported();
    EXPECT_NE(shown.find("1013"), std::string::npos);
    EXPECT_STREQ(e->file_name, path.c_str());
    EXPECT_EQ(e->modified, 1u);
    // Another name becomes the editor's file; read only no longer.
    e->flags |= vtxFlagReadOnly;
    std::string other = (dir / "other").string();
    EXPECT_EQ(vtx_CmdWriteit(e, other.c_str()), 1);
    EXPECT_STREQ(e->file_name, other.c_str());
    EXPECT_FALSE(e->flags & vtxFlagReadOnly);
    EXPECT_EQ(Slurp(other), "one12\n");
}

TEST_F(vtxTest, AWriteFailingPartWayLeavesTheOldFile) {
    std::string path = File("kept", "the old text\n");
    vtx* e = Make(RandomText(1 << 20, 7));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit limit = {64 << 10, 64 << 10};
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        int written = vtx_FileWrite(e, path.c_str());
        _exit(written == 0 && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Slurp(path), "the old text\n");
    long files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    EXPECT_EQ(files, 2);                          // the editor's file and "kept": no temporary
}

TEST_F(vtxTest, WritesFollowLinksAndKeepModeAndOwner) {
    std::string real = File("real", "old\n");
    chmod(real.c_str(), 0640);
    fs::create_symlink("real", dir / "link");
    vtx* e = Make("new\ntext");
    std::string link = (dir / "link").string();
    EXPECT_EQ(vtx_FileWrite(e, link.c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(real), "new\ntext");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Written by root, another user's file stays that user's.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(real.c_str(), 4321, 4322), 0);
        EXPECT_EQ(vtx_FileWrite(e, real.c_str()), 1);
        ASSERT_EQ(stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    // A link to a file not there yet makes the file.
    fs::create_symlink("later", dir / "dangling");
    EXPECT_EQ(vtx_FileWrite(e, (dir / "dangling").c_str()), 1);
    EXPECT_EQ(Slurp((dir / "later").string()), "new\ntext");
}

TEST_F(vtxTest, AFileIsWrittenInPlaceWhenNoTemporaryCanBeMade) {
    // Beside a file of 250 characters no longer temporary name is allowed.
    std::string path = File(std::string(250, 'w'), "old\n");
    vtx* e = Make("in place");
    EXPECT_EQ(vtx_FileWrite(e, path.c_str()), 1);
    EXPECT_EQ(Slurp(path), "in place");
    chmod(path.c_str(), 0444);
    if (geteuid() != 0) {
        EXPECT_EQ(vtx_FileWrite(e, path.c_str()), 0);
    }
}
