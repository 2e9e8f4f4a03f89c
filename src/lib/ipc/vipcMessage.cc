// vipcMessage.cc -- the inter-tool message record: what is sent, what the
// dispatcher hands to handlers, what a call returns.

#include "vipcMessage.h"

#include "vipcChan.h"
#include "vipcDsptch.h"
#include "vipcExec.h"
#include "vipcMsg.h"

#include "qxMem.h"
#include "qxStr.h"

#include <cstdio>
#include <cstring>

const char* const vipcMsgDTypeStrV[17] = {
    "Void; no data",    "Raw data!",     "Ipc message Id", "Ipc channel Id",
    "Ipc context Id",   "Ipc end point Id", "Ipc dispatch Id", "String",
    "Character",        "Short",         "Unsigned short", "Interger",
    "Unsigned integer", "Long",          "Unsigned long",  "String array",
    "Ipc Exec Id"};

static const qxTypePtrOps msgOps = {qxTypeAdapt<vipcMsgName>, qxTypeAdapt<vipcMsgCopy>,
                                    qxTypeAdapt<vipcMsgDestroy>};
constinit qxTypespec vipcMsgTS = {"vipcMsgVT", &qxPointerTB, &msgOps, 1};

/*
 * ----------------------------------------------------------------------
 * Text lists
 * ----------------------------------------------------------------------
 */

/*
 * vipcStrArrayMalloc --
 *     A zeroed array of count text pointers ("Ipc String Array").
 */
char** vipcStrArrayMalloc(int count) {   // entries, the terminating null included
    if (count < 1) count = 1;
    return static_cast<char**>(qxMemCalloc(size_t(count), sizeof(char*), "Ipc String Array"));
}

/*
 * vipcStrArrayDestroy --
 *     Frees each text up to the terminating null, then the array.  Null is
 *     ignored.
 */
void vipcStrArrayDestroy(char** list) {
    if (list == nullptr) return;
    for (char** entry = list; *entry != nullptr; entry++) qxMemFree(*entry);
    qxMemFree(list);
}

static char* blockCopy(const void* bytes, size_t n, const char* tag) {
    char* copy = static_cast<char*>(qxMemMalloc(n, tag));
    memcpy(copy, bytes, n);
    return copy;
}

static char** strArrayCopy(char* const* list) {
    int count = 0;
    while (list[count] != nullptr) count++;
    char** copy = vipcStrArrayMalloc(count + 1);
    for (int i = 0; i < count; i++) {
        copy[i] = blockCopy(list[i], strlen(list[i]) + 1, "Ipc String Array");
    }
    return copy;
}

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

vipcMsg* vipcMsgMalloc() {
    return static_cast<vipcMsg*>(qxMemCalloc(1, sizeof(vipcMsg), "Ipc Message"));
}

/*
 * vitcMsgCreate --
 *     A new message of version 520 and sequence number 0; the id is
 *     copied, the contexts and the data are taken over.
 * Results:
 *     The message, or null with error 1034 (and nothing taken over) when
 *     the id or the source is missing.
 */
vipcMsg* vitcMsgCreate(const char* mid,      // message id, copied
                       vipcCntx* src,        // the sender, taken over
                       vipcCntx* match,      // the destination pattern, taken over
                       int length,           // byte count of raw data
                       int dtype,            // data type
                       qxWord data)          // the data, taken over
{
    if (mid == nullptr || src == nullptr) {
        vipcErrAdd(VIPC_MSG_BADCREATE, 0);
        return nullptr;
    }
    vipcMsg* m = vipcMsgMalloc();
    m->version = vipcMsgVERSION;
    m->mid = qxStrCpy(mid);
    m->src = src;
    m->match = match;
    m->length = length;
    m->dtype = dtype;
    m->data = data;
    return m;
}

/*
 * dataDestroy --
 *     Frees the data of a message by its data type.
 */
static void dataDestroy(int dtype, qxWord data) {
    void* p = reinterpret_cast<void*>(data);
    switch (dtype) {
    case DTypeRAW:
    case DTypeSTR: qxMemFree(p); break;
    case DTypeMSG: vipcMsgDestroy(static_cast<vipcMsg*>(p)); break;
    case DTypeCHAN: vipcChanDestroy(static_cast<vipcChan*>(p)); break;
    case DTypeCNTX: vipcCntxDestroy(static_cast<vipcCntx*>(p)); break;
    case DTypeENDPNT: vipcEndpntDestroy(static_cast<vipcEndpnt*>(p)); break;
    case DTypeDSPTCH: {
        vipcDsptch* d = static_cast<vipcDsptch*>(p);
        if (d == nullptr) break;
        vipcCntxDestroy(d->own);
        vipcCntxDestroy(d->src);
        vipcHndlrDestroy(d->hndlr);
        vipcDsptchDestroy(d);
        break;
    }
    case DTypeSTRARRAY: vipcStrArrayDestroy(static_cast<char**>(p)); break;
    case DTypeEXEC: vipcExecDestroy(static_cast<vipcExec*>(p)); break;
    default: break;
    }
}

