// vipcStub.h -- the end points that have no working form here: Unix-domain
// sockets (type 2), files (type 5) and standard I/O (type 6).  Their
// operations make nothing, move nothing and answer 0 or null.

#pragma once

#include "qxlib.h"
#include "vipcChan.h"

vipcEndpnt* vipcUsockCreate(int mode, const char* path);
int vipcUsockRead(vipcChan* chan, char* buffer, int size, int flags);
int vipcUsockWrite(vipcChan* chan, const char* data, int length, int flags);
void vipcUsockAccept(qxWord listener);
void* vipcUsockAddrCreate(const char* path);
void* vipcUsockAddrCopy(void* addr);
void* vipcUsockAddrMalloc();
void vipcUsockAddrClose(void* addr);
void vipcUsockAddrDestroy(void* addr);
void vipcUsockAddrOutput(void* addr, vipcOutputProc output, qxWord data);
void vipcUsockAddrLog(int level, void* addr);

vipcEndpnt* vipcFileCreate(int mode, const char* path);
int vipcFileRead(vipcChan* chan, char* buffer, int size, int flags);
int vipcFileWrite(vipcChan* chan, const char* data, int length, int flags);
void* vipcFileAddrCreate(const char* path);
void* vipcFileAddrCopy(void* addr);
void* vipcFileAddrMalloc();
void vipcFileAddrClose(void* addr);
void vipcFileAddrDestroy(void* addr);
void vipcFileAddrOutput(void* addr, vipcOutputProc output, qxWord data);
void vipcFileAddrLog(int level, void* addr);

vipcEndpnt* vipcStdioCreate(int mode);
int vipcStdioRead(vipcChan* chan, char* buffer, int size, int flags);
int vipcStdioWrite(vipcChan* chan, const char* data, int length, int flags);
