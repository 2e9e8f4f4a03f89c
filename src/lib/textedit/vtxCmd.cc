// vtxCmd.cc -- the editor's commands.  Every command works on the record
// with the line store and the text primitives, pushes what undo needs in
// the order the undo executors take it back, and redraws through the
// display layer.  Positions are 1-based line numbers and display columns;
// the cursor may stand on the row just past the last line.

#include "vtxCmd.h"

#include "vtxDpy.h"
#include "vtxIndex.h"
#include "vtxLine.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include "vcRegion.h"
#include "vgCurses.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// Lines nearer than this are reached by walking, farther ones through the
// line index.
static const long kNearWalk = 64;

/*
 * ----------------------------------------------------------------------
 * Shared queries
 * ----------------------------------------------------------------------
 */

// The line on the cursor's row, or null on the row past the last line.
vtxLine* vtx_CursorLine(vtx* e) {
    return e->cursor_row < static_cast<uint32_t>(std::max(e->row_count, 0))
               ? e->row_lines[e->cursor_row]
               : nullptr;
}

/*
 * vtxIsEof --
 *     Whether the cursor is past the text: on the row after the last line,
 *     or on the last line at or right of its end column.
 */
int vtxIsEof(vtx* e) {
    if (e->line_number > e->line_count) return 1;
    return e->line_number == e->line_count &&
                   e->cursor_col >= vtx_LineColEol(e->last_line)
               ? 1
               : 0;
}

// Half a window: ceil(rows / 2) - 1, rows the "height" before layout.
long vtx_HalfWindow(vtx* e) {
    long rows = vtx_RegionLaidOut(e) ? e->rows : std::min<long>(e->height, VTX_MAX_ROWS);
    return (rows + 1) / 2 - 1;
}

/*
 * vtx_LineNumbered --
 *     The line with a number (clamped to the list): walked from the nearest
 *     of the first line, the last line and the cursor's line when that is
 *     near, else found through the line index.
 */
vtxLine* vtx_LineNumbered(vtx* e, long number) {
    long count = e->line_count;
    number = std::clamp(number, 1L, std::max(count, 1L));
    vtxLine* from = e->first_line;
    long at = 1;
    if (count - number < number - at) from = e->last_line, at = count;
    vtxLine* cur = vtx_CursorLine(e);
    if (cur != nullptr && std::labs(static_cast<long>(e->line_number) - number) < std::labs(at - number)) {
        from = cur;
        at = e->line_number;
    }
    if (std::labs(at - number) > kNearWalk) {
        vtxLine* line = vtx_IndexLine(e, number);
        if (line != nullptr) return line;
    }
    while (at < number && from->next != nullptr) from = from->next, at++;
    while (at > number && from->prev != nullptr) from = from->prev, at--;
    return from;
}

// Moves a line along the list by up to n lines (negative: back).
static vtxLine* stepLines(vtxLine* line, long n, long* moved) {
    long m = 0;
    while (n > 0 && line->next != nullptr) line = line->next, n--, m++;
    while (n < 0 && line->prev != nullptr) line = line->prev, n++, m++;
    if (moved != nullptr) *moved = m;
    return line;
}

// The row table rebuilt and every row redrawn.
static void redisplay(vtx* e) {
    vtx_LineSetVisible(e);
    vtx_DpyVscroll(e);
}

static void savePosCmd(vtx* e) {
    vtx_UndoSavePos(e);
    vtx_UndoSaveCmd(e, vtxUndoGoto);
}

// A read-only editor reports 1031; the command then changes nothing.
static bool readOnly(vtx* e) {
    if (!(e->flags & vtxFlagReadOnly)) return false;
    vtx_Err(e, 0, VTX_READ_ONLY);
    return true;
}

static bool printable(int ch) {
    return ch == '\t' || (ch >= 0 && ch < 256 && isprint(ch));
}

/*
 * ----------------------------------------------------------------------
 * Motions
 * ----------------------------------------------------------------------
 */

/*
 * vtx_upline --
 *     One line up: the row above, or the window moved back half a window
 *     when the cursor is on row 0.  At the first line nothing moves.
 */
void vtx_upline(vtx* e) {
    if (e->cursor_row > 0) {
        e->line_number--;
        vtx_DpyMoveCursor(e, e->cursor_row - 1, e->cursor_col);
    } else if (e->top_line != e->first_line) {
        long m;
        e->top_line = stepLines(e->top_line, -std::max(vtx_HalfWindow(e), 1L), &m);
        redisplay(e);
        e->line_number--;
        vtx_DpyMoveCursor(e, m - 1, e->cursor_col);
        vtx_DpyResetScroll(e);
    }
}

/*
 * vtx_dnline --
 *     One line down: the row below, or the window moved on half a window
 *     from the last row.  Callers test the end of the text first.
 */
void vtx_dnline(vtx* e) {
    if (static_cast<long>(e->cursor_row) != e->rows - 1) {
        e->line_number++;
        vtx_DpyMoveCursor(e, e->cursor_row + 1, e->cursor_col);
    } else if (e->top_line != e->last_line) {
        long m;
        e->top_line = stepLines(e->top_line, std::max(vtx_HalfWindow(e), 1L), &m);
        vtx_LineSetVisible(e);
        if (!(e->flags & vtxFlagFastInsert)) vtx_DpyVscroll(e);
        e->line_number++;
        vtx_DpyMoveCursor(e, static_cast<long>(e->cursor_row) + 1 - m, e->cursor_col);
        if (!(e->flags & vtxFlagFastInsert)) vtx_DpyResetScroll(e);
    }
}

// Right by a character or a word; at a line's end to the next line.
static void goRight(vtx* e, bool word) {
    if (vtxIsEof(e)) return;
    savePosCmd(e);
    vtxLine* line = vtx_CursorLine(e);
    long col = e->cursor_col;
    if (col < vtx_LineColEol(line)) {
        long next = word ? vtx_LineColNextWord(line, col) : col + 1;
        vtx_DpyMoveCursor(e, e->cursor_row, std::max(next, col + 1));
    } else {
        vtx_dnline(e);
        vtx_DpyMoveCursor(e, e->cursor_row, 0);
    }
}

