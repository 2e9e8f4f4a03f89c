// vgDWindow.cc -- device windows: creation with the title rule, size
// hints, placement and backing store; destruction and the reference count
// that keeps a record until its DestroyNotify is dispatched; mapping,
// moving and the paths that call the display's handlers.

#include "vgDWindow.h"

#include "vgDInput.h"
#include "vgDWm.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxSym.h"

#include <X11/Xatom.h>

#include <cstring>

static void windowPlaceAtPointer(vgDWindow* w, XSizeHints* h, int decorated);
static void windowClamp(vgDDisplay* d, int decorated, XSizeHints* h);

static int windowBsWarned;      // the obsolete-preference warning was given
static int windowUseGeometry;   // the next window takes the geometry resource

static const void* windowKey(Window id) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(id));
}

static int prefInt(vgDDisplay* d, const char* name) {
    return static_cast<int>(qxPrefVal(d->prefs, name));
}

/*
 * ----------------------------------------------------------------------
 * Rules of creation
 * ----------------------------------------------------------------------
 */

/*
 * vgD_Title --
 *     The title of a window from its name: for a window with a parent the
 *     text after the last "->" that has at least one character after it;
 *     from 50 characters on every ":" becomes "=".
 * Results:
 *     A managed string owned by the caller.
 */
char* vgD_Title(const char* name,   // window name
                int hasParent)      // the window has a parent
{
    if (name == nullptr) name = "";
    const char* start = name;
    if (hasParent) {
        for (const char* p = strstr(name, "->"); p != nullptr; p = strstr(p + 1, "->")) {
            if (p[2] != '\0') start = p + 2;
        }
    }
    char* title = qxStrCpy(start);
    if (strlen(title) >= 50) {
        for (char* p = title; *p != '\0'; p++) {
            if (*p == ':') *p = '=';
        }
    }
    return title;
}

/*
 * vgD_BackingStoreMode --
 *     The X backing_store attribute for a window: from "backing_store",
 *     or from the obsolete "backingstore" when only that one was set (with
 *     a warning and a note, once per run).
 */
int vgD_BackingStoreMode(vgDDisplay* d,   // display
                         int flags)       // creation flags
{
    int mode = prefInt(d, "backing_store");
    if (qxPrefChanged(d->prefs, "backingstore") && !qxPrefChanged(d->prefs, "backing_store")) {
        int on = prefInt(d, "backingstore");
        mode = on ? vgDBsWhenMapped : vgDBsNever;
        if (!windowBsWarned) {
            windowBsWarned = 1;
            qxErrReport2(
                "vcore", qxErrSevWarning,
                "The preference \"x.backingstore\" is obsolete.\n"
                "       Use \"x.backing_store\" instead (note the underscore) with a\n"
                "       value of Never, WhenMapped, Always, or PerWindow (the default)\n"
                "       in your \"quillamot.ini\" file to disable this warning.\n"
                "       The value Never = never request it; WhenMapped = request it\n"
                "       for all windows when they are mapped, but not when they are\n"
                "       iconified; Always = request it for all windows, iconified or not;\n"
                "       PerWindow = request it only for windows which were created with\n"
                "       the flag vcWin.BackingStore set.");
            qxErrReport2("vcore", qxErrSevNote,
                         on ? "Backing-store will be used for all mapped windows."
                            : "Backing-store will never be used.");
        }
    }
    int asked = (flags & vgDWinBackingStore) != 0;
    switch (mode) {
    case vgDBsNever: return NotUseful;
    case vgDBsWhenMapped: return asked ? Always : WhenMapped;
    case vgDBsAlways: return Always;
    default: return asked ? Always : NotUseful;
    }
}

/*
 * vgD_Available --
 *     The screen size left for a window, less the decorations when they
 *     are counted.
 */
void vgD_Available(vgDDisplay* d, int decorated, int* width, int* height) {
    vgDDisplaySize(d, width, height);
    if (decorated) {
        *width -= prefInt(d, "decowidth") + prefInt(d, "decoright");
        *height -= prefInt(d, "decoheight") + prefInt(d, "decobottom");
    }
}

/*
 * vgD_SizeHints --
 *     Size hints from a size record: minimum, maximum (only when below the
 *     available size) and the ideal size, else 500 by 500.
 */
