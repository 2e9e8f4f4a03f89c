// The editor's commands and public operations on editors without a
// window (25 rows): motions at the edges, scrolling and going to lines,
// typing and padding, appending with "max_lines", deleting lines, cutting
// and pasting, the text queries, and undo back to the start after many
// random commands.

#include "vtxTestUtil.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxDpy.h"
#include "vtxLine.h"
#include "vtxPub.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <algorithm>
#include <ctime>
#include <cstring>
#include <iostream>
#include <random>
#include <string>

namespace {

std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; i++) s += "line " + std::to_string(i) + (i < to ? "\n" : "");
    return s;
}

std::string Take(char* s) {
    std::string out = s != nullptr ? s : "<null>";
    qxStrFree(s);
    return out;
}

}  // namespace

TEST_F(vtxTest, MotionsAtTheEdges) {
    vtx* e = Make("abc\nde");
    vtx_CmdGcleft(e);   // left at 1:0 goes to the end of line 1
    EXPECT_EQ(e->line_number, 1u);
    EXPECT_EQ(e->cursor_col, 3);
    vtx_CmdGcright(e);  // right at the end of a line: the next line's start
    EXPECT_EQ(e->line_number, 2u);
    EXPECT_EQ(e->cursor_col, 0);
    vtxEndOfBuffer(e);
    long ring = vtx_UndoCount(e);
    vtx_CmdGcright(e);  // at the end of the text: nothing, no undo
    vtx_CmdGdn(e);
    EXPECT_EQ(vtx_UndoCount(e), ring);
    EXPECT_EQ(e->line_number, 2u);
    EXPECT_EQ(e->cursor_col, 2);
    EXPECT_EQ(vtxIsEof(e), 1);
    vtx_CmdGbol(e);
    EXPECT_EQ(vtxIsEof(e), 0);
    vtx_CmdGeol(e);
    vtx_CmdGwleft(e);
    EXPECT_EQ(e->cursor_col, 0);
}

TEST_F(vtxTest, LineDownOnTheLastRowScrollsHalfAWindow) {
    vtx* e = Make(Lines(1, 100));
    vtxMove(e, 25, 0);   // on screen: row 24
    ASSERT_EQ(e->cursor_row, 24u);
    vtx_CmdGdn(e);
    EXPECT_EQ(e->line_number, 26u);
    EXPECT_EQ(e->cursor_row, 13u);
    EXPECT_STREQ(e->top_line->text, "line 13");
    EXPECT_STREQ(vtx_CursorLine(e)->text, "line 26");
    vtx_CmdUndo(e);
    EXPECT_EQ(e->line_number, 25u);
    EXPECT_STREQ(vtx_CursorLine(e)->text, "line 25");
}

TEST_F(vtxTest, GoingToALineOffScreenPutsItInTheMiddle) {
    vtx* e = Make(Lines(1, 500));
    vtxGoto(e, 100);
    EXPECT_EQ(e->cursor_row, 12u);
    EXPECT_STREQ(vtx_CursorLine(e)->text, "line 100");
    vtxMove(e, 90, 1000);   // on screen: the column is lowered to the end
    EXPECT_EQ(e->cursor_row, 2u);
    EXPECT_EQ(e->cursor_col, 7);
    vtxMove(e, 100000, 3);  // past the end: the last line's end
    EXPECT_EQ(e->line_number, 500u);
    EXPECT_EQ(e->cursor_col, 8);
    EXPECT_STREQ(vtx_CursorLine(e)->text, "line 500");
    vtxGotoTop(e, 7);
    EXPECT_STREQ(e->top_line->text, "line 7");
    EXPECT_EQ(e->line_number, 7u);
    vtx_CmdGpgdn(e);
    EXPECT_STREQ(e->top_line->text, "line 30");
    EXPECT_EQ(e->line_number, 30u);
    vtx_CmdGpgup(e);
    EXPECT_STREQ(e->top_line->text, "line 7");
    vtxBeginningOfBuffer(e);
    vtx_CmdGpgup(e);
    EXPECT_NE(Reported().find("beginning"), std::string::npos);
}

