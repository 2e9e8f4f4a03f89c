// vcButton.h -- push buttons: the region through which a user starts an
// action.
//
// A button region draws nothing of its own; it wraps a child that draws.
// A press arms it (the pressed look by highlighting another region, by
// default its parent, and its help text in the window's status line); a
// release inside fires it: the fire procedure runs with (fire data,
// event).  The fire procedure is a native function, vcButtonCallKestrel
// (the data is a script procedure) or vcButtonCallCmd (the data is a
// command, run on the nearest region of its facility).  The facility's
// script file "vcButton.ks" binds the pointer codes to "arm",
// "maybe_disarm", "fire" and "disarm".
//
// A record lives while its use count is above 0: the region holds 1, a
// running repeat timer 1, and each firing or repeat tick 1 for its
// duration, so an action may destroy its own button's window.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcEvent;
struct vgDTimer;

// A fire procedure: called with the fire data and the event.
typedef void (*vcButtonFireProc)(qxWord data, struct vcEvent* event);

// Bits of a button's flags field.
enum : uint16_t {
    vcButtonArmed = 0x8000,
    vcButtonAutoRepeatBit = 0x4000,
    vcButtonFireOnDownBit = 0x2000,
    vcButtonCloseWindowBit = 0x1000,
    vcButtonCloseWindowFirstBit = 0x0800,
    vcButtonPerformHighlight = 0x0400
};

// Creation flags of vcButtonCreate.
enum {
    vcButtonAutoRepeat = 0x01,
    vcButtonFireOnDown = 0x02,
    vcButtonCloseWindow = 0x04,
    vcButtonMacro = 0x08,
    vcButtonCloseWindowFirst = 0x10
};

// A button (allocation tag "Button").
typedef struct vcButton {
    vcButtonFireProc fire;
    qxWord fireData;            // a rooted script procedure, a command (one reference), or the caller's
    struct vcRegion* region;    // its own region (borrowed)
    struct vcRegion* highlight; // one reference, or null: the region's parent
    struct vgDTimer* timer;     // the running auto-repeat timer, or null
    struct vcEvent* repeatEvent;  // one reference while the timer runs
    int32_t repeatDelta;        // milliseconds between repeated firings
    char* help;                 // owned, or null
    uint16_t flags;             // vcButtonArmed ...
    uint32_t useCount;
} vcButton;

extern qxTypespec vcButtonTS;
#define vcButtonVT (&vcButtonTS)

extern struct vcFacility* vcButtonFacV;

struct vcRegion* vcButtonCreate(const char* name, vcButtonFireProc fire, qxWord data, int flags);
void vcButtonCallKestrel(qxWord proc, struct vcEvent* event);
void vcButtonCallCmd(qxWord cmd, struct vcEvent* event);
void vcButtonHighlightRegion(struct vcRegion* button, struct vcRegion* region);
void vcButtonUnhighlight(struct vcRegion* button);
void vcButtonInit();

// The coordinate hooks of the facility: a point as whole percentages of
// the button's area, and back.
void vcButton_PhysToUser(struct vcRegion* region, struct vcEvent* event, char* buffer, int size);
void vcButton_UserToPhys(struct vcRegion* region, const char* text, int* x, int* y);
