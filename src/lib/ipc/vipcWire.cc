// vipcWire.cc -- the byte form of every record one tool hands to another:
// the writers (vipcXchange*) and their twin readers (vipcXtract*).

#include "vipcWire.h"

#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcDsptch.h"
#include "vipcErr.h"
#include "vipcExec.h"
#include "vipcIsock.h"
#include "vipcMessage.h"
#include "vipcMsg.h"

#include "qxMem.h"
#include "qxStr.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>

#include "vipcWireIo.h"


/*
 * ----------------------------------------------------------------------
 * Items
 * ----------------------------------------------------------------------
 */

/*
 * xchangeWord --
 *     Writes one word into buffer (or a new 4-byte buffer) at the position.
 * Results:
 *     The buffer.
 */
static char* xchangeWord(uint32_t word, char* buffer, uint32_t* position) {
    // Capacity 4 is exactly one word, the size of the new buffer the header comment names for a
    // null buffer; outEnd returns the buffer in use and is given the position to pass on.
    vipc_Out o = outBegin(buffer, position, 4);
    outWord(&o, word);
    return outEnd(&o, position);
}

char* vipcXchangeLong(int32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(uint32_t(value), buffer, position);
}

char* vipcXchangeULong(uint32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(value, buffer, position);
}

// Int and Long write the same 4-byte word, so a value written by either reads back with
// vipcXtractInt or vipcXtractLong.
char* vipcXchangeInt(int32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(uint32_t(value), buffer, position);
}

char* vipcXchangeUInt(uint32_t value, char* buffer, uint32_t* position) {
    return xchangeWord(value, buffer, position);
}

char* vipcXchangeShort(int32_t value, char* buffer, uint32_t* position) {
    // The value is cut to 16 bits and sign-extended to a full word: 0xFFFF goes out as 0xFFFFFFFF,
    // and 70000 as 4464.
    return xchangeWord(uint32_t(int32_t(int16_t(value))), buffer, position);
}

char* vipcXchangeUShort(uint32_t value, char* buffer, uint32_t* position) {
    // Only the low 16 bits are kept, zero-extended: 70000 becomes 4464, and 65535 goes out as
    // 0x0000FFFF.
    return xchangeWord(uint32_t(uint16_t(value)), buffer, position);
}

char* vipcXchangeChar(int32_t value, char* buffer, uint32_t* position) {
    // Cut to 8 bits and sign-extended: 200 becomes -56, sent as 0xFFFFFFC8, which vipcXtractChar
    // reads back as -56.
    return xchangeWord(uint32_t(int32_t(int8_t(value))), buffer, position);
}

char* vipcXchangeString(const char* text, char* buffer, uint32_t* position) {
    // The capacity follows the text length plus 8 bytes of room rather than a fixed size; a null
    // text counts as empty here, while outString still receives the null pointer.
    size_t n = text != nullptr ? strlen(text) : 0;
    vipc_Out o = outBegin(buffer, position, n + 8);
    outString(&o, text);
    return outEnd(&o, position);
}

char* vipcXchangeStrArray(char* const* list, char* buffer, uint32_t* position) {
    // Unlike a single string, a list gets the fixed capacity vipcXbufMSG whatever its length.
    vipc_Out o = outBegin(buffer, position, vipcXbufMSG);
    outStrArray(&o, list);
    return outEnd(&o, position);
}

void vipcXchangeVoid() {}

/*
 * xtractWord --
 *     Reads one word at the position.
 * Results:
 *     true and the word, or false (error 1169) when it does not fit.
 */
static bool xtractWord(const char* buffer, uint32_t* position, uint32_t length,
                       uint32_t* word) {
    // A null buffer fails before a reader is set up, with the same error as a short read.
    if (buffer == nullptr) return inFail(false);
    vipc_In in = inBegin(buffer, position, length);
    if (!inWord(&in, word)) return inFail(false);
    // inEnd, the step that is handed the position back, runs only after the whole word was read; a
    // failed read returns before it.
    inEnd(&in, position);
    return true;
}

