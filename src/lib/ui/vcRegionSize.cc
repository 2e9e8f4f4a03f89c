// vcRegionSize.cc -- regions: sizing, size requests, alignment,
// reframing, visibility and enabling, drawing contexts, and the refresh
// queue through which all drawing is done once per turn of the loop.

#include "vcRegion.h"

#include "vcErr.h"
#include "vcFac.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgDSeln.h"
#include "vgUViewport.h"

#include "qxAssert.h"
#include "qxDlist.h"
#include "qxEx.h"
#include "qxExit.h"

// The program's refresh queue: each entry holds one reference.
static qxDlistList* refreshQueueV;

static inline void stackCheck() {
    vcRegion_StackCheck(static_cast<char*>(__builtin_frame_address(0)));
}

static vcRegionTop* topOf(vcRegion* r) {
    return static_cast<vcRegionTop*>(vcRegionRootOf(r)->parent);
}

static int childCount(vcRegion* r) {
    return r->children != nullptr ? qxDlistSize(r->children) : 0;
}

static vcRegion* onlyChild(vcRegion* r) {
    return childCount(r) == 1 ? static_cast<vcRegion*>(r->children->head.next->element) : nullptr;
}

// The region keeps the 2-pixel frame of the focus cursor around it.
static int hasFocusAllowance(vcRegion* r) {
    return (r->input & vcRegionInFocusOrder) && !(r->input & vcRegionFocusCursorInhibited);
}

/*
 * ----------------------------------------------------------------------
 * Windows and accessors
 * ----------------------------------------------------------------------
 */

/*
 * vcRegionSetWindow --
 *     Binds the region's root to a device window: a new drawing context
 *     (background 17, foreground 21) when the root has none.
 */
void vcRegionSetWindow(vcRegion* region, vgDWindow* window) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionSetWindow");
    if (t->context != nullptr) return;
    t->context = vgDCreateContext(window);
    vgDBackground(t->context, 17);
    vgDColor(t->context, 21);
}

vgRect* vcRegionArea(vcRegion* region) {
    vcRegion_Check(region, "vcRegionArea");
    return &region->area;
}

void vcRegionOuterArea(vcRegion* region, vgRect* out) {
    vcRegion_Check(region, "vcRegionOuterArea");
    *out = region->area;
    if (hasFocusAllowance(region)) vgInsetRect(out, -2, -2);
}

/*
 * vcRegionVisibleArea --
 *     The area within the visible area, kept in the region's visible part.
 */
vgRect* vcRegionVisibleArea(vcRegion* region) {
    vcRegion_Check(region, "vcRegionVisibleArea");
    if (!vgInceptRect(&region->area, &region->visibleArea, &region->visiblePart)) {
        vgSetRect(&region->visiblePart, -1, -1, -1, -1);
    }
    return &region->visiblePart;
}

int vcRegionIsVisible(vcRegion* region) {
    vcRegion_Check(region, "vcRegionIsVisible");
    return (region->state & vcRegionVisible) ? 1 : 0;
}

int vcRegionHasBeenReframed(vcRegion* region) {
    if (region == nullptr || (region->life & vcRegionDestroyedFlag)) return 0;
    return (region->state & vcRegionReframed) ? 1 : 0;
}

/*
 * vcRegionWindow --
 *     The framework window of the root's drawing context, or null.
 */
vcWindow* vcRegionWindow(vcRegion* region) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionWindow");
    return t->context != nullptr ? vcWinDwindowToWindow(vgDContextWindow(t->context)) : nullptr;
}

vgUViewport* vcRegion_ViewportOf(vcRegion* region) {
    vcRegionExtra* x = region->extra;
    if (x == nullptr) return nullptr;
    if (x->viewport != nullptr) return x->viewport;
    if (x->viewportOwner != nullptr && x->viewportOwner->extra != nullptr) {
        return x->viewportOwner->extra->viewport;
    }
    return nullptr;
}

int vcRegionHasViewport(vcRegion* region) {
    vcRegion_Check(region, "vcRegionHasViewport");
    return vcRegion_ViewportOf(region) != nullptr;
}

