// Managed strings and string buffers.

#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The slot allocator is decided at first use from the environment, so the
// tests of its layout run in fresh processes with a clean environment.
static void expectProbe(const char* name, const qxTestProbeOpts& opts = {}) {
    auto r = qxRunProbe(name, opts);
    EXPECT_EQ(r.status, 0) << name << ": " << r.out << r.err;
}

QX_PROBE(sharedEmptyString) {
    char* a = qxStrAlloc(1);
    char* b = qxStrAlloc(0);
    char* c = qxStrCpy("");
    if (a != b || b != c || a[0] != '\0' || qxStr_HeaderByte(a) != 1) return 1;
    for (int i = 0; i < 3; i++) qxStrFree(a);   // never freed, any number of times
    if (qxStrCpy("") != a) return 2;
    return 0;
}

QX_PROBE(slotSizes) {
    struct {
        size_t n;
        int header;
    } cases[] = {
        {2, 8},        // the smallest slot holds a free-list link
        {7, 8},
        {8, 9},
        {40, 41},
        {62, 63},      // the largest slot
        {63, 0},       // a large string of its own
        {5000, 0},
    };
    for (const auto& c : cases) {
        char* s = qxStrAlloc(c.n);
        memset(s, 'x', c.n - 1);
        s[c.n - 1] = '\0';
        if (qxStr_HeaderByte(s) != c.header) {
            printf("n=%zu header=%d\n", c.n, qxStr_HeaderByte(s));
            return 1;
        }
        qxStrFree(s);
    }
    return 0;
}

QX_PROBE(slotReuse) {
    char* a = qxStrAlloc(20);
    char* b = qxStrAlloc(20);
    char* other = qxStrAlloc(30);
    qxStrFree(a);
    qxStrFree(b);
    // Most recently freed first; only slots of the same size are reused.
    if (qxStrAlloc(30) == b) return 1;
    if (qxStrAlloc(20) != b || qxStrAlloc(20) != a) return 2;
    qxStrFree(other);
    return 0;
}

QX_PROBE(blockRestBecomesSlot) {
    // Fill the first block to 10 bytes from its end: 64 slots of 63 bytes
    // and one of 38 take 4070 of its 4080 bytes.
    for (int i = 0; i < 64; i++) qxStrAlloc(62);
    char* last = qxStrAlloc(37);
    char* next = qxStrAlloc(19);           // a 20-byte slot: a new block
    if (next == last + 38) return 1;
    char* rest = qxStrAlloc(9);            // a 10-byte slot: the old block's rest
    if (rest != last + 38 || qxStr_HeaderByte(rest) != 10) return 2;
    return 0;
}

QX_PROBE(disabledAllocator) {
    if (!qxStr_IsOff()) return 1;
    char* s = qxStrCpy("plain");
    qxStrFree(s);                          // straight to the heap
    char* e = qxStrAlloc(1);               // no shared empty string either
    qxStrFree(e);
    return 0;
}

QX_PROBE(terminate) {
    qxStrBuf* empty = qxStrBufCreate(0);   // holds the shared empty string
    char* s = qxStrCpy("kept");
    qxStrFree(s);
    qxStrTerminate();
    if (!qxStr_IsOff()) return 1;
    qxStrBufDestroy(empty);                // frees the shared string: ignored
    char* after = qxStrCpy("after the end");
    qxStrFree(after);
    qxStrTerminate();                      // a second end does nothing
    return 0;
}

TEST(qxStr, SlotAllocator) {
    expectProbe("sharedEmptyString");
    expectProbe("slotSizes");
    expectProbe("slotReuse");
    expectProbe("blockRestBecomesSlot");
    expectProbe("terminate");
}

TEST(qxStr, DisabledAllocator) {
    for (const char* var : {"QX_STRDISABLE=1", "QX_PURIFY=1"}) {
        qxTestProbeOpts opts;
        opts.env.push_back(var);
        expectProbe("disabledAllocator", opts);
    }
    qxTestProbeOpts debug;
    debug.env.push_back("QX_MEMDBG=1");
    debug.env.push_back("QX_STRDISABLE=1");
    expectProbe("disabledAllocator", debug);    // every string a checked block
}

