// vgDBitmap.h -- device bitmaps: off-screen pixmaps owned by a display,
// read from X bitmap files (one plane) or made empty at the screen's depth
// to save a piece of a window and put it back.

#pragma once

#include "vgDContext.h"
#include "vgRect.h"

#include <X11/Xlib.h>

typedef struct vgDBitmap {
    vgDDisplay* display;    // owner; the record is on its bitmap list
    int32_t width, height;
    Pixmap pixmap;
    char* fileName;         // managed: the name given to vgDReadBitmapFile, or null
    int32_t singlePlane;    // 1: read from a file (depth 1)
} vgDBitmap;

vgDBitmap* vgDCreateBitmap(vgDDisplay* d, int width, int height);
// The name as a regular file, else name + ".xbm" along the search path;
// null when not found or not readable as an X bitmap.
vgDBitmap* vgDReadBitmapFile(vgDDisplay* d, const char* name);
void vgDDestroyBitmap(vgDBitmap* b);
void vgDBitmapSize(vgDBitmap* b, int* width, int* height);
const char* vgDGetBitmapFilename(vgDBitmap* b);
Pixmap vgDBitmapPixmap(vgDBitmap* b);
void vgDEnlargeBitmap(vgDBitmap* b, int width, int height);
void vgDSaveImage(vgDContext* c, vgDBitmap* b, const vgRect* r);
void vgDRestoreImage(vgDContext* c, vgDBitmap* b, const vgRect* r);
