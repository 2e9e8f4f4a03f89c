// vipcDsptch.h -- dispatch entries: which handler a message id, a receiving
// context and a source pattern lead to.

#pragma once

#include "qxlib.h"
#include "vipcCntx.h"
#include "vipcEvent.h"

// A dispatch entry.
typedef struct vipcDsptch {
    struct vipcDsptch* next;    // links of the dispatch list
    struct vipcDsptch* prev;
    char* mid;                  // the message id it handles (managed text, owned)
    vipcCntx* own;              // the receiving side (not owned)
    vipcCntx* src;              // the source pattern (not owned), null for any
    vipcHndlr* hndlr;           // what is called (not owned)
} vipcDsptch;

vipcDsptch* vipcDsptchCreate(const char* mid, vipcCntx* own, vipcCntx* src, vipcHndlr* hndlr);
vipcDsptch* vipcDsptchCopy(vipcDsptch* d);
void vipcDsptchDestroy(vipcDsptch* d);
vipcDsptch* vipcDsptchMalloc();
void vipcDsptchOutput(vipcDsptch* d, vipcOutputProc output, qxWord data);
void vipcDsptchLog(int level, vipcDsptch* d);
