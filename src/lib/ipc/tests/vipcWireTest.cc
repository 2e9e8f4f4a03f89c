// The wire format: golden bytes written and read back, and bad records
// refused cleanly.

#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcDsptch.h"
#include "vipcErr.h"
#include "vipcTestErr.h"
#include "vipcExec.h"
#include "vipcIsock.h"
#include "vipcMessage.h"
#include "vipcWire.h"

#include "qxMem.h"
#include "qxStr.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <string>

namespace {

// "00000004 2A000000" -> bytes; blanks are ignored.
std::string hex(const char* text) {
    // Reads two hex digits per byte with std::stoi and steps past the second digit inside the
    // loop, so the text must hold whole pairs; "00000004 2A000000" gives eight bytes.
    std::string bytes;
    for (const char* p = text; *p; p++) {
        if (*p == ' ') continue;
        bytes += char(std::stoi(std::string(p, 2), nullptr, 16));
        p++;
    }
    return bytes;
}

// Formats bytes as upper-case hex with a blank after every fourth byte, the same layout the golden
// strings use, so failed comparisons print readable words.
std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i > 0 && i % 4 == 0) text += ' ';
        text += digits[(unsigned char)bytes[i] >> 4];
        // Masking with 15 keeps only the low nibble, so a negative char still indexes 0 to 15.
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The bytes a writer produced into its own buffer, which is freed.
std::string taken(char* buffer, const uint32_t& length) {   // length read after the call
    std::string bytes(buffer, length);
    qxMemFree(buffer);
    return bytes;
}


}  // namespace

// Each text is written into a buffer the writer allocates itself, compared with its golden bytes,
// then read back. The length word counts the text, its NUL and zero padding up to a multiple of
// four, so "abc" needs 4 bytes and "abcd" needs 5, rounded up to 8.
TEST(vipcWire, StringsGolden) {
    struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"", "00000004 00000000"},
        {nullptr, "00000004 00000000"},
        {"abc", "00000004 61626300"},
        {"abcd", "00000008 61626364 00000000"},
        {"Ping", "00000008 50696E67 00000000"},
    };
    for (const auto& c : cases) {
        uint32_t pos = 0;
        std::string bytes = taken(vipcXchangeString(c.text, nullptr, &pos), pos);
        EXPECT_EQ(toHex(bytes), toHex(hex(c.bytes))) << (c.text ? c.text : "(null)");
        uint32_t at = 0;
        char* back = vipcXtractString(bytes.data(), &at, uint32_t(bytes.size()));
        ASSERT_NE(back, nullptr);
        // Null and empty texts write the same bytes, so both read back as the empty string.
        EXPECT_STREQ(back, c.text ? c.text : "");
        // The reader's position ends just past the padding, for example at 12 for "abcd".
        EXPECT_EQ(at, bytes.size());
        qxMemFree(back);
    }
    // A length word of 0 is the null string; the position passes the word only.
    std::string zero = hex("00000000 00000004");
    uint32_t at = 0;
    char* back = vipcXtractString(zero.data(), &at, uint32_t(zero.size()));
    // The reader returns the literal text "Null string" for that word, not nullptr.
    EXPECT_STREQ(back, "Null string");
    EXPECT_EQ(at, 4u);
    qxMemFree(back);
}

