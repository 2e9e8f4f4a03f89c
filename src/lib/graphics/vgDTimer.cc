// vgDTimer.cc -- device timers: X Toolkit time-outs with a record of their
// own on the display's timer list; each expiry wakes the loop.

#include "vgDTimer.h"

#include "qxDlist.h"
#include "qxEx.h"
#include "qxMem.h"

static void timerExpired(XtPointer closure, XtIntervalId* id);

// Takes a timer off its display's list and frees it.
static void timerFree(vgDTimer* t) {
    qxDlistDelElement(t->display->timers, t);
    qxMemFree(t);
}

/*
 * vgDTimerRegister --
 *     Arms a timer that calls fn(arg) after ms milliseconds, once or,
 *     with repeat, every ms milliseconds until cancelled.
 * Results:
 *     The timer, at the head of the display's timer list.
 */
vgDTimer* vgDTimerRegister(vgDDisplay* d,      // display
                           unsigned long ms,   // interval in milliseconds
                           vgDTimerProc fn,    // function
                           qxWord arg,         // its argument
                           int repeat)         // nonzero: repeating
{
    auto* t = static_cast<vgDTimer*>(qxMemMalloc(sizeof(vgDTimer), "vgDTimer"));
    t->display = d;
    t->fn = fn;
    t->arg = arg;
    t->interval = repeat ? ms : 0;
    t->refCount = 1;
    t->id = XtAppAddTimeOut(d->app, ms, timerExpired, t);
    qxDlistAddHead(d->timers, t);
    return t;
}

/*
 * vgDTimerCancel --
 *     Stops a timer and drops its reference.  A handle that is not on the
 *     timer list (a one-shot timer that has fired) is left alone.
 */
void vgDTimerCancel(vgDTimer* t)   // timer
{
    vgDDisplay* d = vgDCurrentDisplay();
    if (t == nullptr || d == nullptr || !qxDlistSearchFor(d->timers, t)) return;
    XtRemoveTimeOut(t->id);
    if (--t->refCount <= 0) timerFree(t);
}

/*
 * timerExpired --
 *     The toolkit's callback: re-arms a repeating timer or frees a one-shot
 *     one, then calls the function and wakes the loop.  A failure of the
 *     function is kept for the loop to throw again.
 */
static void timerExpired(XtPointer closure, XtIntervalId*) {
    auto* t = static_cast<vgDTimer*>(closure);
    vgDTimerProc fn = t->fn;
    qxWord arg = t->arg;
    if (t->interval != 0) {
        t->id = XtAppAddTimeOut(t->display->app, t->interval, timerExpired, t);
    } else if (--t->refCount <= 0) {
        timerFree(t);
    }
    qxExCallbackFromC([&] { fn(arg); });
    vgD_GenDummyEvent();
}

/*
 * vgD_TimerCancelAll --
 *     Cancels every timer of a display.
 */
void vgD_TimerCancelAll(vgDDisplay* d)   // display being destroyed
{
    for (void* e = qxDlistRemHead(d->timers); e != nullptr; e = qxDlistRemHead(d->timers)) {
        auto* t = static_cast<vgDTimer*>(e);
        XtRemoveTimeOut(t->id);
        qxMemFree(t);
    }
}
