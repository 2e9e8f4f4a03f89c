// vnsdServe.cc -- the name server's handling of what tools send: keeps, for
// every connected tool, its registered server channels, its dispatch
// entries and its aliases; answers tools' questions on their reply channels
// and passes multicast messages on to every tool with a matching entry.

#include "vnsdServe.h"

#include "vipcErr.h"
#include "vipcFrame.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vipcWire.h"
#include "vitc.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <sys/ioctl.h>

std::vector<vnsdTool*> vnsdToolsV;
FILE* vnsdLogV;
time_t vnsdLastToolV;

static void deferredForget(vnsdTool* t);
static void serve(vnsdTool* t, vipcMsg* m);

/*
 * ----------------------------------------------------------------------
 * The outside: sockets
 * ----------------------------------------------------------------------
 */

// Writes a message on a channel as one record; false when it failed.
static bool sockWrite(vipcChan* chan, vipcMsg* m) {
    uint32_t size = 0;
    char* bytes = vipcXchangeMsg(m, nullptr, &size);
    bool ok = bytes != nullptr && vipcChanWrite(chan, bytes, int(size), FlgRECORD) == int(size);
    qxMemFree(bytes);
    return ok;
}

// Every answer leaves through one datagram socket, kept from the first: an
// answer needs no descriptor of its own, so that tools are still answered
// while the descriptors have run out.
static vipcChan* replyChanV;

static void sockReply(const vipcIsockAddr* to, vipcMsg* m) {
    if (replyChanV == nullptr) {
        replyChanV = vitcIsockOpen("vitcTidDFLT", "vitcNameDFLT", CidREPLY, ModeCLIENT, 0, 0, 0,
                                   0, IsockDGRAM, nullptr, 0, 0);
    }
    if (replyChanV == nullptr) {
        vipcErrClear(0);
        return;
    }
    vipcIsockAddr* a = static_cast<vipcIsockAddr*>(replyChanV->endpnt->addr);
    a->peer.sin_port = to->local.sin_port;
    a->peer.sin_addr = to->local.sin_addr;
    sockWrite(replyChanV, m);
    vipcErrClear(0);
}

/*
 * onDelivery --
 *     The input handler of our connections to tools' message channels:
 *     takes the answer to the handshake, which was not waited for, and
 *     forgets a connection that has closed.
 */
static void onDelivery(qxWord word) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(word);
    vnsdTool* t = nullptr;
    for (vnsdTool* o : vnsdToolsV) if (o->msgConn == chan) t = o;
    char record[4096];
    vipcErrClear(0);
    int n = vipcChanRead(chan, record, sizeof record, FlgRECORD);
    if (n == vipcFrameMORE) return;
    if (n >= 0) {
        if (t != nullptr && !t->answered) vipcIsockTakeAnswer(chan, record, n);
        if (t != nullptr) t->answered = true;
        vipcErrClear(0);
        return;
    }
    vipcErrClear(0);
    if (t != nullptr) t->msgConn = nullptr;
    vipcChanClose(chan);
}

// A new connection offers its handshake and does not wait for the answer,
// so that a tool slow to answer holds up no other.  Until the answer comes
// (from a stopped tool it never does) the connection is named after the
// registered channel: its process and host, not this one's.
static vipcChan* sockConnect(vipcChan* reg, const vipcIsockAddr* at) {
    vipcChan* chan = vitcIsockOpen(reg->cntx->tid, reg->cntx->name, CidMSG, ModeCLIENT, 0, 0,
                                   ntohs(at->local.sin_port), at->local.sin_addr.s_addr, IsockSTREAM,
                                   onDelivery, 0, int(FlgCHAN_ARG) | int(IsockANSWER_LATER));
    if (chan != nullptr) {
        vipcCntxSetGid(chan->cntx, reg->cntx->gid);
        vipcCntxSetUid(chan->cntx, reg->cntx->uid);
        vipcCntxSetFid(chan->cntx, reg->cntx->fid);
        vipcCntxSetHnm(chan->cntx, reg->cntx->hnm);
        vipcCntxSetPid(chan->cntx, reg->cntx->pid);
    }
    return chan;
}

static int sockUnread(vipcChan* conn) {
    int n = 0;
    if (ioctl(conn->endpnt->fd, FIONREAD, &n) != 0) n = 0;
    return n;
}

