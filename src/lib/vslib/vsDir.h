// vsDir.h -- directory listings kept in a cache, and wildcard loops over
// them.
//
// A directory is read once into a listing sorted by name ("." and ".."
// left out), with each entry's kind (a link counts as what it names); an
// entry's modification time and size are examined when first asked for and
// kept.  The listing is read again when the directory's modification time
// changes.
// The cache is a purge routine of the allocator: it is dropped when memory
// runs short.

#pragma once

#include "vsPath.h"

// Called with the full path of each matching entry; 0 stops the loop.
typedef int (*vsLoopProc)(const char* path, qxWord arg);

// Called with each entry of vsDirForEachFile: the directory (absolute,
// ending in "/"), the entry's name, its modification time as local seconds
// (see vs_LocalSeconds), its size and kind (-1 when it could not be
// examined); 0 stops the walk.
typedef int (*vsDirEntryProc)(qxWord arg, const char* dir, const char* name, long time,
                              long size, int kind);

int vsLoop2(const char* spec, int kind, vsLoopProc fn, qxWord arg);
int vsLoop(const char* spec, int kind, vsLoopProc fn);
int vsDirForEachFile(const char* dir, const char* pattern, int kind, vsDirEntryProc fn, qxWord arg);
int vs_WDIRExists2(const char* path, int kind, char* dst);

// Frees every cached listing (the purge routine).
void vs_DirCachePurge();
// Number of times a directory has been read (for tests of the cache).
extern long vs_DirReadsV;
