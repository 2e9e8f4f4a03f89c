// Stroke fonts: the reader on a table of font files, the library and its
// preferences, the missing font in a child, the "K1:" text form and the
// Shift-JIS glyph codes, and the fonts the build makes.

#include "vgStk.h"
#include "vgStkTestUtil.h"
#include "vgTestUtil.h"

#include "qxPref.h"
#include "qxTestProbe.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One font file of the reader table: its text, and what reading gives.
struct ReaderCase {
    // Gives the scratch file name and the trace label.
    const char* name;
    const char* text;
    const char* outer;      // null: reads; else the failure after "PATH: " ("" for none)
    const char* inner;      // the character's own failure, or null
};

// Going by these cases, a header holds five numbers: the version (300 or 500), then the total
// point limit and the character count. Each character gives its point count, then a width in
// version 500 only, then m/d flags with x and y. Counts run 0..255 and widths 0..127. Headers fail
// on more than 65536 characters, more than 4194304 points, or a negative value. Coordinates beyond
// range are clamped.
const ReaderCase readerCases[] = {
    {"box300", vgStkBox300, nullptr, nullptr},
    {"widths500", vgStkWidths500, nullptr, nullptr},
    {"clamped", "300 0 0 1 1\n1 m 130 300\n", nullptr, nullptr},
    {"widthIn300", "300 0 0 2 2\n0\n1 4 m 1 1\n", "Character #1, `\x01'",
     "Invalid draw flag, expected m or d, got `4'"},
    {"letterOnNewLine", "300 0 0 1 1\n1\nm 0 0\n", "Character #0, `",
     "Invalid draw flag, expected m or d, got `\n'"},
    {"badLetter", "300 0 0 1 1\n1 x 0 0\n", "Character #0, `",
     "Invalid draw flag, expected m or d, got `x'"},
    {"tooFewPoints", "300 0 0 3 2\n2 m 0 0 d 1 1\n2 m 0 0 d 1 1\n", "Character #1, `\x01'",
     "Insufficient max_points specified in stroke file"},
    {"badPoint", "300 0 0 1 1\n1 m 1 q\n", "Character #0, `",
     "Error parsing stroke font character point"},
    {"cutShort", "500 0 0 1 2\n0 3\n", "Character #1, `\x01'",
     "Error parsing stroke font character num_points"},
    {"pointCount256", "300 0 0 300 1\n256 m 0 0\n", "Character #0, `",
     "Error parsing stroke font character num_points"},
    {"pointCountNegative", "300 0 0 3 1\n-1\n", "Character #0, `",
     "Error parsing stroke font character num_points"},
    {"width128", "500 0 0 1 1\n1 128 m 0 0\n", "Character #0, `",
     "Error parsing stroke font character width"},
    {"widthNegative", "500 0 0 1 1\n0 -1\n", "Character #0, `",
     "Error parsing stroke font character width"},
    {"countNegative", "300 0 0 1 -1\n", "Could not parse stroke font file header", nullptr},
    {"countTooLarge", "300 0 0 1 65537\n", "Could not parse stroke font file header", nullptr},
    {"pointsTooMany", "300 0 0 4194305 1\n0\n", "Could not parse stroke font file header",
     nullptr},
    {"pointsNegative", "500 0 0 -4 1\n0 1\n", "Could not parse stroke font file header", nullptr},
    {"shortHeader", "300 0 0 1\n", "Could not parse stroke font file header", nullptr},
    {"version", "400 0 0 0 0\n", "Stroke font version mismatch, 400 != 300 or 500\n", nullptr},
};

// The failure reading a file gives: outer text and the chained one.
struct ReadFailure {
    // Shows whether the read failed, so an empty message is not mistaken for success.
    bool failed = false;
    std::string outer, inner;
};

