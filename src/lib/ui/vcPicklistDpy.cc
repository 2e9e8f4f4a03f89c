// vcPicklistDpy.cc -- pick list display: the text layout and cell geometry,
// drawing labels with the colour table and 3-D borders, the focus cursor,
// the region operations, the scroll operations, the input commands and the
// facility's coordinate hooks.

#include "vcPicklist.h"

#include "vcArray.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcMac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcScroll.h"
#include "vcBorder.h"
#include "vcLabel.h"
#include "vcMargin.h"
#include "vcTable.h"
#include "vcTableScroll.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgDInput.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"

#include <cstdio>
#include <cstring>
#include <string>

// Measurements of labels taken since start-up (for the benchmark).
long vcPicklist_MeasuredV;

static int motif() {
    return vcBrastileV != nullptr && vcBrastileV->ui == vcUiMotif;
}

static vgDDisplay* displayOf() {
    return vcBrastileV != nullptr ? vcBrastileV->display : nullptr;
}

static int willScroll(vcPicklist* list) {
    return (list->flags & vcPicklistWillScroll) != 0;
}

static int exclusive(vcPicklist* list) {
    return (list->flags & vcPicklistExclusive) != 0;
}

static int textMode(vcPicklist* list) {
    return (list->flags & vcPicklistTextMode) != 0;
}

// The 2-pixel frame of a multiple-choice list without will scroll.
static int frameOf(vcPicklist* list) {
    return (!exclusive(list) && !willScroll(list)) ? 4 : 0;
}

static int rowHeight(vcPicklist* list) {
    return int(list->displayB);
}

static const int32_t* widths(vcPicklist* list) {
    return reinterpret_cast<const int32_t*>(list->displayA);
}

/*
 * ----------------------------------------------------------------------
 * Text layout and cell geometry
 * ----------------------------------------------------------------------
 */

// The line width of cell borders: the border facility's "width", or 1
// while the border module has not registered it.
static int borderWidth(vcPicklist* list) {
    if (willScroll(list) && motif()) return 0;
    int width = 1;
    if (vcBorderFacV == nullptr) return width;
    qxExTry(qxExAll, [&] { width = int(qxPrefVal(vcFacPreferences(vcBorderFacV), "width")); },
            [] { qxExDispose(); });
    return width;
}

// The row height and the two cell spaces.
static void measureRows(vcPicklist* list, vgDDisplay* d) {
    int height = 0;
    vgDFontInfo(d, vcRegionGetFont(list->region), nullptr, &height, nullptr, nullptr);
    int w = borderWidth(list);
    if (willScroll(list)) {
        list->displayB = qxWord(height + 2 * w);
        list->hSpace = 4 + 2 * w;
        list->vSpace = 2 * w;
    } else {
        list->displayB = qxWord(height + 4 + 2 * w);
        list->hSpace = 12 + 2 * w;
        list->vSpace = 4 + 2 * w;
    }
}

/*
 * vcPicklist_Layout --
 *     Text mode: the column widths (each label measured once, its width
 *     kept with its cell), the row height and the content size.  Nothing
 *     while there is no display to measure with.
 */
void vcPicklist_Layout(vcPicklist* list) {
    if (!(list->flags & vcPicklistTextMode) || list->displayA != 0) return;
    vgDDisplay* d = displayOf();
    if (d == nullptr) return;
    int columns = list->columns;
    int32_t* w = static_cast<int32_t*>(
        qxMemMalloc(sizeof(int32_t) * size_t(columns > 0 ? columns : 1), "TextColWidths"));
    int font = vcRegionGetFont(list->region);
    int64_t sum = 0;
    for (int c = 0; c < columns; c++) {
        w[c] = 0;
        for (int r = 0; r < list->rows; r++) {
            vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
            if (cell->label == nullptr) continue;
            if (cell->width < 0) {
                int h = 0;
                vgDTextSize(d, font, cell->label, &cell->width, &h);
                vcPicklist_MeasuredV++;
            }
            if (cell->width > w[c]) w[c] = cell->width;
        }
        sum += w[c];
    }
    list->displayA = reinterpret_cast<qxWord>(w);
    if (list->displayB == 0) measureRows(list, d);
    int64_t width = sum + int64_t(columns) * (list->columnGap + list->hSpace) - list->columnGap +
                    frameOf(list);
    int64_t height = int64_t(list->rows) * vcPicklist_Pitch(list) -
                     (willScroll(list) ? 0 : list->rowGap) + frameOf(list);
    list->contentWidth = int32_t(width < 0 ? 0 : width > INT32_MAX ? INT32_MAX : width);
    list->contentHeight = int32_t(height < 0 ? 0 : height > INT32_MAX ? INT32_MAX : height);
    vcPicklist_GiveScrollSize(list);
}

/*
 * vcPicklist_GiveScrollSize --
 *     A list in a scroll region gives it the size of whole rows.
 */
void vcPicklist_GiveScrollSize(vcPicklist* list) {
    if (list->scroll == nullptr || vcRegionDestroyed(list->scroll)) return;
    vgSize size{};
    vcPicklist_ScrollChildSize(list, &size);
    vcScrollSetChildSize(list->scroll, &size);
}

// The geometry of the grid in the region's area.
typedef struct gridGeometry {
    int x0;         // left edge of column 0
    int top;        // top edge of row 0
    int share;      // extra pixels per column
} gridGeometry;

static int gridOf(vcPicklist* list, gridGeometry* g) {
    if (!textMode(list)) return 0;
    vcPicklist_Layout(list);
    if (list->displayA == 0 || list->columns == 0) return 0;
    vgRect area = *vcRegionArea(list->region);
    if (!exclusive(list) && !willScroll(list)) vgInsetRect(&area, 2, 2);
    int frame = frameOf(list);
    int extraWidth = (area.x2 - area.x1 + 1) - list->contentWidth + frame;
    int extraHeight = (area.y2 - area.y1 + 1) - list->contentHeight + frame;
    g->x0 = area.x1;
    g->top = area.y2;
    g->share = 0;
    if (!willScroll(list)) {
        g->x0 += extraWidth / 2;
    } else if (extraWidth > 0) {
        g->share = extraWidth / list->columns;
    }
    if (extraHeight > 0) g->top -= extraHeight / 2;
    return 1;
}

