// vgUViewportTest.cc -- viewports on a real server: pixels of user-space
// drawing read back at computed points, the exact records of the metafile
// writer, the reader and the replay.

#include <gtest/gtest.h>

#include "../tests/vgTestUtil.h"
#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgDPoly.h"
#include "vgDWindow.h"
#include "vgUDraw.h"
#include "vgUMeta.h"
#include "vgUText.h"
#include "vgUViewport.h"
#include "vspHeader.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "vsSearch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

void onInput(vgDWindow*, int, int, int, void*, int) {}
void onConfigure(vgDWindow*, int, int, void*) {}
void onExpose(vgDWindow*, const vgRect*, void*) {}
void onPoint(vgDWindow*, int, int, void*) {}
void onData(vgDWindow*, void*) {}
void onDrop(vgDWindow*, const char*, int, int, void*) {}

// Device size in pixels; SetUp maps user 0..2990 onto device 0..299, so a user coordinate of 1500
// lands on pixel 150.
constexpr int W = 300, H = 300;

// Reads the whole file as raw bytes, so metafile text can be compared exactly, line breaks
// included.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines the writer emits first for the header built by header(); its units, width, height and
// scales appear in the second line, so the two must change together.
const char* const headerText =
    "V 11 1\n"
    "U 8 0 0 0 3 8.500000 11.000000 0 1.000000 2.000000\n";

// A 300x300 window with a viewport over it: user units are tenths of a pixel.
struct Viewport : ::testing::Test {
    vgDDisplay* d = nullptr;
    vgDWindow* w = nullptr;
    // Set to null by a test that destroys the viewport itself, so TearDown does not destroy it a
    // second time.
    vgUViewport* v = nullptr;
    // A fresh temporary directory for each test; it holds the metafiles and is removed in
    // TearDown.
    std::string dir;

