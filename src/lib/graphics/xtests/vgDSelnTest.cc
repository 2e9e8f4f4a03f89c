// vgDSelnTest.cc -- selections and cut buffer 0 on a real server: the
// program's text seen by xsel, xprop and raw conversions; fetching in
// every paste order; losing the selection to another client or to
// another window; hostile owners (too long, wrong format, silent).

#include "vgDriveUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace {

std::string tool() {
    return vgBin("x11tool");
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

vgDrive* withWindow(vgDrive* drive, const std::string& name) {
    drive->send("win " + name + " 200 100");
    EXPECT_TRUE(drive->expect("expose " + name + " 0 0 199 99"));
    return drive;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::string text(static_cast<size_t>(std::max<std::streamoff>(file.tellg(), 0)), '\0');
    file.seekg(0).read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// Lines of varying length, so that a piece lost, doubled or out of order
// shows.
std::string largeText(size_t size) {
    std::string text;
    text.reserve(size);
    for (size_t line = 0; text.size() < size; line++) {
        text += std::to_string(line) + ' ';
        text.append(line % 97, static_cast<char>('a' + line % 26));
        text += '\n';
    }
    text.resize(size);
    return text;
}

}  // namespace

TEST(DriveSeln, StoredTextIsEverySource) {
    vgDrive drive;
    withWindow(&drive, "A");
    drive.send("store A abc");
    EXPECT_EQ(drive.ask("owner", "owner "), "owner A");
    EXPECT_EQ(trimmed(vgRun({"xsel", "-p", "-o"})), "abc");
    EXPECT_EQ(trimmed(vgRun({"xsel", "-b", "-o"})), "abc");
    std::string cut = vgRun({"xprop", "-root", "CUT_BUFFER0"});
    EXPECT_NE(cut.find("= \"abc\""), std::string::npos) << cut;
    EXPECT_EQ(trimmed(vgRun({tool(), "convert", "PRIMARY", "STRING"})), "abc");
    EXPECT_EQ(trimmed(vgRun({tool(), "convert", "CLIPBOARD", "LENGTH"})), "3");
    EXPECT_EQ(trimmed(vgRun({tool(), "convert", "PRIMARY", "TARGETS"})), "None");
    EXPECT_EQ(trimmed(vgRun({tool(), "convert", "PRIMARY", "UTF8_STRING"})), "None");
}

TEST(DriveSeln, OwnTextIsFetchedInEveryOrder) {
    for (const char* order : {"clipboardOnly", "clipboardFirst", "primaryFirst",
                              "primaryFirstIgnoreClipboard"}) {
        vgDrive drive({"-x.paste_from", order});
        withWindow(&drive, "A");
        drive.send("store A abc");
        EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 3 abc") << order;
    }
}

TEST(DriveSeln, LosingClipboardKeepsTheTextLosingPrimaryTellsTheWindow) {
    vgDrive drive({"-x.paste_from", "primaryFirst"});
    withWindow(&drive, "A");
    drive.send("store A abc");
    EXPECT_EQ(trimmed(vgRun({tool(), "own", "CLIPBOARD", "other"})), "owned");
    // An exposure sent after the loss is served after it.
    vgRun({tool(), "expose", std::to_string(drive.xid("A")), "0", "0", "1", "1"});
    std::vector<std::string> skipped;
    ASSERT_TRUE(drive.expect("expose A 0 99 0 99", 5000, false, &skipped));
    for (const auto& line : skipped) EXPECT_EQ(line.find("sellost"), std::string::npos) << line;
    EXPECT_EQ(drive.ask("owner", "owner "), "owner A");
    // PRIMARY is still the program's own: no server round.
    EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 3 abc");
    EXPECT_EQ(trimmed(vgRun({"xsel", "-b", "-o"})), "other");

    EXPECT_EQ(trimmed(vgRun({tool(), "own", "PRIMARY", "theirs"})), "owned");
    EXPECT_TRUE(drive.expect("sellost A"));
    EXPECT_EQ(drive.ask("owner", "owner "), "owner none");
    EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 6 theirs");
}

TEST(DriveSeln, StoringFromAnotherWindowTellsTheFirstOnce) {
    vgDrive drive;
    withWindow(&drive, "A");
    withWindow(&drive, "B");
    drive.send("store A one");
    drive.send("store B two");
    ASSERT_TRUE(drive.expect("sellost A"));
    std::vector<std::string> skipped;
    drive.send("owner");
    ASSERT_TRUE(drive.expect("owner B", 5000, false, &skipped));
    EXPECT_TRUE(skipped.empty()) << skipped.front();
    EXPECT_EQ(trimmed(vgRun({"xsel", "-p", "-o"})), "two");
    EXPECT_EQ(trimmed(vgRun({"xsel", "-b", "-o"})), "two");
    EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 3 two");
    drive.send("owner");
    skipped.clear();
    ASSERT_TRUE(drive.expect("owner B", 5000, false, &skipped));
    EXPECT_TRUE(skipped.empty()) << skipped.front();
}

TEST(DriveSeln, DestroyedOwnerGivesUpSilently) {
    vgDrive drive;
    withWindow(&drive, "A");
    withWindow(&drive, "B");
    drive.send("store A abc");
    drive.send("destroy A");
    std::vector<std::string> skipped;
    ASSERT_TRUE(drive.expect("released A", 5000, false, &skipped));
    for (const auto& line : skipped) EXPECT_EQ(line.find("sellost"), std::string::npos) << line;
    EXPECT_EQ(drive.ask("owner", "owner "), "owner none");
    EXPECT_EQ(trimmed(vgRun({tool(), "convert", "PRIMARY", "STRING"})), "None");
    // The cut buffer keeps the text.
    EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 3 abc");
}

TEST(DriveSeln, OtherOwnersAndTheCutBuffer) {
    // A long selection is read whole.
    {
        vgDrive drive;
        withWindow(&drive, "A");
        std::string text(2000, 'x');
        for (size_t i = 0; i < text.size(); i++) text[i] = static_cast<char>('a' + i % 26);
        ASSERT_EQ(trimmed(vgRun({tool(), "own", "PRIMARY", text})), "owned");
        EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 2000 " + text);
    }
    // A clipboard-only paste with no clipboard owner is empty, cut buffer or not.
    {
        vgDrive drive({"-x.paste_from", "clipboardOnly"});
        withWindow(&drive, "A");
        vgRun({"xprop", "-root", "-f", "CUT_BUFFER0", "8s", "-set", "CUT_BUFFER0", "cut"});
        EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 0 ");
    }
    // Primary first: a reply in format 32 is no text; the cut buffer follows.
    {
        vgDrive drive;
        withWindow(&drive, "A");
        vgRun({"xprop", "-root", "-f", "CUT_BUFFER0", "8s", "-set", "CUT_BUFFER0", "cut"});
        ASSERT_EQ(trimmed(vgRun({tool(), "own", "PRIMARY", "words", "--format32"})), "owned");
        EXPECT_EQ(drive.ask("fetch", "fetch "), "fetch 3 cut");
    }
}

TEST(DriveSeln, SilentOwnerCostsASecondAndKeepsEvents) {
    vgDrive drive({"-x.paste_from", "clipboardFirst"});
    withWindow(&drive, "A");
    ASSERT_EQ(trimmed(vgRun({tool(), "own", "CLIPBOARD", "never", "--silent"})), "owned");
    ASSERT_EQ(trimmed(vgRun({tool(), "own", "PRIMARY", "second"})), "owned");
    std::string id = std::to_string(drive.xid("A"));
    auto start = std::chrono::steady_clock::now();
    drive.send("fetch");
    // An exposure that arrives while the fetch waits is served after it.
    vgRun({tool(), "expose", id, "0", "0", "10", "10"});
    ASSERT_TRUE(drive.expect("fetch 6 second"));
    auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, std::chrono::milliseconds(900));
    EXPECT_TRUE(drive.expect("expose A 0 90 9 99"));
}

