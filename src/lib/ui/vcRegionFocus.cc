// vcRegionFocus.cc -- regions: keyboard focus and its order, the grab,
// pointer tracking, drops, the lookup of bound commands and typed
// command lines, within one window's tree.

#include "vcRegion.h"

#include "vcBind.h"
#include "vcCmdtable.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"

#include "qxDlist.h"
#include "qxEx.h"
#include "qxSym.h"

#include <cstdint>

// The pointer codes: code c is bit c % 32 of word c / 32.
static uint32_t pointerCodesV[32];

static inline void stackCheck() {
    vcRegion_StackCheck(static_cast<char*>(__builtin_frame_address(0)));
}

static vcRegionTop* topOfRoot(vcRegion* root) {
    return static_cast<vcRegionTop*>(root->parent);
}

// The grab, else the focused region, else the root.
static vcRegion* holderOf(vcRegion* root) {
    vcRegionTop* t = topOfRoot(root);
    return t->grab != nullptr ? t->grab : t->focused != nullptr ? t->focused : root;
}

static int isVisible(vcRegion* r) {
    return (r->state & vcRegionVisible) != 0;
}

static int holds(vcRegion* r, int x, int y) {
    return vgXYInRect(x, y, &r->visibleArea);
}

// Visible, enabled (with every ancestor) and holding the point.
static int takesPoint(vcRegion* r, int x, int y) {
    return isVisible(r) && vcRegionIsEnabled(r) && holds(r, x, y);
}

template <class Fn>
static void eachChild(vcRegion* r, Fn&& fn) {
    if (r->children == nullptr) return;
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail;) {
        vcRegion* child = static_cast<vcRegion*>(c->element);
        c = c->next;
        if (fn(child) == 0) return;
    }
}

/*
 * ----------------------------------------------------------------------
 * Pointer codes
 * ----------------------------------------------------------------------
 */

/*
 * vcRegionEventMaskInit --
 *     Builds the set of pointer codes: the button, motion and multi-click
 *     codes with every combination of the three modifier bits.
 */
void vcRegionEventMaskInit() {
    static const int bases[] = {290, 291, 292, 293, 294, 295, 296, 303, 304, 305};
    static const int mods[] = {0, 0x40, 0x80, 0xc0, 0x200, 0x240, 0x280, 0x2c0};
    for (int b : bases) {
        for (int m : mods) {
            int c = b + m;
            pointerCodesV[c / 32] |= 1u << (c % 32);
        }
    }
}

/*
 * vcRegionIsPointerCode --
 *     1 for a pointer code; codes outside 0..1023 are never pointer codes.
 */
int vcRegionIsPointerCode(int code) {
    if (code < 0 || code >= 1024) return 0;
    return (pointerCodesV[code / 32] >> (code % 32)) & 1u;
}

/*
 * ----------------------------------------------------------------------
 * The focus cursor
 * ----------------------------------------------------------------------
 */

/*
 * vcRegionFocusCursorRender --
 *     Two nested one-pixel frames, the second inset by 1.
 */
void vcRegionFocusCursorRender(vgDContext* c, const vgRect* r) {
    vgRect inner = *r;
    vgDFrameRect(c, r);
    vgInsetRect(&inner, 1, 1);
    vgDFrameRect(c, &inner);
}

static int focusOrderSize(vcRegionTop* t) {
    return t->focusOrder != nullptr ? qxDlistSize(t->focusOrder) : 0;
}

/*
 * vcRegion_ShowFocus --
 *     Draws (show) or erases the focus cursor of a region: the facility's
 *     _ShowFocus/_UnshowFocus first, else the core's frames.
 */
