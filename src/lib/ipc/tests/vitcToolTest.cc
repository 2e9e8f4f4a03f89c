// vitcToolTest.cc -- the tool layer between real processes: two ipcdrive
// tools and the name server vnsd on loopback, each test on a free port of
// its own; and the dispatch list and alias table inside one process.

#include "qxMem.h"
#include "qxTestProbe.h"
#include "vipcMsg.h"
#include "vipcFrame.h"
#include "vipcOld.h"
#include "vipcTestDrive.h"
#include "vipcTestPort.h"
#include "vipcWire.h"
#include "vitc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

TEST_F(ToolTest, TwoToolsSendCallAndMulticastThroughVnsdStartedOnDemand) {
    Drive a(bin + "/ipcdrive");
    startTool(a, "Echo A");
    EXPECT_EQ(access(pidFile.c_str(), R_OK), 0);
    a.send("register Echo ok");
    EXPECT_EQ(a.line(), "registered");
    EXPECT_TRUE(logShows("registered \"Echo\"")) << log();
    EXPECT_TRUE(logShows("Channel Registration"));

    Drive b(bin + "/ipcdrive");
    startTool(b, "Cli B");
    b.send("register Echo");
    EXPECT_EQ(b.line(), "registered");
    b.send("send Echo MULTI hello Echo");
    EXPECT_EQ(b.line(), "sent");
    EXPECT_EQ(a.until("recv"), "recv \"Echo\" type=7 data=hello src=Cli/B");
    // A answers the multicast DIRECT; B's entry (not a match of "Echo" as
    // a tool) hears that answer, not its own multicast.
    EXPECT_EQ(b.line(), "recv \"Echo\" type=7 data=ok src=Echo/A") << b.seen;

    b.send("call Echo DIRECT x Echo A");
    EXPECT_EQ(b.line(), "reply \"Echo\" data=ok") << b.seen;
    EXPECT_EQ(b.line(), "call returned");
    EXPECT_EQ(a.until("recv"), "recv \"Echo\" type=7 data=x src=Cli/B");

    b.send("unregister Echo");
    EXPECT_EQ(b.line(), "unregistered");
    b.send("call Echo MULTI|SINGLE y Echo");
    EXPECT_EQ(b.line(), "reply \"Echo\" data=ok") << b.seen;
    EXPECT_EQ(b.line(), "call returned");

    // Flags without a route, and a sequence-number flag alone.
    b.send("send Echo 0x10 z Echo");
    EXPECT_EQ(b.line(), "error 1022");
    b.send("send Echo INC_SEQ_NUM z Echo");
    EXPECT_EQ(b.line(), "error 1211");
}

TEST_F(ToolTest, TwoRespondersToAMulticastCall) {
    Drive a(bin + "/ipcdrive"), c(bin + "/ipcdrive"), b(bin + "/ipcdrive");
    startTool(a, "Echo A");
    startTool(c, "Echo C");
    a.send("register Echo fromA");
    c.send("register Echo fromC");
    EXPECT_EQ(a.line(), "registered");
    EXPECT_EQ(c.line(), "registered");
    startTool(b, "Cli B");
    b.send("call Echo MULTI m Echo");
    std::vector<std::string> replies = {b.line(), b.line()};
    std::sort(replies.begin(), replies.end());
    EXPECT_EQ(replies[0], "reply \"Echo\" data=fromA") << b.seen;
    EXPECT_EQ(replies[1], "reply \"Echo\" data=fromC");
    EXPECT_EQ(b.line(), "call returned");
}

TEST_F(ToolTest, ASendToAnOwnAliasArrivesThroughTheSelfPipe) {
    Drive a(bin + "/ipcdrive");
    startTool(a, "Echo A");
    a.send("register Echo");
    EXPECT_EQ(a.line(), "registered");
    a.send("send Echo DIRECT self Echo A");
    EXPECT_EQ(a.line(), "sent");   // the handler runs later, from the loop
    EXPECT_EQ(a.line(), "recv \"Echo\" type=7 data=self src=Echo/A");
}

