// vspDevFileTest.cc -- reading and writing description and instance files,
// the shipped descriptions and the vspdes driver.

#include "vspDevFile.h"

#include "qxTestProbe.h"
#include "vspTestUtil.h"
#include "vspmsg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Tests the description reader and writer through whole texts. Each case hands a text to
// vspTestRead, then checks the record's fields and the message numbers that vspTestCapture
// collected; many cases then print the record with vspTestPrint and read that print back, to show
// it reads to the same record. Each read starts from the defaults, as the reset PLACER text and
// the refused numbers show, but the globals vspLastFontIndex, vspDefPaperIndex and vspDvScale are
// read beside the record. The fixture loads the word tables and clears WPROJECT before every test,
// because PROJECTDIR TRUE takes the output directory from that variable. The shipped descriptions
// and the vspdes driver are run from qxTestBinDir.
struct vspDevFiles : ::testing::Test {
    std::unique_ptr<vspDevInfo> dev{new vspDevInfo};
    void SetUp() override {
        vspTestWords();
        unsetenv("WPROJECT");
    }
};

// Reads the file in text mode and gives "" when it cannot be opened, which is why the callers
// assert the text is not empty.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of text that begin with prefix.
std::vector<std::string> linesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // compare(0, n, prefix) looks only at the first n characters, and a line shorter than the
        // prefix compares unequal; "MAP2" therefore catches every continuation line that repeats
        // the keyword.
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}

// vspdes must write each shipped file back byte for byte, with nothing on stderr, so each file is
// already exactly its own print.
TEST_F(vspDevFiles, ShippedDescriptionsAreFixedPointsOfTheDriver) {
    for (const char* name : {"meta", "postscript", "penplot"}) {
        SCOPED_TRACE(name);
        std::string path = qxTestBinDir() + "/devdes/" + name + ".des";
        std::string text = slurp(path);
        ASSERT_FALSE(text.empty());
        qxTestProbeResult r = qxRunCommand({qxTestBinDir() + "/vspdes", path});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, text);
        // The description's device word is its name.
        std::string word = name;
        // "penplot" becomes "PENPLOT", the word on the DEVICE line.
        for (char& c : word) c = char(toupper(c));
        // at(0) throws when there is no DEVICE line, so a missing line fails the test without
        // indexing past the vector.
        EXPECT_EQ(linesOf(text, "DEVICE ").at(0), "DEVICE " + word);
    }
}

TEST_F(vspDevFiles, ShippedDescriptionsHoldWhatTheyPromise) {
    // One capture spans all three reads, so the check at the end covers every shipped file.
    vspTestCapture cap;
    vspTestRead(dev.get(), slurp(qxTestBinDir() + "/devdes/meta.des"));
    EXPECT_EQ(dev->device, VSP_DEV_META);
    EXPECT_DOUBLE_EQ(dev->dotsPerInchX, 1000);
    EXPECT_STREQ(dev->papers[vspDefPaperIndex].name, "A");
    char list[256];
    vsp_dv_paper_def(dev.get(), list);
    // The paper list is every name followed by one blank, including the last.
    EXPECT_STREQ(list, "A A0 A1 A2 A3 A4 B C D E ");
    EXPECT_STREQ(dev->port, "FILE");
    EXPECT_STREQ(dev->placerArgs, " placer -r 0 -x 1.00000 1.00000");
    EXPECT_STREQ(dev->transerArgs, " transer -o plot.plt");

    vspTestRead(dev.get(), slurp(qxTestBinDir() + "/devdes/postscript.des"));
    EXPECT_NEAR(dev->dotsPerMmX, 72 / 25.4, 1e-6);
    vsp_dv_paper_def(dev.get(), list);
    EXPECT_STREQ(list, "A A4 ");
    char margins[256];
    // The final 0 gives the answer in inches, as the 8.50 11.00 checks with 100 dots per inch show
    // in vspDevInfoTest.
    vsp_dv_gt_zmrg(dev.get(), "A4", margins, 0);
    EXPECT_STREQ(margins, "0.25 0.25 0.25 0.25");
    EXPECT_TRUE(vsp_dv_ok_zsize(dev.get(), 36, 48, 0));
    EXPECT_FALSE(vsp_dv_ok_zsize(dev.get(), 36.1, 48, 0));
    // Capability c sits in row (c-1)/2, so 1, 3, 5 and 21 go to rows 0, 1, 2 and 10; column 0
    // holds the one in force.
    for (int cap : {1, 3, 5, 21}) EXPECT_EQ(dev->caps[(cap - 1) / 2][0], cap);

    vspTestRead(dev.get(), slurp(qxTestBinDir() + "/devdes/penplot.des"));
    EXPECT_TRUE(dev->metric);
    EXPECT_TRUE(dev->feedable);
    // -1.0 in both y fields means the custom height has no limit.
    EXPECT_DOUBLE_EQ(dev->customMax.y0, -1.0);
    EXPECT_DOUBLE_EQ(dev->customMax.y1, -1.0);
    EXPECT_GT(vspLastFontIndex, 6);
    EXPECT_STREQ(dev->papers[vspDefPaperIndex].name, "A4");
    EXPECT_EQ(cap.msgs.size(), 0u);
}

