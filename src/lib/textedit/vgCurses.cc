// vgCurses.cc -- character-cell windows: desired and drawn screens of
// cells, writing into the desired screen, and the refresh that redraws
// only the runs of cells that changed.

#include "vgCurses.h"

#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgDFont.h"

#include "qxMem.h"

#include <algorithm>
#include <cstring>

static const char* const tagV = "vgCurses";

// Colours of the row decoration.
enum { decorColour = 16, decorHighlight = 19 };

/*
 * Small helpers.
 */

static bool hasCells(const vgCurses* w) {
    return w->desired.cells != nullptr;
}

static vgCursesCell cellOf(uint32_t attr, int byte) {
    return static_cast<vgCursesCell>(((attr & 0xFF) << 8) | (byte & 0xFF));
}

// Widens a row's change range over [c1, c2].
static void widen(vgCurses* w, int row, int c1, int c2) {
    if (w->first_changed[row] < 0 || c1 < w->first_changed[row]) w->first_changed[row] = c1;
    if (w->last_changed[row] < 0 || c2 > w->last_changed[row]) w->last_changed[row] = c2;
}

static void setRect(vgRect* r, int x1, int y1, int x2, int y2) {
    r->x1 = x1;
    r->y1 = y1;
    r->x2 = x2;
    r->y2 = y2;
}

static int rowStep(const vgCurses* w) {
    return static_cast<int>(w->cell_height) + (w->spaced ? 5 : 0);
}

/*
 * Creation, geometry and release.
 */

/*
 * vgCursesCreate --
 *     Allocates a window and both screen states (no cells until the first
 *     reframe) and measures the fixed-pitch form of the font.
 * Results:
 *     The new window.
 */
vgCurses* vgCursesCreate(vgDDisplay* display,   // display whose font is measured
                         int font,              // font id; the fixed-pitch form is used
                         int flags)             // vgCursesSpaced | vgCursesNoMargin
{
    vgCurses* w = static_cast<vgCurses*>(qxMemCalloc(1, sizeof(vgCurses), tagV));
    w->font = static_cast<uint32_t>(font) | vgFontFixed;
    w->spaced = (flags & vgCursesSpaced) ? 1 : 0;
    w->no_margin = (flags & vgCursesNoMargin) ? 1 : 0;
    uint32_t style = w->no_margin ? vgCursesCaret : vgCursesIbeam;
    w->desired.cursor_style = w->drawn.cursor_style = style;
    int cw = 0, ch = 0;
    vgDFontInfo(display, static_cast<int>(w->font), &cw, &ch, nullptr, nullptr);
    w->cell_width = static_cast<uint32_t>(std::max(cw, 1));
    w->cell_height = static_cast<uint32_t>(std::max(ch, 1));
    setRect(&w->cursor_rect, -1, -1, -1, -1);
    setRect(&w->last_cursor_rect, -1, -1, -1, -1);
    w->attr = 0x0F;
    w->tab_width = 8;
    return w;
}

/*
 * vgCursesDestroy --
 *     Frees the cells, the change arrays, the states and the window.
 */
void vgCursesDestroy(vgCurses* w) {
    if (w == nullptr) return;
    vgCurses_delwin(w);
    qxMemFree(w);
}

/*
 * vgCursesDimensions --
 *     The columns and rows that fit in a pixel rectangle (0 or more).
 */
void vgCursesDimensions(vgCurses* w,          // window (font and flags)
                        const vgRect* frame,  // pixel rectangle
                        int* cols,            // out
                        int* rows)            // out
{
    int cw = static_cast<int>(w->cell_width), ch = static_cast<int>(w->cell_height);
    int m = w->no_margin ? 0 : 4;
    int nc = (frame->x2 - frame->x1 - 5 - m) / cw;
    int height = frame->y2 - frame->y1 - 5;
    int nr;
    if (!w->spaced) {
        nr = height / ch;
    } else {
        nr = height / (ch + 5);
        if (height >= 0 && height % (ch + 5) >= ch) nr++;
    }
    if (cols != nullptr) *cols = std::max(nc, 0);
    if (rows != nullptr) *rows = std::max(nr, 0);
}