void vgD_SizeHints(vgDDisplay* d,          // display
                   const vgSize* size,     // size record, or null
                   XSizeHints* h)          // out: the hints
{
    int availW, availH;
    vgD_Available(d, 1, &availW, &availH);
    memset(h, 0, sizeof *h);
    h->flags = PSize;
    uint8_t set = size != nullptr ? size->set : 0;
    if ((set & vgSizeMinWidthSet) && (set & vgSizeMinHeightSet)) {
        h->min_width = size->minWidth;
        h->min_height = size->minHeight;
        h->flags |= PMinSize;
    }
    if ((set & vgSizeMaxWidthSet) && (set & vgSizeMaxHeightSet)) {
        if (size->maxWidth < availW || size->maxHeight < availH) {
            h->max_width = size->maxWidth < availW ? size->maxWidth : availW;
            h->max_height = size->maxHeight < availH ? size->maxHeight : availH;
            h->flags |= PMaxSize;
        }
    }
    if ((set & vgSizeIdealWidthSet) && (set & vgSizeIdealHeightSet)) {
        h->width = size->idealWidth;
        h->height = size->idealHeight;
        if ((h->flags & PMinSize) && h->min_width > h->width) h->width = h->min_width;
        if ((h->flags & PMinSize) && h->min_height > h->height) h->height = h->min_height;
        if ((h->flags & PMaxSize) && h->max_width < h->width) h->max_width = h->width;
        if ((h->flags & PMaxSize) && h->max_height < h->height) h->max_height = h->height;
    } else {
        h->width = 500;
        h->height = 500;
    }
}

// Keeps a position on the screen (step 8 of creation, and moves).
static void windowClamp(vgDDisplay* d, int decorated, XSizeHints* h) {
    int availW, availH;
    vgD_Available(d, decorated, &availW, &availH);
    if (h->x > availW - h->width) h->x = availW - h->width;
    if (h->x < 0) h->x = 0;
    if (h->y > availH - h->height) h->y = availH - h->height;
    if (h->y < 0) h->y = 0;
}

/*
 * windowPlaceAtPointer --
 *     Places a new window at the pointer: the given point of the window
 *     under the pointer, or the window centred on it.
 */
static void windowPlaceAtPointer(vgDWindow* w, XSizeHints* h, int decorated) {
    Display* dpy = w->display->dpy;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask)) {
        return;
    }
    if (h->flags & PPosition) {
        h->x = rx - h->x;
        h->y = ry + h->y + 1 - h->height;
        if (decorated && prefInt(w->display, "wm_relocates")) {
            h->x -= prefInt(w->display, "decowidth");
            h->y -= prefInt(w->display, "decoheight");
        }
    } else {
        h->x = rx - h->width / 2;
        h->y = ry - h->height / 2;
        if (h->x < 0) h->x = 0;
        if (h->y < 0) h->y = 0;
        h->flags |= PPosition;
    }
}

/*
 * ----------------------------------------------------------------------
 * Creation and destruction
 * ----------------------------------------------------------------------
 */

/*
 * vgDCreateWindow --
 *     Creates a top-level X window on the root of the default screen with
 *     its device record.
 * Results:
 *     The new window, holding its own reference.
 * Side effects:
 *     The window is mapped unless created hidden; it joins the window
 *     table, its parent's children and, when mapped, the mapped count; the
 *     use-geometry flag is cleared.
 */