void vtx_CmdGcright(vtx* e) { goRight(e, false); }
void vtx_CmdGwright(vtx* e) { goRight(e, true); }

// Left by a character or a word; at column 0 to the previous line's end.
static void goLeft(vtx* e, bool word) {
    savePosCmd(e);
    vtxLine* line = vtx_CursorLine(e);
    long col = e->cursor_col;
    if (col > 0) {
        long prev = word ? vtx_LineColPrevWord(line, col) : col - 1;
        vtx_DpyMoveCursor(e, e->cursor_row, std::clamp(prev, 0L, col - 1));
        return;
    }
    if (e->line_number > 1) vtx_upline(e);
    vtx_DpyMoveCursor(e, e->cursor_row, vtx_LineColEol(vtx_CursorLine(e)));
}

void vtx_CmdGcleft(vtx* e) { goLeft(e, false); }
void vtx_CmdGwleft(vtx* e) { goLeft(e, true); }

void vtx_CmdGeol(vtx* e) {
    savePosCmd(e);
    if (e->cursor_col >= vtx_LineColEol(vtx_CursorLine(e)) && !vtxIsEof(e)) vtx_dnline(e);
    vtx_DpyMoveCursor(e, e->cursor_row, vtx_LineColEol(vtx_CursorLine(e)));
}

void vtx_CmdGbol(vtx* e) {
    savePosCmd(e);
    if (e->cursor_col == 0) vtx_upline(e);
    vtx_DpyMoveCursor(e, e->cursor_row, 0);
}

void vtx_CmdGup(vtx* e) {
    savePosCmd(e);
    vtx_upline(e);
}

void vtx_CmdGdn(vtx* e) {
    if (vtxIsEof(e)) return;
    savePosCmd(e);
    vtx_dnline(e);
}

/*
 * vtx_CmdGpgdn, vtx_CmdGpgup --
 *     A page (rows - 2 lines, at least 1) on or back; the cursor keeps its
 *     line while it stays on screen.  Refused with 1034 / 1035 while the
 *     last / first line is on screen.
 */
void vtx_CmdGpgdn(vtx* e) {
    if (vtx_LineIsVisible(e, e->last_line) >= 0) {
        vtx_Err(e, 0, VTX_AT_END);
        return;
    }
    savePosCmd(e);
    long step = std::max(e->rows - 2, 1), m;
    long oldRow = e->cursor_row;
    e->top_line = stepLines(e->top_line, step, &m);
    redisplay(e);
    long row = oldRow - m;
    if (row >= 0) {
        vtx_DpyMoveCursor(e, row, e->cursor_col);
    } else {
        e->line_number = static_cast<uint32_t>(static_cast<long>(e->line_number) + m - oldRow);
        vtx_DpyMoveCursor(e, 0, 0);
    }
    vtx_DpyResetScroll(e);
}

void vtx_CmdGpgup(vtx* e) {
    if (vtx_LineIsVisible(e, e->first_line) >= 0) {
        vtx_Err(e, 0, VTX_AT_BEGINNING);
        return;
    }
    savePosCmd(e);
    long step = std::max(e->rows - 2, 1), m;
    long oldRow = e->cursor_row;
    e->top_line = stepLines(e->top_line, -step, &m);
    redisplay(e);
    long row = oldRow + m;
    if (row < e->rows) {
        vtx_DpyMoveCursor(e, row, e->cursor_col);
    } else {
        long newRow = e->rows - 1;
        e->line_number = static_cast<uint32_t>(static_cast<long>(e->line_number) - m + (newRow - oldRow));
        vtx_DpyMoveCursor(e, newRow, 0);
    }
    vtx_DpyResetScroll(e);
}

/*
 * place --
 *     Puts the cursor on a line (its number given) at a column: on its row
 *     when shown, else with the line half a window from the top.
 */
static void place(vtx* e, vtxLine* line, long number, long col) {
    e->line_number = static_cast<uint32_t>(number);
    int r = vtx_LineIsVisible(e, line);
    if (r >= 0) {
        vtx_DpyMoveCursor(e, r, col);
        return;
    }
    long m;
    e->top_line = stepLines(line, -vtx_HalfWindow(e), &m);
    redisplay(e);
    vtx_DpyMoveCursor(e, m, col);
    vtx_DpyResetScroll(e);
}

/*
 * vtxMove --
 *     Goes to a line (clamped to the text) and column (lowered to the
 *     line's end column; the last line's end column past the text).
 */
void vtxMove(vtx* e, long number, long col) {
    savePosCmd(e);
    long count = e->line_count;
    vtxLine* line = vtx_LineNumbered(e, number);
    long eol = vtx_ColEol(e, line);
    col = number > count ? eol : std::clamp(col, 0L, eol);
    place(e, line, std::clamp(number, 1L, std::max(count, 1L)), col);
}

void vtxGoto(vtx* e, long number) {
    vtxMove(e, number, 0);
}

void vtxBeginningOfBuffer(vtx* e) {
    vtxMove(e, 1, 0);
}

// The end column of the real last line, however long the text.
void vtxEndOfBuffer(vtx* e) {
    savePosCmd(e);
    place(e, e->last_line, e->line_count, vtx_LineColEol(e->last_line));
}

// Makes a line the top line, the cursor at its start.
void vtxGotoTop(vtx* e, long number) {
    savePosCmd(e);
    vtxLine* line = vtx_LineNumbered(e, number);
    e->line_number = static_cast<uint32_t>(std::clamp(number, 1L, static_cast<long>(e->line_count)));
    e->top_line = line;
    redisplay(e);
    vtx_DpyMoveCursor(e, 0, 0);
    vtx_DpyResetScroll(e);
}

/*
 * ----------------------------------------------------------------------
 * Search and replace
 * ----------------------------------------------------------------------
 */

/*
 * vtx_CmdSearchNext --
 *     Searches forward from the cursor for the search pattern.
 * Results:
 *     1 found (the cursor just after the match), 0 not found.
 */
