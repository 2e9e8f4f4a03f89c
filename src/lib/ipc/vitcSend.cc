// vitcSend.cc -- sending, calls and replies: vitcSend chooses a channel
// (the name server, a channel to the destination tool, this very tool) and
// writes one record; vitcCall also waits for the reply or replies.  This
// tool's own messages travel through the intra-process buffer and the
// self-pipe, so their handlers run from the event loop.

#include "vipcBuff.h"
#include "vipcFrame.h"
#include "vipcIsock.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vipcOld.h"
#include "vipcWire.h"
#include "vitc.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>
#include <vector>

int vnsdMsgSeqNumV;
int vipcTimeOutReplyAddtnlV = 1;

// The intra-process buffer: serialised messages, each behind its 4-byte
// length, in the order they were queued.
static std::vector<char> intraV;
int vitcSelfPipeV[2] = {-1, -1};

// Whether two contexts are equal in all eight fields.
static bool cntxEqual(vipcCntx* a, vipcCntx* b) {
    if (a == nullptr || b == nullptr) return false;
    return a->gid == b->gid && a->uid == b->uid && a->fid == b->fid && a->pid == b->pid &&
           a->cid == b->cid && a->tid != nullptr && b->tid != nullptr &&
           strcmp(a->tid, b->tid) == 0 && a->name != nullptr && b->name != nullptr &&
           strcmp(a->name, b->name) == 0 && strcmp(a->hnm, b->hnm) == 0;
}

// Whether the destination names this process through one of its aliases.
static bool isThisTool(vipcCntx* dest) {
    if (vitcCntxInt == nullptr || vipcMsgChanV == nullptr || dest == nullptr) return false;
    vitcAliasMatch* m = vitcAliasCntxMatch(vitcCntxInt, dest);
    int degree = vitcAliasMatchGetDegree(m);
    vitcAliasMatchDestroy(m);
    return degree != -1;
}

static void cacheChan(vipcCntx* dest, vipcChan* chan) {
    if (dest->chan == nullptr) {
        dest->chan = chan;
        vipcChanAddToMatchLst(chan, dest);
    }
}

// The channel of a DIRECT send, or null.
static vipcChan* directChan(vipcCntx* dest) {
    if (dest->chan != nullptr) return dest->chan;
    vipcChan* chan = vipcChanFind(dest, vipcChanLst);
    if (chan == nullptr && dest->tid != nullptr && strcmp(dest->tid, "Vnsd") == 0 &&
        (dest->hnm[0] == '\0' || vipcCntxCmpHosts(dest->hnm, vipcGetHostName()) == 0)) {
        if (vipcVnsdChanV == nullptr && vipcVnsdProcess == 0) vitcInit();
        chan = vipcVnsdChanV;
    }
    // A message to this tool itself goes through the intra-process path:
    // a client channel to the own message channel would wait on itself.
    if (chan == nullptr && isThisTool(dest)) chan = vipcMsgChanV;
    if (chan == nullptr) {
        if (vipcVnsdProcess == 0 && vipcVnsdChanV == nullptr) vitcInit();
        if (dest->cid == 0) dest->cid = CidMSG;
        chan = vipcChanOpen(dest, EndpntISOCK, ModeCLIENT, vipcDispatcher, 0, FlgCHAN_ARG);
    }
    if (chan != nullptr) cacheChan(dest, chan);
    return chan;
}

/*
 * paced --
 *     The name server reads every tool: a tool that sends faster than it
 *     reads is slowed to its pace rather than cut off, its write waiting
 *     for the output to drain (FlgCALL) once the limit would be passed.
 */
static int paced(vipcChan* chan, uint32_t size) {
    if (chan != vipcVnsdChanV || chan->endpnt == nullptr || chan->endpnt->type != EndpntISOCK) {
        return 0;
    }
    return vipcBufferPending(chan) + long(size) + 4 > vipcIsockQueueMax() ? int(FlgCALL) : 0;
}

/*
 * closeOverflowed --
 *     Closes a channel whose peer stopped reading, as for a peer that went
 *     away; the name server's channel is forgotten too, so that the next
 *     send that needs it connects and registers afresh.
 */
