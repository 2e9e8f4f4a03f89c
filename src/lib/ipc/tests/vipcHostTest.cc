// Host names from peers: texts that cannot be host names are never looked
// up, answers and failures are kept, and a resolver that does not answer
// holds neither a host comparison nor a dispatch.  The resolver is a fake
// of the test's, so nothing depends on the machine's name service.

#include "vipcCntx.h"
#include "vipcHost.h"
#include "vitc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <netdb.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The fake resolver: names of the table answer with their address; names
// beginning with "stall" wait until the test lets them go (or a minute);
// every other name fails.
std::mutex fakeLockV;
std::condition_variable fakeGoV;
bool fakeReleasedV;
std::vector<std::string> fakeAskedV;
const std::map<std::string, std::string> fakeHostsV = {
    {"here.test", "10.0.0.1"}, {"alias.test", "10.0.0.1"}, {"there.test", "10.0.0.2"},
    {"stall-late.test", "10.0.0.9"}};

int fakeResolve(const char* host, uint32_t* addr) {
    std::unique_lock<std::mutex> hold(fakeLockV);
    fakeAskedV.emplace_back(host);
    std::string name(host);
    if (name.starts_with("stall")) {
        fakeGoV.wait_for(hold, std::chrono::minutes(1), [] { return fakeReleasedV; });
    }
    int rc = EAI_NONAME;
    auto it = fakeHostsV.find(name);
    if (it != fakeHostsV.end()) {
        in_addr a;
        inet_aton(it->second.c_str(), &a);
        *addr = a.s_addr;
        rc = 0;
    }
    return rc;
}

size_t asked() {
    std::lock_guard<std::mutex> hold(fakeLockV);
    return fakeAskedV.size();
}

bool released() {
    std::lock_guard<std::mutex> hold(fakeLockV);
    return fakeReleasedV;
}

void release() {
    std::lock_guard<std::mutex> hold(fakeLockV);
    fakeReleasedV = true;
    fakeGoV.notify_all();
}

