// Message files: opening, versions, the text cache, formatting with
// checked argument kinds, damaged files, and the library's own catalogue.

#include "qxDufsB.h"
#include "qxErr.h"
#include "qxMsg.h"
#include "qxMsgComp.h"
#include "qxMsgTestUtil.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>

// Version 5.1.0, tool "demo" at 1.0, and five messages defined out of order: 7, 3, 12, 20 and 21.
static const char demoSource[] =
    "#define DEMO_M_VERSION 0 /* \"5.1.0\" */\n"
    "#define DEMO_TOOL -1 /* \"demo\" */\n"
    "#define DEMO_TOOLVERSION -2 /* \"1.0\" */\n"
    "#define DEMO_SEVEN 7 /* \"[W]Seven %s\" */\n"
    "#define DEMO_THREE 3 /* \"[E]Three %2$s %1$d\" */\n"
    "#define DEMO_TWELVE 12 /* \"[I]Twelve is twenty characters\" */\n"
    "#define DEMO_LONG 20 /* \"[E]%ld and %g\" */\n"
    "#define DEMO_PTR 21 /* \"[E]%p\" */\n";

/*
 * compileCatalogue --
 *     Compiles source into dir/NAME.vmb.
 * Results:
 *     The name to open it by: the absolute path without extension.
 */
static std::string compileCatalogue(const qxTestDir& dir, const std::string& name,
                                    const std::string& source) {
    std::string src = dir / (name + ".h");
    qxTestWriteFile(src, source);
    FILE* in = fopen(src.c_str(), "r");
    qxDufsBFile* out = qxDufsBFopen((dir / (name + ".vmb")).c_str(), "w");
    // With no callback the compiler runs through everything, and a failure is shown through
    // qxMsgCompDetail.
    int status = qxMsgCompCompile(in, out, nullptr, 0);
    fclose(in);
    qxDufsBFclose(out);
    EXPECT_EQ(status, 0) << qxMsgCompDetail();
    // The path is returned without .vmb. The msgFileDbg probe shows the library adds the extension
    // itself.
    return dir / name;
}

static qxMsgFileHandle* openDemo(const std::string& name) {
    // Tool "demo" at 1.0, lowest accepted version 5.0, and no highest.
    return qxMsgFileOpen(name.c_str(), "demo", "1.0", "5.0", nullptr);
}

// Output callback: context is the address of a std::string, which receives a copy of the text.
// Returns 0.
static int copyToString(qxWord context, const char* text) {
    *reinterpret_cast<std::string*>(context) = text;
    return 0;
}

// The stored text as it is, with no formatting.
static std::string rawText(qxMsgFileHandle* h, int number) {
    std::string text;
    qxMsgText(h, number, copyToString, reinterpret_cast<qxWord>(&text));
    return text;
}

// Copies a qxMsgAlloc result and frees the original with qxStrFree.
static std::string allocText(char* text) {
    std::string copy = text;
    qxStrFree(text);
    return copy;
}