static void closeOverflowed(vipcChan* chan) {
    vipcLog(1, "Closing channel to a peer that stopped reading\n%s\n", vipcCntxToStr(chan->cntx));
    if (chan == vipcVnsdChanV) {
        vipcVnsdChanV = nullptr;
        vipcRealChanClose(chan);
        vipcCntxDestroy(vipcCntxVnsd);
        vipcCntxVnsd = nullptr;
        return;
    }
    vipcChanClose(chan);
}

/*
 * vitcSend --
 *     Sends one message; the caller keeps everything passed.
 * Results:
 *     0, or -1 with the pending error chain (1022, 1211, 1212, 1244, 1245,
 *     1330).  Start-up failures are thrown.
 */
int vitcSend(const char* mid, vipcCntx* src, vipcCntx* dest, int length, int dtype, qxWord data,
             int flags) {
    const int routes = FlgBROADCAST | FlgMULTI | FlgVNSD | FlgDIRECT | FlgINC_SEQ_NUM;
    if ((flags != 0 && (flags & routes) == 0) || ((flags & FlgDIRECT) != 0 && dest == nullptr)) {
        vipcErrAdd(VIPC_SEND_FLAGS, 0);
        return -1;
    }
    if (vipcVnsdProcess != 0 && (flags & FlgINC_SEQ_NUM) != 0) {
        vnsdMsgSeqNumV = vnsdMsgSeqNumV % 99 + 1;
    }
    if ((flags & FlgMULTI) == 0 && cntxEqual(src, dest)) {
        vitcDispatch(mid, src, dest, length, dtype, data);
        return 0;
    }
    vipcChan* chan = nullptr;
    if ((flags & FlgBROADCAST) != 0) {
        if (vipcVnsdProcess == 0) {
            vipcErrAdd(VIPC_SEND_BRDNOTVNSD, 0);
            return -1;
        }
        if (vipcBrdChanV == nullptr) {
            vipcErrAdd(VIPC_SEND_NOBRD, 0);
            return -1;
        }
        chan = vipcBrdChanV;
    } else if ((flags & (FlgMULTI | FlgVNSD)) != 0 || flags == 0) {
        if (vipcVnsdChanV == nullptr && vipcVnsdProcess == 0) vitcInit();
        chan = vipcVnsdChanV;
    } else if ((flags & FlgDIRECT) != 0) {
        chan = directChan(dest);
    }
    if (chan == nullptr) {
        vipcErrAdd(VIPC_SEND_NOCHAN, 0);
        return -1;
    }
    vipcMsg inner = {vipcMsgVERSION, const_cast<char*>(mid), src, dest, length, dtype, data,
                     vnsdMsgSeqNumV};
    vipcMsg outer = inner;
    if ((flags & FlgMULTI) != 0 || flags == 0) {
        if ((flags & FlgCALL) != 0 && vipcCntxReply != nullptr) inner.src = vipcCntxReply;
        inner.seq = 0;
        outer = {vipcMsgVERSION, const_cast<char*>("Multicast Message"), vitcCntxInt,
                 vipcCntxVnsd, 0, DTypeMSG, qxWord(&inner), vnsdMsgSeqNumV};
    } else if ((flags & FlgBROADCAST) != 0) {
        outer.src = vipcBrdChanV->cntx;
    } else if ((flags & FlgVNSD) != 0 && vipcCntxReply != nullptr) {
        outer.src = vipcCntxReply;
    }
    if (outer.src == nullptr || outer.match == nullptr) {
        vipcErrAdd(VIPC_SEND_NOCHAN, 0);
        return -1;
    }
    uint32_t size = 0;
    char* bytes;
    if (chan->version == vipcOldVERSION) {
        // A peer of the earlier protocol: the message in its form.
        vipcOldMsg* old = vipcOldMsgLend(&outer);
        bytes = vipcOldXchangeMsg(old, nullptr, &size);
        vipcOldMsgGiveBack(old);
    } else {
        bytes = vipcXchangeMsg(&outer, nullptr, &size);
    }
    if (bytes == nullptr) {
        vipcErrAdd(VIPC_SEND_SHORT, 0);
        return -1;
    }
    int rc = 0;
    if (chan == vipcMsgChanV && vipcMsgChanV != nullptr) {
        vitcIntraProcessWrite(bytes, int(size));
    } else if (size > 4096) {
        vipcErrAddVa(VIPC_SEND_TOOLONG, int(size));
        vipcErrAdd(VIPC_SEND_SHORT, 0);
        rc = -1;
    } else if (vipcChanWrite(chan, bytes, int(size), FlgRECORD | (flags & FlgCALL) | paced(chan, size)) !=
               int(size)) {
        vipcErrAdd(VIPC_SEND_SHORT, 0);
        rc = -1;
    }
    qxMemFree(bytes);
    if (rc != 0 && vipcErrPending(VIPC_ISOCK_QUEUEFULL)) {
        closeOverflowed(chan);
    } else if (chan->cntx != nullptr && chan->cntx->cid == CidREPLY && chan != vipcReplyChanV) {
        vipcChanClose(chan);
    }
    return rc;
}

