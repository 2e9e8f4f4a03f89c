// fuzz_vtxEdit.cc -- libFuzzer target for the editor's text primitives and
// undo ring: the input drives a series of edits, each recorded in the ring
// as the editing commands record it, and undos.  After every step the line
// list must hold together, and each undo must give back exactly the text
// from before the command it takes back (or, when that command lost its
// first records to a small ring, leave the text and empty the ring).

#include "vtxBuf.h"
#include "vtxFuzz.h"
#include "vtxLine.h"
#include "vtxText.h"
#include "vtxUndo.h"


#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The input, read a byte at a time (0 once it is used up).
struct Input {
    const uint8_t* p;
    size_t n;
    int next() { return n > 0 ? (n--, *p++) : 0; }
    bool more() const { return n > 0; }
};

void check(bool ok) {
    if (!ok) abort();
}

std::string text(vtx* e) {
    std::string s;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        s += l->text;
        if (l->next != nullptr) s += '\n';
    }
    return s;
}

// The list's links, count, ends and blocks agree.
void checkList(vtx* e) {
    uint32_t count = 0;
    bool top = false;
    vtxLine* prev = nullptr;
    for (vtxLine* l = e->first_line; l != nullptr; prev = l, l = l->next) {
        check(l->prev == prev);
        check(l->capacity % VTX_GRANULE == 0 && l->capacity >= VTX_GRANULE);
        check(static_cast<long>(strlen(l->text)) < l->capacity);
        check(std::min(l->capacity, 64 * 1024) <= e->scratch_size + 1 || l->capacity <= 129);
        top = top || l == e->top_line;
        count++;
    }
    check(prev == e->last_line && count == e->line_count && count >= 1 && top);
}

vtxLine* lineAt(vtx* e, long number) {
    return vtx_LineOffset(e->first_line, number, nullptr);
}

// Places the cursor on a row of the window, the top line somewhere.
void place(vtx* e, Input& in) {
    e->top_line = lineAt(e, in.next() % (e->line_count + 1));
    vtx_LineSetVisible(e);
    e->cursor_row = static_cast<uint32_t>(in.next() % (e->row_count + 1));
    if (e->cursor_row >= static_cast<uint32_t>(e->rows)) e->cursor_row = 0;
    e->cursor_col = in.next() % 40;
    long number = 1;
    for (vtxLine* l = e->first_line; l != e->top_line; l = l->next) number++;
    e->line_number = static_cast<uint32_t>(number + e->cursor_row);
}

vtxLine* rowLine(vtx* e) {
    return e->cursor_row < static_cast<uint32_t>(e->row_count) ? e->row_lines[e->cursor_row]
                                                               : nullptr;
}