// Reads inside a handler that catches every failure. It checks the tool and number, keeps the
// outer text and any chained text, and disposes of the error. On failure the font stays null.
ReadFailure readFails(const std::string& path, vgStkFontRec** font) {
    ReadFailure f;
    *font = nullptr;
    qxExTry(qxExAll, [&] { *font = vgStkReadFile(path.c_str()); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        f.failed = true;
        f.outer = qxExErrV->text;
        EXPECT_EQ(std::string(qxExErrV->tool), "vcore");
        EXPECT_EQ(qxExErrV->number, 0);
        if (qxExErrV->next != nullptr) f.inner = qxExErrV->next->text;
        qxExDispose();
    });
    return f;
}

}  // namespace

TEST(vgStk, ReaderTable) {
    vgStkScratch dir;
    for (const ReaderCase& c : readerCases) {
        SCOPED_TRACE(c.name);
        // Each case is written as its own file, and the path prefixes any expected outer message.
        std::string path = dir.write(std::string(c.name) + ".stk", c.text);
        vgStkFontRec* font;
        ReadFailure f = readFails(path, &font);
        if (c.outer == nullptr) {
            EXPECT_FALSE(f.failed) << f.outer << " / " << f.inner;
            ASSERT_NE(font, nullptr);
            vgStkDestroyFont(font);
        } else {
            EXPECT_TRUE(f.failed);
            // The character's index stands as a character too; index 0
            // ends the text there.
            EXPECT_EQ(f.outer, path + ": " + c.outer);
            EXPECT_EQ(f.inner, c.inner != nullptr ? c.inner : "");
        }
    }
    vgStkFontRec* font;
    std::string missing = dir.path + "/absent.stk";
    ReadFailure f = readFails(missing, &font);
    // An unopenable file gets a message without the "PATH: " prefix.
    EXPECT_EQ(f.outer, "Unable to open stroke font file `" + missing + "'");
}

TEST(vgStk, ReadRecords) {
    vgStkScratch dir;
    // Only character 3 has points, so its points start at 0. The box spans the points, 0..2.
    vgStkFontRec* box = vgStkReadFile(dir.write("box.stk", vgStkBox300).c_str());
    EXPECT_EQ(box->hasWidths, 0);
    EXPECT_EQ(box->count, 4);
    EXPECT_EQ(box->chars[0].count, 0);   // a character of no points
    EXPECT_EQ(box->chars[3].first, 0u);
    EXPECT_EQ(box->chars[3].count, 5);
    EXPECT_EQ(box->chars[3].width, 0);
    EXPECT_EQ(box->points[0], 0);                          // m 0 0
    // A draw point "d 2 2" packs as shown, with the low bit set for d.
    EXPECT_EQ(box->points[2], (2 << 8) | (2 << 1) | 1);    // d 2 2
    EXPECT_EQ(box->box.x1, 0);
    EXPECT_EQ(box->box.y2, 2);
    vgStkDestroyFont(box);

    vgStkFontRec* prop = vgStkReadFile(dir.write("w.stk", vgStkWidths500).c_str());
    EXPECT_EQ(prop->hasWidths, 1);
    EXPECT_EQ(prop->chars[1].width, 4);
    EXPECT_EQ(prop->chars[2].width, 6);
    EXPECT_EQ(prop->chars[2].first, 2u);
    // Widths read before the first point restart the range.
    EXPECT_EQ(prop->minWidth, 4);
    EXPECT_EQ(prop->maxWidth, 6);
    EXPECT_EQ(prop->box.x2, 4);
    EXPECT_EQ(prop->box.y2, 4);
    vgStkDestroyFont(prop);

    // x 130 is clamped to 127 and y 300 to 255, and the bounding box uses the clamped values.
    vgStkFontRec* clamped = vgStkReadFile(dir.write("c.stk", "300 0 0 1 1\n1 m 130 300\n").c_str());
    EXPECT_EQ(vgStkPointX(clamped->points[0]), 127);
    EXPECT_EQ(vgStkPointY(clamped->points[0]), 255);
    EXPECT_EQ(clamped->box.x1, 127);
    vgStkDestroyFont(clamped);
}

