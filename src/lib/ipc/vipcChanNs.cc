// vipcChanNs.cc -- the name-server half of channels: finding an open
// channel to a tool, opening channels by context (a client asks the name
// server for the tool's server channel; a server registers itself), and
// the channel to the name server of another host.

#include "vipcIsock.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vitc.h"

#include <cstring>

vipcChan* (*vipcChanGetServerP)(vipcCntx* c, int flags) = vipcChanGetServer;

/*
 * vipcChanFind --
 *     The channel of the list that reaches the context's process (same
 *     process id, host and channel id); failing that, the one whose
 *     context matches it through an alias with the highest degree.
 */
vipcChan* vipcChanFind(vipcCntx* c, vipcChan* list) {
    if (c == nullptr) return nullptr;
    for (vipcChan* ch = list; ch != nullptr; ch = ch->next) {
        vipcCntx* cc = ch->cntx;
        if (cc != nullptr && cc->pid == c->pid && cc->cid == c->cid &&
            vipcCntxCmpHosts(cc->hnm, c->hnm) == 0) {
            return ch;
        }
    }
    vipcChan* best = nullptr;
    int bestDegree = -1;
    for (vipcChan* ch = list; ch != nullptr; ch = ch->next) {
        vitcAliasMatch* m = vitcAliasCntxMatch(ch->cntx, c);
        int degree = vitcAliasMatchGetDegree(m);
        vitcAliasMatchDestroy(m);
        if (degree > bestDegree) {
            best = ch;
            bestDegree = degree;
        }
    }
    return best;
}

// Sends "Channel Unregistration" for a registered server channel.
void vitcChanUnregister(vipcChan* chan) {
    if (chan == nullptr || chan->endpnt == nullptr || chan->endpnt->mode != ModeSERVER ||
        vipcVnsdProcess != 0 || vipcVnsdChanV == nullptr || chan->endpnt->type == EndpntPSEUDO ||
        chan->endpnt->type == EndpntSUBP || vipcCntxVnsd == nullptr) {
        return;
    }
    vipcCntx* src = vipcCntxDflt != nullptr ? vipcCntxDflt : vitcCntxInt;
    vitcSend("Channel Unregistration", src, vipcCntxVnsd, 0, DTypeVOID, 0, FlgVNSD);
    vipcErrClear(0);
}

/*
 * vipcChanGetServer --
 *     Asks the name server (of this host, or with FlgREMOTE of the
 *     context's host) for the server channel of the tool the context
 *     names.
 * Results:
 *     A new channel record (not open), or null (1066, 1067, 1068, 1303,
 *     or the number the name server answered).
 */
vipcChan* vipcChanGetServer(vipcCntx* c, int flags) {
    int base = flags & ~FlgREMOTE;
    if (c == nullptr || (base != 0 && base != FlgCHAN_ARG)) {
        vipcErrAdd(VIPC_CHAN_GETSRVARGS, 0);
        return nullptr;
    }
    vipcCntx* src = vipcCntxDflt != nullptr ? vipcCntxDflt : vitcCntxInt;
    vipcMsg* reply = nullptr;
    if ((flags & FlgREMOTE) == 0) {
        reply = vitcCall("Get Server Channel", src, vipcCntxVnsd, 0, DTypeCNTX, qxWord(c), nullptr,
                         0, FlgVNSD);
    } else {
        vipcCntx* vnsd = vitcCntxCreate(0, 0, 0, "Vnsd", "*", c->hnm, 0, CidMSG);
        if (vipcChanRemoteVnsd(c->hnm, 0) == nullptr) {
            vipcCntxDestroy(vnsd);
            vipcErrAdd(VIPC_CHAN_REMOTEVNSD, 0);
            return nullptr;
        }
        reply = vitcCall("Get Server Channel", src, vnsd, 0, DTypeCNTX, qxWord(c), nullptr, 0,
                         FlgDIRECT);
        vipcChanRemoteVnsd(c->hnm, 1);
        vipcCntxDestroy(vnsd);
    }
    if (reply == nullptr) {
        vipcErrAdd(VIPC_CHAN_GETSRVNOREPLY, 0);
        return nullptr;
    }
    vipcChan* result = nullptr;
    if (strcmp(reply->mid, "Acknowledgment") == 0) {
        if (reply->dtype == DTypeCHAN && reply->data != 0) {
            result = vipcChanHardCopy(reinterpret_cast<vipcChan*>(reply->data));
            if (result != nullptr) {
                vitcSrcCntxCreateHandler("src cntx create", nullptr, nullptr, 0, DTypeCNTX,
                                         qxWord(result->cntx), 0);
            }
        } else {
            vipcErrAdd(VIPC_CHAN_GETSRVNOCHAN, 0);
        }
    } else {
        vipcErrAdd(reply->dtype == DTypeINT ? int(reply->data) : VIPC_NO_REASON, 0);
    }
    vipcMsgDestroy(reply);
    return result;
}