// Every scalar writer takes an int32_t and writes one four-byte word after narrowing to its kind
// and widening back with sign: 0x1FF as a char keeps 0xFF and becomes 0xFFFFFFFF; 0x18000 as a
// short keeps 0x8000 and becomes 0xFFFF8000.
TEST(vipcWire, ScalarsWidenByKind) {
    struct {
        char* (*write)(int32_t, char*, uint32_t*);
        int32_t value;
        uint32_t word;
    } writes[] = {
        {vipcXchangeChar, 0x1FF, 0xFFFFFFFF},  {vipcXchangeChar, 0x7F, 0x7F},
        {vipcXchangeShort, 0x18000, 0xFFFF8000}, {vipcXchangeInt, -2, 0xFFFFFFFE},
        {vipcXchangeLong, 0x12345678, 0x12345678},
    };
    for (const auto& w : writes) {
        uint32_t pos = 0;
        std::string bytes = taken(w.write(w.value, nullptr, &pos), pos);
        ASSERT_EQ(bytes.size(), 4u);
        uint32_t net;
        memcpy(&net, bytes.data(), 4);
        // The word is copied out and byte-swapped before the comparison, which gives the written
        // value on a little-endian host when the most significant byte comes first.
        EXPECT_EQ(__builtin_bswap32(net), w.word) << w.value;
    }
    uint32_t pos = 0;
    // The unsigned short writer widens with zeros instead: 0x1FFFF keeps 0xFFFF and writes
    // 0000FFFF.
    std::string u = taken(vipcXchangeUShort(0x1FFFF, nullptr, &pos), pos);
    EXPECT_EQ(toHex(u), "0000FFFF");

    std::string word = hex("FFFF8000");
    uint32_t at = 0;
    // Readers narrow one word in the same ways. From FFFF8000 the unsigned short is 0x8000 =
    // 32768, the short is -32768, the char is the low byte 0, and the unsigned long is the whole
    // word. Each read advances the position by 4.
    EXPECT_EQ(vipcXtractUShort(word.data(), &at, 4), 32768u);
    at = 0;
    EXPECT_EQ(vipcXtractShort(word.data(), &at, 4), -32768);
    at = 0;
    EXPECT_EQ(vipcXtractChar(word.data(), &at, 4), 0);
    at = 0;
    EXPECT_EQ(vipcXtractULong(word.data(), &at, 4), 0xFFFF8000u);
    EXPECT_EQ(at, 4u);
}

// A failed scalar read returns a value chosen per kind, -1 for int and 65535 for unsigned short,
// and leaves error 1169 pending. A null buffer, a null position or fewer than four bytes all fail,
// and the position stays at 0.
TEST(vipcWire, ScalarReadersFailWithTheirValues) {
    vipcErrClear(0);
    uint32_t at = 0;
    EXPECT_EQ(vipcXtractInt(nullptr, &at, 4), -1);
    EXPECT_EQ(pendingError(), 1169);
    EXPECT_EQ(vipcXtractUShort(nullptr, nullptr, 4), 65535u);
    EXPECT_EQ(pendingError(), 1169);
    std::string three = hex("000000");
    EXPECT_EQ(vipcXtractInt(three.data(), &at, 3), -1);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(pendingError(), 1169);
}

// A list is a count word followed by each entry in string form: 2, then "a" in 4+4 bytes, then
// "bcde" in 4+8 bytes. Reading it gives a nullptr-terminated array, freed with
// vipcStrArrayDestroy.
TEST(vipcWire, TextListsGolden) {
    char a[] = "a", bc[] = "bcde";
    char* list[] = {a, bc, nullptr};
    uint32_t pos = 0;
    std::string bytes = taken(vipcXchangeStrArray(list, nullptr, &pos), pos);
    EXPECT_EQ(toHex(bytes), "00000002 00000004 61000000 00000008 62636465 00000000");
    uint32_t at = 0;
    char** back = vipcXtractStrArray(bytes.data(), &at, uint32_t(bytes.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back[0], "a");
    EXPECT_STREQ(back[1], "bcde");
    EXPECT_EQ(back[2], nullptr);
    vipcStrArrayDestroy(back);

    pos = 0;
    // A null list writes only a count of 0 and reads back as a non-null array whose first entry is
    // nullptr.
    bytes = taken(vipcXchangeStrArray(nullptr, nullptr, &pos), pos);
    EXPECT_EQ(toHex(bytes), "00000000");
    at = 0;
    back = vipcXtractStrArray(bytes.data(), &at, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], nullptr);
    vipcStrArrayDestroy(back);
}

