// vtxLine.cc -- the editor's line store: line records and their lists,
// attribute bytes, display columns, word motion and the wildcard search.

#include "vtxLine.h"

#include "vtxIndex.h"

#include "qxMem.h"
#include "vcRegion.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define STORE_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define STORE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define STORE_ALIGN 8     // the sanitizer poisons in granules of 8 bytes
// The leak checker reads the store's blocks for the blocks they point to.
#define STORE_ROOT(p, n) __lsan_register_root_region((p), (n))
#define STORE_UNROOT(p, n) __lsan_unregister_root_region((p), (n))
#else
#define STORE_POISON(p, n) ((void)(p), (void)(n))
#define STORE_UNPOISON(p, n) ((void)(p), (void)(n))
#define STORE_ALIGN 1
#define STORE_ROOT(p, n) ((void)(p), (void)(n))
#define STORE_UNROOT(p, n) ((void)(p), (void)(n))
#endif

int vtx_TabsV = 8;

static_assert(sizeof(void*) != 8 || sizeof(vtxLine) == 32, "a line record takes 32 bytes");

static long roundUp(long bytes) {
    if (bytes < 1) bytes = 1;
    return (bytes + VTX_GRANULE - 1) / VTX_GRANULE * VTX_GRANULE;
}

// Columns saturate at this value instead of overflowing.
static const long kColMax = LONG_MAX / 2;

static long addCols(long a, long b) {
    return a >= kColMax - b ? kColMax : a + b;
}

// The next tab stop after a column.
static long tabStop(long col) {
    long tabs = vtx_TabsV > 0 ? vtx_TabsV : 8;
    return col >= kColMax - tabs ? kColMax : (col / tabs + 1) * tabs;
}

static long advance(char ch, long col) {
    return ch == '\t' ? tabStop(col) : addCols(col, 1);
}

static bool isWordChar(int ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
}

/*
 * ----------------------------------------------------------------------
 * The store: slabs of records and arenas of texts
 * ----------------------------------------------------------------------
 *
 * A file of a million lines has a million records and a million texts:
 * one allocator block each would cost each a block header and the
 * allocator's rounding, about a third of the memory the lines take.  So
 * records are carved from slabs and the texts of a file's lines packed
 * into arena blocks.  Both are blocks of kStoreBlock bytes aligned to
 * their size, so that the block of a record or text is found from its
 * address; each block's header counts what is live in it, and a block
 * that empties is given back (one spare is kept against a block made and
 * dropped over and over, until memory runs out).  A slab keeps its free records in a list of
 * its own; an arena hands out text slots one after the other and takes
 * nothing back until it is empty.  A packed text takes its exact length,
 * not its line's capacity, so it is never written in place: the first
 * change to its line moves it to a block of the capacity's size
 * (vtx_LineRealloc, vtx_LineOwn), where it is written from then on.
 *
 * With the debug allocator, in purify mode or with the free lists off
 * (qxMemFlEnabled false) every record and text is a tagged allocator
 * block of its own, so that the allocator's accounting and the
 * sanitizers see each of them.
 */

namespace {

const size_t kStoreBlock = size_t(2) << 20;

// Header of a slab or an arena block.
struct StoreBlock {
    long live;              // records or texts in use
    size_t used;            // bytes handed out or carved, the header's included
    void* free;             // slab: its free records, linked through their first word
    StoreBlock* next;       // slab: the neighbours in the list of slabs with room
    StoreBlock* prev;
    bool listed;            // slab: on that list
    bool slab;
};

const size_t kHeader = (sizeof(StoreBlock) + 15) & ~size_t(15);
const size_t kRecord = (sizeof(vtxLine) + STORE_ALIGN - 1) & ~size_t(STORE_ALIGN - 1);

// Texts larger than this get blocks of their own even from a file.
const long kPackedMost = 64 * 1024;

int storeMode = -1;                 // -1 undecided, 0 own blocks, 1 slabs and arenas
StoreBlock* slabsWithRoom;          // slabs with a free or uncarved record
StoreBlock* arenaFill;              // the arena texts are packed into now
StoreBlock* spareBlock;             // an empty block kept for the next need
long storeBlocks;                   // blocks mapped, the spare's included
bool storeHuge;                     // new blocks are asked for huge pages

}  // namespace

static void storePurge();

static bool storeOn() {
    if (__builtin_expect(storeMode < 0, 0)) {
        storeMode = qxMemFlEnabled() ? 1 : 0;
        if (storeMode == 1) qxAddPurgeRoutine(storePurge);
    }
    return storeMode == 1;
}

static StoreBlock* blockOf(const void* p) {
    return reinterpret_cast<StoreBlock*>(reinterpret_cast<uintptr_t>(p) & ~(kStoreBlock - 1));
}

