// vitcDsptch.cc -- dispatch of incoming messages: the dispatch list, the
// registration of entries with the name server, and vipcDispatcher, the
// input handler of every message channel.

#include "vipcFrame.h"
#include "vipcMsg.h"
#include "vipcOld.h"
#include "vipcWire.h"
#include "vitc.h"

#include <algorithm>
#include <cstring>
#include <vector>

vipcDsptch* vipcDsptchLst;
int vipcVnsdIdle = 1;
int vipcMsgSeqNumV;

// Walks in progress, and the entries unregistered during them: those are
// out of the list already and freed when the outermost walk ends.
static int walkDepthV;
static std::vector<vipcDsptch*> deadV;

static vitcHandlerProc entryFn(vipcDsptch* d) {
    return reinterpret_cast<vitcHandlerProc>(reinterpret_cast<void (*)()>(d->hndlr->fn));
}

static void entryFree(vipcDsptch* d) {
    vipcHndlrDestroy(d->hndlr);
    vipcDsptchDestroy(d);
}

/*
 * vipcDsptchAdd --
 *     Inserts the entry in its place: sorted by message id in byte order,
 *     after the entries of an equal id.
 */
void vipcDsptchAdd(vipcDsptch* d, vipcDsptch** list) {
    vipcDsptch* prev = nullptr;
    vipcDsptch* at = *list;
    while (at != nullptr && strcmp(at->mid, d->mid) <= 0) {
        prev = at;
        at = at->next;
    }
    d->prev = prev;
    d->next = at;
    if (at != nullptr) at->prev = d;
    if (prev != nullptr) prev->next = d; else *list = d;
}

void vipcDsptchDel(vipcDsptch* d, vipcDsptch** list) {
    if (d->prev != nullptr) d->prev->next = d->next; else if (*list == d) *list = d->next;
    if (d->next != nullptr) d->next->prev = d->prev;
    d->next = d->prev = nullptr;
}

static bool cntxSame(vipcCntx* a, vipcCntx* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return vipcCntxCompare(a, b, CntxALL) == CntxALL && a->gid == b->gid && a->uid == b->uid &&
           a->fid == b->fid && a->pid == b->pid && a->cid == b->cid &&
           vitcCntxTidEqu(a->tid, b->tid) && strcmp(a->hnm, b->hnm) == 0 &&
           strcmp(a->name != nullptr ? a->name : "", b->name != nullptr ? b->name : "") == 0;
}

vipcDsptch* vipcDsptchFind(const char* mid, vipcCntx* own, vipcCntx* src, vitcHandlerProc fn,
                           vipcDsptch* list) {
    for (vipcDsptch* d = list; d != nullptr; d = d->next) {
        if (mid != nullptr && strcmp(mid, d->mid) != 0) continue;
        if (own != nullptr && !cntxSame(own, d->own)) continue;
        if (src != nullptr && !cntxSame(src, d->src)) continue;
        if (fn != nullptr && entryFn(d) != fn) continue;
        return d;
    }
    return nullptr;
}

// Whether the entry takes a message of this id, source and match context.
static bool entryMatches(vipcDsptch* d, const char* mid, vipcCntx* src, vipcCntx* match) {
    if (mid == nullptr || strcmp(d->mid, mid) != 0) return false;
    if (d->src != nullptr && (src == nullptr || vipcCntxCmp(d->src, src) == -1)) return false;
    if (match != nullptr && (d->own == nullptr || vipcCntxCmp(match, d->own) == -1)) return false;
    return true;
}

/*
 * vitcDispatch --
 *     Calls every matching entry, in list order.  The next entry is taken
 *     before a handler runs; entries unregistered meanwhile are skipped
 *     and freed after the walk.
 */
void vitcDispatch(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                  qxWord data) {
    walkDepthV++;
    vipcDsptch* d = vipcDsptchLst;
    while (d != nullptr && vipcDsptchLst != nullptr) {
        vipcDsptch* next = d->next;
        bool dead = std::find(deadV.begin(), deadV.end(), d) != deadV.end();
        if (!dead && entryMatches(d, mid, src, match)) {
            entryFn(d)(mid, src, match, length, dtype, data, d->hndlr->data);
        }
        while (next != nullptr && std::find(deadV.begin(), deadV.end(), next) != deadV.end()) {
            next = next->next;
        }
        d = next;
    }
    if (--walkDepthV == 0) {
        for (vipcDsptch* dead : deadV) entryFree(dead);
        deadV.clear();
    }
}

