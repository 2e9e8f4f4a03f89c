// vcPicklist.cc -- pick lists: the record and its cells, creation, cell
// editing, the pick and highlight logic, the notifications, row insertion
// and deletion, and the script package "vcPicklist".

#include "vcPicklist.h"

#include "vcArray.h"
#include "vcBind.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgDFont.h"
#include "vgRect.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"

#include <cstring>

static const qxTypePtrOps listOps = VC_WIDGET_PRINT(vcPicklist, region);
constinit qxTypespec vcPicklistTS = {"vcPicklistVT", &qxPointerNoAllocTB, &listOps, 1};

vcFacility* vcPicklistFacV;

// The key bindings given to lists that have activate notifiers.
static vcBind* returnBindingsV;

/*
 * ----------------------------------------------------------------------
 * Cells and their value words
 * ----------------------------------------------------------------------
 */

static vscmSexp* rootOf(qxWord* word) {
    return reinterpret_cast<vscmSexp*>(word);
}

// The move hook of the cell array: a script value's registration follows
// its word.  The old address is only told, never read.
static void cellMoved(qxWord, void* from, void* to) {
    vcPicklistCell* moved = static_cast<vcPicklistCell*>(to);
    if (moved->ts != vscmVT) return;
    vscmGcUnsave(rootOf(&static_cast<vcPicklistCell*>(from)->value));
    vscmGcSave(rootOf(&moved->value));
}

// Stores a value in an emptied cell by the rules of its typespec.
static void valueStore(vcPicklistCell* cell, qxTypespec* ts, qxWord value) {
    cell->ts = ts;
    if (ts == vscmVT) {
        cell->value = value;
        vscmGcSave(rootOf(&cell->value));
    } else if (ts != nullptr && ts->base != nullptr && ts->base->kind == qxTypeKindOwned &&
               ts->base->copyValue != nullptr && value != 0) {
        cell->value = ts->base->copyValue(value, ts->params);
    } else {
        cell->value = value;
    }
}

// Empties a cell: value, typespec and label; the picked word stays.
static void cellEmpty(vcPicklistCell* cell) {
    qxTypespec* ts = cell->ts;
    if (ts == vscmVT) {
        vscmGcUnsave(rootOf(&cell->value));
    } else if (ts != nullptr && ts->base != nullptr && ts->base->kind == qxTypeKindOwned &&
               ts->base->freeValue != nullptr && cell->value != 0) {
        ts->base->freeValue(cell->value, ts->params);
    }
    cell->value = 0;
    cell->ts = nullptr;
    if (cell->label != nullptr) qxStrFree(cell->label);
    cell->label = nullptr;
    cell->width = -1;
}

vcPicklistCell* vcPicklist_Cell(vcPicklist* list, int row, int column) {
    return static_cast<vcPicklistCell*>(vcArrayGet(list->cells, row, column));
}

// Throws 1080 for a cell position that no list this large may hold (in
// table mode, none that its table may hold either).
static void checkSize(vcPicklist* list, int64_t row, int64_t column) {
    int64_t rows = row + 1 > list->rows ? row + 1 : list->rows;
    int64_t columns = column + 1 > list->columns ? column + 1 : list->columns;
    int64_t lines = (list->flags & vcPicklistTextMode) ? VC_PICKLIST_MAX_CELLS : VC_PICKLIST_MAX_LINES;
    if (row < 0 || column < 0 || rows * columns > VC_PICKLIST_MAX_CELLS || rows > lines ||
        columns > lines) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_CELL_RANGE, int(row),
                       int(column), list->rows - 1, list->columns - 1);
    }
}

// Grows the rows in use and the columns to hold (row, column); the cell
// array grows by doubling, so that n adds cost O(n) in all.
static void growTo(vcPicklist* list, int row, int column) {
    if (row < list->rows && column < list->columns) return;
    checkSize(list, row, column);
    int rows = row + 1 > list->rows ? row + 1 : list->rows;
    int columns = column + 1 > list->columns ? column + 1 : list->columns;
    if (rows > list->capacity || columns > list->cells->columns) {
        int64_t capacity = list->capacity;
        while (capacity < rows) capacity = capacity > 0 ? capacity * 2 : 4;
        int64_t limit = VC_PICKLIST_MAX_CELLS / (columns > 0 ? columns : 1);
        if (capacity > limit) capacity = limit > rows ? limit : rows;
        vcArrayGet(list->cells, int(capacity) - 1, columns - 1);
        list->capacity = int(capacity);
    }
    list->rows = rows;
    list->columns = columns;
    vcPicklist_Gaps(list);
    if (!(list->flags & vcPicklistTextMode)) vcPicklist_TableFormat(list, row, column);
}

/*
 * vcPicklist_Gaps --
 *     Recomputes the column and row gaps from the flags.
 */
void vcPicklist_Gaps(vcPicklist* list) {
    int willScroll = list->flags & vcPicklistWillScroll;
    int exclusive = list->flags & vcPicklistExclusive;
    list->columnGap = (willScroll || !exclusive) ? 11 : 0;
    if (willScroll) {
        int motif = vcBrastileV != nullptr && vcBrastileV->ui == vcUiMotif;
        list->rowGap = (motif && (list->flags & vcPicklistTextMode)) ? 4 : 2;
    } else {
        list->rowGap = exclusive ? 0 : 6;
    }
}

/*
 * vcPicklist_Changed --
 *     Labels, rows or columns changed.  Text mode: the column widths are
 *     dropped and, once the size has been asked, a new size is requested
 *     (once until the next _Size) and a laid-out region queued for
 *     refresh.  Table mode: a laid-out region is queued.
 */
