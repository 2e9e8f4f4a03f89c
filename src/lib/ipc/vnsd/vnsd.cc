// vnsd.cc -- the name server: keeps, for every connected tool, its stream,
// its registered server channels, its dispatch entries and its aliases;
// answers tools' questions on their reply channels and passes multicast
// messages on to every tool with a matching entry.
//
//   vnsd [-f]      -f: stay in the foreground
//
// Every tool's stream is read only as the loop finds it ready and never
// waited on: a record is gathered as it arrives, and a tool that stops
// half-way through one is dropped at its time-out while the others are
// served.  Only this host, or the hosts VIPC_HOSTS lists, may connect.
//
// Environment: VNSD_DFMLIO (port), VNSD_HOSTNAME, VNSD_PIDFILE, VNSD_LOG,
// VNSD_IDLE_SECS (exit after that many seconds without a tool).

#include "vipcEvent.h"
#include "vipcFrame.h"
#include "vipcIsock.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vipcWire.h"
#include "vitc.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Tool {
    vipcChan* conn = nullptr;                  // its stream to us
    std::vector<vipcChan*> chans;              // registered server channels (owned)
    std::vector<vipcDsptch*> entries;          // registered dispatch entries (owned)
    std::vector<std::pair<std::string, std::string>> aliases;
    vipcChan* msgConn = nullptr;               // our connection to its message channel
    bool answered = false;                     // its handshake answer has come
};

std::vector<Tool*> toolsV;
FILE* logV;
time_t lastToolV;
int idleSecsV;

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* format, ...) {
    if (logV == nullptr) return;
    va_list args;
    va_start(args, format);
    vfprintf(logV, format, args);
    va_end(args);
    fputc('\n', logV);
    fflush(logV);
}

Tool* toolOf(vipcChan* conn) {
    for (Tool* t : toolsV) if (t->conn == conn) return t;
    return nullptr;
}

void freeEntry(vipcDsptch* d) {
    vipcCntxDestroy(d->own);
    vipcCntxDestroy(d->src);
    vipcHndlrDestroy(d->hndlr);
    vipcDsptchDestroy(d);
}

// Writes a message on a channel as one record; false when it failed.
bool writeMsg(vipcChan* chan, vipcMsg* m) {
    uint32_t size = 0;
    char* bytes = vipcXchangeMsg(m, nullptr, &size);
    bool ok = bytes != nullptr && vipcChanWrite(chan, bytes, int(size), FlgRECORD) == int(size);
    qxMemFree(bytes);
    return ok;
}