TEST(vgStk, LibraryAndPreferences) {
    vgStkScratch dir;
    dir.write("box3.stk", vgStkBox300);
    dir.onSearchPath();
    // Ids outside the font range give null, and a null font has index -1.
    EXPECT_EQ(vgStkLib(13), nullptr);
    EXPECT_EQ(vgStkLib(-1), nullptr);
    EXPECT_EQ(vgStkReloadLib(13), nullptr);
    EXPECT_EQ(vgStkGetFont(nullptr), -1);

    qxPrefDB* db = qxPrefCreate("stroke");
    // The "stroke" preferences give each font a default file name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(qxPrefVal(db, "oldeng"))), "oldeng.stk");
    // The preference value is the pointer to the file name, held in a qxWord.
    qxWord file = reinterpret_cast<qxWord>("box3.stk");
    qxPrefSetval(db, "fixed", &file);
    vgStkFontRec* font = vgStkLib(vgStkFixed);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->count, 4);
    // A second lookup returns the cached record. vgStkGetFont maps it back to its index, which is
    // vgStkFixed.
    EXPECT_EQ(vgStkLib(vgStkFixed), font);   // read once
    EXPECT_EQ(vgStkGetFont(font), 0);
    // Reloading reads the file again into a record that still reports the same index.
    vgStkFontRec* again = vgStkReloadLib(vgStkFixed);
    EXPECT_EQ(vgStkGetFont(again), 0);
    EXPECT_EQ(again->count, 4);
    qxPrefDestroy(db);
}

// In a child: font 1 named "nosuch.stk" cannot be found.
QX_PROBE(stkMissingFont) {
    vgStkLib(-1);
    qxPrefDB* db = qxPrefCreate("stroke");
    qxWord file = reinterpret_cast<qxWord>("nosuch.stk");
    qxPrefSetval(db, "roman", &file);
    // The file cannot be found on the search path, so this call ends the child process.
    vgStkLib(vgStkRoman);
    return 0;
}

TEST(vgStk, MissingFontEndsTheProgram) {
    vgStkScratch dir;
    // Runs the probe in a child with WDIR set to the empty scratch directory. It expects exit
    // status 3 and the message on stderr.
    qxTestProbeResult r = qxRunProbe("stkMissingFont", {{"WDIR=" + dir.path}});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Cannot find font file: nosuch.stk\n"), std::string::npos) << r.err;
}

TEST(vgStk, TextForm) {
    // The encoding is "K1:" followed by groups of 4 characters from 33..96. Empty text encodes to
    // empty text.
    std::string encoded = qxStrEncode("ab");
    EXPECT_EQ(encoded, "K1:97)!");
    EXPECT_EQ(std::string(qxStrDecode(encoded.c_str())), "ab");
    EXPECT_EQ(std::string(qxStrEncode("")), "");
    EXPECT_EQ(std::string(qxStrDecode("")), "");
    EXPECT_EQ(std::string(qxStrDecode("K1:97)")), "");   // an incomplete group is dropped

    // Every byte value, at every length modulo 3.
    std::string all;
    // Byte 0 is left out because it would end the C string.
    for (int b = 255; b >= 1; b--) all += char(b);
    for (size_t len : {size_t(1), size_t(2), size_t(3), all.size()}) {
        std::string text = all.substr(0, len);
        std::string e = qxStrEncode(text.c_str());
        // Lengths 1 and 2 give one group, 7 characters in all. Length 3 already gives two groups,
        // 11 characters.
        EXPECT_EQ(e.size(), 3 + (len + 3) / 3 * 4);
        for (size_t i = 3; i < e.size(); i++) EXPECT_TRUE(e[i] >= 33 && e[i] <= 96);
        EXPECT_EQ(std::string(qxStrDecode(e.c_str())), text);
    }

    // The prefix is case sensitive.
    vgTestFailure f = vgTestFail([] { qxStrDecode("k1:97)!"); });
    EXPECT_EQ(f.tool, "vcore");
    EXPECT_EQ(f.text, "Invalid string encoding prefix: k1:97)!");
}

