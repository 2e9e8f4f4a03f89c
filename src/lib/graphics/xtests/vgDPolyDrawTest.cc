// vgDPolyDrawTest.cc -- device polygons drawn on the test's server: one
// request per outline or fill, points unchanged afterwards, pixels at
// computed places, and vertices beyond 16 bits that must not wrap.

#include "vgDWinFixture.h"

#include "vgDDraw.h"
#include "vgDPoly.h"

using vgDPolyDraw = vgDWinFixture;

TEST_F(vgDPolyDraw, FrameAndFillInOneRequestEachAndPointsKept) {
    open();
    vgDColor(c, 0);
    vgDPoly* p = vgDPolyCreate(3);
    vgDPolyPoint(p, 10, 10);
    vgDPolyPoint(p, 60, 10);
    vgDPolyPoint(p, 10, 60);
    // The second of two: the first may also send the graphics context's
    // line settings.
    vgDPolyFrame(c, p);
    vgDFlushDisplay(d);
    unsigned long before = NextRequest(d->dpy);
    vgDPolyFrame(c, p);
    EXPECT_EQ(NextRequest(d->dpy) - before, 1u);
    for (int i = 0; i < 3; i++) {
        static const int xs[] = {10, 60, 10}, ys[] = {10, 10, 60};
        int x = 0, y = 0;
        vgDPolyGetPoint(p, i, &x, &y);
        EXPECT_EQ(x, xs[i]);
        EXPECT_EQ(y, ys[i]);
    }
    // Two lines: the bottom edge and the slant; the left side stays open.
    unsigned long black = vgD_Pixel(d, 0), white = vgD_Pixel(d, 20);
    EXPECT_EQ(at(30, 10), black);
    EXPECT_EQ(at(35, 35), black);
    EXPECT_EQ(at(10, 35), white);
    EXPECT_EQ(at(20, 20), white);

    vgDColor(c, 4);
    vgDPolyFill(c, p);
    before = NextRequest(d->dpy);
    vgDPolyFill(c, p);
    EXPECT_EQ(NextRequest(d->dpy) - before, 1u);
    EXPECT_EQ(at(20, 20), vgD_Pixel(d, 4));
    EXPECT_EQ(at(50, 50), white);
    int x = 0, y = 0;
    vgDPolyGetPoint(p, 2, &x, &y);
    EXPECT_EQ(y, 60);
    vgDPolyDestroy(p);
}

TEST_F(vgDPolyDraw, VerticesBeyondSixteenBitsDoNotWrap) {
    open();
    vgDColor(c, 4);
    unsigned long red = vgD_Pixel(d, 4), white = vgD_Pixel(d, 20);
    // A thin wedge from the left of the window to far right: x 70000
    // would wrap to 4464 (off to the left) in 16 bits.
    vgDPoly* p = vgDPolyCreate(0);
    vgDPolyPoint(p, 20, 40);
    vgDPolyPoint(p, 70000, 40);
    vgDPolyPoint(p, 70000, 60);
    vgDPolyPoint(p, 20, 60);
    vgDPolyFill(c, p);
    EXPECT_EQ(at(30, 50), red);
    EXPECT_EQ(at(190, 50), red);
    EXPECT_EQ(at(10, 50), white);
    EXPECT_EQ(at(100, 70), white);
    // The outline: a line from inside to far below the window.
    vgDPolyReset(p);
    vgDColor(c, 0);
    vgDPolyPoint(p, 150, 90);
    vgDPolyPoint(p, 150, -100000);
    vgDPolyFrame(c, p);
    EXPECT_EQ(at(150, 5), vgD_Pixel(d, 0));
    EXPECT_EQ(at(150, 80), vgD_Pixel(d, 0));
    EXPECT_EQ(at(150, 95), white);
    vgDPolyDestroy(p);
}