// The registered channel of any tool with this process, host and channel id.
vipcChan* registeredChan(vipcCntx* c, int cid) {
    for (Tool* t : toolsV) {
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
void answer(vipcCntx* to, const char* mid, int dtype, qxWord data) {
    vipcChan* reg = registeredChan(to, CidREPLY);
    if (reg == nullptr) {
        logLine("no reply channel for %s", vipcCntxToStr(to));
        return;
    }
    vipcIsockAddr* a = static_cast<vipcIsockAddr*>(reg->endpnt->addr);
    vipcChan* chan = vitcIsockOpen("vitcTidDFLT", "vitcNameDFLT", CidREPLY, ModeCLIENT, 0, 0,
                                   ntohs(a->local.sin_port), a->local.sin_addr.s_addr, IsockDGRAM,
                                   nullptr, 0, 0);
    if (chan == nullptr) {
        vipcErrClear(0);
        return;
    }
    vipcMsg m = {vipcMsgVERSION, const_cast<char*>(mid), vitcCntxInt, to, 0, dtype, data, 0};
    writeMsg(chan, &m);
    vipcChanClose(chan);
    vipcErrClear(0);
}

// Whether an entry takes a message (the dispatcher's matching rule).
bool entryTakes(vipcDsptch* d, vipcMsg* inner) {
    return strcmp(d->mid, inner->mid) == 0 &&
           (d->src == nullptr || vipcCntxCmp(d->src, inner->src) != -1) &&
           (inner->match == nullptr || vipcCntxCmp(inner->match, d->own) != -1);
}

/*
 * onDelivery --
 *     The input handler of our connections to tools' message channels:
 *     takes the answer to the handshake, which was not waited for, and
 *     forgets a connection that has closed.
 */
void onDelivery(qxWord word) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(word);
    Tool* t = nullptr;
    for (Tool* o : toolsV) if (o->msgConn == chan) t = o;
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

// Sends a message to a tool over our kept connection to its message
// channel; a new connection offers its handshake and does not wait for the
// answer, so that a tool slow to answer holds up no other.
void deliver(Tool* t, vipcMsg* m) {
    for (int attempt = 0; attempt < 2; attempt++) {
        if (t->msgConn == nullptr) {
            vipcChan* reg = nullptr;
            for (vipcChan* ch : t->chans) if (ch->cntx->cid == CidMSG) reg = ch;
            if (reg == nullptr) return;
            vipcIsockAddr* a = static_cast<vipcIsockAddr*>(reg->endpnt->addr);
            t->answered = false;
            t->msgConn = vitcIsockOpen(reg->cntx->tid, reg->cntx->name, CidMSG, ModeCLIENT, 0, 0,
                                       ntohs(a->local.sin_port), a->local.sin_addr.s_addr,
                                       IsockSTREAM, onDelivery, 0,
                                       int(FlgCHAN_ARG) | int(IsockANSWER_LATER));
            if (t->msgConn == nullptr) {
                logLine("cannot reach the message channel: %s", vipcErrGetStr());
                return;
            }
        }
        if (writeMsg(t->msgConn, m)) {
            logLine("delivered %s seq %d", m->mid, m->seq);
            return;
        }
        logLine("delivery of %s failed: %s", m->mid, vipcErrGetStr());
        vipcErrClear(0);
        vipcChanClose(t->msgConn);
        t->msgConn = nullptr;
    }
}

void deferredForget(Tool* t);

void toolDrop(Tool* t) {
    toolsV.erase(std::find(toolsV.begin(), toolsV.end(), t));
    deferredForget(t);
    vipcCntx* gone = vipcCntxCopy(t->conn->cntx);
    gone->chan = nullptr;
    logLine("tool gone %s", vipcCntxToStr(gone));
    for (vipcChan* ch : t->chans) vipcChanDestroy(ch);
    for (vipcDsptch* d : t->entries) freeEntry(d);
    if (t->msgConn != nullptr) vipcChanClose(t->msgConn);
    delete t;
    // Addressed to every tool (the data names the one that went): a
    // tool's handlers match the message's destination against their own.
    vipcCntx* every = vitcCntxCreate(0, 0, 0, "*", "*", nullptr, 0, 0);
    vipcMsg m = {vipcMsgVERSION, const_cast<char*>("ToolStopped"), vitcCntxInt, every, 0,
                 DTypeCNTX, qxWord(gone), 0};
    for (Tool* other : toolsV) {
        vnsdMsgSeqNumV = vnsdMsgSeqNumV % 99 + 1;
        m.seq = vnsdMsgSeqNumV;
        deliver(other, &m);
    }
    vipcCntxDestroy(every);
    vipcCntxDestroy(gone);
    if (toolsV.empty()) lastToolV = time(nullptr);
}

bool sameEntry(vipcDsptch* a, vipcDsptch* b) {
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
    Tool* t;
    vipcMsg* m;                // owned
};

std::deque<Deferred> deferredV;
// For each stream that held unread bytes when a question was put off, the
// count of bytes it must have given before the question is answered.
std::vector<std::pair<vipcChan*, unsigned long long>> barrierV;

bool isQuestion(vipcMsg* m) {
    return strcmp(m->mid, "Get Server Channel") == 0 || strcmp(m->mid, "Multicast Message") == 0;
}

int unreadBytes(vipcChan* chan) {
    int n = 0;
    if (ioctl(chan->endpnt->fd, FIONREAD, &n) != 0) n = 0;
    return n;
}

// Adds the unread bytes of every other tool's stream to the barrier.
void barrierRaise(Tool* asking) {
    for (Tool* o : toolsV) {
        if (o == asking) continue;
        int n = unreadBytes(o->conn);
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
bool barrierPassed() {
    std::vector<std::pair<vipcChan*, unsigned long long>> left;
    for (auto& b : barrierV) {
        if (toolOf(b.first) != nullptr && vipcFrameTaken(b.first) < b.second &&
            unreadBytes(b.first) > 0) {
            left.push_back(b);
        }
    }
    barrierV.swap(left);
    return barrierV.empty();
}

bool hasDeferred(Tool* t) {
    for (const Deferred& d : deferredV) if (d.t == t) return true;
    return false;
}

void deferredForget(Tool* t) {
    for (auto at = deferredV.begin(); at != deferredV.end();) {
        if (at->t == t) {
            vipcMsgDestroy(at->m);
            at = deferredV.erase(at);
        } else {
            ++at;
        }
    }
}

void serve(Tool* t, vipcMsg* m);

// Serves a received message now, or puts it off behind a question.
void take(Tool* t, vipcMsg* m) {
    bool question = isQuestion(m);
    if (question) barrierRaise(t);
    if ((question || hasDeferred(t)) && (!deferredV.empty() || !barrierPassed())) {
        logLine("%s from %s waits for earlier messages", m->mid, vipcCntxToStr(m->src));
        deferredV.push_back({t, m});
        return;
    }
    serve(t, m);
    vipcMsgDestroy(m);
}

// Serves, in order, the messages put off, once the barrier has passed.
void serveDeferred() {
    if (deferredV.empty() || !barrierPassed()) return;
    while (!deferredV.empty()) {
        Deferred d = deferredV.front();
        deferredV.pop_front();
        serve(d.t, d.m);
        vipcMsgDestroy(d.m);
        vipcErrClear(0);
    }
}

void serve(Tool* t, vipcMsg* m) {
    const char* mid = m->mid;
    logLine("%s from %s", mid, vipcCntxToStr(m->src));
    if (strcmp(mid, "Channel Registration") == 0 && m->dtype == DTypeCHAN && m->data != 0) {
        t->chans.push_back(reinterpret_cast<vipcChan*>(m->data));
        m->dtype = DTypeVOID;
        m->data = 0;
        answer(m->src, "Acknowledgment", DTypeVOID, 0);
    } else if (strncmp(mid, "Multicast Message Registration", 30) == 0 &&
               m->dtype == DTypeDSPTCH && m->data != 0) {
        vipcDsptch* d = reinterpret_cast<vipcDsptch*>(m->data);
        logLine("registered \"%s\"", d->mid);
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
        for (Tool* o : toolsV) {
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
        std::vector<Tool*> to;
        for (Tool* o : toolsV) {
            for (vipcDsptch* d : o->entries) {
                if (entryTakes(d, inner)) {
                    to.push_back(o);
                    break;
                }
            }
        }
        logLine("multicast \"%s\" to %zu tools", inner->mid, to.size());
        for (Tool* o : to) {
            vnsdMsgSeqNumV = vnsdMsgSeqNumV % 99 + 1;
            m->seq = vnsdMsgSeqNumV;
            deliver(o, m);
        }
    } else if (strcmp(mid, "vshutdown") == 0) {
        answer(m->src, "Acknowledgment", DTypeVOID, 0);
        toolDrop(t);
    } else {
        answer(m->src, "Negative Acknowledgment", DTypeINT, VIPC_CHAN_GETSRVNOCHAN);
    }
}

// The input handler of every tool's stream.
void onTool(qxWord word) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(word);
    Tool* t = toolOf(chan);
    if (t == nullptr) {
        t = new Tool;
        t->conn = chan;
        toolsV.push_back(t);
        logLine("tool connected %s", vipcCntxToStr(chan->cntx));
    }
    vipcErrClear(0);
    int more;
    vipcMsg* m = vitcDsptch_Receive(chan, &more);
    if (m == nullptr) {
        bool closed = false;
        for (qxErr* e = vipcErrV; e != nullptr; e = e->next) closed |= e->number == VIPC_PEER_CLOSED;
        if (closed) logLine("stream closed: %s", vipcErrGetStr());
        vipcErrClear(0);
        if (closed) {
            if (toolOf(chan) != nullptr) toolDrop(t);
            vipcChanClose(chan);
        }
    } else {
        take(t, m);
        vipcErrClear(0);
    }
    serveDeferred();
}

void onIdleTimer(qxWord) {
    serveDeferred();
    if (idleSecsV > 0 && toolsV.empty() && time(nullptr) - lastToolV >= idleSecsV) {
        logLine("idle, exiting");
        exit(0);
    }
    vipcTimerAdd(1, 0, onIdleTimer, 0);
}

// A refused connection, in the log.
void onRefused(const char* peer) {
    logLine("refused a connection from %s: that host is not allowed", peer);
}

}   // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && strcmp(argv[1], "-f") != 0)) {
        fprintf(stderr, "usage: vnsd [-f]\n    -f  stay in the foreground\n");
        return 2;
    }
    bool foreground = argc == 2;
    vipcVnsdProcess = 1;
    vipcIsockRefusedFn = onRefused;
    vitcInit();
    vitcCntxSetTid(vitcCntxInt, "Vnsd");
    const char* logName = getenv("VNSD_LOG");
    if (logName != nullptr && *logName) logV = fopen(logName, "a");
    int port = vipcIsockPortNum("vnsd", "tcp", 58927);
    vipcChan* listener = vitcIsockOpen("Vnsd", "vitcNameDFLT", CidMSG, ModeSERVER, port, 0, 0, 0,
                                       IsockSTREAM, onTool, 0, FlgCHAN_ARG);
    if (listener == nullptr) {
        fprintf(stderr, "vnsd: cannot listen on port %d: %s\n", port, vipcErrGetStr());
        return 1;
    }
    logLine("listening on port %d", port);
    if (!foreground) {
        fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid > 0) _exit(0);
        setsid();
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            if (null > 2) close(null);
        }
    }
    const char* pidName = getenv("VNSD_PIDFILE");
    if (pidName != nullptr && *pidName) {
        FILE* f = fopen(pidName, "w");
        if (f != nullptr) {
            fprintf(f, "%d\n", int(getpid()));
            fclose(f);
        }
    }
    const char* idle = getenv("VNSD_IDLE_SECS");
    idleSecsV = idle != nullptr ? atoi(idle) : 0;
    lastToolV = time(nullptr);
    vipcTimerAdd(1, 0, onIdleTimer, 0);
    vipcEventLoop();
    return 0;
}
