// fuzz_vitcDsptch.cc -- libFuzzer target for the dispatcher's handling of
// received messages: any record as a message from a peer, dispatched to
// the standard entries (tool stopped, shut down, aliases made and
// destroyed, pong) and to entries of our own whose handlers register and
// unregister entries while the walk runs.  An entry that stays registered
// through a walk and matches the message is called exactly once.
//
// The input is a run of steps: a byte op, a 2-byte big-endian length and
// that many bytes of record.  op bit 0: read as the name server reads
// (no sequence check, no multicast unwrapping); bits 1-3: what each of
// our handlers does when called (nothing, register an entry, unregister
// itself, unregister the entry after it, unregister every entry of ours).

#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcFuzzHost.h"
#include "vipcName.h"
#include "vipcWire.h"
#include "vitc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const midsV[] = {"A", "B", "ToolStopped", "src cntx create"};

vipcCntx* ownV;
int actionV;
int madeV;                           // entries of ours made so far (their data)
std::vector<qxWord> liveV;           // our entries registered now, by data
std::vector<qxWord> calledV;         // our handlers called in this walk

void ours(const char* mid, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord self);

// Each entry of ours has a context of its own (its process id is its
// number, its tool id none of the standard entries' own), so that
// unregistering names exactly that entry.
std::vector<vipcCntx*> ownsV;

void registerOurs(const char* mid) {
    if (liveV.size() >= 32) return;   // a handler that registers at each call would never end
    int keep = vipcVnsdProcess;
    vipcVnsdProcess = 1;   // no announcement: there is no name server here
    qxWord self = qxWord(++madeV);
    vipcCntx* own = vitcCntxCreate(0, 0, 0, "Ours", "one", "localhost", int(self), CidMSG);
    ownsV.push_back(own);
    if (vitcRegister(mid, own, nullptr, ours, self) == 0) liveV.push_back(self);
    vipcVnsdProcess = keep;
    vipcErrClear(0);
}

void unregisterOurs(qxWord self) {
    for (vipcDsptch* d = vipcDsptchLst; d != nullptr; d = d->next) {
        if (d->hndlr->data == self) {
            if (vitcUnregister(d->mid, d->own, nullptr) == 0) std::erase(liveV, self);
            vipcErrClear(0);
            return;
        }
    }
}

void ours(const char* mid, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord self) {
    calledV.push_back(self);
    switch (actionV) {
    case 1: registerOurs(mid); break;
    case 2: unregisterOurs(self); break;
    case 3: {
        // The entry after it in the list, if it is one of ours.
        for (vipcDsptch* d = vipcDsptchLst; d != nullptr; d = d->next) {
            if (d->hndlr->data == self && d->next != nullptr && d->next->hndlr->data != 0) {
                unregisterOurs(d->next->hndlr->data);
                break;
            }
        }
        break;
    }
    case 4: {
        std::vector<qxWord> all = liveV;
        for (qxWord w : all) unregisterOurs(w);
        break;
    }
    default: break;
    }
}

void start() {
    vipcFuzzHostStart();
    vipcVnsdProcess = 1;
    ownV = vitcCntxCreate(0, 0, 0, "Tool", "one", "localhost", 100, CidMSG);
    struct { const char* mid; vitcHandlerProc fn; } std[] = {
        {"ToolStopped", vitcToolStop},
        {"vshutdown", vitcShutdownHandler},
        {"Pong", vitcPing},
        {"src cntx create", vitcSrcCntxCreateHandler},
        {"src cntx destroy", vitcSrcCntxDestroyHandler},
    };
    for (auto& s : std) {
        if (vitcRegisterInternal(s.mid, ownV, nullptr, s.fn, 0) != 0) abort();
    }
    vipcVnsdProcess = 0;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    if (ownV == nullptr) start();
    for (const char* mid : midsV) registerOurs(mid);
    size_t at = 0;
    while (size - at >= 3) {
        int op = data[at];
        uint32_t length = uint32_t(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        if (length > size - at) length = uint32_t(size - at);
        vipcMsg* m = vipcXtractMsg(reinterpret_cast<const char*>(data + at), nullptr, length);
        at += length;
        vipcErrClear(0);
        if (m == nullptr) continue;
        vipcVnsdProcess = op & 1;
        actionV = (op >> 1) % 5;
        // What the walk must call: our entries of the message's id, as the
        // dispatcher will see it, that are there before and after it.
        vipcMsg* use = m;
        if (vipcVnsdProcess == 0 && strcmp(m->mid, "Multicast Message") == 0 &&
            m->dtype == DTypeMSG && m->data != 0) {
            use = reinterpret_cast<vipcMsg*>(m->data);
        }
        bool repeat = vipcVnsdProcess == 0 && m->seq != 0 && m->seq == vipcMsgSeqNumV;
        std::vector<qxWord> before;
        for (vipcDsptch* d = vipcDsptchLst; d != nullptr; d = d->next) {
            if (d->hndlr->data != 0 && use->mid != nullptr && strcmp(d->mid, use->mid) == 0 &&
                (use->match == nullptr || vipcCntxCmp(use->match, d->own) != -1)) {
                before.push_back(d->hndlr->data);
            }
        }
        calledV.clear();
        vitcDsptch_Take(m);
        vipcVnsdProcess = 0;
        vipcErrClear(0);
        for (qxWord w : calledV) {
            if (std::count(calledV.begin(), calledV.end(), w) != 1) abort();
        }
        for (qxWord w : before) {
            bool stayed = std::find(liveV.begin(), liveV.end(), w) != liveV.end();
            bool called = std::find(calledV.begin(), calledV.end(), w) != calledV.end();
            if (stayed && called == repeat) abort();
        }
    }
    std::vector<qxWord> all = liveV;
    actionV = 0;
    for (qxWord w : all) unregisterOurs(w);
    if (!liveV.empty()) abort();
    for (vipcCntx* c : ownsV) vipcCntxDestroy(c);
    ownsV.clear();
    vitcAliasTableDestroy();
    vipcErrClear(0);
    return 0;
}
