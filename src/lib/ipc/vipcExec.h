// vipcExec.h -- the exec record: a request to run a program elsewhere,
// carried as message data of type 16.

#pragma once

#include "qxlib.h"

#include <cstdint>

// An exec record.  Its texts and list entries are plain blocks (qxMemFree).
typedef struct vipcExec {
    char* host;                 // the host to run on
    char* dir;                  // the working directory
    char* path;                 // the program
    char** argv;                // its arguments, null-terminated
    char** envp;                // its environment, null-terminated
    int32_t flags;              // exec flags
} vipcExec;

vipcExec* vipcExecMalloc();
vipcExec* vipcExecCopy(vipcExec* e);
void vipcExecDestroy(vipcExec* e);
