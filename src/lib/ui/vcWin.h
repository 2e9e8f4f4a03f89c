// vcWin.h -- windows: the framework's top-level and pop-up windows, the
// display they live on and the work done before the loop blocks.
//
// vcWinCreateDisplay opens the display with the window layer's ten event
// handlers and its before-blocking hook.  Until windows are built no
// framework window exists: the handlers have nothing to deliver to, the
// window walk visits nothing and the before-blocking queues stay empty.

#pragma once

#include "qxType.h"

struct vcFacility;
struct vcRegion;
struct vcEvent;
struct vgDDisplay;
typedef struct vcWindow vcWindow;

extern qxTypespec vcWindowTS;
#define vcWindowVT (&vcWindowTS)

extern struct vcFacility* vcWinFacV;

// A visitor of vcWinForEachWindow: nonzero goes on, 0 stops the walk.
typedef int (*vcWinVisitProc)(vcWindow* window, void* data);

void vcWinInit();
struct vgDDisplay* vcWinCreateDisplay(int* argc, char** argv);
void vcWinBeforeBlocking(qxWord data);
int vcWinForEachWindow(vcWinVisitProc fn, void* data);
int vcWinDestroy(vcWindow* window, void* data);
struct vcRegion* vcWinOwnerRegion(vcWindow* window);
vcWindow* vcWinLastTopLevel();
void vcWinRunCmdline(vcWindow* window, struct vcEvent* event, const char* line);
struct vgDWindow;
vcWindow* vcWinDwindowToWindow(struct vgDWindow* dwindow);
int vcWinHasFocus(vcWindow* window);
void vcWinQueueResize(vcWindow* window);
void vcWinResize(vcWindow* window, int force);
