// vipcOldWire.cc -- the wire form of the earlier protocol's records.

#include "vipcOld.h"

#include "vipcChan.h"
#include "vipcEvent.h"
#include "vipcExec.h"
#include "vipcMessage.h"
#include "vipcWire.h"
#include "vipcWireIo.h"

namespace {

// inOldData raises the reader's depth around each nested message, and inOldMsg fails once it
// exceeds this. A chain nested too deep is therefore bad input, and it fails every enclosing
// message.
enum { vipcOld_DEPTH = 8 };     // nested messages a reader follows

// Fields go out in the order inOldCntx reads them. A null context writes zeros and an empty host,
// so the layout is the same either way.
void outOldCntx(vipc_Out* o, const vipcOldCntx* c) {
    outWord(o, c ? uint32_t(c->gid) : 0);
    outWord(o, c ? uint32_t(c->uid) : 0);
    outWord(o, c ? uint32_t(c->fid) : 0);
    outWord(o, c ? uint32_t(c->tid) : 0);
    outString(o, c ? c->hnm : "");
    outWord(o, c ? uint32_t(c->pid) : 0);
    outWord(o, c ? uint32_t(c->cid) : 0);
}

// The list links and the handler are not sent, so a channel read back has no handler. A null
// channel writes a count of 1.
void outOldChan(vipc_Out* o, const vipcOldChan* ch) {
    outOldCntx(o, ch ? ch->cntx : nullptr);
    vipcWire_OutEndpnt(o, ch ? ch->endpnt : nullptr);
    outWord(o, ch ? uint32_t(ch->refCount) : 1);
}

void outOldDsptch(vipc_Out* o, const vipcOldDsptch* d) {
    outWord(o, d ? uint32_t(d->mid) : 0);
    outOldCntx(o, d ? d->own : nullptr);
    outOldCntx(o, d ? d->src : nullptr);
}

// A null message still writes a whole header: the current version, zero fields and two empty
// contexts. It writes no data part.
void outOldMsg(vipc_Out* o, const vipcOldMsg* m) {
    if (m == nullptr) {
        outWord(o, vipcMsgVERSION);
        outWord(o, 0);
        outOldCntx(o, nullptr);
        outOldCntx(o, nullptr);
        outWord(o, 0);
        outWord(o, 0);
        outWord(o, 0);
        return;
    }
    outWord(o, uint32_t(m->version));
    outWord(o, uint32_t(m->mid));
    outOldCntx(o, m->src);
    outOldCntx(o, m->match);
    outWord(o, uint32_t(m->length));
    outWord(o, uint32_t(m->dtype));
    void* p = reinterpret_cast<void*>(m->data);
    switch (m->dtype) {
    case DTypeRAW:
        // The byte count is the length field. A length of zero or below writes nothing.
        if (m->length > 0) outBytes(o, p, size_t(m->length));   // no padding
        break;
    case DTypeMSG: outOldMsg(o, static_cast<const vipcOldMsg*>(p)); break;
    case DTypeCHAN: outOldChan(o, static_cast<const vipcOldChan*>(p)); break;
    case DTypeCNTX: outOldCntx(o, static_cast<const vipcOldCntx*>(p)); break;
    case DTypeENDPNT: vipcWire_OutEndpnt(o, static_cast<const vipcEndpnt*>(p)); break;
    case DTypeDSPTCH: outOldDsptch(o, static_cast<const vipcOldDsptch*>(p)); break;
    case DTypeSTR: outString(o, static_cast<const char*>(p)); break;
    case DTypeCHAR:
    case DTypeSHORT:
    case DTypeUSHORT:
    case DTypeINT:
    case DTypeUINT:
    case DTypeLONG:
    // Every scalar type travels as one 32-bit word. The reader stores it back sign-extended from
    // 32 bits.
    case DTypeULONG: outWord(o, uint32_t(m->data)); break;
    case DTypeSTRARRAY: outStrArray(o, static_cast<char* const*>(p)); break;
    case DTypeEXEC: vipcWire_OutExec(o, static_cast<const vipcExec*>(p)); break;
    // An unknown type writes no data, and inOldData reads none for it, so the seq word stays in
    // step.
    default: break;
    }
    outWord(o, uint32_t(m->seq));
}

// Readers: a new record, or null with everything partly built freed.

vipcOldCntx* inOldCntx(vipc_In* in) {
    // The zeroed allocation leaves hnm empty when the host is null. A host must fit with its
    // terminator, so 255 characters fit and 256 fail the read.
    auto* c = static_cast<vipcOldCntx*>(
        qxMemCalloc(1, sizeof(vipcOldCntx), "Pre-5.2 ITC Xtract Cntx"));
    const char* host;
    uint32_t size;
    if (inInt(in, &c->gid) && inInt(in, &c->uid) && inInt(in, &c->fid) && inInt(in, &c->tid) &&
        inStringRef(in, &host, &size) && (host == nullptr || strlen(host) < sizeof c->hnm) &&
        inInt(in, &c->pid) && inInt(in, &c->cid)) {
        if (host != nullptr) strcpy(c->hnm, host);
        return c;
    }
    qxMemFree(c);
    return nullptr;
}

// The sender's reference count is read and dropped: the record read has
// one owner, its reader's caller (as with today's reader).
vipcOldChan* inOldChan(vipc_In* in) {
    auto* ch = static_cast<vipcOldChan*>(
        qxMemCalloc(1, sizeof(vipcOldChan), "Pre-5.2 ITC Xtract Channel"));
    int32_t refs;
    if ((ch->cntx = inOldCntx(in)) != nullptr && (ch->endpnt = vipcWire_InEndpnt(in)) != nullptr &&
        inInt(in, &refs)) {
        ch->refCount = 1;
        return ch;
    }
    // Members not yet read are still null from the zeroed allocation.
    vitcTransDestroyOldChan(ch);
    return nullptr;
}

vipcOldDsptch* inOldDsptch(vipc_In* in) {
    auto* d = static_cast<vipcOldDsptch*>(
        qxMemCalloc(1, sizeof(vipcOldDsptch), "Pre-5.2 ITC Xtract Dispatch"));
    if (inInt(in, &d->mid) && (d->own = inOldCntx(in)) != nullptr &&
        (d->src = inOldCntx(in)) != nullptr) {
        return d;
    }
    // Only own can be set here, because src is assigned only by a successful read. Both are
    // records without pointers, so qxMemFree is enough.
    qxMemFree(d->own);
    qxMemFree(d);
    return nullptr;
}

// InVERSION is kept apart from InBAD. On a version mismatch the top-level reader returns null
// without an error, and a nested message keeps empty data.
enum { InOK, InBAD, InVERSION };

vipcOldMsg* inOldMsg(vipc_In* in, int* status);

bool inOldData(vipc_In* in, vipcOldMsg* m) {
    void* p = nullptr;
    int32_t word;
    switch (m->dtype) {
    case DTypeVOID: return true;
    case DTypeRAW: {
        if (m->length < 0 || uint32_t(m->length) > inLeft(in)) return false;
        // Checking the length against the bytes left comes first, so a bad length cannot size the
        // allocation. A zero length still allocates one byte, because a null pointer below means
        // failure.
        p = qxMemMalloc(m->length > 0 ? size_t(m->length) : 1, "Ipc Network buffer");
        if (!inBytes(in, p, uint32_t(m->length))) {
            qxMemFree(p);
            return false;
        }
        break;
    }
    case DTypeMSG: {
        int status;
        in->depth++;
        p = inOldMsg(in, &status);
        in->depth--;
        // InVERSION gives a null pointer, which the DTypeMSG exemption below keeps as empty data.
        if (status == InBAD) return false;
        break;
    }
    case DTypeCHAN: p = inOldChan(in); break;
    case DTypeCNTX: p = inOldCntx(in); break;
    case DTypeENDPNT: p = vipcWire_InEndpnt(in); break;
    case DTypeDSPTCH: p = inOldDsptch(in); break;
    case DTypeSTR: p = inString(in); break;
    case DTypeCHAR:
    case DTypeSHORT:
    case DTypeUSHORT:
    case DTypeINT:
    case DTypeUINT:
    case DTypeLONG:
    case DTypeULONG:
        if (!inInt(in, &word)) return false;
        m->data = word;
        return true;
    case DTypeSTRARRAY: p = inStrArray(in); break;
    case DTypeEXEC: p = vipcWire_InExec(in); break;
    default: return true;   // an unknown type carries nothing
    }
    if (p == nullptr && m->dtype != DTypeMSG) return false;
    m->data = reinterpret_cast<qxWord>(p);
    return true;
}

vipcOldMsg* inOldMsg(vipc_In* in, int* status) {
    int32_t version;
    *status = InBAD;
    if (in->depth > vipcOld_DEPTH || !inInt(in, &version)) return nullptr;
    // Versions 501 through vipcMsgVERSION are accepted. A rejected version word has already been
    // consumed.
    if (version < vipcOldVERSION || version > vipcMsgVERSION) {
        *status = InVERSION;
        return nullptr;
    }
    auto* m = static_cast<vipcOldMsg*>(
        qxMemCalloc(1, sizeof(vipcOldMsg), "Pre-5.2 ITC Xtract Msg"));
    m->version = version;
    if (inInt(in, &m->mid) && (m->src = inOldCntx(in)) != nullptr &&
        (m->match = inOldCntx(in)) != nullptr && inInt(in, &m->length) &&
        inInt(in, &m->dtype)) {
        // dtype is reset so that the destroy below does not free the data word as an owned record.
        // The message is then freed and the read fails.
        if (!inOldData(in, m)) m->dtype = DTypeVOID;   // no data was kept
        else if (inInt(in, &m->seq)) {
            *status = InOK;
            return m;
        }
    }
    vitcTransDestroyOldMsg(m);
    return nullptr;
}

}  // namespace

