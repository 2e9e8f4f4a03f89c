// The older entry points with integer ids, inside one process as the name
// server keeps its dispatch list (nothing is announced).

#include "vipcTestErr.h"
#include "vitc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> oldCallsV;
// Records each call as mid:data:priv:tid of the source, so a single string shows which integer id,
// data and private word reached the handler.
void oldRecord(int mid, vipcCntx* src, vipcCntx*, int, int, qxWord data, qxWord priv) {
    oldCallsV.push_back(std::to_string(mid) + ":" + std::to_string(long(data)) + ":" +
                        std::to_string(long(priv)) + ":" + (src ? src->tid : ""));
}

// Unregisters itself from inside its own call.
void selfRemoving(int mid, vipcCntx* src, vipcCntx*, int, int, qxWord, qxWord priv) {
    oldCallsV.push_back("self" + std::to_string(long(priv)));
    // A handler may unregister its own entry from inside its call, and that unregister returns 0.
    EXPECT_EQ(vipcUnregister(mid, src, nullptr), 0);
}

TEST(OldEntryPoints, RegisterDispatchUnregister) {
    vipcVnsdProcess = 1;
    // Integer tool id 4 is stored as the text "Pennaril", and vipcCntxGetTid maps it back to 4.
    vipcCntx* own = vipcCntxCreate(1, 2, 3, 4, "vm", 5, 4);   // tool 4, name "*"
    EXPECT_STREQ(own->tid, "Pennaril");
    EXPECT_STREQ(own->name, "*");
    EXPECT_EQ(vipcCntxGetTid(own), 4);
    ASSERT_EQ(vipcRegister(13, own, nullptr, oldRecord, 7), 0);
    // Integer id 13 is registered under the text "Ping".
    EXPECT_STREQ(vipcDsptchLst->mid, "Ping");
    vipcDispatch(13, own, own, 0, 11, 42);
    vipcDispatch(48, own, own, 0, 11, 43);   // nobody registered "Pong"
    EXPECT_EQ(oldCallsV, std::vector<std::string>{"13:42:7:Pennaril"});
    // pending() empties the errors, so the next check sees only what the unregisters leave.
    pending();
    EXPECT_EQ(vipcUnregister(13, own, nullptr), 0);
    // A second unregister finds no entry and returns -1 with error 1020.
    EXPECT_EQ(vipcUnregister(13, own, nullptr), -1);
    EXPECT_EQ(pending(), std::vector<int>{1020});

    oldCallsV.clear();
    ASSERT_EQ(vipcRegister(23, own, nullptr, selfRemoving, 1), 0);
    vipcDispatch(23, own, own, 0, 0, 0);
    // The second dispatch reaches nobody, because the handler removed itself.
    vipcDispatch(23, own, own, 0, 0, 0);
    EXPECT_EQ(oldCallsV, std::vector<std::string>{"self1"});
    vipcDsptchFreeAll();
    vipcCntxDestroy(own);
    vipcVnsdProcess = 0;
}

TEST(OldEntryPoints, IdsOfContextsAndMessages) {
    vipcCntx* c = vipcCntxCreate(0, 0, 0, 0, "", 0, 0);
    EXPECT_STREQ(c->tid, "*");
    EXPECT_EQ(vipcCntxGetTid(c), 0);
    vipcCntxSetTid(c, 43);
    EXPECT_STREQ(c->tid, "Bramsley");
    EXPECT_EQ(vipcCntxGetTid(c), 43);
    // An id with no name in the table still round-trips: 99 reads back as 99.
    vipcCntxSetTid(c, 99);
    EXPECT_EQ(vipcCntxGetTid(c), 99);
    pending();
    EXPECT_EQ(vipcCntxGetTid(nullptr), -1);
    EXPECT_EQ(pending(), std::vector<int>{1234});
    vipcMsg* m = vitcMsgCreate("Save Pennaril Schematic if Modified", vipcCntxCopy(c), nullptr, 0,
                               0, 0);
    // The text id maps back to 135, and a null message gives -1 with error 1033.
    EXPECT_EQ(vipcMsgGetMid(m), 135);
    vipcMsgDestroy(m);
    EXPECT_EQ(vipcMsgGetMid(nullptr), -1);
    EXPECT_EQ(pending(), std::vector<int>{1033});
    std::string out;
    vipcMsgOutput2(23, c, nullptr, 2, 7, qxWord("x"),
                   [](qxWord data, const char* line) { *reinterpret_cast<std::string*>(data) += line; },
                   qxWord(&out));
    EXPECT_NE(out.find("Command Line"), std::string::npos) << out;
    vipcCntxDestroy(c);
}

}  // namespace
