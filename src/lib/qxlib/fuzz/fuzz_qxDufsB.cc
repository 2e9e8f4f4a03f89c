// fuzz_qxDufsB.cc -- fuzz target of the portable binary file reader on its
// own: the input's first byte counts the reads that follow as a script
// (one byte each: kind, count, sign, or a seek), the rest is the whole
// file, header first.  Opening may refuse the header; reads may fail with
// a numbered error; neither may fault or break a pre-condition.  A file
// with the reader's own header gives its raw bytes back unchanged.

#include "qxDufsB.h"
#include "qxEx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static void check(bool ok) {
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t steps = std::min<size_t>(data[0] % 32, size - 1);
    const uint8_t* script = data + 1;
    std::string file(reinterpret_cast<const char*>(data) + 1 + steps, size - 1 - steps);
    // fmemopen refuses a buffer of no bytes: a file with no header is a
    // temporary one.
    FILE* stream = file.empty() ? tmpfile() : fmemopen(file.data(), file.size(), "r");
    check(stream != nullptr);
    qxDufsBFile* h = nullptr;
    bool preCond = false;
    qxExTry(qxExAll, [&] { h = qxDufsBSetup(stream, "r"); }, [&] {
        preCond = qxExTagV == qxExPreCond;
        qxExDispose();
    });
    check(!preCond);
    if (h == nullptr) {
        fclose(stream);
        return 0;
    }
    bool local = file.size() >= 2 && uint8_t(file[0]) == 1 && uint8_t(file[1]) == qxDufsBLocalFlags;
    std::vector<uint8_t> buffer(4 * 8 + 256);
    bool placed = true;   // the position ftell gives is where reading goes on
    for (size_t i = 0; i < steps; i++) {
        int op = script[i];
        int kind = op & 7;
        size_t count = size_t(op >> 3 & 3) + 1;
        bool isSigned = op & 0x20;
        qxExTry(qxExAll, [&] {
            if (op & 0x40) {
                // A seek from the start, then the position it gives.
                // After a seek that failed the stream's position is
                // unspecified (an in-memory stream drops its buffer and
                // keeps a position that no longer says where the next
                // byte comes from), so reads are compared again only
                // after one that succeeds.
                long to = long(op & 0x3f);
                placed = qxDufsBFseek(h, to, SEEK_SET) == 0;
                if (placed) check(qxDufsBFtell(h) == to);
                return;
            }
            long at = qxDufsBFtell(h);
            size_t got = qxDufsBRead(h, buffer.data(), count, kind, isSigned);
            if (kind == qxDufsBRaw && local && placed && at >= 0) {
                check(got <= count);
                check(memcmp(buffer.data(), file.data() + 2 + at, got) == 0);
            }
        }, [&] {
            preCond = qxExTagV == qxExPreCond;
            qxExDispose();
        });
        check(!preCond);
    }
    qxDufsBFclose(h);
    return 0;
}
