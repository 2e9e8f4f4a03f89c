// fuzz_vipcFraming.cc -- libFuzzer target for the framed readers: a byte
// stream written into a pipe in arbitrary cuts, then read record by record
// until the stream ends, once by the waiting reader and once by the
// gathering one on a channel.  Every record read fits the buffer, both
// readers end with the peer's close, never hanging and never overrunning,
// and both see the same records and the same failures in the same order.
//
// Input: byte 0 picks the reader's buffer size (16 << (b % 9) bytes), byte
// 1 the cut length (1 to 256 bytes); the rest is the stream.

#include "vipcChan.h"
#include "vipcErr.h"
#include "vipcFifo.h"
#include "vipcFrame.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const vipcFrameErrs errs = {1096, 1098};

// The stream in a pipe whose writing end is closed; the reading end.
int streamPipe(const uint8_t* data, size_t size, size_t cut) {
    int fd[2];
    if (pipe(fd) != 0) abort();
    for (size_t at = 2; at < size; at += cut) {
        size_t n = size - at < cut ? size - at : cut;
        if (write(fd[1], data + at, n) != ssize_t(n)) abort();
    }
    close(fd[1]);
    return fd[0];
}

// One result as text: the record, or the number of the newest error; true
// at the end of the stream.
bool note(int n, const char* buffer, int bufSize, std::vector<std::string>* seen) {
    if (n > bufSize) abort();
    if (n >= 0) {
        seen->push_back("record " + std::string(buffer, size_t(n)));
        return false;
    }
    qxErr* chain = vipcErrGet();
    int number = chain != nullptr ? chain->number : 0;
    qxErrDestroy(chain);
    if (number == 1204 || number == 1096) return true;   // the end of the stream
    if (number != 1098) abort();
    seen->push_back("too long");
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 60000) return 0;   // the whole stream fits the pipe
    int bufSize = 16 << (data[0] % 9);
    size_t cut = size_t(data[1]) + 1;
    std::vector<char> buffer(static_cast<size_t>(bufSize));
    std::vector<std::string> waited, gathered;
    int fd = streamPipe(data, size, cut);
    while (!note(vipcFrameRead(fd, buffer.data(), bufSize, 0, &errs), buffer.data(), bufSize,
                 &waited)) {}
    close(fd);
    fd = streamPipe(data, size, cut);
    vipcEndpnt* e = vipcEndpntCreate(EndpntFIFO, ModeSERVER, fd, nullptr, vipcFifoAddrCreate("f"));
    vipcChan* chan = vipcChanCreate(vitcCntxCreate(0, 0, 0, "*", "*", "", 0, 1), e, nullptr);
    for (;;) {
        int n = vipcFrameGather(chan, buffer.data(), bufSize, &errs);
        if (n == vipcFrameMORE) abort();   // the writer has gone: never "not yet"
        if (note(n, buffer.data(), bufSize, &gathered)) break;
    }
    close(fd);
    e->fd = 0;
    vipcChanDestroy(chan);
    if (waited != gathered) abort();
    size_t consumed = 0;
    for (const std::string& s : waited) consumed += s == "too long" ? 0 : 4 + s.size() - 7;
    if (consumed > size - 2) abort();
    return 0;
}
