// vcWinServ.cc -- the services of a window that commands and widgets
// use: forwarding of input and focus, the status line, the busy state
// and the cursor rule, the modified flag, the default action, the visual
// bell, the selection, input grabs, menus, re-parenting and moving.

#include "vcWin.h"

#include "vcBind.h"
#include "vcFac.h"
#include "vcMenuPop.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcZb.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDSeln.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxDlist.h"

#include <cstdio>
#include <unistd.h>

// Cursors of the rule (vgCursorVT).
enum { cursorWait = 6, cursorSlash = 8 };

// The number of windows in the counted busy state.
static int busyCountV;

int vcWin_BusyCount() {
    return busyCountV;
}

/*
 * ----------------------------------------------------------------------
 * The cursor rule and the busy state
 * ----------------------------------------------------------------------
 */

/*
 * vcWin_ShowCursor --
 *     Shows the cursor the rule gives: Wait while any window is busy or
 *     the window has its busy mark; else Slash while it forwards its
 *     input; else its own.
 */
void vcWin_ShowCursor(vcWindow* w) {
    if (w->stateA & vcWinDestroyedFlag) return;
    int cursor = w->cursor;
    if (busyCountV >= 1 || (w->stateB & vcWinBusyMark)) {
        cursor = cursorWait;
    } else if (w->forwardTo != nullptr) {
        cursor = cursorSlash;
    }
    vgDCursorSet(w->dwindow, cursor);
}

// The rule applied to every live window but one.
static void showOthers(vcWindow* except) {
    vcWinForEachWindow([](vcWindow* w, void* skip) {
        if (w != skip) vcWin_ShowCursor(w);
        return 1;
    }, except);
}

void vcWin_BusyGone(vcWindow* w) {
    w->stateB &= uint8_t(~vcWinBusyCounted);
    if (--busyCountV == 0) showOthers(w);
}

/*
 * vcWinSetCursor --
 *     Makes cursor the window's own and shows what the rule gives.
 * Results:
 *     The previous own cursor.
 */
int vcWinSetCursor(vcWindow* w, int cursor) {
    vcWin_Check(w, "vcWinSetCursor");
    int old = w->cursor;
    w->cursor = cursor;
    vcWin_ShowCursor(w);
    return old;
}

// The busy mark: the device window's busy state and the window's cursor.
static void busyMark(vcWindow* w, int on) {
    if (on) {
        w->stateB |= vcWinBusyMark;
    } else {
        w->stateB &= uint8_t(~vcWinBusyMark);
    }
    vgDWindowBusy(w->dwindow, on);
    vcWin_ShowCursor(w);
    vgDFlushDisplay(w->display);
}

/*
 * vcWinBusy --
 *     Turns the counted busy state of the window on or off (nothing when
 *     it is already so).  While any window is busy every window shows the
 *     Wait cursor: the others follow when the count becomes 1 or 0.
 */
void vcWinBusy(vcWindow* w, int on) {
    vcWin_Check(w, "vcWinBusy");
    on = on != 0;
    if (((w->stateB & vcWinBusyCounted) != 0) == on) return;
    if (on) {
        w->stateB |= vcWinBusyCounted;
        if (++busyCountV == 1) showOthers(w);
    } else {
        w->stateB &= uint8_t(~vcWinBusyCounted);
        if (--busyCountV == 0) showOthers(w);
    }
    busyMark(w, on);
}

/*
 * vcWinBusy1 --
 *     The busy mark of this window alone; the count is not touched.
 */
void vcWinBusy1(vcWindow* w, int on) {
    vcWin_Check(w, "vcWinBusy1");
    busyMark(w, on != 0);
}

/*
 * ----------------------------------------------------------------------
 * Forwarding
 * ----------------------------------------------------------------------
 */

// The focus leaves from and goes to: each call's failure is reported in w.
static void focusOut(vcWindow* w, vcWindow* from) {
    from->stateB &= uint8_t(~vcWinFocus);
    if (!(from->stateA & vcWinDestroyedFlag) && (from->stateA & vcWinConfigured)) {
        vcWin_Reported(w, [&] { vcRegionFocusOut(from->root, from); });
    }
}