TEST_F(ToolTest, StartFailures) {
    setPath(dir);   // no vnsd on the path
    {
        Drive a(bin + "/ipcdrive");
        a.send("tool Echo A");
        EXPECT_EQ(a.until("error 1262"), "error 1262") << a.seen;
    }
    // A stand-in that exits without listening.
    std::ofstream(dir + "/vnsd") << "#!/bin/sh\nexit 0\n";
    chmod((dir + "/vnsd").c_str(), 0755);
    {
        Drive a(bin + "/ipcdrive");
        a.send("tool Echo A");
        EXPECT_EQ(a.until("error 1332"), "error 1332") << a.seen;
    }
    setenv("VIPC_KILL_PRE_52_VNSD", "true", 1);
    {
        Drive a(bin + "/ipcdrive");
        a.send("tool Echo A");
        EXPECT_EQ(a.until("error 1328"), "error 1328") << a.seen;
    }
    unsetenv("VIPC_KILL_PRE_52_VNSD");
    {
        Drive a(bin + "/ipcdrive");
        a.send("tool a:b x");
        EXPECT_EQ(a.line(), "error 1325") << a.seen;
    }
}

TEST_F(ToolTest, VnsdAndAToolSurviveGarbage) {
    Drive a(bin + "/ipcdrive");
    a.send("tool Echo A");
    std::string ready = a.line();
    ASSERT_EQ(ready.rfind("tool ready port ", 0), 0u) << a.seen;
    int toolPort = atoi(ready.c_str() + strlen("tool ready port "));
    int vnsdPort = atoi(getenv("VNSD_DFMLIO"));
    const char* junk[] = {"\x80\x00\x00\x00", "\x00\x00\x00\x08" "garbage!", "\x00\x00\x00\x10" "cut"};
    size_t lens[] = {4, 12, 7};
    for (int i = 0; i < 6; i++) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(uint16_t(i < 3 ? vnsdPort : toolPort));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        EXPECT_EQ(write(fd, junk[i % 3], lens[i % 3]), ssize_t(lens[i % 3]));
        close(fd);
    }
    Drive b(bin + "/ipcdrive");
    startTool(b, "Cli B");
    a.send("register Echo ok");
    EXPECT_EQ(a.line(), "registered");
    b.send("call Echo DIRECT x Echo A");
    EXPECT_EQ(b.line(), "reply \"Echo\" data=ok") << b.seen << log();
}

TEST_F(ToolTest, LosingVnsdStartsANewOneAndToolsReachEachOtherAgain) {
    Drive a(bin + "/ipcdrive"), b(bin + "/ipcdrive");
    startTool(a, "Echo A");
    a.send("register Echo ok");
    EXPECT_EQ(a.line(), "registered");
    startTool(b, "Cli B");
    ASSERT_TRUE(logCountReaches("tool connected", 2));
    killVnsd();
    // Both tools reconnect to a vnsd they start; A registers "Echo" again.
    EXPECT_TRUE(logCountReaches("tool connected", 4)) << log();
    EXPECT_TRUE(logCountReaches("registered \"Echo\"", 2)) << log();
    b.send("send Echo MULTI again Echo");
    EXPECT_EQ(b.line(), "sent");
    EXPECT_EQ(a.until("recv"), "recv \"Echo\" type=7 data=again src=Cli/B");
    b.send("call Echo DIRECT d Echo A");
    EXPECT_EQ(b.until("reply"), "reply \"Echo\" data=ok") << b.seen;
    EXPECT_EQ(b.line(), "call returned");
}

TEST_F(ToolTest, LosingVnsdWithoutANewOnePrintsTheWarning) {
    std::string err = dir + "/a.err";
    setPath(dir + ":" + bin);   // the stand-in, written later, comes first
    Drive a(bin + "/ipcdrive", err);
    startTool(a, "Echo A");
    ASSERT_TRUE(logCountReaches("tool connected", 1));
    std::ofstream(dir + "/vnsd") << "#!/bin/sh\nexit 0\n";
    chmod((dir + "/vnsd").c_str(), 0755);
    killVnsd();
    const std::string warning =
        "\t\tWARNING!\n"
        "\tThe connection to the vnsd process has been lost and \n"
        "\treconnection attempts have failed.  Ipc has been \n"
        "\tdisabled.  Please check that the vnsd process is \n"
        "\trunning and then restart this application if you \n"
        "\twish to engage in Interprocess Communication.\n";
    std::string text;
    for (int i = 0; i < 300 && text.find("Communication") == std::string::npos; i++) {
        usleep(50000);
        std::ifstream f(err);
        std::stringstream s;
        s << f.rdbuf();
        text = s.str();
    }
    EXPECT_EQ(text, warning);
}

