// vcVScroll.cc -- scroll bars: the record and its numbers, the fit that
// keeps the visible window in the range, both looks' parts and layouts
// (a horizontal Motif bar is computed as a vertical one in mirrored
// coordinates), the cable lines, the elevator drag, drawing and size.
//
// Along the axis every product of a length by a position runs in 64 bits
// (a range millions of pixels long overflows 32); stored numbers
// saturate to 32.

#include "vcVScroll.h"

#include "vcArrow.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcScript.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcWin.h"
#include "vcZbUtil.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDWindow.h"
#include "vgSize.h"

#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxDlist.h"
#include "qxMem.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <cstdarg>

static const qxTypePtrOps barOps = VC_WIDGET_PRINT(vcVScroll, region);
constinit qxTypespec vcVScrollTS = {"vcVScrollVT", &qxPointerNoAllocTB, &barOps, 1};

vcFacility* vcVScrollFacV;

// Thickness and shortest length of a bar in each look.
enum { MOTIF_THICK = 18, MOTIF_MIN = 35, OPENLOOK_THICK = 17, OPENLOOK_MIN = 65 };
// The OpenLook elevator's length along the cable.
enum { ELEVATOR_LONG = 46 };

static int32_t sat(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

static int isMotif() {
    return vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
}

static int horizontal(const vcVScroll* v) {
    return (v->flags & vcVScrollHorizontal) != 0;
}

// A rectangle of 64-bit corners, ordered and saturated.
static vgRect rect(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    vgRect r;
    vgSetRect(&r, sat(x1), sat(y1), sat(x2), sat(y2));
    return r;
}

/*
 * ----------------------------------------------------------------------
 * Numbers
 * ----------------------------------------------------------------------
 */

// The anchor of a fit: which end of the visible window stays.
enum Anchor { KEEP_START, CENTRE, KEEP_END };

static Anchor anchorOf(const vcVScroll* v) {
    int a = v->align;
    if (horizontal(v)) {
        if (a >= 1 && a <= 3) return KEEP_START;
        if (a >= 4 && a <= 6) return CENTRE;
        return KEEP_END;
    }
    if (a == 3 || a == 6 || a == 9) return KEEP_START;
    if (a == 2 || a == 5 || a == 8) return CENTRE;
    return KEEP_END;
}

/*
 * vcVScroll_FitNumbers --
 *     Gives the visible window the length n, keeping the end the
 *     alignment names, and clamps it into the range.
 */
void vcVScroll_FitNumbers(vcVScroll* v, int64_t n) {
    int64_t ws = v->wholeStart, we = v->wholeEnd, vs = v->visibleStart, ve = v->visibleEnd;
    switch (anchorOf(v)) {
    case KEEP_START:
        if (vs < ws) {
            vs = ws;
        } else if (vs + n - 1 > we && vs != ws) {
            vs = we - n + 1;
        }
        break;
    case CENTRE:
        vs = (vs + ve) / 2 - n / 2;
        break;
    case KEEP_END:
        vs = ve - n + 1;
        if (ve > we) {
            vs = we - n + 1;
        } else if (vs < ws && ve < we) {
            vs = ws;
        }
        break;
    }
    ve = vs + n - 1;
    int64_t w = we - ws + 1;
    if (ve > we && (n <= w || vs > ws)) {
        int64_t d = we - ve;
        vs += d, ve += d;
    } else if (vs < ws && !(n > w && ve >= we)) {
        int64_t d = ws - vs;
        vs += d, ve += d;
    }
    v->visibleStart = sat(vs);
    v->visibleEnd = sat(ve);
}

static int64_t wholeLength(const vcVScroll* v) {
    return int64_t(v->wholeEnd) - v->wholeStart + 1;
}

static int64_t visibleLength(const vcVScroll* v) {
    return int64_t(v->visibleEnd) - v->visibleStart + 1;
}

/*
 * ----------------------------------------------------------------------
 * Geometry of the looks
 * ----------------------------------------------------------------------
 */

// (x, y) -> (-y, -x): a horizontal bar seen as a vertical one, and back.
static vgRect mirror(const vgRect& r) {
    return rect(-int64_t(r.y2), -int64_t(r.x2), -int64_t(r.y1), -int64_t(r.x1));
}

// The page areas on either side of handle h along the area (trough or cable).
static void pageRects(int horiz, const vgRect& area, const vgRect& h, vgRect* up, vgRect* dn) {
    if (horiz) {
        *up = rect(area.x1, area.y1, int64_t(h.x1) - 1, area.y2);
        *dn = rect(int64_t(h.x2) + 1, area.y1, area.x2, area.y2);
    } else {
        *up = rect(area.x1, int64_t(h.y2) + 1, area.x2, area.y2);
        *dn = rect(area.x1, area.y1, area.x2, int64_t(h.y1) - 1);
    }
}

// The frame of a bar in area r: 3 pixels less on the side of the content.
static vgRect frameOf(const vcVScroll* v, const vgRect* r) {
    vgRect f = *r;
    if (horizontal(v)) {
        f.y2 = sat(int64_t(f.y2) - 3);
    } else {
        f.x1 = sat(int64_t(f.x1) + 3);
    }
    return f;
}

/*
 * vcVScroll_MotifRects --
 *     The Motif parts of a bar in area r.
 */
void vcVScroll_MotifRects(const vcVScroll* v, const vgRect* r, vcVScrollMotif* out) {
    int horiz = horizontal(v);
    out->frame = frameOf(v, r);
    vgRect inner = out->frame;
    vgInsetRect(&inner, 2, 2);
    vgRect m = horiz ? mirror(inner) : inner;
    int64_t d = int64_t(m.y2) - m.y1 - 7;
    int64_t a = d < 0 ? 0 : std::min<int64_t>(d / 2, 11);
    vgRect down = rect(m.x1, m.y1, m.x2, m.y1 + a - 1);
    vgRect up = rect(m.x1, m.y2 - a + 1, m.x2, m.y2);
    vgRect trough = rect(m.x1, m.y1 + a + 1, m.x2, m.y2 - a - 1);
    int64_t w = wholeLength(v), vl = visibleLength(v);
    int64_t t = int64_t(trough.y2) - trough.y1 + 1;
    vgRect e = trough;
    if (w != 0 && vl < w) {
        int64_t from = int64_t(v->visibleStart) - v->wholeStart;
        int64_t to = int64_t(v->visibleEnd) - v->wholeStart;
        int64_t e1, e2;
        if (horiz) {    // from the trough's left end: the mirrored top
            e2 = trough.y2 - int64_t(__int128(t) * from / w);
            e1 = trough.y2 - int64_t(__int128(t) * to / w);
        } else {
            e1 = trough.y1 + int64_t(__int128(t) * from / w);
            e2 = trough.y1 + int64_t(__int128(t) * to / w);
        }
        if (e2 - e1 + 1 < 6) {      // keep the top (left) edge, grow 6 long
            e1 = e2 - 5;
            if (e1 < trough.y1) e1 = trough.y1, e2 = e1 + 5;
        }
        e = rect(trough.x1, std::max<int64_t>(e1, trough.y1), trough.x2,
                 std::min<int64_t>(e2, trough.y2));
    }
    vgRect pu = rect(trough.x1, int64_t(e.y2) + 1, trough.x2, trough.y2);
    vgRect pd = rect(trough.x1, trough.y1, trough.x2, int64_t(e.y1) - 1);
    if (horiz) {
        down = mirror(down), up = mirror(up), trough = mirror(trough), e = mirror(e);
        pu = mirror(pu), pd = mirror(pd);
    }
    out->down = down, out->up = up, out->trough = trough, out->elevator = e;
    out->pageUp = pu, out->pageDown = pd;
}

// The cable lines: the visible part and the whole cable, 3 pixels across.
static void cableLines(const vcVScroll* v, const vgRect& c, vgRect* part, vgRect* whole) {
    int horiz = horizontal(v);
    int64_t lo = horiz ? c.x1 : c.y1, hi = horiz ? c.x2 : c.y2, len = hi - lo + 1;
    int64_t w = wholeLength(v);
    if (w == 0) w = 1;
    int64_t a = lo + int64_t(__int128(len) * (int64_t(v->visibleStart) - v->wholeStart) / w);
    int64_t b = lo + int64_t(__int128(len) * (int64_t(v->visibleEnd) - v->wholeStart) / w);
    if (horiz) {
        int64_t mid = (int64_t(c.y1) + c.y2) / 2;
        *part = rect(a, mid - 1, b, mid + 1);
        *whole = rect(lo, mid - 1, hi, mid + 1);
    } else {
        int64_t mid = (int64_t(c.x1) + c.x2) / 2;
        *part = rect(mid - 1, a, mid + 1, b);
        *whole = rect(mid - 1, lo, mid + 1, hi);
    }
    vgRect cut;
    if (vgInceptRect(part, &c, &cut)) *part = cut;
    if (vgInceptRect(whole, &c, &cut)) *whole = cut;
}

/*
 * vcVScroll_OpenLookRects --
 *     The elevator (46 long), the cable lines and the page areas of a bar
 *     whose cable is c.
 */
void vcVScroll_OpenLookRects(const vcVScroll* v, const vgRect* c, vcVScrollOpenLook* out) {
    int horiz = horizontal(v);
    int64_t lo = horiz ? c->x1 : c->y1, hi = horiz ? c->x2 : c->y2, len = hi - lo + 1;
    int64_t w = wholeLength(v), vl = visibleLength(v);
    int64_t p = hi - (ELEVATOR_LONG - 1);
    if (vl < w) {
        p = lo + int64_t(__int128(len - ELEVATOR_LONG) *
                         (int64_t(v->visibleStart) - v->wholeStart) / (w - vl));
    }
    int64_t q = p + ELEVATOR_LONG - 1;
    out->elevator = horiz ? rect(p, c->y1, q, c->y2) : rect(c->x1, p, c->x2, q);
    cableLines(v, *c, &out->visiblePart, &out->wholeLine);
    pageRects(horiz, *c, out->elevator, &out->pageUp, &out->pageDown);
}

/*
 * vcVScroll_DragStart --
 *     The visible start for a handle h dragged within bounds b: the
 *     handle's place in the free length as the same share of the range
 *     that can be scrolled, rounded to nearest.  The current start when
 *     everything is visible or the handle cannot move.
 */
int64_t vcVScroll_DragStart(const vcVScroll* v, const vgRect* b, const vgRect* h) {
    int64_t w = wholeLength(v), vl = visibleLength(v);
    if (w <= vl) return v->visibleStart;
    int horiz = horizontal(v);
    int64_t blen = horiz ? int64_t(b->x2) - b->x1 : int64_t(b->y2) - b->y1;
    int64_t hlen = horiz ? int64_t(h->x2) - h->x1 : int64_t(h->y2) - h->y1;
    int64_t range = blen - hlen;
    if (range <= 0) return v->visibleStart;
    int64_t low = horiz ? int64_t(h->x1) - b->x1 : int64_t(h->y1) - b->y1;
    double share = double(low) / double(range) * double(w - vl);
    return v->wholeStart + int64_t(share + 0.5);
}

/*
 * ----------------------------------------------------------------------
 * Parts
 * ----------------------------------------------------------------------
 */

// Sets preferences (name, word, ... , null) on a region of any facility.
static void prefs(vcRegion* region, ...) {
    va_list args;
    va_start(args, region);
    vscmGcVar list(vcArgsVa(vcFacPreferences(vcRegionFac(region)), &args));
    va_end(args);
    vcRegionPrefSet(region, list);
}

// Fixes a region's size at w by h.
static void fixSize(vcRegion* region, int32_t w, int32_t h) {
    vgSize* size = vgSizeCreate(w, h, w, h, w, h);
    prefs(region, "size", reinterpret_cast<qxWord>(size), nullptr);
    vgSizeFree(size);
}

// An auto-repeating arrow button calling fire with the bar.
static vcRegion* arrowPart(const char* name, vcButtonFireProc fire, vcVScroll* v, int orient) {
    return vcArrowButtonCreate(name, fire, reinterpret_cast<qxWord>(v), orient,
                               vcButtonAutoRepeat);
}

// The button callers: the stored procedure with its data and the event.
static void callLineUp(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    v->lineUp(v->lineUpData, e);
}
static void callLineDown(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    v->lineDown(v->lineDownData, e);
}
static void callPageUp(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    v->pageUp(v->pageUpData, e);
}
static void callPageDown(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    v->pageDown(v->pageDownData, e);
}

/*
 * The OpenLook callers keep the pointer on what it pressed: an arrow
 * moves with the elevator, so the pointer follows it to the arrow's new
 * centre; a page area shrinks, so a pointer it no longer covers goes
 * next to the elevator.
 */

// The pointer in window coordinates (y up) when the region's window is
// shown; false otherwise.
static bool pointerAt(vcRegion* r, int* x, int* y) {
    if (vcRegionDestroyed(r)) return false;
    vcWindow* w = vcRegionWindow(r);
    if (w == nullptr || !vcWinIsAlive(w)) return false;
    vgDWindow* dw = vcWinDwindow(w);
    if (dw == nullptr || dw->xid == 0) return false;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (!XQueryPointer(dw->display->dpy, dw->xid, &root, &child, &rx, &ry, &wx, &wy, &mask)) {
        return false;
    }
    *x = wx;
    *y = dw->height - 1 - wy;
    return true;
}

static void warpTo(vcRegion* r, int64_t x, int64_t y) {
    if (vcRegionDestroyed(r)) return;
    vcWindow* w = vcRegionWindow(r);
    if (w == nullptr || !vcWinIsAlive(w)) return;
    vgDWindow* dw = vcWinDwindow(w);
    if (dw == nullptr || dw->xid == 0) return;
    XWarpPointer(dw->display->dpy, None, dw->xid, 0, 0, 0, 0, int(sat(x)),
                 int(sat(int64_t(dw->height) - 1 - y)));
}

// An arrow's caller: the pointer follows a pressed arrow.
static void arrowFollow(vcRegion* arrow, const std::function<void()>& call) {
    int x, y;
    bool inside = pointerAt(arrow, &x, &y) && vgXYInRect(x, y, vcRegionArea(arrow));
    call();
    if (!inside || vcRegionDestroyed(arrow)) return;
    const vgRect* a = vcRegionArea(arrow);
    warpTo(arrow, (int64_t(a->x1) + a->x2) / 2, (int64_t(a->y1) + a->y2) / 2);
}

// A page area's caller: a pointer the area no longer covers goes next to
// the elevator (up: the area's high end, down: its low end).
static void pageFollow(vcVScroll* v, vcRegion* page, int up, const std::function<void()>& call) {
    int x, y;
    bool inside = pointerAt(page, &x, &y) && vgXYInRect(x, y, vcRegionArea(page));
    call();
    if (!inside || vcRegionDestroyed(page)) return;
    const vgRect* a = vcRegionArea(page);
    if (vgXYInRect(x, y, a)) return;
    int64_t mx = (int64_t(a->x1) + a->x2) / 2, my = (int64_t(a->y1) + a->y2) / 2;
    if (horizontal(v)) {
        warpTo(page, up ? int64_t(a->x2) - 2 : int64_t(a->x1) + 2, my);
    } else {
        warpTo(page, mx, up ? int64_t(a->y1) + 2 : int64_t(a->y2) - 2);
    }
}

static void olLineUp(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    arrowFollow(v->up, [&] { v->lineUp(v->lineUpData, e); });
}
static void olLineDown(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    arrowFollow(v->down, [&] { v->lineDown(v->lineDownData, e); });
}
static void olPageUp(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    pageFollow(v, v->pgup, 1, [&] { v->pageUp(v->pageUpData, e); });
}
static void olPageDown(qxWord data, vcEvent* e) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    pageFollow(v, v->pgdn, 0, [&] { v->pageDown(v->pageDownData, e); });
}