// Texts larger than one request of the server go by INCR both ways: out
// to xsel, in from xsel; an owner that stops part-way is reported.
TEST(DriveSeln, LargeTextsGoInPiecesBothWays) {
    std::string dir = vgTempDir();
    std::string big = largeText(20u << 20);   // more than Xvfb takes in one request
    std::string in = dir + "/in", out = dir + "/out";
    std::ofstream(in, std::ios::binary) << big;

    vgDrive drive;
    withWindow(&drive, "A");
    drive.send("storefile A " + in);
    ASSERT_TRUE(drive.expect("stored " + std::to_string(big.size()), 60000));
    std::string read = vgRun({"xsel", "-p", "-o"});
    EXPECT_EQ(read.size(), big.size());
    EXPECT_TRUE(read == big);
    EXPECT_TRUE(vgRun({"xsel", "-b", "-o"}) == big);

    std::string theirs = largeText(3u << 20);
    std::reverse(theirs.begin(), theirs.end());
    std::ofstream(in, std::ios::binary | std::ios::trunc) << theirs;
    vgRun({"sh", "-c", "xsel -p -i < " + in});
    // The loss reaches the program as an event of its own, some time later.
    ASSERT_TRUE(drive.expect("sellost A", 10000));
    EXPECT_EQ(drive.ask("owner", "owner "), "owner none");
    EXPECT_EQ(drive.ask("fetchfile " + out, "fetchfile ", 60000),
              "fetchfile " + std::to_string(theirs.size()) + " ok");
    EXPECT_TRUE(fileText(out) == theirs);

    // An INCR transfer that never sends a piece: the paste falls back to
    // the cut buffer and says why.
    ASSERT_EQ(trimmed(vgRun({tool(), "own", "PRIMARY", "never", "--incr-stall"})), "owned");
    vgRun({"xprop", "-root", "-f", "CUT_BUFFER0", "8s", "-set", "CUT_BUFFER0", "cut"});
    EXPECT_EQ(drive.ask("fetchfile " + out, "fetchfile "),
              "fetchfile 3 the owner stopped sending after 0 bytes");
    EXPECT_EQ(fileText(out), "cut");
}