void vcRegion_ShowFocus(vcRegion* region, int show) {
    vcRegion* root = vcRegionRootOf(region);
    vcRegionTop* t = topOfRoot(root);
    if (vcBrastileV == nullptr || !vcZbFocusCursor(vcBrastileV) || !isVisible(region) ||
        !(root->state & vcRegionReframed)) {
        return;
    }
    if (show && !(region->state & vcRegionFocusInFlag)) return;
    int answered = vcRegion_CallEvent(region, show ? vcOpShowFocus : vcOpUnshowFocus, -1,
                                      qxTrueFalseVT, -1, -1, nullptr, vcRegionWindow(root),
                                      nullptr);
    if ((answered && qxTypeReturnDataV != 0) || (region->input & vcRegionFocusCursorInhibited)) {
        return;
    }
    if (!show && focusOrderSize(t) <= 1) return;
    vgDContext* c = t->context;
    if (c == nullptr) return;
    vgDClip(c, &region->visibleArea, nullptr);
    int old = vgDColor(c, show && focusOrderSize(t) > 1 ? 21 : 17);
    vgRect frame = region->area;
    vgInsetRect(&frame, -2, -2);
    vcRegionFocusCursorRender(c, &frame);
    vgDColor(c, old);
}

void vcRegion_RemoveFocusCursor(vcRegion* region) {
    vcRegion* f = topOfRoot(vcRegionRootOf(region))->focused;
    if (f != nullptr) vcRegion_ShowFocus(f, 0);
}

void vcRegionFocusCursorInhibit(vcRegion* region) {
    vcRegion_Check(region, "vcRegionFocusCursorInhibit");
    region->input |= vcRegionFocusCursorInhibited;
}

int vcRegionShouldShowFocusCursor(vcRegion* region) {
    vcRegion_Check(region, "vcRegionShouldShowFocusCursor");
    return (region->state & vcRegionFocusInFlag) && vcBrastileV != nullptr &&
           vcZbFocusCursor(vcBrastileV) && topOfRoot(vcRegionRootOf(region))->focused == region;
}

/*
 * ----------------------------------------------------------------------
 * Focus in and out
 * ----------------------------------------------------------------------
 */

/*
 * vcRegionFocusIn --
 *     Puts the focus path on the target (a root's effective holder, else
 *     the region) and down through one child at each level.
 */
void vcRegionFocusIn(vcRegion* region, int x, int y, vcWindow* window) {
    vcRegion_Check(region, "vcRegionFocus_In");
    stackCheck();
    vcRegion* target = region;
    if (region->life & vcRegionRoot) {
        vcRegionTop* t = topOfRoot(region);
        t->lastX = x;
        t->lastY = y;
        target = holderOf(region);
        vcRegion_Check(target, "vcRegionFocus_In");
    }
    if (!(target->state & vcRegionFocusInFlag)) {
        target->state |= vcRegionFocusInFlag;
        vcRegion_CallEvent(target, vcOpFocusIn, -1, qxVoidVT, x, y, nullptr, window, nullptr);
        if (isVisible(target) && vcRegionIsEnabled(target) && target->children != nullptr) {
            vcRegion* pick = nullptr;
            eachChild(target, [&](vcRegion* c) {
                if (takesPoint(c, x, y)) {
                    pick = c;
                    return 0;
                }
                return 1;
            });
            if (pick == nullptr) {
                eachChild(target, [&](vcRegion* c) {
                    if (isVisible(c) && vcRegionIsEnabled(c)) {
                        pick = c;
                        return 0;
                    }
                    return 1;
                });
            }
            if (pick != nullptr) vcRegionFocusIn(pick, x, y, window);
        }
    }
    if (topOfRoot(vcRegionRootOf(target))->focused == target) vcRegion_ShowFocus(target, 1);
}

/*
 * vcRegionFocusOut --
 *     Takes the focus path off the region and its subtree; a root also
 *     focuses out its grab and focused regions.
 */