TEST_F(ToolTest, AToolThatShutsDownIsForgotten) {
    Drive a(bin + "/ipcdrive"), b(bin + "/ipcdrive");
    startTool(a, "Echo A");
    a.send("register Echo ok");
    EXPECT_EQ(a.line(), "registered");
    startTool(b, "Cli B");
    b.send("call Echo DIRECT x Echo A");
    EXPECT_EQ(b.until("call returned"), "call returned") << b.seen;
    a.send("shutdown");
    EXPECT_EQ(a.until("shut down"), "shut down");
    EXPECT_TRUE(logShows("vshutdown from")) << log();
    EXPECT_TRUE(logShows("tool gone")) << log();
    // A answers no more: the call fails (no server, or the closed channel).
    b.send("call Echo DIRECT y Echo A");
    std::string answer = b.line();
    EXPECT_EQ(answer.rfind("error ", 0), 0u) << b.seen;
}

// A driver that registered handlers, with a reply text and without one,
// unregistered one, shut the tool layer down and quits leaves nothing
// allocated behind: the leak checker of the sanitizer build runs at its
// exit.
TEST_F(ToolTest, ADriverThatRegisteredQuitsWithoutLeaks) {
#ifndef QX_SANITIZED
    GTEST_SKIP() << "needs the leak checker of the sanitizer build";
#endif
    const char* had = getenv("ASAN_OPTIONS");
    std::string saved = had != nullptr ? had : "";
    setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "detect_leaks=1").c_str(), 1);
    std::string errFile = dir + "/ipcdrive.err";
    Drive a(bin + "/ipcdrive", errFile);
    if (had != nullptr) setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    startTool(a, "Echo A");
    a.send("register Echo ok");
    EXPECT_EQ(a.line(), "registered");
    a.send("register Other");
    EXPECT_EQ(a.line(), "registered");
    a.send("unregister Echo");
    EXPECT_EQ(a.line(), "unregistered");
    a.send("register Bulk more");
    EXPECT_EQ(a.line(), "registered");
    a.send("shutdown");
    EXPECT_EQ(a.line(), "shut down");
    a.send("quit");
    int status = -1;
    ASSERT_EQ(waitpid(a.pid, &status, 0), a.pid);
    a.pid = -1;
    std::ifstream f(errFile);
    std::stringstream err;
    err << f.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << err.str();
    EXPECT_EQ(err.str().find("LeakSanitizer"), std::string::npos) << err.str();
}

// In-process: the dispatch list and aliases, as the name server keeps them
// (nothing is announced).
std::vector<std::string> callsV;
void record(const char* mid, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord priv) {
    callsV.push_back(std::string(mid) + std::to_string(long(priv)));
}

