// qxDlist.cc -- doubly linked lists with a cursor, and the pools that
// recycle their cells and list records.

#include "qxDlist.h"

#include "qxMem.h"

/*
 * The cell pool is a list whose cells are the free cells; the list pool is
 * a list whose elements are free, empty list records.  Both are made on
 * demand and given back to the heap by qxDlistPurge.  The cell pool is
 * only ever used from the front, as a stack: its cells are chained by
 * their next links alone (ending at its tail sentinel), so that taking and
 * giving a cell touches no other cell.
 */
static qxDlistList* dlCellPool;
static qxDlistList* dlListPool;
static bool dlPurgeRegistered;

/*
 * ----------------------------------------------------------------------
 * Cells and links
 * ----------------------------------------------------------------------
 */

// Makes l an empty list with no current cell, direction forward.
static void dlReset(qxDlistList* l) {
    l->head.element = nullptr;
    l->head.next = &l->tail;
    l->head.prev = nullptr;
    l->tail.element = nullptr;
    l->tail.next = nullptr;
    l->tail.prev = &l->head;
    l->current = nullptr;
    l->count = 0;
    l->flags = qxDlistForward;
}

// True when c is one of l's cells rather than a sentinel or nothing.
static inline bool dlReal(const qxDlistList* l, const qxDlistCell* c) {
    return c != nullptr && c != &l->head && c != &l->tail;
}

// Links cell behind after (a cell or the head sentinel).
static inline void dlLink(qxDlistCell* cell, qxDlistCell* after) {
    cell->prev = after;
    cell->next = after->next;
    after->next->prev = cell;
    after->next = cell;
}

static inline void dlUnlink(qxDlistCell* cell) {
    cell->prev->next = cell->next;
    cell->next->prev = cell->prev;
}

/*
 * dlDetach --
 *     Unlinks cell from l, one less in the count.  When cell is the current
 *     cell the cursor moves to its previous neighbour after a forward step
 *     and to its next neighbour after a backward one (either may be a
 *     sentinel), so a walk goes on with the element it would have reached.
 */
static inline void dlDetach(qxDlistList* l, qxDlistCell* cell) {
    if (l->current == cell) {
        l->current = (l->flags & qxDlistForward) ? cell->prev : cell->next;
    }
    dlUnlink(cell);
    l->count--;
}

static void dlRegisterPurge() {
    if (dlPurgeRegistered) return;
    dlPurgeRegistered = true;
    qxAddPurgeRoutine(qxDlistPurge);
}

/*
 * dlMakeCellPool --
 *     Makes the cell pool: a free list record from the list pool when it
 *     holds one (the cell that held it becomes the new pool's first cell),
 *     else a new record.
 */
static void dlMakeCellPool() {
    qxDlistCell* holder = nullptr;
    qxDlistList* pool;
    if (dlListPool != nullptr && dlListPool->count > 0) {
        holder = dlListPool->head.next;
        dlDetach(dlListPool, holder);
        pool = static_cast<qxDlistList*>(holder->element);
    } else {
        pool = static_cast<qxDlistList*>(qxMemMalloc(sizeof(qxDlistList), "qxDlistList"));
    }
    dlReset(pool);
    dlCellPool = pool;
    dlRegisterPurge();
    if (holder != nullptr) qxDlist_FreeCell(holder);
}

/*
 * qxDlist_NewCell --
 *     A cell: the first of the cell pool, else a new one from the heap.
 * Results:
 *     The cell, unlinked; its fields are undefined.
 */
qxDlistCell* qxDlist_NewCell() {
    qxDlistList* pool = dlCellPool;
    if (pool != nullptr && pool->count > 0) {
        qxDlistCell* cell = pool->head.next;
        pool->head.next = cell->next;
        pool->count--;
        return cell;
    }
    return static_cast<qxDlistCell*>(qxMemMalloc(sizeof(qxDlistCell), "qxDlistCell"));
}

/*
 * qxDlist_FreeCell --
 *     Clears the cell's element and puts the cell at the front of the cell
 *     pool, making the pool when there is none.
 */
void qxDlist_FreeCell(qxDlistCell* cell) {
    cell->element = nullptr;
    if (dlCellPool == nullptr) dlMakeCellPool();
    cell->next = dlCellPool->head.next;
    dlCellPool->head.next = cell;
    dlCellPool->count++;
}

/*
 * qxDlist_DelCell --
 *     Removes cell from l with the cursor rule and gives it to the pool.
 * Results:
 *     The cell's element.
 */
void* qxDlist_DelCell(qxDlistList* l, qxDlistCell* cell) {
    void* element = cell->element;
    dlDetach(l, cell);
    qxDlist_FreeCell(cell);
    return element;
}