const vnsdProcs vnsdSocketProcs = {sockReply, sockConnect, sockWrite, vipcChanClose, sockUnread};
const vnsdProcs* vnsdProcsV = &vnsdSocketProcs;

/*
 * ----------------------------------------------------------------------
 * Tools
 * ----------------------------------------------------------------------
 */

void vnsdLog(const char* format, ...) {
    if (vnsdLogV == nullptr) return;
    va_list args;
    va_start(args, format);
    vfprintf(vnsdLogV, format, args);
    va_end(args);
    fputc('\n', vnsdLogV);
    fflush(vnsdLogV);
}

std::string vnsdRefusedLine(const char* peer, long count, long last) {
    std::string host = peer;
    if (last == 0) return "refused a connection from " + host + ": that host is not allowed";
    std::string more = std::to_string(count) + (count == 1 ? " more connection" : " more connections");
    return "refused " + more + " from " + host + " since the report at " + vipcIsockClockText(last) +
           ": that host is not allowed";
}

vnsdTool* vnsdToolOf(vipcChan* conn) {
    for (vnsdTool* t : vnsdToolsV) if (t->conn == conn) return t;
    return nullptr;
}

vnsdTool* vnsdToolAdd(vipcChan* conn) {
    vnsdTool* t = new vnsdTool;
    t->conn = conn;
    vnsdToolsV.push_back(t);
    vnsdLog("tool connected %s", vipcCntxToStr(conn->cntx));
    return t;
}

static void freeEntry(vipcDsptch* d) {
    vipcCntxDestroy(d->own);
    vipcCntxDestroy(d->src);
    vipcHndlrDestroy(d->hndlr);
    vipcDsptchDestroy(d);
}

// The Internet address of a registered channel, or null when a peer
// registered an end point of another kind under that channel id.
static const vipcIsockAddr* isockAddrOf(vipcChan* reg) {
    vipcEndpnt* e = reg->endpnt;
    if (e == nullptr || e->type != EndpntISOCK || e->addr == nullptr) return nullptr;
    return static_cast<const vipcIsockAddr*>(e->addr);
}

// The registered channel of any tool with this process, host and channel id.
static vipcChan* registeredChan(vipcCntx* c, int cid) {
    for (vnsdTool* t : vnsdToolsV) {
        for (vipcChan* ch : t->chans) {
            if (ch->cntx->pid == c->pid && ch->cntx->cid == cid &&
                vipcCntxCmpHosts(ch->cntx->hnm, c->hnm) == 0) {
                return ch;
            }
        }
    }
    return nullptr;
}

// Answers on the caller's reply channel (a datagram).
static void answer(vipcCntx* to, const char* mid, int dtype, qxWord data) {
    vipcChan* reg = registeredChan(to, CidREPLY);
    const vipcIsockAddr* at = reg != nullptr ? isockAddrOf(reg) : nullptr;
    if (at == nullptr) {
        vnsdLog("no reply channel for %s", vipcCntxToStr(to));
        return;
    }
    vipcMsg m = {vipcMsgVERSION, const_cast<char*>(mid), vitcCntxInt, to, 0, dtype, data, 0};
    vnsdProcsV->reply(at, &m);
}

// Whether an entry takes a message (the dispatcher's matching rule).
static bool entryTakes(vipcDsptch* d, vipcMsg* inner) {
    return strcmp(d->mid, inner->mid) == 0 &&
           (d->src == nullptr || vipcCntxCmp(d->src, inner->src) != -1) &&
           (inner->match == nullptr || vipcCntxCmp(inner->match, d->own) != -1);
}