TEST(qxMsg, ReadsBackACompiledCatalogue) {
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "demo", demoSource);
    qxMsgFileHandle* h = openDemo(name);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(qxMsgGetFilename(h), name.c_str());
    // Header words 1 to 3 hold the file's major, minor and patch.
    EXPECT_EQ(h->rec->header[1], 5u);
    EXPECT_EQ(h->rec->header[2], 1u);
    EXPECT_EQ(h->rec->header[3], 0u);
    // Five entries: the version and tool lines (numbers 0, -1, -2) are not indexed.
    ASSERT_EQ(h->rec->count, 5u);
    // Entries are three words each and index[3*i] is the number, so index[0], [3] and [6] hold the
    // first three numbers.
    EXPECT_EQ(h->rec->index[0], 3u);    // ascending by number
    EXPECT_EQ(h->rec->index[3], 7u);
    EXPECT_EQ(h->rec->index[6], 12u);
    // maxLength is the longest text plus its NUL: 30 + 1 = 31.
    EXPECT_EQ(h->rec->maxLength, strlen("[I]Twelve is twenty characters") + 1);

    EXPECT_EQ(rawText(h, 3), "[E]Three %2$s %1$d");
    // Positional arguments: %2$s takes "four" and %1$d takes 4.
    EXPECT_EQ(allocText(qxMsgAlloc(h, 3, 4, "four")), "[E]Three four 4");
    EXPECT_STREQ(qxMsgStatic(h, 7, "x"), "[W]Seven x");
    // 1L << 40 is 1099511627776, formatted through %ld, while 0.5 goes through %g.
    EXPECT_EQ(allocText(qxMsgAlloc(h, 20, 1L << 40, 0.5)), "[E]1099511627776 and 0.5");

    char buffer[10];
    // Returns 1 when the text was cut. Ten bytes hold nine characters and the NUL, so the result
    // is "[I]Twelve".
    EXPECT_EQ(qxMsgBuffer(h, 12, buffer, 10), 1);
    EXPECT_STREQ(buffer, "[I]Twelve");
    char big[64];
    // Returns 0 when the whole text fits.
    EXPECT_EQ(qxMsgBuffer(h, 12, big, sizeof big), 0);
    EXPECT_STREQ(big, "[I]Twelve is twenty characters");
    std::string longArg(1000, 'z');
    // A 1009-character result is returned whole by qxMsgStatic.
    EXPECT_EQ(std::string(qxMsgStatic(h, 7, longArg.c_str())), "[W]Seven " + longArg);
    qxMsgFileClose(h);
}

// A text whose conversions do not suit the arguments is never formatted.
TEST(qxMsg, ChecksArgumentKinds) {
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "demo", demoSource);
    qxMsgFileHandle* h = openDemo(name);
    int n = 0;
    // On a mismatch the result is the text's severity bracket, then this prefix, then the message
    // number.
    const std::string internal = "*** internal message file error; message #";
    // Per the cases, extra arguments are ignored, a float passes for %g (varargs promote it to
    // double), and a null or string pointer is accepted for %s and %p.
    const struct {
        const char* what;
        std::function<char*()> call;
        std::string expect;     // empty: formatted
    } cases[] = {
        {"int for %s", [&] { return qxMsgAlloc(h, 7, 5); }, "[W]" + internal + "7"},
        {"null for %s", [&] { return qxMsgAlloc(h, 7, nullptr); }, ""},
        {"too few", [&] { return qxMsgAlloc(h, 3, 1); }, "[E]" + internal + "3"},
        {"too many", [&] { return qxMsgAlloc(h, 3, 1, "a", "b"); }, "[E]Three a 1"},
        {"int for %ld", [&] { return qxMsgAlloc(h, 20, 1, 0.5); }, "[E]" + internal + "20"},
        {"float for %g", [&] { return qxMsgAlloc(h, 20, 2L, 0.5f); }, "[E]2 and 0.5"},
        {"pointer for %p", [&] { return qxMsgAlloc(h, 21, &n); }, ""},
        {"string for %p", [&] { return qxMsgAlloc(h, 21, "s"); }, ""},
        {"double for %p", [&] { return qxMsgAlloc(h, 21, 1.0); }, "[E]" + internal + "21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = allocText(c.call());
        // Cases with an expected text must match exactly. Empty ones only check that the fallback
        // is absent.
        if (!c.expect.empty()) EXPECT_EQ(text, c.expect);
        else EXPECT_EQ(text.find(internal), std::string::npos) << text;
    }
    qxMsgFileClose(h);
}

// Calls qxMsgGenerateVa, whose caller's kinds are unknown.
static std::string generateVa(qxMsgFileHandle* h, int number, ...) {
    // Only a va_list reaches the library, so it gets no kind information from the caller.
    std::string text;
    va_list list;
    va_start(list, number);
    qxMsgGenerateVa(h, number, copyToString, reinterpret_cast<qxWord>(&text), list);
    va_end(list);
    return text;
}

