// Message records: creation, deep copies, destruction by data type, dumps.

#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcTestErr.h"
#include "vipcExec.h"
#include "vipcMessage.h"

#include "qxMem.h"
#include "qxStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {


// Every context shares ids 1, 2, 3 and host "vm"; only the tool id and pid vary, so records can be
// told apart in dumps.
vipcCntx* cntx(const char* tid, int pid) {
    return vitcCntxCreate(1, 2, 3, tid, "inst", "vm", pid, 4);
}

// The copy is allocated with qxMemMalloc, the allocator the library's own blocks come from, so a
// message can own it.
char* text(const char* s) {
    char* block = static_cast<char*>(qxMemMalloc(strlen(s) + 1, "test"));
    strcpy(block, s);
    return block;
}

// The lambda has no captures, so it converts to the plain callback pointer; the string's address
// travels through the qxWord.
std::string dumpOf(vipcMsg* m) {
    std::string out;
    vipcMsgOutput(m, [](qxWord d, const char* line) { *reinterpret_cast<std::string*>(d) += line; },
                  qxWord(&out));
    return out;
}

}  // namespace

TEST(vipcMsg, CreateNeedsIdAndSourceAndTakesNothingOnFailure) {
    vipcErrClear(0);
    vipcCntx* match = cntx("b", 2);
    // With no source the create fails with 1034, and the match passed in stays with the caller.
    EXPECT_EQ(vitcMsgCreate("Ping", nullptr, match, 0, 0, 0), nullptr);
    EXPECT_EQ(pendingError(), 1034);
    EXPECT_EQ(vitcMsgCreate(nullptr, match, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(pendingError(), 1034);
    vipcCntxDestroy(match);   // still the caller's

    // The context built inline is handed to the message; it is never destroyed apart from it.
    vipcMsg* m = vitcMsgCreate("Ping", cntx("a", 1), nullptr, 0, 0, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, 520);
    EXPECT_EQ(m->seq, 0);
    EXPECT_STREQ(vitcMsgGetMid(m), "Ping");
    vipcMsgDestroy(m);
    EXPECT_EQ(vitcMsgGetMid(nullptr), nullptr);
    EXPECT_EQ(pendingError(), 1033);
    EXPECT_STREQ(vipcMsgDTypeStrV[11], "Interger");
}

// Every kind of owned data is copied deep: destroying the original leaves
// the copy whole (the sanitizers see any sharing).
TEST(vipcMsg, CopiesAreDeepByDataType) {
    // The inner message owns a text and two contexts; as the data of a type 2 outer message, it
    // shows that a copy reaches the innermost data.
    vipcMsg* inner = vitcMsgCreate("Inner", cntx("in", 7), cntx("out", 8), 0, 7,
                                   reinterpret_cast<qxWord>(text("inner text")));
    vipcExec* exec = vipcExecMalloc();
    exec->path = text("/bin/true");
    exec->argv = vipcStrArrayMalloc(2);
    exec->argv[0] = text("true");
    char** list = vipcStrArrayMalloc(3);
    list[0] = text("x");
    list[1] = text("yz");
    char* raw = text("raw!");
    struct {
        int dtype;
        int length;
        qxWord data;
    } cases[] = {
        {2, 0, reinterpret_cast<qxWord>(inner)},
        {1, 5, reinterpret_cast<qxWord>(raw)},
        {4, 0, reinterpret_cast<qxWord>(cntx("c", 9))},
        {15, 0, reinterpret_cast<qxWord>(list)},
        {16, 0, reinterpret_cast<qxWord>(exec)},
        {11, 0, 77},
    };
    // For each type the original is dumped, destroyed, and the copy is dumped and read after that,
    // so any block shared between them would show up.
    for (const auto& c : cases) {
        vipcMsg* m = vitcMsgCreate("Msg", cntx("a", 1), cntx("b", 2), c.length, c.dtype, c.data);
        // Set to 5 only to show that a copy restarts its sequence at 0.
        m->seq = 5;
        vipcMsg* copy = vipcMsgCopy(m);
        ASSERT_NE(copy, nullptr) << c.dtype;
        EXPECT_EQ(copy->seq, 0);
        std::string before = dumpOf(m);
        vipcMsgDestroy(m);
        EXPECT_EQ(dumpOf(copy), before) << c.dtype;
        switch (c.dtype) {
        case 2:
            EXPECT_STREQ(reinterpret_cast<char*>(reinterpret_cast<vipcMsg*>(copy->data)->data),
                         "inner text");
            break;
        case 1: EXPECT_EQ(memcmp(reinterpret_cast<char*>(copy->data), "raw!", 5), 0); break;
        case 15: EXPECT_STREQ(reinterpret_cast<char**>(copy->data)[1], "yz"); break;
        case 16: EXPECT_STREQ(reinterpret_cast<vipcExec*>(copy->data)->argv[0], "true"); break;
        // Type 11 data is a plain value, copied as it stands.
        case 11: EXPECT_EQ(copy->data, 77); break;
        }
        vipcMsgDestroy(copy);
    }
    EXPECT_EQ(vipcMsgCopy(nullptr), nullptr);
}

TEST(vipcMsg, DumpIsPaddedAndScalarsPrintByKind) {
    // Type 9 reads only the low 16 bits as a signed short: 0x0001FFFF keeps 0xFFFF, printed as -1;
    // as type 10 it prints 65535.
    vipcMsg* m = vitcMsgCreate("Ping", cntx("a", 1), nullptr, 0, 9, 0x0001FFFF);
    std::string dump = dumpOf(m);
    const char* lines[] = {
        "Ipc Message:\n",
        "  Type:                         Ping\n",
        "  Source\nIpc Context:\n",
        "  Match\nIpc Context:                  vipcCntxNULL\n",
        "  Data Length:                  (Unused)\n",
        "  Data Type:                    9 (Short)\n",
        "  Data:                         \n-1\n",
    };
    // Each line is searched for on its own, so their order within the dump is not checked.
    for (const char* line : lines) EXPECT_NE(dump.find(line), std::string::npos) << line;
    m->dtype = 10;
    EXPECT_NE(dumpOf(m).find("(Unsigned short)\n  Data:                         \n65535\n"),
              std::string::npos);
    m->dtype = 8;
    // As type 8 only the low byte counts: 0x141 keeps 0x41, printed as "A".
    m->data = 0x141;
    EXPECT_NE(dumpOf(m).find("  Data:                         \nA\n"), std::string::npos);
    // Raw data with length 0 and no block prints a marker instead of bytes.
    m->dtype = 1;
    m->length = 0;
    m->data = 0;
    EXPECT_NE(dumpOf(m).find("(Raw data!)\n"), std::string::npos);
    // 23 lies past the known types, so both the type name and the data fall back to their unknown
    // forms.
    m->dtype = 23;
    std::string unknown = dumpOf(m);
    EXPECT_NE(unknown.find("23 (Unknown message type)"), std::string::npos);
    EXPECT_NE(unknown.find("(Unknown data types can't be displayed!)\n"), std::string::npos);
    // Back to type 0, which the log form shows as void with no data, before the message is
    // destroyed.
    m->dtype = 0;

    // The text form is cut to its 80-byte buffer.
    EXPECT_STREQ(vipcMsgName(m), "#<Ipc message Ping>");
    // The name is replaced through qxStrFree and qxStrCpy, so the message still owns a block from
    // the same allocator.
    qxStrFree(m->mid);
    m->mid = qxStrCpy(std::string(200, 'z').c_str());
    // A 200-character name is cut to 79 characters, leaving room for the terminator in the 80-byte
    // buffer.
    EXPECT_EQ(strlen(vipcMsgName(m)), 79u);
    vipcMsgDestroy(m);
}

TEST(vipcMsg, LogFormIndentsNestedRecords) {
    vipcMsg* m = vitcMsgCreate("Ping", cntx("a", 1), nullptr, 0, 0, 0);
    // Log level and foreground are saved and restored so that later tests keep their logging
    // state.
    int savedLevel = vipcLogLevelV, savedFg = vipcForegroundV;
    vipcLogLevelV = 3;
    vipcForegroundV = 1;
    testing::internal::CaptureStdout();
    vipcMsgLog(3, m);
    vipcMsgLog(4, m);   // above the level: nothing
    std::string out = testing::internal::GetCapturedStdout();
    vipcLogLevelV = savedLevel;
    vipcForegroundV = savedFg;
    // In the log form the nested context sits two spaces deeper than in the plain dump.
    EXPECT_NE(out.find("  Source\n  Ipc Context:\n    Group Id:"), std::string::npos) << out;
    EXPECT_NE(out.find("  Data:                         \n  (Void; no data)\n"), std::string::npos);
    // The first and last positions match only when one message was logged, so the call at level 4
    // wrote nothing.
    EXPECT_EQ(out.find("Ipc Message:"), out.rfind("Ipc Message:"));
    vipcMsgDestroy(m);
}
