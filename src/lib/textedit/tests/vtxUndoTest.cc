// The undo ring: for each undo code the records a command pushes, the
// change itself, and the undo that gives text, cursor and top line back;
// whole commands dropped from a full ring; broken records abandoned.

#include "vtxTestUtil.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxLine.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Bytes the program holds allocated now.
static size_t HeapInUse() {
    return __sanitizer_get_current_allocated_bytes();
}
#else
#include <malloc.h>
static size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
#endif

// Text, cursor (row, column, line number) and the top line's number.
static std::string State(vtx* e) {
    long top = 1;
    for (vtxLine* l = e->first_line; l != nullptr && l != e->top_line; l = l->next) top++;
    return Text(e) + "|" + std::to_string(e->cursor_row) + "," + std::to_string(e->cursor_col) +
           "," + std::to_string(e->line_number) + "|top " + std::to_string(top);
}

// Puts the cursor on a line (1-based) and column, the line shown on a row.
static void Place(vtx* e, long number, long col, long row) {
    e->top_line = LineAt(e, number - row);
    vtx_LineSetVisible(e);
    e->cursor_row = static_cast<uint32_t>(row);
    e->cursor_col = static_cast<int32_t>(col);
    e->line_number = static_cast<uint32_t>(number);
}

static vtxLine* CursorLine(vtx* e) {
    return e->row_lines[e->cursor_row];
}

static std::string Numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + (i < n ? "\n" : "");
    return s;
}

TEST_F(vtxTest, UndoOfAMoveRestoresCursorAndTopLine) {
    vtx* e = Make(Numbered(40));
    Place(e, 4, 2, 3);
    std::string before = State(e);
    vtx_UndoSavePos(e);
    vtx_UndoSaveCmd(e, vtxUndoGoto);
    Place(e, 30, 0, 12);
    EXPECT_EQ(vtx_CmdUndo(e), 0);
    EXPECT_EQ(State(e), before);

    // After a reframe the saved top line is forgotten: the cursor line
    // keeps the row it shows on now, or becomes the top line.
    vtx_UndoSavePos(e);
    vtx_UndoSaveCmd(e, vtxUndoGoto);
    Place(e, 6, 0, 4);
    vtx_UndoRestoreEframe(e);
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), Numbered(40) + "|2,2,4|top 2");
    vtx_UndoSavePos(e);
    vtx_UndoSaveCmd(e, vtxUndoGoto);
    Place(e, 35, 0, 4);
    vtx_UndoRestoreEframe(e);
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), Numbered(40) + "|0,2,4|top 4");
}

TEST_F(vtxTest, UndoOfALineChangeRestoresItsText) {
    vtx* e = Make("hello world\nnext");
    Place(e, 1, 5, 0);
    std::string before = State(e);
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, CursorLine(e)));
    vtx_UndoSaveCmd(e, vtxUndoText);
    vtx_TextDelete(e, CursorLine(e), 5, 11);
    EXPECT_EQ(Text(e), "hello\nnext");
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);
}

TEST_F(vtxTest, UndoOfADeletedLineLinksItBack) {
    for (long number : {1, 2, 3}) {
        vtx* e = Make("1\n2\n3");
        Place(e, number, 0, number - 1);
        std::string before = State(e);
        vtxLine* line = CursorLine(e);
        vtx_UndoSavePos(e);
        vtx_TextDelline(e, line);
        vtx_UndoSaveLine(e, line);
        vtx_UndoSaveCmd(e, vtxUndoLine);
        vtx_LineSetVisible(e);
        EXPECT_EQ(e->line_count, 2u);
        vtx_CmdUndo(e);
        EXPECT_EQ(State(e), before) << number;
        EXPECT_EQ(e->line_count, 3u);
    }
}

TEST_F(vtxTest, UndoPutsLinesBackWhereTheyWereAfterTheWindowScrolled) {
    // Scrolling leaves no undo record: the line numbers saved, not the
    // lines now on the cursor's row, say where a line goes back.
    vtx* e = Make(Numbered(40));
    Place(e, 10, 0, 5);
    vtxLine* line = CursorLine(e);
    vtx_UndoSavePos(e);
    vtx_TextDelline(e, line);
    vtx_UndoSaveLine(e, line);
    vtx_UndoSaveCmd(e, vtxUndoLine);
    Place(e, 30, 0, 0);
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), Numbered(40));

    Place(e, 21, 0, 3);                           // join line 21 to line 20
    line = CursorLine(e);
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, line);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, line->prev));
    vtx_UndoSaveCmd(e, vtxUndoMerge);
    vtx_TextMerge(e, line->prev, line);
    Place(e, 2, 0, 1);
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), Numbered(40));
}