void vcRegionFocusOut(vcRegion* region, vcWindow* window) {
    vcRegion_Check(region, "vcRegionFocus_Out");
    stackCheck();
    if (region->state & vcRegionFocusInFlag) {
        region->state &= uint8_t(~vcRegionFocusInFlag);
        vcRegion_CallEvent(region, vcOpFocusOut, -1, qxVoidVT, -1, -1, nullptr, window, nullptr);
        eachChild(region, [&](vcRegion* c) {
            vcRegionFocusOut(c, window);
            return 1;
        });
    }
    vcRegion* root = vcRegionRootOf(region);
    vcRegionTop* t = topOfRoot(root);
    if (t->focused == region) vcRegion_ShowFocus(region, 0);
    if (region == root) {
        if (t->grab != nullptr && t->grab != root) vcRegionFocusOut(t->grab, window);
        if (t->focused != nullptr && t->focused != root) vcRegionFocusOut(t->focused, window);
    }
}

/*
 * ----------------------------------------------------------------------
 * Setting the focus
 * ----------------------------------------------------------------------
 */

// The first region of the focus order found depth-first under r.
static vcRegion* firstFocusable(vcRegion* r) {
    stackCheck();
    vcRegion* found = nullptr;
    eachChild(r, [&](vcRegion* c) {
        if (c->input & vcRegionInFocusOrder) {
            found = c;
        } else {
            found = firstFocusable(c);
        }
        return found == nullptr ? 1 : 0;
    });
    return found;
}

/*
 * vcRegionSetFocus --
 *     Gives the root's keyboard focus to a region (null: none).
 * Side effects:
 *     Focus-out and focus-in calls when the window has the input focus;
 *     deferred when the root has no window; the focus-change notifiers
 *     are called in every case.
 */
void vcRegionSetFocus(vcRegion* region, vcRegion* focus) {
    vcRegion_Check(region, "vcRegionSetFocus (r,)");
    if (focus != nullptr) {
        vcRegion_Check(focus, "vcRegionSetFocus (,focus)");
        if (!(focus->input & vcRegionInFocusOrder)) {
            if (vcRegion* f = firstFocusable(focus)) focus = f;
        }
    }
    vcRegion* root = vcRegionRootOf(region);
    vcRegionTop* t = topOfRoot(root);
    vcWindow* window = vcRegionWindow(root);
    if (window == nullptr) t->focusDeferred = 1;
    int active = window != nullptr && vcWinHasFocus(window);
    vcRegion* oldHolder = holderOf(root);
    if (focus != oldHolder && active) {
        vcRegion_Check(oldHolder, "vcRegionFocus_Out");
        vcRegionFocusOut(oldHolder, window);
    }
    t->focused = focus;
    if (holderOf(root) != oldHolder && active) vcRegionFocusIn(root, t->lastX, t->lastY, window);
    if (t->focusNotifiers != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(focus);
        vcNotifyCall1(t->focusNotifiers, vcRegionVT, &word);
    }
}

vcRegion* vcRegionGetFocus(vcRegion* region) {
    return vcRegion_Top(region, "vcRegionGetFocus")->focused;
}

int vcRegionIsFocus(vcRegion* region, vcRegion* other) {
    return vcRegion_Top(region, "vcRegionIsFocus")->focused == other;
}

static int focusable(vcRegion* r) {
    vcRegion_Check(r, "vcRegionIsEnabled");
    return isVisible(r) && vcRegionIsEnabled(r);
}

/*
 * vcRegionTakeFocus --
 *     Makes sure a region of the tree has the focus.
 * Results:
 *     1 when a focused region exists afterwards.
 */
int vcRegionTakeFocus(vcRegion* region) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionTakeFocus");
    if (t->focused != nullptr) return 1;
    if (t->focusOrder == nullptr) return 0;
    for (qxDlistCell* c = t->focusOrder->head.next; c != &t->focusOrder->tail; c = c->next) {
        vcRegion* r = static_cast<vcRegion*>(c->element);
        if (focusable(r)) {
            vcRegionSetFocus(region, r);
            return 1;
        }
    }
    return 0;
}