static void dragMotif(qxWord data, const vgRect* b, const vgRect* h);
static void dragOpenLook(qxWord data, const vgRect* b, const vgRect* h);

static void buildMotif(vcVScroll* v) {
    int horiz = horizontal(v);
    vcRegion* r = v->region;
    qxWord dummy = reinterpret_cast<qxWord>(vcRubberCreate("dummy", 1, 1));
    v->frame = vcRegionCreate("elevator", vcBorderFacV, vcRegionVT, &dummy, "base", qxWord(18),
                              "highlight", qxWord(19), "shadowed", qxWord(16), nullptr);
    vcRegionAddChild(r, v->frame);
    v->up = arrowPart("up", callLineUp, v, horiz ? 0 : 2);
    v->down = arrowPart("down", callLineDown, v, horiz ? 1 : 3);
    fixSize(v->up, 15, 15);
    fixSize(v->down, 15, 15);
    vcRegionAddChild(r, v->up);
    vcRegionAddChild(r, v->down);
    v->pgup = vcButtonCreate("pgup", callPageUp, reinterpret_cast<qxWord>(v), vcButtonAutoRepeat);
    v->pgdn = vcButtonCreate("pgdn", callPageDown, reinterpret_cast<qxWord>(v),
                             vcButtonAutoRepeat);
    vcRegionAddChild(r, v->pgup);
    vcRegionAddChild(r, v->pgdn);
    dummy = reinterpret_cast<qxWord>(vcRubberCreate("dummy", 1, 1));
    v->elevator = vcRegionCreate("elevator", vcBorderFacV, vcRegionVT, &dummy, "dont_indent",
                                 qxWord(1), nullptr);
    v->slider = vcSliderCreate("slider", dragMotif, reinterpret_cast<qxWord>(v), v->elevator);
    vcRegionAddChild(r, v->slider);
    v->middle = nullptr;
    v->cable = nullptr;
    v->flags |= vcVScrollMotifParts;
}