// The x span of a column.
static void columnSpan(vcPicklist* list, const gridGeometry* g, int column, int* left, int* right) {
    const int32_t* w = widths(list);
    int x = g->x0;
    for (int c = 0; c < column; c++) x += w[c] + list->hSpace + g->share + list->columnGap;
    *left = x;
    *right = x + w[column] + list->hSpace + g->share - 1;
}

/*
 * vcPicklist_CellRect --
 *     The rectangle of a cell in text mode.
 * Results:
 *     1, or 0 when the list has not been laid out.
 */
int vcPicklist_CellRect(vcPicklist* list, int row, int column, vgRect* out) {
    gridGeometry g;
    if (!gridOf(list, &g) || row < 0 || column < 0 || column >= list->columns) return 0;
    int left, right;
    columnSpan(list, &g, column, &left, &right);
    int top = g.top - row * vcPicklist_Pitch(list);
    vgSetRect(out, left, top - rowHeight(list) + 1, right, top);
    return 1;
}

/*
 * vcPicklist_HitTest --
 *     The cell under a point.
 * Results:
 *     1 with the cell, or 0 for a point between cells, outside them, or
 *     over an empty cell.
 */
int vcPicklist_HitTest(vcPicklist* list, int x, int y, int* row, int* column) {
    if (!textMode(list)) {
        vcRegion* table = vcPicklist_Table(list);
        int r = -1, c = -1;
        if (table == nullptr || !vcTableXYtoRowCol(table, x, y, &r, &c)) return 0;
        if (r >= list->rows || c >= list->columns || vcPicklist_Cell(list, r, c)->ts == nullptr) {
            return 0;
        }
        *row = r;
        *column = c;
        return 1;
    }
    gridGeometry g;
    if (!gridOf(list, &g)) return 0;
    int found = -1;
    for (int c = 0; c < list->columns; c++) {
        int left, right;
        columnSpan(list, &g, c, &left, &right);
        if (x >= left && x <= right) {
            found = c;
            break;
        }
    }
    int pitch = vcPicklist_Pitch(list);
    if (found < 0 || pitch <= 0 || y > g.top) return 0;
    int reach = rowHeight(list) + (willScroll(list) ? list->rowGap : 0);
    int64_t r = (int64_t(g.top) - y) / pitch;
    if (r >= list->rows || !(int64_t(g.top) - r * pitch - reach < y)) return 0;
    if (vcPicklist_Cell(list, int(r), found)->ts == nullptr) return 0;
    *row = int(r);
    *column = found;
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Table mode
 * ----------------------------------------------------------------------
 */

vcRegion* vcPicklist_Table(vcPicklist* list) {
    if (textMode(list)) return nullptr;
    vcRegion* table = reinterpret_cast<vcRegion*>(list->displayB);
    return table != nullptr && !vcRegionDestroyed(table) ? table : nullptr;
}

vcRegion* vcPicklist_CellBorder(vcPicklist* list, int row, int column) {
    vcRegion* table = vcPicklist_Table(list);
    if (table == nullptr || row < 0 || column < 0) return nullptr;
    int rows = 0, columns = 0;
    vcTableDimensions(table, &rows, &columns);
    if (row >= rows || column >= columns) return nullptr;
    vcRegion* border = vcTableGet(table, row, column);
    return border != nullptr && !vcRegionDestroyed(border) ? border : nullptr;
}

vcRegion* vcPicklist_CellShown(vcPicklist* list, int row, int column) {
    vcRegion* border = vcPicklist_CellBorder(list, row, column);
    if (border == nullptr || vcRegionFac(border) != vcBorderFacV ||
        !vcRegionData(border, vcBorderVT)) {
        return nullptr;
    }
    vcRegion* child = reinterpret_cast<vcBorder*>(qxTypeReturnDataV)->child;
    if (child == nullptr || vcRegionDestroyed(child) || vcRegionParent(child) != border) {
        return nullptr;
    }
    return child;
}

/*
 * vcPicklist_TableFormat --
 *     The row gap as the border above a row, the column gap (a line with
 *     will scroll) before a column; -1 formats them all, -2 none.
 */
void vcPicklist_TableFormat(vcPicklist* list, int row, int column) {
    vcRegion* table = vcPicklist_Table(list);
    if (table == nullptr) return;
    int gap = list->rowGap;
    if (row != -2) vcTableRow(table, row, vcTableInvisible, gap, gap, gap, list->align);
    gap = list->columnGap;
    int kind = willScroll(list) ? vcTableVisible : vcTableInvisible;
    if (column != -2) vcTableCol(table, column, kind, gap, gap, gap, list->align);
}

/*
 * borderAround --
 *     A cell's display: a label "text" (or the cell region) in a border
 *     without a name, its spaces by what it shows and by will scroll.
 * Results:
 *     The border region, reference count 0.
 */
static vcRegion* borderAround(vcPicklist* list, const char* label, vcRegion* cellRegion) {
    int ws = willScroll(list);
    qxWord across = label != nullptr ? (ws ? 2 : 6) : (ws ? 0 : 4);
    qxWord up = label != nullptr ? (ws ? 0 : 2) : (ws ? 0 : 4);
    vcRegion* made = nullptr;   // our label, held until the border has it
    if (label != nullptr) {
        qxWord text = reinterpret_cast<qxWord>(label);
        made = vcRegionCopy(vcRegionCreate1("text", vcLabelFacV, qxStringVT, &text, nullptr));
    }
    vcRegion* border = nullptr;
    qxExTry(qxExAll, [&] {
        qxWord word = reinterpret_cast<qxWord>(made != nullptr ? made : cellRegion);
        border = vcRegionCreate("", vcBorderFacV, vcRegionVT, &word, "rounded", qxWord(0),
                                "invisible", qxWord(ws), "left_space", across, "right_space",
                                across, "top_space", up, "bottom_space", up, nullptr);
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        if (made != nullptr) {
            vcRegionDestroy(made);
            vcRegionFree(made);
        }
        qxExThrow(tag, error);
    });
    vcRegionFree(made);
    return border;
}

/*
 * vcPicklist_CellDisplay --
 *     Puts a new display of a cell into the table at (row, column).
 * Side effects:
 *     When the table refuses the border, the cell region leaves it and
 *     the border goes.
 */
void vcPicklist_CellDisplay(vcPicklist* list, const char* label, vcRegion* cellRegion, int row,
                            int column) {
    vcRegion* table = vcPicklist_Table(list);
    if (table == nullptr) return;
    vcRegion* border = vcRegionCopy(borderAround(list, label, label == nullptr ? cellRegion : nullptr));
    qxExTry(qxExAll, [&] { vcTableSet(table, row, column, border); }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcRegion* keep = nullptr;
        if (label == nullptr && cellRegion != nullptr && !vcRegionDestroyed(cellRegion) &&
            vcRegionParent(cellRegion) == border) {
            keep = vcRegionCopy(cellRegion);
            vcRegionRemoveChild(cellRegion);
        }
        vcRegionDestroy(border);
        vcRegionFree(border);
        vcRegionFree(keep);
        qxExThrow(tag, error);
    });
    vcRegionFree(border);
}

