// Internet-socket end points: address records, lookups and sockets on
// the loopback interface.

#include "vipcErr.h"
#include "vipcTestErr.h"
#include "vipcIsock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <string>

namespace {


// Callback for the output routines: the qxWord carries the address of a std::string, and each line
// handed over is appended, so the whole dump builds up in order.
void collect(qxWord data, const char* line) {
    *reinterpret_cast<std::string*>(data) += line;
}

}  // namespace

// The test expects a variable named by upper-casing the service and adding "_DFMLIO" to win:
// "qxTestSvc" reads QXTESTSVC_DFMLIO and gives 7. With no variable, an unknown service falls back
// to the default passed in, 58927.
TEST(vipcIsock, PortFromTheEnvironmentThenTheDefault) {
    setenv("VNSD_DFMLIO", "40001", 1);
    EXPECT_EQ(vipcIsockPortNum("vnsd", "tcp", 58927), 40001);
    // Each variable is unset straight after its check so it cannot reach later cases or tests in
    // the same process.
    unsetenv("VNSD_DFMLIO");
    EXPECT_EQ(vipcIsockPortNum("vnsd-not-a-service", "tcp", 58927), 58927);
    setenv("QXTESTSVC_DFMLIO", "7", 1);
    EXPECT_EQ(vipcIsockPortNum("qxTestSvc", "tcp", 1), 7);
    unsetenv("QXTESTSVC_DFMLIO");
}

// VIPC_QUEUE_MAX: a positive number of type long sets the cap; anything
// else, a number out of that range too, leaves the default.
TEST(vipcIsock, QueueCapFromTheEnvironment) {
    // The cap expected whenever the variable is absent or its text is refused.
    const long dflt = IsockQUEUE_MAX;
    struct Case {
        const char* text;   // null: unset
        long cap;
    } cases[] = {
        {nullptr, dflt},
        {"1000000", 1000000},
        {"1", 1},
        {"9223372036854775807", 9223372036854775807L},   // the largest long
        {"9223372036854775808", dflt},                   // one past it
        {"99999999999999999999", dflt},
        {"-9223372036854775809", dflt},
        {"1e30", dflt},
        {"0", dflt},
        {"-1", dflt},
        {"abc", dflt},
        {"12abc", dflt},
        {"", dflt},
    };
    // Each case sets or unsets the variable and then asks again, so the test needs every call to
    // read the environment anew.
    for (const Case& c : cases) {
        // Failures name the text under test, or "(unset)", so a failing case can be told apart.
        SCOPED_TRACE(c.text != nullptr ? c.text : "(unset)");
        if (c.text != nullptr) setenv("VIPC_QUEUE_MAX", c.text, 1);
        else unsetenv("VIPC_QUEUE_MAX");
        EXPECT_EQ(vipcIsockQueueMax(), c.cap);
    }
    // Left unset so later tests see the default cap.
    unsetenv("VIPC_QUEUE_MAX");
}

TEST(vipcIsock, HostLookups) {
    const uint32_t* a = vipcIsockHnmToInet("127.0.0.1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, htonl(INADDR_LOOPBACK));
    a = vipcIsockHnmToInet("localhost");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ntohl(*a) >> 24, 127u);
    uint32_t zero = 0;
    EXPECT_STREQ(vipcIsockInetToHnm(&zero), "Unknown Host");
}

// No broadcast is ever sent: the loopback interface has no broadcast address.
TEST(vipcIsock, BroadcastAddressOfLoopbackIsRefused) {
    // Cleared first so each pendingError check sees the error left by the call just made.
    vipcErrClear(0);
    EXPECT_EQ(vipcIsockInetToBroad(nullptr), nullptr);
    EXPECT_EQ(pendingError(), 1106);
    uint32_t lo = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(vipcIsockInetToBroad(&lo), nullptr);
    EXPECT_EQ(pendingError(), 1111);
    // An address reserved for documentation, so no local interface carries it.
    uint32_t nowhere = inet_addr("192.0.2.77");
    EXPECT_EQ(vipcIsockInetToBroad(&nowhere), nullptr);
    EXPECT_EQ(pendingError(), 1113);
}

TEST(vipcIsock, AddressRecordCopyAndDump) {
    vipcIsockAddr* a = vipcIsockAddrCreate(0, htonl(INADDR_LOOPBACK), 4321,
                                           htonl(INADDR_LOOPBACK), IsockSTREAM);
    // The original is marked connected only to show that the copy comes back unconnected.
    a->state = IsockCONNECTED;
    vipcIsockAddr* c = vipcIsockAddrCopy(a);
    EXPECT_EQ(c->state, IsockUNCONNECTED);
    EXPECT_EQ(ntohs(c->peer.sin_port), 4321);
    // 16 is the size of a sockaddr_in on the platform.
    EXPECT_EQ(c->length, 16);
    std::string dump;
    vipcIsockAddrOutput(c, collect, qxWord(&dump));
    EXPECT_NE(dump.find("    Sin_family:             2 (Internet address family)\n"),
              std::string::npos) << dump;
    EXPECT_NE(dump.find("  Address type:             1 (Stream)\n"), std::string::npos);
    EXPECT_NE(dump.find("  Address state:            Unconnected\n"), std::string::npos);
    EXPECT_NE(dump.find("    R_sin_addr.s_addr:      127.0.0.1 ("), std::string::npos);
    vipcIsockAddrDestroy(a);
    vipcIsockAddrDestroy(c);
    dump.clear();
    // A null record still writes one line rather than nothing.
    vipcIsockAddrOutput(nullptr, collect, qxWord(&dump));
    EXPECT_EQ(dump, "Ipc Inet Address: NULL\n");
}
