// vipcCntx.h -- contexts: the record that names a tool process, as an
// identity and as a pattern, with its defaults, comparison and printed forms.

#pragma once

#include "qxType.h"
#include "qxlib.h"
#include "vipcErr.h"

#include <cstdint>

struct vipcChan;

// A context.  As a pattern, zero numbers, the tool id "*", a name pattern
// that matches "*" and an empty host match anything.
typedef struct vipcCntx {
    int32_t gid;                // group id
    int32_t uid;                // user id
    int32_t fid;                // frame id: the framework instance
    char* tid;                  // tool id (owned), may be null
    char* name;                 // instance name or wildcard pattern (owned)
    char hnm[256];              // host name, empty for any host
    int32_t pid;                // process id
    int32_t cid;                // channel id (vipcCidStrV)
    struct vipcChan* chan;      // the channel whose match list holds it, or null
} vipcCntx;

// Field bits of a comparison's mask.
enum {
    CntxGID = 1, CntxUID = 2, CntxFID = 4, CntxTID = 8, CntxHNM = 16, CntxPID = 32,
    CntxCID = 64, CntxNAME = 128, CntxALL = 255
};

// The tool layer's globals that the defaults read; start-up fills them.
extern const char* vipcToolIdV;     // this process's tool id, null until set
extern int32_t vipcFrameIdV;        // this process's frame id
extern vipcCntx* vipcCntxDflt;      // this process's own context, or null

extern qxTypespec vipcCntxTS;
#define vipcCntxVT (&vipcCntxTS)

vipcCntx* vitcCntxCreate(int gid, int uid, int fid, const char* tid, const char* name,
                         const char* host, int pid, int cid);
void vipcCntxDestroy(vipcCntx* c);
vipcCntx* vipcCntxCopy(vipcCntx* c);
vipcCntx* vipcCntxMalloc();

int vipcCntxSetGid(vipcCntx* c, int gid);
int vipcCntxSetUid(vipcCntx* c, int uid);
int vipcCntxSetFid(vipcCntx* c, int fid);
int vitcCntxSetTid(vipcCntx* c, const char* tid);
int vitcCntxSetName(vipcCntx* c, const char* name);
int vipcCntxSetHnm(vipcCntx* c, const char* host);
int vipcCntxSetPid(vipcCntx* c, int pid);
int vipcCntxSetCid(vipcCntx* c, int cid);

int vipcCntxGetGid(vipcCntx* c);
int vipcCntxGetUid(vipcCntx* c);
int vipcCntxGetFid(vipcCntx* c);
const char* vitcCntxGetTid(vipcCntx* c);
const char* vitcCntxGetName(vipcCntx* c);
const char* vipcCntxGetHnm(vipcCntx* c);
int vipcCntxGetPid(vipcCntx* c);
int vipcCntxGetCid(vipcCntx* c);

int vitcCntxTidEqu(const char* a, const char* b);
int vitcCntxNameEqu(const char* pattern, const char* name);
int vipcCntxCmpHosts(const char* a, const char* b);
int vipcCntxCmp(vipcCntx* pattern, vipcCntx* c);
int vipcCntxCompare(vipcCntx* pattern, vipcCntx* c, int mask);

void vitcSetCntxDflt(vipcCntx* c);
const char* vipcGetHostName();
void vipcRestoreIutil();

const char* vipcCntxToStr(vipcCntx* c);
void vipcCntxOutput(vipcCntx* c, vipcOutputProc output, qxWord data);
void vipcCntxLog(int level, vipcCntx* c);
