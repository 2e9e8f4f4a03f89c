// vgDBitmap.cc -- device bitmaps: made empty or read from X bitmap files,
// enlarged, and used to save a piece of a window and put it back.

#include "vgDBitmap.h"

#include "qxDlist.h"
#include "qxMem.h"
#include "qxStr.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <sys/stat.h>

static int screenDepth(vgDDisplay* d) {
    return DefaultDepth(d->dpy, DefaultScreen(d->dpy));
}

static unsigned dim(int v) {
    return static_cast<unsigned>(std::max(v, 1));
}

/*
 * vgDCreateBitmap --
 *     An empty bitmap of the screen's depth, at the head of the display's
 *     list.
 */
vgDBitmap* vgDCreateBitmap(vgDDisplay* d, int width, int height) {
    auto* b = static_cast<vgDBitmap*>(qxMemFlAlloc(sizeof(vgDBitmap), "Bitmap"));
    b->display = d;
    b->width = width;
    b->height = height;
    b->pixmap = XCreatePixmap(d->dpy, DefaultRootWindow(d->dpy), dim(width), dim(height),
                              static_cast<unsigned>(screenDepth(d)));
    b->fileName = nullptr;
    b->singlePlane = 0;
    qxDlistAddHead(d->bitmaps, b);
    return b;
}

/*
 * vgDReadBitmapFile --
 *     Reads an X bitmap file: the name itself when it is a regular file,
 *     else the name with ".xbm" along the search path.
 * Results:
 *     The bitmap (one plane, keeping the name as given), or null when no
 *     file is found, the name is 256 characters or longer, or the file
 *     does not read as an X bitmap.
 */
vgDBitmap* vgDReadBitmapFile(vgDDisplay* d,       // display
                             const char* name)    // file name
{
    if (name == nullptr || name[0] == '\0' || strnlen(name, 256) >= 256) return nullptr;
    std::string path;
    struct stat st;
    if (stat(name, &st) == 0 && S_ISREG(st.st_mode)) {
        path = name;
    } else {
        char found[4096];
        std::string withExt = std::string(name) + ".xbm";
        if (vsGetini(withExt.c_str(), found) != vsOk) return nullptr;
        path = found;
    }
    unsigned width = 0, height = 0;
    int xHot = 0, yHot = 0;
    Pixmap pixmap = 0;
    if (XReadBitmapFile(d->dpy, DefaultRootWindow(d->dpy), path.c_str(), &width, &height, &pixmap,
                        &xHot, &yHot) != BitmapSuccess) {
        return nullptr;
    }
    auto* b = static_cast<vgDBitmap*>(qxMemFlAlloc(sizeof(vgDBitmap), "vgDBitmap"));
    b->display = d;
    b->width = static_cast<int32_t>(width);
    b->height = static_cast<int32_t>(height);
    b->pixmap = pixmap;
    b->fileName = qxStrCpy(name);
    b->singlePlane = 1;
    qxDlistAddHead(d->bitmaps, b);
    return b;
}

/*
 * vgDDestroyBitmap --
 *     Frees the pixmap, the name and the record; the display forgets it.
 */
void vgDDestroyBitmap(vgDBitmap* b) {
    if (b == nullptr) return;
    XFreePixmap(b->display->dpy, b->pixmap);
    qxStrFree(b->fileName);
    qxDlistDelElement(b->display->bitmaps, b);
    qxMemFlFree(b, sizeof(vgDBitmap));
}

void vgDBitmapSize(vgDBitmap* b, int* width, int* height) {
    if (width != nullptr) *width = b->width;
    if (height != nullptr) *height = b->height;
}

const char* vgDGetBitmapFilename(vgDBitmap* b) {
    return b->fileName;
}

Pixmap vgDBitmapPixmap(vgDBitmap* b) {
    return b->pixmap;
}

/*
 * vgDEnlargeBitmap --
 *     Makes room for width x height: nothing when it fits, else a new
 *     pixmap of the screen's depth covering both sizes (contents lost).
 *     The record then holds the size asked for.
 */
void vgDEnlargeBitmap(vgDBitmap* b, int width, int height) {
    if (width <= b->width && height <= b->height) return;
    vgDDisplay* d = b->display;
    XFreePixmap(d->dpy, b->pixmap);
    b->pixmap = XCreatePixmap(d->dpy, DefaultRootWindow(d->dpy), dim(std::max(width, b->width)),
                              dim(std::max(height, b->height)), static_cast<unsigned>(screenDepth(d)));
    b->width = width;
    b->height = height;
}

/*
 * vgDSaveImage --
 *     Copies the part of r inside the context's clip into the bitmap's
 *     top-left corner; nothing when they do not meet.
 */
void vgDSaveImage(vgDContext* c, vgDBitmap* b, const vgRect* r) {
    vgDBufferFlush();
    int x1 = std::max(r->x1, c->clip.x1), y1 = std::max(r->y1, c->clip.y1);
    int x2 = std::min(r->x2, c->clip.x2), y2 = std::min(r->y2, c->clip.y2);
    if (x1 > x2 || y1 > y2) return;   // an empty clip meets nothing either
    vgRect cut = {x1, y1, x2, y2};
    XCopyArea(c->dpy, c->drawable, b->pixmap, c->display->defaultGC, cut.x1,
              c->window->height - cut.y2 - 1, static_cast<unsigned>(cut.x2 - cut.x1 + 1),
              static_cast<unsigned>(cut.y2 - cut.y1 + 1), 0, 0);
}

/*
 * vgDRestoreImage --
 *     Puts the bitmap into r, centred when it is smaller, under raster op
 *     Replace; a one-plane bitmap in the context's colours.
 */
void vgDRestoreImage(vgDContext* c, vgDBitmap* b, const vgRect* r) {
    vgDBufferFlush();
    int x = r->x1, y = c->window->height - r->y2 - 1;
    int width = r->x2 - r->x1 + 1, height = r->y2 - r->y1 + 1;
    if (b->width < width) {
        x += (width - b->width) / 2;
        width = b->width;
    }
    if (b->height < height) {
        y += (height - b->height) / 2;
        height = b->height;
    }
    if (width <= 0 || height <= 0) return;
    int op = vgDRasterop(c, vgRopReplace);
    if (b->singlePlane) {
        XCopyPlane(c->dpy, b->pixmap, c->drawable, c->gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height), x, y, 1);
    } else {
        XCopyArea(c->dpy, b->pixmap, c->drawable, c->gc, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), x, y);
    }
    vgDRasterop(c, op);
}