TEST_F(vtxTest, EndOfBufferReachesTheRealLastLine) {
    vtx* e = Make(Lines(1, 40000));
    vtxEndOfBuffer(e);
    EXPECT_EQ(e->line_number, 40000u);
    EXPECT_STREQ(vtx_CursorLine(e)->text, "line 40000");
    EXPECT_EQ(e->cursor_col, 10);
    vtxGoto(e, 39990);   // walked from the cursor's line
    EXPECT_STREQ(vtx_CursorLine(e)->text, "line 39990");
}

TEST_F(vtxTest, TypingPadsAndFiltersCharacters) {
    vtx* e = Make("abc");
    vtxMove(e, 1, 0);
    e->cursor_col = 10;
    vtx_CmdIchar(e, 'x', 0);
    EXPECT_EQ(Text(e), "abc       x");
    EXPECT_EQ(e->cursor_col, 11);
    vtx_CmdIchar(e, 7, 0);   // bell: ignored
    vtx_CmdIchar(e, '\t', 0);
    EXPECT_EQ(Text(e), "abc       x\t");
    EXPECT_EQ(e->cursor_col, 16);
    // The row after the last line: an empty line first.
    vtx_DpyMoveCursor(e, 1, 2);
    e->line_number = 2;
    vtx_CmdIchar(e, 'y', 0);
    EXPECT_EQ(Text(e), "abc       x\t\n  y");
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), "abc       x\t");
    vtx_CmdUndo(e);
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), "abc");
}

// Fast inserts of random pieces (tabs, newlines, bytes dropped) at the
// cursor, from a column inside a tab, past a line's end, on the row after
// the last line, with edits and finished runs between pieces: the same
// text and cursor as the characters typed one by one.
TEST_F(vtxTest, FastInsertsMatchTypingCharacterByCharacter) {
    struct Start {
        long row, col;
    };
    const Start starts[] = {{0, 4}, {0, 20}, {1, 1}, {2, 3}};
    const char alphabet[] = "abc\t\t\n \x01\xe9xyz";
    unsigned seed = 3;
    for (const Start& start : starts) {
        vtx* fast = Make("ab\tcd\nxy");
        vtx* typed = Make("ab\tcd\nxy");
        for (vtx* e : {fast, typed}) {
            vtx_DpyMoveCursor(e, start.row, start.col);
            e->line_number = static_cast<uint32_t>(start.row + 1);
        }
        std::mt19937 gen(seed++);
        for (int piece = 0; piece < 300; piece++) {
            std::string text;
            for (int n = static_cast<int>(gen() % 40) + 1; n > 0; n--) text += alphabet[gen() % (sizeof alphabet - 1)];
            if (gen() % 4 == 0) text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
            if (text.empty()) continue;
            ASSERT_EQ(vtxFastInsert(fast, text.c_str(), 0), 0);
            for (char ch : text) vtx_CmdIchar(typed, static_cast<unsigned char>(ch), 0);
            if (gen() % 3 == 0) vtxFastAppendFinished(fast);
            if (gen() % 5 == 0) {
                // Another change to the cursor's line before the next piece:
                // a tab put first, or in place of the first character.
                bool replace = gen() % 2 == 0;
                for (vtx* e : {fast, typed}) {
                    vtxLine* line = vtx_CursorLine(e);
                    if (replace) vtx_TextDelete(e, line, 0, vtx_LineColNextChar(line, 0));
                    vtx_TextInschar(e, line, '\t', 0, 0);
                }
            }
            ASSERT_EQ(Text(fast), Text(typed)) << "start " << start.row << "," << start.col << " piece " << piece;
            ASSERT_EQ(fast->cursor_col, typed->cursor_col) << piece;
            ASSERT_EQ(fast->line_number, typed->line_number) << piece;
        }
        vtxFastAppendFinished(fast);
        EXPECT_EQ(Text(fast), Text(typed));
    }
}