// Moves the focus one step along the focus order, forward or back.
static void focusStep(vcRegion* region, int forward) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionFocusNext/Last");
    qxDlistList* order = t->focusOrder;
    if (order == nullptr || qxDlistEmpty(order)) return;
    qxDlistCell* cell = nullptr;
    if (t->focused != nullptr && (t->focused->input & vcRegionInFocusOrder)) {
        for (qxDlistCell* c = order->head.next; c != &order->tail; c = c->next) {
            if (c->element == t->focused) cell = c;
        }
    }
    if (cell == nullptr) cell = qxDlistCurCell(order);
    if (cell == nullptr) cell = forward ? order->tail.prev : order->head.next;
    int n = qxDlistSize(order);
    vcRegion* reached = nullptr;
    for (int steps = 0; steps < n; steps++) {
        cell = forward ? cell->next : cell->prev;
        if (cell == &order->tail) cell = order->head.next;
        if (cell == &order->head) cell = order->tail.prev;
        qxDlistSetCurrent(order, cell);
        reached = static_cast<vcRegion*>(cell->element);
        if (focusable(reached)) break;
    }
    vcRegionSetFocus(region, reached);
}

void vcRegionFocusNext(vcRegion* region) {
    focusStep(region, 1);
}

void vcRegionFocusPrev(vcRegion* region) {
    focusStep(region, 0);
}

// Takes the deepest focusable region under (x, y) among r's children.
static vcRegion* findXY(vcRegion* r, int x, int y, vcRegion* candidate) {
    vcRegion_Check(r, "find_xy");
    stackCheck();
    vcRegion* taken = nullptr;
    eachChild(r, [&](vcRegion* c) {
        vcRegion_Check(c, "find_xy");
        if (!isVisible(c) || (c->input & vcRegionDisabled) || !holds(c, x, y)) return 1;
        taken = findXY(c, x, y, candidate);
        if (taken == nullptr && !(c->life & vcRegionFocusInhibited) && vcRegion_HasKeys(c) &&
            c != candidate) {
            taken = c;
        }
        return taken == nullptr ? 1 : 0;
    });
    return taken;
}

/*
 * vcRegionFocusXY --
 *     Focuses the deepest focusable region under the point.
 */
void vcRegionFocusXY(vcRegion* region, int x, int y) {
    vcRegion_Check(region, "vcRegionFocusXY");
    vcRegion* root = vcRegionRootOf(region);
    vcRegion* candidate = topOfRoot(root)->focused;
    vcRegion* taken = nullptr;
    if (takesPoint(root, x, y)) taken = findXY(root, x, y, candidate);
    if (taken == nullptr && !(root->life & vcRegionFocusInhibited) && vcRegion_HasKeys(root) &&
        root != candidate) {
        taken = root;
    }
    if (taken != nullptr) candidate = taken;
    vcRegionSetFocus(root, candidate);
}

/*
 * vcRegionFocusInhibit --
 *     The region never takes the focus: it leaves the focus order.
 */
void vcRegionFocusInhibit(vcRegion* region) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionFocusInhibit");
    if ((region->input & vcRegionInFocusOrder) && t->focusOrder != nullptr) {
        qxDlistDelElement(t->focusOrder, region);
    }
    region->input &= uint8_t(~vcRegionInFocusOrder);
    region->life |= vcRegionFocusInhibited;
}

void vcRegionCallOnFocusChange(vcRegion* region, void (*fn)(qxWord, qxWord, qxWord, qxWord),
                               qxWord data) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionCallOnFocusChange");
    if (t->focusNotifiers == nullptr) t->focusNotifiers = vcNotifyCreate();
    vcNotifyAddPair(t->focusNotifiers, fn, data);
}

void vcRegionCallOnFocusChangeKestrel(vcRegion* region, vscmSexp proc) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionCallOnFocusChange");
    if (t->focusNotifiers == nullptr) t->focusNotifiers = vcNotifyCreate();
    vcNotifyAddKestrel(t->focusNotifiers, proc);
}

/*
 * vcRegionSetGrab --
 *     Gives the grab to a region (null releases it): the old effective
 *     holder is focused out and the new one focused in.
 */
