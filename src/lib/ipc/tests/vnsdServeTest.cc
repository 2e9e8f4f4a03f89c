// vnsdServeTest.cc -- the name server and tools under many replies, peers
// that stop half-way and connections from other hosts: real vnsd and
// ipcdrive processes on loopback, and raw peers of the test's own.

#include "vipcTestDrive.h"
#include "vipcTestRaw.h"
#include "vitc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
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

// vnsd takes -f only: anything else prints its usage and starts nothing.
TEST_F(ServeTest, VnsdRefusesUnknownArguments) {
    const std::vector<std::vector<const char*>> argsList = {{"--help"}, {"-x"}, {"-f", "more"}};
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
