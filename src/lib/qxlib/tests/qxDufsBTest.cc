// Portable binary files: header, positions, widths and byte order.

#include "qxDufsB.h"
#include "qxErr.h"
#include "qxMsgTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Opens a file holding a header with flags and then data, for reading.
static qxDufsBFile* openFixture(const qxTestDir& dir, int flags, const std::string& data) {
    // The header is two bytes: 0x01 and then the writer's flags byte, followed by the data.
    std::string path = dir / "fixture.bin";
    qxTestWriteFile(path, std::string("\x01", 1) + char(flags) + data);
    return qxDufsBFopen(path.c_str(), "r");
}

TEST(qxDufsB, WritesHeaderAndHidesIt) {
    qxTestDir dir;
    std::string path = dir / "out.bin";
    qxDufsBFile* f = qxDufsBFopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Positions never include the header, so a freshly written file stands at 0.
    EXPECT_EQ(qxDufsBFtell(f), 0);
    int32_t values[2] = {7, -3};
    // Write returns the count of values written, here 2.
    EXPECT_EQ(qxDufsBWrite(f, values, 2, sizeof(int32_t)), 2u);
    // A string is stored as one length byte and its characters with no terminator; a null string
    // is stored as a single zero length byte.
    EXPECT_EQ(qxDufsBWriteString(f, "abc"), 1);
    EXPECT_EQ(qxDufsBWriteString(f, nullptr), 1);
    // 8 bytes of two ints, 4 for "abc" with its length byte, and 1 for the null string make 13.
    EXPECT_EQ(qxDufsBFtell(f), 8 + 4 + 1);
    qxDufsBFclose(f);
    // The header written here is 0x01 then 0x85, the flags byte the other tests use for a file
    // that matches this host.
    EXPECT_EQ(qxTestReadFile(path), std::string("\x01\x85", 2) + qxTestBytes(int32_t(7)) +
                                        qxTestBytes(int32_t(-3)) + std::string("\x03" "abc\0", 5));

    f = qxDufsBFopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // Because the header matches the reader, nothing needs converting.
    EXPECT_EQ(f->convert, 0);
    // Offset 4 skips the first int and lands on the second.
    EXPECT_EQ(qxDufsBFseek(f, 4, SEEK_SET), 0);     // counts from the first data byte
    int32_t v = 0;
    EXPECT_EQ(qxDufsBRead(f, &v, 1, qxDufsBInt, 1), 1u);
    EXPECT_EQ(v, -3);
    char text[256];
    EXPECT_EQ(qxDufsBRead(f, text, 1, qxDufsBString, 0), 1u);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(qxDufsBRead(f, text, 1, qxDufsBString, 0), 1u);
    EXPECT_STREQ(text, "");
    // A read at the end of the data returns 0 rather than an empty string.
    EXPECT_EQ(qxDufsBRead(f, text, 1, qxDufsBString, 0), 0u);      // end of file
    // Data is 13 bytes, and 13-9 gives 4: SEEK_END offsets count from the real end, so the
    // reported position is that same 4.
    EXPECT_EQ(qxDufsBFseek(f, -9, SEEK_END), 0);    // not shifted
    EXPECT_EQ(qxDufsBFtell(f), 4);
    // A negative SEEK_SET offset would land inside the header, so the seek is refused with -1.
    EXPECT_EQ(qxDufsBFseek(f, -1, SEEK_SET), -1);   // would land in the header
    qxDufsBRewind(f);
    EXPECT_EQ(qxDufsBRead(f, &v, 1, qxDufsBInt, 1), 1u);
    EXPECT_EQ(v, 7);
    // A kind the reader does not know reads nothing and returns 0.
    EXPECT_EQ(qxDufsBRead(f, &v, 1, 99, 1), 0u);    // unknown kind
    qxDufsBFclose(f);
}

