// vcTableScroll.cc -- tables in scrolling viewports (the child size in
// rows, the bar procedures that step by rows, the snap that stops with a
// whole row at the top, cells brought into view) and the sliders of
// adjustable borders with the redistribution of a drag.

#include "vcTableScroll.h"

#include "vcBorder.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcTable.h"
#include "vcVScroll.h"
#include "vcWin.h"

#include "vgDDraw.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

static int32_t sat(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

/*
 * ----------------------------------------------------------------------
 * The child size
 * ----------------------------------------------------------------------
 */

static int32_t rowStepOf(vcTable* t) {
    return sat(int64_t(t->rowLines[0].cellExtent) + t->rowLines[0].borderExtent);
}

// Sets one preference of the viewport.
static void setPref(vcRegion* viewport, const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecConsCopy(ts, &value));
    vscmGcVar list(vscmCons(vscmCons(vscmStringToSymbol(name), cell), nullptr));
    vcRegionPrefSet(viewport, list);
}

/*
 * vcTable_ScrollUpdate --
 *     The child size from the rows: the first minimum rows give the
 *     minimum height, the ideal and maximum rows the others (rows past the
 *     last count as the last; no maximum rows: 2000); rows without extent
 *     count the default row height each.  Handed to the viewport.
 */
void vcTable_ScrollUpdate(vcTable* t) {
    vcTableScrollRec* sc = t->scroll;
    if (sc == nullptr || !sc->needsUpdate || sc->region == nullptr) return;
    sc->needsUpdate = 0;
    vcTable_UpToDate(t, 0, 0);
    if (sc->rowStep == 0) {
        sc->rowStep = rowStepOf(t);
        if (sc->rowStep != 0) setPref(sc->region, "dy", qxPositiveIntVT, qxWord(sc->rowStep));
    }
    vgSize* cs = &sc->childSize;
    if (cs->maxWidth == 0) {
        int32_t ref = cs->refCount;
        vgSizeDuplicate(cs, &t->size);
        cs->refCount = ref;
    }
    int last = std::max(t->rows - 1, 0);
    auto rowsHeight = [&](int64_t n) {
        int64_t sum = 0;
        for (int64_t i = 0; i < n; i++) {
            const vcTableLine& row = t->rowLines[std::min<int64_t>(i, last)];
            sum += int64_t(row.cellExtent) + row.borderExtent;
        }
        return sum;
    };
    int64_t minH = rowsHeight(sc->minRows);
    if (minH == 0) {
        cs->minHeight = sat(int64_t(sc->defaultHeight) * sc->minRows);
        cs->idealHeight = sat(int64_t(sc->defaultHeight) * sc->idealRows);
        cs->maxHeight = sat(int64_t(sc->defaultHeight) * sc->maxRows);
    } else {
        cs->minHeight = sat(minH);
        cs->idealHeight = sat(rowsHeight(sc->idealRows));
        cs->maxHeight = sc->maxRows == 0 ? 2000 : sat(rowsHeight(sc->maxRows));
    }
    cs->set |= vgSizeMinHeightSet | vgSizeIdealHeightSet | vgSizeMaxHeightSet;
    vcScrollSetChildSize(sc->region, cs);
}

/*
 * ----------------------------------------------------------------------
 * Bar procedures and the snap
 * ----------------------------------------------------------------------
 */

static int32_t rowTop(const vcTableLine& row) {
    return sat(int64_t(row.position) + row.cellExtent - 1);
}

// Whether a row, moved by o, lies (by its bottom or its top) in y1..y2.
static int rowShows(const vcTableLine& row, int64_t o, int32_t y1, int32_t y2) {
    int64_t b = row.position + o, top = rowTop(row) + o;
    return (b >= y1 && b <= y2) || (top >= y1 && top <= y2);
}

// The first row showing in the table's visible area, or -1.
static int firstShown(vcTable* t) {
    const vgRect* v = vcRegionVisibleArea(t->region);
    for (int i = 0; i < t->rows; i++) {
        if (rowShows(t->rowLines[i], 0, v->y1, v->y2)) return i;
    }
    return -1;
}