    void SetUp() override {
        // Error and exception setup, and the directory of the program, are done once per process;
        // later tests reuse them and only make a new display and window.
        static bool started;
        if (!started) {
            static int argc = 1;
            static char name[] = "vgUViewportTest";
            static char* argv[] = {name, nullptr};
            qxErrInit(&argc, argv);
            qxExInit(&argc, argv);
            // The stroke fonts are made beside the test program.
            char path[4096];
            // readlink does not add a terminator and returns -1 on failure; leaving one byte spare
            // and indexing with max(n, 0) covers both cases.
            ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
            path[n > 0 ? n : 0] = '\0';
            vsSetexedir(path);
            started = true;
        }
        int argc = 1;
        char name[] = "vgUViewportTest";
        char* argv[] = {name, nullptr};
        d = vgDCreateDisplay(&argc, argv, onInput, onConfigure, onExpose, onPoint, onData,
                             onPoint, onData, onDrop, onData, onData);
        vgSize* size = vgSizeAlloc();
        size->idealWidth = W;
        size->idealHeight = H;
        size->set = vgSizeIdealWidthSet | vgSizeIdealHeightSet;
        w = vgDCreateWindow(d, "V", vgDWinNoDecoration, nullptr, nullptr, size, nullptr, nullptr,
                            nullptr, nullptr);
        vgSizeFree(size);
        XEvent e;
        // Drawing and reading pixels back need the window shown, so the first Expose is awaited
        // and pending events are handled before the viewport is made.
        ASSERT_EQ(vgDWaitForEvent(d, Expose, &e), 0);
        vgDProcessPending(d);
        // Both rectangles are inclusive: device 0..299 against user 0..2990, ten user units to a
        // pixel.
        vgRect region = {0, 0, W - 1, H - 1}, user = {0, 0, 10 * (W - 1), 10 * (H - 1)};
        v = vgUCreateViewport(w, &region, &user, vgUOneToOne);
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/vgUViewportTest.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (v != nullptr) vgUDestroyViewport(v);
        vgDDestroyDisplay(d);
        // The path comes from mkdtemp, so it contains no quote that could break the shell command.
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // The device pixel value of a colour index, in the form XGetPixel returns it.
    unsigned long pixel(int index) const { return vgD_Pixel(d, index); }

    // The pixel of the window at device (x, y).
    unsigned long at(int x, int y) {
        // Pending vg drawing is flushed and the server synced first; otherwise the image could be
        // read before the drawing arrives.
        vgDBufferFlush();
        XSync(d->dpy, False);
        // Device y grows upward while X image rows grow downward: device y = 0 is X row 299.
        XImage* img = XGetImage(d->dpy, w->xid, x, H - y - 1, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return p;
    }
    // Colour 0 over the window; the colour and fill style are kept.
    void clear() {
        vgRect all = {0, 0, W - 1, H - 1};
        // The setters return the previous value, which is put back afterwards so the caller's
        // colour and fill survive the clear.
        int color = vgDColor(v->context, 0);
        int fill = vgDFillstyle(v->context, vgFillSolid);
        vgDFillRect(v->context, &all);
        vgDColor(v->context, color);
        vgDFillstyle(v->context, fill);
    }
    // Pixels of colour 1 in the square (x1, y1)..(x2, y2).
    int count(int x1, int y1, int x2, int y2) {
        vgDBufferFlush();
        XSync(d->dpy, False);
        // The top of the square is device y2, which is X row H - y2 - 1; the order of rows does
        // not matter to the count.
        XImage* img = XGetImage(d->dpy, w->xid, x1, H - y2 - 1, unsigned(x2 - x1 + 1),
                                unsigned(y2 - y1 + 1), AllPlanes, ZPixmap);
        int n = 0;
        for (int y = 0; y <= y2 - y1; y++) {
            for (int x = 0; x <= x2 - x1; x++) n += XGetPixel(img, x, y) == pixel(1);
        }
        XDestroyImage(img);
        return n;
    }

    vspHeader header(const std::string& name) {
        vspHeader h{};
        // snprintf truncates a path longer than the name field rather than overrunning it.
        snprintf(h.name, sizeof h.name, "%s", name.c_str());
        // The extent and area come back in the metafile as the "Z 0 0 2990 2990" and "Q 1 2 3 4"
        // lines that plot() expects.
        vgSetRect(&h.extent, 0, 0, 2990, 2990);
        vgSetRect(&h.area, 1, 2, 3, 4);
        h.active = &h.area;
        h.units = 3;
        h.width = 8.5;
        h.height = 11;
        h.xScale = 1;
        h.yScale = 2;
        return h;
    }
    // The metafile written while fn draws; the header lines are checked and
    // left out, as are "E" and "X".
    std::string plot(const std::function<void()>& fn) {
        std::string path = dir + "/plot.meta";
        vspHeader h = header(path);
        // Plotting is switched on before the metafile is opened and off after it is closed;
        // drawing done between Init and Term is what gets recorded.
        vgUSetPlottingOn(v);
        EXPECT_EQ(vgUMetafileInit(v, &h), 0);
        fn();
        EXPECT_EQ(vgUMetafileTerm(v), 0);
        vgUSetPlottingOff(v);
        std::string text = readFile(path);
        // After headerText the writer records the file name with its length, then B, the area, the
        // extent and F 0.
        std::string head = std::string(headerText) + "U 2 1 " + std::to_string(path.size()) +
                           " " + path + "\nB\nQ 1 2 3 4\nZ 0 0 2990 2990\nF 0\n";
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(text.size() - 4), "E\nX\n");
        // A file shorter than the expected head and trailer yields an empty body, so the substring
        // below cannot run past the end of the text.
        if (text.size() < head.size() + 4) return "";
        return text.substr(head.size(), text.size() - head.size() - 4);
    }
    std::string writeMeta(const std::string& body) {
        std::string path = dir + "/in.meta";
        // The temporary stream is closed, and so flushed, at the end of the statement, before the
        // path is returned.
        std::ofstream(path) << body;
        return path;
    }
};

}  // namespace

