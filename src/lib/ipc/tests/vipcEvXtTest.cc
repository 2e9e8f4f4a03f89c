// The X Toolkit event environment without a display: input sources by
// condition, one generator call per handler run, a handler's failure kept
// across the Toolkit and thrown again.

#include <gtest/gtest.h>

#include "qxEx.h"
#include "vipcErr.h"
#include "vipcEvXt.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

int handled, generated;
qxWord lastData;

void count(qxWord data) {
    handled++;
    lastData = data;
}

void fail(qxWord) {
    handled++;
    qxExThrow2(qxExFailed, "test", qxErrSevError, "handler failed");
}

void generator(XtPointer, int*, XtInputId*) {
    generated++;
}

struct vipcEvXtTest : ::testing::Test {
    XtAppContext context;
    int fds[2];
    void SetUp() override {
        XtToolkitInitialize();
        context = XtCreateApplicationContext();
        vipcEventEnvXt(context);
        vipcEvXtEventGenerator = generator;
        handled = generated = 0;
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
    void serve() { XtAppProcessEvent(context, XtIMAlternateInput); }
};

}  // namespace

TEST_F(vipcEvXtTest, ConditionsAndOneGeneratorCallPerRun) {
    qxWord r = vipcEventAdd(fds[0], ModeREAD, count, 7);
    ASSERT_NE(r, 0);
    EXPECT_EQ(vipcEventAdd, vipcEvXtAdd);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    serve();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(lastData, 7);
    EXPECT_EQ(vipcEventDel(r), 0);
    // A write watch on the pipe's other end: writable at once.
    qxWord w = vipcEventAdd(fds[1], ModeWRITE, count, 9);
    serve();
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(generated, 2);
    EXPECT_EQ(lastData, 9);
    vipcEventDel(w);
    EXPECT_EQ(vipcEventDel(0), -1);
    EXPECT_EQ(vipcErrV->number, 1076);
    EXPECT_EQ(vipcEventAdd(fds[0], 5, count, 0), 0);
    EXPECT_EQ(vipcErrV->number, 1074);
}

TEST_F(vipcEvXtTest, NoGeneratorMeansNone) {
    vipcEvXtEventGenerator = qxDummyProcAs<vipcEvXtGenProc>();
    qxWord r = vipcEventAdd(fds[0], ModeREAD, count, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    serve();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(generated, 0);
    vipcEventDel(r);
}

TEST_F(vipcEvXtTest, HandlerFailureKeptAndThrownAfterTheToolkit) {
    qxWord r = vipcEventAdd(fds[0], ModeREAD, fail, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    serve();   // the failure does not unwind through the Toolkit
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(generated, 1);   // the wait still gets its wake-up
    ASSERT_TRUE(qxExHasKept());
    std::string text;
    qxExTry(qxExFailed, [] { qxExThrowKept(); }, [&] {
        text = qxExErrV->text;
        qxExDispose();
    });
    EXPECT_EQ(text, "handler failed");
    EXPECT_FALSE(qxExHasKept());
    vipcEventDel(r);
}
