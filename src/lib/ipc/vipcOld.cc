// vipcOld.cc -- the records of the earlier protocol and their translation.

#include "vipcOld.h"

#include "qxMem.h"
#include "qxStrBuf.h"
#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcDsptch.h"
#include "vipcEvent.h"
#include "vipcExec.h"
#include "vipcMessage.h"
#include "vipcName.h"

#include <cstring>

namespace {

// Allocates at least one byte, so an empty input still gives a non-null block. It copies exactly n
// bytes and adds no terminator, so string callers pass the length plus one.
char* vipcOld_Block(const void* bytes, size_t n, const char* tag) {
    char* b = static_cast<char*>(qxMemMalloc(n > 0 ? n : 1, tag));
    if (n > 0) std::memcpy(b, bytes, n);
    return b;
}

// Counts entries up to the null and asks vipcStrArrayMalloc for n + 1 slots. Each text is copied
// into its own block with its terminator. A null list gives null.
char** vipcOld_StrArrayCopy(char* const* list) {
    if (list == nullptr) return nullptr;
    int n = 0;
    while (list[n] != nullptr) ++n;
    char** c = vipcStrArrayMalloc(n + 1);
    for (int i = 0; i < n; ++i) c[i] = vipcOld_Block(list[i], std::strlen(list[i]) + 1, "Ipc String Array");
    return c;
}

// The host cut at 255 characters, the rest of the 256 bytes zero.
void vipcOld_CopyHost(char* dst, const char* src) {
    // strnlen stops at 255, so at most 255 characters are copied and at least one zero byte
    // follows. For example, a 5-character host leaves 251 zero bytes. dst must hold 256 bytes.
    size_t n = strnlen(src, 255);
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, 256 - n);
}

}  // namespace

// The integer tool id is turned into text and copied into a block the context owns, because the
// decimal form lives in a shared buffer. The name is never read from the old record; it is always
// set to the fixed text.
vipcCntx* vitcTransOldToNewCntx(vipcOldCntx* o) {
    if (o == nullptr) return nullptr;
    vipcCntx* c = vipcCntxMalloc();
    c->gid = o->gid;
    c->uid = o->uid;
    c->fid = o->fid;
    const char* tid = vitcTransOldToNewToolID(o->tid);
    c->tid = vipcOld_Block(tid, std::strlen(tid) + 1, "Ipc Context");
    c->name = vipcOld_Block("vitcNameDFLT", sizeof "vitcNameDFLT", "Ipc Context");
    vipcOld_CopyHost(c->hnm, o->hnm);
    c->pid = o->pid;
    c->cid = o->cid;
    return c;
}

// Sets every field: the host's tail is zeroed by its copy.
static void oldCntxFill(vipcOldCntx* o, const vipcCntx* c) {
    o->gid = c->gid;
    o->uid = c->uid;
    o->fid = c->fid;
    // A tool text not in the table becomes its leading number, for example "*" becomes 0.
    o->tid = vitcTransNewToOldToolID(c->tid);
    vipcOld_CopyHost(o->hnm, c->hnm);
    o->pid = c->pid;
    o->cid = c->cid;
}

// The block is not zeroed, and oldCntxFill writes every field. The result is one block, freed by
// vitcTransDestroyOldCntx.
vipcOldCntx* vitcTransNewToOldCntx(vipcCntx* c) {
    if (c == nullptr) return nullptr;
    vipcOldCntx* o =
        static_cast<vipcOldCntx*>(qxMemMalloc(sizeof(vipcOldCntx), "Pre-5.2 ITC Cntx"));
    oldCntxFill(o, c);
    return o;
}

vipcChan* vitcTransOldToNewChan(vipcOldChan* o) {
    if (o == nullptr) return nullptr;
    vipcChan* ch = vipcChanMalloc();
    // The list links are cast, not translated, so the new channel points at the old record's
    // neighbours.
    ch->next = reinterpret_cast<vipcChan*>(o->next);
    ch->prev = reinterpret_cast<vipcChan*>(o->prev);
    ch->version = vipcOldVERSION;
    ch->cntx = vitcTransOldToNewCntx(o->cntx);
    // The end point and handler go through their copy functions. vitcTransDestroyOldChan destroys
    // the old record's own.
    ch->endpnt = vipcEndpntCopy(o->endpnt);
    ch->hndlr = vipcHndlrCopy(o->hndlr);
    ch->refCount = o->refCount;
    return ch;
}