TEST_F(Viewport, FillStylesOfACircle) {
    // A circle of 50 pixels about (150, 150): the square 145..155 lies
    // inside it (filled: all of it, or some of it in a pattern), the rim at
    // (200, 150) is on the outline, which a fill alone does not reach.
    struct Case {
        int fill;
        int inside;     // 0 none, 1 some, 2 all
        bool rim;
    };
    for (Case c : {Case{vgFillHollow, 0, true}, Case{vgFillSolid, 2, false},
                   Case{vgFillDiagdn2, 1, true}}) {
        clear();
        vgUColor(v, 1);
        vgUFillstyle(v, c.fill);
        vgUCircle(v, 1500, 1500, 500);
        SCOPED_TRACE(c.fill);
        int n = count(145, 145, 155, 155);
        // The square 145..155 holds 11 x 11 = 121 pixels: 121 of colour 1 means all of it, 0 none,
        // anything else some.
        EXPECT_EQ(n == 0 ? 0 : n == 121 ? 2 : 1, c.inside) << n;
        // Radius 500 units is 50 pixels, so the outline passes through (150 + 50, 150); (230, 150)
        // lies beyond it.
        EXPECT_EQ(at(200, 150) == pixel(1), c.rim);
        EXPECT_EQ(at(230, 150), pixel(0));
    }
    // A radius of 0 pixels draws nothing.
    clear();
    vgUFillstyle(v, vgFillSolid);
    // A radius of 4 units is 0.4 pixel, which rounds down to nothing.
    vgUCircle(v, 1500, 1500, 4);
    EXPECT_EQ(at(150, 150), pixel(0));
}

TEST_F(Viewport, ArrowHeads) {
    // Point2: head at (200, 150) pointing right; the head's width 100 units
    // (10 pixels), its length 200 (20 pixels).
    vgUArrowSetWidth(v, 100);
    // The arrow runs from pixel 100 to 200 on row 150; with a head 20 pixels long its base is at x
    // = 180, so x = 185 falls in the head, and y = 152 is within the half-width of 5.
    vgUArrowSetLength(v, 200);
    vgUColor(v, 1);
    vgUFillstyle(v, vgFillSolid);
    clear();
    vgUArrow(v, 1000, 1500, 2000, 1500, vgArrowPoint2);
    EXPECT_EQ(at(185, 152), pixel(1));      // inside the head
    EXPECT_EQ(at(115, 152), pixel(0));      // no head at the tail
    EXPECT_EQ(at(150, 150), pixel(1));      // the shaft
    clear();
    vgUArrow(v, 1000, 1500, 2000, 1500, vgArrowPoint1);
    EXPECT_EQ(at(115, 152), pixel(1));
    EXPECT_EQ(at(185, 152), pixel(0));
    clear();
    vgUArrow(v, 1000, 1500, 2000, 1500, vgArrowPoint12);
    EXPECT_EQ(at(115, 152), pixel(1));
    EXPECT_EQ(at(185, 152), pixel(1));
    EXPECT_EQ(at(150, 150), pixel(1));
    EXPECT_EQ(at(104, 150), pixel(1));      // near the tips
    EXPECT_EQ(at(196, 150), pixel(1));
}

TEST_F(Viewport, ScrollUnderARotationDoesNothing) {
    clear();
    vgUColor(v, 1);
    vgUFillstyle(v, vgFillSolid);
    vgRect box = {0, 0, 500, 500};
    // The box covers pixels 0..50, so (25, 25) is inside it.
    vgUBox(v, &box);
    EXPECT_EQ(at(25, 25), pixel(1));
    vgXform* r = vgXformRotate(30);
    vgUPushXform(v, r);
    vgXformFree(r);
    vgRect all = {0, 0, 2990, 2990};
    // A scroll by 1000 units would move the box to pixels 100..150, covering (125, 125); under the
    // rotation nothing moves.
    vgUScrollRect(v, &all, 1000, 1000);
    EXPECT_EQ(at(125, 125), pixel(0));
    vgUPopXform(v);
    // With the rotation popped, the same scroll does move the box onto (125, 125).
    vgUScrollRect(v, &all, 1000, 1000);
    EXPECT_EQ(at(125, 125), pixel(1));
}

