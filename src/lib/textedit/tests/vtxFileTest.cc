// Files: byte-exact round trips, files that cannot be read or hold NUL
// bytes, and writes that never lose the file (a write failing part-way, a
// symbolic link, the mode, a directory where no temporary can be made, a
// full disk).

#include "vtxTestUtil.h"

#include "vtxBuf.h"
#include "vtxPub.h"
#include "vtxText.h"

#include "qxTestProbe.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sched.h>
#include <sys/mount.h>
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
        // Large enough for the reader to grow the heap in big steps.
        {"large", RandomText(9 << 20, 7), 0},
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

// Whether a check holds in a child process that may write no file past
// 64 KB.
static bool UnderSizeLimit(const std::function<bool()>& check) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        struct rlimit limit = {64 << 10, 64 << 10};
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(vtxTest, AWriteFailingPartWayLeavesTheOldFile) {
    std::string path = File("kept", "the old text\n");
    vtx* e = Make(RandomText(1 << 20, 7));
    EXPECT_TRUE(UnderSizeLimit([&] { return vtx_FileWrite(e, path.c_str()) == 0 && errno == EFBIG; }));
    EXPECT_EQ(Slurp(path), "the old text\n");
    long files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    EXPECT_EQ(files, 2);                          // the editor's file and "kept": no temporary
}