// One editing command, recorded as the commands record it.  False when it
// does nothing (and records nothing).
bool command(vtx* e, Input& in) {
    place(e, in);
    vtxLine* line = rowLine(e);
    long col = e->cursor_col;
    switch (in.next() % 8) {
    case 0: {   // a character, padding rows and columns first
        vtxLine* last = e->last_line;
        vtx_TextPadRow(e, static_cast<int>(e->cursor_row));
        line = rowLine(e);
        vtxLine* copy = vtx_LineCopy(e, line);
        vtx_TextPadCol(e, line, col);
        vtx_UndoSavePos(e);
        vtx_UndoSavePtr(e, last);
        vtx_UndoSaveLine(e, copy);
        vtx_UndoSaveCmd(e, vtxUndoChar);
        int ch = in.next();
        vtx_TextInschar(e, line, ch == 0 || ch == '\n' ? '\t' : ch, in.next() % 3, col);
        return true;
    }
    case 1: {   // a newline
        vtxLine* copy = vtx_LineCopy(e, line);
        vtxLine* last = e->last_line;
        vtx_TextPadRow(e, static_cast<int>(e->cursor_row));
        line = rowLine(e);
        vtx_UndoSavePos(e);
        vtx_UndoSavePtr(e, last);
        vtx_UndoSaveLine(e, copy);
        vtx_UndoSaveCmd(e, vtxUndoNewline);
        vtx_TextNewline(e, line, col);
        return true;
    }
    case 2:     // delete to the end of the line
        if (line == nullptr) return false;
        vtx_UndoSavePos(e);
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_UndoSaveCmd(e, vtxUndoText);
        vtx_TextDelete(e, line, col, vtx_LineColEol(line));
        return true;
    case 3:     // delete the line
        if (line == nullptr) return false;
        vtx_UndoSavePos(e);
        if (line == e->top_line && line == e->last_line) {
            vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
            vtx_UndoSaveCmd(e, vtxUndoText);
            vtx_TextDelline(e, line);
        } else {
            vtx_TextDelline(e, line);
            vtx_UndoSaveLine(e, line);
            vtx_UndoSaveCmd(e, vtxUndoLine);
        }
        return true;
    case 4: {   // join the next line
        if (line == nullptr || line->next == nullptr) return false;
        vtxLine* next = line->next;
        vtx_UndoSavePos(e);
        vtx_UndoSaveLine(e, next);
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_UndoSaveCmd(e, vtxUndoMerge);
        vtx_TextPadCol(e, line, col);
        vtx_TextMerge(e, line, next);
        return true;
    }
    case 5: {   // replace the characters before the cursor
        if (line == nullptr) return false;
        vtxLine* copy = vtx_LineCopy(e, line);
        copy->prev = line;
        long outCol;
        vtx_TextReplace(e, line, col, &outCol, in.next() % 5, "<r>");
        vtx_UndoSaveLine(e, copy);
        vtx_UndoSaveCmd(e, vtxUndoReplace);
        return true;
    }
    case 6: {   // cut from this line to a later one into the paste buffer
        if (line == nullptr) return false;
        vtxLine* end = vtx_LineOffset(line, 1 + in.next() % 4, nullptr);
        if (end == line) return false;
        long endCol = in.next() % 30;
        e->anchor_line = line;
        e->anchor_col = static_cast<uint32_t>(col);
        e->selecting = 1;
        vtxLine* cut = vtx_TextCopyRange(e, line, 1, col, end, 2, endCol);
        vtx_UndoSavePos(e);
        vtx_UndoSaveAnch(e);
        vtx_UndoSavePaste(e, vtx_PasteV, vtx_PasteSizeV);
        vtx_TextSetpaste(cut, vtx_LineListCount(cut));
        vtx_UndoSaveLine(e, vtx_LineCopy(e, end));
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_TextDelete(e, line, col, vtx_LineColEol(line) + 1);
        vtx_TextDelete(e, end, 0, endCol);
        vtxLine *head, *tail;
        long count;
        vtx_TextDelrange(e, line, end, 0, 0, &head, &tail, &count);
        vtx_UndoSaveNuml(e, count);
        vtx_UndoSaveLine(e, head);
        vtx_UndoSavePtr(e, line);
        vtx_UndoSaveLine(e, end);
        vtx_TextMerge(e, line, end);
        vtx_UndoSaveCmd(e, vtxUndoRange);
        e->selecting = 0;
        return true;
    }
    default: {  // paste after the cursor's line
        if (line == nullptr || vtx_PasteV == nullptr) return false;
        vtxLine* next = line->next;
        vtxLine *head, *tail;
        long count;
        vtx_TextCopyPaste(e, &head, &tail, &count);
        vtx_UndoSavePos(e);
        vtx_UndoSavePtr(e, e->last_line);
        vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
        vtx_UndoSavePtr(e, line);
        vtx_UndoSavePtr(e, next);
        vtx_UndoSaveNuml(e, count);
        vtx_UndoSaveCmd(e, vtxUndoPaste);
        vtx_TextInschar(e, line, '+', 0, col);
        vtx_TextInsrange(e, head, tail, line, count);
        return true;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxFuzzQuiet();
    Input in{data, size};
    int rows = 1 + in.next() % 12;
    vtx* e = vtxFuzzBuffer(rows, 8 + in.next() % 120);
    std::vector<std::string> before;   // the text before each command still undoable
    while (in.more()) {
        if (in.next() % 3 == 0) {
            if (vtx_UndoCount(e) == 0) before.clear();
            std::string now = text(e);
            vtx_CmdUndo(e);
            if (!before.empty() && text(e) == before.back()) {
                before.pop_back();
            } else if (!before.empty()) {
                // A command that lost its first records to a small ring is
                // abandoned: the ring is emptied, the text left.
                check(vtx_UndoCount(e) == 0 && text(e) == now);
                before.clear();
            }
        } else {
            std::string was = text(e);
            if (command(e, in)) before.push_back(was);
        }
        checkList(e);
        vtx_LineSetVisible(e);
    }
    vtxDestroy(e);
    vtx_TextClearPaste();
    return 0;
}