// Malformed strings and lists: each fails, the position stays, and a good
// item behind it still reads.
TEST(vipcWire, BadItemsFailCleanly) {
    const char* strings[] = {
        "00000003 61626300",              // L not a multiple of 4
        "00000005 61626364 65000000",     // likewise
        "80000000 61626300",              // L of 2^31
        "00000008 61626364 65666768",     // no NUL inside
        "00000008 61626300",              // runs past the record
        "000000",                         // the length word cut
    };
    // Every malformed string makes the reader return nullptr, leave the position at 0 and set
    // error 1169. The error is cleared first, so each 1169 belongs to its own case.
    for (const char* s : strings) {
        std::string bytes = hex(s);
        uint32_t at = 0;
        vipcErrClear(0);
        EXPECT_EQ(vipcXtractString(bytes.data(), &at, uint32_t(bytes.size())), nullptr) << s;
        EXPECT_EQ(at, 0u) << s;
        EXPECT_EQ(pendingError(), 1169) << s;
    }
    const char* lists[] = {
        "FFFFFFFF",                        // count -1
        "40000000 00000004 61000000",      // count 2^30
        "00000002 00000004 61000000",      // second entry missing
        "00000001 00000008 61626364",      // entry without NUL
    };
    for (const char* s : lists) {
        // A good string follows each bad list, but the length handed to the reader stops at the
        // bad part. Reading again from that length then yields "z", which shows the failure
        // neither moved the position nor touched the bytes beyond it.
        std::string bytes = hex(s) + hex("00000004 7A000000");
        uint32_t at = 0;
        uint32_t length = uint32_t(hex(s).size());
        EXPECT_EQ(vipcXtractStrArray(bytes.data(), &at, length), nullptr) << s;
        EXPECT_EQ(at, 0u);
        EXPECT_EQ(pendingError(), 1169) << s;
        at = length;
        char* next = vipcXtractString(bytes.data(), &at, uint32_t(bytes.size()));
        EXPECT_STREQ(next, "z");
        qxMemFree(next);
    }
}

// Given a buffer and a start position, the writer returns that same buffer and writes from
// position 4. A 4-byte length word, then "ab" with its NUL and one zero of padding, takes the
// position to 12, and byte 12 keeps its 0x55 fill.
TEST(vipcWire, WritersIntoTheCallersBuffer) {
    char buffer[32];
    memset(buffer, 0x55, sizeof buffer);
    uint32_t pos = 4;
    EXPECT_EQ(vipcXchangeString("ab", buffer, &pos), buffer);
    EXPECT_EQ(pos, 12u);
    EXPECT_EQ(toHex(std::string(buffer + 4, 8)), "00000004 61620000");
    EXPECT_EQ((unsigned char)buffer[12], 0x55);
}

// Each of the three 4000-character texts needs 4001 bytes, padded to 4004, plus a length word, all
// after the count word: 4 + 3 * 4008 = 12028 bytes from a writer that started without a buffer.
TEST(vipcWire, LongListGrowsTheBuffer) {
    std::string text(4000, 'x');
    char* list[] = {text.data(), text.data(), text.data(), nullptr};
    uint32_t pos = 0;
    std::string bytes = taken(vipcXchangeStrArray(list, nullptr, &pos), pos);
    EXPECT_EQ(pos, 4u + 3 * (4u + 4004u));
    uint32_t at = 0;
    // Reading with exactly pos bytes must consume them all and return the third entry intact.
    char** back = vipcXtractStrArray(bytes.data(), &at, pos);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back[2]), text);
    EXPECT_EQ(at, pos);
    vipcStrArrayDestroy(back);
}

/*
 * Records.
 */

namespace {

// The golden "Ping" record of 116 bytes begins with version word 00000208 (520, the version
// bareMsg sets) and the id "Ping" in string form. The rest are the fields a message writes when it
// has no source, match or data set.
const char* const pingHex =
    "00000208 00000008 50696E67 00000000"
    " 00000000 00000000 00000000 00000004 2A000000 00000004 2A000000 00000004 00000000"
    " 00000000 00000000"
    " 00000000 00000000 00000000 00000004 2A000000 00000004 2A000000 00000004 00000000"
    " 00000000 00000000"
    " 00000000 00000000 00000000";

// Sets only the version, id, data type and data; every other field stays as vipcMsgMalloc leaves
// it, and PingIs116Bytes shows those fields written in their empty forms.
vipcMsg* bareMsg(const char* mid, int dtype, qxWord data) {
    vipcMsg* m = vipcMsgMalloc();
    m->version = 520;
    m->mid = qxStrCpy(mid);
    m->dtype = dtype;
    m->data = data;
    return m;
}

// Writes into a fresh buffer and checks that vipcXchangeMsgLen predicts the same byte count the
// writer used.
std::string written(vipcMsg* m) {
    uint32_t pos = 0;
    char* buffer = vipcXchangeMsg(m, nullptr, &pos);
    EXPECT_EQ(vipcXchangeMsgLen(m), pos);
    return taken(buffer, pos);
}

// The position is optional so that a caller can check where a read stopped; by default it starts
// at 0 and is discarded.
vipcMsg* readBack(const std::string& bytes, uint32_t* at = nullptr) {
    uint32_t pos = 0;
    if (at == nullptr) at = &pos;
    return vipcXtractMsg(bytes.data(), at, uint32_t(bytes.size()));
}

// The values a context read back from its empty form holds: gid 0, tid and name "*", hnm empty,
// pid and cid 0.
void expectMatchAnything(const vipcCntx* c) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gid, 0);
    EXPECT_STREQ(c->tid, "*");
    EXPECT_STREQ(c->name, "*");
    EXPECT_STREQ(c->hnm, "");
    EXPECT_EQ(c->pid, 0);
    EXPECT_EQ(c->cid, 0);
}

}  // namespace

