// qxDlist.h -- doubly linked lists of untyped elements with one cursor.
//
// A list holds element pointers in order; it owns its cells, never its
// elements.  Each list carries a cursor, the current cell, that the walking
// calls move, so a walk may delete the element it stands on:
//
//     for (void* e = qxDlistHead(l); e != nullptr; e = qxDlistNxtElement(l)) {
//         if (done(e)) qxDlistDelCurrent(l);   // the walk goes on after e
//     }
//
// Cells and list records are recycled through two pools that the purge
// routine qxDlistPurge gives back to the heap.

#pragma once

#include "qxlib.h"

// One cell: an element and its two neighbours.
typedef struct qxDlistCell {
    void* element;              // the element, may be null
    struct qxDlistCell* next;   // next cell; the tail sentinel after the last
    struct qxDlistCell* prev;   // previous cell; the head sentinel before the first
} qxDlistCell;

// A list.  Both ends are sentinel cells embedded in the record, so inserting
// and removing never meet a null neighbour.
typedef struct qxDlistList {
    qxDlistCell head;           // sentinel: next is the first cell (or &tail)
    qxDlistCell tail;           // sentinel: prev is the last cell (or &head)
    qxDlistCell* current;       // the cursor; null for none; may rest on a sentinel
    int32_t count;              // number of cells
    uint8_t flags;              // qxDlistForward when the last step went forward
} qxDlistList;

enum { qxDlistForward = 0x80 };

// Callbacks.  Callback data travels as qxWord.
typedef void (*qxDlistFreeProc)(void* element, qxWord arg);
typedef void* (*qxDlistCopyProc)(void* element);
typedef int (*qxDlistMatchProc)(const void* key, void* element);
typedef int (*qxDlistCmpProc)(void* a, void* b);    // negative: a first
typedef int (*qxDlistLoopProc)(void* element, qxWord arg);
typedef int (*qxDlistLoop2Proc)(void* element, qxWord a1, qxWord a2);
typedef int (*qxDlistLoop3Proc)(void* element, qxWord a1, qxWord a2, qxWord a3);

// Making and ending lists.
qxDlistList* qxDlistCreate();
void qxDlistFreeList(qxDlistList* l);
void qxDlistDestroyList(qxDlistList* l, qxDlistFreeProc free, qxWord arg);
qxDlistList* qxDlistCopy(qxDlistList* l, qxDlistCopyProc copy);
void qxDlistPurge();

// Adding: the new cell becomes current.
void qxDlistAddHead(qxDlistList* l, void* element);
qxDlistList* qxDlistAddTail(qxDlistList* l, void* element);
void qxDlistInsBefore(qxDlistList* l, void* element);
void qxDlistInsAfter(qxDlistList* l, void* element);

// Removing.
void* qxDlistRemHead(qxDlistList* l);
void* qxDlistRemTail(qxDlistList* l);
int qxDlistDelElement(qxDlistList* l, void* element);
void qxDlistDelCurrent(qxDlistList* l);

// Cursor and queries.  The walking steps are defined below, inline, so
// that a walk costs what following the links costs.
inline void* qxDlistHead(qxDlistList* l);
inline void* qxDlistTail(qxDlistList* l);
inline void* qxDlistNxtElement(qxDlistList* l);
inline void* qxDlistPreElement(qxDlistList* l);
inline qxDlistCell* qxDlistNxtCell(qxDlistList* l);
inline qxDlistCell* qxDlistPreCell(qxDlistList* l);
inline void* qxDlistCurElement(qxDlistList* l);
inline qxDlistCell* qxDlistCurCell(qxDlistList* l);
void qxDlistSetCurrent(qxDlistList* l, qxDlistCell* cell);
int qxDlistCurFirst(qxDlistList* l);
int qxDlistCurLast(qxDlistList* l);
void qxDlistMoveCurToHead(qxDlistList* l);
int qxDlistSearchFor(qxDlistList* l, void* element);
int qxDlistSearchForKey(qxDlistList* l, const void* key, qxDlistMatchProc match);
inline int qxDlistEmpty(qxDlistList* l);
inline int qxDlistSize(qxDlistList* l);

// Walking with a callback; none moves the cursor.
int qxDlistLoop(qxDlistList* l, qxDlistLoopProc fn, qxWord arg);
int qxDlistReverseLoop(qxDlistList* l, qxDlistLoopProc fn, qxWord arg);
int qxDlistLoop2(qxDlistList* l, qxDlistLoop2Proc fn, qxWord a1, qxWord a2);
int qxDlistLoop3(qxDlistList* l, qxDlistLoop3Proc fn, qxWord a1, qxWord a2, qxWord a3);

