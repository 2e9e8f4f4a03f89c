// The message compiler: definitions, text checks, output, version lines,
// and the qxmsgc command.

#include "qxDufsB.h"
#include "qxMsg.h"
#include "qxMsgComp.h"
#include "qxMsgTestUtil.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// One report, as the tests see it.
struct Report {
    // Fields of a negative report as the callback receives them: the code, the source line, and
    // the message number. The number is 0 for a version line, and INT32_MAX when the defined
    // number is too large, as the cases below expect.
    int code, line, number;
    // All three fields are compared, so EXPECT_EQ can compare whole vectors of reports.
    bool operator==(const Report& o) const {
        return code == o.code && line == o.line && number == o.number;
    }
};

static std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "{" << r.code << ", line " << r.line << ", #" << r.number << "}";
}

// Collects what the compiler passes to record through its qxWord argument.
struct Recorder {
    std::vector<Report> reports;    // the negative ones
    // Counts calls with code 0. The text-and-tables test expects 6 for six definitions, so version
    // and tool lines are counted too.
    int compiled = 0;
    int stopAt = 0;                 // code at which to stop, or 0
};

// Callback given to qxMsgCompCompile, with arg holding the Recorder's address. Negative codes are
// stored. The return is nonzero only when the code equals stopAt, and StopsWhereTheReportSays
// shows the compiler then stops and returns that code. With stopAt 0 no negative code matches, so
// compilation goes on.
static int record(int code, int line, int number, const char*, qxWord arg) {
    Recorder* r = reinterpret_cast<Recorder*>(arg);
    if (code == 0) r->compiled++;
    // Code 0 and positive codes are counted at most, never stored.
    if (code >= 0) return 0;
    r->reports.push_back({code, line, number});
    return code == r->stopAt;
}

