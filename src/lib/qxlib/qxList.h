// qxList.h -- intrusive singly and doubly linked list primitives.
//
// A record linked by these routines begins with a qxListNode: the next
// pointer, then (doubly linked lists only) the previous pointer.  A list is
// the pointer to its first node, null when empty.  Every routine that can
// change the first node returns the list's new first node.

#pragma once

#include "qxlib.h"

typedef struct qxListNode {
    struct qxListNode* next;
    struct qxListNode* prev;    // doubly linked lists only
} qxListNode;

typedef int (*qxListCompare)(void* a, void* b);

void* qxListSins(void* node, void* after, void* list);
void* qxListSdel(void* node, void* list);
void* qxListDins(void* node, void* after, void* list);
void* qxListDdel(void* node, void* list);
void* qxListPrev(void* node, void* list);
void* qxListLast(void* list);
int qxListSize(void* list);
void qxListFree(void* list);
void qxListFreeGeneral(void* list, void (*fn)(void* node));
void* qxListSsort(void* list, qxListCompare compare);
void* qxListDsort(void* list, qxListCompare compare);
