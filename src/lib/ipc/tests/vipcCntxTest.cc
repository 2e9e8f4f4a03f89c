// Contexts: defaults, matching as a pattern, host comparison, copies and
// the printed forms.

#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcErr.h"
#include "qxMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Owns one context for the scope of a test and destroys it on exit. The conversion operator lets
// it be passed wherever a vipcCntx* is expected.
struct CntxPtr {
    vipcCntx* c;
    explicit CntxPtr(vipcCntx* c) : c(c) {}
    ~CntxPtr() { vipcCntxDestroy(c); }
    vipcCntx* operator->() const { return c; }
    operator vipcCntx*() const { return c; }
};

// Builds a fully specified context with gid 10, uid 20, fid 30, tool "vtext", host "localhost" and
// pid 4242. Only the name and channel id vary, so each table case can differ from the reference in
// a single field.
vipcCntx* full(const char* name = "editor1", int cid = 4) {
    return vitcCntxCreate(10, 20, 30, "vtext", name, "localhost", 4242, cid);
}

// Line sink for vipcCntxOutput. The data word carries a std::string pointer, and each printed line
// is appended to it so the test can search the whole dump.
void collect(qxWord data, const char* line) {
    reinterpret_cast<std::string*>(data)->append(line);
}

}  // namespace

// Passing -1, "vitcTidDFLT", a null name and "vhnmDFLT" asks for defaults. The ids come from the
// process and the host from gethostname; the frame and tool ids come from the two globals set just
// before. A null name becomes "*" and a cid of -1 becomes 0.
TEST(vipcCntx, DefaultsAreThisProcess) {
    vipcToolIdV = "vtool";
    vipcFrameIdV = 7;
    CntxPtr c(vitcCntxCreate(-1, -1, -1, "vitcTidDFLT", nullptr, "vhnmDFLT", -1, -1));
    EXPECT_EQ(c->gid, int(getgid()));
    EXPECT_EQ(c->uid, int(getuid()));
    EXPECT_EQ(c->fid, 7);
    EXPECT_STREQ(c->tid, "vtool");
    EXPECT_STREQ(c->name, "*");
    char host[256];
    gethostname(host, sizeof host);
    EXPECT_STREQ(c->hnm, host);
    EXPECT_EQ(c->pid, int(getpid()));
    EXPECT_EQ(c->cid, 0);
    // The globals are reset so that later tests see neither this tool id nor this frame id.
    vipcToolIdV = nullptr;
    vipcFrameIdV = 0;
}

TEST(vipcCntx, MatchingTable) {
    CntxPtr ctx(full());
    struct Case {
        const char* what;
        vipcCntx* pattern;
        int expected;   // -2: any mask that includes the name bit
    };
    std::vector<Case> cases = {
        {"identical", full(), 255},
        {"wildcards only", vitcCntxCreate(0, 0, 0, "*", "*", nullptr, 0, 0), -2},
        {"name pattern", full("edit*"), 255},
        {"other name", full("viewer"), -1},
        {"other channel id", full("editor1", 5), -1},
        {"cid 0 matches", full("editor1", 0), 255 & ~CntxCID},
        {"other gid", vitcCntxCreate(11, 20, 30, "vtext", "editor1", "localhost", 4242, 4), -1},
        {"dotted host", vitcCntxCreate(10, 20, 30, "vtext", "editor1", "127.0.0.1", 4242, 4),
         255},
        {"any host", vitcCntxCreate(10, 20, 30, "vtext", "editor1", nullptr, 4242, 4),
         255 & ~CntxHNM},
        {"other tool", vitcCntxCreate(10, 20, 30, "vplot", "editor1", "localhost", 4242, 4),
         -1},
    };
    for (Case& c : cases) {
        int got = vipcCntxCmp(c.pattern, ctx);
        // The all-wildcard pattern has no single expected mask, so -2 only requires a non-failing
        // result with the name bit set.
        if (c.expected == -2) {
            EXPECT_NE(got, -1) << c.what;
            EXPECT_TRUE(got & CntxNAME) << c.what;
        } else {
            EXPECT_EQ(got, c.expected) << c.what;
        }
        // The vector holds raw pointers, so each pattern is freed here once it has been compared.
        vipcCntxDestroy(c.pattern);
    }
    // A context with channel id 0 is not matched by a pattern naming one.
    CntxPtr zero(full("editor1", 0)), four(full("editor1", 4));
    EXPECT_EQ(vipcCntxCmp(four, zero), -1);
    // A null pattern matches with an empty mask, while a null context never matches.
    EXPECT_EQ(vipcCntxCmp(nullptr, zero), 0);
    EXPECT_EQ(vipcCntxCmp(four, nullptr), -1);
    // vipcCntxCompare returns the requested mask when both are null. With CntxGID | CntxPID it
    // checks only those fields, which agree here although the cids differ.
    EXPECT_EQ(vipcCntxCompare(nullptr, nullptr, 5), 5);
    EXPECT_EQ(vipcCntxCompare(four, zero, CntxGID | CntxPID), CntxGID | CntxPID);
}

