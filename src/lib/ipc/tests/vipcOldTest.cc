// Records of the earlier protocol: translation both ways and freeing.

#include "vipcCntx.h"
#include "vipcMessage.h"
#include "vipcOld.h"
#include "vipcTestErr.h"
#include "qxMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

vipcOldCntx* oldCntx(int tid, const char* host) {
    // Calloc zeroes the whole record, so every field not set here, and the unused tail of hnm,
    // stays zero.
    auto* o = static_cast<vipcOldCntx*>(qxMemCalloc(1, sizeof(vipcOldCntx), "test"));
    o->gid = 10;
    o->uid = 20;
    o->fid = 30;
    o->tid = tid;
    // The host is copied with strcpy, so the callers' short names must fit in hnm.
    std::strcpy(o->hnm, host);
    o->pid = 40;
    o->cid = 4;
    return o;
}

// Old records carry no instance name, so the translated context gets "vitcNameDFLT"; tool id 0
// turns into "*", and 1 turns into "Vnsd".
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
    // A context made from an old record is bound to no channel.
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
    // Unknown texts and "*" turn into 0, while "12x" turns into 12 because its leading digits are
    // read as the number.
    const Case cases[] = {{"Vnsd", 1}, {"Bramsley", 43}, {"no such tool", 0}, {"*", 0}, {"12x", 12}};
    for (const Case& k : cases) {
        vipcCntx* c = vitcCntxCreate(1, 2, 3, k.tid, "instance", "beta", 5, 6);
        vipcOldCntx* o = vitcTransNewToOldCntx(c);
        EXPECT_EQ(o->tid, k.old) << k.tid;
        EXPECT_STREQ(o->hnm, "beta");
        EXPECT_EQ(o->pid, 5);
        EXPECT_EQ(o->cid, 6);
        // Back from the old form, the context has lost "instance" and carries the default name.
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
    // Three slots with two filled; the test later expects the third to read as null after the
    // round trip.
    char** list = vipcStrArrayMalloc(3);
    list[0] = static_cast<char*>(qxMemMalloc(4, "test"));
    std::strcpy(list[0], "one");
    list[1] = static_cast<char*>(qxMemMalloc(4, "test"));
    std::strcpy(list[1], "two");
    char* text = static_cast<char*>(qxMemMalloc(6, "test"));
    std::strcpy(text, "hello");
    char* raw = static_cast<char*>(qxMemMalloc(5, "test"));
    // The embedded nulls show that raw data is carried by its length, not as a string.
    std::memcpy(raw, "a\0b\0c", 5);
    // Each message gets its own source context with tool "Vnsd" and no match, as the checks on
    // back->src and back->match need.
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
    // Each message goes to the old form (version 501) and back (520); the old form is freed before
    // any check, so everything read from back must be its own.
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
        // Message ids travel as integers in the old form: a text with no row becomes 0 on the way
        // out and "0" on the way back.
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
    // A null old message is passed to destroy, and the test expects it to return without harm.
    vitcTransDestroyOldMsg(nullptr);
}

// Old records assembled byte by byte.
struct Bytes {
    // Builds old wire records by hand; each word is written with its most significant byte first.
    std::vector<char> b;
    Bytes& word(uint32_t w) {
        // Shifts of 24, 16, 8 and 0 write 0x01020304 as the bytes 01 02 03 04.
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(char((w >> shift) & 0xff));
        return *this;
    }
    Bytes& str(const std::string& t) {
        // The length word counts the characters plus terminator, rounded up to a multiple of 4:
        // "x" gives 4, "" gives 4, "hello" gives 8.
        size_t n = (t.size() + 1 + 3) & ~size_t(3);
        word(uint32_t(n));
        // Padding is zero bytes, which include the terminator.
        for (size_t i = 0; i < n; ++i) b.push_back(i < t.size() ? t[i] : '\0');
        return *this;
    }
    Bytes& raw(const char* p, size_t n) {
        b.insert(b.end(), p, p + n);
        return *this;
    }
    Bytes& cntx(int tid, const std::string& host) {
        // Seven fields in the order of the old context record: three ids, the tool id, the host
        // string, then pid and cid words.
        return word(7).word(8).word(9).word(uint32_t(tid)).str(host).word(11).word(4);
    }
    uint32_t size() const { return uint32_t(b.size()); }
};