TEST(vgStk, ShiftJisCodes) {
    struct {
        const char* bytes;
        std::vector<int> codes;
    } cases[] = {
        {"\x88\x9f", {1666}},                         // row 48, cell 33
        {"\x82\x9f\x82\xa0", {538, 539}},             // second bytes around 159
        {"\xea\xa4", {8063}},                         // a lead byte from 224
        {"\x81\x40\x81\x7e\x81\x80", {256, 318, 319}},  // 127 is skipped in the cells
        {"A\xb1\x80\xa0\xf0\xff", {65, 177, 85, 85, 85, 85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        int n = -1;
        // vgStk_GlyphCodes takes encoded text and returns a zero-terminated code array, with its
        // length in n.
        const uint16_t* codes = vgStk_GlyphCodes(qxStrEncode(c.bytes), &n);
        ASSERT_EQ(n, int(c.codes.size()));
        for (int i = 0; i < n; i++) EXPECT_EQ(codes[i], c.codes[size_t(i)]);
        EXPECT_EQ(codes[n], 0);
    }
    // A second byte of 0x20, 0xfd or 0x7f fails, and so does a missing one.
    for (const char* bad : {"\x88\x20", "\x88", "\x9f\xfd", "\xe0\x7f"}) {
        std::string encoded = qxStrEncode(bad);
        vgTestFailure f = vgTestFail([&] {
            int n;
            vgStk_GlyphCodes(encoded.c_str(), &n);
        });
        EXPECT_EQ(f.text, "Shift-Jis Low out of range");
    }
}

TEST(vgStk, GeneratedFontsReadBack) {
    std::string bin = qxTestBinDir();
    // vgstkconv --check must read every generated font and print one line for each.
    std::vector<std::string> argv = {bin + "/vgstkconv", "--check"};
    for (int i = 0; i < vgStkFontCount; i++) argv.push_back(bin + "/" + vgStkFontName(i) + ".stk");
    qxTestProbeResult r = qxRunCommand(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    int lines = 0;
    for (char ch : r.out) lines += ch == '\n';
    EXPECT_EQ(lines, vgStkFontCount);
    EXPECT_NE(r.out.find("roman.stk: version 500, 128 characters"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fixed.stk: version 300, 128 characters"), std::string::npos);
    EXPECT_NE(r.out.find("kanji.stk: version 300, 9092 characters"), std::string::npos);

    // The glyph data's acknowledgement travels beside the fonts.
    std::ifstream ack(bin + "/hershey-fonts.txt");
    std::string ackText((std::istreambuf_iterator<char>(ack)), std::istreambuf_iterator<char>());
    EXPECT_NE(ackText.find("originally created by Dr."), std::string::npos);
    EXPECT_NE(ackText.find("James Hurt"), std::string::npos);

    // The library finds them beside the program.
    vgTestUseBinDir();
    for (int i = 0; i < vgStkFontCount; i++) {
        vgStkFontRec* font = vgStkLib(i);
        ASSERT_NE(font, nullptr) << i;
        EXPECT_EQ(vgStkGetFont(font), i);
    }
    EXPECT_GE(vgStkLib(vgStkKanji)->count, 9092);
}

TEST(vgStk, EnumerationNames) {
    const qxTypeEnumParams* p = static_cast<const qxTypeEnumParams*>(vgStkVT->params);
    ASSERT_EQ(p->count, 11);
    EXPECT_STREQ(p->names[vgStkFixed], "Fixed");
    EXPECT_STREQ(p->names[vgStkRomanBoldItalic], "RomanBoldItalic");
    EXPECT_STREQ(p->names[vgStkOldEnglish], "OldEnglish");
    // fromString parses a name and leaves the value in qxTypeReturnDataV.
    vgStkVT->base->fromString("ScriptBold", vgStkVT->params);
    EXPECT_EQ(qxTypeReturnDataV, vgStkScriptBold);
}
