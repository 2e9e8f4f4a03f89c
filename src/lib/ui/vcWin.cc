// vcWin.cc -- windows: the window record, creation and destruction, the
// window list, the display's event handlers and the before-blocking hook.

#include "vcWin.h"

#include "vcBind.h"
#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcFrame.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcShowBind.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDBitmap.h"
#include "vgDDisplay.h"
#include "vgDTimer.h"
#include "vgDWindow.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxDlist.h"
#include "qxEx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The text form is the window's name ("(destroyed)" once destroyed); a
// window is found from text by its name.
static void winFormat(vcWindow* w, qxTypeEmitProc emit, void* context) {
    emit(context, vcWinName(w));
}
static void winParse(const char* text) {
    vcWindow* w = vcWinFind(text);
    if (w == nullptr) qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_WIN_UNKNOWN, text);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vcWinCopy(w));
}
static const qxTypePtrEmitOps windowOps = {qxTypeAdapt<winFormat>, qxTypeAdapt<vcWinCopy>,
                                           qxTypeAdapt<vcWinFree>, winParse};
constinit qxTypespec vcWindowTS = {"vcWindowVT", &qxPointer4TB, &windowOps, 1};

static const char* const flagNames[] = {"NoCmdline", "NoStatus", "NoMenus", "NoDecoration",
                                         "Pinup", "NoBindings", "Bindings", "NoMacros",
                                         "BackingStore", "Hidden"};
static const qxTypeEnumParams flagParams = {10, flagNames};
constinit qxTypespec vcWinFlagTS = {"vcWinFlagVT", &qxMaskTB, &flagParams, 1};

vcFacility* vcWinFacV;

// The framework's live windows, newest first; null when there is none.
static qxDlistList* winListV;

/*
 * vcWinInit --
 *     Creates the facility "vcWin", whose commands get the window as data,
 *     with the window functions in its package, and adds the shell's
 *     functions that come with windows to the shell facility's package.
 */
void vcWinInit() {
    vcWinFacV = vcFacCreate("vcWin", vcWindowVT);
    vcWin_RegisterCallbacks(vcFacEnv(vcWinFacV));
    vcZb_RegisterWindowCallbacks(vcBrastileV);
}

/*
 * vcWin_Check --
 *     Throws 1330 with the operation's name and the window's name when the
 *     window is destroyed.
 */
void vcWin_Check(vcWindow* w, const char* where) {
    if (w->stateA & vcWinDestroyedFlag) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_WIN_DESTROYED, where, w->name);
    }
}

static void checkAlive(vcWindow* w, const char* where) {
    vcWin_Check(w, where);
}

/*
 * vcWinCopy / vcWinFree --
 *     Take and drop a reference.  At zero the name is freed, the
 *     default-action reference dropped and the record freed.
 */
vcWindow* vcWinCopy(vcWindow* window) {
    window->refCount++;
    return window;
}

void vcWinFree(vcWindow* window) {
    if (--window->refCount > 0) return;
    if (window->parent != nullptr) vcWinFree(window->parent);
    if (window->defaultAction != nullptr) vcRegionFree(window->defaultAction);
    std::free(window->name);
    delete window;
}

int vcWinIsAlive(vcWindow* window) {
    return !(window->stateA & vcWinDestroyedFlag);
}

const char* vcWinName(vcWindow* window) {
    return (window->stateA & vcWinDestroyedFlag) ? "(destroyed)" : window->name;
}

vgDWindow* vcWinDwindow(vcWindow* window) {
    checkAlive(window, "vcWinDwindow");
    return window->dwindow;
}

vcRegion* vcWinRegion(vcWindow* window) {
    checkAlive(window, "vcWinRegion");
    return window->root;
}

vcWindow* vcWinParent(vcWindow* window) {
    checkAlive(window, "vcWinParent");
    return window->parent;
}

vgDDisplay* vcWinDdisplay(vcWindow* window) {
    checkAlive(window, "vcWinDdisplay");
    return window->display;
}

vcBrastile* vcWinBrastile(vcWindow* window) {
    checkAlive(window, "vcWinBrastile");
    return window->shell;
}

void vcWinSetOwnerRegion(vcWindow* window, vcRegion* region) {
    checkAlive(window, "vcWinSetOwnerRegion");
    window->owner = region;
}

int vcWinHasCmdline(vcWindow* window) {
    checkAlive(window, "vcWinHasCmdline");
    return !(window->flags & vcWinNoCmdline);
}

int vcWinIsBusy(vcWindow* window) {
    checkAlive(window, "vcWinIsBusy");
    return (window->stateB & vcWinBusyMark) != 0;
}

int vcWinIsIconified(vcWindow* window) {
    checkAlive(window, "vcWinIsIconified");
    return vgDWindowIsIconified(window->dwindow);
}

int vcWinIsDecorated(vcWindow* window) {
    checkAlive(window, "vcWinIsDecorated");
    return vgDWindowIsDecorated(window->dwindow);
}

// The confirm message: stored for scripts; the framework reads it nowhere.
const char* vcWinConfirmMessage(vcWindow* window) {
    checkAlive(window, "vcWinConfirmMessage");
    return window->confirmMessage;
}

void vcWinSetConfirmMessage(vcWindow* window, const char* text) {
    checkAlive(window, "vcWinSetConfirmMessage");
    char* copy = text != nullptr ? strdup(text) : nullptr;
    std::free(window->confirmMessage);
    window->confirmMessage = copy;
}

int vcWinEverRefreshed(vcWindow* window) {
    checkAlive(window, "vcWinEverRefreshed");
    return (window->stateA & vcWinDrawn) != 0;
}

static void clampToDisplay(vgDDisplay* d, vgSize* size);
static void cancelBindingsTimerOf(vcWindow* w);

// A (name . value) preference pair of qxYesNoVT.
static vscmSexp yesNo(const char* name, int yes) {
    qxWord value = yes != 0;
    vscmGcVar cell(vscmTypespecCons(qxYesNoVT, &value));
    return vscmCons(vscmStaticStringToSymbol(name), cell.v);
}

/*
 * makeFrame --
 *     What a new window shows under its root: the region itself, or a
 *     frame region around it when the window has a status line (unless
 *     NoStatus), the menus of the region's facility (unless NoMenus) or a
 *     bindings display (a pop-up with Bindings, another window unless
 *     NoBindings).
 */
