// vsPath.h -- path names: splitting and joining, absolute and relative
// paths, the current directory, and file-name checks.
//
// The file and path library never throws: every routine returns one of the
// status codes below and the caller decides.  Paths live in caller-owned
// buffers of VS_PATH_SIZE characters; a routine writes an output buffer
// only on success (unless its comment says otherwise) and never writes
// more than VS_PATH_SIZE bytes, terminator included.

#pragma once

#include "qxlib.h"

#include <string>
#include <string_view>

// Status codes.
enum {
    vsOk = 0,          // success
    vsNoCwd = 1,       // the current directory could not be read; a join failed while searching
    vsBadPath = 2,     // a path of 256 characters or more, a bad argument, another failure
    vsWriteFail = 3,   // a write or allocation failure while copying
    vsNotFound = 4,    // not found, or cannot be opened
    vsCantCreate = 5,  // a file could not be created
    vsDenied = 7       // access denied, a read-only target, an invalid name, a name cut short
};

// File kinds.
enum {
    vsKindDir = 2,     // a directory
    vsKindFile = 3,    // anything that is not a directory
    vsKindAny = 4      // either
};

// Size of every path buffer; every path is shorter.
#define VS_PATH_SIZE 256

// The framework's compatible-file-names switch: when set, file names are
// held to 8 characters and extensions to 3 (see vsValidFile).
extern int vcZbFnamesCompatibleV;

/*
 * Splitting and joining.
 */

int vsParse(const char* path, char* node, char* dir, char* name, char* ext);
int vsParse2(const char* path, char* node, char* dir, char* nameExt);
int vsMerge(char* dst, const char* node, const char* dir, const char* name, const char* ext);
int vsDnpath(char* path, const char* component);
int vsUppath(char* path, char* last);
int vsConvPath(const char* src, char* dst);

/*
 * Absolute and relative paths, the current directory.
 */

int vsAbsPath(char* path);
int vsAbsPath2(const char* src, char* dst);
int vsAbsSysPath2(const char* src, char* dst);
int vsRelPath(char* path);
int vsRelPath2(const char* src, char* dst);
int vsGetdef(char* dst);
int vsSetdef(const char* path);

/*
 * File-name checks and repairs.
 */

int vsValidFile(const char* name);
int vsValidExt(const char* ext);
int vsValidSpec(const char* path);
int vsMakeValidFile(char* name);
int vsMakeValidExt(char* ext);
int vsMakeValidSpec(char* path);

/*
 * For the other modules of the library: the same operations on
 * std::string, with no length limit on the intermediate results.
 */

// The parts of a path: everything up to the last "/", then the rest split
// at its last ".".  The views point into path.
typedef struct vs_Parts {
    std::string_view dir;
    std::string_view name;
    std::string_view ext;
    std::string_view nameExt;   // the rest after dir, as written
} vs_Parts;

void vs_Split(std::string_view path, vs_Parts* parts);
// Joins trimmed parts as vsMerge does (no limit).
void vs_Join(std::string& out, std::string_view dir, std::string_view name, std::string_view ext);
// Appends a directory component as vsDnpath does (no limit).
void vs_AddDir(std::string& path, std::string_view component);
// Length of a caller's path, or -1 for null or 256 characters and more.
int vs_PathLen(const char* path);
// Copies s into a caller's buffer: vsOk, or vsBadPath when it does not fit.
int vs_CopyOut(char* dst, std::string_view s);
// The absolute form of src; fromSystem asks the system for the current
// directory.  vsOk, vsBadPath, or vsNotFound.
int vs_AbsPath(std::string_view src, std::string& out, bool fromSystem);
// The current directory, ending in "/": vsOk or vsNoCwd.
int vs_Getdef(std::string& out, bool fromSystem);
// Forgets the cached current directory (after a change the library did not make).
void vs_ForgetCwd();
