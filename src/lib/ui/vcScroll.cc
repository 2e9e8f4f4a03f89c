// vcScroll.cc -- scrolling viewports: the record and its preferences,
// the bars made on first need, the layout size, the layout with its
// second pass and snapping, placing the child (with the owner's snap
// procedure and the bars following it), the shift that copies pixels and
// repaints only the uncovered strip, drawing, and the step commands.

#include "vcScroll.h"

#include "vcBorder.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcVScroll.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDContext.h"
#include "vgDDraw.h"

#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"

#include <cstdarg>
#include <string>

// Puts one child region inside a viewport with an optional border, optional horizontal and
// vertical scroll bars, and step commands. "_Create" builds the record from the region's
// preferences, and the bars are made lazily by makeBars the first time a size, a layout or a bar
// accessor needs them. "_RequestSize" only marks a pending re-measure, which remeasure carries out
// at the next size or layout. vcScroll_Layout picks the active bars, computes the view rectangle
// and places the bars, then placeChild puts the child where the bars say. The steps and
// vcScrollScroll move a bar and then call vcScroll_Shift, which re-places the child and copies
// pixels where it can. The state is shared through two flag bytes: flagsA holds presence, active,
// laid-out and drawn, and flagsB holds snapping, border, bars-made, re-measure, explicit size and
// snap-installed.
static const qxTypePtrOps scrollOps = VC_WIDGET_PRINT(vcScroll, region);
constinit qxTypespec vcScrollTS = {"vcScrollVT", &qxPointerNoAllocTB, &scrollOps, 1};

// The names of the presence enumeration read by the "horizontal" and "vertical" preferences.
static const char* const presenceNames[] = {"Never", "Sometimes", "Always"};
static const qxTypeEnumParams presenceParams = {3, presenceNames};
constinit qxTypespec PresenceTS = {"PresenceVT", &qxEnumTB, &presenceParams, 1};

vcFacility* vcScrollFacV;

// The space kept between a shown border and the child with inner_border.
enum { INNER_SPACE = 5 };

