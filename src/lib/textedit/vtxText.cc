// vtxText.cc -- the editor's text primitives: characters, line splits and
// joins, runs of lines, column spans, replacements, padding, and the paste
// buffer that cut, copy and paste share.

#include "vtxText.h"

#include "vtxDpy.h"
#include "vcWin.h"

#include "vtxIndex.h"
#include "vtxLine.h"

#include "qxAssert.h"
#include "qxMem.h"

#include <algorithm>
#include <climits>
#include <cstring>

vtxLine* vtx_PasteV;
int vtx_PasteSizeV;

// A column past every line's end.
static const long kEndCol = LONG_MAX / 4;

// A line linked into the editor's list: its neighbours point back at it,
// and a line without one is the list's first or last.
[[maybe_unused]] static bool linkedSound(const vtx* e, const vtxLine* line) {
    return (line->prev != nullptr ? line->prev->next == line : e->first_line == line) &&
           (line->next != nullptr ? line->next->prev == line : e->last_line == line);
}

/*
 * vtx_TextChanged --
 *     Marks an editor changed, and its window modified once the region is
 *     laid out, unless it is a scratch editor.
 */
void vtx_TextChanged(vtx* e) {
    e->modified = 1;
    e->changes++;
    if (!(e->flags & vtxFlagScratch) && vtx_RegionLaidOut(e) && vtx_Window(e) != nullptr) {
        vcWinModified(vtx_Window(e), 1);
    }
}

// The attribute byte new filler positions get: the plain colour.
static void fillSpaces(vtx* e, vtxLine* line, long from, long to) {
    uint8_t* attrs = vtx_LineAttrs(line);
    for (long i = from; i < to; i++) {
        line->text[i] = ' ';
        if (attrs != nullptr) attrs[i] = static_cast<uint8_t>(e->text_color);
    }
}

/*
 * vtx_TextShift --
 *     Moves the text from one index (with its NUL) to another, and the
 *     attribute bytes likewise.  The caller has made room; a packed text
 *     moves to a block of its own first.
 */
void vtx_TextShift(vtxLine* line,   // the line
                   long from,       // index moved from
                   long to)         // index moved to
{
    long n = vtx_LineLength(line);
    if (from > n || from < 0 || to < 0 || to + (n - from) + 1 > line->capacity) return;
    vtx_LineOwn(line);
    size_t bytes = static_cast<size_t>(n - from + 1);
    memmove(line->text + to, line->text + from, bytes);
    if (uint8_t* attrs = vtx_LineAttrs(line)) memmove(attrs + to, attrs + from, bytes);
}

/*
 * vtx_TextInschar --
 *     Inserts a character so that it shows at a column: a tab covering the
 *     column keeps its place after the character, with spaces before it;
 *     a column past the end is padded with spaces.
 * Side effects:
 *     Sets the character's attribute as vtx_AttrSet does; marks a change.
 */
void vtx_TextInschar(vtx* e,          // the editor
                     vtxLine* line,   // the line
                     int ch,          // the character
                     int attr,        // its attribute (0: plain)
                     long col)        // the column it shows at
{
    long index = -1, length = -1;
    vtx_TextInsertChar(e, line, ch, attr, col, &index, &length);
}

// Lines from this size on grow by an eighth at once, so that typing at the
// end of a long line does not copy it every few characters.
static const long kGrowFrom = 64 * 1024;

/*
 * vtx_TextInsertChar --
 *     vtx_TextInschar where the caller may know the column's byte index
 *     (the column then starts that character, or is the line's end) and
 *     the line's length: with both known, a character typed at the end of
 *     a line costs no scan of it.
 * Results:
 *     The index of the first byte put in (a padding space or the
 *     character; every byte put in follows it), or -1 when nothing went
 *     in.  *index and *length (each -1 when not known) become the index
 *     after the character and the line's length.
 */
