// vgDWindowTest.cc -- device windows in the test's own process: size hints,
// the mapped count through hiding and destruction, dead windows, the
// visibility that makes a window hidden, moves of pop-ups with their owner.

#include <gtest/gtest.h>

#include "vgDDisplay.h"
#include "vgDInput.h"
#include "vgDWindow.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxSym.h"

#include <X11/keysym.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Entries are "<data> input <code>" or "<data> released", where data is the window name that make
// passes as client data.
std::vector<std::string> events;
void onInput(vgDWindow*, int code, int, int, void* data, int) {
    // data is read as a C string, so every window whose input reaches this handler must carry a
    // string as its client data.
    events.push_back(std::string(static_cast<const char*>(data)) + " input " + std::to_string(code));
}
void onConfigure(vgDWindow*, int, int, void*) {}
void onExpose(vgDWindow*, const vgRect*, void*) {}
void onPoint(vgDWindow*, int, int, void*) {}
void onData(vgDWindow*, void*) {}
void onDrop(vgDWindow*, const char*, int, int, void*) {}
void onReleased(vgDWindow*, void* data) {
    events.push_back(std::string(static_cast<const char*>(data)) + " released");
}

struct WindowTest : ::testing::Test {
    vgDDisplay* d = nullptr;
    void SetUp() override {
        // Static so the pointers given to the one-time qx setup stay valid; name is also reused in
        // the per-test argv.
        static int argc = 1;
        static char name[] = "vgDWindowTest";
        static char* argv[] = {name, nullptr};
        static bool started;
        if (!started) {
            qxErrInit(&argc, argv);
            qxExInit(&argc, argv);
            started = true;
        }
        int n = 1;
        char* args[] = {name, nullptr};
        d = vgDCreateDisplay(&n, args, onInput, onConfigure, onExpose, onPoint, onData, onPoint,
                             onData, onDrop, onReleased, onData);
        events.clear();
    }
    // Every test leaves d in place, so TearDown always destroys it.
    void TearDown() override { vgDDestroyDisplay(d); }
    vgDWindow* make(const char* name, int flags = 0, vgDWindow* parent = nullptr,
                    const vgSize* size = nullptr) {
        // The name is passed both as the window name and as client data, so the handlers can
        // report which window they got.
        return vgDCreateWindow(d, name, flags, const_cast<char*>(name), parent, size, nullptr,
                               nullptr, nullptr, nullptr);
    }
    // Serves events until the window table is empty or pred holds.
    template <class P>
    void serveUntil(P pred) {
        XSync(d->dpy, False);
        // At most 200 rounds: it serves events when some are queued and otherwise sleeps 5 ms; on
        // time-out it returns without failing, and the checks that follow catch it.
        for (int i = 0; i < 200 && !pred(); i++) {
            XSync(d->dpy, False);
            if (XPending(d->dpy) > 0) {
                vgDProcessPending(d);
            } else {
                usleep(5000);
            }
        }
    }
};

}  // namespace

TEST_F(WindowTest, SizeHintsFromTheSizeRecord) {
    XSizeHints h;
    // With no size record the hints are 500x500 and only PSize.
    vgD_SizeHints(d, nullptr, &h);
    EXPECT_EQ(h.width, 500);
    EXPECT_EQ(h.height, 500);
    EXPECT_EQ(h.flags, PSize);

    vgSize* s = vgSizeCreate(100, 80, 120, 50, 400, 300);
    vgD_SizeHints(d, s, &h);
    EXPECT_EQ(h.flags, PSize | PMinSize | PMaxSize);
    // The ideal width 100 is below the minimum 120.
    EXPECT_EQ(h.width, 120);    // raised to the minimum
    EXPECT_EQ(h.height, 80);
    EXPECT_EQ(h.max_width, 400);
    EXPECT_EQ(h.max_height, 300);

    // A maximum at or above the screen (less decorations) is no maximum.
    vgSizeSet(s, 100, 80, 10, 10, 100000, 100000);
    vgD_SizeHints(d, s, &h);
    EXPECT_EQ(h.flags & PMaxSize, 0);
    // One side below: both given, the other lowered to the screen.
    vgSizeSet(s, 100, 80, 10, 10, 100000, 300);
    vgD_SizeHints(d, s, &h);
    EXPECT_EQ(h.flags & PMaxSize, PMaxSize);
    // The expected values assume a 1280-wide screen, as the move test assumes a 1024-high one.
    EXPECT_EQ(h.max_width, 1280 - 2 - 2);
    EXPECT_EQ(h.max_height, 300);
    vgSizeFree(s);
}