TEST(vipcCntx, HostComparison) {
    EXPECT_EQ(vipcCntxCmpHosts("localhost", "127.0.0.1"), 0);
    EXPECT_EQ(vipcCntxCmpHosts("127.0.0.1", "127.0.0.1"), 0);
    EXPECT_EQ(vipcCntxCmpHosts("", "localhost"), -1);
    EXPECT_EQ(vipcCntxCmpHosts("", ""), 0);
    EXPECT_EQ(vipcCntxCmpHosts(nullptr, ""), -1);
    EXPECT_EQ(vipcCntxCmpHosts("no-such-host.invalid", "127.0.0.1"), -1);
}

// Adding a context to a channel's match list sets its chan field. A copy keeps that pointer but is
// not listed, so destroying it leaves the count at 1. Destroying the channel clears chan in the
// listed context before CntxPtr frees it.
TEST(vipcCntx, CopyKeepsTheChannelButNotItsList) {
    vipcCntx* peer = full();
    // A channel with a real context and a terminal-name address.
    char* addr = static_cast<char*>(qxMemCalloc(1, 256, "test"));
    vipcChan* chan = vipcChanCreate(peer, vipcEndpntCreate(EndpntPSEUDO, ModeSERVER, 0,
                                                           nullptr, addr),
                                    nullptr);
    ASSERT_NE(chan, nullptr);
    CntxPtr bound(full());
    vipcChanAddToMatchLst(chan, bound);
    EXPECT_EQ(bound->chan, chan);
    vipcCntx* copy = vipcCntxCopy(bound);
    EXPECT_EQ(copy->chan, chan);
    EXPECT_EQ(chan->matchLst->count, 1);
    vipcCntxDestroy(copy);   // not in the list: the list stays
    EXPECT_EQ(chan->matchLst->count, 1);
    vipcChanDestroy(chan);   // unbinds the listed context
    EXPECT_EQ(bound->chan, nullptr);
}

TEST(vipcCntx, SettersGettersAndNullErrors) {
    CntxPtr c(full());
    // A null name falls back to "*". A 400-character host name is cut to 255 characters.
    EXPECT_EQ(vitcCntxSetName(c, nullptr), 0);
    EXPECT_STREQ(vitcCntxGetName(c), "*");
    std::string longHost(400, 'h');
    EXPECT_EQ(vipcCntxSetHnm(c, longHost.c_str()), 0);
    EXPECT_EQ(strlen(vipcCntxGetHnm(c)), 255u);
    // Earlier errors are cleared so the chain holds only the five below.
    vipcErrClear(0);
    struct Null {
        int result;
        int number;
    };
    std::vector<Null> nulls = {{vipcCntxSetGid(nullptr, 1), 1224},
                               {vitcCntxSetTid(nullptr, "x"), 1218},
                               {vipcCntxSetCid(nullptr, 1), 1229},
                               {vipcCntxGetPid(nullptr), 1071},
                               {vipcCntxGetCid(nullptr), 1255}};
    for (const Null& n : nulls) EXPECT_EQ(n.result, -1);
    qxErr* chain = vipcErrGet();
    int i = int(nulls.size());
    // The chain head is the most recent error, so the loop walks the expected numbers backwards.
    // Ending at i == 0 shows each null call pushed exactly one error.
    for (qxErr* e = chain; e != nullptr; e = e->next) EXPECT_EQ(e->number, nulls[--i].number);
    EXPECT_EQ(i, 0);
    qxErrDestroy(chain);
}

TEST(vipcCntx, PrintedFormsNeverOverrun) {
    std::string name(2000, 'n');
    // A 2000-character name must still print in under 1024 characters. The null tool id prints as
    // "Unknown Tool Id".
    CntxPtr c(vitcCntxCreate(1, 2, 3, nullptr, name.c_str(), "", 5, 99));
    std::string line = vipcCntxToStr(c);
    EXPECT_LT(line.size(), 1024u);
    EXPECT_NE(line.find("Unknown Tool Id"), std::string::npos);
    EXPECT_STREQ(vipcCntxToStr(nullptr), "(vipcCntxNULL)");
    CntxPtr d(full());
    std::string one = vipcCntxToStr(d);
    // The leading field, 10, is printed zero-padded to eight digits followed by a space. Channel
    // id 4 is labelled "Message", in both the one-line form and the dump.
    EXPECT_EQ(one.substr(0, 9), "00000010 ");
    EXPECT_NE(one.find("Message"), std::string::npos);
    std::string dump;
    vipcCntxOutput(d, collect, qxWord(&dump));
    EXPECT_NE(dump.find("  Channel Id:                 4 (Message)\n"), std::string::npos);
    EXPECT_NE(dump.find("  Host name:                  localhost\n"), std::string::npos);
    dump.clear();
    // A null context still yields one line through the sink.
    vipcCntxOutput(nullptr, collect, qxWord(&dump));
    EXPECT_EQ(dump, "Ipc Context:                  vipcCntxNULL\n");
}
