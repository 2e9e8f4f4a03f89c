// vcTableLayout.cc -- the table's geometry: folding the children's sizes
// into rows and columns, the table's own size, distributing a width and a
// height over cells and borders, placing the children, aligned groups of
// tables, and drawing visible borders.
//
// The distribution runs in doubles; this file is compiled without fused
// multiply-add so that every machine gives the same extents.

#include "vcTable.h"
#include "vcTableScroll.h"

#include "vcArray.h"
#include "vcEvent.h"
#include "vcRegion.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDContext.h"
#include "vgDDraw.h"

#include "qxAssert.h"
#include "qxEx.h"
#include "qxMem.h"

#include <climits>
#include <cmath>

static int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// A coordinate kept within 2^24 of the origin, far beyond any screen, so
// that the region layer's own arithmetic on it never overflows.
static int32_t coord(int64_t v) {
    const int64_t limit = int64_t(1) << 24;
    return int32_t(v > limit ? limit : v < -limit ? -limit : v);
}

// The child of a cell, or null for an empty cell or a destroyed child.
static vcRegion* childAt(vcTable* t, int r, int c) {
    vcRegion* child = *static_cast<vcRegion**>(vcArrayGet(t->cells, r, c));
    return child != nullptr && !vcRegionDestroyed(child) ? child : nullptr;
}

vcTableLine* vcTable_Columns(vcTable* t) {
    return t->group != nullptr ? t->group->lines : t->colLines;
}

static int columnCount(vcTable* t) {
    return t->group != nullptr ? t->group->columns : t->cols;
}

/*
 * ----------------------------------------------------------------------
 * Distribution on one axis
 * ----------------------------------------------------------------------
 */

// One line's minimum, ideal and maximum on the axis (0 width, 1 height).
static void axisOf(const vgSize* s, int axis, double* min, double* ideal, double* max) {
    *min = axis == 0 ? s->minWidth : s->minHeight;
    *ideal = axis == 0 ? s->idealWidth : s->idealHeight;
    *max = axis == 0 ? s->maxWidth : s->maxHeight;
}

// A value plus the carried fraction, truncated into an extent.
static int32_t takeExtent(double value, double* carry) {
    if (!(value >= 0.0)) value = 0.0;   // never below 0, nor NaN
    double x = value + *carry;
    *carry = x - std::floor(x);
    return x >= double(INT32_MAX) ? INT32_MAX : int32_t(x);
}

/*
 * vcTableDistribute --
 *     Distributes available pixels over the cells and borders of count
 *     lines.  Growing fills the cells towards their maxima first, then the
 *     borders; shrinking takes from the borders first, then the cells.
 *     A deficit below every minimum is spread evenly over the cells unless
 *     require is set.  Each extent is the truncation of its value plus the
 *     fraction carried from the extent before it, in the order cell 0,
 *     border 0, cell 1, border 1 ...; values below 0 count as 0.
 * Results:
 *     The remainder: the excess beyond every maximum (positive), the
 *     deficit below every minimum (negative), else 0.
 */
int32_t vcTableDistribute(vcTableLine* lines,          // count lines, extents written
                          int count,                   // lines on the axis
                          int axis,                    // 0 width, 1 height
                          const vcTableAxis* tot,      // the axis's sums
                          int32_t available,           // pixels to fill
                          int require)                 // keep minima, no spreading
{
    double fgC = 0.0, fsC = 0.0, fgB = 0.0, fsB = 0.0;
    int64_t remainder = 0;
    int64_t d = int64_t(available) - (int64_t(tot->cIdeal) + tot->bIdeal);
    if (d > 0) {
        int64_t rc = int64_t(tot->cMax) - tot->cIdeal, rb = int64_t(tot->bMax) - tot->bIdeal;
        if (d >= rc) {
            fgC = 1.0;
            int64_t e = d - rc < rb ? d - rc : rb;
            if (e > 0) fgB = double(e) / double(rb);
        } else {
            fgC = double(d) / double(rc);
        }
        remainder = d - rc - rb >= 0 ? d - rc - rb : 0;
    } else if (d < 0) {
        int64_t sb = int64_t(tot->bMin) - tot->bIdeal, sc = int64_t(tot->cMin) - tot->cIdeal;
        if (d <= sb) {
            fsB = 1.0;
            int64_t e = d - sb > sc ? d - sb : sc;
            if (e < 0) fsC = double(e) / double(sc);
        } else {
            fsB = double(d) / double(sb);
        }
        remainder = d - sb - sc <= 0 ? d - sb - sc : 0;
    }
    double spread = remainder < 0 && !require && count > 0 ? double(remainder) / count : 0.0;
    double carry = 0.0;
    for (int i = 0; i < count; i++) {
        vcTableLine* line = &lines[i];
        double min, ideal, max;
        axisOf(&line->cell, axis, &min, &ideal, &max);
        double cell = ideal + (max - ideal) * fgC + (min - ideal) * fsC + spread;
        line->cellExtent = takeExtent(cell, &carry);
        axisOf(&line->border, axis, &min, &ideal, &max);
        double border = ideal + (max - ideal) * fgB + (min - ideal) * fsB;
        line->borderExtent = takeExtent(border, &carry);
    }
    return sat32(remainder);
}

