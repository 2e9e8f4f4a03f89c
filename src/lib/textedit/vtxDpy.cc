// vtxDpy.cc -- the editor's display layer: the cursor, horizontal follow,
// row drawing into the cell window, the selection, vertical scrolling, the
// scroll bar, line markers, the notify list, the window title and the
// editor's messages.  Drawing happens only in a laid-out region; before
// that the record's fields are kept in step.

#include "vtxDpy.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxLine.h"

#include "vcNotify.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "vcVScroll.h"
#include "vcZb.h"
#include "vgCurses.h"
#include "vgDFont.h"
#include "vgDDraw.h"

#include "qxEx.h"
#include "qxMem.h"

#include "vsPath.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

/*
 * vtx_RegionLaidOut --
 *     Whether the editor's region has been laid out: it has a region, a
 *     cell window, and the region has had its first reframe.
 */
int vtx_RegionLaidOut(vtx* e) {
    return e->region != nullptr && e->cells != nullptr && vcRegionHasBeenReframed(e->region)
               ? 1
               : 0;
}


/*
 * vtx_DpyUpdate --
 *     Draws what changed in the cell window, in the editor's colours: the
 *     window's drawing context is shared with the regions drawn before.
 */
void vtx_DpyUpdate(vtx* e) {
    if (e->cells == nullptr || e->region == nullptr || vcRegionGC(e->region) == nullptr) return;
    vgCursesUpdate(e->cells);
}

// The window the editor's messages are shown in, or null.
struct vcWindow* vtx_Window(vtx* e) {
    return e != nullptr && e->region != nullptr ? vcRegionWindow(e->region) : nullptr;
}

/*
 * vtx_DpyEnsureRow --
 *     Grows the two scratch arrays so that a row of the window fits: tabs
 *     expanded whole may assemble up to cols + tab width cells, plus the
 *     NUL of a plain row.
 */
void vtx_DpyEnsureRow(vtx* e) {
    long need = static_cast<long>(e->cols) + std::max(vtx_TabsV, 1) + 1;
    if (need <= e->scratch_size + 1) return;
    qxMemFree(e->scratch_text);
    qxMemFree(e->scratch_attr);
    e->scratch_text = static_cast<char*>(qxMemCalloc(static_cast<size_t>(need), 1,
                                                     "vtxStructures(resized)"));
    e->scratch_attr = static_cast<uint8_t*>(qxMemCalloc(static_cast<size_t>(need), 1,
                                                        "vtxStructures(resized)"));
    e->scratch_size = static_cast<int32_t>(need - 1);
}

/*
 * vtx_DpyHscroll --
 *     Horizontal follow: scrolls so that a column is shown with a margin
 *     of up to ten columns; a move to column 0 always shows column 0.
 * Side effects:
 *     Changes hscroll; every row is redrawn when it changes (but not
 *     during a fast insert).
 */
void vtx_DpyHscroll(vtx* e, long col) {
    long cols = std::max<long>(e->cols, 1);
    long margin = std::min(cols - 1, 10L);
    long hscroll = e->hscroll;
    if (col > hscroll + cols - 1) {
        hscroll = std::min(col - cols + 1 + margin, col);
    } else if (col < hscroll) {
        hscroll = std::max(col - margin, 0L);
    }
    if (hscroll != static_cast<long>(e->hscroll)) {
        e->hscroll = static_cast<uint32_t>(hscroll);
        // A fast insert draws nothing; its end redraws every row.
        if (!(e->flags & vtxFlagFastInsert)) vtx_DpyVscroll(e);
    }
}

// Moves the drawn cursor only (with horizontal follow).
void vtx_DpyMoveto(vtx* e, long row, long col) {
    col = std::max(col, 0L);
    vtx_DpyHscroll(e, col);
    if (!vtx_RegionLaidOut(e)) return;
    long c = std::min<long>(col - static_cast<long>(e->hscroll), static_cast<long>(e->cols) - 1);
    vgCursesMove(e->cells, static_cast<int>(std::max(c, 0L)),
                 static_cast<int>(std::clamp<long>(row, 0, std::max(e->rows - 1, 0))));
}

// Moves the cursor: the record's row and column, then the drawn cursor.
void vtx_DpyMoveCursor(vtx* e, long row, long col) {
    e->cursor_row = static_cast<uint32_t>(std::max(row, 0L));
    e->cursor_col = static_cast<int32_t>(std::clamp(col, 0L, long{INT32_MAX}));
    vtx_DpyMoveto(e, row, col);
}

