// fuzz_vtxCmd.cc -- libFuzzer target for the editor's commands: the input
// is a series of operations (motions, typing, newlines, deletions, cuts
// and pastes, appends and fast appends with "max_lines", fast inserts,
// selections, searches, scrolling, undo) run through the public
// operations on a small editor without a window.  After every step the
// record must hold together: the line list's links, count and ends, the
// top line and the cursor's line number, the row table, the anchor and
// the line index.

#include "vtxBuf.h"
#include "vtxFuzz.h"
#include "vtxCmd.h"
#include "vtxDpy.h"
#include "vtxIndex.h"
#include "vtxLine.h"
#include "vtxPub.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include "qxStrBuf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Input {
    const uint8_t* p;
    size_t n;
    int next() { return n > 0 ? (n--, *p++) : 0; }
    bool more() const { return n > 0; }
};

// The last operation run, named in the report of a broken invariant.
int lastOpV = -1;

void checkAt(bool ok, int line) {
    if (ok) return;
    fprintf(stderr, "invariant of line %d broken after operation %d\n", line, lastOpV);
    abort();
}
#define check(ok) checkAt((ok), __LINE__)

// The record's invariants.
void checkEditor(vtx* e, bool rowsFresh) {
    uint32_t count = 0;
    long topNumber = 0, anchorNumber = 0;
    vtxLine* prev = nullptr;
    for (vtxLine* l = e->first_line; l != nullptr; prev = l, l = l->next) {
        check(l->prev == prev);
        count++;
        if (l == e->top_line) topNumber = count;
        if (l == e->anchor_line) anchorNumber = count;
    }
    check(prev == e->last_line && count == e->line_count && count >= 1);
    // The line index, made valid by a look-up, agrees with the list, so
    // the next step's changes are followed through it.
    check(vtx_IndexLine(e, topNumber) == e->top_line);
    check(vtx_IndexCheck(e) == nullptr);
    check(vtx_IndexLine(e, count) == e->last_line);
    check(topNumber >= 1);
    check(e->cursor_row < static_cast<uint32_t>(e->rows));
    check(static_cast<long>(e->line_number) == topNumber + static_cast<long>(e->cursor_row));
    check(e->line_number <= e->line_count + 1);
    check(e->cursor_col >= 0);
    if (e->selecting && e->anchor_line != nullptr) check(anchorNumber == e->anchor_number);
    if (!rowsFresh) return;
    check(e->row_count <= e->rows && e->row_lines[0] == e->top_line);
    for (int r = 1; r < e->row_count; r++) check(e->row_lines[r] == e->row_lines[r - 1]->next);
    check(e->cursor_row <= static_cast<uint32_t>(e->row_count));
}

std::string text(Input& in, int most) {
    std::string s;
    int n = in.next() % most;
    for (int i = 0; i < n; i++) s += static_cast<char>(in.next() % 4 == 0 ? '\n' : in.next());
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxFuzzQuiet();
    Input in{data, size};
    int rows = 1 + in.next() % 12;
    int maxLines = in.next() % 40;
    vtx* e = vtxFuzzBuffer(rows, 8 + in.next() % 200);
    e->height = rows;
    e->max_lines = maxLines;
    bool fresh = true;
    while (in.more()) {
        int op = in.next() % 32;
        int a = in.next(), b = in.next();
        lastOpV = op;
        if (getenv("VTX_FUZZ_TRACE") != nullptr) {
            fprintf(stderr, "op %d a %d b %d | lines %u num %u row %u col %d top %s ring %ld sel %u\n", op, a, b,
                    e->line_count, e->line_number, e->cursor_row, e->cursor_col,
                    e->top_line->text, vtx_UndoCount(e), e->selecting);
        }
        switch (op) {
        case 0: vtxNextChar(e); break;
        case 1: vtxPrevChar(e); break;
        case 2: vtxNextWord(e); break;
        case 3: vtxPrevWord(e); break;
        case 4: vtxNextLine(e); break;
        case 5: vtxPrevLine(e); break;
        case 6: vtxNextPage(e); break;
        case 7: vtxPrevPage(e); break;
        case 8: vtxBeginningOfLine(e); break;
        case 9: vtxEndOfLine(e); break;
        case 10: vtxMove(e, a - 8, b - 4); break;
        case 11: vtxInsertChar(e, a); break;
        case 12: vtxInsertString(e, text(in, 12).c_str()); break;
        case 13: vtxDeletePrevChar(e); break;
        case 14: vtxDeleteNextChar(e); break;
        case 15: a % 2 ? vtxDeleteNextWord(e) : vtxDeletePrevWord(e); break;
        case 16: vtxDeleteToEol(e); break;
        case 17: vtxDeleteCurrLine(e); break;
        case 18: vtx_CmdAnch(e); break;
        case 19: vtxDelete(e); break;
        case 20: vtxPaste(e); break;
        case 21:
            vtxFastAppend(e, text(in, 20).c_str(), a % 3);
            fresh = false;
            break;
        case 22:
            vtxFastAppendFinished(e);
            fresh = true;
            break;
        case 23: vtx_CmdAline(e, text(in, 20).c_str(), 0); break;
        case 24:
            vtxFastInsert(e, text(in, 12).c_str(), 0);
            vtxFastAppendFinished(e);
            fresh = true;
            break;
        case 25: vtxScroll(e, a - 128); break;
        case 26: vtxGotoTop(e, a); break;
        case 27: vtxEndOfBuffer(e); break;
        case 28: vtxSearchForward(e, text(in, 4).c_str()); break;
        case 29: a % 2 ? vtxSelectWord(e) : vtxSelectSpan(e, b % 20 + 1, a % 7, b % 9); break;
        case 30: qxStrFree(vtxGetString(e, a - 3, b - 3, a % 9, b % 30)); break;
        default: vtx_CmdUndo(e); break;
        }
        if (fresh) checkEditor(e, true);
    }
    vtxFastAppendFinished(e);
    checkEditor(e, true);
    vtxDestroy(e);
    vtx_TextClearPaste();
    return 0;
}