/*
 * vgCursesDesiredSize --
 *     The pixel size of a window of cols x rows cells in a font, measured
 *     on the framework's display.
 */
void vgCursesDesiredSize(int font, int flags, int cols, int rows, int* width, int* height) {
    int cw = 1, ch = 1;
    vgDDisplay* d = vcBrastileV != nullptr ? vcZbDdisplay(vcBrastileV) : nullptr;
    if (d != nullptr) vgDFontInfo(d, font | vgFontFixed, &cw, &ch, nullptr, nullptr);
    int h;
    if (!(flags & vgCursesSpaced)) {
        h = rows * ch + 6;
    } else {
        h = rows * (ch + 5) + ((flags & vgCursesNoMargin) ? 1 : 5);
    }
    // The columns that fit leave a margin of 4 pixels beyond the 5 of the
    // frame (none with flag 4): the width makes room for it.
    if (width != nullptr) *width = cols * cw + 6 + ((flags & vgCursesNoMargin) ? 0 : 4);
    if (height != nullptr) *height = h;
}

/*
 * vgCursesReframe --
 *     Lays the window out in a rectangle of a drawing target: makes the
 *     cells on the first call, resizes them (contents dropped) when the
 *     size changed.
 */
void vgCursesReframe(vgCurses* w, vgDContext* target, const vgRect* frame) {
    w->target = target;
    w->frame = *frame;
    w->clip = *frame;
    setRect(&w->cursor_rect, -1, -1, -1, -1);
    setRect(&w->last_cursor_rect, -1, -1, -1, -1);
    int cols, rows;
    vgCursesDimensions(w, frame, &cols, &rows);
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (!hasCells(w)) {
        vgCurses_initwin(w, rows, cols);
        w->desired.cursor_mode = vgCursesCursorSecondary;
        w->drawn.cursor_mode = vgCursesNoCursor;
    } else if (rows != w->rows || static_cast<uint32_t>(cols) != w->cols) {
        vgCurses_reszwin(w, rows, cols);
    }
}

int vgCursesColToPix(vgCurses* w, int col) {
    int x = w->frame.x1 + col * static_cast<int>(w->cell_width) + 3;
    return (w->spaced && !w->no_margin) ? x + 2 : x;
}

int vgCursesRowToPix(vgCurses* w, int row) {
    int ch = static_cast<int>(w->cell_height);
    if (!w->spaced) return w->frame.y2 - (row + 1) * ch - 2;
    return w->frame.y2 - (row + 1) * (ch + 5) + (w->no_margin ? 3 : 2);
}

int vgCursesPixToCol(vgCurses* w, int x) {
    int col = (x - w->frame.x1 - 3) / static_cast<int>(w->cell_width);
    return std::clamp(col, 0, std::max(static_cast<int>(w->cols) - 1, 0));
}

int vgCursesPixToRow(vgCurses* w, int y) {
    int row = (w->frame.y2 - y - 3) / rowStep(w);
    return std::clamp(row, 0, std::max(w->rows - 1, 0));
}

/*
 * Cursor, attributes and queries.
 */

/*
 * vgCursesMove --
 *     Moves the cursor to (row, column).
 * Results:
 *     0, or 1 (nothing moved) when the column is outside the window or the
 *     row outside the scroll region.
 */
int vgCursesMove(vgCurses* w, int col, int row) {
    return vgCurses_wmove(w, row, col);
}

int vgCurses_wmove(vgCurses* w, int row, int col) {
    if (!hasCells(w) || col < 0 || col >= static_cast<int>(w->cols) || row < w->scroll_top ||
        row > w->scroll_bottom) {
        return 1;
    }
    w->desired.cur_row = row;
    w->desired.cur_col = col;
    return 0;
}

void vgCursesGetxy(vgCurses* w, int* col, int* row) {
    if (col != nullptr) *col = w->desired.cur_col;
    if (row != nullptr) *row = w->desired.cur_row;
}

