// vspStatus.h -- the status window of plot set-up: the one window whose
// status line shows plot messages, and whose region plot information is
// asked of.

#pragma once

#include "qxlib.h"

struct vcWindow;

void vspSetKludgeWindow(struct vcWindow* window);
struct vcWindow* vspGetKludgeWindow();
// The output function of plot messages (a qxMsgCopyProc): the status line
// of the status window, else (also for a window without a status line)
// standard error.  Answers 0.
int vsp_print_status(qxWord ignored, const char* text);
