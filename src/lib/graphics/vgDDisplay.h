// vgDDisplay.h -- the device display: the X connection through the X
// Toolkit, the per-display tables of the device layer, the preference
// group "x", and the program's one event loop.
//
// The window layer opens the display once with its ten handlers and sets
// its before-blocking hook; from then on every X event reaches it as a
// call of one of those handlers, with device coordinates (y grows upwards
// from the window's bottom edge) and the window's client data last.
//
// Set-up hands the application context to the inter-tool layer's X
// Toolkit event environment and installs the wake-up event as its event
// generator, so that one wait serves sockets, pipes and ptys too.
//
// Seams for modules that come later, each a process-wide hook that is
// null (or does nothing) until its module fills it:
//   vgDContextOpsV     drawing contexts: flushing batched output, clipping
//   vgDSelectionOpsV   selections: SelectionClear / SelectionRequest,
//                      giving up the selection when a window dies
//   vgDClientOpsV      Motif window-manager messages and the two drop
//                      protocols of the client-message dispatch

#pragma once

#include "qxlib.h"
#include "qxType.h"
#include "vgRect.h"

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct qxDlistList;
struct qxPrefDB;
struct qxSymTable;
struct vgDWindow;
struct vgDDisplay;

// The ten handlers of the window layer.  Each gets the device window first
// and the window's client data last.
typedef void (*vgDInputProc)(vgDWindow* w, int code, int x, int y, void* data, int state);
typedef void (*vgDConfigureProc)(vgDWindow* w, int width, int height, void* data);
typedef void (*vgDExposeProc)(vgDWindow* w, const vgRect* r, void* data);
typedef void (*vgDPointProc)(vgDWindow* w, int x, int y, void* data);     // enter, focus-in
typedef void (*vgDDataProc)(vgDWindow* w, void* data);   // leave, focus-out, released, lost
typedef void (*vgDDropProc)(vgDWindow* w, const char* text, int x, int y, void* data);

// The before-blocking hook; qxDummyProc (never called) when none is set.
typedef void (*vgDHookProc)(qxWord arg);

// Colour state, filled by the colour module (vgColor.h).
#define VGD_COLOR_COUNT 22
typedef struct vgDColors {
    Visual* visual;             // for new windows
    int depth;                  // of that visual
    Colormap colormap;
    unsigned long windowBg;     // window background and border pixel
    unsigned long fg, bg;       // default foreground and background
    unsigned long red, white;   // the Slash cursor's colours
    int count;                  // usable colour indices (vgDNumColors)
    int source;                 // how the palette was got (vgDColorSource*)
    unsigned long planeMask;    // the palette cells' planes, or all planes
    unsigned long pixels[VGD_COLOR_COUNT];   // by colour index
    int rasterOps[8];           // X function of each raster operation
} vgDColors;

// Window-manager kinds.
enum { vgDWmOpenLook = 0, vgDWmMotif = 1, vgDWmOther = 2 };

// Own-selection flags.
enum { vgDOwnPrimary = 0x80, vgDOwnClipboard = 0x40 };

// The atom list, in this order.
enum {
    vgDAtomWmProtocols, vgDAtomWmDeleteWindow, vgDAtomClipboard, vgDAtomLength,
    vgDAtomSunDragdropTrigger, vgDAtomSunDragdropInterest, vgDAtomXvDoDragLoad,
    vgDAtomOlDecorResize, vgDAtomOlDecorHeader, vgDAtomOlDecorClose, vgDAtomOlDecorPin,
    vgDAtomOlDecorAdd, vgDAtomOlDecorDel, vgDAtomOlWtCmd, vgDAtomOlMenuLimited,
    vgDAtomOlWinAttr, vgDAtomOlWinBusy, vgDAtomMotifWmHints, vgDAtomMotifWmMessages,
    vgDAtomMotifWmOffset, vgDAtomCount
};

// The names of the atom list, in its order.
extern const char* const vgD_AtomNamesV[vgDAtomCount];

// Values of vgCursorVT.
enum {
    vgDCursorNull, vgDCursorArrow, vgDCursorCross, vgDCursorIBeam, vgDCursorIcon,
    vgDCursorUpArrow, vgDCursorWait, vgDCursorHand, vgDCursorSlash, vgDCursorCount
};

// Values of vgDPasteFromVT and vgDBackingStoreVT.
enum { vgDClipboardOnly, vgDClipboardFirst, vgDPrimaryFirst, vgDPrimaryFirstIgnoreClipboard };
enum { vgDBsNever, vgDBsWhenMapped, vgDBsAlways, vgDBsPerWindow };

#define VGD_FONT_SLOTS 32
#define VGD_LARGE_ELLIPSE 800

