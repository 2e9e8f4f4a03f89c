// vgDWmTest.cc -- under mwm: the window manager is detected as Motif, its
// decoration sizes and paste order are the defaults; every window starts
// with its ICCCM properties; a close from the window manager is code 515.

#include "vgDriveUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Asks the driver for a preference and returns the rest of the reply after "pref NAME ". It
// returns an empty string when that reply does not arrive.
std::string pref(vgDrive& drive, const std::string& name) {
    drive.send("pref " + name);
    std::string head = "pref " + name + " ";
    if (!drive.expect(head, 5000, true)) return "";
    return drive.seen.back().substr(head.size());
}

}  // namespace

TEST(DriveWm, MotifIsDetectedWithItsDecorations) {
    vgDrive drive;
    // With no user settings, the decoration sizes 8, 25, 8 and 8 are the values taken under mwm.
    EXPECT_EQ(pref(drive, "decowidth"), "8");
    EXPECT_EQ(pref(drive, "decoheight"), "25");
    EXPECT_EQ(pref(drive, "decoright"), "8");
    EXPECT_EQ(pref(drive, "decobottom"), "8");
    EXPECT_EQ(pref(drive, "wm_relocates"), "1");
    EXPECT_EQ(pref(drive, "paste_from"), "3");   // primaryFirstIgnoreClipboard
}

TEST(DriveWm, DecorationsGivenByTheUserStand) {
    vgDrive drive({"-x.decowidth", "4"});
    // A decowidth given by the user stands, while the other sizes are still detected; decoheight
    // remains 25.
    EXPECT_EQ(pref(drive, "decowidth"), "4");
    EXPECT_EQ(pref(drive, "decoheight"), "25");
}

TEST(DriveWm, WindowStartsWithItsProperties) {
    vgDrive drive;
    drive.send("win Main 300 200");
    ASSERT_TRUE(drive.expect("expose Main 0 0 299 199"));
    std::string id = std::to_string(drive.xid("Main"));
    drive.send("win Main->Find 200 100 0 Main");
    ASSERT_TRUE(drive.expect("expose Main->Find 0 0 199 99"));
    std::string child = std::to_string(drive.xid("Main->Find"));

    std::string p = vgRun({"xprop", "-id", id});
    EXPECT_NE(p.find("WM_CLASS(STRING) = \"vgdrive\", \"Quillamot\""), std::string::npos) << p;
    EXPECT_NE(p.find("WM_NAME(STRING) = \"Main\""), std::string::npos) << p;
    EXPECT_NE(p.find("WM_ICON_NAME(STRING) = \"Main\""), std::string::npos) << p;
    EXPECT_NE(p.find("WM_COMMAND(STRING) = { \"vgdrive\" }"), std::string::npos) << p;
    EXPECT_NE(p.find("WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW"), std::string::npos) << p;
    EXPECT_NE(p.find("bitmap id # to use for icon"), std::string::npos) << p;
    EXPECT_NE(p.find("program specified size: 300 by 200"), std::string::npos) << p;

    std::string c = vgRun({"xprop", "-id", child});
    EXPECT_NE(c.find("WM_NAME(STRING) = \"Find\""), std::string::npos) << c;
    char group[64];
    // xprop prints the group leader in hex, so the decimal id of Main is reformatted with 0x%lx.
    snprintf(group, sizeof group, "window id # of group leader: 0x%lx", std::stoul(id));
    EXPECT_NE(c.find(group), std::string::npos) << c;

    // A screenshot of the decorated pair, for a look by eye.
    const char* shots = getenv("QX_SCREENSHOT_DIR");
    // The screenshot is taken only when QX_SCREENSHOT_DIR is set, and only the command's exit
    // status is checked.
    if (shots != nullptr) {
        std::string cmd = std::string("xwd -root -display ") + getenv("DISPLAY") +
                          " | /usr/bin/convert xwd:- " + shots + "/vgdrive-mwm.png";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
}

TEST(DriveWm, CloseFromTheWindowManagerIsCode515) {
    vgDrive drive;
    drive.send("win A 300 200");
    ASSERT_TRUE(drive.expect("expose A 0 0 299 199"));
    std::string id = std::to_string(drive.xid("A"));
    // mwm's Close (Alt+F4) on the focused window asks through WM_PROTOCOLS.
    vgRun({"xdotool", "mousemove", "--window", id, "150", "100", "click", "1"});
    vgRun({"xdotool", "key", "alt+F4"});
    // The close is delivered as input code 515 on A, then A is released.
    EXPECT_TRUE(drive.expect("input A 515 150 99"));
    EXPECT_TRUE(drive.expect("released A"));
    // The driver must then exit with status 0.
    EXPECT_EQ(drive.wait(), 0);
}