TEST(DispatchList, OrderMatchingAndAliases) {
    vipcVnsdProcess = 1;
    vipcCntx* own = vitcCntxCreate(-1, -1, -1, "Echo", "A", "vhnmDFLT", -1, 4);
    ASSERT_EQ(vitcRegister("Pong", own, nullptr, record, 1), 0);
    ASSERT_EQ(vitcRegister("Ping", own, nullptr, record, 2), 0);
    ASSERT_EQ(vitcRegister("Ping", own, nullptr, record, 3), 0);
    EXPECT_STREQ(vipcDsptchLst->mid, "Ping");
    EXPECT_STREQ(vipcDsptchLst->next->next->mid, "Pong");
    vipcCntx* pattern = vitcCntxCreate(0, 0, 0, "Echo", "*", "", 0, 0);
    vipcCntx* other = vitcCntxCreate(0, 0, 0, "Other", "*", "", 0, 0);
    vitcDispatch("Ping", own, pattern, 0, 0, 0);
    vitcDispatch("Ping", own, other, 0, 0, 0);
    EXPECT_EQ(callsV, (std::vector<std::string>{"Ping2", "Ping3"}));
    EXPECT_EQ(vitcUnregister("Nope", own, nullptr), -1);
    EXPECT_EQ(vitcUnregister("Ping", own, nullptr), 0);
    vipcDsptchFreeAll();

    // Aliases: pairs stored twice, deleted once; a match puts the pair in.
    vipcCntx* base = vitcCntxCreate(-1, -1, -1, "vitcTidDFLT", "vitcNameDFLT", "vhnmDFLT", -1, 4);
    EXPECT_EQ(vitcAliasDel(base, "Echo", "A"), -1);
    EXPECT_EQ(vitcAliasAdd(base, "Echo", "A"), 0);
    EXPECT_EQ(vitcAliasAdd(base, "Echo", "A"), 0);
    EXPECT_EQ(vitcAliasDel(base, "Unknown", "x"), 0);
    vitcAliasMatch* m = vitcAliasCntxMatch(base, pattern);
    EXPECT_NE(vitcAliasMatchGetDegree(m), -1);
    EXPECT_STREQ(vitcAliasMatchGetTool(m), "Echo");
    vitcAliasMatchDestroy(m);
    EXPECT_EQ(vitcAliasDel(base, "Echo", "A"), 0);
    m = vitcAliasCntxMatch(base, pattern);
    EXPECT_NE(vitcAliasMatchGetDegree(m), -1);   // the second pair is still there
    vitcAliasMatchDestroy(m);
    vitcAliasTableDestroy();
    m = vitcAliasCntxMatch(base, pattern);
    EXPECT_EQ(vitcAliasMatchGetDegree(m), -1);
    vitcAliasMatchDestroy(m);
    for (vipcCntx* c : {own, pattern, other, base}) vipcCntxDestroy(c);
    vipcVnsdProcess = 0;
}

// A handler that unregisters the entry after its own: the walk goes on to
// the entries after that one.
vipcCntx* secondOwnV;
void dropSecond(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data,
                qxWord priv) {
    record(mid, src, match, length, dtype, data, priv);
    vitcUnregister("Ping", secondOwnV, nullptr);
}

TEST(DispatchList, AWalkGoesOnPastAnEntryUnregisteredAhead) {
    vipcVnsdProcess = 1;
    callsV.clear();
    vipcCntx* owns[3];
    for (int i = 0; i < 3; i++) owns[i] = vitcCntxCreate(0, 0, 0, "Echo", "A", "", 10 + i, 4);
    secondOwnV = owns[1];
    ASSERT_EQ(vitcRegister("Ping", owns[0], nullptr, dropSecond, 1), 0);
    ASSERT_EQ(vitcRegister("Ping", owns[1], nullptr, record, 2), 0);
    ASSERT_EQ(vitcRegister("Ping", owns[2], nullptr, record, 3), 0);
    vitcDispatch("Ping", owns[0], nullptr, 0, 0, 0);
    EXPECT_EQ(callsV, (std::vector<std::string>{"Ping1", "Ping3"}));
    vipcDsptchFreeAll();
    for (vipcCntx* c : owns) vipcCntxDestroy(c);
    vipcVnsdProcess = 0;
}

}   // namespace

