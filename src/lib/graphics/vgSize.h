// vgSize.h -- layout sizes: how large a widget would like to be, as a
// minimum, an ideal and a maximum width and height, each marked when given.
//
// Routines that take six values take them in the record's field order:
// ideal width, ideal height, minimum width, minimum height, maximum width,
// maximum height.  The text form is "%d:%d:%d %d:%d:%d": minimum, ideal and
// maximum width, then minimum, ideal and maximum height; a size read from
// text has no field marked given.
//
// Ownership: sizes are reference counted; vgSizeCopy takes a reference and
// vgSizeFree drops one, the last giving the record back to the fixed-size
// free lists.  A text that is no size fails with the ordinary failure
// "Invalid size: TEXT" of the tool "vcore".

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

// The marks of the given fields.
enum : uint8_t {
    vgSizeIdealWidthSet = 0x80,
    vgSizeIdealHeightSet = 0x40,
    vgSizeMinWidthSet = 0x20,
    vgSizeMinHeightSet = 0x10,
    vgSizeMaxWidthSet = 0x08,
    vgSizeMaxHeightSet = 0x04,
    vgSizeAllSet = 0xfc
};

// A layout size (allocation tag "vgSize").
typedef struct vgSize {
    uint8_t set;                // vgSize*Set marks
    int32_t idealWidth, idealHeight;
    int32_t minWidth, minHeight;
    int32_t maxWidth, maxHeight;
    int32_t refCount;
} vgSize;

extern qxTypespec vgSizeTS;
#define vgSizeT (&vgSizeTS)

vgSize* vgSizeAlloc();
vgSize* vgSizeCreate(int32_t idealWidth, int32_t idealHeight, int32_t minWidth,
                     int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
void vgSizeSet(vgSize* size, int32_t idealWidth, int32_t idealHeight, int32_t minWidth,
               int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
void vgSizeDuplicate(vgSize* target, const vgSize* source);
vgSize* vgSizeCopy(vgSize* size);
void vgSizeFree(vgSize* size);

// The text form, as the typespec writes and reads it.
void vgSizeFormat(const vgSize* size, qxTypeEmitProc emit, void* context);
vgSize* vgSizeParse(const char* text);

// Start-up: the script package "vgSize", also bound to "vcSize".
void vgSizeInit();