vgDWindow* vgDCreateWindow(vgDDisplay* d,         // display
                           const char* name,      // window name (title)
                           int flags,             // vgDWin* creation flags
                           void* data,            // client data
                           vgDWindow* parent,     // owner, or null
                           const vgSize* size,    // size record, or null
                           void* icon,            // icon bitmap, or null
                           void* mask,            // icon mask, or null
                           const int* x,          // position, or null
                           const int* y)
{
    auto* w = static_cast<vgDWindow*>(qxMemCalloc(1, sizeof(vgDWindow), "vgDWindow"));
    w->display = d;
    w->parent = parent;
    Display* dpy = d->dpy;
    int screen = DefaultScreen(dpy);

    char* title = vgD_Title(name, parent != nullptr);
    int depth = (flags & vgDWinDepth1) ? 1 : d->colors.depth;
    Visual* visual = (flags & vgDWinDepth1) ? CopyFromParent : d->colors.visual;

    XSetWindowAttributes a;
    memset(&a, 0, sizeof a);
    a.background_pixel = d->colors.windowBg;
    a.border_pixel = d->colors.windowBg;
    a.bit_gravity = ForgetGravity;
    a.backing_store = vgD_BackingStoreMode(d, flags);
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   EnterWindowMask | LeaveWindowMask | PointerMotionMask | PointerMotionHintMask |
                   ExposureMask | VisibilityChangeMask | StructureNotifyMask | FocusChangeMask |
                   PropertyChangeMask;   // pieces of large pastes
    a.colormap = (flags & vgDWinDepth1) ? DefaultColormap(dpy, screen) : d->colors.colormap;
    a.override_redirect = (flags & vgDWinNoDecoration) ? True : False;
    int decorated = !(flags & vgDWinNoDecoration);
    w->border = decorated ? 1 : 0;
    if (decorated) w->state |= vgDWinDecorated;

    XSizeHints hints;
    vgD_SizeHints(d, size, &hints);
    int startIconic = 0;
    if (windowUseGeometry) {
        startIconic = vgD_GeometryV.iconic;
        int sw = DisplayWidth(dpy, screen), sh = DisplayHeight(dpy, screen);
        if ((vgD_GeometryV.mask & WidthValue) && (vgD_GeometryV.mask & HeightValue)) {
            hints.flags = (hints.flags & ~PSize) | USSize;
            hints.width = static_cast<int>(vgD_GeometryV.width);
            hints.height = static_cast<int>(vgD_GeometryV.height);
        }
        if ((vgD_GeometryV.mask & XValue) && (vgD_GeometryV.mask & YValue)) {
            hints.flags = (hints.flags & ~PPosition) | USPosition;
            hints.x = (vgD_GeometryV.mask & XNegative) ? sw + vgD_GeometryV.x - hints.width
                                                       : vgD_GeometryV.x;
            hints.y = (vgD_GeometryV.mask & YNegative) ? sh + vgD_GeometryV.y - hints.height
                                                       : vgD_GeometryV.y;
        }
    } else if (x != nullptr && y != nullptr) {
        hints.flags |= PPosition;
        hints.x = *x;
        hints.y = *y;
    }
    windowUseGeometry = 0;
    w->refCount = 1;
    if ((flags & vgDWinAtPointer) && !(hints.flags & USPosition)) {
        windowPlaceAtPointer(w, &hints, decorated);
    }
    windowClamp(d, decorated, &hints);

    unsigned long mask_ = CWBackPixel | CWBorderPixel | CWBitGravity | CWBackingStore |
                          CWEventMask | CWColormap | CWOverrideRedirect;
    if (parent != nullptr) {
        int64_t area = vgD_SatMul(hints.width, hints.height);
        a.save_under = area < prefInt(d, "saveunder_limit") ? True : False;
        mask_ |= CWSaveUnder;
    }
    w->xid = XCreateWindow(dpy, RootWindow(dpy, screen), hints.x, hints.y,
                           static_cast<unsigned>(hints.width), static_cast<unsigned>(hints.height),
                           static_cast<unsigned>(w->border), depth, InputOutput, visual, mask_, &a);

    w->width = hints.width;
    w->height = hints.height;
    vgDWmSetInitialProperties(w, parent, parent != nullptr, startIconic, title, icon, mask, &hints);
    vgDWmSetProperties(w, parent, parent != nullptr, size, 0, 0);
    qxStrFree(title);

    if (parent != nullptr && parent->children != nullptr) qxDlistAddHead(parent->children, w);
    if (!(flags & vgDWinHidden)) {
        XMapRaised(dpy, w->xid);
        w->state |= vgDWinMapped;
    }
    w->x = hints.x;
    w->y = hints.y;
    w->data = data;
    w->contexts = qxDlistCreate();
    w->children = qxDlistCreate();
    XDefineCursor(dpy, w->xid, d->cursors[vgDCursorArrow]);
    w->cursor = vgDCursorArrow;
    qxSymStore(d->windows, windowKey(w->xid), reinterpret_cast<qxWord>(w));
    if (w->state & vgDWinMapped) d->mappedCount++;
    return w;
}

/*
 * vgDUseGeometrySpec --
 *     The next window created takes the geometry and iconic resources.
 */
