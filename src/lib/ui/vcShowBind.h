// vcShowBind.h -- the bindings display: a small region in a window's
// frame that tells which command each mouse button would run at the
// pointer under the modifier keys held now.
//
// Its fields are static-text regions: the modifiers and the commands of
// the left, middle and right buttons.  A field is written only when its
// text changes.  A gesture-start command shows the command of the empty
// stroke instead, a gesture-finish command the command of the stroke
// under way.

#pragma once

#include "qxType.h"

#include <string>

struct vcFacility;
struct vcRegion;
struct vcWindow;
struct vcCmd;

// The record of a bindings display.
typedef struct vcShowBind {
    struct vcRegion* region;    // the display's region
    uint8_t flags;              // 0x80 at creation
    struct vcRegion* table;     // "mouse_keys"
    struct vcRegion* modifiers; // the fields: static-text regions "val"
    struct vcRegion* left;
    struct vcRegion* middle;
    struct vcRegion* right;
    char* shown[4];             // what each field shows now (owned), or null
} vcShowBind;

extern qxTypespec vcShowBindTS;
#define vcShowBindVT (&vcShowBindTS)

extern struct vcFacility* vcShowBindFacV;

void vcShowBindInit();
void vcShowBindUpdate(struct vcRegion* display, struct vcWindow* window, int x, int y);

// The four texts of a display for the pointer at (x, y) of the window
// with the modifiers (1 Shift, 2 Control, 4 Alt) and buttons (1, 2, 4 for
// buttons 1-3 down): the modifier words, then the commands of the left,
// middle and right buttons ("" for none).
void vcShowBind_Texts(struct vcWindow* window, int x, int y, int modifiers, int buttons,
                      std::string texts[4]);

// The gesture-start and gesture-finish commands (null until set).
struct vcCmd* vcShowBind_GestureStart();
struct vcCmd* vcShowBind_GestureFinish();
