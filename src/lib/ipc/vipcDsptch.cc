// vipcDsptch.cc -- dispatch entries: which handler a message id, a receiving
// context and a source pattern lead to.

#include "vipcDsptch.h"

#include "vipcMsg.h"

#include "qxMem.h"
#include "qxStr.h"

vipcDsptch* vipcDsptchMalloc() {
    return static_cast<vipcDsptch*>(qxMemCalloc(1, sizeof(vipcDsptch), "Ipc Dispatch"));
}

/*
 * vipcDsptchCreate --
 *     A new entry: the id copied, the contexts and the handler taken as they
 *     are.
 * Results:
 *     The entry, or null with error 1037 when the id or the own context is
 *     missing.
 */
vipcDsptch* vipcDsptchCreate(const char* mid,     // message id, copied
                             vipcCntx* own,       // receiving context
                             vipcCntx* src,       // source pattern, or null
                             vipcHndlr* hndlr)    // handler
{
    if (mid == nullptr || own == nullptr) {
        vipcErrAdd(VIPC_DSPTCH_BADCREATE, 0);
        return nullptr;
    }
    vipcDsptch* d = vipcDsptchMalloc();
    d->mid = qxStrCpy(mid);
    d->own = own;
    d->src = src;
    d->hndlr = hndlr;
    return d;
}

/*
 * vipcDsptchCopy --
 *     A new entry with copies of the id, both contexts and the handler; null
 *     gives null.
 * Results:
 *     The copy, or null with errors 1037 and 1038.
 */
vipcDsptch* vipcDsptchCopy(vipcDsptch* d) {
    if (d == nullptr) return nullptr;
    vipcCntx* own = vipcCntxCopy(d->own);
    vipcCntx* src = vipcCntxCopy(d->src);
    vipcHndlr* hndlr = d->hndlr != nullptr ? vipcHndlrCopy(d->hndlr) : nullptr;
    vipcDsptch* copy = vipcDsptchCreate(d->mid, own, src, hndlr);
    if (copy == nullptr) {
        vipcCntxDestroy(own);
        vipcCntxDestroy(src);
        vipcHndlrDestroy(hndlr);
        vipcErrAdd(VIPC_DSPTCH_NOCOPY, 0);
    }
    return copy;
}

/*
 * vipcDsptchDestroy --
 *     Frees the id and the record; the contexts and the handler stay.
 */
void vipcDsptchDestroy(vipcDsptch* d) {
    if (d == nullptr) return;
    qxStrFree(d->mid);
    qxMemFree(d);
}

void vipcDsptchOutput(vipcDsptch* d, vipcOutputProc output, qxWord data) {
    if (d == nullptr) {
        output(data, "Ipc dispatch: vipcDsptchNULL\n");
        return;
    }
    output(data, "Ipc dispatch:\n");
    vipcDumpLine(output, data, "  Message Type:                 %s\n",
                 d->mid != nullptr ? d->mid : "(NULL)");
    vipcIndentV++;
    vipcCntxOutput(d->own, output, data);
    vipcCntxOutput(d->src, output, data);
    vipcHndlrOutput(d->hndlr, output, data);
    vipcIndentV--;
}

void vipcDsptchLog(int level, vipcDsptch* d) {
    if (level > vipcLogLevelV) return;
    vipcDsptchOutput(d, vipcLogOutput, level);
}