/*
 * vcPicklist_TableMode --
 *     The first cell without a label: the list changes for good to a
 *     table ("table") of bordered cells, in a "picklist-margin" for a
 *     multiple-choice list without will scroll; the labelled cells so far
 *     become labels.  A list in a scroll region hands it to the table.
 * Side effects:
 *     When making the table fails, the list stays as it was.
 */
void vcPicklist_TableMode(vcPicklist* list) {
    vcRegion* table = vcRegionCopy(vcTableCreate("table", list->rows > 0 ? list->rows : 1,
                                                 list->columns > 0 ? list->columns : 1));
    vcRegion* child = nullptr;
    qxExTry(qxExAll, [&] {
        for (int r = 0; r < list->rows; r++) {
            for (int c = 0; c < list->columns; c++) {
                vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
                if (cell->label != nullptr) vcTableSet(table, r, c, borderAround(list, cell->label, nullptr));
            }
        }
        if (!exclusive(list) && !willScroll(list)) {
            qxWord word = reinterpret_cast<qxWord>(table);
            child = vcRegionCopy(vcRegionCreate("picklist-margin", vcMarginFacV, vcRegionVT, &word,
                                                "margin_size", qxWord(2), nullptr));
        } else {
            child = vcRegionCopy(table);
        }
        vcRegionAddChild(list->region, child);
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        if (child != nullptr) {
            vcRegionDestroy(child);
            vcRegionFree(child);
        }
        vcRegionDestroy(table);
        vcRegionFree(table);
        qxExThrow(tag, error);
    });
    if (list->displayA != 0) qxMemFree(reinterpret_cast<void*>(list->displayA));
    list->flags &= uint8_t(~vcPicklistTextMode);
    list->displayA = reinterpret_cast<qxWord>(child);
    list->displayB = reinterpret_cast<qxWord>(table);
    vcPicklist_Gaps(list);
    vcPicklist_TableFormat(list, -1, -1);
    if (list->scroll != nullptr && !vcRegionDestroyed(list->scroll)) {
        vcTableScrollReset(table, list->scroll, list->minRows, list->idealRows, list->maxRows);
    }
    if ((list->sizeAsked || list->scroll != nullptr) && !vcRegionDestroyed(list->region)) {
        vcRegionRequestSize(list->region);
        if (vcRegionHasBeenReframed(list->region)) vcRegionQueueForRefresh(list->region);
    }
}

/*
 * ----------------------------------------------------------------------
 * Drawing
 * ----------------------------------------------------------------------
 */

// The drawing context of a laid-out region, or null.
static vgDContext* contextOf(vcPicklist* list) {
    vcRegion* r = list->region;
    if (vcRegionDestroyed(r) || !vcRegionHasBeenReframed(r)) return nullptr;
    vcRegion* root = vcRegionRootOf(r);
    if (static_cast<vcRegionTop*>(root->parent)->context == nullptr) return nullptr;
    return vcRegionGC(r);
}

static int twoColour(vgDContext* c) {
    return vgDNumColors(&vgDContextDisplay(c)->colors) <= 2;
}

// A 3-D border of the given line width: light above and left, dark below
// and right (the other way round when sunken).
static void bevel(vgDContext* c, const vgRect* r, int width, int sunken) {
    int old = vgDColor(c, sunken ? 19 : 16);
    for (int i = 0; i < width; i++) {
        vgDLine(c, r->x1 + i, r->y1 + i, r->x1 + i, r->y2 - i);
        vgDLine(c, r->x1 + i, r->y2 - i, r->x2 - i, r->y2 - i);
    }
    vgDColor(c, sunken ? 16 : 19);
    for (int i = 0; i < width; i++) {
        vgDLine(c, r->x2 - i, r->y2 - i, r->x2 - i, r->y1 + i);
        vgDLine(c, r->x2 - i, r->y1 + i, r->x1 + i, r->y1 + i);
    }
    vgDColor(c, old);
}

// The point where text of extent (w, h) is drawn in rect by the alignment.
static void alignedPoint(int align, const vgRect* rect, const vgRect* extent, int* x, int* y) {
    int w = extent->x2 - extent->x1 + 1, h = extent->y2 - extent->y1 + 1;
    int left = rect->x1, bottom = rect->y1;
    int col = 0, line = 0;   // col: 0 left, 1 centre, 2 right; line: 0 lower, 1 middle, 2 upper
    switch (align) {
    case vgAlignUpperLeft: line = 2; break;
    case vgAlignMiddleLeft: line = 1; break;
    case vgAlignUpperCenter: col = 1; line = 2; break;
    case vgAlignMiddleCenter: col = 1; line = 1; break;
    case vgAlignLowerCenter: col = 1; break;
    case vgAlignUpperRight: col = 2; line = 2; break;
    case vgAlignMiddleRight: col = 2; line = 1; break;
    case vgAlignLowerRight: col = 2; break;
    default: break;   // None and LowerLeft: the lower left corner
    }
    int ex = left, ey = bottom;
    if (col == 1) ex = left + ((rect->x2 - rect->x1 + 1) - w) / 2;
    if (col == 2) ex = rect->x2 - w + 1;
    if (line == 1) ey = bottom + ((rect->y2 - rect->y1 + 1) - h) / 2;
    if (line == 2) ey = rect->y2 - h + 1;
    // The extent was taken at (0, 0): move its corner to (ex, ey).
    *x = ex - extent->x1;
    *y = ey - extent->y1;
}

