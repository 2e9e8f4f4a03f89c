// vgDriveInputTest.cc -- keys and clicks typed with xdotool (XTest) reach
// the input handler as the codes of the code space.

#include "vgDriveUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// A driver whose window A has the pointer and the focus.
struct DriveInput : ::testing::Test {
    vgDrive* drive = nullptr;
    std::vector<std::string> args;
    void start() {
        drive = new vgDrive(args);
        drive->send("win A 300 200");
        ASSERT_TRUE(drive->expect("expose A 0 0 299 199"));
        std::string id = std::to_string(drive->xid("A"));
        vgRun({"xdotool", "mousemove", "--window", id, "150", "100"});
        vgRun({"xdotool", "windowfocus", "--sync", id});
        drive->send("level");
        ASSERT_TRUE(drive->expect("level 1"));
    }
    void TearDown() override { delete drive; }

    // The input codes up to the next "level" marker, with at least want of
    // them when they come within 5 s.  Events sent by another client may
    // still be on their way when the marker arrives on standard input: the
    // driver's round trip puts them in its queue first.  And the driver
    // serves a ready marker before the X events already queued, so markers
    // follow one another until the codes expected have come.
    std::vector<int> codes(size_t want = 0) {
        std::vector<int> out;
        auto take = [&out](const std::vector<std::string>& lines) {
            for (const auto& l : lines) {
                int code;
                if (sscanf(l.c_str(), "input A %d", &code) == 1 && code != 296) out.push_back(code);
            }
        };
        std::vector<std::string> lines;
        drive->send("sync");
        EXPECT_TRUE(drive->expect("synced", 5000, false, &lines));
        take(lines);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            std::vector<std::string> more;
            drive->send("level");
            EXPECT_TRUE(drive->expect("level 1", 5000, false, &more));
            take(more);
        } while (out.size() < want && std::chrono::steady_clock::now() < end);
        return out;
    }
};

}  // namespace

TEST_F(DriveInput, KeysGiveTheirCodes) {
    // eacute gets a free key code of its own before the driver starts.
    // Left to xdotool, the code would be mapped only while the key is
    // typed: a driver that reads the key map after xdotool has restored it
    // finds no symbol on the code, and the key gives nothing.
    int mapped = -1;
    vgRun({"/bin/sh", "-c",
           "code=$(xmodmap -pke | awk 'NF == 3 { print $2; exit }') && [ -n \"$code\" ] && "
           "xmodmap -e \"keycode $code = eacute Eacute\""},
          &mapped);
    ASSERT_EQ(mapped, 0);
    start();
    struct Case {
        const char* keys;
        std::vector<int> codes;   // press and release codes, modifiers included
    } cases[] = {
        {"ctrl+a", {300, 1, 299}},
        {"ctrl+bracketleft", {300, 27, 299}},
        {"ctrl+at", {300, 298, 0, 297, 299}},
        {"shift+Tab", {298, 370, 297}},
        {"ctrl+Tab", {300, 434, 299}},
        {"alt+x", {302, 632, 301}},
        {"eacute", {-23}},
        {"F3", {293, 292}},
        {"Home", {276}},
        {"ctrl+F1", {300, 384, 299}},
    };
    for (const Case& c : cases) {
        vgRun({"xdotool", "key", c.keys});
        std::vector<int> got = codes(c.codes.size());
        // xdotool may press the modifiers in either order.
        std::vector<int> want = c.codes;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.keys;
    }
}

TEST_F(DriveInput, ThreeQuickClicksAreOneClickThenDoubleClicks) {
    start();
    vgRun({"xdotool", "click", "--repeat", "3", "--delay", "60", "1"});
    EXPECT_EQ(codes(8), (std::vector<int>{291, 290, 291, 290, 303, 291, 290, 303}));
    vgRun({"xdotool", "click", "4"});
    EXPECT_EQ(codes(), std::vector<int>{});
}

// Clicks 450 ms apart by their server times: two single clicks by default
// (400 ms), a double click with "MultiClickTimeout" 5 (500 ms).
TEST_F(DriveInput, MultiClickTimeoutComesFromOpenWindowsDefaults) {
    args = {"-xrm", "OpenWindows.MultiClickTimeout: 5"};
    start();
    std::string id = std::to_string(drive->xid("A"));
    vgRun({vgBin("x11tool"), "click", id, "1", "100000", "20", "20"});
    vgRun({vgBin("x11tool"), "click", id, "1", "100450", "20", "20"});
    EXPECT_EQ(codes(5), (std::vector<int>{291, 290, 291, 290, 303}));
}

TEST_F(DriveInput, ClicksFurtherApartThanTheTimeoutAreSingle) {
    start();
    std::string id = std::to_string(drive->xid("A"));
    vgRun({vgBin("x11tool"), "click", id, "1", "100000", "20", "20"});
    vgRun({vgBin("x11tool"), "click", id, "1", "100450", "20", "20"});
    EXPECT_EQ(codes(4), (std::vector<int>{291, 290, 291, 290}));
}
