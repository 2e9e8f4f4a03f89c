// vgDWindow.h -- device windows: one top-level X window of the program
// with the bookkeeping the event loop needs (geometry, state flags,
// drawing contexts, the device windows that belong to it, and the
// framework window it serves), and the paths that call the display's
// handlers for it.

#pragma once

#include "vgDDisplay.h"
#include "vgSize.h"

struct qxDlistList;

// Creation flags.
enum {
    vgDWinDepth1 = 1,           // one bit deep
    vgDWinBackingStore = 2,     // backing store asked for
    vgDWinNoDecoration = 4,     // override-redirect, no border
    vgDWinAtPointer = 8,        // placed at the pointer
    vgDWinExplicitPos = 16,     // set by the window layer; not read here
    vgDWinHidden = 32           // created unmapped
};

// State flags.
enum : uint8_t {
    vgDWinSized = 0x80,
    vgDWinMapped = 0x40,
    vgDWinBusy = 0x20,
    vgDWinDecorated = 0x10,
    vgDWinIconified = 0x08,
    vgDWinVisibility = 0x06,    // 4 unobscured, 2 partially, 0 fully obscured
    vgDWinUnmapExpected = 0x01
};
enum { vgDVisUnobscured = 4, vgDVisPartial = 2, vgDVisObscured = 0 };

// Focus flags.
enum : uint8_t { vgDWinHasFocus = 0x80 };

// A device window (allocation tag "vgDWindow").
typedef struct vgDWindow {
    vgDDisplay* display;
    Window xid;
    int32_t x, y;               // root coordinates of the outer corner
    int32_t width, height;      // inside size
    int32_t lastX, lastY;       // X coordinates of the last input or enter event
    int32_t cursor;             // last vgCursorVT value set
    int16_t border;             // 0 undecorated, else 1
    uint8_t dead;               // destroyed; only window-released is called now
    uint8_t state;              // vgDWin* state flags
    uint8_t focus;              // vgDWinHasFocus
    int32_t refCount;           // the window's own reference plus dispatches
    qxDlistList* contexts;      // drawing contexts
    qxDlistList* children;      // device windows whose parent this is
    void* data;                 // client data: the framework window
    struct vgDWindow* parent;   // owner, or null
} vgDWindow;

vgDWindow* vgDCreateWindow(vgDDisplay* d, const char* name, int flags, void* data,
                           vgDWindow* parent, const vgSize* size, void* icon, void* mask,
                           const int* x, const int* y);
void vgDDestroyWindow(vgDWindow* w);
void vgD_CopyWindow(vgDWindow* w);
void vgD_FreeWindow(vgDWindow* w);

void vgDWindowShow(vgDWindow* w);
void vgDWindowHide(vgDWindow* w);
int vgDWindowIsMapped(vgDWindow* w);
int vgDWindowIsIconified(vgDWindow* w);
int vgDWindowIsDecorated(vgDWindow* w);
int vgDWindowIsHidden(vgDWindow* w);
int vgDWindowDead(vgDWindow* w);
vgDDisplay* vgDWindowDisplay(vgDWindow* w);
void* vgDWindowData(vgDWindow* w);
void vgDWindowBounds(vgDWindow* w, vgRect* r);

void vgDWindowSetTitle(vgDWindow* w, const char* text);
void vgDWindowSetIconName(vgDWindow* w, const char* text);
void vgDWindowIcon(vgDWindow* w, void* bitmap, void* mask);
void vgDUseGeometrySpec();
void vgDWindowDecorate(vgDWindow* w, vgDWindow* parent);
void vgDWindowMove(vgDWindow* w, int x, int y);
void vgDWindowMoveReparent(vgDWindow* w, vgDWindow* parent, int x, int y);
void vgDWindowResetSize(vgDWindow* w, const vgSize* size, int resize);
void vgDWindowTranslate(vgDWindow* from, vgDWindow* to, int* x, int* y);
void vgDWindowBusy(vgDWindow* w, int flag);
int vgDCursorSet(vgDWindow* w, int index);

// Handler paths (device coordinates are made here).
void vgDProcessRefresh(vgDWindow* w, const vgRect* r);
void vgDProcessEnter(vgDWindow* w, int x, int y);
void vgDProcessLeave(vgDWindow* w);
void vgDProcessFocusIn(vgDWindow* w, int x, int y);
void vgDProcessFocusOut(vgDWindow* w);
void vgDProcessDrop(vgDWindow* w, const char* text, int x, int y);
void vgDProcessResize(vgDWindow* w, int width, int height);

// The state word of the input handler: bit 0 mapped, bit 1 sized.
int vgD_WindowStateWord(vgDWindow* w);

// The title rule: for a window with a parent the text after the last "->"
// that has something after it; ":" becomes "=" from 50 characters on.
// Results: a managed string.
char* vgD_Title(const char* name, int hasParent);

// The X backing_store attribute for a window created with flags.
int vgD_BackingStoreMode(vgDDisplay* d, int flags);

// Size hints from a size record; decorations always counted.
void vgD_SizeHints(vgDDisplay* d, const vgSize* size, XSizeHints* hints);

// The available screen size for a window, decorations counted when asked.
void vgD_Available(vgDDisplay* d, int decorated, int* width, int* height);
