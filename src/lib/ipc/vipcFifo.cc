// vipcFifo.cc -- named-pipe (FIFO) end points: their file names and address
// records.

#include "vipcFifo.h"

#include "qxMem.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

/*
 * ----------------------------------------------------------------------
 * File names
 * ----------------------------------------------------------------------
 */

/*
 * vipcFifoFullPath --
 *     The full file name of a FIFO: "/tmp/fifo<pid>" for an empty name, a
 *     directory name or ".." without a slash; an absolute name as it is;
 *     "./rest" and "../rest" below the current directory or its parent;
 *     any other name in "/tmp" (inTmp 1) or the current directory.
 * Results:
 *     The name in a buffer valid until the next call; a name too long for
 *     it is cut.
 */
const char* vipcFifoFullPath(const char* name,   // as given; null is empty
                             int inTmp)          // 1: plain names go to /tmp
{
    static char path[2 * PATH_MAX];
    if (name == nullptr) name = "";
    size_t n = strlen(name);
    bool dflt = n == 0 || name[n - 1] == '/' || strcmp(name, ".") == 0 ||
                (strncmp(name, "..", 2) == 0 && name[2] != '/');
    bool dotted = strncmp(name, "./", 2) == 0 || strncmp(name, "../", 3) == 0;
    char cwd[PATH_MAX];
    if (!dflt && name[0] != '/' && (dotted || inTmp != 1) && getcwd(cwd, sizeof cwd) == nullptr) {
        dflt = true;
    }
    if (dflt) {
        snprintf(path, sizeof path, "/tmp/fifo%d", int(getpid()));
    } else if (name[0] == '/') {
        snprintf(path, sizeof path, "%s", name);
    } else if (strncmp(name, "../", 3) == 0) {
        *strrchr(cwd, '/') = '\0';   // "/a/b" -> "/a"; "/a" and "/" -> ""
        snprintf(path, sizeof path, "%s/%s", cwd, name + 3);
    } else if (dotted || inTmp != 1) {
        snprintf(path, sizeof path, "%s/%s", strcmp(cwd, "/") == 0 ? "" : cwd,
                 dotted ? name + 2 : name);
    } else {
        snprintf(path, sizeof path, "/tmp/%s", name);
    }
    return path;
}

/*
 * ----------------------------------------------------------------------
 * Address records
 * ----------------------------------------------------------------------
 */

char* vipcFifoAddrMalloc() {
    return static_cast<char*>(qxMemCalloc(1, vipcFifoPATH, "Ipc Fifo Address"));
}

/*
 * vipcFifoAddrCreate --
 *     A new address holding path.
 * Results:
 *     The address, or null for a missing path or one of 256 characters or
 *     more.
 */
char* vipcFifoAddrCreate(const char* path) {
    if (path == nullptr || strlen(path) >= vipcFifoPATH) return nullptr;
    char* addr = vipcFifoAddrMalloc();
    strcpy(addr, path);
    return addr;
}

char* vipcFifoAddrCopy(const char* path) {
    return vipcFifoAddrCreate(path);
}

void vipcFifoAddrDestroy(char* path) {
    qxMemFree(path);
}

// Releases the address's outside resource: the FIFO's file.
void vipcFifoAddrClose(const char* path) {
    if (path != nullptr && path[0] != '\0') unlink(path);
}

void vipcFifoAddrOutput(const char* path, vipcOutputProc output, qxWord data) {
    if (path == nullptr) {
        output(data, "Ipc Fifo Address: NULL\n");
        return;
    }
    char line[vipcFifoPATH + 40];
    snprintf(line, sizeof line, "Ipc Fifo Address:           %s\n", path);
    output(data, line);
}

void vipcFifoAddrLog(int level, const char* path) {
    if (level > vipcLogLevelV) return;
    vipcFifoAddrOutput(path, vipcLogOutput, level);
}