// "%n" in a file's text is never honoured, whatever the caller passes.
TEST(qxMsg, NeverHonoursPercentN) {
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "demo", demoSource);
    std::string path = name + ".vmb", bytes = qxTestReadFile(path);
    // "[W]Seven %s" has its 's' at offset 10, which is patched to 'n' in the file on disk.
    size_t at = bytes.find("[W]Seven %s");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 10] = 'n';
    qxTestWriteFile(path, bytes);
    qxMsgFileHandle* h = openDemo(name);
    int count = -1;
    EXPECT_EQ(rawText(h, 7), "[W]Seven %n");
    const std::string fallback = "[W]*** internal message file error; message #7";
    // The checked qxMsgAlloc path and the va_list path both give the fallback. count stays -1, so
    // nothing was stored through the pointer.
    EXPECT_EQ(allocText(qxMsgAlloc(h, 7, &count)), fallback);
    EXPECT_EQ(generateVa(h, 7, &count), fallback);
    EXPECT_EQ(count, -1);
    // A well-formed message still formats through the va_list path.
    EXPECT_EQ(generateVa(h, 3, 9, "nine"), "[E]Three nine 9");
    qxMsgFileClose(h);
}

TEST(qxMsg, ChecksVersionRangesAndTools) {
    const struct {
        const char* version;    // the file's version line, or null for none
        const char* tool;
        const char* toolVersion;
        const char* lowest;
        const char* highest;
        bool opens;
    } cases[] = {
        {"5.1.0", "demo", "1.0", "5.0.3", nullptr, true},    // a later minor version
        {"5.0.0", nullptr, nullptr, "5", nullptr, true},     // "5" is 5.0.0
        {"4.9.9", nullptr, nullptr, "5", nullptr, false},
        {"5.0.2", nullptr, nullptr, "5.0.3", nullptr, false},
        {"5.2.7", nullptr, nullptr, nullptr, "5.2", true},   // missing parts: the file's own
        {"5.3.0", nullptr, nullptr, nullptr, "5.2", false},
        {"6.0.0", nullptr, nullptr, "5", "5", false},
        {"5.9.9", nullptr, nullptr, "5", "5", true},
        {"1.2.3", nullptr, nullptr, "1.2.3", "1.2.3", true},
        {nullptr, nullptr, nullptr, "0", nullptr, false},    // no version fits no range
        {nullptr, nullptr, nullptr, nullptr, "9", false},
        {nullptr, nullptr, nullptr, nullptr, nullptr, true},
        {"5.1.0", "other", nullptr, nullptr, nullptr, false},
        {"5.1.0", "demo", "1.1", nullptr, nullptr, false},
        {"5.1.0", "dem", nullptr, nullptr, nullptr, false},
    };
    // Traced from the cases: highest "5.2" passes 5.2.7 because the missing patch takes the file's
    // own 7, but 5.3.0 fails on minor 3 > 2. A file without a version fails any bound given, yet
    // opens when both bounds are null. Tool names must match whole, so "dem" is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.version ? c.version : "none") << " low "
                                        << (c.lowest ? c.lowest : "-") << " high "
                                        << (c.highest ? c.highest : "-"));
        qxTestDir dir;
        std::string source = "#define T -1 /* \"demo\" */\n#define V -2 /* \"1.0\" */\n"
                             "#define M 1 /* \"[E]m\" */\n";
        // The version line is prepended only when the case has one. Both tool lines are always
        // present.
        if (c.version) source = "#define X 0 /* \"" + std::string(c.version) + "\" */\n" + source;
        std::string name = compileCatalogue(dir, "v", source);
        qxMsgFileHandle* h = nullptr;
        // qxTestCatch records the tag and number of any error raised by the open. A refused open
        // is expected to give qxExFailed 1007.
        qxTestCaught caught = qxTestCatch([&] {
            h = qxMsgFileOpen(name.c_str(), c.tool, c.toolVersion, c.lowest, c.highest);
        });
        if (c.opens) {
            EXPECT_EQ(caught.tag, 0) << caught.number;
            qxMsgFileClose(h);
        } else {
            EXPECT_EQ(caught.tag, qxExFailed);
            EXPECT_EQ(caught.number, 1007);
            EXPECT_EQ(qxMsgGetFilename(h), nullptr);
        }
        // qxMsgFileNamed yields a handle after a refused open as well. Each one is closed to
        // balance it.
        EXPECT_EQ(qxMsgFileNamed(name.c_str()) != nullptr, true) << "reopens without checks";
        qxMsgFileClose(qxMsgFileNamed(name.c_str()));
    }
}