/*
 * vipcMsgDestroy --
 *     Destroys both contexts, the data by its type, the id and the record.
 *     Null is ignored.
 */
void vipcMsgDestroy(vipcMsg* m) {
    if (m == nullptr) return;
    vipcCntxDestroy(m->src);
    vipcCntxDestroy(m->match);
    dataDestroy(m->dtype, m->data);
    qxStrFree(m->mid);
    qxMemFree(m);
}

/*
 * dataCopy --
 *     A copy of the data of a message by its data type: records and texts
 *     deep, scalars as they stand.
 * Results:
 *     true and the copy; false when a record could not be copied.
 */
static bool dataCopy(const vipcMsg* m, qxWord* copy) {
    void* p = reinterpret_cast<void*>(m->data);
    void* c = nullptr;
    switch (m->dtype) {
    case DTypeRAW:
        if (p != nullptr && m->length > 0) {
            c = blockCopy(p, size_t(m->length), "Ipc Message Data");
        }
        break;
    case DTypeMSG: c = vipcMsgCopy(static_cast<vipcMsg*>(p)); break;
    case DTypeCHAN: c = vipcChanCopy(static_cast<vipcChan*>(p)); break;
    case DTypeCNTX: c = vipcCntxCopy(static_cast<vipcCntx*>(p)); break;
    case DTypeENDPNT: c = vipcEndpntCopy(static_cast<vipcEndpnt*>(p)); break;
    case DTypeDSPTCH: c = vipcDsptchCopy(static_cast<vipcDsptch*>(p)); break;
    case DTypeSTR:
        if (p != nullptr) {
            c = blockCopy(p, strlen(static_cast<char*>(p)) + 1, "Where'd string copy go?");
        }
        break;
    case DTypeSTRARRAY:
        if (p != nullptr) c = strArrayCopy(static_cast<char**>(p));
        break;
    case DTypeEXEC: c = vipcExecCopy(static_cast<vipcExec*>(p)); break;
    default:
        *copy = m->dtype >= DTypeCHAR && m->dtype <= DTypeULONG ? m->data : 0;
        return true;
    }
    *copy = reinterpret_cast<qxWord>(c);
    return c != nullptr || p == nullptr;
}

/*
 * vipcMsgCopy --
 *     A deep copy, sequence number 0.  Null gives null.
 * Results:
 *     The copy, or null with errors 1034 and 1035.
 */
vipcMsg* vipcMsgCopy(vipcMsg* m) {
    if (m == nullptr) return nullptr;
    vipcCntx* src = vipcCntxCopy(m->src);
    vipcCntx* match = vipcCntxCopy(m->match);
    qxWord data = 0;
    bool dataOk = dataCopy(m, &data);
    vipcMsg* copy = dataOk ? vitcMsgCreate(m->mid, src, match, m->length, m->dtype, data)
                           : nullptr;
    if (copy == nullptr) {
        if (dataOk) dataDestroy(m->dtype, data);
        vipcCntxDestroy(src);
        vipcCntxDestroy(match);
        if (!dataOk) vipcErrAdd(VIPC_MSG_BADCREATE, 0);
        vipcErrAdd(VIPC_MSG_NOCOPY, 0);
        return nullptr;
    }
    copy->version = m->version;
    return copy;
}

const char* vitcMsgGetMid(vipcMsg* m) {
    if (m == nullptr) {
        vipcErrAdd(VIPC_MSG_NULL, 0);
        return nullptr;
    }
    return m->mid;
}

qxWord vipcMsgGetData(vipcMsg* m) {
    if (m == nullptr) {
        vipcErrAdd(VIPC_MSG_NULL, 0);
        return 0;
    }
    return m->data;
}

int vitcMsgMidEqu(const char* a, const char* b) {
    return qxStrEqu(a, b);
}

/*
 * vipcMsgName --
 *     The text form "#<Ipc message ID>", cut to the shared 80-byte buffer.
 */
const char* vipcMsgName(vipcMsg* m) {
    static char name[80];
    snprintf(name, sizeof name, "#<Ipc message %s>",
             m != nullptr && m->mid != nullptr ? m->mid : "(NULL)");
    return name;
}

