// vcTable.cc -- the table layout widget: the record, rows, columns and
// cells, storing a child with its relayout, and the script interface.
// The geometry is in vcTableLayout.cc.

#include "vcTable.h"
#include "vcTableScroll.h"

#include "vcArray.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDDraw.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmList.h"

#include "qxAssert.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"

#include <cstdarg>
#include <cstdio>
#include <string>

static const qxTypePtrOps tableOps = VC_WIDGET_PRINT(vcTable, region);
constinit qxTypespec vcTableTS = {"vcTableVT", &qxPointerNoAllocTB, &tableOps, 1};

static const char* const borderNames[] = {"Invisible", "Visible", "Adjustable"};
static const qxTypeEnumParams borderParams = {3, borderNames};
constinit qxTypespec vcTableBorderTS = {"BorderVT", &qxEnumTB, &borderParams, 1};

vcFacility* vcTableFacV;

// The largest table: no axis beyond 2^20 lines and no more than 2^24 cells.
static const int64_t maxLines = int64_t(1) << 20;
static const int64_t maxCells = int64_t(1) << 24;

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

vcTable* vcTable_Of(vcRegion* region) {
    return vcWidgetData<vcTable>(region, vcTableVT);
}

// The failure of a cell outside the table (also a shape the table refuses).
[[noreturn]] static void rangeError(vcTable* t, int64_t row, int64_t col) {
    char text[256];
    snprintf(text, sizeof text, "vcTableGet: row=%lld,col=%lld out of range %d,%d for table %s",
             static_cast<long long>(row), static_cast<long long>(col), t->rows, t->cols,
             vcRegionName(t->region));
    qxExThrow2(qxExFailed, "vcore", 0, text);
}

// Refuses a shape of rows by cols that the table will not hold.
static void checkShape(vcTable* t, int64_t rows, int64_t cols, int64_t row, int64_t col) {
    if (rows > maxLines || cols > maxLines || rows * cols > maxCells) rangeError(t, row, col);
}

static int isMotif() {
    return vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
}

// A fresh line record; index 0 has a zero border.
static void lineInit(vcTableLine* line, int index) {
    *line = vcTableLine{};
    if (index == 0) {
        line->border.set = vgSizeAllSet;
    } else {
        const vgSize* spacing =
            reinterpret_cast<const vgSize*>(qxPrefVal(vcFacPreferences(vcTableFacV), "spacing"));
        if (spacing != nullptr) vgSizeDuplicate(&line->border, spacing);
        line->border.refCount = 0;
    }
    line->kind = vcTableInvisible;
    line->align = vgAlignMiddleCenter;
}

// The address of cell (r, c), inside the table.
static vcRegion** cellAt(vcTable* t, int r, int c) {
    return static_cast<vcRegion**>(vcArrayGet(t->cells, r, c));
}

// The shape: at least one row and one column, line records for the rows
// and their spares, a cell array that covers them, and the next free cell
// within the rows.
[[maybe_unused]] static bool shapeSound(vcTable* t) {
    return t->rows >= 1 && t->cols >= 1 && t->spareRows >= 0 && t->cells->rows >= t->rows &&
           t->cells->columns >= t->cols && t->addRow >= 0 && t->addRow <= t->rows &&
           (t->group == nullptr || t->group->columns >= t->cols);
}

// Grows the rows to n (n within the table's limits): spare line records
// first, else a reallocation.
static void growRows(vcTable* t, int n) {
    if (n <= t->rows) return;
    if (n - t->rows > t->spareRows) {
        t->rowLines = static_cast<vcTableLine*>(
            qxMemRealloc(t->rowLines, sizeof(vcTableLine) * size_t(n), "Rows"));
        t->spareRows = 0;
    } else {
        t->spareRows -= n - t->rows;
    }
    for (int i = t->rows; i < n; i++) lineInit(&t->rowLines[i], i);
    cellAt(t, n - 1, t->cols - 1);   // the array grows to the new rows, empty
    t->rows = n;
}