// Writing, reading and writing again must reproduce the golden bytes exactly, and the message read
// back carries match-anything contexts as src and match.
TEST(vipcWireRecords, PingIs116Bytes) {
    vipcMsg* m = bareMsg("Ping", 0, 0);
    std::string bytes = written(m);
    EXPECT_EQ(bytes.size(), 116u);
    EXPECT_EQ(toHex(bytes), toHex(hex(pingHex)));
    vipcMsgDestroy(m);
    vipcMsg* back = readBack(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->mid, "Ping");
    expectMatchAnything(back->src);
    expectMatchAnything(back->match);
    EXPECT_EQ(written(back), bytes);
    vipcMsgDestroy(back);
    // A null message writes the same record with an empty id. In the hex text, the 26 characters
    // from position 9 (the three words of "Ping") become the 17 characters of an empty string,
    // 00000004 00000000.
    EXPECT_EQ(toHex(written(nullptr)), toHex(hex(pingHex)).replace(9, 26, "00000004 00000000"));
}

// Data of every kind written and read back; a missing record travels in
// its empty form and comes back as a record.
TEST(vipcWireRecords, EveryDataTypeRoundTrips) {
    // A connected stream address, wrapped in an end point and a channel with a context and
    // reference count 3, is the data for type 3. A fifo end point with a path, a dispatch entry
    // and an exec record fill types 5, 6 and 16.
    vipcIsockAddr* addr = vipcIsockAddrCreate(1234, htonl(0x7F000001), 80, htonl(0x0A000002),
                                              IsockSTREAM);
    addr->state = IsockCONNECTED;
    vipcEndpnt* sock = vipcEndpntMalloc();
    sock->type = EndpntISOCK;
    sock->fd = 9;
    sock->addr = addr;
    vipcChan* chan = vipcChanMalloc();
    chan->version = 520;
    chan->cntx = vitcCntxCreate(5, 6, 7, "tool", "name", "host", 8, 4);
    chan->endpnt = sock;
    chan->refCount = 3;
    vipcEndpnt* fifo = vipcEndpntMalloc();
    fifo->type = EndpntFIFO;
    fifo->mode = 1;
    fifo->addr = qxMemCalloc(1, 256, "test");
    strcpy(static_cast<char*>(fifo->addr), "/tmp/fifo1");
    vipcDsptch* d = vipcDsptchCreate("Pong", vitcCntxCreate(1, 1, 1, "t", "n", "", 1, 1), nullptr,
                                     nullptr);
    vipcExec* exec = vipcExecMalloc();
    exec->host = qxStrOldCopy("h");
    exec->flags = 0x80;
    exec->envp = vipcStrArrayMalloc(2);
    exec->envp[0] = qxStrOldCopy("A=1");
    struct {
        int dtype;
        qxWord data;
        const char* dump;     // a line the record read back shows
    } cases[] = {
        {3, reinterpret_cast<qxWord>(chan), "Reference Count:              1\n"},
        {5, reinterpret_cast<qxWord>(fifo), "Ipc Fifo Address:           /tmp/fifo1\n"},
        {6, reinterpret_cast<qxWord>(d), "  Message Type:                 Pong\n"},
        {16, reinterpret_cast<qxWord>(exec), "(Unknown data types can't be displayed!)\n"},
        {7, reinterpret_cast<qxWord>(qxStrOldCopy("text")), "\ntext\n"},
        {1, reinterpret_cast<qxWord>(qxStrOldCopy("raw\001\377")), "(Raw data!)\n"},
    };
    // For each type the written bytes are read back and written again; the second writing must
    // match the first, and the vipcMsgOutput dump of the record read back must contain the case's
    // line.
    for (const auto& c : cases) {
        vipcMsg* m = bareMsg("Data", c.dtype, c.data);
        if (c.dtype == 1) m->length = 5;   // raw data carries no length of its own
        std::string bytes = written(m);
        vipcMsg* back = readBack(bytes);
        ASSERT_NE(back, nullptr) << c.dtype;
        EXPECT_EQ(back->dtype, c.dtype);
        if (c.dtype == 3) chan->refCount = 1;   // a record read has one owner
        // For type 3 the comparison writes m again after its count has been set to 1, the count
        // the channel read back carries, because the bytes taken earlier still hold 3.
        EXPECT_EQ(toHex(written(back)), toHex(c.dtype == 3 ? written(m) : bytes)) << c.dtype;
        std::string dump;
        // The lambda captures nothing, so it converts to a plain function pointer; the dump string
        // travels through the qxWord argument.
        vipcMsgOutput(back, [](qxWord o, const char* line) { *reinterpret_cast<std::string*>(o) += line; },
                      qxWord(&dump));
        EXPECT_NE(dump.find(c.dump), std::string::npos) << dump;
        if (c.dtype == 3) {
            // The channel read back has no handler or match list, but it keeps the address fields
            // (port 1234 and the peer address) and the connected state.
            vipcChan* ch = reinterpret_cast<vipcChan*>(back->data);
            EXPECT_EQ(ch->hndlr, nullptr);
            EXPECT_EQ(ch->matchLst, nullptr);
            vipcIsockAddr* a = static_cast<vipcIsockAddr*>(ch->endpnt->addr);
            EXPECT_EQ(ntohs(a->local.sin_port), 1234);
            EXPECT_EQ(a->peer.sin_addr.s_addr, htonl(0x0A000002));
            EXPECT_EQ(a->state, IsockCONNECTED);
        }
        if (c.dtype == 1) {
            EXPECT_EQ(back->length, 5);
            EXPECT_EQ(memcmp(reinterpret_cast<char*>(back->data), "raw\001\377", 5), 0);
            // The five raw bytes sit immediately before the record's last four bytes.
            EXPECT_EQ(toHex(bytes.substr(bytes.size() - 9, 5)), "72617701 FF");
        }
        if (c.dtype == 16) {
            vipcExec* e = reinterpret_cast<vipcExec*>(back->data);
            EXPECT_STREQ(e->envp[0], "A=1");
            EXPECT_STREQ(e->path, "");
            EXPECT_EQ(e->flags, 0x80);
        }
        vipcMsgDestroy(back);
        if (c.dtype == 3) chan->refCount = 1;
        vipcMsgDestroy(m);
    }

    // Missing records: their empty forms.
    for (int dtype : {2, 3, 4, 5, 6, 7, 15, 16}) {
        vipcMsg* m = bareMsg("Empty", dtype, 0);
        vipcMsg* back = readBack(written(m));
        ASSERT_NE(back, nullptr) << dtype;
        void* p = reinterpret_cast<void*>(back->data);
        ASSERT_NE(p, nullptr) << dtype;
        switch (dtype) {
        case 2:
            EXPECT_EQ(static_cast<vipcMsg*>(p)->version, 520);
            EXPECT_STREQ(static_cast<vipcMsg*>(p)->mid, "");
            break;
        case 3:
            EXPECT_EQ(static_cast<vipcChan*>(p)->version, 0);
            EXPECT_EQ(static_cast<vipcChan*>(p)->refCount, 1);
            expectMatchAnything(static_cast<vipcChan*>(p)->cntx);
            EXPECT_EQ(static_cast<vipcChan*>(p)->endpnt->type, 0);
            break;
        case 4: expectMatchAnything(static_cast<vipcCntx*>(p)); break;
        case 5: EXPECT_EQ(static_cast<vipcEndpnt*>(p)->type, 0); break;
        case 6:
            EXPECT_STREQ(static_cast<vipcDsptch*>(p)->mid, "");
            expectMatchAnything(static_cast<vipcDsptch*>(p)->src);
            break;
        case 7: EXPECT_STREQ(static_cast<char*>(p), ""); break;
        case 15: EXPECT_EQ(static_cast<char**>(p)[0], nullptr); break;
        case 16: EXPECT_STREQ(static_cast<vipcExec*>(p)->dir, ""); break;
        }
        vipcMsgDestroy(back);
        vipcMsgDestroy(m);
    }
}

