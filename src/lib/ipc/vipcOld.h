// vipcOld.h -- the records of the earlier protocol (version 501), which
// names messages and tools by integers and sends contexts without a name,
// and their translation to and from today's records.

#pragma once

#include "qxlib.h"

#include <cstdint>

struct vipcCntx;
struct vipcChan;
struct vipcDsptch;
struct vipcMsg;
struct vipcEndpnt;
struct vipcHndlr;

enum { vipcOldVERSION = 501 };

typedef struct vipcOldCntx {
    int32_t gid;
    int32_t uid;
    int32_t fid;
    int32_t tid;                // 0 any tool, -1 this process's own, else a tool row
    char hnm[256];
    int32_t pid;
    int32_t cid;
} vipcOldCntx;

typedef struct vipcOldChan {
    struct vipcOldChan* next;   // copied as they stand, never followed
    struct vipcOldChan* prev;
    vipcOldCntx* cntx;          // owned
    vipcEndpnt* endpnt;         // owned copy
    vipcHndlr* hndlr;           // owned copy
    int32_t refCount;
} vipcOldChan;

typedef struct vipcOldDsptch {
    struct vipcOldDsptch* next; // copied as they stand, never followed
    struct vipcOldDsptch* prev;
    int32_t mid;
    vipcOldCntx* own;           // owned
    vipcOldCntx* src;           // owned
    vipcHndlr* hndlr;           // owned copy
} vipcOldDsptch;

typedef struct vipcOldMsg {
    int32_t version;
    int32_t mid;
    vipcOldCntx* src;           // owned
    vipcOldCntx* match;         // owned
    int32_t length;
    int32_t dtype;
    qxWord data;                // a scalar or an owned record, by the data type
    int32_t seq;
} vipcOldMsg;

// Translation: each gives a new record the caller owns, or null for null.
vipcCntx* vitcTransOldToNewCntx(vipcOldCntx* c);
vipcOldCntx* vitcTransNewToOldCntx(vipcCntx* c);
vipcChan* vitcTransOldToNewChan(vipcOldChan* ch);
vipcOldChan* vitcTransNewToOldChan(vipcChan* ch);
vipcDsptch* vitcTransOldToNewDsptch(vipcOldDsptch* d);
vipcOldDsptch* vitcTransNewToOldDsptch(vipcDsptch* d);
vipcMsg* vitcTransOldToNewMsg(vipcOldMsg* m);
vipcOldMsg* vitcTransNewToOldMsg(vipcMsg* m);

// Freeing; null is ignored.
void vitcTransDestroyOldMsg(vipcOldMsg* m);
void vitcTransDestroyOldCntx(vipcOldCntx* c);
void vitcTransDestroyOldDsptch(vipcOldDsptch* d);
void vitcTransDestroyOldChan(vipcOldChan* ch);