void vgCursesGetsize(vgCurses* w, int* cols, int* rows) {
    if (cols != nullptr) *cols = hasCells(w) ? static_cast<int>(w->cols) : 0;
    if (rows != nullptr) *rows = hasCells(w) ? w->rows : 0;
}

/*
 * vgCursesGetbounds --
 *     Copies the frame into out; with a null out returns the frame itself.
 */
vgRect* vgCursesGetbounds(vgCurses* w, vgRect* out) {
    if (out == nullptr) return &w->frame;
    *out = w->frame;
    return out;
}

void vgCursesAttribute(vgCurses* w, int value) {
    w->attr = (w->attr & 0x0F) | (static_cast<uint32_t>(value) & 0xF0);
}

void vgCurses_wattrset(vgCurses* w, int value) {
    w->attr = static_cast<uint32_t>(value) & 0xFF;
}

void vgCursesCursor(vgCurses* w, int mode) {
    w->desired.cursor_mode = static_cast<uint32_t>(mode);
}

void vgCursesStyle(vgCurses* w, int style) {
    w->desired.cursor_style = static_cast<uint32_t>(style);
}

void vgCursesClip(vgCurses* w, const vgRect* clip) {
    w->clip = *clip;
}

/*
 * Writing.
 */

/*
 * chadd --
 *     Writes one byte at the cursor, cooked (control characters act or
 *     show as "^X") or raw.
 * Results:
 *     0, or 1 when the cursor is outside the window (or a newline finds no
 *     next row).
 */
static int chadd(vgCurses* w, int byte, bool cooked) {
    vgCursesScreen* s = &w->desired;
    if (!hasCells(w) || s->cur_row < 0 || s->cur_row >= w->rows || s->cur_col < 0 ||
        s->cur_col >= static_cast<int>(w->cols)) {
        return 1;
    }
    byte &= 0xFF;
    if (cooked) {
        switch (byte) {
        case 8:
            if (s->cur_col > 0) s->cur_col--;
            return 0;
        case 9: {
            int n = static_cast<int>(w->tab_width) - s->cur_col % static_cast<int>(w->tab_width);
            for (int i = 0; i < std::max(n, 1); i++) {
                if (chadd(w, ' ', false)) return 1;
            }
            return 0;
        }
        case 10:
            if (s->cur_row == w->scroll_bottom) {
                if (!w->scroll_ok || vgCurses_scroll(w)) return 1;
                s->cur_row = std::min(s->cur_row + 1, w->scroll_bottom);
            } else if (s->cur_row + 1 < w->rows) {
                s->cur_row++;
            } else {
                return 1;
            }
            s->cur_col = 0;
            return 0;
        case 13:
            s->cur_col = 0;
            return 0;
        case 127:
            return chadd(w, '^', false) || chadd(w, '?', false);
        default:
            if (byte < 32) return chadd(w, '^', false) || chadd(w, byte + 64, false);
            break;
        }
    }
    vgCursesCell cell = cellOf(w->attr, byte);
    vgCursesCell& at = s->cells[s->cur_row][s->cur_col];
    if (at != cell) {
        at = cell;
        widen(w, s->cur_row, s->cur_col, s->cur_col);
    }
    if (s->cur_col < static_cast<int>(w->cols) - 1) s->cur_col++;
    return 0;
}

int vgCurses_waddch(vgCurses* w, int byte) { return chadd(w, byte, true); }
int vgCurses_waddrawch(vgCurses* w, int byte) { return chadd(w, byte, false); }
int vgCursesAddch(vgCurses* w, int byte) { return chadd(w, byte, false); }

/*
 * vgCurses_waddstr --
 *     Writes each byte of a string raw.
 * Results:
 *     1 at the first failing write (the rest is not written), else 0.
 */
int vgCurses_waddstr(vgCurses* w, const char* text) {
    for (const char* p = text; p != nullptr && *p != '\0'; p++) {
        if (chadd(w, static_cast<unsigned char>(*p), false)) return 1;
    }
    return 0;
}

int vgCursesAddstr(vgCurses* w, const char* text) { return vgCurses_waddstr(w, text); }

