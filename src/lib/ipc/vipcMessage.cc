// vipcMessage.cc -- the inter-tool message record: what is sent, what the
// dispatcher hands to handlers, what a call returns.

#include "vipcMessage.h"

#include "qxMem.h"

/*
 * ----------------------------------------------------------------------
 * Text lists
 * ----------------------------------------------------------------------
 */

/*
 * vipcStrArrayMalloc --
 *     A zeroed array of count text pointers ("Ipc String Array").
 */
char** vipcStrArrayMalloc(int count) {   // entries, the terminating null included
    if (count < 1) count = 1;
    return static_cast<char**>(qxMemCalloc(size_t(count), sizeof(char*), "Ipc String Array"));
}

/*
 * vipcStrArrayDestroy --
 *     Frees each text up to the terminating null, then the array.  Null is
 *     ignored.
 */
void vipcStrArrayDestroy(char** list) {
    if (list == nullptr) return;
    for (char** entry = list; *entry != nullptr; entry++) qxMemFree(*entry);
    qxMemFree(list);
}