static void focusIn(vcWindow* w, vcWindow* to) {
    to->stateB |= vcWinFocus;
    if (!(to->stateA & vcWinDestroyedFlag) && (to->stateA & vcWinConfigured)) {
        vcWin_Reported(w, [&] { vcRegionFocusIn(to->root, -1, -1, to); });
    }
}

/*
 * vcWinForward --
 *     Sends the window's input, enter, leave and focus events to target,
 *     ending a forwarding the window had.  The keyboard focus moves with
 *     them.  Each link holds one reference.
 */
void vcWinForward(vcWindow* w, vcWindow* target) {
    vcWin_Check(w, "vcWinForward (w, )");
    vcWin_Check(target, "vcWinForward (, forward)");
    vcWinUnforward(w);
    // A window is forwarded to from one window at a time.
    if (target->forwardFrom != nullptr) vcWinUnforward(target->forwardFrom);
    if (w->stateB & vcWinFocus) {
        focusOut(w, w);
        focusIn(w, target);
    }
    target->forwardFrom = vcWinCopy(w);
    w->forwardTo = vcWinCopy(target);
    vcWin_ShowCursor(w);
}

/*
 * vcWinUnforward --
 *     Ends the window's forwarding (nothing without one).  The focus comes
 *     back only when it had arrived on the window itself.
 */
void vcWinUnforward(vcWindow* w) {
    vcWindow* to = w->forwardTo;
    if (to == nullptr) return;
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(to);
    if (w->stateB & vcWinFocusArrived) {
        focusOut(w, to);
        focusIn(w, w);
    }
    w->forwardTo = nullptr;
    if (to->forwardFrom == w) {
        to->forwardFrom = nullptr;
        vcWinFree(w);
    }
    vcWinFree(to);
    vcWin_ShowCursor(w);
}

/*
 * ----------------------------------------------------------------------
 * Status line
 * ----------------------------------------------------------------------
 */

// The status line used: the window's own, else the nearest ancestor's.
static vcRegion* statusOf(vcWindow* w) {
    for (vcWindow* p = w; p != nullptr; p = p->parent) {
        if (p->status != nullptr && !(p->stateA & vcWinDestroyedFlag)) return p->status;
    }
    return nullptr;
}

// Calls the static-text operation (region[, text]) of the status line.
static void statusCall(vcRegion* status, const char* op, const char* text) {
    qxTypespec* types[2] = {vcRegionVT, qxStringVT};
    qxWord words[2] = {reinterpret_cast<qxWord>(status), reinterpret_cast<qxWord>(text)};
    vscmFuncall(vscmStaticStringToSymbol(op), vcFacEnv(vcStatusFacV), qxVoidVT,
                text != nullptr ? 2 : 1, types, words);
}

void vcWinClearStatus(vcWindow* w) {
    vcWin_Check(w, "vcWinClearStatus");
    if (vcRegion* status = statusOf(w)) statusCall(status, "Clear", nullptr);
}

void vcWinAddStatus(vcWindow* w, const char* text) {
    vcWin_Check(w, "vcWinAddStatus");
    if (vcRegion* status = statusOf(w)) statusCall(status, "Add", text);
}

int vcWinHasStatus(vcWindow* w) {
    vcWin_Check(w, "vcWinHasStatus");
    return statusOf(w) != nullptr;
}

// The status line shows text alone.
void status_msg(vcWindow* w, const char* text) {
    vcWinClearStatus(w);
    vcWinAddStatus(w, text);
}

/*
 * ----------------------------------------------------------------------
 * Modified flag, default action, visual bell
 * ----------------------------------------------------------------------
 */

void vcWinModified(vcWindow* w, int flag) {
    vcWin_Check(w, "vcWinModified");
    if (flag & 1) {
        w->stateB |= vcWinModifiedFlag;
    } else {
        w->stateB &= uint8_t(~vcWinModifiedFlag);
    }
}

int vcWinIsModified(vcWindow* w) {
    vcWin_Check(w, "vcWinIsModified");
    return (w->stateB & vcWinModifiedFlag) != 0;
}

// The default action's region: one reference held.
void vcWinSetDefaultAction(vcWindow* w, vcRegion* region) {
    if (region != nullptr) vcRegionCopy(region);
    if (w->defaultAction != nullptr) vcRegionFree(w->defaultAction);
    w->defaultAction = region;
}

vcRegion* vcWinGetDefaultAction(vcWindow* w) {
    return w->defaultAction;
}

