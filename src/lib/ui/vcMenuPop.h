// vcMenuPop.h -- displays of menus: menu bars placed inside another
// region and pop-up menus in pop-up windows of their own, kept current
// with the commands' enabled state, opened, closed into the menu's
// cache, pinned up; moving through their entries with keys and the
// pointer and running them.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcWindow;
struct vcEvent;
struct vcMenu;

// Orientation of a display (vcMenuDirectionVT).
enum { vcMenuHorizontal = 0, vcMenuVertical = 1 };

typedef struct vcMenuPop {
    int32_t row, column;            // requested current entry (-1 none)
    int32_t shownRow, shownColumn;  // the highlighted entry (-1 none)
    int32_t rows, columns;          // display rows and entry columns
    int32_t pinned;                 // pinned up as a window of its own
    int32_t grabbed;                // holds the input grab and the hand cursor
    int32_t transposed;             // display (r, c) is menu (c, r): menu bars
    int32_t showKeys, showHelp, warpToDefault;   // preferences at build time
    int32_t direction;              // vcMenuHorizontal, vcMenuVertical
    struct vcRegion* region;        // the display's region (borrowed)
    struct vcRegion* table;         // the table of entry cells
    struct vcRegion* child;         // the table (bar) or its border (pop-up)
    struct vcMenuPop* parent;       // the display this pop-up was opened from
    struct vcMenuPop* openChild;    // the submenu pop-up open from this one
    struct vcWindow* window;        // the pop-up window; null for a menu bar
    struct vcMenu* menu;            // one reference
    struct vcEvent* event;          // copy of the opening event, null when closed
    int32_t buttonState;            // root of a chain: 0 none seen, 1 down, 2 released
    int32_t savedCursor;            // the window cursor to restore
} vcMenuPop;

extern qxTypespec vcMenuPopTS, vcMenuDirectionTS;
#define vcMenuPopVT (&vcMenuPopTS)
#define vcMenuDirectionVT (&vcMenuDirectionTS)

extern struct vcFacility* vcMenuPopFacV;

void vcMenuPopInit();

vcMenuPop* vcMenuPop_BuildDisplay(struct vcMenu* menu, int direction, struct vcRegion* region);
struct vcRegion* vcMenuCreateDisplay(struct vcMenu* menu);
// Re-evaluates the enabled state of the display's entries (1341 for a
// region that is no display).
void vcMenuPopUpdate(struct vcRegion* region);
vcMenuPop* vcMenuPop_Open(vcMenuPop* parent, struct vcWindow* owner, struct vcMenu* menu,
                          struct vcEvent* event, int code);
void vcMenuPop_Close(vcMenuPop* display);
void vcMenuPop_CloseChain(vcMenuPop* display);
void vcMenuPop_Destroy(vcMenuPop* display);

// Navigation and execution.
void vcMenuPop_SetCurrent(vcMenuPop* display, int row, int column);
void vcMenuPop_Move(vcMenuPop* display, int dc, int dr, struct vcEvent* event);
void vcMenuPop_Execute(vcMenuPop* display, struct vcEvent* event);
int vcMenuPop_PointerZone(vcMenuPop* display, struct vcEvent* event);
void vcMenuPop_SwitchBarMenu(vcMenuPop* display, int step);
void vcMenuPop_TrackPointer(vcMenuPop* display, struct vcEvent* event);
void vcMenuPop_RememberDefault(vcMenuPop* display);
void vcMenuPop_OpenSubmenuAt(vcMenuPop* display, int row, int column, struct vcEvent* event);
void vcMenuPop_OpenSubmenuUnderPointer(vcMenuPop* display, struct vcEvent* event);
void vcMenuPop_OpenCurrentSubmenu(vcMenuPop* display, struct vcEvent* event);
void vcMenuPop_PassToParent(vcMenuPop* display, struct vcEvent* event);
void vcMenuPop_TrackButton(vcMenuPop* display, struct vcEvent* event);
void vcMenuPop_Status(vcMenuPop* display, const char* text);
void vcMenuPop_ShowEntryHelp(vcMenuPop* display);