// The head holds version, message id, a source context (tool 0, "alpha"), a match context (tool
// 13, empty host), length and data type; callers append data and the sequence word.
Bytes oldMsgHead(uint32_t version, int mid, int length, int dtype) {
    Bytes m;
    m.word(version).word(uint32_t(mid)).cntx(0, "alpha").cntx(13, "");
    m.word(uint32_t(length)).word(uint32_t(dtype));
    return m;
}

TEST(vipcOldWire, RawDataIsFollowedDirectlyByTheSequenceWord) {
    Bytes in = oldMsgHead(501, 23, 5, DTypeRAW);
    // Raw data has no length prefix and no padding: the sequence word follows its 5 bytes
    // directly, so the record is not word-aligned.
    in.raw("ab\0cd", 5).word(77);
    uint32_t pos = 0;
    // pos advances by the bytes consumed; equal to the size means the whole record was read.
    vipcOldMsg* o = vipcOldXtractMsg(in.b.data(), &pos, in.size());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(pos, in.size());
    EXPECT_EQ(o->seq, 77);
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(o->data), "ab\0cd", 5), 0);
    vipcMsg* m = vitcTransOldToNewMsg(o);
    // The integer ids read from the wire turn into texts: message 23 into "Command Line", tool 13
    // into "TstServ".
    EXPECT_STREQ(m->mid, "Command Line");
    EXPECT_STREQ(m->src->name, "vitcNameDFLT");
    EXPECT_STREQ(m->src->tid, "*");
    EXPECT_STREQ(m->src->hnm, "alpha");
    EXPECT_STREQ(m->match->tid, "TstServ");
    // Written back: the same bytes.
    vipcOldMsg* again = vitcTransNewToOldMsg(m);
    uint32_t wpos = 0;
    // With a null buffer the writer allocates one, which the test later frees with qxMemFree; wpos
    // ends at the number of bytes written.
    char* out = vipcOldXchangeMsg(again, nullptr, &wpos);
    ASSERT_EQ(wpos, in.size());
    EXPECT_EQ(std::memcmp(out, in.b.data(), wpos), 0);
    // The length routine must predict exactly the size the writer produced.
    EXPECT_EQ(vipcOldXchangeMsgLen(again), wpos);
    qxMemFree(out);
    vitcTransDestroyOldMsg(again);
    vitcTransDestroyOldMsg(o);
    vipcMsgDestroy(m);
}