long vtx_TextInsertChar(vtx* e,          // the editor
                        vtxLine* line,   // the line
                        int ch,          // the character
                        int attr,        // its attribute (0: plain)
                        long col,        // the column it shows at
                        long* index,     // in/out: the column's index
                        long* length)    // in/out: the line's length
{
    if (col < 0) col = 0;
    if (col > VTX_MAX_TEXT - 2 * vtx_TabsV) return -1;   // no line can reach it
    long n = *length >= 0 ? *length : vtx_LineLength(line);
    bool known = *index >= 0 && *index <= n;
    long i = known ? *index : vtx_LineIndexOfCol(line, col);
    long c0 = known ? col : vtx_LineColOfIndex(line, i);
    long p = i + (col - c0);
    long need = std::max(n, i) + (p - i) + 2;
    if (need > VTX_MAX_TEXT) return -1;
    long cols = known && i == n ? vtx_LineColAdvance(ch, col) : vtx_LineColCharAdd(line, ch, col);
    need = std::max(need, cols + 1);
    if (need > line->capacity && line->capacity >= kGrowFrom) {
        need = std::max(need, std::min(line->capacity + line->capacity / 8L, long{VTX_MAX_TEXT}));
    }
    vtx_LineRealloc(e, line, need);
    long first = std::min(i, n);
    if (i > n) {                         // past the end: pad up to the character
        fillSpaces(e, line, n, i);
        line->text[i] = '\0';
        n = i;
    }
    memmove(line->text + p + 1, line->text + i, static_cast<size_t>(n - i) + 1);
    uint8_t* attrs = vtx_LineAttrs(line);
    if (attrs != nullptr) memmove(attrs + p + 1, attrs + i, static_cast<size_t>(n - i) + 1);
    fillSpaces(e, line, i, p);
    line->text[p] = static_cast<char>(ch);
    if (attrs != nullptr) attrs[p] = static_cast<uint8_t>(e->text_color);
    vtx_AttrSet(e, line, p, attr);
    vtx_TextChanged(e);
    *index = p + 1;
    *length = n + (p - i) + 1;
    return first;
}

/*
 * vtx_TextTakeOut --
 *     Takes a run of bytes out of a line, with their attribute bytes, as
 *     an undo of an insertion does; a line that had no attribute bytes
 *     before the insertion loses those it got.
 * Side effects:
 *     Counts a change (the text is as it was, so the window stays as
 *     modified as it is).
 */
void vtx_TextTakeOut(vtx* e,          // the editor
                     vtxLine* line,   // the line
                     long first,      // index of the first byte
                     long count,      // bytes taken out
                     bool keepAttrs)  // whether the attribute bytes stay
{
    long n = vtx_LineLength(line);
    if (first >= 0 && count > 0 && first <= n - count) {
        vtx_LineOwn(line);
        size_t rest = static_cast<size_t>(n - first - count);
        memmove(line->text + first, line->text + first + count, rest + 1);
        if (uint8_t* attrs = vtx_LineAttrs(line)) memmove(attrs + first, attrs + first + count, rest);
    }
    if (uint8_t* attrs = vtx_LineAttrs(line); !keepAttrs && attrs != nullptr) {
        vtx_LineSetAttrs(line, nullptr);
        qxMemFree(attrs);
    }
    e->changes++;
}

/*
 * cutAt --
 *     The index where text cut at a column ends, and the spaces that keep
 *     the column when it falls inside a tab.
 */
static void cutAt(const vtxLine* line, long col, long* index, long* spaces) {
    long i = vtx_LineIndexOfCol(line, std::max(col, 0L));
    *index = i;
    *spaces = std::max(col, 0L) - vtx_LineColOfIndex(line, i);
}

/*
 * vtx_TextNewline --
 *     Splits a line at a column: the part from the column on becomes a new
 *     line after it.  A split past the end adds an empty line.
 * Results:
 *     The new line.
 */
vtxLine* vtx_TextNewline(vtx* e, vtxLine* line, long col) {
    long n = vtx_LineLength(line);
    long i, spaces;
    cutAt(line, col, &i, &spaces);
    vtxLine* fresh;
    if (i >= n) {
        fresh = vtx_LineAlloc(e, VTX_GRANULE);
    } else {
        long tail = n - i;
        fresh = vtx_LineAlloc(e, tail + 1);
        memcpy(fresh->text, line->text + i, static_cast<size_t>(tail) + 1);
        if (vtx_LineAttrs(line) != nullptr) {
            vtx_AttrCreate(e, fresh);
            memcpy(vtx_LineAttrs(fresh), vtx_LineAttrs(line) + i, static_cast<size_t>(tail));
        }
        vtx_LineRealloc(e, line, i + spaces + 1);
        fillSpaces(e, line, i, i + spaces);
        line->text[i + spaces] = '\0';
    }
    fresh->prev = line;
    fresh->next = line->next;
    if (line->next != nullptr) line->next->prev = fresh;
    line->next = fresh;
    if (e->last_line == line) e->last_line = fresh;
    e->line_count++;
    qxAssert(linkedSound(e, line) && linkedSound(e, fresh));
    vtx_IndexLinked(e, fresh);
    vtx_TextChanged(e);
    return fresh;
}

