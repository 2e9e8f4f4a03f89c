// vtxFuzz.h -- what the editor's fuzz targets share: error reports that
// go nowhere, and a fresh buffer of a given number of rows and undo room.

#pragma once

#include "vtxBuf.h"
#include "vtxLine.h"
#include "vtxUndo.h"

#include "qxErrReport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// No log and the report file /dev/null; later calls do nothing.
inline void vtxFuzzQuiet() {
    static bool quiet = (qxErrLogEnable(0), qxErrFileV = fopen("/dev/null", "w"), true);
    (void)quiet;
}

// A directory of this run for the target's files (made once, under
// TMPDIR), with the reports quiet.
inline std::string vtxFuzzDir(const char* prefix) {
    static std::string dir;
    if (dir.empty()) {
        std::string tmpl = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/" + prefix + "XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) abort();
        dir = tmpl;
        vtxFuzzQuiet();
    }
    return dir;
}

// A buffer without a file showing rows rows, its undo ring of undo
// entries.
inline vtx* vtxFuzzBuffer(int rows, int undo) {
    vtx* e = vtx_BufCreate(nullptr);
    e->rows = rows;
    vtx_UndoFree(e);
    vtx_UndoInit(e, undo);
    vtx_LineSetVisible(e);
    return e;
}
