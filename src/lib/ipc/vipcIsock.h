// vipcIsock.h -- Internet-socket end points: the address record, host and
// port lookups, and the broadcast address of an interface.

#pragma once

#include "qxlib.h"
#include "vipcChan.h"
#include "vipcErr.h"

#include <cstdint>
#include <netinet/in.h>

// Kinds and states of an Internet address record.
enum { IsockSTREAM = 1, IsockDGRAM = 2 };
enum { IsockUNCONNECTED = 0, IsockCONNECTED = 1, IsockACCEPTING = 2 };

// The address of an end point of type 1.  Ports and Internet addresses are
// kept in network order.
typedef struct vipcIsockAddr {
    struct sockaddr_in local;   // family 2, port, address
    struct sockaddr_in peer;    // the same form
    int32_t length;             // 16
    int32_t kind;               // IsockSTREAM, IsockDGRAM
    int32_t state;              // IsockUNCONNECTED, IsockCONNECTED, IsockACCEPTING
} vipcIsockAddr;

// A call's write waits until the channel's output has drained.
enum { FlgCALL = 0x10 };

// vitcIsockOpen: a client offers its handshake and returns without waiting
// for the answer, which its input handler takes later (vipcIsockTakeAnswer):
// the bytes on the wire are the same, and a peer that is slow to answer
// holds nobody up.
enum { IsockANSWER_LATER = 0x1000000 };

// The context this process shows in a handshake on a new connection; the
// tool layer's start-up fills it.
extern vipcCntx* vitcCntxInt;

// Channels and end points.
// version: the protocol of the peer a client connects to (as the name
// server describes it): 501 runs the handshake in the earlier form.
vipcChan* vitcIsockOpen(const char* tid, const char* name, int cid, int mode, int localPort,
                        uint32_t localAddr, int peerPort, uint32_t peerAddr, int kind,
                        vipcHndlrProc fn, qxWord data, int flags, int version = 520);
vipcEndpnt* vipcIsockCreate(int mode, int localPort, uint32_t localAddr, int peerPort,
                            uint32_t peerAddr, int kind);
void vipcIsockAccept(qxWord listener);
void vipcIsockHandshakeInput(qxWord chan);
int vipcIsockHandshaking(vipcChan** chans, int max);
void vipcIsockDropHandshaking();
int vipcIsockRead(vipcChan* chan, char* buffer, int size, int flags);
int vipcIsockWrite(vipcChan* chan, const char* data, int length, int flags);
int vipcIsockHandshake(int role, vipcChan* chan);
int vipcIsockTakeAnswer(vipcChan* chan, const char* record, int length);
vipcCntx* vipcIsockHandshakeCntx(const char* record, int length);
void vipcIsockReadOnClient(vipcChan* chan);
void vipcIsockClose(vipcChan* chan);
void vipcIsockDestroy(vipcEndpnt* e);

// Address records.  Ports are given in host order, addresses in network
// order (as vipcIsockHnmToInet gives them).
vipcIsockAddr* vipcIsockAddrCreate(int localPort, uint32_t localAddr, int peerPort,
                                   uint32_t peerAddr, int kind);
vipcIsockAddr* vipcIsockAddrCopy(vipcIsockAddr* a);
void vipcIsockAddrDestroy(vipcIsockAddr* a);
vipcIsockAddr* vipcIsockAddrMalloc();
void vipcIsockAddrClose(vipcIsockAddr* a);
void vipcIsockAddrOutput(vipcIsockAddr* a, vipcOutputProc output, qxWord data);
void vipcIsockAddrLog(int level, vipcIsockAddr* a);

// Who may connect: this host, or the hosts VIPC_HOSTS lists.  A refused
// peer's dotted address goes to vipcIsockRefusedFn once (by default a line
// of the program's error log; the name server puts it in its own log).
int vipcIsockHostAllowed(uint32_t addr);
typedef void (*vipcIsockRefusedProc)(const char* peer);
extern vipcIsockRefusedProc vipcIsockRefusedFn;

// Lookups.
int vipcIsockPortNum(const char* service, const char* protocol, int dflt);
const uint32_t* vipcIsockHnmToInet(const char* host);
const char* vipcIsockInetToHnm(const void* addr);
const uint32_t* vipcIsockInetToBroad(const void* addr);
void vipcRestoreIisock();
