// vtxUndo.cc -- the editor's undo ring: pushing and popping tagged slots,
// dropping whole old commands when the ring is full, the composite records
// of the commands, and the executors that take one command back.

#include "vtxUndo.h"

#include "vtxDpy.h"
#include "vtxCmd.h"
#include "vtxLine.h"
#include "vtxText.h"

#include "qxAssert.h"
#include "qxMem.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

/*
 * ----------------------------------------------------------------------
 * The ring
 * ----------------------------------------------------------------------
 */

// The smallest ring: a command pushes at most one record after a line it
// hands to the ring and still uses, so the oldest slot dropped for room is
// never one of those.
static const long kMinSlots = 8;

// Allocates the ring's arrays; head and tail start at 0.
void vtx_UndoInit(vtx* e, long slots) {
    slots = std::max(slots, kMinSlots);
    e->undo_values = static_cast<qxWord*>(
        qxMemCalloc(static_cast<size_t>(slots), sizeof(qxWord), "vtxUndo"));
    e->undo_tags = static_cast<uint8_t*>(qxMemCalloc(static_cast<size_t>(slots), 1, "vtxUndo"));
    e->undo_slots = static_cast<uint32_t>(slots);
    e->undo_head = e->undo_tail = 0;
}

static uint32_t nextSlot(vtx* e, uint32_t slot) {
    return slot + 1 == e->undo_slots ? 0 : slot + 1;
}

static uint32_t prevSlot(vtx* e, uint32_t slot) {
    return slot == 0 ? e->undo_slots - 1 : slot - 1;
}

// Slots held.
long vtx_UndoCount(vtx* e) {
    if (e->undo_slots == 0) return 0;
    return (e->undo_head + e->undo_slots - e->undo_tail) % e->undo_slots;
}

// Drops the oldest slot, freeing the list it owns.
static void dropOldest(vtx* e) {
    uint32_t t = e->undo_tail;
    if (e->undo_tags[t] == vtxUndoList) {
        vtx_LineListFree(reinterpret_cast<vtxLine*>(e->undo_values[t]));
    }
    e->undo_values[t] = 0;
    e->undo_tail = nextSlot(e, t);
}

/*
 * dropOldestCommand --
 *     Makes room in a full ring: drops the slots of the oldest command up
 *     to and with its marker.  When no older marker is held (one command
 *     fills the ring) only the oldest slot goes; that command's undo later
 *     finds its records incomplete.
 */
static void dropOldestCommand(vtx* e) {
    uint32_t slot = e->undo_tail;
    long reach = -1;
    // The newest slot, just pushed, is never dropped with the old ones: a
    // command's own marker there would take its records still in use.
    for (long d = 0; d + 1 < static_cast<long>(e->undo_slots); d++, slot = nextSlot(e, slot)) {
        if (e->undo_tags[slot] == vtxUndoCmd) {
            reach = d;
            break;
        }
    }
    if (reach < 0) reach = 0;
    for (long d = 0; d <= reach; d++) dropOldest(e);
}

/*
 * vtx_UndoPush --
 *     Writes one tagged value at the head and advances it; a full ring
 *     drops its oldest command.
 */
void vtx_UndoPush(vtx* e, int tag, qxWord value) {
    if (e->undo_slots == 0) {
        if (tag == vtxUndoList) vtx_LineListFree(reinterpret_cast<vtxLine*>(value));
        return;
    }
    qxAssert(tag >= vtxUndoByte && tag <= vtxUndoTop);
    if (tag == vtxUndoByte) value &= 0xFF;
    e->undo_values[e->undo_head] = value;
    e->undo_tags[e->undo_head] = static_cast<uint8_t>(tag);
    e->undo_head = nextSlot(e, e->undo_head);
    if (e->undo_head == e->undo_tail) dropOldestCommand(e);
    // Room is made from the old end: the slot just written stays, and the
    // ring is not mistaken for an empty one.
    qxAssert(e->undo_head < e->undo_slots && e->undo_tail < e->undo_slots);
    qxAssert(e->undo_head != e->undo_tail && e->undo_tags[prevSlot(e, e->undo_head)] == tag);
}

/*
 * vtx_UndoPop --
 *     Takes back the newest value when it carries the tag expected.
 * Results:
 *     1 when popped; 0 (the destination unchanged) when the ring is empty
 *     or the newest slot has another tag.
 */
int vtx_UndoPop(vtx* e, int tag, qxWord* value) {
    if (e->undo_slots == 0 || e->undo_head == e->undo_tail) return 0;
    uint32_t h = prevSlot(e, e->undo_head);
    if (e->undo_tags[h] != tag) return 0;
    e->undo_head = h;
    *value = e->undo_values[h];
    e->undo_values[h] = 0;
    return 1;
}

