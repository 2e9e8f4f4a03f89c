// fuzz_sysOutput.cc -- the output of children as their terminals deliver
// it: chunks of any bytes and sizes (cut where the input holds a byte
// 0x01), cleaned of carriage returns next to line feeds and split into
// lines, with and without line buffering, as output and as error output.

#include "vcSys.h"

#include "qxStrBuf.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Counts the bytes handed on, checking that a line holds no line feed.
static void count(qxWord data, qxWord text, qxWord, qxWord) {
    const char* t = reinterpret_cast<const char*>(text);
    size_t* total = reinterpret_cast<size_t*>(data);
    *total += strlen(t);
}

static void countLine(qxWord data, qxWord text, qxWord, qxWord) {
    if (strchr(reinterpret_cast<const char*>(text), '\n') != nullptr) __builtin_trap();
    count(data, text, 0, 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    for (int lines = 0; lines < 2; lines++) {
        size_t total = 0;
        vcSys sys{};
        sys.refCount = 1;
        sys.outNotifiers = vcNotifyCreate();
        sys.errNotifiers = vcNotifyCreate();
        vcNotifyAdd(sys.outNotifiers, lines ? countLine : count, reinterpret_cast<qxWord>(&total));
        vcNotifyAdd(sys.errNotifiers, count, reinterpret_cast<qxWord>(&total));
        if (lines) sys.lineBuf = qxStrBufCreate(16);
        size_t start = 0;
        int chunk = 0;
        while (start <= input.size()) {
            size_t end = input.find('\1', start);
            if (end == std::string::npos) end = input.size();
            std::string piece = input.substr(start, end - start);
            vcSys_Output(&sys, piece.c_str(), chunk++ % 3 == 2);
            start = end + 1;
        }
        vcSys_Flush(&sys);
        vcNotifyDestroy(sys.outNotifiers);
        vcNotifyDestroy(sys.errNotifiers);
        if (sys.lineBuf != nullptr) qxStrBufDestroy(sys.lineBuf);
    }
    return 0;
}