vipcOldChan* vitcTransNewToOldChan(vipcChan* ch) {
    if (ch == nullptr) return nullptr;
    // Calloc leaves any field not set below at zero.
    vipcOldChan* o =
        static_cast<vipcOldChan*>(qxMemCalloc(1, sizeof(vipcOldChan), "Pre-5.2 ITC Channel"));
    o->next = reinterpret_cast<vipcOldChan*>(ch->next);
    o->prev = reinterpret_cast<vipcOldChan*>(ch->prev);
    o->cntx = vitcTransNewToOldCntx(ch->cntx);
    o->endpnt = vipcEndpntCopy(ch->endpnt);
    o->hndlr = vipcHndlrCopy(ch->hndlr);
    o->refCount = ch->refCount;
    return o;
}

vipcDsptch* vitcTransOldToNewDsptch(vipcOldDsptch* o) {
    if (o == nullptr) return nullptr;
    vipcDsptch* d = vipcDsptchMalloc();
    d->next = reinterpret_cast<vipcDsptch*>(o->next);
    d->prev = reinterpret_cast<vipcDsptch*>(o->prev);
    // qxStrCpy keeps the text even after qxCvtIntStr's buffer is reused.
    d->mid = qxStrCpy(vitcTransOldToNewMsgID(o->mid));
    d->own = vitcTransOldToNewCntx(o->own);
    d->src = vitcTransOldToNewCntx(o->src);
    d->hndlr = vipcHndlrCopy(o->hndlr);
    return d;
}

vipcOldDsptch* vitcTransNewToOldDsptch(vipcDsptch* d) {
    if (d == nullptr) return nullptr;
    vipcOldDsptch* o = static_cast<vipcOldDsptch*>(
        qxMemCalloc(1, sizeof(vipcOldDsptch), "Pre-5.2 ITC Dispatch"));
    o->next = reinterpret_cast<vipcOldDsptch*>(d->next);
    o->prev = reinterpret_cast<vipcOldDsptch*>(d->prev);
    o->mid = vitcTransNewToOldMsgID(d->mid);
    o->own = vitcTransNewToOldCntx(d->own);
    o->src = vitcTransNewToOldCntx(d->src);
    o->hndlr = vipcHndlrCopy(d->hndlr);
    return o;
}

// Data is copied deeply by type, recursing for a message inside a message. Raw data is copied only
// with a non-null pointer and a length of 0 or more; otherwise it becomes 0. Length 0 gives a
// one-byte block. The scalar types CHAR to ULONG take the word as it is.
vipcMsg* vitcTransOldToNewMsg(vipcOldMsg* o) {
    if (o == nullptr) return nullptr;
    vipcMsg* m = vipcMsgMalloc();
    m->version = vipcMsgVERSION;
    m->mid = qxStrCpy(vitcTransOldToNewMsgID(o->mid));
    m->src = vitcTransOldToNewCntx(o->src);
    m->match = vitcTransOldToNewCntx(o->match);
    m->length = o->length;
    m->dtype = o->dtype;
    void* p = reinterpret_cast<void*>(o->data);
    switch (o->dtype) {
    case DTypeVOID: m->data = 0; break;
    case DTypeRAW:
        m->data = p != nullptr && o->length >= 0
                      ? reinterpret_cast<qxWord>(vipcOld_Block(p, size_t(o->length), "Pre-5.2 ITC Raw data"))
                      : 0;
        break;
    case DTypeMSG: m->data = reinterpret_cast<qxWord>(vitcTransOldToNewMsg(static_cast<vipcOldMsg*>(p))); break;
    case DTypeCHAN: m->data = reinterpret_cast<qxWord>(vitcTransOldToNewChan(static_cast<vipcOldChan*>(p))); break;
    case DTypeCNTX: m->data = reinterpret_cast<qxWord>(vitcTransOldToNewCntx(static_cast<vipcOldCntx*>(p))); break;
    case DTypeENDPNT: m->data = reinterpret_cast<qxWord>(vipcEndpntCopy(static_cast<vipcEndpnt*>(p))); break;
    case DTypeDSPTCH:
        m->data = reinterpret_cast<qxWord>(vitcTransOldToNewDsptch(static_cast<vipcOldDsptch*>(p)));
        break;
    case DTypeSTR:
        // The string is copied with its terminator. A null string stays 0.
        m->data = p != nullptr ? reinterpret_cast<qxWord>(vipcOld_Block(
                                     p, std::strlen(static_cast<char*>(p)) + 1, "Pre-5.2 ITC String data"))
                               : 0;
        break;
    case DTypeSTRARRAY: m->data = reinterpret_cast<qxWord>(vipcOld_StrArrayCopy(static_cast<char**>(p))); break;
    case DTypeEXEC: m->data = reinterpret_cast<qxWord>(vipcExecCopy(static_cast<vipcExec*>(p))); break;
    default: m->data = o->data; break;
    }
    m->seq = o->seq;
    return m;
}