namespace {

TEST(ToolLayer, TimeOutsFromTheEnvironment) {
    int reply = vipcTimeOutReplyV, hs = vipcTimeOutHandshakeV, exec = vipcTimeOutVnsdExecV,
        addtnl = vipcTimeOutReplyAddtnlV;
    setenv("VIPC_TIMEOUT", "5", 1);
    vitcReadTimeOuts();
    EXPECT_EQ(vipcTimeOutReplyV, 5);
    EXPECT_EQ(vipcTimeOutHandshakeV, 5);
    EXPECT_EQ(vipcTimeOutVnsdExecV, 5);
    EXPECT_EQ(vipcTimeOutReplyAddtnlV, addtnl);
    setenv("VIPC_TIMEOUT_REPLY", "7", 1);
    setenv("VIPC_TIMEOUT_HANDSHAKE", "99999", 1);
    setenv("VIPC_TIMEOUT_VNSD_EXEC", "-4", 1);
    vitcReadTimeOuts();
    EXPECT_EQ(vipcTimeOutReplyV, 7);
    EXPECT_EQ(vipcTimeOutHandshakeV, 3600);
    EXPECT_EQ(vipcTimeOutVnsdExecV, 0);
    for (const char* n : {"VIPC_TIMEOUT", "VIPC_TIMEOUT_REPLY", "VIPC_TIMEOUT_HANDSHAKE",
                          "VIPC_TIMEOUT_VNSD_EXEC"}) {
        unsetenv(n);
    }
    vipcTimeOutReplyV = reply;
    vipcTimeOutHandshakeV = hs;
    vipcTimeOutVnsdExecV = exec;
}

int seenV;
void count(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord) { seenV++; }

// In the name server: sends to itself run the handlers at once, and
// INC_SEQ_NUM runs the sequence number 1 to 99 and round again.
TEST(ToolLayer, NameServerSequenceNumbersAndSelfAddressedSends) {
    vipcVnsdProcess = 1;
    vnsdMsgSeqNumV = 0;
    vipcCntx* me = vitcCntxCreate(-1, -1, -1, "Echo", "A", "vhnmDFLT", -1, 4);
    ASSERT_EQ(vitcRegister("Tick", me, nullptr, count, 0), 0);
    for (int i = 0; i < 99; i++) {
        ASSERT_EQ(vitcSend("Tick", me, me, 0, DTypeVOID, 0, FlgDIRECT | FlgINC_SEQ_NUM), 0);
    }
    EXPECT_EQ(vnsdMsgSeqNumV, 99);
    EXPECT_EQ(seenV, 99);
    vitcSend("Tick", me, me, 0, DTypeVOID, 0, FlgDIRECT | FlgINC_SEQ_NUM);
    EXPECT_EQ(vnsdMsgSeqNumV, 1);
    // A broadcast without a broadcast channel; a flag without a route.
    EXPECT_EQ(vitcSend("Tick", me, nullptr, 0, DTypeVOID, 0, FlgBROADCAST), -1);
    EXPECT_EQ(vitcSend("Tick", me, me, 0, DTypeVOID, 0, FlgCALL), -1);
    vipcErrClear(0);
    vipcDsptchFreeAll();
    vipcCntxDestroy(me);
    vnsdMsgSeqNumV = 0;
    vipcVnsdProcess = 0;
}

// The dispatcher over a socket pair: a repeated sequence number is dropped
// (0 never), a multicast is unwrapped, and the peer's close becomes
// "Connection Closed" with the channel's context.
std::vector<std::string> gotV;
void note(const char* mid, vipcCntx*, vipcCntx*, int, int dtype, qxWord data, qxWord) {
    gotV.push_back(std::string(mid) + (dtype == DTypeSTR ? std::string(":") +
                                       reinterpret_cast<const char*>(data) : ""));
}

TEST(ToolLayer, DispatcherDropsRepeatsUnwrapsAndReportsTheClose) {
    vipcVnsdProcess = 1;   // nothing is announced to a name server
    vipcCntx* me = vitcCntxCreate(-1, -1, -1, "Echo", "A", "vhnmDFLT", -1, 4);
    vitcCntxInt = vipcCntxCopy(me);
    for (const char* mid : {"Echo", "Connection Closed"}) {
        ASSERT_EQ(vitcRegister(mid, me, nullptr, note, 0), 0);
    }
    vipcVnsdProcess = 0;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    vipcIsockAddr* addr = vipcIsockAddrCreate(0, 0, 0, 0, IsockSTREAM);
    addr->state = IsockCONNECTED;
    vipcChan* chan = vipcChanCreate(vipcCntxCopy(me), vipcEndpntCreate(EndpntISOCK, ModeCLIENT,
                                                                       sv[0], nullptr, addr),
                                    nullptr);
    vipcChanLink(&vipcChanLst, chan);
    auto put = [&](const char* mid, const char* text, int seq, bool wrap) {
        vipcMsg inner = {vipcMsgVERSION, const_cast<char*>(mid), me, me, 0, DTypeSTR,
                         qxWord(text), 0};
        vipcMsg outer = inner;
        if (wrap) outer = {vipcMsgVERSION, const_cast<char*>("Multicast Message"), me, me, 0,
                           DTypeMSG, qxWord(&inner), 0};
        outer.seq = seq;
        uint32_t size = 0;
        char* bytes = vipcXchangeMsg(&outer, nullptr, &size);
        uint32_t net = htonl(size);
        ASSERT_EQ(write(sv[1], &net, 4), 4);
        ASSERT_EQ(write(sv[1], bytes, size), ssize_t(size));
        qxMemFree(bytes);
        vipcDispatcher(qxWord(chan));
    };
    vipcMsgSeqNumV = 0;
    put("Echo", "one", 7, false);
    put("Echo", "two", 7, false);     // a repeat: dropped
    put("Echo", "three", 0, false);
    put("Echo", "four", 0, false);    // 0 is never a repeat
    put("Echo", "five", 8, true);     // unwrapped
    close(sv[1]);
    vipcDispatcher(qxWord(chan));     // the close
    EXPECT_EQ(gotV, (std::vector<std::string>{"Echo:one", "Echo:three", "Echo:four", "Echo:five",
                                              "Connection Closed"}));
    EXPECT_EQ(vipcChanLst, nullptr);  // the channel was closed
    vipcDsptchFreeAll();
    vipcCntxDestroy(me);
    vipcCntxDestroy(vitcCntxInt);
    vitcCntxInt = nullptr;
    vipcMsgSeqNumV = 0;
    vipcErrClear(0);
}

}   // namespace