TEST(vipcOldWire, VersionsOutside501To520AreRefused) {
    struct Case { uint32_t version; bool read; };
    // Only versions 501 to 520 inclusive are read.
    const Case cases[] = {{500, false}, {501, true}, {520, true}, {521, false}, {0, false}};
    for (const Case& c : cases) {
        Bytes in = oldMsgHead(c.version, 13, 0, DTypeVOID);
        in.word(1);
        pending();
        uint32_t pos = 0;
        vipcOldMsg* o = vipcOldXtractMsg(in.b.data(), &pos, in.size());
        EXPECT_EQ(o != nullptr, c.read) << c.version;
        if (!c.read) {
            // A refused version consumes nothing: pos stays 0.
            EXPECT_EQ(pos, 0u);
            EXPECT_EQ(pendingError(), 0) << "a version is refused without an error";
        }
        vitcTransDestroyOldMsg(o);
    }
    // A null buffer is refused with 1169, the same number the bad-record test expects.
    EXPECT_EQ(vipcOldXtractMsg(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(pendingError(), 1169);
}

// Every kind of data, written and read back, then translated and freed;
// every cut of the record is a failed read that leaves nothing behind.
TEST(vipcOldWire, EveryDataTypeRoundTripsAndEveryCutFails) {
    // Length 2 is "x" plus its terminator.
    Bytes text = oldMsgHead(501, 23, 2, DTypeSTR);
    text.str("x").word(3);
    Bytes list = oldMsgHead(501, 91, 0, DTypeSTRARRAY);
    // A count word of 2 comes before the two strings.
    list.word(2).str("one").str("two").word(4);
    Bytes cntx = oldMsgHead(501, 49, 0, DTypeCNTX);
    cntx.cntx(43, "gamma").word(5);
    Bytes nested = oldMsgHead(501, 53, 0, DTypeMSG);
    // The inner message, with integer data 99 and sequence 6, is embedded whole before the outer
    // sequence 7.
    Bytes inner = oldMsgHead(501, 13, 0, DTypeINT).word(99).word(6);
    nested.raw(inner.b.data(), inner.size()).word(7);
    Bytes dsptch = oldMsgHead(501, 34, 0, DTypeDSPTCH);
    dsptch.word(13).cntx(1, "h").cntx(0, "").word(8);
    // Type 40 has no data bytes; only the sequence word follows the head.
    Bytes unknown = oldMsgHead(501, 13, 0, 40);
    unknown.word(9);
    const Bytes* all[] = {&text, &list, &cntx, &nested, &dsptch, &unknown};
    // Read, translate, free the old form, translate back and write: equal bytes show that these
    // records lose nothing going both ways.
    for (const Bytes* in : all) {
        uint32_t pos = 0;
        vipcOldMsg* o = vipcOldXtractMsg(in->b.data(), &pos, in->size());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(pos, in->size());
        vipcMsg* m = vitcTransOldToNewMsg(o);
        vitcTransDestroyOldMsg(o);
        vipcOldMsg* back = vitcTransNewToOldMsg(m);
        uint32_t wpos = 0;
        char* out = vipcOldXchangeMsg(back, nullptr, &wpos);
        EXPECT_EQ(wpos, in->size());
        EXPECT_EQ(std::memcmp(out, in->b.data(), in->size()), 0);
        qxMemFree(out);
        vitcTransDestroyOldMsg(back);
        // The receive and send paths hand the data over and lend it: the
        // same message and the same bytes.
        vipcMsg* taken = vipcOldMsgTakeOver(vipcOldXtractMsg(in->b.data(), nullptr, in->size()));
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->dtype, m->dtype);
        vipcOldMsg* lent = vipcOldMsgLend(taken);
        wpos = 0;
        out = vipcOldXchangeMsg(lent, nullptr, &wpos);
        // The lent form is given back before the message it borrows from is destroyed.
        vipcOldMsgGiveBack(lent);
        vipcMsgDestroy(taken);
        EXPECT_EQ(wpos, in->size());
        EXPECT_EQ(std::memcmp(out, in->b.data(), in->size()), 0);
        qxMemFree(out);
        if (m->dtype == DTypeSTRARRAY) {
            EXPECT_STREQ(reinterpret_cast<char**>(m->data)[1], "two");
        } else if (m->dtype == DTypeCNTX) {
            EXPECT_STREQ(reinterpret_cast<vipcCntx*>(m->data)->tid, "Bramsley");
        } else if (m->dtype == DTypeMSG) {
            EXPECT_EQ(reinterpret_cast<vipcMsg*>(m->data)->data, 99);
        }
        vipcMsgDestroy(m);
        // Every shorter prefix must fail and leave cpos at 0, so a read either takes the whole
        // record or nothing.
        for (uint32_t cut = 0; cut < in->size(); ++cut) {
            pending();
            uint32_t cpos = 0;
            EXPECT_EQ(vipcOldXtractMsg(in->b.data(), &cpos, cut), nullptr) << cut;
            EXPECT_EQ(cpos, 0u);
        }
        pending();
    }
}

TEST(vipcOldWire, BadCountsLengthsHostsAndDepthAreFailedReads) {
    std::vector<Bytes> bad;
    bad.push_back(oldMsgHead(501, 23, -1, DTypeRAW));                 // negative length
    bad.push_back(oldMsgHead(501, 23, 1000, DTypeRAW).word(0));       // beyond the record
    // A count of 0xffffffff with no strings behind it.
    bad.push_back(oldMsgHead(501, 91, 0, DTypeSTRARRAY).word(0xffffffffu).word(0));
    // A count of 1000 with no strings behind it.
    bad.push_back(oldMsgHead(501, 91, 0, DTypeSTRARRAY).word(1000).word(0));
    Bytes host;
    // A 256-character host, one more than the 255 that fits below.
    host.word(501).word(13).cntx(0, std::string(256, 'h')).cntx(0, "").word(0).word(0).word(0);
    bad.push_back(host);
    Bytes deep;
    // Ten nested message levels around a void innermost one make 11 messages, so 11 sequence words
    // close them; this depth is refused.
    const Bytes level = oldMsgHead(501, 53, 0, DTypeMSG);
    const Bytes last = oldMsgHead(501, 13, 0, DTypeVOID);
    for (int i = 0; i < 10; ++i) deep.raw(level.b.data(), level.size());
    deep.raw(last.b.data(), last.size());
    for (int i = 0; i < 11; ++i) deep.word(0);
    bad.push_back(deep);
    for (size_t i = 0; i < bad.size(); ++i) {
        pending();
        uint32_t pos = 0;
        EXPECT_EQ(vipcOldXtractMsg(bad[i].b.data(), &pos, bad[i].size()), nullptr) << i;
        EXPECT_EQ(pendingError(), 1169) << i;
    }
    // A host of 255 characters still fits.
    Bytes fits;
    // A lone context with a 255-character host, read straight into hnm; a length of 255 leaves
    // room for the terminator.
    fits.cntx(0, std::string(255, 'h'));
    vipcOldCntx* c = vipcOldXtractCntx(fits.b.data(), nullptr, fits.size());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::strlen(c->hnm), 255u);
    vitcTransDestroyOldCntx(c);
}

