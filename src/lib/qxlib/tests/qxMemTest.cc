// Tagged allocation: fast and debug modes, reports, exhaustion, free lists.

#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// The eight bytes that debug mode is expected to place right before and after every block;
// hasGuard compares eight bytes at an address with them.
static const unsigned char kGuard[8] = {0xF0, 0xA5, 0x5A, 0x0F, 0x83, 0x52, 0x3B, 0x6C};

static bool hasGuard(const void* at) {
    return memcmp(at, kGuard, 8) == 0;
}

static std::string usage;
// Report callback: each call brings one line, kept with a newline added.
static void collectUsage(const char* line) {
    usage += line;
    usage += '\n';
}

// The environment of a debug run, with or without a watched tag.
static qxTestProbeOpts debugEnv(const char* watchTag = nullptr) {
    // QX_MEMDBG=1 turns debug mode on, and QX_MEMWATCH names a tag whose calls are traced.
    qxTestProbeOpts opts;
    opts.env.push_back("QX_MEMDBG=1");
    if (watchTag) opts.env.push_back(std::string("QX_MEMWATCH=") + watchTag);
    return opts;
}

/*
 * Fast mode
 */

TEST(qxMem, FastModeBasics) {
    // Zero-byte requests still give distinct non-null blocks.
    void* a = qxMemMalloc(0, "t");
    void* b = qxMemMalloc(0, "t");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    // 7 × 9 = 63 bytes, all expected to be zero.
    unsigned char* z = static_cast<unsigned char*>(qxMemCalloc(7, 9, "t"));
    for (int i = 0; i < 63; i++) EXPECT_EQ(z[i], 0);
    // A null block is allocated afresh, and growing it to 4000 bytes keeps its first bytes.
    char* r = static_cast<char*>(qxMemRealloc(nullptr, 4, "t"));
    memcpy(r, "abc", 4);
    r = static_cast<char*>(qxMemRealloc(r, 4000, "t"));
    EXPECT_STREQ(r, "abc");
    qxMemFree(a);
    qxMemFree(b);
    qxMemFree(z);
    qxMemFree(r);
    // Freeing null is accepted.
    qxMemFree(nullptr);
}

TEST(qxMem, ByteRoutines) {
    const char area[] = "abcabc";
    // Finds the last match within the first n bytes: with n 6 that is the second 'b' at offset 4,
    // and with n 2 the first at offset 1.
    EXPECT_EQ(qxMemRchr(area, 'b', 6), area + 4);
    EXPECT_EQ(qxMemRchr(area, 'b', 2), area + 1);
    EXPECT_EQ(qxMemRchr(area, 'z', 6), nullptr);
    EXPECT_EQ(qxMemRchr(nullptr, 'a', 0), nullptr);   // n = 0 reads nothing
    char overlap[] = "0123456789";
    // Moving five bytes from offset 0 to 2 must give "0101234789". A plain forward byte copy would
    // instead repeat "01" over the overlap.
    EXPECT_EQ(qxMemMove(overlap + 2, overlap, 5), overlap + 2);
    EXPECT_STREQ(overlap, "0101234789");
}

/*
 * Debug mode
 */

QX_PROBE(debugGuards) {
    // Each failed check returns its own code, so the status names the step; 10 means debug mode
    // was not on.
    if (!qxMemDebugOn()) return 10;
    unsigned char* p = static_cast<unsigned char*>(qxMemMalloc(0, "zero"));
    // Zero bytes: both guards adjacent.
    if (!hasGuard(p - 8) || !hasGuard(p)) return 11;
    unsigned char* q = static_cast<unsigned char*>(qxMemMalloc(5, "five"));
    // The trailing guard follows the requested size, not the rounded one.
    if (!hasGuard(q - 8) || !hasGuard(q + 5)) return 12;
    // Unwritten memory shows the pattern.
    if (q[0] != 0xF0 || q[3] != 0x0F || q[4] != 0x83) return 13;
    // Nine bytes are zeroed, with the guard at offset 9.
    unsigned char* c = static_cast<unsigned char*>(qxMemCalloc(3, 3, "nine"));
    if (c[8] != 0 || !hasGuard(c + 9)) return 14;
    // Resizing moves the trailing guard to the new size.
    c = static_cast<unsigned char*>(qxMemRealloc(c, 20, "twenty"));
    if (!hasGuard(c + 20)) return 15;
    qxMemFree(p);
    qxMemFree(q);
    qxMemFree(c);
    // Checks the guards of every live block after the frees; a violation ends the run with an
    // abort, as the violation tests expect.
    qxMem_DbgTestMemory();
    return 0;
}

