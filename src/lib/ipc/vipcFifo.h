// vipcFifo.h -- named-pipe (FIFO) end points: their file names and address
// records.

#pragma once

#include "qxlib.h"
#include "vipcChan.h"
#include "vipcErr.h"

enum { vipcFifoPATH = 256 };   // bytes of a FIFO address, its NUL included

const char* vipcFifoFullPath(const char* name, int inTmp);

// Channels and end points: mode 0 reads the FIFO, mode 1 writes it.
vipcChan* vipcFifoOpen(const char* tid, const char* name, int cid, int mode, const char* path,
                       vipcHndlrProc fn, qxWord data, int flags);
vipcEndpnt* vipcFifoCreate(int mode, const char* path);
int vipcFifoRead(vipcChan* chan, char* buffer, int size, int flags);
int vipcFifoWrite(vipcChan* chan, const char* data, int length, int flags);
void vipcFifoClose(vipcChan* chan);

// Address records: 256-byte texts holding the FIFO's full file name.
char* vipcFifoAddrCreate(const char* path);
char* vipcFifoAddrCopy(const char* path);
void vipcFifoAddrDestroy(char* path);
char* vipcFifoAddrMalloc();
void vipcFifoAddrClose(const char* path);
void vipcFifoAddrOutput(const char* path, vipcOutputProc output, qxWord data);
void vipcFifoAddrLog(int level, const char* path);