int32_t vipcXtractLong(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    // The failure value -1 is also what a stored 0xFFFFFFFF reads as, so only error 1169 tells the
    // two apart.
    return xtractWord(buffer, position, length, &w) ? int32_t(w) : -1;
}

uint32_t vipcXtractULong(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    return xtractWord(buffer, position, length, &w) ? w : uint32_t(-1);
}

int32_t vipcXtractInt(const char* buffer, uint32_t* position, uint32_t length) {
    return vipcXtractLong(buffer, position, length);
}

uint32_t vipcXtractUInt(const char* buffer, uint32_t* position, uint32_t length) {
    return vipcXtractULong(buffer, position, length);
}

int32_t vipcXtractShort(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    // int16_t keeps the low 16 bits and sign-extends them: the words 0x0000FFFF and 0xFFFFFFFF
    // both read as -1, the same value a failure returns.
    return xtractWord(buffer, position, length, &w) ? int32_t(int16_t(w)) : -1;
}

uint32_t vipcXtractUShort(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    // A failure gives 65535, which is also what any word whose low 16 bits are 0xFFFF reads as.
    return xtractWord(buffer, position, length, &w) ? uint32_t(uint16_t(w)) : 65535;
}

int32_t vipcXtractChar(const char* buffer, uint32_t* position, uint32_t length) {
    uint32_t w;
    return xtractWord(buffer, position, length, &w) ? int32_t(int8_t(w)) : -1;
}

char* vipcXtractString(const char* buffer, uint32_t* position, uint32_t length) {
    if (buffer == nullptr) return inFail<char*>(nullptr);
    vipc_In in = inBegin(buffer, position, length);
    char* text = inString(&in);
    if (text == nullptr) return inFail<char*>(nullptr);
    inEnd(&in, position);
    return text;
}

char** vipcXtractStrArray(const char* buffer, uint32_t* position, uint32_t length) {
    if (buffer == nullptr) return inFail<char**>(nullptr);
    vipc_In in = inBegin(buffer, position, length);
    char** list = inStrArray(&in);
    if (list == nullptr) return inFail<char**>(nullptr);
    inEnd(&in, position);
    return list;
}

void vipcXtractVoid() {}

/*
 * ----------------------------------------------------------------------
 * Writing records
 * ----------------------------------------------------------------------
 */

static void outCntx(vipc_Out* o, const vipcCntx* c) {
    if (c == nullptr) {
        // The match-anything context.
        outWord(o, 0);
        outWord(o, 0);
        outWord(o, 0);
        outString(o, "*");
        outString(o, "*");
        outString(o, "");
        outWord(o, 0);
        outWord(o, 0);
        return;
    }
    // The order here, three ids, three texts, then pid and cid, is the order inCntx reads them
    // back.
    outWord(o, uint32_t(c->gid));
    outWord(o, uint32_t(c->uid));
    outWord(o, uint32_t(c->fid));
    outString(o, c->tid);
    outString(o, c->name);
    outString(o, c->hnm);
    outWord(o, uint32_t(c->pid));
    outWord(o, uint32_t(c->cid));
}

// One socket address: the family sign-extended, port and address raw.
static void outSockaddr(vipc_Out* o, const struct sockaddr_in* sin) {
    // The family goes out as a sign-extended word, while port and address are copied as their 2
    // and 4 raw bytes as sockaddr_in holds them; one address takes 10 bytes.
    outWord(o, uint32_t(int32_t(int16_t(sin->sin_family))));
    outBytes(o, &sin->sin_port, 2);
    outBytes(o, &sin->sin_addr.s_addr, 4);
}