// Values written in host order with the writer's widths; the reader's
// result for each.
TEST(qxDufsB, ConvertsWidthsAndByteOrder) {
    // flags is the writer's header byte and data its bytes as the writer laid them out;
    // qxTestReversed gives the opposite byte order.
    struct Case {
        int flags;
        std::string data;     // bytes after the header
        int kind;
        int isSigned;
        int64_t expect;       // the local value
        int throws;           // message number, or 0
    };
    // Example: under 0x87 the 8-byte value 2^31 has zero high bytes, but its low four bytes read
    // as a negative int32, so the zeros are not the sign fill and a signed read raises 1320; an
    // unsigned read keeps the bit pattern.
    const Case cases[] = {
        // Same widths, same order: as written.
        {0x85, qxTestBytes(int16_t(-2)), qxDufsBShort, 1, -2, 0},
        {0x85, qxTestBytes(int32_t(123456)), qxDufsBLong, 1, 123456, 0},
        // Byte-order bit clear: every number is reversed.
        {0x84, qxTestReversed(qxTestBytes(int16_t(0x1234))), qxDufsBShort, 0, 0x1234, 0},
        {0x84, qxTestReversed(qxTestBytes(int32_t(-5))), qxDufsBInt, 1, -5, 0},
        {0x84, qxTestReversed(qxTestBytes(int32_t(77))), qxDufsBLong, 1, 77, 0},
        // 2-byte ints widen, with or without sign extension.
        {0x81, qxTestBytes(uint16_t(0xFFFE)), qxDufsBInt, 1, -2, 0},
        {0x81, qxTestBytes(uint16_t(0xFFFE)), qxDufsBInt, 0, 65534, 0},
        {0x80, qxTestReversed(qxTestBytes(uint16_t(0xFFFE))), qxDufsBInt, 1, -2, 0},
        // 8-byte longs narrow; dropped bytes must be the sign fill.
        {0x87, qxTestBytes(int64_t(5)), qxDufsBLong, 1, 5, 0},
        {0x87, qxTestBytes(int64_t(-7)), qxDufsBLong, 1, -7, 0},
        {0x87, qxTestBytes(int64_t(1) << 32), qxDufsBLong, 1, 0, 1320},
        {0x87, qxTestBytes(int64_t(1) << 31), qxDufsBLong, 1, 0, 1320},   // 2^31 is no int32
        {0x87, qxTestBytes(int64_t(1) << 31), qxDufsBLong, 0, int32_t(0x80000000u), 0},
        {0x86, qxTestReversed(qxTestBytes(int64_t(-9))), qxDufsBLong, 1, -9, 0},
        // 8- and 16-byte ints, 4-byte shorts.
        {0x89, qxTestBytes(int64_t(-100000)), qxDufsBInt, 1, -100000, 0},
        {0x8D, qxTestBytes(int64_t(42)) + qxTestBytes(int64_t(0)), qxDufsBInt, 1, 42, 0},
        {0x95, qxTestBytes(int32_t(-2)), qxDufsBShort, 1, -2, 0},
        {0x95, qxTestBytes(int32_t(70000)), qxDufsBShort, 1, 0, 1320},
    };
    qxTestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " kind " << c.kind
                                        << " signed " << c.isSigned);
        qxDufsBFile* f = openFixture(dir, c.flags, c.data);
        ASSERT_NE(f, nullptr);
        int64_t got = 0;
        // A short and an int share the destination, and got reads whichever member the case's kind
        // fills.
        union {
            int16_t s;
            int32_t i;
        } value = {};
        // qxTestCatch runs the read and records the tag, number and location of any exception;
        // number 0 means none was raised.
        qxTestCaught caught = qxTestCatch([&] {
            ASSERT_EQ(qxDufsBRead(f, &value, 1, c.kind, c.isSigned), 1u);
            got = c.kind == qxDufsBShort ? value.s : value.i;
        });
        EXPECT_EQ(caught.number, c.throws);
        if (c.throws != 0) {
            EXPECT_EQ(caught.tag, qxExFailed);
            // The failure must name qxDufsBRead as its location.
            EXPECT_NE(caught.location.find("qxDufsBRead"), std::string::npos);
        } else {
            EXPECT_EQ(got, c.expect);
        }
        qxDufsBFclose(f);
    }
}