// The data of a message in the old form, by its data type.
static qxWord oldDataOf(vipcMsg* m) {
    void* p = reinterpret_cast<void*>(m->data);
    switch (m->dtype) {
    case DTypeVOID: return 0;
    case DTypeRAW:
        return p != nullptr && m->length >= 0
                      ? reinterpret_cast<qxWord>(vipcOld_Block(p, size_t(m->length), "Pre-5.2 ITC Raw data"))
                      : 0;
    case DTypeMSG: return reinterpret_cast<qxWord>(vitcTransNewToOldMsg(static_cast<vipcMsg*>(p)));
    case DTypeCHAN: return reinterpret_cast<qxWord>(vitcTransNewToOldChan(static_cast<vipcChan*>(p)));
    case DTypeCNTX: return reinterpret_cast<qxWord>(vitcTransNewToOldCntx(static_cast<vipcCntx*>(p)));
    case DTypeENDPNT: return reinterpret_cast<qxWord>(vipcEndpntCopy(static_cast<vipcEndpnt*>(p)));
    case DTypeDSPTCH: return reinterpret_cast<qxWord>(vitcTransNewToOldDsptch(static_cast<vipcDsptch*>(p)));
    case DTypeSTR:
        return p != nullptr ? reinterpret_cast<qxWord>(vipcOld_Block(
                                     p, std::strlen(static_cast<char*>(p)) + 1, "Pre-5.2 ITC String data"))
                               : 0;
    case DTypeSTRARRAY: return reinterpret_cast<qxWord>(vipcOld_StrArrayCopy(static_cast<char**>(p)));
    case DTypeEXEC: return reinterpret_cast<qxWord>(vipcExecCopy(static_cast<vipcExec*>(p)));
    default: return m->data;
    }
}

// The whole result, data included, is separately allocated and is released with
// vitcTransDestroyOldMsg.
vipcOldMsg* vitcTransNewToOldMsg(vipcMsg* m) {
    if (m == nullptr) return nullptr;
    vipcOldMsg* o = static_cast<vipcOldMsg*>(qxMemCalloc(1, sizeof(vipcOldMsg), "Pre-5.2 ITC Msg"));
    o->version = vipcOldVERSION;
    o->mid = vitcTransNewToOldMsgID(m->mid);
    o->src = vitcTransNewToOldCntx(m->src);
    o->match = vitcTransNewToOldCntx(m->match);
    o->length = m->length;
    o->dtype = m->dtype;
    o->data = oldDataOf(m);
    o->seq = m->seq;
    return o;
}

// Data that a message owns as one block or list, which the other form may
// take as it stands.
static bool movable(int dtype) {
    return dtype == DTypeRAW || dtype == DTypeSTR || dtype == DTypeSTRARRAY;
}

static void oldDataDestroy(int dtype, qxWord data);

// A lent message and its contexts (a context as its data too) in one block.
struct LentMsg {
    // msg must stay the first member, so a pointer to it is also a pointer to the block;
    // vipcOldMsgGiveBack casts it back to free the whole block.
    vipcOldMsg msg;
    vipcOldCntx src, match, data;
};

// The result shares raw, string and string-list data with m, so m must outlive it. It must go back
// through vipcOldMsgGiveBack. vitcTransDestroyOldMsg would free src and match as separate blocks,
// which they are not.
vipcOldMsg* vipcOldMsgLend(vipcMsg* m) {
    if (m == nullptr) return nullptr;
    auto* lent = static_cast<LentMsg*>(qxMemMalloc(sizeof(LentMsg), "Pre-5.2 ITC Msg"));
    vipcOldMsg* o = &lent->msg;
    o->version = vipcOldVERSION;
    o->mid = vitcTransNewToOldMsgID(m->mid);
    o->src = m->src != nullptr ? &lent->src : nullptr;
    o->match = m->match != nullptr ? &lent->match : nullptr;
    if (o->src != nullptr) oldCntxFill(o->src, m->src);
    if (o->match != nullptr) oldCntxFill(o->match, m->match);
    o->length = m->length;
    o->dtype = m->dtype;
    // Context data is filled into the block's third context, so no separate copy is made. A
    // context message with data 0 goes to the branch below and gets 0.
    if (m->dtype == DTypeCNTX && m->data != 0) {
        oldCntxFill(&lent->data, reinterpret_cast<vipcCntx*>(m->data));
        o->data = reinterpret_cast<qxWord>(&lent->data);
    } else {
        // Any type other than raw, string and string list gets a fresh old copy, which
        // vipcOldMsgGiveBack frees.
        o->data = movable(m->dtype) ? m->data : oldDataOf(m);
    }
    o->seq = m->seq;
    return o;
}