static void outIsockAddr(vipc_Out* o, const vipcIsockAddr* a) {
    if (a == nullptr) {
        // Eight zero words make 32 bytes, the size of two 10-byte addresses plus three words, so
        // the null form passes the 32-byte check in inIsockAddr and reads back as an all-zero
        // address.
        for (int i = 0; i < 8; i++) outBytes(o, vipc_Zeros, 4);
        return;
    }
    outSockaddr(o, &a->local);
    outSockaddr(o, &a->peer);
    outWord(o, uint32_t(a->length));
    outWord(o, uint32_t(a->kind));
    outWord(o, uint32_t(a->state));
}

// Unix-domain end points have no address record here: always the empty form.
static void outUsockAddr(vipc_Out* o) {
    // Word, string, word, string, then three words: the order inUsockAddr reads them.
    outWord(o, 0);
    outString(o, "");
    outWord(o, 0);
    outString(o, "");
    outWord(o, 0);
    outWord(o, 0);
    outWord(o, 0);
}

void vipcWire_OutEndpnt(vipc_Out* o, const vipcEndpnt* e) {
    if (e == nullptr) {
        outWord(o, 0);
        outWord(o, 0);
        outWord(o, 0);
        return;
    }
    outWord(o, uint32_t(e->type));
    outWord(o, uint32_t(e->mode));
    outWord(o, uint32_t(e->fd));
    // The address layout depends on the type, and vipcWire_InEndpnt reads it with the same switch;
    // types not listed carry no address bytes.
    switch (e->type) {
    case EndpntISOCK: outIsockAddr(o, static_cast<const vipcIsockAddr*>(e->addr)); break;
    case EndpntUSOCK: outUsockAddr(o); break;
    case EndpntFIFO:
    case EndpntPSEUDO:
    case EndpntFILE: outString(o, static_cast<const char*>(e->addr)); break;
    default: break;
    }
}

static void outChan(vipc_Out* o, const vipcChan* ch) {
    if (ch == nullptr) {
        outWord(o, 0);
        outCntx(o, nullptr);
        vipcWire_OutEndpnt(o, nullptr);
        outWord(o, 1);
        return;
    }
    // The sender's reference count goes on the wire, but inChan reads it and sets 1.
    outWord(o, uint32_t(ch->version));
    outCntx(o, ch->cntx);
    vipcWire_OutEndpnt(o, ch->endpnt);
    outWord(o, uint32_t(ch->refCount));
}

static void outDsptch(vipc_Out* o, const vipcDsptch* d) {
    // A null dispatch record writes an empty id and two match-anything contexts, the same layout
    // as a filled one.
    outString(o, d != nullptr ? d->mid : "");
    outCntx(o, d != nullptr ? d->own : nullptr);
    outCntx(o, d != nullptr ? d->src : nullptr);
}

void vipcWire_OutExec(vipc_Out* o, const vipcExec* e) {
    // Each field keeps its slot when e is null, as empty strings, null lists and 0 flags, so
    // vipcWire_InExec reads the same six items either way.
    outString(o, e != nullptr ? e->host : "");
    outString(o, e != nullptr ? e->dir : "");
    outString(o, e != nullptr ? e->path : "");
    outStrArray(o, e != nullptr ? e->argv : nullptr);
    outStrArray(o, e != nullptr ? e->envp : nullptr);
    outWord(o, e != nullptr ? uint32_t(e->flags) : 0);
}

static void outMsg(vipc_Out* o, const vipcMsg* m);

/*
 * outData --
 *     The data of a message by its data type; nothing for types outside
 *     0 to 16.
 */
