// qxstop.h -- the installer's clean ends: the signals that stop it, the
// command it is running, and the temporary files it made.
//
// Control-C, SIGTERM and SIGHUP only note the signal (and end the running
// command's process group at once); the installer looks at the note
// wherever it waits (a key, a command's output) and between its steps, and
// then ends cleanly: the command's group ended, every temporary file
// removed, curses ended, the interruption shown and logged, exit status 1.

#pragma once

#include <csignal>
#include <sys/types.h>

// The signal that asks the installer to stop, or 0.
extern volatile sig_atomic_t qxStopSignalV;
// Set when the terminal changed its size; cleared by whoever redraws.
extern volatile sig_atomic_t qxStopResizedV;

// Ends the terminal interface's curses screen (set by the interface).
typedef void (*qxStopProc)();
extern qxStopProc qxStopCursesEndV;

void qxStopInit();
bool qxStopCatches(int sig);
void qxStopBlock(sigset_t* saved);
void qxStopUnblock(const sigset_t* saved);
void qxStopSetGroup(pid_t group);
void qxStopEndGroup(pid_t group);
void qxStopAddTemp(const char* path);
void qxStopRemoveTemp(const char* path);
void qxStopCheck();
[[noreturn]] void qxStopInterrupted();
