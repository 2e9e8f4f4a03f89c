// Socket channels on the loopback interface, with the test's own raw
// sockets as peers: the handshake both ways, framed records, a stalled
// peer, datagrams, and a slow reader behind the output buffer.

#include "vipcBuff.h"
#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcTestErr.h"
#include "vipcTestRaw.h"
#include "vipcEvent.h"
#include "vipcFrame.h"
#include "vipcIsock.h"
#include "vipcOld.h"
#include "vipcWire.h"
#include "vnsdServe.h"

#include "qxErr.h"
#include "qxMem.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t loopback = htonl(INADDR_LOOPBACK);

// Servers bind any address and report this host's address as theirs;
// these tests stay on the loopback interface, so this host's name must
// resolve into 127.0.0.0/8.
bool hostIsLoopback() {
    const uint32_t* host = vipcIsockHnmToInet(nullptr);
    vipcErrClear(0);
    return host != nullptr && (ntohl(*host) >> 24) == 127;
}

#define REQUIRE_LOOPBACK()                                                               \
    if (!hostIsLoopback())                                                               \
    GTEST_SKIP() << "this host's name does not resolve into 127.0.0.0/8, and these "    \
                    "tests use the loopback interface only"


// A channel server on a port the system chooses, with a test handler.
struct Server {
    vipcChan* chan = nullptr;
    int port = 0;
    Server(vipcHndlrProc fn) {
        chan = vitcIsockOpen("server", "srv", 4, ModeSERVER, 0, 0, 0, 0, IsockSTREAM, fn, 0,
                             FlgCHAN_ARG);
        if (chan != nullptr) {
            port = ntohs(static_cast<vipcIsockAddr*>(chan->endpnt->addr)->local.sin_port);
        }
    }
    ~Server() {
        while (vipcChanLst != nullptr) vipcChanClose(vipcChanLst);
        vipcIsockClose(chan);
    }
};

// Runs loop steps until done() or about ten seconds have passed.
template <class Done>
bool stepUntil(Done done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        struct timeval tv = {0, 100000};
        vipcEventStep(&tv);
    }
    return true;
}

std::vector<std::string> receivedV;
int failedReadsV;

// Reads what has arrived of one record from the channel it is given; a
// failure closes it.
void readHandler(qxWord data) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(data);
    char buf[4096];
    int n = vipcIsockRead(chan, buf, sizeof buf, FlgRECORD);
    if (n == vipcFrameMORE) return;
    if (n < 0) {
        failedReadsV++;
        vipcErrClear(0);
        vipcChanClose(chan);
        return;
    }
    receivedV.emplace_back(buf, size_t(n));
}

vipcCntx* peerCntx(const char* tid, int pid) {
    return vitcCntxCreate(11, 22, 33, tid, "peer", "vm", pid, 0);
}

// Connects the raw peer, sends its handshake and runs the loop until the
// server has accepted it.
vipcChan* acceptPeer(Raw& peer, int port, vipcCntx* c) {
    if (!peer.connectTo(port)) return nullptr;
    peer.send(frame(handshakeRecord(c)));
    return stepUntil([] { return vipcChanLst != nullptr; }) ? vipcChanLst : nullptr;
}

}  // namespace

