// fuzz_vscmSourceLine.cc -- the source-line reader of the backtrace on any
// file: lines of any length, without a last newline, with zero bytes.
//
// Input: the first two bytes are the line number asked for (from 0), the
// rest is the file.  The text read is at most 511 bytes, trimmed, and part
// of that line; a line of printable text is never missed.

#include "vscmEvalStack.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void check(bool ok) {
    if (!ok) abort();
}

// The first 511 bytes of line n (1-based) as a line reader sees them;
// false when the file has no such line.
bool lineOf(const std::string& file, int n, std::string* line) {
    size_t start = 0;
    for (int at = 1; at < n; at++) {
        size_t nl = file.find('\n', start);
        if (nl == std::string::npos) return false;
        start = nl + 1;
    }
    if (start >= file.size()) return false;
    size_t nl = file.find('\n', start);
    *line = file.substr(start, std::min(nl == std::string::npos ? file.size() - start : nl - start, size_t(511)));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char path[] = "/tmp/fuzzSourceLineXXXXXX";
    static int fd = -1;
    if (fd < 0) {
        fd = mkstemp(path);
        check(fd >= 0);
        atexit([] { unlink(path); });
    }
    if (size < 2) return 0;
    int n = data[0] | (data[1] << 8);
    std::string file(reinterpret_cast<const char*>(data + 2), size - 2);
    check(ftruncate(fd, 0) == 0);
    check(pwrite(fd, file.data(), file.size(), 0) == ssize_t(file.size()));

    char buffer[512];
    memset(buffer, '#', sizeof buffer);
    const char* text = vscmEvalStack_SourceLine(path, n, buffer);
    // Without zero bytes the lines are plain to count.
    std::string line;
    bool plain = file.find('\0') == std::string::npos;
    bool exists = n >= 1 && lineOf(file, n, &line);
    if (text == nullptr) {
        bool printable = false;
        for (char c : line) printable |= c > ' ' && c < 127;
        check(!(plain && exists && printable));
        return 0;
    }
    size_t length = strlen(text);
    check(text >= buffer && text + length < buffer + sizeof buffer && length > 0 && length <= 511);
    check(!strchr(" \t\n", text[0]) && !strchr(" \t\n", text[length - 1]));
    if (plain) check(exists && line.find(text) != std::string::npos);
    return 0;
}