// Redraws every row.
void vtx_DpyVscroll(vtx* e) {
    vtx_DpyRefreshLines(e, 0);
}

// Redraws the rows from firstRow down.
void vtx_DpyRefreshLines(vtx* e, long firstRow) {
    if (!vtx_RegionLaidOut(e)) return;
    for (long r = std::max(firstRow, 0L); r < e->rows; r++) {
        vtx_DpyDrawline(e, r < e->row_count ? e->row_lines[r] : nullptr, r);
    }
}

/*
 * drawBorder --
 *     The marker band of a row: the line's marker region laid out in it,
 *     added to the editor's region for one refresh and removed again, or
 *     the band erased.
 */
static void drawBorder(vtx* e, vtxLine* line, long row) {
    if (e->left_border == 0) return;
    const vgRect* area = vcRegionArea(e->region);
    // Rows count down from the top, pixels up: the row's slot runs from
    // its bottom to just below the bottom of the row above.
    int bottom = vgCursesRowToPix(e->cells, static_cast<int>(row));
    int top = vgCursesRowToPix(e->cells, static_cast<int>(row) - 1) - 1;
    vgRect band = {area->x1, bottom, area->x1 + static_cast<int>(e->left_border) - 1, top};
    if (line != nullptr && vtx_LineMarker(line) != nullptr) {
        vcRegion* marker = vtx_LineMarker(line);
        vcRegionAddChild(e->region, marker);
        qxExTry(qxExAll, [&] {
            vcRegionReframe(marker, &band);
            vcRegionRefresh(marker, &band);
        }, [&] {
            vcRegionRemoveChild(marker);
            qxExThrow(qxExTagV, qxExErrV);
        });
        vcRegionRemoveChild(marker);
    } else if (vgDContext* gc = vcRegionGC(e->region)) {
        vgDEraseRect(gc, &band);
    }
}

// How far back from the last insert's point a row may start and still be
// found from it.
static const long kFastReach = 1L << 16;

/*
 * fastColumn --
 *     Finds where a column starts by stepping back from the point the
 *     last insert left in the line, when only characters one column wide
 *     lie between: a row drawn at the end of a long line then costs no
 *     scan of the line.
 * Results:
 *     Whether found; then the column's index, the column, the line's
 *     length.
 */
static bool fastColumn(vtx* e, const vtxLine* line, long want, long* index, long* col,
                       long* length) {
    if (line != e->fast_line || e->changes != e->fast_changes || line->text != e->fast_text ||
        vtx_TabsV != e->fast_tabs || e->fast_index > e->fast_length) {
        return false;
    }
    long back = e->fast_col - want;
    if (back < 0 || back > e->fast_index || back > kFastReach) return false;
    long at = e->fast_index - back;
    if (memchr(line->text + at, '\t', static_cast<size_t>(back)) != nullptr) return false;
    *index = at;
    *col = want;
    *length = e->fast_length;
    return true;
}

/*
 * vtx_DpyDrawline --
 *     Draws one row from a line (or clears it with no line): tabs expanded
 *     from hscroll, each cell with its attribute byte or-ed with the
 *     line's attribute; a line attribute fills the rest of the row.
 * Results:
 *     The number of cells assembled (0 before layout).
 */