/*
 * ----------------------------------------------------------------------
 * Dumps
 * ----------------------------------------------------------------------
 */

// One level deeper around a nested dump.
static void nested(void (*dump)(void*, vipcOutputProc, qxWord), void* record,
                   vipcOutputProc output, qxWord data) {
    vipcIndentV++;
    dump(record, output, data);
    vipcIndentV--;
}

template <class T, void (*Dump)(T*, vipcOutputProc, qxWord)>
static void dumpAs(void* record, vipcOutputProc output, qxWord data) {
    Dump(static_cast<T*>(record), output, data);
}

/*
 * dataOutput --
 *     The lines of the data of a message by its data type.
 */
static void dataOutput(int dtype, qxWord value, vipcOutputProc output, qxWord data) {
    void* p = reinterpret_cast<void*>(value);
    switch (dtype) {
    case DTypeVOID: output(data, "(Void; no data)\n"); break;
    case DTypeRAW: output(data, "(Raw data!)\n"); break;
    case DTypeMSG:
        output(data, "Ipc message Id\n");
        nested(dumpAs<vipcMsg, vipcMsgOutput>, p, output, data);
        break;
    case DTypeCHAN:
        output(data, "Ipc channel Id\n");
        vipcChanOutput(static_cast<vipcChan*>(p), output, data);
        break;
    case DTypeCNTX:
        output(data, "Ipc context Id\n");
        vipcCntxOutput(static_cast<vipcCntx*>(p), output, data);
        break;
    case DTypeENDPNT:
        output(data, "Ipc end point Id\n");
        vipcEndpntOutput(static_cast<vipcEndpnt*>(p), output, data);
        break;
    case DTypeDSPTCH:
        output(data, "Ipc dispatch Id\n");
        vipcDsptchOutput(static_cast<vipcDsptch*>(p), output, data);
        break;
    case DTypeSTR:
        vipcDumpLine(output, data, "%s\n", p != nullptr ? static_cast<char*>(p) : "");
        break;
    case DTypeCHAR: vipcDumpLine(output, data, "%c\n", char(value & 0xFF)); break;
    case DTypeSHORT: vipcDumpLine(output, data, "%d\n", int(int16_t(value))); break;
    case DTypeUSHORT: vipcDumpLine(output, data, "%d\n", int(uint16_t(value))); break;
    case DTypeINT:
    case DTypeUINT:
    case DTypeLONG:
    case DTypeULONG: vipcDumpLine(output, data, "%d\n", int(value)); break;
    default: output(data, "(Unknown data types can't be displayed!)\n"); break;
    }
}

/*
 * msgOutput --
 *     The dump of a message given by its fields.
 */
static void msgOutput(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                      qxWord value, vipcOutputProc output, qxWord data) {
    output(data, "Ipc Message:\n");
    vipcDumpLine(output, data, "  Type:                         %s\n",
                 mid != nullptr ? mid : "(NULL)");
    output(data, "  Source\n");
    nested(dumpAs<vipcCntx, vipcCntxOutput>, src, output, data);
    output(data, "  Match\n");
    nested(dumpAs<vipcCntx, vipcCntxOutput>, match, output, data);
    if (length == 0) {
        output(data, "  Data Length:                  (Unused)\n");
    } else {
        vipcDumpLine(output, data, "  Data Length:                  %d\n", length);
    }
    vipcDumpLine(output, data, "  Data Type:                    %d (%s)\n", dtype,
                 dtype >= 0 && dtype <= DTypeEXEC ? vipcMsgDTypeStrV[dtype]
                                                  : "Unknown message type");
    output(data, "  Data:                         \n");
    vipcIndentV++;
    dataOutput(dtype, value, output, data);
    vipcIndentV--;
}

void vipcMsgOutput(vipcMsg* m, vipcOutputProc output, qxWord data) {
    if (m == nullptr) {
        output(data, "Ipc Message: vipcMsgNULL\n");
        return;
    }
    msgOutput(m->mid, m->src, m->match, m->length, m->dtype, m->data, output, data);
}

void vipcMsgLog(int level, vipcMsg* m) {
    if (level > vipcLogLevelV) return;
    vipcMsgOutput(m, vipcLogOutput, level);
}

void vitcMsgOutput2(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                    qxWord value, vipcOutputProc output, qxWord data) {
    msgOutput(mid, src, match, length, dtype, value, output, data);
}

void vitcMsgLog2(int level, const char* mid, vipcCntx* src, vipcCntx* match, int length,
                 int dtype, qxWord value) {
    if (level > vipcLogLevelV) return;
    msgOutput(mid, src, match, length, dtype, value, vipcLogOutput, level);
}
