// The text primitives and the paste buffer: characters inside tabs and
// past the end, splits, line removal, ranges, replacement, padding.

#include "vtxTestUtil.h"

#include "vtxLine.h"
#include "vtxText.h"

#include <climits>

// The tab spans columns 0 to 7. Inserting at column 3 turns the columns before it into three
// spaces and keeps the tab after 'x'.
TEST_F(vtxTest, ACharacterInsideATabKeepsItsColumn) {
    vtx* e = Make("\t");
    vtx_TextInschar(e, e->first_line, 'x', 0, 3);
    EXPECT_STREQ(e->first_line->text, "   x\t");
    EXPECT_EQ(e->modified, 1u);
    vtx_TextInschar(e, e->first_line, 'y', 4, 12);   // past the end: padded
    EXPECT_STREQ(e->first_line->text, "   x\t    y");
    ASSERT_NE(vtx_LineAttrs(e->first_line), nullptr);
    // 'y' is byte 9 of "   x\t    y" and carries the attribute 4 passed before the column.
    EXPECT_EQ(vtx_LineAttrs(e->first_line)[9], 4);
    EXPECT_EQ(vtx_LineAttrs(e->first_line)[0], 21);
}

// Column 7 lies past the end of "abc", so the split keeps "abc" whole and adds an empty line after
// it.
TEST_F(vtxTest, SplitsKeepColumnsAndCountLines) {
    vtx* e = Make("abc\na\tb");
    vtxLine* made = vtx_TextNewline(e, e->first_line, 7);   // beyond the end
    EXPECT_EQ(Text(e), "abc\n\na\tb");
    EXPECT_EQ(made, LineAt(e, 2));
    // In "a\tb" the tab covers columns 1 to 7. Splitting at 4 leaves "a   ", and the next line
    // keeps the tab, so "b" stays at column 8.
    vtx_TextNewline(e, e->last_line, 4);                    // inside the tab
    EXPECT_EQ(Text(e), "abc\n\na   \n\tb");
    EXPECT_EQ(e->line_count, 4u);
    EXPECT_STREQ(e->last_line->text, "\tb");
}

TEST_F(vtxTest, TheOnlyLineIsEmptiedNotRemoved) {
    vtx* e = Make("only");
    // The only line returns 0 and is emptied. A removed line returns 1.
    EXPECT_EQ(vtx_TextDelline(e, e->first_line), 0);
    EXPECT_EQ(e->line_count, 1u);
    EXPECT_STREQ(e->first_line->text, "");
    vtx* f = Make("1\n2\n3");
    vtxLine* one = f->first_line;
    vtxLine* two = LineAt(f, 2);
    EXPECT_EQ(vtx_TextDelline(f, one), 1);
    EXPECT_EQ(f->first_line, two);
    EXPECT_EQ(f->top_line, two);
    EXPECT_EQ(f->line_count, 2u);
    // Insline links `one` back before `two`, restoring the head, first_line and the count.
    vtx_TextInsline(f, one, two);
    EXPECT_EQ(Text(f), "1\n2\n3");
    EXPECT_EQ(f->first_line, one);
    EXPECT_EQ(f->line_count, 3u);
}

TEST_F(vtxTest, PadRowThenUnpadRestoresTheList) {
    vtx* e = Make("1\n2");
    vtxLine* last = e->last_line;
    // Two lines are padded to six so that row 5 exists, and row 5 is filled to column 3 with
    // spaces.
    vtx_TextPad(e, 5, 3);
    EXPECT_EQ(e->line_count, 6u);
    EXPECT_EQ(e->row_count, 6);
    EXPECT_STREQ(e->row_lines[5]->text, "   ");
    // Every line after `last` is dropped, and the row count shrinks with them.
    vtx_TextUnpad(e, last);
    EXPECT_EQ(Text(e), "1\n2");
    EXPECT_EQ(e->last_line, last);
    EXPECT_EQ(e->row_count, 2);
    vtx_TextPadRow(e, 500);                       // outside the window: nothing
    EXPECT_EQ(e->line_count, 2u);
}

TEST_F(vtxTest, AReplacementIsInThePlainColour) {
    vtx* e = Make("abcdef");
    vtxLine* l = e->first_line;
    // All six characters, columns 0 through 5, get attribute 7.
    vtx_AttrSetRange(e, l, 0, 5, 7);
    long col = 0;
    vtx_TextReplace(e, l, 4, &col, 2, "XYZ");     // the match "cd" ends at column 4
    EXPECT_STREQ(l->text, "abXYZef");
    // col returns the column after the inserted text: 2 + 3 = 5.
    EXPECT_EQ(col, 5);
    const int want[] = {7, 7, 0, 0, 0, 7, 7};
    for (int i = 0; i < 7; i++) EXPECT_EQ(vtx_LineAttrs(l)[i], want[i]) << i;
}

TEST_F(vtxTest, DeletesCutTabsIntoSpaces) {
    vtx* e = Make("a\tb\nhello world");
    // Columns 4 to 9 start inside the tab (columns 1 to 7) and take in "b" at 8. The tab's columns
    // before 4 stay as three spaces.
    vtx_TextDelete(e, e->first_line, 4, 9);
    EXPECT_STREQ(e->first_line->text, "a   ");
    // The end column is exclusive: columns 5 to 10 are " world".
    vtx_TextDelete(e, e->last_line, 5, 11);
    EXPECT_STREQ(e->last_line->text, "hello");
    vtx_TextDelete(e, e->last_line, 9, 20);       // past the end: nothing
    EXPECT_STREQ(e->last_line->text, "hello");
}

