// fuzz_vipcXtractMsg.cc -- libFuzzer target for the message reader: any
// bytes as a received record.  What reads must stay within the record,
// write back, and read again to the same bytes.

#include "vipcErr.h"
#include "vipcMessage.h"
#include "vipcWire.h"

#include "qxMem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* record = reinterpret_cast<const char*>(data);
    uint32_t at = 0;
    vipcMsg* m = vipcXtractMsg(record, &at, uint32_t(size));
    if (m == nullptr) {
        if (at != 0) abort();
        vipcErrClear(0);
        return 0;
    }
    if (at > size) abort();
    uint32_t length = 0;
    char* once = vipcXchangeMsg(m, nullptr, &length);
    if (length != vipcXchangeMsgLen(m)) abort();
    vipcMsg* again = vipcXtractMsg(once, nullptr, length);
    if (again == nullptr) abort();
    uint32_t length2 = 0;
    char* twice = vipcXchangeMsg(again, nullptr, &length2);
    if (length2 != length || memcmp(once, twice, length) != 0) abort();
    qxMemFree(once);
    qxMemFree(twice);
    vipcMsgDestroy(m);
    vipcMsgDestroy(again);
    vipcErrClear(0);
    return 0;
}