void vipcOldMsgGiveBack(vipcOldMsg* o) {
    if (o == nullptr) return;
    // Movable data still belongs to the new message, and context data lies inside the block. Only
    // the copies made by oldDataOf are freed here.
    if (!movable(o->dtype) && o->dtype != DTypeCNTX) oldDataDestroy(o->dtype, o->data);
    qxMemFree(reinterpret_cast<LentMsg*>(o));
}

// o must be separately allocated, not lent, because it is destroyed. Its movable data passes to
// the new message without a copy. All other data is copied, and the old copy is freed.
vipcMsg* vipcOldMsgTakeOver(vipcOldMsg* o) {
    if (o == nullptr) return nullptr;
    qxWord data = 0;
    bool move = movable(o->dtype);
    if (move) {
        data = o->data;
        // Clearing the pointer does two things: vitcTransOldToNewMsg copies nothing (a null
        // pointer gives 0), and vitcTransDestroyOldMsg does not free the block being handed over.
        o->data = 0;
    }
    vipcMsg* m = vitcTransOldToNewMsg(o);
    // The new message now owns the block or list that o owned.
    if (move) m->data = data;
    vitcTransDestroyOldMsg(o);
    return m;
}

// An old context is one block (the host is an inline array), so one free releases it.
void vitcTransDestroyOldCntx(vipcOldCntx* c) {
    qxMemFree(c);
}

void vitcTransDestroyOldChan(vipcOldChan* ch) {
    if (ch == nullptr) return;
    // The channel's context is an old context, so it is a single block.
    qxMemFree(ch->cntx);
    vipcEndpntDestroy(ch->endpnt);
    vipcHndlrDestroy(ch->hndlr);
    qxMemFree(ch);
}

// The entry alone, as a pattern handed around; a message's entry owns more
// (vitcTransDestroyOldMsg).
void vitcTransDestroyOldDsptch(vipcOldDsptch* d) {
    qxMemFree(d);
}

// Frees the data that an old message owns, by its data type.
static void oldDataDestroy(int dtype, qxWord data) {
    void* p = reinterpret_cast<void*>(data);
    switch (dtype) {
    case DTypeRAW:
    case DTypeSTR: qxMemFree(p); break;
    // A nested message is destroyed recursively, along with its own data.
    case DTypeMSG: vitcTransDestroyOldMsg(static_cast<vipcOldMsg*>(p)); break;
    case DTypeCHAN: vitcTransDestroyOldChan(static_cast<vipcOldChan*>(p)); break;
    // Unlike vipcOldMsgGiveBack, this path frees context data as its own block, as
    // vitcTransNewToOldMsg allocates it.
    case DTypeCNTX: qxMemFree(p); break;
    case DTypeENDPNT: vipcEndpntDestroy(static_cast<vipcEndpnt*>(p)); break;
    case DTypeDSPTCH: {
        vipcOldDsptch* d = static_cast<vipcOldDsptch*>(p);
        if (d == nullptr) break;
        qxMemFree(d->own);
        qxMemFree(d->src);
        vipcHndlrDestroy(d->hndlr);
        qxMemFree(d);
        break;
    }
    case DTypeSTRARRAY: vipcStrArrayDestroy(static_cast<char**>(p)); break;
    case DTypeEXEC: vipcExecDestroy(static_cast<vipcExec*>(p)); break;
    default: break;
    }
}

// src and match are freed as plain blocks, so this suits only messages whose contexts were
// allocated apart from the message, not lent ones.
void vitcTransDestroyOldMsg(vipcOldMsg* m) {
    if (m == nullptr) return;
    qxMemFree(m->src);
    qxMemFree(m->match);
    oldDataDestroy(m->dtype, m->data);
    qxMemFree(m);
}