/*
 * vgCurses_wclrtoeol --
 *     Blanks the desired cells from the cursor to the end of its row.
 */
void vgCurses_wclrtoeol(vgCurses* w) {
    vgCursesScreen* s = &w->desired;
    if (!hasCells(w) || s->cur_row < 0 || s->cur_row >= w->rows) return;
    vgCursesCell* row = s->cells[s->cur_row];
    int first = -1, last = -1;
    for (int c = std::max(s->cur_col, 0); c < static_cast<int>(w->cols); c++) {
        if (row[c] == VG_CURSES_BLANK) continue;
        row[c] = VG_CURSES_BLANK;
        if (first < 0) first = c;
        last = c;
    }
    if (first >= 0) widen(w, s->cur_row, first, last);
}

void vgCursesClrtoeol(vgCurses* w) { vgCurses_wclrtoeol(w); }

// Fills a desired row with attr and spaces.
static void fillRow(vgCurses* w, vgCursesCell* row) {
    vgCursesCell blank = cellOf(w->attr, ' ');
    std::fill(row, row + w->cols, blank);
}

/*
 * vgCurses_werase --
 *     Fills the scroll region with spaces in the current attribute, marks
 *     it changed and puts the cursor at its top left.
 */
void vgCurses_werase(vgCurses* w) {
    if (!hasCells(w)) return;
    for (int r = w->scroll_top; r <= w->scroll_bottom; r++) {
        fillRow(w, w->desired.cells[r]);
        w->first_changed[r] = 0;
        w->last_changed[r] = static_cast<int>(w->cols) - 1;
    }
    w->desired.cur_row = w->scroll_top;
    w->desired.cur_col = 0;
}

void vgCurses_wclear(vgCurses* w) {
    vgCurses_werase(w);
    w->redraw_all = 1;
}

void vgCursesClear(vgCurses* w) { vgCurses_wclear(w); }

/*
 * vgCurses_scroll --
 *     Scrolls the scroll region up one row when scrolling is allowed and
 *     the cursor is inside the region.
 * Results:
 *     0 when it scrolled, else 1.
 */
int vgCurses_scroll(vgCurses* w) {
    vgCursesScreen* s = &w->desired;
    if (!hasCells(w) || !w->scroll_ok || s->cur_row < w->scroll_top ||
        s->cur_row > w->scroll_bottom) {
        return 1;
    }
    vgCursesCell* top = s->cells[w->scroll_top];
    for (int r = w->scroll_top; r < w->scroll_bottom; r++) s->cells[r] = s->cells[r + 1];
    fillRow(w, top);
    s->cells[w->scroll_bottom] = top;
    for (int r = w->scroll_top; r <= w->scroll_bottom; r++) {
        w->first_changed[r] = 0;
        w->last_changed[r] = static_cast<int>(w->cols) - 1;
    }
    if (s->cur_row > w->scroll_top) s->cur_row--;
    return 0;
}

/*
 * vgCurses_touchrect --
 *     Marks the cells between two corners (ordered and clamped) changed.
 */
void vgCurses_touchrect(vgCurses* w, int row1, int col1, int row2, int col2) {
    if (!hasCells(w)) return;
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    int lastRow = w->rows - 1, lastCol = static_cast<int>(w->cols) - 1;
    row1 = std::clamp(row1, 0, lastRow);
    row2 = std::clamp(row2, 0, lastRow);
    col1 = std::clamp(col1, 0, lastCol);
    col2 = std::clamp(col2, 0, lastCol);
    for (int r = row1; r <= row2; r++) widen(w, r, col1, col2);
}

void vgCurses_touchwin(vgCurses* w) {
    vgCurses_touchrect(w, 0, 0, w->rows - 1, static_cast<int>(w->cols) - 1);
}

void vgCursesTouchwin(vgCurses* w) { vgCurses_touchwin(w); }

/*
 * vgCursesInvertArea --
 *     Sets (on 1) or clears (on 0) the selection bit of a stream of cells:
 *     row1 from col1 to its end, the rows between whole, row2 up to col2;
 *     a column of -1 skips its end row.
 */