TEST(qxMsg, SharesHandlesByName) {
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "demo", demoSource);
    qxMsgFileHandle* a = openDemo(name);
    // A second open of the same name returns the same handle and raises refCount to 2, even with
    // no checks asked.
    qxMsgFileHandle* b = qxMsgFileOpen(name.c_str(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    // A refused open with a wrong tool leaves the count unchanged.
    qxTestCaught caught = qxTestCatch([&] { qxMsgFileOpen(name.c_str(), "x", 0, 0, 0); });
    EXPECT_EQ(caught.number, 1007);
    EXPECT_EQ(a->refCount, 2);
    qxMsgFileClose(a);
    // After one close the handle still works. After the second, the filename is null and a further
    // close is ignored.
    EXPECT_STREQ(qxMsgGetFilename(a), name.c_str());
    EXPECT_EQ(rawText(a, 12), "[I]Twelve is twenty characters");
    qxMsgFileClose(a);
    EXPECT_EQ(qxMsgGetFilename(a), nullptr);
    qxMsgFileClose(a);      // not open: ignored

    // A closed handle, like a null one, raises precondition error 1020.
    caught = qxTestCatch([&] { rawText(a, 12); });
    EXPECT_EQ(caught.tag, qxExPreCond);
    EXPECT_EQ(caught.number, 1020);
    caught = qxTestCatch([&] { qxMsgAlloc(nullptr, 12); });
    EXPECT_EQ(caught.tag, qxExPreCond);
    EXPECT_EQ(caught.number, 1020);
}

TEST(qxMsg, ReportsOpeningAndLookupFailures) {
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "demo", demoSource);
    // 300 characters is expected to be refused as a name with 1002.
    std::string tooLong(300, 'a');
    const struct {
        const char* what;
        std::function<void()> call;
        long tag;
        int number;
        const char* routine;
    } cases[] = {
        {"no name", [] { qxMsgFileOpen(nullptr, 0, 0, 0, 0); }, qxExPreCond, 1001, "qxMsgFileOpen"},
        {"long name", [&] { qxMsgFileOpen(tooLong.c_str(), 0, 0, 0, 0); }, qxExFailed, 1002,
         "qxMsgFileOpen"},
        {"not found", [&] { qxMsgFileOpen((dir / "none").c_str(), 0, 0, 0, 0); }, qxExFailed,
         1003, "qxMsgFileOpen"},
        {"no message", [&] {
             qxMsgFileHandle* h = openDemo(name);
             // The handler closes the handle before passing the error on, so the outer catch still
             // sees 1021 from qxMsgText.
             qxExTry(qxExAll, [&] { rawText(h, 8); }, [&] {
                 qxMsgFileClose(h);
                 qxExThrow(qxExTagV, qxExErrV);
             });
         }, qxExFailed, 1021, "qxMsgText"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxTestCaught caught = qxTestCatch(c.call);
        EXPECT_EQ(caught.tag, c.tag);
        EXPECT_EQ(caught.number, c.number);
        EXPECT_EQ(caught.tool, "qxlib");
        // Each error names tool "qxlib" and the routine that raised it.
        EXPECT_EQ(caught.location, std::string("in call to routine ") + c.routine + "()");
    }
    // Checks that after the 1021 case the file is still known by its name, then closes that handle
    // again.
    EXPECT_EQ(qxMsgGetFilename(qxMsgFileNamed(name.c_str())), name) << "closed after 1021";
    qxMsgFileClose(qxMsgFileNamed(name.c_str()));
}

// Data offsets skip the 2-byte file header, matching the offsets stored in the file's words.
static void putWord(std::string& bytes, size_t dataOffset, uint32_t value) {
    memcpy(&bytes[2 + dataOffset], &value, 4);
}

static uint32_t getWord(const std::string& bytes, size_t dataOffset) {
    uint32_t value;
    memcpy(&value, &bytes[2 + dataOffset], 4);
    return value;
}

// A damaged file is refused with its number; nothing is read past its end
// and nothing is allocated for counts it cannot hold.
TEST(qxMsg, RefusesDamagedFiles) {
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "demo", demoSource);
    const std::string good = qxTestReadFile(name + ".vmb");
    // Data offset of the index, used to damage its count word and its first entry.
    const uint32_t index = getWord(good, 16);
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        int number;         // when opening
        int lookup;         // when looking message 3 up after opening
    } cases[] = {
        {"header only", [](std::string& b) { b.resize(2); }, 1005, 0},
        {"cut in the header", [](std::string& b) { b.resize(30); }, 1005, 0},
        {"bad magic", [](std::string& b) { putWord(b, 0, 0x03020100); }, 1005, 0},
        {"index past the end", [](std::string& b) { putWord(b, 16, 0x7FFFFFF0); }, 1005, 0},
        {"index in the header", [](std::string& b) { putWord(b, 16, 8); }, 1005, 0},
        {"huge count", [&](std::string& b) { putWord(b, index, 0xFFFFFFFF); }, 1006, 0},
        {"count one too many", [&](std::string& b) { putWord(b, index, getWord(b, index) + 1); },
         1006, 0},
        {"cut in the index", [](std::string& b) { b.resize(b.size() - 5); }, 1006, 0},
        {"text past the end", [&](std::string& b) { putWord(b, index + 8, 0x7FFFFFFF); }, 1005, 0},
        {"huge length", [&](std::string& b) { putWord(b, index + 12, 0xFFFFFF00); }, 1005, 0},
        {"zero length", [&](std::string& b) { putWord(b, index + 12, 0); }, 1005, 0},
        {"no NUL", [&](std::string& b) {
             // The first entry is message 3, the lowest number. Its last byte is the NUL, replaced
             // here, so the file opens but looking up 3 fails with 1023.
             uint32_t off = getWord(b, index + 8), len = getWord(b, index + 12);
             b[2 + off + len - 1] = 'x';
         }, 0, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        qxTestWriteFile(name + ".vmb", bytes);
        qxMsgFileHandle* h = nullptr;
        qxTestCaught caught = qxTestCatch([&] { h = openDemo(name); });
        EXPECT_EQ(caught.number, c.number);
        // Only a file that opened is looked up.
        if (h == nullptr) continue;
        caught = qxTestCatch([&] { rawText(h, 3); });
        EXPECT_EQ(caught.number, c.lookup);
        EXPECT_EQ(caught.tag, qxExFailed);
        qxMsgFileClose(h);
    }
}

