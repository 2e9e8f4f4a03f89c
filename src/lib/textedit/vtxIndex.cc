// vtxIndex.cc -- the line index: runs of consecutive lines with their
// counts, kept in list order.  Looking up a number sums the counts and
// walks inside one run.
//
// A line does not point at its run: that would cost every line of a
// large file a pointer.  The first line of each run is marked instead
// (run_first), and the runs are found by their first lines in a table;
// the run of a line is that of the marked line a walk back from it meets,
// at most 2 kRun lines away.  The marks of the linked lines are right
// while the index is valid; a line linked in has its mark set or cleared
// then, and a rebuild sets every line's.

#include "vtxIndex.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

// A run holds kRun lines when made and is halved once it passes 2 kRun.
static const int32_t kRun = 64;

// One run of consecutive lines.
struct vtxBlock {
    vtxLine* first;     // the run's first line
    int32_t count;      // lines in the run, never 0
    int32_t pos;        // the run's place in the index's vector
};

// The index of one editor.
struct vtxIndex {
    bool valid = false;              // false: rebuilt from the list on next use
    long total = 0;                  // lines in all runs
    std::vector<vtxBlock*> blocks;   // the runs in list order
    std::unordered_map<const vtxLine*, vtxBlock*> byFirst;   // the runs by first line
};

/*
 * ----------------------------------------------------------------------
 * Runs
 * ----------------------------------------------------------------------
 */

static void dropBlocks(vtxIndex* x) {
    for (vtxBlock* b : x->blocks) delete b;
    x->blocks.clear();
    x->byFirst.clear();
    x->total = 0;
}

// Makes a line the first of a run, in place of the run's old first line.
static void setFirst(vtxIndex* x, vtxBlock* b, vtxLine* line) {
    if (b->first != nullptr) {
        b->first->run_first = 0;
        x->byFirst.erase(b->first);
    }
    b->first = line;
    line->run_first = 1;
    x->byFirst[line] = b;
}

// The run of a counted line: that of the first marked line at or before it.
static vtxBlock* runOf(vtxIndex* x, const vtxLine* line) {
    while (!line->run_first) line = line->prev;
    return x->byFirst.find(line)->second;
}

// Puts the runs' places right from the given place on.
static void renumber(vtxIndex* x, size_t from) {
    for (size_t i = from; i < x->blocks.size(); i++) x->blocks[i]->pos = static_cast<int32_t>(i);
}

// Halves a run that grew past 2 kRun: its second half becomes a new run.
static void split(vtxIndex* x, vtxBlock* b) {
    vtxLine* m = b->first;
    for (int32_t i = 0; i < kRun; i++) m = m->next;
    vtxBlock* c = new vtxBlock{nullptr, b->count - kRun, 0};
    setFirst(x, c, m);
    b->count = kRun;
    x->blocks.insert(x->blocks.begin() + b->pos + 1, c);
    renumber(x, static_cast<size_t>(b->pos) + 1);
}

// Builds the runs from the editor's list.
static void rebuild(vtx* e, vtxIndex* x) {
    dropBlocks(x);
    vtxBlock* b = nullptr;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        if (b == nullptr || b->count == kRun) {
            b = new vtxBlock{nullptr, 0, static_cast<int32_t>(x->blocks.size())};
            x->blocks.push_back(b);
            setFirst(x, b, l);
        } else {
            l->run_first = 0;
        }
        b->count++;
        x->total++;
    }
    x->valid = true;
}

/*
 * ----------------------------------------------------------------------
 * Keeping the index
 * ----------------------------------------------------------------------
 */

/*
 * vtx_IndexLinked --
 *     Counts a line just linked into the editor's list, whose neighbours
 *     are counted already.  It joins the run of the line before it, or of
 *     the line after it when it is the new first line.
 */
void vtx_IndexLinked(vtx* e, vtxLine* line) {
    vtxIndex* x = e->index;
    if (x == nullptr || !x->valid) return;
    vtxBlock* b;
    line->run_first = 0;
    if (line->prev != nullptr) {
        b = runOf(x, line->prev);
    } else if (line->next != nullptr) {
        b = runOf(x, line->next);
        setFirst(x, b, line);
    } else {
        vtx_IndexInvalidate(e);
        return;
    }
    b->count++;
    x->total++;
    if (b->count > 2 * kRun) split(x, b);
}

/*
 * vtx_IndexUnlinking --
 *     Uncounts a line about to be unlinked (its links still in place).
 *     A run left empty goes; when deletions have left too many small runs
 *     the index is rebuilt on next use.
 */