static void outData(vipc_Out* o, const vipcMsg* m) {
    // data holds either a pointer to the item or, for the number types, the value itself; p is
    // used only by the pointer types.
    const void* p = reinterpret_cast<const void*>(m->data);
    switch (m->dtype) {
    case DTypeRAW:
        // A length of zero or less writes no bytes; on reading, inData refuses a negative RAW
        // length.
        if (m->length > 0) {
            if (p != nullptr) {
                outBytes(o, p, size_t(m->length));
            } else {
                // The data must be there; zero bytes keep the layout.
                for (int32_t i = 0; i < m->length; i += 4) {
                    // Zeros go out in pieces of at most 4 bytes: a length of 10 gives pieces of 4,
                    // 4 and 2, exactly length bytes in all.
                    outBytes(o, vipc_Zeros, m->length - i < 4 ? size_t(m->length - i) : 4);
                }
            }
        }
        break;
    // A nested message is written by recursion into outMsg; the reader refuses nesting deeper than
    // vipcMsgDEPTH.
    case DTypeMSG: outMsg(o, static_cast<const vipcMsg*>(p)); break;
    case DTypeCHAN: outChan(o, static_cast<const vipcChan*>(p)); break;
    case DTypeCNTX: outCntx(o, static_cast<const vipcCntx*>(p)); break;
    case DTypeENDPNT: vipcWire_OutEndpnt(o, static_cast<const vipcEndpnt*>(p)); break;
    case DTypeDSPTCH: outDsptch(o, static_cast<const vipcDsptch*>(p)); break;
    case DTypeSTR: outString(o, static_cast<const char*>(p)); break;
    // The number types carry their value in data itself, cut and extended as the matching
    // vipcXchange writers do.
    case DTypeCHAR: outWord(o, uint32_t(int32_t(int8_t(m->data)))); break;
    case DTypeSHORT: outWord(o, uint32_t(int32_t(int16_t(m->data)))); break;
    case DTypeUSHORT: outWord(o, uint32_t(uint16_t(m->data))); break;
    case DTypeINT:
    case DTypeUINT:
    case DTypeLONG:
    case DTypeULONG: outWord(o, uint32_t(m->data)); break;
    case DTypeSTRARRAY: outStrArray(o, static_cast<char* const*>(p)); break;
    case DTypeEXEC: vipcWire_OutExec(o, static_cast<const vipcExec*>(p)); break;
    default: break;
    }
}

static void outMsg(vipc_Out* o, const vipcMsg* m) {
    // The version word comes first even for a null message, so inMsg can check it before reading
    // anything else.
    outWord(o, vipcMsgVERSION);
    // A null message keeps every slot with empty values: an empty id, two match-anything contexts,
    // then zero length, type and sequence, with no data bytes between.
    if (m == nullptr) {
        outString(o, "");
        outCntx(o, nullptr);
        outCntx(o, nullptr);
        outWord(o, 0);
        outWord(o, 0);
        outWord(o, 0);
        return;
    }
    outString(o, m->mid);
    outCntx(o, m->src);
    outCntx(o, m->match);
    // length is written for every type, though only DTypeRAW uses it to size its data, both here
    // and in inData.
    outWord(o, uint32_t(m->length));
    outWord(o, uint32_t(m->dtype));
    outData(o, m);
    outWord(o, uint32_t(m->seq));
}

/*
 * The public writers: one pattern, the record's writer and its capacity.
 */

VIPC_WRITER(vipcXchangeMsg, vipcMsg*, vipcXbufMSG, outMsg(&o, value))
VIPC_WRITER(vipcXchangeExec, vipcExec*, vipcXbufMSG, vipcWire_OutExec(&o, value))
VIPC_WRITER(vipcXchangeChan, vipcChan*, vipcXbufREC, outChan(&o, value))
VIPC_WRITER(vipcXchangeCntx, vipcCntx*, vipcXbufREC, outCntx(&o, value))
VIPC_WRITER(vipcXchangeEndpnt, vipcEndpnt*, vipcXbufREC, vipcWire_OutEndpnt(&o, value))
VIPC_WRITER(vipcXchangeIsockAddr, vipcIsockAddr*, vipcXbufREC, outIsockAddr(&o, value))
VIPC_WRITER(vipcXchangeUsockAddr, void*, vipcXbufREC, ((void)value, outUsockAddr(&o)))
VIPC_WRITER(vipcXchangeDsptch, vipcDsptch*, vipcXbufREC, outDsptch(&o, value))
VIPC_WRITER(vipcXchangeFifoAddr, const char*, vipcXbufPATH, outString(&o, value))
VIPC_WRITER(vipcXchangePseudoAddr, const char*, vipcXbufPATH, outString(&o, value))
VIPC_WRITER(vipcXchangeFileAddr, const char*, vipcXbufPATH, outString(&o, value))

