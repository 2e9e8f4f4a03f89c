// vgDLoopTest.cc -- the display in the test's own process: failures in
// handlers and the loop's level, waiting for one event type, the pending
// check, timers and the display's destruction.

#include <gtest/gtest.h>

#include "vgDDisplay.h"
#include "vgDInput.h"
#include "vgDTimer.h"
#include "vgDWindow.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "vipcEvent.h"

#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> trace;
bool throwOnExpose;
// Starts false in every test; onExpose clears it before nesting, so only the first exposure in the
// nesting test runs a nested loop.
bool nestOnExpose;                  // the first exposure runs a nested loop
std::vector<int> nestedLevels;      // levels seen by popLoop and after the nested loop
vgDDisplay* timerDisplay;
// Timer callback that records the loop level it runs at and then ends the innermost loop; its
// argument is ignored.
void popLoop(qxWord) {
    nestedLevels.push_back(vgDLoopLevel());
    vgDLoopPop();
}
bool destroyOnExpose;
// Loop level seen by the most recent exposure; the failing-handler test sets it to -1 so a later 1
// proves a new exposure ran.
int levelAtExpose;

void onInput(vgDWindow*, int code, int, int, void*, int) {
    trace.push_back("input " + std::to_string(code));
}
void onConfigure(vgDWindow*, int, int, void*) {}
// Order matters: the level is recorded before the throw, and the throw comes before destroy and
// nesting, so a failing exposure neither destroys the window nor nests.
void onExpose(vgDWindow* w, const vgRect*, void*) {
    trace.push_back("expose");
    levelAtExpose = vgDLoopLevel();
    if (throwOnExpose) {
        throwOnExpose = false;
        qxExThrow2(qxExFailed, "test", qxErrSevError, "expose failed");
    }
    if (destroyOnExpose) vgDDestroyWindow(w);
    if (nestOnExpose) {
        nestOnExpose = false;
        // The timer armed before the inner vgDLoop ends that inner loop at level 2; the one armed
        // after it ends the outer loop, which gives nestedLevels {2, 1, 1}.
        vgDTimerRegister(timerDisplay, 30, popLoop, 0, 0);
        vgDLoop(timerDisplay);
        nestedLevels.push_back(vgDLoopLevel());
        vgDTimerRegister(timerDisplay, 30, popLoop, 0, 0);
    }
}
void onPoint(vgDWindow*, int, int, void*) {}
void onData(vgDWindow*, void*) {}
void onDrop(vgDWindow*, const char*, int, int, void*) {}
void onReleased(vgDWindow*, void*) {
    trace.push_back("released");
}

// Fixture with a fresh display per test using the handlers above; the qx error and exception setup
// runs once per process.
struct DisplayTest : ::testing::Test {
    vgDDisplay* d = nullptr;
    void SetUp() override {
        // The argc and argv are static so they stay valid after SetUp returns; only the first test
        // runs qxErrInit and qxExInit.
        static bool started;
        if (!started) {
            static int argc = 1;
            static char name[] = "vgDLoopTest";
            static char* argv[] = {name, nullptr};
            qxErrInit(&argc, argv);
            qxExInit(&argc, argv);
            started = true;
        }
        int argc = 1;
        char name[] = "vgDLoopTest";
        char* argv[] = {name, nullptr};
        d = vgDCreateDisplay(&argc, argv, onInput, onConfigure, onExpose, onPoint, onData,
                             onPoint, onData, onDrop, onReleased, onData);
        trace.clear();
        // nestOnExpose is not reset here; onExpose clears it on first use.
        throwOnExpose = destroyOnExpose = false;
    }
    void TearDown() override {
        // A test that destroys the display itself sets d to null so it is not destroyed twice.
        if (d != nullptr) vgDDestroyDisplay(d);
    }

    // A synthetic key press of a keysym on window w.
    void sendKey(vgDWindow* w, KeySym sym) {
        XEvent e;
        // The event is zero-filled so every field not set below is 0; callers flush or sync before
        // expecting delivery.
        memset(&e, 0, sizeof e);
        e.xkey.type = KeyPress;
        e.xkey.display = d->dpy;
        e.xkey.window = w->xid;
        e.xkey.root = DefaultRootWindow(d->dpy);
        // The keycode is taken from the keysym, so XLookupKeysym on the received event gives the
        // same keysym back.
        e.xkey.keycode = XKeysymToKeycode(d->dpy, sym);
        e.xkey.same_screen = True;
        XSendEvent(d->dpy, w->xid, False, KeyPressMask, &e);
    }
};

}  // namespace

