// vipcEvXt.cc -- the X Toolkit event environment.

#include "vipcEvXt.h"

#include "qxEx.h"
#include "qxMem.h"

vipcEvXtGenProc vipcEvXtEventGenerator = qxDummyProcAs<vipcEvXtGenProc>();
XtAppContext vipcEvXtAppContextV;

/*
 * vipcEventEnvXt --
 *     Keeps the application context and makes the X Toolkit operations the
 *     event environment.  Watches added before stay in vipcEventLst and are
 *     no longer served.
 */
void vipcEventEnvXt(XtAppContext context) {
    vipcEvXtAppContextV = context;
    vipcEventLoop = vipcEvXtLoop;
    vipcEventStep = vipcEvXtStep;
    vipcEventAdd = vipcEvXtAdd;
    vipcEventDel = vipcEvXtDel;
    vipcEventTimerAdd = vipcEvXtTimerAdd;
    vipcEventTimerDel = vipcEvXtTimerDel;
}

/*
 * vipcEvXtAdd --
 *     Watches fd as an input source of the application context.
 * Results:
 *     The input id (the wrapper), or 0 with error 1074 pending.
 */
qxWord vipcEvXtAdd(int fd, int cond, vipcHndlrProc fn, qxWord data) {
    static const XtInputMask masks[3] = {XtInputReadMask, XtInputWriteMask,
                                         XtInputExceptMask};
    if (fd < 0 || cond < ModeREAD || cond > ModeEXCEPT || fn == nullptr ||
        vipcEvXtAppContextV == nullptr) {
        vipcErrAdd(1074, 0);
        return 0;
    }
    vipcEvXtWrapper* w = static_cast<vipcEvXtWrapper*>(
        qxMemCalloc(1, sizeof(vipcEvXtWrapper), "Ipc Xt Event Wrapper"));
    w->fn = fn;
    w->data = data;
    w->id = XtAppAddInput(vipcEvXtAppContextV, fd, reinterpret_cast<XtPointer>(masks[cond]),
                          vipcEvXtWrapperFunc, w);
    return qxWord(w);
}

int vipcEvXtDel(qxWord inputId) {
    vipcEvXtWrapper* w = reinterpret_cast<vipcEvXtWrapper*>(inputId);
    if (w == nullptr) {
        vipcErrAdd(1076, 0);
        return -1;
    }
    XtRemoveInput(w->id);
    qxMemFree(w);
    return 0;
}

/*
 * vipcEvXtWrapperFunc --
 *     The Toolkit's input callback: calls the handler with its data word,
 *     then the event generator.  A failure of either is kept for the loop.
 */
void vipcEvXtWrapperFunc(XtPointer wrapper, int* source, XtInputId* id) {
    vipcEvXtWrapper* w = static_cast<vipcEvXtWrapper*>(wrapper);
    qxExCallbackFromC([&] { w->fn(w->data); });
    if (!qxIsDummyProc(vipcEvXtEventGenerator)) {
        vipcEvXtGenProc generator = vipcEvXtEventGenerator;
        qxExCallbackFromC([&] { generator(wrapper, source, id); });
    }
}

// An X Toolkit time-out; its id is the record itself.
typedef struct vipcEvXtTimer {
    vipcHndlrProc fn;
    qxWord data;
    XtIntervalId id;
} vipcEvXtTimer;

// The Toolkit's time-out callback: the handler, then the event generator.
static void evXtTimerFunc(XtPointer record, XtIntervalId*) {
    vipcEvXtTimer* t = static_cast<vipcEvXtTimer*>(record);
    vipcHndlrProc fn = t->fn;
    qxWord data = t->data;
    qxMemFree(t);
    qxExCallbackFromC([&] { fn(data); });
    if (!qxIsDummyProc(vipcEvXtEventGenerator)) {
        vipcEvXtGenProc generator = vipcEvXtEventGenerator;
        qxExCallbackFromC([&] { generator(nullptr, nullptr, nullptr); });
    }
}

/*
 * vipcEvXtTimerAdd, vipcEvXtTimerDel --
 *     One-shot timers as time-outs of the application context.
 */
qxWord vipcEvXtTimerAdd(long ms, vipcHndlrProc fn, qxWord data) {
    if (fn == nullptr || vipcEvXtAppContextV == nullptr) return 0;
    vipcEvXtTimer* t = static_cast<vipcEvXtTimer*>(
        qxMemCalloc(1, sizeof(vipcEvXtTimer), "Ipc Xt Timer"));
    t->fn = fn;
    t->data = data;
    t->id = XtAppAddTimeOut(vipcEvXtAppContextV, ms < 0 ? 0 : (unsigned long)ms, evXtTimerFunc, t);
    return qxWord(t);
}

void vipcEvXtTimerDel(qxWord id) {
    vipcEvXtTimer* t = reinterpret_cast<vipcEvXtTimer*>(id);
    if (t == nullptr) return;
    XtRemoveTimeOut(t->id);
    qxMemFree(t);
}

/*
 * vipcEvXtStep --
 *     Waits for and dispatches one X event; a failure kept by a callback
 *     meanwhile is thrown once the Toolkit has returned.
 */
void vipcEvXtStep(struct timeval*) {
    XEvent event;
    XtAppNextEvent(vipcEvXtAppContextV, &event);
    XtDispatchEvent(&event);
    qxExThrowKept();
}

void vipcEvXtLoop() {
    for (;;) vipcEvXtStep(nullptr);
}