static vcRegion* makeFrame(vcRegion* region, int popup, int flags) {
    int menus = !(flags & vcWinNoMenus) && vcFacMenus(vcRegionFac(region)) != 0;
    int bindings = popup ? (flags & vcWinBindings) != 0 : !(flags & vcWinNoBindings);
    int status = !(flags & vcWinNoStatus);
    if (!status && !menus && !bindings) return region;
    vscmGcVar prefs(vscmCons(yesNo("status", status), nullptr));
    prefs = vscmCons(yesNo("bindings", bindings), prefs.v);
    prefs = vscmCons(yesNo("menus", menus), prefs.v);
    qxWord value = reinterpret_cast<qxWord>(region);
    return vcRegionCreate1(vcRegionName(region), vcFrameFacV, vcRegionVT, &value, prefs.v);
}

/*
 * readIcon --
 *     Reads the bitmap of the name and its "_mask" companion into the
 *     window's icon and mask.
 * Results:
 *     0 when the bitmap does not read (the old icon stays), else 1.
 */
static int readIcon(vcWindow* w, const char* name) {
    vgDBitmap* icon = vgDReadBitmapFile(w->display, name);
    if (icon == nullptr) return 0;
    std::string maskName = std::string(name) + "_mask";
    vgDBitmap* mask = vgDReadBitmapFile(w->display, maskName.c_str());
    if (w->icon != nullptr) vgDDestroyBitmap(static_cast<vgDBitmap*>(w->icon));
    if (w->iconMask != nullptr) vgDDestroyBitmap(static_cast<vgDBitmap*>(w->iconMask));
    w->icon = icon;
    w->iconMask = mask;
    return 1;
}

/*
 * vcWinIcon --
 *     Replaces the icon by the bitmap of the name (and its mask), or with
 *     null removes it; the device window shows the new one.
 * Results:
 *     0 when the bitmap does not read (the old icon stays), else 1.
 */
int vcWinIcon(vcWindow* w, const char* name) {
    checkAlive(w, "vcWinIcon");
    if (name != nullptr) {
        if (!readIcon(w, name)) return 0;
    } else {
        if (w->icon != nullptr) vgDDestroyBitmap(static_cast<vgDBitmap*>(w->icon));
        if (w->iconMask != nullptr) vgDDestroyBitmap(static_cast<vgDBitmap*>(w->iconMask));
        w->icon = w->iconMask = nullptr;
    }
    vgDWindowIcon(w->dwindow, w->icon, w->iconMask);
    return 1;
}

void vcWinSetIconName(vcWindow* w, const char* text) {
    checkAlive(w, "vcWinSetIconName");
    vgDWindowSetIconName(w->dwindow, text);
}


/*
 * vcWinCreateCommon --
 *     Makes a window showing region: a pop-up of the nearest live window
 *     along parent's chain, or a top-level window of the shell.  Placed
 *     over owner (a region of the parent) or at (*x, *y) of the parent's
 *     device window when given; of the given size when both width and
 *     height are given and non-zero; with the icon bitmap of that name
 *     (and its "_mask" companion) when it reads.
 * Results:
 *     The window, borrowed: the list and the device layer hold it.
 */
static vcWindow* vcWinCreateCommon(vcBrastile* shell, vcWindow* parent, vcRegion* region,
                                   vcRegion* owner, int flags, const int* width,
                                   const int* height, const int* x, const int* y,
                                   const char* icon)
{
    if (shell == nullptr && parent == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_WIN_NO_SHELL);
    }
    if (vcRegionDestroyed(region)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_WIN_REGION_DESTROYED);
    }
    if (owner != nullptr && vcRegionDestroyed(owner)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_WIN_OWNER_DESTROYED);
    }
    // A status line, menus or a bindings display come with a frame around
    // the region, made first: nothing is left to undo when it fails.
    vcRegion* body = makeFrame(region, parent != nullptr, flags);
    auto* w = new vcWindow{};
    if (body != region) {
        w->status = vcFrameStatus(body);
        w->bindings = vcFrameBindings(body);
    }
    w->refCount = 2;
    w->flags = flags;
    std::string name = vcRegionName(region);
    int devFlags = 0;
    if (flags & vcWinBackingStore) devFlags |= vgDWinBackingStore;
    if (flags & vcWinHidden) devFlags |= vgDWinHidden;
    if (flags & vcWinNoDecoration) devFlags |= vgDWinNoDecoration;
    if (parent != nullptr) shell = parent->shell;
    while (parent != nullptr && (parent->stateA & vcWinDestroyedFlag)) parent = parent->parent;
    if (parent != nullptr) {
        w->parent = vcWinCopy(parent);
        if (parent->children == nullptr) parent->children = qxDlistCreate();
        qxDlistAddHead(parent->children, vcWinCopy(w));
        name = std::string(parent->name) + "->" + name;
    }
    w->shell = shell;
    w->display = shell->display;
    w->name = strdup(name.c_str());
    if (icon != nullptr) readIcon(w, icon);
    w->root = vcRegionCopy(vcRegionAlloc(w->name, vcWinFacV, reinterpret_cast<qxWord*>(&w), 0));
    w->owner = region;
    vcRegionAddChild(w->root, body);
    // Macro recording, once both regions stand in the tree the
    // registration walks.
    if (!(flags & vcWinNoMacros)) {
        vscmGcVar on(vscmCons(vscmCons(vscmStaticStringToSymbol("macro_on"), vscmBool(1)), nullptr));
        vcRegionPrefSet(w->root, on.v);
        vcRegionPrefSet(region, on.v);
    }

    vgSize size{};
    if (width != nullptr && height != nullptr && *width != 0 && *height != 0) {
        size.idealWidth = *width;
        size.idealHeight = *height;
        size.set = vgSizeIdealWidthSet | vgSizeIdealHeightSet;
    } else {
        vcRegionSize(w->root, &size);
    }
    clampToDisplay(w->display, &size);
    int px = 0, py = 0;
    const int* atX = nullptr;
    const int* atY = nullptr;
    if (owner != nullptr) {
        vgRect first = {0, 0, size.idealWidth - 1, size.idealHeight - 1};
        vcRegionReframe(w->root, &first);
        const vgRect* a = vcRegionArea(owner);
        px = (a->x1 + a->x2) / 2;
        py = (a->y1 + a->y2) / 2 - 7;
        if (py < a->y1) py = a->y1;
        atX = &px;
        atY = &py;
    } else if (x != nullptr && y != nullptr && parent != nullptr) {
        px = *x;
        py = *y;
        vgDWindowTranslate(parent->dwindow, nullptr, &px, &py);
        atX = &px;
        atY = &py;
    }
    if (atX != nullptr) devFlags |= vgDWinExplicitPos;
    w->dwindow = vgDCreateWindow(w->display, w->name, devFlags, w,
                                 parent != nullptr ? parent->dwindow : nullptr, &size, w->icon,
                                 w->iconMask, atX, atY);
    vcRegionSetWindow(w->root, w->dwindow);
    w->cursor = 1;
    w->pointerX = w->pointerY = -1;
    if (vcWin_BusyCount() > 0) vgDCursorSet(w->dwindow, 6);
    if (!(flags & vcWinHidden)) vcZbIncrementRefreshCount(shell);
    if (winListV == nullptr) winListV = qxDlistCreate();
    qxDlistAddHead(winListV, vcWinCopy(w));
    return w;
}

