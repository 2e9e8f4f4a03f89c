// Help files: written with the writer and read back, the lines of a
// section with their kinds, lookups, re-reading, the availability test, a
// file of the other byte order, corrupt files and failing writes.

#include "vh.h"
#include "vhTestUtil.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests of the help file format write files with the vh writer, read them back with vhFileRead and
// compare the parsed quorrDocument's header, section and index tables and delivered lines. Helpers
// from the vhFileTest fixture make paths and files, read bytes back, gather a section's lines as
// "kind:text" pairs and catch failures as text or code. The byte-level tests find header and index
// fields through the offset constants, then patch copies of a written file to build the
// other-byte-order and corrupt variants that vhFileRead must accept or reject. Write failures are
// forced through a link to /dev/full and a forked child whose file size is limited.
class vhFile : public vhFileTest {};

// The header's and index's places in the bytes of a file (the signature
// comes first).
constexpr size_t kSig = 2;
// The index offset is a 4-byte integer directly after the signature, as the reversals and copies
// below treat it.
constexpr size_t kIndexOffsetAt = kSig;
// The topic field starts 4 bytes further on; the chapter field 128 bytes later, so the "topic
// unended" case writes its 128th byte at kTopicAt + 127.
constexpr size_t kTopicAt = kSig + 4;
constexpr size_t kChapterAt = kSig + 132;

// Three sections, "First" and "Second" at one offset, then "Third".
std::string WriteThree(const std::string& path) {
    // "First" and "Second" are both added at the current offset before any text, so they share one
    // body; the index entry and "Third" both take the offset after "\n.other\n\n", and Third's
    // text ends without a newline.
    quorrDocument* doc = vhFileWriteInit(path.c_str());
    vhSetTopicName(doc, "topic");
    vhSetChapterName(doc, "Chapter title");
    vhSetChapterNumber(doc, 7);
    vhSectionAdd(doc, "First", vhFileFtell(doc), 0);
    vhSectionAdd(doc, "Second", vhFileFtell(doc), 0);
    vhFileWriteText(doc, ".-s-.Shared title\nline one\n");
    // Stored as a ".-b-." marker line, which is why the shared length below counts ".-b-.Block\n".
    vhFileWriteBlockTitle(doc, "Block");
    vhFileWriteText(doc, "\n.other\n\n");
    vhIndexAdd(doc, "entry", vhFileFtell(doc), 0);
    vhSectionAdd(doc, "Third", vhFileFtell(doc), 0);
    vhFileWriteText(doc, "third line\nno newline");
    vhFileWriteFini(doc);
    vhFree(doc);
    return path;
}

TEST_F(vhFile, WrittenFileReadsBackWithBackFilledLengths) {
    std::string path = WriteThree(Path("three.vhb"));
    quorrDocument* doc = vhFileRead(path.c_str());
    EXPECT_STREQ(doc->topic, "topic");
    EXPECT_STREQ(vhTitle(doc), "Chapter title");
    EXPECT_EQ(doc->chapter_number, 7);
    ASSERT_EQ(doc->section_count, 3);
    EXPECT_STREQ(doc->sections[0].name, "First");
    EXPECT_STREQ(doc->sections[2].name, "Third");
    // The first body starts right after the header, and offsets count from after the signature:
    // the raw byte position of the index is kSig plus index_offset.
    EXPECT_EQ(doc->sections[0].offset, long(vhHeaderSize));
    EXPECT_EQ(doc->sections[0].offset, doc->sections[1].offset);
    const long shared = long(strlen(".-s-.Shared title\nline one\n.-b-.Block\n.other\n\n"));
    EXPECT_EQ(doc->sections[0].length, shared);
    EXPECT_EQ(doc->sections[1].length, shared);
    EXPECT_EQ(doc->sections[2].offset, doc->sections[0].offset + shared);
    // The last section's length runs up to the index, so it includes the unterminated "no
    // newline".
    EXPECT_EQ(doc->sections[2].offset + doc->sections[2].length, doc->index_offset);
    ASSERT_EQ(doc->index_count, 1);
    EXPECT_STREQ(doc->index[0].name, "entry");
    EXPECT_EQ(doc->index[0].offset, doc->sections[2].offset);

    // Kinds 1 and 2 lose their markers, another "." line stays whole,
    // the text after a section's last newline is not delivered.
    EXPECT_EQ(Lines(doc, 1), "2:Shared title|0:line one|1:Block|0:.other|0:");
    EXPECT_EQ(Lines(doc, 2), "0:third line");
    // Section 3 is one past the last section, so reading it fails.
    EXPECT_EQ(FailureText([&] { vhFileReadSection(doc, 3, CollectLine, 0); }),
              "Failure reading section in vhb file.");
    vhFree(doc);
}