// The cache holds 80 texts; the 81st distinct one evicts the least recently
// used.  Texts are seen through changes made to the file behind the cache.
TEST(qxMsg, CachesEightyTexts) {
    qxTestDir dir;
    std::string source, pad(200, '.');
    char line[300];
    // 81 texts, each marked m001 to m081 and padded with 200 dots, so each is over 200 bytes.
    for (int i = 1; i <= 81; i++) {
        snprintf(line, sizeof line, "#define M%d %d /* \"[E]m%03d%s\" */\n", i, i, i, pad.c_str());
        source += line;
    }
    std::string name = compileCatalogue(dir, "many", source);
    qxMsgFileHandle* h = qxMsgFileOpen(name.c_str(), 0, 0, 0, 0);
    // After reading all 81 in order, 1 is the least recent and is evicted by 81, leaving 2 to 81
    // cached.
    for (int i = 1; i <= 81; i++) rawText(h, i);

    std::string bytes = qxTestReadFile(name + ".vmb");
    // The 'm' of three marks becomes 'X' on disk.
    for (const char* mark : {"m001", "m002", "m081"}) bytes[bytes.find(mark)] = 'X';
    // Opening with in|out does not truncate the file, and bytes of the same size are written back
    // over it.
    std::fstream file(name + ".vmb", std::ios::in | std::ios::out | std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();

    EXPECT_EQ(rawText(h, 81).substr(0, 7), "[E]m081");     // cached
    EXPECT_EQ(rawText(h, 2).substr(0, 7), "[E]m002");      // cached, now most recent
    EXPECT_EQ(rawText(h, 1).substr(0, 7), "[E]X001");      // evicted, read again
    qxMsgFileClose(h);

    // Closing drops the file's texts: a new open sees the file as it is.
    h = qxMsgFileOpen(name.c_str(), 0, 0, 0, 0);
    // Message 81 was cached before the close, yet the new open reads the changed text.
    EXPECT_EQ(rawText(h, 81).substr(0, 7), "[E]X081");
    qxMsgFileClose(h);
}

/*
 * ----------------------------------------------------------------------
 * The library's catalogue
 * ----------------------------------------------------------------------
 */

#define ROW(n, ...) \
    {n, [](qxMsgFileHandle* h) { return qxMsgAlloc(h, n __VA_OPT__(, ) __VA_ARGS__); }}

// Every message the library raises, formatted with the argument kinds its
// callers pass (as the catalogue's comments declare them).
static const struct {
    int number;
    // Each ROW lambda captures nothing, so it converts to this plain function pointer. __VA_OPT__
    // drops the comma for messages with no arguments.
    char* (*format)(qxMsgFileHandle*);
} libraryMessages[] = {
    ROW(1001, "vmb"), ROW(1002, "name", "vmb"), ROW(1003, "x.vmb"), ROW(1004, "/p"),
    ROW(1005, "/p"), ROW(1006, "/p"), ROW(1007, "/p"), ROW(1020), ROW(1021, 5, "/p"),
    ROW(1022, 5, "/p"), ROW(1023, 5, "/p"),
    ROW(1101), ROW(1104), ROW(1106), ROW(1107), ROW(1110),
    ROW(1144), ROW(1145), ROW(1146), ROW(1147), ROW(1148), ROW(1149), ROW(1150), ROW(1151),
    ROW(1152), ROW(1153), ROW(1154),
    ROW(1200, 7),
    ROW(1300, 2, "/p"), ROW(1301), ROW(1302, "/p"), ROW(1306, "/p", "a"), ROW(1310), ROW(1311),
    ROW(1312, 256, 255), ROW(1320, "/p", 8, 4),
    ROW(1400, "12abc"), ROW(1401, "0", 1L, 2147483647L), ROW(1402, "x"),
    ROW(1403, "9", 0.0, 1.5),
    ROW(1404, "2", "No, Yes"), ROW(1405, "n"), ROW(1407, "7"), ROW(1408, "qxStringVT", "t"),
    ROW(1409, "qxIntVT", "<null>"), ROW(1414, "f"), ROW(1415, "f"), ROW(1416, "f"),
    ROW(1417, "f"),
    ROW(1500, "err.foo"), ROW(1501), ROW(1502, "err", "foo"), ROW(1503), ROW(1504),
    ROW(1600, "%y"),
    ROW(2001, "segmentation violation"),
};

TEST(qxMsg, LibraryCatalogueFormatsEveryMessage) {
    // qxMsgFile returns the library's catalogue under the name "qxlib", and the same handle on the
    // second call.
    qxMsgFileHandle* h = qxMsgFile();
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(qxMsgGetFilename(h), "qxlib");
    EXPECT_EQ(qxMsgFile(), h);
    std::set<int> declared, inFile;
    for (const auto& m : libraryMessages) {
        SCOPED_TRACE(m.number);
        declared.insert(m.number);
        std::string text = allocText(m.format(h));
        EXPECT_EQ(text.find("internal message file error"), std::string::npos) << text;
        // Messages 1144 to 1154 must not start with "[E]", and every other message must.
        bool help = m.number >= 1144 && m.number <= 1154;
        EXPECT_EQ(text.compare(0, 3, "[E]") == 0, !help) << text;
    }
    // index[3*i] is each entry's number. The declared set must equal the file's set, so nothing is
    // missing on either side.
    for (uint32_t i = 0; i < h->rec->count; i++) inFile.insert(int(h->rec->index[3 * i]));
    EXPECT_EQ(declared, inFile);
    EXPECT_EQ(allocText(qxMsgAlloc(h, 1300, 2, "/x")),
              "[E]Binary file /x has header version 2; only version 1 can be read.");
}

/*
 * ----------------------------------------------------------------------
 * Switches and the library's own file, in fresh processes
 * ----------------------------------------------------------------------
 */

QX_PROBE(msgNoVersion) {
    // The file is at 1.0.0 while the lowest asked is "2". The Switches test expects it to open
    // only when QX_MSGNOVERSION is set.
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "old", "#define V 0 /* \"1.0.0\" */\n");
    qxMsgFileHandle* h = qxMsgFileOpen(name.c_str(), nullptr, nullptr, "2", nullptr);
    return h != nullptr && qxMsgGetFilename(h) != nullptr ? 0 : 1;
}

