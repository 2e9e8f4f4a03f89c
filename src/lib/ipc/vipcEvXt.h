// vipcEvXt.h -- the X Toolkit event environment: once the display set-up
// hands over its application context, every watched descriptor is an X
// Toolkit input source served by the display's event loop.
//
// No C++ exception crosses the Toolkit's C frames: the input callback keeps
// a failure of its handler (qxExCallbackFromC), and the loop that called
// the Toolkit throws it again once XtAppNextEvent and XtDispatchEvent have
// returned (qxExThrowKept).

#pragma once

#include "vipcEvent.h"

#include <X11/Intrinsic.h>

// Called after every handler run with the wrapper's three arguments, so
// that a wait blocked in XtAppNextEvent returns (the display set-up makes
// it send its wake-up event); qxDummyProc means none.
typedef void (*vipcEvXtGenProc)(XtPointer wrapper, int* source, XtInputId* id);
extern vipcEvXtGenProc vipcEvXtEventGenerator;
extern XtAppContext vipcEvXtAppContextV;

// An X Toolkit watch; its input id is the wrapper itself.
typedef struct vipcEvXtWrapper {
    vipcHndlrProc fn;
    qxWord data;
    XtInputId id;               // the Toolkit's input id
} vipcEvXtWrapper;

void vipcEventEnvXt(XtAppContext context);

qxWord vipcEvXtAdd(int fd, int cond, vipcHndlrProc fn, qxWord data);
int vipcEvXtDel(qxWord inputId);
qxWord vipcEvXtTimerAdd(long ms, vipcHndlrProc fn, qxWord data);
void vipcEvXtTimerDel(qxWord id);
void vipcEvXtLoop();
void vipcEvXtStep(struct timeval* ignored);
void vipcEvXtWrapperFunc(XtPointer wrapper, int* source, XtInputId* id);