// Scrolls so that row i's top comes to the top of the visible area.
static void topRow(vcTable* t, int i) {
    int64_t dy = 0;
    if (i >= 0 && i < t->rows) dy = int64_t(rowTop(t->rowLines[i])) - vcRegionVisibleArea(t->region)->y2;
    vcScrollScroll(t->scroll->region, 0, long(dy));
}

static void lineUp(qxWord data, vcEvent*) {
    auto* t = reinterpret_cast<vcTable*>(data);
    int i = firstShown(t);
    topRow(t, i > 0 ? i - 1 : -1);
}

static void lineDown(qxWord data, vcEvent*) {
    auto* t = reinterpret_cast<vcTable*>(data);
    int i = firstShown(t);
    topRow(t, i >= 0 && i + 1 < t->rows ? i + 1 : -1);
}

// Runs a viewport move with the moving flag set, so that the snap acts.
template <class Fn>
static void moving(vcTable* t, Fn fn) {
    t->scroll->moving = 1;
    try {
        fn(t->scroll->region);
    } catch (...) {
        if (t->scroll != nullptr) t->scroll->moving = 0;
        throw;
    }
    t->scroll->moving = 0;
}

static void barMove(qxWord data, int dx, int dy) {
    moving(reinterpret_cast<vcTable*>(data), [&](vcRegion* v) { vcScrollMove(v, dx, dy); });
}
static void pageUp(qxWord data, vcEvent*) {
    moving(reinterpret_cast<vcTable*>(data), [](vcRegion* v) { vcScrollPgup(v); });
}
static void pageDown(qxWord data, vcEvent*) {
    moving(reinterpret_cast<vcTable*>(data), [](vcRegion* v) { vcScrollPgdn(v); });
}

/*
 * snap --
 *     During a bar move: the proposed child rectangle n moves so that the
 *     first row showing has its top at the view's top, and never so far
 *     that the child's bottom comes above the view's bottom.
 */
static void snap(qxWord data, vgRect* n, const vgRect* k) {
    auto* t = reinterpret_cast<vcTable*>(data);
    if (t->scroll == nullptr || !t->scroll->moving || n->y1 == k->y1) return;
    int64_t o = int64_t(n->y2) - vcRegionArea(t->region)->y2;
    int found = t->rows - 1;
    for (int i = 0; i < t->rows; i++) {
        if (rowShows(t->rowLines[i], o, k->y1, k->y2)) {
            found = i;
            break;
        }
    }
    int64_t by = int64_t(k->y2) - rowTop(t->rowLines[found]) - o;
    n->y1 = sat(n->y1 + by), n->y2 = sat(n->y2 + by);
    if (n->y1 > k->y1) {
        int64_t back = int64_t(n->y1) - k->y1;
        n->y1 = sat(n->y1 - back), n->y2 = sat(n->y2 - back);
    }
}

/*
 * ----------------------------------------------------------------------
 * Making and attaching viewports
 * ----------------------------------------------------------------------
 */

// A new scroll record on the table, the layout at its ideal size.
static void newRecord(vcTable* t, int minRows, int idealRows, int maxRows, const int* widths) {
    if (t->scroll != nullptr) qxExThrow2(qxExFailed, "vcore", 0, "Table already has a scroll region");
    auto* sc = static_cast<vcTableScrollRec*>(qxMemMalloc(sizeof(vcTableScrollRec), "vcTableScroll"));
    *sc = vcTableScrollRec{};
    sc->childSize.set = vgSizeMinWidthSet | vgSizeIdealWidthSet | vgSizeMaxWidthSet;
    if (widths != nullptr) {
        sc->childSize.minWidth = widths[0];
        sc->childSize.idealWidth = widths[1];
        sc->childSize.maxWidth = widths[2];
    }
    sc->minRows = minRows, sc->idealRows = idealRows, sc->maxRows = maxRows;
    sc->defaultHeight = 10;
    sc->needsUpdate = 1;
    t->scroll = sc;
    vcTable_UpToDate(t, 0, 0);
    sc->rowStep = rowStepOf(t);
}