// Empties a line's text.
static void emptyLine(vtxLine* line) {
    vtx_LineOwn(line);
    line->text[0] = '\0';
}

/*
 * vtx_TextDelline --
 *     Unlinks a line from the list without freeing it.  The line that is
 *     both the last and the top line stays and is emptied instead.
 * Results:
 *     1 when the line was unlinked, 0 when it was emptied.
 */
int vtx_TextDelline(vtx* e, vtxLine* line) {
    vtx_TextChanged(e);
    if (line == e->last_line && line == e->top_line) {
        emptyLine(line);
        return 0;
    }
    vtx_IndexUnlinking(e, line);
    qxAssert(linkedSound(e, line));
    if (line->prev != nullptr) line->prev->next = line->next;
    if (line->next != nullptr) line->next->prev = line->prev;
    if (e->first_line == line) e->first_line = line->next;
    if (e->last_line == line) e->last_line = line->prev;
    if (e->top_line == line) e->top_line = line->next != nullptr ? line->next : line->prev;
    qxAssert(line->prev == nullptr || linkedSound(e, line->prev));
    qxAssert(line->next == nullptr || linkedSound(e, line->next));
    vtx_LineSinglet(line);
    e->line_count--;
    return 1;
}

// Links a line in front of next, or at the end when next is null.
void vtx_TextInsline(vtx* e, vtxLine* line, vtxLine* next) {
    vtxLine* prev = next != nullptr ? next->prev : e->last_line;
    line->prev = prev;
    line->next = next;
    if (prev != nullptr) prev->next = line; else e->first_line = line;
    if (next != nullptr) next->prev = line; else e->last_line = line;
    if (e->top_line == nullptr) e->top_line = line;
    e->line_count++;
    qxAssert(linkedSound(e, line));
    vtx_IndexLinked(e, line);
    vtx_TextChanged(e);
}

/*
 * vtx_TextDelrange --
 *     Unlinks the lines strictly between first and last (all after first
 *     when last is null) and hands them out as a list.
 * Results:
 *     Through head, tail and count the list and its length (counted as
 *     unlinked; the line numbers only say what the caller expects).
 */
void vtx_TextDelrange(vtx* e,            // the editor
                      vtxLine* first,    // the line before the run
                      vtxLine* last,     // the line after it, or null
                      long,              // first's number
                      long,              // last's number
                      vtxLine** head,    // out: first line unlinked, or null
                      vtxLine** tail,    // out: last line unlinked, or null
                      long* count)       // out: lines unlinked
{
    long n = 0;
    vtxLine* h = first->next != last ? first->next : nullptr;
    vtxLine* t = nullptr;
    for (vtxLine* l = h; l != nullptr && l != last; l = l->next) {
        if (l == e->top_line) e->top_line = first;
        vtx_IndexUnlinking(e, l);
        t = l;
        n++;
    }
    if (h != nullptr) {
        first->next = last;
        if (last != nullptr) last->prev = first; else e->last_line = first;
        h->prev = nullptr;
        t->next = nullptr;
        e->line_count -= static_cast<uint32_t>(n);
        qxAssert(linkedSound(e, first));
        vtx_TextChanged(e);
    }
    *head = h;
    if (tail != nullptr) *tail = t;
    if (count != nullptr) *count = n;
}

// Links the list head..tail after prev (at the front when prev is null);
// the lines are counted as linked, whatever count the caller expects.
void vtx_TextInsrange(vtx* e, vtxLine* head, vtxLine* tail, vtxLine* prev, long) {
    if (head == nullptr) return;
    long count = 1;
    for (const vtxLine* l = head; l != tail && l->next != nullptr; l = l->next) count++;
    vtxLine* next = prev != nullptr ? prev->next : e->first_line;
    head->prev = prev;
    tail->next = next;
    if (prev != nullptr) prev->next = head; else e->first_line = head;
    if (next != nullptr) next->prev = tail; else e->last_line = tail;
    if (e->top_line == next && prev == nullptr) e->top_line = head;
    e->line_count += static_cast<uint32_t>(count);
    qxAssert(linkedSound(e, head) && linkedSound(e, tail));
    vtx_IndexLinkedRun(e, head, tail);
    vtx_TextChanged(e);
}