TEST(vipcSock, AcceptingSideHandshakeAndRecords) {
    REQUIRE_LOOPBACK();
    receivedV.clear();
    Server srv(readHandler);
    ASSERT_NE(srv.chan, nullptr) << vipcErrGetStr();
    EXPECT_EQ(static_cast<vipcIsockAddr*>(srv.chan->endpnt->addr)->state, IsockACCEPTING);
    Raw peer;
    ASSERT_TRUE(peer.connectTo(srv.port));
    vipcCntx* mine = peerCntx("rawtool", 4242);
    peer.send(frame(handshakeRecord(mine)) + frame("first"));
    ASSERT_TRUE(stepUntil([] { return !receivedV.empty(); }));
    EXPECT_EQ(receivedV[0], "first");
    // The accepted channel holds the peer's identity; the answer is the
    // server's context as it was.
    ASSERT_NE(vipcChanLst, nullptr);
    EXPECT_STREQ(vipcChanLst->cntx->tid, "rawtool");
    EXPECT_EQ(vipcChanLst->cntx->pid, 4242);
    EXPECT_STREQ(vipcChanLst->cntx->hnm, "vm");
    std::string answer = peer.record();
    ASSERT_GE(answer.size(), 4u);
    EXPECT_EQ(answer.substr(0, 4), "5.20");
    vipcCntx* theirs = vipcIsockHandshakeCntx(answer.data(), int(answer.size()));
    ASSERT_NE(theirs, nullptr);
    EXPECT_STREQ(theirs->tid, "server");
    EXPECT_EQ(theirs->cid, 4);
    vipcCntxDestroy(theirs);
    vipcCntxDestroy(mine);
}

// A peer of the earlier protocol sends its context alone, in the earlier
// form: the channel becomes version 501 and the answer is an earlier-form
// context with the channel's channel id; records then flow as before.
TEST(vipcSock, AcceptingSideHandshakeWithAnEarlierPeer) {
    REQUIRE_LOOPBACK();
    receivedV.clear();
    Server srv(readHandler);
    ASSERT_NE(srv.chan, nullptr) << vipcErrGetStr();
    vipcCntx* dflt = vitcCntxCreate(1, 2, 3, "Vipctst", "me", "vm", 55, 0);
    vitcSetCntxDflt(dflt);
    Raw peer;
    ASSERT_TRUE(peer.connectTo(srv.port));
    vipcOldCntx old = {11, 22, 33, 2, "oldhost", 4242, 4};
    uint32_t length = 0;
    char* bytes = vipcOldXchangeCntx(&old, nullptr, &length);
    peer.send(frame(std::string(bytes, length)) + frame("first"));
    qxMemFree(bytes);
    ASSERT_TRUE(stepUntil([] { return !receivedV.empty(); }));
    EXPECT_EQ(receivedV[0], "first");
    ASSERT_NE(vipcChanLst, nullptr);
    EXPECT_EQ(vipcChanLst->version, 501);
    EXPECT_STREQ(vipcChanLst->cntx->tid, "Vipctool");
    EXPECT_STREQ(vipcChanLst->cntx->name, "vitcNameDFLT");
    EXPECT_STREQ(vipcChanLst->cntx->hnm, "oldhost");
    EXPECT_EQ(vipcChanLst->cntx->pid, 4242);
    std::string answer = peer.record();
    ASSERT_FALSE(answer.empty());
    EXPECT_NE(answer.substr(0, 4), "5.20");
    uint32_t at = 0;
    vipcOldCntx* theirs = vipcOldXtractCntx(answer.data(), &at, uint32_t(answer.size()));
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(at, answer.size());
    EXPECT_EQ(theirs->tid, 21);   // "Vipctst"
    EXPECT_EQ(theirs->pid, 55);
    EXPECT_EQ(theirs->cid, 4);    // the server channel's id
    EXPECT_STREQ(theirs->hnm, "vm");
    vitcTransDestroyOldCntx(theirs);
    vipcCntxDestroy(dflt);
    vipcCntxDestroy(vipcCntxDflt);
    vipcCntxDflt = nullptr;
}