/*
 * ----------------------------------------------------------------------
 * Sizes
 * ----------------------------------------------------------------------
 */

static void resetCell(vgSize* s) {
    int32_t refs = s->refCount;
    *s = vgSize{};
    s->set = vgSizeAllSet;
    s->refCount = refs;
}

static void takeMax(int32_t* into, int32_t v) {
    if (v > *into) *into = v;
}

// Folds the children's sizes into the table's own row and column lines.
static void foldLines(vcTable* t) {
    for (int c = 0; c < t->cols; c++) resetCell(&t->colLines[c].cell);
    for (int r = 0; r < t->rows; r++) resetCell(&t->rowLines[r].cell);
    for (int r = 0; r < t->rows; r++) {
        for (int c = 0; c < t->cols; c++) {
            vcRegion* child = childAt(t, r, c);
            if (child == nullptr) continue;
            vgSize s{};
            vcRegionSize(child, &s);
            vgSize* col = &t->colLines[c].cell;
            vgSize* row = &t->rowLines[r].cell;
            if (s.set & vgSizeMinWidthSet) takeMax(&col->minWidth, s.minWidth);
            if (s.set & vgSizeIdealWidthSet) takeMax(&col->idealWidth, s.idealWidth);
            if (s.set & vgSizeMaxWidthSet) takeMax(&col->maxWidth, s.maxWidth);
            if (s.set & vgSizeMinHeightSet) takeMax(&row->minHeight, s.minHeight);
            if (s.set & vgSizeIdealHeightSet) takeMax(&row->idealHeight, s.idealHeight);
            if (s.set & vgSizeMaxHeightSet) takeMax(&row->maxHeight, s.maxHeight);
        }
    }
    t->flagsA = uint8_t((t->flagsA & ~(vcTableSizesStale | vcTableRequestPending)) |
                        vcTableLayoutStale);
}

// The cells total, the borders total and the table size.
static void sum(vcTable* t) {
    int64_t cell[6] = {}, border[6] = {};   // min, ideal, max width; then heights
    const vcTableLine* cols = vcTable_Columns(t);
    for (int c = 0, n = columnCount(t); c < n; c++) {
        cell[0] += cols[c].cell.minWidth;
        cell[1] += cols[c].cell.idealWidth;
        cell[2] += cols[c].cell.maxWidth;
        border[0] += cols[c].border.minWidth;
        border[1] += cols[c].border.idealWidth;
        border[2] += cols[c].border.maxWidth;
    }
    for (int r = 0; r < t->rows; r++) {
        const vcTableLine* row = &t->rowLines[r];
        cell[3] += row->cell.minHeight;
        cell[4] += row->cell.idealHeight;
        cell[5] += row->cell.maxHeight;
        border[3] += row->border.minHeight;
        border[4] += row->border.idealHeight;
        border[5] += row->border.maxHeight;
    }
    auto fill = [](vgSize* s, const int64_t* v) {
        s->minWidth = sat32(v[0]);
        s->idealWidth = sat32(v[1]);
        s->maxWidth = sat32(v[2]);
        s->minHeight = sat32(v[3]);
        s->idealHeight = sat32(v[4]);
        s->maxHeight = sat32(v[5]);
        s->set = vgSizeAllSet;
    };
    fill(&t->cellsTotal, cell);
    fill(&t->bordersTotal, border);
    int64_t total[6];
    for (int i = 0; i < 6; i++) total[i] = cell[i] + border[i];
    fill(&t->size, total);
}

