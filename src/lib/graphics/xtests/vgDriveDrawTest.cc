// vgDriveDrawTest.cc -- colours and drawing seen through vgdrive.  Each
// colour scenario runs on a fresh server of the depth it needs (the shared
// property and the retained cells outlive the client), started by qxxrun
// inside the test; the drawing tests use the test's own server.

#include "vgDriveUtil.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The fields of the driver's "colors" lines, in order of appearance.
struct Colors {
    // Filled from one "colors" line of the driver: count, how and planes are its first three words
    // after the head, and pixels takes every number after them; rops comes from a "rops" line that
    // follows.
    int count = 0;
    std::string how, planes;
    // The tests index these as 0 to 15 for the palette, 16 for the light shade, 17 for the base
    // colour, 20 for the background and 21 for the foreground.
    std::vector<unsigned long> pixels;
    std::string rops;
};
// Scans the output line by line, so shell output mixed in with the driver's is skipped. A "rops"
// line attaches to the latest "colors" entry and is dropped if none has come yet; for example,
// "colors 2 mono ff 0 1" followed by "rops 3 1" gives one entry whose rops is "3 1".
std::vector<Colors> colorsIn(const std::string& out) {
    std::vector<Colors> all;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "colors") {
            Colors c;
            // Planes stays text because tests compare it word for word with the property and also
            // parse it as hexadecimal.
            words >> c.count >> c.how >> c.planes;
            unsigned long p;
            while (words >> p) c.pixels.push_back(p);
            all.push_back(c);
        } else if (head == "rops" && !all.empty()) {
            // Dropping five characters removes "rops " and keeps the rest of the line as it
            // stands.
            all.back().rops = line.substr(5);
        }
    }
    return all;
}

// Counts the set bits of a plane mask; for example, a mask of f0 has 4 planes.
int bits(unsigned long v) {
    return __builtin_popcountl(v);
}

// Pipes the command into the driver $D inside the shell script that vgOnServer runs; the trailing
// "; " lets more commands follow in the same script.
const std::string kColors = "echo colors | $D; ";

}  // namespace

// Both runs and the xprop share one 8-bit server. The first allocates its own cells (22 colours on
// 4 planes) and publishes them in the root property; the second finds that property and reports
// "shared" with the same planes and palette.
TEST(DriveColors, EightPlanesWriteTheSharedMapThatALaterRunUses) {
    std::string out = vgOnServer({"--screen", "640x480x8"},
                               kColors + "xprop -root QX_COLOR_MAP; " + kColors);
    std::vector<Colors> runs = colorsIn(out);
    ASSERT_EQ(runs.size(), 2u) << out;
    EXPECT_EQ(runs[0].count, 22);
    EXPECT_EQ(runs[0].how, "cells");
    EXPECT_EQ(bits(std::stoul(runs[0].planes, nullptr, 16)), 4);
    EXPECT_EQ(runs[1].how, "shared");
    EXPECT_EQ(runs[1].planes, runs[0].planes);
    ASSERT_EQ(runs[0].pixels.size(), 22u);
    ASSERT_EQ(runs[1].pixels.size(), 22u);
    std::string prop;
    // Only the 16 palette pixels are shared, so only they are compared and collected; each is
    // preceded by a space, as in the property text.
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(runs[1].pixels[i], runs[0].pixels[i]) << i;
        prop += " " + std::to_string(runs[0].pixels[i]);
    }
    // 18 items, the first two hexadecimal.
    size_t at = out.find("QX_COLOR_MAP(STRING) = \"");
    // The offset of 24 skips `QX_COLOR_MAP(STRING) = "` (12 + 8 + 3 + 1 characters), and the
    // length runs up to the closing quote.
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream items(out.substr(at + 24, out.find('"', at + 24) - at - 24));
    std::string cmap, planes, rest;
    // The first two items are the colour map and the plane mask; getline then keeps the leading
    // space before the pixels, which matches the leading space in prop.
    items >> cmap >> planes;
    std::getline(items, rest);
    EXPECT_EQ(planes, runs[0].planes);
    EXPECT_EQ(rest, prop);
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