// The snap and the row-stepping bar procedures on the viewport.
static void install(vcTable* t, vcRegion* viewport) {
    t->scroll->region = viewport;
    qxWord self = reinterpret_cast<qxWord>(t);
    vcScrollSnapProc(viewport, snap, self);
    if (vcRegion* bar = vcScrollVertical(viewport)) {
        vcVScrollResetProcs(bar, lineUp, self, lineDown, self, barMove, self, pageUp, self,
                            pageDown, self);
    }
}

static vcRegion* make(const char* name, vcRegion* inner, vcTable* t, vscmSexp list) {
    vscmGcGuard guard(&list);
    qxWord value = reinterpret_cast<qxWord>(inner);
    vcRegion* viewport = nullptr;
    try {
        viewport = vcRegionCreate1(name, vcScrollFacV, vcRegionVT, &value, list);
    } catch (...) {
        qxMemFree(t->scroll);
        t->scroll = nullptr;
        throw;
    }
    install(t, viewport);
    return viewport;
}

/*
 * vcTableScroll --
 *     A viewport around inner (which holds the table) scrolling the table
 *     by rows: a vertical bar always, no horizontal one, a border with
 *     space inside.
 * Results:
 *     The viewport region, reference count 0.
 */
vcRegion* vcTableScroll(const char* name, vcRegion* inner, vcRegion* table, int minRows,
                        int idealRows, int maxRows) {
    vcTable* t = vcTable_Of(table);
    newRecord(t, minRows, idealRows, maxRows, nullptr);
    vscmGcVar list(vcScroll_Prefs(nullptr, "vertical", qxWord(vcScrollAlways), "horizontal",
                         qxWord(vcScrollNever), "show_border", qxWord(1), "inner_border",
                         qxWord(1), nullptr));
    return make(name, inner, t, list);
}

vcRegion* vcTableScroll2(const char* name, vcRegion* inner, vcRegion* table, int minRows,
                         int idealRows, int maxRows) {
    vcTable* t = vcTable_Of(table);
    newRecord(t, minRows, idealRows, maxRows, nullptr);
    vscmGcVar list(vcScroll_Prefs(nullptr, "horizontal", qxWord(vcScrollNever), nullptr));
    return make(name, inner, t, list);
}

vcRegion* vcTableScroll3(const char* name, vcRegion* inner, vcRegion* table, int minRows,
                         int idealRows, int maxRows, int minWidth, int idealWidth, int maxWidth,
                         vscmSexp more) {
    vscmGcGuard guard(&more);
    vcTable* t = vcTable_Of(table);
    const int widths[3] = {minWidth, idealWidth, maxWidth};
    newRecord(t, minRows, idealRows, maxRows, widths);
    vscmGcVar list(vcScroll_Prefs(more, "show_border", qxWord(1), "inner_border", qxWord(1), "snap_y",
                         qxWord(1), nullptr));
    if (t->scroll->rowStep > 0) list = vcScroll_Prefs(list, "dy", qxWord(t->scroll->rowStep), nullptr);
    return make(name, inner, t, list);
}

/*
 * vcTableScrollReset --
 *     Attaches an existing viewport to the table.
 */
void vcTableScrollReset(vcRegion* table, vcRegion* viewport, int minRows, int idealRows,
                        int maxRows) {
    vcTable* t = vcTable_Of(table);
    newRecord(t, minRows, idealRows, maxRows, nullptr);
    t->scroll->region = viewport;
    qxExTry(qxExAll, [&] {
        setPref(viewport, "snap_y", qxTrueFalseVT, 0);
        if (t->scroll->rowStep > 0) {
            setPref(viewport, "dy", qxPositiveIntVT, qxWord(t->scroll->rowStep));
        }
        install(t, viewport);
    }, [&] {
        qxMemFree(t->scroll);
        t->scroll = nullptr;
        qxExThrow(qxExTagV, qxExErrV);
    });
}

