// vtxIndex.cc -- the line index: runs of consecutive lines with their
// counts, kept in list order, each line pointing at its run.  Looking up
// a number sums the counts and walks inside one run.

#include "vtxIndex.h"

#include <algorithm>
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
    bool valid;                      // false: rebuilt from the list on next use
    long total;                      // lines in all runs
    std::vector<vtxBlock*> blocks;   // the runs in list order
};

/*
 * ----------------------------------------------------------------------
 * Runs
 * ----------------------------------------------------------------------
 */

static void dropBlocks(vtxIndex* x) {
    for (vtxBlock* b : x->blocks) delete b;
    x->blocks.clear();
    x->total = 0;
}

// Puts the runs' places right from the given place on.
static void renumber(vtxIndex* x, size_t from) {
    for (size_t i = from; i < x->blocks.size(); i++) x->blocks[i]->pos = static_cast<int32_t>(i);
}

// Halves a run that grew past 2 kRun: its second half becomes a new run.
static void split(vtxIndex* x, vtxBlock* b) {
    vtxLine* m = b->first;
    for (int32_t i = 0; i < kRun; i++) m = m->next;
    vtxBlock* c = new vtxBlock{m, b->count - kRun, 0};
    b->count = kRun;
    vtxLine* l = m;
    for (int32_t i = 0; i < c->count; i++, l = l->next) l->block = c;
    x->blocks.insert(x->blocks.begin() + b->pos + 1, c);
    renumber(x, static_cast<size_t>(b->pos) + 1);
}

// Builds the runs from the editor's list.
static void rebuild(vtx* e, vtxIndex* x) {
    dropBlocks(x);
    vtxBlock* b = nullptr;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        if (b == nullptr || b->count == kRun) {
            b = new vtxBlock{l, 0, static_cast<int32_t>(x->blocks.size())};
            x->blocks.push_back(b);
        }
        l->block = b;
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
    if (line->prev != nullptr) {
        b = line->prev->block;
    } else if (line->next != nullptr) {
        b = line->next->block;
        b->first = line;
    } else {
        vtx_IndexInvalidate(e);
        return;
    }
    line->block = b;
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
    vtxBlock* b = line->block;
    b->count--;
    x->total--;
    if (b->count == 0) {
        size_t pos = static_cast<size_t>(b->pos);
        x->blocks.erase(x->blocks.begin() + static_cast<long>(pos));
        delete b;
        renumber(x, pos);
    } else if (b->first == line) {
        b->first = line->next;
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
    vtxBlock* b;
    if (head->prev != nullptr) {
        b = head->prev->block;
    } else {
        b = tail->next->block;
        b->first = head;
    }
    for (l = head;; l = l->next) {
        l->block = b;
        if (l == tail) break;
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
    if (e->index == nullptr) e->index = new vtxIndex{false, 0, {}};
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
            left = b->count;
            i++;
        }
        if (l->block != x->blocks[i - 1]) return "a line points at another run";
        left--;
    }
    if (left != 0 || i != x->blocks.size()) return "fewer lines than the runs count";
    if (total != x->total) return "the index's total differs from the list";
    return nullptr;
}