// Each malformed text makes the driver warn with the text quoted and allocate cells of its own,
// then replace the property with a sound one of 18 items whose map is not the bogus one.
TEST(DriveColors, AMalformedSharedMapIsReportedAndReplaced) {
    // 17 numbers; 18 naming a colour map the server does not have.
    for (std::string text : {"20 f 80 81 82 83 84 85 86 87 88 89 90 91 92 93 94",
                             "7654321 f 80 81 82 83 84 85 86 87 88 89 90 91 92 93 94 95"}) {
        std::string out = vgOnServer({"--screen", "640x480x8"},
                                   "xprop -root -f QX_COLOR_MAP 8s -set QX_COLOR_MAP '" + text +
                                       "'; " + kColors + "xprop -root QX_COLOR_MAP");
        EXPECT_NE(out.find("vcore: Warning: Unable to parse shared color information - `" + text + "'."),
                  std::string::npos)
            << out;
        std::vector<Colors> runs = colorsIn(out);
        ASSERT_EQ(runs.size(), 1u) << out;
        EXPECT_EQ(runs[0].how, "cells");
        size_t at = out.find("QX_COLOR_MAP(STRING) = \"");
        ASSERT_NE(at, std::string::npos);
        std::istringstream items(out.substr(at + 24, out.find('"', at + 24) - at - 24));
        int n = 0;
        std::string word, first;
        // Counts every item and keeps the first, which is the colour map.
        while (items >> word) {
            if (n++ == 0) first = word;
        }
        EXPECT_EQ(n, 18);
        EXPECT_NE(first, "7654321");
    }
}

// On a 24-bit TrueColor server the colours are read-only, every plane bit is set, and each pixel
// is its RGB value, so no shared property is written; a second run with +x.pseudo warns that no
// PseudoColor visual exists and still allocates read-only.
TEST(DriveColors, TrueColorAllocatesReadOnlyAndWritesNoProperty) {
    std::string out = vgOnServer({"--screen", "640x480x24"},
                               kColors + "xprop -root QX_COLOR_MAP; echo colors | $D +x.pseudo");
    std::vector<Colors> runs = colorsIn(out);
    ASSERT_EQ(runs.size(), 2u) << out;
    EXPECT_EQ(runs[0].count, 22);
    EXPECT_EQ(runs[0].how, "readonly");
    EXPECT_EQ(runs[0].planes, "ffffffffffffffff");
    EXPECT_EQ(runs[0].pixels[0], 0u);            // Black
    EXPECT_EQ(runs[0].pixels[4], 0xff0000u);     // Red
    EXPECT_EQ(runs[0].pixels[15], 0xffffffu);    // White
    EXPECT_EQ(runs[0].pixels[20], 0xffffffu);    // background White
    EXPECT_EQ(runs[0].pixels[21], 0u);           // foreground Black
    EXPECT_EQ(runs[0].rops, "3 7 6 4 12 8 9 1");
    EXPECT_EQ(out.find("QX_COLOR_MAP(STRING)"), std::string::npos) << out;
    // "pseudo" on a server without PseudoColor visuals.
    EXPECT_NE(out.find("vcore: Warning: Unable to find a PseudoColor visual."), std::string::npos);
    EXPECT_EQ(runs[1].how, "readonly");
}