// A bordered part of the OpenLook bar: no rounding, no spaces.  A border
// takes its shape when it is made, so the preferences go to its creation.
static vcRegion* plainBorder(const char* name, vcRegion* child) {
    qxWord word = reinterpret_cast<qxWord>(child);
    return vcRegionCreate(name, vcBorderFacV, vcRegionVT, &word, "rounded", qxWord(0),
                          "left_space", qxWord(0), "right_space", qxWord(0), "bottom_space",
                          qxWord(0), "top_space", qxWord(0), nullptr);
}

// The cable anchors jump the elevator to their end: a move by the cable's
// length towards it, which the slider clamps.  "top" is the top or the
// left end.
static void anchorJump(vcVScroll* v, int towardsTop) {
    const vgRect* c = vcRegionArea(v->cable);
    int horiz = horizontal(v);
    int64_t len = horiz ? int64_t(c->x2) - c->x1 + 1 : int64_t(c->y2) - c->y1 + 1;
    int64_t along = (towardsTop != horiz) ? len : -len;
    vcSliderMove(v->slider, horiz ? sat(along) : 0, horiz ? 0 : sat(along));
}
static void anchorTop(qxWord data, vcEvent*) {
    anchorJump(reinterpret_cast<vcVScroll*>(data), 1);
}
static void anchorBottom(qxWord data, vcEvent*) {
    anchorJump(reinterpret_cast<vcVScroll*>(data), 0);
}

