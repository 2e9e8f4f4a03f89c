// vipcChan.cc -- channels and end points: records, lists, match lists,
// accessors, dumps, and reading, writing and closing by end-point type.

#include "vipcChan.h"
#include "vitc.h"

#include "qxMem.h"
#include "vipcBuff.h"
#include "vipcFifo.h"
#include "vipcFrame.h"
#include "vipcIsock.h"
#include "vipcName.h"
#include "vipcPseudo.h"
#include "vipcStub.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

vipcChan* vipcChanLst;
vipcChan* vipcChanServerLst;

/*
 * ----------------------------------------------------------------------
 * End-point types: what each type does with its address and its bytes
 * ----------------------------------------------------------------------
 */

typedef struct EndpntOps {
    int (*read)(vipcChan* chan, char* buffer, int size, int flags);
    int (*write)(vipcChan* chan, const char* data, int length, int flags);
    void (*close)(vipcChan* chan);
    void* (*addrCopy)(void* addr);
    void (*addrDestroy)(void* addr);
    void (*addrOutput)(void* addr, vipcOutputProc output, qxWord data);
} EndpntOps;

static void* pseudoAddrCopy(void* a) { return vipcPseudoAddrCopy(static_cast<char*>(a)); }
static void pseudoAddrDestroy(void* a) { vipcPseudoAddrDestroy(static_cast<char*>(a)); }
static void pseudoAddrOutput(void* a, vipcOutputProc output, qxWord data) {
    vipcPseudoAddrOutput(static_cast<char*>(a), output, data);
}
static void* isockAddrCopy(void* a) { return vipcIsockAddrCopy(static_cast<vipcIsockAddr*>(a)); }
static void isockAddrDestroy(void* a) { vipcIsockAddrDestroy(static_cast<vipcIsockAddr*>(a)); }
static void isockAddrOutput(void* a, vipcOutputProc output, qxWord data) {
    vipcIsockAddrOutput(static_cast<vipcIsockAddr*>(a), output, data);
}
static void* fifoAddrCopy(void* a) { return vipcFifoAddrCopy(static_cast<char*>(a)); }
static void fifoAddrDestroy(void* a) { vipcFifoAddrDestroy(static_cast<char*>(a)); }
static void fifoAddrOutput(void* a, vipcOutputProc output, qxWord data) {
    vipcFifoAddrOutput(static_cast<char*>(a), output, data);
}

// Indexed by type.  Sockets and named pipes get their operations with
// their modules; until then reading and writing them reports an unknown
// type.  Types 2, 5 and 6 have no working end points.
static const EndpntOps endpntOpsV[8] = {
    {},
    {vipcIsockRead, vipcIsockWrite, vipcIsockClose, isockAddrCopy, isockAddrDestroy,
     isockAddrOutput},                                              // Internet socket
    {vipcUsockRead, vipcUsockWrite, nullptr, vipcUsockAddrCopy, vipcUsockAddrDestroy,
     vipcUsockAddrOutput},                                          // Unix domain socket
    {vipcFifoRead, vipcFifoWrite, vipcFifoClose, fifoAddrCopy, fifoAddrDestroy,
     fifoAddrOutput},                                               // FIFO
    {vipcPseudoRead, vipcPseudoWrite, vipcPseudoClose, pseudoAddrCopy, pseudoAddrDestroy,
     pseudoAddrOutput},                                             // pseudo terminal
    {vipcFileRead, vipcFileWrite, nullptr, vipcFileAddrCopy, vipcFileAddrDestroy,
     vipcFileAddrOutput},                                           // file
    {vipcStdioRead, vipcStdioWrite, nullptr, nullptr, nullptr, nullptr},   // standard I/O
    {vipcPseudoRead, vipcPseudoWrite, nullptr, nullptr, nullptr, nullptr},   // subprocess
};

static const EndpntOps* endpntOps(int type) {
    return type >= EndpntISOCK && type <= EndpntSUBP ? &endpntOpsV[type] : nullptr;
}

/*
 * ----------------------------------------------------------------------
 * End points
 * ----------------------------------------------------------------------
 */

vipcEndpnt* vipcEndpntMalloc() {
    return static_cast<vipcEndpnt*>(qxMemCalloc(1, sizeof(vipcEndpnt), "Ipc End Point"));
}