void vgCursesInvertArea(vgCurses* w, int row1, int col1, int row2, int col2, int on) {
    if (!hasCells(w)) return;
    int lastCol = static_cast<int>(w->cols) - 1;
    auto span = [&](int row, int c1, int c2) {
        if (row < 0 || row >= w->rows) return;
        c1 = std::max(c1, 0);
        c2 = std::min(c2, lastCol);
        vgCursesCell* cells = w->desired.cells[row];
        bool flipped = false;
        for (int c = c1; c <= c2; c++) {
            if (((cells[c] & 0x8000) != 0) != (on != 0)) {
                cells[c] ^= 0x8000;
                flipped = true;
            }
        }
        if (flipped) widen(w, row, c1, c2);
    };
    if (row1 == row2) {
        if (col1 != -1 && col2 != -1) span(row1, std::min(col1, col2), std::max(col1, col2));
        return;
    }
    if (row1 > row2) {
        std::swap(row1, row2);
        std::swap(col1, col2);
    }
    if (col1 != -1) span(row1, col1, lastCol);
    for (int r = row1 + 1; r < row2; r++) span(r, 0, lastCol);
    if (col2 != -1) span(row2, 0, col2);
}

/*
 * Cells.
 */

// A rows x cols block of blank rows.
static vgCursesCell** makeRows(int rows, int cols) {
    vgCursesCell** table =
        static_cast<vgCursesCell**>(qxMemCalloc(static_cast<size_t>(rows), sizeof(vgCursesCell*), tagV));
    for (int r = 0; r < rows; r++) {
        table[r] = static_cast<vgCursesCell*>(
            qxMemMalloc(static_cast<size_t>(cols) * sizeof(vgCursesCell), tagV));
        std::fill(table[r], table[r] + cols, VG_CURSES_BLANK);
    }
    return table;
}

static void freeRows(vgCursesCell** table, int rows) {
    if (table == nullptr) return;
    for (int r = 0; r < rows; r++) qxMemFree(table[r]);
    qxMemFree(table);
}

static void makeChangeArrays(vgCurses* w, int rows) {
    w->first_changed = static_cast<int32_t*>(qxMemMalloc(static_cast<size_t>(rows) * sizeof(int32_t), tagV));
    w->last_changed = static_cast<int32_t*>(qxMemMalloc(static_cast<size_t>(rows) * sizeof(int32_t), tagV));
    std::fill(w->first_changed, w->first_changed + rows, -1);
    std::fill(w->last_changed, w->last_changed + rows, -1);
}

/*
 * vgCurses_initwin --
 *     Makes both screens of rows x cols blank cells and resets the writing
 *     state; the next refresh redraws everything.
 */
void vgCurses_initwin(vgCurses* w, int rows, int cols) {
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    vgCurses_delwin(w);
    w->rows = rows;
    w->cols = static_cast<uint32_t>(cols);
    w->desired.cells = makeRows(rows, cols);
    w->drawn.cells = makeRows(rows, cols);
    makeChangeArrays(w, rows);
    w->desired.cur_row = w->desired.cur_col = w->drawn.cur_row = w->drawn.cur_col = 0;
    w->attr = 0x0F;
    w->tab_width = 8;
    w->redraw_all = 1;
    w->scroll_ok = 0;
    w->scroll_top = 0;
    w->scroll_bottom = rows - 1;
}

/*
 * vgCurses_reszwin --
 *     New blank screens of a new size; the cursors go home, every cell is
 *     marked changed and the next refresh redraws everything.
 */
void vgCurses_reszwin(vgCurses* w, int rows, int cols) {
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    freeRows(w->desired.cells, w->rows);
    freeRows(w->drawn.cells, w->rows);
    if (rows != w->rows) {
        qxMemFree(w->first_changed);
        qxMemFree(w->last_changed);
        makeChangeArrays(w, rows);
    }
    w->rows = rows;
    w->cols = static_cast<uint32_t>(cols);
    w->desired.cells = makeRows(rows, cols);
    w->drawn.cells = makeRows(rows, cols);
    w->desired.cur_row = w->desired.cur_col = w->drawn.cur_row = w->drawn.cur_col = 0;
    w->redraw_all = 1;
    w->scroll_top = 0;
    w->scroll_bottom = rows - 1;
    for (int r = 0; r < rows; r++) {
        w->first_changed[r] = 0;
        w->last_changed[r] = cols - 1;
    }
}