static vcRegion* anchorButton(vcVScroll* v, const char* name, vcButtonFireProc fire) {
    vcRegion* b = plainBorder(name, vcButtonCreate(name, fire, reinterpret_cast<qxWord>(v), 0));
    if (horizontal(v)) {
        fixSize(b, 6, 14);
    } else {
        fixSize(b, 14, 6);
    }
    return b;
}

static void buildOpenLook(vcVScroll* v) {
    int horiz = horizontal(v);
    vcRegion* upArrow = arrowPart("up", olLineUp, v, horiz ? 0 : 2);
    vcRegion* downArrow = arrowPart("down", olLineDown, v, horiz ? 1 : 3);
    prefs(upArrow, "triangle", qxWord(0), nullptr);
    prefs(downArrow, "triangle", qxWord(0), nullptr);
    v->up = plainBorder("up", upArrow);
    v->down = plainBorder("down", downArrow);
    for (vcRegion* part : {v->up, v->down}) {
        if (horiz) {
            fixSize(part, 15, 12);
        } else {
            fixSize(part, 12, 15);
        }
    }
    v->middle = plainBorder("middle", vcSteelCreate("middle", horiz ? 14 : 12, horiz ? 12 : 14));
    vcRegion* lift = horiz ? vcTableMake("elevator", 1, 3, v->up, v->middle, v->down, nullptr)
                           : vcTableMake("elevator", 3, 1, v->up, v->middle, v->down, nullptr);
    if (horiz) {
        vcTableCol(lift, -1, vcTableInvisible, 0, 0, 0, vgAlignMiddleCenter);
    } else {
        vcTableRow(lift, -1, vcTableInvisible, 0, 0, 0, vgAlignMiddleCenter);
    }
    v->elevator = lift;
    v->slider = vcSliderCreate("slider", dragOpenLook, reinterpret_cast<qxWord>(v), lift);
    vcSliderHighlightRegion(v->slider, v->middle);
    v->cable = vcRubberCreate("slider_rubber", 0, 0);
    vcRegionAddChild(v->cable, v->slider);
    vcRegion* top = anchorButton(v, "top", anchorTop);
    vcRegion* bottom = anchorButton(v, "bottom", anchorBottom);
    v->pgup = vcButtonCreate("pgup", olPageUp, reinterpret_cast<qxWord>(v), vcButtonAutoRepeat);
    v->pgdn = vcButtonCreate("pgdn", olPageDown, reinterpret_cast<qxWord>(v), vcButtonAutoRepeat);
    vcRegionAddChild(v->region, v->pgup);
    vcRegionAddChild(v->region, v->pgdn);
    v->frame = horiz ? vcTableMake("tsb", 1, 3, top, v->cable, bottom, nullptr)
                     : vcTableMake("tsb", 3, 1, top, v->cable, bottom, nullptr);
    prefs(v->frame, "erase", qxWord(0), nullptr);
    vcRegionAddChild(v->region, v->frame);
    v->flags &= uint8_t(~vcVScrollMotifParts);
}

