// vcMenu.h -- menus: named, reference-counted grids of entries, each a
// label with an action (a command, a command line run as typed text, or
// a submenu), and the script package "vcMenu" that builds and edits them.
//
// A menu draws nothing: its displays (vcMenuPop.h) show it as a menu bar
// or a pop-up, and the menu caches one hidden pop-up and keeps the one
// pinned up as a window of its own.

#pragma once

#include "qxType.h"
#include "vscmCell.h"

#include <cstdint>

struct vcArray;
struct vcMenuPop;

// Kinds of entries: bits 7-6 of an entry's flags.
enum {
    vcMenuEntryCommand = 0,     // action: a vcCmd holding one reference
    vcMenuEntryString = 1,      // action: an owned command line
    vcMenuEntrySubmenu = 2,     // action: a vcMenu holding one reference
    vcMenuEntryEmpty = 3,       // no action
};

// Bit 5 of an entry's flags: the label is a script value (a procedure of
// no arguments that makes the label region), registered as a root at the
// entry's label word; else the label is an owned string or null.
#define vcMenuLabelIsSexp 0x20

typedef struct vcMenuEntry {
    uint8_t flags;
    qxWord label;
    void* action;
} vcMenuEntry;

typedef struct vcMenu {
    char* name;                 // owned copy
    uint16_t refcount;
    // The default entry (the entry last run or opened from a pop-up of
    // this menu), in grid coordinates; kept as full integers so that any
    // grid size is remembered right.
    int32_t defaultRow;
    int32_t defaultColumn;
    int32_t hasDefault;
    struct vcMenuPop* pinned;   // the display pinned up, or null
    struct vcMenuPop* cached;   // a hidden pop-up kept for reuse, or null
    struct vcArray* entries;    // rows x columns of vcMenuEntry
} vcMenu;

extern qxTypespec vcMenuTS;
#define vcMenuVT (&vcMenuTS)

inline int vcMenuEntryKind(const vcMenuEntry* e) {
    return (e->flags >> 6) & 3;
}

vcMenu* vcMenuAlloc(const char* name, int rows, int columns);
vcMenu* vcMenuCopy(vcMenu* menu);
void vcMenuDestroy(vcMenu* menu);
void vcMenuEntryFree(vcMenuEntry* entry);
void vcMenu_SetEntry(vcMenu* menu, vscmSexp pair, int row, int column);
void vcMenuEntrySet(vcMenu* menu, vscmSexp label, vscmSexp action, vcMenuEntry* entry);
vcMenu* vcMenu_CreateFromList(const char* name, vscmSexp list);

// The grid's size, the cell at (row, column) (null outside the grid).
void vcMenuDimensions(vcMenu* menu, int* rows, int* columns);
vcMenuEntry* vcMenuGetEntry(vcMenu* menu, int row, int column);

// Whether the entry can be chosen now: a command when it is enabled, a
// command line always, a submenu when one of its entries can be, an
// empty entry never.  A submenu already on the way down counts as not
// choosable through that way, so cyclic menus end the walk.
int vcMenuEntryEnabled(vcMenuEntry* entry);

// The label's text: the string of a string label, null otherwise.
const char* vcMenuEntryLabelText(const vcMenuEntry* entry);

void vcMenuInit();