/*
 * vcWinCreate / vcWinCreateRegion / vcWinCreatePopup / vcWinCreatePopupAt --
 *     A window showing region, with an icon; without; a pop-up placed over
 *     an owner region of the parent; a pop-up placed at (x, y) of the
 *     parent.
 */
vcWindow* vcWinCreate(vcBrastile* shell, vcWindow* parent, vcRegion* region, const char* icon,
                      int flags) {
    return vcWinCreateCommon(shell, parent, region, nullptr, flags, nullptr, nullptr, nullptr,
                             nullptr, icon);
}

vcWindow* vcWinCreateRegion(vcBrastile* shell, vcWindow* parent, vcRegion* region, int flags) {
    return vcWinCreate(shell, parent, region, nullptr, flags);
}

vcWindow* vcWinCreatePopup(vcWindow* parent, vcRegion* region, vcRegion* owner, int flags) {
    return vcWinCreateCommon(nullptr, parent, region, owner, flags, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
}

vcWindow* vcWinCreatePopupAt(vcWindow* parent, vcRegion* region, int x, int y, int flags) {
    return vcWinCreateCommon(nullptr, parent, region, nullptr, flags, nullptr, nullptr, &x, &y,
                             nullptr);
}

/*
 * vcWinCreateData --
 *     A window around a new region of the facility holding the data, of
 *     the given size when both width and height are non-zero.
 */
vcWindow* vcWinCreateData(vcBrastile* shell, vcFacility* fac, const char* name, vcWindow* parent,
                          qxWord data, int width, int height, int flags) {
    vcRegion* region = vcRegionAlloc(name, fac, &data, 0);
    return vcWinCreateCommon(shell, parent, region, nullptr, flags, &width, &height, nullptr,
                             nullptr, nullptr);
}

/*
 * Notifiers: destroy notifiers are called when the window is destroyed,
 * close notifiers instead of destroying it on a close, refresh notifiers
 * once at its first drawing.  Each list is made on first use.
 */
static void addNotifier(vcWindow* w, vcNotify** list, vcNotifyProc fn, qxWord data,
                        vscmSexp proc, const char* where) {
    checkAlive(w, where);
    if (*list == nullptr) *list = vcNotifyCreate();
    if (fn != nullptr) {
        vcNotifyAdd(*list, fn, data);
    } else {
        vcNotifyAddKestrel(*list, proc);
    }
}

void vcWinDestroyNotify(vcWindow* w, vcNotifyProc fn, qxWord data) {
    addNotifier(w, &w->destroyNotifiers, fn, data, nullptr, "vcWinDestroyNotify");
}
void vcWinDestroyNotifyKestrel(vcWindow* w, vscmSexp proc) {
    addNotifier(w, &w->destroyNotifiers, nullptr, 0, proc, "vcWinDestroyNotify");
}
void vcWinCallOnClose(vcWindow* w, vcNotifyProc fn, qxWord data) {
    addNotifier(w, &w->closeNotifiers, fn, data, nullptr, "vcWinCallOnClose");
}
void vcWinCallOnCloseKestrel(vcWindow* w, vscmSexp proc) {
    addNotifier(w, &w->closeNotifiers, nullptr, 0, proc, "vcWinCallOnClose");
}
void vcWinCallOnRefresh(vcWindow* w, vcNotifyProc fn, qxWord data) {
    addNotifier(w, &w->refreshNotifiers, fn, data, nullptr, "vcWinCallOnRefresh");
}
void vcWinCallOnRefreshKestrel(vcWindow* w, vscmSexp proc) {
    addNotifier(w, &w->refreshNotifiers, nullptr, 0, proc, "vcWinCallOnRefresh");
}

// Calls the list with the window and frees it.
static void callOnce(vcWindow* w, vcNotify** list) {
    vcNotify* l = *list;
    *list = nullptr;
    if (l == nullptr) return;
    qxWord word = reinterpret_cast<qxWord>(w);
    try {
        vcNotifyCall1(l, vcWindowVT, &word);
    } catch (...) {
        vcNotifyDestroy(l);
        throw;
    }
    vcNotifyDestroy(l);
}

static void dropList(vcNotify** list) {
    if (*list != nullptr) vcNotifyDestroy(*list);
    *list = nullptr;
}

/*
 * vcWinClose --
 *     A close request: the close notifiers decide when there are any,
 *     else the window is destroyed.
 */
void vcWinClose(vcWindow* w) {
    checkAlive(w, "vcWinClose");
    if (w->closeNotifiers != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(w);
        vcNotifyCall1(w->closeNotifiers, vcWindowVT, &word);
        return;
    }
    vcWinDestroy(w, nullptr);
}

/*
 * vcWinDestroy --
 *     Destroys a window and its child windows (children first); does
 *     nothing for a destroyed window.  As a visitor it answers "continue".
 * Results:
 *     1.
 */
int vcWinDestroy(vcWindow* w, void*) {
    if (w->stateA & vcWinDestroyedFlag) return 1;
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    if (!(w->stateA & vcWinDrawn) && !(w->flags & vcWinHidden)) {
        w->stateA |= vcWinDrawn;
        vcZbDecrementRefreshCount(w->shell);
    }
    if (w->stateB & vcWinBusyCounted) vcWin_BusyGone(w);
    cancelBindingsTimerOf(w);
    w->stateA |= vcWinDestroyedFlag;
    callOnce(w, &w->destroyNotifiers);
    dropList(&w->closeNotifiers);
    dropList(&w->refreshNotifiers);
    if (w->children != nullptr) {
        while (!qxDlistEmpty(w->children)) {
            vcWinDestroy(static_cast<vcWindow*>(qxDlistHead(w->children)), nullptr);
        }
        qxDlistFreeList(w->children);
        w->children = nullptr;
    }
    if (w->parent != nullptr) {
        // Out of the parent's list.  The record keeps its parent reference
        // until it is freed, so that a pop-up made later of this window
        // can still walk up to the nearest live ancestor.
        vcWindow* parent = w->parent;
        if (parent->children != nullptr && qxDlistDelElement(parent->children, w)) vcWinFree(w);
    }
    if (w->selectionOwner != nullptr) {
        vcRegionFree(w->selectionOwner);
        w->selectionOwner = nullptr;
    }
    // A grab still active goes with the window: its bindings and its
    // script value would otherwise outlive it.
    vcWin_ReleaseGrab(w);
    vcRegion* root = w->root;
    w->root = nullptr;
    vcRegionDestroy(root);
    vcRegionFree(root);
    std::free(w->confirmMessage);
    w->confirmMessage = nullptr;
    if (w->icon != nullptr) vgDDestroyBitmap(static_cast<vgDBitmap*>(w->icon));
    if (w->iconMask != nullptr) vgDDestroyBitmap(static_cast<vgDBitmap*>(w->iconMask));
    w->icon = w->iconMask = nullptr;
    vgDDestroyWindow(w->dwindow);
    if (w->forwardFrom != nullptr) vcWinUnforward(w->forwardFrom);
    vcWinUnforward(w);
    if (w->queuedInput != nullptr) {
        while (!qxDlistEmpty(w->queuedInput)) {
            vcEventDestroy(static_cast<vcEvent*>(qxDlistRemHead(w->queuedInput)));
        }
        qxDlistFreeList(w->queuedInput);
        w->queuedInput = nullptr;
    }
    if (winListV != nullptr && qxDlistDelElement(winListV, w)) {
        vcWinFree(w);
        if (qxDlistEmpty(winListV)) {
            qxDlistFreeList(winListV);
            winListV = nullptr;
        }
    }
    vcWinFree(w);   // the creation reference
    return 1;
}

/*
 * The handlers of the device display.  Each gets the framework window as
 * its client data.
 */
static void winInput(vgDWindow*, int code, int x, int y, void* data, int) {
    if (data != nullptr) vcWinKey(static_cast<vcWindow*>(data), code, x, y);
}

static void winEnter(vgDWindow*, int x, int y, void* data);

static void winConfigure(vgDWindow*, int width, int height, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr || (w->stateA & vcWinDestroyedFlag)) return;
    int first = !(w->stateA & vcWinConfigured);
    w->stateA = uint8_t((w->stateA | vcWinConfigured) & ~vcWinExposed);
    vgRect all = {0, 0, width - 1, height - 1};
    try {
        vcRegionReframe(w->root, &all);
    } catch (...) {
        vcWinDestroy(w, nullptr);
        throw;
    }
    if (first) {
        vcRegionWindowMapped(w->owner, w);
        vcRegionTakeFocus(w->root);
    }
}