/*
 * qxDlist_FreeCells --
 *     Gives every cell of l to the heap, with its element when freeElements
 *     is set (the elements must then be heap blocks); l is left empty.
 */
void qxDlist_FreeCells(qxDlistList* l, bool freeElements) {
    for (qxDlistCell* c = l->head.next; c != &l->tail;) {
        qxDlistCell* next = c->next;
        if (freeElements) qxMemFree(c->element);
        qxMemFree(c);
        c = next;
    }
    uint8_t flags = l->flags;
    dlReset(l);
    l->flags = flags;
}

int32_t qxDlist_PoolCells() {
    return dlCellPool ? dlCellPool->count : 0;
}

int32_t qxDlist_PoolLists() {
    return dlListPool ? dlListPool->count : 0;
}

/*
 * ----------------------------------------------------------------------
 * Making and ending lists
 * ----------------------------------------------------------------------
 */

/*
 * qxDlistCreate --
 *     A new empty list with no current cell, direction forward: a record of
 *     the list pool when it holds one, else a new one.
 */
qxDlistList* qxDlistCreate() {
    qxDlistList* l;
    if (dlListPool != nullptr && dlListPool->count > 0) {
        qxDlistCell* holder = dlListPool->head.next;
        l = static_cast<qxDlistList*>(holder->element);
        dlDetach(dlListPool, holder);
        qxDlist_FreeCell(holder);
    } else {
        l = static_cast<qxDlistList*>(qxMemMalloc(sizeof(qxDlistList), "qxDlistList"));
    }
    dlReset(l);
    return l;
}

/*
 * qxDlistFreeList --
 *     Gives l's cells and its record back to the pools; the elements are
 *     not touched.  The cells go in one splice, whatever their number.
 */
void qxDlistFreeList(qxDlistList* l) {
    if (l == nullptr) return;
    if (dlCellPool == nullptr) {
        // The list with all its cells becomes the cell pool.
        l->current = nullptr;
        dlCellPool = l;
        dlRegisterPurge();
        return;
    }
    if (l->count > 0) {
        qxDlistCell* first = l->head.next;
        qxDlistCell* last = l->tail.prev;
        qxDlistList* pool = dlCellPool;
        last->next = pool->head.next;
        pool->head.next = first;
        pool->count += l->count;
    }
    dlReset(l);
    if (dlListPool != nullptr) {
        qxDlistCell* holder = qxDlist_NewCell();
        // A heap cell may have been bought with a purge that took the pool.
        if (dlListPool != nullptr) {
            holder->element = l;
            dlLink(holder, &dlListPool->head);
            dlListPool->count++;
            dlListPool->current = holder;
            return;
        }
        qxDlist_FreeCell(holder);
    }
    dlListPool = l;
}

/*
 * qxDlistDestroyList --
 *     Calls free(element, arg) for every element from head to tail, then
 *     frees the list as qxDlistFreeList does.  A null or dummy free calls
 *     nothing.
 */
void qxDlistDestroyList(qxDlistList* l,         // the list
                        qxDlistFreeProc free,   // frees one element
                        qxWord arg)             // passed to free
{
    if (l == nullptr) return;
    if (!qxIsDummyProc(free)) {
        for (qxDlistCell* c = l->head.next; c != &l->tail;) {
            qxDlistCell* next = c->next;
            free(c->element, arg);
            c = next;
        }
    }
    qxDlistFreeList(l);
}

/*
 * qxDlistCopy --
 *     A new list of copy(element) for each element of l from the head.
 *     The walk uses l's cursor and stops at the end or at the first null
 *     element; an empty l gives an empty list.
 */
qxDlistList* qxDlistCopy(qxDlistList* l, qxDlistCopyProc copy) {
    qxDlistList* result = qxDlistCreate();
    for (void* e = qxDlistHead(l); e != nullptr; e = qxDlistNxtElement(l)) {
        qxDlistAddTail(result, copy(e));
    }
    return result;
}

/*
 * qxDlistPurge --
 *     The purge routine: gives both pools, every free cell and every free
 *     list record back to the heap.  The pools are made again on demand.
 */
void qxDlistPurge() {
    if (dlCellPool != nullptr) {
        qxDlistList* pool = dlCellPool;
        dlCellPool = nullptr;
        qxDlist_FreeCells(pool, false);
        qxMemFree(pool);
    }
    if (dlListPool != nullptr) {
        qxDlistList* pool = dlListPool;
        dlListPool = nullptr;
        qxDlist_FreeCells(pool, true);
        qxMemFree(pool);
    }
}

/*
 * ----------------------------------------------------------------------
 * Adding and removing
 * ----------------------------------------------------------------------
 */

