// vipcStub.cc -- the end points that have no working form here: Unix-domain
// sockets (type 2), files (type 5) and standard I/O (type 6).  Their
// operations make nothing, move nothing and answer 0 or null.

#include "vipcStub.h"

#include "qxMem.h"

vipcEndpnt* vipcUsockCreate(int, const char*) { return nullptr; }
int vipcUsockRead(vipcChan*, char*, int, int) { return 0; }
int vipcUsockWrite(vipcChan*, const char*, int, int) { return 0; }
void vipcUsockAccept(qxWord) {}
void* vipcUsockAddrCreate(const char*) { return nullptr; }
void* vipcUsockAddrCopy(void*) { return nullptr; }
void* vipcUsockAddrMalloc() { return nullptr; }
void vipcUsockAddrClose(void*) {}
void vipcUsockAddrDestroy(void*) {}
void vipcUsockAddrOutput(void*, vipcOutputProc, qxWord) {}
void vipcUsockAddrLog(int, void*) {}

vipcEndpnt* vipcFileCreate(int, const char*) { return nullptr; }
int vipcFileRead(vipcChan*, char*, int, int) { return 0; }
int vipcFileWrite(vipcChan*, const char*, int, int) { return 0; }
void* vipcFileAddrCreate(const char*) { return nullptr; }
void* vipcFileAddrCopy(void*) { return nullptr; }
void* vipcFileAddrMalloc() { return nullptr; }
void vipcFileAddrClose(void*) {}
// A file end point read from the wire holds its path: free it.
void vipcFileAddrDestroy(void* addr) { qxMemFree(addr); }
void vipcFileAddrOutput(void*, vipcOutputProc, qxWord) {}
void vipcFileAddrLog(int, void*) {}

vipcEndpnt* vipcStdioCreate(int) { return nullptr; }
int vipcStdioRead(vipcChan*, char*, int, int) { return 0; }
int vipcStdioWrite(vipcChan*, const char*, int, int) { return 0; }