namespace {

std::string frameOf(const char* bytes, uint32_t n) {
    uint32_t net = htonl(n);
    return std::string(reinterpret_cast<const char*>(&net), 4) + std::string(bytes, n);
}

// Reads n bytes, each within 10 seconds.
bool readFully(int fd, char* into, size_t n) {
    while (n > 0) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        ssize_t got = read(fd, into, n);
        if (got <= 0) return false;
        into += got;
        n -= size_t(got);
    }
    return true;
}

// One framed record from the socket, or "".
std::string readFrame(int fd) {
    uint32_t net;
    if (!readFully(fd, reinterpret_cast<char*>(&net), 4)) return "";
    std::string body(ntohl(net), '\0');
    return readFully(fd, body.data(), body.size()) ? body : "";
}


// A socket connected to a port on loopback, or -1.
int connectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool writeOldMsg(int fd, vipcOldMsg* m) {
    uint32_t len = 0;
    char* b = vipcOldXchangeMsg(m, nullptr, &len);
    std::string f = frameOf(b, len);
    qxMemFree(b);
    return write(fd, f.data(), f.size()) == ssize_t(f.size());
}

bool writeOldCntx(int fd, vipcOldCntx* c) {
    uint32_t n = 0;
    char* bytes = vipcOldXchangeCntx(c, nullptr, &n);
    std::string f = frameOf(bytes, n);
    qxMemFree(bytes);
    return write(fd, f.data(), f.size()) == ssize_t(f.size());
}

// A handshake record of the earlier form naming the tool and channel ids.
void expectOldCntx(const std::string& record, int tid, int cid) {
    ASSERT_FALSE(record.empty());
    EXPECT_NE(record.substr(0, 4), "5.20");
    vipcOldCntx* c = vipcOldXtractCntx(record.data(), nullptr, uint32_t(record.size()));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tid, tid);
    EXPECT_EQ(c->cid, cid);
    vitcTransDestroyOldCntx(c);
}

}  // namespace

