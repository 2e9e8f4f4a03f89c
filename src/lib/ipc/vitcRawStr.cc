// vitcRawStr.cc -- raw strings: plain text records between two tools on a
// channel of id 11, buffered on the sending side and written line-wise.

#include "vitc.h"

#include "vipcErr.h"
#include "vipcMsg.h"
#include "vipcName.h"

#include "qxMem.h"

#include <cstring>

namespace {

void rawNothing(const char*) {}
void rawDiscard(qxWord) {}

char* bufferV;                       // the sending side's buffer, or null
int sizeV;                           // its size
int fillV;                           // the bytes it holds
vipcCntx* rawCntxV;                  // the raw-string context
vipcChan* rawChanV;                  // the channel vitcRawStringInit opened
vitcRawStringProc callbackV = rawNothing;

// 1000 gives 1024, 4097 gives 4096, 2050 gives 2052.
int bufferSize(int size) {
    if (size <= 1024) return 1024;
    if (size > 4096) return 4096;
    return (size + 3) & ~3;
}

// Writes the first n buffered bytes as one record and moves the rest to
// the front; a failed write empties the buffer.
int writeOut(int n) {
    if (n > 0 && vipcChanWrite(rawChanV, bufferV, n, FlgRECORD) != n) {
        fillV = 0;
        vipcErrAdd(VIPC_RAW_SEND, 0);
        return -1;
    }
    std::memmove(bufferV, bufferV + n, size_t(fillV - n));
    fillV -= n;
    return 0;
}

}  // namespace

/*
 * vitcRawStringInit --
 *     Opens the raw-string channel of a tool: mode 0 its receiving (server)
 *     side with fn as the callback of each record, any other mode the
 *     sending (client) side, mode 1 (or the first time) sizing the buffer.
 * Results:
 *     The channel, or null with error 1313.
 */
vipcChan* vitcRawStringInit(const char* tid, int size, vitcRawStringProc fn, int mode) {
    if (tid == nullptr) tid = "";
    vipcCntxDestroy(rawCntxV);
    rawCntxV = nullptr;
    vipcChan* chan;
    if (mode != 0) {
        if (mode == 1 || bufferV == nullptr) {
            qxMemFree(bufferV);
            sizeV = bufferSize(size);
            bufferV = static_cast<char*>(qxMemCalloc(1, size_t(sizeV), "raw string buffer"));
            fillV = 0;
        }
        rawCntxV = vitcCntxCreate(-1, -1, -1, tid, "vitcNameDFLT", "", 0, CidRAW_STR);
        chan = vipcChanOpen(rawCntxV, EndpntISOCK, ModeCLIENT, rawDiscard, 0, 0);
    } else {
        callbackV = fn != nullptr ? fn : rawNothing;
        rawCntxV = vitcCntxCreate(-1, -1, -1, tid, "vitcNameDFLT", "vhnmDFLT", -1, CidRAW_STR);
        chan = vipcChanOpen(rawCntxV, EndpntISOCK, ModeSERVER, vipcRawStringDispatch, 0,
                            FlgCHAN_ARG);
    }
    if (chan == nullptr) {
        vipcErrAddVa(VIPC_RAW_INIT, tid);
        return nullptr;
    }
    rawChanV = chan;
    return chan;
}

vipcChan* vipcRawStringInit(int tid, int size, vitcRawStringProc fn, int mode) {
    return vitcRawStringInit(vitcTransOldToNewToolID(tid), size, fn, mode);
}

/*
 * vipcRawStringSend --
 *     Appends the text to the buffer; each time it is full, the lines in it
 *     (up to its last newline, or all of it when it holds none) go out as
 *     one record.  With FlgFLUSH what remains goes out too.
 * Results:
 *     0, or -1 with error 1314 (not the open raw-string channel, or a
 *     failed write, which empties the buffer).
 */
int vipcRawStringSend(vipcChan* chan, const char* text, int flags) {
    if (chan == nullptr || chan != rawChanV || bufferV == nullptr) {
        vipcErrAdd(VIPC_RAW_SEND, 0);
        return -1;
    }
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        bufferV[fillV++] = *p;
        if (fillV < sizeV) continue;
        const void* nl = memrchr(bufferV, '\n', size_t(fillV));
        int n = nl != nullptr ? int(static_cast<const char*>(nl) - bufferV) + 1 : fillV;
        if (writeOut(n) != 0) return -1;
    }
    if ((flags & FlgFLUSH) != 0 && writeOut(fillV) != 0) return -1;
    return 0;
}

/*
 * vipcRawStringDispatch --
 *     The input handler of a receiving raw-string connection: one record
 *     to the callback as a terminated text; a closed connection is closed
 *     here, other read failures are dropped.
 */
void vipcRawStringDispatch(qxWord word) {
    auto* chan = reinterpret_cast<vipcChan*>(word);
    char text[4097];
    int got = vipcChanRead(chan, text, 4096, FlgRECORD);
    if (got < 0 || (got == 0 && vipcErrV != nullptr)) {
        bool closed = vipcErrPending(VIPC_PEER_CLOSED);
        vipcErrClear(0);
        if (closed) vipcChanClose(chan);
        return;
    }
    text[got] = '\0';
    if (chan->hndlr != nullptr) callbackV(text);
}

void vitcRawStringCleanup() {
    qxMemFree(bufferV);
    bufferV = nullptr;
    sizeV = fillV = 0;
    vipcCntxDestroy(rawCntxV);
    rawCntxV = nullptr;
    rawChanV = nullptr;
    callbackV = rawNothing;
}
