// fuzz_vnsdServe.cc -- libFuzzer target for the name server's handling of
// what tools send: registrations, look-ups, aliases, multicast, questions
// put off behind other tools' unread bytes, tools that go, deliveries that
// fail.  No sockets: the server's outside is a table of our own that
// writes every answer and delivery out and reads it back.
//
// The input is a run of steps; each starts with a byte op whose low three
// bits say what, bits 3-4 which of four tools:
//   0-3  a record from the tool: a 2-byte big-endian length, then the bytes
//   4    the tool's stream closes
//   5    the tool's stream holds the next byte's count of unread bytes
//   6    the next byte: bit 0 connections fail, bit 1 writes fail
//   7    the loop serves the messages put off

#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcFuzzHost.h"
#include "vipcName.h"
#include "vipcWire.h"
#include "vitc.h"
#include "vnsdServe.h"

#include "qxMem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

enum { TOOLS = 4 };

vipcChan* connV[TOOLS];
int unreadV[TOOLS];
bool connectFailsV, writeFailsV;
int openV;                       // streams our connect opened and not closed

// A message the server sends must write out and read back.
void roundTrip(vipcMsg* m) {
    uint32_t length = 0;
    char* bytes = vipcXchangeMsg(m, nullptr, &length);
    if (bytes == nullptr || length != vipcXchangeMsgLen(m)) abort();
    vipcMsg* again = vipcXtractMsg(bytes, nullptr, length);
    if (again == nullptr || strcmp(again->mid, m->mid) != 0 || again->dtype != m->dtype) abort();
    vipcMsgDestroy(again);
    qxMemFree(bytes);
    vipcErrClear(0);
}

// The address the server gives must be a whole Internet address.
int portOf(const vipcIsockAddr* at) {
    vipcIsockAddr copy;
    memcpy(&copy, at, sizeof copy);
    return ntohs(copy.local.sin_port);
}

void fakeReply(const vipcIsockAddr* to, vipcMsg* m) {
    portOf(to);
    roundTrip(m);
}

vipcChan* fakeConnect(vipcChan* reg, const vipcIsockAddr* at) {
    portOf(at);
    if (connectFailsV) return nullptr;
    vipcChan* chan = vipcChanMalloc();
    chan->cntx = vipcCntxCopy(reg->cntx);
    chan->refCount = 1;
    openV++;
    return chan;
}

bool fakeWrite(vipcChan*, vipcMsg* m) {
    roundTrip(m);
    return !writeFailsV;
}

void fakeClose(vipcChan* chan) {
    openV--;
    vipcChanDestroy(chan);
}

int fakeUnread(vipcChan* conn) {
    for (int i = 0; i < TOOLS; i++) if (connV[i] == conn) return unreadV[i];
    abort();   // the server asked about a stream that has gone
}

const vnsdProcs fakeProcs = {fakeReply, fakeConnect, fakeWrite, fakeClose, fakeUnread};

void toolGoes(int i) {
    if (connV[i] == nullptr) return;
    vnsdTool* t = vnsdToolOf(connV[i]);
    if (t != nullptr) vnsdToolDrop(t);
    vipcChanDestroy(connV[i]);
    connV[i] = nullptr;
    unreadV[i] = 0;
}

void fromTool(int i, const char* record, uint32_t length) {
    if (connV[i] == nullptr) {
        connV[i] = vipcChanMalloc();
        connV[i]->cntx = vitcCntxCreate(0, 0, 0, "Tool", "one", "localhost", 100 + i, CidMSG);
        connV[i]->refCount = 1;
    }
    vnsdTool* t = vnsdToolOf(connV[i]);
    if (t == nullptr) t = vnsdToolAdd(connV[i]);
    vipcMsg* m = vipcXtractMsg(record, nullptr, length);
    if (m != nullptr) vnsdTake(t, m);
    vipcErrClear(0);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    if (vitcCntxInt == nullptr) {
        vipcFuzzHostStart();
        vitcCntxInt = vitcCntxCreate(-1, -1, -1, "Vnsd", "vitcNameDFLT", "localhost", 1, CidMSG);
    }
    vnsdProcsV = &fakeProcs;
    size_t at = 0;
    while (at < size) {
        int op = data[at++];
        int i = (op >> 3) & (TOOLS - 1);
        switch (op & 7) {
        case 4: toolGoes(i); break;
        case 5:
            if (at < size) unreadV[i] = data[at++];
            break;
        case 6:
            if (at < size) {
                connectFailsV = data[at] & 1;
                writeFailsV = data[at] & 2;
                at++;
            }
            break;
        case 7: vnsdServeDeferred(); break;
        default: {
            if (size - at < 2) {
                at = size;
                break;
            }
            uint32_t length = uint32_t(data[at]) << 8 | data[at + 1];
            at += 2;
            if (length > size - at) length = uint32_t(size - at);
            fromTool(i, reinterpret_cast<const char*>(data + at), length);
            at += length;
            break;
        }
        }
        vnsdServeDeferred();
    }
    for (int i = 0; i < TOOLS; i++) toolGoes(i);
    if (!vnsdToolsV.empty()) abort();   // a tool the server made up
    if (openV != 0) abort();   // a stream to a tool was left open or closed twice
    connectFailsV = writeFailsV = false;
    vipcErrClear(0);
    return 0;
}
