// vnsdServeTest.cc -- the name server and tools under many replies, peers
// that stop half-way and connections from other hosts: real vnsd and
// ipcdrive processes on loopback, and raw peers of the test's own.

#include "vipcTestDrive.h"
#include "vipcTestRaw.h"
#include "vitc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <ifaddrs.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

class ServeTest : public ToolTest {
public:
    pid_t vnsdPid = -1;

    // The default time-outs for reply, handshake and start: a busy machine
    // is not to be mistaken for a peer that holds others up.
    void SetUp() override {
        ToolTest::SetUp();
        setenv("VIPC_TIMEOUT", "12", 1);
    }
    void TearDown() override {
        stopVnsd();
        ToolTest::TearDown();
    }
    // Starts "vnsd -f" with the extra environment and waits until its log
    // says it listens (the n-th time in this test).
    void startVnsd(const Env& env, int n = 1) {
        vnsdPid = fork();
        if (vnsdPid == 0) {
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            execl((bin + "/vnsd").c_str(), "vnsd", "-f", nullptr);
            _exit(127);
        }
        ASSERT_TRUE(logCountReaches("listening on port", n)) << log();
    }
    void stopVnsd() {
        if (vnsdPid <= 0) return;
        kill(vnsdPid, SIGTERM);
        waitpid(vnsdPid, nullptr, 0);
        vnsdPid = -1;
        unlink(pidFile.c_str());
    }
    int vnsdPort() { return atoi(getenv("VNSD_DFMLIO")); }
    // The port of a tool's message channel, from its "tool ready" line.
    int startToolPort(Drive& d, const std::string& tidAndName) {
        d.send("tool " + tidAndName);
        std::string ready = d.line(60);
        EXPECT_EQ(ready.rfind("tool ready port ", 0), 0u) << d.seen;
        return atoi(ready.c_str() + strlen("tool ready port "));
    }
    // Runs a call and gathers its reply lines up to "call returned"; a line
    // of any other kind (an error) ends the list too.
    std::vector<std::string> callReplies(Drive& d, const std::string& call, int seconds = 60) {
        d.send(call);
        std::vector<std::string> replies;
        for (;;) {
            std::string l = d.line(seconds);
            if (l.rfind("reply ", 0) != 0) {
                if (l != "call returned") replies.push_back("ended by: " + l);
                return replies;
            }
            replies.push_back(l);
        }
    }
};

// CPU seconds (user and system) and resident and peak resident kilobytes
// of a process.
struct Usage {
    double cpu = 0;
    long rssKb = 0;
    long peakKb = 0;
};

Usage usageOf(pid_t pid) {
    Usage u;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t at = text.rfind(')');
    if (at == std::string::npos) return u;
    std::istringstream fields(text.substr(at + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; i++) {
        if (i == 14) utime = atol(f.c_str());
        if (i == 15) stime = atol(f.c_str());
    }
    u.cpu = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) u.rssKb = atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) u.peakKb = atol(line.c_str() + 6);
    }
    return u;
}

// Lowers a process's descriptor limit so that only spare more descriptors
// can be opened.
bool limitDescriptors(pid_t pid, int spare) {
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    int open = 0;
    while (struct dirent* e = readdir(d)) open += e->d_name[0] != '.';
    closedir(d);
    struct rlimit limit = {rlim_t(open + spare), rlim_t(open + spare)};
    return prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

// Connections to a port on loopback that send nothing and only hold a
// descriptor of the peer's; those the peer does not accept wait in its
// queue (non-blocking, so that a full queue does not hold the test up).
struct Held {
    std::vector<int> fds;
    Held(int port, int n) {
        for (int i = 0; i < n; i++) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            struct sockaddr_in sin = {};
            sin.sin_family = AF_INET;
            sin.sin_port = htons(uint16_t(port));
            sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(fd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin);
            fds.push_back(fd);
        }
    }
    void release() {
        for (int fd : fds) close(fd);
        fds.clear();
    }
    ~Held() { release(); }
};