void vcPicklist_Changed(vcPicklist* list) {
    if (!(list->flags & vcPicklistTextMode)) {
        // The table is laid out again over the list's area when its turn
        // in the refresh queue reframes the list.
        if (!vcRegionDestroyed(list->region) && vcRegionHasBeenReframed(list->region)) {
            vcRegionQueueForRefresh(list->region);
        }
        return;
    }
    if (list->displayA != 0) {
        qxMemFree(reinterpret_cast<void*>(list->displayA));
        list->displayA = 0;
    }
    if (list->sizeAsked && !vcRegionDestroyed(list->region)) {
        // One request until the next _Size: n adds cost one layout.
        if (list->sizeAsked == 1) vcRegionRequestSize(list->region);
        list->sizeAsked = 2;
        if (vcRegionHasBeenReframed(list->region)) vcRegionQueueForRefresh(list->region);
    }
}

/*
 * ----------------------------------------------------------------------
 * The record
 * ----------------------------------------------------------------------
 */

/*
 * vcPicklist_Of --
 *     The list of a region: its own data, else the first pick list among
 *     its descendants.
 * Results:
 *     The list; message 1341 when the region holds none.
 */
vcPicklist* vcPicklist_Of(vcRegion* region) {
    return vcWidgetData<vcPicklist>(region, vcPicklistVT);
}

/*
 * vcPicklist_Release --
 *     Drops one reference; the last empties every cell and frees the
 *     record with its notifier lists and column widths.
 */
void vcPicklist_Release(vcPicklist* list) {
    if (--list->refCount > 0) return;
    if (list->cells != nullptr) {
        for (int r = 0; r < list->cells->rows; r++) {
            for (int c = 0; c < list->cells->columns; c++) cellEmpty(vcPicklist_Cell(list, r, c));
        }
    }
    vscmTypespecDestroy(list, vcPicklistVT);
    if (list->cells != nullptr) vcArrayDestroy(list->cells, nullptr);
    if (list->pickNotifiers != nullptr) vcNotifyDestroy(list->pickNotifiers);
    if (list->activateNotifiers != nullptr) vcNotifyDestroy(list->activateNotifiers);
    if (list->highlightNotifiers != nullptr) vcNotifyDestroy(list->highlightNotifiers);
    if ((list->flags & vcPicklistTextMode) && list->displayA != 0) {
        qxMemFree(reinterpret_cast<void*>(list->displayA));
    } else if (!(list->flags & vcPicklistTextMode)) {
        vcRegionFree(reinterpret_cast<vcRegion*>(list->displayA));
        vcRegionFree(reinterpret_cast<vcRegion*>(list->displayB));
    }
    qxMemFree(list);
}

namespace {

// Holds a reference on a list for a scope.  (Private to this file: a
// record of the same name elsewhere must not share its members.)
struct listHold {
    vcPicklist* list;
    explicit listHold(vcPicklist* l) : list(l) { list->refCount++; }
    ~listHold() { vcPicklist_Release(list); }
    listHold(const listHold&) = delete;
    listHold& operator=(const listHold&) = delete;
};

}  // namespace

static void cellsMake(vcPicklist* list, int rows, int columns) {
    list->cells = vcArrayCreate(rows, columns, sizeof(vcPicklistCell));
    list->capacity = rows;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) vcPicklist_Cell(list, r, c)->width = -1;
    }
    vcArrayMoveNotify(list->cells, cellMoved, 0);
    list->rows = rows;
    list->columns = columns;
    vcPicklist_Gaps(list);
}

static void setFromPair(vcPicklist* list, vscmSexp pair, int row, int column);

// The number of items of a row element of a creation list.
static int rowLength(vscmSexp element) {
    if (!vscmIsPair(element) || !vscmIsPair(vscmCar(element))) return 0;
    return vscmIlength(element);
}

/*
 * listCreate --
 *     "_Create": the record from the region's preferences, empty or filled
 *     from a script list of rows.
 * Results:
 *     The new list.
 */
static vcPicklist* listCreate(vscmSexp value,        // nil, or the list of rows
                              vcRegion* region)      // the new region
{
    vscmGcGuard guard(&value);
    vcPicklist* list = static_cast<vcPicklist*>(qxMemMalloc(sizeof(vcPicklist), "vcPicklist"));
    *list = vcPicklist{};
    list->region = region;
    list->refCount = 1;
    if (vcRegionPrefGet(region, "exclusive", nullptr)) list->flags |= vcPicklistExclusive;
    list->align = int(vcRegionPrefGet(region, "align", nullptr));
    if (vcRegionPrefGet(region, "range", nullptr)) list->flags |= vcPicklistRange;
    if (vcRegionPrefGet(region, "enhanced_notify", nullptr)) list->flags |= vcPicklistEnhancedNotify;
    if (vcRegionPrefGet(region, "will_scroll", nullptr)) list->flags |= vcPicklistWillScroll;
    list->flags |= vcPicklistTextMode;
    list->highlightRow = list->highlightColumn = -1;
    list->currentRow = list->currentColumn = -1;
    vcRegionFont(region, int(vcRegionPrefGet(region, "font", nullptr)));
    qxExTry(qxExAll, [&] {
        if (value == nullptr) {
            int64_t rows = int64_t(vcRegionPrefGet(region, "rows", nullptr));
            int64_t columns = int64_t(vcRegionPrefGet(region, "columns", nullptr));
            list->rows = list->columns = 0;
            checkSize(list, rows - 1, columns - 1);
            cellsMake(list, int(rows), int(columns));
            list->rows = 0;
        } else {
            int64_t rows = vscmIlength(value);
            int64_t columns = 1;
            for (vscmSexp e = value; vscmIsPair(e); e = vscmCdr(e)) {
                int n = rowLength(vscmCar(e));
                if (n > columns) columns = n;
            }
            list->rows = list->columns = 0;
            checkSize(list, rows - 1, columns - 1);
            cellsMake(list, int(rows), int(columns));
            int r = 0;
            for (vscmSexp e = value; vscmIsPair(e); e = vscmCdr(e), r++) {
                vscmSexp element = vscmCar(e);
                if (rowLength(element) > 0) {
                    int c = 0;
                    for (vscmSexp item = element; vscmIsPair(item) && c < list->columns;
                         item = vscmCdr(item), c++) {
                        setFromPair(list, vscmCar(item), r, c);
                    }
                } else {
                    setFromPair(list, element, r, 0);
                }
            }
            list->fillRow = list->rows;
            list->fillColumn = 0;
        }
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        list->refCount = 1;
        vcPicklist_Release(list);
        qxExThrow(tag, error);
    });
    vcRegionPrefClear(region);
    return list;
}

