// vcButnRow.h -- button rows: the row of push buttons at the foot of a
// dialog or alert box.
//
// A row is one region holding a one-row table ("button_row_table") of text
// buttons (a label in a border in a push button, all three of the button's
// name).  The buttons stay out of the window's focus cycle; the row takes
// the keys instead and moves a current index between them.  The button at
// the current index wears the default-button ring and is what the
// window's default action (Return) activates; when the row loses the focus
// the current index goes back to the default index.  The facility's
// script file "vcButnRow.ks" binds Right and Left to "NextControl" and
// "PrevControl", space and Return to "fire".

#pragma once

#include "vcButton.h"

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;

// Bits of the flags byte.
enum : uint8_t {
    vcButnRowPending = 0x80     // the window's default action still to be pointed
};

// A button row (allocation tag "vcButnRow").
typedef struct vcButnRow {
    struct vcRegion* region;    // its own region (borrowed)
    struct vcRegion* table;     // "button_row_table", a child of the region
    int16_t count;
    int16_t current;            // the button with the focus mark and the ring
    int16_t dflt;               // where current returns when the focus goes
    uint8_t flags;
} vcButnRow;

extern qxTypespec vcButnRowTS;
#define vcButnRowVT (&vcButnRowTS)

extern struct vcFacility* vcButnRowFacV;

// The buttons follow prefs as groups of four words: button name (null ends
// the list), label text, fire procedure, fire data.  The first is the default.
struct vcRegion* vcButnRowCreate(const char* name, vscmSexp prefs, ...);
void vcButnRowAdd(struct vcRegion* row, const char* name, const char* label,
                  vcButtonFireProc fire, qxWord data);
struct vcRegion* vcButnRowGet(struct vcRegion* row, long n);
struct vcRegion* vcButnRowGetDefault(struct vcRegion* row);
void vcButnRowSetDefault(struct vcRegion* row, long n);
void vcButnRowInit();