int vtx_CmdSearchNext(vtx* e) {
    vtxLine* line = vtx_CursorLine(e);
    if (e->search_pattern[0] == '\0' || line == nullptr) return 0;
    long steps = 0, col = 0, length = 0;
    vtxLine* found = vtx_LineSearch(e->search_pattern, line, e->cursor_col, &steps, &col, &length);
    if (found == nullptr) return 0;
    savePosCmd(e);
    e->match_length = static_cast<uint32_t>(length);
    e->line_number = static_cast<uint32_t>(e->line_number + steps);
    int r = vtx_LineIsVisible(e, found);
    if (r >= 0) {
        vtx_DpyMoveCursor(e, r, col);
        return 1;
    }
    long m;
    e->top_line = stepLines(found, -static_cast<long>(e->cursor_row), &m);
    redisplay(e);
    vtx_DpyMoveCursor(e, m, col);
    vtx_DpyResetScroll(e);
    return 1;
}

void vtx_CmdGnext(vtx* e) {
    if (e->search_pattern[0] == '\0') return;
    if (!vtx_CmdSearchNext(e)) vtx_Err(e, 0, VTX_SEARCH_NOTFOUND, e->search_pattern);
}

/*
 * vtx_ReplaceMatch --
 *     Replaces the last match (the match-length characters ending at the
 *     cursor) with the replacement text.
 * Results:
 *     0, or 2 for a read-only editor (reported).
 */
int vtx_ReplaceMatch(vtx* e) {
    if (readOnly(e)) return 2;
    vtxLine* line = vtx_CursorLine(e);
    if (line == nullptr) return 0;
    vtxLine* copy = vtx_LineCopy(e, line);
    long col = e->cursor_col;
    vtx_TextReplace(e, line, e->cursor_col, &col, e->match_length, e->replace_text);
    copy->next = nullptr;
    copy->prev = line;
    vtx_UndoSaveLine(e, copy);
    vtx_UndoSaveCmd(e, vtxUndoReplace);
    vtx_DpyDrawline(e, line, e->cursor_row);
    vtx_DpyMoveCursor(e, e->cursor_row, col);
    return 0;
}

// Inverts (1) or restores (0) the cells of the match before the cursor.
void vtx_RepHilite(vtx* e, int on) {
    if (!vtx_RegionLaidOut(e) || e->match_length == 0) return;
    long c2 = static_cast<long>(e->cursor_col) - static_cast<long>(e->hscroll) - 1;
    long c1 = c2 + 1 - static_cast<long>(e->match_length);
    c1 = std::max(c1, 0L);
    c2 = std::min(c2, static_cast<long>(e->cols) - 1);
    if (c2 < c1) return;
    vgCursesInvertArea(e->cells, static_cast<int>(e->cursor_row), static_cast<int>(c1),
                       static_cast<int>(e->cursor_row), static_cast<int>(c2), on);
    // The replace loop shows the match while it waits for a key.
    vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
    if (vcRegionIsVisible(e->region)) vtx_DpyUpdate(e);
}

/*
 * ----------------------------------------------------------------------
 * The anchor
 * ----------------------------------------------------------------------
 */

// Turns the selection on (the anchor at the cursor) or off; no undo.
void vtx_AnchorToggle(vtx* e) {
    e->selecting = !e->selecting;
    if (e->selecting) {
        e->anchor_row = e->cursor_row;
        e->anchor_col = static_cast<uint32_t>(e->cursor_col);
        e->anchor_line = vtx_CursorLine(e);
        e->anchor_number = e->line_number;
    }
    if ((e->flags & vtxFlagBlockCursor) && e->cells != nullptr) {
        vgCursesCursor(e->cells, e->selecting ? 2 : static_cast<int>(e->cursor_shape));
    }
}

void vtx_CmdAnch(vtx* e) {
    vtx_UndoSaveAnch(e);
    vtx_UndoSaveCmd(e, vtxUndoAnchor);
    vtx_AnchorToggle(e);
}

/*
 * ----------------------------------------------------------------------
 * Insertion
 * ----------------------------------------------------------------------
 */

// The column after a character inserted at a column.
static long colAfter(int ch, long col) {
    long tabs = std::max(vtx_TabsV, 1);
    return ch == '\t' ? col + tabs - col % tabs : col + 1;
}

static bool fastPointHolds(vtx* e, vtxLine* line);
static void keepFastPoint(vtx* e, vtxLine* line, long index, long length, long col);

/*
 * vtx_CmdIchar --
 *     Inserts a printable character or TAB at the cursor (a newline splits
 *     the line; anything else is ignored), padding rows and columns.  The
 *     undo record names the bytes put in, not a copy of the line; where
 *     the last insert left the cursor, the line is not scanned again.
 * Results:
 *     0, or 2 for a read-only editor (reported).
 */
int vtx_CmdIchar(vtx* e, int ch, int attr) {
    if (readOnly(e)) return 2;
    if (ch == '\n') return vtx_CmdInewl(e);
    if (!printable(ch)) return 0;
    vtxLine* last = e->last_line;
    vtx_TextPadRow(e, static_cast<int>(e->cursor_row));
    vtxLine* line = vtx_CursorLine(e);
    if (line == nullptr) return 0;
    long col = e->cursor_col;
    long index = -1, length = -1;    // the cursor's index and its line's length, when known
    if (fastPointHolds(e, line)) {
        index = e->fast_index;
        length = e->fast_length;
    } else {
        length = vtx_LineLength(line);
    }
    long before = length;
    bool hadAttrs = vtx_LineAttrs(line) != nullptr;
    if (index < 0) {
        vtx_TextPadCol(e, line, col);
        length = -1;
    }
    vtx_UndoSavePos(e);
    vtx_UndoSavePtr(e, last);
    long first = vtx_TextInsertChar(e, line, ch, attr, col, &index, &length);
    if (first < 0) {                 // nothing went in: only the padding, if any
        first = before;
        index = length = -1;
    }
    long after = length >= 0 ? length : vtx_LineLength(line);
    // Padding up to the column, if any, went in at the old end.
    vtx_UndoSaveInsert(e, std::min(first, before), after - before, hadAttrs);
    vtx_UndoSaveCmd(e, vtxUndoChar);
    long end = colAfter(ch, col);
    keepFastPoint(e, index >= 0 ? line : nullptr, index, length, end);
    vtx_DpyDrawline(e, line, e->cursor_row);
    vtx_DpyMoveCursor(e, e->cursor_row, end);
    if (e->cursor_col != end) e->fast_line = nullptr;
    return 0;
}