// "_Close": the list is closed and loses the region's reference.
static void listClose(vcPicklist* list) {
    list->flags |= vcPicklistClosed;
    vcPicklist_Release(list);
}

/*
 * ----------------------------------------------------------------------
 * Setting cells
 * ----------------------------------------------------------------------
 */

// Sets cell (row, column) of a list.  A cell region is shown only by a
// list in table mode, which the first cell without a label changes to;
// there every cell shows a new display in a border of the table.
static void cellSet(vcPicklist* list, const char* label, vcRegion* cellRegion, qxTypespec* ts,
                    qxWord* value, int row, int column) {
    if (label == nullptr && cellRegion != nullptr && vcRegion_IsUnder(list->region, cellRegion)) {
        // A cell region holding the list would hold itself.
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_ROOT,
                       vcRegionName(cellRegion));
    }
    checkSize(list, row, column);
    if (label == nullptr && (list->flags & vcPicklistTextMode)) {
        vcPicklist_TableMode(list);
        checkSize(list, row, column);
    }
    int table = !(list->flags & vcPicklistTextMode);
    if (table) vcPicklist_CellDisplay(list, label, cellRegion, row, column);
    growTo(list, row, column);
    vcPicklistCell* cell = vcPicklist_Cell(list, row, column);
    if (cell->ts != nullptr || cell->label != nullptr) cellEmpty(cell);
    cell->picked = 0;
    cell->width = -1;
    cell->label = label != nullptr ? qxStrCpy(label) : nullptr;
    valueStore(cell, ts, value != nullptr ? *value : 0);
    if (table && row == list->highlightRow && column == list->highlightColumn) {
        // The new display is drawn highlighted as the old one was.
        if (!(list->flags & vcPicklistExclusive) && (list->flags & vcPicklistRange)) {
            if (list->flags & vcPicklistRangeHighlighted) vcPicklist_DrawHighlight(list, row, column, 1);
        } else {
            list->highlightRow = list->highlightColumn = -1;
            vcPicklist_MoveHighlight(list, row, column);
        }
    }
    vcPicklist_Changed(list);
}

// Advances the fill position past one added cell.
static void fillAdvance(vcPicklist* list) {
    if (++list->fillColumn >= list->columns) {
        list->fillColumn = 0;
        list->fillRow++;
    }
}

void vcPicklistSet(vcRegion* region, const char* label, vcRegion* cellRegion, qxTypespec* ts,
                   qxWord* value, int row, int column) {
    cellSet(vcPicklist_Of(region), label, cellRegion, ts, value, row, column);
}

void vcPicklistAdd(vcRegion* region, const char* label, vcRegion* cellRegion, qxTypespec* ts,
                   qxWord* value) {
    vcPicklist* list = vcPicklist_Of(region);
    cellSet(list, label, cellRegion, ts, value, list->fillRow, list->fillColumn);
    fillAdvance(list);
}

/*
 * setFromPair --
 *     Sets a cell from a script pair (item . value): a string item is the
 *     label, a region item the cell's region, any other item a procedure
 *     of no arguments that makes the region.
 * Side effects:
 *     1346 when the procedure fails, 1347 when it answers no region; a
 *     null pair sets nothing.
 */
static void setFromPair(vcPicklist* list, vscmSexp pair, int row, int column) {
    if (pair == nullptr) return;
    vscmGcGuard guard(&pair);
    vscmSexp item = vscmIsPair(pair) ? vscmCar(pair) : pair;
    vscmSexp value = vscmIsPair(pair) ? vscmCdr(pair) : nullptr;
    qxWord datum = 0;
    const char* label = nullptr;
    vcRegion* cellRegion = nullptr;
    if (vscmIsTypespec(item) && vscmGetTypebase(item, &datum) == &qxStringTB) {
        label = reinterpret_cast<const char*>(datum);
    } else if (vscmIsTsType(item, vcRegionVT)) {
        vscmGetTypespec(item, &datum);
        cellRegion = reinterpret_cast<vcRegion*>(datum);
    } else {
        int made = 0;
        qxExTry(qxExAll, [&] { made = vscmFuncall(item, nullptr, vscmVT, 0, nullptr, nullptr); },
                [&] {
                    qxExDispose();
                    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_ITEM_FAILED,
                                   vcRegionName(list->region), row, column);
                });
        vscmSexp answer = made ? reinterpret_cast<vscmSexp>(qxTypeReturnDataV) : nullptr;
        if (!vscmIsTsType(answer, vcRegionVT) || vscmGetTypespec(answer, &datum) == nullptr ||
            datum == 0) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_ITEM_NO_REGION,
                           vscmSexpToString(item));
        }
        qxTypeReturnDataV = datum;
        cellRegion = reinterpret_cast<vcRegion*>(qxTypeReturnDataV);
    }
    qxWord word = reinterpret_cast<qxWord>(value);
    // The label is the item's own text: copied by cellSet before anything
    // can collect the item.
    cellSet(list, label, cellRegion, vscmVT, &word, row, column);
}

