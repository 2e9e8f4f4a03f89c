// vipcCntx.cc -- contexts: the record that names a tool process, as an
// identity and as a pattern, with its defaults, comparison and printed forms.

#include "vipcCntx.h"

#include "qxMem.h"
#include "qxStr.h"
#include "vipcChan.h"
#include "vipcHost.h"
#include "vipcName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

const char* vipcToolIdV;
int32_t vipcFrameIdV;
vipcCntx* vipcCntxDflt;

static char cntxHostV[256];       // this host's name once read
static bool cntxHostReadV;

static const char* cntxFormat(vipcCntx* c) {
    return vipcCntxToStr(c);
}
static const qxTypePtrOps cntxOps = {qxTypeAdapt<cntxFormat>, qxTypeAdapt<vipcCntxCopy>,
                                     qxTypeAdapt<vipcCntxDestroy>};
constinit qxTypespec vipcCntxTS = {"vipcCntxVT", &qxPointerTB, &cntxOps, 1};

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

static char* cntxStrCopy(const char* s) {
    if (s == nullptr) return nullptr;
    size_t n = strlen(s) + 1;
    char* copy = static_cast<char*>(qxMemMalloc(n, "Ipc Context"));
    memcpy(copy, s, n);
    return copy;
}

// Stores host in the record, cut at 255 bytes.
static void cntxSetHost(vipcCntx* c, const char* host) {
    snprintf(c->hnm, sizeof c->hnm, "%s", host != nullptr ? host : "");
}

vipcCntx* vipcCntxMalloc() {
    return static_cast<vipcCntx*>(qxMemCalloc(1, sizeof(vipcCntx), "Ipc Context"));
}

/*
 * vitcCntxCreate --
 *     A new context; -1 (or "vitcTidDFLT", NULL, "vhnmDFLT") asks for this
 *     process's value of a field.
 * Results:
 *     The context, owning copies of the texts, with no owning channel.
 */
vipcCntx* vitcCntxCreate(int gid,             // group id, -1 default, 0 any
                         int uid,             // user id, -1 default, 0 any
                         int fid,             // frame id, -1 default, 0 any
                         const char* tid,     // tool id, "vitcTidDFLT" default, "*" any
                         const char* name,    // name pattern, NULL for "*"
                         const char* host,    // host, "vhnmDFLT" this host, NULL or "" any
                         int pid,             // process id, -1 default, 0 any
                         int cid)             // channel id, -1 default (0)
{
    vipcCntx* c = vipcCntxMalloc();
    c->gid = gid == -1 ? int32_t(getgid()) : gid;
    c->uid = uid == -1 ? int32_t(getuid()) : uid;
    c->fid = fid == -1 ? vipcFrameIdV : fid;
    c->tid = cntxStrCopy(tid != nullptr && strcmp(tid, "vitcTidDFLT") == 0 ? vipcToolIdV : tid);
    c->name = cntxStrCopy(name != nullptr ? name : "*");
    if (host != nullptr && strcmp(host, "vhnmDFLT") == 0) host = vipcGetHostName();
    cntxSetHost(c, host);
    c->pid = pid == -1 ? int32_t(getpid()) : pid;
    c->cid = cid == -1 ? 0 : cid;
    return c;
}

void vipcCntxDestroy(vipcCntx* c) {
    if (c == nullptr) return;
    if (c->chan != nullptr) vipcChanDelFromMatchLst(c->chan, c);
    qxMemFree(c->tid);
    qxMemFree(c->name);
    qxMemFree(c);
}

vipcCntx* vipcCntxCopy(vipcCntx* c) {
    if (c == nullptr) return nullptr;
    vipcCntx* copy = vitcCntxCreate(c->gid, c->uid, c->fid, nullptr, c->name, nullptr,
                                    c->pid, c->cid);
    copy->tid = cntxStrCopy(c->tid);
    cntxSetHost(copy, c->hnm);
    copy->chan = c->chan;
    return copy;
}

/*
 * ----------------------------------------------------------------------
 * Setters and getters: each reports a NULL context with its own number
 * ----------------------------------------------------------------------
 */

static bool cntxNull(vipcCntx* c, int number) {
    if (c != nullptr) return false;
    vipcErrAdd(number, 0);
    return true;
}

