// vgDWmPropsTest.cc -- the window-manager layer without a window manager
// and with the OpenLook atoms made by hand on a fresh server: detection,
// the paste order that follows, the properties every window and pop-up
// gets, and offset messages from any client.

#include "vgDriveUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void open(vgDrive& drive, const std::string& command, const std::string& expose) {
    drive.send(command);
    ASSERT_TRUE(drive.expect(expose));
}

std::string props(vgDrive& drive, const std::string& window,
                  const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {"xprop", "-id", std::to_string(drive.xid(window))};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return vgRun(argv);
}

// Waits for the driver to have run everything sent so far.
void settle(vgDrive& drive) {
    drive.send("level");
    ASSERT_TRUE(drive.expect("level 1"));
}

// Waits for the driver to have dispatched every event other clients have
// sent the window A (300 by 200) so far: an exposure sent after them
// comes back after them.
void caughtUp(vgDrive& drive) {
    vgRun({vgBin("x11tool"), "expose", std::to_string(drive.xid("A")), "0", "0", "1", "1"});
    ASSERT_TRUE(drive.expect("expose A 0 199 0 199"));
}

}  // namespace

TEST(DriveWmPlain, NoWindowManager) {
    vgDrive drive;
    EXPECT_EQ(drive.ask("wm", "wm "), "wm other 2 25 2 2 primaryFirstIgnoreClipboard");
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    std::string a = props(drive, "A");
    EXPECT_TRUE(has(a, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x3e, 0x1, 0x0")) << a;
    EXPECT_TRUE(has(a, "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW\n")) << a;
    EXPECT_FALSE(has(a, "_MOTIF_WM_MESSAGES")) << a;
    EXPECT_FALSE(has(a, "_SUN_DRAGDROP_INTEREST")) << a;

    // Offset messages from any client: out of range ignored, the first
    // sound one taken, later ones ignored.
    std::string id = std::to_string(drive.xid("A"));
    for (auto [dx, dy] : {std::pair{"500", "3"}, {"4", "-1"}, {"4", "23"}, {"6", "6"}}) {
        vgRun({vgBin("x11tool"), "motif-offset", id, dx, dy});
    }
    caughtUp(drive);
    EXPECT_EQ(drive.ask("wm", "wm "), "wm other 4 23 4 23 primaryFirstIgnoreClipboard");
}

TEST(DriveWmPlain, OpenLookThreeWordAttributes) {
    vgRun({"xprop", "-root", "-f", "_OLWM_TIMESTAMP", "32c", "-set", "_OLWM_TIMESTAMP", "1"});
    vgDrive drive;
    EXPECT_EQ(drive.ask("wm", "wm "), "wm OpenLook 5 26 5 5 clipboardOnly");
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    open(drive, "win A->P 100 50 0 A", "expose A->P 0 0 99 49");
    open(drive, "winfixed F 120 80", "expose F 0 0 119 79");

    std::string a = props(drive, "A", {"-f", "_SUN_DRAGDROP_INTEREST", "32i",
                                       "_SUN_DRAGDROP_INTEREST", "_OL_WIN_ATTR", "_MOTIF_WM_HINTS",
                                       "WM_PROTOCOLS"});
    std::string site = "_SUN_DRAGDROP_INTEREST(_SUN_DRAGDROP_INTEREST) = 0, 1, " +
                       std::to_string(drive.xid("A")) + ", 0, 4, 0, 1, 0, 0, 300, 200";
    EXPECT_TRUE(has(a, site)) << a;
    EXPECT_TRUE(has(a, "_OL_WIN_ATTR:  not found")) << a;
    EXPECT_TRUE(has(a, "_MOTIF_WM_HINTS:  not found")) << a;
    EXPECT_TRUE(has(a, "protocols  WM_DELETE_WINDOW\n")) << a;

    std::string p = props(drive, "A->P", {"-f", "_OL_WIN_ATTR", "32aai", "-f",
                                          "_SUN_DRAGDROP_INTEREST", "32i", "_OL_WIN_ATTR",
                                          "_SUN_DRAGDROP_INTEREST"});
    EXPECT_TRUE(has(p, "_OL_WIN_ATTR(_OL_WIN_ATTR) = _OL_WT_CMD, _OL_MENU_LIMITED, 1\n")) << p;
    EXPECT_TRUE(has(p, ", 0, 0, 100, 50\n")) << p;

    // Decorations taken away and added, appended as atoms.
    drive.send("wmprops A->P 1 2");
    settle(drive);
    p = props(drive, "A->P", {"_OL_DECOR_DEL", "_OL_DECOR_ADD"});
    EXPECT_TRUE(has(p, "_OL_DECOR_DEL(ATOM) = _OL_DECOR_HEADER\n")) << p;
    EXPECT_TRUE(has(p, "_OL_DECOR_ADD(ATOM) = _OL_DECOR_RESIZE\n")) << p;
    std::string f = props(drive, "F", {"_OL_DECOR_DEL", "_OL_DECOR_ADD"});
    EXPECT_TRUE(has(f, "_OL_DECOR_DEL(ATOM) = _OL_DECOR_RESIZE\n")) << f;
    EXPECT_TRUE(has(f, "_OL_DECOR_ADD:  not found")) << f;
}

TEST(DriveWmPlain, OpenLookFiveWordAttributes) {
    vgRun({"xprop", "-root", "-f", "_OLWM_TIMESTAMP", "32c", "-set", "_OLWM_TIMESTAMP", "1"});
    vgRun({"xprop", "-root", "-f", "_SUN_WM_PROTOCOLS", "32a", "-set", "_SUN_WM_PROTOCOLS",
           "_SUN_OL_WIN_ATTR_5"});
    vgDrive drive;
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    open(drive, "win A->P 100 50 0 A", "expose A->P 0 0 99 49");
    std::string p = props(drive, "A->P", {"-f", "_OL_WIN_ATTR", "32iaiii", "_OL_WIN_ATTR"});
    EXPECT_TRUE(has(p, "_OL_WIN_ATTR(_OL_WIN_ATTR) = 5, _OL_WT_CMD, 0, 1, 0\n")) << p;
}

TEST(DriveWmPlain, OpenLookProtocolsOfAnotherTypeGiveThreeWords) {
    vgRun({"xprop", "-root", "-f", "_OLWM_TIMESTAMP", "32c", "-set", "_OLWM_TIMESTAMP", "1"});
    // The right atom, but in a property of type CARDINAL: not read as a list.
    std::string root = vgRun({"xwininfo", "-root"});
    size_t at = root.find("Window id: ");
    ASSERT_NE(at, std::string::npos);
    std::string id = root.substr(at + 11, root.find(' ', at + 11) - at - 11);
    vgRun({vgBin("x11tool"), "set-prop", id, "_SUN_WM_PROTOCOLS", "CARDINAL", "32",
           "_SUN_OL_WIN_ATTR_5"});
    vgDrive drive;
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    open(drive, "win A->P 100 50 0 A", "expose A->P 0 0 99 49");
    std::string p = props(drive, "A->P", {"-f", "_OL_WIN_ATTR", "32aai", "_OL_WIN_ATTR"});
    EXPECT_TRUE(has(p, "= _OL_WT_CMD, _OL_MENU_LIMITED, 1\n")) << p;
}