/*
 * mapBlock --
 *     A new block of kStoreBlock bytes aligned to its size, its header
 *     cleared and the rest poisoned for the sanitizer.
 * Side effects:
 *     Maps twice the size and gives back the unaligned ends; calls the
 *     out-of-memory handler while the system has no room.
 */
static StoreBlock* mapBlock(bool slab) {
    StoreBlock* b = spareBlock;
    if (b != nullptr) {
        spareBlock = nullptr;
    } else {
        void* p;
        for (int attempts = 0;; attempts++) {
            p = mmap(nullptr, 2 * kStoreBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
            if (p != MAP_FAILED) break;
            qxMemOutV(attempts);
        }
        uintptr_t at = reinterpret_cast<uintptr_t>(p);
        uintptr_t aligned = (at + kStoreBlock - 1) & ~(kStoreBlock - 1);
        if (aligned > at) munmap(p, aligned - at);
        if (at + 2 * kStoreBlock > aligned + kStoreBlock) {
            munmap(reinterpret_cast<void*>(aligned + kStoreBlock),
                   at + 2 * kStoreBlock - (aligned + kStoreBlock));
        }
        b = reinterpret_cast<StoreBlock*>(aligned);
        STORE_ROOT(b, kStoreBlock);
#if defined(MADV_HUGEPAGE)
        if (storeHuge) madvise(b, kStoreBlock, MADV_HUGEPAGE);
#endif
        storeBlocks++;
    }
    memset(b, 0, kHeader);
    b->used = kHeader;
    b->slab = slab;
    STORE_POISON(reinterpret_cast<char*>(b) + kHeader, kStoreBlock - kHeader);
    return b;
}

// Keeps an empty block as the spare, giving back the one kept before.
static void dropBlock(StoreBlock* b) {
    if (spareBlock != nullptr) storePurge();
    spareBlock = b;
}

// Purge routine: gives the spare block back when memory runs out.
static void storePurge() {
    StoreBlock* b = spareBlock;
    if (b == nullptr) return;
    spareBlock = nullptr;
    STORE_UNPOISON(b, kStoreBlock);
    STORE_UNROOT(b, kStoreBlock);
    munmap(b, kStoreBlock);
    storeBlocks--;
}

static void unlistSlab(StoreBlock* s) {
    if (s->prev != nullptr) s->prev->next = s->next; else slabsWithRoom = s->next;
    if (s->next != nullptr) s->next->prev = s->prev;
    s->next = s->prev = nullptr;
    s->listed = false;
}

static void listSlab(StoreBlock* s) {
    s->prev = nullptr;
    s->next = slabsWithRoom;
    if (slabsWithRoom != nullptr) slabsWithRoom->prev = s;
    slabsWithRoom = s;
    s->listed = true;
}

// A line record: from a slab, or a block of its own.
static vtxLine* newRecord() {
    if (!storeOn()) return static_cast<vtxLine*>(qxMemMalloc(sizeof(vtxLine), "vtxLine"));
    StoreBlock* s = slabsWithRoom;
    if (s == nullptr) {
        s = mapBlock(true);
        listSlab(s);
    }
    void* rec;
    if (s->free != nullptr) {
        rec = s->free;
        STORE_UNPOISON(rec, kRecord);
        memcpy(&s->free, rec, sizeof(void*));
    } else {
        rec = reinterpret_cast<char*>(s) + s->used;
        STORE_UNPOISON(rec, kRecord);
        s->used += kRecord;
    }
    s->live++;
    if (s->free == nullptr && s->used + kRecord > kStoreBlock) unlistSlab(s);
    return static_cast<vtxLine*>(rec);
}

static void freeRecord(vtxLine* line) {
    if (storeMode != 1) {
        qxMemFree(line);
        return;
    }
    StoreBlock* s = blockOf(line);
    memcpy(static_cast<void*>(line), &s->free, sizeof(void*));
    s->free = line;
    STORE_POISON(line, kRecord);
    if (--s->live == 0) {
        if (s->listed) unlistSlab(s);
        dropBlock(s);
    } else if (!s->listed) {
        listSlab(s);
    }
}

// The bytes a packed text's slot takes: a packed text is never written
// once filled, so its length tells its slot's size.
static size_t packedSlot(const char* text) {
    return (strlen(text) + 1 + STORE_ALIGN - 1) & ~size_t(STORE_ALIGN - 1);
}

// A packed text slot of exactly the bytes given, or null when texts are
// not packed or the text is too large for it.
static char* packText(long bytes) {
    if (!storeOn() || bytes > kPackedMost) return nullptr;
    size_t slot = (static_cast<size_t>(bytes) + STORE_ALIGN - 1) & ~size_t(STORE_ALIGN - 1);
    StoreBlock* a = arenaFill;
    if (a == nullptr || a->used + slot > kStoreBlock) {
        if (a != nullptr && a->live == 0) dropBlock(a);
        a = arenaFill = mapBlock(false);
    }
    char* text = reinterpret_cast<char*>(a) + a->used;
    STORE_UNPOISON(text, static_cast<size_t>(bytes));
    a->used += slot;
    a->live++;
    return text;
}

// Frees a line's text, packed or not.
static void freeText(vtxLine* line) {
    if (!line->packed) {
        qxMemFree(line->text);
        return;
    }
    StoreBlock* a = blockOf(line->text);
    STORE_POISON(line->text, packedSlot(line->text));
    line->packed = 0;
    if (--a->live > 0) return;
    if (a == arenaFill) arenaFill = nullptr;
    dropBlock(a);
}

/*
 * moveOut --
 *     Moves a packed text to a block of its own of the given size (at
 *     least the line's capacity), where it may be written.
 */
static void moveOut(vtxLine* line, long capacity) {
    char* own = static_cast<char*>(qxMemMalloc(static_cast<size_t>(capacity), "vtxText"));
    memcpy(own, line->text, strlen(line->text) + 1);
    freeText(line);
    line->text = own;
}

/*
 * vtx_LineStoreHuge --
 *     Asks for huge pages for the store's new blocks while a large file is
 *     read (each 4 KB page is otherwise first touched by a fault of its
 *     own), or stops asking.
 */
void vtx_LineStoreHuge(int on) {
    storeHuge = on != 0;
}

// Blocks the store has mapped (0 when every line has blocks of its own).
long vtx_LineStoreBlocks() {
    return storeBlocks;
}

/*
 * ----------------------------------------------------------------------
 * Markers and attribute bytes: the side table
 * ----------------------------------------------------------------------
 *
 * Few lines have a marker or attribute bytes, and every line a record:
 * so the two are kept out of the record, in a table by line, and the
 * record's extras flag says whether the table holds an entry for it.
 */

namespace {
struct LineExtra {
    vcRegion* marker = nullptr;
    uint8_t* attrs = nullptr;
};
// Made on first use and never destroyed: lines may be freed at exit.
std::unordered_map<const vtxLine*, LineExtra>* extrasV;
}  // namespace

static std::unordered_map<const vtxLine*, LineExtra>& extras() {
    if (extrasV == nullptr) extrasV = new std::unordered_map<const vtxLine*, LineExtra>();
    return *extrasV;
}

// The entry of a line that has one.
static LineExtra& extraOf(const vtxLine* line) {
    return extras().find(line)->second;
}

// Removes a line's entry and gives it back.
static LineExtra takeExtra(vtxLine* line) {
    auto it = extras().find(line);
    LineExtra extra = it->second;
    extras().erase(it);
    line->extras = 0;
    return extra;
}

// Stores one of a line's two extras; an entry with neither goes.
static void setExtra(vtxLine* line, vcRegion* const* marker, uint8_t* const* attrs) {
    if (!line->extras) {
        if ((marker == nullptr || *marker == nullptr) && (attrs == nullptr || *attrs == nullptr)) {
            return;
        }
        extras()[line] = LineExtra{};
        line->extras = 1;
    }
    LineExtra& extra = extraOf(line);
    if (marker != nullptr) extra.marker = *marker;
    if (attrs != nullptr) extra.attrs = *attrs;
    if (extra.marker == nullptr && extra.attrs == nullptr) takeExtra(line);
}

uint8_t* vtx_LineExtraAttrs(const vtxLine* line) {
    return extraOf(line).attrs;
}

// Sets a line's attribute block (null: none); the old one is the caller's.
void vtx_LineSetAttrs(vtxLine* line, uint8_t* attrs) {
    setExtra(line, nullptr, &attrs);
}

vcRegion* vtx_LineMarker(const vtxLine* line) {
    return line->extras ? extraOf(line).marker : nullptr;
}

// Sets a line's marker region (null: none); the old one is the caller's.
void vtx_LineSetMarker(vtxLine* line, vcRegion* marker) {
    setExtra(line, &marker, nullptr);
}

/*
 * ----------------------------------------------------------------------
 * Allocation and lists
 * ----------------------------------------------------------------------
 */

// The scratch arrays follow the text blocks up to this size; a row of the
// window is all they ever hold (row drawing grows them to a row's need).
#define VTX_SCRATCH_MOST (64 * 1024)

/*
 * growScratch --
 *     Keeps the editor's two scratch arrays as large as the largest text
 *     block made so far, up to VTX_SCRATCH_MOST: a line of megabytes
 *     does not double its memory in them.
 */
static void growScratch(vtx* e, long capacity) {
    capacity = std::min(capacity, long{VTX_SCRATCH_MOST});
    if (e == nullptr || capacity <= e->scratch_size + 1) return;
    e->scratch_text = static_cast<char*>(
        qxMemRealloc(e->scratch_text, static_cast<size_t>(capacity), "vtxStructures(resized)"));
    e->scratch_attr = static_cast<uint8_t*>(
        qxMemRealloc(e->scratch_attr, static_cast<size_t>(capacity), "vtxStructures(resized)"));
    e->scratch_size = static_cast<int32_t>(capacity - 1);
}

// Makes an unlinked empty line (see vtx_LineAlloc); packed asks for its
// text in the store's arena.
static vtxLine* makeLine(vtx* e, long bytes, bool packed) {
    long capacity = roundUp(bytes);
    vtxLine* line = newRecord();
    line->extras = 0;
    line->next = line->prev = nullptr;
    line->text = packed ? packText(std::max(bytes, 1L)) : nullptr;
    line->packed = line->text != nullptr;
    if (line->text == nullptr) {
        line->text = static_cast<char*>(qxMemMalloc(static_cast<size_t>(capacity), "vtxText"));
    }
    line->text[0] = '\0';
    line->capacity = static_cast<int32_t>(capacity);
    line->line_attr = 0;
    line->run_first = 0;
    growScratch(e, capacity);
    return line;
}

/*
 * vtx_LineAlloc --
 *     Makes an unlinked empty line whose text block holds the bytes given,
 *     raised to the next granule.
 * Results:
 *     The line: no attributes, no marker, line attribute 0.
 * Side effects:
 *     May grow the editor's scratch arrays.
 */
vtxLine* vtx_LineAlloc(vtx* e,        // the editor
                       long bytes)    // bytes the text needs, with its NUL
{
    return makeLine(e, bytes, false);
}

/*
 * vtx_LineAllocPacked --
 *     As vtx_LineAlloc, for the lines of a file being read: when the store
 *     is on, the text is packed into the store's arena at exactly the
 *     bytes given.  The caller fills it at once with bytes - 1 characters
 *     and the NUL; from then on it is changed only after vtx_LineRealloc
 *     or vtx_LineOwn.
 */
vtxLine* vtx_LineAllocPacked(vtx* e,        // the editor
                             long bytes)    // bytes the text needs, with its NUL
{
    return makeLine(e, bytes, true);
}

/*
 * vtx_LineOwn --
 *     Gives a line whose text is packed a text block of its own, of its
 *     capacity, so that the text may be written anywhere up to it.  Every
 *     writer of a text in place calls it, or vtx_LineRealloc, first.
 */
void vtx_LineOwn(vtxLine* line) {
    if (line->packed) moveOut(line, line->capacity);
}

/*
 * vtx_LineRealloc --
 *     Grows a line's text block, and its attribute block when it has one,
 *     to hold the bytes given; a line already large enough keeps its
 *     capacity.  Either way the text is then the line's own to write.
 * Side effects:
 *     New attribute bytes get the plain colour; may grow the scratch arrays.
 */
void vtx_LineRealloc(vtx* e,          // the editor
                     vtxLine* line,   // the line to grow
                     long bytes)      // bytes needed, with the NUL
{
    long capacity = bytes > line->capacity ? roundUp(bytes) : line->capacity;
    if (line->packed) {
        moveOut(line, capacity);
    } else if (capacity > line->capacity) {
        line->text = static_cast<char*>(
            qxMemRealloc(line->text, static_cast<size_t>(capacity), "vtxText"));
    }
    if (capacity == line->capacity) return;
    if (uint8_t* attrs = vtx_LineAttrs(line)) {
        attrs = static_cast<uint8_t*>(
            qxMemRealloc(attrs, static_cast<size_t>(capacity), "vtxAttributes"));
        vtx_LineSetAttrs(line, attrs);
        memset(attrs + line->capacity, e != nullptr ? int(e->text_color) : 0,
               static_cast<size_t>(capacity - line->capacity));
    }
    line->capacity = static_cast<int32_t>(capacity);
    growScratch(e, capacity);
}

// Links line in after prev (at the list's end when prev is the last).
static void linkAfter(vtx* e, vtxLine* prev, vtxLine* line) {
    line->prev = prev;
    line->next = prev->next;
    if (prev->next != nullptr) prev->next->prev = line;
    prev->next = line;
    if (e->last_line == prev) e->last_line = line;
}

// Makes a new empty line after the given one.
vtxLine* vtx_LineInsert(vtx* e, vtxLine* line) {
    vtxLine* fresh = vtx_LineAlloc(e, VTX_GRANULE);
    linkAfter(e, line, fresh);
    vtx_IndexLinked(e, fresh);
    return fresh;
}

long vtx_LineLength(const vtxLine* line) {
    return line != nullptr ? static_cast<long>(strlen(line->text)) : 0;
}

// A new unlinked copy of a line's text and attributes (null: an empty line).
vtxLine* vtx_LineCopy(vtx* e, const vtxLine* line) {
    if (line == nullptr) return vtx_LineAlloc(e, 1);
    long n = vtx_LineLength(line);
    vtxLine* copy = vtx_LineAlloc(e, n + 1);
    memcpy(copy->text, line->text, static_cast<size_t>(n) + 1);
    if (const uint8_t* attrs = vtx_LineAttrs(line)) {
        uint8_t* copied =
            static_cast<uint8_t*>(qxMemMalloc(static_cast<size_t>(copy->capacity), "vtxAttributes"));
        memset(copied, int(e->text_color), static_cast<size_t>(copy->capacity));
        memcpy(copied, attrs, static_cast<size_t>(n));
        vtx_LineSetAttrs(copy, copied);
    }
    copy->line_attr = line->line_attr;
    return copy;
}

/*
 * vtx_LineCopyRange --
 *     Copies the characters of a line from the index covering one column
 *     up to (not including) the index covering another, with their
 *     attribute bytes.
 * Results:
 *     A new unlinked line; positions past the text's end copy nothing.
 */
vtxLine* vtx_LineCopyRange(vtx* e,                // the editor
                           const vtxLine* line,   // the line copied from
                           long fromCol,          // first column
                           long toCol)            // column after the last
{
    long n = vtx_LineLength(line);
    long from = std::min(std::max(vtx_LineIndexOfCol(line, fromCol), 0L), n);
    long to = std::min(std::max(vtx_LineIndexOfCol(line, toCol), 0L), n);
    long count = to > from ? to - from : 0;
    vtxLine* copy = vtx_LineAlloc(e, count + 1);
    if (count > 0) memcpy(copy->text, line->text + from, static_cast<size_t>(count));
    copy->text[count] = '\0';
    if (line != nullptr && vtx_LineAttrs(line) != nullptr && count > 0) {
        vtx_AttrCreate(e, copy);
        memcpy(vtx_LineAttrs(copy), vtx_LineAttrs(line) + from, static_cast<size_t>(count));
    }
    return copy;
}

// Copies the lines from first to the end of its list into a new list.
void vtx_LineCopyList(vtx* e, const vtxLine* first, vtxLine** head, vtxLine** tail) {
    vtxLine* h = nullptr;
    vtxLine* t = nullptr;
    for (const vtxLine* l = first; l != nullptr; l = l->next) {
        vtxLine* copy = vtx_LineCopy(e, l);
        copy->prev = t;
        if (t != nullptr) t->next = copy; else h = copy;
        t = copy;
    }
    *head = h;
    if (tail != nullptr) *tail = t;
}

// A new list of count empty lines.
void vtx_LineGetBlanks(vtx* e, long count, vtxLine** head) {
    vtxLine* h = nullptr;
    vtxLine* t = nullptr;
    for (long i = 0; i < count; i++) {
        vtxLine* line = vtx_LineAlloc(e, VTX_GRANULE);
        line->prev = t;
        if (t != nullptr) t->next = line; else h = line;
        t = line;
    }
    *head = h;
}

void vtx_LineSinglet(vtxLine* line) {
    line->next = line->prev = nullptr;
}

/*
 * vtx_LineFree --
 *     Frees one line: text, attributes, its marker's reference and record.
 */
void vtx_LineFree(vtxLine* line) {
    if (line->extras) {
        LineExtra extra = takeExtra(line);
        if (extra.marker != nullptr) vcRegionFree(extra.marker);
        if (extra.attrs != nullptr) qxMemFree(extra.attrs);
    }
    freeText(line);
    freeRecord(line);
}

// Frees every line of a list; the number freed.
long vtx_LineListFree(vtxLine* first) {
    long count = 0;
    while (first != nullptr) {
        vtxLine* next = first->next;
        vtx_LineFree(first);
        first = next;
        count++;
    }
    return count;
}

// The number of lines of a list.
long vtx_LineListCount(const vtxLine* first) {
    long count = 0;
    for (; first != nullptr; first = first->next) count++;
    return count;
}

/*
 * vtx_LineOffset --
 *     Walks count lines forward (backward when negative), stopping at the
 *     list's end.
 * Results:
 *     The line reached; the steps actually taken through steps.
 */
vtxLine* vtx_LineOffset(vtxLine* first,   // the line to start from
                        long count,       // lines to walk, signed
                        long* steps)      // out: steps taken (signed), or null
{
    long taken = 0;
    vtxLine* line = first;
    if (line != nullptr) {
        while (count > 0 && line->next != nullptr) line = line->next, count--, taken++;
        while (count < 0 && line->prev != nullptr) line = line->prev, count++, taken--;
    }
    if (steps != nullptr) *steps = taken;
    return line;
}

// Fills the row table from the top line down.
void vtx_LineSetVisible(vtx* e) {
    int rows = std::min(std::max(e->rows, 0), VTX_MAX_ROWS);
    int r = 0;
    for (vtxLine* l = e->top_line; l != nullptr && r < rows; l = l->next) e->row_lines[r++] = l;
    e->row_count = r;
    for (int i = r; i < VTX_MAX_ROWS; i++) e->row_lines[i] = nullptr;
}

// The screen row showing a line, or -1.
int vtx_LineIsVisible(vtx* e, const vtxLine* line) {
    if (line == nullptr) return -1;
    for (int r = 0; r < e->row_count; r++) {
        if (e->row_lines[r] == line) return r;
    }
    return -1;
}

/*
 * ----------------------------------------------------------------------
 * Attribute bytes
 * ----------------------------------------------------------------------
 */

// Gives a line an attribute block in the plain colour when it has none.
void vtx_AttrCreate(vtx* e, vtxLine* line) {
    if (vtx_LineAttrs(line) != nullptr) return;
    uint8_t* attrs =
        static_cast<uint8_t*>(qxMemMalloc(static_cast<size_t>(line->capacity), "vtxAttributes"));
    memset(attrs, int(e->text_color), static_cast<size_t>(line->capacity));
    vtx_LineSetAttrs(line, attrs);
}

void vtx_AttrCreateMaybe(vtx* e, vtxLine* line, int attr) {
    if (attr != 0 && static_cast<uint32_t>(attr) != e->text_color) vtx_AttrCreate(e, line);
}

// Sets one position's attribute (0: the plain colour).
void vtx_AttrSet(vtx* e, vtxLine* line, long index, int attr) {
    vtx_AttrCreateMaybe(e, line, attr);
    uint8_t* attrs = vtx_LineAttrs(line);
    if (attrs == nullptr || index < 0 || index >= line->capacity) return;
    attrs[index] = static_cast<uint8_t>(attr != 0 ? attr : int(e->text_color));
}

// Sets the attributes of positions first..last (inclusive).
void vtx_AttrSetRange(vtx* e, vtxLine* line, long first, long last, int attr) {
    vtx_AttrCreateMaybe(e, line, attr);
    uint8_t* attrs = vtx_LineAttrs(line);
    if (attrs == nullptr) return;
    first = std::max(first, 0L);
    last = std::min(last, static_cast<long>(line->capacity) - 1);
    for (long i = first; i <= last; i++) attrs[i] = static_cast<uint8_t>(attr);
}

/*
 * vtx_AttrAppend --
 *     Copies count attribute bytes of a source line to a line at an index;
 *     a source without attributes gives zero bytes when the line has a
 *     block, and nothing otherwise.
 */
void vtx_AttrAppend(vtx* e, vtxLine* line, long index, const vtxLine* source, long count) {
    if (count <= 0 || index < 0) return;
    const uint8_t* from = source != nullptr ? vtx_LineAttrs(source) : nullptr;
    if (from != nullptr) vtx_AttrCreate(e, line);
    uint8_t* attrs = vtx_LineAttrs(line);
    if (attrs == nullptr) return;
    count = std::min(count, static_cast<long>(line->capacity) - index);
    if (count <= 0) return;
    if (from != nullptr) {
        memcpy(attrs + index, from, static_cast<size_t>(count));
    } else {
        memset(attrs + index, 0, static_cast<size_t>(count));
    }
}

/*
 * ----------------------------------------------------------------------
 * Columns and indexes
 * ----------------------------------------------------------------------
 */

/*
 * vtx_LineIndexOfCol --
 *     The index of the character that covers a column.
 * Results:
 *     -1 for a negative column; past the text's end one index per column.
 */
long vtx_LineIndexOfCol(const vtxLine* line, long col) {
    return vtx_LineIndexOfColFrom(line, col, nullptr);
}

// The index covering a column, as vtx_LineIndexOfCol, and through start
// (when given) the column where that index starts, in one scan.
long vtx_LineIndexOfColFrom(const vtxLine* line, long col, long* start) {
    if (start != nullptr) *start = col;
    if (col < 0) return -1;
    if (line == nullptr) return col;
    long c = 0;
    long i = 0;
    for (const char* p = line->text; *p != '\0'; p++, i++) {
        long next = advance(*p, c);
        if (col < next) {
            if (start != nullptr) *start = c;
            return i;
        }
        c = next;
    }
    return i + (col - c);
}

// As vtx_LineIndexOfCol for a column at or after atCol, scanning on from
// a known point: the byte index at starts at column atCol.
long vtx_LineIndexOfColAfter(const vtxLine* line, long col, long at, long atCol) {
    long c = atCol;
    long i = at;
    for (const char* p = line->text + at; *p != '\0'; p++, i++) {
        long next = advance(*p, c);
        if (col < next) return i;
        c = next;
    }
    return i + (col - c);
}

// As vtx_LineColOfIndex for an index at or after a known point.
long vtx_LineColOfIndexAfter(const vtxLine* line, long index, long at, long atCol) {
    long c = atCol;
    long i = at;
    for (const char* p = line->text + at; *p != '\0' && i < index; p++, i++) c = advance(*p, c);
    return addCols(c, std::min(index - i, kColMax));
}

// The column where the character at an index starts.
long vtx_LineColOfIndex(const vtxLine* line, long index) {
    if (index <= 0) return 0;
    if (line == nullptr) return index;
    long c = 0;
    long i = 0;
    for (const char* p = line->text; *p != '\0' && i < index; p++, i++) c = advance(*p, c);
    return addCols(c, std::min(index - i, kColMax));
}

long vtx_LineColEol(const vtxLine* line) {
    return line != nullptr ? vtx_LineColSum(line, 0) : 0;
}

long vtx_LineIndexEol(const vtxLine* line) {
    return vtx_LineLength(line);
}

long vtx_LineColNextChar(const vtxLine* line, long col) {
    return vtx_LineColOfIndex(line, addCols(vtx_LineIndexOfCol(line, std::min(col, kColMax)), 1));
}

long vtx_LineColPrevChar(const vtxLine* line, long col) {
    return col <= 0 ? 0 : vtx_LineColOfIndex(line, vtx_LineIndexOfCol(line, col - 1));
}

// The column reached after the whole text, starting at a column.
long vtx_LineColSum(const vtxLine* line, long startCol) {
    if (line == nullptr) return startCol;
    long c = startCol;
    for (const char* p = line->text; *p != '\0'; p++) c = advance(*p, c);
    return c;
}

// The column reached after text[first .. end - 1] from a start column.
long vtx_LineColSpan(const char* text, long first, long end, long startCol) {
    long c = startCol;
    for (long i = first; i < end && text[i] != '\0'; i++) c = advance(text[i], c);
    return c;
}

long vtx_LineColStr(const char* s) {
    return s != nullptr ? vtx_LineColSpan(s, 0, static_cast<long>(strlen(s)), 0) : 0;
}

// The column after a character that starts at a column.
long vtx_LineColAdvance(int ch, long col) {
    return advance(static_cast<char>(ch), std::min(std::max(col, 0L), kColMax));
}

/*
 * vtx_LineColCharAdd --
 *     The display width of a line once a character is inserted so that it
 *     shows at a column (spaces fill a tab or the gap past the end).
 */
long vtx_LineColCharAdd(const vtxLine* line, int ch, long col) {
    long n = vtx_LineLength(line);
    long i = vtx_LineIndexOfCol(line, col);
    if (i < 0) i = 0, col = 0;
    col = std::min(col, kColMax);
    long kept = std::min(i, n);
    long c = line != nullptr ? vtx_LineColSpan(line->text, 0, kept, 0) : kept;
    c = std::max(c, col);   // the spaces that fill up to the column
    c = advance(static_cast<char>(ch), c);
    return line != nullptr ? vtx_LineColSpan(line->text, kept, n, c) : c;
}

// Column of the first word end after the character covering the column.
long vtx_LineColNextWord(const vtxLine* line, long col) {
    long n = vtx_LineLength(line);
    long i = vtx_LineIndexOfCol(line, col);
    if (line == nullptr || i >= n) return vtx_LineColEol(line);
    for (long j = std::max(i + 1, 1L); j <= n; j++) {
        if (isWordChar(line->text[j - 1]) && !isWordChar(line->text[j])) {
            return vtx_LineColOfIndex(line, j);
        }
    }
    return vtx_LineColEol(line);
}

// Column of the nearest word start before the character covering the column.
long vtx_LineColPrevWord(const vtxLine* line, long col) {
    long n = vtx_LineLength(line);
    long i = vtx_LineIndexOfCol(line, col);
    if (line == nullptr) return 0;
    for (long j = std::min(i - 1, n - 1); j > 0; j--) {
        if (isWordChar(line->text[j]) && !isWordChar(line->text[j - 1])) {
            return vtx_LineColOfIndex(line, j);
        }
    }
    return 0;
}

// Whether the cursor stands at the beginning of a word.
int vtx_AtWordBegin(vtx* e) {
    if (e->cursor_row >= static_cast<uint32_t>(e->row_count)) return 1;
    const vtxLine* line = e->row_lines[e->cursor_row];
    if (line == nullptr) return 1;
    long i = vtx_LineIndexOfCol(line, e->cursor_col);
    if (i <= 0) return 1;
    if (i >= vtx_LineLength(line)) return 0;
    return isWordChar(line->text[i]) && !isWordChar(line->text[i - 1]) ? 1 : 0;
}

/*
 * ----------------------------------------------------------------------
 * The wildcard matcher
 * ----------------------------------------------------------------------
 *
 * A pattern is a row of elements, each a character or "any", matched once
 * or repeated ("*" zero or more, "+" one or more).  A repetition is greedy
 * and backs off: the longest count after which the rest of the pattern
 * matches wins.  The answer at one text position therefore depends only on
 * (element, position), and rows of answers are filled from the pattern's
 * last element back to its first: each row from the one after it, in time
 * linear in the text.  The first row holds the match at every start.
 */

namespace {

struct Element {
    bool any;        // "?": any one character
    char ch;
    int min;         // with repeat: 0 for "*", 1 for "+"
    bool repeat;
};

const long kFail = -1;

}  // namespace

// Splits a pattern (cut at 127 characters) into its elements.
static std::vector<Element> parsePattern(const char* pattern) {
    std::vector<Element> elems;
    size_t n = strnlen(pattern, VTX_PATTERN_SIZE - 1);
    for (size_t i = 0; i < n; i++) {
        char c = pattern[i];
        Element el{false, c, 0, false};
        if ((c == '*' || c == '+') && (elems.empty() || elems.back().repeat)) {
            elems.push_back({true, 0, c == '+' ? 1 : 0, true});
            continue;
        }
        if (c == '?') {
            el.any = true;
        } else if (c == '\\' && i + 1 < n) {
            el.ch = pattern[++i];
        }
        if (i + 1 < n && (pattern[i + 1] == '*' || pattern[i + 1] == '+')) {
            el.repeat = true;
            el.min = pattern[++i] == '+' ? 1 : 0;
        }
        elems.push_back(el);
    }
    return elems;
}

/*
 * matchRows --
 *     Fills row with the length that the whole pattern consumes from each
 *     text position in [from, length] (kFail for none).
 */
namespace {
// The rows of one search, kept from line to line.
struct Rows {
    std::vector<long> row, next;
    std::vector<long> lastOk;                      // greatest p <= q with next[p] ok
};
}  // namespace

static void matchRows(const std::vector<Element>& elems, const char* text, size_t length,
                      size_t from, Rows& rows) {
    size_t span = length - from + 1;
    std::vector<long>& row = rows.row;
    std::vector<long>& next = rows.next;
    std::vector<long>& lastOk = rows.lastOk;
    row.assign(span, 0);                           // the empty rest consumes nothing
    next.resize(span);
    lastOk.resize(span);
    for (size_t k = elems.size(); k-- > 0;) {
        const Element& el = elems[k];
        next.swap(row);
        long best = kFail;
        for (size_t q = 0; q < span; q++) {
            if (next[q] != kFail) best = static_cast<long>(q);
            lastOk[q] = best;
        }
        long run = 0;                              // like characters from t on
        for (size_t q = span; q-- > 0;) {
            size_t t = from + q;
            bool atEnd = t == length;
            bool fits = !atEnd && (el.any || text[t] == el.ch);
            run = fits ? run + 1 : 0;
            if (atEnd && el.any) {
                row[q] = next[q];                  // "?" at the end is skipped
            } else if (!el.repeat) {
                row[q] = fits && next[q + 1] != kFail ? 1 + next[q + 1] : kFail;
            } else {
                long most = el.any ? static_cast<long>(length - t) : run;
                long p = most >= el.min ? lastOk[q + most] : kFail;
                row[q] = p != kFail && p >= static_cast<long>(q) + el.min
                             ? (p - static_cast<long>(q)) + next[p] : kFail;
            }
        }
    }
}

/*
 * vtx_PatternMatch --
 *     Matches a pattern at one text position.
 * Results:
 *     The number of characters consumed; 0 for no match (a match that
 *     consumes nothing counts as none).
 */
long vtx_PatternMatch(const char* pattern,   // the wildcard pattern
                      const char* text,      // the text
                      size_t length,         // its length
                      size_t at)             // the position tried
{
    if (at > length) return 0;
    Rows rows;
    matchRows(parsePattern(pattern), text, length, at, rows);
    return rows.row[0] > 0 ? rows.row[0] : 0;
}

/*
 * vtx_LineSearch --
 *     Searches forward for a pattern: in the given line from the index
 *     covering the column, then from index 0 of each following line; every
 *     index up to and including the text length is tried.
 * Results:
 *     The line of the first match, or null.  Through steps the lines
 *     stepped (0 without a match), through outCol the column just after
 *     the match, through matchLength its length.
 */
vtxLine* vtx_LineSearch(const char* pattern,   // the pattern
                        vtxLine* line,         // the line to start in
                        long col,              // the column to start at
                        long* steps,           // out: lines stepped
                        long* outCol,          // out: column after the match
                        long* matchLength)     // out: length of the match
{
    *steps = 0;
    if (pattern == nullptr || pattern[0] == '\0') return nullptr;
    std::vector<Element> elems = parsePattern(pattern);
    Rows rows;
    const std::vector<long>& row = rows.row;
    long stepped = 0;
    long start = std::max(vtx_LineIndexOfCol(line, col), 0L);
    for (vtxLine* l = line; l != nullptr; l = l->next, stepped++, start = 0) {
        size_t length = strlen(l->text);
        if (static_cast<size_t>(start) > length) continue;
        matchRows(elems, l->text, length, static_cast<size_t>(start), rows);
        for (size_t q = 0; q < row.size(); q++) {
            if (row[q] > 0) {
                long at = start + static_cast<long>(q);
                *steps = stepped;
                *matchLength = row[q];
                *outCol = vtx_LineColOfIndex(l, at + row[q]);
                return l;
            }
        }
    }
    return nullptr;
}