// The result of compiling a source: status, reports and the file's bytes.
struct Compiled {
    // What qxMsgCompCompile returned: 0 when nothing asked it to stop, otherwise the stopping
    // code.
    int status;
    Recorder rec;
    std::string bytes;          // data bytes after the 2-byte header
    // Reads a 32-bit word in host byte order at a data offset. The tests use this header layout: 0
    // magic, 4/8/12 major/minor/patch, 16 index offset, and 20/24/28 the version, tool and
    // tool-version strings.
    uint32_t word(size_t offset) const {
        uint32_t v;
        memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    // The index as number -> (offset, length).
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> index() const {
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> m;
        // The word at offset 16 locates the index. Its first word is the entry count, followed by
        // 12-byte entries of number, text offset and text length. A repeated number overwrites the
        // earlier key, so the map can hold fewer entries than the count.
        uint32_t at = word(16), n = word(at);
        for (uint32_t i = 0; i < n; i++)
            m[word(at + 4 + 12 * i)] = {word(at + 8 + 12 * i), word(at + 12 + 12 * i)};
        return m;
    }
    std::string text(uint32_t number) const {
        auto e = index().at(number);
        // The stored length includes the terminating NUL, so one byte is dropped. For example,
        // "[E]ab" is stored with length 6 and read back as 5 characters.
        return std::string(bytes.data() + e.first, e.second - 1);
    }
};

// Writes source to a temporary in.h, compiles it into out.vmb through a qxDufsB file, and reads
// the result back. The first two bytes are dropped, so every offset in Compiled counts from the
// data start.
static Compiled compile(const std::string& source, int stopAt = 0) {
    qxTestDir dir;
    qxTestWriteFile(dir / "in.h", source);
    FILE* in = fopen((dir / "in.h").c_str(), "r");
    qxDufsBFile* out = qxDufsBFopen((dir / "out.vmb").c_str(), "w");
    Compiled c;
    c.rec.stopAt = stopAt;
    c.status = qxMsgCompCompile(in, out, record, reinterpret_cast<qxWord>(&c.rec));
    fclose(in);
    qxDufsBFclose(out);
    // Read only after qxDufsBFclose, so all written bytes are in the file.
    c.bytes = qxTestReadFile(dir / "out.vmb").substr(2);
    return c;
}

TEST(qxMsgComp, ChecksEachDefinition) {
    const struct {
        const char* what;
        std::string source;
        std::vector<Report> reports;
        // Status is expected to stay 0 in every case because record is never given a stopAt. The
        // written numbers are the index keys, so they come out ascending with duplicates merged.
        std::vector<uint32_t> written;      // message numbers in the file
    } cases[] = {
        {"positions in any order", "#define A 1 /* \"[E]%2$s %1$d\" */\n", {}, {1}},
        {"gap", "#define A 1 /* \"[E]%1$s %3$s\" */\n", {{-7, 1, 1}}, {}},
        {"two kinds", "#define A 1 /* \"[E]%1$s %1$d\" */\n", {{-4, 1, 1}}, {}},
        {"mixed", "#define A 1 /* \"[E]%1$s %s\" */\n", {{-4, 1, 1}}, {}},
        {"unknown conversion", "#define A 1 /* \"[E]%y\" */\n", {{-4, 1, 1}}, {}},
        {"percent n", "#define A 1 /* \"[E]%d%n\" */\n", {{-4, 1, 1}}, {}},
        {"hash on d", "#define A 1 /* \"[E]%#d\" */\n", {{-4, 1, 1}}, {}},
        {"bad severity still written", "#define A 1 /* \"[Q]x\" */\n", {{-9, 1, 1}}, {1}},
        {"no bracket is no severity", "#define A 1 /* \"Q]x\" */\n", {}, {1}},
        {"no closing quote", "#define A 1 /* \"[E]x */\n", {{-1, 1, 1}}, {}},
        {"NUL in the text", "#define A 1 /* \"[E]a\\0b\" */\n", {{-1, 1, 1}}, {}},
        {"bad version", "#define V 0 /* \"5.0\" */\n", {{-6, 1, 0}}, {}},
        {"number too large", "#define A 99999999999 /* \"[E]x\" */\n", {{-4, 1, INT32_MAX}},
         {}},
        {"duplicates both written",
         "#define A 3 /* \"[E]a\" */\n#define B 2 /* \"[E]b\" */\n#define C 3 /* \"[E]c\" */\n",
         {{-8, 3, 3}}, {2, 3}},
        {"not definitions",
         "// text\n#define X 5\n#define Y -3 /* \"[E]a\" */\n#define Z 5 /* no quote */\n"
         "#define 5 5 /* \"[E]a\" */\n#  define W 4 /* \"[E]w\" */\n",
         {}, {4}},
        {"later definitions go on", "#define A 1 /* \"[E]%q\" */\n#define B 2 /* \"[E]b\" */\n",
         {{-4, 1, 1}}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Compiled out = compile(c.source);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.rec.reports, c.reports);
        std::vector<uint32_t> written;
        // The map merges the two entries for 3 in the duplicates case, so that case also checks
        // the raw count word below.
        for (const auto& [number, entry] : out.index()) written.push_back(number);
        EXPECT_EQ(written, c.written);
        if (c.reports.size() == 1 && c.reports[0].code == -8) {   // the index holds both 3s
            // The index count word counts entries, not distinct numbers: 3, 2 and 3 make three.
            EXPECT_EQ(out.word(out.word(16)), 3u);
        }
    }
}

TEST(qxMsgComp, WritesTextsStringsAndArgumentTables) {
    // The version, tool and tool-version lines use numbers 0, -1 and -2. The source also has an
    // escaped text, a quoted text broken across two lines, and a definition continued with a
    // backslash.
    Compiled out = compile(
        "#define X_M_VERSION 0 /* \"5.2.11\" */\n"
        "#define X_TOOL -1 /* \"tool\" */\n"
        "#define X_TOOLVERSION -2 /* \"1.0\" */\n"
        "#define X_ONE 1 /* \"[W]%2$*3$d %1$s \\t\\101\\\"\" */\n"
        "#define X_TWO 2 /* \"[E]first\n"
        "second\" */\n"
        "#define X_THREE \\\n"
        "  3 /* \"[E]%ld %hd %c %p %g\" */\n");
    ASSERT_EQ(out.status, 0);
    EXPECT_TRUE(out.rec.reports.empty());
    EXPECT_EQ(out.rec.compiled, 6);
    // The magic word as read in host order.
    EXPECT_EQ(out.word(0), 0x00010203u);
    // "5.2.11" is stored as three separate words: 5, 2 and 11.
    EXPECT_EQ(out.word(4), 5u);
    EXPECT_EQ(out.word(8), 2u);
    EXPECT_EQ(out.word(12), 11u);
    // The header words from 32 up to 56 are expected to be zero here.
    for (size_t w = 32; w < 60; w += 4) EXPECT_EQ(out.word(w), 0u);
    // Each string at an offset from words 20, 24 and 28 is a 2-byte length followed by that many
    // bytes. The length counts the NUL, so it is 7 for "5.2.11".
    auto stringAt = [&](uint32_t offset) {
        uint16_t length;
        memcpy(&length, out.bytes.data() + offset, 2);
        return std::string(out.bytes.data() + offset + 2, length);
    };
    EXPECT_EQ(stringAt(out.word(20)), std::string("5.2.11\0", 7));
    EXPECT_EQ(stringAt(out.word(24)), std::string("tool\0", 5));
    EXPECT_EQ(stringAt(out.word(28)), std::string("1.0\0", 4));
    // Escapes are decoded (\t to a tab, octal \101 to 'A', \" to a quote), while the conversions
    // stay as written.
    EXPECT_EQ(out.text(1), "[W]%2$*3$d %1$s \tA\"");
    // A line break inside the quotes is stored as a newline in the text.
    EXPECT_EQ(out.text(2), "[E]first\nsecond");

    // The argument table after the text: k, then the kind of each position.
    auto table = [&](uint32_t number) {
        // The table starts right after the text's stored length, which includes the NUL. Its first
        // uint16 is k, the highest position. The loop reads k+1 values, starting with k itself.
        auto [offset, length] = out.index().at(number);
        std::vector<uint16_t> t;
        uint16_t k;
        memcpy(&k, out.bytes.data() + offset + length, 2);
        for (uint16_t i = 0; i <= k; i++) {
            uint16_t v;
            memcpy(&v, out.bytes.data() + offset + length + 2 * i, 2);
            t.push_back(v);
        }
        return t;
    };
    // These expectations give the kind codes d 1, hd 2, ld 3, g 4, c 6, s 7, p 8. For "%2$*3$d
    // %1$s", k is 3: position 1 is s (7), position 2 is d (1), and the width argument *3$ makes
    // position 3 an int (1).
    EXPECT_EQ(table(1), (std::vector<uint16_t>{3, 7, 1, 1}));
    // A text without conversions has only k = 0.
    EXPECT_EQ(table(2), (std::vector<uint16_t>{0}));
    // Unnumbered conversions take positions 1 to 5 in order of appearance.
    EXPECT_EQ(table(3), (std::vector<uint16_t>{5, 3, 2, 6, 8, 4}));
}

TEST(qxMsgComp, WithoutVersionLineTheVersionIsUnset) {
    // No version line: the version words read all ones, and the version and tool string offsets
    // read 0.
    Compiled out = compile("#define A 1 /* \"[E]a\" */\n");
    EXPECT_EQ(out.word(4), 0xFFFFFFFFu);
    EXPECT_EQ(out.word(8), 0xFFFFFFFFu);
    EXPECT_EQ(out.word(12), 0xFFFFFFFFu);
    EXPECT_EQ(out.word(20), 0u);
    EXPECT_EQ(out.word(24), 0u);
}

TEST(qxMsgComp, StopsWhereTheReportSays) {
    // Each case sets stopAt to the code its source raises, and the return equals that code. The
    // last case returns -5 for an unterminated comment even with stopAt 0.
    const struct {
        std::string source;
        int stopAt;
        int status;
    } cases[] = {
        {"#define A 1 /* \"[E]%1$s %1$d\" */\n", -4, -4},
        {"#define A 1 /* \"[E]%2$s\" */\n", -7, -7},
        {"#define A 1 /* \"[Q]\" */\n", -9, -9},
        {"#define V 0 /* \"x\" */\n", -6, -6},
        {"#define A 1 /* \"[E]a */\n", -1, -1},
        {"#define A 1 /* \"[E]a\" */\n#define B 1 /* \"[E]b\" */\n", -8, -8},
        {"#define A 1 /* \"[E]a\"\nno end here\n", 0, -5},       // always stops
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(compile(c.source, c.stopAt).status, c.status);
    }
    Recorder rec;
    EXPECT_EQ(qxMsgCompCompile(nullptr, nullptr, record, reinterpret_cast<qxWord>(&rec)), -2);
    EXPECT_EQ(rec.reports, (std::vector<Report>{{-2, 0, 0}}));

    // An output that refuses writes.
    char area[64];
    // An unbuffered 64-byte memory stream, so writes fail once the area is full. With no callback
    // the compiler is expected to return -3.
    FILE* stream = fmemopen(area, sizeof area, "w");
    setvbuf(stream, nullptr, _IONBF, 0);
    qxDufsBFile* out = qxDufsBSetup(stream, "w");
    ASSERT_NE(out, nullptr);
    // 25 is the length of the source line including its newline but not the NUL.
    FILE* in = fmemopen(const_cast<char*>("#define A 1 /* \"[E]a\" */\n"), 25, "r");
    EXPECT_EQ(qxMsgCompCompile(in, out, nullptr, 0), -3);
    fclose(in);
    qxDufsBFclose(out);
}

TEST(qxMsgComp, VersionLines) {
    const struct {
        const char* text;
        int major, minor, patch;
        const char* examined;
    } cases[] = {
        {"5.0.0", 5, 0, 0, "5.0.0"},
        {"5", 5, -1, -1, "5"},
        {"5.1", 5, 1, -1, "5.1"},
        {"x.1.2", -1, -1, -1, "x.1.2"},
        {"#define Q_M_VERSION 0 /* \"1.2.3\" */", 1, 2, 3, "1.2.3"},
    };
    for (const auto& c : cases) {
        int v[3];
        // Missing parts come back as -1, and a non-numeric part makes all three -1. The return is
        // the quoted text examined, so a whole define line yields "1.2.3".
        const char* examined = qxMsgCompVerValues(c.text, &v[0], &v[1], &v[2]);
        EXPECT_STREQ(examined, c.examined);
        EXPECT_EQ(v[0], c.major) << c.text;
        EXPECT_EQ(v[1], c.minor) << c.text;
        EXPECT_EQ(v[2], c.patch) << c.text;
    }

    // The created line starts at version 0.0.0 and is later released with qxStrFree.
    char* line = qxMsgCompVerCreate("QXLIB");
    EXPECT_STREQ(line, "#define QXLIB_M_VERSION 0 /* \"0.0.0\" */\n");
    // Rewrites the quoted version, and also works on its own output. A line with no quote yields
    // null.
    const char* modified = qxMsgCompVerMod(line, 5, 0, 12);
    EXPECT_STREQ(modified, "#define QXLIB_M_VERSION 0 /* \"5.0.12\" */\n");
    EXPECT_STREQ(qxMsgCompVerMod(modified, 6, 1, 0), "#define QXLIB_M_VERSION 0 /* \"6.1.0\" */\n");
    EXPECT_EQ(qxMsgCompVerMod("no quote", 1, 2, 3), nullptr);

    qxTestDir dir;
    // The header holds the 7.8.9 version line followed by an ordinary define.
    qxTestWriteFile(dir / "h.h", std::string(qxMsgCompVerMod(line, 7, 8, 9)) + "#define A 1\n");
    qxStrFree(line);
    FILE* header = fopen((dir / "h.h").c_str(), "r");
    int v[3];
    // The version line is returned without its newline, and the three parts are filled in.
    EXPECT_STREQ(qxMsgCompVerGet(header, &v[0], &v[1], &v[2]),
                 "#define QXLIB_M_VERSION 0 /* \"7.8.9\" */");
    // 7*100 + 8*10 + 9 = 789.
    EXPECT_EQ(v[0] * 100 + v[1] * 10 + v[2], 789);
    fclose(header);
}

/*
 * ----------------------------------------------------------------------
 * The command
 * ----------------------------------------------------------------------
 */

static std::vector<std::string> filesIn(const qxTestDir& dir) {
    std::vector<std::string> names;
    // Names are sorted so the comparisons do not depend on directory order.
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(qxMsgComp, CommandCompilesGoodInput) {
    qxTestDir dir;
    qxTestWriteFile(dir / "good.h", "#define G_M_VERSION 0 /* \"2.0.0\" */\n"
                                    "#define G_HELLO 10 /* \"[I]Hello %s\" */\n");
    auto r = qxRunCommand({qxTestBinDir() + "/qxmsgc", dir / "good.h", dir / "good.vmb"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Only the input and the .vmb remain, with no other file left behind.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"good.h", "good.vmb"}));
    // Opened by the path without extension. A lowest and highest of "2" accept 2.0.0.
    qxMsgFileHandle* h = qxMsgFileOpen((dir / "good").c_str(), nullptr, nullptr, "2", "2");
    char* text = qxMsgAlloc(h, 10, "there");
    EXPECT_STREQ(text, "[I]Hello there");
    qxStrFree(text);
    qxMsgFileClose(h);
}

TEST(qxMsgComp, CommandRefusesBadInputAndLeavesNoOutput) {
    qxTestDir dir;
    std::string in = dir / "bad.h";
    qxTestWriteFile(in, "#define B_M_VERSION 0 /* \"1.0.0\" */\n"
                        "#define B_ONE 1 /* \"[E]one\" */\n"
                        "#define B_SEV 2 /* \"[X]two\" */\n"
                        "#define B_GAP 3 /* \"[E]%2$s\" */\n"
                        "#define B_DUP 1 /* \"[E]again\" */\n");
    std::string out = dir / "bad.vmb";
    // All three errors are reported in "path:line: title: detail" form with status 1, so earlier
    // errors do not stop later checks. No .vmb is left behind.
    auto r = qxRunCommand({qxTestBinDir() + "/qxmsgc", in, out});
    EXPECT_EQ(r.status, 1);
    for (const std::string& line :
         {in + ":3: bad severity letter: the severity letter 'X' is not one of D S I W F Z E\n",
          in + ":4: the argument positions have a gap: an argument position is missing\n",
          in + ":5: duplicate message number 1: message 1 is defined twice\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"bad.h"}));

    // An unterminated comment stops at once.
    qxTestWriteFile(in, "#define B_ONE 1 /* \"[E]one\"\n");
    // An unterminated comment produces only its own message, and still no output file.
    r = qxRunCommand({qxTestBinDir() + "/qxmsgc", in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, in + ":1: the comment does not end: the comment has no closing \"*/\"\n");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"bad.h"}));

    r = qxRunCommand({qxTestBinDir() + "/qxmsgc", dir / "missing.h", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.h:0: cannot open"), std::string::npos);
    EXPECT_EQ(qxRunCommand({qxTestBinDir() + "/qxmsgc", in}).status, 2);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"bad.h"}));
}