TEST_F(WindowTest, HideThenDestroyCountsOnceAndDestroyTwiceIsOnce) {
    vgDWindow* a = make("A");
    vgDWindow* b = make("B");
    EXPECT_EQ(d->mappedCount, 2);
    vgDWindowHide(a);
    // A second hide of an already hidden window does not lower the count again.
    vgDWindowHide(a);
    EXPECT_EQ(d->mappedCount, 1);
    vgDDestroyWindow(a);
    // Destroying an already dead window adds no second release.
    vgDDestroyWindow(a);
    EXPECT_TRUE(vgDWindowDead(a));
    serveUntil([&] { return !events.empty(); });
    EXPECT_EQ(events, std::vector<std::string>{"A released"});
    EXPECT_EQ(d->mappedCount, 1);
    vgDDestroyWindow(b);
    serveUntil([&] { return events.size() == 2; });
    EXPECT_EQ(d->mappedCount, 0);
    // The display's window table is empty once both releases have been served.
    EXPECT_EQ(qxSymSize(d->windows), 0u);
}

TEST_F(WindowTest, DeadWindowGetsNoInputButItsDestroyNotifyFreesIt) {
    vgDWindow* a = make("A");
    // Waits until the window is sized before sending the key, so the key arrives after the
    // window's setup events.
    serveUntil([&] { return (a->state & vgDWinSized) != 0; });
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xkey.type = KeyPress;
    e.xkey.window = a->xid;
    e.xkey.keycode = XKeysymToKeycode(d->dpy, XK_a);
    XSendEvent(d->dpy, a->xid, False, KeyPressMask, &e);
    // The key press is still unserved when the window is destroyed; only the release reaches the
    // handlers.
    vgDDestroyWindow(a);
    serveUntil([&] { return !events.empty(); });
    EXPECT_EQ(events, std::vector<std::string>{"A released"});
}

TEST_F(WindowTest, PartlyCoveredWindowIsHidden) {
    vgSize* s = vgSizeCreate(200, 200, 1, 1, 200, 200);
    vgDWindow* a = make("A", 0, nullptr, s);
    serveUntil([&] { return (a->state & vgDWinVisibility) == vgDVisUnobscured; });
    EXPECT_EQ(vgDWindowIsHidden(a), 0);
    int x = 100, y = 100;
    vgDWindow* b = vgDCreateWindow(d, "B", 0, const_cast<char*>("B"), nullptr, s, nullptr,
                                   nullptr, &x, &y);
    // B has A's size and is placed at (100, 100), so it is expected to cover only part of A.
    serveUntil([&] { return (a->state & vgDWinVisibility) == vgDVisPartial; });
    EXPECT_EQ(vgDWindowIsHidden(a), 1);
    (void)b;
    vgSizeFree(s);
}

TEST_F(WindowTest, UndecoratedPopUpFollowsItsOwner) {
    vgSize* s = vgSizeCreate(200, 100, 1, 1, 200, 100);
    vgDWindow* a = make("A", 0, nullptr, s);
    vgDWindow* b = make("B", vgDWinNoDecoration, a, s);
    serveUntil([&] { return (a->state & vgDWinSized) && (b->state & vgDWinSized); });
    int bx = b->x, by = b->y;
    XMoveWindow(d->dpy, a->xid, a->x + 30, a->y + 20);
    // B's recorded position changes only when its move has been served.
    serveUntil([&] { return b->x != bx; });
    EXPECT_EQ(b->x, bx + 30);
    EXPECT_EQ(b->y, by + 20);
    vgSizeFree(s);
}

TEST_F(WindowTest, TranslateRoundTrip) {
    int x = 100, y = 50;
    vgDWindow* a = vgDCreateWindow(d, "A", 0, const_cast<char*>("A"), nullptr, nullptr, nullptr,
                                   nullptr, &x, &y);
    serveUntil([&] { return (a->state & vgDWinSized) != 0; });
    int px = 10, py = 20;
    vgDWindowTranslate(a, nullptr, &px, &py);
    // Device y grows upward, so 20 maps to height - 20 - 1 rows below the top; the inverse call
    // below returns (10, 20).
    EXPECT_EQ(px, a->x + a->border + 10);
    EXPECT_EQ(py, a->y + a->border + a->height - 20 - 1);
    vgDWindowTranslate(nullptr, a, &px, &py);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 20);
}