TEST(qxMem, DebugGuardsAroundEveryBlock) {
    auto r = qxRunProbe("debugGuards", debugEnv());
    EXPECT_EQ(r.status, 0) << r.err;
}

QX_PROBE(debugUsage) {
    void* a = qxMemMalloc(100, "alpha");
    void* b = qxMemMalloc(300, "beta");
    void* c = qxMemMalloc(50, "alpha");
    // At the peak 100+300+50 = 450 bytes are in use. Freeing the 50 leaves 400, of which alpha
    // holds 100 (25%) and beta 300 (75%), one star per percent.
    qxMemFree(c);
    qxMemPrintUsage(collectUsage);
    fputs(usage.c_str(), stdout);
    qxMemFree(a);
    qxMemFree(b);
    return 0;
}

TEST(qxMem, UsageReport) {
    auto r = qxRunProbe("debugUsage", debugEnv());
    ASSERT_EQ(r.status, 0) << r.err;
    // Tags in chain order: the chain of each tag is its hash modulo 101.
    EXPECT_NE(r.out.find("Maximum memory usage=450, current memory usage=400\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("               alpha:    100 (25%) " + std::string(25, '*') + "\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("                beta:    300 (75%) " + std::string(75, '*') + "\n"),
              std::string::npos) << r.out;
}

QX_PROBE(usageSmallTotals) {
    void* a = qxMemMalloc(3, "tiny");
    qxMemPrintUsageStdout();
    qxMemFree(a);
    return 0;
}

TEST(qxMem, UsageBarCountsBytesBelow100) {
    auto r = qxRunProbe("usageSmallTotals", debugEnv());
    ASSERT_EQ(r.status, 0) << r.err;
    // Three bytes are the whole usage, so 100%, yet the bar shows three stars: below 100 bytes the
    // bar counts bytes.
    EXPECT_NE(r.out.find("                tiny:      3 (100%) ***\n"), std::string::npos)
        << r.out;
}

QX_PROBE(fastUsageSilent) {
    void* a = qxMemMalloc(3, "tiny");
    qxMemPrintUsageStdout();
    qxMem_DbgPrintStrings();
    qxMem_DbgTestMemory();
    qxMemFree(a);
    // Returns 1 if debug mode is on. With QX_PURIFY=1 beside QX_MEMDBG=1, the test expects 0 and
    // no output from the report calls.
    return qxMemDebugOn() ? 1 : 0;
}

TEST(qxMem, PurifyOverridesDebug) {
    qxTestProbeOpts opts = debugEnv();
    opts.env.push_back("QX_PURIFY=1");
    auto r = qxRunProbe("fastUsageSilent", opts);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// One byte written past the request is caught by free, resize and test.
QX_PROBE(overrunFree) {
    char* p = static_cast<char*>(qxMemMalloc(5, "victim"));
    // The sixth byte lands on the first byte of the trailing guard, and the free detects it.
    memcpy(p, "ab\tc!X", 6);
    qxMemFree(p);
    return 0;
}
QX_PROBE(overrunRealloc) {
    char* p = static_cast<char*>(qxMemMalloc(13, "victim"));
    // Fourteen bytes go into thirteen; the last lands on the trailing guard, and the resize
    // detects it.
    memset(p, 'x', 14);
    qxMemRealloc(p, 30, "victim");
    return 0;
}
QX_PROBE(overrunTest) {
    char* p = static_cast<char*>(qxMemMalloc(8, "victim"));
    p[-1] = 0;  // the leading guard
    // The check over all blocks finds the changed leading guard.
    qxMem_DbgTestMemory();
    return 0;
}

TEST(qxMem, GuardViolationReports) {
    // Each report has a heading with tag and requested size, the guard's first and last two words
    // as found and as expected, and a dump of the block's start with unprintable bytes shown as
    // dots.
    struct Case {
        const char* probe;
        const char* head;
        const char* first;
        const char* last;
        const char* dump;
    } cases[] = {
        {"overrunFree", "\nError:  memory violation for type victim, size=5:\n",
         "    First 2 longs: f0a55a0f 83523b6c should be f0a55a0f 83523b6c\n",
         "     Last 2 longs: 58a55a0f 83523b6c should be f0a55a0f 83523b6c\n",
         "    Ascii dump of first 75 bytes:\n    ab.c!\n"},
        {"overrunRealloc", "\nError:  memory violation for type victim, size=13:\n",
         "    First 2 longs: f0a55a0f 83523b6c should be f0a55a0f 83523b6c\n",
         "     Last 2 longs: 78a55a0f 83523b6c should be f0a55a0f 83523b6c\n",
         "    xxxxxxxxxxxxx\n"},
        {"overrunTest", "\nError:  memory violation for type victim, size=8:\n",
         "    First 2 longs: f0a55a0f 83523b00 should be f0a55a0f 83523b6c\n",
         "     Last 2 longs: f0a55a0f 83523b6c should be f0a55a0f 83523b6c\n",
         "    Ascii dump of first 75 bytes:\n    ..Z..R;l\n"},
    };
    for (const auto& c : cases) {
        auto r = qxRunProbe(c.probe, debugEnv());
        // Every violation ends in an abort.
        EXPECT_EQ(r.signal, SIGABRT) << c.probe << r.err;
        EXPECT_NE(r.err.find(c.head), std::string::npos) << c.probe << r.err;
        EXPECT_NE(r.err.find(c.first), std::string::npos) << c.probe << r.err;
        EXPECT_NE(r.err.find(c.last), std::string::npos) << c.probe << r.err;
        EXPECT_NE(r.err.find(c.dump), std::string::npos) << c.probe << r.err;
    }
}

QX_PROBE(freeUnallocated) {
    static char notOurs[32];
    // The address is printed in hex first, so the test can look for it in the error message.
    printf("%lX\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(notOurs + 8)));
    fflush(stdout);
    void* volatile stranger = notOurs + 8;   // hidden from the compiler
    // The address is not a block from the allocator, which debug mode treats as a fatal error.
    qxMemFree(stranger);
    return 0;
}

TEST(qxMem, FreeOfUnallocatedSpaceIsInternalError) {
    auto r = qxRunProbe("freeUnallocated", debugEnv());
    EXPECT_EQ(r.signal, SIGABRT) << r.err;
    // The probe's first output line is the address as printed.
    std::string addr = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(r.err.find("\n*** Fatal error encountered ***\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Attempt to free unallocated space - " + addr), std::string::npos)
        << r.err;
}

QX_PROBE(watchTag) {
    void* a = qxMemMalloc(10, "watched");
    void* b = qxMemCalloc(2, 3, "watched");
    void* other = qxMemMalloc(4, "other");
    qxMemFree(a);
    b = qxMemRealloc(b, 12, "watched");
    other = qxMemRealloc(other, 5, "watched");
    qxMemPrintUsageStdout();
    qxMemFree(b);
    qxMemFree(other);
    // The expected trace shows 2147483646 as the last serial before the count restarts.
    watchtag_count = 2147483645;
    qxMemFree(qxMemMalloc(1, "watched"));   // serial 2147483646
    qxMemFree(qxMemMalloc(1, "watched"));   // restarts at 1
    return 0;
}

TEST(qxMem, WatchedTagIsTraced) {
    auto r = qxRunProbe("watchTag", debugEnv("watched"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The trace goes to standard error, with each block's serial in brackets. A block made under
    // another tag shows [0], and a resize gives a new serial (6 [2] to 12 [3]).
    const char* expected =
        "qxMemWATCH: malloc, 10 [1] bytes\n"
        "qxMemWATCH: calloc, 6 [2] bytes\n"
        "qxMemWATCH: free, 10 [1] bytes\n"
        "qxMemWATCH: realloc, 6 [2] to 12 [3] bytes\n"
        "qxMemWATCH: realloc, 4 [0] to 5 [4] bytes\n"
        "qxMemWATCH: free, 12 [3] bytes\n"
        "qxMemWATCH: free, 5 [4] bytes\n"
        "qxMemWATCH: malloc, 1 [2147483646] bytes\n"
        "qxMemWATCH: free, 1 [2147483646] bytes\n"
        "qxMemWATCH: malloc, 1 [1] bytes\n"
        "qxMemWATCH: free, 1 [1] bytes\n";
    EXPECT_EQ(r.err, expected);
    // The usage report lists the watched blocks still live at that point, serials 3 and 4.
    EXPECT_NE(r.out.find("qxMemWATCH: unfreed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[3]\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[4]\n"), std::string::npos) << r.out;
}

QX_PROBE(unfreedStrings) {
    qxStrCpy("first");
    // Twenty copies of one text; each must still be listed.
    for (int i = 0; i < 20; i++) qxStrCpy("abcdefghi");
    char* freed = qxStrCpy("gone");
    // The freed string must not appear in the list.
    qxStrFree(freed);
    qxMem_DbgPrintStrings();
    return 0;
}

TEST(qxMem, UnfreedStringsWrapBefore80Columns) {
    qxTestProbeOpts opts = debugEnv();
    opts.env.push_back("QX_STRDISABLE=1");
    opts.env.push_back("ASAN_OPTIONS=detect_leaks=0");   // the strings leak on purpose
    auto r = qxRunProbe("unfreedStrings", opts);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.rfind("\n\nUnfreed strings:\n", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("gone"), std::string::npos);
    EXPECT_NE(r.out.find("first "), std::string::npos);
    std::string body = r.out.substr(strlen("\n\nUnfreed strings:\n"));
    // "first" with its blank takes 6 columns and each other string 10, so the 206 columns need at
    // least three lines of at most 79.
    size_t lines = 0, start = 0;
    // Each line, without its newline, is at most 79 characters.
    for (size_t nl; (nl = body.find('\n', start)) != std::string::npos; start = nl + 1) {
        EXPECT_LE(nl - start, 79u);
        lines++;
    }
    EXPECT_EQ(start, body.size());   // ends with a newline
    EXPECT_EQ(lines, 3u);            // 21 strings of 6 and 10 columns
}

/*
 * Exhaustion
 */

static void countPurge() {
    // Printed and flushed at once, so each purge shows even though the program then ends.
    fputs("purge\n", stdout);
    fflush(stdout);
}

QX_PROBE(exhaustMalloc) {
    qxAddPurgeRoutine(countPurge);
    // 2^42 bytes, far beyond the 2 GiB address-space limit the test sets.
    qxMemMalloc(size_t(1) << 42, "huge");
    return 0;
}
QX_PROBE(exhaustDebugCalloc) {
    qxAddPurgeRoutine(countPurge);
    // SIZE_MAX / 2 times 4 overflows size_t, so the request cannot be met at any size.
    qxMemCalloc(SIZE_MAX / 2, 4, "overflow");
    return 0;
}
QX_PROBE(exhaustNew) {
    qxAddPurgeRoutine(countPurge);
    size_t huge = size_t(1) << 42;
    // Plain operator new; volatile keeps the allocation from being optimised away.
    char* volatile p = new char[huge];
    return p ? 0 : 1;
}

TEST(qxMem, ExhaustionPurgesTwiceThenEnds) {
    for (const char* probe : {"exhaustMalloc", "exhaustDebugCalloc", "exhaustNew"}) {
        // The sanitizer's operator new ends the program itself on failure.
        if (qxTestSanitized() && strcmp(probe, "exhaustNew") == 0) continue;
        qxTestProbeOpts opts;
        if (strcmp(probe, "exhaustDebugCalloc") == 0) opts.env.push_back("QX_MEMDBG=1");
        if (qxTestSanitized()) {
            // Under a sanitizer, the allocator is told to return null and leaks are not reported;
            // this replaces the address-space limit.
            opts.env.push_back("ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0");
        } else {
            // 2 << 30 is 2 GiB.
            opts.addressSpaceLimit = 2L << 30;
        }
        auto r = qxRunProbe(probe, opts);
        // Each probe exits with status 3 after the purge routine ran exactly twice and "Out of
        // memory." went to standard error.
        EXPECT_EQ(r.status, 3) << probe << r.err;
        // Debug mode adds its usage report on standard output.
        EXPECT_EQ(r.out.substr(0, 12), "purge\npurge\n") << probe;
        EXPECT_EQ(r.out.find("purge", 12), std::string::npos) << probe;
        EXPECT_NE(r.err.find("Out of memory.\n"), std::string::npos) << probe << r.err;
    }
}

/*
 * Free lists
 */

TEST(qxMem, FreeListSizeClasses) {
    if (!qxMemFlEnabled()) GTEST_SKIP() << "free lists disabled by the environment";
    // 0 is served from the 8-byte class.
    void* zero = qxMemFlAlloc(0, "fl");
    qxMemFlFree(zero, 0);
    // A freed zero-byte record is the one an 8-byte request gets next.
    EXPECT_EQ(qxMemFlAlloc(8, "fl"), zero);
    qxMemFlFree(zero, 8);

    // 160 comes back from its list, with its old contents but the first word.
    char* big = static_cast<char*>(qxMemFlAlloc(160, "fl"));
    memset(big, 'q', 160);
    qxMemFlFree(big, 160);
    // 153 falls in 160's class, so the same record comes back.
    char* again = static_cast<char*>(qxMemFlAlloc(153, "fl"));
    EXPECT_EQ(again, big);
    EXPECT_EQ(again[8], 'q');
    EXPECT_EQ(again[159], 'q');

    // Last in, first out.
    void* a = qxMemFlAlloc(24, "fl");
    void* b = qxMemFlAlloc(24, "fl");
    qxMemFlFree(a, 24);
    qxMemFlFree(b, 24);
    // b, freed last, comes out first.
    EXPECT_EQ(qxMemFlAlloc(24, "fl"), b);
    EXPECT_EQ(qxMemFlAlloc(24, "fl"), a);
    qxMemFlFree(a, 24);
    qxMemFlFree(b, 24);
    qxMemFlFree(again, 160);
    // Empties the lists once the records are handed back.
    qxMemFlPurge();
}

QX_PROBE(largeRecordsBypassLists) {
    // Debug mode disables the lists, so every record is a tracked block.
    void* a = qxMemFlAlloc(161, "fl161");
    void* b = qxMemFlAlloc(16, "fl16");
    qxMemPrintUsageStdout();
    qxMemFlFree(a, 161);
    qxMemFlFree(b, 16);
    // Returns 1 if the lists are on; the test expects them off in debug mode.
    return qxMemFlEnabled() ? 1 : 0;
}

TEST(qxMem, FreeListsDisabledInDebugMode) {
    auto r = qxRunProbe("largeRecordsBypassLists", debugEnv());
    EXPECT_EQ(r.status, 0) << r.err;
    // The 161-byte record shows as 168, which is 161 rounded up to a multiple of 8, while 16 stays
    // 16.
    EXPECT_NE(r.out.find("fl161:    168"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fl16:     16"), std::string::npos) << r.out;
}

QX_PROBE(flSwitches) {
    return qxMemFlEnabled() ? 1 : 0;
}

TEST(qxMem, FreeListSwitches) {
    // Each of these variables alone turns the lists off.
    for (const char* var : {"QX_MEMFLDISABLE=1", "QX_PURIFY=1", "QX_MEMDBG=1"}) {
        qxTestProbeOpts opts;
        opts.env.push_back(var);
        EXPECT_EQ(qxRunProbe("flSwitches", opts).status, 0) << var;
    }
    // With none of them set, the lists are on.
    EXPECT_EQ(qxRunProbe("flSwitches").status, 1);
}