TEST_F(Viewport, GridRefusesCloseOrManyRows) {
    // Rows 10 pixels apart (100 units): nothing.  Rows 20 pixels apart:
    // points at the steps.
    clear();
    vgUColor(v, 1);
    // At 100 units a step, rows would be 10 pixels apart, and nothing is drawn; at 200 units, 20
    // pixels apart, a point appears at (100, 100) and none between steps.
    vgUDrawGrid(v, 100, 100, 0, 0, 0, 0);
    EXPECT_EQ(at(100, 100), pixel(0));
    vgUDrawGrid(v, 200, 200, 0, 0, 0, 0);
    EXPECT_EQ(at(100, 100), pixel(1));
    EXPECT_EQ(at(110, 100), pixel(0));
    // 100 rows are refused even when they are far enough apart: a region
    // 2001 pixels high (beyond the window), rows of 30 units are 20 pixels
    // apart; rows of 31 units (97 of them) are drawn.
    vgRect tall = {0, 0, W - 1, 2000}, square = {0, 0, 2990, 2990};
    // 2990 user units over 2001 pixels: 30 units is about 20 pixels, and 2990 / 30 gives 100 rows,
    // while 31 units gives 97.
    vgUReframeViewport(v, &tall, &square);
    clear();
    vgUDrawGrid(v, 300, 30, 0, 0, 0, 0);
    EXPECT_EQ(count(0, 0, W - 1, H - 1), 0);
    vgUDrawGrid(v, 300, 31, 0, 0, 0, 0);
    EXPECT_GT(count(0, 0, W - 1, H - 1), 0);
    // A clip larger than the table never overruns it: a tall user rectangle.
    vgRect region = {0, 0, W - 1, H - 1}, user = {0, 0, 2990, 2990 * 3};
    vgUReframeViewport(v, &region, &user);
    // Nothing is checked here but that the call returns with the clip running past the table of
    // rows.
    vgUDrawGrid(v, 300, 300, 0, 0, 0, 0);
}

TEST_F(Viewport, ClipOutsideTheUserRectangleKeepsTheClip) {
    vgRect outside = {5000, 5000, 6000, 6000}, old{};
    // old receives the clip in force before the call, here the whole user rectangle.
    vgUClip(v, &outside, &old);
    EXPECT_EQ(old.x2, 2990);
    EXPECT_TRUE(v->flags & vgUClipSet);
    EXPECT_EQ(v->clip.x1, 0);
    EXPECT_EQ(v->clip.x2, 2990);
    // Invisible, then visible again.
    vgUSetInvisible(v);
    EXPECT_TRUE(v->flags & vgUInvisible);
    clear();
    vgUColor(v, 1);
    vgUFillstyle(v, vgFillSolid);
    vgRect box = {0, 0, 500, 500};
    vgUBox(v, &box);
    EXPECT_EQ(at(25, 25), pixel(0));
    vgRect all = {0, 0, W - 1, H - 1};
    // Visibility is restored with a device rectangle, after which the same box reaches the window.
    vgUSetVisible(v, &all);
    vgUBox(v, &box);
    EXPECT_EQ(at(25, 25), pixel(1));
}

TEST_F(Viewport, DestroyedViewportThrowsWithItsName) {
    // The copy holds a second reference, so the destroy below leaves the object behind, marked as
    // destroyed, and later calls can report it.
    vgUCopyViewport(v);
    vgUDestroyViewport(v);
    struct Case {
        const char* name;
        std::function<void()> op;
    };
    vgRect r = {0, 0, 1, 1};
    int32_t x = 0, y = 0;
    // The reported name is not always the function called: vgUXformBox reports vgXformBox, and
    // both stroke calls report vgUStkDraw.
    const Case cases[] = {
        {"vgXformBox", [&] { vgUXformBox(v, &r); }},
        {"vgUserToPixelRect", [&] { vgUUserToPixelRect(v, &r); }},
        {"vgUPixelToUser", [&] { vgUPixelToUser(v, &x, &y); }},
        {"vgULine", [&] { vgULine(v, 0, 0, 1, 1); }},
        {"vgUStkDraw", [&] { vgUStkDrawMbb(v, "a", 0, 0, 0); }},
        {"vgUStkDraw", [&] { vgUStkMbb(v, "a", 0, 0, 0, &r); }},
        {"vgUColor", [&] { vgUColor(v, 1); }},
        {"vgUMetafileInit", [&] { vspHeader h = header(dir + "/x"); vgUMetafileInit(v, &h); }},
    };
    for (const Case& c : cases) {
        vgTestFailure f = vgTestFail(c.op);
        EXPECT_EQ(f.tool, "vcore");
        EXPECT_EQ(f.text, std::string("Invalid usage of destroyed viewport in ") + c.name);
    }
    // This accessor returns null on a destroyed viewport instead of throwing.
    EXPECT_EQ(vgUXform(v), nullptr);
    vgUDestroyViewport(v);      // drops the copy's reference
    v = nullptr;
}