TEST_F(vtxTest, UndoOfACharacterRemovesThePaddedLines) {
    vtx* e = Make("ab");
    Place(e, 4, 2, 3);                            // three rows past the end
    std::string before = State(e);
    vtxLine* last = e->last_line;
    vtx_TextPadRow(e, 3);
    vtxLine* line = CursorLine(e);
    vtxLine* copy = vtx_LineCopy(e, line);
    vtx_TextPadCol(e, line, 2);
    vtx_UndoSavePos(e);
    vtx_UndoSavePtr(e, last);
    vtx_UndoSaveLine(e, copy);
    vtx_UndoSaveCmd(e, vtxUndoChar);
    vtx_TextInschar(e, line, 'x', 0, 2);
    EXPECT_EQ(Text(e), "ab\n\n\n  x");
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);
    EXPECT_EQ(e->line_count, 1u);
}

TEST_F(vtxTest, UndoOfANewlineJoinsTheSplitLine) {
    vtx* e = Make("abcdef\nz");
    Place(e, 1, 3, 0);
    std::string before = State(e);
    vtxLine* line = CursorLine(e);
    vtx_UndoSavePos(e);
    vtx_UndoSavePtr(e, e->last_line);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
    vtx_UndoSaveCmd(e, vtxUndoNewline);
    vtx_TextNewline(e, line, 3);
    Place(e, 2, 0, 1);
    EXPECT_EQ(Text(e), "abc\ndef\nz");
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);
    EXPECT_EQ(e->line_count, 2u);
}

TEST_F(vtxTest, UndoOfAJoinSplitsTheLinesAgain) {
    // Forward: the cursor stays on the first line.
    vtx* e = Make("ab\ncd\nef");
    Place(e, 1, 2, 0);
    std::string before = State(e);
    vtxLine* second = LineAt(e, 2);
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, second);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, e->first_line));
    vtx_UndoSaveCmd(e, vtxUndoMerge);
    vtx_TextMerge(e, e->first_line, second);
    vtx_LineSetVisible(e);
    EXPECT_EQ(Text(e), "abcd\nef");
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);

    // Backward: the cursor moves up to the line joined into.
    Place(e, 2, 0, 1);
    before = State(e);
    vtxLine* line = CursorLine(e);
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, line);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, line->prev));
    vtx_UndoSaveCmd(e, vtxUndoMerge);
    vtx_TextMerge(e, line->prev, line);
    Place(e, 1, 2, 0);
    EXPECT_EQ(Text(e), "abcd\nef");
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);
}

TEST_F(vtxTest, UndoOfARangeCutGivesTheEarlierPasteBufferBack) {
    vtx* e = Make("line one\nline two\nline three\nline four\nline five");
    vtxLine* old;
    vtx_LineGetBlanks(e, 1, &old);
    vtx_TextInschar(e, old, 'o', 0, 0);
    vtx_TextSetpaste(old, 1);
    // The selection runs from line 2 column 3 (anchor) to line 4 column 1.
    vtxLine* start = LineAt(e, 2);
    vtxLine* end = LineAt(e, 4);
    e->anchor_line = start;
    e->anchor_number = 2;
    e->anchor_col = 3;
    e->selecting = 1;
    Place(e, 4, 1, 3);
    std::string before = State(e);

    vtxLine* cut = vtx_TextCopyRange(e, start, 2, 3, end, 4, 1);
    vtx_UndoSavePos(e);
    vtx_UndoSaveAnch(e);
    vtx_UndoSavePaste(e, vtx_PasteV, vtx_PasteSizeV);
    vtx_TextSetpaste(cut, 3);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, end));
    vtx_UndoSaveLine(e, vtx_LineCopy(e, start));
    vtx_TextDelete(e, start, 3, vtx_LineColEol(start));
    vtx_TextDelete(e, end, 0, 1);
    vtxLine *head, *tail;
    long count;
    vtx_TextDelrange(e, start, end, 2, 4, &head, &tail, &count);
    vtx_UndoSaveNuml(e, count);
    vtx_UndoSaveLine(e, head);
    vtx_UndoSavePtr(e, start);
    vtx_UndoSaveLine(e, end);
    vtx_TextMerge(e, start, end);
    vtx_UndoSaveCmd(e, vtxUndoRange);
    e->selecting = 0;
    Place(e, 2, 3, 1);
    EXPECT_EQ(Text(e), "line one\nlinine four\nline five");
    EXPECT_EQ(vtx_PasteSizeV, 3);

    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);
    EXPECT_EQ(e->line_count, 5u);
    EXPECT_EQ(e->selecting, 1u);
    EXPECT_EQ(e->anchor_line, start);
    EXPECT_EQ(e->anchor_col, 3u);
    EXPECT_EQ(vtx_PasteV, old);
    EXPECT_EQ(vtx_PasteSizeV, 1);
}