/*
 * vipcEndpntCreate --
 *     An end point owning addr.
 * Results:
 *     The end point, or NULL with error 1166 (bad type, mode or descriptor,
 *     or no address).
 */
vipcEndpnt* vipcEndpntCreate(int type, int mode, int fd, FILE* stream, void* addr) {
    if (type < EndpntISOCK || type > EndpntSUBP || mode < ModeSERVER || mode > ModeCLIENT ||
        fd < 0 || addr == nullptr) {
        vipcErrAdd(1166, 0);
        return nullptr;
    }
    vipcEndpnt* e = vipcEndpntMalloc();
    e->type = type;
    e->mode = mode;
    e->fd = fd;
    e->stream = stream;
    e->addr = addr;
    return e;
}

// Frees an end point's address by its type.
static void addrFree(const EndpntOps* ops, void* addr) {
    if (ops != nullptr && ops->addrDestroy != nullptr) {
        ops->addrDestroy(addr);
    } else {
        qxMemFree(addr);
    }
}

vipcEndpnt* vipcEndpntCopy(vipcEndpnt* e) {
    if (e == nullptr) return nullptr;
    const EndpntOps* ops = endpntOps(e->type);
    void* addr = ops != nullptr && ops->addrCopy != nullptr ? ops->addrCopy(e->addr) : nullptr;
    vipcEndpnt* copy = vipcEndpntCreate(e->type, e->mode, e->fd, e->stream, addr);
    if (copy == nullptr) {
        // Refused (say, a descriptor below 0 read from a peer): the address
        // copy goes too.
        addrFree(ops, addr);
        vipcErrAdd(1167, 0);
    }
    return copy;
}

// Closes the descriptor (0 stays open) and the stream.
void vipcEndpntClose(vipcEndpnt* e) {
    if (e == nullptr) return;
    if (e->stream != nullptr) {
        fclose(e->stream);   // closes the descriptor too
    } else if (e->fd > 0) {
        close(e->fd);
    }
    e->stream = nullptr;
}

void vipcEndpntDestroy(vipcEndpnt* e) {
    if (e == nullptr) return;
    addrFree(endpntOps(e->type), e->addr);
    qxMemFree(e);
}

/*
 * ----------------------------------------------------------------------
 * Channels
 * ----------------------------------------------------------------------
 */

vipcChan* vipcChanMalloc() {
    return static_cast<vipcChan*>(qxMemCalloc(1, sizeof(vipcChan), "Ipc Channel"));
}

/*
 * vipcChanCreate --
 *     A channel owning the context, end point and handler, version 520,
 *     one reference.
 * Results:
 *     The channel, or NULL with error 1069 without context or end point.
 */
vipcChan* vipcChanCreate(vipcCntx* cntx, vipcEndpnt* endpnt, vipcHndlr* hndlr) {
    if (cntx == nullptr || endpnt == nullptr) {
        vipcErrAdd(1069, 0);
        return nullptr;
    }
    vipcChan* chan = vipcChanMalloc();
    chan->version = 520;
    chan->cntx = cntx;
    chan->endpnt = endpnt;
    chan->hndlr = hndlr;
    chan->refCount = 1;
    chan->matchLst = qxDlistCreate();
    return chan;
}

/*
 * vipcChanDestroy --
 *     Drops one reference; the last frees the channel with its context, end
 *     point, handler and pending output, and unbinds its matching contexts.
 */
void vipcChanDestroy(vipcChan* chan) {
    if (chan == nullptr || --chan->refCount > 0) return;
    vipcChanDestroyMatchLst(chan);
    vipcBufferDestroy(chan);
    vipcFrameDrop(chan);
    vipcIsockAcceptForget(chan);
    vipcCntxDestroy(chan->cntx);
    vipcEndpntDestroy(chan->endpnt);
    vipcHndlrDestroy(chan->hndlr);
    qxMemFree(chan);
}

vipcChan* vipcChanCopy(vipcChan* chan) {
    if (chan == nullptr) {
        vipcErrAdd(1061, 0);
        return nullptr;
    }
    chan->refCount++;
    return chan;
}