/*
 * vipcXchangeMsgLen, vipcXchangeCntxLen --
 *     The number of bytes the writer of a message or context writes.
 */
uint32_t vipcXchangeMsgLen(vipcMsg* m) {
    // A null buffer with unlimited capacity lets outMsg run only to count, so the final pos is the
    // number of bytes outMsg produces for m.
    vipc_Out o = {nullptr, SIZE_MAX, 0};
    outMsg(&o, m);
    return o.pos;
}

uint32_t vipcXchangeCntxLen(vipcCntx* c) {
    vipc_Out o = {nullptr, SIZE_MAX, 0};
    outCntx(&o, c);
    return o.pos;
}

/*
 * ----------------------------------------------------------------------
 * Reading records
 * ----------------------------------------------------------------------
 */

// A managed copy of a string read (the null string gives its text).
static bool inManaged(vipc_In* in, char** text) {
    const char* s;
    uint32_t n;
    // A null text read stands for the null string, so the copy is of vipc_NullString and is never
    // null.
    if (!inStringRef(in, &s, &n)) return false;
    *text = qxStrCpy(s != nullptr ? s : vipc_NullString);
    return true;
}

// A plain copy of a string read, as contexts keep their texts.
static bool inPlain(vipc_In* in, char** text) {
    const char* s;
    uint32_t n;
    if (!inStringRef(in, &s, &n)) return false;
    if (s == nullptr) s = vipc_NullString;
    // The size counts the terminating NUL, so the memcpy copies it too.
    size_t size = strlen(s) + 1;
    *text = static_cast<char*>(qxMemMalloc(size, "Ipc Context"));
    memcpy(*text, s, size);
    return true;
}

/*
 * inPath --
 *     A string into a new 256-byte block; a text of 256 characters or more
 *     fails.
 */
static char* inPath(vipc_In* in) {
    const char* s;
    uint32_t n;
    if (!inStringRef(in, &s, &n)) return nullptr;
    if (s == nullptr) s = vipc_NullString;
    // vipcXbufPATH is the block size, so a text must leave room for its NUL: 255 characters fit,
    // 256 fail.
    if (strlen(s) >= vipcXbufPATH) return nullptr;
    // calloc zero-fills the whole block, so every byte after the copied text is NUL.
    char* path = static_cast<char*>(qxMemCalloc(1, vipcXbufPATH, "Ipc Network buffer"));
    strcpy(path, s);
    return path;
}

static vipcCntx* inCntx(vipc_In* in) {
    // The context is made first so inPlain can fill tid and name in place; a failure part-way is
    // undone by vipcCntxDestroy.
    vipcCntx* c = vipcCntxMalloc();
    int32_t gid, uid, fid, pid, cid;
    const char* host;
    uint32_t n;
    // The numbers wait in locals and the host stays a reference until every item is read and the
    // host is known to fit hnm with its NUL, so the strcpy below copies a text shorter than hnm.
    bool ok = inInt(in, &gid) && inInt(in, &uid) && inInt(in, &fid) && inPlain(in, &c->tid) &&
              inPlain(in, &c->name) && inStringRef(in, &host, &n) &&
              (host == nullptr || strlen(host) < sizeof c->hnm) && inInt(in, &pid) &&
              inInt(in, &cid);
    if (!ok) {
        vipcCntxDestroy(c);
        return nullptr;
    }
    // A name read as vipc_NullString's text, which is also what a null string on the wire becomes
    // through inPlain, is turned back into a null name.
    if (strcmp(c->name, vipc_NullString) == 0) {
        qxMemFree(c->name);
        c->name = nullptr;
    }
    c->gid = gid;
    c->uid = uid;
    c->fid = fid;
    strcpy(c->hnm, host != nullptr ? host : vipc_NullString);
    c->pid = pid;
    c->cid = cid;
    return c;
}