TEST_F(vtxTest, UndoOfACutInOneLineRestoresTextBufferAndAnchor) {
    vtx* e = Make("hello world");
    e->anchor_line = e->first_line;
    e->anchor_col = 0;
    e->anchor_number = 1;
    e->selecting = 1;
    Place(e, 1, 5, 0);
    std::string before = State(e);
    vtx_UndoSaveAnch(e);
    vtx_UndoSavePaste(e, nullptr, 0);
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, e->first_line));
    vtx_UndoSaveCmd(e, vtxUndoTextPaste);
    vtx_TextSetpaste(vtx_TextCopyRange(e, e->first_line, 1, 0, e->first_line, 1, 5), 1);
    vtx_TextDelete(e, e->first_line, 0, 5);
    e->selecting = 0;
    e->cursor_col = 0;
    EXPECT_EQ(Text(e), " world");
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);
    EXPECT_EQ(vtx_PasteV, nullptr);
    EXPECT_EQ(e->selecting, 1u);

    // Code 11: only the paste buffer and the anchor.
    vtx_UndoSaveAnch(e);
    vtx_UndoSavePaste(e, nullptr, 0);
    vtx_UndoSaveCmd(e, vtxUndoPasteAnchor);
    vtx_TextSetpaste(vtx_LineCopy(e, e->first_line), 1);
    e->selecting = 0;
    vtx_CmdUndo(e);
    EXPECT_EQ(vtx_PasteV, nullptr);
    EXPECT_EQ(e->selecting, 1u);

    // Code 7: the anchor toggled.
    vtx_UndoSaveAnch(e);
    vtx_UndoSaveCmd(e, vtxUndoAnchor);
    e->selecting = 0;
    e->anchor_col = 9;
    vtx_CmdUndo(e);
    EXPECT_EQ(e->selecting, 1u);
    EXPECT_EQ(e->anchor_col, 0u);
}

TEST_F(vtxTest, UndoOfAPasteRemovesThePastedLines) {
    vtx* e = Make("abcd\nnext");
    Place(e, 1, 2, 0);
    std::string before = State(e);
    vtxLine* line = CursorLine(e);
    vtxLine* next = line->next;
    vtx_UndoSavePos(e);
    vtx_UndoSavePtr(e, e->last_line);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, line));
    vtx_UndoSavePtr(e, line);
    vtx_UndoSavePtr(e, next);
    vtx_UndoSaveNuml(e, 2);
    vtx_UndoSaveCmd(e, vtxUndoPaste);
    vtxLine* second = vtx_TextNewline(e, line, 2);
    vtx_TextInschar(e, line, '1', 0, 2);
    vtx_TextInschar(e, second, '2', 0, 0);
    EXPECT_EQ(Text(e), "ab1\n2cd\nnext");
    vtx_CmdUndo(e);
    EXPECT_EQ(State(e), before);
    EXPECT_EQ(e->line_count, 2u);
}

TEST_F(vtxTest, UndoOfAReplacementPutsTheOldTextBack) {
    vtx* e = Make("foo bar foo");
    Place(e, 1, 3, 0);
    vtxLine* line = e->first_line;
    vtxLine* copy = vtx_LineCopy(e, line);
    copy->prev = line;
    long col;
    vtx_TextReplace(e, line, 3, &col, 3, "XX");
    vtx_UndoSaveLine(e, copy);
    vtx_UndoSaveCmd(e, vtxUndoReplace);
    EXPECT_EQ(Text(e), "XX bar foo");
    vtx_CmdUndo(e);
    EXPECT_EQ(Text(e), "foo bar foo");
}

TEST_F(vtxTest, AFullRingDropsWholeOldCommands) {
    vtx* e = Make(Numbered(40));
    ASSERT_EQ(e->undo_slots, 250u);
    for (int i = 0; i < 100; i++) {
        Place(e, 1 + i % 30, i % 7, 0);
        vtx_UndoSavePos(e);
        vtx_UndoSaveCmd(e, vtxUndoGoto);
    }
    EXPECT_EQ(vtx_UndoCount(e) % 6, 0);           // six slots a move
    EXPECT_EQ(vtx_UndoCount(e), 246);
    for (int i = 99; i > 99 - 41; i--) {
        ASSERT_EQ(vtx_CmdUndo(e), 0);
        EXPECT_EQ(e->line_number, static_cast<uint32_t>(1 + i % 30));
        EXPECT_EQ(e->cursor_col, i % 7);
    }
    EXPECT_EQ(Reported(), "");
    vtx_CmdUndo(e);
    EXPECT_NE(Reported().find("1065"), std::string::npos);
}