// Builds the parts of the current look, dropping those of the other.
static void buildParts(vcVScroll* v) {
    int motif = isMotif();
    if (v->frame != nullptr) {
        if (motif == ((v->flags & vcVScrollMotifParts) != 0)) return;
        qxDlistList* children = v->region->children;
        while (children != nullptr && !qxDlistEmpty(children)) {
            vcRegionDestroy(static_cast<vcRegion*>(children->head.next->element));
        }
    }
    if (motif) {
        buildMotif(v);
    } else {
        buildOpenLook(v);
    }
}

/*
 * ----------------------------------------------------------------------
 * Layout and fit
 * ----------------------------------------------------------------------
 */

static void layoutMotif(vcVScroll* v, const vgRect* r) {
    vcVScrollMotif m;
    vcVScroll_MotifRects(v, r, &m);
    vcRegionReframe(v->frame, &m.frame);
    vcRegionReframe(v->down, &m.down);
    vcRegionReframe(v->up, &m.up);
    vcRegionReframe(v->pgup, &m.pageUp);
    vcRegionReframe(v->pgdn, &m.pageDown);
    vcSliderSetBounds(v->slider, &m.trough);
    vcRegionReframe(v->slider, &m.trough);
    vcRegionReframe(v->elevator, &m.elevator);
    v->a = m.trough;
}

