// vcToggleButton.h -- toggle buttons: a small on/off control drawn as a
// check box (under Motif a box, or a diamond for the radio style) followed
// by its label.  It edits boolean command parameters in dialogs, and radio
// boxes are columns of radio-style toggles.
//
// Firing changes the value (a toggle-style button flips, a radio-style one
// turns on), redraws and calls the first change list with (event, value),
// then the second with (event).  The native Set, Unset and Toggle change
// the value only: no redraw, no notification.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcNotify;

// The style: "toggle" (0) or "radio" (1).
enum { vcToggleButtonStyleToggle = 0, vcToggleButtonStyleRadio = 1 };

// Bits of a toggle's flags byte.
enum : uint8_t { vcToggleButtonOn = 0x80, vcToggleButtonArmed = 0x40 };

// A toggle (allocation tag "vcToggleButton").
typedef struct vcToggleButton {
    uint8_t flags;                  // vcToggleButtonOn, vcToggleButtonArmed
    struct vcRegion* region;        // its own region (borrowed)
    char* label;                    // owned
    long style;                     // vcToggleButtonStyleToggle or ...Radio
    struct vcNotify* change;        // called with (event, value)
    struct vcNotify* change1;       // called with (event)
} vcToggleButton;

extern qxTypespec vcToggleButtonTS, vcToggleButtonStyleTS;
#define vcToggleButtonVT (&vcToggleButtonTS)
#define vcToggleButtonStyleVT (&vcToggleButtonStyleTS)

extern struct vcFacility* vcToggleButtonFacV;

// A change function: its data, then the event and the value words.
typedef void (*vcToggleButtonProc)(qxWord data, qxWord event, qxWord value, qxWord unused);

struct vcRegion* vcToggleButtonCreate(const char* name, int style, vcToggleButtonProc fn,
                                      qxWord data, const char* label);
void vcToggleButtonSet(struct vcRegion* region);
void vcToggleButtonUnset(struct vcRegion* region);
void vcToggleButtonToggle(struct vcRegion* region);
int vcToggleButtonValue(struct vcRegion* region);
void vcToggleButtonInit();