// Removes an entry; during a walk its memory stays until the walk ends.
static void entryDrop(vipcDsptch* d) {
    vipcDsptch* next = d->next;
    vipcDsptchDel(d, &vipcDsptchLst);
    if (walkDepthV > 0) {
        // It keeps its forward link so that a walk standing on it goes on
        // to the entries after it.
        d->next = next;
        deadV.push_back(d);
    } else {
        entryFree(d);
    }
}

void vipcDsptchFreeAll() {
    while (vipcDsptchLst != nullptr) entryDrop(vipcDsptchLst);
}

static int registerEntry(const char* mid, vipcCntx* own, vipcCntx* src, vitcHandlerProc fn,
                         qxWord data) {
    if (mid == nullptr || own == nullptr || fn == nullptr) {
        vipcErrAdd(VIPC_REG_ARGS, 0);
        return -1;
    }
    vipcHndlr* h = vipcHndlrCreate(reinterpret_cast<vipcHndlrProc>(reinterpret_cast<void (*)()>(fn)), data);
    if (h == nullptr) {
        vipcErrAdd(VIPC_REG_HNDLR, 0);
        return -1;
    }
    vipcDsptch* d = vipcDsptchCreate(mid, own, src, h);
    if (d == nullptr) {
        vipcHndlrDestroy(h);
        vipcErrAdd(VIPC_REG_ENTRY, 0);
        return -1;
    }
    vipcDsptchAdd(d, &vipcDsptchLst);
    // The announcement's contexts exist once the tool layer has started.
    if (vipcVnsdProcess == 0 && vipcVnsdChanV == nullptr) vitcInit();
    if (vipcVnsdProcess == 0 &&
        vitcSend("Multicast Message Registration (no ack)", vipcCntxReply, vipcCntxVnsd, 0,
                 DTypeDSPTCH, qxWord(d), FlgVNSD) != 0) {
        entryDrop(d);
        vipcErrAdd(VIPC_REG_ANNOUNCE, 0);
        return -1;
    }
    return 0;
}

/*
 * vitcRegister --
 *     Adds a dispatch entry and, outside the name server, announces it to
 *     the name server; an announcement that fails withdraws the entry.
 *     The contexts are kept as given (not copied): they must outlive the
 *     entry.
 */
int vitcRegister(const char* mid, vipcCntx* own, vipcCntx* src, vitcHandlerProc fn, qxWord data) {
    return registerEntry(mid, own, src, fn, data);
}

int vitcRegisterInternal(const char* mid, vipcCntx* own, vipcCntx* src, vitcHandlerProc fn,
                         qxWord data) {
    return registerEntry(mid, own, src, fn, data);
}

int vitcUnregister(const char* mid, vipcCntx* own, vipcCntx* src) {
    if (mid == nullptr || own == nullptr) {
        vipcErrAdd(VIPC_UNREG_ARGS, 0);
        return -1;
    }
    vipcDsptch* d = vipcDsptchFind(mid, own, src, nullptr, vipcDsptchLst);
    if (d == nullptr) {
        vipcErrAdd(VIPC_UNREG_NONE, 0);
        return -1;
    }
    int rc = 0;
    if (vipcVnsdProcess == 0 && vipcVnsdChanV != nullptr) {
        rc = vitcSend("Multicast Message Unregistration", vipcCntxReply, vipcCntxVnsd, 0,
                      DTypeDSPTCH, qxWord(d), FlgVNSD);
    }
    entryDrop(d);
    if (rc != 0) {
        vipcErrAdd(VIPC_UNREG_ANNOUNCE, 0);
        return -1;
    }
    return 0;
}

/*
 * vitcDsptch_Receive --
 *     Reads what has arrived of one record of at most 4096 bytes and, once
 *     it is complete, decodes it.
 * Results:
 *     A new message owned by the caller, or null: with *more set while the
 *     record on a stream has not arrived whole (no error), else with an
 *     error (1030, 1031, 1032).
 */