// Type 8 narrows like a char, so 0x1FF writes FFFFFFFF and reads back as -1; the data word is the
// second-last word of the record.
TEST(vipcWireRecords, ScalarsAndTypesWithoutData) {
    vipcMsg* m = bareMsg("S", 8, 0x1FF);
    std::string bytes = written(m);
    EXPECT_EQ(toHex(bytes.substr(bytes.size() - 8, 4)), "FFFFFFFF");
    vipcMsg* back = readBack(bytes);
    EXPECT_EQ(back->data, -1);
    vipcMsgDestroy(back);
    // The word FFFF8000 read as type 10 and as type 9.
    m->dtype = 11;
    m->data = qxWord(int32_t(0xFFFF8000));
    bytes = written(m);
    // The data type is the third word from the end, so rewriting its low byte turns the same data
    // word FFFF8000 into type 10 or type 9, which read it as 32768 and -32768.
    size_t typeAt = bytes.size() - 12;
    for (int dtype : {10, 9}) {
        bytes[typeAt + 3] = char(dtype);
        back = readBack(bytes);
        EXPECT_EQ(back->data, dtype == 10 ? 32768 : -32768);
        vipcMsgDestroy(back);
    }
    // Types 17 and -1 carry nothing: as long as type 0.
    m->dtype = 0;
    size_t plain = written(m).size();
    // Types 17 and -1 write no data, so each record is as long as one of type 0, and each reads
    // back with data 0.
    for (int dtype : {17, -1}) {
        m->dtype = dtype;
        bytes = written(m);
        EXPECT_EQ(bytes.size(), plain);
        back = readBack(bytes);
        EXPECT_EQ(back->data, 0);
        vipcMsgDestroy(back);
    }
    m->dtype = 0;
    vipcMsgDestroy(m);

    // End points of types 6 and 7 take three words.
    for (int type : {6, 7}) {
        vipcEndpnt e = {type, 1, 4, nullptr, nullptr};
        uint32_t pos = 0;
        EXPECT_EQ(taken(vipcXchangeEndpnt(&e, nullptr, &pos), pos).size(), 12u);
    }
}