/*
 * A string typed at once against the same characters typed one by one:
 * the text, the cursor and scrolling, the anchor of a selection after the
 * point, and the text after each undo until the ring runs dry.
 */
TEST_F(vtxTest, InsertStringMatchesTypingCharacterByCharacter) {
    std::string longRun(300, 'w');
    struct Case {
        const char* text;
        long line, col;
        std::string insert;
        int attr;
    } cases[] = {
        {"0123456789\tabc\nnext", 1, 3, "ab\tc\x01d\n\tef\ng\x7fh", 0},
        {"0123456789\tabc\nnext", 1, 11, "in a tab\t" + longRun + "\x1b!", 0},
        {"short\nnext", 1, 20, "past the end\n", 0},
        {"one", 3, 2, "below the last line" + longRun, 0},
        {"0123456789\tabc", 1, 3, "coloured\ttext\n" + longRun, 3},
        {"0123456789", 1, 0, "\n\n\x02\x03", 0},
    };
    for (const Case& c : cases) {
        vtx* whole = Make(c.text);
        vtx* typed = Make(c.text);
        for (vtx* e : {whole, typed}) {
            // The anchor stays right of the point, on the cursor's line.
            vtxSelectSpan(e, 1, 6, 6);
            vtxMove(e, c.line, c.col);
            vtx_DpyMoveCursor(e, c.line - 1, c.col);
            e->line_number = static_cast<uint32_t>(c.line);
        }
        vtxInsertStringAttr(whole, c.insert.c_str(), c.attr);
        for (char ch : c.insert) vtxInsertCharAttr(typed, static_cast<unsigned char>(ch), c.attr);
        SCOPED_TRACE(c.insert);
        EXPECT_EQ(Text(whole), Text(typed));
        for (long n = 1; n <= static_cast<long>(whole->line_count); n++) {
            vtxLine* a = LineAt(whole, n);
            vtxLine* b = LineAt(typed, n);
            ASSERT_EQ(vtx_LineAttrs(a) != nullptr, vtx_LineAttrs(b) != nullptr) << n;
            if (vtx_LineAttrs(a) != nullptr) {
                EXPECT_EQ(std::string(reinterpret_cast<char*>(vtx_LineAttrs(a)), strlen(a->text)),
                          std::string(reinterpret_cast<char*>(vtx_LineAttrs(b)), strlen(b->text))) << n;
            }
        }
        EXPECT_EQ(whole->cursor_row, typed->cursor_row);
        EXPECT_EQ(whole->cursor_col, typed->cursor_col);
        EXPECT_EQ(whole->line_number, typed->line_number);
        EXPECT_EQ(whole->hscroll, typed->hscroll);
        EXPECT_EQ(whole->selecting, typed->selecting);
        EXPECT_EQ(whole->anchor_number, typed->anchor_number);
        EXPECT_EQ(whole->anchor_col, typed->anchor_col);
        EXPECT_EQ(whole->anchor_line == LineAt(whole, whole->anchor_number),
                  typed->anchor_line == LineAt(typed, typed->anchor_number));
        int steps = 0;
        for (;;) {
            bool more = whole->undo_head != whole->undo_tail;
            ASSERT_EQ(more, typed->undo_head != typed->undo_tail) << "undo " << steps;
            if (!more) break;
            ASSERT_EQ(vtxUndo(whole), vtxUndo(typed)) << "undo " << steps;
            ASSERT_EQ(Text(whole), Text(typed)) << "undo " << steps;
            ASSERT_EQ(whole->cursor_col, typed->cursor_col) << "undo " << steps;
            ASSERT_EQ(whole->line_number, typed->line_number) << "undo " << steps;
            ASSERT_LT(++steps, 2000);
        }
        EXPECT_GT(steps, 3);
    }
}