TEST_F(Viewport, MetafileHeaderAndTerminator) {
    // Drawing nothing leaves only the header and the "E" and "X" trailer, which plot() strips, so
    // the body is empty.
    EXPECT_EQ(plot([] {}), "");
}

TEST_F(Viewport, AttributeRecordsOnlyOnChange) {
    std::string body = plot([&] {
        vgUColor(v, 3);
        vgUColor(v, 3);
        // Fill 0 is already in force from the header's "F 0", so only the change to 2 is written.
        vgUFillstyle(v, 0);
        vgUFillstyle(v, 2);
        vgUFillstyle(v, 2);
        vgULineStyle(v, 1, 2, 1, 30, nullptr, nullptr, nullptr, nullptr);
        vgULineStyle(v, 1, 2, 1, 30, nullptr, nullptr, nullptr, nullptr);
        // A thickness change writes a whole new "L" record, with 40 as its last field where the
        // style call gave 30.
        vgULineThickness(v, 40);
        vgUStkSize(v, 20, 30);
        vgUStkDraw(v, "ab", 1, 5, 6);
        // The field before the text is its length: 2 for "ab", 3 for "c d", which keeps the space.
        vgUStkDraw(v, "c d", 1, 5, 6);
        vgULine(v, 1, 2, 3, 4);
    });
    EXPECT_EQ(body,
              "C 3\nF 2\nL 1 2 1 30\nL 1 2 1 40\nT 20 30\nt 5 6 0 1 2 ab\nt 5 6 0 1 3 c d\n"
              "l 1 2 3 4\n");
}

TEST_F(Viewport, ColourZeroSuppressesEveryShapeButBoxes) {
    std::string body = plot([&] {
        vgUColor(v, 0);
        vgULine(v, 1, 2, 3, 4);
        vgUCircle(v, 1, 2, 3);
        vgUEllipse(v, 1, 2, 3, 4);
        vgUPoint(v, 1, 2);
        vgUArrow(v, 0, 0, 1000, 0, vgArrowPoint2);
        vgULineD(v, 0.5, 1, 2, 3);
        vgUStkDraw(v, "x", 0, 1, 1);
        int32_t xy[6] = {0, 0, 1, 1, 2, 0};
        vgU_Poly(v, xy, 3);
        vgRect r = {1, 2, 3, 4};
        vgUBox(v, &r);
    });
    // With colour 0 every shape is dropped from the metafile except the box.
    EXPECT_EQ(body, "C 0\nb 1 2 3 4\n");
}

// An arrow's shaft runs from the tail to the head's base; with two heads
// from the head's base to the tail's.
TEST_F(Viewport, ArrowShaftDirection) {
    struct Case {
        int ends;
        bool fromTail;
    } cases[] = {{vgArrowPoint2, true}, {vgArrowPoint12, false}};
    for (const Case& k : cases) {
        std::string body = plot([&] {
            vgUColor(v, 1);
            vgUArrowSetWidth(v, 100);
            vgUArrowSetLength(v, 200);
            vgUArrow(v, 0, 500, 2000, 500, k.ends);
        });
        // The first "l" record after the head's lines is the shaft; sscanf starts just after the
        // newline.
        size_t at = body.find("\nl ");
        ASSERT_NE(at, std::string::npos) << body;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(sscanf(body.c_str() + at + 1, "l %d %d %d %d", &x1, &y1, &x2, &y2), 4) << body;
        if (k.fromTail) {
            EXPECT_EQ(x1, 0) << body;
            EXPECT_LT(x1, x2) << body;
        } else {
            EXPECT_GT(x1, x2) << body;
            EXPECT_GT(x2, 0) << body;
        }
        // Neither end of the shaft reaches the tip at 2000; it stops at the head's base.
        EXPECT_LT(x2 > x1 ? x2 : x1, 2000) << body;
    }
}