void vgDUseGeometrySpec() {
    windowUseGeometry = 1;
}

/*
 * vgDDestroyWindow --
 *     Destroys a window once: its lists, its children's links, its place
 *     among its parent's children, its selection and the X window.  The
 *     record stays until its DestroyNotify is dispatched.
 */
void vgDDestroyWindow(vgDWindow* w)   // window; a dead one is left alone
{
    if (w->dead) return;
    qxDlistFreeList(w->contexts);
    w->contexts = nullptr;
    for (void* c = qxDlistHead(w->children); c != nullptr; c = qxDlistNxtElement(w->children)) {
        static_cast<vgDWindow*>(c)->parent = nullptr;
    }
    qxDlistFreeList(w->children);
    w->children = nullptr;
    w->dead = 1;
    if (w->parent != nullptr && w->parent->children != nullptr) {
        qxDlistDelElement(w->parent->children, w);
    }
    w->parent = nullptr;
    if (vgDSelectionOpsV != nullptr && vgDSelectionOpsV->giveUp != nullptr) {
        vgDSelectionOpsV->giveUp(w);
    } else if (w->display->selectionOwner == w) {
        w->display->selectionOwner = nullptr;
    }
    if (w->display->lastClickWindow == w) w->display->lastClickWindow = nullptr;
    XDestroyWindow(w->display->dpy, w->xid);
}

void vgD_CopyWindow(vgDWindow* w) {
    w->refCount++;
}

/*
 * vgD_FreeWindow --
 *     Drops a reference; the last one takes the window out of the table
 *     and the mapped count, calls the window-released handler and frees
 *     the record.
 */
void vgD_FreeWindow(vgDWindow* w)   // window
{
    if (--w->refCount > 0) return;
    vgDDisplay* d = w->display;
    qxSymRemove(d->windows, windowKey(w->xid));
    if (w->state & vgDWinMapped) d->mappedCount--;
    if (d->lastClickWindow == w) d->lastClickWindow = nullptr;
    if (w->children != nullptr) {
        for (void* c = qxDlistHead(w->children); c != nullptr; c = qxDlistNxtElement(w->children)) {
            static_cast<vgDWindow*>(c)->parent = nullptr;
        }
        qxDlistFreeList(w->children);
    }
    if (w->contexts != nullptr) qxDlistFreeList(w->contexts);
    if (w->parent != nullptr && w->parent->children != nullptr) {
        qxDlistDelElement(w->parent->children, w);
    }
    d->released(w, w->data);
    qxMemFree(w);
}

/*
 * ----------------------------------------------------------------------
 * State
 * ----------------------------------------------------------------------
 */

/*
 * vgDWindowShow --
 *     Maps the window, counting it as mapped.
 */
void vgDWindowShow(vgDWindow* w) {
    if (w->dead) return;
    if (!(w->state & vgDWinMapped)) {
        w->state |= vgDWinMapped;
        w->display->mappedCount++;
    }
    XMapRaised(w->display->dpy, w->xid);
}

/*
 * vgDWindowHide --
 *     Unmaps the window, no longer counting it as mapped.
 */
void vgDWindowHide(vgDWindow* w) {
    if (w->dead) return;
    if (w->state & vgDWinMapped) {
        w->state &= ~vgDWinMapped;
        w->display->mappedCount--;
    }
    XUnmapWindow(w->display->dpy, w->xid);
}

int vgDWindowIsMapped(vgDWindow* w) {
    return (w->state & vgDWinMapped) != 0;
}

int vgDWindowIsIconified(vgDWindow* w) {
    return (w->state & vgDWinIconified) != 0;
}

int vgDWindowIsDecorated(vgDWindow* w) {
    return (w->state & vgDWinDecorated) != 0;
}

int vgDWindowIsHidden(vgDWindow* w) {
    return !((w->state & vgDWinMapped) && !(w->state & vgDWinIconified) &&
             (w->state & vgDWinVisibility) == vgDVisUnobscured);
}

int vgDWindowDead(vgDWindow* w) {
    return w->dead;
}

vgDDisplay* vgDWindowDisplay(vgDWindow* w) {
    return w->display;
}

void* vgDWindowData(vgDWindow* w) {
    return w->data;
}

void vgDWindowBounds(vgDWindow* w, vgRect* r) {
    vgSetRect(r, 0, 0, w->width - 1, w->height - 1);
}