// Shows the region's own viewport on its visible part, or hides it.
static void showViewport(vcRegion* r) {
    vgUViewport* v = r->extra != nullptr ? r->extra->viewport : nullptr;
    if (v == nullptr) return;
    if (r->state & vcRegionVisible) {
        vgUSetVisible(v, &r->visibleArea);
    } else {
        vgUSetInvisible(v);
    }
}

/*
 * vcRegionViewport --
 *     The viewport the region draws in with user coordinates: a borrowed
 *     one is its owner's; otherwise it is made on the window over the
 *     region's area on first use (user rectangle, or the area when null),
 *     and later reframed to a given user rectangle.
 * Results:
 *     The viewport (borrowed: the region keeps its reference).
 */
vgUViewport* vcRegionViewport(vcRegion* region,     // the region
                              const vgRect* user,   // user rectangle, or null
                              int aspect)           // vgUMatchAspectRatio or vgUOneToOne
{
    vcRegion_Check(region, "vcRegionViewport");
    vcRegionExtra* x = region->extra;
    if (x != nullptr && x->viewportOwner != nullptr) {
        vcRegionExtra* o = x->viewportOwner->extra;
        return o != nullptr ? o->viewport : nullptr;
    }
    if (x == nullptr || x->viewport == nullptr) {
        vgDContext* c = topOf(region)->context;
        if (c == nullptr) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_CONTEXT,
                           vcRegionName(region));
        }
        vgRect area = region->area;
        vgUViewport* v = vgUCreateViewport(vgDContextWindow(c), &area,
                                           user != nullptr ? user : &area, aspect);
        vcRegion_Extra(region)->viewport = v;
        showViewport(region);
        return v;
    }
    if (user != nullptr) vgUReframeViewport(x->viewport, nullptr, user);
    return x->viewport;
}

/*
 * vcRegionViewportForward --
 *     Makes the borrower draw in the owner's viewport, holding a reference
 *     on the owner; the previous owner's reference is dropped.
 */
void vcRegionViewportForward(vcRegion* owner, vcRegion* borrower) {
    vcRegion_Check(owner, "vcRegionViewportForward");
    vcRegion_Check(borrower, "vcRegionViewportForward");
    vcRegionExtra* x = vcRegion_Extra(borrower);
    vcRegion* old = x->viewportOwner;
    x->viewportOwner = vcRegionCopy(owner);
    if (old != nullptr) vcRegionFree(old);
}

/*
 * ----------------------------------------------------------------------
 * Sizes
 * ----------------------------------------------------------------------
 */

static int cacheFresh(vcRegion* r) {
    return (r->life & vcRegionSizeCached) && !(r->extra->colours & VC_REGION_SIZE_STALE);
}

/*
 * vcRegionSize --
 *     The size the region asks for: the fresh cache, else the facility's
 *     _Size (or "size"), else its only child's, else 50 by 50 (5 to 500);
 *     a region that shows the focus cursor asks 4 more each way.
 * Results:
 *     1 when the size came from the cache, the facility or the child.
 * Side effects:
 *     A failure of the facility's size operation is reported with the
 *     region's window and the defaults are used.  A stale cache is renewed.
 */