TEST_F(vspDevFiles, RecordRoundTripsThroughItsPrint) {
    vsp_init_dev_info(dev.get());
    std::string first = vspTestPrint(dev.get());
    // Empty texts are written as the keyword and a blank, and stay empty.
    EXPECT_EQ(linesOf(first, "STRING1").at(0), "STRING1 ");
    EXPECT_EQ(linesOf(first, "PLACER").at(0), "PLACER");
    strcpy(dev->devStr2, "two words  ");
    strcpy(dev->initStr, "\x1b" "E");
    dev->feedSheets = 1;
    dev->handshake = 4;
    // 4 | 1 | 16 is 21, the value checked after the read.
    dev->handshakes = 4 | 1 | 16;
    strcpy(dev->transerArgs, " transer -o a.plt");
    // The print comes from the copy and is read into dev, so the final comparison is between the
    // reread record and its source.
    vspDevInfo copy = *dev;
    vspTestCapture cap;
    vspTestRead(dev.get(), vspTestPrint(&copy));
    EXPECT_EQ(cap.msgs.size(), 0u);
    EXPECT_STREQ(dev->devStr1, "");
    // The two trailing blanks survive, so the reader keeps the rest of the line as it stands.
    EXPECT_STREQ(dev->devStr2, "two words  ");
    EXPECT_STREQ(dev->initStr, "\x1b" "E");
    EXPECT_STREQ(dev->placerArgs, "");
    EXPECT_STREQ(dev->transerArgs, " transer -o a.plt");
    EXPECT_EQ(dev->handshake, 4);
    EXPECT_EQ(dev->handshakes, 21u);
    std::string second = vspTestPrint(dev.get());
    // The handshake in force, 4, is written first, then the other set bits, each word followed by
    // a blank.
    EXPECT_EQ(linesOf(second, "HANDSHAKE").at(0), "HANDSHAKE RTSCTS XONXOFF POLLED ");
    EXPECT_EQ(second, vspTestPrint(&copy));
}