// XMONO=1 gives two colours on 8-bit servers whose black pixel is either the default or forced to
// 1 by --black1. Black and white are read from the xdpyinfo line, which comes before the driver's
// output because grep runs first.
TEST(DriveColors, MonochromeTablesByTheBlackPixel) {
    struct Case {
        std::vector<std::string> server;
        bool black1;
    } cases[] = {
        {{"--screen", "640x480x8"}, false},
        {{"--screen", "640x480x8", "--black1"}, true},
    };
    // The default server's black is 0 or 1 depending on its build; read it.
    for (Case& k : cases) {
        std::string out = vgOnServer(k.server, "xdpyinfo | grep 'preallocated pixels'; echo colors | XMONO=1 $D");
        std::vector<Colors> runs = colorsIn(out);
        ASSERT_EQ(runs.size(), 1u) << out;
        const Colors& c = runs[0];
        // The first "black " in the output belongs to the xdpyinfo line; the digits after it are
        // parsed.
        size_t b = out.find("black ");
        ASSERT_NE(b, std::string::npos) << out;
        unsigned long black = std::stoul(out.substr(b + 6));
        unsigned long white = std::stoul(out.substr(out.find("white ") + 6));
        EXPECT_EQ(c.count, 2);
        EXPECT_EQ(c.how, "mono");
        ASSERT_EQ(c.pixels.size(), 22u);
        EXPECT_EQ(c.pixels[0], black);
        for (int i = 1; i < 16; i++) EXPECT_EQ(c.pixels[i], white) << i;
        EXPECT_EQ(c.pixels[20], white);   // background
        EXPECT_EQ(c.pixels[21], black);   // foreground
        EXPECT_EQ(c.pixels[16], black);
        EXPECT_EQ(c.pixels[17], white);
        // The raster-operation table the driver reports depends only on whether the black pixel is
        // zero.
        EXPECT_EQ(c.rops, black != 0 ? "3 1 10 11 12 14 6 7" : "3 7 6 2 12 8 9 1") << out;
        if (k.black1) {
            EXPECT_EQ(black, 1u);
        }
    }
}

