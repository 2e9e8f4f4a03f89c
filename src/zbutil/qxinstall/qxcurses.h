// qxcurses.h -- the terminal interface of the installer: the directory
// prompts, one curses screen per menu, the confirmation, and then the
// whole installation chain run to its end.

#pragma once

#include "qxDlist.h"
#include "qxicf.h"

// Key codes of get_key; any other key is 0 (or the character after an
// escape), the end of input is qxKeyEnd, and a change of the terminal's
// size (the screen is to be drawn again) qxKeyResize.
enum {
    qxKeyUp = 512,
    qxKeyDown = 513,
    qxKeySelect = 514,
    qxKeyAccept = 515,
    qxKeyResize = 516,
    qxKeyEnd = -1
};

extern qxDlistList* Fifo;   // menus still to show

int runCurses();
void doMenu(IcfMenu* menu);
int kc_getstr(char* buffer, int size);
int get_key();
int nothingPicked(IcfMenu* menu);
void clearMenus(IcfMenu* menu);
IcfEntry* getEntry(IcfMenu* menu, int n);
void push(IcfMenu* menu);
IcfMenu* pop();
