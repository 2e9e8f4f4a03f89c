// vcIcon.h -- icons: named pictures through a cache shared by all icons.
//
// An icon's name is looked up as NAME.mf along the search path (a
// metafile), else as an X bitmap (NAME itself, else NAME.xbm along the
// search path).  Every icon of one name shares one image record, kept in
// the cache until vcIconPurge, also when nothing was found: such an icon
// shows and measures "?".

#pragma once

#include "qxType.h"

struct vcFacility;
struct vcRegion;
struct vgDBitmap;
struct vgUMetafile;

// A shared image (allocation tag "Icon"): at most one is set by loading;
// vcIconSet may add a bitmap beside a metafile.  The bitmap wins.
typedef struct vcIconImage {
    struct vgDBitmap* bitmap;
    struct vgUMetafile* metafile;
} vcIconImage;

extern qxTypespec vcIconTS;
#define vcIconVT (&vcIconTS)

extern struct vcFacility* vcIconFacV;

struct vcRegion* vcIconCreate(const char* name);
vcIconImage* vcIcon_Load(const char* name);
void vcIconSet(struct vcRegion* icon, const char* file);
void vcIconPurge();
void vcIconInit();