// Grows the columns to n; the rows keep no spare lines.
static void growCols(vcTable* t, int n) {
    if (n <= t->cols) return;
    t->colLines = static_cast<vcTableLine*>(
        qxMemRealloc(t->colLines, sizeof(vcTableLine) * size_t(n), "Cols"));
    for (int i = t->cols; i < n; i++) lineInit(&t->colLines[i], i);
    t->rowLines = static_cast<vcTableLine*>(
        qxMemRealloc(t->rowLines, sizeof(vcTableLine) * size_t(t->rows), "Rows"));
    t->spareRows = 0;
    cellAt(t, t->rows - 1, n - 1);
    t->cols = n;
    if (vcTableAlignInfo* g = t->group; g != nullptr && g->columns < n) {
        g->lines = static_cast<vcTableLine*>(
            qxMemRealloc(g->lines, sizeof(vcTableLine) * size_t(n), "vcTableAlignInfo"));
        for (int i = g->columns; i < n; i++) g->lines[i] = t->colLines[i];
        g->columns = n;
    }
}

/*
 * vcTableCreate --
 *     Makes a table region of rows by cols (values below 1 become 1),
 *     directly, without "_Create".
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcTableCreate(const char* name, int rows, int cols) {
    if (rows < 1) rows = 1;
    if (cols < 1) cols = 1;
    if (int64_t(rows) > maxLines || int64_t(cols) > maxLines ||
        int64_t(rows) * cols > maxCells) {
        char text[256];
        snprintf(text, sizeof text, "vcTableGet: row=%d,col=%d out of range %d,%d for table %s",
                 rows - 1, cols - 1, 0, 0, name);
        qxExThrow2(qxExFailed, "vcore", 0, text);
    }
    auto* t = static_cast<vcTable*>(qxMemFlAlloc(sizeof(vcTable), "Core Table"));
    *t = vcTable{};
    t->cells = vcArrayCreate(rows, cols, sizeof(vcRegion*));
    t->rowLines = static_cast<vcTableLine*>(
        qxMemMalloc(sizeof(vcTableLine) * size_t(rows), "Table Rows"));
    t->colLines = static_cast<vcTableLine*>(
        qxMemMalloc(sizeof(vcTableLine) * size_t(cols), "Table Cols"));
    for (int i = 0; i < rows; i++) lineInit(&t->rowLines[i], i);
    for (int i = 0; i < cols; i++) lineInit(&t->colLines[i], i);
    t->rows = rows;
    t->cols = cols;
    t->flagsA = vcTableSizesStale | vcTableLayoutStale | vcTableErase;
    qxWord value = reinterpret_cast<qxWord>(t);
    t->region = vcRegionAlloc(name, vcTableFacV, &value, 0);
    return t->region;
}

/*
 * vcTableMake --
 *     vcTableCreate, then vcTableAdd of each child region up to a null.
 */
vcRegion* vcTableMake(const char* name, int rows, int cols, ...) {
    vcRegion* region = vcTableCreate(name, rows, cols);
    va_list args;
    va_start(args, cols);
    qxExTry(qxExAll, [&] {
        while (vcRegion* child = va_arg(args, vcRegion*)) vcTableAdd(region, child);
    }, [&] {
        va_end(args);
        qxExThrow(qxExTagV, qxExErrV);
    });
    va_end(args);
    return region;
}

/*
 * ----------------------------------------------------------------------
 * Changes
 * ----------------------------------------------------------------------
 */

// Sizes stale, with the scroll record and the alignment group told.
static void markStale(vcTable* t) {
    t->flagsA |= vcTableSizesStale;
    if (t->scroll != nullptr) t->scroll->needsUpdate = 1;
    if (t->group != nullptr) t->group->flags |= vcTableGroupDirty;
}

/*
 * vcTable_Changed --
 *     Rows, columns, cells or borders changed: a drawn table is queued for
 *     redrawing (with refresh), its sizes become stale, and a new size is
 *     asked of the region layer unless a request is pending.
 */
