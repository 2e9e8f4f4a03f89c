// A child on a terminal under the X Toolkit environment: its output and
// its end arrive through Toolkit input sources, each followed by the
// wake-up that makes the step return.

#include <gtest/gtest.h>

#include "vipcErr.h"
#include "vipcEvXt.h"
#include "vipcSubp.h"

#include <X11/Xlib.h>
#include <chrono>
#include <string>

namespace {

Display* dpyV;
Window wakeV;
std::string outV;
int exitsV, codeV = -1;

void wake(XtPointer, int*, XtInputId*) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = wakeV;
    ev.xclient.format = 32;
    XSendEvent(dpyV, wakeV, False, 0, &ev);
    XFlush(dpyV);
}

void onOut(int, char*, const char* text, qxWord) {
    outV += text;
}

void onExit(vipcSubp* s, int, char*, int, int code, qxWord) {
    exitsV++;
    codeV = code;
    vipcSubpDestroy(s);
}

}  // namespace

TEST(vipcSubpXt, ChildOnATerminalUnderTheToolkit) {
    XtToolkitInitialize();
    XtAppContext context = XtCreateApplicationContext();
    int argc = 0;
    dpyV = XtOpenDisplay(context, nullptr, "ipctest", "IpcTest", nullptr, 0, &argc, nullptr);
    ASSERT_NE(dpyV, nullptr);
    wakeV = XCreateSimpleWindow(dpyV, DefaultRootWindow(dpyV), 0, 0, 10, 10, 0, 0, 0);
    vipcEvXtEventGenerator = wake;
    vipcEventEnvXt(context);

    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("echo hi; exit 4"), nullptr};
    ASSERT_NE(vipcExecv("/bin/sh", argv, 0, FlgSTDIO, onExit, 0, onOut, 0, nullptr, 0),
              nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (exitsV == 0 && std::chrono::steady_clock::now() < end) vipcEventStep(nullptr);
    EXPECT_EQ(exitsV, 1);
    EXPECT_EQ(codeV, 4);
    EXPECT_EQ(outV, "hi\r\n");
    EXPECT_EQ(vipcSubpSelfPipe(), -1);   // idle again, its watch removed

    vipcEvXtEventGenerator = qxDummyProcAs<vipcEvXtGenProc>();
    XtDestroyApplicationContext(context);
    vipcEventEnvSa();
}
