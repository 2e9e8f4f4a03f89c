// vscmLibFile.h -- native objects of the foundation library for scripts:
// open text files, compiled regular expressions, file attributes, and the
// start-up of these bindings and of the symbol tables (vscmLibSym.h).
//
// A file handle keeps its path and mode after it is closed; reading,
// writing or closing it again then fails with a numbered message instead
// of touching a stream that is gone.  A regular expression keeps the
// subject of its last match alive (the collector's hook of qxRegexpVT
// reaches it), so that the positions of the match stay valid until the
// next match.

#pragma once

#include "vscmCell.h"

#include "qxRegexp.h"
#include "qxType.h"

#include <cstdio>

// A file handle (qxFileVT).
typedef struct vscmFile {
    FILE* stream;               // null once closed
    char* path;                 // managed copy
    char* mode;                 // managed copy
    int binary;                 // the mode holds "b"
    int refCount;
} vscmFile;

// A regular expression (qxRegexpVT).
typedef struct vscmRegexp {
    vscmSexp subject;           // string of the last match, or nil
    char* pattern;              // managed copy
    qxRegexp* program;
    qxRegexpMatch match;        // positions in the subject
    int refCount;
} vscmRegexp;

extern qxTypespec qxFileTS, qxRegexpTS, qxRegexpSubexpTS, vsAttrTS;
#define qxFileVT (&qxFileTS)
#define qxRegexpVT (&qxRegexpTS)
#define qxRegexpSubexpVT (&qxRegexpSubexpTS)
// File kinds of the path library: 2 directory, 3 file, 4 either.
#define vsAttrVT (&vsAttrTS)

// The stream of a handle (null once closed).
FILE* vscmFilePtr(vscmFile* handle);

// Start-up: the types, the file functions (global), re_compile, re_exec
// and re_getmatch (in the package), the package "qxSym", "EOF" and the
// table overloads of "[" and "]".  Needs vscmTypeInit and vscmOverloadInit.
void vscmLibInit(vscmSexp package);