/*
 * drawCell --
 *     Draws one labelled cell in text mode with a pick state.
 */
static void drawCell(vcPicklist* list,      // the list
                     vgDContext* c,         // its context, clipped to the region
                     const char* label,     // the label
                     int state,             // 1 drawn picked
                     int erase,             // erase a plain will-scroll cell
                     const vgRect* rect)    // the cell
{
    int two = twoColour(c);
    int ws = willScroll(list);
    int pickedBg = (two || (motif() && ws)) ? 21 : 18;
    int bg = state ? pickedBg : 17;
    int oldBg = vgDBackground(c, bg);
    int oldFg = vgDColor(c, bg);
    if (!ws) {
        vgDFillRect(c, rect);
        bevel(c, rect, motif() ? 2 : 1, state);
    } else if (!state) {
        if (erase) vgDFillRect(c, rect);
    } else if (motif()) {
        vgDFillRect(c, rect);
    } else {
        vgDFillRect(c, rect);
        bevel(c, rect, 1, 1);
    }
    vgRect inset = *rect;
    vgInsetRect(&inset, list->hSpace / 2, list->vSpace / 2);
    int text = 21;
    if (state && two) text = 20;
    if (state && motif() && ws) text = 17;
    vgDColor(c, text);
    vgDFont(c, vcRegionGetFont(list->region));
    vgRect extent;
    vgDTextExtents(c, label, 0, 0, &extent);
    int x, y;
    alignedPoint(list->align, &inset, &extent, &x, &y);
    vgDDrawText(c, label, x, y);
    vgDColor(c, oldFg);
    vgDBackground(c, oldBg);
}

/*
 * vcPicklist_ShowCell --
 *     Draws a cell highlighted or plain (a highlighted cell of a multiple
 *     choice list shows the state a pick would give it), telling no one.
 * Results:
 *     The state drawn, or -1 for an empty cell or one outside the list.
 */
int vcPicklist_ShowCell(vcPicklist* list, int row, int column, int highlight) {
    if (row < 0 || column < 0 || row >= list->rows || column >= list->columns) return -1;
    vcPicklistCell* cell = vcPicklist_Cell(list, row, column);
    if (cell->ts == nullptr) return -1;
    int drawn = exclusive(list) ? highlight : highlight ? 1 - cell->picked : cell->picked;
    if (textMode(list) && cell->label != nullptr) {
        vgRect rect;
        vgDContext* c = contextOf(list);
        if (c != nullptr && vcPicklist_CellRect(list, row, column, &rect)) {
            drawCell(list, c, cell->label, drawn, 1, &rect);
        }
    } else if (vcRegion* border = vcPicklist_CellBorder(list, row, column)) {
        vcRef<vcRegion, vcRegionCopy, vcRegionFree> hold(border);
        vcRegionCall1(border, vcRegionOpV[drawn ? vcOpHighlightOld : vcOpUnhighlightOld], qxVoidVT);
    }
    return drawn;
}

/*
 * vcPicklist_DrawHighlight --
 *     Draws a cell highlighted or plain (vcPicklist_ShowCell) and tells the
 *     highlight notifiers.  Nothing for an empty cell.
 */
void vcPicklist_DrawHighlight(vcPicklist* list, int row, int column, int highlight) {
    int drawn = vcPicklist_ShowCell(list, row, column, highlight);
    if (drawn < 0) return;
    vcPicklistCell* cell = vcPicklist_Cell(list, row, column);
    if (list->highlightNotifiers != nullptr) {
        qxWord value = cell->value, on = qxWord(drawn), index = qxWord(row * list->columns + column);
        vcNotifyCall3(list->highlightNotifiers, cell->ts, &value, qxOnOffVT, &on, qxIntVT, &index);
    }
}

static int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Draws the cells that meet a rectangle, with their picked words.
static void drawText(vcPicklist* list, vgDContext* c, const vgRect* clip) {
    gridGeometry g;
    if (!gridOf(list, &g) || list->rows == 0) return;
    int pitch = vcPicklist_Pitch(list), height = rowHeight(list);
    if (pitch <= 0) return;
    // Row r spans top - r x pitch - height + 1 .. top - r x pitch.
    int64_t first = floorDiv(int64_t(g.top) - clip->y2 + pitch - 1, pitch);
    int64_t last = floorDiv(int64_t(g.top) - clip->y1 + height - 1, pitch);
    if (first < 0) first = 0;
    if (last > list->rows - 1) last = list->rows - 1;
    for (int c0 = 0; c0 < list->columns; c0++) {
        int left, right;
        columnSpan(list, &g, c0, &left, &right);
        if (right < clip->x1 || left > clip->x2) continue;
        for (int64_t r = first; r <= last; r++) {
            vcPicklistCell* cell = vcPicklist_Cell(list, int(r), c0);
            if (cell->ts == nullptr || cell->label == nullptr) continue;
            int top = g.top - int(r) * pitch;
            vgRect rect = {left, top - height + 1, right, top};
            drawCell(list, c, cell->label, cell->picked, cell->picked, &rect);
        }
    }
    if (willScroll(list) && list->columns > 1 && list->columnGap > 0) {
        int old = vgDColor(c, 21);
        for (int c0 = 0; c0 + 1 < list->columns; c0++) {
            int left, right, nextLeft, nextRight;
            columnSpan(list, &g, c0, &left, &right);
            columnSpan(list, &g, c0 + 1, &nextLeft, &nextRight);
            int x = (right + nextLeft) / 2;
            vgDLine(c, x, clip->y1, x, clip->y2);
        }
        vgDColor(c, old);
    }
}