/*
 * waitReply --
 *     Waits up to seconds for a message on the channel or, for a channel
 *     to another tool, on any open channel to that tool's process: two
 *     tools that opened channels to each other at once have two
 *     connections, and the peer answers on the one it finds first.
 *     Connections that arrive meanwhile are accepted and their handshakes
 *     served.
 * Results:
 *     The channel that is readable, or null with error 1053 (time-out) or
 *     1054.
 */
static vipcChan* waitReply(vipcChan* chan, int seconds) {
    time_t end = time(nullptr) + seconds;
    for (;;) {
        std::vector<vipcChan*> chans = {chan};
        if (chan->cntx != nullptr && chan->cntx->cid == CidMSG && chan != vipcVnsdChanV) {
            for (vipcChan* ch = vipcChanLst; ch != nullptr && chans.size() < 16; ch = ch->next) {
                if (ch != chan && ch != vipcVnsdChanV && ch->cntx != nullptr &&
                    ch->endpnt != nullptr && ch->cntx->pid == chan->cntx->pid &&
                    vipcCntxCmpHosts(ch->cntx->hnm, chan->cntx->hnm) == 0) {
                    chans.push_back(ch);
                }
            }
        }
        // Connections arriving meanwhile are accepted: their tool may be
        // waiting for this one before it can answer.
        size_t peers = chans.size();
        for (vipcChan* l = vipcChanServerLst; l != nullptr; l = l->next) {
            vipcIsockAddr* a = l->endpnt != nullptr && l->endpnt->type == EndpntISOCK
                                   ? static_cast<vipcIsockAddr*>(l->endpnt->addr) : nullptr;
            if (a != nullptr && a->state == IsockACCEPTING && l->hndlr != nullptr &&
                !vipcIsockAcceptPaused(l)) {
                chans.push_back(l);
            }
        }
        // So are the handshakes of connections accepted before.
        size_t listeners = chans.size();
        vipcChan* accepting[16];
        int k = vipcIsockHandshaking(accepting, 16);
        for (int i = 0; i < k && i < 16; i++) chans.push_back(accepting[i]);
        std::vector<struct pollfd> p;
        for (vipcChan* ch : chans) p.push_back({ch->endpnt->fd, POLLIN, 0});
        long left = long(end - time(nullptr));
        int ready = poll(p.data(), nfds_t(p.size()), left > 0 ? int(left * 1000) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            vipcErrAdd(VIPC_CHAN_WAITFAIL, 1);
            return nullptr;
        }
        for (size_t i = 0; i < peers; i++) {
            if (p[i].revents != 0) return chans[i];
        }
        for (size_t i = listeners; i < p.size(); i++) {
            if (p[i].revents != 0) vipcIsockHandshakeInput(qxWord(chans[i]));
        }
        for (size_t i = peers; i < listeners; i++) {
            if ((p[i].revents & POLLIN) != 0) vipcIsockAccept(qxWord(chans[i]));
        }
        vipcErrClear(0);
        if (ready == 0 && left <= 0) {
            vipcErrAdd(VIPC_CHAN_WAITTIME, 0);
            return nullptr;
        }
    }
}

// Whether a message is the name server's answer to an earlier send (a
// registration sent without waiting is acknowledged all the same).
static bool isVnsdAnswer(vipcMsg* m) {
    return m->src != nullptr && m->src->tid != nullptr && strcmp(m->src->tid, "Vnsd") == 0 &&
           (strcmp(m->mid, "Acknowledgment") == 0 || strcmp(m->mid, "Negative Acknowledgment") == 0);
}

