// vgDWmPropsTest.cc -- under mwm: the Motif dialect of the window
// properties (hints, protocols, offset request, transient-for), mwm's own
// offset message taken once, and the Motif variants detected from the
// atoms "HP" and "DEC_WM_OLD_ICCCM".

#include "vgDriveUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string prop(vgDrive& drive, const std::string& window, const std::string& name) {
    return vgRun({"xprop", "-id", std::to_string(drive.xid(window)), name});
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void open(vgDrive& drive, const std::string& command, const std::string& expose) {
    drive.send(command);
    ASSERT_TRUE(drive.expect(expose));
}

// Waits for the driver to have dispatched every event other clients have
// sent the window A (300 by 200) so far: an exposure sent after them
// comes back after them.
void caughtUp(vgDrive& drive) {
    vgRun({vgBin("x11tool"), "expose", std::to_string(drive.xid("A")), "0", "0", "1", "1"});
    ASSERT_TRUE(drive.expect("expose A 0 199 0 199"));
}

// Asks "wm" until it answers want (the window manager's message may come
// later than the window's first exposure).
std::string wmUntil(vgDrive& drive, const std::string& want) {
    std::string got;
    for (int i = 0; i < 50; i++) {
        got = drive.ask("wm", "wm ");
        if (got == want) break;
        drive.send("pause 100");
    }
    return got;
}

}  // namespace

TEST(DriveWmProps, MwmOffsetIsTakenOnce) {
    vgDrive drive;
    EXPECT_EQ(drive.ask("wm", "wm "), "wm Motif 8 25 8 8 primaryFirstIgnoreClipboard");
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    // mwm answers the offset request of the new window: 7 and 24.
    EXPECT_EQ(wmUntil(drive, "wm Motif 7 24 7 24 primaryFirstIgnoreClipboard"),
              "wm Motif 7 24 7 24 primaryFirstIgnoreClipboard");
    vgRun({vgBin("x11tool"), "motif-offset", std::to_string(drive.xid("A")), "3", "30"});
    caughtUp(drive);
    EXPECT_EQ(drive.ask("wm", "wm "), "wm Motif 7 24 7 24 primaryFirstIgnoreClipboard");
}

TEST(DriveWmProps, UserDecorationsIgnoreOffsets) {
    vgDrive drive({"-x.decowidth", "4"});
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    vgRun({vgBin("x11tool"), "motif-offset", std::to_string(drive.xid("A")), "3", "30"});
    caughtUp(drive);
    EXPECT_EQ(drive.ask("wm", "wm "), "wm Motif 4 25 8 8 primaryFirstIgnoreClipboard");
}

TEST(DriveWmProps, MotifHintsAndProtocols) {
    vgDrive drive;
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    open(drive, "win A->P 100 50 0 A", "expose A->P 0 0 99 49");
    open(drive, "winfixed F 120 80", "expose F 0 0 119 79");

    std::string a = vgRun({"xprop", "-id", std::to_string(drive.xid("A"))});
    EXPECT_TRUE(has(a, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x3e, 0x1, 0x0")) << a;
    EXPECT_TRUE(has(a, "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW, _MOTIF_WM_MESSAGES")) << a;
    EXPECT_TRUE(has(a, "_MOTIF_WM_MESSAGES(ATOM) = _MOTIF_WM_OFFSET")) << a;
    EXPECT_FALSE(has(a, "WM_TRANSIENT_FOR")) << a;

    std::string p = vgRun({"xprop", "-id", std::to_string(drive.xid("A->P"))});
    EXPECT_TRUE(has(p, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x3e, 0x5e, 0x0")) << p;
    EXPECT_TRUE(has(p, "WM_TRANSIENT_FOR(WINDOW): window id # 0x")) << p;
    drive.send("wmprops A->P 1 0");
    drive.send("level");
    ASSERT_TRUE(drive.expect("level 1"));
    EXPECT_TRUE(has(prop(drive, "A->P", "_MOTIF_WM_HINTS"), "= 0x3, 0x3e, 0x6, 0x0"));
    drive.send("wmprops A 2 0");
    drive.send("level");
    ASSERT_TRUE(drive.expect("level 1"));
    EXPECT_TRUE(has(prop(drive, "A", "_MOTIF_WM_HINTS"), "= 0x3, 0x2c, 0x3a, 0x0"));

    // A fixed size: no resize handles, functions without resize and maximize.
    EXPECT_TRUE(has(prop(drive, "F", "_MOTIF_WM_HINTS"), "= 0x3, 0x2c, 0x3a, 0x0"));
}

TEST(DriveWmProps, TransientsOffSetsNoHint) {
    vgDrive drive({"-x.transients", "Off"});
    open(drive, "win A 300 200", "expose A 0 0 299 199");
    open(drive, "win A->P 100 50 0 A", "expose A->P 0 0 99 49");
    std::string p = vgRun({"xprop", "-id", std::to_string(drive.xid("A->P"))});
    EXPECT_FALSE(has(p, "WM_TRANSIENT_FOR")) << p;
    EXPECT_TRUE(has(p, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x3e, 0x5e, 0x0")) << p;
}

TEST(DriveWmProps, HpAtomGivesWiderDecorations) {
    vgRun({"xprop", "-root", "-f", "HP", "32c", "-set", "HP", "1"});
    vgDrive drive;
    EXPECT_EQ(drive.ask("wm", "wm "), "wm Motif 11 30 11 11 primaryFirstIgnoreClipboard");
    EXPECT_EQ(drive.ask("pref wm_relocates", "pref "), "pref wm_relocates 1");
}

TEST(DriveWmProps, DecOldIcccmDoesNotRelocate) {
    vgRun({"xprop", "-root", "-f", "DEC_WM_OLD_ICCCM", "32c", "-set", "DEC_WM_OLD_ICCCM", "1"});
    vgDrive drive;
    EXPECT_EQ(drive.ask("wm", "wm "), "wm Motif 11 30 11 11 primaryFirstIgnoreClipboard");
    EXPECT_EQ(drive.ask("pref wm_relocates", "pref "), "pref wm_relocates 0");
}