// A record whose version word is 501 is not read: the reader returns nullptr, the position stays
// at 0, and, unlike with malformed input, no error is pending.
TEST(vipcWireRecords, OtherVersionsAreNotRead) {
    vipcErrClear(0);
    std::string bytes = hex(pingHex);
    // Bytes 2 and 3 set the low half of the big-endian version word to 0x01F5, which is 501.
    bytes[2] = 0x01;
    bytes[3] = char(0xF5);   // 501
    uint32_t at = 0;
    EXPECT_EQ(readBack(bytes, &at), nullptr);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(pendingError(), 0);

    // A nested message of another version leaves the data empty; the
    // sequence number is the word after that version.
    vipcMsg* m = bareMsg("Outer", 2, 0);
    std::string outer = written(m);
    vipcMsgDestroy(m);
    // Type 2 with no data writes an empty nested message, and the outer record up to that nested
    // message is everything before the last 120 bytes. After the nested version 501 comes 0x2A,
    // which the reader takes as the outer sequence number, 42.
    std::string head = outer.substr(0, outer.size() - 120);   // up to the nested message
    std::string cut = head + hex("000001F5 0000002A");
    vipcMsg* back = readBack(cut);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->data, 0);
    EXPECT_EQ(back->seq, 42);
    vipcMsgDestroy(back);
}