// The connecting side sends the internal context first: 0x44 bytes for a
// context with host "vm", then reads the answer.
TEST(vipcSock, ConnectingSideHandshakeGolden) {
    REQUIRE_LOOPBACK();
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = loopback;
    socklen_t len = sizeof sin;
    ASSERT_EQ(bind(lfd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin), 0);
    ASSERT_EQ(listen(lfd, 1), 0);
    getsockname(lfd, reinterpret_cast<struct sockaddr*>(&sin), &len);
    vitcCntxInt = vitcCntxCreate(10, 20, 30, "qxinstall", "vitcNameDFLT", "vm", 77, 4);
    std::string seen;
    std::thread peer([&] {
        Raw r;
        r.fd = accept(lfd, nullptr, nullptr);
        uint32_t net;
        r.readAll(&net, 4);
        seen.assign(ntohl(net), '\0');
        r.readAll(seen.data(), seen.size());
        vipcCntx* answer = peerCntx("answerer", 99);
        r.send(frame(handshakeRecord(answer)));
        vipcCntxDestroy(answer);
        char c;
        recv(r.fd, &c, 1, 0);   // until the channel closes
    });
    vipcChan* chan = vitcIsockOpen("answerer", "*", 5, ModeCLIENT, 0, 0, ntohs(sin.sin_port),
                                   loopback, IsockSTREAM, nullptr, 0, 0);
    ASSERT_NE(chan, nullptr) << vipcErrGetStr();
    EXPECT_EQ(chan, vipcChanLst);
    EXPECT_STREQ(chan->cntx->tid, "answerer");
    EXPECT_EQ(chan->cntx->pid, 99);
    vipcIsockClose(chan);
    peer.join();
    close(lfd);
    ASSERT_EQ(seen.size(), 0x44u);
    EXPECT_EQ(seen.substr(0, 4), "5.20");
    vipcCntx* sent = vipcIsockHandshakeCntx(seen.data(), int(seen.size()));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->cid, 5);   // the channel's own channel id
    EXPECT_STREQ(sent->hnm, "vm");
    vipcCntxDestroy(sent);
    vipcCntxDestroy(vitcCntxInt);
    vitcCntxInt = nullptr;
}

TEST(vipcSock, HandshakeRecordsWithoutTheTagAreRefused) {
    vipcErrClear(0);
    // The golden record of the internal context, cut at every length.
    vipcCntx* c = vitcCntxCreate(10, 20, 30, "qxinstall", "vitcNameDFLT", "vm", 77, 4);
    std::string record = handshakeRecord(c);
    ASSERT_EQ(record.size(), 0x44u);
    for (size_t n = 0; n < record.size(); n++) {
        EXPECT_EQ(vipcIsockHandshakeCntx(record.data(), int(n)), nullptr) << n;
        EXPECT_EQ(pendingError(), 1210) << n;
    }
    vipcCntx* whole = vipcIsockHandshakeCntx(record.data(), int(record.size()));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(vipcCntxCmp(c, whole), 255);
    vipcCntxDestroy(whole);
    vipcCntxDestroy(c);

    // Without the tag the record is an earlier-protocol context: too short here.
    EXPECT_EQ(vipcIsockHandshakeCntx("5.01....", 8), nullptr);
    EXPECT_EQ(pending(), (std::vector<int>{1210, 1169}));
    EXPECT_EQ(vipcIsockHandshakeCntx("5.20", 4), nullptr);
    EXPECT_EQ(pending(), (std::vector<int>{1210, 1169}));
}

