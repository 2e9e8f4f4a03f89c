// vcWin.h -- windows: the framework's top-level and pop-up windows, the
// display they live on and the work done before the loop blocks.
//
// A window is one device window showing a tree of regions under a root
// region of the facility "vcWin" whose data is the window.  Every live
// window is in one list, newest first.  vcWinCreateDisplay opens the
// display with the window layer's event handlers and its before-blocking
// hook.

#pragma once

#include "qxEx.h"
#include "qxType.h"
#include "vcNotify.h"

struct vcFacility;
struct vcRegion;
struct vcEvent;
struct vgDDisplay;
struct vcBrastile;
struct vgDWindow;
struct qxDlistList;

// Creation flags (vcWinFlagVT).
enum {
    vcWinNoCmdline = 0x001,
    vcWinNoStatus = 0x002,
    vcWinNoMenus = 0x004,
    vcWinNoDecoration = 0x008,
    vcWinPinupFlag = 0x010,
    vcWinNoBindings = 0x020,
    vcWinBindings = 0x040,
    vcWinNoMacros = 0x080,
    vcWinBackingStore = 0x100,
    vcWinHidden = 0x200
};

// State byte A.
enum : uint8_t {
    vcWinDrawn = 0x01,
    vcWinExposed = 0x02,
    vcWinConfigured = 0x04,
    vcWinDestroyedFlag = 0x08,
    vcWinResizeQueued = 0x10,
    vcWinRedrawQueued = 0x20,
    vcWinEnterPending = 0x40,
    vcWinMotionPending = 0x80
};

// State byte B.
enum : uint8_t {
    vcWinModifiedFlag = 0x80,
    vcWinFocus = 0x40,
    vcWinFocusArrived = 0x20,
    vcWinBusyMark = 0x10,
    vcWinBusyCounted = 0x08
};

// A framework window (allocation tag "vcWindow").
typedef struct vcWindow {
    struct vgDWindow* dwindow;      // its client data is this window
    struct vgDDisplay* display;
    struct vcBrastile* shell;
    char* name;                     // owned; also the title
    void* icon;                     // device bitmap or null
    void* iconMask;
    char* confirmMessage;           // owned or null
    struct vcRegion* root;          // facility "vcWin"; one reference held
    struct vcRegion* owner;         // the shown region (no reference)
    struct vcRegion* status;        // status line of the frame, or null
    struct vcRegion* bindings;      // bindings display of the frame, or null
    struct vcRegion* defaultAction; // one reference, or null
    qxTypespec* grabTs;             // null when no grab is active
    qxWord grabData;
    struct vcBind* grabBindings;    // one reference
    struct vcWindow* forwardTo;     // one reference, or null
    struct vcWindow* forwardFrom;   // one reference, or null
    int cursor;                     // vgCursorVT value
    struct vcWindow* parent;        // one reference, or null
    struct qxDlistList* children;   // child windows, one reference each; or null
    struct vcNotify* destroyNotifiers;
    struct vcNotify* closeNotifiers;
    struct vcNotify* refreshNotifiers;
    struct qxDlistList* queuedInput;  // events before the first configure, or null
    struct vcRegion* selectionOwner;  // one reference, or null
    int pointerX, pointerY;         // -1 at creation
    int32_t refCount;               // 2 at creation
    uint8_t stateA;                 // vcWinDrawn ...
    uint8_t stateB;                 // vcWinModifiedFlag ...
    int flags;                      // creation flags
    vscmSexp grabCell;              // the script value of a grab, a collector root meanwhile
} vcWindow;

extern qxTypespec vcWindowTS, vcWinFlagTS;
#define vcWindowVT (&vcWindowTS)
#define vcWinFlagVT (&vcWinFlagTS)

extern struct vcFacility* vcWinFacV;

// A visitor of vcWinForEachWindow: nonzero goes on, 0 stops the walk.
typedef int (*vcWinVisitProc)(vcWindow* window, void* data);

void vcWinInit();
vcWindow* vcWinCopy(vcWindow* window);
void vcWinFree(vcWindow* window);
vcWindow* vcWinCreateRegion(struct vcBrastile* shell, vcWindow* parent, struct vcRegion* region,
                            int flags);
vcWindow* vcWinCreatePopupAt(vcWindow* parent, struct vcRegion* region, int x, int y, int flags);
int vcWinIsAlive(vcWindow* window);
const char* vcWinName(vcWindow* window);
struct vgDWindow* vcWinDwindow(vcWindow* window);
struct vcRegion* vcWinRegion(vcWindow* window);
vcWindow* vcWinParent(vcWindow* window);
vcWindow* vcWinFind(const char* name);
vcWindow* vcWinLastWindow();
int vcWinEverRefreshed(vcWindow* window);
struct vgDDisplay* vcWinDdisplay(vcWindow* window);
struct vcBrastile* vcWinBrastile(vcWindow* window);
void vcWinSetOwnerRegion(vcWindow* window, struct vcRegion* region);
int vcWinHasCmdline(vcWindow* window);
int vcWinIsBusy(vcWindow* window);
int vcWinIsIconified(vcWindow* window);
int vcWinIsDecorated(vcWindow* window);
const char* vcWinConfirmMessage(vcWindow* window);
void vcWinSetConfirmMessage(vcWindow* window, const char* text);
void vcWinKey(vcWindow* window, int code, int x, int y);
struct vcCmd* vcWinFindCommand(vcWindow* window, int code, int x, int y, qxTypespec** ts,
                               qxWord* data, struct vcRegion** region, int click);
void vcWinFindData(vcWindow* window, struct vcCmd* cmd, struct vcRegion** region,
                   qxTypespec** ts, qxWord* data);