void vcRegionSetGrab(vcRegion* region, vcRegion* grab) {
    vcRegion_Check(region, "vcRegionSetGrab (r,)");
    if (grab != nullptr) vcRegion_Check(grab, "vcRegionSetGrab (,grab)");
    vcRegion* root = vcRegionRootOf(region);
    vcRegionTop* t = topOfRoot(root);
    vcWindow* window = vcRegionWindow(root);
    vcRegion* oldHolder = holderOf(root);
    if (grab != oldHolder) vcRegionFocusOut(oldHolder, window);
    t->grab = grab;
    if (holderOf(root) != oldHolder) vcRegionFocusIn(root, t->lastX, t->lastY, window);
}

/*
 * ----------------------------------------------------------------------
 * Pointer tracking
 * ----------------------------------------------------------------------
 */

static void enterSub(vcRegion* r, int x, int y, vcWindow* window);

/*
 * vcRegionEnter --
 *     The pointer entered the region (a root: its grab when it has one).
 */
void vcRegionEnter(vcRegion* region, int x, int y, vcWindow* window) {
    vcRegion_Check(region, "vcRegionEnter");
    vcRegion* target = region;
    if (region->life & vcRegionRoot) {
        vcRegionTop* t = topOfRoot(region);
        t->lastX = x;
        t->lastY = y;
        if (t->grab != nullptr) target = t->grab;
    }
    enterSub(target, x, y, window);
}

static void enterSub(vcRegion* target, int x, int y, vcWindow* window) {
    vcRegion_Check(target, "enter_subregion");
    stackCheck();
    if (target->state & vcRegionEntered) return;
    target->state |= vcRegionEntered;
    vcRegion_CallEvent(target, vcOpEnter, vcOpEnterOld, qxVoidVT, x, y, nullptr, window, nullptr);
    if (takesPoint(target, x, y)) {
        eachChild(target, [&](vcRegion* c) {
            if (takesPoint(c, x, y)) enterSub(c, x, y, window);
            return 1;
        });
    }
}

/*
 * vcRegionLeave --
 *     The pointer left the region and its subtree.
 */
void vcRegionLeave(vcRegion* region, vcWindow* window) {
    vcRegion_Check(region, "vcRegionLeave");
    stackCheck();
    vcRegionTop* t = nullptr;
    if (region->life & vcRegionRoot) {
        t = topOfRoot(region);
        t->lastX = t->lastY = -1;
    }
    if (region->state & vcRegionEntered) {
        region->state &= uint8_t(~vcRegionEntered);
        vcRegion_CallEvent(region, vcOpLeave, vcOpLeaveOld, qxVoidVT, -1, -1, nullptr, window,
                           nullptr);
        eachChild(region, [&](vcRegion* c) {
            vcRegionLeave(c, window);
            return 1;
        });
    }
    if (t != nullptr && t->grab != nullptr && t->grab != region) vcRegionLeave(t->grab, window);
}

int vcRegionIsEntered(vcRegion* region) {
    vcRegion_Check(region, "vcRegionIsEntered");
    return (region->state & vcRegionEntered) ? 1 : 0;
}

// The focus walk of a motion.
static void moveFocus(vcRegion* r, int x, int y, vcRegionTop* t, vcWindow* window) {
    vcRegion_Check(r, "focus_in_subregion");
    stackCheck();
    int inside = takesPoint(r, x, y);
    if ((r->state & vcRegionFocusInFlag) && !inside && r != t->focused && r != t->grab) {
        vcRegionFocusOut(r, window);
    } else if (!(r->state & vcRegionFocusInFlag) && inside) {
        vcRegionFocusIn(r, x, y, window);
    }
    if (isVisible(r) && vcRegionIsEnabled(r)) {
        eachChild(r, [&](vcRegion* c) {
            moveFocus(c, x, y, t, window);
            return 1;
        });
    }
}