QX_PROBE(msgFileDbg) {
    qxTestDir dir;
    std::string name = compileCatalogue(dir, "dbg", "#define M 1 /* \"[E]one\" */\n");
    qxMsgFileHandle* h = qxMsgFileOpen(name.c_str(), nullptr, nullptr, nullptr, nullptr);
    // Message 99 is absent. With QX_MSGFILEDBG set, the result is this debug line naming the .vmb
    // file, and without it the probe returns 1.
    std::string text = allocText(qxMsgAlloc(h, 99, "unused"));
    printf("%s", text.c_str());
    return text == "QXLIB Error 1021: Can't find message #99 in message file " + name +
                       ".vmb!\n" ? 0 : 1;
}

// With no "qxlib.vmb" to be found, the library's errors are fixed texts.
QX_PROBE(msgLibraryMissing) {
    qxTestDir dir;
    // The working directory and the program directory are both empty, so qxlib.vmb cannot be found
    // in either.
    if (chdir(dir.path.c_str()) != 0) return 2;
    vsSetexedir((dir / "program").c_str());    // the program's directory is empty too
    qxTestCaught caught = qxTestCatch([] { qxMsgFile(); });
    printf("%s", caught.text.c_str());
    // The probe passes only with a fatal qxExFailed whose text is exactly the fixed one.
    return caught.tag == qxExFailed && caught.severity == qxErrSevFatal &&
                   caught.text == "QXLIB Error 1003: Can't open message file qxlib.vmb!\n"
               ? 0 : 1;
}

