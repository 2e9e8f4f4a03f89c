// Named-pipe end points: file names, address records, records over real
// FIFOs.

#include "vipcChan.h"
#include "vipcErr.h"
#include "vipcFifo.h"
#include "vipcTestErr.h"

#include "qxMem.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(vipcFifo, FullPathCases) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    std::string parent = here.substr(0, here.rfind('/'));
    std::string dflt = "/tmp/fifo" + std::to_string(getpid());
    struct {
        const char* name;
        int inTmp;
        std::string path;
    } cases[] = {
        {"pipe", 1, "/tmp/pipe"},
        {"pipe", 0, here + "/pipe"},
        {".x", 1, "/tmp/.x"},
        {".x", 0, here + "/.x"},
        {"", 1, dflt},
        {nullptr, 0, dflt},
        {"dir/", 1, dflt},
        {"/", 0, dflt},
        {".", 1, dflt},
        {"..", 1, dflt},
        {"..x", 0, dflt},
        {"/var/run/p", 1, "/var/run/p"},
        {"./p", 1, here + "/p"},
        {"../p", 1, parent + "/p"},
    };
    // A plain name goes under /tmp when inTmp is 1 and under the working directory otherwise.
    // Absolute names are kept, and "./" and "../" resolve against the working directory whatever
    // inTmp is. Empty, null, "/", ".", "..", "..x" and names ending in "/" fall back to
    // /tmp/fifo<pid>.
    for (const auto& c : cases) {
        EXPECT_EQ(vipcFifoFullPath(c.name, c.inTmp), c.path)
            << (c.name ? c.name : "(null)") << " " << c.inTmp;
    }
    // A name longer than the buffer is cut, not overrun.
    std::string longName = "/" + std::string(3 * PATH_MAX, 'n');
    // The result is cut to 2 * PATH_MAX - 1 characters, leaving room for the terminator.
    EXPECT_EQ(std::string(vipcFifoFullPath(longName.c_str(), 1)).size(), size_t(2 * PATH_MAX - 1));
}

TEST(vipcFifo, AddressRecords) {
    char* a = vipcFifoAddrCreate("/tmp/x");
    char* c = vipcFifoAddrCopy(a);
    EXPECT_STREQ(c, "/tmp/x");
    std::string dump;
    vipcFifoAddrOutput(c, [](qxWord d, const char* line) { *reinterpret_cast<std::string*>(d) += line; },
                       qxWord(&dump));
    EXPECT_EQ(dump, "Ipc Fifo Address:           /tmp/x\n");
    // A 256-character name is refused, so creation returns null.
    EXPECT_EQ(vipcFifoAddrCreate(std::string(256, 'p').c_str()), nullptr);
    vipcFifoAddrDestroy(a);
    vipcFifoAddrDestroy(c);
}

namespace {

// A directory of its own for each test, removed with what is in it.
struct TempDir {
    std::string path;
    // mkdtemp gives each test its own directory under TMPDIR, or under /tmp when TMPDIR is unset.
    // The destructor removes the directory with everything left in it.
    TempDir() {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr ? base : "/tmp") + "/vipcfifoXXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const char* name) const { return path + "/" + name; }
};

// Closed channels leave the global list, so the tests use this to check that a failure closed a
// channel.
bool inChanLst(vipcChan* chan) {
    for (vipcChan* c = vipcChanLst; c != nullptr; c = c->next) {
        if (c == chan) return true;
    }
    return false;
}

}  // namespace

TEST(vipcFifo, RecordsOverARealFifo) {
    TempDir dir;
    std::string path = dir / "pipe";
    // The server end opens first and creates the FIFO at the path. The client then opens the same
    // path for writing.
    vipcChan* reader = vipcFifoOpen("peer", "r", 9, ModeSERVER, path.c_str(), nullptr, 0, 0);
    ASSERT_NE(reader, nullptr) << vipcErrGetStr();
    vipcChan* writer = vipcFifoOpen("peer", "w", 9, ModeCLIENT, path.c_str(), nullptr, 0, 0);
    ASSERT_NE(writer, nullptr) << vipcErrGetStr();
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Nothing there yet: a poll times out; a negative limit waits for data.
    vipcErrClear(0);
    // A zero limit polls. With nothing written it fails with 1053, while the -1 limit used later
    // waits for data.
    EXPECT_EQ(vipcChanWait(reader, ModeREAD, 0), -1);
    EXPECT_EQ(pendingError(), 1053);
    std::string big(5000, 'b');
    EXPECT_EQ(vipcChanWrite(writer, big.data(), 5000, FlgRECORD), 5000);
    EXPECT_EQ(vipcChanWrite(writer, "next", 4, FlgRECORD), 4);
    EXPECT_EQ(vipcChanWait(reader, ModeREAD, -1), 0);
    char buf[4096];
    // The 5000-byte record cannot fit in 4096 bytes. It fails with 1296 and is dropped whole, so
    // the next read gets "next".
    EXPECT_EQ(vipcChanRead(reader, buf, sizeof buf, FlgRECORD), -1);
    EXPECT_EQ(pendingError(), 1296);
    EXPECT_EQ(vipcChanRead(reader, buf, sizeof buf, FlgRECORD), 4);
    EXPECT_EQ(std::string(buf, 4), "next");

    // The writer goes: the reader's channel closes with 1204, the file goes.
    vipcChanClose(writer);
    // Once the writer has closed, the reader fails with 1204, its channel leaves the list and the
    // FIFO file is removed.
    EXPECT_EQ(vipcChanRead(reader, buf, sizeof buf, FlgRECORD), -1);
    EXPECT_EQ(pendingError(), 1204);
    EXPECT_FALSE(inChanLst(reader));
    EXPECT_NE(lstat(path.c_str(), &st), 0);
}

