// vipcIsock.h -- Internet-socket end points: the address record, host and
// port lookups, and the broadcast address of an interface.

#pragma once

#include "qxlib.h"
#include "vipcChan.h"
#include "vipcErr.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>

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
// peer is reported through vipcIsockRefusedFn with its dotted address, the
// count of its connections refused since its last report and the time of
// that report (seconds, 0 at its first refusal): at its first refusal, then
// at most once a minute while it goes on trying (by default a line of the
// program's error log; the name server puts it in its own log).  A repeat
// report says that it is one and since when, so that a host that keeps
// coming back is told from a new one.
int vipcIsockHostAllowed(uint32_t addr);
int vipcIsockIsLocal(uint32_t addr);
typedef void (*vipcIsockRefusedProc)(const char* peer, long count, long last);
extern vipcIsockRefusedProc vipcIsockRefusedFn;
// The error the default reporter logs: 1340 for a first report, 1343 for a
// repeat with one refusal, 1342 for more (owned by the caller).
qxErr* vipcIsockRefusedErr(const char* peer, long count, long last);
// A time of the reports, "YYYY-MM-DD HH:MM:SS" in local time.
std::string vipcIsockClockText(long seconds);
// Notes one refusal of the host at the time now (seconds), reporting it
// when due; reports the counts whose minute has passed by now.
void vipcIsockRefused(uint32_t addr, long now);
void vipcIsockRefusedFlush(long now);
enum { IsockREFUSED_SECS = 60, IsockREFUSED_HOSTS = 256 };

// Failures of the accepting function, which no caller collects (1105 when
// descriptors have run out, once per episode), also go to vipcIsockReportFn:
// by default the program's error log, once a descriptor is free to open it
// with; the name server puts them in its own.  It gives 0 when the report
// must wait, and is then called again as the listener is tried again.
typedef int (*vipcIsockReportProc)(qxErr* error);
extern vipcIsockReportProc vipcIsockReportFn;
// A listener whose accept failed for want of descriptors is not watched
// for a short pause; a channel that gives its descriptor back ends every
// pause at once (vipcIsockFdFreed), and one that is closed is forgotten.
int vipcIsockAcceptPaused(vipcChan* listener);
void vipcIsockFdFreed();
void vipcIsockAcceptForget(vipcChan* chan);

// The most bytes that may wait unsent for one stream channel: VIPC_QUEUE_MAX
// (a positive number within the range of a long), else IsockQUEUE_MAX.  A
// write that would pass it drops what waits and fails with 1341 and 1204,
// as if the peer had gone; the caller closes the channel.  A write with
// FlgCALL waits for the output to drain instead.
enum { IsockQUEUE_MAX = 4 * 1024 * 1024 };
long vipcIsockQueueMax();

// Lookups.
int vipcIsockPortNum(const char* service, const char* protocol, int dflt);
const uint32_t* vipcIsockHnmToInet(const char* host);
const char* vipcIsockInetToHnm(const void* addr);
const uint32_t* vipcIsockInetToBroad(const void* addr);
void vipcRestoreIisock();