QX_PROBE(msgLibraryWrongVersion) {
    qxTestDir dir;
    // A qxlib catalogue at 4.0.0 is placed in the working directory, and the library is expected
    // to refuse it with a fixed fatal text.
    compileCatalogue(dir, "qxlib",
                     "#define V 0 /* \"4.0.0\" */\n#define T -1 /* \"qxlib\" */\n"
                     "#define W -2 /* \"5.0\" */\n#define M 1001 /* \"[E]x\" */\n");
    if (chdir(dir.path.c_str()) != 0) return 2;
    qxTestCaught caught = qxTestCatch([] { qxMsgFile(); });
    printf("%s", caught.text.c_str());
    return caught.severity == qxErrSevFatal &&
                   caught.text == "Trying to use wrong version of message file qxlib.vmb!\n"
               ? 0 : 1;
}

TEST(qxMsg, Switches) {
    // Each probe runs in a fresh process with the given environment. With the switch the open
    // passes and a versioning warning goes to stderr. Without it the probe is expected to fail.
    auto r = qxRunProbe("msgNoVersion", {{"QX_MSGNOVERSION=1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Message file failed versioning check."), std::string::npos) << r.err;
    EXPECT_NE(qxRunProbe("msgNoVersion").status, 0);
    r = qxRunProbe("msgFileDbg", {{"QX_MSGFILEDBG=1"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(qxRunProbe("msgFileDbg").status, 0);
}

TEST(qxMsg, LibraryFileFailuresAreFatalTexts) {
    // Each probe returns 0 only when its severity and fixed text matched.
    auto r = qxRunProbe("msgLibraryMissing");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    r = qxRunProbe("msgLibraryWrongVersion");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