/*
 * vcPicklistClear --
 *     Grows the list to hold (row, column) and empties that cell; the
 *     display and the picked word are left alone.
 */
void vcPicklistClear(vcRegion* region, int row, int column) {
    vcPicklist* list = vcPicklist_Of(region);
    growTo(list, row, column);
    cellEmpty(vcPicklist_Cell(list, row, column));
}

/*
 * vcPicklist_Check --
 *     1080 for a cell at or beyond the rows or columns; -1 -1 passes.
 */
void vcPicklist_Check(vcPicklist* list, int row, int column) {
    if (row == -1 && column == -1) return;
    if (row < 0 || column < 0 || row >= list->rows || column >= list->columns) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_CELL_RANGE, row, column,
                       list->rows - 1, list->columns - 1);
    }
}

/*
 * vcPicklistGet --
 *     A cell's label, typespec and value word.
 * Side effects:
 *     1080 outside the list, 1072 for an empty cell, 1071 for a cell
 *     without a label.
 */
void vcPicklistGet(vcRegion* region, int row, int column, const char** label, qxTypespec** ts,
                   qxWord* value) {
    vcPicklist* list = vcPicklist_Of(region);
    if (row < 0 || column < 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_CELL_RANGE, row, column,
                       list->rows - 1, list->columns - 1);
    }
    vcPicklist_Check(list, row, column);
    vcPicklistCell* cell = vcPicklist_Cell(list, row, column);
    if (cell->ts == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_CELL_EMPTY, row, column,
                       vcRegionName(region));
    }
    if (cell->label == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_CELL_NO_LABEL, row, column,
                       vcRegionName(region));
    }
    if (label != nullptr) *label = cell->label;
    if (ts != nullptr) *ts = cell->ts;
    if (value != nullptr) *value = cell->value;
}

/*
 * ----------------------------------------------------------------------
 * Notifiers
 * ----------------------------------------------------------------------
 */

static vcNotify* made(vcNotify** list) {
    if (*list == nullptr) *list = vcNotifyCreate();
    return *list;
}

void vcPicklistNotify(vcRegion* region, vcNotifyProc fn, qxWord data) {
    vcNotifyAdd(made(&vcPicklist_Of(region)->pickNotifiers), fn, data);
}

void vcPicklistNotifyKestrel(vcRegion* region, vscmSexp proc) {
    vcNotifyAddKestrel(made(&vcPicklist_Of(region)->pickNotifiers), proc);
}

void vcPicklistHighlightNotify(vcRegion* region, vcNotifyProc fn, qxWord data) {
    vcNotifyAdd(made(&vcPicklist_Of(region)->highlightNotifiers), fn, data);
}

void vcPicklistHighlightNotifyKestrel(vcRegion* region, vscmSexp proc) {
    vcNotifyAddKestrel(made(&vcPicklist_Of(region)->highlightNotifiers), proc);
}

// The activate list; making it gives the region the bindings with Return.
static vcNotify* activateList(vcRegion* region) {
    vcPicklist* list = vcPicklist_Of(region);
    if (list->activateNotifiers == nullptr) {
        list->activateNotifiers = vcNotifyCreate();
        if (returnBindingsV != nullptr) vcRegionSetBindings(list->region, returnBindingsV);
    }
    return list->activateNotifiers;
}

void vcPicklistActivateNotify(vcRegion* region, vcNotifyProc fn, qxWord data) {
    vcNotifyAdd(activateList(region), fn, data);
}

void vcPicklistActivateNotifyKestrel(vcRegion* region, vscmSexp proc) {
    vcNotifyAddKestrel(activateList(region), proc);
}

// Calls the pick notifiers for a cell with its new state; an empty cell
// is never notified.
static void notifyPick(vcPicklist* list, int row, int column, int state) {
    vcPicklistCell* cell = vcPicklist_Cell(list, row, column);
    if (list->pickNotifiers == nullptr || cell->ts == nullptr) return;
    qxWord value = cell->value, on = qxWord(state), index = qxWord(row * list->columns + column);
    if (list->flags & vcPicklistEnhancedNotify) {
        vcNotifyCall3(list->pickNotifiers, cell->ts, &value, qxOnOffVT, &on, qxIntVT, &index);
    } else {
        vcNotifyCall2(list->pickNotifiers, cell->ts, &value, qxOnOffVT, &on);
    }
}

/*
 * ----------------------------------------------------------------------
 * Highlight and picks
 * ----------------------------------------------------------------------
 */

static void drawRect(vcPicklist* list, int r0, int c0, int r1, int c1, int highlight,
                     int (*skip)(int, int, const int*), const int* other) {
    int rs = r0 <= r1 ? 1 : -1, cs = c0 <= c1 ? 1 : -1;
    for (int r = r0;; r += rs) {
        for (int c = c0;; c += cs) {
            if (skip == nullptr || !skip(r, c, other)) vcPicklist_DrawHighlight(list, r, c, highlight);
            if (c == c1) break;
        }
        if (r == r1) break;
    }
}

// Whether (r, c) lies in the rectangle {r0, c0, r1, c1}.
static int inRect(int r, int c, const int* rect) {
    int rlo = rect[0] < rect[2] ? rect[0] : rect[2], rhi = rect[0] < rect[2] ? rect[2] : rect[0];
    int clo = rect[1] < rect[3] ? rect[1] : rect[3], chi = rect[1] < rect[3] ? rect[3] : rect[1];
    return r >= rlo && r <= rhi && c >= clo && c <= chi;
}