// A raw peer of the earlier protocol at a tool's message port: the answer
// to its handshake is an earlier-form context, a "Ping" gets a "Pong" in
// the earlier form on the same connection, and a "Command Line" reaches
// the registered handler with the source named "vitcNameDFLT".
TEST_F(ToolTest, AnEarlierProtocolPeerPingsAndSends) {
    Drive a(bin + "/ipcdrive");
    // The earlier protocol names no instance: its patterns carry the
    // default name, which a tool started without a name has.
    a.send("tool Echo vitcNameDFLT");
    std::string ready = a.line();
    ASSERT_EQ(ready.rfind("tool ready port ", 0), 0u) << a.seen;
    int toolPort = atoi(ready.c_str() + strlen("tool ready port "));
    a.send("register \"Command Line\"");
    ASSERT_EQ(a.line(), "registered") << a.seen;

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(toolPort));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    vipcOldCntx me = {0, 0, 0, 2, "127.0.0.1", int32_t(getpid()), 4};
    ASSERT_TRUE(writeOldCntx(fd, &me));
    expectOldCntx(readFrame(fd), 0, 4);   // "Echo" is no row of the tool table

    auto sendOld = [&](int mid, int dtype, const char* text) {
        vipcOldCntx any = {};
        vipcOldMsg m = {501, mid, &me, &any, text ? int32_t(strlen(text) + 1) : 0, dtype,
                        qxWord(text), 0};
        ASSERT_TRUE(writeOldMsg(fd, &m));
    };
    sendOld(13, DTypeVOID, nullptr);
    std::string pong = readFrame(fd);
    ASSERT_FALSE(pong.empty()) << a.seen;
    vipcOldMsg* m = vipcOldXtractMsg(pong.data(), nullptr, uint32_t(pong.size()));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, 501);
    EXPECT_EQ(m->mid, 48);
    EXPECT_EQ(m->match->tid, 2);
    vitcTransDestroyOldMsg(m);

    sendOld(23, DTypeSTR, "x");
    EXPECT_EQ(a.until("recv "), "recv \"Command Line\" type=7 data=x src=Vipctool/vitcNameDFLT")
        << a.seen;
    close(fd);
}

// A server of the earlier protocol registers its channel with the name
// server in the earlier form; a tool sending to it gets the channel with
// version 501 and speaks the earlier form on it: a handshake without
// "5.20", then a message with version word 501 and the integer message id.
TEST_F(ToolTest, AClientChannelToAnEarlierServerSpeaksTheEarlierForm) {
    Drive a(bin + "/ipcdrive");
    startTool(a, "Cli A");   // the name server runs from here on
    std::unique_ptr<vipcEndpnt, void (*)(vipcEndpnt*)> listener(
        vipcIsockCreate(ModeSERVER, 0, htonl(INADDR_LOOPBACK), 0, 0, IsockSTREAM),
        [](vipcEndpnt* e) {
            vipcEndpntClose(e);
            vipcEndpntDestroy(e);
        });
    ASSERT_NE(listener, nullptr);

    int ns = connectLoopback(atoi(getenv("VNSD_DFMLIO")));
    ASSERT_GE(ns, 0);
    vipcOldCntx me = {0, 0, 0, 22, "127.0.0.1", int32_t(getpid()), 4};   // 22: "Example"
    ASSERT_TRUE(writeOldCntx(ns, &me));
    ASSERT_FALSE(readFrame(ns).empty());
    vipcOldCntx vnsd = {0, 0, 0, 1, "", 0, 4};
    vipcOldChan chan = {nullptr, nullptr, &me, listener.get(), nullptr, 1};
    vipcOldMsg reg = {501, 5, &me, &vnsd, 0, DTypeCHAN, qxWord(&chan), 0};
    ASSERT_TRUE(writeOldMsg(ns, &reg));
    // The name server answers on a reply channel, which this peer has not
    // registered: its log shows the registration.
    bool registered = false;
    for (int i = 0; i < 200 && !registered; i++) {
        std::istringstream lines(log());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Channel Registration from") != std::string::npos &&
                line.find("Example") != std::string::npos) {
                registered = true;
            }
        }
        if (!registered) usleep(50000);
    }
    ASSERT_TRUE(registered) << log();

    a.send("send \"Command Line\" DIRECT hello Example vitcNameDFLT");
    pollfd p = {listener->fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1) << a.seen;
    int fd = accept(listener->fd, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    expectOldCntx(readFrame(fd), 0, 4);   // "Cli" is no row of the tool table
    ASSERT_TRUE(writeOldCntx(fd, &me));

    std::string msg = readFrame(fd);
    ASSERT_GE(msg.size(), 8u) << a.seen;
    EXPECT_EQ(msg.substr(0, 4), std::string("\0\0\x01\xf5", 4));   // 501
    vipcOldMsg* m = vipcOldXtractMsg(msg.data(), nullptr, uint32_t(msg.size()));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mid, 23);   // "Command Line"
    EXPECT_EQ(m->dtype, DTypeSTR);
    EXPECT_STREQ(reinterpret_cast<const char*>(m->data), "hello");
    vitcTransDestroyOldMsg(m);
    EXPECT_EQ(a.line(), "sent");
    close(fd);
    close(ns);
}