int vcRegionSize(vcRegion* region, vgSize* size) {
    vcRegion_Check(region, "vcRegionSize");
    stackCheck();
    if (cacheFresh(region)) {
        vgSizeDuplicate(size, &region->extra->sizeCache);
        return 1;
    }
    size->set = 0;
    int given = 0;
    // The facility fills a counted record of its own: a script value may
    // keep it, where the caller's record may live on the stack.
    vgSize* asked = vgSizeAlloc();
    qxExTry(qxExAll, [&] {
        qxTypespec* types[4] = {vcRegionTypeSpec(region), vgSizeT, vcRegionVT, vcBrastileVT};
        qxWord words[4] = {region->data, reinterpret_cast<qxWord>(asked),
                           reinterpret_cast<qxWord>(region), reinterpret_cast<qxWord>(vcBrastileV)};
        given = vcRegion_Call(region, vcRegionOpV[vcOpSize], qxVoidVT, 4, types, words) ||
                vcRegion_Call(region, vcRegionOpV[vcOpSizeOld], qxVoidVT, 2, types, words);
        if (given) vgSizeDuplicate(size, asked);
    }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcErrReport(vcRegionWindow(region), nullptr, error);
        given = 0;
        size->set = 0;
    });
    vgSizeFree(asked);
    if (given) {
        if (size->set & vgSizeIdealWidthSet) {
            if (!(size->set & vgSizeMinWidthSet)) size->minWidth = size->idealWidth;
            if (!(size->set & vgSizeMaxWidthSet)) size->maxWidth = size->idealWidth;
            size->set |= vgSizeMinWidthSet | vgSizeMaxWidthSet;
        }
        if (size->set & vgSizeIdealHeightSet) {
            if (!(size->set & vgSizeMinHeightSet)) size->minHeight = size->idealHeight;
            if (!(size->set & vgSizeMaxHeightSet)) size->maxHeight = size->idealHeight;
            size->set |= vgSizeMinHeightSet | vgSizeMaxHeightSet;
        }
    } else if (vcRegion* child = onlyChild(region)) {
        given = vcRegionSize(child, size);
    }
    if (!given && !(region->life & vcRegionSizeCached)) {
        vgSizeSet(size, 50, 50, 5, 5, 500, 500);
    }
    if (vcRegion_HasKeys(region) && !(region->life & vcRegionFocusInhibited) &&
        !(region->input & vcRegionFocusCursorInhibited)) {
        if (size->set & vgSizeIdealWidthSet) size->idealWidth += 4;
        if (size->set & vgSizeIdealHeightSet) size->idealHeight += 4;
        if (size->set & vgSizeMinWidthSet) size->minWidth += 4;
        if (size->set & vgSizeMinHeightSet) size->minHeight += 4;
        if (size->set & vgSizeMaxWidthSet) size->maxWidth += 4;
        if (size->set & vgSizeMaxHeightSet) size->maxHeight += 4;
    }
    if (region->life & vcRegionSizeCached) {
        vcRegionExtra* x = region->extra;
        if (x->colours & VC_REGION_SIZE_STALE) {
            vgSizeDuplicate(&x->sizeCache, size);
            x->colours &= ~VC_REGION_SIZE_STALE;
        }
    }
    return given;
}

/*
 * vcRegionRequestSize --
 *     A region's wanted size changed: the ancestors' facilities are asked
 *     in turn (_RequestSize) until one handles it; otherwise the window is
 *     queued for resizing.
 * Results:
 *     1 when a parent's facility handled the request.
 */
int vcRegionRequestSize(vcRegion* region) {
    vcRegion_Check(region, "vcRegionRequestSize");
    vcRegion* r = region;
    int handled = 0;
    while (!(r->life & vcRegionRoot)) {
        if (r->life & vcRegionSizeCached) r->extra->colours |= VC_REGION_SIZE_STALE;
        vcRegion* parent = static_cast<vcRegion*>(r->parent);
        qxTypespec* types[3] = {vcRegionTypeSpec(parent), vcRegionVT, vcBrastileVT};
        qxWord words[3] = {parent->data, reinterpret_cast<qxWord>(r),
                           reinterpret_cast<qxWord>(vcBrastileV)};
        if (vcRegion_Call(parent, vcRegionOpV[vcOpRequestSize], qxVoidVT, 3, types, words)) {
            handled = 1;
            break;
        }
        r = parent;
    }
    if (r->life & vcRegionRoot) {
        if (vcWindow* w = vcRegionWindow(r)) vcWinQueueResize(w);
    }
    return handled;
}

/*
 * vcRegionAlign --
 *     Stores the alignment code (0 none, 1-9); with a code the size is
 *     computed now into the cache when none is cached.
 */
void vcRegionAlign(vcRegion* region, int code) {
    vcRegion_Check(region, "vcRegionAlign");
    vcRegionExtra* x = vcRegion_Extra(region);
    region->state = uint8_t((region->state & ~vcRegionAlignMask) | ((code & 15) << 4));
    if (code != 0 && !(region->life & vcRegionSizeCached)) {
        int32_t rc = x->sizeCache.refCount;
        x->sizeCache = vgSize{};
        vcRegionSize(region, &x->sizeCache);
        x->sizeCache.refCount = rc;
        region->life |= vcRegionSizeCached;
        x->colours &= ~VC_REGION_SIZE_STALE;
    }
}