static int strictlyBetween(int a, int lo, int hi) {
    return (lo < a && a < hi) || (hi < a && a < lo);
}

// Extends the range of a range list to (row, column).
static void rangeExtend(vcPicklist* list, int row, int column) {
    list->flags |= vcPicklistRangeHighlighted;
    if (list->currentRow == -1) {
        list->currentRow = list->highlightRow = row;
        list->currentColumn = list->highlightColumn = column;
        if (row != -1) vcPicklist_DrawHighlight(list, row, column, 1);
        return;
    }
    if (row == -1) {
        list->flags &= uint8_t(~vcPicklistRangeHighlighted);
        return;
    }
    int ar = list->currentRow, ac = list->currentColumn;
    if (list->highlightRow == -1) {
        list->highlightRow = ar;
        list->highlightColumn = ac;
    }
    if (strictlyBetween(ar, list->highlightRow, row) ||
        strictlyBetween(ac, list->highlightColumn, column)) {
        rangeExtend(list, ar, ac);
    }
    int oldRect[4] = {ar, ac, list->highlightRow, list->highlightColumn};
    int newRect[4] = {ar, ac, row, column};
    drawRect(list, ar, ac, oldRect[2], oldRect[3], 0, inRect, newRect);
    drawRect(list, ar, ac, row, column, 1, inRect, oldRect);
    list->highlightRow = row;
    list->highlightColumn = column;
}

// Applies the range of a range list: toggles its cells or draws them plain.
static void rangeApply(vcPicklist* list) {
    int ar = list->currentRow, ac = list->currentColumn;
    int hr = list->highlightRow, hc = list->highlightColumn;
    if (ar == -1 || hr == -1) {
        list->currentRow = list->currentColumn = list->highlightRow = list->highlightColumn = -1;
        return;
    }
    int rs = ar <= hr ? 1 : -1, cs = ac <= hc ? 1 : -1;
    int toggle = list->flags & vcPicklistRangeHighlighted;
    // The rectangle is read before notifiers run: one of them may change it.
    list->currentRow = list->currentColumn = list->highlightRow = list->highlightColumn = -1;
    for (int r = ar;; r += rs) {
        for (int c = ac;; c += cs) {
            if (r < list->rows && c < list->columns) {
                vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
                if (toggle) {
                    cell->picked = 1 - cell->picked;
                    notifyPick(list, r, c, cell->picked);
                } else {
                    vcPicklist_DrawHighlight(list, r, c, 0);
                }
            }
            if (c == hc) break;
        }
        if (r == hr) break;
    }
}

/*
 * vcPicklist_MoveHighlight --
 *     Moves the highlight to (row, column), or drops it with -1 -1.
 * Side effects:
 *     1080 outside the list.  A range list extends its range instead.
 */
void vcPicklist_MoveHighlight(vcPicklist* list, int row, int column) {
    vcPicklist_Check(list, row, column);
    if (row == list->highlightRow && column == list->highlightColumn) return;
    if (!(list->flags & vcPicklistExclusive) && (list->flags & vcPicklistRange)) {
        rangeExtend(list, row, column);
        return;
    }
    if (list->highlightRow != -1) {
        int r = list->highlightRow, c = list->highlightColumn;
        list->highlightRow = list->highlightColumn = -1;
        vcPicklist_DrawHighlight(list, r, c, 0);
    }
    list->highlightRow = row;
    list->highlightColumn = column;
    if (row != -1) vcPicklist_DrawHighlight(list, row, column, 1);
}

/*
 * vcPicklist_Pick --
 *     Picks cell (row, column), the highlight being on it already.
 * Side effects:
 *     Calls the pick notifiers; moves the focus cursor; brings the cell
 *     into view.  Holds a reference while it runs, so a notifier may
 *     close the list; a notifier's error ends the pick and passes on.
 */
void vcPicklist_Pick(vcPicklist* list, int row, int column) {
    listHold hold(list);
    int exclusive = list->flags & vcPicklistExclusive;
    if (exclusive && !(row == list->currentRow && column == list->currentColumn)) {
        if (list->currentRow != -1) {
            int r = list->currentRow, c = list->currentColumn;
            vcPicklist_Cell(list, r, c)->picked = 0;
            notifyPick(list, r, c, 0);
            vcPicklist_FocusCursor(list, 0, 1);
        }
        list->currentRow = row;
        list->currentColumn = column;
        vcPicklist_FocusCursor(list, 1, 1);
    }
    if (!exclusive && !(list->cursorRow == row && list->cursorColumn == column)) {
        vcPicklist_FocusCursor(list, 0, 1);
        list->cursorRow = row;
        list->cursorColumn = column;
        vcPicklist_FocusCursor(list, 1, 1);
    }
    if (row != -1 && row < list->rows && column < list->columns) {
        vcPicklistCell* cell = vcPicklist_Cell(list, row, column);
        if (exclusive) {
            cell->picked = 1;
            notifyPick(list, row, column, 1);
        } else if (list->flags & vcPicklistRange) {
            rangeApply(list);
        } else {
            cell->picked = 1 - cell->picked;
            list->highlightRow = list->highlightColumn = -1;
            notifyPick(list, row, column, cell->picked);
        }
    }
    if (!(list->flags & vcPicklistClosed) && row != -1 && column != -1) {
        vcPicklist_BringIntoView(list, row, column);
    }
}

// The target of an index: -1 -1, or the cell it names (wrapping round).
static void indexTarget(vcPicklist* list, int index, int* row, int* column) {
    if (index < 0 || list->columns == 0 || list->rows == 0) {
        *row = *column = -1;
        return;
    }
    *row = (index / list->columns) % list->rows;
    *column = index % list->columns;
}

