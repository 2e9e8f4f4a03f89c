// vitcOldApi.cc -- the older entry points of the tool layer, which name
// messages and tools by integers: each translates its ids and does what the
// named operation does.

#include "vitc.h"

#include "vipcMsg.h"
#include "vipcName.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// What an older handler is registered or called through.
struct OldHandler {
    // The older handler and the private data it is passed instead of the dispatch entry's own
    // data.
    vipcOldHandlerProc fn;
    qxWord data;
};

// The wrappers of registered handlers; what is left is freed at exit.
std::vector<std::unique_ptr<OldHandler>> registeredV;

// Turns the named id back into its integer form before calling the older handler.
void callOld(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
             qxWord data, qxWord priv) {
    // Copied first: the handler may unregister itself and free its wrapper.
    OldHandler h = *reinterpret_cast<OldHandler*>(priv);
    h.fn(vitcTransNewToOldMsgID(mid), src, match, length, dtype, data, h.data);
}

// Whether the entry calls an older handler.
bool entryIsOld(vipcDsptch* d) {
    // The search starts at d and uses d's own id and contexts, so it returns d exactly when d's
    // handler is callOld.
    return vipcDsptchFind(d->mid, d->own, d->src, callOld, d) == d;
}

std::string msgText(int mid) {
    return vitcTransOldToNewMsgID(mid);
}

std::string toolText(int tid) {
    return vitcTransOldToNewToolID(tid);
}

}  // namespace

// The source context is named "vitcNameDFLT".
vipcCntx* vipcInit(int tid) {
    return vitcSrcCntxCreate(toolText(tid).c_str(), "vitcNameDFLT");
}

int vipcSend(int mid, vipcCntx* src, vipcCntx* dest, int length, int dtype, qxWord data,
             int flags) {
    return vitcSend(msgText(mid).c_str(), src, dest, length, dtype, data, flags);
}

vipcMsg* vipcCall(int mid, vipcCntx* src, vipcCntx* dest, int length, int dtype, qxWord data,
                  vipcOldHandlerProc fn, qxWord fnData, int flags) {
    // The wrapper lives on this stack frame, so it holds only while vitcCall runs. A null fn
    // passes no handler at all.
    OldHandler wrapper = {fn, fnData};
    return vitcCall(msgText(mid).c_str(), src, dest, length, dtype, data,
                    fn != nullptr ? callOld : nullptr, qxWord(&wrapper), flags);
}

int vipcRegister(int mid, vipcCntx* own, vipcCntx* src, vipcOldHandlerProc fn, qxWord data) {
    // On a failed registration the unique_ptr frees the wrapper. On success registeredV takes it
    // over.
    auto wrapper = std::make_unique<OldHandler>(OldHandler{fn, data});
    if (vitcRegister(msgText(mid).c_str(), own, src, callOld, qxWord(wrapper.get())) != 0) {
        return -1;
    }
    registeredV.push_back(std::move(wrapper));
    return 0;
}

// Looks only for an entry made through vipcRegister, meaning one whose handler is callOld. Its
// wrapper is read before vitcUnregister and released from registeredV whatever that call returns.
int vipcUnregister(int mid, vipcCntx* own, vipcCntx* src) {
    std::string text = msgText(mid);
    vipcDsptch* d = vipcDsptchFind(text.c_str(), own, src, callOld, vipcDsptchLst);
    if (d == nullptr || d->hndlr == nullptr) {
        vipcErrAdd(VIPC_UNREG_NONE, 0);
        return -1;
    }
    auto* wrapper = reinterpret_cast<OldHandler*>(d->hndlr->data);
    int rc = vitcUnregister(text.c_str(), own, src);
    for (auto it = registeredV.begin(); it != registeredV.end(); ++it) {
        if (it->get() == wrapper) {
            registeredV.erase(it);
            break;
        }
    }
    return rc;
}

void vipcDispatch(int mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data) {
    vitcDispatch(msgText(mid).c_str(), src, match, length, dtype, data);
}

vipcCntx* vipcCntxCreate(int gid, int uid, int fid, int tid, const char* host, int pid, int cid) {
    // The name is "*".
    return vitcCntxCreate(gid, uid, fid, toolText(tid).c_str(), "*", host, pid, cid);
}

// A null context adds an error and returns -1.
int vipcCntxGetTid(vipcCntx* c) {
    if (c == nullptr) {
        vipcErrAdd(VIPC_CNTX_GETTID, 0);
        return -1;
    }
    return vitcTransNewToOldToolID(c->tid);
}

int vipcCntxSetTid(vipcCntx* c, int tid) {
    return vitcCntxSetTid(c, toolText(tid).c_str());
}

int vipcMsgGetMid(vipcMsg* m) {
    if (m == nullptr) {
        vipcErrAdd(VIPC_MSG_NULL, 0);
        return -1;
    }
    return vitcTransNewToOldMsgID(m->mid);
}

vipcChan* vipcIsockOpen(int tid, int cid, int mode, int localPort, uint32_t localAddr,
                        int peerPort, uint32_t peerAddr, int kind, vipcHndlrProc fn, qxWord data,
                        int flags) {
    return vitcIsockOpen(toolText(tid).c_str(), "*", cid, mode, localPort, localAddr, peerPort,
                         peerAddr, kind, fn, data, flags);
}

void vipcMsgLog2(int level, int mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                 qxWord data) {
    vitcMsgLog2(level, msgText(mid).c_str(), src, match, length, dtype, data);
}

void vipcMsgOutput2(int mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data,
                    vipcOutputProc output, qxWord outData) {
    vitcMsgOutput2(msgText(mid).c_str(), src, match, length, dtype, data, output, outData);
}

// Returns 0 for an entry that does not go through callOld, and for one whose older handler differs
// from fn.
qxWord vipcOldHandlerData(vipcDsptch* d, vipcOldHandlerProc fn) {
    if (d == nullptr || d->hndlr == nullptr || entryIsOld(d) == false) return 0;
    auto* wrapper = reinterpret_cast<OldHandler*>(d->hndlr->data);
    return wrapper->fn == fn ? wrapper->data : 0;
}