TEST(qxDufsB, ReadsSeveralValuesAndReals) {
    qxTestDir dir;
    double d = 2.5;
    float x = -1.25f;
    qxDufsBFile* f = openFixture(dir, 0x84, qxTestReversed(qxTestBytes(d)) +
                                                qxTestReversed(qxTestBytes(x)));
    ASSERT_NE(f, nullptr);
    double dv = 0;
    float xv = 0;
    EXPECT_EQ(qxDufsBRead(f, &dv, 1, qxDufsBDouble, 0), 1u);
    EXPECT_EQ(qxDufsBRead(f, &xv, 1, qxDufsBFloat, 0), 1u);
    EXPECT_EQ(dv, 2.5);
    EXPECT_EQ(xv, -1.25f);
    qxDufsBFclose(f);

    std::string words;
    for (int16_t v : {1, -1, 300}) words += qxTestBytes(v);
    f = openFixture(dir, 0x81, words);      // 2-byte ints, read value by value
    int32_t out[3] = {};
    // Three 2-byte words fill three int32 slots, sign-extended: 0xFFFF becomes -1.
    EXPECT_EQ(qxDufsBRead(f, out, 3, qxDufsBInt, 1), 3u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 300);
    qxDufsBFclose(f);
}

// A value cut short by the end of the file is not counted, and when it is
// converted value by value it is not stored either.
TEST(qxDufsB, ShortReadsConvertNothingPartial) {
    qxTestDir dir;
    const struct {
        int flags;
        int kind;
    } cases[] = {{0x85, qxDufsBInt}, {0x84, qxDufsBInt}, {0x81, qxDufsBInt}, {0x87, qxDufsBLong}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // An empty fixture is opened only to learn, from the handle, the writer's width for this
        // kind under these flags.
        qxDufsBFile* f = openFixture(dir, c.flags, "");
        ASSERT_NE(f, nullptr);
        int writer = c.kind == qxDufsBLong ? f->longSize : f->intSize;
        qxDufsBFclose(f);
        // one whole value, then half a value
        f = openFixture(dir, c.flags, std::string(size_t(writer + writer / 2), '\0'));
        int32_t out[2] = {-77, -77};
        // Only the whole value counts, so 1 comes back although 2 were asked for.
        EXPECT_EQ(qxDufsBRead(f, out, 2, c.kind, 0), 1u);
        // out[1] is checked only when the width is not 4, the cases that are converted value by
        // value, where the cut value must not be stored.
        if (writer != 4) {
            EXPECT_EQ(out[1], -77);
        }
        qxDufsBFclose(f);
    }
    qxDufsBFile* f = openFixture(dir, 0x85, "\x05" "ab");   // string of 5 cut at 2
    char text[256];
    memset(text, 'x', sizeof text);
    // The length byte says 5 but only 2 bytes follow; the read returns 0 and leaves text as an
    // empty string, neither "ab" nor the 'x' fill.
    EXPECT_EQ(qxDufsBRead(f, text, 1, qxDufsBString, 0), 0u);
    EXPECT_STREQ(text, "");
    qxDufsBFclose(f);
}

