// vcMac.h -- macro recording and replay: executed commands written as
// Kestrelang script files and replayed.
//
// While a recording is on, every command that has a name, run for an
// event in a region whose "macro_on" is set, becomes one line of the
// macro file: a call of vcMac.pa, vcMac.ua, vcMac.pr or vcMac.ur (by the
// coordinate mode) with the place, the command line, the point, the key,
// the event's text and the window.  The command runner calls vcMacRecord
// before it invokes a command and vcMacAfterRecord after it, which numbers
// the windows the command made (vcMac.Win2, vcMac.Win3, ...).  Alert boxes
// are never numbered.
//
// vcMacExec replays a macro file statement by statement: it returns to the
// event loop whenever a statement made windows that are not drawn yet (the
// replay goes on at their first drawing, so later lines find them as
// vcMac.Win2, ...) or a parameter dialog suspended it (vcMacResume goes
// on).  Every failure resets the macro state.

#pragma once

#include "qxType.h"

struct vcCmd;
struct vcEvent;
struct vcSys;
struct vcWindow;

extern qxTypespec vcMacUserPhysTS, vcMacAbsRelTS;
#define vcMacUserPhysVT (&vcMacUserPhysTS)   // "User" 0, "Physical" 1
#define vcMacAbsRelVT (&vcMacAbsRelTS)       // "Absolute" 0, "Relative" 1

void vcMacInit();
void vcMacIpcRegister();
int vcMacIsRecordingOn();
int vcMacIsReplayingOn();
int vcMacIsSuspended();
void vcMacSuspend();
void vcMacResume();
void vcMacExec(const char* file, struct vcEvent* event);

// Recording.
void vcMacStart(const char* file, struct vcEvent* event, int units, int origin);
void vcMacRecord(struct vcCmd* cmd, const qxWord* args, int n, struct vcEvent* event,
                 qxTypespec* ts, qxWord* data);
void vcMacAfterRecord();
void vcMacClose(struct vcWindow* window);
int vcMacChangeUnits(int units);
int vcMacChangeOrigin(int origin);
int vcMacMode();
void vcMacInsertLine(const char* function, const char* facility, const char* region,
                     const char* command, const char* coordinates, int key, const char* text,
                     const char* window);
void vcMacInsertComment(const char* text);

// Replay.
void vcMacStopExec();
void vcMacCallOnExit(void (*fn)(qxWord, qxWord, qxWord, qxWord), qxWord data, int isScript);
void vcMacSetVersion(double version);
void vcMacSubprocessHold(struct vcSys* sys, int tool);

// A point read from text: two decimal numbers separated by blanks or tabs
// and nothing else.  1 when read (as ints truncated toward zero, or as
// doubles), 0 otherwise; x may then already be set.
int vcMacGetXY(const char* text, int* x, int* y);
int vcMacGetXYDouble(const char* text, double* x, double* y);