// The processor time of this process, in seconds.
static double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A long string typed at the start of a long line moves the line's tail
// once, not once per character: ten times the string costs far less than
// a hundred times the time.
TEST_F(vtxTest, InsertStringIntoALongLineIsNotQuadratic) {
    std::string line(600000, 'L');
    auto typeInto = [&](size_t count) {
        vtx* e = Make(line);
        std::string text(count, 'x');
        for (size_t k = 0; k < count; k += 61) text[k] = k % 2 ? '\t' : '\x01';
        double start = CpuSeconds();
        vtxInsertString(e, text.c_str());
        double spent = CpuSeconds() - start;
        size_t marked = (count + 60) / 61;    // every other one is dropped
        EXPECT_EQ(strlen(LineAt(e, 1)->text), line.size() + count - (marked + 1) / 2);
        return spent;
    };
    double small = typeInto(10000);
    double large = typeInto(100000);
    std::cout << "10k: " << small << " s, 100k: " << large << " s of processor time\n";
    EXPECT_LT(large, 30 * small + 0.05);
}

TEST_F(vtxTest, AppendingAndMaxLines) {
    vtx* e = Make("x");
    vtx_CmdAline(e, "a\nb", 0);
    EXPECT_EQ(Text(e), "xa\nb");
    vtx_CmdAline(e, "\x01z\x7f\n", 0);   // non-printable bytes dropped
    EXPECT_EQ(Text(e), "xa\nbz\n");

    vtx* f = Make(Lines(1, 30));
    f->max_lines = 100;
    vtxGoto(f, 30);
    vtx_CmdIchar(f, 'q', 0);
    for (int i = 31; i <= 130; i++) vtxFastAppend(f, ("\nline " + std::to_string(i)).c_str(), 0);
    vtxFastAppendFinished(f);
    EXPECT_EQ(f->line_count, 100u);
    EXPECT_STREQ(f->first_line->text, "line 31");
    EXPECT_STREQ(f->last_line->text, "line 130");
    EXPECT_EQ(vtx_LineListCount(f->first_line), 100);
    EXPECT_EQ(vtx_UndoCount(f), 0);   // its records named dropped lines
    EXPECT_EQ(f->modified, 1u);
    vtx_CmdUndo(f);
    EXPECT_EQ(f->line_count, 100u);
}

TEST_F(vtxTest, DeletingTheLastTopLineEmptiesIt) {
    vtx* e = Make("only");
    vtx_CmdDline(e);
    EXPECT_EQ(Text(e), "");
    EXPECT_EQ(e->line_count, 1u);
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), "only");
    vtx* f = Make("a\nb\nc");
    vtxGoto(f, 2);
    vtx_CmdDline(f);
    EXPECT_EQ(Text(f), "a\nc");
    vtx_CmdUndo(f);
    EXPECT_EQ(Text(f), "a\nb\nc");
}

TEST_F(vtxTest, CutAcrossLinesAndPasteBack) {
    vtx* e = Make("11111\n22222\n33333\n44444\n55555");
    vtxMove(e, 2, 3);
    vtx_CmdAnch(e);
    vtxMove(e, 4, 1);
    vtx_CmdDrange(e);
    EXPECT_EQ(Text(e), "11111\n2224444\n55555");
    EXPECT_EQ(vtx_PasteSizeV, 3);
    EXPECT_EQ(e->line_number, 2u);
    EXPECT_EQ(e->cursor_col, 3);
    EXPECT_EQ(e->selecting, 0u);
    vtxPaste(e);
    EXPECT_EQ(Text(e), "11111\n22222\n33333\n44444\n55555");
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), "11111\n2224444\n55555");
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), "11111\n22222\n33333\n44444\n55555");
    EXPECT_EQ(e->selecting, 1u);   // the selection came back with the cut
    vtx_CmdAnch(e);
    // Anchor after the cursor, then on one line.
    vtxMove(e, 4, 2);
    vtx_CmdAnch(e);
    vtxMove(e, 3, 1);
    vtx_CmdDrange(e);
    EXPECT_EQ(Text(e), "11111\n22222\n3444\n55555");
    vtxMove(e, 1, 1);
    vtx_CmdAnch(e);
    vtxMove(e, 1, 3);
    vtxDelete(e);
    EXPECT_EQ(Text(e), "111\n22222\n3444\n55555");
    EXPECT_EQ(vtx_PasteSizeV, 1);
    EXPECT_STREQ(vtx_PasteV->text, "11");
}