void vcTableScrollDefaultHeight(vcRegion* table, int height) {
    vcTable* t = vcTable_Of(table);
    if (t->scroll == nullptr) {
        qxExThrow2(qxExFailed, "vcore", 0, "vcTableScrollDefaultHeight: Table is not scrolled");
    }
    t->scroll->defaultHeight = height;
    t->scroll->needsUpdate = 1;
    vcTable_ScrollUpdate(t);
}

/*
 * vcTableEnsureVisible --
 *     Scrolls the table's viewport so that the cell's child shows.
 */
void vcTableEnsureVisible(vcRegion* table, long row, long col) {
    vcTable* t = vcTable_Of(table);
    if (t->scroll == nullptr) return;
    vcRegion* child = vcTableGet(table, row, col);
    if (child == nullptr) return;
    vgRect a;
    vcRegionOuterArea(child, &a);
    const vgRect* v = vcRegionVisibleArea(t->region);
    int64_t dx = (a.x1 < v->x1 || a.x2 > v->x2) ? int64_t(a.x1) - v->x1 : 0;
    if (a.y1 >= v->y1 && a.y2 <= v->y2) {
        if (dx != 0) vcScrollScroll(t->scroll->region, long(dx), 0);
        return;
    }
    int64_t dy = int64_t(a.y2) - v->y2;
    if (dx != 0 || dy != 0) vcScrollScroll(t->scroll->region, long(dx), long(dy));
}

/*
 * ----------------------------------------------------------------------
 * Adjustable borders
 * ----------------------------------------------------------------------
 */

// One step over lines [from, to) (or down to, step -1): each takes or
// gives what its limits allow of amount; returns what is left, the last
// line changed through last.
static int64_t spread(vcTableLine* lines, int axis, int from, int to, int dir, int64_t amount,
                      int* last, int limits) {
    for (int i = from; i != to && amount != 0; i += dir) {
        vcTableLine& l = lines[i];
        int64_t lo = limits ? (axis == 0 ? l.cell.minWidth : l.cell.minHeight) : 0;
        int64_t hi = limits ? (axis == 0 ? l.cell.maxWidth : l.cell.maxHeight) : INT32_MAX;
        int64_t change = amount < 0 ? -std::min<int64_t>(std::max<int64_t>(l.cellExtent - lo, 0), -amount)
                                    : std::min<int64_t>(std::max<int64_t>(hi - l.cellExtent, 0), amount);
        if (change == 0) continue;
        l.cellExtent = sat(l.cellExtent + change);
        amount -= change;
        if (last != nullptr) *last = i;
    }
    return amount;
}

/*
 * redistribute --
 *     Moves d pixels of cell extent to the lines from k on (d > 0) or from
 *     them (d < 0), taken from the lines before k, within the cells'
 *     limits as far as they allow.
 */
static void redistribute(vcTableLine* lines, int count, int axis, int k, int64_t d) {
    int lastFar = k;
    int64_t left = spread(lines, axis, k, count, 1, d, &lastFar, 1);
    int64_t far = d - left;
    int64_t nearLeft = spread(lines, axis, k - 1, -1, -1, -far, nullptr, 1);
    // What the near side could not take, the far side gives back.
    int64_t back = spread(lines, axis, lastFar, k - 1, -1, nearLeft, nullptr, 1);
    // Anything still left goes on from line 0, without limits, once.
    spread(lines, axis, 0, count, 1, back, nullptr, 0);
}

static vcRegion* borderSlider(vcTable* t, int axis, int index);