int vtx_DpyDrawline(vtx* e, vtxLine* line, long row) {
    if (!vtx_RegionLaidOut(e) || row < 0 || row >= e->rows) return 0;
    vgCurses* w = e->cells;
    drawBorder(e, line, row);
    if (line == nullptr) {
        vgCursesMove(w, 0, static_cast<int>(row));
        vgCursesClrtoeol(w);
        return 0;
    }
    vtx_DpyEnsureRow(e);
    long tabs = std::max(vtx_TabsV, 1);
    // One scan up to the window's first column; the row ends with the
    // text or the window.
    long first = e->hscroll, cols = e->cols;
    long stop = first + cols;
    long col = 0, index, length;
    if (!fastColumn(e, line, first, &index, &col, &length)) {
        index = vtx_LineIndexOfColFrom(line, first, &col);
        length = vtx_LineIndexEol(line);
    }
    long n = 0;
    char* text = e->scratch_text;
    uint8_t* attrs = e->scratch_attr;
    long room = e->scratch_size;   // one byte kept for the NUL
    const uint8_t* lineAttrs = vtx_LineAttrs(line);
    for (; index < length && col < stop && n < room; index++) {
        unsigned char ch = static_cast<unsigned char>(line->text[index]);
        uint8_t a = lineAttrs != nullptr ? lineAttrs[index] : 0;
        long width = ch == '\t' ? tabs - col % tabs : 1;
        for (long k = 0; k < width && n < room; k++, col++) {
            if (col < first) continue;   // a tab begun left of the window
            text[n] = ch == '\t' ? ' ' : static_cast<char>(ch);
            attrs[n] = a;
            n++;
        }
    }
    text[n] = '\0';
    vgCursesMove(w, 0, static_cast<int>(row));
    if (lineAttrs == nullptr && line->line_attr == 0) {
        vgCurses_wattrset(w, 0);
        for (long i = 0; i < n; i++) vgCurses_waddrawch(w, static_cast<unsigned char>(text[i]));
        if (n < cols) vgCursesClrtoeol(w);
        return static_cast<int>(n);
    }
    for (long i = 0; i < n; i++) {
        vgCurses_wattrset(w, attrs[i] | line->line_attr);
        vgCurses_waddrawch(w, static_cast<unsigned char>(text[i]));
    }
    if (n < cols) {
        if (line->line_attr != 0) {
            vgCurses_wattrset(w, line->line_attr);
            for (long i = n; i < cols; i++) vgCurses_waddrawch(w, ' ');
        } else {
            vgCurses_wattrset(w, 0);
            vgCursesClrtoeol(w);
        }
    }
    vgCurses_wattrset(w, 0);
    return static_cast<int>(n);
}

/*
 * vtx_DpySelected --
 *     Inverts (on 1) or restores (0) the cells from the anchor to the
 *     cursor; the later end's cell is not selected.
 */
void vtx_DpySelected(vtx* e, int on) {
    if (!vtx_RegionLaidOut(e)) return;
    long rows = e->rows, cols = e->cols, hs = e->hscroll;
    long row = e->cursor_row, col = e->cursor_col;
    long d = static_cast<long>(e->anchor_number) - static_cast<long>(e->line_number);
    long a = row + d;
    long r1, c1, r2, c2;
    if (a > rows - 1) {
        r1 = row; c1 = col - hs; r2 = rows - 1; c2 = cols - 1;
    } else if (a < 0) {
        r1 = 0; c1 = 0; r2 = row; c2 = col - hs - 1;
    } else if (d >= 1) {
        r1 = row; c1 = col - hs; r2 = a; c2 = static_cast<long>(e->anchor_col) - hs - 1;
    } else if (d < 0) {
        r1 = a; c1 = static_cast<long>(e->anchor_col) - hs; r2 = row; c2 = col - hs - 1;
    } else {
        long lo = std::min<long>(col, e->anchor_col), hi = std::max<long>(col, e->anchor_col);
        if (lo == hi) return;   // nothing selected
        r1 = r2 = row; c1 = lo - hs; c2 = hi - hs - 1;
    }
    c1 = std::max(c1, 0L);
    c2 = std::min(c2, cols - 1);
    if (r1 == r2 && c2 < c1) return;
    if (c2 < -1) c2 = -1;
    vgCursesInvertArea(e->cells, static_cast<int>(r1), static_cast<int>(c1), static_cast<int>(r2),
                       static_cast<int>(c2), on);
}

// vtxScroll's move, the scroll bar set again when resetBar is true.
static void scrollBy(vtx* e, long n, bool resetBar) {
    if (n == 0 || e->top_line == nullptr) return;
    long m = 0;
    vtxLine* top = e->top_line;
    if (n > 0) {
        while (m < n && top->next != nullptr) top = top->next, m++;
    } else {
        while (m < -n && top->prev != nullptr) top = top->prev, m++;
    }
    if (m == 0) return;
    long oldRow = e->cursor_row;
    e->top_line = top;
    vtx_LineSetVisible(e);
    vtx_DpyVscroll(e);
    // The cursor's line (or the row just past the last line) keeps its
    // number; its new row, when it is still on screen.
    long r = n > 0 ? oldRow - m : oldRow + m;
    if (r >= 0 && r < e->rows) {
        vtx_DpyMoveCursor(e, r, e->cursor_col);
    } else if (n > 0) {
        e->line_number = static_cast<uint32_t>(static_cast<long>(e->line_number) + m - oldRow);
        vtx_DpyMoveCursor(e, 0, 0);
    } else {
        e->line_number =
            static_cast<uint32_t>(static_cast<long>(e->line_number) + (e->rows - 1 - oldRow) - m);
        vtx_DpyMoveCursor(e, e->rows - 1, 0);
    }
    if (resetBar) vtx_DpyResetScroll(e);
}