/*
 * vipcChanRemoteVnsd --
 *     Opens (close 0) or closes (close 1) the channel to the name server
 *     of another host; nothing for this host or no host.
 */
vipcChan* vipcChanRemoteVnsd(const char* host, int close) {
    if (host == nullptr || host[0] == '\0' || vipcCntxDflt == nullptr ||
        vipcCntxCmpHosts(host, vipcCntxDflt->hnm) == 0) {
        return nullptr;
    }
    if (close == 0) {
        int port = vipcIsockPortNum("vnsd", "tcp", 58927);
        const uint32_t* addr = vipcIsockHnmToInet(host);
        if (addr == nullptr) return nullptr;
        return vitcIsockOpen("Vnsd", "*", CidMSG, ModeCLIENT, 0, 0, port, *addr, IsockSTREAM,
                             vipcDispatcher, 0, FlgCHAN_ARG);
    }
    vipcCntx* c = vitcCntxCreate(0, 0, 0, "Vnsd", "*", host, 0, 0);
    vipcChan* chan = vipcChanFind(c, vipcChanLst);
    vipcCntxDestroy(c);
    if (chan != nullptr) vipcChanClose(chan);
    return nullptr;
}

/*
 * vipcChanOpen --
 *     A client channel to the tool the context names (through the name
 *     server's answer; an open channel to it is reused), or a server
 *     channel registered with the name server.
 * Results:
 *     The channel, or null (1039, 1041, 1044, 1046, 1047).
 */
vipcChan* vipcChanOpen(vipcCntx* c, int type, int mode, vipcHndlrProc fn, qxWord data, int flags) {
    if (c == nullptr || type < 1 || type > 6 || (mode != ModeSERVER && mode != ModeCLIENT) ||
        (mode == ModeSERVER && fn == nullptr) || (flags != 0 && flags != FlgCHAN_ARG)) {
        vipcErrAdd(VIPC_CHAN_OPENARGS, 0);
        return nullptr;
    }
    vipcErrClear(0);
    vipcChan* server = nullptr;
    if (mode == ModeCLIENT) {
        for (int turn = 0; turn < 7 && server == nullptr; turn++) {
            server = vipcChanGetServerP(c, flags);
            if (server == nullptr && c->hnm[0] != '\0' &&
                vipcCntxCmpHosts(c->hnm, vipcGetHostName()) != 0) {
                server = vipcChanGetServerP(c, flags | FlgREMOTE);
            }
            if (server == nullptr) break;   // the name server answered: no such tool
        }
        if (server == nullptr) {
            vipcErrAdd(VIPC_CHAN_NOSERVER, 0);
            return nullptr;
        }
        vipcChan* found = vipcChanFind(server->cntx, vipcChanLst);
        if (found != nullptr && found->cntx->pid == server->cntx->pid) {
            vipcChanDestroy(server);
            return found;
        }
    }
    vipcChan* chan = nullptr;
    if (type == EndpntISOCK) {
        if (mode == ModeCLIENT) {
            vipcIsockAddr* a = static_cast<vipcIsockAddr*>(server->endpnt->addr);
            chan = vitcIsockOpen(server->cntx->tid, server->cntx->name, server->cntx->cid,
                                 ModeCLIENT, 0, 0, ntohs(a->local.sin_port),
                                 a->local.sin_addr.s_addr, a->kind, fn, data, flags,
                                 server->version);
        } else {
            chan = vitcIsockOpen(c->tid, c->name, c->cid, ModeSERVER, 0, 0, 0, 0, IsockSTREAM,
                                 fn, data, flags);
        }
    }
    if (chan == nullptr) {
        vipcErrAdd(VIPC_CHAN_OPENFAIL, 0);
        if (vipcVnsdProcess == 0) vipcChanDestroy(server);
        return nullptr;
    }
    if (mode == ModeCLIENT) {
        if (vipcVnsdProcess == 0) vipcChanDestroy(server);
        return chan;
    }
    vipcCntx* src = vipcCntxDflt != nullptr ? vipcCntxDflt : vitcCntxInt;
    vipcMsg* reply = vitcCall("Channel Registration", src, vipcCntxVnsd, 0, DTypeCHAN,
                              qxWord(chan), nullptr, 0, FlgVNSD);
    if (reply == nullptr || strcmp(reply->mid, "Negative Acknowledgment") == 0) {
        vipcErrAdd(reply == nullptr ? VIPC_CHAN_REGNOREPLY : VIPC_CHAN_REGREFUSED, 0);
        if (reply != nullptr && reply->dtype == DTypeINT) vipcErrAdd(int(reply->data), 0);
        vipcMsgDestroy(reply);
        vipcChanClose(chan);
        return nullptr;
    }
    vipcMsgDestroy(reply);
    vipcChanLink(&vipcChanServerLst, chan);
    return chan;
}