// Sends a message to a tool over our kept connection to its message
// channel, connecting once more when the kept one has failed.
static void deliver(vnsdTool* t, vipcMsg* m) {
    for (int attempt = 0; attempt < 2; attempt++) {
        if (t->msgConn == nullptr) {
            vipcChan* reg = nullptr;
            for (vipcChan* ch : t->chans) if (ch->cntx->cid == CidMSG) reg = ch;
            const vipcIsockAddr* at = reg != nullptr ? isockAddrOf(reg) : nullptr;
            if (at == nullptr) return;
            t->answered = false;
            t->msgConn = vnsdProcsV->connect(reg, at);
            if (t->msgConn == nullptr) {
                vnsdLog("cannot reach the message channel: %s", vipcErrGetStr());
                return;
            }
        }
        if (vnsdProcsV->write(t->msgConn, m)) {
            vnsdLog("delivered %s seq %d", m->mid, m->seq);
            return;
        }
        bool full = vipcErrPending(VIPC_ISOCK_QUEUEFULL);
        vnsdLog("delivery of %s failed: %s", m->mid, vipcErrGetStr());
        vipcErrClear(0);
        vnsdProcsV->close(t->msgConn);
        t->msgConn = nullptr;
        if (full) {
            // A tool that stopped reading: dropped as if it had gone, once
            // the message being served is done (see vnsdDropOverflowed).
            t->overflowed = true;
            return;
        }
    }
}

/*
 * vnsdDropOverflowed --
 *     Drops every tool for which too much waited unsent, and closes its
 *     stream, so that it connects and registers again as after a restart
 *     of the name server.  Telling the others may overflow more of them.
 */
void vnsdDropOverflowed() {
    for (;;) {
        auto at = std::find_if(vnsdToolsV.begin(), vnsdToolsV.end(),
                               [](vnsdTool* t) { return t->overflowed; });
        if (at == vnsdToolsV.end()) return;
        vnsdTool* t = *at;
        vipcChan* conn = t->conn;
        vnsdLog("closing the connection of %s: it stopped reading", vipcCntxToStr(conn->cntx));
        vnsdToolDrop(t);
        vipcChanClose(conn);
    }
}

static void barrierForget(vipcChan* conn);

/*
 * vnsdToolDrop --
 *     Forgets a tool that has gone: its channels, entries and put-off
 *     messages, and tells every other tool with "ToolStopped".
 * Side effects:
 *     Frees the tool record; its own stream is the caller's to close.
 */
void vnsdToolDrop(vnsdTool* t) {
    vnsdToolsV.erase(std::find(vnsdToolsV.begin(), vnsdToolsV.end(), t));
    deferredForget(t);
    barrierForget(t->conn);
    vipcCntx* gone = vipcCntxCopy(t->conn->cntx);
    gone->chan = nullptr;
    vnsdLog("tool gone %s", vipcCntxToStr(gone));
    for (vipcChan* ch : t->chans) vipcChanDestroy(ch);
    for (vipcDsptch* d : t->entries) freeEntry(d);
    if (t->msgConn != nullptr) vnsdProcsV->close(t->msgConn);
    delete t;
    // Addressed to every tool (the data names the one that went): a
    // tool's handlers match the message's destination against their own.
    vipcCntx* every = vitcCntxCreate(0, 0, 0, "*", "*", nullptr, 0, 0);
    vipcMsg m = {vipcMsgVERSION, const_cast<char*>("ToolStopped"), vitcCntxInt, every, 0,
                 DTypeCNTX, qxWord(gone), 0};
    for (vnsdTool* other : vnsdToolsV) {
        if (other->overflowed) continue;
        vnsdMsgSeqNumV = vnsdMsgSeqNumV % 99 + 1;
        m.seq = vnsdMsgSeqNumV;
        deliver(other, &m);
    }
    vipcCntxDestroy(every);
    vipcCntxDestroy(gone);
    if (vnsdToolsV.empty()) vnsdLastToolV = time(nullptr);
}

static bool sameEntry(vipcDsptch* a, vipcDsptch* b) {
    return strcmp(a->mid, b->mid) == 0 && vipcCntxCmp(a->own, b->own) == CntxALL;
}

/*
 * ----------------------------------------------------------------------
 * Questions wait for what other tools sent before them
 * ----------------------------------------------------------------------
 *
 * A tool's question ("Get Server Channel", "Multicast Message") must not
 * overtake what other tools sent before it (a tool registers its channel,
 * then another asks for it).  A question that arrives while other tools'
 * streams hold unread bytes waits, with every message of its tool behind
 * it, until the loop has read those bytes; the streams themselves are read
 * only by the loop.
 */

struct Deferred {
    vnsdTool* t;
    vipcMsg* m;                // owned
};

static std::deque<Deferred> deferredV;
// For each stream that held unread bytes when a question was put off, the
// count of bytes it must have given before the question is answered.
static std::vector<std::pair<vipcChan*, unsigned long long>> barrierV;

