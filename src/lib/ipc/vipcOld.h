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

// The send and receive paths, whose one form lives only for the other's
// sake: the top-level data of raw data, texts and text lists is lent or
// handed over instead of copied.  vipcOldMsgLend gives an old message that
// borrows the message's data (freed with vipcOldMsgGiveBack, while the
// message lives); vipcOldMsgTakeOver translates an old message, moves such
// data into the new one and frees the old form.
vipcOldMsg* vipcOldMsgLend(vipcMsg* m);
void vipcOldMsgGiveBack(vipcOldMsg* o);
vipcMsg* vipcOldMsgTakeOver(vipcOldMsg* o);

// Freeing; null is ignored.
void vitcTransDestroyOldMsg(vipcOldMsg* m);
void vitcTransDestroyOldCntx(vipcOldCntx* c);
void vitcTransDestroyOldDsptch(vipcOldDsptch* d);
void vitcTransDestroyOldChan(vipcOldChan* ch);

// The earlier protocol's wire form, with the calling convention of today's
// writers and readers (vipcWire.h): writers take (record or null, buffer or
// null, position or null) and return the buffer; readers take (buffer,
// position or null, length) and return a new old record, or null with
// error 1169.  A message of a version outside 501..520 is null without an
// error of its own; nested in a message it leaves that message's data empty.
char* vipcOldXchangeMsg(vipcOldMsg* m, char* buffer, uint32_t* position);
char* vipcOldXchangeCntx(vipcOldCntx* c, char* buffer, uint32_t* position);
char* vipcOldXchangeChan(vipcOldChan* ch, char* buffer, uint32_t* position);
char* vipcOldXchangeDsptch(vipcOldDsptch* d, char* buffer, uint32_t* position);
// What the message writer writes, in bytes.
uint32_t vipcOldXchangeMsgLen(vipcOldMsg* m);

vipcOldMsg* vipcOldXtractMsg(const char* buffer, uint32_t* position, uint32_t length);
vipcOldCntx* vipcOldXtractCntx(const char* buffer, uint32_t* position, uint32_t length);
vipcOldChan* vipcOldXtractChan(const char* buffer, uint32_t* position, uint32_t length);
vipcOldDsptch* vipcOldXtractDsptch(const char* buffer, uint32_t* position, uint32_t length);