TEST(qxDufsB, RefusesHeadersItCannotRead) {
    qxTestDir dir;
    std::string path = dir / "bad.bin";
    const struct {
        std::string header;
        int number;
    } cases[] = {
        {"\x02\x85", 1300},
        {std::string("\x01\x05", 2), 1301},
        {"\x01\xA5", 1302},
        {"\x01\xC5", 1302},
    };
    for (const auto& c : cases) {
        qxTestWriteFile(path, c.header + "data");
        qxTestCaught caught = qxTestCatch([&] { qxDufsBFopen(path.c_str(), "r"); });
        EXPECT_EQ(caught.tag, qxExFailed);
        EXPECT_EQ(caught.number, c.number);
        EXPECT_EQ(caught.tool, "qxlib");
        EXPECT_NE(caught.location.find("qxDufsBSetup"), std::string::npos);
        // A refused header still leaves the file's bytes untouched.
        EXPECT_EQ(qxTestReadFile(path), c.header + "data");     // a file to read stays
    }
    // No numbered message for the library's own message file.
    std::string own = dir / "QXLIB.vmb";
    // For the library's own message file the failure becomes fatal message 1008, whose text quotes
    // 1300.
    qxTestWriteFile(own, "\x02\x85");
    qxTestCaught caught = qxTestCatch([&] { qxDufsBFopen(own.c_str(), "r"); });
    EXPECT_EQ(caught.severity, qxErrSevFatal);
    EXPECT_EQ(caught.number, 1008);
    EXPECT_NE(caught.text.find("QXLIB Error 1008: Error 1300 occured"), std::string::npos);

    errno = 0;
    // A missing file gives null with errno set by the open, not an exception.
    EXPECT_EQ(qxDufsBFopen((dir / "missing").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    qxTestWriteFile(path, "\x01");
    // A file holding only one header byte also gives null.
    EXPECT_EQ(qxDufsBFopen(path.c_str(), "r"), nullptr);   // short header
}

TEST(qxDufsB, ChecksHandlesAndArguments) {
    qxTestDir dir;
    std::string path = dir / "f.bin";
    qxTestWriteFile(path, "precious");
    const struct {
        const char* what;
        std::function<void()> call;
        int number;
    } cases[] = {
        {"null handle", [] { qxDufsBFtell(nullptr); }, 1310},
        {"dead handle", [] { qxDufsBFile h = {}; qxDufsBRewind(&h); }, 1310},
        {"null path", [] { qxDufsBFopen(nullptr, "r"); }, 1311},
        {"null mode", [&] { qxDufsBFopen(path.c_str(), nullptr); }, 1311},
        {"null stream", [] { qxDufsBSetup(nullptr, "r"); }, 1311},
        {"mode a", [&] { qxDufsBFopen(path.c_str(), "a"); }, 1306},
        {"mode r+", [&] { qxDufsBFopen(path.c_str(), "r+"); }, 1306},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxTestCaught caught = qxTestCatch(c.call);
        EXPECT_EQ(caught.tag, qxExPreCond);
        EXPECT_EQ(caught.number, c.number);
    }
    // The refused "a" and "r+" opens must not have created or truncated anything.
    EXPECT_EQ(qxTestReadFile(path), "precious");    // a refused mode changes nothing

    qxDufsBFile* f = qxDufsBFopen(path.c_str(), "w+");
    std::string s255(255, 'a'), s256(256, 'b');
    // 255 characters still fit the one-byte length.
    EXPECT_EQ(qxDufsBWriteString(f, s255.c_str()), 1);
    long end = qxDufsBFtell(f);
    // 256 characters do not fit; the call raises 1312 before writing, so the position stays at
    // end.
    qxTestCaught caught = qxTestCatch([&] { qxDufsBWriteString(f, s256.c_str()); });
    EXPECT_EQ(caught.tag, qxExPreCond);
    EXPECT_EQ(caught.number, 1312);
    EXPECT_EQ(qxDufsBFtell(f), end);
    qxDufsBFclose(f);
    // 2 header bytes plus 1 length byte and 255 characters make 258.
    EXPECT_EQ(qxTestReadFile(path).size(), 2u + 256u);
}

// A handle on an open stream reads its header where the stream stands and
// counts positions from the byte after it.
TEST(qxDufsB, SetsUpOnAnOpenStream) {
    qxTestDir dir;
    std::string path = dir / "s.bin";
    qxTestWriteFile(path, std::string("junk\x01\x84", 6) + qxTestReversed(qxTestBytes(int32_t(9))));
    FILE* stream = fopen(path.c_str(), "rb");
    // The header starts after four junk bytes, where the stream is left standing.
    fseek(stream, 4, SEEK_SET);
    qxDufsBFile* f = qxDufsBSetup(stream, "r");
    ASSERT_NE(f, nullptr);
    // A handle made on a stream has no path of its own.
    EXPECT_EQ(f->path, nullptr);
    // Flags 0x84 make the reader reverse each number, so the reversed 9 reads as 9.
    EXPECT_EQ(f->swap, 1);
    EXPECT_EQ(qxDufsBFtell(f), 0);
    EXPECT_EQ(qxDufsBGetFD(f), stream);
    int32_t v = 0;
    EXPECT_EQ(qxDufsBRead(f, &v, 1, qxDufsBInt, 1), 1u);
    EXPECT_EQ(v, 9);
    qxDufsBRewind(f);
    // Rewind puts the stream back on the first data byte: 4 junk bytes plus 2 header bytes.
    EXPECT_EQ(ftell(stream), 6);
    qxDufsBFclose(f);

    stream = fopen(path.c_str(), "rb");
    fseek(stream, 0, SEEK_END);
    // At end of file no header can be read, so setup gives null.
    EXPECT_EQ(qxDufsBSetup(stream, "r"), nullptr);  // no header left to read
    fclose(stream);
}