// hog-cells takes every free cell of the default map, so the read-only allocation fails. With leak
// detection off, the $? echoed is the driver's own status.
TEST(DriveColors, AFullDefaultMapEndsTheRunOrTakesAPrivateMap) {
    // Another client holds every free cell: read-only colours fail (status
    // 1); with "pseudo" the palette goes to a private colour map.
    std::string hog = vgBin("x11tool") + " hog-cells 0 >/dev/null; ";
    std::string out = vgOnServer({"--screen", "640x480x8"},
                               hog + "echo colors | ASAN_OPTIONS=detect_leaks=0 $D; echo status $?");
    EXPECT_NE(out.find("vcore: Fatal: Unable to allocate color "), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
    EXPECT_TRUE(colorsIn(out).empty());
    // The same server setup with +x.pseudo: the driver allocates cells in a map of its own, and
    // the property's first item names that map.
    out = vgOnServer({"--screen", "640x480x8"},
                   hog + "echo colors | $D +x.pseudo; xprop -root QX_COLOR_MAP; "
                         "xdpyinfo | grep 'default colormap'");
    std::vector<Colors> runs = colorsIn(out);
    ASSERT_EQ(runs.size(), 1u) << out;
    EXPECT_EQ(runs[0].how, "cells");
    size_t at = out.find("QX_COLOR_MAP(STRING) = \"");
    ASSERT_NE(at, std::string::npos) << out;
    // stoul with base 16 accepts the 0x prefix and stops at the first space.
    unsigned long privateMap = std::stoul(out.substr(at + 24), nullptr, 16);
    size_t dflt = out.find("default colormap:");
    ASSERT_NE(dflt, std::string::npos) << out;
    unsigned long defaultMap = std::stoul(out.substr(out.find("0x", dflt)), nullptr, 16);
    EXPECT_NE(privateMap, defaultMap) << out;
}

// The holder's input comes from a fifo that the shell keeps open through descriptor 4. The loop
// polls the holder's output for up to 200 × 0.05 s. Closing descriptor 4 ends the holder's input,
// and wait collects it before the output returns.
TEST(DriveColors, NoSecondConnectionEndsTheRunWithStatus3) {
    // Another client holds every connection but one: the driver gets its
    // own, the colours' second connection is refused.
    std::string dir = vgTempDir();
    ASSERT_FALSE(dir.empty());
    std::string out = vgOnServer(
        {}, "mkfifo " + dir + "/f; " + vgBin("x11tool") + " hold-slots 0 <" + dir + "/f >" + dir +
                "/held & exec 4>" + dir + "/f; "
                "for i in $(seq 1 200); do grep -q held " + dir + "/held && break; sleep 0.05; done; "
                "echo colors | ASAN_OPTIONS=detect_leaks=0 $D; echo status $?; exec 4>&-; wait");
    // Removes the fifo and the holder's output file.
    vgRun({"/bin/rm", "-rf", dir});
    EXPECT_NE(out.find("vcore: Fatal: Unable to open X display for colors."), std::string::npos) << out;
    EXPECT_NE(out.find("status 3"), std::string::npos) << out;
    EXPECT_TRUE(colorsIn(out).empty());
}

// X4PLANE=1 on an 8-bit screen gives 14 colours on 3 planes, so some palette entries share a
// pixel: 12 with 4 and 8 with 7.
TEST(DriveColors, FourPlanesOnAnEightPlaneScreen) {
    std::string out = vgOnServer({"--screen", "640x480x8"}, "echo colors | X4PLANE=1 $D");
    std::vector<Colors> runs = colorsIn(out);
    ASSERT_EQ(runs.size(), 1u) << out;
    const Colors& c = runs[0];
    EXPECT_EQ(c.count, 14);
    EXPECT_EQ(c.how, "cells");
    EXPECT_EQ(bits(std::stoul(c.planes, nullptr, 16)), 3);
    ASSERT_EQ(c.pixels.size(), 22u);
    EXPECT_EQ(c.pixels[12], c.pixels[4]);
    EXPECT_EQ(c.pixels[8], c.pixels[7]);
}

// Worked check on #331a1a: its value is 0x33/255 = 0.2 and its saturation is (0x33 - 0x1a)/0x33 =
// 0.5. Doubling the value gives 0x66 = 102, and keeping the saturation at 0.5 gives 0x34 for green
// and blue.
TEST(DriveColors, LightShadeOfBrightAndDarkBaseColours) {
    // On TrueColor a pixel is its 8-bit RGB.  #e67373 has value 0.9 and
    // saturation 0.5: its light shade is value 1.0 at saturation 0.25,
    // #ffbfbf.  #331a1a has value 0.2: the light shade has value 0.4.
    struct Case {
        std::string base;
        unsigned long base17, light16;
    } cases[] = {{"#e67373", 0xe67373, 0xffbfbf}, {"#331a1a", 0x331a1a, 0x663434}};
    for (const Case& k : cases) {
        std::string out = vgOnServer({"--screen", "640x480x24"}, "echo colors | $D -x.base_color '" + k.base + "'");
        std::vector<Colors> runs = colorsIn(out);
        ASSERT_EQ(runs.size(), 1u) << out;
        EXPECT_EQ(runs[0].pixels[17], k.base17);
        unsigned long got = runs[0].pixels[16];
        // Shifts of 16, 8 and 0 pick the red, green and blue bytes; each may differ by 1 to allow
        // for rounding.
        for (int shift : {16, 8, 0}) {
            int a = static_cast<int>((got >> shift) & 0xff), b = static_cast<int>((k.light16 >> shift) & 0xff);
            EXPECT_LE(std::abs(a - b), 1) << k.base << " " << std::hex << got;
        }
    }
    // An unknown name for colour 3 falls back to its default of 0x00eeee, and an unknown base
    // colour falls back to Grey80, 0xcccccc; each case warns.
    std::string out = vgOnServer({"--screen", "640x480x24"},
                               "echo colors | $D -x.color3 nosuchcolour -x.base_color nosuchbase");
    EXPECT_NE(out.find("Color \"nosuchcolour\" is not in the color database, using default."),
              std::string::npos) << out;
    EXPECT_NE(out.find("Color \"nosuchbase\" is not in the color database, using Grey80."),
              std::string::npos);
    std::vector<Colors> runs = colorsIn(out);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].pixels[3], 0x00eeeeu);   // our Cyan2
    EXPECT_EQ(runs[0].pixels[17], 0xccccccu);  // Grey80
}

namespace {

// A driver with window A of 300x200, exposed.
struct DriveDraw : ::testing::Test {
    // SetUp requires the full expose to be the very line after configure, so each test starts with
    // no event pending.
    vgDrive drive;
    void SetUp() override {
        drive.send("win A 300 200");
        ASSERT_TRUE(drive.expect("configure A 300 200"));
        ASSERT_EQ(drive.next(), "expose A 0 0 299 199");
    }
};

}  // namespace