static void winExpose(vgDWindow*, const vgRect* rect, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr || (w->stateA & vcWinDestroyedFlag) || !(w->stateA & vcWinConfigured)) return;
    w->stateA |= vcWinExposed;
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    try {
        vcRegionRefresh(w->root, rect);
    } catch (...) {
        vcWinDestroy(w, nullptr);
        throw;
    }
    if (w->stateA & vcWinEnterPending) {
        w->stateA &= uint8_t(~vcWinEnterPending);
        winEnter(w->dwindow, w->pointerX, w->pointerY, w);
    }
    if (w->stateA & vcWinMotionPending) {
        w->stateA &= uint8_t(~vcWinMotionPending);
        vcWinKey(w, 296, w->pointerX, w->pointerY);
    }
    if (w->queuedInput != nullptr) {
        qxDlistList* queue = w->queuedInput;
        w->queuedInput = nullptr;
        while (!qxDlistEmpty(queue)) {
            auto* e = static_cast<vcEvent*>(qxDlistRemHead(queue));
            int code = vcEventCh(e), x = vcEventX(e), y = vcEventY(e);
            vcEventDestroy(e);
            if (w->stateA & vcWinDestroyedFlag) continue;
            vcWinKey(w, code, x, y);
        }
        qxDlistFreeList(queue);
    }
    if (!(w->stateA & vcWinDrawn) && !(w->stateA & vcWinDestroyedFlag)) {
        w->stateA |= vcWinDrawn;
        vcZbDecrementRefreshCount(w->shell);
    }
    callOnce(w, &w->refreshNotifiers);
}

/*
 * vcWin_ReportPending --
 *     Reports the pending failure into the window and disposes of it.
 */
void vcWin_ReportPending(vcWindow* w) {
    qxErr* error = qxExErrV;
    qxExErrV = nullptr;
    vcErrReport(w, nullptr, error);
}

template <class Body>
static void reported(vcWindow* w, Body body) {
    vcWin_Reported(w, body);
}

// The window that receives w's input: along the forwarding chain while
// the next window is alive; (x, y) translated to it when given.
static vcWindow* forwarded(vcWindow* w, int* x, int* y) {
    vcWindow* target = w;
    while (target->forwardTo != nullptr && !(target->forwardTo->stateA & vcWinDestroyedFlag)) {
        target = target->forwardTo;
    }
    if (target != w && x != nullptr) vgDWindowTranslate(w->dwindow, target->dwindow, x, y);
    return target;
}