int vipcCntxSetGid(vipcCntx* c, int v) { if (cntxNull(c, 1224)) return -1; c->gid = v; return 0; }
int vipcCntxSetUid(vipcCntx* c, int v) { if (cntxNull(c, 1225)) return -1; c->uid = v; return 0; }
int vipcCntxSetFid(vipcCntx* c, int v) { if (cntxNull(c, 1226)) return -1; c->fid = v; return 0; }
int vipcCntxSetPid(vipcCntx* c, int v) { if (cntxNull(c, 1228)) return -1; c->pid = v; return 0; }
int vipcCntxSetCid(vipcCntx* c, int v) { if (cntxNull(c, 1229)) return -1; c->cid = v; return 0; }

int vitcCntxSetTid(vipcCntx* c, const char* tid) {
    if (cntxNull(c, 1218)) return -1;
    char* copy = cntxStrCopy(tid);
    qxMemFree(c->tid);
    c->tid = copy;
    return 0;
}

int vitcCntxSetName(vipcCntx* c, const char* name) {
    if (cntxNull(c, 1315)) return -1;
    char* copy = cntxStrCopy(name != nullptr ? name : "*");
    qxMemFree(c->name);
    c->name = copy;
    return 0;
}

int vipcCntxSetHnm(vipcCntx* c, const char* host) {
    if (cntxNull(c, 1227)) return -1;
    cntxSetHost(c, host);
    return 0;
}

int vipcCntxGetGid(vipcCntx* c) { return cntxNull(c, 1250) ? -1 : c->gid; }
int vipcCntxGetUid(vipcCntx* c) { return cntxNull(c, 1251) ? -1 : c->uid; }
int vipcCntxGetFid(vipcCntx* c) { return cntxNull(c, 1252) ? -1 : c->fid; }
int vipcCntxGetPid(vipcCntx* c) { return cntxNull(c, 1071) ? -1 : c->pid; }
int vipcCntxGetCid(vipcCntx* c) { return cntxNull(c, 1255) ? -1 : c->cid; }
const char* vitcCntxGetTid(vipcCntx* c) { return cntxNull(c, 1234) ? nullptr : c->tid; }
const char* vitcCntxGetName(vipcCntx* c) { return c != nullptr ? c->name : nullptr; }
const char* vipcCntxGetHnm(vipcCntx* c) { return cntxNull(c, 1072) ? nullptr : c->hnm; }

/*
 * ----------------------------------------------------------------------
 * Comparison
 * ----------------------------------------------------------------------
 */

int vitcCntxTidEqu(const char* a, const char* b) {
    if (a == b) return 1;
    return a != nullptr && b != nullptr && qxStrEqu(a, b);
}

int vitcCntxNameEqu(const char* pattern, const char* name) {
    return qxStrMat(pattern != nullptr ? pattern : "*", name != nullptr ? name : "");
}

/*
 * vipcCntxCmpHosts --
 *     Whether two host names name the same host, by text or by address.
 *     A name known not to resolve spares looking up the other.
 * Results:
 *     0 when they do, else -1 (also for NULL, one empty name, or a name
 *     that cannot be resolved, or not in time: see vipcHost).
 */
int vipcCntxCmpHosts(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return -1;
    if ((*a == '\0') != (*b == '\0')) return -1;
    if (strcmp(a, b) == 0) return 0;
    if (vipcHostKnown(a) == 0 || vipcHostKnown(b) == 0) return -1;
    uint32_t addrA, addrB;
    if (!vipcHostAddr(a, &addrA) || !vipcHostAddr(b, &addrB)) return -1;
    return addrA == addrB ? 0 : -1;
}

// One number field: equal adds its bit; a difference fails unless the
// pattern's value is the wildcard 0.
static bool cntxNumber(int32_t pattern, int32_t value, int bit, int* mask) {
    if (pattern == value) {
        *mask |= bit;
        return true;
    }
    return pattern == 0;
}

/*
 * vipcCntxCompare --
 *     Compares the fields of the mask of pattern and c.
 * Results:
 *     -1 when a field differs where the pattern is not a wildcard, else the
 *     mask of equal fields (255: all equal); 0 for a NULL pattern, the mask
 *     itself when both are NULL.
 */
