// qxxrunDisplayTest.cc -- an X test group runs on a server of its own, with
// the screen qxxrun promises.

// GoogleTest before Xlib: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>

TEST(QxXrun, DisplayOfItsOwn) {
    const char* name = getenv("DISPLAY");
    ASSERT_NE(name, nullptr);
    Display* dpy = XOpenDisplay(name);
    ASSERT_NE(dpy, nullptr) << "cannot open " << name;
    EXPECT_EQ(DisplayWidth(dpy, DefaultScreen(dpy)), 1280);
    EXPECT_EQ(DisplayHeight(dpy, DefaultScreen(dpy)), 1024);
    EXPECT_EQ(DefaultDepth(dpy, DefaultScreen(dpy)), 24);
    XCloseDisplay(dpy);
}
