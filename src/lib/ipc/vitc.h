// vitc.h -- the tool layer: start-up and the name server, dispatch of
// incoming messages, sending, calls and replies, and tool aliases.
//
// A process becomes a tool on its first send, call or source context: it
// connects to the name server "vnsd" (starting it when none answers), opens
// a datagram reply channel and its own message channel, registers them and
// its dispatch entries, and from then on its message channel's input
// handler (vipcDispatcher) calls every matching dispatch entry.

#pragma once

#include "qxMem.h"
#include "qxlib.h"
#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcDsptch.h"
#include "vipcIsock.h"
#include "vipcMessage.h"

#include <cstdint>

// Send flags (the channel and process flags share the bit set: FlgCALL
// 0x10 in vipcIsock.h, FlgCHAN_ARG and FlgRECORD in vipcChan.h, the
// process flags in vipcSubp.h).
enum {
    FlgNULL = 0,
    FlgVNSD = 0x1,          // for the name server itself; the source becomes the reply context
    FlgMULTI = 0x2,         // wrapped and passed on by the name server to every matching tool
    FlgDIRECT = 0x4,        // on a channel to the destination tool
    FlgBROADCAST = 0x8,     // on the broadcast channel (name server only)
    FlgMANY = 0x20,         // a call collects further replies
    FlgSINGLE = 0x4000,     // a call returns the first reply only
    FlgINC_SEQ_NUM = 0x20000, // name server: advance the sequence number
    FlgREMOTE = 0x40000,    // the name server of the peer's host
    FlgFLUSH = 0x80000      // raw strings: write out what is buffered
};

// The dispatch handler: (message id, source, match, data length, data type,
// data, private data); the arguments are borrowed for the call.
typedef void (*vitcHandlerProc)(const char* mid, vipcCntx* src, vipcCntx* match, int length,
                                int dtype, qxWord data, qxWord priv);

// Globals of the tool layer.
extern int vipcVnsdProcess;
extern int vipcVnsdIdle;
extern vipcCntx* vipcCntxFid;
extern vipcCntx* vipcCntxVnsd;
extern vipcCntx* vipcCntxReply;
extern vipcChan* vipcVnsdChanV;
extern vipcChan* vipcReplyChanV;
extern vipcChan* vipcMsgChanV;
extern vipcChan* vipcBrdChanV;
extern vipcDsptch* vipcDsptchLst;
extern int vipcMsgSeqNumV;
extern int vnsdMsgSeqNumV;
extern int vipcTimeOutReplyAddtnlV;
extern int vipcTimeOutVnsdExecV;

// Start-up and shut-down.
vipcCntx* vitcInit();
vipcCntx* vitcSrcCntxCreate(const char* tid, const char* name);
int vitcSrcCntxDestroy(vipcCntx* c);
int vitcToolStartNotify(vipcCntx* c);
int vipcEndInit();
void vipcCallOnShutdown(void (*fn)(qxWord), qxWord data);
void vipcShutdown(vipcCntx* unused);
void vipcCleanup();
void vipcBlockEvents();
void vipcContinueEvents();
void vitcReadTimeOuts();
void vipcRestoreIpc();

// Standard handlers.
void vitcConnClosed(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord);
void vitcToolStop(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord);
void vitcShutdownHandler(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord);
void vitcPing(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord);
void vitcSrcCntxCreateHandler(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord);
void vitcSrcCntxDestroyHandler(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord);

// Dispatch.
void vipcDsptchAdd(vipcDsptch* d, vipcDsptch** list);
void vipcDsptchDel(vipcDsptch* d, vipcDsptch** list);
vipcDsptch* vipcDsptchFind(const char* mid, vipcCntx* own, vipcCntx* src, vitcHandlerProc fn,
                           vipcDsptch* list);
int vitcRegister(const char* mid, vipcCntx* own, vipcCntx* src, vitcHandlerProc fn, qxWord data);
int vitcRegisterInternal(const char* mid, vipcCntx* own, vipcCntx* src, vitcHandlerProc fn,
                         qxWord data);
int vitcUnregister(const char* mid, vipcCntx* own, vipcCntx* src);
void vipcDispatcher(qxWord chan);
vipcMsg* vipcReceive(vipcChan* chan);
// As vipcReceive, but a record not yet complete on a stream sets *more
// and adds no error.
vipcMsg* vitcDsptch_Receive(vipcChan* chan, int* more);
// Handles one received message (vipcDispatcher's work once it has read it).
void vitcDsptch_Take(vipcMsg* m);
void vitcDispatch(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                  qxWord data);
void vipcDropHandler(qxWord chan);
void vipcDsptchFreeAll();

// Sending and calls.
int vitcSend(const char* mid, vipcCntx* src, vipcCntx* dest, int length, int dtype, qxWord data,
             int flags);