// An owner that writes its answer in pieces over three seconds is waited
// for: the second a paste gives an owner counts from its last piece.
TEST(DriveSeln, ASlowOwnerIsWaitedForPieceByPiece) {
    std::string out = vgTempDir() + "/out";
    vgDrive drive;
    withWindow(&drive, "A");
    vgRun({"xprop", "-root", "-f", "CUT_BUFFER0", "8s", "-set", "CUT_BUFFER0", "cut"});
    std::string text = largeText(100000);
    ASSERT_EQ(trimmed(vgRun({tool(), "own", "PRIMARY", text, "--slow"})), "owned");
    EXPECT_EQ(drive.ask("fetchfile " + out, "fetchfile ", 20000), "fetchfile 100000 ok");
    EXPECT_TRUE(fileText(out) == text);
}

// A requestor that stops taking the pieces of a large text is let go,
// and the transfers after it work.
TEST(DriveSeln, ARequestorThatStopsIsLetGo) {
    std::string in = vgTempDir() + "/in";
    std::string big = largeText(17u << 20);   // more than Xvfb takes in one request
    std::ofstream(in, std::ios::binary) << big;
    vgDrive drive;
    withWindow(&drive, "A");
    drive.send("storefile A " + in);
    ASSERT_TRUE(drive.expect("stored " + std::to_string(big.size()), 60000));
    EXPECT_EQ(trimmed(vgRun({tool(), "convert", "PRIMARY", "STRING", "--stall"})),
              "INCR " + std::to_string(big.size()));
    EXPECT_EQ(drive.ask("sends", "sends "), "sends 1");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string sends;
    while ((sends = drive.ask("sends", "sends ")) != "sends 0" &&
           std::chrono::steady_clock::now() < deadline) {
        drive.next(200);   // a pause that still reads the program's lines
    }
    EXPECT_EQ(sends, "sends 0");
    EXPECT_TRUE(vgRun({"xsel", "-p", "-o"}) == big);
    EXPECT_EQ(drive.ask("sends", "sends "), "sends 0");
}