/*
 * vtx_TextCopyRange --
 *     Copies the text from (first, firstCol) to (last, lastCol) into a new
 *     list.  With a null last line the copy runs to the end of the text and
 *     ends with lastNum - max(line_count, firstNum) empty lines.
 * Results:
 *     The new list's first line.
 */
vtxLine* vtx_TextCopyRange(vtx* e, vtxLine* first, long firstNum, long firstCol, vtxLine* last,
                           long lastNum, long lastCol) {
    if (first == last) return vtx_LineCopyRange(e, first, firstCol, lastCol);
    vtxLine* head = vtx_LineCopyRange(e, first, firstCol, kEndCol);
    vtxLine* tail = head;
    auto append = [&](vtxLine* line) {
        line->prev = tail;
        tail->next = line;
        tail = line;
    };
    for (vtxLine* l = first->next; l != nullptr && l != last; l = l->next) {
        append(vtx_LineCopy(e, l));
    }
    if (last != nullptr) {
        append(vtx_LineCopyRange(e, last, 0, lastCol));
    } else {
        // The end lies at most a window's rows past the text.
        long floor = std::max(static_cast<long>(e->line_count), firstNum);
        long blanks = lastNum > floor ? std::min(lastNum - floor, long(VTX_MAX_ROWS)) : 0;
        for (long i = 0; i < blanks; i++) append(vtx_LineAlloc(e, VTX_GRANULE));
    }
    return head;
}

/*
 * vtx_TextRestore --
 *     Copies a saved line's text, attributes and line attribute back into
 *     a line.  No change is marked.
 */
void vtx_TextRestore(vtx* e, vtxLine* line, const vtxLine* saved) {
    long n = vtx_LineLength(saved);
    vtx_LineRealloc(e, line, n + 1);
    memcpy(line->text, saved->text, static_cast<size_t>(n) + 1);
    if (vtx_LineAttrs(saved) != nullptr) {
        vtx_AttrCreate(e, line);
        memcpy(vtx_LineAttrs(line), vtx_LineAttrs(saved),
               static_cast<size_t>(std::min<long>(n + 1, saved->capacity)));
    } else if (uint8_t* attrs = vtx_LineAttrs(line)) {
        vtx_LineSetAttrs(line, nullptr);
        qxMemFree(attrs);
    }
    line->line_attr = saved->line_attr;
    e->changes++;    // what was known of the line's text no longer holds
}

// Puts back the old texts of a saved list: each entry's previous link
// names the live line it was saved from.
void vtx_TextReslist(vtx* e, vtxLine* list) {
    for (vtxLine* saved = list; saved != nullptr; saved = saved->next) {
        if (saved->prev != nullptr) vtx_TextRestore(e, saved->prev, saved);
    }
}

/*
 * vtx_TextReplace --
 *     Replaces the match-length characters that end at the index covering
 *     a column with a replacement, whose attribute bytes become 0.
 * Results:
 *     Through outCol the column just after the replacement.
 */
void vtx_TextReplace(vtx* e, vtxLine* line, long col, long* outCol, long matchLength,
                     const char* replacement) {
    long n = vtx_LineLength(line);
    long end = std::min(std::max(vtx_LineIndexOfCol(line, col), 0L), n);
    long start = std::max(end - std::max(matchLength, 0L), 0L);
    long r = replacement != nullptr ? static_cast<long>(strnlen(replacement, VTX_PATTERN_SIZE)) : 0;
    long newLen = n - (end - start) + r;
    vtx_LineRealloc(e, line, std::max(newLen, n) + 1);
    vtx_TextShift(line, end, start + r);
    if (r > 0) memcpy(line->text + start, replacement, static_cast<size_t>(r));
    if (uint8_t* attrs = vtx_LineAttrs(line); attrs != nullptr && r > 0) {
        memset(attrs + start, 0, static_cast<size_t>(r));
    }
    *outCol = vtx_LineColOfIndex(line, start + r);
    vtx_TextChanged(e);
}