TEST_F(DisplayTest, FailingHandlerResetsTheLevelAndTheLoopRunsAgainAtLevelOne) {
    vgDWindow* w = vgDCreateWindow(d, "A", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    throwOnExpose = true;
    bool caught = false;
    // The exposure of the new window throws from inside vgDLoop; the catch block checks the text
    // before disposing of the exception.
    qxExTry(qxExFailed, [&] { vgDLoop(d); }, [&] {
        caught = true;
        EXPECT_STREQ(qxExErrV->text, "expose failed");
        qxExDispose();
    });
    EXPECT_TRUE(caught);
    // The exposure ran at level 1, yet after the failure the level is back to 0.
    EXPECT_EQ(vgDLoopLevel(), 0);
    EXPECT_EQ(levelAtExpose, 1);
    // Again: the next exposure destroys the window, which ends the loop.
    destroyOnExpose = true;
    levelAtExpose = -1;
    // With exposures set to True and width and height 0, the server sends a new Expose for the
    // whole window.
    XClearArea(d->dpy, w->xid, 0, 0, 0, 0, True);
    vgDLoop(d);
    EXPECT_EQ(levelAtExpose, 1);
    EXPECT_EQ(trace.back(), "released");
}

TEST_F(DisplayTest, WaitForEventGivesBackKeysTypedMeanwhileInOrder) {
    vgDWindow* w = vgDCreateWindow(d, "A", vgDWinHidden, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    const KeySym keys[] = {XK_a, XK_b, XK_c};
    for (KeySym k : keys) sendKey(w, k);
    XEvent wanted;
    memset(&wanted, 0, sizeof wanted);
    wanted.xselection.type = SelectionNotify;
    wanted.xselection.requestor = w->xid;
    // An empty event mask sends the event to the client that created the window, which is this
    // display's connection.
    XSendEvent(d->dpy, w->xid, False, 0, &wanted);
    XFlush(d->dpy);

    XEvent got;
    ASSERT_EQ(vgDWaitForEvent(d, SelectionNotify, &got), 0);
    EXPECT_EQ(got.type, SelectionNotify);
    std::vector<KeySym> order;
    // Drains what vgDWaitForEvent left queued; only key presses are kept, so other events on the
    // window do not disturb the order check.
    while (XPending(d->dpy) > 0) {
        XEvent e;
        XNextEvent(d->dpy, &e);
        if (e.type == KeyPress) order.push_back(XLookupKeysym(&e.xkey, 0));
    }
    EXPECT_EQ(order, (std::vector<KeySym>{XK_a, XK_b, XK_c}));

    // Nothing of the type: time-out after a second, keys still queued.
    sendKey(w, XK_d);
    XFlush(d->dpy);
    // A result of 2 marks the time-out, and the key press sent before it stays in the queue.
    EXPECT_EQ(vgDWaitForEvent(d, SelectionNotify, &got), 2);
    bool found = false;
    while (XPending(d->dpy) > 0) {
        XEvent e;
        XNextEvent(d->dpy, &e);
        if (e.type == KeyPress && XLookupKeysym(&e.xkey, 0) == XK_d) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(DisplayTest, PendingFindsAQueuedCodeAndMovesItToTheHead) {
    vgDWindow* w = vgDCreateWindow(d, "A", vgDWinHidden, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    sendKey(w, XK_a);
    sendKey(w, XK_b);
    XSync(d->dpy, False);
    uint32_t none[32] = {}, b[32] = {}, negative[32] = {};
    // Each set has 32 words of 32 bits, one bit per code 0 to 255: 'b' is 98, so it sets word 3
    // (98 / 32), bit 2 (98 % 32).
    b['b' / 32] |= 1u << ('b' % 32);
    // An empty set matches neither queued key, so the result is 0.
    EXPECT_EQ(vgDPending(d, nullptr, none, nullptr), 0);
    // Passing the window instead of the display finds 'b' and moves it ahead of 'a', so the next
    // XNextEvent returns 'b'.
    EXPECT_EQ(vgDPending(nullptr, w, nullptr, b), 1);
    XEvent e;
    XNextEvent(d->dpy, &e);
    ASSERT_EQ(e.type, KeyPress);
    EXPECT_EQ(XLookupKeysym(&e.xkey, 0), static_cast<KeySym>(XK_b));
    // A character of byte 0xE9 is code -23: it matches no set.
    negative[0] = 0xffffffffu;
    EXPECT_EQ(vgDPending(d, w, negative, negative), 0);
}

namespace {
vgDTimer* oneShot;
// Starts true, so a false result can only come from the check inside oneShotFn.
bool oneShotListed = true;
int oneShotCalls;
void oneShotFn(qxWord) {
    oneShotCalls++;
    // Nonzero only if the timer is still in the display's list while its function runs.
    oneShotListed = qxDlistSearchFor(timerDisplay->timers, oneShot) != 0;
    vgDTimerCancel(oneShot);   // a fired handle: nothing happens
}
void neverFn(qxWord) {
    ADD_FAILURE() << "a cancelled timer ran";
}
}  // namespace

TEST_F(DisplayTest, OneShotTimerLeavesTheListBeforeItsFunctionRuns) {
    vgDWindow* w = vgDCreateWindow(d, "A", vgDWinHidden, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    (void)w;
    timerDisplay = d;
    // The cancelled timer would fall due first (10 against 20), so if cancelling failed it would
    // run before the loop below ends.
    oneShot = vgDTimerRegister(d, 20, oneShotFn, 0, 0);
    vgDTimer* cancelled = vgDTimerRegister(d, 10, neverFn, 0, 0);
    vgDTimerCancel(cancelled);
    while (oneShotCalls == 0) vgDProcess(d);
    EXPECT_FALSE(oneShotListed);
    // The list is empty: both the cancelled timer and the fired one-shot have left it.
    EXPECT_TRUE(qxDlistEmpty(d->timers));
}

TEST_F(DisplayTest, DestroyingTheDisplayCancelsArmedTimersAndReleasesWindows) {
    vgDCreateWindow(d, "A", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Both timers are far off, so neither can fire before the display is destroyed; they differ
    // only in the last argument.
    vgDTimerRegister(d, 100000, neverFn, 0, 0);
    vgDTimerRegister(d, 100000, neverFn, 0, 1);
    EXPECT_EQ(qxDlistSize(d->timers), 2);
    // Destruction must release window A (one "released" in trace) and run neither timer.
    vgDDestroyDisplay(d);
    d = nullptr;
    EXPECT_EQ(trace, std::vector<std::string>{"released"});
    // The sanitizer's leak check at exit sees whatever was left.
}

namespace {
int pipeReads;
// Consumes one byte per call and counts only successful reads.
void readPipe(qxWord fd) {
    char c;
    if (read(static_cast<int>(fd), &c, 1) == 1) pipeReads++;
}
}  // namespace

TEST_F(DisplayTest, InterToolInputIsServedInTheWaitAndWakesTheLoop) {
    vgDCreateWindow(d, "A", vgDWinHidden, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    // Serves what window creation queued, so the step below has only the pipe to wake it.
    vgDProcessPending(d);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // readPipe is called when fds[0] is readable, with fds[0] as its argument; an id of 0 means
    // registration failed.
    qxWord id = vipcEventAdd(fds[0], ModeREAD, readPipe, fds[0]);
    ASSERT_NE(id, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    alarm(10);   // without the wake-up event the step would wait for ever
    vgDProcess(d);
    alarm(0);
    EXPECT_EQ(pipeReads, 1);
    // The handler is removed before the descriptors are closed.
    vipcEventDel(id);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(DisplayTest, LoopPopEndsTheInnermostLoopAndTheOuterOneGoesOn) {
    vgDCreateWindow(d, "A", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    timerDisplay = d;
    nestOnExpose = true;
    nestedLevels.clear();
    // Returns only after the second popLoop ends the outer loop.
    vgDLoop(d);
    // Popped at level 2; back at level 1 after the inner loop; popped at 1.
    EXPECT_EQ(nestedLevels, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(vgDLoopLevel(), 0);
}

namespace {
void countCall(qxWord counter) {
    // The qxWord carries the address of an int that is cast back and incremented.
    ++*reinterpret_cast<int*>(counter);
}
}  // namespace

TEST_F(DisplayTest, ProcessPendingAllServesEventsAndTimersWithoutBlocking) {
    vgDCreateWindow(d, "A", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    int calls = 0;
    vgDTimerRegister(d, 1, countCall, reinterpret_cast<qxWord>(&calls), 0);
    // Up to 400 rounds with a 5 ms pause each; it stops once both the timer and the window's
    // exposure have been served.
    for (int i = 0; i < 400 && (calls == 0 || trace.empty()); i++) {
        XSync(d->dpy, False);
        vgDProcessPendingAll(d);
        usleep(5000);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(trace, std::vector<std::string>{"expose"});
    vgDProcessPendingAll(d);   // nothing pending: returns at once
}

TEST_F(DisplayTest, KeyboardMapChangesReachTheTranslation) {
    vgDWindow* w = vgDCreateWindow(d, "A", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    while (trace.empty()) vgDProcess(d);   // mapped and exposed
    int minCode, maxCode;
    // maxCode is the highest keycode the server uses.
    XDisplayKeycodes(d->dpy, &minCode, &maxCode);
    KeySym before = XK_q;
    sendKey(w, before);   // loads our map before the change
    XSync(d->dpy, False);
    vgDProcessPending(d);

    // Another client gives the highest keycode the keysym "ssharp" (0xDF).
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    KeySym sym = XK_ssharp;
    // A mapping change by any client makes the server send MappingNotify to every client; the loop
    // below lets this display serve it.
    XChangeKeyboardMapping(other, maxCode, 1, &sym, 1);
    XSync(other, False);
    XCloseDisplay(other);
    for (int i = 0; i < 20; i++) {
        XSync(d->dpy, False);
        vgDProcessPending(d);
    }
    trace.clear();
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xkey.type = KeyPress;
    e.xkey.display = d->dpy;
    e.xkey.window = w->xid;
    // The raw keycode is used instead of sendKey, because the keysym lookup in sendKey would
    // depend on the map being tested.
    e.xkey.keycode = static_cast<unsigned int>(maxCode);
    e.xkey.same_screen = True;
    XSendEvent(d->dpy, w->xid, False, KeyPressMask, &e);
    XSync(d->dpy, False);
    vgDProcessPending(d);
    // 0xDF is 223; as a signed char it is 223 - 256 = -33.
    EXPECT_EQ(trace, std::vector<std::string>{"input -33"});   // byte 0xDF
}