vipcChan* vipcChanHardCopy(vipcChan* chan) {
    vipcCntx* cntx = chan != nullptr ? vipcCntxCopy(chan->cntx) : nullptr;
    vipcEndpnt* endpnt = chan != nullptr ? vipcEndpntCopy(chan->endpnt) : nullptr;
    vipcChan* copy = vipcChanCreate(cntx, endpnt, nullptr);
    if (copy == nullptr) {
        vipcCntxDestroy(cntx);
        vipcEndpntDestroy(endpnt);
        vipcErrAdd(1063, 0);
        return nullptr;
    }
    if (cntx != nullptr) cntx->chan = nullptr;
    copy->hndlr = chan->hndlr != nullptr ? vipcHndlrCopy(chan->hndlr) : nullptr;
    copy->version = chan->version;
    return copy;
}

void vipcChanAddToMatchLst(vipcChan* chan, vipcCntx* cntx) {
    if (chan == nullptr || cntx == nullptr) return;
    qxDlistAddTail(chan->matchLst, cntx);
    cntx->chan = chan;
}

void vipcChanDelFromMatchLst(vipcChan* chan, vipcCntx* cntx) {
    if (chan == nullptr || cntx == nullptr || chan->matchLst == nullptr) return;
    if (qxDlistDelElement(chan->matchLst, cntx)) cntx->chan = nullptr;
}

void vipcChanDestroyMatchLst(vipcChan* chan) {
    if (chan == nullptr || chan->matchLst == nullptr) return;
    for (void* e = qxDlistHead(chan->matchLst); e != nullptr;
         e = qxDlistNxtElement(chan->matchLst)) {
        static_cast<vipcCntx*>(e)->chan = nullptr;
    }
    qxDlistFreeList(chan->matchLst);
    chan->matchLst = nullptr;
}

void vipcChanLink(vipcChan** list, vipcChan* chan) {
    chan->prev = nullptr;
    chan->next = *list;
    if (*list != nullptr) (*list)->prev = chan;
    *list = chan;
}

void vipcChanUnlink(vipcChan** list, vipcChan* chan) {
    if (chan->prev != nullptr) {
        chan->prev->next = chan->next;
    } else if (*list == chan) {
        *list = chan->next;
    } else {
        return;   // not in this list
    }
    if (chan->next != nullptr) chan->next->prev = chan->prev;
    chan->next = chan->prev = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Accessors
 * ----------------------------------------------------------------------
 */

vipcCntx* vipcChanGetCntx(vipcChan* chan) {
    if (chan == nullptr) {
        vipcErrAdd(1055, 0);
        return nullptr;
    }
    return chan->cntx;
}

vipcEndpnt* vipcChanGetEndpnt(vipcChan* chan) {
    if (chan == nullptr) {
        vipcErrAdd(1056, 0);
        return nullptr;
    }
    return chan->endpnt;
}

int vipcChanGetEndpntFd(vipcChan* chan) {
    if (chan == nullptr || chan->endpnt == nullptr) {
        vipcErrAdd(1057, 0);
        return -1;
    }
    return chan->endpnt->fd;
}

qxWord vipcChanGetInputId(vipcChan* chan) {
    int number = chan == nullptr              ? 1058
                 : chan->hndlr == nullptr      ? 1059
                 : chan->hndlr->inputId == 0   ? 1060
                                               : 0;
    if (number != 0) {
        vipcErrAdd(number, 0);
        return 0;
    }
    return chan->hndlr->inputId;
}

/*
 * ----------------------------------------------------------------------
 * Reading, writing, closing
 * ----------------------------------------------------------------------
 */

int vipcChanRead(vipcChan* chan, char* buffer, int size, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr) {
        vipcErrAdd(1048, 0);
        return -1;
    }
    const EndpntOps* ops = endpntOps(chan->endpnt->type);
    if (ops == nullptr || ops->read == nullptr) {
        vipcErrAdd(1049, 0);
        return -1;
    }
    return ops->read(chan, buffer, size, flags);
}

int vipcChanWrite(vipcChan* chan, const char* data, int length, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr) {
        vipcErrAdd(1048, 0);
        return -1;
    }
    const EndpntOps* ops = endpntOps(chan->endpnt->type);
    if (ops == nullptr || ops->write == nullptr) {
        vipcErrAdd(1050, 0);
        return -1;
    }
    return ops->write(chan, data, length, flags);
}

/*
 * vipcChan_Release --
 *     The common end of a channel's close: removes its watch and pending
 *     output, unlinks it from vipcChanLst, closes its descriptor and drops
 *     the channel.
 */
