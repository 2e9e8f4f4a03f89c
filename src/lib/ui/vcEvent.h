// vcEvent.h -- event objects: one input or notification as the framework
// hands it to commands and region operations.
//
// An event holds the position in window pixels (y upwards), the input code
// (-1 for synthetic notifications), an optional text, the window and the
// region it is addressed to, an optional rectangle, and the position in
// the region's user coordinates, computed once on demand through the
// facility's pixel-to-user hook (the facility's conversion hook wins over
// the region's viewport).
//
// Ownership: vcEventCreate answers a count of 1; vcEventCopy adds one,
// vcEventDestroy drops one and frees at 0 (script values holding the event
// then read "<Deleted vcEventVT>").  The event holds one reference on its
// region.  Failures: message 2500 of "vcore" (facility name) when the user
// position cannot be computed or read.

#pragma once

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>

struct vcRegion;
struct vcWindow;

// Flags of an event.
enum : uint8_t {
    vcEventHasRect = 0x80,      // the rectangle is valid
    vcEventUserCached = 0x40    // user x and y are cached
};

// An event (allocation tag "Window Data").
typedef struct vcEvent {
    int32_t x, y;               // window pixels
    int32_t code;               // input code; -1 for notifications
    int32_t userX, userY;       // valid with vcEventUserCached
    char* string;               // owned copy, or null
    char* userCoords;           // owned text, or null
    struct vcWindow* window;    // or null: found from the region on demand
    struct vcRegion* region;    // one reference
    vgRect rect;                // valid with vcEventHasRect
    uint8_t flags;
    int32_t refCount;
} vcEvent;

extern qxTypespec vcEventTS;
#define vcEventVT (&vcEventTS)

vcEvent* vcEventCreate(int x, int y, int code, const char* string, struct vcWindow* window,
                       struct vcRegion* region, const vgRect* rect);
vcEvent* vcEventCopy(vcEvent* event);
void vcEventDestroy(vcEvent* event);
vcEvent* vcEventDuplicate(vcEvent* event);

int vcEventX(vcEvent* event);
int vcEventY(vcEvent* event);
int vcEventCh(vcEvent* event);
const char* vcEventString(vcEvent* event);
struct vcRegion* vcEventRegion(vcEvent* event);
vgRect* vcEventRect(vcEvent* event);
struct vcWindow* vcEventWindow(vcEvent* event);
const char* vcEventUserCoords(vcEvent* event);
int vcEventUserX(vcEvent* event);
int vcEventUserY(vcEvent* event);

void vcEventSetX(vcEvent* event, int x);
void vcEventSetY(vcEvent* event, int y);
void vcEventSetCh(vcEvent* event, int code);
void vcEventSetString(vcEvent* event, const char* string);
void vcEventSetUserCoords(vcEvent* event, const char* text);
void vcEventSetRegion(vcEvent* event, struct vcRegion* region);

// The pixel-to-user hook of a facility: writes at most size bytes of text.
typedef void (*vcEventPhysToUserProc)(struct vcRegion* region, vcEvent* event, char* buffer,
                                      int size);

void vcEventInit();