TEST_F(vtxTest, DeletionsJoinLines) {
    vtx* e = Make("ab\ncd");
    vtxMove(e, 1, 2);
    vtx_CmdDcfor(e);
    EXPECT_EQ(Text(e), "abcd");
    vtx_CmdUndo(e);
    vtxMove(e, 2, 0);
    EXPECT_EQ(vtx_CmdDcback(e), 0);
    EXPECT_EQ(Text(e), "abcd");
    EXPECT_EQ(e->cursor_col, 2);
    vtxMove(e, 1, 0);
    EXPECT_EQ(vtx_CmdDcback(e), 3);
    vtxMove(e, 1, 4);
    vtx_CmdDwback(e);
    EXPECT_EQ(Text(e), "");
    vtx* f = Make("one two three");
    vtx_CmdDwfor(f);   // to the word's end
    EXPECT_EQ(Text(f), " two three");
    vtx_CmdDeol(f);
    EXPECT_EQ(Text(f), "");
    f->flags |= vtxFlagReadOnly;
    Reported();
    vtx_CmdIchar(f, 'a', 0);
    EXPECT_EQ(Text(f), "");
    EXPECT_NE(Reported().find("read only"), std::string::npos);
}

TEST_F(vtxTest, DeleteNextWordWithASelection) {
    vtx* e = Make("one two three");
    vtx_CmdAnch(e);
    vtxMove(e, 1, 4);
    vtxDeleteNextWord(e);   // drops the selection, then deletes
    EXPECT_EQ(e->selecting, 0u);
    EXPECT_EQ(Text(e), "one  three");
}

TEST_F(vtxTest, SearchAndReplace) {
    vtx* e = Make("cat dog\ndog cat\n" + Lines(1, 100) + "\nfar cat");
    vtxSearchForward(e, "cat");
    EXPECT_EQ(e->line_number, 1u);
    EXPECT_EQ(e->cursor_col, 3);
    vtxSearchNext(e);
    EXPECT_EQ(e->line_number, 2u);
    EXPECT_EQ(e->cursor_col, 7);
    snprintf(e->replace_text, sizeof e->replace_text, "%s", "lion");
    vtx_ReplaceMatch(e);
    EXPECT_STREQ(vtx_CursorLine(e)->text, "dog lion");
    vtxSearchNext(e);
    EXPECT_EQ(e->line_number, 103u);
    EXPECT_STREQ(vtx_CursorLine(e)->text, "far cat");
    Reported();
    vtxSearchForward(e, "zebra");
    EXPECT_NE(Reported().find("zebra"), std::string::npos);
    vtx_CmdUndo(e);
    vtx_CmdUndo(e);
    EXPECT_EQ(Take(vtxGetLine(e, 2)), "dog cat");
}

