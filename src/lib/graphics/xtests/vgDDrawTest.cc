// vgDDrawTest.cc -- drawing contexts and the device drawing primitives in
// the test's own process: request counts of the batches (NextRequest
// deltas), the no-change rule of the setters, and pixels read back with
// XGetImage at computed points.

#include <gtest/gtest.h>

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDWindow.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each window expose seen through onExpose is stored here as "x1 y1 x2 y2". SetUp clears it after
// the first expose, so a test sees only the exposes it caused itself.
std::vector<std::string> exposes;

// These are the callbacks handed to vgDCreateDisplay. Every one except onExpose ignores its
// arguments.
void onInput(vgDWindow*, int, int, int, void*, int) {}
void onConfigure(vgDWindow*, int, int, void*) {}
void onExpose(vgDWindow*, const vgRect* r, void*) {
    exposes.push_back(std::to_string(r->x1) + " " + std::to_string(r->y1) + " " +
                      std::to_string(r->x2) + " " + std::to_string(r->y2));
}
void onPoint(vgDWindow*, int, int, void*) {}
void onData(vgDWindow*, void*) {}
void onDrop(vgDWindow*, const char*, int, int, void*) {}

// W and H are the window size asked for in SetUp and the area grab reads back.
constexpr int W = 300, H = 300;

// A display with one mapped, exposed 300x300 window and a context on it.
struct Draw : ::testing::Test {
    // The display, window and context are made again for every test in SetUp and released in
    // TearDown.
    vgDDisplay* d = nullptr;
    vgDWindow* w = nullptr;
    vgDContext* c = nullptr;

    void SetUp() override {
        // qxErrInit and qxExInit run once per process, with argc and argv that live as long as the
        // process. Each test still creates its own display.
        static bool started;
        if (!started) {
            static int argc = 1;
            static char name[] = "vgDDrawTest";
            static char* argv[] = {name, nullptr};
            qxErrInit(&argc, argv);
            qxExInit(&argc, argv);
            started = true;
        }
        int argc = 1;
        char name[] = "vgDDrawTest";
        char* argv[] = {name, nullptr};
        // The callbacks are positional: onPoint and onData fill several slots, and onExpose is the
        // only one with an effect.
        d = vgDCreateDisplay(&argc, argv, onInput, onConfigure, onExpose, onPoint, onData,
                             onPoint, onData, onDrop, onData, onData);
        vgSize* size = vgSizeAlloc();
        size->idealWidth = W;
        size->idealHeight = H;
        // The set mask marks only the ideal width and height as given, so the other fields of the
        // size are not read as requests.
        size->set = vgSizeIdealWidthSet | vgSizeIdealHeightSet;
        w = vgDCreateWindow(d, "A", vgDWinNoDecoration, nullptr, nullptr, size, nullptr, nullptr,
                            nullptr, nullptr);
        vgSizeFree(size);
        XEvent e;
        // Drawing starts only once the window has been exposed. If the wait fails, ASSERT returns
        // from SetUp before c is made, and TearDown checks for that.
        ASSERT_EQ(vgDWaitForEvent(d, Expose, &e), 0);
        vgDProcessPending(d);
        c = vgDCreateContext(w);
        // vgDProcessPending has just delivered the first expose to onExpose, so the list is
        // emptied after it.
        exposes.clear();
    }
    void TearDown() override {
        // The context is destroyed before the display it was drawn on.
        if (c != nullptr) vgDDestroyContext(c);
        vgDDestroyDisplay(d);
    }

    // This is the X pixel value of a colour index on this display, for comparing against values
    // read back with XGetPixel.
    unsigned long pixel(int index) const { return vgD_Pixel(d, index); }
    // NextRequest is Xlib's sequence number for the next request. A difference between two
    // readings counts the requests queued by the client, whether or not they have been flushed.
    unsigned long requests() const { return NextRequest(d->dpy); }