int vipcCntxCompare(vipcCntx* pattern, vipcCntx* c, int mask) {
    if (pattern == nullptr && c == nullptr) return mask;
    if (pattern == nullptr) return 0;
    if (c == nullptr) return -1;
    int equal = 0;
    if ((mask & CntxGID) && !cntxNumber(pattern->gid, c->gid, CntxGID, &equal)) return -1;
    if ((mask & CntxUID) && !cntxNumber(pattern->uid, c->uid, CntxUID, &equal)) return -1;
    if ((mask & CntxFID) && !cntxNumber(pattern->fid, c->fid, CntxFID, &equal)) return -1;
    if (mask & CntxTID) {
        if (vitcCntxTidEqu(pattern->tid, c->tid)) {
            equal |= CntxTID;
        } else if (!vitcCntxTidEqu(pattern->tid, "*")) {
            return -1;
        }
    }
    if (mask & CntxNAME) {
        if (c->name != nullptr && vitcCntxNameEqu(pattern->name, c->name)) {
            equal |= CntxNAME;
        } else if (!vitcCntxNameEqu(pattern->name, "*")) {
            return -1;
        }
    }
    if (mask & CntxHNM) {
        if (vipcCntxCmpHosts(pattern->hnm, c->hnm) == 0) {
            equal |= CntxHNM;
        } else if (pattern->hnm[0] != '\0') {
            return -1;
        }
    }
    if ((mask & CntxPID) && !cntxNumber(pattern->pid, c->pid, CntxPID, &equal)) return -1;
    if ((mask & CntxCID) && !cntxNumber(pattern->cid, c->cid, CntxCID, &equal)) return -1;
    return equal;
}

int vipcCntxCmp(vipcCntx* pattern, vipcCntx* c) {
    if (pattern == nullptr) return 0;
    return vipcCntxCompare(pattern, c, CntxALL);
}

/*
 * ----------------------------------------------------------------------
 * The process's own context and host
 * ----------------------------------------------------------------------
 */

/*
 * vitcSetCntxDflt --
 *     Makes a copy of c the process's default context; NULL changes nothing.
 */
void vitcSetCntxDflt(vipcCntx* c) {
    if (c == nullptr) return;
    vipcCntx* copy = vipcCntxCopy(c);
    vipcCntxDestroy(vipcCntxDflt);
    vipcCntxDflt = copy;
    if (copy == nullptr) vipcErrAdd(1070, 0);
}

/*
 * vipcGetHostName --
 *     This host's name, read once and kept.
 * Results:
 *     The name, or NULL with error 1170 pending.
 */
const char* vipcGetHostName() {
    if (!cntxHostReadV) {
        if (gethostname(cntxHostV, sizeof cntxHostV - 1) != 0) {
            vipcErrAdd(1170, 1);
            return nullptr;
        }
        cntxHostV[sizeof cntxHostV - 1] = '\0';
        cntxHostReadV = true;
    }
    return cntxHostV;
}

void vipcRestoreIutil() {
    cntxHostReadV = false;
    cntxHostV[0] = '\0';
}

/*
 * ----------------------------------------------------------------------
 * Printed forms
 * ----------------------------------------------------------------------
 */

/*
 * vipcCntxToStr --
 *     A one-line text of the context, in a buffer valid until the next call;
 *     long texts are cut at the end of the buffer.
 */
const char* vipcCntxToStr(vipcCntx* c) {
    static char text[1024];
    if (c == nullptr) return "(vipcCntxNULL)";
    snprintf(text, sizeof text, "%-8.8d %-9d %5d %-16.16s %-8s %-8s %5d %-11.11s", c->gid,
             c->uid, c->fid, c->tid != nullptr ? c->tid : "Unknown Tool Id",
             c->name != nullptr ? c->name : "", c->hnm[0] != '\0' ? c->hnm : "Any host",
             c->pid, vipcCidName(c->cid));
    return text;
}

void vipcCntxOutput(vipcCntx* c, vipcOutputProc output, qxWord data) {
    if (c == nullptr) {
        output(data, "Ipc Context:                  vipcCntxNULL\n");
        return;
    }
    output(data, "Ipc Context:\n");
    vipcDumpLine(output, data, "  Group Id:                   %d\n", c->gid);
    vipcDumpLine(output, data, "  User Id:                    %d\n", c->uid);
    vipcDumpLine(output, data, "  Framework Id:               %d\n", c->fid);
    vipcDumpLine(output, data, "  Tool Id:                    %s\n",
             c->tid != nullptr ? c->tid : "Unknown Tool Id");
    vipcDumpLine(output, data, "  Name:                       %s\n",
             c->name != nullptr ? c->name : "");
    vipcDumpLine(output, data, "  Host name:                  %s\n",
             c->hnm[0] != '\0' ? c->hnm : "Any host");
    vipcDumpLine(output, data, "  Process Id:                 %d\n", c->pid);
    vipcDumpLine(output, data, "  Channel Id:                 %d (%s)\n", c->cid,
             vipcCidName(c->cid));
}

void vipcCntxLog(int level, vipcCntx* c) {
    if (level > vipcLogLevelV) return;
    vipcCntxOutput(c, vipcLogOutput, level);
}
