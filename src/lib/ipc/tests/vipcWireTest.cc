// The wire format: golden bytes written and read back, and bad records
// refused cleanly.

#include "vipcErr.h"
#include "vipcMessage.h"
#include "vipcWire.h"

#include "qxMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// "00000004 2A000000" -> bytes; blanks are ignored.
std::string hex(const char* text) {
    std::string bytes;
    for (const char* p = text; *p; p++) {
        if (*p == ' ') continue;
        bytes += char(std::stoi(std::string(p, 2), nullptr, 16));
        p++;
    }
    return bytes;
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i > 0 && i % 4 == 0) text += ' ';
        text += digits[(unsigned char)bytes[i] >> 4];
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

// Pops the pending chain; the number of its newest error, or 0.
int pendingError() {
    qxErr* chain = vipcErrGet();
    int number = chain != nullptr ? chain->number : 0;
    qxErrDestroy(chain);
    return number;
}

}  // namespace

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
        EXPECT_STREQ(back, c.text ? c.text : "");
        EXPECT_EQ(at, bytes.size());
        qxMemFree(back);
    }
    // A length word of 0 is the null string; the position passes the word only.
    std::string zero = hex("00000000 00000004");
    uint32_t at = 0;
    char* back = vipcXtractString(zero.data(), &at, uint32_t(zero.size()));
    EXPECT_STREQ(back, "Null string");
    EXPECT_EQ(at, 4u);
    qxMemFree(back);
}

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
        EXPECT_EQ(__builtin_bswap32(net), w.word) << w.value;
    }
    uint32_t pos = 0;
    std::string u = taken(vipcXchangeUShort(0x1FFFF, nullptr, &pos), pos);
    EXPECT_EQ(toHex(u), "0000FFFF");

    std::string word = hex("FFFF8000");
    uint32_t at = 0;
    EXPECT_EQ(vipcXtractUShort(word.data(), &at, 4), 32768u);
    at = 0;
    EXPECT_EQ(vipcXtractShort(word.data(), &at, 4), -32768);
    at = 0;
    EXPECT_EQ(vipcXtractChar(word.data(), &at, 4), 0);
    at = 0;
    EXPECT_EQ(vipcXtractULong(word.data(), &at, 4), 0xFFFF8000u);
    EXPECT_EQ(at, 4u);
}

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

TEST(vipcWire, WritersIntoTheCallersBuffer) {
    char buffer[32];
    memset(buffer, 0x55, sizeof buffer);
    uint32_t pos = 4;
    EXPECT_EQ(vipcXchangeString("ab", buffer, &pos), buffer);
    EXPECT_EQ(pos, 12u);
    EXPECT_EQ(toHex(std::string(buffer + 4, 8)), "00000004 61620000");
    EXPECT_EQ((unsigned char)buffer[12], 0x55);
}

TEST(vipcWire, LongListGrowsTheBuffer) {
    std::string text(4000, 'x');
    char* list[] = {text.data(), text.data(), text.data(), nullptr};
    uint32_t pos = 0;
    std::string bytes = taken(vipcXchangeStrArray(list, nullptr, &pos), pos);
    EXPECT_EQ(pos, 4u + 3 * (4u + 4004u));
    uint32_t at = 0;
    char** back = vipcXtractStrArray(bytes.data(), &at, pos);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back[2]), text);
    EXPECT_EQ(at, pos);
    vipcStrArrayDestroy(back);
}