/*
 * typeRun --
 *     Types a run of printable characters (no newline) at the cursor, as
 *     vtx_CmdIchar would one after another, when the cursor stands where
 *     the character before it went in: the line's tail moves once for the
 *     run, while the undo ring gets each character's records and the
 *     cursor (with its horizontal follow) each character's column.  The
 *     row is drawn once at the end.
 * Results:
 *     The number of characters typed: 0 when the point is not known, and
 *     fewer than given where the line would reach its longest length
 *     (the rest then goes one by one).
 */
static size_t typeRun(vtx* e, const char* run, size_t size, int attr) {
    vtxLine* line = vtx_CursorLine(e);
    if (size == 0 || line == nullptr || !fastPointHolds(e, line)) return 0;
    long i = e->fast_index;
    long n = e->fast_length;
    long col = e->cursor_col;
    // The limits of vtx_TextInsertChar, checked for each character.
    size_t m = 0;
    for (long c = col; m < size && c <= VTX_MAX_TEXT - 2 * vtx_TabsV &&
                       n + static_cast<long>(m) + 2 <= VTX_MAX_TEXT;
         m++) {
        c = colAfter(static_cast<unsigned char>(run[m]), c);
    }
    if (m == 0) return 0;
    long count = static_cast<long>(m);
    long need = n + count + 1;
    if (need > line->capacity) {
        vtx_LineRealloc(e, line, std::min(std::max(need, line->capacity + line->capacity / 2L),
                                          static_cast<long>(VTX_MAX_TEXT)));
    } else {
        vtx_LineOwn(line);
    }
    uint8_t* attrs = vtx_LineAttrs(line);
    bool hadAttrs = attrs != nullptr;
    memmove(line->text + i + count, line->text + i, static_cast<size_t>(n - i) + 1);
    memcpy(line->text + i, run, m);
    if (attrs != nullptr) {
        // The character before the run made the attribute bytes when its
        // attribute needed them.
        memmove(attrs + i + count, attrs + i, static_cast<size_t>(n - i) + 1);
        memset(attrs + i, attr != 0 ? attr : int(e->text_color), m);
    }
    vtx_TextChanged(e);

    vtxLine* last = e->last_line;
    uint32_t hscroll = e->hscroll;
    uint8_t saved = e->flags & vtxFlagFastInsert;
    e->flags |= vtxFlagFastInsert;
    long c = col;
    for (long k = 0; k < count; k++) {
        vtx_UndoSavePos(e);
        vtx_UndoSavePtr(e, last);
        vtx_UndoSaveInsert(e, i + k, 1, hadAttrs);
        vtx_UndoSaveCmd(e, vtxUndoChar);
        c = colAfter(static_cast<unsigned char>(run[k]), c);
        e->cursor_col = static_cast<int32_t>(c);
        vtx_DpyHscroll(e, c);
    }
    e->flags = static_cast<uint8_t>((e->flags & ~vtxFlagFastInsert) | saved);
    keepFastPoint(e, line, i + count, n + count, c);
    if (e->hscroll != hscroll) {
        vtx_DpyVscroll(e);
    } else {
        vtx_DpyDrawline(e, line, e->cursor_row);
    }
    vtx_DpyMoveCursor(e, e->cursor_row, c);
    return m;
}

/*
 * vtx_CmdIchars --
 *     Types a string: each character as vtx_CmdIchar would (newlines
 *     split, other characters that are not printable are ignored), with
 *     the same text, undo records, cursor and display, but each run of
 *     printable characters moves the line's tail once.
 * Results:
 *     2 when the editor is read only, else 0.
 */
int vtx_CmdIchars(vtx* e,              // the editor
                  const char* text,    // the characters
                  size_t size,         // how many
                  int attr)            // their attribute (0: plain)
{
    size_t k = 0;
    while (k < size) {
        int ch = static_cast<unsigned char>(text[k++]);
        if (vtx_CmdIchar(e, ch, attr) == 2) return 2;
        if (ch == '\n' || !printable(ch)) continue;
        // The characters up to the next newline, without those that the
        // command ignores, go in as one run where the point is known.
        std::string run;
        for (; k < size && text[k] != '\n'; k++) {
            if (printable(static_cast<unsigned char>(text[k]))) run += text[k];
        }
        for (size_t j = typeRun(e, run.data(), run.size(), attr); j < run.size(); j++) {
            if (vtx_CmdIchar(e, static_cast<unsigned char>(run[j]), attr) == 2) return 2;
        }
    }
    return 0;
}

/*
 * vtx_CmdInewl --
 *     Splits the cursor's line at the cursor; the cursor goes to the start
 *     of the new line.
 */
int vtx_CmdInewl(vtx* e) {
    if (readOnly(e)) return 2;
    vtxLine* copy = vtx_LineCopy(e, vtx_CursorLine(e));
    vtxLine* last = e->last_line;
    vtx_TextPadRow(e, static_cast<int>(e->cursor_row));
    vtxLine* line = vtx_CursorLine(e);
    if (line == nullptr) {
        vtx_LineListFree(copy);
        return 0;
    }
    long col = e->cursor_col;
    vtx_UndoSavePos(e);
    vtx_UndoSavePtr(e, last);
    vtx_UndoSaveLine(e, copy);
    vtx_UndoSaveCmd(e, vtxUndoNewline);
    vtx_TextNewline(e, line, col);
    redisplay(e);
    if (static_cast<long>(e->cursor_row) == e->rows - 1) {
        vtx_dnline(e);
        vtx_DpyMoveCursor(e, e->cursor_row, 0);
    } else {
        e->line_number++;
        vtx_DpyMoveCursor(e, e->cursor_row + 1, 0);
    }
    vtx_DpyResetScroll(e);
    return 0;
}