/*
 * vgCurses_delwin --
 *     Frees the cells and change arrays (the window record stays).
 */
void vgCurses_delwin(vgCurses* w) {
    freeRows(w->desired.cells, w->rows);
    freeRows(w->drawn.cells, w->rows);
    qxMemFree(w->first_changed);
    qxMemFree(w->last_changed);
    w->desired.cells = w->drawn.cells = nullptr;
    w->first_changed = w->last_changed = nullptr;
    w->rows = 0;
    w->cols = 0;
}

/*
 * Drawing.
 */

// The pixel rectangle of a cell, kept in cursor_rect.
static vgRect* cellRect(vgCurses* w, int row, int col) {
    int x = vgCursesColToPix(w, col), y = vgCursesRowToPix(w, row);
    setRect(&w->cursor_rect, x, y, x + static_cast<int>(w->cell_width) - 1,
            y + static_cast<int>(w->cell_height) - 1);
    return &w->cursor_rect;
}

/*
 * drawRun --
 *     Draws n characters of one attribute with their left edge at column
 *     col of row: one text call, in the font variant and the colours the
 *     attribute asks for.
 */
static void drawRun(vgCurses* w, int row, int col, const char* text, unsigned attr) {
    vgDContext* c = w->target;
    int font = static_cast<int>(w->font);
    if (attr & vgCursesAttrBold) font |= vgFontBold;
    if (attr & vgCursesAttrItalic) font |= vgFontItalic;
    int oldFont = c->font;
    if (font != oldFont) vgDFont(c, font);
    bool inverse = (attr & (vgCursesAttrInverse | vgCursesAttrSelect)) != 0;
    int fg = c->color, bg = c->background;
    if (inverse) {
        vgDColor(c, bg);
        vgDBackground(c, fg);
    }
    vgDDrawImageText(c, text, vgCursesColToPix(w, col), vgCursesRowToPix(w, row));
    if (inverse) {
        vgDColor(c, fg);
        vgDBackground(c, bg);
    }
    if (font != oldFont && oldFont >= 0) vgDFont(c, oldFont);
}

// One cell drawn on its own.
static void drawCell(vgCurses* w, int row, int col, vgCursesCell cell) {
    char text[2] = {static_cast<char>(cell & 0xFF), '\0'};
    if (text[0] == '\0') text[0] = ' ';
    drawRun(w, row, col, text, cell >> 8);
}

/*
 * decorate --
 *     The decoration of a row of a spaced window: a 2-pixel rule under it
 *     without margin, else an engraved frame round it.
 */
static void decorate(vgCurses* w, int row) {
    if (!w->spaced) return;
    vgDContext* c = w->target;
    int x1 = vgCursesColToPix(w, 0), x2 = vgCursesColToPix(w, static_cast<int>(w->cols)) - 1;
    int y1 = vgCursesRowToPix(w, row), y2 = y1 + static_cast<int>(w->cell_height) - 1;
    int old = vgDColor(c, decorColour);
    if (w->no_margin) {
        vgDLine(c, x1, y1 - 3, x2, y1 - 3);
        vgDColor(c, decorHighlight);
        vgDLine(c, x1, y1 - 2, x2, y1 - 2);
    } else {
        vgRect outer, inner;
        setRect(&outer, x1 - 2, y1 - 2, x2 + 2, y2 + 2);
        setRect(&inner, x1 - 1, y1 - 1, x2 + 1, y2 + 1);
        vgDFrameRect(c, &outer);
        vgDColor(c, decorHighlight);
        vgDFrameRect(c, &inner);
    }
    vgDColor(c, old);
}