TEST_F(vtxTest, AWriteInPlaceFailingPartWayIsNotCalledUnchanged) {
    // No temporary name fits beside this file: it is written in place,
    // and a size limit stops the write after the first 64 KB.
    std::string name(250, 'p');
    std::string path = File(name, "the old text\n");
    vtx* e = Make(RandomText(1 << 20, 9));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(UnderSizeLimit([&] {
        if (chdir(dir.c_str()) != 0) return false;
        (void)Reported();
        int written = vtx_CmdWriteit(e, name.c_str());
        std::string shown = Reported();
        return written == 0 && shown.find("Error 1680") != std::string::npos &&
               shown.find("1013") == std::string::npos;
    }));
    EXPECT_EQ(Slurp(path), Text(e).substr(0, 64 << 10));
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

/*
 * On a small file system of its own (a tmpfs in a mount namespace of a
 * child process), with its blocks, its inodes or both used up, a write
 * leaves the file byte-equal to before (1013) or to the new text, and no
 * temporary behind.  Skipped where the system refuses the mount.
 */
namespace {
struct FullDiskCase {
    const char* name;
    bool blocksFull;
    bool inodesFull;
    bool longName;       // no temporary name fits: written in place (the
                         // writer itself called, no editor taking the name)
    long typed;          // characters typed at the start; negative: deleted
    bool written;
};

// Enters a mount namespace of its own and mounts a tmpfs on dir; a
// reason on failure.
std::string MountTmpfs(const std::string& dir) {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    int flags = CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER);
    if (unshare(flags) != 0) return std::string("unshare: ") + strerror(errno);
    if (uid != 0) {
        auto put = [](const char* file, const std::string& text) {
            FILE* f = fopen(file, "w");
            bool ok = f != nullptr && fputs(text.c_str(), f) >= 0;
            if (f != nullptr && fclose(f) != 0) ok = false;
            return ok;
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return "the user namespace's id maps cannot be written";
        }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("making mounts private: ") + strerror(errno);
    }
    if (mount("vtxtest", dir.c_str(), "tmpfs", 0, "size=1m,nr_inodes=64,mode=0755") != 0) {
        return std::string("mounting a tmpfs: ") + strerror(errno);
    }
    return "";
}

// Uses up the file system's blocks or inodes; false when it could not.
bool UseUp(const std::string& dir, bool blocks, bool inodes) {
    if (blocks) {
        int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return false;
        std::string chunk(4096, 'f');
        while (write(fd, chunk.data(), chunk.size()) > 0) {
        }
        // A partly written last page still leaves room for small writes.
        while (write(fd, "f", 1) > 0) {
        }
        close(fd);
    }
    if (inodes) {
        for (int i = 0;; i++) {
            int fd = open((dir + "/empty" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0) return errno == ENOSPC;
            close(fd);
        }
    }
    return true;
}
}  // namespace

TEST_F(vtxTest, AFullDiskNeverCutsTheFile) {
    const FullDiskCase cases[] = {
        {"blocks", true, false, false, 1, false},
        {"inodes", false, true, false, 1, false},
        {"both", true, true, false, 1, false},
        {"both, 8192 typed", true, true, false, 8192, false},
        {"in place, blocks", true, false, true, 1, false},
        {"in place, both", true, true, true, 8192, false},
        {"in place, shorter", true, true, true, -10, true},
    };
    std::string mnt = (dir / "mnt").string();
    fs::create_directory(mnt);
    // 614,400 bytes in lines of 60 characters and a newline, the last cut.
    std::string old;
    for (int i = 0; old.size() < 614400; i++) old += std::string(60, static_cast<char>('a' + i % 26)) + "\n";
    old.resize(614400);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        std::string why = MountTmpfs(mnt);
        if (!why.empty()) {
            out = "SKIP " + why;
        }
        for (const FullDiskCase& c : cases) {
            if (!why.empty()) break;
            std::string path = mnt + "/" + (c.longName ? std::string(250, 'd') : std::string("doc.txt"));
            std::ofstream(path, std::ios::binary) << old;
            // No editor takes a name that long: its text comes from a copy.
            vtx* e = vtx_BufCreate(c.longName ? File("copy", old).c_str() : path.c_str());
            if (e == nullptr || !UseUp(mnt, c.blocksFull, c.inodesFull)) {
                out += std::string(c.name) + ": no set-up\n";
                break;
            }
            for (long i = 0; i < c.typed; i++) vtx_TextInschar(e, e->first_line, 'x', 0, 0);
            if (c.typed < 0) vtx_TextDelete(e, e->first_line, 0, -c.typed - 1);
            std::string now = Text(e);
            (void)Reported();
            int written = c.longName ? vtx_FileWrite(e, path.c_str()) : vtx_CmdWriteit(e, path.c_str());
            std::string shown = c.longName ? "Error 1013" : Reported();
            std::string after = Slurp(path);
            if (written != (c.written ? 1 : 0))
                out += std::string(c.name) + ": result " + std::to_string(written) + "\n";
            if (after != (c.written ? now : old)) {
                out += std::string(c.name) + ": the file holds " + std::to_string(after.size()) + " bytes\n";
            }
            if (!c.written && shown.find("Error 1013") == std::string::npos) {
                out += std::string(c.name) + ": reported " + shown + "\n";
            }
            for (const auto& entry : fs::directory_iterator(mnt)) {
                if (entry.path().filename().string()[0] == '.') out += std::string(c.name) + ": temporary left\n";
            }
            vtxDestroy(e);
            for (const auto& entry : fs::directory_iterator(mnt)) fs::remove(entry.path());
        }
        umount(mnt.c_str());
        ssize_t ignored = write(fds[1], out.data(), out.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (out.rfind("SKIP ", 0) == 0) GTEST_SKIP() << "no tmpfs of our own: " << out.substr(5);
    EXPECT_EQ(out, "");
}

TEST_F(vtxTest, InsertFileTakesOnlyRegularFiles) {
    vtx* e = Make("before");
    ASSERT_NE(e, nullptr);
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string locked = File("locked", "secret\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    // A file that cannot be opened is 1013; one that opens but is no
    // regular file (it would block, never end or hold no text) is 1016.
    struct Case {
        std::string path;
        int message;
    };
    for (const Case& c : {Case{(dir / "missing").string(), 1013},
                          Case{(dir / "missing" / "below").string(), 1013},
                          Case{locked, 1013},
                          Case{dir.string(), 1016},
                          Case{fifo, 1016},
                          Case{"/dev/zero", 1016},
                          Case{"/dev/urandom", 1016}}) {
        if (c.path == locked && geteuid() == 0) continue;  // root reads it anyway
        vtxInsertFile(e, c.path.c_str());
        EXPECT_EQ(Text(e), "before") << c.path;
        std::string shown = Reported();
        std::string want = "Error " + std::to_string(c.message) + ": Cannot read ";
        EXPECT_NE(shown.find(want + (c.message == 1013 ? "or write " : "") + c.path),
                  std::string::npos) << c.path << ": " << shown;
    }
    // A regular file goes in at the cursor, its NUL bytes dropped.
    vtxInsertFile(e, File("part", std::string("in\0\nto", 6)).c_str());
    EXPECT_EQ(Text(e), "in\ntobefore");
    EXPECT_EQ(Reported(), "");
}
