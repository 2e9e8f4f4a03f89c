// vsFile.h -- files and directories: existence and attributes, creating,
// deleting, renaming, copying and appending.
//
// Every routine returns a status code of vsPath.h and never throws.

#pragma once

#include "vsPath.h"

#include <cstdio>
#include <ctime>

/*
 * Existence and attributes.
 */

int vsInfo(const char* path, long* time, long* size, int* kind);
int vsInfoInternal(const char* path, long* time, long* size, int* kind);
int vsExists(const char* path, int kind);
int vsExists2(const char* path, int kind, char* dst);
int vsFexists(const char* path);
long vsFtime(const char* path);
long vsFGMtime(const char* path);

/*
 * Creating, deleting, renaming.
 */

int vsCreate(const char* path, int kind);
int vsDelete(const char* path, int kind);
int vsRename(const char* oldPath, const char* newPath);
int vsUnique(char* dir);

/*
 * Copying.
 */

int vsXfer(FILE* from, FILE* to);
int vsAppend(const char* src, const char* dst);
int vsCopy(const char* src, const char* dst);

// Ends the process with a core dump.
[[noreturn]] void vsCoreDump();

// A file time as local seconds since 1970: the local calendar date and
// time read as if it were Universal Time.
long vs_LocalSeconds(time_t t);

// The write routine of vsXfer (fwrite); tests replace it to make a copy
// fail half-way.
typedef size_t (*vs_WriteProc)(const void* data, size_t size, size_t count, FILE* stream);
extern vs_WriteProc vs_XferWriteV;