// Cuts the area to the cached maximum size by the alignment code.
static void applyAlignment(vcRegion* r, int code) {
    if (!(r->life & vcRegionSizeCached)) return;
    if (r->extra->colours & VC_REGION_SIZE_STALE) {
        vgSize scratch{};
        vcRegionSize(r, &scratch);
    }
    const vgSize* s = &r->extra->sizeCache;
    vgRect* a = &r->area;
    int32_t width = a->x2 - a->x1 + 1, height = a->y2 - a->y1 + 1;
    if (s->maxWidth < width || s->maxHeight < height) {
        r->input |= vcRegionNarrower;
    } else {
        r->input &= uint8_t(~vcRegionNarrower);
    }
    if (s->idealWidth < width && s->maxWidth < width) {
        int32_t w = s->maxWidth;
        if (code <= 3) {
            a->x2 = a->x1 + w - 1;
        } else if (code >= 7) {
            a->x1 = a->x2 - w + 1;
        } else {
            a->x1 = (a->x1 + a->x2 - w) / 2;
            a->x2 = a->x1 + w - 1;
        }
    }
    if (s->idealHeight < height && s->maxHeight < height) {
        int32_t h = s->maxHeight;
        if (code == 3 || code == 6 || code == 9) {
            a->y2 = a->y1 + h - 1;
        } else if (code == 1 || code == 4 || code == 7) {
            a->y1 = a->y2 - h + 1;
        } else {
            a->y1 = (a->y1 + a->y2 - h) / 2;
            a->y2 = a->y1 + h - 1;
        }
    }
}

/*
 * ----------------------------------------------------------------------
 * Visibility and reframing
 * ----------------------------------------------------------------------
 */

/*
 * vcRegion_Hide --
 *     What becoming invisible does: the focus and the grab at or under the
 *     region are released and the subtree is hidden.
 */
void vcRegion_Hide(vcRegion* region) {
    vcRegionTop* t = topOf(region);
    if (t->focused != nullptr && vcRegion_IsUnder(t->focused, region)) t->focused = nullptr;
    if (t->grab != nullptr && vcRegion_IsUnder(t->grab, region)) t->grab = nullptr;
    region->state &= uint8_t(~vcRegionVisible);
    showViewport(region);
    vcRegionForEachChild(region, [](vcRegion* c, qxWord) {
        c->state &= uint8_t(~vcRegionVisible);
        showViewport(c);
        return 1;
    }, 0, 1);
}

/*
 * vcRegionReframeVisible --
 *     Gives the region its area and visible area, aligns it, keeps the
 *     focus cursor frame, and tells the facility (_Reframe); a facility
 *     without one passes the area on to its only child.
 * Side effects:
 *     Children marked close on reframe are destroyed first.
 */
void vcRegionReframeVisible(vcRegion* region,      // the region
                            const vgRect* area,     // its new area
                            const vgRect* clip)     // where it may draw, or null
{
    vcRegion_Check(region, "vcRegionReframe");
    stackCheck();
    vgRect given = *area;
    vgRect limit;
    if (clip != nullptr) limit = *clip;
    // 1
    for (int again = 1; again && region->children != nullptr;) {
        again = 0;
        for (qxDlistCell* c = region->children->head.next; c != &region->children->tail;
             c = c->next) {
            vcRegion* child = static_cast<vcRegion*>(c->element);
            if (child->life & vcRegionCloseOnReframe) {
                vcRegionDestroy(child);
                again = 1;
                break;
            }
        }
    }
    if (region->life & vcRegionDestroyedFlag) return;
    int wasVisible = (region->state & vcRegionVisible) != 0;
    // 2, 3
    region->area = given;
    int code = (region->state & vcRegionAlignMask) >> 4;
    if (code == 0) {
        region->input &= uint8_t(~vcRegionNarrower);
    } else {
        applyAlignment(region, code);
    }
    if (hasFocusAllowance(region)) vgInsetRect(&region->area, 2, 2);
    // 4, 5
    vgRect outer;
    vcRegionOuterArea(region, &outer);
    int visible = 1;
    if (clip != nullptr) {
        visible = vgInceptRect(&outer, &limit, &region->visibleArea);
    } else {
        region->visibleArea = outer;
    }
    if (visible && !(region->life & vcRegionRoot)) {
        vcRegion* parent = static_cast<vcRegion*>(region->parent);
        vgRect cut;
        visible = (parent->state & vcRegionVisible) &&
                  vgInceptRect(&region->visibleArea, &parent->visibleArea, &cut);
        if (visible) region->visibleArea = cut;
    }
    if (visible) {
        region->state |= vcRegionVisible;
    } else {
        region->state &= uint8_t(~vcRegionVisible);
    }
    // 6
    if (wasVisible && !visible) vcRegion_Hide(region);
    // 7
    if (region->extra != nullptr && region->extra->viewport != nullptr) {
        vgRect a = region->area;
        vgUReframeViewport(region->extra->viewport, &a, nullptr);
        showViewport(region);
    }
    // 8
    region->state |= vcRegionReframed;
    // 9
    if (visible) {
        int found = vcRegion_CallEvent(region, vcOpReframe, vcOpReframeOld, qxVoidVT, -1, -1,
                                       nullptr, nullptr, &region->area);
        if (!found) {
            if (vcRegion* child = onlyChild(region)) {
                vgRect a = region->area, v = region->visibleArea;
                vcRegionReframeVisible(child, &a, &v);
            }
        }
    }
}

