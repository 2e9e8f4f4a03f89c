// vgDWm.h -- the window-manager layer: detection of the window manager
// with its decoration preferences, and the ICCCM properties every new
// window starts with.

#pragma once

#include "vgDDisplay.h"

struct vgDWindow;

// Detects the window manager and registers its five preferences of the
// group "x" ("wm_relocates", "decowidth", "decoheight", "decoright",
// "decobottom"); the first registration of the group.
void vgDWmInitPrefs(vgDDisplay* d);

// The initial properties of a new window: hints, icon, class, names,
// command and normal hints, in one XSetWMProperties call.
void vgDWmSetInitialProperties(vgDWindow* w, vgDWindow* parent, int hasParent,
                               int startIconic, const char* title, void* icon, void* mask,
                               XSizeHints* hints);

// Until the rest of the layer lands: the close protocol of every window
// (WM_PROTOCOLS with WM_DELETE_WINDOW), so that window managers ask to
// close instead of killing the connection.
void vgD_WmProtocols(vgDWindow* w);