static bool inSockaddr(vipc_In* in, struct sockaddr_in* sin) {
    uint32_t family;
    if (!inWord(in, &family)) return false;
    // The family is cut back to 16 bits, undoing the sign extension outSockaddr applied.
    sin->sin_family = sa_family_t(uint16_t(family));
    return inBytes(in, &sin->sin_port, 2) && inBytes(in, &sin->sin_addr.s_addr, 4);
}

static vipcIsockAddr* inIsockAddr(vipc_In* in) {
    // Both written forms of an Internet address take exactly 32 bytes, two 10-byte addresses and
    // three words, so once 32 bytes remain the reads below are not checked one by one.
    if (inLeft(in) < 32) return nullptr;
    vipcIsockAddr* a = vipcIsockAddrMalloc();
    int32_t length = 0, kind = 0, state = 0;
    inSockaddr(in, &a->local);
    inSockaddr(in, &a->peer);
    inInt(in, &length);
    inInt(in, &kind);
    inInt(in, &state);
    a->length = length;
    a->kind = kind;
    a->state = state;
    return a;
}

// A Unix-domain address: read to stay in step, then dropped.
static bool inUsockAddr(vipc_In* in) {
    // Each item is read into scratch variables only to move past it, in outUsockAddr's order.
    uint32_t w;
    const char* s;
    uint32_t n;
    return inWord(in, &w) && inStringRef(in, &s, &n) && inWord(in, &w) &&
           inStringRef(in, &s, &n) && inWord(in, &w) && inWord(in, &w) && inWord(in, &w);
}

vipcEndpnt* vipcWire_InEndpnt(vipc_In* in) {
    int32_t type, mode, fd;
    // type, mode and fd come first, as vipcWire_OutEndpnt writes them; a short read makes nothing.
    if (!inInt(in, &type) || !inInt(in, &mode) || !inInt(in, &fd)) return nullptr;
    void* addr = nullptr;
    bool ok = true;
    switch (type) {
    // The address is read before the end point is made, so a bad address leaves no end point
    // behind; a Unix-domain address is only skipped and addr stays null.
    case EndpntISOCK: ok = (addr = inIsockAddr(in)) != nullptr; break;
    case EndpntUSOCK: ok = inUsockAddr(in); break;
    case EndpntFIFO:
    case EndpntPSEUDO:
    case EndpntFILE: ok = (addr = inPath(in)) != nullptr; break;
    default: break;
    }
    if (!ok) return nullptr;
    vipcEndpnt* e = vipcEndpntMalloc();
    e->type = type;
    e->mode = mode;
    e->fd = fd;
    e->addr = addr;
    return e;
}

/*
 * inChan --
 *     A channel: version, context, end point and the sender's reference
 *     count.  The record read has one owner, its reader's caller, so it
 *     takes the count 1 whatever the sender's was.
 */
static vipcChan* inChan(vipc_In* in) {
    int32_t version, refs;
    if (!inInt(in, &version)) return nullptr;
    // The parts are read in the writer's order; a failure after the context frees what was made so
    // far.
    vipcCntx* c = inCntx(in);
    if (c == nullptr) return nullptr;
    vipcEndpnt* e = vipcWire_InEndpnt(in);
    if (e == nullptr || !inInt(in, &refs)) {
        vipcCntxDestroy(c);
        vipcEndpntDestroy(e);
        return nullptr;
    }
    vipcChan* ch = vipcChanMalloc();
    ch->version = version;
    ch->cntx = c;
    ch->endpnt = e;
    ch->refCount = 1;
    return ch;
}