static void layoutOpenLook(vcVScroll* v, const vgRect* r) {
    vgRect f = frameOf(v, r);
    vcRegionReframe(v->frame, &f);
    vgRect cable = *vcRegionArea(v->cable);
    vcVScrollOpenLook o;
    vcVScroll_OpenLookRects(v, &cable, &o);
    vcRegionReframe(v->slider, &o.elevator);
    v->a = o.visiblePart;
    v->b = o.wholeLine;
    vcRegionReframe(v->pgup, &o.pageUp);
    vcRegionReframe(v->pgdn, &o.pageDown);
}

/*
 * fit --
 *     The window takes the bar's length (or the fixed size), is clamped
 *     into the range, and the parts of the current look are laid out in r.
 */
static void fit(vcVScroll* v, const vgRect* r) {
    v->flags |= vcVScrollLaidOut;
    int64_t n = (v->flags & vcVScrollSizeFixed) ? int64_t(v->visibleSize)
                : horizontal(v)                 ? int64_t(r->x2) - r->x1 + 1
                                                : int64_t(r->y2) - r->y1 + 1;
    vcVScroll_FitNumbers(v, n);
    buildParts(v);
    if (v->flags & vcVScrollMotifParts) {
        layoutMotif(v, r);
    } else {
        layoutOpenLook(v, r);
    }
}

static void redraw(vcVScroll* v, const vgRect* within) {
    if ((v->flags & vcVScrollDrawn) && vcRegionIsVisible(v->region)) {
        vcRegionRefresh(v->region, within);
    }
}

/*
 * The elevator drag: the slider's move procedure.
 */
static void drag(vcVScroll* v, const vgRect* b, const vgRect* h, const vgRect& along) {
    int64_t delta = vcVScroll_DragStart(v, b, h) - v->visibleStart;
    v->visibleStart = sat(v->visibleStart + delta);
    v->visibleEnd = sat(v->visibleEnd + delta);
    vgRect up, dn;
    pageRects(horizontal(v), along, *h, &up, &dn);
    vcRegionReframe(v->pgup, &up);
    vcRegionReframe(v->pgdn, &dn);
    redraw(v, b);
    if (delta != 0) {
        int d = sat(delta);
        if (horizontal(v)) {
            v->drag(v->dragData, d, 0);
        } else {
            v->drag(v->dragData, 0, d);
        }
    }
}

