// vipcExec.cc -- the exec record: a request to run a program elsewhere,
// carried as message data of type 16.

#include "vipcExec.h"

#include "vipcMessage.h"

#include "qxMem.h"

#include <cstring>

vipcExec* vipcExecMalloc() {
    return static_cast<vipcExec*>(qxMemCalloc(1, sizeof(vipcExec), "Ipc Exec"));
}

static char* textCopy(const char* text) {
    if (text == nullptr) return nullptr;
    size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(qxMemMalloc(n, "Ipc Exec"));
    memcpy(copy, text, n);
    return copy;
}

static char** listCopy(char* const* list) {
    if (list == nullptr) return nullptr;
    int count = 0;
    while (list[count] != nullptr) count++;
    char** copy = vipcStrArrayMalloc(count + 1);
    for (int i = 0; i < count; i++) copy[i] = textCopy(list[i]);
    return copy;
}

/*
 * vipcExecCopy --
 *     A deep copy: new texts, new lists of new texts.  Null gives null.
 */
vipcExec* vipcExecCopy(vipcExec* e) {
    if (e == nullptr) return nullptr;
    vipcExec* copy = vipcExecMalloc();
    copy->host = textCopy(e->host);
    copy->dir = textCopy(e->dir);
    copy->path = textCopy(e->path);
    copy->argv = listCopy(e->argv);
    copy->envp = listCopy(e->envp);
    copy->flags = e->flags;
    return copy;
}

/*
 * vipcExecDestroy --
 *     Frees the texts, the lists with their texts, and the record.  Null is
 *     ignored.
 */
void vipcExecDestroy(vipcExec* e) {
    if (e == nullptr) return;
    qxMemFree(e->host);
    qxMemFree(e->dir);
    qxMemFree(e->path);
    vipcStrArrayDestroy(e->argv);
    vipcStrArrayDestroy(e->envp);
    qxMemFree(e);
}