/*
 * vcWinDefaultAction --
 *     Activates the default action's region with the event.
 * Results:
 *     Its answer, 0 without one.
 */
int vcWinDefaultAction(vcWindow* w, vcEvent* event) {
    if (w->defaultAction == nullptr) return 0;
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> hold(w->defaultAction);
    return vcRegionActivate(hold.p, event);
}

/*
 * vcWinVisualBell --
 *     Inverts the window's area for a tenth of a second.
 */
void vcWinVisualBell(vcWindow* w) {
    vcWin_Check(w, "vcWinVisualBell");
    vgRect area = *vcRegionArea(w->root);
    vgDContext* c = vgDCreateContext(w->dwindow);
    vgDInvertRect(c, &area);
    vgDFlushDisplay(w->display);
    usleep(100000);
    vgDInvertRect(c, &area);
    vgDFlushDisplay(w->display);
    vgDDestroyContext(c);
}

/*
 * ----------------------------------------------------------------------
 * Selection
 * ----------------------------------------------------------------------
 */

void vcWin_ClearSelectionOwner(vcWindow* w) {
    vcRegion* owner = w->selectionOwner;
    if (owner == nullptr) return;
    w->selectionOwner = nullptr;
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> hold(owner);
    vcRegionFree(owner);   // the window's reference; hold keeps it for the call
    if (!vcRegionDestroyed(owner)) {
        qxTypespec* types[1] = {vcRegionVT};
        qxWord words[1] = {reinterpret_cast<qxWord>(owner)};
        vscmFuncall(vscmStaticStringToSymbol("_ClearSelection"), vcFacEnv(vcRegionFac(owner)),
                    qxVoidVT, 1, types, words);
    }
}

/*
 * vcWinStoreCutBuffer --
 *     Stores the text (length bytes) as cut buffer and selection; region
 *     becomes the owner of the window's selection, and an owner before it
 *     is told that it lost it.  Nothing for a destroyed window.
 */
void vcWinStoreCutBuffer(vcWindow* w, vcRegion* region, const char* text, int length) {
    // A destroyed window has no device window to own anything.
    if (w->stateA & vcWinDestroyedFlag) return;
    vgDStoreCutBuffer(w->dwindow, text, length);
    if (w->selectionOwner == region) return;
    vcRegionCopy(region);
    vcWin_ClearSelectionOwner(w);
    w->selectionOwner = region;
}

/*
 * vcWinSelectionOwner --
 *     The region owning the selection of the shell's display, when one of
 *     the framework's windows owns it.
 */