// The enter/leave walk of a motion.
static void moveEnter(vcRegion* r, int x, int y, vcRegionTop* t, vcWindow* window) {
    vcRegion_Check(r, "process_move");
    stackCheck();
    int inside = takesPoint(r, x, y);
    if ((r->state & vcRegionEntered) && !inside && r != t->grab) {
        vcRegionLeave(r, window);
    } else if (!(r->state & vcRegionEntered) && inside) {
        enterSub(r, x, y, window);
    }
    if (isVisible(r) && vcRegionIsEnabled(r)) {
        eachChild(r, [&](vcRegion* c) {
            moveEnter(c, x, y, t, window);
            return 1;
        });
    }
}

/*
 * vcRegionProcessMove --
 *     One pointer motion in the window: the focus path and the entered
 *     regions follow the point.
 */
void vcRegionProcessMove(vcRegion* root, int x, int y) {
    vcRegion_Check(root, "vcRegionProcessMove");
    root = vcRegionRootOf(root);
    vcRegionTop* t = topOfRoot(root);
    vcWindow* window = vcRegionWindow(root);
    t->lastX = x;
    t->lastY = y;
    if (root->state & vcRegionFocusInFlag) moveFocus(holderOf(root), x, y, t, window);
    moveEnter(t->grab != nullptr ? t->grab : root, x, y, t, window);
}

/*
 * ----------------------------------------------------------------------
 * Drops
 * ----------------------------------------------------------------------
 */

static int callDrop(vcRegion* r, int x, int y, const char* text, vcWindow* window) {
    vcRegion_Check(r, "drop");
    stackCheck();
    if (!isVisible(r) || !vcRegionIsEnabled(r)) return 0;
    if (r->life & vcRegionRoot) {
        vcRegionTop* t = topOfRoot(r);
        if (t->grab != nullptr && t->grab != r && callDrop(t->grab, x, y, text, window)) return 1;
        if (t->focused != nullptr && t->focused != r && callDrop(t->focused, x, y, text, window)) {
            return 1;
        }
    }
    if (holds(r, x, y) &&
        vcRegion_CallEvent(r, vcOpDrop, vcOpDropOld, qxVoidVT, x, y, text, window, nullptr)) {
        return 1;
    }
    int taken = 0;
    eachChild(r, [&](vcRegion* c) {
        taken = callDrop(c, x, y, text, window);
        return taken ? 0 : 1;
    });
    return taken;
}

/*
 * vcRegionDrop --
 *     Offers dropped text at (x, y) to the tree.
 * Results:
 *     1 when a region took it.
 */
int vcRegionDrop(vcRegion* region, int x, int y, const char* text, vcWindow* window) {
    vcRegion_Check(region, "vcRegionDrop");
    if (!(region->state & vcRegionReframed)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NOT_REFRAMED,
                       vcRegionName(region));
    }
    return callDrop(region, x, y, text, window);
}

/*
 * ----------------------------------------------------------------------
 * Command lookup
 * ----------------------------------------------------------------------
 */

struct findRec {
    int code, x, y;
    vcCmd* cmd;
    vcRegion* found;
    vcRegion* preferred;
    int pointer;
};

static void findBinding(vcRegion* r, findRec* f);

// Children whose visible area holds (inside) or does not hold the point.
static void findInChildren(vcRegion* r, findRec* f, int inside) {
    eachChild(r, [&](vcRegion* c) {
        vcRegion_Check(c, inside ? "find_binding_in_area" : "find_binding_outside_area");
        if (c == f->preferred && !f->pointer) return 1;
        if ((holds(c, f->x, f->y) != 0) == (inside != 0)) findBinding(c, f);
        return f->cmd == nullptr ? 1 : 0;
    });
}