static bool isQuestion(vipcMsg* m) {
    return strcmp(m->mid, "Get Server Channel") == 0 || strcmp(m->mid, "Multicast Message") == 0;
}

// Adds the unread bytes of every other tool's stream to the barrier.
static void barrierRaise(vnsdTool* asking) {
    for (vnsdTool* o : vnsdToolsV) {
        if (o == asking) continue;
        int n = vnsdProcsV->unread(o->conn);
        if (n <= 0) continue;
        unsigned long long target = vipcFrameTaken(o->conn) + (unsigned long long)n;
        bool found = false;
        for (auto& b : barrierV) {
            if (b.first == o->conn) {
                b.second = std::max(b.second, target);
                found = true;
            }
        }
        if (!found) barrierV.emplace_back(o->conn, target);
    }
}

// Whether every byte of the barrier has been read (or its tool has gone).
static bool barrierPassed() {
    std::vector<std::pair<vipcChan*, unsigned long long>> left;
    for (auto& b : barrierV) {
        if (vnsdToolOf(b.first) != nullptr && vipcFrameTaken(b.first) < b.second &&
            vnsdProcsV->unread(b.first) > 0) {
            left.push_back(b);
        }
    }
    barrierV.swap(left);
    return barrierV.empty();
}

// A stream that has gone leaves the barrier at once: a new stream given
// the same record must not inherit its count.
static void barrierForget(vipcChan* conn) {
    std::erase_if(barrierV, [conn](const auto& b) { return b.first == conn; });
}

static bool hasDeferred(vnsdTool* t) {
    for (const Deferred& d : deferredV) if (d.t == t) return true;
    return false;
}

static void deferredForget(vnsdTool* t) {
    for (auto at = deferredV.begin(); at != deferredV.end();) {
        if (at->t == t) {
            vipcMsgDestroy(at->m);
            at = deferredV.erase(at);
        } else {
            ++at;
        }
    }
}

/*
 * vnsdTake --
 *     Serves a message received from a tool now, or puts it off behind a
 *     question.
 * Side effects:
 *     Takes the message (frees it once served).
 */
void vnsdTake(vnsdTool* t, vipcMsg* m) {
    bool question = isQuestion(m);
    if (question) barrierRaise(t);
    if ((question || hasDeferred(t)) && (!deferredV.empty() || !barrierPassed())) {
        vnsdLog("%s from %s waits for earlier messages", m->mid, vipcCntxToStr(m->src));
        deferredV.push_back({t, m});
        return;
    }
    serve(t, m);
    vipcMsgDestroy(m);
}

// Serves, in order, the messages put off, once the barrier has passed.
void vnsdServeDeferred() {
    if (deferredV.empty() || !barrierPassed()) return;
    while (!deferredV.empty()) {
        Deferred d = deferredV.front();
        deferredV.pop_front();
        serve(d.t, d.m);
        vipcMsgDestroy(d.m);
        vipcErrClear(0);
    }
}

/*
 * ----------------------------------------------------------------------
 * One message
 * ----------------------------------------------------------------------
 */