void vcTable_Changed(vcTable* t, int refresh) {
    if (refresh && (t->flagsA & vcTableDrawn)) {
        vcRegionQueueForRefresh(t->region);
        t->flagsA |= vcTableRefreshQueued;
    }
    if (!(t->flagsA & vcTableSizesStale)) markStale(t);
    if (!(t->flagsA & vcTableRequestPending)) {
        t->flagsA |= vcTableRequestPending;
        vcRegionRequestSize(t->region);
    }
}

// Whether region is stored in another cell than (row, col).
static int storedElsewhere(vcTable* t, vcRegion* region, int row, int col) {
    for (int r = 0; r < t->rows; r++) {
        for (int c = 0; c < t->cols; c++) {
            if ((r != row || c != col) && *cellAt(t, r, c) == region) return 1;
        }
    }
    return 0;
}

// Finds the cell holding region; 0 when none does.
static int findCell(vcTable* t, vcRegion* region, int* row, int* col) {
    for (int r = 0; r < t->rows; r++) {
        for (int c = 0; c < t->cols; c++) {
            if (*cellAt(t, r, c) == region) {
                *row = r;
                *col = c;
                return 1;
            }
        }
    }
    return 0;
}

/*
 * fitInPlace --
 *     A child replaced another in a shown table: walks upwards from the
 *     table while the new child, and then each level, does not fit the
 *     place it has, and redraws the first level that holds it.
 */
static void fitInPlace(vcTable* table, vcRegion* child) {
    vcRegion* current = child;
    vcRegion* level = table->region;
    int64_t slackW = 0, slackH = 0;
    while (level != nullptr) {
        int row, col;
        if (vcRegionTypeSpec(level) == vcTableVT) {
            auto* t = reinterpret_cast<vcTable*>(vcRegionGetData(level));
            if (findCell(t, current, &row, &col)) {
                vgSize s{};
                vcRegionSize(current, &s);
                const vcTableLine* cl = &vcTable_Columns(t)[col];
                const vcTableLine* rl = &t->rowLines[row];
                slackW += int64_t(cl->cellExtent) - s.minWidth;
                slackH += int64_t(rl->cellExtent) - s.minHeight;
                if (slackW >= 0 && slackH >= 0) {
                    vgRect cell = {cl->position, rl->position, cl->position + cl->cellExtent - 1,
                                   rl->position + rl->cellExtent - 1};
                    if ((t->flagsA & (vcTableDrawn | vcTableErase | vcTableSizesStale)) ==
                        (vcTableDrawn | vcTableErase)) {
                        if (vgDContext* gc = vcRegionGC(level)) {
                            vgDClip(gc, vcRegionVisibleArea(level), nullptr);
                            vgDEraseRect(gc, &cell);
                        }
                    }
                    vgRect clip = *vcRegionVisibleArea(level);
                    vcRegionReframeVisible(current, &cell, &clip);
                    vcRegionQueueForRefresh(current);
                    vcTable_Changed(t, 0);
                    return;
                }
                vcTable_Changed(t, 0);
            }
        }
        vgSize m{};
        vcRegionSize(level, &m);
        vgRect outer;
        vcRegionOuterArea(level, &outer);
        if (m.minWidth <= outer.x2 - outer.x1 + 1 && m.minHeight <= outer.y2 - outer.y1 + 1) {
            vcRegionQueueForRefresh(level);
            return;
        }
        current = level;
        level = vcRegionParent(level);
    }
}

/*
 * vcTableSet --
 *     Stores child (or null) into cell (row, col), growing the table when
 *     the cell lies beyond it, and lays the table out again as needed.
 * Side effects:
 *     The old child is released (and leaves the table region unless it is
 *     stored in another cell too); the new one gets a reference and
 *     becomes a child of the table region.  A negative row or column, or
 *     a shape the table refuses, throws the range failure; a child that
 *     holds the table throws 1325; nothing changes then.
 */