/*
 * vcPicklistSetPick --
 *     Picks by index: a negative index unpicks an exclusive list's
 *     current cell; an index past the end wraps round; an empty cell
 *     changes nothing.
 */
void vcPicklistSetPick(vcRegion* region, int index) {
    vcPicklist* list = vcPicklist_Of(region);
    int row, column;
    indexTarget(list, index, &row, &column);
    if (row != -1 && vcPicklist_Cell(list, row, column)->ts == nullptr) return;
    vcPicklist_MoveHighlight(list, row, column);
    vcPicklist_Pick(list, row, column);
}

/*
 * vcPicklistIsSet --
 *     The picked word of the cell of an index.
 */
int vcPicklistIsSet(vcRegion* region, int index) {
    vcPicklist* list = vcPicklist_Of(region);
    if (index < 0 || int64_t(index) >= int64_t(list->rows) * list->columns) {
        qxExThrow2(qxExFailed, VCORE_MSG_FILE, qxErrSevError,
                   "vcPicklistIsSet: pick out of range");
    }
    return vcPicklist_Cell(list, index / list->columns, index % list->columns)->picked;
}

void vcPicklistDimensions(vcRegion* region, int* rows, int* columns) {
    vcPicklist* list = vcPicklist_Of(region);
    if (rows != nullptr) *rows = list->rows;
    if (columns != nullptr) *columns = list->columns;
}

/*
 * vcPicklistSetByString --
 *     Picks the first cell, row-major, whose label equals the text.
 * Results:
 *     1 when one did, 0 (nothing changed) when no label matches.
 */