/*
 * vtx_CmdIrange --
 *     Pastes the paste buffer at the cursor: the line's tail goes after the
 *     last pasted line.
 */
int vtx_CmdIrange(vtx* e) {
    if (readOnly(e)) return 2;
    vtxLine* last = e->last_line;
    vtx_TextPadRow(e, static_cast<int>(e->cursor_row));
    vtxLine* line = vtx_CursorLine(e);
    if (line == nullptr) return 0;
    long col = e->cursor_col;
    vtxLine* next = line->next;
    vtxLine* head = nullptr;
    vtxLine* tail = nullptr;
    long count = 0;
    vtx_TextCopyPaste(e, &head, &tail, &count);
    if (head == nullptr) return 0;
    vtxLine* copy = vtx_LineCopy(e, line);
    vtxLine* rest = vtx_LineCopyRange(e, line, col, vtx_LineColEol(line));
    vtx_UndoSavePos(e);
    vtx_UndoSavePtr(e, last);
    vtx_UndoSaveLine(e, copy);
    vtx_UndoSavePtr(e, line);
    vtx_UndoSavePtr(e, next);
    vtx_UndoSaveNuml(e, count);
    vtx_UndoSaveCmd(e, vtxUndoPaste);
    vtx_TextDelete(e, line, col, vtx_LineColEol(line));
    vtx_TextPadCol(e, line, col);
    // The first pasted line joins the line at the cursor, the others and
    // the line's old tail follow it.
    vtx_TextAppend(e, line, head);
    vtxLine* others = head->next;
    if (others != nullptr) {
        others->prev = nullptr;
        vtx_TextInsrange(e, others, tail, line, count - 1);
    } else {
        tail = line;
    }
    head->next = nullptr;
    vtx_LineFree(head);
    vtx_TextAppend(e, tail, rest);
    vtx_LineFree(rest);
    vtx_TextChanged(e);
    vtx_LineSetVisible(e);
    vtx_DpyRefreshLines(e, e->cursor_row);
    vtx_DpyMoveCursor(e, e->cursor_row, col);
    vtx_DpyResetScroll(e);
    return 0;
}

/*
 * appendText --
 *     Appends text to the end of the buffer in segments ended by newlines:
 *     printable characters and TABs join the last line (others are
 *     dropped), a newline starts a new last line.  With draw, the last
 *     line's row is redrawn after each segment.
 */
static void appendText(vtx* e, const char* text, int attr, bool draw) {
    if (text == nullptr) text = "";
    std::string seg;
    for (const char* p = text;; p++) {
        if (*p != '\0' && *p != '\n') {
            if (printable(static_cast<unsigned char>(*p))) seg += *p;
            continue;
        }
        vtxLine* line = e->last_line;
        long n = vtx_LineLength(line);
        if (!seg.empty()) {
            vtx_LineRealloc(e, line, n + static_cast<long>(seg.size()) + 1);
            memcpy(line->text + n, seg.data(), seg.size());
            line->text[n + static_cast<long>(seg.size())] = '\0';
            if (vtx_LineAttrs(line) != nullptr || attr != 0) {
                vtx_AttrCreate(e, line);
                vtx_AttrSetRange(e, line, n, n + static_cast<long>(seg.size()) - 1, attr);
            }
        }
        if (*p == '\n') {
            vtxLine* fresh = vtx_LineAlloc(e, static_cast<long>(seg.size()) + 1);
            vtx_TextInsline(e, fresh, nullptr);
        }
        seg.clear();
        if (draw) {
            vtx_LineSetVisible(e);
            int r = vtx_LineIsVisible(e, line);
            if (r >= 0) {
                vtx_DpyDrawline(e, line, r);
                if (line != e->last_line && r + 1 < e->rows) vtx_DpyDrawline(e, e->last_line, r + 1);
                vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
            }
        }
        if (*p == '\0') break;
    }
}

void vtx_CmdAline(vtx* e, const char* text, int attr) {
    appendText(e, text, attr, true);
    vtx_LineSetVisible(e);
    vtx_DpyResetScroll(e);
}

void vtxFastAppend(vtx* e, const char* text, int attr) {
    appendText(e, text, attr, false);
}

/*
 * vtxFastAppendFinished --
 *     Ends a run of fast appends or inserts: marks the text changed, drops
 *     the oldest lines beyond "max_lines" and redraws.  Dropping lines
 *     clears the undo ring (whose records may name them) and a selection
 *     whose anchor went with them.
 */
void vtxFastAppendFinished(vtx* e) {
    // The point the last fast insert left stays known while its line does.
    bool fastHeld = e->fast_changes == e->changes;
    vtx_TextChanged(e);
    if (e->max_lines > 0 && e->line_count > e->max_lines) {
        long drop = static_cast<long>(e->line_count) - static_cast<long>(e->max_lines);
        fastHeld = fastHeld && static_cast<long>(e->line_number) > drop;
        long topNumber = static_cast<long>(e->line_number) - static_cast<long>(e->cursor_row);
        long anchorNumber = e->anchor_number;
        bool topDropped = topNumber <= drop;
        vtxLine* first = e->first_line;
        vtxLine* keep = stepLines(first, drop, nullptr);
        keep->prev->next = nullptr;
        keep->prev = nullptr;
        e->first_line = keep;
        vtx_IndexInvalidate(e);
        vtx_UndoClear(e);
        if (e->selecting && anchorNumber <= drop) vtx_AnchorToggle(e);
        if (e->selecting) e->anchor_number = static_cast<uint32_t>(anchorNumber - drop);
        vtx_LineListFree(first);
        e->line_count = static_cast<uint32_t>(e->line_count - drop);
        long number = std::max(static_cast<long>(e->line_number) - drop, 1L);
        if (topDropped) {
            e->top_line = keep;
            topNumber = 1;
        } else {
            topNumber -= drop;
        }
        long row = std::clamp(number - topNumber, 0L, static_cast<long>(e->rows) - 1);
        if (number - topNumber > row) {
            // The cursor's line stays the cursor's line: the top follows it.
            topNumber = number - row;
            e->top_line = stepLines(e->first_line, topNumber - 1, nullptr);
        }
        e->line_number = static_cast<uint32_t>(topNumber + row);
        e->cursor_row = static_cast<uint32_t>(row);
    }
    if (fastHeld) e->fast_changes = e->changes;
    vtx_LineSetVisible(e);
    vtx_DpyResetScroll(e);
    vtx_DpyVscroll(e);
    vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
}