    // The window's pixels after everything is drawn; at(x, y) in device
    // coordinates.
    struct Image {
        XImage* image = nullptr;
        int height = 0;
        // Device y runs upward from the bottom and image rows run downward, so device (x, 0) is
        // image row 299 and device (x, 299) is image row 0.
        unsigned long at(int x, int y) const { return XGetPixel(image, x, height - y - 1); }
        ~Image() {
            if (image != nullptr) XDestroyImage(image);
        }
    };
    // vgDBufferFlush sends vgD's pending lines and points, and XSync waits until the server has
    // drawn them. Without both steps, XGetImage could read the window before the last batch
    // arrives.
    std::unique_ptr<Image> grab() {
        vgDBufferFlush();
        XSync(d->dpy, False);
        auto img = std::make_unique<Image>();
        img->image = XGetImage(d->dpy, w->xid, 0, 0, W, H, AllPlanes, ZPixmap);
        img->height = H;
        return img;
    }
    // Sets the context colour, then fills the rectangle with corners (x1, y1) and (x2, y2)
    // inclusive, in device coordinates.
    void fill(int color, int x1, int y1, int x2, int y2) {
        vgDColor(c, color);
        vgRect r = {x1, y1, x2, y2};
        vgDFillRect(c, &r);
    }
};

}  // namespace

TEST_F(Draw, ABatchIsOneRequestPer1024Lines) {
    unsigned long start = requests();
    // 1023 lines stay in the batch and produce no request. The 1024th line sends all of them as a
    // single request and leaves the batch empty.
    for (int i = 0; i < 1023; i++) vgDLine(c, i % 200, 10, i % 200 + 10, 20);
    EXPECT_EQ(requests() - start, 0u);
    EXPECT_EQ(vgD_PendingLines(), 1023);
    vgDLine(c, 0, 0, 5, 5);
    EXPECT_EQ(requests() - start, 1u);
    EXPECT_EQ(vgD_PendingLines(), 0);
    vgDLine(c, 0, 0, 5, 6);
    EXPECT_EQ(vgD_PendingLines(), 1);
    // The 2048th point overall fills a 1024-point batch and sends it. The total reaches 2 because
    // the single pending line is not sent by points, and 1023 points stay pending.
    for (int i = 0; i < 2047; i++) vgDPoint(c, i % 300, 7);
    EXPECT_EQ(requests() - start, 2u);   // 1024 points
    EXPECT_EQ(vgD_PendingPoints(), 1023);
}

TEST_F(Draw, SettersGivenTheCurrentValueSendNothingAndKeepTheBatch) {
    vgRect whole = {0, 0, W - 1, H - 1}, part = {10, 10, 100, 100};
    struct Setter {
        const char* name;
        std::function<void()> same, change;
        bool changeFlushes;
    } setters[] = {
        {"color", [&] { vgDColor(c, 15); }, [&] { vgDColor(c, 4); }, true},
        {"background", [&] { vgDBackground(c, 0); }, [&] { vgDBackground(c, 3); }, true},
        {"rasterop", [&] { vgDRasterop(c, 0); }, [&] { vgDRasterop(c, 2); }, true},
        {"fill", [&] { vgDFillstyle(c, 1); }, [&] { vgDFillstyle(c, 7); }, false},
        {"line style",
         [&] { vgDLineStyle(c, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr); },
         [&] { vgDLineThickness(c, 3); }, true},
        {"clip", [&] { vgDClip(c, &whole, nullptr); }, [&] { vgDClip(c, &part, nullptr); }, true},
    };
    for (auto& s : setters) {
        SCOPED_TRACE(s.name);
        vgDBufferFlush();
        // Xlib holds GC changes until the next drawing request. Flushing them and syncing here
        // keeps the previous setter's change out of the count that starts below.
        XFlushGC(d->dpy, c->gc);   // the previous change goes out now
        XSync(d->dpy, False);
        vgDLine(c, 20, 20, 50, 60);
        // The count starts after the line is queued, so the flush at the next step adds exactly
        // one request when the setter sent nothing.
        unsigned long start = requests();
        s.same();
        EXPECT_EQ(vgD_PendingLines(), 1);
        vgDBufferFlush();
        EXPECT_EQ(requests() - start, 1u);   // the line alone: no GC change went out
        vgDLine(c, 20, 20, 50, 60);
        s.change();
        // A change sends the pending line first, except for a fill style change, which leaves the
        // line batch in place.
        EXPECT_EQ(vgD_PendingLines(), s.changeFlushes ? 0 : 1);
    }
    // vgDFillstyle returns the previous style. That is 7, from the fill entry, because no later
    // setter touched it. Asking for 16 stores 1, which is the solid style checked elsewhere in
    // this file.
    EXPECT_EQ(vgDFillstyle(c, 16), 7);   // above 15: Solid
    EXPECT_EQ(c->fill, 1);
}