vcRegion* vcWinSelectionOwner(vcBrastile* shell) {
    vgDWindow* d = vgDSelectionOwner(shell->display);
    vcWindow* w = vcWinDwindowToWindow(d);
    return w != nullptr ? w->selectionOwner : nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Input grabs
 * ----------------------------------------------------------------------
 */

/*
 * vcWinGrabData --
 *     Gives the window's input to the bindings alone, with the typespec
 *     and data the found commands run with.  A script value wrapping
 *     native data grabs with that data; another script value is a
 *     collector root while the grab lasts.
 */
void vcWinGrabData(vcWindow* w, vcBind* bindings, qxTypespec* ts, qxWord* data) {
    vcWin_Check(w, "vcWinGrabData");
    if (w->grabTs != nullptr) vcWinUngrabData(w);
    qxWord word = *data;
    if (ts == vscmVT) {
        // The cell stays a root even when its native value is taken out:
        // that value (a string's text, say) lives as long as the cell.
        w->grabCell = reinterpret_cast<vscmSexp>(word);
        vscmGcSave(&w->grabCell);
        if (word != 0 && vscmIsTypespec(w->grabCell)) ts = vscmGetTypespec(w->grabCell, &word);
    }
    w->grabTs = ts;
    w->grabData = word;
    w->grabBindings = vcBindCopy(bindings);
}

void vcWinGrab(vcWindow* w, vcBind* bindings) {
    vcWin_Check(w, "vcWinGrab");
    if (bindings == nullptr) {
        vcWinUngrabData(w);
        return;
    }
    qxWord data = vcRegionGetData(w->owner);
    vcWinGrabData(w, bindings, vcRegionTypeSpec(w->owner), &data);
}

void vcWinUngrabData(vcWindow* w) {
    vcWin_Check(w, "vcWinUngrabData");
    if (w->grabTs == nullptr) {
        std::fprintf(stderr, "vcWinUnGrabRegion called without a grab active\n");
        return;
    }
    vcWin_ReleaseGrab(w);
}

// Releases an active grab: its script value's root and its bindings.
void vcWin_ReleaseGrab(vcWindow* w) {
    if (w->grabTs == nullptr) return;
    if (w->grabCell != nullptr) vscmGcUnsave(&w->grabCell);
    w->grabCell = nullptr;
    w->grabTs = nullptr;
    w->grabData = 0;
    vcBind* bindings = w->grabBindings;
    w->grabBindings = nullptr;
    vcBindDestroy(bindings);
}

/*
 * ----------------------------------------------------------------------
 * Menus, re-parenting, moving, queries
 * ----------------------------------------------------------------------
 */

// Pop-up menus are updated and not descended into.
static int updateMenusIn(vcRegion* r, qxWord) {
    if (vcRegionFac(r) == vcMenuPopFacV) {
        vcMenuPopUpdate(r);
    } else if (!vcRegionDestroyed(r)) {
        vcRegionForEachChild(r, updateMenusIn, 0, 0);
    }
    return 1;
}

/*
 * vcWinUpdateMenus --
 *     Updates the pop-up menus of the window and of its child windows.
 */
void vcWinUpdateMenus(vcWindow* w) {
    vcWin_Check(w, "vcWinUpdateMenus");
    updateMenusIn(w->root, 0);
    if (w->children == nullptr) return;
    for (qxDlistCell* c = w->children->head.next; c != &w->children->tail; c = c->next) {
        vcWindow* child = static_cast<vcWindow*>(c->element);
        if (!(child->stateA & vcWinDestroyedFlag)) vcWinUpdateMenus(child);
    }
}

// Moves the window under another parent (or none), ending forwarding.
static void reparent(vcWindow* w, vcWindow* parent) {
    vcWin_Check(w, "vcWinReparent (w,)");
    if (parent != nullptr) vcWin_Check(parent, "vcWinReparent (,new_parent)");
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    vcWindow* old = w->parent;
    if (old != nullptr && old != parent) {
        w->parent = nullptr;
        if (old->children != nullptr && qxDlistDelElement(old->children, w)) vcWinFree(w);
        vcWinFree(old);
    }
    if (parent != nullptr && w->parent != parent) {
        w->parent = vcWinCopy(parent);
        if (parent->children == nullptr) parent->children = qxDlistCreate();
        qxDlistAddHead(parent->children, vcWinCopy(w));
    }
    if (w->forwardFrom != nullptr) vcWinUnforward(w->forwardFrom);
    vcWinUnforward(w);
}

/*
 * vcWinPinup / vcWinMoveReparent --
 *     Make the window a pop-up of another parent (or a top-level window):
 *     decorated for it / moved under it at (x, y).
 */
void vcWinPinup(vcWindow* w, vcWindow* parent) {
    reparent(w, parent);
    vgDWindowDecorate(w->dwindow, parent != nullptr ? parent->dwindow : nullptr);
}

void vcWinMoveReparent(vcWindow* w, vcWindow* parent, int x, int y) {
    reparent(w, parent);
    vgDWindowMoveReparent(w->dwindow, parent != nullptr ? parent->dwindow : nullptr, x, y);
}

// A destroyed window has no device window left to move.
void vcWinMove(vcWindow* w, int x, int y) {
    if (!(w->stateA & vcWinDestroyedFlag)) vgDWindowMove(w->dwindow, x, y);
}

int vcWinDrawable(vcWindow* w) {
    vcWin_Check(w, "vcWinDrawable");
    return vgDDrawable();
}

/*
 * vcWinInterrupt --
 *     True when an interrupt key of the facility or of the shell's
 *     facility is waiting on the window's display.
 */
int vcWinInterrupt(vcWindow* w, vcFacility* fac) {
    vcWin_Check(w, "vcWinInterrupt");
    const uint32_t* shellKeys = w->shell->fac != nullptr ? vcFacInterrupts(w->shell->fac) : nullptr;
    return vgDPending(w->display, w->dwindow, shellKeys,
                      fac != nullptr ? vcFacInterrupts(fac) : nullptr);
}
