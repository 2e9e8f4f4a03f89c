// vgDWm.h -- the window-manager layer: detection of the window manager
// with its decoration preferences, the ICCCM properties every new window
// starts with, the Motif and OpenLook dialects for decorations, window
// type and close requests, and the Motif offset message that corrects
// the decoration sizes once.

#pragma once

#include "vgDDisplay.h"
#include "vgSize.h"

struct vgDWindow;

// Decoration flags of vgDWmSetProperties.
enum { vgDWmHeader = 1, vgDWmResize = 2 };

// Detects the window manager and registers its five preferences of the
// group "x" ("wm_relocates", "decowidth", "decoheight", "decoright",
// "decobottom"); the first registration of the group.
void vgDWmInitPrefs(vgDDisplay* d);

// Sets the icon of existing hints: the bitmap (vgDBitmap) or the default
// icon, and the mask only when both are given.
void vgDWmMergeIconHints(vgDDisplay* d, void* bitmap, void* mask, XWMHints* hints);

// The initial properties of a new window: hints, icon, class, names,
// command and normal hints, in one XSetWMProperties call.
void vgDWmSetInitialProperties(vgDWindow* w, vgDWindow* parent, int hasParent,
                               int startIconic, const char* title, void* icon, void* mask,
                               XSizeHints* hints);

// The window-manager properties of a window: decorations and functions,
// the OpenLook drop site and window attributes, the transient-for hint,
// the close protocol and the Motif offset request.  remove and add are
// vgDWmHeader | vgDWmResize; a size record with fixed width and height
// removes the resize handles.
void vgDWmSetProperties(vgDWindow* w, vgDWindow* parent, int hasParent, const vgSize* size,
                        int remove, int add);

// A _MOTIF_WM_MESSAGES client message: the offset message sets the four
// decoration sizes once, unless the user gave them.
void vgDWmProcessMotifWmMessages(vgDDisplay* d, vgDWindow* w, XClientMessageEvent* e);

// The client messages the dispatch hands to this layer and the drops.
extern const vgDClientOps vgDWmClientOps;
