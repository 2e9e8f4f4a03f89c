// vcScroll.h -- scrolling viewports: one child region seen through a
// window of the viewport's size, scrolled with zero, one or two scroll
// bars.
//
// The child is laid out at its full size and clipped to the viewport;
// scrolling moves the child's area and repaints by copying pixels, so
// that only the uncovered strip is drawn again.  The region is named
// "Scroll_" followed by the child's name.  Each axis has a presence
// (PresenceVT): Never, Sometimes (a bar only while the child does not
// fit) or Always.  A snap procedure may adjust where the child is put
// (tables scroll by whole rows through it), and the bars' procedures may
// be replaced by the owner's.
//
// The viewport is out of the focus cycle; its keys ("vcScroll.ks") reach
// it above the focused region or when nothing has focus.
//
// Ownership: the region holds the record ("_Close" frees it); the bars
// and the child are regions of the tree under it.

#pragma once

#include "vgRect.h"
#include "vgSize.h"

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcEvent;

// The snap procedure: (data, proposed child rectangle, viewport rectangle);
// it may change the child rectangle.
typedef void (*vcScrollSnapFn)(qxWord data, vgRect* child, const vgRect* viewport);

// Values of PresenceVT.
enum { vcScrollNever = 0, vcScrollSometimes = 1, vcScrollAlways = 2 };

// Flags A.
enum : uint8_t {
    vcScrollHAlways = 0x80,
    vcScrollVAlways = 0x40,
    vcScrollHActive = 0x20,
    vcScrollVActive = 0x10,
    vcScrollHNever = 0x08,
    vcScrollVNever = 0x04,
    vcScrollLaidOut = 0x02,
    vcScrollDrawn = 0x01
};

// Flags B.
enum : uint8_t {
    vcScrollSnapX = 0x80,
    vcScrollSnapY = 0x40,
    vcScrollBarsMade = 0x20,
    vcScrollRemeasure = 0x10,
    vcScrollExplicitSize = 0x08,
    vcScrollShowBorder = 0x04,
    vcScrollInnerBorder = 0x02,
    vcScrollSnapInstalled = 0x01
};

// Creation flags of vcScrollCreate.
enum { vcScrollHorizNever = 0x01, vcScrollVertNever = 0x02, vcScrollHorizAlways = 0x04,
       vcScrollVertAlways = 0x08 };

// A viewport (allocation tag "Scrolled Area").
typedef struct vcScroll {
    struct vcRegion* region;        // borrowed
    struct vcRegion* vbar;          // "vscroll", or null (borrowed: a child)
    struct vcRegion* hbar;          // "hscroll", or null
    struct vcRegion* child;         // the scrolled region (borrowed: a child)
    vgRect view;                    // where the child is seen
    int32_t align;                  // vgAlignVT
    int32_t dx, dy;                 // pixels per line step
    int32_t borderWidth;
    int32_t innerSpace;
    vcScrollSnapFn snap;
    qxWord snapData;
    uint8_t flagsA, flagsB;
    vgSize explicitSize;
    vgSize measured;
} vcScroll;

extern qxTypespec vcScrollTS, PresenceTS;
#define vcScrollVT (&vcScrollTS)
#define PresenceVT (&PresenceTS)

extern struct vcFacility* vcScrollFacV;

struct vcRegion* vcScrollCreate(struct vcRegion* child, int dx, int dy, int flags, int align);
void vcScrollSetChildSize(struct vcRegion* scroll, const vgSize* size);
void vcScrollSnapProc(struct vcRegion* scroll, vcScrollSnapFn proc, qxWord data);
void vcScrollScroll(struct vcRegion* scroll, long dx, long dy);
void vcScrollMove(struct vcRegion* scroll, int dx, int dy);
void vcScrollPgup(struct vcRegion* scroll);
void vcScrollPgdn(struct vcRegion* scroll);
struct vcRegion* vcScrollHorizontal(struct vcRegion* scroll);
struct vcRegion* vcScrollVertical(struct vcRegion* scroll);

// The step commands, as the bindings and the bars run them.
void vcScroll_Up(vcScroll* s, struct vcEvent* event);
void vcScroll_Down(vcScroll* s, struct vcEvent* event);
void vcScroll_PageUp(vcScroll* s, struct vcEvent* event);
void vcScroll_PageDown(vcScroll* s, struct vcEvent* event);
void vcScroll_Left(vcScroll* s, struct vcEvent* event);
void vcScroll_Right(vcScroll* s, struct vcEvent* event);
void vcScroll_PageLeft(vcScroll* s, struct vcEvent* event);
void vcScroll_PageRight(vcScroll* s, struct vcEvent* event);
// Re-places the child after a bar changed and repaints what moved.
void vcScroll_Shift(vcScroll* s);
void vcScroll_Layout(vcScroll* s, const vgRect* area);
// A preference list of the facility: (name, word, ..., null) in front of tail.
vscmSexp vcScroll_Prefs(vscmSexp tail, ...);

void vcScrollInit();