// Waits (at most a minute) until an answer is kept for the name.
bool keptWithin(const char* host) {
    for (int i = 0; i < 6000; i++) {
        if (vipcHostKnown(host) != -1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class vipcHost : public ::testing::Test {
protected:
    void SetUp() override {
        vipcHostForget();
        fakeAskedV.clear();
        fakeReleasedV = false;
        vipcHostResolveP = fakeResolve;
        vipcHostWaitMs = 1000;
        vipcHostKeepMs = 600000;
    }
    void TearDown() override {
        release();
        EXPECT_TRUE(vipcHostWaitIdle(60000)) << "a look-up outlived the test";
        vipcHostForget();
        vipcHostResolveP = saved;
        vipcHostWaitMs = 1000;
        vipcHostKeepMs = 30000;
    }
    vipcHostResolveProc saved = vipcHostResolveP;
};

}  // namespace

TEST_F(vipcHost, OnlyTextsThatCanBeHostNamesAreLookedUp) {
    struct Case {
        std::string name;
        int valid;
    };
    const std::vector<Case> cases = {
        {"here.test", 1}, {"localhost", 1}, {"a-b.c_d.test", 1}, {"here.test.", 1},
        {std::string(63, 'a') + ".test", 1}, {"x2", 1},
        {"", 0}, {".", 0}, {"a..test", 0}, {".test", 0}, {"-a.test", 0}, {"a-.test", 0},
        {"a b.test", 0}, {"a;rm -rf.test", 0}, {"a@b.test", 0}, {"a\n", 0}, {"h\xc3\xa9.test", 0},
        {std::string(64, 'a') + ".test", 0}, {"1.2.3.999", 0}, {"12.34.56.789.0", 0}, {"a.test..", 0},
        {std::string(126, 'a') + "." + std::string(126, 'b') + ".test", 0},   // 259 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vipcHostNameValid(c.name.c_str()), c.valid) << "[" << c.name << "]";
        if (!c.valid) {
            uint32_t addr;
            EXPECT_EQ(vipcHostAddr(c.name.c_str(), &addr), 0) << c.name;
            EXPECT_EQ(vipcCntxCmpHosts(c.name.c_str(), "here.test"), -1) << c.name;
        }
    }
    // Nothing was asked for: not the texts, nor the other side of their
    // comparisons, which cannot be equal anyway.
    EXPECT_EQ(asked(), 0u);
}

TEST_F(vipcHost, AnswersAndFailuresAreKept) {
    EXPECT_EQ(vipcCntxCmpHosts("here.test", "alias.test"), 0);
    EXPECT_EQ(vipcCntxCmpHosts("here.test", "10.0.0.1"), 0);
    EXPECT_EQ(vipcCntxCmpHosts("here.test", "there.test"), -1);
    EXPECT_EQ(vipcCntxCmpHosts("nowhere.test", "here.test"), -1);
    EXPECT_EQ(asked(), 4u);
    // Asked again: all from what is kept; a name known not to resolve
    // spares looking up the other side.
    EXPECT_EQ(vipcCntxCmpHosts("alias.test", "here.test"), 0);
    EXPECT_EQ(vipcCntxCmpHosts("nowhere.test", "there.test"), -1);
    EXPECT_EQ(vipcCntxCmpHosts("unseen.test", "nowhere.test"), -1);
    EXPECT_EQ(asked(), 4u);
    EXPECT_EQ(vipcHostKnown("nowhere.test"), 0);
    EXPECT_EQ(vipcHostKnown("unseen.test"), -1);
    // An answer whose time is over is asked for again.
    vipcHostForget();
    vipcHostKeepMs = 0;
    EXPECT_EQ(vipcCntxCmpHosts("nowhere.test", "10.0.0.1"), -1);
    EXPECT_EQ(vipcCntxCmpHosts("nowhere.test", "10.0.0.1"), -1);
    EXPECT_EQ(asked(), 6u);
}

// A resolver that hangs: the comparison gives up, later names are not
// waited for while it hangs, no more than a few look-ups run at once, and
// the late answer is kept for the next comparison.
TEST_F(vipcHost, AResolverThatDoesNotAnswerHoldsNobody) {
    vipcHostWaitMs = 200;
    EXPECT_EQ(vipcCntxCmpHosts("stall-late.test", "10.0.0.9"), -1);
    EXPECT_FALSE(released()) << "the comparison waited for the resolver";
    for (int i = 0; i < 10; i++) {
        std::string name = "stall-" + std::to_string(i) + ".test";
        EXPECT_EQ(vipcCntxCmpHosts(name.c_str(), "10.0.0.9"), -1);
    }
    EXPECT_EQ(vipcCntxCmpHosts("stall-late.test", "10.0.0.9"), -1);
    EXPECT_FALSE(released());
    EXPECT_LE(asked(), 4u);
    release();
    ASSERT_TRUE(keptWithin("stall-late.test"));
    size_t before = asked();
    EXPECT_EQ(vipcCntxCmpHosts("stall-late.test", "10.0.0.9"), 0);
    EXPECT_EQ(asked(), before);
}

namespace {

int pingsV;
void ping(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord) { pingsV++; }

}  // namespace

// Messages from peers naming hosts the resolver hangs on are dispatched
// without waiting for it, while a peer whose host is known by another name
// still reaches the entry.
TEST_F(vipcHost, ADispatchDoesNotWaitOnAPeersHostName) {
    vipcHostWaitMs = 200;
    vipcVnsdProcess = 1;
    pingsV = 0;
    vipcCntx* own = vitcCntxCreate(0, 0, 0, "Echo", "A", "", 10, 4);
    vipcCntx* from = vitcCntxCreate(0, 0, 0, "*", "*", "here.test", 0, 0);
    ASSERT_EQ(vitcRegister("Ping", own, from, ping, 0), 0);
    auto fromHost = [](const char* host, int pid) {
        vipcCntx* src = vitcCntxCreate(5, 6, 7, "Peer", "B", host, pid, 4);
        vitcDispatch("Ping", src, nullptr, 0, 0, 0);
        vipcCntxDestroy(src);
    };
    fromHost("alias.test", 99);
    EXPECT_EQ(pingsV, 1);
    for (int i = 0; i < 20; i++) {
        fromHost(("stall-peer" + std::to_string(i) + ".test").c_str(), 100 + i);
    }
    EXPECT_FALSE(released()) << "a dispatch waited for the resolver";
    EXPECT_EQ(pingsV, 1);
    fromHost("alias.test", 99);
    EXPECT_EQ(pingsV, 2);
    vipcDsptchFreeAll();
    vipcCntxDestroy(own);
    vipcCntxDestroy(from);
    vipcVnsdProcess = 0;
}