TEST_F(vtxTest, TextQueries) {
    vtx* e = Make("abcdef\nghijkl\nmn");
    struct Case {
        long l1, i1, l2, i2;
        const char* want;
    } cases[] = {
        {0, 0, 0, 0, ""},
        {2, 5, 2, 1, "hijk"},
        {1, 4, 2, 2, "ef\ngh"},
        {3, 1, 1, 2, "cdef\nghijkl\nm"},
        {0, 9, 1, 3, "abc"},
        {2, 1, 9, 9, "hijkl\nmn"},
        {4, 0, 9, 0, ""},
        {1, 100, 1, 200, ""},
        {-5, 0, 1, 1, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Take(vtxGetString(e, c.l1, c.i1, c.l2, c.i2)), c.want) << c.l1 << ":" << c.i1;
    }
    EXPECT_EQ(Take(vtxGetBuffer(e)), "abcdef\nghijkl\nmn");
    EXPECT_EQ(Take(vtxGetBuffer(Make(""))), "");
    EXPECT_EQ(Take(vtxGetLine(e, 4)), "<null>");
    EXPECT_EQ(Take(vtxGetLine(e, 0)), "<null>");
    EXPECT_EQ(vtxIsVisible(e, 0), 0);
    EXPECT_EQ(vtxIsVisible(e, 2), 2);
    EXPECT_EQ(vtxIsVisible(e, 3), -1);
    EXPECT_EQ(vtxIsVisible(e, -1), -1);
    EXPECT_EQ(vtxIsVisible(e, 1L << 31), -1);
    struct Eof {
        long line, col;
        int want;
    } eofs[] = {{3, 2, 1}, {3, 0, 0}, {2, 6, 0}, {4, 0, 1}};
    for (const Eof& c : eofs) {
        e->line_number = static_cast<uint32_t>(c.line);
        e->cursor_row = static_cast<uint32_t>(c.line - 1);
        e->cursor_col = static_cast<int32_t>(c.col);
        EXPECT_EQ(vtxIsEof(e), c.want) << c.line << ":" << c.col;
    }
}

TEST_F(vtxTest, CursorAndAnchorQueries) {
    vtx* e = Make("alpha beta\n\nthird\tx");
    // A span selection leaves the anchor at its first column and the
    // cursor at its second; a past-the-end column is the end column.
    struct Case {
        long line, col1, col2;
        long wantCursorCol, wantAnchorCol;
    } cases[] = {
        {1, 2, 7, 7, 2},
        {1, 6, 1000, 10, 6},
        {3, 0, 9, 9, 0},
        {3, 9, 2, 2, 9},
        {2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        vtxSelectSpan(e, c.line, c.col1, c.col2);
        EXPECT_EQ(vtxGetCursorLine(e), c.line) << c.line << ":" << c.col1;
        EXPECT_EQ(vtxGetCursorCol(e), c.wantCursorCol) << c.line << ":" << c.col1;
        EXPECT_EQ(vtxGetAnchorLine(e), c.line) << c.line << ":" << c.col1;
        EXPECT_EQ(vtxGetAnchorCol(e), c.wantAnchorCol) << c.line << ":" << c.col1;
        long line = 0, col = 0;
        vtxGetCursor(e, &line, &col);
        EXPECT_EQ(line, vtxGetCursorLine(e));
        EXPECT_EQ(col, vtxGetCursorCol(e));
        vtxGetAnchor(e, &line, &col);
        EXPECT_EQ(line, vtxGetAnchorLine(e));
        EXPECT_EQ(col, vtxGetAnchorCol(e));
    }
    // The cursor follows a motion; the anchor stays where it was set.
    vtxSelectSpan(e, 1, 3, 4);
    vtxClearSelection(e);
    vtxMove(e, 3, 1);
    EXPECT_EQ(vtxGetCursorLine(e), 3);
    EXPECT_EQ(vtxGetCursorCol(e), 1);
    EXPECT_EQ(vtxGetAnchorLine(e), 1);
    EXPECT_EQ(vtxGetAnchorCol(e), 3);
}

TEST_F(vtxTest, SelectionsOfLinesSpansAndWords) {
    vtx* e = Make("alpha beta\n\nthird");
    vtxSelectSpan(e, 1, 2, 1000);
    EXPECT_EQ(Take(vtxGetSelection(e)), "pha beta");
    vtxSelectWord(e);   // at the end of the line: the word before
    EXPECT_EQ(Take(vtxGetSelection(e)), "beta");
    vtxSelectLine(e, 1);
    EXPECT_EQ(Take(vtxGetSelection(e)), "alpha beta");
    vtxSelectLine(e, 2);   // an empty line in the middle: on to the next line's end
    EXPECT_EQ(Take(vtxGetSelection(e)), "\nthird");
    vtxClearSelection(e);
    EXPECT_EQ(vtxHasSelection(e), 0);
    EXPECT_EQ(Take(vtxGetSelection(e)), "<null>");
}

/*
 * A model check: a thousand random commands through the public operations
 * (motions, typing, newlines, deletions, selections, cuts and pastes),
 * then undo until the ring is empty gives the file back.
 */
TEST_F(vtxTest, RandomCommandsUndoneGiveTheFileBack) {
    vtx_UndoV = 250 * 40;
    std::string original = Lines(1, 60) + "\n\tindented\ttabs\n";
    vtx* e = Make(original);
    vtx_UndoV = 250;
    std::mt19937 rng(49);
    for (int i = 0; i < 1000; i++) {
        switch (rng() % 14) {
        case 0: vtxNextChar(e); break;
        case 1: vtxPrevWord(e); break;
        case 2: vtxNextLine(e); break;
        case 3: vtxPrevLine(e); break;
        case 4: vtxMove(e, 1 + rng() % 70, rng() % 20); break;
        case 5: vtxInsertChar(e, "ab \t\n"[rng() % 5]); break;
        case 6: vtxDeletePrevChar(e); break;
        case 7: vtxDeleteNextChar(e); break;
        case 8: vtxDeleteCurrLine(e); break;
        case 9: if (!e->selecting) vtx_CmdAnch(e); break;
        case 10: vtxDelete(e); break;
        case 11: vtxPaste(e); break;
        case 12: vtxNextPage(e); break;
        default: vtxDeleteToEol(e); break;
        }
        ASSERT_EQ(static_cast<long>(e->line_count), vtx_LineListCount(e->first_line));
        ASSERT_LE(e->cursor_row, static_cast<uint32_t>(e->row_count));
        long top = static_cast<long>(e->line_number) - static_cast<long>(e->cursor_row);
        ASSERT_EQ(vtx_LineNumbered(e, top), e->top_line) << "step " << i;
    }
    EXPECT_NE(Text(e), original);
    while (vtx_UndoCount(e) > 0) vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), original);
}