// Waits for the rest of a window of the given seconds, reading what the
// driver prints meanwhile.
void waitOut(Drive& d, std::chrono::steady_clock::time_point from, int seconds) {
    auto end = from + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           end - std::chrono::steady_clock::now()).count());
        if (left > 0) d.line(left / 1000 + 1);
    }
}

// The text of the error logs ("PROGRAM-PID.err") of a process in a directory.
std::string errLogOf(const std::string& dir, pid_t pid) {
    std::string text;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        std::string name = f.path().filename();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".err" &&
            name.find("-" + std::to_string(pid) + ".") != std::string::npos) {
            std::ifstream in(f.path());
            std::stringstream s;
            s << in.rdbuf();
            text += s.str();
        }
    }
    return text;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

std::vector<std::string> expectedReplies(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) out.push_back("reply \"Query\" data=r" + std::to_string(i));
    std::sort(out.begin(), out.end());
    return out;
}

// Every answer to a multicast call arrives, call after call, however many
// tools ask the name server for the caller's reply channel at once; the
// name server still serves a new tool afterwards.
void answerEveryCall(ServeTest& t, const std::string& bin, int tools, int calls) {
    std::vector<std::unique_ptr<Drive>> r;
    for (int i = 0; i < tools; i++) r.push_back(std::make_unique<Drive>(bin + "/ipcdrive"));
    for (int i = 0; i < tools; i++) r[size_t(i)]->send("tool Query R" + std::to_string(i));
    for (int i = 0; i < tools; i++) {
        std::string ready = r[size_t(i)]->line(120);
        ASSERT_EQ(ready.rfind("tool ready port ", 0), 0u) << i << ": " << r[size_t(i)]->seen;
        r[size_t(i)]->send("register Query r" + std::to_string(i));
    }
    for (int i = 0; i < tools; i++) ASSERT_EQ(r[size_t(i)]->line(60), "registered") << i;
    Drive caller(bin + "/ipcdrive");
    t.startToolPort(caller, "Cli Q");
    for (int run = 0; run < calls; run++) {
        std::vector<std::string> replies = t.callReplies(caller, "call Query MULTI|MANY q Query");
        std::sort(replies.begin(), replies.end());
        EXPECT_EQ(replies, expectedReplies(tools)) << "run " << run;
    }
    Drive late(bin + "/ipcdrive");
    t.startToolPort(late, "Late L");
    // All killed before any is reaped: a sanitizer process takes a while
    // to tear down, and a hundred of them one after another take seconds.
    for (const auto& d : r) kill(d->pid, SIGKILL);
}

// A generous wait for each further reply: tools starting at once under a
// sanitizer on a busy machine take a while to be served, and a reply that
// is lost never comes however long one waits.
TEST_F(ServeTest, ThreeToolsAnswerTwoMulticastCalls) {
    setenv("VIPC_TIMEOUT_REPLY_ADDTNL", "3", 1);
    answerEveryCall(*this, bin, 3, 2);
    unsetenv("VIPC_TIMEOUT_REPLY_ADDTNL");
}

TEST_F(ServeTest, AHundredToolsAnswerThreeMulticastCalls) {
    setenv("VIPC_TIMEOUT_REPLY_ADDTNL", "5", 1);
    startVnsd({});
    answerEveryCall(*this, bin, 100, 3);
    unsetenv("VIPC_TIMEOUT_REPLY_ADDTNL");
}

