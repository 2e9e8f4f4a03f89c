// qxList.cc -- intrusive singly and doubly linked list primitives.

#include "qxList.h"

#include "qxMem.h"

static inline qxListNode* N(void* p) {
    return static_cast<qxListNode*>(p);
}

/*
 * qxListSins --
 *     Inserts node behind after, or in front of the list when after is null.
 * Results:
 *     The list's first node.
 */
void* qxListSins(void* node,    // node to insert
                 void* after,   // node to insert behind, or null
                 void* list)    // first node of the list
{
    if (after == nullptr) {
        N(node)->next = N(list);
        return node;
    }
    N(node)->next = N(after)->next;
    N(after)->next = N(node);
    return list;
}

/*
 * qxListSdel --
 *     Unlinks node from a singly linked list and clears its next pointer.
 *     A node that is not in the list leaves list and node unchanged.
 * Results:
 *     The list's first node.
 */
void* qxListSdel(void* node, void* list) {
    if (node == list) {
        list = N(node)->next;
    } else {
        qxListNode* prev = N(qxListPrev(node, list));
        if (prev == nullptr) return list;
        prev->next = N(node)->next;
    }
    N(node)->next = nullptr;
    return list;
}

void* qxListDins(void* node, void* after, void* list) {
    if (after == nullptr) {
        N(node)->next = N(list);
        N(node)->prev = nullptr;
        if (list != nullptr) N(list)->prev = N(node);
        return node;
    }
    N(node)->next = N(after)->next;
    N(node)->prev = N(after);
    if (N(after)->next != nullptr) N(after)->next->prev = N(node);
    N(after)->next = N(node);
    return list;
}

/*
 * qxListDdel --
 *     Unlinks node from a doubly linked list and clears both its pointers.
 * Results:
 *     The list's first node.
 */
void* qxListDdel(void* node, void* list) {
    qxListNode* n = N(node);
    if (n->prev != nullptr) {
        n->prev->next = n->next;
    } else if (node == list) {
        list = n->next;
    } else {
        return list;    // not in this list
    }
    if (n->next != nullptr) n->next->prev = n->prev;
    n->next = n->prev = nullptr;
    return list;
}

void* qxListPrev(void* node, void* list) {
    for (qxListNode* n = N(list); n != nullptr; n = n->next) {
        if (n->next == node) return n;
    }
    return nullptr;
}

void* qxListLast(void* list) {
    qxListNode* n = N(list);
    if (n == nullptr) return nullptr;
    while (n->next != nullptr) n = n->next;
    return n;
}

int qxListSize(void* list) {
    int count = 0;
    for (qxListNode* n = N(list); n != nullptr; n = n->next) count++;
    return count;
}

void qxListFree(void* list) {
    for (qxListNode* n = N(list); n != nullptr;) {
        qxListNode* next = n->next;
        qxMemFree(n);
        n = next;
    }
}

void qxListFreeGeneral(void* list, void (*fn)(void* node)) {
    for (qxListNode* n = N(list); n != nullptr;) {
        qxListNode* next = n->next;
        fn(n);
        n = next;
    }
}

/*
 * listMerge --
 *     Merges two sorted lists.  On equal nodes (compare 0 or more) the head
 *     of the second list is taken first.
 */
static qxListNode* listMerge(qxListNode* a, qxListNode* b, qxListCompare compare) {
    qxListNode head;
    qxListNode* tail = &head;
    while (a != nullptr && b != nullptr) {
        if (compare(a, b) >= 0) {
            tail->next = b;
            b = b->next;
        } else {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

/*
 * qxListSsort --
 *     Merge sort by compare (negative: a comes first).
 * Results:
 *     The sorted list's first node.
 */
void* qxListSsort(void* list, qxListCompare compare) {
    qxListNode* first = N(list);
    if (first == nullptr || first->next == nullptr) return list;
    // The slow pointer starts at the first node, the fast one at the third
    // and moves two nodes a step: the first half keeps the middle node.
    qxListNode* slow = first;
    for (qxListNode* fast = first->next->next; fast != nullptr;) {
        slow = slow->next;
        fast = fast->next;
        if (fast != nullptr) fast = fast->next;
    }
    qxListNode* second = slow->next;
    slow->next = nullptr;
    return listMerge(N(qxListSsort(first, compare)), N(qxListSsort(second, compare)), compare);
}

void* qxListDsort(void* list, qxListCompare compare) {
    list = qxListSsort(list, compare);
    qxListNode* prev = nullptr;
    for (qxListNode* n = N(list); n != nullptr; n = n->next) {
        n->prev = prev;
        prev = n;
    }
    return list;
}
