// Records of the earlier protocol: translation both ways and freeing.

#include "vipcCntx.h"
#include "vipcMessage.h"
#include "vipcOld.h"
#include "qxMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

vipcOldCntx* oldCntx(int tid, const char* host) {
    auto* o = static_cast<vipcOldCntx*>(qxMemCalloc(1, sizeof(vipcOldCntx), "test"));
    o->gid = 10;
    o->uid = 20;
    o->fid = 30;
    o->tid = tid;
    std::strcpy(o->hnm, host);
    o->pid = 40;
    o->cid = 4;
    return o;
}

TEST(vipcOld, ContextFromAnOldPeerGetsTheDefaultName) {
    vipcOldCntx* o = oldCntx(0, "alpha");
    vipcCntx* c = vitcTransOldToNewCntx(o);
    EXPECT_STREQ(c->tid, "*");
    EXPECT_STREQ(c->name, "vitcNameDFLT");
    EXPECT_STREQ(c->hnm, "alpha");
    EXPECT_EQ(c->gid, 10);
    EXPECT_EQ(c->uid, 20);
    EXPECT_EQ(c->fid, 30);
    EXPECT_EQ(c->pid, 40);
    EXPECT_EQ(c->cid, 4);
    EXPECT_EQ(c->chan, nullptr);
    vipcCntxDestroy(c);
    o->tid = 1;
    c = vitcTransOldToNewCntx(o);
    EXPECT_STREQ(c->tid, "Vnsd");
    vipcCntxDestroy(c);
    vitcTransDestroyOldCntx(o);
    EXPECT_EQ(vitcTransOldToNewCntx(nullptr), nullptr);
}

TEST(vipcOld, ContextToAnOldPeerLosesItsName) {
    struct Case { const char* tid; int old; };
    const Case cases[] = {{"Vnsd", 1}, {"Bramsley", 43}, {"no such tool", 0}, {"*", 0}, {"12x", 12}};
    for (const Case& k : cases) {
        vipcCntx* c = vitcCntxCreate(1, 2, 3, k.tid, "instance", "beta", 5, 6);
        vipcOldCntx* o = vitcTransNewToOldCntx(c);
        EXPECT_EQ(o->tid, k.old) << k.tid;
        EXPECT_STREQ(o->hnm, "beta");
        EXPECT_EQ(o->pid, 5);
        EXPECT_EQ(o->cid, 6);
        vipcCntx* back = vitcTransOldToNewCntx(o);
        EXPECT_STREQ(back->name, "vitcNameDFLT");
        vipcCntxDestroy(back);
        vitcTransDestroyOldCntx(o);
        vipcCntxDestroy(c);
    }
    EXPECT_EQ(vitcTransNewToOldCntx(nullptr), nullptr);
}

// Each data type goes to the old form and back; the old form is freed
// first, so every piece of data must be the new message's own.
TEST(vipcOld, MessagesSurviveFreeingTheOtherForm) {
    char** list = vipcStrArrayMalloc(3);
    list[0] = static_cast<char*>(qxMemMalloc(4, "test"));
    std::strcpy(list[0], "one");
    list[1] = static_cast<char*>(qxMemMalloc(4, "test"));
    std::strcpy(list[1], "two");
    char* text = static_cast<char*>(qxMemMalloc(6, "test"));
    std::strcpy(text, "hello");
    char* raw = static_cast<char*>(qxMemMalloc(5, "test"));
    std::memcpy(raw, "a\0b\0c", 5);
    auto make = [](const char* mid, int length, int dtype, qxWord data) {
        return vitcMsgCreate(mid, vitcCntxCreate(1, 2, 3, "Vnsd", "n", "h", 4, 5), nullptr, length,
                             dtype, data);
    };
    vipcMsg* msgs[] = {
        make("Ping", 0, DTypeVOID, 0),
        make("Command Line", 6, DTypeSTR, reinterpret_cast<qxWord>(text)),
        make("Get Selected", 5, DTypeRAW, reinterpret_cast<qxWord>(raw)),
        make("Talk", 0, DTypeSTRARRAY, reinterpret_cast<qxWord>(list)),
        make("Pong", 0, DTypeINT, 77),
        make("Uptime", 0, DTypeCNTX,
             reinterpret_cast<qxWord>(vitcCntxCreate(0, 0, 0, "Pelm", "x", "", 0, 0))),
        make("Version", 0, DTypeMSG, reinterpret_cast<qxWord>(make("Ping", 0, DTypeVOID, 0))),
        make("no such message", 0, DTypeVOID, 0),
    };
    for (vipcMsg* m : msgs) {
        ASSERT_NE(m, nullptr);
        m->seq = 9;
        vipcOldMsg* o = vitcTransNewToOldMsg(m);
        EXPECT_EQ(o->version, 501);
        vipcMsg* back = vitcTransOldToNewMsg(o);
        vitcTransDestroyOldMsg(o);
        EXPECT_EQ(back->version, 520);
        EXPECT_EQ(back->seq, 9);
        EXPECT_EQ(back->dtype, m->dtype);
        EXPECT_STREQ(back->src->name, "vitcNameDFLT");
        EXPECT_STREQ(back->src->tid, "Vnsd");
        EXPECT_EQ(back->match, nullptr);
        std::string mid = m->mid;
        EXPECT_EQ(std::string(back->mid), mid == "no such message" ? "0" : mid);
        switch (m->dtype) {
        case DTypeSTR: EXPECT_STREQ(reinterpret_cast<char*>(back->data), "hello"); break;
        case DTypeRAW: EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(back->data), "a\0b\0c", 5), 0); break;
        case DTypeSTRARRAY: {
            char** l = reinterpret_cast<char**>(back->data);
            EXPECT_STREQ(l[0], "one");
            EXPECT_STREQ(l[1], "two");
            EXPECT_EQ(l[2], nullptr);
            break;
        }
        case DTypeINT: EXPECT_EQ(back->data, 77); break;
        case DTypeCNTX: EXPECT_STREQ(reinterpret_cast<vipcCntx*>(back->data)->tid, "Pelm"); break;
        case DTypeMSG: EXPECT_STREQ(reinterpret_cast<vipcMsg*>(back->data)->mid, "Ping"); break;
        default: break;
        }
        vipcMsgDestroy(back);
        vipcMsgDestroy(m);
    }
    EXPECT_EQ(vitcTransNewToOldMsg(nullptr), nullptr);
    EXPECT_EQ(vitcTransOldToNewMsg(nullptr), nullptr);
    vitcTransDestroyOldMsg(nullptr);
}

}  // namespace