TEST_F(vtxTest, RangesCopyUnlinkAndLinkBack) {
    vtx* e = Make("line one\nline two\nline three\nline four");
    // The arguments give each end's line, number and column. Column 3 of "line two" starts "e
    // two", and column 1 of "line four" keeps "l".
    vtxLine* copy = vtx_TextCopyRange(e, LineAt(e, 2), 2, 3, LineAt(e, 4), 4, 1);
    EXPECT_STREQ(copy->text, "e two");
    EXPECT_STREQ(copy->next->text, "line three");
    EXPECT_STREQ(copy->next->next->text, "l");
    // LineListFree returns how many lines it freed.
    EXPECT_EQ(vtx_LineListFree(copy), 3);
    // To the end of the text, with empty lines up to the last number.
    copy = vtx_TextCopyRange(e, LineAt(e, 3), 3, 5, nullptr, 6, 0);
    EXPECT_STREQ(copy->text, "three");
    EXPECT_EQ(vtx_LineListFree(copy), 4);         // "three", "line four", two empty

    vtxLine *head, *tail;
    long count;
    vtxLine* first = e->first_line;
    vtx_TextDelrange(e, first, e->last_line, 1, 4, &head, &tail, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Text(e), "line one\nline four");
    EXPECT_EQ(e->line_count, 2u);
    vtx_TextInsrange(e, head, tail, first, count);
    EXPECT_EQ(Text(e), "line one\nline two\nline three\nline four");
    vtx_TextDelrange(e, LineAt(e, 2), nullptr, 2, 0, &head, &tail, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(e->last_line, LineAt(e, 2));
    // The unlinked lines belong to the caller.
    vtx_LineListFree(head);
}

TEST_F(vtxTest, MergeAndRestoreUndoEachOther) {
    vtx* e = Make("ab\ncd");
    // The copy keeps "ab" for Restore. The merge leaves `second` unlinked but alive, so Insline
    // can append it again.
    vtxLine* saved = vtx_LineCopy(e, e->first_line);
    vtxLine* second = e->last_line;
    vtx_TextMerge(e, e->first_line, second);
    EXPECT_EQ(Text(e), "abcd");
    vtx_TextRestore(e, e->first_line, saved);
    vtx_TextInsline(e, second, nullptr);
    EXPECT_EQ(Text(e), "ab\ncd");
    vtx_LineFree(saved);
}

TEST_F(vtxTest, ThePasteBufferIsSharedAndCopied) {
    vtx* e = Make("x");
    vtxLine* head;
    vtx_LineGetBlanks(e, 2, &head);
    vtx_TextInschar(e, head, 'p', 0, 0);
    // The list becomes the shared paste buffer. CopyPaste hands back a separate copy, while
    // Getpaste returns the buffer's own head.
    vtx_TextSetpaste(head, 2);
    vtxLine *copy, *tail;
    long count;
    vtx_TextCopyPaste(e, &copy, &tail, &count);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(copy->text, "p");
    EXPECT_NE(copy, head);
    EXPECT_EQ(tail, copy->next);
    vtx_LineListFree(copy);
    vtxLine* got;
    vtx_TextGetpaste(&got, &count);
    EXPECT_EQ(got, head);
    vtx_TextClearPaste();
    vtx_TextGetpaste(&got, &count);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(count, 0);
}

// Every primitive gets extreme positions of both signs. The test checks only that nothing crashes,
// that nothing is padded to such a column, and that the line count holds.
TEST_F(vtxTest, PositionsOfAnySizeAreSafe) {
    vtx* e = Make("a\tb\nsecond");
    vtxLine* l = e->first_line;
    const long huge[] = {LONG_MAX, LONG_MAX - 1, LONG_MAX / 2, INT32_MAX + 5L, -1, LONG_MIN};
    for (long p : huge) {
        vtx_LineIndexOfCol(l, p);
        vtx_LineColOfIndex(l, p);
        vtx_LineColNextChar(l, p);
        vtx_LineColPrevChar(l, p);
        vtx_LineColNextWord(l, p);
        vtx_LineColPrevWord(l, p);
        vtx_LineColCharAdd(l, 'x', p);
        vtx_LineOffset(l, p, nullptr);
        long steps, col, length;
        vtx_LineSearch("b", l, p, &steps, &col, &length);
        vtx_LineListFree(vtx_LineCopyRange(e, l, p, LONG_MAX));
        vtx_LineListFree(vtx_TextCopyRange(e, l, 1, p, nullptr, p, 0));
        vtx_TextDelete(e, l, p, LONG_MAX);
        vtx_TextPadCol(e, l, p);
        vtx_TextInschar(e, l, 'y', 0, p);
        vtx_TextReplace(e, l, p, &col, p, "r");
        vtxLine* made = vtx_TextNewline(e, l, p);
        // The line made by the split is merged back and freed, so each pass ends with the two
        // lines it began with.
        vtx_TextMerge(e, l, made);
        vtx_LineFree(made);
        // p % 1000 fits an int row, and it is negative for the two negative positions.
        vtx_TextPad(e, static_cast<int>(p % 1000), p);
    }
    vtx_AttrAppend(e, l, LONG_MAX, e->last_line, LONG_MAX);
    vtx_AttrSetRange(e, l, LONG_MIN, LONG_MAX, 3);
    // Nothing was padded out to such a column: the line holds the few
    // characters put at small positions.
    EXPECT_LT(vtx_LineLength(l), 64);
    EXPECT_EQ(e->line_count, 2u);
}