// Puts a new cell for element behind after and makes it current.
static inline void dlAdd(qxDlistList* l, void* element, qxDlistCell* after) {
    qxDlistCell* cell = qxDlist_NewCell();
    cell->element = element;
    dlLink(cell, after);
    l->count++;
    l->current = cell;
}

void qxDlistAddHead(qxDlistList* l, void* element) {
    dlAdd(l, element, &l->head);
}

qxDlistList* qxDlistAddTail(qxDlistList* l, void* element) {
    dlAdd(l, element, l->tail.prev);
    return l;
}

/*
 * qxDlistInsBefore --
 *     Adds element before the current cell.  A cursor on the head sentinel
 *     (or none) adds before the first cell; on the tail sentinel, after the
 *     last.
 */
void qxDlistInsBefore(qxDlistList* l, void* element) {
    qxDlistCell* cur = l->current;
    dlAdd(l, element, cur == nullptr || cur == &l->head ? &l->head : cur->prev);
}

/*
 * qxDlistInsAfter --
 *     Adds element after the current cell.  A cursor on the tail sentinel
 *     (or none) adds after the last cell; on the head sentinel, before the
 *     first.
 */
void qxDlistInsAfter(qxDlistList* l, void* element) {
    qxDlistCell* cur = l->current;
    dlAdd(l, element, cur == nullptr || cur == &l->tail ? l->tail.prev : cur);
}

void* qxDlistRemHead(qxDlistList* l) {
    if (l->count == 0) return nullptr;
    return qxDlist_DelCell(l, l->head.next);
}

void* qxDlistRemTail(qxDlistList* l) {
    if (l->count == 0) return nullptr;
    return qxDlist_DelCell(l, l->tail.prev);
}

/*
 * qxDlistDelElement --
 *     Removes the first cell, from the head, that holds element.
 * Results:
 *     1 when one was removed, 0 when none holds it.
 */
int qxDlistDelElement(qxDlistList* l, void* element) {
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        if (c->element == element) {
            qxDlist_DelCell(l, c);
            return 1;
        }
    }
    return 0;
}

/*
 * qxDlistDelCurrent --
 *     Removes the current cell; the cursor moves by the cursor rule.  With
 *     no current cell, or the cursor on a sentinel, nothing happens.
 */
void qxDlistDelCurrent(qxDlistList* l) {
    if (dlReal(l, l->current)) qxDlist_DelCell(l, l->current);
}

/*
 * ----------------------------------------------------------------------
 * Cursor and queries
 * ----------------------------------------------------------------------
 */

void qxDlistSetCurrent(qxDlistList* l, qxDlistCell* cell) {
    l->current = cell;
}

int qxDlistCurFirst(qxDlistList* l) {
    return dlReal(l, l->current) && l->current == l->head.next;
}

int qxDlistCurLast(qxDlistList* l) {
    return dlReal(l, l->current) && l->current == l->tail.prev;
}

/*
 * qxDlistMoveCurToHead --
 *     Moves the current cell before the first; the cursor stays on it.
 */
void qxDlistMoveCurToHead(qxDlistList* l) {
    qxDlistCell* c = l->current;
    if (!dlReal(l, c) || c == l->head.next) return;
    dlUnlink(c);
    dlLink(c, &l->head);
}

/*
 * qxDlistSearchFor --
 *     Finds the first cell, from the head, that holds element.
 * Results:
 *     1 and the cursor on that cell when found, else 0 (cursor unchanged).
 */
int qxDlistSearchFor(qxDlistList* l, void* element) {
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        if (c->element == element) {
            l->current = c;
            return 1;
        }
    }
    return 0;
}

/*
 * qxDlistSearchForKey --
 *     Finds the first element, from the head, for which match(key,
 *     element) is non-zero.
 * Results:
 *     1 and the cursor on its cell when found, else 0 (cursor unchanged).
 */
int qxDlistSearchForKey(qxDlistList* l, const void* key, qxDlistMatchProc match) {
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        if (match(key, c->element)) {
            l->current = c;
            return 1;
        }
    }
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Walking with a callback
 * ----------------------------------------------------------------------
 *
 * Each returns 1 when every element was visited and 0 as soon as the
 * callback returns 0.  The next cell is read after the callback returns,
 * so a callback must not remove the element it was given.
 */

int qxDlistLoop(qxDlistList* l, qxDlistLoopProc fn, qxWord arg) {
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        if (!fn(c->element, arg)) return 0;
    }
    return 1;
}