TEST_F(vhFile, LineKinds) {
    struct Case {
        const char* line;
        const char* seen;
    };
    const Case cases[] = {
        {".-b-.Title", "1:Title"},   {".-s-.Name", "2:Name"},  {".-b-.", "1:"},
        {".-b-", "0:.-b-"},          {".-x-.y", "0:.-x-.y"},   {"..", "0:.."},
        {" .-b-.indented", "0: .-b-.indented"}, {"", "0:"},    {"plain", "0:plain"},
    };
    for (const Case& c : cases) {
        quorrDocument* doc = vhFileWriteInit(Path("kind.vhb").c_str());
        vhSectionAdd(doc, "s", vhFileFtell(doc), 0);
        vhFileWriteText(doc, (std::string(c.line) + "\n").c_str());
        vhFileWriteFini(doc);
        vhFree(doc);
        doc = vhFileRead(Path("kind.vhb").c_str());
        EXPECT_EQ(Lines(doc, 0), c.seen) << c.line;
        vhFree(doc);
    }
}

// Each length runs to the next greater offset among all sections, the last one to index_offset: c
// at 700 gets 1000 - 700 = 300; both a and a2 at 300 run to b at 500 and get 200; b runs to 700
// and gets 200.
TEST_F(vhFile, BackFillMeasuresToTheNextGreaterOffset) {
    quorrDocument* doc = vhAlloc();
    doc->index_offset = 1000;
    vhSectionAdd(doc, "c", 700, 0);
    vhSectionAdd(doc, "a", 300, 0);
    vhSectionAdd(doc, "b", 500, 0);
    vhSectionAdd(doc, "a2", 300, 0);
    vhSectionBackFill(doc);
    EXPECT_EQ(doc->sections[0].length, 300);
    EXPECT_EQ(doc->sections[1].length, 200);
    EXPECT_EQ(doc->sections[2].length, 200);
    EXPECT_EQ(doc->sections[3].length, 200);
    vhFree(doc);
}

// The section table starts empty, gets 64 slots on its first add and grows to 96 at the 65th; the
// index table likewise starts with 64. vhSectionAlloc then sets the capacity to 5 and empties the
// table.
TEST_F(vhFile, TablesGrowBy64ThenBy32) {
    quorrDocument* doc = vhAlloc();
    EXPECT_EQ(doc->section_capacity, 0);
    for (int i = 0; i < 65; i++) vhSectionAdd(doc, ("s" + std::to_string(i)).c_str(), i, 0);
    EXPECT_EQ(doc->section_count, 65);
    EXPECT_EQ(doc->section_capacity, 96);
    vhIndexAdd(doc, "i", 0, 0);
    EXPECT_EQ(doc->index_capacity, 64);
    vhSectionAlloc(doc, 5);
    EXPECT_EQ(doc->section_count, 0);
    EXPECT_EQ(doc->section_capacity, 5);
    vhFree(doc);
}