void vcTableSet(vcRegion* region, long row, long col, vcRegion* child) {
    vcTable* t = vcTable_Of(region);
    int64_t r64 = row, c64 = col;
    if (r64 < 0 || c64 < 0) rangeError(t, r64, c64);
    int64_t rows = r64 + 1 > t->rows ? r64 + 1 : t->rows;
    int64_t cols = c64 + 1 > t->cols ? c64 + 1 : t->cols;
    checkShape(t, rows, cols, r64, c64);
    int existed = r64 < t->rows && c64 < t->cols;
    vcRegion* newChild = child != nullptr ? vcRegionCopy(child) : nullptr;
    if (newChild != nullptr) {
        qxExTry(qxExAll, [&] { vcRegionAddChild(t->region, newChild); }, [&] {
            vcRegionFree(newChild);
            qxExThrow(qxExTagV, qxExErrV);
        });
    }
    growCols(t, int(cols));
    growRows(t, int(rows));
    int r = int(r64), c = int(c64);
    vcRegion* old = *cellAt(t, r, c);
    *cellAt(t, r, c) = newChild;
    if (old != nullptr) {
        if (old != newChild && !storedElsewhere(t, old, r, c) && !vcRegionDestroyed(old) &&
            vcRegionParent(old) == t->region) {
            vcRegionRemoveChild(old);
        }
        vcRegionFree(old);
    }
    if (newChild != nullptr && (t->flagsB & (vcTableAlignApplied | vcTableAlignPending)) ==
                                   vcTableAlignApplied) {
        vcTable_AlignChild(t, newChild, r, c);
    }
    // Relayout.
    if ((t->flagsA & (vcTableSizesStale | vcTableRefreshQueued)) ==
        (vcTableSizesStale | vcTableRefreshQueued)) {
        return;
    }
    if (t->flagsA & vcTableAsked) {
        if (vcRegionWindow(t->region) != nullptr && (t->flagsA & vcTableDrawn) && existed &&
            newChild != nullptr && vcRegionHasBeenReframed(t->region)) {
            fitInPlace(t, newChild);
        } else {
            vcTable_Changed(t, 1);
        }
    } else {
        markStale(t);
    }
}

/*
 * vcTableAdd --
 *     Stores child at the add cursor (the next row's column 0 after the
 *     last column) and advances the cursor.
 */
void vcTableAdd(vcRegion* region, vcRegion* child) {
    vcTable* t = vcTable_Of(region);
    if (t->addCol >= t->cols) {
        t->addCol = 0;
        t->addRow++;
    }
    vcTableSet(region, t->addRow, t->addCol, child);
    t->addCol++;
}

/*
 * vcTableGet --
 *     The child of cell (row, col), borrowed, or null.
 */
vcRegion* vcTableGet(vcRegion* region, long row, long col) {
    vcTable* t = vcTable_Of(region);
    if (row < 0 || col < 0 || row >= t->rows || col >= t->cols) rangeError(t, row, col);
    return *cellAt(t, int(row), int(col));
}

/*
 * vcTableInsertRows --
 *     Inserts count empty rows before row (at the end for a row beyond
 *     it); the line records stay with their indexes.
 */
void vcTableInsertRows(vcRegion* region, long row, long count) {
    vcTable* t = vcTable_Of(region);
    if (count < 1) return;
    if (row < 0) qxExThrow2(qxExFailed, "vcore", 0, "vcTableInsertRows: row < 0");
    if (row > t->rows) row = t->rows;
    int64_t rows = int64_t(t->rows) + count;
    checkShape(t, rows, t->cols, rows - 1, 0);
    vcTable_Changed(t, 1);
    int old = t->rows;
    growRows(t, int(rows));
    vcArrayMove(t->cells, int(row), int(row + count), old - int(row));
    for (int64_t r = row; r < row + count; r++) {
        for (int c = 0; c < t->cols; c++) *cellAt(t, int(r), c) = nullptr;
    }
    t->addRow = int(row);
    t->addCol = 0;
    qxAssert(shapeSound(t));
}