static vipcDsptch* inDsptch(vipc_In* in) {
    // The id is a managed copy, as with a message id, and the contexts come from inCntx; on
    // failure the own context is freed here before the record itself.
    vipcDsptch* d = vipcDsptchMalloc();
    if (inManaged(in, &d->mid) && (d->own = inCntx(in)) != nullptr &&
        (d->src = inCntx(in)) != nullptr) {
        return d;
    }
    vipcCntxDestroy(d->own);
    vipcDsptchDestroy(d);
    return nullptr;
}

vipcExec* vipcWire_InExec(vipc_In* in) {
    // Strings and lists go into the new record one by one; on failure whatever was read stays in e
    // for vipcExecDestroy.
    vipcExec* e = vipcExecMalloc();
    int32_t flags;
    if ((e->host = inString(in)) != nullptr && (e->dir = inString(in)) != nullptr &&
        (e->path = inString(in)) != nullptr && (e->argv = inStrArray(in)) != nullptr &&
        (e->envp = inStrArray(in)) != nullptr && inInt(in, &flags)) {
        e->flags = flags;
        return e;
    }
    vipcExecDestroy(e);
    return nullptr;
}

// A bound on how deep nested DTypeMSG data may go, so a deeply nested input cannot drive inMsg's
// recursion without limit.
enum { vipcMsgDEPTH = 8 };   // nested messages a reader follows

// How reading a message ended.
enum { InOK, InBAD, InVERSION };

static vipcMsg* inMsg(vipc_In* in, int* status);

/*
 * inData --
 *     The data of a message by its data type into m->data.
 * Results:
 *     false for a malformed or oversized item.
 */
static bool inData(vipc_In* in, vipcMsg* m) {
    // p collects the pointer types; the number types set m->data themselves and return early, so
    // the final assignment never overwrites them.
    void* p = nullptr;
    uint32_t w;
    switch (m->dtype) {
    case DTypeRAW:
        // The length is checked against the bytes left before anything is allocated, so a large or
        // negative length fails without a calloc: length 100 with 40 bytes left fails.
        if (m->length < 0 || uint32_t(m->length) > inLeft(in)) return false;
        if (m->length > 0) {
            p = qxMemCalloc(1, size_t(m->length), "Ipc Network buffer");
            inBytes(in, p, uint32_t(m->length));
        }
        break;
    case DTypeMSG: {
        int status;
        // The depth counts the nesting of the read in progress and drops back once the nested
        // message is done.
        in->depth++;
        p = inMsg(in, &status);
        in->depth--;
        // Only InBAD fails here; after InVERSION the data is left null and the read goes on to the
        // sequence number.
        if (status == InBAD) return false;
        break;
    }
    case DTypeCHAN: p = inChan(in); if (p == nullptr) return false; break;
    case DTypeCNTX: p = inCntx(in); if (p == nullptr) return false; break;
    case DTypeENDPNT: p = vipcWire_InEndpnt(in); if (p == nullptr) return false; break;
    case DTypeDSPTCH: p = inDsptch(in); if (p == nullptr) return false; break;
    case DTypeSTR: p = inString(in); if (p == nullptr) return false; break;
    case DTypeSTRARRAY: p = inStrArray(in); if (p == nullptr) return false; break;
    case DTypeEXEC: p = vipcWire_InExec(in); if (p == nullptr) return false; break;
    case DTypeCHAR:
    case DTypeSHORT:
    case DTypeUSHORT:
    case DTypeINT:
    case DTypeUINT:
    case DTypeLONG:
    case DTypeULONG:
        if (!inWord(in, &w)) return false;
        // The word is cut by type: 0xFFFFFFFF gives -1 for CHAR, SHORT, INT and LONG, 65535 for
        // USHORT, and 4294967295 for UINT and ULONG.
        m->data = m->dtype == DTypeCHAR     ? qxWord(int8_t(w))
                  : m->dtype == DTypeSHORT  ? qxWord(int16_t(w))
                  : m->dtype == DTypeUSHORT ? qxWord(uint16_t(w))
                  : m->dtype == DTypeUINT || m->dtype == DTypeULONG ? qxWord(w)
                                                                    : qxWord(int32_t(w));
        return true;
    default: break;
    }
    m->data = reinterpret_cast<qxWord>(p);
    return true;
}