/*
 * Random commands over a file large enough to fill several slabs of line
 * records and arenas of packed texts: cuts and pastes across their
 * borders, lines that grow out of their arena, undone to give the file
 * back; then, with the ring emptied (its lines freed, holes in the
 * slabs), a second round whose new lines fill those holes, undone to the
 * text of that moment and written back byte for byte.  The store's
 * blocks are given back when the editor goes, the spare when memory
 * runs out.
 */
TEST_F(vtxTest, RandomCommandsOverManyStoreBlocksUndoneGiveTheTextBack) {
    std::string original;
    const int kLines = 90000;
    for (int i = 0; i < kLines; i++) {
        original += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 61), 'x') +
                    (i % 7 == 0 ? "\t|\n" : "\n");
    }
    long blocksBefore = vtx_LineStoreBlocks();
    vtx_UndoV = 250 * 200;
    vtx* e = vtx_BufCreate(File("big", original).c_str());
    vtx_UndoV = 250;
    ASSERT_NE(e, nullptr);
    if (qxMemFlEnabled()) {
        EXPECT_GE(vtx_LineStoreBlocks() - blocksBefore, 4);   // records and texts of 6 MB
    } else {
        EXPECT_EQ(vtx_LineStoreBlocks(), 0);                  // every line blocks of its own
    }
    std::mt19937 rng(63);
    auto round = [&](int steps) {
        for (int i = 0; i < steps; i++) {
            long lines = static_cast<long>(e->line_count);
            switch (rng() % 9) {
            case 0: vtxMove(e, 1 + static_cast<long>(rng() % lines), rng() % 50); break;
            case 1:   // a selection of up to 6000 lines, cut
                if (!e->selecting) vtx_CmdAnch(e);
                vtxMove(e, 1 + static_cast<long>(rng() % lines), rng() % 30);
                vtxDelete(e);
                break;
            case 2: vtxPaste(e); break;
            case 3:   // typing long enough to grow the line out of its arena
                for (int k = 0; k < 45; k++) vtxInsertChar(e, "ab \t"[rng() % 4]);
                break;
            case 4: vtxInsertChar(e, '\n'); break;
            case 5: vtxDeleteCurrLine(e); break;
            case 6: vtxDeletePrevChar(e); break;
            case 7: vtxDeleteToEol(e); break;
            default: vtxNextLine(e); break;
            }
            ASSERT_EQ(static_cast<long>(e->line_count), vtx_LineListCount(e->first_line));
        }
    };
    round(150);
    EXPECT_NE(Text(e), original);
    while (vtx_UndoCount(e) > 0) vtx_CmdUndo(e);
    ASSERT_EQ(Text(e) + "\n", original + "\n");   // one failure, not a 4 MB diff per line

    vtx_UndoClear(e);
    vtx_TextClearPaste();
    std::string middle = Text(e);
    round(150);
    while (vtx_UndoCount(e) > 0) vtx_CmdUndo(e);
    EXPECT_TRUE(Text(e) == middle);
    std::string out = (dir / "big.out").string();
    EXPECT_EQ(vtx_FileWrite(e, out.c_str()), 1);
    EXPECT_TRUE(Slurp(out) == middle);

    vtxDestroy(e);
    vtx_TextClearPaste();
    EXPECT_LE(vtx_LineStoreBlocks(), blocksBefore + 1);   // at most the spare kept
    qxMemPurge();                                         // short of memory: the spare goes
    EXPECT_LE(vtx_LineStoreBlocks(), blocksBefore);
    EXPECT_EQ(Reported(), "");
}