// Appends another line's text and attribute bytes to a line.
void vtx_TextAppend(vtx* e, vtxLine* line, const vtxLine* other) {
    long n = vtx_LineLength(line);
    long m = vtx_LineLength(other);
    if (m > VTX_MAX_TEXT - n) m = VTX_MAX_TEXT - n;  // cut at the longest line
    vtx_LineRealloc(e, line, n + m + 1);
    memcpy(line->text + n, other->text, static_cast<size_t>(m));
    line->text[n + m] = '\0';
    vtx_AttrAppend(e, line, n, other, m);
    vtx_TextChanged(e);
}

// Joins the second line to the first and takes it out of the list.
void vtx_TextMerge(vtx* e, vtxLine* line, vtxLine* second) {
    vtx_TextAppend(e, line, second);
    vtx_TextDelline(e, second);
}

/*
 * vtx_TextDelete --
 *     Removes the characters from the index covering firstCol up to the
 *     index covering lastCol; a tab cut by firstCol leaves spaces up to it.
 */
void vtx_TextDelete(vtx* e, vtxLine* line, long firstCol, long lastCol) {
    long n = vtx_LineLength(line);
    long i, spaces;
    cutAt(line, firstCol, &i, &spaces);
    long j = std::min(vtx_LineIndexOfCol(line, lastCol), n);
    if (i >= n || j <= i) return;
    vtx_LineRealloc(e, line, n + spaces + 1);
    vtx_TextShift(line, j, i + spaces);
    fillSpaces(e, line, i, i + spaces);
    vtx_TextChanged(e);
}

/*
 * vtx_TextPadRow --
 *     Gives a screen row a line: appends empty lines at the end until it
 *     has one, then refills the row table.  Rows outside the window are
 *     left.
 */
void vtx_TextPadRow(vtx* e, int row) {
    if (row < 0 || row >= std::min(e->rows, VTX_MAX_ROWS)) return;
    vtx_LineSetVisible(e);
    bool added = false;
    while (row >= e->row_count) {
        vtxLine* line = vtx_LineAlloc(e, VTX_GRANULE);
        vtx_TextInsline(e, line, nullptr);
        vtx_LineSetVisible(e);
        added = true;
    }
    if (added) vtx_TextChanged(e);
}

// Appends spaces to a line up to a column past its end.
void vtx_TextPadCol(vtx* e, vtxLine* line, long col) {
    long eol = vtx_LineColEol(line);
    if (line == nullptr || col <= eol) return;
    long n = vtx_LineLength(line);
    if (col - eol > VTX_MAX_TEXT - n) return;       // no line can reach it
    long add = col - eol;
    vtx_LineRealloc(e, line, n + add + 1);
    fillSpaces(e, line, n, n + add);
    line->text[n + add] = '\0';
    vtx_TextChanged(e);
}

void vtx_TextPad(vtx* e, int row, long col) {
    vtx_TextPadRow(e, row);
    if (row >= 0 && row < e->row_count) vtx_TextPadCol(e, e->row_lines[row], col);
}

/*
 * vtx_TextUnpad --
 *     Frees every line after the given one (the lines a pad step
 *     appended) and makes it the last line.
 */
void vtx_TextUnpad(vtx* e, vtxLine* line) {
    if (line == nullptr) return;
    for (vtxLine* l = line->next; l != nullptr; l = l->next) {
        if (l == e->top_line) e->top_line = line;
        vtx_IndexUnlinking(e, l);
    }
    long freed = vtx_LineListFree(line->next);
    line->next = nullptr;
    e->last_line = line;
    e->line_count -= static_cast<uint32_t>(freed);
    vtx_LineSetVisible(e);
}

/*
 * ----------------------------------------------------------------------
 * The paste buffer
 * ----------------------------------------------------------------------
 */

// A copy of the paste buffer and its line count.
void vtx_TextCopyPaste(vtx* e, vtxLine** head, vtxLine** tail, long* count) {
    vtx_LineCopyList(e, vtx_PasteV, head, tail);
    *count = vtx_PasteV != nullptr ? vtx_PasteSizeV : 0;
}

// Installs a new paste buffer; the caller has freed or kept the old one.
void vtx_TextSetpaste(vtxLine* list, long count) {
    vtx_PasteV = list;
    vtx_PasteSizeV = static_cast<int>(count);
}

void vtx_TextGetpaste(vtxLine** list, long* count) {
    *list = vtx_PasteV;
    *count = vtx_PasteSizeV;
}

void vtx_TextClearPaste() {
    vtx_LineListFree(vtx_PasteV);
    vtx_PasteV = nullptr;
    vtx_PasteSizeV = 0;
}