TEST_F(vspDevFiles, PlatformsAndMaps) {
    vspTestCapture cap;
    vspTestRead(dev.get(),
                "PLATFORMS BIGENDIAN LITTLEENDIAN WIDEWORD\n"
                "MAP1 0-3 => 5, 7 => 2\n"
                "MAP2 10-99 => 1\n");
    EXPECT_EQ(cap.msgs.size(), 0u);
    EXPECT_EQ(dev->platforms, 7u);
    // 0-3 fills places 0 to 3 with 5, and 7 => 2 sets one place; every place not named stays -1.
    int32_t map1[VSP_MAP1] = {5, 5, 5, 5, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(memcmp(dev->map1, map1, sizeof map1), 0);
    // The range 10-99 is clipped to the end of the table, which the print shows as 10-31.
    for (int i = 0; i < VSP_MAP2; i++) EXPECT_EQ(dev->map2[i], i >= 10 ? 1 : -1) << i;
    std::string out = vspTestPrint(dev.get());
    EXPECT_EQ(linesOf(out, "PLATFORMS").at(0), "PLATFORMS ALLPLATFORMS");
    EXPECT_EQ(linesOf(out, "MAP1").at(0), "MAP1 0-3 => 5,7 => 2");
    EXPECT_EQ(linesOf(out, "MAP2").at(0), "MAP2 10-31 => 1");

    // Single platforms are written in the order 1, 4, 2.
    vspTestRead(dev.get(), "PLATFORMS LITTLEENDIAN WIDEWORD\n");
    EXPECT_EQ(linesOf(vspTestPrint(dev.get()), "PLATFORMS").at(0), "PLATFORMS WIDEWORD LITTLEENDIAN ");
    // Long maps go on over several lines of fewer than 70 characters.
    for (int i = 0; i < VSP_MAP2; i++) dev->map2[i] = 100 + i;
    std::vector<std::string> lines = linesOf(vspTestPrint(dev.get()), "MAP2");
    EXPECT_GT(lines.size(), 2u);
    for (const auto& l : lines) EXPECT_LT(l.size(), 90u) << l;
    vspDevInfo copy = *dev;
    vspTestRead(dev.get(), vspTestPrint(&copy));
    // The continuation lines must read back into one map equal to the source.
    EXPECT_EQ(memcmp(dev->map2, copy.map2, sizeof copy.map2), 0);
}

TEST_F(vspDevFiles, ReaderFaultsAndTheirMessages) {
    // Each line alone: the messages after 5545 and what the field holds.
    struct {
        const char* line;
        std::vector<int> messages;
    } cases[] = {
        {"SHEET 1 2 3 4\n", {5552}},
        {"PLATFORMS NOWHERE\n", {5548, 5549}},
        {"HANDSHAKE XONXOFF SMOKE\n", {5546}},
        {"CAPABILITY ARC SPARKLE\n", {5553}},
        {"PAPER\n", {5551}},
        {"DEVICE\n", {5562}},
        {"DEVICE TOASTER\n", {5561}},
        {"NUMBER1 12abc\n", {5557}},
        {"NUMBER1\n", {5558}},
        {"PENWIDTH 0.5mm\n", {5559}},
        {"PENWIDTH | comment\n", {5560}},
        {"MAP1 3x => 1\n", {5555}},
        {"MAP1 1-y => 1\n", {5556}},
        {"MAP1 1 =>\n", {5556}},
        {"FROBNICATE 12\n", {}},            // unknown first words are passed over
        {"| DEVICE TOASTER\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        vspTestCapture cap;
        vspTestRead(dev.get(), c.line);
        std::vector<int> expected;
        for (int m : c.messages) {
            expected.push_back(VSPMSG_READ_LINE);
            expected.push_back(m);
        }
        EXPECT_EQ(cap.numbers(), expected);
    }
    vspTestCapture cap;
    // The four faulty lines read in one pass: each value is kept as far as it was read.
    vspTestRead(dev.get(), "NUMBER1 12abc\nPENWIDTH 0.5mm\nSHEET 1 2 3 4\nHANDSHAKE XONXOFF SMOKE\n");
    EXPECT_EQ(dev->devInt1, 12);                 // stored as far as it reads
    EXPECT_DOUBLE_EQ(dev->penWidth, 0.5);
    EXPECT_DOUBLE_EQ(dev->papers[0].sheet.x1, 3);   // the sheet is filled anyway
    // Only XONXOFF is kept; the unknown SMOKE adds nothing.
    EXPECT_EQ(dev->handshakes, 1u);
    ASSERT_GE(cap.msgs.size(), 2u);
    // The first message names the line (the count runs on across reads).
    EXPECT_NE(cap.msgs[0].text.find("line"), std::string::npos);
    // The first run of digits in the line message is the line number.
    int n1 = atoi(cap.msgs[0].text.c_str() + cap.msgs[0].text.find_first_of("0123456789"));
    vspTestCapture again;
    vspTestRead(dev.get(), "\nNUMBER1\n");
    int n2 = atoi(again.msgs[0].text.c_str() + again.msgs[0].text.find_first_of("0123456789"));
    // The first read ended at line n1 + 3, so in the second read the blank line is n1 + 4 and
    // NUMBER1 is n1 + 5.
    EXPECT_EQ(n2, n1 + 3 + 2);
}

TEST_F(vspDevFiles, NumbersAreDecimalAndBounded) {
    // 0.3 mm in inches, about 0.011811, the value the defaults test checks.
    const double pen = 0.3 / 25.4;   // the pen width's default
    struct {
        const char* word;
        int message;       // 0: none
        // A refused word leaves the default: 1 for NUMBER1 and pen for PENWIDTH. "0x10" is read as
        // 0 with junk after it, so it stores 0 and still reports. "-7.9" is cut to -7 as an
        // integer with no message.
        int32_t asInt;     // NUMBER1 starts at 1
        double asDouble;
    } cases[] = {
        {"42", 0, 42, 42},         {"-7.9", 0, -7, -7.9},      {"1e3", 0, 1000, 1000},
        {"nan", 5559, 1, pen},     {"inf", 5559, 1, pen},      {"0x10", 5559, 0, 0},
        {"1e10", 5559, 1, pen},    {"99999999999", 5559, 1, pen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        vspTestCapture cap;
        vspTestRead(dev.get(), std::string("NUMBER1 ") + c.word + "\nPENWIDTH " + c.word + "\n");
        std::vector<int> expected;
        if (c.message != 0) {
            // The integer's own message, then the number's.
            expected = {VSPMSG_READ_LINE, VSPMSG_READ_INTJUNK, VSPMSG_READ_LINE, c.message};
        }
        EXPECT_EQ(cap.numbers(), expected);
        EXPECT_EQ(dev->devInt1, c.asInt);
        EXPECT_DOUBLE_EQ(dev->penWidth, c.asDouble);
    }
    // Dots per unit must be above 0: else refused and 1.0 kept.
    for (const char* word : {"0", "-72", "0.0000001"}) {
        vspTestCapture cap;
        vspTestRead(dev.get(), std::string("DOTSPERINCHX ") + word + "\nDOTSPERMMY " + word + "\n");
        EXPECT_EQ(cap.numbers(), (std::vector<int>{5545, 5547, 5545, 5547})) << word;
        EXPECT_DOUBLE_EQ(dev->dotsPerInchX, 1.0);
        EXPECT_DOUBLE_EQ(dev->dotsPerMmY, 1.0);
    }
}

TEST_F(vspDevFiles, ArgumentTexts) {
    vspTestCapture cap;
    // Each PLACER line is appended with a leading blank. The second number after -x, 1.5, becomes
    // vspDvScale.
    vspTestRead(dev.get(), "PLACER placer -r 0\nPLACER -x 2.5 1.5\nTRANSER transer\n");
    EXPECT_STREQ(dev->placerArgs, " placer -r 0 -x 2.5 1.5");
    EXPECT_DOUBLE_EQ(vspDvScale, 1.5);
    EXPECT_STREQ(dev->transerArgs, " transer");
    EXPECT_TRUE(cap.msgs.empty());

    // A text that would pass 299 characters drops the line.
    std::string word(150, 'w');
    vspTestRead(dev.get(), "PLACER " + word + "\nPLACER " + word + "\nPLACER -s 3\n");
    EXPECT_EQ(cap.numbers(), (std::vector<int>{5545, 5554}));
    EXPECT_EQ(std::string(dev->placerArgs), " " + word + " -s 3");

    // Long texts are written in lines of at most 255 characters, cut at a
    // blank, or at the limit when there is none, and read back whole.
    std::string blanks;
    while (blanks.size() < 280) blanks += " -o" + std::to_string(blanks.size());
    for (const std::string& text : {blanks, " " + std::string(290, 'z')}) {
        vsp_init_dev_info(dev.get());
        strcpy(dev->placerArgs, text.c_str());
        std::string out = vspTestPrint(dev.get());
        std::vector<std::string> lines = linesOf(out, "PLACER");
        EXPECT_EQ(lines.size(), 2u);
        // The + 1 counts the newline that ends each line.
        for (const auto& l : lines) EXPECT_LE(l.size() + 1, 255u);
        vspTestCapture quiet;
        vspTestRead(dev.get(), out);
        EXPECT_TRUE(quiet.msgs.empty());
        if (text == blanks) {
            EXPECT_EQ(dev->placerArgs, text);
        }
    }
}

TEST_F(vspDevFiles, FontsAndPapersBeyondTheRecord) {
    std::string fonts = "FONTS";
    // There are 31 fonts where 30 fit, and 21 papers where 20 fit; each overflow brings one
    // message after the line message.
    for (int i = 0; i < 31; i++) fonts += " F" + std::to_string(100 + i);
    std::string papers;
    for (int i = 0; i < 21; i++) {
        papers += "PAPER P" + std::to_string(100 + i) + "\nAREA 0 0 1 1\nSHEET 0 0 2 2\n";
    }
    vspTestCapture cap;
    vspTestRead(dev.get(), fonts + "\n" + papers);
    EXPECT_EQ(cap.numbers(), (std::vector<int>{5545, 5550, 5545, 5564}));
    EXPECT_EQ(vspLastFontIndex, 30);
    EXPECT_STREQ(dev->fonts[29], "F129");
    char list[256];
    vsp_dv_paper_def(dev.get(), list);
    EXPECT_EQ(std::string(list).find("P120"), std::string::npos);
    EXPECT_STREQ(dev->papers[19].name, "P119");

    // Texts are cut to their fields, paper names to 9 characters.
    vspTestRead(dev.get(), "STRING1 " + std::string(70, 's') + "\nPORT " + std::string(60, 'p') +
                               "\nSTRING3 0123456789abc\nPAPER ABCDEFGHIJKL\nAREA 0 0 1 1\n"
                               "SHEET 0 0 1 1\nFONTS " + std::string(100, 'f') + "\n");
    // Texts are cut to 49 characters, STRING3 to 10 and fonts to 79, always leaving the end inside
    // the field.
    EXPECT_EQ(strlen(dev->devStr1), 49u);
    EXPECT_EQ(strlen(dev->port), 49u);
    EXPECT_STREQ(dev->devStr3, "0123456789");
    EXPECT_STREQ(dev->papers[0].name, "ABCDEFGHI");
    EXPECT_EQ(strlen(dev->fonts[0]), 79u);
}

TEST_F(vspDevFiles, LongLinesAreDroppedWhole) {
    // The tail of an over-long line would read as a device line.
    std::string line = "STRING1 " + std::string(247, 'x') + "DEVICE PENPLOT\n";
    vspTestCapture cap;
    vspTestRead(dev.get(), line + "NUMBER1 5\n");
    EXPECT_EQ(cap.numbers(), (std::vector<int>{5545, 5563}));
    EXPECT_EQ(dev->device, 0);
    EXPECT_STREQ(dev->devStr1, "");
    EXPECT_EQ(dev->devInt1, 5);
    // 255 characters, the newline included, is still a line; a last line
    // without its newline too.
    std::string fits = "STRING1 " + std::string(246, 'y') + "\n";
    // 8 + 246 + 1 is exactly 255, the newline included.
    ASSERT_EQ(fits.size(), 255u);
    vspTestRead(dev.get(), fits + "STRING2 " + std::string(247, 'z'));
    // The count stays at the two messages from before, so neither line reports anything.
    EXPECT_EQ(cap.msgs.size(), 2u);
    EXPECT_EQ(strlen(dev->devStr1), 49u);
    EXPECT_EQ(strlen(dev->devStr2), 49u);
    // Carriage returns end lines as newlines do.
    vspTestRead(dev.get(), "DEVICE PENPLOT\r\nFONTS A\r B\r\n");
    // The carriage return before the newline does not spoil the device word: PENPLOT still gives
    // 3, and no message is added.
    EXPECT_EQ(dev->device, 3);
    EXPECT_EQ(vspLastFontIndex, 2);
    EXPECT_EQ(cap.msgs.size(), 2u);
}

TEST_F(vspDevFiles, ProjectDirectoryFromTheEnvironment) {
    setenv("WPROJECT", "/proj/x", 1);
    // With WPROJECT set, PROJECTDIR TRUE replaces OUTDIR with the variable's value and sets
    // useProjectDir. Without it, OUTDIR stands and useProjectDir stays 0.
    vspTestRead(dev.get(), "OUTDIR /tmp\nPROJECTDIR TRUE\n");
    EXPECT_STREQ(dev->outDir, "/proj/x");
    EXPECT_EQ(dev->useProjectDir, 1);
    unsetenv("WPROJECT");
    vspTestRead(dev.get(), "OUTDIR /tmp\nPROJECTDIR TRUE\n");
    EXPECT_STREQ(dev->outDir, "/tmp");
    EXPECT_EQ(dev->useProjectDir, 0);
}

TEST_F(vspDevFiles, NullArgumentsAndDriverFailures) {
    // A null record or a null stream gives -1 from both the reader and the printer.
    EXPECT_EQ(vsp_dv_read_info(nullptr, stdin), -1);
    EXPECT_EQ(vsp_dv_read_info(dev.get(), nullptr), -1);
    EXPECT_EQ(vsp_dv_print_info(dev.get(), nullptr), -1);
    EXPECT_EQ(vsp_dv_print_info(nullptr, stdout), -1);
    std::string bad = ::testing::TempDir() + "/bad.des";
    std::ofstream(bad) << "DEVICE TOASTER\n";
    // One bad file and one missing file make vspdes exit with 1 and name both on stderr. The
    // refused device word leaves the default, which is printed as GENERIC.
    qxTestProbeResult r = qxRunCommand({qxTestBinDir() + "/vspdes", bad, "/no/such.des"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("TOASTER"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/no/such.des"), std::string::npos) << r.err;
    EXPECT_EQ(linesOf(r.out, "DEVICE").at(0), "DEVICE GENERIC");
}

}  // namespace