void vcRegionReframe(vcRegion* region, const vgRect* area) {
    vcRegionReframeVisible(region, area, nullptr);
}

static void setVisible(vcRegion* r, const vgRect* clip) {
    stackCheck();
    vgRect outer;
    vcRegionOuterArea(r, &outer);
    int visible = clip != nullptr && vgInceptRect(&outer, clip, &r->visibleArea);
    if (visible) {
        r->state |= vcRegionVisible;
    } else {
        r->state &= uint8_t(~vcRegionVisible);
    }
    showViewport(r);
    if (r->children == nullptr) return;
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail; c = c->next) {
        setVisible(static_cast<vcRegion*>(c->element), visible ? &r->visibleArea : nullptr);
    }
}

/*
 * vcRegionSetVisible --
 *     Recomputes the visible areas of the subtree within the clip; a null
 *     clip makes the subtree invisible.
 */
void vcRegionSetVisible(vcRegion* region, const vgRect* clip) {
    vcRegion_Check(region, "vcRegionSetVisible");
    int was = (region->state & vcRegionVisible) != 0;
    setVisible(region, clip);
    if (was && !(region->state & vcRegionVisible)) vcRegion_Hide(region);
}

void vcRegionSetInvisible(vcRegion* region) {
    vcRegion_Check(region, "vcRegionSetInvisible");
    vcRegion_Hide(region);
}

/*
 * vcRegionEnable --
 *     Enables or disables the region; disabling releases the focus and
 *     grab at or under it.  With refresh the region is redrawn at once.
 */
void vcRegionEnable(vcRegion* region, int enable, int refresh) {
    vcRegion_Check(region, "vcRegionEnable");
    if (enable) {
        region->input &= uint8_t(~vcRegionDisabled);
    } else {
        region->input |= vcRegionDisabled;
        vcRegionTop* t = topOf(region);
        if (t->focused != nullptr && vcRegion_IsUnder(t->focused, region)) t->focused = nullptr;
        if (t->grab != nullptr && vcRegion_IsUnder(t->grab, region)) t->grab = nullptr;
    }
    if (refresh) vcRegionRefresh(region, vcRegionVisibleArea(region));
}