// The group's shared columns: the largest of the members' columns.
static void merge(vcTableAlignInfo* g) {
    for (int c = 0; c < g->columns; c++) {
        vcTableLine* shared = &g->lines[c];
        resetCell(&shared->cell);
        for (int i = 0; i < g->count; i++) {
            vcTable* m = g->members[i];
            qxAssert(m->group == g && m->cols <= g->columns);
            if (c >= m->cols) continue;
            const vcTableLine* own = &m->colLines[c];
            takeMax(&shared->cell.minWidth, own->cell.minWidth);
            takeMax(&shared->cell.idealWidth, own->cell.idealWidth);
            takeMax(&shared->cell.maxWidth, own->cell.maxWidth);
            takeMax(&shared->cell.minHeight, own->cell.minHeight);
            takeMax(&shared->cell.idealHeight, own->cell.idealHeight);
            takeMax(&shared->cell.maxHeight, own->cell.maxHeight);
            takeMax(&shared->border.minWidth, own->border.minWidth);
            takeMax(&shared->border.idealWidth, own->border.idealWidth);
            takeMax(&shared->border.maxWidth, own->border.maxWidth);
            takeMax(&shared->border.minHeight, own->border.minHeight);
            takeMax(&shared->border.idealHeight, own->border.idealHeight);
            takeMax(&shared->border.maxHeight, own->border.maxHeight);
        }
    }
    for (int i = 0; i < g->count; i++) sum(g->members[i]);
    g->flags = uint8_t((g->flags & ~vcTableGroupDirty) | vcTableGroupMerged);
}

/*
 * vcTable_Fold --
 *     Brings the sizes up to date: the fold when they are stale (for a
 *     grouped table, of every stale member, then the merge).
 */
void vcTable_Fold(vcTable* t) {
    vcTableAlignInfo* g = t->group;
    if (g == nullptr) {
        if (t->flagsA & vcTableSizesStale) {
            foldLines(t);
            sum(t);
        }
        return;
    }
    if (!(t->flagsA & vcTableSizesStale) && !(g->flags & vcTableGroupDirty)) return;
    if (g->flags & vcTableGroupFolding) {
        // A member inside another member, sized while the group folds:
        // its own lines now, the shared columns when the merge comes.
        if (t->flagsA & vcTableSizesStale) {
            foldLines(t);
            sum(t);
        }
        return;
    }
    struct Folding {
        vcTableAlignInfo* g;
        ~Folding() { g->flags &= uint8_t(~vcTableGroupFolding); }
    } folding{g};
    g->flags |= vcTableGroupFolding;
    for (int i = 0; i < g->count; i++) {
        vcTable* m = g->members[i];
        if (m->flagsA & vcTableSizesStale) {
            foldLines(m);
        } else {
            m->flagsA |= vcTableLayoutStale;
        }
    }
    merge(g);
}

void vcTable_Size(vcTable* t, vgSize* size, vcRegion*, vcBrastile*) {
    vcTable_ScrollUpdate(t);
    t->flagsA |= vcTableAsked;
    vcTable_Fold(t);
    vgSizeDuplicate(size, &t->size);
    size->set = vgSizeAllSet;
}

/*
 * ----------------------------------------------------------------------
 * Layout
 * ----------------------------------------------------------------------
 */

static void layout(vcTable* t, int32_t w, int32_t h) {
    const vgSize* c = &t->cellsTotal;
    const vgSize* b = &t->bordersTotal;
    if (t->group == nullptr || (t->group->flags & vcTableGroupMerged)) {
        vcTableAxis x = {c->minWidth, c->idealWidth, c->maxWidth,
                         b->minWidth, b->idealWidth, b->maxWidth};
        t->hRemainder = vcTableDistribute(vcTable_Columns(t), columnCount(t), 0, &x, w,
                                          (t->flagsB & vcTableRequireWidth) != 0);
    }
    vcTableAxis y = {c->minHeight, c->idealHeight, c->maxHeight,
                     b->minHeight, b->idealHeight, b->maxHeight};
    t->vRemainder = vcTableDistribute(t->rowLines, t->rows, 1, &y, h,
                                      (t->flagsA & vcTableRequireHeight) != 0);
    t->flagsA &= uint8_t(~vcTableLayoutStale);
    t->lastWidth = w;
    t->lastHeight = h;
}

/*
 * vcTable_UpToDate --
 *     Brings the layout up to date at width by height (0: the ideal).
 */