// The device display (allocation tag "vgDDisplay").
typedef struct vgDDisplay {
    Display* dpy;                       // the X connection
    vgDColors colors;                   // colour state
    char* programName;                  // managed copy of the program's base name
    void* fonts[VGD_FONT_SLOTS];        // font slots, empty until fonts land
    qxSymTable* windows;                // X window id -> vgDWindow*
    int mappedCount;                    // windows whose mapped flag is set
    GC defaultGC;                       // on the root window
    qxPrefDB* prefs;                    // the group "x"
    unsigned int pointerState;          // X modifier and button mask of the last input
    int lastClickCode;                  // click memory; -1: none
    Time lastClickTime;
    int lastClickX, lastClickY;         // X coordinates
    vgDWindow* lastClickWindow;
    int64_t clickTimeout;               // multi-click time-out, milliseconds
    int64_t clickDistance2;             // squared click distance
    vgDWindow* selectionOwner;
    char* selectionText;
    int selectionLength;
    uint8_t ownSelection;               // vgDOwnPrimary | vgDOwnClipboard
    int wmKind;                         // vgDWm*
    uint8_t decoAuto;                   // 0x80: decoration sizes not given by the user
    Pixmap defaultIcon;                 // 48x48, one bit deep
    Atom* atoms;                        // vgDAtomCount atoms (tag "vgDAtomList")
    Cursor cursors[vgDCursorCount];
    qxDlistList* timers;                // live timers, newest first
    qxDlistList* bitmaps;               // bitmaps (filled by the bitmap module)
    vgDInputProc input;                 // the ten handler slots
    vgDConfigureProc configure;
    vgDExposeProc expose;
    vgDPointProc enter;
    vgDDataProc leave;
    vgDPointProc focusIn;
    vgDDataProc focusOut;
    vgDDropProc drop;
    vgDDataProc released;
    vgDDataProc selectionLost;
    vgDHookProc hook;                   // before-blocking hook
    qxWord hookArg;
    int largeEllipse;                   // 800
    XtAppContext app;                   // the X Toolkit application context
    Widget toplevel;                    // never realised
} vgDDisplay;

extern qxTypespec vgDDisplayTS, vgDWindowTS, vgCursorTS, vgDPasteFromTS, vgDBackingStoreTS;
#define vgDDisplayVT (&vgDDisplayTS)
#define vgDWindowVT (&vgDWindowTS)
#define vgCursorVT (&vgCursorTS)
#define vgDPasteFromVT (&vgDPasteFromTS)
#define vgDBackingStoreVT (&vgDBackingStoreTS)

/*
 * Seams filled by later modules.
 */

// Drawing contexts of a window (its contexts list holds them).
typedef struct vgDContextOps {
    void (*flush)(void* context);                   // send batched lines and points
    void (*clip)(void* context, const vgRect* r);   // clip to the window's new bounds
} vgDContextOps;
extern const vgDContextOps* vgDContextOpsV;

// Selections.
typedef struct vgDSelectionOps {
    void (*clear)(vgDDisplay* d, vgDWindow* w, XEvent* e);     // SelectionClear
    void (*request)(vgDDisplay* d, vgDWindow* w, XEvent* e);   // SelectionRequest
    void (*giveUp)(vgDWindow* w);                              // the window dies
    // An event of another client's window (a transfer in progress);
    // nonzero when it took the event.
    int (*foreign)(vgDDisplay* d, XEvent* e);
    // The display is being destroyed: transfers in progress end.
    void (*displayGone)(vgDDisplay* d);
} vgDSelectionOps;
extern const vgDSelectionOps* vgDSelectionOpsV;

// Client messages of the window-manager and drop protocols.
typedef struct vgDClientOps {
    void (*motif)(vgDDisplay* d, vgDWindow* w, XClientMessageEvent* e);
    void (*sunDrop)(vgDDisplay* d, vgDWindow* w, XClientMessageEvent* e);
    void (*xvDrop)(vgDDisplay* d, vgDWindow* w, XClientMessageEvent* e);
} vgDClientOps;
extern const vgDClientOps* vgDClientOpsV;

/*
 * The display.
 */

vgDDisplay* vgDCreateDisplay(int* argc, char** argv, vgDInputProc input,
                             vgDConfigureProc configure, vgDExposeProc expose,
                             vgDPointProc enter, vgDDataProc leave, vgDPointProc focusIn,
                             vgDDataProc focusOut, vgDDropProc drop, vgDDataProc released,
                             vgDDataProc selectionLost);
void vgDDestroyDisplay(vgDDisplay* d);
void vgDCallBeforeBlocking(vgDDisplay* d, vgDHookProc fn, qxWord arg);

/*
 * The loop.
 */

void vgDLoop(vgDDisplay* d);
void vgDLoopPop();
void vgDProcess(vgDDisplay* d);
void vgDProcessPending(vgDDisplay* d);
void vgDProcessPendingAll(vgDDisplay* d);
void vgDNextEvent(vgDDisplay* d, XEvent* event);
int vgDWaitForEvent(vgDDisplay* d, int type, XEvent* event);
int vgD_WaitForEvents(vgDDisplay* d, int type, int other, XEvent* event);
int vgDPending(vgDDisplay* d, vgDWindow* w, const uint32_t* globalSet, const uint32_t* windowSet);
void vgDFlushDisplay(vgDDisplay* d);
void vgD_GenDummyEvent();
void vgD_DispatchEvent(vgDDisplay* d, vgDWindow* w, XEvent* event);

// The nesting and exit levels of vgDLoop (process-wide).
int vgDLoopLevel();

// The current display: the one created last, null once it is destroyed.
vgDDisplay* vgDCurrentDisplay();
// Makes a record built without vgDCreateDisplay the current display.
void vgD_AdoptDisplay(vgDDisplay* d);

/*
 * Small queries.
 */

vgDWindow* vgDX_FindWindow(vgDDisplay* d, Window id);
XrmDatabase vgDDisplayDatabase(vgDDisplay* d);
const char* vgDDisplayName(vgDDisplay* d);
void vgDDisplaySize(vgDDisplay* d, int* width, int* height);
void vgDResolution(vgDDisplay* d, double* x, double* y);
int vgDDrawable();

// The process-wide geometry resource, read at set-up.
typedef struct vgDGeometry {
    int mask;                   // XParseGeometry's flags; 0: none
    int x, y;
    unsigned int width, height;
    int iconic;                 // the iconic resource was "on"
} vgDGeometry;
extern vgDGeometry vgD_GeometryV;

// Saturates a 64-bit product of outside values into 32 bits.
int64_t vgD_SatMul(int64_t a, int64_t b);