/*
 * vtxScroll --
 *     Scrolls the window by n lines (positive: towards the end), keeping
 *     the cursor on its line while that line stays on screen.
 */
void vtxScroll(vtx* e, long n) {
    scrollBy(e, n, true);
}

// The pixel height of one text line for the scroll bar: the height of
// font 18, looked up once.
static int lineHeight() {
    static int height = 0;
    if (height == 0 && vcBrastileV != nullptr && vcBrastileV->display != nullptr) {
        int w = 0, h = 0;
        vgDFontInfo(vcBrastileV->display, 18, &w, &h, nullptr, nullptr);
        height = std::max(h, 1);
    }
    return height > 0 ? height : 16;
}

// The editor's bar, while it stands.
static vcRegion* barOf(vtx* e) {
    return e->scroll_region != nullptr && !vcRegionDestroyed(e->scroll_region) ? e->scroll_region
                                                                              : nullptr;
}

/*
 * vtx_DpyResetScroll --
 *     Brings the scroll bar in step with the window: the bar counts from
 *     the bottom, its low value the lines below the window in units of the
 *     line height.  Nothing is set when the four values agree already.
 */
void vtx_DpyResetScroll(vtx* e) {
    vcRegion* bar = barOf(e);
    if (bar == nullptr || !vtx_RegionLaidOut(e) || (e->flags & vtxFlagFastInsert)) return;
    int64_t h = lineHeight();
    int64_t total = int64_t(e->line_count) * h;
    int64_t below = (int64_t(e->rows) - e->cursor_row - 1) * h;
    int64_t value = std::max<int64_t>(total - int64_t(e->line_number) * h - below, 0);
    const vgRect* area = vcRegionVisibleArea(e->region);
    int64_t high = value + (area != nullptr ? area->y2 - area->y1 : 0);
    auto clip = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (vcRegionIsVisible(e->region)) {
        int mn = 0, mx = 0, lo = 0, hi = 0;
        vcVScrollGet(bar, &mn, &mx, &lo, &hi);
        bool same = lo == clip(value) && hi == clip(high) && (mx == clip(total - 1) || total - 1 <= high);
        if (!same) {
            vcVScrollSet(bar, 0, clip(total - 1), clip(value), clip(high));
            vgRect r = *vcRegionArea(bar);
            vcRegionReframe(bar, &r);
            vcRegionRefresh(bar, &r);
        }
    }
    vtx_DpyNotify(e);
}

// Calls the notify list with the editor.
void vtx_DpyNotify(vtx* e) {
    if (e->notify == nullptr) return;
    qxWord value = reinterpret_cast<qxWord>(e);
    vcNotifyCall1(e->notify, vtxVT, &value);
}

/*
 * The bar's procedures: each runs inside the editor's command hooks and
 * first drops a selection.
 */
template <class Fn>
static void barCommand(qxWord data, Fn fn) {
    vtx* e = reinterpret_cast<vtx*>(data);
    vtx_Precmd(e);
    if (e->selecting) vtx_CmdAnch(e);
    fn(e);
    vtx_Postcmd(e);
}

static void barLineUp(qxWord data, vcEvent*) { barCommand(data, [](vtx* e) { vtxScroll(e, -1); }); }
static void barLineDown(qxWord data, vcEvent*) { barCommand(data, [](vtx* e) { vtxScroll(e, 1); }); }
static void barPageUp(qxWord data, vcEvent*) { barCommand(data, vtx_CmdGpgup); }
static void barPageDown(qxWord data, vcEvent*) { barCommand(data, vtx_CmdGpgdn); }

// The elevator dragged: the top line the bar shows, without setting the
// bar back; then the notify list.
static void barDrag(qxWord data, int, int) {
    barCommand(data, [](vtx* e) {
        vcRegion* bar = barOf(e);
        if (bar == nullptr) return;
        int mx = 0, hi = 0;
        vcVScrollGet(bar, nullptr, &mx, nullptr, &hi);
        int64_t h = lineHeight();
        int64_t top = (std::max<int64_t>(int64_t(mx) - hi, 0) + h - 1) / h + 1;
        scrollBy(e, static_cast<long>(top - (int64_t(e->line_number) - e->cursor_row)), false);
    });
    vtx_DpyNotify(reinterpret_cast<vtx*>(data));
}