// Frees every owned list and empties the ring.
void vtx_UndoClear(vtx* e) {
    while (e->undo_slots != 0 && e->undo_tail != e->undo_head) dropOldest(e);
}

// Forgets the saved top lines: after a reframe the rows are recomputed.
void vtx_UndoRestoreEframe(vtx* e) {
    for (uint32_t s = e->undo_tail; e->undo_slots != 0 && s != e->undo_head; s = nextSlot(e, s)) {
        if (e->undo_tags[s] == vtxUndoTop) e->undo_values[s] = 0;
    }
}

void vtx_UndoFree(vtx* e) {
    vtx_UndoClear(e);
    qxMemFree(e->undo_values);
    qxMemFree(e->undo_tags);
    e->undo_values = nullptr;
    e->undo_tags = nullptr;
    e->undo_slots = 0;
    e->undo_head = e->undo_tail = 0;
}

/*
 * ----------------------------------------------------------------------
 * Composite records
 * ----------------------------------------------------------------------
 */

// Each of an insertion record's two counts takes 31 bits.
static const uint64_t kInsertField = (uint64_t{1} << 31) - 1;

template <class T>
static qxWord word(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<qxWord>(value);
    } else {
        return static_cast<qxWord>(value);
    }
}

// The line on the cursor's row, or null.
static vtxLine* cursorLine(vtx* e) {
    return e->cursor_row < static_cast<uint32_t>(e->row_count) ? e->row_lines[e->cursor_row]
                                                               : nullptr;
}

void vtx_UndoSavePos(vtx* e) {
    vtx_UndoPush(e, vtxUndoInt, word(e->cursor_row));
    vtx_UndoPush(e, vtxUndoPtr, word(cursorLine(e)));
    vtx_UndoPush(e, vtxUndoInt, word(static_cast<uint32_t>(e->cursor_col)));
    vtx_UndoPush(e, vtxUndoNum, word(e->line_number));
    vtx_UndoPush(e, vtxUndoTop, word(e->top_line));
}

void vtx_UndoSaveAnch(vtx* e) {
    vtx_UndoPush(e, vtxUndoPtr, word(e->anchor_line));
    vtx_UndoPush(e, vtxUndoNum, word(e->anchor_number));
    vtx_UndoPush(e, vtxUndoInt, word(e->anchor_col));
}

// Hands a paste buffer to the ring with its line count.
void vtx_UndoSavePaste(vtx* e, vtxLine* list, long count) {
    vtx_UndoPush(e, vtxUndoList, word(list));
    vtx_UndoPush(e, vtxUndoNum, static_cast<qxWord>(count));
}

void vtx_UndoSaveLine(vtx* e, vtxLine* list) {
    vtx_UndoPush(e, vtxUndoList, word(list));
}

void vtx_UndoSavePtr(vtx* e, vtxLine* line) {
    vtx_UndoPush(e, vtxUndoPtr, word(line));
}

void vtx_UndoSaveNuml(vtx* e, long number) {
    vtx_UndoPush(e, vtxUndoNum, static_cast<qxWord>(number));
}

void vtx_UndoSaveCmd(vtx* e, int code) {
    vtx_UndoPush(e, vtxUndoCmd, static_cast<qxWord>(code));
}

/*
 * vtx_UndoSaveInsert --
 *     Records bytes put into a line as one number, so that taking them
 *     back needs no copy of the line: where they start, how many, and
 *     whether the line had attribute bytes before.
 */
void vtx_UndoSaveInsert(vtx* e, long first, long count, bool hadAttrs) {
    uint64_t packed = (static_cast<uint64_t>(first) & kInsertField) |
                      ((static_cast<uint64_t>(count) & kInsertField) << 31) |
                      (hadAttrs ? uint64_t{1} << 62 : 0);
    vtx_UndoPush(e, vtxUndoNum, static_cast<qxWord>(packed));
}

// The tag of the newest slot (-1: an empty ring).
static int newestTag(vtx* e) {
    if (e->undo_slots == 0 || e->undo_head == e->undo_tail) return -1;
    return e->undo_tags[prevSlot(e, e->undo_head)];
}

/*
 * vtx_UndoCheck --
 *     Whether the ring holds, below the marker just taken, every record
 *     that an undo code's executor takes back, each with its tag.
 */
