// fuzz_vipcFraming.cc -- libFuzzer target for the framed reader: a byte
// stream written into a pipe in arbitrary cuts, then read record by record
// until the stream ends.  Every record read fits the buffer, and the
// reader ends with the peer's close, never hanging and never overrunning.
//
// Input: byte 0 picks the reader's buffer size (16 << (b % 9) bytes), byte
// 1 the cut length (1 to 256 bytes); the rest is the stream.

#include "vipcErr.h"
#include "vipcFrame.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 60000) return 0;   // the whole stream fits the pipe
    int bufSize = 16 << (data[0] % 9);
    size_t cut = size_t(data[1]) + 1;
    int fd[2];
    if (pipe(fd) != 0) return 0;
    for (size_t at = 2; at < size; at += cut) {
        size_t n = size - at < cut ? size - at : cut;
        if (write(fd[1], data + at, n) != ssize_t(n)) abort();
    }
    close(fd[1]);
    static const vipcFrameErrs errs = {1096, 1098};
    std::vector<char> buffer(static_cast<size_t>(bufSize));
    size_t consumed = 0;
    for (;;) {
        int n = vipcFrameRead(fd[0], buffer.data(), bufSize, 0, &errs);
        if (n > bufSize) abort();
        if (n >= 0) {
            consumed += 4 + size_t(n);
            continue;
        }
        qxErr* chain = vipcErrGet();
        int number = chain != nullptr ? chain->number : 0;
        qxErrDestroy(chain);
        if (number == 1204 || number == 1096) break;   // the end of the stream
        if (number != 1098) abort();
    }
    if (consumed > size - 2) abort();
    close(fd[0]);
    return 0;
}