// A "reqs" answer counts only full batches of 1024 lines: 1023 lines give 0 and 2048 give 2. The
// sync between cases keeps one case's requests out of the next.
TEST_F(DriveDraw, LinesSendOneRequestPerFullBatch) {
    struct Case {
        int n;
        std::string reqs;
    } cases[] = {{1023, "reqs 0"}, {1024, "reqs 1"}, {2048, "reqs 2"}};
    for (const Case& k : cases) {
        drive.send("lines A " + std::to_string(k.n));
        EXPECT_EQ(drive.next(), k.reqs) << k.n;
        drive.send("sync");
        EXPECT_EQ(drive.next(), "synced");
    }
}

// The invalidated rectangle comes back exactly as it was given, with no flip or merging.
TEST_F(DriveDraw, InvalidationComesBackAsTheExposeLine) {
    drive.send("invalidate A 10 20 30 40");
    EXPECT_EQ(drive.next(), "expose A 10 20 30 40");
}

// The driver's y runs up from the bottom, so y 60 in a 200-high window is X row 200 - 60 - 1 =
// 139. The absolute corner lies outside the border, so the border width is added to reach the
// window origin.
TEST_F(DriveDraw, AWarpShowsInThePointerLocation) {
    std::string id = std::to_string(drive.xid("A"));
    vgRun({"xdotool", "mousemove", "--window", id, "5", "5"});
    drive.send("warp A 50 60");
    drive.send("query A");
    EXPECT_TRUE(drive.expect("pointer A 50 60"));
    std::string info = vgRun({"xwininfo", "-id", id});
    // 22 is the length of "Absolute upper-left X:", and 13 is the length of "Border width:"; stoi
    // skips the spaces after each.
    int ax = std::stoi(info.substr(info.find("Absolute upper-left X:") + 22));
    int ay = std::stoi(info.substr(info.find("Absolute upper-left Y:") + 22));
    int border = std::stoi(info.substr(info.find("Border width:") + 13));   // outside the origin
    ax += border;
    ay += border;
    std::string where = vgRun({"xdotool", "getmouselocation"});
    EXPECT_NE(where.find("x:" + std::to_string(ax + 50) + " y:" + std::to_string(ay + 200 - 60 - 1)),
              std::string::npos)
        << where << info;
}

// The palette is read from the live driver first, so the expected values hold on whatever depth
// the test server has.
TEST_F(DriveDraw, PixelsOfTheDriverReadByX11tool) {
    std::string id = std::to_string(drive.xid("A"));
    drive.send("colors");
    ASSERT_TRUE(drive.expect("colors ", 5000, true));
    Colors c = colorsIn(drive.seen.back())[0];
    drive.send("color A 4");
    drive.send("fillrect A 10 10 49 29");
    drive.send("color A 2");
    drive.send("ellipse A 150 100 40 30");
    drive.send("invert A 40 20 59 39");
    drive.send("sync");
    ASSERT_TRUE(drive.expect("synced"));
    // Flips driver y to an X row; for example, y 15 is row 184. x11tool prints the pixel in
    // hexadecimal.
    auto at = [&](int x, int y) {   // device coordinates
        return std::stoul(vgRun({vgBin("x11tool"), "pixel", id, std::to_string(x),
                                 std::to_string(200 - y - 1)}),
                          nullptr, 16);
    };
    // The expected xor values are compared within the low 24 bits.
    unsigned long mask = 0xffffff;
    // The point (20, 15) is inside the rectangle filled with colour 4 and left of the inverted
    // area, which starts at x 40.
    EXPECT_EQ(at(20, 15), c.pixels[4]);
    // The ellipse is centred at (150, 100) with an x radius of 40, so its right end is at x 190.
    EXPECT_EQ(at(190, 100), c.pixels[2]);          // right end of the ellipse
    EXPECT_EQ(at(150, 100), c.pixels[20]);         // its centre is not filled
    // Inverted with colour 2: pixel xor pixel(2) xor pixel(0).
    EXPECT_EQ(at(45, 25), (c.pixels[4] ^ c.pixels[2] ^ c.pixels[0]) & mask);
    // The point (55, 35) is past the filled rectangle's right edge at 49 but inside the inverted
    // area, so background is what gets inverted.
    EXPECT_EQ(at(55, 35), (c.pixels[20] ^ c.pixels[2] ^ c.pixels[0]) & mask);
}