/*
 * ----------------------------------------------------------------------
 * The focus cursor and bringing cells into view
 * ----------------------------------------------------------------------
 */

// Draws (show) or erases the focus cursor around the keyboard cursor.
// Results: 0 for an exclusive list without will scroll, which shows none.
static int focusCursor(vcPicklist* list, int show) {
    if (exclusive(list)) {
        list->cursorRow = list->currentRow;
        list->cursorColumn = list->currentColumn;
        if (!willScroll(list)) return 0;
    }
    vgDContext* c = contextOf(list);
    vgRect rect;
    if (c == nullptr || list->cursorRow < 0 || list->cursorRow >= list->rows) return 1;
    if (textMode(list)) {
        if (!vcPicklist_CellRect(list, list->cursorRow, list->cursorColumn, &rect)) return 1;
        int grow = (motif() && willScroll(list)) ? 3 : 2;
        vgInsetRect(&rect, -grow, -grow);
    } else {
        vcRegion* border = vcPicklist_CellBorder(list, list->cursorRow, list->cursorColumn);
        if (border == nullptr || !vcRegionHasBeenReframed(border)) return 1;
        rect = *vcRegionVisibleArea(border);
        vgInsetRect(&rect, -2, -2);
    }
    vgRect clip = *vcRegionVisibleArea(list->region);
    vgInsetRect(&clip, -3, -3);
    if (rect.y1 < clip.y1 || rect.y2 > clip.y2) return 1;
    vgDClip(c, &clip, nullptr);
    int old = vgDColor(c, show ? 21 : 17);
    vcRegionFocusCursorRender(c, &rect);
    vgDColor(c, old);
    return 1;
}

/*
 * vcPicklist_FocusCursor --
 *     The focus cursor from a pick or a keyboard move: drawn only when the
 *     region should show one.
 */
void vcPicklist_FocusCursor(vcPicklist* list, int show, int fromPick) {
    if (fromPick && (vcRegionDestroyed(list->region) ||
                     !vcRegionShouldShowFocusCursor(list->region))) {
        if (exclusive(list)) {
            list->cursorRow = list->currentRow;
            list->cursorColumn = list->currentColumn;
        }
        return;
    }
    focusCursor(list, show);
}

/*
 * vcPicklist_BringIntoView --
 *     Before the list is laid out the wish is kept (scroll pending) for
 *     the next reframe.  A laid-out list in a scroll region scrolls so
 *     that the cell shows: its left edge to the view's when it sticks out
 *     sideways; its top to the view's top when above, else down by whole
 *     rows until its bottom shows.
 */
void vcPicklist_BringIntoView(vcPicklist* list, int row, int column) {
    if (row == -1 || column == -1) return;
    if (vcRegionDestroyed(list->region) || !vcRegionHasBeenReframed(list->region)) {
        list->flags |= vcPicklistScrollPending;
        return;
    }
    if (!textMode(list)) {
        vcRegion* border = vcPicklist_CellBorder(list, row, column);
        if (border == nullptr) return;
        if (!vcRegionHasBeenReframed(border)) {
            list->flags |= vcPicklistScrollPending;
            return;
        }
        vcTableEnsureVisible(vcPicklist_Table(list), row, column);
        return;
    }
    vgRect cell;
    if (list->scroll == nullptr || vcRegionDestroyed(list->scroll) ||
        !vcPicklist_CellRect(list, row, column, &cell)) {
        return;
    }
    const vgRect* v = vcRegionVisibleArea(list->region);
    int64_t dx = (cell.x1 < v->x1 || cell.x2 > v->x2) ? int64_t(cell.x1) - v->x1 : 0;
    int64_t dy = 0;
    int pitch = vcPicklist_Pitch(list);
    if (cell.y2 > v->y2) {
        dy = int64_t(cell.y2) - v->y2;
    } else if (pitch > 0 && cell.y1 < v->y1) {
        dy = -((int64_t(v->y1) - cell.y1 + pitch - 1) / pitch) * pitch;
    }
    if (dx != 0 || dy != 0) vcScrollScroll(list->scroll, long(dx), long(dy));
}

/*
 * snapRows --
 *     The scroll region's snap procedure: the view stops on whole rows of
 *     the list (the remainder goes to the nearer row boundary).
 */