VIPC_WRITER(vipcOldXchangeMsg, vipcOldMsg*, vipcXbufMSG, outOldMsg(&o, value))
VIPC_WRITER(vipcOldXchangeCntx, vipcOldCntx*, vipcXbufREC, outOldCntx(&o, value))
VIPC_WRITER(vipcOldXchangeChan, vipcOldChan*, vipcXbufREC, outOldChan(&o, value))
VIPC_WRITER(vipcOldXchangeDsptch, vipcOldDsptch*, vipcXbufREC, outOldDsptch(&o, value))

uint32_t vipcOldXchangeMsgLen(vipcOldMsg* m) {
    // The writer runs over an output with no buffer and unbounded room, and its final position is
    // the length. The count therefore comes from the same code that vipcOldXchangeMsg runs.
    vipc_Out o = {nullptr, SIZE_MAX, 0};
    outOldMsg(&o, m);
    return o.pos;
}

vipcOldMsg* vipcOldXtractMsg(const char* buffer, uint32_t* position, uint32_t length) {
    if (buffer == nullptr) return inFail<vipcOldMsg*>(nullptr);
    vipc_In in = inBegin(buffer, position, length);
    int status;
    vipcOldMsg* m = inOldMsg(&in, &status);
    // A version mismatch skips both inFail and inEnd, so no error is recorded and the position is
    // not handed back.
    if (status == InVERSION) return nullptr;
    if (m == nullptr) return inFail<vipcOldMsg*>(nullptr);
    inEnd(&in, position);
    return m;
}

VIPC_READER(vipcOldXtractCntx, vipcOldCntx*, inOldCntx)
VIPC_READER(vipcOldXtractChan, vipcOldChan*, inOldChan)
VIPC_READER(vipcOldXtractDsptch, vipcOldDsptch*, inOldDsptch)
