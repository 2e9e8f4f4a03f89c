// vgDTimer.h -- device timers: X Toolkit time-outs with a record of their
// own, so that the display can list and cancel them; every expiry wakes
// the loop so that redrawing queued by the timer's function happens at
// once.

#pragma once

#include "vgDDisplay.h"

typedef void (*vgDTimerProc)(qxWord arg);

// A timer (allocation tag "vgDTimer").
typedef struct vgDTimer {
    vgDDisplay* display;
    vgDTimerProc fn;
    qxWord arg;
    XtIntervalId id;
    unsigned long interval;     // milliseconds; 0 for a one-shot timer
    int refCount;
} vgDTimer;

vgDTimer* vgDTimerRegister(vgDDisplay* d, unsigned long ms, vgDTimerProc fn, qxWord arg,
                           int repeat);
void vgDTimerCancel(vgDTimer* t);

// Cancels every timer of the display (its destruction).
void vgD_TimerCancelAll(vgDDisplay* d);
