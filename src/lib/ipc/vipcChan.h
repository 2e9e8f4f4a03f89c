// vipcChan.h -- channels and end points: one open connection of this
// process to another tool, with the peer's context, the end point that
// moves the bytes, an optional input handler and the contexts bound to it.
//
// Each end-point type supplies its own read, write and close; this module
// dispatches on the type.  Pseudo terminals (types 4 and 7) are in
// vipcPseudo.h.

#pragma once

#include "qxDlist.h"
#include "qxlib.h"
#include "vipcCntx.h"
#include "vipcEvent.h"

#include <cstdint>
#include <cstdio>

// End-point types (vipcEndpntStrV) and modes (vipcModeStrV).
enum {
    EndpntISOCK = 1, EndpntUSOCK = 2, EndpntFIFO = 3, EndpntPSEUDO = 4, EndpntFILE = 5,
    EndpntSTDIO = 6, EndpntSUBP = 7
};
enum { ModeSERVER = 0, ModeCLIENT = 1 };

// Flags of reads, writes and opens that this module reads.
enum { FlgCHAN_ARG = 64, FlgRECORD = 0x10000 };

// An end point.
typedef struct vipcEndpnt {
    int32_t type;               // EndpntISOCK .. EndpntSUBP
    int32_t mode;               // ModeSERVER, ModeCLIENT
    int32_t fd;                 // never negative
    FILE* stream;               // or null
    void* addr;                 // owned; its kind follows the type
} vipcEndpnt;

// A channel.
typedef struct vipcChan {
    struct vipcChan* next;      // links of vipcChanLst or vipcChanServerLst
    struct vipcChan* prev;
    int32_t version;            // 520, or 501 for a peer of the earlier protocol
    vipcCntx* cntx;             // the peer (owned)
    vipcEndpnt* endpnt;         // owned
    vipcHndlr* hndlr;           // owned, may be null; its input id is the watch
    int32_t refCount;
    qxDlistList* matchLst;      // contexts (not owned) bound to this channel
    struct vipcFrameIn* in;     // the record being gathered on a stream, or null
} vipcChan;

extern vipcChan* vipcChanLst;
extern vipcChan* vipcChanServerLst;

// Records.
vipcChan* vipcChanCreate(vipcCntx* cntx, vipcEndpnt* endpnt, vipcHndlr* hndlr);
void vipcChanDestroy(vipcChan* chan);
vipcChan* vipcChanCopy(vipcChan* chan);
vipcChan* vipcChanHardCopy(vipcChan* chan);
vipcChan* vipcChanMalloc();
void vipcChanAddToMatchLst(vipcChan* chan, vipcCntx* cntx);
void vipcChanDelFromMatchLst(vipcChan* chan, vipcCntx* cntx);
void vipcChanDestroyMatchLst(vipcChan* chan);

// List of channels.
void vipcChanLink(vipcChan** list, vipcChan* chan);     // at the head
void vipcChanUnlink(vipcChan** list, vipcChan* chan);

// Accessors.
vipcCntx* vipcChanGetCntx(vipcChan* chan);
vipcEndpnt* vipcChanGetEndpnt(vipcChan* chan);
int vipcChanGetEndpntFd(vipcChan* chan);
qxWord vipcChanGetInputId(vipcChan* chan);

// Reading, writing and closing by end-point type.
int vipcChanRead(vipcChan* chan, char* buffer, int size, int flags);
int vipcChanWrite(vipcChan* chan, const char* data, int length, int flags);
void vipcChanClose(vipcChan* chan);
void vipcRealChanClose(vipcChan* chan);
void vipcChan_Release(vipcChan* chan);   // what every type's close ends with
int vipcChanWait(vipcChan* chan, int cond, int seconds);
vipcEndpnt* vipcChanEndpnt(int type, int mode, vipcChan* chan);

// End points.
vipcEndpnt* vipcEndpntCreate(int type, int mode, int fd, FILE* stream, void* addr);
vipcEndpnt* vipcEndpntCopy(vipcEndpnt* e);
void vipcEndpntClose(vipcEndpnt* e);
void vipcEndpntDestroy(vipcEndpnt* e);
vipcEndpnt* vipcEndpntMalloc();

// Dumps.
void vipcChanOutput(vipcChan* chan, vipcOutputProc output, qxWord data);
void vipcChanLog(int level, vipcChan* chan);
void vipcEndpntOutput(vipcEndpnt* e, vipcOutputProc output, qxWord data);
void vipcEndpntLog(int level, vipcEndpnt* e);

void vipcRestoreIchan();