void vipcChan_Release(vipcChan* chan) {
    if (chan == nullptr) return;
    if (chan->hndlr != nullptr && chan->hndlr->inputId != 0) {
        vipcEventDel(chan->hndlr->inputId);
        chan->hndlr->inputId = 0;
    }
    vipcBufferDestroy(chan);
    vipcFrameDrop(chan);
    vipcIsockAcceptForget(chan);
    vipcChanUnlink(&vipcChanLst, chan);
    vipcEndpntClose(chan->endpnt);
    vipcChanDestroy(chan);
    vipcIsockFdFreed();
}

// Closes by type; types without a close of their own are left as they are.
void vipcRealChanClose(vipcChan* chan) {
    if (chan == nullptr || chan->endpnt == nullptr) return;
    const EndpntOps* ops = endpntOps(chan->endpnt->type);
    if (ops != nullptr && ops->close != nullptr) ops->close(chan);
}

// Terminal channels are never registered with a name server, so closing
// them never unregisters.
void vipcChanClose(vipcChan* chan) {
    vitcChanUnregister(chan);
    for (vipcChan* at = vipcChanServerLst; at != nullptr; at = at->next) {
        if (at == chan) {
            vipcChanUnlink(&vipcChanServerLst, chan);
            break;
        }
    }
    vipcRealChanClose(chan);
}

void vipcRestoreIchan() {
    while (vipcChanLst != nullptr) {
        vipcChan* chan = vipcChanLst;
        vipcChanUnlink(&vipcChanLst, chan);
        vipcChanDestroy(chan);
    }
    while (vipcChanServerLst != nullptr) {
        vipcChan* chan = vipcChanServerLst;
        vipcChanUnlink(&vipcChanServerLst, chan);
        vipcChanDestroy(chan);
    }
}

/*
 * ----------------------------------------------------------------------
 * Dumps
 * ----------------------------------------------------------------------
 */

void vipcEndpntOutput(vipcEndpnt* e, vipcOutputProc output, qxWord data) {
    if (e == nullptr) {
        output(data, "Ipc End Point: vipcEndpntNULL\n");
        return;
    }
    bool knownType = e->type >= EndpntISOCK && e->type <= EndpntSUBP;
    bool knownMode = e->mode >= 0 && e->mode < 3;
    output(data, "Ipc End Point:\n");
    vipcDumpLine(output, data, "  Type:                       %d (%s)\n", e->type,
                 knownType ? vipcEndpntStrV[e->type] : "Unknown end point type");
    vipcDumpLine(output, data, "  Mode:                       %d (%s)\n", e->mode,
                 knownMode ? vipcModeStrV[e->mode] : "Unknown end point mode");
    vipcDumpLine(output, data, "  File Descriptor:            %d\n", e->fd);
    vipcDumpLine(output, data, "  File Pointer:               (%p)\n",
                 static_cast<void*>(e->stream));
    const EndpntOps* ops = endpntOps(e->type);
    if (ops != nullptr && ops->addrOutput != nullptr) {
        ops->addrOutput(e->addr, output, data);
    } else {
        output(data, "  Address:               Unknown type\n");
    }
}

void vipcEndpntLog(int level, vipcEndpnt* e) {
    if (level > vipcLogLevelV) return;
    vipcEndpntOutput(e, vipcLogOutput, level);
}

void vipcChanOutput(vipcChan* chan, vipcOutputProc output, qxWord data) {
    if (chan == nullptr) {
        output(data, "Ipc Channel: vipcChanNULL\n");
        return;
    }
    output(data, "Ipc Channel:\n");
    vipcIndentV++;
    vipcCntxOutput(chan->cntx, output, data);
    vipcEndpntOutput(chan->endpnt, output, data);
    vipcHndlrOutput(chan->hndlr, output, data);
    vipcIndentV--;
    vipcDumpLine(output, data, "Reference Count:              %d\n", chan->refCount);
}

void vipcChanLog(int level, vipcChan* chan) {
    if (level > vipcLogLevelV) return;
    vipcChanOutput(chan, vipcLogOutput, level);
}

/*
 * ----------------------------------------------------------------------
 * Waiting and new end points
 * ----------------------------------------------------------------------
 */

/*
 * vipcChanWait --
 *     Waits until the channel's descriptor is readable (ModeREAD),
 *     writable (ModeWRITE) or has an exception (ModeEXCEPT); a descriptor
 *     in non-blocking mode is blocking for the wait.  A negative time
 *     waits without limit, 0 polls.
 * Results:
 *     0 when ready; -1 with error 1051 (bad arguments), 1052 (the
 *     descriptor's mode), 1053 (time-out) or 1054 (the wait failed).
 */