vipcMsg* vitcDsptch_Receive(vipcChan* chan, int* more) {
    *more = 0;
    if (chan == nullptr) {
        vipcErrAdd(VIPC_RECV_NULL, 0);
        return nullptr;
    }
    char buffer[4096];
    int got = vipcChanRead(chan, buffer, sizeof buffer, FlgRECORD);
    if (got == vipcFrameMORE) {
        *more = 1;
        return nullptr;
    }
    if (got <= 0) {
        vipcErrAdd(VIPC_RECV_NONE, 0);
        return nullptr;
    }
    uint32_t at = 0;
    vipcMsg* m;
    if (chan->version == vipcOldVERSION) {
        // A peer of the earlier protocol: its form, translated.
        m = vipcOldMsgTakeOver(vipcOldXtractMsg(buffer, &at, uint32_t(got)));
    } else {
        m = vipcXtractMsg(buffer, &at, uint32_t(got));
    }
    if (m == nullptr) vipcErrAdd(VIPC_RECV_BAD, 0);
    return m;
}

/*
 * vipcReceive --
 *     Reads one record of at most 4096 bytes and decodes it; on a stream
 *     only what has arrived is read, never waiting for the rest.
 * Results:
 *     A new message owned by the caller, or null (1030, 1031, 1032; 1031
 *     also while the record has not arrived whole).
 */
vipcMsg* vipcReceive(vipcChan* chan) {
    int more;
    vipcMsg* m = vitcDsptch_Receive(chan, &more);
    if (more) vipcErrAdd(VIPC_RECV_NONE, 0);
    return m;
}

/*
 * vipcDispatcher --
 *     The input handler of message channels: receives one message and
 *     calls every matching entry.  A closed connection becomes the message
 *     "Connection Closed" carrying the channel's context.
 */
void vipcDispatcher(qxWord word) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(word);
    if (vipcVnsdProcess != 0) vipcVnsdIdle = 0;
    vipcErrClear(0);
    int more;
    vipcMsg* m = vitcDsptch_Receive(chan, &more);
    if (m == nullptr) {
        bool closed = vipcErrPending(VIPC_PEER_CLOSED);
        if (!closed) {
            vipcErrClear(0);
            return;
        }
        vipcErrClear(0);
        vipcCntx* gone = vipcCntxCopy(chan->cntx);
        if (chan != vipcVnsdChanV) vipcChanClose(chan);
        vipcCntx* src = vipcCntxCopy(vitcCntxInt);
        vipcCntx* match = vipcCntxCopy(vitcCntxInt);
        vitcDispatch("Connection Closed", src, match, 0, DTypeCNTX, qxWord(gone));
        vipcCntxDestroy(src);
        vipcCntxDestroy(match);
        vipcCntxDestroy(gone);
        vipcErrClear(0);
        return;
    }
    vitcDsptch_Take(m);
}

/*
 * vitcDsptch_Take --
 *     Handles one received message: a repeat of the last sequence number
 *     is dropped, a multicast message is unwrapped, and every matching
 *     entry is called.
 * Side effects:
 *     Frees the message.
 */
void vitcDsptch_Take(vipcMsg* m) {
    if (vipcVnsdProcess == 0 && m->seq != 0) {
        if (m->seq == vipcMsgSeqNumV) {
            vipcMsgDestroy(m);
            return;
        }
        vipcMsgSeqNumV = m->seq;
    }
    vipcMsg* use = m;
    if (vipcVnsdProcess == 0 && strcmp(m->mid, "Multicast Message") == 0 &&
        m->dtype == DTypeMSG && m->data != 0) {
        use = reinterpret_cast<vipcMsg*>(m->data);
    }
    vitcDispatch(use->mid, use->src, use->match, use->length, use->dtype, use->data);
    vipcMsgDestroy(m);
}

// An input handler that reads one message and drops it.
void vipcDropHandler(qxWord word) {
    vipcMsg* m = vipcReceive(reinterpret_cast<vipcChan*>(word));
    vipcMsgDestroy(m);
    vipcErrClear(0);
}