TEST_F(vhFile, SectionExistsIgnoresCase) {
    std::string path = WriteThree(Path("three.vhb"));
    quorrDocument* doc = vhFileRead(path.c_str());
    struct Case {
        const char* name;
        int exists;
    };
    // Names match whole and ignoring case; null and empty names count as present, a prefix or
    // trailing space does not match, and index entries are not sections.
    const Case cases[] = {{"First", 1}, {"first", 1}, {"SECOND", 1}, {"tHiRd", 1}, {nullptr, 1},
                          {"", 1},      {"Fourth", 0}, {"Firs", 0},  {"First ", 0}, {"entry", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(vhSectionExistsP(doc, c.name), c.exists) << (c.name ? c.name : "(null)");
    }
    vhFree(doc);
}

TEST_F(vhFile, RereadLoadsOnlyAnotherFile) {
    std::string one = WriteThree(Path("one.vhb"));
    quorrDocument* doc = vhFileRead(one.c_str());
    // The same file re-read returns 0 and keeps this file object and the tables; another file
    // returns 1 and replaces the whole document.
    qxDufsBFile* file = doc->file;
    // The same file, named without its extension.
    EXPECT_EQ(vhFileReread(doc, Path("one").c_str()), 0);
    EXPECT_EQ(doc->file, file);
    EXPECT_EQ(doc->section_count, 3);

    quorrDocument* other = vhFileWriteInit(Path("two.vhb").c_str());
    vhSetChapterName(other, "Other");
    vhSectionAdd(other, "only", vhFileFtell(other), 0);
    vhFileWriteText(other, "x\n");
    vhFileWriteFini(other);
    vhFree(other);
    EXPECT_EQ(vhFileReread(doc, Path("two.vhb").c_str()), 1);
    EXPECT_STREQ(vhTitle(doc), "Other");
    EXPECT_EQ(doc->section_count, 1);
    EXPECT_EQ(Lines(doc, 0), "0:x");

    // A file that cannot be read leaves the document as it was.
    File("bad.vhb", "junk");
    // Both failures come from Reread, and after them the document still holds the "two" file's
    // title and lines.
    EXPECT_NE(FailureText([&] { vhFileReread(doc, Path("bad.vhb").c_str()); }), "");
    EXPECT_EQ(FailureOf([&] { vhFileReread(doc, Path("missing").c_str()); }), "E1001");
    EXPECT_STREQ(vhTitle(doc), "Other");
    EXPECT_EQ(Lines(doc, 0), "0:x");
    vhFree(doc);
}

TEST_F(vhFile, DisplayListFreesTheDocumentWithItsLastDisplay) {
    quorrDocument* doc = vhAlloc();
    int a = 0, b = 0;
    // Plain int addresses are used as display handles.
    vhAddDpy(doc, reinterpret_cast<vhDpy*>(&a));
    vhAddDpy(doc, reinterpret_cast<vhDpy*>(&b));
    vhRemoveDpy(doc, reinterpret_cast<vhDpy*>(&a));
    ASSERT_EQ(doc->displays->count, 1);
    // Removing the last display frees the document, so no vhFree follows.
    vhRemoveDpy(doc, reinterpret_cast<vhDpy*>(&b));   // frees doc (ASan watches)
}

TEST_F(vhFile, ReadFailuresNameTheFile) {
    EXPECT_EQ(FailureOf([&] { vhFileRead(Path("nothere").c_str()); }), "E1001");
    std::string text = FailureText([&] { vhFileRead(Path("nothere").c_str()); });
    EXPECT_NE(text.find("nothere.vhb"), std::string::npos) << text;
    std::string longName(300, 'n');
    // A 300-character name fails before any file is opened; the read text is capitalized
    // differently from the reread and write texts.
    EXPECT_EQ(FailureText([&] { vhFileRead(longName.c_str()); }), "Problem parsing filename");
    quorrDocument* empty = vhAlloc();
    EXPECT_EQ(FailureText([&] { vhFileReread(empty, longName.c_str()); }),
              "problem parsing filename");
    vhFree(empty);
    EXPECT_EQ(FailureText([&] { vhFileWriteInit(longName.c_str()); }), "problem parsing filename");
    std::string unreadable = File("locked.vhb", "");
    // Mode 0 makes the file unreadable except to root, so the E1021 check runs only for other
    // users.
    chmod(unreadable.c_str(), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(FailureOf([&] { vhFileRead(unreadable.c_str()); }), "E1021");
    }
    // A path through missing directories fails on creation with E1022.
    EXPECT_EQ(FailureOf([&] { vhFileWriteInit(Path("no/such/dir/x").c_str()); }), "E1022");
    // The tool and severity of the texts.
    qxExTry(qxExAll, [&] { vhFileRead(File("short.vhb", "\x01\x85").c_str()); }, [&] {
        EXPECT_STREQ(qxErrApp(qxExErrV), "quorr");
        EXPECT_EQ(qxErrSeverity(qxExErrV), qxErrSevNote);
        EXPECT_EQ(qxExTagV, qxExFailed);
        qxExDispose();
    });
}

TEST_F(vhFile, HelpAvailableReportsNothing) {
    WriteThree(Path("avail.vhb"));
    // With logging on and its directory set to the test directory, any report would leave an .err
    // file there; the loop at the end checks that none appeared.
    setenv("QX_LOGDIR", dir.c_str(), 1);
    qxErrLogEnable(1);
    // "second" finds "Second" ignoring case and an empty name counts as available, while a missing
    // file, a junk file and a null path all give 0 without any report.
    EXPECT_EQ(vhHelpAvailableP(Path("avail").c_str(), "second"), 1);
    EXPECT_EQ(vhHelpAvailableP(Path("avail").c_str(), ""), 1);
    EXPECT_EQ(vhHelpAvailableP(Path("avail").c_str(), "none"), 0);
    EXPECT_EQ(vhHelpAvailableP(Path("missing").c_str(), "First"), 0);
    EXPECT_EQ(vhHelpAvailableP(File("junk.vhb", "junk").c_str(), nullptr), 0);
    EXPECT_EQ(vhHelpAvailableP(nullptr, "First"), 0);
    qxErrLogEnable(0);
    EXPECT_EQ(Reported(), "");
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".err") << entry.path();
}