/*
 * fastPointHolds --
 *     Whether the cursor is where the last fast insert left it, on a line
 *     nothing changed since: its byte index and length are then known
 *     without scanning the line.
 */
static bool fastPointHolds(vtx* e, vtxLine* line) {
    return vtx_KnownPoint(e, line) && e->cursor_col == e->fast_col;
}

/*
 * vtx_KnownPoint --
 *     Whether the point the last insert left in a line still holds
 *     (wherever the cursor went since): the column fast_col then starts
 *     byte fast_index, and the line is fast_length bytes long.
 */
bool vtx_KnownPoint(vtx* e, const vtxLine* line) {
    return line != nullptr && line == e->fast_line && e->changes == e->fast_changes &&
           line->text == e->fast_text && vtx_TabsV == e->fast_tabs && e->fast_index >= 0 &&
           e->fast_index <= e->fast_length && e->fast_length < line->capacity &&
           line->text[e->fast_length] == '\0';
}

// The column queries of vtxLine.h for a line of an editor: past the known
// point of a long line they scan only what lies after it.
long vtx_IndexOfCol(vtx* e, const vtxLine* line, long col) {
    if (vtx_KnownPoint(e, line) && col >= e->fast_col) {
        return vtx_LineIndexOfColAfter(line, col, e->fast_index, e->fast_col);
    }
    return vtx_LineIndexOfCol(line, col);
}

long vtx_ColOfIndex(vtx* e, const vtxLine* line, long index) {
    if (vtx_KnownPoint(e, line) && index >= e->fast_index) {
        return vtx_LineColOfIndexAfter(line, index, e->fast_index, e->fast_col);
    }
    return vtx_LineColOfIndex(line, index);
}

long vtx_ColEol(vtx* e, const vtxLine* line) {
    if (vtx_KnownPoint(e, line)) return vtx_LineColSpan(line->text, e->fast_index, LONG_MAX, e->fast_col);
    return vtx_LineColEol(line);
}

long vtx_Length(vtx* e, const vtxLine* line) {
    return vtx_KnownPoint(e, line) ? e->fast_length : vtx_LineLength(line);
}

/*
 * keepFastPoint --
 *     Remembers that the cursor's column starts a byte index of a line of
 *     the length given (no line: nothing is known).
 */
static void keepFastPoint(vtx* e, vtxLine* line, long index, long length, long col) {
    e->fast_line = line;
    if (line == nullptr) return;
    e->fast_text = line->text;
    e->fast_index = index;
    e->fast_length = length;
    e->fast_col = col;
    e->fast_tabs = vtx_TabsV;
    e->fast_changes = e->changes;
}

/*
 * insertRun --
 *     Inserts a run of characters (no newline) at a column of a line at
 *     once: one scan for the column's index when it is not known, one
 *     move of the text after it.  Bytes that are not printable are
 *     dropped; a column inside a tab keeps its place, with spaces before
 *     the run; characters past the longest line are dropped.
 * Results:
 *     The column after the run; *index and *length (-1: not known) become
 *     the index after the run and the line's length.
 */
static long insertRun(vtx* e, vtxLine* line, const char* run, size_t size, int attr, long col,
                      long* index, long* length) {
    std::string chars;
    chars.reserve(size);
    for (size_t k = 0; k < size; k++) {
        if (printable(static_cast<unsigned char>(run[k]))) chars += run[k];
    }
    if (chars.empty()) return col;
    long n = *length >= 0 ? *length : vtx_LineLength(line);
    long i = *index;
    long spaces = 0;
    if (i < 0) {
        i = vtx_LineIndexOfCol(line, col);
        spaces = col - vtx_LineColOfIndex(line, i);
    }
    // As many characters as the line has room for, each at a column a
    // line can reach.
    long room = std::min(static_cast<long>(chars.size()), VTX_MAX_TEXT - (std::max(n, i) + spaces + 1));
    long count = 0;
    long end = col;
    for (; count < room && end <= VTX_MAX_TEXT - 2 * vtx_TabsV; count++) {
        end = colAfter(static_cast<unsigned char>(chars[static_cast<size_t>(count)]), end);
    }
    if (count == 0) return col;
    long need = std::max(n, i) + spaces + count + 1;
    // A line that keeps growing at once grows by half its size, so that
    // a long stream of output is not copied again for every run.
    if (need > line->capacity) {
        vtx_LineRealloc(e, line, std::min(std::max(need, line->capacity + line->capacity / 2L),
                                          static_cast<long>(VTX_MAX_TEXT)));
    } else {
        vtx_LineOwn(line);               // a packed text is not written in place
    }
    if (i > n) {                         // past the end: pad up to the run
        uint8_t* attrs = vtx_LineAttrs(line);
        for (long k = n; k < i; k++) {
            line->text[k] = ' ';
            if (attrs != nullptr) attrs[k] = static_cast<uint8_t>(e->text_color);
        }
        line->text[i] = '\0';
        n = i;
    }
    long at = i + spaces;
    memmove(line->text + at + count, line->text + i, static_cast<size_t>(n - i) + 1);
    if (uint8_t* attrs = vtx_LineAttrs(line)) {
        memmove(attrs + at + count, attrs + i, static_cast<size_t>(n - i));
        memset(attrs + i, int(e->text_color), static_cast<size_t>(spaces));
    }
    memset(line->text + i, ' ', static_cast<size_t>(spaces));
    memcpy(line->text + at, chars.data(), static_cast<size_t>(count));
    if (attr != 0 || vtx_LineAttrs(line) != nullptr) {
        vtx_AttrSetRange(e, line, at, at + count - 1, attr != 0 ? attr : int(e->text_color));
    }
    vtx_TextChanged(e);
    *index = at + count;
    *length = n + spaces + count;
    return end;
}

