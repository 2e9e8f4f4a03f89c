// vipcEvent.h -- event environments, input handlers, watches, timers and
// the catcher of pipe and fatal signals.
//
// The inter-tool layer does not own the program's loop: it watches
// descriptors through four replaceable operations, the event environment.
// Without a display the standalone environment of this module serves them
// (a poll loop that also runs the timers); with one, vipcEventEnvXt hands
// them to the X Toolkit (vipcEvXt.h).

#pragma once

#include "qxlib.h"
#include "vipcErr.h"

#include <sys/time.h>

// Conditions of a watch.
enum { ModeREAD = 0, ModeWRITE = 1, ModeEXCEPT = 2 };

// Every handler takes its data word (0 when the caller gave none).
typedef void (*vipcHndlrProc)(qxWord data);

// A handler: what a watch or a timer calls.
typedef struct vipcHndlr {
    qxWord inputId;             // the watch's input id, 0 until the watch exists
    vipcHndlrProc fn;
    qxWord data;
} vipcHndlr;

// A standalone watch; its input id is the record itself.
typedef struct vipcEvent {
    struct vipcEvent* next;     // links of vipcEventLst, newest first
    struct vipcEvent* prev;
    int fd;
    int cond;                   // ModeREAD, ModeWRITE, ModeEXCEPT
    vipcHndlr* hndlr;
} vipcEvent;

// A timer of the standalone environment.
typedef struct vipcTimer {
    struct vipcTimer* next;     // links of vipcTimerLst, in order of expiry
    struct vipcTimer* prev;
    long sec;                   // expiry, time of day
    long usec;                  // below 1,000,000
    vipcHndlr* hndlr;
} vipcTimer;

// The event environment.
typedef void (*vipcEventLoopProc)();
typedef void (*vipcEventStepProc)(struct timeval* longest);
typedef qxWord (*vipcEventAddProc)(int fd, int cond, vipcHndlrProc fn, qxWord data);
typedef int (*vipcEventDelProc)(qxWord inputId);

extern vipcEventLoopProc vipcEventLoop;
extern vipcEventStepProc vipcEventStep;
extern vipcEventAddProc vipcEventAdd;
extern vipcEventDelProc vipcEventDel;

// One-shot timers of the event environment: the standalone timer list, or
// the X Toolkit's time-outs once it serves the descriptors.  Add gives an id
// (0 on failure) that delete takes back before the timer has run.
typedef qxWord (*vipcEventTimerAddProc)(long ms, vipcHndlrProc fn, qxWord data);
typedef void (*vipcEventTimerDelProc)(qxWord id);
extern vipcEventTimerAddProc vipcEventTimerAdd;
extern vipcEventTimerDelProc vipcEventTimerDel;

extern vipcEvent* vipcEventLst;
extern vipcTimer* vipcTimerLst;

void vipcEventEnvSa();

// The standalone environment.
qxWord vipcEvSaAdd(int fd, int cond, vipcHndlrProc fn, qxWord data);
int vipcEvSaDel(qxWord inputId);
void vipcEvSaLoop();
void vipcEvSaStep(struct timeval* longest);   // NULL: no limit; {0, 0}: poll
qxWord vipcEvSaTimerAdd(long ms, vipcHndlrProc fn, qxWord data);
void vipcEvSaTimerDel(qxWord id);

struct vipcChan;
qxWord vipcEventAddChan(struct vipcChan* chan, int cond, vipcHndlrProc fn, qxWord data);

// Handlers.
vipcHndlr* vipcHndlrCreate(vipcHndlrProc fn, qxWord data);
void vipcHndlrDestroy(vipcHndlr* h);
vipcHndlr* vipcHndlrCopy(vipcHndlr* h);
vipcHndlr* vipcHndlrMalloc();
void vipcHndlrOutput(vipcHndlr* h, vipcOutputProc output, qxWord data);
void vipcHndlrLog(int level, vipcHndlr* h);

// Event records.
vipcEvent* vipcEventCreate(int fd, int cond, vipcHndlrProc fn, qxWord data);
void vipcEventDestroy(vipcEvent* e);
vipcEvent* vipcEventCopy(vipcEvent* e);
vipcEvent* vipcEventMalloc();

// Timers.  A timer whose handler is running is already out of the list;
// deleting it from its own handler is allowed.
vipcTimer* vipcTimerAdd(long sec, long usec, vipcHndlrProc fn, qxWord data);
int vipcTimerDel(vipcTimer* t);
vipcTimer* vipcTimerCreate(long sec, long usec, vipcHndlrProc fn, qxWord data);
void vipcTimerDestroy(vipcTimer* t);
vipcTimer* vipcTimerCopy(vipcTimer* t);
vipcTimer* vipcTimerMalloc();

// Signals.  The catcher only records the signal; the next standalone step
// (or vipcSigServe) logs it and, for a fatal one, ends the process.
int vipcSigSetHandlers();
void vipcSigCatch(int sig);
void vipcSigServe();
const char* vipcSigMessage(int sig);

void vipcRestoreIevent();
void vipcRestoreItimer();