// Reads and drops every message already waiting on the channel.
static void dropWaiting(vipcChan* chan) {
    while (chan != nullptr && vipcChanWait(chan, ModeREAD, 0) == 0) {
        int more;
        vipcMsg* m = vitcDsptch_Receive(chan, &more);
        if (m == nullptr) break;   // a record not yet whole, or a closed peer
        vipcMsgDestroy(m);
    }
    vipcErrClear(0);
}

/*
 * awaitReply --
 *     Waits up to seconds for one whole message on the channel (or on
 *     another channel to its tool, see waitReply); a record that arrives in
 *     pieces is gathered across the waits.
 * Results:
 *     The message, owned by the caller; null with *late set after the time
 *     limit (error 1053), else null with the receive's error.
 */
static vipcMsg* awaitReply(vipcChan* chan, int seconds, bool* late) {
    time_t end = time(nullptr) + seconds;
    *late = false;
    for (;;) {
        long left = long(end - time(nullptr));
        vipcChan* from = waitReply(chan, left > 0 ? int(left) : 0);
        if (from == nullptr) {
            *late = true;
            return nullptr;
        }
        int more;
        vipcMsg* m = vitcDsptch_Receive(from, &more);
        if (!more) return m;
    }
}

// The channel a call waits on for its replies, or null with an error.
static vipcChan* waitChan(vipcCntx* dest, int flags, bool start) {
    if ((flags & FlgBROADCAST) != 0) {
        if (vipcVnsdProcess == 0) {
            vipcErrAdd(VIPC_CALL_BRDNOTVNSD, 0);
            return nullptr;
        }
        if (vipcBrdChanV == nullptr) vipcErrAdd(VIPC_CALL_NOBRD, 0);
        return vipcBrdChanV;
    }
    vipcChan* chan = nullptr;
    if ((flags & (FlgVNSD | FlgMULTI)) != 0 || flags == 0) {
        if (vipcReplyChanV == nullptr && start && vipcVnsdProcess == 0) vitcInit();
        chan = vipcReplyChanV != nullptr ? vipcReplyChanV : vipcVnsdChanV;
    } else if ((flags & FlgDIRECT) != 0 && dest != nullptr) {
        chan = dest->chan != nullptr ? dest->chan : vipcChanFind(dest, vipcChanLst);
        if (chan == nullptr && dest->tid != nullptr && strcmp(dest->tid, "Vnsd") == 0) {
            if (vipcVnsdChanV == nullptr && start && vipcVnsdProcess == 0) vitcInit();
            chan = vipcVnsdChanV;
        }
    }
    if (chan == nullptr && start) vipcErrAdd(VIPC_CALL_NOWAIT, 0);
    return chan;
}

/*
 * vitcCall --
 *     Sends with CALL and waits for the reply; with MULTI or MANY (and
 *     without SINGLE) further replies are collected until none comes for
 *     the additional time-out.  Replies already waiting before the send
 *     are dropped first: a reply carries no call id.
 * Results:
 *     The first reply (owned by the caller), or null with the pending
 *     error chain (1026, 1213, 1215, 1216, 1246, 1247, 1249, 1282).
 */
