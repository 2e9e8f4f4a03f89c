// vcMac.h -- macro recording and replay: executed commands written as
// Kestrelang script files and replayed.
//
// The module is not built yet: its package exists, the macro state is
// idle (neither recording nor replaying), and a replay fails with a
// Status error that says that replay is not available.

#pragma once

struct vcEvent;

void vcMacInit();
void vcMacIpcRegister();
int vcMacIsRecordingOn();
int vcMacIsReplayingOn();
int vcMacIsSuspended();
void vcMacSuspend();
void vcMacResume();
void vcMacExec(const char* file, struct vcEvent* event);

// A point read from text: two decimal numbers separated by blanks or tabs
// and nothing else.  1 when read (as ints truncated toward zero, or as
// doubles), 0 otherwise; x may then already be set.
int vcMacGetXY(const char* text, int* x, int* y);
int vcMacGetXYDouble(const char* text, double* x, double* y);