TEST_F(WindowTest, PlacedAtThePointer) {
    XWarpPointer(d->dpy, None, DefaultRootWindow(d->dpy), 0, 0, 0, 0, 600, 500);
    XSync(d->dpy, False);
    vgSize* s = vgSizeCreate(200, 100, 1, 1, 200, 100);
    // Centred on the pointer.
    vgDWindow* a = make("A", vgDWinAtPointer, nullptr, s);
    // A 200x100 window centred on the pointer at (600, 500) gives 600 - 100 = 500 and 500 - 50 =
    // 450.
    EXPECT_EQ(a->x, 500);
    EXPECT_EQ(a->y, 450);
    // The given point (device coordinates) under the pointer, less the
    // decorations of an unknown window manager (2, 25) that relocates.
    int x = 10, y = 20;
    vgDWindow* b = vgDCreateWindow(d, "B", vgDWinAtPointer, const_cast<char*>("B"), nullptr, s,
                                   nullptr, nullptr, &x, &y);
    // Worked: x = 600 - 10 - 2 = 588, and y = 500 + 20 + 1 - 100 - 25 = 396.
    EXPECT_EQ(b->x, 600 - 10 - 2);
    EXPECT_EQ(b->y, 500 + 20 + 1 - 100 - 25);
    vgSizeFree(s);
}

TEST_F(WindowTest, CursorAndBusy) {
    vgDWindow* a = make("A");
    // vgDCursorSet returns the previous cursor.
    EXPECT_EQ(vgDCursorSet(a, vgDCursorSlash), vgDCursorArrow);
    vgDWindowBusy(a, 1);
    // Busy or not, the call still returns the previous cursor and records the new one in
    // a->cursor.
    EXPECT_EQ(vgDCursorSet(a, vgDCursorHand), vgDCursorSlash);
    EXPECT_EQ(a->cursor, vgDCursorHand);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // One long of the busy property is read; busy mode is expected to have set it to 1.
    ASSERT_EQ(XGetWindowProperty(d->dpy, a->xid, d->atoms[vgDAtomOlWinBusy], 0, 1, False,
                                 AnyPropertyType, &type, &format, &count, &after, &data),
              Success);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<long*>(data), 1);
    XFree(data);
    EXPECT_TRUE(a->state & vgDWinBusy);
}

TEST_F(WindowTest, MoveKeepsTheWindowOnTheScreenAndResetSizeResizes) {
    vgSize* s = vgSizeCreate(200, 100, 1, 1, 2000, 2000);
    vgDWindow* a = make("A", 0, nullptr, s);
    serveUntil([&] { return (a->state & vgDWinSized) != 0; });
    vgDWindowMove(a, -50, 5000);
    // -50 is clamped to 0, and 5000 to 1024 - 25 - 2 - 100 = 897, the lowest place that keeps the
    // window and its decorations on the screen.
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 1024 - 25 - 2 - 100);
    // The move clears vgDWinSized until the server confirms the new geometry.
    EXPECT_FALSE(a->state & vgDWinSized);
    vgSizeSet(s, 250, 150, 1, 1, 2000, 2000);
    vgDWindowResetSize(a, s, 1);
    // The new size shows only after the server's reply has been served.
    serveUntil([&] { return a->width == 250; });
    EXPECT_EQ(a->width, 250);
    EXPECT_EQ(a->height, 150);
    vgSizeFree(s);
}

TEST_F(WindowTest, DecorateTurnsAnUndecoratedWindowIntoADecoratedOne) {
    vgDWindow* owner = make("Owner");
    vgDWindow* a = make("A", vgDWinNoDecoration);
    serveUntil([&] { return (a->state & vgDWinSized) != 0; });
    EXPECT_FALSE(vgDWindowIsDecorated(a));
    vgDWindowDecorate(a, owner);
    EXPECT_TRUE(vgDWindowIsDecorated(a));
    EXPECT_EQ(a->parent, owner);
    XWindowAttributes attrs;
    XGetWindowAttributes(d->dpy, a->xid, &attrs);
    // A decorated window is no longer override-redirect, so the window manager handles it.
    EXPECT_FALSE(attrs.override_redirect);
    // The expected unmap does not iconify it.
    serveUntil([&] { return (a->state & vgDWinSized) != 0; });
    // Decorating unmaps and maps the window again; that unmap must not count as iconifying.
    EXPECT_FALSE(vgDWindowIsIconified(a));
    EXPECT_TRUE(vgDWindowIsMapped(a));
}