int vgD_WindowStateWord(vgDWindow* w) {
    return ((w->state & vgDWinMapped) ? 1 : 0) | ((w->state & vgDWinSized) ? 2 : 0);
}

/*
 * ----------------------------------------------------------------------
 * Properties
 * ----------------------------------------------------------------------
 */

static void windowSetString(vgDWindow* w, Atom property, const char* text) {
    XChangeProperty(w->display->dpy, w->xid, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(strlen(text)));
}

/*
 * vgDWindowSetTitle --
 *     Stores the title (by the title rule) as WM_NAME.
 */
void vgDWindowSetTitle(vgDWindow* w, const char* text) {
    if (w->dead) return;
    char* title = vgD_Title(text, w->parent != nullptr);
    windowSetString(w, XA_WM_NAME, title);
    qxStrFree(title);
}

void vgDWindowSetIconName(vgDWindow* w, const char* text) {
    if (w->dead) return;
    windowSetString(w, XA_WM_ICON_NAME, text != nullptr ? text : "");
}

/*
 * vgDWindowIcon --
 *     Sets the window's icon in its window-manager hints; a window without
 *     hints gets hints holding only the input flag.
 */
void vgDWindowIcon(vgDWindow* w, void* bitmap, void* mask) {
    if (w->dead) return;
    Display* dpy = w->display->dpy;
    XWMHints* h = XGetWMHints(dpy, w->xid);
    if (h != nullptr) {
        vgDWmMergeIconHints(w->display, bitmap, mask, h);
        XSetWMHints(dpy, w->xid, h);
        XFree(h);
    } else {
        XWMHints input;
        memset(&input, 0, sizeof input);
        input.flags = InputHint;
        input.input = True;
        XSetWMHints(dpy, w->xid, &input);
    }
}

/*
 * vgDWindowBusy --
 *     Stores the busy flag as _OL_WIN_BUSY and in the window.
 */
