// The line index kept right while commands change the list: newlines,
// joins, deleted lines, cuts and pastes at the first line, in the middle
// and at the last line, each undone again; after every step the index
// agrees with the list, and at the end every number finds its line.

#include "vtxTestUtil.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxIndex.h"
#include "vtxLine.h"
#include "vtxPub.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include <functional>
#include <string>
#include <vector>

namespace {

std::string Lines(int count) {
    std::string s;
    for (int i = 1; i <= count; i++) s += "line " + std::to_string(i) + (i < count ? "\n" : "");
    return s;
}

// The index is in use (a look-up makes it) and agrees with the list.
void ExpectIndexHolds(vtx* e, const std::string& where) {
    vtxLine* cursor = vtx_LineNumbered(e, e->line_number);
    ASSERT_EQ(vtx_IndexLine(e, e->line_number), cursor) << where;
    const char* why = vtx_IndexCheck(e);
    ASSERT_EQ(why, nullptr) << where << ": " << why;
}

// Every number, and numbers past both ends, find the line a walk finds.
void ExpectEveryNumberFound(vtx* e) {
    long n = 0;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        ASSERT_EQ(vtx_IndexLine(e, ++n), l) << "line " << n;
    }
    EXPECT_EQ(vtx_IndexLine(e, 0), e->first_line);
    EXPECT_EQ(vtx_IndexLine(e, n + 5), e->last_line);
}

struct Case {
    const char* name;
    std::function<void(vtx*, long, int)> step;   // step i at a line number
    int steps;
};

void CutLines(vtx* e, long at, long count) {
    vtxMove(e, at, 0);
    vtx_CmdAnch(e);
    vtxMove(e, at + count, 0);
    vtxDelete(e);
}

// Every few steps a cut of count lines at the place, else a paste there.
std::function<void(vtx*, long, int)> CutAndPaste(long count, int every) {
    return [count, every](vtx* e, long at, int i) {
        if (i % every == 0) CutLines(e, at, count);
        vtxMove(e, at, 0);
        vtxPaste(e);
    };
}

}  // namespace

TEST_F(vtxTest, IndexFollowsEditsAndUndoAtTheEndsAndInTheMiddle) {
    const int kLines = 1000;
    const std::string original = Lines(kLines);
    const Case cases[] = {
        // 300 new lines in one place: its run splits, again and again.
        {"newline", [](vtx* e, long at, int) { vtxMove(e, at, 2); vtxInsertChar(e, '\n'); }, 300},
        // 200 lines deleted in one place: runs empty and go.
        {"delete line", [](vtx* e, long at, int) { vtxMove(e, at, 0); vtxDeleteCurrLine(e); }, 200},
        // Joins from the line's end (at the last line nothing joins).
        {"join", [](vtx* e, long at, int) { vtxMove(e, at, 99); vtxDeleteNextChar(e); }, 150},
        // 100-line cuts pasted in again and again (each linked as one run).
        {"paste 100", CutAndPaste(100, 5), 10},
        // 400-line cuts pasted in again (too long a run: the index is rebuilt).
        {"paste 400", CutAndPaste(400, 3), 6},
    };
    for (const Case& c : cases) {
        for (long at : {1L, 500L, 1000L}) {
            std::string where = std::string(c.name) + " at " + std::to_string(at);
            vtx_UndoV = 250 * 400;
            vtx* e = Make(original);
            vtx_UndoV = 250;
            ExpectIndexHolds(e, where + ", loaded");
            for (int i = 0; i < c.steps; i++) {
                c.step(e, std::min<long>(at, e->line_count), i);
                ExpectIndexHolds(e, where + ", step " + std::to_string(i));
            }
            ExpectEveryNumberFound(e);
            long undone = 0;
            while (vtx_UndoCount(e) > 0) {
                vtx_CmdUndo(e);
                ExpectIndexHolds(e, where + ", undo " + std::to_string(++undone));
            }
            ASSERT_EQ(Text(e), original) << where;
            ExpectEveryNumberFound(e);
        }
    }
}

// Lines dropped from the front by "max_lines" and a file read in place of
// the text change the list wholesale: look-ups after them still agree.
TEST_F(vtxTest, IndexAfterWholesaleChanges) {
    vtx* e = Make(Lines(300));
    ExpectIndexHolds(e, "loaded");
    e->max_lines = 250;
    vtxFastAppend(e, "\na\nb\nc", 0);
    vtxFastAppendFinished(e);
    ASSERT_EQ(e->line_count, 250u);
    ExpectEveryNumberFound(e);
    EXPECT_STREQ(vtx_IndexLine(e, 1)->text, "line 54");
    vtxLoad(e, File("other.txt", Lines(700)).c_str());
    ASSERT_EQ(e->line_count, 700u);
    ExpectEveryNumberFound(e);
    EXPECT_STREQ(vtx_IndexLine(e, 650)->text, "line 650");
}

// Lines unlinked while the index is not in use keep the marks of the runs
// they started; linked back once it is rebuilt, alone or as a run, they
// must not pass for the first lines of runs (a walk back to a run's
// first line would stop at them).
TEST_F(vtxTest, IndexLinesUnlinkedWhileItWasInvalidAreLinkedBackUnmarked) {
    vtx* e = Make(Lines(1000));
    ASSERT_EQ(vtx_IndexLine(e, 1), e->first_line);
    vtx_IndexInvalidate(e);
    vtxLine* before = vtx_LineOffset(e->first_line, 58, nullptr);       // line 59
    vtxLine *head, *tail;
    long count;
    vtx_TextDelrange(e, before, vtx_LineOffset(before, 12, nullptr), 59, 71, &head, &tail, &count);
    ASSERT_EQ(count, 11);                                                // lines 60 to 70
    vtxLine* single = vtx_LineOffset(e->first_line, 117, nullptr);      // line 129 of the file
    vtxLine* after = single->next;
    ASSERT_EQ(vtx_TextDelline(e, single), 1);
    ASSERT_EQ(vtx_IndexLine(e, 1), e->first_line);                      // rebuilt without them
    vtx_TextInsline(e, single, after);
    vtx_TextInsrange(e, head, tail, before, count);
    ASSERT_EQ(vtx_IndexCheck(e), nullptr);
    for (long at : {66L, 130L}) {                                        // edits after each
        vtxMove(e, at, 0);
        vtxInsertChar(e, '\n');                                          // an empty line at
        vtxMove(e, at, 0);
        vtxDeleteCurrLine(e);                                            // and out again
        ASSERT_EQ(vtx_IndexCheck(e), nullptr) << at;
    }
    ExpectEveryNumberFound(e);
    EXPECT_TRUE(Text(e) == Lines(1000));
}
