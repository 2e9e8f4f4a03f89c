// vgDBitmapTest.cc -- device bitmaps on the test's server: reading X bitmap
// files along the search path and refusing bad ones, restoring centred,
// saving cut to the clip, enlarging, and the window icon in the hints.

#include "vgDWinFixture.h"

#include "vgDBitmap.h"
#include "vgDDraw.h"
#include "vgDriveUtil.h"

#include "qxDlist.h"
#include "vsSearch.h"

#include <cstdlib>
#include <fstream>

namespace {

// An all-set w x h X bitmap file.
std::string xbm(int w, int h) {
    std::string text = "#define b_width " + std::to_string(w) + "\n#define b_height " +
                       std::to_string(h) + "\nstatic unsigned char b_bits[] = {\n";
    for (int i = 0; i < (w + 7) / 8 * h; i++) text += i ? ", 0xff" : "0xff";
    return text + "};\n";
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Bitmap files in a directory of the test's own, which is the search path.
struct vgDBitmapFiles : vgDWinFixture {
    std::string dir;
    void SetUp() override {
        dir = vgTempDir();
        write(dir + "/arrow.xbm", xbm(16, 16));
        write(dir + "/damaged.xbm", xbm(16, 16).substr(0, 70));
        write(dir + "/text.xbm", "this is not a bitmap\n");
        setenv("WDIR", dir.c_str(), 1);
        vsResetWdirCache();
    }
    void TearDown() override {
        vgDWinFixture::TearDown();
        unsetenv("WDIR");
        vsResetWdirCache();
        vgRun({"rm", "-rf", dir});
    }
    // The pixel at (x, y) of a pixmap.
    unsigned long pixmapAt(Pixmap p, int x, int y) {
        XImage* img = XGetImage(d->dpy, p, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long v = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return v;
    }
};

}  // namespace

TEST_F(vgDBitmapFiles, ReadAlongTheSearchPathAndRefuseBadFiles) {
    open();
    vgDBitmap* b = vgDReadBitmapFile(d, "arrow");
    ASSERT_NE(b, nullptr);
    int w = 0, h = 0;
    vgDBitmapSize(b, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_STREQ(vgDGetBitmapFilename(b), "arrow");
    EXPECT_EQ(b->singlePlane, 1);
    EXPECT_EQ(qxDlistHead(d->bitmaps), b);
    // A regular file by its own name.
    vgDBitmap* byPath = vgDReadBitmapFile(d, (dir + "/arrow.xbm").c_str());
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(vgDGetBitmapFilename(byPath), dir + "/arrow.xbm");
    vgDDestroyBitmap(byPath);
    for (std::string bad : {std::string("damaged"), std::string("text"), std::string("missing"),
                            dir, std::string(300, 'a'), std::string(255, 'a')}) {
        EXPECT_EQ(vgDReadBitmapFile(d, bad.c_str()), nullptr) << bad;
    }
    // A long name under the limit is still looked for.
    std::string longName(200, 'z');
    write(dir + "/" + longName + ".xbm", xbm(8, 8));
    vgDBitmap* longOne = vgDReadBitmapFile(d, longName.c_str());
    EXPECT_NE(longOne, nullptr);
    EXPECT_EQ(qxDlistSize(d->bitmaps), 2);
    vgDDestroyBitmap(longOne);
    vgDDestroyBitmap(b);
    EXPECT_EQ(qxDlistSize(d->bitmaps), 0);
}

TEST_F(vgDBitmapFiles, RestoreCentresAndSaveCutsToTheClip) {
    open();
    unsigned long green = vgD_Pixel(d, 2), red = vgD_Pixel(d, 4);
    vgRect area = {10, 10, 49, 29};   // 40 x 20
    vgDColor(c, 2);
    vgDFillRect(c, &area);
    vgDColor(c, 4);
    vgDRasterop(c, vgRopXor);
    vgDBitmap* b = vgDReadBitmapFile(d, "arrow");
    ASSERT_NE(b, nullptr);
    vgDRestoreImage(c, b, &area);
    EXPECT_EQ(c->rasterop, vgRopXor);   // put back
    // 12 from the left, 2 from the top: x 22..37, device y 27 down to 12.
    EXPECT_EQ(at(22, 27), red);
    EXPECT_EQ(at(37, 12), red);
    EXPECT_EQ(at(21, 27), green);
    EXPECT_EQ(at(38, 12), green);
    EXPECT_EQ(at(22, 28), green);
    EXPECT_EQ(at(22, 11), green);
    vgDDestroyBitmap(b);

    // Saving: only what lies inside the clip is copied.
    vgDRasterop(c, vgRopReplace);
    vgDBitmap* s = vgDCreateBitmap(d, 30, 30);
    EXPECT_EQ(s->singlePlane, 0);
    EXPECT_EQ(vgDGetBitmapFilename(s), nullptr);
    XFillRectangle(d->dpy, s->pixmap, d->defaultGC, 0, 0, 30, 30);
    unsigned long before = pixmapAt(s->pixmap, 0, 0);
    vgRect clip = {0, 0, 50, 50}, outside = {100, 60, 120, 80}, inside = {20, 20, 29, 29};
    vgDClip(c, &clip, nullptr);
    vgDSaveImage(c, s, &outside);
    EXPECT_EQ(pixmapAt(s->pixmap, 0, 0), before);
    vgDSaveImage(c, s, &inside);
    EXPECT_EQ(pixmapAt(s->pixmap, 2, 9), red);    // device (22, 20)
    EXPECT_EQ(pixmapAt(s->pixmap, 0, 9), green);  // device (20, 20)

    // Enlarging within the size keeps the pixmap and its contents.
    Pixmap p = s->pixmap;
    vgDEnlargeBitmap(s, 20, 30);
    EXPECT_EQ(s->pixmap, p);
    EXPECT_EQ(pixmapAt(s->pixmap, 2, 9), red);
    vgDEnlargeBitmap(s, 40, 10);
    int w = 0, h = 0;
    vgDBitmapSize(s, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 10);
    // The whole saved piece comes back where it was taken from.
    vgDSaveImage(c, s, &inside);
    vgDColor(c, 0);
    vgDFillRect(c, &inside);
    vgDRestoreImage(c, s, &inside);
    EXPECT_EQ(at(22, 20), red);
    EXPECT_EQ(at(20, 20), green);
    vgDDestroyBitmap(s);
}

TEST_F(vgDBitmapFiles, IconsAtCreationGoIntoTheHints) {
    open();
    vgDBitmap* icon = vgDReadBitmapFile(d, "arrow");
    vgDBitmap* mask = vgDReadBitmapFile(d, "arrow");
    struct Case {
        vgDBitmap *icon, *mask;
        Pixmap pixmap;
        bool hasMask;
    } cases[] = {
        {icon, mask, icon->pixmap, true},
        {icon, nullptr, icon->pixmap, false},
        {nullptr, mask, d->defaultIcon, false},
    };
    for (const Case& k : cases) {
        vgDWindow* x = vgDCreateWindow(d, "I", vgDWinNoDecoration, nullptr, nullptr, nullptr,
                                       k.icon, k.mask, nullptr, nullptr);
        XWMHints* h = XGetWMHints(d->dpy, x->xid);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->flags & IconPixmapHint);
        EXPECT_EQ(h->icon_pixmap, k.pixmap);
        EXPECT_EQ((h->flags & IconMaskHint) != 0, k.hasMask);
        if (k.hasMask) {
            EXPECT_EQ(h->icon_mask, mask->pixmap);
        }
        EXPECT_TRUE(h->flags & InputHint);
        XFree(h);
        // Changing the icon keeps the other hints; dropping the mask
        // clears its bit.
        vgDWindowIcon(x, icon, nullptr);
        h = XGetWMHints(d->dpy, x->xid);
        EXPECT_EQ(h->icon_pixmap, icon->pixmap);
        EXPECT_FALSE(h->flags & IconMaskHint);
        EXPECT_TRUE(h->flags & StateHint);
        XFree(h);
        vgDDestroyWindow(x);
    }
    // The display frees the bitmaps still on its list when it is closed.
}

TEST(DriveBitmap, IconHintsSeenByXprop) {
    std::string dir = vgTempDir();
    write(dir + "/arrow.xbm", xbm(16, 16));
    std::string out = vgOnServer({}, "export WDIR=" + dir +
                                         "; coproc $D; echo 'win A 100 100' >&${COPROC[1]}; "
                                         "echo 'icon A arrow' >&${COPROC[1]}; echo sync >&${COPROC[1]}; "
                                         "while read -r l <&${COPROC[0]}; do [ \"$l\" = synced ] && break; done; "
                                         "id=$(xwininfo -root -tree | awk '/\"A\"/ {print $1; exit}'); "
                                         "xprop -id $id WM_HINTS; echo ---; "
                                         "echo 'icon A arrow arrow' >&${COPROC[1]}; echo sync >&${COPROC[1]}; "
                                         "while read -r l <&${COPROC[0]}; do [ \"$l\" = synced ] && break; done; "
                                         "xprop -id $id WM_HINTS; echo quit >&${COPROC[1]}; wait");
    vgRun({"rm", "-rf", dir});
    size_t sep = out.find("---");
    ASSERT_NE(sep, std::string::npos) << out;
    std::string first = out.substr(0, sep), second = out.substr(sep);
    EXPECT_NE(first.find("bitmap id # to use for icon:"), std::string::npos) << out;
    EXPECT_EQ(first.find("bitmap id # of mask for icon:"), std::string::npos) << out;
    EXPECT_NE(second.find("bitmap id # to use for icon:"), std::string::npos) << out;
    EXPECT_NE(second.find("bitmap id # of mask for icon:"), std::string::npos) << out;
}

TEST(DriveBitmap, SaveAndRestoreThroughTheDriver) {
    vgDrive drive;
    drive.send("win A 300 200");
    ASSERT_TRUE(drive.expect("configure A 300 200"));
    std::string id = std::to_string(drive.xid("A"));
    auto at = [&](int x, int y) {   // device coordinates
        return vgRun({vgBin("x11tool"), "pixel", id, std::to_string(x), std::to_string(200 - y - 1)});
    };
    drive.send("color A 4");
    drive.send("fillrect A 10 10 29 29");
    drive.send("save A 5 5 34 34");
    drive.send("color A 2");
    drive.send("fillrect A 0 0 99 99");
    drive.send("sync");
    ASSERT_TRUE(drive.expect("synced"));
    std::string green = at(20, 20);
    drive.send("restore A 105 5 134 34");
    drive.send("sync");
    ASSERT_TRUE(drive.expect("synced"));
    EXPECT_NE(at(115, 15), green);
    EXPECT_EQ(at(106, 6), at(150, 150));      // the saved background around the red
    EXPECT_EQ(at(104, 6), at(150, 150));      // outside the target: untouched
    drive.send("color A 4");
    drive.send("fillrect A 200 150 201 151");
    drive.send("sync");
    ASSERT_TRUE(drive.expect("synced"));
    EXPECT_EQ(at(115, 15), at(200, 150));     // the red came back 100 to the right
    EXPECT_EQ(at(129, 29), at(200, 150));
    EXPECT_EQ(at(130, 29), at(106, 6));
}