int qxDlistReverseLoop(qxDlistList* l, qxDlistLoopProc fn, qxWord arg) {
    for (qxDlistCell* c = l->tail.prev; c != &l->head; c = c->prev) {
        if (!fn(c->element, arg)) return 0;
    }
    return 1;
}

int qxDlistLoop2(qxDlistList* l, qxDlistLoop2Proc fn, qxWord a1, qxWord a2) {
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        if (!fn(c->element, a1, a2)) return 0;
    }
    return 1;
}

int qxDlistLoop3(qxDlistList* l, qxDlistLoop3Proc fn, qxWord a1, qxWord a2, qxWord a3) {
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        if (!fn(c->element, a1, a2, a3)) return 0;
    }
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Moving and sorting
 * ----------------------------------------------------------------------
 */

/*
 * dlMove --
 *     Moves the first (fromHead) or last cell of src to the front (toHead)
 *     or end of dst.  An empty src gives nothing.  Should the moved cell be
 *     src's current one, src's cursor moves off it by the cursor rule, so
 *     that it never points into another list.
 */
static void dlMove(qxDlistList* src, qxDlistList* dst, bool fromHead, bool toHead) {
    if (src->count == 0) return;
    qxDlistCell* cell = fromHead ? src->head.next : src->tail.prev;
    if (src != dst) {
        dlDetach(src, cell);
    } else {
        dlUnlink(cell);
        src->count--;
    }
    dlLink(cell, toHead ? &dst->head : dst->tail.prev);
    dst->count++;
}

void qxDlistMovhh(qxDlistList* src, qxDlistList* dst) {
    dlMove(src, dst, true, true);
}

void qxDlistMovht(qxDlistList* src, qxDlistList* dst) {
    dlMove(src, dst, true, false);
}

void qxDlistMovth(qxDlistList* src, qxDlistList* dst) {
    dlMove(src, dst, false, true);
}

void qxDlistMovtt(qxDlistList* src, qxDlistList* dst) {
    dlMove(src, dst, false, false);
}

/*
 * qxDlistMoveAll --
 *     Links every cell of src, in order, after the last cell of dst.  src
 *     is left empty with no current cell (its direction stays); dst's
 *     cursor is unchanged.
 */
void qxDlistMoveAll(qxDlistList* dst, qxDlistList* src) {
    if (src == dst || src->count == 0) return;
    qxDlistCell* first = src->head.next;
    qxDlistCell* last = src->tail.prev;
    qxDlistCell* after = dst->tail.prev;
    after->next = first;
    first->prev = after;
    last->next = &dst->tail;
    dst->tail.prev = last;
    dst->count += src->count;
    uint8_t flags = src->flags;
    dlReset(src);
    src->flags = flags;
}

/*
 * qxDlist_MergeSort --
 *     Sorts a chain of n cells linked by their next fields.  The chain is
 *     split after its middle, the first half taking the extra cell of an
 *     odd count; merging takes the first half's head only when cmp says it
 *     comes strictly first.
 * Results:
 *     The sorted chain's first cell; the last cell's next is null.  The
 *     previous links are not maintained.
 */
qxDlistCell* qxDlist_MergeSort(qxDlistCell* chain,      // first cell
                               int32_t n,               // number of cells
                               qxDlistCmpProc cmp)      // element order
{
    if (n <= 1) {
        if (chain != nullptr) chain->next = nullptr;
        return chain;
    }
    int32_t half = (n + 1) / 2;
    qxDlistCell* cut = chain;
    for (int32_t i = 1; i < half; i++) cut = cut->next;
    qxDlistCell* second = cut->next;
    cut->next = nullptr;
    qxDlistCell* a = qxDlist_MergeSort(chain, half, cmp);
    qxDlistCell* b = qxDlist_MergeSort(second, n - half, cmp);

    qxDlistCell head;
    qxDlistCell* end = &head;
    while (a != nullptr && b != nullptr) {
        if (cmp(a->element, b->element) < 0) {
            end->next = a;
            a = a->next;
        } else {
            end->next = b;
            b = b->next;
        }
        end = end->next;
    }
    end->next = a != nullptr ? a : b;
    return head.next;
}

/*
 * qxDlistSort --
 *     Sorts l in place by cmp (negative: the first argument comes first).
 *     Equal elements may change their order.  The count and the current
 *     cell are unchanged.
 */
void qxDlistSort(qxDlistList* l, qxDlistCmpProc cmp) {
    if (l->count < 2) return;
    qxDlistCell* c = qxDlist_MergeSort(l->head.next, l->count, cmp);
    qxDlistCell* prev = &l->head;
    l->head.next = c;
    for (; c != nullptr; c = c->next) {
        c->prev = prev;
        prev = c;
    }
    prev->next = &l->tail;
    l->tail.prev = prev;
}
