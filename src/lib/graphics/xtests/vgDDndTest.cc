// vgDDndTest.cc -- drops between two processes on one server: x11tool
// plays the OpenWindows drag source (file name, text, a source that never
// acknowledges) and the older property protocol; vgdrive receives them.

#include "vgDriveUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <unistd.h>

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// A window A of 300x200 whose outer corner is at root (100, 50); border 1.
std::string placedWindow(vgDrive& drive) {
    drive.send("win A 300 200");
    EXPECT_TRUE(drive.expect("expose A 0 0 299 199"));
    std::string id = std::to_string(drive.xid("A"));
    vgRun({"xdotool", "windowmove", id, "100", "50"});
    return id;
}

std::string source(const std::string& id, std::vector<std::string> args) {
    std::vector<std::string> argv = {vgBin("x11tool"), "dnd-source", "--at", "300", "200",
                                     "--target", id};
    argv.insert(argv.end(), args.begin(), args.end());
    return trimmed(vgRun(argv));
}

}  // namespace

TEST(DriveDnd, FileNameOrTextAtTheDropPoint) {
    vgDrive drive;
    std::string id = placedWindow(drive);
    std::string dir = vgTempDir();
    std::string path = dir + "/dropped file.txt";
    // The border is taken off before the point is translated: (299, 199)
    // from the root is (198, 148) in the window, 200 - 149 = 51 upwards.
    EXPECT_EQ(source(id, {"--file", path, "--text", "ignored"}), "dropped");
    EXPECT_TRUE(drive.expect("drop A \"" + path + "\" 198 51"));
    EXPECT_EQ(source(id, {"--file", path, "--text", "hello", "--no-filename"}), "dropped");
    EXPECT_TRUE(drive.expect("drop A \"hello\" 198 51"));
    EXPECT_EQ(source(id, {"--text", "plain"}), "dropped");
    EXPECT_TRUE(drive.expect("drop A \"plain\" 198 51"));
    // A name longer than a drop takes is cut at 1024 bytes.
    std::string longName = "/" + std::string(1999, 'n');
    EXPECT_EQ(source(id, {"--file", longName}), "dropped");
    EXPECT_TRUE(drive.expect("drop A \"" + longName.substr(0, 1024) + "\" 198 51"));
    rmdir(dir.c_str());
}

TEST(DriveDnd, SilentSourceCostsASecondAndKeepsKeys) {
    vgDrive drive;
    std::string id = placedWindow(drive);
    vgRun({"xdotool", "mousemove", "150", "100"});
    ASSERT_TRUE(drive.expect("enter A 49 150"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(source(id, {"--text", "lost", "--no-ack"}), "ack ignored");
    vgRun({"xdotool", "type", "abc"});
    std::vector<std::string> skipped;
    ASSERT_TRUE(drive.expect("input A 99 49 150", 5000, false, &skipped));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    std::vector<std::string> keys;
    for (const auto& line : skipped) {
        EXPECT_EQ(line.find("drop"), std::string::npos) << line;
        if (line.rfind("input A 9", 0) == 0) keys.push_back(line);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"input A 97 49 150", "input A 98 49 150"}));
}

TEST(DriveDnd, WindowDestroyedWhileTheDropWaits) {
    vgDrive drive;
    std::string id = placedWindow(drive);
    drive.send("win B 100 100");
    ASSERT_TRUE(drive.expect("expose B 0 0 99 99"));
    EXPECT_EQ(source(id, {"--text", "late", "--no-ack"}), "ack ignored");
    drive.send("destroy A");
    std::vector<std::string> skipped;
    ASSERT_TRUE(drive.expect("released A", 5000, false, &skipped));
    for (const auto& line : skipped) EXPECT_EQ(line.find("drop"), std::string::npos) << line;
    EXPECT_EQ(drive.ask("level", "level "), "level 1");
}

TEST(DriveDnd, OldProtocolDropsAtThePointer) {
    vgDrive drive;
    std::string id = placedWindow(drive);
    vgRun({"xdotool", "mousemove", "111", "71"});   // window (10, 20)
    EXPECT_EQ(trimmed(vgRun({vgBin("x11tool"), "old-drop", id, "DRAG_TEXT", "old text"})), "read");
    EXPECT_TRUE(drive.expect("drop A \"old text\" 10 179"));
    // A message naming a window that does not exist drops no text.
    vgRun({vgBin("x11tool"), "client", id, "_XV_DO_DRAG_LOAD", "32", "0", "0", "0", "0x7ffffff",
           "DRAG_TEXT"});
    EXPECT_TRUE(drive.expect("drop A null 10 179"));
    // A trigger naming a selection nobody owns ends without a drop.
    vgRun({vgBin("x11tool"), "client", id, "_SUN_DRAGDROP_TRIGGER", "32", "NOBODY_OWNS_THIS", "0",
           "0x01000100"});
    // An exposure sent after the trigger is served after it.
    vgRun({vgBin("x11tool"), "expose", id, "0", "0", "1", "1"});
    std::vector<std::string> skipped;
    ASSERT_TRUE(drive.expect("expose A 0 199 0 199", 5000, false, &skipped));
    for (const auto& line : skipped) EXPECT_EQ(line.find("drop"), std::string::npos) << line;
    EXPECT_EQ(drive.ask("owner", "owner "), "owner none");
}