static void serve(vnsdTool* t, vipcMsg* m) {
    const char* mid = m->mid;
    vnsdLog("%s from %s", mid, vipcCntxToStr(m->src));
    if (strcmp(mid, "Channel Registration") == 0 && m->dtype == DTypeCHAN && m->data != 0) {
        t->chans.push_back(reinterpret_cast<vipcChan*>(m->data));
        m->dtype = DTypeVOID;
        m->data = 0;
        answer(m->src, "Acknowledgment", DTypeVOID, 0);
    } else if (strncmp(mid, "Multicast Message Registration", 30) == 0 &&
               m->dtype == DTypeDSPTCH && m->data != 0) {
        vipcDsptch* d = reinterpret_cast<vipcDsptch*>(m->data);
        vnsdLog("registered \"%s\"", d->mid);
        t->entries.push_back(d);
        m->dtype = DTypeVOID;
        m->data = 0;
        if (strcmp(mid, "Multicast Message Registration") == 0) {
            answer(m->src, "Acknowledgment", DTypeVOID, 0);
        }
    } else if (strcmp(mid, "Multicast Message Unregistration") == 0 && m->dtype == DTypeDSPTCH) {
        vipcDsptch* d = reinterpret_cast<vipcDsptch*>(m->data);
        for (auto at = t->entries.begin(); d != nullptr && at != t->entries.end(); ++at) {
            if (sameEntry(*at, d)) {
                freeEntry(*at);
                t->entries.erase(at);
                break;
            }
        }
    } else if (strcmp(mid, "src cntx create") == 0 && m->dtype == DTypeCNTX && m->data != 0) {
        vipcCntx* c = reinterpret_cast<vipcCntx*>(m->data);
        if (c->tid != nullptr) t->aliases.emplace_back(c->tid, c->name != nullptr ? c->name : "*");
    } else if (strcmp(mid, "src cntx destroy") == 0 || strcmp(mid, "ToolStopped") == 0) {
        vipcCntx* c = m->dtype == DTypeCNTX ? reinterpret_cast<vipcCntx*>(m->data) : nullptr;
        for (auto at = t->aliases.begin(); c != nullptr && c->tid != nullptr && at != t->aliases.end(); ++at) {
            if (at->first == c->tid) {
                t->aliases.erase(at);
                break;
            }
        }
        if (strcmp(mid, "ToolStopped") == 0) answer(m->src, "Acknowledgment", DTypeVOID, 0);
    } else if (strcmp(mid, "Channel Unregistration") == 0) {
        // It names no channel: nothing changes.
    } else if (strcmp(mid, "Get Server Channel") == 0 && m->dtype == DTypeCNTX && m->data != 0) {
        vipcCntx* want = reinterpret_cast<vipcCntx*>(m->data);
        for (vnsdTool* o : vnsdToolsV) {
            for (vipcChan* ch : o->chans) {
                vipcCntx* c = ch->cntx;
                std::pair<std::string, std::string> as(c->tid ? c->tid : "", c->name ? c->name : "");
                bool hit = vipcCntxCmp(want, c) != -1;
                for (size_t i = 0; !hit && i < o->aliases.size(); i++) {
                    char* keepTid = c->tid;
                    char* keepName = c->name;
                    c->tid = const_cast<char*>(o->aliases[i].first.c_str());
                    c->name = const_cast<char*>(o->aliases[i].second.c_str());
                    hit = vipcCntxCmp(want, c) != -1;
                    c->tid = keepTid;
                    c->name = keepName;
                    if (hit) as = o->aliases[i];
                }
                if (!hit) continue;
                vipcChan* copy = vipcChanHardCopy(ch);
                if (copy == nullptr) {
                    // A registration whose end point cannot be copied
                    // names no channel another tool could use.
                    vipcErrClear(0);
                    continue;
                }
                vitcCntxSetTid(copy->cntx, as.first.c_str());
                vitcCntxSetName(copy->cntx, as.second.c_str());
                answer(m->src, "Acknowledgment", DTypeCHAN, qxWord(copy));
                vipcChanDestroy(copy);
                return;
            }
        }
        answer(m->src, "Negative Acknowledgment", DTypeINT, VIPC_CHAN_GETSRVNOCHAN);
    } else if (strcmp(mid, "Multicast Message") == 0 && m->dtype == DTypeMSG && m->data != 0) {
        vipcMsg* inner = reinterpret_cast<vipcMsg*>(m->data);
        std::vector<vnsdTool*> to;
        for (vnsdTool* o : vnsdToolsV) {
            for (vipcDsptch* d : o->entries) {
                if (entryTakes(d, inner)) {
                    to.push_back(o);
                    break;
                }
            }
        }
        vnsdLog("multicast \"%s\" to %zu tools", inner->mid, to.size());
        for (vnsdTool* o : to) {
            if (o->overflowed) continue;
            vnsdMsgSeqNumV = vnsdMsgSeqNumV % 99 + 1;
            m->seq = vnsdMsgSeqNumV;
            deliver(o, m);
        }
    } else if (strcmp(mid, "vshutdown") == 0) {
        answer(m->src, "Acknowledgment", DTypeVOID, 0);
        vnsdToolDrop(t);
    } else {
        answer(m->src, "Negative Acknowledgment", DTypeINT, VIPC_CHAN_GETSRVNOCHAN);
    }
}