qxWord vcWinData(vcWindow* window, qxTypespec* ts);
void vcWinForward(vcWindow* window, vcWindow* target);
void vcWinClose(vcWindow* window);
vcWindow* vcWinLastNthWindow(int n);
vcWindow* vcWinAncestor(vcWindow* window);
void vcWinSetTitle(vcWindow* window, const char* text);
const char* vcWinTitle(vcWindow* window);
void vcWinShow(vcWindow* window);
void vcWinHide(vcWindow* window);
int vcWinIsHidden(vcWindow* window);
int vcWinIsMapped(vcWindow* window);
void vcWinDestroyNotify(vcWindow* window, vcNotifyProc fn, qxWord data);
void vcWinDestroyNotifyKestrel(vcWindow* window, vscmSexp proc);
void vcWinCallOnClose(vcWindow* window, vcNotifyProc fn, qxWord data);
void vcWinCallOnCloseKestrel(vcWindow* window, vscmSexp proc);
void vcWinCallOnRefresh(vcWindow* window, vcNotifyProc fn, qxWord data);
void vcWinCallOnRefreshKestrel(vcWindow* window, vscmSexp proc);
void vcWinUnforward(vcWindow* window);
struct vgDDisplay* vcWinCreateDisplay(int* argc, char** argv);
void vcWinBeforeBlocking(qxWord data);
int vcWinForEachWindow(vcWinVisitProc fn, void* data);
int vcWinDestroy(vcWindow* window, void* data);
struct vcRegion* vcWinOwnerRegion(vcWindow* window);
vcWindow* vcWinLastTopLevel();
void vcWinRunCmdline(vcWindow* window, struct vcEvent* event, const char* line);
int vcWinRunCmdline2(vcWindow* window, struct vcEvent* event, const char* line);
vcWindow* vcWinDwindowToWindow(struct vgDWindow* dwindow);
int vcWinHasFocus(vcWindow* window);
void vcWinQueueResize(vcWindow* window);
void vcWinResize(vcWindow* window, int force);
void vcWinResizeTo(vcWindow* window, int force, const struct vgSize* size);
void vcWinQueueRedraw(vcWindow* window);
void vcWinRedraw(vcWindow* window);

/*
 * Window services.
 */
vcWindow* vcWinCreate(struct vcBrastile* shell, vcWindow* parent, struct vcRegion* region,
                      const char* icon, int flags);
vcWindow* vcWinCreatePopup(vcWindow* parent, struct vcRegion* region, struct vcRegion* owner,
                           int flags);
vcWindow* vcWinCreateData(struct vcBrastile* shell, struct vcFacility* fac, const char* name,
                          vcWindow* parent, qxWord data, int width, int height, int flags);
void vcWinPinup(vcWindow* window, vcWindow* parent);
void vcWinMoveReparent(vcWindow* window, vcWindow* parent, int x, int y);
void vcWinMove(vcWindow* window, int x, int y);
void vcWinSetIconName(vcWindow* window, const char* text);
int vcWinIcon(vcWindow* window, const char* name);
int vcWinDrawable(vcWindow* window);
int vcWinInterrupt(vcWindow* window, struct vcFacility* fac);
void vcWinClearStatus(vcWindow* window);
void vcWinAddStatus(vcWindow* window, const char* text);
int vcWinHasStatus(vcWindow* window);
void status_msg(vcWindow* window, const char* text);
void vcWinBusy(vcWindow* window, int on);
void vcWinBusy1(vcWindow* window, int on);
int vcWinSetCursor(vcWindow* window, int cursor);
void vcWinModified(vcWindow* window, int flag);
int vcWinIsModified(vcWindow* window);
void vcWinSetDefaultAction(vcWindow* window, struct vcRegion* region);
struct vcRegion* vcWinGetDefaultAction(vcWindow* window);
int vcWinDefaultAction(vcWindow* window, struct vcEvent* event);
void vcWinVisualBell(vcWindow* window);
void vcWinStoreCutBuffer(vcWindow* window, struct vcRegion* region, const char* text, int length);
struct vcRegion* vcWinSelectionOwner(struct vcBrastile* shell);
void vcWinGrabData(vcWindow* window, struct vcBind* bindings, qxTypespec* ts, qxWord* data);
void vcWinGrab(vcWindow* window, struct vcBind* bindings);
void vcWinUngrabData(vcWindow* window);
void vcWinUpdateMenus(vcWindow* window);
void vcWinUpdateBindings(vcWindow* window, int x, int y);

// The script functions of the facility "vcWin" (vcWinPkg.cc).
void vcWin_RegisterCallbacks(vscmSexp package);

/*
 * Shared by the window modules.
 */
// Throws 1330 with where and the window's name for a destroyed window.
void vcWin_Check(vcWindow* window, const char* where);
// Reports the pending failure into the window and disposes of it.
void vcWin_ReportPending(vcWindow* window);
// Runs body; an ordinary failure is reported into the window.
template <class Body>
inline void vcWin_Reported(vcWindow* window, Body body) {
    qxExTry(qxExFailed, body, [&] { vcWin_ReportPending(window); });
}
// Applies the cursor rule to the window's device window.
void vcWin_ShowCursor(vcWindow* window);
// Whether the collection and bindings-display timers are armed.
void vcWin_TimersArmed(int* gc, int* bindings);
// The number of windows in the counted busy state.
int vcWin_BusyCount();
// A window in the counted busy state is destroyed: it leaves the count.
void vcWin_BusyGone(vcWindow* window);
// Releases an active grab (nothing without one).
void vcWin_ReleaseGrab(vcWindow* window);
// Tells the owner region of the window's selection that it lost it
// (unless it is destroyed) and forgets it.
void vcWin_ClearSelectionOwner(vcWindow* window);
