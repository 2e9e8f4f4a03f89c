// The X Toolkit event environment on a real display: a byte on a watched
// pipe makes vipcEvXtStep return, because the generator sends a client
// message after the handler ran; a handler's failure leaves the step; a
// record that stalls times out through the Toolkit's time-outs.

#include <gtest/gtest.h>

#include "qxEx.h"
#include "vipcErr.h"
#include "vipcChan.h"
#include "vipcEvXt.h"
#include "vipcFifo.h"
#include "vipcFrame.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

Display* displayV;
Window wakeV;
int handled;

// The wake-up: a client message to a window of this client.
void sendWakeUp(XtPointer, int*, XtInputId*) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = wakeV;
    ev.xclient.format = 32;
    XSendEvent(displayV, wakeV, False, 0, &ev);
    XFlush(displayV);
}

void drain(qxWord data) {
    char c;
    EXPECT_EQ(read(int(data), &c, 1), 1);
    handled++;
}

void drainAndFail(qxWord data) {
    drain(data);
    qxExThrow2(qxExFailed, "test", qxErrSevError, "handler failed");
}

struct vipcEvXtDisplay : ::testing::Test {
    XtAppContext context;
    int fds[2];
    void SetUp() override {
        XtToolkitInitialize();
        context = XtCreateApplicationContext();
        int argc = 0;
        displayV = XtOpenDisplay(context, nullptr, "ipctest", "IpcTest", nullptr, 0, &argc,
                                 nullptr);
        ASSERT_NE(displayV, nullptr);
        wakeV = XCreateSimpleWindow(displayV, DefaultRootWindow(displayV), 0, 0, 10, 10, 0, 0,
                                    0);
        vipcEvXtEventGenerator = sendWakeUp;
        vipcEventEnvXt(context);
        handled = 0;
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    }
    void TearDown() override {
        close(fds[0]);
        close(fds[1]);
        vipcEvXtEventGenerator = qxDummyProcAs<vipcEvXtGenProc>();
        XtDestroyApplicationContext(context);
        vipcEventEnvSa();
        vipcErrClear(0);
    }
};

}  // namespace

TEST_F(vipcEvXtDisplay, AByteOnAWatchedPipeEndsTheStep) {
    qxWord id = vipcEventAdd(fds[0], ModeREAD, drain, fds[0]);
    ASSERT_NE(id, 0);
    pid_t child = fork();
    if (child == 0) {
        usleep(100000);
        _exit(write(fds[1], "x", 1) == 1 ? 0 : 1);
    }
    vipcEventStep(nullptr);   // blocks in XtAppNextEvent until the wake-up
    EXPECT_EQ(handled, 1);
    vipcEventDel(id);
}

TEST_F(vipcEvXtDisplay, AHandlerFailureLeavesTheStep) {
    qxWord id = vipcEventAdd(fds[0], ModeREAD, drainAndFail, fds[0]);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    bool caught = false;
    qxExTry(qxExFailed, [] { vipcEventStep(nullptr); }, [&] {
        caught = true;
        qxExDispose();
    });
    EXPECT_TRUE(caught);
    EXPECT_EQ(handled, 1);
    vipcEventDel(id);
}

namespace {

vipcChan* stalledV;
int stalledReadV;

void readStalled(qxWord) {
    static const vipcFrameErrs errs = {1295, 1296};
    char buf[64];
    stalledReadV = vipcFrameGather(stalledV, buf, sizeof buf, &errs);
}

}  // namespace

// Half a record, then nothing: once the time-out has passed, the Toolkit's
// time-out runs the channel's handler, whose read reports the stall.
TEST_F(vipcEvXtDisplay, AStalledRecordTimesOutUnderTheToolkit) {
    int saved = vipcTimeOutHandshakeV;
    vipcTimeOutHandshakeV = 1;
    vipcEndpnt* e = vipcEndpntCreate(EndpntFIFO, ModeSERVER, fds[0], nullptr,
                                     vipcFifoAddrCreate("xt"));
    stalledV = vipcChanCreate(vitcCntxCreate(0, 0, 0, "*", "*", "", 0, 1), e, nullptr);
    stalledReadV = 0;
    ASSERT_EQ(vipcEventAddChan(stalledV, ModeREAD, readStalled, 0) != 0, true);
    ASSERT_EQ(write(fds[1], "\0\0\0\x08" "ab", 6), 6);
    vipcEventStep(nullptr);   // the first piece
    EXPECT_EQ(stalledReadV, vipcFrameMORE);
    while (stalledReadV == vipcFrameMORE) vipcEventStep(nullptr);
    EXPECT_EQ(stalledReadV, vipcFrameLATE);
    vipcEventDel(stalledV->hndlr->inputId);
    e->fd = 0;
    vipcChanDestroy(stalledV);
    vipcTimeOutHandshakeV = saved;
}