// A peer that stops inside its handshake or inside a record holds up
// neither the name server nor a tool: multicasts between two other tools
// are delivered while four such peers stall at once, and each stalled peer
// is dropped at its own time-out.
TEST_F(ServeTest, AStalledPeerHoldsNobodyUp) {
    const int timeOut = 6;
    setenv("VIPC_TIMEOUT_HANDSHAKE", std::to_string(timeOut).c_str(), 1);
    startVnsd({});
    Drive a(bin + "/ipcdrive"), b(bin + "/ipcdrive");
    int toolPort = startToolPort(a, "Echo A");
    startToolPort(b, "Cli B");
    a.send("register Echo ok");
    ASSERT_EQ(a.line(), "registered");
    vipcCntx* c = vitcCntxCreate(1, 2, 3, "Raw", "peer", "vm", 4242, 4);
    constexpr size_t nCases = 4;
    struct Case {
        const char* what;
        bool toVnsd;
        bool inHandshake;
    } cases[nCases] = {{"vnsd, handshake", true, true}, {"vnsd, record", true, false},
                       {"tool, handshake", false, true}, {"tool, record", false, false}};
    Raw stalled[nCases];
    std::string before[nCases];
    auto t0 = std::chrono::steady_clock::now();
    std::string hs = frame(handshakeRecord(c));
    for (size_t i = 0; i < nCases; i++) {
        ASSERT_TRUE(stalled[i].connectTo(cases[i].toVnsd ? vnsdPort() : toolPort)) << cases[i].what;
        stalled[i].send(cases[i].inHandshake ? hs.substr(0, hs.size() / 2)
                                             : hs + std::string("\0\0\0\x64" "cut", 7));
    }
    for (int n = 0; n < 2; n++) {
        std::string text = "m" + std::to_string(n);
        b.send("send Echo MULTI " + text + " Echo");
        EXPECT_EQ(b.line(), "sent");
        EXPECT_EQ(a.until("recv"), "recv \"Echo\" type=7 data=" + text + " src=Cli/B") << a.seen;
    }
    // Still connected when the messages have passed: nobody waited for them.
    for (size_t i = 0; i < nCases; i++)
        EXPECT_FALSE(stalled[i].endsWithin(0, &before[i])) << cases[i].what;
    for (size_t i = 0; i < nCases; i++) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(stalled[i].endsWithin(4 * timeOut, &before[i]));
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(timeOut - 1));
        // The handshake was answered only when it was whole.
        const std::string& got = before[i];
        EXPECT_EQ(got.size() >= 8 ? got.substr(4, 4) : got, cases[i].inHandshake ? "" : "5.20");
    }
    vipcCntxDestroy(c);
    // Both still serve.
    b.send("call Echo DIRECT x Echo A");
    EXPECT_EQ(b.until("call returned", 30), "call returned") << b.seen;
    unsetenv("VIPC_TIMEOUT_HANDSHAKE");
}

// Who may connect: without VIPC_HOSTS this host (127.0.0.2 is loopback);
// with it, only the hosts it lists ("+" every host).  A refused peer is
// closed before any answer, and the refusal is logged once.
TEST_F(ServeTest, OnlyAllowedHostsConnect) {
    struct Case {
        const char* hosts;   // null: not set
        bool allowed;
    } cases[] = {{nullptr, true}, {"127.0.0.1", false}, {"127.0.0.1 127.0.0.2", true},
                 {"+", true}, {"localhost", false}};
    vipcCntx* c = vitcCntxCreate(1, 2, 3, "Raw", "peer", "vm", 4242, 4);
    int started = 0, refused = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hosts != nullptr ? k.hosts : "(not set)");
        Env env;
        if (k.hosts != nullptr) env.push_back({"VIPC_HOSTS", k.hosts});
        startVnsd(env, ++started);
        Raw peer;
        if (!peer.connectTo(vnsdPort(), "127.0.0.2")) {
            stopVnsd();
            vipcCntxDestroy(c);
            GTEST_SKIP() << "cannot bind 127.0.0.2";
        }
        peer.send(frame(handshakeRecord(c)));
        if (k.allowed) {
            EXPECT_EQ(peer.record().substr(0, 4), "5.20");
        } else {
            std::string before;
            EXPECT_TRUE(peer.endsWithin(15, &before));
            EXPECT_EQ(before, "");
            refused++;
        }
        stopVnsd();
        EXPECT_EQ(logCount("refused a connection from 127.0.0.2"), refused) << log();
    }
    vipcCntxDestroy(c);
}