int vcPicklistSetByString(vcRegion* region, const char* text) {
    vcPicklist* list = vcPicklist_Of(region);
    for (int r = 0; r < list->rows; r++) {
        for (int c = 0; c < list->columns; c++) {
            vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
            if (cell->ts == nullptr || cell->label == nullptr || strcmp(cell->label, text) != 0) {
                continue;
            }
            if (!(r == list->highlightRow && c == list->highlightColumn)) {
                vcPicklist_MoveHighlight(list, r, c);
            }
            vcPicklist_Pick(list, r, c);
            return 1;
        }
    }
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Inserting and deleting rows
 * ----------------------------------------------------------------------
 */

// Empties the moved-from rows without freeing: their contents now live
// in other rows.
static void rowsForget(vcPicklist* list, int from, int count) {
    for (int r = from; r < from + count; r++) {
        for (int c = 0; c < list->columns; c++) {
            vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
            *cell = vcPicklistCell{};
            cell->width = -1;
        }
    }
}

/*
 * vcPicklistInsertRows --
 *     Opens count empty rows at row (at most at the end).
 * Side effects:
 *     The fill position goes to the first new row.  Highlight, current
 *     and cursor rows at or after the new rows move down with their
 *     cells.
 */
void vcPicklistInsertRows(vcRegion* region, int row, int count) {
    vcPicklist* list = vcPicklist_Of(region);
    if (count < 1) return;
    int at = row < list->rows ? row : list->rows;
    if (at < 0) at = 0;
    int old = list->rows;
    int columns = list->columns > 0 ? list->columns : 1;
    checkSize(list, int64_t(old) + count - 1, columns - 1);
    if (vcRegion* table = vcPicklist_Table(list)) vcTableInsertRows(table, at, count);
    growTo(list, old + count - 1, columns - 1);
    if (old > at) {
        vcArrayMove(list->cells, at, at + count, old - at);
        rowsForget(list, at, count < old - at ? count : old - at);
    }
    list->fillRow = at;
    list->fillColumn = 0;
    if (list->highlightRow >= at) list->highlightRow += count;
    if (list->currentRow >= at) list->currentRow += count;
    if (list->cursorRow >= at) list->cursorRow += count;
    vcPicklist_Changed(list);
}

// After rows were deleted above a highlight or current cell that kept its
// index: the pick mark of an exclusive list goes from the cell that moved
// away to the one now at the index, and table cells are drawn again from
// the state, quietly (the highlight notifiers hear of no new highlight).
static void keptIndexShow(vcPicklist* list, int row, int count, int highlightMoved,
                          int currentMoved) {
    if (currentMoved && (list->flags & vcPicklistExclusive)) {
        vcPicklist_Cell(list, list->currentRow - count, list->currentColumn)->picked = 0;
        vcPicklist_Cell(list, list->currentRow, list->currentColumn)->picked = 1;
    }
    if (vcPicklist_Table(list) == nullptr) return;
    int hr = list->highlightRow, hc = list->highlightColumn;
    int ranged = !(list->flags & vcPicklistExclusive) && (list->flags & vcPicklistRange);
    if (ranged && (list->flags & vcPicklistRangeHighlighted) && list->currentRow != -1 &&
        hr != -1) {
        // The drawn range moved up with its cells: every row from the
        // deleted ones on is drawn again.
        int rect[4] = {list->currentRow, list->currentColumn, hr, hc};
        for (int r = row; r < list->rows; r++) {
            for (int c = 0; c < list->columns; c++) {
                vcPicklist_ShowCell(list, r, c, inRect(r, c, rect));
            }
        }
        return;
    }
    if (highlightMoved) {
        vcPicklist_ShowCell(list, hr - count, hc, 0);
        vcPicklist_ShowCell(list, hr, hc, 1);
    }
    if (currentMoved && (list->flags & vcPicklistExclusive) &&
        !(list->currentRow == hr && list->currentColumn == hc)) {
        vcPicklist_ShowCell(list, list->currentRow - count, list->currentColumn, 0);
    }
}

/*
 * vcPicklistDeleteRows --
 *     Deletes count rows from row (cut to the rows in use).
 * Side effects:
 *     A highlight or current cell inside the deleted rows, or in the last
 *     count rows, is dropped (an exclusive list's current cell unpicked
 *     with its notification); any other keeps its index, so one below the
 *     deleted rows now names the cell that moved up into it.  The cursor
 *     goes.
 */
void vcPicklistDeleteRows(vcRegion* region, int row, int count) {
    vcPicklist* list = vcPicklist_Of(region);
    if (count < 1 || row < 0 || row >= list->rows) return;
    if (count > list->rows - row) count = list->rows - row;
    listHold hold(list);
    int end = row + count, kept = list->rows - count;
    auto dropped = [&](int r) { return r != -1 && ((r >= row && r < end) || r >= kept); };
    if (dropped(list->highlightRow)) {
        if (!(list->flags & vcPicklistExclusive) && (list->flags & vcPicklistRange)) {
            rangeExtend(list, -1, -1);
            list->highlightRow = list->highlightColumn = -1;
        } else {
            vcPicklist_MoveHighlight(list, -1, -1);
        }
    }
    if (dropped(list->currentRow)) {
        vcPicklist_Pick(list, -1, -1);
        list->currentRow = list->currentColumn = -1;
    }
    // A notifier of the unpick may have changed the list.
    if (count > list->rows - row) return;
    int highlightMoved = list->highlightRow >= end, currentMoved = list->currentRow >= end;
    for (int r = row; r < end; r++) {
        for (int c = 0; c < list->columns; c++) {
            vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
            cellEmpty(cell);
            cell->picked = 0;
        }
    }
    if (vcRegion* table = vcPicklist_Table(list)) vcTableDeleteRows(table, row, count);
    int after = list->rows - end;
    if (after > 0) {
        vcArrayMove(list->cells, end, row, after);
        rowsForget(list, list->rows - count, count);
    }
    list->rows -= count;
    list->fillRow = list->rows;
    list->fillColumn = 0;
    list->cursorRow = list->cursorColumn = -1;
    if (highlightMoved || currentMoved) keptIndexShow(list, row, count, highlightMoved, currentMoved);
    vcPicklist_Changed(list);
}

/*
 * ----------------------------------------------------------------------
 * Creation from native code
 * ----------------------------------------------------------------------
 */

/*
 * vcPicklistCreate --
 *     Makes a pick list region of rows by columns (the preferences "rows"
 *     and "columns" put in front of the options given).
 */
vcRegion* vcPicklistCreate(const char* name, int rows, int columns, vscmSexp options) {
    vscmGcVar prefs(options);
    qxWord r = qxWord(rows), c = qxWord(columns);
    prefs = vscmCons(vscmCons(vscmStringToSymbol("columns"), vscmTypespecCons(qxIntVT, &c)), prefs);
    prefs = vscmCons(vscmCons(vscmStringToSymbol("rows"), vscmTypespecCons(qxIntVT, &r)), prefs);
    return vcRegionCreate1(name, vcPicklistFacV, vscmVT, nullptr, prefs);
}

/*
 * ----------------------------------------------------------------------
 * The script package
 * ----------------------------------------------------------------------
 */

// "_Get": the current value, or the list of picked values.
static vscmSexp scriptGetValue(vcPicklist* list, vcRegion*, qxTypespec*) {
    if (list->flags & vcPicklistExclusive) {
        if (list->currentRow == -1) return nullptr;
        vcPicklistCell* cell = vcPicklist_Cell(list, list->currentRow, list->currentColumn);
        if (cell->ts == nullptr) return nullptr;
        return vscmTypespecConsCopy(cell->ts, &cell->value);
    }
    vscmGcVar values;
    for (int r = list->rows - 1; r >= 0; r--) {
        for (int c = list->columns - 1; c >= 0; c--) {
            vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
            if (!cell->picked || cell->ts == nullptr) continue;
            vscmGcVar one(vscmTypespecConsCopy(cell->ts, &cell->value));
            values = vscmCons(one, values);
        }
    }
    return values;
}

static void scriptSet(vcRegion* region, vscmSexp item, vscmSexp value, unsigned row,
                      unsigned column) {
    vscmGcGuard g1(&item), g2(&value);
    vcPicklist* list = vcPicklist_Of(region);
    checkSize(list, int64_t(row), int64_t(column));
    vscmGcVar pair(vscmCons(item, value));
    setFromPair(list, pair, int(row), int(column));
}

static void scriptAdd(vcRegion* region, vscmSexp item, vscmSexp value) {
    vscmGcGuard g1(&item), g2(&value);
    vcPicklist* list = vcPicklist_Of(region);
    vscmGcVar pair(vscmCons(item, value));
    setFromPair(list, pair, list->fillRow, list->fillColumn);
    fillAdvance(list);
}

// "Get": (shown . value), or nil for an empty cell.
static vscmSexp scriptGet(vcRegion* region, unsigned row, unsigned column) {
    vcPicklist* list = vcPicklist_Of(region);
    if (int64_t(row) >= list->rows || int64_t(column) >= list->columns) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_CELL_RANGE, int(row),
                       int(column), list->rows - 1, list->columns - 1);
    }
    vcPicklistCell* cell = vcPicklist_Cell(list, int(row), int(column));
    if (cell->ts == nullptr) return nullptr;
    vscmGcVar value(vscmTypespecConsCopy(cell->ts, &cell->value));
    vscmGcVar shown;
    if (cell->label != nullptr) {
        shown = vscmStrcons(cell->label);
    } else if (vcRegion* region = vcPicklist_CellShown(list, int(row), int(column))) {
        qxWord word = reinterpret_cast<qxWord>(region);
        shown = vscmTypespecConsCopy(vcRegionVT, &word);
    }
    return vscmCons(shown, value);
}