// Raw strings between two tools: buffered text goes out in records that
// end at the last newline of a full buffer (2050 bytes asked, 2052 used),
// the rest with a flush; a full buffer without a newline goes out as it
// stands (1000 asked, 1024 used).
TEST_F(ToolTest, RawStringsGoOutAsWholeLines) {
    Drive a(bin + "/ipcdrive");
    startTool(a, "Rcv r");
    a.send("raw serve Rcv");
    ASSERT_EQ(a.line(), "raw ready") << a.seen;
    Drive b(bin + "/ipcdrive");
    startTool(b, "Snd s");
    b.send("raw line nothing-open");
    EXPECT_EQ(b.line(), "error 1314");
    b.send("raw open Rcv 2050");
    ASSERT_EQ(b.line(), "raw open") << b.seen;
    b.send("raw line hello");
    EXPECT_EQ(b.line(), "raw sent");
    b.send("raw flush");
    EXPECT_EQ(b.line(), "raw sent");
    EXPECT_EQ(a.until("raw "), "raw 6 hello\\n") << a.seen;

    b.send("raw fill 300");   // 2590 bytes of "line K\n"
    EXPECT_EQ(b.line(), "raw sent");
    std::string first = a.until("raw ");
    int n = atoi(first.c_str() + 4);
    EXPECT_GT(n, 2052 - 9) << first;
    EXPECT_LE(n, 2052) << first;
    b.send("raw flush");
    EXPECT_EQ(b.line(), "raw sent");
    EXPECT_EQ(atoi(a.until("raw ").c_str() + 4), 2590 - n) << a.seen;

    b.send("raw open Rcv 1000");
    ASSERT_EQ(b.line(), "raw open") << b.seen;
    b.send("raw line " + std::string(1500, 'x'));
    EXPECT_EQ(b.line(), "raw sent");
    EXPECT_EQ(a.until("raw "), "raw 1024 " + std::string(40, 'x')) << a.seen;
    b.send("raw flush");
    EXPECT_EQ(b.line(), "raw sent");
    EXPECT_EQ(atoi(a.until("raw ").c_str() + 4), 1500 + 1 - 1024) << a.seen;
}

// "Execute" and "Command Line" from the wire reach registered handlers
// only: a tool without an "Execute" handler runs nothing.
TEST_F(ToolTest, AnExecuteFromTheWireRunsNothing) {
    Drive a(bin + "/ipcdrive");
    startTool(a, "Echo A");
    a.send("register \"Command Line\"");
    ASSERT_EQ(a.line(), "registered") << a.seen;
    Drive b(bin + "/ipcdrive");
    startTool(b, "Cli B");
    std::string marker = dir + "/executed";
    b.send("send Execute DIRECT \"touch " + marker + "\" Echo A");
    EXPECT_EQ(b.line(), "sent") << b.seen;
    b.send("send \"Command Line\" DIRECT \"touch " + marker + "\" Echo A");
    EXPECT_EQ(b.line(), "sent") << b.seen;
    // The command line came after the execute on the same connection.
    EXPECT_EQ(a.until("recv "), "recv \"Command Line\" type=7 data=touch " + marker + " src=Cli/B")
        << a.seen;
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}