// The file of WriteThree as a writer of the other byte order makes it:
// the flags 132 and every number's bytes reversed.
std::string OtherByteOrder(std::string bytes) {
    // Reverses the 4 bytes starting at a byte position, in place.
    auto reverseAt = [&](size_t at) { std::reverse(bytes.begin() + long(at), bytes.begin() + long(at) + 4); };
    // Byte 1, the signature's second byte, takes the flags value.
    bytes[1] = char(132);
    reverseAt(kIndexOffsetAt);
    // The 4-byte word at kSig + 260, right after the chapter field's 128 bytes.
    reverseAt(kSig + 260);
    int32_t indexOffset;
    memcpy(&indexOffset, bytes.data() + kIndexOffsetAt, 4);
    // The word was already reversed above, so it is swapped back to its native value to find the
    // index.
    indexOffset = int32_t(__builtin_bswap32(uint32_t(indexOffset)));
    size_t at = kSig + size_t(indexOffset);
    // Two tables, sections then index, each a count followed by entries of name length, name
    // bytes, offset and length; the count and length are copied out before reversal, so they hold
    // native values.
    for (int table = 0; table < 2; table++) {
        int32_t count;
        memcpy(&count, bytes.data() + at, 4);
        reverseAt(at);
        at += 4;
        for (int32_t i = 0; i < count; i++) {
            int32_t length;
            memcpy(&length, bytes.data() + at, 4);
            reverseAt(at);
            // Skips the length word and the name bytes; the length counts the name's terminating
            // byte.
            at += 4 + size_t(length);
            reverseAt(at);
            reverseAt(at + 4);
            at += 8;
        }
    }
    return bytes;
}

TEST_F(vhFile, OtherByteOrderReadsTheSame) {
    std::string native = Slurp(WriteThree(Path("native.vhb")));
    std::string swapped = File("swapped.vhb", OtherByteOrder(native));
    // The patched bytes must differ, or the comparison below would prove nothing.
    ASSERT_NE(Slurp(swapped), native);
    quorrDocument* a = vhFileRead(Path("native.vhb").c_str());
    quorrDocument* b = vhFileRead(swapped.c_str());
    EXPECT_EQ(b->index_offset, a->index_offset);
    EXPECT_EQ(b->chapter_number, 7);
    ASSERT_EQ(b->section_count, a->section_count);
    for (int i = 0; i < a->section_count; i++) {
        EXPECT_STREQ(b->sections[i].name, a->sections[i].name);
        EXPECT_EQ(b->sections[i].offset, a->sections[i].offset);
        EXPECT_EQ(b->sections[i].length, a->sections[i].length);
        EXPECT_EQ(Lines(b, i), Lines(a, i));
    }
    EXPECT_EQ(b->index_count, 1);
    vhFree(a);
    vhFree(b);
}

