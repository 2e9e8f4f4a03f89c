// vipcIsock.h -- Internet-socket end points: the address record, host and
// port lookups, and the broadcast address of an interface.

#pragma once

#include "qxlib.h"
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

// Lookups.
int vipcIsockPortNum(const char* service, const char* protocol, int dflt);
const uint32_t* vipcIsockHnmToInet(const char* host);
const char* vipcIsockInetToHnm(const void* addr);
const uint32_t* vipcIsockInetToBroad(const void* addr);
void vipcRestoreIisock();