TEST(vipcFifo, ExistingNamesOnlyWhenAFifoOfThisUser) {
    TempDir dir;
    std::string target = dir / "target", link = dir / "link", plain = dir / "plain";
    ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    FILE* f = fopen(plain.c_str(), "w");
    fclose(f);
    vipcErrClear(0);
    // A symbolic link, even to a FIFO, and a plain file are both refused with 1289. An existing
    // FIFO of this user is accepted.
    for (const std::string& p : {link, plain}) {
        EXPECT_EQ(vipcFifoCreate(ModeSERVER, p.c_str()), nullptr) << p;
        EXPECT_EQ(pendingError(), 1289) << p;
    }
    vipcEndpnt* e = vipcFifoCreate(ModeSERVER, target.c_str());
    ASSERT_NE(e, nullptr);
    vipcEndpntClose(e);
    vipcEndpntDestroy(e);
    // A mode other than server or client fails with 1288.
    EXPECT_EQ(vipcFifoCreate(2, target.c_str()), nullptr);
    EXPECT_EQ(pendingError(), 1288);
}

// Without a name a server FIFO gets a new one of its own; a client end
// point reaches it through the channel.
TEST(vipcFifo, NewNamesAndEndPointsThatReachAChannel) {
    // With no name the server FIFO gets a fresh path under /tmp. vipcChanEndpnt then builds a
    // client end point with the same address, whose write makes the reader ready.
    vipcChan* reader = vipcFifoOpen("peer", "r", 9, ModeSERVER, nullptr, nullptr, 0, 0);
    ASSERT_NE(reader, nullptr) << vipcErrGetStr();
    std::string path = static_cast<char*>(reader->endpnt->addr);
    EXPECT_EQ(path.rfind("/tmp/", 0), 0u) << path;
    vipcEndpnt* w = vipcChanEndpnt(EndpntFIFO, ModeCLIENT, reader);
    ASSERT_NE(w, nullptr) << vipcErrGetStr();
    EXPECT_STREQ(static_cast<char*>(w->addr), path.c_str());
    EXPECT_EQ(write(w->fd, "x", 1), 1);
    EXPECT_EQ(vipcChanWait(reader, ModeREAD, 5), 0);
    vipcEndpntClose(w);
    vipcEndpntDestroy(w);
    // Closing the server channel removes the file it created.
    vipcChanClose(reader);
    struct stat st;
    EXPECT_NE(lstat(path.c_str(), &st), 0);
    vipcErrClear(0);
    // An unknown end-point type fails with 1064, a file end point cannot be made here (1065), and
    // waiting on a null channel fails with 1051.
    EXPECT_EQ(vipcChanEndpnt(7, ModeSERVER, nullptr), nullptr);
    EXPECT_EQ(pendingError(), 1064);
    EXPECT_EQ(vipcChanEndpnt(EndpntFILE, ModeSERVER, nullptr), nullptr);
    EXPECT_EQ(pendingError(), 1065);
    EXPECT_EQ(vipcChanWait(nullptr, ModeREAD, 0), -1);
    EXPECT_EQ(pendingError(), 1051);
}

// A writer whose reader has gone fails with 1204 (never SIGPIPE) and its
// channel closes.
TEST(vipcFifo, ReaderGoneClosesTheWriter) {
    TempDir dir;
    std::string path = dir / "pipe";
    vipcChan* reader = vipcFifoOpen("peer", "r", 9, ModeSERVER, path.c_str(), nullptr, 0, 0);
    ASSERT_NE(reader, nullptr);
    vipcChan* writer = vipcFifoOpen("peer", "w", 9, ModeCLIENT, path.c_str(), nullptr, 0, 0);
    ASSERT_NE(writer, nullptr);
    vipcChanClose(reader);
    // Restoring the default disposition means a raised SIGPIPE would kill the test. The write must
    // therefore fail with 1204 and close the writer's channel instead.
    signal(SIGPIPE, SIG_DFL);
    vipcErrClear(0);
    EXPECT_EQ(vipcChanWrite(writer, "x", 1, FlgRECORD), -1);
    EXPECT_EQ(pendingError(), 1204);
    EXPECT_FALSE(inChanLst(writer));
}