static void dragMotif(qxWord data, const vgRect* b, const vgRect* h) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    drag(v, b, h, v->a);
}

static void dragOpenLook(qxWord data, const vgRect* b, const vgRect* h) {
    auto* v = reinterpret_cast<vcVScroll*>(data);
    const vgRect cable = *vcRegionArea(v->cable);
    // The lines follow the new numbers before the page areas move.
    int64_t delta = vcVScroll_DragStart(v, b, h) - v->visibleStart;
    vcVScroll probe = *v;
    probe.visibleStart = sat(v->visibleStart + delta);
    probe.visibleEnd = sat(v->visibleEnd + delta);
    cableLines(&probe, cable, &v->a, &v->b);
    drag(v, b, h, cable);
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

static void barReframe(vcVScroll* v, vcEvent* event) {
    fit(v, vcEventRect(event));
}

/*
 * barRefresh ("_Refresh") --
 *     Erases the event's rectangle; under OpenLook draws the cable: the
 *     whole line in pattern 13, the visible part solid, in colour 19.
 */
static void barRefresh(vcVScroll* v, vcEvent* event) {
    v->flags |= vcVScrollDrawn;
    vgDContext* c = vcRegionGC(v->region);
    vgDEraseRect(c, vcEventRect(event));
    if (v->flags & vcVScrollMotifParts) return;
    vgDColor(c, 19);
    vgDFillstyle(c, 13);
    vgDFillRect(c, &v->b);
    vgDFillstyle(c, 1);
    vgDFillRect(c, &v->a);
}

static void barClose(vcVScroll* v) {
    vscmTypespecDestroy(v, vcVScrollVT);
    qxMemFlFree(v, sizeof(vcVScroll));
}

/*
 * barSize ("_Size") --
 *     Across: the look's thickness; along: at least its shortest length,
 *     ideally the whole length.
 */
static void barSize(vcVScroll* v, vgSize* size, vcRegion*, vcBrastile*) {
    int motif = isMotif();
    int32_t t = motif ? MOTIF_THICK : OPENLOOK_THICK, m = motif ? MOTIF_MIN : OPENLOOK_MIN;
    int32_t ideal = sat(std::max<int64_t>(wholeLength(v), m));
    if (horizontal(v)) {
        vgSizeSet(size, ideal, t, m, t, ideal, t);
    } else {
        vgSizeSet(size, t, ideal, t, m, t, ideal);
    }
}

static void barNothing(vcVScroll*) {}

/*
 * ----------------------------------------------------------------------
 * Public operations
 * ----------------------------------------------------------------------
 */

/*
 * vcHVScrollCreate --
 *     Makes a bar of the current look without "_Create".
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcHVScrollCreate(const char* name, int wholeStart, int wholeEnd, int visibleStart,
                           int visibleEnd, int align, vcVScrollStepProc lineUp,
                           qxWord lineUpData, vcVScrollStepProc lineDown, qxWord lineDownData,
                           vcVScrollDragProc dragProc, qxWord dragData,
                           vcVScrollStepProc pageUp, qxWord pageUpData,
                           vcVScrollStepProc pageDown, qxWord pageDownData, int horiz)
{
    auto* v = static_cast<vcVScroll*>(qxMemFlAlloc(sizeof(vcVScroll), "VScrollbar"));
    *v = vcVScroll{};
    v->align = align;
    v->wholeStart = wholeStart, v->wholeEnd = wholeEnd;
    v->visibleStart = visibleStart, v->visibleEnd = visibleEnd;
    v->lineUp = lineUp, v->lineUpData = lineUpData;
    v->lineDown = lineDown, v->lineDownData = lineDownData;
    v->drag = dragProc, v->dragData = dragData;
    v->pageUp = pageUp, v->pageUpData = pageUpData;
    v->pageDown = pageDown, v->pageDownData = pageDownData;
    if (horiz) v->flags |= vcVScrollHorizontal;
    qxWord word = reinterpret_cast<qxWord>(v);
    v->region = vcRegionAlloc(name, vcVScrollFacV, &word, 1);
    buildParts(v);
    return v->region;
}

static vcVScroll* bar(vcRegion* region) {
    return vcWidgetData<vcVScroll>(region, vcVScrollVT);
}

void vcVScrollGet(vcRegion* region, int* wholeStart, int* wholeEnd, int* visibleStart,
                  int* visibleEnd) {
    vcVScroll* v = bar(region);
    if (wholeStart != nullptr) *wholeStart = v->wholeStart;
    if (wholeEnd != nullptr) *wholeEnd = v->wholeEnd;
    if (visibleStart != nullptr) *visibleStart = v->visibleStart;
    if (visibleEnd != nullptr) *visibleEnd = v->visibleEnd;
}

void vcVScrollSet(vcRegion* region, int wholeStart, int wholeEnd, int visibleStart,
                  int visibleEnd) {
    vcVScroll* v = bar(region);
    v->wholeStart = wholeStart, v->wholeEnd = wholeEnd;
    v->visibleStart = visibleStart, v->visibleEnd = visibleEnd;
}

void vcVScrollSetVisibleSize(vcRegion* region, int size) {
    vcVScroll* v = bar(region);
    v->visibleSize = size;
    v->flags |= vcVScrollSizeFixed;
}

/*
 * vcVScrollOffset --
 *     Moves the visible window by delta (clamped by the fit once laid out)
 *     and redraws a drawn bar; no procedure is called.  Nothing when all
 *     of the range is visible.
 */
void vcVScrollOffset(vcRegion* region, long delta) {
    vcVScroll* v = bar(region);
    if (int64_t(v->wholeEnd) - v->wholeStart <= int64_t(v->visibleEnd) - v->visibleStart) return;
    // Past 2^33 every sum leaves the 32-bit range anyway.
    int64_t d = std::clamp<int64_t>(delta, -(int64_t(1) << 33), int64_t(1) << 33);
    v->visibleStart = sat(int64_t(v->visibleStart) + d);
    v->visibleEnd = sat(int64_t(v->visibleEnd) + d);
    if (v->flags & vcVScrollLaidOut) {
        vgRect area = *vcRegionArea(v->region);
        fit(v, &area);
    }
    redraw(v, vcRegionArea(v->region));
}

int vcVScrollWidth() {
    return isMotif() ? MOTIF_THICK : OPENLOOK_THICK;
}

void vcVScrollResetProcs(vcRegion* region, vcVScrollStepProc lineUp, qxWord lineUpData,
                         vcVScrollStepProc lineDown, qxWord lineDownData,
                         vcVScrollDragProc dragProc, qxWord dragData, vcVScrollStepProc pageUp,
                         qxWord pageUpData, vcVScrollStepProc pageDown, qxWord pageDownData) {
    vcVScroll* v = bar(region);
    v->lineUp = lineUp, v->lineUpData = lineUpData;
    v->lineDown = lineDown, v->lineDownData = lineDownData;
    v->drag = dragProc, v->dragData = dragData;
    v->pageUp = pageUp, v->pageUpData = pageUpData;
    v->pageDown = pageDown, v->pageDownData = pageDownData;
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec barCallbacks[] = {
    {vcScriptFn<barReframe>, "_Reframe", qxVoidVT, 2, {vcVScrollVT, vcEventVT}},
    {vcScriptFn<barRefresh>, "_Refresh", qxVoidVT, 2, {vcVScrollVT, vcEventVT}},
    {vcScriptFn<barClose>, "_Close", qxVoidVT, 1, {vcVScrollVT}},
    {vcScriptFn<barSize>, "_Size", qxVoidVT, 4, {vcVScrollVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<barNothing>, "highlight", qxVoidVT, 1, {vcVScrollVT}},
    {vcScriptFn<barNothing>, "unhighlight", qxVoidVT, 1, {vcVScrollVT}},
};

static const vcWidgetType barTypes[] = {{vcVScrollVT, 0}};

static const vcWidgetModule barModule = {"vcVScroll", vcVScrollVT, &vcVScrollFacV, 1,
                                         nullptr, nullptr, barCallbacks, barTypes, {}};

/*
 * vcVScrollInit --
 *     Makes the facility "vcVScroll" with its callbacks and typespec.
 */
void vcVScrollInit() {
    vcWidgetInit(&barModule);
}