TEST_F(Viewport, ShapeRecordsAndPolygonLines) {
    std::string body = plot([&] {
        vgUColor(v, 1);
        vgUCircle(v, 10, 20, 30);
        vgUEllipse(v, 10, 20, 30, 40);
        vgUPoint(v, 7, 8);
        vgULineD(v, 0.5, 1, 2.25, 3);
        int32_t xy[26];
        for (int i = 0; i < 26; i++) xy[i] = i;
        vgU_Poly(v, xy, 13);
        vgArc* a = vgArcCreate(0, 0, 100, 100, 200, 0);
        vgUArc(v, a);
        vgArcFree(a);
    });
    // Polygon records break after six pairs, each number followed by a space; the arc record lists
    // the create's last two arguments first.
    EXPECT_EQ(body,
              "C 1\nc 10 20 30\ne 10 20 30 40\nd 7 8\nl 0.5 1 2.25 3\n"
              "p 13 0 1 2 3 4 5 6 7 8 9 10 11 \n"
              "12 13 14 15 16 17 18 19 20 21 22 23 24 25 \n"
              "a 200 0 100 100 0 0\n");
}

TEST_F(Viewport, DoublePolygonInPiecesOf500) {
    std::string body = plot([&] {
        vgUColor(v, 1);
        vgUPolyDRec* p = vgUPolyCreateD(0);
        // A requested size of 0 gives the default capacity of 20.
        EXPECT_EQ(p->capacity, 20);
        for (int i = 0; i < 1001; i++) vgUPolyPointD(v, p, i, -i);
        vgUPolyD(v, p);
        vgUPolyDestroyD(p);
        // A destroyed record is reused by the next create, even one asking for a different size.
        EXPECT_EQ(vgUPolyCreateD(5), p);    // reused from the free list
        vgUPolyDestroyD(p);
    });
    // Three records: 500, 501 and 2 points, the later ones beginning with
    // the previous record's last point.
    std::istringstream in(body);
    std::string line;
    std::vector<std::string> heads;
    int pairs = 0;
    while (std::getline(in, line)) {
        // Keeps the record letter, the count and the first x, as in "p 500 0".
        if (line[0] == 'p') heads.push_back(line.substr(0, line.find(' ', 2 + line.find(' ', 2))));
        std::istringstream nums(line[0] == 'p' || line[0] == 'C' ? line.substr(2) : line);
        double a;
        int n = 0;
        while (nums >> a) n++;
        pairs += n;
    }
    ASSERT_EQ(heads.size(), 3u);
    // The first record follows "C 1\n" at once: 500 points, 0..499.
    EXPECT_EQ(body.find("p 500 0 0 1 -1 "), body.find("C 1\n") + 4);
    // 1001 points come out as 500 + 501 + 2 = 1003 because each later record repeats the previous
    // last point (499, then 999).
    EXPECT_NE(body.find("p 501 499 -499 500 -500 "), std::string::npos);
    EXPECT_NE(body.find("p 2 999 -999 1000 -1000 \n"), std::string::npos);
}

TEST_F(Viewport, StrokeTextTurnedAboutAbove90Degrees) {
    std::string body = plot([&] {
        vgUColor(v, 1);
        vgUStkAngle(v, 90);
        vgUStkDraw(v, "a", 1, 0, 0);
        vgUStkAngle(v, 120);
        vgUStkDraw(v, "a", 1, 0, 0);
        vgUStkAngle(v, 270);
        vgUStkDraw(v, "a", 1 | 0x40, 0, 0);
    });
    // At 120 degrees the record holds 120 + 180 = 300 and position 9 in place of 1; 90 is written
    // as given, and 270 with bit 0x40 set is kept, with the position written as 65.
    EXPECT_EQ(body, "C 1\nT 10 10\nt 0 0 90 1 1 a\nt 0 0 300 9 1 a\nt 0 0 270 65 1 a\n");
}

