// vjLabel.h -- stroke-font labels: a line of single- and double-byte
// (Shift-JIS) text drawn with the kanji stroke font at 16 x 16 pixels.
//
// Plain text is drawn centred.  Text given with attributes (one byte per
// text byte: 0x07 colour, 0x08 reverse video, 0x10 underline) or with a
// cursor (a byte offset) is drawn cell by cell from the left, scrolled so
// that the cursor stays in view.  A character is a lead byte 0x81-0x9F or
// 0xE0-0xEF followed by a trail byte 0x40-0x7E or 0x80-0xFC, or else one
// byte; a lead byte on its own is drawn as the font's unknown glyph.

#pragma once

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vgStkContext;

// The widest label, in characters: 16 times it stays in the layout range.
#define VJ_LABEL_MAX_WIDTH 2047

// A label (tag "vjLabel").
typedef struct vjLabel {
    char* text;                     // owned; "" for none
    char* attributes;               // owned, one byte per text byte, or null
    struct vcRegion* region;
    int32_t drawn;                  // set by the first refresh
    int32_t cursor;                 // byte offset, -1 for none
    int32_t first;                  // characters scrolled out at the left
    int32_t width;                  // preference "width", characters
    struct vgStkContext* stroke;    // made on first drawing; owned
} vjLabel;

extern qxTypespec vjLabelTS;
#define vjLabelVT (&vjLabelTS)

extern struct vcFacility* vjLabelFacV;

void vjLabelSet(struct vcRegion* region, const char* text, const char* attributes, int cursor,
                int drawNow);
const char* vjLabelGet(struct vcRegion* region);
int vjLabelCurposValid(const char* text, int position);
void vjLabelInit();

// The byte length of the character at text (1 or 2; text is not empty).
int vjLabel_CharLength(const char* text);

// What the cell renderer draws: with a null stroke context it only
// measures.  The old text, attributes and cursor (or nulls and -1) make
// it skip cells that show what they showed.
typedef struct vjLabelRender {
    vgRect area;
    const char* text;
    const char* attributes;         // null, or one byte per text byte
    int32_t cursor;
    int32_t first;
    const char* oldText;            // null for a full drawing
    const char* oldAttributes;
    int32_t oldCursor;
} vjLabelRender;

// Runs the renderer; 1 when the cursor is in view.
int vjLabel_Render(const vjLabelRender* r, struct vcRegion* region, struct vgStkContext* stroke);
