// vipcMessage.h -- the inter-tool message record: what is sent, what the
// dispatcher hands to handlers, what a call returns.

#pragma once

#include "qxType.h"
#include "qxlib.h"
#include "vipcCntx.h"
#include "vipcErr.h"

#include <cstdint>

// Data types of a message (vipcMsgDTypeStrV names them).
enum {
    DTypeVOID = 0, DTypeRAW = 1, DTypeMSG = 2, DTypeCHAN = 3, DTypeCNTX = 4, DTypeENDPNT = 5,
    DTypeDSPTCH = 6, DTypeSTR = 7, DTypeCHAR = 8, DTypeSHORT = 9, DTypeUSHORT = 10,
    DTypeINT = 11, DTypeUINT = 12, DTypeLONG = 13, DTypeULONG = 14, DTypeSTRARRAY = 15,
    DTypeEXEC = 16
};

enum { vipcMsgVERSION = 520 };

// A message.
typedef struct vipcMsg {
    int32_t version;            // always 520 in memory
    char* mid;                  // message id (managed text, owned)
    vipcCntx* src;              // the sender (owned)
    vipcCntx* match;            // the destination pattern (owned)
    int32_t length;             // byte count of raw data (type 1)
    int32_t dtype;              // DTypeVOID .. DTypeEXEC
    qxWord data;                // a scalar, or an owned pointer by the data type
    int32_t seq;                // sequence number, 0 for none
} vipcMsg;

extern const char* const vipcMsgDTypeStrV[17];

extern qxTypespec vipcMsgTS;
#define vipcMsgVT (&vipcMsgTS)

vipcMsg* vitcMsgCreate(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                       qxWord data);
void vipcMsgDestroy(vipcMsg* m);
vipcMsg* vipcMsgCopy(vipcMsg* m);
vipcMsg* vipcMsgMalloc();
const char* vitcMsgGetMid(vipcMsg* m);
qxWord vipcMsgGetData(vipcMsg* m);
int vitcMsgMidEqu(const char* a, const char* b);
const char* vipcMsgName(vipcMsg* m);

// Dumps.
void vipcMsgOutput(vipcMsg* m, vipcOutputProc output, qxWord data);
void vipcMsgLog(int level, vipcMsg* m);
void vitcMsgOutput2(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                    qxWord data, vipcOutputProc output, qxWord outData);
void vitcMsgLog2(int level, const char* mid, vipcCntx* src, vipcCntx* match, int length,
                 int dtype, qxWord data);

// Text lists: null-terminated arrays of texts (plain blocks, qxMemFree).
char** vipcStrArrayMalloc(int count);
void vipcStrArrayDestroy(char** list);