static void scriptNotify(vcRegion* region, vscmSexp proc) {
    vcPicklistNotifyKestrel(region, proc);
}

static void scriptActivateNotify(vcRegion* region, vscmSexp proc) {
    vcPicklistActivateNotifyKestrel(region, proc);
}

static void scriptHighlightNotify(vcRegion* region, vscmSexp proc) {
    vcPicklistHighlightNotifyKestrel(region, proc);
}

static vscmSexp scriptIsSet(vcRegion* region, int index) {
    return vcPicklistIsSet(region, index) ? vscmTrue() : vscmFalse();
}

static void scriptDimensions(vcRegion* region, vscmSexp rowsVar, vscmSexp columnsVar) {
    vscmGcGuard g1(&rowsVar), g2(&columnsVar);
    int rows, columns;
    vcPicklistDimensions(region, &rows, &columns);
    vscmSetValue(rowsVar, vscmFlocons(rows));
    vscmSetValue(columnsVar, vscmFlocons(columns));
}

static void scriptInsertRows(vcRegion* region, unsigned row, unsigned count) {
    vcPicklist* list = vcPicklist_Of(region);
    if (count > 0) checkSize(list, int64_t(list->rows) + count - 1, 0);
    vcPicklistInsertRows(region, row > unsigned(INT32_MAX) ? INT32_MAX : int(row), int(count));
}

static void scriptDeleteRows(vcRegion* region, unsigned row, unsigned count) {
    if (row > unsigned(INT32_MAX)) return;
    vcPicklistDeleteRows(region, int(row), count > unsigned(INT32_MAX) ? INT32_MAX : int(count));
}

static const vscmCallbackRec modelRows[] = {
    {vcScriptFn<listCreate>, "_Create", vcPicklistVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<listClose>, "_Close", qxVoidVT, 1, {vcPicklistVT}},
    {vcScriptFn<scriptGetValue>, "_Get", vscmVT, 3, {vcPicklistVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<scriptSet>, "Set", qxVoidVT, 5,
     {vcRegionVT, vscmVT, vscmVT, qxUnsignedIntVT, qxUnsignedIntVT}},
    {vcScriptFn<scriptAdd>, "Add", qxVoidVT, 3, {vcRegionVT, vscmVT, vscmVT}},
    {vcScriptFn<scriptGet>, "Get", vscmVT, 3, {vcRegionVT, qxUnsignedIntVT, qxUnsignedIntVT}},
    {vcScriptFn<scriptNotify>, "Notify", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<scriptActivateNotify>, "ActivateNotify", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<scriptHighlightNotify>, "HighlightNotify", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<vcPicklistSetPick>, "SetPick", qxVoidVT, 2, {vcRegionVT, qxIntVT}},
    {vcScriptFn<scriptIsSet>, "IsSet", vscmVT, 2, {vcRegionVT, qxIntVT}},
    {vcScriptFn<scriptDimensions>, "Dimensions", qxVoidVT, 3, {vcRegionVT, vscmVT, vscmVT}},
    {vcScriptFn<scriptInsertRows>, "InsertRows", qxVoidVT, 3,
     {vcRegionVT, qxUnsignedIntVT, qxUnsignedIntVT}},
    {vcScriptFn<scriptDeleteRows>, "DeleteRows", qxVoidVT, 3,
     {vcRegionVT, qxUnsignedIntVT, qxUnsignedIntVT}},
    {vcScriptFn<vcPicklistSetByString>, "SetByString", qxTrueFalseVT, 2, {vcRegionVT, qxStringVT}},
};

static void returnBindingsFree() {
    if (returnBindingsV != nullptr) vcBindDestroy(returnBindingsV);
    returnBindingsV = nullptr;
}

/*
 * vcPicklistInit --
 *     Creates the facility "vcPicklist": its preferences, the binding
 *     table "ReturnBindings", the typespec, the variable "NotSet", the
 *     script package and the coordinate hooks.
 */
void vcPicklistInit() {
    static const qxPrefRow prefs[] = {
        {"columns", qxPositiveIntVT, 5, VCORE_HELP_2010},
        {"rows", qxPositiveIntVT, 1, VCORE_HELP_2011},
        {"exclusive", qxTrueFalseVT, 1, VCORE_HELP_2012},
        {"enhanced_notify", qxTrueFalseVT, 0, VCORE_HELP_2013},
        {"range", qxTrueFalseVT, 0, VCORE_HELP_2014},
        {"will_scroll", qxTrueFalseVT, 0, VCORE_HELP_2015},
        {"align", vgAlignVT, vgAlignLowerLeft, VCORE_HELP_2016},
        {"font", vgFontVT, vgFontSmall, VCORE_HELP_2017},
    };
    static const vcWidgetType types[] = {{vcPicklistVT, 0}};
    static const vcWidgetModule module = {
        "vcPicklist", vcPicklistVT, &vcPicklistFacV, 1,
        reinterpret_cast<vcFacConvertProc>(vcPicklist_PhysToUser),
        reinterpret_cast<vcFacConvertProc>(vcPicklist_UserToPhys),
        modelRows, types, prefs};
    vcWidgetInit(&module);
    vscmSexp env = vcFacEnv(vcPicklistFacV);
    returnBindingsFree();
    returnBindingsV = vcBindCreate("ReturnBindings", env);
    qxOnExitAdd2(returnBindingsFree);
    qxWord notSet = qxWord(-1);
    vscmRegisterVariable("NotSet", qxIntVT, &notSet, env);
    vcPicklist_RegisterDisplay(env);
}