// A golden record cut at every length fails cleanly; the record after it
// still reads.
TEST(vipcWireRecords, CutRecordsFailCleanly) {
    // A list of two texts as data type 15 makes the golden record. Each prefix of 0 to size-1
    // bytes is then read with a ping appended, but the ping lies outside the length passed.
    vipcMsg* m = bareMsg("Cut", 15, 0);
    char** list = vipcStrArrayMalloc(3);
    list[0] = qxStrOldCopy("one");
    list[1] = qxStrOldCopy("two");
    m->data = reinterpret_cast<qxWord>(list);
    std::string bytes = written(m);
    vipcMsgDestroy(m);
    std::string ping = hex(pingHex);
    for (size_t n = 0; n < bytes.size(); n++) {
        std::string stream = bytes.substr(0, n) + ping;
        uint32_t at = 0;
        // Every cut fails with nullptr, position 0 and error 1169, and reading from n then yields
        // the appended "Ping", so a failure never consumes bytes.
        EXPECT_EQ(vipcXtractMsg(stream.data(), &at, uint32_t(n)), nullptr) << n;
        EXPECT_EQ(at, 0u);
        EXPECT_EQ(pendingError(), 1169) << n;
        at = uint32_t(n);
        vipcMsg* next = vipcXtractMsg(stream.data(), &at, uint32_t(stream.size()));
        ASSERT_NE(next, nullptr) << n;
        EXPECT_STREQ(next->mid, "Ping");
        vipcMsgDestroy(next);
    }
}

// Malformed records: lengths, counts, data lengths, a string without NUL,
// a host too long for its field, nesting too deep.  Each fails, then the
// next good record reads.
TEST(vipcWireRecords, BadRecordsFailCleanly) {
    std::string ping = hex(pingHex);
    // Builds a record from version 520, the given id bytes, and the 88 bytes of the ping that
    // follow its 16-byte head (version and "Ping"), stopping before its last three words. The tail
    // supplies the rest: a data length, a data type, any data and the sequence word.
    auto patched = [&](const char* mid, const std::string& tail) {
        std::string head = hex("00000208") + hex(mid) + ping.substr(16, 88);
        return head + tail;
    };
    std::string okId = "00000008 50696E67 00000000";
    std::string host300(300, 'h');
    // A context whose host length word, 0x130, covers 300 characters and four NULs, 304 bytes in
    // all, more than the host field holds.
    std::string badHostCntx = hex("00000001 00000002 00000003 00000004 2A000000 00000004 2A000000") +
                              hex("00000130") + host300 + std::string(4, '\0') +
                              hex("00000000 00000000");
    // n messages of data type 2, one inside the other, around a ping.
    auto nested = [&](int n) {
        // Each wrapper is a valid "Ping" message of data type 2 whose data is the next message;
        // the innermost is the golden ping, and the n sequence words close the wrappers from the
        // inside out.
        std::string wrappers, seqs;
        for (int i = 0; i < n; i++) {
            wrappers += patched(okId.c_str(), hex("00000000 00000002"));
            seqs += hex("00000000");
        }
        return wrappers + ping + seqs;
    };
    // Eight levels of nesting still read; the "depth 9" case below must fail.
    vipcMsg* eight = readBack(nested(8));
    EXPECT_NE(eight, nullptr);
    vipcMsgDestroy(eight);
    std::vector<std::pair<const char*, std::string>> cases = {
        {"L 3", patched("00000003 50696E00", hex("00000000 00000000 00000000"))},
        {"L 5", patched("00000005 50696E67 00000000", hex("00000000 00000000 00000000"))},
        {"L 2^31", patched("80000000 50696E67", hex("00000000 00000000 00000000"))},
        {"no NUL", patched("00000004 50696E67", hex("00000000 00000000 00000000"))},
        {"count -1", patched(okId.c_str(), hex("00000000 0000000F FFFFFFFF 00000000"))},
        {"count 2^30", patched(okId.c_str(), hex("00000000 0000000F 40000000 00000000"))},
        {"data -1", patched(okId.c_str(), hex("FFFFFFFF 00000001 00000000"))},
        {"data 8000", patched(okId.c_str(), hex("00001F40 00000001 00000000"))},
        {"host 300", patched(okId.c_str(), hex("00000000 00000004") + badHostCntx + hex("00000000"))},
        {"depth 9", nested(9)},
    };
    for (const auto& c : cases) {
        std::string stream = c.second + ping;
        uint32_t at = 0;
        // The length passed ends before the appended ping, so no bytes beyond the bad record are
        // available to the reader; reading from that length afterwards must still find the ping.
        EXPECT_EQ(vipcXtractMsg(stream.data(), &at, uint32_t(c.second.size())), nullptr) << c.first;
        EXPECT_EQ(pendingError(), 1169) << c.first;
        at = uint32_t(c.second.size());
        vipcMsg* next = vipcXtractMsg(stream.data(), &at, uint32_t(stream.size()));
        ASSERT_NE(next, nullptr) << c.first;
        vipcMsgDestroy(next);
    }
}