vipcMsg* vitcCall(const char* mid, vipcCntx* src, vipcCntx* dest, int length, int dtype,
                  qxWord data, vitcHandlerProc fn, qxWord fnData, int flags);
void vitcIntraProcessWrite(const char* bytes, int count);
void vitcIntraProcessRead(qxWord fd);
void vitcIntraProcessFree();

// Aliases.
typedef struct vitcAliasMatch {
    int degree;                 // -1: no match
    const char* tid;            // borrowed
    const char* name;
} vitcAliasMatch;
int vitcAliasAdd(vipcCntx* base, const char* tid, const char* name);
int vitcAliasDel(vipcCntx* base, const char* tid, const char* name);
vitcAliasMatch* vitcAliasCntxMatch(vipcCntx* base, vipcCntx* target);
int vitcAliasMatchGetDegree(vitcAliasMatch* m);
const char* vitcAliasMatchGetTool(vitcAliasMatch* m);
const char* vitcAliasMatchGetName(vitcAliasMatch* m);
void vitcAliasMatchDestroy(vitcAliasMatch* m);
int vitcAliasSend(vipcCntx* base, vipcCntx* dest);
void vitcAliasTraverse(vipcCntx* base, void (*fn)(vipcCntx* c, qxWord data), qxWord data);
void vitcAliasClean(vipcCntx* base);
void vitcAliasTableDestroy();

// Raw strings: plain text records on a channel of id 11 (CidRAW_STR)
// between a sending tool and a receiving one, without the message format.
// vitcRawStringInit with mode 0 opens the receiving (server) channel, whose
// records reach fn as terminated texts; with another mode it opens the
// sending (client) channel to the tool's receiving one, mode 1 setting the
// buffer size (1024 to 4096, rounded up to a multiple of 4).
// vipcRawStringSend buffers text and writes whole lines as one record when
// the buffer is full (a full buffer without a newline as it stands), and
// all that is buffered with FlgFLUSH.
typedef void (*vitcRawStringProc)(const char* text);
vipcChan* vitcRawStringInit(const char* tid, int size, vitcRawStringProc fn, int mode);
vipcChan* vipcRawStringInit(int tid, int size, vitcRawStringProc fn, int mode);
int vipcRawStringSend(vipcChan* chan, const char* text, int flags);
void vipcRawStringDispatch(qxWord chan);
// Frees the raw-string state (vipcCleanup); the callback becomes a no-op.
void vitcRawStringCleanup();

// The name-server half of channels.
extern vipcChan* (*vipcChanGetServerP)(vipcCntx* c, int flags);
vipcChan* vipcChanFind(vipcCntx* c, vipcChan* list);
vipcChan* vipcChanOpen(vipcCntx* c, int type, int mode, vipcHndlrProc fn, qxWord data,
                       int flags);
vipcChan* vipcChanGetServer(vipcCntx* c, int flags);
vipcChan* vipcChanRemoteVnsd(const char* host, int close);
// Sends "Channel Unregistration" for a registered server channel (see vipcChanClose).
void vitcChanUnregister(vipcChan* chan);

// The older entry points: integer message and tool ids (vipcName.h), else
// as the named operations.  An older handler receives the integer id.
typedef void (*vipcOldHandlerProc)(int mid, vipcCntx* src, vipcCntx* match, int length,
                                   int dtype, qxWord data, qxWord priv);
vipcCntx* vipcInit(int tid);
int vipcSend(int mid, vipcCntx* src, vipcCntx* dest, int length, int dtype, qxWord data,
             int flags);
vipcMsg* vipcCall(int mid, vipcCntx* src, vipcCntx* dest, int length, int dtype, qxWord data,
                  vipcOldHandlerProc fn, qxWord fnData, int flags);
int vipcRegister(int mid, vipcCntx* own, vipcCntx* src, vipcOldHandlerProc fn, qxWord data);
int vipcUnregister(int mid, vipcCntx* own, vipcCntx* src);
void vipcDispatch(int mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data);
vipcCntx* vipcCntxCreate(int gid, int uid, int fid, int tid, const char* host, int pid, int cid);
int vipcCntxGetTid(vipcCntx* c);
int vipcCntxSetTid(vipcCntx* c, int tid);
int vipcMsgGetMid(vipcMsg* m);
vipcChan* vipcIsockOpen(int tid, int cid, int mode, int localPort, uint32_t localAddr,
                        int peerPort, uint32_t peerAddr, int kind, vipcHndlrProc fn, qxWord data,
                        int flags);
void vipcMsgLog2(int level, int mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                 qxWord data);
void vipcMsgOutput2(int mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data,
                    vipcOutputProc output, qxWord outData);
// The private data of an entry registered through vipcRegister with the
// handler fn, or 0 when the entry wraps another.
qxWord vipcOldHandlerData(vipcDsptch* d, vipcOldHandlerProc fn);