/*
 * inMsg --
 *     A message: version (520, else nothing is made and only the version
 *     word is passed), id, source, match, length, type, data, sequence
 *     number.
 * Results:
 *     The message, or null with *status InBAD (malformed, too deep) or
 *     InVERSION.
 */
static vipcMsg* inMsg(vipc_In* in, int* status) {
    int32_t version, length, dtype, seq;
    *status = InBAD;
    // The depth test comes before any read, so a message nested too deep fails without taking its
    // version word.
    if (in->depth > vipcMsgDEPTH || !inInt(in, &version)) return nullptr;
    if (version != vipcMsgVERSION) {
        *status = InVERSION;
        return nullptr;
    }
    // A record is made only once the version matches; every later failure destroys it with
    // whatever parts it holds.
    vipcMsg* m = vipcMsgMalloc();
    m->version = version;
    if (inManaged(in, &m->mid) && (m->src = inCntx(in)) != nullptr &&
        (m->match = inCntx(in)) != nullptr && inInt(in, &length) && inInt(in, &dtype)) {
        m->length = length;
        m->dtype = dtype;
        if (inData(in, m) && inInt(in, &seq)) {
            m->seq = seq;
            *status = InOK;
            return m;
        }
    }
    vipcMsgDestroy(m);
    return nullptr;
}

/*
 * vipcXtractMsg --
 *     Reads a message of protocol 520.
 * Results:
 *     The message (the caller's), or null: for another version without an
 *     error of its own, else with error 1169.
 */
vipcMsg* vipcXtractMsg(const char* buffer, uint32_t* position, uint32_t length) {
    if (buffer == nullptr) return inFail<vipcMsg*>(nullptr);
    vipc_In in = inBegin(buffer, position, length);
    int status;
    vipcMsg* m = inMsg(&in, &status);
    if (status == InVERSION) return nullptr;
    if (m == nullptr) return inFail<vipcMsg*>(nullptr);
    inEnd(&in, position);
    return m;
}

/*
 * The other public readers: one pattern, the record's reader.
 */

VIPC_READER(vipcXtractExec, vipcExec*, vipcWire_InExec)
VIPC_READER(vipcXtractChan, vipcChan*, inChan)
VIPC_READER(vipcXtractCntx, vipcCntx*, inCntx)
VIPC_READER(vipcXtractEndpnt, vipcEndpnt*, vipcWire_InEndpnt)
VIPC_READER(vipcXtractIsockAddr, vipcIsockAddr*, inIsockAddr)
VIPC_READER(vipcXtractDsptch, vipcDsptch*, inDsptch)
VIPC_READER(vipcXtractFifoAddr, char*, inPath)
VIPC_READER(vipcXtractPseudoAddr, char*, inPath)
VIPC_READER(vipcXtractFileAddr, char*, inPath)

/*
 * vipcXtractUsockAddr --
 *     Reads a Unix-domain address to stay in step; no record of it is made.
 * Results:
 *     Always null; the position moves on when the address was whole, else
 *     error 1169.
 */
void* vipcXtractUsockAddr(const char* buffer, uint32_t* position, uint32_t length) {
    if (buffer == nullptr) return inFail<void*>(nullptr);
    vipc_In in = inBegin(buffer, position, length);
    if (!inUsockAddr(&in)) return inFail<void*>(nullptr);
    inEnd(&in, position);
    return nullptr;
}