static void winEnter(vgDWindow*, int x, int y, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr) return;
    checkAlive(w, "w_enter");
    w = forwarded(w, &x, &y);
    if (w->stateA & vcWinConfigured) {
        reported(w, [&] {
            vcWinUpdateBindings(w, x, y);
            vcRegionEnter(w->root, x, y, w);
        });
    } else {
        w->stateA |= vcWinEnterPending | vcWinMotionPending;
        w->pointerX = x;
        w->pointerY = y;
    }
}

static void winLeave(vgDWindow*, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr) return;
    checkAlive(w, "w_leave");
    w = forwarded(w, nullptr, nullptr);
    if (w->stateA & vcWinConfigured) {
        reported(w, [&] { vcRegionLeave(w->root, w); });
    } else {
        w->stateA &= uint8_t(~vcWinEnterPending);
    }
}

static void winFocusIn(vgDWindow*, int x, int y, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr) return;
    checkAlive(w, "w_enter");
    w->stateB |= vcWinFocusArrived;
    w = forwarded(w, &x, &y);
    w->stateB |= vcWinFocus;
    if (w->stateA & vcWinConfigured) {
        reported(w, [&] {
            vcWinUpdateBindings(w, x, y);
            vcRegionFocusIn(w->root, x, y, w);
        });
    }
}

static void winFocusOut(vgDWindow*, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr) return;
    checkAlive(w, "w_leave");
    w->stateB &= uint8_t(~vcWinFocusArrived);
    w = forwarded(w, nullptr, nullptr);
    w->stateB &= uint8_t(~vcWinFocus);
    if (w->stateA & vcWinConfigured) reported(w, [&] { vcRegionFocusOut(w->root, w); });
}

// A drop: handed to the regions as data, never as a format.  A drop
// that no region takes is told in the status line.
static void winDrop(vgDWindow*, const char* text, int x, int y, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr || (w->stateA & vcWinDestroyedFlag) || !(w->stateA & vcWinConfigured)) return;
    reported(w, [&] {
        if (vcRegionDrop(w->root, x, y, text, w) == 0) {
            std::string line = "Drop failed (" + std::to_string(x) + ", " + std::to_string(y) +
                               "): " + text;
            status_msg(w, line.c_str());
        }
    });
}

// The device window is gone: drop the reference it held.
static void winReleased(vgDWindow*, void* data) {
    if (data != nullptr) vcWinFree(static_cast<vcWindow*>(data));
}

// The window lost the selection: its owning region is told (unless it
// was destroyed) and forgotten.
static void winSelectionLost(vgDWindow*, void* data) {
    auto* w = static_cast<vcWindow*>(data);
    if (w == nullptr) return;
    checkAlive(w, "w_lose_focus");
    vcWin_ClearSelectionOwner(w);
}

/*
 * vcWinFindCommand --
 *     The command bound to code at (x, y): with a window grab only the
 *     grab's bindings; else the region tree (clicks may move the focus);
 *     else the shell's global bindings.  Before the first configure the
 *     input is only kept (a motion as the last position, anything else
 *     but the close request queued as an event).
 * Results:
 *     The command or null; its data, typespec and region through the outs.
 */
vcCmd* vcWinFindCommand(vcWindow* w, int code, int x, int y, qxTypespec** ts, qxWord* data,
                        vcRegion** region, int click)
{
    if (w->stateA & vcWinDestroyedFlag) return nullptr;
    // The close request is not kept but goes to the global bindings: a
    // window never shown would otherwise never close, and the loop's
    // closing of the last windows never end.
    bool unshown = !(w->stateA & vcWinConfigured);
    if (unshown && code != 515) {
        if (code == 296) {
            w->pointerX = x;
            w->pointerY = y;
            w->stateA |= vcWinMotionPending;
        } else {
            if (w->queuedInput == nullptr) w->queuedInput = qxDlistCreate();
            qxDlistAddTail(w->queuedInput, vcEventCreate(x, y, code, nullptr, w, w->root, nullptr));
        }
        return nullptr;
    }
    if (w->grabTs != nullptr) {
        *ts = w->grabTs;
        // A script value is read from its root, which the collector moves.
        *data = w->grabTs == vscmVT ? reinterpret_cast<qxWord>(w->grabCell) : w->grabData;
        *region = w->owner;
        return w->grabBindings != nullptr ? vcBindGet(w->grabBindings, code) : nullptr;
    }
    vcCmd* cmd = unshown ? nullptr : vcRegionFindCommand(w->root, code, x, y, data, ts, region, click);
    if (cmd != nullptr) return cmd;
    vcBind* globals = w->shell->fac != nullptr ? vcFacBindings(w->shell->fac) : nullptr;
    cmd = globals != nullptr ? vcBindGet(globals, code) : nullptr;
    if (cmd == nullptr) return nullptr;
    *ts = vcFacTs(vcCmdFac(cmd));
    *region = w->owner;
    *data = vcWinData(w, *ts);
    return cmd;
}

/*
 * vcWinData --
 *     The window's data of a type: null for void, the window for
 *     vcWindowVT, else the data of the region of that type in the window.
 */
qxWord vcWinData(vcWindow* w, qxTypespec* ts) {
    checkAlive(w, "vcWinData");
    if (ts == qxVoidVT) return 0;
    if (ts == vcWindowVT) return reinterpret_cast<qxWord>(w);
    if (vcRegionData(w->root, ts)) return qxTypeReturnDataV;
    std::string text = std::string("Unable to find window data of type ") + ts->name;
    qxExThrow2(qxExFailed, "vcore", 0, text.c_str());
}

/*
 * vcWinFindData --
 *     The data a command runs with: what the lookup found when its type is
 *     the command facility's; the window for a "vcWin" command; else the
 *     data of the nearest region of the command's facility, or the found
 *     data converted.
 */
