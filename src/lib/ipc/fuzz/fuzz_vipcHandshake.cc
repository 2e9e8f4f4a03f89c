// fuzz_vipcHandshake.cc -- libFuzzer target for the handshake record: any
// bytes as the record a new connection's peer sends.  A context that reads
// must write back and read again to the same context.

#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcIsock.h"
#include "vipcWire.h"

#include "qxMem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;   // a handshake record is at most 4096 bytes
    vipcCntx* c = vipcIsockHandshakeCntx(reinterpret_cast<const char*>(data), int(size));
    if (c != nullptr) {
        if (strlen(c->hnm) >= sizeof c->hnm) abort();
        uint32_t length = 0;
        char* bytes = vipcXchangeCntx(c, nullptr, &length);
        if (length != vipcXchangeCntxLen(c)) abort();
        vipcCntx* again = vipcXtractCntx(bytes, nullptr, length);
        if (again == nullptr || vipcCntxCompare(c, again, CntxALL & ~CntxHNM) == -1 ||
            strcmp(c->hnm, again->hnm) != 0) {
            abort();
        }
        vipcCntxDestroy(again);
        vipcCntxDestroy(c);
        qxMemFree(bytes);
    }
    vipcErrClear(0);
    return 0;
}