TEST_F(vhFile, CorruptFilesFailWithTheirTexts) {
    const std::string good = Slurp(WriteThree(Path("good.vhb")));
    int32_t indexOffset;
    memcpy(&indexOffset, good.data() + kIndexOffsetAt, 4);
    // The index offset is read as native, since this file came from this writer.
    const size_t index = kSig + size_t(indexOffset);   // the section count
    const size_t entry = index + 4;                    // the first entry's name length
    // Four bytes of length, then "First" and its terminating byte: 4 + 5 + 1 = 10 bytes past
    // entry.
    const size_t afterName = entry + 4 + strlen("First") + 1;
    // Both helpers patch a copy of the good bytes, one with a 4-byte value and the other with a
    // single byte.
    auto with = [&](size_t at, int32_t value) {
        std::string b = good;
        memcpy(b.data() + at, &value, 4);
        return b;
    };
    auto byte = [&](size_t at, char value) {
        std::string b = good;
        b[at] = value;
        return b;
    };
    const std::string header = "failed reading header information";
    const std::string indexText = "failed reading index";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Damage up to the end of the header gives the header text; anything after it, unterminated
    // topic and chapter strings included, gives the index text. "count one too many" claims 4
    // sections where 3 are written, and "index count huge" writes at good.size() - (4 + 6 + 8) -
    // 4, before the last entry "entry" (length word, 6 name bytes, offset and length), which is
    // where the index table's count sits.
    const Case cases[] = {
        {"empty", "", header},
        {"one byte", "\x01", header},
        {"signature only", good.substr(0, 2), header},
        {"header cut", good.substr(0, kSig + vhHeaderSize - 1), header},
        {"topic unended", byte(kTopicAt + 127, 'x'), indexText},
        {"chapter unended", byte(kChapterAt + 127, 'x'), indexText},
        {"index inside header", with(kIndexOffsetAt, vhHeaderSize - 1), indexText},
        {"index past end", with(kIndexOffsetAt, int32_t(good.size())), indexText},
        {"index negative", with(kIndexOffsetAt, -1), indexText},
        {"no index", good.substr(0, index), indexText},
        {"count negative", with(index, -1), indexText},
        {"count huge", with(index, 0x7fffffff), indexText},
        {"count one too many", with(index, 4), indexText},
        {"name length 0", with(entry, 0), indexText},
        {"name length negative", with(entry, -5), indexText},
        {"name past end", with(entry, int32_t(good.size())), indexText},
        {"name over 4096", with(entry, 5000), indexText},
        {"name unended", byte(afterName - 1, 'x'), indexText},
        {"offset in header", with(afterName, vhHeaderSize - 1), indexText},
        {"offset past index", with(afterName, indexOffset + 1), indexText},
        {"length negative", with(afterName + 4, -1), indexText},
        {"length past index", with(afterName + 4, indexOffset), indexText},
        {"index table cut", good.substr(0, good.size() - 3), indexText},
        {"index count huge", with(good.size() - (4 + 6 + 8) - 4, 1 << 30), indexText},
    };
    for (const Case& c : cases) {
        std::string path = File("corrupt.vhb", c.bytes);
        // Wrapping the read in vhFree releases the document if a case reads without failing.
        EXPECT_EQ(FailureText([&] { vhFree(vhFileRead(path.c_str())); }), c.text) << c.name;
    }
    // A signature of another version: the portable layer's own failure.
    EXPECT_EQ(FailureOf([&] { vhFileRead(File("v2.vhb", byte(0, 2)).c_str()); }), "E1300");
}

TEST_F(vhFile, WriteToAFullDeviceFails) {
    struct stat before;
    // The test stops here if the device does not exist.
    ASSERT_EQ(stat("/dev/full", &before), 0);
    // A help file's name always has an extension: a link leads to the device.
    std::string link = Path("full.vhb");
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    // The header is the first write, so it is the one that fails.
    EXPECT_EQ(FailureText([&] { vhFree(vhFileWriteInit(link.c_str())); }),
              "problem writing header information");
    struct stat after;
    ASSERT_EQ(stat("/dev/full", &after), 0);   // never removed
    EXPECT_TRUE(S_ISCHR(after.st_mode));
}

// In a child whose files may not grow past limit bytes: the text written
// and the failure's text (the exit status says whether one came).
std::string WriteWithLimit(const std::string& path, rlim_t limit, size_t bodyBytes) {
    int pipefd[2];
    // The pipe carries the child's text back to the parent.
    if (pipe(pipefd) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(pipefd[0]);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit r = {limit, limit};
        // Soft and hard limits are both set, so the child cannot raise its own limit.
        setrlimit(RLIMIT_FSIZE, &r);
        std::string text = "nothing failed";
        qxExTry(qxExAll, [&] {
            quorrDocument* doc = vhFileWriteInit(path.c_str());
            vhSectionAdd(doc, "big", vhFileFtell(doc), 0);
            // The body is bodyBytes bytes with the newline included, so a read-back section length
            // equals bodyBytes.
            vhFileWriteText(doc, (std::string(bodyBytes - 1, 'x') + "\n").c_str());
            vhFileWriteFini(doc);
        }, [&] {
            text = qxErrText(qxExErrV);
        });
        ssize_t ignored = write(pipefd[1], text.data(), text.size());
        (void)ignored;
        // _exit leaves without running exit handlers or static destructors copied from the parent,
        // the test framework's included.
        _exit(0);
    }
    close(pipefd[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

TEST_F(vhFile, AFullDiskNeverGivesACleanFile) {
    // The body alone is past the limit: the text write fails.
    EXPECT_EQ(WriteWithLimit(Path("text.vhb"), 16 << 10, 256 << 10), "failed in vhFileWriteText");
    // The body fits (buffered), the index does not.
    EXPECT_EQ(WriteWithLimit(Path("index.vhb"), 2 + vhHeaderSize + 1000, 1000),
              "failed writing index");
    // With room, the same file is written whole.
    EXPECT_EQ(WriteWithLimit(Path("room.vhb"), 1 << 20, 1000), "nothing failed");
    quorrDocument* doc = vhFileRead(Path("room.vhb").c_str());
    // 999 x's and the newline make the single section 1000 bytes long.
    EXPECT_EQ(doc->sections[0].length, 1000);
    vhFree(doc);
}

}  // namespace
