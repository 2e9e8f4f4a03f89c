// vipcFifo.h -- named-pipe (FIFO) end points: their file names and address
// records.

#pragma once

#include "qxlib.h"
#include "vipcErr.h"

enum { vipcFifoPATH = 256 };   // bytes of a FIFO address, its NUL included

const char* vipcFifoFullPath(const char* name, int inTmp);

// Address records: 256-byte texts holding the FIFO's full file name.
char* vipcFifoAddrCreate(const char* path);
char* vipcFifoAddrCopy(const char* path);
void vipcFifoAddrDestroy(char* path);
char* vipcFifoAddrMalloc();
void vipcFifoAddrClose(const char* path);
void vipcFifoAddrOutput(const char* path, vipcOutputProc output, qxWord data);
void vipcFifoAddrLog(int level, const char* path);
