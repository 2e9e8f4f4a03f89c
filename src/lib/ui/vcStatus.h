// vcStatus.h -- static text and status lines: read-only lines of text,
// set or appended, drawn at once or through the refresh queue.
//
// The facility "vcStaticText" (vcStatusFacV) makes regions whose data is a
// vcStaticText record.  Text is cut into lines at newlines, each line
// shown up to its first 511 characters, in the region's font (index 6 at
// creation).  Text wider than the region gets "left" and "right" scroll
// buttons that move every line sideways one character at a time.  With a
// "width" of 0 the region asks for more room whenever drawn text runs
// past its right edge.
//
// Script functions of the facility: "Add" (region, text), "Clear"
// (region) -- the status-line interface the windows call -- and the
// region operations "_Create" (text, region), "_Get", "_Set", "_Size",
// "_Reframe", "_Refresh", "_Close".  A text of more than 2^31 - 21 bytes
// fails with 1370.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;

// Bits of a static text's flags.
enum : uint8_t { vcStaticTextGrow = 0x01, vcStaticTextImmediate = 0x02 };

// A static text (allocation tag "Static Text").
typedef struct vcStaticText {
    char* text;                 // owned (tags "Static Text", "Resized Static Text")
    int32_t capacity;           // bytes of text
    int32_t widest;             // widest line measured by "_Size"; only grows
    uint32_t width;             // "width" in characters, 0: dynamic
    uint32_t maxWidth;          // "max_width" in characters, 0: dynamic
    int32_t offset;             // characters hidden at the start of every line
    uint8_t flags;              // vcStaticTextGrow, vcStaticTextImmediate
    struct vcRegion* leftButton;    // child of region, or null
    struct vcRegion* rightButton;   // child of region, or null
    struct vcRegion* region;    // borrowed
} vcStaticText;

// The longest part of a line that is shown and measured.
enum { vcStaticTextLineMax = 511 };

extern qxTypespec vcStaticTextTS;
#define vcStaticTextVT (&vcStaticTextTS)

extern struct vcFacility* vcStatusFacV;

struct vcRegion* vcStatusCreate(const char* name);
void vcStatusAdd(struct vcRegion* region, const char* text);
void vcStatusClear(struct vcRegion* region);
const char* vcStatusText(struct vcRegion* region);
void vcStatusInit();
