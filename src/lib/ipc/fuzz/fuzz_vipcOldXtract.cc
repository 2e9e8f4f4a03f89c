// fuzz_vipcOldXtract.cc -- libFuzzer target for the earlier protocol's
// readers.  The first byte chooses the record (message, context, channel,
// dispatch entry, or the handshake's context), the rest is the record.  A
// message that reads is translated to today's form, the old form freed, and
// the new one translated back and written again; and once more as the
// receive and send paths do it, handing the data over and lending it.

#include "vipcErr.h"
#include "vipcMessage.h"
#include "vipcOld.h"

#include "qxMem.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const char* rec = reinterpret_cast<const char*>(data + 1);
    uint32_t length = uint32_t(size - 1);
    uint32_t pos = 0;
    switch (data[0] % 4) {
    case 0: {
        vipcOldMsg* o = vipcOldXtractMsg(rec, &pos, length);
        if (o == nullptr) break;
        if (pos > length) abort();
        vipcMsg* m = vitcTransOldToNewMsg(o);
        vitcTransDestroyOldMsg(o);
        vipcOldMsg* back = vitcTransNewToOldMsg(m);
        uint32_t written = 0;
        char* bytes = vipcOldXchangeMsg(back, nullptr, &written);
        if (written != vipcOldXchangeMsgLen(back)) abort();
        qxMemFree(bytes);
        vitcTransDestroyOldMsg(back);
        vipcMsgDestroy(m);
        // The receive path (data handed over) and the send path (data
        // lent) write the same number of bytes.
        vipcMsg* taken = vipcOldMsgTakeOver(vipcOldXtractMsg(rec, nullptr, length));
        vipcOldMsg* lent = vipcOldMsgLend(taken);
        uint32_t again = 0;
        qxMemFree(vipcOldXchangeMsg(lent, nullptr, &again));
        if (again != written) abort();
        vipcOldMsgGiveBack(lent);
        vipcMsgDestroy(taken);
        break;
    }
    case 1:
    case 3: {
        vipcOldCntx* c = vipcOldXtractCntx(rec, &pos, length);
        vipcCntx* n = vitcTransOldToNewCntx(c);
        vitcTransDestroyOldCntx(c);
        vipcOldCntx* back = vitcTransNewToOldCntx(n);
        uint32_t written = 0;
        qxMemFree(vipcOldXchangeCntx(back, nullptr, &written));
        vitcTransDestroyOldCntx(back);
        vipcCntxDestroy(n);
        break;
    }
    case 2: {
        if (data[0] & 4) {
            vipcOldDsptch* d = vipcOldXtractDsptch(rec, &pos, length);
            if (d != nullptr) {
                qxMemFree(d->own);
                qxMemFree(d->src);
            }
            vitcTransDestroyOldDsptch(d);
        } else {
            vitcTransDestroyOldChan(vipcOldXtractChan(rec, &pos, length));
        }
        break;
    }
    }
    vipcErrClear(0);
    return 0;
}
