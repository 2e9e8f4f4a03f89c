// vgDWm.cc -- the window-manager layer: which window manager runs, the
// decoration sizes that follow from it, and the ICCCM properties every
// new window starts with.

#include "vgDWm.h"

#include "vgDBitmap.h"
#include "vgDDnd.h"
#include "vgDWindow.h"

#include "qxPref.h"

#include <X11/Xatom.h>

#include <cstring>

static Atom wmAtom(Display* dpy, const char* name) {
    return XInternAtom(dpy, name, True);
}

/*
 * wmHasMotifInfo --
 *     Whether a Motif window manager announces itself: the atom
 *     _MOTIF_WM_INFO exists and the root window has a property of that
 *     name and type.
 */
static int wmHasMotifInfo(Display* dpy) {
    Atom info = wmAtom(dpy, "_MOTIF_WM_INFO");
    if (info == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(dpy, DefaultRootWindow(dpy), info, 0, 2, False, info, &type,
                                    &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    return status == Success && type == info;
}

/*
 * vgDWmInitPrefs --
 *     Detects the window manager and registers "wm_relocates" and the four
 *     decoration sizes with the defaults of that window manager.
 * Side effects:
 *     Sets the display's window-manager kind.
 */
void vgDWmInitPrefs(vgDDisplay* d)   // display being set up
{
    Display* dpy = d->dpy;
    int relocates = 1;
    int deco[4];   // width, height, right, bottom
    if (wmHasMotifInfo(dpy)) {
        d->wmKind = vgDWmMotif;
        if (wmAtom(dpy, "HP") != None) {
            deco[0] = 11, deco[1] = 30, deco[2] = 11, deco[3] = 11;
        } else if (wmAtom(dpy, "DEC_WM_OLD_ICCCM") != None) {
            deco[0] = 11, deco[1] = 30, deco[2] = 11, deco[3] = 11;
            relocates = 0;
        } else {
            deco[0] = 8, deco[1] = 25, deco[2] = 8, deco[3] = 8;
        }
    } else if (wmAtom(dpy, "_OLWM_TIMESTAMP") != None) {
        d->wmKind = vgDWmOpenLook;
        deco[0] = 5, deco[1] = 26, deco[2] = 5, deco[3] = 5;
    } else {
        d->wmKind = vgDWmOther;
        deco[0] = 2, deco[1] = 25, deco[2] = 2, deco[3] = 2;
    }
    qxPrefDB* p = d->prefs;
    qxWord w;
    qxPrefAdd(p, "wm_relocates", qxOnOffVT,
              "TRUE = window manager creates its parent window where we asked our window to be "
              "(most do); FALSE = window manager places our window where we asked it to be, "
              "reparenting our window without relocating it.",
              qxTypeLongToTypedata(&w, relocates));
    qxPrefAdd(p, "decowidth", qxIntVT,
              "Width of left window manager decorations.  The default varies with which window "
              "manager appears to be running.",
              qxTypeLongToTypedata(&w, deco[0]));
    qxPrefAdd(p, "decoheight", qxIntVT,
              "Height of top window manager decorations.  The default varies with which window "
              "manager appears to be running.",
              qxTypeLongToTypedata(&w, deco[1]));
    qxPrefAdd(p, "decoright", qxIntVT,
              "Width of right window manager decorations.  Defaults to value of \"decowidth\"",
              qxTypeLongToTypedata(&w, deco[2]));
    qxPrefAdd(p, "decobottom", qxIntVT,
              "Width of bottom window manager decorations.  Defaults to value of \"decowidth\"",
              qxTypeLongToTypedata(&w, deco[3]));
}

/*
 * vgDWmMergeIconHints --
 *     Sets the icon of hints: the bitmap's pixmap, or the display's default
 *     icon without a bitmap; the mask only together with a bitmap.
 */
void vgDWmMergeIconHints(vgDDisplay* d,      // display
                         void* bitmap,       // icon bitmap (vgDBitmap), or null
                         void* mask,         // icon mask (vgDBitmap), or null
                         XWMHints* hints)    // hints to change
{
    hints->flags &= ~(IconPixmapHint | IconMaskHint);
    hints->icon_pixmap =
        bitmap != nullptr ? vgDBitmapPixmap(static_cast<vgDBitmap*>(bitmap)) : d->defaultIcon;
    hints->flags |= IconPixmapHint;
    if (bitmap != nullptr && mask != nullptr) {
        hints->icon_mask = vgDBitmapPixmap(static_cast<vgDBitmap*>(mask));
        hints->flags |= IconMaskHint;
    }
}

/*
 * vgDWmSetInitialProperties --
 *     Writes a new window's hints, icon, class, names, command and normal
 *     hints in one XSetWMProperties call.
 */
void vgDWmSetInitialProperties(vgDWindow* w,          // the new window
                               vgDWindow* parent,     // its owner, or null
                               int hasParent,         // the window has an owner
                               int startIconic,       // start as an icon
                               const char* title,     // title, or null for no names
                               void* icon,            // icon bitmap, or null
                               void* mask,            // icon mask, or null
                               XSizeHints* hints)     // normal hints
{
    vgDDisplay* d = w->display;
    XWMHints wm;
    memset(&wm, 0, sizeof wm);
    wm.flags = InputHint | StateHint | WindowGroupHint | IconPixmapHint;
    wm.input = True;
    wm.initial_state = startIconic ? IconicState : NormalState;
    wm.window_group = (hasParent && parent != nullptr) ? parent->xid : w->xid;
    vgDWmMergeIconHints(d, icon, mask, &wm);

    XClassHint cls;
    cls.res_name = d->programName;
    cls.res_class = const_cast<char*>("Quillamot");

    XTextProperty name;
    XTextProperty* namep = nullptr;
    char* list[1] = {const_cast<char*>(title)};
    if (title != nullptr && XStringListToTextProperty(list, 1, &name)) namep = &name;

    char* argv[1] = {d->programName};
    XSetWMProperties(d->dpy, w->xid, namep, namep, argv, 1, hints, &wm, &cls);
    if (namep != nullptr) XFree(name.value);
}

/*
 * ----------------------------------------------------------------------
 * Window properties
 * ----------------------------------------------------------------------
 */

// Motif hint words: flags (functions and decorations given), functions,
// decorations, input mode.
enum {
    wmMotifFlags = 3,
    wmMotifFunctionsAll = 62,       // resize, move, minimize, maximize, close
    wmMotifFunctionsFixed = 44,     // move, minimize, close
    wmMotifDecorAll = 126,          // border, resize, title, menu, minimize, maximize
    wmMotifDecorPopup = 94,         // the same without minimize
    wmMotifDecorNoHeader = 120,     // title, menu, minimize, maximize
    wmMotifDecorNoResize = 68,      // resize handles, maximize
    wmMotifDecorAllFlag = 1         // "all decorations"
};

// The OpenLook window-attribute form, settled on the first pop-up.
enum { wmOlFormUnknown, wmOlFormThree, wmOlFormFive };
static int wmOlForm = wmOlFormUnknown;

static void wmChange(vgDDisplay* d, Window w, Atom property, Atom type, int mode,
                     const long* words, int count) {
    XChangeProperty(d->dpy, w, property, type, 32, mode,
                    reinterpret_cast<const unsigned char*>(words), count);
}

/*
 * wmOlSettleForm --
 *     Reads the root window's _SUN_WM_PROTOCOLS (at most 256 atoms) once:
 *     the five-word attribute form when it lists _SUN_OL_WIN_ATTR_5.
 */
static void wmOlSettleForm(vgDDisplay* d) {
    if (wmOlForm != wmOlFormUnknown) return;
    wmOlForm = wmOlFormThree;
    Atom five = wmAtom(d->dpy, "_SUN_OL_WIN_ATTR_5");
    Atom protocols = wmAtom(d->dpy, "_SUN_WM_PROTOCOLS");
    if (five == None || protocols == None) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(d->dpy, DefaultRootWindow(d->dpy), protocols, 0, 256, False,
                                    XA_ATOM, &type, &format, &count, &after, &data);
    if (status == Success && type == XA_ATOM && format == 32 && data != nullptr) {
        const auto* atoms = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count && i < 256; i++) {
            if (static_cast<Atom>(atoms[i]) == five) wmOlForm = wmOlFormFive;
        }
    }
    if (data != nullptr) XFree(data);
}

// _OL_DECOR_DEL or _OL_DECOR_ADD from decoration flags.
static void wmOlDecor(vgDDisplay* d, Window w, Atom property, int flags) {
    long atoms[2];
    int n = 0;
    if (flags & vgDWmHeader) atoms[n++] = static_cast<long>(d->atoms[vgDAtomOlDecorHeader]);
    if (flags & vgDWmResize) atoms[n++] = static_cast<long>(d->atoms[vgDAtomOlDecorResize]);
    if (n > 0) wmChange(d, w, property, XA_ATOM, PropModeAppend, atoms, n);
}

/*
 * vgDWmSetProperties --
 *     Writes the window-manager properties of a window in the dialect of
 *     the window manager that runs.
 * Side effects:
 *     Properties of the X window; the OpenLook attribute form is settled
 *     on the first pop-up of the run.
 */
void vgDWmSetProperties(vgDWindow* w,          // the window
                        vgDWindow* parent,     // its owner, or null
                        int hasParent,         // the window has an owner
                        const vgSize* size,    // its size record, or null
                        int remove,            // vgDWmHeader | vgDWmResize to take away
                        int add)               // and to add
{
    vgDDisplay* d = w->display;
    Display* dpy = d->dpy;
    const uint8_t widths = vgSizeMinWidthSet | vgSizeMaxWidthSet;
    const uint8_t heights = vgSizeMinHeightSet | vgSizeMaxHeightSet;
    if (size != nullptr && (size->set & widths) == widths && (size->set & heights) == heights &&
        size->minWidth == size->maxWidth && size->minHeight == size->maxHeight) {
        remove |= vgDWmResize;
    }

    if (d->wmKind != vgDWmOpenLook) {
        long hints[4] = {wmMotifFlags, wmMotifFunctionsAll,
                         hasParent ? wmMotifDecorPopup : wmMotifDecorAll, 0};
        if (remove & vgDWmHeader) hints[2] &= ~static_cast<long>(wmMotifDecorNoHeader);
        if (remove & vgDWmResize) {
            hints[2] &= ~static_cast<long>(wmMotifDecorNoResize);
            hints[1] = wmMotifFunctionsFixed;
        }
        if (hints[2] == wmMotifDecorAll) hints[2] = wmMotifDecorAllFlag;
        Atom motif = d->atoms[vgDAtomMotifWmHints];
        wmChange(d, w->xid, motif, motif, PropModeReplace, hints, 4);
    } else {
        long interest[11] = {0, 1, static_cast<long>(w->xid), 0, 4, 0, 1, 0, 0, w->width, w->height};
        Atom site = d->atoms[vgDAtomSunDragdropInterest];
        wmChange(d, w->xid, site, site, PropModeReplace, interest, 11);
        if (hasParent) {
            wmOlSettleForm(d);
            Atom attr = d->atoms[vgDAtomOlWinAttr];
            long cmd = static_cast<long>(d->atoms[vgDAtomOlWtCmd]);
            if (wmOlForm == wmOlFormFive) {
                long words[5] = {5, cmd, 0, 1, 0};
                wmChange(d, w->xid, attr, attr, PropModeReplace, words, 5);
            } else {
                long words[3] = {cmd, static_cast<long>(d->atoms[vgDAtomOlMenuLimited]), 1};
                wmChange(d, w->xid, attr, attr, PropModeReplace, words, 3);
            }
        }
        wmOlDecor(d, w->xid, d->atoms[vgDAtomOlDecorDel], remove);
        wmOlDecor(d, w->xid, d->atoms[vgDAtomOlDecorAdd], add);
    }

    if (hasParent && parent != nullptr && qxPrefVal(d->prefs, "transients") != 0 &&
        (parent->state & vgDWinMapped) && !(parent->state & vgDWinIconified)) {
        XSetTransientForHint(dpy, w->xid, parent->xid);
    }

    long protocols[2] = {static_cast<long>(d->atoms[vgDAtomWmDeleteWindow]),
                         static_cast<long>(d->atoms[vgDAtomMotifWmMessages])};
    wmChange(d, w->xid, d->atoms[vgDAtomWmProtocols], XA_ATOM, PropModeAppend, protocols,
             d->wmKind == vgDWmMotif ? 2 : 1);
    if (d->wmKind == vgDWmMotif) {
        long offset = static_cast<long>(d->atoms[vgDAtomMotifWmOffset]);
        wmChange(d, w->xid, d->atoms[vgDAtomMotifWmMessages], XA_ATOM, PropModeAppend, &offset, 1);
    }
}

/*
 * ----------------------------------------------------------------------
 * Motif messages
 * ----------------------------------------------------------------------
 */

/*
 * vgDWmProcessMotifWmMessages --
 *     The offset message of a Motif window manager gives the real
 *     decoration sizes: the first one sets "decowidth" and "decoright" to
 *     its second datum and "decoheight" and "decobottom" to its third,
 *     while the sizes are still the detected defaults.  Any client can
 *     send the message, and the sizes keep every window on the screen:
 *     values outside 0..200 are ignored.
 */
void vgDWmProcessMotifWmMessages(vgDDisplay* d,             // display
                                 vgDWindow*,                // window the message came to
                                 XClientMessageEvent* e)    // the message
{
    if (e->format != 32 || static_cast<Atom>(e->data.l[0]) != d->atoms[vgDAtomMotifWmOffset]) return;
    if (!(d->decoAuto & 0x80)) return;
    long dx = e->data.l[1], dy = e->data.l[2];
    if (dx < 0 || dx > 200 || dy < 0 || dy > 200) return;
    d->decoAuto &= static_cast<uint8_t>(~0x80);
    qxWord v;
    qxPrefSetval(d->prefs, "decowidth", qxTypeLongToTypedata(&v, dx));
    qxPrefSetval(d->prefs, "decoright", qxTypeLongToTypedata(&v, dx));
    qxPrefSetval(d->prefs, "decoheight", qxTypeLongToTypedata(&v, dy));
    qxPrefSetval(d->prefs, "decobottom", qxTypeLongToTypedata(&v, dy));
}

const vgDClientOps vgDWmClientOps = {
    vgDWmProcessMotifWmMessages,
    [](vgDDisplay*, vgDWindow* w, XClientMessageEvent* e) { vgDDndProcessOpenwinDrop(w, e); },
    [](vgDDisplay*, vgDWindow* w, XClientMessageEvent* e) { vgDDndProcessOldOpenwinDrop(w, e); },
};