vipcMsg* vitcCall(const char* mid, vipcCntx* src, vipcCntx* dest, int length, int dtype,
                  qxWord data, vitcHandlerProc fn, qxWord fnData, int flags) {
    if ((flags & FlgDIRECT) != 0 && dest == nullptr) {
        vipcErrAdd(VIPC_CALL_NODEST, 0);
        return nullptr;
    }
    // A DIRECT call opens the channel to its tool as a send does, and it
    // stays open for the next call or send.
    if ((flags & FlgDIRECT) != 0 && (flags & FlgVNSD) == 0 &&
        (dest->tid == nullptr || strcmp(dest->tid, "Vnsd") != 0) && dest->chan == nullptr &&
        vipcChanFind(dest, vipcChanLst) == nullptr && !isThisTool(dest)) {
        if (vipcVnsdProcess == 0 && vipcVnsdChanV == nullptr) vitcInit();
        if (directChan(dest) == nullptr) {
            vipcErrAdd(VIPC_CALL_OPEN, 0);
            return nullptr;
        }
    }
    if ((flags & FlgDIRECT) == 0) dropWaiting(waitChan(dest, flags, false));
    if (vitcSend(mid, src, dest, length, dtype, data, flags | FlgCALL) != 0) {
        vipcErrAdd(VIPC_CALL_SEND, 0);
        return nullptr;
    }
    vipcChan* chan = waitChan(dest, flags, true);
    if (chan == nullptr) return nullptr;
    bool late;
    vipcMsg* reply = awaitReply(chan, vipcTimeOutReplyV, &late);
    if (late) {
        vipcErrAdd(VIPC_CALL_TIMEOUT, 0);
        return nullptr;
    }
    while (reply != nullptr && (flags & FlgVNSD) == 0 && isVnsdAnswer(reply)) {
        vipcMsgDestroy(reply);
        reply = awaitReply(chan, vipcTimeOutReplyV, &late);
    }
    if (reply == nullptr) {
        vipcErrAdd(VIPC_CALL_RECV, 0);
        return nullptr;
    }
    if (fn != nullptr) {
        fn(reply->mid, reply->src, reply->match, reply->length, reply->dtype, reply->data, fnData);
    }
    if ((flags & FlgSINGLE) != 0 || (flags & (FlgMULTI | FlgMANY)) == 0) return reply;
    vipcMsg* first = vipcMsgCopy(reply);
    vipcMsgDestroy(reply);
    for (;;) {
        vipcMsg* more = awaitReply(chan, vipcTimeOutReplyAddtnlV, &late);
        if (more == nullptr) break;
        if ((flags & FlgVNSD) == 0 && isVnsdAnswer(more)) {
            vipcMsgDestroy(more);
            continue;
        }
        if (fn != nullptr) {
            fn(more->mid, more->src, more->match, more->length, more->dtype, more->data, fnData);
        }
        vipcMsgDestroy(more);
    }
    vipcErrClear(0);
    return first;
}

/*
 * vitcIntraProcessWrite --
 *     Queues a serialised message for this tool and wakes the loop: the
 *     self-pipe carries its length.  The pipe is non-blocking; the buffer
 *     keeps the length too, so a wake-up the pipe could not take loses
 *     nothing (the next one serves every queued message).
 */
void vitcIntraProcessWrite(const char* bytes, int count) {
    uint32_t n = uint32_t(count);
    intraV.insert(intraV.end(), reinterpret_cast<const char*>(&n),
                  reinterpret_cast<const char*>(&n) + 4);
    intraV.insert(intraV.end(), bytes, bytes + count);
    if (vitcSelfPipeV[1] >= 0) {
        while (write(vitcSelfPipeV[1], &n, 4) < 0 && errno == EINTR) {}
    }
}

// The self-pipe's input handler: serves every queued message.
void vitcIntraProcessRead(qxWord fd) {
    char drain[256];
    while (read(int(fd), drain, sizeof drain) < 0 && errno == EINTR) {}
    while (intraV.size() >= 4) {
        uint32_t n;
        memcpy(&n, intraV.data(), 4);
        if (intraV.size() < 4 + size_t(n)) break;
        uint32_t at = 0;
        vipcMsg* m = vipcXtractMsg(intraV.data() + 4, &at, n);
        intraV.erase(intraV.begin(), intraV.begin() + 4 + n);
        if (m == nullptr) {
            vipcErrAdd(VIPC_RECV_BAD, 0);
            continue;
        }
        vitcDispatch(m->mid, m->src, m->match, m->length, m->dtype, m->data);
        vipcMsgDestroy(m);
    }
}

void vitcIntraProcessFree() {
    intraV.clear();
    intraV.shrink_to_fit();
}

/*
 * vitcPing --
 *     The handler of "Ping" (answered with "Pong" to the pinging source)
 *     and "Pong" (logged).
 */
void vitcPing(const char* mid, vipcCntx* src, vipcCntx*, int, int, qxWord, qxWord) {
    if (mid == nullptr || src == nullptr) return;
    if (strcmp(mid, "Ping") == 0) {
        vipcLog(4, "Ping: %s\n", vipcCntxToStr(src));
        if (vitcSend("Pong", vipcCntxDflt, src, 0, DTypeVOID, 0, FlgDIRECT | FlgINC_SEQ_NUM) != 0) {
            vipcErrAdd(VIPC_PING_REPLY, 0);
            vipcLog(1, "%s\n\n", vipcErrGetStr());
        }
    } else if (strcmp(mid, "Pong") == 0) {
        vipcLog(4, "Pong: %s\n", vipcCntxToStr(src));
    }
}