void vtx_IndexUnlinking(vtx* e, vtxLine* line) {
    vtxIndex* x = e->index;
    if (x == nullptr || !x->valid) return;
    vtxBlock* b = runOf(x, line);
    b->count--;
    x->total--;
    if (b->count == 0) {
        size_t pos = static_cast<size_t>(b->pos);
        x->blocks.erase(x->blocks.begin() + static_cast<long>(pos));
        x->byFirst.erase(line);
        line->run_first = 0;
        delete b;
        renumber(x, pos);
    } else if (b->first == line) {
        setFirst(x, b, line->next);
    }
    if (static_cast<long>(x->blocks.size()) > 8 + x->total / (kRun / 4)) vtx_IndexInvalidate(e);
}

/*
 * vtx_IndexLinkedRun --
 *     Counts the lines head..tail just linked in together: they join the
 *     run of the line before them (at the front, of the line after them),
 *     which is then halved as often as needed.  A long run, or one linked
 *     into an empty list, invalidates the index.
 */
void vtx_IndexLinkedRun(vtx* e, vtxLine* head, vtxLine* tail) {
    vtxIndex* x = e->index;
    if (x == nullptr || !x->valid) return;
    long n = 1;
    vtxLine* l = head;
    for (; l != nullptr && l != tail && n <= 4 * kRun; l = l->next) n++;
    if (l != tail || (head->prev == nullptr && tail->next == nullptr)) {
        vtx_IndexInvalidate(e);
        return;
    }
    for (l = head;; l = l->next) {
        l->run_first = 0;
        if (l == tail) break;
    }
    vtxBlock* b;
    if (head->prev != nullptr) {
        b = runOf(x, head->prev);
    } else {
        b = runOf(x, tail->next);
        setFirst(x, b, head);
    }
    b->count += static_cast<int32_t>(n);
    x->total += n;
    while (b->count > 2 * kRun) {
        split(x, b);
        b = x->blocks[static_cast<size_t>(b->pos) + 1];
    }
}

// The list changed beyond what the hooks follow: rebuilt on next use.
void vtx_IndexInvalidate(vtx* e) {
    e->changes++;
    if (e->index == nullptr) return;
    dropBlocks(e->index);
    e->index->valid = false;
}

void vtx_IndexFree(vtx* e) {
    if (e->index == nullptr) return;
    dropBlocks(e->index);
    delete e->index;
    e->index = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Look-up
 * ----------------------------------------------------------------------
 */

/*
 * vtx_IndexLine --
 *     The line with a number, clamped to the lines there are.
 * Results:
 *     The line, or null for an editor without lines.
 * Side effects:
 *     Makes or rebuilds the index when it is missing or invalid.
 */
vtxLine* vtx_IndexLine(vtx* e, long number) {
    if (e->index == nullptr) e->index = new vtxIndex;
    vtxIndex* x = e->index;
    if (!x->valid) rebuild(e, x);
    if (x->total == 0) return nullptr;
    number = std::clamp(number, 1L, x->total);
    // The run holding the number, its first line's number in start;
    // counted from the nearer end of the list.
    size_t i;
    long start;
    if (number <= x->total / 2) {
        i = 0;
        start = 1;
        while (number >= start + x->blocks[i]->count) start += x->blocks[i++]->count;
    } else {
        i = x->blocks.size() - 1;
        start = x->total - x->blocks[i]->count + 1;
        while (number < start) start -= x->blocks[--i]->count;
    }
    vtxBlock* b = x->blocks[i];
    long ahead = number - start;
    long behind = b->count - ahead;
    vtxLine* l;
    if (i + 1 < x->blocks.size() && behind < ahead) {
        l = x->blocks[i + 1]->first;
        while (behind-- > 0) l = l->prev;
    } else {
        l = b->first;
        while (ahead-- > 0) l = l->next;
    }
    return l;
}

/*
 * vtx_IndexCheck --
 *     Compares a valid index with the editor's list.
 * Results:
 *     Null when they agree (or the index is not in use), else what differs.
 */
const char* vtx_IndexCheck(vtx* e) {
    vtxIndex* x = e->index;
    if (x == nullptr || !x->valid) return nullptr;
    size_t i = 0;
    int32_t left = 0;
    long total = 0;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next, total++) {
        if (left == 0) {
            if (i >= x->blocks.size()) return "more lines than the runs count";
            vtxBlock* b = x->blocks[i];
            if (b->pos != static_cast<int32_t>(i)) return "a run's place is wrong";
            if (b->first != l) return "a run's first line is not where the run starts";
            if (b->count <= 0) return "an empty run";
            auto found = x->byFirst.find(l);
            if (found == x->byFirst.end() || found->second != b) return "a run is not found by its first line";
            left = b->count;
            i++;
        }
        if (l->run_first != (left == x->blocks[i - 1]->count)) return "a line's run mark is wrong";
        left--;
    }
    if (left != 0 || i != x->blocks.size()) return "fewer lines than the runs count";
    if (total != x->total) return "the index's total differs from the list";
    if (x->byFirst.size() != x->blocks.size()) return "the table of first lines holds other lines";
    return nullptr;
}