// A tool refuses the same way and reports it in its error log.
TEST_F(ServeTest, AToolRefusesUnlistedHosts) {
    setenv("VIPC_HOSTS", "127.0.0.1", 1);
    setenv("QX_LOGDIR", dir.c_str(), 1);
    Drive a(bin + "/ipcdrive");
    int port = startToolPort(a, "Echo A");
    Raw peer;
    if (!peer.connectTo(port, "127.0.0.2")) GTEST_SKIP() << "cannot bind 127.0.0.2";
    std::string before;
    EXPECT_TRUE(peer.endsWithin(15, &before));
    EXPECT_EQ(before, "");
    // The tool goes on serving allowed peers.
    a.send("register Echo ok");
    EXPECT_EQ(a.line(), "registered");
    Drive b(bin + "/ipcdrive");
    startToolPort(b, "Cli B");
    b.send("call Echo DIRECT x Echo A");
    EXPECT_EQ(b.line(), "reply \"Echo\" data=ok") << b.seen;
    // The error log is "PROGRAM-PID.err" in QX_LOGDIR.
    std::string text;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        std::string name = f.path().filename();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".err" &&
            name.find("-" + std::to_string(a.pid) + ".") != std::string::npos) {
            std::ifstream in(f.path());
            std::stringstream s;
            s << in.rdbuf();
            text += s.str();
        }
    }
    EXPECT_NE(text.find("1340"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.2"), std::string::npos);
    unsetenv("VIPC_HOSTS");
    unsetenv("QX_LOGDIR");
}

// Near idle over ten seconds: a process that retried a failing accept at
// once would use a processor second per second and swell.
constexpr int windowSecs = 10;
constexpr double idleCpu = 1.5;
constexpr long idleGrowthKb = 16 * 1024;

// When descriptors run out, the name server leaves its listening socket
// alone for a while instead of spinning on it: it stays near idle, reports
// the failure once, answers the tools it has, and takes new ones as soon as
// descriptors come free.
TEST_F(ServeTest, VnsdOutOfDescriptorsStaysIdleAndServes) {
    setenv("VIPC_TIMEOUT_HANDSHAKE", "120", 1);   // the held connections stay
    startVnsd({});
    Drive a(bin + "/ipcdrive"), b(bin + "/ipcdrive");
    startToolPort(a, "Echo A");
    startToolPort(b, "Cli B");
    a.send("register Echo ok");
    ASSERT_EQ(a.line(), "registered");
    ASSERT_TRUE(limitDescriptors(vnsdPid, 3));
    Held held(vnsdPort(), 30);
    EXPECT_TRUE(logShows("1105")) << log();
    auto from = std::chrono::steady_clock::now();
    Usage before = usageOf(vnsdPid);
    // A tool it has asks it for another tool's channel and is answered.
    b.send("call Echo DIRECT x Echo A");
    EXPECT_EQ(b.line(30), "reply \"Echo\" data=ok") << b.seen;
    EXPECT_EQ(b.line(30), "call returned");
    waitOut(b, from, windowSecs);
    Usage after = usageOf(vnsdPid);
    EXPECT_LT(after.cpu - before.cpu, idleCpu);
    EXPECT_LT(after.rssKb - before.rssKb, idleGrowthKb);
    EXPECT_EQ(logCount("1105"), 1) << log();
    held.release();
    Drive c(bin + "/ipcdrive");
    startToolPort(c, "Late C");
    c.send("call Echo DIRECT y Echo A");
    EXPECT_EQ(c.line(30), "reply \"Echo\" data=ok") << c.seen;
    unsetenv("VIPC_TIMEOUT_HANDSHAKE");
}

// A tool's own port the same way: the tool stays near idle, answers a peer
// it has, reports the failure once in its error log and accepts again once
// descriptors come free.
TEST_F(ServeTest, AToolOutOfDescriptorsStaysIdleAndServes) {
    setenv("VIPC_TIMEOUT_HANDSHAKE", "120", 1);
    setenv("QX_LOGDIR", dir.c_str(), 1);
    startVnsd({});
    Drive a(bin + "/ipcdrive"), b(bin + "/ipcdrive");
    int port = startToolPort(a, "Echo A");
    startToolPort(b, "Cli B");
    a.send("register Echo ok");
    ASSERT_EQ(a.line(), "registered");
    b.send("call Echo DIRECT x Echo A");
    ASSERT_EQ(b.line(30), "reply \"Echo\" data=ok") << b.seen;
    ASSERT_EQ(b.line(30), "call returned");
    ASSERT_TRUE(limitDescriptors(a.pid, 3));
    Held held(port, 30);
    auto from = std::chrono::steady_clock::now();
    Usage before = usageOf(a.pid);
    b.send("call Echo DIRECT y Echo A");
    EXPECT_EQ(b.line(30), "reply \"Echo\" data=ok") << b.seen;
    EXPECT_EQ(b.line(30), "call returned");
    waitOut(a, from, windowSecs);
    Usage after = usageOf(a.pid);
    EXPECT_LT(after.cpu - before.cpu, idleCpu);
    EXPECT_LT(after.rssKb - before.rssKb, idleGrowthKb);
    held.release();
    Drive c(bin + "/ipcdrive");
    startToolPort(c, "Late C");
    c.send("call Echo DIRECT z Echo A");
    EXPECT_EQ(c.line(30), "reply \"Echo\" data=ok") << c.seen;
    // Reported once a descriptor was free to open the error log with.
    EXPECT_EQ(countOf(errLogOf(dir, a.pid), "1105"), 1) << errLogOf(dir, a.pid);
    unsetenv("VIPC_TIMEOUT_HANDSHAKE");
    unsetenv("QX_LOGDIR");
}

// Whether a text holds the word (between blanks or punctuation).
bool hasWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool before = at == 0 || !isalnum(static_cast<unsigned char>(text[at - 1]));
        size_t end = at + word.size();
        bool after = end == text.size() || !isalnum(static_cast<unsigned char>(text[end]));
        if (before && after) return true;
    }
    return false;
}