void vcWinFindData(vcWindow* w, vcCmd* cmd, vcRegion** region, qxTypespec** ts, qxWord* data) {
    qxTypespec* want = vcFacTs(vcCmdFac(cmd));
    if (want == *ts) return;
    if (want == vcWindowVT) {
        *ts = want;
        *data = reinterpret_cast<qxWord>(w);
        return;
    }
    vcRegion* r = *region != nullptr ? vcRegionFindFac(*region, vcCmdFac(cmd)) : nullptr;
    if (r != nullptr) {
        *region = r;
        *ts = want;
        *data = vcRegionGetData(r);
        return;
    }
    std::fprintf(stderr, "vcWinFindData: Converting %s to %s\n", *ts != nullptr ? (*ts)->name : "?",
                 want->name);
    qxTypeConvert(*ts, want, data);
    *data = qxTypeReturnDataV;
    *ts = want;
}

// The input path of one code: forwarding, motion, lookup, the run.
static void processKey(vcWindow* w, int code, int x, int y) {
    checkAlive(w, "(window) key");
    w = forwarded(w, &x, &y);
    if (code == 296 && (w->stateA & vcWinConfigured)) vcRegionProcessMove(w->root, x, y);
    qxTypespec* ts = nullptr;
    qxWord data = 0;
    vcRegion* region = nullptr;
    vcCmd* cmd = vcWinFindCommand(w, code, x, y, &ts, &data, &region, 1);
    if (cmd == nullptr) return;
    vcRef<vcCmd, vcCmdCopy, vcCmdFree> hold(cmd);
    vcWinFindData(w, cmd, &region, &ts, &data);
    vcEvent* event = vcEventCreate(x, y, code, nullptr, w, region, nullptr);
    try {
        vcCmdRun(cmd, 0, nullptr, event, ts, data);
    } catch (...) {
        vcEventDestroy(event);
        throw;
    }
    vcEventDestroy(event);
}

/*
 * ----------------------------------------------------------------------
 * The idle timers: collection and purge of script memory, and the
 * bindings display following the pointer
 * ----------------------------------------------------------------------
 */

static long gcTimeoutV = -1;         // "gc_timeout", read at the first input
static long bindingsTimeoutV = -1;   // "bindings_timeout"
static vgDTimer* gcTimerV;           // collection or purge, whichever is armed
static vgDTimer* bindingsTimerV;     // armed for bindingsWindowV
static vcWindow* bindingsWindowV;    // one reference while its timer is armed
static int lastMemoryV = -1;         // script memory in use at the last collection

enum { idleCheckMs = 60000 };

static void gcTimerProc(qxWord display);

static void purgeTimerProc(qxWord display) {
    gcTimerV = nullptr;
    vscmPurgeMemory();
    gcTimerV = vgDTimerRegister(reinterpret_cast<vgDDisplay*>(display), idleCheckMs, gcTimerProc,
                                display, 0);
}

// Collects when script memory changed since the last collection, then
// purges after another gc_timeout; else looks again in a minute.
static void gcTimerProc(qxWord display) {
    gcTimerV = nullptr;
    auto* d = reinterpret_cast<vgDDisplay*>(display);
    if (vscmGcUsedBlocksV == lastMemoryV) {
        gcTimerV = vgDTimerRegister(d, idleCheckMs, gcTimerProc, display, 0);
        return;
    }
    vscmGc(1);
    lastMemoryV = vscmGcUsedBlocksV;
    gcTimerV = vgDTimerRegister(d, static_cast<unsigned long>(gcTimeoutV), purgeTimerProc, display,
                                0);
}

// The bindings display shows the commands at the pointer's last place.
static void bindingsTimerProc(qxWord window) {
    bindingsTimerV = nullptr;
    bindingsWindowV = nullptr;
    // The timer's reference, dropped once the update is done or failed.
    std::unique_ptr<vcWindow, void (*)(vcWindow*)> held(reinterpret_cast<vcWindow*>(window),
                                                          vcWinFree);
    vcWindow* w = held.get();
    if ((w->stateA & vcWinDestroyedFlag) || w->bindings == nullptr) return;
    vcWinUpdateBindings(w, w->pointerX, w->pointerY);
    vgDFlushDisplay(w->display);
}

static void cancelBindingsTimer() {
    if (bindingsTimerV == nullptr) return;
    vcWindow* w = bindingsWindowV;
    vgDTimerCancel(bindingsTimerV);
    bindingsTimerV = nullptr;
    bindingsWindowV = nullptr;
    vcWinFree(w);
}

// A window destroyed: its pending bindings-display update goes too.
static void cancelBindingsTimerOf(vcWindow* w) {
    if (bindingsWindowV == w) cancelBindingsTimer();
}

// Reads the two time-outs of the shell facility once.
static void readTimeouts(vcWindow* w) {
    if (gcTimeoutV >= 0) return;
    gcTimeoutV = 5000;
    bindingsTimeoutV = 100;
    if (w->shell->fac == nullptr) return;
    // A shell facility without the preferences (a test's) keeps the defaults.
    qxPrefDB* prefs = vcFacPreferences(w->shell->fac);
    qxExTry(qxExFailed, [&] {
        long gc = long(qxPrefVal(prefs, "gc_timeout"));
        long bindings = long(qxPrefVal(prefs, "bindings_timeout"));
        gcTimeoutV = gc;
        bindingsTimeoutV = bindings;
    }, [] { qxExDispose(); });
}

/*
 * vcWin_TimersArmed --
 *     Whether the collection and the bindings-display timers are armed
 *     (for tests).
 */
void vcWin_TimersArmed(int* gc, int* bindings) {
    *gc = gcTimerV != nullptr;
    *bindings = bindingsTimerV != nullptr;
}

/*
 * vcWinKey --
 *     One key, button or motion code at (x, y) of the window, as typed.
 *     Ordinary failures are reported into the window; other tags pass on.
 *     Every input starts the idle timers again: the collection gc_timeout
 *     after the last input, the bindings display bindings_timeout after
 *     it at the pointer's place.
 */
void vcWinKey(vcWindow* w, int code, int x, int y) {
    checkAlive(w, "(window) key");
    if (gcTimerV != nullptr) vgDTimerCancel(gcTimerV);
    gcTimerV = nullptr;
    cancelBindingsTimer();
    readTimeouts(w);
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    reported(w, [&] { processKey(w, code, x, y); });
    if (gcTimerV == nullptr) {
        gcTimerV = vgDTimerRegister(w->display, static_cast<unsigned long>(gcTimeoutV),
                                    gcTimerProc, reinterpret_cast<qxWord>(w->display), 0);
    }
    if (!(w->stateA & vcWinDestroyedFlag) && w->bindings != nullptr && bindingsTimerV == nullptr) {
        w->pointerX = x;
        w->pointerY = y;
        bindingsWindowV = vcWinCopy(w);
        bindingsTimerV = vgDTimerRegister(w->display, static_cast<unsigned long>(bindingsTimeoutV),
                                          bindingsTimerProc, reinterpret_cast<qxWord>(w), 0);
    }
}