int vtx_UndoCheck(vtx* e, int code) {
    static const char pos[] = "14136";
    static const char anch[] = "431";
    static const char paste[] = "53";
    std::string seq;
    switch (code) {
    case vtxUndoGoto: seq = pos; break;
    case vtxUndoText: case vtxUndoLine: seq = std::string(pos) + "5"; break;
    case vtxUndoChar:
        // The line's old text, or the bytes a character put in.
        seq = std::string(pos) + (newestTag(e) == vtxUndoNum ? "43" : "45");
        break;
    case vtxUndoNewline: seq = std::string(pos) + "45"; break;
    case vtxUndoMerge: seq = std::string(pos) + "55"; break;
    case vtxUndoAnchor: seq = anch; break;
    case vtxUndoRange:
        seq = std::string(pos) + anch + paste + "5535" + "45";
        break;
    case vtxUndoTextPaste: seq = std::string(anch) + paste + pos + "5"; break;
    case vtxUndoPaste: seq = std::string(pos) + "45443"; break;
    case vtxUndoPasteAnchor: seq = std::string(anch) + paste; break;
    case vtxUndoReplace: seq = "5"; break;
    default: return 0;
    }
    long n = static_cast<long>(seq.size());
    if (vtx_UndoCount(e) < n) return 0;
    uint32_t slot = e->undo_head;
    for (long k = n - 1; k >= 0; k--) {
        slot = prevSlot(e, slot);
        if (e->undo_tags[slot] != seq[static_cast<size_t>(k)] - '0') return 0;
    }
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Restores of single records
 * ----------------------------------------------------------------------
 */

// The newest slot's undo code, taken off; 0 when the ring is empty or its
// newest slot is no marker.
int vtx_UndoRestoreCmd(vtx* e) {
    qxWord code = 0;
    vtx_UndoPop(e, vtxUndoCmd, &code);
    return static_cast<int>(code);
}

static qxWord popWord(vtx* e, int tag) {
    qxWord value = 0;
    vtx_UndoPop(e, tag, &value);
    return value;
}

vtxLine* vtx_UndoRestoreLine(vtx* e) {
    return reinterpret_cast<vtxLine*>(popWord(e, vtxUndoList));
}

vtxLine* vtx_UndoRestorePtr(vtx* e) {
    return reinterpret_cast<vtxLine*>(popWord(e, vtxUndoPtr));
}

long vtx_UndoRestoreNuml(vtx* e) {
    return static_cast<long>(popWord(e, vtxUndoNum));
}

namespace {
// A saved position, as vtx_UndoSavePos pushed it.
struct Pos {
    uint32_t row;
    vtxLine* line;
    int32_t col;
    uint32_t number;
    vtxLine* top;
};
}  // namespace

static Pos popPos(vtx* e) {
    Pos p;
    p.top = reinterpret_cast<vtxLine*>(popWord(e, vtxUndoTop));
    p.number = static_cast<uint32_t>(popWord(e, vtxUndoNum));
    p.col = static_cast<int32_t>(popWord(e, vtxUndoInt));
    p.line = reinterpret_cast<vtxLine*>(popWord(e, vtxUndoPtr));
    p.row = static_cast<uint32_t>(popWord(e, vtxUndoInt));
    return p;
}

/*
 * applyPos --
 *     Puts a saved position back: with its top line when that is still
 *     valid, else with the cursor line where it shows now, or on top.
 */
static void applyPos(vtx* e, const Pos& p) {
    if (p.top != nullptr) {
        e->top_line = p.top;
        e->cursor_row = p.row;
    } else {
        vtx_LineSetVisible(e);
        int r = vtx_LineIsVisible(e, p.line);
        if (r >= 0) {
            e->cursor_row = static_cast<uint32_t>(r);
        } else if (p.line != nullptr) {
            e->top_line = p.line;
            e->cursor_row = 0;
        } else {
            e->cursor_row = std::min<uint32_t>(p.row, static_cast<uint32_t>(std::max(e->rows - 1, 0)));
        }
    }
    e->cursor_col = p.col;
    e->line_number = p.number;
    vtx_LineSetVisible(e);
}

void vtx_UndoRestorePos(vtx* e) {
    applyPos(e, popPos(e));
}

// Anchor line, number and column; the selection toggles.
void vtx_UndoRestoreAnch(vtx* e) {
    e->anchor_col = static_cast<uint32_t>(popWord(e, vtxUndoInt));
    e->anchor_number = static_cast<uint32_t>(popWord(e, vtxUndoNum));
    e->anchor_line = reinterpret_cast<vtxLine*>(popWord(e, vtxUndoPtr));
}

// The saved paste buffer becomes the paste buffer; the current one is freed.
void vtx_UndoRestorePaste(vtx* e) {
    long count = vtx_UndoRestoreNuml(e);
    vtxLine* list = vtx_UndoRestoreLine(e);
    vtx_TextClearPaste();
    vtx_TextSetpaste(list, count);
}

/*
 * unpadKeeping --
 *     Frees the lines a pad step appended (those after the pad mark), and
 *     points a saved position that named one of them at the pad mark.
 */
static void unpadKeeping(vtx* e, vtxLine* pad, Pos* p) {
    if (pad == nullptr) return;
    for (vtxLine* l = pad->next; l != nullptr; l = l->next) {
        if (l == p->line) p->line = pad;
        if (l == p->top) p->top = pad;
        if (l == e->anchor_line) e->anchor_line = pad;
    }
    vtx_TextUnpad(e, pad);
}

// Redisplay shared by the executors: rows refilled, redrawn from a row,
// cursor placed, scroll bar reset.
static void redisplay(vtx* e, long fromRow) {
    vtx_LineSetVisible(e);
    vtx_DpyRefreshLines(e, fromRow);
    vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
    vtx_DpyResetScroll(e);
}

/*
 * ----------------------------------------------------------------------
 * The executors
 * ----------------------------------------------------------------------
 */

// Code 1: the cursor position.
void vtx_CmdUgoto(vtx* e) {
    vtxLine* top = e->top_line;
    vtx_UndoRestorePos(e);
    if (e->top_line == top) {
        vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
    } else {
        redisplay(e, 0);
    }
}

// Code 2: one line's text, then the position.
void vtx_CmdUtext(vtx* e) {
    vtxLine* copy = vtx_UndoRestoreLine(e);
    Pos p = popPos(e);
    if (p.line != nullptr && copy != nullptr) vtx_TextRestore(e, p.line, copy);
    vtx_LineListFree(copy);
    applyPos(e, p);
    vtx_DpyDrawline(e, p.line, e->cursor_row);
    vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
}

/*
 * vtx_CmdUline --
 *     Code 3: the removed line goes back where it was: in front of the line
 *     that now has its saved line number (at the end past the last line).
 *     The number, not the line on the cursor's row, says where: the window
 *     may have scrolled since without leaving an undo record.
 */
void vtx_CmdUline(vtx* e) {
    vtxLine* removed = vtx_UndoRestoreLine(e);
    Pos p = popPos(e);
    if (removed != nullptr) {
        vtxLine* tail = removed;
        long count = 1;
        while (tail->next != nullptr) tail = tail->next, count++;
        vtxLine* next = p.number >= 1 && p.number <= e->line_count
                            ? vtx_LineNumbered(e, p.number)
                            : nullptr;
        vtx_TextInsrange(e, removed, tail, next != nullptr ? next->prev : e->last_line, count);
    }
    applyPos(e, p);
    redisplay(e, e->cursor_row);
}

// Codes 4 and 5 share: the line's text back, the padded lines removed.
static void undoInsert(vtx* e, bool newline) {
    vtxLine* copy = vtx_UndoRestoreLine(e);
    vtxLine* pad = vtx_UndoRestorePtr(e);
    Pos p = popPos(e);
    vtxLine* top = e->top_line;
    if (newline && p.line != nullptr && p.line->next != nullptr) {
        vtxLine* made = p.line->next;
        if (e->top_line == made) e->top_line = p.line;
        if (pad == made) pad = p.line;
        vtx_TextDelline(e, made);
        vtx_LineFree(made);
    }
    if (p.line != nullptr && copy != nullptr) vtx_TextRestore(e, p.line, copy);
    vtx_LineListFree(copy);
    unpadKeeping(e, pad, &p);
    applyPos(e, p);
    redisplay(e, newline && e->top_line == top ? e->cursor_row : 0);
}

/*
 * undoTyped --
 *     A character typed: the bytes it put into the line come out again,
 *     the padded lines go, then the position.
 */
static void undoTyped(vtx* e) {
    uint64_t packed = static_cast<uint64_t>(popWord(e, vtxUndoNum));
    vtxLine* pad = vtx_UndoRestorePtr(e);
    Pos p = popPos(e);
    if (p.line != nullptr) {
        vtx_TextTakeOut(e, p.line, static_cast<long>(packed & kInsertField),
                        static_cast<long>((packed >> 31) & kInsertField), ((packed >> 62) & 1) != 0);
    }
    unpadKeeping(e, pad, &p);
    applyPos(e, p);
    redisplay(e, 0);
}

// Code 4: a character inserted (its bytes, or the line's old text).
void vtx_CmdUchar(vtx* e) {
    if (newestTag(e) == vtxUndoNum) {
        undoTyped(e);
    } else {
        undoInsert(e, false);
    }
}

// Code 5: a newline inserted.
void vtx_CmdUnewl(vtx* e) {
    undoInsert(e, true);
}

/*
 * vtx_CmdUmerge --
 *     Code 6: the first line's text back and the removed second line in
 *     again after it.  Joining forward saves the first line as the
 *     cursor's line; joining backward saves the second, and the first is
 *     the line before it by number.
 */
void vtx_CmdUmerge(vtx* e) {
    vtxLine* copy = vtx_UndoRestoreLine(e);
    vtxLine* second = vtx_UndoRestoreLine(e);
    Pos p = popPos(e);
    vtxLine* first = p.line;
    if (first == second) {
        first = p.number >= 2 && p.number - 1 <= e->line_count
                    ? vtx_LineNumbered(e, p.number - 1)
                    : nullptr;
    }
    if (first != nullptr && second != nullptr && copy != nullptr) {
        vtx_TextRestore(e, first, copy);
        vtxLine* tail = second;
        long count = 1;
        while (tail->next != nullptr) tail = tail->next, count++;
        vtx_TextInsrange(e, second, tail, first, count);
    } else {
        vtx_LineListFree(second);
    }
    vtx_LineListFree(copy);
    applyPos(e, p);
    redisplay(e, e->cursor_row);
}

// Code 7: the anchor; the selection toggles.
void vtx_CmdUanch(vtx* e) {
    vtx_UndoRestoreAnch(e);
    e->selecting = !e->selecting;
}

// The paste buffer (codes 9 and 11).
void vtx_CmdUsbuf(vtx* e) {
    vtx_UndoRestorePaste(e);
}

/*
 * vtx_CmdUrange --
 *     Code 8: a range cut.  The end line and the lines unlinked between go
 *     back after the start line, both end lines get their texts back, the
 *     old paste buffer and the anchor return, then the position.
 */
void vtx_CmdUrange(vtx* e) {
    vtxLine* endLine = vtx_UndoRestoreLine(e);
    vtxLine* start = vtx_UndoRestorePtr(e);
    vtxLine* lines = vtx_UndoRestoreLine(e);
    vtx_UndoRestoreNuml(e);
    vtxLine* startCopy = vtx_UndoRestoreLine(e);
    vtxLine* endCopy = vtx_UndoRestoreLine(e);
    if (start != nullptr) {
        if (endLine != nullptr) vtx_TextInsline(e, endLine, start->next);
        if (lines != nullptr) {
            vtxLine* tail = lines;
            long count = 1;
            while (tail->next != nullptr) tail = tail->next, count++;
            vtx_TextInsrange(e, lines, tail, start, count);
        }
        if (startCopy != nullptr) vtx_TextRestore(e, start, startCopy);
        if (endLine != nullptr && endCopy != nullptr) vtx_TextRestore(e, endLine, endCopy);
    } else {
        vtx_LineListFree(endLine);
        vtx_LineListFree(lines);
    }
    vtx_LineListFree(startCopy);
    vtx_LineListFree(endCopy);
    vtx_UndoRestorePaste(e);
    vtx_CmdUanch(e);
    applyPos(e, popPos(e));
    redisplay(e, 0);
}

/*
 * vtx_CmdUpaste --
 *     Code 10: the pasted lines between the line pasted into and the line
 *     that followed it go; the line gets its text back; padded lines go.
 */
void vtx_CmdUpaste(vtx* e) {
    vtx_UndoRestoreNuml(e);
    vtxLine* next = vtx_UndoRestorePtr(e);
    vtxLine* line = vtx_UndoRestorePtr(e);
    vtxLine* copy = vtx_UndoRestoreLine(e);
    vtxLine* pad = vtx_UndoRestorePtr(e);
    Pos p = popPos(e);
    if (line != nullptr) {
        vtxLine* head;
        long count;
        for (vtxLine* l = line->next; l != nullptr && l != next; l = l->next) {
            if (l == pad) pad = line;
        }
        vtx_TextDelrange(e, line, next, 0, 0, &head, nullptr, &count);
        vtx_LineListFree(head);
        if (copy != nullptr) vtx_TextRestore(e, line, copy);
    }
    vtx_LineListFree(copy);
    unpadKeeping(e, pad, &p);
    applyPos(e, p);
    redisplay(e, e->cursor_row);
}

// Code 12: every changed line gets its old text back.
void vtx_CmdUreplace(vtx* e) {
    vtxLine* list = vtx_UndoRestoreLine(e);
    vtx_TextReslist(e, list);
    vtx_LineListFree(list);
    redisplay(e, 0);
}