TEST_F(Draw, AnotherContextTakingTheBatchSendsTheFirstOnesLinesFirst) {
    vgDContext* b = vgDCreateContext(w);
    vgDLine(c, 10, 10, 40, 40);
    vgDLine(c, 10, 20, 40, 50);
    unsigned long start = requests();
    // b taking over the line batch sends c's two lines as one request. Only b's line is left
    // pending.
    vgDLine(b, 100, 100, 140, 140);
    EXPECT_EQ(requests() - start, 1u);
    EXPECT_EQ(vgD_PendingLines(), 1);
    // Points are a batch of their own: the line batch stays with b.
    vgDPoint(c, 5, 5);
    EXPECT_EQ(vgD_PendingLines(), 1);
    vgDDestroyContext(b);
    // Destroying b leaves both the line batch and the point batch empty, and c remains at the head
    // of the window's context list.
    EXPECT_EQ(vgD_PendingLines(), 0);
    EXPECT_EQ(vgD_PendingPoints(), 0);
    EXPECT_EQ(w->contexts != nullptr && qxDlistHead(w->contexts) == c, true);
}

// For each fill style index, the table gives the pattern's repeat n and its rows: bit (x % n) of
// row (y % n) set means colour, clear means background. Indices 0 and 1 are never read.
TEST_F(Draw, StipplesFillTheirRows) {
    static const struct {
        int size;
        unsigned char rows[8];
    } rows[16] = {{0, {0}}, {0, {0}},
                  {4, {0x04, 0x08, 0x01, 0x02}}, {8, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
                  {4, {0x08, 0x00, 0x02, 0x00}}, {8, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
                  {4, {0x02, 0x01, 0x08, 0x04}}, {4, {0x0f, 0x0f, 0x00, 0x00}},
                  {4, {0x03, 0x03, 0x03, 0x03}}, {8, {0x20, 0x20, 0x20, 0x20, 0xff, 0x20, 0x20, 0x20}},
                  {4, {0x04, 0x04, 0x0f, 0x04}}, {8, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
                  {4, {0x06, 0x09, 0x09, 0x06}}, {4, {0x0a, 0x05, 0x0a, 0x05}},
                  {4, {0x07, 0x0f, 0x0d, 0x0f}}, {4, {0x00, 0x00, 0x00, 0x01}}};
    // Set pattern bits must read back as pixel(1) and clear bits as pixel(2).
    vgDBackground(c, 2);
    vgDColor(c, 1);
    for (int p = 2; p < 16; p++) {
        vgDFillstyle(c, p);
        // For example, p = 9 gives x0 = 32 and y0 = 48, which is image row 48 counting from the
        // top.
        int x0 = 16 + 16 * (p % 8), y0 = 16 + 32 * (p / 8);   // X origin multiple of 16
        // This converts image rows y0..y0+15 to device y, since device y = H - 1 - row. For y0 =
        // 48 the rectangle covers y 236 to 251.
        vgRect r = {x0, H - 1 - (y0 + 15), x0 + 15, H - 1 - y0};
        vgDFillRect(c, &r);
    }
    auto img = grab();
    for (int p = 2; p < 16; p++) {
        int x0 = 16 + 16 * (p % 8), y0 = 16 + 32 * (p / 8);
        int bad = 0;
        for (int yy = 0; yy < 16; yy++) {
            for (int xx = 0; xx < 16; xx++) {
                int n = rows[p].size;
                bool set = (rows[p].rows[yy % n] >> (xx % n)) & 1;
                // This reads the XImage directly with rows counted from the top, matching y0,
                // rather than going through Image::at.
                unsigned long got = XGetPixel(img->image, x0 + xx, y0 + yy);
                if (got != (set ? pixel(1) : pixel(2))) bad++;
            }
        }
        EXPECT_EQ(bad, 0) << "pattern " << p;
    }
}

TEST_F(Draw, DashListsAlongAHorizontalLine) {
    struct Case {
        int pattern;
        // The dash lengths alternate on and off, starting with on, and the list repeats with a
        // period equal to its sum.
        std::vector<int> dashes;
    } cases[] = {{1, {4, 4}}, {2, {18, 4, 6, 4}}, {3, {18, 2, 4, 2, 4, 2}}, {5, {1, 3}},
                 {6, {23, 4, 1, 4}}};
    int y = 20;
    vgDColor(c, 1);
    for (const Case& k : cases) {
        vgDLinePattern(c, k.pattern);
        vgDLine(c, 10, y, 200, y);
        y += 10;
    }
    auto img = grab();
    y = 20;
    for (const Case& k : cases) {
        int period = 0;
        for (int v : k.dashes) period += v;
        int bad = 0;
        for (int x = 10; x < 200; x++) {
            // Walks the list to find the phase at x. For pattern 2 at x = 35: at = 25, minus 18
            // gives 7 (off), minus 4 gives 3 (on), and 3 < 6 stops the walk, so the pixel is on.
            int at = (x - 10) % period, on = 1;
            for (int v : k.dashes) {
                if (at < v) break;
                at -= v;
                on = !on;
            }
            if ((img->at(x, y) == pixel(1)) != static_cast<bool>(on)) bad++;
        }
        std::string row;
        // The first 50 pixels of the line are printed as # and . on failure, to show the dash
        // pattern actually drawn.
        for (int x = 10; x < 60; x++) row += img->at(x, y) == pixel(1) ? '#' : '.';
        EXPECT_EQ(bad, 0) << "pattern " << k.pattern << " " << row;
        y += 10;
    }
}

TEST_F(Draw, RasterOpsAgainstKnownPixels) {
    // Colour 0 under everything; each op draws colour 4 over colour 12.
    fill(0, 0, 0, W - 1, H - 1);
    // The expected values are computed on the raw pixel values of colours 12 and 4, not on colour
    // indices.
    unsigned long dst = pixel(12), src = pixel(4);
    struct Case {
        int op;
        unsigned long expect;
    } cases[] = {{vgRopReplace, src}, {vgRopOr, dst | src}, {vgRopAnd, dst & src},
                 {vgRopNrep, ~src}, {vgRopNor, ~(dst | src)}, {vgRopNxor, ~(dst ^ src)},
                 {vgRopNand, ~src & dst}};
    int x = 0;
    for (const Case& k : cases) {
        vgDRasterop(c, vgRopReplace);
        // Each case has its own 10-pixel-wide square. The rasterop is Replace for the colour 12
        // base, then the case's op for colour 4.
        fill(12, x, 0, x + 9, 9);
        vgDRasterop(c, k.op);
        fill(4, x, 0, x + 9, 9);
        x += 10;
    }
    // Xor: colour 4 over colour 0 shows 4; twice restores.
    vgDRasterop(c, vgRopXor);
    fill(4, 100, 0, 109, 9);
    fill(4, 110, 0, 119, 9);
    fill(4, 110, 0, 119, 9);
    auto img = grab();
    // Complemented values set bits above the visual depth, so both sides are masked. At depth 24
    // the mask is 0xffffff. Using ~0UL for 32 or more keeps the shift below the width of unsigned
    // long.
    unsigned long mask = d->colors.depth >= 32 ? ~0UL : (1UL << d->colors.depth) - 1;
    x = 0;
    for (const Case& k : cases) {
        EXPECT_EQ(img->at(x + 5, 5), k.expect & mask) << "op " << k.op;
        x += 10;
    }
    // Drawn once with Xor over colour 0, the square shows colour 4. Drawn twice, the square at 110
    // is back to colour 0.
    EXPECT_EQ(img->at(105, 5), pixel(4));
    EXPECT_EQ(img->at(115, 5), pixel(0));
}

TEST_F(Draw, HollowFillIsTheFrameAndInvertTwiceRestores) {
    vgDColor(c, 4);
    vgRect a = {10, 10, 40, 30}, b = {110, 10, 140, 30};
    vgDFrameRect(c, &a);
    vgDFillstyle(c, 0);
    vgDFillRect(c, &b);
    vgDFillstyle(c, 1);
    fill(2, 200, 10, 220, 30);
    vgRect inv = {190, 5, 230, 35};
    vgDInvertRect(c, &inv);
    auto once = grab();
    EXPECT_NE(once->at(210, 20), pixel(2));
    vgDInvertRect(c, &inv);
    auto img = grab();
    int bad = 0;
    for (int y = 5; y <= 35; y++) {
        for (int x = 5; x <= 45; x++) {
            // The framed rectangle a and the hollow-filled rectangle b, 100 pixels to the right,
            // must match pixel for pixel.
            if (img->at(x, y) != img->at(x + 100, y)) bad++;
        }
        for (int x = 185; x <= 235; x++) {
            bool inside = x >= 200 && x <= 220 && y >= 10 && y <= 30;
            // After two inversions, the colour 2 fill is back inside its rectangle, and everywhere
            // else shows pixel(20), the untouched window background.
            if (img->at(x, y) != (inside ? pixel(2) : pixel(20))) bad++;
        }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(img->at(10, 10), pixel(4));
    EXPECT_EQ(img->at(40, 30), pixel(4));
    EXPECT_EQ(img->at(25, 20), pixel(20));
    // Framing and inverting leave the context's rasterop and fill style as they were before.
    EXPECT_EQ(c->rasterop, vgRopReplace);
    EXPECT_EQ(c->fill, vgFillSolid);
}

TEST_F(Draw, EraseUsesTheWindowOrTheBackgroundColourAndRestoresTheContext) {
    fill(4, 0, 0, 99, 99);
    vgRect r = {10, 10, 19, 19};
    // With background 0, the erased square shows the window's own background, which is pixel(20)
    // at (15, 15).
    vgDEraseRect(c, &r);   // background 0: the window's background
    vgDBackground(c, 2);
    vgDRasterop(c, vgRopOr);
    vgDFillstyle(c, 7);
    vgDColor(c, 5);
    vgRect s = {30, 30, 39, 39};
    // With background 2, erasing paints colour 2 even though the rasterop is Or, the fill is 7 and
    // the colour is 5. The context keeps all three afterwards.
    vgDEraseRect(c, &s);
    EXPECT_EQ(c->rasterop, vgRopOr);
    EXPECT_EQ(c->fill, 7);
    EXPECT_EQ(c->color, 5);
    // Outside the clip: no request at all.
    vgRect far = {1000, 1000, 1010, 1010};
    unsigned long start = requests();
    vgDEraseRect(c, &far);
    vgDInvertRect(c, &far);
    // A rectangle wholly outside the clip sends no request for either erase or invert.
    EXPECT_EQ(requests(), start);
    auto img = grab();
    EXPECT_EQ(img->at(15, 15), pixel(20));
    EXPECT_EQ(img->at(35, 35), pixel(2));
    EXPECT_EQ(img->at(50, 50), pixel(4));
}

TEST_F(Draw, ScrollMovesRowsAndErasesTheUncoveredStrip) {
    auto paint = [&] {
        // This paints ten 10-row bands with colours 1 to 10, from the bottom up: rows 0 to 9 get
        // colour 1, rows 10 to 19 get colour 2, and so on.
        for (int row = 0; row < 10; row++) fill(row + 1, 0, row * 10, 99, row * 10 + 9);
    };
    vgRect r = {0, 0, 99, 99};
    vgDClip(c, &r, nullptr);
    paint();
    unsigned long start = requests();
    // A zero offset sends no request.
    vgDScrollRect(c, &r, 0, 0);
    EXPECT_EQ(requests(), start);
    // The bands move up by 10 and the bottom strip is erased. For example, y = 25 now shows colour
    // 2, the band that was at y = 15, and y < 10 shows the background.
    vgDScrollRect(c, &r, 0, 10);
    auto img = grab();
    int bad = 0;
    for (int y = 0; y < 100; y++) {
        unsigned long expect = y < 10 ? pixel(20) : pixel((y - 10) / 10 + 1);
        for (int x = 0; x < 100; x += 7) {
            if (img->at(x, y) != expect) bad++;
        }
    }
    EXPECT_EQ(bad, 0);
    paint();
    // An offset larger than the rectangle leaves nothing to copy, so the whole rectangle is erased
    // to pixel(20).
    vgDScrollRect(c, &r, 0, 200);
    auto all = grab();
    bad = 0;
    for (int y = 0; y < 100; y += 3) {
        for (int x = 0; x < 100; x += 3) {
            if (all->at(x, y) != pixel(20)) bad++;
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(Draw, LargeCirclesPointByPointOtherEllipsesOneArc) {
    XSync(d->dpy, False);
    unsigned long start = requests();
    // With radii 1000 and 1001, the ellipse is drawn as points, sent in several requests.
    vgDFrameEllipse(c, 150, 150, 1000, 1001);
    unsigned long midpoint = requests() - start;
    EXPECT_GE(midpoint, 5u);   // about 5700 points, 1016 a request
    start = requests();
    // With radii 1000 and 1010, the ellipse goes out as a single request.
    vgDFrameEllipse(c, 150, 150, 1000, 1010);
    EXPECT_EQ(requests() - start, 1u);
    // The points of a radius-100 circle of ours, on its axes.
    d->largeEllipse = 50;
    vgDColor(c, 1);
    vgDFrameEllipse(c, 150, 150, 100, 100);
    auto img = grab();
    // With largeEllipse lowered to 50, the radius-100 circle is checked at its axis points 100
    // away from (150, 150), and its centre must stay background.
    EXPECT_EQ(img->at(250, 150), pixel(1));
    EXPECT_EQ(img->at(150, 250), pixel(1));
    EXPECT_EQ(img->at(150, 50), pixel(1));
    EXPECT_EQ(img->at(150, 150), pixel(20));
}

TEST_F(Draw, FarCoordinatesNeverWrap) {
    // A vertical line far past both ends fills exactly the column.
    vgDColor(c, 1);
    // The line runs far past both ends of the window. It must fill all 300 rows of column 5 and
    // nothing to its right.
    vgDLine(c, 5, -100, 5, 5000);
    // A slanted line to a point far outside: the diagonal, no wrapped line.
    vgDLine(c, 10, 10, 40000, 40000);
    // A point at x = 70000 must leave nothing in the window.
    vgDPoint(c, 70000, 5);
    auto img = grab();
    int missing = 0;
    for (int y = 0; y < H; y++) {
        if (img->at(5, y) != pixel(1)) missing++;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(img->at(100, 100), pixel(1));
    EXPECT_EQ(img->at(299, 299), pixel(1));
    int stray = 0;
    for (int y = 0; y < H; y++) {
        for (int x = 6; x < W; x += 1) {
            // Apart from column 5, which is skipped, only the diagonal x == y may differ from the
            // background pixel(20).
            if (x != y && img->at(x, y) != pixel(20)) stray++;
        }
    }
    EXPECT_EQ(stray, 0);
}

TEST_F(Draw, AClipOutsideTheWindowDrawsNothingAndAResizeClipsAgain) {
    vgRect off = {400, 400, 500, 500}, got;
    // The clip lies wholly outside the 300x300 window, so the fill, the line and the ellipse below
    // all draw nothing.
    vgDClip(c, &off, nullptr);
    fill(4, 0, 0, W - 1, H - 1);
    vgDLine(c, 0, 0, 299, 299);
    vgDFillEllipse(c, 150, 150, 50, 50);
    auto img = grab();
    EXPECT_EQ(img->at(150, 150), pixel(20));
    EXPECT_EQ(img->at(10, 10), pixel(20));
    XResizeWindow(d->dpy, w->xid, 200, 120);
    XEvent e;
    ASSERT_EQ(vgDWaitForEvent(d, ConfigureNotify, &e), 0);
    // The ConfigureNotify is put back so that vgDProcessPending handles the resize itself.
    XPutBackEvent(d->dpy, &e);
    vgDProcessPending(d);
    // The third argument receives the clip actually used, cut to the new 200x120 size: (0, 0) to
    // (199, 119).
    vgDClip(c, &off, &got);
    EXPECT_EQ(got.x1, 0);
    EXPECT_EQ(got.y1, 0);
    EXPECT_EQ(got.x2, 199);
    EXPECT_EQ(got.y2, 119);
}

TEST_F(Draw, InvalidationComesBackAsAnExpose) {
    vgRect r = {10, 20, 30, 40};
    vgDInvalidateRect(w, &r);
    XEvent e;
    ASSERT_EQ(vgDWaitForEvent(d, Expose, &e), 0);
    // The Expose is put back so that vgDProcessPending passes it to onExpose with the same corners
    // that were invalidated.
    XPutBackEvent(d->dpy, &e);
    vgDProcessPending(d);
    ASSERT_EQ(exposes.size(), 1u);
    EXPECT_EQ(exposes[0], "10 20 30 40");
}

TEST_F(Draw, LineStyleSetsTheGraphicsContext) {
    struct Case {
        int pattern, cap, join;
        unsigned width;
        int lineStyle, capStyle, joinStyle;
    } cases[] = {
        {3, 3, 2, 4, LineOnOffDash, CapNotLast, JoinBevel},
        {0, 1, 1, 0, LineSolid, CapRound, JoinRound},
        {7, 2, 0, 2, LineOnOffDash, CapProjecting, JoinMiter},
    };
    for (const Case& k : cases) {
        vgDLineStyle(c, k.pattern, k.cap, k.join, k.width, nullptr, nullptr, nullptr, nullptr);
        XGCValues v;
        ASSERT_TRUE(XGetGCValues(d->dpy, c->gc, GCLineStyle | GCCapStyle | GCJoinStyle | GCLineWidth, &v));
        EXPECT_EQ(v.line_style, k.lineStyle) << k.pattern;
        EXPECT_EQ(v.cap_style, k.capStyle) << k.cap;
        EXPECT_EQ(v.join_style, k.joinStyle) << k.join;
        EXPECT_EQ(v.line_width, static_cast<int>(k.width));
    }
    int oldPattern = -1, oldCap = -1, oldJoin = -1;
    unsigned oldWidth = 9;
    // The out pointers receive the values from the last case: pattern 7, cap 2, join 0 and width
    // 2. The style is then reset to all zeros.
    vgDLineStyle(c, 0, 0, 0, 0, &oldPattern, &oldCap, &oldJoin, &oldWidth);
    EXPECT_EQ(oldPattern, 7);
    EXPECT_EQ(oldCap, 2);
    EXPECT_EQ(oldJoin, 0);
    EXPECT_EQ(oldWidth, 2u);
    // Each single setter returns its previous value, which is 0 after the reset.
    EXPECT_EQ(vgDLineCap(c, 1), 0);
    EXPECT_EQ(vgDLineJoin(c, 2), 0);
    EXPECT_EQ(vgDLineThickness(c, 5), 0u);
    EXPECT_EQ(vgDLinePattern(c, 4), 0);
    EXPECT_EQ(c->cap, 1);
    EXPECT_EQ(c->join, 2);
    EXPECT_EQ(c->width, 5u);
}
