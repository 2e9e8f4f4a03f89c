// The framed reader shared by stream sockets, FIFOs and terminals: records
// in step, over-long records drained, closed and stalled peers.

#include "vipcErr.h"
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