/*
 * removeCursor --
 *     Takes away the cursor drawn by the last refresh: a block or a hollow
 *     frame by drawing its cell again, a caret or an I-beam by drawing it
 *     in the background colour and marking the cells it reaches changed.
 */
static void drawCursorShape(vgCurses* w, int row, int col, unsigned mode, unsigned style);

static void removeCursor(vgCurses* w) {
    vgCursesScreen* d = &w->drawn;
    if (d->cursor_mode == vgCursesNoCursor || w->last_cursor_rect.x1 == -1) return;
    int r = d->cur_row, c = d->cur_col;
    if (r < 0 || r >= w->rows || c < 0 || c >= static_cast<int>(w->cols)) return;
    if (d->cursor_style == vgCursesBlock) {
        drawCell(w, r, c, d->cells[r][c]);
        return;
    }
    if (d->cursor_style == vgCursesIbeam && d->cursor_mode == vgCursesCursorSecondary) return;
    vgDContext* gc = w->target;
    int old = vgDColor(gc, gc->background);
    drawCursorShape(w, r, c, d->cursor_mode, d->cursor_style);
    vgDColor(gc, old);
    if (d->cursor_style == vgCursesCaret) {
        vgCurses_touchrect(w, r, c - 1, r + 1, c);
    } else {
        vgCurses_touchrect(w, r - 1, c - 1, r + 1, c);
    }
}

/*
 * drawCursorShape --
 *     Draws a cursor form at a cell in the current colour (a block in mode
 *     1 is the cell with its inverse bit flipped).
 */
static void drawCursorShape(vgCurses* w, int row, int col, unsigned mode, unsigned style) {
    vgDContext* c = w->target;
    vgRect* cell = cellRect(w, row, col);
    int x = cell->x1, y = cell->y1, top = cell->y2;
    if (style == vgCursesBlock) {
        if (mode == vgCursesCursorOn) {
            vgCursesCell v = w->desired.cells[row][col];
            drawCell(w, row, col, static_cast<vgCursesCell>(v ^ 0x8000));
        } else {
            vgDFrameRect(c, cell);
        }
    } else if (style == vgCursesIbeam) {
        if (mode != vgCursesCursorOn) return;
        vgDLine(c, x, y, x, top);
        vgDLine(c, x + 1, y, x + 1, top);
        vgDLine(c, x - 2, y - 1, x + 3, y - 1);
        vgDLine(c, x - 2, top + 1, x + 3, top + 1);
    } else if (mode == vgCursesCursorOn) {
        for (int dx = -3; dx <= 3; dx++) {
            int height = 3 - (dx < 0 ? -dx : dx);
            vgDLine(c, x + dx, y - 3, x + dx, y - 3 + height);
        }
    } else {
        for (int dy = -3; dy <= 3; dy++) {
            for (int dx = -3; dx <= 3; dx++) {
                int distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
                if (distance <= 3 && (dx + dy + 6) % 2 == 0) vgDPoint(c, x + dx, y + dy);
            }
        }
    }
    vgDupRect(cell, &w->cursor_rect);
}

/*
 * redrawRange --
 *     Copies a row's changed cells into the drawn screen and draws them
 *     as runs of equal attribute, one text call per run.
 */
static void redrawRange(vgCurses* w, int row) {
    int first = w->first_changed[row], last = w->last_changed[row];
    if (first < 0) return;
    last = std::min(last, static_cast<int>(w->cols) - 1);
    decorate(w, row);
    vgCursesCell* want = w->desired.cells[row];
    vgCursesCell* shown = w->drawn.cells[row];
    char stackText[256];
    char* text = w->cols < sizeof stackText
                     ? stackText
                     : static_cast<char*>(qxMemMalloc(w->cols + 1, tagV));
    int runStart = first, n = 0;
    unsigned runAttr = want[first] >> 8;
    for (int c = first; c <= last; c++) {
        vgCursesCell cell = want[c];
        shown[c] = cell;
        unsigned attr = cell >> 8;
        if (attr != runAttr) {
            text[n] = '\0';
            drawRun(w, row, runStart, text, runAttr);
            runStart = c;
            runAttr = attr;
            n = 0;
        }
        char ch = static_cast<char>(cell & 0xFF);
        text[n++] = ch == '\0' ? ' ' : ch;
    }
    text[n] = '\0';
    drawRun(w, row, runStart, text, runAttr);
    if (text != stackText) qxMemFree(text);
    w->first_changed[row] = w->last_changed[row] = -1;
}