void vcTable_UpToDate(vcTable* t, int32_t w, int32_t h) {
    vcTable_Fold(t);
    if (w == 0) w = t->size.idealWidth;
    if (h == 0) h = t->size.idealHeight;
    if ((t->flagsA & vcTableLayoutStale) || w != t->lastWidth || h != t->lastHeight ||
        (t->group != nullptr && (t->group->flags & vcTableGroupMerged))) {
        layout(t, w, h);
    }
}

/*
 * vcTable_AlignChild --
 *     The child's alignment from its column (left, centre, right) and its
 *     row (upper, middle, lower).
 */
void vcTable_AlignChild(vcTable* t, vcRegion* child, int row, int col) {
    int ca = vcTable_Columns(t)[col].align;
    int ra = t->rowLines[row].align;
    int h = ca >= 1 && ca <= 3 ? 0 : ca >= 4 && ca <= 6 ? 1 : 2;
    int v = ra == 3 || ra == 6 || ra == 9 ? 2 : ra == 2 || ra == 5 || ra == 8 ? 1 : 0;
    vcRegionAlign(child, 1 + h * 3 + v);
}

/*
 * vcTable_Reframe --
 *     Lays the table out over the event's rectangle and reframes every
 *     child to its cell; an excess beyond every maximum centres the grid.
 *     With require_width (require_height) a child whose cell is not wholly
 *     visible, or is narrower (lower) than its line's minimum, is hidden.
 */
void vcTable_Reframe(vcTable* t, vcEvent* event) {
    vgRect R = *vcEventRect(event);
    vcTable_ScrollUpdate(t);
    vcTable_UpToDate(t, R.x2 - R.x1 + 1, R.y2 - R.y1 + 1);
    t->flagsA &= uint8_t(~vcTableRefreshQueued);
    if (t->flagsB & vcTableAlignPending) {
        for (int r = 0; r < t->rows; r++) {
            for (int c = 0; c < t->cols; c++) {
                if (vcRegion* child = childAt(t, r, c)) vcTable_AlignChild(t, child, r, c);
            }
        }
        t->flagsB = uint8_t((t->flagsB & ~vcTableAlignPending) | vcTableAlignApplied);
    }
    vgRect vis = *vcRegionVisibleArea(t->region);
    int requireW = (t->flagsB & vcTableRequireWidth) != 0;
    int requireH = (t->flagsA & vcTableRequireHeight) != 0;
    vcTableLine* cols = vcTable_Columns(t);
    int64_t y = int64_t(R.y2) - (t->vRemainder > 0 ? t->vRemainder / 2 : 0);
    for (int r = 0; r < t->rows; r++) {
        vcTableLine* row = &t->rowLines[r];
        int32_t top = coord(y - row->borderExtent);
        int32_t bottom = coord(int64_t(top) - (int64_t(row->cellExtent) - 1));
        row->position = bottom;
        int hideRow = requireH && (bottom < vis.y1 || top > vis.y2 ||
                                   row->cellExtent < row->cell.minHeight);
        int64_t x = int64_t(R.x1) + (t->hRemainder > 0 ? t->hRemainder / 2 : 0);
        for (int c = 0; c < t->cols; c++) {
            vcTableLine* col = &cols[c];
            int32_t x1 = coord(x + col->borderExtent);
            int32_t x2 = coord(int64_t(x1) + col->cellExtent - 1);
            col->position = x1;
            int hideCol = requireW && (x1 < vis.x1 || x2 > vis.x2 ||
                                       col->cellExtent < col->cell.minWidth);
            if (vcRegion* child = childAt(t, r, c)) {
                vgRect cell = {x1, bottom, x2, top};
                vcRegionReframeVisible(child, &cell, &vis);
                if ((hideRow || hideCol) && !vcRegionDestroyed(child)) {
                    vcRegionSetInvisible(child);
                }
            }
            x = int64_t(x2) + 1;
        }
        y = int64_t(bottom) - 1;
    }
    vcTable_PlaceSliders(t, &R);
}

/*
 * vcTable_Refresh --
 *     Draws the visible borders: a line in the foreground, or under the
 *     Motif look an etched pair (highlight below and right of shadow).
 */
