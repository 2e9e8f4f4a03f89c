// callback.h -- the installer's native functions for its window script,
// registered in the package of the facility "qxinstall".
//
// Menus and entries reach the script as entry_VT and menu_VT values:
// borrowed pointers to the configuration records, which live until the
// program ends; their text is the entry's name and the menu's title.

#pragma once

#include "qxType.h"

#include <cstddef>

struct vcFacility;
struct vcBrastile;
struct vcWindow;

extern qxTypespec entryTS, menuTS;
#define entryVT (&entryTS)
#define menuVT (&menuTS)

// The facility whose package holds the functions and the script.
extern struct vcFacility* qxinstallFacV;

// Registers the 34 functions in the facility's package.
void qx_reg_cbacks(struct vcFacility* facility);

// Calls the script function name of the facility with no argument (ts
// null) or one; 0 when the script does not define it.
int qxinstallCallScript(const char* name, qxTypespec* want, qxTypespec* ts, qxWord* value);

// Shows a text of the installation in the script's transcript
// ("print_to_shell"); the window interface's qxdtiShowV.  A script that
// fails is reported and the text goes to standard output instead.
void qxinstallPrintToShell(const char* text, size_t len);

// Makes the chain run in the window interface once its main window is up:
// commands through the event loop, the install and clear commands
// disabled while it runs, and a quit, close or stopping signal during it
// ending the running command and logging the interruption.
void qxinstallWindowReady(struct vcBrastile* shell, struct vcWindow* main);
