// The line store: columns under the tab width, granules and scratch
// growth, list walks, word motion, and the wildcard matcher and search.

#include "vtxTestUtil.h"

#include "vtxCmd.h"
#include "vtxLine.h"
#include "vtxText.h"

#include "qxMem.h"

#include <cstring>
#include <functional>
#include <string>

TEST_F(vtxTest, ColumnsFollowTheTabStops) {
    vtx* e = Make("a\tb");
    vtxLine* l = e->first_line;
    EXPECT_EQ(vtx_LineColOfIndex(l, 2), 8);
    EXPECT_EQ(vtx_LineIndexOfCol(l, 5), 1);       // inside the tab
    EXPECT_EQ(vtx_LineColEol(l), 9);
    EXPECT_EQ(vtx_LineIndexOfCol(l, 9), 3);       // past the end: one per column
    EXPECT_EQ(vtx_LineIndexOfCol(l, 12), 6);
    EXPECT_EQ(vtx_LineColOfIndex(l, 6), 12);
    EXPECT_EQ(vtx_LineIndexOfCol(l, -1), -1);
    EXPECT_EQ(vtx_LineColNextChar(l, 3), 8);
    EXPECT_EQ(vtx_LineColPrevChar(l, 8), 1);
    EXPECT_EQ(vtx_LineColSum(l, 4), 9);
    EXPECT_EQ(vtx_LineColCharAdd(l, 'x', 3), 9);  // "a  x" then the tab to 8, "b"
    EXPECT_EQ(vtx_LineColStr("\t\t"), 16);
    EXPECT_EQ(vtx_LineIndexOfCol(nullptr, 7), 7);
    EXPECT_EQ(vtx_LineColOfIndex(nullptr, 7), 7);
}

TEST_F(vtxTest, TextBlocksGrowInGranulesAndTheScratchFollows) {
    vtx* e = Make(std::string(19, 'x') + "\n" + std::string(20, 'y') + "\n" + std::string(300, 'z'));
    EXPECT_EQ(LineAt(e, 1)->capacity, 20);
    EXPECT_EQ(LineAt(e, 2)->capacity, 40);
    EXPECT_EQ(LineAt(e, 3)->capacity, 320);
    EXPECT_EQ(e->scratch_size, 319);
    vtx_LineRealloc(e, LineAt(e, 1), 401);
    EXPECT_EQ(LineAt(e, 1)->capacity, 420);
    EXPECT_EQ(e->scratch_size, 419);
    EXPECT_EQ(std::string(LineAt(e, 1)->text), std::string(19, 'x'));
}

// A line read from a file keeps its text packed in the store's arena at
// its exact length, its capacity still granule-rounded; changed, even
// within that capacity, the text moves to a block of its own of the
// capacity's size, and its neighbours in the arena stay intact.
TEST_F(vtxTest, APackedTextMovesToABlockOfItsOwnWhenItsLineGrows) {
    vtx* e = Make(std::string(19, 'x') + "\n" + std::string(25, 'y') + "\nw\nz");
    vtxLine* first = LineAt(e, 1);
    vtxLine* second = LineAt(e, 2);
    EXPECT_EQ(first->packed != 0, qxMemFlEnabled());
    EXPECT_EQ(second->capacity, 40);
    vtx_TextInschar(e, second, 'a', 0, 25);        // 27 bytes within the capacity of 40
    EXPECT_EQ(second->capacity, 40);
    EXPECT_EQ(second->packed, 0);
    EXPECT_EQ(std::string(LineAt(e, 3)->text), "w");
    vtx_LineRealloc(e, first, 41);
    EXPECT_EQ(first->capacity, 60);
    EXPECT_EQ(first->packed, 0);
    EXPECT_EQ(std::string(first->text), std::string(19, 'x'));
    for (int i = 0; i < 45; i++) vtx_TextInschar(e, second, 'b', 0, 0);
    EXPECT_EQ(second->capacity, 80);
    EXPECT_EQ(second->packed, 0);
    EXPECT_EQ(Text(e), std::string(19, 'x') + "\n" + std::string(45, 'b') + std::string(25, 'y') +
                           "a\nw\nz");
    vtxLine* packed = LineAt(e, 3);                 // freed from the arena, the rest kept
    ASSERT_EQ(vtx_TextDelline(e, packed), 1);
    vtx_LineFree(packed);
    EXPECT_EQ(Text(e), std::string(19, 'x') + "\n" + std::string(45, 'b') + std::string(25, 'y') +
                           "a\nz");
}