// The drag of a border of one axis: the line whose slider is the handle.
static void dragBorder(vcTable* t, int axis, const vgRect* h) {
    vcTableLine* lines = axis == 0 ? vcTable_Columns(t) : t->rowLines;
    int count = axis == 0 ? t->cols : t->rows;
    int k = -1;
    for (int i = 1; i < count; i++) {
        if (lines[i].slider != nullptr && vgEqualRect(vcRegionArea(lines[i].slider), h)) k = i;
    }
    if (k < 0) return;
    int64_t d = axis == 0 ? int64_t(lines[k].position) - (int64_t(h->x2) + 1)
                          : int64_t(h->y2) - (int64_t(lines[k - 1].position) - 1);
    if (d == 0) return;
    redistribute(lines, count, axis, k, d);
    vgRect area = *vcRegionArea(t->region), clip = *vcRegionVisibleArea(t->region);
    // The table's reframe places every child and slider from the extents.
    vcRegionReframeVisible(t->region, &area, &clip);
    vgRect outer;
    vcRegionOuterArea(t->region, &outer);
    if (vcWindow* w = vcRegionWindow(t->region)) {
        if (vcWinIsAlive(w)) vgDInvalidateRect(vcWinDwindow(w), &outer);
    }
}

static void dragColumn(qxWord data, const vgRect*, const vgRect* h) {
    dragBorder(reinterpret_cast<vcTable*>(data), 0, h);
}

static void dragRow(qxWord data, const vgRect*, const vgRect* h) {
    dragBorder(reinterpret_cast<vcTable*>(data), 1, h);
}

// The slider of an adjustable border, made on first need: a border
// handle around a rubber.
static vcRegion* borderSlider(vcTable* t, int axis, int index) {
    vcTableLine* line = axis == 0 ? &vcTable_Columns(t)[index] : &t->rowLines[index];
    if (line->slider != nullptr) return line->slider;
    char name[512];
    snprintf(name, sizeof name, axis == 0 ? "%s-col-slider-%d" : "%s-row-slider-%d",
             vcRegionName(t->region), index);
    // A border takes its shape when it is made: square, one pixel wide.
    qxWord rubber = reinterpret_cast<qxWord>(vcRubberCreate("", 0, 0));
    vcRegion* handle = vcRegionCreate("", vcBorderFacV, vcRegionVT, &rubber, "rounded", qxWord(0),
                                      "width", qxWord(1), nullptr);
    line->slider = vcSliderCreate(name, axis == 0 ? dragColumn : dragRow,
                                  reinterpret_cast<qxWord>(t), handle);
    vcRegionAddChild(t->region, line->slider);
    return line->slider;
}

/*
 * vcTable_PlaceSliders --
 *     Each adjustable border's slider fills the gap between its lines,
 *     bounded so that 2 pixels stay of the cells on either side.
 */
void vcTable_PlaceSliders(vcTable* t, const vgRect* r) {
    for (int i = 1; i < t->rows; i++) {
        const vcTableLine& row = t->rowLines[i];
        const vcTableLine& above = t->rowLines[i - 1];
        if (row.kind != vcTableAdjustable) continue;
        vcRegion* s = borderSlider(t, 1, i);
        vgRect gap, bounds;
        vgSetRect(&gap, r->x1, sat(int64_t(row.position) + row.cellExtent), r->x2,
                  sat(int64_t(above.position) - 1));
        vgSetRect(&bounds, r->x1, sat(int64_t(row.position) + 2), r->x2,
                  sat(int64_t(above.position) + above.cellExtent - 2));
        vcRegionReframe(s, &gap);
        vcSliderSetBounds(s, &bounds);
    }
    vcTableLine* cols = vcTable_Columns(t);
    for (int c = 1; c < t->cols; c++) {
        const vcTableLine& col = cols[c];
        const vcTableLine& left = cols[c - 1];
        if (col.kind != vcTableAdjustable) continue;
        vcRegion* s = borderSlider(t, 0, c);
        vgRect gap, bounds;
        vgSetRect(&gap, sat(int64_t(left.position) + left.cellExtent), r->y1,
                  sat(int64_t(col.position) - 1), r->y2);
        vgSetRect(&bounds, sat(int64_t(left.position) + 2), r->y1,
                  sat(int64_t(col.position) + col.cellExtent - 2), r->y2);
        vcRegionReframe(s, &gap);
        vcSliderSetBounds(s, &bounds);
    }
}