static void findBinding(vcRegion* r, findRec* f) {
    vcRegion_Check(r, "find_binding");
    stackCheck();
    if (!isVisible(r) || !vcRegionIsEnabled(r)) return;
    if (f->pointer) findInChildren(r, f, 1);
    if (f->cmd == nullptr && (r->life & vcRegionRoot) && f->preferred != nullptr &&
        f->preferred != r) {
        findBinding(f->preferred, f);
    }
    if (f->cmd == nullptr) {
        int consult = 1;
        if (!f->pointer && f->preferred != nullptr && r != f->preferred &&
            !vcRegion_IsUnder(r, f->preferred) && !vcRegion_IsUnder(f->preferred, r)) {
            consult = 0;
        }
        vcBind* table = vcRegionBindings(r);
        if (consult && table != nullptr) {
            if (vcCmd* cmd = vcBindGet(table, f->code)) {
                f->cmd = cmd;
                f->found = r;
            }
        }
    }
    if (f->cmd == nullptr && !f->pointer) {
        findInChildren(r, f, 1);
        if (f->cmd == nullptr) findInChildren(r, f, 0);
    }
}

/*
 * vcRegionFindCommand --
 *     The command an input code selects in the window's tree.
 * Results:
 *     The command (borrowed) or null; data, typespec and region of the
 *     region whose table held it through the outputs.
 */
vcCmd* vcRegionFindCommand(vcRegion* region,    // the window's root region
                           int code,            // input code
                           int x, int y,        // pointer position
                           qxWord* data,        // out: the region's data
                           qxTypespec** ts,     // out: its typespec
                           vcRegion** found,    // out: the region
                           int clickToFocus)    // a first-button press moves the focus
{
    vcRegion_Check(region, "vcRegionFindCommand");
    if (!(region->state & vcRegionReframed)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NOT_REFRAMED,
                       vcRegionName(region));
    }
    if (clickToFocus && code == 291) vcRegionFocusXY(region, x, y);
    findRec f = {code, x, y, nullptr, nullptr, nullptr, vcRegionIsPointerCode(code)};
    vcRegion* start = region;
    if (region->life & vcRegionRoot) {
        vcRegionTop* t = topOfRoot(region);
        f.preferred = t->focused;
        // The grab region holds the focus while the grab lasts: its own
        // keys (Esc ending a drag) are never passed over for a focused
        // region elsewhere in the tree.
        if (t->grab != nullptr) f.preferred = start = t->grab;
    }
    findBinding(start, &f);
    if (f.cmd == nullptr) return nullptr;
    if (data != nullptr) *data = f.found->data;
    if (ts != nullptr) *ts = vcRegionTypeSpec(f.found);
    if (found != nullptr) *found = f.found;
    return f.cmd;
}

/*
 * vcRegionRunCmdline --
 *     Runs a typed command line against the command tables of the region
 *     and its visible, enabled descendants, the first of each facility.
 * Results:
 *     1 when a command ran.
 */
int vcRegionRunCmdline(vcRegion* region, const char* text, vcEvent* event) {
    vcRegion_Check(region, "vcRegionRunCmdline");
    if (!(region->state & vcRegionReframed)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NOT_REFRAMED,
                       vcRegionName(region));
    }
    qxSymTable* seen = qxSymCreate(31, qxSymPtrHash, qxSymPtrCmp, qxSymReturn,
                                   static_cast<qxSymFreeProc>(qxSymDummy));
    qxDlistList* list = qxDlistCreate();
    auto visit = [&](vcRegion* r) {
        if (!isVisible(r) || !vcRegionIsEnabled(r)) return;
        if (qxSymFetch(seen, r->facility) != 0) return;
        qxSymStore(seen, r->facility, 1);
        qxDlistAddTail(list, r);
    };
    visit(region);
    vcRegionForEachChild(region, [](vcRegion* r, qxWord fn) {
        (*reinterpret_cast<decltype(visit)*>(fn))(r);
        return 1;
    }, reinterpret_cast<qxWord>(&visit), 1);
    qxSymDestroy(seen, static_cast<void (*)(qxWord)>(qxSymDummy));
    return vcCmdtableRun(list, text, event);
}