static void snapRows(qxWord data, vgRect* child, const vgRect* viewport) {
    vcPicklist* list = vcPicklist_Of(reinterpret_cast<vcRegion*>(data));
    if (!textMode(list)) return;
    vcPicklist_Layout(list);
    int height = rowHeight(list), pitch = vcPicklist_Pitch(list);
    if (height <= 0 || pitch <= 0 || !vcRegionHasBeenReframed(list->region)) return;
    int64_t r = (int64_t(child->y2) - viewport->y2) % pitch;
    if (r > height / 2) {
        r -= pitch;
    } else if (r < -(height / 2)) {
        r += pitch;
    }
    vgOffsetRect(child, 0, int32_t(-r));
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

// The child of a list in table mode, or null.
static vcRegion* childOf(vcPicklist* list) {
    if (textMode(list)) return nullptr;
    vcRegion* child = reinterpret_cast<vcRegion*>(list->displayA);
    return child != nullptr && !vcRegionDestroyed(child) ? child : nullptr;
}

static void opReframe(vcPicklist* list, vcEvent* event) {
    vcRegion* parent = vcRegionParent(list->region);
    list->scroll = (parent != nullptr && vcRegionFac(parent) == vcScrollFacV) ? parent : nullptr;
    if (list->scroll == nullptr) list->flags &= uint8_t(~vcPicklistScrollPending);
    if (vcRegion* child = childOf(list)) {
        const vgRect* rect = vcEventRect(event);
        vcRegionReframeVisible(child, rect != nullptr ? rect : vcRegionArea(list->region),
                               vcRegionVisibleArea(list->region));
    }
    vcPicklist_Layout(list);
    if (list->flags & vcPicklistScrollPending) {
        list->flags &= uint8_t(~vcPicklistScrollPending);
        if (list->currentRow != -1) {
            vcPicklist_BringIntoView(list, list->currentRow, list->currentColumn);
        }
    }
}

static void opSize(vcPicklist* list, vgSize* size, vcRegion*, vcBrastile*) {
    list->sizeAsked = 1;
    if (!textMode(list)) {
        vcMargin_WrapSize(childOf(list), size, 0, 0);
        return;
    }
    vcPicklist_Layout(list);
    size->idealWidth = list->contentWidth;
    size->idealHeight = list->contentHeight;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet;
}

static void opRequestSize(vcPicklist* list, vcRegion*, vcBrastile*) {
    list->flags |= vcPicklistScrollPending;
    vcRegionRequestSize(list->region);
}

static void opRefresh(vcPicklist* list, vcEvent* event) {
    vgDContext* c = contextOf(list);
    if (c == nullptr) return;
    const vgRect* rect = vcEventRect(event);
    vgRect clip = rect != nullptr ? *rect : *vcRegionVisibleArea(list->region);
    vgDEraseRect(c, &clip);
    if (list->flags & vcPicklistTextMode) drawText(list, c, &clip);
}

static int opShowFocus(vcPicklist* list, vcEvent*) {
    return focusCursor(list, 1);
}

static int opUnshowFocus(vcPicklist* list, vcEvent*) {
    return focusCursor(list, 0);
}

/*
 * ----------------------------------------------------------------------
 * Input commands
 * ----------------------------------------------------------------------
 */

// The cell under an event, or -1 -1.
static void underEvent(vcPicklist* list, vcEvent* event, int* row, int* column) {
    if (event == nullptr || !vcPicklist_HitTest(list, vcEventX(event), vcEventY(event), row, column)) {
        *row = *column = -1;
    }
}

static int wrap(int value, int count) {
    if (count <= 0) return 0;
    if (value < 0) value += count;
    if (value >= count) value -= count;
    return value;
}

/*
 * keyMove --
 *     Moves the keyboard cursor by the deltas, wrapping round each axis;
 *     an exclusive list picks a non-empty target.
 */
static void keyMove(vcPicklist* list, vcEvent* event, int dc, int dr) {
    if (exclusive(list)) {
        list->cursorRow = list->currentRow;
        list->cursorColumn = list->currentColumn;
    }
    int row, column;
    if (list->cursorRow == -1) {
        underEvent(list, event, &row, &column);
        if (row == -1) row = column = 0;
    } else {
        row = wrap(list->cursorRow + dr, list->rows);
        column = wrap(list->cursorColumn + dc, list->columns);
    }
    int filled = row < list->rows && column < list->columns &&
                 vcPicklist_Cell(list, row, column)->ts != nullptr;
    if (exclusive(list) && filled) {
        vcPicklist_Check(list, row, column);
        vcPicklist_MoveHighlight(list, row, column);
        vcPicklist_Pick(list, row, column);
        return;
    }
    if (!(exclusive(list) && !willScroll(list))) vcPicklist_FocusCursor(list, 0, 1);
    list->cursorRow = row;
    list->cursorColumn = column;
    vcPicklist_BringIntoView(list, row, column);
    if (!(exclusive(list) && !willScroll(list))) vcPicklist_FocusCursor(list, 1, 1);
    if (list->highlightNotifiers != nullptr && filled) {
        vcPicklistCell* cell = vcPicklist_Cell(list, row, column);
        qxWord value = cell->value, on = qxWord(cell->picked), index = qxWord(row * list->columns + column);
        vcNotifyCall3(list->highlightNotifiers, cell->ts, &value, qxOnOffVT, &on, qxIntVT, &index);
    }
}

static void cmdLeft(vcPicklist* list, vcEvent* event) {
    keyMove(list, event, -1, 0);
}

static void cmdRight(vcPicklist* list, vcEvent* event) {
    keyMove(list, event, 1, 0);
}

static void cmdUp(vcPicklist* list, vcEvent* event) {
    keyMove(list, event, 0, -1);
}

static void cmdDown(vcPicklist* list, vcEvent* event) {
    keyMove(list, event, 0, 1);
}

// "space": a multiple-choice list picks the cursor cell.  An empty cell
// toggles silently.
static void cmdSpace(vcPicklist* list, vcEvent*) {
    if (exclusive(list)) return;
    vcPicklist_Check(list, list->cursorRow, list->cursorColumn);
    if (list->cursorRow == -1) return;
    vcPicklist_MoveHighlight(list, list->cursorRow, list->cursorColumn);
    vcPicklist_Pick(list, list->cursorRow, list->cursorColumn);
}

// The target of a pointer command.
static void pointerTarget(vcPicklist* list, vcEvent* event, int* row, int* column) {
    underEvent(list, event, row, column);
    if (*row == -1 && exclusive(list)) {
        *row = list->currentRow;
        *column = list->currentColumn;
    }
    vcPicklist_Check(list, *row, *column);
}

static void cmdHighlight(vcPicklist* list, vcEvent* event) {
    int row, column;
    pointerTarget(list, event, &row, &column);
    vcPicklist_MoveHighlight(list, row, column);
}

/*
 * cmdSet --
 *     Picks the cell under the pointer and takes the keyboard focus,
 *     holding a reference so that a notifier may close the list.
 */
static void cmdSet(vcPicklist* list, vcEvent* event) {
    list->refCount++;
    qxExTry(qxExAll, [&] {
        int row, column;
        pointerTarget(list, event, &row, &column);
        vcPicklist_MoveHighlight(list, row, column);
        vcPicklist_Pick(list, list->highlightRow == -1 ? row : list->highlightRow,
                        list->highlightRow == -1 ? column : list->highlightColumn);
        if (!(list->flags & vcPicklistClosed)) vcRegionSetFocus(list->region, list->region);
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcPicklist_Release(list);
        qxExThrow(tag, error);
    });
    vcPicklist_Release(list);
}

/*
 * cmdDblclick --
 *     Calls the activate notifiers with the current cell; a double click
 *     must be on that cell.
 */
static void cmdDblclick(vcPicklist* list, vcEvent* event) {
    if (list->activateNotifiers == nullptr || list->currentRow == -1) return;
    int code = event != nullptr ? vcEventCh(event) & ~(vgDFlagShift | vgDFlagControl | vgDFlagMeta)
                                : -1;
    if (code >= vgDCodeB1Double && code <= vgDCodeB3Double) {
        int row, column;
        underEvent(list, event, &row, &column);
        if (row != list->currentRow || column != list->currentColumn) return;
    }
    int r = list->currentRow, c = list->currentColumn;
    if (r >= list->rows || c >= list->columns) return;
    vcPicklistCell* cell = vcPicklist_Cell(list, r, c);
    qxWord value = cell->value, index = qxWord(r * list->columns + c);
    vcNotifyCall2(list->activateNotifiers, cell->ts, &value, qxIntVT, &index);
}

/*
 * ----------------------------------------------------------------------
 * Scrolling
 * ----------------------------------------------------------------------
 */

static uint16_t u16(int value) {
    return uint16_t(value < 0 ? 0 : value > UINT16_MAX ? UINT16_MAX : value);
}

/*
 * vcPicklist_ScrollChildSize --
 *     The size a text-mode list asks of its scroll region: whole rows, a
 *     maximum of 2000 pixels when max rows is 0, widths from the content
 *     where none is given.
 */
void vcPicklist_ScrollChildSize(vcPicklist* list, vgSize* size) {
    vcPicklist_Layout(list);
    int pitch = vcPicklist_Pitch(list);
    int content = list->contentWidth;
    size->minHeight = list->minRows * pitch;
    size->idealHeight = list->idealRows * pitch;
    size->maxHeight = list->maxRows == 0 ? 2000 : list->maxRows * pitch;
    size->minWidth = list->minWidth != 0 ? list->minWidth : content;
    size->idealWidth = list->idealWidth != 0 ? list->idealWidth : content;
    size->maxWidth = content > list->maxWidth ? content : list->maxWidth;
    size->set = vgSizeAllSet;
}

/*
 * vcPicklistScroll3 --
 *     Wraps a text-mode list in a scroll region with the six sizes.
 * Results:
 *     The scroll region.
 * Side effects:
 *     The list becomes a will-scroll list; the region's snap procedure
 *     keeps the view on whole rows.  When the creation fails the list is
 *     left as it was.
 */
vcRegion* vcPicklistScroll3(const char* name, vcRegion* region, int minRows, int idealRows,
                            int maxRows, int minWidth, int idealWidth, int maxWidth,
                            vscmSexp options) {
    vscmGcGuard guard(&options);
    vcPicklist* list = vcPicklist_Of(region);
    if (!textMode(list)) {
        list->scroll = vcTableScroll3(name, list->region, list->region, minRows, idealRows,
                                      maxRows, minWidth, idealWidth, maxWidth, options);
        return list->scroll;
    }
    vcPicklist saved = *list;
    list->minRows = u16(minRows);
    list->idealRows = u16(idealRows);
    list->maxRows = u16(maxRows);
    list->minWidth = u16(minWidth);
    list->idealWidth = u16(idealWidth);
    list->maxWidth = u16(maxWidth);
    vcRegion* scroll = nullptr;
    qxExTry(qxExAll, [&] {
        if (!willScroll(list)) {
            list->flags |= vcPicklistWillScroll;
            vcPicklist_Gaps(list);
            list->displayB = 0;
            vcPicklist_Changed(list);
        }
        vcPicklist_Layout(list);
        vscmGcVar prefs(options);
        qxWord dy = qxWord(vcPicklist_Pitch(list)), yes = 1;
        const char* names[] = {"show_border", "inner_border", "snap_y"};
        for (const char* n : names) {
            prefs = vscmCons(vscmCons(vscmStringToSymbol(n), vscmTypespecCons(qxTrueFalseVT, &yes)),
                             prefs);
        }
        prefs = vscmCons(vscmCons(vscmStringToSymbol("dy"), vscmTypespecCons(qxIntVT, &dy)), prefs);
        qxWord self = reinterpret_cast<qxWord>(list->region);
        scroll = vcRegionCreate1(name, vcScrollFacV, vcRegionVT, &self, prefs);
        vcScrollSnapProc(scroll, snapRows, self);
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        // The widths now held are the list's own (the ones before were
        // dropped, or are these): dropped, to be measured again.
        if (list->displayA != 0) qxMemFree(reinterpret_cast<void*>(list->displayA));
        list->displayA = 0;
        list->displayB = saved.displayB;
        list->flags = saved.flags;
        list->scroll = saved.scroll;
        list->minRows = saved.minRows;
        list->idealRows = saved.idealRows;
        list->maxRows = saved.maxRows;
        list->minWidth = saved.minWidth;
        list->idealWidth = saved.idealWidth;
        list->maxWidth = saved.maxWidth;
        vcPicklist_Gaps(list);
        qxExThrow(tag, error);
    });
    list->scroll = scroll;
    vcPicklist_GiveScrollSize(list);
    return scroll;
}

// The one- and two-mode forms: a vertical bar always (2) or when needed
// (1), never a horizontal one; widths from the content.
static vcRegion* scrollVertical(const char* name, vcRegion* region, int minRows, int idealRows,
                                int maxRows, int vertical) {
    vscmGcVar options;
    qxWord v = qxWord(vertical), never = 0;
    options = vscmCons(vscmCons(vscmStringToSymbol("horizontal"), vscmTypespecCons(qxIntVT, &never)),
                       options);
    options = vscmCons(vscmCons(vscmStringToSymbol("vertical"), vscmTypespecCons(qxIntVT, &v)),
                       options);
    return vcPicklistScroll3(name, region, minRows, idealRows, maxRows, 0, 0, 0, options);
}

// In table mode the table scrolls by its rows.
vcRegion* vcPicklistScroll(const char* name, vcRegion* region, int minRows, int idealRows,
                           int maxRows) {
    vcPicklist* list = vcPicklist_Of(region);
    if (textMode(list)) return scrollVertical(name, region, minRows, idealRows, maxRows, 2);
    list->scroll = vcTableScroll(name, list->region, list->region, minRows, idealRows, maxRows);
    return list->scroll;
}

vcRegion* vcPicklistScroll2(const char* name, vcRegion* region, int minRows, int idealRows,
                            int maxRows) {
    vcPicklist* list = vcPicklist_Of(region);
    if (textMode(list)) return scrollVertical(name, region, minRows, idealRows, maxRows, 1);
    list->scroll = vcTableScroll2(name, list->region, list->region, minRows, idealRows, maxRows);
    return list->scroll;
}

static vcRegion* scriptScroll(const char* name, vcRegion* region, unsigned minRows,
                              unsigned idealRows, unsigned maxRows) {
    auto clamp = [](unsigned v) { return int(v > UINT16_MAX ? UINT16_MAX : v); };
    return vcRegionCopy(
        vcPicklistScroll(name, region, clamp(minRows), clamp(idealRows), clamp(maxRows)));
}

// "Scroll3VA": (name region min ideal max minw idealw maxw . options).
static vcRegion* scriptScroll3(vscmSexp args) {
    vscmGcGuard guard(&args);
    vscmSexp first = vscmIsPair(args) ? vscmCar(args) : nullptr;
    qxWord datum = 0;
    if (!vscmIsTypespec(first) || vscmGetTypebase(first, &datum) != &qxStringTB) {
        qxExThrow2(qxExFailed, VCORE_MSG_FILE, qxErrSevError, "vcPicklist.Scroll3: Invalid name");
    }
    const char* name = reinterpret_cast<const char*>(datum);
    vscmSexp rest = vscmCdr(args);
    vscmSexp second = vscmIsPair(rest) ? vscmCar(rest) : nullptr;
    if (!vscmIsTsType(second, vcRegionVT)) {
        qxExThrow2(qxExFailed, VCORE_MSG_FILE, qxErrSevError,
                   "vcPicklist.Scroll3: Invalid picklist");
    }
    vscmGetTypespec(second, &datum);
    vcRegion* region = reinterpret_cast<vcRegion*>(datum);
    rest = vscmCdr(rest);
    int sizes[6];
    for (int& s : sizes) {
        s = int(vscmSexpToTypespecData(qxIntVT, vscmIsPair(rest) ? vscmCar(rest) : nullptr));
        rest = vscmIsPair(rest) ? vscmCdr(rest) : nullptr;
    }
    // The name lives in the first cell of the list, which stays rooted.
    std::string copy(name);
    return vcRegionCopy(vcPicklistScroll3(copy.c_str(), region, sizes[0], sizes[1], sizes[2],
                                          sizes[3], sizes[4], sizes[5], rest));
}

/*
 * ----------------------------------------------------------------------
 * Coordinate hooks
 * ----------------------------------------------------------------------
 */

/*
 * vcPicklist_PhysToUser --
 *     The pixel-to-user hook: "row column" of the cell under the event,
 *     "-1 -1" for none.
 */
void vcPicklist_PhysToUser(vcRegion* region, vcEvent* event, char* buffer, int size) {
    int row = -1, column = -1;
    if (vcRegionData(region, vcPicklistVT)) {
        vcPicklist* list = reinterpret_cast<vcPicklist*>(qxTypeReturnDataV);
        underEvent(list, event, &row, &column);
    }
    if (size > 0) snprintf(buffer, size_t(size), "%d %d", row, column);
}

/*
 * vcPicklist_UserToPhys --
 *     The user-to-pixel hook: the centre of the cell a text "row column"
 *     names, or a point just outside the region for "-1 -1".
 * Side effects:
 *     1073 for a text that is not two numbers; 1080 for a cell outside
 *     the list; 1086 when the cell has no place on the screen.
 */
void vcPicklist_UserToPhys(vcRegion* region, const char* text, int* x, int* y) {
    vcPicklist* list = vcPicklist_Of(region);
    int row = 0, column = 0;
    if (!vcMacGetXY(text, &row, &column)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_COORD_NOT_TWO, text);
    }
    if (row == -1 || column == -1) {
        const vgRect* area = vcRegionArea(list->region);
        *x = area->x2 + 1;
        *y = area->y2 + 1;
        return;
    }
    vcPicklist_Check(list, row, column);
    vgRect cell;
    if (!textMode(list)) {
        vcRegion* shown = vcTableGet(list->region, row, column);
        if (shown != nullptr) cell = *vcRegionArea(shown);
        if (shown == nullptr || vcRegionDestroyed(shown)) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_TABLE_NO_REGION, row,
                           column, vcRegionName(list->region));
        }
    } else if (!vcPicklist_CellRect(list, row, column, &cell)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_PICK_TABLE_NO_REGION, row, column,
                       vcRegionName(list->region));
    }
    *x = (cell.x1 + cell.x2) / 2;
    *y = (cell.y1 + cell.y2) / 2;
}