void vgDWindowBusy(vgDWindow* w, int flag) {
    if (w->dead) return;
    long value = flag;
    XChangeProperty(w->display->dpy, w->xid, w->display->atoms[vgDAtomOlWinBusy], XA_INTEGER, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    if (flag) {
        w->state |= vgDWinBusy;
    } else {
        w->state &= ~vgDWinBusy;
    }
}

/*
 * vgDCursorSet --
 *     Defines the cursor of an index (the Wait cursor while busy).
 * Results:
 *     The previous index.
 */
int vgDCursorSet(vgDWindow* w, int index) {
    int previous = w->cursor;
    if (w->dead || index < 0 || index >= vgDCursorCount) return previous;
    int shown = (w->state & vgDWinBusy) ? vgDCursorWait : index;
    XDefineCursor(w->display->dpy, w->xid, w->display->cursors[shown]);
    w->cursor = index;
    return previous;
}

/*
 * ----------------------------------------------------------------------
 * Geometry
 * ----------------------------------------------------------------------
 */

static void windowReparentList(vgDWindow* w, vgDWindow* parent) {
    if (w->parent != nullptr && w->parent->children != nullptr) {
        qxDlistDelElement(w->parent->children, w);
    }
    w->parent = parent;
    if (parent != nullptr && parent->children != nullptr) qxDlistAddHead(parent->children, w);
}

/*
 * vgDWindowDecorate --
 *     Turns an undecorated window into a decorated one under a new parent.
 */
void vgDWindowDecorate(vgDWindow* w, vgDWindow* parent) {
    if (w->dead) return;
    Display* dpy = w->display->dpy;
    w->state |= vgDWinUnmapExpected;
    XUnmapWindow(dpy, w->xid);
    XSetWindowAttributes a;
    a.override_redirect = False;
    a.save_under = False;
    XChangeWindowAttributes(dpy, w->xid, CWOverrideRedirect | CWSaveUnder, &a);
    XSizeHints h;
    memset(&h, 0, sizeof h);
    h.flags = USPosition | USSize;
    h.x = w->x;
    h.y = w->y;
    h.width = w->width;
    h.height = w->height;
    XSetWMNormalHints(dpy, w->xid, &h);
    windowReparentList(w, parent);
    XMapRaised(dpy, w->xid);
    w->state &= ~vgDWinSized;
    w->state |= vgDWinDecorated;
}

/*
 * vgDWindowMove --
 *     Moves the window: (x, y) in the parent's device coordinates, or root
 *     coordinates without a parent; kept on the screen.
 */
void vgDWindowMove(vgDWindow* w, int x, int y) {
    if (w->dead) return;
    vgDDisplay* d = w->display;
    if (w->parent != nullptr) {
        vgDWindow* p = w->parent;
        x = x + p->x + p->border;
        y = p->height - y - 1 + p->y + p->border;
    }
    w->state &= ~vgDWinSized;
    XSizeHints h;
    memset(&h, 0, sizeof h);
    h.x = x;
    h.y = y;
    h.width = w->width;
    h.height = w->height;
    int decorated = (w->state & vgDWinDecorated) != 0;
    windowClamp(d, decorated, &h);
    XMoveWindow(d->dpy, w->xid, h.x, h.y);
    if (decorated) {
        h.flags = PPosition;
        XSetWMNormalHints(d->dpy, w->xid, &h);
    }
    w->x = h.x;
    w->y = h.y;
}

void vgDWindowMoveReparent(vgDWindow* w, vgDWindow* parent, int x, int y) {
    if (w->dead) return;
    windowReparentList(w, parent);
    vgDWindowMove(w, x, y);
}

/*
 * vgDWindowResetSize --
 *     Stores size hints from a size record and, when asked, resizes the
 *     window to their size.
 */
void vgDWindowResetSize(vgDWindow* w, const vgSize* size, int resize) {
    if (w->dead) return;
    XSizeHints h;
    vgD_SizeHints(w->display, size, &h);
    XSetWMNormalHints(w->display->dpy, w->xid, &h);
    if (resize) {
        XResizeWindow(w->display->dpy, w->xid, static_cast<unsigned>(h.width),
                      static_cast<unsigned>(h.height));
    }
}

/*
 * vgDWindowTranslate --
 *     Converts a point between two windows' device coordinates; null
 *     stands for the root in X coordinates.
 */
void vgDWindowTranslate(vgDWindow* from, vgDWindow* to, int* x, int* y) {
    int rx = *x, ry = *y;
    if (from != nullptr) {
        rx = *x + from->x + from->border;
        ry = from->height - *y - 1 + from->y + from->border;
    }
    if (to != nullptr) {
        *x = rx - to->x - to->border;
        *y = to->height - (ry - to->y - to->border) - 1;
    } else {
        *x = rx;
        *y = ry;
    }
}

/*
 * ----------------------------------------------------------------------
 * Handler paths
 * ----------------------------------------------------------------------
 */

void vgDProcessRefresh(vgDWindow* w, const vgRect* r) {
    if (w->dead) return;
    w->display->expose(w, r, w->data);
}

void vgDProcessEnter(vgDWindow* w, int x, int y) {
    if (w->dead) return;
    w->lastX = x;
    w->lastY = y;
    w->display->enter(w, x, w->height - y - 1, w->data);
}

void vgDProcessLeave(vgDWindow* w) {
    if (w->dead) return;
    w->display->leave(w, w->data);
}

void vgDProcessFocusIn(vgDWindow* w, int x, int y) {
    if (w->dead) return;
    w->display->focusIn(w, x, w->height - y - 1, w->data);
}

void vgDProcessFocusOut(vgDWindow* w) {
    if (w->dead) return;
    w->display->focusOut(w, w->data);
}

void vgDProcessDrop(vgDWindow* w, const char* text, int x, int y) {
    if (w->dead) return;
    w->display->drop(w, text, x, w->height - y - 1, w->data);
}

/*
 * vgDProcessResize --
 *     Stores the new size, clips the window's contexts to its bounds and
 *     calls the configure handler.
 */
void vgDProcessResize(vgDWindow* w, int width, int height) {
    if (w->dead) return;
    w->width = width;
    w->height = height;
    if (vgDContextOpsV != nullptr && vgDContextOpsV->clip != nullptr && w->contexts != nullptr) {
        vgRect bounds;
        vgDWindowBounds(w, &bounds);
        for (void* c = qxDlistHead(w->contexts); c != nullptr; c = qxDlistNxtElement(w->contexts)) {
            vgDContextOpsV->clip(c, &bounds);
        }
    }
    w->display->configure(w, width, height, w->data);
}