void vcTable_Refresh(vcTable* t, vcEvent* event) {
    t->flagsA |= vcTableDrawn;
    vgDContext* gc = vcRegionGC(t->region);
    if (gc == nullptr) return;
    vgRect E = *vcEventRect(event);
    vgRect T = *vcRegionArea(t->region);
    if (t->flagsA & vcTableErase) vgDEraseRect(gc, &E);
    int motif = vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
    const vcTableLine* cols = vcTable_Columns(t);
    auto draw = [&](int colour, int shift, const vgRect& span) {
        vgDColor(gc, colour);
        int64_t top = int64_t(T.y2) - (t->vRemainder > 0 ? t->vRemainder / 2 : 0);
        for (int r = 0; r < t->rows; r++) {
            const vcTableLine* row = &t->rowLines[r];
            if (row->kind == vcTableVisible) {
                int32_t y = coord(top - row->borderExtent / 2 + shift);
                vgDLine(gc, T.x1, y, T.x2, y);
            }
            top -= int64_t(row->borderExtent) + row->cellExtent;
        }
        int64_t left = int64_t(T.x1) + (t->hRemainder > 0 ? t->hRemainder / 2 : 0);
        for (int c = 0; c < t->cols; c++) {
            const vcTableLine* col = &cols[c];
            if (col->kind == vcTableVisible) {
                int32_t x = coord(left + col->borderExtent / 2 - shift);
                vgDLine(gc, x, span.y1, x, span.y2);
            }
            left += int64_t(col->borderExtent) + col->cellExtent;
        }
    };
    int old = vgDColor(gc, 21);
    if (motif) {
        draw(16, 0, T);
        draw(19, 1, E);
    } else {
        draw(21, 0, E);
    }
    vgDColor(gc, old);
}

/*
 * ----------------------------------------------------------------------
 * Aligned groups
 * ----------------------------------------------------------------------
 */

/*
 * vcTable_GroupDissolve --
 *     Frees a group; its former members lay out their own columns again.
 */
void vcTable_GroupDissolve(vcTableAlignInfo* g) {
    for (int i = 0; i < g->count; i++) {
        vcTable* m = g->members[i];
        m->group = nullptr;
        m->flagsA |= vcTableSizesStale | vcTableLayoutStale;
    }
    qxMemFree(g->members);
    qxMemFree(g->lines);
    qxMemFlFree(g, sizeof(vcTableAlignInfo));
}

/*
 * vcTableAlignColumns --
 *     Lines up the columns of n tables: each leaves its former group and
 *     joins a new one whose shared columns start as those of the first
 *     member with the most columns.
 * Side effects:
 *     1341 for a region that holds no table; nothing is changed then.
 */
void vcTableAlignColumns(vcRegion** tables, int n) {
    auto** temp = static_cast<vcTable**>(
        qxMemMalloc(sizeof(vcTable*) * size_t(n > 0 ? n : 1), "vcTableAlign"));
    int count = 0;
    qxExTry(qxExAll, [&] {
        for (int i = 0; i < n; i++) {
            vcTable* t = vcTable_Of(tables[i]);
            int seen = 0;
            for (int j = 0; j < count; j++) seen |= temp[j] == t;
            if (!seen) temp[count++] = t;
        }
    }, [&] {
        qxMemFree(temp);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (count == 0) {
        qxMemFree(temp);
        return;
    }
    vcTable* widest = temp[0];
    for (int i = 1; i < count; i++) {
        if (temp[i]->cols > widest->cols) widest = temp[i];
    }
    for (int i = 0; i < count; i++) {
        if (temp[i]->group != nullptr) vcTable_GroupDissolve(temp[i]->group);
    }
    auto* g = static_cast<vcTableAlignInfo*>(
        qxMemFlAlloc(sizeof(vcTableAlignInfo), "vcTableAlignInfo"));
    g->count = count;
    g->columns = widest->cols;
    g->flags = vcTableGroupDirty | vcTableGroupMerged;
    g->members = temp;
    g->lines = static_cast<vcTableLine*>(
        qxMemMalloc(sizeof(vcTableLine) * size_t(g->columns), "vcTableAlignInfo"));
    for (int c = 0; c < g->columns; c++) g->lines[c] = widest->colLines[c];
    for (int i = 0; i < count; i++) {
        temp[i]->group = g;
        vcTable_Changed(temp[i], 1);
    }
}

/*
 * vcTableAlignRemove --
 *     Kept for callers: it changes nothing.
 */
void vcTableAlignRemove(vcRegion*) {}