TEST_F(vtxTest, BrokenRecordsAreAbandonedAndNothingIsLost) {
    vtx* e = Make("a\nb");
    // An empty ring.
    EXPECT_EQ(vtx_CmdUndo(e), 0);
    std::string shown = Reported();
    EXPECT_NE(shown.find("vtx: Error 1065: Nothing more can be undone."), std::string::npos) << shown;
    // A marker whose records are missing, and one whose tags differ: the
    // ring is cleared (its lists freed) and nothing changes.
    vtx_UndoSaveLine(e, vtx_LineCopy(e, e->first_line));
    vtx_UndoSaveCmd(e, vtxUndoText);
    EXPECT_EQ(vtx_CmdUndo(e), 0);
    EXPECT_EQ(vtx_UndoCount(e), 0);
    EXPECT_NE(Reported().find("1065"), std::string::npos);
    vtx_UndoSavePos(e);
    vtx_UndoSaveNuml(e, 3);
    vtx_UndoSaveCmd(e, vtxUndoLine);
    vtx_CmdUndo(e);
    EXPECT_EQ(vtx_UndoCount(e), 0);
    EXPECT_EQ(Text(e), "a\nb");
    // A top slot with a value that is no undo code.
    vtx_UndoSaveCmd(e, 13);
    EXPECT_EQ(vtx_CmdUndo(e), 1);
    vtx_Precmd(e);
    vtx_SuccessV = 1;
    vtx_Postcmd(e);
    EXPECT_NE(Reported().find("1066"), std::string::npos);

    // One command larger than a small ring loses its beginning.
    vtx_UndoFree(e);
    vtx_UndoInit(e, 8);
    vtx_UndoSavePos(e);
    vtx_UndoSaveLine(e, vtx_LineCopy(e, e->first_line));
    vtx_UndoSaveLine(e, vtx_LineCopy(e, e->first_line));
    vtx_UndoSaveLine(e, vtx_LineCopy(e, e->first_line));
    vtx_UndoSaveCmd(e, vtxUndoMerge);
    EXPECT_LE(vtx_UndoCount(e), 7);
    vtx_CmdUndo(e);
    EXPECT_EQ(vtx_UndoCount(e), 0);
    EXPECT_EQ(Text(e), "a\nb");
}

TEST_F(vtxTest, AReadOnlyEditorRefusesUndo) {
    vtx* e = Make("a");
    vtx_UndoSavePos(e);
    vtx_UndoSaveCmd(e, vtxUndoGoto);
    e->flags |= vtxFlagReadOnly;
    vtx_Precmd(e);
    vtx_SuccessV = vtx_CmdUndo(e);
    EXPECT_EQ(vtx_SuccessV, 4);
    vtx_Postcmd(e);
    EXPECT_NE(Reported().find("1031"), std::string::npos);
    EXPECT_EQ(vtx_UndoCount(e), 6);
}

// A line as undo must give it back: its text, and its attribute bytes
// over the text when it has them.
static std::string LineState(const vtxLine* line) {
    std::string s = line->text;
    if (vtx_LineAttrs(line) != nullptr) {
        s += "|attrs ";
        s.append(reinterpret_cast<const char*>(vtx_LineAttrs(line)), s.size() - 7);
    }
    return s;
}