int vipcChanWait(vipcChan* chan,   // the channel
                 int cond,         // ModeREAD, ModeWRITE, ModeEXCEPT
                 int seconds)      // the limit in whole seconds, negative for none
{
    if (chan == nullptr || chan->endpnt == nullptr || cond < ModeREAD || cond > ModeEXCEPT) {
        vipcErrAdd(1051, 0);
        return -1;
    }
    int fd = chan->endpnt->fd;
    int fl = fcntl(fd, F_GETFL);
    bool nonBlocking = fl >= 0 && (fl & O_NONBLOCK) != 0;
    if (fl < 0 || (nonBlocking && vipcFdNonBlock(fd, 0) != 0)) {
        vipcErrAdd(1052, 1);
        return -1;
    }
    static const short events[] = {POLLIN, POLLOUT, POLLPRI};
    struct timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += seconds;
    int rc = -1;
    for (;;) {
        int ms = -1;
        if (seconds >= 0) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            int64_t left = int64_t(end.tv_sec - now.tv_sec) * 1000 +
                           (end.tv_nsec - now.tv_nsec) / 1000000;
            ms = left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : int(left);
        }
        struct pollfd p = {fd, events[cond], 0};
        int ready = poll(&p, 1, ms);
        if (ready > 0) {
            rc = 0;
        } else if (ready == 0) {
            vipcErrAdd(1053, 0);
        } else if (errno == EINTR && ms != 0) {
            continue;
        } else {
            vipcErrAdd(1054, 1);
        }
        break;
    }
    if (nonBlocking && vipcFdNonBlock(fd, 1) != 0 && rc == 0) {
        vipcErrAdd(1052, 1);
        rc = -1;
    }
    return rc;
}

/*
 * vipcChanEndpnt --
 *     A new end point of a type: in server mode a fresh one (a listening
 *     stream socket on a port the system chooses, a FIFO with a new name, a
 *     new terminal master); in client mode one that reaches the given
 *     channel (a socket of its kind to the port and address of its address
 *     record, which must be an Internet address with a port; the writing
 *     side of its FIFO; the slave of its terminal).
 * Results:
 *     The end point, or null with error 1064 (bad type or mode) or 1065.
 */
vipcEndpnt* vipcChanEndpnt(int type,         // EndpntISOCK .. EndpntSTDIO
                           int mode,         // ModeSERVER, ModeCLIENT
                           vipcChan* chan)   // what a client reaches
{
    if (type < EndpntISOCK || type > EndpntSTDIO || (mode != ModeSERVER && mode != ModeCLIENT)) {
        vipcErrAdd(1064, 0);
        return nullptr;
    }
    vipcEndpnt* e = nullptr;
    const vipcEndpnt* to = chan != nullptr ? chan->endpnt : nullptr;
    bool reach = mode == ModeSERVER || (to != nullptr && to->type == type && to->addr != nullptr);
    if (reach) {
        switch (type) {
        case EndpntISOCK:
            if (mode == ModeSERVER) {
                e = vipcIsockCreate(ModeSERVER, 0, 0, 0, 0, IsockSTREAM);
            } else {
                const vipcIsockAddr* a = static_cast<const vipcIsockAddr*>(to->addr);
                if (a->local.sin_family == AF_INET && a->local.sin_port != 0) {
                    e = vipcIsockCreate(ModeCLIENT, 0, 0, ntohs(a->local.sin_port),
                                        a->local.sin_addr.s_addr, a->kind);
                }
            }
            break;
        case EndpntFIFO:
            e = vipcFifoCreate(mode, mode == ModeSERVER ? nullptr : static_cast<char*>(to->addr));
            break;
        case EndpntPSEUDO:
            e = vipcPseudoCreate(mode, mode == ModeSERVER ? nullptr : static_cast<char*>(to->addr));
            break;
        case EndpntUSOCK: e = vipcUsockCreate(mode, nullptr); break;
        case EndpntFILE: e = vipcFileCreate(mode, nullptr); break;
        default: e = vipcStdioCreate(mode); break;
        }
    }
    if (e == nullptr) vipcErrAdd(1065, 0);
    return e;
}
