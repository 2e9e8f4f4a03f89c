// vcVScroll.h -- scroll bars: a composite region showing which part of a
// one-dimensional range is visible and letting the user move that part.
//
// A bar keeps the whole range (start, end) and the visible window
// (start, end), inclusive, in its owner's units.  Along the axis a
// horizontal bar runs from start at the left to the right, a vertical bar
// from start at the bottom upwards (y grows upwards).  The bar never
// changes its owner's content: each user action ends in one of five
// procedures the owner gave: line up, line down and page up, page down
// (called with (data, event) of the firing button) and drag (called with
// (data, dx, dy), the change of the visible start along the axis, 0
// across).
//
// Two looks, chosen by the shell's "UI" preference when the bar is made
// and at each layout: Motif (arrow buttons at both ends of a sunken
// trough with a raised elevator) and OpenLook (a cable between two
// anchors with an elevator of two arrows around a drag middle).  The
// parts are arrow buttons, push buttons, borders, spacers, a table and a
// slider; the bar positions them itself on every fit.
//
// Ownership: the bar region holds the record ("_Close" frees it); the
// parts are regions of the tree under the bar.

#pragma once

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcEvent;

typedef void (*vcVScrollStepProc)(qxWord data, struct vcEvent* event);
typedef void (*vcVScrollDragProc)(qxWord data, int dx, int dy);

// Flags of the record.
enum : uint8_t {
    vcVScrollLaidOut = 0x80,
    vcVScrollDrawn = 0x40,
    vcVScrollHorizontal = 0x20,
    vcVScrollSizeFixed = 0x10,
    vcVScrollMotifParts = 0x01     // the parts were built for the Motif look
};

// A scroll bar (allocation tag "VScrollbar").
typedef struct vcVScroll {
    struct vcRegion* region;        // its own region (borrowed)
    int32_t align;                  // vgAlignVT: which end stays when the bar changes length
    int32_t wholeStart, wholeEnd;
    int32_t visibleStart, visibleEnd;
    int32_t visibleSize;            // with vcVScrollSizeFixed
    vcVScrollStepProc lineUp, lineDown;
    vcVScrollDragProc drag;
    vcVScrollStepProc pageUp, pageDown;
    qxWord lineUpData, lineDownData, dragData, pageUpData, pageDownData;
    struct vcRegion* up;            // the parts (borrowed)
    struct vcRegion* down;
    struct vcRegion* middle;
    struct vcRegion* pgup;
    struct vcRegion* pgdn;
    struct vcRegion* cable;
    uint8_t flags;
    struct vcRegion* frame;
    vgRect a;                       // Motif: the trough; OpenLook: the visible-part line
    vgRect b;                       // OpenLook: the whole cable line
    struct vcRegion* slider;
    struct vcRegion* elevator;
} vcVScroll;

extern qxTypespec vcVScrollTS;
#define vcVScrollVT (&vcVScrollTS)

extern struct vcFacility* vcVScrollFacV;

struct vcRegion* vcHVScrollCreate(const char* name, int wholeStart, int wholeEnd,
                                  int visibleStart, int visibleEnd, int align,
                                  vcVScrollStepProc lineUp, qxWord lineUpData,
                                  vcVScrollStepProc lineDown, qxWord lineDownData,
                                  vcVScrollDragProc drag, qxWord dragData,
                                  vcVScrollStepProc pageUp, qxWord pageUpData,
                                  vcVScrollStepProc pageDown, qxWord pageDownData,
                                  int horizontal);
void vcVScrollGet(struct vcRegion* bar, int* wholeStart, int* wholeEnd, int* visibleStart,
                  int* visibleEnd);
void vcVScrollSet(struct vcRegion* bar, int wholeStart, int wholeEnd, int visibleStart,
                  int visibleEnd);
void vcVScrollSetVisibleSize(struct vcRegion* bar, int size);
void vcVScrollOffset(struct vcRegion* bar, long delta);
int vcVScrollWidth();
void vcVScrollResetProcs(struct vcRegion* bar, vcVScrollStepProc lineUp, qxWord lineUpData,
                         vcVScrollStepProc lineDown, qxWord lineDownData,
                         vcVScrollDragProc drag, qxWord dragData, vcVScrollStepProc pageUp,
                         qxWord pageUpData, vcVScrollStepProc pageDown, qxWord pageDownData);

/*
 * The arithmetic, exposed for tests.
 */
// Clamps the visible window into the range for a bar n long (the fit's
// numbers, without laying out the parts).
void vcVScroll_FitNumbers(vcVScroll* v, int64_t n);
// The Motif parts of a bar in area r.
typedef struct vcVScrollMotif {
    vgRect frame, down, up, trough, elevator, pageUp, pageDown;
} vcVScrollMotif;
void vcVScroll_MotifRects(const vcVScroll* v, const vgRect* r, vcVScrollMotif* out);
// The OpenLook elevator, cable lines and page areas on a cable.
typedef struct vcVScrollOpenLook {
    vgRect elevator, visiblePart, wholeLine, pageUp, pageDown;
} vcVScrollOpenLook;
void vcVScroll_OpenLookRects(const vcVScroll* v, const vgRect* cable, vcVScrollOpenLook* out);
// The visible start a drag of the handle h within bounds b asks for.
int64_t vcVScroll_DragStart(const vcVScroll* v, const vgRect* b, const vgRect* h);

void vcVScrollInit();