TEST(vipcOldWire, AbsentRecordsHaveTheirEmptyForms) {
    uint32_t pos = 0;
    // A null context is written as four zero words, an empty string (length 4, four zero bytes)
    // and two zero words.
    char* b = vipcOldXchangeCntx(nullptr, nullptr, &pos);
    Bytes empty;
    empty.word(0).word(0).word(0).word(0).str("").word(0).word(0);
    ASSERT_EQ(pos, empty.size());
    EXPECT_EQ(std::memcmp(b, empty.b.data(), pos), 0);
    qxMemFree(b);
    pos = 0;
    b = vipcOldXchangeMsg(nullptr, nullptr, &pos);
    Bytes msg;
    // A null message is written as version 520, id 0, two empty contexts, then zero length, type
    // and sequence.
    msg.word(520).word(0).raw(empty.b.data(), empty.size()).raw(empty.b.data(), empty.size());
    msg.word(0).word(0).word(0);
    ASSERT_EQ(pos, msg.size());
    EXPECT_EQ(std::memcmp(b, msg.b.data(), pos), 0);
    qxMemFree(b);
    pos = 0;
    b = vipcOldXchangeChan(nullptr, nullptr, &pos);
    // The empty channel read back starts with one reference.
    vipcOldChan* ch = vipcOldXtractChan(b, nullptr, pos);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->refCount, 1);
    vitcTransDestroyOldChan(ch);
    qxMemFree(b);
    pos = 0;
    b = vipcOldXchangeDsptch(nullptr, nullptr, &pos);
    vipcOldDsptch* d = vipcOldXtractDsptch(b, nullptr, pos);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mid, 0);
    qxMemFree(d->own);
    qxMemFree(d->src);
    vitcTransDestroyOldDsptch(d);
    qxMemFree(b);
}

}  // namespace