TEST_F(Viewport, ReadReplayAndWriteAgain) {
    std::string path = writeMeta(
        "V 11 1\nB\nZ 0 0 2990 2990\nF 0\nC 2\nL 1 0 0 1\nl 1 2 3 4\nc 5 6 7\n"
        "e 1 2 3 4\nd 9 9\nb 0 0 10 10\nW 0 0 1 1\ns 1 2 3 4\n"
        "p 7 0 0 1 1 2 2 3 3 4 4 5 5 \n6 6 \n"
        "a 200 0 100 100 0 0\nf 2\nT 20 30\nt 10 20 0 5 9 two words\nE\nX\n");
    vgUMetafile* m = vgUMetafileRead(path.c_str());
    ASSERT_NE(m, nullptr);
    // The area read comes from the "Z" record of the file.
    EXPECT_EQ(vgUMetafileArea(m)->x2, 2990);
    std::string body = plot([&] { vgUMetafileDisplay(m, v); });
    vgUMetafileDestroy(m);
    // The replay writes no "e", "W" or "s" record, and the B, Z and F 0 of the input appear only
    // as the header that plot() writes itself.
    EXPECT_EQ(body,
              "C 2\nL 1 0 0 1\nl 1 2 3 4\nc 5 6 7\nd 9 9\nb 0 0 10 10\n"
              "p 7 0 0 1 1 2 2 3 3 4 4 5 5 \n6 6 \n"
              "a 200 0 100 100 0 0\nf 2\nT 20 30\nt 10 20 0 5 9 two words\n");
}

TEST_F(Viewport, MalformedMetafiles) {
    struct Case {
        const char* body;
        const char* text;
    };
    const Case cases[] = {
        {"V 11 1\nC 1\n", "Invalid metafile userspace"},
        {"Z 0 0 10\n", "Invalid metafile userspace"},
        {"Z 0 0 10 10\np 2 0.5 1.5 2 3 \n", "Unable to parse metafile"},
        {"Z 0 0 10 10\np 2000000000 1 2\n", "Unable to parse metafile"},
        {"Z 0 0 10 10\np -1\n", "Unable to parse metafile"},
        {"Z 0 0 10 10\nl 1 2 99999999999 4\n", "Unable to parse metafile"},
        {"Z 0 0 10 10\nt 1 2 0 0 50 short\n", "Unable to parse metafile"},
        {"Z 0 0 10 10\nC\n", "Unable to parse metafile"},
    };
    for (const Case& c : cases) {
        std::string path = writeMeta(c.body);
        vgTestFailure f = vgTestFail([&] { vgUMetafileDestroy(vgUMetafileRead(path.c_str())); });
        EXPECT_EQ(f.text, c.text) << c.body;
    }
    // Whole numbers in the double form read.
    std::string path = writeMeta("Z 0 0 10 10\np 2 1 2 3 4 \n");
    vgUMetafile* m = vgUMetafileRead(path.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 1);
    vgUMetafileDestroy(m);
    // A missing file returns null rather than throwing.
    EXPECT_EQ(vgUMetafileRead((dir + "/none").c_str()), nullptr);
}

TEST_F(Viewport, AFullDiskIsNoCleanPlot) {
    // Opening /dev/full succeeds, so Init returns 0; the writes then fail, and Term reports it
    // with 1.
    vspHeader h = header("/dev/full");
    vgUSetPlottingOn(v);
    ASSERT_EQ(vgUMetafileInit(v, &h), 0);
    vgUColor(v, 1);
    for (int i = 0; i < 100; i++) vgULine(v, i, i, i, i);
    EXPECT_EQ(vgUMetafileTerm(v), 1);
    vgUSetPlottingOff(v);
    // A path in a directory that does not exist fails at Init.
    h = header(dir + "/no/such/dir");
    EXPECT_EQ(vgUMetafileInit(v, &h), 1);
}

