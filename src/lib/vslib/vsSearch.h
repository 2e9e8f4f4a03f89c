// vsSearch.h -- the directory search path: finding configuration, message
// and script files along "WDIR", the origin and the program's directory.
//
// The search path is read from the environment variable "WDIR" (elements
// separated by blanks, tabs and ":") on first use.  When a compatible
// version is set (initially qxCompatibleVersionV, "52"), each element is
// preceded by its sub-directory of that name, so files of this version
// are found before older ones.

#pragma once

#include "vsPath.h"

// The library's compatible version: the name of the versioned
// sub-directories searched first.
extern const char qxCompatibleVersionV[];

// Called with a directory; 0 stops the loop.
typedef int (*vsWdirProc)(const char* dir);
typedef int (*vsWdirProc2)(qxWord arg, const char* dir);

/*
 * Searching.
 */

int vsSrchdirs(const char* name, int kind, char* dst);
int vsGetini(const char* name, char* dst);
int vsSrchwdirs(const char* name, int kind, char* dst);
int vsSrchExeDir(const char* subdir, const char* name, const char* ext, int kind, char* dst);

/*
 * The search path itself.
 */

int vsLoopwdirs(vsWdirProc fn);
int vsLoopWdirs2(vsWdirProc2 fn, qxWord arg);
int vsWdirLoopSrchdirs2(vsWdirProc2 fn, qxWord arg);
void vsResetWdirCache();
int vsWdirSetCompatibleVersion(const char* version);
const char* vsWdirCompatibleVersion();
int vsWdirCompatibleVersionChosen();

/*
 * Stepping through the entries of the search path's directories.
 */

const char* vsStepWdirs(int control, int kind);
char* vsStepWdirsAlloc(int control, int kind);
const char* vsStepWdirsForName(const char* pattern, int control, int kind);
char* vsStepWdirsForNameAlloc(const char* pattern, int control, int kind);

/*
 * The origin directory and the program's directory.
 */

int vsSetorigin(const char* path);
const char* vsGetorigin();
int vsSetexedir(const char* argv0);
const char* vsExeDir();
int vsFindExeInPath(const char* name, char* dst);