// Every coordinate sum in this file is done in 64 bits and then clamped here, so extreme
// rectangles never wrap; for example INT32_MAX plus 5 gives INT32_MAX, and INT32_MIN minus 1 gives
// INT32_MIN.
static int32_t sat(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

static int has(uint8_t flags, uint8_t bit) {
    return (flags & bit) != 0;
}

static void setBit(uint8_t* flags, uint8_t bit, int on) {
    *flags = on ? uint8_t(*flags | bit) : uint8_t(*flags & ~bit);
}

// The border facility's line width.
static int32_t borderFacWidth() {
    return int32_t(qxPrefVal(vcFacPreferences(vcBorderFacV), "width"));
}

// This must run again whenever show_border or inner_border may have changed, which is why both
// create and reset call it. The border width is read from the border facility at that moment and
// is not followed afterwards.
static void recomputeSpaces(vcScroll* s) {
    s->borderWidth = has(s->flagsB, vcScrollShowBorder) ? borderFacWidth() : 0;
    s->innerSpace = has(s->flagsB, vcScrollInnerBorder) ? INNER_SPACE : 0;
}

// k: the border and the space inside it, when the border shows.
static int32_t inset(const vcScroll* s) {
    // With a border width of 2 and inner_border on this gives 7. Without show_border it gives 0
    // even when inner_border is set, because innerSpace only counts inside a shown border.
    return has(s->flagsB, vcScrollShowBorder) ? s->borderWidth + s->innerSpace : 0;
}

/*
 * ----------------------------------------------------------------------
 * Preferences
 * ----------------------------------------------------------------------
 */

static void storeDx(void* r, qxWord v) {
    static_cast<vcScroll*>(r)->dx = int32_t(v);
}
static void storeDy(void* r, qxWord v) {
    static_cast<vcScroll*>(r)->dy = int32_t(v);
}
static void storeAlign(void* r, qxWord v) {
    static_cast<vcScroll*>(r)->align = int32_t(v);
}
static void storeSnapX(void* r, qxWord v) {
    setBit(&static_cast<vcScroll*>(r)->flagsB, vcScrollSnapX, v != 0);
}
static void storeSnapY(void* r, qxWord v) {
    setBit(&static_cast<vcScroll*>(r)->flagsB, vcScrollSnapY, v != 0);
}
static void storeShowBorder(void* r, qxWord v) {
    setBit(&static_cast<vcScroll*>(r)->flagsB, vcScrollShowBorder, v != 0);
}
static void storeInnerBorder(void* r, qxWord v) {
    setBit(&static_cast<vcScroll*>(r)->flagsB, vcScrollInnerBorder, v != 0);
}

// The preferences a reset reads again (presence is read once).
static const vcWidgetField scrollFields[] = {
    {"dx", storeDx},
    {"dy", storeDy},
    {"align", storeAlign},
    {"snap_x", storeSnapX},
    {"snap_y", storeSnapY},
    {"show_border", storeShowBorder},
    {"inner_border", storeInnerBorder},
};

/*
 * ----------------------------------------------------------------------
 * Creation and the bars
 * ----------------------------------------------------------------------
 */

/*
 * scrollCreate ("_Create") --
 *     The record for a new viewport region around child.
 */
static vcScroll* scrollCreate(vcRegion* child, vcRegion* region) {
    // Zeroing the record leaves every flag clear, both bars null and no snap procedure installed.
    auto* s = static_cast<vcScroll*>(qxMemFlAlloc(sizeof(vcScroll), "Scrolled Area"));
    *s = vcScroll{};
    // Presence is read only here, not through scrollFields, so a reset leaves the Always and Never
    // bits as they were at creation.
    long horizontal = long(vcRegionPrefGet(region, "horizontal", nullptr));
    long vertical = long(vcRegionPrefGet(region, "vertical", nullptr));
    for (const vcWidgetField& f : scrollFields) f.store(s, vcRegionPrefGet(region, f.name, nullptr));
    s->region = region;
    s->child = child;
    vcRegionAddChild(region, child);
    vcRegionFocusInhibit(region);
    vcRegionFocusCursorInhibit(child);
    // Sometimes sets neither bit, so such a bar shows only when layout finds the child too big for
    // the view.
    setBit(&s->flagsA, vcScrollHAlways, horizontal == vcScrollAlways);
    setBit(&s->flagsA, vcScrollVAlways, vertical == vcScrollAlways);
    setBit(&s->flagsA, vcScrollHNever, horizontal == vcScrollNever);
    setBit(&s->flagsA, vcScrollVNever, vertical == vcScrollNever);
    recomputeSpaces(s);
    return s;
}

// The bar procedures get back as data the record passed as self in makeBars, and each one forwards
// to the matching step command.
static void barUp(qxWord d, vcEvent* e) { vcScroll_Up(reinterpret_cast<vcScroll*>(d), e); }
static void barDown(qxWord d, vcEvent* e) { vcScroll_Down(reinterpret_cast<vcScroll*>(d), e); }
static void barPgup(qxWord d, vcEvent* e) { vcScroll_PageUp(reinterpret_cast<vcScroll*>(d), e); }
static void barPgdn(qxWord d, vcEvent* e) { vcScroll_PageDown(reinterpret_cast<vcScroll*>(d), e); }
static void barLeft(qxWord d, vcEvent* e) { vcScroll_Left(reinterpret_cast<vcScroll*>(d), e); }
static void barRight(qxWord d, vcEvent* e) { vcScroll_Right(reinterpret_cast<vcScroll*>(d), e); }
static void barPgleft(qxWord d, vcEvent* e) {
    vcScroll_PageLeft(reinterpret_cast<vcScroll*>(d), e);
}
static void barPgright(qxWord d, vcEvent* e) {
    vcScroll_PageRight(reinterpret_cast<vcScroll*>(d), e);
}
// The two coordinates from the bar are ignored, because the shift re-reads every active bar
// itself.
static void barShift(qxWord d, int, int) {
    vcScroll_Shift(reinterpret_cast<vcScroll*>(d));
}

// This gives the last pixel index of a length; a length of 100 gives 99, so the bar's range is
// 0..99, and a length of 0 gives -1.
static int32_t lastIndex(int32_t length) {
    return sat(int64_t(length) - 1);
}

/*
 * makeBars --
 *     Measures the child and makes the bars its presence allows, each
 *     showing the whole child.
 */
static void makeBars(vcScroll* s) {
    if (has(s->flagsB, vcScrollBarsMade)) return;
    s->measured = vgSize{};
    // The bit is set before the child is measured, so any call that reaches makeBars again during
    // the measure returns at once.
    s->flagsB |= vcScrollBarsMade;
    vcRegionSize(s->child, &s->measured);
    // The child was measured just above, so a re-measure that was already pending is dropped here.
    s->flagsB &= uint8_t(~vcScrollRemeasure);
    qxWord self = reinterpret_cast<qxWord>(s);
    if (!has(s->flagsA, vcScrollVNever)) {
        int32_t end = lastIndex(s->measured.idealHeight);
        // The range and the shown span both start as 0..end, so the whole child counts as visible
        // until layout sets the bar's visible size.
        s->vbar = vcHVScrollCreate("vscroll", 0, end, 0, end, s->align, barUp, self, barDown,
                                   self, barShift, self, barPgup, self, barPgdn, self, 0);
        vcRegionAddChild(s->region, s->vbar);
    }
    if (!has(s->flagsA, vcScrollHNever)) {
        int32_t end = lastIndex(s->measured.idealWidth);
        s->hbar = vcHVScrollCreate("hscroll", 0, end, 0, end, s->align, barLeft, self, barRight,
                                   self, barShift, self, barPgleft, self, barPgright, self, 1);
        vcRegionAddChild(s->region, s->hbar);
    }
}

// A pending re-measure: the child's size again, each bar showing all of it.
static void remeasure(vcScroll* s) {
    // makeBars runs first so that the bars exist before they are reset; when it has only just made
    // them, the re-measure bit is already clear and the function returns.
    makeBars(s);
    if (!has(s->flagsB, vcScrollRemeasure)) return;
    vcRegionSize(s->child, &s->measured);
    if (s->vbar != nullptr) {
        int32_t end = lastIndex(s->measured.idealHeight);
        vcVScrollSet(s->vbar, 0, end, 0, end);
    }
    if (s->hbar != nullptr) {
        int32_t end = lastIndex(s->measured.idealWidth);
        vcVScrollSet(s->hbar, 0, end, 0, end);
    }
    s->flagsB &= uint8_t(~vcScrollRemeasure);
}

/*
 * ----------------------------------------------------------------------
 * Layout size
 * ----------------------------------------------------------------------
 */

static void grow(vgSize* z, uint8_t mark, int32_t* field, int64_t by) {
    // Only fields marked as set in z->set are grown; an unset minimum or maximum keeps its unset
    // value.
    if (z->set & mark) *field = sat(*field + by);
}

/*
 * scrollSize ("_Size") --
 *     The child's size (the explicit one when set) with the border, the
 *     bars' shortest lengths as minima, and room for Always bars.
 */
static void scrollSize(vcScroll* s, vgSize* size, vcRegion*, vcBrastile*) {
    remeasure(s);
    int explicitSize = has(s->flagsB, vcScrollExplicitSize);
    // An explicit child size from vcScrollSetChildSize replaces the measured size here, but the
    // bars still span the measured size.
    vgSize r = explicitSize ? s->explicitSize : s->measured;
    // The whole struct is replaced below, so the caller's reference count is carried over into it
    // first.
    r.refCount = size->refCount;
    if (has(s->flagsB, vcScrollShowBorder)) {
        // The border and inner space count on both sides; for example a border width of 2 with
        // inner_border gives k = 14, so an ideal width of 100 becomes 114.
        int64_t k = 2 * (int64_t(s->borderWidth) + s->innerSpace);
        grow(&r, vgSizeIdealWidthSet, &r.idealWidth, k);
        grow(&r, vgSizeIdealHeightSet, &r.idealHeight, k);
        grow(&r, vgSizeMinWidthSet, &r.minWidth, k);
        grow(&r, vgSizeMinHeightSet, &r.minHeight, k);
        grow(&r, vgSizeMaxWidthSet, &r.maxWidth, k);
        grow(&r, vgSizeMaxHeightSet, &r.maxHeight, k);
    }
    vgSize hb{}, vb{};
    if (s->hbar != nullptr) {
        vcRegionSize(s->hbar, &hb);
        // Without an explicit size the bar's minimum width always becomes the minimum. With one,
        // the bar's minimum replaces it only when the bar has a minimum set and the explicit size
        // either has none or a smaller one.
        if (!explicitSize || ((hb.set & vgSizeMinWidthSet) &&
                              (!(r.set & vgSizeMinWidthSet) || hb.minWidth > r.minWidth))) {
            r.minWidth = hb.minWidth;
            r.set |= vgSizeMinWidthSet;
        }
    }
    if (s->vbar != nullptr) {
        vcRegionSize(s->vbar, &vb);
        if (!explicitSize || ((vb.set & vgSizeMinHeightSet) &&
                              (!(r.set & vgSizeMinHeightSet) || vb.minHeight > r.minHeight))) {
            r.minHeight = vb.minHeight;
            r.set |= vgSizeMinHeightSet;
        }
    }
    // An Always bar always takes room beside the child, so its thickness is added to the ideal,
    // minimum and maximum; for example a bar 16 wide turns an ideal width of 114 into 130.
    if (s->vbar != nullptr && has(s->flagsA, vcScrollVAlways)) {
        r.idealWidth = sat(int64_t(r.idealWidth) + vb.idealWidth);
        r.minWidth = sat(int64_t(r.minWidth) + vb.idealWidth);
        r.maxWidth = sat(int64_t(r.maxWidth) + vb.idealWidth);
    }
    if (s->hbar != nullptr && has(s->flagsA, vcScrollHAlways)) {
        r.idealHeight = sat(int64_t(r.idealHeight) + hb.idealHeight);
        r.minHeight = sat(int64_t(r.minHeight) + hb.idealHeight);
        r.maxHeight = sat(int64_t(r.maxHeight) + hb.idealHeight);
    }
    // These four steps restore the order min <= ideal <= max after the additions above, by raising
    // ideal and then max.
    if (r.minWidth > r.idealWidth) r.idealWidth = r.minWidth;
    if (r.minHeight > r.idealHeight) r.idealHeight = r.minHeight;
    if (r.idealWidth > r.maxWidth) r.maxWidth = r.idealWidth;
    if (r.idealHeight > r.maxHeight) r.maxHeight = r.idealHeight;
    *size = r;
}

/*
 * ----------------------------------------------------------------------
 * Layout and placing the child
 * ----------------------------------------------------------------------
 */

/*
 * placeChild --
 *     Puts the child where the bars say, lets the snap procedure adjust
 *     it, with adjust makes the bars follow, and reframes the child
 *     clipped to the viewport.
 */
static void placeChild(vcScroll* s, int adjust) {
    // The view is the area left for the child after the border and the active bars have been taken
    // out, as computed by vcScroll_Layout.
    const vgRect& v = s->view;
    int vActive = has(s->flagsA, vcScrollVActive), hActive = has(s->flagsA, vcScrollHActive);
    int64_t x = v.x1, y = v.y1;
    int a = s->align;
    if (vActive) {
        int vs, ve;
        vcVScrollGet(s->vbar, nullptr, nullptr, &vs, &ve);
        // Alignments 3, 6 and 9 put the bar's start pixel vs at the view's y1; for example with y1
        // = 10 and vs = 40 the child's y1 is -30. Alignments 2, 5 and 8 centre the span, and the
        // rest put pixel ve at y2.
        if (a == 3 || a == 6 || a == 9) {
            y = int64_t(v.y1) - vs;
        } else if (a == 2 || a == 5 || a == 8) {
            // This puts the midpoint of the span vs..ve on the midpoint of the view; for example a
            // view 0..99 with a span 40..139 gives y = (99 - 179) / 2 = -40.
            y = (int64_t(v.y1) + v.y2 - (int64_t(vs) + ve)) / 2;
        } else {
            y = int64_t(v.y2) - ve;
        }
    }
    if (hActive) {
        int vs, ve;
        vcVScrollGet(s->hbar, nullptr, nullptr, &vs, &ve);
        // The horizontal axis groups the alignments by rows instead: 1 to 3 put vs at x1, 4 to 6
        // centre, and 7 to 9 put ve at x2.
        if (a >= 1 && a <= 3) {
            x = int64_t(v.x1) - vs;
        } else if (a >= 4 && a <= 6) {
            x = (int64_t(v.x1) + v.x2 - (int64_t(vs) + ve)) / 2;
        } else {
            x = int64_t(v.x2) - ve;
        }
    }
    // On an active axis the child keeps its ideal extent and is seen through the view. On an
    // inactive axis it is stretched to exactly fill the view.
    int64_t w = hActive ? s->measured.idealWidth : int64_t(v.x2) - v.x1 + 1;
    int64_t h = vActive ? s->measured.idealHeight : int64_t(v.y2) - v.y1 + 1;
    vgRect c = {sat(x), sat(y), sat(x + w - 1), sat(y + h - 1)};
    // The owner's snap procedure may move or resize c; it is given the view for reference.
    if (has(s->flagsB, vcScrollSnapInstalled)) s->snap(s->snapData, &c, &s->view);
    // With adjust set, each bar is made to follow wherever the child ended up. The wanted start is
    // the view's first pixel minus the child's, and the end moves by the same amount so the span
    // keeps its length; for example v.y1 = 10 and c.y1 = -35 give want = 45, so a span 40..140
    // becomes 45..145.
    if (adjust) {
        int ws, we, vs, ve;
        if (vActive) {
            vcVScrollGet(s->vbar, &ws, &we, &vs, &ve);
            int64_t want = int64_t(v.y1) - c.y1;
            if (vs != want) {
                vcVScrollSet(s->vbar, ws, we, sat(want), sat(int64_t(ve) + (want - vs)));
                vcRegionQueueForRefresh(s->vbar);
            }
        }
        if (hActive) {
            vcVScrollGet(s->hbar, &ws, &we, &vs, &ve);
            int64_t want = int64_t(v.x1) - c.x1;
            if (vs != want) {
                vcVScrollSet(s->hbar, ws, we, sat(want), sat(int64_t(ve) + (want - vs)));
                vcRegionQueueForRefresh(s->hbar);
            }
        }
    }
    // The child gets its full rectangle, clipped to the view, so only the visible part shows.
    vcRegionReframeVisible(s->child, &c, &s->view);
}

// Snaps one extent to a multiple of step, the rest shared at both ends.
static void snapAxis(int32_t* lo, int32_t* hi, int64_t length, int32_t step) {
    // m is the largest multiple of step that fits the length, and the leftover is split with the
    // odd pixel at the hi end; for example a length of 105 and a step of 10 give m = 100, lo moves
    // in by 2, and hi = lo + 99.
    int64_t m = step * (length / step);
    *lo = sat(*lo + (length - m) / 2);
    *hi = sat(*lo + m - 1);
}

/*
 * vcScroll_Layout --
 *     Lays the viewport out in area: which bars show, where the child is
 *     seen, the bars' places, and the child's place.
 */
void vcScroll_Layout(vcScroll* s, const vgRect* area) {
    remeasure(s);
    s->flagsA |= vcScrollLaidOut;
    vgRect v = *area;
    // Extents are inclusive, so x1 = 0 and x2 = 99 give a width of 100.
    int64_t w = int64_t(v.x2) - v.x1 + 1, h = int64_t(v.y2) - v.y1 + 1;
    int32_t k = inset(s);
    if (has(s->flagsB, vcScrollShowBorder)) {
        vgRect in = {sat(int64_t(v.x1) + k), sat(int64_t(v.y1) + k), sat(int64_t(v.x2) - k),
                     sat(int64_t(v.y2) - k)};
        v = in;
        w -= 2 * k, h -= 2 * k;
    }
    // Both bars take the same thickness, read from vcVScrollWidth, whenever they exist.
    int32_t vb = s->vbar != nullptr ? vcVScrollWidth() : 0;
    int32_t hb = s->hbar != nullptr ? vcVScrollWidth() : 0;
    // The vertical bar is decided first against the full width. The horizontal bar then sees the
    // width that the vertical bar left.
    int vActive = s->vbar != nullptr &&
                  (has(s->flagsA, vcScrollVAlways) || h < s->measured.idealHeight);
    if (vActive) w -= vb, v.x2 = sat(int64_t(v.x2) - vb);
    int hActive = s->hbar != nullptr &&
                  (has(s->flagsA, vcScrollHAlways) || w < s->measured.idealWidth);
    // The horizontal bar's strip is taken from the y1 side of the view, and the bar is framed just
    // outside it below.
    if (hActive) h -= hb, v.y1 = sat(int64_t(v.y1) + hb);
    // When the horizontal bar took some height and the vertical bar is still off, the vertical bar
    // turns on only if the height left is below the child's minimum height rather than its ideal
    // height.
    if (hActive && !vActive && s->vbar != nullptr) {
        vActive = h < s->measured.minHeight;
        if (vActive) w -= vb, v.x2 = sat(int64_t(v.x2) - vb);
    }
    setBit(&s->flagsA, vcScrollVActive, vActive);
    setBit(&s->flagsA, vcScrollHActive, hActive);
    // Snapping applies only to an active axis with a step above 1, so snapAxis never divides by 0
    // or 1.
    if (vActive && has(s->flagsB, vcScrollSnapY) && s->dy > 1) snapAxis(&v.y1, &v.y2, h, s->dy);
    if (hActive && has(s->flagsB, vcScrollSnapX) && s->dx > 1) snapAxis(&v.x1, &v.x2, w, s->dx);
    s->view = v;
    if (hActive) {
        vcVScrollSetVisibleSize(s->hbar, sat(int64_t(v.x2) - v.x1 + 1));
        // The horizontal bar spans the view widened by k at both ends and sits in the hb rows just
        // outside the border on the y1 side.
        vgRect r = {sat(int64_t(v.x1) - k), sat(int64_t(v.y1) - k - hb), sat(int64_t(v.x2) + k),
                    sat(int64_t(v.y1) - k - 1)};
        vcRegionReframe(s->hbar, &r);
        // A bar shown because of Always is disabled when the child already fits along its axis.
        vcRegionEnable(s->hbar, w < s->measured.idealWidth, 0);
    } else if (s->hbar != nullptr) {
        // Inactive bars are hidden but kept, so a later layout can show them again.
        vcRegionSetInvisible(s->hbar);
    }
    if (vActive) {
        vcVScrollSetVisibleSize(s->vbar, sat(int64_t(v.y2) - v.y1 + 1));
        vgRect r = {sat(int64_t(v.x2) + k + 1), sat(int64_t(v.y1) - k), sat(int64_t(v.x2) + k + vb),
                    sat(int64_t(v.y2) + k)};
        vcRegionReframe(s->vbar, &r);
        vcRegionEnable(s->vbar, h < s->measured.idealHeight, 0);
    } else if (s->vbar != nullptr) {
        vcRegionSetInvisible(s->vbar);
    }
    // adjust is 1 here so that any change made by the snap procedure feeds back into the bars.
    placeChild(s, 1);
}

static void scrollReframe(vcScroll* s, vcEvent* event) {
    vcScroll_Layout(s, vcEventRect(event));
}

/*
 * vcScroll_Shift --
 *     Re-places the child where the bars now say.  On a drawn viewport a
 *     move along one axis copies the pixels and redraws only the strip
 *     left uncovered; a diagonal move, or any move in a hidden window,
 *     redraws the whole viewport.
 */
void vcScroll_Shift(vcScroll* s) {
    // The old area is copied before placeChild changes the child's frame.
    vgRect old = *vcRegionArea(s->child);
    placeChild(s, 0);
    const vgRect* now = vcRegionArea(s->child);
    int64_t ddx = int64_t(now->x1) - old.x1, ddy = int64_t(now->y1) - old.y1;
    // Nothing can be copied before the first "_Refresh" has set the drawn bit, or when the child
    // has not moved.
    if (!has(s->flagsA, vcScrollDrawn) || (ddx == 0 && ddy == 0)) return;
    if (!vcRegionIsVisible(s->region)) return;
    vcWindow* w = vcRegionWindow(s->region);
    vgRect view = s->view;
    // A diagonal move, or a viewport with no window or a hidden one, gets a refresh of the whole
    // view instead of a pixel copy.
    if ((ddx != 0 && ddy != 0) || w == nullptr || vcWinIsHidden(w)) {
        vcRegionRefresh(s->region, &view);
        return;
    }
    vgDContext* c = vcRegionGC(s->child);
    // The context is clipped to the view so that the copied pixels stay inside the viewport.
    vgDClip(c, &view, nullptr);
    vgDScrollRect(c, &view, int(sat(ddx)), int(sat(ddy)));
    vgRect strip = view;
    // The strip is the part of the view that the copy left uncovered. For example, with a view of
    // x 0..99, ddx = -10 leaves the strip 90..99, and ddx = 10 leaves 0..9.
    if (ddx < 0) strip.x1 = sat(view.x2 + ddx + 1);
    if (ddx > 0) strip.x2 = sat(view.x1 + ddx - 1);
    if (ddy > 0) strip.y2 = sat(view.y1 + ddy - 1);
    if (ddy < 0) strip.y1 = sat(view.y2 + ddy + 1);
    vgRect cut;
    // Only the part of the strip inside the view is refreshed; if they do not intersect, nothing
    // is.
    if (vgInceptRect(&strip, &view, &cut)) vcRegionRefresh(s->region, &cut);
}

/*
 * scrollRefresh ("_Refresh") --
 *     The border around the viewport when shown; else, with both bars,
 *     the corner square between them is erased.
 */
static void scrollRefresh(vcScroll* s, vcEvent* event) {
    // Setting the drawn bit here lets later shifts copy pixels.
    s->flagsA |= vcScrollDrawn;
    vgDContext* c = vcRegionGC(s->region);
    if (has(s->flagsB, vcScrollShowBorder)) {
        vgRect r = s->view;
        int32_t k = inset(s);
        // A negative inset grows the view back out by k, to the border's outer edge.
        vgInsetRect(&r, -k, -k);
        // Under the Motif look the two values passed after the border width and 20 are swapped.
        int motif = vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
        vcBorderRender(c, &r, s->borderWidth, 20, motif ? 19 : 16, motif ? 16 : 19, 0);
        return;
    }
    if (has(s->flagsA, vcScrollVActive) && has(s->flagsA, vcScrollHActive)) {
        vgRect h, v;
        vcRegionOuterArea(s->hbar, &h);
        vcRegionOuterArea(s->vbar, &v);
        vgRect corner, cut;
        // The corner runs from just past the horizontal bar's x2 to the vertical bar's x2, and
        // from the horizontal bar's y1 to just before the vertical bar's y1; only its part inside
        // the event's rectangle is erased.
        vgSetRect(&corner, sat(int64_t(h.x2) + 1), h.y1, v.x2, sat(int64_t(v.y1) - 1));
        if (vgInceptRect(&corner, vcEventRect(event), &cut)) vgDEraseRect(c, &cut);
    }
}

static void scrollReset(vcScroll* s, vcRegion* region) {
    // The reset re-reads every field in scrollFields, and the spaces are recomputed afterwards
    // because show_border or inner_border may have changed.
    vcWidgetReset(region, s, scrollFields);
    recomputeSpaces(s);
    vcRegionPrefClear(region);
}

static void scrollClose(vcScroll* s) {
    vscmTypespecDestroy(s, vcScrollVT);
    qxMemFlFree(s, sizeof(vcScroll));
}

// "_RequestSize": the child changed size; measured again at the next layout.
static void scrollRequestSize(vcScroll* s, vcRegion* region, vcBrastile*) {
    // While a re-measure is pending, further requests return here, so the refresh and size request
    // are queued only once.
    if (has(s->flagsB, vcScrollRemeasure)) return;
    s->flagsB |= vcScrollRemeasure;
    vcRegionQueueForRefresh(region);
    vcRegionRequestSize(region);
}

/*
 * ----------------------------------------------------------------------
 * Steps
 * ----------------------------------------------------------------------
 */

// One step: the bar of the axis moves by amount when it shows, then the
// child follows the bars.
static void step(vcScroll* s, vcRegion* barRegion, uint8_t active, int64_t amount) {
    // The focus cursor is removed before anything moves.
    vcRegion_RemoveFocusCursor(s->region);
    // The bar moves only when its axis is active and the amount is not zero, but the shift runs
    // either way.
    if (has(s->flagsA, active) && amount != 0) {
        vcVScrollOffset(barRegion, long(sat(amount)));
    }
    vcScroll_Shift(s);
}

// Nine tenths of a viewport extent, the division first.
static int64_t page(int32_t lo, int32_t hi) {
    // Dividing first truncates; for example y1 = 0 and y2 = 99 give 99 / 10 * 9 = 81 pixels.
    return (int64_t(hi) - lo) / 10 * 9;
}

// Up and Right pass the positive step, and Down and Left pass the negative one; the page commands
// use the same signs with a page instead of a step.
void vcScroll_Up(vcScroll* s, vcEvent*) { step(s, s->vbar, vcScrollVActive, s->dy); }
void vcScroll_Down(vcScroll* s, vcEvent*) { step(s, s->vbar, vcScrollVActive, -int64_t(s->dy)); }
void vcScroll_PageUp(vcScroll* s, vcEvent*) {
    step(s, s->vbar, vcScrollVActive, page(s->view.y1, s->view.y2));
}
void vcScroll_PageDown(vcScroll* s, vcEvent*) {
    step(s, s->vbar, vcScrollVActive, -page(s->view.y1, s->view.y2));
}
void vcScroll_Left(vcScroll* s, vcEvent*) { step(s, s->hbar, vcScrollHActive, -int64_t(s->dx)); }
void vcScroll_Right(vcScroll* s, vcEvent*) { step(s, s->hbar, vcScrollHActive, s->dx); }
void vcScroll_PageLeft(vcScroll* s, vcEvent*) {
    step(s, s->hbar, vcScrollHActive, -page(s->view.x1, s->view.x2));
}
void vcScroll_PageRight(vcScroll* s, vcEvent*) {
    step(s, s->hbar, vcScrollHActive, page(s->view.x1, s->view.x2));
}

/*
 * ----------------------------------------------------------------------
 * Public operations
 * ----------------------------------------------------------------------
 */

static vcScroll* record(vcRegion* region) {
    return vcWidgetData<vcScroll>(region, vcScrollVT);
}

/*
 * vcScroll_Prefs --
 *     ((name . value) ...) of the facility's preferences from (name, word,
 *     ..., null), in that order, in front of tail.
 */
vscmSexp vcScroll_Prefs(vscmSexp tail, ...) {
    // The va_list is read through the facility's preference database, so the values follow its
    // typespecs; the guards keep tail and out alive across the conses.
    va_list args;
    va_start(args, tail);
    vscmGcGuard guard(&tail);
    vscmGcVar list(vcArgsVa(vcFacPreferences(vcScrollFacV), &args));
    va_end(args);
    vscmSexp out = tail;
    vscmGcGuard keep(&out);
    // Each pair of the built list is consed onto the front of out in turn, so the last pair ends
    // up first, just ahead of the pairs before it, and all of them lie in front of tail.
    for (vscmSexp p = list; vscmIsPair(p); p = vscmCdr(p)) out = vscmCons(vscmCar(p), out);
    return out;
}

static std::string scrollName(vcRegion* child) {
    return std::string("Scroll_") + vcRegionName(child);
}

/*
 * vcScrollCreate --
 *     A viewport around child with the given steps, presence flags and
 *     alignment.
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcScrollCreate(vcRegion* child, int dx, int dy, int flags, int align) {
    // When both the Never and Always bits are given for an axis, Never wins; with neither, the
    // axis is Sometimes.
    qxWord h = (flags & vcScrollHorizNever)    ? vcScrollNever
               : (flags & vcScrollHorizAlways) ? vcScrollAlways
                                               : vcScrollSometimes;
    qxWord v = (flags & vcScrollVertNever)    ? vcScrollNever
               : (flags & vcScrollVertAlways) ? vcScrollAlways
                                              : vcScrollSometimes;
    // The argument list is name and word pairs ended by a null name.
    vscmGcVar list(vcScroll_Prefs(nullptr, "dx", qxWord(dx), "dy", qxWord(dy), "align", qxWord(align),
                            "horizontal", h, "vertical", v, nullptr));
    qxWord value = reinterpret_cast<qxWord>(child);
    return vcRegionCreate1(scrollName(child).c_str(), vcScrollFacV, vcRegionVT, &value, list);
}

// "Create": dx and dy in front of the further preferences.
static vcRegion* scrollScriptCreate(vcRegion* child, long dx, long dy, vscmSexp more) {
    vscmGcVar list(vcScroll_Prefs(more, "dx", qxWord(dx), "dy", qxWord(dy), nullptr));
    qxWord value = reinterpret_cast<qxWord>(child);
    // The script form returns vcRegionCopy of the new region instead of the region itself.
    return vcRegionCopy(
        vcRegionCreate1(scrollName(child).c_str(), vcScrollFacV, vcRegionVT, &value, list));
}

void vcScrollSetChildSize(vcRegion* region, const vgSize* size) {
    vcScroll* s = record(region);
    // The bars are made first, so they span the measured size while scrollSize reports the
    // explicit one.
    makeBars(s);
    vgSizeDuplicate(&s->explicitSize, size);
    s->flagsB |= vcScrollExplicitSize;
}

void vcScrollSnapProc(vcRegion* region, vcScrollSnapFn proc, qxWord data) {
    vcScroll* s = record(region);
    s->snap = proc;
    s->snapData = data;
    // The flag is what tells placeChild to call the snap procedure, so snap and snapData must be
    // stored before it.
    s->flagsB |= vcScrollSnapInstalled;
}

/*
 * vcScrollScroll --
 *     Scrolls by (dx, dy): each showing bar moves, then the child.
 */
void vcScrollScroll(vcRegion* region, long dx, long dy) {
    vcScroll* s = record(region);
    vcRegion_RemoveFocusCursor(s->region);
    // The offsets are passed to the bars as given; an inactive axis ignores its offset, and the
    // child is re-placed in every case.
    if (has(s->flagsA, vcScrollHActive) && dx != 0) vcVScrollOffset(s->hbar, dx);
    if (has(s->flagsA, vcScrollVActive) && dy != 0) vcVScrollOffset(s->vbar, dy);
    vcScroll_Shift(s);
}

void vcScrollMove(vcRegion* region, int, int) {
    vcScroll_Shift(record(region));
}

void vcScrollPgup(vcRegion* region) {
    vcScroll_PageUp(record(region), nullptr);
}

void vcScrollPgdn(vcRegion* region) {
    vcScroll_PageDown(record(region), nullptr);
}

vcRegion* vcScrollHorizontal(vcRegion* region) {
    vcScroll* s = record(region);
    // Making the bars here means the accessor returns null only for an axis whose presence is
    // Never.
    makeBars(s);
    return s->hbar;
}

vcRegion* vcScrollVertical(vcRegion* region) {
    vcScroll* s = record(region);
    makeBars(s);
    return s->vbar;
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec scrollCallbacks[] = {
    {vcScriptFn<vcScroll_Up>, "up", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<vcScroll_Down>, "down", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<vcScroll_PageUp>, "pgup", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<vcScroll_PageDown>, "pgdn", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<vcScroll_Left>, "left", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<vcScroll_Right>, "right", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<vcScroll_PageLeft>, "pgleft", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<vcScroll_PageRight>, "pgright", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<scrollSize>, "_Size", qxVoidVT, 4, {vcScrollVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<scrollRequestSize>, "_RequestSize", qxVoidVT, 3,
     {vcScrollVT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<scrollCreate>, "_Create", vcScrollVT, 2, {vcRegionVT, vcRegionVT}},
    {vcScriptFn<scrollReset>, "_Reset", qxVoidVT, 2, {vcScrollVT, vcRegionVT}},
    {vcScriptFn<scrollScriptCreate>, "Create", vcRegionVT, 4,
     {vcRegionVT, qxIntVT, qxIntVT, vscmVT}},
    {vcScriptFn<scrollReframe>, "_Reframe", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<scrollRefresh>, "_Refresh", qxVoidVT, 2, {vcScrollVT, vcEventVT}},
    {vcScriptFn<scrollClose>, "_Close", qxVoidVT, 1, {vcScrollVT}},
};

// The 1 beside PresenceVT goes with making it available to scripts too, as vcScrollInit's header
// says.
static const vcWidgetType scrollTypes[] = {{vcScrollVT, 0}, {PresenceVT, 1}};

static const vcWidgetModule scrollModule = {"vcScroll", vcScrollVT, &vcScrollFacV, 1,
                                            nullptr, nullptr, scrollCallbacks, scrollTypes, {}};

/*
 * vcScrollInit --
 *     Makes the facility "vcScroll": callbacks, typespecs (PresenceVT for
 *     scripts too) and the nine preferences with their own help texts.
 */
void vcScrollInit() {
    vcWidgetInit(&scrollModule);
    qxPrefDB* db = vcFacPreferences(vcScrollFacV);
    // The defaults are: both bars Sometimes, steps of 10 pixels, snapping, border and inner space
    // off, and upper-left alignment.
    const qxWord sometimes = vcScrollSometimes, ten = 10, off = 0, upperLeft = vgAlignUpperLeft;
    qxPrefAdd(db, "horizontal", PresenceVT, "~~presence", &sometimes);
    qxPrefAdd(db, "vertical", PresenceVT, "~~presence", &sometimes);
    qxPrefAdd(db, "dx", qxPositiveIntVT, "~~Pixels for horizontal move", &ten);
    qxPrefAdd(db, "dy", qxPositiveIntVT, "~~Pixels for vertical move", &ten);
    qxPrefAdd(db, "snap_x", qxTrueFalseVT, "~~Snap to multiples of dx", &off);
    qxPrefAdd(db, "snap_y", qxTrueFalseVT, "~~Snap to multiples of dy", &off);
    qxPrefAdd(db, "show_border", qxTrueFalseVT, "~~Show a border", &off);
    qxPrefAdd(db, "inner_border", qxTrueFalseVT,
              "~~Keep a space between the border and scrolled region (only if \"show_border\" "
              "is TRUE)",
              &off);
    qxPrefAdd(db, "align", vgAlignVT, "~~Alignment", &upperLeft);
}