// Moving cells between lists, and sorting.
void qxDlistMovhh(qxDlistList* src, qxDlistList* dst);
void qxDlistMovht(qxDlistList* src, qxDlistList* dst);
void qxDlistMovth(qxDlistList* src, qxDlistList* dst);
void qxDlistMovtt(qxDlistList* src, qxDlistList* dst);
void qxDlistMoveAll(qxDlistList* dst, qxDlistList* src);
void qxDlistSort(qxDlistList* l, qxDlistCmpProc cmp);

// Internal steps, exported for the tests.
qxDlistCell* qxDlist_NewCell();
void qxDlist_FreeCell(qxDlistCell* cell);
void* qxDlist_DelCell(qxDlistList* l, qxDlistCell* cell);
void qxDlist_FreeCells(qxDlistList* l, bool freeElements);
qxDlistCell* qxDlist_MergeSort(qxDlistCell* chain, int32_t n, qxDlistCmpProc cmp);
int32_t qxDlist_PoolCells();    // free cells waiting in the cell pool
int32_t qxDlist_PoolLists();    // free list records waiting in the list pool

/*
 * ----------------------------------------------------------------------
 * Walking steps
 * ----------------------------------------------------------------------
 */

/*
 * qxDlistHead --
 *     Puts the cursor on the first cell, ready for a forward walk.
 * Results:
 *     The first element; null for an empty list (cursor unchanged).
 */
inline void* qxDlistHead(qxDlistList* l) {
    if (l->count == 0) return nullptr;
    l->current = l->head.next;
    l->flags |= qxDlistForward;
    return l->current->element;
}

/*
 * qxDlistTail --
 *     Puts the cursor on the last cell, ready for a backward walk.
 * Results:
 *     The last element; null for an empty list (cursor unchanged).
 */
inline void* qxDlistTail(qxDlistList* l) {
    if (l->count == 0) return nullptr;
    l->current = l->tail.prev;
    l->flags &= uint8_t(~qxDlistForward);
    return l->current->element;
}

// Marks the last step as a forward one.  The flag is written only when it
// changes, and after the cursor: a walk's steps then store the cursor alone,
// and the compiler keeps the cursor in a register from one step to the next
// (with -fnon-call-exceptions a write before the cell's loads made it read
// the cursor back from memory at every step).
inline void qxDlist_StepForward(qxDlistList* l) {
    if (__builtin_expect(!(l->flags & qxDlistForward), 0)) l->flags |= qxDlistForward;
}

/*
 * qxDlistNxtCell --
 *     Steps the cursor forward.
 * Results:
 *     The cell after the current one; null (cursor unchanged) at the last
 *     cell, on the tail sentinel or with no current cell.
 */
inline qxDlistCell* qxDlistNxtCell(qxDlistList* l) {
    qxDlistCell* c = l->current;
    if (c == nullptr) {
        qxDlist_StepForward(l);
        return nullptr;
    }
    qxDlistCell* n = c->next;
    if (n == nullptr || n == &l->tail) {
        qxDlist_StepForward(l);
        return nullptr;
    }
    l->current = n;
    qxDlist_StepForward(l);
    return n;
}

/*
 * qxDlistPreCell --
 *     Steps the cursor backward.
 * Results:
 *     The cell before the current one; null (cursor unchanged) at the first
 *     cell, on the head sentinel or with no current cell.
 */
inline qxDlistCell* qxDlistPreCell(qxDlistList* l) {
    qxDlistCell* c = l->current;
    l->flags &= uint8_t(~qxDlistForward);
    if (c == nullptr) return nullptr;
    qxDlistCell* p = c->prev;
    if (p == nullptr || p == &l->head) return nullptr;
    l->current = p;
    return p;
}

inline void* qxDlistNxtElement(qxDlistList* l) {
    qxDlistCell* c = qxDlistNxtCell(l);
    return c ? c->element : nullptr;
}

inline void* qxDlistPreElement(qxDlistList* l) {
    qxDlistCell* c = qxDlistPreCell(l);
    return c ? c->element : nullptr;
}

// The current cell unless there is none or it is a sentinel.
inline qxDlistCell* qxDlistCurCell(qxDlistList* l) {
    qxDlistCell* c = l->current;
    return c == nullptr || c == &l->head || c == &l->tail ? nullptr : c;
}

inline void* qxDlistCurElement(qxDlistList* l) {
    qxDlistCell* c = qxDlistCurCell(l);
    return c ? c->element : nullptr;
}

inline int qxDlistEmpty(qxDlistList* l) {
    return l->count == 0;
}

inline int qxDlistSize(qxDlistList* l) {
    return l->count;
}