// A peer that sends a length word and stops fails after the deadline and
// its channel closes; a second client is served after it.
TEST(vipcSock, StalledPeerFailsAndTheNextIsServed) {
    REQUIRE_LOOPBACK();
    receivedV.clear();
    failedReadsV = 0;
    int saved = vipcTimeOutHandshakeV;
    vipcTimeOutHandshakeV = 1;
    Server srv(readHandler);
    ASSERT_NE(srv.chan, nullptr);
    vipcCntx* c = peerCntx("p", 1);
    Raw stalled, next;
    ASSERT_TRUE(stalled.connectTo(srv.port));
    stalled.send(frame(handshakeRecord(c)) + std::string("\0\0\0\x10", 4));
    ASSERT_TRUE(next.connectTo(srv.port));
    next.send(frame(handshakeRecord(c)) + frame("served"));
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(stepUntil([] { return failedReadsV == 1 && !receivedV.empty(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
    EXPECT_EQ(receivedV[0], "served");
    stalled.record();   // the answer
    EXPECT_EQ(stalled.record(), "");   // then the end: its channel was closed
    vipcTimeOutHandshakeV = saved;
    vipcCntxDestroy(c);
}

TEST(vipcSock, DatagramsUpTo4096Bytes) {
    REQUIRE_LOOPBACK();
    int rfd = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = loopback;
    socklen_t len = sizeof sin;
    ASSERT_EQ(bind(rfd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin), 0);
    getsockname(rfd, reinterpret_cast<struct sockaddr*>(&sin), &len);
    vipcChan* chan = vitcIsockOpen("dgram", "*", 2, ModeCLIENT, 0, 0, ntohs(sin.sin_port), loopback,
                                   IsockDGRAM, nullptr, 0, 0);
    ASSERT_NE(chan, nullptr) << vipcErrGetStr();
    std::string big(4097, 'd');
    vipcErrClear(0);
    EXPECT_EQ(vipcChanWrite(chan, big.data(), 4097, 0), -1);
    EXPECT_EQ(pending(), std::vector<int>{1117});
    EXPECT_EQ(vipcChanWrite(chan, big.data(), 4096, 0), 4096);
    char buf[8192];
    EXPECT_EQ(recv(rfd, buf, sizeof buf, 0), 4096);
    vipcIsockClose(chan);
    close(rfd);
}

// A reader idle for two seconds while 1 MB of records is written: every
// write returns its full length at once, and every byte arrives in order.
TEST(vipcSock, SlowReaderBehindTheOutputBuffer) {
    REQUIRE_LOOPBACK();
    receivedV.clear();
    Server srv(readHandler);
    ASSERT_NE(srv.chan, nullptr);
    vipcCntx* c = peerCntx("slow", 3);
    Raw peer;
    vipcChan* chan = acceptPeer(peer, srv.port, c);
    ASSERT_NE(chan, nullptr);
    const int count = 256, size = 4096;
    std::string expected;
    for (int i = 0; i < count; i++) {
        std::string rec(size, char('a' + i % 26));
        rec.replace(0, 4, std::to_string(1000 + i));
        expected += rec;
    }
    expected += "done";
    std::atomic<bool> reading{false};
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        reading = true;
        peer.record();   // the handshake's answer
        std::string got;
        for (int i = 0; i <= count; i++) got += peer.record();
        EXPECT_EQ(got, expected);
    });
    for (int i = 0; i < count; i++) {
        std::string rec = expected.substr(size_t(i) * size, size);
        EXPECT_EQ(vipcChanWrite(chan, rec.data(), size, FlgRECORD), size) << i;
    }
    // Every write returned while the reader was still idle.
    EXPECT_FALSE(reading);
    // A call's write waits until everything queued has gone out.
    std::string last = "done";
    EXPECT_EQ(vipcChanWrite(chan, last.data(), 4, int(FlgRECORD) | int(FlgCALL)), 4);
    EXPECT_EQ(vipcBufferPending(chan), 0);
    reader.join();
    vipcCntxDestroy(c);
}

// A peer that has gone: writes fail with 1204 (never SIGPIPE, whatever its
// disposition), reads see the close.
TEST(vipcSock, PeerGoneIsAFailedWriteAndRead) {
    REQUIRE_LOOPBACK();
    Server srv(readHandler);
    ASSERT_NE(srv.chan, nullptr);
    vipcCntx* c = peerCntx("gone", 5);
    vipcChan* chan;
    {
        Raw peer;
        chan = acceptPeer(peer, srv.port, c);
        ASSERT_NE(chan, nullptr);
        peer.record();
    }
    signal(SIGPIPE, SIG_DFL);
    vipcErrClear(0);
    int rc = 0;
    for (int i = 0; i < 100000 && rc >= 0; i++) rc = vipcChanWrite(chan, "x", 1, FlgRECORD);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(pendingError(), 1204);
    char buf[16];
    EXPECT_EQ(vipcChanRead(chan, buf, sizeof buf, FlgRECORD), -1);
    vipcCntxDestroy(c);
}

// Nothing listens: the open fails with the end point's error on top of the
// connect's, and leaves no channel.
TEST(vipcSock, RefusedConnectLeavesNoChannel) {
    REQUIRE_LOOPBACK();
    int port;
    {
        Raw probe;
        probe.fd = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = loopback;
        socklen_t len = sizeof sin;
        bind(probe.fd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin);
        getsockname(probe.fd, reinterpret_cast<struct sockaddr*>(&sin), &len);
        port = ntohs(sin.sin_port);
    }
    vipcErrClear(0);
    EXPECT_EQ(vitcIsockOpen("none", "*", 5, ModeCLIENT, 0, 0, port, loopback, IsockSTREAM,
                            nullptr, 0, 0),
              nullptr);
    EXPECT_EQ(pending(), (std::vector<int>{1082, 1091}));
    EXPECT_EQ(vipcChanLst, nullptr);
    EXPECT_EQ(vitcIsockOpen("bad", "*", 0, ModeCLIENT, 0, 0, port, loopback, IsockSTREAM,
                            nullptr, 0, 0),
              nullptr);
    EXPECT_EQ(pending(), std::vector<int>{1080});
}

namespace {

std::vector<std::string> refusedV;
void noteRefused(const char* peer, long count, long last) {
    refusedV.push_back(std::string(peer) + " " + std::to_string(count) +
                       (last != 0 ? " since " + std::to_string(last) : ""));
}

}  // namespace

// A refused host is reported at its first refusal, then at most once a
// minute with the count since its last report and that report's time (a
// count of one too); a host quiet for a minute is reported afresh.
TEST(vipcSock, RefusalsAreReportedOnceAMinute) {
    vipcRestoreIisock();
    vipcIsockRefusedProc saved = vipcIsockRefusedFn;
    vipcIsockRefusedFn = noteRefused;
    refusedV.clear();
    uint32_t two = htonl(0x7f000002), three = htonl(0x7f000003);
    struct Step {
        char what;            // 'r' a refusal, 'f' a flush
        uint32_t addr;
        long at;              // seconds
        const char* report;   // what is reported, "" nothing
    } steps[] = {
        {'r', two, 1000, "127.0.0.2 1"},   {'r', two, 1001, ""},   {'r', two, 1030, ""},
        {'r', three, 1031, "127.0.0.3 1"}, {'f', 0, 1059, ""},     {'f', 0, 1060, "127.0.0.2 2 since 1000"},
        {'r', two, 1061, ""},              {'r', two, 1120, "127.0.0.2 2 since 1060"},
        {'r', three, 1100, "127.0.0.3 1 since 1031"},   // 69 s after its last: a count of one
        {'f', 0, 1300, ""},                  // both quiet for a minute: forgotten
        {'r', two, 1301, "127.0.0.2 1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.what) + " at " + std::to_string(s.at));
        refusedV.clear();
        if (s.what == 'r') vipcIsockRefused(s.addr, s.at);
        else vipcIsockRefusedFlush(s.at);
        EXPECT_EQ(refusedV, *s.report ? std::vector<std::string>{s.report}
                                       : std::vector<std::string>{});
    }
    // Hosts beyond the table's room share one entry, reported as such.
    vipcRestoreIisock();
    refusedV.clear();
    for (uint32_t i = 0; i < IsockREFUSED_HOSTS + 5; i++) vipcIsockRefused(htonl(0x0a000000 + i), 5000);
    EXPECT_EQ(refusedV.size(), size_t(IsockREFUSED_HOSTS) + 1);
    EXPECT_EQ(refusedV.back(), "other hosts 1");
    refusedV.clear();
    vipcIsockRefusedFlush(5060);
    EXPECT_EQ(refusedV, std::vector<std::string>{"other hosts 4 since 5000"});
    vipcRestoreIisock();
    vipcIsockRefusedFn = saved;
}

// The texts of the reports, in the error log and in the name server's log:
// a repeat says so, with the time of the report before, whatever its count.
TEST(vipcSock, RepeatedRefusalReportsSaySinceWhen) {
    const char* tz = getenv("TZ");
    std::string savedTz = tz != nullptr ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        long count, last;
        int number;
        const char* error;   // the error's text
        const char* line;    // the name server's line
    } cases[] = {
        {1, 0, 1340, "Refused a connection from 127.0.0.3: that host is not allowed (see VIPC_HOSTS).",
         "refused a connection from 127.0.0.3: that host is not allowed"},
        {1, 1031, 1343,
         "Refused one more connection from 127.0.0.3 since the report at 1970-01-01 00:17:11: that host is not "
         "allowed (see VIPC_HOSTS).",
         "refused 1 more connection from 127.0.0.3 since the report at 1970-01-01 00:17:11: that host is not "
         "allowed"},
        {7, 1031, 1342,
         "Refused 7 more connections from 127.0.0.3 since the report at 1970-01-01 00:17:11: that host is not "
         "allowed (see VIPC_HOSTS).",
         "refused 7 more connections from 127.0.0.3 since the report at 1970-01-01 00:17:11: that host is not "
         "allowed"},
    };
    vipcErrClear(0);
    vipcErrAdd(1204, 0);   // a pending error stays as it was
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        qxErr* e = vipcIsockRefusedErr("127.0.0.3", c.count, c.last);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->number, c.number);
        EXPECT_EQ(e->next, nullptr);
        EXPECT_STREQ(qxErrText(e), c.error);
        qxErrDestroy(e);
        EXPECT_EQ(vnsdRefusedLine("127.0.0.3", c.count, c.last), c.line);
    }
    EXPECT_EQ(pending(), std::vector<int>{1204});
    vipcErrClear(0);
    if (tz != nullptr) setenv("TZ", savedTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// Datagrams from a host that may not connect are dropped unread and
// reported; the read then gives "nothing yet", as for a record not whole.
TEST(vipcSock, DatagramsFromUnlistedHostsAreDropped) {
    REQUIRE_LOOPBACK();
    setenv("VIPC_HOSTS", "127.0.0.1", 1);
    vipcIsockRefusedProc saved = vipcIsockRefusedFn;
    vipcIsockRefusedFn = noteRefused;
    refusedV.clear();
    vipcChan* chan = vitcIsockOpen("reply", "*", 5, ModeSERVER, 0, 0, 0, 0, IsockDGRAM,
                                   readHandler, 0, FlgCHAN_ARG);
    ASSERT_NE(chan, nullptr) << vipcErrGetStr();
    struct sockaddr_in to = static_cast<vipcIsockAddr*>(chan->endpnt->addr)->local;
    to.sin_addr.s_addr = loopback;
    const char* froms[] = {"127.0.0.2", "127.0.0.1"};
    const int expected[] = {vipcFrameMORE, 5};
    for (int i = 0; i < 2; i++) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        struct sockaddr_in from = {};
        from.sin_family = AF_INET;
        inet_aton(froms[i], &from.sin_addr);
        if (bind(fd, reinterpret_cast<struct sockaddr*>(&from), sizeof from) != 0) {
            close(fd);
            GTEST_SKIP() << "cannot bind " << froms[i];
        }
        ASSERT_EQ(sendto(fd, "hello", 5, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to), 5);
        ASSERT_EQ(vipcChanWait(chan, ModeREAD, 10), 0);
        char buf[64];
        EXPECT_EQ(vipcIsockRead(chan, buf, sizeof buf, 0), expected[i]) << froms[i];
        close(fd);
    }
    EXPECT_EQ(refusedV, std::vector<std::string>{"127.0.0.2 1"});
    vipcIsockClose(chan);
    vipcIsockRefusedFn = saved;
    unsetenv("VIPC_HOSTS");
}