int vcRegionIsEnabled(vcRegion* region) {
    for (vcRegion* r = region; r != nullptr; r = vcRegionParent(r)) {
        vcRegion_Check(r, "vcRegionIsEnabled");
        if (r->input & vcRegionDisabled) return 0;
        if (r->life & vcRegionRoot) break;
    }
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Drawing
 * ----------------------------------------------------------------------
 */

/*
 * vcRegionGC --
 *     The root's drawing context prepared for the region: clipped to its
 *     visible part (outside a redraw in progress), with its colours.
 * Results:
 *     The context, or null when the root has no window.
 */
vgDContext* vcRegionGC(vcRegion* region) {
    vcRegion_Check(region, "vcRegionGC");
    vgDContext* c = topOf(region)->context;
    if (c == nullptr) return nullptr;
    if (!(region->state & vcRegionVisible)) {
        vgRect none = {-1, -1, -1, -1};
        vgDClip(c, &none, nullptr);
    } else if (!(region->life & vcRegionRefreshing)) {
        vgDClip(c, vcRegionVisibleArea(region), nullptr);
    }
    vgDColor(c, vcRegionGetForeground(region));
    vgDBackground(c, vcRegionGetBackground(region));
    return c;
}

// Hatches a disabled region in its background colour.
static void hatch(vcRegion* r, vgDContext* c) {
    const vgRect* v = &r->visibleArea;
    vgDClip(c, vcRegionVisibleArea(r), nullptr);
    int old = vgDColor(c, vcRegionGetBackground(r));
    for (int32_t x = v->x1 + (v->y1 - v->y2) + (v->x1 & 1); x <= v->x2; x += 2) {
        vgDLine(c, x, v->y1, x + (v->y2 - v->y1), v->y2);
    }
    vgDColor(c, old);
}

static int hasQueuedAncestor(vcRegion* r);

// Clips the viewport to the pixels given, in user units grown by 1.
static void clipViewport(vgUViewport* v, const vgRect* pixels) {
    vgRect user = *pixels;
    vgUPixelToUserRect(v, &user);
    vgInsetRect(&user, -1, -1);
    vgUClip(v, &user, nullptr);
}

// Redraws the region and its subtree within clip.
static void refreshRegion(vcRegion* r, const vgRect* clip, vgDContext* c) {
    vcRegion_Check(r, "refresh_region");
    stackCheck();
    if ((r->life & vcRegionQueued) || !(r->state & vcRegionVisible) || c == nullptr) return;
    vgRect part;
    if (!vgInceptRect(clip, vcRegionVisibleArea(r), &part)) return;
    if (r->input & vcRegionNarrower) {
        vgDClip(c, &part, nullptr);
        vgDBackground(c, vcRegionGetBackground(r));
        vgDEraseRect(c, &part);
    }
    r->life |= vcRegionRefreshing;
    vgUViewport* v = vcRegion_ViewportOf(r);
    if (v != nullptr) {
        clipViewport(v, &part);
    } else {
        vgDClip(c, &part, nullptr);
    }
    vgDColor(c, vcRegionGetForeground(r));
    vgDBackground(c, vcRegionGetBackground(r));
    qxExTry(qxExAll, [&] {
        vcRegion_CallEvent(r, vcOpRefresh, vcOpRefreshOld, qxVoidVT, -1, -1, nullptr, nullptr,
                           &part);
    }, [&] {
        r->life &= uint8_t(~vcRegionRefreshing);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (r->life & vcRegionDestroyedFlag) return;
    if (v != nullptr) {
        clipViewport(v, vcRegionVisibleArea(r));
    } else {
        vgDClip(c, vcRegionVisibleArea(r), nullptr);
    }
    r->life &= uint8_t(~vcRegionRefreshing);
    if (r->children != nullptr) {
        for (qxDlistCell* cell = r->children->head.next; cell != &r->children->tail;
             cell = cell->next) {
            refreshRegion(static_cast<vcRegion*>(cell->element), &part, c);
        }
    }
    if (r->input & vcRegionDisabled) hatch(r, c);
    vcRegionTop* t = topOf(r);
    if (t->focused == r && (r->state & vcRegionFocusInFlag)) {
        vcRegion_ShowFocus(r, 1);
    } else if (r->input & vcRegionInFocusOrder) {
        vcRegion_ShowFocus(r, 0);
    }
}

// Delivers a deferred focus once the tree has been drawn.
static void deferredFocus(vcRegion* region) {
    vcRegion* root = vcRegionRootOf(region);
    vcRegionTop* t = static_cast<vcRegionTop*>(root->parent);
    if (t->focusDeferred && t->focused != nullptr) {
        t->focusDeferred = 0;
        vcRegionFocusIn(root, t->lastX, t->lastY, vcRegionWindow(root));
    }
}

/*
 * vcRegionRefresh --
 *     Redraws the region now within the clip.
 */
void vcRegionRefresh(vcRegion* region, const vgRect* clip) {
    vcRegion_Check(region, "vcRegionRefresh");
    refreshRegion(region, clip, topOf(region)->context);
    deferredFocus(region);
}

/*
 * vcRegionQueueForRefresh --
 *     Queues the region for drawing before the loop next waits; nothing
 *     for a region queued already or never reframed.
 */
void vcRegionQueueForRefresh(vcRegion* region) {
    vcRegion_Check(region, "vcRegionQueueForRefresh");
    if ((region->life & vcRegionQueued) || !(region->state & vcRegionReframed)) return;
    if (refreshQueueV == nullptr) {
        refreshQueueV = qxDlistCreate();
        qxOnExitAdd2([] {
            qxDlistList* q = refreshQueueV;
            refreshQueueV = nullptr;
            while (!qxDlistEmpty(q)) {
                vcRegion* r = static_cast<vcRegion*>(qxDlistRemHead(q));
                r->life &= uint8_t(~vcRegionQueued);
                vcRegionFree(r);
            }
            qxDlistFreeList(q);
        });
    }
    region->life |= vcRegionQueued;
    qxDlistAddTail(refreshQueueV, vcRegionCopy(region));
    qxAssert(region->refCount >= 2);   // the queue's and the caller's
}

static int hasQueuedAncestor(vcRegion* r) {
    while (!(r->life & vcRegionRoot)) {
        r = static_cast<vcRegion*>(r->parent);
        if (r->life & vcRegionQueued) return 1;
    }
    return 0;
}

// One region's turn in the queue.
static void queueTurn(vcRegion* r) {
    // A region is queued once, flagged while it waits.
    qxAssert(r->life & vcRegionQueued);
    int skip = (r->life & vcRegionDestroyedFlag) || hasQueuedAncestor(r);
    r->life &= uint8_t(~vcRegionQueued);
    if (skip || !(r->state & vcRegionVisible)) return;
    vcRegion* root = vcRegionRootOf(r);
    vcRegionTop* t = static_cast<vcRegionTop*>(root->parent);
    if (r == root) {
        if (vcWindow* w = vcRegionWindow(root)) {
            vgSize size{};
            vcRegionSize(root, &size);
            if (root->area.x2 - root->area.x1 + 1 < size.idealWidth ||
                root->area.y2 - root->area.y1 + 1 < size.idealHeight) {
                vcWinResize(w, 0);
            }
        }
    }
    vgRect outer, visible = r->visibleArea;
    vcRegionOuterArea(r, &outer);
    vcRegionReframeVisible(r, &outer, &visible);
    if (r->life & vcRegionDestroyedFlag) return;
    refreshRegion(r, vcRegionVisibleArea(r), t->context);
    deferredFocus(r);
}

/*
 * vcRegionExecuteRefreshQueue --
 *     Draws every queued region, each once: a region with a queued
 *     ancestor is drawn in the ancestor's turn.
 * Side effects:
 *     Each turn drops the queue's reference, also when the turn fails; a
 *     failure passes on and leaves the rest of the queue for the next run.
 */
void vcRegionExecuteRefreshQueue() {
    while (refreshQueueV != nullptr && !qxDlistEmpty(refreshQueueV)) {
        vcRegion* r = static_cast<vcRegion*>(qxDlistRemHead(refreshQueueV));
        qxExTry(qxExAll, [&] { queueTurn(r); }, [&] {
            long tag = qxExTagV;
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            vcRegionFree(r);
            qxExThrow(tag, error);
        });
        vcRegionFree(r);
    }
}

/*
 * vcRegionRefreshLast --
 *     Moves the region and each ancestor to the end of its parent's
 *     children, so that it is drawn over its siblings.
 */
void vcRegionRefreshLast(vcRegion* region) {
    vcRegion_Check(region, "vcRegionRefreshLast");
    for (vcRegion* r = region; !(r->life & vcRegionRoot);) {
        vcRegion* parent = static_cast<vcRegion*>(r->parent);
        if (qxDlistDelElement(parent->children, r)) qxDlistAddTail(parent->children, r);
        r = parent;
    }
}

/*
 * vcRegionStoreCutBuffer --
 *     Stores text in the cut buffer of the display through the region's
 *     window.
 * Side effects:
 *     1320 for a destroyed region, 1325 for one without a root, 1324 for
 *     one in no window.
 */
void vcRegionStoreCutBuffer(vcRegion* region,   // region whose window's display is used
                            const char* text,   // the bytes
                            int length)         // their count
{
    vcRegion_Check(region, "vcRegionStoreCutBuffer");
    vcWindow* window = vcRegionWindow(region);
    if (window == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_WINDOW,
                       vcRegionName(region));
    }
    vcWinStoreCutBuffer(window, region, text, length);
}