/*
 * vcWinCreateDisplay --
 *     Opens the device display with the window layer's handlers and sets
 *     its before-blocking hook.  The toolkit removes the words it knows
 *     from the command line.
 * Results:
 *     The display.
 * Side effects:
 *     Hands the toolkit's context to the inter-tool layer; ends the
 *     program when the X server cannot be reached.
 */
vgDDisplay* vcWinCreateDisplay(int* argc,      // in/out: the argument count
                               char** argv)    // the arguments
{
    vgDDisplay* d = vgDCreateDisplay(argc, argv, winInput, winConfigure, winExpose, winEnter,
                                     winLeave, winFocusIn, winFocusOut, winDrop, winReleased,
                                     winSelectionLost);
    vgDCallBeforeBlocking(d, vcWinBeforeBlocking, 0);
    return d;
}

/*
 * vcWinForEachWindow --
 *     Calls fn on every live window, newest first, until it answers other
 *     than 1.  The walk goes over a snapshot holding a reference on each
 *     window, so windows made or destroyed by fn do not disturb it; a
 *     window destroyed meanwhile is skipped.
 * Results:
 *     The last answer, 1 when every window was visited.
 */
int vcWinForEachWindow(vcWinVisitProc fn,   // the visitor
                       void* data)          // passed on
{
    if (winListV == nullptr) return 1;
    std::vector<vcWindow*> snapshot;
    for (qxDlistCell* cell = winListV->head.next; cell != &winListV->tail; cell = cell->next) {
        snapshot.push_back(vcWinCopy(static_cast<vcWindow*>(cell->element)));
    }
    int result = 1;
    size_t i = 0;
    try {
        for (; i < snapshot.size() && result == 1; i++) {
            if (!(snapshot[i]->stateA & vcWinDestroyedFlag)) result = fn(snapshot[i], data);
        }
    } catch (...) {
        for (vcWindow* w : snapshot) vcWinFree(w);
        throw;
    }
    for (vcWindow* w : snapshot) vcWinFree(w);
    return result;
}

/*
 * vcWinOwnerRegion --
 *     The region the window was made for.
 */
vcRegion* vcWinOwnerRegion(vcWindow* window) {
    checkAlive(window, "vcWinOwnerRegion");
    return window->owner;
}

/*
 * vcWinLastNthWindow --
 *     The n-th newest window (1 = newest; below 1 the newest, past the end
 *     the oldest), or null when there is none.
 */
vcWindow* vcWinLastNthWindow(int n) {
    if (winListV == nullptr || qxDlistEmpty(winListV)) return nullptr;
    qxDlistCell* cell = winListV->head.next;
    for (int i = 1; i < n && cell->next != &winListV->tail; i++) cell = cell->next;
    return static_cast<vcWindow*>(cell->element);
}

/*
 * vcWinAncestor --
 *     The top-most window along the parent chain (the window itself when
 *     it has no parent).
 */
vcWindow* vcWinAncestor(vcWindow* w) {
    checkAlive(w, "vcWinAncestor");
    while (w->parent != nullptr) w = w->parent;
    return w;
}

/*
 * vcWinSetTitle --
 *     Replaces the name with a copy of text and shows it as the title.
 */
void vcWinSetTitle(vcWindow* w, const char* text) {
    checkAlive(w, "vcWinSetTitle");
    char* name = strdup(text);
    std::free(w->name);
    w->name = name;
    vgDWindowSetTitle(w->dwindow, w->name);
}

const char* vcWinTitle(vcWindow* w) {
    checkAlive(w, "vcWinTitle");
    return w->name;
}

/*
 * vcWinShow / vcWinHide --
 *     Map and unmap the window.  A Hidden window shown before it was ever
 *     drawn is counted for the shell's first-refresh wait now.
 */
void vcWinShow(vcWindow* w) {
    checkAlive(w, "vcWinShow");
    if ((w->flags & vcWinHidden) && !(w->stateA & vcWinDrawn)) vcZbIncrementRefreshCount(w->shell);
    w->flags &= ~vcWinHidden;
    vgDWindowShow(w->dwindow);
}

void vcWinHide(vcWindow* w) {
    checkAlive(w, "vcWinHide");
    w->flags |= vcWinHidden;
    vgDWindowHide(w->dwindow);
}

int vcWinIsHidden(vcWindow* w) {
    checkAlive(w, "vcWinIsHidden");
    return vgDWindowIsHidden(w->dwindow);
}

int vcWinIsMapped(vcWindow* w) {
    checkAlive(w, "vcWinIsMapped");
    return vgDWindowIsMapped(w->dwindow);
}

/*
 * vcWinFind / vcWinLastWindow / vcWinLastTopLevel --
 *     The first window of that name; the newest window; the newest window
 *     without parent.  Null when there is none.
 */
vcWindow* vcWinFind(const char* name) {
    if (winListV == nullptr) return nullptr;
    for (qxDlistCell* cell = winListV->head.next; cell != &winListV->tail; cell = cell->next) {
        auto* w = static_cast<vcWindow*>(cell->element);
        if (std::strcmp(w->name, name) == 0) return w;
    }
    return nullptr;
}

vcWindow* vcWinLastWindow() {
    if (winListV == nullptr || qxDlistEmpty(winListV)) return nullptr;
    return static_cast<vcWindow*>(qxDlistHead(winListV));
}

vcWindow* vcWinLastTopLevel() {
    if (winListV == nullptr) return nullptr;
    for (qxDlistCell* cell = winListV->head.next; cell != &winListV->tail; cell = cell->next) {
        auto* w = static_cast<vcWindow*>(cell->element);
        if (w->parent == nullptr) return w;
    }
    return nullptr;
}