/*
 * vgCurses_wrefresh --
 *     Brings the drawn screen up to the desired one on the target: the old
 *     cursor removed, every cell or the changed runs drawn, the new cursor
 *     drawn.  Nothing happens without a target or cells.
 */
void vgCurses_wrefresh(vgCurses* w) {
    if (w->target == nullptr || !hasCells(w)) return;
    removeCursor(w);
    if (w->redraw_all) {
        vgDEraseRect(w->target, &w->frame);
        for (int r = 0; r < w->rows; r++) {
            std::copy(w->desired.cells[r], w->desired.cells[r] + w->cols, w->drawn.cells[r]);
            w->first_changed[r] = w->last_changed[r] = -1;
            decorate(w, r);
            for (int c = 0; c < static_cast<int>(w->cols); c++) {
                if (w->desired.cells[r][c] != VG_CURSES_BLANK) drawCell(w, r, c, w->desired.cells[r][c]);
            }
        }
        w->redraw_all = 0;
    } else {
        for (int r = 0; r < w->rows; r++) redrawRange(w, r);
    }
    vgCursesScreen* d = &w->drawn;
    d->cur_row = std::clamp(w->desired.cur_row, 0, w->rows - 1);
    d->cur_col = std::clamp(w->desired.cur_col, 0, static_cast<int>(w->cols) - 1);
    d->cursor_mode = w->desired.cursor_mode;
    d->cursor_style = w->desired.cursor_style;
    if (d->cursor_mode != vgCursesNoCursor) {
        drawCursorShape(w, d->cur_row, d->cur_col, d->cursor_mode, d->cursor_style);
    }
    vgDupRect(cellRect(w, d->cur_row, d->cur_col), &w->last_cursor_rect);
}

// Selects the window's font on the target (a request only when it
// changes); the font before, for restoreFont.
static int selectFont(vgCurses* w) {
    int old = w->target->font;
    if (old != static_cast<int>(w->font)) vgDFont(w->target, static_cast<int>(w->font));
    return old;
}

static void restoreFont(vgCurses* w, int old) {
    if (old >= 0 && old != w->target->font) vgDFont(w->target, old);
}

/*
 * vgCursesUpdate --
 *     Refreshes on the target in the window's font, clipped to its clip
 *     rectangle; the target's clip and font are restored.
 */
void vgCursesUpdate(vgCurses* w) {
    if (w->target == nullptr) return;
    vgDContext* c = w->target;
    vgRect oldClip;
    int oldFont = selectFont(w);
    vgDClip(c, &w->clip, &oldClip);
    vgCurses_wrefresh(w);
    vgDClip(c, &oldClip, nullptr);
    restoreFont(w, oldFont);
}

/*
 * vgCursesRefresh --
 *     Repairs a damaged rectangle: erases it, marks the cells under it
 *     changed and (with a target) refreshes them clipped to it and to the
 *     window's clip.
 */
void vgCursesRefresh(vgCurses* w, const vgRect* damaged) {
    if (w->target == nullptr || !hasCells(w)) return;
    vgDContext* c = w->target;
    vgRect area;
    if (!vgInceptRect(damaged, &w->clip, &area)) return;
    vgRect oldClip;
    vgDClip(c, &area, &oldClip);
    vgDEraseRect(c, &area);
    vgCurses_touchrect(w, vgCursesPixToRow(w, area.y2), vgCursesPixToCol(w, area.x1),
                       vgCursesPixToRow(w, area.y1), vgCursesPixToCol(w, area.x2));
    int oldFont = selectFont(w);
    vgCurses_wrefresh(w);
    restoreFont(w, oldFont);
    vgDClip(c, &oldClip, nullptr);
}