/*
 * vcTableDeleteRows --
 *     Deletes count rows from row on, releasing their children; a table
 *     left without rows gets one empty row again.
 */
void vcTableDeleteRows(vcRegion* region, long row, long count) {
    vcTable* t = vcTable_Of(region);
    if (count < 1) return;
    if (row < 0) qxExThrow2(qxExFailed, "vcore", 0, "vcTableDeleteRows: row < 0");
    if (int64_t(row) + count > t->rows) {
        qxExThrow2(qxExFailed, "vcore", 0, "vcTableDeleteRows: no more rows to delete");
    }
    for (long r = row; r < row + count; r++) {
        for (int c = 0; c < t->cols; c++) {
            if (*cellAt(t, int(r), c) != nullptr) vcTableSet(region, r, c, nullptr);
        }
    }
    int old = t->rows;
    vcArrayMove(t->cells, int(row + count), int(row), old - int(row + count));
    for (int r = old - int(count); r < old; r++) {
        for (int c = 0; c < t->cols; c++) *cellAt(t, r, c) = nullptr;
    }
    t->spareRows += int(count);
    t->rows = old - int(count);
    t->addRow = t->rows;
    t->addCol = 0;
    vcTable_Changed(t, 1);
    if (t->rows == 0) {
        growRows(t, 1);
        t->addRow = 0;
    }
    qxAssert(shapeSound(t));
}

/*
 * setLine --
 *     vcTableCol / vcTableRow on lines of one axis (0 columns, 1 rows).
 */
static void setLine(vcRegion* region, long index, int kind, int min, int ideal, int max,
                    int align, int axis) {
    vcTable* t = vcTable_Of(region);
    if (index < -1) {
        if (axis == 0) rangeError(t, 0, index);
        rangeError(t, index, 0);
    }
    if (index >= 0) {
        int64_t n = int64_t(index) + 1;
        if (axis == 0) {
            checkShape(t, t->rows, n > t->cols ? n : t->cols, 0, index);
            growCols(t, int(n));
        } else {
            checkShape(t, n > t->rows ? n : t->rows, t->cols, index, 0);
            growRows(t, int(n));
        }
    }
    int count = axis == 0 ? t->cols : t->rows;
    vcTableLine* lines = axis == 0 ? t->colLines : t->rowLines;
    int first = index < 0 ? 0 : int(index);
    int last = index < 0 ? count - 1 : int(index);
    int extra = (kind == vcTableVisible && isMotif()) ? 1 : 0;
    for (int i = first; i <= last; i++) {
        vcTableLine* line = &lines[i];
        line->align = align;
        if (i == 0) continue;
        line->kind = kind;
        if (axis == 0) {
            line->border.minWidth = min + extra;
            line->border.idealWidth = ideal + extra;
            line->border.maxWidth = max + extra;
            line->border.set |= vgSizeMinWidthSet | vgSizeIdealWidthSet | vgSizeMaxWidthSet;
        } else {
            line->border.minHeight = min + extra;
            line->border.idealHeight = ideal + extra;
            line->border.maxHeight = max + extra;
            line->border.set |= vgSizeMinHeightSet | vgSizeIdealHeightSet | vgSizeMaxHeightSet;
        }
        // An adjustable border's slider belongs to the scrolling code; any
        // other kind has none.
        if (kind != vcTableAdjustable && line->slider != nullptr) {
            vcRegion* slider = line->slider;
            line->slider = nullptr;
            vcRegionDestroy(slider);
        }
    }
    if (align != vgAlignMiddleCenter) t->flagsB |= vcTableAlignPending;
    vcTable_Changed(t, 1);
}

void vcTableCol(vcRegion* region, long index, int kind, int min, int ideal, int max, int align) {
    setLine(region, index, kind, min, ideal, max, align, 0);
}