static const vscmCallbackRec displayRows[] = {
    {vcScriptFn<opReframe>, "_Reframe", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<opSize>, "_Size", qxVoidVT, 4, {vcPicklistVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<opRefresh>, "_Refresh", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<opRequestSize>, "_RequestSize", qxVoidVT, 3, {vcPicklistVT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<opShowFocus>, "_ShowFocus", qxTrueFalseVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<opUnshowFocus>, "_UnshowFocus", qxTrueFalseVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<scriptScroll>, "Scroll", vcRegionVT, 5,
     {qxStringVT, vcRegionVT, qxUnsignedIntVT, qxUnsignedIntVT, qxUnsignedIntVT}},
    {vcScriptFn<scriptScroll3>, "Scroll3VA", vcRegionVT, 1, {vscmVT}},
    {vcScriptFn<cmdLeft>, "left", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<cmdRight>, "right", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<cmdUp>, "up", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<cmdDown>, "down", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<cmdSpace>, "space", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<cmdHighlight>, "highlight", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<cmdSet>, "set", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
    {vcScriptFn<cmdDblclick>, "dblclick", qxVoidVT, 2, {vcPicklistVT, vcEventVT}},
};

void vcPicklist_RegisterDisplay(vscmSexp package) {
    for (const vscmCallbackRec& row : displayRows) vscmRegisterCallback(package, &row);
}
