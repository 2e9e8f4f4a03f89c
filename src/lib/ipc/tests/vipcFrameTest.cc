// The framed reader shared by stream sockets, FIFOs and terminals: records
// in step, over-long records drained, closed and stalled peers.

#include "vipcChan.h"
#include "vipcErr.h"
#include "vipcFifo.h"
#include "vipcIsock.h"
#include "vipcTestErr.h"
#include "vipcFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const vipcFrameErrs errs = {1096, 1098};

std::string frame(const std::string& body) {
    uint32_t net = __builtin_bswap32(uint32_t(body.size()));
    return std::string(reinterpret_cast<const char*>(&net), 4) + body;
}


struct Pair {
    int fd[2];
    Pair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~Pair() {
        close(fd[0]);
        if (fd[1] >= 0) close(fd[1]);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(fd[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void hangUp() {
        close(fd[1]);
        fd[1] = -1;
    }
};

}  // namespace

TEST(vipcFrame, RecordsInStepAndOverLongOnesDrained) {
    Pair p;
    p.send(frame("first") + frame(std::string(5000, 'x')) + frame("") + frame("next"));
    char buf[4096];
    EXPECT_EQ(vipcFrameRead(p.fd[0], buf, sizeof buf, 0, &errs), 5);
    EXPECT_EQ(std::string(buf, 5), "first");
    EXPECT_EQ(vipcFrameRead(p.fd[0], buf, sizeof buf, 0, &errs), -1);
    EXPECT_EQ(pending(), std::vector<int>{1098});
    EXPECT_EQ(vipcFrameRead(p.fd[0], buf, sizeof buf, 0, &errs), 0);
    EXPECT_EQ(vipcFrameRead(p.fd[0], buf, sizeof buf, 0, &errs), 4);
    EXPECT_EQ(std::string(buf, 4), "next");
}

TEST(vipcFrame, ClosedPeerBeforeAndInsideARecord) {
    const char* cuts[] = {"", "\0\0", "\0\0\0\x08" "abc"};
    const size_t lengths[] = {0, 2, 7};
    for (int i = 0; i < 3; i++) {
        Pair p;
        p.send(std::string(cuts[i], lengths[i]));
        p.hangUp();
        char buf[64];
        EXPECT_EQ(vipcFrameRead(p.fd[0], buf, sizeof buf, 0, &errs), -1);
        EXPECT_EQ(pending(), std::vector<int>{1204}) << i;
    }
}

// A peer that sends part of a record and stops fails after the deadline;
// with the handshake's deadline the wait for the first byte counts too.
TEST(vipcFrame, StalledPeerFailsAfterTheDeadline) {
    int saved = vipcTimeOutHandshakeV;
    vipcTimeOutHandshakeV = 1;
    const char* starts[] = {"\0\0\0\x08" "ab", "\x80\0\0\0" "abcd", ""};
    const size_t lengths[] = {6, 8, 0};
    for (int i = 0; i < 3; i++) {
        Pair p;
        p.send(std::string(starts[i], lengths[i]));
        char buf[64];
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(vipcFrameRead(p.fd[0], buf, sizeof buf, i == 2, &errs), vipcFrameLATE);
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GE(waited, 0.9) << i;
        EXPECT_LT(waited, 5.0) << i;
        EXPECT_EQ(pending(), (std::vector<int>{1204, 1096})) << i;
    }
    vipcTimeOutHandshakeV = saved;
}

namespace {

// A stream channel over one end of a socket pair (an Internet-socket end
// point: read with MSG_DONTWAIT) or of a pipe (a FIFO end point: polled
// before each read).
struct GatherChan {
    vipcChan* chan = nullptr;
    int wr = -1;
    explicit GatherChan(bool socket) {
        int fd[2];
        void* addr;
        if (socket) {
            socketpair(AF_UNIX, SOCK_STREAM, 0, fd);
            addr = vipcIsockAddrCreate(0, 0, 0, 0, IsockSTREAM);
        } else {
            EXPECT_EQ(pipe(fd), 0);
            addr = vipcFifoAddrCreate("gather");
        }
        wr = fd[1];
        vipcEndpnt* e = vipcEndpntCreate(socket ? EndpntISOCK : EndpntFIFO, ModeSERVER, fd[0],
                                         nullptr, addr);
        chan = vipcChanCreate(vitcCntxCreate(0, 0, 0, "*", "*", "", 0, 1), e, nullptr);
    }
    ~GatherChan() {
        close(chan->endpnt->fd);
        chan->endpnt->fd = 0;
        vipcChanDestroy(chan);
        if (wr >= 0) close(wr);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(wr, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // One call of the gatherer, as text: the record, "more", or "-1 N..."
    // with the pending error numbers.
    std::string gather(int size = 4096) {
        char buf[4096];
        int n = vipcFrameGather(chan, buf, size, &errs);
        if (n >= 0) return std::string(buf, size_t(n));
        if (n == vipcFrameMORE) return "more";
        std::string out = "-1";
        for (int e : pending()) out += " " + std::to_string(e);
        return out;
    }
};

}  // namespace

// Records arriving in pieces are gathered across calls that never wait;
// a call reads no further than its record, so the next one stays in the
// stream; over-long records are dropped as they arrive; a peer that hangs
// up inside a record is a closed peer.  Sockets and pipes alike.
TEST(vipcFrame, GatherAcrossPiecesWithoutWaiting) {
    for (bool socket : {true, false}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        GatherChan g(socket);
        EXPECT_EQ(g.gather(), "more");   // nothing there: no wait, no error
        std::string rec = frame("hello");
        g.send(rec.substr(0, 2));
        EXPECT_EQ(g.gather(), "more");
        g.send(rec.substr(2, 5));
        EXPECT_EQ(g.gather(), "more");
        g.send(rec.substr(7) + frame("next") + frame(std::string(100, 'x')).substr(0, 50));
        EXPECT_EQ(g.gather(), "hello");
        EXPECT_EQ(g.gather(), "next");
        EXPECT_EQ(g.gather(64), "more");   // half of a record too long for 64 bytes
        g.send(std::string(54, 'x') + frame(""));
        EXPECT_EQ(g.gather(64), "-1 1098");
        EXPECT_EQ(g.gather(), "");
        EXPECT_EQ(vipcFrameTaken(g.chan), (unsigned long long)(9 + 8 + 104 + 4));
        g.send(std::string("\0\0\0\x08" "abc", 7));
        EXPECT_EQ(g.gather(), "more");
        close(g.wr);
        g.wr = -1;
        EXPECT_EQ(g.gather(), "-1 1204");
    }
}

// A record started and not finished within the time-out runs the
// channel's handler from a timer of the loop; its read reports the stall.
TEST(vipcFrame, GatherStalledRecordRunsTheHandlerAtItsTimeOut) {
    int saved = vipcTimeOutHandshakeV;
    vipcTimeOutHandshakeV = 1;
    static std::string seenV;
    static GatherChan* chanV;
    GatherChan g(true);
    chanV = &g;
    seenV.clear();
    g.chan->hndlr = vipcHndlrCreate([](qxWord) { seenV = chanV->gather(); }, 0);
    g.send(std::string("\0\0\0\x08" "ab", 6));
    EXPECT_EQ(g.gather(), "more");
    auto t0 = std::chrono::steady_clock::now();
    while (seenV.empty() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
        struct timeval tv = {0, 100000};
        vipcEvSaStep(&tv);
    }
    EXPECT_EQ(seenV, "-1 1204 1096");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
    vipcTimeOutHandshakeV = saved;
}