void vcTableRow(vcRegion* region, long index, int kind, int min, int ideal, int max, int align) {
    setLine(region, index, kind, min, ideal, max, align, 1);
}

void vcTableDimensions(vcRegion* region, int* rows, int* cols) {
    vcTable* t = vcTable_Of(region);
    if (rows != nullptr) *rows = t->rows;
    if (cols != nullptr) *cols = t->cols;
}

/*
 * vcTableDxDy --
 *     The scroll steps: column 0's cell plus border width and row 0's
 *     cell plus border height, laid out at the table's ideal size.
 */
void vcTableDxDy(vcRegion* region, int* dx, int* dy) {
    vcTable* t = vcTable_Of(region);
    vcTable_UpToDate(t, 0, 0);
    const vcTableLine* c0 = &vcTable_Columns(t)[0];
    *dx = c0->cellExtent + c0->borderExtent;
    *dy = t->rowLines[0].cellExtent + t->rowLines[0].borderExtent;
}

/*
 * vcTableXYtoRowCol --
 *     The first cell, rows then columns from 0, whose child's outer area
 *     holds the point (edges included).
 * Results:
 *     1 with *row and *col set, or 0.
 */
int vcTableXYtoRowCol(vcRegion* region, int x, int y, int* row, int* col) {
    vcTable* t = vcTable_Of(region);
    for (int r = 0; r < t->rows; r++) {
        for (int c = 0; c < t->cols; c++) {
            vcRegion* child = *cellAt(t, r, c);
            if (child == nullptr || vcRegionDestroyed(child)) continue;
            vgRect outer;
            vcRegionOuterArea(child, &outer);
            if (vgXYInRect(x, y, &outer)) {
                *row = r;
                *col = c;
                return 1;
            }
        }
    }
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

static void tableClose(vcTable* t) {
    if (t->group != nullptr) vcTable_GroupDissolve(t->group);
    for (int r = 0; r < t->rows; r++) {
        for (int c = 0; c < t->cols; c++) {
            vcRegion* child = *cellAt(t, r, c);
            *cellAt(t, r, c) = nullptr;
            if (child != nullptr) vcRegionFree(child);
        }
    }
    qxMemFree(t->rowLines);
    qxMemFree(t->colLines);
    vcArrayDestroy(t->cells, qxDummyProcAs<vcArrayFreeProc>());
    if (t->scroll != nullptr) qxMemFree(t->scroll);
    vscmTypespecDestroy(t, vcTableVT);
    qxMemFlFree(t, sizeof(vcTable));
}

static void tableRequestSize(vcTable* t, vcRegion*, vcBrastile*) {
    if (!(t->flagsA & vcTableSizesStale)) markStale(t);
    if (!(t->flagsA & vcTableRequestPending)) {
        t->flagsA |= vcTableRequestPending;
        vcRegionRequestSize(t->region);
    }
}

static void storeErase(void* r, qxWord v) {
    auto* t = static_cast<vcTable*>(r);
    t->flagsA = uint8_t(v ? t->flagsA | vcTableErase : t->flagsA & ~vcTableErase);
}
static void storeRequireHeight(void* r, qxWord v) {
    auto* t = static_cast<vcTable*>(r);
    t->flagsA = uint8_t(v ? t->flagsA | vcTableRequireHeight : t->flagsA & ~vcTableRequireHeight);
}
static void storeRequireWidth(void* r, qxWord v) {
    auto* t = static_cast<vcTable*>(r);
    t->flagsB = uint8_t(v ? t->flagsB | vcTableRequireWidth : t->flagsB & ~vcTableRequireWidth);
}
static const vcWidgetField tableFields[] = {
    {"erase", storeErase},
    {"require_height", storeRequireHeight},
    {"require_width", storeRequireWidth},
};

static void tableReset(vcTable* t, vcRegion* region) {
    vcWidgetReset(region, t, tableFields);
}

/*
 * ----------------------------------------------------------------------
 * Script interface
 * ----------------------------------------------------------------------
 */

static vcRegion* scriptCreate(const char* name, long rows, long cols) {
    auto clamp = [](long v) { return v > INT32_MAX ? INT32_MAX : v < 1 ? 1 : int(v); };
    return vcRegionCopy(vcTableCreate(name, clamp(rows), clamp(cols)));
}

static vscmSexp scriptGet(vcRegion* region, long row, long col) {
    vcRegion* child = vcTableGet(region, row, col);
    if (child == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(child);
    return vscmTypespecConsCopy(vcRegionVT, &word);
}

static void scriptCol(vcRegion* region, long index, int kind, long min, long ideal, long max,
                      int align) {
    vcTableCol(region, index, kind, int(min), int(ideal), int(max), align);
}

static void scriptRow(vcRegion* region, long index, int kind, long min, long ideal, long max,
                      int align) {
    vcTableRow(region, index, kind, int(min), int(ideal), int(max), align);
}

// Stores two integers into two script variables.
static void storePair(vscmSexp a, vscmSexp b, int x, int y) {
    vscmGcGuard g1(&a), g2(&b);
    qxWord wx = qxWord(x), wy = qxWord(y);
    vscmSetValue(a, vscmTypespecCons(qxIntVT, &wx));
    vscmSetValue(b, vscmTypespecCons(qxIntVT, &wy));
}

static void scriptDimensions(vcRegion* region, vscmSexp rowsVar, vscmSexp colsVar) {
    int rows, cols;
    vcTableDimensions(region, &rows, &cols);
    storePair(rowsVar, colsVar, rows, cols);
}

static void scriptDxDy(vcRegion* region, vscmSexp dxVar, vscmSexp dyVar) {
    int dx, dy;
    vcTableDxDy(region, &dx, &dy);
    storePair(dxVar, dyVar, dx, dy);
}

// "Scroll": the viewport with the caller's reference.
static vcRegion* scriptScroll(const char* name, vcRegion* inner, vcRegion* table,
                              unsigned long minRows, unsigned long idealRows,
                              unsigned long maxRows) {
    return vcRegionCopy(vcTableScroll(name, inner, table, int(minRows), int(idealRows),
                                      int(maxRows)));
}

static void scriptScrollDefaultHeight(vcRegion* table, unsigned long height) {
    vcTableScrollDefaultHeight(table, int(height));
}

/*
 * scriptAlignColumns --
 *     vcTableAlignColumns of a list of table regions; the array is freed
 *     also when an element is no table (the failure passes on).
 */
static void scriptAlignColumns(vscmSexp list) {
    vscmGcGuard guard(&list);
    int n = 0;
    for (vscmSexp p = list; vscmIsPair(p); p = vscmCdr(p)) n++;
    auto** regions =
        static_cast<vcRegion**>(qxMemMalloc(sizeof(vcRegion*) * size_t(n + 1), "vcTableAlign"));
    int held = 0;
    qxExTry(qxExAll, [&] {
        for (vscmSexp p = list; vscmIsPair(p); p = vscmCdr(p)) {
            vscmSexp x = vscmCar(p);
            qxWord word = 0;
            if (!vscmIsTypespec(x) || vscmGetTypespec(x, &word) != vcRegionVT) {
                vscmSexpToTypespec(vcRegionVT, x);
                word = qxTypeReturnDataV;
            }
            regions[held++] = vcRegionCopy(reinterpret_cast<vcRegion*>(word));
        }
        vcTableAlignColumns(regions, n);
    }, [&] {
        for (int i = 0; i < held; i++) vcRegionFree(regions[i]);
        qxMemFree(regions);
        qxExThrow(qxExTagV, qxExErrV);
    });
    for (int i = 0; i < held; i++) vcRegionFree(regions[i]);
    qxMemFree(regions);
}

static const vscmCallbackRec tableRows[] = {
    {vcScriptFn<tableClose>, "_Close", qxVoidVT, 1, {vcTableVT}},
    {vcScriptFn<vcTable_Size>, "_Size", qxVoidVT, 4, {vcTableVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<vcTable_Reframe>, "_Reframe", qxVoidVT, 2, {vcTableVT, vcEventVT}},
    {vcScriptFn<vcTable_Refresh>, "_Refresh", qxVoidVT, 2, {vcTableVT, vcEventVT}},
    {vcScriptFn<tableReset>, "_Reset", qxVoidVT, 2, {vcTableVT, vcRegionVT}},
    {vcScriptFn<tableRequestSize>, "_RequestSize", qxVoidVT, 3,
     {vcTableVT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<scriptCreate>, "Create", vcRegionVT, 3, {qxStringVT, qxIntVT, qxIntVT}},
    {vcScriptFn<vcTableAdd>, "Add", qxVoidVT, 2, {vcRegionVT, vcRegionVT}},
    {vcScriptFn<vcTableSet>, "Set", qxVoidVT, 4, {vcRegionVT, qxIntVT, qxIntVT, vcRegionVT}},
    {vcScriptFn<vcTableInsertRows>, "InsertRows", qxVoidVT, 3, {vcRegionVT, qxIntVT, qxIntVT}},
    {vcScriptFn<vcTableDeleteRows>, "DeleteRows", qxVoidVT, 3, {vcRegionVT, qxIntVT, qxIntVT}},
    {vcScriptFn<scriptGet>, "Get", vscmVT, 3, {vcRegionVT, qxIntVT, qxIntVT}},
    {vcScriptFn<scriptCol>, "Col", qxVoidVT, 7,
     {vcRegionVT, qxIntVT, BorderVT, qxIntVT, qxIntVT, qxIntVT, vgAlignVT}},
    {vcScriptFn<scriptRow>, "Row", qxVoidVT, 7,
     {vcRegionVT, qxIntVT, BorderVT, qxIntVT, qxIntVT, qxIntVT, vgAlignVT}},
    {vcScriptFn<scriptDxDy>, "DxDy", qxVoidVT, 3, {vcRegionVT, vscmVT, vscmVT}},
    {vcScriptFn<scriptScroll>, "Scroll", vcRegionVT, 6,
     {qxStringVT, vcRegionVT, vcRegionVT, qxUnsignedIntVT, qxUnsignedIntVT, qxUnsignedIntVT}},
    {vcScriptFn<scriptScrollDefaultHeight>, "ScrollDefaultHeight", qxVoidVT, 2,
     {vcRegionVT, qxUnsignedIntVT}},
    {vcScriptFn<scriptDimensions>, "Dimensions", qxVoidVT, 3, {vcRegionVT, vscmVT, vscmVT}},
    {vcScriptFn<scriptAlignColumns>, "AlignColumns", qxVoidVT, 1, {vscmVT}},
};

static const vcWidgetType tableTypes[] = {{vcTableVT, 1}, {BorderVT, 0}};

static vgSize* spacingV;

/*
 * vcTableInit --
 *     Creates the facility "vcTable" (it keeps its default script file),
 *     its script functions, its types and its preferences; the default of
 *     "spacing" is freed at exit.
 */
void vcTableInit() {
    if (spacingV == nullptr) spacingV = vgSizeCreate(3, 3, 1, 1, 101, 101);
    qxOnExitAdd2([] {
        vgSizeFree(spacingV);
        spacingV = nullptr;
    });
    const qxPrefRow prefs[] = {
        {"spacing", vgSizeT, reinterpret_cast<qxWord>(spacingV), VCORE_HELP_2131},
        {"erase", qxTrueFalseVT, 1, VCORE_HELP_2132},
        {"require_width", qxTrueFalseVT, 0, VCORE_HELP_2133},
        {"require_height", qxTrueFalseVT, 0, VCORE_HELP_2134},
    };
    const vcWidgetModule module = {"vcTable", vcTableVT, &vcTableFacV, 1, nullptr, nullptr,
                                   tableRows, tableTypes, prefs};
    vcWidgetInit(&module);
}