// Characters typed at the end of a long line: each undo gives the line
// back byte for byte, typing again makes the same lines, and the ring
// holds no copy of the line (the memory the typing takes does not grow
// with the line).
TEST_F(vtxTest, TypingAtTheEndOfALongLineUndoesWithoutCopies) {
    const long kLong = 4L << 20;
    vtx* e = Make("first\nab\tc" + std::string(static_cast<size_t>(kLong), 'a') + "\nlast");
    vtxLine* line = LineAt(e, 2);
    Place(e, 2, vtx_LineColEol(line), 1);
    vtx_CmdIchar(e, 'z', 0);   // the line takes its room to grow
    const std::string typed = "hello\tworld, typed\tat the end of a long line";
    std::vector<size_t> states = {std::hash<std::string_view>()(line->text)};
    std::vector<int> cols = {e->cursor_col};
    size_t held = HeapInUse();
    for (char ch : typed) {
        vtx_CmdIchar(e, static_cast<unsigned char>(ch), 0);
        states.push_back(std::hash<std::string_view>()(line->text));
        cols.push_back(e->cursor_col);
    }
    size_t grown = HeapInUse() - std::min(held, HeapInUse());
    // Room for an eighth more of the line (and the editor's two row
    // arrays grown alike) may be taken; a single copy would take all of it.
    EXPECT_LT(grown, static_cast<size_t>(kLong / 2)) << "the typing holds " << grown << " bytes";
    const std::string whole = line->text;
    EXPECT_EQ(whole.substr(whole.size() - typed.size() - 1), "z" + typed);

    // The ring holds the newest commands: every one undone gives the line
    // before it.
    long undone = 0;
    for (size_t k = typed.size(); k > 0 && vtx_UndoCount(e) > 0; k--, undone++) {
        vtx_CmdUndo(e);
        ASSERT_EQ(std::hash<std::string_view>()(line->text), states[k - 1]) << "undo " << undone + 1;
        ASSERT_EQ(e->cursor_col, cols[k - 1]);
    }
    EXPECT_GE(undone, 25);
    EXPECT_EQ(Text(e).size(), 6 + whole.size() + 5 - static_cast<size_t>(undone));
    // Typed again: the same lines as the first time.
    size_t from = typed.size() - static_cast<size_t>(undone);
    for (size_t k = from; k < typed.size(); k++) {
        vtx_CmdIchar(e, static_cast<unsigned char>(typed[k]), 0);
        ASSERT_EQ(std::hash<std::string_view>()(line->text), states[k + 1]) << k;
    }
    EXPECT_EQ(line->text, whole);
    EXPECT_EQ(e->cursor_col, cols.back());
}

// Undo of a typed character, case by case: the line (text and attribute
// bytes) and the cursor as before, the lines padded below the end gone;
// the character went where the slow path puts it.
TEST_F(vtxTest, UndoOfATypedCharacterRestoresTheLineExactly) {
    struct Case {
        const char* name;
        const char* text;
        long number, col;   // where typed (may be past the text)
        const char* chars;
        int attr;
        bool colour;         // the line has attribute bytes first
        const char* after;   // the line after typing
    };
    const Case cases[] = {
        {"middle", "abcdef", 1, 3, "XY", 0, false, "abcXYdef"},
        {"end", "abc", 1, 3, "de", 0, false, "abcde"},
        {"inside a tab", "a\tb", 1, 4, "x", 0, false, "a   x\tb"},
        {"past the end", "ab", 1, 6, "x", 0, false, "ab    x"},
        {"tab at the end", "ab", 1, 2, "\tq", 0, false, "ab\tq"},
        {"rows past the text", "ab", 4, 2, "x", 0, false, "  x"},
        {"coloured on plain", "abc", 1, 1, "yz", 5, false, "ayzbc"},
        {"plain on coloured", "abc", 1, 3, "yz", 0, true, "abcyz"},
        {"coloured past the end", "abc", 1, 5, "w", 6, true, "abc  w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtx* e = Make(c.text);
        if (c.colour) vtx_AttrSetRange(e, e->first_line, 0, 1, 3);
        std::string text = Text(e);
        std::string first = LineState(e->first_line);
        e->top_line = e->first_line;
        vtx_LineSetVisible(e);
        e->cursor_row = static_cast<uint32_t>(c.number - 1);
        e->cursor_col = static_cast<int32_t>(c.col);
        e->line_number = static_cast<uint32_t>(c.number);
        std::vector<std::string> states;
        for (const char* p = c.chars; *p != '\0'; p++) {
            states.push_back(Text(e) + "/" + LineState(e->first_line) + "/" +
                             std::to_string(e->cursor_col));
            vtx_CmdIchar(e, static_cast<unsigned char>(*p), c.attr);
        }
        EXPECT_STREQ(LineAt(e, c.number)->text, c.after);
        if (c.attr != 0) {
            EXPECT_NE(vtx_LineAttrs(LineAt(e, c.number)), nullptr);
        }
        for (size_t k = states.size(); k > 0; k--) {
            vtx_CmdUndo(e);
            EXPECT_EQ(Text(e) + "/" + LineState(e->first_line) + "/" + std::to_string(e->cursor_col),
                      states[k - 1]);
        }
        EXPECT_EQ(Text(e), text);
        EXPECT_EQ(LineState(e->first_line), first);
        EXPECT_EQ(e->line_count, 1u);
    }
}