// Every writer of a text in place, on a line whose text is packed
// between two others at its exact length (8 bytes: no padding for the
// sanitizer to catch an overrun, so the neighbour's text shows it).  Each
// edit moves the text out before writing; the line keeps the capacity
// the granule rule gives, and the whole buffer is compared.
TEST_F(vtxTest, EveryInPlaceEditOfAPackedLineLeavesItsNeighboursIntact) {
    struct Case {
        const char* name;
        std::function<void(vtx*, vtxLine*)> edit;
        const char* text;       // the buffer after the edit
    };
    const Case cases[] = {
        {"insert a character", [](vtx* e, vtxLine* l) { vtx_TextInschar(e, l, 'Q', 0, 8); },
         "aaaaaaa\nb\tQbbbbb\nccccccc\nddddddd"},
        {"take bytes out", [](vtx* e, vtxLine* l) { vtx_TextTakeOut(e, l, 2, 3, true); },
         "aaaaaaa\nb\tbb\nccccccc\nddddddd"},
        {"split inside the tab", [](vtx* e, vtxLine* l) { vtx_TextNewline(e, l, 4); },
         "aaaaaaa\nb   \n\tbbbbb\nccccccc\nddddddd"},
        {"replace with a longer text",
         [](vtx* e, vtxLine* l) {
             long col;
             vtx_TextReplace(e, l, 10, &col, 2, "XYZXYZ");
         },
         "aaaaaaa\nb\tXYZXYZbbb\nccccccc\nddddddd"},
        {"append the next line", [](vtx* e, vtxLine* l) { vtx_TextAppend(e, l, l->next); },
         "aaaaaaa\nb\tbbbbbccccccc\nccccccc\nddddddd"},
        {"delete from inside the tab", [](vtx* e, vtxLine* l) { vtx_TextDelete(e, l, 3, 10); },
         "aaaaaaa\nb  bbb\nccccccc\nddddddd"},
        {"pad past the end", [](vtx* e, vtxLine* l) { vtx_TextPadCol(e, l, 16); },
         "aaaaaaa\nb\tbbbbb   \nccccccc\nddddddd"},
        {"restore a longer text",
         [](vtx* e, vtxLine* l) {
             vtxLine* saved = vtx_LineAlloc(e, 12);
             strcpy(saved->text, "restored!!!");
             vtx_TextRestore(e, l, saved);
             vtx_LineFree(saved);
         },
         "aaaaaaa\nrestored!!!\nccccccc\nddddddd"},
        {"shift right within the capacity", [](vtx*, vtxLine* l) { vtx_TextShift(l, 2, 8); },
         "aaaaaaa\nb\tbbbbb\nccccccc\nddddddd"},   // the old NUL still ends it
        {"fast insert at the cursor",
         [](vtx* e, vtxLine*) {
             vtxMove(e, 2, 8);
             vtxFastInsert(e, "RUN", 0);
             vtxFastAppendFinished(e);
         },
         "aaaaaaa\nb\tRUNbbbbb\nccccccc\nddddddd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtx* e = Make("aaaaaaa\nb\tbbbbb\nccccccc\nddddddd");
        vtxLine* line = LineAt(e, 2);
        EXPECT_EQ(line->packed != 0, qxMemFlEnabled());
        c.edit(e, line);
        EXPECT_EQ(line->packed, 0);
        EXPECT_EQ(line->capacity, 20);
        EXPECT_EQ(Text(e), c.text);
    }
    // The only line of a buffer is emptied, not unlinked: written too.
    vtx* e = Make("eeeeeee");
    EXPECT_EQ(vtx_TextDelline(e, e->first_line), 0);
    EXPECT_EQ(e->first_line->packed, 0);
    EXPECT_EQ(Text(e), "");
}

TEST_F(vtxTest, OffsetStopsAtTheListEnds) {
    vtx* e = Make("1\n2\n3");
    long steps = 0;
    EXPECT_EQ(vtx_LineOffset(e->first_line, 10, &steps), e->last_line);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(vtx_LineOffset(e->last_line, -5, &steps), e->first_line);
    EXPECT_EQ(steps, -2);
    EXPECT_EQ(vtx_LineIsVisible(e, e->last_line), 2);
    EXPECT_EQ(e->row_count, 3);
}

TEST_F(vtxTest, WordMotionLandsAfterAndOnWords) {
    vtx* e = Make("foo bar_1  baz");
    vtxLine* l = e->first_line;
    EXPECT_EQ(vtx_LineColNextWord(l, 0), 3);
    EXPECT_EQ(vtx_LineColNextWord(l, 3), 9);
    EXPECT_EQ(vtx_LineColNextWord(l, 12), 14);    // last word: end of line
    EXPECT_EQ(vtx_LineColPrevWord(l, 11), 4);
    EXPECT_EQ(vtx_LineColPrevWord(l, 2), 0);
    EXPECT_EQ(vtx_LineColPrevWord(l, 30), 11);    // past the end
    e->cursor_col = 4;
    EXPECT_EQ(vtx_AtWordBegin(e), 1);
    e->cursor_col = 5;
    EXPECT_EQ(vtx_AtWordBegin(e), 0);
    e->cursor_row = 3;                            // no line on that row
    EXPECT_EQ(vtx_AtWordBegin(e), 1);
}

TEST_F(vtxTest, AttributesAppearOnlyForColours) {
    vtx* e = Make("abc\ndef");
    vtxLine* l = e->first_line;
    vtx_AttrSet(e, l, 1, 0);
    EXPECT_EQ(vtx_LineAttrs(l), nullptr);                 // the plain colour needs no block
    vtx_AttrSet(e, l, 1, 5);
    ASSERT_NE(vtx_LineAttrs(l), nullptr);
    EXPECT_EQ(vtx_LineAttrs(l)[0], 21);
    EXPECT_EQ(vtx_LineAttrs(l)[1], 5);
    vtx_AttrAppend(e, LineAt(e, 2), 0, l, 2);
    ASSERT_NE(vtx_LineAttrs(LineAt(e, 2)), nullptr);
    EXPECT_EQ(vtx_LineAttrs(LineAt(e, 2))[1], 5);
    vtxLine* copy = vtx_LineCopyRange(e, l, 1, 3);
    EXPECT_STREQ(copy->text, "bc");
    EXPECT_EQ(vtx_LineAttrs(copy)[0], 5);
    vtx_LineListFree(copy);
}

// Attribute bytes live beside the record: a freed line takes its bytes
// along (the leak checker sees any left), and the next line made, in the
// store the same record again, starts without them.
TEST_F(vtxTest, AFreedLinesAttributesDoNotPassToTheNextLine) {
    vtx* e = Make("abc");
    vtxLine* l = vtx_LineCopy(e, e->first_line);
    vtx_AttrSetRange(e, l, 0, 2, 5);
    ASSERT_NE(vtx_LineAttrs(l), nullptr);
    vtx_LineFree(l);
    vtxLine* again = vtx_LineCopy(e, e->first_line);
    EXPECT_EQ(vtx_LineAttrs(again), nullptr);
    vtx_AttrSet(e, again, 2, 7);
    ASSERT_NE(vtx_LineAttrs(again), nullptr);
    EXPECT_EQ(vtx_LineAttrs(again)[0], 21);
    EXPECT_EQ(vtx_LineAttrs(again)[2], 7);
    vtx_AttrSet(e, again, 2, 0);   // back to the plain colour: the block stays
    EXPECT_EQ(vtx_LineAttrs(again)[2], 21);
    vtx_LineFree(again);
}

namespace {
struct MatchCase {
    const char* pattern;
    const char* text;
    size_t at;
    long length;
};
}  // namespace

TEST_F(vtxTest, PatternsMatchGreedilyAndBackOff) {
    const MatchCase cases[] = {
        {"a*b", "aaab", 0, 4},
        {"a*b", "b", 0, 1},
        {"x+", "yxx", 0, 0},
        {"x+", "yxx", 1, 2},
        {"?", "ab", 2, 0},           // at the end: consumes nothing, no match
        {"a?", "a", 0, 1},           // a final "?" at the end is skipped
        {"a\\*", "a*", 0, 2},        // "\" makes "*" literal
        {"a\\", "a\\", 0, 2},        // a final "\" matches itself
        {"\\?", "x", 0, 0},
        {"?*", "abc", 0, 3},
        {"*c", "abcabc", 0, 6},      // a leading "*" repeats "?"; backs off to the last c
        {"a*?", "aaa", 0, 3},
        {"+", "ab", 0, 2},
        {"a+b", "b", 0, 0},
        {"a*b*", "aa", 0, 2},        // trailing repetitions may take nothing
        {"ab", "abc", 0, 2},
        {"abd", "abc", 0, 0},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(vtx_PatternMatch(c.pattern, c.text, strlen(c.text), c.at), c.length)
            << c.pattern << " on " << c.text << " at " << c.at;
    }
}

TEST_F(vtxTest, BacktrackingPatternsAnswerAtOnceOnLongLines) {
    std::string line(10000, 'a');
    EXPECT_EQ(vtx_PatternMatch("?*a?*a?*a?*b", line.c_str(), line.size(), 0), 0);
    line += 'b';
    EXPECT_EQ(vtx_PatternMatch("?*a?*a?*a?*b", line.c_str(), line.size(), 0), 10001);
    // A pattern longer than 127 characters is cut there.
    std::string pattern(200, 'a');
    EXPECT_EQ(vtx_PatternMatch(pattern.c_str(), line.c_str(), line.size(), 0), 127);
}

TEST_F(vtxTest, SearchFindsTheFirstMatchFromTheCursor) {
    vtx* e = Make("ab\tab\nxx\n\tyab");
    long steps = -1, col = -1, length = -1;
    EXPECT_EQ(vtx_LineSearch("ab", e->first_line, 1, &steps, &col, &length), e->first_line);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(col, 10);                           // after the second "ab", past the tab
    EXPECT_EQ(length, 2);
    EXPECT_EQ(vtx_LineSearch("y?b", e->first_line, 9, &steps, &col, &length), e->last_line);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(col, 11);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(vtx_LineSearch("zz", e->first_line, 0, &steps, &col, &length), nullptr);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(vtx_LineSearch("ab", e->last_line, 500, &steps, &col, &length), nullptr);
}
