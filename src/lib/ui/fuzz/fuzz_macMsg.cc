// fuzz_macMsg.cc -- macro messages of another tool, of any payload type
// and bytes, through the receiving checks and routing of a program that
// never joined a frame (so nothing is sent): the first byte picks the
// message (40 master, 41 line, 45 statement) and whether this program is
// a master recording in an absolute or a relative mode, the second the
// payload type, the rest is the payload (a text, or an integer of its
// first four bytes).  A line is written to /dev/null.  A statement (45)
// is taken through its checks only when it is refused: an accepted one
// would be evaluated, and a fuzzer runs no script of its own making.
// After every message the macro state is reset and must be idle.

#include "vcFuzzStart.h"
#include "vcMac.h"
#include "vcMacInt.h"

#include "vipcCntx.h"
#include "vipcMessage.h"

#include "qxEx.h"
#include "qxStr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static vipcCntx* senderV;

static void start() {
    vcFuzzStart("fuzz_macMsg");
    vcMacInit();
    senderV = vitcCntxCreate(0, 0, 0, "TstClnt", "*", "", 1, 0);   // not this process
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    if (size < 2) return 0;
    static const int mids[] = {40, 41, 45};
    static const int types[] = {DTypeSTR, DTypeINT, DTypeVOID, DTypeCHAR};
    int mid = mids[data[0] % 3];
    int mode = (data[0] / 3) % 3;   // 0: idle, 1: master absolute, 2: master relative
    int dtype = types[data[1] % 4];
    std::string payload(reinterpret_cast<const char*>(data) + 2, size - 2);
    int32_t number = 0;
    memcpy(&number, payload.data(), payload.size() < 4 ? payload.size() : 4);
    if (mid == 45 && dtype == DTypeSTR && payload.find('\0') == std::string::npos) {
        dtype = DTypeINT;   // a text statement would be evaluated
    }
    if (mode != 0) {
        vcMac_Push(vcMacRecording);
        vcMacV.flags |= vcMacMaster;
        vcMacV.fileName = qxStrCpy("/dev/null");
        vcMacV.mode = mode == 1 ? 0 : 2;
    }
    qxWord word = dtype == DTypeSTR ? reinterpret_cast<qxWord>(payload.c_str()) : qxWord(number);
    vcMac_Receive(mid, senderV, dtype == DTypeSTR ? int(payload.size()) : 4, dtype, word);
    vcMac_ResetAll();
    if (!vcMacV.states.empty() || !vcMacV.replays.empty() || vcMacV.master != nullptr) abort();
    return 0;
}