/*
 * vtxFastInsert --
 *     Inserts text at the cursor without undo or row drawing; newlines
 *     split lines, and the text between them goes in at once.  The caller
 *     ends a run with vtxFastAppendFinished.  The undo ring is cleared:
 *     its records no longer describe the text (their lines and numbers
 *     moved under them).
 */
int vtxFastInsert(vtx* e, const char* text, int attr) {
    if (readOnly(e)) return 2;
    if (text == nullptr || text[0] == '\0') return 0;
    vtx_UndoClear(e);
    long index = -1, length = -1;    // the cursor's index and its line's length, when known
    if (fastPointHolds(e, vtx_CursorLine(e))) {
        index = e->fast_index;
        length = e->fast_length;
    } else {
        vtx_TextPad(e, static_cast<int>(e->cursor_row), e->cursor_col);
    }
    uint8_t saved = e->flags & vtxFlagFastInsert;
    e->flags |= vtxFlagFastInsert;
    vtxLine* line = nullptr;
    for (const char* p = text; *p != '\0';) {
        line = vtx_CursorLine(e);
        if (line == nullptr) break;
        long col = e->cursor_col;
        if (*p != '\n') {
            size_t size = strcspn(p, "\n");
            col = insertRun(e, line, p, size, attr, col, &index, &length);
            vtx_DpyMoveCursor(e, e->cursor_row, col);
            p += size;
            continue;
        }
        vtxLine* fresh = vtx_TextNewline(e, line, col);
        // A selection keeps its anchor on its text: the lines below
        // the split are numbered one more.
        long number = e->line_number;
        if (e->selecting && static_cast<long>(e->anchor_number) > number) {
            e->anchor_number++;
        } else if (e->selecting && e->anchor_line == line &&
                   static_cast<long>(e->anchor_col) >= col) {
            e->anchor_line = fresh;
            e->anchor_number++;
            e->anchor_col = static_cast<uint32_t>(e->anchor_col - col);
        }
        vtx_LineSetVisible(e);
        vtx_dnline(e);
        vtx_DpyMoveCursor(e, e->cursor_row, 0);
        vtx_TextPadRow(e, static_cast<int>(e->cursor_row));
        index = length = -1;
        p++;
    }
    e->flags = static_cast<uint8_t>((e->flags & ~vtxFlagFastInsert) | saved);
    keepFastPoint(e, index >= 0 ? vtx_CursorLine(e) : nullptr, index, length, e->cursor_col);
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Deletion
 * ----------------------------------------------------------------------
 */

int vtx_CmdDeol(vtx* e) {
    if (readOnly(e)) return 2;
    vtxLine* line = vtx_CursorLine(e);
    if (line == nullptr) return 0;
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
    vtx_UndoSaveCmd(e, vtxUndoText);
    vtx_TextDelete(e, line, e->cursor_col, vtx_LineColEol(line));
    vtx_DpyDrawline(e, line, e->cursor_row);
    vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
    return 0;
}

// Forward by a character or a word, or the next line joined at the end.
static int deleteForward(vtx* e, bool word) {
    if (readOnly(e)) return 2;
    vtxLine* line = vtx_CursorLine(e);
    if (line == nullptr) return 0;
    long col = e->cursor_col;
    if (col >= vtx_LineColEol(line)) {
        if (line == e->last_line || line->next == nullptr) return 0;
        vtxLine* next = line->next;
        vtx_UndoSavePos(e);
        vtx_UndoSaveLine(e, next);
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_UndoSaveCmd(e, vtxUndoMerge);
        vtx_TextPadCol(e, line, col);
        vtx_TextMerge(e, line, next);
        vtx_LineSetVisible(e);
        vtx_DpyRefreshLines(e, e->cursor_row);
        vtx_DpyResetScroll(e);
    } else {
        long to = word ? vtx_LineColNextWord(line, col) : vtx_LineColNextChar(line, col);
        vtx_UndoSavePos(e);
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_UndoSaveCmd(e, vtxUndoText);
        vtx_TextDelete(e, line, col, std::max(to, col + 1));
        vtx_DpyDrawline(e, line, e->cursor_row);
    }
    vtx_DpyMoveCursor(e, e->cursor_row, col);
    return 0;
}

int vtx_CmdDcfor(vtx* e) { return deleteForward(e, false); }
int vtx_CmdDwfor(vtx* e) { return deleteForward(e, true); }

/*
 * deleteBackward --
 *     Back by a character or to the previous word's start, or this line
 *     joined to the previous one at column 0.
 * Results:
 *     0, 3 at the start of the text, 2 read only (reported).
 */
static int deleteBackward(vtx* e, bool word) {
    if (readOnly(e)) return 2;
    vtxLine* line = vtx_CursorLine(e);
    long col = e->cursor_col;
    if (line == nullptr) {
        savePosCmd(e);
        place(e, e->last_line, e->line_count, vtx_LineColEol(e->last_line));
        return 0;
    }
    if (col > 0) {
        long start = word ? vtx_LineColPrevWord(line, col) : vtx_LineColPrevChar(line, col);
        start = std::clamp(start, 0L, col - 1);
        if (col > vtx_LineColEol(line)) {
            vtx_DpyMoveCursor(e, e->cursor_row, start);
            return 0;
        }
        vtx_UndoSavePos(e);
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_UndoSaveCmd(e, vtxUndoText);
        vtx_TextDelete(e, line, start, col);
        vtx_DpyDrawline(e, line, e->cursor_row);
        vtx_DpyMoveCursor(e, e->cursor_row, start);
        return 0;
    }
    if (e->line_number <= 1 || line->prev == nullptr) return 3;
    vtxLine* prev = line->prev;
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, line);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, prev));
    vtx_UndoSaveCmd(e, vtxUndoMerge);
    long row = e->cursor_row;
    if (line == e->top_line) e->top_line = prev;
    long end = vtx_LineColEol(prev);
    vtx_TextMerge(e, prev, line);
    vtx_LineSetVisible(e);
    long newRow = std::max(row - 1, 0L);
    vtx_DpyRefreshLines(e, newRow);
    vtx_DpyResetScroll(e);
    e->line_number--;
    vtx_DpyMoveCursor(e, newRow, end);
    return 0;
}