TEST_F(vcUi, vtxCreateWithANameAndNoLoad) {
    static vcBrastile shell;
    vcRegionTestInit(&shell);
    vtxInit();
    std::string path = "/nonexistent-dir/never-read.txt";
    vtx* e = vtxCreate(path.c_str(), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->file_name, path.c_str());
    EXPECT_EQ(e->line_count, 1u);
    EXPECT_STREQ(e->first_line->text, "");
    ASSERT_NE(vtxRegion(e), nullptr);
    EXPECT_EQ(vcRegionFac(vtxRegion(e)), vtxFacV);
    EXPECT_EQ(vtx_RegionLaidOut(e), 0);
    vtxCopy(e);
    vcRegionDestroy(vtxRegion(e));
    EXPECT_EQ(e->refcount, 1u);
    vtxDestroy(e);
    vcBrastileV = nullptr;
}

// The column queries that start from the point the last insert left give
// what a scan of the whole line gives, on either side of that point,
// with tabs before and after it, and past the line's end; a line that
// changed since is scanned whole again.
TEST_F(vtxTest, ColumnsFromTheLastInsertPointMatchAWholeScan) {
    vtx* e = Make("a\tbc\td");
    vtxLine* line = e->first_line;
    vtx_DpyMoveCursor(e, 0, 9);                  // inside "bc", after a tab
    ASSERT_EQ(vtxFastInsert(e, "xy\tz", 0), 0);
    ASSERT_TRUE(vtx_KnownPoint(e, line));
    long eol = vtx_LineColEol(line);
    long length = vtx_LineLength(line);
    EXPECT_EQ(vtx_ColEol(e, line), eol);
    EXPECT_EQ(vtx_Length(e, line), length);
    for (long col = 0; col <= eol + 3; col++) {
        EXPECT_EQ(vtx_IndexOfCol(e, line, col), vtx_LineIndexOfCol(line, col)) << col;
    }
    for (long index = 0; index <= length + 3; index++) {
        EXPECT_EQ(vtx_ColOfIndex(e, line, index), vtx_LineColOfIndex(line, index)) << index;
    }
    vtx_TextInschar(e, line, '\t', 0, 0);       // another change: no known point
    EXPECT_FALSE(vtx_KnownPoint(e, line));
    EXPECT_EQ(vtx_ColEol(e, line), vtx_LineColEol(line));
    EXPECT_EQ(vtx_Length(e, line), vtx_LineLength(line));
}