/*
 * vtx_DpyCreateScroll --
 *     The vertical scroll bar "solla scrollbar" over the whole text.
 * Results:
 *     The bar's region (reference count 0), or null in a program that
 *     has no scroll bars.
 */
vcRegion* vtx_DpyCreateScroll(vtx* e) {
    if (vcVScrollFacV == nullptr) return nullptr;
    int total = static_cast<int>(std::min<int64_t>(int64_t(e->line_count) * lineHeight(), INT32_MAX));
    qxWord d = reinterpret_cast<qxWord>(e);
    return vcHVScrollCreate("solla scrollbar", 0, total, 0, total, 6, barLineUp, d, barLineDown, d,
                            barDrag, d, barPageUp, d, barPageDown, d, 0);
}

/*
 * ----------------------------------------------------------------------
 * Line markers, notify list, title
 * ----------------------------------------------------------------------
 */

static vtxLine* lineNumbered(vtx* e, long number) {
    if (number < 1 || number > static_cast<long>(e->line_count)) return nullptr;
    return vtx_LineNumbered(e, number);
}

/*
 * vtxSetLineMarker --
 *     Gives a line (1-based number) a marker region (a reference is
 *     taken) in place of its old one, and draws its band when shown.
 */
void vtxSetLineMarker(vtx* e, long number, vcRegion* marker) {
    vtxLine* line = lineNumbered(e, number);
    if (line == nullptr) return;
    vcRegion* old = vtx_LineMarker(line);
    vtx_LineSetMarker(line, marker != nullptr ? vcRegionCopy(marker) : nullptr);
    if (old != nullptr) vcRegionFree(old);
    int r = vtx_LineIsVisible(e, line);
    if (r >= 0 && vtx_RegionLaidOut(e)) drawBorder(e, line, r);
}

void vtxClearLineMarker(vtx* e, long number) {
    vtxSetLineMarker(e, number, nullptr);
}

// Releases every line's marker and erases the border strip.
void vtxClearAllLineMarkers(vtx* e) {
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        if (vcRegion* old = vtx_LineMarker(l)) {
            vtx_LineSetMarker(l, nullptr);
            vcRegionFree(old);
        }
    }
    if (e->left_border > 0 && vtx_RegionLaidOut(e)) {
        if (vgDContext* gc = vcRegionGC(e->region)) {
            const vgRect* area = vcRegionArea(e->region);
            vgRect strip = {area->x1, area->y1, area->x1 + static_cast<int>(e->left_border) - 1,
                            area->y2};
            vgDEraseRect(gc, &strip);
        }
    }
}

void vtxSetNotify(vtx* e, vcNotifyProc fn, qxWord data) {
    if (e->notify == nullptr) e->notify = vcNotifyCreate();
    vcNotifyAdd(e->notify, fn, data);
}

void vtxClearNotify(vtx* e) {
    if (e->notify != nullptr) vcNotifyDestroy(e->notify);
    e->notify = nullptr;
}

/*
 * vtx_SetTitleAndIconName --
 *     The window's title becomes the file name and its icon name the
 *     name and extension, when the window belongs to the editor's region.
 */
void vtx_SetTitleAndIconName(vtx* e) {
    vcWindow* window = vtx_Window(e);
    if (window == nullptr || vcWinOwnerRegion(window) != e->region) return;
    vcWinSetTitle(window, e->file_name);
    vs_Parts parts;
    vs_Split(e->file_name, &parts);
    std::string icon(parts.name);
    if (!parts.ext.empty()) icon += "." + std::string(parts.ext);
    if (!icon.empty()) vcWinSetIconName(window, icon.c_str());
}

/*
 * vtx_ErrFile --
 *     Reports a message about a file (its path the one argument), with the
 *     system's reason, when there is one, as a line of its own.
 */
void vtx_ErrFile(vtx* e,                // the editor
                 int number,            // the message of the "vtx" file
                 const char* path,      // the file
                 const char* reason)    // why, or null
{
    qxErr* error = nullptr;
    qxExTry(qxExAll, [&] {
        error = qxErrBuild(nullptr, VTX_MSG_FILE, number, path);
        if (reason != nullptr) qxErrAppendText(error, reason);
    }, [&] {
        error = qxExErrV;   // the failure to build it is reported in its place
        qxExErrV = nullptr;
    });
    vcErrReport(vtx_Window(e), nullptr, error);
}