int vtx_CmdDcback(vtx* e) { return deleteBackward(e, false); }
int vtx_CmdDwback(vtx* e) { return deleteBackward(e, true); }

/*
 * vtx_CmdDline --
 *     Deletes the cursor's line; the only line left on screen at the end
 *     is emptied instead.
 */
int vtx_CmdDline(vtx* e) {
    if (readOnly(e)) return 2;
    vtxLine* line = vtx_CursorLine(e);
    if (line == nullptr) return 0;
    vtx_UndoSavePos(e);
    if (line == e->top_line && line == e->last_line) {
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_UndoSaveCmd(e, vtxUndoText);
        vtx_TextDelete(e, line, 0, vtx_LineColEol(line));
    } else {
        vtx_TextDelline(e, line);
        vtx_UndoSaveLine(e, line);
        vtx_UndoSaveCmd(e, vtxUndoLine);
    }
    if (e->selecting && e->anchor_line == line) vtx_AnchorToggle(e);
    redisplay(e);
    vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
    vtx_DpyResetScroll(e);
    return 0;
}

/*
 * vtx_CmdDrange --
 *     Cuts the selection (anchor to cursor) into the paste buffer.
 */
int vtx_CmdDrange(vtx* e) {
    if (!e->selecting) return 0;
    if (readOnly(e)) return 2;
    if (e->anchor_number != e->line_number) {
        // An end on the row past the last line stands for the text's end.
        if (vtx_CursorLine(e) == nullptr) {
            savePosCmd(e);
            place(e, e->last_line, e->line_count, vtx_LineColEol(e->last_line));
        }
        if (e->anchor_line == nullptr || e->anchor_number > e->line_count) {
            e->anchor_line = e->last_line;
            e->anchor_number = e->line_count;
            e->anchor_col = static_cast<uint32_t>(vtx_LineColEol(e->last_line));
        }
    }
    vtxLine* cur = vtx_CursorLine(e);
    long curNum = e->line_number, curCol = e->cursor_col;
    vtxLine* anc = e->anchor_line;
    long ancNum = e->anchor_number, ancCol = e->anchor_col;
    if (ancNum == curNum) {
        if (cur == nullptr) {
            vtx_CmdAnch(e);
            return 0;
        }
        long lo = std::min(curCol, ancCol), hi = std::max(curCol, ancCol);
        vtxLine* cut = vtx_LineCopyRange(e, cur, lo, hi);
        vtx_UndoSaveAnch(e);
        vtx_UndoSavePaste(e, vtx_PasteV, vtx_PasteSizeV);
        vtx_TextSetpaste(cut, 1);
        vtx_UndoSavePos(e);
        vtx_UndoSaveLine(e, vtx_LineCopy(e, cur));
        vtx_UndoSaveCmd(e, vtxUndoTextPaste);
        vtx_TextDelete(e, cur, lo, hi);
        vtx_AnchorToggle(e);
        vtx_DpyDrawline(e, cur, e->cursor_row);
        vtx_DpyMoveCursor(e, e->cursor_row, lo);
        return 0;
    }
    bool cursorFirst = curNum < ancNum;
    vtxLine* sl = cursorFirst ? cur : anc;
    vtxLine* el = cursorFirst ? anc : cur;
    long sNum = cursorFirst ? curNum : ancNum, eNum = cursorFirst ? ancNum : curNum;
    long sCol = cursorFirst ? curCol : ancCol, eCol = cursorFirst ? ancCol : curCol;
    vtxLine* cut = vtx_TextCopyRange(e, sl, sNum, sCol, el, eNum, eCol);
    vtx_UndoSavePos(e);
    vtx_UndoSaveAnch(e);
    vtx_UndoSavePaste(e, vtx_PasteV, vtx_PasteSizeV);
    vtx_TextSetpaste(cut, eNum - sNum + 1);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, el));
    vtx_UndoSaveLine(e, vtx_LineCopy(e, sl));
    vtx_TextDelete(e, sl, sCol, vtx_LineColEol(sl));
    vtx_TextDelete(e, el, 0, eCol);
    vtxLine* head = nullptr;
    vtxLine* tail = nullptr;
    long count = 0;
    // A top line inside the cut is moved to the start line first.
    long topNumber = static_cast<long>(e->line_number) - static_cast<long>(e->cursor_row);
    if (topNumber > sNum && topNumber <= eNum) e->top_line = sl;
    vtx_TextDelrange(e, sl, el, sNum, eNum, &head, &tail, &count);
    vtx_UndoSaveNuml(e, count);
    vtx_UndoSaveLine(e, head);
    vtx_UndoSavePtr(e, sl);
    vtx_UndoSaveLine(e, el);
    vtx_TextMerge(e, sl, el);
    vtx_UndoSaveCmd(e, vtxUndoRange);
    vtx_AnchorToggle(e);
    e->line_number = static_cast<uint32_t>(sNum);
    if (cursorFirst) {
        vtx_LineSetVisible(e);
        vtx_DpyRefreshLines(e, e->cursor_row);
        vtx_DpyMoveCursor(e, e->cursor_row, sCol);
    } else if (topNumber <= sNum) {
        vtx_LineSetVisible(e);
        long r = sNum - topNumber;
        if (r >= e->rows) {
            long m;
            e->top_line = stepLines(sl, -std::min<long>(e->cursor_row, e->rows - 1), &m);
            redisplay(e);
            r = m;
        } else {
            vtx_DpyRefreshLines(e, r);
        }
        vtx_DpyMoveCursor(e, r, sCol);
    } else {
        long m;
        e->top_line = stepLines(sl, -static_cast<long>(e->cursor_row), &m);
        redisplay(e);
        vtx_DpyMoveCursor(e, m, sCol);
    }
    vtx_DpyResetScroll(e);
    return 0;
}