TEST(qxStr, CopiesAndJoins) {
    EXPECT_EQ(qxStrCpy(nullptr), nullptr);
    EXPECT_EQ(qxStrOldCopy(nullptr), nullptr);
    char* s = qxStrCpy("a managed copy");
    char* old = qxStrOldCopy("a heap copy");
    char* both = qxStrCatAlloc("left+", "right");
    EXPECT_STREQ(s, "a managed copy");
    EXPECT_STREQ(old, "a heap copy");
    EXPECT_STREQ(both, "left+right");
    std::string longText(300, 'L');
    char* joined = qxStrCatAlloc(longText.c_str(), "!");
    EXPECT_EQ(std::string(joined), longText + "!");
    qxStrFree(s);
    qxMemFree(old);
    qxStrFree(both);
    qxStrFree(joined);
}

TEST(qxStr, SharedConcatenation) {
    EXPECT_STREQ(qxStrCat(qxStrCat("a", "b"), "c"), "abc");
    EXPECT_STREQ(qxStrCat("x", qxStrCat("y", "z")), "xyz");
    EXPECT_STREQ(qxStrCat(nullptr, nullptr), "");
    EXPECT_STREQ(qxStrCat(nullptr, "only"), "only");
    std::string big(1000, 'b');
    const char* r = qxStrCat(big.c_str(), big.c_str());
    EXPECT_EQ(strlen(r), 2000u);
    EXPECT_STREQ(qxStrCat(r, "") + 1995, "bbbbb");
}

TEST(qxStrBuf, GrowthAndAppends) {
    qxStrBuf* buf = qxStrBufCreate(3);
    qxStrBufAppend(buf, "abc");
    EXPECT_EQ(buf->capacity, 3);
    qxStrBufAppend(buf, "d");                     // length 4: capacity 8
    EXPECT_EQ(buf->capacity, 8);
    EXPECT_EQ(buf->length, 4);
    EXPECT_STREQ(qxStrBufString(buf), "abcd");
    qxStrBufAppendN(buf, "efghij", 2);
    qxStrBufAppendN(buf, "abc", 10);              // no more than the string
    EXPECT_STREQ(qxStrBufString(buf), "abcdefabc");
    EXPECT_EQ(buf->capacity, 18);
    qxStrBufAppendChar(buf, 0);                   // counted, text unchanged
    EXPECT_EQ(buf->length, 10);
    EXPECT_STREQ(qxStrBufString(buf), "abcdefabc");
    qxStrBufClear(buf);
    EXPECT_EQ(buf->length, 0);
    EXPECT_EQ(buf->capacity, 18);
    EXPECT_STREQ(qxStrBufString(buf), "");
    qxStrBufDestroy(buf);
}

TEST(qxStrBuf, AppendStringsGrowsOnce) {
    qxStrBuf* buf = qxStrBufCreate(0);
    EXPECT_STREQ(qxStrBufString(buf), "");
    qxStrBufAppendStrings(buf, "ab", "cd", "ef", nullptr);
    EXPECT_EQ(buf->capacity, 12);                 // twice the final length 6
    EXPECT_STREQ(qxStrBufString(buf), "abcdef");
    qxStrBufAppendStrings(buf, nullptr);
    EXPECT_EQ(buf->length, 6);
    qxStrBufDestroy(buf);
}

TEST(qxStrBuf, LongTexts) {
    qxStrBuf* buf = qxStrBufCreate(16);
    std::string expected;
    for (int i = 0; i < 5000; i++) {
        std::string piece = std::to_string(i) + ",";
        qxStrBufAppend(buf, piece.c_str());
        expected += piece;
    }
    EXPECT_EQ(std::string(qxStrBufString(buf)), expected);
    EXPECT_EQ(size_t(buf->length), expected.size());
    EXPECT_GE(size_t(buf->capacity), expected.size());
    qxStrBufDestroy(buf);
}