TEST_F(Viewport, XFontTextCentredWithHalvesTruncated) {
    // The box of the pixels set by text drawn MiddleCenter at a user point
    // equals that of the device text drawn at the point less half the
    // measured width and height.
    auto box = [&]() {
        vgRect b = {W, H, -1, -1};
        for (int y = 100; y < 200; y++) {
            for (int x = 60; x < 240; x++) {
                if (at(x, y) != pixel(1)) continue;
                b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
            }
        }
        return b;
    };
    vgUColor(v, 1);
    clear();
    // Position 5 is MiddleCenter; the point 1500, 1500 is pixel 150, 150.
    vgUDrawText(v, "Mix of Text", 5, 1500, 1500);
    vgRect got = box();
    vgRect ext;
    vgDTextExtents(v->context, "Mix of Text", 150, 150, &ext);
    int w = ext.x2 - ext.x1, h = ext.y2 - ext.y1;
    clear();
    // Integer division truncates each half before it is subtracted, which is what the centred
    // drawing must match.
    vgDDrawText(v->context, "Mix of Text", 150 - w / 2, 150 - h / 2);
    vgRect want = box();
    EXPECT_LE(want.x1, want.x2);
    EXPECT_TRUE(vgEqualRect(&got, &want));
    // The extents count both end pixels.
    vgRect r;
    vgUTextExtents(v, "Mix of Text", 3, 1500, 1500, &r);
    EXPECT_EQ(r.x1, 1500);
    // The user width is ten times the device width, since each pixel is ten units.
    EXPECT_EQ(r.x2 - r.x1, 10 * (ext.x2 - ext.x1));
}

TEST_F(Viewport, FontChoiceWhilePlotting) {
    std::string body = plot([&] {
        vgUColor(v, 1);
        // The font choice is written as "f 4", once, since the repeated choice writes nothing.
        vgUFont(v, 15);     // "largebi"
        vgUFont(v, 15);
        vgUStkSize(v, 30, 40);
        vgUStkDraw(v, "a", 1, 0, 0);
        vgUStkDraw(v, "b", 1, 0, 0);
    });
    EXPECT_EQ(body, "C 1\nf 4\nT 30 40\nt 0 0 0 1 1 a\nt 0 0 0 1 1 b\n");
    int32_t height = 0;
    // Even for an empty string the call returns at least 1 and sets a positive height.
    EXPECT_GE(vgUMatchMbb(v, "", 0, 0, &height), 1);
    EXPECT_GE(height, 1);
}

TEST_F(Viewport, MirroringTransformExchangesLeftAndRight) {
    std::string body = plot([&] {
        vgUColor(v, 1);
        vgXform* mx = vgXformGetXform(vgXOrientMx);
        vgUPushXform(v, mx);
        vgXformFree(mx);
        vgUStkDraw(v, "a", 1, 5, 6);    // UpperLeft -> UpperRight
        vgUStkDraw(v, "a", 9, 5, 6);    // LowerRight -> LowerLeft
        vgUStkDraw(v, "a", 5, 5, 6);    // MiddleCenter stays
        vgUPopXform(v);
    });
    // The mirror negates x, 5 becoming -5, and swaps positions 1 and 7, 9 and 3, while 5 stays.
    EXPECT_EQ(body, "C 1\nT 10 10\nt -5 6 0 7 1 a\nt -5 6 0 3 1 a\nt -5 6 0 5 1 a\n");
}

TEST_F(Viewport, DevicePolygonsThroughTheViewport) {
    // Filled on the window (fill style 1), a "p" record of the user points
    // while plotting, points beyond 16 bits kept whole.
    clear();
    vgUColor(v, 1);
    vgUFillstyle(v, vgFillSolid);
    vgDPoly* p = vgDPolyCreate(0);
    // Corners at user 1000..2000 are pixels 100..200, so (150, 150) is inside and (90, 150)
    // outside.
    for (auto [x, y] : {std::pair{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}) {
        vgUPolyPoint(v, p, x, y);
    }
    vgUPoly(v, p);
    EXPECT_EQ(at(150, 150), pixel(1));
    EXPECT_EQ(at(90, 150), pixel(0));
    vgUPolyReset(v, p);
    EXPECT_EQ(vgDPolySize(p), 0);
    std::string body = plot([&] {
        vgUColor(v, 1);
        vgUPolyPoint(v, p, 5, 6);
        // A coordinate beyond 16 bits goes into the record unchanged, as the expected body shows.
        vgUPolyPoint(v, p, 70000, -70000);
        vgUPolyPoint(v, p, 7, 8);
        vgUPoly(v, p);
    });
    EXPECT_EQ(body, "C 1\np 3 5 6 70000 -70000 7 8 \n");
    vgDPolyDestroy(p);
}