/*
 * vcWinRunCmdline / vcWinRunCmdline2 --
 *     Run a typed command line on the window's regions.  A failure is
 *     reported into the window; with the first form a line that matches
 *     no command is such a failure (1331).
 * Results (second form):
 *     1 when a command ran or a failure was reported, 0 when none matched.
 */
void vcWinRunCmdline(vcWindow* w, vcEvent* event, const char* line) {
    checkAlive(w, "vcWinRunCmdline");
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    reported(w, [&] {
        if (!vcRegionRunCmdline(w->root, line, event)) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMDLINE_UNKNOWN, line);
        }
    });
}

int vcWinRunCmdline2(vcWindow* w, vcEvent* event, const char* line) {
    checkAlive(w, "vcWinRunCmdline2");
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    int result = 1;
    reported(w, [&] { result = vcRegionRunCmdline(w->root, line, event); });
    return result;
}

/*
 * vcWinDwindowToWindow --
 *     The framework window of a device window (its client data).
 */
vcWindow* vcWinDwindowToWindow(vgDWindow* dwindow) {
    return dwindow != nullptr ? static_cast<vcWindow*>(vgDWindowData(dwindow)) : nullptr;
}

int vcWinHasFocus(vcWindow* window) {
    checkAlive(window, "vcWinHasFocus");
    return (window->stateB & vcWinFocus) != 0;
}

// Clamps the set fields of size to the display.
static void clampToDisplay(vgDDisplay* d, vgSize* size) {
    int dw = 0, dh = 0;
    vgDDisplaySize(d, &dw, &dh);
    auto clamp = [](int32_t& v, int limit) {
        if (v > limit) v = limit;
    };
    clamp(size->idealWidth, dw);
    clamp(size->minWidth, dw);
    clamp(size->maxWidth, dw);
    clamp(size->idealHeight, dh);
    clamp(size->minHeight, dh);
    clamp(size->maxHeight, dh);
}

/*
 * vcWinResizeTo / vcWinResize --
 *     Hands a size (the root region's request when null) to the device
 *     window; without force it is forced when the current size lies
 *     outside the minimum and maximum.
 */
void vcWinResizeTo(vcWindow* w, int force, const vgSize* given) {
    checkAlive(w, "vcWinResize");
    w->stateA &= uint8_t(~vcWinResizeQueued);
    vgSize size{};
    if (given != nullptr) {
        size = *given;
    } else {
        vcRegionSize(w->root, &size);
    }
    if (force == 0) {
        int width = w->dwindow->width, height = w->dwindow->height;
        if (((size.set & vgSizeMinWidthSet) && width < size.minWidth) ||
            ((size.set & vgSizeMaxWidthSet) && width > size.maxWidth) ||
            ((size.set & vgSizeMinHeightSet) && height < size.minHeight) ||
            ((size.set & vgSizeMaxHeightSet) && height > size.maxHeight)) {
            force = 1;
        }
    }
    clampToDisplay(w->display, &size);
    vgDWindowResetSize(w->dwindow, &size, force);
}

void vcWinResize(vcWindow* w, int force) {
    vcWinResizeTo(w, force, nullptr);
}

/*
 * vcWinQueueResize / vcWinQueueRedraw --
 *     Queue the window for the before-blocking hook (once; the queue holds
 *     a reference).
 */
static qxDlistList* redrawQueueV;
static qxDlistList* resizeQueueV;

static void enqueue(qxDlistList** queue, vcWindow* w, uint8_t flag) {
    if (w->stateA & flag) return;
    w->stateA |= flag;
    if (*queue == nullptr) *queue = qxDlistCreate();
    qxDlistAddHead(*queue, vcWinCopy(w));
}

void vcWinQueueResize(vcWindow* w) {
    enqueue(&resizeQueueV, w, vcWinResizeQueued);
}

void vcWinQueueRedraw(vcWindow* w) {
    enqueue(&redrawQueueV, w, vcWinRedrawQueued);
}

/*
 * vcWinRedraw --
 *     Performs a queued redraw now: reframes the root region to its outer
 *     area and refreshes it all.  Nothing without a queued redraw.
 */
void vcWinRedraw(vcWindow* w) {
    if ((w->stateA & vcWinDestroyedFlag) || !(w->stateA & vcWinRedrawQueued)) return;
    w->stateA &= uint8_t(~vcWinRedrawQueued);
    vgRect outer;
    vcRegionOuterArea(w->root, &outer);
    vcRegionReframe(w->root, &outer);
    vcRegionRefresh(w->root, &outer);
}

// Runs one queue: each window's turn, then the queue's reference dropped.
template <class Turn>
static void runQueue(qxDlistList** queue, Turn turn) {
    qxDlistList* q = *queue;
    *queue = nullptr;
    if (q == nullptr) return;
    while (!qxDlistEmpty(q)) {
        vcRef<vcWindow, vcWinCopy, vcWinFree> hold(static_cast<vcWindow*>(qxDlistRemHead(q)));
        vcWinFree(hold.p);   // the queue's reference; hold keeps it for the turn
        try {
            turn(hold.p);
        } catch (...) {
            while (!qxDlistEmpty(q)) vcWinFree(static_cast<vcWindow*>(qxDlistRemHead(q)));
            qxDlistFreeList(q);
            throw;
        }
    }
    qxDlistFreeList(q);
}

/*
 * vcWinBeforeBlocking --
 *     The work of one turn of the loop before it waits: the queued window
 *     redraws, the region refresh queue and the queued window resizes.
 */
void vcWinBeforeBlocking(qxWord) {
    runQueue(&redrawQueueV, [](vcWindow* w) { vcWinRedraw(w); });
    vcRegionExecuteRefreshQueue();
    runQueue(&resizeQueueV, [](vcWindow* w) {
        if ((w->stateA & vcWinResizeQueued) && !(w->stateA & vcWinDestroyedFlag)) {
            vcWinResize(w, 0);
        }
    });
}

/*
 * vcWinUpdateBindings --
 *     Shows in the window's bindings display what the mouse buttons would
 *     run at (x, y); nothing for a destroyed window or one without display.
 */
void vcWinUpdateBindings(vcWindow* w, int x, int y) {
    if ((w->stateA & vcWinDestroyedFlag) || w->bindings == nullptr) return;
    vcShowBindUpdate(w->bindings, w, x, y);
}