// A tool that stops reading while another multicasts to it: the name
// server queues at most VIPC_QUEUE_MAX bytes for it, then closes its
// connection and logs it, as for a tool that went; the other tools are
// served all along, and the stopped tool, once it goes on, connects and
// registers again.
TEST_F(ServeTest, VnsdDropsAToolThatStopsReading) {
    // The sanitizer's quarantine would keep every freed message resident.
    std::string asan = getenv("ASAN_OPTIONS") != nullptr ? getenv("ASAN_OPTIONS") : "";
    startVnsd({{"VIPC_QUEUE_MAX", "1000000"},
               {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=1"}});
    Drive a(bin + "/ipcdrive"), b(bin + "/ipcdrive"), c(bin + "/ipcdrive");
    startToolPort(a, "Sink A");
    startToolPort(b, "Src B");
    startToolPort(c, "Other C");
    a.send("register Bulk");
    ASSERT_EQ(a.line(), "registered");
    c.send("register Other");
    ASSERT_EQ(c.line(), "registered");
    Usage before = usageOf(vnsdPid);
    kill(a.pid, SIGSTOP);
    b.send("flood 20000 3000 Bulk MULTI Sink");
    EXPECT_EQ(b.line(300), "flooded 20000") << b.seen;
    EXPECT_TRUE(logShows("closing the connection of")) << log();
    // Both lines name the stopped tool, not the name server itself.
    std::string full = logLineWith("waited unsent for");
    std::string closing = logLineWith("closing the connection of");
    EXPECT_TRUE(hasWord(full, std::to_string(a.pid))) << full;
    EXPECT_FALSE(hasWord(full, std::to_string(vnsdPid))) << full;
    EXPECT_TRUE(hasWord(closing, std::to_string(a.pid))) << closing;
    b.send("send Other MULTI still Other");
    EXPECT_EQ(b.line(), "sent");
    EXPECT_EQ(c.until("recv"), "recv \"Other\" type=7 data=still src=Src/B") << c.seen;
    Usage after = usageOf(vnsdPid);
    // 60 MB went by; at most the limit and the sockets' buffers waited.
    EXPECT_LT(after.peakKb - before.peakKb, 24 * 1024);
    kill(a.pid, SIGCONT);
    // Registered again: a multicast reaches it once more.
    bool reached = false;
    for (int i = 0; i < 30 && !reached; i++) {
        b.send("send Bulk MULTI again Sink");
        EXPECT_EQ(b.line(), "sent");
        std::string l;
        do l = a.line(2); while (!l.empty() && l != "recv \"Bulk\" type=7 data=again src=Src/B");
        reached = !l.empty();
    }
    EXPECT_TRUE(reached) << log();
}

// A tool's queue to another tool has the same limit: a direct send to a
// stopped tool fails once the limit is passed (1341), the channel is
// closed, and the next send opens a new one.
TEST_F(ServeTest, AToolDropsAPeerThatStopsReading) {
    startVnsd({});
    Drive a(bin + "/ipcdrive");
    startToolPort(a, "Sink A");
    a.send("register Bulk");
    ASSERT_EQ(a.line(), "registered");
    setenv("VIPC_QUEUE_MAX", "500000", 1);
    Drive b(bin + "/ipcdrive");
    unsetenv("VIPC_QUEUE_MAX");
    startToolPort(b, "Src B");
    b.send("send Bulk DIRECT first Sink A");
    ASSERT_EQ(b.line(), "sent");
    ASSERT_EQ(a.until("recv"), "recv \"Bulk\" type=7 data=first src=Src/B");
    Usage before = usageOf(b.pid);
    kill(a.pid, SIGSTOP);
    b.send("flood 20000 3000 Bulk DIRECT Sink");
    std::string last = b.until("flooded", 300);
    EXPECT_NE(b.seen.find("error 1341\n"), std::string::npos) << b.seen;
    EXPECT_NE(last, "flooded 20000") << b.seen;
    EXPECT_LT(usageOf(b.pid).peakKb - before.peakKb, 24 * 1024);
    kill(a.pid, SIGCONT);
    // The sink first works through what reached it before the stop; a
    // send meanwhile may find no channel yet (1211).  The sender is not
    // left broken: a send soon reaches the sink again.  What the sink
    // prints of its backlog is read meanwhile: a full pipe would stop it
    // before it answers a new connection.
    bool reached = false;
    std::string answers;
    for (int i = 0; i < 30 && !reached; i++) {
        b.send("send Bulk DIRECT again Sink A");
        std::string answer = b.line();
        answers += answer + "\n";
        if (answer != "sent") {
            while (!a.line(1).empty()) {
            }
            continue;
        }
        std::string got;
        do got = a.line(10); while (!got.empty() && got.find("data=again") == std::string::npos);
        reached = got == "recv \"Bulk\" type=7 data=again src=Src/B";
    }
    EXPECT_TRUE(reached) << answers;
}

// A tool that sends faster than the name server reads is slowed to its
// pace, not cut off: its output to the name server waits for room.
TEST_F(ServeTest, ASenderOutpacingVnsdIsSlowed) {
    startVnsd({});
    Drive a(bin + "/ipcdrive");
    startToolPort(a, "Sink A");
    a.send("register Other");
    ASSERT_EQ(a.line(), "registered");
    setenv("VIPC_QUEUE_MAX", "300000", 1);
    Drive b(bin + "/ipcdrive");
    unsetenv("VIPC_QUEUE_MAX");
    startToolPort(b, "Src B");
    kill(vnsdPid, SIGSTOP);
    // 12 MB: more than the sockets' buffers hold.
    b.send("flood 4000 3000 Bulk MULTI Sink");
    EXPECT_EQ(b.line(2), "") << b.seen;   // waiting for the name server
    kill(vnsdPid, SIGCONT);
    EXPECT_EQ(b.line(120), "flooded 4000") << b.seen;
    b.send("send Other MULTI last Sink");
    EXPECT_EQ(b.line(), "sent");
    EXPECT_EQ(a.until("recv", 60), "recv \"Other\" type=7 data=last src=Src/B") << a.seen;
}

// A host that may not connect is logged once however often it tries, and
// the name server listens on loopback only while no other host may
// connect.
TEST_F(ServeTest, RefusedHostsAreLoggedOnce) {
    startVnsd({{"VIPC_HOSTS", "127.0.0.1"}});
    EXPECT_EQ(logCount("(loopback only)"), 1) << log();
    for (int i = 0; i < 100; i++) {
        Raw peer;
        if (!peer.connectTo(vnsdPort(), "127.0.0.2")) GTEST_SKIP() << "cannot bind 127.0.0.2";
        EXPECT_TRUE(peer.endsWithin(15)) << i;
    }
    EXPECT_EQ(logCount("refused"), 1) << log();
}

// This host's own address other than loopback, or 0.
uint32_t ownOtherAddress() {
    struct ifaddrs* list = nullptr;
    uint32_t found = 0;
    if (getifaddrs(&list) != 0) return 0;
    for (struct ifaddrs* i = list; i != nullptr && found == 0; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        uint32_t a = reinterpret_cast<struct sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        if ((ntohl(a) >> 24) != 127) found = a;
    }
    freeifaddrs(list);
    return found;
}

TEST_F(ServeTest, VnsdListensOnEveryAddressOnlyForOtherHosts) {
    uint32_t other = ownOtherAddress();
    if (other == 0) GTEST_SKIP() << "no address but loopback";
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &other, text, sizeof text);
    struct Case {
        const char* hosts;   // null: not set
        bool everyAddress;
    } cases[] = {{nullptr, false}, {"localhost 127.0.0.1", false}, {"+", true}, {"127.0.0.1 192.0.2.7", true}};
    int started = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hosts != nullptr ? k.hosts : "(not set)");
        Env env;
        if (k.hosts != nullptr) env.push_back({"VIPC_HOSTS", k.hosts});
        startVnsd(env, ++started);
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(uint16_t(vnsdPort()));
        sin.sin_addr.s_addr = other;
        bool reached = connect(fd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin) == 0;
        close(fd);
        EXPECT_EQ(reached, k.everyAddress) << text;
        {
            // A tool told the name server's host by that address reaches
            // it in either case.
            setenv("VNSD_HOSTNAME", text, 1);
            Drive d(bin + "/ipcdrive");
            setenv("VNSD_HOSTNAME", "127.0.0.1", 1);
            startToolPort(d, "Any D");
        }
        stopVnsd();
    }
}

// vnsd takes -f only (and --help, which every program answers): anything
// else prints its usage and starts nothing.
TEST_F(ServeTest, VnsdRefusesUnknownArguments) {
    const std::vector<std::vector<const char*>> argsList = {{"--helpme"}, {"-x"}, {"-f", "more"}};
    for (const auto& args : argsList) {
        SCOPED_TRACE(args[0]);
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(err[1], 2);
            std::vector<const char*> argv = {"vnsd"};
            argv.insert(argv.end(), args.begin(), args.end());
            argv.push_back(nullptr);
            execv((bin + "/vnsd").c_str(), const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(err[1]);
        std::string text;
        char buf[512];
        for (ssize_t got; (got = read(err[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(got));
        close(err[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        EXPECT_NE(text.find("usage: vnsd [-f]"), std::string::npos) << text;
        Raw probe;
        EXPECT_FALSE(probe.connectTo(vnsdPort()));
        EXPECT_NE(access(pidFile.c_str(), F_OK), 0);
    }
}

}  // namespace
