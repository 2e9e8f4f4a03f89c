// vgDWm.cc -- the window-manager layer: which window manager runs, the
// decoration sizes that follow from it, and the ICCCM properties every
// new window starts with.

#include "vgDWm.h"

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
    // Bitmaps come with their module: until then every window shows the
    // default icon, and a mask is never set.
    (void)icon;
    (void)mask;
    wm.icon_pixmap = d->defaultIcon;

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
 * vgD_WmProtocols --
 *     Asks for close requests instead of a killed connection.
 */
void vgD_WmProtocols(vgDWindow* w)   // the new window
{
    vgDDisplay* d = w->display;
    XChangeProperty(d->dpy, w->xid, d->atoms[vgDAtomWmProtocols], XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&d->atoms[vgDAtomWmDeleteWindow]), 1);
}
